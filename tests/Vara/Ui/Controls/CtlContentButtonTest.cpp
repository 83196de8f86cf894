// The content and icon-text buttons: press feedback that follows the
// pointer while held, clicks with their sounds, the disabled tooltip, the
// content child and the layouts' padding.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Controls/CtlArtImage.h"
#include "Vara/Ui/Controls/CtlContentButton.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Presses, moves and releases a simulated pointer over the buttons and checks the shading values,
// click codes and sounds that come out. Tween time is this one counter: SetUp hands it to the
// frame tween clock, Run advances it and updates, and TearDown takes the clock away again. A test
// usually creates a button through Place, which gives it a known screen area, then acts on it and
// reads the Feedback values. Clicks arrive in the ClickRecord that was passed as the button's
// owner.
inline uint32_t g_buttonNowMs = 0;

// Keeps the codes in arrival order with repeats, so comparing against a one-element list proves
// both which button clicked and that it clicked once.
struct ClickRecord final : ICtlButtonNotify {
    void OnButtonClicked(uint32_t childCode) override { codes.push_back(childCode); }
    std::vector<uint32_t> codes;
};

// Answers the measure message with a fixed 40 by 20 and returns before the default proc runs. The
// padding test builds its expected heights on that 20; the width of 40 must stay below the
// column's minimum, because that test expects the minimum instead.
void ButtonContentProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{40, 20};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

class CtlContentButtonTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_buttonNowMs = 1000;
        FrameSetTweenClock([] { return g_buttonNowMs; });
    }
    void TearDown() override {
        FrameSetTweenClock(nullptr);
        UiCtlTest::TearDown();
    }
    // Lets the tweens run for ms milliseconds.
    static void Run(uint32_t ms) {
        // The clock moves before the update, so the tweens see the whole step at once.
        g_buttonNowMs += ms;
        Update();
    }
    // The button covers x 100 to 300 and y 100 to 160, so (150, 130) and (160, 130) hit it and
    // (500, 500) misses. The 200 ms let the initial fade from the disabled look end before a test
    // reads any feedback.
    uint32_t Place(uint32_t frame) {
        FrameSetPosSize(frame, Coord2f{100, 100}, Coord2f{200, 60});
        Update();
        Run(200);
        return frame;
    }
    ClickRecord m_owner;
};

TEST_F(CtlContentButtonTest, ANewButtonFadesFromTheDisabledLook) {
    const uint32_t button = CtlContentButtonCreate(m_parent, 0, 3, &m_owner);
    const auto* ctl = static_cast<CtlContentButton*>(FrameGetInstance(button));
    Update();
    // No clock time has passed yet, so the value is still near its start; the exact 0 is due only
    // after the run below.
    EXPECT_GT(ctl->Feedback().Disabled(), 0.5f);
    Run(200);
    EXPECT_FLOAT_EQ(ctl->Feedback().Disabled(), 0);
    FrameEnable(button, false);
    Run(200);
    EXPECT_FLOAT_EQ(ctl->Feedback().Disabled(), 1);
}

TEST_F(CtlContentButtonTest, DraggingOffAHeldButtonReleasesItAndAReleaseOutsideIsNoClick) {
    const uint32_t button = Place(CtlContentButtonCreate(m_parent, 0, 3, &m_owner));
    const auto* ctl = static_cast<CtlContentButton*>(FrameGetInstance(button));
    Down(0, 150, 130);
    Run(50);
    EXPECT_FLOAT_EQ(ctl->Feedback().Press(), 1);
    MoveTo(500, 500);
    Run(50);
    EXPECT_FLOAT_EQ(ctl->Feedback().Press(), 0);
    Up(0, 500, 500);
    EXPECT_TRUE(m_owner.codes.empty());
    EXPECT_EQ(g_uiSounds, (std::vector<uint32_t>{CTL_BUTTON_SOUND_PRESS}));
    // Off and back again: one click, press then click sound.
    g_uiSounds.clear();
    Down(0, 150, 130);
    MoveTo(500, 500);
    MoveTo(160, 130);
    Run(50);
    EXPECT_FLOAT_EQ(ctl->Feedback().Press(), 1);
    Up(0, 160, 130);
    // The record is not cleared between the two presses, so the single 3 also confirms that the
    // release outside added nothing.
    EXPECT_EQ(m_owner.codes, (std::vector<uint32_t>{3}));
    EXPECT_EQ(g_uiSounds, (std::vector<uint32_t>{CTL_BUTTON_SOUND_PRESS, CTL_BUTTON_SOUND_CLICK}));
    // The content button takes no hover shading.
    Run(100);
    // The pointer still rests on the button at (160, 130), and the icon-text button reaches full
    // hover in the same 100 ms.
    EXPECT_FLOAT_EQ(ctl->Feedback().Hover(), 0);
}

