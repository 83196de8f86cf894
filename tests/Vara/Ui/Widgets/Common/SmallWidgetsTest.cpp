// The small widgets: the icon meter's and the number badge's sizes,
// texts and tooltips, the drop list's text-only entry, and the tab button
// (its backgrounds, press and release, disabled tooltips, minimum size,
// the feedback's redraws).

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Widgets/Common/DropListTextItem/DropListTextItem.h"
#include "Vara/Ui/Widgets/Common/Meter/IconMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/Ui/Widgets/Common/Tabs/TabButton.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

// Exercises the icon meter, the number badge, the drop list's text item and the tab button as real
// frames: a test creates one, drives it by messages, method calls or the pointer, and reads back
// its text, sizes, drawn pieces and child frames. Texts come from the string table filled in
// SetUp, and Decode has to run before a test reads a text or a size that depends on it.
// TabButtonTest extends the same fixture with a row to hold the tabs, an owner that records clicks
// and a clock moved by hand, so hover and press animations can be checked at chosen times.
class SmallWidgetsTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, ICON_NUMBER_TEXT, u"%num1%");
        // The leading x lets a test tell from the shown text which of the two patterns was used.
        m_strings.Set(0, ICON_NUMBER_TEXT_ALT, u"x%num1%");
        m_strings.Set(0, 7001, u"Supply");
        m_strings.Set(0, 7002, u"Guild");
    }
    // Count() includes the terminator, so "Guild" counts 6 and gives 5 characters. An empty array
    // has to be caught first, as 0 - 1 would not be a usable length.
    static std::u16string Plain(uint32_t text) {
        TArray<char16_t> out;
        CtlTextGetPlainText(text, &out);
        return std::u16string(out.begin(), out.Count() ? out.Count() - 1 : 0);
    }
    // Builds the coded form of a string id, which is what the tooltip and label setters take. The
    // terminator is cut off here and c_str() supplies it again, so the buffer must hold at least
    // that one character.
    static std::u16string Coded(uint32_t id) {
        TArray<char16_t> text;
        TextSetBufferStr(&text, id);
        return std::u16string(text.Data(), text.Count() - 1);
    }
    // Works in screen coordinates, because the result goes straight to the pointer helpers.
    static Coord2f Centre(uint32_t frame) {
        const Rect2f r = FrameGetScreenRect(frame);
        return Coord2f{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    }
};

TEST_F(SmallWidgetsTest, TheMeterMeasuresItsTextTheGapAndItsIconAndShowsTheNumberInItsText) {
    const struct {
        uint32_t style;
        const char16_t* shown;
        float icon;
    } cases[] = {{0, u"1,234", 16}, {ICON_NUMBER_STYLE_LARGE, u"1,234", 32}, {ICON_NUMBER_STYLE_ALT_TEXT, u"x1,234", 16}};
    for (const auto& c : cases) {
        // The style is fixed at creation, so each case needs its own meter; it is destroyed at the
        // end of the round, which frees child code 3 for the next one.
        const uint32_t meter = FrameCreate(m_parent, 0x30 | c.style, 3, IconMeterProc, nullptr);
        FrameSendMsg(meter, MONEY_METER_MSG_SET_AMOUNT, CtlMsgValue(1234), nullptr);
        Decode();
        const uint32_t text = FrameGetChild(meter, ICON_NUMBER_CHILD_TEXT);
        EXPECT_EQ(Plain(text), c.shown) << c.style;
        const Coord2f t = FrameGetNativeSize(text);
        const Coord2f m = FrameGetNativeSize(meter);
        // Text width, a gap of 2 and the icon, side by side. The height is the larger of the two,
        // so the large icon's 32 counts when the text is lower.
        EXPECT_FLOAT_EQ(m.x, t.x + 2 + c.icon) << c.style;
        EXPECT_FLOAT_EQ(m.y, std::max(t.y, c.icon)) << c.style;
        // Giving the meter exactly its measured size makes the icon's expected place simple: it
        // ends at m.x and starts one icon width before.
        FrameSetPosSize(meter, Coord2f{10, 10}, m);
        Update();
        Update();
        // The icon in the lower right corner, drawn, not a child.
        const std::vector<CtlArtPiece> pieces = Pieces(meter);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0].files[0], ICON_METER_FILE);
        EXPECT_NEAR(pieces[0].rect.x1, m.x, 0.01f);  // the placed size snaps to pixels
        EXPECT_NEAR(pieces[0].rect.x0, m.x - c.icon, 0.01f);
        EXPECT_FLOAT_EQ(pieces[0].rect.y0, 0);
        FrameDestroy(meter);
    }
    // Bit 0x100 on top of the accepted 0x30 is a caller's error, raised during creation itself.
    EXPECT_ASSERTION(FrameCreate(m_parent, 0x130, 3, IconMeterProc, nullptr), "0");
}

