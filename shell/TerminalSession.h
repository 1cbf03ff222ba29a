// One terminal's conversation with the instrument, without windows: typed lines with their redirections
// ("<file" sends a PC file's bytes inside the message, ">file" saves the binary reply in a PC file),
// files sent raw, macros with their repeat counts and scripts with their directives.
//
// Everything the user wrote goes to the device as data: typed lines and file bytes through WriteBinary,
// redirection prefixes, macro and script lines through the formatted writes with "%s", so a '%' goes out
// as it stands.
//
// The windows plug in through Hooks: which device to use, the document's busy flag, where sent lines
// are echoed (the input pane) and how the output pane is refreshed.
#pragma once

#include "framework/Types.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CDevice;

// A line taken apart: the redirections in order, each with the text gathered before it, and what
// remains after the last one.
struct TerminalRedirection {
    enum Kind { SendFile, SaveReply } kind;
    QString prefix;   // the text gathered before the '<' or '>'
    QString fileName; // the characters after it, up to the next blank or the line's end
};
struct ParsedTerminalLine {
    QList<TerminalRedirection> redirections;
    QString remainder;
};

// '<' and '>' count only outside quotes: while the counts of "'" and '"' seen so far are both even.
// Blanks before a file name are skipped; the blank that ends it is passed over.
ParsedTerminalLine ParseTerminalLine(const QString& line);

// A script's lines: "\r\n", "\r" and "\n" each end a line; empty lines are left out.
QStringList ScriptLines(const QByteArray& script);

// What a script line beginning with "'" asks for (the line lower-cased).
struct ScriptDirective {
    enum Kind { Comment, Sleep, DeviceClear, Refresh } kind = Comment;
    int milliseconds = 0; // Sleep: the pause; a negative or missing number pauses nothing
};
ScriptDirective ParseScriptDirective(const QString& line);

class CTerminalSession {
public:
    struct Hooks {
        std::function<CDevice*()> device;              // the instrument to talk to
        std::function<void(BOOL)> setBusy;             // the document's busy flag
        std::function<void(const QString&)> echo;      // inserts text at the end of the input pane
        std::function<void()> refresh;                 // one read of the output pane (scripts)
        std::function<void(float)> refreshWithTimeout; // one read with that time-out (macros)
    };

    // The file filters of the redirections.
    static const QString kImportFilter;
    static const QString kExportFilter;
    // The time-out of a reply saved to a file, and the size of its reads.
    static constexpr float kReplyTimeout = 5.0f;
    static constexpr int kReplyChunk = 160;

    explicit CTerminalSession(Hooks hooks) : m_hooks(std::move(hooks)) {}

    // Runs the redirections of line under the busy flag and answers the remainder. Every "<" file is
    // read first: when one cannot be read (or is empty) nothing of the line goes out and the remainder
    // is empty, so a command never leaves without its data. Empty prefixes are not sent: an empty
    // message means something else on some buses (going local on the network).
    QString ParseLine(const QString& line);
    // Enter: the line's remainder goes out with WriteBinary and the end marker; nothing is appended.
    void SendTypedLine(const QString& line);
    // A file sent raw with the end marker, or run as a script. FALSE when it could not be read.
    BOOL ExecuteFile(const QString& path, BOOL asScript);
    // Reads the binary reply into path: 160-byte reads with a 5 s time-out until the end of the
    // message. Every byte received is written, those of a read cut short by the time-out too, and the
    // user is told when the reply was cut short. Nothing read: string 120, no file.
    void ReadReplyToFile(const QString& path);
    // Macro n (1-8): echoed, then run as often as its repeat count says.
    void ExecuteMacro(int n);
    // The lines of a script in order, with the query pause after lines that ask something.
    void RunScript(const QByteArray& script);

private:
    CDevice* Device() const;
    void SetBusy(BOOL busy) const;
    QString RunRedirections(const ParsedTerminalLine& parsed, const QList<QByteArray>& files);

    Hooks m_hooks;
};
