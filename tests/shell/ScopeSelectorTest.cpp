// The scope selector: its rows, the automatic search and Find (the search's windows over the selector,
// nothing changing the list while it runs, the nothing-found message), Add, Remove, Test, Properties,
// Use Selected, double click, OK and Cancel, played through the scripted dialogs, prompter and bus
// dialogs against simulated instruments.
#include "shell/ui/ScopeSelectorDialog.h"

#include "comm/DeviceList.h"
#include "comm/GpibDevice.h"
#include "comm/NetworkDevice.h"
#include "framework/Profile.h"
#include "framework/ui/DialogRunner.h"
#include "shell/SelectorRows.h"
#include "shell/ui/QtProgressWindow.h"
#include "shell/ui/SharedDialogs.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SimPersonalities.h"
#include "support/ScriptedBusDialogs.h"
#include "support/ScriptedDevice.h"

#include "QtTestSupport.h"
#include "SearchTestBed.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The tests compare whole message texts with what the prompter recorded, so any change of wording
// in the dialog must be made here as well.
const QString kNoSelection = "No device is selected, use 'Add' or 'Find' to add to the device list.";
// The adjacent literals join without a separator: the text reads "any RS232 devices are
// configured" on one line, and it breaks only at each \n.
const QString kNothingFound =
    "No devices found\nCheck cable connections and try again\nEnsure that any RS232 "
    "devices are configured\nfor 19,200 baud, 8 bits, no parity.";
const QString kDead = "Cannot communicate with device\nCheck cables and device address";

// The number of different colours in a picture.
int ColourCount(const QImage& picture) {
    // In RGB32 the alpha of every pixel is 0xff, so only red, green and blue tell colours apart.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    // A null picture has no rows and counts 0, so a grab that failed cannot pass the "more than n
    // colours" checks.
    return static_cast<int>(colours.size());
}

// Keeps the picture under QUORVEX_SHOT_DIR when that names a folder (a developer looking at it).
void KeepShot(const QImage& picture, const QString& name) {
    // An unset variable reads as an empty string, so an ordinary run writes no files.
    const QString folder = qEnvironmentVariable("QUORVEX_SHOT_DIR");
    if (!folder.isEmpty())
        picture.save(QDir(folder).filePath(name));
}

