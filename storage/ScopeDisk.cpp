// CScopeDisk: the medium's identity, its directory commands, its state and the recall commands. The
// listing reader is in ScopeDiskListing.cpp.
#include "storage/ScopeDisk.h"

#include "comm/Device.h"
#include "framework/Prompter.h"
#include "resources/Strings.h"
#include "storage/CommandName.h"
#include "storage/DecimalText.h"
#include "storage/ErrorRegister.h"

#include <QByteArray>

#include <cctype>
#include <vector>

namespace {

// One classic medium: the keyword goes into DISK commands, the option code is matched against the
// device's Options, and the status query is what GetMediaInfo sends.
struct FixedMedium {
    const char* name;
    const char* keyword;
    const char* optionCode;
    const char* statusQuery;
};

// Rows are looked up by type, so their order must follow DISK_CARD to DISK_VIRTUAL (0..3).
// DISK_NONE is -1, which is why lookups with a caller's type go through IsFixedType first.
const FixedMedium kFixedMedia[] = {
    {"Memory Card", "CARD", "MC0", "FCRD?"},
    {"Floppy Disk", "FLPY", "FD0", "FFLP?"},
    {"Hard Disk", "HDD", "HD0", "FHDD?"},
    {"Virtual Disk", "VDISK", "VD0", "FVDISK?"},
};

// Indexed by the DRIVE_ values. The empty word keeps the place of DRIVE_NO_ROOT;
// ParseDriveDescription starts its search at DRIVE_FLOPPY, so neither it nor "Unknown" is ever
// matched.
const char* const kDriveTypeWords[] = {"Unknown", "",       "Floppy", "Removable",
                                       "Local",   "Remote", "CD",     "RamDisk"};

bool IsFixedType(int type) {
    return type >= DISK_CARD && type <= DISK_VIRTUAL;
}

// Returns a temporary. Callers that take constData() from it must do so inside the call that uses
// the pointer, because the buffer is gone at the end of that statement.
QByteArray Latin1(const QString& text) {
    return text.toLatin1();
}

// An unsigned decimal count with optional blanks around it; false for anything else or an overflow.
bool ParseCount(const QByteArray& field, uint64_t* value) {
    return ParseDecimalDigits(field.trimmed(), value);
}

// The leading number of a field (blanks first), 0 when it starts with none, as a status count is read;
// false only when the number does not fit 64 bits.
bool ParseLeadingCount(const QByteArray& field, uint64_t* value) {
    qsizetype i = 0;
    while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i])))
        ++i;
    qsizetype end = i;
    while (end < field.size() && field[end] >= '0' && field[end] <= '9')
        ++end;
    // A field with no leading digit counts as zero: " 1200 KB" gives 1200 and "RO" gives 0. Only
    // digits can reach ParseCount below.
    if (end == i) {
        *value = 0;
        return true;
    }
    return ParseCount(field.mid(i, end - i), value);
}

// A status reply's header: the first word when it comes before any comma and reads like a command
// header ("FCRD", "FLOPPY_STATUS"); a bare reply such as "No media,RO,0,0" keeps its first word.
qsizetype HeaderLength(const QByteArray& reply) {
    const qsizetype blank = reply.indexOf(' ');
    const qsizetype comma = reply.indexOf(',');
    // A comma before the first blank means the blank belongs to a later field, so there is no
    // header to remove.
    if (blank <= 0 || (comma >= 0 && comma < blank))
        return 0;
    for (qsizetype i = 0; i < blank; ++i) {
        const char c = reply[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '*'))
            return 0;
    }
    // The blank is included, so the caller can remove this many characters at once. For "FCRD
    // OK,RW,1000,5000" the blank is at 4 and the result is 5; "No media,RO,0,0" stops at the
    // lower-case "o" and gives 0.
    return blank + 1;
}

struct DescriptionField {
    QByteArray text;
    bool quoted = false;
};

