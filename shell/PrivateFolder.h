// Folders that only this user may enter, and files written into them whole, for what the program fetches
// from an instrument to hand to the desktop.
#pragma once

#include "framework/Types.h"

#include <QByteArray>
#include <QString>

// Makes folder (and its parents) when missing and checks that it is a real folder, not a link, owned by
// this user, and that no one else may enter it (its mode becomes 0700). FALSE, with the reason in
// problem, when it cannot be made or is not ours.
BOOL MakePrivateFolder(const QString& folder, QString* problem);

// Writes data to path through a temporary file renamed over it once whole, readable and writable by
// this user only and never executable. FALSE, with the reason in problem, when it could not be opened
// (*opened false) or written.
BOOL WritePrivateFile(const QString& path, const QByteArray& data, bool* opened, QString* problem);
