// The terminal's lines, redirections, macros and scripts.
#include "shell/TerminalSession.h"

#include "comm/Device.h"
#include "framework/Clock.h"
#include "framework/Prompter.h"
#include "framework/WaitCursor.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "shell/FileUtils.h"
#include "shell/TerminalRules.h"

#include <climits>

// Carries the user's lines and files to the instrument and saves its replies. A typed line or
// macro passes through ParseLine, which splits it, loads the files to send and lets
// RunRedirections do the device traffic; the caller then sends the remainder that comes back.
// RunScript does not take that path: it writes its lines whole, so '<' and '>' have no special
// meaning there. The session stores no device pointer; its methods ask the hooks for one and send
// nothing when there is none.
const QString CTerminalSession::kImportFilter =
    QStringLiteral("Image Files (*.img)|*.img|All Files(*.*)|*.*||");
const QString CTerminalSession::kExportFilter =
    QStringLiteral("Image Files (*.img)|*.img|All Files (*.*)|*.* ||");

namespace {
bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The bytes a user's text goes out as. UTF-8 keeps every character the user typed.
QByteArray Bytes(const QString& text) {
    return text.toUtf8();
}
} // namespace

// Walks the line once, gathering text until a redirection takes it as its prefix. "X <a.img Y
// >b.img Z" gives SendFile with prefix "X " and a.img, SaveReply with prefix "Y " and b.img, and
// the remainder "Z".
ParsedTerminalLine ParseTerminalLine(const QString& line) {
    ParsedTerminalLine parsed;
    QString gathered;
    int singles = 0, doubles = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\''))
            ++singles;
        else if (c == QLatin1Char('"'))
            ++doubles;
        // In "a<b" written inside double quotes the count is 1 at the '<', so it stays text. A
        // single unpaired apostrophe likewise switches redirection off for the rest of the line.
        const bool redirection =
            (c == QLatin1Char('<') || c == QLatin1Char('>')) && singles % 2 == 0 && doubles % 2 == 0;
        if (!redirection) {
            gathered += c;
            continue;
        }
        qsizetype start = i + 1;
        while (start < line.size() && IsBlank(line[start]))
            ++start;
        // The name ends at the first blank whatever precedes it, quotes included. A '<' or '>'
        // with nothing after it gives an empty name.
        qsizetype end = start;
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        parsed.redirections.append(
            {c == QLatin1Char('<') ? TerminalRedirection::SendFile : TerminalRedirection::SaveReply, gathered,
             line.mid(start, end - start)});
        gathered.clear();
        i = end; // the blank that ends the name is passed over
    }
    parsed.remainder = gathered;
    return parsed;
}

