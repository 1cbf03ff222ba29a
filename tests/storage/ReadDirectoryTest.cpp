// Reading one directory listing: the exchange, the medium poll, the line reassembly and the ends of a
// listing, against a scripted device.
#include "QtPrinters.h"
#include "support/ScriptedDevice.h"

#include "framework/Clock.h"
#include "shell/ProgressDialog.h"
#include "storage/ScopeDisk.h"
#include "support/ScriptedPrompter.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A window system whose progress windows write down what they are told, in order.
class RecordingHost : public ProgressWindowHost {
public:
    struct Window : ProgressWindow {
        QStringList* calls;
        explicit Window(QStringList* c) : calls(c) {}
        void SetCaption(const QString&) override {}
        void SetText(const QString&) override {}
        void SetRange(int low, int high) override {
            *calls << QStringLiteral("range %1-%2").arg(low).arg(high);
        }
        void SetPos(int pos) override { *calls << QStringLiteral("pos %1").arg(pos); }
        void HideCancel() override {}
    };
    RecordingHost() { Install(this); }
    ~RecordingHost() override { Install(nullptr); }
    QObject* OwnerOf(QWidget*) override { return &owner; }
    bool IsEnabled(QObject*) override { return true; }
    void SetEnabled(QObject*, bool) override {}
    std::unique_ptr<ProgressWindow> Create(QWidget*, ProgressWindowEvents*) override {
        return std::make_unique<Window>(&Calls);
    }
    QObject owner;
    QStringList Calls;
};

QByteArray DriveLine(const char* size, const QByteArray& name) {
    char text[64];
    std::snprintf(text, sizeof text, "%-10s  %5s %20s ", "12.03.2007", "14:25", size);
    return QByteArray(text) + name + "\r\n";
}

const QByteArray kDriveHeader = "\" Volume in drive C is SYSTEM\r\n"
                                " Volume Serial Number is 1234-ABCD\r\n\r\n"
                                " Directory of C:\\DATA\r\n\r\n";
const QByteArray kDriveSummary = "               2 File(s)      1'234'574 bytes\r\n"
                                 "               1 Dir(s)  10'000'000'000 bytes free\"\r\n";

QByteArray DriveListing() {
    return kDriveHeader + DriveLine("<DIR>", "SUB") + DriveLine("1'234'567", "REPORT.TXT") +
           DriveLine("7", "a long name " + QByteArray(200, 'n') + ".txt") + kDriveSummary;
}

const QByteArray kClassicListing = "Directory VELMAR_1.DIR of CARD\r\n"
                                   "SC1      TRC 12345 12.03.2007 14:25:00\r\n"
                                   "P1       PNL 2048 12.03.2007 14:26:10\r\n"
                                   "       2 File(s) 14393 bytes\r\n";

void Prepare(ScriptedDevice& dev) {
    dev.Answer("*OPC?", "1\n");
    dev.Answer("CHDR?", "CHDR SHORT\n");
}

QStringList Names(const CScopeDisk& disk) {
    QStringList names;
    for (const ScopeFileEntry& e : disk.Files)
        names << e.Name;
    return names;
}

const QStringList kDriveNames = {"SUB", "REPORT.TXT", "a long name " + QString(200, 'n') + ".txt"};

} // namespace

TEST(ReadDirectory, DriveLetterTranscript) {
    ScriptedDevice dev(BUS_NET, FAMILY_KIVO);
    Prepare(dev);
    dev.Answer("DIR? DISK,C,'\\DATA\\'", DriveListing());
    dev.Leave("left over from before");
    dev.SetTimeout(5.0f);
    CScopeDisk disk(DISK_NONE, &dev);
    disk.DriveLetter = 'C';
    disk.CurrentDirectory = "\\DATA\\";
    EXPECT_TRUE(disk.ReadDirectory("ignored", nullptr, LISTING_ALL, 3.0f));
    EXPECT_EQ(dev.Writes(),
              QStringList({"*OPC?", "CHDR?", "CHDR OFF", "DIR? DISK,C,'\\DATA\\'", "CHDR SHORT"}));
    EXPECT_EQ(Names(disk), kDriveNames);
    EXPECT_EQ(disk.Files[0], (ScopeFileEntry{"SUB", "", 0, 0, "12.03.2007 14:25"}));
    EXPECT_EQ(disk.Files[1], (ScopeFileEntry{"REPORT.TXT", "TXT", 0, 1234567, "12.03.2007 14:25"}));
    // the flush waits 0.01 s, the completion wait uses the caller's time-out, the listing 0.3 s a read
    const QList<float> timeouts = dev.ReadTimeouts();
    ASSERT_GE(timeouts.size(), 4);
    EXPECT_EQ(timeouts.mid(0, 3), QList<float>({0.01f, 3.0f, 3.0f}));
    for (float t : timeouts.mid(3))
        EXPECT_EQ(t, 0.3f);
    EXPECT_EQ(dev.GetTimeout(), 10.0f);
    EXPECT_EQ(dev.PendingMessages(), 0);

    // The flags pick directories or files; an empty current directory lists the root.
    ScriptedDevice root(BUS_NET, FAMILY_KIVO);
    Prepare(root);
    root.Answer("DIR? DISK,D,'\\'", DriveListing());
    CScopeDisk drive(DISK_NONE, &root);
    drive.DriveLetter = 'D';
    drive.CurrentDirectory.clear();
    EXPECT_TRUE(drive.ReadDirectory("", nullptr, LISTING_DIRECTORIES, 3.0f));
    EXPECT_EQ(Names(drive), QStringList{"SUB"});
    EXPECT_TRUE(drive.ReadDirectory("", nullptr, LISTING_FILES, 3.0f));
    EXPECT_EQ(Names(drive), kDriveNames.mid(1));
}

