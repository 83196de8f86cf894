// The movement context on a fake clock, a fake controlled character and a
// fake world: the rate limits of the orders at their edges, the jump gates,
// the evade direction codes, the facing rules on land, under water and at
// the surface, and the input handling of the movement actions (double taps,
// opposite keys, idle, diagonals, the turn ramp).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/World/Move/MvCliContext.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/World/Move/MvFakes.h"

namespace {

using namespace MovementClient;
using mvtest::g_nowMs;

constexpr uint32_t KEY_A = 'A', KEY_D = 'D', KEY_W = 'W';

class CIdleNotes final : public IMovementNotify, public CTestLines {
public:
    void OnIdleChanged(bool idle) override { lines.push_back(idle ? "idle" : "busy"); }
};

class MvCliContextTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        TimeSetOverride(&mvtest::FakeNow, nullptr);
        g_nowMs = 1000;
        InputBinding::InputBindingContext()->ReloadActions();
        m_context.SetWorld(&m_world);
    }
    void TearDown() override {
        m_context.DisconnectIfConnected();
        TimeSetOverride(nullptr, nullptr);
    }
    void Connect() {
        m_context.Connect(&m_char);
        (void)m_char.Take();
    }
    // One frame of ms milliseconds; the character's orders it caused.
    std::vector<std::string> Frame(uint32_t ms = 16) {
        g_nowMs += ms;
        m_context.Advance(static_cast<float>(ms) / 1000.0f);
        return m_char.Take();
    }
    // Only the orders that start with the word.
    static std::vector<std::string> Only(const std::vector<std::string>& lines, const std::string& word) {
        std::vector<std::string> out;
        for (const std::string& line : lines)
            if (line.rfind(word, 0) == 0)
                out.push_back(line);
        return out;
    }
    // A frame of another context of the test's own.
    static void Step(MovementClient::CContext& context, uint32_t ms) {
        g_nowMs += ms;
        context.Advance(static_cast<float>(ms) / 1000.0f);
    }
    void Press(uint32_t action) { m_context.OnActionActivate(action); }
    void Release(uint32_t action) { m_context.OnActionRelease(action); }

    mvtest::CFakeCharacter m_char;
    mvtest::CFakeWorld m_world;
    MovementClient::CContext m_context;
};

// Each order's rate limit at its edge. A case sets the character and world
// up, gives an input that sends its order at once, changes what it sends
// and waits one of three delays around the limit: the changed order goes
// out only from the limit on. After that nothing changes and nothing more
// goes out however long the frame, except the approach point, which a held
// move repeats.
struct RateCase {
    const char* name;
    void (*setup)(MovementClient::CContext&, mvtest::CFakeWorld&, mvtest::CFakeCharacter&);
    std::vector<std::string> first;
    void (*change)(MovementClient::CContext&, mvtest::CFakeWorld&);
    const char* order;  // the word its line starts with
    uint32_t limit;     // the first delay that sends
    bool repeats = false;
};

