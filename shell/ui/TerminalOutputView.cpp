// The terminal's output pane.
#include "shell/ui/TerminalOutputView.h"

#include "shell/DisplayFlags.h"
#include "framework/Clipboard.h"
#include "framework/Prompter.h"
#include "shell/QuorvexApp.h"
#include "shell/TerminalRules.h"
#include "shell/ui/TerminalDoc.h"
#include "shell/ui/TerminalInputView.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTextBlock>

namespace {
ViewRef<CTerminalOutputView> g_mostRecent;
} // namespace

QFont TerminalFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(qBound(1, TerminalProfile::FontSize(), 200));
    return font;
}

CTerminalOutputView::CTerminalOutputView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    setFont(TerminalFont());
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CTerminalOutputView::OnTimer);
    m_timer.start(m_nPeriod);
    g_mostRecent = this;
}

CTerminalOutputView::~CTerminalOutputView() = default;

CTerminalOutputView* CTerminalOutputView::MostRecent() {
    return g_mostRecent.get();
}

CTerminalDoc* CTerminalOutputView::Doc() const {
    return dynamic_cast<CTerminalDoc*>(GetDocument());
}

void CTerminalOutputView::OnUpdate(View*, long) {
    setFont(TerminalFont());
    m_nPeriod = PollPeriodMs(TerminalProfile::RefreshRate());
}

int CTerminalOutputView::ReadDevice(char* buffer, int max) {
    return ReadTerminalReply(theApp.GetActiveDevice(), m_fReadTimeout, buffer, max);
}

BOOL CTerminalOutputView::Refresh() {
    char buffer[kReadBufferSize];
    const int count = ReadDevice(buffer, kReadMax);
    if (count <= 0)
        return FALSE;
    AppendOutput(buffer, count, kReadBufferSize);
    return TRUE;
}

BOOL CTerminalOutputView::MakeRoomFor(int estimate) {
    const QString text = toPlainText();
    if (!OutputWouldBeFull(text.size(), estimate))
        return TRUE;
    const int answer = QvMessageBox(OutputFullQuestion(document()->blockCount()), MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
        Clipboard::Instance().SetText(text);
        clear();
        QvMessageBox(OutputInClipboardNote());
    } else {
        QTextCursor cut(document());
        cut.setPosition(0);
        cut.setPosition(int(OutputTrimLength(text)), QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    }
    return TRUE;
}

void CTerminalOutputView::AppendOutput(const char* bytes, int count, int bufferSize) {
    if (count <= 0)
        return;
    const int format = TerminalProfile::DisplayFormat();
    MakeRoomFor(OutputGrowthEstimate(count, format));
    Insert(format == TERMINAL_FORMAT_HEX ? HexDump(bytes, count) : ReplyText(bytes, count, bufferSize));
}

void CTerminalOutputView::Insert(const QString& text) {
    if (text.isEmpty())
        return;
    // The pane keeps its lines apart with '\n'; an instrument's CR LF is one line end.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    cursor.insertText(shown);
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool CTerminalOutputView::FocusIsInTerminal() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && parentWidget() && focus->parentWidget() == parentWidget();
}

void CTerminalOutputView::OnTimer() {
    CTerminalDoc* doc = Doc();
    const int next = NextPollPeriod(
        FocusIsInTerminal(), TerminalProfile::AutoUpdate() != 0, doc && doc->IsBusy(),
        [this] { return Refresh() != FALSE; }, m_nPeriod);
    m_timer.start(next);
}

void CTerminalOutputView::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    g_bDisplayAutoRefresh = FALSE;
}

BOOL CTerminalOutputView::OnCmdMsg(int id, CommandState* state) {
    if (View::OnCmdMsg(id, state))
        return TRUE;
    CTerminalDoc* doc = Doc();
    CTerminalInputView* input = doc ? doc->InputView() : nullptr;
    return input && input->OnCmdMsg(id, state);
}

BOOL CTerminalOutputView::HasCommand(int id) const {
    if (View::HasCommand(id))
        return TRUE;
    CTerminalDoc* doc = Doc();
    CTerminalInputView* input = doc ? doc->InputView() : nullptr;
    return input && input->HasCommand(id);
}
