// The placement rules of the notes on the display picture as tables: the scaled font height, lengths
// between the picture and the view, centring, the drag clamp, the pull-ins after Edit and after the
// dialog's size check, point sizes, the text's lines and box, and line ends.
#include "display/PostItRules.h"

#include <gtest/gtest.h>

TEST(PostItRules, TheFontHeightScalesWithTheLargerOfTheTwoTruncatedProducts) {
    struct Case {
        int height;
        double sx, sy;
        int expected;
    };
    const Case cases[] = {
        {-13, 1.0, 1.0, -13},  // trunc(-13.5): the picture's own scale keeps the height
        {-13, 2.0, 2.0, -26},  // twice the size: about twice the height
        {-13, 2.0, 1.5, -20},  // negative heights take the smaller scale
        {-13, 0.5, 0.75, -7},  // trunc(-7) vs trunc(-10.25)
        {10, 2.0, 1.0, 19},    // positive heights take the larger: trunc(19.5)
        {0, 3.0, 3.0, 0},      // the default font stays the default
        {-13, 1.55, 1.55, -20} // trunc(-20.65)
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaledFontHeight(c.height, c.sx, c.sy), c.expected)
            << c.height << " " << c.sx << " " << c.sy;
    LogFont f;
    f.height = -13;
    f.faceName = "Arial";
    f.weight = 700;
    const LogFont scaled = ScaledFont(f, 2.0, 2.0);
    EXPECT_EQ(scaled.height, -26);
    EXPECT_EQ(scaled.faceName, "Arial");
    EXPECT_EQ(scaled.weight, 700);
}

TEST(PostItRules, LengthsAndPlacesScaleRoundedAndNotesCentre) {
    struct Case {
        int v, to, from, expected;
    };
    const Case lengths[] = {{250, 1280, 640, 500}, {101, 320, 640, 51}, {100, 320, 640, 50},
                            {3, 480, 640, 2},      {0, 500, 640, 0},    {7, 500, 0, 0}};
    for (const Case& c : lengths)
        EXPECT_EQ(ScaleLength(c.v, c.to, c.from), c.expected) << c.v << " " << c.to << "/" << c.from;
    EXPECT_EQ(ScaleSize(QSize(101, 21), QSize(1280, 960), QSize(640, 480)), QSize(202, 42));
    EXPECT_EQ(ScalePoint(QPoint(269, 229), QSize(320, 240), QSize(640, 480)), QPoint(135, 115));
    // A picture pixel mapped to the view and back lands where it started.
    for (int x : {0, 1, 99, 320, 639})
        EXPECT_EQ(ScaleLength(ScaleLength(x, 1280, 640), 640, 1280), x);
    // Centred in whole pixels, halves cut.
    EXPECT_EQ(CentredIn(QSize(640, 480), QSize(101, 21)), QPoint(269, 229));
    EXPECT_EQ(CentredIn(QSize(640, 480), QSize(100, 20)), QPoint(270, 230));
    EXPECT_EQ(CentredIn(QSize(100, 50), QSize(120, 10)), QPoint(-10, 20));
}

