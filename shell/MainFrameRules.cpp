// The main window's rules.
#include "shell/MainFrameRules.h"

#include "comm/Device.h"
#include "framework/Profile.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

// Turns the stored window placement, some profile settings and the active instrument's properties
// into answers for the main window. The placement travels as ten comma-separated numbers: reading
// falls back to this text when the entry is empty, scans all fields before it fills the result,
// and clamps the coordinates. The enable rules only look at fields of the device, while
// SendClockCommand writes to it. The front-panel choice compares model prefixes, the longer before
// the shorter, so the order of its tests is part of the rule.
const char* const kDefaultWindowPos = "0,1,-1,-1,-1,-1,0,0,1128,774";

namespace {
const QString kSettings = QStringLiteral("Settings");
const QString kWindowPos = QStringLiteral("WindowPos");
const QString kGeneral = QStringLiteral("General");

// One number as the C library's scanner takes it: blanks, an optional sign, digits. Unsigned fields
// take a minus sign as the scanner does, by wrapping. False when there are no digits or the value does
// not fit the field.
bool ScanNumber(const char*& p, bool isUnsigned, long long& value) {
    // Blanks are skipped before a number but not after it, so "0, 1" is readable and "0 ,1" fails
    // at the comma test.
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    // strtoll answers 0 when it finds no digits, which would pass for a real zero, so the digit is
    // checked first.
    if (*p < '0' || *p > '9')
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success; an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const long long v = std::strtoll(start, &end, 10);
    if (errno == ERANGE)
        return false;
    if (isUnsigned) {
        if (v > static_cast<long long>(UINT_MAX) || v < -static_cast<long long>(UINT_MAX))
            return false;
        // The cast does the wrapping: "-1" becomes 4294967295.
        value = static_cast<long long>(static_cast<unsigned>(v));
    } else {
        if (v > INT_MAX || v < INT_MIN)
            return false;
        value = v;
    }
    // Leaves the caller at the first character after the digits, where the next comma is expected.
    p = end;
    return true;
}

// The window system's coordinates are 16-bit. A stored position beyond them (a damaged or hand-edited
// profile) is clamped as it is read, before any rectangle is made of it: a rectangle from INT_MIN to
// INT_MAX overflows Qt's own arithmetic, whose intersection test then keeps a window on no screen.
int ClampedCoordinate(long long value) {
    // A stored 40000 becomes 32767, and -40000 becomes -32768.
    return static_cast<int>(std::clamp<long long>(value, INT16_MIN, INT16_MAX));
}
} // namespace

BOOL ParseWindowPlacement(const QString& text, WindowPlacement& out) {
    // p points into bytes, which must therefore live as long as the scan. Its terminating zero is
    // neither a comma nor a digit, so a text that is too short stops there.
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    // Numbers are gathered here first, so a failure at any field leaves out unchanged.
    long long v[10];
    for (int i = 0; i < 10; ++i) {
        if (i > 0) {
            if (*p != ',')
                return FALSE;
            ++p;
        }
        // The first two fields, flags and show command, are unsigned; the eight coordinates are
        // signed.
        if (!ScanNumber(p, i < 2, v[i]))
            return FALSE;
    }
    out.flags = static_cast<unsigned>(v[0]);
    out.showCmd = static_cast<unsigned>(v[1]);
    out.minX = ClampedCoordinate(v[2]);
    out.minY = ClampedCoordinate(v[3]);
    out.maxX = ClampedCoordinate(v[4]);
    out.maxY = ClampedCoordinate(v[5]);
    out.left = ClampedCoordinate(v[6]);
    out.top = ClampedCoordinate(v[7]);
    out.right = ClampedCoordinate(v[8]);
    out.bottom = ClampedCoordinate(v[9]);
    return TRUE;
}

QString FormatWindowPlacement(const WindowPlacement& w) {
    return QString::asprintf("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", w.flags, w.showCmd, w.minX, w.minY, w.maxX,
                             w.maxY, w.left, w.top, w.right, w.bottom);
}

BOOL ReadWindowPlacementProfile(WindowPlacement& out) {
    QString text = Profile::GetString(kSettings, kWindowPos);
    // Only an empty entry gets the default. Damaged text is not replaced: it gives FALSE, and the
    // caller's placement stays as it was.
    if (text.isEmpty())
        text = QString::fromLatin1(kDefaultWindowPos);
    return ParseWindowPlacement(text, out);
}

void WriteWindowPlacementProfile(const WindowPlacement& placement) {
    Profile::WriteString(kSettings, kWindowPos, FormatWindowPlacement(placement));
}

int ShowCommandToApply(const WindowPlacement& placement) {
    // Show command 2 is minimised and 1 is normal; other values, such as 3 for maximised, pass
    // through.
    return placement.showCmd == 2 ? 1 : static_cast<int>(placement.showCmd);
}

BOOL IsWhatsNewDue() {
    // A missing entry reads as 0 and so counts as due, as does any number other than 200.
    return Profile::GetInt(kGeneral, QStringLiteral("WhatsNew"), 0) != 200;
}

void MarkWhatsNewSeen() {
    Profile::WriteInt(kGeneral, QStringLiteral("WhatsNew"), 200);
}

int SoftKeyTipSetting() {
    return Profile::GetInt(kGeneral, QStringLiteral("SoftKeyWarningDialog"), 1) != 0 ? 1 : 0;
}

BOOL AllowMultipleDisplayWindows() {
    return Profile::GetInt(QStringLiteral("Display"), QStringLiteral("AllowMultipleWindows"), 0) != 0;
}