TEST_F(MvCliContextTest, RateLimitsAtTheirEdges) {
    using Ctx = MovementClient::CContext;
    using W = mvtest::CFakeWorld;
    using C = mvtest::CFakeCharacter;
    const RateCase cases[] = {
        // W held, the mouse steering: the camera turned 5 degrees.
        {"a move with its facing: more than 119 ms",
         [](Ctx& c, W& w, C&) {
             w.SetYaw(0);
             c.SetSteerForced(true);
             c.OnActionActivate(ACTION_MOVE_FORWARD);
         },
         {"move (1.000 0.000 0.000) (1.000 0.000 0.000)"},
         [](Ctx&, W& w) { w.SetYaw(5); },
         "move",
         120},
        // No input, the camera followed: turned more than 7.5 degrees.
        {"a facing alone: at least 90 ms",
         [](Ctx&, W& w, C&) {
             w.cameraFollowing = true;
             w.SetYaw(10);
         },
         {"face (0.985 0.174 0.000)"},
         [](Ctx&, W& w) { w.SetYaw(20); },
         "face",
         90},
        // Turning in place one way, then the other.
        {"a turn rate: more than 89 ms", [](Ctx& c, W&, C&) { c.OnActionActivate(ACTION_MOVE_TURN_LEFT); },
         {"turn 1.000"},
         [](Ctx& c, W&) {
             c.OnActionRelease(ACTION_MOVE_TURN_LEFT);
             c.OnActionActivate(ACTION_MOVE_TURN_RIGHT);
         },
         "turn",
         90},
        // Moving with auto-targeting and a targeted order: the keys move
        // relative to the camera, the facing aims at the approach point,
        // which goes out with the move and again without a change.
        {"an approach point: at least 200 ms",
         [](Ctx& c, W& w, C& ch) {
             w.autoTargeting = true;
             w.approach[0] = 100, w.approach[1] = 100;
             ch.targeted1 = true;
             ch.orderDistance = 100;
             c.OnActionActivate(ACTION_MOVE_FORWARD);
         },
         {"move (1.000 0.000 0.000) (0.707 0.707 0.000)", "approach 0 (100.000 100.000 -200.000)"},
         [](Ctx&, W&) {},
         "approach",
         200,
         true},
    };
    for (const RateCase& c : cases) {
        for (uint32_t delta : {c.limit - 1, c.limit, c.limit + 1}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(delta) + " ms");
            mvtest::CFakeCharacter character;
            mvtest::CFakeWorld world;
            MovementClient::CContext context;
            context.SetWorld(&world);
            context.Connect(&character);
            c.setup(context, world, character);
            Step(context, 16);
            EXPECT_EQ(character.Take(), c.first);
            c.change(context, world);
            Step(context, delta);
            EXPECT_EQ(Only(character.Take(), c.order).size(), delta >= c.limit ? 1u : 0u);
            Step(context, 500);
            EXPECT_EQ(Only(character.Take(), c.order).size(), c.repeats || delta < c.limit ? 1u : 0u);
            context.Disconnect();
        }
    }
}

struct JumpCase {
    const char* name;
    void (*setup)(mvtest::CFakeCharacter&, mvtest::CFakeWorld&);
    bool landFirst;
    std::vector<std::string> expected;
};

TEST_F(MvCliContextTest, JumpGates) {
    using C = mvtest::CFakeCharacter;
    using W = mvtest::CFakeWorld;
    const JumpCase cases[] = {
        {"on the ground in state 4 with the way clear", [](C& c, W&) { c.agentState = 4; }, true, {"jump"}},
        {"in state 5", [](C& c, W&) { c.agentState = 5; }, true, {"jump"}},
        {"something overhead", [](C& c, W& w) { c.agentState = 4, w.rayHits = true; }, true, {}},
        {"the probe not above the ground line", [](C& c, W&) { c.agentState = 4, c.position[2] = -50; }, true, {}},
        {"another movement state", [](C& c, W&) { c.agentState = 0; }, true, {}},
        {"rising fast skips the probe", [](C& c, W& w) { c.agentState = 0, c.velocity[2] = 800, w.rayHits = true; },
         true, {"jump"}},
        {"not ready", [](C& c, W&) { c.agentState = 4, c.jumpReady = false; }, true, {}},
        {"not on the ground", [](C& c, W&) { c.agentState = 4; }, false, {}},
        // The timed state in class 1 runs forward by itself.
        {"the timed state's air action", [](C& c, W&) { c.agentState = 4, c.stateFlags = CHAR_STATE_TIMED; }, false,
         {"code 17", "move (1.000 0.000 0.000) (1.000 0.000 0.000)"}},
        {"stoppable orders go first",
         [](C& c, W&) { c.agentState = 4, c.cancellable0 = true, c.cancellable1 = true; }, true,
         {"cancel 1 1", "cancel 0 1", "jump"}},
        {"a move order stays", [](C& c, W&) { c.agentState = 4, c.cancellable0 = true, c.moveOrder = true; }, true,
         {"jump"}},
    };
    for (const JumpCase& c : cases) {
        SCOPED_TRACE(c.name);
        mvtest::CFakeCharacter character;
        mvtest::CFakeWorld world;
        c.setup(character, world);
        MovementClient::CContext context;
        context.SetWorld(&world);
        context.Connect(&character);
        if (c.landFirst)
            context.OnLanded();
        context.OnActionActivate(ACTION_MOVE_JUMP);
        Step(context, 16);
        EXPECT_EQ(character.Take(), c.expected);
        if (c.landFirst && !c.expected.empty() && c.expected.back() == "jump") {
            EXPECT_EQ(world.rays.empty(), character.velocity[2] >= 800);
        }
        context.Disconnect();
    }
}

