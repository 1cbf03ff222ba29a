// The main window's rules without a window: the stored placement text, when What's New is due, the
// enable rules of its commands by the active instrument, and the clock command.
#include "shell/MainFrameRules.h"

#include "comm/NetworkDevice.h"
#include "framework/Profile.h"
#include "support/TestProfile.h"

#include "QtTestSupport.h"

#include <gtest/gtest.h>

TEST(WindowPlacementText, ReadsTenNumbersAndWritesThemBackTheSame) {
    const struct {
        const char* text;
        bool read;
        const char* written; // what the placement read is written as (null: the text itself)
    } cases[] = {
        {"0,1,-1,-1,-1,-1,0,0,1128,774", true, nullptr},
        {"2,3,-1,-1,-8,-8,120,80,900,700", true, nullptr},
        {"0,1,-32000,-32000,-1,-1,-5,-30,1920,1050", true, nullptr},
        // The scanner's ways: blanks before a number, a plus sign, text after the tenth number.
        {" 0, 1,-1,-1,-1,-1, 0,+10,800,600", true, "0,1,-1,-1,-1,-1,0,10,800,600"},
        {"0,1,-1,-1,-1,-1,0,0,1128,774,99,junk", true, "0,1,-1,-1,-1,-1,0,0,1128,774"},
        // An unsigned field takes a minus sign by wrapping, as the C library's %u does.
        {"-1,1,-1,-1,-1,-1,0,0,10,10", true, "4294967295,1,-1,-1,-1,-1,0,0,10,10"},
        // Positions beyond the window system's 16-bit coordinates are clamped to them, so that no
        // rectangle made of them overflows.
        {"0,1,-1,-1,-1,-1,-2147483648,0,2147483647,5", true, "0,1,-1,-1,-1,-1,-32768,0,32767,5"},
        {"0,1,-40000,2147483647,-2147483648,32768,-32768,-32769,32767,40000", true,
         "0,1,-32768,32767,-32768,32767,-32768,-32768,32767,32767"},
        // Fewer than ten readable numbers: nothing is taken.
        {"0,1,-1,-1,-1,-1,0,0,1128", false, nullptr},
        {"", false, nullptr},
        {"0;1;-1;-1;-1;-1;0;0;1128;774", false, nullptr},
        {"0,1,-1,-1,-1,-1,0,0,1128.5,774", false, nullptr},
        {"0,1,-1,-1,-1,-1,0,x,1128,774", false, nullptr},
        {"0,1,-1,-1,-1,-1,0,0,99999999999,774", false, nullptr},
        {"0,1,-1,-1,-1,-1,0,0,1128,", false, nullptr},
    };
    for (const auto& c : cases) {
        WindowPlacement p;
        p.left = 4242; // a failed read leaves the placement as it was
        EXPECT_EQ(ParseWindowPlacement(QString::fromLatin1(c.text), p) != FALSE, c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(FormatWindowPlacement(p), QString::fromLatin1(c.written ? c.written : c.text))
                << c.text;
        } else {
            EXPECT_EQ(p.left, 4242) << c.text;
        }
    }
}

TEST(WindowPlacementText, AnEmptyProfileValueMeansNormalAtTheTopLeft) {
    TestProfile profile;
    WindowPlacement p;
    ASSERT_TRUE(ReadWindowPlacementProfile(p));
    EXPECT_EQ(p, WindowPlacement());
    EXPECT_EQ(p.showCmd, 1u);
    EXPECT_EQ(QRect(QPoint(p.left, p.top), QPoint(p.right - 1, p.bottom - 1)), QRect(0, 0, 1128, 774));

    Profile::WriteString("Settings", "WindowPos", "0,1,-1,-1,-1,-1,0,0,1128");
    EXPECT_FALSE(ReadWindowPlacementProfile(p));

    WindowPlacement maximised;
    maximised.flags = WPF_RESTORETOMAXIMIZED;
    maximised.showCmd = 3;
    maximised.left = 30;
    WriteWindowPlacementProfile(maximised);
    EXPECT_EQ(Profile::GetString("Settings", "WindowPos"), "2,3,-1,-1,-1,-1,30,0,1128,774");
    ASSERT_TRUE(ReadWindowPlacementProfile(p));
    EXPECT_EQ(p, maximised);
}

