// What the simulated Quillon instrument tells about its traces for the text export
// (SimTraceExportCommands.cpp): the math definition and sources, the FFT's step and window, the
// acquisition mode, the probe factors and the summary "DTINF?".
//
// The summary is of our own design: comma-separated "Label = value" fields, beginning with the memory
// length when memoryFirst, then "[CHn] Volts/Div = ..., Offset = ..." per channel, the save time, the
// sampling rate, the time base and the trigger delay (seconds, without a unit):
//   Memory = 10K, [CH1] Volts/Div = 100mV, Offset = 0.0mV, ..., SaveTime = 2026/12/26 14:07:09,
//   Sampling = 1GS/s, Time/Div = 1us, Delay = 0.0
// Beside it: "DTWAVE?" answers samples when they are set (else the channels' own), and once a trace
// goes into a memory with silentAfterSend, "*OPC?" goes unanswered (silent).
#pragma once

#include <QByteArray>

struct SimTraceExport {
    QByteArray mathDefinition = "ADD";  // "MATH?": "ADD", "SUB", "MULT", "FFT"
    QByteArray mathSources = "CH1,CH2"; // "MATHS?"
    QByteArray fftPosition = "0Hz";     // "FHZPOS?"
    QByteArray fftDelta = "12.5KHz";    // "FDELTA?"
    QByteArray fftWindow = "HANNING";   // "FWINDOW?"
    QByteArray acquisition = "SAMPLE";  // "ACQ?": "SAMPLE", "AVERAGE 16", "PEAK"
    int probes[4] = {1, 1, 1, 1};       // "C%d:PROBE?" answers "ATT,<n>"
    QByteArray memory = "10K";
    QByteArray voltsPerDivision[4] = {"100mV", "100mV", "100mV", "100mV"};
    QByteArray offsets[4] = {"0.0mV", "0.0mV", "0.0mV", "0.0mV"};
    QByteArray saveTime = "2026/12/26 14:07:09";
    QByteArray sampling = "1GS/s";
    QByteArray timePerDivision = "1us";
    QByteArray delay = "0.0";
    bool memoryFirst = true;      // the summary begins with its memory field
    QByteArray summary;           // when set, "DTINF?" answers it as it stands
    QByteArray samples;           // when set, "DTWAVE?" answers these (little-endian) samples
    bool silentAfterSend = false; // the next trace sent to a memory silences "*OPC?"
    bool silent = false;          // "*OPC?" goes unanswered
};
