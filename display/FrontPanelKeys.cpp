// The key tables of the nine key-table front panels, made from the YC table and each family's
// differences, and the rules that build a panel from its table.
#include "display/FrontPanelKeys.h"

#include <algorithm>
#include <array>

namespace {
// Builds each family's key table and decides what a panel does with a row of it. MakeTable takes
// the control ids from ControlsOf, adds code, hide flag and face, and ends the list with a zero
// row. KeyTableOf makes all nine tables on its first call and hands out references to them.
// PlanKeyRow combines a row with its family's style and the instrument's channels and options,
// while FindKey goes from a control id back to its key code.
constexpr KeyColor kLightGrey = MakeKeyColor(192, 192, 192);
constexpr KeyColor kDarkGrey = MakeKeyColor(96, 96, 96);
constexpr KeyColor kWhite = MakeKeyColor(255, 255, 255);

// Every control any family has, with its key code where that is the same in every family. The YC table is
// the first 58 of these, in its order; the rest are the controls only other families have.
struct Control {
    int id;
    int code;
};
constexpr Control kYcControls[] = {
    {1048, 0},  {1053, 1},  {1059, 2},  {1063, 3},  {1067, 4},  {1071, 5},  {1074, 6},  {1034, 10},
    {1035, 28}, {1036, 26}, {1037, 25}, {1038, 24}, {1039, 23}, {1040, 22}, {1043, 27}, {1046, 33},
    {1050, 34}, {1051, 35}, {1055, 36}, {1056, 37}, {1057, 39}, {1061, 43}, {1065, 47}, {1069, 41},
    {1072, 45}, {1076, 42}, {1079, 55}, {1083, 56}, {1087, 57}, {1089, 58}, {1092, 59}, {1094, 54},
    {1096, 53}, {1098, 13}, {1100, 15}, {1102, 12}, {1104, 18}, {1105, 11}, {1106, 16}, {1107, 14},
    {1108, 20}, {1110, 19}, {1112, 21}, {1115, 71}, {1119, 70}, {1124, 17}, {1283, 73}, {1186, 51},
    {1187, 49}, {1188, 31}, {1189, 30}, {1190, 29}, {1191, 65}, {1192, 64}, {1193, 66}, {1194, 63},
    {1195, 7},  {1196, 8},
};
// A code may repeat one from the list above: 1041 and 1036 both carry 26, but no family's table
// holds both of them.
constexpr Control kOtherControls[] = {
    {1041, 26}, {1058, 38}, {1060, 40}, {1077, 46}, {1116, 74}, {1120, 77},
    {1268, 57}, {1269, 58}, {1281, 55}, {1282, 56}, {1284, 79}, {1285, 76},
    {1306, 28}, {1311, 78}, {1312, 80}, {1197, 52}, {1198, 50}, {1286, 75},
};

int CommonCode(int id) {
    for (const Control& c : kYcControls) {
        if (c.id == id)
            return c.code;
    }
    for (const Control& c : kOtherControls) {
        if (c.id == id)
            return c.code;
    }
    return -1;
}

bool IsKnob(int id) {
    return id >= IDC_KNOB_FIRST && id <= IDC_KNOB_LAST;
}

bool In(int id, std::initializer_list<int> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool IsFamily(KeyPanelFamily f, std::initializer_list<KeyPanelFamily> families) {
    return std::find(families.begin(), families.end(), f) != families.end();
}

using F = KeyPanelFamily;

QList<int> YcIds() {
    QList<int> ids;
    for (const Control& c : kYcControls)
        ids << c.id;
    return ids;
}

QList<int> Without(QList<int> ids, std::initializer_list<int> removed) {
    for (int id : removed)
        ids.removeAll(id);
    return ids;
}

// The controls of each table, in table order.
QList<int> ControlsOf(KeyPanelFamily f) {
    switch (f) {
    case F::YC:
    case F::RKA:
    case F::YS:
        return YcIds();
    case F::R8x4:
        return Without(YcIds(), {1115, 1119, 1283});
    case F::R8x2: {
        QList<int> ids = Without(YcIds(), {1115, 1119, 1283, 1051, 1055, 1061, 1065, 1069, 1072});
        const qsizetype knobs = ids.indexOf(IDC_KNOB_FIRST);
        // Each insert goes in at the same index and pushes the earlier one back, so the keys end
        // up as 1058, 1060, 1077, just ahead of knob 1186.
        ids.insert(knobs, 1077);
        ids.insert(knobs, 1060);
        ids.insert(knobs, 1058);
        ids << 1197 << 1198;
        return ids;
    }
    case F::YT:
        return Without(YcIds(), {1056, 1057, 1061, 1065, 1069, 1072, 1076, 1092, 1104, 1119, 1283});
    case F::RKP:
    case F::YP:
    case F::DU: {
        QList<int> ids{1034, 1037, 1038, 1039, 1040, 1043, 1046, 1048, 1050, 1051, 1053,
                       1055, 1059, 1063, 1067, 1071, 1074, 1094, 1096, 1098, 1100, 1102,
                       1106, 1107, 1108, 1110, 1112, 1115, 1119, 1124, 1041, 1116, 1120,
                       1268, 1269, 1281, 1282, 1284, 1285, 1286, 1306, 1311, 1312};
        // Stops at 1196 rather than IDC_KNOB_LAST, because only the R8x2 table holds knobs 1197
        // and 1198.
        for (int id = IDC_KNOB_FIRST; id <= 1196; ++id)
            ids << id;
        return ids;
    }
    }
    return {};
}

// A family's own codes must be tested before the shared ones: 1102 is 12 in the shared list but 72
// for YT, and 1286 is 75 there but 11 for YP.
int CodeIn(KeyPanelFamily f, int id) {
    if (id == 1102 && IsFamily(f, {F::RKP, F::YP, F::DU, F::YT}))
        return 72;
    if (id == 1286 && f == F::YP)
        return 11;
    return CommonCode(id);
}

// The first matching rule wins. 1112, 1115 and 1124 are settled before the RKP, YP and DU branch,
// whose default would turn them light grey. That branch returns in every case, so the dark-grey
// rules below it apply to the other six families only.
KeyColor FaceIn(KeyPanelFamily f, int id) {
    const bool yt = f == F::YT;
    if (id == 1112)
        return yt ? MakeKeyColor(0, 0, 255) : MakeKeyColor(0, 0, 192);
    if (id == 1115)
        return yt ? MakeKeyColor(0, 255, 0) : MakeKeyColor(0, 192, 0);
    if (id == 1124)
        return yt ? MakeKeyColor(255, 0, 0) : MakeKeyColor(192, 0, 0);
    if (IsFamily(f, {F::RKP, F::YP, F::DU})) {
        if (In(id, {1037, 1038, 1039, 1040, 1043, 1094, 1108, 1110, 1268, 1269, 1281, 1282}))
            return kWhite;
        switch (id) {
        case 1046:
            return MakeKeyColor(255, 255, 0);
        case 1050:
            return MakeKeyColor(255, 64, 255);
        case 1051:
            return MakeKeyColor(0, 255, 255);
        case 1055:
            return MakeKeyColor(0, 255, 0);
        case 1286:
            return f == F::YP ? MakeKeyColor(32, 128, 192) : kLightGrey;
        default:
            return kLightGrey;
        }
    }
    if (In(id, {1035, 1036, 1076, 1077, 1096, 1098, 1100, 1102, 1104, 1105, 1106}))
        return kDarkGrey;
    if (id == 1107 && IsFamily(f, {F::RKA, F::YC, F::YS, F::YT}))
        return kDarkGrey;
    if (In(id, {1061, 1065, 1069, 1072}) && f == F::RKA)
        return kDarkGrey;
    if (id == 1283)
        return kDarkGrey;
    return kLightGrey;
}

bool HiddenIn(KeyPanelFamily f, int id) {
    if (f != F::YS)
        return false;
    return In(id, {1035, 1036, 1037, 1038, 1039, 1040, 1043, 1046, 1050, 1051, 1055, 1056,
                   1057, 1061, 1065, 1069, 1072, 1076, 1186, 1187, 1188, 1189, 1190});
}

std::vector<FrontPanelKey> MakeTable(KeyPanelFamily f) {
    std::vector<FrontPanelKey> table;
    for (int id : ControlsOf(f)) {
        table.push_back({id, CodeIn(f, id), HiddenIn(f, id) ? 1 : 0, IsKnob(id) ? 1 : 0,
                         IsKnob(id) ? kLightGrey : FaceIn(f, id)});
    }
    table.push_back({0, 0, 0, 0, 0});
    return table;
}

const QList<KeyPanelFamily> kFamilies{F::R8x2, F::R8x4, F::RKA, F::RKP, F::YC, F::YP, F::YS, F::YT, F::DU};

// Indexed by the enum's value, so the rows must stay in the order of KeyPanelFamily; the code
// string is not checked against it.
const KeyPanelStyle kStyles[] = {
    {"R8x2", 12, 700, MakeKeyColor(0, 0, 192), true, {1051, 1055}},
    {"R8x4", 12, 700, MakeKeyColor(0, 0, 192), true, {1051, 1055}},
    {"RKA", 12, 700, MakeKeyColor(0, 0, 192), true, {1051, 1055}},
    {"RKP", 10, 400, MakeKeyColor(0, 0, 0), true, {1051, 1055}},
    {"YC", 10, 400, MakeKeyColor(0, 0, 0), true, {1051, 1055}},
    {"YP", 10, 400, MakeKeyColor(0, 0, 0), false, {1051, 1055}},
    {"YS", 12, 700, MakeKeyColor(0, 0, 192), false, {1051, 1055, 1069, 1072}},
    {"YT", 12, 700, MakeKeyColor(0, 0, 192), false, {1051, 1055}},
    {"DU", 10, 400, MakeKeyColor(0, 0, 0), true, {1051, 1055}},
};
} // namespace

const QList<KeyPanelFamily>& KeyPanelFamilies() {
    return kFamilies;
}

const std::vector<FrontPanelKey>& KeyTableOf(KeyPanelFamily family) {
    static const std::array<std::vector<FrontPanelKey>, 9> tables = [] {
        std::array<std::vector<FrontPanelKey>, 9> made;
        // Each table is stored under its enum value, so the order of kFamilies does not matter
        // here, but a family left out of it would get an empty table without even the zero row.
        for (KeyPanelFamily f : kFamilies)
            made[size_t(f)] = MakeTable(f);
        return made;
    }();
    return tables[size_t(family)];
}

const KeyPanelStyle& KeyPanelStyleOf(KeyPanelFamily family) {
    return kStyles[size_t(family)];
}

// Hidden rows and knobs match like any other row. knob may be null when the caller needs the code
// alone.
int FindKey(const std::vector<FrontPanelKey>& table, int controlId, int* knob) {
    for (const FrontPanelKey& row : table) {
        if (row.nID == 0)
            break;
        if (row.nID == controlId) {
            if (knob)
                *knob = row.bKnob;
            return row.nKeyCode;
        }
    }
    return -1;
}

// Gives 0 for a number outside 0 to 6, such as the -1 of SoftKeyFromPoint; FindKey answers -1 for
// 0, so a press beside the keys stays no key.
int SoftKeyControl(int softKey) {
    static constexpr int kSoftKeys[7] = {1048, 1053, 1059, 1063, 1067, 1071, 1074};
    return softKey >= 0 && softKey < 7 ? kSoftKeys[softKey] : 0;
}

// Takes the rules in order, and the later hide rules return before attach is set. For YC with two
// channels, row 1051 is hidden and not attached; with four channels it is attached only. For YS
// with four channels the same row is both hidden and attached.
KeyRowPlan PlanKeyRow(KeyPanelFamily family, const FrontPanelKey& row, int channels, const QString& options,
                      bool secret) {
    KeyRowPlan plan;
    // Only the YS table sets hide flags; its hidden keys are still made coloured keys below.
    if (family == F::YS && row.bHidden)
        plan.hide = true;
    // Comes after the hide flag so that a YS knob such as 1186 is still hidden, though knobs never
    // become coloured keys.
    if (row.bKnob || row.nID == 0)
        return plan;
    const KeyPanelStyle& style = KeyPanelStyleOf(family);
    if (channels == 2 && style.twoChannelHides.contains(row.nID)) {
        plan.hide = true;
        return plan;
    }
    // The option text is searched case-sensitively. Only the YC and RKA tables hold this key and
    // have customRule set; YS holds it too but keeps it whatever the options.
    if (style.customRule && row.nID == IDC_KEY_CUSTOM && !options.contains(QLatin1String("ZKM"))) {
        plan.hide = true;
        plan.hideLabel = IDC_LABEL_CUSTOM;
        return plan;
    }
    if (row.nID == IDC_KEY_SECRET && !secret) {
        plan.hide = true;
        plan.hideLabel = IDC_LABEL_SECRET;
        return plan;
    }
    plan.attach = true;
    return plan;
}