TEST_F(CtlContentButtonTest, NewContentReplacesTheOldChildAndPaddingFollowsTheStyle) {
    const uint32_t button = Place(CtlContentButtonCreate(m_parent, 0, 3, nullptr));
    auto* ctl = static_cast<CtlContentButton*>(FrameGetInstance(button));
    const uint32_t first = ctl->SetContentProc(ButtonContentProc);
    EXPECT_EQ(ctl->GetContent(), first);
    const uint32_t second = ctl->SetContentProc(ButtonContentProc);
    // The old child may already be gone or still be waiting for its destruction; either counts as
    // replaced.
    EXPECT_FALSE(FrameIsValid(first) && !FrameIsDestroying(first));
    EXPECT_EQ(FrameGetChild(button, 0), second);
    // The layout pads outside the column's minimum.
    Coord2f size = FrameMeasure(button, Coord2f{0, 0});
    EXPECT_FLOAT_EQ(size.x, CTL_CONTENT_BUTTON_MIN_WIDTH + 2 * CTL_CONTENT_BUTTON_PADDING);
    EXPECT_FLOAT_EQ(size.y, 20 + 2 * CTL_CONTENT_BUTTON_PADDING);
    const uint32_t bare = Place(CtlContentButtonCreate(m_parent, CTL_CONTENT_BUTTON_STYLE_NO_PADDING, 4, nullptr));
    static_cast<CtlContentButton*>(FrameGetInstance(bare))->SetContentProc(ButtonContentProc);
    size = FrameMeasure(bare, Coord2f{0, 0});
    EXPECT_FLOAT_EQ(size.x, CTL_CONTENT_BUTTON_MIN_WIDTH);
    EXPECT_FLOAT_EQ(size.y, 20);
    const uint32_t text = ctl->SetContentText(nullptr);
    EXPECT_EQ(FrameGetChild(button, 0), text);
}

TEST_F(CtlContentButtonTest, TheIconTextButtonShowsItsTooltipOnlyWhileDisabled) {
    m_strings.Set(0, 60, u"Locked");
    TArray<char16_t> text;
    TextSetBufferStr(&text, 60);
    const uint32_t button = Place(CtlIconTextButtonCreate(m_parent, 0, 7, &m_owner));
    auto* ctl = static_cast<CtlIconTextButton*>(FrameGetInstance(button));
    MoveTo(150, 130);
    Update();
    EXPECT_FALSE(FrameGetChild(button, CTL_ICON_TEXT_BUTTON_CHILD_TOOLTIP));  // no text yet
    // The pointer leaves before the text is set, so the next move enters the button afresh and
    // gives the tooltip a new chance to appear.
    MoveTo(500, 500);
    ctl->SetTooltip(text.begin());
    MoveTo(150, 130);
    Update();
    EXPECT_FALSE(FrameGetChild(button, CTL_ICON_TEXT_BUTTON_CHILD_TOOLTIP));  // enabled
    Run(100);
    EXPECT_FLOAT_EQ(ctl->Feedback().Hover(), 1);
    MoveTo(500, 500);
    FrameEnable(button, false);
    Update();
    MoveTo(150, 130);
    Update();
    EXPECT_TRUE(FrameGetChild(button, CTL_ICON_TEXT_BUTTON_CHILD_TOOLTIP));
    // The icon carries the button's shading: the disabled tint (dimmed to
    // 0.75, lifted by 0.15, greyed by 0.8).
    Run(200);
    Update();
    // The rect is only a carrier for shader parameters here: x0, y0 and x1 hold the three factors,
    // not an area.
    const Rect2f shading = ctl->GetImage()->GetShaderParams();
    EXPECT_NEAR(shading.x0, 0.75f, 1e-5f);
    EXPECT_NEAR(shading.y0, 0.15f, 1e-5f);
    EXPECT_NEAR(shading.x1, 0.8f, 1e-5f);
    // The icon draws through the state-tinted shader.
    ctl->GetImage()->SetFile(4242);
    ctl->GetImage()->SetSize(Coord2f{64, 64});
    Update();
    Update();
    const std::vector<CtlArtPiece> pieces = Pieces(ctl->GetImage()->m_frameId);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].kind, CTL_ICON_TEXT_BUTTON_SHADER);
    g_uiSounds.clear();
    // The button is still disabled, yet a click made from code reaches the owner; unlike a pointer
    // click it makes no sound.
    ctl->Click();
    EXPECT_EQ(m_owner.codes, (std::vector<uint32_t>{7}));
    EXPECT_TRUE(g_uiSounds.empty());
}

TEST_F(CtlContentButtonTest, TheIconTextButtonsPaddingAndImageLimitShapeItsSize) {
    const uint32_t button = Place(CtlIconTextButtonCreate(m_parent, 0, 7, nullptr));
    auto* ctl = static_cast<CtlIconTextButton*>(FrameGetInstance(button));
    ctl->GetImage()->SetFile(4242);
    ctl->GetImage()->SetSize(Coord2f{64, 64});
    Coord2f size = FrameMeasure(button, Coord2f{0, 0});
    EXPECT_FLOAT_EQ(size.y, 64 + 8 + 8);
    ctl->SetImageMaxSize(Coord2f{32, 32});
    ctl->SetPadding(1, 2, 3, 4);
    size = FrameMeasure(button, Coord2f{0, 0});
    // The limit shrinks the 64 unit image to 32, and only the second and fourth padding values
    // count towards the height: 32 + 2 + 4 = 38.
    EXPECT_FLOAT_EQ(size.y, 32 + 2 + 4);
    EXPECT_EQ(ctl->GetColor(), CTL_ICON_TEXT_BUTTON_TINT);
    ctl->SetColor(0xFF112233);
    Update();
    ASSERT_FALSE(Pieces(button).empty());
    EXPECT_EQ(Pieces(button)[0].color, 0xFF112233u);
}

}  // namespace
