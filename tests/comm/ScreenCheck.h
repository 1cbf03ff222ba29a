// What the screen-transfer tests share: the pixels of a received screen, once decoded (and, for a 1-bit
// screen, widened), against the pixels the simulated instrument drew.
#pragma once

#include "display/DisplayImageSteps.h"
#include "sim/core/SimHardcopy.h"

#include <QByteArray>

// The number of pixels of the 8-bit image that differ from the screen the simulator drew (whose set pixels a
// 1-bit screen shows as colour 240); -1 when image is no 8-bit image of that size.
inline int WrongScreenPixels(const ScreenImage& image, const SimScreenSpec& screen) {
    const ScreenImageLayout& layout = image.Layout();
    if (image.IsEmpty() || layout.bitCount != 8 || layout.compression != 0 || layout.width != screen.width ||
        layout.height != screen.height)
        return -1;
    const QByteArray drawn = SimScreenPixels(SimScreenSpec{screen.width, screen.height, 8, false});
    int wrong = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            const uint8_t got = image.Pixels()[(screen.height - 1 - y) * layout.stride + x];
            const uint8_t want = uint8_t(drawn[y * screen.width + x]);
            wrong += screen.bits == 1 ? got != (want ? kWidenedSetIndex : 0) : got != want;
        }
    return wrong;
}