TEST_F(SmallWidgetsTest, AnEmptyTooltipTurnsTheMouseOffAndTheBadgeIgnoresTheMeterMessages) {
    // The meter takes its tooltip by message, the badge further down by method; for both, an empty
    // text must switch mouse input off again.
    const uint32_t meter = FrameCreate(m_parent, 0x30, 3, IconMeterProc, nullptr);
    const std::u16string tip = Coded(7001);
    FrameSendMsg(meter, MONEY_METER_MSG_SET_TOOLTIP, const_cast<char16_t*>(tip.c_str()), nullptr);
    EXPECT_EQ(FrameGetMouseInput(meter), 0x100u);
    FrameSendMsg(meter, MONEY_METER_MSG_SET_TOOLTIP, const_cast<char16_t*>(u""), nullptr);
    EXPECT_EQ(FrameGetMouseInput(meter), 0u);

    const uint32_t badge = FrameCreate(m_parent, 0x30, 4, NumberBadgeProc, nullptr);
    NumberBadge* b = NumberBadgeGet(badge);
    b->SetNumber(7);
    FrameSendMsg(badge, MONEY_METER_MSG_SET_AMOUNT, CtlMsgValue(99), nullptr);  // not the badge's
    Decode();
    EXPECT_EQ(Plain(FrameGetChild(badge, ICON_NUMBER_CHILD_TEXT)), u"7");
    // A text that holds nothing but its terminator counts as empty, so no tooltip is kept.
    const char16_t terminatorOnly[1] = {0};
    b->SetToolTipText(terminatorOnly);
    EXPECT_FALSE(b->HasToolTip());
    EXPECT_EQ(FrameGetMouseInput(badge), 0u);
    b->SetToolTipText(tip.c_str());
    EXPECT_TRUE(b->HasToolTip());
    // The badge needs a place and a size before the pointer can hit it.
    FrameSetPosSize(badge, Coord2f{100, 100}, FrameGetNativeSize(badge));
    Update();
    Update();
    const Coord2f at = Centre(badge);
    MoveTo(at.x, at.y);
    Update();
    EXPECT_NE(FrameGetChild(badge, ICON_NUMBER_CHILD_TOOLTIP), 0u);
}

TEST_F(SmallWidgetsTest, TheTextItemShowsOnlyAsTheDropListsSelection) {
    std::u16string text = Coded(7001);
    const uint32_t hidden = FrameCreate(m_parent, 0x30, 5, DropListTextItemProc, text.data());
    EXPECT_FALSE(FrameIsShown(hidden));
    // The two frames differ in bit 0x200, and that bit decides whether the item is shown.
    const uint32_t label = FrameCreate(m_parent, 0x230, 6, DropListTextItemProc, text.data());
    EXPECT_TRUE(FrameIsShown(label));

    const uint32_t box = FrameCreate(m_parent, 0, 7, CtlTestDropSkinProc, nullptr);
    FrameSetPosSize(box, Coord2f{100, 500}, Coord2f{160, 24});
    CtlDropListAddText(box, 0, TextCoded(text.c_str()));
    const std::u16string custom = Coded(7002);
    // The entry's code is -1, apart from the ordinary entry 0, and it can be selected by that code
    // like any other.
    DropListAddTextItem(box, -1, custom.c_str());
    EXPECT_TRUE(CtlDropListHasEntry(box, -1));
    CtlDropListSetSelection(box, -1);
    Update();
    Decode();
    const uint32_t shown = FrameGetChild(box, CTL_DROP_LIST_CHILD_LABEL);
    ASSERT_NE(shown, 0u);
    EXPECT_TRUE(FrameHasClass(shown, DropListTextItemProc));
    EXPECT_TRUE(FrameIsShown(shown));
    // The label is itself a frame of the item's class, so the text sits one level deeper, in its
    // child 0.
    EXPECT_EQ(Plain(FrameGetChild(shown, 0)), u"Guild");
}

// Keeps the codes in order of arrival, so comparing the whole vector also catches a click reported
// twice.
struct TabsRecorder final : ITabButtonNotify {
    void OnTabClicked(uint32_t code) override { clicked.push_back(code); }
    std::vector<uint32_t> clicked;
};

