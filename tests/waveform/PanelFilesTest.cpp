// The panel files without a window: which files are listed for which instrument, what each one's
// description says (from small files made here), the sort of the columns, the enable rules and the
// stored column widths.
#include "waveform/PanelFiles.h"
#include "comm/Device.h"
#include "framework/Profile.h"

#include "PanelTestSupport.h"
#include "QtTestSupport.h"
#include "support/TestProfile.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
QStringList FileNames(const QList<PanelFileRow>& rows) {
    QStringList names;
    for (const PanelFileRow& r : rows)
        names << r.fileName;
    return names;
}
// Any column other than name and date yields the description, so PANEL_COLUMN_VERSION lands there.
QStringList Column(const QList<PanelFileRow>& rows, int column) {
    QStringList texts;
    for (const PanelFileRow& r : rows)
        texts << (column == PANEL_COLUMN_NAME   ? r.name
                  : column == PANEL_COLUMN_DATE ? r.date
                                                : r.description);
    return texts;
}
// The file name is derived from the shown name, which lets a test see whether a row's fields stay
// together through a sort. The kind is left at its default.
PanelFileRow Row(const QString& name, const QString& date, const QString& description) {
    PanelFileRow row;
    row.name = name;
    row.fileName = name + ".YSS";
    row.date = date;
    row.description = description;
    return row;
}
} // namespace

