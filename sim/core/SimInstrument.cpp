// The simulated instrument's core: the dispatcher, the splitting of compound messages and the list of
// command areas.
#include "sim/core/SimInstrument.h"

#include <algorithm>

namespace {

// Every area of the command set; an area added in its own file is added here too.
void (*const kCommandAreas[])(SimDispatcher&) = {
    RegisterCommonCommands,      RegisterVbsCommands,
    RegisterIdentifyCommands, // after the automation queries, which it extends
    RegisterHardcopyCommands, // likewise
    RegisterStorageCommands,     RegisterTransferCommands, RegisterTouchCommands,
    RegisterTraceExportCommands, // after the transfers and "*OPC?", which it extends
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the last definite-length block of text ends ("#9000000003abc"), 0 when it holds none: the
// bytes of a block are data, blanks included.
qsizetype BlockEnd(const QByteArray& text) {
    qsizetype end = 0;
    for (qsizetype i = text.indexOf('#'); i >= 0 && i + 1 < text.size(); i = text.indexOf('#', i + 1)) {
        const int digits = text[i + 1] - '0';
        if (digits < 1 || digits > 9 || i + 2 + digits > text.size())
            continue;
        bool ok = false;
        const qsizetype length = text.mid(i + 2, digits).toLongLong(&ok);
        if (ok && length >= 0) {
            end = std::min<qsizetype>(text.size(), i + 2 + digits + length);
            i = end - 1;
        }
    }
    return end;
}

QByteArray Trimmed(const QByteArray& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    const qsizetype block = BlockEnd(text);
    while (end > begin && end > block && IsBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

void SimCommand::ReplyRaw(const QByteArray& bytes) {
    reply = bytes;
    answered = true;
    rawReply = true;
}

void SimCommand::Reply(const char* shortHeader, const char* longHeader, const QByteArray& value) {
    answered = true;
    rawReply = false;
    switch (state.headerMode) {
    case SimHeaderMode::Off:
        reply = value;
        break;
    case SimHeaderMode::Short:
        reply = QByteArray(shortHeader) + ' ' + value;
        break;
    case SimHeaderMode::Long:
        reply = QByteArray(longHeader) + ' ' + value;
        break;
    }
}

void SimDispatcher::Add(std::initializer_list<const char*> keywords, SimHandler handler) {
    for (const char* keyword : keywords)
        m_handlers.insert(QByteArray(keyword).toUpper(), handler);
}

const SimHandler* SimDispatcher::Find(const QByteArray& keyword) const {
    const auto found = m_handlers.constFind(keyword);
    return found == m_handlers.constEnd() ? nullptr : &found.value();
}

SimInstrument::SimInstrument() {
    for (auto area : kCommandAreas)
        area(m_dispatcher);
}

void SimInstrument::AddCommand(std::initializer_list<const char*> keywords, SimHandler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dispatcher.Add(keywords, std::move(handler));
}

SimState SimInstrument::State() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

void SimInstrument::Update(const std::function<void(SimState&)>& change) {
    std::lock_guard<std::mutex> lock(m_mutex);
    change(m_state);
}

QList<QByteArray> SimInstrument::SplitCommands(const QByteArray& message) {
    QList<QByteArray> commands;
    QByteArray current;
    bool quoted = false;
    char quote = 0;
    for (qsizetype i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (quoted) {
            current += c;
            if (c == quote)
                quoted = false;
            continue;
        }
        if (c == '"' || c == '\'') {
            quoted = true;
            quote = c;
            current += c;
            continue;
        }
        // A definite-length block: '#', one digit n, n digits of length, then that many bytes taken as
        // they are, semicolons included.
        if (c == '#' && i + 1 < message.size() && message[i + 1] >= '1' && message[i + 1] <= '9') {
            const int digits = message[i + 1] - '0';
            const QByteArray lengthText = message.mid(i + 2, digits);
            bool ok = lengthText.size() == digits;
            for (char d : lengthText)
                ok = ok && d >= '0' && d <= '9';
            if (ok) {
                const qsizetype length = lengthText.toLongLong();
                const qsizetype blockEnd = std::min<qsizetype>(message.size(), i + 2 + digits + length);
                current += message.mid(i, blockEnd - i);
                i = blockEnd - 1;
                continue;
            }
        }
        if (c == ';') {
            commands.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    commands.append(current);
    return commands;
}

QByteArray SimInstrument::Execute(const QByteArray& message, QList<QByteArray>* later) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state.laterReplies.clear();
    struct HandOver {
        SimState& state;
        QList<QByteArray>* later;
        ~HandOver() {
            if (later)
                *later = std::move(state.laterReplies);
            state.laterReplies.clear();
        }
    } handOver{m_state, later};
    if (m_state.identification.silent)
        return {};
    if (m_state.transfers.awaitingQuillonPanel) { // the message after "DTSTUP" is the setup itself
        m_state.transfers.awaitingQuillonPanel = false;
        m_state.transfers.quillonPanel = message;
        ++m_state.transfers.panelsReceived;
        return {};
    }
    QList<QByteArray> replies;
    bool raw = false;
    for (const QByteArray& part : SplitCommands(message)) {
        const QByteArray text = Trimmed(part);
        if (text.isEmpty())
            continue;
        qsizetype space = 0;
        while (space < text.size() && !IsBlank(text[space]))
            ++space;
        SimCommand command{*this, m_state, text.left(space).toUpper(), Trimmed(text.mid(space)), {},
                           false, false};
        const SimHandler* handler = m_dispatcher.Find(command.keyword);
        if (!handler) {
            ++m_state.commandErrors;
            continue;
        }
        (*handler)(command);
        if (command.answered) {
            replies.append(command.reply);
            raw = command.rawReply;
        }
    }
    if (replies.isEmpty())
        return {};
    // A single reply is taken as it is: copying a block of 64 MiB would hold its first byte back.
    QByteArray reply = replies.size() == 1 ? std::move(replies.first()) : replies.join(';');
    if (!raw)
        reply += '\n';
    return reply;
}
