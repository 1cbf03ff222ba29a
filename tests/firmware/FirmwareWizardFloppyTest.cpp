// The wizard's floppies, written into temporary folders that stand for the drives, with their free space
// injected: the image whole or split by its size, the part labels, the boot disk for old firmware, A: and
// B:, a drive not ready or full, and the procedure page that follows.
#include "FtpTestServer.h"
#include "WizardTestSupport.h"

#include "firmware/FloppyDrives.h"

namespace {

// The size at which the wizard goes from one whole file to parts: an image of exactly this size is
// still copied as YC123.FLA, and one byte more gives YC123.FL1 and YC123.FL2.
constexpr qint64 kPart = CFirmwareUpdateWizardCreateFloppy::kPartSize;

// Replaces the free-space query for as long as the object lives: the constructor installs it and
// the destructor uninstalls it, so as a fixture member it serves exactly one test.
class InjectedFreeSpace : public FloppyDrives {
public:
    InjectedFreeSpace() { Install(this); }
    ~InjectedFreeSpace() override { Install(nullptr); }
    qint64 FreeSpace(const QString& folder) override {
        asked << folder;
        // Takes queued answers from the front, one per query. Once the list is empty, each query
        // reports 1457664 bytes, so a test that queues nothing has room for whatever it writes.
        return answers.isEmpty() ? 1457664 : answers.takeFirst();
    }
    QList<qint64> answers; // then an empty floppy's room each time
    QStringList asked;
};

// Makes repeatable bytes in which neighbouring blocks of 256 differ: byte 0 is 0, byte 1 is 131,
// and byte 256 is 1 because i >> 8 adds one per block. A dropped or shifted block therefore shows
// when contents are compared.
QByteArray Pattern(qint64 size) {
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + (i >> 8)) & 0xFF);
    return bytes;
}

// A file that cannot be opened gives nine bytes of text rather than an empty array. The split of 2
// * kPart expects a last part of 0 bytes, and a missing file must not pass for it.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The exact prompt text. The caller puts the single quotes into the name where the prompt has
// them, as for parts and the boot disk; a whole image has none.
QString Label(const char* name, char drive) {
    return QStringLiteral("Label a floppy %1\nthen insert it into drive %2").arg(name).arg(drive);
}

class WizardFloppyTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        // These two settings send drives A: and B: to folders in the test's temporary directory;
        // Floppy() looks for the written files in the same places.
        Profile::WriteString("FirmwareUpdate", "FloppyA", Path("floppy0"));
        Profile::WriteString("FirmwareUpdate", "FloppyB", Path("floppy1"));
        m_cd = MakeCd("D") + "/qvdsofirmware";
        Open();
        // Source, folder and history are set after Open(), because opening the wizard empties the
        // history. They put the wizard where a user with a CD in D: would be on leaving
        // ShowUpdate, so a test can call a page directly.
        m_client.m_source = 'D';
        m_client.SetLocalDir(m_cd);
        m_state.history = {kStart, kConnected, kIdentifyScope, kShowUpdate};
    }
    // The update of a YC123 at that installed version, its image of that size on the CD.
    QByteArray Update(const QString& installed, qint64 size) {
        m_state.identity = "VELMAR,YC123,SN," + installed;
        m_state.currentVersion = installed;
        m_state.latestVersion = "8.2.0";
        // Starts from a fresh record, so that a BootDisk cleared or a UseFlashImage set earlier in
        // the same test does not carry over.
        m_state.record = FirmwareUpdateRecord();
        m_state.record.Model = "YC123";
        m_state.record.CurVer = "8.2.0";
        // The record spells the name in lower case while the file on the CD is YC123.FLA. The
        // labels and the files on the floppy are expected in upper case.
        m_state.record.FlaFile = "yc123.fla";
        m_state.record.BootDisk = "yc123boot.bin";
        const QByteArray image = Pattern(size);
        QFile file(m_cd + "/YC123.FLA");
        // Truncate matters because tests call this again with smaller images: 1000000 bytes
        // written over 2000000 would otherwise keep the old tail. Both files are closed when the
        // function returns, before a page reads them.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(image);
        QFile boot(m_cd + "/yc123boot.bin");
        EXPECT_TRUE(boot.open(QIODevice::WriteOnly | QIODevice::Truncate));
        boot.write(Pattern(40000));
        return image;
    }
    // Drive 0 is A: and any other value is B:. The wizard puts its files into the VELMAR_P folder
    // below the drive.
    QString Floppy(int drive, const QString& name) const {
        return Path(drive ? "floppy1" : "floppy0") + "/VELMAR_P/" + name;
    }

    QString m_cd;
    InjectedFreeSpace m_space;
};

} // namespace

