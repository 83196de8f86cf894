// The agent floaters in the frame system over a world of the tests' own:
// the floater manager's depth sort and its children, the info bars that
// the manager makes (who gets one, when, and what they show), the health
// bar's colours, measure and meters, the name plate's colours and fades,
// the selection icons, the marker bangs over a marker context of the
// test's own, the speech bubbles and the attack targets' marks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Core/Common/Random.h"

#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Services/File3/FileId.h"
#include "Vara/Char/CharVip.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBangManager.h"
#include "Vara/Ui/Widgets/AgentStatus/AsCombatEventManager.h"
#include "Vara/Ui/Widgets/AgentStatus/AsFloaterManager.h"
#include "Vara/Ui/Widgets/AgentStatus/AsHealth.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInfoBarFloating.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInfoBarFloatingManager.h"
#include "Vara/Ui/Widgets/AgentStatus/AsName.h"
#include "Vara/Ui/Widgets/AgentStatus/AsPropBossTarget.h"
#include "Vara/Ui/Widgets/AgentStatus/AsSelectionStatus.h"
#include "Vara/Ui/Widgets/Downed/DwnHealth.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"
#include "tests/Vara/Ui/Widgets/AgentStatus/AsTestWorld.h"
#include "tests/Vara/World/AgentSelection/AsTestWorld.h"

using namespace Ui::AgentStatus;

namespace {

constexpr uint32_t AS_HERO = 50, AS_WOLF = 51, AS_BARD = 52, AS_FAR = 53;

// ---- the depth sort ----

AsDepthSortEntry AsEntry(float depth, uint32_t group, uint32_t layer, uint32_t frame) {
    return AsDepthSortEntry{depth, group, layer, frame};
}

std::vector<uint32_t> AsSortedFrames(std::vector<AsDepthSortEntry> entries) {
    AsDepthSort(entries.data(), static_cast<uint32_t>(entries.size()));
    std::vector<uint32_t> frames;
    for (const AsDepthSortEntry& e : entries)
        frames.push_back(e.frameId);
    return frames;
}

TEST(AsDepthSortTest, LayersFirstThenFartherFirstAndNearTiesByGroup) {
    // An info bar (group 1) and an attack-target mark (group 2) within the
    // tolerance keep group order whichever is nearer; apart, farther first.
    EXPECT_EQ(AsSortedFrames({AsEntry(10.0005f, 2, 1, 1), AsEntry(10.0f, 1, 1, 2)}), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(AsSortedFrames({AsEntry(10.0f, 2, 1, 1), AsEntry(10.01f, 1, 1, 2)}), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(AsSortedFrames({AsEntry(10.01f, 2, 1, 1), AsEntry(10.0f, 1, 1, 2)}), (std::vector<uint32_t>{1, 2}));
    // Combat text (layer 2) nearer than an info bar still comes after it;
    // bangs (layer 0) come first however near.
    EXPECT_EQ(AsSortedFrames({AsEntry(5, 3, 2, 1), AsEntry(50, 1, 1, 2), AsEntry(1, 0, 0, 3)}), (std::vector<uint32_t>{3, 2, 1}));
}

TEST(AsDepthSortTest, ManyEntriesComeInOrderWhateverTheirStart) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> depth(0, 5000);
    for (uint32_t count : {2u, 3u, 17u, 1000u}) {
        std::vector<AsDepthSortEntry> entries;
        for (uint32_t i = 0; i < count; ++i)
            entries.push_back(AsEntry(depth(random), random() % 4, random() % 3, i));
        // Half of them the same depth: the tolerance's ties.
        for (uint32_t i = 0; i < count; i += 2)
            entries[i].depth = 100;
        AsDepthSort(entries.data(), count);
        for (uint32_t i = 1; i < count; ++i)
            EXPECT_FALSE(AsDepthSortBefore(entries[i], entries[i - 1])) << count << " at " << i;
    }
}

// ---- the floaters in the frame system ----

class AsFloaterTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        // The combat text's spread draws from the thread's state.
        RandomMinStdInit(&m_random.minStd, 1);
        RandomMwcInit(&m_random.mwc, 0x1F123BB5, 0x159A55E5);
        SwapSlot(PROP_SLOT_RANDOM, &m_random);
        m_strings.Set(0, AS_TEXT_NUMBER, u"%num1%");
        m_strings.Set(0, AS_TEXT_EMPTY, u"");
        m_strings.Set(0, AS_TEXT_LITERAL, u"%str1%");
        m_strings.Set(0, AS_TEXT_GENDER_0, u"(f)");
        m_strings.Set(0, AS_TEXT_GENDER_1, u"(m)");
        m_strings.Set(0, AS_HEALTH_TEXT_PERCENT, u"%num1%");
        m_world.controlled = AS_HERO;
        m_world.Add(AS_HERO, AS_ATTITUDE_FRIENDLY, {0, 0, 0}, u"Hero").isPlayer = true;
        m_world.Add(AS_WOLF, AS_ATTITUDE_HOSTILE, {-100, 400, 0}, u"Wolf");
        m_world.Add(AS_BARD, AS_ATTITUDE_FRIENDLY, {200, 800, 0}, u"Bard").isPlayer = true;
        AsControllerGet()->Initialize();
    }
    void TearDown() override {
        if (m_manager)
            FrameDestroy(m_manager);
        Update();
        AsControllerGet()->Shutdown();
        UiCtlTest::TearDown();
    }
    void MakeManager() {
        m_manager = FrameCreate(m_parent, 0, 20, AsFloaterManagerProc, nullptr);
        FrameSetPosSize(m_manager, Coord2f{0, 0}, Coord2f{960, 640});
        Step(0.05f);
    }
    CAsFloaterManager* Manager() const { return static_cast<CAsFloaterManager*>(FrameGetInstance(m_manager)); }
    CAsInfoBarFloatingManager* Bars() const {
        return static_cast<CAsInfoBarFloatingManager*>(Manager()->GetSubManager(AS_FLOATER_INFO_BARS));
    }
    CAsInfoBarFloating* Bar(uint32_t agent) const {
        const uint32_t frame = Bars()->GetBar(agent);
        return frame ? static_cast<CAsInfoBarFloating*>(FrameGetInstance(frame)) : nullptr;
    }
    template <class C>
    static C* Child(CAsInfoBarFloating* bar, uint32_t code) {
        const uint32_t frame = FrameGetChild(bar->m_frameId, code);
        return frame ? static_cast<C*>(FrameGetInstance(frame)) : nullptr;
    }
    void Settle(int steps = 40) {
        for (int i = 0; i < steps; ++i)
            Step(0.05f);
    }

    CAsTestWorld m_world;
    uint32_t m_manager = 0;
    RandomContext m_random{};
};

TEST_F(AsFloaterTest, EveryCharacterNearEnoughGetsABarAndAFarOneOnlyOnceARescanFindsItCloser) {
    m_world.Add(AS_FAR, AS_ATTITUDE_HOSTILE, {0, 5001, 0}, u"Far");
    // Announced without its character record: no bar (and no assertion).
    m_world.Add(60, AS_ATTITUDE_HOSTILE, {0, 100, 0}).hasCharacter = false;
    MakeManager();
    EXPECT_TRUE(Bar(AS_HERO) && Bar(AS_WOLF) && Bar(AS_BARD));
    EXPECT_FALSE(Bar(AS_FAR));
    EXPECT_FALSE(Bar(60));
    m_world.agents[AS_FAR].position.y = 4999;
    m_world.agents[60].hasCharacter = true;
    Step(AS_INFO_BAR_RESCAN_SECONDS);
    Step(0.05f);
    EXPECT_TRUE(Bar(AS_FAR));
    EXPECT_TRUE(Bar(60));
    // An agent that went takes its bar with it at the next rescan.
    m_world.agents.erase(AS_FAR);
    Step(AS_INFO_BAR_RESCAN_SECONDS);
    Step(0.05f);
    EXPECT_FALSE(Bar(AS_FAR));
}

TEST_F(AsFloaterTest, TheTargetShowsItsNameAndHealthAndAWoundedEnemyNearbyItsHealthOnly) {
    m_world.agents[AS_WOLF].health = m_world.agents[AS_WOLF].shownHealth = 0.5f;
    MakeManager();
    Settle();
    // Nobody targeted: the wounded Wolf near the hero shows its health
    // dimmed, no name; the whole Bard shows nothing and is hidden; the
    // hero's own bar is empty.
    EXPECT_NEAR(Bar(AS_WOLF)->GetHealthSpring().value, 0.7f * 0.9f, 1e-3f);
    EXPECT_FLOAT_EQ(Bar(AS_WOLF)->GetNameSpring().value, 0.0f);
    EXPECT_FALSE(FrameIsShown(Bars()->GetBar(AS_BARD)));
    EXPECT_FLOAT_EQ(Bar(AS_HERO)->GetHealthSpring().value, 0.0f);
    m_world.target = AS_BARD;
    Settle();
    EXPECT_TRUE(FrameIsShown(Bars()->GetBar(AS_BARD)));
    EXPECT_FLOAT_EQ(Bar(AS_BARD)->GetNameSpring().value, 1.0f);
    EXPECT_FLOAT_EQ(Bar(AS_BARD)->GetHealthSpring().value, 1.0f);
    // The name plate and the health bar follow their agent.
    CAsName* name = Child<CAsName>(Bar(AS_BARD), INFO_BAR_CHILD_NAME);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->GetAgent(), AS_BARD);
    EXPECT_EQ(name->GetVisibleAttitude(), AS_VISIBLE_PLAYER);
    EXPECT_EQ(name->GetNameColor(), 0xFF06D9AEu);
    CAsHealth* health = Child<CAsHealth>(Bar(AS_WOLF), INFO_BAR_CHILD_HEALTH);
    ASSERT_TRUE(health);
    EXPECT_FLOAT_EQ(health->GetDrawnFill(), 0.5f);
    // Another target: the Wolf's name steps back to the colour of none.
    EXPECT_EQ(Child<CAsName>(Bar(AS_WOLF), INFO_BAR_CHILD_NAME)->GetVisibleAttitude(), AS_VISIBLE_NONE);
}

TEST_F(AsFloaterTest, ShownBarsAreSortedFartherFirstAndHiddenOnesOnlyPlaced) {
    MakeManager();
    Settle();
    // Nothing relevant: every bar placed, hidden, and none sorted.
    EXPECT_EQ(Manager()->GetLastSortCount(), 0u);
    m_world.target = AS_BARD;
    Settle(2);
    EXPECT_EQ(Manager()->GetLastSortCount(), 1u);
    EXPECT_EQ(FrameGetDepth(Bars()->GetBar(AS_BARD)), 0);
    m_world.hover = AS_WOLF;
    Settle(2);
    EXPECT_EQ(Manager()->GetLastSortCount(), 2u);
    // The Bard (800 on) lies farther than the Wolf (400 on): below it.
    EXPECT_LT(FrameGetDepth(Bars()->GetBar(AS_BARD)), FrameGetDepth(Bars()->GetBar(AS_WOLF)));
    m_world.agents[AS_WOLF].position.y = 1200;
    Settle(2);
    EXPECT_GT(FrameGetDepth(Bars()->GetBar(AS_BARD)), FrameGetDepth(Bars()->GetBar(AS_WOLF)));
    // Behind the camera a bar is not shown.
    m_world.agents[AS_WOLF].position.y = -2000;
    Settle(2);
    EXPECT_FALSE(FrameIsShown(Bars()->GetBar(AS_WOLF)));
}

TEST_F(AsFloaterTest, TheBarSitsOverTheHeadAtThreeEighthsOfItsSize) {
    m_world.target = AS_WOLF;
    MakeManager();
    Settle();
    const uint32_t bar = Bars()->GetBar(AS_WOLF);
    const Rect2f r = FrameGetRect(bar);
    // The health bar's width and the level plate's beside it.
    const Coord2f level = FrameGetNativeSizeOrZero(FrameGetChild(bar, INFO_BAR_CHILD_LEVEL));
    EXPECT_GT(level.x, 4.0f);
    EXPECT_NEAR(r.x1 - r.x0, (216 + level.x - 4) * 0.375f, 0.5f);
    EXPECT_NEAR(r.y1 - r.y0, 14 * 0.375f, 0.5f);
    // Left of the middle (the Wolf stands at x -100), over the head.
    Coord2f head;
    float depth;
    m_world.Project(AsHeadPosition(m_world.agents[AS_WOLF]), &head, &depth);
    const float width = FrameGetScreenSize().x;
    EXPECT_NEAR((r.x0 + r.x1) / 2, (head.x + 1) / 2 * width, 1.0f);
    EXPECT_LT((r.x0 + r.x1) / 2, width / 2);
    // The name centred over the bar, as wide as its text.
    const uint32_t plate = FrameGetChild(bar, INFO_BAR_CHILD_NAME);
    const Rect2f p = FrameGetRect(plate);
    const Rect2f t = FrameGetRect(FrameGetChild(plate, AS_NAME_CHILD_NAME));
    EXPECT_NEAR(t.x1 - t.x0, p.x1 - p.x0, 0.5f);
    EXPECT_NEAR((p.x0 + p.x1) / 2, (r.x1 - r.x0) / 2, 0.5f);  // centred in the bar's frame
    EXPECT_GT(p.x1 - p.x0, 10.0f);
    // Its bottom a little over the head's point.
    EXPECT_NEAR(r.y0, (head.y + 1) / 2 * FrameGetScreenSize().y + 0.375f * 32, 1.0f);
}

