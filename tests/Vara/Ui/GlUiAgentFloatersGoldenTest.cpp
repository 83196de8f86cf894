// The agents' floaters over a fixed camera pose, drawn through the OpenGL
// back end (Mesa's software rasteriser) with the generated interface art
// and read back against a PNG golden at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes it again).
//
// The camera of the tests' world looks along +y from 1000 units before the
// hero. The Wolf, hostile and targeted, stands 400 units before the hero
// and to its left with three fifths of its health: its name in red over a
// red bar a fifth of which is the dark groove, the hostile icon over both.
// The Bard, another player, stands to the right 300 units before the hero
// and is hovered: its name in the players' green over a full green bar and
// the hover mark. The hero's own bar is empty and hidden.

#include "Vara/Ui/Widgets/AgentStatus/AsController.h"
#include "Vara/Ui/Widgets/AgentStatus/AsFloaterManager.h"
#include "Vara/Ui/Widgets/AgentStatus/AsName.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tests/Vara/Ui/Widgets/AgentStatus/AsTestWorld.h"

namespace {

using namespace Ui::AgentStatus;

class GlUiAgentFloatersGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        m_strings.Set(0, AS_TEXT_NUMBER, u"%num1%");
        m_strings.Set(0, AS_TEXT_EMPTY, u"");
        m_strings.Set(0, AS_TEXT_LITERAL, u"%str1%");
        m_strings.Set(0, AS_TEXT_GENDER_0, u"");
        m_strings.Set(0, AS_TEXT_GENDER_1, u"");
    }
    void StopArtUi() override {
        if (m_manager)
            FrameDestroy(m_manager);
        FrameUpdate(0, 0, 0);
        AsControllerGet()->Shutdown();
    }
    CAsTestWorld m_world;
    uint32_t m_manager = 0;
};

TEST_F(GlUiAgentFloatersGolden, PlatesAndBarsOverTheWolfAndTheBard) {
    m_world.controlled = 50;
    m_world.Add(50, AS_ATTITUDE_FRIENDLY, {0, 0, 0}, u"Hero").isPlayer = true;
    AsAgentFacts& wolf = m_world.Add(51, AS_ATTITUDE_HOSTILE, {-150, -400, 0}, u"Wolf");
    wolf.health = wolf.shownHealth = 0.6f;
    m_world.Add(52, AS_ATTITUDE_FRIENDLY, {150, -300, 0}, u"Bard").isPlayer = true;
    m_world.target = 51;
    m_world.hover = 52;
    AsControllerGet()->Initialize();
    m_manager = FrameCreate(FrameGetRootId(), 0, 20, AsFloaterManagerProc, nullptr);
    FrameSetPosSize(m_manager, Coord2f{0, 0}, Coord2f{WIDTH, HEIGHT});
    for (int i = 0; i < 30; ++i)
        FrameUpdate(0.05f, 0, 0);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-agent-floaters"));
}

}  // namespace
