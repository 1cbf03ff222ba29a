// The advanced version dialog: the order of the versions, what OK hands back, the image choice, offscreen
// through the scripted dialog runner.
#include "FirmwareTestSupport.h"

#include "firmware/InternetFirmwareUpdate.h"
#include "firmware/ui/FirmwareAdvancedDialog.h"
#include "framework/ui/DialogRunner.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Each test loads versions, prepares a dialog, hands m_dialogs a script that plays the user, and
// then calls DoModal(). The script must be in place before DoModal(), and whatever it captures by
// reference must live until that call returns.
class FirmwareAdvancedDialogTest : public FirmwareTest {
protected:
    // A database whose updates U0, U1 ... have the given versions, all for model M.
    void LoadVersions(const QStringList& versions) {
        QByteArray text = "group G\n{\nM\n}\n";
        // Update Ui gets versions[i], so a position in the version list is also the position of
        // its name in m_candidates. The expected m_nSelected values rely on this.
        for (int i = 0; i < versions.size(); ++i)
            text += QString("update U%1\n{\ngroups: G\ncurVer: %2\n}\n").arg(i).arg(versions[i]).toUtf8();
        // ASSERT_EQ returns from the function it stands in, so this helper has to be void.
        ASSERT_EQ(m_client.Database().Load(WriteFile("db.txt", text)), 1);
        m_candidates.clear();
        for (int i = 0; i < versions.size(); ++i)
            m_candidates << QString("U%1").arg(i);
    }
    // The dialog receives pointers to the fixture's members, not copies. The candidates are bare
    // update names; their versions have to come from the client's database, so LoadVersions() must
    // have run before the dialog is shown.
    void Prepare(CFirmwareAdvancedDialog& dialog) {
        dialog.m_pCandidates = &m_candidates;
        dialog.m_pClient = &m_client;
        dialog.m_strCurrentVersion = "7.9.0";
    }
    // Widgets are looked up by object name, which for these dialogs is a number written as text;
    // "1263" is the version list.
    static QStringList Lines(const QDialog& dialog) {
        QStringList lines;
        auto* list = dialog.findChild<QListWidget*>("1263");
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }

    CInternetFirmwareUpdate m_client;
    QStringList m_candidates;
    ScriptedDialogs m_dialogs;
};