// The game's markers are placed by the agent selection context, through the
// world its environment projects with: in view centred above the point at
// three eighths of their size, behind the camera on the ring of radius 5;
// without that world, nowhere.
TEST(AsGameMarkerTest, TheGamesMarkersArePlacedByTheAgentSelection) {
    AsSetEnv(nullptr);
    IAsEnv& game = AsEnv();
    AgentSelection::CContext* selection = AgentSelection::AgentSelectionContext();
    AgentSelection::IAsEnv* previous = selection->GetEnv();
    selection->SetEnv(nullptr);
    const Rect2f screen{0, 0, 800, 600};
    Coord2f at, size;
    EXPECT_FALSE(game.PlaceMarker(Coord3f{500, 0, -75}, screen, Coord2f{40, 20}, &at, &size));
    astest::CTestWorld world;  // the eye at (0, 0, -75) looking along x
    selection->SetEnv(&world);
    ASSERT_TRUE(game.PlaceMarker(Coord3f{500, 0, -75}, screen, Coord2f{40, 20}, &at, &size));
    EXPECT_NEAR(at.x, 400 - 0.375f * 40 / 2, 1e-3f);
    EXPECT_NEAR(at.y, 300 + 0.375f * 32, 1e-3f);
    EXPECT_NEAR(size.x, 15, 1e-4f);
    EXPECT_NEAR(size.y, 7.5f, 1e-4f);
    ASSERT_TRUE(game.PlaceMarker(Coord3f{-500, 10, -75}, screen, Coord2f{40, 20}, &at, &size));
    const float sx = (at.x + 7.5f) / 400 - 1, sy = (at.y - 12) / 300 - 1;
    EXPECT_NEAR(std::sqrt(sx * sx + sy * sy), 5, 1e-3f);
    selection->SetEnv(previous);
}

// The game's place of an agent, which a floater that follows it reads every
// frame, is where its facts put it: a character where its controller
// stands, as tall as it is; an agent that is not there, or is going, has
// none.
TEST(AsGamePlaceTest, AnAgentsPlaceIsWhereItsFactsPutIt) {
    chartest::CWorldScope scope;
    static chartest::CSilentFactory silent;
    if (!AgentGetFactory(AGENT_TYPE_CHAR))
        AgentRegisterFactory(AGENT_TYPE_CHAR, &silent);
    AsSetEnv(nullptr);
    IAsEnv& game = AsEnv();
    CAgent* hero = chartest::CreateChar(70, 1);
    ASSERT_NE(hero, nullptr);
    chartest::SetPosition(hero, 10, 20, -5);
    AsAgentFacts facts;
    ASSERT_TRUE(game.Facts(70, &facts));
    Coord3f at{0, 0, 0};
    float height = -1;
    ASSERT_TRUE(game.Place(70, &at, &height));
    EXPECT_FLOAT_EQ(at.x, 10);
    EXPECT_FLOAT_EQ(at.y, 20);
    EXPECT_FLOAT_EQ(at.z, -5);
    EXPECT_FLOAT_EQ(height, 2);
    EXPECT_EQ(at.x, facts.position.x);
    EXPECT_EQ(at.y, facts.position.y);
    EXPECT_EQ(at.z, facts.position.z);
    EXPECT_EQ(height, facts.height);
    EXPECT_FALSE(game.Place(71, &at, &height));
    ASSERT_TRUE(chartest::Remove(70));
    EXPECT_EQ(game.Place(70, &at, &height), game.Facts(70, &facts));
    EXPECT_FALSE(game.Place(70, &at, &height));
    chartest::Collect();
}

// ---- the health bar ----

TEST(AsHealthTest, ColoursByRelationStateAndFlash) {
    AsAgentFacts hostile;
    hostile.id = 2;
    hostile.hasCharacter = true;
    hostile.attitude = AS_ATTITUDE_HOSTILE;
    AsHealthColorInputs in;
    in.controlledAgent = 1;
    uint32_t base = 0, fill = 0;
    AsHealthColors(&hostile, AS_HEALTH_PART_HEALTH, in, &base, &fill);
    EXPECT_EQ(base, 0xFF401508u);
    EXPECT_EQ(fill, 0xFFBB2A17u);
    hostile.alive = false;
    AsHealthColors(&hostile, AS_HEALTH_PART_HEALTH, in, &base, &fill);
    EXPECT_EQ(base, 0xFF401508u);
    EXPECT_EQ(fill, 0xFF64140Au);
    AsAgentFacts friendDead = hostile;
    friendDead.attitude = AS_ATTITUDE_NEUTRAL;
    in.style = AS_HEALTH_STYLE_DARK;
    AsHealthColors(&friendDead, AS_HEALTH_PART_HEALTH, in, &base, &fill);
    EXPECT_EQ(base, 0xFF350101u);
    EXPECT_EQ(fill, 0xFF8C0101u);
    // No agent; the barrier whatever the agent.
    AsHealthColors(nullptr, AS_HEALTH_PART_HEALTH, in, &base, &fill);
    EXPECT_EQ(base, 0xFF321F00u);
    EXPECT_EQ(fill, 0xFFF8B854u);
    AsHealthColors(&hostile, AS_HEALTH_PART_BARRIER, in, &base, &fill);
    EXPECT_EQ(fill, 0xC0C0C0C0u);
    // The controlled character's flash: halfway to the flash colour at 0.05,
    // back from it after.
    AsAgentFacts self = hostile;
    self.id = 1;
    self.alive = true;
    in.style = 0;
    in.flashKind = 0;
    in.flashPhase = 0.05f;
    AsHealthColors(&self, AS_HEALTH_PART_HEALTH, in, &base, &fill);
    EXPECT_EQ(fill, AsLerpColor(0xFF6AC951, 0xFFE3A000, 0.5f));
    in.flashPhase = 1.0f;
    AsHealthColors(&self, AS_HEALTH_PART_HEALTH, in, &base, &fill);
    EXPECT_EQ(fill, 0xFF6AC951u);
    // An attitude the server has no name for is drawn as an enemy's.
    hostile.alive = true;
    hostile.attitude = 9;
    AsHealthColors(&hostile, AS_HEALTH_PART_HEALTH, in, &base, &fill);
    EXPECT_EQ(fill, 0xFFBB2A17u);
}

TEST(AsHealthTest, PercentRoundsUp) {
    EXPECT_EQ(AsHealthPercent(0.004f), 1u);
    EXPECT_EQ(AsHealthPercent(0.5f), 50u);
    EXPECT_EQ(AsHealthPercent(0.0f), 0u);
    EXPECT_EQ(AsHealthPercent(1.0f), 100u);
    EXPECT_EQ(AsHealthPercent(std::nanf("")), 0u);
}

TEST_F(AsFloaterTest, TheHealthBarMeasuresDrawsItsMetersAndTheBarrierFromATenthOfAPercent) {
    const uint32_t fit = FrameCreate(m_parent, AS_HEALTH_STYLE_FILL | 0x30, 1, AsHealthProc, nullptr);
    const uint32_t plain = FrameCreate(m_parent, 0x30, 2, AsHealthProc, nullptr);
    const auto measures = [](uint32_t frame, Coord2f offered, Coord2f expected) {
        const Coord2f got = FrameMeasure(frame, offered);
        EXPECT_FLOAT_EQ(got.x, expected.x);
        EXPECT_FLOAT_EQ(got.y, expected.y);
    };
    measures(fit, Coord2f{300, 10}, Coord2f{300, 10});
    measures(plain, Coord2f{400, 100}, Coord2f{216, 14});
    measures(plain, Coord2f{108, 100}, Coord2f{108, 7});
    FrameSetPosSize(plain, Coord2f{10, 10}, Coord2f{216, 14});
    FrameSendMsg(plain, AS_HEALTH_MSG_SET_AGENT, reinterpret_cast<void*>(uintptr_t{AS_WOLF}), nullptr);
    const auto* bar = static_cast<CAsHealth*>(FrameGetInstance(plain));
    for (float barrier : {0.0005f, 0.001f}) {
        m_world.agents[AS_WOLF].barrier = barrier;
        m_world.agents[AS_WOLF].shownHealth = 0.25f;
        Step(0.05f);  // drawn anew at the next
        Step(0.05f);
        EXPECT_FLOAT_EQ(bar->GetDrawnFill(), 0.25f);
        EXPECT_FLOAT_EQ(bar->GetDrawnBarrier(), barrier < 0.001f ? 0.0f : barrier);
        EXPECT_EQ(CountLayer(plain, 5), barrier < 0.001f ? 0u : 1u);
        ASSERT_EQ(CountLayer(plain, 4), 1u);
    }
    // The fill covers the quarter of the bar's width.
    for (const CtlArtPiece& piece : Pieces(plain))
        if (piece.layer == 4) {
            EXPECT_NEAR(piece.rect.x1 - piece.rect.x0, 216 * 0.25f, 0.01f);
        }
    // An agent without a health record draws nothing.
    m_world.agents[AS_WOLF].hasHealth = false;
    Step(0.05f);
    Step(0.05f);
    EXPECT_TRUE(Pieces(plain).empty());
    FrameDestroy(fit);
    FrameDestroy(plain);
}

// ---- the name plate ----

TEST(AsNameTest, ColoursOfTheVisibleAttitudes) {
    EXPECT_EQ(AsNameColor(AS_VISIBLE_NONE, true), 0xFFF1E630u);
    EXPECT_EQ(AsNameColor(AS_VISIBLE_FRIENDLY, true), AsNameColor(AS_VISIBLE_NEUTRAL, true));
    EXPECT_EQ(AsNameColor(AS_VISIBLE_PARTY, true), 0xFFFFBB66u);
    EXPECT_EQ(AsNameColor(AS_VISIBLE_PARTY, false), 0xFF06D9AEu);
    EXPECT_EQ(AsNameColor(AS_VISIBLE_HOSTILE, true), 0xFFE95050u);
    EXPECT_EQ(AsNameColor(42, true), 0xFFF1E630u);
    EXPECT_EQ(AsVisibleAttitude(nullptr, 1, 0), AS_VISIBLE_NONE);
}

TEST(AsNameTest, FarNamesFade) {
    EXPECT_FLOAT_EQ(AsNameFade(500), 0.6f);
    EXPECT_NEAR(AsNameFade(3750), 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(AsNameFade(7000), 0.0f);
}

TEST_F(AsFloaterTest, ThePlateShowsNameLevelAndGenderMarkAndNoMarkForASexTheServerShouldNotSend) {
    const uint32_t frame = FrameCreate(m_parent, AS_NAME_STYLE_LEVEL_ROW | AS_NAME_STYLE_WORLD | 0x30, 1, AsNameProc,
                                       nullptr);
    auto* plate = static_cast<CAsName*>(FrameGetInstance(frame));
    const uint32_t level = FrameGetChild(frame, AS_NAME_CHILD_LEVEL), name = FrameGetChild(frame, AS_NAME_CHILD_NAME);
    const auto text = [](uint32_t f) {
        Decode();
        TArray<char16_t> out;
        CtlTextGetDecodedText(f, &out);
        return std::u16string(out.Count() ? out.Data() : u"");
    };
    // Without an agent: no level, the colour of none.
    plate->SetAgent(0);
    EXPECT_FALSE(FrameIsShown(level));
    EXPECT_EQ(plate->GetNameColor(), 0xFFF1E630u);
    struct Case {
        uint32_t sex, level;
        const char16_t* shown;
    };
    for (const Case& c : {Case{0, 7, u"Wolf(f)"}, Case{1, 0, u"Wolf(m)"}, Case{2, 7, u"Wolf"}, Case{9, 7, u"Wolf"}}) {
        m_world.agents[AS_WOLF].sex = c.sex;
        m_world.agents[AS_WOLF].level = c.level;
        plate->SetAgent(AS_WOLF);
        Step(0.05f);
        EXPECT_EQ(text(name), c.shown) << c.sex;
        EXPECT_EQ(FrameIsShown(level), c.level > 0);
        if (c.level) {
            EXPECT_EQ(text(level), u"7");
        }
    }
    EXPECT_EQ(plate->GetNameColor(), 0xFFE95050u);
    FrameDestroy(frame);
}

TEST_F(AsFloaterTest, APlayersPlateShowsItsGuildTagBesideTheNameAndItsTitleBelowWhileTheControllerShowsThem) {
    m_strings.Set(0, AS_TEXT_GUILD_TAG, u"[%str1%]");
    const std::u16string title = [] {
        const TextCoded coded = TextEncodeStrWithParams(
            AS_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{u"Miller's Friend"})});
        return std::u16string(coded.words);
    }();
    m_world.agents[AS_BARD].guildTag = u"NW";
    m_world.agents[AS_BARD].plateTitle = title.c_str();
    const auto text = [](uint32_t f) {
        Decode();
        TArray<char16_t> out;
        CtlTextGetDecodedText(f, &out);
        return std::u16string(out.Count() ? out.Data() : u"");
    };
    const uint32_t frame = FrameCreate(m_parent, AS_NAME_STYLE_WORLD | 0x30, 1, AsNameProc, nullptr);
    FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{300, 60});
    auto* plate = static_cast<CAsName*>(FrameGetInstance(frame));
    plate->SetAgent(AS_BARD);
    Step(0.05f);
    Step(0.05f);
    const uint32_t name = FrameGetChild(frame, AS_NAME_CHILD_NAME), tag = FrameGetChild(frame, AS_NAME_CHILD_GUILD_TAG),
                   line = FrameGetChild(frame, AS_NAME_CHILD_TITLE);
    ASSERT_TRUE(plate->ShowsGuildTag());
    ASSERT_TRUE(plate->ShowsTitle());
    EXPECT_EQ(text(tag), u"[NW]");
    EXPECT_EQ(text(line), u"Miller's Friend");
    // The tag follows the name on its row; the title has the line below
    // (y grows upwards).
    const Rect2f n = FrameGetRect(name), g = FrameGetRect(tag), t = FrameGetRect(line);
    EXPECT_GE(g.x0, n.x1);
    EXPECT_FLOAT_EQ((g.y0 + g.y1) / 2, (n.y0 + n.y1) / 2);
    EXPECT_LE(t.y1, n.y0 + 0.01f);
    // The plate measures both lines: wider than the name and tag, taller
    // than one line.
    const Coord2f size = FrameMeasure(frame, Coord2f{0, 0});
    EXPECT_GE(size.x, (n.x1 - n.x0) + (g.x1 - g.x0));
    EXPECT_GE(size.y, (n.y1 - n.y0) + (t.y1 - t.y0) - 0.01f);

    // In a world-versus-world map the title stays hidden (the tag does not).
    m_world.w = true;
    AsControllerGet()->OnPlayerModeCleared(true);
    Step(0.05f);
    EXPECT_TRUE(plate->ShowsGuildTag());
    EXPECT_FALSE(plate->ShowsTitle());
    // A player mode hides both; a player without guild or title shows neither.
    m_world.w = false;
    AsControllerGet()->OnPlayerModeSet(true);
    Step(0.05f);
    EXPECT_FALSE(plate->ShowsGuildTag());
    EXPECT_FALSE(plate->ShowsTitle());
    AsControllerGet()->OnPlayerModeCleared(true);
    Step(0.05f);
    EXPECT_TRUE(plate->ShowsTitle());
    m_world.agents[AS_BARD].guildTag = nullptr;
    m_world.agents[AS_BARD].plateTitle = nullptr;
    Step(0.05f);
    EXPECT_FALSE(plate->ShowsGuildTag());
    EXPECT_FALSE(plate->ShowsTitle());
    FrameDestroy(frame);

    // The two-line layout has no tag beside the name and no title child.
    const uint32_t two = FrameCreate(m_parent, AS_NAME_STYLE_TWO_LINES | 0x30, 2, AsNameProc, nullptr);
    EXPECT_TRUE(FrameGetChild(two, AS_NAME_CHILD_GUILD_TAG));
    EXPECT_FALSE(FrameGetChild(two, AS_NAME_CHILD_TITLE));
    FrameDestroy(two);
}

