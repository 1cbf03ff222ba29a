// The simulated instrument's mass-storage commands, on media backed by folders (SimStorage.h): media
// status and drive descriptions, directory switch, creation and deletion, both listing dialects, file
// deletion, file upload and download, formatting, the firmware flash, recalls, the menu text and key
// presses, and the execution-error register.
//
// Paths from the client are mapped below the medium's folder one component at a time; "." and ".."
// and anything else that could leave the folder are refused, as an unknown path is.
#include "sim/core/SimInstrument.h"
#include "sim/core/SimStorage.h"

#include "comm/Crc32.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace {

// Execution-error codes the storage commands leave ("EXR?").
enum : int {
    kExrBadArgument = 20,
    kExrNoSuchFile = 30,
    kExrNotEmpty = 31,
    kExrExists = 32,
    kExrNotPresent = 50,
    kExrWriteProtected = 53,
    kExrDamaged = 54,
    kExrChecksum = 55, // an upload whose trailer does not match its data
};

// SetUpSimStorage makes a folder for each of these and RegisterStorageCommands a status query. A
// keyword added here also needs its query name in the map there.
const char* const kClassicKeywords[] = {"CARD", "FLPY", "HDD", "VDISK"};

// The quoted flag lets a handler tell a keyword from a path: INFOS asks for a description, 'INFOS'
// names a directory.
struct Argument {
    QByteArray text;
    bool quoted = false;
};

// Comma-separated arguments; quoted ones (either quote) lose their quotes and keep their commas.
QList<Argument> SplitArguments(const QByteArray& text) {
    // "DISK,CARD,FILE,'a,b'" gives four arguments, the last one a,b with its comma. Empty text
    // gives one empty argument, so the list is never empty, and a quote left open takes everything
    // up to the end.
    QList<Argument> arguments;
    Argument current;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                current.text += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            current.quoted = true;
        } else if (c == ',') {
            // Quoted text is not trimmed, because blanks can belong to a file name.
            current.text = current.quoted ? current.text : current.text.trimmed();
            arguments.append(current);
            current = Argument{};
        } else {
            current.text += c;
        }
    }
    // No comma follows the last argument, so it is added here.
    current.text = current.quoted ? current.text : current.text.trimmed();
    arguments.append(current);
    return arguments;
}

// Makes temporary media with sample files the first time a command needs them. SetUpSimStorage
// sets the root, so later calls return at once, and a root chosen beforehand is kept.
void EnsureRoot(SimStorage& storage) {
    if (!storage.root.isEmpty())
        return;
    // Copies of the state share this object through the shared pointer. The folder is deleted with
    // the last of them, so it has to be held in the storage and not in a local variable.
    storage.ownRoot =
        std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qvsim-media-XXXXXX"));
    SetUpSimStorage(storage, storage.ownRoot->path());
}

// The medium a "DISK,<id>" argument names: a drive by its letter, a classic medium by its keyword.
// Null when the instrument has no such medium.
SimMedium* FindMedium(SimStorage& storage, const QByteArray& id, bool* drive) {
    // Has to come before the lookups, since both maps are empty until the media are set up.
    EnsureRoot(storage);
    *drive = id.size() == 1;
    // The length of the name alone decides the kind, so the caller's drive flag is right even when
    // null is returned. The pointer leads into the storage's map; use it within the command and do
    // not keep it.
    if (*drive) {
        const char letter = static_cast<char>(QChar::fromLatin1(id[0]).toUpper().toLatin1());
        auto found = storage.drives.find(letter);
        return found == storage.drives.end() ? nullptr : &found.value();
    }
    auto found = storage.classic.find(id.toUpper());
    return found == storage.classic.end() ? nullptr : &found.value();
}

// The components of an instrument path ("\a\b\", "C:\a\\new", "VELMAR_1.DIR"); false when it names
// something outside the medium.
bool PathComponents(QByteArray path, char letter, QStringList* components) {
    // A letter of 0 stands for a medium without a drive letter, where a prefix such as "C:" is
    // refused. Otherwise the prefix must name the same drive, in either case.
    if (path.size() >= 2 && path[1] == ':') {
        if (letter == 0 || QChar::fromLatin1(path[0]).toUpper() != QChar::fromLatin1(letter))
            return false;
        path.remove(0, 2);
    }
    components->clear();
    for (const QByteArray& part : path.split('\\')) {
        // Skips the empty parts that leading, trailing and doubled backslashes leave: "C:\a\\new"
        // gives a and new.
        if (part.isEmpty())
            continue;
        // A slash would act as a separator on the PC and a zero byte would cut the path short, so
        // one component could reach another folder.
        if (part == "." || part == ".." || part.contains('/') || part.contains('\0'))
            return false;
        components->append(QString::fromLatin1(part));
    }
    return true;
}

// Does no checks of its own: the components must come from PathComponents or ResolvePath. An empty
// list gives the medium's root.
QString FolderOf(const SimMedium& medium, const QStringList& components) {
    QString path = medium.folder;
    for (const QString& c : components)
        path += QLatin1Char('/') + c;
    return path;
}

// The reverse of PathComponents, ending in a backslash: DATA and SUB give "\DATA\SUB\", an empty
// list gives "\".
QByteArray InstrumentPath(const QStringList& components) {
    QByteArray path = "\\";
    for (const QString& c : components)
        path += c.toLatin1() + '\\';
    return path;
}

