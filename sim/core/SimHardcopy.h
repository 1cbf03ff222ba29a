// The simulated instrument's screen images and hard-copy settings.
//
// "SCDP" prints the screen to the remote port as a BMP file followed by a line feed: a 1-bit or 8-bit
// uncompressed image, or the 8-bit image run-length compressed (RLE8) when the hard-copy device is
// "BMPCOMP". The Quillon family's "TSCRN? BMP" sends the same file behind an optional "#8" block header.
// The screens are drawn so that a wrong decode shows: a frame and a diagonal through the whole image,
// a different colour in each corner, a grid, four traces, a row of colour blocks, noise that encodes as
// literal runs, and the soft-key column.
//
// The commands are answered in SimHardcopyCommands.cpp and the touches in SimTouchCommands.cpp; the drawing
// and encoding are in SimScreens.cpp.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

struct SimScreenSpec {
    int width = 640;
    int height = 480;
    int bits = 8;                 // 1 or 8
    bool whiteBackground = false; // the printed background ("HCSU BCKG,WHITE")
    int sweep = -1;               // >= 0: a marker drawn where this count puts it (a screen that moves)
    double touchX = -1;           // >= 0: a cross where the last touch landed (fractions of the screen)
    double touchY = -1;
    // The arguments of the last front-panel command ("$$SY_FP 28,1" or "$$SY_FP 0.5,0.25"), written in
    // small digits at the bottom of the grid; a click's place is also marked with a cross.
    QByteArray frontPanel;
};

// "640x480" or "320x240x1": width, height and optionally the depth (1 or 8). False, screen unchanged, for
// anything else or for sizes outside 1 to 4096.
bool ParseSimScreenSpec(const QString& text, SimScreenSpec* screen);

// The screen as an uncompressed BMP file (a 256-entry colour table at 8 bits, 2 entries at 1 bit).
QByteArray DrawSimScreen(const SimScreenSpec& screen);
// The palette indices of the 8-bit screen, top row first (width x height bytes).
QByteArray SimScreenPixels(const SimScreenSpec& screen);
// One row of 8-bit pixels as the instruments encode it: runs of up to 255 equal pixels, literals of 3 to
// 255 pixels (padded to an even length), a single pixel as a run of one; then the end-of-line escape
// 0,0 when endOfLine is set. No deltas, and nothing that crosses the row's end.
QByteArray EncodeSimRle8Row(const QByteArray& row, bool endOfLine);
// An uncompressed 8-bit BMP file re-encoded as RLE8: header and colour table kept, compression 1, the
// rows encoded bottom first, then the end-of-image escape 0,1 unless endOfBitmap is clear.
QByteArray EncodeSimRle8(const QByteArray& bmp8, bool endOfLine = true, bool endOfBitmap = true);

struct SimHardcopy {
    // The hard-copy setup as "HCSU?" reports it: field names and values in order. "HCSU a,b,c,d" sets
    // fields by name; the whole reply is itself a valid setup command.
    QList<QPair<QByteArray, QByteArray>> setup{{"DEV", "BMP"}, {"BCKG", "BLACK"}, {"PORT", "GPIB"}};
    bool compressedSupported = true; // "HCSU DEV,BMPCOMP" is refused (a command error) when clear

    SimScreenSpec screen;    // size and depth of the printed screen (its background follows BCKG)
    bool endOfLine = true;   // RLE8 rows end with 0,0
    bool endOfBitmap = true; // RLE8 data ends with 0,1
    int padTo = 0;           // zero bytes appended so that the BMP file has this many bytes
    // Sent in place of the drawn screen when set (a garbled or hostile image); replaceImage with an
    // empty text and replaceWithNothing set sends only the line feed.
    QByteArray replaceImage;
    bool replaceWithNothing = false;
    bool quillonBlockHeader = true; // "TSCRN? BMP" answers "#8" and eight digits in front of the file
    // Each print moves a marker across the screen, so that a display that refreshes itself shows it
    // (qvsim turns this on; the tests that compare screens pixel for pixel leave it off).
    bool liveScreen = false;

    bool screenSaver = false; // "SCSV?"
    bool screenBlank = false; // the saver has blanked the screen; "SCRN ON" wakes it
    bool displayOn = true;    // "DISP?"
    // The Kivo automation interface.
    QByteArray imageSignature = "BMPCOMP"; // app.HardCopy.ImageFileFormat.Signature
    QByteArray hardCopyArea = "DSOWindow"; // app.HardCopy.HardCopyArea
    bool gridAreaOnly = false;             // app.HardCopy.GridAreaOnly ("-1" when set)

    // What happened, for the tests.
    int prints = 0;           // screens sent ("SCDP", "TSCRN?")
    int displayRefreshes = 0; // app.HardCopy.ForceDisplayRefresh
    int wakes = 0;            // "SCRN ON" on a blank screen
    QByteArray lastPrintPort; // the PORT field when the last screen was printed
    QByteArray lastImage;     // the last BMP file sent, without header and terminator
    // Touches on the screen ("$$SY_XY LBUTTONDOWN,0.500000,0.250000"): the last one's arguments, how
    // many came, and where the last press landed (drawn on the screen as a cross).
    QByteArray lastTouch;
    int touches = 0;
    double touchX = -1;
    double touchY = -1;

    // The value of a setup field, empty when the setup has none.
    QByteArray Field(const QByteArray& name) const;
    void SetField(const QByteArray& name, const QByteArray& value);
};

// The hard-copy setup of a Kivo instrument: device, background, directory, file, area, printer and port.
void UseKivoHardcopySetup(SimHardcopy& hardcopy);