// The rows are built straight from a device's fields, with no dialog and no instrument. The
// expected image is 21 for the active entry even when it is disabled (the GPIB2 case), 49 for a
// disabled entry that is not active (GPIB1), and 20 for the rest.
TEST(SelectorRows, EveryBusKindStatusAndImage) {
    struct Case {
        int bus;
        int family, alive, enabled;
        bool active;
        int image;
        QStringList texts;
    };
    // The texts follow the column order: model, status, bus, address, firmware, serial number. Bus
    // numbers 8 and -1 lie outside the named kinds and read "Invalid!", which is a different text
    // from the "Invalid" of BUS_INVALID.
    const Case cases[] = {
        {BUS_INVALID, FAMILY_CLASSIC, 0, 1, false, 20, {"R8434", "Dead", "Invalid", "a", "8.6.0", "SN1"}},
        {BUS_GPIB0, FAMILY_CLASSIC, 1, 1, true, 21, {"R8434", "Alive", "GPIB0", "a", "8.6.0", "SN1"}},
        {BUS_GPIB1, FAMILY_CLASSIC, 1, 0, false, 49, {"R8434", "Alive", "GPIB1", "a", "8.6.0", "SN1"}},
        {BUS_GPIB2, FAMILY_KIVO, 1, 0, true, 21, {"R8434", "Alive", "GPIB2", "a", "8.6.0", "SN1"}},
        {BUS_GPIB3, FAMILY_CLASSIC, 1, 1, false, 20, {"R8434", "Alive", "GPIB3", "a", "8.6.0", "SN1"}},
        {BUS_RS232, FAMILY_CLASSIC, 1, 1, false, 20, {"R8434", "Alive", "RS232", "a", "8.6.0", "SN1"}},
        {BUS_NET, FAMILY_CLASSIC, 1, 1, false, 20, {"R8434", "Alive", "Net", "a", "8.6.0", "SN1"}},
        {BUS_NET_VXI11, FAMILY_QUILLON, 0, 1, false, 20, {"R8434", "Dead", "Net-VXI11", "a", "8.6.0", "SN1"}},
        {8, FAMILY_CLASSIC, 1, 1, false, 20, {"R8434", "Alive", "Invalid!", "a", "8.6.0", "SN1"}},
        {-1, FAMILY_CLASSIC, 1, 1, false, 20, {"R8434", "Alive", "Invalid!", "a", "8.6.0", "SN1"}},
        // The local pseudo-device has no status and no bus.
        {BUS_GPIB0, FAMILY_LOCAL, 1, 1, false, 20, {"R8434", "", "", "a", "8.6.0", "SN1"}},
    };
    for (const Case& c : cases) {
        // BUS_GPIB0 labels two cases, the active classic device and the local one, so a failure
        // traced to it needs its texts to tell which case it was.
        SCOPED_TRACE(c.bus);
        ScriptedDevice device(c.bus, QStringLiteral("a"));
        device.ModelFamily = c.family;
        device.Alive = c.alive;
        device.Enabled = c.enabled;
        device.Model = "R8434";
        device.FirmwareVersion = "8.6.0";
        device.SerialNumber = "SN1";
        const SelectorRow row = SelectorRowOf(device, c.active);
        EXPECT_EQ(row.image, c.image);
        EXPECT_EQ(row.texts, c.texts);
    }
}

// Each test fills the list, queues the answers its dialogs and messages will need, and then plays
// the user inside Run. What the user did is checked partly in the step, while the dialog exists,
// and partly afterwards on the list, the profile and the recorded messages.
class ScopeSelectorTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs against an instrument
    // that did not start.
    void SetUp() override {
        ASSERT_TRUE(sim.Start());
        sim.Instrument().Update([](SimState& s) { ApplySimPersonality("classic", s); });
    }
    // A dialog or message nobody scripted fails the test, and so does a dialog step left over.
    // Prompter answers left over are not counted, which is why the tests also compare the recorded
    // texts.
    void TearDown() override {
        EXPECT_EQ(dialogs.UnexpectedCount(), 0);
        EXPECT_EQ(dialogs.UnusedSteps(), 0);
        EXPECT_EQ(bed.prompter.UnexpectedCount(), 0);
    }

    // Runs the selector; step plays the user in it, and the dialog ends with step's result.
    int Run(int autoFind, const std::function<int(CScopeSelectorDialog&)>& step) {
        // The selector works on the fixture's own list, so the tests see its changes both during
        // the step and after the dialog has gone.
        CScopeSelectorDialog selector(&list, autoFind, nullptr, 1, 0);
        // The step must be queued before DoModal, which takes it instead of waiting for a user.
        // The cast holds because the selector is the first dialog to run after this call.
        dialogs.Act([&](QDialog& d) {
            // The checks on isVisible and on window handles need a dialog that is really shown.
            d.show();
            return step(static_cast<CScopeSelectorDialog&>(d));
        });
        // The result is in the program's own terms: a step that ends with QDialog::Rejected comes
        // back as IDCANCEL, and Accepted as IDOK.
        const int result = selector.DoModal();
        return result;
    }
    // Controls are found by object name, which is their numeric id as text. A wrong id gives null,
    // and the helpers below use the result unchecked.
    static QTreeWidget* List(CScopeSelectorDialog& d) { return d.findChild<QTreeWidget*>("1073"); }
    // The texts of column of every row.
    static QStringList Column(CScopeSelectorDialog& d, int column) {
        QStringList texts;
        for (int i = 0; i < List(d)->topLevelItemCount(); ++i)
            texts << List(d)->topLevelItem(i)->text(column);
        return texts;
    }
    // Gives -1 both for no selection and for several rows, so a match also proves that exactly one
    // row is selected.
    static int SelectedRow(CScopeSelectorDialog& d) {
        const QList<QTreeWidgetItem*> items = List(d)->selectedItems();
        return items.size() == 1 ? List(d)->indexOfTopLevelItem(items[0]) : -1;
    }

    // Members are destroyed in reverse order: the list and its devices go first, while the
    // instrument, the scripted dialogs and the bus libraries of the bed still exist. Keep the list
    // last and the bed first.
    SearchTestBed bed;
    ScriptedDialogs dialogs;
    ScriptedBusDialogs busDialogs;
    SimInstance sim;
    CDeviceList list{1, 0, 0};
};

