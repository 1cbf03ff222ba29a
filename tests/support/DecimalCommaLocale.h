// A decimal-comma locale for tests of what the program writes for instruments and files, which must keep
// the decimal point whatever the user's locale (Qt sets the C library's from the environment).
//
//   DecimalCommaLocale comma;
//   if (!comma.Ok()) GTEST_SKIP() << comma.Why();
//   ... snprintf("%.1f", 0.5) now writes "0,5" ...            // put back when comma goes
//
// No such locale is installed on a plain system, so it is compiled into a folder of its own from the
// locale sources (Debian package 'locales', which scripts/bootstrap installs).
//
// Header-only: this folder holds no test program of its own.
#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <string>

class DecimalCommaLocale {
public:
    DecimalCommaLocale() : m_before(std::setlocale(LC_ALL, nullptr)) {
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty() || !QFile::exists(QStringLiteral("/usr/share/i18n/locales/de_DE"))) {
            m_why = "needs localedef and the locale sources in /usr/share/i18n (Debian package 'locales', "
                    "which scripts/bootstrap installs)";
            return;
        }
        if (!m_folder.isValid()) {
            m_why = "no temporary folder";
            return;
        }
        QProcess compile;
        compile.start(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                  QStringLiteral("UTF-8"), m_folder.filePath(QStringLiteral("de_DE.UTF-8"))});
        if (!compile.waitForFinished(60000) || compile.exitCode() != 0) {
            m_why = "localedef could not make de_DE.UTF-8: " + compile.readAllStandardError().toStdString();
            return;
        }
        qputenv("LOCPATH", m_folder.path().toLocal8Bit());
        m_set = true;
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            m_why = "the compiled locale could not be set";
            return;
        }
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        m_ok = std::string(probe) == "0,5";
        if (!m_ok)
            m_why = "the locale in force does not write a decimal comma";
    }
    ~DecimalCommaLocale() {
        if (m_set) {
            std::setlocale(LC_ALL, m_before.c_str());
            qunsetenv("LOCPATH");
        }
    }
    // The decimal-comma locale is in force.
    bool Ok() const { return m_ok; }
    const std::string& Why() const { return m_why; }

private:
    std::string m_before;
    QTemporaryDir m_folder;
    std::string m_why;
    bool m_set = false;
    bool m_ok = false;

    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
};