// The comma-separated items of a drive description; a quoted item may hold commas.
bool SplitDescription(const QByteArray& reply, QList<DescriptionField>* fields) {
    qsizetype i = 0;
    const qsizetype n = reply.size();
    for (;;) {
        while (i < n && reply[i] == ' ')
            ++i;
        DescriptionField field;
        if (i < n && reply[i] == '"') {
            // The next quote closes the item, whatever follows; there is no escape for a quote
            // inside the text.
            const qsizetype close = reply.indexOf('"', i + 1);
            if (close < 0)
                return false;
            field.text = reply.mid(i + 1, close - i - 1);
            field.quoted = true;
            i = close + 1;
            while (i < n && reply[i] == ' ')
                ++i;
            // After the closing quote only blanks may come before the comma or the end, so "A"B is
            // refused rather than split in a wrong place.
            if (i < n && reply[i] != ',')
                return false;
        } else {
            const qsizetype comma = reply.indexOf(',', i);
            const qsizetype end = comma < 0 ? n : comma;
            // Blanks after an unquoted item stay in its text; ParseCount trims them when the item
            // is a number.
            field.text = reply.mid(i, end - i);
            i = end;
        }
        fields->append(field);
        // Tested after the append, so an empty reply gives one empty item and a closing comma adds
        // an empty last one.
        if (i >= n)
            return true;
        ++i; // the comma
    }
}

} // namespace

CScopeDisk::CScopeDisk(int diskType, CDevice* device) {
    Attach(diskType, device);
}

void CScopeDisk::Attach(int diskType, CDevice* device) {
    Files.clear();
    // Stored before the type is decided, because IsDriveLetterDevice reads it. The drive letter,
    // display name and drive description are not touched here.
    m_pDevice = device;
    ScopeDiskType = DISK_NONE;
    // The range test has to come first: GetOptionCode answers "MC0" for an unknown type, so type 9
    // would otherwise pass wherever a memory card is fitted.
    if (device && IsFixedType(diskType) && device->Options.contains(GetOptionCode(diskType)))
        ScopeDiskType = diskType;
    else if (diskType == DISK_NONE && IsDriveLetterDevice())
        ScopeDiskType = DISK_HARD_DISK; // a drive built without a type is still a medium to format
    CurrentDirectory = QStringLiteral("\\");
}

bool CScopeDisk::IsDriveLetterDevice() const {
    // Without a device the answer is false, so a detached disk follows the classic branches.
    return m_pDevice && m_pDevice->ModelFamily != FAMILY_CLASSIC;
}

QString CScopeDisk::KeywordOfType(int type) {
    return IsFixedType(type) ? QString::fromLatin1(kFixedMedia[type].keyword) : QString();
}

int CScopeDisk::TypeOfKeyword(const QString& keyword) {
    for (int type = DISK_CARD; type <= DISK_VIRTUAL; ++type) {
        if (keyword == QLatin1String(kFixedMedia[type].keyword))
            return type;
    }
    return DISK_NONE;
}

QString CScopeDisk::GetDiskKeyword() const {
    // A letter that is still 0 gives an empty text, not a text holding a null character.
    if (IsDriveLetterDevice())
        return DriveLetter ? QString(QLatin1Char(DriveLetter)) : QString();
    const int type = IsFixedType(ScopeDiskType) ? ScopeDiskType : DISK_CARD;
    return QString::fromLatin1(kFixedMedia[type].keyword);
}

QString CScopeDisk::SetDiskType(int type) {
    // Stored without the range and option checks that Attach makes. A type outside 0..3 is kept,
    // although a classic instrument then gets "CARD" back.
    ScopeDiskType = type;
    return GetDiskKeyword();
}

QString CScopeDisk::GetOptionCode(int type) {
    return QString::fromLatin1(kFixedMedia[IsFixedType(type) ? type : DISK_CARD].optionCode);
}

QString CScopeDisk::GetDiskName(int type) const {
    if (IsDriveLetterDevice())
        return DisplayName;
    return QString::fromLatin1(kFixedMedia[IsFixedType(type) ? type : DISK_CARD].name);
}

