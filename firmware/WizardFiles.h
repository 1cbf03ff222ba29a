// The firmware wizard's files on the PC: a file the update record names, found in its folder whatever
// the case of its name (names come from the database, downloads and CDs; the folder is never
// lower-cased), the flash image read from it, and the names of the parts a split image is written as.
#pragma once

#include "framework/Types.h"

#include <QByteArray>
#include <QString>

// The path of the regular file named name in folder, the exact spelling first, else any case; "" when
// there is none or name is empty.
QString FindWizardFile(const QString& folder, const QString& name);

// Reads the whole flash image at path. FALSE (nothing read) for a missing, unreadable or empty file.
BOOL ReadWizardFlashImage(const QString& path, QByteArray& image);

// The stem of a split image's part names: the flash file's name lower-cased, cut after the "l" of its
// ".fla", upper-cased ("yc123.fla" gives "YC123.FL"); "" when the name has no ".fla" after its first
// character.
QString FlashPartStem(const QString& flaFile);
