// The operations of the device base against a scripted device: the header-mode and byte-order stacks
// and their scope guards, options, status byte, math names, the formatted-write buffer.
#include "support/ScriptedDevice.h"

#include "support/ScriptedPrompter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

// A push asks for the current header setting and remembers the word in the reply; a pop sends that
// word back. Each case lists all the commands sent, so a query or a restore too many fails as
// surely as a missing one.
TEST(Device, HeaderModeStack) {
    const struct {
        const char* name;
        int family;
        // A reply may be the bare word or carry a header, short or long: "SHORT", "CHDR SHORT" and
        // "COMM_HEADER LONG" all yield just the word.
        QList<QByteArray> replies; // answers to "CHDR?", in turn
        int pushes;
        int pops;
        QStringList writes;
    } cases[] = {
        {"quillon sends nothing", FAMILY_QUILLON, {"SHORT\n"}, 1, 1, {}},
        {"pop on an empty stack", FAMILY_CLASSIC, {}, 0, 1, {}},
        {"header in the reply", FAMILY_CLASSIC, {"CHDR SHORT\n"}, 1, 1, {"CHDR?", "CHDR SHORT"}},
        {"long header", FAMILY_KIVO, {"COMM_HEADER LONG\n"}, 1, 1, {"CHDR?", "CHDR LONG"}},
        {"nested, inner first",
         FAMILY_CLASSIC,
         {"OFF\n", "SHORT\n"},
         2,
         2,
         {"CHDR?", "CHDR?", "CHDR SHORT", "CHDR OFF"}},
        // A save that found no word restores nothing, and not the outer setting either.
        {"no word in the reply", FAMILY_CLASSIC, {"LONG\n", "garbage\n"}, 2, 1, {"CHDR?", "CHDR?"}},
        {"no reply at all", FAMILY_CLASSIC, {}, 1, 1, {"CHDR?"}},
    };
    for (const auto& c : cases) {
        ScriptedDevice dev;
        dev.ModelFamily = c.family;
        // The replies are queued before the first push, because each push sends its query and
        // reads the answer at once. In the Quillon case the queued reply is never asked for.
        for (const QByteArray& r : c.replies)
            dev.Answer("CHDR?", r);
        for (int i = 0; i < c.pushes; ++i)
            dev.PushHeaderMode();
        // Restores run in reverse. With the replies OFF and then SHORT, the first pop sends "CHDR
        // SHORT" and the second "CHDR OFF", which leaves the instrument as it was before the outer
        // push.
        for (int i = 0; i < c.pops; ++i)
            dev.PopHeaderMode();
        EXPECT_EQ(dev.Writes(), c.writes) << c.name;
    }
}

TEST(Device, NoWordSaveKeepsOuterEntryForItsOwnRestore) {
    ScriptedDevice dev;
    dev.ModelFamily = FAMILY_CLASSIC;
    dev.Answer("CHDR?", "LONG\n");
    dev.Answer("CHDR?", "?\n");
    dev.PushHeaderMode();
    // This save finds no word in "?", yet it must still take up a level of the stack. Otherwise
    // the first pop would use up the outer LONG and the outer operation would have nothing left to
    // restore.
    dev.PushHeaderMode();
    dev.PopHeaderMode();
    // Forgetting the two queries leaves only what the second pop sends to be compared.
    dev.ClearWrites();
    dev.PopHeaderMode();
    EXPECT_EQ(dev.Writes(), QStringList{"CHDR LONG"});
}

