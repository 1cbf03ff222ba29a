// What the panel list's tests share: a data folder of their own, and small panel files made on the spot.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// The program's per-user data folder is a temporary one while this lives.
class TestDataFolder {
public:
    TestDataFolder()
        : m_previous(qgetenv("QUORVEX_DATA_DIR")),
          m_hadPrevious(qEnvironmentVariableIsSet("QUORVEX_DATA_DIR")) {
        qputenv("QUORVEX_DATA_DIR", QFile::encodeName(m_dir.path()));
    }
    ~TestDataFolder() {
        if (m_hadPrevious)
            qputenv("QUORVEX_DATA_DIR", m_previous);
        else
            qunsetenv("QUORVEX_DATA_DIR");
    }
    TestDataFolder(const TestDataFolder&) = delete;
    TestDataFolder& operator=(const TestDataFolder&) = delete;

    QString Path() const { return m_dir.path(); }
    QString Panels() const { return m_dir.filePath(QStringLiteral("Panels")); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A classic setup as the instrument sends it: the hexadecimal text of 60 bytes with magic at 0-3 and the
// version at 16-17; with header, behind "#9" and its count as a saved .PNL file holds it.
inline QByteArray ClassicSetup(unsigned magic, int version, bool header = true) {
    QByteArray bytes(60, '\x11');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(magic >> (24 - 8 * i));
    bytes[16] = static_cast<char>(version >> 8);
    bytes[17] = static_cast<char>(version);
    const QByteArray hex = bytes.toHex().toUpper();
    return header ? "#9" + QByteArray::number(hex.size()).rightJustified(9, '0') + hex : hex;
}