TEST_F(AsFloaterTest, TheGuildsEmblemTakesTheTagsPlaceAndTwoLinesPutTheGuildBelowTheNameAndTheEmblemAtTheCorner) {
    m_strings.Set(0, AS_TEXT_GUILD_TAG, u"[%str1%]");
    const Guid guild{0x11, 0x22, 0x33, {1, 2, 3, 4, 5, 6, 7, 8}};
    AsAgentFacts& bard = m_world.agents[AS_BARD];
    bard.guildTag = u"NW";
    bard.guildName = u"Northwatch";
    bard.guildId = guild;
    const auto text = [](uint32_t f) {
        Decode();
        TArray<char16_t> out;
        CtlTextGetDecodedText(f, &out);
        return std::u16string(out.Count() ? out.Data() : u"");
    };
    const auto make = [&](uint32_t style, uint32_t code) {
        const uint32_t frame = FrameCreate(m_parent, style | 0x30, code, AsNameProc, nullptr);
        FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{300, 80});
        static_cast<CAsName*>(FrameGetInstance(frame))->SetAgent(AS_BARD);
        return frame;
    };
    const uint32_t one = make(AS_NAME_STYLE_WORLD, 1);
    const uint32_t two = make(AS_NAME_STYLE_TWO_LINES | AS_NAME_STYLE_LEVEL_ROW, 2);
    auto* plate = static_cast<CAsName*>(FrameGetInstance(one));
    const auto child = [](uint32_t frame, uint32_t code) { return FrameGetChild(frame, code); };
    const auto shown = [&](uint32_t frame, uint32_t code) { return child(frame, code) && FrameIsShown(child(frame, code)); };
    Step(0.05f);
    Step(0.05f);
    // No emblem yet: the tag beside the name, and on the second line after
    // the guild's name, which lies below the name (y grows upwards).
    EXPECT_TRUE(plate->ShowsGuildTag());
    EXPECT_FALSE(plate->ShowsGuildLogo());
    EXPECT_FALSE(child(one, AS_NAME_CHILD_GUILD_NAME)) << "the guild's name is the two-line layout's";
    EXPECT_FALSE(shown(two, AS_NAME_CHILD_GUILD_TAG));
    EXPECT_EQ(text(child(two, AS_NAME_CHILD_GUILD_NAME)), u"Northwatch");
    EXPECT_EQ(text(child(two, AS_NAME_CHILD_GUILD_TAG_LINE)), u"[NW]");
    const Rect2f name2 = FrameGetRect(child(two, AS_NAME_CHILD_NAME));
    const Rect2f guild2 = FrameGetRect(child(two, AS_NAME_CHILD_GUILD_NAME));
    const Rect2f tag2 = FrameGetRect(child(two, AS_NAME_CHILD_GUILD_TAG_LINE));
    EXPECT_LE(guild2.y1, name2.y0 + 0.01f);
    const Rect2f level2 = FrameGetRect(child(two, AS_NAME_CHILD_LEVEL));
    EXPECT_FLOAT_EQ(level2.x0, 0) << "two lines start at the left edge";
    EXPECT_FLOAT_EQ(name2.x0, level2.x1 + 2);
    EXPECT_GE(tag2.x0, guild2.x1);
    EXPECT_FLOAT_EQ(tag2.y0, guild2.y0);

    // The emblem made: the logo in the tag's place on both.
    m_world.emblems.push_back(guild);
    Step(0.05f);
    Step(0.05f);
    EXPECT_FALSE(plate->ShowsGuildTag());
    ASSERT_TRUE(plate->ShowsGuildLogo());
    EXPECT_FALSE(shown(two, AS_NAME_CHILD_GUILD_TAG_LINE));
    EXPECT_TRUE(shown(two, AS_NAME_CHILD_GUILD_NAME));
    const auto* logo = static_cast<CAsGuildLogo*>(FrameGetInstance(child(one, AS_NAME_CHILD_GUILD_LOGO)));
    ASSERT_TRUE(logo);
    EXPECT_EQ(std::memcmp(&logo->GetGuild(), &guild, sizeof guild), 0);
    // One line: the logo follows the name, a little lower, and widens the
    // plate by less than its width; two lines: it overhangs the top right.
    const Rect2f name1 = FrameGetRect(child(one, AS_NAME_CHILD_NAME)), logo1 = FrameGetRect(child(one, AS_NAME_CHILD_GUILD_LOGO));
    EXPECT_NEAR(logo1.x0, name1.x1, 0.01f);
    EXPECT_FLOAT_EQ(logo1.x1 - logo1.x0, AS_NAME_LOGO_SIZE);
    EXPECT_LT((logo1.y0 + logo1.y1) / 2, (name1.y0 + name1.y1) / 2);
    const Coord2f size1 = FrameMeasure(one, Coord2f{0, 0});
    EXPECT_NEAR(size1.x, (name1.x1 - name1.x0) + AS_NAME_LOGO_SIZE - 8, 0.01f);
    const Rect2f logo2 = FrameGetRect(child(two, AS_NAME_CHILD_GUILD_LOGO));
    EXPECT_FLOAT_EQ(logo2.x1, 300 + 8);
    EXPECT_FLOAT_EQ(logo2.y1, 80 + 5);

    // A guild without a name: the second line's empty text; no guild: no logo.
    bard.guildName = nullptr;
    Step(0.05f);
    EXPECT_EQ(text(child(two, AS_NAME_CHILD_GUILD_NAME)), u"");
    bard.guildId = Guid{};
    bard.guildTag = nullptr;
    Step(0.05f);
    EXPECT_FALSE(plate->ShowsGuildLogo());
    EXPECT_FALSE(plate->ShowsGuildTag());
    FrameDestroy(one);
    FrameDestroy(two);
}

TEST_F(AsFloaterTest, ThePlayerBadgeShowsBeforeAPlayersNameNotOnAHostileAndAGadgetsPlateLosesItForGood) {
    const uint32_t frame = FrameCreate(m_parent, AS_NAME_STYLE_WORLD | 0x30, 1, AsNameProc, nullptr);
    FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{300, 60});
    auto* plate = static_cast<CAsName*>(FrameGetInstance(frame));
    m_world.Add(AS_FAR, AS_ATTITUDE_HOSTILE, {0, 900, 0}, u"Rival").isPlayer = true;
    m_world.Add(60, AS_ATTITUDE_FRIENDLY, {0, 600, 0}, u"Gate").type = AS_AGENT_GADGET;
    for (uint32_t id : {AS_BARD, AS_FAR, AS_WOLF})
        m_world.agents[id].playerBadge = true;
    struct Case {
        uint32_t agent;
        bool badge;
    };
    // A friendly player's badge; a hostile player's and a monster's none.
    for (const Case& c : {Case{AS_BARD, true}, Case{AS_FAR, false}, Case{AS_WOLF, false}}) {
        plate->SetAgent(c.agent);
        Step(0.05f);
        EXPECT_EQ(plate->ShowsBadge(), c.badge) << c.agent;
    }
    plate->SetAgent(AS_BARD);
    Step(0.05f);
    const Rect2f badge = FrameGetRect(FrameGetChild(frame, AS_NAME_CHILD_BADGE));
    const Rect2f name = FrameGetRect(FrameGetChild(frame, AS_NAME_CHILD_NAME));
    EXPECT_FLOAT_EQ(badge.x1 - badge.x0, AS_NAME_BADGE_SIZE);
    EXPECT_LE(badge.x1, name.x0);
    // A gadget bound: the badge and the title go, and a character bound
    // afterwards finds neither (the plate made them once).
    plate->SetAgent(60);
    Step(0.05f);
    EXPECT_FALSE(FrameGetChild(frame, AS_NAME_CHILD_BADGE));
    EXPECT_FALSE(FrameGetChild(frame, AS_NAME_CHILD_TITLE));
    plate->SetAgent(AS_BARD);
    Step(0.05f);
    EXPECT_FALSE(plate->ShowsBadge());
    EXPECT_FALSE(FrameGetChild(frame, AS_NAME_CHILD_TITLE));
    FrameDestroy(frame);
}

TEST(AsNameTest, LevelIconsAndVipBadgeArt) {
    struct Case {
        bool player, defaultMap, top;
        uint32_t standing, art;
    };
    for (const Case& c : {Case{true, true, true, 0, AS_NAME_TOP_LEVEL_ART}, Case{true, true, false, 0, 198398},
                          Case{true, true, false, 1, 198399}, Case{true, true, false, 2, 0},
                          Case{true, false, true, 0, 0}, Case{false, true, true, 0, 0}})
        EXPECT_EQ(AsLevelIconArt(c.player, c.defaultMap, c.top, c.standing), c.art)
            << c.player << c.defaultMap << c.top << c.standing;
    // The tier's icon: (level + 3) / 4, none for level 0, the last tier past
    // the highest level.
    EXPECT_EQ(AsVipBadgeArt(0), 0u);
    EXPECT_EQ(AsVipBadgeArt(1), VipGetTierIcon(1));
    EXPECT_EQ(AsVipBadgeArt(5), VipGetTierIcon(2));
    EXPECT_EQ(AsVipBadgeArt(99), VipGetTierIcon(VIP_TIERS));
}

TEST(AsNameTest, ConfidenceStepsALevelFromEvenToTheGreyAndPurpleEnds) {
    struct Case {
        uint32_t agent, controlled, confidence;
    };
    for (const Case& c : {Case{5, 5, 6}, Case{4, 5, 5}, Case{2, 5, 3}, Case{1, 5, 2}, Case{1, 80, 0},
                          Case{10, 5, 11}, Case{11, 5, 12}, Case{80, 1, 12}, Case{0xFFFFFFFF, 1, 12},
                          Case{1, 0xFFFFFFFF, 0}, Case{0, 5, 6}, Case{5, 0, 6}})
        EXPECT_EQ(AsConfidence(c.agent, c.controlled), c.confidence) << c.agent << " " << c.controlled;
}

TEST_F(AsFloaterTest, TheLevelsColourFollowsHowItComparesWithTheControlledCharacters) {
    AsAgentFacts& hero = m_world.agents[AS_HERO];
    AsAgentFacts& wolf = m_world.agents[AS_WOLF];
    const uint32_t row = FrameCreate(m_parent, AS_NAME_STYLE_LEVEL_ROW | 0x30, 1, AsNameProc, nullptr);
    FrameSetPosSize(row, Coord2f{0, 0}, Coord2f{300, 40});
    auto* plate = static_cast<CAsName*>(FrameGetInstance(row));
    hero.level = 5;
    wolf.level = 9;
    plate->SetAgent(AS_WOLF);
    Step(0.05f);
    EXPECT_EQ(plate->GetConfidence(), 10u);
    EXPECT_EQ(plate->GetLevelColor(), 0xFFE96868u);
    // The hero levels up: the next frame shows the Wolf's level as even,
    // then as below its own.
    hero.level = 9;
    Step(0.05f);
    EXPECT_EQ(plate->GetLevelColor(), 0xFFF0F0F0u);
    hero.level = 11;
    Step(0.05f);
    EXPECT_EQ(plate->GetLevelColor(), 0xFF96E596u);
    // Without a controlled character the level is even; a player's top
    // level stays gold whatever the comparison.
    m_world.controlled = 0;
    Step(0.05f);
    EXPECT_EQ(plate->GetConfidence(), AS_CONFIDENCE_EVEN);
    m_world.controlled = AS_HERO;
    AsAgentFacts& bard = m_world.agents[AS_BARD];
    bard.level = 30;
    bard.topLevel = true;
    plate->SetAgent(AS_BARD);
    Step(0.05f);
    EXPECT_EQ(plate->GetConfidence(), 12u);
    EXPECT_EQ(plate->GetLevelColor(), 0xFFFFCC00u);
}