// Components of a path relative to the medium's current directory (an absolute one stands alone).
bool ResolvePath(const SimMedium& medium, const QByteArray& path, char letter, QStringList* components) {
    // With "\DATA\" current, "REPORT.TXT" gives DATA and REPORT.TXT, while "\REPORT.TXT" gives
    // REPORT.TXT alone. A path with a drive prefix also counts from the root, whether or not a
    // backslash follows the colon.
    QStringList base;
    if (!path.startsWith('\\') && !(path.size() >= 2 && path[1] == ':')) {
        // The current directory is stored without a drive prefix, so no letter is needed to read
        // it.
        if (!PathComponents(medium.currentDirectory, 0, &base))
            return false;
    }
    QStringList rest;
    if (!PathComponents(path, letter, &rest))
        return false;
    *components = base + rest;
    return true;
}

// The medium is there to be read (no code) or not (the code it leaves).
int ReadableCode(const SimMedium* medium) {
    // Accepts null, so the result of FindMedium can be passed straight in. A result of 0 also
    // tells the caller that the pointer may be used. Absence is tested before damage and wins when
    // both apply.
    if (!medium || !medium->present || medium->folder.isEmpty())
        return kExrNotPresent;
    return medium->damaged ? kExrDamaged : 0;
}

// Reports what stops reading first; write protection shows only on a medium that is otherwise
// usable.
int WritableCode(const SimMedium* medium) {
    const int code = ReadableCode(medium);
    if (code)
        return code;
    return medium->writeProtected ? kExrWriteProtected : 0;
}

// Works from the right, so an inserted mark does not shift the places still to come: 1234567
// becomes 1234'567, then 1'234'567. Up to three digits stay as they are.
QByteArray Grouped(uint64_t value) {
    QByteArray digits = QByteArray::number(static_cast<qulonglong>(value));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, '\'');
    return digits;
}

// The attribute lets the compiler check the arguments against the format string.
QByteArray Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
QByteArray Formatted(const char* format, ...) {
    // Longer text is cut at 1023 characters. The listings therefore append entry names of free
    // length outside this function.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return QByteArray(text);
}

// One entry of a medium's folder, read with a single stat (large listings are read often).
struct Entry {
    QString name;
    bool directory = false;
    int64_t size = 0;
    std::time_t modified = 0;
};

// The folder's entries, directories first, then by name without regard to case.
QList<Entry> Entries(const QString& folder) {
    QList<Entry> entries;
    // Hidden files are included, so a directory holding nothing else still counts as not empty
    // when it is to be deleted. A folder that does not exist gives an empty list.
    const QStringList names = QDir(folder).entryList(
        QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QString& name : names) {
        struct stat st {};
        // An entry can vanish between the listing and this call; it is then left out.
        if (::stat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &st) != 0)
            continue;
        entries.append({name, S_ISDIR(st.st_mode), static_cast<int64_t>(st.st_size), st.st_mtime});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.directory != b.directory)
            return a.directory;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

