// Whether a file is in another program's hands, on POSIX: it cannot be opened for reading, or another
// process holds a lock on it.
#include "shell/FileUtils.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

BOOL IsFileLocked(const QString& path) {
    if (path.isEmpty())
        return TRUE;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FALSE : TRUE;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked ? TRUE : FALSE;
}
