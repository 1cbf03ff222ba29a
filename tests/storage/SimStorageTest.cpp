// The medium commands and listings against the simulated instrument over ROLP, with its media in a
// temporary folder: transcripts, both listing dialects, missing and protected media, error registers.
#include "QtPrinters.h"
#include "SimStorageFixture.h"

#include "comm/NetworkDevice.h"
#include "sim/core/RolpServer.h"
#include "storage/ErrorRegister.h"
#include "storage/ScopeDisk.h"
#include "support/ScriptedPrompter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test runs on a fresh object, so media, instrument state and transcript changed in one test
// never reach the next.
class SimStorageTest : public SimStorageFixture {
protected:
    // Commands without a reply are recorded a moment after they are sent. The query comes first so
    // that late ones are in the transcript before it is emptied, instead of turning up in the next
    // comparison.
    void ClearTranscript() {
        Sync();
        m_sim.Transcript().Clear();
    }
    // An existing file is emptied first. A failed assertion here leaves just this helper, and the
    // calling test runs on.
    static void Write(const QString& path, qint64 size) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
        // sparse beyond the first bytes, so that files of gigabytes cost nothing
        ASSERT_TRUE(file.resize(size));
    }
    // Starts at -1 so that a failed read cannot pass for 0, the code for no error. Reading also
    // resets the register, so a second call in a row reports 0.
    int ErrorCode() {
        int code = -1;
        EXPECT_TRUE(ReadErrorRegister(m_device.get(), &code));
        return code;
    }
};

// Keeps the order of the listing, so comparing the result also checks how entries are sorted.
QStringList Names(const CScopeDisk& disk) {
    QStringList names;
    for (const ScopeFileEntry& e : disk.Files)
        names << e.Name;
    return names;
}

} // namespace

TEST_F(SimStorageTest, ClassicListingsAndTheirTranscript) {
    CScopeDisk card(DISK_CARD, m_device.get());
    ASSERT_TRUE(card.ReadDirectory("\\VELMAR_1.DIR\\", nullptr, LISTING_ALL, 3.0f));
    // The leading *OPC? is sent by ReadDirectory itself, because Commands() removes its own query.
    // The directory is switched to before it is listed, and the last command puts back the header
    // mode found by CHDR?.
    EXPECT_EQ(Commands(),
              QStringList({"*OPC?", "CHDR?", "CHDR OFF", "DIRECTORY DISK,CARD,ACTION,SWITCH,'VELMAR_1.DIR'",
                           "FCRD?", "DIR? DISK,CARD,'VELMAR_1.DIR'", "CHDR OFF"}));
    // Asserted, not just expected, because the entry at index 1 is read below.
    ASSERT_EQ(Names(card), QStringList({"P1.PNL", "SC1.TRC"}));
    const QDateTime when = QFileInfo(Path("CARD/VELMAR_1.DIR/SC1.TRC")).lastModified();
    EXPECT_EQ(card.Files[1],
              (ScopeFileEntry{"SC1.TRC", "TRC", 12345, -1, when.toString("dd.MM.yyyy hh:mm:ss")}));
    // The 3 seconds given to ReadDirectory do not stay in force. A classic instrument is left at 1
    // second, the drive-letter one in the next test at 10.
    EXPECT_EQ(m_device->GetTimeout(), 1.0f);

    // The root lists its directory files; a header mode other than OFF comes back afterwards.
    QDir().mkpath(Path("CARD/VELMAR_2.DIR"));
    // Set directly in the simulator, so no command for it appears in the transcript.
    Change([](SimState& s) { s.headerMode = SimHeaderMode::Short; });
    ClearTranscript();
    ASSERT_TRUE(card.ReadDirectory("\\", nullptr, LISTING_ALL, 3.0f));
    EXPECT_EQ(Names(card), QStringList({"VELMAR_1.DIR", "VELMAR_2.DIR"}));
    EXPECT_EQ(card.Files[0].Size, -1);
    EXPECT_EQ(Commands().last(), "CHDR SHORT");
    EXPECT_EQ(State().headerMode, SimHeaderMode::Short);

    // An empty path lists the instrument's current directory.
    ASSERT_TRUE(card.ChangeDirectory("\\VELMAR_1.DIR\\"));
    ASSERT_TRUE(card.ReadDirectory("", nullptr, LISTING_ALL, 3.0f));
    // The directory was given with backslashes around it but is kept as the bare name.
    EXPECT_EQ(card.CurrentDirectory, "VELMAR_1.DIR");
    EXPECT_EQ(Names(card), QStringList({"P1.PNL", "SC1.TRC"}));
}

