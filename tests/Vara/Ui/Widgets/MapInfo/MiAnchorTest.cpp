// The map info anchor and frame: the anchor shows only with reward progress
// to show; hovering or opening it fades a map info frame in (a fade already
// all but done is not started again) and its close button fades it out;
// the frame draws its backdrop, title band and border and tells its parent
// of the close button.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/MapInfo/MiAnchor.h"
#include "Vara/Ui/Widgets/MapInfo/MiFrame.h"
#include "tests/Engine/Controls/CtlTestSupport.h"

namespace {

using namespace Ui::MapInfo;

inline bool g_miCoordinator = false, g_miWvw = false, g_miHub = false;

class MiAnchorTest : public CtlCodedTextTest {
protected:
    void SetUp() override {
        CtlCodedTextTest::SetUp();
        g_miCoordinator = g_miWvw = g_miHub = false;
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
        CtlCodedTextTest::TearDown();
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
    EXPECT_FALSE(anchor->IsMapInfoAvailable());
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_anchor, MI_ANCHOR_CHILD_IMAGE)));
    // A world-versus-world map without its reward track has none either.
    g_miWvw = true;
    anchor->Update();
    EXPECT_FALSE(anchor->IsMapInfoAvailable());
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

}  // namespace
