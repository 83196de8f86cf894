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
//
// Over the same pose a second golden shows what hangs over characters
// besides: the Wolf's marker bang over its plate and a line its user said
// in a bubble over the Bard; a third the Bard's guild tag beside its name
// and its title below it; a fourth the Bard as a VIP's player (its name in
// the VIP colour, the small tier badge left of it, the player badge before
// it, the group icon after its level) and the Wolf's marker title beside
// its name.
//
// The selection states, one golden each: nothing hovered or targeted (the
// Wolf's bar alone, no icons); the Wolf both hovered and targeted (its
// hostile icon with the targeted mark); and the first pose again with the
// Wolf three levels above the hero (its level in the confidence colour of
// three levels above) and the Bard's two standing icons before its name.
// The combat text: the hero's hit of 120 on the Wolf rising over it, its
// digits from the outgoing hits' sheet; the hero's condition ticking on the
// Wolf, its icon beside the digits fading out past them; and the hero's
// experience gain with its bonus, the label and the bonus's line under it.

#include "Vara/Ui/Widgets/AgentStatus/AsController.h"
#include "Core/Common/Random.h"
#include "Vara/Ui/Widgets/AgentStatus/AsCombatEventManager.h"
#include "Services/File3/FileId.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/Ui/Widgets/AgentStatus/AsFloaterManager.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInfoBarFloating.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInfoBarFloatingManager.h"
#include "Vara/Ui/Widgets/AgentStatus/AsName.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "tools/ContentServer/ContentSet.h"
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
        if (m_markersSwapped)
            m_props->slots[PROP_SLOT_MARKER_CLIENT] = m_savedMarkers;
        m_markers.Reset();
    }
    // The Hero, the Wolf targeted at three fifths of its health, the Bard hovered.
    void AddAgents() {
        m_world.controlled = 50;
        m_world.Add(50, AS_ATTITUDE_FRIENDLY, {0, 0, 0}, u"Hero").isPlayer = true;
        AsAgentFacts& wolf = m_world.Add(51, AS_ATTITUDE_HOSTILE, {-150, -400, 0}, u"Wolf");
        wolf.health = wolf.shownHealth = 0.6f;
        m_world.Add(52, AS_ATTITUDE_FRIENDLY, {150, -300, 0}, u"Bard").isPlayer = true;
        m_world.target = 51;
        m_world.hover = 52;
    }
    void MakeManager() {
        AsControllerGet()->Initialize();
        m_manager = FrameCreate(FrameGetRootId(), 0, 20, AsFloaterManagerProc, nullptr);
        FrameSetPosSize(m_manager, Coord2f{0, 0}, Coord2f{WIDTH, HEIGHT});
    }
    void Settle() {
        for (int i = 0; i < 30; ++i)
            FrameUpdate(0.05f, 0, 0);
        GlUiGeneratedArt::Settle();
    }
    void HitTheWolf(uint32_t flags, const char* golden) {
        AsCombatInput hit;
        hit.kind = Ui::COMBAT_TRACKER_EVENT_TYPE_HEALTH_ADJUSTMENT;
        hit.source = 50;
        hit.target = 51;
        hit.health = -120;
        hit.flags = flags;
        ShowCombatText(hit, 3, golden);
    }
    void ShowCombatText(const AsCombatInput& event, int steps, const char* golden);
    CAsTestWorld m_world;
    uint32_t m_manager = 0;
    MarkerClient::CContext m_markers;
    void* m_savedMarkers = nullptr;
    bool m_markersSwapped = false;
};
TEST_F(GlUiAgentFloatersGolden, PlatesAndBarsOverTheWolfAndTheBard) {
    AddAgents();
    MakeManager();
    Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-agent-floaters"));
}

TEST_F(GlUiAgentFloatersGolden, TheBardsGuildTagBesideItsNameAndItsTitleBelow) {
    if (!m_started)
        GTEST_SKIP();
    m_strings.Set(0, AS_TEXT_GUILD_TAG, u"[%str1%]");
    const std::u16string title(
        TextEncodeStrWithParams(AS_TEXT_LITERAL, {TextParam::Literal(7, TextLiteral{u"Miller's Friend"})}).words);
    AddAgents();
    m_world.agents[52].guildTag = u"NW";
    m_world.agents[52].plateTitle = title.c_str();
    MakeManager();
    Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-agent-guild-title"));
}

