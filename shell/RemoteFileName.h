// The check that a file name taken from outside (the firmware server, a CD, an instrument's listing) can
// name nothing but a file inside the folder it is joined to.
#pragma once

#include "framework/Types.h"

#include <QString>

// TRUE for a plain file name: not empty, at most 255 bytes of UTF-8, neither "." nor "..", and free of
// '/', '\\', ':' and control characters. Such a name joined to a folder stays inside that folder on
// every platform we build for: no separator of either kind, no drive, no parent reference.
BOOL IsSafeRemoteFileName(const QString& name);
