// The progress window of long operations: a text line, a bar and a Cancel button. While it shows, the
// top-level window of its parent takes no input; every position update and cancel query first handles
// the waiting events, so the program stays painted and Cancel can be pressed during the work, which runs
// on this same thread.
//
//   CProgressDialog progress(mainWindow, "Reading files", 0, count);
//   for (...) { progress.SetText(name); progress.SetPos(i); if (progress.CheckCancelled()) break; }
//
// The logic lives here; the window itself comes from the installed ProgressWindowHost (the Qt one in
// shell/ui). Without a parent or a window system no window exists: the position calls answer -1 and the
// operation runs to its end without display and without cancel.
#pragma once

#include "framework/Service.h"
#include "framework/Types.h"

#include <QPointer>
#include <QString>

#include <memory>

class QObject;
class QWidget;

// The progress window on screen.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default; // closes the window
    virtual void SetCaption(const QString& caption) = 0;
    virtual void SetText(const QString& text) = 0;
    virtual void SetRange(int low, int high) = 0;
    virtual void SetPos(int pos) = 0;
    virtual void HideCancel() = 0;
};

class ProgressWindowEvents {
public:
    virtual ~ProgressWindowEvents() = default;
    // The Cancel button, the Escape key or the window's close box.
    virtual void OnCancel() = 0;
};

class ProgressWindowHost : public Service<ProgressWindowHost> {
public:
    // The top-level window that holds parent: the one to keep from input while the progress shows.
    virtual QObject* OwnerOf(QWidget* parent) = 0;
    virtual bool IsEnabled(QObject* owner) = 0;
    virtual void SetEnabled(QObject* owner, bool enabled) = 0;
    // A modeless progress window over parent, shown; null when it cannot be made.
    virtual std::unique_ptr<ProgressWindow> Create(QWidget* parent, ProgressWindowEvents* events) = 0;

    // Without a window system no progress window can be made.
    static ProgressWindowHost& Fallback();
};

class CProgressDialog : public ProgressWindowEvents {
public:
    CProgressDialog(QWidget* parent, const QString& caption, int low = 0, int high = 100, int step = 1,
                    BOOL hideCancel = FALSE, BOOL createNow = TRUE);
    ~CProgressDialog() override;
    CProgressDialog(const CProgressDialog&) = delete;
    CProgressDialog& operator=(const CProgressDialog&) = delete;

    // Disables the parent's top-level window (when it was enabled) and shows the window. FALSE without a
    // parent or when the window cannot be made; the owner is then as it was.
    BOOL Create(QWidget* parent);
    BOOL IsWindow() const { return m_window != nullptr; }

    void SetText(const QString& text);
    void SetRange(int low, int high);
    // These handle the waiting events first; each answers the previous value, or -1 without a window.
    int SetPos(int pos);
    int OffsetPos(int delta);
    int StepIt();
    int SetStep(int step);
    // Handles every waiting event (only while the window exists).
    void PumpMessages();
    // Handles the waiting events, then answers whether Cancel was pressed since the last query.
    BOOL CheckCancelled();
    // Gives the owner its input back (if this window took it) and closes the window.
    BOOL DestroyWindow();

    int GetPos() const { return m_pos; }
    void OnCancel() override { m_bCancel = TRUE; }

private:
    int Clamped(int pos) const;

    QString m_caption;
    int m_low, m_high, m_step;
    int m_pos;
    BOOL m_bCancel = FALSE;
    BOOL m_bHideCancel;
    BOOL m_bOwnerDisabled = FALSE;
    QPointer<QObject> m_owner;
    std::unique_ptr<ProgressWindow> m_window;
};
