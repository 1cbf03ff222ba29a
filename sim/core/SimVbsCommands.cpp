// The simulated instrument's automation queries: "VBS? 'return = app....'".
#include "sim/core/SimInstrument.h"

namespace {

// The expression of "VBS? 'return = app.X'": "app.X", without quotes and blanks around it.
QByteArray Expression(const QByteArray& arguments) {
    QByteArray text = arguments.trimmed();
    // Quotes are removed only as a matching pair. The length test keeps a lone quote from being
    // taken for both ends.
    if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front())
        text = text.mid(1, text.size() - 2);
    // Only a left side that reads "return" is dropped; an expression with some other text before
    // its first '=' stays whole.
    const qsizetype equals = text.indexOf('=');
    if (equals >= 0 && text.left(equals).trimmed().toLower() == "return")
        text = text.mid(equals + 1);
    return text.trimmed();
}

} // namespace

void RegisterVbsCommands(SimDispatcher& d) {
    d.Add({"VBS?"}, [](SimCommand& c) {
        const QByteArray expression = Expression(c.arguments);
        // Names are matched without regard to case, but the original spelling is kept for looking
        // up the alias below.
        const QByteArray lower = expression.toLower();
        const struct {
            const char* name;
            const QList<QByteArray>& list;
        } lists[] = {
            {"app.execsnamecx", c.state.channelNames},   {"app.execsnamefx", c.state.functionNames},
            {"app.execsnamepx", c.state.parameterNames}, {"app.execsnamemx", c.state.memoryNames},
            {"app.execsnameqx", c.state.testNames},
        };
        for (const auto& l : lists) {
            if (lower == l.name) {
                c.Reply("VBS", "VBS", l.list.join(','));
                return;
            }
        }
        // app.Math.F1.Alias
        if (lower.startsWith("app.math.") && lower.endsWith(".alias")) {
            // "app.math." has 9 characters and ".alias" has 6, so "app.Math.F1.Alias" with its 17
            // leaves 2: "F1". A name with no alias gets an empty value in the reply.
            const QByteArray name = expression.mid(9, expression.size() - 9 - 6);
            c.Reply("VBS", "VBS", c.state.mathAliases.value(name));
            return;
        }
        // An expression that is not known gets no reply; it is only counted.
        ++c.state.commandErrors;
    });
}
