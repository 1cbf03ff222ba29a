// CScopeDevice: the definite-length block helpers, and the screen image transfer with its compression
// probe, against a scripted device (read errors, cancels, pass sizes, bus suffixes) and end to end
// against the simulated instrument over ROLP (the command transcripts of each family).
#include "comm/ScopeDevice.h"
#include "comm/NetworkDevice.h"
#include "comm/TraceTool.h"
#include "display/DisplayImageSteps.h"
#include "display/ScreenImage.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SimPersonalities.h"
#include "support/ScriptedPrompter.h"

#include "ScreenCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>

// Readable failure messages for the transcripts the tests compare.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// ---- Blocks ----------------------------------------------------------------------------------------------

TEST(ScopeDeviceBlocks, HeadersAreParsedStrictly) {
    // A valid header is the mark, "#9" with nine digits or "#8" with eight for the Quillon family,
    // followed by digits alone. Anything else gives -1, as does a count above the operation's
    // limit. A count of 0 is valid, so callers must test for a negative result and not for zero.
    const struct {
        const char* header;
        int length; // -1: the whole text
        int family;
        long maxCount;
        long count;
    } cases[] = {
        {"#9000000010", -1, FAMILY_CLASSIC, BLOCK_MAX_COUNT, 10},
        {"#9000000000", -1, FAMILY_KIVO, BLOCK_MAX_COUNT, 0},
        {"#9999999999", -1, FAMILY_CLASSIC, BLOCK_MAX_COUNT, 999999999},
        {"#80000012a", 10, FAMILY_QUILLON, QUILLON_BLOCK_MAX_COUNT, -1},
        {"#800000123", -1, FAMILY_QUILLON, QUILLON_BLOCK_MAX_COUNT, 123},
        {"#8000001234567", -1, FAMILY_QUILLON, QUILLON_BLOCK_MAX_COUNT, 123}, // only eight digits count
        {"#900000123\n", 11, FAMILY_CLASSIC, BLOCK_MAX_COUNT, -1},            // eight digits and a line feed
        {"#90000001", -1, FAMILY_CLASSIC, BLOCK_MAX_COUNT, -1},               // shorter than its digits
        {"#9000000010", 10, FAMILY_CLASSIC, BLOCK_MAX_COUNT, -1},             // cut by the length given
        {"#9-00000001", -1, FAMILY_CLASSIC, BLOCK_MAX_COUNT, -1},             // a sign
        {"#9 00000010", -1, FAMILY_CLASSIC, BLOCK_MAX_COUNT, -1},             // a blank
        {"#9+00000010", -1, FAMILY_CLASSIC, BLOCK_MAX_COUNT, -1},
        {"#9000200000", -1, FAMILY_CLASSIC, 199999, -1}, // above the operation's limit
        {"#9000199999", -1, FAMILY_CLASSIC, 199999, 199999},
        {"#800000010", -1, FAMILY_CLASSIC, BLOCK_MAX_COUNT, -1}, // the other family's mark
        {"#9000000010", -1, FAMILY_QUILLON, BLOCK_MAX_COUNT, -1},
        {"9000000010#", -1, FAMILY_CLASSIC, BLOCK_MAX_COUNT, -1},
        {"", -1, FAMILY_CLASSIC, BLOCK_MAX_COUNT, -1},
    };
    for (const auto& c : cases) {
        // The length given rules over the text's own length: "#9000000010" passed with length 10
        // lacks its last digit and is refused, although that digit is there in memory.
        const int length = c.length < 0 ? int(std::strlen(c.header)) : c.length;
        EXPECT_EQ(CScopeDevice::ParseBlockHeader(c.header, length, c.family, c.maxCount), c.count)
            << c.header << " family " << c.family;
    }
    // A null pointer is refused even though the length claims eleven bytes.
    EXPECT_EQ(CScopeDevice::ParseBlockHeader(nullptr, 11, FAMILY_CLASSIC, BLOCK_MAX_COUNT), -1);
}

