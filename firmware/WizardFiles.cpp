// The firmware wizard's files on the PC.
#include "firmware/WizardFiles.h"

#include "firmware/FlashImageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Finds the wizard's files on the PC, loads a flash image whole and derives the name stem for a
// split image's parts; the functions share no state.
QString FindWizardFile(const QString& folder, const QString& name) {
    // No folder is no source: never the current folder.
    return folder.isEmpty() ? QString() : FindFileInFolder(folder, name);
}

BOOL ReadWizardFlashImage(const QString& path, QByteArray& image) {
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return FALSE;
    QByteArray bytes = file.readAll();
    // A read that breaks off can still deliver bytes, so the error is checked too. The caller's
    // image is replaced only after both checks.
    if (bytes.isEmpty() || file.error() != QFileDevice::NoError)
        return FALSE;
    image = std::move(bytes);
    return TRUE;
}

QString FlashPartStem(const QString& flaFile) {
    const QString lower = flaFile.toLower();
    // The search starts at index 1, so a bare ".fla" gives no stem.
    const qsizetype at = lower.indexOf(QLatin1String(".fla"), 1);
    if (at < 1)
        return QString();
    return lower.left(at + 3).toUpper();
}
