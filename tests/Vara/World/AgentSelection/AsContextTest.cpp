// The agent selection context over a small world: the effective target,
// locking and what the server hears, forced targets, the scores and the
// selection rule, the per-frame advance with its stickiness, cycling with
// its history, the cursor pick, the aim and the HUD markers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/Vara/World/AgentSelection/AsTestWorld.h"

namespace astest {

class CRecorder : public IAgentSelectionNotify {
public:
    std::string log;
    void OnTargetChanged(uint32_t p) override { Add("target", p); }
    void OnAutoSelectionChanged(uint32_t p) override { Add("auto", p); }
    void OnLockedSelectionChanged(uint32_t p) override { Add("locked", p); }
    void OnCombatSelectionChanged(uint32_t p) override { Add("combat", p); }
    void OnSkillTargetSelectionChanged(uint32_t p) override { Add("skill", p); }

private:
    void Add(const char* what, uint32_t previous) { log += std::string(what) + "<" + std::to_string(previous) + " "; }
};

class AgentSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.controlled = 1;
        world.Character(1, Coord3f{-50, 0, 0}, 3, 0);
        context.SetEnv(&world);
        context.Activate();
        context.RegisterNotify(&recorder);
    }
    void TearDown() override {
        context.UnregisterNotify(&recorder);
        context.Deactivate();
    }
    // Frames until the auto selection had its turn.
    void Frames(unsigned n, float seconds = 0.016f) {
        for (unsigned i = 0; i < n; ++i)
            context.Advance(seconds);
    }
    CTestWorld world;
    CContext context;
    CRecorder recorder;
};

TEST_F(AgentSelectionTest, TargetIsTheLockThenTheAutoSelectionAndInReticleModeTheSkillTarget) {
    world.Enemy(10, Coord3f{300, 0, 0});
    world.Enemy(11, Coord3f{400, 60, 0});
    Frames(2);
    ASSERT_EQ(context.GetAutoSelection(), 10u);
    EXPECT_EQ(context.GetTarget(), 10u);
    context.SetLockedSelection(11);
    EXPECT_EQ(context.GetTarget(), 11u);

    context.SetLockedSelection(0);
    Frames(2);
    ASSERT_EQ(context.GetAutoSelection(), 10u);
    context.SetReticleMode(true);
    // Reticle mode clears the soft target: nothing without a lock or skill.
    EXPECT_EQ(context.GetAutoSelection(), 0u);
    Frames(2);
    EXPECT_EQ(context.GetTarget(), 0u);
    context.SetLockedSelection(11);
    context.SetSkillTargetSelection(10);
    EXPECT_EQ(context.GetTarget(), 10u);
    context.SetSkillTargetSelection(0);
    EXPECT_EQ(context.GetTarget(), 11u);
}

TEST_F(AgentSelectionTest, LockingClearsTheAutoSelectionAndTellsTheServerOnce) {
    world.Enemy(10, Coord3f{300, 0, 0});
    Frames(2);
    ASSERT_EQ(context.GetAutoSelection(), 10u);
    recorder.log.clear();
    context.SetLockedSelection(10);
    context.SetLockedSelection(10);
    EXPECT_EQ(context.GetAutoSelection(), 0u);
    EXPECT_EQ(world.sent, std::vector<uint32_t>{10});
    // The effective target stays 10 throughout: no target notice.
    EXPECT_EQ(recorder.log, "auto<10 combat<0 locked<0 ");
    EXPECT_EQ(context.GetCombatSelection(), 10u);
    // Items are locked without the server hearing of them.
    world.Add(20, AgentSelection::AGENT_TYPE_ITEM, Coord3f{200, 0, 0}).pickUp = true;
    context.SetLockedSelection(20);
    EXPECT_EQ(context.GetLockedSelection(), 20u);
    EXPECT_EQ(world.sent, std::vector<uint32_t>{10});
}

