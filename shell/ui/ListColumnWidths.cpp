// Column widths of the report lists.
#include "shell/ui/ListColumnWidths.h"

#include "framework/Profile.h"
#include "shell/ListColumns.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

// Qt's lists keep showing their selection while they have no focus, so there is no style to set for it.
CListColumnWidths::CListColumnWidths(QTreeView* list, const QString& section)
    : m_list(list), m_section(section) {}

void CListColumnWidths::InsertColumns(int count, const QStringList& titles, const QList<int>& widths) {
    if (!m_list || count < 1)
        return;
    // Cut to count, because Qt adds columns when it is given more labels than there are columns.
    const QStringList labels = titles.mid(0, count);
    // Only these two kinds get columns and titles here; a list with another model keeps its own
    // and only has its widths set.
    if (auto* tree = qobject_cast<QTreeWidget*>(m_list)) {
        tree->setColumnCount(count);
        tree->setHeaderLabels(labels);
    } else if (auto* model = qobject_cast<QStandardItemModel*>(m_list->model())) {
        model->setColumnCount(count);
        model->setHorizontalHeaderLabels(labels);
    }
    QHeaderView* header = m_list->header();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Also bounded by the header, which may have fewer columns than count. A column with neither a
    // stored nor a given width gets 100.
    for (int i = 0; i < count && i < header->count(); ++i)
        header->resizeSection(i, Profile::GetInt(m_section, ColumnWidthEntry(i), widths.value(i, 100)));
}

void CListColumnWidths::SaveColumnWidths(int count, int (*toStore)(int width, int listWidth)) {
    if (!m_list || m_list->width() <= 0)
        return;
    const int listWidth = m_list->width();
    QHeaderView* header = m_list->header();
    for (int i = 0; i < count && i < header->count(); ++i) {
        // Qt reports size 0 for a hidden column, so -1 is passed to mark it as hidden.
        const int width = header->isSectionHidden(i) ? -1 : header->sectionSize(i);
        Profile::WriteInt(m_section, ColumnWidthEntry(i), toStore(width, listWidth));
    }
}
