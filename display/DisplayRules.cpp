// The display window's rules that need no window.
#include "display/DisplayRules.h"

#include "comm/Device.h"
#include "framework/CommandTarget.h"

#include <cmath>
#include <limits>

// Gathers the decisions of the display window as functions of plain values: which command to send,
// what titles mean, how menu items look, where clicks and pictures fall. Most of them depend on
// the model family or the model name, and the menu functions write their answer into the
// CommandState they are given. No function keeps state between calls, so they can be called in any
// order. The picture functions leave their input image alone and return a new value.
const char* const kAutoRefreshSuffix = " (Auto-Refresh)";

// The serial numbers are compared without regard to case. A positive refresh period asks for
// identification even when they match.
bool NeedsReidentification(const QString& sourceSerial, const QString& deviceSerial, int refreshPeriod) {
    return sourceSerial.compare(deviceSerial, Qt::CaseInsensitive) != 0 || refreshPeriod > 0;
}

bool IsScreenCaptureUnsupported(const QString& model) {
    return model.startsWith(QLatin1String("R9"));
}

int HardcopyBackground(int modelFamily, const QString& model, int invertImage) {
    if (modelFamily == FAMILY_KIVO)
        return invertImage ? 2 : 1;
    return model.startsWith(QLatin1String("R8")) ? 0 : 1;
}

// The compressed flag has no effect for FAMILY_QUILLON, which has a single command here.
QString HardcopyCommand(int modelFamily, BOOL compressed) {
    if (modelFamily == FAMILY_QUILLON)
        return QStringLiteral("TSCRN? BMP");
    return compressed ? QStringLiteral("HCSU DEV,BMPCOMP") : QStringLiteral("HCSU DEV,BMP");
}

int RefreshPeriodFromChoice(int choice) {
    switch (choice) {
    case 0:
        return 500;
    case 1:
        return 1000;
    case 3:
        return 30000;
    // Choice 2 and every number outside the list give 5000.
    default:
        return 5000;
    }
}

bool TitleShowsAutoRefresh(const QString& title) {
    // The search starts at index 1, so a title that begins with the word does not count.
    // Lower-casing first makes it match any spelling, unlike IsOtherAutoRefreshingDisplay, which
    // is case-sensitive.
    return title.toLower().indexOf(QLatin1String("refresh"), 1) >= 1;
}

bool IsOtherAutoRefreshingDisplay(const QString& title) {
    return title.startsWith(QLatin1String("Display")) && title.indexOf(QLatin1String("Refresh"), 1) >= 1;
}

QString WithoutAutoRefreshSuffix(const QString& title) {
    const qsizetype at = title.indexOf(QLatin1String(kAutoRefreshSuffix));
    // Everything from the suffix on is dropped, its leading space included: "Display1
    // (Auto-Refresh)" becomes "Display1".
    return at < 0 ? title : title.left(at);
}

QString SingleDisplayTitle(const QString& title) {
    const qsizetype at = title.indexOf(QLatin1String("play"), 1);
    // In "Display2 (Auto-Refresh)" the match is at 3, so the first 7 characters remain: "Display".
    return at < 1 ? title : title.left(at + 4);
}

RawImageKind RawImageKindOf(const ScreenImage& raw) {
    if (raw.IsEmpty())
        return RawImageKind::None;
    return raw.Layout().colorCount == 2 ? RawImageKind::TwoColours : RawImageKind::Other;
}

// The family sets a first state and the kind of raw image then overrides it, so the order of the
// two blocks matters. With a two-colour image the text and check of the family are both replaced;
// with no image they stand. For FAMILY_QUILLON the item is never checked.
void UpdateWhiteBackgroundCommand(CommandState& state, int modelFamily, RawImageKind raw, int invertImage,
                                  int blackAndWhite) {
    if (modelFamily == FAMILY_KIVO) {
        state.SetText(QStringLiteral("Use Print Colors"));
        state.SetCheck(invertImage ? 1 : 0);
    } else if (modelFamily == FAMILY_QUILLON) {
        state.SetCheck(0);
    }
    if (raw == RawImageKind::TwoColours) {
        state.SetText(QStringLiteral("InvertImage"));
        state.SetCheck(0);
    } else if (raw == RawImageKind::Other) {
        state.SetText(QStringLiteral("&White background + Colors"));
        if (modelFamily != FAMILY_QUILLON)
            state.SetCheck(invertImage && !blackAndWhite ? 1 : 0);
    }
}

