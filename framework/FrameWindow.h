// What the program knows of its windows, whatever they are built from: the frames that hold views, and
// the main window that holds the frames. The Qt windows (framework/ui) implement these, and tests can
// implement them with plain objects to drive command routing and the document templates without widgets.
#pragma once

#include "framework/CommandTarget.h"

#include <QString>

class Document;
class View;
class QWidget;

// Show commands, numbered as the window system numbers them.
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3, SW_SHOW = 5 };

class FrameWindow : public CommandTarget {
public:
    // The view that takes commands first (the one with the focus, or the first one).
    virtual View* GetActiveView() const = 0;
    // The document of the active view.
    virtual Document* GetActiveDocument() const;
    // Shows the frame, makes it the active window, gives it the focus and puts it on top of the others,
    // without moving or sizing it. SW_SHOWNORMAL first restores a minimised or maximised frame; -1 shows a
    // new frame as the window system places it.
    virtual void ActivateFrame(int showCommand = -1) = 0;
    virtual void SetWindowTitle(const QString& title) = 0;
    virtual QString GetWindowTitle() const = 0;
    // Closes the frame and destroys it and its views (they leave their document first).
    virtual void DestroyFrame() = 0;
    // The frame's widget (null for a frame without one).
    virtual QWidget* Widget() = 0;
};

class MainWindow : public FrameWindow {
public:
    // The active child frame, or null when there is none.
    virtual FrameWindow* GetActiveFrame() const = 0;
    View* GetActiveView() const override;
    // Creates the window from its resources (menu, title, accelerators). FALSE when that fails.
    virtual BOOL LoadFrame(int resourceId) = 0;
    virtual void ShowWindow(int showCommand) = 0;
    virtual BOOL IsWindowVisible() const = 0;
    virtual void UpdateWindow() = 0;
    // Asks the window to close as the user would; FALSE when it stays open.
    virtual BOOL CloseWindow() = 0;
    // Sets the text of the status-bar pane with that id.
    virtual void SetPaneText(int paneId, const QString& text) = 0;
    virtual QString GetPaneText(int paneId) const = 0;
    // The idle update pass of toolbars and other always-visible command controls.
    virtual void OnIdleUpdate() = 0;
    // Delivers an application message to every window inside this one, however deep (AppMessage.h).
    virtual void SendMessageToDescendants(int message, qintptr wParam, qintptr lParam) = 0;
};
