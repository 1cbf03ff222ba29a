// Message boxes through the prompter, and the answers a default button gives.
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

// Checks that a message box takes the answer queued in the live scripted prompter, and that with
// the queue empty it gives its default button and counts as unexpected. Both boxes are recorded in
// order, planned or not. The default-button rule is then checked alone.
TEST(Prompter, ScriptedAnswersAndRecords) {
    ScriptedPrompter prompter;
    prompter.Answer(IDNO);
    EXPECT_EQ(QvMessageBox("Replace the file?", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(prompter.UnexpectedCount(), 0);
    EXPECT_EQ(QvMessageBox("Unplanned", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(prompter.UnexpectedCount(), 1);
    ASSERT_EQ(prompter.Prompts().size(), 2);
    EXPECT_EQ(prompter.Prompts()[0].caption, "Quorvex");
    EXPECT_EQ(prompter.Texts(), QStringList({"Replace the file?", "Unplanned"}));
}

TEST(Prompter, DefaultAnswers) {
    const struct {
        unsigned type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
        {0xE, IDOK},
    };
    // The last row's type is not built from the named flags, and OK is still expected.
    for (const auto& c : cases)
        EXPECT_EQ(DefaultAnswer(c.type), c.answer) << c.type;
}
