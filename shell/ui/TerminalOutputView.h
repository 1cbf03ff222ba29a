// CTerminalOutputView: the terminal's lower pane. It polls the active instrument on a timer while the
// focus is in its terminal and shows what comes back, as text or as a hexadecimal dump. The user cannot
// type into it; selecting and copying work.
#pragma once

#include "framework/View.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>

class CTerminalDoc;

// The font of both panes: the system's fixed-width font at Terminal/FontSize points.
QFont TerminalFont();

class CTerminalOutputView : public QPlainTextEdit, public View {
    Q_OBJECT
public:
    enum { kReadBufferSize = 516, kReadMax = 512 };
    // One Refresh reads at most this many pieces, for at most this long.
    enum { kPiecesPerRefresh = 64, kRefreshBudgetMs = 20 };
    static constexpr float kPollTimeout = 0.01f;

    explicit CTerminalOutputView(QWidget* parent = nullptr);
    ~CTerminalOutputView() override;

    // The output pane created last, while it exists.
    static CTerminalOutputView* MostRecent();

    // Font and poll period from the profile (first update, settings OK).
    void OnUpdate(View* sender, long hint) override;
    // One poll read; the byte count (0 for bus kind 0 or nothing).
    int ReadDevice(char* buffer, int max);
    // Reads what has come, in reads of at most 512 bytes, and shows it; TRUE when data came.
    BOOL Refresh();
    // Shows count bytes of a reply, asking first when the pane would be full.
    void AppendOutput(const char* bytes, int count, int bufferSize);
    // Whether the keyboard focus is in one of this terminal's two panes.
    bool FocusIsInTerminal() const;
    int Period() const { return m_nPeriod; }
    // A line went out: the next poll comes at once, and those after it soon (IdlePollPeriod).
    void PollSoon();

    // The input pane's commands (macros, scripts, remote ...) also work while this pane has the focus.
    BOOL OnCmdMsg(int id, CommandState* state) override;
    BOOL HasCommand(int id) const override;

    float m_fReadTimeout = kPollTimeout;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    CTerminalDoc* Doc() const;
    void OnTimer();
    void Insert(const QString& text);
    BOOL MakeRoomFor(int estimate);
    // A reply's bytes as the pane shows them: a hexadecimal dump or text.
    static QString Shown(const char* bytes, int count, int bufferSize);

    QTimer m_timer;
    int m_nPeriod = 100;
    QElapsedTimer m_sinceSend; // since the last PollSoon; invalid before the first
};