TEST_F(SimStorageTest, DriveLetterDescriptionsAndListings) {
    // Both ends have to change together: the family selects the dialect the program speaks,
    // driveLetters the one the simulator answers in.
    m_device->ModelFamily = FAMILY_KIVO;
    Change([](SimState& s) {
        s.storage.driveLetters = true;
        s.storage.drives['C'].dotEntries = true;
    });
    QDir().mkpath(Path("C/DATA/more (2)"));
    // More than 32 bits can hold: a size cut to 32 bits would read 705032704.
    Write(Path("C/DATA/huge.dat"), 5000000000LL);
    // 33 characters of text and 167 of filling make 200.
    const QString longName = "a name of two hundred characters " + QString(167, 'x');
    Write(Path("C/DATA/") + longName, 7);
    Write(Path("C/DATA/it's mine.v1.txt"), 1);

    CScopeDisk drive;
    // A default-constructed disk has neither letter nor device. This call supplies both, so it has
    // to come before the directory calls, which take no device.
    drive.QueryDriveInfo('C', m_device.get());
    EXPECT_EQ(drive.DriveTypeIndex, DRIVE_LOCAL);
    EXPECT_EQ(drive.VolumeLabel, "SYSTEM");
    EXPECT_EQ(drive.FreeBytes, 10000000000ULL);
    EXPECT_EQ(drive.TotalBytes, 40000000000ULL);
    EXPECT_EQ(drive.FileSystem, "NTFS");
    EXPECT_EQ(CScopeDisk::MakeDisplayName(drive.VolumeLabel, drive.DriveTypeIndex, 'C'), "SYSTEM (C:)");
    CScopeDisk none;
    none.QueryDriveInfo('Q', m_device.get());
    EXPECT_EQ(none.DriveTypeIndex, DRIVE_UNKNOWN);

    // Done before the transcript is cleared, so that the list below holds the listing's own
    // commands alone.
    ASSERT_TRUE(drive.ChangeDirectory("\\DATA\\"));
    ClearTranscript();
    ASSERT_TRUE(drive.ReadDirectory("", nullptr, LISTING_ALL, 3.0f));
    // The empty path is replaced by the current directory, here with its backslashes. Unlike the
    // classic exchange, there is no switch of directory and no FCRD? query.
    EXPECT_EQ(Commands(), QStringList({"*OPC?", "CHDR?", "CHDR OFF", "DIR? DISK,C,'\\DATA\\'", "CHDR OFF"}));
    // Directories come first, then files, each group sorted without regard to case: by plain
    // character codes "SUB" would stand before "more (2)". No "." or ".." entry appears, although
    // dotEntries is on.
    EXPECT_EQ(Names(drive),
              QStringList({"more (2)", "SUB", longName, "huge.dat", "it's mine.v1.txt", "REPORT.TXT"}));
    // The indexes follow the order above. The instrument writes this size as 1'234, so the
    // separator has to be dropped when it is read.
    EXPECT_EQ(drive.Files[5].Size64, 1234);
    EXPECT_EQ(drive.Files[5].Extension, "TXT");
    EXPECT_EQ(drive.Files[3].Size64, 5000000000LL);
    EXPECT_EQ(drive.Files[0].Size64, 0);
    // This dialect gives the time to the minute, the classic one to the second.
    EXPECT_EQ(drive.Files[5].DateText,
              QFileInfo(Path("C/DATA/REPORT.TXT")).lastModified().toString("dd.MM.yyyy hh:mm"));
    EXPECT_EQ(m_device->GetTimeout(), 10.0f);

    ASSERT_TRUE(drive.ReadDirectory("", nullptr, LISTING_DIRECTORIES, 3.0f));
    EXPECT_EQ(Names(drive), QStringList({"more (2)", "SUB"}));
}

