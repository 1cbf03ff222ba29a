// A decimal-comma locale (de_DE.UTF-8) in force for one test, compiled into a folder of the test's own:
// no such locale is installed on a plain system. The C library's locale and LOCPATH come back when it
// goes.
//
//   DecimalCommaLocale comma;
//   if (!comma.Ready()) GTEST_SKIP() << comma.Why();
//   ... snprintf("%.1f", 0.5) now writes "0,5"
#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <clocale>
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
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            m_why = "the compiled locale could not be set";
    }
    ~DecimalCommaLocale() {
        if (!m_set)
            return;
        std::setlocale(LC_ALL, m_before.c_str());
        qunsetenv("LOCPATH");
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool Ready() const { return m_why.empty(); }
    const std::string& Why() const { return m_why; }

private:
    std::string m_before;
    QTemporaryDir m_folder;
    std::string m_why;
    bool m_set = false;
};
