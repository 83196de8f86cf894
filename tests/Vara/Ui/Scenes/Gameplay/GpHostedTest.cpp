// The hosted parts in the gameplay scene's slots: each made with its slot's
// ranges, present in the scene's frame tree, reached by the scene's
// notifications, mouse, bindings and timers, and gone with the scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Vara/Ui/Scenes/Gameplay/GpAgentDebug.h"
#include "Vara/Ui/Scenes/Gameplay/GpHosted.h"
#include "Vara/Ui/Scenes/Gameplay/GpHostedEnvs.h"
#include "Vara/Ui/Scenes/Gameplay/GpPvp.h"
#include "tests/Vara/Ui/Scenes/Gameplay/GameplayTestSupport.h"

namespace {

std::vector<std::string> g_log;
void Log(const std::string& line) { g_log.push_back(line); }

struct CDownedEnv final : CGpNeutralDownedEnv {
    bool downed = false, defeated = false;
    bool HasControlledPlayer() override { return true; }
    uint32_t PlayerCharacter() override { return 7; }
    uint32_t PlayerState() override { return defeated ? 3 : 0; }
    bool CharDowned(uint32_t c) override { return c == 7 && downed; }
    bool CharDefeated(uint32_t c) override { return c == 7 && defeated; }
    bool CharAlive(uint32_t c) override { return c == 7 && !downed && !defeated; }
    void Watch(uint32_t c, bool on) override { Log((on ? "watch " : "unwatch ") + std::to_string(c)); }
    FrameProc ChildProc(uint32_t) override { return GpTestPanelProc; }
    void TintStart(uint32_t colour, float, float, float, float) override { Log("tint " + std::to_string(colour)); }
    void TintStop(float) override { Log("tint stop"); }
};

struct CGroundEnv final : CGpNeutralGroundEnv {
    bool Caster(GpGroundCaster* caster) override {
        *caster = GpGroundCaster{};
        return hasCaster;
    }
    bool hasCaster = true;
    bool PickGround(Coord3f* point, Coord3f* normal) override {
        *point = {300, 0, 0};
        *normal = {0, 0, 1};
        return true;
    }
    bool LineOfSight(const Coord3f&, const Coord3f&, bool, Coord3f*) override { return true; }
    bool CastRay(const Coord3f& from, const Coord3f&, uint32_t, Coord3f* hit) override {
        *hit = {from.x, from.y, 0};
        return true;
    }
    void SkillActivate(uint32_t slot, const Coord3f& at, const Coord3f&) override {
        Log("activate " + std::to_string(slot) + " at " + std::to_string(int(at.x)));
    }
    void SkillCancel() override { Log("skill cancel"); }
};
bool GroundSkill(uint64_t def, GpGroundSkill* skill) {
    if (def != 900)
        return false;
    *skill = GpGroundSkill{0, 40, 0, 0, 0, 600, false, 1, 0};
    return true;
}

struct CPvpEnv final : CGpNeutralPvpEnv {
    // A match map of a mode of its own.
    uint32_t MapMode() override { return 3; }
    bool MapPvpPanelField(uint32_t* field) override {
        *field = 1;
        return true;
    }
    bool PlayerModeOk() override { return true; }
    uint64_t DialogOp(uint32_t op, uint64_t, uint64_t) override {
        Log("pvp dialog " + std::to_string(op));
        return 0;
    }
    FrameProc PanelProc(uint32_t) override { return GpTestPanelProc; }
};

struct CPexEnv final : CGpNeutralPexEnv {};

struct CTournamentEnv final : CGpNeutralTournamentEnv {
    uint32_t State() override { return 1; }
    void AcknowledgeState() override { Log("tournament ack"); }
};

struct CWvwEnv final : CGpNeutralWvwEnv {
    bool CurrentMapIsWvw() override { return true; }
    void DialogOp(uint32_t op, uint64_t a, uint64_t) override {
        Log("wvw dialog " + std::to_string(op) + " " + std::to_string(a));
    }
    FrameProc PanelProc(uint32_t) override { return GpTestPanelProc; }
};

struct CDebugPropEnv final : CGpNeutralDebugPropEnv {
    bool CameraRay(float u, float v, Coord3f*, Coord3f*) override {
        Log("camera ray " + std::to_string(int(u * 100)) + " " + std::to_string(int(v * 100)));
        return false;
    }
};

class GpHostedTest : public GameplaySceneTest {
protected:
    void SetUp() override {
        GameplaySceneTest::SetUp();
        g_log.clear();
        m_envs = GpHostedEnvs{&m_downed, &m_ground, GroundSkill, &m_pvp, &m_pex, &m_tournament, &m_wvw, &m_debugProp,
                              true, false};
        GpHostedInstall(m_envs);
    }
    void TearDown() override {
        DestroyScene();
        GpHostedUninstall();
        GameplaySceneTest::TearDown();
    }
    // The scene's children whose codes fall in a slot's range.
    std::vector<uint32_t> ChildrenOf(GpPartSlot slot) const {
        const GpPartRanges& r = GameplaySceneGetPart(slot)->Ranges();
        std::vector<uint32_t> raws;
        for (uint32_t child = FrameGetRelated(m_scene, FRAME_REL_FIRST_CHILD, 0); child;
             child = FrameGetRelated(m_scene, FRAME_REL_NEXT_CHILD, child)) {
            const uint32_t code = FrameGetChildCode(child);
            if (code >= r.childFirst && code < r.childTerm)
                raws.push_back(code - r.childFirst);
        }
        return raws;
    }
    bool Logged(const std::string& line) const {
        for (const std::string& entry : g_log)
            if (entry == line)
                return true;
        return false;
    }
    static void Parts(uint32_t kind, uint64_t a = 0, uint64_t b = 0, const void* data = nullptr) {
        const GpNotification note{kind, a, b, data};
        GameplaySceneEvent(GameplayEvent{GP_EVENT_PARTS, 0, 0, 0, &note});
    }

