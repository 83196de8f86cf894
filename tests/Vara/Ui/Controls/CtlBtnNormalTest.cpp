// The game's normal button: its art by state, the hover and press fades,
// its sounds, the status icon and the tooltip texts.

#include <gtest/gtest.h>

#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlStatusIcon.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

class CtlBtnNormalTest : public UiCtlTest {
protected:
    uint32_t MakeBtn(uint32_t styles, const char16_t* label = nullptr) {
        const uint32_t btn = FrameCreate(m_parent, styles, 3, CtlBtnNormalProc, const_cast<char16_t*>(label));
        FrameSetPosSize(btn, Coord2f{100, 100}, Coord2f{120, 40});
        // Placed in the first update, drawn at its size in the second.
        Update();
        Update();
        return btn;
    }
    // Hover over and leave the button at (100, 100) - (220, 140).
    void Enter() {
        MoveTo(150, 120);
        Update();
    }
    void Leave() {
        MoveTo(600, 600);
        Update();
    }
    static bool HasOverlay(uint32_t btn, uint32_t layer) { return CountLayer(btn, layer) > 0; }
};

TEST_F(CtlBtnNormalTest, ADisabledBoxShowsItsDisabledArtEvenWhenHoveredOrPushed) {
    const uint32_t box = MakeBtn(CTL_BTN_STYLE_CHECK);
    CtlBtnSetChecked(box, true);
    Update();
    ASSERT_EQ(Pieces(box).size(), 1u);
    EXPECT_EQ(Pieces(box)[0].files[0], 0x01030643u);
    Enter();
    EXPECT_EQ(Pieces(box)[0].files[0], 0x01030642u);
    Down(0, 150, 120);
    Update();
    EXPECT_EQ(Pieces(box)[0].files[0], 0x01030644u);
    FrameEnable(box, false);
    Update();
    EXPECT_EQ(Pieces(box)[0].files[0], 0x01030641u);
    Up(0, 150, 120);
    // The box's 15-unit square sits at the left, centred: texels 8..23 over it.
    const Rect2f r = Pieces(box)[0].rect;
    EXPECT_FLOAT_EQ(r.x0, -8);
    EXPECT_FLOAT_EQ(r.y0, 20 - 7.5f - 9);
    EXPECT_FLOAT_EQ(r.x1 - r.x0, 32);
}

TEST_F(CtlBtnNormalTest, BoxArtFollowsTheStateTable) {
    struct Case {
        uint32_t styles;
        bool checked, partial, enabled, pushed, hovered;
        uint32_t file;
    };
    const Case cases[] = {
        {CTL_BTN_STYLE_CHECK, false, false, true, false, false, 0x0103064B},
        {CTL_BTN_STYLE_CHECK_TRI, false, true, true, false, true, 0x01030646},
        {CTL_BTN_STYLE_CHECK, false, true, true, false, true, 0x0103064A},  // no partial art for two states
        {CTL_BTN_STYLE_RADIO, true, false, true, true, true, 0x01030666},
        {CTL_BTN_STYLE_RADIO, false, false, false, true, true, 0x01030667},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CtlBtnNormalBoxArt(c.styles, c.checked, c.partial, c.enabled, c.pushed, c.hovered), c.file);
}

TEST_F(CtlBtnNormalTest, HoverFadesInAndFadesOutOnlyAfterThePointerLeaves) {
    const uint32_t btn = MakeBtn(0);
    EXPECT_FALSE(HasOverlay(btn, 2));
    EXPECT_TRUE(CtlArtFindPiece(btn, 0, 0x01030659));
    EXPECT_TRUE(CtlArtFindPiece(btn, 4, Ui::UI_COMMON_BORDER_FILE));
    Enter();
    EXPECT_FALSE(HasOverlay(btn, 2));  // starts at 0
    Step(0.05f);
    EXPECT_TRUE(HasOverlay(btn, 2));
    Step(1);  // hover-in done; hover-out waits while hovered
    EXPECT_TRUE(HasOverlay(btn, 2));
    Leave();
    Step(0.2f);
    EXPECT_TRUE(HasOverlay(btn, 2));
    Step(0.15f);
    EXPECT_FALSE(HasOverlay(btn, 2));
    // A button whose fades ended takes no updates; the next hover fades again.
    Step(1);
    Enter();
    Step(0.05f);
    EXPECT_TRUE(HasOverlay(btn, 2));
    Leave();
    Step(0.35f);
    EXPECT_FALSE(HasOverlay(btn, 2));
}