TEST(ScopeDeviceBlocks, HeadersAreFormattedOnlyWhenTheCountFits) {
    // The count has to fit the digits of the family, up to 999999999 or 99999999; otherwise the
    // result is empty. The case of 5000000000 also guards against narrowing: its low 32 bits are
    // 705032704, which would fit nine digits and give a wrong but well-formed header.
    const struct {
        long long count;
        int family;
        const char* header;
    } cases[] = {
        {0, FAMILY_CLASSIC, "#9000000000"},       {1, FAMILY_KIVO, "#9000000001"},
        {4104, FAMILY_CLASSIC, "#9000004104"},    {999999999, FAMILY_CLASSIC, "#9999999999"},
        {1000000000, FAMILY_CLASSIC, ""},         {-1, FAMILY_CLASSIC, ""},
        {99999999, FAMILY_QUILLON, "#899999999"}, {100000000, FAMILY_QUILLON, ""},
        {5000000000LL, FAMILY_CLASSIC, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CScopeDevice::FormatBlockHeader(c.count, c.family), QByteArray(c.header)) << c.count;
}

// ---- A scripted device ---------------------------------------------------------------------------------

// Answers text commands from a table and delivers an image through ReadBinary after the print command;
// logs every command, clear and initialisation, and the time-out in force at the print and the clears.
class ScriptedScope : public CDevice {
public:
    // Sets the identity directly, as no identification runs here. The bus decides the port field
    // and the print time-out, while family and model decide which commands are sent at all.
    explicit ScriptedScope(int bus = BUS_NET, int family = FAMILY_CLASSIC, const char* model = "DX424") {
        DeviceBus = bus;
        ModelFamily = family;
        Model = QString::fromLatin1(model);
    }

    // Keyed by the whole command text, so a combined command needs an entry of its own. A command
    // without an entry has no reply, and the read after it fails.
    QMap<QByteArray, QByteArray> replies;
    QByteArray image;        // the bytes that follow a print command
    int failBinaryRead = -1; // this ReadBinary (0-based) returns -1
    int cancelInRead = -1;   // this ReadBinary asks the progress callback and returns short when it cancels
    int chunkFailsAt = -1;   // this WriteBinaryNOEOI reports fewer bytes than it got
    QStringList log;
    QList<int> binaryReads; // what each ReadBinary returned
    // Stays at -1 until a print command arrives. It is taken at that moment because the device's
    // own time-out is put back before a test can look.
    float printTimeout = -1;
    QList<int> chunks;

    // Bytes for the next ReadBinary calls, without a print command first.
    void Deliver(const QByteArray& bytes) { m_binary = bytes; }

    QString GetAddressString() override { return QStringLiteral("scripted"); }
    int Init() override {
        log << "<init>";
        return 1;
    }
    // The time-out is part of the entry, so the log tells the clears apart: one during the read
    // shows the print or cancel time-out, one after the restore shows the device's own.
    void DeviceClear(int force) override {
        log << QStringLiteral("<clear %1 @%2>").arg(force).arg(GetTimeout());
    }
    int SendText(const char* text, int length, bool endMessage) override {
        const QByteArray command(text, length);
        log << QString::fromLatin1(command);
        // Replaces the pending reply and does not append to it, so an answer no one read cannot
        // leak into the next query.
        m_pending = replies.value(command);
        // Either form of the print command loads the image. The classic one ends a combined
        // command, the Quillon one stands at the start with its format behind it.
        if (command.endsWith("SCDP") || command.startsWith("TSCRN?")) {
            m_binary = image;
            printTimeout = GetTimeout();
        }
        return 1;
    }
    int WriteBinaryNOEOI(const char* bytes, int count) override {
        chunks << count;
        // The chunk has already been added to the list, so its index is the size less one. The
        // call still returns 1: a short write can be noticed only through the count that GetStatus
        // reports.
        m_lastCount = int(chunks.size()) - 1 == chunkFailsAt ? count - 1 : count;
        return 1;
    }
    int GetStatus(int* status, int* error, int* count) override {
        return ReportStatus({0, 0, m_lastCount}, status, error, count);
    }
    int ReadString(char* buffer, int max) override {
        if (m_pending.isEmpty())
            return 0;
        // At most max bytes are copied and the terminator goes behind them, so the buffer needs
        // one byte more than max. What does not fit is dropped and is not kept for another read.
        const int n = std::min<int>(max, int(m_pending.size()));
        std::memcpy(buffer, m_pending.constData(), size_t(n));
        buffer[n] = '\0';
        m_pending.clear();
        return 1;
    }
    int ReadBinary(char* buffer, int max) override {
        // The number of results logged so far is the index of this call, which is what the failure
        // settings are compared with. Failed calls are logged too and so count.
        const int call = int(binaryReads.size());
        int n;
        if (call == failBinaryRead) {
            n = -1;
        } else if (call == cancelInRead && m_ProgressCallback && m_ProgressCallback(0, -1)) {
            // No error value here: the caller gets up to 100 bytes, which look like a short but
            // complete reply unless it has noticed the cancel itself.
            n = std::min<int>(100, int(m_binary.size())); // the bus stops short and reports no error
        } else {
            n = std::min<int>(max, int(m_binary.size()));
        }
        // Delivered bytes leave the store, so the next call continues behind them and finally
        // returns 0.
        if (n > 0) {
            std::memcpy(buffer, m_binary.constData(), size_t(n));
            m_binary.remove(0, n);
        }
        binaryReads << n;
        return n;
    }
    int WaitForOPC() override {
        log << "*OPC?";
        return 1;
    }

private:
    QByteArray m_pending;
    QByteArray m_binary;
    int m_lastCount = 0;
};

// A classic instrument's answers in the program's fixed header mode.
void ClassicReplies(ScriptedScope& s) {
    // With the saver off and the display on, the sequence has nothing to switch there. Tests that
    // need those steps overwrite the entries after this call.
    s.replies["CHDR?"] = "CHDR OFF\n";
    s.replies["SCSV?"] = "NO\n";
    s.replies["CHDR SHORT;HCSU?"] = "HCSU DEV,BMP,BCKG,BLACK,PORT,GPIB\n";
    s.replies["DISP?"] = "DISP ON\n";
}

TEST(ScopeDeviceHardcopy, PrintCommandAndTimeoutByBus) {
    // Background 0 leaves the BCKG field out, 1 asks for black and 2 for white. The port follows
    // the bus, and VXI-11 counts as GPIB although it runs over the network. Printing allows 30
    // seconds, except on RS232 with 1 second.
    const struct {
        int bus;
        int background;
        const char* command;
        float timeout;
    } cases[] = {
        {BUS_GPIB0, 1, "CHDR OFF;HCSU BCKG,BLACK;HCSU DEV,BMP;HCSU PORT,GPIB;SCDP", 30.0f},
        {BUS_GPIB3, 2, "CHDR OFF;HCSU BCKG,WHITE;HCSU DEV,BMP;HCSU PORT,GPIB;SCDP", 30.0f},
        {BUS_NET, 0, "CHDR OFF;HCSU DEV,BMP;HCSU PORT,NET;SCDP", 30.0f},
        {BUS_RS232, 1, "CHDR OFF;HCSU BCKG,BLACK;HCSU DEV,BMP;HCSU PORT,RS;SCDP", 1.0f},
        {BUS_NET_VXI11, 0, "CHDR OFF;HCSU DEV,BMP;HCSU PORT,GPIB;SCDP", 30.0f},
    };
    for (const auto& c : cases) {
        ScriptedScope s(c.bus);
        ClassicReplies(s);
        s.image = "BMimage\n";
        // Differs from the print time-outs and from the default of 10, so a value that was not put
        // back cannot go unnoticed.
        s.SetTimeout(7.5f);
        CScopeDevice scope(&s);
        QByteArray image("stale");
        ASSERT_EQ(scope.GetHardcopy(image, "HCSU DEV,BMP", c.background), TRUE) << c.bus;
        EXPECT_EQ(image, QByteArray("BMimage")) << "the terminator is dropped";
        EXPECT_TRUE(s.log.contains(c.command)) << c.bus << ": " << qPrintable(s.log.join(" | "));
        EXPECT_EQ(s.printTimeout, c.timeout) << c.bus;
        EXPECT_EQ(s.GetTimeout(), 7.5f) << "the device's time-out is put back";
    }
}

TEST(ScopeDeviceHardcopy, SequenceRestoresEverySetting) {
    ScriptedScope s(BUS_NET);
    ClassicReplies(s);
    s.replies["SCSV?"] = "SCSV YES\n";
    s.replies["DISP?"] = "DISP OFF\n";
    // Instrument text goes back as data: a percent sign in a file field stays as it is.
    s.replies["CHDR SHORT;HCSU?"] = "HCSU DEV,BMP,FILE,\"100%d%s.bmp\",PORT,NET\n";
    s.image = "BM..\n";
    CScopeDevice scope(&s);
    QByteArray image;
    ASSERT_EQ(scope.GetHardcopy(image, "HCSU DEV,BMPCOMP", 1), TRUE);
    // The order carries the meaning. The saver is switched off, the screen woken and the saver
    // turned on again before the settings are remembered. After the print the setup goes back
    // first, then the header mode, then the display. The setup and display replies are returned as
    // they came, line feed included.
    const QStringList expected = {
        "<init>",
        "SCSV?",
        "SCSV NO;SCRN ON;SCSV YES",
        "CHDR?",
        "CHDR SHORT;HCSU?",
        "DISP?",
        "DISP ON",
        "CHDR OFF;HCSU BCKG,BLACK;HCSU DEV,BMPCOMP;HCSU PORT,NET;SCDP",
        "HCSU DEV,BMP,FILE,\"100%d%s.bmp\",PORT,NET\n",
        "CHDR OFF",
        "DISP OFF\n",
    };
    EXPECT_EQ(s.log, expected);
}

TEST(ScopeDeviceHardcopy, ReadPassesAndTheirEnd) {
    // Reading goes on for as long as a pass comes back full. An image whose size with its
    // terminator equals one pass therefore needs a second read that returns 0, and that must count
    // as the end and not as a failure.
    const int pass = CScopeDevice::HARDCOPY_READ_PASS;
    const struct {
        int bytes; // the image, without its terminator
        QList<int> reads;
    } cases[] = {
        {1, {2}},
        {pass - 2, {pass - 1}},
        {pass - 1, {pass, 0}}, // a full pass always asks for another
        {pass, {pass, 1}},     // one pass of image and the terminator: the second pass brings one byte
        {2500000, {pass, pass, 2500001 - 2 * pass}},
    };
    for (const auto& c : cases) {
        ScriptedScope s(BUS_NET);
        ClassicReplies(s);
        // The added byte is the terminator, which is why one byte of image is read as 2 and why
        // the result must be one shorter than what was read.
        s.image = QByteArray(c.bytes, 'x') + '\n';
        CScopeDevice scope(&s);
        QByteArray image;
        ASSERT_EQ(scope.GetHardcopy(image, "HCSU DEV,BMP", 0), TRUE) << c.bytes;
        EXPECT_EQ(image.size(), c.bytes);
        EXPECT_EQ(s.binaryReads, c.reads) << c.bytes;
        // A clear in the log would mean that the empty last pass had been treated as an error.
        EXPECT_FALSE(s.log.join('|').contains("<clear")) << c.bytes;
    }
}

TEST(ScopeDeviceHardcopy, FailuresClearTheDeviceAndStillRestore) {
    const int pass = CScopeDevice::HARDCOPY_READ_PASS;
    // The tails show two kinds of clear. The one during the read runs with the time-out in force
    // there: 30 seconds after an error, 0.1 after a cancel. The one after the restore runs with
    // the device's own 10. An empty reply is no read error and gets the second clear only.
    const struct {
        const char* name;
        QByteArray image;
        int failRead;
        int cancelInRead;
        bool cancelAfter;
        QStringList tail; // the log from the read on
    } cases[] = {
        {"an empty reply",
         QByteArray(),
         -1,
         -1,
         false,
         {"HCSU DEV,BMP,BCKG,BLACK,PORT,GPIB\n", "CHDR OFF", "<clear 0 @10>"}},
        {"a read error",
         QByteArray(5000, 'x'),
         0,
         -1,
         false,
         {"<clear 0 @30>", "HCSU DEV,BMP,BCKG,BLACK,PORT,GPIB\n", "CHDR OFF", "<clear 0 @10>"}},
        {"a read error on the second pass",
         QByteArray(pass + 10, 'x'),
         1,
         -1,
         false,
         {"<clear 0 @30>", "HCSU DEV,BMP,BCKG,BLACK,PORT,GPIB\n", "CHDR OFF", "<clear 0 @10>"}},
        {"a cancel after the read",
         QByteArray(5000, 'x'),
         -1,
         -1,
         true,
         {"<clear 0 @0.1>", "HCSU DEV,BMP,BCKG,BLACK,PORT,GPIB\n", "CHDR OFF", "<clear 0 @10>"}},
        // The bus's own chunked read took the cancel and came back short without an error: the image
        // must not pass for a complete one.
        {"a cancel inside the bus's read",
         QByteArray(5000, 'x'),
         -1,
         0,
         false,
         {"<clear 0 @0.1>", "HCSU DEV,BMP,BCKG,BLACK,PORT,GPIB\n", "CHDR OFF", "<clear 0 @10>"}},
    };
    for (const auto& c : cases) {
        ScriptedScope s(BUS_NET);
        ClassicReplies(s);
        s.image = c.image;
        s.failBinaryRead = c.failRead;
        s.cancelInRead = c.cancelInRead;
        int calls = 0;
        if (c.cancelAfter || c.cancelInRead >= 0)
            s.SetProgressCallback([&calls, &c](int done, int total) {
                ++calls;
                // The arguments tell who asks: the scripted bus passes 0 and -1 from inside its
                // read, the transfer itself passes -1 twice. In the case with the cancel inside
                // the read the transfer's own question is answered with "go on", so it has to
                // learn of the cancel from what the bus was told.
                return c.cancelInRead >= 0 ? (total == -1 && done == 0 ? 1 : 0) : (done == -1 && total == -1);
            });
        CScopeDevice scope(&s);
        QByteArray image("stale");
        EXPECT_EQ(scope.GetHardcopy(image, "HCSU DEV,BMP", 0), FALSE) << c.name;
        EXPECT_TRUE(image.isEmpty()) << c.name;
        // The commands before the print are the same for each case. The comparison starts behind
        // it, and the check for a negative index keeps a missing print command from comparing the
        // whole log.
        const int printAt = int(s.log.indexOf("CHDR OFF;HCSU DEV,BMP;HCSU PORT,NET;SCDP"));
        ASSERT_GE(printAt, 0) << c.name;
        EXPECT_EQ(s.log.mid(printAt + 1), c.tail) << c.name << ": " << qPrintable(s.log.join(" | "));
        EXPECT_EQ(s.GetTimeout(), 10.0f) << c.name;
        if (c.cancelAfter || c.cancelInRead >= 0) {
            EXPECT_GE(calls, 1) << c.name;
            // The transfer may replace the callback while it reads, so it has to be there again
            // after a failure as well.
            EXPECT_TRUE(bool(s.m_ProgressCallback)) << c.name << ": the caller's callback is put back";
        }
    }
}

TEST(ScopeDeviceHardcopy, APeerThatNeverStopsIsCutOff) {
    ScriptedScope s(BUS_NET);
    ClassicReplies(s);
    // Three passes beyond the limit, all of them full, so no short read ever ends the loop: the
    // byte limit must. One pass over the quotient is the most reads allowed, and the failure still
    // goes through the restore.
    s.image = QByteArray(CScopeDevice::HARDCOPY_MAX_BYTES + 3 * CScopeDevice::HARDCOPY_READ_PASS, 'x');
    CScopeDevice scope(&s);
    QByteArray image;
    EXPECT_EQ(scope.GetHardcopy(image, "HCSU DEV,BMP", 0), FALSE);
    EXPECT_TRUE(image.isEmpty());
    EXPECT_LE(s.binaryReads.size(), CScopeDevice::HARDCOPY_MAX_BYTES / CScopeDevice::HARDCOPY_READ_PASS + 1);
    EXPECT_TRUE(s.log.contains("CHDR OFF")) << "the restore still runs";
}

TEST(ScopeDeviceHardcopy, QuillonImagesWithAndWithoutTheBlockHeader) {
    // The first read takes ten bytes, the size of a header. If they do not begin with the mark
    // they are the start of the image and must be kept, as in "BMabcdefghijkl". If they do, the
    // digits have to be valid: a damaged header fails and is not passed on as image data.
    const struct {
        const char* name;
        QByteArray reply;
        BOOL result;
        QByteArray image;
    } cases[] = {
        {"with the header", "#800000006BMabcd\n", TRUE, "BMabcd"},
        {"without it", "BMabcdefghijkl\n", TRUE, "BMabcdefghijkl"},
        {"shorter than the header's first read", "BMab\n", TRUE, "BMab"},
        {"a header with a sign", "#8-0000006BMabcd\n", FALSE, ""},
        {"a header cut short", "#8000\n", FALSE, ""},
    };
    for (const auto& c : cases) {
        ScriptedScope s(BUS_NET, FAMILY_QUILLON, "QL584");
        s.image = c.reply;
        s.SetTimeout(4.0f);
        CScopeDevice scope(&s);
        QByteArray image;
        EXPECT_EQ(scope.GetHardcopy(image, "TSCRN? BMP", 1), c.result) << c.name;
        EXPECT_EQ(image, c.image) << c.name;
        EXPECT_EQ(s.log.first(), "<init>") << c.name;
        EXPECT_EQ(s.log.value(1), "TSCRN? BMP") << c.name << ": the setup command goes out unchanged";
        // The 30 seconds of the classic print do not apply to this family, and no header or setup
        // command surrounds the query.
        EXPECT_EQ(s.printTimeout, 4.0f) << c.name << ": the device's own time-out";
        EXPECT_FALSE(s.log.join('|').contains("CHDR")) << c.name;
    }
}

TEST(ScopeDeviceHardcopy, KivoSetupEdits) {
    // The cut runs from ",DIR," to the end of the quoted file name, and what stands right behind
    // it is kept. It needs both fields and something behind them; otherwise the text goes back
    // unchanged. In the first case the printer at the end is dropped too, while the area between
    // them stays.
    const struct {
        const char* setup;
        const char* restored;
    } cases[] = {
        // device, directory, file, area and printer: the device and the area go back.
        {"HCSU DEV,BMP,DIR,\"D:\\HC\",FILE,\"a.bmp\",AREA,DSOWINDOW,PRINTER,\"HP\"",
         "HCSU DEV,BMP,AREA,DSOWINDOW"},
        {"HCSU DEV,BMP,AREA,FULLSCREEN", "HCSU DEV,BMP,AREA,FULLSCREEN"},                   // no directory
        {"HCSU DEV,BMP,DIR,\"D:\\HC\",AREA,GRID", "HCSU DEV,BMP,DIR,\"D:\\HC\",AREA,GRID"}, // no file
        {"HCSU DEV,BMP,DIR,\"D\",FILE,\"a.bmp\"", "HCSU DEV,BMP,DIR,\"D\",FILE,\"a.bmp\""}, // nothing behind
        // A printer field right behind the file field stays.
        {"HCSU DEV,BMP,DIR,\"D\",FILE,\"a\",PRINTER,\"HP\"", "HCSU DEV,BMP,PRINTER,\"HP\""},
        {",DIR,\"D\",FILE,\"a\",AREA,X", ",DIR,\"D\",FILE,\"a\",AREA,X"}, // ",DIR," at position 0
        // A comma inside the quoted file name does not end the field.
        {"HCSU DEV,BMP,DIR,\"D\",FILE,\"a,b.bmp\",AREA,DSOWINDOW,PRINTER,\"HP\"",
         "HCSU DEV,BMP,AREA,DSOWINDOW"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditKivoHardcopySetup(c.setup), QByteArray(c.restored)) << c.setup;
    // The length limit holds for text without any of these fields too: 2000 characters come back
    // as 1023.
    EXPECT_EQ(EditKivoHardcopySetup(QByteArray(2000, 'A')).size(), 1023);
}

TEST(ScopeDeviceHardcopy, KivoAreaReplies) {
    // An area name that could be read is kept and written back. When it is too long or missing,
    // the grid flag is queried, set to 0 for the print and restored from its reply, where -1 goes
    // back as 1. A reply of "VBS" alone skips the grid query and restores 0.
    const struct {
        const char* name;
        QByteArray area;   // the reply to the area query
        QByteArray grid;   // the reply to the grid query
        QString kept;      // m_HardcopyArea
        QStringList area1; // what follows "CHDR SHORT;HCSU?" up to "DISP?"
        QString restore;   // the area command of the restore
    } cases[] = {
        {"an area",
         "VBS DSOWindow\n",
         "",
         "DSOWindow",
         {"vbs? 'return = app.HardCopy.HardCopyArea'", "vbs 'app.HardCopy.HardCopyArea = \"DSOWindow\"'"},
         "vbs 'app.HardCopy.HardCopyArea = \"DSOWindow\"'"},
        {"a long area: the grid path",
         "VBS AVeryLongAreaName\n",
         "VBS -1\n",
         "",
         {"vbs? 'return = app.HardCopy.HardCopyArea'", "vbs? 'return = app.HardCopy.GridAreaOnly'",
          "vbs 'app.HardCopy.GridAreaOnly = 0'"},
         "vbs 'app.HardCopy.GridAreaOnly = 1'"},
        {"no reply",
         "",
         "VBS 0\n",
         "",
         {"vbs? 'return = app.HardCopy.HardCopyArea'", "vbs? 'return = app.HardCopy.GridAreaOnly'",
          "vbs 'app.HardCopy.GridAreaOnly = 0'"},
         "vbs 'app.HardCopy.GridAreaOnly = 0'"},
        {"a header only",
         "VBS\n",
         "",
         "",
         {"vbs? 'return = app.HardCopy.HardCopyArea'", "vbs 'app.HardCopy.GridAreaOnly = 0'"},
         "vbs 'app.HardCopy.GridAreaOnly = 0'"},
    };
    for (const auto& c : cases) {
        ScriptedScope s(BUS_NET, FAMILY_KIVO, "OS454");
        ClassicReplies(s);
        s.replies["CHDR SHORT;HCSU?"] = "HCSU DEV,BMP,AREA,GRIDAREA,PORT,NET\n";
        s.replies["vbs? 'return = app.HardCopy.HardCopyArea'"] = c.area;
        s.replies["vbs? 'return = app.HardCopy.GridAreaOnly'"] = c.grid;
        s.image = "BM\n";
        CScopeDevice scope(&s);
        QByteArray image;
        ASSERT_EQ(scope.GetHardcopy(image, "HCSU DEV,BMP", 2), TRUE) << c.name;
        EXPECT_EQ(scope.m_HardcopyArea, c.kept) << c.name;
        // The slice between these two commands holds exactly what was done about the area, whose
        // number of commands differs from case to case.
        const int from = int(s.log.indexOf("CHDR SHORT;HCSU?")) + 1;
        const int to = int(s.log.indexOf("DISP?"));
        EXPECT_EQ(s.log.mid(from, to - from), c.area1) << c.name;
        // The refresh is forced and waited for with "*OPC?" before the print, so that the image
        // shows the new area. Afterwards the setup goes back before the area command, and the
        // header mode comes last.
        const QStringList expectedTail = {"vbs 'app.HardCopy.ForceDisplayRefresh'",
                                          "*OPC?",
                                          "CHDR OFF;HCSU BCKG,WHITE;HCSU DEV,BMP;HCSU PORT,NET;SCDP",
                                          "HCSU DEV,BMP,AREA,GRIDAREA,PORT,NET\n",
                                          c.restore,
                                          "CHDR OFF"};
        EXPECT_EQ(s.log.mid(to + 1), expectedTail) << c.name;
    }
}

TEST(ScopeDeviceHardcopy, TraceRegions) {
    TraceRecorder recorder;
    CTraceClient::SetComponentFactory(recorder.Factory());
    {
        // The inner block ends the life of the device and of the object under test while the
        // recorder is still installed, so their events cannot be lost or reach a missing factory.
        ScriptedScope s(BUS_NET, FAMILY_KIVO, "OS454");
        ClassicReplies(s);
        s.replies["vbs? 'return = app.HardCopy.HardCopyArea'"] = "VBS DSOWindow\n";
        // One full pass and the terminator. This makes two reads, and the expected events
        // therefore hold the read region twice.
        s.image = QByteArray(CScopeDevice::HARDCOPY_READ_PASS, 'x') + '\n'; // two passes
        CScopeDevice scope(&s);
        QByteArray image;
        ASSERT_EQ(scope.GetHardcopy(image, "HCSU DEV,BMP", 1), TRUE);
    }
    // The recorder is a local of this test, so its factory must be taken out before the test
    // returns.
    CTraceClient::SetComponentFactory(nullptr);
    QStringList events;
    for (const TraceEvent& e : recorder.Events())
        events << QStringLiteral("%1 %2").arg(e.kind == TRACE_EVENT_ENTER ? "enter" : "exit", e.label);
    const QString call = QStringLiteral("CScopeDevice::GetHardcopy");
    const QStringList expected = {
        "enter " + call,
        "enter " + call + ":SCSV",
        "exit " + call + ":SCSV",
        "enter " + call + ":CHDR SHORT;HCSU?",
        "exit " + call + ":CHDR SHORT;HCSU?",
        "enter " + call + ":Remember",
        "exit " + call + ":Remember",
        "enter " + call + ":ReadHardcopyOutput",
        "exit " + call + ":ReadHardcopyOutput",
        "enter " + call + ":ReadHardcopyOutput",
        "exit " + call + ":ReadHardcopyOutput",
        "enter " + call + ":Restore",
        "exit " + call + ":Restore",
        "exit " + call,
    };
    EXPECT_EQ(events, expected);
}

TEST(ScopeDeviceHardcopy, CompressionProbe) {
    // Quillon, R8 and R9 models are refused without a command. Kivo is asked for its list of
    // formats, and the name counts in lower case but not at the very start of the reply. A classic
    // instrument is switched to BMPCOMP and asked what it took, after which its setup and header
    // mode are put back.
    const struct {
        const char* name;
        int family;
        const char* model;
        QMap<QByteArray, QByteArray> replies;
        BOOL result;
        QStringList log;
    } cases[] = {
        {"Quillon", FAMILY_QUILLON, "QL584", {}, FALSE, {}},
        {"an R9 model", FAMILY_CLASSIC, "R9404", {}, FALSE, {}},
        {"an R8 model", FAMILY_CLASSIC, "R8404", {}, FALSE, {}},
        {"Kivo, supported",
         FAMILY_KIVO,
         "OS454",
         {{"vbs? 'return = app.HardCopy.ImageFileFormat.Signature'", "VBS bmpcomp\n"}},
         TRUE,
         {"vbs? 'return = app.HardCopy.ImageFileFormat.Signature'"}},
        {"Kivo, at the very start of a bare reply",
         FAMILY_KIVO,
         "OS454",
         {{"vbs? 'return = app.HardCopy.ImageFileFormat.Signature'", "BMPCOMP\n"}},
         FALSE,
         {"vbs? 'return = app.HardCopy.ImageFileFormat.Signature'"}},
        {"classic, supported",
         FAMILY_CLASSIC,
         "DX424",
         {{"CHDR?", "CHDR SHORT\n"},
          {"CHDR SHORT;HCSU?", "HCSU DEV,BMP,FILE,\"50%s\"\n"},
          {"CHDR OFF;HCSU DEV,BMPCOMP;HCSU?", "DEV,BMPCOMP,BCKG,BLACK\n"}},
         TRUE,
         {"CHDR?", "CHDR SHORT;HCSU?", "CHDR OFF;HCSU DEV,BMPCOMP;HCSU?", "HCSU DEV,BMP,FILE,\"50%s\"\n",
          "CHDR SHORT"}},
        {"classic, not supported",
         FAMILY_CLASSIC,
         "DX424",
         {{"CHDR?", "CHDR OFF\n"},
          {"CHDR SHORT;HCSU?", "HCSU DEV,BMP\n"},
          {"CHDR OFF;HCSU DEV,BMPCOMP;HCSU?", "DEV,BMP\n"}},
         FALSE,
         {"CHDR?", "CHDR SHORT;HCSU?", "CHDR OFF;HCSU DEV,BMPCOMP;HCSU?", "HCSU DEV,BMP\n", "CHDR OFF"}},
        {"classic, silent: nothing empty is sent back",
         FAMILY_CLASSIC,
         "DX424",
         {},
         FALSE,
         {"CHDR?", "CHDR SHORT;HCSU?", "CHDR OFF;HCSU DEV,BMPCOMP;HCSU?"}},
    };
    for (const auto& c : cases) {
        ScriptedScope s(BUS_NET, c.family, c.model);
        s.replies = c.replies;
        s.SetTimeout(3.0f);
        CScopeDevice scope(&s);
        EXPECT_EQ(scope.ScopeSupportsCompressedBitmap(), c.result) << c.name;
        EXPECT_EQ(s.log, c.log) << c.name;
        // The probe must leave the time-out alone, or restore it, on each path, including those
        // that send nothing.
        EXPECT_EQ(s.GetTimeout(), 3.0f) << c.name;
    }
}

TEST(ScopeDeviceBlocks, ReadingAHeader) {
    // The return value is the number of bytes read, and the count tells whether they form a usable
    // header. A refused header therefore still gives 11 bytes and its text, which lets the caller
    // show or examine an answer like "ERROR 21". Only a failed read returns -1.
    const struct {
        const char* name;
        int family;
        QByteArray reply;
        bool readError;
        int got;
        long count;
        QByteArray header;
    } cases[] = {
        {"a block", FAMILY_CLASSIC, "#9000000005abcde\n", false, 11, 5, "#9000000005"},
        {"a Quillon block", FAMILY_QUILLON, "#800000005abcde\n", false, 10, 5, "#800000005"},
        {"a negative count", FAMILY_CLASSIC, "#9-00000001x\n", false, 11, -1, "#9-00000001"},
        {"above the limit", FAMILY_KIVO, "#9000200000x", false, 11, -1, "#9000200000"},
        {"a short reply", FAMILY_CLASSIC, "#90000", false, 6, -1, "#90000"},
        {"no block", FAMILY_CLASSIC, "ERROR 21\n", false, 9, -1, "ERROR 21\n"},
        {"a read error", FAMILY_CLASSIC, "", true, -1, -1, ""},
    };
    for (const auto& c : cases) {
        ScriptedScope s(BUS_NET, c.family);
        s.Deliver(c.reply);
        s.failBinaryRead = c.readError ? 0 : -1;
        CScopeDevice scope(&s);
        // Eleven bytes for the longer kind of header and one for the terminator. The shorter
        // Quillon header uses eleven of the twelve.
        char header[12];
        // Neither a count from the table nor the failure value, so the call must have written it
        // for the comparison to pass.
        long count = 99;
        EXPECT_EQ(scope.ReadBlockHeader(header, 199999, &count), c.got) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(QByteArray(header), c.header) << c.name;
    }
}

TEST(ScopeDeviceBlocks, UploadFraming) {
    // The sizes lie around the chunk of 4096 bytes: 4096 goes out whole without an empty chunk
    // behind it, 4097 leaves a chunk of one byte, and 10000 splits into 4096, 4096 and 1808.
    for (int n : {1, 4095, 4096, 4097, 10000}) {
        ScriptedScope s(BUS_NET);
        QByteArray data(n, '\0');
        for (int i = 0; i < n; ++i)
            data[i] = char(i * 7);
        CScopeDevice scope(&s);
        ASSERT_EQ(scope.WriteBlockPayloadWithCrc(data), TRUE) << n;
        QList<int> expected;
        for (int left = n; left > 0; left -= 4096)
            expected << std::min(left, 4096);
        EXPECT_EQ(s.chunks, expected) << n;
        // The payload travels through WriteBinaryNOEOI, which does not log. The single entry is
        // thus the trailer, sent as text after the last chunk, and that message is what ends the
        // transfer.
        EXPECT_EQ(s.log, QStringList{QString::fromLatin1(CScopeDevice::CrcTrailer(data))}) << n;
    }
    // The standard check value of CRC-32, written as eight lower-case digits. The empty input
    // shows that leading zeros are kept.
    EXPECT_EQ(CScopeDevice::CrcTrailer("123456789"), QByteArray("cbf43926"));
    EXPECT_EQ(CScopeDevice::CrcTrailer(QByteArray()), QByteArray("00000000"));

    ScriptedScope s(BUS_NET);
    // The second chunk reports 4095 bytes of 4096. The call itself returns success, so the upload
    // must compare the count; sending a trailer after the gap would close the block as if it were
    // complete.
    s.chunkFailsAt = 1;
    CScopeDevice scope(&s);
    EXPECT_EQ(scope.WriteBlockPayloadWithCrc(QByteArray(10000, 'x')), FALSE);
    EXPECT_EQ(s.chunks, (QList<int>{4096, 4096})) << "nothing more after a short chunk";
    EXPECT_TRUE(s.log.isEmpty()) << "no trailer";
}

// ---- End to end over ROLP ------------------------------------------------------------------------------

class ScopeDeviceSim : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim.Start()); }

    // A device on the simulator with the identity a family's identification leaves.
    std::unique_ptr<CNetworkDevice> Device(int family, const char* model) {
        // Family and model are set by hand, so the transcript holds no identification commands and
        // starts with the operation under test.
        auto device = std::make_unique<CNetworkDevice>(BUS_NET, sim.Address(), QString());
        device->ModelFamily = family;
        device->Model = QString::fromLatin1(model);
        return device;
    }

    // The commands the instrument received, once it has worked through all of them: the last writes
    // of an operation need no reply, so a query answered proves they are in.
    QStringList Commands(CDevice& device) {
        device.WriteString("*OPC?");
        char reply[16] = "";
        device.ReadString(reply, 15);
        QStringList commands = sim.Transcript().Commands();
        // Takes off the one query sent above. An "*OPC?" that belongs to the operation itself, as
        // in the Kivo sequence, stands further up and stays in the list.
        if (!commands.isEmpty() && commands.last() == "*OPC?")
            commands.removeLast();
        return commands;
    }

    SimInstance sim;
};

