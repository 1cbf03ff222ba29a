// The line formats of the two listing dialects.
#include "storage/ListingParser.h"

#include "storage/DecimalText.h"

#include <cctype>
#include <cstdio>
#include <limits>

namespace {

// The drive-letter name starts in this column.
constexpr int kDriveLetterNameColumn = 39;
// Classic columns: name 0-7, extension 9-11, size, date and time from 13 on.
constexpr int kClassicNameWidth = 8;
constexpr int kClassicExtensionColumn = 9;
constexpr int kClassicExtensionWidth = 3;
constexpr int kClassicFieldsColumn = 13;

bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The first count blank-separated tokens of text, from position from on.
QList<QByteArray> Tokens(const QByteArray& text, qsizetype from, int count) {
    QList<QByteArray> tokens;
    qsizetype i = from;
    while (tokens.size() < count) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i >= text.size())
            break;
        const qsizetype start = i;
        while (i < text.size() && !IsBlank(text[i]))
            ++i;
        tokens.append(text.mid(start, i - start));
    }
    return tokens;
}

QByteArray FirstToken(const QByteArray& text) {
    const QList<QByteArray> tokens = Tokens(text, 0, 1);
    return tokens.isEmpty() ? QByteArray() : tokens.first();
}

// The date and time tokens of a drive-letter line: "12.03.2007" gives three numbers, "14:25" two.
bool IsDateAndTime(const QByteArray& date, const QByteArray& time) {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0;
    return std::sscanf(date.constData(), "%2d.%2d.%2d", &day, &month, &year) == 3 &&
           std::sscanf(time.constData(), "%2d:%2d", &hour, &minute) == 2;
}

} // namespace

CListingParser::CListingParser(ListingDialect dialect, int flags) : m_dialect(dialect), m_flags(flags) {}

bool CListingParser::ParseGroupedSize(const QByteArray& token, int64_t* size) {
    int64_t total = 0;
    for (const QByteArray& group : token.split('\'')) {
        int64_t value = 0;
        if (!ParseDecimalDigits(group, &value))
            return false;
        // Each group is worth a thousand times the one to its right.
        if (__builtin_mul_overflow(total, int64_t{1000}, &total) ||
            __builtin_add_overflow(total, value, &total))
            return false;
    }
    *size = total;
    return true;
}

bool CListingParser::ParseDriveLetterLine(const QByteArray& line, ScopeFileEntry* entry, bool* isDirectory) {
    const QList<QByteArray> tokens = Tokens(line, 0, 3);
    if (tokens.size() < 3 || !IsDateAndTime(tokens[0], tokens[1]))
        return false;
    const QString name = QString::fromLatin1(line.mid(kDriveLetterNameColumn));
    if (name.isEmpty())
        return false;
    ScopeFileEntry e;
    const bool directory = tokens[2] == "<DIR>";
    if (!directory && !ParseGroupedSize(tokens[2], &e.Size64))
        return false;
    e.Name = name;
    // Only a last dot with exactly three characters behind it marks an extension: "v1.2.3" has none.
    if (name.size() >= 4 && name.lastIndexOf(QLatin1Char('.')) == name.size() - 4)
        e.Extension = name.right(3);
    e.Size = 0;
    e.DateText = QString::fromLatin1(tokens[0] + ' ' + tokens[1]);
    *entry = e;
    *isDirectory = directory;
    return true;
}

bool CListingParser::ParseClassicLine(const QByteArray& line, bool rootListing, ScopeFileEntry* entry) {
    const QByteArray name = FirstToken(line.left(kClassicNameWidth));
    if (name.isEmpty())
        return false;
    const QByteArray extension = FirstToken(line.mid(kClassicExtensionColumn, kClassicExtensionWidth));
    ScopeFileEntry e;
    e.Size64 = -1;
    if (rootListing) {
        e.Size = -1;
    } else {
        const QList<QByteArray> fields = Tokens(line, kClassicFieldsColumn, 3);
        int64_t size = 0;
        if (fields.size() < 3 || !ParseDecimalDigits(fields[0], &size))
            return false;
        if (size <= std::numeric_limits<int32_t>::max()) {
            e.Size = static_cast<int32_t>(size);
        } else {
            e.Size = -1;
            e.Size64 = size;
        }
        e.DateText = QString::fromLatin1(fields[1] + ' ' + fields[2]);
    }
    e.Extension = QString::fromLatin1(extension);
    e.Name = QString::fromLatin1(name);
    if (!extension.isEmpty())
        e.Name += QLatin1Char('.') + e.Extension;
    *entry = e;
    return true;
}

CListingParser::LineKind CListingParser::ParseLine(const QByteArray& line) {
    if (m_dialect == ListingDialect::DriveLetter) {
        // An entry line starts with its date whatever its name holds, so entries are recognised before
        // the header and summary words: a file named "Old Directories" must neither end the listing nor
        // vanish.
        ScopeFileEntry entry;
        bool directory = false;
        if (ParseDriveLetterLine(line, &entry, &directory)) {
            // "." and ".." stand for the directory itself and its parent, not for entries of it.
            if (entry.Name == QLatin1String(".") || entry.Name == QLatin1String(".."))
                return LINE_SKIPPED;
            if (m_flags & (directory ? LISTING_DIRECTORIES : LISTING_FILES))
                m_entries.append(entry);
            return LINE_ENTRY;
        }
    }
    if (line.contains("Root Directory")) {
        m_root = true;
        return LINE_SKIPPED;
    }
    if (line.contains(" Directory of ")) {
        if (line.endsWith(":\\"))
            m_root = true;
        return LINE_SKIPPED;
    }
    if (line.contains("Directory "))
        return LINE_SKIPPED;
    if (line.contains(" Directori") || line.contains(" File(s) ")) {
        m_summary = true;
        return LINE_SUMMARY;
    }
    if (line.startsWith('"') || m_dialect == ListingDialect::DriveLetter)
        return LINE_SKIPPED;
    ScopeFileEntry entry;
    if (!ParseClassicLine(line, m_root, &entry))
        return LINE_SKIPPED;
    m_entries.append(entry);
    return LINE_ENTRY;
}