TEST_F(CtlBtnNormalTest, APressPlaysThePressSoundAndAClickOfAPushButtonTheClickSound) {
    struct Case {
        uint32_t styles;
        bool muted;
        std::vector<uint32_t> sounds;
    };
    const std::vector<Case> cases = {
        {0, false, {CTL_BTN_NORMAL_SOUND_PRESS, CTL_BTN_NORMAL_SOUND_CLICK}},
        {CTL_BTN_STYLE_CHECK, false, {CTL_BTN_NORMAL_SOUND_PRESS}},
        {CTL_BTN_STYLE_RADIO, false, {CTL_BTN_NORMAL_SOUND_PRESS}},
        {0, true, {}},
    };
    for (const Case& c : cases) {
        const uint32_t btn = MakeBtn(c.styles);
        if (c.muted)
            CtlBtnNormalSetSoundEnabled(btn, false);
        g_uiSounds.clear();
        Click(150, 120);
        Update();
        EXPECT_EQ(g_uiSounds, c.sounds) << c.styles << (c.muted ? " muted" : "");
        FrameDestroy(btn);
        Update();
    }
}

TEST_F(CtlBtnNormalTest, APressShowsThePressOverlayUntilItFades) {
    const uint32_t btn = MakeBtn(0);
    Down(0, 150, 120);
    Step(0.05f);
    EXPECT_TRUE(HasOverlay(btn, 3));
    Step(1);  // press-out waits while pushed
    EXPECT_TRUE(HasOverlay(btn, 3));
    Up(0, 150, 120);
    Step(0.35f);
    EXPECT_FALSE(HasOverlay(btn, 3));
}

TEST_F(CtlBtnNormalTest, TheTooltipOpensOnHoverAndTheSameTextChangesNothing) {
    m_strings.Set(0, 20, u"Hint");
    TArray<char16_t> hint;
    TextSetBufferStr(&hint, 20);
    const uint32_t btn = MakeBtn(0);
    CtlBtnNormalSetToolTipText(btn, hint.begin());
    EXPECT_FALSE(FrameGetChild(btn, CTL_BTN_NORMAL_CHILD_TOOLTIP));  // only while hovered
    Enter();
    const uint32_t tooltip = FrameGetChild(btn, CTL_BTN_NORMAL_CHILD_TOOLTIP);
    ASSERT_TRUE(tooltip);
    ASSERT_FALSE(g_ctlNotices.empty());
    EXPECT_EQ(g_ctlNotices.back().id, CTL_BTN_NORMAL_NOTIFY_TOOLTIP);
    EXPECT_EQ(g_ctlNotices.back().value, tooltip);
    g_ctlNotices.clear();
    CtlBtnNormalSetToolTipText(btn, hint.begin());
    EXPECT_TRUE(g_ctlNotices.empty());
    EXPECT_EQ(FrameGetChild(btn, CTL_BTN_NORMAL_CHILD_TOOLTIP), tooltip);
    // A tooltip proc clears the text: the invariant holds at the refresh.
    CtlBtnNormalSetToolTipFrameProc(btn, CtlDialogTextProc);
    ASSERT_FALSE(g_ctlNotices.empty());
    EXPECT_EQ(g_ctlNotices.back().id, CTL_BTN_NORMAL_NOTIFY_TOOLTIP);
    // No text and no proc closes the open tooltip.
    const uint32_t second = g_ctlNotices.back().value;
    CtlBtnNormalSetToolTipFrameProc(btn, nullptr);
    EXPECT_EQ(State(second).wipeState, CTL_DIALOG_WIPE_CLOSING);
}

TEST_F(CtlBtnNormalTest, AStatusIconWidensAPushButtonByTheLabelHeight) {
    m_strings.Set(0, 21, u"Accept");
    TArray<char16_t> label;
    TextSetBufferStr(&label, 21);
    const uint32_t btn = MakeBtn(0);
    CtlBtnSetText(btn, TextCoded(label.begin()));
    Decode();
    ASSERT_TRUE(FrameGetChild(btn, CTL_BTN_NORMAL_CHILD_LABEL));
    const Coord2f before = FrameMeasure(btn, Coord2f{SIZE_LIMIT, SIZE_LIMIT});
    const Coord2f labelSize = FrameGetNativeSize(FrameGetChild(btn, CTL_BTN_NORMAL_CHILD_LABEL));
    ASSERT_GT(labelSize.y, 0);
    CtlStatusIcon* icon = CtlBtnNormalGetStatusIcon(btn);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->GetStatus(), 4u);
    const Coord2f after = FrameMeasure(btn, Coord2f{SIZE_LIMIT, SIZE_LIMIT});
    EXPECT_FLOAT_EQ(after.x - before.x, labelSize.y);
    EXPECT_FLOAT_EQ(after.y, before.y);
    // The same icon comes back.
    EXPECT_EQ(CtlBtnNormalGetStatusIcon(btn), icon);
    EXPECT_ASSERTION(CtlBtnNormalGetStatusIcon(MakeBtn(CTL_BTN_STYLE_RADIO)), "CTL_BTN_STYLE_RADIO");
}

TEST_F(CtlBtnNormalTest, AButtonMadeAsAPresetAsserts) {
    // The engine button under it refuses the preset form first.
    EXPECT_ASSERTION(FrameCreate(m_parent, FRAME_STYLE_INSTANCE_PRESET, 9, CtlBtnNormalProc, nullptr),
                     "CtlInstance.h");
}

}  // namespace
