// The experience bar of a level-2 hero with two gains in flight, drawn
// through the OpenGL back end with the generated interface art, read back
// and compared with a PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1
// writes it again): the two sparks are on their way from the screen's middle
// to the bar's fill, with their trails, and the fill still stands where it
// was, since what flies has not landed.

#include <string>

#include "Vara/Ui/Widgets/AgentStatus/AsExperienceBar.h"
#include "Vara/Ui/Widgets/Common/FlyTo/FlyTo.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace GlUiHudExperienceTests {

using namespace Ui;
using namespace Ui::AgentStatus;

namespace {

constexpr uint32_t HERO_AGENT = 50;

class GlUiHudExperienceGolden : public CharCliLocalOn<GlUiArtGoldenTest> {
protected:
    using Base = CharCliLocalOn<GlUiArtGoldenTest>;
    void SetUp() override {
        Base::SetUp();
        if (!m_started || HasFatalFailure())
            return;
        TestRandomStartup();  // the sparks' paths
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        m_strings.Set(0, 49780, u"%num1%");
        hero = JoinLocalPlayer(1, HERO_AGENT);
        ASSERT_NE(hero, nullptr);
        ASSERT_TRUE(Feed(std::string(
            MsgPeerWriter(147).Packed(HERO_AGENT).Raw(std::string(45, '\x01')).Byte(2).Byte(2).Byte(4))));
        ASSERT_NE(hero->GetCoreStats(), nullptr);
    }
    void TearDown() override {
        FrameDestroyIfValid(m_bar);
        m_bar = 0;
        FrameUpdate(0, 0, 0);
        Base::TearDown();
    }
    CharClient::CCharacter* hero = nullptr;
    uint32_t m_bar = 0;
};

TEST_F(GlUiHudExperienceGolden, TwoGainsFlyToTheFillWhichWaitsForThem) {
    m_bar = FrameCreate(FrameGetRootId(), 0, 2, AsExperienceBarProc, nullptr);
    FrameSetPosSize(m_bar, Coord2f{0, 200}, Coord2f{480, AS_EXPERIENCE_HEIGHT});
    FrameSendMsg(m_bar, AS_EXPERIENCE_BAR_MSG_SET_CHARACTER, hero, nullptr);
    auto* bar = static_cast<CAsExperienceBar*>(FrameGetInstance(m_bar));
    ASSERT_EQ(bar->GetCharacter(), hero);
    GlUiGeneratedArt::Settle();
    const uint32_t before = bar->TargetAmount();
    bar->ReceivePiece(nullptr, 0, 40);
    bar->ReceivePiece(nullptr, 0, 60);
    for (int i = 0; i < 4; ++i) {
        FlyToManagerGet()->Advance(0.05f);
        FrameUpdate(0.05f, 0, 0);
    }
    ASSERT_EQ(bar->GetFlyingCount(), 2u);
    EXPECT_EQ(bar->GetFlyingTotal(), 100u);
    EXPECT_EQ(bar->TargetAmount(), before);
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-hud-experience-flight"));
}

}  // namespace
}  // namespace GlUiHudExperienceTests
