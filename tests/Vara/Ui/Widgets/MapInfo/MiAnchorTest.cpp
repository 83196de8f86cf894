// The map info anchor and frame: the anchor shows only with reward progress
// to show; hovering or opening it fades a map info frame in (a fade already
// all but done is not started again) and its close button fades it out;
// the frame draws its backdrop, title band and border, tells its parent of
// the close button, and shows the active coordinator in two bars: its
// tiers as pips, the tier reached in the title and tooltip, the next one's
// icon and name on the icon.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/MapInfo/MiAnchor.h"
#include "Vara/Ui/Widgets/MapInfo/MiFrame.h"
#include "Vara/Ui/Widgets/MapInfo/MiProgressBar.h"
#include "Engine/Controls/CtlBtn.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui::MapInfo;

inline bool g_miCoordinator = false, g_miWvw = false, g_miHub = false;
// The active coordinator of the coordinator tests (record null: none).
inline MiCoordinatorInfo g_miInfo;

class MiAnchorTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_miCoordinator = g_miWvw = g_miHub = false;
        g_miInfo = {};
        MiInfoSources sources;
        sources.hasCoordinator = [] { return g_miCoordinator; };
        sources.mapIsWvw = [] { return g_miWvw; };
        sources.mapIsWvwHub = [] { return g_miHub; };
        sources.mapName = [] { return static_cast<const char16_t*>(nullptr); };
        MiInfoSetSources(sources);
    }
    void TearDown() override {
        FrameDestroyChildren(m_parent);
        MiInfoSetSources({});
        UiCtlTest::TearDown();
    }
    CMiAnchor* Make() {
        m_anchor = FrameCreate(m_parent, 0x30, 27, MiAnchorProc, nullptr);
        FrameSetPosSize(m_anchor, {500, 100}, {300, 200});
        FrameUpdate(0, 0, 0);
        return static_cast<CMiAnchor*>(FrameGetInstance(m_anchor));
    }
    void Send(uint32_t frame, uint32_t msg, void* in) { FrameMsgSend(FrameFromId(frame), msg, in, nullptr); }
    void Notify(uint32_t code) {
        FrameNotifyRecord record{FrameGetChild(m_anchor, code), code, 3, 0, nullptr, 0};
        Send(m_anchor, FRAME_MSG_NOTIFY, &record);
    }
    static void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.01f)
            FrameUpdate(0.01f, 0, 0);
    }
    uint32_t m_anchor = 0;
};

TEST_F(MiAnchorTest, WithoutRewardProgressTheAnchorShowsNothing) {
    CMiAnchor* anchor = Make();
    EXPECT_FALSE(MiInfoAvailable());
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_anchor, MI_ANCHOR_CHILD_IMAGE)));
    // A world-versus-world map without its reward track has none either.
    g_miWvw = true;
    anchor->Update();
    EXPECT_FALSE(MiInfoAvailable());
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_anchor, MI_ANCHOR_CHILD_IMAGE)));
}

TEST_F(MiAnchorTest, HoveringFadesTheFrameInOnceAndItsCloseButtonFadesItOut) {
    g_miCoordinator = true;
    CMiAnchor* anchor = Make();
    const uint32_t image = FrameGetChild(m_anchor, MI_ANCHOR_CHILD_IMAGE);
    EXPECT_TRUE(FrameIsShown(image));
    EXPECT_EQ(anchor->GetArt(), MI_ANCHOR_ART);
    EXPECT_NEAR(FrameGetOpacity(image), MI_ANCHOR_DIM, 1e-4f);
    EXPECT_FALSE(FrameGetChild(m_anchor, MI_ANCHOR_CHILD_FRAME));

    Send(m_anchor, FRAME_MSG_MOUSE_OVER, reinterpret_cast<void*>(uintptr_t(1)));
    EXPECT_EQ(anchor->GetArt(), MI_ANCHOR_ART_HOVER);
    EXPECT_NEAR(FrameGetOpacity(image), 1.0f, 1e-4f);
    const uint32_t frame = FrameGetChild(m_anchor, MI_ANCHOR_CHILD_FRAME);
    ASSERT_TRUE(frame);
    EXPECT_EQ(FrameGetOpacity(frame), 0.0f);
    Run(0.07f);
    EXPECT_NEAR(anchor->GetFrameFade(), 0.07f / MI_ANCHOR_FADE_IN, 0.03f);
    Run(0.1f);
    EXPECT_EQ(anchor->GetFrameFade(), 1.0f);
    // Opening it now (twice) starts no new fade: the frame is already in.
    const uint32_t starts = anchor->GetFadeStarts();
    Notify(MI_ANCHOR_CHILD_IMAGE);
    EXPECT_TRUE(anchor->IsOpen());
    EXPECT_EQ(anchor->GetArt(), MI_ANCHOR_ART_OPEN);
    Send(m_anchor, FRAME_MSG_MOUSE_OVER, reinterpret_cast<void*>(uintptr_t(1)));
    EXPECT_EQ(anchor->GetFadeStarts(), starts);
    EXPECT_EQ(FrameGetChild(m_anchor, MI_ANCHOR_CHILD_FRAME), frame);

    // The frame's close button: the frame tells the anchor, which closes.
    FrameNotifyRecord close{FrameGetChild(frame, MI_FRAME_CHILD_CLOSE), MI_FRAME_CHILD_CLOSE, 3, 0, nullptr, 0};
    Send(frame, FRAME_MSG_NOTIFY, &close);
    EXPECT_FALSE(anchor->IsOpen());
    EXPECT_FALSE(anchor->IsHovered());
    EXPECT_EQ(anchor->GetFadeTarget(), 0.0f);
    Run(0.06f);
    EXPECT_EQ(anchor->GetFrameFade(), 0.0f);
    EXPECT_EQ(FrameGetOpacity(frame), 0.0f);
}

