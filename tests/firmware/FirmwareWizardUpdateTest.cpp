// The wizard after identification: the update decision and the boot-disk rule as tables, the advanced
// choice, the download step against the loopback FTP server, the flash against the simulated instrument
// (on a fake clock), the release notes through a scripted shell, the further files, and the End page's
// wait for the rebooted instrument.
#include "FtpTestServer.h"
#include "WizardTestSupport.h"

#include "framework/Clock.h"

#include "support/ScriptedDevice.h"
#include "support/ScriptedServices.h"
#include <QElapsedTimer>
#include <QThread>

namespace {

// These texts are compared with the prompter's as whole strings, so the line breaks inside them
// are part of what the tests check.
const QString kRs232 =
    "Instruments connected via the RS232 port do\nnot support automatic firmware updates.\nThe "
    "Wizard now has sufficient information from\nyour Instrument to create floppy disks which\n"
    "may be used to manually perform the update.";
const QString kNoViewer = "No application was available to view\nthe release notes file.";
const QString kSilent =
    "Cannot communicate with scope\nEnsure that Qorvex can communicate with the scope\nand try again.";

// Expects the name spelled exactly as the update record has it; the whole question is compared, so
// a prompt naming the full path instead would not match.
QString UseLocal(const QString& name) {
    return QStringLiteral(
               "A file with the name %1 already exists on the local disk.\nDo you wish to use this "
               "file instead of downloading a new\ncopy from the Velmar Web Site?")
        .arg(name);
}

// Answers the advanced dialog from preset values. It registers itself for its own lifetime and the
// destructor installs null, so no pointer to a dead local stays behind after the test that
// declared it.
class ScriptedAdvanced : public FirmwareAdvancedChooser {
public:
    ScriptedAdvanced() { Install(this); }
    ~ScriptedAdvanced() override { Install(nullptr); }
    // The request is copied before it is changed, so seen holds what the page offered rather than
    // what was chosen. On any result but IDOK the request goes back untouched, which lets a test
    // check that cancelling changes nothing.
    int Run(AdvancedVersionRequest& request) override {
        seen = request;
        if (result == IDOK) {
            request.selected = selected;
            request.imageChoice = imageChoice;
        }
        return result;
    }
    // The defaults accept the first candidate with image choice 1; a test sets only what differs
    // before it calls the page.
    int result = IDOK, selected = 0, imageChoice = 1;
    AdvancedVersionRequest seen;
};

// Sets up the state that identification would leave, so each test can call a single page directly
// without walking through the earlier ones.
class WizardUpdateTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        Open();
        // The pages already visited. Tests that expect a page to stay put compare the history with
        // this list afterwards.
        m_state.history = {kStart, kConnected, kIdentifyScope};
    }
    // A record for the identified model, as the lookup leaves it.
    void Record(const QString& installed, const QString& minVer, const QString& curVer,
                bool available = true) {
        // The installed version is the fourth comma-separated field. An empty one leaves the
        // string ending in a comma, which is how the decision table gets its case without a
        // version.
        m_state.identity = "VELMAR,R8434,R8434-00517," + installed;
        // Starts from an empty record so that nothing carries over between table rows. For the
        // same reason FlaFile and the other extra fields have to be set after this call, not
        // before.
        m_state.record = FirmwareUpdateRecord();
        m_state.record.Model = "R8434";
        m_state.record.Available = available;
        m_state.record.MinVer = minVer;
        m_state.record.CurVer = curVer;
    }
    // The download folder as the Start page leaves it on the server path.
    QString Downloads() {
        // Can be called repeatedly: mkpath succeeds on an existing folder and the same path is
        // written again, so tests also use this just to build file names.
        const QString folder = Path("Firmware");
        QDir().mkpath(folder);
        Profile::WriteString("Paths", "Firmware", folder);
        return folder;
    }
    void ConnectTo(FtpTestServer& server) {
        ASSERT_TRUE(
            m_client.Connect(server.Host(), "qvdsofirmware", "qvdsofirmware", "quplinto", Downloads()));
    }
    // An instrument in the device list that the wizard identified (online).
    void Online(CDevice* device) {
        CDeviceList& list = m_app.m_DeviceList;
        // The new device has to be made active before the next line, which takes its shared handle
        // from the active entry.
        list.SetActiveIndex(list.Add(device));
        m_state.device = ActiveDeviceShared();
        m_state.online = 1;
    }

    // The simulated classic instrument with a CPU option, identified and online.
    void OnlineSimulator(SimInstance& sim) {
        // A fatal assertion leaves only this helper, not the test that called it. Callers
        // therefore wrap it in ASSERT_NO_FATAL_FAILURE, or they would go on without an instrument.
        ASSERT_TRUE(sim.Start());
        MakeClassic(sim, "MC0,FD0,HD0,CPUP");
        Online(new CNetworkDevice(BUS_NET, sim.Address(), QString()));
        // Set by hand because these tests skip the identification step.
        m_app.GetActiveDevice()->ModelFamily = FAMILY_CLASSIC;
    }

    // Root folder of the loopback server. As a fixture member it outlives the server, which is a
    // local of the test body, and is deleted with the fixture.
    QTemporaryDir m_ftpRoot;
};

} // namespace

