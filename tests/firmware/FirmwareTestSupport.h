// What the firmware tests share: a private data folder (so the error log is the test's own), a
// scripted prompter, and small files written on the spot.
#pragma once

#include "QtTestSupport.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline QString DatabaseFixture() {
    return QStringLiteral(QUORVEX_FIXTURES "/firmware/firmwareDatabase.txt");
}

class FirmwareTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("QUORVEX_DATA_DIR", m_dir.path().toUtf8());
    }
    void TearDown() override { qunsetenv("QUORVEX_DATA_DIR"); }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QString WriteFile(const QString& name, const QByteArray& bytes) const {
        const QString path = Path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
        file.write(bytes);
        return path;
    }

    // The error log as the code under test left it.
    QByteArray Log() const {
        QFile file(Path("Quorvxp.TXT"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;
};
