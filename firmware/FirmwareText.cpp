// Text handling shared by the firmware database and its lookups.
#include "firmware/FirmwareText.h"

#include "comm/TextHelpers.h"

#include <QByteArray>
#include <vector>

namespace FirmwareText {

bool IsBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f';
}

QString TrimLeft(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    return text.mid(start);
}

QString Trim(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    return TrimLeft(text.left(end));
}

namespace {
// Length of bytes once a UTF-8 sequence that the cut left incomplete at the end is dropped.
int WholeCharacters(const char* bytes, int length) {
    int lead = length;
    while (lead > 0 && (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return length;
    const unsigned char first = static_cast<unsigned char>(bytes[lead - 1]);
    const int needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return length - (lead - 1) < needed ? lead - 1 : length;
}
} // namespace

BOOL CommaField(const QString& text, int n, int bufferSize, QString& field) {
    const QByteArray bytes = text.toUtf8();
    const int size = bufferSize > 0 ? bufferSize : static_cast<int>(bytes.size()) + 1;
    std::vector<char> buffer(static_cast<size_t>(size));
    const int found = GetCommaField(bytes.constData(), buffer.data(), n, size);
    int length = static_cast<int>(qstrlen(buffer.data()));
    if (length == size - 1)
        length = WholeCharacters(buffer.data(), length);
    field = QString::fromUtf8(buffer.data(), length);
    return found ? TRUE : FALSE;
}

} // namespace FirmwareText
