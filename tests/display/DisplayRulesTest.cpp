// The display window's rules without a window: soft keys, periods and titles, the read's decisions, the
// enable/check/text tables of the colour and Auto-Size commands, the printed picture's shape and the
// burning of a note into the picture.
#include "BmpFixtures.h"

#include "comm/Device.h"
#include "display/DisplayRules.h"
#include "framework/CommandTarget.h"

#include <gtest/gtest.h>

namespace {
ScreenImage Checked(const QByteArray& bmp) {
    ScreenImageResult r = ScreenImage::FromBmp(bmp);
    EXPECT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    return r.image;
}

// An 8-bit image whose pixels are all index 9, with the fixtures' palette.
ScreenImage Plain8(int width, int height) {
    return Checked(fixtures::Uncompressed(width, height, 8, [](int, int) { return 9u; }));
}

uint8_t PixelAt(const ScreenImage& image, int x, int y) {
    const ScreenImageLayout& l = image.Layout();
    return uint8_t(image.Bytes()[l.pixelOffset + (l.height - 1 - y) * l.stride + x]);
}

struct State {
    bool enabled;
    bool checkSet;
    int check;
    QString text; // empty: not set
};

State StateAfter(const std::function<void(CommandState&)>& update) {
    CommandState s(1);
    update(s);
    return {s.IsEnabled(), s.CheckSet(), s.Check(), s.TextSet() ? s.Text() : QString()};
}
} // namespace

TEST(DisplayRules, SoftKeysLieInTheRightColumnAwayFromTheBordersBetweenKeys) {
    const int w = 1000, h = 1000;
    const auto at = [&](double fx, double k) {
        return SoftKeyFromPoint(int(fx * w), int((0.05521 + 0.1167 * k) * h), w, h);
    };
    EXPECT_EQ(at(0.90, 3.5), 3);
    EXPECT_EQ(at(0.90, 0.5), 0);
    EXPECT_EQ(at(0.90, 6.5), 6);
    EXPECT_EQ(at(0.90, 3.95), -1); // near the border below key 3
    EXPECT_EQ(at(0.90, 4.03), -1); // near the border above key 4
    EXPECT_EQ(at(0.90, 7.5), -1);  // below the last key
    EXPECT_EQ(at(0.80, 3.5), -1);  // left of the column
    EXPECT_EQ(at(0.81, 3.5), -1);  // its edge is not in it
    EXPECT_EQ(SoftKeyFromPoint(w, int((0.05521 + 0.1167 * 3.5) * h), w, h), -1); // the right edge
    EXPECT_EQ(SoftKeyFromPoint(900, 20, w, h), -1);                              // above the first key
    EXPECT_EQ(SoftKeyFromPoint(900, 500, 0, 0), -1);                             // no client
}

