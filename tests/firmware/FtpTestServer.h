// The FTP firmware server of scripts/ftp-test-server, started by a test on 127.0.0.1 at a free port and
// ended with it. Its root is the test's own folder, filled by the script with the standard files.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

class FtpTestServer {
public:
    ~FtpTestServer() { Stop(); }

    // Starts the server on root (populated) with the script's further options; false when it did not
    // come up within ten seconds.
    bool Start(const QString& root, const QStringList& options = {}) {
        m_root = root;
        const QString script = QStringLiteral(QUORVEX_FIXTURES "/../../scripts/ftp-test-server");
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(QStringList{script, "--root", root, "--populate"} + options);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(10000))
                return false;
        m_host = QString::fromLatin1(m_process.readLine().trimmed());
        return m_host.startsWith("127.0.0.1:");
    }
    // Ends the server at once, as a crash or a pulled cable would.
    void Stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // "127.0.0.1:port".
    const QString& Host() const { return m_host; }
    // The path of a file in the served firmware folder.
    QString FilePath(const QString& name) const { return QDir(m_root).filePath("qvdsofirmware/" + name); }
    QByteArray FileBytes(const QString& name) const {
        QFile file(FilePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void WriteFile(const QString& name, const QByteArray& bytes) const {
        QFile file(FilePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private:
    QProcess m_process;
    QString m_root, m_host;
};
