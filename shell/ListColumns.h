// The rule by which report lists keep their column widths in the profile.
#pragma once

#include <QString>

// The width a column is stored with: one that is negative (a hidden column) or wider than 90 % of the
// list's width becomes 9 % of the list's width.
int ColumnWidthToStore(int width, int listWidth);
// The profile entry of column index (0-based): "ColumnWidth1" for the first.
QString ColumnWidthEntry(int index);