// Works like the header stack, with "CORD?" as the query and HI or LO as the remembered word.
TEST(Device, ByteOrderStack) {
    const struct {
        QByteArray reply;
        QStringList writes;
    } cases[] = {
        {"CORD HI\n", {"CORD?", "CORD HI"}},
        {"LO\n", {"CORD?", "CORD LO"}},
        {"COMM_ORDER LO\n", {"CORD?", "CORD LO"}},
        {"", {"CORD?"}}, // no reply: nothing to restore
    };
    for (const auto& c : cases) {
        ScriptedDevice dev;
        dev.ModelFamily = FAMILY_CLASSIC;
        // When no answer is queued the device stays silent, which stands for a query that got no
        // reply.
        if (!c.reply.isEmpty())
            dev.Answer("CORD?", c.reply);
        dev.PushByteOrder();
        dev.PopByteOrder();
        EXPECT_EQ(dev.Writes(), c.writes) << c.reply.constData();
    }
    ScriptedDevice quillon;
    quillon.ModelFamily = FAMILY_QUILLON;
    quillon.PushByteOrder();
    quillon.PopByteOrder();
    // A Quillon is not even asked for its byte order, so the push and the pop both send nothing.
    EXPECT_TRUE(quillon.Writes().isEmpty());
}

// Returns early, as an operation does on a failed read.
int QueryUnderGuards(CDevice* dev, bool fail) {
    // The order of these two declarations matters: C++ destroys locals in reverse, so the byte
    // order is restored before the header mode, the opposite of the order in which they were
    // saved.
    CSavedHeaderMode header(dev);
    CSavedByteOrder order(dev);
    dev->WriteString("CHDR OFF;WF? DAT1");
    if (fail)
        return 0;
    // Puts the byte order back before the operation is over. The guard's destructor must then do
    // nothing: the expected writes hold "CORD LO" once, ahead of "DONE".
    order.Restore();
    dev->WriteString("DONE");
    return 1;
}

TEST(Device, ScopeGuardsRestoreOnEveryWayOut) {
    for (bool fail : {false, true}) {
        ScriptedDevice dev;
        dev.ModelFamily = FAMILY_CLASSIC;
        dev.Answer("CHDR?", "SHORT\n");
        dev.Answer("CORD?", "LO\n");
        QueryUnderGuards(&dev, fail);
        // Both paths end with the header restored. They differ in the byte order, which is
        // restored by the destructor after a failure and by the explicit call, before "DONE", on
        // success.
        const QStringList expected =
            fail ? QStringList{"CHDR?", "CORD?", "CHDR OFF;WF? DAT1", "CORD LO", "CHDR SHORT"}
                 : QStringList{"CHDR?", "CORD?", "CHDR OFF;WF? DAT1", "CORD LO", "DONE", "CHDR SHORT"};
        EXPECT_EQ(dev.Writes(), expected) << "fail " << fail;
        // Balanced: a further pop has nothing to restore.
        dev.ClearWrites();
        dev.PopHeaderMode();
        dev.PopByteOrder();
        EXPECT_TRUE(dev.Writes().isEmpty());
    }
}

TEST(Device, ScopeGuardOfAQuillonOrAFailedSaveRestoresNothing) {
    ScriptedDevice quillon;
    quillon.ModelFamily = FAMILY_QUILLON;
    { CSavedHeaderMode header(&quillon); }
    EXPECT_TRUE(quillon.Writes().isEmpty());

    ScriptedDevice silent;
    silent.ModelFamily = FAMILY_CLASSIC;
    silent.Answer("CHDR?", "OFF\n");
    silent.Answer("CHDR?", "?\n");
    silent.PushHeaderMode(); // an outer save, which the guard must leave alone
    silent.ClearWrites();
    { CSavedHeaderMode header(&silent); } // its "CHDR?" finds no setting
    // Only the guard's own query was sent. Had its destructor popped the outer entry, a "CHDR OFF"
    // would follow.
    EXPECT_EQ(silent.Writes(), QStringList{"CHDR?"});
}

