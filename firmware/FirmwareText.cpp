// Text handling shared by the firmware database and its lookups.
#include "firmware/FirmwareText.h"

#include <QByteArray>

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

QStringList CommaFields(const QString& text, int bufferSize) {
    const QByteArray bytes = text.toUtf8();
    // The fields of a C string: the text ends at its first zero.
    const qsizetype length = qstrnlen(bytes.constData(), size_t(bytes.size()));
    QStringList fields;
    // A field that would begin at the end of the text (after a trailing comma) is none.
    for (qsizetype start = 0; start < length;) {
        bool quoted = false;
        qsizetype end = start;
        for (; end < length; ++end) {
            if (bytes[end] == '"')
                quoted = !quoted;
            else if (bytes[end] == ',' && !quoted)
                break;
        }
        int kept = int(end - start);
        if (bufferSize > 0 && kept >= bufferSize - 1)
            kept = WholeCharacters(bytes.constData() + start, bufferSize - 1);
        fields << QString::fromUtf8(bytes.constData() + start, kept);
        start = end + 1;
    }
    return fields;
}

BOOL CommaField(const QString& text, int n, int bufferSize, QString& field) {
    const QStringList fields = CommaFields(text, bufferSize);
    const qsizetype index = n < 0 ? 0 : n; // a negative field number reads the first field
    field = index < fields.size() ? fields[index] : QString::fromUtf8("");
    return index < fields.size() ? TRUE : FALSE;
}

} // namespace FirmwareText
