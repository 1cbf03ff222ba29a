// The simulated instrument's identification queries beyond the common ones: the private identification
// and memory figures, the automation values Kivo instruments report about themselves, and the queries
// of instruments older than "*IDN?".
#include "sim/core/SimInstrument.h"

namespace {

// A query that answers the value when the instrument knows it and is an unknown command otherwise.
SimHandler Known(const char* shortHeader, const char* longHeader, QByteArray SimIdentification::*value) {
    return [=](SimCommand& c) {
        const QByteArray& text = c.state.identification.*value;
        if (text.isEmpty()) {
            ++c.state.commandErrors;
            return;
        }
        c.Reply(shortHeader, longHeader, text);
    };
}

// "'return = app.Utility.Remote.HostName'" -> "app.utility.remote.hostname".
QByteArray LowerExpression(const QByteArray& arguments) {
    QByteArray text = arguments.trimmed();
    if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front())
        text = text.mid(1, text.size() - 2);
    const qsizetype equals = text.indexOf('=');
    if (equals >= 0)
        text = text.mid(equals + 1);
    return text.trimmed().toLower();
}

} // namespace

void RegisterIdentifyCommands(SimDispatcher& d) {
    d.Add({"$$IDN?"}, Known("$$IDN", "$$IDN", &SimIdentification::privateIdn));
    d.Add({"$$SY_MEMORY_INFO?"},
          Known("$$SY_MEMORY_INFO", "$$SY_MEMORY_INFO", &SimIdentification::memoryInfo));
    d.Add({"ID?"}, Known("ID", "ID", &SimIdentification::idReply));
    d.Add({"SF11,QU"}, Known("SF11", "SF11", &SimIdentification::sf11Reply));
    d.Add({"CLR"}, [](SimCommand& c) {
        if (!c.state.identification.knowsClr)
            ++c.state.commandErrors;
    });

    // The automation values about the instrument itself join the automation queries registered before;
    // every other expression is still theirs.
    const SimHandler* registered = d.Find("VBS?");
    const SimHandler others =
        registered ? *registered : SimHandler([](SimCommand& c) { ++c.state.commandErrors; });
    d.Add({"VBS?"}, [others](SimCommand& c) {
        const QByteArray expression = LowerExpression(c.arguments);
        const struct {
            const char* expression;
            QByteArray SimIdentification::*value;
        } values[] = {
            {"app.instrumentfamily", &SimIdentification::instrumentFamily},
            {"app.firmwareversion", &SimIdentification::firmwareVersion},
            {"app.utility.remote.hostname", &SimIdentification::hostName},
        };
        for (const auto& v : values) {
            if (expression == v.expression) {
                Known("VBS", "VBS", v.value)(c);
                return;
            }
        }
        others(c);
    });
}