TEST(WindowPlacementText, AMinimisedWindowComesBackNormal) {
    for (unsigned stored : {0u, 1u, 2u, 3u}) {
        WindowPlacement p;
        p.showCmd = stored;
        EXPECT_EQ(ShowCommandToApply(p), stored == 2 ? 1 : int(stored));
    }
}

TEST(WhatsNew, IsDueExactlyWhileTheStoredValueIsNot200) {
    const struct {
        const char* stored; // null: no value
        bool due;
    } cases[] = {{nullptr, true}, {"0", true}, {"199", true}, {"200", false}, {"201", true}, {"new", true}};
    for (const auto& c : cases) {
        TestProfile profile;
        if (c.stored)
            Profile::WriteString("General", "WhatsNew", c.stored);
        EXPECT_EQ(IsWhatsNewDue() != FALSE, c.due) << (c.stored ? c.stored : "(none)");
        MarkWhatsNewSeen();
        EXPECT_FALSE(IsWhatsNewDue());
        EXPECT_EQ(Profile::GetInt("General", "WhatsNew", 0), 200);
    }
}

TEST(MainFrameSettings, SoftKeyTipAndMultipleDisplays) {
    TestProfile profile;
    EXPECT_EQ(SoftKeyTipSetting(), 1);
    EXPECT_FALSE(AllowMultipleDisplayWindows());
    Profile::WriteInt("General", "SoftKeyWarningDialog", 0);
    Profile::WriteInt("Display", "AllowMultipleWindows", 1);
    EXPECT_EQ(SoftKeyTipSetting(), 0);
    EXPECT_TRUE(AllowMultipleDisplayWindows());
    Profile::WriteInt("General", "SoftKeyWarningDialog", 7);
    EXPECT_EQ(SoftKeyTipSetting(), 1);
}

TEST(MainFrameEnableRules, ByBusKindFamilyMassStorageAndBuildNumber) {
    // Columns: the instrument windows (terminal, display, panel and trace list), mass storage, front
    // panel, the conversions, the clock.
    const struct {
        int bus, family, massStorage, build;
        bool windows, massStorageExplorer, frontPanel, conversions, clock;
    } cases[] = {
        // No instrument chosen: only the conversions (they work on files) stay.
        {BUS_INVALID, FAMILY_UNKNOWN, 1, -1, false, false, false, true, false},
        {BUS_INVALID, FAMILY_CLASSIC, 1, -1, false, false, false, true, false},
        {BUS_INVALID, FAMILY_KIVO, 1, 40000, false, false, false, true, false},
        {BUS_INVALID, FAMILY_QUILLON, 1, -1, false, false, false, false, false},
        // Not identified yet, classic, the local pseudo-device.
        {BUS_NET, FAMILY_UNKNOWN, 0, -1, true, true, true, true, true},
        {BUS_NET, FAMILY_CLASSIC, 0, -1, true, true, true, true, true},
        {BUS_GPIB0, FAMILY_CLASSIC, 1, 0, true, true, true, true, true},
        {BUS_RS232, FAMILY_LOCAL, 0, 35999, true, true, true, true, true},
        // Kivo: mass storage follows the capability, the front panel the build number.
        {BUS_NET, FAMILY_KIVO, 1, 35999, true, true, false, true, true},
        {BUS_NET, FAMILY_KIVO, 0, 36000, true, false, true, true, true},
        {BUS_NET, FAMILY_KIVO, 1, 0, true, true, true, true, true},
        {BUS_NET, FAMILY_KIVO, 1, -1, true, true, true, true, true},
        {BUS_NET_VXI11, FAMILY_KIVO, 0, 1, true, false, false, true, true},
        // Quillon: no mass storage, no front panel, no conversions, whatever else.
        {BUS_NET, FAMILY_QUILLON, 1, 36000, true, false, false, false, true},
        {BUS_GPIB3, FAMILY_QUILLON, 0, -1, true, false, false, false, true},
    };
    for (const auto& c : cases) {
        CNetworkDevice device(c.bus, QStringLiteral("192.0.2.1"), QString());
        device.ModelFamily = c.family;
        device.IsMassStorageCapable = c.massStorage;
        device.BuildNumber = c.build;
        const std::string row = QStringLiteral("bus %1 family %2 mass storage %3 build %4")
                                    .arg(c.bus)
                                    .arg(c.family)
                                    .arg(c.massStorage)
                                    .arg(c.build)
                                    .toStdString();
        EXPECT_EQ(CanOpenInstrumentWindow(device) != FALSE, c.windows) << row;
        EXPECT_EQ(CanOpenMassStorage(device) != FALSE, c.massStorageExplorer) << row;
        EXPECT_EQ(CanOpenFrontPanel(device) != FALSE, c.frontPanel) << row;
        EXPECT_EQ(CanConvertWaveforms(device) != FALSE, c.conversions) << row;
        EXPECT_EQ(CanSetScopeClock(device) != FALSE, c.clock) << row;
    }
}