TEST_F(MvCliContextTest, AJumpPressedInTheAirFiresOnLandingAndJumpsKeepTheirDistance) {
    m_char.agentState = 4;
    Connect();
    Press(ACTION_MOVE_JUMP);
    EXPECT_TRUE(Frame().empty());
    m_context.OnLanded();
    EXPECT_EQ(m_char.Take(), std::vector<std::string>{"jump"});
    // Held, the jump is buffered again when the character leaves the ground,
    // and the next landing within 100 ms of the jump waits for them.
    m_context.OnLeftGround(true);
    g_nowMs += 50;
    m_context.OnLanded();
    EXPECT_TRUE(m_char.Take().empty());
    EXPECT_TRUE(Frame(49).empty());  // 99 ms
    EXPECT_EQ(Frame(1), std::vector<std::string>{"jump"});
    Release(ACTION_MOVE_JUMP);
    m_context.OnLeftGround(true);
    m_context.OnLanded();
    EXPECT_TRUE(Frame(500).empty());
    // With the forward key held the jump says so.
    Press(ACTION_MOVE_FORWARD);
    Press(ACTION_MOVE_JUMP);
    EXPECT_EQ(Only(Frame(), "jump"), std::vector<std::string>{"jump forward"});
}

TEST_F(MvCliContextTest, AJumpWaits200MsAfterAnUpOrderAndAirActions500Ms) {
    m_char.agentState = 4;
    m_char.viewAllowsUp = true;
    Connect();
    m_context.OnLanded();
    Press(ACTION_MOVE_JUMP);
    EXPECT_EQ(Frame(), std::vector<std::string>{"up"});
    EXPECT_TRUE(Frame(199).empty());
    EXPECT_EQ(Frame(1), std::vector<std::string>{"jump"});
    Release(ACTION_MOVE_JUMP);

    m_char.stateFlags = CHAR_STATE_TIMED;
    m_char.viewAllowsUp = false;
    g_nowMs += 1000;
    Press(ACTION_MOVE_JUMP);
    EXPECT_EQ(m_char.Take(), std::vector<std::string>{"code 17"});
    Release(ACTION_MOVE_JUMP);
    g_nowMs += 499;
    Press(ACTION_MOVE_JUMP);
    Release(ACTION_MOVE_JUMP);
    EXPECT_TRUE(m_char.Take().empty());
    g_nowMs += 1;
    Press(ACTION_MOVE_JUMP);
    EXPECT_EQ(m_char.Take(), std::vector<std::string>{"code 17"});
}

struct EvadeCase {
    const char* name;
    std::vector<uint32_t> actions;
    void (*setup)(mvtest::CFakeCharacter&, mvtest::CFakeWorld&);
    std::vector<std::string> expected;
};

TEST_F(MvCliContextTest, EvadeDirectionCodes) {
    using C = mvtest::CFakeCharacter;
    using W = mvtest::CFakeWorld;
    auto none = [](C&, W&) {};
    const EvadeCase cases[] = {
        {"forward and left", {ACTION_MOVE_FORWARD, ACTION_MOVE_LEFT}, none, {"evade 0 4 flag"}},
        {"forward and right", {ACTION_MOVE_FORWARD, ACTION_MOVE_RIGHT}, none, {"evade 0 5 flag"}},
        {"forward", {ACTION_MOVE_FORWARD}, none, {"evade 0 3 flag"}},
        {"backward and left", {ACTION_MOVE_BACKWARD, ACTION_MOVE_LEFT}, none, {"evade 0 1 flag"}},
        {"backward and right", {ACTION_MOVE_BACKWARD, ACTION_MOVE_RIGHT}, none, {"evade 0 2 flag"}},
        {"backward", {ACTION_MOVE_BACKWARD}, none, {"evade 0 0 flag"}},
        {"right", {ACTION_MOVE_RIGHT}, none, {"evade 0 7 flag"}},
        {"left", {ACTION_MOVE_LEFT}, none, {"evade 0 6 flag"}},
        {"turning left counts as strafing left", {ACTION_MOVE_TURN_LEFT}, none, {"evade 0 6 flag"}},
        {"no input, camera not free", {}, none, {"evade 0 0 flag"}},
        {"no input, free camera", {}, [](C&, W& w) { w.cameraFree = true; }, {"evade 0 0"}},
        {"no input, free camera, auto-targeting", {}, [](C&, W& w) { w.cameraFree = true, w.autoTargeting = true; },
         {"evade 0 0 flag"}},
        {"auto-targeting without a targeted order evades forward",
         {ACTION_MOVE_BACKWARD, ACTION_MOVE_LEFT},
         [](C&, W& w) { w.autoTargeting = true; },
         {"evade 0 3"}},
        {"auto-targeting with a targeted order keeps the direction",
         {ACTION_MOVE_BACKWARD, ACTION_MOVE_LEFT},
         [](C& c, W& w) { w.autoTargeting = true, c.targeted1 = true; },
         {"evade 0 1 flag"}},
        {"effect 56", {ACTION_MOVE_FORWARD}, [](C& c, W&) { c.effects[0] = EFFECT_EVADE_ALWAYS; }, {"evade 1 3 flag"}},
        {"the timed state", {ACTION_MOVE_FORWARD}, [](C& c, W&) { c.stateFlags = CHAR_STATE_TIMED; },
         {"evade 2 3 flag"}},
        {"effect 57 refuses", {ACTION_MOVE_FORWARD}, [](C& c, W&) { c.effects[0] = EFFECT_NO_EVADE; }, {}},
        {"at the surface", {ACTION_MOVE_FORWARD}, [](C& c, W&) { c.mode = 2; }, {}},
        {"held by a control effect", {ACTION_MOVE_FORWARD}, [](C& c, W&) { c.held = true; }, {}},
    };
    for (const EvadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        mvtest::CFakeCharacter character;
        mvtest::CFakeWorld world;
        c.setup(character, world);
        MovementClient::CContext context;
        context.SetWorld(&world);
        context.Connect(&character);
        for (uint32_t action : c.actions)
            context.OnActionActivate(action);
        context.OnActionActivate(ACTION_MOVE_DODGE);
        Step(context, 16);
        EXPECT_EQ(Only(character.Take(), "evade"), c.expected);
        context.Disconnect();
    }
}

