// Transfers between the instrument's media and PC folders: the checks that come before the instrument's
// old copy is deleted, the replace question on the target medium, the names both ways and the private
// folder of fetched copies. Against the simulated instrument with real PC folders, checking both sides.
#include "QtPrinters.h"
#include "SimStorageFixture.h"

#include "comm/ScopeDevice.h"
#include "storage/FileTransfers.h"
#include "storage/ScopeDeviceFiles.h"
#include "storage/ScopeDisk.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

// Takes the place of the replace dialog for as long as the object lives. Answers are given in list
// order and every question is kept in asked. The destructor installs nullptr and not the question
// that was there before, so two of these must not overlap; the tests put each in its own scope or
// loop pass.
class ScriptedReplaceQuestion : public ReplaceQuestion {
public:
    explicit ScriptedReplaceQuestion(QList<ReplaceChoice> answers) : m_answers(std::move(answers)) {
        Install(this);
    }
    ~ScriptedReplaceQuestion() override { Install(nullptr); }
    ReplaceChoice Ask(const ReplaceQuestionTexts& texts) override {
        asked.append(texts);
        // A script that has run out answers No. takeFirst on an empty list is not allowed, and an
        // extra question still shows in the size of asked.
        return m_answers.isEmpty() ? REPLACE_NO : m_answers.takeFirst();
    }
    QList<ReplaceQuestionTexts> asked;

private:
    QList<ReplaceChoice> m_answers;
};

// An existing file is cut to zero length first, and a missing parent folder makes the call fail,
// so folders must be made beforehand.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The marker text keeps a file that is not there apart from an empty one, so a test can compare
// one string for both contents and absence.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A name that fits 8.3 is only put in upper case. Otherwise the base loses its spaces, is cut to
// six characters and gets ~1, and the extension is cut to three: "averylongname.html" becomes
// AVERYL~1.HTM. The base ends at the last dot, and a replaced character also brings the ~1, as in
// A_B~1.C.
TEST(FileTransferTexts, ShortNamesAndDates) {
    const struct {
        const char* in;
        const char* out;
    } names[] = {{"SC1.TRC", "SC1.TRC"},
                 {"sc1.trc", "SC1.TRC"},
                 {"report 2024.final.txt", "REPORT~1.TXT"},
                 {"averylongname.html", "AVERYL~1.HTM"},
                 {"a+b.c", "A_B~1.C"},
                 {"NOEXT", "NOEXT"}};
    for (const auto& n : names)
        EXPECT_EQ(ShortName83(n.in), QString::fromLatin1(n.out)) << n.in;

    // The input is day.month.year, then the time; the third field does not reach the text. Input
    // that cannot be read gives the fixed 1900 date. In "5.13.2001," the day is padded to 05,
    // month 13 leaves an empty name between the two hyphens, and the missing time becomes 00:00.
    EXPECT_EQ(InstrumentDateText("12.03.2007,14:25,1234567"), "12-MAR-2007 14:25");
    EXPECT_EQ(InstrumentDateText("garbage"), "01-JAN-1900 00:00");
    EXPECT_EQ(InstrumentDateText("5.13.2001,"), "05--2001 00:00") << "a month out of range names none";
    EXPECT_EQ(PcFileDateText(QDateTime(QDate(2024, 2, 9), QTime(7, 5, 3))), "09-FEB-2024 07:05:03");
}

// ---- Towards the instrument ---------------------------------------------------------------------------

class TransfersSim : public SimStorageFixture {
protected:
    // The old copy is written straight into the folder behind the simulated card. The disk is then
    // attached and moved into that directory, which is where the transfers of these tests read and
    // write.
    void SetUp() override {
        SimStorageFixture::SetUp();
        ASSERT_TRUE(m_pc.isValid());
        ASSERT_TRUE(WriteFile(Path("CARD/VELMAR_1.DIR/OLD.TXT"), "old copy"));
        m_disk.Attach(DISK_CARD, m_device.get());
        ASSERT_TRUE(m_disk.ChangeDirectory("\\VELMAR_1.DIR\\"));
    }
    QString Pc(const QString& name) const { return m_pc.filePath(name); }
    // Reads the folder behind the card directly, so the check does not depend on the transfer code
    // under test.
    QByteArray Old() const { return ReadFile(Path("CARD/VELMAR_1.DIR/OLD.TXT")); }

    QTemporaryDir m_pc;
    CScopeDisk m_disk;
};