TEST_F(WizardFloppyTest, TheImageIsWrittenWholeOrInPartsByItsSize) {
    // The announced count matches size / kPart + 1, with one more for the older 8.1.0: 2000000
    // bytes give 1 + 1 + 1 = 3. An exact multiple also counts one more, so 2 * kPart is announced
    // as 3 floppies and its third part is empty. The boot disk is expected only where 8.1.0 meets
    // a split image, not for a whole one.
    const struct {
        const char* installed;
        qint64 size;
        const char* announced; // the start of the page's count text
        QStringList labels;    // the prompts, in order
        QList<qint64> parts;   // sizes of YC123.FL1, FL2, ...; empty: one whole file
        bool bootDisk;
    } cases[] = {
        {"8.2.0", kPart, "2 floppy disks", {Label("YC123.FLA", 'A')}, {}, false},
        {"8.2.0", 1000, "1 floppy disk will", {Label("YC123.FLA", 'A')}, {}, false},
        {"8.2.0",
         kPart + 1,
         "2 floppy disks",
         {Label("'YC123.FL1 of 2'", 'A'), Label("'YC123.FL2 of 2'", 'A')},
         {kPart, 1},
         false},
        {"8.2.0",
         2 * kPart,
         "3 floppy disks",
         {Label("'YC123.FL1 of 3'", 'A'), Label("'YC123.FL2 of 3'", 'A'), Label("'YC123.FL3 of 3'", 'A')},
         {kPart, kPart, 0},
         false},
        {"8.1.0",
         2000000,
         "3 floppy disks",
         {Label("'BOOTDISK YC123 8.2.0'", 'A'), Label("'YC123.FL1 of 2'", 'A'),
          Label("'YC123.FL2 of 2'", 'A')},
         {kPart, 2000000 - kPart},
         true},
        {"8.1.0", 1000000, "2 floppy disks", {Label("YC123.FLA", 'A')}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " " + std::to_string(c.size));
        // Clears what the previous case wrote, since the checks below also assert that certain
        // files are absent. The drive folder itself is then put back.
        QDir(Path("floppy0")).removeRecursively();
        QDir().mkpath(Path("floppy0"));
        m_prompter.Clear();
        const QByteArray image = Update(c.installed, c.size);
        CFirmwareUpdateWizardCreateFloppy& page = m_sheet->m_CreateFloppy;
        page.m_nDrive = 0;
        // Builds the count and upgrade texts from the state, so it has to run after Update() has
        // set the versions and the image.
        page.OnSetActive();
        EXPECT_TRUE(page.m_strCount.startsWith(c.announced)) << qPrintable(page.m_strCount);
        EXPECT_EQ(page.m_strUpgrade, "Upgrade from " + QString(c.installed) + " to 8.2.0");

        EXPECT_EQ(page.OnWizardNext(), kProcedure);
        EXPECT_EQ(m_prompter.Texts(), c.labels);
        if (c.parts.isEmpty()) {
            EXPECT_EQ(Read(Floppy(0, "YC123.FLA")), image);
            // A whole image must not leave a first part beside it.
            EXPECT_FALSE(QFile::exists(Floppy(0, "YC123.FL1")));
        } else {
            QByteArray joined;
            for (int i = 0; i < c.parts.size(); ++i) {
                const QByteArray part = Read(Floppy(0, QStringLiteral("YC123.FL%1").arg(i + 1)));
                // Checked part by part, because the joined comparison alone would not show where
                // the image was cut. A missing file fails here too, with its nine bytes.
                EXPECT_EQ(part.size(), c.parts[i]) << i + 1;
                joined += part;
            }
            // Nothing may follow the last part: with two parts, YC123.FL3 must not exist.
            EXPECT_FALSE(QFile::exists(Floppy(0, QStringLiteral("YC123.FL%1").arg(c.parts.size() + 1))));
            EXPECT_EQ(joined, image); // the parts read back in order are the image
        }
        EXPECT_EQ(QFile::exists(Floppy(0, "yc123boot.bin")), c.bootDisk);
        for (const QString& folder : m_space.asked)
            EXPECT_EQ(folder, Path("floppy0"));
    }
}