TEST_F(MvCliContextTest, ADodgeIsRetriedUntilItGoesAndADoubleTapOnlyOnce) {
    m_char.effects[0] = EFFECT_NO_EVADE;
    Connect();
    Press(ACTION_MOVE_DODGE);
    EXPECT_TRUE(Only(Frame(), "evade").empty());
    EXPECT_TRUE(Only(Frame(), "evade").empty());
    m_char.effects[0] = 0;
    EXPECT_EQ(Only(Frame(), "evade"), std::vector<std::string>{"evade 0 0 flag"});
    EXPECT_TRUE(Only(Frame(), "evade").empty());

    // A double tap of forward with the interface's flag on evades forward;
    // refused once, it is dropped.
    m_world.uiFlag33 = true;
    Press(ACTION_MOVE_FORWARD);
    Release(ACTION_MOVE_FORWARD);
    g_nowMs += 150;
    Press(ACTION_MOVE_FORWARD);
    EXPECT_EQ(Only(Frame(), "evade"), std::vector<std::string>{"evade 0 3 flag"});
    Release(ACTION_MOVE_FORWARD);
    m_char.effects[0] = EFFECT_NO_EVADE;
    Press(ACTION_MOVE_LEFT);
    Release(ACTION_MOVE_LEFT);
    Press(ACTION_MOVE_LEFT);
    EXPECT_TRUE(Only(Frame(), "evade").empty());
    m_char.effects[0] = 0;
    EXPECT_TRUE(Only(Frame(), "evade").empty());
    // Too slow (200 ms), or with the flag off, a second tap only moves.
    Release(ACTION_MOVE_LEFT);
    Press(ACTION_MOVE_RIGHT);
    Release(ACTION_MOVE_RIGHT);
    g_nowMs += 200;
    Press(ACTION_MOVE_RIGHT);
    EXPECT_TRUE(Only(Frame(), "evade").empty());
    Release(ACTION_MOVE_RIGHT);
    m_world.uiFlag33 = false;
    Press(ACTION_MOVE_BACKWARD);
    Release(ACTION_MOVE_BACKWARD);
    Press(ACTION_MOVE_BACKWARD);
    EXPECT_TRUE(Only(Frame(), "evade").empty());
}

struct FacingCase {
    const char* name;
    uint32_t mode;
    float camera[3];
    std::vector<uint32_t> actions;
    const char* move;  // the order
};

