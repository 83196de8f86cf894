// The animation slots and the state machine over a writer-made machine and
// a model whose animations run on the test's clock.

#include <gtest/gtest.h>

#include <functional>

#include "Vara/Animation/AnimManager.h"
#include "Vara/Animation/AnimPackWriter.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Vara/Animation/AvCharFakes.h"

namespace {

// Drives the animation slots and the character state machine through fake characters and checks
// which animations, layers, states and blend times come out. Tests set fields on the fake (mode,
// velocity, wielded items, clock), send a request or an event, and then run frames. A request
// stays pending until Commit hands it to the fake model, which records a handle for each animation
// played. The first group drives the slots alone. The second adds motion and a machine loaded from
// a small written pack, all sharing one character, and a last test checks the state name tables
// and direction numbers without a fixture.
const float* const NO_TURN = nullptr;

class AvSlots : public ::testing::Test {
protected:
    CFakeCharacter character;
    CAvCharAnimation slots{&character};

    // Moves the clip positions first, so Update judges the remaining time at the new position, and
    // Commit then applies in the same frame whatever Update decided. Tests that call Commit alone
    // start a request without letting any time pass.
    void Frame(float dt) {
        character.model.Advance(dt);
        slots.Update(dt);
        slots.Commit();
    }
};

TEST_F(AvSlots, TheSameFullBodyRequestDoesNothing) {
    slots.PlayFullBody(Token64("uidle"), -1.0f, 0.2f, 0.2f, NO_TURN, 0);
    slots.Commit();
    ASSERT_EQ(character.model.handles.size(), 1u);
    slots.PlayFullBody(Token64("uidle"), -1.0f, 0.2f, 0.2f, NO_TURN, 0);
    // Nothing is pending because the repeated request matched the running one, so a caller may ask
    // for the same animation every frame without restarting it.
    EXPECT_FALSE(slots.FullBodyPending().HoldsAnimation());
    const float turn[4] = {0, 0, 1, 0};
    slots.PlayFullBody(Token64("uidle"), -1.0f, 0.2f, 0.2f, turn, 0);  // another rotation: a new request
    EXPECT_TRUE(slots.FullBodyPending().HoldsAnimation());
    slots.Commit();
    EXPECT_EQ(character.model.handles.size(), 2u);
    // The rotation has to reach the model as a root transform; a second handle alone would not
    // show that.
    EXPECT_NE(character.model.Last()->request.rootTransform, nullptr);
}

TEST_F(AvSlots, WholeBodyOverlaysEndTheFullBodyLayeredOnesDoNot) {
    for (uint32_t mode : {1u, 0u}) {
        SCOPED_TRACE(mode);
        // Clears what the previous mode left in the slots. Otherwise the urun request of the
        // second pass could meet an overlay or full-body animation from the first.
        slots.Init();
        character.mode = mode;  // standing: the overlay drives the whole body
        slots.PlayFullBody(Token64("urun"), -1.0f, 0, 0, NO_TURN, 0);
        slots.Commit();
        slots.PlayOverlay(1, Token64("uswing"), 0.0f, 0.1f, 0.1f, 0);
        slots.Commit();
        // Mode 1 puts the overlay on layer 0, the full body's own layer, so the full-body slot
        // must let go. In mode 0 it goes to layer 1 and both slots keep their animation.
        EXPECT_EQ(character.model.Last()->layer, mode == 1 ? 0u : 1u);
        EXPECT_EQ(slots.FullBody().HoldsAnimation(), mode != 1);
    }
}

TEST_F(AvSlots, LoopsNeverEndOneShotsEndAtTheirBlendOut) {
    character.mode = 0;
    slots.PlayFullBody(Token64("urun"), -1.0f, 0, 0.25f, NO_TURN, 0);
    slots.Commit();
    // 200 frames of 0.05 make ten seconds, far beyond the one-second clip used below, so a loop
    // that was wrongly given an end would show up here.
    for (int i = 0; i < 200; ++i)
        Frame(0.05f);
    EXPECT_FALSE(slots.FullBodyFinished());
    slots.PlayOverlay(1, Token64("uswing"), 0.0f, 0.1f, 0.25f, 0);  // one second long
    slots.Commit();
    // Keeps the handle itself, because its position is read after the slot has let go of the
    // animation.
    CFakeHandle* swing = character.model.Last();
    // The limit of 2.0 only stops the loop if the overlay fails to end. With a one-second clip and
    // a blend-out of 0.25, the end is due when 0.30 remains, which is position 0.7.
    while (slots.Overlay().HoldsAnimation() && swing->position < 2.0f)
        Frame(0.05f);
    // Ended once 0.25 >= remaining - 0.05, and reset by the commit.
    EXPECT_NEAR(swing->position, 0.7f, 0.03f);
    // The loop below the overlay goes on: in mode 0 the two slots end independently.
    EXPECT_FALSE(slots.FullBodyFinished());
}

TEST_F(AvSlots, HitPausesSlowOverlaysAndKeepThemPlaying) {
    character.mode = 0;
    slots.PlayOverlay(1, Token64("uswing"), 0.0f, 0.1f, 0.25f, 0);
    slots.Commit();
    CFakeHandle* swing = character.model.Last();
    slots.SetHitPause(0.2f, AV_HIT_PAUSE_RATE);
    EXPECT_FLOAT_EQ(swing->rate, AV_HIT_PAUSE_RATE);
    // At 0.9 only 0.1 second remains, less than the blend-out of 0.25, so without the pause the
    // next update would end the overlay.
    swing->position = 0.9f;  // inside the blend-out window, but paused
    Frame(0.1f);
    EXPECT_TRUE(slots.Overlay().IsActive());
    // 0.1 and 0.15 add up to 0.25, past the pause of 0.2, so the rate returns to 1. The end of the
    // overlay is checked only after one more short frame.
    Frame(0.15f);  // the pause is over
    EXPECT_FLOAT_EQ(swing->rate, 1.0f);
    Frame(0.01f);
    EXPECT_FALSE(slots.Overlay().HoldsAnimation());
}

TEST_F(AvSlots, AStandingOverlayBecomesLayeredOnceMoving) {
    character.mode = 1;
    slots.PlayOverlay(1, Token64("uwave"), -1.0f, 0.1f, 0.1f, 0);
    slots.Commit();
    EXPECT_EQ(character.model.Last()->layer, 0u);
    character.mode = 0;
    // No new request is made here; the update itself must notice that the mode changed and move
    // the running overlay to layer 1.
    Frame(0.016f);
    EXPECT_EQ(character.model.Last()->layer, 1u);
    EXPECT_EQ(slots.Overlay().layer, 1u);
}

TEST_F(AvSlots, BlendInFollowsWhatItReplaces) {
    struct Case {
        uint32_t nextFlags, previousFlags;
        float previousLength, previousRemaining, expected;
    };
    const Case cases[] = {
        {0, AV_SLOT_START_FAILED, 0, 0, 0.4f},         // the old one never started: own blend-in
        {AV_PLAY_OWN_BLEND_IN, 0, 0, 0.01f, 0.4f},     // own blend-in asked
        {0, 0, -1.0f, 0, 0.4f},                        // a loop: the new one's blend-in
        {0, 0, 0.0f, 0.1f, 0.1f},                      // a one-shot: at most its remaining time
        {AV_PLAY_BLEND_PAIR, AV_PLAY_BLEND_PAIR, -1.0f, 0, 0.25f},
        {AV_PLAY_BLEND_PAIR, 0, -1.0f, 0, 0.4f},
    };
    for (const Case& c : cases) {
        CAvCharAnimationSlot next, previous;
        next.flags = c.nextFlags;
        next.blendIn = 0.4f;
        previous.flags = c.previousFlags;
        previous.blendOut = 0.3f;
        previous.length = c.previousLength;
        previous.remaining = c.previousRemaining;
        EXPECT_FLOAT_EQ(CAvCharAnimation::ComputeBlendIn(next, previous), c.expected) << c.nextFlags;
    }
}

TEST_F(AvSlots, StanceLettersFollowTheMainHand) {
    character.wield[0] = 'h';
    character.wield[1] = 'd';
    slots.UpdateStanceLetters();
    EXPECT_EQ(slots.PrimaryStance(), 'h');
    EXPECT_EQ(slots.SecondaryStance(), 'd');
    // An empty main hand gives 'u', the letter that the unarmed animation names in these tests
    // start with.
    character.wield[0] = 0;
    slots.UpdateStanceLetters();
    EXPECT_EQ(slots.PrimaryStance(), 'u');
}

// ---- The state machine -------------------------------------------------------------------

// Transitions and reactions play once (action flag 0x10); states loop (0x20).
constexpr uint32_t ONE_SHOT = 0x10;

// Builds the smallest machine the tests need. Transitions belong to the state they leave and name
// the state they enter, and which names are left out matters as much as which are present: walk
// has "Land" but no "Land Hard", and run has only an unnamed transition. The tests about fallback
// depend on these gaps.
AnimPackDesc CharacterPack() {
    AnimPackDesc pack;
    AnimPackMachine& m = pack.AddMachine();
    m.AddState(u"Ground Idle").actions.Play("idle", 0.2f, 0.2f, 0x20);
    // Used only before the next AddState, since adding a state may move the earlier ones in a
    // growing container. Later code asks for states.back() again for the same reason.
    AnimPackState& idle = m.states.back();
    idle.AddTransition(u"Ground Walk Forward").actions.Play("startwalk", 0, 0, ONE_SHOT);
    idle.AddTransition(u"Ground Walk Forward", u"Lightweight").actions.Play("lightwalk", 0, 0, ONE_SHOT);
    m.AddState(u"Ground Walk Forward").actions.Play(" walk", 0.2f, 0.2f, 0x20);  // stance letter first
    m.states.back().variants.push_back({});
    // The variant's token is the stance letter that selects it, so a character wielding 'h' gets
    // hwalk in place of the default walk.
    m.states.back().variants.back().token = Token64("h").Bits();
    m.states.back().variants.back().actions.Play("hwalk", 0, 0, 0x20);
    m.states.back().AddTransition(u"Ground Idle", u"Land").actions.Play("land", 0, 0, ONE_SHOT);
    m.states.back().AddTransition(u"Ground Idle", u"Turn 180").actions.Play("turn", 0, 0, ONE_SHOT);
    m.AddState(u"Ground Run Forward").actions.Play("run", 0.2f, 0.2f, 0x20);
    m.states.back().AddTransition(u"Ground Idle").actions.Play("stoprun", 0, 0, ONE_SHOT);
    m.AddState(u"Ground Walk Backward").actions.Play("runback", 0, 0, 0x20);
    m.states.back().AddTransition(u"Ground Idle", u"Land Hard").actions.Play("landhard", 0, 0, ONE_SHOT);
    m.AddState(u"Ground Fidget").actions.Play("fidget", 0, 0, ONE_SHOT);
    m.AddState(u"Ground Hit Large").actions.Play("hit", 0, 0, ONE_SHOT);
    m.AddState(u"Air Jump Forward").actions.Play("jumpf", 0, 0, 0x20);
    m.AddState(u"Air Jump").actions.Play("jumpup", 0, 0, 0x20);
    m.AddState(u"Air Fall Forward").actions.Play("fallf", 0, 0, 0x20);
    return pack;
}

class AvStateMachine : public TestPlatformFixture {
protected:
    // Also called again inside a test to restart the machine between cases, so it must work on
    // objects already in use. Motion is initialised before the machine receives its model, because
    // the machine reads from it.
    void SetUp() override {
        TestPlatformFixture::SetUp();
        ASSERT_TRUE(AnimPackLoad(CharacterPack(), &manager));
        character.motion = &motion;
        character.machine = &machine;
        motion.Init();
        motion.Reset();
        machine.OnModelLoaded(manager.FindMachine(u"Art\\Char\\Test.model"));
    }
    // The machine runs after motion, whose result it uses, and before Commit, so an animation it
    // asks for starts in the same frame. The clock in milliseconds moves along with dt, 50 for the
    // default 0.05, because the hit limits count in that clock.
    void Frame(float dt = 0.05f) {
        character.model.Advance(dt);
        character.nowMs += static_cast<uint32_t>(dt * 1000.0f);
        motion.Advance(dt);
        slots.Update(dt);
        machine.Advance(dt);
        slots.Commit();
    }
    // Changes only what the fake reports. The machine reacts at the next Frame.
    void Walk(AvVec3 velocity, float speed) {
        character.mode = 0;
        character.velocity = velocity;
        character.speed = speed;
    }
    void Stand() {
        character.mode = 1;
        character.velocity = {};
        character.speed = 0;
    }
    std::string LastPlayed() { return character.model.Last() ? character.model.Last()->name : ""; }

