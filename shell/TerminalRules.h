// The terminal's rules, without windows: its profile values, the poll period and when the output pane
// polls, how replies appear there (text or a hexadecimal dump), the size limit of that pane, the title,
// the macros kept in the profile and the texts of a serial poll.
#pragma once

#include "framework/Types.h"

#include <QByteArray>
#include <QString>

#include <functional>

class CDevice;

// ---- Profile values (section "Terminal") --------------------------------------------------------------
namespace TerminalProfile {
extern const char* const kSection; // "Terminal"
int FontSize();                    // point size of both panes, default 10
int RefreshRate();                 // polls per second, default 10
int AutoUpdate();                  // polling on (nonzero), default 1
int DisplayFormat();               // 1: hexadecimal dump, anything else text; default 0
} // namespace TerminalProfile

enum : int { TERMINAL_FORMAT_TEXT = 0, TERMINAL_FORMAT_HEX = 1 };

// The poll period for a refresh rate: 1000 / rate ms, 100 ms for a rate of 0. A damaged profile value
// never makes a period below 1 ms (a rate over 1000) or a negative one (a negative rate counts as 0).
int PollPeriodMs(int refreshRate);

// The period of a poll that brought nothing. For a second after a line was sent (msSinceSend from 0 to
// 999) polls come at least every 20 ms, so that an answer shows as soon as it is there rather than up
// to a whole period later; otherwise (also for a negative msSinceSend: nothing sent yet) it is period.
enum : int { TERMINAL_AFTER_SEND_PERIOD = 20, TERMINAL_AFTER_SEND_WINDOW = 1000 };
int IdlePollPeriod(int period, qint64 msSinceSend);

// The poll's next period. The pane reads (poll) only while the focus is in its terminal, auto-update
// is on and the document is not busy; after a read that brought data the next tick comes in 1 ms, so a
// long reply drains quickly, otherwise after period.
int NextPollPeriod(bool focusInTerminal, bool autoUpdate, bool busy, const std::function<bool()>& poll,
                   int period);

// One poll read of the output pane: no I/O for bus kind 0; otherwise the device's line read of at most
// max bytes with the given time-out (the device's own is put back). Answers the bytes received, also
// when the read then timed out: they are off the link and would otherwise be lost.
int ReadTerminalReply(CDevice* device, float timeout, char* buffer, int max);

// ---- The output pane's text ----------------------------------------------------------------------------
enum : int {
    TERMINAL_OUTPUT_LIMIT = 0xFFFFE, // the pane asks before it grows to this many characters
    TERMINAL_OUTPUT_TRIM = 0x7FFFF,  // "No" drops this many characters from the top
};

// What a reply of count bytes may add: count in text, 4 x count + 4 in hexadecimal.
int OutputGrowthEstimate(int count, int displayFormat);
// Whether a pane of length characters must ask before it takes estimate more.
bool OutputWouldBeFull(qsizetype length, int estimate);
// The question, with the pane's line count, and the note after the text went to the clipboard.
QString OutputFullQuestion(int lines);
QString OutputInClipboardNote();
// Where the text starts after "No": the first TERMINAL_OUTPUT_TRIM characters go, then the rest of the
// line the cut fell into with its line end, so that the text starts at a line boundary. (Lines end in
// '\n' in the pane.) Answers the number of characters to delete from the top.
qsizetype OutputTrimLength(const QString& text);

// A reply as a hexadecimal dump: per 16 bytes one line "%-48s  %-16s\r\n" of the two-digit upper-case
// codes, each followed by a blank, and the bytes themselves (printable ASCII, else '.'). A count that is
// a multiple of 16 ends with its last full line.
QString HexDump(const char* bytes, int count);
// A reply as text: the bytes up to the first zero byte (each byte one character); a trailing line feed
// becomes "\r\n". Nothing when count + 1 does not fit bufferSize (the reply has no room for its end).
QString ReplyText(const char* bytes, int count, int bufferSize);

// ---- Titles --------------------------------------------------------------------------------------------
// The new document's title: cut after the first "inal" that is not at its start ("Terminal1" ->
// "Terminal").
QString TerminalDocumentTitle(const QString& frameworkTitle);
// "Terminal", or "Terminal - Auto-refresh OFF !" while auto-update is 0.
QString TerminalTitleFor(int autoUpdate);

// ---- Macros (section "Macros") -------------------------------------------------------------------------
enum : int { TERMINAL_MACROS = 8, MACRO_REPEAT_MAX = 10000 };
struct TerminalMacro {
    QString command; // the command line
    QString name;    // the tool tip of its button
    int repeat = 1;  // how often it runs (0 or less: not at all)
};
// n is 1..8.
TerminalMacro LoadTerminalMacro(int n);
void SaveTerminalMacro(int n, const TerminalMacro& macro);
QString ScriptPath();
void SetScriptPath(const QString& path);
// The script the selector creates for a file that does not exist yet: a comment and the directives.
QByteArray SampleScript();

// ---- Serial poll ---------------------------------------------------------------------------------------
enum : int { SERIAL_POLL_RESULTS = 5 };
// The low byte of a poll result as "0x%2.2x" and as eight binary digits, most significant first.
QString SerialPollHexText(unsigned short result);
QString SerialPollBinaryText(unsigned short result);
