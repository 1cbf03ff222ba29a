// The Quillon family's trace as text. Its instrument sends raw samples without a descriptor, so the
// scale comes from separate queries: the math definition and sources, the acquisition mode, the probe
// factors and a summary ("DTINF?") whose fields are found by their labels. The trace list runs the
// steps in order (QueryTraceKind, its own read of the samples and the format dialog, SetChannel,
// QueryProbes, QueryScales, Save); each step here is plain code on a device.
#pragma once

#include "framework/Types.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <functional>

class CDevice;

// What one export learns about its trace (the initial values stand where a reply says nothing).
struct QuillonTrace {
    bool isMath = false;
    QByteArray mathDefinition; // the reply to "MATH?"
    float fftStep = 0;         // the FFT's frequency step, Hz
    QByteArray fftWindow;
    int firstSource = 0, secondSource = 0; // "MATHS?"
    int channel = 0;
    QByteArray tag; // "1]" .. "4]": where the channel's fields begin in the summary
    bool words = false;
    double divisor = 1.0;
    int bytesPerSample = 1;
    int probe = 1, secondProbe = 1;
    double voltsPerDivision = 1.0, secondVoltsPerDivision = 1.0;
    double offset = 0, secondOffset = 0;
    QByteArray saveTime;
    double sampleInterval = 0;
    long long memoryLength = 0;
    double triggerDelay = 0;
    bool product = false;

    bool IsFft() const { return isMath && mathDefinition.startsWith("FFT"); }
};

// The longest memory length the summary may name; a longer one is taken as this.
inline constexpr long long kQuillonMaxMemoryLength = 1000000000000LL;

namespace QuillonExport {
// Math or channel, word samples and divisor: "MATH?" (and for an FFT "FHZPOS?", "FDELTA?",
// "FWINDOW?") and "MATHS?", or "ACQ?".
void QueryTraceKind(CDevice& device, const QString& commandName, QuillonTrace& trace);
// "CH1".."CH4" (any case) give the channel and its tag.
void SetChannel(const QString& displayName, QuillonTrace& trace);
// The probe factors ("C%d:PROBE?"): the second source's first for a math trace.
void QueryProbes(CDevice& device, QuillonTrace& trace);
// "DTINF?" and ParseSummary.
void QueryScales(CDevice& device, QuillonTrace& trace);
// Reads the summary's fields (the reply as it came) and applies the math rules.
void ParseSummary(const QByteArray& reply, QuillonTrace& trace);

struct TextFormat {
    bool timeColumn = false;
    char delimiter = ',';
    bool raw = false;
    bool header = false;
};
// Writes the header (when asked) and one line a sample. progress is told (i, -1) every 100 samples.
// false when a write failed.
bool WriteText(FILE* out, const QuillonTrace& trace, const QByteArray& block, const TextFormat& format,
               const QString& model, const QString& serialNumber, const std::function<void(int)>& progress);
// The file at path behind the progress window, then the device cleared. FALSE, after its message,
// when the file cannot be created or a write failed.
BOOL Save(CDevice& device, const QString& path, const QuillonTrace& trace, const QByteArray& block,
          const TextFormat& format);
} // namespace QuillonExport