TEST_F(AgentSelectionTest, AForcedTargetIsTheOnlyLockAllowed) {
    world.Enemy(10, Coord3f{300, 0, 0});
    world.Enemy(11, Coord3f{400, 60, 0});
    context.SetForcedTarget(11);
    EXPECT_EQ(context.GetLockedSelection(), 11u);
    context.SetLockedSelection(10);
    context.SetLockedSelection(0);
    context.OnActionPressed(ACTION_TARGET_ENEMY_NEXT);
    context.OnActionPressed(ACTION_TARGET_LOCK);
    context.OnActionReleased(ACTION_TARGET_LOCK);
    EXPECT_EQ(context.GetLockedSelection(), 11u);
    context.SetForcedTarget(0);
    context.SetLockedSelection(10);
    EXPECT_EQ(context.GetLockedSelection(), 10u);
}

TEST_F(AgentSelectionTest, TargetLockPressedAndReleasedLeavesNoLock) {
    world.Enemy(10, Coord3f{300, 0, 0});
    Frames(2);
    context.OnActionPressed(ACTION_TARGET_LOCK);
    EXPECT_EQ(context.GetLockedSelection(), 10u);
    context.OnActionReleased(ACTION_TARGET_LOCK);
    EXPECT_EQ(context.GetLockedSelection(), 0u);
    // The auto-targeting actions toggle the interface flag on press (and
    // the disable one again on release).
    context.OnActionPressed(ACTION_TARGET_AUTO_TARGETING_DISABLE);
    context.OnActionReleased(ACTION_TARGET_AUTO_TARGETING_DISABLE);
    context.OnActionPressed(ACTION_TARGET_AUTO_TARGETING_TOGGLE);
    context.OnActionReleased(ACTION_TARGET_AUTO_TARGETING_TOGGLE);
    EXPECT_EQ(world.toggles, 3u);
    // A call names the target, a take locks the player's called target.
    context.OnActionPressed(ACTION_TARGET_CALL);
    world.calledTarget = 10;
    context.OnActionPressed(ACTION_TARGET_TAKE);
    EXPECT_EQ(world.called, std::vector<uint32_t>{0});
    EXPECT_EQ(context.GetLockedSelection(), 10u);
}

TEST_F(AgentSelectionTest, DeactivateEmptiesEverythingAndTwiceDoesNothing) {
    world.Enemy(10, Coord3f{300, 0, 0});
    context.SetLockedSelection(10);
    recorder.log.clear();
    context.Deactivate();
    EXPECT_EQ(recorder.log, "combat<10 locked<10 target<10 ");
    recorder.log.clear();
    context.Deactivate();
    EXPECT_EQ(recorder.log, "");
    EXPECT_EQ(context.GetTarget(), 0u);
    EXPECT_EQ(context.GetLockedSelection(), 0u);
    EXPECT_EQ(context.GetReticleSelection(true), 0u);
    EXPECT_FALSE(context.AgentCanBeSelection(10));
    Frames(2);
    EXPECT_EQ(context.GetAutoSelection(), 0u);
    // A listener registered twice hears once.
    context.Activate();
    context.RegisterNotify(&recorder);
    recorder.log.clear();
    context.SetLockedSelection(10);
    EXPECT_EQ(recorder.log, "combat<0 locked<0 target<0 ");
}

