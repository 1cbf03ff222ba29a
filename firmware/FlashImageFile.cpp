// Flash images on the PC, whole or in parts.
#include "firmware/FlashImageFile.h"

#include "firmware/ErrorLog.h"
#include "framework/FileDialogs.h"
#include "framework/Prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <memory>

const char kFlashFileFilter[] = "Flash Files (*.fla;*.fl1)|*.fla;*.fl1;*.FLA;*.FL1|All Files (*.*)|*.*||";
const char kFlashFileExtension[] = "fla";

namespace {

// Where the digits of a part's extension begin in name ("YC123.FL2": 8), or -1 when name is no part.
qsizetype PartDigitsAt(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || name.size() - dot < 4 ||
        name.mid(dot + 1, 2).compare(QLatin1String("fl"), Qt::CaseInsensitive))
        return -1;
    for (qsizetype i = dot + 3; i < name.size(); ++i) {
        if (!name[i].isDigit() || name[i].unicode() > 0x7f)
            return -1;
    }
    return dot + 3;
}

QString Joined(const QString& folder, const QString& name) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// The folder part of path as it is written ("/a/b/", or "" for a bare name), so that paths made from it
// read as the user wrote them.
QString FolderOf(const QString& path) {
    return path.left(path.size() - QFileInfo(path).fileName().size());
}

// The file at path, or the file of its name in any case in its folder; path as given when neither is.
QString Resolved(const QString& path) {
    const QString found = FindFileInFolder(FolderOf(path), QFileInfo(path).fileName());
    return found.isEmpty() ? path : found;
}

// The read-error message, shown and written to the log with the system's error code.
void ReportReadError(const QString& path, int code) {
    const QString text =
        QStringLiteral("Error occured while reading file %1\nFile probably does not exist").arg(path);
    QvMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    logError(text);
    logError(
        QString::asprintf("Exception ImportFlashByteArray() file=%s error=%d", qUtf8Printable(path), code));
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForReading(const QString& path) {
    return File(std::fopen(QFile::encodeName(path).constData(), "rb"));
}

// Appends the whole file to array; the system's error code (EIO for a file shorter than it said) or 0.
int ReadWhole(std::FILE* file, QByteArray& array) {
    if (std::fseek(file, 0, SEEK_END) != 0)
        return errno ? errno : EIO;
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return errno ? errno : EIO;
    const qsizetype at = array.size();
    if (at + size > kMaxFlashImageSize) // it grew since it was measured
        return EFBIG;
    array.resize(at + size);
    if (std::fread(array.data() + at, 1, size_t(size), file) != size_t(size)) {
        const int code = std::ferror(file) && errno ? errno : EIO;
        array.resize(at);
        return code;
    }
    return 0;
}

} // namespace

QString FindFileInFolder(const QString& folder, const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return QString();
    const QString exact = Joined(folder, name);
    if (QFileInfo(exact).isFile())
        return exact;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return Joined(folder, entry);
    }
    return QString();
}

int FlashPartNumber(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype digits = PartDigitsAt(name);
    if (digits < 0 || name.size() - digits > 6)
        return 0;
    return name.mid(digits).toInt();
}

QStringList FlashImageFiles(const QString& path) {
    if (FlashPartNumber(path) < 1)
        return {Resolved(path)};
    const QString folder = FolderOf(path);
    const QString name = QFileInfo(path).fileName();
    const QString stem = name.left(PartDigitsAt(name)); // "YC123.FL"
    QStringList files;
    for (int part = 1;; ++part) {
        const QString partName = stem + QString::number(part);
        const QString found = FindFileInFolder(folder, partName);
        // The first two are the pair every split image has; a further part is one only when it is there.
        if (found.isEmpty() && part > 2)
            break;
        files << (found.isEmpty() ? Joined(folder, partName) : found);
    }
    return files;
}

int ImportFlashByteArray(QString& path, QByteArray* array, BOOL ask, const QString& defaultExtension,
                         const QString& filter) {
    if (!array) {
        QvMessageBox(QStringLiteral("Cannot import data, empty array"), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (ask && ChooseFileToOpen(path, defaultExtension, filter) != IDOK)
        return 0;

    const QStringList files = FlashImageFiles(path);
    // The block that carries the image counts it in nine digits; a larger one cannot be sent, so nothing
    // of it is read.
    qint64 total = 0;
    for (const QString& file : files)
        total += QFileInfo(file).size();
    if (total > kMaxFlashImageSize) {
        logError(QString::asprintf("ImportFlashByteArray() file=%s: the image of %lld bytes is larger than "
                                   "the %lld bytes a flash block can carry",
                                   qUtf8Printable(path), static_cast<long long>(total),
                                   static_cast<long long>(kMaxFlashImageSize)));
        return 0;
    }

    QByteArray image;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // A folder or a device of that name is no image (and a pipe would wait for a writer).
        const QFileInfo info(files[i]);
        if (info.exists() && !info.isFile()) {
            ReportReadError(files[i], info.isDir() ? EISDIR : EINVAL);
            return 0;
        }
        errno = 0;
        const File file = OpenForReading(files[i]);
        if (!file) {
            ReportReadError(files[i], errno);
            return 0;
        }
        if (const int code = ReadWhole(file.get(), image)) {
            ReportReadError(files[i], code);
            return 0;
        }
        if (i == 0 && image.isEmpty())
            return 0;
    }
    *array = std::move(image);
    return 1;
}
