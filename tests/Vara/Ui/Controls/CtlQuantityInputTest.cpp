// The quantity input: silent range changes, typed values clamped on commit
// with the out-of-range wash, button holds that repeat, dragging, and the
// typed text's number.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/Ui/Controls/CtlQuantityInput.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Drives a quantity input by calls, typed text, a held button and drags, and compares its value
// with the changes it reports. The recorder notes the reports in order, so a test can tell a
// silent change from a reported one. SetUp creates the input with this recorder as its owner and a
// range of 0 to 10. The edit box comes and goes with typing, so the helpers look children up
// afresh by code. The last test checks the parsing functions without any frame.
struct QuantityRecord final : ICtlQuantityInputNotify {
    void OnValueChanged(uint32_t childCode, uint32_t value) override {
        EXPECT_EQ(childCode, 12u);
        values.push_back(value);
    }
    void OnTypingEnded(uint32_t childCode) override {
        EXPECT_EQ(childCode, 12u);
        ++ended;
    }
    std::vector<uint32_t> values;
    int ended = 0;
};

constexpr uint32_t KEY_ENTER = 20;

class CtlQuantityInputTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_input = CtlQuantityInputCreate(m_parent, 0, 12, &m_owner);
        FrameSetPosSize(m_input, Coord2f{100, 100}, Coord2f{120, 32});
        Input()->SetRange(0, 10);
        Update();
        Update();
    }
    CtlQuantityInput* Input() const { return CtlQuantityInputGet(m_input); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_input, code); }
    // Needs an open edit box, as the key goes straight to that child. The commit destroys the box,
    // so typing must begin again before another call.
    void Enter() {
        FrameKeyRecord key{KEY_ENTER, 0, 0, 0};
        FrameMsgSend(FrameFromId(Child(CTL_QUANTITY_CHILD_EDIT)), FRAME_MSG_KEYCODE_DOWN, &key, nullptr);
        Update();
    }
    QuantityRecord m_owner;
    uint32_t m_input = 0;
};

TEST_F(CtlQuantityInputTest, RangesAndSetValueClampSilently) {
    Input()->SetValue(7);
    // The new range pulls 7 down to 5, and the 1 set next is raised to 2; neither change reaches
    // the owner.
    Input()->SetRange(2, 5);
    EXPECT_EQ(Input()->GetValue(), 5u);
    Input()->SetValue(1);
    EXPECT_EQ(Input()->GetValue(), 2u);
    EXPECT_TRUE(m_owner.values.empty());
}

TEST_F(CtlQuantityInputTest, ATypedValueAboveTheMaximumShowsTheWashAndClampsOnCommit) {
    Input()->SetValue(3);
    Input()->BeginTyping();
    const uint32_t edit = Child(CTL_QUANTITY_CHILD_EDIT);
    ASSERT_TRUE(edit);
    EXPECT_FALSE(FrameIsShown(Child(CTL_QUANTITY_CHILD_VALUE)));
    EXPECT_EQ(FrameGetFocus(), edit);
    CtlEditSetText(edit, u"256");  // two digits at most

    // 256 is cut to 25, and GetValue gives this raw 25 while typing goes on; the clamp to 10 waits
    // for the commit.
    EXPECT_EQ(Input()->GetValue(), 25u);
    EXPECT_TRUE(Input()->IsTypedOutOfRange());
    Update();
    Update();
    const auto wash = [this] {
        for (const CtlArtPiece& p : Pieces(m_input))
            if (p.layer == 0 && p.color == CTL_QUANTITY_OUT_OF_RANGE_COLOR)
                return true;
        return false;
    };
    EXPECT_TRUE(wash());
    EXPECT_TRUE(CtlArtFindPiece(m_input, 1, Ui::UI_COMMON_BORDER_FILE));
    Enter();
    EXPECT_FALSE(Child(CTL_QUANTITY_CHILD_EDIT));
    EXPECT_EQ(Input()->GetValue(), 10u);
    // Only the committed 10 is reported, not the 3 set by a call nor the 25 that was typed.
    EXPECT_EQ(m_owner.values, (std::vector<uint32_t>{10}));
    EXPECT_EQ(m_owner.ended, 1);
    EXPECT_TRUE(FrameIsShown(Child(CTL_QUANTITY_CHILD_VALUE)));
    Update();
    EXPECT_FALSE(wash());
}

