// The simulated Quillon instrument's answers for the trace export (see SimTraceExport.h), and the
// silence after a send.
#include "sim/core/SimInstrument.h"

namespace {
// A stored summary is answered as it stands. Otherwise the text is put together from the separate
// fields in a fixed order, with Memory as the one field whose place varies.
QByteArray Summary(const SimTraceExport& e) {
    if (!e.summary.isEmpty())
        return e.summary;
    QList<QByteArray> fields;
    for (int channel = 0; channel < 4; ++channel)
        fields << "[CH" + QByteArray::number(channel + 1) + "] Volts/Div = " + e.voltsPerDivision[channel] +
                      ", Offset = " + e.offsets[channel];
    fields << "SaveTime = " + e.saveTime << "Sampling = " + e.sampling << "Time/Div = " + e.timePerDivision
           << "Delay = " + e.delay;
    const QByteArray memory = "Memory = " + e.memory;
    // Delay is the last of the eight fields built so far, so inserting at index 7 puts Memory
    // between Time/Div and Delay. With memoryFirst it leads the whole line instead.
    if (e.memoryFirst)
        fields.prepend(memory);
    else
        fields.insert(fields.size() - 1, memory);
    return fields.join(", ");
}

// The handler registered before under keyword, to hand on to.
SimHandler Previous(SimDispatcher& d, const char* keyword) {
    // The result is a copy, so a wrapper can be added under the same keyword without relying on a
    // pointer into the dispatcher.
    const SimHandler* before = d.Find(keyword);
    return before ? *before : SimHandler([](SimCommand&) {});
}
} // namespace

// Run this after the base handlers for DTWAVE?, *OPC? and the memory sends are in the dispatcher.
// Previous looks them up during this call, and a keyword it cannot find yet gets a handler that
// does nothing.
void RegisterTraceExportCommands(SimDispatcher& d) {
    d.Add({"MATH?"}, [](SimCommand& c) { c.Reply("MATH", "MATH", c.state.traceExport.mathDefinition); });
    d.Add({"MATHS?"}, [](SimCommand& c) { c.Reply("MATHS", "MATHS", c.state.traceExport.mathSources); });
    d.Add({"FHZPOS?"}, [](SimCommand& c) { c.Reply("FHZPOS", "FHZPOS", c.state.traceExport.fftPosition); });
    d.Add({"FDELTA?"}, [](SimCommand& c) { c.Reply("FDELTA", "FDELTA", c.state.traceExport.fftDelta); });
    d.Add({"FWINDOW?"}, [](SimCommand& c) { c.Reply("FWINDOW", "FWINDOW", c.state.traceExport.fftWindow); });
    d.Add({"ACQ?"}, [](SimCommand& c) { c.Reply("ACQ", "ACQ", c.state.traceExport.acquisition); });
    for (int channel = 1; channel <= 4; ++channel) {
        // Keywords count from 1 and probes from 0, so "C1:PROBE?" reads probes[0].
        const QByteArray keyword = "C" + QByteArray::number(channel) + ":PROBE?";
        d.Add({keyword.constData()}, [channel](SimCommand& c) {
            c.Reply("PROBE", "PROBE", "ATT," + QByteArray::number(c.state.traceExport.probes[channel - 1]));
        });
    }
    d.Add({"DTINF?"}, [](SimCommand& c) { c.Reply("DTINF", "DTINF", Summary(c.state.traceExport)); });

    const SimHandler samples = Previous(d, "DTWAVE?");
    d.Add({"DTWAVE?"}, [samples](SimCommand& c) {
        const QByteArray& set = c.state.traceExport.samples;
        if (set.isEmpty()) {
            samples(c);
            return;
        }
        // The count is padded to eight digits: 1000 bytes are announced as "#800001000".
        c.ReplyRaw("#8" + QByteArray::number(set.size()).rightJustified(8, '0') + set + "\n");
    });
    const SimHandler complete = Previous(d, "*OPC?");
    d.Add({"*OPC?"}, [complete](SimCommand& c) {
        // The flag is read at each query, so a send handled earlier can silence this one. While it
        // is set, no reply is made.
        if (!c.state.traceExport.silent)
            complete(c);
    });
    for (const char* memory : {"M1", "M2", "M3", "M4", "MC", "MD"}) {
        // Both spellings are wrapped, each around its own earlier handler, so the silence follows
        // whichever one is sent.
        for (const QByteArray& keyword : {QByteArray(memory) + ":WF", QByteArray(memory) + ":WAVEFORM"}) {
            const SimHandler take = Previous(d, keyword.constData());
            d.Add({keyword.constData()}, [take](SimCommand& c) {
                // The earlier handler goes first, so the block is dealt with before the silence
                // begins. The flag is raised even if that handler refused the block.
                take(c);
                if (c.state.traceExport.silentAfterSend)
                    c.state.traceExport.silent = true;
            });
        }
    }
}