BOOL CanOpenInstrumentWindow(const CDevice& device) {
    return device.DeviceBus != BUS_INVALID;
}

BOOL CanOpenMassStorage(const CDevice& device) {
    if (device.DeviceBus == BUS_INVALID || device.ModelFamily == FAMILY_QUILLON)
        return FALSE;
    // The capability flag is asked only on this family; the remaining ones are allowed without it.
    if (device.ModelFamily == FAMILY_KIVO)
        return device.IsMassStorageCapable != 0;
    return TRUE;
}

BOOL CanOpenFrontPanel(const CDevice& device) {
    if (device.DeviceBus == BUS_INVALID || device.ModelFamily == FAMILY_QUILLON)
        return FALSE;
    // Builds 1 to 35999 are refused; 0 or a negative number means the build is not known and is
    // allowed.
    if (device.ModelFamily == FAMILY_KIVO)
        return device.BuildNumber < 1 || device.BuildNumber >= 36000;
    return TRUE;
}

namespace {
bool BeginsWith(const QString& model, const char* text) {
    return model.indexOf(QLatin1String(text)) == 0;
}
// The first occurrence counts: a model that begins with the text does not hold it further on.
bool HoldsAfterFirst(const QString& model, const char* text) {
    // "HAZU" has "ZU" at 2 and passes; "ZUAZU" has it first at 0 and fails, despite the second
    // one.
    return model.indexOf(QLatin1String(text)) >= 1;
}
QString FrontPanelType(const char* code) {
    return QStringLiteral("QVFrontPanel%1.Document").arg(QLatin1String(code));
}

// Any channel count other than 2, an unknown one included, arrives here as false and gives the
// four-channel panel.
QString ChooseKivoFrontPanel(const QString& model, bool twoChannels) {
    if (BeginsWith(model, "HA")) {
        if (HoldsAfterFirst(model, "ZU"))
            return FrontPanelType(twoChannels ? "HAZu2" : "HAZu4");
        return FrontPanelType(twoChannels ? "HA2" : "HA4");
    }
    if (BeginsWith(model, "BR")) {
        if (HoldsAfterFirst(model, "ZO"))
            return FrontPanelType(twoChannels ? "BRZo2" : "BRZo4");
        return FrontPanelType(twoChannels ? "BR2" : "BR4");
    }
    // Tested after the HA and BR prefixes but before FW, so a model "FWZY" gets the FP panel, not
    // FW.
    if (HoldsAfterFirst(model, "ZY"))
        return FrontPanelType("FP");
    if (BeginsWith(model, "FW"))
        return FrontPanelType("FW");
    return FrontPanelType("OS");
}

QString ChooseClassicFrontPanel(const QString& model) {
    if (BeginsWith(model, "YT")) {
        // "YT54A" matches the list and gives YT; "YT60" matches none and gives YP.
        for (const char* prefix : {"YT40", "YT51", "YT52", "YT53", "YT54", "YT55"}) {
            if (BeginsWith(model, prefix))
                return FrontPanelType("YT");
        }
        return FrontPanelType("YP");
    }
    if (BeginsWith(model, "DU") || BeginsWith(model, "GV"))
        return FrontPanelType("DU");
    if (BeginsWith(model, "YS"))
        return FrontPanelType("YS");
    // The three RKA tests must stay in this order, as each later prefix also fits the earlier
    // models: "RKA-1" gives RKA, "RKA-2" gives RKP and "RKA2" gives RKM.
    if (BeginsWith(model, "RKA-1"))
        return FrontPanelType("RKA");
    if (BeginsWith(model, "RKA-"))
        return FrontPanelType("RKP");
    if (BeginsWith(model, "RKA"))
        return FrontPanelType("RKM");
    // The first '4' must be the fourth character: "R804" gives R8x4, while "R8414" has its first
    // one at index 2 and gives R8x2.
    if (BeginsWith(model, "R8"))
        return FrontPanelType(model.indexOf(QLatin1Char('4')) == 3 ? "R8x4" : "R8x2");
    if (BeginsWith(model, "YC"))
        return FrontPanelType("YC");
    return FrontPanelType("DU");
}
} // namespace

// The channel count matters only for the Kivo family; elsewhere the model text alone decides.
QString ChooseFrontPanelType(int modelFamily, const QString& model, int channels) {
    if (modelFamily == FAMILY_KIVO)
        return ChooseKivoFrontPanel(model, channels == 2);
    return ChooseClassicFrontPanel(model);
}

BOOL CanConvertWaveforms(const CDevice& device) {
    return device.ModelFamily != FAMILY_QUILLON;
}

BOOL CanSetScopeClock(const CDevice& device) {
    return device.DeviceBus != BUS_INVALID;
}

namespace {
// Fixed English names, so the command does not change with the PC's language.
const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
}

QString ClockCommandText(const QDateTime& t) {
    const QDate d = t.date();
    const QTime time = t.time();
    // An invalid date has month 0, which would index before the table; the bound turns it into
    // JAN.
    return QString::asprintf("DATE %d,%s,%d,%d,%d,%d", d.day(), kMonths[qBound(1, d.month(), 12) - 1],
                             d.year(), time.hour(), time.minute(), time.second());
}

BOOL SendClockCommand(CDevice& device, const QDateTime& t) {
    // The text goes in as an argument of "%s", so it is never read as a format itself. The
    // temporary byte array lives until the call returns.
    return device.WriteString("%s", ClockCommandText(t).toLatin1().constData()) != 0;
}