int CScopeDisk::DiskTypeFromName(const QString& name) const {
    if (IsDriveLetterDevice())
        return DISK_HARD_DISK;
    for (int type = DISK_CARD; type <= DISK_VIRTUAL; ++type) {
        if (name.compare(QLatin1String(kFixedMedia[type].name), Qt::CaseInsensitive) == 0)
            return type;
    }
    return DISK_NONE;
}

BOOL CScopeDisk::ChangeDirectory(const QString& path) {
    const QString directory = path.isEmpty() ? QStringLiteral("\\") : path;
    if (!m_pDevice || !CheckQuotableName(directory))
        return FALSE;
    const BOOL sent =
        m_pDevice->WriteString("DIRECTORY DISK,%s,ACTION,SWITCH,'%s'", Latin1(GetDiskKeyword()).constData(),
                               Latin1(directory).constData());
    // Remembered whatever WriteString returned; the return value alone tells whether the command
    // went out.
    CurrentDirectory = directory;
    return sent;
}

void CScopeDisk::DropReply(int max) {
    // One byte more than a read may deliver, which leaves room for a terminating zero.
    std::vector<char> buffer(static_cast<size_t>(max) + 1, '\0');
    for (;;) {
        m_pDevice->ReadString(buffer.data(), max);
        int status = 0, error = 0, count = 0;
        m_pDevice->GetStatus(&status, &error, &count);
        // A full buffer without an end or error flag means that more may follow. With max 300, a
        // reply of 700 bytes takes three reads: 300, 300 and 100.
        if (count < max || (status & (IBSTA_END | IBSTA_ERR)))
            return;
    }
}

BOOL CScopeDisk::EnterDirectory(const QString& name, const QString& keyword) {
    if (!m_pDevice)
        return FALSE;
    // Whatever is still waiting in the link must go first, or it would be read below as the answer
    // to "DIR?".
    DropReply(300);
    QString directory = name;
    if (directory.isEmpty()) {
        // Stays in force when the reply holds no "Directory " or no blank after the name that
        // follows it.
        directory = QStringLiteral("VELMAR_1.DIR");
        m_pDevice->WriteString("DIR? DISK,%s", Latin1(keyword).constData());
        std::vector<char> buffer(301, '\0');
        m_pDevice->ReadString(buffer.data(), 300);
        int status = 0, error = 0, count = 0;
        m_pDevice->GetStatus(&status, &error, &count);
        const QByteArray reply(buffer.data());
        // A reply that filled the buffer is read to its end, so that its tail is not taken for the
        // answer to the next query.
        if (count >= 300 && !(status & (IBSTA_END | IBSTA_ERR)))
            DropReply(320);
        const qsizetype at = reply.indexOf("Directory ");
        if (at >= 0) {
            // 10 is the length of "Directory ". From "Directory DATA.DIR of CARD" the rest begins
            // at "DATA.DIR", and the cut at the next blank leaves just the name.
            const QByteArray rest = reply.mid(at + 10);
            const qsizetype blank = rest.indexOf(' ');
            if (blank > 0)
                directory = QString::fromLatin1(rest.left(blank));
        }
    }
    return ChangeDirectory(directory);
}

// Resets what a description fills in, and nothing else: the drive letter and display name stay.
void CScopeDisk::ClearDriveDescription() {
    DriveTypeIndex = DRIVE_UNKNOWN;
    VolumeLabel.clear();
    FileSystem.clear();
    FreeBytes = 0;
    TotalBytes = 0;
}

