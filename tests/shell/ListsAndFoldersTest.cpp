// Column widths kept in the profile, image lists cut from one bitmap, the filled rectangle, and the
// folder chooser with its status line.
#include "framework/Prompter.h"
#include "shell/BrowseFolderDialog.h"
#include "shell/ListColumns.h"
#include "shell/ui/DrawFilledRect.h"
#include "shell/ui/ImageListHolder.h"
#include "shell/ui/ListColumnWidths.h"
#include "support/ScriptedServices.h"
#include "support/TestProfile.h"

#include "QtTestSupport.h"

#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>
#include <gtest/gtest.h>

// A width from 0 up to 90 % of the list, both ends included, is stored as it is. Anything else
// becomes a tenth of that limit: for a list of 1000 the limit is 900, so 901 is stored as 90.
TEST(ListColumns, WidthsOutsideTheListAreStoredAsNinePercent) {
    const struct {
        int width, listWidth, stored;
    } cases[] = {
        {-1, 1000, 90},  {0, 1000, 0},    {120, 1000, 120}, {900, 1000, 900},
        {901, 1000, 90}, {920, 1000, 90}, {400, 333, 29}, // 0.1 x 299.7, truncated
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColumnWidthToStore(c.width, c.listWidth), c.stored) << c.width << " of " << c.listWidth;
    // Columns count from 0 in the code but from 1 in the profile entries.
    EXPECT_EQ(ColumnWidthEntry(0), "ColumnWidth1");
}

TEST(ListColumns, InsertedWithStoredWidthsAndSavedBack) {
    TestProfile profile;
    QTreeWidget list;
    list.resize(1000, 200);
    CListColumnWidths columns(&list, "PanelListView");
    // Nothing is stored yet, so the widths passed in are used as defaults.
    columns.InsertColumns(3, {"Name", "Date", "Size"}, {150, 120, 80});
    EXPECT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.headerItem()->text(1), "Date");
    EXPECT_EQ(list.header()->sectionSize(0), 150);
    EXPECT_EQ(list.header()->sectionSize(2), 80);

    list.header()->resizeSection(0, 200);
    list.header()->resizeSection(1, 920); // 20 more than 90 % of the list
    list.header()->hideSection(2);
    columns.SaveColumnWidths(3);
    EXPECT_EQ(Profile::GetInt("PanelListView", "ColumnWidth1", 0), 200);
    EXPECT_EQ(Profile::GetInt("PanelListView", "ColumnWidth2", 0), 90);
    // A hidden column is stored like one outside the list, not as the 0 that Qt gives as the size
    // of a hidden section.
    EXPECT_EQ(Profile::GetInt("PanelListView", "ColumnWidth3", 0), 90);

    QTreeWidget next;
    next.resize(1000, 200);
    CListColumnWidths again(&next, "PanelListView");
    // The same profile section is read, so the stored 200 and 90 win over the defaults 150 and
    // 120.
    again.InsertColumns(3, {"Name", "Date", "Size"}, {150, 120, 80});
    EXPECT_EQ(next.header()->sectionSize(0), 200);
    EXPECT_EQ(next.header()->sectionSize(1), 90);

    // A list that has no width stores nothing, rather than widths that would all come back tiny.
    next.resize(0, 0);
    next.header()->resizeSection(0, 300);
    again.SaveColumnWidths(3);
    // The 200 saved earlier has to survive, although the column is now 300 wide.
    EXPECT_EQ(Profile::GetInt("PanelListView", "ColumnWidth1", 0), 200);
}