TEST_F(ScopeSelectorTest, TheListShowsEveryEntryWithTheActiveOneSelected) {
    list.Add(new CNetworkDevice(BUS_NET, "10.0.0.7", QString()));
    list.Add(new CNetworkDevice(BUS_NET, sim.Address(), QString()));
    // Only this entry is identified. The other one keeps an empty model and serial number and
    // reads "Dead", which the column checks rely on.
    list.GetAt(1)->Identify(0, 1.0f, 0);
    // Disabled and active at once: the row must still show image 21, and the button must offer
    // "Enable" for it.
    list.GetAt(1)->Enabled = 0;
    list.SetActiveIndex(1);
    Run(FALSE, [&](CScopeSelectorDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Scope Selector");
        EXPECT_EQ(Column(d, 0), (QStringList{"", "R8434"}));
        EXPECT_EQ(Column(d, 1), (QStringList{"Dead", "Alive"}));
        EXPECT_EQ(Column(d, 2), (QStringList{"Net", "Net"}));
        EXPECT_EQ(Column(d, 3), (QStringList{"10.0.0.7", sim.Address()}));
        EXPECT_EQ(Column(d, 5), (QStringList{"", "R8434-00517"}));
        EXPECT_EQ(List(d)->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 20);
        EXPECT_EQ(List(d)->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 21);
        EXPECT_FALSE(List(d)->topLevelItem(1)->icon(0).isNull());
        EXPECT_EQ(d.SelectedIndex(), 1);
        EXPECT_EQ(SelectedRow(d), 1);
        // The button stays hidden and disabled, yet its text follows the selection, so the text
        // can be checked without clicking it.
        QPushButton* enable = d.findChild<QPushButton*>("1318");
        EXPECT_FALSE(enable->isVisible());
        EXPECT_FALSE(enable->isEnabled());
        // Choosing another row: the enabled entry offers "Disable".
        List(d)->setCurrentItem(List(d)->topLevelItem(0));
        EXPECT_EQ(d.SelectedIndex(), 0);
        EXPECT_EQ(enable->text(), "Disable");
        List(d)->setCurrentItem(List(d)->topLevelItem(1));
        EXPECT_EQ(enable->text(), "Enable");
        return QDialog::Rejected;
    });
}

