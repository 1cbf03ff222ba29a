// The medium's identity, its commands and their replies, against a scripted device.
#include "QtPrinters.h"
#include "support/ScriptedDevice.h"

#include "storage/CommandName.h"
#include "storage/ErrorRegister.h"
#include "storage/ScopeDisk.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

// Each row builds a disk from a family, a requested type and an option list, then checks the type
// it settles on and the keyword and name that follow from it.
TEST(ScopeDisk, IdentityByFamilyTypeAndOptions) {
    const struct {
        int family;
        int type;
        const char* options;
        // The type the disk ends up with, which can differ from the one asked for: DISK_VIRTUAL
        // with "MC0,FD0,HD0" becomes DISK_NONE because VD0 is not in the list.
        int diskType;
        const char* keyword;
        const char* name;
    } cases[] = {
        {FAMILY_CLASSIC, DISK_CARD, "MC0,FD0,HD0,VD0", DISK_CARD, "CARD", "Memory Card"},
        {FAMILY_CLASSIC, DISK_FLOPPY, "MC0,FD0", DISK_FLOPPY, "FLPY", "Floppy Disk"},
        {FAMILY_CLASSIC, DISK_HARD_DISK, "HD0", DISK_HARD_DISK, "HDD", "Hard Disk"},
        {FAMILY_CLASSIC, DISK_VIRTUAL, "MC0,VD0", DISK_VIRTUAL, "VDISK", "Virtual Disk"},
        // the option code is missing: no medium, and the keyword falls back to the card's
        {FAMILY_CLASSIC, DISK_VIRTUAL, "MC0,FD0,HD0", DISK_NONE, "CARD", "Memory Card"},
        {FAMILY_CLASSIC, 7, "MC0", DISK_NONE, "CARD", "Memory Card"},
        // drive letters: a disk given no type is a drive (2); a given type follows the option codes
        {FAMILY_KIVO, DISK_NONE, "", DISK_HARD_DISK, "E", "PROBE (E:)"},
        {FAMILY_KIVO, DISK_CARD, "MC0", DISK_CARD, "E", "PROBE (E:)"},
        {FAMILY_KIVO, DISK_HARD_DISK, "KTRZ,HD0", DISK_HARD_DISK, "E", "PROBE (E:)"},
        {FAMILY_KIVO, DISK_FLOPPY, "KTRZ,HD0", DISK_NONE, "E", "PROBE (E:)"},
    };
    for (const auto& c : cases) {
        ScriptedDevice dev(BUS_NET, c.family);
        // The options go in before the disk is built from the device, so the codes that decide its
        // type are already there.
        dev.Options = QString::fromLatin1(c.options);
        CScopeDisk disk(c.type, &dev);
        // The letter and display name are set on every row, but they show up in the FAMILY_KIVO
        // results alone ("E", "PROBE (E:)"). The classic rows must still give their fixed keyword
        // and name.
        disk.DriveLetter = 'E';
        disk.SetDisplayName("PROBE (E:)");
        EXPECT_EQ(disk.ScopeDiskType, c.diskType) << c.options;
        EXPECT_EQ(disk.GetDiskKeyword(), c.keyword) << c.options;
        // The name is asked for with the settled type, not the requested one, so the classic rows
        // that end as DISK_NONE also check that the name falls back to "Memory Card".
        EXPECT_EQ(disk.GetDiskName(disk.ScopeDiskType), c.name) << c.options;
        EXPECT_EQ(disk.CurrentDirectory, "\\");
        EXPECT_TRUE(disk.Files.isEmpty());
    }

    ScriptedDevice classic(BUS_NET, FAMILY_CLASSIC);
    CScopeDisk disk(DISK_CARD, &classic);
    EXPECT_EQ(CScopeDisk::GetOptionCode(DISK_FLOPPY), "FD0");
    // A number that is no known type yields the card's code, the same fallback as for the keyword
    // and the name.
    EXPECT_EQ(CScopeDisk::GetOptionCode(9), "MC0");
    // Names are matched without regard to case, and an unknown one gives DISK_NONE.
    EXPECT_EQ(disk.DiskTypeFromName("hard DISK"), DISK_HARD_DISK);
    EXPECT_EQ(disk.DiskTypeFromName("Zip Drive"), DISK_NONE);
    EXPECT_EQ(disk.SetDiskType(DISK_FLOPPY), "FLPY");
    ScriptedDevice kivo(BUS_NET, FAMILY_KIVO);
    CScopeDisk drive(DISK_NONE, &kivo);
    // On a drive-letter instrument the name does not decide the type: whatever the text, the
    // result is a hard disk.
    EXPECT_EQ(drive.DiskTypeFromName("anything at all"), DISK_HARD_DISK);

    // A default-built drive becomes a medium once it is described.
    CScopeDisk later;
    EXPECT_EQ(later.ScopeDiskType, DISK_NONE);
    // The reply is keyed by the exact command text, "CHDR OFF;" included, and is queued when that
    // command is written. It has to be registered before QueryDriveInfo runs.
    kivo.Answer("CHDR OFF;DIR? DISK,D,INFOS", "\"Local\",\"\",\"\",1,2,\"NTFS\"\n");
    later.QueryDriveInfo('D', &kivo);
    EXPECT_EQ(later.ScopeDiskType, DISK_HARD_DISK);
    EXPECT_EQ(later.GetDiskKeyword(), "D");
}

