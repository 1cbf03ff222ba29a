// The Qt progress window.
#include "shell/ui/QtProgressWindow.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// Shows the progress of an operation in a dialog that the user can ask to stop but cannot close.
// The Cancel button, Escape and the close box all lead to OnCancel of the events object, which is
// held as a plain pointer and must outlive the dialog. QtProgressHost creates the dialog, passes
// its ownership to the caller, and finds and switches the top-level window that is kept from
// input.
class ProgressDialogWindow : public QDialog, public ProgressWindow {
public:
    ProgressDialogWindow(QWidget* parent, ProgressWindowEvents* events) : m_events(events) {
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                       Qt::WindowCloseButtonHint);
        auto* layout = new QVBoxLayout(this);
        m_text = new QLabel(this);
        m_text->setObjectName(QStringLiteral("1031"));
        m_text->setMinimumWidth(300);
        m_bar = new QProgressBar(this);
        m_bar->setObjectName(QStringLiteral("1029"));
        m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
        m_cancel->setObjectName(QStringLiteral("2"));
        // Enter must not press Cancel: only a click or Escape asks to stop.
        m_cancel->setAutoDefault(false);
        m_cancel->setDefault(false);
        connect(m_cancel, &QPushButton::clicked, this, [this] { m_events->OnCancel(); });
        layout->addWidget(m_text);
        layout->addWidget(m_bar);
        layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
        // winId() creates the native window now; before show() windowHandle() would otherwise
        // still be null. The link is left out when the parent's window has no native handle
        // itself.
        if (parent) {
            // Stacked over the parent's window without being its child.
            winId();
            if (QWidget* top = parent->window(); top->windowHandle())
                windowHandle()->setTransientParent(top->windowHandle());
        }
        show();
    }

    void SetCaption(const QString& caption) override { setWindowTitle(caption); }
    void SetText(const QString& text) override {
        m_text->setText(text);
        // The window grows with a longer text rather than cutting it off.
        resize(size().expandedTo(sizeHint()));
    }
    void SetRange(int low, int high) override { m_bar->setRange(low, high); }
    void SetPos(int pos) override { m_bar->setValue(pos); }
    void HideCancel() override {
        m_cancel->hide();
        m_cancel->setGeometry(0, 0, 0, 0);
    }

protected:
    // Escape only asks to stop; the window stays until its operation closes it.
    void reject() override { m_events->OnCancel(); }
    // The base version is not called, because it would call reject() and so report the cancel a
    // second time.
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        m_events->OnCancel();
    }
    // Enter stops here, before QDialog can look for a button to press. Escape goes on to the base,
    // which calls reject().
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }

private:
    ProgressWindowEvents* m_events;
    QLabel* m_text;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
};
} // namespace

QObject* QtProgressHost::OwnerOf(QWidget* parent) {
    return parent ? parent->window() : nullptr;
}

// A null owner, or one that is not a widget, counts as not enabled.
bool QtProgressHost::IsEnabled(QObject* owner) {
    auto* w = qobject_cast<QWidget*>(owner);
    return w && w->isEnabled();
}

void QtProgressHost::SetEnabled(QObject* owner, bool enabled) {
    if (auto* w = qobject_cast<QWidget*>(owner))
        w->setEnabled(enabled);
}

std::unique_ptr<ProgressWindow> QtProgressHost::Create(QWidget* parent, ProgressWindowEvents* events) {
    return std::make_unique<ProgressDialogWindow>(parent, events);
}
