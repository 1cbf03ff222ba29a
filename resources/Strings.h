// The string table: the program's message and prompt texts, found by their numeric ids.
//
// Each subsystem keeps its entries in its own resources/strings/<area>.inc as lines of
//     {32773, "Open Terminal Window\nOpen Terminal Window"},
// so that a text is found from its id in one search.
#pragma once

#include <QString>

// The text of id, or an empty text when the table has none.
QString LoadResString(int id);
// True when the table has an entry for id.
bool HasResString(int id);
