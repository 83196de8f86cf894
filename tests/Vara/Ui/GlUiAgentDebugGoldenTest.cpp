// The agent debug floaters over the agent floaters' fixed camera, drawn
// through the OpenGL back end (Mesa's software rasteriser) with the
// generated interface art and read back against a PNG golden at 2/255 a
// channel (VL_UPDATE_GOLDENS=1 writes it again).
//
// With the development flag on, the gameplay part gives the hero, the Wolf
// and a chest their floaters. The hero's stays collapsed: its dark square
// with "+" over its head. The Wolf's, targeted and locked, is expanded: its
// name plate, its health bar at three fifths with the yellow trail of a hit
// that is still being followed, the advanced movement line with its own
// "+", the two selection scores and the red brackets at the corners. The
// chest's, expanded: its name plate, its name with its attitude and the
// scores, no character panel; the Wolf's has no client character here, so
// its AI panel reads "[none]" and its animation panel its empty detail line.
//
// The second golden: a Wolf of the client's own characters, its floater
// and its AI panel expanded after an AI update with three entries offered:
// "Bite" (the running decision, on a green background, with two sub-scores
// of which the unnamed one reads "- not named -"), "Howl" with a negative
// score (an empty bar in the not-considered colours) and "Rest" of weight 0
// (its bar full).

#include <memory>

#include "Vara/Ui/Scenes/Gameplay/GpAgentDebug.h"
#include "Vara/Ui/Widgets/AgentDebug/AdCharAiStatus.h"
#include "Vara/Ui/Widgets/AgentDebug/AdFloater.h"
#include "Vara/Ui/Widgets/AgentStatus/AsController.h"
#include "Vara/Ui/Widgets/AgentStatus/AsName.h"
#include "Vara/World/Development/DevContext.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tests/Vara/Ui/Widgets/AgentStatus/AsTestWorld.h"

namespace {

using namespace Ui::AgentStatus;

class GlUiAgentDebugGolden : public GlUiArtGoldenTest {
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
        m_strings.Set(0, 49800, u"A.S.: none");
        m_keptFlags = DevelopmentContext()->GetFlags();
        for (uint32_t flag = 0; flag < 32; ++flag)
            DevelopmentContext()->SetFlag(flag, false);
    }
    void StopArtUi() override {
        if (m_part)
            m_part->Destroy();
        if (m_page)
            FrameDestroy(m_page);
        FrameUpdate(0, 0, 0);
        AsControllerGet()->Shutdown();
        for (uint32_t flag = 0; flag < 32; ++flag)
            DevelopmentContext()->SetFlag(flag, (m_keptFlags >> flag & 1) != 0);
    }
    void Settle() {
        for (int i = 0; i < 30; ++i) {
            FrameUpdate(0.05f, 0, 0);
            m_part->Update(0.05f);
        }
        GlUiGeneratedArt::Settle();
    }
    void Expand(uint32_t agent) {
        const uint32_t toggle = FrameGetChild(m_part->Floater(agent), Ui::AgentDebug::AD_FLOATER_TOGGLE);
        ASSERT_TRUE(toggle);
        static_cast<Ui::AgentDebug::CAdExpandToggle*>(FrameGetInstance(toggle))->SetExpanded(true);
    }
    CAsTestWorld m_world;
    std::unique_ptr<CGpAgentDebug> m_part;
    uint32_t m_page = 0, m_keptFlags = 0;
};

TEST_F(GlUiAgentDebugGolden, CollapsedOverTheHeroExpandedOverTheWolfAndAChest) {
    if (!m_started)
        GTEST_SKIP();
    AsControllerGet()->Initialize();
    m_world.controlled = 50;
    m_world.Add(50, AS_ATTITUDE_FRIENDLY, {0, 0, 0}, u"Hero").isPlayer = true;
    AsAgentFacts& wolf = m_world.Add(51, AS_ATTITUDE_HOSTILE, {-300, -450, 0}, u"Wolf");
    wolf.health = wolf.shownHealth = 0.9f;
    AsAgentFacts& chest = m_world.Add(53, 3, {280, -100, -60}, u"Old Chest");
    chest.type = AS_AGENT_GADGET;
    chest.hasCharacter = false;
    m_world.target = m_world.locked = 51;
    m_page = FrameCreate(FrameGetRootId(), 0, 20, UiTestPageProc, nullptr);
    FrameSetPosSize(m_page, Coord2f{0, 0}, Coord2f{WIDTH, HEIGHT});
    DevelopmentContext()->SetFlag(Development::DEVELOPMENT_FLAG_AGENT_DEBUG_FLOATERS_ARE_SHOWN, true);
    m_part = std::make_unique<CGpAgentDebug>(false);
    m_part->Create(GpFrameRanges{m_page, 1200059, 1300059, 900043, 1000043, 0, 0});
    ASSERT_EQ(m_part->FloaterCount(), 3u);
    Expand(51);
    Expand(53);
    Settle();
    // The hit: the bar follows from 0.9 down to 0.6 over the next frames.
    m_world.agents[51].health = 0.6f;
    FrameUpdate(0.05f, 0, 0);
    m_part->Update(0.05f);
    FrameUpdate(0, 0, 0);
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-agent-debug"));
}