// The steering camera gives the facing; what each movement mode makes of
// a camera that looks down or up.
TEST_F(MvCliContextTest, SurfaceAndWaterFacingRules) {
    const FacingCase cases[] = {
        {"land flattens the camera", 0, {0.8f, 0, 0.6f}, {ACTION_MOVE_FORWARD},
         "move (1.000 0.000 0.000) (1.000 0.000 0.000)"},
        {"under water the facing keeps its slope", 1, {0.8f, 0, 0.6f}, {ACTION_MOVE_FORWARD},
         "move (0.800 0.000 0.600) (0.800 0.000 0.600)"},
        {"under water a purely vertical input flattens it", 1, {0.8f, 0, 0.6f}, {ACTION_MOVE_SWIM_DOWN},
         "move (0.000 0.000 1.000) (1.000 0.000 0.000)"},
        {"under water swimming up", 1, {0.8f, 0, 0.6f}, {ACTION_MOVE_SWIM_UP},
         "move (0.000 0.000 -1.000) (1.000 0.000 0.000)"},
        {"at the surface 36.9 degrees down is kept", 2, {0.8f, 0, 0.6f}, {ACTION_MOVE_FORWARD},
         "move (0.800 0.000 0.600) (0.800 0.000 0.600)"},
        {"at the surface swim-up flattens it and the upward input is dropped", 2, {0.8f, 0, 0.6f},
         {ACTION_MOVE_FORWARD, ACTION_MOVE_SWIM_UP}, "move (1.000 0.000 0.000) (1.000 0.000 0.000)"},
        {"at the surface 20 degrees down is flattened", 2, {0.9397f, 0, 0.3420f}, {ACTION_MOVE_FORWARD},
         "move (1.000 0.000 0.000) (1.000 0.000 0.000)"},
        {"at the surface looking up is flattened", 2, {0.8f, 0, -0.6f}, {ACTION_MOVE_FORWARD},
         "move (1.000 0.000 0.000) (1.000 0.000 0.000)"},
        {"a steep facing under water falls back to the camera", 1, {0.1f, 0, 0.995f}, {ACTION_MOVE_FORWARD},
         "move (0.100 0.000 0.995) (0.100 0.000 0.995)"},
    };
    for (const FacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        mvtest::CFakeCharacter character;
        mvtest::CFakeWorld world;
        character.mode = c.mode;
        std::copy_n(c.camera, 3, world.camera);
        MovementClient::CContext context;
        context.SetWorld(&world);
        context.Connect(&character);
        context.SetSteerForced(true);
        for (uint32_t action : c.actions)
            context.OnActionActivate(action);
        Step(context, 16);
        EXPECT_EQ(Only(character.Take(), "move"), std::vector<std::string>{c.move});
        context.Disconnect();
    }
}

TEST_F(MvCliContextTest, DiagonalsAndTheTurnRamp) {
    Connect();
    m_context.SetSteerForced(true);
    Press(ACTION_MOVE_FORWARD);
    Press(ACTION_MOVE_LEFT);
    // 30 degrees off the facing, to the left.
    EXPECT_EQ(Only(Frame(), "move"), std::vector<std::string>{"move (0.866 -0.500 0.000) (1.000 0.000 0.000)"});
    float input[3];
    m_context.GetInputMove(input);
    EXPECT_FLOAT_EQ(input[0], -0.5f);
    EXPECT_FLOAT_EQ(input[1], 0.8660254f);
    Release(ACTION_MOVE_FORWARD);
    Press(ACTION_MOVE_BACKWARD);
    EXPECT_EQ(Only(Frame(200), "move"), std::vector<std::string>{"move (-0.707 -0.707 0.000) (1.000 0.000 0.000)"});
    Release(ACTION_MOVE_BACKWARD);
    Release(ACTION_MOVE_LEFT);
    EXPECT_EQ(Frame(200), std::vector<std::string>{"stop"});

    // Turning in place turns at the full rate at once; turning while running
    // starts at 0.425 of it and reaches it after a second.
    m_context.SetSteerForced(false);
    Press(ACTION_MOVE_TURN_LEFT);
    (void)Frame();
    EXPECT_FLOAT_EQ(m_context.GetTurnInput(), 1.0f);
    Release(ACTION_MOVE_TURN_LEFT);
    (void)Frame();
    Press(ACTION_MOVE_FORWARD);
    Press(ACTION_MOVE_TURN_LEFT);
    const float expected[] = {0.425f, 0.425f, 0.565f, 0.752f, 1.0f};
    for (float factor : expected) {
        (void)Frame(250);
        EXPECT_FLOAT_EQ(m_context.GetTurnInput(), factor);
    }
}