TEST_F(ScopeDeviceSim, ClassicTranscriptAndImage) {
    // Each setting differs from what the print needs, so each step of the sequence has something
    // to change and something to put back.
    sim.Instrument().Update([](SimState& s) {
        s.hardcopy.screenSaver = true;
        s.hardcopy.screenBlank = true;
        s.hardcopy.displayOn = false;
        s.hardcopy.setup = {{"DEV", "BMP"}, {"BCKG", "WHITE"}, {"PORT", "GPIB"}};
    });
    auto device = Device(FAMILY_CLASSIC, "DX424");
    CScopeDevice scope(device.get());
    ASSERT_EQ(scope.ScopeSupportsCompressedBitmap(), TRUE);
    QByteArray image;
    ASSERT_EQ(scope.GetHardcopy(image, "HCSU DEV,BMPCOMP", 1), TRUE);
    // The first five commands are the compression probe, which restores setup and header mode
    // before it returns. The transfer then queries both again on its own and relies on nothing the
    // probe has read.
    const QStringList expected = {
        "CHDR?",
        "CHDR SHORT;HCSU?",
        "CHDR OFF;HCSU DEV,BMPCOMP;HCSU?",
        "HCSU DEV,BMP,BCKG,WHITE,PORT,GPIB\n",
        "CHDR OFF",
        "SCSV?",
        "SCSV NO;SCRN ON;SCSV YES",
        "CHDR?",
        "CHDR SHORT;HCSU?",
        "DISP?",
        "DISP ON",
        "CHDR OFF;HCSU BCKG,BLACK;HCSU DEV,BMPCOMP;HCSU PORT,NET;SCDP",
        "HCSU DEV,BMP,BCKG,WHITE,PORT,GPIB\n",
        "CHDR OFF",
        "DISP OFF\n",
    };
    EXPECT_EQ(Commands(*device), expected);
    const SimState state = sim.Instrument().State();
    EXPECT_EQ(image, state.hardcopy.lastImage);
    EXPECT_EQ(state.hardcopy.lastPrintPort, QByteArray("NET"));
    // The saver was switched off and on around a single screen command, so the instrument counts
    // one wake while its saver setting is the same as before.
    EXPECT_EQ(state.hardcopy.wakes, 1);
    EXPECT_TRUE(state.hardcopy.screenSaver);
    EXPECT_FALSE(state.hardcopy.displayOn) << "the display is off again";
    EXPECT_EQ(state.hardcopy.Field("BCKG"), QByteArray("WHITE")) << "the setup is put back";
    EXPECT_EQ(state.hardcopy.Field("DEV"), QByteArray("BMP"));
    EXPECT_EQ(state.headerMode, SimHeaderMode::Off);
    EXPECT_EQ(state.commandErrors, 0);
    EXPECT_EQ(device->GetTimeout(), 10.0f);
}

