// The firmware server's folder listing: rendering it from MLSD and reading sizes out of it.
#include "firmware/FirmwareListing.h"

#include <QDateTime>
#include <QList>

#include <climits>

namespace {
QString GroupedDigits(const QByteArray& digits) {
    QString text;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += QLatin1Char(',');
        text += QLatin1Char(digits[i]);
    }
    return text;
}

bool LinkableName(const QString& name) {
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c == QChar(0x7F) || c == u'<' || c == u'>' || c == u'"')
            return false;
    return true;
}

// "MM/DD/YYYY HH:MM" of an MLSD time "YYYYMMDDHHMMSS[.sss]" (UTC); a placeholder without blanks when
// the server gave none, so the blanks of the line stay where the size scan expects them.
QString DateAndTime(const QByteArray& modify) {
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(modify.left(14)), "yyyyMMddHHmmss");
    if (!when.isValid())
        return QStringLiteral("--/--/---- --:--");
    return when.toString(QStringLiteral("MM/dd/yyyy HH:mm"));
}
} // namespace

QString RenderListing(const QByteArray& mlsd, const QString& folder) {
    QStringList lines;
    for (const QByteArray& raw : mlsd.split('\n')) {
        const QByteArray entry = raw.endsWith('\r') ? raw.chopped(1) : raw;
        // Facts end with ';', then one blank and the name, which may hold blanks and ';' itself.
        const qsizetype split = entry.indexOf("; ");
        if (split < 0)
            continue;
        QByteArray type, size, modify;
        for (const QByteArray& fact : entry.left(split).split(';')) {
            const qsizetype eq = fact.indexOf('=');
            const QByteArray key = fact.left(eq).toLower(), value = fact.mid(eq + 1);
            if (key == "type")
                type = value.toLower();
            else if (key == "size")
                size = value;
            else if (key == "modify")
                modify = value;
        }
        const QString name = QString::fromUtf8(entry.mid(split + 2));
        if (type != "file" || !LinkableName(name))
            continue;
        bool numeric = !size.isEmpty();
        for (char c : size)
            numeric = numeric && c >= '0' && c <= '9';
        lines << QStringLiteral("%1 %2 <A HREF=\"/%3/%4\">%4</A>")
                     .arg(DateAndTime(modify), numeric ? GroupedDigits(size) : QString(), folder, name);
    }
    return lines.join(QStringLiteral("\r\n"));
}

namespace {
bool NameEndsAt(const QString& line, qsizetype end) {
    return end == line.size() || line[end] == u'"' || line[end] == u'<';
}

bool LinksTo(const QString& line, const QString& needle) {
    for (qsizetype at = line.indexOf(needle); at >= 0; at = line.indexOf(needle, at + 1))
        if (NameEndsAt(line, at + needle.size()))
            return true;
    return false;
}

int SizeOfLine(const QString& line) {
    const qsizetype first = line.indexOf(u' ');
    const qsizetype second = first < 0 ? -1 : line.indexOf(u' ', first + 1);
    if (second < 0)
        return -1;
    qint64 size = 0;
    for (qsizetype i = second; i < line.size() && line[i] != u'<'; ++i) {
        const char16_t c = line[i].unicode();
        if (c < u'0' || c > u'9')
            continue;
        size = size * 10 + (c - u'0');
        if (size > INT_MAX)
            return -1;
    }
    return int(size);
}
} // namespace

ListingMatch ScanListingForSize(const QString& listing, const QString& fileName) {
    ListingMatch match;
    const QString needle = QLatin1Char('/') + fileName.toLower();
    // A line ends at a CR (or the text's end); the next begins two characters on, past the LF.
    for (qsizetype start = 0; start < listing.size();) {
        qsizetype end = listing.indexOf(u'\r', start);
        if (end < 0)
            end = listing.size();
        const QString line = listing.mid(start, end - start).toLower();
        start = end + 2;
        if (!LinksTo(line, needle))
            continue;
        match.lines << line;
        match.size = SizeOfLine(line);
    }
    return match;
}
