// A child frame of the main window: one sub-window of its MDI area holding the views of one document.
//
// The default client is one view made by the template; frames with several views (split panes) override
// OnCreateClient and call AttachView for each view they make. The view with the keyboard focus is the
// active one, which takes commands first.
#pragma once

#include "framework/FrameWindow.h"
#include "framework/View.h"

#include <QMdiSubWindow>

class DocTemplate;
class MdiMainWindow;

class MdiChildFrame : public QMdiSubWindow, public FrameWindow {
    Q_OBJECT
public:
    MdiChildFrame();
    ~MdiChildFrame() override;

    // Makes the views for doc and places the frame, hidden, in the main window's area.
    virtual BOOL Create(Document* doc, DocTemplate* tmpl, MdiMainWindow* host);
    // Makes the frame's client. The default: one view from the template, as the frame's widget.
    virtual BOOL OnCreateClient(Document* doc, DocTemplate* tmpl);
    // Binds a view made by this frame to doc.
    void AttachView(View* view, Document* doc);

    View* GetActiveView() const override;
    void SetActiveView(View* view);
    // The frame's views that still exist, in the order they were attached.
    QList<View*> FrameViews() const;
    void ActivateFrame(int showCommand = -1) override;
    void SetWindowTitle(const QString& title) override;
    QString GetWindowTitle() const override;
    void DestroyFrame() override;
    QWidget* Widget() override { return this; }
    // True once the frame is on its way out (it lingers until the event loop deletes it).
    bool IsDestroying() const { return m_destroying; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void DetachViews();
    void FocusChanged(QWidget* old, QWidget* now);

    QList<ViewRef<View>> m_views;
    ViewRef<View> m_pActiveView;
    bool m_destroying = false;
    bool m_inCloseEvent = false;
};
