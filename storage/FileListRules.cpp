// The widget-free rules of the mass-storage window.
#include "storage/FileListRules.h"

#include "comm/Device.h"
#include "storage/ScopeDisk.h"
#include "storage/ScopeFileEntry.h"

#include <QLocale>
#include <QMimeDatabase>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Groups of three digits, the leading one without leading zeros, joined by separator.
QString FormatGroups(uint64_t n, QChar separator) {
    // Recurses on the thousands and appends the last three digits padded to width 3, so 1000045
    // becomes "1", "000" and "045" around two separators. Values below 1000 are not padded, which
    // keeps zeros off the leading group. A 64-bit count needs at most seven levels.
    if (n < 1000)
        return QString::number(n);
    return FormatGroups(n / 1000, separator) + separator +
           QStringLiteral("%1").arg(n % 1000, 3, 10, QLatin1Char('0'));
}

// The decimal value at the start of text, as far as it has digits (saturated at the 64-bit range).
uint64_t LeadingNumber(QStringView text) {
    uint64_t value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        const uint64_t digit = static_cast<uint64_t>(c.unicode() - '0');
        // Tested before multiplying: value * 10 + digit fits exactly when value is not above (max
        // - digit) / 10. Without the test a long run of digits would wrap round to a small number.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            return std::numeric_limits<uint64_t>::max();
        value = value * 10 + digit;
    }
    return value;
}

uint64_t SaturatedMultiplyAdd(uint64_t value, uint64_t factor, uint64_t add) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // The integer division makes this bound exact, and a zero factor is tested first so that
    // nothing divides by it.
    if (factor != 0 && value > (kMax - add) / factor)
        return kMax;
    return value * factor + add;
}

int NumberAt(const QString& text, qsizetype position) {
    // A text too short to reach the position reads as 0; the cap of 99999999 below keeps the cast
    // to int in range.
    if (position >= text.size())
        return 0;
    return static_cast<int>(std::min<uint64_t>(LeadingNumber(QStringView(text).mid(position)), 99999999));
}

struct TypeRow {
    const char* extension;
    int icon;
    const char* text;
};

// The rows both dialects have.
constexpr TypeRow kCommonTypes[] = {
    {"", 39, ""},
    {"TXT", 22, "ASCII text"},
    {"BMP", 35, "BMP bitmap"},
    {"TIF", 35, "TIF bitmap"},
    {"PNG", 35, "PNG bitmap"},
    {"PSD", 35, "PSD bitmap"},
    {"JPG", 35, "JPG bitmap"},
    {"GIF", 35, "GIF bitmap"},
    {"MSK", 38, "Mask"},
};
constexpr TypeRow kClassicTypes[] = {
    {"PNL", 37, "DSO panel"}, {"PRT", 19, "Printer plot"},         {"DSO", 20, "Autoexec"},
    {"TPL", 24, "Template"},  {"BIN", 16, "Bootable binary code"},
};
constexpr TypeRow kDriveLetterTypes[] = {
    {"YSS", 17, "Scope setup"},
    {"TRC", 36, "Velmar trace"},
};

class MimeTypeNames : public FileTypeNames {
public:
    QString TypeName(const QString& fileName) override {
        // MatchExtension goes by the name alone, so no file is opened. The default type is the
        // database's answer for an unknown extension and becomes an empty name.
        const QMimeType type = m_database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
        if (!type.isValid() || type.isDefault())
            return QString();
        return type.comment();
    }

private:
    QMimeDatabase m_database;
};

const QString kClassicMedia[] = {QStringLiteral("Memory Card"), QStringLiteral("Floppy Disk"),
                                 QStringLiteral("Virtual Disk"), QStringLiteral("Hard Disk")};

} // namespace

QChar LocaleThousandsSeparator() {
    const QString separator = QLocale().groupSeparator();
    // One character only, because ParseSizeText finds the groups by position and counts one
    // separator for every three digits.
    return separator.isEmpty() ? QLatin1Char('$') : separator.front();
}

QString FormatSizeText(uint32_t n, QChar separator) {
    return FormatGroups(n, separator);
}

QString FormatSizeText64(uint64_t n) {
    return FormatGroups(n, QLatin1Char('\''));
}

uint64_t ParseSizeText(const QString& text) {
    // Seven groups of three digits and six separators hold every 64-bit count.
    constexpr qsizetype kLongest = 27;
    const qsizetype length = text.size();
    if (length == 0 || length > kLongest)
        return 0;
    // Separators are skipped by position, not recognised. "1'234'567" has length 9, so 9 / 4 + 1 =
    // 3 groups: LeadingNumber gives 1, k = 2 reads "234" at 9 - 8 + 1 = 2 for 1234, and k = 1
    // reads "567" at 6 for 1234567.
    const qsizetype groups = length / 4 + 1;
    uint64_t value = LeadingNumber(text);
    for (qsizetype k = groups - 1; k >= 1; --k) {
        const qsizetype position = length - 4 * k + 1;
        value = SaturatedMultiplyAdd(value, 1000, LeadingNumber(QStringView(text).mid(position, 3)));
    }
    return value;
}

QString EntrySizeText(const ScopeFileEntry& entry, int family, QChar separator) {
    // Drive-letter sizes ignore the separator argument and show a negative size as 0. A classic
    // entry with both fields negative gives an empty text instead.
    if (IsDriveLetterFamily(family))
        return FormatSizeText64(static_cast<uint64_t>(std::max<int64_t>(entry.Size64, 0)));
    if (entry.Size >= 0)
        return FormatSizeText(static_cast<uint32_t>(entry.Size), separator);
    // 2 GiB and more: only the 64-bit field holds the size.
    if (entry.Size64 >= 0)
        return FormatGroups(static_cast<uint64_t>(entry.Size64), separator);
    return QString();
}

