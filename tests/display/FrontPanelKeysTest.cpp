// The key tables of the key-table front panels and the rules that build a panel from them.
#include "display/FrontPanelKeys.h"

#include <gtest/gtest.h>

#include <set>

namespace {
using F = KeyPanelFamily;

// The closing row, whose nID is 0, is left out, and a control listed twice collapses into one
// entry. That makes the size of the set usable as a check for doubles.
std::set<int> Controls(F f) {
    std::set<int> ids;
    for (const FrontPanelKey& row : KeyTableOf(f)) {
        if (row.nID)
            ids.insert(row.nID);
    }
    return ids;
}

// Unlike FindKey, this walks the whole table and does not stop at the zero row. The result points
// into the table that KeyTableOf hands out, so it holds only while that table stays in place; it
// is null when the family lacks the control.
const FrontPanelKey* Row(F f, int id) {
    for (const FrontPanelKey& row : KeyTableOf(f)) {
        if (row.nID == id)
            return &row;
    }
    return nullptr;
}

// The first set is taken by value, so the caller's copy keeps its ids. An id that is not in it is
// passed over silently: a mistyped number in a list of differences shows up only through the
// comparison that follows.
std::set<int> Minus(std::set<int> a, const std::set<int>& b) {
    for (int id : b)
        a.erase(id);
    return a;
}
} // namespace

TEST(KeyTables, RowCountsEndingsKnobsAndNoDoubles) {
    // The counts include the closing zero row: 59 rows for YC mean 58 controls.
    const struct {
        F family;
        size_t rows;
    } cases[] = {{F::YC, 59}, {F::RKA, 59}, {F::YS, 59}, {F::R8x4, 56}, {F::R8x2, 55},
                 {F::YT, 48}, {F::RKP, 55}, {F::YP, 55}, {F::DU, 55}};
    for (const auto& c : cases) {
        const auto& table = KeyTableOf(c.family);
        const char* code = KeyPanelStyleOf(c.family).code;
        // This has to be an ASSERT, because back() on an empty table would be undefined.
        ASSERT_EQ(table.size(), c.rows) << code;
        const FrontPanelKey& last = table.back();
        EXPECT_TRUE(last.nID == 0 && last.nKeyCode == 0 && last.bHidden == 0 && last.bKnob == 0 &&
                    last.crFace == 0)
            << code;
        // With 59 rows, 58 different ids are expected. One id used twice, or a second zero row,
        // leaves 57.
        EXPECT_EQ(Controls(c.family).size(), c.rows - 1) << code << ": a control twice";
        for (const FrontPanelKey& row : table) {
            if (row.nID) {
                // The check works both ways: a row from 1186 to 1198, both ends included, must
                // carry the knob flag, and a row outside that range must not.
                EXPECT_EQ(row.bKnob != 0, row.nID >= 1186 && row.nID <= 1198) << code << " " << row.nID;
            }
        }
    }
}

TEST(KeyTables, EachFamilyDiffersFromYcAsItsInstrumentDoes) {
    const std::set<int> yc = Controls(F::YC);
    EXPECT_EQ(Controls(F::RKA), yc);
    EXPECT_EQ(Controls(F::YS), yc);
    // The row counts above agree with these differences: 58 controls less 3 gives the 55 of R8x4,
    // and those less 6 plus 5 give the 54 of R8x2. Changing a table means changing both tests.
    EXPECT_EQ(Controls(F::R8x4), Minus(yc, {1115, 1119, 1283}));
    std::set<int> r8x2 = Minus(Controls(F::R8x4), {1051, 1055, 1061, 1065, 1069, 1072});
    r8x2.insert({1058, 1060, 1077, 1197, 1198});
    EXPECT_EQ(Controls(F::R8x2), r8x2);
    EXPECT_EQ(Controls(F::YT), Minus(yc, {1056, 1057, 1061, 1065, 1069, 1072, 1076, 1092, 1104, 1119, 1283}));
    EXPECT_EQ(Controls(F::YP), Controls(F::RKP));
    EXPECT_EQ(Controls(F::DU), Controls(F::RKP));
    // RKP is not derived from YC here. It is sampled by ids it must have and ids it must lack, so
    // a change to an id outside both lists goes unnoticed by these loops.
    for (int id : {1041, 1116, 1120, 1268, 1269, 1281, 1282, 1284, 1285, 1286, 1306, 1311, 1312, 1196})
        EXPECT_TRUE(Controls(F::RKP).count(id)) << id;
    for (int id : {1035, 1036, 1056, 1057, 1061, 1104, 1105, 1283, 1197})
        EXPECT_FALSE(Controls(F::RKP).count(id)) << id;
}