// A time as "dd.mm.yyyy" and "hh:mm[:ss]", in local time like the instrument's clock.
void DateAndTime(std::time_t t, bool seconds, QByteArray* date, QByteArray* time) {
    // Uses the variant that fills a caller's buffer, because the simulator runs on several threads
    // and localtime shares one result between them.
    std::tm parts{};
    localtime_r(&t, &parts);
    char d[32], h[32];
    // The month counts from 0 and the year from 1900 in this structure.
    std::snprintf(d, sizeof d, "%02d.%02d.%04d", parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900);
    if (seconds)
        std::snprintf(h, sizeof h, "%02d:%02d:%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
    else
        std::snprintf(h, sizeof h, "%02d:%02d", parts.tm_hour, parts.tm_min);
    *date = d;
    *time = h;
}

// The drive-letter listing, in the layout of a DOS "DIR" in one quoted text.
QByteArray DriveListing(const SimMedium& medium, char letter, const QStringList& components, bool found) {
    // The quote opened in the first line is closed after "bytes free" in the last one. A listing
    // that stops early or leaves out its summary therefore ends with the text still open. With
    // found false it has the heading and zero totals.
    QByteArray out;
    out += medium.label.isEmpty()
               ? Formatted("\" Volume in drive %c has no label\r\n", letter)
               : Formatted("\" Volume in drive %c is %s\r\n", letter, medium.label.constData());
    out += " Volume Serial Number is 1234-ABCD\r\n\r\n";
    QByteArray directory = InstrumentPath(components);
    // "\DATA\" is shown as "\DATA", but the root keeps its single backslash.
    if (directory.size() > 1)
        directory.chop(1);
    out += Formatted(" Directory of %c:%s\r\n\r\n", letter, directory.constData());
    int files = 0, dirs = 0, listed = 0;
    uint64_t bytes = 0;
    // Counts each entry while formatting it, so call it once for each line that goes out. The name
    // is passed separately and appended unformatted, so its length is not limited.
    auto line = [&](const Entry& entry, const QByteArray& name) {
        QByteArray date, time;
        DateAndTime(entry.modified, false, &date, &time);
        if (entry.directory) {
            ++dirs;
            return Formatted("%-10s  %5s    <DIR>             ", date.constData(), time.constData()) + name +
                   "\r\n";
        }
        ++files;
        bytes += static_cast<uint64_t>(entry.size);
        return Formatted("%-10s  %5s %20s ", date.constData(), time.constData(),
                         Grouped(static_cast<uint64_t>(entry.size)).constData()) +
               name + "\r\n";
    };
    if (found) {
        const QString folder = FolderOf(medium, components);
        // The root has no dot entries, as in DOS.
        if (medium.dotEntries && !components.isEmpty()) {
            const Entry self{QStringLiteral("."), true, 0, std::time(nullptr)};
            out += line(self, ".");
            out += line(self, "..");
            // Takes back what the two calls counted, so the total covers real directories only.
            dirs -= 2;
        }
        for (const Entry& entry : Entries(folder)) {
            // Tested before the entry is added: a limit of 0 gives the heading alone, 2 gives two
            // entries. The dot entries are not counted.
            if (medium.stopAfterEntries >= 0 && listed >= medium.stopAfterEntries)
                return out;
            out += line(entry, entry.name.toLatin1());
            ++listed;
        }
    }
    if (medium.leaveOutSummary)
        return out;
    out += Formatted("%16d File(s) %14s bytes\r\n", files, Grouped(bytes).constData());
    // The free space is the medium's configured number; it does not follow from what the folder
    // holds.
    out += Formatted("%16d Dir(s) %15s bytes free\"\r\n", dirs, Grouped(medium.freeBytes).constData());
    return out;
}

// An 8.3 name split into its two columns; false for a name that does not fit them.
bool ShortName(const QString& name, QByteArray* base, QByteArray* extension) {
    // The last dot separates the columns: "SC1.TRC" gives SC1 and TRC, a name without a dot an
    // empty extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    *base = (dot < 0 ? name : name.left(dot)).toLatin1();
    *extension = dot < 0 ? QByteArray() : name.mid(dot + 1).toLatin1();
    // A name starting with its only dot has an empty base and is refused too. ClassicListing
    // leaves out names that fail here, so long names on the PC do not show.
    return !base->isEmpty() && base->size() <= 8 && extension->size() <= 3 && !base->contains(' ') &&
           !extension->contains(' ');
}

// The classic listing: a root lists its directory files, a directory file its 8.3 files.
QByteArray ClassicListing(const SimMedium& medium, const QByteArray& keyword, const QStringList& components,
                          bool found, const QByteArray& title) {
    // A title from the caller replaces the heading built here. As with drives, found false leaves
    // a heading and a summary with zero counts.
    QByteArray out;
    int count = 0;
    uint64_t bytes = 0;
    const bool root = components.isEmpty();
    out += root ? (title.isEmpty() ? "Root Directory of " + keyword : title) + "\r\n"
                : (title.isEmpty() ? "Directory " + components.last().toLatin1() + " of " + keyword : title) +
                      "\r\n";
    if (found) {
        for (const Entry& entry : Entries(FolderOf(medium, components))) {
            QByteArray base, extension;
            // Comparing the two flags keeps directories in the root and files below it; the other
            // kind is skipped without being counted.
            if (entry.directory != root || !ShortName(entry.name, &base, &extension))
                continue;
            // The limit comes after the filter, so it counts listed entries and not everything in
            // the folder.
            if (medium.stopAfterEntries >= 0 && count >= medium.stopAfterEntries)
                return out;
            ++count;
            if (root) {
                // The columns are padded to 8 and 3 characters, without the dot: "VELMAR_1 DIR".
                out += Formatted("%-8s %-3s\r\n", base.constData(), extension.constData());
                continue;
            }
            QByteArray date, time;
            DateAndTime(entry.modified, true, &date, &time);
            bytes += static_cast<uint64_t>(entry.size);
            out += Formatted("%-8s %-3s %lld %s %s\r\n", base.constData(), extension.constData(),
                             static_cast<long long>(entry.size), date.constData(), time.constData());
        }
    }
    if (medium.leaveOutSummary)
        return out;
    if (root)
        out += Formatted("%8d Directories\r\n", count);
    else
        out += Formatted("%8d File(s) %llu bytes\r\n", count, static_cast<unsigned long long>(bytes));
    return out;
}

// Overwrites an earlier code, so the register holds the latest failure. It neither answers nor
// ends the command; the caller has to return.
void Fail(SimCommand& c, int code) {
    c.state.executionError = code;
}

// Keeps keyword and arguments separated by one blank, whatever blanks were sent; a command without
// arguments is kept as its keyword alone.
void Record(SimCommand& c) {
    c.state.storage.recorded.append(c.keyword + (c.arguments.isEmpty() ? QByteArray() : ' ' + c.arguments));
}

// "DIR? DISK,<m>,INFOS" / ",CURRENT" / ",'<path>'" and "DIR? DISK,<m>".
void DirectoryQuery(SimCommand& c) {
    // Tries the special forms first: one file's date and size, a drive's description, its current
    // directory. What is left is a listing.
    const QList<Argument> args = SplitArguments(c.arguments);
    if (args.size() < 2 || args[0].text.toUpper() != "DISK") {
        Fail(c, kExrBadArgument);
        return;
    }
    SimStorage& storage = c.state.storage;
    bool drive = false;
    // Can be null, also for the file form below, whose second argument is a path and no medium
    // name. That form finds its drive itself.
    SimMedium* medium = FindMedium(storage, args[1].text, &drive);
    // Zero for a classic medium, which makes PathComponents refuse a drive prefix.
    const char letter = drive ? static_cast<char>(args[1].text.toUpper()[0]) : 0;
    const QByteArray third = args.size() > 2 ? args[2].text : QByteArray();
    const bool quoted = args.size() > 2 && args[2].quoted;

    // "DIR? DISK,<L>:<path>,FILE,"<L>:<path><name>"": the file's date, "dd.mm.yyyy,hh:mm,<size>".
    if (args.size() >= 4 && !quoted && third.toUpper() == "FILE" && args[1].text.size() >= 2 &&
        args[1].text[1] == ':') {
        const char fileLetter = static_cast<char>(QChar::fromLatin1(args[1].text[0]).toUpper().toLatin1());
        SimMedium* fileMedium = storage.drives.contains(fileLetter) ? &storage.drives[fileLetter] : nullptr;
        QStringList parts;
        const int readable = ReadableCode(fileMedium);
        // The code is tested first: with a missing drive the pointer is null and the path must not
        // be resolved.
        if (readable || !ResolvePath(*fileMedium, args[3].text, fileLetter, &parts) ||
            !QFileInfo(FolderOf(*fileMedium, parts)).isFile()) {
            Fail(c, readable ? readable : kExrNoSuchFile);
            // A failed query is still answered, with an empty quoted text, so a client does not
            // wait in vain; "EXR?" then gives the reason.
            c.Reply("DIR", "DIRECTORY", "\"\"");
            return;
        }
        const QFileInfo file(FolderOf(*fileMedium, parts));
        QByteArray date, time;
        DateAndTime(file.lastModified().toSecsSinceEpoch(), false, &date, &time);
        c.Reply("DIR", "DIRECTORY", date + ',' + time + ',' + QByteArray::number(file.size()));
        return;
    }

    if (drive && !quoted && third.toUpper() == "INFOS") {
        // Stays in place for a drive that does not exist or holds no medium. The query then
        // succeeds and leaves no error code.
        QByteArray value = "\"Unknown\",\"\",\"\",0,0,\"\"";
        if (medium && medium->present && !medium->folder.isEmpty())
            value = "\"" + medium->typeWord + "\",\"" + medium->text + "\",\"" + medium->label + "\"," +
                    QByteArray::number(static_cast<qulonglong>(medium->freeBytes)) + "," +
                    QByteArray::number(static_cast<qulonglong>(medium->totalBytes)) + ",\"" +
                    medium->fileSystem + "\"";
        c.Reply("DIR", "DIRECTORY", value);
        return;
    }
    if (drive && !quoted && third.toUpper() == "CURRENT") {
        // This changes state although it is a query: FindFile later looks for bare names under
        // "DISK,HDD" on this drive. The letter is taken even when there is no such drive.
        storage.currentDrive = letter;
        c.Reply("DIR", "DIRECTORY",
                QByteArray(1, letter) + ':' + (medium ? medium->currentDirectory : QByteArray("\\")));
        return;
    }

    const int code = ReadableCode(medium);
    QStringList components;
    bool found = false;
    QByteArray title;
    if (!code && medium) {
        // No path, or an empty one, lists the current directory.
        const QByteArray path = third.isEmpty() ? medium->currentDirectory : third;
        // On a classic medium a bare name counts from the root, so "VELMAR_1.DIR" is found
        // whatever directory is current. On a drive a bare name counts from the current directory.
        found =
            ResolvePath(*medium, path.startsWith('\\') || drive ? path : "\\" + path, letter, &components) &&
            QFileInfo(FolderOf(*medium, components)).isDir();
        if (args.size() <= 2 && !drive) {
            // The current directory's header, as a classic instrument gives it when no path is named.
            title = "Directory " + (components.isEmpty() ? QByteArray("\\") : components.last().toLatin1()) +
                    " of " + args[1].text.toUpper();
        }
    }
    // The code is left for "EXR?", but the listing still goes out, without entries.
    if (code)
        Fail(c, code);
    else if (!found)
        Fail(c, kExrNoSuchFile);
    // Stands in when the instrument has no such medium, so the listing functions need no null
    // check. It is static because the reference outlives the line.
    static const SimMedium absent;
    const SimMedium& shown = medium ? *medium : absent;
    // Set directly and not through Reply, so the listing carries no header in any header mode.
    c.answered = true;
    c.rawReply = false;
    c.reply = drive ? DriveListing(shown, letter, components, found)
                    : ClassicListing(shown, args[1].text.toUpper(), components, found, title);
}

// "DIRECTORY DISK,<m>,ACTION,SWITCH|CREATE|DELETE,<path>".
void DirectoryAction(SimCommand& c) {
    const QList<Argument> args = SplitArguments(c.arguments);
    if (args.size() < 5 || args[0].text.toUpper() != "DISK" || args[2].text.toUpper() != "ACTION") {
        Fail(c, kExrBadArgument);
        return;
    }
    bool drive = false;
    SimMedium* medium = FindMedium(c.state.storage, args[1].text, &drive);
    const char letter = drive ? static_cast<char>(args[1].text.toUpper()[0]) : 0;
    const QByteArray action = args[3].text.toUpper();
    const QByteArray path = args[4].text;
    QStringList components;
    // Switching needs a readable medium only; creating and deleting need one that can be written.
    // An unknown action is held to the stricter test and then refused at the end.
    const int code = action == "SWITCH" ? ReadableCode(medium) : WritableCode(medium);
    // Has to come before the medium is used, since it covers the null pointer as well.
    if (code) {
        Fail(c, code);
        return;
    }
    // A path without a leading backslash counts from the root here, on drives too, and not from
    // the current directory as in DirectoryQuery.
    const QByteArray absolute =
        path.startsWith('\\') || (path.size() >= 2 && path[1] == ':') ? path : "\\" + path;
    if (!ResolvePath(*medium, absolute, letter, &components)) {
        Fail(c, kExrBadArgument);
        return;
    }
    const QString folder = FolderOf(*medium, components);
    if (action == "SWITCH") {
        if (!QFileInfo(folder).isDir()) {
            Fail(c, kExrNoSuchFile);
            return;
        }
        // Stored in the form InstrumentPath gives, without the drive: "C:\DATA" becomes "\DATA\".
        // ResolvePath relies on there being no prefix.
        medium->currentDirectory = InstrumentPath(components);
    } else if (action == "CREATE" && drive) {
        // The root is reported as existing, like a file or directory that already has the name.
        if (components.isEmpty() || QFileInfo::exists(folder)) {
            Fail(c, kExrExists);
        } else if (!QFileInfo(QFileInfo(folder).path()).isDir() || !QDir().mkdir(folder)) {
            Fail(c, kExrNoSuchFile);
        }
    } else if (action == "DELETE" && drive) {
        // An empty list is the root, which cannot be deleted.
        if (components.isEmpty() || !QFileInfo(folder).isDir())
            Fail(c, kExrNoSuchFile);
        else if (!Entries(folder).isEmpty())
            Fail(c, kExrNotEmpty);
        else
            QDir().rmdir(folder);
    } else {
        // Creating and deleting on a classic medium end here too, since both branches above ask
        // for a drive.
        Fail(c, kExrBadArgument);
    }
}

// The file a "DISK,<m>,FILE,'<name>'" argument list names, below the medium's current directory.
// "DISK,HDD" on a drive-letter instrument means the drive its path names, else its current drive. A file to
// be written need not exist yet, but its directory must.
bool FindFile(SimCommand& c, const QByteArray& arguments, bool writing, bool mustExist, SimMedium** medium,
              QString* path) {
    // On success the medium is not null and the path lies below its folder; on failure the error
    // code is already set, so callers simply return.
    const QList<Argument> args = SplitArguments(arguments);
    if (args.size() < 4 || args[0].text.toUpper() != "DISK" || args[2].text.toUpper() != "FILE") {
        Fail(c, kExrBadArgument);
        return false;
    }
    SimStorage& storage = c.state.storage;
    bool drive = false;
    *medium = FindMedium(storage, args[1].text, &drive);
    char letter = drive ? static_cast<char>(args[1].text.toUpper()[0]) : 0;
    // Replaces the classic hard disk found above. With D current, "DISK,HDD,FILE,'a.trc'" means D,
    // while 'C:\a.trc' in the same place means C.
    if (storage.driveLetters && args[1].text.toUpper() == "HDD") {
        // A full path names its drive; a bare name is on the current drive.
        const QByteArray& name = args[3].text;
        letter = name.size() >= 2 && name[1] == ':'
                     ? static_cast<char>(QChar::fromLatin1(name[0]).toUpper().toLatin1())
                     : storage.currentDrive;
        *medium = storage.drives.contains(letter) ? &storage.drives[letter] : nullptr;
    }
    const int code = writing ? WritableCode(*medium) : ReadableCode(*medium);
    if (code) {
        Fail(c, code);
        return false;
    }
    QStringList components;
    // A code of 0 makes the pointer usable here. A path without components is the medium itself
    // and cannot be a file.
    if (!ResolvePath(**medium, args[3].text, letter, &components) || components.isEmpty()) {
        Fail(c, kExrBadArgument);
        return false;
    }
    *path = FolderOf(**medium, components);
    const QFileInfo file(*path);
    // An existing file must be a regular file. For a new one, the name must not belong to a
    // directory and the parent must exist; a file already there may be overwritten.
    if (mustExist ? !file.isFile() : file.isDir() || !QFileInfo(file.path()).isDir()) {
        Fail(c, kExrNoSuchFile);
        return false;
    }
    return true;
}

bool FindFile(SimCommand& c, bool writing, SimMedium** medium, QString* path) {
    // For commands whose whole argument text is the file list, and whose file must exist.
    // UploadFile calls the longer form, since a data block follows its list.
    return FindFile(c, c.arguments, writing, true, medium, path);
}

QByteArray CrcText(const QByteArray& data) {
    // Eight lower-case digits with leading zeros. Trailers are compared with this as text, so one
    // in upper case does not match.
    const uint32_t crc =
        CCrc32::Calculate(reinterpret_cast<const unsigned char*>(data.constData()), 0, data.size());
    return Formatted("%08lx", static_cast<unsigned long>(crc));
}

// The definite-length block at the end of text, from its '#': "#9", nine digits, then the data and its
// eight-digit CRC trailer. False when it is not there whole.
bool TrailedBlock(const QByteArray& text, qsizetype at, QByteArray* data, QByteArray* trailer) {
    // The data starts 11 bytes after the '#': the sign, the 9 and nine digits. A position of -1
    // from a failed search is refused here.
    if (at < 0 || text.size() < at + 11 || text[at + 1] != '9')
        return false;
    const QByteArray digits = text.mid(at + 2, 9);
    // Checked one by one because the conversion below would also take a sign or blanks.
    if (!std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '9'; }))
        return false;
    const qsizetype count = digits.toLongLong();
    // The count includes the trailer, so it is at least 8: a count of 13 is 5 data bytes and the
    // trailer. Bytes beyond the block are accepted here; FlashImage checks for them itself.
    if (count < 8 || text.size() - (at + 11) < count)
        return false;
    *data = text.mid(at + 11, count - 8);
    *trailer = text.mid(at + 11 + count - 8, 8);
    return true;
}