TEST(ReadDirectory, ClassicMediaPollAndProgress) {
    const struct {
        int type;
        const char* keyword;
        const char* poll;
        const char* range;
        const char* after;
        float endTimeout;
    } cases[] = {
        {DISK_CARD, "CARD", "FCRD?", "range 0-36", "pos 33", 1.0f},
        {DISK_FLOPPY, "FLPY", "FFLP?", "range 0-47", "pos 25", 10.0f},
        {DISK_HARD_DISK, "HDD", "FHDD?", "range 0-36", "pos 33", 10.0f},
        {DISK_VIRTUAL, "VDISK", "FVDISK?", "range 0-8", "pos 5", 1.0f},
    };
    for (const auto& c : cases) {
        ScriptedDevice dev(BUS_NET, FAMILY_CLASSIC);
        dev.Options = "MC0,FD0,HD0,VD0";
        Prepare(dev);
        dev.Answer(c.poll, QByteArray(c.poll).chopped(1) + " OK,RW,1,2\n");
        const QByteArray listing = QByteArray("DIR? DISK,") + c.keyword + ",'VELMAR_1.DIR'";
        dev.Answer(listing, kClassicListing);
        CScopeDisk disk(c.type, &dev);
        RecordingHost host;
        QWidget* const parent = reinterpret_cast<QWidget*>(&host.owner); // only passed through
        CProgressDialog progress(parent, "Retrieving remote media information: ", 0, 3);
        host.Calls.clear();
        EXPECT_TRUE(disk.ReadDirectory("\\VELMAR_1.DIR\\", &progress, LISTING_FILES, 3.0f));
        const QString kw = QString::fromLatin1(c.keyword);
        EXPECT_EQ(dev.Writes(), QStringList({"*OPC?", "CHDR?", "CHDR OFF",
                                             "DIRECTORY DISK," + kw + ",ACTION,SWITCH,'VELMAR_1.DIR'", c.poll,
                                             QString::fromLatin1(listing), "CHDR SHORT"}));
        EXPECT_EQ(host.Calls, QStringList({c.range, "pos 2", c.after}));
        EXPECT_EQ(Names(disk), QStringList({"SC1.TRC", "P1.PNL"}));
        EXPECT_EQ(disk.CurrentDirectory, "VELMAR_1.DIR");
        EXPECT_EQ(dev.GetTimeout(), c.endTimeout) << c.keyword;
    }

    // The root of a medium is listed by its own path; short paths keep their backslash.
    ScriptedDevice dev(BUS_NET, FAMILY_CLASSIC);
    dev.Options = "MC0";
    Prepare(dev);
    dev.Answer("FCRD?", "FCRD OK,RW,1,2\n");
    dev.Answer("DIR? DISK,CARD,'\\'", "Root Directory of CARD\r\nVELMAR_1 DIR\r\n       1 Directories\r\n");
    CScopeDisk card(DISK_CARD, &dev);
    EXPECT_TRUE(card.ReadDirectory("\\", nullptr, LISTING_FILES, 3.0f));
    ASSERT_EQ(card.Files.size(), 1);
    EXPECT_EQ(card.Files[0], (ScopeFileEntry{"VELMAR_1.DIR", "DIR", -1, -1, ""}));
    EXPECT_TRUE(dev.Writes().contains("DIRECTORY DISK,CARD,ACTION,SWITCH,'\\'"));
}