TEST(ScopeDisk, DirectorySwitchAndClassicEntry) {
    ScriptedDevice dev(BUS_NET, FAMILY_CLASSIC);
    dev.Options = "MC0";
    CScopeDisk disk(DISK_CARD, &dev);
    // An empty name is not sent as an empty string: it goes out as a switch to the root, a single
    // backslash between the quotes, as the first entry in Writes shows.
    EXPECT_TRUE(disk.ChangeDirectory(""));
    EXPECT_TRUE(disk.ChangeDirectory("VELMAR_2.DIR"));
    EXPECT_EQ(disk.CurrentDirectory, "VELMAR_2.DIR");
    EXPECT_EQ(dev.Writes(), QStringList({"DIRECTORY DISK,CARD,ACTION,SWITCH,'\\'",
                                         "DIRECTORY DISK,CARD,ACTION,SWITCH,'VELMAR_2.DIR'"}));

    // An empty name takes the instrument's current directory; a stale reply in the link goes first.
    const struct {
        QByteArray reply;
        // The directory expected in the switch command that follows the query. In these rows the
        // name is taken when " of CARD" comes after it; "No directory here" and the bare
        // "Directory VELMAR_4.DIR" both lead to VELMAR_1.DIR.
        const char* directory;
    } cases[] = {
        {"Directory VELMAR_3.DIR of CARD\r\nSC1      TRC 1 x y\r\n", "VELMAR_3.DIR"},
        {"No directory here\n", "VELMAR_1.DIR"},
        {"Directory VELMAR_4.DIR", "VELMAR_1.DIR"},
        // a reply longer than the read is read to its end, so that it cannot pass for the next answer
        {"Directory VELMAR_5.DIR of CARD\r\n" + QByteArray(600, 'x'), "VELMAR_5.DIR"},
    };
    for (const auto& c : cases) {
        ScriptedDevice card(BUS_NET, FAMILY_CLASSIC);
        card.Options = "MC0";
        CScopeDisk medium(DISK_CARD, &card);
        // The answer is queued behind this text, so a first read that trusted the link would get
        // "stale" as the directory listing. Writes below shows no "<clear 0>", so the link has to
        // be emptied by reading, not by a device clear.
        card.Leave("stale");
        card.Answer("DIR? DISK,CARD", c.reply);
        // Replies now arrive in parts of at most 100 bytes, with END on the last alone. The
        // VELMAR_5 reply is 32 + 600 = 632 bytes, so it comes as six full parts and one of 32.
        // Stale text from Leave is not split.
        card.SetMessageSize(100);
        EXPECT_TRUE(medium.EnterDirectory("", "CARD"));
        EXPECT_EQ(card.Writes(),
                  QStringList({"DIR? DISK,CARD",
                               QStringLiteral("DIRECTORY DISK,CARD,ACTION,SWITCH,'%1'").arg(c.directory)}));
        // Nothing may stay queued, neither the stale text nor the tail of a long reply, or the
        // next query would read it as its own answer.
        EXPECT_EQ(card.PendingMessages(), 0) << c.directory;
    }
}

