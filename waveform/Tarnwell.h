// The waveform block decoder: turns one waveform block, as an instrument sends it or a trace file
// holds it, into something the template engine reads. It finds the block behind a reply prefix and a
// definite-length header, turns hexadecimal text into bytes, converts a big-endian block to the
// machine's order and builds the offset tables, checking every region against the bytes at hand.
//
// Built on the stack for one job: one LoadWaveform, then at most one write of each kind. The block is
// converted in place; the offset tables and the progress slot are process-wide, so one decoder works
// at a time.
#pragma once

#include "framework/Types.h"
#include "waveform/WaveformTemplate.h"

#include <QByteArray>
#include <QString>

#include <functional>

// A long operation's progress report (done, total); a nonzero answer asks it to stop.
// The same alias as the device interface's, so both headers can be included together.
using ProgressCallback = std::function<int(int done, int total)>;

// The name of the template file the decoder's callers find beside the program.
inline constexpr char kWaveformTemplateFileName[] = "R8xx.tpl";

class Tarnwell {
public:
    Tarnwell() = default;
    ~Tarnwell();
    Tarnwell(const Tarnwell&) = delete;
    Tarnwell& operator=(const Tarnwell&) = delete;

    // Loads the template at templatePath and prepares block (converted in place; it must outlive
    // this object's use). With descriptorOnly the arrays are neither swapped nor required to be
    // present. quiet suppresses the messages. Returns the outcome, also kept as Loaded().
    BOOL LoadWaveform(QByteArray& block, const QString& templatePath, BOOL descriptorOnly, BOOL quiet);

    // The process-wide slot the ASCII writer reports to. A successful load empties it.
    static void SetProgressCallback(ProgressCallback callback);
    static ProgressCallback GetProgressCallback();

    // Writes DATA_ARRAY_1 as text, one sample a line (see WriteAsciiWaveformData for the arguments).
    // FALSE when nothing is loaded, the file cannot be created or written, the samples are of no type
    // the writer knows (with a message each), or the progress callback cancelled (no message): a file
    // cut short never passes for a whole one.
    BOOL WriteAsciiWaveform(const QString& fileName, BOOL timeColumn, char delimiter, BOOL rawValues,
                            BOOL header, int step, int firstPoint);

    // Writes WAVEDESC as labelled text, columns values a line. FALSE (with a message) when the file
    // cannot be created or written, or nothing is loaded.
    BOOL WriteDescriptorText(const QString& fileName, int columns);

    BOOL Loaded() const { return m_loaded; }
    // The waveform block behind any prefix and header, and its length in bytes (after any hex decoding).
    unsigned char* Data() const { return m_data; }
    qsizetype Size() const { return m_size; }
    const WaveformTemplate* Template() const { return m_template; }

    // Creates fileName in text mode, lets write fill it and closes it; FALSE with a message when the
    // file cannot be created or a write fails, FALSE without one when write answers false (it has said
    // why itself).
    static BOOL WriteTextFile(const QString& fileName, const std::function<bool(FILE*)>& write);

private:
    BOOL Refuse(BOOL quiet);

    unsigned char* m_data = nullptr;
    qsizetype m_size = 0;
    WaveformTemplate* m_template = nullptr;
    BOOL m_loaded = FALSE;
    QByteArray* m_block = nullptr;
};