// Members are written only after every check has passed, so a false return leaves them as they
// were. For "Local","x","DATA",1000,5000,"NTFS" the index becomes 4, the label DATA, the free
// count 1000 and the total 5000.
bool CScopeDisk::ParseDriveDescription(const QByteArray& reply) {
    if (reply.size() <= 10 || !reply.startsWith('"'))
        return false;
    QList<DescriptionField> fields;
    // type word, text, label, free, total, file system
    if (!SplitDescription(reply, &fields) || fields.size() < 6)
        return false;
    // The file system is taken from the last item, so further items between the total and it are
    // tolerated.
    if (!fields[0].quoted || !fields[1].quoted || !fields[2].quoted || !fields.last().quoted)
        return false;
    int index = DRIVE_UNKNOWN;
    for (int i = DRIVE_FLOPPY; i <= DRIVE_RAMDISK; ++i) {
        if (fields[0].text == kDriveTypeWords[i]) {
            index = i;
            break;
        }
    }
    uint64_t free = 0, total = 0;
    // An unknown type word rejects the whole description, and the counts must be plain unquoted
    // numbers that fit 64 bits.
    if (index == DRIVE_UNKNOWN || fields[3].quoted || fields[4].quoted ||
        !ParseCount(fields[3].text, &free) || !ParseCount(fields[4].text, &total))
        return false;
    DriveTypeIndex = index;
    VolumeLabel = QString::fromLatin1(fields[2].text);
    FreeBytes = free;
    TotalBytes = total;
    FileSystem = QString::fromLatin1(fields.last().text);
    return true;
}

void CScopeDisk::QueryDriveInfo(char letter, CDevice* device) {
    // Letter and device are stored even when the query below is not made, so this call also
    // assigns the drive its identity.
    DriveLetter = letter;
    m_pDevice = device;
    if (IsDriveLetterDevice() && ScopeDiskType == DISK_NONE)
        ScopeDiskType = DISK_HARD_DISK;
    // Cleared before the early return, so a missing device or an invalid letter cannot leave the
    // previous drive's values behind.
    ClearDriveDescription();
    if (!device || !std::isalpha(static_cast<unsigned char>(letter)))
        return;
    const float saved = device->SetTimeout(10.0f);
    // Headers are turned off in the same message because ParseDriveDescription expects the reply
    // to begin with a quote.
    device->WriteString("CHDR OFF;DIR? DISK,%c,INFOS", letter);
    const QByteArray reply = TrimReplyEnd(device->ReadReply(511));
    device->SetTimeout(saved);
    if (!ParseDriveDescription(reply))
        ClearDriveDescription();
}

// The output arguments are written only on the paths that return TRUE.
BOOL CScopeDisk::GetMediaInfo(int type, QString& status, QString& second, uint64_t& first,
                              uint64_t& secondCount, QString& trailing) {
    if (!m_pDevice)
        return FALSE;
    if (IsDriveLetterDevice()) {
        // The type argument is ignored here, and the description is asked for afresh on each call.
        // A reply that does not parse still returns TRUE, with status "NONE" and zero counts.
        QueryDriveInfo(DriveLetter, m_pDevice);
        // Floppy to RamDisk (2..7) count as present; unknown and no root (0 and 1) do not.
        status = DriveTypeIndex > DRIVE_NO_ROOT ? QStringLiteral("OK") : QStringLiteral("NONE");
        second = FileSystem;
        first = FreeBytes;
        secondCount = TotalBytes;
        trailing.clear();
        return TRUE;
    }
    if (!IsFixedType(type))
        return FALSE;
    m_pDevice->WriteString("%s", kFixedMedia[type].statusQuery);
    QByteArray reply = TrimReplyEnd(m_pDevice->ReadReply(255));
    // Anything this short, including an empty reply after a time-out, is reported to the user as
    // unreadable.
    if (reply.size() < 10) {
        QvMessageBox(LoadResString(10901));
        return FALSE;
    }
    reply.remove(0, HeaderLength(reply));
    // status, second text, first count, then the second count and (memory card) the trailing text
    QList<QByteArray> fields;
    qsizetype from = 0;
    // Always adds three fields: once the commas run out, "from" stays at the end and the remaining
    // fields are empty, so the indexing below is valid for a short reply.
    for (int i = 0; i < 3; ++i) {
        const qsizetype comma = reply.indexOf(',', from);
        fields.append(reply.mid(from, comma < 0 ? -1 : comma - from));
        from = comma < 0 ? reply.size() : comma + 1;
    }
    QByteArray countField = reply.mid(from);
    QByteArray rest;
    // For the card, "OK,RW,1000,5000,GOOD" leaves "5000,GOOD" here, which splits into the count
    // 5000 and the trailing text GOOD. For the other media the count ends at its first non-digit
    // and the trailing text is empty.
    if (type == DISK_CARD) {
        const qsizetype comma = countField.indexOf(',');
        if (comma >= 0) {
            rest = countField.mid(comma + 1);
            countField = countField.left(comma);
        }
    }
    uint64_t firstValue = 0, secondValue = 0;
    // Parsed into locals first, so a count that overflows leaves the caller's values unchanged.
    if (!ParseLeadingCount(fields[2], &firstValue) || !ParseLeadingCount(countField, &secondValue)) {
        QvMessageBox(LoadResString(10901));
        return FALSE;
    }
    status = QString::fromLatin1(fields[0]);
    second = QString::fromLatin1(fields[1]);
    first = firstValue;
    secondCount = secondValue;
    trailing = QString::fromLatin1(rest);
    return TRUE;
}

