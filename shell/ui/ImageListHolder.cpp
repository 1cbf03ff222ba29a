// Image lists cut from one bitmap.
#include "shell/ui/ImageListHolder.h"

// Loads a bitmap, makes its teal pixels transparent and cuts it from left to right into equal
// tiles, kept until the next call.
BOOL CImageListHolder::CreateFromBitmap(int bitmapId, int width, int height) {
    const QImage bitmap(QStringLiteral(":/bitmaps/%1.png").arg(bitmapId));
    return CreateFromImage(bitmap, width, height);
}

BOOL CImageListHolder::CreateFromImage(const QImage& bitmap, int width, int height) {
    // Emptied before the checks, so a failed call leaves no old images.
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
    // Whole tiles only: 50 pixels cut at 16 give three.
    for (int x = 0; x + width <= image.width(); x += width)
        m_images << QPixmap::fromImage(image.copy(x, 0, width, height));
    return m_images.isEmpty() ? FALSE : TRUE;
}
