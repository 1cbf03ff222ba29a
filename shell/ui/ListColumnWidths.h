// Report lists whose column widths the profile keeps, image lists cut from one bitmap, and the filled
// rectangle the windows draw.
#pragma once

#include "framework/Types.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <cstdint>

class QPainter;
class QTreeView;

// The report list's columns: inserted with the widths the user left them at, saved again in the
// profile section of the list.
class CListColumnWidths {
public:
    CListColumnWidths(QTreeView* list, const QString& section);

    // Column i gets titles[i] and the stored width "ColumnWidth<i+1>", or widths[i] when none is stored.
    void InsertColumns(int count, const QStringList& titles, const QList<int>& widths);
    // Stores the widths of the first count columns. A list without a width (never laid out) stores
    // nothing, so that the user's widths are not lost.
    void SaveColumnWidths(int count);

private:
    QTreeView* m_list;
    QString m_section;
};

// The images of a list or tree, cut from one bitmap into tiles of one size; the bitmap's teal
// (red 0, green 0x80, blue 0x80) is transparent.
class CImageListHolder {
public:
    CImageListHolder() = default;
    // The bitmap resource ":/bitmaps/<id>.png". FALSE when there is none.
    BOOL CreateFromBitmap(int bitmapId, int width, int height);
    BOOL CreateFromImage(const QImage& bitmap, int width, int height);

    int Count() const { return static_cast<int>(m_images.size()); }
    QPixmap Image(int index) const { return m_images.value(index); }
    QIcon Icon(int index) const { return QIcon(Image(index)); }

private:
    QList<QPixmap> m_images;
};

// Colours as the program's settings and tables write them: 0x00BBGGRR.
using COLORREF = uint32_t;
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
QColor ColorFromColorRef(COLORREF c);

// A rectangle of width x height pixels at (x, y), outlined one pixel wide in pen and filled with brush.
void DrawFilledRect(QPainter* dc, int x, int y, int width, int height, COLORREF pen, COLORREF brush);
