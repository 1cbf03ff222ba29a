// The link control.
#include "shell/ui/StaticLink.h"

#include "framework/Prompter.h"
#include "framework/Shell.h"
#include "resources/Strings.h"

#include <QApplication>
#include <QMouseEvent>

CStaticLink::CStaticLink(const QString& link, BOOL deleteOnDestroy, QWidget* parent)
    : QLabel(parent), m_link(link), m_bDeleteOnDestroy(deleteOnDestroy) {
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    // Qt deletes such a widget once its close is accepted, so a control made with this flag must
    // be on the heap.
    if (deleteOnDestroy)
        setAttribute(Qt::WA_DeleteOnClose);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    // m_color already holds the unvisited colour from its member initialiser, so the first look is
    // the blue one.
    ApplyLook();
}

QString CStaticLink::Target() const {
    return m_link.isEmpty() ? text() : m_link;
}

BOOL CStaticLink::FollowLink() {
    const QString target = Target();
    if (target.isEmpty())
        return FALSE;
    QvMessageBox(LoadResString(10110) + target + LoadResString(10111), MB_OK | MB_ICONEXCLAMATION);
    // The colour changes only after Open reports success, so a link that failed to open keeps the
    // colour it had.
    if (!Shell::Instance().Open(target)) {
        QApplication::beep();
        return FALSE;
    }
    m_color = QColor::fromRgb(kVisitedColor);
    ApplyLook();
    update();
    return TRUE;
}

void CStaticLink::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        event->accept();
        // The link is followed on the press, without waiting for the button to be released.
        FollowLink();
        return;
    }
    QLabel::mousePressEvent(event);
}

void CStaticLink::ApplyLook() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, m_color);
    setPalette(p);
}