// "TRANSFER_FILE DISK,<m>,FILE,'<name>',#9<count><data><crc>": the block came in several parts, the
// message ending with the trailer.
void UploadFile(SimCommand& c) {
    const QByteArray& a = c.arguments;
    // The search for the block starts after the closing quote, so a '#' in the file name is not
    // mistaken for it. The name has to be in single quotes.
    const qsizetype open = a.indexOf('\'');
    const qsizetype close = open >= 0 ? a.indexOf('\'', open + 1) : -1;
    const qsizetype hash = close >= 0 ? a.indexOf('#', close) : -1;
    QByteArray data, trailer;
    if (!TrailedBlock(a, hash, &data, &trailer)) {
        Fail(c, kExrBadArgument);
        return;
    }
    SimMedium* medium = nullptr;
    QString path;
    // Passes on just the text before the comma ahead of the block, so quotes and commas in the
    // binary data are not read as arguments.
    if (!FindFile(c, a.left(a.lastIndexOf(',', hash)), true, false, &medium, &path))
        return;
    // Compared before the file is opened, because opening it for writing would empty an existing
    // file that a bad upload must leave alone.
    if (trailer != CrcText(data)) {
        c.state.storage.transfers.crcMismatches.append(a.mid(open + 1, close - open - 1));
        Fail(c, kExrChecksum);
        return;
    }
    QFile file(path);
    // A write that falls short leaves the code of a damaged medium.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        Fail(c, kExrDamaged);
}

