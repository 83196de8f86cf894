// The screen trims: which quads the damage trim draws for the animation
// values (nothing at rest, the heal's green winning, a hit's edge at full
// from an eighth), that it draws nothing before there is a local
// character, and the world trims' bands (type 0 draws nothing yet keeps
// its 30 units).

#include <gtest/gtest.h>

#include "Core/Common/Random.h"
#include "Vara/Ui/Widgets/VaraPanel/GpnTrimming.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

using namespace Ui;

namespace {

void GpnExpectSize(Coord2f got, Coord2f want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
}

struct Drawn {
    uint32_t count = 0;
    GpnTrimQuad quads[12];
};

Drawn Quads(uint32_t type, GpnTrimValues values) {
    Drawn d;
    d.count = GpnDamageTrimQuads(type, values, d.quads);
    return d;
}

TEST(GpnDamageTrimTest, TheAnimationValuesChooseTheQuadsTheirArtAndColour) {
    EXPECT_EQ(Quads(0, {}).count, 0u);  // at rest: nothing
    GpnTrimValues hit;
    hit.t[0] = 0.6f;
    Drawn d = Quads(0, hit);
    ASSERT_EQ(d.count, 4u);  // the flash on all four edges, red
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(d.quads[i].model, 0u);
        EXPECT_EQ(d.quads[i].color, 0xFF990000u);
        EXPECT_FLOAT_EQ(d.quads[i].intensity, 0.6f);
    }
    // A heal's value just above 1e-6 turns it green even under a larger hit.
    hit.t[1] = 2e-6f;
    d = Quads(0, hit);
    EXPECT_EQ(d.quads[0].color, 0xFF00E024u);
    EXPECT_FLOAT_EQ(d.quads[0].intensity, 0.6f);
    // The hit direction: a component of an eighth or more is full; the
    // others scale by eight; zero edges draw nothing.
    GpnTrimValues from;
    from.hit[0] = 0.125f;
    from.hit[3] = 0.05f;
    d = Quads(1, from);
    ASSERT_EQ(d.count, 2u);
    EXPECT_EQ(d.quads[0].model, 1u);
    EXPECT_EQ(d.quads[0].edge, 0u);
    EXPECT_FLOAT_EQ(d.quads[0].intensity, 1.0f);
    EXPECT_EQ(d.quads[1].edge, 3u);
    EXPECT_FLOAT_EQ(d.quads[1].intensity, 0.4f);
    EXPECT_EQ(d.quads[0].art, 16976766u);  // type 1's art
    // The status glow: the white state wins, then state C, then state F.
    const struct {
        float t3, t5, t6;
        uint32_t art, color;
    } states[] = {
        {0.5f, 0.5f, 0.5f, 16975915, 0xFFFFFFFF},
        {0.5f, 0, 0.5f, 16975920, 0xFFCA47E8},
        {0, 0, 0.5f, 16975919, 0xFF000000},
    };
    for (const auto& s : states) {
        GpnTrimValues v;
        v.t[2] = s.t3, v.t[4] = s.t5, v.t[5] = s.t6;
        d = Quads(0, v);
        ASSERT_EQ(d.count, 4u);
        EXPECT_EQ(d.quads[0].model, 2u);
        EXPECT_EQ(d.quads[0].art, s.art);
        EXPECT_EQ(d.quads[0].color, s.color);
    }
}

class GpnTrimmingTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        // Each world trim draws its texture's phase from the thread's state.
        RandomMinStdInit(&m_random.minStd, 1);
        RandomMwcInit(&m_random.mwc, 0x1F123BB5, 0x159A55E5);
        SwapSlot(PROP_SLOT_RANDOM, &m_random);
    }
    RandomContext m_random{};
};

TEST_F(GpnTrimmingTest, WorldTrimsBandAnEdgeAndTypeZeroDrawsNothingYetKeepsItsBand) {
    const uint32_t trim = FrameCreate(m_parent, 0x10, 1, GpnWorldTrimmingProc, nullptr);
    auto* world = static_cast<CGpnWorldTrimming*>(FrameGetInstance(trim));
    ASSERT_NE(world, nullptr);
    GpnExpectSize(FrameMeasureOrZero(trim, Coord2f{800, 600}), Coord2f{0, 0});  // no edge yet
    const uint32_t edge = 0;
    FrameSendMsg(trim, GPN_TRIM_MSG_SET_ANCHOR_EDGE, const_cast<uint32_t*>(&edge), nullptr);
    GpnExpectSize(FrameMeasureOrZero(trim, Coord2f{800, 600}), Coord2f{800, GPN_WORLD_TRIM_BAND});
    world->SetAnchorEdge(2);
    GpnExpectSize(FrameMeasureOrZero(trim, Coord2f{800, 600}), Coord2f{GPN_WORLD_TRIM_BAND, 600});
    FrameSetPosSize(trim, Coord2f{0, 0}, Coord2f{30, 600});
    Update();
    EXPECT_EQ(world->GetDrawnQuads(), 0u);
    const uint32_t type = 1;
    FrameSendMsg(trim, GPN_TRIM_MSG_SET_TRIM_TYPE, const_cast<uint32_t*>(&type), nullptr);
    Update();
    EXPECT_EQ(world->GetDrawnQuads(), 1u);
    FrameDestroy(trim);
}

TEST_F(GpnTrimmingTest, TheDamageTrimDrawsNothingBeforeTheLocalCharacterArrives) {
    // The scene exists before the server gives the character (once the
    // assertion "character"): the trim waits.
    const uint32_t trim = FrameCreate(m_parent, 0, 5, GpnDamageTrimmingProc, nullptr);
    FrameSetPosSize(trim, Coord2f{0, 0}, Coord2f{800, 600});
    Update();
    Update();
    EXPECT_EQ(static_cast<CGpnDamageTrimming*>(FrameGetInstance(trim))->GetDrawnQuads(), 0u);
    FrameDestroy(trim);
}

}  // namespace