TEST_F(AsFloaterTest, TheLevelRowShowsItsIconsTheBadgePlateItsTierAndAMarkersTitleTakesTheTagsPlace) {
    m_strings.Set(0, AS_TEXT_GUILD_TAG, u"[%str1%]");
    m_strings.Set(0, 46957, u"%str1% (m)");
    m_strings.Set(0, 47152, u"%str1% (f)");
    m_strings.Set(0, 640912, u"Quarry");
    const auto text = [](uint32_t f) {
        Decode();
        TArray<char16_t> out;
        CtlTextGetDecodedText(f, &out);
        return std::u16string(out.Count() ? out.Data() : u"");
    };
    AsAgentFacts& bard = m_world.agents[AS_BARD];
    bard.hasPlayer = true;
    const uint32_t row = FrameCreate(m_parent, AS_NAME_STYLE_LEVEL_ROW | 0x30, 1, AsNameProc, nullptr);
    const uint32_t vip = FrameCreate(m_parent, AS_NAME_STYLE_VIP_SMALL | 0x30, 2, AsNameProc, nullptr);
    FrameSetPosSize(row, Coord2f{0, 0}, Coord2f{300, 40});
    auto* plate = static_cast<CAsName*>(FrameGetInstance(row));
    auto* badge = static_cast<CAsName*>(FrameGetInstance(vip));
    EXPECT_FALSE(FrameGetChild(vip, AS_NAME_CHILD_NAME));
    EXPECT_FALSE(FrameGetChild(vip, AS_NAME_CHILD_LEVEL));
    EXPECT_FALSE(FrameGetChild(row, AS_NAME_CHILD_VIP));
    // Without an agent: no level icons and no badge.
    plate->SetAgent(0);
    badge->SetAgent(0);
    Step(0.05f);
    for (uint32_t child : {AS_NAME_CHILD_LEVEL_ICON, AS_NAME_CHILD_GROUP_ICON})
        EXPECT_FALSE(plate->ShowsChild(child)) << child;
    EXPECT_FALSE(badge->ShowsVip());
    struct Case {
        uint32_t attitude;
        bool group, top;
        uint32_t vipLevel;
        bool groupShown, levelIconShown, vipShown;
        uint32_t visible;
    };
    // A friendly player: the group icon with its flag, the top level's icon,
    // the badge with a VIP level (and the VIP attitude's colour); a hostile
    // one: neither the group icon nor the badge.
    for (const Case& c : {Case{AS_ATTITUDE_FRIENDLY, true, true, 5, true, true, true, AS_VISIBLE_VIP},
                          Case{AS_ATTITUDE_FRIENDLY, false, false, 0, false, false, false, AS_VISIBLE_PLAYER},
                          Case{AS_ATTITUDE_HOSTILE, true, true, 5, false, true, false, AS_VISIBLE_HOSTILE}}) {
        bard.attitude = c.attitude;
        bard.groupFlag = c.group;
        bard.topLevel = c.top;
        bard.vipLevel = c.vipLevel;
        plate->SetAgent(AS_BARD);
        badge->SetAgent(AS_BARD);
        Step(0.05f);
        EXPECT_EQ(plate->GetVisibleAttitude(), c.visible);
        EXPECT_EQ(plate->ShowsChild(AS_NAME_CHILD_GROUP_ICON), c.groupShown) << c.attitude << c.group;
        EXPECT_EQ(plate->ShowsChild(AS_NAME_CHILD_LEVEL_ICON), c.levelIconShown) << c.top;
        EXPECT_EQ(badge->ShowsVip(), c.vipShown) << c.attitude << c.vipLevel;
        plate->SetAgent(0);
        badge->SetAgent(0);
    }
    // The small badge is 32 units square; the icons come before the name.
    bard.attitude = AS_ATTITUDE_FRIENDLY;
    bard.vipLevel = 5;
    bard.groupFlag = true;
    plate->SetAgent(AS_BARD);
    badge->SetAgent(AS_BARD);
    FrameSetPosSize(vip, Coord2f{0, 100}, FrameMeasure(vip, Coord2f{0, 0}));
    Step(0.05f);
    Step(0.05f);
    EXPECT_FLOAT_EQ(FrameMeasure(vip, Coord2f{0, 0}).x, AS_NAME_VIP_SMALL_SIZE);
    const Rect2f group = FrameGetRect(FrameGetChild(row, AS_NAME_CHILD_GROUP_ICON));
    const Rect2f name = FrameGetRect(FrameGetChild(row, AS_NAME_CHILD_NAME));
    EXPECT_FLOAT_EQ(group.x1 - group.x0, AS_NAME_ICON_SIZE);
    EXPECT_LE(group.x1, name.x0);

    // A marker's title in the form of the agent's sex beside the name, in
    // the guild tag's place; gone with the marker, the tag is back.
    bard.guildTag = u"NW";
    bard.markerTitle = 640912;
    struct Title {
        uint32_t sex;
        const char16_t* shown;
    };
    for (const Title& t : {Title{0, u"Quarry (f)"}, Title{1, u"Quarry (m)"}, Title{2, u"Quarry"}, Title{7, u"Quarry"}}) {
        bard.sex = t.sex;
        Step(0.05f);
        EXPECT_TRUE(plate->ShowsMarkerTitle()) << t.sex;
        EXPECT_EQ(text(FrameGetChild(row, AS_NAME_CHILD_GUILD_TAG)), t.shown) << t.sex;
    }
    bard.markerTitle = 0;
    Step(0.05f);
    EXPECT_FALSE(plate->ShowsMarkerTitle());
    EXPECT_EQ(text(FrameGetChild(row, AS_NAME_CHILD_GUILD_TAG)), u"[NW]");
    FrameDestroy(row);
    FrameDestroy(vip);
}

TEST_F(AsFloaterTest, APlayersStandingIconsAreMadeOnBindingAndOnlyWhereItHasAStanding) {
    const uint32_t frame = FrameCreate(m_parent, AS_NAME_STYLE_STANDINGS | 0x30, 1, AsNameProc, nullptr);
    FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{300, 40});
    auto* plate = static_cast<CAsName*>(FrameGetInstance(frame));
    m_world.standings[{AS_BARD, 0}] = 198398;
    m_world.standings[{AS_BARD, 1}] = 198399;
    m_world.standings[{AS_WOLF, 0}] = 198398;
    m_world.standings[{AS_HERO, 1}] = 198399;
    // The Bard has both; the Wolf is no player; the Hero only kind 1.
    struct Case {
        uint32_t agent;
        bool kind0, kind1;
    };
    for (const Case& c : {Case{AS_BARD, true, true}, Case{AS_WOLF, false, false}, Case{AS_HERO, false, true}}) {
        plate->SetAgent(c.agent);
        Step(0.05f);
        EXPECT_EQ(FrameGetChild(frame, AS_NAME_CHILD_STANDING_0) != 0, c.kind0) << c.agent;
        EXPECT_EQ(FrameGetChild(frame, AS_NAME_CHILD_STANDING_1) != 0, c.kind1) << c.agent;
    }
    // On a map of another mode no standing shows.
    m_world.o = true;
    plate->SetAgent(AS_BARD);
    Step(0.05f);
    EXPECT_FALSE(FrameGetChild(frame, AS_NAME_CHILD_STANDING_0));
    EXPECT_FALSE(FrameGetChild(frame, AS_NAME_CHILD_STANDING_1));
    m_world.o = false;
    // Laid out before the name, 16 wide.
    plate->SetAgent(AS_WOLF);
    plate->SetAgent(AS_BARD);
    Step(0.05f);
    Step(0.05f);
    const Rect2f icon = FrameGetRect(FrameGetChild(frame, AS_NAME_CHILD_STANDING_1));
    EXPECT_FLOAT_EQ(icon.x1 - icon.x0, AS_NAME_ICON_SIZE);
    EXPECT_LE(icon.x1, FrameGetRect(FrameGetChild(frame, AS_NAME_CHILD_NAME)).x0);
    // A standing the server sends once the plate is bound shows from the
    // next frame; one it takes back goes.
    plate->SetAgent(AS_HERO);
    Step(0.05f);
    EXPECT_FALSE(FrameGetChild(frame, AS_NAME_CHILD_STANDING_0));
    m_world.standings[{AS_HERO, 0}] = 198398;
    Step(0.05f);
    EXPECT_TRUE(FrameGetChild(frame, AS_NAME_CHILD_STANDING_0));
    EXPECT_TRUE(FrameGetChild(frame, AS_NAME_CHILD_STANDING_1));
    m_world.standings.erase({AS_HERO, 1});
    Step(0.05f);
    EXPECT_TRUE(FrameGetChild(frame, AS_NAME_CHILD_STANDING_0));
    EXPECT_FALSE(FrameGetChild(frame, AS_NAME_CHILD_STANDING_1));
    FrameDestroy(frame);
}

// ---- the selection status ----

TEST(AsSelectionTest, IconsByWhatTheTargetIsAndMarksWhileHovered) {
    AsAgentFacts wolf;
    wolf.id = AS_WOLF;
    wolf.hasCharacter = true;
    wolf.attitude = AS_ATTITUDE_HOSTILE;
    wolf.position = {0, 1000, 0};
    AsSelectionState s;
    s.controlledAgent = AS_HERO;
    s.skillRange = 1200;
    EXPECT_EQ(AsSelectionIcon(&wolf, s), 0u);  // not targeted
    s.target = AS_WOLF;
    EXPECT_EQ(AsSelectionIcon(&wolf, s), AS_ICON_HOSTILE_NEAR);
    wolf.position.y = 1300;
    EXPECT_EQ(AsSelectionIcon(&wolf, s), AS_ICON_HOSTILE_FAR);
    AsAgentFacts bard = wolf;
    bard.id = AS_BARD;
    bard.isPlayer = true;
    bard.attitude = AS_ATTITUDE_FRIENDLY;
    s.target = AS_BARD;
    EXPECT_EQ(AsSelectionIcon(&bard, s), AS_ICON_FRIEND);
    s.showsTeamColor = true;
    EXPECT_EQ(AsSelectionIcon(&bard, s), AS_ICON_TEAM);
    bard.type = AS_AGENT_GADGET;
    EXPECT_EQ(AsSelectionIcon(&bard, s), AS_ICON_GADGET);
    s.designated = AS_BARD;
    EXPECT_EQ(AsSelectionIcon(&bard, s), AS_ICON_DESIGNATED);
    // The marks: only for the hovered agent.
    EXPECT_EQ(AsSelectionMarker(&wolf, s), 0u);
    s.hover = AS_WOLF;
    EXPECT_EQ(AsSelectionMarker(&wolf, s), AS_MARK_HOVER);
    s.locked = AS_WOLF;
    EXPECT_EQ(AsSelectionMarker(&wolf, s), AS_MARK_HOVER_LOCKED);
    s.target = AS_WOLF;
    EXPECT_EQ(AsSelectionMarker(&wolf, s), AS_MARK_TARGET_LOCKED);
    s.locked = 0;
    EXPECT_EQ(AsSelectionMarker(&wolf, s), AS_MARK_TARGET);
    wolf.type = AS_AGENT_ITEM;
    EXPECT_EQ(AsSelectionMarker(&wolf, s), 0u);
}

}  // namespace

// ---- the combat text ----

