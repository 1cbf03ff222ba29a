// The CD drives of the firmware update.
#include "firmware/CdDrives.h"

#include "framework/Profile.h"

#include <QDir>
#include <QStorageInfo>

namespace {
QList<CdDrive> Lettered(const QStringList& roots) {
    QList<CdDrive> drives;
    char letter = 'D';
    for (const QString& root : roots) {
        // D to Z gives 23 drives; further roots are left out.
        if (letter > 'Z')
            break;
        drives.append(CdDrive{letter++, root});
    }
    return drives;
}
} // namespace

QList<CdDrive> CdDrives() {
    const QString listed = Profile::GetString(QStringLiteral("FirmwareUpdate"), QStringLiteral("CdFolders"));
    // A blank setting counts as none. Any other replaces the mounted discs entirely, so a lone ";"
    // yields no drives at all.
    if (!listed.trimmed().isEmpty())
        return Lettered(listed.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Lower-cased because the comparisons below are exact.
        const QByteArray type = volume.fileSystemType().toLower();
        if (volume.isValid() && volume.isReady() && (type == "iso9660" || type == "udf"))
            roots.append(volume.rootPath());
    }
    return Lettered(roots);
}

// The root's entries are listed and compared one by one, as asking for the path directly would
// miss other spellings on a case-sensitive file system. Hidden entries count, and the first match
// wins.
QString FindFirmwareFolder(const QString& root) {
    const QDir dir(root);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : entries)
        if (name.compare(QLatin1String("qvdsofirmware"), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return QString();
}
