// The terminal's input pane and its toolbars.
#include "shell/ui/TerminalInputView.h"

#include "framework/FileDialogs.h"
#include "framework/Shell.h"
#include "framework/ui/CommandActions.h"
#include "resources/ResourceIds.h"
#include "shell/DisplayFlags.h"
#include "shell/FileUtils.h"
#include "shell/QuorvexApp.h"
#include "shell/TerminalRules.h"
#include "shell/ui/CommandToolBar.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/Pictures.h"
#include "shell/ui/TerminalDialogs.h"
#include "shell/ui/TerminalDoc.h"
#include "shell/ui/TerminalOutputView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBlock>
#include <QToolBar>

namespace {
// The program-wide auto-update value the terminals' titles were last set for.
int g_lastAutoUpdate = 999;
} // namespace

// The session reaches the device, the busy flag, the text and the output pane through these hooks.
// They capture this view, which is sound because the session is a member and goes with it.
// Document and device are looked up at each call and not stored, as the document may not be
// attached yet while the constructor runs, and the active device can change.
CTerminalInputView::CTerminalInputView(QWidget* parent)
    : QPlainTextEdit(parent),
      m_session(CTerminalSession::Hooks{[] { return theApp.GetActiveDevice(); },
                                        [this](BOOL busy) {
                                            // Without a terminal document there is no flag to set,
                                            // and the call does nothing.
                                            if (CTerminalDoc* doc = Doc())
                                                doc->SetBusy(busy);
                                        },
                                        [this](const QString& text) { AppendAtEnd(text); },
                                        [this] {
                                            // The output pane created last, or this terminal's own once that
                                            // one has closed.
                                            CTerminalOutputView* output = CTerminalOutputView::MostRecent();
                                            if (!output && Doc())
                                                output = Doc()->OutputView();
                                            if (output)
                                                output->Refresh();
                                        },
                                        [this](float seconds) {
                                            // The document puts the pane's old time-out back
                                            // afterwards, so the session need not do it.
                                            if (CTerminalDoc* doc = Doc())
                                                doc->RefreshWithTimeout(seconds);
                                        }}) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(TerminalFont());
    moveCursor(QTextCursor::End);
    // The line break at the end leaves the caret on an empty line, so the banner is not part of
    // the first line typed.
    insertPlainText(QStringLiteral("Velmar Quorvex\n"));

    // One handler serves all eight macro commands and gets the id, from which OnMacro works out
    // the number.
    MapCommandRange(ID_MACRO1, ID_MACRO8, this, &CTerminalInputView::OnMacro);
    MapCommand(ID_MACRO_EDITOR, this, &CTerminalInputView::OnMacroEditor);
    MapCommand(ID_SCRIPT_SELECTOR, this, &CTerminalInputView::OnScriptSelector);
    MapCommand(ID_SCRIPT_EDITOR, this, &CTerminalInputView::OnScriptEditor);
    MapUpdate(ID_SCRIPT_EDITOR, this, &CTerminalInputView::OnUpdateScriptCommand);
    MapCommand(ID_RUN_SCRIPT, this, &CTerminalInputView::OnRunScript);
    MapUpdate(ID_RUN_SCRIPT, this, &CTerminalInputView::OnUpdateScriptCommand);
    MapCommand(ID_TERMINAL_REMOTE, this, &CTerminalInputView::OnRemote);
    MapUpdate(ID_TERMINAL_REMOTE, this, &CTerminalInputView::OnUpdateRemoteLocal);
    MapCommand(ID_TERMINAL_LOCAL, this, &CTerminalInputView::OnLocal);
    MapUpdate(ID_TERMINAL_LOCAL, this, &CTerminalInputView::OnUpdateRemoteLocal);
    MapCommand(ID_TERMINAL_DEVICE_CLEAR, this, &CTerminalInputView::OnDeviceClear);

    // Single-shot, and started again at the end of OnTimer, so the second counts from the end of a
    // tick. If a tick takes 300 ms, the next is due about 1300 ms after it began.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CTerminalInputView::OnTimer);
    m_timer.start(1000);
}

