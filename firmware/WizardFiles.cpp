// The firmware wizard's files on the PC.
#include "firmware/WizardFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString FindWizardFile(const QString& folder, const QString& name) {
    if (name.isEmpty() || folder.isEmpty())
        return QString();
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

BOOL ReadWizardFlashImage(const QString& path, QByteArray& image) {
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return FALSE;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || file.error() != QFileDevice::NoError)
        return FALSE;
    image = std::move(bytes);
    return TRUE;
}

QString FlashPartStem(const QString& flaFile) {
    const QString lower = flaFile.toLower();
    const qsizetype at = lower.indexOf(QLatin1String(".fla"), 1);
    if (at < 1)
        return QString();
    return lower.left(at + 3).toUpper();
}