// "TRANSFER_FILE? DISK,<m>,FILE,'<name>'": "#9", the count of data and trailer, the data, the trailer
// and a line feed.
void DownloadFile(SimCommand& c) {
    SimMedium* medium = nullptr;
    QString path;
    // A failed search leaves its error code and sends no answer at all.
    if (!FindFile(c, false, &medium, &path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(c, kExrDamaged);
        return;
    }
    const QByteArray data = file.readAll();
    const SimFileTransfers& t = c.state.storage.transfers;
    QByteArray crc = CrcText(data);
    // Picks the other value when the true CRC happens to be all zeros, so the trailer is wrong for
    // any file.
    if (t.wrongDownloadCrc)
        crc = crc == "00000000" ? "ffffffff" : "00000000";
    // The count covers the data and the eight trailer bytes: 1234 bytes of data give
    // "#9000001242".
    QByteArray reply = Formatted("#9%09lld", static_cast<long long>(data.size()) + 8);
    reply.reserve(reply.size() + data.size() + 9);
    // A cut reply has neither trailer nor line feed, so a client that trusts the count waits for
    // bytes that do not come.
    if (t.cutDownloadAfter >= 0) {
        reply += data.left(t.cutDownloadAfter);
    } else {
        reply += data;
        reply += crc + '\n';
    }
    // Sent raw because the reply already holds its own line feed where it needs one.
    c.ReplyRaw(reply);
}

// "$$SY_FLASH BOTH,#9<count><image><crc>", answered "1" (or "0" for a wrong count or trailer) once the
// image is written, on its own, as the reply to the flash message; "0" replies may come first.
void FlashImage(SimCommand& c) {
    QByteArray image, trailer;
    SimFileTransfers& t = c.state.storage.transfers;
    const qsizetype hash = c.arguments.indexOf('#');
    // A block announcing more bytes than arrived also fails here and is not recorded as a flash.
    if (!c.arguments.toUpper().startsWith("BOTH") || !TrailedBlock(c.arguments, hash, &image, &trailer)) {
        Fail(c, kExrBadArgument);
        return;
    }
    // The block's count must be the bytes that came: more of them would be written as flash.
    const bool countMatched = c.arguments.size() - (hash + 11) == image.size() + 8;
    // A wrong count at this point means extra bytes after the block, since too few were refused
    // above.
    const bool crcMatched = trailer == CrcText(image);
    // Recorded whether or not the checks pass, so that a test can look at a bad image too.
    t.flashSizes.append(image.size());
    t.flashImage = image;
    if (!countMatched)
        ++t.flashCountMismatches;
    if (!crcMatched)
        ++t.flashCrcMismatches;
    std::printf("qvsim: flash image of %lld bytes received, %s\n", static_cast<long long>(image.size()),
                !countMatched ? "its block count was wrong"
                : crcMatched  ? "its CRC matched: received intact"
                              : "its CRC did NOT match");
    // The output may be a pipe, where the line would otherwise wait in the buffer.
    std::fflush(stdout);

    // The wait comes before the first reply of either kind, so the busy replies follow it and do
    // not fill it.
    if (t.flashAnswerDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(t.flashAnswerDelayMs));
    // Two busy replies and a delay of 0 give "0", "0", "1" for a good image; with a delay of -1
    // the last one is missing. A negative number of busy replies counts as none.
    QList<QByteArray> replies(std::max(0, t.flashBusyReplies), QByteArray("0"));
    if (t.flashAnswerDelayMs >= 0)
        replies.append(countMatched && crcMatched ? "1" : "0");
    if (replies.isEmpty())
        return;
    // The first reply answers the command and gets its line feed like other text replies. The rest
    // go out separately and need their own.
    c.answered = true;
    c.reply = replies.takeFirst();
    for (const QByteArray& reply : replies)
        c.state.laterReplies.append(reply + '\n');
}

// Empties a medium after the formatting time, or leaves the code of a medium that cannot be formatted.
void FormatMedium(SimCommand& c, SimMedium* medium, const QByteArray& name) {
    // The time passes before the medium is checked, so a refused format takes as long as a good
    // one.
    std::this_thread::sleep_for(std::chrono::milliseconds(c.state.storage.transfers.formatDurationMs));
    if (const int code = WritableCode(medium)) {
        Fail(c, code);
        return;
    }
    // This removes the folder itself, so it is made again below. Everything in it goes, including
    // the directory files of a classic medium.
    QDir(medium->folder).removeRecursively();
    QDir().mkpath(medium->folder);
    // The old current directory may just have been deleted.
    medium->currentDirectory = "\\";
    c.state.storage.transfers.formatted.append(name);
}

void RecallCommand(SimCommand& c) {
    // Recorded before the search, so a recall of a missing file is in the list too. The search
    // serves just to leave its error code; nothing is read from the file.
    Record(c);
    SimMedium* medium = nullptr;
    QString path;
    FindFile(c, false, &medium, &path);
}

} // namespace

