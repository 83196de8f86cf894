// The downed state's widgets drawn through the OpenGL back end (Mesa's
// software rasteriser) with the generated interface art and read back
// against a PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it
// again): the banner at the top while it holds, below it the downed health
// bar of the hero at two fifths with its title, the four downed skills
// (slots of no character: empty) and the rally button at the bottom.

#include "Vara/Ui/Widgets/AgentStatus/AsController.h"
#include "Vara/Ui/Widgets/Downed/DwnEnv.h"
#include "Vara/Ui/Widgets/Downed/DwnHealth.h"
#include "Vara/Ui/Widgets/Downed/DwnRally.h"
#include "Vara/Ui/Widgets/Downed/DwnSkillbar.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tests/Vara/Ui/Widgets/AgentStatus/AsTestWorld.h"

namespace GlUiDownedTests {

using namespace Ui;

namespace {

class CDwnGoldenEnv final : public IDwnEnv {
public:
    CDwnGoldenEnv() { DwnSetEnv(this); }
    ~CDwnGoldenEnv() override { DwnSetEnv(nullptr); }
    bool Facts(uint32_t, DwnCharacterFacts* out) override {
        *out = DwnCharacterFacts{2, false, 0};
        return true;
    }
    CharClient::CCharacter* Character(uint32_t) override { return nullptr; }
    bool MapDefaultMode() override { return true; }
    bool MapPvp() override { return false; }
    bool PvpRallyRequest() override { return false; }
    bool PointOfInterestRally() override { return false; }
    bool ReleaseRequest() override { return false; }
};

class GlUiDownedGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        m_strings.Set(0, DWN_TEXT_DOWNED, u"Downed");
        m_strings.Set(0, DWN_TEXT_RALLY, u"Rally");
    }
    void StopArtUi() override {
        for (uint32_t frame : m_frames)
            FrameDestroyIfValid(frame);
        FrameUpdate(0, 0, 0);
    }
    uint32_t Place(uint32_t code, FrameProc proc, uint32_t* param, float y) {
        const uint32_t frame = FrameCreate(FrameGetRootId(), 0x10, code, proc, param);
        const Coord2f size = FrameGetNativeSize(frame);
        FrameSetPosSize(frame, Coord2f{(WIDTH - size.x) / 2, y}, size);
        m_frames.push_back(frame);
        return frame;
    }
    CDwnGoldenEnv m_env;
    CAsTestWorld m_world;
    std::vector<uint32_t> m_frames;
};

TEST_F(GlUiDownedGolden, TheBannerTheBarTheDownedSkillsAndTheRallyButton) {
    if (!m_started)
        GTEST_SKIP();
    uint32_t hero = 50;
    Ui::AgentStatus::AsAgentFacts& facts =
        m_world.Add(hero, Ui::AgentStatus::AS_ATTITUDE_FRIENDLY, {0, 0, 0}, u"Hero");
    facts.health = facts.shownHealth = 0.4f;
    // y grows upwards: the banner at the top, the rally at the bottom.
    const uint32_t banner = Place(1, DwnHealthBannerProc, &hero, HEIGHT - 128 + 10);
    FrameSetPosSize(banner, Coord2f{(WIDTH - 400) / 2.0f, HEIGHT - 100}, Coord2f{400, 100});
    Place(2, DwnHealthProc, &hero, 150);
    Place(3, DwnSkillbarProc, &hero, 60);
    Place(4, DwnRallyProc, nullptr, 8);
    // Every wipe in is over (the bar's takes a second), the banner holds.
    for (int i = 0; i < 24; ++i)
        FrameUpdate(0.05f, 0, 0);
    // The texts decoded and the art loaded with the clock held: the
    // banner's hold would end in the fixture's settling frames.
    for (int i = 0; i < 20; ++i) {
        TextAdvance(1);
        FrameUpdate(0, 0, 0);
    }
    for (int i = 0; i < 16 && (i < 4 || GrTex2dGetPendingLoadCount()); ++i) {
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
    }
    FrameUpdate(0, 0, 0);
    ASSERT_TRUE(FrameIsValid(banner));
    EXPECT_EQ(static_cast<const CDwnHealthBanner*>(FrameGetInstance(banner))->GetWipeState(), WIPE_STATE_SHOWN);
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-downed"));
}

}  // namespace

}  // namespace GlUiDownedTests