QStringList ScriptLines(const QByteArray& script) {
    QString text = QString::fromUtf8(script);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A line holding only blanks is not empty, so it is kept and RunScript sends it.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

ScriptDirective ParseScriptDirective(const QString& line) {
    const QString lower = line.toLower();
    ScriptDirective directive;
    // Sleep and Refresh need the blank after the word, DeviceClear does not. A line that matches
    // none keeps the kind Comment.
    if (lower.startsWith(QStringLiteral("'sleep "))) {
        directive.kind = ScriptDirective::Sleep;
        // The number as a C library would read it from the eighth character: blanks, a sign, digits.
        qsizetype i = 7;
        while (i < lower.size() && lower[i].isSpace())
            ++i;
        bool negative = false;
        if (i < lower.size() && (lower[i] == QLatin1Char('-') || lower[i] == QLatin1Char('+')))
            negative = lower[i++] == QLatin1Char('-');
        qint64 value = 0;
        // The cap is applied at each digit, so the product stays far inside 64 bits however long
        // the number is: 99999999999 ends as 2147483647. Without digits the value stays 0.
        for (; i < lower.size() && lower[i] >= QLatin1Char('0') && lower[i] <= QLatin1Char('9'); ++i)
            value = qMin<qint64>(INT_MAX, value * 10 + (lower[i].unicode() - '0'));
        // A negative pause is no pause.
        directive.milliseconds = negative ? 0 : int(value);
    } else if (lower.startsWith(QStringLiteral("'deviceclear"))) {
        directive.kind = ScriptDirective::DeviceClear;
    } else if (lower.startsWith(QStringLiteral("'refresh "))) {
        directive.kind = ScriptDirective::Refresh;
    }
    return directive;
}

// ---- CTerminalSession -----------------------------------------------------------------------------------

CDevice* CTerminalSession::Device() const {
    return m_hooks.device ? m_hooks.device() : nullptr;
}

void CTerminalSession::SetBusy(BOOL busy) const {
    if (m_hooks.setBusy)
        m_hooks.setBusy(busy);
}

QString CTerminalSession::ParseLine(const QString& line) {
    SetBusy(TRUE);
    const ParsedTerminalLine parsed = ParseTerminalLine(line);
    QList<QByteArray> files;
    bool readable = true;
    // First pass: only the files to send are loaded, and nothing is written to the device yet. The
    // list gets one entry per '<' in line order, which RunRedirections relies on.
    for (const TerminalRedirection& r : parsed.redirections) {
        if (r.kind != TerminalRedirection::SendFile)
            continue;
        QString path = r.fileName;
        QByteArray data;
        if (!ImportByteArray(path, &data, FALSE, QStringLiteral("img"), kImportFilter)) {
            // A missing or locked file was reported by the import; an empty one is told here.
            if (FileExists(path) && !IsFileLocked(path))
                QvMessageBox(LoadResString(IDS_TERMINAL_EMPTY_FILE).arg(path), MB_OK | MB_ICONEXCLAMATION);
            readable = false;
            break;
        }
        files.append(data);
    }
    // A failed file skips the device traffic but does not return early, so the busy flag is still
    // cleared below.
    const QString remainder = readable ? RunRedirections(parsed, files) : QString();
    SetBusy(FALSE);
    return remainder;
}

QString CTerminalSession::RunRedirections(const ParsedTerminalLine& parsed, const QList<QByteArray>& files) {
    CDevice* device = Device();
    // The remainder is dropped too, so the callers have nothing to send.
    if (!device)
        return QString();
    qsizetype nextFile = 0;
    for (const TerminalRedirection& r : parsed.redirections) {
        const QByteArray prefix = Bytes(r.prefix);
        if (r.kind == TerminalRedirection::SendFile) {
            // Sent without the end marker, so that the file's bytes continue the same message.
            if (!prefix.isEmpty())
                device->WriteStringNOEOI("%s", prefix.constData());
            // Advances only for SendFile entries, keeping step with the order in which ParseLine
            // filled the list.
            const QByteArray& data = files[nextFile++];
            device->WriteBinary(data.constData(), int(data.size()));
        } else {
            // Here the prefix is a whole message of its own, since the instrument must have the
            // complete question before its reply is read.
            if (!prefix.isEmpty())
                device->WriteString("%s", prefix.constData());
            ReadReplyToFile(r.fileName);
        }
    }
    return parsed.remainder;
}

void CTerminalSession::SendTypedLine(const QString& line) {
    const QByteArray remainder = Bytes(ParseLine(line));
    CDevice* device = Device();
    if (!remainder.isEmpty() && device)
        device->WriteBinary(remainder.constData(), int(remainder.size()));
}

BOOL CTerminalSession::ExecuteFile(const QString& path, BOOL asScript) {
    QString name = path;
    QByteArray data;
    if (!ImportByteArray(name, &data, FALSE, QStringLiteral("img"), kImportFilter))
        return FALSE;
    if (asScript) {
        RunScript(data);
        return TRUE;
    }
    CDevice* device = Device();
    if (device)
        device->WriteBinary(data.constData(), int(data.size()));
    // TRUE tells only that the file was read; it is also the answer when there is no device to
    // send it to.
    return TRUE;
}

void CTerminalSession::ReadReplyToFile(const QString& path) {
    CDevice* device = Device();
    if (!device)
        return;
    const float old = device->SetTimeout(kReplyTimeout);
    WaitCursor wait;
    QByteArray reply;
    bool cutShort = false;
    char chunk[kReplyChunk];
    // A reply of 400 bytes comes as 160, 160 and 80, the last read carrying the end flag. An empty
    // read stops the loop too, so it cannot spin without data.
    for (;;) {
        device->ReadBinary(chunk, kReplyChunk);
        int status = 0, error = 0, count = 0;
        device->GetStatus(&status, &error, &count);
        // The count is held to the chunk's size before it is used, so that append cannot read past
        // the array.
        count = qBound(0, count, int(kReplyChunk));
        reply.append(chunk, count);
        // Tested after the append, so the bytes of the failing read are already in the reply.
        if (status & IBSTA_ERR) {
            // A time-out ends the reply before its end: what came is kept, and the user hears of it.
            cutShort = !reply.isEmpty();
            break;
        }
        if (count < 1 || (status & IBSTA_END))
            break;
    }
    if (reply.isEmpty()) {
        wait.End();
        // The note about a cut reply names the file and its size, so it appears only once saving
        // has succeeded.
        QvMessageBox(LoadResString(IDS_NO_DATA_READ));
    } else if (SaveByteArrayExactly(path, reply) && cutShort) {
        wait.End();
        QvMessageBox(LoadResString(IDS_TERMINAL_REPLY_CUT).arg(reply.size()).arg(path),
                     MB_OK | MB_ICONEXCLAMATION);
    }
    // The loop is left only by break, so each path after the time-out change comes through here.
    device->SetTimeout(old);
}

void CTerminalSession::ExecuteMacro(int n) {
    if (n < 1 || n > TERMINAL_MACROS)
        return;
    const TerminalMacro macro = LoadTerminalMacro(n);
    if (m_hooks.echo)
        m_hooks.echo(macro.command + QStringLiteral("\r\n"));
    const bool query = macro.command.contains(QLatin1Char('?'));
    for (int i = 0; i < macro.repeat; ++i) {
        // The line is parsed on each round, so its files are read again and its replies saved
        // again.
        const QByteArray remainder = Bytes(ParseLine(macro.command));
        CDevice* device = Device();
        // A macro made only of redirections leaves no remainder, yet its work was done in
        // ParseLine. Going on instead of stopping lets ">b.img" with a repeat of 3 run three
        // times.
        if (remainder.isEmpty() || !device)
            continue;
        device->WriteString("%s", remainder.constData());
        if (query && m_hooks.refreshWithTimeout)
            m_hooks.refreshWithTimeout(1.0f);
    }
}

void CTerminalSession::RunScript(const QByteArray& script) {
    WaitCursor wait;
    CDevice* device = Device();
    if (!device)
        return;
    // The Quillon family takes longer to answer.
    const uint32_t queryPause = device->ModelFamily == FAMILY_QUILLON ? 1000 : 20;
    for (const QString& line : ScriptLines(script)) {
        // Lines starting with an apostrophe are neither sent nor echoed, whether they are
        // directives or comments.
        if (line.startsWith(QLatin1Char('\''))) {
            const ScriptDirective d = ParseScriptDirective(line);
            if (d.kind == ScriptDirective::Sleep && d.milliseconds > 0)
                QvSleep(uint32_t(d.milliseconds));
            else if (d.kind == ScriptDirective::DeviceClear)
                device->DeviceClear(0);
            else if (d.kind == ScriptDirective::Refresh && m_hooks.refresh)
                m_hooks.refresh();
            continue;
        }
        // The temporary byte array lives until the end of this statement, so the pointer is valid
        // during the call.
        device->WriteString("%s", Bytes(line).constData());
        if (m_hooks.echo)
            m_hooks.echo(line + QStringLiteral("\r\n"));
        // A '?' in the first position does not count as a question; in "*IDN?" it is at index 4
        // and does. The pause gives the instrument time to answer before the refresh reads.
        if (line.indexOf(QLatin1Char('?')) > 0) {
            QvSleep(queryPause);
            if (m_hooks.refresh)
                m_hooks.refresh();
            QvSleep(10);
        }
    }
}