TEST_F(ScopeDeviceSim, ModelsWithoutScreenSaverOrCompression) {
    for (const char* model : {"R8404", "R9404"}) {
        // The simulator lives through the whole loop, so the previous model's commands have to go.
        // Its settings stay, and the same expected list for the second model also shows that the
        // first left the setup as it found it.
        sim.Transcript().Clear();
        auto device = Device(FAMILY_CLASSIC, model);
        CScopeDevice scope(device.get());
        EXPECT_EQ(scope.ScopeSupportsCompressedBitmap(), FALSE);
        QByteArray image;
        ASSERT_EQ(scope.GetHardcopy(image, "HCSU DEV,BMP", 0), TRUE) << model;
        // No "SCSV?" at the start, and nothing from the probe: for these models both are skipped
        // by model name.
        const QStringList expected = {"CHDR?",
                                      "CHDR SHORT;HCSU?",
                                      "DISP?",
                                      "CHDR OFF;HCSU DEV,BMP;HCSU PORT,NET;SCDP",
                                      "HCSU DEV,BMP,BCKG,BLACK,PORT,GPIB\n",
                                      "CHDR OFF"};
        EXPECT_EQ(Commands(*device), expected) << model;
    }
}

TEST_F(ScopeDeviceSim, KivoTranscripts) {
    // In both cases the instrument already has the value the print needs, so the area is queried
    // but neither set nor restored. The long name does not fit the reply and leads to the grid
    // query instead.
    const struct {
        const char* name;
        QByteArray area;
        bool grid;
        QStringList remember; // between "CHDR SHORT;HCSU?" and "DISP?"
        QString restore;      // the area command of the restore, if any
    } cases[] = {
        {"an area", "DSOWindow", false, {"vbs? 'return = app.HardCopy.HardCopyArea'"}, QString()},
        {"an area name too long for the reply",
         "TheWholeScreenArea",
         true,
         {"vbs? 'return = app.HardCopy.HardCopyArea'", "vbs? 'return = app.HardCopy.GridAreaOnly'"},
         QString()},
    };
    for (const auto& c : cases) {
        sim.Transcript().Clear();
        sim.Instrument().Update([&](SimState& s) {
            // With headers on, the reply to the probe begins with "VBS ", so the format name does
            // not stand at its very start and is recognised. It also means that the last command
            // must bring SHORT back.
            s.headerMode = SimHeaderMode::Short;
            UseKivoHardcopySetup(s.hardcopy);
            s.hardcopy.hardCopyArea = c.area;
            s.hardcopy.gridAreaOnly = c.grid;
        });
        auto device = Device(FAMILY_KIVO, "OS454");
        CScopeDevice scope(device.get());
        ASSERT_EQ(scope.ScopeSupportsCompressedBitmap(), TRUE) << c.name;
        QByteArray image;
        ASSERT_EQ(scope.GetHardcopy(image, "HCSU DEV,BMPCOMP", 2), TRUE) << c.name;
        QStringList expected = {"vbs? 'return = app.HardCopy.ImageFileFormat.Signature'", "SCSV?", "CHDR?",
                                "CHDR SHORT;HCSU?"};
        // Placed between the setup query and "DISP?", since the area is dealt with before the
        // display is looked at.
        expected << c.remember;
        expected << "DISP?"
                 << "vbs 'app.HardCopy.ForceDisplayRefresh'"
                 << "*OPC?"
                 << "CHDR OFF;HCSU BCKG,WHITE;HCSU DEV,BMPCOMP;HCSU PORT,NET;SCDP"
                 << "HCSU DEV,BMP,BCKG,BLACK,AREA,DSOWINDOW"
                 << "CHDR SHORT";
        EXPECT_EQ(Commands(*device), expected) << c.name;
        const SimState state = sim.Instrument().State();
        EXPECT_EQ(state.hardcopy.displayRefreshes, 1);
        EXPECT_EQ(state.hardcopy.Field("DIR"), QByteArray("\"D:\\HardCopy\""))
            << "not sent back, so unchanged";
        EXPECT_EQ(state.commandErrors, 0) << c.name;
        EXPECT_EQ(image, state.hardcopy.lastImage);
        // The simulator keeps counting across the cases, so the next one has to start from 0 for
        // its check of a single refresh.
        sim.Instrument().Update([](SimState& s) { s.hardcopy.displayRefreshes = 0; });
    }
}

