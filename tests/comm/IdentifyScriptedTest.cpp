// Identification against scripted instruments: the identity each kind of answer gives, the commands sent
// for it, the older identification queries, the failures and the trace regions.
#include "support/ScriptedDevice.h"

#include "IdentifyExpectations.h"
#include "TestText.h"

#include "comm/Device.h"
#include "framework/Clock.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

// One of the maker's oscilloscopes in header mode SHORT. The automation queries are answered too, so the
// same script serves a Kivo instrument once its private identification says so.
void ScriptMaker(ScriptedDevice& d, const QByteArray& idn, const QByteArray& privateId,
                 const QByteArray& options = "*OPT MC0,FD0 \n") {
    d.Answer("*IDN?", idn);
    d.Answer("*opt?", options);
    d.Answer("$$OP_PRESENT? HW", "0\n");
    d.Answer("CHDR?", "CHDR SHORT\n");
    d.Answer("CHDR OFF;$$SY_MEMORY_INFO?", "8,16,4\n");
    d.Answer("CHDR OFF;$$IDN?", privateId);
    d.Answer("VBS? 'return = app.InstrumentFamily'", "Scope\n");
    d.Answer("CHDR OFF;VBS? 'return = app.ExecsNameCx'", "C1,C2,C3,C4\n");
    d.Answer("VBS? 'return = app.ExecsNameFx'", "F1,F2,F3,F4");
    d.Answer("VBS? 'return = app.Math.F1.Alias'", "Sum\n");
    d.Answer("VBS? 'return = app.Math.F2.Alias'", "\n");
    d.Answer("VBS? 'return = app.Math.F3.Alias'", "Diff\r\n");
    d.Answer("VBS? 'return = app.Math.F4.Alias'", "");
    d.Answer("VBS? 'return = app.ExecsNamePx'", "P1,P2,P3,P4,P5,P6,P7,P8");
    d.Answer("VBS? 'return = app.ExecsNameMx'", "M1,M2");
    d.Answer("VBS? 'return = app.ExecsNameQx'", "Q1");
    d.Answer("$$OP_PRESENT? OS STD", "1\n");
    d.Answer("CHDR OFF;VBS? 'return = app.FirmwareVersion'", "9.4.0.21qhrn (build 5)\n");
    d.Answer("VBS? 'return = app.Utility.Remote.HostName'", "lab-scope\n");
    d.Answer("*STB?", "0\n");
}

const QByteArray kClassicIdn = "VELMAR,R8234,R8234-00123,9.2.0\n";
const QByteArray kClassicPrivate = "VELMAR,R8234,R8234-00123,9.2.0,BUILD 1234\n";

// What a classic instrument is sent, with its header mode saved and restored around each fixed-form query.
const QStringList kClassicCommands = QStringList{"<clear 0>"} + ClassicIdentifyCommands("CHDR SHORT");

// The settle time before the first query passes at once.
class IdentifyScripted : public ::testing::Test {
protected:
    FakeClock clock;
};