TEST(ImageList, TilesOfOneBitmapWithTheMaskColourTransparent) {
    QImage bitmap(16 * 4 + 5, 15, QImage::Format_RGB32);
    // This background is the mask colour, which must come out transparent in the tiles.
    bitmap.fill(qRgb(0, 0x80, 0x80));
    for (int tile = 0; tile < 4; ++tile)
        bitmap.setPixel(tile * 16 + 3, 4, qRgb(tile * 40, 0, 0));
    CImageListHolder images;
    EXPECT_TRUE(images.CreateFromImage(bitmap, 16, 15));
    EXPECT_EQ(images.Count(), 4); // the five pixels left over make no tile
    // Each tile carries one marked pixel at (3, 4) with red at 40 times its index, so red 40
    // proves that this is tile 1.
    const QImage second = images.Image(1).toImage();
    EXPECT_EQ(second.size(), QSize(16, 15));
    EXPECT_EQ(qAlpha(second.pixel(0, 0)), 0);
    EXPECT_EQ(second.pixel(3, 4), qRgb(40, 0, 0));
    EXPECT_FALSE(images.CreateFromBitmap(99999, 16, 15)); // no such bitmap
    // A failed creation also drops the four images held before.
    EXPECT_EQ(images.Count(), 0);
}

TEST(Drawing, FilledRectangleCoversExactlyItsPixels) {
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block destroys the painter, which ends the painting before the pixels are read.
        QPainter painter(&image);
        DrawFilledRect(&painter, 2, 3, 5, 4, RGB(255, 0, 0), RGB(0, 0, 255));
    }
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Left 2 with width 5 covers columns 2 to 6, and top 3 with height 4 covers rows 3 to
            // 6; the border lies inside that area.
            const bool inside = x >= 2 && x < 7 && y >= 3 && y < 7;
            const bool edge = inside && (x == 2 || x == 6 || y == 3 || y == 6);
            const QRgb expected = !inside ? qRgb(255, 255, 255) : edge ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
            EXPECT_EQ(image.pixel(x, y), expected) << x << "," << y;
        }
    }
    // A COLORREF holds red in its lowest byte, so 0x0080FFFF is red FF, green FF and blue 80.
    EXPECT_EQ(ColorFromColorRef(0x0080FFFF), QColor(0xFF, 0xFF, 0x80));
}

TEST(BrowseFolderDialog, StatusLineFollowsTheSelection) {
    const QString initial = "/home/user/instruments/exports/2024"; // 35 characters
    CBrowseFolderDialog dialog(initial);
    EXPECT_EQ(dialog.Title(), "Original Path:\n\n" + initial);
    ScriptedFolderChooser chooser;
    chooser.Select("/home/user/instruments/exports/2024/a"); // 37 characters
    chooser.Select("/tmp");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFolderPath(), "/tmp");
    ASSERT_EQ(chooser.requests.size(), 1);
    EXPECT_TRUE(chooser.requests[0].statusText);
    // The initial path is shown before any selection. At 35 characters it still fits whole, while
    // the 37 of the next are cut to 35 plus dots; only the display is shortened, not the folder
    // returned.
    EXPECT_EQ(chooser.statusTexts, QStringList({initial, "/home/user/instruments/exports/2024...", "/tmp"}));
}

TEST(BrowseFolderDialog, ALongPathIsReturnedWhole) {
    // At 306 characters this is longer than the 259 to which the title is held, yet the path must
    // not be cut.
    const QString deep = "/data/" + QString(300, 'd');
    CBrowseFolderDialog dialog("/data");
    ScriptedFolderChooser chooser;
    chooser.Select(deep);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFolderPath(), deep);
}

TEST(BrowseFolderDialog, CancelKeepsTheLastFolderSeen) {
    CBrowseFolderDialog dialog("/data");
    ScriptedFolderChooser chooser;
    chooser.Select("/data/traces");
    chooser.CancelAtEnd();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The folder follows each selection even when the dialog is cancelled, so callers must check
    // for IDOK before using it.
    EXPECT_EQ(dialog.GetFolderPath(), "/data/traces");
    EXPECT_EQ(chooser.selection, "/data/traces");

    const QString longPath(300, 'p');
    CBrowseFolderDialog longOne(longPath);
    // The 16 characters of heading and line breaks plus 300 of path make 316, cut to 259.
    EXPECT_EQ(longOne.Title().size(), 259);
    EXPECT_EQ(CBrowseFolderDialog::ShortenPath(QString(36, 'x')), QString(35, 'x') + "...");
    EXPECT_EQ(CBrowseFolderDialog::ShortenPath(QString(35, 'x')), QString(35, 'x'));
}
