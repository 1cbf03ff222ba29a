// The simulated instrument's hard-copy commands and its screens, the screens read by QImage's own BMP
// reader as the independent decoder.
#include "sim/core/SimInstrument.h"

#include "display/BmpFixtures.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using fixtures::Oracle;

// One instrument serves all the rows, so their order matters: CHDR SHORT in the second row puts
// headers on the replies until CHDR OFF in the last. HCSU changes just the fields it names, which
// is why BCKG,WHITE and PORT,NET from the second row are still there in the third, after a command
// that set DEV alone.
TEST(SimHardcopy, SetupScreenSaverAndDisplay) {
    SimInstrument sim;
    // Switched on beforehand because the sixth row expects "SCSV YES" before any command has set
    // it.
    sim.Update([](SimState& s) { s.hardcopy.screenSaver = true; });
    const struct {
        QByteArray message;
        QByteArray reply;
    } cases[] = {
        {"HCSU?", "DEV,BMP,BCKG,BLACK,PORT,GPIB\n"},
        {"CHDR SHORT;HCSU BCKG,WHITE,PORT,NET;HCSU?", "HCSU DEV,BMP,BCKG,WHITE,PORT,NET\n"},
        {"hcsu dev,bmpcomp;HARDCOPY_SETUP?", "HCSU DEV,BMPCOMP,BCKG,WHITE,PORT,NET\n"},
        {"HCSU DEV,BMP,BCKG,BLACK,PORT,GPIB\n", ""}, // a saved reply sent back as it stands
        {"HCSU?", "HCSU DEV,BMP,BCKG,BLACK,PORT,GPIB\n"},
        {"SCSV?;DISP?", "SCSV YES;DISP ON\n"},
        {"SCSV NO;SCRN ON;SCSV YES;DISP OFF;CHDR OFF;SCSV?;DISP?", "YES;OFF\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sim.Execute(c.message), c.reply) << c.message.constData();
    // Lower case, the long name HARDCOPY_SETUP and SCRN beside DISP are thus all accepted
    // spellings.
    EXPECT_EQ(sim.State().commandErrors, 0);

    // The compressed device is refused by an instrument that cannot send it.
    sim.Update([](SimState& s) { s.hardcopy.compressedSupported = false; });
    // A refused value leaves the field as it was: DEV is still the BMP that the fourth row set,
    // and the error count goes from 0 to 1.
    sim.Execute("HCSU DEV,BMPCOMP");
    EXPECT_EQ(sim.State().hardcopy.Field("DEV"), QByteArray("BMP"));
    EXPECT_EQ(sim.State().commandErrors, 1);
}

// The rows share one instrument: the first is answered without a header, and CHDR SHORT in the
// second puts "VBS " before the later replies. An assignment sends no reply of its own, so each
// row's reply comes from its query, and a string written in quotes reads back without them.
TEST(SimHardcopy, KivoAutomationValues) {
    SimInstrument sim;
    const struct {
        QByteArray message;
        QByteArray reply;
    } cases[] = {
        {"vbs? 'return = app.HardCopy.ImageFileFormat.Signature'", "BMPCOMP\n"},
        {"CHDR SHORT;VBS? 'return = app.HardCopy.HardCopyArea'", "VBS DSOWindow\n"},
        {"vbs 'app.HardCopy.HardCopyArea = \"FullScreen\"';vbs? 'return = app.HardCopy.HardCopyArea'",
         "VBS FullScreen\n"},
        {"vbs 'app.HardCopy.GridAreaOnly = -1';VBS? 'return = app.HardCopy.GridAreaOnly'", "VBS -1\n"},
        {"vbs 'app.HardCopy.GridAreaOnly = 0';VBS? 'return = app.HardCopy.GridAreaOnly'", "VBS 0\n"},
        {"VBS? 'return = app.ExecsNameCx'", "VBS C1,C2,C3,C4\n"}, // the earlier queries still answer
    };
    for (const auto& c : cases)
        EXPECT_EQ(sim.Execute(c.message), c.reply) << c.message.constData();
    // A method call has neither an assignment nor a reply, so the counter is what shows that it
    // ran.
    sim.Execute("vbs 'app.HardCopy.ForceDisplayRefresh'");
    EXPECT_EQ(sim.State().hardcopy.displayRefreshes, 1);
    EXPECT_EQ(sim.State().commandErrors, 0);
}

TEST(SimHardcopy, ScreenDumpsInEveryFormat) {
    SimInstrument sim;
    const struct {
        const char* setup;
        int width, height, bits;
        // The value expected in the BMP header's compression field: 0 for plain rows, 1 for RLE8.
        int compression;
    } cases[] = {
        {"HCSU DEV,BMP", 640, 480, 8, 0},
        {"HCSU DEV,BMPCOMP", 640, 480, 8, 1},
        {"HCSU DEV,BMPCOMP", 321, 203, 8, 1}, // a width that is not a multiple of 4
        {"HCSU DEV,BMP", 640, 480, 1, 0},
        {"HCSU DEV,BMPCOMP", 320, 240, 1, 0}, // a 1-bit screen is never compressed
    };
    for (const auto& c : cases) {
        // The screen is replaced before each print, while the instrument and its print counter
        // carry on through all the rows.
        sim.Update([&](SimState& s) { s.hardcopy.screen = SimScreenSpec{c.width, c.height, c.bits, false}; });
        const QByteArray reply = sim.Execute(QByteArray(c.setup) + ";SCDP");
        ASSERT_TRUE(reply.endsWith('\n'));
        // The newline ends the reply and is no part of the image; lastImage is kept without it.
        const QByteArray bmp = reply.chopped(1);
        EXPECT_EQ(bmp, sim.State().hardcopy.lastImage);
        // In a BMP the bits per pixel start at byte 28 and the compression at byte 30, both
        // little-endian, so the low byte is enough for these values. The cast keeps a signed char
        // from turning negative.
        EXPECT_EQ(uint8_t(bmp[28]), c.bits) << c.setup;
        EXPECT_EQ(uint8_t(bmp[30]), c.compression) << c.setup;
        const QImage image = Oracle(bmp);
        ASSERT_FALSE(image.isNull()) << c.setup << " " << c.width;
        ASSERT_EQ(image.size(), QSize(c.width, c.height));
        // Every pixel where it was drawn, at its drawn colour index.
        const QByteArray drawn = SimScreenPixels(SimScreenSpec{c.width, c.height, 8, false});
        // Wrong pixels are counted and reported once; a check for each would print up to 307200
        // failures for a 640x480 screen.
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // The drawn pixels are one byte each, top row first and without row padding, so y
                // * width + x holds for width 321 too, where the BMP pads its rows to 324 bytes.
                // They are drawn at 8 bits even for a 1-bit screen; there any index but 0 has to
                // come out white.
                const int want = uint8_t(drawn[y * c.width + x]);
                // The oracle may swap the two entries of a 1-bit image; compare those by colour.
                if (c.bits == 1)
                    wrong += (image.pixel(x, y) & 0xFFFFFF) != (want ? 0xFFFFFFu : 0u);
                else
                    wrong += image.pixelIndex(x, y) != want;
            }
        EXPECT_EQ(wrong, 0) << c.setup << " " << c.width;
        // The corners differ, so that a flipped or shifted image shows.
        if (c.bits == 8) {
            const QRgb corners[] = {image.pixel(0, 0), image.pixel(c.width - 1, 0),
                                    image.pixel(0, c.height - 1), image.pixel(c.width - 1, c.height - 1)};
            // Each of the six pairs has to differ, since two equal corners could hide a mirrored
            // image.
            for (int i = 0; i < 4; ++i)
                for (int j = i + 1; j < 4; ++j)
                    EXPECT_NE(corners[i], corners[j]);
        }
    }
    EXPECT_EQ(sim.State().hardcopy.prints, 5);
}

TEST(SimHardcopy, BackgroundPaddingAndQuillonHeader) {
    SimInstrument sim;
    QByteArray black = sim.Execute("HCSU BCKG,BLACK;SCDP").chopped(1);
    QByteArray white = sim.Execute("HCSU BCKG,WHITE;SCDP").chopped(1);
    // A background pixel in the middle of the screen.
    const QByteArray drawn = SimScreenPixels(SimScreenSpec{});
    // Starts at column 320 of row 240 and walks on to the first pixel of index 0, as a trace or
    // grid line may cross the centre. The index is turned back into x and y by % 640 and / 640, so
    // it relies on the default screen being 640 wide.
    int at = 640 * 240 + 320;
    while (drawn[at] != 0)
        ++at;
    // The mask drops the alpha byte that QImage puts above the colour.
    EXPECT_EQ(Oracle(black).pixel(at % 640, at / 640) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(Oracle(white).pixel(at % 640, at / 640) & 0xFFFFFF, 0xFFFFFFu);

    // The image is filled up to this size and the newline comes on top, hence 1024001. The size
    // field in the BMP header has to state the padded length: 1024000 is 0x0FA000, stored from
    // byte 2 as 00 A0 0F. The padded image must still decode.
    sim.Update([](SimState& s) { s.hardcopy.padTo = 1024000; });
    const QByteArray padded = sim.Execute("SCDP");
    EXPECT_EQ(padded.size(), 1024001);
    EXPECT_EQ(uint8_t(padded[2]) | uint8_t(padded[3]) << 8 | uint8_t(padded[4]) << 16, 1024000);
    EXPECT_FALSE(Oracle(padded.chopped(1)).isNull());

    sim.Update([](SimState& s) { s.hardcopy.padTo = 0; });
    // The image comes as a block: "#8", its length in eight digits, the bytes, then the newline.
    // An image of 308278 bytes would start with "#800308278".
    const QByteArray quillon = sim.Execute("TSCRN? BMP");
    const QByteArray image = sim.State().hardcopy.lastImage;
    EXPECT_EQ(quillon,
              QByteArray("#8") + QByteArray::number(image.size()).rightJustified(8, '0') + image + '\n');
    sim.Update([](SimState& s) { s.hardcopy.quillonBlockHeader = false; });
    // Compared with the image of the print before, which works because a still screen prints the
    // same bytes again.
    EXPECT_EQ(sim.Execute("TSCRN? BMP"), image + '\n');
}

// A run is a count and an index: five 07 give 05 07. Three or more differing pixels go out
// literally as 00, count, pixels, with a zero added after an odd count: 00 03 01 02 03 00. Two
// cannot, because 00 02 means a cursor move in RLE8, so they become runs of one. A run holds 255
// at most, so 300 pixels split into ff and 2d (255 + 45). endOfLine appends 00 00.
TEST(SimHardcopy, RleRowsFollowTheInstrumentsRules) {
    const struct {
        QByteArray row;
        bool endOfLine;
        QByteArray encoded;
    } cases[] = {
        {QByteArray::fromHex("0707070707010203"), false,
         QByteArray::fromHex("0507"
                             "0003010203"
                             "00")},
        {QByteArray::fromHex("01020304"), true,
         QByteArray::fromHex("000401020304"
                             "0000")},
        {QByteArray::fromHex("0102"), false,
         QByteArray::fromHex("0101"
                             "0102")},
        {QByteArray(300, '\x09'), false,
         QByteArray::fromHex("ff09"
                             "2d09")},
        {QByteArray::fromHex("0505060607"), false,
         QByteArray::fromHex("0205"
                             "0206"
                             "0107")},
    };
    // Compared as hex so that a failure prints readable bytes.
    for (const auto& c : cases)
        EXPECT_EQ(EncodeSimRle8Row(c.row, c.endOfLine).toHex(), c.encoded.toHex())
            << c.row.toHex().constData();
}

TEST(SimHardcopy, ScreenOption) {
    const struct {
        const char* text;
        bool ok;
        int width, height, bits;
    } cases[] = {
        {"640x480", true, 640, 480, 8},
        {"320x240x1", true, 320, 240, 1},
        {"800x600x8", true, 800, 600, 8},
        {"640x480x4", false, 0, 0, 0},
        {"640", false, 0, 0, 0},
        {"0x480", false, 0, 0, 0},
        {"640x-1", false, 0, 0, 0},
        {"5000x10", false, 0, 0, 0},
        {"axb", false, 0, 0, 0},
        {"640x480x8x1", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Starts from 7 x 7, a size that no row asks for, so a refused text that still wrote a
        // width would show.
        SimScreenSpec screen{7, 7, 8, false};
        EXPECT_EQ(ParseSimScreenSpec(QString::fromLatin1(c.text), &screen), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(screen.width, c.width) << c.text;
            EXPECT_EQ(screen.height, c.height) << c.text;
            EXPECT_EQ(screen.bits, c.bits) << c.text;
        } else {
            EXPECT_EQ(screen.width, 7) << c.text << ": unchanged";
        }
    }
    QProcess qvsim;
    // A size without a height; the message on stderr has to name the option at fault.
    qvsim.start(QStringLiteral(QUORVEX_BIN_DIR "/qvsim"), {"--screen", "640x"});
    ASSERT_TRUE(qvsim.waitForFinished(10000));
    EXPECT_EQ(qvsim.exitCode(), 2);
    EXPECT_TRUE(qvsim.readAllStandardError().contains("--screen"));
}

} // namespace

// After a front-panel key or click the next screen shows it: its arguments in small digits at the bottom
// of the grid, and for a click a cross where it was.
TEST(SimHardcopy, TheScreenShowsTheLastFrontPanelCommand) {
    SimInstrument sim;
    // The pixels depend on the screen description alone, and the last front-panel command is kept
    // in it, so two screens can be compared without printing.
    const QByteArray plain = SimScreenPixels(sim.State().hardcopy.screen);
    sim.Execute("$$SY_FP 28,1");
    EXPECT_EQ(sim.State().hardcopy.screen.frontPanel, QByteArray("28,1"));
    const QByteArray key = SimScreenPixels(sim.State().hardcopy.screen);
    EXPECT_NE(key, plain);
    EXPECT_EQ(key.size(), plain.size());
    sim.Execute("$$SY_FP 52,-3");
    EXPECT_NE(SimScreenPixels(sim.State().hardcopy.screen), key);

    sim.Execute("$$SY_FP 0.500000,0.250000");
    const SimScreenSpec screen = sim.State().hardcopy.screen;
    const QByteArray click = SimScreenPixels(screen);
    // A click's x runs over the left 81 % of the width and its y over the whole height, both with
    // a margin of 2. At 640 x 480, keys is 518, so 0.5 gives cx = int(0.5 * 514) + 2 = 259 and
    // 0.25 gives cy = int(0.25 * 476) + 2 = 121. The checks look 5 pixels right of and above that
    // point, on the arms of the cross.
    const int keys = screen.width * 81 / 100;
    const int cx = int(0.5 * (keys - 4)) + 2, cy = int(0.25 * (screen.height - 4)) + 2;
    EXPECT_EQ(uint8_t(click[cy * screen.width + cx + 5]), 7); // the first trace's colour
    EXPECT_EQ(uint8_t(click[(cy - 5) * screen.width + cx]), 7);
    EXPECT_NE(uint8_t(plain[cy * screen.width + cx + 5]), 7);
    // The two keys and the click are each recorded.
    EXPECT_EQ(sim.State().storage.recorded.size(), 3);
}
