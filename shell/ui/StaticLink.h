// CStaticLink: a text that is a web link. Blue and underlined until it has been followed, then purple; a
// click tells the user that the web browser will open, then opens the link (the link text, or the
// control's own text when that is empty) with the desktop's browser; when nothing opens it beeps.
#pragma once

#include "framework/Types.h"

#include <QColor>
#include <QLabel>

class CStaticLink : public QLabel {
    Q_OBJECT
public:
    static constexpr QRgb kUnvisitedColor = qRgb(0, 0, 255);
    static constexpr QRgb kVisitedColor = qRgb(128, 0, 128);

    // With deleteOnDestroy the control deletes itself when its window closes.
    explicit CStaticLink(const QString& link = QString(), BOOL deleteOnDestroy = FALSE,
                         QWidget* parent = nullptr);

    // What a click opens: the link text, else the control's text.
    QString Target() const;
    // The click: the message, then the browser. FALSE when there was nothing to open or it did not open.
    BOOL FollowLink();

    QColor LinkColor() const { return m_color; }

    QString m_link;
    BOOL m_bDeleteOnDestroy;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ApplyLook();

    QColor m_color = QColor::fromRgb(kUnvisitedColor);
};