TEST_F(MiAnchorTest, TheAlternatePlacementMovesTheImageToTheTopEdge) {
    g_miCoordinator = true;
    Make();
    const uint32_t image = FrameGetChild(m_anchor, MI_ANCHOR_CHILD_IMAGE);
    const Rect2f bottom = FrameGetRect(image);
    EXPECT_NEAR((bottom.y0 + bottom.y1) / 2, 0.0f, 1e-3f);
    EXPECT_NEAR(bottom.x1, 300.0f - MI_ANCHOR_IMAGE_INSET, 1e-3f);
    uint32_t top = 1;
    Send(m_anchor, FRAME_MSG_EX, &top);
    FrameUpdate(0, 0, 0);
    const Rect2f r = FrameGetRect(image);
    EXPECT_NEAR((r.y0 + r.y1) / 2, 200.0f, 1e-3f);
}

TEST_F(MiAnchorTest, TheFrameDrawsItsBackdropBandAndBorderAtLeast250Wide) {
    m_strings.Set(0, MI_FRAME_TEXT_WVW, u"Eternal Battlegrounds");
    g_miWvw = true;
    const uint32_t frame = FrameCreate(m_parent, 0, 26, MiFrameProc, nullptr);
    const Coord2f native = FrameGetNativeSizeOrZero(frame);
    EXPECT_GE(native.x, MI_FRAME_MIN_WIDTH);
    FrameSetPosSize(frame, {0, 0}, {300, 120});
    Update();
    Update();
    uint32_t count = 0;
    const CtlArtPiece* pieces = CtlArtGetPieces(frame, &count);
    std::vector<uint32_t> layers;
    for (uint32_t i = 0; i < count; ++i)
        layers.push_back(pieces[i].layer);
    ASSERT_GE(count, 3u);
    EXPECT_EQ(layers[0], 0u);
    EXPECT_EQ(pieces[0].files[0], MI_FRAME_ART_BACKDROP);
    EXPECT_EQ(layers[1], 1u);
    EXPECT_EQ(pieces[1].files[0], MI_FRAME_ART_BACKDROP);
    for (uint32_t i = 2; i < count; ++i) {
        EXPECT_EQ(layers[i], 2u);
    }
    // The title row along the top, over the darkened band: the close
    // button at the right, 10 in.
    const Rect2f close = FrameGetRect(FrameGetChild(frame, MI_FRAME_CHILD_CLOSE));
    EXPECT_NEAR(close.x1, 290.0f, 1e-3f);
    EXPECT_NEAR((close.y0 + close.y1) / 2, 120.0f - MI_FRAME_TITLE_HEIGHT / 2, 1e-3f);
    // Its click goes to the frame's parent as the frame's.
    g_ctlNotices.clear();
    FrameNotifyRecord click{FrameGetChild(frame, MI_FRAME_CHILD_CLOSE), MI_FRAME_CHILD_CLOSE, 3, 0, nullptr, 0};
    FrameMsgSend(FrameFromId(frame), FRAME_MSG_NOTIFY, &click, nullptr);
    bool told = false;
    for (const CtlTestNotice& n : g_ctlNotices)
        told = told || (n.childCode == 26 && n.id == MI_FRAME_NOTIFY_CLOSE);
    EXPECT_TRUE(told);
}