TEST_F(MvCliContextTest, KeysThroughTheBindingContextResumeTheOppositeDirectionAndIdleIsToldOnce) {
    CIdleNotes idle;
    m_context.AddNotify(&idle);
    Connect();
    m_context.SetSteerForced(true);
    InputBinding::CContext* binding = InputBinding::InputBindingContext();
    binding->OnKeyDown(KEY_D, false);
    EXPECT_EQ(m_context.GetInput(INPUT_STRAFE_RIGHT), 1u);
    binding->OnKeyDown(KEY_A, false);
    EXPECT_EQ(m_context.GetInput(INPUT_STRAFE_RIGHT), 0u);
    EXPECT_EQ(m_context.GetInput(INPUT_STRAFE_LEFT), 1u);
    EXPECT_EQ(Only(Frame(), "move"), std::vector<std::string>{"move (0.000 -1.000 0.000) (1.000 0.000 0.000)"});
    binding->OnKeyUp(KEY_A);
    EXPECT_EQ(m_context.GetInput(INPUT_STRAFE_RIGHT), 1u);
    EXPECT_EQ(Only(Frame(200), "move"), std::vector<std::string>{"move (0.000 1.000 0.000) (1.000 0.000 0.000)"});
    binding->OnKeyDown(KEY_W, false);
    binding->OnKeyUp(KEY_D);
    binding->OnKeyUp(KEY_W);
    EXPECT_EQ(idle.Take(), (std::vector<std::string>{"busy", "idle"}));
    EXPECT_TRUE(m_context.IsIdle());
    m_context.RemoveNotify(&idle);
}

// The keys that no frame of the interface takes reach the binding context
// and so the movement actions, until the context stops listening.
TEST_F(MvCliContextTest, TheFrameLayersUntakenKeysMoveTheCharacter) {
    InputBinding::CContext* binding = InputBinding::InputBindingContext();
    binding->ListenToFrameKeys();
    Connect();
    FrameKeyRecord key = {KEY_W, 0, 0, 0};
    FrameDispatchInput(EVENT_KEY_DOWN, &key, sizeof key);
    EXPECT_EQ(m_context.GetInput(INPUT_FORWARD), 1u);
    // An automatic repeat is not a second press.
    key.repeat = 1;
    FrameDispatchInput(EVENT_KEY_DOWN, &key, sizeof key);
    key.repeat = 0;
    FrameDispatchInput(EVENT_KEY_UP, &key, sizeof key);
    EXPECT_EQ(m_context.GetInput(INPUT_FORWARD), 0u);
    binding->StopFrameKeys();
    FrameDispatchInput(EVENT_KEY_DOWN, &key, sizeof key);
    EXPECT_EQ(m_context.GetInput(INPUT_FORWARD), 0u);
    FrameDispatchInput(EVENT_KEY_UP, &key, sizeof key);
}

TEST_F(MvCliContextTest, ConnectAndDisconnectPairTheMovementGroupAndDisconnectAloneDoesNothing) {
    InputBinding::CContext* binding = InputBinding::InputBindingContext();
    m_context.Disconnect();
    EXPECT_TRUE(m_char.Take().empty());
    binding->OnKeyDown(KEY_W, false);
    binding->OnKeyUp(KEY_W);
    EXPECT_EQ(m_context.GetInput(INPUT_FORWARD), 0u);
    Connect();
    EXPECT_TRUE(m_context.GetFlags() & MOVE_FLAG_CONNECTED);
    m_char.mode = 1;
    m_context.OnMovementModeChanged(0);
    binding->OnKeyDown(KEY_W, false);
    EXPECT_EQ(m_context.GetInput(INPUT_FORWARD), 1u);
    binding->OnKeyUp(KEY_W);
    m_context.Disconnect();
    EXPECT_EQ(m_char.Take(), std::vector<std::string>{"stop"});
    EXPECT_FALSE(m_context.GetFlags() & MOVE_FLAG_CONNECTED);
    // The group went with the character: the key reaches nothing.
    binding->OnKeyDown(KEY_W, false);
    EXPECT_FALSE(binding->IsActionActive(ACTION_MOVE_FORWARD));
    binding->OnKeyUp(KEY_W);
    m_context.Disconnect();
    EXPECT_TRUE(m_char.Take().empty());
}

