// Turning the database into the wizard's update record: the best update for a model, a named update,
// the identity lookup, and the file names the record may carry.
#include "FirmwareTestSupport.h"

#include "firmware/InternetFirmwareUpdate.h"
#include "shell/RemoteFileName.h"

namespace {

class LookupUpdateTest : public FirmwareTest {
protected:
    void SetUp() override {
        FirmwareTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test looks anything up
        // in a database that did not load.
        ASSERT_EQ(m_client.Database().Load(DatabaseFixture()), 1);
    }

    CInternetFirmwareUpdate m_client;
    // One record serves several lookups in a test, which shows what a lookup overwrites and what
    // it leaves.
    FirmwareUpdateRecord m_record;
};

TEST_F(LookupUpdateTest, BestUpdateForEachModel) {
    // Versions compare as numbers, with the first part times 10000 and the second times 100: 2.25
    // gives 20000 + 2500 = 22500. The candidates are not sorted by version, as LX_810 stands
    // before the newer LX_8100. The model matches in any case.
    const struct {
        const char* model;
        QStringList candidates;
        const char* curVer;
        const char* flaFile;
        int available;
    } cases[] = {
        {"YC123", {"YC_820", "YC_810"}, "8.2.0", "yc820.fla", 1},   // "yes" counts as available
        {"R8100", {"YC_820", "R8_820B"}, "8.2.0", "yc820.fla", 1},  // 8.2.0 ties 8.2: the first candidate
        {"LX10", {"LX_810", "LX_8100"}, "8.10.0", "lx8100.fla", 1}, // 80100 against 81000
        {"TK1", {"TK_23", "TK_225"}, "2.25.0", "tk225.fla", 1},     // 2.3 is 20300, below 22500
        {"yc124", {"YC_820", "YC_810"}, "8.2.0", "yc820.fla", 1},
    };
    for (const auto& c : cases) {
        // Set to 0 before each lookup, so the 1 checked below must come from the lookup itself.
        m_record.UseFlashImage = 0;
        // An empty update name asks for the best update of the model.
        ASSERT_EQ(m_client.LookupUpdate(c.model, m_record, ""), 1) << c.model;
        EXPECT_EQ(m_record.CandidateUpdates, c.candidates) << c.model;
        // The record keeps the model as the caller spelled it, so yc124 stays in lower case.
        EXPECT_EQ(m_record.Model, c.model);
        EXPECT_EQ(m_record.CurVer, c.curVer) << c.model;
        EXPECT_EQ(m_record.FlaFile, c.flaFile) << c.model;
        EXPECT_EQ(m_record.Available, c.available) << c.model;
        EXPECT_EQ(m_record.UseFlashImage, 1) << c.model;
    }
    EXPECT_EQ(Log(), QByteArray());
}

TEST_F(LookupUpdateTest, RecordOfTheBestUpdateIsWhole) {
    ASSERT_EQ(m_client.LookupUpdate("YC125", m_record, ""), 1);
    EXPECT_EQ(m_record.MinVer, "7.0");
    EXPECT_EQ(m_record.RelNotes, "yc820notes.pdf");
    EXPECT_EQ(m_record.BootDisk, "yc820boot.bin");
    EXPECT_EQ(m_record.OtherFileCount, 2);
    // Only the first comma parts the name from the description: "Operator's manual, PDF" keeps its
    // own comma.
    EXPECT_EQ(m_record.OtherFileNames, QStringList({"ycman.pdf", "ycremote.pdf"}));
    EXPECT_EQ(m_record.OtherFileDescriptions,
              QStringList({"Operator's manual, PDF", "Remote control manual"}));
}

TEST_F(LookupUpdateTest, NamedUpdateKeepsCandidatesAndImageChoice) {
    ASSERT_EQ(m_client.LookupUpdate("YC123", m_record, ""), 1);
    m_record.UseFlashImage = 0; // as the advanced choice of the boot-disk image leaves it
    // The update name matches in any case. The version follows the named update, although it is
    // older than the best one.
    ASSERT_EQ(m_client.LookupUpdate("YC123", m_record, "yc_810"), 1);
    EXPECT_EQ(m_record.CandidateUpdates, QStringList({"YC_820", "YC_810"}));
    EXPECT_EQ(m_record.UseFlashImage, 0);
    EXPECT_EQ(m_record.CurVer, "8.1.0");
    // A value the update does not have reads as empty, so nothing from the lookup before is left
    // in the record.
    EXPECT_EQ(m_record.MinVer, "");
    EXPECT_EQ(m_record.RelNotes, "");
    EXPECT_EQ(m_record.BootDisk, "yc810boot.bin");
    // otherFile2 is missing, so otherFile3 is never read; a name alone has an empty description.
    EXPECT_EQ(m_record.OtherFileCount, 1);
    EXPECT_EQ(m_record.OtherFileNames, QStringList{"yc810readme.txt"});
    EXPECT_EQ(m_record.OtherFileDescriptions, QStringList{""});

    ASSERT_EQ(m_client.LookupUpdate("LX10", m_record, "LX_810"), 1);
    EXPECT_EQ(m_record.Available, 0); // "no"

    // A name no update has still counts as found, and every value reads "".
    ASSERT_EQ(m_client.LookupUpdate("YC123", m_record, "NO_SUCH"), 1);
    EXPECT_EQ(m_record.Available, 0);
    EXPECT_EQ(m_record.CurVer, "");
    EXPECT_EQ(m_record.FlaFile, "");
    EXPECT_EQ(m_record.OtherFileCount, 0);
    EXPECT_EQ(m_record.OtherFileNames, QStringList());
    EXPECT_EQ(m_record.CandidateUpdates, QStringList({"YC_820", "YC_810"}));
}

TEST_F(LookupUpdateTest, UnknownModelFindsNothing) {
    // A lookup that succeeds fills the record first, so that the failing one has something to
    // clear.
    ASSERT_EQ(m_client.LookupUpdate("YC123", m_record, ""), 1);
    EXPECT_EQ(m_client.LookupUpdate("ZZ9", m_record, ""), 0);
    EXPECT_EQ(m_record.Available, 0);
    EXPECT_EQ(m_record.CandidateUpdates, QStringList());
}

TEST_F(LookupUpdateTest, IdentityLookup) {
    // The model is the second field between commas, and two fields are enough. An empty second
    // field counts as an unknown model, while a text without a comma cannot be interpreted at all.
    // The percent signs must reach the log as they are, which shows that the identity is not used
    // as a format.
    const struct {
        const char* identity;
        int result;
        const char* log;
    } cases[] = {
        {"VELMAR,YC123,LC12345678,8.1.0", 1, ""},
        {"VELMAR,R8000", 1, ""},
        {"VELMAR,ZZ9,LC1,8.1.0", 0, "GetLatestFlashFileForScope: Model not found in firmware database\n\r\n"},
        {"VELMAR,,LC1,8.1.0", 0, "GetLatestFlashFileForScope: Model not found in firmware database\n\r\n"},
        {"VELMAR", 0, "GetLatestFlashFileForScope: cannot interpret IDN string (VELMAR)\n\r\n"},
        {"", 0, "GetLatestFlashFileForScope: cannot interpret IDN string ()\n\r\n"},
        {"%s%n%d", 0, "GetLatestFlashFileForScope: cannot interpret IDN string (%s%n%d)\n\r\n"},
    };
    for (const auto& c : cases) {
        // Each case starts without the file, so the whole log can be compared and not just its
        // end.
        QFile::remove(Path("Quorvxp.TXT"));
        EXPECT_EQ(m_client.GetLatestFlashFileForScope(c.identity, m_record), c.result) << c.identity;
        EXPECT_EQ(Log(), c.log) << c.identity;
    }
    ASSERT_EQ(m_client.GetLatestFlashFileForScope("VELMAR,LX10,1,8.1.0", m_record), 1);
    EXPECT_EQ(m_record.Model, "LX10");
    // This is the best version in the database, not the 8.1.0 that the identity reports.
    EXPECT_EQ(m_record.CurVer, "8.10.0");
    EXPECT_EQ(m_client.GetModelList(), m_client.Database().GetModelList());
}

TEST(RemoteFileName, OnlyPlainNamesPass) {
    // Slashes, backslashes, colons and control characters are refused wherever they stand, but
    // dots only when they are the whole name, so a..b.fla passes. The length limit is 255 bytes in
    // UTF-8: 255 letters n pass and 256 do not, and 128 letters of two bytes each make 256. The
    // zero character is added as a QChar because a C string would end at it.
    const struct {
        QString name;
        BOOL safe;
    } cases[] = {
        {"YC123.fla", TRUE},
        {"release notes 8.2.pdf", TRUE},
        {"a..b.fla", TRUE},
        {QString::fromUtf8("caf\xc3\xa9.pdf"), TRUE},
        {QString(255, 'n'), TRUE},
        {"", FALSE},
        {".", FALSE},
        {"..", FALSE},
        {"../yc123.fla", FALSE},
        {"sub/yc123.fla", FALSE},
        {"/etc/passwd", FALSE},
        {"..\\..\\boot.ini", FALSE},
        {"C:yc123.fla", FALSE},
        {"C:\\windows\\x.dll", FALSE},
        {"\\\\server\\share\\x.fla", FALSE},
        {"x.fla:stream", FALSE},
        {"tab\there.pdf", FALSE},
        {QString("nul") + QChar(0) + ".fla", FALSE},
        {"bell\x7f.pdf", FALSE},
        {QString(256, 'n'), FALSE},
        {QString(128, QChar(0xE9)), FALSE}, // 128 characters, but 256 bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeRemoteFileName(c.name), c.safe) << qPrintable(c.name);
}

// A database from the network may name any path; the record only ever carries plain names.
TEST_F(FirmwareTest, RecordRefusesPathsFromTheDatabase) {
    // Of the five other files, the first has a folder in its name, the third has no name and the
    // fourth is the parent folder. Only the second and the fifth are plain names.
    const QString path = WriteFile("db.txt", "group G\n{\nM1\n}\nupdate U\n{\ngroups: G\ncurVer: 8.2.0\n"
                                             "flaFile: ../../.bashrc\n"
                                             "relNotes: /usr/share/notes.desktop\n"
                                             "bootDisk: C:\\boot.bin\n"
                                             "otherFile1: sub/manual.pdf,Manual\n"
                                             "otherFile2: remote.pdf,Remote manual\n"
                                             "otherFile3: ,Nameless\n"
                                             "otherFile4: ..,Parent\n"
                                             "otherFile5: last.pdf,Last\n"
                                             "}\n");
    CInternetFirmwareUpdate client;
    ASSERT_EQ(client.Database().Load(path), 1);
    FirmwareUpdateRecord record;
    ASSERT_EQ(client.LookupUpdate("M1", record, ""), 1);
    EXPECT_EQ(record.CurVer, "8.2.0");
    // A refused name leaves its field empty, while the lookup still succeeds and the other values
    // are read.
    EXPECT_EQ(record.FlaFile, "");
    EXPECT_EQ(record.RelNotes, "");
    EXPECT_EQ(record.BootDisk, "");
    // A refused entry is skipped and does not end the list, unlike a number that is missing. The
    // count covers the accepted files only, and they close up without gaps.
    EXPECT_EQ(record.OtherFileCount, 2);
    EXPECT_EQ(record.OtherFileNames, QStringList({"remote.pdf", "last.pdf"}));
    EXPECT_EQ(record.OtherFileDescriptions, QStringList({"Remote manual", "Last"}));
    // Each refusal is logged once, with its update, its key and the name as the database gave it.
    // An entry without a name gets a message of its own.
    EXPECT_EQ(
        Log(),
        "LookupUpdate: update U, flaFile: \"../../.bashrc\" is not a plain file name and is ignored\r\n"
        "LookupUpdate: update U, relNotes: \"/usr/share/notes.desktop\" is not a plain file name and is "
        "ignored\r\n"
        "LookupUpdate: update U, bootDisk: \"C:\\boot.bin\" is not a plain file name and is ignored\r\n"
        "LookupUpdate: update U, otherFile1: \"sub/manual.pdf\" is not a plain file name and is "
        "ignored\r\n"
        "LookupUpdate: update U, otherFile3: no file name, ignored\r\n"
        "LookupUpdate: update U, otherFile4: \"..\" is not a plain file name and is ignored\r\n");
}

} // namespace
