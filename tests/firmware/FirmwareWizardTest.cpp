// The firmware wizard without windows: the page history behind Back as scripts of button presses, the CD
// search, the identification against the simulated instrument (with Find Scope changing the device list
// between pages), and the model and version the user types.
#include "WizardTestSupport.h"

#include "comm/TextHelpers.h"

namespace {

// %1 takes the version exactly as typed, so a refused 8.12.0 is quoted back as 8.12.0.
const QString kFormat = "The version you typed in is: %1\nThe correct format has 2 or 3 numbers separated by "
                        "dots\nlike for example: 8.2.0, or 7.9\nPlease re-enter it.";
const QString kInvalidVersion = "The version number appears to be invalid.\nPlease correct it and retry\n";
// Both limits are inclusive; the ScopeData test tries lengths 7, 8, 15 and 16 around them.
const QString kInvalidSerial = "Invalid serial number; must be minimum 8, maximum 15 characters long.";

constexpr unsigned kBackNext = PSWIZB_BACK | PSWIZB_NEXT;
constexpr unsigned kBackFinish = PSWIZB_BACK | PSWIZB_FINISH;

// The instrument's reply has four fields separated by commas: maker, model, serial number and
// version. The wizard's state keeps it in this form.
QString IdentityOf(const char* model, const char* serial, const char* version) {
    return QStringLiteral("VELMAR,%1,%2,%3").arg(model, serial, version);
}

} // namespace

// The history holds the pages already left, not the one shown: Next adds the page it leaves, and
// Back takes the last entry off and shows it. From Start, two presses of Next give SelectScope
// with {kStart, kConnected}, and Back then shows Connected with {kStart}.
TEST_F(WizardTest, BackRetracesThePagesNextCameThrough) {
    // N: Next; B: Back; U: Next on SelectScope with no model chosen; V: Next on ScopeData with a valid
    // version. After each press: the page shown, the history and the buttons.
    struct Step {
        char press;
        int page;
        QList<int> history;
        unsigned buttons;
    };
    const struct {
        const char* name;
        bool identified; // an instrument that answers (else none is chosen)
        QList<Step> steps;
    } scripts[] = {
        {"no model chosen: the stay leaves no second entry",
         false,
         {{'N', kConnected, {kStart}, kBackNext},
          {'N', kSelectScope, {kStart, kConnected}, kBackNext},
          {'U', kSelectScope, {kStart, kConnected}, kBackNext},
          {'B', kConnected, {kStart}, kBackNext},
          {'B', kStart, {}, PSWIZB_NEXT}}},
        {"typed by hand: back through every page of the way",
         false,
         {{'N', kConnected, {kStart}, kBackNext},
          {'N', kSelectScope, {kStart, kConnected}, kBackNext},
          {'N', kScopeData, {kStart, kConnected, kSelectScope}, kBackNext},
          {'V', kShowUpdate, {kStart, kConnected, kSelectScope, kScopeData}, kBackNext},
          {'B', kScopeData, {kStart, kConnected, kSelectScope}, kBackNext},
          {'B', kSelectScope, {kStart, kConnected}, kBackNext},
          {'B', kConnected, {kStart}, kBackNext},
          {'B', kStart, {}, PSWIZB_NEXT}}},
        {"identified: back to IdentifyScope, never to the pages between it and the last",
         true,
         {{'N', kConnected, {kStart}, kBackNext},
          {'N', kIdentifyScope, {kStart, kConnected}, kBackNext},
          {'N', kNotAvailable, {kStart, kConnected, kIdentifyScope}, kBackFinish},
          {'B', kIdentifyScope, {kStart, kConnected}, kBackNext},
          {'B', kConnected, {kStart}, kBackNext},
          {'B', kStart, {}, PSWIZB_NEXT}}},
        {"Back with an empty history stays",
         false,
         {{'B', kStart, {}, PSWIZB_NEXT},
          {'N', kConnected, {kStart}, kBackNext},
          {'B', kStart, {}, PSWIZB_NEXT},
          {'B', kStart, {}, PSWIZB_NEXT}}},
    };
    // One instrument serves all the scripts. A script without identification merely leaves it out
    // of the device list, so the difference lies in the list and not in the simulator.
    SimInstance sim;
    ASSERT_TRUE(sim.Start());
    // The CPU option in this list is what lets Connected go on to IdentifyScope; without one the
    // wizard would go to NotAvailable.
    MakeClassic(sim, "MC0,FD0,HD0,CPUP");
    const QString cd = MakeCd("D");
    UseCdRoots({cd});
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.name);
        m_app.m_DeviceList.RemoveAll();
        if (script.identified)
            AddInstrument(sim.Address());
        Open();
        ASSERT_EQ(Page(), kStart);
        for (const Step& step : script.steps) {
            SCOPED_TRACE(step.press);
            switch (step.press) {
            case 'N':
                // Next asks about the CD only on the Start page, so an answer is queued just
                // there. One queued on another page would wait and answer some later prompt.
                if (Page() == kStart)
                    m_prompter.Answer(IDYES); // the CD
                m_sheet->PressNext();
                break;
            case 'B':
                m_sheet->PressBack();
                break;
            case 'U':
                // Undoes the choice the page made on entry. A plain Next on this page, as in the
                // second script, moves on with that choice.
                m_sheet->m_SelectScope.m_nSelected = -1;
                m_sheet->PressNext();
                break;
            case 'V':
                // The version alone is enough because the source is a CD, for which no serial
                // number is asked.
                m_sheet->m_ScopeData.m_strVersion = "8.1.0";
                m_sheet->PressNext();
                break;
            }
            EXPECT_EQ(Page(), step.page);
            // Checked after each press and not just at the end, since a surplus entry from a stay
            // might otherwise show up only several Backs later.
            EXPECT_EQ(Pages(m_state.history), Pages(step.history));
            EXPECT_EQ(m_sheet->WizardButtons(), step.buttons);
        }
    }
    EXPECT_EQ(m_prompter.UnexpectedCount(), 0) << m_prompter.Texts().join("\n").toStdString();
}

