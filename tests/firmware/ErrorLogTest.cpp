// The error log: appended to, one CR LF per entry, never in the way of the operation that logs.
#include "FirmwareTestSupport.h"

#include "firmware/ErrorLog.h"

namespace {

using ErrorLogTest = FirmwareTest;

TEST_F(ErrorLogTest, AppendsEachEntryWithOneLineEnd) {
    // Starting from an existing log shows that entries are appended: the earlier line must still
    // come first.
    WriteFile("Quorvxp.TXT", "earlier run\r\n");
    logError("Connect::InternetOpenUrl suceeded");
    // The entry's own "\n" is kept and CR LF still follows, giving "\n\r\n".
    logError("GetLatestFlashFileForScope: cannot retrieve firmwareDatabase\n");
    logError("");
    // Percent signs must arrive as written, so the text cannot serve as a format string.
    logError(QString::fromUtf8("Found file: caf\xc3\xa9.pdf 100% %s"));
    EXPECT_EQ(Log(), "earlier run\r\n"
                     "Connect::InternetOpenUrl suceeded\r\n"
                     "GetLatestFlashFileForScope: cannot retrieve firmwareDatabase\n\r\n"
                     "\r\n"
                     "Found file: caf\xc3\xa9.pdf 100% %s\r\n");
    EXPECT_EQ(m_prompter.Texts(), QStringList());
}

TEST_F(ErrorLogTest, CreatesTheLogWhenMissing) {
    logError("first");
    EXPECT_EQ(Log(), "first\r\n");
}

TEST_F(ErrorLogTest, UnopenableLogIsSkippedSilently) {
    // A folder under the log's name makes opening it fail.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("Quorvxp.TXT"));
    logError("nowhere to go");
    EXPECT_EQ(m_prompter.Texts(), QStringList());
}

TEST_F(ErrorLogTest, FailedWriteSaysSoOnce) {
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full to fail the write";
    // Opening /dev/full succeeds and writing to it fails, which reaches the write error rather
    // than the open error above.
    ASSERT_TRUE(QFile::link("/dev/full", Path("Quorvxp.TXT")));
    logError("lost");
    EXPECT_EQ(m_prompter.Texts(), QStringList{"logError() Error occured while writing file"});
}

} // namespace