    CDownedEnv m_downed;
    CGroundEnv m_ground;
    CPvpEnv m_pvp;
    CPexEnv m_pex;
    CTournamentEnv m_tournament;
    CWvwEnv m_wvw;
    CDebugPropEnv m_debugProp;
    GpHostedEnvs m_envs;
};

}  // namespace

TEST_F(GpHostedTest, EveryHostedPartTakesItsSlotAndShowsInTheFrameTree) {
    MakeScene();
    for (GpPartSlot slot : {GP_PART_AGENT_DEBUG, GP_PART_DEBUG_PROP, GP_PART_DOWNED, GP_PART_GROUND_TARGETING,
                            GP_PART_PVP, GP_PART_PVP_EXTERNAL, GP_PART_TOURNAMENT, GP_PART_WVW})
        EXPECT_TRUE(GpHostedGet(slot)) << GpPartSlotName(slot);
    // The scene's own parts are not hosted ones.
    EXPECT_EQ(GpHostedGet(GP_PART_MOUSE), nullptr);

    // Made with the slot's ranges: the alive character is watched, the match
    // map brings panel A, the WvW map its dashboard and respawn timer, the
    // tournament its state box.
    EXPECT_TRUE(Logged("watch 7"));
    auto pvp = ChildrenOf(GP_PART_PVP);
    std::sort(pvp.begin(), pvp.end());
    EXPECT_EQ(pvp, (std::vector<uint32_t>{GP_PVP_BANNER, GP_PVP_PANEL_A, GP_PVP_PANEL_C}));
    EXPECT_EQ(ChildrenOf(GP_PART_WVW), (std::vector<uint32_t>{GP_WVW_DASHBOARD, GP_WVW_RESPAWN}));
    EXPECT_EQ(ChildrenOf(GP_PART_TOURNAMENT), std::vector<uint32_t>{GP_TOURNAMENT_STATE_BOX});
    EXPECT_TRUE(Logged("tournament ack"));
    const uint32_t dashboard = FrameGetChild(m_scene, 1100058 + GP_WVW_DASHBOARD);
    EXPECT_EQ(FrameGetDepth(dashboard), 600034 + int(GP_WVW_DASHBOARD));
    // The agent debug part is lent the scene frame; it shows nothing while
    // the development flag is off.
    EXPECT_TRUE(static_cast<CGpAgentDebug*>(GpHostedGet(GP_PART_AGENT_DEBUG))->IsActive());
    EXPECT_EQ(static_cast<CGpAgentDebug*>(GpHostedGet(GP_PART_AGENT_DEBUG))->FloaterCount(), 0u);
}

