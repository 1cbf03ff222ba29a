// The terminal's rules without windows.
#include "shell/TerminalRules.h"

#include "comm/Device.h"
#include "framework/Profile.h"

#include <climits>

// ---- Profile values -------------------------------------------------------------------------------------

const char* const TerminalProfile::kSection = "Terminal";

namespace {
// The stored number comes back unchecked, whatever its sign or size; limits are applied where it
// is used, as PollPeriodMs does for the refresh rate.
int TerminalValue(const char* entry, int defaultValue) {
    return Profile::GetInt(QString::fromLatin1(TerminalProfile::kSection), QString::fromLatin1(entry),
                           defaultValue);
}
} // namespace

int TerminalProfile::FontSize() {
    return TerminalValue("FontSize", 10);
}
int TerminalProfile::RefreshRate() {
    return TerminalValue("RefreshRate", 10);
}
int TerminalProfile::AutoUpdate() {
    return TerminalValue("AutoUpdate", 1);
}
int TerminalProfile::DisplayFormat() {
    return TerminalValue("DisplayFormat", 0);
}

int PollPeriodMs(int refreshRate) {
    // This test also keeps zero away from the division below.
    if (refreshRate <= 0)
        return 100;
    // A rate of 3 gives 333 ms; a rate of 2000 divides to 0 and is raised to 1.
    return qMax(1, 1000 / refreshRate);
}

int IdlePollPeriod(int period, qint64 msSinceSend) {
    // With a period of 100, a poll 300 ms after a send gets 20 and one at 1000 ms gets 100 again.
    // A period already shorter, say 5, stays 5.
    if (msSinceSend >= 0 && msSinceSend < TERMINAL_AFTER_SEND_WINDOW)
        return qMin(period, int(TERMINAL_AFTER_SEND_PERIOD));
    return period;
}

int NextPollPeriod(bool focusInTerminal, bool autoUpdate, bool busy, const std::function<bool()>& poll,
                   int period) {
    // The order matters: poll() does the actual read, so it stands last and runs only when the
    // other conditions hold. An empty function is caught just before it, since calling one throws.
    if (focusInTerminal && autoUpdate && !busy && poll && poll())
        return 1;
    return period;
}

int ReadTerminalReply(CDevice* device, float timeout, char* buffer, int max) {
    // These returns come before the time-out is touched, so there is nothing to put back.
    if (!device || device->GetDeviceBus() == BUS_INVALID || max < 1)
        return 0;
    const float old = device->SetTimeout(timeout);
    device->ReadLine(buffer, max);
    // The status is fetched before the old time-out is restored, so the count is taken directly
    // after the read it describes.
    int status = 0, error = 0, count = 0;
    device->GetStatus(&status, &error, &count);
    device->SetTimeout(old);
    // A read that timed out after part of a reply still took those bytes off the link: show them.
    return qBound(0, count, max);
}

// ---- The output pane's text -----------------------------------------------------------------------------

int OutputGrowthEstimate(int count, int displayFormat) {
    // Worked out in 64 bits because 4 x count no longer fits an int from 536870912 bytes up; the
    // result is then held between 0 and INT_MAX.
    const qint64 estimate = displayFormat != 0 ? 4 * qint64(count) + 4 : qint64(count);
    return int(qBound(qint64(0), estimate, qint64(INT_MAX)));
}

bool OutputWouldBeFull(qsizetype length, int estimate) {
    // Reaching the limit exactly counts as full: with 1048000 characters, 574 more make 1048574
    // and ask, while 573 more do not.
    return qint64(length) + estimate >= TERMINAL_OUTPUT_LIMIT;
}

QString OutputFullQuestion(int lines) {
    return QStringLiteral(
               "Terminal output window is full; %1 lines (~1 million bytes).\n\nPress 'Yes' to move "
               "it into the clipboard.\nPress 'No' to clear the top 50% and continue.")
        .arg(lines);
}

QString OutputInClipboardNote() {
    return QStringLiteral("Clipboard holds now the Terminal output window text.\nPaste it somewhere, then "
                          "press O.K. to continue.");
}

qsizetype OutputTrimLength(const QString& text) {
    if (text.size() <= TERMINAL_OUTPUT_TRIM)
        return text.size();
    // The search starts at the first character that would be kept. A line feed found at index
    // 524300 gives 524301, so the line feed is deleted too.
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), TERMINAL_OUTPUT_TRIM);
    // Without a line end further on, the rest is one line: it stays rather than be cut mid-line.
    return lineEnd < 0 ? qsizetype(TERMINAL_OUTPUT_TRIM) : lineEnd + 1;
}