TEST_F(WizardFloppyTest, DriveBAndFloppiesNotReadyOrFull) {
    Update("8.2.0", kPart + 10);
    CFirmwareUpdateWizardCreateFloppy& page = m_sheet->m_CreateFloppy;
    page.m_nDrive = 1;
    // Drops earlier queries, so that the first entry checked at the end belongs to this run.
    m_space.asked.clear();
    // The second part finds the drive empty, then a full floppy, then room.
    m_space.answers = {1457664, 0, 5};
    // The second part is 10 bytes. Its queries get 0, reported as not ready, then 5, which is too
    // little, then the default 1457664 once the queue is empty. After each failure the same label
    // is asked again, and the first part is not repeated.
    EXPECT_EQ(page.OnWizardNext(), kProcedure);
    EXPECT_EQ(m_prompter.Texts(),
              QStringList({Label("'YC123.FL1 of 2'", 'B'), Label("'YC123.FL2 of 2'", 'B'),
                           "Floppy not ready !", Label("'YC123.FL2 of 2'", 'B'),
                           "Not enough room on the floppy !\nPlease provide an empty one.",
                           Label("'YC123.FL2 of 2'", 'B')}));
    EXPECT_EQ(Read(Floppy(1, "YC123.FL2")).size(), 10);
    EXPECT_FALSE(QFile::exists(Path("floppy0/VELMAR_P")));
    EXPECT_EQ(m_space.asked.value(0), Path("floppy1"));

    // One floppy: not ready, then full, each a stay; Cancel at the label is a stay too.
    Update("8.2.0", 5000);
    // With a single floppy a failure ends the step instead of asking again. Free space equal to
    // the image, 5000 for 5000 bytes, already counts as too little.
    const struct {
        qint64 space;
        QList<int> answers;
        QStringList texts;
    } stays[] = {
        {0, {IDOK}, {Label("YC123.FLA", 'B'), "Floppy not ready !"}},
        {5000,
         {IDOK},
         {Label("YC123.FLA", 'B'), "Not enough room on the floppy !\nPlease provide an empty one."}},
        {1457664, {IDCANCEL}, {Label("YC123.FLA", 'B')}},
    };
    for (const auto& s : stays) {
        m_prompter.Clear();
        for (int answer : s.answers)
            m_prompter.Answer(answer);
        m_space.answers = {s.space};
        m_state.history = {kStart, kShowUpdate};
        EXPECT_EQ(page.OnWizardNext(), CFirmwareUpdateWizardPage::kStay);
        EXPECT_EQ(m_prompter.Texts(), s.texts);
        // A stay must leave the history as it was; an extra entry would make Back need one more
        // press.
        EXPECT_EQ(Pages(m_state.history), std::vector<int>({kStart, kShowUpdate}));
        EXPECT_FALSE(QFile::exists(Floppy(1, "YC123.FLA")));
    }
}

