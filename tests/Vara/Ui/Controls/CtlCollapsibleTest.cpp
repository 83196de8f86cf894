// The collapsible: states set by message and by click, the open animation,
// its measure, the empty one that hides, and the lock.

#include <gtest/gtest.h>

#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlCollapsible.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

class CtlCollapsibleTest : public UiCtlTest {
protected:
    // A collapsible at (100, 100), 300 x 200, whose content is an item of the height.
    uint32_t Make(uintptr_t contentHeight, uint32_t styles = 0) {
        m_strings.Set(0, 60, u"Section");
        TextSetBufferStr(&m_title, 60);
        const uint32_t c = CtlCollapsibleCreate(m_parent, styles, 3, 0, CtlTestItemProc,
                                                reinterpret_cast<void*>(contentHeight), m_title.begin());
        FrameSetPosSize(c, Coord2f{100, 100}, Coord2f{300, 200});
        Decode();
        Update();
        return c;
    }
    static float Height(uint32_t c) { return FrameMeasure(c, Coord2f{300, 1000}).y; }
    TArray<char16_t> m_title;
};

TEST_F(CtlCollapsibleTest, WithoutAnimationTheArrowAndTheHeightEndInTheSameFrame) {
    const uint32_t c = Make(100);
    EXPECT_TRUE(CtlCollapsibleGetHeaderState(c));
    EXPECT_FLOAT_EQ(Height(c), 32 + 100);
    CtlCollapsibleSetExpanded(c, false, false);
    EXPECT_FLOAT_EQ(CtlCollapsibleGetTurn(c), 1);
    EXPECT_FLOAT_EQ(CtlCollapsibleGetOpenAmount(c), 0);
    EXPECT_FALSE(CtlCollapsibleGetHeaderState(c));
    EXPECT_FLOAT_EQ(Height(c), 32);  // exactly the header
    Update();
    EXPECT_FALSE(FrameIsShown(FrameGetChild(c, CTL_COLLAPSIBLE_CHILD_CONTENT)));
    ASSERT_EQ(CtlTestNoticesOf(CTL_COLLAPSIBLE_NOTIFY_STATE).size(), 1u);
    EXPECT_EQ(CtlTestNoticesOf(CTL_COLLAPSIBLE_NOTIFY_STATE)[0].value, 0u);  // not a click
    TArray<char16_t> text;
    CtlCollapsibleGetHeaderText(c, &text);
    EXPECT_EQ(std::u16string(text.begin(), text.Count() - 1), u"Section");
}

TEST_F(CtlCollapsibleTest, TheSameStateFlashesWithAnimationAndFinishesARunningTurnWithout) {
    const uint32_t c = Make(100);
    g_ctlNotices.clear();
    CtlCollapsibleSetExpanded(c, true, true);
    EXPECT_FLOAT_EQ(CtlCollapsibleGetFlash(c), 1);
    EXPECT_FLOAT_EQ(CtlCollapsibleGetTurn(c), 0);
    EXPECT_TRUE(g_ctlNotices.empty());
    // A click collapses with animation; half way the same state without
    // animation lands the arrow.
    Click(150, 290);
    Step(0.03f);
    ASSERT_EQ(CtlTestNoticesOf(CTL_COLLAPSIBLE_NOTIFY_STATE).size(), 1u);
    EXPECT_EQ(CtlTestNoticesOf(CTL_COLLAPSIBLE_NOTIFY_STATE)[0].value, 1u);
    const float turn = CtlCollapsibleGetTurn(c);
    EXPECT_GT(turn, 0);
    EXPECT_LT(turn, 1);
    EXPECT_LT(CtlCollapsibleGetOpenAmount(c), 1);
    CtlCollapsibleSetExpanded(c, false, false);
    EXPECT_FLOAT_EQ(CtlCollapsibleGetTurn(c), 1);
    EXPECT_FLOAT_EQ(CtlCollapsibleGetOpenAmount(c), 0);
    for (int i = 0; i < 40; ++i)
        Step(0.05f);
    EXPECT_FLOAT_EQ(CtlCollapsibleGetFlash(c), 0);
}