TEST_F(WizardTest, ASecondRunStartsAfreshButKeepsTheRecord) {
    UseOneCd();
    Open();
    m_sheet->PressNext();
    m_sheet->PressNext(); // no instrument: SelectScope
    ASSERT_EQ(Page(), kSelectScope);
    m_sheet->PressNext();
    ASSERT_EQ(Page(), kScopeData);
    m_sheet->m_ScopeData.m_strVersion = "8.1.0";
    m_sheet->PressNext();
    ASSERT_EQ(Page(), kShowUpdate);
    const QString model = m_state.model;
    EXPECT_EQ(m_state.record.Model, model);
    EXPECT_FALSE(m_state.record.CurVer.isEmpty());
    // The typed route with a CD leaves the serial number untouched, so values are planted here;
    // otherwise the checks for empty fields after the second Open() would prove nothing.
    m_state.serialNumber = "SN-0001";
    m_state.version = "8.1.0";
    m_sheet->PressFinish();
    EXPECT_TRUE(m_sheet->IsEnded());
    EXPECT_EQ(m_sheet->Result(), ID_WIZFINISH);

    // A copy taken before reopening, so the record is compared with its earlier content and not
    // with itself.
    const FirmwareUpdateRecord before = m_state.record;
    Open();
    EXPECT_EQ(Page(), kStart);
    EXPECT_TRUE(m_state.history.isEmpty());
    // Model, serial number and version belong to one run and are cleared, while the record found
    // for the update survives into the next.
    EXPECT_TRUE(m_state.model.isEmpty());
    EXPECT_TRUE(m_state.serialNumber.isEmpty());
    EXPECT_TRUE(m_state.version.isEmpty());
    EXPECT_EQ(m_state.record.Model, before.Model);
    EXPECT_EQ(m_state.record.CurVer, before.CurVer);
    EXPECT_EQ(m_state.record.CandidateUpdates, before.CandidateUpdates);
}