namespace {

AsCombatInput AsHealthHit(uint32_t source, uint32_t target, float delta, float second = 0, uint32_t flags = 0) {
    AsCombatInput in;
    in.kind = Ui::COMBAT_TRACKER_EVENT_TYPE_HEALTH_ADJUSTMENT;
    in.source = source;
    in.target = target;
    in.health = delta;
    in.secondHealth = second;
    in.flags = flags;
    return in;
}

TEST(AsCombatTextTest, TheTypeTable) {
    struct Case {
        AsCombatInput in;
        uint32_t type, first, second;
    };
    AsCombatInput xp;
    xp.kind = Ui::COMBAT_TRACKER_EVENT_TYPE_EXPERIENCE_ADJUSTMENT;
    xp.target = AS_HERO;
    xp.experience = 12.4f;
    xp.secondExperience = 2.6f;
    AsCombatInput noXp = xp;
    noXp.experience = 0;
    AsCombatInput energy = AsHealthHit(AS_HERO, AS_WOLF, -5);
    energy.kind = Ui::COMBAT_TRACKER_EVENT_TYPE_ENERGY_ADJUSTMENT;
    AsCombatInput hiddenTick = AsHealthHit(AS_HERO, AS_WOLF, -5);
    hiddenTick.hiddenConditionTick = true;
    const Case cases[] = {
        {AsHealthHit(AS_WOLF, AS_HERO, 30), 12, 30, 0},          // a heal
        {AsHealthHit(AS_WOLF, AS_HERO, 0), 16, 0, 0},            // a sum of 0 is a loss
        {AsHealthHit(AS_WOLF, AS_HERO, -40, 10), 16, 40, 10},    // sum -30: a loss
        {AsHealthHit(AS_WOLF, AS_HERO, -40, 0, 0x1), 13, 40, 0}, // taken, by flag
        {AsHealthHit(AS_WOLF, AS_HERO, -40, 0, 0x2), 14, 40, 0},
        {AsHealthHit(AS_WOLF, AS_HERO, -40, 0, 0x8), 15, 40, 0},
        {AsHealthHit(AS_HERO, AS_WOLF, -120), 20, 120, 0},       // dealt
        {AsHealthHit(AS_HERO, AS_WOLF, -120, 0, 0x1), 17, 120, 0},
        {AsHealthHit(AS_WOLF, AS_BARD, -10), AGENT_STATUS_COMBAT_EVENT_TYPES, 0, 0},  // not the player's
        {xp, 11, 12, 3},
        {noXp, AGENT_STATUS_COMBAT_EVENT_TYPES, 0, 0},  // a gain of 0 makes nothing
        {energy, AGENT_STATUS_COMBAT_EVENT_TYPES, 0, 0},
        {hiddenTick, AGENT_STATUS_COMBAT_EVENT_TYPES, 0, 0},
        {AsHealthHit(AS_HERO, AS_WOLF, std::nanf("")), AGENT_STATUS_COMBAT_EVENT_TYPES, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t values[2];
        EXPECT_EQ(AsCombatEventType(c.in, AS_HERO, values), c.type) << c.in.health << " " << c.in.flags;
        if (c.type < AGENT_STATUS_COMBAT_EVENT_TYPES) {
            EXPECT_EQ(values[0], c.first);
            EXPECT_EQ(values[1], c.second);
        }
    }
}

TEST(AsCombatTextTest, FittingToTheScreenPullsAHeadInAndLeavesAnAgentOfNoHeight) {
    float raise = 0, height = 100;
    // No height: the head on the foot gives nothing to scale by.
    AsFitToScreen(200, 200, 600, 0, &raise, &height);
    EXPECT_FLOAT_EQ(raise, 0.0f);
    EXPECT_FLOAT_EQ(height, 100.0f);
    height = 0;
    AsFitToScreen(200, 300, 600, 0, &raise, &height);
    EXPECT_FLOAT_EQ(height, 0.0f);
    // Within the screen: unchanged.
    height = 100;
    AsFitToScreen(200, 300, 600, 0, &raise, &height);
    EXPECT_FLOAT_EQ(raise, 0.0f);
    EXPECT_FLOAT_EQ(height, 100.0f);
    // The head 300 over the top: scaled about the middle onto the top.
    AsFitToScreen(400, 900, 600, 0, &raise, &height);
    EXPECT_FLOAT_EQ(height, 100.0f * (600 - 350) / 500);
    EXPECT_NEAR(raise, (300 + 100 * 0.5f - 400) / 500 * 100, 1e-3f);
}

TEST(AsCombatTextTest, TotalsSaturate) {
    EXPECT_EQ(AsSaturatingAdd(UINT32_MAX - 5, 10), UINT32_MAX);
    EXPECT_EQ(AsSaturatingAdd(5, 10), 15u);
}

}  // namespace

TEST_F(AsFloaterTest, AFloatersDigitsComeFromItsTypesSheetRightmostFirst) {
    struct Case {
        uint32_t type, first, second;
        std::vector<uint32_t> row0, row1;
        Coord2f size;
    };
    // Digits 36 wide, the symbol 64; a row 64 high.
    const Case cases[] = {
        {20, 120, 0, {0, 2, 1}, {}, {108, 64}},
        {20, 0, 0, {0}, {}, {36, 64}},                 // the zero digit
        {13, 40, 10, {0, 4}, {0, 1}, {72, 128}},       // the second number below
        {11, 12, 3, {13, 2, 1}, {13, 3}, {136, 128}},  // a gain's symbol on both rows
        {25, 0, 0, {13}, {}, {64, 64}},                // the symbol alone, no zero digit
        {AGENT_STATUS_COMBAT_EVENT_TYPES, 5, 0, {}, {}, {50, 50}},  // no type: no glyphs, no label
    };
    for (const Case& c : cases) {
        const uint32_t frame = FrameCreate(m_parent, 0, 1, AsCombatEventProc, nullptr);
        const uint32_t values[2] = {c.first, c.second};
        FrameSendMsg(frame, COMBAT_EVENT_MSG_SET_VALUES, const_cast<uint32_t*>(values), nullptr);
        if (c.type < AGENT_STATUS_COMBAT_EVENT_TYPES)
            FrameSendMsg(frame, COMBAT_EVENT_MSG_SET_TYPE, reinterpret_cast<void*>(uintptr_t{c.type}), nullptr);
        auto* floater = static_cast<CAsCombatEvent*>(FrameGetInstance(frame));
        for (uint32_t row : {0u, 1u}) {
            const auto& glyphs = floater->GetGlyphs(row);
            EXPECT_EQ(std::vector<uint32_t>(glyphs.Data(), glyphs.Data() + glyphs.Count()), row ? c.row1 : c.row0)
                << c.type << " row " << row;
        }
        const Coord2f size = FrameMeasure(frame, Coord2f{0, 0});
        EXPECT_FLOAT_EQ(size.x, c.size.x) << c.type;
        EXPECT_FLOAT_EQ(size.y, c.size.y) << c.type;
        FrameDestroy(frame);
    }
    // A hit grows from 1.2 to the hold's 0.9, times the type's 0.65.
    const uint32_t frame = FrameCreate(m_parent, 0, 1, AsCombatEventProc, nullptr);
    FrameSendMsg(frame, COMBAT_EVENT_MSG_SET_TYPE, reinterpret_cast<void*>(uintptr_t{20}), nullptr);
    auto* floater = static_cast<CAsCombatEvent*>(FrameGetInstance(frame));
    EXPECT_FLOAT_EQ(floater->GetScale(), 1.2f * 0.65f);
    float in, hold, out;
    AsCombatEventTimes(1, &in, &hold, &out);
    FrameUpdate(in + hold / 2, 0, 0);
    EXPECT_FLOAT_EQ(floater->GetScale(), 0.9f * 0.65f);
    FrameDestroy(frame);
}

namespace {

uint32_t MakeFloater(uint32_t parent, uint32_t type, uint32_t first, uint32_t second, const void* skill = nullptr) {
    const uint32_t frame = FrameCreate(parent, 0, 1, AsCombatEventProc, nullptr);
    const uint32_t values[2] = {first, second};
    FrameSendMsg(frame, COMBAT_EVENT_MSG_SET_SKILL, const_cast<void*>(skill), nullptr);
    FrameSendMsg(frame, COMBAT_EVENT_MSG_SET_VALUES, const_cast<uint32_t*>(values), nullptr);
    FrameSendMsg(frame, COMBAT_EVENT_MSG_SET_TYPE, reinterpret_cast<void*>(uintptr_t{type}), nullptr);
    return frame;
}

std::u16string LabelText(uint32_t frame) {
    const uint32_t label = FrameGetChild(frame, 0);
    if (!label)
        return u"(none)";
    TArray<char16_t> text;
    CtlTextGetDecodedText(label, &text);
    return std::u16string(text.Data(), text.Count() && !text[text.Count() - 1] ? text.Count() - 1 : text.Count());
}

Ui::CombatSkillInfo NamedSkill(const void* record) {
    static const std::u16string name(TextEncodeStr(640000).words);
    return record ? Ui::CombatSkillInfo{name.c_str(), false} : Ui::CombatSkillInfo{};
}

}  // namespace

TEST_F(AsFloaterTest, AFloatersLabelComesFromItsTypeAndHoldsItLonger) {
    m_strings.Set(0, 47091, u"Fumble");
    m_strings.Set(0, 47166, u"Fumbled");
    m_strings.Set(0, 225285, u"Bonus");
    m_strings.Set(0, 278875, u"%num1% luck");
    m_strings.Set(0, 46826, u"%str1% removed");
    m_strings.Set(0, 640000, u"Smite");
    Ui::CombatTrackerSetSkillQuery(&NamedSkill);
    static const int skill = 0;
    struct Case {
        uint32_t type, second;
        const void* skill;
        std::u16string label;
    };
    const Case cases[] = {
        {20, 0, nullptr, u"(none)"},      // a plain hit
        {15, 0, nullptr, u"Fumble"},      // the controlled character's fumble
        {19, 0, nullptr, u"Fumbled"},     // its fumbled hit on another
        {11, 0, nullptr, u"(none)"},      // experience without a bonus
        {11, 7, nullptr, u"Bonus"},       // ... with one
        {30, 12, nullptr, u"12 luck"},    // the second number as the parameter
        {42, 0, nullptr, u"(none)"},      // a skill's text without a skill
        {42, 0, &skill, u"Smite removed"},
        {8, 0, nullptr, u"(none)"},
    };
    for (const Case& c : cases) {
        const uint32_t frame = MakeFloater(m_parent, c.type, 40, c.second, c.skill);
        EXPECT_EQ(LabelText(frame), c.label) << c.type << " " << c.second;
        auto* floater = static_cast<CAsCombatEvent*>(FrameGetInstance(frame));
        // An animation of type 1 holds 0.5 s with its label, 0.25 s without.
        if (floater->GetAnimation() == 1) {
            EXPECT_FLOAT_EQ(floater->GetLifetime(), c.label == u"(none)" ? 0.45f : 0.7f) << c.type;
        }
        FrameDestroy(frame);
    }
    // The label counts toward the width, beside the second row; it comes
    // and goes with the bonus and with the skill.
    const uint32_t gain = MakeFloater(m_parent, 11, 12, 0);
    const float without = FrameMeasure(gain, Coord2f{0, 0}).x;
    const uint32_t bonus[2] = {0, 3};
    FrameSendMsg(gain, COMBAT_EVENT_MSG_ADD_VALUES, const_cast<uint32_t*>(bonus), nullptr);
    EXPECT_EQ(LabelText(gain), u"Bonus");
    const uint32_t label = FrameGetChild(gain, 0);
    const float labelWidth = FrameMeasure(label, Coord2f{0, 0}).x;
    EXPECT_GT(labelWidth, 0.0f);
    EXPECT_FLOAT_EQ(FrameMeasure(gain, Coord2f{0, 0}).x, std::max(without, labelWidth + 64 + 36));
    const uint32_t none[2] = {0, 0};
    FrameSendMsg(gain, COMBAT_EVENT_MSG_SET_VALUES, const_cast<uint32_t*>(none), nullptr);
    FrameSendMsg(gain, COMBAT_EVENT_MSG_RESTART, nullptr, nullptr);
    EXPECT_EQ(LabelText(gain), u"(none)");
    FrameDestroy(gain);
    const uint32_t removal = MakeFloater(m_parent, 42, 1, 0);
    EXPECT_EQ(LabelText(removal), u"(none)");
    FrameSendMsg(removal, COMBAT_EVENT_MSG_SET_SKILL, const_cast<int*>(&skill), nullptr);
    EXPECT_EQ(LabelText(removal), u"Smite removed");
    FrameSendMsg(removal, COMBAT_EVENT_MSG_SET_SKILL, nullptr, nullptr);
    EXPECT_EQ(LabelText(removal), u"(none)");
    FrameDestroy(removal);
    Ui::CombatTrackerSetSkillQuery(nullptr);
}

TEST_F(AsFloaterTest, TheSkillsSubTypeSetsTheAnimationTheScaleAndTheIcon) {
    static const int boon79 = 0, boon16 = 0, condition = 0, burning = 0, accumulating = 0, plain = 0, unknown = 0;
    m_world.configSkills = {{79, &boon79}, {16, &boon16}, {76, &burning}};
    m_world.skills = {
        {&boon79, {true, 0, 0}},
        {&boon16, {true, 0, 0x100000}},
        {&condition, {true, 2, 0x100000}},  // a condition before an accumulating skill
        {&burning, {true, 2, 0}},
        {&accumulating, {false, 2, 0x100000}},  // the category of no buff does not count
        {&plain, {false, 0, 0}},
    };
    struct Case {
        const void* skill;
        bool compact;
        uint32_t subType, animation;
        float scale;     // the hold's scale of a type-13 hit
        uint32_t icon;   // of a type-13 hit
    };
    const Case cases[] = {
        {nullptr, false, 4, 1, 0.9f * 0.65f, 0},
        {&unknown, false, 4, 1, 0.9f * 0.65f, 0},
        {&plain, false, 4, 1, 0.9f * 0.65f, 0},
        {&boon79, false, 1, 0, 0.8f * 0.45f, 17127742},
        {&boon79, true, 1, 1, 0.9f * 0.45f, 16974642},
        {&boon16, false, 2, 0, 0.8f * 0.45f, 17127743},
        {&boon16, true, 2, 1, 0.9f * 0.45f, 17086071},
        {&condition, false, 0, 0, 0.8f * 0.45f, 0},  // a condition no entry names
        {&burning, false, 0, 0, 0.8f * 0.45f, 17127736},
        {&burning, true, 0, 0, 0.45f, 0},  // compact: held 0.15 s at 0.45, no icon
        {&accumulating, false, 3, 2, 0.75f, 0},
    };
    for (const Case& c : cases) {
        m_world.uiFlags = c.compact ? uint64_t{1} << AS_UI_FLAG_COMPACT_COMBAT_TEXT : 0;
        EXPECT_EQ(AsCombatEventSubType(c.skill), c.subType);
        const uint32_t frame = MakeFloater(m_parent, 13, 40, 0, c.skill);
        auto* floater = static_cast<CAsCombatEvent*>(FrameGetInstance(frame));
        EXPECT_EQ(floater->GetSubType(), c.subType);
        EXPECT_EQ(floater->GetAnimation(), c.animation) << c.subType << " " << c.compact;
        EXPECT_EQ(floater->GetIcon(), c.icon) << c.subType << " " << c.compact;
        float in, hold, out;
        AsCombatEventTimes(c.animation, &in, &hold, &out, false, c.compact);
        if (c.animation == 0) {
            EXPECT_FLOAT_EQ(hold, c.compact ? 0.15f : 0.3f);
        }
        FrameUpdate(in + hold / 2, 0, 0);
        EXPECT_FLOAT_EQ(floater->GetScale(), c.scale) << c.subType << " " << c.compact;
        FrameDestroy(frame);
    }
    // A type of its own icon and the gains keep theirs whatever the skill.
    m_world.uiFlags = 0;
    EXPECT_EQ(AsCombatEventIcon(14, 4, nullptr, false), 17068180u);
    EXPECT_EQ(AsCombatEventIcon(14, 1, &boon79, false), 17068180u);
    EXPECT_EQ(AsCombatEventIcon(19, 1, &boon79, false), 0u);
    EXPECT_EQ(AsCombatEventAnimation(11, 0, false), 3u);
    EXPECT_EQ(AsCombatEventAnimation(12, 0, false), 1u);
    // A skill that arrives after the type retypes the animation.
    const uint32_t late = MakeFloater(m_parent, 20, 40, 0);
    FrameSendMsg(late, COMBAT_EVENT_MSG_SET_SKILL, const_cast<int*>(&accumulating), nullptr);
    EXPECT_EQ(static_cast<CAsCombatEvent*>(FrameGetInstance(late))->GetAnimation(), 2u);
    FrameDestroy(late);
}

// A condition's icon is the one of the entry that names its skill; beside
// the digits it is drawn at half height through the mask, which the strip
// of its second texture lays just past the digits. A strike's icon is drawn
// whole and square, its own material.
TEST_F(AsFloaterTest, AConditionsIconComesFromItsEntryAndFadesPastTheDigitsThroughTheMask) {
    static const int condition = 0, boon = 0;
    m_world.skills = {{&condition, {true, 2, 0}}, {&boon, {true, 0, 0}}};
    struct Case {
        uint32_t type, entry;
        const void* skill;
        uint32_t icon;
        bool masked;
    };
    const Case cases[] = {
        {13, 75, &condition, 0, false},  // the entry that names no icon
        {13, 76, &condition, 17127736, true},
        {16, 77, &condition, 17127737, true},
        {17, 78, &condition, 17474428, true},
        {20, 81, &condition, 17127738, true},
        {13, 82, &condition, 17127740, true},
        {13, 84, &condition, 17127741, true},
        {13, 80, &condition, 0, false},  // an entry of no condition icon
        {20, 79, &boon, 17127742, true},
        {20, 16, &boon, 17127743, true},
        {14, 76, &condition, 17068180, true},  // a type's own icon, beside the digits for a condition
        {14, 0, nullptr, 17068180, false},
        {0, 0, nullptr, 16974640, false},
        {5, 0, nullptr, 16974641, false},
    };
    for (const Case& c : cases) {
        m_world.configSkills = {{c.entry, c.skill}};
        const uint32_t frame = MakeFloater(m_parent, c.type, 12, 0, c.skill);
        FrameSetPosSize(frame, Coord2f{100, 100}, Coord2f{200, 100});
        auto* floater = static_cast<CAsCombatEvent*>(FrameGetInstance(frame));
        // Into the hold, then drawn at the next update.
        FrameUpdate(0.25f, 0, 0);
        FrameUpdate(0, 0, 0);
        EXPECT_EQ(floater->GetIcon(), c.icon) << c.type << " entry " << c.entry;
        const CtlArtPiece* piece = CtlArtFindPiece(frame, 0, c.icon);
        ASSERT_EQ(piece != nullptr, c.icon != 0) << c.type << " entry " << c.entry;
        if (!piece) {
            FrameDestroy(frame);
            continue;
        }
        const Rect2f r = piece->rect;
        const float digits = (c.type == 0 || c.type == 5 ? 0.0f : 72.0f) * floater->GetScale();
        if (c.masked) {
            EXPECT_EQ(piece->kind, 32u);
            EXPECT_EQ(piece->files[1], 17127744u);
            // 128 by 64 about the centre, 30 right less half the digits.
            EXPECT_FLOAT_EQ(r.x1 - r.x0, 128);
            EXPECT_FLOAT_EQ(r.y1 - r.y0, 64);
            EXPECT_NEAR((r.x0 + r.x1) / 2, 100 + 30 - digits / 2, 0.01f) << c.type << " entry " << c.entry;
        } else {
            EXPECT_EQ(piece->files[1], 0u);
            EXPECT_FLOAT_EQ(r.x1 - r.x0, 128);
            EXPECT_FLOAT_EQ(r.y1 - r.y0, 128);
            EXPECT_FLOAT_EQ((r.x0 + r.x1) / 2, 100);
        }
        EXPECT_FLOAT_EQ((r.y0 + r.y1) / 2, 50);
        FrameDestroy(frame);
    }
    // With the compact text a boon's own icon is square, still masked;
    // a condition has none.
    m_world.uiFlags = uint64_t{1} << AS_UI_FLAG_COMPACT_COMBAT_TEXT;
    m_world.configSkills = {{79, &boon}, {76, &condition}};
    const uint32_t compact = MakeFloater(m_parent, 20, 12, 0, &boon);
    FrameSetPosSize(compact, Coord2f{100, 100}, Coord2f{200, 100});
    FrameUpdate(0.1f, 0, 0);
    FrameUpdate(0, 0, 0);
    const CtlArtPiece* square = CtlArtFindPiece(compact, 0, 16974642);
    ASSERT_NE(square, nullptr);
    EXPECT_FLOAT_EQ(square->rect.y1 - square->rect.y0, 128);
    EXPECT_EQ(square->files[1], 17127744u);
    FrameDestroy(compact);
    EXPECT_EQ(AsCombatEventIcon(20, 0, &condition, true), 0u);
}

// An experience gain names the player's experience bonus on a line of its
// own under the label; any other type, or no bonus, has none.
TEST_F(AsFloaterTest, AnExperienceGainSaysThePlayersBonusOnALineUnderTheLabel) {
    m_strings.Set(0, 225285, u"Bonus");
    m_strings.Set(0, 230308, u"Rested");
    m_strings.Set(0, 230310, u"Boosted");
    const auto line = [](uint32_t frame) {
        const uint32_t child = FrameGetChild(frame, 1);
        if (!child)
            return std::u16string(u"(none)");
        TArray<char16_t> text;
        CtlTextGetDecodedText(child, &text);
        return std::u16string(text.Data(), text.Count() && !text[text.Count() - 1] ? text.Count() - 1 : text.Count());
    };
    struct Case {
        uint32_t type, second, bonus;
        std::u16string label, line;
    };
    const Case cases[] = {
        {11, 0, 0, u"(none)", u"(none)"},
        {11, 0, 1, u"(none)", u"Rested"},  // the line without the label
        {11, 5, 1, u"Bonus", u"Rested"},
        {11, 5, 2, u"Bonus", u"Boosted"},
        {11, 5, 7, u"Bonus", u"Boosted"},
        {25, 5, 1, u"(none)", u"(none)"},  // another gain
        {20, 5, 1, u"(none)", u"(none)"},
    };
    for (const Case& c : cases) {
        m_world.experienceBonus = c.bonus;
        const uint32_t frame = MakeFloater(m_parent, c.type, 12, c.second);
        EXPECT_EQ(LabelText(frame), c.label) << c.type << " " << c.second << " " << c.bonus;
        EXPECT_EQ(line(frame), c.line) << c.type << " " << c.second << " " << c.bonus;
        FrameDestroy(frame);
    }
    // The line counts in the measure: under the label, 15 apart, and as
    // wide as it is when it is the widest.
    m_world.experienceBonus = 0;
    const uint32_t plain = MakeFloater(m_parent, 11, 12, 5);
    const Coord2f without = FrameMeasure(plain, Coord2f{0, 0});
    FrameDestroy(plain);
    m_world.experienceBonus = 1;
    const uint32_t gain = MakeFloater(m_parent, 11, 12, 5);
    const Coord2f lineSize = FrameMeasure(FrameGetChild(gain, 1), Coord2f{0, 0});
    ASSERT_GT(lineSize.y, 0.0f);
    const Coord2f with = FrameMeasure(gain, Coord2f{0, 0});
    EXPECT_FLOAT_EQ(with.y, without.y + lineSize.y + 15);
    EXPECT_FLOAT_EQ(with.x, std::max(without.x, lineSize.x));
    // Laid out: the line at the bottom, the label above it by 15.
    FrameSetPosSize(gain, Coord2f{0, 0}, with);
    FrameUpdate(0, 0, 0);
    const Rect2f label = FrameGetRect(FrameGetChild(gain, 0));
    const Rect2f bonus = FrameGetRect(FrameGetChild(gain, 1));
    EXPECT_NEAR(std::fabs(label.y0 - bonus.y0), lineSize.y + 15, 0.5f) << label.y0 << " " << bonus.y0;
    // Retyped, the gain loses the line.
    FrameSendMsg(gain, COMBAT_EVENT_MSG_SET_TYPE, reinterpret_cast<void*>(uintptr_t{12}), nullptr);
    EXPECT_EQ(line(gain), u"(none)");
    FrameDestroy(gain);
}

TEST_F(AsFloaterTest, HitsOfAnAccumulatingSkillMergeIntoOneFloaterWhoseTotalsStopAtTheLargestValue) {
    MakeManager();
    auto* text = static_cast<CAsCombatEventManager*>(Manager()->GetSubManager(AS_FLOATER_COMBAT_TEXT));
    // The skill's own flag word says it accumulates, as the game's records do.
    static const int skill = 0;
    m_world.skills = {{&skill, {false, 0, 0x100000}}};
    AsCombatInput hit = AsHealthHit(AS_HERO, AS_WOLF, -120);
    hit.skill = &skill;
    const uint32_t first = text->OnCombatEvent(hit);
    ASSERT_TRUE(first);
    // Its floater follows the Wolf as it walks.
    Coord3f before, after;
    FrameSendMsg(first, COMBAT_EVENT_MSG_GET_POSITION, nullptr, &before);
    m_world.agents[AS_WOLF].position.x += 40;
    FrameSendMsg(first, COMBAT_EVENT_MSG_GET_POSITION, nullptr, &after);
    EXPECT_FLOAT_EQ(after.x - before.x, 40);
    Step(0.2f);
    hit.flags = 0x1;  // the merged hit retypes the floater
    EXPECT_EQ(text->OnCombatEvent(hit), first);
    auto* floater = static_cast<CAsCombatEvent*>(FrameGetInstance(first));
    EXPECT_EQ(floater->GetFirst(), 240u);
    EXPECT_EQ(floater->GetType(), 17u);
    EXPECT_FLOAT_EQ(floater->GetAge(), 0.0f);  // restarted
    // A merged hit of nothing adds nothing but restarts.
    Step(0.1f);
    AsCombatInput none = hit;
    none.health = 0;
    EXPECT_EQ(text->OnCombatEvent(none), first);
    EXPECT_EQ(floater->GetFirst(), 240u);
    EXPECT_FLOAT_EQ(floater->GetAge(), 0.0f);
    // The totals of a floater restarted for ever stop at the largest value.
    const uint32_t values[2] = {UINT32_MAX - 5, 0};
    FrameSendMsg(first, COMBAT_EVENT_MSG_SET_VALUES, const_cast<uint32_t*>(values), nullptr);
    const uint32_t more[2] = {10, 0};
    FrameSendMsg(first, COMBAT_EVENT_MSG_ADD_VALUES, const_cast<uint32_t*>(more), nullptr);
    EXPECT_EQ(floater->GetFirst(), UINT32_MAX);
    // A heal of the same skill is a floater apart (the direction of change).
    AsCombatInput heal = hit;
    heal.source = AS_WOLF;
    heal.target = AS_HERO;
    heal.health = 50;
    const uint32_t healed = text->OnCombatEvent(heal);
    EXPECT_NE(healed, first);
    // A floater gone between two frames is forgotten as it goes: the next
    // heal of the skill makes a floater of its own.
    FrameDestroy(healed);
    EXPECT_EQ(text->LiveCount(), 1u);
    const uint32_t healedAgain = text->OnCombatEvent(heal);
    EXPECT_TRUE(FrameIsValid(healedAgain));
    EXPECT_EQ(text->LiveCount(), 2u);
    // Once its lifetime is over the floater goes and its code comes back.
    const uint32_t code = FrameGetChildCode(first);
    for (int i = 0; i < 30; ++i)
        Step(0.1f);
    EXPECT_FALSE(FrameIsValid(first));
    EXPECT_EQ(text->LiveCount(), 0u);
    const uint32_t again = text->OnCombatEvent(AsHealthHit(AS_HERO, AS_WOLF, -1));
    EXPECT_TRUE(FrameGetChildCode(again) == code || FrameGetChildCode(again) < code + 3);
}

TEST_F(AsFloaterTest, AFloodOfHitsKeepsTheNewestFloatersAndABrokenPointHidesItsFloater) {
    MakeManager();
    auto* text = static_cast<CAsCombatEventManager*>(Manager()->GetSubManager(AS_FLOATER_COMBAT_TEXT));
    uint32_t firstFrame = 0, last = 0;
    for (uint32_t i = 0; i < 1000; ++i) {
        last = text->OnCombatEvent(AsHealthHit(AS_HERO, AS_WOLF, -1.0f - static_cast<float>(i)));
        if (!firstFrame)
            firstFrame = last;
    }
    EXPECT_EQ(text->LiveCount(), AS_COMBAT_EVENT_MAX_LIVE);
    EXPECT_FALSE(FrameIsValid(firstFrame));
    EXPECT_EQ(static_cast<CAsCombatEvent*>(FrameGetInstance(last))->GetFirst(), 1000u);
    // Shown at its point while the point is on screen.
    Step(0.01f);
    EXPECT_TRUE(FrameIsShown(last));
    // A position that is not a number: hidden, no assertion.
    m_world.agents[AS_WOLF].position.x = std::nanf("");
    const uint32_t broken = text->OnCombatEvent(AsHealthHit(AS_HERO, AS_WOLF, -7));
    Step(0.01f);
    EXPECT_FALSE(FrameIsShown(broken));
}

TEST_F(AsFloaterTest, FloatersThatGoOutOfTurnLeaveTheOthersToMakeWayOldestFirst) {
    MakeManager();
    auto* text = static_cast<CAsCombatEventManager*>(Manager()->GetSubManager(AS_FLOATER_COMBAT_TEXT));
    // Past the cap: the first ten have made way already.
    std::vector<uint32_t> frames;
    for (uint32_t i = 0; i < AS_COMBAT_EVENT_MAX_LIVE + 10; ++i)
        frames.push_back(text->OnCombatEvent(AsHealthHit(AS_HERO, AS_WOLF, -1.0f - static_cast<float>(i))));
    ASSERT_EQ(text->LiveCount(), AS_COMBAT_EVENT_MAX_LIVE);
    EXPECT_FALSE(FrameIsValid(frames[9]));
    EXPECT_TRUE(FrameIsValid(frames[10]));
    // One in the middle and the newest end on their own.
    FrameDestroy(frames[30]);
    FrameDestroy(frames.back());
    EXPECT_EQ(text->LiveCount(), AS_COMBAT_EVENT_MAX_LIVE - 2);
    // Two hits fill the places they left; only then does the oldest go,
    // and then one a hit, in the order they came, past the gone one.
    const auto hit = [&] { return text->OnCombatEvent(AsHealthHit(AS_HERO, AS_WOLF, -5)); };
    const uint32_t a = hit(), b = hit();
    EXPECT_TRUE(FrameIsValid(frames[10]));
    EXPECT_EQ(text->LiveCount(), AS_COMBAT_EVENT_MAX_LIVE);
    for (uint32_t gone = 10; gone < 30; ++gone) {
        hit();
        EXPECT_FALSE(FrameIsValid(frames[gone])) << gone;
        EXPECT_TRUE(FrameIsValid(frames[gone == 29 ? 31 : gone + 1])) << gone;
    }
    hit();
    EXPECT_FALSE(FrameIsValid(frames[31]));
    EXPECT_TRUE(FrameIsValid(frames[32]));
    EXPECT_TRUE(FrameIsValid(a) && FrameIsValid(b));
    EXPECT_EQ(text->LiveCount(), AS_COMBAT_EVENT_MAX_LIVE);
    // Every live floater still has a code of its own.
    std::set<uint32_t> codes;
    for (uint32_t frame : frames) {
        if (FrameIsValid(frame)) {
            EXPECT_TRUE(codes.insert(FrameGetChildCode(frame)).second);
        }
    }
}

// ---- the downed health bar ----

TEST_F(AsFloaterTest, TheDownedBarFillsByHealthAndIsEmptyWithoutAHealthRecord) {
    uint32_t character = AS_HERO;
    const uint32_t frame = FrameCreate(m_parent, 0x10, 1, Ui::DwnHealthProc, &character);
    FrameSetPosSize(frame, Coord2f{300, 300}, FrameGetNativeSize(frame));
    const auto* bar = static_cast<Ui::CDwnHealth*>(FrameGetInstance(frame));
    EXPECT_EQ(bar->GetCharacter(), AS_HERO);
    m_world.agents[AS_HERO].health = 0.3f;
    Step(0.05f);
    Step(0.05f);
    EXPECT_FLOAT_EQ(bar->GetDrawnFill(), 0.3f);
    EXPECT_EQ(CountLayer(frame, 2), 1u);
    // The server sent no health record (or a maximum of 0): an empty bar,
    // its frame, groove and icon still drawn.
    m_world.agents[AS_HERO].hasHealth = false;
    Step(0.05f);
    Step(0.05f);
    EXPECT_FLOAT_EQ(bar->GetDrawnFill(), 0.0f);
    EXPECT_EQ(CountLayer(frame, 2), 0u);
    EXPECT_EQ(CountLayer(frame, 0) + CountLayer(frame, 1) + CountLayer(frame, 3), 3u);
    FrameDestroy(frame);
}

// ---- the marker bangs ----

namespace {

TEST(AsBangTest, ScaleAndOpacityByDepthAndTheEdgeCircle) {
    struct Case {
        float depth, scale, opacity;
    };
    for (const Case& c : {Case{240, 1, 1}, Case{100, 240.0f / 135.0f, 1 - (240.0f / 135.0f - 1.3f) / 1.3f},
                          Case{1e6f, 0.3f, 1}, Case{-50, 10, 0}}) {
        EXPECT_NEAR(AsBangScale(c.depth), c.scale, 1e-4f) << c.depth;
        EXPECT_NEAR(AsBangOpacity(AsBangScale(c.depth)), c.opacity, 1e-4f) << c.depth;
    }
    EXPECT_NEAR(AsBangOpacity(AsBangScale(100)), 0.63f, 0.01f);
    // Off screen farther out than 5, or behind the camera: on the circle.
    const auto length = [](Coord2f p) { return std::sqrt(p.x * p.x + p.y * p.y); };
    const Coord2f far = AsBangClampPoint(Coord2f{30, 40}, 500);
    EXPECT_NEAR(far.x, 3, 1e-5f);
    EXPECT_NEAR(far.y, 4, 1e-5f);
    EXPECT_NEAR(length(AsBangClampPoint(Coord2f{0.3f, -0.4f}, -20)), 5, 1e-5f);
    const Coord2f near = AsBangClampPoint(Coord2f{0.3f, -0.4f}, 20);
    EXPECT_FLOAT_EQ(near.x, 0.3f);
    EXPECT_FLOAT_EQ(near.y, -0.4f);
}

class AsBangFixture : public AsFloaterTest {
protected:
    void SetUp() override {
        AsFloaterTest::SetUp();
        SwapSlot(PROP_SLOT_MARKER_CLIENT, &m_markers);
    }
    void TearDown() override {
        AsFloaterTest::TearDown();
        m_markers.Reset();
    }
    // A server's marker on the agent; with a task region, the client's
    // task marker of that region (the server's agent markers name none).
    MarkerClient::CMarker* Mark(uint32_t markerId, uint32_t agent, const MarkerClient::MarkerDef* def,
                                uint32_t taskRegion = 0) {
        if (taskRegion)
            return m_markers.AddClientAgentMarker(agent, def, MarkerClient::MARKER_TYPE_TASK,
                                                  MarkerClient::CLIENT_TYPE_TASK, false, markerId, taskRegion);
        MarkerClient::MarkerDesc desc;
        desc.agentId = agent;
        desc.def = def;
        return m_markers.AddServerAgentMarker(markerId, desc, 0xFF3366CC);
    }
    CAsBangManager* Bangs() const { return static_cast<CAsBangManager*>(Manager()->GetSubManager(AS_FLOATER_BANGS)); }
    CAsBang* Bang(uint32_t agent) const {
        const uint32_t frame = Bangs()->GetBang(agent);
        return frame ? static_cast<CAsBang*>(FrameGetInstance(frame)) : nullptr;
    }
    static constexpr uint32_t BANG_FILE = 291260, OTHER_FILE = 291261;
    static const char16_t* Path(uint32_t fileId, char16_t (&path)[FILE_ID_PATH_CHARS]) {
        FileConvertIdToPath(fileId, 0, path);
        return path;
    }
    static uint32_t BangFile() { return BANG_FILE; }

