// Column widths kept in the profile.
#include "shell/ListColumns.h"

// Keeps stored widths usable: in a list 1000 wide, 0 to 900 stay, -1 or 901 become 90.
int ColumnWidthToStore(int width, int listWidth) {
    const double limit = 0.9 * listWidth;
    if (width < 0 || width > limit)
        return static_cast<int>(0.1 * limit);
    return width;
}

QString ColumnWidthEntry(int index) {
    return QStringLiteral("ColumnWidth%1").arg(index + 1);
}