TEST_F(ScopeDeviceSim, KivoAreaIsSetForTheImageAndPutBack) {
    sim.Instrument().Update([](SimState& s) {
        s.headerMode = SimHeaderMode::Short;
        s.hardcopy.setup = {{"DEV", "BMP"}, {"BCKG", "BLACK"}, {"AREA", "FULLSCREEN"}, {"PORT", "NET"}};
        // Another area than the one used for the image, so here the command that sets it and the
        // one that restores it must both be sent.
        s.hardcopy.hardCopyArea = "FullScreen";
    });
    auto device = Device(FAMILY_KIVO, "OS454");
    CScopeDevice scope(device.get());
    QByteArray image;
    ASSERT_EQ(scope.GetHardcopy(image, "HCSU DEV,BMP", 1), TRUE);
    const QStringList commands = Commands(*device);
    EXPECT_TRUE(commands.contains("vbs 'app.HardCopy.HardCopyArea = \"DSOWindow\"'"));
    // The last command but one: only the restore of the header mode follows it.
    EXPECT_EQ(commands.value(commands.size() - 2), "vbs 'app.HardCopy.HardCopyArea = \"FullScreen\"'");
    EXPECT_EQ(sim.Instrument().State().hardcopy.hardCopyArea, QByteArray("FullScreen"));
}

