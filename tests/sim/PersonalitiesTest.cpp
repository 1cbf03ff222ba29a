// The simulated instrument's personalities: what each answers to the identification queries in each
// header mode, and how qvsim offers them on its command line.
#include "sim/core/SimInstrument.h"
#include "sim/core/SimPersonalities.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// One row of the table: a new instrument takes the personality, is then put into the given header
// mode and executes the message once.
struct ReplyCase {
    const char* personality;
    SimHeaderMode header;
    const char* message;
    const char* reply; // what Execute returns; "" for no reply at all
};

TEST(SimPersonalities, IdentificationReplies) {
    // A message runs left to right, so a CHDR inside it overrides the row's header mode for what
    // follows: "CHDR OFF;$$SY_MEMORY_INFO?" starts in Short yet answers a bare "8,16,4". Command
    // names match in either case, and the header comes back in capitals ("*opt?" gives "*OPT
    // ..."). "\n" and "" are different results: legacy answers *IDN? with an empty line, silent
    // sends nothing.
    const ReplyCase cases[] = {
        {"classic", SimHeaderMode::Short, "*IDN?", "*IDN VELMAR,R8434,R8434-00517,8.6.0\n"},
        {"classic", SimHeaderMode::Short, "CHDR?", "CHDR SHORT\n"},
        {"classic", SimHeaderMode::Short, "CHDR OFF;$$SY_MEMORY_INFO?", "8,16,4\n"},
        {"classic", SimHeaderMode::Short, "$$SY_MEMORY_INFO?", "$$SY_MEMORY_INFO 8,16,4\n"},
        {"classic", SimHeaderMode::Long, "$$IDN?", "$$IDN VELMAR,R8434,R8434-00517,8.6.0,BUILD 21877\n"},
        {"classic", SimHeaderMode::Off, "VBS? 'return = app.InstrumentFamily'", ""},
        {"classic", SimHeaderMode::Off, "ID?", ""},
        {"kivo", SimHeaderMode::Off, "CHDR OFF;$$IDN?", "VELMAR,BR640,BR640-04711,9.4.0,KIVO,BUILD 40117\n"},
        {"kivo", SimHeaderMode::Short, "VBS? 'return = app.InstrumentFamily'", "VBS Brightline\n"},
        {"kivo", SimHeaderMode::Off, "vbs? 'return = app.Utility.Remote.HostName'", "BR640-LAB\n"},
        {"kivo", SimHeaderMode::Off, "VBS? 'return = app.FirmwareVersion'", "9.4.0\n"},
        {"kivo", SimHeaderMode::Off, "VBS? 'return = app.ExecsNameCx'", "C1,C2,C3,C4\n"}, // still answered
        {"kivo", SimHeaderMode::Off, "VBS? 'return = app.Math.F3.Alias'", "Spectrum\n"},
        {"kivo", SimHeaderMode::Off, "$$OP_PRESENT? OS STD", "1\n"},
        {"kivo", SimHeaderMode::Short, "*opt?", "*OPT KTRZ,HD0\n"},
        {"quillon2", SimHeaderMode::Off, "*IDN?", "VELMAR,QL302,QL302-20931,3.1.2\n"},
        {"quillon4", SimHeaderMode::Off, "*IDN?", "VELMAR,QL304,QL304-20412,3.1.2\n"},
        {"other-maker", SimHeaderMode::Off, "*IDN?", "NORVANE,DSO-5104,NV00231,2.03\n"},
        {"legacy", SimHeaderMode::Off, "*IDN?", "\n"},
        {"legacy", SimHeaderMode::Off, "CLR", ""},
        {"legacy", SimHeaderMode::Off, "ID?", "QV-LEGACY-7 REV 2.1\n"},
        {"legacy", SimHeaderMode::Off, "SF11,QU", "QU2022 REV 1\n"},
        {"silent", SimHeaderMode::Off, "*IDN?", ""},
        {"silent", SimHeaderMode::Short, "CHDR?;*STB?", ""},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(std::string(c.personality) + " " + c.message);
        // A new instrument for each row keeps a CHDR or a personality from leaking into the next
        // one.
        SimInstrument instrument;
        // The header mode is set after the personality, so the row's mode holds whatever the
        // personality chose. ASSERT_TRUE leaves just this lambda: with an unknown name the failure
        // is recorded, the mode stays unset and the row still runs.
        instrument.Update([&](SimState& s) {
            ASSERT_TRUE(ApplySimPersonality(QLatin1String(c.personality), s));
            s.headerMode = c.header;
        });
        EXPECT_EQ(instrument.Execute(c.message).toStdString(), c.reply);
    }

    // The queries a personality does not know are command errors; "CLR" is one, except where known.
    SimInstrument classic;
    classic.Update([](SimState& s) { ApplySimPersonality(QStringLiteral("classic"), s); });
    // Four commands, since the comma in "SF11,QU" separates nothing, and each one adds an error.
    // Properties are matched by their full path: app.HostName is refused although kivo knows
    // app.Utility.Remote.HostName.
    classic.Execute("CLR;ID?;SF11,QU;VBS? 'return = app.HostName'");
    EXPECT_EQ(classic.State().commandErrors, 4);
}

// Names are case-sensitive, a null name is refused, and a refusal returns false before the state
// is touched, which the marker in idn shows.
TEST(SimPersonalities, UnknownNameChangesNothing) {
    SimState state;
    state.idn = "unchanged";
    EXPECT_FALSE(ApplySimPersonality(QStringLiteral("Classic"), state));
    EXPECT_FALSE(ApplySimPersonality(QString(), state));
    EXPECT_EQ(state.idn, QByteArray("unchanged"));
}

TEST(SimPersonalities, ChosenOnTheCommandLine) {
    QProcess help;
    help.start(QStringLiteral(QUORVEX_BIN_DIR "/qvsim"), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QLatin1String("--personality NAME")));
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(SimPersonalities().isEmpty());
    for (const SimPersonality& p : SimPersonalities()) {
        EXPECT_TRUE(text.contains(QLatin1String(p.name))) << p.name;
        EXPECT_TRUE(text.contains(QLatin1String(p.description))) << p.name;
    }

    QProcess unknown;
    // If the bad name were accepted, qvsim would go on serving and the wait below would time out,
    // so finishing at all is part of the check.
    unknown.start(QStringLiteral(QUORVEX_BIN_DIR "/qvsim"),
                  {QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--personality"),
                   QStringLiteral("no-such-scope")});
    ASSERT_TRUE(unknown.waitForFinished(10000));
    EXPECT_EQ(unknown.exitCode(), 2);
    EXPECT_TRUE(
        QString::fromLocal8Bit(unknown.readAllStandardError()).contains(QLatin1String("no-such-scope")));

    // An option without its value ends with the same exit code, 2, as a value that is not known.
    QProcess missing;
    missing.start(QStringLiteral(QUORVEX_BIN_DIR "/qvsim"), {QStringLiteral("--personality")});
    ASSERT_TRUE(missing.waitForFinished(10000));
    EXPECT_EQ(missing.exitCode(), 2);
}

} // namespace