class TabButtonTest : public SmallWidgetsTest {
protected:
    // With the default x the tab covers 200 to 300 of the 800 wide row, the numbers the span test
    // works with.
    uint32_t Tab(uint32_t code, uint32_t styles, float x = 200) {
        CtlCreateParam param{static_cast<ITabButtonNotify*>(&m_tabs), 0};
        const uint32_t tab = FrameCreate(m_row, 0x130 | styles, code, TabButtonProc, &param);
        const uint32_t color = 0xFFE0C080;
        TabButtonGet(tab)->SetColor(&color);
        // The text also becomes the tab's tooltip, which the tooltip tests below rely on.
        TabButtonGet(tab)->SetText(Coord2f{0, 30}, 7002);
        FrameSetPosSize(tab, Coord2f{x, 0}, Coord2f{100, 40});
        Update();
        Update();
        return tab;
    }
    void SetUp() override {
        SmallWidgetsTest::SetUp();
        // The clock value is static and outlives a test, so it is set back here before the tweens
        // read it.
        s_nowMs = 1000;
        FrameSetTweenClock([] { return s_nowMs; });
        m_row = FrameCreate(m_parent, 0, 20, FrameDefaultProc, nullptr);
        FrameSetPosSize(m_row, Coord2f{0, 400}, Coord2f{800, 40});
    }
    void TearDown() override {
        // The tween clock is taken back before the base fixture is torn down, the reverse of the
        // order in SetUp.
        FrameSetTweenClock(nullptr);
        SmallWidgetsTest::TearDown();
    }
    // The tweens' clock moves on, then a frame.
    static void Later(uint32_t ms) {
        // With 0 the clock stands still and one more frame runs, which separates redraws from the
        // passing of time.
        s_nowMs += ms;
        Update();
    }
    static inline uint32_t s_nowMs = 0;
    TabsRecorder m_tabs;
    uint32_t m_row = 0;
};

TEST_F(TabButtonTest, ASelectedTabSpansItsPlaceInTheRowAndDrawsItsEdgeStrips) {
    // Across, the tab's place in the row gives 200 / 800 = 0.25 and 300 / 800 = 0.375. The v range
    // ends at 1 and is 0.078125 high, which equals 40 / 512.
    const Rect2f uv = TabButton::SpanTexture(Rect2f{200, 0, 300, 40}, Rect2f{0, 0, 800, 40}, 40);
    EXPECT_FLOAT_EQ(uv.x0, 0.25f);
    EXPECT_FLOAT_EQ(uv.x1, 0.375f);
    EXPECT_FLOAT_EQ(uv.y0, 0.921875f);
    EXPECT_FLOAT_EQ(uv.y1, 1);
    const uint32_t tab = Tab(1, TAB_BUTTON_STYLE_SPAN);
    TabButtonGet(tab)->SetSelected(true);
    Update();
    ASSERT_NE(CtlArtFindPiece(tab, 0, TAB_ART_SPAN), nullptr);
    std::vector<CtlArtPiece> edges;
    for (const CtlArtPiece& p : Pieces(tab))
        if (p.files[0] == TAB_ART_EDGES)
            edges.push_back(p);
    ASSERT_EQ(edges.size(), 2u);
    // Both strips are 8 wide and centred on an edge of the 100 wide tab: 0 - 4 to 0 + 4 and 100 -
    // 4 to 100 + 4. They therefore reach 4 beyond the tab on either side.
    EXPECT_FLOAT_EQ(edges[0].rect.x0, -4);
    EXPECT_FLOAT_EQ(edges[0].rect.x1, 4);
    EXPECT_FLOAT_EQ(edges[1].rect.x0, 96);
    EXPECT_FLOAT_EQ(edges[1].rect.x1, 104);
    EXPECT_FLOAT_EQ(edges[1].rect.y1, 40);
    EXPECT_EQ(edges[0].layer, 2u);
    EXPECT_EQ(edges[0].color, 0xFFE0C080u);
}

TEST_F(TabButtonTest, AnUnselectedTabDrawsItsLayersByItsEnabledState) {
    const uint32_t tab = Tab(1, 0);
    const CtlArtPiece* back = CtlArtFindPiece(tab, 0, TAB_ART_UNSELECTED);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->color, TAB_UNSELECTED_COLOR);
    EXPECT_EQ(back->kind, 1u);
    EXPECT_NE(CtlArtFindPiece(tab, 1, TAB_ART_OVERLAY), nullptr);
    FrameEnable(tab, false);
    Update();
    // Looked up again after the redraw, since the earlier pointer belongs to the enabled state.
    // Disabling changes the background's colour and kind and drops the overlay, but the top art
    // remains.
    back = CtlArtFindPiece(tab, 0, TAB_ART_UNSELECTED);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->color, TAB_UNSELECTED_DISABLED_COLOR);
    EXPECT_EQ(back->kind, 2u);
    EXPECT_EQ(CtlArtFindPiece(tab, 1, TAB_ART_OVERLAY), nullptr);
    EXPECT_NE(CtlArtFindPiece(tab, 2, TAB_ART_TOP), nullptr);
}