TEST(PostItRules, ADraggedNoteStaysInsideTheClient) {
    struct Case {
        QPoint wanted;
        QSize window;
        QPoint expected;
    };
    const QSize client(640, 480);
    const Case cases[] = {
        {{100, 100}, {50, 20}, {100, 100}},
        {{-30, 100}, {50, 20}, {0, 100}},
        {{100, -1}, {50, 20}, {100, 0}},
        {{700, 500}, {50, 20}, {590, 460}},
        {{590, 460}, {50, 20}, {590, 460}},
        // A note larger than the client stays at its top-left corner rather than past it.
        {{50, 30}, {700, 20}, {0, 30}},
        {{50, 30}, {50, 500}, {50, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampToClient(c.wanted, c.window, client), c.expected)
            << c.wanted.x() << "," << c.wanted.y();
}

TEST(PostItRules, AnEditedNoteThatGrewPastTheEdgeIsPulledBackIn) {
    struct Case {
        QPoint place;
        QSize note;
        QPoint expected;
    };
    const QSize client(640, 480);
    const Case cases[] = {
        {{100, 100}, {50, 20}, {100, 100}}, // fits: left alone
        {{590, 100}, {50, 20}, {589, 100}}, // reaches the right edge: the edge counts as outside
        {{589, 459}, {50, 20}, {589, 459}}, // one pixel short of both edges
        {{600, 470}, {50, 20}, {589, 459}}, // both
        {{100, 470}, {50, 20}, {100, 459}},
        {{10, 10}, {700, 20}, {0, 10}},  // wider than the client: to the left edge
        {{10, 300}, {50, 600}, {10, 0}}, // taller: to the top
    };
    for (const Case& c : cases)
        EXPECT_EQ(PulledIntoClient(c.place, c.note, client), c.expected) << c.place.x() << "," << c.place.y();
    // In the picture (after the size check): x + w may reach image width - 1.
    EXPECT_EQ(PulledIntoImage(QPoint(0, 0), QSize(100, 20), QSize(640, 480)), QPoint(0, 0));
    EXPECT_EQ(PulledIntoImage(QPoint(539, 459), QSize(100, 20), QSize(640, 480)), QPoint(539, 459));
    EXPECT_EQ(PulledIntoImage(QPoint(600, 470), QSize(100, 20), QSize(640, 480)), QPoint(539, 459));
    // The size check leaves ten pixels of the picture to spare.
    EXPECT_TRUE(FitsImage(QSize(630, 470), QSize(640, 480)));
    EXPECT_FALSE(FitsImage(QSize(631, 20), QSize(640, 480)));
    EXPECT_FALSE(FitsImage(QSize(20, 471), QSize(640, 480)));
    EXPECT_FALSE(FitsImage(QSize(3, 15), QSize()));
}

TEST(PostItRules, PointSizesRoundHalfAwayFromZero) {
    EXPECT_EQ(PointSizeOf(-13, 96), 10); // 9.75
    EXPECT_EQ(PointSizeOf(-16, 96), 12);
    EXPECT_EQ(PointSizeOf(-13, 120), 8); // 7.8
    EXPECT_EQ(PointSizeOf(-2, 96), 2);   // 1.5 rounds up
    EXPECT_EQ(MulDiv(-3, 1, 2), -2);     // -1.5 rounds away from zero
    EXPECT_EQ(MulDiv(3, 1, 2), 2);
    EXPECT_EQ(MulDiv(7, 3, 0), -1);
    EXPECT_EQ(MulDiv(2000000000, 2000000000, 2000000000), 2000000000); // no overflow on the way
}

TEST(PostItRules, TheTextSplitsAtCarriageReturnsAndEmptyLinesTakeALine) {
    EXPECT_EQ(NoteLines("one"), QStringList({"one"}));
    EXPECT_EQ(NoteLines("one\r\ntwo"), QStringList({"one", "two"}));
    EXPECT_EQ(NoteLines("one\r\n\r\nthree"), QStringList({"one", "", "three"}));
    EXPECT_EQ(NoteLines("one\r\n"), QStringList({"one", ""}));
    EXPECT_EQ(NoteLines(""), QStringList({""}));
    EXPECT_EQ(NoteBoxSize({10, 30, 0}, 12), QSize(33, 38));
    EXPECT_EQ(NoteBoxSize({0}, 15), QSize(3, 17));
    // The editor's LF lines and the notes' CR LF lines, both ways.
    EXPECT_EQ(WithCrLf("a\nb\n\nc"), "a\r\nb\r\n\r\nc");
    EXPECT_EQ(WithCrLf("a\r\nb"), "a\r\nb");
    EXPECT_EQ(WithLf("a\r\nb\rc"), "a\nb\nc");
}