TEST(ScopeDisk, DriveDescriptions) {
    const struct {
        // The fields are drive type, one that no check below looks at ("3.5" on the floppy),
        // label, free bytes, total bytes and file system. Text fields are quoted, so the comma in
        // "DATA, OLD (2)" does not split the label.
        QByteArray reply;
        // The type word must be quoted and match in case: "local" in lower case and Local without
        // quotes both end as DRIVE_UNKNOWN.
        int index;
        const char* label;
        // Sizes use the full unsigned 64-bit range. 18446744073709551615 is accepted as a total,
        // while one more, or -1, in the free field voids the whole description, label included.
        uint64_t free;
        uint64_t total;
        const char* fileSystem;
    } cases[] = {
        {"\"Local\",\"\",\"SYSTEM\",123,456,\"NTFS\"\n", DRIVE_LOCAL, "SYSTEM", 123, 456, "NTFS"},
        {"\"Floppy\",\"3.5\",\"\",0,1457664,\"FAT\"", DRIVE_FLOPPY, "", 0, 1457664, "FAT"},
        {"\"RamDisk\",\"\",\"R\",1,2,\"FAT32\"", DRIVE_RAMDISK, "R", 1, 2, "FAT32"},
        {"\"Remote\",\"\",\"\\\\srv\\share\",10,20,\"NTFS\"", DRIVE_REMOTE, "\\\\srv\\share", 10, 20, "NTFS"},
        {"\"Local\",\"\",\"DATA, OLD (2)\",5,6,\"NTFS\"", DRIVE_LOCAL, "DATA, OLD (2)", 5, 6, "NTFS"},
        {"\"Local\",\"\",\"BIG\",5000000000,18446744073709551615,\"NTFS\"", DRIVE_LOCAL, "BIG", 5000000000ULL,
         18446744073709551615ULL, "NTFS"},
        // not recognised: everything cleared
        {"\"Network\",\"\",\"SYSTEM\",123,456,\"NTFS\"", DRIVE_UNKNOWN, "", 0, 0, ""},
        {"\"Unknown\",\"\",\"\",0,0,\"\"", DRIVE_UNKNOWN, "", 0, 0, ""},
        {"\"local\",\"\",\"SYSTEM\",123,456,\"NTFS\"", DRIVE_UNKNOWN, "", 0, 0, ""},
        {"Local,\"\",\"SYSTEM\",123,456,\"NTFS\"", DRIVE_UNKNOWN, "", 0, 0, ""},
        {"\"CD\",\"\"", DRIVE_UNKNOWN, "", 0, 0, ""},
        {"\"Local\",\"\",\"X\",18446744073709551616,1,\"NTFS\"", DRIVE_UNKNOWN, "", 0, 0, ""},
        {"\"Local\",\"\",\"X\",-1,1,\"NTFS\"", DRIVE_UNKNOWN, "", 0, 0, ""},
        {"\"Local\",\"\",\"X\",1,2", DRIVE_UNKNOWN, "", 0, 0, ""},
        {"", DRIVE_UNKNOWN, "", 0, 0, ""},
    };
    for (const auto& c : cases) {
        ScriptedDevice dev(BUS_NET, FAMILY_KIVO);
        // A value unlike the 10.0 used for the query, so the checks below can tell that the longer
        // time-out was in force for the read and that the old one came back.
        dev.SetTimeout(3.0f);
        // The row with an empty reply stands for a silent instrument: no answer is registered and
        // the read times out.
        if (!c.reply.isEmpty())
            dev.Answer("CHDR OFF;DIR? DISK,C,INFOS", c.reply);
        CScopeDisk disk;
        // what an earlier description left must not survive a failed one
        disk.VolumeLabel = "OLD";
        disk.FreeBytes = 99;
        disk.QueryDriveInfo('C', &dev);
        EXPECT_EQ(dev.Writes(), QStringList{"CHDR OFF;DIR? DISK,C,INFOS"});
        // One read per query, also when it times out or the reply is refused: there is no second
        // try.
        EXPECT_EQ(dev.ReadTimeouts(), QList<float>{10.0f});
        EXPECT_EQ(dev.GetTimeout(), 3.0f);
        // The letter is kept even when the description fails, although the fields read from the
        // reply are cleared.
        EXPECT_EQ(disk.DriveLetter, 'C');
        EXPECT_EQ(disk.DriveTypeIndex, c.index) << c.reply.constData();
        EXPECT_EQ(disk.VolumeLabel, QString::fromLatin1(c.label)) << c.reply.constData();
        EXPECT_EQ(disk.FreeBytes, c.free) << c.reply.constData();
        EXPECT_EQ(disk.TotalBytes, c.total) << c.reply.constData();
        EXPECT_EQ(disk.FileSystem, QString::fromLatin1(c.fileSystem)) << c.reply.constData();

        QString status, second, trailing;
        // Both start at 1 so that the zeros expected for an unrecognised drive prove that
        // GetMediaInfo wrote them.
        uint64_t first = 1, total = 1;
        // For a drive the call succeeds even when the description failed; the caller learns of it
        // from the status "NONE". The second text carries the file system here, where a classic
        // medium gives "RW" or "WP".
        EXPECT_TRUE(disk.GetMediaInfo(DISK_HARD_DISK, status, second, first, total, trailing));
        EXPECT_EQ(status, c.index > DRIVE_NO_ROOT ? "OK" : "NONE");
        EXPECT_EQ(second, QString::fromLatin1(c.fileSystem));
        EXPECT_EQ(first, c.free);
        EXPECT_EQ(total, c.total);
        EXPECT_TRUE(trailing.isEmpty());
    }
}

