// Toolbars of commands with pictures from one bitmap.
#include "shell/ui/CommandToolBar.h"

#include "framework/ui/CommandActions.h"
#include "shell/ui/Pictures.h"

#include <QAction>
#include <QToolBar>

// Builds a toolbar owned by parent from a list of command ids, handing each command the next
// 16-pixel cell of one bitmap as its picture, while separators use up none.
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
        // Commands beyond the bitmap's last cell get no picture from it.
        if (button < buttons.size())
            a->setIcon(QIcon(buttons[button]));
        ++button;
        bar->addAction(a);
    }
    return bar;
}