// Each row gives the version strings, the answers queued for the prompter, the resulting page and
// the one message expected, if any.
TEST_F(WizardUpdateTest, TheDecisionFollowsTheInstalledVersion) {
    const QString debug =
        "Your scope currently seems to be running a debug version 0.0.0.\nWould you like to "
        "continue the upgrade at your own risk ?";
    const QString latest =
        "No firmware upgrade is currently available for your instrument.\nYou already have the "
        "latest release version available .\n\nPress Cancel to access the 'Advanced' button. "
        "(Downgrade)";
    const QString minimum =
        "This firmware update requires your\nInstrument to be currently running at least "
        "version 7.5.0.\n\nYour instrument is currently running version 7.0.0.\nThe update "
        "cannot proceed\n";
    // An empty minimum sets no lower limit. An installed version equal to or above the current one
    // brings the "latest" prompt, where Cancel goes on to the update page and OK ends at
    // kNoUpdate. Version 0.0.0 or none counts as a debug version: Yes reaches the update page
    // although 0.0.0 is below the minimum of 7.0. Otherwise 7.0.0 against a minimum of 7.5.0 is
    // refused without a choice.
    const struct {
        const char* installed;
        const char* minVer;
        const char* curVer;
        bool available;
        QList<int> answers;
        int page;
        QString message;
    } cases[] = {
        {"8.1.0", "7.0", "8.2.0", true, {}, kShowUpdate, {}},
        {"8.1.0", "", "8.2.0", true, {}, kShowUpdate, {}},
        {"8.2.0", "", "8.2.0", true, {IDCANCEL}, kShowUpdate, latest},
        {"8.2.0", "", "8.2.0", true, {IDOK}, kNoUpdate, latest},
        {"8.3.0", "7.0", "8.2.0", true, {IDOK}, kNoUpdate, latest},
        {"7.0.0", "7.5.0", "8.2.0", true, {}, kNotAvailable, minimum},
        {"0.0.0", "7.0", "8.2.0", true, {IDYES}, kShowUpdate, debug},
        {"", "7.0", "8.2.0", true, {IDNO}, kNotAvailable, debug},
        {"8.1.0", "7.0", "8.2.0", false, {}, kNotAvailable, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " / " + c.minVer + " / " + c.curVer);
        m_prompter.Clear();
        for (int answer : c.answers)
            m_prompter.Answer(answer);
        Record(c.installed, c.minVer, c.curVer, c.available);
        EXPECT_EQ(DecideFirmwareUpdatePage(m_state), c.page);
        EXPECT_EQ(m_state.currentVersion, c.installed);
        EXPECT_EQ(m_prompter.Texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // Together with the text check this shows that the question was really asked: an answer
        // left in the queue means the decision was reached without it.
        EXPECT_EQ(m_prompter.UnusedAnswers(), 0);
    }
    // A lookup that found nothing for this model leaves another model's record: never offered.
    Record("8.1.0", "7.0", "8.2.0");
    // The versions alone would allow the update, 8.1.0 to 8.2.0; only the model differs from the
    // R8434 in the identity.
    m_state.record.Model = "YC123";
    EXPECT_EQ(DecideFirmwareUpdatePage(m_state), kNotAvailable);
}

// Needs no wizard, since the rule depends on its two arguments alone.
TEST(BootDiskRule, OldFirmwareAndNamesNotStartingWithR8OrYt) {
    // Both conditions must be met: the version is old enough (8.1.0 is, 8.2.0 is not) and the name
    // lacks the prefixes "R8" and "yt". The prefixes are case-sensitive, so r8825.fla and YT1.fla
    // do not count as having one, and they are looked for only at the start, so abcyt.fla does not
    // either.
    const struct {
        const char* version;
        const char* flaFile;
        BOOL holds;
    } cases[] = {
        {"8.1.0", "R8123.fla", FALSE}, {"8.1.0", "yc123.fla", TRUE}, {"8.1.0", "abcyt.fla", TRUE},
        {"8.1.0", "yt123.fla", FALSE}, {"8.1.0", "r8825.fla", TRUE}, {"8.2.0", "yc123.fla", FALSE},
        {"9.0.0", "abc.fla", FALSE},   {"7.9.9", "YT1.fla", TRUE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BootDiskRuleHolds(c.version, c.flaFile), c.holds) << c.version << " " << c.flaFile;
}

TEST_F(WizardUpdateTest, AdvancedChoosesAnOlderVersionAndTheBootDiskImage) {
    ASSERT_EQ(m_client.Database().Load(DatabaseFixture()), 1);
    m_state.identity = "VELMAR,YC123,SN,8.1.0";
    ASSERT_EQ(m_client.GetLatestFlashFileForScope(m_state.identity, m_state.record), 1);
    // Newest first. The advanced choice below is an index into this list, so the order decides
    // which version 0 and 1 mean.
    ASSERT_EQ(m_state.record.CandidateUpdates, QStringList({"YC_820", "YC_810"}));
    ASSERT_EQ(DecideFirmwareUpdatePage(m_state), kShowUpdate);
    CFirmwareUpdateWizardShowUpdate& page = m_sheet->m_ShowUpdate;
    page.OnSetActive();
    EXPECT_EQ(page.m_strLatestRelease, "8.2.0");

    ScriptedAdvanced advanced;
    // Cancel comes first, while the page still shows what OnSetActive put there, so any change to
    // the release text would be visible.
    advanced.result = IDCANCEL;
    page.OnAdvanced();
    EXPECT_FALSE(page.IsControlShown(CFirmwareUpdateWizardShowUpdate::IDC_LATEST_LABEL));
    EXPECT_EQ(page.m_strLatestRelease, "8.2.0");
    EXPECT_EQ(advanced.seen.choiceOffered, 1); // yc820.fla at 8.1.0
    EXPECT_EQ(advanced.seen.currentVersion, "8.1.0");
    EXPECT_EQ(advanced.seen.imageChoice, 1);

    advanced.result = IDOK;
    // Index 1 is YC_810, and image choice 0 takes its boot-disk image instead of the flash file.
    // That gives the suffix BIN and UseFlashImage 0.
    advanced.selected = 1;
    advanced.imageChoice = 0;
    page.OnAdvanced();
    EXPECT_EQ(page.m_strLatestRelease, "8.1.0 BIN");
    EXPECT_EQ(m_state.latestVersion, "8.1.0");
    EXPECT_EQ(m_state.record.FlaFile, "yc810.fla");
    EXPECT_EQ(m_state.record.BootDisk, "yc810boot.bin");
    EXPECT_EQ(m_state.record.UseFlashImage, 0);
    // Choosing one version must keep the whole candidate list, or the dialog could not be opened
    // again to go back to YC_820, as happens below.
    EXPECT_EQ(m_state.record.CandidateUpdates.size(), 2);

    // The boot-disk image goes to the floppies without any download.
    m_client.m_source = CInternetFirmwareUpdate::kSourceServer;
    // This test never connects the client to a server, so going on to the floppies shows that the
    // server source alone does not start a transfer.
    EXPECT_EQ(page.OnWizardNext(), kCreateFloppy);
    EXPECT_TRUE(m_prompter.Texts().isEmpty());

    // Back to the newest version as a flash file: both the version and the image kind have to be
    // replaced, not just one of them.
    advanced.selected = 0;
    advanced.imageChoice = 1;
    page.OnAdvanced();
    EXPECT_EQ(page.m_strLatestRelease, "8.2.0 FLA");
    EXPECT_EQ(m_state.record.UseFlashImage, 1);
}

TEST_F(WizardUpdateTest, TheDownloadStepKeepsAnEqualLocalCopyOnlyWhenAskedEachTime) {
    FtpTestServer server;
    ASSERT_TRUE(server.Start(m_ftpRoot.path()));
    ConnectTo(server);
    Record("8.1.0", "7.0", "8.1.0");
    m_state.record.FlaFile = "r8810.fla";
    // With the instrument offline, a successful step leads to the floppy page instead of the flash
    // page.
    m_state.online = 0;
    CFirmwareUpdateWizardShowUpdate& page = m_sheet->m_ShowUpdate;
    const QString local = Downloads() + "/r8810.fla";
    const QByteArray served = server.FileBytes("r8810.fla");
    // Same length as the served file but different content. The page sees equal sizes and asks,
    // while the bytes tell the test afterwards whether the copy was kept or replaced.
    const QByteArray sameSize(served.size(), 'x');
    // The file is closed when the lambda returns, so the bytes are on disk before the page looks
    // at its size.
    const auto writeLocal = [&](const QByteArray& bytes) {
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const auto localBytes = [&] {
        QFile file(local);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // Equal size and Yes: kept as it is.
    writeLocal(sameSize);
    m_prompter.Answer(IDYES);
    EXPECT_EQ(page.OnWizardNext(), kCreateFloppy);
    EXPECT_EQ(m_prompter.Texts(), QStringList{UseLocal("r8810.fla")});
    EXPECT_EQ(localBytes(), sameSize);
    EXPECT_FALSE(page.m_bDownload);

    // Back and Next again: asked again (the flag is set anew); No fetches the server's file.
    m_prompter.Clear();
    m_prompter.Answer(IDNO);
    // The same-size copy from the first round is still there, so the question has the same cause
    // as before and only the answer differs.
    EXPECT_EQ(page.OnWizardNext(), kCreateFloppy);
    EXPECT_EQ(m_prompter.Texts(), QStringList{UseLocal("r8810.fla")});
    EXPECT_EQ(localBytes(), served);

    // A local copy of another size: fetched without a question.
    m_prompter.Clear();
    // Five bytes cannot match the served size, so the file is taken as outdated and overwritten.
    // No answer is queued because none should be needed.
    writeLocal("short");
    EXPECT_EQ(page.OnWizardNext(), kCreateFloppy);
    EXPECT_TRUE(m_prompter.Texts().isEmpty());
    EXPECT_EQ(localBytes(), served);

    // A file the server does not have: the download fails and the page stays.
    m_prompter.Clear();
    m_state.record.FlaFile = "missing.fla";
    // Put back to the starting list because the successful steps above went through the same
    // state; the comparison then covers this call alone.
    m_state.history = {kStart, kConnected, kIdentifyScope};
    EXPECT_EQ(page.OnWizardNext(), CFirmwareUpdateWizardPage::kStay);
    EXPECT_EQ(Pages(m_state.history), std::vector<int>({kStart, kConnected, kIdentifyScope}));
    // A failed transfer must not leave an empty or partial file, which a later attempt would find
    // as a local copy.
    EXPECT_FALSE(QFile::exists(Downloads() + "/missing.fla"));

    // No flash file at all: the folder is named with the missing-file message.
    m_prompter.Clear();
    // With an empty name the message shows just the folder and a slash before "invalid file
    // handle", which explains the odd text expected below.
    m_state.record.FlaFile.clear();
    EXPECT_EQ(page.OnWizardNext(), CFirmwareUpdateWizardPage::kStay);
    EXPECT_EQ(m_prompter.Texts(),
              QStringList{Downloads() + "/ invalid file handle.\n\nCheck that this file is present there."});
}

TEST_F(WizardUpdateTest, AnInstrumentOnRs232GetsFloppiesFromEitherSource) {
    FtpTestServer server;
    ASSERT_TRUE(server.Start(m_ftpRoot.path()));
    auto* serial = new ScriptedDevice(BUS_RS232);
    // Set for the server pass only. The device of the CD pass keeps its default, so there the bus
    // type has to be enough for the message.
    serial->BinaryTransfers = 0;
    for (const bool cd : {false, true}) {
        SCOPED_TRACE(cd ? "CD" : "server");
        m_prompter.Clear();
        // Leaves the device added next as the sole entry, so the second pass does not run with the
        // first one's instrument.
        m_app.m_DeviceList.RemoveAll();
        Online(cd ? new ScriptedDevice(BUS_RS232) : serial);
        Record("8.1.0", "7.0", "8.1.0");
        m_state.record.FlaFile = "r8810.fla";
        if (cd) {
            const QString folder = MakeCd("D") + "/qvdsofirmware";
            // Stored in upper case while the record says r8810.fla, so the CD lookup has to ignore
            // case.
            QFile::copy(server.FilePath("r8810.fla"), folder + "/R8810.FLA");
            m_client.m_source = 'D';
            m_client.SetLocalDir(folder);
        } else {
            ConnectTo(server);
        }
        EXPECT_EQ(m_sheet->m_ShowUpdate.OnWizardNext(), kCreateFloppy);
        EXPECT_EQ(m_prompter.Texts(), QStringList{kRs232});
        // Online() set this to 1. The page clears it, so the later steps treat the instrument as
        // one that cannot be flashed directly.
        EXPECT_EQ(m_state.online, 0);
    }
}

TEST_F(WizardUpdateTest, UpdateFlashSendsTheImageAndRebootsOnYes) {
    FakeClock clock;
    SimInstance sim;
    ASSERT_NO_FATAL_FAILURE(OnlineSimulator(sim));
    Record("8.1.0", "7.0", "8.2.5");
    m_state.record.FlaFile = "r8825.fla";
    m_state.latestVersion = "8.2.5";
    m_state.currentVersion = "8.1.0";
    // i * 7 alone would repeat every 256 bytes. The shifted term adds one for every 512 bytes, so
    // byte 0 is 0 and byte 512 is 3584 + 1, which is 1 in a char. Neighbouring blocks thus differ,
    // and one sent twice or out of order would change the content.
    QByteArray image(150000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7 + (i >> 9));
    QFile file(Downloads() + "/R8825.FLA"); // found whatever the case of its name
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(image);
    // Closing flushes the image, so the page reads all 150000 bytes.
    file.close();

    CFirmwareUpdateWizardUpdateFlash& page = m_sheet->m_UpdateFlash;
    page.OnSetActive();
    EXPECT_EQ(page.m_strUpgrade, "Upgrade from 8.1.0 to 8.2.5");
    // Answers the question that comes with the success message: whether to reboot the instrument.
    m_prompter.Answer(IDYES);
    EXPECT_EQ(page.OnWizardNext(), kOtherFiles);
    ASSERT_EQ(m_prompter.Texts().size(), 1);
    EXPECT_TRUE(m_prompter.Texts()[0].startsWith("Flash update succeeded"));
    const SimState state = sim.Instrument().State();
    // One entry of the full size means the image arrived in a single transfer, neither cut short
    // nor sent again.
    EXPECT_EQ(state.storage.transfers.flashSizes, QList<qsizetype>{image.size()});
    EXPECT_EQ(state.storage.transfers.flashCrcMismatches, 0);
    QElapsedTimer waited;
    waited.start();
    // The command can appear in the transcript after the page has returned, so it is polled in
    // real time for up to three seconds. The fake clock does not affect QElapsedTimer or msleep.
    while (!sim.Transcript().Commands().contains("$$DBE? 'BOOT'") && waited.elapsed() < 3000)
        QThread::msleep(10);
    EXPECT_TRUE(sim.Transcript().Commands().contains("$$DBE? 'BOOT'"));
    EXPECT_TRUE(m_state.rebootSent);

    // No reboot on No.
    m_prompter.Clear();
    m_prompter.Answer(IDNO);
    // Cleared by hand because the first round left it set; otherwise the check below would say
    // nothing about the answer No.
    m_state.rebootSent = FALSE;
    EXPECT_EQ(page.OnWizardNext(), kOtherFiles);
    EXPECT_FALSE(m_state.rebootSent);
    // The transcript covers both rounds, so a count of one means that the second flash sent no
    // reboot.
    EXPECT_EQ(sim.Transcript().Commands().count("$$DBE? 'BOOT'"), 1);
}

TEST_F(WizardUpdateTest, UpdateFlashRefusesOrReportsFailure) {
    FakeClock clock;
    Record("8.1.0", "7.0", "8.2.5");
    m_state.record.FlaFile = "r8825.fla";
    const QString image = Downloads() + "/r8825.fla";
    // The outcomes fall into two groups. When the instrument cannot be used at all (no binary
    // transfers, no presence, no longer in the list) the page stays. When the image cannot be read
    // or the transfer fails, the wizard reports it and still goes on to the further files.
    const struct {
        const char* name;
        int binary, present; // of the scripted device; -1: no device (removed from the list)
        bool imageThere;
        int page;
        QString message;
    } cases[] = {
        {"no image", 1, 1, false, kOtherFiles, "Could not read flash image from disk"},
        {"RS-232", 0, 1, true, CFirmwareUpdateWizardPage::kStay,
         "Cannot update using a communications link that does\nnot support binary data transfers (RS232 does "
         "not).\nFirmware update requires at least a GPIB connection."},
        {"silent", 1, 0, true, CFirmwareUpdateWizardPage::kStay, kSilent},
        {"removed", -1, 0, true, CFirmwareUpdateWizardPage::kStay, kSilent},
        {"never answers", 1, 1, true, kOtherFiles,
         "Flash update failure, please try again BEFORE rebooting the scope\nIf multiple attempts fail then "
         "please "
         "call your nearest Velmar service center."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompter.Clear();
        // Removes the image left by the previous row, so that "no image" does not depend on its
        // place in the table.
        QFile::remove(image);
        if (c.imageThere) {
            QFile file(image);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(5000, 'f'));
        }
        m_app.m_DeviceList.RemoveAll();
        // Lets a row choose the presence reply separately from the transfer behaviour. "never
        // answers" reports itself present but has no replies scripted, so it passes the first
        // checks and fails during the flash.
        struct Present : ScriptedDevice {
            using ScriptedDevice::ScriptedDevice;
            int IsPresent() override { return present; }
            int present = 1;
        };
        auto* device = new Present(BUS_NET, FAMILY_CLASSIC);
        device->BinaryTransfers = c.binary;
        device->present = c.present;
        Online(device);
        // Removed only after Online() has stored the device in the state. The wizard then still
        // refers to an instrument that the list no longer holds, which is the situation this row
        // tests.
        if (c.binary < 0)
            m_app.m_DeviceList.RemoveAll();
        // Set again for each row, since the rows that move on share this state with those that
        // must leave it unchanged.
        m_state.history = {kStart, kConnected, kIdentifyScope, kShowUpdate};
        EXPECT_EQ(m_sheet->m_UpdateFlash.OnWizardNext(), c.page);
        EXPECT_EQ(m_prompter.Texts(), QStringList{c.message});
        if (c.page == CFirmwareUpdateWizardPage::kStay)
            EXPECT_EQ(Pages(m_state.history),
                      std::vector<int>({kStart, kConnected, kIdentifyScope, kShowUpdate}));
        EXPECT_FALSE(m_state.rebootSent);
    }
}

TEST_F(WizardUpdateTest, ReleaseNotesOpenOnlyAsDocuments) {
    // Records the paths passed to it, so the test can see what would have been opened.
    RecordingShell shell;
    const QString cd = MakeCd("D") + "/qvdsofirmware";
    m_client.m_source = 'D';
    m_client.SetLocalDir(cd);
    // The .desktop file exists on the CD, yet nothing may reach the shell: it is refused for its
    // type, with the same message as when no viewer is found. A null file means that nothing is
    // created for that row.
    const struct {
        const char* relNotes;
        const char* file; // the file the CD holds, if any
        QStringList opened;
        QString message;
    } cases[] = {
        {"notes.pdf", "notes.pdf", {cd + "/notes.pdf"}, {}},
        {"notes.txt", "notes.txt", {cd + "/notes.txt"}, {}},
        {"notes.desktop", "notes.desktop", {}, kNoViewer},
        {"", nullptr, {}, "No release notes are available for this\nfirmware update."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relNotes);
        m_prompter.Clear();
        // The recorder outlives the rows, so the paths of the previous one are dropped first.
        shell.opened.clear();
        if (c.file) {
            QFile file(cd + "/" + c.file);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("notes");
        }
        m_state.record.RelNotes = c.relNotes;
        m_sheet->m_ShowUpdate.OnReleaseNotes();
        EXPECT_EQ(shell.opened, c.opened);
        EXPECT_EQ(m_prompter.Texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
    // Nothing opens it: the same message.
    m_prompter.Clear();
    // notes.pdf is still on the CD from the first row, so the shell's refusal is the sole reason
    // for the message.
    shell.result = FALSE;
    m_state.record.RelNotes = "notes.pdf";
    m_sheet->m_ShowUpdate.OnReleaseNotes();
    EXPECT_EQ(m_prompter.Texts(), QStringList{kNoViewer});
}

TEST_F(WizardUpdateTest, OtherFilesListsAndSavesTheDownloads) {
    CFirmwareUpdateWizardOtherFiles& page = m_sheet->m_OtherFiles;
    ScriptedFileDialogs dialogs;
    page.OnInitDialog();
    // The placeholder is an ordinary row and can be selected, so the download below has to
    // recognise that no file stands behind it.
    EXPECT_EQ(page.m_files, QStringList{"<no files available>"});
    page.m_nSelected = 0;
    page.OnDownload(); // nothing to download
    EXPECT_TRUE(dialogs.Requests().isEmpty());
    EXPECT_TRUE(m_prompter.Texts().isEmpty());

    FtpTestServer server;
    ASSERT_TRUE(server.Start(m_ftpRoot.path()));
    ConnectTo(server);
    // The count limits the list, not the length of the names: three are given, and "never.txt"
    // must not appear.
    m_state.record.OtherFileCount = 2;
    m_state.record.OtherFileNames = QStringList{"r8manual.txt", "gone.txt", "never.txt"};
    // The comma in the first description checks that it is shown as one row and not split.
    m_state.record.OtherFileDescriptions = QStringList{"Operator's manual, text", "Gone", "Never"};
    page.OnInitDialog();
    EXPECT_EQ(page.m_files, QStringList({"Operator's manual, text", "Gone"}));

    const QString target = Path("saved/manual.txt");
    QDir().mkpath(Path("saved"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Something to overwrite: the comparison below fails if the old text survives or the new
    // content is appended to it.
    old.write("an older copy");
    old.close();
    dialogs.Choose(target);
    page.m_nSelected = 0;
    page.OnDownload();
    ASSERT_EQ(dialogs.Requests().size(), 1);
    EXPECT_TRUE(dialogs.Requests()[0].save);
    // The save dialog proposes the file's own name, although the list shows its description.
    EXPECT_EQ(dialogs.Requests()[0].fileName, "r8manual.txt");
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), server.FileBytes("r8manual.txt"));
    EXPECT_TRUE(m_prompter.Texts().isEmpty());

    page.m_nSelected = 1; // not on the server
    page.OnDownload();
    EXPECT_EQ(m_prompter.Texts().last(), "File transfer failed, or file could not be found");
    EXPECT_TRUE(Log().contains("File transfer failed, or file could not be found\r\n"));
    // Still the one request from before: the missing file is reported without asking for a place
    // to save it.
    EXPECT_EQ(dialogs.Requests().size(), 1);
    EXPECT_EQ(page.OnWizardNext(), kEnd);
}

// After a reboot the page repeats the option query until it gets a reply that is not empty, and
// gives up after five queries. Without a reboot it sends none.
TEST_F(WizardUpdateTest, TheEndPageWaitsForTheRebootedInstrument) {
    FakeClock clock;
    SimInstance sim;
    ASSERT_NO_FATAL_FAILURE(OnlineSimulator(sim));
    // There is one query more than there are empty replies, up to five, and a pause between
    // queries but none after the last. Two empty replies make 3 queries and 2 sleeps; nine stop at
    // 5 and 4; zero needs 1 and no sleep.
    const struct {
        bool rebooted;
        int emptyReplies;
        int queries, sleeps;
    } cases[] = {{true, 2, 3, 2}, {true, 9, 5, 4}, {true, 0, 1, 0}, {false, 2, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.emptyReplies);
        Open();
        sim.Instrument().Update([&](SimState& s) {
            s.emptyOptionReplies = c.emptyReplies;
            s.presentOptions.clear(); // "HW" would count as an option
            s.headerMode = SimHeaderMode::Off;
        });
        // The transcript and the clock keep counting across the rows, so each row compares against
        // the values from before its own call.
        const int before = int(sim.Transcript().Commands().count("*opt?"));
        const int sleeps = clock.SleepCount();
        m_state.rebootSent = c.rebooted;
        m_sheet->m_End.OnInitDialog();
        EXPECT_EQ(sim.Transcript().Commands().count("*opt?") - before, c.queries);
        EXPECT_EQ(clock.SleepCount() - sleeps, c.sleeps);
        // The pauses add up in steps of 3000 ms: two of them in the first row make 6000.
        EXPECT_EQ(clock.TotalSlept() % 3000, 0u);
        // The flag is used up by the wait, so opening the page again would not wait a second time.
        EXPECT_FALSE(m_state.rebootSent);
    }
}