TArray<char16_t> Wide(const char16_t* text) {
    TArray<char16_t> out;
    for (; *text; ++text)
        out.Add(*text);
    out.Add(0);
    return out;
}

class GlUiAgentDebugAiGolden : public CharCliLocalOn<GlUiArtGoldenTest> {
protected:
    static constexpr uint32_t W = 640, H = 420;
    Coord2u DeviceSize() const override { return Coord2u{W, H}; }
    void SetUp() override {
        CharCliLocalOn<GlUiArtGoldenTest>::SetUp();
        if (!m_started)
            return;
        // The client's start-up leaves the text source unset.
        TextSetSource(&m_strings.Source());
        m_strings.Set(0, AS_TEXT_NUMBER, u"%num1%");
        m_strings.Set(0, AS_TEXT_EMPTY, u"");
        m_strings.Set(0, AS_TEXT_LITERAL, u"%str1%");
        m_strings.Set(0, AS_TEXT_GENDER_0, u"");
        m_strings.Set(0, AS_TEXT_GENDER_1, u"");
        m_strings.Set(0, 49800, u"A.S.: none");
    }
    void StopArtUi() override {
        if (m_page)
            FrameDestroy(m_page);
        FrameUpdate(0, 0, 0);
        AsControllerGet()->Shutdown();
    }
    CAsTestWorld m_world;
    uint32_t m_page = 0;
};

TEST_F(GlUiAgentDebugAiGolden, TheAiPanelListsTheEntriesOfAnUpdate) {
    if (!m_started)
        GTEST_SKIP();
    AsControllerGet()->Initialize();
    CharClient::CCharacter* wolf = Monster(61);
    ASSERT_NE(wolf, nullptr);
    ASSERT_TRUE(wolf->FinalizeCreate());
    m_world.Add(61, AS_ATTITUDE_HOSTILE, {0, 0, 0}, u"Wolf");
    m_page = FrameCreate(FrameGetRootId(), 0, 20, UiTestPageProc, nullptr);
    FrameSetPosSize(m_page, Coord2f{0, 0}, Coord2f{W, H});
    const uint32_t floater = FrameCreate(m_page, 0, 1, Ui::AgentDebug::AdFloaterProc, nullptr);
    FrameSendMsg(floater, Ui::AgentDebug::AD_FLOATER_MSG_SET_AGENT, reinterpret_cast<void*>(uintptr_t{61}), nullptr);
    for (uint32_t code : {Ui::AgentDebug::AD_FLOATER_TOGGLE}) {
        const uint32_t toggle = FrameGetChild(floater, code);
        static_cast<Ui::AgentDebug::CAdExpandToggle*>(FrameGetInstance(toggle))->SetExpanded(true);
    }
    const uint32_t ai = FrameGetChild(floater, Ui::AgentDebug::AD_FLOATER_AI);
    static_cast<Ui::AgentDebug::CAdExpandToggle*>(FrameGetInstance(FrameGetChild(ai, Ui::AgentDebug::AD_AI_TOGGLE)))
        ->SetExpanded(true);
    // Howl and Rest are skills' decisions (named by their content ids).
    const auto entry = [](const char16_t* label, uint32_t id, float score, float weight) {
        CharClient::AiEntry e;
        e.label = Wide(label);
        e.id = id;
        e.key = id ? 1 : 0;
        e.score = score;
        e.weight = weight;
        return e;
    };
    CharClient::AiEntry bite = entry(u"Bite", 0, 0.6f, 1);
    bite.subItems.New().value = 0.9f;
    CharClient::AiSubItem& range = bite.subItems.New();
    range.name = Wide(u"range");
    range.value = 0.3f;
    wolf->OfferAiEntry(bite);
    wolf->OfferAiEntry(entry(u"Howl", 3001, -1, 2));
    wolf->OfferAiEntry(entry(u"Rest", 3002, 3, 0));
    CharClient::AiState state;
    state.decision = Wide(u"Bite");
    wolf->UpdateAi(state);
    const uint32_t first = FrameGetChild(ai, Ui::AgentDebug::AD_AI_FIRST_ROW);
    for (uint32_t i = 0; i < 3; ++i)
        if (const uint32_t row = FrameGetChild(ai, Ui::AgentDebug::AD_AI_FIRST_ROW + i))
            if (auto* r = static_cast<Ui::AgentDebug::CAdAiEntryRow*>(FrameGetInstance(row)); r && r->SubRows())
                static_cast<Ui::AgentDebug::CAdExpandToggle*>(
                    FrameGetInstance(FrameGetChild(row, Ui::AgentDebug::AD_ROW_TOGGLE)))
                    ->SetExpanded(true);
    ASSERT_NE(first, 0u);
    for (int i = 0; i < 20; ++i)
        FrameUpdate(0.05f, 0, 0);
    GlUiGeneratedArt::Settle();
    // The floater grows up from its corner: its top at the page's.
    const Coord2f size = FrameMeasureOrZero(floater, Coord2f{W, H});
    FrameSetPosSize(floater, Coord2f{10, H - 10 - size.y}, size);
    FrameUpdate(0.05f, 0, 0);
    FrameUpdate(0, 0, 0);
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-agent-debug-ai"));
}

}  // namespace
