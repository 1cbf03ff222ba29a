// The program's one wording of a failed file operation: which file, and what the system said.
#pragma once

#include <QString>

class QFileDevice;

// "An error occurred while accessing <file>.\n<reason>", the file in the platform's own spelling.
QString FileErrorMessage(const QString& path, const QString& reason);
// Shows FileErrorMessage in a message box (OK, exclamation mark).
void ReportFileError(const QString& path, const QString& reason);

// What failed on a file, taken right after the failure: the system's error number (0 when the system
// gave none) and the reason in words.
struct FileError {
    int code = 0;
    QString reason;

    static FileError Of(const QFileDevice& file);
};
