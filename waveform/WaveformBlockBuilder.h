// Builds a waveform block from a few parameters, laid out by a waveform template: the one way the
// simulated instrument, the test fixtures and anything else of ours makes blocks, so that all of them
// share the decoder's layout.
//
// It touches neither the offset tables nor any other process-wide state, so an instrument simulated
// on another thread may build blocks while the decoder runs.
#pragma once

#include "framework/Types.h"
#include "waveform/WaveformTemplate.h"

#include <QByteArray>

#include <utility>
#include <vector>

struct WaveformBlockParams {
    // The samples of DATA_ARRAY_1 as raw ADC values (cut to 8 or 16 bits), and those of DATA_ARRAY_2,
    // which is either empty or as long.
    std::vector<int> samples;
    std::vector<int> samples2;
    bool wordSamples = false; // COMM_TYPE: 16-bit samples instead of 8-bit ones
    bool bigEndian = false;   // COMM_ORDER 0: every multi-byte value high byte first

    QByteArray instrumentName = "QVSIM";
    int instrumentNumber = 0;
    QByteArray traceLabel;
    QByteArray userText; // USER_TEXT, absent when empty

    int recordType = 0; // RECORD_TYPE: 1 ris, 2 histogram, 5 complex, 6 envelope, others waveform
    int segments = 1;   // SUBARRAY_COUNT
    int nominalSegments = 1;
    int segmentIndex = 0;
    int sweeps = 1;
    int firstPoint = 0;
    int sparsing = 1;
    // One TRIGTIME element a segment (time after the first segment's trigger, trigger offset); empty
    // for none, otherwise one for each of the segments.
    std::vector<std::pair<double, double>> triggerTimes;

    float verticalGain = 1.0f / 256;
    float verticalOffset = 0.0f;
    float horizInterval = 1e-9f;
    double horizOffset = 0.0;
    QByteArray verticalUnit = "V";
    QByteArray horizUnit = "S";
    struct {
        double seconds = 0.0;
        int minutes = 0, hours = 0, day = 1, month = 1, year = 2024;
    } triggerTime;
};

// The element width of the samples the parameters ask for (1 or 2).
int SampleWidth(const WaveformBlockParams& params);

// Lays out a complete block (no header in front) in block. FALSE, and block empty, when the template
// lacks what the decoder needs or the parameters do not make a consistent block (trigger times not
// one a segment, a second array of another length).
BOOL BuildWaveformBlock(const WaveformTemplate* tpl, const WaveformBlockParams& params, QByteArray& block);