TEST(DisplayRules, PeriodsTitlesAndTheReadsDecisions) {
    EXPECT_EQ(RefreshPeriodFromChoice(0), 500);
    EXPECT_EQ(RefreshPeriodFromChoice(1), 1000);
    EXPECT_EQ(RefreshPeriodFromChoice(2), 5000);
    EXPECT_EQ(RefreshPeriodFromChoice(3), 30000);
    EXPECT_EQ(RefreshPeriodFromChoice(7), 5000);
    EXPECT_EQ(RefreshPeriodFromChoice(-1), 5000);

    EXPECT_TRUE(TitleShowsAutoRefresh("Display (Auto-Refresh)"));
    EXPECT_TRUE(TitleShowsAutoRefresh("display2 (auto-REFRESH)"));
    EXPECT_FALSE(TitleShowsAutoRefresh("Display"));
    EXPECT_FALSE(TitleShowsAutoRefresh("Refresh")); // only after the first character
    EXPECT_TRUE(IsOtherAutoRefreshingDisplay("Display2 (Auto-Refresh)"));
    EXPECT_FALSE(IsOtherAutoRefreshingDisplay("display2 (Auto-Refresh)"));
    EXPECT_FALSE(IsOtherAutoRefreshingDisplay("Terminal (Auto-Refresh)"));
    EXPECT_EQ(WithoutAutoRefreshSuffix("Display1 (Auto-Refresh)"), "Display1");
    EXPECT_EQ(WithoutAutoRefreshSuffix("Display1"), "Display1");
    EXPECT_EQ(SingleDisplayTitle("Display3"), "Display");
    EXPECT_EQ(SingleDisplayTitle("Display"), "Display");
    EXPECT_EQ(SingleDisplayTitle("Terminal1"), "Terminal1");

    EXPECT_TRUE(NeedsReidentification("", "LCRY0001", 0));
    EXPECT_FALSE(NeedsReidentification("lcry0001", "LCRY0001", 0)); // case does not count
    EXPECT_TRUE(NeedsReidentification("LCRY0001", "LCRY0001", 500));
    EXPECT_TRUE(IsScreenCaptureUnsupported("R9300"));
    EXPECT_FALSE(IsScreenCaptureUnsupported("R8434"));

    const struct {
        int family;
        const char* model;
        int invert;
        int background;
    } backgrounds[] = {
        {FAMILY_KIVO, "BR640", 0, 1},    {FAMILY_KIVO, "BR640", 1, 2},    {FAMILY_CLASSIC, "R8434", 1, 0},
        {FAMILY_CLASSIC, "DX424", 1, 1}, {FAMILY_QUILLON, "QL304", 0, 1},
    };
    for (const auto& row : backgrounds)
        EXPECT_EQ(HardcopyBackground(row.family, row.model, row.invert), row.background) << row.model;
    EXPECT_EQ(HardcopyCommand(FAMILY_CLASSIC, TRUE), "HCSU DEV,BMPCOMP");
    EXPECT_EQ(HardcopyCommand(FAMILY_KIVO, FALSE), "HCSU DEV,BMP");
    EXPECT_EQ(HardcopyCommand(FAMILY_QUILLON, TRUE), "TSCRN? BMP");
}

