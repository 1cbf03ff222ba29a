// The program's one wording of a failed file operation.
#include "framework/FileError.h"

#include "framework/Prompter.h"

#include <QDir>
#include <QFileDevice>

#include <cerrno>

QString FileErrorMessage(const QString& path, const QString& reason) {
    return QStringLiteral("An error occurred while accessing %1.\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

void ReportFileError(const QString& path, const QString& reason) {
    QvMessageBox(FileErrorMessage(path, reason), MB_OK | MB_ICONEXCLAMATION);
}

FileError FileError::Of(const QFileDevice& file) {
    // Qt keeps no error number of its own; the system's is still the one of the failed call.
    return FileError{errno, file.errorString()};
}
