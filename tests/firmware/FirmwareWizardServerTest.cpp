// The wizard's Start page on the server path, against the loopback FTP server: the settings it connects
// with, the page each failure leads to, and what a success leaves behind.
#include "FtpTestServer.h"
#include "WizardTestSupport.h"

#include "framework/AppPaths.h"

namespace {
const QString kCorrupted = "The firmware update database could not be\ninterpreted, it may be corrupted";
const QString kNoFolder =
    "Could not create directory 'Firmware'. Is there a file in the Quorvex root with the "
    "name 'Firmware'?. If so, please delete it.";
} // namespace

TEST_F(WizardTest, TheServerPathLeadsToConnectedOnlyWithAUsableDatabase) {
    const struct {
        const char* name;
        QStringList serverOptions;
        const char* account; // the settings the Start page connects with; null: the defaults
        const char* password;
        std::function<void(FtpTestServer&, const QString& dataFolder)> damage;
        QList<int> answers;
        int page;
        QString message; // the one message expected, when the test names it
    } cases[] = {
        {"success with the default account", {}, nullptr, nullptr, {}, {}, kConnected, {}},
        {"the account and password of the settings",
         {"--user", "other", "--password", "s3cret"},
         "other",
         "s3cret",
         {},
         {},
         kConnected,
         {}},
        {"wrong password", {}, nullptr, "wrong", {}, {}, kNoConnection, {}},
        // Connecting asks the server for the database, so a server without one counts as unreachable.
        {"database missing on the server",
         {},
         nullptr,
         nullptr,
         [](FtpTestServer& s, const QString&) { QFile::remove(s.FilePath("firmwareDatabase.txt")); },
         {},
         kNoConnection,
         {}},
        {"database refused by Load",
         {},
         nullptr,
         nullptr,
         [](FtpTestServer& s, const QString&) {
             s.WriteFile("firmwareDatabase.txt", QByteArray("neither groups nor updates\r\n").repeated(8));
         },
         {},
         kStart,
         kCorrupted},
        {"database download stalls", {"--stall-after", "10"}, nullptr, nullptr, {}, {}, kStart, {}},
        {"program too old for the database",
         {"--min-version", "99.0"},
         nullptr,
         nullptr,
         {},
         {IDNO},
         kStart,
         {}},
        {"local folder taken by a file",
         {},
         nullptr,
         nullptr,
         [](FtpTestServer&, const QString& data) {
             QFile file(data + "/Firmware");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         {},
         kStart,
         kNoFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        FtpTestServer server;
        ASSERT_TRUE(server.Start(root.path(), c.serverOptions));
        QDir(Path("Firmware")).removeRecursively();
        QFile::remove(Path("Firmware"));
        if (c.damage)
            c.damage(server, m_dir.path());
        Profile::WriteString("FirmwareUpdate", "ServerHost", server.Host());
        Profile::WriteString("FirmwareUpdate", "ServerAccount", c.account ? c.account : "qvdsofirmware");
        Profile::WriteString("FirmwareUpdate", "ServerPassword", c.password ? c.password : "quplinto");
        Profile::WriteString("Paths", "Firmware", "");
        m_client = CInternetFirmwareUpdate();
        m_client.SetTimeouts(FtpTimeouts{3000, 5000, 3});
        m_prompter.Clear();
        for (int answer : c.answers)
            m_prompter.Answer(answer);
        UseCdRoots({MakeCd("empty", QString())});

        Open();
        m_sheet->PressNext();
        EXPECT_EQ(Page(), c.page);
        EXPECT_EQ(m_client.m_source, CInternetFirmwareUpdate::kSourceServer);
        // The folder is stored before the connection is tried.
        EXPECT_EQ(Profile::GetString("Paths", "Firmware"), AppPaths::FirmwareFolder());
        EXPECT_EQ(m_client.GetLocalDir(), AppPaths::FirmwareFolder());
        if (!c.message.isEmpty())
            EXPECT_EQ(m_prompter.Texts(), QStringList{c.message});
        EXPECT_EQ(m_prompter.UnusedAnswers(), 0);
        if (c.page == kStart)
            EXPECT_TRUE(m_state.history.isEmpty()); // the stay took its entry back
        if (c.page == kConnected) {
            EXPECT_TRUE(m_prompter.Texts().isEmpty());
            EXPECT_TRUE(QFile::exists(Path("Firmware/firmwareDatabase.txt")));
            EXPECT_TRUE(m_client.GetModelList().contains("R8434,"));
            EXPECT_TRUE(m_sheet->m_Connected.m_strDownloaded.contains("downloaded"));
        }
        if (c.page == kNoConnection) {
            // The address offered for a test in a browser names the server and nothing else.
            EXPECT_EQ(m_sheet->m_NoConnection.m_strServerAddress, "ftp://" + server.Host() + "/");
            EXPECT_EQ(m_sheet->WizardButtons(), unsigned(PSWIZB_BACK | PSWIZB_FINISH));
            m_sheet->PressBack();
            EXPECT_EQ(Page(), kStart);
        }
        // The password never reaches the error log.
        EXPECT_FALSE(Log().contains("quplinto"));
        EXPECT_FALSE(Log().contains("s3cret"));
    }
}