TEST(DisplayRules, TheColourAndAutoSizeCommandsFollowFamilyImageAndFlags) {
    using K = RawImageKind;
    const struct {
        int family;
        K raw;
        int invert, blackAndWhite;
        State white, noColor;
    } rows[] = {
        // Classic: the text follows the image; NO color only with a colour image.
        {FAMILY_CLASSIC, K::None, 1, 0, {true, false, 0, ""}, {true, false, 0, ""}},
        {FAMILY_CLASSIC, K::Other, 1, 0, {true, true, 1, "&White background + Colors"}, {true, true, 0, ""}},
        {FAMILY_CLASSIC, K::Other, 1, 1, {true, true, 0, "&White background + Colors"}, {true, true, 1, ""}},
        {FAMILY_CLASSIC, K::TwoColours, 0, 0, {true, true, 0, "InvertImage"}, {false, true, 0, ""}},
        // Kivo: print colours until an image says otherwise; NO color never.
        {FAMILY_KIVO, K::None, 1, 0, {true, true, 1, "Use Print Colors"}, {false, true, 0, ""}},
        {FAMILY_KIVO, K::Other, 0, 0, {true, true, 0, "&White background + Colors"}, {false, true, 0, ""}},
        // Quillon: never checked.
        {FAMILY_QUILLON, K::None, 1, 0, {true, true, 0, ""}, {false, true, 0, ""}},
        {FAMILY_QUILLON, K::Other, 1, 0, {true, true, 0, "&White background + Colors"}, {false, true, 0, ""}},
    };
    for (const auto& r : rows) {
        const State white = StateAfter([&](CommandState& s) {
            UpdateWhiteBackgroundCommand(s, r.family, r.raw, r.invert, r.blackAndWhite);
        });
        const State noColor = StateAfter(
            [&](CommandState& s) { UpdateNoColorCommand(s, r.family, r.raw, r.invert, r.blackAndWhite); });
        const std::string row = "family " + std::to_string(r.family) + " raw " + std::to_string(int(r.raw)) +
                                " flags " + std::to_string(r.invert) + std::to_string(r.blackAndWhite);
        EXPECT_EQ(white.enabled, r.white.enabled) << row;
        EXPECT_EQ(white.checkSet, r.white.checkSet) << row;
        EXPECT_EQ(white.check, r.white.check) << row;
        EXPECT_EQ(white.text, r.white.text) << row;
        EXPECT_EQ(noColor.enabled, r.noColor.enabled) << row;
        EXPECT_EQ(noColor.checkSet, r.noColor.checkSet) << row;
        EXPECT_EQ(noColor.check, r.noColor.check) << row;
    }

    const struct {
        int family, build;
        bool enabled;
    } fits[] = {{FAMILY_CLASSIC, -1, true},
                {FAMILY_KIVO, 35999, false},
                {FAMILY_KIVO, 36000, true},
                {FAMILY_QUILLON, 99999, false},
                {FAMILY_UNKNOWN, -1, true}};
    for (const auto& f : fits)
        EXPECT_EQ(
            StateAfter([&](CommandState& s) { UpdateFitFrontPanelCommand(s, f.family, f.build); }).enabled,
            f.enabled)
            << f.family << " " << f.build;
    EXPECT_TRUE(StateAfter([](CommandState& s) {
                    UpdateFullAndFrontPanelCommand(s, FAMILY_CLASSIC, "DX424", 1280);
                }).enabled);
    EXPECT_TRUE(StateAfter([](CommandState& s) {
                    UpdateFullAndFrontPanelCommand(s, FAMILY_KIVO, "BR640", 1024);
                }).enabled);
    EXPECT_FALSE(StateAfter([](CommandState& s) {
                     UpdateFullAndFrontPanelCommand(s, FAMILY_CLASSIC, "DX424", 1024);
                 }).enabled);
    EXPECT_FALSE(StateAfter([](CommandState& s) {
                     UpdateFullAndFrontPanelCommand(s, FAMILY_QUILLON, "BR9", 1920);
                 }).enabled);
}

TEST(DisplayRules, APrintedPictureKeepsItsShapeAndItsNotesTheirPlace) {
    // A 640 x 480 picture on a tall page: the height shrinks, centred.
    EXPECT_EQ(PrintedPictureRect(QRect(0, 0, 1000, 1000), 640, 480), QRect(0, 125, 1000, 750));
    // On a wide page the width shrinks.
    EXPECT_EQ(PrintedPictureRect(QRect(0, 0, 2000, 480), 640, 480), QRect(680, 0, 640, 480));
    // An inverted rectangle is put right first.
    const QRect inverted(QPoint(999, 999), QPoint(0, 0));
    EXPECT_EQ(PrintedPictureRect(inverted, 640, 480), PrintedPictureRect(inverted.normalized(), 640, 480));
    EXPECT_GT(PrintedPictureRect(inverted, 640, 480).width(), 0);
    // A note at 10, 20 of 30 x 5 pixels on a picture printed three times its size (halves round up).
    EXPECT_EQ(NoteRectOnPage(QRect(10, 20, 30, 5), QRect(100, 50, 1920, 1440), 640, 480),
              QRect(130, 110, 90, 15));
    EXPECT_EQ(NoteRectOnPage(QRect(1, 1, 1, 1), QRect(0, 0, 3, 3), 2, 2), QRect(2, 2, 2, 2));
}

