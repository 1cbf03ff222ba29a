// The profile on QSettings.
#include "framework/Profile.h"

#include <QSettings>

#include <memory>

namespace {
// Keeps all settings in one process-wide QSettings object that opens on first use. Reads and
// writes turn section and entry into a single key, then go through Store().Get(), which opens the
// INI file when a path is set and the organisation and application names otherwise. Choosing
// another place closes the open object, so the next access reopens there; no values are carried
// over.
struct ProfileStore {
    QString organisation = QStringLiteral("Quorvex");
    QString application = QStringLiteral("Quorvex");
    QString file;
    std::unique_ptr<QSettings> settings;

    QSettings& Get() {
        if (!settings) {
            if (file.isEmpty())
                settings = std::make_unique<QSettings>(organisation, application);
            else
                settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
        }
        return *settings;
    }
    // Pending writes reach the old place before the object goes. References from an earlier Get()
    // dangle afterwards.
    void Reset() {
        if (settings)
            settings->sync();
        settings.reset();
    }
};

ProfileStore& Store() {
    static ProfileStore store;
    return store;
}

// Section "Devices\Device0" with entry "Port" gives "Devices/Device0/Port". Only the section's
// backslashes are converted.
QString Key(const QString& section, const QString& entry) {
    QString key = section;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return key + QLatin1Char('/') + entry;
}
} // namespace

namespace Profile {

void SetRegistryKey(const QString& organisation, const QString& application) {
    ProfileStore& s = Store();
    // Unchanged names keep the open settings object.
    if (s.organisation == organisation && s.application == application)
        return;
    s.Reset();
    s.organisation = organisation;
    s.application = application;
}

void UseFile(const QString& path) {
    ProfileStore& s = Store();
    // The old file is synced and closed before the path changes, even when the path is the same.
    s.Reset();
    s.file = path;
}

QString FileName() {
    return Store().Get().fileName();
}

QString UsedFile() {
    return Store().file;
}

int GetInt(const QString& section, const QString& entry, int defaultValue) {
    const QVariant v = Store().Get().value(Key(section, entry));
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    // Goes through text because an INI file gives numbers back as strings: " 12 " reads as 12,
    // while "12x" gives the default.
    const int value = v.toString().trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

BOOL HasValue(const QString& section, const QString& entry) {
    return Store().Get().contains(Key(section, entry)) ? TRUE : FALSE;
}

QString GetString(const QString& section, const QString& entry, const QString& defaultValue) {
    const QVariant v = Store().Get().value(Key(section, entry));
    if (!v.isValid())
        return defaultValue;
    // An unquoted text with commas in a hand-written file reads as a list; it meant the whole line.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

BOOL GetBinary(const QString& section, const QString& entry, QByteArray& data) {
    const QVariant v = Store().Get().value(Key(section, entry));
    // The caller's block is overwritten even when nothing is stored.
    data = v.isValid() ? v.toByteArray() : QByteArray();
    return v.isValid();
}

BOOL WriteInt(const QString& section, const QString& entry, int value) {
    Store().Get().setValue(Key(section, entry), value);
    return TRUE;
}

BOOL WriteString(const QString& section, const QString& entry, const QString& value) {
    Store().Get().setValue(Key(section, entry), value);
    return TRUE;
}

BOOL WriteBinary(const QString& section, const QString& entry, const QByteArray& data) {
    Store().Get().setValue(Key(section, entry), data);
    return TRUE;
}

void Flush() {
    // Looks at the pointer instead of calling Get(), so flushing an unused profile opens nothing.
    if (Store().settings)
        Store().settings->sync();
}

} // namespace Profile