TEST(Device, RefreshOptions) {
    // The option list loses its "*OPT" header and its trailing blanks and line end, and a bare "0"
    // means no options. HW is added when the second reply says 1, so "0" followed by "1" gives
    // just "HW". A missing second reply adds nothing and is no failure, while a missing option
    // list is one.
    const struct {
        QByteArray options;
        QByteArray hardware;
        bool result;
        const char* expected;
    } cases[] = {
        {"*OPT MC0,FD0 \n", "1\n", true, "MC0,FD0,HW"},
        {"0\n", "$$OP_PRESENT 1\n", true, "HW"},
        {"MC0,FD0\n", "0\n", true, "MC0,FD0"},
        {"KTRZ\r\n", "", true, "KTRZ"},
        {"", "0\n", false, ""},
    };
    for (const auto& c : cases) {
        ScriptedDevice dev;
        dev.ModelFamily = FAMILY_CLASSIC;
        dev.Answer("*opt?", c.options);
        if (!c.hardware.isEmpty())
            dev.Answer("$$OP_PRESENT? HW", c.hardware);
        EXPECT_EQ(dev.RefreshOptions(), c.result) << c.options.constData();
        EXPECT_EQ(dev.Options, c.expected) << c.options.constData();
        // Both questions are sent in every case, even when the first got no answer.
        EXPECT_EQ(dev.Writes(), (QStringList{"*opt?", "$$OP_PRESENT? HW"}));
    }
}

TEST(Device, RefreshOptionsRefusesQuillonAndTheInvalidBus) {
    ScriptedPrompter prompter;
    ScriptedDevice quillon;
    quillon.ModelFamily = FAMILY_QUILLON;
    // A value set beforehand shows that the refusal leaves the options alone and does not clear
    // them.
    quillon.Options = "kept";
    EXPECT_FALSE(quillon.RefreshOptions());
    EXPECT_EQ(quillon.Options, "kept");
    EXPECT_TRUE(quillon.Writes().isEmpty());
    // A Quillon is refused without a word to the user; the invalid bus below is the case that
    // shows a message.
    EXPECT_TRUE(prompter.Texts().isEmpty());

    ScriptedDevice invalid(BUS_INVALID);
    // The answer has to be queued before the call, since the message is shown from within
    // RefreshOptions.
    prompter.Answer(IDOK);
    EXPECT_FALSE(invalid.RefreshOptions());
    EXPECT_TRUE(invalid.Writes().isEmpty());
    EXPECT_EQ(prompter.Texts(),
              QStringList{"Invalid Device Bus\nUse Scope Finder to attach to a scope\nthen try again"});
}

TEST(Device, CheckStatusByte) {
    // The result says whether a status value could be read, not what it was: "0" gives 1 just as
    // "112" does. Silence, a header with no number and the four-digit "1234" give 0.
    const struct {
        QByteArray reply;
        int result;
    } cases[] = {
        {"0\n", 1},          {"32", 1}, {"112\n", 1},  {"*STB 16\n", 1},
        {"*stb 255\r\n", 1}, {"", 0},   {"1234\n", 0}, {"*STB\n", 0},
    };
    for (const auto& c : cases) {
        ScriptedDevice dev;
        if (!c.reply.isEmpty())
            dev.Answer("*STB?", c.reply);
        EXPECT_EQ(dev.CheckStatusByte(), c.result) << c.reply.constData();
        EXPECT_EQ(dev.Writes(), QStringList{"*STB?"});
    }
}

TEST(Device, WaitForOPC) {
    // Only a reply of 1 counts as complete, bare or behind the "*OPC" header. A 0 and silence both
    // give 0, so the caller cannot tell a busy instrument from one that does not answer.
    const struct {
        QByteArray reply;
        int result;
    } cases[] = {{"1\n", 1}, {"*OPC 1\n", 1}, {"0\n", 0}, {"", 0}, {"OPC 1", 0}};
    for (const auto& c : cases) {
        ScriptedDevice dev;
        if (!c.reply.isEmpty())
            dev.Answer("*OPC?", c.reply);
        EXPECT_EQ(dev.WaitForOPC(), c.result) << c.reply.constData();
    }
}

