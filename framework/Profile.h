// The application profile: integers, texts and byte blocks by section and entry, as the program keeps its
// settings between runs.
//
// Backed by QSettings("Quorvex", "Quorvex") (on Linux ~/.config/Quorvex/Quorvex.conf). Sections may be
// nested with a backslash ("Devices\Device0"), which becomes a settings group ("Devices/Device0").
// Every read carries the default the caller wants when the value is missing or unreadable, so there is
// nothing to set up before the first run. Tests keep their profile in a file of their own
// (tests/support/TestProfile.h).
#pragma once

#include "framework/Types.h"

#include <QByteArray>
#include <QString>

namespace Profile {
// Chooses the organisation and application under which the settings live ("Quorvex", "Quorvex"). A
// profile redirected to a file stays there.
void SetRegistryKey(const QString& organisation, const QString& application);
// Keeps the profile in an INI file of its own (tests); an empty path goes back to the normal place.
void UseFile(const QString& path);
// The file the profile is in.
QString FileName();
// The file given to UseFile; empty while the profile is in its normal place.
QString UsedFile();

// A value that is missing, or stored as text that is not a whole number or does not fit an int, reads as
// the default.
int GetInt(const QString& section, const QString& entry, int defaultValue);
// TRUE when the value is stored, whatever its text: for a reader whose default for a missing value
// differs from the one for a damaged value.
BOOL HasValue(const QString& section, const QString& entry);
QString GetString(const QString& section, const QString& entry, const QString& defaultValue = QString());
// FALSE and an empty block when the value is missing.
BOOL GetBinary(const QString& section, const QString& entry, QByteArray& data);

BOOL WriteInt(const QString& section, const QString& entry, int value);
BOOL WriteString(const QString& section, const QString& entry, const QString& value);
BOOL WriteBinary(const QString& section, const QString& entry, const QByteArray& data);

// Writes what is pending to the file now (it is also written from the event loop and at exit).
void Flush();
} // namespace Profile