QByteArray DateSortKey(const QString& dateText) {
    // "05.11.2023 14:30:00" becomes "2023110514:30:00": year from place 6, month from 3, day from
    // 0, and the time from 11 on. The zero padding keeps the fields aligned for a byte comparison;
    // places missing from a short text count as "00".
    return QStringLiteral("%1%2%3")
               .arg(NumberAt(dateText, 6), 2, 10, QLatin1Char('0'))
               .arg(NumberAt(dateText, 3), 2, 10, QLatin1Char('0'))
               .arg(NumberAt(dateText, 0), 2, 10, QLatin1Char('0'))
               .toLatin1() +
           dateText.mid(11).toLatin1();
}

FileType FileTypeOf(int family, const QString& extension) {
    const bool classic = !IsDriveLetterFamily(family);
    auto match = [&](const auto& rows) -> std::optional<FileType> {
        for (const TypeRow& row : rows) {
            if (extension.compare(QLatin1String(row.extension), Qt::CaseInsensitive) == 0)
                return FileType{row.icon, QString::fromLatin1(row.text), false};
        }
        return std::nullopt;
    };
    // The common rows go first in both dialects. Their empty row catches a file without extension,
    // which therefore gets icon 39 with askShell false, unlike an unknown extension.
    if (auto found = match(kCommonTypes))
        return *found;
    if (auto found = classic ? match(kClassicTypes) : match(kDriveLetterTypes))
        return *found;
    // isDigit also accepts the digits of other scripts, so the limit below 0x80 leaves just 0 to
    // 9: "000" is a trace on a classic instrument but an unknown type on a drive-letter one.
    if (classic && !extension.isEmpty() && extension.front().isDigit() && extension.front().unicode() < 0x80)
        return FileType{36, QStringLiteral("Trace"), false};
    return FileType{39, QString(), true};
}

FileTypeNames& FileTypeNames::Fallback() {
    static MimeTypeNames names;
    return names;
}

QString ViewOpenExtension(const QString& name) {
    // The first dot counts, not the last: "A.B.TXT" gives "B.TXT", and ".TXT" gives "TXT".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

QString ViewOpenMenuText(const QString& name) {
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 1)
        return QString();
    const QString extension = name.mid(dot + 1);
    static const struct {
        const char* extension;
        const char* text;
    } kTexts[] = {{"PNL", "Recall to scope"},
                  {"TXT", "View text"},
                  {"BMP", "BMP View image"},
                  {"TIF", "TIFF View image"},
                  {"DSO", "View or Edit or Execute..."},
                  {"TPL", "View text"}};
    // The whole text behind the first dot must match a row. "A.B.TXT" is compared as "B.TXT",
    // matches none and ends at the PC text.
    for (const auto& row : kTexts) {
        if (extension.compare(QLatin1String(row.extension), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(row.text);
    }
    // A name ending in its only dot has an empty extension, and front() needs at least one
    // character.
    if (!extension.isEmpty() && extension.front() >= QLatin1Char('0') &&
        extension.front() <= QLatin1Char('9'))
        return QStringLiteral("Recall to scope");
    return QStringLiteral("View/Open in PC");
}

FileTreeItemKind ItemKindOf(bool hasItem, bool hasParent, bool parentIsRoot, const QString& text,
                            int family) {
    if (!hasItem)
        return ITEM_NONE;
    if (!hasParent)
        return ITEM_ROOT;
    if (IsDriveLetterFamily(family)) {
        // A drive's text ends with its letter in "(X:)", whatever its label holds.
        if (parentIsRoot && CScopeDisk::DriveLetterOfDisplayName(text) != 0)
            return ITEM_MEDIUM;
        return ITEM_DIRECTORY;
    }
    // Medium names count just below the root; deeper down the same text is an ordinary directory.
    if (parentIsRoot) {
        for (const QString& medium : kClassicMedia) {
            if (text.compare(medium, Qt::CaseInsensitive) == 0)
                return ITEM_MEDIUM;
        }
    }
    if (text.compare(QLatin1String("VELMAR_1.DIR"), Qt::CaseInsensitive) == 0)
        return ITEM_DIRECTORY_FILE;
    return ITEM_DIRECTORY;
}

QString DirectoryPathOf(const QStringList& directoriesFromMedium) {
    QString path = QStringLiteral("\\");
    for (const QString& name : directoriesFromMedium)
        path += name + QLatin1Char('\\');
    return path;
}

void NormalizeLineEnds(QByteArray& bytes) {
    // Everything from the first zero byte on is dropped, and a text without one is taken in full.
    const qsizetype end = bytes.indexOf('\0');
    const QByteArray in = end < 0 ? bytes : bytes.left(end);
    QByteArray out;
    out.reserve(in.size() + in.size() / 8 + 2);
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '\r' || c == '\n') {
            // A break swallows one following character, and only its opposite. CR LF is one break,
            // CR CR are two, and CR LF CR gives two: the pair, then the lone CR. Text that already
            // has CR LF comes out unchanged.
            const char pair = c == '\r' ? '\n' : '\r';
            if (i + 1 < in.size() && in[i + 1] == pair)
                ++i;
            out += "\r\n";
        } else {
            out += c;
        }
    }
    bytes = out;
}

BOOL ExecuteAllowed(const CDevice& device) {
    const int version = device.FirmwareVersionNumber;
    // The number packs the version as 80600 for 8.6.0, and values below 1 mean unknown. Of the
    // versions in between only 80500 can pass, with either option; 80400 is refused whatever its
    // options.
    if (version < 1 || version >= 80600)
        return TRUE;
    return version == 80500 &&
           (device.Options.contains(QLatin1String("PMSK")) || device.Options.contains(QLatin1String("MT0")));
}
