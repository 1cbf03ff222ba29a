// Names that go into quoted arguments of instrument commands ('<file>', "<path>").
//
// A name holding a quote would end the argument early and let the rest of it be read as more commands
// ("x';DELETE_FILE DISK,C,FILE,'keep.txt" deletes keep.txt too); a line end ends the command. Such
// names come from listings of removable media and from PC file names, so every command that quotes a
// name checks it first and refuses to send it.
#pragma once

#include "framework/Types.h"

#include <QString>

// True when name can stand inside a quoted command argument as it is: no quote of either kind, no
// control character (line ends included) and nothing outside the instrument's 8-bit character set.
bool IsQuotableName(const QString& name);

// TRUE when IsQuotableName holds; otherwise tells the user that the name cannot be sent and gives FALSE.
BOOL CheckQuotableName(const QString& name);