TEST_F(SimStorageTest, DirectoriesAndTheErrorRegister) {
    m_device->ModelFamily = FAMILY_KIVO;
    Change([](SimState& s) { s.storage.driveLetters = true; });
    CScopeDisk drive;
    drive.QueryDriveInfo('C', m_device.get());

    // create under a directory (the doubled backslash of the command is the instrument's form)
    ASSERT_TRUE(drive.CreateDirectory("\\DATA\\", "new dir"));
    // True from CreateDirectory or DeleteDirectory means that the command was sent, not that it
    // was carried out. The outcome has to be read from the register.
    EXPECT_EQ(ErrorCode(), 0);
    EXPECT_TRUE(QFileInfo(Path("C/DATA/new dir")).isDir());
    ASSERT_TRUE(drive.DeleteDirectory("\\DATA\\new dir\\"));
    EXPECT_EQ(ErrorCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(Path("C/DATA/new dir")));

    // a directory that is not empty stays; the register says why, once
    ASSERT_TRUE(drive.DeleteDirectory("\\DATA\\"));
    EXPECT_NE(ErrorCode(), 0);
    // The first read took the code away, so an old error cannot be blamed on a later command.
    EXPECT_EQ(ErrorCode(), 0);
    EXPECT_TRUE(QFileInfo(Path("C/DATA/REPORT.TXT")).isFile());

    // a protected drive keeps its folders; the code reads the same with a header
    Change([](SimState& s) {
        s.storage.drives['C'].writeProtected = true;
        s.headerMode = SimHeaderMode::Short;
    });
    ASSERT_TRUE(drive.CreateDirectory("\\", "blocked"));
    int code = -1;
    ASSERT_TRUE(drive.ReadErrorRegister(&code));
    EXPECT_EQ(code, 53);
    EXPECT_FALSE(QFileInfo::exists(Path("C/blocked")));
    // The register is read without switching the header off, as a command restoring the mode would
    // otherwise come last.
    EXPECT_EQ(Commands().last(), "EXR?");

    // switching to a directory that is not there
    Change([](SimState& s) { s.headerMode = SimHeaderMode::Off; });
    ASSERT_TRUE(drive.ChangeDirectory("\\NOWHERE\\"));
    EXPECT_EQ(ErrorCode(), 30);
}

TEST_F(SimStorageTest, MissingAndProtectedMedia) {
    Change([](SimState& s) {
        s.storage.classic["FLPY"].present = false;
        s.storage.classic["CARD"].writeProtected = true;
        s.storage.classic["CARD"].battery = "BATTERY LOW";
        // Free space is above the signed 32-bit limit of 2147483647 and the total above the
        // unsigned one of 4294967295, so both need 64-bit parsing.
        s.storage.classic["HDD"].freeBytes = 3000000000ULL;
        s.storage.classic["HDD"].totalBytes = 8000000000ULL;
        s.headerMode = SimHeaderMode::Short;
    });
    CScopeDisk floppy(DISK_FLOPPY, m_device.get());
    // A leftover entry, to show that the list is emptied even when there is no medium to read.
    floppy.Files.append(ScopeFileEntry{"OLD.TRC", "TRC", 1, -1, ""});
    // A missing medium counts as a successful, empty listing. One that does not answer makes the
    // call fail, as at the end of this test.
    EXPECT_TRUE(floppy.ReadDirectory("VELMAR_1.DIR", nullptr, LISTING_ALL, 3.0f));
    EXPECT_TRUE(floppy.Files.isEmpty());
    EXPECT_FALSE(Commands().contains("DIR? DISK,FLPY,'VELMAR_1.DIR'"));
    EXPECT_EQ(m_device->GetTimeout(), 10.0f);

    const struct {
        int type;
        const char* status;
        const char* second;
        uint64_t free;
        uint64_t total;
        const char* trailing;
    } cases[] = {
        {DISK_FLOPPY, "NONE", "RW", 0, 0, ""},
        {DISK_CARD, "OK", "WP", 1000000, 2000000, "BATTERY LOW"},
        {DISK_HARD_DISK, "OK", "RW", 3000000000ULL, 8000000000ULL, ""},
    };
    for (const auto& c : cases) {
        CScopeDisk disk(c.type, m_device.get());
        QString status, second, trailing;
        uint64_t free = 0, total = 0;
        ASSERT_TRUE(disk.GetMediaInfo(c.type, status, second, free, total, trailing)) << c.type;
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(free, c.free);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(trailing, c.trailing);
    }

    // A medium whose status query never answers is no empty medium.
    Change([](SimState& s) { s.storage.classic["VDISK"].pollSilent = true; });
    CScopeDisk vdisk(DISK_VIRTUAL, m_device.get());
    EXPECT_FALSE(vdisk.ReadDirectory("VELMAR_1.DIR", nullptr, LISTING_ALL, 3.0f));
}

