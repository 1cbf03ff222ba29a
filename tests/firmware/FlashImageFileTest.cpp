// Reading flash images from the PC: a whole file, the parts of a split one in any case, the read errors
// told and logged, and the size that no flash block can carry.
#include "FirmwareTestSupport.h"

#include "firmware/FlashImageFile.h"
#include "support/ScriptedServices.h"

#include <QDir>
#include <QFile>

#include <utility>
#include <vector>

namespace {

class FlashImageFileTest : public FirmwareTest {
protected:
    // Makes the folder (relative to the test's) and writes the files in it.
    QString MakeFolder(const QString& folder, const std::vector<std::pair<QString, QByteArray>>& files) {
        const QString path = Path(folder);
        // EXPECT is used here because the fatal ASSERT macros do not compile in a function that
        // returns a value.
        EXPECT_TRUE(QDir().mkpath(path));
        for (const auto& [name, bytes] : files)
            WriteFile(folder + "/" + name, bytes);
        return path;
    }
    // A file of that size that takes no room on the disk.
    QString SparseFile(const QString& name, qint64 size) {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));
        // The file is closed when the function returns, so the code under test opens it afresh.
        return file.fileName();
    }
};

TEST_F(FlashImageFileTest, WholeImagesAndSplitOnesJoinedInOrder) {
    const QByteArray a = "first part ", b = "second part ", c = "third part";
    // The name chosen may differ in case from the one on disk, and any part may be chosen: the
    // parts are joined from the first one on. An empty last part adds nothing and is no error, and
    // parts after a gap are left out.
    const struct {
        const char* name;
        QString folder;
        std::vector<std::pair<QString, QByteArray>> files;
        QString chosen;
        QByteArray image;
    } cases[] = {
        {"a whole image", "Whole", {{"YC123.fla", a}}, "YC123.fla", a},
        {"its name in another case", "Case", {{"YC123.FLA", a}}, "yc123.fla", a},
        {"the first of two", "Two", {{"YC123.FL1", a}, {"YC123.FL2", b}}, "YC123.FL1", a + b},
        {"the second of two, lower case", "two", {{"yc123.fl1", a}, {"yc123.fl2", b}}, "yc123.fl2", a + b},
        {"the second of three",
         "Three",
         {{"YC123.FL1", a}, {"YC123.FL2", b}, {"YC123.FL3", c}},
         "YC123.FL2",
         a + b + c},
        {"three in mixed case, the last empty",
         "Mixed",
         {{"yc123.FL1", a}, {"YC123.fl2", b}, {"Yc123.Fl3", ""}},
         "YC123.FL1",
         a + b},
        {"the third chosen",
         "Third",
         {{"YC123.FL1", a}, {"YC123.FL2", b}, {"YC123.FL3", c}},
         "YC123.FL3",
         a + b + c},
        {"a gap ends the parts", "Gap", {{"YC.FL1", a}, {"YC.FL2", b}, {"YC.FL4", c}}, "YC.FL1", a + b},
        // Only the file's own extension says which part it is: folders are never rewritten.
        {"a folder named like a second part", "x.fl2", {{"YC123.fla", a}}, "YC123.fla", a},
        {"parts in a folder named like a first part",
         "x.fl1",
         {{"YC.FL1", a}, {"YC.FL2", b}},
         "YC.FL2",
         a + b},
    };
    for (const auto& c : cases) {
        const QString folder = MakeFolder(c.folder, c.files);
        QString path = folder + "/" + c.chosen;
        // The old content must be replaced, not added to, so the image starts with a text that no
        // case expects.
        QByteArray image = "untouched";
        EXPECT_EQ(ImportFlashByteArray(path, &image, FALSE, kFlashFileExtension, kFlashFileFilter), 1)
            << c.name;
        EXPECT_EQ(image, c.image) << c.name;
        // The path comes back as it was passed in. Choosing yc123.fla when the disk has YC123.FLA
        // keeps the lower case, and choosing the second part does not turn the path into the
        // first.
        EXPECT_EQ(path, folder + "/" + c.chosen) << c.name;
    }
    EXPECT_EQ(m_prompter.Texts(), QStringList());
    EXPECT_EQ(Log(), QByteArray());
}

TEST_F(FlashImageFileTest, AMissingPartIsToldAndLoggedByItsName) {
    // A first part needs a second one, unlike a gap further on, which just ends the list. The name
    // reported is built from the chosen one and keeps its case, so yc123.fl1 leads to yc123.fl2. A
    // second part without its first reports the first.
    const struct {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> files;
        QString chosen;
        QString missing;
    } cases[] = {
        {"no second part", {{"YC123.FL1", "a"}}, "YC123.FL1", "YC123.FL2"},
        {"no second part, lower case", {{"yc123.fl1", "a"}}, "yc123.fl1", "yc123.fl2"},
        {"no first part", {{"YC123.FL2", "b"}}, "YC123.FL2", "YC123.FL1"},
        {"no file at all", {}, "YC123.fla", "YC123.fla"},
    };
    int n = 0;
    for (const auto& c : cases) {
        m_prompter.Clear();
        // Each case gets a folder of its own, so a part left by an earlier case cannot fill the
        // gap. With an empty list the folder still exists and only the file is missing.
        const QString folder = MakeFolder(QString("Missing%1").arg(n++), c.files);
        QString path = folder + "/" + c.chosen;
        QByteArray image = "untouched";
        // The log grows from case to case, so its length is noted here and only what is added
        // after it gets compared.
        const QByteArray logBefore = Log();
        EXPECT_EQ(ImportFlashByteArray(path, &image, FALSE, kFlashFileExtension, kFlashFileFilter), 0)
            << c.name;
        // A failed read leaves the caller's bytes alone.
        EXPECT_EQ(image, "untouched") << c.name;
        const QString missing = folder + "/" + c.missing;
        const QString text = "Error occured while reading file " + missing + "\nFile probably does not exist";
        EXPECT_EQ(m_prompter.Texts(), QStringList{text}) << c.name;
        EXPECT_EQ(QString::fromUtf8(Log().mid(logBefore.size())),
                  text + "\r\nException ImportFlashByteArray() file=" + missing + " error=2\r\n")
            << c.name;
    }
}

