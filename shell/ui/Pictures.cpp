// Loading the pictures.
#include "shell/ui/Pictures.h"

#include "framework/ui/CommandActions.h"

#include <QAction>
#include <QFile>
#include <QString>
#include <QToolBar>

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

QToolBar* MakeCommandToolBar(const QString& title, int bitmapId, const QList<int>& ids, QWidget* parent) {
    auto* bar = new QToolBar(title, parent);
    bar->setObjectName(QString::number(bitmapId));
    bar->setIconSize(QSize(16, 15));
    const QList<QPixmap> buttons = SplitBitmap(LoadBitmapResource(bitmapId), 16);
    int button = 0;
    for (int id : ids) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* a = MakeCommandAction(id, QString(), bar);
        if (button < buttons.size())
            a->setIcon(QIcon(buttons[button]));
        ++button;
        bar->addAction(a);
    }
    return bar;
}
