// Loading the pictures.
#include "shell/ui/Pictures.h"

#include <QFile>
#include <QString>

// The resource file lives in a static library: naming its initialiser here links it into every program
// that loads a picture. (Outside any namespace, as the initialiser's declaration must be.)
void InitPictureResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)done;
}

QPixmap LoadBitmapResource(int id) {
    InitPictureResources();
    return QPixmap(QStringLiteral(":/bitmaps/%1.png").arg(id));
}

QIcon LoadIconResource(int id) {
    InitPictureResources();
    const QString path = QStringLiteral(":/icons/%1.png").arg(id);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QList<QPixmap> SplitBitmap(const QPixmap& strip, int cellWidth) {
    QList<QPixmap> cells;
    if (cellWidth <= 0)
        return cells;
    for (int x = 0; x + cellWidth <= strip.width(); x += cellWidth)
        cells << strip.copy(x, 0, cellWidth, strip.height());
    return cells;
}