TEST(KeyTables, CodesAndColoursThatDependOnTheFamily) {
    const KeyColor grey = MakeKeyColor(192, 192, 192), dark = MakeKeyColor(96, 96, 96);
    // The rows pair families that disagree on one control: 1102 sends 12 in YC but 72 in YT, and
    // in RKP it sends 72 with a grey face instead of a dark one.
    const struct {
        F family;
        int id;
        int code;
        KeyColor face;
    } cases[] = {
        {F::YC, 1102, 12, dark},
        {F::R8x2, 1102, 12, dark},
        {F::YT, 1102, 72, dark},
        {F::RKP, 1102, 72, grey},
        {F::RKP, 1286, 75, grey},
        {F::DU, 1286, 75, grey},
        {F::YP, 1286, 11, MakeKeyColor(32, 128, 192)},
        {F::YC, 1107, 14, dark},
        {F::YT, 1107, 14, dark},
        {F::R8x4, 1107, 14, grey},
        {F::RKA, 1061, 43, dark},
        {F::YC, 1061, 43, grey},
        {F::YS, 1283, 73, dark},
        {F::R8x2, 1077, 46, dark},
        {F::R8x2, 1197, 52, grey},
        {F::R8x2, 1198, 50, grey},
        {F::DU, 1037, 25, MakeKeyColor(255, 255, 255)},
        {F::YP, 1268, 57, MakeKeyColor(255, 255, 255)},
        {F::RKP, 1046, 33, MakeKeyColor(255, 255, 0)},
        {F::RKP, 1050, 34, MakeKeyColor(255, 64, 255)},
        {F::DU, 1051, 35, MakeKeyColor(0, 255, 255)},
        {F::YP, 1055, 36, MakeKeyColor(0, 255, 0)},
        {F::YC, 1046, 33, grey},
        {F::YC, 1112, 21, MakeKeyColor(0, 0, 192)},
        {F::RKP, 1115, 71, MakeKeyColor(0, 192, 0)},
        {F::YC, 1124, 17, MakeKeyColor(192, 0, 0)},
        {F::YT, 1112, 21, MakeKeyColor(0, 0, 255)},
        {F::YT, 1115, 71, MakeKeyColor(0, 255, 0)},
        {F::YT, 1124, 17, MakeKeyColor(255, 0, 0)},
    };
    for (const auto& c : cases) {
        const FrontPanelKey* row = Row(c.family, c.id);
        ASSERT_TRUE(row) << KeyPanelStyleOf(c.family).code << " " << c.id;
        EXPECT_EQ(row->nKeyCode, c.code) << KeyPanelStyleOf(c.family).code << " " << c.id;
        EXPECT_EQ(row->crFace, c.face) << KeyPanelStyleOf(c.family).code << " " << c.id;
    }
    // A control has the same code in every table that has it, but for 1102 and 1286.
    for (int id : Controls(F::YC)) {
        // Just the ids of YC are compared, so a control such as 1197, which YC lacks, is not
        // covered. For the same reason 1286 needs no exception below, although it is 75 in RKP and
        // 11 in YP.
        for (F f : KeyPanelFamilies()) {
            if (const FrontPanelKey* row = Row(f, id); row && id != 1102) {
                EXPECT_EQ(row->nKeyCode, Row(F::YC, id)->nKeyCode) << KeyPanelStyleOf(f).code << " " << id;
            }
        }
    }
}

TEST(KeyTables, OnlyYsHidesAndItHidesTimebaseTriggerAndChannels) {
    std::set<int> hidden;
    for (const FrontPanelKey& row : KeyTableOf(F::YS)) {
        if (row.bHidden)
            hidden.insert(row.nID);
    }
    // The whole set is compared, so one flag too many fails like one too few. A flag on the
    // closing row would put a 0 into the set and fail too.
    EXPECT_EQ(hidden, std::set<int>({1035, 1036, 1037, 1038, 1039, 1040, 1043, 1046, 1050, 1051, 1055, 1056,
                                     1057, 1061, 1065, 1069, 1072, 1076, 1186, 1187, 1188, 1189, 1190}));
    for (F f : KeyPanelFamilies()) {
        if (f == F::YS)
            continue;
        for (const FrontPanelKey& row : KeyTableOf(f))
            EXPECT_EQ(row.bHidden, 0) << KeyPanelStyleOf(f).code << " " << row.nID;
    }
}