// Tiers of 10, 20 and 30 points named Bronze, Silver and Gold, of
// qualities 1, 2 and 3, behind a plain entry of 5 that only adds points.
class MiFrameCoordinatorTest : public MiAnchorTest {
protected:
    static constexpr uint32_t BRONZE = 9001;
    static constexpr MiCoordinatorEntry ENTRIES[] = {
        {5, 0, 0, 0}, {10, 1, BRONZE, 1}, {20, 1, BRONZE + 1, 2}, {30, 1, BRONZE + 2, 12}};
    void SetUp() override {
        MiAnchorTest::SetUp();
        MiInfoSources sources;
        sources.coordinator = [](MiCoordinatorInfo* out) {
            *out = g_miInfo;
            return g_miInfo.record != nullptr;
        };
        sources.mapName = [] { return static_cast<const char16_t*>(nullptr); };
        MiInfoSetSources(sources);
        for (const auto& [id, text] : {std::pair{BRONZE, u"Bronze"}, {BRONZE + 1, u"Silver"}, {BRONZE + 2, u"Gold"},
                                       {MI_FRAME_TEXT_COORDINATOR, u"Season"}, {MI_FRAME_TEXT_COORDINATOR_LINE, u"Climb"},
                                       {MI_FRAME_TEXT_CURRENT_TIER, u"Reached %str1%"},
                                       {MI_FRAME_TEXT_NEXT_TIER, u"Next"}, {MI_FRAME_TEXT_FIRST_TIER, u"First"},
                                       {MI_FRAME_TEXT_TIER_TITLE, u"%str1% %num1%"}, {MI_FRAME_TEXT_SECOND, u"Bonus"},
                                       {MI_FRAME_TEXT_HEADER, u"[%str2%]"}, {MI_FRAME_TEXT_BREAK, u"/"},
                                       {MI_BAR_TEXT_EMPTY, u""}, {49801u, u"|"}})
            m_strings.Set(0, id, text);
    }
    void Set(float progress, float second = 40) {
        g_miInfo = {this, progress, 65, second, ENTRIES, 4};
    }
    uint32_t MakeFrame() {
        m_frame = FrameCreate(m_parent, 0, 26, MiFrameProc, nullptr);
        FrameSetPosSize(m_frame, {0, 0}, {300, 160});
        Update();
        return m_frame;
    }
    CMiFrame* Frame() const { return static_cast<CMiFrame*>(FrameGetInstance(m_frame)); }
    std::u16string Decoded(const char16_t* coded) {
        const uint32_t text = FrameCreate(m_parent, 0, 90, CtlTextProc, nullptr);
        CtlTextSetCodedText(text, coded);
        Decode();
        TArray<char16_t> out;
        CtlTextGetDecodedText(text, &out);
        FrameDestroy(text);
        return out.Count() ? std::u16string(out.Data()) : std::u16string();
    }
    std::u16string Title(uint32_t bar) {
        Decode();
        TArray<char16_t> out;
        CtlTextGetDecodedText(FrameGetChild(FrameGetChild(m_frame, bar), MI_BAR_CHILD_TITLE), &out);
        return out.Count() ? std::u16string(out.Data()) : std::u16string();
    }
    uint32_t m_frame = 0;
};

