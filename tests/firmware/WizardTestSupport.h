// What the firmware wizard's tests share: an application object with its device list, a wizard state
// and a server client of the test's own (so no test sees another's record), CD folders made on the spot,
// and simulated instruments to identify.
#pragma once

#include "FirmwareTestSupport.h"

#include "comm/NetworkDevice.h"
#include "firmware/FirmwareWizard.h"
#include "firmware/InternetFirmwareUpdate.h"
#include "framework/Profile.h"
#include "shell/QuorvexApp.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SimPersonalities.h"
#include "support/TestProfile.h"

#include <memory>
#include <vector>

// The pages' template ids, as the tests name them.
enum : int {
    kStart = CFirmwareUpdateWizardStart::IDD,
    kNoConnection = CFirmwareUpdateWizardNoConnection::IDD,
    kConnected = CFirmwareUpdateWizardConnected::IDD,
    kIdentifyScope = CFirmwareUpdateWizardIdentifyScope::IDD,
    kSelectScope = CFirmwareUpdateWizardSelectScope::IDD,
    kScopeData = CFirmwareUpdateWizardScopeData::IDD,
    kNotAvailable = CFirmwareUpdateWizardNotAvailable::IDD,
    kShowUpdate = CFirmwareUpdateWizardShowUpdate::IDD,
    kUpdateFlash = CFirmwareUpdateWizardUpdateFlash::IDD,
    kCreateFloppy = CFirmwareUpdateWizardCreateFloppy::IDD,
    kProcedure = CFirmwareUpdateWizardProcedure::IDD,
    kOtherFiles = CFirmwareUpdateWizardOtherFiles::IDD,
    kEnd = CFirmwareUpdateWizardEnd::IDD,
    kNoUpdate = CFirmwareUpdateWizardNoUpdate::IDD,
};

// A page history to compare (Qt's own comparison of two empty lists trips the sanitizer).
inline std::vector<int> Pages(const QList<int>& history) {
    return std::vector<int>(history.begin(), history.end());
}

// The classic instrument of the simulator with that option list and firmware version.
inline void MakeClassic(SimInstance& sim, const QByteArray& options, const QByteArray& version = "8.1.0") {
    sim.Instrument().Update([&](SimState& s) {
        ApplySimPersonality(QStringLiteral("classic"), s);
        s.options = options;
        SetSimFirmwareVersion(version, s);
    });
}

class WizardTest : public FirmwareTest {
protected:
    void SetUp() override {
        FirmwareTest::SetUp();
        // Unless a test says otherwise the server refuses at once: nothing listens on port 1.
        Profile::WriteString("FirmwareUpdate", "ServerHost", "127.0.0.1:1");
        m_client.SetTimeouts(FtpTimeouts{3000, 5000, 3});
    }

    // A new run of the wizard over the active instrument, on its Start page.
    void Open() {
        m_sheet =
            std::make_unique<CFirmwareUpdateWizardSheet>(ActiveDeviceShared(), nullptr, m_state, &m_client);
        m_sheet->Begin();
    }
    int Page() const { return m_sheet->ActiveTemplate(); }

    // A CD root holding the firmware folder under that name (with the test database), or none.
    QString MakeCd(const QString& name, const QString& folder = QStringLiteral("qvdsofirmware")) {
        const QString root = Path("cd-" + name);
        QDir().mkpath(root);
        if (!folder.isEmpty()) {
            QDir().mkpath(root + "/" + folder);
            QFile::copy(DatabaseFixture(), root + "/" + folder + "/firmwareDatabase.txt");
        }
        return root;
    }
    // The CD drives are these roots, lettered D: onwards.
    void UseCdRoots(const QStringList& roots) {
        Profile::WriteString("FirmwareUpdate", "CdFolders", roots.join(';'));
    }
    // One CD with the firmware folder in drive D:, chosen when asked.
    void UseOneCd() {
        UseCdRoots({MakeCd("D")});
        m_prompter.Answer(IDYES);
    }

    // The instrument at address becomes the active one.
    void AddInstrument(const QString& address) {
        CDeviceList& list = m_app.m_DeviceList;
        list.SetActiveIndex(list.Add(new CNetworkDevice(BUS_NET, address, QString())));
    }

    TestProfile m_profile;
    CQuorvexApp m_app;
    FirmwareWizardState m_state;
    CInternetFirmwareUpdate m_client;
    std::unique_ptr<CFirmwareUpdateWizardSheet> m_sheet;
};
