// The terminal's rules without windows: poll period and gating, the hexadecimal and text layouts, the
// trim of a full pane, titles, line parsing, script lines and directives, the serial-poll texts.
#include "shell/TerminalRules.h"
#include "shell/TerminalSession.h"

#include "QtTestSupport.h"

#include <gtest/gtest.h>

TEST(TerminalRules, PollPeriodFollowsTheRefreshRate) {
    struct Case {
        int rate, period;
    } cases[] = {{3, 333}, {0, 100}, {10, 100}, {100, 10}, {1, 1000}, {-5, 100}, {1000, 1}, {5000, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(PollPeriodMs(c.rate), c.period) << c.rate;
}

TEST(TerminalRules, ForASecondAfterASendAnIdlePollComesSoon) {
    struct Case {
        int period;
        qint64 sinceSend;
        int idle;
    } cases[] = {
        {100, -1, 100},   // nothing sent yet
        {100, 0, 20},     // just sent
        {100, 999, 20},   // the last moment of the second
        {100, 1000, 100}, // the second is over
        {1000, 500, 20},  // a slow refresh rate too
        {10, 500, 10},    // a faster configured period stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdlePollPeriod(c.period, c.sinceSend), c.idle) << c.period << " " << c.sinceSend;
}

TEST(TerminalRules, ThePollReadsOnlyWithTheFocusAutoUpdateAndNotBusy) {
    struct Case {
        bool focus, autoUpdate, busy, data;
        int reads, period;
    } cases[] = {
        {true, true, false, true, 1, 1},    // data came: again in 1 ms
        {true, true, false, false, 1, 250}, // nothing came: the configured period
        {false, true, false, true, 0, 250}, // focus elsewhere: no read at all
        {true, false, false, true, 0, 250}, // auto-update off
        {true, true, true, true, 0, 250},   // a line is being executed
    };
    for (const Case& c : cases) {
        int reads = 0;
        const int period = NextPollPeriod(
            c.focus, c.autoUpdate, c.busy,
            [&] {
                ++reads;
                return c.data;
            },
            250);
        EXPECT_EQ(reads, c.reads) << c.focus << c.autoUpdate << c.busy;
        EXPECT_EQ(period, c.period) << c.focus << c.autoUpdate << c.busy;
    }
}

TEST(TerminalRules, HexDumpLinesHaveTheirExactLayout) {
    QByteArray bytes;
    for (int i = 0; i < 32; ++i)
        bytes.append(
            char(i < 16 ? 'A' + i : (i == 16 ? 0x00 : (i == 17 ? char(0x80) : (i == 18 ? '~' : ' ')))));
    const QString line1 = "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50   ABCDEFGHIJKLMNOP\r\n";
    // 20 bytes: a full line and a line of four, padded by the layout; 0x00 and 0x80 show as '.'.
    EXPECT_EQ(HexDump(bytes.constData(), 20),
              line1 + "00 80 7E 20" + QString(37, ' ') + "  ..~ " + QString(12, ' ') + "\r\n");
    // A multiple of 16 ends with its last full line, never an empty one.
    EXPECT_EQ(HexDump(bytes.constData(), 16), line1);
    EXPECT_EQ(HexDump(bytes.constData(), 32).count("\r\n"), 2);
    EXPECT_EQ(HexDump(bytes.constData(), 32).size(), 2 * 68);
    EXPECT_EQ(HexDump(bytes.constData(), 0), QString());
}

TEST(TerminalRules, ReplyTextEndsItsLineAndStopsAtAZeroByte) {
    struct Case {
        QByteArray bytes;
        int bufferSize;
        QString text;
    } cases[] = {
        {"VELMAR,DX424\n", 516, "VELMAR,DX424\r\n"},
        {"AB\r\n", 516, "AB\r\r\n"}, // as the instrument sent it, with its own CR
        {QByteArray("AB\0CD\n", 6), 516, "AB"},
        {"12345", 6, "12345"},
        {"123456", 6, QString()}, // no room for the terminating zero: nothing shown
        {"\xB5s", 516, QString::fromLatin1("\xB5s")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplyText(c.bytes.constData(), int(c.bytes.size()), c.bufferSize), c.text)
            << c.bytes.constData();
}

TEST(TerminalRules, AFullPaneAsksAndNoStartsAtALineBoundary) {
    EXPECT_FALSE(OutputWouldBeFull(1048000, 573));
    EXPECT_TRUE(OutputWouldBeFull(1048000, 574));
    EXPECT_EQ(OutputGrowthEstimate(600, TERMINAL_FORMAT_TEXT), 600);
    EXPECT_EQ(OutputGrowthEstimate(600, TERMINAL_FORMAT_HEX), 2404);
    EXPECT_EQ(
        OutputFullQuestion(12),
        "Terminal output window is full; 12 lines (~1 million bytes).\n\nPress 'Yes' to move it into the "
        "clipboard.\nPress 'No' to clear the top 50% and continue.");

    // Lines of 99 characters and their line end: the cut at 524,287 falls inside line 5242.
    QString text;
    for (int i = 0; i < 10600; ++i)
        text += QString(99, QChar('a' + i % 26)) + '\n';
    const qsizetype cut = OutputTrimLength(text);
    EXPECT_EQ(cut, 5243 * 100);
    EXPECT_EQ(text[cut - 1], '\n');
    EXPECT_GE(cut, TERMINAL_OUTPUT_TRIM);
    // No line end after the cut: the rest stays whole.
    EXPECT_EQ(OutputTrimLength(QString(TERMINAL_OUTPUT_TRIM + 10, 'x')), TERMINAL_OUTPUT_TRIM);
}

TEST(TerminalRules, TitlesAndSerialPollTexts) {
    EXPECT_EQ(TerminalDocumentTitle("Terminal1"), "Terminal");
    EXPECT_EQ(TerminalDocumentTitle("Terminal12"), "Terminal");
    EXPECT_EQ(TerminalDocumentTitle("inalX"), "inalX"); // "inal" at the start is not cut
    EXPECT_EQ(TerminalTitleFor(1), "Terminal");
    EXPECT_EQ(TerminalTitleFor(0), "Terminal - Auto-refresh OFF !");
    struct Case {
        unsigned short result;
        const char *hex, *binary;
    } cases[] = {{0x41, "0x41", "01000001"},
                 {0xAB, "0xab", "10101011"},
                 {0x1FF, "0xff", "11111111"},
                 {0, "0x00", "00000000"}};
    for (const Case& c : cases) {
        EXPECT_EQ(SerialPollHexText(c.result), c.hex);
        EXPECT_EQ(SerialPollBinaryText(c.result), c.binary);
    }
}

TEST(TerminalLine, RedirectionsAreFoundOutsideQuotesOnly) {
    using R = TerminalRedirection;
    struct Case {
        QString line;
        QList<R> redirections;
        QString remainder;
    } cases[] = {
        {"*IDN?", {}, "*IDN?"},
        {"SETUP <a.bin ENDE", {{R::SendFile, "SETUP ", "a.bin"}}, "ENDE"},
        {"SETUP <   a.bin", {{R::SendFile, "SETUP ", "a.bin"}}, ""},
        {"<a.bin", {{R::SendFile, "", "a.bin"}}, ""},
        {"TRFL? >out.img", {{R::SaveReply, "TRFL? ", "out.img"}}, ""},
        {"A <x B <y C", {{R::SendFile, "A ", "x"}, {R::SendFile, "B ", "y"}}, "C"},
        {"MSG \"a<b>c\"", {}, "MSG \"a<b>c\""},
        {"MSG 'a<b' <f", {{R::SendFile, "MSG 'a<b' ", "f"}}, ""},
        {"MSG \"it's\" <f", {}, "MSG \"it's\" <f"}, // an odd count of "'" inside double quotes still counts
    };
    for (const Case& c : cases) {
        const ParsedTerminalLine parsed = ParseTerminalLine(c.line);
        ASSERT_EQ(parsed.redirections.size(), c.redirections.size()) << c.line.toStdString();
        for (qsizetype i = 0; i < parsed.redirections.size(); ++i) {
            EXPECT_EQ(parsed.redirections[i].kind, c.redirections[i].kind) << c.line.toStdString();
            EXPECT_EQ(parsed.redirections[i].prefix, c.redirections[i].prefix) << c.line.toStdString();
            EXPECT_EQ(parsed.redirections[i].fileName, c.redirections[i].fileName) << c.line.toStdString();
        }
        EXPECT_EQ(parsed.remainder, c.remainder) << c.line.toStdString();
    }
}

TEST(TerminalScript, LinesAndDirectives) {
    EXPECT_EQ(ScriptLines("A\r\nB\rC\nD\n\n\r\nE"), QStringList({"A", "B", "C", "D", "E"}));
    struct Case {
        QString line;
        ScriptDirective::Kind kind;
        int ms;
    } cases[] = {
        {"'Sleep 250", ScriptDirective::Sleep, 250},
        {"'Sleep 100 ' a delay", ScriptDirective::Sleep, 100},
        {"'sleep -40", ScriptDirective::Sleep, 0}, // a negative pause pauses nothing
        {"'sleep x", ScriptDirective::Sleep, 0},
        {"'sleep 99999999999999", ScriptDirective::Sleep, 2147483647},
        {"'sleep250", ScriptDirective::Comment, 0},
        {"'DeviceClear ' clears", ScriptDirective::DeviceClear, 0},
        {"'deviceclearx", ScriptDirective::DeviceClear, 0},
        {"'REFRESH ", ScriptDirective::Refresh, 0},
        {"'refresh", ScriptDirective::Comment, 0}, // without its blank it is a comment
        {"' a comment", ScriptDirective::Comment, 0},
    };
    for (const Case& c : cases) {
        const ScriptDirective d = ParseScriptDirective(c.line);
        EXPECT_EQ(d.kind, c.kind) << c.line.toStdString();
        EXPECT_EQ(d.milliseconds, c.ms) << c.line.toStdString();
    }
}