TEST(KeyTables, FindKeyStopsAtTheZeroRow) {
    // 7 is a value FindKey does not write in these calls, so finding it unchanged after a miss
    // proves that the knob flag is stored only on a hit.
    int knob = 7;
    EXPECT_EQ(FindKey(KeyTableOf(F::YC), 1124, &knob), 17);
    EXPECT_EQ(knob, 0);
    EXPECT_EQ(FindKey(KeyTableOf(F::YC), 1186, &knob), 51);
    EXPECT_EQ(knob, 1);
    knob = 7;
    // Id 0 counts as not found although the table does hold a row with that id.
    EXPECT_EQ(FindKey(KeyTableOf(F::YC), 0, &knob), -1);
    EXPECT_EQ(FindKey(KeyTableOf(F::YC), 1197, &knob), -1); // only R8x2 has it
    EXPECT_EQ(FindKey(KeyTableOf(F::YC), 1288, &knob), -1); // a label
    EXPECT_EQ(knob, 7);
    // The row for 1053 lies behind the zero row, so it must not be found even though its id
    // matches.
    const std::vector<FrontPanelKey> cut{{1048, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1053, 1, 0, 0, 0}};
    EXPECT_EQ(FindKey(cut, 1053, &knob), -1);
    // Soft keys 0 to 6 have their own index as key code, so SoftKeyControl(3) leads back to 3. The
    // null pointer shows that a caller may leave out the knob flag.
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(FindKey(KeyTableOf(F::DU), SoftKeyControl(k), nullptr), k);
    // An index outside 0 to 6 gives control 0, which FindKey in turn answers with -1.
    EXPECT_EQ(SoftKeyControl(7), 0);
    EXPECT_EQ(SoftKeyControl(-1), 0);
}

TEST(KeyPanelBuild, WhatEachRowBecomes) {
    // Control 1051 is hidden for 2 channels but shown for 1 and for 4, so the rule is not simply
    // "fewer than four". For 1283, RKA needs ZKM in capitals among the options, while YS shows it
    // with none. Control 1124 depends on the secret flag, not on the options. Where 1283 or 1124
    // is hidden, its label, 1287 or 1288, goes with it. The knobs 1186 and 1198 are not attached
    // even when they are shown.
    const struct {
        F family;
        int id;
        int channels;
        const char* options;
        bool secret;
        bool hide;
        int label;
        bool attach;
    } cases[] = {
        {F::YC, 1051, 2, "", false, true, 0, false},
        {F::YC, 1055, 2, "", false, true, 0, false},
        {F::YC, 1051, 4, "", false, false, 0, true},
        {F::YC, 1051, 1, "", false, false, 0, true},
        {F::YS, 1051, 4, "", false, true, 0, true}, // hidden by its flag, still a coloured key
        {F::YS, 1069, 2, "", false, true, 0, false},
        {F::YS, 1186, 4, "", false, true, 0, false},
        {F::YC, 1186, 4, "", false, false, 0, false},
        {F::YC, 1283, 4, "", false, true, 1287, false},
        {F::RKA, 1283, 4, "HW,zkm", false, true, 1287, false},
        {F::RKA, 1283, 4, "HW,ZKM,WAV", false, false, 0, true},
        {F::YS, 1283, 4, "", false, false, 0, true},
        {F::YC, 1124, 4, "ZKM", false, true, 1288, false},
        {F::YT, 1124, 4, "", true, false, 0, true},
        {F::DU, 1124, 2, "", true, false, 0, true},
        {F::YP, 1055, 2, "", true, true, 0, false},
        {F::R8x2, 1198, 2, "", false, false, 0, false},
        {F::R8x2, 1034, 2, "", false, false, 0, true},
    };
    for (const auto& c : cases) {
        const FrontPanelKey* row = Row(c.family, c.id);
        ASSERT_TRUE(row) << c.id;
        const KeyRowPlan plan =
            PlanKeyRow(c.family, *row, c.channels, QString::fromLatin1(c.options), c.secret);
        const std::string what = std::string(KeyPanelStyleOf(c.family).code) + " " + std::to_string(c.id);
        EXPECT_EQ(plan.hide, c.hide) << what;
        EXPECT_EQ(plan.hideLabel, c.label) << what;
        EXPECT_EQ(plan.attach, c.attach) << what;
    }
    // The closing row must not be attached to a control, even with four channels and the secret
    // flag set.
    EXPECT_FALSE(PlanKeyRow(F::YC, KeyTableOf(F::YC).back(), 4, "", true).attach);
}