void SetUpSimStorage(SimStorage& storage, const QString& root, bool withFiles) {
    // A root that is not empty also keeps EnsureRoot from replacing these media with temporary
    // ones.
    storage.root = root;
    QDir().mkpath(root);
    auto make = [&](const QString& name) {
        // An existing folder is reused with its contents, so a test can prepare files beforehand.
        const QString folder = root + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        return folder;
    };
    auto write = [&](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    };
    for (const char* keyword : kClassicKeywords) {
        SimMedium medium;
        medium.folder = make(QString::fromLatin1(keyword));
        QDir().mkpath(medium.folder + QStringLiteral("/VELMAR_1.DIR"));
        if (withFiles && QByteArray(keyword) == "CARD") {
            write(medium.folder + QStringLiteral("/VELMAR_1.DIR/SC1.TRC"), QByteArray(12345, 't'));
            write(medium.folder + QStringLiteral("/VELMAR_1.DIR/P1.PNL"), QByteArray(2048, 'p'));
        }
        // Replaces an entry of the same keyword, so a second set-up brings the settings back to
        // their defaults.
        storage.classic.insert(keyword, medium);
    }
    SimMedium c;
    c.folder = make(QStringLiteral("C"));
    c.label = "SYSTEM";
    // Sizes for the replies alone; nothing is reserved on the PC and uploads do not reduce them.
    c.freeBytes = 10000000000ULL;
    c.totalBytes = 40000000000ULL;
    SimMedium d;
    d.folder = make(QStringLiteral("D"));
    d.typeWord = "Removable";
    d.label = "PROBE";
    d.fileSystem = "FAT32";
    if (withFiles) {
        QDir().mkpath(c.folder + QStringLiteral("/DATA/SUB"));
        write(c.folder + QStringLiteral("/DATA/REPORT.TXT"), QByteArray(1234, 'r'));
        write(d.folder + QStringLiteral("/trace 1.trc"), QByteArray(100, 'x'));
    }
    // The maps keep copies, so the media must be complete before they are inserted.
    storage.drives.insert('C', c);
    storage.drives.insert('D', d);
}