TEST_F(MiFrameCoordinatorTest, TheBarsShowTheTierReachedAndTheNextAndFollowTheCoordinator) {
    // No coordinator: no bars.
    MakeFrame();
    EXPECT_FALSE(FrameGetChild(m_frame, MI_FRAME_CHILD_BAR_FIRST));
    EXPECT_FALSE(FrameGetChild(m_frame, MI_FRAME_CHILD_BAR_SECOND));

    // 20 points: Bronze (ending at 15) reached, Silver (at 35) next.
    Set(20);
    Frame()->Update();
    CMiProgressBar* first = Frame()->GetBar(MI_FRAME_CHILD_BAR_FIRST);
    CMiProgressBar* second = Frame()->GetBar(MI_FRAME_CHILD_BAR_SECOND);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->GetPips().Count(), 4u);
    EXPECT_EQ(first->GetPips()[1].position, 15.0f);
    EXPECT_EQ(first->GetPips()[1].kind, 2u);
    EXPECT_EQ(first->GetNextPip(), 2);
    EXPECT_EQ(first->GetIcon(), MI_BAR_COORDINATOR_ICON_FIRST + 1);
    EXPECT_EQ(first->GetButtonFlag(), MI_BAR_FLAG_COORDINATOR_FIRST);
    EXPECT_EQ(second->GetButtonFlag(), MI_BAR_FLAG_COORDINATOR_SECOND);
    EXPECT_NEAR(first->GetValue(), 20.0f / 65, 1e-3f);
    EXPECT_NEAR(second->GetValue(), 0.4f, 1e-3f);
    EXPECT_EQ(Title(MI_FRAME_CHILD_BAR_FIRST), u"Season 1");
    EXPECT_EQ(Title(MI_FRAME_CHILD_BAR_SECOND), u"Bonus");
    EXPECT_EQ(Decoded(first->GetBarTooltip()), u"[Season]|Climb/[Reached Bronze]|");
    EXPECT_EQ(Decoded(first->GetIconTooltip()), u"[Next]|Silver");
    // The bars stand under the title row, top down, inside the margins.
    FrameUpdate(0, 0, 0);
    const Rect2f a = FrameGetRect(FrameGetChild(m_frame, MI_FRAME_CHILD_BAR_FIRST));
    const Rect2f b = FrameGetRect(FrameGetChild(m_frame, MI_FRAME_CHILD_BAR_SECOND));
    EXPECT_NEAR(a.y1, 160.0f - MI_FRAME_TITLE_HEIGHT, 1e-3f);
    EXPECT_GT(a.y0, b.y1);
    EXPECT_NEAR(a.x0, 10.0f, 1e-3f);
    EXPECT_NEAR(a.x1, 290.0f, 1e-3f);

    // Before any tier: the plain title, the first tier on the icon.
    Set(3);
    Frame()->Refresh();
    EXPECT_EQ(Title(MI_FRAME_CHILD_BAR_FIRST), u"Season");
    EXPECT_EQ(Decoded(first->GetBarTooltip()), u"[Season]|Climb");
    EXPECT_EQ(Decoded(first->GetIconTooltip()), u"[First]|Bronze");
    EXPECT_EQ(first->GetIcon(), MI_BAR_COORDINATOR_ICON_FIRST);

    // Past every tier: no next pip, the icon names the tier reached, whose
    // quality past 10 shows no icon; the value stops at the maximum.
    Set(90);
    Frame()->Refresh();
    EXPECT_EQ(first->GetNextPip(), -1);
    EXPECT_EQ(Decoded(first->GetIconTooltip()), u"[Reached Gold]|");
    EXPECT_EQ(first->GetIcon(), 0u);
    EXPECT_NEAR(first->GetValue(), 1.0f, 1e-3f);

    // The coordinator ends: the bars go.
    g_miInfo = {};
    Frame()->Update();
    EXPECT_FALSE(FrameGetChild(m_frame, MI_FRAME_CHILD_BAR_FIRST));
}

TEST_F(MiFrameCoordinatorTest, TheToggleShowsItsFlagAndABarWithoutButtonsHasNone) {
    SetFlag(MI_BAR_FLAG_COORDINATOR_FIRST, true);
    CMiProgressBar* bar = MapProgressBarCreate(m_parent, 4, 0);
    bar->InitRewardCoordinator(true, nullptr, 0);
    const uint32_t toggle = FrameGetChild(FrameGetChild(m_parent, 4), MI_BAR_CHILD_TOGGLE);
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(CtlBtnIsChecked(toggle));
    CMiProgressBar* plain = MapProgressBarCreate(m_parent, 5, MI_BAR_STYLE_NO_BUTTON);
    plain->InitRewardCoordinator(false, nullptr, 0);
    EXPECT_FALSE(FrameGetChild(FrameGetChild(m_parent, 5), MI_BAR_CHILD_TOGGLE));
}

TEST_F(MiFrameCoordinatorTest, ThePointerOnTheBarOpensItsTooltipAndOnTheIconShowsTheNextPip) {
    Set(20);
    MakeFrame();
    const uint32_t bar = FrameGetChild(m_frame, MI_FRAME_CHILD_BAR_FIRST);
    Send(bar, FRAME_MSG_MOUSE_OVER, reinterpret_cast<void*>(uintptr_t(1)));
    EXPECT_TRUE(FrameGetChild(bar, MI_BAR_CHILD_TOOLTIP));
    Send(bar, FRAME_MSG_MOUSE_OVER, nullptr);
    EXPECT_FALSE(FrameGetChild(bar, MI_BAR_CHILD_TOOLTIP));
    // The icon button's hover: the next pip's highlight, and gone again.
    FrameNotifyRecord hover{FrameGetChild(bar, MI_BAR_CHILD_ICON), MI_BAR_CHILD_ICON, 8, 0,
                            reinterpret_cast<void*>(uintptr_t(1)), 0};
    Send(bar, FRAME_MSG_NOTIFY, &hover);
    EXPECT_TRUE(FrameGetChild(bar, MI_BAR_CHILD_OVERLAY));
    hover.data = nullptr;
    Send(bar, FRAME_MSG_NOTIFY, &hover);
    EXPECT_FALSE(FrameGetChild(bar, MI_BAR_CHILD_OVERLAY));
}

TEST(MiClampMaxProgress, ARangeBelowAHundredOrNoneIsAHundred) {
    EXPECT_EQ(MiClampMaxProgress(150), 150.0f);
    EXPECT_EQ(MiClampMaxProgress(40), 100.0f);
    EXPECT_EQ(MiClampMaxProgress(0), 100.0f);
    EXPECT_EQ(MiClampMaxProgress(std::nanf("")), 100.0f);
}

}  // namespace