void UpdateNoColorCommand(CommandState& state, int modelFamily, RawImageKind raw, int invertImage,
                          int blackAndWhite) {
    if (modelFamily == FAMILY_CLASSIC && raw == RawImageKind::Other) {
        state.Enable(TRUE);
        // This is the counterpart of the check in UpdateWhiteBackgroundCommand, which needs
        // blackAndWhite off; for such an image at most one of the two items is checked.
        state.SetCheck(blackAndWhite && invertImage ? 1 : 0);
    } else if (modelFamily == FAMILY_CLASSIC && raw == RawImageKind::None) {
        // Nothing is known yet: the item stays as it was.
    } else {
        state.Enable(FALSE);
        state.SetCheck(0);
    }
}

void UpdateFitFrontPanelCommand(CommandState& state, int modelFamily, int buildNumber) {
    // For FAMILY_KIVO build 35999 is disabled and build 36000 enabled.
    state.Enable(!(modelFamily == FAMILY_QUILLON || (modelFamily == FAMILY_KIVO && buildNumber < 36000)));
}

void UpdateFullAndFrontPanelCommand(CommandState& state, int modelFamily, const QString& model,
                                    int screenWidth) {
    // A screen of exactly 1024 is enough only for models whose name starts with "BR"; others need
    // more.
    const bool wide = screenWidth > 1024 || (screenWidth == 1024 && model.startsWith(QLatin1String("BR")));
    state.Enable(wide && modelFamily != FAMILY_QUILLON);
}

// Maps a click to one of seven keys, 0 to 6, stacked in the right part of the picture, or to -1.
// Working in fractions of the size makes the result independent of the scaling.
int SoftKeyFromPoint(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0)
        return -1;
    const float fx = float(x) / float(width);
    if (!(fx > 0.81f && fx < 1.0f))
        return -1;
    const float fy = float(y) / float(height);
    // k counts key heights from the top of the first key. With height 1000, y = 200 gives k of
    // about 1.24, which is key 1.
    const float k = (fy - 0.05521f) / 0.1167f;
    if (k < 0)
        return -1;
    const int n = int(k);
    const float fraction = k - float(n);
    // The outer 8 percent at both ends of a key belong to no key, so a click near a border is not
    // credited to the wrong one: with height 1000, y = 175 gives k of about 1.03 and therefore -1.
    if (fraction < 0.08f || fraction > 1.0f - 0.08f || n > 6)
        return -1;
    return n;
}

TouchPoint TouchPointOf(int x, int y, int width, int height) {
    TouchPoint p;
    // A size of zero gives 0 instead of a division by zero. The fractions are not clamped, so a
    // point outside the area gives a value below 0 or above 1.
    p.fx = width > 0 ? double(x) / double(width) : 0.0;
    p.fy = height > 0 ? double(y) / double(height) : 0.0;
    return p;
}

bool HasLightBackground(const ScreenImage& image) {
    if (image.IsEmpty() || image.Layout().colorCount <= 0)
        return false;
    const uchar* entry = reinterpret_cast<const uchar*>(image.Bytes().constData()) + Bmp::kColorTable;
    // The first table entry is taken as the background. The threshold is 3 * 128, so 128, 128, 128
    // is not yet light, while 129, 128, 128 is.
    return int(entry[0]) + int(entry[1]) + int(entry[2]) > 384;
}

// Fits the picture into target with its proportions kept and centres it. An empty image or target
// gives the normalized target back.
QRect PrintedPictureRect(const QRect& target, int imageWidth, int imageHeight) {
    QRect r = target.normalized();
    if (imageWidth <= 0 || imageHeight <= 0 || r.width() <= 0 || r.height() <= 0)
        return r;
    const double a = double(imageWidth) / double(imageHeight);
    const double page = double(r.width()) / double(r.height());
    // A picture wider in proportion than the target fills the width: 640 x 480 in 1000 x 1000
    // needs a height of 750, so 125 goes off the top and the bottom. Otherwise it fills the height
    // and the sides are trimmed.
    if (a > page) {
        const int margin = int((r.height() - r.width() / a) / 2);
        r.adjust(0, margin, 0, -margin);
    } else {
        const int margin = int((r.width() - r.height() * a) / 2);
        r.adjust(margin, 0, -margin, 0);
    }
    return r;
}