TEST(ScopeDisk, ClassicMediaStatus) {
    const struct {
        int type;
        QByteArray query;
        QByteArray reply;
        // False when no usable status comes back: too few fields ("FCRD none"), no reply at all,
        // or a size beyond 64 bits such as 99999999999999999999.
        bool ok;
        // The header before the status is optional, and only the real header may be dropped: "FFLP
        // No media,,0,0" and "No media,,0,0" both give "No media", not "media".
        const char* status;
        const char* second;
        uint64_t first;
        uint64_t total;
        // Everything after the fourth field, further commas included: "BATTERY LOW,SPARE,MORE"
        // stays one text. It is empty when the reply ends at the total.
        const char* trailing;
    } cases[] = {
        {DISK_CARD, "FCRD?", "FCRD OK,RW,1000,2000,BATTERY OK\n", true, "OK", "RW", 1000, 2000, "BATTERY OK"},
        {DISK_CARD, "FCRD?", "FCRD OK,RW,1000,2000,BATTERY LOW,SPARE,MORE\n", true, "OK", "RW", 1000, 2000,
         "BATTERY LOW,SPARE,MORE"},
        {DISK_CARD, "FCRD?", "OK,WP,1000,2000,BATTERY OK\n", true, "OK", "WP", 1000, 2000, "BATTERY OK"},
        {DISK_FLOPPY, "FFLP?", "FFLP OK,RW,3000,1457664\n", true, "OK", "RW", 3000, 1457664, ""},
        {DISK_FLOPPY, "FFLP?", "FFLP No media,,0,0\n", true, "No media", "", 0, 0, ""},
        {DISK_FLOPPY, "FFLP?", "No media,,0,0\n", true, "No media", "", 0, 0, ""},
        {DISK_HARD_DISK, "FHDD?", "FHDD OK,RW,3000000000,8000000000\n", true, "OK", "RW", 3000000000ULL,
         8000000000ULL, ""},
        {DISK_VIRTUAL, "FVDISK?", "FVDISK OK,RW,512,1024\n", true, "OK", "RW", 512, 1024, ""},
        {DISK_CARD, "FCRD?", "FCRD none\n", false, "", "", 0, 0, ""},
        {DISK_CARD, "FCRD?", "", false, "", "", 0, 0, ""},
        {DISK_HARD_DISK, "FHDD?", "FHDD OK,RW,99999999999999999999,1\n", false, "", "", 0, 0, ""},
    };
    for (const auto& c : cases) {
        ScriptedDevice dev(BUS_NET, FAMILY_CLASSIC);
        // All four codes are listed so that each type in the table counts as fitted and the rows
        // differ by query and reply alone.
        dev.Options = "MC0,FD0,HD0,VD0";
        if (!c.reply.isEmpty())
            dev.Answer(c.query, c.reply);
        CScopeDisk disk(c.type, &dev);
        // It is not passed to the disk, but it must exist before the call, because the failing
        // rows look for the error message in it.
        ScriptedPrompter prompter;
        QString status, second, trailing;
        uint64_t first = 0, total = 0;
        EXPECT_EQ(disk.GetMediaInfo(c.type, status, second, first, total, trailing), c.ok ? TRUE : FALSE)
            << c.reply.constData();
        EXPECT_EQ(dev.Writes(), QStringList{QString::fromLatin1(c.query)});
        // A failure shows exactly one message. The output values are not checked then, so callers
        // should not count on them.
        if (!c.ok) {
            EXPECT_EQ(prompter.Texts(), QStringList{"Error cannot access media data !"});
            continue;
        }
        // "No media" is a successful answer too: it is returned as a status and raises no message.
        EXPECT_TRUE(prompter.Texts().isEmpty());
        EXPECT_EQ(status, QString::fromLatin1(c.status)) << c.reply.constData();
        EXPECT_EQ(second, QString::fromLatin1(c.second)) << c.reply.constData();
        EXPECT_EQ(first, c.first) << c.reply.constData();
        EXPECT_EQ(total, c.total) << c.reply.constData();
        EXPECT_EQ(trailing, QString::fromLatin1(c.trailing)) << c.reply.constData();
    }

    // A type outside the table asks nothing; the name form finds the type.
    ScriptedDevice dev(BUS_NET, FAMILY_CLASSIC);
    dev.Options = "FD0";
    dev.Answer("FFLP?", "FFLP OK,RW,1,2\n");
    CScopeDisk disk(DISK_FLOPPY, &dev);
    QString status, second, trailing;
    uint64_t first = 0, total = 0;
    EXPECT_FALSE(disk.GetMediaInfo(4, status, second, first, total, trailing));
    EXPECT_TRUE(dev.Writes().isEmpty());
    EXPECT_TRUE(disk.GetMediaInfoByName("floppy disk", status, second, first, total, trailing));
    EXPECT_EQ(total, 2u);
}

