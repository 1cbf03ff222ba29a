// Column widths, image lists and the filled rectangle.
#include "shell/ui/ListColumnWidths.h"

#include "framework/Profile.h"
#include "shell/ListColumns.h"

#include <QBitmap>
#include <QHeaderView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

// Qt's lists keep showing their selection while they have no focus, so there is no style to set for it.
CListColumnWidths::CListColumnWidths(QTreeView* list, const QString& section)
    : m_list(list), m_section(section) {}

void CListColumnWidths::InsertColumns(int count, const QStringList& titles, const QList<int>& widths) {
    if (!m_list || count < 1)
        return;
    const QStringList labels = titles.mid(0, count);
    if (auto* tree = qobject_cast<QTreeWidget*>(m_list)) {
        tree->setColumnCount(count);
        tree->setHeaderLabels(labels);
    } else if (auto* model = qobject_cast<QStandardItemModel*>(m_list->model())) {
        model->setColumnCount(count);
        model->setHorizontalHeaderLabels(labels);
    }
    QHeaderView* header = m_list->header();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < count && i < header->count(); ++i)
        header->resizeSection(i, Profile::GetInt(m_section, ColumnWidthEntry(i), widths.value(i, 100)));
}

void CListColumnWidths::SaveColumnWidths(int count) {
    if (!m_list || m_list->width() <= 0)
        return;
    const int listWidth = m_list->width();
    QHeaderView* header = m_list->header();
    for (int i = 0; i < count && i < header->count(); ++i) {
        const int width = header->isSectionHidden(i) ? -1 : header->sectionSize(i);
        Profile::WriteInt(m_section, ColumnWidthEntry(i), ColumnWidthToStore(width, listWidth));
    }
}

BOOL CImageListHolder::CreateFromBitmap(int bitmapId, int width, int height) {
    const QImage bitmap(QStringLiteral(":/bitmaps/%1.png").arg(bitmapId));
    return CreateFromImage(bitmap, width, height);
}

BOOL CImageListHolder::CreateFromImage(const QImage& bitmap, int width, int height) {
    m_images.clear();
    if (bitmap.isNull() || width < 1 || height < 1)
        return FALSE;
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb mask = qRgb(0x00, 0x80, 0x80);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0x00FFFFFF) == (mask & 0x00FFFFFF))
                line[x] = 0;
        }
    }
    for (int x = 0; x + width <= image.width(); x += width)
        m_images << QPixmap::fromImage(image.copy(x, 0, width, height));
    return m_images.isEmpty() ? FALSE : TRUE;
}

QColor ColorFromColorRef(COLORREF c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void DrawFilledRect(QPainter* dc, int x, int y, int width, int height, COLORREF pen, COLORREF brush) {
    if (!dc || width < 1 || height < 1)
        return;
    dc->save();
    QPen outline(ColorFromColorRef(pen));
    outline.setWidth(0);
    dc->setPen(outline);
    dc->setBrush(ColorFromColorRef(brush));
    // The outline covers the edge pixels, so the whole shape is exactly width x height.
    dc->drawRect(QRect(x, y, width - 1, height - 1));
    dc->restore();
}