TEST(Device, QueryMathNames) {
    ScriptedDevice dev;
    dev.ModelFamily = FAMILY_KIVO;
    // The first query also switches the reply headers off. Answers are matched to the full text
    // sent, so the prefix has to be part of this one and of none of those that follow.
    dev.Answer("CHDR OFF;VBS? 'return = app.ExecsNameCx'", "C1,C2\n");
    // Four two-character names and three commas, with no line end. The other lists end in one, and
    // both forms must give the right count.
    dev.Answer("VBS? 'return = app.ExecsNameFx'", "F1,F2,F3,F4"); // eleven characters
    dev.Answer("VBS? 'return = app.Math.F1.Alias'", "Sum\r\n");
    // An empty alias is a reply too, and F2 then stands for itself. In the answers around it only
    // the line end is dropped: the blank inside "Ratio A" stays.
    dev.Answer("VBS? 'return = app.Math.F2.Alias'", "\n");
    dev.Answer("VBS? 'return = app.Math.F3.Alias'", "Ratio A\n");
    // F4's alias query gets no reply at all: the name stands in.
    dev.Answer("VBS? 'return = app.ExecsNamePx'", "P1,P2,P3,P4,P5,P6,P7,P8\n");
    dev.Answer("VBS? 'return = app.ExecsNameMx'", "M1,M2,M3,M4\n");
    dev.Answer("VBS? 'return = app.ExecsNameQx'", "");
    dev.Answer("$$OP_PRESENT? OS STD", "$$OP_PRE 1\n");

    // The result comes from the last question, about the STD option, and not from the name lists:
    // the empty reply for the Qx names only sets NbTests to 0.
    EXPECT_EQ(dev.QueryMathNames(), 1);
    EXPECT_EQ(dev.NbChannels, 2);
    EXPECT_EQ(dev.NbFunctions, 4);
    EXPECT_EQ(dev.NbParameters, 8);
    EXPECT_EQ(dev.NbMemories, 4);
    EXPECT_EQ(dev.NbTests, 0);
    ASSERT_EQ(dev.MathNamePairs.size(), 4);
    const char* aliases[] = {"Sum", "F2", "Ratio A", "F4"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dev.MathNamePairs[i].RemoteName, QStringLiteral("F%1").arg(i + 1));
        EXPECT_EQ(dev.MathNamePairs[i].Alias, aliases[i]);
    }
    // The alias queries come straight after the list of functions, one for each name found in it,
    // and before the remaining lists are asked for.
    EXPECT_EQ(dev.Writes(), (QStringList{
                                "CHDR OFF;VBS? 'return = app.ExecsNameCx'",
                                "VBS? 'return = app.ExecsNameFx'",
                                "VBS? 'return = app.Math.F1.Alias'",
                                "VBS? 'return = app.Math.F2.Alias'",
                                "VBS? 'return = app.Math.F3.Alias'",
                                "VBS? 'return = app.Math.F4.Alias'",
                                "VBS? 'return = app.ExecsNamePx'",
                                "VBS? 'return = app.ExecsNameMx'",
                                "VBS? 'return = app.ExecsNameQx'",
                                "$$OP_PRESENT? OS STD",
                            }));
}

TEST(Device, QueryMathNamesStandardOptionReplies) {
    // Matching is strict about what surrounds the 1. One line end may follow it, but a blank or a
    // second line end makes the result 0. None of the name queries is answered here, and the
    // option question is still reached.
    const struct {
        QByteArray reply;
        int result;
    } cases[] = {
        {"1\n", 1}, {"1", 1}, {"$$OP_PRE 1\n", 1}, {"$$OP_PRESENT 1\n", 1},
        {"0\n", 0}, {"", 0},  {"1 \n", 0},         {"1\n\n", 0},
    };
    for (const auto& c : cases) {
        ScriptedDevice dev;
        if (!c.reply.isEmpty())
            dev.Answer("$$OP_PRESENT? OS STD", c.reply);
        EXPECT_EQ(dev.QueryMathNames(), c.result) << c.reply.constData();
    }
    ScriptedDevice quillon;
    quillon.ModelFamily = FAMILY_QUILLON;
    EXPECT_EQ(quillon.QueryMathNames(), 0);
    EXPECT_TRUE(quillon.Writes().isEmpty());
}