TEST(ScopeDisk, RecallMenuAndKeyCommands) {
    const struct {
        int family;
        const char* file;
        const char* destination;
        // In these rows a trace goes to its destination with RECALL, the destination as prefix,
        // and a .DSO file without one goes out as EXECUTE. On FAMILY_KIVO, RECALL names HDD while
        // EXECUTE names the drive letter. The closing "ALST?" asks for a reply, which is read with
        // the longer time-out.
        const char* command;
    } recalls[] = {
        {FAMILY_CLASSIC, "SC1.TRC", "M2", "M2:RECALL DISK,FLPY,FILE,'SC1.TRC';ALST?"},
        {FAMILY_CLASSIC, "AUTO.DSO", "", "EXECUTE DISK,FLPY,FILE,'AUTO.DSO';ALST?"},
        {FAMILY_KIVO, "trace 1.trc", "TA", "TA:RECALL DISK,HDD,FILE,'trace 1.trc';ALST?"},
        {FAMILY_KIVO, "run.dso", "", "EXECUTE DISK,E,FILE,'run.dso';ALST?"},
    };
    for (const auto& c : recalls) {
        ScriptedDevice dev(BUS_NET, c.family);
        dev.Options = "FD0";
        dev.SetTimeout(2.0f);
        dev.Answer(c.command, "1\n");
        CScopeDisk disk(DISK_FLOPPY, &dev);
        disk.DriveLetter = 'E';
        EXPECT_TRUE(disk.RecallFile(c.file, c.destination));
        // The device clear comes before the command so that the read gets this command's answer.
        // In the scripted device a clear after the write would throw the queued reply away.
        EXPECT_EQ(dev.Writes(), QStringList({"<clear 0>", c.command}));
        EXPECT_EQ(dev.ReadTimeouts(), QList<float>{10.0f});
        EXPECT_EQ(dev.GetTimeout(), 2.0f);
    }

    ScriptedDevice dev(BUS_NET, FAMILY_CLASSIC);
    dev.Options = "MC0";
    dev.SetTimeout(2.0f);
    CScopeDisk disk(DISK_CARD, &dev);
    // the recall reports TRUE whatever the instrument answers, or whether it does
    EXPECT_TRUE(disk.RecallPanel("P1.PNL"));
    dev.Answer("$$SY_MENU_TEXT?", "\"CARD UTIL\"\n");
    QString menu;
    EXPECT_TRUE(disk.GetMenuText(menu));
    // The menu text comes back as it was received, with its quotes and line feed, so a caller that
    // compares it has to allow for both.
    EXPECT_EQ(menu, "\"CARD UTIL\"\n");
    EXPECT_TRUE(disk.PressFrontPanelKey(10));
    // The text is passed on unchanged, with quotes, semicolon and case as given, and without the
    // device clear that precedes a key press or a recall.
    EXPECT_TRUE(disk.SendCommand("TA:DEF EQN,'ZOOMONLY(M1)';trace on"));
    EXPECT_EQ(dev.Writes(),
              QStringList({"<clear 0>", "RECALL_PANEL DISK,CARD,FILE,'P1.PNL';ALST?", "$$SY_MENU_TEXT?",
                           "<clear 0>", "$$SY_FP 10", "TA:DEF EQN,'ZOOMONLY(M1)';trace on"}));
    // Two reads in all: 10.0 for the panel recall and 1.0 for the menu text. The key press and the
    // plain command wait for no reply.
    EXPECT_EQ(dev.ReadTimeouts(), QList<float>({10.0f, 1.0f}));
    EXPECT_EQ(dev.GetTimeout(), 2.0f);
}