TEST(ReadDirectory, MissingSilentAndSlowMedia) {
    // A floppy that reports no medium: an empty list, the header restored, the time-out at 10 s.
    {
        ScriptedDevice dev(BUS_NET, FAMILY_CLASSIC);
        dev.Options = "FD0";
        Prepare(dev);
        dev.Answer("FFLP?", "FFLP None,,0,0\n");
        CScopeDisk disk(DISK_FLOPPY, &dev);
        disk.Files.append(ScopeFileEntry{"OLD.TXT", "TXT", 1, -1, ""});
        EXPECT_TRUE(disk.ReadDirectory("VELMAR_1.DIR", nullptr, LISTING_FILES, 3.0f));
        EXPECT_TRUE(disk.Files.isEmpty());
        EXPECT_EQ(dev.Writes().last(), "CHDR SHORT");
        EXPECT_FALSE(dev.Writes().join('|').contains("DIR? DISK,FLPY,"));
        EXPECT_EQ(dev.GetTimeout(), 10.0f);
    }
    // A medium whose poll is never answered has not said it is missing: a failure, and the link is
    // cleared so that a late answer cannot pass for the next one.
    {
        ScriptedDevice dev(BUS_NET, FAMILY_CLASSIC);
        dev.Options = "MC0";
        Prepare(dev);
        CScopeDisk disk(DISK_CARD, &dev);
        EXPECT_FALSE(disk.ReadDirectory("VELMAR_1.DIR", nullptr, LISTING_FILES, 3.0f));
        EXPECT_TRUE(disk.Files.isEmpty());
        const QStringList writes = dev.Writes();
        EXPECT_EQ(writes.mid(writes.size() - 2), QStringList({"<clear 0>", "CHDR SHORT"}));
        // the card is polled 30 times
        EXPECT_GE(dev.TimedOutReads(), 30);
    }
    // A slow medium that answers the fifth poll read is still listed.
    {
        ScriptedDevice dev(BUS_NET, FAMILY_CLASSIC);
        dev.Options = "HD0";
        Prepare(dev);
        dev.Answer("FHDD?", "FHDD OK,RW,1,2\n", 4);
        dev.Answer("DIR? DISK,HDD,'VELMAR_1.DIR'", kClassicListing);
        CScopeDisk disk(DISK_HARD_DISK, &dev);
        EXPECT_TRUE(disk.ReadDirectory("VELMAR_1.DIR", nullptr, LISTING_FILES, 3.0f));
        EXPECT_EQ(disk.Files.size(), 2);
    }
    // A medium the instrument does not have is not asked for.
    {
        ScriptedDevice dev(BUS_NET, FAMILY_CLASSIC);
        dev.Options = "MC0";
        Prepare(dev);
        CScopeDisk disk(DISK_VIRTUAL, &dev);
        EXPECT_TRUE(disk.ReadDirectory("VELMAR_1.DIR", nullptr, LISTING_FILES, 3.0f));
        EXPECT_EQ(dev.Writes(), QStringList({"*OPC?", "CHDR?", "CHDR OFF", "CHDR SHORT"}));
    }
}

TEST(ReadDirectory, LinesAreReassembledWhateverTheReadsCut) {
    // One message, or parts of 1, 7, 159, 160 and 161 bytes; reads cut at 160 bytes (network) or at
    // each line feed (GPIB). A 200-character name spans two reads. More than 320 bytes follow the
    // summary line; the next reply must come out clean.
    const QByteArray trailing = QByteArray(700, 't') + "\r\n";
    for (int size : {0, 1, 7, 159, 160, 161}) {
        for (bool lineReads : {false, true}) {
            ScriptedDevice dev(BUS_NET, FAMILY_KIVO);
            Prepare(dev);
            dev.LineReads = lineReads;
            dev.Answer("DIR? DISK,C,'\\'", DriveListing() + trailing);
            dev.Answer("EXR?", "EXR 0\n");
            dev.SetMessageSize(size);
            CScopeDisk disk(DISK_NONE, &dev);
            disk.DriveLetter = 'C';
            EXPECT_TRUE(disk.ReadDirectory("", nullptr, LISTING_ALL, 3.0f)) << size << lineReads;
            EXPECT_EQ(Names(disk), kDriveNames) << size << lineReads;
            dev.SetMessageSize(0);
            int code = -1;
            EXPECT_TRUE(disk.ReadErrorRegister(&code)) << size << lineReads;
            EXPECT_EQ(code, 0);
            EXPECT_EQ(dev.PendingMessages(), 0);
        }
    }

    // A serial link hands over one line a read, without its line end.
    ScriptedDevice dev(BUS_RS232, FAMILY_CLASSIC);
    dev.Options = "MC0";
    Prepare(dev);
    dev.Answer("FCRD?", "FCRD OK,RW,1,2");
    dev.AnswerMessages("DIR? DISK,CARD,'VELMAR_1.DIR'", kClassicListing.split('\n').mid(0, 4));
    CScopeDisk disk(DISK_CARD, &dev);
    EXPECT_TRUE(disk.ReadDirectory("VELMAR_1.DIR", nullptr, LISTING_ALL, 3.0f));
    EXPECT_EQ(Names(disk), QStringList({"SC1.TRC", "P1.PNL"}));
    EXPECT_EQ(dev.Writes().first(), "<clear 0>");
}

