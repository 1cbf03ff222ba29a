// The database lookups of the firmware update's file source.
#include "firmware/InternetFirmwareUpdate.h"

#include "comm/TextHelpers.h"
#include "firmware/ErrorLog.h"
#include "firmware/FirmwareText.h"
#include "shell/RemoteFileName.h"

using FirmwareText::CommaField;

namespace {
constexpr int kIdentityFieldSize = 40;
constexpr int kOtherFileFieldSize = 80;
} // namespace

// Every file name of the record is later joined to the download folder for writing and to the source
// folder for reading; the database comes over plain FTP or from any CD, so a name with a folder part
// would let it write or flash any file the user can reach. Such a name reads as missing.
QString CInternetFirmwareUpdate::SafeFileName(const QString& update, const QString& key,
                                              const QString& name) const {
    if (name.isEmpty() || IsSafeRemoteFileName(name))
        return name;
    logError(QString::asprintf("LookupUpdate: update %s, %s: \"%s\" is not a plain file name and is ignored",
                               qUtf8Printable(update), qUtf8Printable(key), qUtf8Printable(name)));
    return QString();
}

int CInternetFirmwareUpdate::LookupUpdate(const QString& model, FirmwareUpdateRecord& record,
                                          const QString& updateName) {
    QString update = updateName;
    if (update.isEmpty() && !m_database.GetUpdatesForModel(model, record.CandidateUpdates)) {
        record.Available = 0;
        return 0;
    }
    record.Available = 0;
    if (update.isEmpty()) {
        int best = 0;
        qsizetype chosen = 0;
        for (qsizetype i = 0; i < record.CandidateUpdates.size(); ++i) {
            const int version =
                VersionStringToInt(m_database.GetUpdateValue(record.CandidateUpdates[i], "curVer"));
            if (version > best) {
                best = version;
                chosen = i;
            }
        }
        update = record.CandidateUpdates[chosen];
        record.UseFlashImage = 1;
    }

    auto value = [&](const QString& key) { return m_database.GetUpdateValue(update, key); };
    record.Model = model;
    record.Available = value("available").toUpper() == "YES" ? 1 : 0;
    record.MinVer = value("minVer");
    record.CurVer = value("curVer");
    record.FlaFile = SafeFileName(update, "flaFile", value("flaFile"));
    record.RelNotes = SafeFileName(update, "relNotes", value("relNotes"));
    record.BootDisk = SafeFileName(update, "bootDisk", value("bootDisk"));

    record.OtherFileNames.clear();
    record.OtherFileDescriptions.clear();
    record.OtherFileCount = 0;
    for (int n = 1;; ++n) {
        const QString key = QString::asprintf("otherFile%d", n);
        const QString entry = value(key);
        if (entry.isEmpty())
            break;
        QString name, description;
        CommaField(entry, 0, kOtherFileFieldSize, name);
        CommaField(entry, 1, kOtherFileFieldSize, description);
        // An entry whose name is refused is left out whole, so names and descriptions stay paired, and
        // the entries after it are still read.
        if (name.isEmpty())
            logError(QString::asprintf("LookupUpdate: update %s, %s: no file name, ignored",
                                       qUtf8Printable(update), qUtf8Printable(key)));
        name = SafeFileName(update, key, name);
        if (name.isEmpty())
            continue;
        ++record.OtherFileCount;
        record.OtherFileNames << name;
        record.OtherFileDescriptions << RemoveChar(description, '"');
    }
    return 1;
}

int CInternetFirmwareUpdate::GetLatestFlashFileForScope(const QString& identity,
                                                        FirmwareUpdateRecord& record) {
    QString maker, model;
    if (!CommaField(identity, 0, kIdentityFieldSize, maker) ||
        !CommaField(identity, 1, kIdentityFieldSize, model)) {
        logError(QString::asprintf("GetLatestFlashFileForScope: cannot interpret IDN string (%s)\n",
                                   qUtf8Printable(identity)));
        return 0;
    }
    if (!LookupUpdate(model, record, QString())) {
        logError("GetLatestFlashFileForScope: Model not found in firmware database\n");
        return 0;
    }
    return 1;
}

QString CInternetFirmwareUpdate::GetModelList() const {
    return m_database.GetModelList();
}
