// Windows without widgets, for tests: a frame that holds views, and a main window that holds frames.
// With them a test opens documents through real templates, routes commands by id and runs update passes
// without a window system.
//
//   PlainMainWindow main;                      // becomes the application's main window
//   app.AddDocTemplate(new DocTemplate(134, "\nTerminal\n...", [] { return new TestDoc; },
//                                      PlainFrame::Factory(), [](QWidget*) { return new TestView; }));
#pragma once

#include "framework/Application.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/FrameWindow.h"
#include "framework/View.h"

#include <QList>
#include <QStringList>

class PlainMainWindow;

class PlainFrame : public FrameWindow {
public:
    explicit PlainFrame(PlainMainWindow* host = nullptr) : m_host(host) {}
    ~PlainFrame() override;

    // Makes frames with one view from the template, placed in the application's main window (which
    // must be a PlainMainWindow by then).
    static DocTemplate::FrameFactory Factory();

    View* GetActiveView() const override { return m_views.isEmpty() ? nullptr : m_views[m_active].get(); }
    void ActivateFrame(int showCommand = -1) override;
    void SetWindowTitle(const QString& title) override { m_title = title; }
    QString GetWindowTitle() const override { return m_title; }
    void DestroyFrame() override;
    QWidget* Widget() override { return nullptr; }

    // The frame deletes the views it owns when it goes.
    void AttachView(View* view, Document* doc, bool own = true) {
        if (own)
            m_owned.append(view);
        m_views.append(view);
        view->SetParentFrame(this);
        if (doc)
            doc->AddView(view);
    }
    void SetActiveView(int index) { m_active = index; }
    bool visible = false;
    int lastShowCommand = 0;

private:
    PlainMainWindow* m_host;
    QList<ViewRef<View>> m_views;
    QList<View*> m_owned;
    int m_active = 0;
    QString m_title;
};

class PlainMainWindow : public MainWindow {
public:
    PlainMainWindow() {
        if (Application* app = Application::Current(); app && !app->GetMainWnd())
            app->SetMainWnd(this);
    }
    ~PlainMainWindow() override {
        while (!frames.isEmpty())
            delete frames.takeLast();
        if (Application* app = Application::Current(); app && app->GetMainWnd() == this)
            app->SetMainWnd(nullptr);
    }

    FrameWindow* GetActiveFrame() const override { return active; }
    BOOL LoadFrame(int resourceId) override {
        loadedResource = resourceId;
        return loadResult;
    }
    void ShowWindow(int showCommand) override {
        shown = showCommand != SW_HIDE;
        showCommands << showCommand;
    }
    BOOL IsWindowVisible() const override { return shown; }
    void UpdateWindow() override { ++updates; }
    BOOL CloseWindow() override {
        ++closeRequests;
        return TRUE;
    }
    void SetPaneText(int paneId, const QString& text) override {
        if (paneId == statusPaneId)
            paneText = text;
    }
    QString GetPaneText(int paneId) const override { return paneId == statusPaneId ? paneText : QString(); }
    void OnIdleUpdate() override { ++idleUpdates; }
    void SendMessageToDescendants(int message, qintptr wParam, qintptr lParam) override {
        broadcasts << QStringLiteral("%1,%2,%3").arg(message).arg(wParam).arg(lParam);
    }
    void ActivateFrame(int) override { shown = true; }
    void SetWindowTitle(const QString& t) override { title = t; }
    QString GetWindowTitle() const override { return title; }
    void DestroyFrame() override {}
    QWidget* Widget() override { return widget; }

    QList<PlainFrame*> frames;
    QWidget* widget = nullptr; // what the window offers as its widget (a test's stand-in pointer)
    PlainFrame* active = nullptr;
    BOOL loadResult = TRUE;
    int loadedResource = 0;
    bool shown = false;
    QList<int> showCommands;
    int updates = 0, closeRequests = 0, idleUpdates = 0;
    int statusPaneId = 105;
    QString paneText, title;
    QStringList broadcasts;
};

inline PlainFrame::~PlainFrame() {
    for (View* v : m_owned)
        delete v;
}

inline DocTemplate::FrameFactory PlainFrame::Factory() {
    return [](Document* doc, DocTemplate* tmpl) -> FrameWindow* {
        Application* app = Application::Current();
        auto* host = app ? dynamic_cast<PlainMainWindow*>(app->GetMainWnd()) : nullptr;
        View* view = host ? tmpl->CreateView(nullptr) : nullptr;
        if (!view)
            return nullptr;
        auto* frame = new PlainFrame(host);
        frame->AttachView(view, doc);
        host->frames.append(frame);
        return frame;
    };
}

inline void PlainFrame::ActivateFrame(int showCommand) {
    visible = true;
    lastShowCommand = showCommand;
    if (m_host)
        m_host->active = this;
}

inline void PlainFrame::DestroyFrame() {
    for (const ViewRef<View>& v : m_views) {
        if (v && v->GetDocument())
            v->GetDocument()->RemoveView(v.get());
    }
    if (m_host) {
        if (m_host->active == this)
            m_host->active = nullptr;
        m_host->frames.removeOne(this);
    }
    delete this;
}
