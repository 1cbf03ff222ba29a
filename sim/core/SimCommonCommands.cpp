// The simulated instrument's common commands: identification, options, status, header mode and byte
// order.
#include "sim/core/SimInstrument.h"

namespace {

// Handlers for the common commands are registered on the dispatcher, and each works on the
// simulated state that comes with the command. Queries answer from that state through Reply,
// giving a short and a long header. The header mode and byte order settings accept abbreviated
// words in either case; a word they don't know changes nothing but the count of command errors.
QByteArray HeaderModeWord(SimHeaderMode mode) {
    switch (mode) {
    case SimHeaderMode::Short:
        return "SHORT";
    case SimHeaderMode::Long:
        return "LONG";
    case SimHeaderMode::Off:
        break;
    }
    return "OFF";
}

} // namespace

void RegisterCommonCommands(SimDispatcher& d) {
    d.Add({"*IDN?"}, [](SimCommand& c) { c.Reply("*IDN", "*IDN", c.state.idn); });
    d.Add({"*OPT?"}, [](SimCommand& c) {
        // With the counter at 2, the first two queries get an empty list and the third gets the
        // real options.
        if (c.state.emptyOptionReplies > 0) {
            --c.state.emptyOptionReplies;
            c.Reply("*OPT", "*OPT", QByteArray());
        } else {
            c.Reply("*OPT", "*OPT", c.state.options);
        }
    });
    d.Add({"*STB?"}, [](SimCommand& c) { c.Reply("*STB", "*STB", QByteArray::number(c.state.statusByte)); });
    d.Add({"*OPC?"}, [](SimCommand& c) { c.Reply("*OPC", "*OPC", "1"); });
    d.Add({"*CLS"}, [](SimCommand& c) { c.state.statusByte = 0; });

    d.Add({"$$OP_PRESENT?"}, [](SimCommand& c) {
        // Only the argument is upper-cased, so names in presentOptions must be stored in upper
        // case to be found.
        const bool present = c.state.presentOptions.contains(c.arguments.toUpper());
        c.Reply("$$OP_PRE", "$$OP_PRESENT", present ? "1" : "0");
    });

    d.Add({"CHDR", "COMM_HEADER"}, [](SimCommand& c) {
        const QByteArray word = c.arguments.toUpper();
        // OFF must be spelled out, while one letter is enough for the others.
        if (word.startsWith("OFF"))
            c.state.headerMode = SimHeaderMode::Off;
        else if (word.startsWith("S"))
            c.state.headerMode = SimHeaderMode::Short;
        else if (word.startsWith("L"))
            c.state.headerMode = SimHeaderMode::Long;
        else
            ++c.state.commandErrors;
    });
    d.Add({"CHDR?", "COMM_HEADER?"},
          [](SimCommand& c) { c.Reply("CHDR", "COMM_HEADER", HeaderModeWord(c.state.headerMode)); });

    d.Add({"CORD", "COMM_ORDER"}, [](SimCommand& c) {
        const QByteArray word = c.arguments.toUpper();
        if (word.startsWith("HI"))
            c.state.byteOrderHi = true;
        else if (word.startsWith("LO"))
            c.state.byteOrderHi = false;
        else
            ++c.state.commandErrors;
    });
    d.Add({"CORD?", "COMM_ORDER?"},
          [](SimCommand& c) { c.Reply("CORD", "COMM_ORDER", c.state.byteOrderHi ? "HI" : "LO"); });
}