TEST_F(TransfersSim, AnAcceptedFileReplacesTheOldCopyUnderItsShortName) {
    ASSERT_TRUE(WriteFile(Pc("OLD.TXT"), "new contents"));
    ASSERT_TRUE(WriteFile(Pc("long file name.text"), "long"));
    CScopeDevice scope(m_device.get());
    ScriptedPrompter prompter;
    EXPECT_EQ(CopyFileToScope(scope, m_disk, "Memory Card", Pc("OLD.TXT")), 1);
    EXPECT_EQ(Old(), "new contents");
    EXPECT_EQ(CopyFileToScope(scope, m_disk, "Memory Card", Pc("long file name.text")), 1);
    // "long file name" without its spaces begins with LONGFI, then comes ~1, and "text" is cut to
    // TEX.
    EXPECT_EQ(ReadFile(Path("CARD/VELMAR_1.DIR/LONGFI~1.TEX")), "long");
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

// Each case prepares the PC file and the card, then expects a return of 0, unchanged old contents,
// no delete or transfer command, and the case's message or none. The FIFO is a case of its own
// because an ordinary open for reading would wait there until a writer came.
TEST_F(TransfersSim, EveryRefusalKeepsTheOldCopy) {
    const QString pcFile = Pc("OLD.TXT");
    const struct {
        const char* name;
        // Puts the PC file into the state of the case; the loop has cleared the path before.
        std::function<void()> pc;
        // Alters the card after the loop has made it writable, present and roomy again.
        std::function<void(SimMedium&)> medium;
        const char* message; // "" for none; otherwise the message starts with it
    } cases[] = {
        {"empty", [&] { WriteFile(pcFile, ""); }, [](SimMedium&) {}, ""},
        {"too large",
         [&] {
             QFile f(pcFile);
             f.open(QIODevice::WriteOnly);
             // Sets the length one byte over the limit without the test having to write that much
             // data.
             f.resize(FILE_MAX_UPLOAD_BYTES + 1);
         },
         [](SimMedium&) {}, "\nFile too large !"},
        {"a folder of that name", [&] { QDir().mkpath(pcFile); }, [](SimMedium&) {},
         "Error occured while reading file"},
        {"a FIFO", [&] { ::mkfifo(QFile::encodeName(pcFile).constData(), 0600); }, [](SimMedium&) {},
         "Error occured while reading file"},
        {"missing", [] {}, [](SimMedium&) {}, "Error occured while reading file"},
        {"protected", [&] { WriteFile(pcFile, "new"); }, [](SimMedium& m) { m.writeProtected = true; },
         "Target media is write protected."},
        {"no medium", [&] { WriteFile(pcFile, "new"); }, [](SimMedium& m) { m.present = false; },
         "Target media not inserted."},
        // 20 bytes do not fit in 5 free plus the 8 of the old copy
        {"no room", [&] { WriteFile(pcFile, QByteArray(20, 'x')); }, [](SimMedium& m) { m.freeBytes = 5; },
         "File "},
    };
    for (const auto& c : cases) {
        // An earlier case may have left a folder, a file or a FIFO at this path. The first call
        // removes a folder, the second the other two.
        QDir(pcFile).removeRecursively();
        QFile::remove(pcFile);
        c.pc();
        // The card is reset and then changed in the same update, so write protection or a missing
        // medium from one case does not carry over to the next.
        Change([&](SimState& s) {
            s.storage.classic["CARD"].writeProtected = false;
            s.storage.classic["CARD"].present = true;
            s.storage.classic["CARD"].freeBytes = 1000000;
            c.medium(s.storage.classic["CARD"]);
        });
        CScopeDevice scope(m_device.get());
        ScriptedPrompter prompter;
        // Drops what was received so far, so that the loop below sees this copy's commands alone.
        TakeCommands();
        EXPECT_EQ(CopyFileToScope(scope, m_disk, "Memory Card", pcFile), 0) << c.name;
        EXPECT_EQ(Old(), "old copy") << c.name;
        for (const QString& command : TakeCommands()) {
            EXPECT_FALSE(command.contains("DELETE_FILE")) << c.name << command.toStdString();
            // The space at the end matters: it matches the command that sends a file, but not the
            // query TRANSFER_FILE? that fetches one.
            EXPECT_FALSE(command.startsWith("TRANSFER_FILE ")) << c.name;
        }
        if (*c.message == 0) {
            EXPECT_TRUE(prompter.Texts().isEmpty()) << c.name;
        } else {
            // Must be an ASSERT, since the next check reads the first text.
            ASSERT_EQ(prompter.Texts().size(), 1) << c.name;
            EXPECT_TRUE(prompter.Texts()[0].contains(QString::fromLatin1(c.message)))
                << c.name << prompter.Texts()[0].toStdString();
        }
    }
}

TEST_F(TransfersSim, TheReplaceQuestionListsTheTargetMedium) {
    // the floppy holds the name, the card (where the list might be) does not
    ASSERT_TRUE(WriteFile(Path("FLPY/VELMAR_1.DIR/ONFLOPPY.TXT"), "floppy copy"));
    ASSERT_TRUE(WriteFile(Pc("ONFLOPPY.TXT"), "newer, longer"));
    CScopeDisk floppy(DISK_FLOPPY, m_device.get());
    {
        ScriptedReplaceQuestion question({REPLACE_NO});
        EXPECT_EQ(ConfirmReplaceOnScope(floppy, Pc("ONFLOPPY.TXT"), "\\VELMAR_1.DIR\\"), REPLACE_NO);
        ASSERT_EQ(question.asked.size(), 1);
        EXPECT_EQ(question.asked[0].FileName, "ONFLOPPY.TXT");
        // "floppy copy" has 11 bytes and "newer, longer" has 13.
        EXPECT_EQ(question.asked[0].ExistingSize, "11");
        EXPECT_EQ(question.asked[0].NewSize, "13");
        EXPECT_FALSE(question.asked[0].ExistingDate.isEmpty());
    }
    {
        // The scripted No would show in the result if the question were asked; a name that is
        // absent on this medium gives Yes without asking.
        ScriptedReplaceQuestion question({REPLACE_NO});
        EXPECT_EQ(ConfirmReplaceOnScope(m_disk, Pc("ONFLOPPY.TXT"), "\\VELMAR_1.DIR\\"), REPLACE_YES);
        EXPECT_TRUE(question.asked.isEmpty());
    }
    EXPECT_EQ(ReadFile(Path("FLPY/VELMAR_1.DIR/ONFLOPPY.TXT")), "floppy copy");
}

// ---- Towards the PC -----------------------------------------------------------------------------------

class ToPcSim : public TransfersSim {
protected:
    // The device's family and the simulator's driveLetters must be switched together so that both
    // sides speak the same dialect. A.TXT exists on both sides and B.TXT on the instrument alone,
    // so the question comes up for A.TXT.
    void SetUp() override {
        TransfersSim::SetUp();
        m_device->ModelFamily = FAMILY_KIVO;
        Change([](SimState& s) { s.storage.driveLetters = true; });
        ASSERT_TRUE(QDir().mkpath(Path("C/DATA")));
        ASSERT_TRUE(WriteFile(Path("C/DATA/A.TXT"), "instrument A"));
        ASSERT_TRUE(WriteFile(Path("C/DATA/B.TXT"), "instrument B"));
        ASSERT_TRUE(WriteFile(Pc("A.TXT"), "pc A"));
    }
};

// a and b are the contents expected on the PC afterwards. No skips A.TXT and goes on with B.TXT,
// while Cancel ends the transfer, so B.TXT is never written.
TEST_F(ToPcSim, TheReplaceAnswersDecideWhatIsWritten) {
    const struct {
        const char* name;
        QList<ReplaceChoice> answers;
        const char* a;
        const char* b;
        int questions;
    } cases[] = {
        {"Yes to all", {REPLACE_YES_TO_ALL}, "instrument A", "instrument B", 1},
        {"No", {REPLACE_NO}, "pc A", "instrument B", 1},
        {"Cancel", {REPLACE_CANCEL}, "pc A", "<missing>", 1},
    };
    for (const auto& c : cases) {
        // Each pass writes into the same PC folder, so both files go back to their starting state
        // first.
        WriteFile(Pc("A.TXT"), "pc A");
        QFile::remove(Pc("B.TXT"));
        ScriptedReplaceQuestion question(c.answers);
        ScriptedPrompter prompter;
        CScopeDevice scope(m_device.get());
        TakeCommands();
        TransferFilesToPc(scope, true, "C:\\DATA\\", {"A.TXT", "B.TXT"}, m_pc.path());
        EXPECT_EQ(ReadFile(Pc("A.TXT")), c.a) << c.name;
        EXPECT_EQ(ReadFile(Pc("B.TXT")), c.b) << c.name;
        ASSERT_EQ(question.asked.size(), c.questions) << c.name;
        const ReplaceQuestionTexts& t = question.asked[0];
        EXPECT_EQ(t.FileName, "A.TXT");
        // "pc A" has 4 bytes and "instrument A" has 12.
        EXPECT_EQ(t.ExistingSize, "4");
        EXPECT_EQ(t.NewSize, "12");
        // The 1900 date is what InstrumentDateText gives for an answer it cannot read.
        EXPECT_NE(t.NewDate, "01-JAN-1900 00:00") << "the instrument answered the date query";
        EXPECT_TRUE(TakeCommands().contains("DIR? DISK,C:\\DATA\\,FILE,\"C:\\DATA\\A.TXT\"")) << c.name;
        EXPECT_TRUE(prompter.Texts().isEmpty()) << c.name;
    }
    // the instrument's side is untouched
    EXPECT_EQ(ReadFile(Path("C/DATA/A.TXT")), "instrument A");
}

// Three names are passed and 1 comes back for the one file copied; the other two bring a message
// each. The call names just the medium, and the file comes from the directory that SetUp changed
// to. The existing PC copy is overwritten without a question.
TEST_F(TransfersSim, AClassicInstrumentOverwritesAndHostileNamesAreSkipped) {
    ASSERT_TRUE(WriteFile(Pc("OLD.TXT"), "pc copy"));
    ScriptedReplaceQuestion question({});
    ScriptedPrompter prompter;
    CScopeDevice scope(m_device.get());
    EXPECT_EQ(TransferFilesToPc(scope, false, "CARD", {"..", "../OLD.TXT", "OLD.TXT"}, m_pc.path()), 1);
    EXPECT_EQ(ReadFile(Pc("OLD.TXT")), "old copy");
    EXPECT_TRUE(question.asked.isEmpty());
    EXPECT_EQ(prompter.Texts().size(), 2);
    EXPECT_EQ(QDir(m_pc.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"OLD.TXT"});
}

TEST(WriteDownloadedFile, PlainNamesOnlyAndWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScriptedPrompter prompter;
    // These hold a separator of either kind, a parent folder, a drive prefix or nothing at all.
    // Each must fail with its own message, six in all.
    for (const char* hostile : {"../escape.txt", "a/b.txt", "..", "C:x", "a\\b.txt", ""}) {
        EXPECT_EQ(WriteDownloadedFile(dir.path(), QString::fromLatin1(hostile), "x"), FALSE) << hostile;
    }
    EXPECT_EQ(prompter.Texts().size(), 6);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // "../escape.txt" would land beside the temporary folder, so that is where the test looks.
    EXPECT_FALSE(QFile::exists(QFileInfo(dir.path()).dir().filePath("escape.txt")));

    QString written;
    // The last argument receives the full path written and may be left out, as the second call
    // does.
    ASSERT_EQ(WriteDownloadedFile(dir.path(), "REPORT.TXT", "data", &written), TRUE);
    EXPECT_EQ(ReadFile(written), "data");
    ASSERT_EQ(WriteDownloadedFile(dir.path(), "REPORT.TXT", "replaced"), TRUE);
    EXPECT_EQ(ReadFile(written), "replaced");
}

TEST(PrepareTempFolder, EmptiesPlainFilesFollowsNoLinkAndIsPrivate) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath("Quorvx");
    const QString outside = root.filePath("outside.txt");
    ASSERT_TRUE(WriteFile(outside, "keep"));
    PrepareTempFolder(folder, true);
    ASSERT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
    ASSERT_TRUE(WriteFile(folder + "/a.bin", "a"));
    // The link leads to a file outside the folder. Emptying must remove the link itself and leave
    // its target alone.
    ASSERT_TRUE(QFile::link(outside, folder + "/link.txt"));
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    PrepareTempFolder(folder, true);
    EXPECT_FALSE(QFile::exists(folder + "/a.bin"));
    // isSymLink looks at the entry itself, where an existence check would follow the link to its
    // target.
    EXPECT_FALSE(QFileInfo(folder + "/link.txt").isSymLink());
    EXPECT_EQ(ReadFile(outside), "keep");
    EXPECT_TRUE(QFileInfo(folder + "/sub").isDir()) << "only plain files are deleted";
    // The subdirectory survived the emptying, so it is taken away by hand before the call with
    // false, which is expected to remove the folder itself.
    QDir(folder + "/sub").removeRecursively();
    PrepareTempFolder(folder, false);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

} // namespace