TEST(ClockCommand, DayMonthNameYearAndTimeWithoutLeadingZeros) {
    EXPECT_EQ(ClockCommandText(QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9))), "DATE 5,MAR,2009,14,7,9");
    EXPECT_EQ(ClockCommandText(QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0))), "DATE 31,DEC,1999,0,0,0");
    EXPECT_EQ(ClockCommandText(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))),
              "DATE 29,FEB,2024,23,59,59");
    const char* months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(ClockCommandText(QDateTime(QDate(2010, m, 1), QTime(1, 2, 3))),
                  QStringLiteral("DATE 1,%1,2010,1,2,3").arg(QLatin1String(months[m - 1])));
    }
}

TEST(FrontPanelChoice, ByFamilyModelAndChannels) {
    const struct {
        int family;
        const char* model;
        int channels;
        const char* type; // between "QVFrontPanel" and ".Document"
    } cases[] = {
        // The Kivo platform: picture panels.
        {1, "HA4ZU", 4, "HAZu4"},
        {1, "HAZU", 2, "HAZu2"},
        {1, "HAZU", 1, "HAZu4"},
        {1, "HA640", 2, "HA2"},
        {1, "HA640", 0, "HA4"},
        {1, "HA640", -1, "HA4"},
        {1, "HAzu", 2, "HA2"}, // case-sensitive
        {1, "BR6ZO", 2, "BRZo2"},
        {1, "BRZO", 4, "BRZo4"},
        {1, "BR640", 2, "BR2"},
        {1, "BR640", 4, "BR4"},
        {1, "XZY10", 4, "FP"},
        {1, "ZY100", 4, "OS"}, // "ZY" at index 0 is not after the first character
        {1, "FW44", 4, "FW"},
        {1, "XFW", 4, "OS"},
        {1, "YT5400", 4, "OS"}, // the other branch's tests do not apply
        {1, "R8344", 4, "OS"},
        {1, "", 4, "OS"},
        // Everything else: key-table panels, and the DU panel for what fits nothing.
        {0, "YT5400", 4, "YT"},
        {2, "YT40", 2, "YT"},
        {3, "YT55A", 4, "YT"},
        {-1, "YT56", 4, "YP"},
        {0, "YT", 4, "YP"},
        {0, "DU500", 4, "DU"},
        {0, "GV2", 2, "DU"},
        {0, "YS84", 4, "YS"},
        {0, "RKA-1X", 4, "RKA"},
        {0, "RKA-2", 4, "RKP"},
        {0, "RKA-", 4, "RKP"},
        {0, "RKA10", 4, "RKM"},
        {0, "R8344", 4, "R8x4"},
        {0, "R8344", 2, "R8x4"}, // channels play no part here
        {0, "R8x4", 4, "R8x4"},
        {0, "R8434", 4, "R8x2"}, // the first "4" at index 2
        {0, "R8314", 4, "R8x2"}, // the first "4" at index 4
        {0, "R8322", 4, "R8x2"},
        {0, "R8", 4, "R8x2"},
        {0, "YC300", 4, "YC"},
        {0, "XYC", 4, "DU"},
        {0, "HA640", 4, "DU"},
        {0, "ha", 4, "DU"},
        {0, "", 4, "DU"},
        {2, "", 2, "DU"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseFrontPanelType(c.family, QString::fromLatin1(c.model), c.channels),
                  QStringLiteral("QVFrontPanel%1.Document").arg(QLatin1String(c.type)))
            << c.family << " " << c.model << " " << c.channels;
    }
}
