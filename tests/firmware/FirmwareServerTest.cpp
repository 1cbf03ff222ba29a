// The firmware server client against a real FTP server on loopback (scripts/ftp-test-server): connecting,
// the listing's sizes, downloads and their failures, the database retrieval with its version check, and
// the CD source.
#include "FirmwareTestSupport.h"
#include "FtpTestServer.h"

#include "comm/TextHelpers.h"
#include "firmware/FirmwareServerSettings.h"
#include "firmware/InternetFirmwareUpdate.h"
#include "framework/Application.h"
#include "shell/FakeProgressHost.h"
#include "support/PlainWindows.h"
#include "support/ScriptedServices.h"
#include "support/TestProfile.h"

#include <QTimer>
#include <QWidget>

namespace {

// Prompts are compared whole and in order. A cancelled download shows kAborted and then
// kWrongSize, a transfer that breaks off by itself shows kWrongSize alone.
const QString kTransferFailed = "File transfer failed, or file could not be found";
const QString kAborted = "Download aborted by user !";
const QString kWrongSize = "Incorrect file size !\n\nPlease retry the download.";

// A main window with a real widget, so that downloads get their progress window.
class OwnerWindow : public PlainMainWindow {
public:
    QWidget* Widget() override { return &widget; }
    QWidget widget;
};

// Two folders are kept apart: m_root is what the server offers, and the base class's folder holds
// the local copies and the log. Members are destroyed in reverse order, so the client goes first,
// while the server, the progress host and the window still exist.
class FirmwareServerTest : public FirmwareTest {
protected:
    void SetUp() override {
        FirmwareTest::SetUp();
        m_app.SetMainWnd(&m_main);
        ASSERT_TRUE(m_root.isValid());
        // Short waits, so that a test of a hung server ends in seconds.
        m_client.SetTimeouts(FtpTimeouts{3000, 5000, 3});
    }
    void TearDown() override {
        // m_app is declared before m_main and outlives it, so the pointer is cleared before the
        // window goes.
        m_app.SetMainWnd(nullptr);
        FirmwareTest::TearDown();
    }

