// The wizard's real window, opened by the application's command and walked with mouse clicks against the
// simulated instrument and the loopback FTP server: the server path, identification, the hand-typed path,
// an unreachable server, and every page drawn. With QUORVEX_WIZARD_SHOTS naming a folder, each page's
// picture is saved there as wizard-<page>.png.
#include "FtpTestServer.h"
#include "WizardTestSupport.h"

#include "firmware/ui/FirmwareWizardDialog.h"
#include "framework/ui/DialogRunner.h"
#include "resources/ResourceIds.h"
#include "shell/ui/AboutDialogs.h"
#include "shell/ui/QuorvexUi.h"
#include "shell/ui/StaticLink.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// Stands in for the user: it reads the page that is showing, clicks buttons with the mouse and
// takes pictures. It holds only a reference to the dialog, so it must not outlive it.
class WalkedWizard {
public:
    explicit WalkedWizard(CFirmwareUpdateWizardDialog& dialog) : m_dialog(dialog) {}

    int Page() const { return m_dialog.Sheet().ActiveTemplate(); }
    QWidget* Shown() const { return m_dialog.findChild<QStackedWidget*>()->currentWidget(); }
    // A control is found by its resource id, written in decimal as the object name. The search
    // covers only the page now showing, so a control of the same id on another page is not picked
    // up. The result is null if there is none.
    template <class T> T* Control(int id) const { return Shown()->findChild<T*>(QString::number(id)); }
    // Edits are tried before labels. A missing control gives a text with its id, so the comparison
    // in the test fails readably instead of using a null pointer.
    QString Text(int id) const {
        if (auto* edit = Control<QLineEdit>(id))
            return edit->text();
        auto* label = Control<QLabel>(id);
        return label ? label->text() : QStringLiteral("(no control %1)").arg(id);
    }
    // The dialog's own buttons, such as Next and Back, are looked up before those of the page. A
    // failed assertion leaves only this method, so the walk goes on and the page check after the
    // click fails too.
    void Click(int id) {
        QPushButton* button = m_dialog.Button(id);
        if (!button)
            button = Control<QPushButton>(id);
        ASSERT_NE(button, nullptr) << id;
        // A click on a hidden or disabled button would change nothing, so it is reported here, at
        // its cause.
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // For the dialog's own buttons only: an id that exists just on a page would give a null
    // button.
    bool Offers(int id) const { return m_dialog.Button(id)->isVisible() && m_dialog.Button(id)->isEnabled(); }

    // The page's picture: saved when a folder is named, and never blank.
    void Shot(const char* name) {
        // Lets pending layout and paint events run, so that the picture shows the page as it now
        // stands.
        QCoreApplication::processEvents();
        const QImage image = m_dialog.grab().toImage();
        EXPECT_GT(image.width(), 300);
        QSet<QRgb> colours;
        // Each seventh pixel in both directions is enough: a blank page gives a single colour, a
        // drawn one with text and controls more than 20.
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 20) << name;
        const QString folder = qEnvironmentVariable("QUORVEX_WIZARD_SHOTS");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(image.save(QStringLiteral("%1/wizard-%2.png").arg(folder, name)));
        }
        m_shots << name;
    }
    const QStringList& Shots() const { return m_shots; }

    CFirmwareUpdateWizardDialog& m_dialog;

private:
    QStringList m_shots;
};

} // namespace

