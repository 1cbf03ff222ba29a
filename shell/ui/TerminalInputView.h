// CTerminalInputView: the terminal's upper pane. Enter sends the line that holds the caret (with its
// redirections) to the active instrument; the pane also runs the eight macros, the script, and Remote,
// Local and Device Clear, and brings the terminal's two toolbars.
#pragma once

#include "framework/View.h"
#include "shell/TerminalSession.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

class CommandState;
class CTerminalDoc;

class CTerminalInputView : public QPlainTextEdit, public View {
    Q_OBJECT
public:
    explicit CTerminalInputView(QWidget* parent = nullptr);
    ~CTerminalInputView() override;

    void OnInitialUpdate() override;
    void OnUpdate(View* sender, long hint) override;

    QString ParseLine(const QString& line) { return m_session.ParseLine(line); }
    BOOL ExecuteFile(const QString& path, BOOL asScript) { return m_session.ExecuteFile(path, asScript); }
    void ReadReplyToFile(const QString& path) { m_session.ReadReplyToFile(path); }
    void ExecuteMacro(int n) { m_session.ExecuteMacro(n); }
    void UpdateMacroTips();

    void OnMacro(int id);
    void OnMacroEditor();
    void OnScriptSelector();
    void OnScriptEditor();
    void OnRunScript();
    void OnUpdateScriptCommand(CommandState& state);
    void OnRemote();
    void OnLocal();
    void OnDeviceClear();
    void OnUpdateRemoteLocal(CommandState& state);

    QToolBar* DeviceToolBar() const { return m_wndDeviceBar; }
    QToolBar* MacroToolBar() const { return m_wndMacroBar; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    CTerminalDoc* Doc() const;
    void CreateToolBars();
    void AppendAtEnd(const QString& text);
    void OnTimer();

    CTerminalSession m_session;
    QPointer<QToolBar> m_wndDeviceBar;
    QPointer<QToolBar> m_wndMacroBar;
    QTimer m_timer;
};
