// The program's pictures by resource id (resources/pictures.qrc): bitmaps as ":/bitmaps/<id>.png" and
// window icons as ":/icons/<id>.png".
#pragma once

#include <QIcon>
#include <QPixmap>

// Makes the pictures reachable by their resource paths (for readers that open them by path).
void InitPictureResources();
// A null pixmap when there is no such bitmap.
QPixmap LoadBitmapResource(int id);
// A null icon when there is no such icon.
QIcon LoadIconResource(int id);
// The images of a strip of equal cells (a toolbar bitmap), left to right.
QList<QPixmap> SplitBitmap(const QPixmap& strip, int cellWidth);
