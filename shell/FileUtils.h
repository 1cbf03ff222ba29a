// Moving instrument data between byte arrays and PC files, testing files, listing and opening folders.
//
// ImportByteArray and ExportByteArray are the program's standard way to load and save a block of
// instrument data (panel setups, traces, terminal replies, mass-storage files); both can ask the user for
// the file name first, and the export can put a definite-length block header ("#9" and nine digits of
// the size) in front of the data. Failures are told in message boxes.
#pragma once

#include "framework/Types.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

class QWidget;

// Reads the whole file at path into array. With ask, an open-file dialog (default extension, path as
// the initial name, filter) chooses the file first, and the chosen path replaces path. FALSE when
// nothing was read; an empty file reads nothing and leaves array as it was.
BOOL ImportByteArray(QString& path, QByteArray* array, BOOL ask, const QString& defaultExtension,
                     const QString& filter);

// Writes array to the file at path. With ask, a save-file dialog chooses the file first (starting in
// folder when that is not empty); the chosen path replaces path and its folder replaces folder. With
// headerDigits n >= 1 the data goes behind "#", the digit n and the size in n zero-padded digits (an empty
// array gives an empty file); without, a raw block whose last eight bytes read "ffffffff" (any case)
// goes out without them.
void ExportByteArray(QString& folder, QString& path, const QByteArray* array, BOOL ask,
                     const QString& defaultExtension, const QString& filter, int headerDigits);
// Writes array to the file at path exactly as it is (no header, nothing dropped), with the checks and
// messages of ExportByteArray. TRUE when the file holds it.
BOOL SaveByteArrayExactly(const QString& path, const QByteArray& array);

// The size (in two 32-bit halves) and the last-write time of the file at path. When no file has that
// name and path holds wildcards ('*', '?'), the first file of its folder that matches counts. FALSE
// with every output zero (or null) when nothing is found.
BOOL GetFileInfo(const QString& path, uint32_t* sizeLow, uint32_t* sizeHigh, QDateTime* lastWrite);
BOOL FileExists(const QString& path);
// TRUE when the file exists but cannot be opened for reading by this program alone, or is no regular
// file or folder (a FIFO, a socket, a device: reading or writing it would wait on its other end). A
// missing file is not locked (and nothing is created). Never waits.
BOOL IsFileLocked(const QString& path);

// Shows folder in a new file-manager window, under the wait cursor.
void OpenExplorer(const QString& folder);
// The folder chooser with title; TRUE with folder replaced when the user picked one.
BOOL BrowseForFolder(QWidget* owner, const QString& title, QString& folder);

class CFileLister {
public:
    // Full paths of the files (not the folders) directly in folder, in the order the system lists them.
    // Blanks around folder are ignored. Answers the number of paths.
    int ListFiles(const QString& folder, QStringList& files);
};
