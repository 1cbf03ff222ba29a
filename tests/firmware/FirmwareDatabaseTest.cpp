// Reading the firmware database: the file grammar, what a load keeps, and how a broken file is met.
#include "FirmwareTestSupport.h"

#include "comm/TextHelpers.h"
#include "firmware/FirmwareDatabase.h"
#include "firmware/FirmwareText.h"

#include <vector>

namespace {

// Compared as a whole, line break included, wherever a load is expected to be refused as corrupt.
const QString kCorrupted = "The firmware update database could not be\ninterpreted, it may be corrupted";

// One m_db takes many loads within a test, all through the same db.txt, so the cases also depend
// on each load starting from an empty database.
class FirmwareDatabaseTest : public FirmwareTest {
protected:
    int LoadText(const QByteArray& text) { return m_db.Load(WriteFile("db.txt", text)); }

    CFirmwareDatabase m_db;
};

TEST_F(FirmwareDatabaseTest, FixtureLoadsWhole) {
    // Load() returns 1 for a usable database and 0 for a refused one. A database with mere
    // problems is still usable and returns 1.
    ASSERT_EQ(m_db.Load(DatabaseFixture()), 1);
    EXPECT_EQ(m_prompter.Texts(), QStringList());
    EXPECT_EQ(m_db.Problems(), QStringList());
    EXPECT_EQ(Log(), QByteArray());
    EXPECT_EQ(m_db.GroupCount(), 4);
    EXPECT_EQ(m_db.ModelCount(), 8);
    EXPECT_EQ(m_db.UpdateCount(), 7);
    // Every name is followed by a comma, the last one too.
    EXPECT_EQ(m_db.GetModelList(), "YC123,YC124,YC125,YC200,R8000,R8100,LX10,TK1,");
    EXPECT_EQ(m_db.GetMiscValue("QuorvexMinVer"), "2.20");
    EXPECT_EQ(m_db.GetMiscValue("QuorvexDownloadURL"), "http://quorvex.invalid/download");
    // Keys are case-sensitive: this one differs from "QuorvexMinVer" only in its letters and finds
    // nothing.
    EXPECT_EQ(m_db.GetMiscValue("quorvexminver"), "");
    // Update names ignore case, while the keys inside an update do not: "yc_820" finds YC_820, but
    // "RelNotes" on the next line misses "relNotes".
    EXPECT_EQ(m_db.GetUpdateValue("yc_820", "relNotes"), "yc820notes.pdf");
    EXPECT_EQ(m_db.GetUpdateValue("YC_820", "RelNotes"), "");
    EXPECT_EQ(m_db.GetUpdateValue("NO_SUCH", "curVer"), "");

    const struct {
        const char* model;
        int found;
        QStringList updates;
    } cases[] = {
        {"YC123", 1, {"YC_820", "YC_810"}},
        {"R8100", 1, {"YC_820", "R8_820B"}},
        {"LX10", 1, {"LX_810", "LX_8100"}}, // "groups: legacy" names LEGACY
        {"yc200", 1, {"YC_820", "YC_810"}}, // an identity in other letters is the same model
        {"ZZ9", 0, {}},
        {"", 0, {}},
    };
    for (const auto& c : cases) {
        // The list starts with a leftover entry to show that GetUpdatesForModel() replaces its
        // content, even when the model is unknown and the result must be empty.
        QStringList updates{"stale"};
        EXPECT_EQ(m_db.GetUpdatesForModel(c.model, updates), c.found) << c.model;
        EXPECT_EQ(updates, c.updates) << c.model;
    }
}

// One small database per case, with the query that shows what the grammar made of it.
TEST_F(FirmwareDatabaseTest, Grammar) {
    // Update U is left open here; each case adds its lines and the loop adds the closing brace.
    const QByteArray skeleton = "group G\n{\nM1\n}\nupdate U\n{\ngroups: G\n";
    const struct {
        const char* what;
        QByteArray lines; // update U's lines after "groups: G"
        const char* key;
        // An empty string is the answer both for a key that is absent and for a key with an empty
        // value. The first case is the former, the "relNotes:" case the latter.
        QString value;
    } values[] = {
        {"blank before the colon stays in the key", "curVer : 8.2.0\n", "curVer", ""},
        {"... and is found under it", "curVer : 8.2.0\n", "curVer ", "8.2.0"},
        {"leading blanks of a value go, case stays", "flaFile:   YC123.fla\n", "flaFile", "YC123.fla"},
        {"a line is trimmed before it is split", "  \tavailable:yes \t\n", "available", "yes"},
        {"split at the first colon", "minVer: 7.0:beta\n", "minVer", "7.0:beta"},
        {"an empty value", "relNotes:\n", "relNotes", ""},
        {"the later equal key wins", "curVer: 1.0\ncurVer: 2.0\n", "curVer", "2.0"},
        {"a header inside a block is content", "update V: x\n", "update V", "x"},
        {"CR LF line ends", "bootDisk: b.bin\r\n", "bootDisk", "b.bin"},
        {"a file not in UTF-8 is Latin-1", "note: caf\xe9\n", "note", QString::fromUtf8("caf\xc3\xa9")},
        {"UTF-8 stays UTF-8", "note: caf\xc3\xa9\n", "note", QString::fromUtf8("caf\xc3\xa9")},
    };
    for (const auto& c : values) {
        ASSERT_EQ(LoadText(skeleton + c.lines + "}\n"), 1) << c.what;
        EXPECT_EQ(m_db.GetUpdateValue("U", c.key), c.value) << c.what;
        // The count shows that "update V: x" inside U's block did not start a second update.
        EXPECT_EQ(m_db.UpdateCount(), 1) << c.what;
    }

    // Six letters more than a model name may keep: 45 are cut to 39.
    const QString long45 = QString(45, 'A');
    const struct {
        const char* what;
        // The 39 limit counts UTF-8 bytes, not characters. Twenty é take 40 bytes; cutting at 39
        // would halve the last one, so 19 remain, 38 bytes in all.
        QByteArray text; // lines between "{" and "}" of group G, or a whole file when it has a header
        QString models;
        // Counts listings, not distinct names: "M1,M2" followed by "M1" gives 3, though
        // GetModelList() shows two. An empty name counts as well, so "a,,b" gives 3.
        int count;
    } groups[] = {
        {"fields are trimmed and upper-cased", "ab1, cd2 ,ef3\n", "AB1,CD2,EF3,", 3},
        {"an empty field between commas is a model", "a,,b\n", "A,,B,", 3},
        {"a trailing comma ends the line", "x1,x2,\n", "X1,X2,", 2},
        {"a model keeps 39 characters", long45.toLatin1() + ",B\n", QString(39, 'A') + ",B,", 2},
        {"the cut never splits a character", QString(20, QChar(0xE9)).toUtf8() + "\n",
         QString(19, QChar(0xC9)) + ",", 1},
        {"quotes keep a comma inside a name", "\"P,Q\",R\n", "\"P,Q\",R,", 2},
        {"a model listed twice is listed once", "M1,M2\nM1\n", "M1,M2,", 3},
    };
    // Load() must return 1 for each of these, so neither an empty, an overlong nor a repeated
    // model name makes a database corrupt.
    for (const auto& c : groups) {
        ASSERT_EQ(LoadText("group G\n{\n" + c.text + "}\nupdate U\n{\ngroups: G\ncurVer: 1.0\n}\n"), 1)
            << c.what;
        EXPECT_EQ(m_db.GetModelList(), c.models) << c.what;
        EXPECT_EQ(m_db.ModelCount(), c.count) << c.what;
    }

    // A group's name is the rest of its header line, with any run of blanks or tabs before it
    // dropped. X stands in both groups to show which one it ends up in.
    ASSERT_EQ(LoadText("group alpha one\n{\nX\n}\ngroup\t  beta\n{\nY\nX\n}\nupdate U\n{\ngroups: beta\n}\n"),
              1);
    EXPECT_EQ(m_db.GroupOfModel("Y"), "BETA");
    EXPECT_EQ(m_db.GroupOfModel("x"), "BETA"); // listed again: the group read last
    // The blank inside the name belongs to it, and "groups" is split at commas only, so ALPHA ONE
    // is one group.
    ASSERT_EQ(LoadText("group alpha one\n{\nX\n}\nupdate U\n{\ngroups: ALPHA ONE\n}\n"), 1);
    EXPECT_EQ(m_db.GroupOfModel("X"), "ALPHA ONE");

    // Content before any header and a key line without a colon are ignored, and said to be.
    ASSERT_EQ(
        LoadText("Firmware list\ngroup G\n{\nM1\n}\nupdate U\n{\ngroups: G\nflaFile u.fla\ncurVer: 1.0\n}\n"),
        1);
    // The line is not kept as a key with an empty value. GetUpdateValue() could not tell the
    // difference, so the problem list below confirms that the line was dropped.
    EXPECT_EQ(m_db.GetUpdateValue("U", "flaFile u.fla"), "");
    EXPECT_EQ(m_db.Problems(), QStringList({"line 1: ignored, it is in no block: Firmware list",
                                            "line 9: ignored, it has no \":\": flaFile u.fla"}));
}

// A group name longer than a model field is matched whole, so an update can still name it.
TEST_F(FirmwareDatabaseTest, LongGroupNameStillMatches) {
    // Fifty characters, more than the 39 a model keeps. If only one side were cut, the group and
    // the update's "groups" entry would no longer match and M1 would have no updates.
    const QByteArray name(50, 'G');
    ASSERT_EQ(LoadText("group " + name + "\n{\nM1\n}\nupdate U\n{\ngroups: " + name + "\ncurVer: 1.0\n}\n"),
              1);
    QStringList updates;
    EXPECT_EQ(m_db.GetUpdatesForModel("M1", updates), 1);
    EXPECT_EQ(updates, QStringList{"U"});
}

TEST_F(FirmwareDatabaseTest, RepeatedUpdateReplacesTheEarlierBlock) {
    ASSERT_EQ(LoadText("group G\n{\nM\n}\nupdate U\n{\ngroups: G\ncurVer: 1.0\nflaFile: old.fla\n}\n"
                       "update V\n{\ngroups: G\ncurVer: 3.0\n}\n"
                       "update u\n{\ngroups: G\ncurVer: 2.0\n}\n"),
              1);
    // UpdateCount() counts blocks read, not distinct names: U, V and u make 3, while the model
    // below has two updates.
    EXPECT_EQ(m_db.UpdateCount(), 3); // both blocks count
    EXPECT_EQ(m_db.GetUpdateValue("U", "curVer"), "2.0");
    // The later block replaces the earlier one whole. The two are not merged, so the old flaFile
    // is gone although the new block does not mention one.
    EXPECT_EQ(m_db.GetUpdateValue("U", "flaFile"), "");
    QStringList updates;
    m_db.GetUpdatesForModel("M", updates);
    EXPECT_EQ(updates, QStringList({"U", "V"})); // in the place of its first definition
    // The line given is that of the second header, "update u", and the name is reported in upper
    // case.
    EXPECT_EQ(m_db.Problems(),
              QStringList{"line 16: update U is defined again and replaces the earlier one"});
}

// A broken file gets a clear message and a log line, never a crash, and keeps what could be read.
TEST_F(FirmwareDatabaseTest, BrokenFiles) {
    const QByteArray valid = "group G\n{\nM\n}\nupdate U\n{\ngroups: G\ncurVer: 1.0\n}\n";
    QByteArray garbage(3000, '\0');
    // 7919 is odd, so each run of 256 steps meets every byte value once, NUL, braces and line ends
    // included. The bytes are the same on every run, so a failure can be repeated.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919) % 256);
    const struct {
        const char* what;
        QByteArray text;
        // 0 is a refusal with the message shown, 1 a load that merely records problems. Unbalanced
        // braces, no model or no update refuse the file; a nameless header, an unknown group, or a
        // missing "groups" or "curVer" does not.
        int result;
        // nullptr leaves the reports unchecked; for the garbage only the refusal and its message
        // matter.
        const char* problem; // the first report of the load
    } cases[] = {
        {"one \"{\" too many", "group G\n{\n{\nM\n}\nupdate U\n{\ngroups: G\ncurVer: 1.0\n}\n", 0,
         "the braces do not balance: 1 \"{\" not closed"},
        {"one \"}\" too many", valid + "}\n", 0, "line 10: \"}\" without a \"{\" before it"},
        {"no update", "group G\n{\nM\n}\n", 0, "no update is defined"},
        {"a group with no model", "group G\n{\n}\nupdate U\n{\ngroups: G\ncurVer: 1.0\n}\n", 0,
         "no group lists a model"},
        {"only a miscellaneous block", "miscellaneous\n{\nQuorvexMinVer: 2.20\n}\n", 0,
         "no group lists a model"},
        {"empty file", "", 0, "no group lists a model"},
        {"binary garbage", garbage, 0, nullptr},
        {"headers without names", "group\n{\nM\n}\nupdate\n{\ngroups:\n}\n", 1,
         "line 1: a group without a name"},
        {"an update naming an unknown group", "group G\n{\nM\n}\nupdate U\n{\ngroups: G, H\ncurVer: 1.0\n}\n",
         1, "update U names group H, which no group defines"},
        {"an update without groups", "group G\n{\nM\n}\nupdate U\n{\ncurVer: 1.0\n}\n", 1,
         "update U has no \"groups\" and applies to no model"},
        {"an update without curVer", "group G\n{\nM\n}\nupdate U\n{\ngroups: G\n}\n", 1,
         "update U has no \"curVer\""},
    };
    for (const auto& c : cases) {
        // Messages are cleared for each case because the next check compares the whole list:
        // exactly one after a refusal, none otherwise.
        m_prompter.Clear();
        EXPECT_EQ(LoadText(c.text), c.result) << c.what;
        EXPECT_EQ(m_prompter.Texts(), c.result ? QStringList() : QStringList{kCorrupted}) << c.what;
        if (c.problem) {
            // first() must not be called on an empty list, so this has to be an ASSERT.
            ASSERT_FALSE(m_db.Problems().isEmpty()) << c.what;
            EXPECT_EQ(m_db.Problems().first(), c.problem) << c.what;
            // The log is searched rather than compared, since a load may report further problems
            // and earlier cases have logged theirs.
            EXPECT_TRUE(Log().contains("CFirmwareDatabase::Load: " + QByteArray(c.problem) + "\r\n"))
                << c.what;
        }
    }

    // What was read stays after a corrupt verdict.
    ASSERT_EQ(LoadText("group G\n{\nM1,M2\n}\nupdate U\n{\ngroups: G\ncurVer: 1.0\n"), 0);
    // The text stops inside update U's block, so the braces do not balance and the load returns 0.
    // Both the finished group and the values of the unfinished update can still be queried.
    EXPECT_EQ(m_db.GetModelList(), "M1,M2,");
    EXPECT_EQ(m_db.GetUpdateValue("U", "curVer"), "1.0");

    // A megabyte of model name is cut like any other.
    ASSERT_EQ(
        LoadText("group G\n{\n" + QByteArray(1 << 20, 'M') + "\n}\nupdate U\n{\ngroups: G\ncurVer: 1.0\n}\n"),
        1);
    EXPECT_EQ(m_db.GetModelList(), QString(39, 'M') + ",");
}

TEST_F(FirmwareDatabaseTest, OversizedFileIsNotRead) {
    QByteArray text = "group G\n{\nM\n}\nupdate U\n{\ngroups: G\ncurVer: 1.0\n}\n";
    // Pads a valid database with empty lines to exactly one byte over the limit, so its size is
    // the one reason to refuse it.
    text += QByteArray(CFirmwareDatabase::kMaxFileSize + 1 - text.size(), '\n');
    EXPECT_EQ(LoadText(text), 0);
    EXPECT_EQ(m_prompter.Texts(), QStringList{kCorrupted});
    // Unlike a file with unbalanced braces, an oversized one leaves nothing behind, because it is
    // refused before any of it is interpreted.
    EXPECT_EQ(m_db.GetModelList(), "");
    EXPECT_TRUE(Log().contains("the file is larger than 4194304 bytes and was not read\r\n"));
    // One byte less is a database.
    EXPECT_EQ(LoadText(text.chopped(1)), 1);
}

TEST_F(FirmwareDatabaseTest, UnreadableFileIsNamedInTheMessage) {
    // A good load comes first, so that the checks after the failed one can show that it emptied
    // the database.
    ASSERT_EQ(m_db.Load(DatabaseFixture()), 1);
    // The folder "absent" was never made, so the file cannot be opened.
    const QString missing = Path("absent/firmwareDatabase.txt");
    EXPECT_EQ(m_db.Load(missing), 0);
    ASSERT_EQ(m_prompter.Texts().size(), 1);
    // The path is expected with the platform's own separators, backslashes on Windows. kCorrupted
    // names no file, so this has to be a different message.
    EXPECT_TRUE(m_prompter.Texts()[0].contains(QDir::toNativeSeparators(missing)))
        << qPrintable(m_prompter.Texts()[0]);
    // Nothing of the earlier file is left to be offered.
    EXPECT_EQ(m_db.GetModelList(), "");
    EXPECT_EQ(m_db.GetMiscValue("QuorvexMinVer"), "");
    EXPECT_EQ(m_db.Load(m_dir.path()), 0); // a folder is no database either
}

TEST_F(FirmwareDatabaseTest, SecondLoadLeavesNothingOfTheFirst) {
    ASSERT_EQ(m_db.Load(DatabaseFixture()), 1);
    // The second file shares no group, model or update name with the fixture, so whatever is found
    // of the fixture afterwards can only be left over from the first load.
    ASSERT_EQ(LoadText("group OTHER\n{\nQ1\n}\nupdate Q_1\n{\ngroups: OTHER\ncurVer: 1.0\n}\n"), 1);
    EXPECT_EQ(m_db.GetModelList(), "Q1,");
    EXPECT_EQ(m_db.GroupCount(), 1);
    EXPECT_EQ(m_db.ModelCount(), 1);
    EXPECT_EQ(m_db.UpdateCount(), 1);
    EXPECT_EQ(m_db.GetUpdateValue("YC_820", "curVer"), "");
    EXPECT_EQ(m_db.GetMiscValue("QuorvexMinVer"), "");
    QStringList updates;
    EXPECT_EQ(m_db.GetUpdatesForModel("YC123", updates), 0);
}

// The one-pass split gives exactly the fields that a field buffer of that size gets from the text.
TEST(FirmwareText, CommaFieldsAreTheFieldsOfTheFieldBuffer) {
    // Besides empty fields and trailing commas, the texts cover quotes that enclose a field,
    // quotes that are never closed and quotes in the middle of a field.
    const QByteArray texts[] = {"",          "A",          "A,",          ",",
                                ",,",        "A,,B",       ",A,",         "ABCDEFG,H",
                                "\"x,y\",C", "\"open,a,b", "a\"b,c\"d,e", QByteArray(45, 'M') + ",B"};
    for (const QByteArray& text : texts) {
        // Size 1 has room for the terminating zero alone, so every field comes out empty. Size 0
        // means no limit for CommaFields().
        for (int size : {1, 2, 4, 40, 0}) {
            QStringList expected;
            // For the unlimited case the buffer holds the whole text and its terminating zero, so
            // no field can be cut.
            const int bufferSize = size > 0 ? size : int(text.size()) + 1;
            std::vector<char> buffer(static_cast<size_t>(bufferSize));
            // GetCommaField() supplies the expected result: fields are fetched by index from 0
            // until it reports that there is none.
            for (int n = 0; GetCommaField(text.constData(), buffer.data(), n, bufferSize); ++n)
                expected << QString::fromLatin1(buffer.data());
            EXPECT_EQ(FirmwareText::CommaFields(QString::fromLatin1(text), size), expected)
                << text.constData() << " size " << size;
            QString field;
            // The index just past the last field must be refused, so CommaField() has to agree on
            // the number of fields too.
            EXPECT_EQ(FirmwareText::CommaField(QString::fromLatin1(text), int(expected.size()), size, field),
                      FALSE);
        }
    }
}

// However many fields of a line are wrong, the line is one entry of the log.
TEST_F(FirmwareDatabaseTest, BadLineIsOneLogEntry) {
    ASSERT_EQ(LoadText("group G\n{\nA,B,C\n}\ngroup H\n{\nA,B,C,,,\n, ,\nD,,E\n}\n"
                       "update U\n{\ngroups: G, H\ncurVer: 1.0\n}\n"),
              1);
    const QStringList expected = {"line 7: 2 empty model names; 3 models are listed again and move to group "
                                  "H, the first (A) from group G",
                                  "line 8: 2 empty model names", "line 9: an empty model name"};
    EXPECT_EQ(m_db.Problems(), expected);
    // Eight wrong fields in all, but three log entries, one for each line.
    EXPECT_EQ(Log().count("CFirmwareDatabase::Load: "), 3) << Log().constData();

    ASSERT_EQ(LoadText("group G\n{\nA\n}\ngroup H\n{\nA\n}\nupdate U\n{\ngroups: G\ncurVer: 1.0\n}\n"), 1);
    // A single repeated model gets a wording of its own, naming the model and both groups, instead
    // of the summary with a count.
    EXPECT_EQ(m_db.Problems().last(), "line 7: model A is listed again and moves from group G to group H");
}

// A long model line reads as the same models written one to a line.
TEST_F(FirmwareDatabaseTest, LongModelLineGivesTheSameModels) {
    QByteArray oneLine, manyLines;
    for (int i = 0; i < 20000; ++i) {
        // Every seventh comma has blanks around it, which must be trimmed away for the names to
        // match those written one to a line.
        oneLine += "M" + QByteArray::number(i) + (i % 7 ? "," : " , ");
        manyLines += "M" + QByteArray::number(i) + "\n";
    }
    const QByteArray tail = "}\nupdate U\n{\ngroups: G\ncurVer: 1.0\n}\n";
    // The one-per-line form is loaded first and its model list is the reference for the long line.
    ASSERT_EQ(LoadText("group G\n{\n" + manyLines + tail), 1);
    const QString models = m_db.GetModelList();
    ASSERT_EQ(LoadText("group G\n{\n" + oneLine + "\n" + tail), 1);
    EXPECT_EQ(m_db.GetModelList(), models);
    // 19999 is divisible by 7, so the long line ends in " , ". It must be trimmed before the last
    // comma can count as its end; otherwise a blank field would make 20001.
    EXPECT_EQ(m_db.ModelCount(), 20000);
    EXPECT_EQ(m_db.Problems(), QStringList());

    // A quarter of a megabyte of "A," is one model listed again and again, and nothing wrong.
    QByteArray repeated;
    for (int i = 0; i < 131072; ++i)
        repeated += "A,";
    ASSERT_EQ(LoadText("group G\n{\n" + repeated + "\n" + tail), 1);
    EXPECT_EQ(m_db.GetModelList(), "A,");
    // All 131072 listings count, though the list holds just one name.
    EXPECT_EQ(m_db.ModelCount(), 131072);
    // Repeating a model within its own group is not reported; in BadLineIsOneLogEntry the repeats
    // were reported because they moved a model to another group.
    EXPECT_EQ(m_db.Problems(), QStringList());
}

} // namespace