TEST(PanelFiles, EachInstrumentListsItsOwnKindOnceIdentifiedAndAllKindsBefore) {
    QTemporaryDir dir;
    // Three of the five are panels, in mixed case; d.txt has another extension and e.pnl.bak ends
    // in .bak, though .pnl occurs in it.
    for (const char* name : {"a.YSS", "Setup1.pnl", "c.QLN", "d.txt", "e.pnl.bak"})
        ASSERT_TRUE(WriteBytes(dir.filePath(name), "x"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.PNL")); // a folder is no panel
    struct Case {
        int family, firmware;
        QStringList files;
    };
    // The firmware number matters for Kivo alone: 0 means not yet identified and lists all kinds,
    // as an unknown family does. Classic and Quillon list their own kind with or without a number.
    const Case cases[] = {
        {FAMILY_KIVO, 9000, {"a.YSS"}},
        {FAMILY_KIVO, 0, {"a.YSS", "Setup1.pnl", "c.QLN"}},
        {FAMILY_UNKNOWN, 0, {"a.YSS", "Setup1.pnl", "c.QLN"}},
        {FAMILY_CLASSIC, 0, {"Setup1.pnl"}},
        {FAMILY_CLASSIC, 800, {"Setup1.pnl"}},
        {FAMILY_QUILLON, 0, {"c.QLN"}},
        {FAMILY_QUILLON, 100, {"c.QLN"}},
    };
    for (const Case& c : cases) {
        // The order is compared as well. It goes by kind, YSS, PNL, QLN, and not by name, which is
        // why Setup1.pnl stands before c.QLN.
        const QList<PanelFileRow> rows = ListPanelFiles(dir.path(), c.family, c.firmware);
        EXPECT_EQ(FileNames(rows), c.files) << c.family << " " << c.firmware;
    }
    // The extension goes from the name shown, the real name stays for the file operations.
    const QList<PanelFileRow> classic = ListPanelFiles(dir.path(), FAMILY_CLASSIC, 0);
    // Stops here if the list has another size, because the lines below index into it.
    ASSERT_EQ(classic.size(), 1);
    EXPECT_EQ(classic[0].name, "Setup1");
    EXPECT_EQ(classic[0].fileName, "Setup1.pnl");
    EXPECT_EQ(classic[0].kind, PANEL_PNL);
    EXPECT_EQ(classic[0].description, "! Corrupted");
    const QList<PanelFileRow> all = ListPanelFiles(dir.path(), FAMILY_KIVO, 0);
    EXPECT_EQ((QList<int>{all[0].kind, all[1].kind, all[2].kind}),
              (QList<int>{PANEL_YSS, PANEL_PNL, PANEL_QLN}));
}

TEST(PanelFiles, TheDescriptionComesFromTheFilesFirstBytes) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray content;
        int family;
        const char* description;
    };
    // The version word is shown as a decimal number: 0x0302 is 3 * 256 + 2 = 770, and 0 reads
    // "Development". A script's title is the text before ConfigurationVBScript; a title of one
    // letter, one with a dot and one of 40 letters are refused. The cut of 11 + 34 keeps the
    // header (#9 and nine digits, 11 characters) and 34 characters of data. The Quillon bytes are
    // valid for their own family and corrupted for Kivo.
    const Case cases[] = {
        {"v770.PNL", ClassicSetup(0xAAAA5555, 0x0302), FAMILY_CLASSIC, "770"},
        {"headerless.PNL", ClassicSetup(0xAAAA5555, 0x0302, false), FAMILY_CLASSIC, "770"},
        {"lower.PNL", ClassicSetup(0xAAAA5555, 0x0302).toLower(), FAMILY_CLASSIC, "770"},
        {"dev.PNL", ClassicSetup(0xAAAA5555, 0), FAMILY_CLASSIC, "Development"},
        {"magic.PNL", ClassicSetup(0xAAAA5554, 0x0302), FAMILY_CLASSIC, "! Corrupted"},
        // Too short for the magic, or for the version behind it: nothing beyond the file is decoded.
        {"short.PNL",
         "#900000000"
         "6AAAA55",
         FAMILY_CLASSIC, "! Corrupted"},
        {"noversion.PNL", ClassicSetup(0xAAAA5555, 0x0302).left(11 + 34), FAMILY_CLASSIC, "! Corrupted"},
        {"hash.PNL", "#", FAMILY_CLASSIC, "! Corrupted"},
        {"empty.PNL", "", FAMILY_CLASSIC, "! Corrupted"},
        {"notHex.PNL", "#900000012AAAAZZ55" + QByteArray(60, '0'), FAMILY_CLASSIC, "! Corrupted"},
        {"script.YSS", "'My setup ConfigurationVBScript\r\napp.Acquisition.C1.VerScale = 1\r\n", FAMILY_KIVO,
         "My setup"},
        {"tabs.YSS", "'\t 'Bench one\t ConfigurationVBScript ...\n", FAMILY_KIVO, "Bench one"},
        {"untitled.YSS", "' ConfigurationVBScript\r\n", FAMILY_KIVO, "! Corrupted"},
        {"one.YSS", "'x ConfigurationVBScript\r\n", FAMILY_KIVO, "! Corrupted"},
        {"dot.YSS", "'v1.2 setup ConfigurationVBScript\r\n", FAMILY_KIVO, "! Corrupted"},
        {"late.YSS", "'" + QByteArray(40, 'a') + " ConfigurationVBScript\r\n", FAMILY_KIVO, "! Corrupted"},
        {"q.QLN", "#800000004\x01\x02\x03\x04", FAMILY_QUILLON, "Quillon"},
        {"q1.QLN", "#800000004\x01\x02\x03\x04", FAMILY_KIVO, "! Corrupted"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(WriteBytes(path, c.content));
        // The family is passed in and not taken from the file, so the same bytes can get two
        // descriptions, as q.QLN and q1.QLN do.
        EXPECT_EQ(ReadPanelDescription(path, c.family), c.description) << c.name;
    }
    // A folder of a panel's name cannot be read (the tests may run as root, whom permissions never stop).
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.PNL"));
    EXPECT_EQ(ReadPanelDescription(dir.filePath("folder.PNL"), FAMILY_CLASSIC), "could not read");
    // A file that is not there reads the same as one that cannot be opened.
    EXPECT_EQ(ReadPanelDescription(dir.filePath("gone.PNL"), FAMILY_CLASSIC), "could not read");
}

TEST(PanelFiles, AFileAnotherProgramHoldsLockedShowsSo) {
    QTemporaryDir dir;
    const QString path = dir.filePath("held.PNL");
    ASSERT_TRUE(WriteBytes(path, ClassicSetup(0xAAAA5555, 0x0302)));
    // flock() locks belong to the open file description, so a lock held through this descriptor
    // also stands against a second open in the same process. An fcntl() record lock would not, as
    // it belongs to the process.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(ReadPanelDescription(path, FAMILY_CLASSIC), "! Locked file");
    ::close(fd);
    // Closing the descriptor released the lock. The unchanged file now gives its version, so the
    // lock alone caused the other text.
    EXPECT_EQ(ReadPanelDescription(path, FAMILY_CLASSIC), "770");
}

TEST(PanelFiles, TheDateIsWrittenAsItsSortKeyReadsIt) {
    const QDateTime time(QDate(2009, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(PanelDateText(time), "03/05/09 14:07:09");
    // A time before 1970 is shown as the epoch. The expected text is formatted from second 0 in
    // local time, so the check holds in every time zone.
    EXPECT_EQ(PanelDateText(QDateTime(QDate(1850, 1, 1), QTime(0, 0))),
              QDateTime::fromSecsSinceEpoch(0).toString("MM/dd/yy HH:mm:ss"));
    // The hour counts: 09:50 comes before 14:10 on the same day.
    EXPECT_EQ(PanelDateSortKey("03/05/09 14:07:09"), "2009030514:07:09");
    EXPECT_LT(PanelDateSortKey("03/05/09 09:50:00"), PanelDateSortKey("03/05/09 14:10:00"));
    // Two-digit years above 90 belong to the 1900s and the rest to the 2000s: 91 gives 1991, 90
    // gives 2090.
    EXPECT_EQ(PanelDateSortKey("12/31/99 23:59:59"), "1999123123:59:59");
    EXPECT_EQ(PanelDateSortKey("01/01/91 00:00:00"), "1991010100:00:00");
    EXPECT_EQ(PanelDateSortKey("01/01/90 00:00:00"), "2090010100:00:00");
    // An empty date becomes year 2000 with month and day 00, so it sorts after 1999 and before the
    // first of January 2000.
    EXPECT_EQ(PanelDateSortKey(""), "20000000");
}

TEST(PanelFiles, AHeaderClickSortsDescendingFirstAndReversesOnTheSecond) {
    const QList<PanelFileRow> rows = {Row("b", "01/01/00 00:00:00", "770"),
                                      Row("A", "12/31/99 23:59:59", "Development"),
                                      Row("c", "06/15/05 12:00:00", "! Corrupted")};
    PanelListSort sort;
    // The same list goes through all the sorts, so each Apply starts from the order the last one
    // left.
    QList<PanelFileRow> sorted = rows;
    sort.Apply(sorted);
    EXPECT_EQ(Column(sorted, PANEL_COLUMN_NAME), (QStringList{"b", "A", "c"})); // no column sorted yet
    EXPECT_EQ(sort.HeaderText(PANEL_COLUMN_DATE), "Date/Time");

    // Click just records column and direction; the rows move in Apply. The order c (2005), b
    // (2000), A (1999) shows that the sort key counts: comparing the shown texts would put
    // 12/31/99 first.
    sort.Click(PANEL_COLUMN_DATE);
    sort.Apply(sorted);
    EXPECT_EQ(Column(sorted, PANEL_COLUMN_NAME), (QStringList{"c", "b", "A"}));
    // The mark ^ stands for descending and v for ascending, and it appears on the sorted column
    // alone.
    EXPECT_EQ(sort.HeaderText(PANEL_COLUMN_DATE), "Date/Time  ^");
    EXPECT_EQ(sort.HeaderText(PANEL_COLUMN_NAME), "Filename");
    sort.Click(PANEL_COLUMN_DATE);
    sort.Apply(sorted);
    EXPECT_EQ(Column(sorted, PANEL_COLUMN_DATE),
              (QStringList{"12/31/99 23:59:59", "01/01/00 00:00:00", "06/15/05 12:00:00"}));
    EXPECT_EQ(sort.HeaderText(PANEL_COLUMN_DATE), "Date/Time  v");

    sort.Click(PANEL_COLUMN_NAME); // another column: descending, without regard to case
    sort.Apply(sorted);
    EXPECT_EQ(Column(sorted, PANEL_COLUMN_NAME), (QStringList{"c", "b", "A"}));
    EXPECT_EQ(sort.HeaderText(PANEL_COLUMN_NAME), "Filename  ^");
    // The first click on a new column starts descending whatever the last column's direction was;
    // the second turns it, so the texts rise: "!" before "7" before "D".
    sort.Click(PANEL_COLUMN_VERSION);
    sort.Click(PANEL_COLUMN_VERSION);
    sort.Apply(sorted);
    EXPECT_EQ(Column(sorted, PANEL_COLUMN_VERSION), (QStringList{"! Corrupted", "770", "Development"}));
    // Each row keeps its file through the sort.
    EXPECT_EQ(FileNames(sorted), (QStringList{"c.YSS", "b.YSS", "A.YSS"}));
}

TEST(PanelFiles, EnableRulesOfSendAndEdit) {
    struct SendCase {
        int family, firmware;
        const char* file;
        BOOL enabled;
    };
    // A .pnl file, in either case, is refused by an identified Kivo and by an unknown family. A
    // Kivo with firmware 0 still accepts it, and an empty name does not disable the command.
    const SendCase sends[] = {
        {FAMILY_KIVO, 9000, "Setup1.pnl", FALSE},   {FAMILY_KIVO, 9000, "Setup1.PNL", FALSE},
        {FAMILY_KIVO, 0, "Setup1.pnl", TRUE},       {FAMILY_KIVO, 9000, "a.YSS", TRUE},
        {FAMILY_CLASSIC, 800, "Setup1.pnl", TRUE},  {FAMILY_QUILLON, 100, "Setup1.pnl", TRUE},
        {FAMILY_UNKNOWN, 100, "Setup1.pnl", FALSE}, {FAMILY_KIVO, 9000, "", TRUE},
    };
    for (const SendCase& c : sends)
        EXPECT_EQ(CanSendPanel(c.family, c.firmware, c.file), c.enabled) << c.family << " " << c.file;
    EXPECT_TRUE(CanEditPanel(FAMILY_KIVO, PANEL_YSS));
    EXPECT_TRUE(CanEditPanel(FAMILY_CLASSIC, PANEL_QLN));
    // A kind of -1 is none of the three kinds, and does not disable the command either.
    EXPECT_TRUE(CanEditPanel(FAMILY_KIVO, -1));
    EXPECT_FALSE(CanEditPanel(FAMILY_KIVO, PANEL_PNL));
    EXPECT_FALSE(CanEditPanel(FAMILY_QUILLON, PANEL_YSS));
}

TEST(PanelFiles, AColumnOutsideTheWindowIsStoredAsATenthOfIt) {
    struct Case {
        int width, window, stored;
    };
    // For a window of 500 the limit lies at nine tenths: 450 is stored as it is, 451 becomes 500 /
    // 10 = 50. A negative width is replaced too, while 0 is kept.
    const Case cases[] = {{100, 500, 100}, {450, 500, 450}, {451, 500, 50}, {-1, 500, 50}, {0, 500, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PanelColumnWidthToStore(c.width, c.window), c.stored) << c.width;
}

TEST(PanelFiles, ThePanelsFolderIsMadeInTheDataFolderAndStored) {
    TestProfile profile;
    TestDataFolder data;
    const QString current = QDir::currentPath();
    // Before a folder has been stored, the current directory's "." is returned.
    EXPECT_EQ(StoredPanelsFolder(), ".");
    QString folder;
    ASSERT_TRUE(PreparePanelsFolder(&folder));
    EXPECT_EQ(folder, data.Panels());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(StoredPanelsFolder(), data.Panels());
    EXPECT_EQ(QDir::currentPath(), current); // never changed: every path is absolute
    // A file in the folder's place cannot become the folder.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // The folder was removed and its parent kept, so a plain file can take its exact path, where
    // making a folder must then fail.
    ASSERT_TRUE(WriteBytes(data.Panels(), "x"));
    EXPECT_FALSE(PreparePanelsFolder(&folder));
}
