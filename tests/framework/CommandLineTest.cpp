// The command line's switches and file name.
#include "framework/CommandLineInfo.h"

#include "QtTestSupport.h"

#include <gtest/gtest.h>

// Table-driven test of how CommandLineInfo::Parse turns an argument list into run flags, a shell
// command and file or printer names. Each row parses into a fresh object, so nothing carries over
// from the row before.
TEST(CommandLine, SwitchesAndFileName) {
    using C = CommandLineInfo;
    // Switches match in either case and after "/" or "-", and an unknown one leaves the defaults.
    // A bare "/" counts as a file name, and of two names the first is kept.
    const struct {
        QStringList args;
        BOOL embedded, automated, splash;
        C::ShellCommand command;
        const char* file;
    } cases[] = {
        {{}, FALSE, FALSE, TRUE, C::FileNew, ""},
        {{"/Embedding"}, TRUE, FALSE, FALSE, C::FileNew, ""},
        {{"-embedding"}, TRUE, FALSE, FALSE, C::FileNew, ""},
        {{"/AUTOMATION"}, FALSE, TRUE, FALSE, C::FileNew, ""},
        {{"/tunbek"}, FALSE, FALSE, TRUE, C::FileNew, ""},
        {{"scope.bmp"}, FALSE, FALSE, TRUE, C::FileOpen, "scope.bmp"},
        {{"/p", "scope.bmp"}, FALSE, FALSE, TRUE, C::FilePrint, "scope.bmp"},
        {{"/Unregserver"}, FALSE, FALSE, TRUE, C::AppUnregister, ""},
        {{"/Regserver"}, FALSE, FALSE, TRUE, C::AppRegister, ""},
        {{"/"}, FALSE, FALSE, TRUE, C::FileOpen, "/"},
        {{"a.bmp", "b.bmp"}, FALSE, FALSE, TRUE, C::FileOpen, "a.bmp"},
    };
    for (const auto& c : cases) {
        C info;
        info.Parse(c.args);
        const std::string name = c.args.join(' ').toStdString();
        EXPECT_EQ(info.m_bRunEmbedded, c.embedded) << name;
        EXPECT_EQ(info.m_bRunAutomated, c.automated) << name;
        EXPECT_EQ(info.m_bShowSplash, c.splash) << name;
        EXPECT_EQ(info.m_nShellCommand, c.command) << name;
        EXPECT_EQ(info.m_fileName, QString::fromUtf8(c.file)) << name;
    }
    // The names after /pt are taken by position, so "Port" arrives only if "Driver" was consumed
    // as a value of its own.
    C printTo;
    printTo.Parse({"/pt", "x.bmp", "Printer", "Driver", "Port"});
    EXPECT_EQ(printTo.m_nShellCommand, C::FilePrintTo);
    EXPECT_EQ(printTo.m_printerName, "Printer");
    EXPECT_EQ(printTo.m_portName, "Port");
}