bool SentAny(const ScriptedDevice& d, const char* prefix) {
    for (const QString& command : d.Writes())
        if (command.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

struct MakerCase {
    const char* idn;
    const char* privateId;
    const char* options;
    int kivoBefore; // IsKivoScope from an earlier identification or the profile
    const char* model;
    int family;
    int color;
    int massStorage;
    int build;
    bool automation; // the VBS queries were sent
};

// The model text, the family, and the colour and mass-storage rules of the maker's oscilloscopes.
TEST_F(IdentifyScripted, MakerOscilloscopes) {
    const MakerCase cases[] = {
        {"VELMAR,R8234,SN1,9.2.0\n", "VELMAR,R8234,SN1,9.2.0,BUILD 1234\n", "*OPT MC0,FD0 \n", 0, "R8234", 0,
         0, 1, 1234, false},
        {"VELMAR,R8234,SN1,9.2.0\n", "x,build 77\n", "*OPT MC0,KTRZ\n", 0, "R8234", 0, 1, 1, 77, false},
        {"VELMAR,R8234,SN1,9.2.0\n", "x\n", "0\n", 1, "R8234", 0, 1, 1, -1, false},
        {"VELMAR,R8 234,SN1,9.2.0\n", "x\n", "0\n", 0, "R8", 0, 0, 1, -1, false},
        {"Velmar,R9100_A B,SN1,9.2.0\n", "x\n", "0\n", 0, "R9100", 0, 0, 1, -1, false},
        {"VELMAR,RKA-200,SN1,9.2.0\n", "x\n", "0\n", 0, "RKA-200", 0, 0, 1, -1, false},
        // Family 1 without the private Kivo mark: colour and mass storage follow version and build.
        {"VELMAR,OS1234_x,SN1,0.90\n", "X,BUILD 37362\n", "0\n", 0, "OS1234", 1, 1, 1, 37362, false},
        {"VELMAR,OS1234_x,SN1,0.90\n", "X,BUILD 37361\n", "*OPT KTRZ\n", 1, "OS1234", 1, 0, 0, 37361, false},
        {"VELMAR,RKA900,SN1,1.3\n", "X\n", "0\n", 0, "RKA900", 1, 1, 1, -1, false},
        {"VELMAR,RKA900,SN1,1.2\n", "X\n", "0\n", 0, "RKA900", 1, 0, 0, -1, false},
        {"VELMAR,RKA900,SN1,1.2\n", "X,BUILD 99999\n", "0\n", 0, "RKA900", 1, 0, 0, 99999, false},
        {"VELMAR,BR620,SN1,1.3.0\n", "VELMAR,BR620,KIVO,BUILD 12\n", "0\n", 0, "BR620", 1, 1, 1, 12, true},
    };
    for (const MakerCase& c : cases) {
        SCOPED_TRACE(c.idn);
        ScriptedDevice d(BUS_GPIB0);
        d.IsKivoScope = c.kivoBefore;
        ScriptMaker(d, c.idn, c.privateId, c.options);
        d.Identify(0, 1.0f, 0);
        EXPECT_EQ(d.Model, QString::fromLatin1(c.model));
        EXPECT_EQ(d.ModelFamily, c.family);
        EXPECT_EQ(d.IsColorScope, c.color);
        EXPECT_EQ(d.IsMassStorageCapable, c.massStorage);
        EXPECT_EQ(d.BuildNumber, c.build);
        EXPECT_EQ(SentAny(d, "VBS?") || SentAny(d, "CHDR OFF;VBS?"), c.automation);
        EXPECT_EQ(d.Alive, 1);
        EXPECT_EQ(d.CanTest, 1);
        EXPECT_EQ(d.SerialNumber, QStringLiteral("SN1"));
        EXPECT_EQ(d.ProcessorMemory, 8);
        EXPECT_EQ(d.AcquisitionMemory, 16);
        EXPECT_EQ(d.Channels, 4);
        // Only family 1 is asked for its status byte.
        EXPECT_EQ(d.Writes().last() == QLatin1String("*STB?"), c.family == FAMILY_KIVO);
    }
}

TEST_F(IdentifyScripted, ClassicInstrument) {
    ScriptedDevice d(BUS_GPIB0);
    d.ModelFamily = FAMILY_UNKNOWN;
    ScriptMaker(d, kClassicIdn, kClassicPrivate);
    d.Identify(0, 1.0f, 0);
    EXPECT_EQ(Text(d.Writes()), Text(kClassicCommands));
    EXPECT_EQ(d.Options, QStringLiteral("MC0,FD0"));
    EXPECT_EQ(d.FirmwareVersion, QStringLiteral("9.2.0"));
    EXPECT_EQ(d.FirmwareVersionNumber, 90200);
    EXPECT_EQ(d.SerialNumber, QStringLiteral("R8234-00123"));
    EXPECT_EQ(d.ModelFamily, FAMILY_CLASSIC);
}

// A family of 2 kept from the profile must not stop an instrument that now answers as a classic one from
// being asked for its options and from having its header mode saved and restored.
TEST_F(IdentifyScripted, MemoryFigures) {
    struct Case {
        const char* reply;
        int processor, acquisition, channels;
    } cases[] = {
        {"8,16,4\n", 8, 16, 4},
        {" 8, 16,2", 8, 16, 2},
        {"8,16\n", 8, 16, 0},
        {"8;16,4", 8, 0, 0},
        {"", 0, 0, 0},
        {"MEM", 0, 0, 0},
        {"99999999999,1,-2", INT_MAX, 1, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ScriptedDevice d(BUS_GPIB0);
        ScriptMaker(d, kClassicIdn, kClassicPrivate);
        d.ReplaceAnswer("CHDR OFF;$$SY_MEMORY_INFO?", c.reply);
        d.Identify(0, 1.0f, 0);
        EXPECT_EQ(d.ProcessorMemory, c.processor);
        EXPECT_EQ(d.AcquisitionMemory, c.acquisition);
        EXPECT_EQ(d.Channels, c.channels);
        EXPECT_EQ(d.Alive, 1);
    }
}

TEST_F(IdentifyScripted, StaleQuillonFamilyIsQueriedAsClassic) {
    ScriptedDevice d(BUS_GPIB0);
    d.ModelFamily = FAMILY_QUILLON;
    ScriptMaker(d, kClassicIdn, kClassicPrivate, "*OPT MC0,KTRZ\n");
    d.Identify(0, 1.0f, 0);
    EXPECT_EQ(Text(d.Writes()), Text(kClassicCommands));
    EXPECT_EQ(d.Options, QStringLiteral("MC0,KTRZ"));
    EXPECT_EQ(d.IsColorScope, 1);
    EXPECT_EQ(d.ModelFamily, FAMILY_CLASSIC);
    EXPECT_EQ(d.IsMassStorageCapable, 1);
    EXPECT_EQ(d.Alive, 1);

    // Also when a later query fails: the family no longer says Quillon, and the header mode is back.
    ScriptedDevice f(BUS_GPIB0);
    f.ModelFamily = FAMILY_QUILLON;
    ScriptMaker(f, kClassicIdn, kClassicPrivate);
    f.FailRead("CHDR OFF;$$SY_MEMORY_INFO?");
    f.Identify(0, 1.0f, 0);
    EXPECT_EQ(f.ModelFamily, FAMILY_CLASSIC);
    EXPECT_EQ(f.Writes().last(), QStringLiteral("CHDR SHORT"));
}

TEST_F(IdentifyScripted, KivoInstrument) {
    ScriptedDevice d(BUS_NET, QStringLiteral("10.0.0.5"));
    ScriptMaker(d, "VELMAR,BR620,BR620-0042,9.4.0\n", "VELMAR,BR620,BR620-0042,9.4.0,KIVO,BUILD 40001\n");
    d.Identify(0, 1.0f, 0);
    const QStringList expected = QStringList{"<clear 0>"} + KivoIdentifyCommands("CHDR SHORT");
    EXPECT_EQ(Text(d.Writes()), Text(expected));
    // The firmware text is the automation query's, cut at its tail; the number stays that of "*IDN?".
    EXPECT_EQ(
        Text(Identity(d)),
        "BR620 sn=BR620-0042 fw=9.4.0.21/90400 family=1 options=MC0,FD0 build=40001 memory=8/16/4 channels=4 "
        "color=1 mass=1 kivo=1 test=1 alive=1");
    EXPECT_EQ(Text(KivoValues(d)),
              "family=scope\\n host=lab-scope counts=4/4/8/2/1 math=F1=Sum,F2=F2,F3=Diff,F4=F4");
}

TEST_F(IdentifyScripted, QuillonIsSentNothingAfterIdn) {
    struct Case {
        const char* idn;
        int channels;
    } cases[] = {
        {"VELMAR,QL304,QL304-77,2.1.0\n", 4},
        {"VELMAR,QL304,QL304-77,2.1.0", 4},
        {"VELMAR,QL302,QL302-77,2.1.0\n", 2},
        {"VELMAR,QL302_B,QL302-77\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idn);
        ScriptedDevice d(BUS_GPIB0);
        ScriptMaker(d, c.idn, "x\n");
        d.Identify(0, 1.0f, 0);
        EXPECT_EQ(Text(d.Writes()), Text({"<clear 0>", "*IDN?"}));
        EXPECT_EQ(d.ModelFamily, FAMILY_QUILLON);
        EXPECT_EQ(d.NbChannels, c.channels);
        EXPECT_EQ(d.Channels, c.channels);
        EXPECT_EQ(d.IsMassStorageCapable, 0);
        EXPECT_EQ(d.IsColorScope, 1);
        EXPECT_EQ(d.CanTest, 1);
        EXPECT_EQ(d.Alive, 1);
        EXPECT_EQ(d.SerialNumber, QStringLiteral("QL30%1-77").arg(c.channels));
        EXPECT_TRUE(d.Options.isEmpty());
    }
}

// Instruments that answer "*IDN?" properly but are not the maker's oscilloscopes get no further query.
TEST_F(IdentifyScripted, OtherInstrumentsAreAliveWithoutTest) {
    struct Case {
        const char* idn;
        const char* model;
        int canTest;
    } cases[] = {
        {"OTHERCO,DSO9000,SN77,1.0\n", "DSO9000", 0},
        {"velmar,R8234,SN1,9.2.0\n", "R8234", 0}, // the maker's name is matched as written only
        {"VELMAR,YW100,SN1,1.0\n", "YW100", 0},
        {"VELMAR,R6200,SN1,1.0\n", "R6200", 0},
        {"VELMAR,R7010,SN1,1.0\n", "R7010", 0},
        {"NOCOMMAS-AT-ALL\n", "Unknown", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idn);
        ScriptedDevice d(BUS_GPIB0);
        d.ModelFamily = FAMILY_KIVO; // kept as it was: these replies decide no family
        ScriptMaker(d, c.idn, "x\n");
        d.Identify(0, 1.0f, 0);
        EXPECT_EQ(Text(d.Writes()), Text({"<clear 0>", "*IDN?", "*STB?"}));
        EXPECT_EQ(d.Model, QLatin1String(c.model));
        EXPECT_EQ(d.Alive, 1);
        EXPECT_EQ(d.CanTest, c.canTest);
        EXPECT_EQ(d.ModelFamily, FAMILY_KIVO);
    }
}

struct FallbackCase {
    const char* name;
    const char* idn;     // reply to "*IDN?" (at most 5 characters once its line feed is cut)
    const char* id;      // reply to "ID?", nullptr for none
    const char* sf11;    // reply to "SF11,QU", nullptr for none
    const char* failing; // a command whose write fails, or nullptr
    const char* model;
    int alive;
    QStringList commands; // after the clear and "*IDN?"
};

TEST_F(IdentifyScripted, OlderIdentificationQueries) {
    const QStringList idThenSf11 = {"<remote>", "CLR", "ID?", "<remote>", "SF11,QU"};
    const FallbackCase cases[] = {
        {"ID? names the model", "", "SCOPE7 \r\n", nullptr, nullptr, "SCOPE7", 1, {"<remote>", "CLR", "ID?"}},
        {"five characters", "ABCDE\n", "X1", nullptr, nullptr, "X1", 1, {"<remote>", "CLR", "ID?"}},
        {"MARC", "", "", "QU2022-rest", nullptr, "MARC2022", 1, idThenSf11},
        {"switch", "", "", "xMODEL 7001 v2", nullptr, "7001 Switch", 1, idThenSf11},
        {"anything else", "", "", "?", nullptr, "Unknown", 1, idThenSf11},
        {"silent", "", "", "", nullptr, "Unknown", 0, idThenSf11},
        {"CLR refused", "", nullptr, nullptr, "CLR", "", 0, {"<remote>", "CLR"}},
        {"SF11 refused", "", "", nullptr, "SF11,QU", "Unknown", 0, idThenSf11},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDevice d(BUS_GPIB0);
        d.EmptyReadSucceeds = true;
        d.SerialNumber = QStringLiteral("stale");
        d.Answer("*IDN?", c.idn);
        if (c.id)
            d.Answer("ID?", c.id);
        if (c.sf11)
            d.Answer("SF11,QU", c.sf11);
        if (c.failing)
            d.FailWrite(c.failing);
        d.Identify(0, 1.0f, 0);
        EXPECT_EQ(Text(d.Writes()), Text(QStringList({"<clear 0>", "*IDN?"}) + c.commands));
        EXPECT_EQ(d.Model, QLatin1String(c.model));
        EXPECT_EQ(d.Alive, c.alive);
        EXPECT_EQ(d.CanTest, 0);
        EXPECT_TRUE(d.SerialNumber.isEmpty());
        EXPECT_EQ(d.GetTimeout(), 10.0f);
    }

    // Skipped, a short reply leaves the identity cleared and nothing more is sent.
    ScriptedDevice skip(BUS_GPIB0);
    skip.EmptyReadSucceeds = true;
    skip.Model = QStringLiteral("old");
    skip.Alive = 1;
    skip.Answer("*IDN?", "AB\n");
    skip.Answer("ID?", "SCOPE7");
    skip.Identify(0, 1.0f, 1);
    EXPECT_EQ(Text(skip.Writes()), Text({"<clear 0>", "*IDN?"}));
    EXPECT_TRUE(skip.Model.isEmpty());
    EXPECT_EQ(skip.Alive, 0);

    // Six characters are an "*IDN?" answer already.
    ScriptedDevice six(BUS_GPIB0);
    six.EmptyReadSucceeds = true;
    six.Answer("*IDN?", "ABCDEF\n");
    six.Identify(0, 1.0f, 0);
    EXPECT_EQ(Text(six.Writes()), Text({"<clear 0>", "*IDN?"}));
    EXPECT_EQ(six.Model, QStringLiteral("Unknown"));
    EXPECT_EQ(six.Alive, 1);
}

// A failed exchange clears the identity, puts the caller's time-out back and leaves the header mode as
// the instrument had it. A reply that the time-out cut short is such a failure too, although the bus
// delivers its first bytes as a successful read: no part of it becomes the identity.
TEST_F(IdentifyScripted, FailuresClearIdentityAndRestoreTimeout) {
    enum Fault { WRITE, READ, CUT_SHORT };
    struct Case {
        const char* command;
        Fault fault;
        QStringList tail;
    } cases[] = {
        {"*IDN?", WRITE, {"<clear 0>", "*IDN?"}},
        {"*IDN?", READ, {"<clear 0>", "*IDN?"}},
        {"*IDN?", CUT_SHORT, {"<clear 0>", "*IDN?"}},
        {"CHDR OFF;$$SY_MEMORY_INFO?", READ, {"CHDR?", "CHDR OFF;$$SY_MEMORY_INFO?", "CHDR SHORT"}},
        {"CHDR OFF;$$SY_MEMORY_INFO?", CUT_SHORT, {"CHDR?", "CHDR OFF;$$SY_MEMORY_INFO?", "CHDR SHORT"}},
        {"CHDR OFF;$$IDN?", WRITE, {"CHDR?", "CHDR OFF;$$IDN?", "CHDR SHORT"}},
        {"CHDR OFF;$$IDN?", CUT_SHORT, {"CHDR?", "CHDR OFF;$$IDN?", "CHDR SHORT"}},
        {"CHDR OFF;VBS? 'return = app.FirmwareVersion'",
         READ,
         {"CHDR OFF;VBS? 'return = app.FirmwareVersion'"}},
        {"CHDR OFF;VBS? 'return = app.FirmwareVersion'",
         CUT_SHORT,
         {"CHDR OFF;VBS? 'return = app.FirmwareVersion'"}},
        {"VBS? 'return = app.Utility.Remote.HostName'",
         READ,
         {"VBS? 'return = app.Utility.Remote.HostName'"}},
        {"VBS? 'return = app.Utility.Remote.HostName'",
         CUT_SHORT,
         {"VBS? 'return = app.Utility.Remote.HostName'"}},
        {"ID?", READ, {"<remote>", "CLR", "ID?"}},
        {"ID?", CUT_SHORT, {"<remote>", "CLR", "ID?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " fault " << c.fault);
        ScriptedDevice d(BUS_GPIB0);
        ScriptMaker(d, "VELMAR,BR620,SN1,9.4.0\n", "VELMAR,BR620,KIVO,BUILD 40001\n");
        d.Answer("ID?", "SCOPE7\n");
        if (QByteArray(c.command) == "ID?")
            d.ReplaceAnswer("*IDN?", "\n");
        d.EmptyReadSucceeds = QByteArray(c.command) == "ID?";
        d.Model = QStringLiteral("old");
        d.Alive = 1;
        d.CanTest = 1;
        if (c.fault == WRITE)
            d.FailWrite(c.command);
        else if (c.fault == READ)
            d.FailRead(c.command);
        else
            d.CutShort(c.command, 4);
        d.Identify(0, 2.5f, 0);
        EXPECT_EQ(Text(d.Writes().mid(d.Writes().size() - c.tail.size())), Text(c.tail));
        EXPECT_TRUE(d.Model.isEmpty());
        EXPECT_TRUE(d.SerialNumber.isEmpty());
        EXPECT_TRUE(d.HostName.isEmpty());
        EXPECT_EQ(d.ProcessorMemory + d.AcquisitionMemory + d.Channels, 0);
        EXPECT_EQ(d.BuildNumber, -1);
        EXPECT_EQ(d.Alive, 0);
        EXPECT_EQ(d.CanTest, 0);
        EXPECT_EQ(d.Timeouts(), (QList<float>{2.5f, 10.0f}));
        EXPECT_EQ(d.GetTimeout(), 10.0f);
        // Every saved header mode was taken off again: a stray restore sends nothing.
        const qsizetype sent = d.Writes().size();
        d.ModelFamily = FAMILY_CLASSIC;
        d.PopHeaderMode();
        EXPECT_EQ(d.Writes().size(), sent);
    }
}

// The replies whose failure the identification survives: cut short, each counts as no reply, so the
// value it gives is the one a silent instrument gives, never a part of the answer.
TEST_F(IdentifyScripted, CutShortRepliesItSurvivesGiveNothing) {
    struct Case {
        const char* command;
        int bytes;
        QString (*value)(const ScriptedDevice&);
        const char* expected;
    } cases[] = {
        {"*opt?", 9, [](const ScriptedDevice& d) { return d.Options; }, ""},
        {"VBS? 'return = app.InstrumentFamily'", 3,
         [](const ScriptedDevice& d) { return d.InstrumentFamily; }, ""},
        {"VBS? 'return = app.Math.F1.Alias'", 2,
         [](const ScriptedDevice& d) { return d.MathNamePairs.value(0).Alias; }, "F1"},
        {"CHDR OFF;VBS? 'return = app.ExecsNameCx'", 5,
         [](const ScriptedDevice& d) { return QString::number(d.NbChannels); }, "0"},
        {"*STB?", 1, [](const ScriptedDevice& d) { return QString::number(d.Alive); }, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ScriptedDevice d(BUS_NET, QStringLiteral("10.0.0.5"));
        ScriptMaker(d, "VELMAR,BR620,SN1,9.4.0\n", "VELMAR,BR620,KIVO,BUILD 40001\n");
        d.CutShort(c.command, c.bytes);
        d.Identify(0, 1.0f, 0);
        EXPECT_EQ(c.value(d), QLatin1String(c.expected));
        EXPECT_EQ(d.Model, QStringLiteral("BR620")); // the rest of the identity stands
        EXPECT_EQ(d.HostName, QStringLiteral("lab-scope"));
    }
}

// "*STB?" decides whether a family-1 instrument is alive, however the bus delivers the status byte.
TEST_F(IdentifyScripted, StatusByteDecidesKivoAlive) {
    struct Case {
        const char* reply; // nullptr: no reply
        int alive;
    } cases[] = {
        {"0\n", 1}, {"112\n", 1}, {"*STB 0\n", 1}, {"*STB 112\r\n", 1},
        {"16", 1},  {"", 0},      {nullptr, 0},    {"1234\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply ? c.reply : "(none)");
        ScriptedDevice d(BUS_NET, QStringLiteral("10.0.0.5"));
        ScriptMaker(d, "VELMAR,OS1234,SN1,1.3\n", "x\n");
        if (c.reply)
            d.ReplaceAnswer("*STB?", c.reply);
        else
            d.NoReply("*STB?");
        d.Identify(0, 1.0f, 0);
        EXPECT_EQ(d.Writes().last(), QStringLiteral("*STB?"));
        EXPECT_EQ(d.Alive, c.alive);
        EXPECT_EQ(d.Model, QStringLiteral("OS1234")); // the identity stays either way
    }
}

TEST_F(IdentifyScripted, LocalPseudoDeviceAndInvalidBus) {
    ScriptedDevice local(BUS_GPIB0, QStringLiteral("0"));
    local.Alive = 1;
    local.Identify(0, 1.0f, 0);
    EXPECT_TRUE(local.Writes().isEmpty());
    EXPECT_EQ(local.Model, QStringLiteral("Windows"));
    EXPECT_EQ(local.ModelFamily, FAMILY_LOCAL);
    EXPECT_EQ(local.IsMassStorageCapable, 0);
    EXPECT_EQ(local.Alive, 0);
    EXPECT_EQ(local.GetTimeout(), 0.001f); // kept afterwards

    ScriptedDevice invalid(BUS_INVALID, QStringLiteral("5"));
    invalid.Model = QStringLiteral("old");
    invalid.Alive = 1;
    invalid.Identify(0, 1.0f, 0);
    EXPECT_TRUE(invalid.Writes().isEmpty());
    EXPECT_TRUE(invalid.Timeouts().isEmpty());
    EXPECT_TRUE(invalid.Model.isEmpty());
    EXPECT_EQ(invalid.Alive, 0);
}

// The clear, the identification's own time-out, and the settle time that only the network does without.
TEST_F(IdentifyScripted, ClearTimeoutAndSettleTime) {
    struct Case {
        int bus;
        int skipClear;
        uint64_t slept;
    } cases[] = {{BUS_GPIB0, 0, 50}, {BUS_RS232, 1, 50}, {BUS_NET_VXI11, 0, 50}, {BUS_NET, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bus);
        const uint64_t before = clock.TotalSlept();
        ScriptedDevice d(c.bus, QStringLiteral("7"));
        d.SetTimeout(3.0f);
        d.ClearTimeouts();
        ScriptMaker(d, kClassicIdn, kClassicPrivate);
        d.Identify(c.skipClear, 5.0f, 0);
        EXPECT_EQ(d.Writes().first(), c.skipClear ? QStringLiteral("*IDN?") : QStringLiteral("<clear 0>"));
        EXPECT_EQ(clock.TotalSlept() - before, c.slept);
        EXPECT_EQ(d.Timeouts(), (QList<float>{5.0f, 3.0f}));
    }
}

// A diagnostic tool that records the regions and messages it is handed.
class RecordingTrace : public TraceComponent {
public:
    explicit RecordingTrace(QStringList* events) : m_events(events) {}
    TraceResult RegisterLabel(const QString& label, int* id) override {
        m_labels << label;
        *id = static_cast<int>(m_labels.size()) - 1;
        return TRACE_OK;
    }
    TraceResult LogEvent(int id, quintptr, int kind, int) override {
        const char* kinds[] = {"", "message ", "enter ", "exit "};
        *m_events << QLatin1String(kinds[kind]) + m_labels.value(id);
        return TRACE_OK;
    }
    TraceResult IsTracingEnabled(bool* enabled) override {
        *enabled = true;
        return TRACE_OK;
    }

private:
    QStringList* m_events;
    QStringList m_labels;
};

TEST_F(IdentifyScripted, TraceRegions) {
    QStringList events;
    CTraceClient::SetComponentFactory([&events] { return std::make_unique<RecordingTrace>(&events); });
    {
        ScriptedDevice d(BUS_GPIB0);
        ScriptMaker(d, "VELMAR,BR620,SN1,9.4.0\n", "VELMAR,BR620,KIVO,BUILD 40001\n");
        d.Identify(0, 1.0f, 0);
    }
    {
        ScriptedDevice d(BUS_GPIB0);
        d.EmptyReadSucceeds = true;
        d.Answer("*IDN?", "");
        d.Answer("ID?", "SCOPE7");
        d.Identify(0, 1.0f, 0);
    }
    CTraceClient::SetComponentFactory(nullptr);
    const QStringList expected = {
        "enter CDevice::Identify",
        "enter CDevice::Identify:Check*IDN?",
        "enter CDevice::Identify:GetInfos",
        "message CScopeDisplayDoc::ReadNewImage:AfterRefreshOptions",
        "message CScopeDisplayDoc::ReadNewImage:AfterMemoryInfos",
        "enter CDevice::Identify:GetKivoInfos",
        "exit CDevice::Identify:GetKivoInfos",
        "exit CDevice::Identify:GetInfos",
        "exit CDevice::Identify:Check*IDN?",
        "exit CDevice::Identify",
        "enter CDevice::Identify",
        "enter CDevice::Identify:Check*ID?",
        "exit CDevice::Identify:Check*ID?",
        "exit CDevice::Identify",
    };
    EXPECT_EQ(Text(events), Text(expected));
}

} // namespace
