// Colours in their settings form (COLORREF) and the filled rectangle the windows draw.
#pragma once

#include <QColor>

#include <cstdint>

class QPainter;

// Colours as the program's settings and tables write them: 0x00BBGGRR.
using COLORREF = uint32_t;
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
QColor ColorFromColorRef(COLORREF c);

// A rectangle of width x height pixels at (x, y), outlined one pixel wide in pen and filled with brush.
void DrawFilledRect(QPainter* dc, int x, int y, int width, int height, COLORREF pen, COLORREF brush);
