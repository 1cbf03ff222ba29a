// The main window of a multiple-document program: an MDI area for the child frames, the menu bar of the
// active window's kind, the accelerator table, status-bar panes by id, command toolbars updated at idle
// time, and the delivery of application messages to every window inside it.
//
// The program's main frame derives from it, builds its toolbars and panes in OnCreate and adds its own
// commands with MapCommand / MapUpdate.
#pragma once

#include "framework/AppMessage.h"
#include "framework/FrameWindow.h"

#include <QMainWindow>
#include <QMap>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class MdiChildFrame;

class MdiMainWindow : public QMainWindow, public MainWindow, public AppMessageHandler {
    Q_OBJECT
public:
    explicit MdiMainWindow(QWidget* parent = nullptr);
    ~MdiMainWindow() override;

    QMdiArea* MdiArea() const { return m_area; }
    int ResourceId() const { return m_nIDResource; }

    // MainWindow
    FrameWindow* GetActiveFrame() const override;
    // Title from the string of resourceId, its menu and accelerator table when registered, then OnCreate.
    BOOL LoadFrame(int resourceId) override;
    void ShowWindow(int showCommand) override;
    BOOL IsWindowVisible() const override;
    void UpdateWindow() override;
    BOOL CloseWindow() override;
    void SetPaneText(int paneId, const QString& text) override;
    QString GetPaneText(int paneId) const override;
    void OnIdleUpdate() override;
    void SendMessageToDescendants(int message, qintptr wParam, qintptr lParam) override;
    void ActivateFrame(int showCommand = -1) override;
    void SetWindowTitle(const QString& title) override;
    QString GetWindowTitle() const override;
    void DestroyFrame() override;
    QWidget* Widget() override { return this; }
    void OnAppMessage(int message, qintptr wParam, qintptr lParam) override {}

    // A status-bar pane of fixed width at the right, found by its id.
    void AddStatusPane(int paneId, int width, const QString& text);
    // A toolbar whose buttons run commands; ids of 0 are separators. Its buttons are updated at idle.
    QToolBar* AddCommandToolBar(const QString& title, const QList<int>& ids);
    // Shows the menu bar registered under menuId (the window's own when none is).
    void UseMenu(int menuId);
    int CurrentMenuId() const { return m_currentMenu; }
    // The menus of the menu bar now shown.
    QList<QMenu*> CurrentMenus() const;

protected:
    // Building the window's bars once the resources are loaded; FALSE fails the creation.
    virtual BOOL OnCreate() { return TRUE; }
    // Asked when the window is to close: the default lets every document decide, then closes them all.
    // FALSE keeps the window open.
    virtual BOOL OnClose();

    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void SubWindowActivated(QMdiSubWindow* sub);
    void ArrangeIcons();
    void UpdateTitle();

    QMdiArea* m_area;
    int m_nIDResource = 0;
    QString m_title;
    QMap<int, QLabel*> m_panes;
    QMap<int, QList<QMenu*>> m_menuBars;
    int m_currentMenu = -1;
    QList<QAction*> m_accelerators;
};