TEST_F(MvCliContextTest, CharacterNotificationsThatOrder) {
    Connect();
    m_context.SetSteerForced(true);
    Press(ACTION_MOVE_FORWARD);
    EXPECT_EQ(Only(Frame(), "move").size(), 1u);
    // The character stopped by itself (slot 10 with its flag): an immediate
    // forced update sends the held move at once, within the 120 ms.
    g_nowMs += 20;
    m_context.OnCharacterStopped(true, 0);
    EXPECT_EQ(Only(m_char.Take(), "move").size(), 1u);
    // Without the flag while keys are held: the character is held until
    // the input goes; then the frame runs as usual and sends the stop.
    m_context.OnCharacterStopped(false, 0);
    EXPECT_TRUE(Frame(200).empty());
    Release(ACTION_MOVE_FORWARD);
    EXPECT_EQ(Frame(), std::vector<std::string>{"stop"});
    EXPECT_FALSE(m_context.GetFlags() & MOVE_FLAG_STOP_MARK);

    const float first[3] = {1, 2, 3}, second[3] = {4, 5, 6};
    m_context.MoveToStoredPoint(0x8000002u, first, second);
    m_context.MoveToStoredPoint(0x2u, first, second);
    m_context.MoveToStoredPoint(0, first, second);
    EXPECT_EQ(m_char.Take(), (std::vector<std::string>{"to (4.000 5.000 6.000)", "to (1.000 2.000 3.000)"}));

    m_char.stateFlags = CHAR_STATE_TIMED | CHAR_STATE_TIMED_FIRST;
    m_context.OnTimedStateMark(true);
    EXPECT_EQ(m_char.Take(), std::vector<std::string>{"code 18"});
    Press(ACTION_MOVE_FORWARD);
    m_context.OnTimedStateMark(true);
    Release(ACTION_MOVE_FORWARD);
    EXPECT_EQ(m_char.Take(), std::vector<std::string>{"code 18"});  // the release's own
    uint32_t count = 0;
    EXPECT_EQ(MovementClient::CContext::GetMovementButtons(&count)[0], MOVE_BUTTON_SWIM_UP);
    EXPECT_EQ(count, 1u);
}

TEST_F(MvCliContextTest, AnAnimationStepTurnsTheCharacterOnlyWhenNoKeySteers) {
    Connect();
    m_context.SetSteerForced(true);
    Frame();
    m_char.Take();
    const float east[3] = {2, 0, 0}, north[3] = {0, 3, 0}, zero[3] = {0, 0, 0};
    m_context.OnAnimationStep(east, true);  // a marked step keeps the facing
    m_context.OnAnimationStep(zero, false);
    EXPECT_TRUE(Only(m_char.Take(), "face").empty());
    g_nowMs += 200;
    m_context.OnAnimationStep(east, false);
    EXPECT_EQ(Only(m_char.Take(), "face"), std::vector<std::string>{"face (1.000 0.000 0.000)"});
    g_nowMs += 50;  // within the facing limit of 90 ms
    m_context.OnAnimationStep(north, false);
    EXPECT_TRUE(Only(m_char.Take(), "face").empty());
    g_nowMs += 100;
    Press(ACTION_MOVE_FORWARD);  // the keys steer
    m_context.OnAnimationStep(north, false);
    EXPECT_TRUE(Only(m_char.Take(), "face").empty());
    Release(ACTION_MOVE_FORWARD);
    m_char.Take();
    m_context.OnAnimationStep(north, false);
    EXPECT_EQ(Only(m_char.Take(), "face"), std::vector<std::string>{"face (0.000 1.000 0.000)"});
}

TEST_F(MvCliContextTest, AnotherControlledCharacterTakesTheOrdersAndNoneEndsTheInput) {
    InputBinding::CContext* binding = InputBinding::InputBindingContext();
    Connect();
    m_context.SetSteerForced(true);
    mvtest::CFakeCharacter next;
    next.facing[0] = 0, next.facing[1] = 1;
    m_context.OnControlledCharacterChanged(&m_char, &next);
    float facing[3];
    m_context.GetFacing(facing);
    EXPECT_EQ(facing[1], 1);
    binding->OnKeyDown(KEY_W, false);
    (void)Frame();
    EXPECT_TRUE(m_char.Take().empty());
    EXPECT_EQ(Only(next.Take(), "move").size(), 1u);
    binding->OnKeyUp(KEY_W);
    // The character goes: the keys reach no movement until one connects.
    m_context.OnControlledCharacterChanged(&next, nullptr);
    binding->OnKeyDown(KEY_W, false);
    EXPECT_FALSE(binding->IsActionActive(ACTION_MOVE_FORWARD));
    binding->OnKeyUp(KEY_W);
    EXPECT_TRUE(Frame().empty());
    m_context.Disconnect();
    EXPECT_TRUE(next.Take().empty());
}

