// Image lists cut from one bitmap, for the lists and trees of the windows.
#pragma once

#include "framework/Types.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>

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