    // A failed assertion in a helper leaves only the helper. The calling test runs on, and its
    // next check on the connection fails as well.
    void StartServer(const QStringList& options = {}) { ASSERT_TRUE(m_server.Start(m_root.path(), options)); }
    // Connect is told the local folder but does not make it; that is left to EnsureLocalDir. The
    // default password is the one the server accepts when it is started without --password.
    int Connect(const QString& password = "quplinto") {
        return m_client.Connect(m_server.Host(), "qvdsofirmware", "qvdsofirmware", password, Local());
    }
    QString Local() const { return Path("Firmware"); }
    QString LocalFile(const QString& name) const { return Local() + "/" + name; }
    // Hidden files are listed too, so that a leftover temporary file whose name starts with a dot
    // would be seen.
    QStringList LocalFiles() const { return QDir(Local()).entryList(QDir::Files | QDir::Hidden); }
    QByteArray LocalBytes(const QString& name) const {
        QFile file(LocalFile(name));
        // The marker keeps a file that is absent apart from one that is there but empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    void PutLocal(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(Local());
        QFile file(LocalFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The order matters: the host is known once the server runs, and EnsureLocalDir makes the
    // folder that Connect was given. Tests that need the folder absent call the first two steps
    // themselves.
    void ConnectReady(const QStringList& options = {}) {
        StartServer(options);
        ASSERT_EQ(Connect(), 1);
        ASSERT_EQ(m_client.EnsureLocalDir(), 1);
    }

    TestProfile m_profile;
    Application m_app;
    OwnerWindow m_main;
    FakeHost m_progress;
    QTemporaryDir m_root;
    FtpTestServer m_server;
    CInternetFirmwareUpdate m_client;
};

TEST_F(FirmwareServerTest, ConnectWithTheRightAndAWrongPassword) {
    // Characters that would end the account or the host inside an address: they work as a password.
    const QString password = "p@ss:w/rd";
    StartServer({"--password", password});
    EXPECT_EQ(Connect(password), 1);
    EXPECT_TRUE(m_client.IsConnected());
    // The same client connects again, so the refusal must also take back the connected state that
    // the first call left.
    EXPECT_EQ(Connect("quplinto"), 0);
    EXPECT_FALSE(m_client.IsConnected());
    // The log is appended to, so both attempts stand in it, and the exact comparison shows that
    // nothing else was written. A failure carries a code in brackets and, after a line feed, the
    // server's own reply.
    EXPECT_EQ(QString::fromUtf8(Log()),
              "Connect::InternetOpenUrl suceeded\r\n"
              "Connect::InternetOpenUrl failed (67)\n530 Authentication failed.\r\n");
    EXPECT_EQ(m_prompter.Texts(), QStringList());
    // The probe asks for the database without transferring it.
    EXPECT_EQ(m_progress.created, 0);
    EXPECT_FALSE(QFileInfo::exists(LocalFile("firmwareDatabase.txt")));
}

TEST_F(FirmwareServerTest, ConnectFailuresAreLoggedWithTheirCode) {
    StartServer();
    // The port is read while the server runs and the server is then stopped, which leaves a port
    // that was just in use and now has no listener. Everything after the first colon of the host
    // is taken.
    const QString port = m_server.Host().section(':', 1);
    m_server.Stop();
    // All rows with a port use the same dead one, so the differing codes tell the cases apart: the
    // first host is tried and not reached, while a host with an account or a path in it is refused
    // as an address.
    const struct {
        QString host;
        const char* log;
    } cases[] = {
        {"127.0.0.1:" + port, "Connect::InternetOpenUrl failed (7)"}, // nobody listens
        {"someone@127.0.0.1:" + port, "Connect::InternetOpenUrl failed (3)"},
        {"127.0.0.1/other:" + port, "Connect::InternetOpenUrl failed (3)"},
        {"", "Connect::InternetOpenUrl failed (3)"},
    };
    for (const auto& c : cases) {
        // The check looks at the start of the log, where the line of an earlier row would
        // otherwise still stand.
        QFile::remove(Path("Quorvxp.TXT"));
        EXPECT_EQ(m_client.Connect(c.host, "qvdsofirmware", "qvdsofirmware", "quplinto", Local()), 0)
            << qPrintable(c.host);
        EXPECT_TRUE(Log().startsWith(c.log)) << qPrintable(c.host) << ": " << Log().constData();
        // The password is handed to Connect in each row and must not reach the log, not even as
        // part of a refused address.
        EXPECT_FALSE(Log().contains("quplinto"));
    }
}

TEST_F(FirmwareServerTest, DownloadsAFlashFileWhole) {
    ConnectReady();
    EXPECT_EQ(m_client.GetFTPFile("r8825.fla"), 1);
    EXPECT_EQ(LocalBytes("r8825.fla"), m_server.FileBytes("r8825.fla"));
    EXPECT_EQ(LocalFiles(), QStringList{"r8825.fla"}); // no temporary file left beside it
    EXPECT_EQ(m_prompter.Texts(), QStringList());
    EXPECT_EQ(m_progress.caption, "r8825.fla");
    // The bar counts blocks of 4096 bytes, not bytes: 150000 / 4096 is 36 in whole numbers, with
    // 2544 bytes left over for a last short block.
    EXPECT_EQ(m_progress.range, qMakePair(0, 150000 / 4096));
    EXPECT_EQ(m_progress.text, "Downloading: 150000 of 150000");
    EXPECT_TRUE(m_progress.ownerEnabled); // the owner has its input back
    EXPECT_TRUE(Log().contains("Found file: r8825.fla\n"));
    EXPECT_TRUE(Log().contains("GetFTPFile::InternetOpenUrl suceeded\r\n"));
}

// The name must match from its beginning to its end: "fla" ends most names here and still gives
// -1, and a.fla, ba.fla and a.fla.old each keep their own size.
TEST_F(FirmwareServerTest, SizesComeFromTheListingWhereTheNameEnds) {
    ConnectReady();
    const struct {
        const char* name;
        int size;
    } cases[] = {
        {"a.fla", 1000},       {"A.FLA", 1000}, {"ba.fla", 2000},    {"a.fla.old", 3000},
        {"r8825.fla", 150000}, {"fla", -1},     {"missing.fla", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_client.GetRemoteFileSize(c.name), c.size) << c.name;
    QDateTime when;
    // Taken ahead of the call, so that an older date handed back in `when` would fail the
    // comparison.
    const QDateTime before = QDateTime::currentDateTime();
    EXPECT_EQ(m_client.GetRemoteFileInfo("yc820.fla", when), 9000);
    EXPECT_GE(when, before);
}

TEST_F(FirmwareServerTest, AFileTheListingCallsTooSmallFailsItsSizeCheck) {
    ConnectReady();
    // 99 bytes counts as an unknown size: the download is measured against 2,097,152 bytes.
    EXPECT_EQ(m_client.GetFTPFile("small99.bin"), 0);
    // The 99 bytes do arrive, but they are not the 2,097,152 that stand in for the unknown size,
    // so the file is refused and nothing is kept.
    EXPECT_EQ(m_prompter.Texts(), QStringList{kWrongSize});
    // Without a known size the text has no "of" part, unlike the "150000 of 150000" of a normal
    // download.
    EXPECT_EQ(m_progress.text, "Downloading 99");
    EXPECT_EQ(LocalFiles(), QStringList());
}

TEST_F(FirmwareServerTest, AMissingFileCreatesNothingAndKeepsTheOlderCopy) {
    ConnectReady();
    // A copy from an earlier download sits under the same name. The failed request may neither
    // empty nor delete it, and no second file may appear beside it.
    PutLocal("gone.fla", "older copy");
    EXPECT_EQ(m_client.GetFTPFile("gone.fla"), 0);
    EXPECT_EQ(m_prompter.Texts(), QStringList{kTransferFailed});
    EXPECT_EQ(LocalBytes("gone.fla"), "older copy");
    EXPECT_EQ(LocalFiles(), QStringList{"gone.fla"});
    // The server's 550 reply is logged below the code, so the log tells a missing file from a
    // broken transfer.
    EXPECT_TRUE(Log().contains(
        "GetFTPFile::InternetOpenUrl failed (78)\n550 /qvdsofirmware/gone.fla is not retrievable."))
        << Log().constData();
}

TEST_F(FirmwareServerTest, ANameThatIsNoPlainFileNameIsRefusedBeforeAnythingIsAsked) {
    ConnectReady();
    // The names cover a step up, a subfolder, an absolute path, nothing at all, the parent folder
    // itself and a drive prefix.
    for (const QString name : {"../r8825.fla", "qvdsofirmware/r8825.fla", "/etc/passwd", "", "..", "c:x"}) {
        // Connect has already logged a line with "InternetOpenUrl" in it. Without removing the
        // log, the check that nothing was asked of the server would fail on that old line.
        QFile::remove(Path("Quorvxp.TXT"));
        EXPECT_EQ(m_client.GetFTPFile(name), 0) << qPrintable(name);
        EXPECT_TRUE(Log().contains("is not a plain file name")) << qPrintable(name);
        EXPECT_FALSE(Log().contains("InternetOpenUrl")) << qPrintable(name); // not even a listing
    }
    // The refusal stands in the log only: the user gets no prompt and no progress window.
    EXPECT_EQ(m_prompter.Texts(), QStringList());
    EXPECT_EQ(m_progress.created, 0);
    // This is the folder above the local one, where "../r8825.fla" would have landed had the name
    // been joined to the path.
    EXPECT_EQ(QDir(Path("")).entryList({"*.fla"}, QDir::Files), QStringList());
    EXPECT_EQ(LocalFiles(), QStringList());
}

TEST_F(FirmwareServerTest, CancelAfterTheFirstBlockKeepsTheOlderCopy) {
    ConnectReady();
    PutLocal("r8825.fla", "older copy");
    // The position counts blocks, so 1 means that the first 4096 bytes are in. The cancel comes
    // from inside the download's own progress call.
    m_progress.atPos = [this](int pos) {
        if (pos == 1)
            m_progress.events->OnCancel();
    };
    EXPECT_EQ(m_client.GetFTPFile("r8825.fla"), 0);
    // Two prompts follow one cancel: after the abort message the size check still runs and finds
    // 4096 bytes instead of 150000.
    EXPECT_EQ(m_prompter.Texts(), QStringList({kAborted, kWrongSize}));
    EXPECT_EQ(m_progress.text, "Downloading: 4096 of 150000");
    EXPECT_EQ(LocalBytes("r8825.fla"), "older copy");
    EXPECT_EQ(LocalFiles(), QStringList{"r8825.fla"});
}

TEST_F(FirmwareServerTest, CancelWorksWhileTheServerSendsNothing) {
    // The server sends exactly one block and then keeps the connection open in silence, so no
    // further data arrives that could bring the client back to look at the cancel.
    ConnectReady({"--stall-after", "4096"});
    // Pressed through the event loop once the first block is in and the server has gone quiet; it is
    // seen long before the 3-second stall limit would end the transfer on its own.
    m_progress.atPos = [this](int pos) {
        if (pos == 1)
            QTimer::singleShot(200, [this] { m_progress.events->OnCancel(); });
    };
    EXPECT_EQ(m_client.GetFTPFile("r8825.fla"), 0);
    // kAborted is what proves the cancel was seen; a download ended by the stall limit shows
    // kWrongSize alone, as the next test expects.
    EXPECT_EQ(m_prompter.Texts(), QStringList({kAborted, kWrongSize}));
    EXPECT_EQ(m_progress.text, "Downloading: 4096 of 150000");
    EXPECT_EQ(LocalFiles(), QStringList());
}

// Nobody presses cancel here, so the call has to return by itself. The user is told about the
// size, while the cause of the broken transfer goes to the log only.
TEST_F(FirmwareServerTest, AStalledServerEndsTheDownloadWithinItsBound) {
    ConnectReady({"--stall-after", "4096"});
    EXPECT_EQ(m_client.GetFTPFile("r8825.fla"), 0);
    EXPECT_EQ(m_prompter.Texts(), QStringList{kWrongSize});
    EXPECT_TRUE(Log().contains("GetFTPFile: transfer of r8825.fla failed (28)")) << Log().constData();
    EXPECT_EQ(LocalFiles(), QStringList());
}

TEST_F(FirmwareServerTest, AServerGoneMidTransferLeavesNothing) {
    // The server is slowed so that it is still sending when the first block is reported. At full
    // speed the whole file could be in before Stop takes effect.
    ConnectReady({"--throttle", "200000"});
    m_progress.atPos = [this](int pos) {
        if (pos == 1)
            m_server.Stop();
    };
    EXPECT_EQ(m_client.GetFTPFile("r8825.fla"), 0);
    EXPECT_EQ(m_prompter.Texts(), QStringList{kWrongSize});
    // Only the opening bracket is compared: the test asks that a code is logged, not which one.
    EXPECT_TRUE(Log().contains("GetFTPFile: transfer of r8825.fla failed (")) << Log().constData();
    EXPECT_EQ(LocalFiles(), QStringList());
}

TEST_F(FirmwareServerTest, AFolderThatCannotBeWrittenGetsTheFileErrorMessage) {
    // ConnectReady would make the local folder, so the server start and the connection are done
    // one by one here.
    StartServer();
    ASSERT_EQ(Connect(), 1);
    // The local folder was never made: the first block finds nowhere to go.
    EXPECT_EQ(m_client.GetFTPFile("yc820.fla"), 0);
    // One prompt only: the file error takes the place of the size message and is not followed by
    // it.
    ASSERT_EQ(m_prompter.Texts().size(), 1);
    EXPECT_TRUE(
        m_prompter.Texts()[0].startsWith("An error occurred while accessing " + LocalFile("yc820.fla")))
        << qPrintable(m_prompter.Texts()[0]);
    EXPECT_TRUE(Log().contains("Exception GetFTPFile() ftpFilename=yc820.fla error=")) << Log().constData();
    // The download must not make the missing folder on its own; that stays with EnsureLocalDir.
    EXPECT_FALSE(QFileInfo::exists(Local()));
}

// The database as the test server's script writes it, with another minimum version.
QByteArray DatabaseWithMinimum(const char* minimum) {
    return QByteArray("group R8-SERIES\r\n{\r\nR8434\r\n}\r\nupdate R8_825\r\n{\r\ngroups: R8-SERIES\r\n"
                      "curVer: 8.2.5\r\nflaFile: r8825.fla\r\n}\r\nmiscellaneous\r\n{\r\nQuorvexMinVer: ") +
           minimum + "\r\nQuorvexDownloadURL: http://www.velmar.example/quorvex\r\n}\r\n";
}

// Versions are compared as numbers: major times 10000, minor times 100, plus the third part. The
// program's 2.25.00 is 22500, so 2.20 (22000) and the equal 2.25.0 pass, while 2.25.1 (22501) and
// 2.30 (23000) do not. An empty minimum asks for nothing.
TEST_F(FirmwareServerTest, RetrieveDatabaseChecksTheProgramVersion) {
    StartServer();
    const struct {
        const char* minimum;
        int result;
        int answer; // to the download question, 0 when there must be none
    } cases[] = {
        {"2.20", 1, 0}, {"2.25.0", 1, 0},  {"2.3", 1, 0}, // 20300, below this program's 22500
        {"", 1, 0},     {"2.30", 0, IDNO}, {"2.25.1", 0, IDYES},
    };
    RecordingShell shell;
    for (const auto& c : cases) {
        m_prompter.Clear();
        shell.opened.clear();
        // The file is replaced before the client connects and retrieves it, so each row works with
        // its own minimum.
        m_server.WriteFile("firmwareDatabase.txt", DatabaseWithMinimum(c.minimum));
        ASSERT_EQ(Connect(), 1);
        // The answer has to be queued first because the question is asked inside RetrieveDatabase.
        // The two counts after the call then show that it was asked exactly when a row expects it.
        if (c.answer)
            m_prompter.Answer(c.answer);
        EXPECT_EQ(m_client.RetrieveDatabase(), c.result) << c.minimum;
        EXPECT_EQ(m_prompter.UnexpectedCount(), 0) << c.minimum;
        EXPECT_EQ(m_prompter.UnusedAnswers(), 0) << c.minimum;
        // The database is loaded even when the version check fails, so the result 0 does not mean
        // that the model list is empty.
        EXPECT_EQ(m_client.GetModelList(), "R8434,") << c.minimum;
        if (c.answer) {
            EXPECT_EQ(m_prompter.Texts().value(0),
                      QString("The version of Quorvex your are running now is version 2.25.00\nThe minimal "
                              "version needed to update your scope is %1\n\nThe most recent version can be "
                              "downloaded from the Velmar website:\n\nDou you want to download it now ?")
                          .arg(c.minimum));
            // Yes opens the address that the database itself gives. The result is 0 after either
            // answer, since the running program stays too old.
            EXPECT_EQ(shell.opened,
                      c.answer == IDYES ? QStringList{"http://www.velmar.example/quorvex"} : QStringList());
        }
    }
}

TEST_F(FirmwareServerTest, RetrieveDatabaseStopsAtADatabaseThatLoadRefuses) {
    StartServer();
    // Long enough for the size check, but not a database: no model, no group, no update.
    m_server.WriteFile("firmwareDatabase.txt", QByteArray(200, '#') + "\r\n");
    ASSERT_EQ(Connect(), 1);
    EXPECT_EQ(m_client.RetrieveDatabase(), 0);
    // The load error is the only prompt; no question about the program version follows it.
    EXPECT_EQ(m_prompter.Texts(),
              QStringList{"The firmware update database could not be\ninterpreted, it may be corrupted"});
}

TEST_F(FirmwareServerTest, RetrieveDatabaseNeedsAConnectionAndAFolder) {
    // This call fails without a prompt: the list of texts at the end holds only the folder message
    // of the second call.
    EXPECT_EQ(m_client.RetrieveDatabase(), 0); // never connected
    ConnectReady();
    // rmdir removes the folder only while it is empty, which it still is. A plain file then takes
    // its name, so the folder cannot be made again although the connection still stands.
    QDir().rmdir(Local());
    WriteFile("Firmware", "a plain file in the folder's place");
    EXPECT_EQ(m_client.RetrieveDatabase(), 0);
    EXPECT_EQ(m_prompter.Texts(),
              QStringList{"Could not create directory 'Firmware'. Is there a file in the "
                          "Quorvex root with the name 'Firmware'?. If so, please delete it."});
}

TEST_F(FirmwareServerTest, ACdSourceOnlyChecksItsFiles) {
    // The CD's folder, holding the same files as the server's.
    ASSERT_TRUE(m_server.Start(m_root.path()));
    m_server.Stop();
    const QString cd = m_root.filePath("qvdsofirmware");
    // The source is set before Connect, which then succeeds with an empty host and no server
    // running.
    m_client.m_source = 'E';
    EXPECT_EQ(m_client.Connect("", "qvdsofirmware", "qvdsofirmware", "quplinto", cd), 1);
    m_client.SetLocalDir(cd);
    EXPECT_EQ(m_client.RetrieveDatabase(), 1);
    EXPECT_EQ(m_client.GetModelList(), "R8434,R8424,YC123,YC124,");
    const QStringList before = QDir(cd).entryList(QDir::Files);
    // With a CD source the result only says whether the file is there: 1 for the present one, and
    // 0 with a file error prompt for the absent one.
    EXPECT_EQ(m_client.GetFTPFile("r8825.fla"), 1);
    EXPECT_EQ(m_client.GetFTPFile("absent.fla"), 0);
    EXPECT_EQ(QDir(cd).entryList(QDir::Files), before); // nothing copied, nothing made
    ASSERT_EQ(m_prompter.Texts().size(), 1);
    EXPECT_TRUE(m_prompter.Texts()[0].startsWith("An error occurred while accessing " + cd + "/absent.fla"));
    EXPECT_TRUE(Log().contains("Exception GetFTPFile() ftpFilename=absent.fla error=2\r\n"))
        << Log().constData();
    EXPECT_EQ(m_progress.created, 0);
}

TEST_F(FirmwareServerTest, EnsureLocalDir) {
    // Neither level exists yet, so both have to be made in one call.
    m_client.SetLocalDir(Path("made/below"));
    EXPECT_EQ(m_client.EnsureLocalDir(), 1);
    EXPECT_TRUE(QFileInfo(Path("made/below")).isDir());
    EXPECT_EQ(m_client.EnsureLocalDir(), 1); // already there
    // WriteFile returns the path of the plain file it wrote, so the wanted folder's name is
    // already taken. The call fails with one prompt and must leave that file as it is.
    m_client.SetLocalDir(WriteFile("plain", "x"));
    EXPECT_EQ(m_client.EnsureLocalDir(), 0);
    EXPECT_EQ(m_prompter.Texts().size(), 1);
    EXPECT_TRUE(QFileInfo(Path("plain")).isFile());
}

TEST_F(FirmwareServerTest, TheDownloadAddressOpensOnlyAsAWebPage) {
    RecordingShell shell;
    const QString cannot = "The following URL address cannot be accessed;\nPlease enter it in your browser "
                           "address box.\n\n";
    const struct {
        const char* address;
        bool opens;
    } cases[] = {
        {"http://www.velmar.example/quorvex", true},
        {"HTTPS://www.velmar.example/q?x=1", true},
        {"file:///usr/bin/xterm", false},
        {"/usr/bin/xterm", false},
        {"ftp://www.velmar.example/q", false},
        {"javascript:alert(1)", false},
        {"http://", false},
        {"", false},
    };
    for (const auto& c : cases) {
        m_prompter.Clear();
        shell.opened.clear();
        OpenDownloadAddress(c.address);
        EXPECT_EQ(shell.opened, c.opens ? QStringList{c.address} : QStringList()) << c.address;
        EXPECT_EQ(m_prompter.Texts(), c.opens ? QStringList() : QStringList{cannot + c.address}) << c.address;
    }
    // A web address that nothing opens is shown as well.
    m_prompter.Clear();
    // The address is well formed this time and the shell reports failure, which leads to the same
    // message as a refused address.
    shell.result = FALSE;
    OpenDownloadAddress("http://www.velmar.example/quorvex");
    EXPECT_EQ(m_prompter.Texts(), QStringList{cannot + "http://www.velmar.example/quorvex"});
}

TEST(FirmwareServerSettings, ReadWithTheirDefaultsAndNeverWritten) {
    TestProfile profile;
    const FirmwareServerSettings defaults = FirmwareServerSettings::Read();
    EXPECT_EQ(defaults.host, "ftp.velmar.example");
    EXPECT_EQ(defaults.account, "qvdsofirmware");
    EXPECT_EQ(defaults.password, "quplinto");
    // Pending profile writes are forced out to the file first; otherwise a default stored by Read
    // could go unnoticed.
    Profile::Flush();
    QFile file(profile.File());
    // The check passes if the file does not exist at all, or if it exists without a FirmwareUpdate
    // section.
    EXPECT_FALSE(file.open(QIODevice::ReadOnly) && file.readAll().contains("FirmwareUpdate"));

    // Only two of the settings are stored, so the account read below must still come from its
    // default. The host carries a port, and the password has characters with a meaning in
    // addresses; both must come back unchanged.
    Profile::WriteString("FirmwareUpdate", "ServerHost", "127.0.0.1:2121");
    Profile::WriteString("FirmwareUpdate", "ServerPassword", "p@ss:w/rd");
    const FirmwareServerSettings set = FirmwareServerSettings::Read();
    EXPECT_EQ(set.host, "127.0.0.1:2121");
    EXPECT_EQ(set.password, "p@ss:w/rd");
    EXPECT_EQ(set.account, "qvdsofirmware");
}

TEST(FirmwareVersion, TheProgramsOwnVersionComparesAs22500) {
    QString resource;
    // The version is read from the running test program's own file, so that file needs a version
    // resource with the value compared below.
    ASSERT_EQ(
        GetFileVersionString("ProductVersion", resource, QCoreApplication::applicationFilePath(), FALSE), 1);
    EXPECT_EQ(resource, "2,25, 0, 0");
    EXPECT_EQ(ComparableProgramVersion(resource), "2.25.00");
    // 2 times 10000 plus 25 times 100 gives 22500, the number that a database's minimum version is
    // held against.
    EXPECT_EQ(VersionStringToInt(ComparableProgramVersion(resource)), 22500);
    EXPECT_EQ(VersionStringToInt(ComparableProgramVersion("1, 0, 0, 0")), 10000);
    EXPECT_EQ(VersionStringToInt(ComparableProgramVersion("2,30, 0, 0")), 23000);
}

// The fixture's tests work on their own m_client, so they do not change the shared instance whose
// starting state is checked here.
TEST(FirmwareClient, OneInstanceForTheProgram) {
    EXPECT_EQ(&FirmwareClient(), &FirmwareClient());
    EXPECT_EQ(FirmwareClient().m_source, CInternetFirmwareUpdate::kSourceServer);
    EXPECT_FALSE(FirmwareClient().IsConnected());
}

} // namespace