TEST(ScopeDisk, DriveLetterDirectoriesAndErrorRegister) {
    ScriptedDevice dev(BUS_NET, FAMILY_KIVO);
    CScopeDisk disk(DISK_NONE, &dev);
    disk.DriveLetter = 'D';
    dev.Answer("EXR?", "EXR 53\n");
    EXPECT_TRUE(disk.CreateDirectory("\\a\\", "new dir"));
    EXPECT_TRUE(disk.DeleteDirectory("\\a\\old\\"));
    // No register value in these tests is -1, so it shows whether the call stored a code.
    int code = -1;
    EXPECT_TRUE(disk.ReadErrorRegister(&code));
    EXPECT_EQ(code, EXR_WRITE_PROTECTED);
    // The drive letter is put before the path. The new directory's name goes out in single quotes
    // but the deleted one in double quotes, which is why a name may contain neither kind.
    EXPECT_EQ(dev.Writes(), QStringList({"DIR DISK,D,ACTION,CREATE,'D:\\a\\\\new dir'",
                                         "DIR DISK,D,ACTION,DELETE,\"D:\\a\\old\\\"", "EXR?"}));

    // Directories are a drive-letter matter; a silent register is no "no error".
    ScriptedDevice classic(BUS_NET, FAMILY_CLASSIC);
    classic.Options = "MC0";
    CScopeDisk card(DISK_CARD, &classic);
    EXPECT_FALSE(card.CreateDirectory("\\", "x"));
    EXPECT_FALSE(card.DeleteDirectory("\\x\\"));
    code = -1;
    // No answer is registered for this device, so the read times out: the call fails and leaves
    // the caller's value as it was.
    EXPECT_FALSE(card.ReadErrorRegister(&code));
    EXPECT_EQ(code, -1);
    EXPECT_EQ(classic.Writes(), QStringList{"EXR?"});
}