TEST_F(ScopeDeviceSim, QuillonTranscripts) {
    // The same image has to come out whether the instrument puts a block header in front or not,
    // and in both cases the print query is the only command sent.
    for (bool header : {true, false}) {
        sim.Transcript().Clear();
        sim.Instrument().Update([&](SimState& s) { s.hardcopy.quillonBlockHeader = header; });
        auto device = Device(FAMILY_QUILLON, "QL584");
        CScopeDevice scope(device.get());
        EXPECT_EQ(scope.ScopeSupportsCompressedBitmap(), FALSE);
        QByteArray image;
        ASSERT_EQ(scope.GetHardcopy(image, "TSCRN? BMP", 1), TRUE);
        EXPECT_EQ(Commands(*device), QStringList{"TSCRN? BMP"});
        EXPECT_EQ(image, sim.Instrument().State().hardcopy.lastImage) << "header " << header;
    }
}

TEST_F(ScopeDeviceSim, AnEmptyImageFailsAfterEverythingIsRestored) {
    // The print command is accepted but brings no image bytes. This is a failure without a read
    // error, so the settings are restored first and the clear follows.
    sim.Instrument().Update([](SimState& s) { s.hardcopy.replaceWithNothing = true; });
    auto device = Device(FAMILY_CLASSIC, "DX424");
    CScopeDevice scope(device.get());
    QByteArray image;
    EXPECT_EQ(scope.GetHardcopy(image, "HCSU DEV,BMP", 1), FALSE);
    EXPECT_TRUE(image.isEmpty());
    const QStringList commands = Commands(*device);
    EXPECT_EQ(commands.value(commands.size() - 1), "CHDR OFF");
    // The clear came after the restore: the message behind the last restore is an empty one with the
    // clear flag.
    const QList<SimRecord> records = sim.Transcript().Records();
    // Searched from the end, because the records of the helper's "*OPC?" and of the clear stand
    // behind the restore. If the text is not there the index runs down to -1, which the check
    // below catches before it is used.
    qsizetype restore = records.size() - 1;
    while (restore >= 0 && records[restore].payload != "CHDR OFF")
        --restore;
    ASSERT_GE(restore, 0);
    ASSERT_LT(restore + 1, records.size());
    EXPECT_TRUE(records[restore + 1].flags & ROLP_CLEAR);
    EXPECT_EQ(records[restore + 1].length, 0u);
}