    MarkerClient::CContext m_markers;
    char16_t m_bangPath[FILE_ID_PATH_CHARS] = {}, m_otherPath[FILE_ID_PATH_CHARS] = {};
    const MarkerClient::MarkerDef m_bangDef = {7, Path(BANG_FILE, m_bangPath), nullptr, 0, 0, false};
    const MarkerClient::MarkerDef m_otherDef = {8, Path(OTHER_FILE, m_otherPath), nullptr, 0, 0, false};
    const MarkerClient::MarkerDef m_plainDef = {9, nullptr, u"plain", 0, 0, false};
};

TEST_F(AsBangFixture, AMarkerWithABangFloatsItOverItsAgentScaledByDepthAndFadedIn) {
    // One marked before the manager, one after; one without a bang image.
    Mark(1, AS_WOLF, &m_bangDef);
    Mark(2, AS_HERO, &m_plainDef);
    MakeManager();
    Mark(3, AS_BARD, &m_bangDef);
    EXPECT_NE(Bang(AS_WOLF), nullptr);
    EXPECT_NE(Bang(AS_BARD), nullptr);
    EXPECT_EQ(Bang(AS_HERO), nullptr);
    Settle();
    CAsBang* bang = Bang(AS_WOLF);
    ASSERT_NE(bang, nullptr);
    EXPECT_NEAR(bang->GetFade(), 1.0f, 0.01f);
    // Its art, white at the fade's alpha.
    const std::vector<CtlArtPiece> pieces = Pieces(bang->m_frameId);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].files[0], BangFile());
    EXPECT_EQ(pieces[0].color & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(pieces[0].color >> 24, static_cast<uint32_t>(std::lround(bang->GetFade() * 255)));
    // Placed at its depth's scale, centred over the head and raised.
    Coord2f head;
    float depth = 0;
    m_world.Project(AsHeadPosition(m_world.agents[AS_WOLF]), &head, &depth);
    const float k = AsBangScale(depth);
    const Rect2f r = FrameGetRect(bang->m_frameId);
    EXPECT_NEAR(r.x1 - r.x0, 128 * k, 1.0f);
    const Coord2f screen = FrameGetScreenSize();
    EXPECT_NEAR((r.x0 + r.x1) / 2, (head.x + 1) / 2 * screen.x, 1.0f);
    EXPECT_NEAR(r.y0, (head.y + 1) / 2 * screen.y - 128 * k + 145 * ((k - 1) * 0.75f + 1), 1.0f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(bang->m_frameId), AsBangOpacity(k));
    // A bang whose agent is behind the camera keeps to the edge, off screen.
    m_world.agents[AS_BARD].position.y = -2000;
    Step(0.05f);
    const Rect2f edge = FrameGetRect(Bangs()->GetBang(AS_BARD));
    EXPECT_TRUE(edge.x1 < 0 || edge.x0 > screen.x || edge.y1 < 0 || edge.y0 > screen.y);
}

TEST_F(AsBangFixture, AnotherPlainMarkerRebindsATaskRegionMarkerRemakesAndTheLastRemovedEndsTheBang) {
    MakeManager();
    Mark(1, AS_WOLF, &m_bangDef);
    const uint32_t first = Bangs()->GetBang(AS_WOLF);
    ASSERT_NE(first, 0u);
    EXPECT_FALSE(Bang(AS_WOLF)->IsTaskRegion());
    // A second plain bang on the Wolf, of an earlier marker type (so on
    // top): the same frame shows it.
    MarkerClient::MarkerDesc desc;
    desc.agentId = AS_WOLF;
    desc.def = &m_otherDef;
    desc.markerType = MarkerClient::MARKER_TYPE_QUEST;
    m_markers.AddServerAgentMarker(2, desc, 0xFFFFFFFF);
    EXPECT_EQ(Bangs()->GetBang(AS_WOLF), first);
    EXPECT_EQ(Bang(AS_WOLF)->GetMarker()->GetMarkerDef(), &m_otherDef);
    // Back to the first; then a task region's marker on top of it (the
    // earlier marker type): the other kind of bang, in a new frame.
    m_markers.RemoveServerAgentMarker(AS_WOLF, 2);
    EXPECT_EQ(Bangs()->GetBang(AS_WOLF), first);
    Mark(3, AS_WOLF, &m_bangDef, 77);
    ASSERT_NE(Bang(AS_WOLF), nullptr);
    EXPECT_TRUE(Bang(AS_WOLF)->IsTaskRegion());
    EXPECT_FALSE(FrameIsValid(first));
    // Taken away: back to the plain one, then gone.
    m_markers.RemoveClientAgentMarker(AS_WOLF, MarkerClient::CLIENT_TYPE_TASK);
    ASSERT_NE(Bang(AS_WOLF), nullptr);
    EXPECT_FALSE(Bang(AS_WOLF)->IsTaskRegion());
    m_markers.RemoveServerAgentMarker(AS_WOLF, 1);
    EXPECT_EQ(Bang(AS_WOLF), nullptr);
    // The context's reset tells no one: the bang goes at the next update.
    Mark(4, AS_BARD, &m_bangDef);
    ASSERT_NE(Bang(AS_BARD), nullptr);
    m_markers.Reset();
    Step(0.05f);
    EXPECT_EQ(Bang(AS_BARD), nullptr);
    // An agent id past the range the manager owns gets none (and no assertion).
    const uint32_t far = AS_FLOATER_RANGES[AS_FLOATER_BANGS].term + 5;
    Mark(5, far, &m_bangDef);
    Step(0.05f);
    EXPECT_EQ(Bangs()->GetBang(far), 0u);
}

TEST_F(AsBangFixture, ATaskRegionBangFillsFromTheBottomWithItsProgress) {
    MakeManager();
    Mark(1, AS_WOLF, &m_bangDef, 77);
    Settle();
    CAsBang* bang = Bang(AS_WOLF);
    ASSERT_TRUE(bang && bang->IsTaskRegion());
    const Rect2f r = FrameGetRect(bang->m_frameId);
    const float h = r.y1 - r.y0;
    struct Case {
        uint32_t progress;
        std::vector<uint32_t> files;  // by layer, 0 first
    };
    for (const Case& c : {Case{0, {AS_BANG_EMPTY_FILE}}, Case{50, {AS_BANG_EMPTY_FILE, AS_BANG_FILL_FILE}},
                          Case{100, {BangFile()}}}) {
        bang->SetProgress(c.progress);
        Step(0.05f);
        std::vector<CtlArtPiece> pieces = Pieces(bang->m_frameId);
        std::sort(pieces.begin(), pieces.end(),
                  [](const CtlArtPiece& a, const CtlArtPiece& b) { return a.layer < b.layer; });
        ASSERT_EQ(pieces.size(), c.files.size()) << c.progress;
        for (size_t i = 0; i < pieces.size(); ++i)
            EXPECT_EQ(pieces[i].files[0], c.files[i]) << c.progress;
        if (c.progress == 50) {
            // The filled part from the bottom up to the boundary, the rest above.
            const float s = AsBangFillBoundary(h, 50);
            EXPECT_NEAR(pieces[1].rect.y1 - pieces[1].rect.y0, s, 0.01f);
            EXPECT_NEAR(pieces[0].rect.y1 - pieces[0].rect.y0, h - s, 0.01f);
            EXPECT_LT(pieces[1].rect.y0, pieces[0].rect.y0);
        }
    }
}

TEST_F(AsBangFixture, ABangFadesInOnlyOnceThePlayerReachesTheDefinitionsLevel) {
    MarkerClient::MarkerDef high = m_bangDef;
    high.minLevel = 10;
    m_world.agents[AS_HERO].level = 5;
    MakeManager();
    Mark(1, AS_WOLF, &high);
    Settle();
    EXPECT_EQ(Bang(AS_WOLF)->GetFade(), 0.0f);
    EXPECT_TRUE(Pieces(Bangs()->GetBang(AS_WOLF)).empty());
    m_world.agents[AS_HERO].level = 10;
    // The fade's spring takes about half a second.
    Step(0.25f);
    const float half = Bang(AS_WOLF)->GetFade();
    EXPECT_GT(half, 0.1f);
    EXPECT_LT(half, 0.9f);
    Settle();
    EXPECT_NEAR(Bang(AS_WOLF)->GetFade(), 1.0f, 0.01f);
}

// ---- the speech bubble ----

TEST_F(AsFloaterTest, ABubbleWipesInShowsForItsTimeLessTheWipesAndEndsItself) {
    for (float seconds : {0.5f, 3.0f}) {
        const uint32_t frame = FrameCreate(m_parent, 0x30, 9, AsSpeechBubbleProc, nullptr);
        auto* bubble = static_cast<CAsSpeechBubble*>(FrameGetInstance(frame));
        AsBubbleRecord record;
        record.speaker = AS_WOLF;
        record.text = TextEncodeStrWithParams(AS_TEXT_LITERAL, {TextParam::Literal(7, TextLiteral{u"Hi"})});
        record.seconds = seconds;
        bubble->Show(record);
        EXPECT_EQ(bubble->GetWipeState(), static_cast<uint32_t>(Ui::WIPE_STATE_IN));
        const uint32_t text = FrameGetChild(frame, AS_BUBBLE_CHILD_TEXT);
        // Wiped in over a quarter second, the text's opacity with it.
        Step(0.125f);
        EXPECT_NEAR(FrameGetOpacity(text), 0.5f, 1e-4f);
        Step(0.125f);
        EXPECT_EQ(bubble->GetWipeState(), static_cast<uint32_t>(Ui::WIPE_STATE_SHOWN));
        // Shown for the time less both wipes, then wiped out.
        float shown = 0;
        while (FrameIsValid(frame) && bubble->GetWipeState() == Ui::WIPE_STATE_SHOWN && shown < 10) {
            Step(0.05f);
            shown += 0.05f;
        }
        EXPECT_NEAR(shown, std::max(seconds - 0.5f, 0.0f) + 0.05f, 0.051f) << seconds;
        ASSERT_TRUE(FrameIsValid(frame));
        EXPECT_EQ(bubble->GetWipeState(), static_cast<uint32_t>(Ui::WIPE_STATE_OUT));
        for (int i = 0; i < 6 && FrameIsValid(frame); ++i)
            Step(0.05f);
        EXPECT_FALSE(FrameIsValid(frame)) << seconds;
    }
}

TEST_F(AsFloaterTest, ALocalLineOfTheUserOfABarsCharacterShowsOverItWhenTheChatShowsBubbles) {
    // The line passes the chat's filter, as the chat window shows it.
    static const bool filter = (ConstChatStartup(), true);
    (void)filter;
    m_strings.Set(0, AS_TEXT_CHAT_BUBBLE, u"%str1%");
    const Guid bardUser{0x11, 0, 0, {}}, otherUser{0x22, 0, 0, {}};
    m_world.users.push_back({bardUser, AS_BARD});
    MakeManager();
    Settle();
    CAsInfoBarFloating* bard = Bar(AS_BARD);
    CAsInfoBarFloating* wolf = Bar(AS_WOLF);
    ASSERT_TRUE(bard && wolf);
    const TextCoded line = TextEncodeStrWithParams(AS_TEXT_LITERAL, {TextParam::Literal(7, TextLiteral{u"Hello"})});
    // Bubbles off: nothing.
    bard->OnUserSpoke(bardUser, u"Bard", line);
    EXPECT_EQ(bard->GetBubble(), nullptr);
    m_world.chatBubbles = true;
    // The line shows on no other character's bar, and a user the world does
    // not know has none.
    wolf->OnUserSpoke(bardUser, u"Bard", line);
    bard->OnUserSpoke(otherUser, u"Ilse", line);
    EXPECT_EQ(wolf->GetBubble(), nullptr);
    EXPECT_EQ(bard->GetBubble(), nullptr);
    bard->OnUserSpoke(bardUser, u"Bard", line);
    CAsSpeechBubble* bubble = bard->GetBubble();
    ASSERT_NE(bubble, nullptr);
    Decode();
    TArray<char16_t> shown;
    CtlTextGetDecodedText(bubble->TextFrame(), &shown);
    EXPECT_EQ(std::u16string(shown.Data(), shown.Count()).find(u"Hello"), 0u);
    // The bar stays shown while its bubble does, though nothing else of it
    // is wanted (the Bard is untargeted and no option names it).
    Settle(20);
    EXPECT_TRUE(FrameIsShown(bard->m_frameId));
    // Above the bar, its body and tail drawn.
    EXPECT_GT(FrameGetRect(bubble->m_frameId).y0, 0.0f);
    EXPECT_EQ(Pieces(bubble->m_frameId).size(), 2u);
    // A second line takes the first one's place: a new bubble, wiping in.
    EXPECT_EQ(bubble->GetWipeState(), static_cast<uint32_t>(Ui::WIPE_STATE_SHOWN));
    bard->OnUserSpoke(bardUser, u"Bard", line);
    ASSERT_NE(bard->GetBubble(), nullptr);
    EXPECT_EQ(bard->GetBubble()->GetWipeState(), static_cast<uint32_t>(Ui::WIPE_STATE_IN));
    // Seven seconds on it is gone.
    Settle(150);
    EXPECT_EQ(bard->GetBubble(), nullptr);
}

}  // namespace