TEST(ScopeDisk, NamesThatWouldBreakOutOfTheirQuotesAreNeverSent) {
    // Each entry has something a quoted name cannot carry: a quote of either kind, a control
    // character, or a character outside Latin-1 (the euro sign). In the first, the quote would
    // close the name and the semicolon would begin a second command.
    const QString bad[] = {
        "x';DELETE_FILE DISK,C,FILE,'keep.txt",
        "it's.txt",
        "say \"hi\".txt",
        "two\nlines",
        "cr\rname",
        QString("nul") + QChar(0) + "x",
        QString::fromUtf8("\xe2\x82\xac.txt"),
        "tab\tname",
    };
    for (const QString& name : bad) {
        EXPECT_FALSE(IsQuotableName(name)) << qPrintable(name);
        ScriptedDevice classic(BUS_NET, FAMILY_CLASSIC);
        classic.Options = "MC0";
        CScopeDisk card(DISK_CARD, &classic);
        ScriptedDevice kivo(BUS_NET, FAMILY_KIVO);
        CScopeDisk drive(DISK_NONE, &kivo);
        drive.DriveLetter = 'C';
        ScriptedPrompter prompter;
        EXPECT_FALSE(card.ChangeDirectory(name));
        EXPECT_FALSE(card.RecallPanel(name));
        EXPECT_FALSE(card.RecallFile(name, "M1"));
        EXPECT_FALSE(card.RecallFile(name, ""));
        EXPECT_FALSE(drive.CreateDirectory("\\", name));
        // Both arguments are checked: the call above has the bad text as the new name, this one as
        // the parent path.
        EXPECT_FALSE(drive.CreateDirectory(name, "sub"));
        EXPECT_FALSE(drive.DeleteDirectory(name));
        // A refused switch must leave the remembered directory alone, or it would no longer match
        // the instrument's.
        EXPECT_EQ(card.CurrentDirectory, "\\");
        // Not even "<clear 0>" is recorded, so the recalls must check the name before they clear
        // the device.
        EXPECT_TRUE(classic.Writes().isEmpty()) << qPrintable(name);
        EXPECT_TRUE(kivo.Writes().isEmpty()) << qPrintable(name);
        // One message for each of the seven refused calls. This is an ASSERT because the lines
        // below index the list, which must not be empty.
        ASSERT_EQ(prompter.Texts().size(), 7);
        EXPECT_TRUE(prompter.Texts()[0].contains("cannot be used in a command"))
            << qPrintable(prompter.Texts()[0]);
        // This matters for the entry "two\nlines": the message may not repeat the name with its
        // raw line feed.
        EXPECT_FALSE(prompter.Texts()[0].contains('\n' + QString("lines")));
    }
    // What is allowed inside the quotes: spaces, brackets, backslashes, a semicolon, which
    // separates nothing there, and Latin-1 letters such as the last one.
    for (const char* good : {"REPORT.TXT", "my trace (old) [2].trc", "a;b.txt", "\\DATA\\SUB\\", "caf\xe9"})
        EXPECT_TRUE(IsQuotableName(QString::fromLatin1(good))) << good;
}