// The whole road of a screen: printed by the instrument, read, decoded, recoloured and widened, and
// every pixel where the instrument drew it.
TEST_F(ScopeDeviceSim, ScreensArriveAndDecodeToWhatWasDrawn) {
    // The cases vary what the decoder depends on: compression, end-of-line marks, bit depth, and a
    // width of 637, which is no multiple of four as BMP rows are. The last one pads the file to
    // exactly one read pass, so its terminator arrives alone in the second.
    const struct {
        const char* name;
        int width, height, bits;
        const char* setup;
        bool endOfLine;
        int padTo;
    } cases[] = {
        {"640 x 480 RLE8", 640, 480, 8, "HCSU DEV,BMPCOMP", true, 0},
        {"320 x 240 RLE8 without end-of-line", 320, 240, 8, "HCSU DEV,BMPCOMP", false, 0},
        {"640 x 480 8-bit", 640, 480, 8, "HCSU DEV,BMP", true, 0},
        {"637 x 301 RLE8", 637, 301, 8, "HCSU DEV,BMPCOMP", true, 0},
        {"640 x 480 1-bit", 640, 480, 1, "HCSU DEV,BMP", true, 0},
        {"a file of exactly one read pass", 800, 600, 8, "HCSU DEV,BMP", true,
         CScopeDevice::HARDCOPY_READ_PASS},
    };
    // Collects the messages of all cases. Decoding good images must not produce any, which is
    // checked once after the loop.
    ScriptedPrompter prompter;
    for (const auto& c : cases) {
        sim.Instrument().Update([&](SimState& s) {
            s.hardcopy.screen = SimScreenSpec{c.width, c.height, c.bits, false};
            s.hardcopy.endOfLine = c.endOfLine;
            s.hardcopy.padTo = c.padTo;
        });
        auto device = Device(FAMILY_CLASSIC, "DX424");
        CScopeDevice scope(device.get());
        QByteArray raw;
        ASSERT_EQ(scope.GetHardcopy(raw, c.setup, 1), TRUE) << c.name;
        if (c.padTo) {
            EXPECT_EQ(raw.size(), c.padTo) << c.name;
        }
        ScreenImage image;
        ASSERT_EQ(DecodeCompressedBMP(raw, image), TRUE) << c.name;
        ScreenImage working;
        CreateWorkingImage(image, working, 0, 0, FAMILY_CLASSIC);
        // Brings the 1-bit screen to the same depth as the others, so one comparison serves all
        // cases.
        ConvertTo8bpp(working);
        EXPECT_EQ(WrongScreenPixels(working, SimScreenSpec{c.width, c.height, c.bits, false}), 0) << c.name;
    }
    EXPECT_TRUE(prompter.Texts().isEmpty()) << qPrintable(prompter.Texts().join('\n'));
}

