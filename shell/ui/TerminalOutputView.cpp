// The terminal's output pane.
#include "shell/ui/TerminalOutputView.h"

#include "framework/Clipboard.h"
#include "framework/Prompter.h"
#include "shell/DisplayFlags.h"
#include "shell/QuorvexApp.h"
#include "shell/TerminalRules.h"
#include "shell/ui/TerminalDoc.h"
#include "shell/ui/TerminalInputView.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTextBlock>

#include <climits>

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
    // A long reply is drained here in its 512-byte reads and shown with one insertion, rather than one
    // read and one insertion (with its layout and paint) per timer tick: a screen print in hex then
    // shows in a fraction of the time. A short read ends the batch (the reply's end, or all that came so
    // far), and so do a piece count and a time budget, so the window keeps answering the user.
    QElapsedTimer spent;
    spent.start();
    const float firstTimeout = m_fReadTimeout;
    QString shown;
    int estimate = 0;
    char buffer[kReadBufferSize];
    for (int piece = 0; piece < kPiecesPerRefresh && spent.elapsed() < kRefreshBudgetMs; ++piece) {
        const int count = ReadDevice(buffer, kReadMax);
        // The reads after the first wait no longer than a poll's: a macro's one-second read must not
        // wait a second more at the reply's end.
        m_fReadTimeout = qMin(firstTimeout, kPollTimeout);
        if (count <= 0)
            break;
        estimate = int(qMin<qint64>(
            INT_MAX, qint64(estimate) + OutputGrowthEstimate(count, TerminalProfile::DisplayFormat())));
        shown += Shown(buffer, count, kReadBufferSize);
        if (count < kReadMax)
            break;
    }
    m_fReadTimeout = firstTimeout;
    if (estimate == 0)
        return FALSE;
    MakeRoomFor(estimate);
    Insert(shown);
    return TRUE;
}

BOOL CTerminalOutputView::MakeRoomFor(int estimate) {
    // The length without copying the text out: the pane can hold a million characters, and this runs
    // for every reply.
    if (!OutputWouldBeFull(qMax(0, document()->characterCount() - 1), estimate))
        return TRUE;
    const QString text = toPlainText();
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
    MakeRoomFor(OutputGrowthEstimate(count, TerminalProfile::DisplayFormat()));
    Insert(Shown(bytes, count, bufferSize));
}

QString CTerminalOutputView::Shown(const char* bytes, int count, int bufferSize) {
    return TerminalProfile::DisplayFormat() == TERMINAL_FORMAT_HEX ? HexDump(bytes, count)
                                                                   : ReplyText(bytes, count, bufferSize);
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
        [this] { return Refresh() != FALSE; },
        IdlePollPeriod(m_nPeriod, m_sinceSend.isValid() ? m_sinceSend.elapsed() : -1));
    m_timer.start(next);
}

void CTerminalOutputView::PollSoon() {
    m_sinceSend.start();
    m_timer.start(1);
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
