// The display window's rules that need no window: what a read of a new image asks the instrument for,
// the auto-refresh periods and title suffix, the enable, check and text rules of the display's commands,
// where a press on the picture is a soft key, how a printed picture keeps its shape, how a note is burnt
// into the picture, and which window positions Auto-Size gives. The document and view (display/ui/) call
// these, so tests can drive the rules from tables.
#pragma once

#include "display/ScreenImage.h"
#include "framework/Types.h"

#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>

class CDevice;
class CommandState;

// ---- Reading a new image ---------------------------------------------------------------------------

// Whether a read must identify the instrument again: it is another one than the picture came from (serial
// numbers compared without regard to case), or the window refreshes itself.
bool NeedsReidentification(const QString& sourceSerial, const QString& deviceSerial, int refreshPeriod);
// Models whose screens cannot be captured ("R9..."); their read ends with message 191.
bool IsScreenCaptureUnsupported(const QString& model);
// The hard copy's background: 0 leaves the instrument's own, 1 black, 2 white.
int HardcopyBackground(int modelFamily, const QString& model, int invertImage);
// The setup command of the hard copy: "HCSU DEV,BMP", with "COMP" when the instrument compresses, or the
// Quillon family's "TSCRN? BMP".
QString HardcopyCommand(int modelFamily, BOOL compressed);

// ---- Auto-refresh ----------------------------------------------------------------------------------

// The title suffix of a window that refreshes itself.
extern const char* const kAutoRefreshSuffix; // " (Auto-Refresh)"
// The period of the auto-refresh dialog's choice: 0 half a second, 1 a second, 3 thirty seconds,
// anything else five seconds.
int RefreshPeriodFromChoice(int choice);
// Whether a window of that title refreshes itself: "refresh", whatever its case, after the first
// character.
bool TitleShowsAutoRefresh(const QString& title);
// Whether another display window of that title refreshes itself and is to stop when this one starts: it
// begins "Display" and holds "Refresh" after the first character (both as written).
bool IsOtherAutoRefreshingDisplay(const QString& title);
// title without the suffix (cut before it); as it is when it has none.
QString WithoutAutoRefreshSuffix(const QString& title);
// A new window's title when several display windows are not allowed: cut right behind "play" when it
// holds that after its first character ("Display2" -> "Display").
QString SingleDisplayTitle(const QString& title);

// ---- The commands' enable, check and text rules ----------------------------------------------------

// What the display knows of its raw image.
enum class RawImageKind { None, TwoColours, Other };
RawImageKind RawImageKindOf(const ScreenImage& raw);

// "White background + Colors" (32788).
void UpdateWhiteBackgroundCommand(CommandState& state, int modelFamily, RawImageKind raw, int invertImage,
                                  int blackAndWhite);
// "White background NO color" (32913).
void UpdateNoColorCommand(CommandState& state, int modelFamily, RawImageKind raw, int invertImage,
                          int blackAndWhite);
// "Auto-Size (Fit front panel)" (32823): not on the Quillon family, nor on Kivo builds below 36000.
void UpdateFitFrontPanelCommand(CommandState& state, int modelFamily, int buildNumber);
// "Auto-Size (Full + front panel)" (32919): a screen wider than 1024 pixels, or 1024 wide with a "BR"
// model; never on the Quillon family.
void UpdateFullAndFrontPanelCommand(CommandState& state, int modelFamily, const QString& model,
                                    int screenWidth);

// ---- The picture -----------------------------------------------------------------------------------

// The soft key (0 ... 6) under a press at x, y of a client width x height, or -1: the column right of
// 81 % of the width, seven keys from 5.521 % of the height, each 11.67 % high; presses near the border
// between two keys (within 8 % of a key's height) are no key. A client without area has no keys.
int SoftKeyFromPoint(int x, int y, int width, int height);
// The touch text of the Kivo platform's instruments for an event ("LBUTTONDOWN", "LBUTTONUP",
// "LBUTTONDBLCLKE") at x, y of a client width x height: the position as fractions of the client.
struct TouchPoint {
    double fx = 0;
    double fy = 0;
};
TouchPoint TouchPointOf(int x, int y, int width, int height);

// Whether the image has a light background: a colour table whose entry 0 has red + green + blue above
// 384. The view then shrinks it keeping the darker pixels (thin dark traces stay).
bool HasLightBackground(const ScreenImage& image);

// The page rectangle the printed picture takes: target narrowed, centred, to the image's aspect ratio
// (each margin truncated to whole pixels).
QRect PrintedPictureRect(const QRect& target, int imageWidth, int imageHeight);
// A note's place on the page: its image rectangle scaled from the image to target, each product rounded
// to the nearest pixel (halves up).
QRect NoteRectOnPage(const QRect& noteInImage, const QRect& target, int imageWidth, int imageHeight);

// The working image with a note burnt in: the note covers x, y (top-down), width w and height h of the
// image, and colours (0x00RRGGBB) holds its pixels row by row from the bottom row (h - 1) up, each row
// left to right. Each pixel of the note that lies inside the image takes the colour-table index of the
// first entry equal to its colour, or of the nearest (least squared distance, lowest index on a tie).
// Parts of the note outside the image are left out; an image that is not 8-bit uncompressed, or
// colours of another count than w x h, give the image unchanged.
ScreenImage BurntIn(const ScreenImage& working, const QRect& note, const QList<uint32_t>& colours);

// ---- Auto-Size ---------------------------------------------------------------------------------------

// The display's client size beside a front panel: 472 x 356 on the Kivo platform, else 417 x 340.
QSize FitFrontPanelClientSize(int modelFamily);
// Where the two windows go beside each other, from the window system's metrics.
struct WindowMetrics {
    int captionHeight = 0;
    int borderX = 0, borderY = 0;
    int edgeX = 0, edgeY = 0;
};
struct SideBySide {
    QPoint display;
    QPoint frontPanel;
};
// The display at the left, under a caption's height, and the panel right of a display of client width
// clientWidth, at the same height.
SideBySide SideBySidePositions(int clientWidth, const WindowMetrics& metrics);