TEST(Device, FormattedWriteIsCutAtTheBufferSize) {
    ScriptedDevice dev;
    // Has to be longer than DEVICE_FORMAT_BUFFER, or nothing would be cut and the comparison below
    // would fail.
    const std::string long9000(9000, 'x');
    dev.WriteString("%s", long9000.c_str());
    // The text is cut to exactly the buffer size: no character is lost to a terminator, and the
    // part that fits is still sent.
    EXPECT_EQ(dev.LastSent(), QByteArray(DEVICE_FORMAT_BUFFER, 'x'));
    // A write after the cut one is whole again, and the doubled percent sign comes out as a single
    // one.
    dev.WriteString("DISP %d%%", 50);
    EXPECT_EQ(dev.LastSent(), "DISP 50%");
}

// The program runs in the user's locale (Qt sets the C library's from the environment), and a decimal
// comma in a command is one no instrument reads. No decimal-comma locale is installed on a plain system,
// so the test compiles one into a folder of its own and points the C library at it.
TEST(Device, CommandNumbersKeepTheDecimalPointUnderADecimalCommaLocale) {
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty() || !QFile::exists(QStringLiteral("/usr/share/i18n/locales/de_DE")))
        GTEST_SKIP() << "needs localedef and the locale sources in /usr/share/i18n (Debian package "
                        "'locales', which scripts/bootstrap installs)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess compile;
    // The output folder must carry the name later passed to setlocale, because the C library looks
    // for a folder of that name under LOCPATH.
    compile.start(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                              QStringLiteral("UTF-8"), folder.filePath(QStringLiteral("de_DE.UTF-8"))});
    if (!compile.waitForFinished(60000) || compile.exitCode() != 0)
        GTEST_SKIP() << "localedef could not make de_DE.UTF-8: "
                     << compile.readAllStandardError().toStdString();

    // Copied into a string because the C library may overwrite the text it returned at the next
    // setlocale call.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // Must be set before the locale is selected, since the C library looks at LOCPATH while it
    // loads one.
    qputenv("LOCPATH", folder.path().toLocal8Bit());
    // Undoes both changes on every way out, including the early return of a failed ASSERT, so
    // later tests do not run with a decimal comma. It is declared after the folder and so runs
    // before the folder is deleted.
    struct Restore {
        std::string locale;
        ~Restore() {
            std::setlocale(LC_ALL, locale.c_str());
            qunsetenv("LOCPATH");
        }
    } restore{before};
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5"); // the locale in force does write a decimal comma

    ScriptedDevice dev;
    dev.WriteString("$$SY_FP %f,%f", 0.5, 0.25);
    // The one comma here belongs to the command and separates the two numbers. With the locale's
    // own format it would read "0,500000,0,250000", which cannot be split again.
    EXPECT_EQ(dev.LastSent(), "$$SY_FP 0.500000,0.250000");
    dev.WriteStringNOEOI("TDIV %gS;OFST %.3eV", 2.5e-6, -1.25);
    EXPECT_EQ(dev.LastSent(), "TDIV 2.5e-06S;OFST -1.250e+00V");
    // The program's own locale is left as it was.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    // Fails if the writes switched the locale and did not switch it back.
    EXPECT_STREQ(probe, "0,5");
}