CTerminalInputView::~CTerminalInputView() {
    // Both bars were made for the main frame, not for this view, so they would stay on it after
    // the terminal closed.
    delete m_wndDeviceBar;
    delete m_wndMacroBar;
}

CTerminalDoc* CTerminalInputView::Doc() const {
    // Null when no document is attached or it is of another class, hence the tests wherever this
    // is used.
    return dynamic_cast<CTerminalDoc*>(GetDocument());
}

void CTerminalInputView::OnInitialUpdate() {
    CreateToolBars();
    View::OnInitialUpdate();
}

void CTerminalInputView::CreateToolBars() {
    // Bars are made only when the main window is a CMainFrame. A repeated call stops here too,
    // because the device bar already exists, so there is no second pair.
    auto* main = dynamic_cast<CMainFrame*>(theApp.GetMainWnd());
    if (!main || m_wndDeviceBar)
        return;
    m_wndDeviceBar =
        MakeCommandToolBar(QStringLiteral("Terminal"), IDR_TERMINAL,
                           {ID_TERMINAL_REMOTE, ID_TERMINAL_LOCAL, 0, ID_TERMINAL_DEVICE_CLEAR}, main);
    main->DockBesideMainToolBar(m_wndDeviceBar);
    // The list becomes the macro editor, the eight macros and the three script commands, with a 0
    // between the groups. The loop relies on the macro ids being consecutive.
    QList<int> macroIds{ID_MACRO_EDITOR, 0};
    for (int id = ID_MACRO1; id <= ID_MACRO8; ++id)
        macroIds << id;
    macroIds << 0 << ID_SCRIPT_SELECTOR << ID_SCRIPT_EDITOR << ID_RUN_SCRIPT;
    m_wndMacroBar = MakeCommandToolBar(QStringLiteral("Macros"), IDR_TERMINAL_MACROS, macroIds, main);
    main->addToolBar(Qt::RightToolBarArea, m_wndMacroBar);
    m_wndMacroBar->show();
    // Needs the finished bar. Without this call the tips would wait for the next timer tick.
    UpdateMacroTips();
}

void CTerminalInputView::OnUpdate(View*, long) {
    // Both arguments are ignored: whatever the reason for the update, the font is read again.
    setFont(TerminalFont());
}

void CTerminalInputView::keyPressEvent(QKeyEvent* event) {
    // Either Enter key sends the line. With Alt or Ctrl held it does not, while Shift+Enter still
    // does.
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
    if (enter) {
        // The whole line that holds the caret goes out, before the line break is in the text.
        m_session.SendTypedLine(textCursor().block().text());
        // Asks this terminal's own output pane to poll, after the line has gone out, so that an
        // answer can be picked up.
        if (CTerminalOutputView* output = Doc() ? Doc()->OutputView() : nullptr)
            output->PollSoon();
    }
    // Runs for Enter as well, so the line break still gets into the text after the line was sent.
    QPlainTextEdit::keyPressEvent(event);
}

void CTerminalInputView::contextMenuEvent(QContextMenuEvent* event) {
    const MenuEntry popup = MainMenu::TerminalPopup();
    QMenu* menu = BuildCommandMenu(popup.text, popup.items, window());
    // popup() returns at once while the menu is still open, so the menu must outlive this method
    // and deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CTerminalInputView::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    // Switched off as soon as this pane gets the focus; no method of this view switches it on
    // again.
    g_bDisplayAutoRefresh = FALSE;
}

void CTerminalInputView::AppendAtEnd(const QString& text) {
    QString shown = text;
    // "A\r\nB\r\n" becomes "A\nB\n", while a carriage return standing alone is left in.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // insertPlainText writes at the caret and replaces a selection. Moving to the end first drops
    // the selection and keeps the user's text.
    moveCursor(QTextCursor::End);
    insertPlainText(shown);
}

