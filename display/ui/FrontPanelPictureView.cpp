// The picture front panels.
#include "display/ui/FrontPanelPictureView.h"

#include "comm/Device.h"
#include "display/ui/FrontPanelRefresh.h"
#include "framework/FrameWindow.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/Pictures.h"

#include <QLabel>
#include <QMouseEvent>

// Shows a bitmap on a fixed-size widget and turns mouse events on it into an instrument command
// and a display refresh. The widget is its own event filter, so presses, moves and releases reach
// eventFilter before the normal handlers. Construction and destruction are reported to theApp as a
// pair, so a view must do both exactly once.
CFrontPanelPictureView::CFrontPanelPictureView(QWidget* parent, int bitmapId)
    : QWidget(parent), m_bitmapId(bitmapId), m_picture(new QLabel(this)) {
    const QPixmap picture = LoadBitmapResource(bitmapId);
    m_picture->setPixmap(picture);
    m_picture->setGeometry(QRect(QPoint(0, 0), picture.size()));
    // The picture takes no mouse input: presses land on the panel itself, in its own coordinates.
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A null pixmap has size 0 by 0; the fallback keeps width and height non-zero, which the
    // divisions in eventFilter rely on.
    setFixedSize(picture.isNull() ? QSize(150, 359) : picture.size());
    // Without tracking, moves arrive only while a button is held, so the hand cursor would stay on
    // after a click without a drag.
    setMouseTracking(true);
    installEventFilter(this);
    theApp.FrontPanelViewCreated();
}

CFrontPanelPictureView::~CFrontPanelPictureView() {
    theApp.FrontPanelViewDestroyed();
}

void CFrontPanelPictureView::OnInitialUpdate() {
    if (FrameWindow* frame = GetParentFrame(); frame && frame->Widget())
        frame->Widget()->adjustSize();
}

bool CFrontPanelPictureView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != this)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        setCursor(theApp.m_hHandCursor);
        const QPoint at = mouse->position().toPoint();
        // On a panel 150 wide, a press at x 75 gives 0.5.
        const float fx = float(qMax(0, at.x())) / float(width());
        const float fy = float(qMax(0, at.y())) / float(height());
        theApp.GetActiveDevice()->WriteString("$$SY_FP %f,%f", double(fx), double(fy));
        break;
    }
    case QEvent::MouseMove:
        unsetCursor();
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            RefreshDisplayBelow(GetParentFrame());
        break;
    default:
        break;
    }
    // False lets the event go on to the widget's own handlers.
    return false;
}
