// The profile: values round trip, defaults for missing and unreadable values, nested sections as groups,
// and the recent-file list stored in it.
#include "framework/Profile.h"
#include "framework/RecentFileList.h"
#include "support/TestProfile.h"

#include "QtTestSupport.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

#include <climits>

TEST(Profile, ValuesRoundTripAndMissingOnesReadAsTheDefault) {
    TestProfile profile;
    Profile::WriteInt("General", "FoundDevicesBefore", 1);
    Profile::WriteInt("Devices\\Device0", "DeviceBus", -6);
    Profile::WriteString("Settings", "WindowPos", "0,1,-1,-1,-1,-1,0,0,1128,774");
    Profile::WriteBinary("Display", "Block", QByteArray("\0\1\2\xff", 4));

    EXPECT_EQ(Profile::GetInt("General", "FoundDevicesBefore", 0), 1);
    EXPECT_EQ(Profile::GetInt("Devices\\Device0", "DeviceBus", 1), -6);
    EXPECT_EQ(Profile::GetString("Settings", "WindowPos"), "0,1,-1,-1,-1,-1,0,0,1128,774");
    QByteArray block;
    EXPECT_TRUE(Profile::GetBinary("Display", "Block", block));
    EXPECT_EQ(block, QByteArray("\0\1\2\xff", 4));

    EXPECT_EQ(Profile::GetInt("General", "Missing", 42), 42);
    EXPECT_EQ(Profile::GetString("General", "Missing", "dflt"), "dflt");
    EXPECT_FALSE(Profile::GetBinary("General", "Missing", block));
    EXPECT_TRUE(block.isEmpty());

    // Text where a number belongs reads as the caller's default; a number stored as text reads as it.
    Profile::WriteString("Terminal", "RefreshRate", "fast");
    Profile::WriteString("Terminal", "Lines", " 12 ");
    EXPECT_EQ(Profile::GetInt("Terminal", "RefreshRate", 100), 100);
    EXPECT_EQ(Profile::GetInt("Terminal", "Lines", 0), 12);
    // So does a number that does not fit an int; one that just fits reads as itself.
    const struct {
        const char* text;
        int read;
    } numbers[] = {
        {"99999999999999999999", 7}, {"-99999999999999999999", 7}, {"2147483648", 7},
        {"-2147483649", 7},          {"2147483647", INT_MAX},      {"-2147483648", INT_MIN},
    };
    for (const auto& n : numbers) {
        Profile::WriteString("Terminal", "Columns", n.text);
        EXPECT_EQ(Profile::GetInt("Terminal", "Columns", 7), n.read) << n.text;
    }
    // Whether a value is there at all, whatever its text.
    Profile::WriteString("Terminal", "Empty", "");
    EXPECT_TRUE(Profile::HasValue("Terminal", "Empty"));
    EXPECT_TRUE(Profile::HasValue("Terminal", "RefreshRate"));
    EXPECT_TRUE(Profile::HasValue("Devices\\Device0", "DeviceBus"));
    EXPECT_FALSE(Profile::HasValue("Terminal", "Missing"));
    EXPECT_FALSE(Profile::HasValue("Missing", "Lines"));

    // What was written is in the file, in the nested group.
    Profile::Flush();
    QSettings file(profile.File(), QSettings::IniFormat);
    EXPECT_EQ(file.value("Devices/Device0/DeviceBus").toInt(), -6);
    EXPECT_EQ(file.value("General/FoundDevicesBefore").toInt(), 1);
}

TEST(Profile, HandWrittenFilesAreRead) {
    TestProfile profile;
    QFile f(profile.File());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[%General]\nFoundDevicesBefore=1\n[Devices]\nNumDevices=1\nDevice0\\DeviceBus=6\n"
            "Device0\\MathRemoteNames=F1,F2,\n");
    f.close();
    Profile::UseFile(profile.File()); // read the file afresh
    EXPECT_EQ(Profile::GetInt("General", "FoundDevicesBefore", 0), 1);
    EXPECT_EQ(Profile::GetInt("Devices\\Device0", "DeviceBus", 0), 6);
    EXPECT_EQ(Profile::GetString("Devices\\Device0", "MathRemoteNames"), "F1,F2,");
}

TEST(Profile, TestProfilesStartEmpty) {
    {
        TestProfile first;
        Profile::WriteInt("General", "WhatsNew", 200);
    }
    TestProfile second;
    EXPECT_EQ(Profile::GetInt("General", "WhatsNew", 0), 0);
}

TEST(Profile, ATestProfileInsideAnotherGivesItsPlaceBack) {
    TestProfile outer;
    Profile::WriteInt("General", "WhatsNew", 200);
    {
        TestProfile row;
        EXPECT_EQ(Profile::GetInt("General", "WhatsNew", 0), 0);
        Profile::WriteInt("General", "WhatsNew", 7);
    }
    // Not the normal place (a user's profile), but the enclosing test's, as it was.
    EXPECT_EQ(Profile::UsedFile(), outer.File());
    EXPECT_EQ(Profile::GetInt("General", "WhatsNew", 0), 200);
}

TEST(RecentFileList, NewestFirstWithoutRepeatsWithinItsSize) {
    TestProfile profile;
    RecentFileList list(4);
    for (const char* p : {"/a/1", "/a/2", "/a/3", "/a/4", "/a/2", "/a/5"})
        list.Add(p);
    EXPECT_EQ(list.Count(), 4);
    const QStringList expected{"/a/5", "/a/2", "/a/4", "/a/3"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.At(i), expected[i]);
    list.WriteList();
    EXPECT_EQ(Profile::GetString("Recent File List", "File1"), "/a/5");
    EXPECT_EQ(Profile::GetString("Recent File List", "File4"), "/a/3");

    RecentFileList again(4);
    again.ReadList();
    EXPECT_EQ(again.Count(), 4);
    EXPECT_EQ(again.At(1), "/a/2");
    again.Remove(0);
    EXPECT_EQ(again.At(0), "/a/2");
    EXPECT_EQ(again.At(9), QString());

    // A long path keeps its start and its file name on the menu.
    RecentFileList menu(4);
    menu.Add("/home/user/some/deep/folder/structure/with/many/levels/screen.bmp");
    const QString text = menu.MenuText(0);
    EXPECT_TRUE(text.startsWith("&1 /home/user")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(".../screen.bmp")) << text.toStdString();
}