TEST_F(WizardFloppyTest, TheBootDiskImageAlone) {
    Update("8.1.0", 1000);
    // Zero selects the boot disk without the flash image, which is why one floppy is announced and
    // no YC123 label is asked for.
    m_state.record.UseFlashImage = 0;
    CFirmwareUpdateWizardCreateFloppy& page = m_sheet->m_CreateFloppy;
    page.OnSetActive();
    EXPECT_TRUE(
        page.m_strCount.startsWith("1 floppy disk will now be created which will contain the necessary "
                                   "information to boot the scope"));
    EXPECT_EQ(page.m_strWarning, " ");
    // This route goes to the end page rather than to the procedure, since the last prompt has
    // already told the user what to do with the floppy.
    EXPECT_EQ(page.OnWizardNext(), kEnd);
    EXPECT_EQ(
        m_prompter.Texts(),
        QStringList({Label("'BOOTDISK YC123 8.2.0'", 'A'),
                     "Insert into the scope the floppy labeled BOOTDISK you just prepared,\nthen cycle the "
                     "power and wait for the scope to reboot."}));
    EXPECT_EQ(Read(Floppy(0, "yc123boot.bin")), Read(m_cd + "/yc123boot.bin"));

    // A record without a boot disk, from a CD: told before anything is asked or copied.
    m_prompter.Clear();
    QDir(Path("floppy0")).removeRecursively();
    m_state.record.BootDisk.clear();
    EXPECT_EQ(page.OnWizardNext(), CFirmwareUpdateWizardPage::kStay);
    EXPECT_EQ(m_prompter.Texts(), QStringList{"There is currently no boot disk available for the requested "
                                              "version.\nYou will have to go through the flash update."});
    EXPECT_FALSE(QFile::exists(Path("floppy0/VELMAR_P")));

    // A floppy without room: Retry asks again, Cancel gives up.
    m_prompter.Clear();
    m_state.record.BootDisk = "yc123boot.bin";
    // The boot file has 40000 bytes. After OK at the label, 1000 is too little; Retry queries the
    // drive again without repeating the label and gets 0, reported as not ready; Cancel then gives
    // the stay.
    m_space.answers = {1000, 0};
    m_prompter.Answer(IDOK);
    m_prompter.Answer(IDRETRY);
    m_prompter.Answer(IDCANCEL);
    EXPECT_EQ(page.OnWizardNext(), CFirmwareUpdateWizardPage::kStay);
    EXPECT_EQ(
        m_prompter.Texts(),
        QStringList({Label("'BOOTDISK YC123 8.2.0'", 'A'),
                     "Not enough room on the floppy !\nPlease provide an empty one.", "Floppy not ready !"}));
}

TEST_F(WizardFloppyTest, ASplitNeedsAFlaNameAndTheProcedureFollowsTheRule) {
    // One byte over the limit forces a split, and the part names are formed from the .FLA ending.
    Update("8.2.0", kPart + 1);
    m_state.record.FlaFile = "yc123.bin";
    // The renamed file has to exist, so that the refusal comes from its ending and not from a
    // missing file.
    QFile::rename(m_cd + "/YC123.FLA", m_cd + "/yc123.bin");
    EXPECT_EQ(m_sheet->m_CreateFloppy.OnWizardNext(), CFirmwareUpdateWizardPage::kStay);
    EXPECT_EQ(m_prompter.Texts(), QStringList{"yc123.bin is not a .FLA file !!!"});

    m_prompter.Clear();
    m_state.record.FlaFile = "gone.fla";
    EXPECT_EQ(m_sheet->m_CreateFloppy.OnWizardNext(), CFirmwareUpdateWizardPage::kStay);
    EXPECT_EQ(m_prompter.Texts(),
              QStringList{m_cd + "/gone.fla invalid file handle.\n\nCheck that this file is present there."});

    CFirmwareUpdateWizardProcedure& procedure = m_sheet->m_Procedure;
    for (const auto& [installed, bootDisk] : {std::pair{"8.1.0", true}, std::pair{"8.2.0", false}}) {
        Update(installed, 1000);
        // The first step's text is built here from the current state, so it runs again after each
        // Update(). Both rounds use the same image size, which leaves the installed version to
        // decide.
        procedure.OnInitDialog();
        EXPECT_EQ(procedure.m_strFirstStep.startsWith("Insert the floppy prepared earlier labeled BOOTDISK"),
                  bootDisk);
    }
    EXPECT_EQ(procedure.OnWizardNext(), kOtherFiles);
}