TEST_F(ScopeSelectorTest, TheAutomaticSearchRunsOnceTheDialogShowsWithItsWindowsOverTheSelector) {
    // The stale GPIB entry goes, the network entry stays and is identified; row 0 is selected after.
    list.Add(new CGpibDevice(BUS_GPIB0, "3"));
    list.Add(new CNetworkDevice(BUS_NET, sim.Address(), QString()));
    list.SetActiveIndex(1);
    // Set inside the step and checked after Run. Without it, a step that never ran would leave its
    // expectations unchecked and the test would pass.
    CScopeSelectorDialog* shown = nullptr;
    Run(TRUE, [&](CScopeSelectorDialog& d) {
        shown = &d;
        EXPECT_EQ(bed.windows.created, 0); // not before the dialog's own event loop runs
        // The whole search runs inside this one call: by the next line both windows have been made
        // and the rows are final.
        QCoreApplication::processEvents();
        // The bed starts without a GPIB library, so there is no window for a GPIB search here.
        EXPECT_EQ(bed.windows.created, 2); // the serial scan and the identification
        EXPECT_EQ(bed.windows.parent, &d);
        EXPECT_EQ(Column(d, 0), QStringList{"R8434"});
        EXPECT_EQ(Column(d, 1), QStringList{"Alive"});
        EXPECT_EQ(d.SelectedIndex(), 0);
        EXPECT_EQ(SelectedRow(d), 0);
        return QDialog::Rejected;
    });
    ASSERT_NE(shown, nullptr);
    // The active entry was number 1. With the GPIB entry before it gone, the network entry moved
    // to 0 and the active index with it.
    EXPECT_EQ(list.GetActiveIndex(), 0);
    EXPECT_EQ(Profile::GetInt("General", "FoundDevicesBefore", 0), 1);
    EXPECT_TRUE(bed.prompter.Prompts().isEmpty());
}

TEST_F(ScopeSelectorTest, NothingChangesTheListWhileASearchRuns) {
    list.Add(new CNetworkDevice(BUS_NET, sim.Address(), QString()));
    int reentries = 0;
    Run(FALSE, [&](CScopeSelectorDialog& d) {
        // The fake window host calls this whenever a progress position is set, which puts the
        // commands below in the middle of the running search.
        bed.windows.atPos = [&](int) {
            // Only the first call goes on. The later ones return at once, so the commands are
            // tried a single time in each run.
            if (reentries++ > 0)
                return;
            EXPECT_TRUE(d.Searching());
            const int count = list.GetCount();
            // Every command that changes the list or starts a search, and closing the dialog.
            d.OnFind();
            d.OnRemove();
            // No answer is scripted for the Add Device dialog, so if this opened it, TearDown
            // would count it as unexpected.
            d.OnAdd();
            d.OnUseSelected();
            d.OnDoubleClick();
            d.accept();
            d.reject();
            EXPECT_EQ(list.GetCount(), count);
            EXPECT_TRUE(d.isVisible());
        };
        d.OnFind();
        EXPECT_FALSE(d.Searching());
        // The serial scan and the identification make one window each. A nested search would have
        // raised the count.
        EXPECT_EQ(bed.windows.created, 2); // one search only
        return QDialog::Rejected;
    });
    // Proves that the callback ran; otherwise none of the checks inside it would have been made.
    EXPECT_GT(reentries, 0);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(bed.prompter.Prompts().isEmpty());
}

TEST_F(ScopeSelectorTest, NothingFoundIsSaidWhenNoEntryAnswers) {
    struct Case {
        const char* what;
        bool networkEntry;
        int foundBefore;
    };
    const Case cases[] = {
        {"empty list", false, 0},
        // The network entry is kept, but nothing answers there either.
        {"network entry kept", true, 1},
    };
    // Starting and stopping an instrument yields a well-formed address at which nothing listens
    // any more. The address is read before the stop.
    SimInstance gone;
    ASSERT_TRUE(gone.Start());
    const QString nobody = gone.Address();
    gone.Stop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A profile for each case, so that a FoundDevicesBefore written by one case cannot satisfy
        // or spoil the next.
        TestProfile profile;
        list.RemoveAll();
        if (c.networkEntry)
            list.Add(new CNetworkDevice(BUS_NET, nobody, QString()));
        // The prompter belongs to the fixture and outlives the case, so its record is emptied for
        // Texts() to hold this case's message alone.
        bed.prompter.Clear();
        bed.prompter.Answer(IDOK);
        Run(FALSE, [&](CScopeSelectorDialog& d) {
            d.OnFind();
            EXPECT_EQ(Column(d, 1), c.networkEntry ? QStringList{"Dead"} : QStringList{});
            return QDialog::Rejected;
        });
        EXPECT_EQ(bed.prompter.Texts(), QStringList{kNothingFound});
        EXPECT_EQ(list.GetCount(), c.networkEntry ? 1 : 0);
        // The flag follows the list and not the answers: the dead network entry stays listed and
        // sets it to 1, although the message says that nothing was found.
        EXPECT_EQ(Profile::GetInt("General", "FoundDevicesBefore", 0), c.foundBefore);
    }
}