TEST_F(GpHostedTest, TheScenesNotificationsReachThePartsInTheirOwnNumbering) {
    MakeScene();
    // Downed: the overlay with its tint, health and skill bar once the
    // delay timer (in the part's timer range) fires through the scene.
    m_downed.downed = true;
    Parts(GP_NOTIFY_CHARACTER_DOWNED, 7);
    EXPECT_EQ(ChildrenOf(GP_PART_DOWNED), std::vector<uint32_t>{GP_DOWNED_CHILD_OVERLAY});
    EXPECT_TRUE(Logged("tint " + std::to_string(0xFFC00000u)));
    FrameTimerRecord timer{100001, 2};
    Send(FRAME_MSG_TIMER, &timer);
    auto downed = ChildrenOf(GP_PART_DOWNED);
    EXPECT_NE(std::find(downed.begin(), downed.end(), GP_DOWNED_CHILD_HEALTH), downed.end());
    EXPECT_EQ(static_cast<CGpDownedManager*>(GpHostedGet(GP_PART_DOWNED))->GetState(), GP_DOWNED_DOWNED);

    // Notices of the parts' own contexts pass through by slot, to that
    // slot only.
    const GpPartNotice objective{GP_WVW_NOTICE_OBJECTIVE, 42, 0, nullptr};
    Parts(GP_NOTIFY_PART_NOTICE, GP_PART_WVW, 0, &objective);
    EXPECT_TRUE(Logged("wvw dialog 109 42"));
    const GpPartNotice error{GP_PEX_NOTICE_ERROR, 164, 0, nullptr};
    Parts(GP_NOTIFY_PART_NOTICE, GP_PART_TOURNAMENT, 0, &error);
    EXPECT_TRUE(ChildrenOf(GP_PART_PVP_EXTERNAL).empty());
    Parts(GP_NOTIFY_PART_NOTICE, GP_PART_PVP_EXTERNAL, 0, &error);
    EXPECT_EQ(ChildrenOf(GP_PART_PVP_EXTERNAL), std::vector<uint32_t>{GP_PEX_ERROR_164});

    // Bindings: PvP's build panel binding and the prop inspector's hold.
    Event(GP_EVENT_BINDING, 60, 1);
    EXPECT_TRUE(Logged("pvp dialog 17"));
    FrameMouseRecord move{0, 0, 256, 192, 1, 0, 0};
    Send(FRAME_MSG_MOUSE_MOVE, &move);
    Event(GP_EVENT_BINDING, GP_DEBUG_PROP_ACTION, 1);
    Step(0.016f);
    EXPECT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.back().rfind("camera ray", 0), 0u) << g_log.back();
}

TEST_F(GpHostedTest, AGroundSkillIsAimedAndConfirmedThroughTheScene) {
    MakeScene();
    const GpPart* slot = GameplaySceneGetPart(GP_PART_GROUND_TARGETING);
    // A skill that is not ground-aimed starts nothing.
    Parts(GP_NOTIFY_SKILL_PRESSED, 3, 901);
    EXPECT_EQ(slot->OnQuery(GP_QUERY_AIMING), 0u);
    Parts(GP_NOTIFY_SKILL_PRESSED, 3, 900);
    EXPECT_EQ(slot->OnQuery(GP_QUERY_AIMING), 1u);
    EXPECT_EQ(slot->OnQuery(GP_QUERY_AIM_SKILL_SLOT), 4u);
    Send(FRAME_MSG_MOUSE_OVER, reinterpret_cast<void*>(uintptr_t{1}));
    Step(0.016f);
    EXPECT_EQ(slot->OnQuery(GP_QUERY_AIM_IN_RANGE), 1u);
    // The cursor shows the valid aim.
    EXPECT_EQ(static_cast<GpCursor*>(GameplaySceneGetPart(GP_PART_CURSOR))->Shown(), uint32_t{GP_CURSOR_AIM_VALID});
    // The left click confirms at the picked place; the mouse part never
    // sees it.
    SceneMouse(FRAME_MSG_MOUSE_DOWN, 0, 10, 10, 1);
    EXPECT_TRUE(Logged("activate 3 at 300"));
    EXPECT_EQ(slot->OnQuery(GP_QUERY_AIMING), 0u);
    // The skill bar's place request (its key pressed again) confirms as the
    // click does; without an aim it does nothing.
    Parts(GP_NOTIFY_SKILL_PRESSED, 3, 900);
    Step(0.016f);
    g_log.clear();
    Parts(GP_NOTIFY_SKILL_PLACE, 0);
    EXPECT_TRUE(Logged("activate 3 at 300"));
    EXPECT_EQ(slot->OnQuery(GP_QUERY_AIMING), 0u);
    g_log.clear();
    Parts(GP_NOTIFY_SKILL_PLACE, 0);
    EXPECT_FALSE(Logged("activate 3 at 300"));

    // The cancel key cancels the skill; the skill bar's release ends aiming.
    Parts(GP_NOTIFY_SKILL_PRESSED, 3, 900);
    Key(9);
    EXPECT_TRUE(Logged("skill cancel"));
    EXPECT_EQ(m_game.Count("menu"), 0u);
    Parts(GP_NOTIFY_SKILL_RELEASED, 3);
    EXPECT_EQ(slot->OnQuery(GP_QUERY_AIMING), 0u);

    // The controlled character goes while the skill is aimed: aiming ends
    // at the next frame or click rather than asking for the character, and
    // without one a press aims nothing.
    Parts(GP_NOTIFY_SKILL_PRESSED, 3, 900);
    m_ground.hasCaster = false;
    Step(0.016f);
    EXPECT_EQ(slot->OnQuery(GP_QUERY_AIMING), 0u);
    Parts(GP_NOTIFY_SKILL_PRESSED, 3, 900);
    EXPECT_EQ(slot->OnQuery(GP_QUERY_AIMING), 0u);
    m_ground.hasCaster = true;
    Parts(GP_NOTIFY_SKILL_PRESSED, 3, 900);
    m_ground.hasCaster = false;
    SceneMouse(FRAME_MSG_MOUSE_DOWN, 0, 10, 10, 1);
    EXPECT_EQ(slot->OnQuery(GP_QUERY_AIMING), 0u);
    m_ground.hasCaster = true;
}

