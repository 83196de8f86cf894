// The economy restriction prompt on a scene dialog manager, opened as the
// dialog manager's deferred request opens it: the rows each variant shows
// (the rows that are off take no child code), the restriction time's row
// switching to its met text and icon within a quarter second of the time
// running out, a second request that changes nothing, and the prompt's
// button closing it.

#include <gtest/gtest.h>

#include "Vara/Ui/Controls/CtlPrompt.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/EconRestrictDialog/ErDialog.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace ErDialogTestFile {

inline uint64_t g_remainingMs = 0;

class ErDialogTest : public DlgSceneTest {
protected:
    void SetUp() override {
        DlgSceneTest::SetUp();
        m_strings.Set(0, ER_DIALOG_TEXT_TIME_UNMET, u"Wait %str1% more.");
        m_strings.Set(0, ER_DIALOG_TEXT_TIME_MET, u"The wait is over.");
        g_remainingMs = 90 * 60000;
        ErDialogSetRestrictionSource([] { return g_remainingMs; });
        ScnDialogKindSetPanel(ER_DIALOG_SLOT, ScnDialogPanel{ErDialogPromptProc, ErDialogPageOp});
        Play();
    }
    void TearDown() override {
        ErDialogSetRestrictionSource(nullptr);
        DlgSceneTest::TearDown();
    }
    uint32_t Body() const {
        const uint32_t prompt = Dialog(ER_DIALOG_DIALOG);
        return prompt ? FrameGetChild(prompt, CTL_PROMPT_CHILD_BODY) : 0;
    }
    uint32_t Row(uint32_t i) const {
        const uint32_t list = FrameGetChild(Body(), ER_DIALOG_CHILD_LIST);
        return list ? FrameGetChild(list, i) : 0;
    }
    uint32_t Icon(uint32_t row) const {
        auto* icon = static_cast<Ui::SimpleImage*>(FrameGetInstance(FrameGetChild(row, ER_DIALOG_ROW_ICON)));
        return icon ? icon->GetColor() : 0;
    }
    std::string RowText(uint32_t row) const {
        Decode();
        return Decoded(FrameGetChild(row, ER_DIALOG_ROW_TEXT));
    }
};

TEST_F(ErDialogTest, TheDeferredRequestShowsTheRestrictionTimeUntilItRunsOut) {
    EXPECT_EQ(ErDialogRowCount(true), 1u);
    EXPECT_EQ(ErDialogRowCount(false), 1u);
    ASSERT_TRUE(Ui::DialogManagerGet()->QueueRequest(Ui::DIALOG_REQUEST_ECONOMY, false));
    Settle();
    ASSERT_NE(Body(), 0u);
    EXPECT_TRUE(Ui::DialogManagerGet()->IsDialogOpen(ER_DIALOG_DIALOG));
    // The one row in use is the first child; the rows that are off take none.
    const uint32_t row = Row(0);
    ASSERT_NE(row, 0u);
    EXPECT_EQ(Row(1), 0u);
    EXPECT_EQ(FrameGetChild(row, ER_DIALOG_ROW_BUTTON), 0u);
    EXPECT_EQ(RowText(row).rfind("Wait ", 0), 0u) << RowText(row);
    EXPECT_NE(RowText(row).find("more."), std::string::npos);
    EXPECT_EQ(Icon(row), ER_DIALOG_COLOR_UNMET);

    g_remainingMs = 0;
    Tick();
    Tick();
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(RowText(row), "The wait is over.");
    EXPECT_EQ(Icon(row), ER_DIALOG_COLOR_MET);

    // A second request keeps the prompt as it is.
    const uint32_t prompt = Dialog(ER_DIALOG_DIALOG);
    EXPECT_TRUE(Ui::DialogManagerGet()->QueueRequest(Ui::DIALOG_REQUEST_ECONOMY, false));
    Settle();
    EXPECT_EQ(Dialog(ER_DIALOG_DIALOG), prompt);
    EXPECT_EQ(Row(0), row);

    // Its button closes it.
    auto* controller = static_cast<CtlPrompt*>(FrameGetInstance(prompt));
    ASSERT_NE(controller, nullptr);
    Press(controller->GetButtonFrame(0));
    EXPECT_TRUE(Closed(ER_DIALOG_DIALOG));
}

}  // namespace ErDialogTestFile