    // The order matters: the machine takes the addresses of character, slots and motion, and holds
    // data loaded by the manager. Members are destroyed in reverse, so the machine goes first.
    CAnimManager manager;
    CFakeCharacter character;
    CAvCharAnimation slots{&character};
    CAvCharMotion motion{&character};
    CAvCharMachine machine{&character, &slots, &motion};
};

TEST_F(AvStateMachine, IdlesAndDoesNothingForTheSameStateAndVariant) {
    Frame();
    EXPECT_EQ(machine.GetActiveState(), 62u);
    EXPECT_EQ(LastPlayed(), "idle");
    const size_t played = character.model.handles.size();
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(character.model.handles.size(), played);
    // A new variant replays the state.
    Walk({100, 0, 0}, 100);
    // Three seconds, long enough for the starting transition to play out and the walk loop itself
    // to be the last animation.
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_EQ(LastPlayed(), "uwalk") << "the stance letter fills the empty first letter";
    character.wield[0] = character.wield[1] = 'h';
    Frame();
    Frame();
    EXPECT_EQ(LastPlayed(), "hwalk");
}

TEST_F(AvStateMachine, ALocomotionChangeWithinTwoSecondsIsLightweight) {
    Frame();
    ASSERT_EQ(machine.GetActiveState(), 62u);
    Walk({100, 0, 0}, 100);
    Frame();
    EXPECT_EQ(machine.GetPlayedTransitionName(), 2u);
    // Entry 0 is the idle loop, so entry 1 is the transition. "startwalk" there would mean that
    // the unnamed transition was chosen over the named one.
    EXPECT_EQ(character.model.Names(0).at(1), "lightwalk");
}

TEST_F(AvStateMachine, HardLandingsFallBackToLandThenUnnamed) {
    struct Case {
        AvVec3 velocity;
        float speed;
        uint32_t from;
        std::string transition;
    };
    const Case cases[] = {
        {{100, 0, 0}, 100, 99, "land"},       // walk has "Land" only
        {{300, 0, 0}, 300, 81, "stoprun"},    // run has only the unnamed transition
        {{-300, 0, 0}, 300, 96, "landhard"},  // backward (walk) has "Land Hard" itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transition);
        // Starts each case from a freshly loaded machine. The three cases look for different
        // names, so an animation recorded by an earlier case cannot satisfy a later one.
        SetUp();
        Frame();
        Walk(c.velocity, c.speed);
        for (int i = 0; i < 60; ++i)
            Frame();
        ASSERT_EQ(machine.GetActiveState(), c.from);
        Stand();
        // The landing must be reported before the frame that leaves the moving state, since that
        // frame picks the transition by the stored landing name.
        machine.OnLand(1000.0f);
        Frame();
        EXPECT_EQ(character.model.Names(0).back() == c.transition || LastPlayed() == "idle", true);
        bool sawTransition = false;
        // Searches the whole list, because idle may already have been played after the transition
        // by the time of the check.
        for (const std::string& name : character.model.Names(0))
            sawTransition |= name == c.transition;
        EXPECT_TRUE(sawTransition);
    }
}

TEST_F(AvStateMachine, TurnsReachTheNextLocomotionRequest) {
    Frame();
    Walk({100, 0, 0}, 100);
    for (int i = 0; i < 60; ++i)
        Frame();
    machine.OnTurn(4);
    // A turn is stored in the same place as a landing, and stays there until the change to idle
    // uses it as the transition name.
    EXPECT_EQ(machine.GetLandingName(), 3u);
    Stand();
    Frame();
    EXPECT_EQ(machine.GetPlayedTransitionName(), 3u);
    bool turned = false;
    for (const std::string& name : character.model.Names(0))
        turned |= name == "turn";
    EXPECT_TRUE(turned);
}

TEST_F(AvStateMachine, AJumpChoosesItsDirectionOnce) {
    Frame();
    Walk({100, 0, 0}, 100);
    Frame();
    character.mode = 5;
    Frame();
    EXPECT_EQ(machine.GetJumpDirection(), 3u);  // forward
    character.velocity = {-100, 0, 0};
    // The velocity now points backward while the character is still in the air. The direction must
    // stay 3, or the jump animation would switch in mid-flight.
    Frame();
    EXPECT_EQ(machine.GetJumpDirection(), 3u);
    machine.OnLand(10.0f);
    // 9 stands for no direction chosen, which lets the next jump choose again.
    EXPECT_EQ(machine.GetJumpDirection(), 9u);
    Stand();
    Frame();
    character.mode = 5;  // straight up
    Frame();
    EXPECT_EQ(machine.GetJumpDirection(), 8u);
}

TEST_F(AvStateMachine, IdleArmsTheFidgetTimerBetweenFiveAndTwentySeconds) {
    // The two values are the ends of the random range, so the shortest and the longest delay are
    // both checked. The upper bound of 20000 is exclusive.
    for (float random : {0.0f, 0.9999f}) {
        character.timers.clear();
        character.random = random;
        machine.RequestTransition(1, 62, 0, CHAR_TRANSITION_NONE);
        ASSERT_EQ(character.timers.size(), 1u);
        EXPECT_EQ(character.timers[0].first, 2u);
        EXPECT_GE(character.timers[0].second, 5000u);
        EXPECT_LT(character.timers[0].second, 20000u);
    }
    Frame();
    ASSERT_EQ(machine.GetActiveState(), 62u);
    machine.OnTimer(2);
    Frame();
    EXPECT_EQ(LastPlayed(), "fidget");
}

TEST_F(AvStateMachine, HitReactionsAreThrottled) {
    Frame();
    machine.OnHit(true, 0, nullptr, 0);
    EXPECT_EQ(machine.GetPendingTarget(), 61u);
    Frame();
    EXPECT_EQ(machine.GetActiveState(), 61u);
    machine.OnHit(true, 0, nullptr, 0);  // never interrupts a hit reaction
    // CHAR_STATES as the target means that nothing is pending. The hit is dropped entirely,
    // without even a flinch.
    EXPECT_EQ(machine.GetPendingTarget(), CHAR_STATES);
    EXPECT_TRUE(character.model.additive.empty());
    // At most two seconds of frames, so a reaction that never ends fails the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 40 && machine.GetActiveState() == 61u; ++i)
        Frame();
    ASSERT_NE(machine.GetActiveState(), 61u);

    // Standing still: a large hit, then none within 750 ms (a flinch instead).
    machine.OnHit(true, 0, nullptr, 0);
    EXPECT_EQ(machine.GetPendingTarget(), 61u);
    // The large hit is withdrawn before it plays, yet it still counts for the 750 ms limit. With
    // 62 pending, a later 61 can only come from a new hit.
    machine.RequestTransition(1, 62, 0, CHAR_TRANSITION_NONE);  // replaces the request
    // Counted from the large hit, the hits below come at 100, 500, 600 and 900 ms. At 100 the
    // character flinches; at 500 only 400 ms have passed since that flinch, so nothing shows; at
    // 600 it flinches again; at 900 the 750 ms are over and a large reaction is allowed.
    character.nowMs += 100;
    machine.OnHit(true, 0, nullptr, 0);
    EXPECT_EQ(machine.GetPendingTarget(), 62u);
    ASSERT_EQ(character.model.additive.size(), 1u);
    // Flinches at most every 500 ms.
    character.nowMs += 400;
    machine.OnHit(true, 0, nullptr, 0);
    EXPECT_EQ(character.model.additive.size(), 1u);
    character.nowMs += 100;
    machine.OnHit(true, 0, nullptr, 0);
    EXPECT_EQ(character.model.additive.size(), 2u);
    character.nowMs += 300;  // 800 ms after the large hit
    machine.OnHit(true, 0, nullptr, 0);
    EXPECT_EQ(machine.GetPendingTarget(), 61u);
    // Hits not from the local player or on the target are not shown.
    machine.RequestTransition(1, 62, 0, CHAR_TRANSITION_NONE);
    // Moves past both time limits, so only the false first argument can explain why the target
    // stays 62.
    character.nowMs += 2000;
    machine.OnHit(false, 0, nullptr, 0);
    EXPECT_EQ(machine.GetPendingTarget(), 62u);
    // The attacker's overlay pauses.
    CFakeCharacter attackerView;
    CAvCharAnimation attacker(&attackerView);
    machine.OnHit(true, 0, &attacker, 0x1);
    EXPECT_TRUE(attacker.HitPauseRuns());
    EXPECT_FLOAT_EQ(attacker.HitPauseRate(), AV_HIT_PAUSE_RATE);
}

TEST_F(AvStateMachine, AnEmoteWithoutARecordPlaysNothing) {
    Frame();
    CLogCapture log;
    const size_t played = character.model.handles.size();
    machine.OnEmote(99, Token64("dance"), 0);
    machine.OnEmote(99, Token64("dance"), 0);
    Frame();
    EXPECT_EQ(character.model.handles.size(), played);
    // Two calls with the same unknown emote leave a single log entry, so a repeated emote does not
    // fill the log.
    EXPECT_EQ(CLogCapture::Take().size(), 1u);
    machine.OnEmote(7, Token64("wave"), 2000);
    Frame();
    EXPECT_EQ(LastPlayed(), "wave");
    // The event gives its duration in milliseconds and the animation request takes seconds: 2000
    // becomes 2.0.
    EXPECT_FLOAT_EQ(character.model.Last()->request.duration, 2.0f);
}

// Revivals by the life state left, knock-backs by where the attacker
// stands and which way the character flies, in water the water forms; an
// alert with weapons out plays the weapon overlay, its stance form the
// threaten state.
TEST_F(AvStateMachine, RevivalsKnockbacksAndAlertsChooseTheirStates) {
    AnimPackDesc pack;
    AnimPackMachine& m = pack.AddMachine();
    for (const char16_t* name : {u"Ground Idle", u"Ground Recover Downed", u"Ground Recover Back",
                                 u"Ground Knockback Back", u"Ground Knockback Forward", u"Water Knockback Backward",
                                 u"Water Knockback Forward", u"Ground Threaten"})
        m.AddState(name).actions.Play("loop", 0, 0, 0x20);
    CAnimManager events;
    ASSERT_TRUE(AnimPackLoad(pack, &events));
    const CAnimMachine* loaded = events.FindMachine(u"Art\\Char\\Test.model");

    // The event is stored as a function because the rows call different methods. The functions
    // capture by reference and run only after the machine has been reset for their row.
    struct Case {
        const char* what;
        bool player, water;
        std::function<void()> act;
        uint32_t state;
    };
    const Case cases[] = {
        {"a downed player gets up", true, false, [&] { machine.OnRevive(2); }, 78},
        {"a dead player gets up the same way", true, false, [&] { machine.OnRevive(1); }, 78},
        {"a dead creature without a resurrection", false, false, [&] { machine.OnRevive(1); }, 77},
        {"a life state the server should not send", true, false, [&] { machine.OnRevive(7); }, CHAR_STATES},
        {"in water nobody gets up", true, true, [&] { machine.OnRevive(2); }, CHAR_STATES},
        {"no attacker", true, false, [&] { machine.OnKnockback(AV_ATTACKER_NONE, 50); }, 63},
        {"away from an attacker in front", true, false, [&] { machine.OnKnockback(AV_ATTACKER_FRONT, 50); }, 63},
        {"toward an attacker in front", true, false, [&] { machine.OnKnockback(AV_ATTACKER_FRONT, -50); }, 64},
        {"away from an attacker behind", true, false, [&] { machine.OnKnockback(AV_ATTACKER_BEHIND, 50); }, 64},
        {"in water", true, true, [&] { machine.OnKnockback(AV_ATTACKER_BEHIND, 50); }, 120},
        {"the alert stance", true, false, [&] { machine.OnAlert(0x4); }, 93},
    };
    CLogCapture log;
    for (const Case& c : cases) {
        character.player = c.player;
        character.water = c.water;
        // Drops the target left by the previous row. Without it, a row expecting CHAR_STATES would
        // still see the old state.
        machine.Reset();
        machine.OnModelLoaded(loaded);
        // The target is read straight after the event, without a frame, so the check concerns the
        // choice of state and not its playing.
        c.act();
        EXPECT_EQ(machine.GetPendingTarget(), c.state) << c.what;
    }
    EXPECT_EQ(CLogCapture::Take().size(), 1u) << "the unknown life state, once";

    // The overlay: a weapon's drawing form, the stance letter and 'g' on
    // the ground; nothing while the weapons are stowed.
    character.water = false;
    character.wield[0] = 'h';
    slots.UpdateStanceLetters();
    machine.Reset();
    machine.OnModelLoaded(loaded);
    // Lets the idle loop start before the handles are counted, so any handle after that comes from
    // the alert.
    Frame();
    const size_t before = character.model.handles.size();
    machine.OnAlert(0x9);
    Frame();
    // The weapons are still stowed, so the alert is accepted without playing anything.
    EXPECT_EQ(character.model.handles.size(), before);
    character.weaponsOut = true;
    character.mainHandKind = 18;
    machine.OnAlert(0x9);
    Frame();
    ASSERT_GT(character.model.handles.size(), before);
    // The low bits hold the two letters filled in at run time, five bits each, numbered by their
    // place in the alphabet: 'h' is 8 and 'g' is 7, so 8 | (7 << 5) is 232.
    const uint64_t expected = (uint64_t{0x889D} << 32) | 0xC3223400u | 8u | (7u << 5);
    EXPECT_EQ(character.model.Last()->request.token, expected);
    EXPECT_EQ(character.model.Last()->layer, 0u) << "standing: the overlay drives the whole body";
}

TEST_F(AvStateMachine, WithoutAMachineNothingPlays) {
    CLogCapture log;
    CAvCharMachine lonely(&character, &slots, &motion);
    lonely.OnModelLoaded(nullptr);
    EXPECT_FALSE(CLogCapture::Take().empty());
    lonely.Advance(0.05f);
    // Requested between two updates, so both the request and the update that would carry it out
    // run without a loaded machine.
    lonely.RequestTransition(1, 62, 0, CHAR_TRANSITION_NONE);
    lonely.Advance(0.05f);
    EXPECT_EQ(lonely.GetActiveState(), CHAR_STATES);
    EXPECT_FALSE(lonely.CanJump());
    // The fixture's own machine shares the same character, slots and motion, so the loaded model
    // alone makes the difference.
    EXPECT_TRUE(machine.CanJump());
}

TEST(AvCharStates, NamesAndSets) {
    EXPECT_STREQ(reinterpret_cast<const char*>(CharStateGetName(185)), reinterpret_cast<const char*>(u"Water Threaten"));
    EXPECT_EQ(std::u16string(CharStateGetName(62)), u"Ground Idle");
    // 185 is the last state number; the one after it must give null rather than read past the
    // table.
    EXPECT_EQ(CharStateGetName(186), nullptr);
    EXPECT_EQ(std::u16string(CharTransitionGetName(1)), u"Land Hard");
    EXPECT_EQ(CharTransitionGetName(6), nullptr);
    EXPECT_FALSE(CharStateIsHitReaction(45));
    EXPECT_FALSE(CharStateIsHitReaction(50));
    EXPECT_TRUE(CharStateIsHitReaction(149));
    EXPECT_EQ(AvQuantizeDirection3d({0, 0, 1}, {1, 0, 0}), 17);
    EXPECT_EQ(AvQuantizeDirection3d({0, 0, -1}, {1, 0, 0}), 8);
    // The first vector is measured against the second, the facing. Rising 0.6 for 1 forward is
    // about 31 degrees, which already gives a different number from straight up (17).
    EXPECT_EQ(AvQuantizeDirection3d({1, 0, 0.6f}, {1, 0, 0}), 18);
    EXPECT_EQ(AvQuantizeDirection3d({-1, 0, 0}, {1, 0, 0}), 4);
}

}  // namespace