TEST(Device, TimeoutAndAddressNumber) {
    ScriptedDevice dev;
    EXPECT_FLOAT_EQ(dev.GetTimeout(), 10.0f);
    // SetTimeout returns the value it replaces, so a caller can keep it and put it back
    // afterwards.
    EXPECT_FLOAT_EQ(dev.SetTimeout(5.0f), 10.0f);
    EXPECT_FLOAT_EQ(dev.GetTimeout(), 5.0f);

    // Takes the number at the start of the address: a leading blank is skipped and reading stops
    // at the first other character, so "3x" gives 3. Text without a number gives 0, and a value
    // too large for an int stops at INT32_MAX.
    const struct {
        const char* address;
        int number;
    } cases[] = {{"12", 12}, {" 7", 7}, {"3x", 3}, {"", 0}, {"host", 0}, {"99999999999", INT32_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(ScriptedDevice(BUS_GPIB0, c.address).GetAddressNumber(), c.number) << c.address;
}

TEST(Device, ClearIdentityKeepsFamilyCountsAndFlags) {
    ScriptedDevice dev;
    dev.Model = "DX424";
    dev.Options = "MC0";
    dev.FirmwareVersion = "8.6.0";
    dev.FirmwareVersionNumber = 80600;
    dev.HostName = "scope";
    dev.SerialNumber = "123";
    dev.BuildNumber = 40000;
    dev.Alive = dev.CanTest = 1;
    dev.ProcessorMemory = dev.AcquisitionMemory = dev.Channels = 8;
    dev.ModelFamily = FAMILY_KIVO;
    dev.NbFunctions = 8;
    dev.IsColorScope = dev.IsKivoScope = 1;
    // Set to 0 because a new device has 1 here; a reset to the constructor's value would be
    // noticed.
    dev.IsMassStorageCapable = 0;
    dev.InstrumentFamily = "wavex";
    dev.MathNamePairs = {{"F1", "Sum"}};

    dev.ClearIdentity();
    EXPECT_TRUE(dev.Model.isEmpty() && dev.Options.isEmpty() && dev.FirmwareVersion.isEmpty() &&
                dev.HostName.isEmpty() && dev.SerialNumber.isEmpty());
    EXPECT_EQ(dev.FirmwareVersionNumber, 0);
    // Cleared to -1, as in a new device, because 0 would look like a real build number.
    EXPECT_EQ(dev.BuildNumber, -1);
    // Each of these was 1 or 8 before the call, so one left uncleared makes the sum differ from 0.
    EXPECT_EQ(dev.Alive + dev.CanTest + dev.ProcessorMemory + dev.AcquisitionMemory + dev.Channels, 0);
    EXPECT_EQ(dev.ModelFamily, FAMILY_KIVO);
    EXPECT_EQ(dev.NbFunctions, 8);
    EXPECT_EQ(dev.IsColorScope + dev.IsKivoScope, 2);
    EXPECT_EQ(dev.IsMassStorageCapable, 0);
    EXPECT_EQ(dev.InstrumentFamily, "wavex");
    EXPECT_EQ(dev.MathNamePairs.size(), 1);
    // Clearing is local to the object and sends nothing to the instrument.
    EXPECT_TRUE(dev.Writes().isEmpty());
}

TEST(Device, ConstructorDefaultsAndBaseOperations) {
    ScriptedDevice dev;
    EXPECT_EQ(dev.BuildNumber, -1);
    EXPECT_EQ(dev.ModelFamily, FAMILY_UNKNOWN);
    EXPECT_EQ(dev.NbChannels + dev.NbFunctions + dev.NbParameters + dev.NbMemories + dev.NbTests, 20);
    EXPECT_EQ(dev.Enabled, 1);
    // A new device starts with mass storage on and Alive at 0. An entry loaded from a profile that
    // stores neither gets the reverse, so the two sets of defaults must be kept apart.
    EXPECT_EQ(dev.IsMassStorageCapable, 1);
    EXPECT_EQ(dev.Alive + dev.CanTest + dev.PowerOn + dev.IsColorScope + dev.IsKivoScope, 0);
    // What the scripted device does not replace fails quietly, as the base does.
    unsigned short poll[5] = {7, 0, 0, 0, 0};
    // Each of these operations reports failure or absence as 0, so one that reports 1 is enough to
    // fail the sum.
    EXPECT_EQ(dev.SerialPoll(poll) + dev.Init() + dev.Remote() + dev.Local() + dev.LocalAll() +
                  dev.IsPresent() + dev.Configure() + dev.SupportsBinaryTransfers() + dev.OutOfBandCheck() +
                  dev.WaitForSRQ(1.0f),
              0);
    EXPECT_EQ(dev.GetHandle(), -1);
}

} // namespace