void RegisterStorageCommands(SimDispatcher& d) {
    d.Add({"EXR?", "EXECUTION_ERROR?"}, [](SimCommand& c) {
        c.Reply("EXR", "EXECUTION_ERROR", QByteArray::number(c.state.executionError));
        // Cleared once the value is in the reply. "ALST?" below reports the same code and leaves
        // it standing.
        c.state.executionError = 0;
    });

    // Media status: "<status>,<rw>,<free>,<total>" and the card's battery.
    for (const char* keyword : kClassicKeywords) {
        static const QMap<QByteArray, QByteArray> queries = {
            {"CARD", "FCRD?"}, {"FLPY", "FFLP?"}, {"HDD", "FHDD?"}, {"VDISK", "FVDISK?"}};
        const QByteArray query = queries.value(keyword);
        const QByteArray kw = keyword;
        // The handler runs long after this loop has ended, so it captures the keyword and the
        // query by value.
        d.Add({query.constData()}, [kw, query](SimCommand& c) {
            bool drive = false;
            SimMedium* medium = FindMedium(c.state.storage, kw, &drive);
            // Returning without an answer is what makes the query silent.
            if (!medium || medium->pollSilent)
                return;
            if (medium->pollDelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(medium->pollDelayMs));
            // An absent medium reports 0 bytes free and in total, whatever is configured. A card
            // as set up by default gives "OK,RW,1000000,2000000,BATTERY OK".
            const bool present = medium->present && !medium->folder.isEmpty();
            QByteArray value = (present ? medium->presentStatus : medium->absentStatus) + ',' +
                               (medium->writeProtected ? "WP" : "RW") + ',' +
                               QByteArray::number(present ? static_cast<qulonglong>(medium->freeBytes) : 0) +
                               ',' +
                               QByteArray::number(present ? static_cast<qulonglong>(medium->totalBytes) : 0);
            if (kw == "CARD")
                value += ',' + medium->battery;
            // The header is the query without its question mark, "FCRD" for "FCRD?", and is the
            // same in short and long mode.
            c.Reply(query.chopped(1).constData(), query.chopped(1).constData(), value);
        });
    }

    d.Add({"DIR?", "DIRECTORY?"}, DirectoryQuery);
    d.Add({"DIR", "DIRECTORY"}, DirectoryAction);

    d.Add({"DELETE_FILE"}, [](SimCommand& c) {
        SimMedium* medium = nullptr;
        QString path;
        // The search comes first, so a wrong name or a protected medium still leaves its code
        // where deletes are ignored.
        if (FindFile(c, true, &medium, &path) && !medium->ignoreDeletes)
            QFile::remove(path);
    });
    d.Add({"TRANSFER_FILE"}, UploadFile);
    d.Add({"TRANSFER_FILE?"}, DownloadFile);

    d.Add({"FORMAT_CARD"}, [](SimCommand& c) {
        bool drive = false;
        FormatMedium(c, FindMedium(c.state.storage, "CARD", &drive), "CARD");
    });
    d.Add({"FORMAT_VDISK"}, [](SimCommand& c) {
        bool drive = false;
        FormatMedium(c, FindMedium(c.state.storage, "VDISK", &drive), "VDISK");
    });
    // Density on classic instruments; quick or full on the floppy drive A of drive-letter ones.
    d.Add({"FORMAT_FLOPPY"}, [](SimCommand& c) {
        const QByteArray how = c.arguments.toUpper();
        bool drive = false;
        // SetUpSimStorage makes no drive A. Until a test adds one, the quick and full forms leave
        // the code for a medium that is not present.
        if (how == "HD" || how == "DD")
            FormatMedium(c, FindMedium(c.state.storage, "FLPY", &drive), "FLPY " + how);
        else if (how == "QUICK" || how == "FULL")
            FormatMedium(c, FindMedium(c.state.storage, "A", &drive), "A " + how);
        else
            Fail(c, kExrBadArgument);
    });

    d.Add({"TRMD", "TRIG_MODE"}, [](SimCommand& c) {
        Record(c);
        // Other modes are recorded but do not take the flag back.
        if (c.arguments.toUpper() == "STOP")
            c.state.storage.transfers.acquisitionStopped = true;
    });
    d.Add({"$$SY_FLASH"}, FlashImage);
    // The reboot after a flash is a query in form only: nothing answers it.
    d.Add({"$$DBE?"}, [](SimCommand& c) {
        // The quotes are part of the argument and have to be there; the case does not matter.
        if (c.arguments.toUpper() == "'BOOT'")
            ++c.state.storage.transfers.reboots;
        else
            Fail(c, kExrBadArgument);
    });

    // Each prefix is part of the keyword, so the recorded text shows which memory or trace the
    // recall was for.
    d.Add({"RECALL_PANEL", "EXECUTE", "M1:RECALL", "M2:RECALL", "M3:RECALL", "M4:RECALL", "PM1:RECALL",
           "TA:RECALL", "TB:RECALL", "TC:RECALL", "TD:RECALL"},
          RecallCommand);
    // The error code is the one live value in this answer; the other registers are fixed at 0.
    d.Add({"ALST?"}, [](SimCommand& c) {
        c.Reply("ALST", "ALL_STATUS",
                "STB,0,ESR,0,INR,0,DDR,0,CMR,0,EXR," + QByteArray::number(c.state.executionError) + ",URR,0");
    });
    // What a recalled trace or mask file is shown with.
    d.Add({"C1:MASK", "TA:DEF", "TB:DEF", "TC:DEF", "TD:DEF"}, Record);
    // Answered without a header in every header mode, with the quotes that the stored text
    // contains.
    d.Add({"$$SY_MENU_TEXT?"}, [](SimCommand& c) {
        c.answered = true;
        c.reply = c.state.storage.menuText;
    });
    d.Add({"$$SY_FP"}, [](SimCommand& c) {
        Record(c);
        // SimScreenPixels draws this text on the next screen, and a cross as well when it is a
        // position such as "0.5,0.25".
        c.state.hardcopy.screen.frontPanel = c.arguments.trimmed();
    });
}
