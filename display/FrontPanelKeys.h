// The key tables of the front panels whose keys are separate buttons, and the rules by which such a panel
// is built for an instrument: which control each row hides, which it turns into a coloured key.
//
// Nine families share one design; they differ in which controls their tables hold, a few key codes and
// colours, the keys' font and text colour, and the hiding rules. The tables are made once, from the
// fullest one (YC) and the differences of each family, so a difference is stated once.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

// A colour as the instrument's key tables hold it: red in the low byte, then green, then blue.
using KeyColor = uint32_t;
constexpr KeyColor MakeKeyColor(int r, int g, int b) {
    return KeyColor(r & 0xff) | (KeyColor(g & 0xff) << 8) | (KeyColor(b & 0xff) << 16);
}

// One row: the control, the instrument's key number, whether the panel hides the control when it is
// built, whether it is a knob, and the key's face colour (not used for knobs). A row of control id 0 ends
// the table.
struct FrontPanelKey {
    int nID;
    int nKeyCode;
    int bHidden;
    int bKnob;
    KeyColor crFace;
};

enum class KeyPanelFamily { R8x2, R8x4, RKA, RKP, YC, YP, YS, YT, DU };

// What sets one family's panel apart, beside its table.
struct KeyPanelStyle {
    const char* code; // "R8x2"
    int fontHeight;
    int fontWeight;
    KeyColor crText;
    bool customRule;            // the Custom key shows only with the "ZKM" option
    QList<int> twoChannelHides; // hidden on two-channel instruments
};

// The controls the panels treat specially.
enum : int {
    IDC_KEY_CUSTOM = 1283,
    IDC_LABEL_CUSTOM = 1287,
    IDC_KEY_SECRET = 1124,
    IDC_LABEL_SECRET = 1288,
    IDC_KNOB_FIRST = 1186,
    IDC_KNOB_LAST = 1198,
};

// The family's table, the zero row at its end included.
const std::vector<FrontPanelKey>& KeyTableOf(KeyPanelFamily family);
const KeyPanelStyle& KeyPanelStyleOf(KeyPanelFamily family);
// The nine families, in a fixed order.
const QList<KeyPanelFamily>& KeyPanelFamilies();

// The key code of the first row of that control and, through knob, its knob flag; -1 (knob untouched)
// when the zero row comes first. Control id 0 always gives -1.
int FindKey(const std::vector<FrontPanelKey>& table, int controlId, int* knob);

// The controls of the soft keys 0 to 6, in key order.
int SoftKeyControl(int softKey);

// What building the panel does with one row, for an instrument with these channels and options.
struct KeyRowPlan {
    bool hide = false;   // hide the row's control
    int hideLabel = 0;   // and this label with it (0: none)
    bool attach = false; // make the control a coloured key
};
KeyRowPlan PlanKeyRow(KeyPanelFamily family, const FrontPanelKey& row, int channels, const QString& options,
                      bool secret);