TEST_F(CtlCollapsibleTest, AnEmptyOneWithStyle0x200DisappearsAndALockedOneIgnoresClicks) {
    const uint32_t empty = Make(0, CTL_COLLAPSIBLE_STYLE_HIDE_EMPTY);
    EXPECT_FLOAT_EQ(FrameMeasure(empty, Coord2f{300, 1000}).x, 0);
    EXPECT_FLOAT_EQ(Height(empty), 0);
    EXPECT_FALSE(FrameIsShown(empty));
    FrameDestroy(empty);
    Update();

    const uint32_t c = Make(100);
    CtlCollapsibleSetLocked(c, true);
    Click(150, 290);
    Update();
    CtlCollapsibleSetExpanded(c, false, false);
    EXPECT_TRUE(CtlCollapsibleGetHeaderState(c));
    EXPECT_TRUE(CtlTestNoticesOf(CTL_COLLAPSIBLE_NOTIFY_STATE).empty());
    CtlCollapsibleSetLocked(c, false);
    Click(150, 290);
    Update();
    EXPECT_FALSE(CtlCollapsibleGetHeaderState(c));
    // Margins move the content in from the edges.
    CtlCollapsibleSetExpanded(c, true, false);
    CtlCollapsibleSetMargin(c, CTL_COLLAPSIBLE_EDGE_LEFT | CTL_COLLAPSIBLE_EDGE_TOP, 10);
    Update();
    const Rect2f content = FrameGetRect(FrameGetChild(c, CTL_COLLAPSIBLE_CHILD_CONTENT));
    EXPECT_FLOAT_EQ(content.x0, 10);
    EXPECT_FLOAT_EQ(content.y1, 200 - 32 - 10);
}

// A custom header content that takes only hover: the pointer over it still
// lights the header, and a click on it reaches the header.
TEST_F(CtlCollapsibleTest, AHoverOnlyCustomHeaderContentKeepsTheHeaderLitAndPassesClicks) {
    const uint32_t c = CtlCollapsibleCreateWithProc(m_parent, 0, 3, 0, CtlTestItemProc, reinterpret_cast<void*>(100),
                                                    CtlTestItemProc);
    FrameSetPosSize(c, Coord2f{100, 100}, Coord2f{300, 200});
    const uint32_t custom = CtlCollapsibleGetHeaderContent(c);
    ASSERT_NE(custom, 0u);
    FrameSetMouseInput(custom, FRAME_MOUSE_HOVER);
    FrameSetUserData(custom, reinterpret_cast<void*>(uintptr_t{20}));  // 30 x 20
    FrameInvalidateArrange(c);
    Update();
    const Rect2f at = FrameGetScreenRect(custom);
    const float x = (at.x0 + at.x1) / 2, y = (at.y0 + at.y1) / 2;
    const uint32_t header = FrameGetChild(c, CTL_COLLAPSIBLE_CHILD_HEADER);
    const auto background = [&] {
        FrameContentRecord content{Coord2f{300, 32}, Rect2f{0, 0, 300, 32}, 0, 0};
        FrameMsgSend(FrameFromId(header), FRAME_MSG_CONTENT, &content, nullptr);
        uint32_t count = 0;
        const CtlArtPiece* pieces = CtlArtGetPieces(header, &count);
        return count ? pieces[0].files[0] : 0u;
    };
    EXPECT_EQ(background(), 0x0109A792u);
    MoveTo(x, y);
    Update();
    ASSERT_TRUE(FrameHasMouseFocus(custom)) << at.x0 << "," << at.y0 << " " << at.x1 << "," << at.y1;
    EXPECT_EQ(background(), 0x0109A791u) << "the hovered band";
    Click(x, y);
    Update();
    EXPECT_FALSE(CtlCollapsibleGetHeaderState(c));
}

}  // namespace