TEST_F(SimStorageTest, CutListingsFailAndLeaveTheLinkClean) {
    Change([](SimState& s) { s.storage.classic["CARD"].stopAfterEntries = 1; });
    CScopeDisk card(DISK_CARD, m_device.get());
    EXPECT_FALSE(card.ReadDirectory("VELMAR_1.DIR", nullptr, LISTING_ALL, 3.0f));
    // What was read before the cut stays in the list, so the return value has to be checked before
    // the entries are used.
    EXPECT_EQ(Names(card), QStringList{"P1.PNL"});
    // Remains of the cut listing left on the link would be read here in place of the register's
    // answer.
    EXPECT_EQ(ErrorCode(), 0);

    // A listing that arrives in many small parts is still read whole.
    Change([](SimState& s) { s.storage.classic["CARD"].stopAfterEntries = -1; });
    m_sim.Server().InjectFault(RolpFault::SplitReply, 7);
    EXPECT_TRUE(card.ReadDirectory("VELMAR_1.DIR", nullptr, LISTING_ALL, 3.0f));
    EXPECT_EQ(Names(card), QStringList({"P1.PNL", "SC1.TRC"}));
}

TEST_F(SimStorageTest, RecallsMenuKeysAndRefusedNames) {
    QDir().mkpath(Path("C/DATA"));
    Write(Path("C/keep.txt"), 3);
    CScopeDisk card(DISK_CARD, m_device.get());
    // The recall commands carry just a file name, so the directory has to be switched to first.
    ASSERT_TRUE(card.ChangeDirectory("\\VELMAR_1.DIR\\"));
    EXPECT_TRUE(card.RecallPanel("P1.PNL"));
    EXPECT_EQ(ErrorCode(), 0);
    EXPECT_TRUE(card.RecallFile("NOPE.TRC", "M2"));
    EXPECT_EQ(ErrorCode(), 30);
    QString menu;
    EXPECT_TRUE(card.GetMenuText(menu));
    EXPECT_TRUE(menu.contains("CARD UTIL"));
    EXPECT_TRUE(card.PressFrontPanelKey(10));
    // The second argument of RecallFile becomes the prefix "M2:". State() sends a query first, so
    // the key press, which has no reply, has been worked through by now.
    EXPECT_EQ(State().storage.recorded,
              QList<QByteArray>({"RECALL_PANEL DISK,CARD,FILE,'P1.PNL'",
                                 "M2:RECALL DISK,CARD,FILE,'NOPE.TRC'", "$$SY_FP 10"}));

    // A name that would close its quote and append a command is never sent.
    m_device->ModelFamily = FAMILY_KIVO;
    Change([](SimState& s) { s.storage.driveLetters = true; });
    CScopeDisk drive;
    drive.QueryDriveInfo('C', m_device.get());
    ClearTranscript();
    ScriptedPrompter prompter;
    // Put between quotes, this gives 'x';DELETE_FILE DISK,C,FILE,'keep.txt', which is the end of
    // one command and a complete second one.
    const QString evil = "x';DELETE_FILE DISK,C,FILE,'keep.txt";
    EXPECT_FALSE(drive.RecallFile(evil, ""));
    EXPECT_FALSE(drive.ChangeDirectory(evil));
    EXPECT_FALSE(drive.CreateDirectory("\\", evil));
    EXPECT_EQ(prompter.Texts().size(), 3);
    // Commands() leaves out its own query, so an empty list means that the three refused calls
    // sent nothing.
    EXPECT_TRUE(Commands().isEmpty());
    EXPECT_TRUE(QFileInfo(Path("C/keep.txt")).isFile());
    // the simulated instrument itself would have obeyed it
    m_device->WriteString("%s", ("EXECUTE DISK,C,FILE,'" + evil + "'").toLatin1().constData());
    // Waiting for this answer makes sure the command before it has been carried out when the file
    // is looked for.
    m_device->WriteString("*OPC?");
    char reply[16] = {};
    m_device->ReadString(reply, 15);
    EXPECT_FALSE(QFileInfo::exists(Path("C/keep.txt")));
}