TEST(DisplayRules, ABurntNoteTakesTheNearestColoursAndStaysInsideThePicture) {
    const ScreenImage image = Plain8(8, 6);
    const QList<uint32_t> palette = fixtures::Palette(256);
    // A 3 x 2 note at 2, 1: its bottom row comes first in the list.
    QList<uint32_t> colours = {palette[5], palette[5], palette[5], palette[7], palette[7], palette[7]};
    colours[0] = palette[5] ^ 0x000001; // one step off entry 5: entry 5 is the nearest
    ScreenImage burnt = BurntIn(image, QRect(2, 1, 3, 2), colours);
    ASSERT_FALSE(burnt.IsEmpty());
    EXPECT_EQ(PixelAt(burnt, 2, 1), 7); // top row of the note
    EXPECT_EQ(PixelAt(burnt, 4, 1), 7);
    EXPECT_EQ(PixelAt(burnt, 2, 2), 5); // bottom row, the near colour included
    EXPECT_EQ(PixelAt(burnt, 3, 2), 5);
    EXPECT_EQ(PixelAt(burnt, 1, 1), 9); // around it, nothing changed
    EXPECT_EQ(PixelAt(burnt, 2, 3), 9);
    EXPECT_EQ(PixelAt(burnt, 2, 0), 9);

    // A tie between two entries takes the lower: a colour midway between two equal-distance entries.
    QByteArray two = fixtures::Uncompressed(2, 2, 8, [](int, int) { return 0u; });
    for (int i = 0; i < 256; ++i) // all entries grey 0 except 3 (20,20,20) and 4 (40,40,40)
        two[54 + 4 * i] = two[55 + 4 * i] = two[56 + 4 * i] = char(i == 3 ? 20 : i == 4 ? 40 : 250);
    const ScreenImage tie = BurntIn(Checked(two), QRect(0, 0, 1, 1), {0x1E1E1E});
    EXPECT_EQ(PixelAt(tie, 0, 0), 3);

    // A note hanging over the corner burns only its part inside; one wholly outside changes nothing.
    QList<uint32_t> big(5 * 4, palette[7]);
    const ScreenImage corner = BurntIn(image, QRect(6, 4, 5, 4), big);
    EXPECT_EQ(PixelAt(corner, 7, 5), 7);
    EXPECT_EQ(PixelAt(corner, 6, 4), 7);
    EXPECT_EQ(PixelAt(corner, 5, 4), 9);
    EXPECT_EQ(corner.Bytes().size(), image.Bytes().size());
    EXPECT_EQ(BurntIn(image, QRect(-10, -10, 5, 4), big).Bytes(), image.Bytes());
    EXPECT_EQ(BurntIn(image, QRect(100, 2, 5, 4), big).Bytes(), image.Bytes());
    // Colours that do not fill the note, and pictures that are not 8-bit, are left alone.
    EXPECT_EQ(BurntIn(image, QRect(0, 0, 5, 4), QList<uint32_t>(3, palette[7])).Bytes(), image.Bytes());
    const ScreenImage oneBit =
        Checked(fixtures::Uncompressed(8, 6, 1, [](int x, int) { return uint32_t(x & 1); }));
    EXPECT_EQ(BurntIn(oneBit, QRect(0, 0, 2, 2), QList<uint32_t>(4, 0xFFFFFF)).Bytes(), oneBit.Bytes());
}

TEST(DisplayRules, ALightPaletteAndTheSideBySidePlaces) {
    QByteArray light = fixtures::Uncompressed(4, 4, 8, [](int, int) { return 0u; });
    light[54] = light[55] = light[56] = char(200); // entry 0: 600 in all
    EXPECT_TRUE(HasLightBackground(Checked(light)));
    light[54] = light[55] = char(128);
    light[56] = char(128); // 384 is not above 384
    EXPECT_FALSE(HasLightBackground(Checked(light)));
    EXPECT_FALSE(HasLightBackground(ScreenImage()));

    EXPECT_EQ(FitFrontPanelClientSize(FAMILY_KIVO), QSize(472, 356));
    EXPECT_EQ(FitFrontPanelClientSize(FAMILY_CLASSIC), QSize(417, 340));
    WindowMetrics m;
    m.captionHeight = 18;
    m.borderX = m.borderY = 1;
    m.edgeX = m.edgeY = 2;
    const SideBySide p = SideBySidePositions(417, m);
    EXPECT_EQ(p.display, QPoint(0, 21));
    EXPECT_EQ(p.frontPanel, QPoint(417 + 2 * (1 + 4) + 2, 21));
}