TEST_F(AgentSelectionTest, AutoTargetScoresCloseBonusAndCone) {
    AsAgent& ahead = world.Enemy(10, Coord3f{100, 0, 0});
    ahead.radius = 0;
    const float close = (168.0f - 100) / 168;
    EXPECT_NEAR(close, 0.405f, 0.001f);
    const float shape = 0.8f + 0.19999999f * (1 - (1 - close) * (1 - close));
    const float far = 1 - 100 / (1200 / 0.100000024f);
    EXPECT_NEAR(context.GetAutoTargetScore(10), shape * far, 1e-5f);
    // At 61 degrees only the close bonus counts.
    const float a = 61 * 3.14159265f / 180;
    ahead.position = Coord3f{100 * std::cos(a), 100 * std::sin(a), 0};
    world.forward = Coord3f{1, 0, 0};
    // The agent must stay on screen for the score: widen by looking along.
    EXPECT_NEAR(context.AutoTargetScore(ahead, Coord3f{1, 0, 0}, world.eye, 0), 0, 1e-6f);  // off this view
    world.forward = Coord3f{std::cos(a), std::sin(a), 0};
    EXPECT_NEAR(context.AutoTargetScore(ahead, Coord3f{1, 0, 0}, world.eye, 0), shape * close, 1e-5f);
    // An ally counts half; an agent at the camera scores nothing.
    AsAgent ally = ahead;
    ally.category = CATEGORY_ALLY_0;
    EXPECT_NEAR(context.AutoTargetScore(ally, Coord3f{1, 0, 0}, world.eye, 0), 0.5f * shape * close, 1e-5f);
    AsAgent atCamera = ahead;
    atCamera.position = Coord3f{world.eye.x, world.eye.y, 0};
    EXPECT_EQ(context.AutoTargetScore(atCamera, Coord3f{1, 0, 0}, world.eye, 0), 0);
    AsAgent lost = ahead;
    lost.position = Coord3f{NAN, 0, 0};
    EXPECT_EQ(context.AutoTargetScore(lost, Coord3f{1, 0, 0}, world.eye, 0), 0);
}

// Around the whole circle and finely across the cone's edge, near (with the
// close bonus) and far: the score is the arc-cosine form, whether or not
// the angle is taken.
TEST_F(AgentSelectionTest, AutoTargetScoresFollowTheAngleAllAroundAndAcrossTheConesEdge) {
    AsAgent& agent = world.Enemy(10, Coord3f{100, 0, 0});
    agent.radius = 0;
    std::vector<double> degrees;
    for (double d = 0; d <= 180; d += 0.5)
        degrees.push_back(d);
    for (double d = 59.9; d <= 60.1; d += 0.002)
        degrees.push_back(d);
    for (const float distance : {100.0f, 600.0f}) {
        for (const double d : degrees) {
            SCOPED_TRACE(testing::Message() << distance << " at " << d << " degrees");
            const double a = d * 3.14159265358979 / 180;
            const Coord3f at{distance * static_cast<float>(std::cos(a)), distance * static_cast<float>(std::sin(a)), 0};
            agent.position = Coord3f{world.eye.x + at.x, world.eye.y + at.y, 0};
            world.forward = at;
            world.forward.Normalize(1e-6f);  // the view along the agent: on screen
            const Coord3f v{agent.position.x - world.eye.x, agent.position.y - world.eye.y, 0};
            const float dist = std::sqrt(v.x * v.x + v.y * v.y);
            const float close = std::max(0.0f, (168 - dist) / 168);
            const float angle = std::acos(std::clamp(v.x / dist, -1.0f, 1.0f));
            const float cone = (AUTO_TARGET_CONE - angle) / AUTO_TARGET_CONE;
            const float far = std::max(0.0f, 1 - dist / (1200 / 0.100000024f));
            const float w = (far - close) * (angle < AUTO_TARGET_CONE ? cone * cone : 0) + close;
            const float shape = 0.8f + 0.19999999f * (1 - (1 - close) * (1 - close));
            EXPECT_FLOAT_EQ(context.AutoTargetScore(agent, Coord3f{1, 0, 0}, world.eye, 0), w > 0 ? shape * w : 0);
        }
    }
}

TEST_F(AgentSelectionTest, TheAutoSelectionSticksRightAfterAChangeButNotAFrameLater) {
    world.Enemy(10, Coord3f{600, 0, 0});
    Frames(1);
    ASSERT_EQ(context.GetAutoSelection(), 10u);
    const float held = context.GetAutoScore();
    // A rival a little better (within the factor 1.1) loses at once.
    world.Enemy(11, Coord3f{560, 0, 0});
    context.Advance(0.001f);  // the hover turn
    context.Advance(0.001f);
    EXPECT_EQ(context.GetAutoSelection(), 10u);
    const float rival = context.GetAutoTargetScore(11);
    ASSERT_GT(rival, held);
    ASSERT_LT(rival, held * context.GetStickiness());
    // Once the stickiness has worn off (0.2 s), the better one wins.
    context.Advance(0.2f);
    EXPECT_EQ(context.GetStickiness(), 1.0f);
    context.Advance(0.016f);
    EXPECT_EQ(context.GetAutoSelection(), 11u);
    EXPECT_NEAR(context.GetStickiness(), 1.1f, 1e-6f);
}