BOOL CScopeDisk::GetMediaInfoByName(const QString& name, QString& status, QString& second, uint64_t& first,
                                    uint64_t& secondCount, QString& trailing) {
    // On a classic instrument an unknown name becomes DISK_NONE, which GetMediaInfo refuses
    // without sending anything.
    return GetMediaInfo(DiskTypeFromName(name), status, second, first, secondCount, trailing);
}

BOOL CScopeDisk::RecallPanel(const QString& file) {
    if (!m_pDevice || !CheckQuotableName(file))
        return FALSE;
    m_pDevice->DeviceClear(0);
    const float saved = m_pDevice->SetTimeout(10.0f);
    // The query appended to the command gives the read below a reply to wait for, up to the 10
    // seconds set above. Its content is dropped, so TRUE means the exchange was made, not that the
    // recall succeeded.
    m_pDevice->WriteString("RECALL_PANEL DISK,%s,FILE,'%s';ALST?", Latin1(GetDiskKeyword()).constData(),
                           Latin1(file).constData());
    m_pDevice->ReadReply(255);
    m_pDevice->SetTimeout(saved);
    return TRUE;
}

BOOL CScopeDisk::RecallFile(const QString& file, const QString& destination) {
    if (!m_pDevice || !CheckQuotableName(file))
        return FALSE;
    m_pDevice->DeviceClear(0);
    const float saved = m_pDevice->SetTimeout(10.0f);
    const QByteArray name = Latin1(file);
    // Three forms: no destination executes the file; with one, a drive-letter instrument gets the
    // fixed word HDD, and a classic one its medium's keyword. M1 and a file T1 on the card give
    // "M1:RECALL DISK,CARD,FILE,'T1';ALST?".
    if (destination.isEmpty())
        m_pDevice->WriteString("EXECUTE DISK,%s,FILE,'%s';ALST?", Latin1(GetDiskKeyword()).constData(),
                               name.constData());
    else if (IsDriveLetterDevice())
        m_pDevice->WriteString("%s:RECALL DISK,HDD,FILE,'%s';ALST?", Latin1(destination).constData(),
                               name.constData());
    else
        m_pDevice->WriteString("%s:RECALL DISK,%s,FILE,'%s';ALST?", Latin1(destination).constData(),
                               Latin1(GetDiskKeyword()).constData(), name.constData());
    m_pDevice->ReadReply(255);
    m_pDevice->SetTimeout(saved);
    return TRUE;
}

BOOL CScopeDisk::GetMenuText(QString& text) {
    if (!m_pDevice)
        return FALSE;
    const float saved = m_pDevice->SetTimeout(1.0f);
    m_pDevice->WriteString("$$SY_MENU_TEXT?");
    text = QString::fromLatin1(m_pDevice->ReadReply(255));
    // Cleared after the read, while the short time-out still applies, so that nothing left of this
    // exchange meets the next command.
    m_pDevice->DeviceClear(0);
    m_pDevice->SetTimeout(saved);
    return TRUE;
}

