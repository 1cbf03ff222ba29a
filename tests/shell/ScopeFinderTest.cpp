// The scope finder against simulated instruments on every bus it searches: what the list holds
// afterwards and in which order, the network and VISA entries kept and identified again, the probes on
// the COM ports, Cancel in each scan, the list saved, and a GPIB library without a required entry point.
#include "shell/ScopeFinder.h"

#include "comm/DeviceList.h"
#include "comm/GpibDevice.h"
#include "comm/NetworkDevice.h"
#include "comm/SerialDevice.h"
#include "framework/Profile.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SimPersonalities.h"

#include "QtTestSupport.h"
#include "SearchTestBed.h"

#include <gtest/gtest.h>

namespace {

const QString kAborted = "Device search aborted by user !";

void Classic(SimState& s) {
    ApplySimPersonality("classic", s);
}

// "bus:address" of every entry, in list order.
QStringList Entries(const CDeviceList& list) {
    QStringList entries;
    for (int i = 0; i < list.GetCount(); ++i)
        entries << QStringLiteral("%1:%2")
                       .arg(list.GetAt(i)->GetDeviceBus())
                       .arg(list.GetAt(i)->GetAddressString());
    return entries;
}

class ScopeFinderTest : public ::testing::Test {
protected:
    void Find() { CScopeFinder(&bed.progressParent).FindDevices(list); }

