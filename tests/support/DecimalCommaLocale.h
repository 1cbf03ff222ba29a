// A decimal-comma locale (de_DE.UTF-8) in force for a test's lifetime. No such locale is installed on a
// plain system, so it is compiled into a folder of the test's own and the C library pointed at it; the
// locale in force before comes back at the end.
//
//   DecimalCommaLocale comma;
//   if (!comma.Problem().isEmpty())
//       GTEST_SKIP() << comma.Problem().toStdString();
#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <string>

class DecimalCommaLocale {
public:
    DecimalCommaLocale() : m_before(std::setlocale(LC_ALL, nullptr)) {
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty() || !QFile::exists(QStringLiteral("/usr/share/i18n/locales/de_DE"))) {
            m_problem = QStringLiteral("needs localedef and the locale sources in /usr/share/i18n (Debian "
                                       "package 'locales', which scripts/bootstrap installs)");
            return;
        }
        if (!m_folder.isValid()) {
            m_problem = QStringLiteral("no temporary folder");
            return;
        }
        QProcess compile;
        compile.start(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                  QStringLiteral("UTF-8"), m_folder.filePath(QStringLiteral("de_DE.UTF-8"))});
        if (!compile.waitForFinished(60000) || compile.exitCode() != 0) {
            m_problem = QStringLiteral("localedef could not make de_DE.UTF-8: ") +
                        QString::fromLocal8Bit(compile.readAllStandardError());
            return;
        }
        qputenv("LOCPATH", m_folder.path().toLocal8Bit());
        m_set = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        if (!m_set)
            m_problem = QStringLiteral("de_DE.UTF-8 could not be set");
    }
    ~DecimalCommaLocale() {
        std::setlocale(LC_ALL, m_before.c_str());
        qunsetenv("LOCPATH");
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // Empty when the locale is in force.
    const QString& Problem() const { return m_problem; }
    // What the C library now writes for 0.5 with one decimal ("0,5" under this locale).
    static std::string Probe() {
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        return probe;
    }

private:
    std::string m_before;
    QTemporaryDir m_folder;
    QString m_problem;
    bool m_set = false;
};
