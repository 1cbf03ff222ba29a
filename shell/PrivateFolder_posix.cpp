// Private folders and files on POSIX systems.
#include "shell/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Both functions report failure by returning FALSE with text in *problem, which is left alone on
// success. A folder is created first and inspected afterwards, so one that already existed must
// pass the same checks as a new one.
BOOL MakePrivateFolder(const QString& folder, QString* problem) {
    const QFileInfo info(folder);
    if (!QDir().mkpath(info.absolutePath())) {
        *problem = QStringLiteral("cannot make %1").arg(info.absolutePath());
        return FALSE;
    }
    const QByteArray path = QFile::encodeName(folder);
    // EEXIST is let through since the folder may remain from an earlier call; whatever holds the
    // name, even a plain file, is judged below.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *problem = QString::fromLocal8Bit(std::strerror(errno));
        return FALSE;
    }
    // What is there now must be our own folder: a link or someone else's folder could send the files
    // anywhere, or show them to others.
    struct stat st = {};
    // lstat describes a link itself, where stat would follow it and S_ISLNK could never be true.
    if (::lstat(path.constData(), &st) != 0) {
        *problem = QString::fromLocal8Bit(std::strerror(errno));
        return FALSE;
    }
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) {
        *problem = QStringLiteral("%1 is not a folder").arg(folder);
        return FALSE;
    }
    if (st.st_uid != ::getuid()) {
        *problem = QStringLiteral("%1 belongs to another user").arg(folder);
        return FALSE;
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.constData(), 0700) != 0) {
        *problem = QString::fromLocal8Bit(std::strerror(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL WritePrivateFile(const QString& path, const QByteArray& data, bool* opened, QString* problem) {
    QSaveFile file(path);
    *opened = file.open(QIODevice::WriteOnly);
    if (!*opened) {
        *problem = file.errorString();
        return FALSE;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write counts as failure. Returning without a commit makes QSaveFile discard its
    // temporary file, so an earlier file at path survives.
    if (file.write(data) != data.size() || !file.commit()) {
        *problem = file.errorString();
        return FALSE;
    }
    return TRUE;
}
