// The trace list's rules: which traces an instrument has, the names its commands use, how a trace is
// read from it, saved as a file and sent back into one of its memories. The window (waveform/ui/
// TraceListView.h) shows the list and the dialogs; everything it decides is here, testable without it.
#pragma once

#include "framework/Types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>

class CDevice;

// The traces listed for the instrument, in order: fixed lists for some models, else by family.
QStringList TraceNamesFor(const CDevice& device);
// The name the instrument's commands use for a listed trace: a math trace listed under its alias
// (compared without regard to case) is called by its own name; every other name stands for itself.
QString TraceCommandName(const CDevice& device, const QString& displayName);
// The image of a row: 30 for the math trace, else one of four channel colours 26-29 by row.
int TraceImageIndex(const QString& name, int row);
// The width a column of the list is stored with: one below 0 or above 0.9 × the list's width becomes
// 0.1 × the list's width.
int TraceColumnWidthToStore(int width, int listWidth);
// Whether a trace may receive a trace file: exactly "M1".."M4", "MC" or "MD".
bool IsMemoryTraceName(const QString& name);
// A number with an optional SI suffix ("2.5m", "12.5KHZ", "1PE"): the text is upper-cased, so "M" is
// milli unless followed by "A" (mega), "P" pico unless followed by "E" (peta). 0 without a number.
float ParseSIValue(const QString& text);

// The binary trace file of a family: "#9" blocks as ".trc", the Quillon family's "#8" as ".trj".
struct TraceFileKind {
    QString extension;
    QString filter;
    int headerDigits;
};
TraceFileKind BinaryTraceFileKind(int modelFamily);
// The text file dialogs' filter.
inline constexpr char kTextFileFilter[] = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";

// What the capture dialog chose, as its members hold it (1 = ticked).
struct CaptureChoice {
    int allPoints = 1;
    int allSegments = 1;
    int noSparsing = 1;
    int sparsing = 0;
    int fromFirstPoint = 1;
    int segmentNumber = 0;
    int numberOfPoints = 0;
    int firstPoint = 0;
    int wordSize = 0; // 0 byte, 1 word, negative: no choice
};
// The part of a trace to read: 0 means all (sparsing 0 is every point).
struct TraceReadRequest {
    int sparsing = 0;
    int points = 0;
    int firstPoint = 0;
    int segment = 0;
    BOOL words = FALSE;
};
// The request after the capture dialog: an edit's value counts only where its box is cleared, the
// number of points only above 0, the word size only when one is chosen.
TraceReadRequest ApplyCaptureChoice(TraceReadRequest request, const CaptureChoice& choice);

// Reads the trace from the active instrument behind the progress window. FALSE, after "Could not get
// trace from scope" when the instrument refused, or silently when it does not answer.
BOOL ReadTraceFromScope(const QString& commandName, QByteArray& data, const QString& what,
                        const TraceReadRequest& request);

// How a send to a memory ended.
enum class TraceSendOutcome { Sent, Rejected, NotResponding };
// Sends a trace file's contents to the memory behind the progress window, with the time-out at 10 s
// (left so), and tells the user when it failed.
TraceSendOutcome SendTraceToMemory(CDevice* device, const QString& memory, QByteArray& data);
inline constexpr char kOnlyMemoriesMessage[] =
    "Can only send traces to M1..M4\nselect target trace then retry";
inline constexpr char kSendRejectedMessage[] = "Attempt to send trace failed\n(or scope rejected trace)";
inline constexpr char kSendNotRespondingMessage[] =
    "The scope accepted the trace but is not currently\nresponding to remote control.\nIf the scope is "
    "currently configured to perform lengthy\nprocessing then this is normal. Simply wait for it to "
    "complete.";
inline constexpr char kCouldNotGetTraceMessage[] = "Could not get trace from scope";
inline constexpr char kCannotCreateAsciiMessage[] = "Cannot create ASCII waveform file";

// The other maker's waveform preamble ("WFMPRE:<trace>:YOFF?;YMULT?;XINCR?;PT_OFF?").
struct OtherMakerPreamble {
    double yOffset = 0;
    double yMultiplier = 1;
    double xIncrement = 1;
    int pointOffset = 0;
};
// FALSE unless the reply holds all four values.
BOOL ParseOtherMakerPreamble(const QByteArray& reply, OtherMakerPreamble& preamble);
// The samples (signed 16-bit little-endian) as "%14.12f" text, with a time column when asked.
// FALSE when a write failed.
BOOL WriteOtherMakerText(FILE* out, const QByteArray& block, const OtherMakerPreamble& preamble,
                         BOOL timeColumn, char delimiter);

// The delimiter of a DelimiterEnum: 0 ' ', 1 ',', 2 tab, anything else ','.
char TraceDelimiter(int delimiterEnum);

// The folder trace files are saved in, as the profile keeps it ("Paths"/"Traces", "." when unset).
QString StoredTracesFolder();
void StoreTracesFolder(const QString& folder);

// The folder "Traces" of the per-user data folder, made when missing and stored as the folder trace
// files are saved in. Tells the user when it cannot be made or a file holds its name; FALSE then.
BOOL PrepareTracesFolder();

// The save dialog of a trace as text, starting in the traces folder; empty when cancelled.
QString AskTextFileName(const QString& suggestedName);
// The other maker's road: the preamble asked for the trace, then the samples as text into a file the
// user names. Tells the user what failed.
void SaveOtherMakerText(CDevice* device, const QString& displayName, const QByteArray& block, BOOL timeColumn,
                        char delimiter);