QRect NoteRectOnPage(const QRect& noteInImage, const QRect& target, int imageWidth, int imageHeight) {
    if (imageWidth <= 0 || imageHeight <= 0)
        return QRect();
    const double sx = double(target.width()) / imageWidth, sy = double(target.height()) / imageHeight;
    // Halves round upwards, for negative values too: 12.5 becomes 13 and -2.5 becomes -2. A plain
    // cast would cut towards zero.
    const auto nearest = [](double v) { return int(std::floor(v + 0.5)); };
    return QRect(target.left() + nearest(sx * noteInImage.x()), target.top() + nearest(sy * noteInImage.y()),
                 nearest(sx * noteInImage.width()), nearest(sy * noteInImage.height()));
}

namespace {
// The colour-table index of colour: the first equal entry, else the nearest, the lowest on a tie.
int NearestEntry(const uchar* table, int entries, uint32_t colour) {
    const int r = int(colour >> 16 & 0xFF), g = int(colour >> 8 & 0xFF), b = int(colour & 0xFF);
    int best = 0;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < entries; ++i) {
        // Table entries are four bytes in the order blue, green, red, reserved; the top byte of
        // colour plays no part.
        const int db = int(table[4 * i]) - b, dg = int(table[4 * i + 1]) - g, dr = int(table[4 * i + 2]) - r;
        const int64_t distance = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
        if (distance == 0)
            return i;
        // The strict comparison keeps the lowest index when two entries are equally near.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}
} // namespace

// Writes the captured colours of a note into the pixels of an 8-bit image. The colour table is not
// extended, so each colour becomes its nearest entry. Whatever does not fit, such as a colour list
// that does not match the size of the note, returns the image unchanged.
ScreenImage BurntIn(const ScreenImage& working, const QRect& note, const QList<uint32_t>& colours) {
    const ScreenImageLayout& l = working.Layout();
    if (working.IsEmpty() || working.IsCompressed() || l.bitCount != 8 || note.width() <= 0 ||
        note.height() <= 0 || colours.size() != qsizetype(note.width()) * note.height())
        return working;
    // Only the part over the image is written, but the indices into colours below still count from
    // the whole note, so a clipped note keeps its pixels in place.
    const QRect inside = note & QRect(0, 0, l.width, l.height);
    if (inside.isEmpty())
        return working;
    QByteArray bytes = working.Bytes();
    const uchar* table = reinterpret_cast<const uchar*>(bytes.constData()) + Bmp::kColorTable;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        // Stored rows run bottom first; the captured rows too, from the note's bottom row up.
        char* row = bytes.data() + l.pixelOffset + qsizetype(l.height - 1 - y) * l.stride;
        // For a note 4 wide and 3 high at (10, 20), row 22 starts at index 0 and row 20 at index
        // 8; the pixel at x = 12 in row 20 is entry 10.
        const qsizetype captured = qsizetype(note.bottom() - y) * note.width();
        for (int x = inside.left(); x <= inside.right(); ++x)
            row[x] = char(NearestEntry(table, l.colorCount, colours[captured + (x - note.left())]));
    }
    // The changed bytes become a ScreenImage again through FromBmp; if that gives no image, the
    // original is returned.
    ScreenImageResult burnt = ScreenImage::FromBmp(bytes);
    return burnt.image.IsEmpty() ? working : burnt.image;
}

QSize FitFrontPanelClientSize(int modelFamily) {
    return modelFamily == FAMILY_KIVO ? QSize(472, 356) : QSize(417, 340);
}

SideBySide SideBySidePositions(int clientWidth, const WindowMetrics& m) {
    SideBySide p;
    const int y = m.captionHeight + m.edgeY + m.borderY;
    p.display = QPoint(0, y);
    // With a client width of 640, borderX 1 and edgeX 2 the front panel starts at 640 + 2 * (1 +
    // 4) + 2 = 652. It shares y with the display, so their tops line up.
    p.frontPanel = QPoint(clientWidth + 2 * (m.borderX + 2 * m.edgeX) + m.edgeX, y);
    return p;
}
