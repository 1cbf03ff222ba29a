// Flash images on the PC: one ".fla" file, or the parts ".fl1", ".fl2", ... that the floppy path splits a
// large image into, joined back in order. The local flash-file update and the wizard's update page read
// them with ImportFlashByteArray.
//
// Names are matched without regard to case, as the files come from CDs, floppies and downloads under
// whatever case their maker gave them; a path is never lower-cased, so its folders keep their spelling.
//
//   QString path = "/home/u/fw/YC123.FL2";
//   QByteArray image;
//   if (ImportFlashByteArray(path, &image, FALSE, kFlashFileExtension, kFlashFileFilter)) ...
//   // image holds YC123.FL1 followed by YC123.FL2
#pragma once

#include "framework/Types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The open-file dialog's filter for flash files. The upper-case patterns are there because the file
// dialogs of some systems match patterns case-sensitively.
extern const char kFlashFileFilter[];
extern const char kFlashFileExtension[]; // "fla"

// The largest image a flash block can announce: its nine digits count the image and its eight CRC digits.
constexpr qint64 kMaxFlashImageSize = 999999999 - 8;

// The path of the file named name in folder, found without regard to case (the exact spelling first),
// with folder spelled as given; "" when there is none. The one lookup for firmware files whose name came
// from elsewhere (a database, a floppy, the user).
QString FindFileInFolder(const QString& folder, const QString& name);

// The number of the part that path's file name is (".fl1" is 1, ".FL12" is 12, any case), else 0.
int FlashPartNumber(const QString& path);

// The files that make the image path names, in order. A whole image is its one file; any part of a split
// image gives part 1, part 2 and every further part while the next one exists. A file that is not
// there keeps the name it would have (its extension in the case of path's), so that the error names it.
QStringList FlashImageFiles(const QString& path);

// Reads the image that path names into array: the one file, or the parts of a split image joined in
// order, each read whole. With ask an open-file dialog (defaultExtension, path as the initial name,
// filter) chooses path first. Nonzero when array holds the image. An empty first file reads as nothing;
// an image beyond kMaxFlashImageSize is refused, and logged, before anything is read; an unreadable
// file is told and logged.
int ImportFlashByteArray(QString& path, QByteArray* array, BOOL ask, const QString& defaultExtension,
                         const QString& filter);