struct SelectionCase {
    const char* name;
    uint32_t type;
    float distance;
    uint32_t attitude;
    uint8_t life;
    bool lootable;
    bool hasCharacter;
    bool selectable;
};

// A world that answers only agent by agent, as most do: the pass's facts
// come through QueryAgents and GetAgent, and an agent named but gone by the
// time its facts are asked for is no candidate.
class CPerAgentWorld : public CTestWorld {
public:
    uint32_t gone = 0;
    void QueryAgentFacts(const Coord3f& centre, float radius, TArray<AsAgent>* out) override {
        IAsEnv::QueryAgentFacts(centre, radius, out);
    }
    bool GetAgent(uint32_t id, AsAgent* agent) override { return id != gone && CTestWorld::GetAgent(id, agent); }
};

TEST(AgentSelectionFactsTest, APerAgentWorldSelectsAsTheOneWalkDoesAndSkipsAGoneAgent) {
    CTestWorld walk;
    CPerAgentWorld each;
    for (CTestWorld* world : {&walk, static_cast<CTestWorld*>(&each)}) {
        world->controlled = 1;
        world->Character(1, Coord3f{-50, 0, 0}, 3, 0);
        world->Enemy(10, Coord3f{600, 40, 0});
        world->Enemy(11, Coord3f{560, 0, 0});
        world->Ally(12, Coord3f{300, -20, 0});
    }
    CContext context;
    for (CTestWorld* world : {&walk, static_cast<CTestWorld*>(&each)}) {
        context.SetEnv(world);
        context.Activate();
        // The auto and the hover turns.
        context.Advance(0.016f);
        context.Advance(0.016f);
        EXPECT_EQ(context.GetAutoSelection(), 11u);
        context.Deactivate();
    }
    // The best one is named by the query but gone when asked.
    each.gone = 11;
    TArray<AsAgent> facts;
    each.QueryAgentFacts(Coord3f{0, 0, 0}, 5000, &facts);
    ASSERT_EQ(facts.Count(), 3u);
    EXPECT_EQ(facts[0].id, 1u);
    EXPECT_EQ(facts[1].id, 10u);
    EXPECT_EQ(facts[2].id, 12u);
    context.SetEnv(&each);
    context.Activate();
    context.Advance(0.016f);
    context.Advance(0.016f);
    EXPECT_EQ(context.GetAutoSelection(), 10u);
    context.Deactivate();
    context.SetEnv(nullptr);
}

