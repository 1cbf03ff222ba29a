// The rules of the notes placed on the display picture that need no window: the note's font as the
// settings keep it, the scaling between the picture's pixels and the view's, where a new, dragged or
// edited note goes, how a note's text is measured and drawn, and the colour and font choosers the
// annotation dialog asks through. The note windows and the dialog (display/ui/) call these, so the
// placement can be driven from tables.
#pragma once

#include "framework/Service.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

// A font as the settings keep it. A negative height is the font's pixel size, a positive one the cell
// height; all zero (IsEmpty) is the system's default font.
struct LogFont {
    int height = 0;
    int width = 0;
    int weight = 0; // 100 ... 900, 400 normal; 0 the default
    int italic = 0;
    int charSet = 0;
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 0;
    QString faceName;

    bool IsEmpty() const;
    bool operator==(const LogFont&) const = default;
};

// a x b / c rounded half away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);
// The point size of a font height at dpiY pixels per inch.
int PointSizeOf(int height, int dpiY);

// The font height for a view scaled sx and sy from the picture: trunc(height x s - 0.5), the larger of
// the two (the smaller scale for the usual negative heights).
int ScaledFontHeight(int height, double sx, double sy);
// f with its height scaled so.
LogFont ScaledFont(const LogFont& f, double sx, double sy);
// A length of the picture in the view's pixels (or back): v x to / from + 0.5, truncated; 0 when from
// has no length.
int ScaleLength(int v, int to, int from);
QSize ScaleSize(const QSize& s, const QSize& to, const QSize& from);
QPoint ScalePoint(const QPoint& p, const QSize& to, const QSize& from);
// The top-left of a box of size inner centred in outer (integer halves).
QPoint CentredIn(const QSize& outer, const QSize& inner);
// A dragged note's new top-left: within the view's client, from 0 to client - window (0 when the note is
// larger than the client).
QPoint ClampToClient(const QPoint& topLeft, const QSize& window, const QSize& client);
// After Edit: the note's top-left pulled in when its bottom-right corner lies outside the client (its
// right and bottom edges count as outside); a coordinate that then lies outside the client becomes 0.
// topLeft when the note fits.
QPoint PulledIntoClient(const QPoint& topLeft, const QSize& note, const QSize& client);
// The note's image position pulled inside the picture once its image size is known.
QPoint PulledIntoImage(const QPoint& topLeft, const QSize& note, const QSize& image);
// Whether a note of that size in picture pixels fits the picture, with 10 pixels to spare.
bool FitsImage(const QSize& note, const QSize& image);

// The note text's lines: split at CR, each next line behind its LF.
QStringList NoteLines(const QString& text);
// The box of a text whose lines are widths wide and lineHeight high each: the widest line + 3 by the
// lines' heights + 2. An empty line takes the font's height, as a line of text does.
QSize NoteBoxSize(const QList<int>& widths, int lineHeight);

// Text as the notes keep it (lines ended by CR LF) from an editor's (LF), and back.
QString WithCrLf(const QString& text);
QString WithLf(const QString& text);

// The annotation dialog's choosers: the colour and the font. The program installs the Qt dialogs; tests
// install scripted ones. Each answers FALSE when the user cancels, and leaves the value alone then.
class NoteChoosers : public Service<NoteChoosers> {
public:
    // colour is 0x00BBGGRR.
    virtual bool ChooseColor(uint32_t& colour) = 0;
    virtual bool ChooseFont(LogFont& font) = 0;
    // Every choice cancelled.
    static NoteChoosers& Fallback();
};