TEST_F(GpHostedTest, AMissingEnvironmentLeavesItsSlotEmptyAndTheSceneTakesItsPartsAlong) {
    GpHostedEnvs envs = m_envs;
    envs.pvp = nullptr;
    envs.agentDebug = false;
    GpHostedInstall(envs);
    MakeScene();
    EXPECT_EQ(GameplaySceneGetPart(GP_PART_PVP), nullptr);
    EXPECT_EQ(GameplaySceneGetPart(GP_PART_AGENT_DEBUG), nullptr);
    ASSERT_TRUE(GameplaySceneGetPart(GP_PART_DOWNED));
    // Bindings and arrangement go on without the part.
    Event(GP_EVENT_BINDING, 60, 1);
    EXPECT_FALSE(Logged("pvp dialog 17"));
    DestroyScene();
    // The downed part let its character go and stopped its tint.
    EXPECT_TRUE(Logged("unwatch 7"));
    EXPECT_EQ(g_log.back(), "tint stop");
}

// A part with nothing to do is left out of the scene's frames; what gives it
// work wakes it, and the scene's next frames do that work.
TEST_F(GpHostedTest, IdlePartsSleepUntilTheirOwnStateGivesThemWork) {
    MakeScene();
    Step(0.016f);
    for (GpPartSlot slot : {GP_PART_AGENT_DEBUG, GP_PART_DEBUG_PROP, GP_PART_DOWNED, GP_PART_GROUND_TARGETING,
                            GP_PART_PVP, GP_PART_PVP_EXTERNAL, GP_PART_TOURNAMENT, GP_PART_WVW, GP_PART_MOUSE,
                            GP_PART_REWARD})
        EXPECT_FALSE(GameplaySceneGetPart(slot)->Updates()) << GpPartSlotName(slot);

    // A finisher use counts down through the scene's frames and is dropped
    // after its two seconds.
    auto* pvp = static_cast<CGpPvp*>(GpHostedGet(GP_PART_PVP));
    const GpPvpItemUse finisher{3, 10, 3, 40, 77};
    const GpPartNotice used{GP_PVP_NOTICE_ITEM_USED, 0, 0, &finisher};
    Parts(GP_NOTIFY_PART_NOTICE, GP_PART_PVP, 0, &used);
    EXPECT_TRUE(GameplaySceneGetPart(GP_PART_PVP)->Updates());
    Step(1.0f);
    EXPECT_EQ(pvp->GetPendingFinisher(), 77u);
    Step(1.5f);
    EXPECT_EQ(pvp->GetPendingFinisher(), 0u);
    Step(0.016f);
    EXPECT_FALSE(GameplaySceneGetPart(GP_PART_PVP)->Updates());

    // An aim wakes ground targeting: the frame after the caster went ends it.
    const GpPart* ground = GameplaySceneGetPart(GP_PART_GROUND_TARGETING);
    Parts(GP_NOTIFY_SKILL_PRESSED, 3, 900);
    EXPECT_TRUE(ground->Updates());
    m_ground.hasCaster = false;
    Step(0.016f);
    EXPECT_EQ(ground->OnQuery(GP_QUERY_AIMING), 0u);
    m_ground.hasCaster = true;
    Step(0.016f);
    EXPECT_FALSE(ground->Updates());

    // A press opens the mouse's double-click window, which runs down in
    // the frames after it.
    const auto* mouse = static_cast<const GpMouse*>(GameplaySceneGetPart(GP_PART_MOUSE));
    SceneMouse(FRAME_MSG_MOUSE_DOWN, 0, 10, 10, 1);
    SceneMouse(FRAME_MSG_MOUSE_UP, 0, 10, 10, 0);
    EXPECT_TRUE(mouse->Updates());
    Step(0.2f);
    EXPECT_FLOAT_EQ(mouse->DoubleClickWindow(), 0.3f);
    Step(0.4f);
    EXPECT_FLOAT_EQ(mouse->DoubleClickWindow(), 0.0f);
    EXPECT_FALSE(mouse->Updates());
}
