// Whether a file is in another program's hands, on POSIX: it cannot be opened for reading, another
// process holds a lock on it, or it is no file that can be read whole (a FIFO, a socket, a device).
#include "shell/FileUtils.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

BOOL IsFileLocked(const QString& path) {
    if (path.isEmpty())
        return TRUE;
    const QByteArray name = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a FIFO (a batch folder or a file dialog can name one) waits for a
    // writer, for ever if none comes.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FALSE : TRUE;
    struct stat facts {};
    // Reading or writing anything but a file or a folder would wait on its other end in the same way.
    const bool special = ::fstat(fd, &facts) != 0 || (!S_ISREG(facts.st_mode) && !S_ISDIR(facts.st_mode));
    const bool locked = special || (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK);
    ::close(fd);
    return locked ? TRUE : FALSE;
}