BOOL CScopeDisk::PressFrontPanelKey(int code) {
    if (!m_pDevice)
        return FALSE;
    // The result of the write is not passed on; FALSE here means only that there is no device.
    m_pDevice->WriteString("$$SY_FP %d", code);
    return TRUE;
}

BOOL CScopeDisk::SendCommand(const QString& text) {
    if (!m_pDevice)
        return FALSE;
    // Sent through "%s" so that a percent sign in the text is not taken as a format.
    return m_pDevice->WriteString("%s", Latin1(text).constData());
}

bool CScopeDisk::HasDriveLetter() const {
    // The cast keeps isalpha within its valid range when char is signed; a letter still at 0 fails
    // the test.
    return IsDriveLetterDevice() && std::isalpha(static_cast<unsigned char>(DriveLetter));
}

BOOL CScopeDisk::CreateDirectory(const QString& parent, const QString& name) {
    // HasDriveLetter also covers a null device, so m_pDevice can be used below. Parent and name
    // are checked one by one before they are joined.
    if (!HasDriveLetter() || !CheckQuotableName(parent) || !CheckQuotableName(name))
        return FALSE;
    return m_pDevice->WriteString("DIR DISK,%c,ACTION,CREATE,'%c:%s\\%s'", DriveLetter, DriveLetter,
                                  Latin1(parent).constData(), Latin1(name).constData());
}

BOOL CScopeDisk::DeleteDirectory(const QString& path) {
    if (!HasDriveLetter() || !CheckQuotableName(path))
        return FALSE;
    // Only the drive and colon are put in front, so the path must bring its own leading backslash:
    // "\a\b" on D becomes "D:\a\b".
    return m_pDevice->WriteString("DIR DISK,%c,ACTION,DELETE,\"%c:%s\"", DriveLetter, DriveLetter,
                                  Latin1(path).constData());
}

BOOL CScopeDisk::ReadErrorRegister(int* code) {
    // The leading :: selects the free function, which this member's name would otherwise hide.
    return ::ReadErrorRegister(m_pDevice, code) ? TRUE : FALSE;
}

QString CScopeDisk::DriveTypeWord(int index) {
    return QString::fromLatin1(kDriveTypeWords[index >= 0 && index <= DRIVE_RAMDISK ? index : DRIVE_UNKNOWN]);
}

QString CScopeDisk::MakeDisplayName(const QString& label, int driveTypeIndex, char letter) {
    const QString drive(QLatin1Char{letter});
    if (label.startsWith(QLatin1String("\\\\"))) {
        // A network share: \\server\share
        const qsizetype last = label.lastIndexOf(QLatin1Char('\\'));
        const QString share = label.mid(last + 1);
        // For "\\srv\data" the last backslash is at 5, so the server is the 3 characters from 2.
        // In "\\srv" the last one is at 1: the share is then "srv" and the server empty.
        const QString server = last > 2 ? label.mid(2, last - 2) : QString();
        return QStringLiteral("%1 on %2 (%3:)").arg(share, server, drive);
    }
    if (label.isEmpty())
        return QStringLiteral("%1 Disk (%2:)").arg(DriveTypeWord(driveTypeIndex), drive);
    // Both values go in with one arg() call, so a "%2" inside the label is shown as it is and not
    // replaced by the drive.
    return QStringLiteral("%1 (%2:)").arg(label, drive);
}

char CScopeDisk::DriveLetterOfDisplayName(const QString& name) {
    const qsizetype n = name.size();
    // "(X:)" takes 4 characters, and the length test keeps the indexes n - 4 and n - 3 valid.
    // Counting from the end means brackets inside the label do not matter.
    if (n < 4 || !name.endsWith(QLatin1String(":)")) || name[n - 4] != QLatin1Char('('))
        return 0;
    const QChar letter = name[n - 3];
    // The range is tested before the cast: U+0141 cut to one byte would be 0x41 and pass as the
    // letter A.
    if (letter.unicode() > 0x7F || !std::isalpha(static_cast<unsigned char>(letter.unicode())))
        return 0;
    return static_cast<char>(letter.unicode());
}