// ---- the attack-target floaters ----

namespace {

TEST_F(AsFloaterTest, AnAttackTargetsMarkScalesByDepthHidesFarKeepsToTheEdgeBehindAndFollowsTheSelection) {
    constexpr uint32_t TARGET = 75;
    AsAgentFacts& target = m_world.agents[TARGET];
    target.id = TARGET;
    target.type = AS_AGENT_ATTACK_TARGET;
    target.targetable = true;
    MakeManager();
    auto* marks = static_cast<CAsPropBossTargetManager*>(Manager()->GetSubManager(AS_FLOATER_ATTACK_TARGETS));
    const Coord2f screen = FrameGetScreenSize();
    struct Case {
        float depth;
        bool shown;
        float scale;
    };
    for (const Case& c : {Case{500, true, 1.5f}, Case{1000, true, 1}, Case{3000, true, 1}, Case{5000, false, 1},
                          Case{-300, true, 2}}) {
        target.position = Coord3f{50, m_world.eye.y + c.depth, -150};
        Step(0.05f);
        const uint32_t mark = marks->GetTarget(TARGET);
        ASSERT_NE(mark, 0u);
        EXPECT_EQ(FrameIsShown(mark), c.shown) << c.depth;
        const Rect2f r = FrameGetRect(mark);
        EXPECT_NEAR(r.x1 - r.x0, 128 * c.scale, 0.5f) << c.depth;
        if (c.depth < 0) {
            // Behind the camera: pinned to radius 5, off the screen.
            EXPECT_TRUE(r.x1 < 0 || r.x0 > screen.x || r.y1 < 0 || r.y0 > screen.y) << c.depth;
        } else if (c.shown) {
            Coord2f p;
            float depth = 0;
            m_world.Project(target.position, &p, &depth);
            EXPECT_NEAR((r.x0 + r.x1) / 2, (p.x + 1) / 2 * screen.x, 1.0f) << c.depth;
            EXPECT_NEAR(r.y0, (p.y + 1) / 2 * screen.y + 32 * c.scale, 1.0f) << c.depth;
        }
    }
    // The highlight follows the selection each frame.
    target.position = Coord3f{50, 0, -150};
    const auto* mark = static_cast<CAsPropBossTarget*>(FrameGetInstance(marks->GetTarget(TARGET)));
    Step(0.05f);
    Step(0.05f);
    EXPECT_EQ(mark->GetDrawnArt(), AS_PROP_BOSS_ART);
    m_world.hover = TARGET;
    Step(0.05f);
    Step(0.05f);
    EXPECT_EQ(mark->GetDrawnArt(), AS_PROP_BOSS_ART_HIGHLIGHT);
    // Without flag bit 0 it is placed and shown, and draws nothing.
    target.targetable = false;
    Step(0.05f);
    Step(0.05f);
    EXPECT_TRUE(FrameIsShown(mark->m_frameId));
    EXPECT_EQ(mark->GetDrawnArt(), 0u);
    EXPECT_TRUE(Pieces(mark->m_frameId).empty());
    // Its agent gone, the mark goes.
    m_world.agents.erase(TARGET);
    Step(0.05f);
    EXPECT_EQ(marks->GetTarget(TARGET), 0u);
}

}  // namespace