TEST_F(ScopeSelectorTest, AddNewDuplicateAndCancelled) {
    struct Case {
        const char* what;
        int choice;          // the Add Device dialog's button
        const char* address; // what the bus dialog is given; null: it is cancelled
        QStringList entries; // the list afterwards
        int active;          // and its active index
    };
    const QString simAddress = sim.Address();
    const Case cases[] = {
        {"a new network instrument", CAddDeviceDialog::IDC_NETWORK, "sim", {"Scope-A.lab", simAddress}, 1},
        // The same bus and address in other letters: the listed entry is chosen, nothing is added.
        {"a listed one", CAddDeviceDialog::IDC_NETWORK, "scope-a.LAB", {"Scope-A.lab"}, 0},
        {"a GPIB instrument on another bus", CAddDeviceDialog::IDC_GPIB, nullptr, {"Scope-A.lab"}, 0},
        {"the bus dialog cancelled", CAddDeviceDialog::IDC_LXI, nullptr, {"Scope-A.lab"}, 0},
        {"the choice cancelled", IDCANCEL, nullptr, {"Scope-A.lab"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestProfile profile;
        list.RemoveAll();
        list.Add(new CNetworkDevice(BUS_NET, "Scope-A.lab", QString()));
        list.SetActiveIndex(0);
        // The instrument's address is known only at run time, so the table writes "sim" for it. A
        // null address becomes a null string, which does not equal "sim".
        const QString address =
            QString::fromLatin1(c.address) == "sim" ? simAddress : QString::fromLatin1(c.address);
        // Stands for the user of the bus dialog: it fills in the settings, and true means OK,
        // false cancelled.
        busDialogs.network = [&](NetworkDeviceSettings& s) {
            s.Address = address;
            return true;
        };
        busDialogs.gpib = nullptr;
        busDialogs.visa = [](NetworkDeviceSettings&, bool) { return false; };
        if (!c.address)
            busDialogs.network = nullptr;
        Run(FALSE, [&](CScopeSelectorDialog& d) {
            // Queued inside the step on purpose. Steps are used in order, so an answer queued
            // before Run would go to the selector itself and not to the Add Device dialog.
            dialogs.Answer(c.choice);
            d.OnAdd();
            EXPECT_EQ(d.SelectedIndex(), c.active);
            return QDialog::Rejected;
        });
        QStringList entries;
        for (int i = 0; i < list.GetCount(); ++i)
            entries << list.GetAt(i)->GetAddressString();
        // This checks order and spelling too: the new entry goes to the end, and after
        // "scope-a.LAB" the listed entry still reads "Scope-A.lab".
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(list.GetActiveIndex(), c.active);
        // Only the first case ends with two entries.
        const bool added = c.entries.size() == 2;
        EXPECT_EQ(Profile::GetInt("General", "FoundDevicesBefore", 0), added ? 1 : 0);
        if (added) {
            EXPECT_EQ(list.GetAt(1)->Model, "R8434"); // identified before it was listed
            // The step ended with Rejected, so it was Add that saved the new entry, under its
            // index 1, and not OK.
            EXPECT_EQ(Profile::GetInt("Devices\\Device1", "DeviceBus", 0), BUS_NET);
        }
        EXPECT_TRUE(bed.prompter.Prompts().isEmpty());
    }
}

TEST_F(ScopeSelectorTest, AddToAnEmptyListMakesTheNewEntryActive) {
    busDialogs.network = [&](NetworkDeviceSettings& s) {
        s.Address = sim.Address();
        return true;
    };
    Run(FALSE, [&](CScopeSelectorDialog& d) {
        dialogs.Answer(CAddDeviceDialog::IDC_NETWORK);
        d.OnAdd();
        EXPECT_EQ(Column(d, 1), QStringList{"Alive"});
        // Image 21 shows the new entry as active before OK is pressed.
        EXPECT_EQ(List(d)->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 21);
        // Pressing the real button tests its connection as well; the step then returns the result
        // which that click left in the dialog.
        d.findChild<QPushButton*>(QString::number(IDOK))->click();
        return d.result();
    });
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetActiveIndex(), 0);
    EXPECT_EQ(Profile::GetInt("Devices", "NumDevices", 0), 1); // OK saved the list
}

TEST_F(ScopeSelectorTest, CommandsWithoutASelectionSaySoAndRemovingTheLastEntryLeavesIndexZero) {
    list.Add(new CNetworkDevice(BUS_NET, "10.0.0.9", QString()));
    // The calls made on the empty list put up three messages between them. A further one would
    // find no answer and be counted by TearDown. The first Remove asks for no confirmation.
    for (int i = 0; i < 3; ++i)
        bed.prompter.Answer(IDOK);
    Run(FALSE, [&](CScopeSelectorDialog& d) {
        d.OnRemove();
        EXPECT_EQ(list.GetCount(), 0);
        // Index 0 is also the active index of an empty list, so it does not prove that an entry
        // exists; check the count before using it.
        EXPECT_EQ(list.GetActiveIndex(), 0);
        EXPECT_EQ(d.SelectedIndex(), 0);
        EXPECT_EQ(List(d)->topLevelItemCount(), 0);
        d.OnRemove(); // nothing left: nothing happens
        d.OnUseSelected();
        d.OnProperties();
        d.OnTest();
        d.OnDoubleClick();
        return QDialog::Rejected;
    });
    EXPECT_EQ(bed.prompter.Texts(), (QStringList{kNoSelection, kNoSelection, kNoSelection}));
    EXPECT_EQ(list.GetActiveIndex(), 0);
}

TEST_F(ScopeSelectorTest, TestSaysWhetherTheInstrumentAnswers) {
    SimInstance silent;
    ASSERT_TRUE(silent.Start());
    silent.Instrument().Update([](SimState& s) { ApplySimPersonality("silent", s); });
    list.Add(new CNetworkDevice(BUS_NET, sim.Address(), QString()));
    list.Add(new CNetworkDevice(BUS_NET, silent.Address(), QString()));
    // Both entries start with the wrong status, the answering one as "Dead" and this one as alive,
    // so each Test has to change its row to pass.
    list.GetAt(1)->Alive = 1;
    bed.prompter.Answer(IDOK);
    bed.prompter.Answer(IDOK);
    Run(FALSE, [&](CScopeSelectorDialog& d) {
        d.OnTest();
        EXPECT_EQ(Column(d, 1), (QStringList{"Alive", "Alive"}));
        List(d)->setCurrentItem(List(d)->topLevelItem(1));
        d.OnTest();
        EXPECT_EQ(Column(d, 1), (QStringList{"Alive", "Dead"}));
        return QDialog::Rejected;
    });
    EXPECT_EQ(bed.prompter.Texts(), (QStringList{"Connection to device is OK", kDead}));
    // The dialog was cancelled, so the entry was saved by Test and not by OK.
    EXPECT_EQ(Profile::GetInt("Devices\\Device1", "DeviceBus", 0), BUS_NET);
}

TEST_F(ScopeSelectorTest, PropertiesWithANewAddressReachTheNewInstrument) {
    SimInstance other;
    ASSERT_TRUE(other.Start());
    other.Instrument().Update([](SimState& s) { ApplySimPersonality("kivo", s); });
    list.Add(new CNetworkDevice(BUS_NET, sim.Address(), QString()));
    busDialogs.network = [&](NetworkDeviceSettings& s) {
        s.Address = other.Address();
        return true;
    };
    bed.prompter.Answer(IDOK);
    qsizetype asked = 0;
    Run(FALSE, [&](CScopeSelectorDialog& d) {
        // Testing first matters: the entry has then already talked to the old address, and
        // Properties must not go on using that connection.
        d.OnTest(); // connected to the first instrument
        asked = sim.Transcript().Commands().count("*IDN?");
        d.OnProperties();
        // The model changes from R8434 to BR640 without another Test, so Properties identifies the
        // instrument at the new address itself.
        EXPECT_EQ(Column(d, 0), QStringList{"BR640"});
        EXPECT_EQ(Column(d, 3), QStringList{other.Address()});
        return QDialog::Rejected;
    });
    // The first instrument was asked once, by Test, and never again.
    EXPECT_EQ(asked, 1);
    // A second *IDN? here would mean that the new address was shown while the old instrument was
    // still being asked.
    EXPECT_EQ(sim.Transcript().Commands().count("*IDN?"), 1);
    EXPECT_TRUE(other.Transcript().Commands().contains("*IDN?"));
    EXPECT_EQ(bed.prompter.Texts(), QStringList{"Connection to device is OK"});
}

TEST_F(ScopeSelectorTest, UseSelectedAndDoubleClickChooseTheActiveEntryOkSavesCancelDoesNot) {
    list.Add(new CNetworkDevice(BUS_NET, "10.0.0.1", QString()));
    list.Add(new CNetworkDevice(BUS_NET, "10.0.0.2", QString()));
    list.Add(new CNetworkDevice(BUS_NET_VXI11, "10.0.0.3", QString()));
    // The same clicks are played twice and differ only in the closing button, so the ActiveDevice
    // check below shows what OK alone saves.
    for (int result : {QDialog::Rejected, QDialog::Accepted}) {
        SCOPED_TRACE(result);
        TestProfile profile;
        // The list is shared by both rounds, and the first one leaves entry 1 active.
        list.SetActiveIndex(0);
        EXPECT_EQ(Run(FALSE,
                      [&](CScopeSelectorDialog& d) {
                          List(d)->setCurrentItem(List(d)->topLevelItem(2));
                          d.OnUseSelected();
                          EXPECT_EQ(list.GetActiveIndex(), 2);
                          EXPECT_EQ(List(d)->topLevelItem(2)->data(0, Qt::UserRole).toInt(), 21);
                          List(d)->setCurrentItem(List(d)->topLevelItem(1));
                          d.OnDoubleClick();
                          EXPECT_EQ(list.GetActiveIndex(), 1);
                          EXPECT_EQ(SelectedRow(d), 1);
                          d.findChild<QPushButton*>(
                               QString::number(result == QDialog::Accepted ? IDOK : IDCANCEL))
                              ->click();
                          return d.result();
                      }),
                  result == QDialog::Accepted ? IDOK : IDCANCEL);
        // The entries are in the profile even after Cancel, since choosing an entry saves them.
        // The active index is what waits for OK: 1, the row double-clicked last, or still the
        // default -1.
        EXPECT_EQ(Profile::GetInt("Devices\\Device2", "DeviceBus", 0), BUS_NET_VXI11);
        EXPECT_EQ(Profile::GetInt("Devices", "ActiveDevice", -1), result == QDialog::Accepted ? 1 : -1);
        // The column widths are kept whichever way the dialog is closed.
        EXPECT_GT(Profile::GetInt("DeviceList", "ColumnWidth1", 0), 0);
    }
}

// The real windows: the progress windows of a search over the modal selector (stacked over it, so that
// they take input while it is modal), and the selector after the search, drawn offscreen.
TEST_F(ScopeSelectorTest, TheSearchWindowsStandOverTheSelectorAndEverythingIsDrawn) {
    QtProgressHost qtWindows;
    // Takes the place of the bed's recording host, so real windows appear and bed.windows sees
    // nothing of this search.
    ProgressWindowHost::Install(&qtWindows);
    SimGpibControl* gpib = bed.UseGpibLibrary("libgpib.so.0");
    gpib->AddInstrument(0, 1);
    gpib->UpdateInstrument(0, 1, [](SimState& s) { ApplySimPersonality("classic", s); });
    // The instrument echoes, so it passes the presence test and the serial scan lists it.
    bed.AddPty(1, true, [](SimState& s) { ApplySimPersonality("classic", s); });
    list.Add(new CNetworkDevice(BUS_NET, sim.Address(), QString()));
    bed.prompter.Answer(IDOK);

    QMap<QString, QImage> progressShots; // by the window's text
    QMap<QString, int> shotAt;
    Run(FALSE, [&](CScopeSelectorDialog& d) {
        d.resize(640, 330);
        // With an interval of 0 the timer fires whenever the event loop gets a turn, so it sees
        // the progress windows only while the search processes events.
        QTimer looker;
        QObject::connect(&looker, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w == &d || !w->isVisible() || w->windowTitle() != "Scope Wizard")
                    continue;
                const QString text = w->findChild<QLabel*>("1031")->text();
                // A shot is replaced until it was taken at half the range or later. With a maximum
                // of 256, one taken at 127 is replaced (254 < 256) and one at 128 stays.
                const QProgressBar* bar = w->findChild<QProgressBar*>("1029");
                // Each window as it is about half-way.
                if (!progressShots.contains(text) || shotAt[text] * 2 < bar->maximum()) {
                    progressShots.insert(text, w->grab().toImage());
                    shotAt[text] = bar->value();
                    // A transient parent is what makes the window system keep the progress window
                    // above the selector.
                    EXPECT_EQ(w->windowHandle()->transientParent(), d.windowHandle());
                    EXPECT_FALSE(d.isEnabled()); // the selector takes no input meanwhile
                }
            }
        });
        looker.start(0);
        d.OnFind();
        looker.stop();
        EXPECT_TRUE(d.isEnabled());
        // The kept network entry stays first, and the finds follow in the order of the search,
        // GPIB before serial.
        EXPECT_EQ(Column(d, 2), (QStringList{"Net", "GPIB0", "RS232"}));
        EXPECT_EQ(Column(d, 1), (QStringList{"Alive", "Alive", "Alive"}));
        List(d)->setCurrentItem(List(d)->topLevelItem(1));
        d.OnTest();
        QCoreApplication::processEvents();
        const QImage selector = d.grab().toImage();
        // A blank or half-drawn window has very few colours, so a low limit is enough and does not
        // depend on the exact style or font.
        EXPECT_GT(ColourCount(selector), 20);
        KeepShot(selector, "finder-selector.png");
        return QDialog::Rejected;
    });
    // The host is a local object and must be uninstalled before it is destroyed. This stands ahead
    // of the ASSERT below, which would leave the test early.
    ProgressWindowHost::Install(nullptr);
    EXPECT_EQ(bed.prompter.Texts(), QStringList{"Connection to device is OK"});
    // Three windows here, against two in the tests without a GPIB library. The shots are saved by
    // their position in this list, so its order must match the file names.
    const QStringList texts{"Searching for GPIB devices on board GPIB0", "Searching for RS232 devices",
                            "Identifying Devices..."};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_TRUE(progressShots.contains(text));
        EXPECT_GT(ColourCount(progressShots[text]), 8);
    }
    KeepShot(progressShots[texts[0]], "finder-progress-gpib.png");
    KeepShot(progressShots[texts[1]], "finder-progress-serial.png");
    KeepShot(progressShots[texts[2]], "finder-progress-identify.png");
}

} // namespace
