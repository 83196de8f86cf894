// The time-out dialog: the countdown in its text, the time-out told to the
// parent, a button pressed in time, and late timers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlMessageBox.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/Dialog/DlgTimeout.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

class DlgTimeoutTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, 49787, u"%str1%");
        g_ctlNotices.clear();
    }
    uint32_t Open(uint32_t seconds) {
        m_dialog = TimeoutDialogCreate(m_parent, 9, u"Keep this display mode?", nullptr, nullptr, seconds);
        return m_dialog;
    }
    std::u16string Shown() {
        Decode();
        const uint32_t box = FrameGetChild(m_dialog, DLG_TIMEOUT_CHILD_BOX);
        const uint32_t text = FrameGetChild(CtlDialogGetPageFrame(box), CTL_MESSAGE_BOX_CHILD_TEXT);
        TArray<char16_t> decoded;
        CtlTextGetDecodedText(text, &decoded);

        return decoded.Count() ? std::u16string(decoded.Data()) : std::u16string();
    }
    // What the dialog told its parent (its frame's own notices left out).
    static std::vector<CtlTestNotice> Told() {
        std::vector<CtlTestNotice> told;
        for (const CtlTestNotice& n : g_ctlNotices)
            if (n.childCode == 9 && (n.id == DLG_TIMEOUT_NOTIFY_FIRST || n.id == DLG_TIMEOUT_NOTIFY_SECOND))
                told.push_back(n);
        return told;
    }
    uint32_t m_dialog = 0;
};

TEST_F(DlgTimeoutTest, FifteenSecondsCountDownAndTheTimeOutReachesTheParentAsTheSecondButton) {
    Open(15);
    EXPECT_EQ(Shown(), u"Keep this display mode?\n\n15 s");
    for (uint32_t left = 15; left > 1; --left) {
        Step(1.0f);
        const std::string number = std::to_string(left - 1);
        EXPECT_EQ(Shown(), u"Keep this display mode?\n\n" + std::u16string(number.begin(), number.end()) + u" s");
        EXPECT_TRUE(Told().empty());
    }
    Step(1.0f);
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told()[0].childCode, 9u);
    EXPECT_EQ(Told()[0].id, DLG_TIMEOUT_NOTIFY_SECOND);
    EXPECT_EQ(Told()[0].value, 0u);
    EXPECT_FALSE(FrameIsValid(m_dialog));
}

// A late timer counts the whole time at once, rounded; more than is left
// ends it.
TEST_F(DlgTimeoutTest, ALateTimerSubtractsTheElapsedSecondsRounded) {
    Open(15);
    Step(3.6f);
    EXPECT_EQ(Shown(), u"Keep this display mode?\n\n11 s");
    Step(40.0f);
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told()[0].id, DLG_TIMEOUT_NOTIFY_SECOND);
    EXPECT_FALSE(FrameIsValid(m_dialog));
}

// A button pressed with three seconds left reaches the parent as the box
// sent it; no time-out follows, the dialog is gone.
TEST_F(DlgTimeoutTest, AButtonPressedInTimeIsPassedOnAndNoTimeOutFollows) {
    for (const uint32_t button : {DLG_TIMEOUT_NOTIFY_FIRST, DLG_TIMEOUT_NOTIFY_SECOND}) {
        g_ctlNotices.clear();
        Open(15);
        Step(12.0f);
        const uint32_t box = FrameGetChild(m_dialog, DLG_TIMEOUT_CHILD_BOX);
        FrameNotify(box, button, 7, nullptr);
        ASSERT_EQ(Told().size(), 1u) << button;
        EXPECT_EQ(Told()[0].id, button);
        EXPECT_EQ(Told()[0].value, 7u);
        EXPECT_FALSE(FrameIsValid(m_dialog));
        Update();
        EXPECT_EQ(Told().size(), 1u);
    }
}

}  // namespace
