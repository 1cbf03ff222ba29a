// The firmware update's diagnostic log.
#include "firmware/ErrorLog.h"

#include "framework/AppPaths.h"
#include "framework/Prompter.h"

#include <QFile>

void logError(const QString& text) {
    // CR LF whatever the platform, so the file reads the same wherever it is opened; the file is opened
    // and closed for each entry so that no handle stays open between them.
    const QByteArray entry = text.toUtf8() + "\r\n";
    QFile file(AppPaths::ErrorLogFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const bool written = file.write(entry) == entry.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError)
        QvMessageBox("logError() Error occured while writing file", MB_OK | MB_ICONEXCLAMATION);
}