TEST_F(WizardFloppyTest, OnTheServerPathTheBootDiskIsDownloadedUnlessTheLocalCopyServes) {
    QTemporaryDir root;
    FtpTestServer server;
    ASSERT_TRUE(server.Start(root.path()));
    const QString downloads = Path("Firmware");
    QDir().mkpath(downloads);
    Profile::WriteString("Paths", "Firmware", downloads);
    m_client.m_source = CInternetFirmwareUpdate::kSourceServer;
    ASSERT_TRUE(m_client.Connect(server.Host(), "qvdsofirmware", "qvdsofirmware", "quplinto", downloads));
    Update("8.1.0", 1000);
    // Points the record at a boot file the test server holds; Update() has just filled in the
    // names used on the CD.
    m_state.record.Model = "R8434";
    m_state.record.CurVer = "8.2.5";
    m_state.record.BootDisk = "r8825boot.bin";
    m_state.record.UseFlashImage = 0;
    CFirmwareUpdateWizardCreateFloppy& page = m_sheet->m_CreateFloppy;
    const QString useLocal =
        "A file with the name r8825boot.bin already exists on the local disk.\nDo you wish to "
        "use this file instead of downloading a new\ncopy from the Velmar Web Site?";

    // Called directly with the target folder: 1 means the floppy was written, 0 that the user gave
    // up. This first call also leaves the download in the local folder, which the next call finds
    // and asks about.
    EXPECT_EQ(page.CreateBootDisk(Path("floppy0/VELMAR_P")), 1);
    EXPECT_EQ(m_prompter.Texts(), QStringList{Label("'BOOTDISK R8434 8.2.5'", 'A')});
    EXPECT_EQ(Read(Floppy(0, "r8825boot.bin")), server.FileBytes("r8825boot.bin"));

    // The local copy serves: no download (the server's file has changed meanwhile).
    m_prompter.Clear();
    // Different content on the server shows which source was used: had the file been downloaded
    // again, the floppy would hold 30000 times 'n'.
    server.WriteFile("r8825boot.bin", QByteArray(30000, 'n'));
    m_prompter.Answer(IDYES);
    EXPECT_EQ(page.CreateBootDisk(Path("floppy0/VELMAR_P")), 1);
    EXPECT_EQ(m_prompter.Texts(), QStringList({useLocal, Label("'BOOTDISK R8434 8.2.5'", 'A')}));
    EXPECT_NE(Read(Floppy(0, "r8825boot.bin")), QByteArray(30000, 'n'));

    // With the flash image chosen, the download is announced first; Cancel there gives up.
    m_prompter.Clear();
    m_state.record.UseFlashImage = 1;
    m_prompter.Answer(IDNO);
    m_prompter.Answer(IDCANCEL);
    EXPECT_EQ(page.CreateBootDisk(Path("floppy0/VELMAR_P")), 0);
    // Stops the test here if the second prompt is missing, because the next check indexes it.
    ASSERT_EQ(m_prompter.Texts().size(), 2);
    EXPECT_TRUE(
        m_prompter.Texts()[1].startsWith("The version of software you currently have on your scope\ndoes "
                                         "not support a multi-floppy update."));
}