// ---- the team marker ----

namespace {

TEST_F(AsFloaterTest, OnAMapOfTeamsAPlayersBarShowsItsTeamsLargeMarkerUnderItsNameAndNoneWhenTheOptionHidesIt) {
    m_world.w = true;  // a world-versus-world map: team icons
    m_world.agents[AS_BARD].teamId = 1;
    m_world.teams[1] = AsTeamRecord{0, 40, 96, 200};
    m_world.target = AS_BARD;
    AsControllerGet()->Initialize();
    MakeManager();
    Settle();
    CAsInfoBarFloating* bard = Bar(AS_BARD);
    CAsInfoBarFloating* wolf = Bar(AS_WOLF);
    ASSERT_TRUE(bard && wolf);
    auto* marker = Child<CAsTeamMarker>(bard, INFO_BAR_CHILD_TEAM_MARKER);
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->IsLarge());
    // In the team's colour, 16 across, under the name.
    const std::vector<CtlArtPiece> pieces = Pieces(marker->m_frameId);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].files[0], AS_TEAM_MARKER_ART_LARGE);
    EXPECT_EQ(pieces[0].color, 0xFFC86028u);
    EXPECT_FLOAT_EQ(FrameGetRect(marker->m_frameId).x1 - FrameGetRect(marker->m_frameId).x0, 16.0f);
    const Rect2f name = FrameGetRect(FrameGetChild(bard->m_frameId, INFO_BAR_CHILD_NAME));
    EXPECT_NEAR(FrameGetRect(marker->m_frameId).y0, name.y1 + 1, 0.5f);
    // The Wolf is no player's: no team icon, no marker.
    EXPECT_EQ(Child<CAsTeamMarker>(wolf, INFO_BAR_CHILD_TEAM_MARKER), nullptr);
    // Team-icon option 2 hides them: the marker goes.
    m_world.teamIconOption = 2;
    AsControllerGet()->OnTeamIconOptionChanged();
    EXPECT_EQ(Child<CAsTeamMarker>(bard, INFO_BAR_CHILD_TEAM_MARKER), nullptr);
}

TEST_F(AsFloaterTest, BarsMadeBeforeTheGameIsEnteredTakeItsMapsRulesWhenItIs) {
    // The bars are made on a map of teams, where a player's shows its team
    // icon in place of its name.
    m_world.w = true;
    m_world.agents[AS_BARD].teamId = 1;
    m_world.teams[1] = AsTeamRecord{0, 40, 96, 200};
    m_world.target = AS_BARD;
    AsControllerGet()->Initialize();
    MakeManager();
    Settle();
    CAsInfoBarFloating* bard = Bar(AS_BARD);
    ASSERT_NE(bard, nullptr);
    const uint32_t plate = FrameGetChild(bard->m_frameId, INFO_BAR_CHILD_NAME);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(plate, AS_NAME_CHILD_NAME)));
    // The game is entered on a plain map: the same bar shows the name, and
    // its team marker goes.
    m_world.w = false;
    AsControllerGet()->Initialize();
    Settle(2);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(plate, AS_NAME_CHILD_NAME)));
    EXPECT_EQ(Child<CAsTeamMarker>(bard, INFO_BAR_CHILD_TEAM_MARKER), nullptr);
}

}  // namespace