TEST_F(GlUiAgentFloatersGolden, TheWolfsBangAndTheBardsSpeechBubble) {
    if (!m_started)
        GTEST_SKIP();
    static const bool filter = (ConstChatStartup(), true);
    (void)filter;
    m_strings.Set(0, AS_TEXT_CHAT_BUBBLE, u"%str1%");
    m_savedMarkers = m_props->slots[PROP_SLOT_MARKER_CLIENT];
    m_props->slots[PROP_SLOT_MARKER_CLIENT] = &m_markers;
    m_markersSwapped = true;
    char16_t path[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(CONTENT_SET_BANG_FILE, 0, path);
    const MarkerClient::MarkerDef bang = {CONTENT_SET_MARKER_BANG, path, nullptr, 0, 0, false};
    MarkerClient::MarkerDesc desc;
    desc.agentId = 51;
    desc.def = &bang;
    m_markers.AddServerAgentMarker(42, desc, 0xFFFFFFFF);
    AddAgents();
    const Guid bard{0x11, 0, 0, {}};
    m_world.users.push_back({bard, 52});
    m_world.chatBubbles = true;
    MakeManager();
    FrameUpdate(0.05f, 0, 0);
    auto* bars = static_cast<CAsInfoBarFloatingManager*>(
        static_cast<CAsFloaterManager*>(FrameGetInstance(m_manager))->GetSubManager(AS_FLOATER_INFO_BARS));
    auto* bar = static_cast<CAsInfoBarFloating*>(FrameGetInstance(bars->GetBar(52)));
    ASSERT_NE(bar, nullptr);
    bar->OnUserSpoke(bard, u"Bard", TextEncodeStrWithParams(AS_TEXT_LITERAL, {TextParam::Literal(7, TextLiteral{u"Wolves by the mill today."})}));
    Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-agent-bang-bubble"));
}

TEST_F(GlUiAgentFloatersGolden, TheBardsBadgesAndTheWolfsMarkerTitle) {
    if (!m_started)
        GTEST_SKIP();
    m_strings.Set(0, CONTENT_SET_TEXT_MARKER_BANG, u"Quarry");
    AddAgents();
    AsAgentFacts& bard = m_world.agents[52];
    bard.vipLevel = 5;
    bard.playerBadge = true;
    bard.groupFlag = true;
    bard.hasPlayer = true;
    m_world.agents[51].markerTitle = CONTENT_SET_TEXT_MARKER_BANG;
    m_world.agents[51].sex = 2;
    MakeManager();
    Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-agent-badges-title"));
}

TEST_F(GlUiAgentFloatersGolden, EachSelectionStateTheStandingsAndTheLevelsConfidence) {
    if (!m_started)
        GTEST_SKIP();
    AddAgents();
    m_world.target = 0;
    m_world.hover = 0;
    MakeManager();
    Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-agent-unselected"));
    m_world.target = 51;
    m_world.hover = 51;
    Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-agent-hovered-targeted"));
    m_world.hover = 52;
    m_world.agents[51].level = 8;
    m_world.standings[{52, 0}] = AS_NAME_STANDING_ART[0];
    m_world.standings[{52, 1}] = AS_NAME_STANDING_ART[1];
    Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-agent-standings-confidence"));
}

// The floater of one event, drawn at its hold (steps of 0.05 s in);
// flags 0x8 a fumbled hit.
void GlUiAgentFloatersGolden::ShowCombatText(const AsCombatInput& hit, int steps, const char* golden) {
    AddAgents();
    MakeManager();
    Settle();
    auto* text = static_cast<CAsCombatEventManager*>(
        static_cast<CAsFloaterManager*>(FrameGetInstance(m_manager))->GetSubManager(AS_FLOATER_COMBAT_TEXT));
    // The floater's place about the Wolf's head draws from fixed seeds.
    RandomContext random{};
    RandomMinStdInit(&random.minStd, 1);
    RandomMwcInit(&random.mwc, 0x1F123BB5, 0x159A55E5);
    void* const saved = m_props->slots[PROP_SLOT_RANDOM];
    m_props->slots[PROP_SLOT_RANDOM] = &random;
    const uint32_t floater = text->OnCombatEvent(hit);
    m_props->slots[PROP_SLOT_RANDOM] = saved;
    ASSERT_TRUE(floater);
    // Into its hold.
    for (int i = 0; i < steps; ++i)
        FrameUpdate(0.05f, 0, 0);
    // Its sheet loads (asked for when it is first drawn) while no time
    // passes.
    GlUiRenderFrame();
    for (int i = 0; i < 16; ++i) {
        TextAdvance(1);
        FrameUpdate(0, 0, 0);
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
    }
    ASSERT_TRUE(FrameIsValid(floater));
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), golden));
}

TEST_F(GlUiAgentFloatersGolden, TheHerosHitRisesOverTheWolf) {
    if (!m_started)
        GTEST_SKIP();
    HitTheWolf(0, "gl-ui-agent-hit");
}

// A labelled type: the hero's fumbled hit, its label in grey under the
// digits.
TEST_F(GlUiAgentFloatersGolden, TheHerosFumbledHitIsLabelledUnderItsDigits) {
    if (!m_started)
        GTEST_SKIP();
    m_strings.Set(0, 47166, u"Fumbled");
    HitTheWolf(0x8, "gl-ui-agent-hit-labelled");
}

// The hero's Bleeding ticks 18 on the Wolf: the condition's icon (the
// skill its entry names) beside the small digits, fading out past them.
TEST_F(GlUiAgentFloatersGolden, TheHerosConditionTicksOnTheWolfBesideItsIcon) {
    if (!m_started)
        GTEST_SKIP();
    static const int bleeding = 0;
    m_world.skills = {{&bleeding, {true, 2, 0}}};
    m_world.configSkills = {{76, &bleeding}};
    AsCombatInput tick;
    tick.kind = Ui::COMBAT_TRACKER_EVENT_TYPE_HEALTH_ADJUSTMENT;
    tick.source = 50;
    tick.target = 51;
    tick.health = -18;
    tick.skill = &bleeding;
    ShowCombatText(tick, 5, "gl-ui-agent-hit-condition");
}

// The hero gains 150 experience, 100 of it a bonus, while its player earns
// the first kind of bonus: the gain's digits and symbol, the bonus's row
// beside its label, the bonus's line under them.
TEST_F(GlUiAgentFloatersGolden, TheHerosExperienceGainSaysItsBonusUnderItsLabel) {
    if (!m_started)
        GTEST_SKIP();
    m_strings.Set(0, 225285, u"Bonus");
    m_strings.Set(0, 230308, u"Rested experience");
    m_world.experienceBonus = 1;
    AsCombatInput gain;
    gain.kind = Ui::COMBAT_TRACKER_EVENT_TYPE_EXPERIENCE_ADJUSTMENT;
    gain.source = 50;
    gain.target = 50;
    gain.experience = 150;
    gain.secondExperience = 100;
    ShowCombatText(gain, 6, "gl-ui-agent-experience-bonus");
}

}  // namespace