TEST(ErrorRegister, RepliesWithAndWithoutHeader) {
    const struct {
        // The number may follow blanks, "EXR" or "*EXR", and it ends at a comma, so "50,extra"
        // gives 50. A header alone, text in place of the number, or a value too big for an int
        // (99999999999) is refused.
        QByteArray reply;
        bool ok;
        int code;
    } cases[] = {
        {"0", true, 0},           {"0\n", true, 0},    {"EXR 0\n", true, 0},      {"EXR 53\n", true, 53},
        {"  EXR   54", true, 54}, {"*EXR 7", true, 7}, {"50,extra", true, 50},    {"EXR\n", false, 0},
        {"", false, 0},           {"EXR x", false, 0}, {"99999999999", false, 0},
    };
    for (const auto& c : cases) {
        int code = -1;
        EXPECT_EQ(ParseErrorRegisterReply(c.reply, &code), c.ok) << c.reply.constData();
        // The code is compared on success alone; for a refused reply the table's 0 is just a
        // filler.
        if (c.ok)
            EXPECT_EQ(code, c.code) << c.reply.constData();
    }
    EXPECT_EQ(DiskErrorText(53, "Memory Card"), "Memory Card is write protected.");
    EXPECT_EQ(DiskErrorText(50, "Floppy Disk"), "Floppy Disk not present.");
    EXPECT_EQ(DiskErrorText(54, "Hard Disk"), "Hard Disk is damaged.");
    // A code without a text of its own is shown as a number. The percent sign in the name must
    // come through unchanged, so the name may not be treated as a format.
    EXPECT_EQ(DiskErrorText(7, "100% (C:)"), "100% (C:) error exr=7");
}

TEST(ScopeDisk, DisplayNamesAndTheirDriveLetters) {
    const struct {
        // A network path is split at its last backslash: "\\big.srv\pub\data" becomes "data on
        // big.srv\pub". With an empty label the name comes from the drive type, as in "Local Disk
        // (C:)".
        const char* label;
        int index;
        char letter;
        const char* name;
    } cases[] = {
        {"\\\\srv\\data", DRIVE_REMOTE, 'F', "data on srv (F:)"},
        {"\\\\big.srv\\pub\\data", DRIVE_REMOTE, 'G', "data on big.srv\\pub (G:)"},
        {"", DRIVE_LOCAL, 'C', "Local Disk (C:)"},
        {"", DRIVE_FLOPPY, 'A', "Floppy Disk (A:)"},
        {"PROBE", DRIVE_REMOVABLE, 'D', "PROBE (D:)"},
        // a label with its own brackets and colons keeps the letter at the end
        {"DATA (X:) :)", DRIVE_LOCAL, 'E', "DATA (X:) :) (E:)"},
    };
    for (const auto& c : cases) {
        const QString name = CScopeDisk::MakeDisplayName(c.label, c.index, c.letter);
        EXPECT_EQ(name, c.name);
        // The letter must survive the round trip. It is taken from the end of the name, so "DATA
        // (X:) :) (E:)" gives E and not X.
        EXPECT_EQ(CScopeDisk::DriveLetterOfDisplayName(name), c.letter) << c.name;
    }
    // Zero means that the name holds no drive letter: a bracket or the colon form is incomplete,
    // the character is a digit as in "x (1:)", or the text is empty.
    for (const char* other : {"Memory Card", "(C:", "C:)", "x (1:)", "", "My DSO:"})
        EXPECT_EQ(CScopeDisk::DriveLetterOfDisplayName(other), 0) << other;
}