TEST_F(AgentSelectionTest, TheSelectionRule) {
    const SelectionCase cases[] = {
        {"living enemy", AgentSelection::AGENT_TYPE_CHARACTER, 300, 1, LIFE_ALIVE, false, true, true},
        {"downed hostile without loot", AgentSelection::AGENT_TYPE_CHARACTER, 300, 1, LIFE_DOWNED, false, true, false},
        {"downed hostile with loot", AgentSelection::AGENT_TYPE_CHARACTER, 300, 2, LIFE_DOWNED, true, true, true},
        {"downed friend", AgentSelection::AGENT_TYPE_CHARACTER, 300, 0, LIFE_DOWNED, false, true, true},
        {"character at 5000", AgentSelection::AGENT_TYPE_CHARACTER, 5000, 1, LIFE_ALIVE, false, true, false},
        {"character agent without character", AgentSelection::AGENT_TYPE_CHARACTER, 300, 1, LIFE_ALIVE, false, false, false},
        {"attack target at 5000", AgentSelection::AGENT_TYPE_ATTACK_TARGET, 5000, 1, LIFE_ALIVE, false, false, true},
        {"attack target at 6500", AgentSelection::AGENT_TYPE_ATTACK_TARGET, 6500, 1, LIFE_ALIVE, false, false, false},
        {"gadget of attitude 7", AgentSelection::AGENT_TYPE_GADGET, 300, 7, LIFE_ALIVE, false, false, false},
        {"gadget of attitude 2", AgentSelection::AGENT_TYPE_GADGET, 300, 2, LIFE_ALIVE, false, false, true},
        {"unknown type", 5, 300, 1, LIFE_ALIVE, false, false, false},
    };
    for (const SelectionCase& c : cases) {
        AsAgent& agent = c.type == AgentSelection::AGENT_TYPE_CHARACTER ? world.Enemy(10, Coord3f{c.distance, 0, 0})
                                                        : world.Gadget(10, Coord3f{c.distance, 0, 0}, c.attitude);
        agent.type = c.type;
        agent.attitude = c.attitude;
        agent.life = c.life;
        agent.lootable = c.lootable;
        agent.hasCharacter = c.hasCharacter;
        EXPECT_EQ(context.AgentCanBeSelection(10), c.selectable) << c.name;
    }
    world.Enemy(10, Coord3f{300, 0, 0});
    world.spectating = true;
    EXPECT_FALSE(context.AgentCanBeSelection(10));
    world.spectating = false;
    EXPECT_FALSE(context.AgentCanBeSelection(1)) << "the controlled character";
}

TEST_F(AgentSelectionTest, AFarLockStaysWhileOnScreenAndGoesWhenItLeavesIt) {
    world.Gadget(10, Coord3f{4500, 0, 0}, 1).type = AgentSelection::AGENT_TYPE_ATTACK_TARGET;
    context.SetLockedSelection(10);
    ASSERT_EQ(context.GetLockedSelection(), 10u);
    Frames(2);
    EXPECT_EQ(context.GetLockedSelection(), 10u);
    world.forward = Coord3f{0, 1, 0};
    Frames(1);
    EXPECT_EQ(context.GetLockedSelection(), 10u) << "attack targets reach 6000";
    world.agents[10].type = AgentSelection::AGENT_TYPE_GADGET;
    Frames(1);
    EXPECT_EQ(context.GetLockedSelection(), 0u);
}

TEST_F(AgentSelectionTest, UnlockingAnAttackTargetKeepsItsGadget) {
    world.Gadget(20, Coord3f{700, 0, 0}, 1);
    AsAgent& target = world.Gadget(21, Coord3f{700, 30, 0}, 1);
    target.type = AgentSelection::AGENT_TYPE_ATTACK_TARGET;
    target.gadgetAgent = 20;
    context.SetLockedSelection(21);
    context.SetLockedSelection(0);
    EXPECT_EQ(context.GetLockedSelection(), 20u);
    context.SetLockedSelection(0);
    EXPECT_EQ(context.GetLockedSelection(), 0u);
    EXPECT_EQ(world.sent, (std::vector<uint32_t>{21, 20}));
}