TEST_F(TabButtonTest, APressPlaysItsSoundAReleaseOverItClicksAndOneOutsideOnlyLetsGo) {
    const uint32_t tab = Tab(2, 0);
    const Coord2f at = Centre(tab);
    MoveTo(at.x, at.y);
    Down(0, at.x, at.y);
    EXPECT_TRUE(TabButtonGet(tab)->IsPressed());
    // The whole list is compared: the press adds one sound, and moving over the tab before it
    // added none.
    EXPECT_EQ(g_uiSounds, std::vector<uint32_t>{TAB_BUTTON_SOUND});
    // 300 across and 200 up from the centre is well outside the 100 by 40 tab, so the press ends
    // without a click.
    Up(0, at.x + 300, at.y + 200);
    EXPECT_FALSE(TabButtonGet(tab)->IsPressed());
    EXPECT_TRUE(m_tabs.clicked.empty());
    Later(100);
    EXPECT_EQ(TabButtonGet(tab)->GetPress(), 0);
    Click(at.x, at.y);
    // The owner is told the tab's child code, 2, and once, although the tab has been pressed
    // twice.
    EXPECT_EQ(m_tabs.clicked, std::vector<uint32_t>{2});
}

TEST_F(TabButtonTest, ADisabledTabShowsItsTooltipOnlyWithItsStyle) {
    for (uint32_t styles : {0u, TAB_BUTTON_STYLE_TIP_ALWAYS}) {
        const uint32_t tab = Tab(3, styles, 500);
        FrameEnable(tab, false);
        const Coord2f at = Centre(tab);
        MoveTo(at.x, at.y);
        Update();
        // One check serves both rounds: without a style the tooltip child must be missing, with
        // TAB_BUTTON_STYLE_TIP_ALWAYS it must exist.
        EXPECT_EQ(FrameGetChild(tab, TAB_BUTTON_CHILD_TOOLTIP) != 0, styles != 0) << styles;
        // The pointer leaves before the tab is destroyed, so the next tab, created at the same
        // place, gets a fresh hover.
        MoveTo(10, 10);
        Update();
        FrameDestroy(tab);
        Update();
    }
}

TEST_F(TabButtonTest, TheMinimumHeightHoldsAndTheTooltipStaysUnlessANewOneComes) {
    const uint32_t tab = Tab(1, 0);
    TabButton* t = TabButtonGet(tab);
    const uint32_t label = t->SetText(Coord2f{0, 30}, 0);  // text id 0: the old tooltip stays
    EXPECT_TRUE(t->HasToolTip());
    // SetText was given no text and returned the label, so the test fills the label directly and
    // can compare the tab's width with it.
    CtlTextSetCodedText(label, Coded(7001).c_str());
    Decode();
    const Coord2f text = FrameGetNativeSize(label);
    const Coord2f size = FrameGetNativeSize(tab);
    EXPECT_FLOAT_EQ(size.x, text.x);  // the width is the content's
    EXPECT_FLOAT_EQ(size.y, 30);      // at least 30 high
    // A null tooltip in SetImage means no change, just like text id 0 in SetText.
    t->SetImage(Coord2f{32, 32}, Rect2f{0, 0, 32, 32}, Coord2f{0, 0}, 197208, nullptr);
    EXPECT_TRUE(t->HasToolTip());
}

TEST_F(TabButtonTest, TheTabRedrawsEveryFrameWhileHoveredAndStopsOnceTheHoverIsBackAtZero) {
    const uint32_t tab = Tab(1, 0);
    // A recording class over the tab counts its content builds.
    FrameAddClass(tab, TestFrameProc<1>, 0);
    // Reading the count also clears the log, so a call reports the builds since the previous one.
    // Calls with an unused result just start a new count.
    auto contentBuilds = [&] {
        int n = 0;
        for (const FrameLogEntry& e : g_frameLog)
            n += e.frameId == tab && e.msgId == FRAME_MSG_CONTENT;
        g_frameLog.clear();
        return n;
    };
    const Coord2f at = Centre(tab);
    MoveTo(at.x, at.y);
    Later(100);
    EXPECT_FLOAT_EQ(TabButtonGet(tab)->GetHover(), 1);
    (void)contentBuilds();
    // The hover has already reached 1 and the clock stands still, yet both frames must build
    // content: a hover above 0 is enough to ask for the next redraw.
    Later(0);
    Later(0);
    EXPECT_EQ(contentBuilds(), 2);
    MoveTo(10, 10);
    Later(300);  // 0.2 s back to 0
    EXPECT_FLOAT_EQ(TabButtonGet(tab)->GetHover(), 0);
    // One more frame lets a redraw still pending from the fade happen before the count starts
    // again; the two frames after it must then build nothing.
    Later(0);
    (void)contentBuilds();
    Later(0);
    Later(0);
    EXPECT_EQ(contentBuilds(), 0);
}

}  // namespace
