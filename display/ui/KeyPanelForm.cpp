// The layout of the key-table panels: one map of groups that every family's form is cut from, so that
// a control sits in the same group on every panel and a family's form holds exactly its own controls.
#include "display/ui/KeyPanelForm.h"

#include "display/ui/ColorButton.h"
#include "display/ui/Knob.h"

#include <QFrame>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <set>

namespace {
using F = KeyPanelFamily;

// Builds a key panel by filtering one fixed map of groups through the set of control ids in a
// family's key table. BuildKeyPanelForm collects the ids, PlaceGroup creates the labels, keys and
// knobs of one group, and the lowest edge reached gives the form's height. Positions are pixels
// computed from these constants: a key cell is 12 + 20 + 3 = 35 high, a knob cell 12 + 38 + 3 =
// 53. The widgets are children of the form, which therefore owns them.
enum {
    kKeyWidth = 46,
    kKeyHeight = 20,
    kLabelHeight = 12,
    kCellWidth = 52,
    kKeyCellHeight = kLabelHeight + kKeyHeight + 3,
    kKnobSize = 38,
    kKnobCellHeight = kLabelHeight + kKnobSize + 3,
    kTitleHeight = 15,
};

// One control of the map: its id, the text of the label above it (or null), the label's own id (for
// the labels the panel hides with their keys) and the caption the key carries itself.
struct Item {
    // Becomes the control's object name, and its range decides between key and knob.
    int id;
    const char* label;
    const char* caption = nullptr;
    int labelId = 0;
};

struct Group {
    const char* title;
    // The top left corner on the form and the number of cells in a row. Origins are fixed, so a
    // tall group does not push down the one below it: the keys of a group at y 6 start at 21, and
    // four rows of 35 end at 161, just where the groups at y 160 begin.
    int x, y, columns;
    std::initializer_list<Item> items;
};

// The order of items is the order on the panel, and an item the family lacks leaves no gap because
// the next one moves up. Several ids share a label, such as the two Timebase keys; the family's
// table decides which of them appear. An id that is in a key table but not in this map gets no
// control.
const Group kGroups[] = {
    {"Menu",
     8,
     6,
     1,
     {{1048, nullptr},
      {1053, nullptr},
      {1059, nullptr},
      {1063, nullptr},
      {1067, nullptr},
      {1071, nullptr},
      {1074, nullptr},
      {1034, "Return"}}},
    {"Functions",
     72,
     6,
     5,
     {{1098, "Display"},
      {1100, "Utilities"},
      {1102, "Store"},
      {1104, "Recall"},
      {1105, "Cursor"},
      {1106, "Panel"},
      {1107, "Status"},
      {1096, "Math Setup"},
      {1108, "Clear"},
      {1110, "Hcpy"},
      {1112, "AutoSetup"},
      {1115, "Persist"},
      {1119, "Full Screen"},
      {1116, "Save"},
      {1120, "Measure"},
      {1284, "Help"},
      {1285, "Menu Off"},
      {1311, "Default"},
      {1312, "Pass/Fail"},
      {1286, "Zoom", nullptr, 1287},
      {1283, "Custom", nullptr, 1287},
      {1124, "Secret", nullptr, 1288}}},
    {"Horizontal and trigger",
     344,
     6,
     4,
     {{1035, "Timebase"},
      {1306, "Timebase"},
      {1036, "Trigger"},
      {1041, "Trigger"},
      {1037, "Single"},
      {1038, "Normal"},
      {1039, "Auto"},
      {1040, "Stop"},
      {1043, "Zero"},
      {1189, "T/Div"},
      {1190, "Delay"},
      {1188, "Level"}}},
    {"Vertical",
     72,
     160,
     5,
     {{1046, "Channel", "1"},
      {1050, "Channel", "2"},
      {1051, "Channel", "3"},
      {1055, "Channel", "4"},
      {1056, "Find"},
      {1057, "Var"},
      {1058, "Coupling"},
      {1060, "Bandwidth"},
      {1061, "Math", "A"},
      {1065, "Math", "B"},
      {1069, "Math", "C"},
      {1072, "Math", "D"},
      {1076, "Setup"},
      {1077, "Setup"},
      {1186, "Offset"},
      {1187, "V/Div"},
      {1197, "Offset"},
      {1198, "V/Div"}}},
    {"Math and zoom",
     344,
     160,
     4,
     {{1079, "Trace", "A"},
      {1083, "Trace", "B"},
      {1087, "Trace", "C"},
      {1089, "Trace", "D"},
      {1281, "Trace", "A"},
      {1282, "Trace", "B"},
      {1268, "Trace", "C"},
      {1269, "Trace", "D"},
      {1092, "ABCD"},
      {1094, "Reset"},
      {1191, "VPos"},
      {1192, "VMag"},
      {1193, "HPos"},
      {1194, "HMag"},
      {1195, "Select"},
      {1196, "Adjust"}}},
};

// The YP instrument has no keys for these, though its table names them.
bool FormLacks(F family, int id) {
    static const std::set<int> yp{1116, 1119, 1120, 1284, 1285, 1312};
    return family == F::YP && yp.count(id) != 0;
}

QLabel* AddLabel(QWidget* form, const QString& text, const QRect& where, int id) {
    auto* label = new QLabel(text, form);
    // Id 0 means the label has no object name, so it can't be looked up by number.
    if (id)
        label->setObjectName(QString::number(id));
    label->setGeometry(where);
    label->setAlignment(Qt::AlignCenter);
    QFont small = label->font();
    small.setPixelSize(9);
    label->setFont(small);
    // A click on a label belongs to the panel itself, as on the instrument.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Lays one group out: its keys in rows of columns, then its knobs in rows below; returns its bottom.
int PlaceGroup(QWidget* form, const Group& group, F family, const std::set<int>& controls) {
    // Keys and knobs are split first because their cells differ in height; the order within each
    // list stays that of the map.
    std::vector<Item> keys, knobs;
    for (const Item& item : group.items) {
        if (!controls.count(item.id) || FormLacks(family, item.id))
            continue;
        (item.id >= IDC_KNOB_FIRST && item.id <= IDC_KNOB_LAST ? knobs : keys).push_back(item);
    }
    // An empty group gets no title or line, and returning its own top adds no height for controls.
    if (keys.empty() && knobs.empty())
        return group.y;
    const int width = group.columns * kCellWidth;
    AddLabel(form, QString::fromLatin1(group.title), QRect(group.x, group.y, width, kTitleHeight - 3), 0)
        ->setStyleSheet(QStringLiteral("font-weight: bold"));
    auto* line = new QFrame(form);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The line is 6 shorter than the cells, so it ends level with the right edge of the last key,
    // which is 46 wide in a cell of 52.
    line->setGeometry(group.x, group.y + kTitleHeight - 3, width - 6, 2);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    int y = group.y + kTitleHeight;
    for (size_t i = 0; i < keys.size(); ++i) {
        const Item& item = keys[i];
        // With 5 columns, key 7 lands in column 2 of row 1: 104 to the right and 35 down from the
        // first.
        const int x = group.x + int(i % group.columns) * kCellWidth;
        const int top = y + int(i / group.columns) * kKeyCellHeight;
        if (item.label)
            AddLabel(form, QString::fromLatin1(item.label), QRect(x, top, kKeyWidth, kLabelHeight),
                     item.labelId);
        auto* key = new CColorButton(form);
        key->setObjectName(QString::number(item.id));
        // The label's height is left free even when there is no label, so keys in a row stay
        // level.
        key->setGeometry(x, top + kLabelHeight, kKeyWidth, kKeyHeight);
        if (item.caption)
            key->setText(QString::fromLatin1(item.caption));
        // Tab can reach the key, but a click does not take the focus.
        key->setFocusPolicy(Qt::TabFocus);
    }
    // Rounds up to whole rows: 7 keys in 5 columns take (7 + 4) / 5 = 2 rows, so the knobs start
    // 70 lower.
    if (!keys.empty())
        y += int((keys.size() + group.columns - 1) / group.columns) * kKeyCellHeight;
    for (size_t i = 0; i < knobs.size(); ++i) {
        const Item& item = knobs[i];
        const int x = group.x + int(i % group.columns) * kCellWidth;
        const int top = y + int(i / group.columns) * kKnobCellHeight;
        AddLabel(form, QString::fromLatin1(item.label), QRect(x, top, kKeyWidth, kLabelHeight), 0);
        auto* knob = new CKnob(form);
        knob->setObjectName(QString::number(item.id));
        // Centres the knob under its label: (46 - 38) / 2 = 4 in from the left of the cell.
        knob->setGeometry(x + (kKeyWidth - kKnobSize) / 2, top + kLabelHeight, kKnobSize, kKnobSize);
    }
    if (!knobs.empty())
        y += int((knobs.size() + group.columns - 1) / group.columns) * kKnobCellHeight;
    return y;
}
} // namespace

QSize BuildKeyPanelForm(QWidget* form, KeyPanelFamily family) {
    // A set, so an id that stands in several rows of the table still makes one control. Rows with
    // id 0 are skipped.
    std::set<int> controls;
    for (const FrontPanelKey& row : KeyTableOf(family)) {
        if (row.nID)
            controls.insert(row.nID);
    }
    int bottom = 0, right = 0;
    for (const Group& group : kGroups) {
        bottom = std::max(bottom, PlaceGroup(form, group, family, controls));
        // Counts empty groups too, so the form's width is the same for every family: 344 + 4 * 52
        // + 4 = 556.
        right = std::max(right, group.x + group.columns * kCellWidth);
    }
    return QSize(right + 4, bottom + 8);
}