TEST_F(AgentSelectionTest, CyclingVisitsEachEnemyOnceAndDropsTheDead) {
    world.Enemy(10, Coord3f{800, 0, 0});
    world.Enemy(11, Coord3f{900, 200, 0});
    world.Enemy(12, Coord3f{1000, -300, 0});
    world.Ally(30, Coord3f{600, 50, 0});
    std::vector<uint32_t> visited;
    for (int i = 0; i < 3; ++i) {
        context.OnActionPressed(ACTION_TARGET_ENEMY_NEXT);
        visited.push_back(context.GetLockedSelection());
    }
    EXPECT_EQ(visited, (std::vector<uint32_t>{10, 11, 12}));
    // Next round: the oldest first. Agent 11 dies before it comes.
    context.OnActionPressed(ACTION_TARGET_ENEMY_NEXT);
    EXPECT_EQ(context.GetLockedSelection(), 10u);
    // A defeated creature of the flag is no target any more.
    world.agents[11].life = LIFE_DEAD;
    world.agents[11].charFlags = CHAR_FLAG_NPC_DEFEATED_HIDDEN;
    context.OnActionPressed(ACTION_TARGET_ENEMY_NEXT);
    EXPECT_EQ(context.GetLockedSelection(), 12u);
    for (uint32_t id : context.GetHistory())
        EXPECT_NE(id, 11u);
    // Allies cycle apart.
    context.OnActionPressed(ACTION_TARGET_ALLY_NEAREST);
    EXPECT_EQ(context.GetLockedSelection(), 30u);
    context.OnActionPressed(ACTION_TARGET_ENEMY_NEAREST);
    EXPECT_EQ(context.GetLockedSelection(), 10u);
    // The cycling target leaving the world moves the cycle on.
    context.OnActionPressed(ACTION_TARGET_ENEMY_NEXT);
    const uint32_t cycling = context.GetLockedSelection();
    ASSERT_NE(cycling, 0u);
    world.agents.erase(cycling);
    context.DropAgent(cycling);
    EXPECT_NE(context.GetLockedSelection(), cycling);
}

// The best target near the player: the best cycling score within the
// weapon range of the controlled character (not of the camera), a
// multi-part gadget given as its nearest part, none without a character.
TEST_F(AgentSelectionTest, TheBestTargetNearThePlayerIsWithinItsWeaponRange) {
    world.weaponRange = 1200;
    world.Enemy(10, Coord3f{600, 0, 0});  // straight ahead: the best score
    world.Enemy(11, Coord3f{1500, 100, 0});
    world.Ally(30, Coord3f{500, 200, 0});
    EXPECT_EQ(context.FindBestTargetNearPlayer(KIND_ENEMY), 10u);
    EXPECT_EQ(context.FindBestTargetNearPlayer(KIND_ALLY), 30u);
    // The character walks on: the one ahead of the camera is past its range.
    world.agents[1].position = Coord3f{2000, 0, 0};
    EXPECT_GT(context.GetTabTargetScore(10), context.GetTabTargetScore(11));
    EXPECT_EQ(context.FindBestTargetNearPlayer(KIND_ENEMY), 11u);
    world.weaponRange = 100;
    EXPECT_EQ(context.FindBestTargetNearPlayer(KIND_ENEMY), 0u);
    // A multi-part gadget is its part nearest the camera.
    world.agents[1].position = Coord3f{-50, 0, 0};
    world.weaponRange = 1200;
    world.agents.erase(10);
    AsAgent& hull = world.Gadget(20, Coord3f{500, 0, 0}, 1);
    hull.gadgetType = GADGET_TYPE_MULTI_PART;
    hull.activeParts = 2;
    hull.category = CATEGORY_ENEMY_1;
    world.Gadget(21, Coord3f{450, 60, 0}, 1);
    world.Gadget(22, Coord3f{700, 0, 0}, 1);
    world.parts[20] = {22, 21};
    EXPECT_EQ(context.FindBestTargetNearPlayer(KIND_ENEMY), 21u);
    world.controlled = 0;
    EXPECT_EQ(context.FindBestTargetNearPlayer(KIND_ENEMY), 0u);
}

TEST_F(AgentSelectionTest, SightBehindAWallComesFromTheCharacter) {
    world.Enemy(10, Coord3f{800, 0, 0});
    world.wallX = 400;
    EXPECT_EQ(context.GetTabTargetScore(10), 0);
    world.agents[1].position = Coord3f{500, 0, 0};
    EXPECT_GT(context.GetTabTargetScore(10), 0);
}