TEST_F(WizardTest, AWalkThroughTheWindowAgainstTheInstrumentAndTheServer) {
    QTemporaryDir ftpRoot;
    FtpTestServer server;
    ASSERT_TRUE(server.Start(ftpRoot.path()));
    // Stored before the wizard is opened, so that its first connection already goes to the
    // loopback server.
    Profile::WriteString("FirmwareUpdate", "ServerHost", server.Host());
    UseCdRoots({MakeCd("empty", QString())});
    SimInstance sim;
    ASSERT_TRUE(sim.Start());
    // The instrument reports 8.1.0 and the server offers 8.2.5, so the walk leads through the
    // update pages.
    MakeClassic(sim, "MC0,FD0,HD0,CPUP", "8.1.0");
    AddInstrument(sim.Address());
    m_app.GetActiveDevice()->ModelFamily = FAMILY_CLASSIC; // as the first identification found it

    InstallQuorvexUi(m_app);
    // Installed after the user interface, so that the scripted prompter is the one in place,
    // whatever the interface set up before.
    Prompter::Install(&m_prompter);
    ScriptedDialogs dialogs;
    // Find Scope: the user takes the instrument away.
    m_app.m_windows.scopeSelector = [this](BOOL, QWidget*, int, int) { m_app.m_DeviceList.RemoveAll(); };

    // The walk is a lambda of its own because the ASSERT macros need a function that returns
    // nothing, while the one given to Act returns the dialog's result. It relies on the page
    // order, so a changed path also changes the numbers of Back clicks below.
    const auto walk = [&](CFirmwareUpdateWizardDialog& dialog) {
        WalkedWizard w(dialog);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Firmware Update Wizard");
        EXPECT_EQ(w.Page(), kStart);
        EXPECT_FALSE(dialog.Button(ID_WIZBACK)->isEnabled());
        w.Shot("start");

        w.Click(ID_WIZNEXT);
        EXPECT_EQ(w.Page(), kConnected);
        EXPECT_TRUE(w.Text(CFirmwareUpdateWizardConnected::IDC_DOWNLOADED).contains("downloaded"));
        w.Shot("connected");

        w.Click(ID_WIZNEXT);
        EXPECT_EQ(w.Page(), kIdentifyScope);
        EXPECT_EQ(w.Text(CFirmwareUpdateWizardIdentifyScope::IDC_MODEL), "R8434");
        EXPECT_EQ(w.Text(CFirmwareUpdateWizardIdentifyScope::IDC_SERIAL_NUMBER), "R8434-00517");
        EXPECT_EQ(w.Text(CFirmwareUpdateWizardIdentifyScope::IDC_CURRENT_VERSION), "8.1.0");
        EXPECT_TRUE(w.Text(CFirmwareUpdateWizardIdentifyScope::IDC_NEXT_TEXT)
                        .startsWith("Click the Next button to connect to the Velmar internet server"));
        w.Shot("identify-scope");

        // The server offers 8.2.5: downloaded, flashed over the link, rebooted.
        w.Click(ID_WIZNEXT);
        EXPECT_EQ(w.Page(), kShowUpdate);
        EXPECT_EQ(w.Text(CFirmwareUpdateWizardShowUpdate::IDC_LATEST_RELEASE), "8.2.5");
        w.Shot("show-update");
        w.Click(ID_WIZNEXT);
        EXPECT_EQ(w.Page(), kUpdateFlash);
        EXPECT_EQ(w.Text(CFirmwareUpdateWizardUpdateFlash::IDC_UPGRADE), "Upgrade from 8.1.0 to 8.2.5");
        w.Shot("update-flash");
        // Queued before the click, because the reboot question is asked while that click is still
        // being handled.
        m_prompter.Answer(IDYES); // reboot now
        w.Click(ID_WIZNEXT);
        EXPECT_EQ(w.Page(), kOtherFiles);
        // One transfer of 150000 bytes means that the file was flashed once and whole. The BOOT
        // command in the transcript shows that the yes was acted on.
        EXPECT_EQ(sim.Instrument().State().storage.transfers.flashSizes, QList<qsizetype>{150000});
        EXPECT_EQ(sim.Instrument().State().storage.transfers.flashCrcMismatches, 0);
        EXPECT_TRUE(sim.Transcript().Commands().contains("$$DBE? 'BOOT'"));
        auto* files = w.Control<QListWidget>(CFirmwareUpdateWizardOtherFiles::IDC_FILES);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->count(), 2);
        w.Shot("other-files");
        w.Click(ID_WIZNEXT);
        EXPECT_EQ(w.Page(), kEnd);
        EXPECT_TRUE(w.Offers(ID_WIZFINISH));
        EXPECT_FALSE(dialog.Button(ID_WIZNEXT)->isVisible());
        auto* link = w.Control<CStaticLink>(CFirmwareUpdateWizardClosingPage::IDC_WEB_LINK);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->Target(), MakerWebAddress());
        w.Shot("end");

        // Back to Connected, the instrument taken away through Find Scope: the model is typed by hand.
        for (int i = 0; i < 5; ++i)
            w.Click(ID_WIZBACK);
        EXPECT_EQ(w.Page(), kConnected);
        // The click runs the scopeSelector set above, which empties the device list. Next
        // therefore leads to the model choice and no longer to identification.
        w.Click(CFirmwareUpdateWizardConnected::IDC_FIND_SCOPE);
        w.Click(ID_WIZNEXT);
        EXPECT_EQ(w.Page(), kSelectScope);
        auto* models = w.Control<QComboBox>(CFirmwareUpdateWizardSelectScope::IDC_MODELS);
        ASSERT_NE(models, nullptr);
        EXPECT_EQ(models->itemText(0), "R8434");
        // The second entry, so that the model differs from the R8434 identified before and a
        // leftover value would be noticed.
        models->setCurrentIndex(1);
        w.Shot("select-scope");
        w.Click(ID_WIZNEXT);
        EXPECT_EQ(w.Page(), kScopeData);
        EXPECT_EQ(WizardState().model, models->itemText(1));
        auto* version = w.Control<QLineEdit>(CFirmwareUpdateWizardScopeData::IDC_VERSION);
        auto* serial = w.Control<QLineEdit>(CFirmwareUpdateWizardScopeData::IDC_SERIAL_NUMBER);
        ASSERT_TRUE(version && serial);
        QTest::keyClicks(version, "7.95");
        // The 20 typed characters are cut to 16, which is still one more than the 15 that the page
        // accepts, so the page's own check is reached.
        QTest::keyClicks(serial, "SN-1234-5678-9012-34"); // cut at the edit's 16 characters
        EXPECT_EQ(serial->text(), "SN-1234-5678-901");
        w.Shot("scope-data");
        w.Click(ID_WIZNEXT); // 16 characters: refused, the focus goes to the serial number
        EXPECT_EQ(w.Page(), kScopeData);
        // Index 1, because the reboot question is already the first text.
        EXPECT_EQ(m_prompter.Texts().value(1),
                  "Invalid serial number; must be minimum 8, maximum 15 characters long.");
        // A widget has the focus only in an active window, and the test may run where the window
        // never becomes active.
        EXPECT_TRUE(serial->hasFocus() || !dialog.isActiveWindow());
        // Exactly 8 characters, the shortest serial number allowed.
        serial->setText("SN-12345");
        w.Click(ID_WIZNEXT);
        EXPECT_EQ(w.Page(), kShowUpdate);
        // The typed 7.95 becomes 7.9.0 in the identity, and the serial number's place holds 00000
        // instead of the typed one.
        EXPECT_EQ(WizardState().identity, "VELMAR," + models->itemText(1) + ",00000,7.9.0");

        // A server that refuses the account: NoConnection names the server alone.
        for (int i = 0; i < 4; ++i)
            w.Click(ID_WIZBACK);
        EXPECT_EQ(w.Page(), kStart);
        // The password is changed while the wizard is open. It takes effect on the next click
        // because the settings are read again for each attempt to connect.
        Profile::WriteString("FirmwareUpdate", "ServerPassword", "wrong");
        w.Click(ID_WIZNEXT);
        EXPECT_EQ(w.Page(), kNoConnection);
        EXPECT_EQ(w.Text(CFirmwareUpdateWizardNoConnection::IDC_SERVER_ADDRESS),
                  "ftp://" + server.Host() + "/");
        w.Shot("no-connection");

        // The pages after the decision, drawn as their entry leaves them.
        const struct {
            int page;
            const char* name;
        } later[] = {
            {CFirmwareUpdateWizardCreateFloppy::IDD, "create-floppy"},
            {CFirmwareUpdateWizardProcedure::IDD, "procedure"},
            {CFirmwareUpdateWizardNotAvailable::IDD, "not-available"},
            {CFirmwareUpdateWizardNoUpdate::IDD, "no-update"},
        };
        // These pages are not reached by this walk, so each is found by its template, shown, and
        // then filled and entered by direct calls. They draw whatever wizard state the steps
        // before have left.
        for (const auto& l : later) {
            const int index = dialog.Sheet().PageIndexOf(l.page);
            dialog.ShowPage(index);
            dialog.Sheet().GetPage(index)->OnInitDialog();
            dialog.Sheet().GetPage(index)->OnSetActive();
            w.Shot(l.name);
        }
        // Nine pages of the two paths, the one without a connection and the four above make 14, so
        // a picture left out of the walk is noticed.
        EXPECT_EQ(w.Shots().size(), 14);

        w.Click(IDCANCEL);
        EXPECT_TRUE(dialog.Sheet().IsEnded());
    };
    // Only registered here; it runs when the command below opens the dialog. Casting to a
    // reference throws if some other dialog opens instead.
    dialogs.Act([&](QDialog& d) {
        auto& dialog = dynamic_cast<CFirmwareUpdateWizardDialog&>(d);
        walk(dialog);
        return dialog.result();
    });
    EXPECT_TRUE(m_app.ExecuteCommand(ID_FIRMWARE_UPDATE_WIZARD));
    EXPECT_EQ(dialogs.Runs(), QStringList{"CFirmwareUpdateWizardDialog"});
    // The reboot question and the refused serial number. The failed connection adds none, since it
    // is told on a page of its own.
    EXPECT_EQ(m_prompter.Texts().size(), 2);
}