TEST_F(FlashImageFileTest, NothingIsReadFromAnEmptyFileOrAnImageNoBlockCanCarry) {
    QByteArray image = "untouched";
    QString empty = WriteFile("empty.fla", "");
    EXPECT_EQ(ImportFlashByteArray(empty, &image, FALSE, kFlashFileExtension, kFlashFileFilter), 0);
    EXPECT_EQ(m_prompter.Texts(), QStringList()) << "an empty file is no error, only nothing";
    EXPECT_EQ(Log(), QByteArray());

    // Nine digits count the image and its eight CRC digits.
    QString big = SparseFile("big.fla", kMaxFlashImageSize + 1);
    // Nine digits count up to 999999999, and eight of those bytes are the CRC, which leaves
    // 999999991 for the image. This file is one byte over.
    EXPECT_EQ(ImportFlashByteArray(big, &image, FALSE, kFlashFileExtension, kFlashFileFilter), 0);
    EXPECT_TRUE(Log().contains("big.fla: the image of 999999992 bytes is larger than the 999999991 bytes"))
        << Log().constData();
    // The parts together count.
    SparseFile("BIG.FL1", kMaxFlashImageSize - 1);
    // The first part has 999999990 bytes, so two more make 999999992, one over the limit. Neither
    // part is too large alone, and the log names the chosen part with the size of the whole.
    QString second = WriteFile("BIG.FL2", "ab");
    EXPECT_EQ(ImportFlashByteArray(second, &image, FALSE, kFlashFileExtension, kFlashFileFilter), 0);
    EXPECT_TRUE(Log().contains("BIG.FL2: the image of 999999992 bytes")) << Log().constData();
    EXPECT_EQ(m_prompter.Texts(), QStringList()) << "the caller says it could not be read";
    EXPECT_EQ(image, "untouched");

    // The path exists and has the right extension, yet it cannot be read as a file. Unlike the
    // empty and the oversized file, this one is told to the user.
    QDir().mkpath(Path("folder.fla"));
    QString folder = Path("folder.fla");
    EXPECT_EQ(ImportFlashByteArray(folder, &image, FALSE, kFlashFileExtension, kFlashFileFilter), 0);
    EXPECT_EQ(m_prompter.Texts().size(), 1) << "a folder is no file to read";
}

TEST_F(FlashImageFileTest, TheFileDialogChoosesFirstAndMatchesUpperCaseNames) {
    ScriptedFileDialogs dialogs;
    const QString chosen = WriteFile("YC9.FLA", "image");
    // The scripted answers are used up in order: the first import gets the chosen file, the second
    // the cancel.
    dialogs.Choose(chosen);
    dialogs.Cancel();
    // What the path holds on entry is the name the dialog proposes. After a choice it holds the
    // chosen file.
    QString path = "YCxxx.fla";
    QByteArray image;
    EXPECT_EQ(ImportFlashByteArray(path, &image, TRUE, kFlashFileExtension, kFlashFileFilter), 1);
    EXPECT_EQ(path, chosen);
    EXPECT_EQ(image, "image");
    EXPECT_EQ(ImportFlashByteArray(path, &image, TRUE, kFlashFileExtension, kFlashFileFilter), 0);
    ASSERT_EQ(dialogs.Requests().size(), 2);
    EXPECT_EQ(dialogs.Requests()[0].fileName, "YCxxx.fla");
    EXPECT_EQ(dialogs.Requests()[0].defaultExtension, "fla");
    // Each pattern is listed in both cases, because a dialog that matches case would otherwise
    // hide YC9.FLA.
    EXPECT_EQ(ToQtFileFilter(dialogs.Requests()[0].filter),
              "Flash Files (*.fla *.fl1 *.FLA *.FL1);;All Files (*)");

    // Without an array to fill the import is refused with a message. It is the only prompt of this
    // test, so the cancel before it was silent.
    EXPECT_EQ(ImportFlashByteArray(path, nullptr, FALSE, kFlashFileExtension, kFlashFileFilter), 0);
    EXPECT_EQ(m_prompter.Texts(), QStringList{"Cannot import data, empty array"});
}

TEST(FlashPartNumber, OnlyTheExtensionCounts) {
    // A part number needs .fl in any case followed by digits up to the end of the name, so fl2x
    // gives 0 and Fl12 gives 12. Zero means that the file is no part, which is also the result for
    // fl0 and for a name that is nothing but .fl1.
    const struct {
        const char* path;
        int part;
    } cases[] = {
        {"YC123.fla", 0},    {"YC123.FL1", 1},      {"yc123.fl2", 2},  {"a/b.Fl12", 12},
        {"x.fl2/YC.fla", 0}, {"YC123.fl", 0},       {"YC123.fl2x", 0}, {".fl1", 0},
        {"YC123", 0},        {"dir.fl1/YC.FL3", 3}, {"YC.fl0", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlashPartNumber(c.path), c.part) << c.path;
}

} // namespace