TEST_F(MvCliContextTest, AboutFaceTurnsFromTheCameraAndHoldsIt) {
    Connect();
    m_context.SetSteerForced(true);
    Press(ACTION_MOVE_ABOUT_FACE);
    EXPECT_EQ(Frame(), std::vector<std::string>{"face (-1.000 0.000 0.000)"});
    EXPECT_EQ(m_world.Take(), (std::vector<std::string>{"yaw 180", "hold on", "camera flag 6 on"}));
    (void)Frame(400);
    EXPECT_EQ(m_world.Take(), std::vector<std::string>{"hold on"});
    (void)Frame(100);
    EXPECT_EQ(m_world.Take(), (std::vector<std::string>{"hold off", "camera flag 6 off"}));
}

// With development flag 3 a target locks the camera and the turn keys
// strafe; when the target goes the lock goes with it, yet a turn key held
// through the loss keeps strafing until it is let go.
TEST_F(MvCliContextTest, TheTargetLockMakesTurnKeysStrafeAndAKeyHeldThroughItsLossKeepsStrafing) {
    Connect();
    auto input = [this] {
        float move[3];
        m_context.GetInputMove(move);
        return std::to_string(static_cast<int>(move[0])) + " turn " +
               std::to_string(static_cast<int>(m_context.GetTurnInput()));
    };
    // The camera's target and its lock, without the holds the frames set.
    auto lock = [this] {
        std::vector<std::string> out;
        for (const std::string& line : m_world.Take())
            if (line.rfind("camera target", 0) == 0 || line.rfind("camera flag 4", 0) == 0)
                out.push_back(line);
        return out;
    };
    m_world.target = 51;
    m_context.OnTargetChanged(51);
    EXPECT_EQ(lock(), std::vector<std::string>{"camera target 51"});
    Press(ACTION_MOVE_TURN_LEFT);
    (void)Frame();
    EXPECT_EQ(input(), "0 turn 1") << "without the flag a target locks nothing";
    Release(ACTION_MOVE_TURN_LEFT);
    (void)Frame();

    m_world.devFlag3 = true;
    m_context.OnDevFlagChanged(3);
    EXPECT_EQ(lock(), (std::vector<std::string>{"camera target 51", "camera flag 4 on"}));
    Press(ACTION_MOVE_TURN_LEFT);
    (void)Frame();
    EXPECT_EQ(input(), "-1 turn 0");
    m_world.target = 0;
    m_context.OnTargetChanged(0);
    EXPECT_EQ(lock(), (std::vector<std::string>{"camera target 0", "camera flag 4 off"}));
    (void)Frame();
    EXPECT_EQ(input(), "-1 turn 0") << "the held key keeps strafing";
    Release(ACTION_MOVE_TURN_LEFT);
    (void)Frame();
    Press(ACTION_MOVE_TURN_LEFT);
    (void)Frame();
    EXPECT_EQ(input(), "0 turn 1") << "pressed again it turns";
}

// The proxy is set up as the context connects, which can be before the
// content that holds the settings is named: the content named later is the
// one the proxy finds them in.
TEST_F(MvCliContextTest, ContentNamedAfterTheProxyIsSetUpHoldsItsSettings) {
    struct CContent final : Movement::IMovementContent {
        const Movement::MovementSettingsDef* FindMovementSettings(uint32_t id) override {
            return id == 3 ? &settings : nullptr;
        }
        const Movement::MovementModifierDef* FindMovementModifier(uint32_t) override { return nullptr; }
        Movement::MovementSettingsDef settings;
    } content;
    content.settings.id = 3;
    content.settings.SetF(40, 300);
    Connect();
    Movement::CAdvancedMovementProxy* proxy = m_context.ProxyIfSetUp();
    ASSERT_NE(proxy, nullptr);
    EXPECT_FALSE(proxy->SetMovementSettings(50, 3));
    m_context.SetContent(&content);
    ASSERT_TRUE(proxy->SetMovementSettings(50, 3));
    EXPECT_EQ(proxy->GetParameterMax(50, 5), 300.0f);
    proxy->RemoveOwner(50);
    m_context.SetContent(nullptr);
}

}  // namespace
