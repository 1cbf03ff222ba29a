// What the display window needs of a note placed on its picture: where it lies in image pixels and how it
// looks there. The display view keeps its notes as these; the document burns them into the picture for
// Save As and Copy, and printing draws them on the page at the picture's scale. The notes themselves
// (their windows, dragging, the annotation dialog) implement this.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

class DisplayNote {
public:
    virtual ~DisplayNote() = default;
    // The note's rectangle in the working image's pixels, top-down.
    virtual QRect ImageRect() const = 0;
    // The note drawn with its creation font, ImageRect().size() pixels.
    virtual QImage RenderAtImageScale() const = 0;
    // The view's client has a new size: the note follows it.
    virtual void OnViewResized(const QSize& client) {}
};