TEST_F(AgentSelectionTest, ThePickSkipsPickThroughGadgetsAndRunsOneQueryAFrame) {
    AsAgent& veil = world.Gadget(20, Coord3f{300, 0, 0}, 3);
    veil.gadgetFlags |= GADGET_FLAG_PICK_THROUGH;
    veil.radius = 200;
    world.Enemy(10, Coord3f{600, 0, 0}).radius = 200;
    context.SetCursorPosition(0, 0);
    const AsPick& first = context.PickAtCursor();
    EXPECT_TRUE(first.hit);
    EXPECT_EQ(first.agent, 10u);
    context.PickAtCursor();
    EXPECT_EQ(context.GetPickQueries(), 1u);
    EXPECT_EQ(world.rayQueries, 1u);
    // Without the flag the gadget is what the cursor picks.
    world.agents[20].gadgetFlags &= ~GADGET_FLAG_PICK_THROUGH;
    context.InvalidateCursorPick();
    EXPECT_EQ(context.PickAtCursor().agent, 20u);
    EXPECT_EQ(context.GetPickQueries(), 2u);
    // A hit at no real distance is no hit.
    world.agents.clear();
    world.extraHits.push_back(AsRayHit{NAN, Coord3f{0, 0, 0}, Coord3f{0, 0, 0}, 0});
    context.Advance(0.016f);
    EXPECT_FALSE(context.PickAtCursor().hit);
}

TEST_F(AgentSelectionTest, TheAimReachesAtLeast600) {
    world.agents[1].position = Coord3f{0, 0, 0};
    world.agents[1].height = 150;
    world.eye = Coord3f{0, 0, -75};
    context.SetCursorPosition(0, 0);
    Coord3f direction, point;
    ASSERT_TRUE(context.GetAimDirection(&direction, 300, &point));
    EXPECT_NEAR(point.x, 600, 0.01f);
    EXPECT_NEAR(direction.x, 1, 1e-5f);
    // A hit within the range is the aim's point.
    world.wallX = 250;
    context.InvalidateCursorPick();
    ASSERT_TRUE(context.GetAimDirection(&direction, 300, &point));
    EXPECT_NEAR(point.x, 250, 0.01f);
}

TEST_F(AgentSelectionTest, MarkersBehindTheCameraSitOnTheRing) {
    const AsScreenRect rect{0, 0, 800, 600};
    Coord2f at;
    // Straight behind and a little to the right.
    ASSERT_TRUE(context.GetMarkerPosition(Coord3f{-500, 10, -75}, rect, 40, 20, &at, nullptr));
    const float sx = (at.x + 20) / 400 - 1, sy = (at.y - 32) / 300 - 1;
    EXPECT_NEAR(std::sqrt(sx * sx + sy * sy), 5, 1e-3f);
    // In view: the projected point, the marker centred above it.
    Coord2f size;
    ASSERT_TRUE(context.GetMarkerPosition(Coord3f{500, 0, -75}, rect, 40, 20, &at, &size));
    EXPECT_NEAR(at.x, 400 - 0.375f * 20, 1e-3f);
    EXPECT_NEAR(at.y, 300 + 0.375f * 32, 1e-3f);
    EXPECT_NEAR(size.x, 15, 1e-4f);
    // A point exactly at the camera's centre line behind stays at the centre.
    const Coord2f centre = AsConstPlaceMarker(Coord3f{0, 0, -1}, rect, 0, 0, nullptr);
    EXPECT_NEAR(centre.x, 400, 1e-4f);
}

TEST_F(AgentSelectionTest, TheHoverFollowsTheCursor) {
    world.Enemy(10, Coord3f{600, 0, 0});
    world.Enemy(11, Coord3f{600, 300, 0});
    Coord3f screen;
    world.Project(Coord3f{600, 300, -75}, &screen);
    context.SetCursorPosition(screen.x, screen.y);
    Frames(2);
    EXPECT_EQ(context.GetHoverSelection(), 11u);
    EXPECT_EQ(context.GetHoverSelectionUnderCursor(), 11u);
    context.SetCursorPosition(0, 0);
    context.SetCursorHover(true);
    EXPECT_EQ(context.GetHoverSelection(), 10u);
    context.SetCursorHover(false);
    EXPECT_EQ(context.GetHoverSelection(), 0u);
}

}  // namespace astest