TEST(ReadDirectory, ListingCutShortIsAFailure) {
    const QByteArray drive = DriveListing();
    const struct {
        int family;
        QByteArray command;
        QByteArray reply;
        QStringList names;
    } cases[] = {
        // ends after two entries, or in the middle of a line, or before any entry
        {FAMILY_KIVO, "DIR? DISK,C,'\\'", drive.left(drive.indexOf("a long name")), {"SUB", "REPORT.TXT"}},
        {FAMILY_KIVO,
         "DIR? DISK,C,'\\'",
         drive.left(drive.indexOf("a long name") + 30),
         {"SUB", "REPORT.TXT"}},
        {FAMILY_KIVO, "DIR? DISK,C,'\\'", kDriveHeader, {}},
        {FAMILY_CLASSIC,
         "DIR? DISK,CARD,'VELMAR_1.DIR'",
         kClassicListing.left(kClassicListing.indexOf("P1")),
         {"SC1.TRC"}},
    };
    for (const auto& c : cases) {
        ScriptedDevice dev(BUS_NET, c.family);
        dev.Options = "MC0";
        Prepare(dev);
        dev.Answer("FCRD?", "FCRD OK,RW,1,2\n");
        dev.Answer(c.command, c.reply);
        CScopeDisk disk(DISK_CARD, &dev);
        disk.DriveLetter = 'C';
        EXPECT_FALSE(disk.ReadDirectory("VELMAR_1.DIR", nullptr, LISTING_ALL, 3.0f)) << c.reply.constData();
        EXPECT_EQ(Names(disk), c.names);
        const QStringList writes = dev.Writes();
        EXPECT_EQ(writes.mid(writes.size() - 2), QStringList({"<clear 0>", "CHDR SHORT"}));
    }
}

TEST(ReadDirectory, CompletionWaitAndRefusedPaths) {
    FakeClock clock;
    {
        // no answer to either completion wait: nothing more is sent, nothing is pushed
        ScriptedDevice dev(BUS_NET, FAMILY_KIVO);
        CScopeDisk disk(DISK_NONE, &dev);
        disk.DriveLetter = 'C';
        EXPECT_FALSE(disk.ReadDirectory("", nullptr, LISTING_ALL, 3.0f));
        EXPECT_EQ(dev.Writes(), QStringList({"*OPC?", "*OPC?"}));
        EXPECT_EQ(clock.TotalSlept(), 1000u);
    }
    {
        // the second wait answers
        ScriptedDevice dev(BUS_NET, FAMILY_KIVO);
        dev.Silence("*OPC?");
        Prepare(dev);
        dev.Answer("DIR? DISK,C,'\\'", DriveListing());
        CScopeDisk disk(DISK_NONE, &dev);
        disk.DriveLetter = 'C';
        EXPECT_TRUE(disk.ReadDirectory("", nullptr, LISTING_ALL, 3.0f));
        EXPECT_EQ(disk.Files.size(), 3);
        EXPECT_EQ(clock.TotalSlept(), 2000u);
    }
    {
        // a directory that cannot be quoted is never listed
        ScriptedDevice dev(BUS_NET, FAMILY_KIVO);
        Prepare(dev);
        CScopeDisk disk(DISK_NONE, &dev);
        disk.DriveLetter = 'C';
        disk.CurrentDirectory = "\\it's\\";
        ScriptedPrompter prompter;
        EXPECT_FALSE(disk.ReadDirectory("", nullptr, LISTING_ALL, 3.0f));
        EXPECT_EQ(dev.Writes(), QStringList({"*OPC?", "CHDR?", "CHDR OFF", "CHDR SHORT"}));
        EXPECT_EQ(prompter.Texts().size(), 1);
    }
    {
        // nor is a drive that was never described
        ScriptedDevice dev(BUS_NET, FAMILY_KIVO);
        Prepare(dev);
        CScopeDisk disk(DISK_NONE, &dev);
        EXPECT_FALSE(disk.ReadDirectory("", nullptr, LISTING_ALL, 3.0f));
        EXPECT_FALSE(disk.CreateDirectory("\\", "x"));
        EXPECT_EQ(dev.Writes(), QStringList({"*OPC?", "CHDR?", "CHDR OFF", "CHDR SHORT"}));
    }
}