    SearchTestBed bed;
    CDeviceList list{1, 0, 0};
};

TEST_F(ScopeFinderTest, EveryBusIsSearchedAndTheNetworkEntriesKeepTheirPlaces) {
    SimGpibControl* gpib = bed.UseGpibLibrary("libgpib.so.0");
    gpib->AddInstrument(2, 17);
    gpib->AddInstrument(0, 5);
    gpib->UpdateInstrument(2, 17, [](SimState& s) { ApplySimPersonality("quillon4", s); });
    gpib->UpdateInstrument(0, 5, Classic);
    SimVisaControl* visa = bed.UseVisaLibrary();
    visa->AddInstrument("10.1.2.3");
    visa->UpdateInstrument("10.1.2.3", [](SimState& s) { ApplySimPersonality("kivo", s); });
    SimInstance sim;
    ASSERT_TRUE(sim.Start());
    sim.Instrument().Update([](SimState& s) { ApplySimPersonality("classic", s); });

    // COM2 answers the presence test; COM5 does not, but names the maker when asked who it is ("Velmar"
    // as some instruments spell it); COM9 is another firm's instrument that answers only "*IDN?".
    PtyInstrument& echoing = bed.AddPty(2, true, Classic);
    PtyInstrument& idnOnly = bed.AddPty(5, false, [](SimState& s) { s.idn = "Velmar,QL302,QL0001,1.0"; });
    PtyInstrument& otherFirm =
        bed.AddPty(9, false, [](SimState& s) { ApplySimPersonality("other-maker", s); });

    // Entries from before: kept on the network, gone elsewhere (found again or not at all).
    list.Add(new CGpibDevice(BUS_GPIB1, "9"));
    list.Add(list.CreateDevice(BUS_NET_VXI11, "10.1.2.3", QString()));
    list.Add(new CSerialDevice(BUS_RS232, "7", QString()));
    list.Add(new CNetworkDevice(BUS_NET, sim.Address(), QString()));
    list.SetActiveIndex(3);

    Find();

    EXPECT_EQ(Entries(list), (QStringList{"7:10.1.2.3", "6:" + sim.Address(), "1:5", "3:17", "5:2", "5:5"}));
    QStringList models;
    for (int i = 0; i < list.GetCount(); ++i) {
        models << list.GetAt(i)->Model;
        EXPECT_EQ(list.GetAt(i)->Alive, 1) << i;
    }
    EXPECT_EQ(models, (QStringList{"BR640", "R8434", "R8434", "QL304", "R8434", "QL302"}));
    EXPECT_EQ(list.GetActiveIndex(), 3); // the search leaves the active index to its caller
    EXPECT_TRUE(sim.Transcript().Commands().contains("*IDN?"));
    EXPECT_EQ(bed.prompter.Prompts().size(), 0);

    // The probes: the echo test alone where it was answered; the clear and "*IDN?" where it was not.
    EXPECT_TRUE(echoing.transport.Escapes().contains("echo A"));
    EXPECT_TRUE(idnOnly.transcript.Commands().contains("*IDN?"));
    EXPECT_TRUE(otherFirm.transport.Escapes().contains("clear"));
    EXPECT_EQ(otherFirm.transcript.Commands().value(0).left(10), "COMM_RS232");
    // The other firm's port was let go: it can be opened again.
    EXPECT_TRUE(CSerialDevice(BUS_RS232, "9", QString()).IsOpen());

    // The three progress windows over the parent given; the last identified the six entries.
    EXPECT_EQ(bed.windows.created, 3);
    EXPECT_EQ(bed.windows.open, 0);
    EXPECT_EQ(bed.windows.parent, &bed.progressParent);
    EXPECT_EQ(bed.windows.caption, "Scope Wizard");
    EXPECT_EQ(bed.windows.text, "Identifying Devices...");
    EXPECT_EQ(bed.windows.range, qMakePair(0, 6));
    EXPECT_TRUE(bed.windows.cancelHidden);

    // Saved: a new list reads the same entries back.
    CDeviceList reread(1, 0, 0);
    reread.Load();
    EXPECT_EQ(Entries(reread), Entries(list));
}

TEST_F(ScopeFinderTest, CancelEndsTheScanItIsPressedIn) {
    struct Case {
        const char* what;
        QString cancelDuring;
        int atPos;
        QStringList entries;
    };
    const Case cases[] = {
        // Board 0's listener is kept, board 2's never looked for; the serial scan still runs.
        {"GPIB board 1", "Searching for GPIB devices on board GPIB1", 4, {"1:5", "5:2", "5:4"}},
        // The ports after the third are not probed; the GPIB entries are still identified.
        {"serial scan", "Searching for RS232 devices", 3, {"1:5", "3:17", "5:2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SearchTestBed bed;
        SimGpibControl* gpib = bed.UseGpibLibrary("libgpib.so.0");
        gpib->AddInstrument(0, 5);
        gpib->AddInstrument(2, 17);
        gpib->UpdateInstrument(0, 5, Classic);
        gpib->UpdateInstrument(2, 17, Classic);
        bed.AddPty(2, true, Classic);
        bed.AddPty(4, true, Classic);
        bed.windows.atPos = [&](int pos) {
            if (bed.windows.text == c.cancelDuring && pos == c.atPos)
                bed.windows.events->OnCancel();
        };
        CDeviceList found(1, 0, 0);
        CScopeFinder(&bed.progressParent).FindDevices(found);
        EXPECT_EQ(Entries(found), c.entries);
        EXPECT_EQ(bed.prompter.Texts(), QStringList{kAborted});
        EXPECT_EQ(bed.windows.text, "Identifying Devices...");
        for (int i = 0; i < found.GetCount(); ++i)
            EXPECT_EQ(found.GetAt(i)->Alive, 1) << i;
    }
}

TEST_F(ScopeFinderTest, TheListIsSavedEvenWhenNothingIsFound) {
    list.Add(new CSerialDevice(BUS_RS232, "3", QString()));
    list.Add(new CGpibDevice(BUS_GPIB0, "4"));
    list.Save();
    ASSERT_EQ(Profile::GetInt("Devices", "NumDevices", -1), 2);

    Find(); // no GPIB library, no port answering
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(Profile::GetInt("Devices", "NumDevices", -1), 0);
    EXPECT_EQ(bed.prompter.Prompts().size(), 0);
    // No GPIB scan without the library: the serial scan's window and the identification's.
    EXPECT_EQ(bed.windows.created, 2);
}

TEST_F(ScopeFinderTest, ALibraryLackingARequiredEntryPointIsReportedOncePerSearch) {
    bed.UseGpibLibrary("libgpib-incomplete.so.0");
    Find();
    EXPECT_EQ(bed.prompter.Texts(), QStringList{"One or more proc address calls failed\n"});
    Find();
    EXPECT_EQ(bed.prompter.Prompts().size(), 2);
    EXPECT_EQ(list.GetCount(), 0);
}

} // namespace
