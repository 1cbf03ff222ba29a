// Report lists whose column widths the profile keeps.
#pragma once

#include "shell/ListColumns.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTreeView;

// The report list's columns: inserted with the widths the user left them at, saved again in the
// profile section of the list.
class CListColumnWidths {
public:
    CListColumnWidths(QTreeView* list, const QString& section);

    // Column i gets titles[i] and the stored width "ColumnWidth<i+1>", or widths[i] when none is stored.
    void InsertColumns(int count, const QStringList& titles, const QList<int>& widths);
    // Stores the widths of the first count columns, each as toStore(width, list width) gives it. A list
    // without a width (never laid out) stores nothing, so that the user's widths are not lost.
    void SaveColumnWidths(int count, int (*toStore)(int width, int listWidth) = ColumnWidthToStore);

private:
    QTreeView* m_list;
    QString m_section;
};