// Execute returns the reply directly, so these checks see the instrument's exact text without a
// device or a network link.
TEST(SimStorage, ListingLayoutsAndPathsOutsideTheMedia) {
    QTemporaryDir dir;
    SimInstrument sim;
    sim.Update([&](SimState& s) { SetUpSimStorage(s.storage, dir.path()); });

    // drive-letter: a quoted text; "<DIR>" between three and four blanks; the name at column 39
    const QList<QByteArray> drive = sim.Execute("DIR? DISK,C,'\\DATA\\'").split('\n');
    // The lines up to index 8 are read below. Splitting at the line feed leaves the carriage
    // return on each.
    ASSERT_GE(drive.size(), 9);
    EXPECT_TRUE(drive[0].startsWith("\" Volume in drive C is SYSTEM"));
    EXPECT_EQ(drive[3], " Directory of C:\\DATA\r");
    EXPECT_TRUE(drive[5].contains("   <DIR>    "));
    EXPECT_EQ(drive[5].mid(39), "SUB\r");
    // 15 blanks and the 6 characters of "1'234 " fill columns 18 to 38, which puts the name at 39.
    EXPECT_EQ(drive[6].mid(18, 21), QByteArray(15, ' ') + "1'234 ");
    EXPECT_EQ(drive[6].mid(39), "REPORT.TXT\r");
    EXPECT_EQ(drive[7], "               1 File(s)          1'234 bytes\r");
    EXPECT_TRUE(drive[8].endsWith("bytes free\"\r"));

    // classic: name, extension, size, date and time in their columns; root and directory summaries
    const QList<QByteArray> card = sim.Execute("DIR? DISK,CARD,'VELMAR_1.DIR'").split('\n');
    ASSERT_GE(card.size(), 4);
    EXPECT_EQ(card[0], "Directory VELMAR_1.DIR of CARD\r");
    EXPECT_EQ(card[1].left(18), "P1       PNL 2048 ");
    // The sum of both files: 2048 + 12345 = 14393.
    EXPECT_EQ(card[3], "       2 File(s) 14393 bytes\r");
    EXPECT_EQ(sim.Execute("DIR? DISK,CARD,'\\'"),
              "Root Directory of CARD\r\nVELMAR_1 DIR\r\n       1 Directories\r\n\n");

    // nothing outside a medium's folder is reached
    QFile outside(dir.path() + QStringLiteral("/outside.txt"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    // The second attempt climbs from here through DATA and C to the common folder and down into
    // CARD. The starting folder has to exist for that path to lead anywhere.
    QDir().mkpath(dir.path() + QStringLiteral("/C/DATA/empty"));
    const QByteArray attempts[] = {
        "DIRECTORY DISK,C,ACTION,SWITCH,'\\..\\'",
        "DIR DISK,C,ACTION,DELETE,\"C:\\DATA\\empty\\..\\..\\..\\CARD\\VELMAR_1.DIR\\\"",
        "DIR DISK,C,ACTION,CREATE,'C:\\..\\\\escaped'",
        "DELETE_FILE DISK,C,FILE,'..\\outside.txt'",
        "DELETE_FILE DISK,C,FILE,'D:\\trace 1.trc'",
    };
    for (const QByteArray& command : attempts) {
        sim.Execute(command);
        // Reading resets the register, so each attempt has to raise the error itself. The last one
        // names a file on D in a command for C, which is refused although D exists.
        EXPECT_EQ(sim.Execute("EXR?"), "20\n") << command.constData();
    }
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/outside.txt")));
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/CARD/VELMAR_1.DIR")).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/escaped")));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/D/trace 1.trc")));
}

TEST(SimStorage, MediaOfTheirOwnWhenNoneWereSetUp) {
    // as qvsim runs: the first storage command makes the media in a private temporary folder
    SimInstrument sim;
    EXPECT_TRUE(sim.Execute("DIR? DISK,CARD,'VELMAR_1.DIR'").contains("SC1      TRC 12345 "));
    // Read after the first storage command, since the folder is made by it.
    const QString root = sim.State().storage.root;
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/C/DATA/REPORT.TXT")).isFile());
    // The header is switched off in the same message, so the reply holds the values alone.
    EXPECT_EQ(sim.Execute("CHDR OFF;DIR? DISK,D,INFOS"),
              "\"Removable\",\"\",\"PROBE\",1000000,2000000,\"FAT32\"\n");
}