TEST_F(ScopeDeviceSim, HostileImagesFromTheInstrumentAreRefused) {
    // Bytes 18 to 21 of a BMP file hold the width, lowest byte first. FF FF FF 7F gives
    // 2147483647, far more than the 16 x 16 pixels of data behind it.
    QByteArray huge = DrawSimScreen(SimScreenSpec{16, 16, 8, false});
    huge[18] = char(0xFF);
    huge[19] = char(0xFF);
    huge[20] = char(0xFF);
    huge[21] = char(0x7F);
    const struct {
        const char* name;
        QByteArray image;
    } cases[] = {
        {"an error text", "ERROR: no hard copy\n"},
        {"a cut file", DrawSimScreen(SimScreenSpec{64, 48, 8, false}).left(2000)},
        {"a huge width", huge},
    };
    for (const auto& c : cases) {
        sim.Instrument().Update([&](SimState& s) { s.hardcopy.replaceImage = c.image; });
        auto device = Device(FAMILY_CLASSIC, "DX424");
        CScopeDevice scope(device.get());
        // Created anew for each case, so the count of exactly one message below belongs to this
        // image alone.
        ScriptedPrompter prompter;
        QByteArray raw;
        // The transfer succeeds: it carries the bytes and does not judge them. Refusing the
        // content is left to the decoder.
        ASSERT_EQ(scope.GetHardcopy(raw, "HCSU DEV,BMP", 1), TRUE) << c.name;
        // Starts out as a valid picture of 4 x 4 pixels, so finding it empty proves that the
        // failed decoding cleared it and did not leave the old screen in place.
        ScreenImage image = ScreenImage::FromBmp(DrawSimScreen(SimScreenSpec{4, 4, 8, false})).image;
        EXPECT_EQ(DecodeCompressedBMP(raw, image), FALSE) << c.name;
        EXPECT_TRUE(image.IsEmpty()) << c.name;
        ASSERT_EQ(prompter.Texts().size(), 1) << c.name;
        EXPECT_TRUE(prompter.Texts()[0].startsWith("The display image cannot be used")) << c.name;
    }
}

// Each family as identification finds it, with the choices the display makes for it: the setup
// command (compressed when the instrument can), the background, and the Quillon family's own query.
TEST_F(ScopeDeviceSim, EachPersonalityAfterIdentification) {
    const struct {
        const char* personality;
        int family;
        const char* print; // the print command the instrument receives
    } cases[] = {
        {"classic", FAMILY_CLASSIC, "CHDR OFF;HCSU DEV,BMP;HCSU PORT,NET;SCDP"}, // an R8 model: background 0
        // Identification leaves the header mode off, and a bare "BMPCOMP" at the start of the
        // probe's reply does not count: a plain image.
        {"kivo", FAMILY_KIVO, "CHDR OFF;HCSU BCKG,BLACK;HCSU DEV,BMP;HCSU PORT,NET;SCDP"},
        {"quillon4", FAMILY_QUILLON, "TSCRN? BMP"},
    };
    ScriptedPrompter prompter;
    for (const auto& c : cases) {
        sim.Instrument().Update([&](SimState& s) {
            ASSERT_TRUE(ApplySimPersonality(c.personality, s));
            s.hardcopy.screen = SimScreenSpec{640, 480, 8, false};
        });
        auto device = std::make_unique<CNetworkDevice>(BUS_NET, sim.Address(), QString());
        // Fills in family and model from the instrument's own answers, which the tests above set
        // by hand. Those fields steer all the choices that follow.
        device->Identify(1, 5.0f, 0);
        ASSERT_EQ(device->ModelFamily, c.family) << c.personality;
        // Drops the identification's commands, so the search for the print command sees only the
        // probe and the transfer.
        sim.Transcript().Clear();
        CScopeDevice scope(device.get());
        QString setup = QStringLiteral("HCSU DEV,BMP");
        if (scope.ScopeSupportsCompressedBitmap())
            setup += QStringLiteral("COMP");
        // Kivo gets 1, an R8 model 0 and the rest 1. With 0 the print command has no BCKG field,
        // as the classic case expects; the Quillon query goes out without regard to the value.
        int background = c.family == FAMILY_KIVO ? 1 : device->Model.startsWith("R8") ? 0 : 1;
        if (c.family == FAMILY_QUILLON)
            setup = QStringLiteral("TSCRN? BMP");
        QByteArray raw;
        ASSERT_EQ(scope.GetHardcopy(raw, setup, background), TRUE) << c.personality;
        const QStringList commands = Commands(*device);
        EXPECT_TRUE(commands.contains(c.print)) << c.personality << ": " << qPrintable(commands.join(" | "));
        ScreenImage image;
        ASSERT_EQ(DecodeCompressedBMP(raw, image), TRUE);
        EXPECT_EQ(WrongScreenPixels(image, SimScreenSpec{640, 480, 8, false}), 0) << c.personality;
        // Shows that the instrument understood each command sent to it, the probe and the restore
        // included.
        EXPECT_EQ(sim.Instrument().State().commandErrors, 0) << c.personality;
    }
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

} // namespace