TEST_F(WizardTest, TheCdSearchOffersEachDriveWithTheFolderInTurn) {
    // An empty folder name makes a CD without the firmware folder. D and F are such drives, and
    // the search must pass over them without a question.
    const QString d = MakeCd("D", QString()), e = MakeCd("E"), f = MakeCd("F", QString());
    const QString g = MakeCd("G", "QVDSOFIRMWARE"); // found whatever its case
    const struct {
        const char* name;
        QStringList roots;
        QList<int> answers;
        QList<char> offered; // the drives asked about, in order
        int source;
        int page;
        QString localFolder;
    } cases[] = {
        {"no CD with the folder", {d, f}, {}, {}, CInternetFirmwareUpdate::kSourceServer, kNoConnection, {}},
        {"E: refused, G: taken",
         {d, e, f, g},
         {IDNO, IDYES},
         {'E', 'G'},
         'G',
         kConnected,
         g + "/QVDSOFIRMWARE"},
        {"both refused: the server",
         {d, e, f, g},
         {IDNO, IDNO},
         {'E', 'G'},
         CInternetFirmwareUpdate::kSourceServer,
         kNoConnection,
         {}},
        {"E: taken at once", {d, e, f, g}, {IDYES}, {'E'}, 'E', kConnected, e + "/qvdsofirmware"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the texts and answers of the previous case, so the questions compared below come
        // from this search alone.
        m_prompter.Clear();
        for (int answer : c.answers)
            m_prompter.Answer(answer);
        UseCdRoots(c.roots);
        Open();
        m_sheet->PressNext();
        // The expected questions are built with the wizard's own function, so this comparison
        // checks which drives are offered, in what order, and that the search ends at the first
        // Yes. The wording itself is checked once after the loop.
        QStringList offered;
        for (char letter : c.offered)
            offered << CFirmwareUpdateWizardStart::CdQuestion(letter);
        EXPECT_EQ(m_prompter.Texts(), offered);
        // The source is the letter of the drive taken, held as a number, or kSourceServer when no
        // CD was found or each one was refused.
        EXPECT_EQ(m_client.m_source, c.source);
        EXPECT_EQ(Page(), c.page);
        if (c.page == kConnected) {
            // The folder keeps the spelling found on the CD, so drive G gives the upper-case name.
            EXPECT_EQ(m_client.GetLocalDir(), c.localFolder);
            EXPECT_FALSE(m_client.GetModelList().isEmpty()); // the CD's database was loaded
        }
    }
    EXPECT_TRUE(
        CFirmwareUpdateWizardStart::CdQuestion('G').startsWith("A CD has been detected in drive G:\n"));
}

// A reply with a CPU option, CPUP or CPU3, leads to IdentifyScope and sets online to 1. A reply
// without one leads to NotAvailable and leaves online alone, hence the two rows that differ just
// in the earlier value. No reply leads to SelectScope and sets online to 0.
TEST_F(WizardTest, ConnectedIdentifiesTheInstrumentAndChoosesThePage) {
    const struct {
        const char* options;
        bool silent;
        int onlineBefore;
        int page;
        int onlineAfter;
    } cases[] = {
        {"MC0,FD0,HD0,CPUP", false, 0, kIdentifyScope, 1}, {"CPU3,MC0", false, 0, kIdentifyScope, 1},
        {"MC0,FD0,HD0", false, 1, kNotAvailable, 1}, // no CPU option: online keeps its earlier value
        {"MC0,FD0,HD0", false, 0, kNotAvailable, 0},       {"", true, 1, kSelectScope, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        SimInstance sim;
        ASSERT_TRUE(sim.Start());
        MakeClassic(sim, c.options);
        if (c.silent)
            sim.Instrument().Update([](SimState& s) { ApplySimPersonality("silent", s); });
        // Each case has a simulator of its own, so the instrument of the previous case must leave
        // the list before the new one is added.
        m_app.m_DeviceList.RemoveAll();
        AddInstrument(sim.Address());
        UseOneCd();
        Open();
        m_sheet->PressNext();
        ASSERT_EQ(Page(), kConnected);
        // Set after Connected is shown and just before Next, so the checks can tell a value
        // written by this step from one it left alone.
        m_state.online = c.onlineBefore;
        m_state.identity = "before";
        m_sheet->PressNext();
        EXPECT_EQ(Page(), c.page);
        EXPECT_EQ(m_state.online, c.onlineAfter);
        // Holds on each of the three pages: the state refers to the active instrument even when
        // that one did not answer.
        EXPECT_EQ(m_state.device.lock().get(), m_app.GetActiveDevice());
        if (c.page == kIdentifyScope) {
            EXPECT_EQ(m_state.identity, IdentityOf("R8434", "R8434-00517", "8.1.0"));
            const CFirmwareUpdateWizardIdentifyScope& shown = m_sheet->m_IdentifyScope;
            EXPECT_EQ(shown.m_strModel, "R8434");
            EXPECT_EQ(shown.m_strSerialNumber, "R8434-00517");
            EXPECT_EQ(shown.m_strCurrentVersion, "8.1.0");
            EXPECT_EQ(m_state.model, "R8434");
            EXPECT_EQ(m_state.serialNumber, "R8434-00517");
            EXPECT_EQ(m_state.version, "8.1.0");
            // A CD as source: the next step needs no server.
            EXPECT_EQ(
                shown.m_strNextText,
                "Click the &Next button to determine whether a firmware update is available for your scope.");
        } else {
            // The identity is replaced only when the wizard goes on to IdentifyScope; on the other
            // two pages the earlier text stays.
            EXPECT_EQ(m_state.identity, "before");
        }
    }
}

TEST_F(WizardTest, FindScopeMayReplaceTheInstrumentBetweenPages) {
    SimInstance first, second;
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    MakeClassic(first, "MC0,CPUP", "8.1.0");
    MakeClassic(second, "MC0,CPU3", "8.6.0");
    // Gives the second instrument another model and serial number, so that a reply kept from the
    // first would be noticed.
    second.Instrument().Update([](SimState& s) { s.idn = "VELMAR,R8424,R8424-00999,8.6.0"; });
    AddInstrument(first.Address());
    // The scope finder: the user removes every instrument and perhaps chooses another one.
    QString chosen;
    int finderRuns = 0;
    // Stands in for the scope finder's window. It captures chosen by reference, so the address
    // assigned before each OnFindScope() decides what the list holds afterwards, and an empty one
    // leaves the list empty.
    m_app.m_windows.scopeSelector = [&](BOOL, QWidget*, int, int) {
        ++finderRuns;
        m_app.m_DeviceList.RemoveAll();
        if (!chosen.isEmpty())
            AddInstrument(chosen);
    };

    UseOneCd();
    Open();
    m_sheet->PressNext();
    m_sheet->PressNext();
    ASSERT_EQ(Page(), kIdentifyScope);
    // Has to be a weak reference: a shared one held by the test would keep the device alive, and
    // the expiry check below would fail.
    const std::weak_ptr<CDevice> identified = m_state.device;
    // Find Scope is a button of the Connected page, so the wizard goes back there first.
    m_sheet->PressBack();
    ASSERT_EQ(Page(), kConnected);

    chosen = second.Address();
    m_sheet->m_Connected.OnFindScope();
    EXPECT_EQ(finderRuns, 1);
    EXPECT_TRUE(identified.expired()); // the list held the only reference: the old device is gone
    EXPECT_EQ(Page(), kConnected);
    // Finding a scope does not move the wizard; it is this Next that identifies the new instrument
    // and replaces the earlier identity.
    m_sheet->PressNext();
    EXPECT_EQ(Page(), kIdentifyScope);
    EXPECT_EQ(m_state.identity, IdentityOf("R8424", "R8424-00999", "8.6.0"));
    EXPECT_EQ(m_sheet->m_IdentifyScope.m_strModel, "R8424");
    // Should the identified instrument leave the list before IdentifyScope shows again, the page shows
    // what it said of itself.
    m_app.m_DeviceList.RemoveAll();
    // Called directly to repeat the page's entry with no instrument in the list; model, serial
    // number and version must then come from the identity kept in the state.
    m_sheet->m_IdentifyScope.OnSetActive();
    EXPECT_EQ(m_sheet->m_IdentifyScope.m_strSerialNumber, "R8424-00999");
    EXPECT_EQ(m_state.version, "8.6.0");
    // Puts the instrument back, so that the empty list checked next is the finder's doing.
    AddInstrument(second.Address());

    m_sheet->PressBack();
    chosen.clear();
    m_sheet->m_Connected.OnFindScope();
    // With no instrument left, Connected falls back to choosing the model by hand, and the state
    // must not go on showing the earlier scope as online.
    m_sheet->PressNext();
    EXPECT_EQ(Page(), kSelectScope);
    EXPECT_EQ(m_state.online, 0);
    EXPECT_TRUE(m_state.device.expired());
}

TEST_F(WizardTest, SelectScopeOffersTheDatabasesModels) {
    Open();
    CFirmwareUpdateWizardSelectScope& page = m_sheet->m_SelectScope;
    // No database: nothing to choose, and Next stays.
    m_state.history = {kStart, kConnected};
    // The page is driven directly, without presses, so the history above was set by hand to what
    // it would be on arrival.
    page.OnSetActive();
    EXPECT_TRUE(page.m_models.isEmpty());
    EXPECT_EQ(page.m_nSelected, -1);
    EXPECT_EQ(page.OnWizardNext(), CFirmwareUpdateWizardPage::kStay);
    EXPECT_EQ(Pages(m_state.history), std::vector<int>({kStart, kConnected}));

    ASSERT_EQ(m_client.Database().Load(DatabaseFixture()), 1);
    // Sets the remembered choice to the first model, which the next entry is then expected to
    // select.
    page.m_nLastIndex = 0;
    page.OnSetActive();
    // The client's list ends each name with a comma, the last one included, so joining the page's
    // models needs one more comma to match.
    EXPECT_EQ(page.m_models.join(',') + ",", m_client.GetModelList());
    // Index 2 is chosen below, which needs at least three models; the test stops here if there are
    // fewer.
    ASSERT_GT(page.m_models.size(), 2);
    EXPECT_EQ(page.m_nSelected, 0);
    page.m_nSelected = 2;
    EXPECT_EQ(page.OnWizardNext(), kScopeData);
    EXPECT_EQ(m_state.model, page.m_models[2]);
    // The choice is offered again on the next entry.
    page.OnSetActive();
    EXPECT_EQ(page.m_nSelected, 2);

    page.OnCpuHelp();
    ASSERT_EQ(m_prompter.Texts().size(), 1);
    EXPECT_TRUE(m_prompter.Texts()[0].startsWith("To determine the CPU type that your scope uses:"));
}

TEST_F(WizardTest, ScopeDataChecksTheTypedVersionAndSerialNumber) {
    // The database must be loaded before any case runs, because a version that is accepted leads
    // to a lookup for the typed model.
    ASSERT_EQ(m_client.Database().Load(DatabaseFixture()), 1);
    // The accepted version is brought to three numbers, so 7.95 becomes 7.9.0, while 10.1.0,
    // 8.12.0 and a lone 8 are refused for their format. 0.0 passes the format but is refused as a
    // version. Lengths of 7 and 16 fail for the serial number, 8 and 15 pass, and with a CD an
    // empty one is accepted.
    const struct {
        bool server;
        const char* version;
        const char* serial;
        QString message; // empty: none
        int page;
        const char* identityVersion; // the version the identity carries, when the page moved on
    } cases[] = {
        {true, "7.95", "SN-12345", {}, kShowUpdate, "7.9.0"},
        {true, "8.1.0", "SN-12345", {}, kShowUpdate, "8.1.0"},
        {true, "10.1.0", "SN-12345", kFormat.arg("10.1.0"), CFirmwareUpdateWizardPage::kStay, nullptr},
        {true, "8.12.0", "SN-12345", kFormat.arg("8.12.0"), CFirmwareUpdateWizardPage::kStay, nullptr},
        {true, "8", "SN-12345", kFormat.arg("8"), CFirmwareUpdateWizardPage::kStay, nullptr},
        {true, "0.0", "SN-12345", kInvalidVersion, CFirmwareUpdateWizardPage::kStay, nullptr},
        {true, "8.2.0", "1234567", kInvalidSerial, CFirmwareUpdateWizardPage::kStay, nullptr},
        {true, "8.1.0", "12345678", {}, kShowUpdate, "8.1.0"},
        {true, "8.1.0", "123456789012345", {}, kShowUpdate, "8.1.0"},
        {true, "8.2.0", "1234567890123456", kInvalidSerial, CFirmwareUpdateWizardPage::kStay, nullptr},
        {false, "8.1.0", "", {}, kShowUpdate, "8.1.0"}, // a CD: no serial number asked
        {false, "7.95", "", {}, kShowUpdate, "7.9.0"},
        {false, "0.0", "", kInvalidVersion, CFirmwareUpdateWizardPage::kStay, nullptr},
    };
    Open();
    CFirmwareUpdateWizardScopeData& page = m_sheet->m_ScopeData;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.server ? "server " : "CD ") + c.version + " / " + c.serial);
        m_prompter.Clear();
        // A drive letter stands for a CD as the source, anything but kSourceServer here; the
        // letter itself plays no part in these checks.
        m_client.m_source = c.server ? CInternetFirmwareUpdate::kSourceServer : 'E';
        m_state.model = "YC124";
        // Marker values: a stay must leave the serial number untouched, and so must a success with
        // a CD.
        m_state.serialNumber = "before";
        m_state.identity = "before";
        m_state.history = {kStart, kConnected, kSelectScope};
        // A bad serial number leaves this flag set, and the page's entry reads it to place the
        // focus. Without the reset, the case after it would start on the serial number field.
        page.m_bFocusSerialNumber = FALSE;
        page.OnSetActive();
        // These four controls follow the source: shown when it is the server, hidden for a CD.
        for (int id : {1265, 1266, 1239, 1218})
            EXPECT_EQ(page.IsControlShown(id), c.server) << id;
        EXPECT_EQ(page.FocusedControl(), CFirmwareUpdateWizardScopeData::IDC_VERSION);
        page.m_strVersion = c.version;
        page.m_strSerialNumber = c.serial;

        EXPECT_EQ(page.OnWizardNext(), c.page);
        EXPECT_EQ(m_prompter.Texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (c.page == CFirmwareUpdateWizardPage::kStay) {
            EXPECT_EQ(Pages(m_state.history), std::vector<int>({kStart, kConnected, kSelectScope}));
            EXPECT_EQ(m_state.serialNumber, "before");
            // A bad serial number: the entry ran again and put the focus on it.
            const bool serial = c.message == kInvalidSerial;
            EXPECT_EQ(page.m_bFocusSerialNumber, serial);
            EXPECT_EQ(page.FocusedControl(), serial ? CFirmwareUpdateWizardScopeData::IDC_SERIAL_NUMBER
                                                    : CFirmwareUpdateWizardScopeData::IDC_VERSION);
        } else {
            EXPECT_EQ(Pages(m_state.history),
                      std::vector<int>({kStart, kConnected, kSelectScope, kScopeData}));
            // The identity built from typed input carries 00000 in the serial number's place, even
            // when one was typed; the typed number goes into the state's own field.
            EXPECT_EQ(m_state.identity, QStringLiteral("VELMAR,YC124,00000,%1").arg(c.identityVersion));
            EXPECT_EQ(m_state.serialNumber, c.server ? QString(c.serial) : QString("before"));
            EXPECT_EQ(m_state.record.Model, "YC124"); // looked up for the typed model
        }
    }
}

TEST_F(WizardTest, TheClosingPagesLinkToTheMakersSiteOnce) {
    Open();
    CFirmwareUpdateWizardNotAvailable& page = m_sheet->m_NotAvailable;
    page.OnInitDialog();
    EXPECT_EQ(page.LinkAddress(CFirmwareUpdateWizardClosingPage::IDC_WEB_LINK), QString()); // its own text
    CFirmwareUpdateWizardShowUpdate& show = m_sheet->m_ShowUpdate;
    show.OnSetActive();
    const QString reader = show.LinkAddress(CFirmwareUpdateWizardShowUpdate::IDC_READER_LINK);
    // Only the scheme and the end of the address are checked, so the host may change without
    // breaking the test.
    EXPECT_TRUE(reader.startsWith("http")) << qPrintable(reader);
    EXPECT_TRUE(reader.endsWith("/products/acrobat/readstep.html"));
}