TEST_F(CtlQuantityInputTest, HoldingTheIncreaseButtonRepeatsAfterADelayAndStopsAtTheMaximum) {
    // A maximum of 4 lets the long 0.5 s update below run into the limit.
    Input()->SetRange(0, 4);
    Update();
    const Rect2f r = FrameGetScreenRect(Child(CTL_QUANTITY_CHILD_INCREASE));
    Down(0, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    EXPECT_EQ(Input()->GetValue(), 1u);  // the click on press
    FrameUpdate(0.0f, 0, 0);             // the hold begins
    FrameUpdate(0.2f, 0, 0);
    EXPECT_EQ(Input()->GetValue(), 1u);
    // The first repeat falls between 0.2 s and 0.26 s of holding; the next follows within another
    // 0.1 s.
    FrameUpdate(0.06f, 0, 0);  // 0.26 s
    EXPECT_EQ(Input()->GetValue(), 2u);
    FrameUpdate(0.1f, 0, 0);
    EXPECT_EQ(Input()->GetValue(), 3u);
    FrameUpdate(0.5f, 0, 0);
    EXPECT_EQ(Input()->GetValue(), 4u);
    Up(0, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    // Each value is reported once, and holding on at the maximum adds nothing.
    EXPECT_EQ(m_owner.values, (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST_F(CtlQuantityInputTest, DraggingStepsByTenUnitsAndStopsAtZero) {
    Input()->SetValue(1);
    Update();
    const Rect2f r = FrameGetScreenRect(m_input);
    const float x = r.x0 + 20, y = (r.y0 + r.y1) / 2;
    Down(0, x, y);
    MoveTo(x, y + 6);  // 36 > 20: a drag
    EXPECT_TRUE(Input()->IsDragging());
    // Once dragging, the value follows raw movement and not the cursor's position. Here -11 passes
    // the step of 10 and takes the value from 1 to 0.
    FrameMouseRecord move{0, 0, 0, -11, 1, 1, 0};
    FrameMsgSend(FrameFromId(m_input), FRAME_MSG_MOUSE_RAW_MOVE, &move, nullptr);
    EXPECT_EQ(Input()->GetValue(), 0u);
    FrameMsgSend(FrameFromId(m_input), FRAME_MSG_MOUSE_RAW_MOVE, &move, nullptr);
    EXPECT_EQ(Input()->GetValue(), 0u);
    // Movement spent against the limit is not owed. If the full -22 were still counted, +12 would
    // not raise the value; instead two moves of 6 pass 10 and give 1.
    move.y = 6;
    FrameMsgSend(FrameFromId(m_input), FRAME_MSG_MOUSE_RAW_MOVE, &move, nullptr);
    EXPECT_EQ(Input()->GetValue(), 0u);  // not yet past 10
    FrameMsgSend(FrameFromId(m_input), FRAME_MSG_MOUSE_RAW_MOVE, &move, nullptr);
    EXPECT_EQ(Input()->GetValue(), 1u);
    Up(0, x, y + 6);
    EXPECT_FALSE(Input()->IsDragging());
    EXPECT_FALSE(Child(CTL_QUANTITY_CHILD_EDIT));  // a drag opens no edit box
    // The second move of -11 left the value at 0 and so was not reported.
    EXPECT_EQ(m_owner.values, (std::vector<uint32_t>{0, 1}));
    // A click without a drag opens it.
    Click(x, y);
    EXPECT_TRUE(Child(CTL_QUANTITY_CHILD_EDIT));
}

TEST_F(CtlQuantityInputTest, AMaximumOfZeroLetsOneDigitBeTyped) {
    Input()->SetRange(0, 0);
    Input()->BeginTyping();
    CtlEditSetText(Child(CTL_QUANTITY_CHILD_EDIT), u"73");
    // A maximum of 0 still counts as one digit, so 73 is cut to 7. The commit clamps that to 0,
    // the value held before typing, and so there is no change to report.
    EXPECT_EQ(Input()->GetValue(), 7u);
    Enter();
    EXPECT_EQ(Input()->GetValue(), 0u);
    EXPECT_TRUE(m_owner.values.empty());
}

TEST(CtlQuantityText, TheTypedNumberIsItsLeadingDigitsAndTheLimitIsTheMaximumsDigits) {
    // Leading blanks and zeros are passed over, reading stops at the first character that is no
    // digit, and a number too large for 32 bits stays at 4294967295 instead of wrapping.
    const std::pair<std::u16string, uint32_t> cases[] = {
        {u"", 0}, {u"abc", 0}, {u"42", 42}, {u"  7x9", 7}, {u"0004294967295", 4294967295u}, {u"99999999999", 4294967295u}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(CtlQuantityParse(text.c_str(), static_cast<uint32_t>(text.size())), value);
    EXPECT_EQ(CtlQuantityDigits(0), 1u);
    EXPECT_EQ(CtlQuantityDigits(9), 1u);
    EXPECT_EQ(CtlQuantityDigits(10), 2u);
    EXPECT_EQ(CtlQuantityDigits(4294967295u), 10u);
}

}  // namespace
