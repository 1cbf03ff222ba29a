// Colours from their settings value, and the filled rectangle.
#include "shell/ui/DrawFilledRect.h"

#include <QPainter>
#include <QPen>
#include <QRect>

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
