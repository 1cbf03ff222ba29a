// Text, byte and version helpers shared by the whole program.
#include "comm/TextHelpers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Converts instrument replies, version texts and byte arrays into the forms the program works
// with. Number parsing goes through LeadingNumber and ClampToInt, so overlong digit runs end in
// bounded values rather than overflow. Nearly everything here depends on its arguments alone.
// NextCommaInt is the exception: it keeps its text and position in globals between calls, so one
// list has to be finished before another is started, and lists cannot be read in parallel.
int GetCommaField(const char* source, char* dest, int n, int size) {
    if (size < 1)
        return 0;
    dest[0] = '\0';
    if (!source)
        return 0;
    const char* p = source;
    bool quoted = false;
    for (int passed = 0; passed < n; ++p) {
        if (*p == '\0')
            return 0;
        if (*p == '"')
            quoted = !quoted;
        else if (*p == ',' && !quoted)
            ++passed;
    }
    // An empty field at the very end counts as missing, one in the middle does not: field 1 of
    // "a," gives 0, while field 1 of "a,,b" gives 1 with an empty dest.
    if (*p == '\0')
        return 0;
    int len = 0;
    quoted = false;
    // Quotes are copied along with the text. A field longer than size - 1 is cut short and still
    // reported as found.
    while (*p != '\0' && len < size - 1) {
        if (*p == '"')
            quoted = !quoted;
        else if (*p == ',' && !quoted)
            break;
        dest[len++] = *p++;
    }
    dest[len] = '\0';
    return 1;
}

void StripTrailingNewline(char* text, int limit) {
    if (!text)
        return;
    int len = static_cast<int>(std::strlen(text));
    // The limit moves the place that is checked: "ab\ncd" with limit 3 is cut to "ab", because its
    // third character is the line feed.
    if (limit > 0 && limit < len)
        len = limit;
    if (len > 0 && text[len - 1] == '\n')
        text[len - 1] = '\0';
}

namespace {
// atoi without its overflow: leading decimal digits, saturating well below INT_MAX.
long long LeadingNumber(const std::string& part) {
    size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || part[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '-' || part[i] == '+'))
        negative = part[i++] == '-';
    long long value = 0;
    // Capping after every digit keeps value * 10 near 10^10 at most, well within long long,
    // however many digits follow.
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (part[i] - '0'), 1000000000LL);
    return negative ? -value : value;
}

int ClampToInt(long long v) {
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(v);
}
} // namespace

int VersionStringToInt(const char* text) {
    if (!text || !std::strchr(text, '.'))
        return 0;
    std::string s(text);
    std::vector<std::string> parts;
    size_t pos = 0;
    // Up to three dots split the text; whatever follows the third dot is the last part.
    for (int dots = 0; dots < 3; ++dots) {
        size_t dot = s.find('.', pos);
        if (dot == std::string::npos)
            break;
        parts.push_back(s.substr(pos, dot - pos));
        pos = dot + 1;
    }
    // For "1.2.3.4.5" this part is "4.5", which LeadingNumber reads as 4.
    parts.push_back(s.substr(pos));
    long long v[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < parts.size() && i < 4; ++i)
        v[i] = LeadingNumber(parts[i]);
    switch (parts.size()) {
    case 2:
        return ClampToInt(v[0] * 10000 + v[1] * 100);
    case 3:
        return ClampToInt(v[0] * 10000 + v[1] * 100 + v[2]);
    default:
        return ClampToInt(v[0] * 1000000 + v[1] * 10000 + v[2] * 100 + v[3]);
    }
}

int VersionStringToInt(const QString& text) {
    return VersionStringToInt(text.toLatin1().constData());
}

int BinaryToHexAscii(const QByteArray& source, QByteArray& dest) {
    static const char digits[] = "0123456789ABCDEF";
    // dest is resized before source is read, so the two must be different arrays.
    dest.resize(source.size() * 2);
    char* out = dest.data();
    for (qsizetype i = 0; i < source.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(source[i]);
        // The byte 0x4F becomes '4' and then 'F'.
        out[2 * i] = digits[b >> 4];
        out[2 * i + 1] = digits[b & 0x0F];
    }
    return 1;
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

int HexAsciiToBinary(const QByteArray& source, QByteArray& dest) {
    dest.resize(source.size() / 2);
    if (source.size() % 2 != 0)
        return 0;
    for (qsizetype i = 0; i < dest.size(); ++i) {
        const int hi = HexDigit(source[2 * i]);
        const int lo = HexDigit(source[2 * i + 1]);
        // On this return dest already has its new size but is only partly filled, so its content
        // is meaningless after a 0.
        if (hi < 0 || lo < 0)
            return 0;
        dest[i] = static_cast<char>((hi << 4) | lo);
    }
    return 1;
}

void CopyByteArray(const QByteArray& source, QByteArray& dest) {
    dest = source;
}

void ByteArrayToString(const QByteArray& bytes, QString& text) {
    text = QString::fromLatin1(bytes.constData(), bytes.size());
}

QString RemoveChar(const QString& text, QChar c) {
    QString result = text;
    result.remove(c);
    return result;
}

QStringList SplitString(const QString& text, const QString& separator) {
    QStringList result;
    if (text.isEmpty())
        return result;
    // Without this case an empty separator would match at every position without moving pos, and
    // the loop would never end.
    if (separator.isEmpty())
        return {text};
    qsizetype pos = 0;
    // The <= lets a separator at the very end yield a last empty piece: "a,b," gives "a", "b" and
    // "".
    while (pos <= text.size()) {
        const qsizetype at = text.indexOf(separator, pos);
        if (at < 0) {
            result << text.mid(pos);
            break;
        }
        result << text.mid(pos, at - pos);
        pos = at + separator.size();
    }
    return result;
}

namespace {
std::string g_commaText;
size_t g_commaCursor = 0;
} // namespace

int NextCommaInt(const char* text, int* value) {
    if (text) {
        g_commaText = text;
        g_commaCursor = 0;
    }
    const size_t comma = g_commaText.find(',', g_commaCursor);
    if (comma == std::string::npos) {
        // Parking the cursor at the end makes further calls with nullptr keep returning 0. From
        // "3,7" only the 3 is delivered; "3,7," delivers both.
        g_commaCursor = g_commaText.size();
        if (value)
            *value = 0;
        return 0;
    }
    const std::string field = g_commaText.substr(g_commaCursor, comma - g_commaCursor);
    g_commaCursor = comma + 1;
    if (value)
        *value = ClampToInt(LeadingNumber(field));
    return 1;
}

QString VersionDigits(const QString& versionText) {
    QString out;
    const QStringList parts = versionText.simplified().remove(' ').split(',');
    for (const QString& part : parts)
        out += part.size() < 2 ? "0" + part : part;
    // "1, 2, 0, 3" is padded to "01020003" and loses its leading zero here; a version made only of
    // zeros ends up empty.
    while (out.startsWith('0'))
        out.remove(0, 1);
    return out;
}

bool NamesTheMaker(const QByteArray& reply) {
    return reply.contains("VELMAR") || reply.contains("Velmar");
}