void CTerminalInputView::UpdateMacroTips() {
    // There is no bar if CreateToolBars found no CMainFrame, yet the timer still calls this.
    if (!m_wndMacroBar)
        return;
    for (QAction* a : m_wndMacroBar->actions()) {
        const int id = CommandIdOf(a);
        // ID_MACRO1 + 2 gives macro number 3, whose stored name becomes the tip. The profile is
        // read again here, so edited names appear without further notice.
        if (id >= ID_MACRO1 && id <= ID_MACRO8)
            a->setToolTip(LoadTerminalMacro(id - ID_MACRO1 + 1).name);
        else if (id == ID_RUN_SCRIPT)
            a->setToolTip(ScriptPath());
    }
}

void CTerminalInputView::OnTimer() {
    const int autoUpdate = TerminalProfile::AutoUpdate();
    // The title is set only when the setting has changed. The starting value 999 is neither 0 nor
    // 1, so the first tick after program start counts as a change.
    if (autoUpdate != g_lastAutoUpdate) {
        if (CTerminalDoc* doc = Doc())
            doc->SetTitle(TerminalTitleFor(autoUpdate));
        g_lastAutoUpdate = autoUpdate;
    }
    UpdateMacroTips();
    m_timer.start(1000);
}

void CTerminalInputView::OnMacro(int id) {
    // Turns the command id into a number from 1 to 8: ID_MACRO1 gives 1 and ID_MACRO8 gives 8.
    ExecuteMacro(id - ID_MACRO1 + 1);
}

void CTerminalInputView::OnMacroEditor() {
    CTerminalMacrosDialog dialog;
    // The result is not needed, as the dialog saves the macros itself on OK. After a cancel the
    // tips are simply read again.
    dialog.DoModal();
    UpdateMacroTips();
}

void CTerminalInputView::OnScriptSelector() {
    const QString current = ScriptPath();
    FileDialogRequest request;
    // With no script chosen yet the dialog starts on the pattern *.txt, otherwise on the current
    // script.
    request.fileName = current.isEmpty() ? QStringLiteral("*.txt") : current;
    request.defaultExtension = QStringLiteral("txt");
    request.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    request.flags = OFN_HIDEREADONLY;
    if (RunFileDialog(request) != IDOK)
        return;
    const QString path = request.chosenPath;
    // Naming a file that does not exist creates it with the sample script, and an existing file
    // keeps its contents. The QFile closes at the end of this block, so the text is written out
    // before the path is stored.
    if (!path.isEmpty() && !FileExists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Text))
            file.write(SampleScript());
    }
    if (!path.isEmpty())
        SetScriptPath(path);
}

void CTerminalInputView::OnScriptEditor() {
    const QString path = ScriptPath();
    if (!path.isEmpty())
        Shell::Instance().Open(path); // the user's editor for the file, never a command line
}

void CTerminalInputView::OnRunScript() {
    const QString path = ScriptPath();
    // Tests the path again although OnUpdateScriptCommand disables the command without one, so a
    // call by another route is harmless.
    if (!path.isEmpty()) {
        moveCursor(QTextCursor::End);
        ExecuteFile(path, TRUE);
    }
}

void CTerminalInputView::OnUpdateScriptCommand(CommandState& state) {
    state.Enable(!ScriptPath().isEmpty());
}

void CTerminalInputView::OnRemote() {
    theApp.GetActiveDevice()->Remote();
}

void CTerminalInputView::OnLocal() {
    // Looked up once, so that both calls go to the same device: Local first, then LocalAll.
    CDevice* device = theApp.GetActiveDevice();
    device->Local();
    device->LocalAll();
}

void CTerminalInputView::OnDeviceClear() {
    theApp.GetActiveDevice()->DeviceClear(0);
}

// Serves both the remote and the local command, so the two are enabled or greyed together,
// depending on the family of the active device.
void CTerminalInputView::OnUpdateRemoteLocal(CommandState& state) {
    state.Enable(theApp.GetActiveDevice()->ModelFamily != FAMILY_QUILLON);
}