QString HexDump(const char* bytes, int count) {
    QString dump, hex, chars;
    // Writes out the row gathered so far and empties both halves. The padding keeps the character
    // column aligned in a short last row: 3 bytes fill 9 of the 48 places.
    const auto flush = [&] {
        dump += QStringLiteral("%1  %2\r\n").arg(hex.leftJustified(48), chars.leftJustified(16));
        hex.clear();
        chars.clear();
    };
    for (int i = 0; i < count; ++i) {
        // Plain char may be signed; without the cast a byte such as 0xE9 would become negative and
        // print with a minus sign.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        hex += QStringLiteral("%1 ").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
        chars += byte >= 0x20 && byte <= 0x7E ? QChar(byte) : QLatin1Char('.');
        if ((i + 1) % 16 == 0)
            flush();
    }
    // Only a partial row is left here: 20 bytes give one full row and one of 4, while 16 bytes
    // leave nothing. A count of 0 gives an empty string.
    if (!hex.isEmpty())
        flush();
    return dump;
}

QString ReplyText(const char* bytes, int count, int bufferSize) {
    // The sum is 64-bit so that a count of INT_MAX cannot overflow. With a buffer of 160, a count
    // of 159 passes and 160 gives an empty text.
    if (count < 0 || qint64(count) + 1 > bufferSize)
        return QString();
    int length = 0;
    // The count is tested before the byte is read, so the bytes need no terminating zero.
    while (length < count && bytes[length] != '\0')
        ++length;
    QString text = QString::fromLatin1(bytes, length);
    // Only a line feed at the very end is rewritten; those inside the reply stay as they are.
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
        text += QStringLiteral("\r\n");
    }
    return text;
}

// ---- Titles ---------------------------------------------------------------------------------------------

QString TerminalDocumentTitle(const QString& frameworkTitle) {
    // In "Terminal1" the match is at index 4, so the first 8 characters stay. Without a match
    // indexOf gives -1 and the title is returned unchanged.
    const qsizetype at = frameworkTitle.indexOf(QStringLiteral("inal"), 1);
    return at < 1 ? frameworkTitle : frameworkTitle.left(at + 4);
}

QString TerminalTitleFor(int autoUpdate) {
    return autoUpdate ? QStringLiteral("Terminal") : QStringLiteral("Terminal - Auto-refresh OFF !");
}

// ---- Macros ---------------------------------------------------------------------------------------------

namespace {
const QString kMacros = QStringLiteral("Macros");
// Builds the key for one value of a macro: 3 with "Repeat" gives "Macro3Repeat", and an empty
// suffix gives "Macro3", which holds the command itself.
QString MacroEntry(int n, const char* suffix) {
    return QStringLiteral("Macro%1%2").arg(n).arg(QLatin1String(suffix));
}
} // namespace

TerminalMacro LoadTerminalMacro(int n) {
    TerminalMacro macro;
    macro.command = Profile::GetString(kMacros, MacroEntry(n, ""));
    macro.name = Profile::GetString(kMacros, MacroEntry(n, "Name"));
    // A macro stored without a repeat count runs once.
    macro.repeat = Profile::GetInt(kMacros, MacroEntry(n, "Repeat"), 1);
    return macro;
}

// Loading and saving must build the same three keys, or a saved macro would not be found again.
void SaveTerminalMacro(int n, const TerminalMacro& macro) {
    Profile::WriteString(kMacros, MacroEntry(n, ""), macro.command);
    Profile::WriteString(kMacros, MacroEntry(n, "Name"), macro.name);
    Profile::WriteInt(kMacros, MacroEntry(n, "Repeat"), macro.repeat);
}

QString ScriptPath() {
    return Profile::GetString(kMacros, QStringLiteral("ScriptPath"));
}

void SetScriptPath(const QString& path) {
    Profile::WriteString(kMacros, QStringLiteral("ScriptPath"), path);
}

QByteArray SampleScript() {
    // The first line has a blank after its quote, so it matches no directive. The blank after
    // Sleep and Refresh is required by ParseScriptDirective, and the text after the number 100 is
    // ignored.
    return "' This line is a comment, because the 1st character is a ' followed by a space character\n"
           "'Sleep 100 ' This line is a 100 milisec delay\n"
           "'DeviceClear ' This line causes a Device Clear\n"
           "'Refresh ' This line causes an extra Refresh of the Terminal's lower pane\n";
}

// ---- Serial poll ----------------------------------------------------------------------------------------

QString SerialPollHexText(unsigned short result) {
    // The mask drops the high byte: 0x0141 gives "0x41", and 5 is padded to "0x05".
    return QStringLiteral("0x%1").arg(result & 0xFF, 2, 16, QLatin1Char('0'));
}

QString SerialPollBinaryText(unsigned short result) {
    // The same mask, padded to eight digits: 0x41 gives "01000001".
    return QStringLiteral("%1").arg(result & 0xFF, 8, 2, QLatin1Char('0'));
}