TEST_F(FirmwareAdvancedDialogTest, VersionsHighestFirstAndTheChosenCandidate) {
    const struct {
        QStringList versions;
        QStringList lines;
        int row; // the line the user selects
        // Index into m_candidates, not a line of the list. In the first case row 2 shows 7.9.0,
        // which is U2, so 2; in the second row 0 shows 8.2.0, which is U1, so 1. In the fourth,
        // parts compare as numbers (10 > 1, 25 > 3), so row 3 is 2.3, candidate 2.
        int chosen;
    } cases[] = {
        {{"8.1.0", "8.2.0", "7.9.0"}, {"8.2.0", "8.1.0", "7.9.0"}, 2, 2},
        {{"8.1.0", "8.2.0", "7.9.0"}, {"8.2.0", "8.1.0", "7.9.0"}, 0, 1},
        {{"8.2", "8.2.0", "8.1"}, {"8.2", "8.2.0", "8.1"}, 1, 1}, // equal versions keep their order
        {{"8.1", "8.10.0", "2.3", "2.25.0"}, {"8.10.0", "8.1", "2.25.0", "2.3"}, 3, 2},
        {{"x", "1.0"}, {"1.0", "x"}, 1, 0}, // unreadable counts as 0
    };
    for (const auto& c : cases) {
        LoadVersions(c.versions);
        CFirmwareAdvancedDialog dialog;
        Prepare(dialog);
        QStringList shown;
        // The lines are copied out while the dialog is up and compared after DoModal() has
        // returned.
        m_dialogs.Act([&](QDialog& d) {
            shown = Lines(d);
            d.findChild<QListWidget*>("1263")->setCurrentRow(c.row);
            d.findChild<QPushButton*>("1")->click();
            return d.result();
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(shown, c.lines);
        EXPECT_EQ(dialog.m_nSelected, c.chosen) << c.row;
    }
}

TEST_F(FirmwareAdvancedDialogTest, FirstLineSelectedAndTheCaption) {
    LoadVersions({"8.1.0", "8.2.0"});
    CFirmwareAdvancedDialog dialog;
    Prepare(dialog);
    // Checks in a script use EXPECT: an ASSERT contains a bare return, which does not compile in a
    // lambda that returns a value.
    m_dialogs.Act([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Advanced Dialog (current version: 7.9.0)");
        EXPECT_EQ(d.findChild<QListWidget*>("1263")->currentRow(), 0);
        d.accept();
        return d.result();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_nSelected, 1); // the highest version is the second candidate
}

TEST_F(FirmwareAdvancedDialogTest, OkWithNoLineSelectedIsCancel) {
    // Two ways to have nothing selected: no candidates at all, and one candidate with a starting
    // index beyond the list.
    for (const QStringList& versions : {QStringList{}, QStringList{"8.1.0"}}) {
        // A database without updates is refused by Load(), so the empty case loads a version and
        // then drops the candidate again.
        LoadVersions(versions.isEmpty() ? QStringList{"1.0"} : versions);
        if (versions.isEmpty())
            m_candidates.clear();
        CFirmwareAdvancedDialog dialog;
        Prepare(dialog);
        dialog.m_nSelected = versions.isEmpty() ? 0 : 5; // no such line: nothing is selected
        m_dialogs.Act([](QDialog& d) {
            d.findChild<QListWidget*>("1263")->clearSelection();
            d.findChild<QPushButton*>("1")->click();
            return d.result();
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // Cancel leaves m_nSelected as the caller set it, 0 or 5.
        EXPECT_EQ(dialog.m_nSelected, versions.isEmpty() ? 0 : 5);
    }
}

TEST_F(FirmwareAdvancedDialogTest, TheImageChoice) {
    LoadVersions({"8.1.0"});
    const struct {
        // In choice and result, 1 stands for radio "1264" and 0 for radio "1214".
        int offered, choice;
        const char* click; // radio clicked, or nullptr
        // Follows offered. In the last case both radios are disabled, yet choice 1 is still shown
        // checked and handed back unchanged.
        bool enabled;
        int result;
        const char* explanation;
    } cases[] = {
        {1, 1, "1214", true, 0, "and select one option from below."},
        {1, 0, "1264", true, 1, "and select one option from below."},
        {1, 0, nullptr, true, 0, "and select one option from below."},
        {0, 1, nullptr, false, 1,
         "The option below is not needed if current version >= 8.2 AND if the scope is not a R8xx"},
    };
    for (const auto& c : cases) {
        CFirmwareAdvancedDialog dialog;
        Prepare(dialog);
        dialog.m_bChoiceOffered = c.offered;
        dialog.m_nImageChoice = c.choice;
        m_dialogs.Act([&](QDialog& d) {
            auto* flash = d.findChild<QRadioButton*>("1264");
            auto* boot = d.findChild<QRadioButton*>("1214");
            EXPECT_EQ(flash->isEnabled(), c.enabled);
            EXPECT_EQ(boot->isEnabled(), c.enabled);
            EXPECT_EQ(flash->isChecked(), c.choice == 1);
            EXPECT_EQ(boot->isChecked(), c.choice != 1);
            EXPECT_EQ(d.findChild<QLabel*>("1313")->text(), c.explanation);
            if (c.click)
                d.findChild<QRadioButton*>(c.click)->click();
            // Checking one radio must uncheck the other, so both are looked at again after the
            // click. Without a click, result equals choice.
            EXPECT_EQ(flash->isChecked(), c.result == 1);
            EXPECT_EQ(boot->isChecked(), c.result == 0);
            d.accept();
            return d.result();
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.m_nImageChoice, c.result);
    }
}

TEST_F(FirmwareAdvancedDialogTest, Picture) {
    LoadVersions({"8.1.0", "8.2.5", "7.9.0"});
    CFirmwareAdvancedDialog dialog;
    Prepare(dialog);
    m_dialogs.Act([](QDialog& d) {
        d.show();
        const QPixmap picture = d.grab();
        EXPECT_FALSE(picture.isNull());
        // With the variable unset the name is empty and nothing is written; the test then checks
        // only that the dialog can be drawn.
        const QString folder = qEnvironmentVariable("QUORVEX_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            picture.save(folder + "/ftp-advanced-dialog.png");
        d.reject();
        return d.result();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

} // namespace
