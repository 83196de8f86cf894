/*
 * Runs the character agent against a fake controller and a fake listener that write what they are
 * called with into one shared journal, so a test can check both the calls and their order.
 * Commands come in three ways: scheduled directly as the server's, issued through the character's
 * own local helpers, or written as message bytes and dispatched. The usual course is to put a
 * character into the world with Entered, which empties the journal, then act, step the world and
 * compare the journal, the character's state or the bytes handed to the sender. Bad input is
 * checked through the count of data-check failures. The last tests send the same bytes through the
 * game channel's definitions.
 */
#include "Engine/Agent/AgChar.h"

#include "Engine/Agent/AgChannel.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgDef.h"
#include "Services/Msg/MsgPack.h"

#include <cmath>
#include <cstdio>

#include "Core/Basics/DataCheck.h"
#include "Engine/Agent/AgCharCommand.h"
#include "Engine/Agent/AgCharMsg.h"
#include "Engine/Agent/AgMsg.h"
#include "tests/Engine/Agent/AgFixture.h"

namespace {

using namespace agtest;

// Written out in full because the turn tests use it as a rate in radians per second as well as an
// angle.
constexpr float PI = 3.14159265358979323846f;
constexpr uint32_t CHAR_TYPE = 3;

// Six significant digits and no trailing zeros make the journal text steady: 367 * 0.8 prints as
// "293.6" whatever the float's last bits are, and 300.0f prints as "300". Expected strings must be
// written in the same form, and values that differ only past the sixth digit look equal.
std::string Num(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// A character controller that writes what it is asked and answers from
// fields the test sets.
class RecordingController final : public IAgentCharController {
public:
    explicit RecordingController(Journal* journal) : m_journal(journal) {}
    // Finishing the destruction right here lets the agent go within the call. With deferRelease
    // set the owner is only remembered, and its id stays taken until the test itself calls
    // FinishDestroy on releasing.
    void Release(CAgent* owner) override {
        if (deferRelease) {
            releasing = owner;
            return;
        }
        owner->FinishDestroy();
    }
    // The middle size is left out of the journal, so a wrong size[1] would not be noticed by a
    // test that compares "box" lines.
    void SetQueryBox(const float size[3], uint32_t mask) override {
        m_journal->Add("box " + Num(size[0]) + " " + Num(size[2]) + " " + std::to_string(mask));
    }
    void RemoveQueryBox() override { m_journal->Add("unbox"); }
    // The size is taken from the member, an array of 12 bytes. The parameter is a pointer despite
    // its brackets, so sizeof out would give the size of a pointer.
    void GetPosition(float out[3]) const override { std::memcpy(out, position, sizeof position); }
    void SetUpDone() override { m_journal->Add("set-up"); }
    // The facing is stored in any case, but a journal line is written only on request. Tests that
    // compare the whole journal leave journalFacing off, or the "face" lines would turn up among
    // the ones they expect.
    void SetFacing(const float f[3]) override {
        std::memcpy(facing, f, sizeof facing);
        if (journalFacing)
            m_journal->Add("face " + Num(f[0]) + " " + Num(f[1]));
    }
    void GetFacing(float out[3]) const override { std::memcpy(out, facing, sizeof facing); }
    // Journals the x only and leaves position as it was, unlike Teleport. A test that needs the
    // controller to report another position must set the field itself.
    void Place(const AgentCharPoint& p, uint32_t) override { m_journal->Add("place " + Num(p.position[0])); }
    void Synchronize() override { m_journal->Add("sync"); }
    // Claims the whole distance, as if nothing stood in the way, so the expected times in the move
    // tests are plain distance over speed.
    float MoveDirection(const float[3], float distance, uint32_t mode) override {
        m_journal->Add("move " + Num(distance) + " mode " + std::to_string(mode));
        return distance;
    }
    // The flag changes the text of the line and Has compares whole lines. With journalPoints off
    // the line is "to-point 16", with it on "to-point 16 at 64"; looking for one form while the
    // other is written finds nothing.
    void MoveToPoint(const AgentCharPoint& p, uint32_t mode) override {
        m_journal->Add("to-point " + std::to_string(mode) + (journalPoints ? " at " + Num(p.position[0]) : ""));
    }
    // Only the x of the points is kept, as in "path 10 20 30". A call with no points would still
    // leave the bare line "path", which lets a test show that no empty path was handed over.
    void FollowPath(const SectionPoint* points, uint32_t count) override {
        std::string line = "path";
        for (uint32_t i = 0; i < count; ++i)
            line += " " + Num(points[i].x);
        m_journal->Add(line);
    }
    // The apex appears only when options were passed, which tells a jump with arc values, "jump-to
    // 32 apex 5", from one without, "jump-to 32".
    void JumpTo(const float target[3], const AgentCharJumpOptions* options) override {
        m_journal->Add("jump-to " + Num(target[0]) + (options ? " apex " + Num(options->apex) : ""));
    }
    void GetReportState(AgentCharReportState* out) const override { *out = report; }
    void Stop() override { m_journal->Add("stop"); }
    void SetTick(uint32_t) override {}
    bool IsMoving() const override { return false; }
    bool IsUnsupported() const override { return unsupported; }
    bool IsStanding() const override { return standing; }
    uint32_t GetState() const override { return state; }
    void GetVelocity(float out[3]) const override { std::memcpy(out, velocity, sizeof velocity); }
    void SetSpeed(float speed) override { m_journal->Add("speed " + Num(speed)); }
    // Moves the stored position as well, so a later GetPosition answers with the new place.
    void Teleport(const AgentCharPoint& p) override {
        std::memcpy(position, p.position, sizeof position);
        m_journal->Add("teleport " + Num(p.position[0]));
    }
    bool CanJump() const override { return canJump; }
    void Jump() override { m_journal->Add("jump"); }
    void SetInVolume(bool) override {}
    void SetFlag13(bool on) override { m_journal->Add(on ? "flag13" : "no-flag13"); }
    // A null motion is written as "end", so "impulse 0 4" is an impulse with a motion and "impulse
    // 50 end" one without.
    void SetImpulse(float speed, const float* motion) override {
        m_journal->Add("impulse " + Num(speed) + (motion ? " " + Num(motion[0]) : " end"));
    }
    // Finding, finding by the other method and testing share one body; the leading word is what
    // tells them apart in the journal.
    uint32_t FindPath(const SectionPoint& target, const AgentPathQuerySettings& settings, uint32_t mode,
                      TArray<SectionPoint>* out, bool* incomplete) override {
        return Search("find", target, settings, mode, out, incomplete);
    }
    uint32_t FindPathAlt(const SectionPoint& target, const AgentPathQuerySettings& settings, uint32_t mode,
                         TArray<SectionPoint>* out, bool* incomplete) override {
        return Search("find-alt", target, settings, mode, out, incomplete);
    }
    uint32_t TestPath(const SectionPoint& target, const AgentPathQuerySettings& settings, uint32_t mode) override {
        return Search("test", target, settings, mode, nullptr, nullptr);
    }
    // out and incomplete go together: when out is given, incomplete is written through without a
    // check, so a caller passes both or neither. Points are added behind whatever out already
    // holds. The settings show up through their third value alone, which is 10 in the character's
    // own settings and 4 in the test's.
    uint32_t Search(const char* what, const SectionPoint& target, const AgentPathQuerySettings& settings,
                    uint32_t mode, TArray<SectionPoint>* out, bool* incomplete) {
        m_journal->Add(std::string(what) + " " + std::to_string(mode) + " to " + Num(target.x) + " third " +
                       Num(settings.values[2]));
        if (out) {
            for (const SectionPoint& p : pathPoints)
                out->Add(p);
            *incomplete = pathIncomplete;
        }
        return pathResult;
    }

    // The values from here on are the controller's answers. The tests write them directly, between
    // steps, to play the part of the physics.
    float position[3] = {0, 0, 0};
    // The same unit vector along x that Entered passes, so a character starts with a yaw of 0.
    float facing[3] = {1, 0, 0};
    float velocity[3] = {0, 0, 0};
    // The tests use 0 for standing on the ground and set 1 to begin a fall; 1 and 2 both make a
    // stop carry its motion.
    uint32_t state = 0;
    bool unsupported = false;
    bool standing = true;
    bool canJump = true;
    bool journalFacing = false;
    bool journalPoints = false;
    AgentCharReportState report;
    // Handed out by the two searches as they stand, with pathIncomplete and pathResult beside
    // them. The three are independent, so a test must set a matching combination.
    std::vector<SectionPoint> pathPoints;
    bool pathIncomplete = false;
    uint32_t pathResult = AGENT_PATH_RESULT_NONE;
    bool deferRelease = false;
    // Null until a release has been deferred. The test that sets deferRelease has to finish the
    // destruction through this pointer.
    CAgent* releasing = nullptr;

private:
    Journal* m_journal;
};

// Owns the controllers it made and deletes them when the fixture goes, not when a character is
// released. A pointer to a controller therefore stays usable after its character has been
// destroyed.
class RecordingMaker final : public IAgentCharControllerMaker {
public:
    explicit RecordingMaker(Journal* journal) : m_journal(journal) {}
    ~RecordingMaker() {
        for (RecordingController* controller : made)
            delete controller;
    }
    // The slope is written before the controller is built, so it is the first line that creating a
    // character leaves.
    IAgentCharController* Create(CAgentChar*, const AgentCharControllerSetup& setup) override {
        m_journal->Add("controller slope " + Num(setup.slopeDegrees));
        made.push_back(new RecordingController(m_journal));
        return made.back();
    }
    std::vector<RecordingController*> made;

private:
    Journal* m_journal;
};

// A listener that turns its callbacks into short journal lines. It also keeps the last landing
// whole, since the journal holds only that landing's duration.
class CharNotify final : public IAgentCharNotify {
public:
    explicit CharNotify(Journal* journal) : m_journal(journal) {}
    void OnCreated() override { m_journal->Add("created"); }
    void OnBlind() override { m_journal->Add("blind"); }
    void OnUnblind() override { m_journal->Add("unblind"); }
    void OnEnteredWorld() override { m_journal->Add("entered"); }
    void OnLeftWorld() override { m_journal->Add("left"); }
    void OnRevealed() override { m_journal->Add("revealed"); }
    void OnHidden() override { m_journal->Add("hidden"); }
    void OnFallStarted() override { m_journal->Add("fall"); }
    // The count proves that a landing was reported at all; without it a test could read the fields
    // of an earlier landing in last.
    void OnLanded(const AgentCharLanding& landing) override {
        ++landings;
        last = landing;
        m_journal->Add("landed " + std::to_string(landing.durationMs));
    }
    void OnLayerControlChanged(uint32_t layer, bool on) override {
        m_journal->Add("layer " + std::to_string(layer) + (on ? " on" : " off"));
    }
    // The three numbers are the speed, the duration and the expected time, in that order. An
    // untimed move at 300 gives "move-started 300 0 3333".
    void OnMoveStarted(const float[3], const float[3], float speed, uint32_t durationMs, int32_t expectedMs, uint32_t,
                       const AgentBehavior&) override {
        m_journal->Add("move-started " + Num(speed) + " " + std::to_string(durationMs) + " " +
                       std::to_string(expectedMs));
    }
    void OnMoveFinished(const float[3], const float[3], float speed, uint32_t, uint32_t,
                        const AgentBehavior&) override {
        m_journal->Add("move-finished " + Num(speed));
    }
    void OnTeleport(const AgentCharPoint& to, const float[3], const float from[3], uint32_t, uint32_t,
                    const AgentBehavior&) override {
        m_journal->Add("teleported " + Num(from[0]) + " to " + Num(to.position[0]));
    }
    // The pointer leads to this listener's own member, so it stays valid while the listener lives.
    // Null means that nothing is overridden.
    const AgentCharOverride* QueryOverride() override { return overriding ? &override : nullptr; }
    void OnOffset(const float motion[4]) override { m_journal->Add("offset " + Num(motion[0])); }
    // Writes only the y of the facing. A yaw of pi/2 that went through a 16-bit angle is not
    // exactly (0, 1), yet six digits still print it as 1.
    void OnActionFacing(const float f[3], uint32_t ms, uint32_t, const AgentBehavior&) override {
        m_journal->Add("action-facing " + Num(f[1]) + " " + std::to_string(ms));
    }
    void OnJump(uint32_t, const AgentBehavior&, bool) override { m_journal->Add("jumped"); }
    // The base class keeps supplying the values, so its defaults are what gets tested. The counter
    // shows that a move asked for them, and how often.
    void GetMoveDefaults(float* speed, uint32_t* durationMs) override {
        ++defaultsAsked;
        IAgentCharNotify::GetMoveDefaults(speed, durationMs);
    }
    int landings = 0;
    int defaultsAsked = 0;
    bool overriding = false;
    AgentCharOverride override;
    AgentCharLanding last;

private:
    Journal* m_journal;
};

// Keeps its listeners until the fixture is destroyed, in the same way as RecordingMaker, so notify
// pointers held by a test outlive the character.
class CharFactory final : public IAgentFactory {
public:
    explicit CharFactory(Journal* journal) : m_journal(journal) {}
    ~CharFactory() {
        for (CharNotify* notify : made)
            delete notify;
    }
    IAgentNotify* Create(CAgent*, const void*) override {
        m_journal->Add("listener");
        made.push_back(new CharNotify(m_journal));
        return made.back();
    }
    std::vector<CharNotify*> made;

private:
    Journal* m_journal;
};

// Fixture that plugs the fake controller maker and the fake listener factory into the agent code
// and offers a ready character. Characters made with its helpers walk at 300 and turn at 2,
// numbers that the tests' expectations are built on.
class CharT : public AgentWorldTest {
protected:
    // The base sets up the agent world first; after that the factory and the maker must be
    // registered before a character is made, because creation calls both.
    void SetUp() override {
        AgentWorldTest::SetUp();
        AgentRegisterFactory(CHAR_TYPE, &charFactory);
        AgentCharSetControllerMaker(&maker);
    }
    // The maker is a member of this fixture while its registration is global. Clearing it here
    // keeps the pointer from outliving the object it points to and reaching the next test.
    void TearDown() override {
        AgentCharSetControllerMaker(nullptr);
        AgentWorldTest::TearDown();
    }
    // The walking speed of 300 comes back in many expected values: a 500 ms move that gives no
    // speed covers 300 * 0.5 = 150. Changing a default here means changing those strings too.
    CAgentChar* MakeChar(uint32_t id, uint8_t charFlags = AGENT_CHAR_FLAG_SIMULATED, float walkSpeed = 300.0f) {
        AgentCharCreate create;
        create.agentId = id;
        create.agentType = CHAR_TYPE;
        create.charFlags = charFlags;
        create.walkSpeed = walkSpeed;
        create.turnSpeed = 2.0f;
        create.radius = 0.5f;
        create.size = 1.0f;
        return CAgentChar::Create(world, create);
    }
    // Returns the controller of the character made last, whichever id that was, and needs at least
    // one to exist. A test with several characters must fetch it before making the next one.
    RecordingController* Controller() { return maker.made.back(); }
    CharNotify* Notify() { return charFactory.made.back(); }
    // The character in the world, revealed, with both layers under client
    // control when controlled.
    CAgentChar* Entered(uint32_t id, bool controlled, uint8_t charFlags = AGENT_CHAR_FLAG_SIMULATED) {
        CAgentChar* agent = MakeChar(id, charFlags);
        // Control is given before the entry is scheduled, so that the entry already meets a
        // controlled character.
        if (controlled)
            world->SetControlledAgent(id);
        const float facing[3] = {1, 0, 0};
        AgentCharPoint at;
        // The value 0xC hands both layers to the client. The sequence flag is needed for the
        // controlled case, because a server command without it is held back from the client's own
        // character, as the teleport test shows.
        Server(id, MemNew<CAgentCommandEnterWorld>(AgentMemCategory(), world, agent, controlled ? 0xCu : 0u, 0u, at,
                                                   facing, AGENT_COMMAND_FLAG_SEQUENCE));
        // A server command stamped now is not carried out within the call that schedules it. The
        // tests give it four to six steps before they look.
        StepTo(m_tick + 6);
        EXPECT_TRUE(agent->IsVisibleInWorld());
        // Drops what creation and entry wrote, so that a test can compare the whole journal with
        // just the lines it caused.
        journal.lines.clear();
        return agent;
    }
    // A server command, stamped now.
    void Server(uint32_t id, CAgentCommand* command) { world->ScheduleCommand(id, m_tick, command); }
    // Compares entire lines, not parts of them: "path" does not match "path 96", and "to-point 16"
    // does not match "to-point 16 at 64". A negative check is therefore only as good as its exact
    // text.
    bool Has(const std::string& line) const {
        for (const std::string& l : journal.lines)
            if (l == line)
                return true;
        return false;
    }
    // The journal belongs to the base class, so it exists before these two members take its
    // address and is destroyed after them.
    RecordingMaker maker{&journal};
    CharFactory charFactory{&journal};
};

// Checks the order of creation line by line: controller, listener, "created", then "set-up". A
// listener may thus rely on the controller in OnCreated, while SetUpDone comes when the listener
// is already there. The large flag raises the slope from 50 to 55 degrees.
TEST_F(CharT, ControllerGetsTheSlopeAndFacingBeforeTheListenerExists) {
    for (uint8_t flags : {uint8_t(0), uint8_t(AGENT_CHAR_FLAG_LARGE)}) {
        journal.lines.clear();
        AgentCharCreate create;
        // A separate id for the second round, since the first character has only been asked to go
        // and no step has run in between.
        create.agentId = 30 + flags;
        create.agentType = CHAR_TYPE;
        create.charFlags = flags;
        create.radius = 1.0f;
        create.facing[0] = 0.0f;
        create.facing[1] = 1.0f;
        CAgentChar* agent = CAgentChar::Create(world, create);
        ASSERT_TRUE(agent);
        EXPECT_EQ(journal.lines.at(0), flags ? "controller slope 55" : "controller slope 50");
        EXPECT_EQ(journal.lines.at(1), "listener");
        EXPECT_EQ(journal.lines.at(2), "created");
        EXPECT_EQ(journal.lines.at(3), "set-up");
        EXPECT_EQ(Controller()->facing[1], 1.0f);
        // Both layers count as controlled in the history from the start, before the character has
        // entered the world.
        EXPECT_EQ(agent->GetLayerHistory(), AGENT_CHAR_FLAG_LAYER0_CONTROL | AGENT_CHAR_FLAG_LAYER1_CONTROL);
        EXPECT_EQ(agent->GetMovementState(), 1u);
        agent->RequestDestroy();
    }
}

// A refusal at creation must leave no half-made agent behind: the call returns null, the id stays
// free and exactly one failure is counted. Apart from the name, a row differs from a good creation
// in a single value.
TEST_F(CharT, CreationValuesTheCharacterCannotTakeCreateNothing) {
    struct Case {
        const char* name;
        float radius;
        float facing[3];
        uint32_t type;
        // Rows that end early get 0 here. The last two rows set flags that describe what has
        // already happened to an agent, which a creation may not claim.
        uint8_t agentFlags = 0;
    };
    const Case cases[] = {
        {"zero radius", 0.0f, {1, 0, 0}, CHAR_TYPE},
        {"negative radius", -2.0f, {1, 0, 0}, CHAR_TYPE},
        {"long facing", 1.0f, {1.2f, 0, 0}, CHAR_TYPE},
        {"zero facing", 1.0f, {0, 0, 0}, CHAR_TYPE},
        {"no factory", 1.0f, {1, 0, 0}, 9},
        {"life-cycle flags", 1.0f, {1, 0, 0}, CHAR_TYPE, AGENT_FLAG_DESTROYING},
        {"entered flag", 1.0f, {1, 0, 0}, CHAR_TYPE, AGENT_FLAG_ENTERED_WORLD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The failure counter runs on across the cases, so it is read anew before each one and
        // compared with one more than that.
        const unsigned failed = DataCheckGetFailures();
        AgentCharCreate create;
        create.agentId = 40;
        create.agentType = c.type;
        create.agentFlags = c.agentFlags;
        create.radius = c.radius;
        std::memcpy(create.facing, c.facing, sizeof create.facing);
        EXPECT_FALSE(CAgentChar::Create(world, create));
        EXPECT_FALSE(world->GetAgent(40));
        EXPECT_EQ(DataCheckGetFailures(), failed + 1);
    }
    // The creation command takes the same way.
    AgentCharCreate bad;
    // Just the id and the type are filled in, so it is the struct's own default values that get
    // refused.
    bad.agentId = 41;
    bad.agentType = CHAR_TYPE;
    // Here the refusal happens while the world steps and not in a return value, so the absent
    // agent is the only thing to look at.
    world->ScheduleCommand(0, m_tick, MemNew<CAgentCommandCreateChar>(AgentMemCategory(), world, bad, 0u, nullptr));
    StepTo(m_tick + 2);
    EXPECT_FALSE(world->GetAgent(41));
}

// AGENT_COMMAND_FLAG_LAYER sends a local command to layer 1; without it the command goes to layer
// 0. Once control of layer 1 is gone, a plain command for it has no effect, while one that is also
// auxiliary gets through.
TEST_F(CharT, LocalLayerOneCommandsNeedLayerOneControlUnlessAuxiliary) {
    CAgentChar* agent = Entered(50, true);
    ASSERT_TRUE(agent->IsClientControlled());
    ASSERT_TRUE(agent->HasLayerControl(1));
    agent->SetLayerControl(1, false);
    // Comparing the whole journal before a step shows that the listener hears of the change within
    // the call.
    EXPECT_EQ(journal.Joined(), "layer 1 off");
    const float north[3] = {0, 1, 0};
    // Needed from here on, because the test tells applied commands from ignored ones by their
    // "face" lines.
    Controller()->journalFacing = true;
    agent->IssueFace(north, AGENT_COMMAND_FLAG_LAYER, nullptr);
    Step();
    EXPECT_FALSE(Has("face 0 1"));
    agent->IssueFace(north, AGENT_COMMAND_FLAG_LAYER | AGENT_COMMAND_FLAG_AUXILIARY, nullptr);
    Step();
    EXPECT_TRUE(Has("face 0 1"));
    // Layer 0 is still the client's.
    const float east[3] = {1, 0, 0};
    agent->IssueFace(east, 0, nullptr);
    Step();
    EXPECT_TRUE(Has("face 1 0"));
    agent->RequestDestroy();
}

// While the server runs a sequence on a layer, the client's own commands for it are ignored. The
// test follows the loss of control, a server move during the sequence, and the return of control
// afterwards.
TEST_F(CharT, AServerSequenceTakesTheLayerAndGivesItBackWhenItEnds) {
    CAgentChar* agent = Entered(150, true);
    Controller()->journalFacing = true;
    Server(150, MemNew<CAgentCommandFollows>(AgentMemCategory(), world, agent, true, 0u));
    // The layer is lost as soon as the command is scheduled, with no step in between. Waiting for
    // its turn would let local commands slip in ahead of the sequence.
    EXPECT_EQ(journal.Joined(), "layer 0 off");
    EXPECT_FALSE(agent->HasLayerControl(0));
    const float north[3] = {0, 1, 0};
    agent->IssueFace(north, 0, nullptr);
    Step();
    EXPECT_FALSE(Has("face 0 1"));
    // A timed move of the server's on the layer while the sequence runs.
    const float east[3] = {1, 0, 0};
    Server(150, MemNew<CAgentCommandMoveToPointTimed>(AgentMemCategory(), world, agent, AgentCharPoint(), east, 0.0f,
                                                      200u, AGENT_COMMAND_FLAG_SEQUENCE, nullptr));
    // The end of the sequence carries the same stamp as the move and is scheduled behind it. The
    // move lasts 200 ms, five steps, and after six steps it must have reached the controller and
    // the layer must be back with the client.
    Server(150, MemNew<CAgentCommandFollows>(AgentMemCategory(), world, agent, false, 0u));
    StepTo(m_tick + 6);
    EXPECT_TRUE(Has("to-point 16"));
    EXPECT_TRUE(Has("layer 0 on"));
    EXPECT_TRUE(agent->HasLayerControl(0));
    // The same command that was ignored above, given again to show that control really works and
    // is not merely reported.
    agent->IssueFace(north, 0, nullptr);
    Step();
    EXPECT_TRUE(Has("face 0 1"));
    agent->RequestDestroy();
}

// Two falls with a short time on the ground between them are reported as one long fall. The cases
// lie on either side of the 250 ms limit and otherwise use the same numbers.
TEST_F(CharT, LandingsCloserThan250MsAreOneFall) {
    struct Case {
        uint32_t apartSteps;  // 40 ms each
        bool merged;
    };
    const Case cases[] = {{5, true}, {7, false}};  // 200 ms and 280 ms on the ground; 300 ms between starts
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apartSteps);
        CAgentChar* agent = Entered(60, false);
        RecordingController* controller = Controller();
        CharNotify* notify = Notify();
        // Plays a fall of the given number of steps and then one step on the ground, in which the
        // landing is reported. The position changes after each step, so ten steps of 10 add up to
        // a level change of 100 by the time of landing, and 10 * 40 ms make a duration of 400.
        auto fallFor = [&](uint32_t steps, float dz) {
            controller->state = 1;
            controller->velocity[2] = 300.0f;
            for (uint32_t i = 0; i < steps; ++i) {
                Step();
                controller->position[2] += dz;
            }
            controller->state = 0;
            controller->velocity[2] = 0.0f;
            Step();
        };
        fallFor(10, 10.0f);
        ASSERT_EQ(notify->landings, 1);
        EXPECT_EQ(notify->last.durationMs, 400u);
        EXPECT_EQ(notify->last.levelChange, 100.0f);
        // One step less than the case says, because the landing step at the end of fallFor was
        // already spent on the ground. Five steps make 200 ms, which merges; seven make 280 ms,
        // which does not.
        StepTo(m_tick + c.apartSteps - 1);
        // Five steps of 4: 200 ms and a level change of 20. Merged with the first fall that gives
        // 400 + 200 = 600 ms and 100 + 20 = 120; alone it stays 200 and 20.
        fallFor(5, 4.0f);
        ASSERT_EQ(notify->landings, 2);
        if (c.merged) {
            // Both parts in the air, the ground time between them left out.
            EXPECT_EQ(notify->last.durationMs, 600u);
            EXPECT_EQ(notify->last.mergedDurationMs, 400u);
            EXPECT_EQ(notify->last.levelChange, 120.0f);
        } else {
            EXPECT_EQ(notify->last.durationMs, 200u);
            EXPECT_EQ(notify->last.mergedDurationMs, 0u);
            EXPECT_EQ(notify->last.levelChange, 20.0f);
        }
        // Holds in both cases, since it speaks of the last segment, 200 ms long here, and not of
        // the merged total.
        EXPECT_TRUE(notify->last.shortLastSegment);
        EXPECT_FALSE(agent->IsFalling());
        agent->RequestDestroy();
        // The step lets the destruction finish, so that id 60 is free for the next case.
        Step();
    }
}

// An override by the listener holds off the start of a fall even though the controller reports
// one; the movement state is 4 meanwhile. One step after the override ends, the fall begins.
TEST_F(CharT, NoFallIsTimedWhileTheListenerOverrides) {
    CAgentChar* agent = Entered(65, false);
    Notify()->overriding = true;
    Controller()->state = 1;
    Controller()->velocity[2] = 400.0f;
    StepTo(m_tick + 5);
    EXPECT_FALSE(agent->IsFalling());
    EXPECT_EQ(agent->GetMovementState(), 4u);
    Notify()->overriding = false;
    Step();
    EXPECT_TRUE(agent->IsFalling());
    EXPECT_TRUE(Has("fall"));
    // A vertical impulse restarts the fall record when it ends.
    agent->StartVerticalImpulse(100.0f);
    EXPECT_NE(agent->GetImpulseTimestamp(), 0u);
    // The character is moved while the impulse runs. If the record kept its old starting level,
    // the distance read below would be 30 and not 0.
    Controller()->position[2] = 30.0f;
    agent->EndVerticalImpulse(true);
    // A timestamp of 0 means that no impulse is running, which is why the check after the start
    // asks for a value other than 0.
    EXPECT_EQ(agent->GetImpulseTimestamp(), 0u);
    EXPECT_FALSE(agent->IsFallReported());
    EXPECT_EQ(agent->GetFallDistance(), 0.0f);
    agent->RequestDestroy();
}

// Covers two local commands that change state when the world steps: a turn given as a share of the
// turn speed, and flag 13.
TEST_F(CharT, TurnsAndTheThirteenthFlagFollowTheirCommands) {
    CAgentChar* agent = Entered(66, true);
    EXPECT_TRUE(agent->IssueTurnTo(0.5f, 0, nullptr));
    EXPECT_TRUE(agent->SetFlag13(true));
    Step();
    EXPECT_EQ(agent->GetTurnRate(), 1.0f);  // turn speed 2 at half rate
    EXPECT_TRUE(Has("flag13"));
    EXPECT_TRUE(agent->HasFlag13());
    // Asking for the value that is already set makes no command, which the false return reports.
    EXPECT_FALSE(agent->SetFlag13(true));
    EXPECT_TRUE(agent->SetFlag13(false));
    Step();
    EXPECT_TRUE(Has("no-flag13"));
    EXPECT_FALSE(agent->HasFlag13());
    // Only mask bit 0x2000 acts; the wire's byte cannot carry it.
    Server(66, MemNew<CAgentCommandCharPlain>(AgentMemCategory(), AGENT_COMMAND_SET_CHAR_FLAGS, world, agent,
                                              AGENT_COMMAND_FLAG_SEQUENCE, 0x20u, 0x20u));
    StepTo(m_tick + 6);
    // The character is controlled, so it carries this bit before the command as well. The check is
    // that it still does, while the flag checked next stays off.
    EXPECT_EQ(agent->GetCharFlags() & 0x20u, AGENT_CHAR_FLAG_CLIENT_CONTROLLED);
    EXPECT_FALSE(agent->HasFlag13());
    agent->RequestDestroy();
}

// A step is 40 ms, a 25th of a second, so a rate of PI radians per second turns about 0.1257 per
// step. Starting from yaw 0, three steps reach about 0.377, far from the point where an angle
// would wrap and upset the plain difference.
TEST_F(CharT, ATurnRateOfPiTurnsPiOver25PerStep) {
    CAgentChar* agent = Entered(70, false);
    agent->SetTurnRate(PI);
    float before = agent->GetLocalYaw();
    for (int i = 0; i < 3; ++i) {
        Step();
        const float after = agent->GetLocalYaw();
        EXPECT_NEAR(after - before, PI / 25.0f, 1e-5f);
        before = after;
    }
    agent->StopTurning();
    Step();
    // One more step after StopTurning must leave the yaw where it was, which shows that the rate
    // itself was cleared.
    EXPECT_NEAR(agent->GetLocalYaw(), before, 1e-6f);
    agent->RequestDestroy();
}

// After a change of speed the old value stays readable for five steps, 200 ms, while the current
// speed changes in the call itself.
TEST_F(CharT, ThePreviousSpeedHoldsTheOldValueForFiveSteps) {
    CAgentChar* agent = Entered(80, false);
    agent->ApplySpeed(500.0f);
    EXPECT_EQ(journal.Joined(), "speed 500");
    for (int step = 1; step <= 5; ++step) {
        // Read before the step, so the loop sees the old 300 after 0 to 4 steps. The fifth step,
        // at the end of the last round, brings the new value.
        EXPECT_EQ(agent->GetPreviousSpeed(), 300.0f) << step;
        Step();
    }
    EXPECT_EQ(agent->GetPreviousSpeed(), 500.0f);
    EXPECT_EQ(agent->GetCurrentSpeed(), 500.0f);
    agent->RequestDestroy();
}

// With a duration the distance is speed times time and the mode is 2: 367 * 0.8 = 293.6, and 300 *
// 0.5 = 150 when no speed is given. Without a duration the distance is 1000, the mode is 4 and the
// expected time is 1000 / 300 s = 3333 ms. In the server context a move without a duration takes
// speed and duration from the listener, so the 120 gives way to 367 and 800.
TEST_F(CharT, MovesCoverDurationTimesSpeedOrAThousandWithout) {
    struct Case {
        const char* name;
        bool server;
        float speed;
        uint32_t durationMs;
        const char* controller;
        const char* started;
    };
    const Case cases[] = {
        {"timed", false, 367.0f, 800, "move 293.6 mode 2", "move-started 367 800 800"},
        {"walking speed", false, 0.0f, 500, "move 150 mode 2", "move-started 300 500 500"},
        {"untimed", false, 0.0f, 0, "move 1000 mode 4", "move-started 300 0 3333"},
        {"server defaults", true, 120.0f, 0, "move 293.6 mode 2", "move-started 367 800 800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The context type is shared by whatever runs in it. It is set before the character is
        // made, and the client type is put back after the loop so that it does not leak into later
        // code.
        AgentContextGet()->type = c.server ? CONTEXT_TYPE_SERVER : CONTEXT_TYPE_CLIENT;
        CAgentChar* agent = Entered(90, false);
        const float east[3] = {1, 0, 0};
        Server(90, MemNew<CAgentCommandMove>(AgentMemCategory(), world, agent, east, east, c.durationMs, c.speed, 0u,
                                             nullptr));
        StepTo(m_tick + 4);
        EXPECT_TRUE(Has(c.controller)) << journal.Joined();
        EXPECT_TRUE(Has(c.started)) << journal.Joined();
        // Four steps in, the move must still hold its layer; the timed cases last at least 500 ms.
        ASSERT_TRUE(agent->GetLayerCommand(0));
        if (c.server) {
            EXPECT_EQ(Notify()->defaultsAsked, 1);
        }
        // The untimed client move has no duration to end it, so waiting for it to finish would
        // make no sense.
        if (c.durationMs || c.server) {
            // The longest case lasts 800 ms, which is 20 steps; one more makes sure that the end
            // has been dealt with.
            StepTo(m_tick + 21);
            EXPECT_FALSE(agent->GetLayerCommand(0));
            EXPECT_TRUE(Has("move-finished " + Num(c.server ? 367.0f : (c.speed ? c.speed : 300.0f))));
            // Whatever speed the move used, the walking speed is in force again afterwards.
            EXPECT_EQ(agent->GetCurrentSpeed(), 300.0f);
        }
        agent->RequestDestroy();
        // Gives the destruction its step, because the next case uses id 90 again.
        Step();
    }
    AgentContextGet()->type = CONTEXT_TYPE_CLIENT;
}

// The turn rate comes from the angle over the time: pi/2 in 0.5 s is PI radians per second.
TEST_F(CharT, ATurnOverTimeTurnsAtTheAngleOverTheDuration) {
    CAgentChar* agent = Entered(100, false);
    // (1, 0, 0) to (0, 1, 0) over 500 ms.
    Server(100, MemNew<CAgentCommandTurnOverTime>(AgentMemCategory(), world, agent, int16_t(0),
                                                  AgentEncodeAngle(PI / 2), 500u, 0u, nullptr));
    StepTo(m_tick + 4);
    // The angles travel as 16-bit numbers, so the rate is close to PI but not equal to it.
    EXPECT_NEAR(agent->GetTurnRate(), PI, 1e-3f);
    StepTo(m_tick + 14);
    EXPECT_EQ(agent->GetTurnRate(), 0.0f);
    // 500 ms is no whole number of steps. At this rate 12 steps reach about 1.508 and 13 about
    // 1.634, while pi/2 is about 1.571, so the command has to set its end facing and cannot rely
    // on the turning alone.
    EXPECT_NEAR(agent->GetLocalYaw(), PI / 2, 1e-3f);
    // A zero duration faces the end at once instead of dividing by it.
    Server(100, MemNew<CAgentCommandTurnOverTime>(AgentMemCategory(), world, agent, int16_t(0), int16_t(0), 0u, 0u,
                                                  nullptr));
    StepTo(m_tick + 4);
    EXPECT_EQ(agent->GetTurnRate(), 0.0f);
    EXPECT_NEAR(agent->GetLocalYaw(), 0.0f, 1e-3f);
    agent->RequestDestroy();
}

// The same teleport is sent twice to the client's own character, first without and then with the
// sequence flag. Only the second may move it, and the client must answer that one with an
// acknowledgement.
TEST_F(CharT, SequenceTeleportsReachTheControlledCharacterAndAreAcknowledged) {
    CAgentChar* agent = Entered(110, true);
    AgentCharPoint to;
    to.position[0] = 64.0f;
    to.absent = false;
    const float east[3] = {1, 0, 0};
    // Without the sequence bit the world keeps it from the client's own character.
    Server(110, MemNew<CAgentCommandTeleport>(AgentMemCategory(), world, agent, to, east, uint8_t(0), 0u, nullptr));
    StepTo(m_tick + 6);
    EXPECT_FALSE(Has("teleport 64"));
    // Messages from entering the world must not be mistaken for the acknowledgement of this
    // teleport.
    sender.sent.clear();
    // Kept from before the steps: the acknowledgement has to carry the tick the command was
    // stamped with, not the tick at which it was carried out.
    const uint32_t stamp = m_tick;
    Server(110, MemNew<CAgentCommandTeleport>(AgentMemCategory(), world, agent, to, east, uint8_t(0),
                                              AGENT_COMMAND_FLAG_SEQUENCE, nullptr));
    StepTo(m_tick + 6);
    EXPECT_TRUE(Has("teleport 64"));
    EXPECT_TRUE(Has("teleported 0 to 64"));
    bool acknowledged = false;
    for (unsigned i = 0; i < sender.sent.size(); ++i) {
        // Other messages may have been sent during the steps, so the acknowledgement is looked up
        // by its id and not by its place.
        if (sender.Id(i) != AGENT_MSG_CLI_SYNC_ACK)
            continue;
        const std::vector<uint8_t>& m = sender.sent[i];
        ASSERT_EQ(m.size(), 12u);
        // The command's stamp fills the last four of the 12 bytes, lowest byte first.
        EXPECT_EQ(uint32_t(m[8] | m[9] << 8 | m[10] << 16 | m[11] << 24), stamp);
        acknowledged = true;
    }
    // Without this flag a run with no acknowledgement at all would pass, since the checks in the
    // loop would never be reached.
    EXPECT_TRUE(acknowledged);
    agent->RequestDestroy();
}

// A change of turn speed scales a turn that is under way: a rate of 1 at speed 2 becomes 1 * 4 / 2
// = 2 at speed 4, so the turn keeps its share of the full speed. The second half shows that a
// value equal to the current one has no effect.
TEST_F(CharT, SpeedCommandsScaleTheTurnAndSkipUnchangedValues) {
    CAgentChar* agent = Entered(120, true);
    agent->SetTurnRate(1.0f);
    ASSERT_EQ(agent->GetTurnSpeed(), 2.0f);
    EXPECT_TRUE(agent->SetTurnSpeedCommand(4.0f));
    Step();
    EXPECT_EQ(agent->GetTurnSpeed(), 4.0f);
    EXPECT_EQ(agent->GetTurnRate(), 2.0f);
    ASSERT_FALSE(sender.sent.empty());
    EXPECT_EQ(sender.Id(unsigned(sender.sent.size() - 1)), AGENT_MSG_CLI_SET_SPEED);
    // The current walking speed: no command, nothing sent.
    sender.sent.clear();
    EXPECT_FALSE(agent->SetSpeedCommand(300.0f));
    Server(120, MemNew<CAgentCommandSetSpeed>(AgentMemCategory(), world, agent, 0u, 300.0f,
                                              AGENT_COMMAND_FLAG_SEQUENCE));
    // Index 0 stands for the walking speed. Index 3 must leave that speed alone, as the check at
    // the end shows.
    Server(120, MemNew<CAgentCommandSetSpeed>(AgentMemCategory(), world, agent, 3u, 10.0f,
                                              AGENT_COMMAND_FLAG_SEQUENCE));
    StepTo(m_tick + 6);
    // The server's speed commands must not be sent back to it as if the client had asked for them.
    for (unsigned i = 0; i < sender.sent.size(); ++i)
        EXPECT_NE(sender.Id(i), AGENT_MSG_CLI_SET_SPEED);
    EXPECT_FALSE(Has("speed 300"));
    EXPECT_EQ(agent->GetWalkSpeed(), 300.0f);
    agent->RequestDestroy();
}

// The query box is there exactly when others may find the character, so blindness and the box move
// together as long as blindness is in force.
TEST_F(CharT, BlindnessTakesAndGivesTheQueryBox) {
    // Entered cannot be used here, because this test needs the entry to carry the value 0x1, which
    // makes the character come in blind.
    CAgentChar* agent = MakeChar(130);
    const float east[3] = {1, 0, 0};
    AgentCharPoint at;
    // Entering blind: no box.
    Server(130, MemNew<CAgentCommandEnterWorld>(AgentMemCategory(), world, agent, 0x1u, 0u, at, east, 0u));
    StepTo(m_tick + 4);
    EXPECT_TRUE(Has("entered"));
    EXPECT_FALSE(Has("box 1 0.5 " + std::to_string(AGENT_CHAR_MASK_SIMULATED)));
    EXPECT_TRUE(agent->IsBlind());
    journal.lines.clear();
    Server(130, MemNew<CAgentCommandCharPlain>(AgentMemCategory(), AGENT_COMMAND_UNBLIND, world, agent, 0u));
    StepTo(m_tick + 4);
    // The order matters as well: the box is back before the listener hears of the end of
    // blindness.
    EXPECT_EQ(journal.Joined(), "box 1 0.5 " + std::to_string(AGENT_CHAR_MASK_SIMULATED) + " unblind");
    EXPECT_FALSE(agent->IsBlind());
    // Out of force a start only sets the flag.
    world->EnableBlindness(false);
    journal.lines.clear();
    Server(130, MemNew<CAgentCommandCharPlain>(AgentMemCategory(), AGENT_COMMAND_BLIND, world, agent, 0u));
    StepTo(m_tick + 4);
    EXPECT_TRUE(agent->IsBlind());
    // With blindness out of force the flag changes, but the box stays and the listener is not
    // told.
    EXPECT_EQ(journal.Joined(), "");
    // Puts the world's setting back before the character goes.
    world->EnableBlindness(true);
    agent->RequestDestroy();
}

// Sends ten commands with one stamp, which are carried out in the order given. Where two of a kind
// stand together, the first of a pair changes the state and the second contradicts it.
TEST_F(CharT, ServerCommandsThatContradictTheStateAreDropped) {
    CAgentChar* agent = Entered(140, false);
    ASSERT_TRUE(agent->IsInWorld());
    const float east[3] = {1, 0, 0};
    AgentCharPoint at;
    // Builds a new command at each call, as two of the same kind need two objects. No sequence
    // flag is needed, since the character is not the client's own.
    auto plain = [&](uint8_t type) {
        return MemNew<CAgentCommandCharPlain>(AgentMemCategory(), type, world, agent, 0u);
    };
    const unsigned failed = DataCheckGetFailures();
    // The character is already in the world and revealed, so this entry and the reveal after it
    // are dropped. Blind then gives "unbox blind", hide "hidden", leave "unbox left" and unblind
    // "box ... unblind", while their repeats add nothing.
    Server(140, MemNew<CAgentCommandEnterWorld>(AgentMemCategory(), world, agent, 0u, 0u, at, east, 0u));
    Server(140, plain(AGENT_COMMAND_REVEAL));
    Server(140, plain(AGENT_COMMAND_BLIND));
    Server(140, plain(AGENT_COMMAND_BLIND));
    Server(140, plain(AGENT_COMMAND_HIDE));
    Server(140, plain(AGENT_COMMAND_HIDE));
    Server(140, plain(AGENT_COMMAND_LEAVE_WORLD));
    Server(140, plain(AGENT_COMMAND_LEAVE_WORLD));
    Server(140, plain(AGENT_COMMAND_UNBLIND));
    Server(140, plain(AGENT_COMMAND_UNBLIND));
    StepTo(m_tick + 6);
    // Leaving removes the box although blindness had already done so, and unblinding sets it
    // although the character is out of the world. Both belong to the expected behaviour, so the
    // controller has to accept such calls.
    EXPECT_EQ(journal.Joined(), "unbox blind hidden unbox left box 1 0.5 " + std::to_string(AGENT_CHAR_MASK_SIMULATED) +
                                    " unblind");
    // Entry, reveal, the second blind, hide, leave and unblind: six drops.
    EXPECT_EQ(DataCheckGetFailures(), failed + 6);
    EXPECT_FALSE(agent->IsInWorld());
    EXPECT_FALSE(agent->IsBlind());
    agent->RequestDestroy();
}

}  // namespace

namespace {

using namespace agtest;

// Server messages written byte by byte.
struct Bytes {
    // Open to the tests, which cut off the last byte with pop_back to make short messages.
    std::vector<uint8_t> m;
    // Keeps the lowest eight bits and drops the rest, which the wider writers build on. The
    // returned reference is what lets the calls be chained.
    Bytes& U8(uint32_t v) {
        m.push_back(uint8_t(v));
        return *this;
    }
    // Lowest byte first: 0x1234 is written as 34 12. The first U8 gets the whole value and cuts it
    // down itself.
    Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    Bytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    // Copies the bit pattern through memcpy, so special values such as NaN and infinity go onto
    // the wire unchanged.
    Bytes& F(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return U32(bits);
    }
    // Nine bytes: the message id, the agent's id, the tick and the command flags. The offsets used
    // in the size checks further down start from this 9.
    Bytes& Head(uint16_t id, uint16_t agent, uint32_t tick, uint8_t wire = 0) { return U16(id).U16(agent).U32(tick).U8(wire); }
    // Five bytes: a behaviour id and a count of 0, so no entries follow.
    Bytes& NoBehavior() { return U32(5).U8(0); }
    // Sixteen bytes: three floats and the section, with everything but x at 0.
    Bytes& Point(float x) { return F(x).F(0).F(0).U32(0); }
};

// Adds byte messages to the fixture. What Dispatch returns tells whether the message itself was
// accepted; the command it makes can still be dropped later, when the world steps.
class CharMsgT : public CharT {
protected:
    bool Dispatch(const Bytes& b) { return AgentMsgDispatch(world, b.m.data(), uint32_t(b.m.size())); }
    // A complete creation message for a large character. The 77 comes back as the owner value, 250
    // as the walking speed and the last float as the radius. Radius, type and yaw are parameters
    // so that a test can spoil one of them.
    static Bytes Create(uint16_t agent, uint32_t type, float radius, uint16_t yaw) {
        Bytes b;
        b.Head(AGENT_MSG_SRV_CREATE_CHAR, agent, 0).NoBehavior().U8(type).U32(77).U8(0).U8(AGENT_CHAR_FLAG_LARGE);
        b.Point(32).U16(0).U16(yaw).F(250).F(3).F(64).F(radius);
        return b;
    }
};

// A good message makes the agent after some steps. A bad one is refused in Dispatch itself, with
// one failure counted, so no command is left waiting.
TEST_F(CharMsgT, CreationMessagesBuildTheCharacterOrNothing) {
    ASSERT_TRUE(Dispatch(Create(12, CHAR_TYPE, 8.0f, 0)));
    StepTo(m_tick + 6);
    CAgent* agent = world->GetAgent(12);
    ASSERT_TRUE(agent && agent->AsChar());
    EXPECT_EQ(agent->GetOwnerValue(), 77u);
    EXPECT_EQ(agent->GetRadius(), 8.0f);
    EXPECT_EQ(agent->AsChar()->GetWalkSpeed(), 250.0f);
    EXPECT_TRUE(agent->AsChar()->TestCharFlags(AGENT_CHAR_FLAG_LARGE));
    EXPECT_TRUE(Has("controller slope 55"));

    struct Case {
        const char* name;
        Bytes message;
    };
    // One byte less than a full message, to show that the length is checked up to the very last
    // field.
    Bytes shortOne = Create(13, CHAR_TYPE, 8.0f, 0);
    shortOne.m.pop_back();
    const Case cases[] = {
        {"zero radius", Create(13, CHAR_TYPE, 0.0f, 0)},
        {"negative radius", Create(13, CHAR_TYPE, -1.0f, 0)},
        {"unset facing", Create(13, CHAR_TYPE, 8.0f, 0x7FFF)},
        {"type without factory", Create(13, 9, 8.0f, 0)},
        {"short", shortOne},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned failed = DataCheckGetFailures();
        EXPECT_FALSE(Dispatch(c.message));
        EXPECT_EQ(DataCheckGetFailures(), failed + 1);
    }
    // The refused messages get the same number of steps as the good one had, so a creation that
    // had been scheduled after all would show up now.
    StepTo(m_tick + 6);
    EXPECT_FALSE(world->GetAgent(13));
    agent->RequestDestroy();
}

// A creation for an id in use first sends the old agent away. That works when the old one can go
// at once; if its controller holds on, the new creation is dropped and not kept for later.
TEST_F(CharMsgT, ACreationForAnIdInUseReplacesTheAgentUnlessItIsStillLettingGo) {
    ASSERT_TRUE(Dispatch(Create(14, CHAR_TYPE, 8.0f, 0)));
    StepTo(m_tick + 6);
    CAgent* first = world->GetAgent(14);
    ASSERT_TRUE(first);
    ASSERT_TRUE(Dispatch(Create(14, CHAR_TYPE, 9.0f, 0)));
    StepTo(m_tick + 6);
    CAgent* second = world->GetAgent(14);
    ASSERT_TRUE(second);
    // A different radius is what proves the replacement, because the first pointer must not be
    // used any more.
    EXPECT_EQ(second->GetRadius(), 9.0f);
    // The collider holds on: the id is not free, and the creation is dropped.
    RecordingController* controller = Controller();
    // This is the second character's controller, the one that the third creation has to get rid
    // of.
    controller->deferRelease = true;
    const unsigned failed = DataCheckGetFailures();
    // The message is well-formed, so Dispatch accepts it. The failure counted below comes from
    // carrying it out, when the id turns out to be still taken.
    ASSERT_TRUE(Dispatch(Create(14, CHAR_TYPE, 10.0f, 0)));
    StepTo(m_tick + 6);
    EXPECT_EQ(DataCheckGetFailures(), failed + 1);
    // Although it is on its way out, the second agent remains registered under its id until the
    // controller lets go.
    EXPECT_EQ(world->GetAgent(14), second);
    controller->releasing->FinishDestroy();
    Step();
    // The id is empty now and no agent of radius 10 has appeared, so the dropped creation is not
    // tried again.
    EXPECT_FALSE(world->GetAgent(14));
}

// The refused messages cover a wrong kind of agent, an id nobody has, a byte too many, numbers
// that are not finite, and missing fields. The good ones afterwards show that the same kinds do
// get through in their proper form.
TEST_F(CharMsgT, CharacterMessagesForOtherAgentsOrCutShortAreDropped) {
    Make(20, AGENT_CATEGORY_DYNAMIC);
    Entered(21, false);
    struct Case {
        const char* name;
        Bytes message;
    };
    const Case cases[] = {
        {"blind for a dynamic agent", Bytes().Head(AGENT_MSG_SRV_BLIND, 20, 0)},
        {"face for nobody", Bytes().Head(AGENT_MSG_SRV_FACE, 22, 0).NoBehavior().U16(0).U16(0)},
        {"blind with a tail", Bytes().Head(AGENT_MSG_SRV_BLIND, 21, 0).U8(1)},
        {"speed of NaN", Bytes().Head(AGENT_MSG_SRV_SET_SPEED, 21, 0).U8(0).F(NAN)},
        {"teleport to infinity", Bytes().Head(AGENT_MSG_SRV_TELEPORT, 21, 0).NoBehavior().Point(INFINITY).U16(0).U16(0).U8(0)},
        {"turn cut short", Bytes().Head(AGENT_MSG_SRV_TURN_OVER_TIME, 21, 0).NoBehavior().U16(0).U16(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Dispatch(c.message));
    }
    // The same message as the refused one with a tail, without its extra byte.
    EXPECT_TRUE(Dispatch(Bytes().Head(AGENT_MSG_SRV_BLIND, 21, 0)));
    EXPECT_TRUE(Dispatch(Bytes().Head(AGENT_MSG_SRV_SET_SPEED, 21, 0, AGENT_COMMAND_FLAG_SEQUENCE).U8(0).F(410)));
    StepTo(m_tick + 6);
    EXPECT_TRUE(world->GetAgent(21)->AsChar()->IsBlind());
    EXPECT_EQ(world->GetAgent(21)->AsChar()->GetWalkSpeed(), 410.0f);
}

// Checks the bytes that a controlled character's own commands produce, field by field.
TEST_F(CharMsgT, LocalCommandsWriteTheirClientForms) {
    CAgentChar* agent = Entered(30, true);
    sender.sent.clear();
    // Both commands are given before the single step, so their messages leave in the order in
    // which they were issued: speed at 0, facing at 1.
    EXPECT_TRUE(agent->SetSpeedCommand(420.0f));
    const float north[3] = {0, 1, 0};
    EXPECT_TRUE(agent->IssueFace(north, 0, nullptr));
    Step();
    ASSERT_GE(sender.sent.size(), 2u);
    const std::vector<uint8_t>& speed = sender.sent[0];
    ASSERT_EQ(sender.Id(0), AGENT_MSG_CLI_SET_SPEED);
    // Nine bytes of head, one for the index and four for the float, which puts the value at offset
    // 10.
    ASSERT_EQ(speed.size(), 14u);
    EXPECT_EQ(speed[2], 30);
    EXPECT_EQ(speed[9], 0);  // index 0: the walking speed
    float value;
    std::memcpy(&value, &speed[10], 4);
    EXPECT_EQ(value, 420.0f);
    ASSERT_EQ(sender.Id(1), AGENT_MSG_CLI_FACE);
    const std::vector<uint8_t>& face = sender.sent[1];
    ASSERT_EQ(face.size(), 18u);  // head, behaviour id and count, pitch, yaw
    // Yaw is the last field: 9 + 5 + 2 for the pitch puts it at offset 16.
    EXPECT_EQ(int16_t(face[16] | face[17] << 8), AgentEncodeAngle(PI / 2));
    EXPECT_EQ(agent->GetWalkSpeed(), 420.0f);
    agent->RequestDestroy();
}

}  // namespace

namespace {

using namespace agtest;

// Builds move messages whose two optional parts can be switched on independently, since the reader
// finds the later fields only by following the presence bytes.
class CharMoveMsgT : public CharMsgT {
protected:
    // Message 46 for agent 70: optional motion state, direction, facing yaw,
    // optional speed and duration.
    static Bytes Move(bool motion, const float direction[3], uint16_t yaw, bool trailing, uint32_t durationMs) {
        Bytes b;
        b.Head(AGENT_MSG_SRV_MOVE, 70, 0).NoBehavior();
        // A presence byte comes first, and the motion state follows only when it is 1. Its
        // position is in wire units of 32 game units, so the 2 written here is placed at x 64.
        b.U8(motion ? 1 : 0);
        if (motion)
            b.F(2).F(3).F(-1).F(0).U32(0).U8(0).U8(0).U8(0);
        b.F(direction[0]).F(direction[1]).F(direction[2]).U16(0).U16(yaw);
        // Speed, duration and the byte for an absent target come or stay away together.
        b.U8(trailing ? 1 : 0);
        if (trailing)
            b.U32(367).U32(durationMs).U8(0);
        return b;
    }
};

// A move that fails its own checks is still carried out, as an untimed move of 1000, and the
// command is marked invalid. That differs from the broken messages in the other tests, which
// Dispatch refuses outright. A zero direction counts as valid, a direction longer than 1 does not.
TEST_F(CharMoveMsgT, ServerMovesPlaceTheCharacterAndMarkWhatFailsItsChecks) {
    CAgentChar* agent = Entered(70, false);
    const float east[3] = {1, 0, 0}, none[3] = {0, 0, 0}, longer[3] = {2, 0, 0};
    struct Case {
        const char* name;
        Bytes message;
        const char* controller;
        bool invalid;
    };
    const Case cases[] = {
        {"timed, placed", Move(true, east, 0, true, 800), "move 293.6 mode 2", false},
        {"untimed", Move(false, east, 0, false, 0), "move 1000 mode 4", false},
        {"zero direction", Move(false, none, 0, false, 0), "move 1000 mode 4", false},
        {"zero duration", Move(false, east, 0, true, 0), "move 1000 mode 4", true},
        {"unset facing", Move(false, east, 0x7FFF, false, 0), "move 1000 mode 4", true},
        {"long direction", Move(false, longer, 0, false, 0), "move 1000 mode 4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.lines.clear();
        ASSERT_TRUE(Dispatch(c.message));
        StepTo(m_tick + 6);
        EXPECT_TRUE(Has(c.controller)) << journal.Joined();
        ASSERT_TRUE(agent->GetLayerCommand(0));
        // The mark is read from the command on the layer, which is why the command must be there
        // first.
        EXPECT_EQ(agent->GetLayerCommand(0)->TestFlags(AGENT_COMMAND_FLAG_INVALID), c.invalid);
    }
    // The first case's motion state, in game units.
    journal.lines.clear();
    // Sent again by itself because the journal was emptied for the later cases.
    ASSERT_TRUE(Dispatch(Move(true, east, 0, false, 0)));
    StepTo(m_tick + 6);
    EXPECT_TRUE(Has("place 64"));
    agent->RequestDestroy();
}

// A local move is written with the character's motion state in front and its speed and duration
// behind.
TEST_F(CharMoveMsgT, LocalMovesWriteTheirRemainingDurationAndSpeed) {
    CAgentChar* agent = Entered(71, true);
    Controller()->position[0] = 64.0f;
    sender.sent.clear();
    const float east[3] = {1, 0, 0};
    // The speed is a fraction on purpose: the wire carries it as a whole number, so 300.4 is
    // expected as 300.
    ASSERT_TRUE(agent->IssueMoveDirection(east, east, 300.4f, 500, 0, nullptr));
    Step();
    ASSERT_FALSE(sender.sent.empty());
    ASSERT_EQ(sender.Id(0), AGENT_MSG_CLI_MOVE);
    const std::vector<uint8_t>& m = sender.sent[0];
    // Head 9, behaviour 5, motion 1 + 16 + 4 + 1 + 2, direction 12, angles 4,
    // trailing 1 + 4 + 4 + 1.
    ASSERT_EQ(m.size(), 64u);
    float x;
    // Head and behaviour take 14 bytes and the presence byte sits at 14, so the position starts at
    // 15.
    std::memcpy(&x, &m[15], 4);
    EXPECT_EQ(x, 2.0f);  // 64 game units
    const auto at = [&m](size_t i) { return uint32_t(m[i] | m[i + 1] << 8 | m[i + 2] << 16 | m[i + 3] << 24); };
    // 14 + 24 for the motion + 12 for the direction + 4 for the angles = 54, the byte that
    // announces speed and duration.
    EXPECT_EQ(m[54], 1);
    EXPECT_EQ(at(55), 300u);
    // The full 500 is still left, because the message goes out in the step in which the move
    // starts.
    EXPECT_EQ(at(59), 500u);
    EXPECT_EQ(m[63], 0);  // no target
    agent->RequestDestroy();
}

}  // namespace

namespace {

using namespace agtest;

// The motion state in a message moves the character before the action itself runs: "place" stands
// in front of the other lines. The jump carries no motion state, so its journal has no "place".
TEST_F(CharMoveMsgT, ActionsWithAFacingAndJumpsPlaceTheCharacterFirst) {
    CAgentChar* agent = Entered(72, false);
    Bytes action;
    // Motion state at (2, 3, -1), facing yaw pi/2, 300 ms.
    action.Head(AGENT_MSG_SRV_ACTION_FACING, 72, 0).NoBehavior().U8(1).F(2).F(3).F(-1).F(0).U32(0).U8(0).U8(0).U8(0);
    action.U16(0).U16(uint16_t(AgentEncodeAngle(PI / 2))).U32(300);
    ASSERT_TRUE(Dispatch(action));
    StepTo(m_tick + 6);
    EXPECT_EQ(journal.Joined(), "place 64 sync action-facing 1 300");
    EXPECT_NEAR(Controller()->facing[1], 1.0f, 1e-4f);
    ASSERT_TRUE(agent->GetLayerCommand(0));
    // 300 ms are seven and a half steps, so eight more steps are enough to see the action end by
    // itself.
    StepTo(m_tick + 8);
    EXPECT_FALSE(agent->GetLayerCommand(0));
    journal.lines.clear();
    Bytes jump;
    jump.Head(AGENT_MSG_SRV_JUMP, 72, 0).NoBehavior().U8(0);
    ASSERT_TRUE(Dispatch(jump));
    StepTo(m_tick + 6);
    EXPECT_EQ(journal.Joined(), "jump jumped sync");
    agent->RequestDestroy();
}

// IssueJump returns true even though the controller cannot jump, because it only queues the
// command. The refusal comes in the step, and then neither the controller nor the server may hear
// of the jump.
TEST_F(CharMoveMsgT, ALocalJumpTheControllerRefusesIsNeitherAppliedNorReported) {
    CAgentChar* agent = Entered(73, true);
    Controller()->canJump = false;
    sender.sent.clear();
    ASSERT_TRUE(agent->IssueJump(0, nullptr));
    Step();
    EXPECT_FALSE(Has("jump"));
    for (unsigned i = 0; i < sender.sent.size(); ++i)
        EXPECT_NE(sender.Id(i), AGENT_MSG_CLI_JUMP);
    // The same call with the answer changed shows that the refusal, and nothing else, kept the
    // message back.
    Controller()->canJump = true;
    ASSERT_TRUE(agent->IssueJump(0, nullptr));
    Step();
    EXPECT_TRUE(Has("jump"));
    ASSERT_FALSE(sender.sent.empty());
    EXPECT_EQ(sender.Id(unsigned(sender.sent.size() - 1)), AGENT_MSG_CLI_JUMP);
    agent->RequestDestroy();
}

}  // namespace

namespace {

using namespace agtest;

// Writers for the messages that lead a character along paths and points. FollowPath and
// MoveToPoint leave the motion state out, so the journals begin with the move itself.
class CharPathT : public CharMsgT {
protected:
    static Bytes NoMotion(Bytes b) { return b.U8(0); }
    // Message 47: no motion state, speed, duration, an end point at x.
    static Bytes FollowPath(uint16_t agent, uint32_t speed, uint16_t durationMs, bool end, float x) {
        // The end point is optional and preceded by its presence byte. The duration has 16 bits
        // here, unlike the 32 of the plain move.
        Bytes b;
        b.Head(AGENT_MSG_SRV_FOLLOW_PATH, agent, 0).NoBehavior().U8(0).U32(speed).U16(durationMs).U8(end ? 1 : 0);
        if (end)
            b.Point(x);
        return b;
    }
    static Bytes MoveToPoint(uint16_t agent, float x, float speed, uint16_t durationMs, uint8_t option) {
        // Two points are written, the second one further along x. Which of them is used depends on
        // the character: a large one goes to the second.
        Bytes b;
        b.Head(AGENT_MSG_SRV_MOVE_TO_POINT, agent, 0).NoBehavior().U8(0).Point(x).Point(x + 1);
        return b.F(speed).U16(durationMs).U8(option);
    }
    static Bytes SegmentPoint(uint16_t agent, float x) {
        Bytes b;
        return b.Head(AGENT_MSG_SRV_SEGMENT_POINT, agent, 0).Point(x);
    }
};

// Follows a server path from its start over an added segment point to its end by time, then checks
// how options and missing ends change what the controller is asked.
TEST_F(CharPathT, ServerPathsAndPointsMoveTheControllerAndSegmentPointsExtendThem) {
    CAgentChar* agent = Entered(80, false);
    Controller()->journalPoints = true;
    // A path to x 96 at 200 for 400 ms; the segment point moves it on in the
    // path's option mode; the duration ends it.
    ASSERT_TRUE(Dispatch(FollowPath(80, 200, 400, true, 96)));
    StepTo(m_tick + 6);
    EXPECT_TRUE(Has("speed 200"));
    EXPECT_TRUE(Has("path 96"));
    EXPECT_TRUE(Has("sync"));
    ASSERT_TRUE(agent->GetLayerCommand(0));
    EXPECT_EQ(agent->GetLayerCommand(0)->GetType(), AGENT_COMMAND_FOLLOW_PATH);
    ASSERT_TRUE(Dispatch(SegmentPoint(80, 128)));
    // One step is enough here, as the segment point belongs to the move that is already running.
    StepTo(m_tick + 1);
    EXPECT_TRUE(Has("to-point 1 at 128")) << journal.Joined();
    // The cast relies on the type check above. The command takes the segment point as its new end,
    // so 96 is gone.
    EXPECT_EQ(static_cast<CAgentCommandFollowPath*>(agent->GetLayerCommand(0))->m_end.position[0], 128.0f);
    // 400 ms are ten steps, and some of them have already passed, so the path must be over by now.
    StepTo(m_tick + 10);
    EXPECT_FALSE(agent->GetLayerCommand(0));
    EXPECT_TRUE(Has("stop"));
    EXPECT_TRUE(Has("speed 300"));  // the walking speed again

    struct Case {
        const char* name;
        Bytes message;
        const char* controller;
    };
    // The option byte is added to the mode, 16 + 1 = 17. A path with speed 0 uses the walking
    // speed, and without an end it sets that speed but gives the controller no path.
    const Case cases[] = {
        {"to a point", MoveToPoint(80, 64, 0, 0, 0), "to-point 16 at 64"},
        {"to a point, option", MoveToPoint(80, 64, 150, 0, 1), "to-point 17 at 64"},
        {"a path with no end stays", FollowPath(80, 0, 0, false, 0), "speed 300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.lines.clear();
        ASSERT_TRUE(Dispatch(c.message));
        StepTo(m_tick + 6);
        EXPECT_TRUE(Has(c.controller)) << journal.Joined();
    }
    // Looks for the bare line that a call with no points would have left in the last case.
    EXPECT_FALSE(Has("path"));
    // A segment point while no segmented move is active does nothing.
    const float east[3] = {1, 0, 0};
    // Takes the layer away from the path, so the segment point that follows finds a command of
    // another kind there.
    Server(80, MemNew<CAgentCommandTurnTo>(AgentMemCategory(), world, agent, 1.0f, east, 0u, nullptr));
    StepTo(m_tick + 6);
    journal.lines.clear();
    ASSERT_TRUE(Dispatch(SegmentPoint(80, 128)));
    StepTo(m_tick + 6);
    EXPECT_FALSE(Has("to-point 0 at 128"));
    EXPECT_FALSE(Has("to-point 1 at 128"));
    agent->RequestDestroy();
}

// Covers the mode numbers passed to the searches, how the result is turned into a path, and what
// becomes of the output pointer when there is nothing to return.
TEST_F(CharPathT, PathSearchesPassTheirModesAndMakeAPathOfWhatTheControllerFound) {
    CAgentChar* hidden = MakeChar(82);
    ASSERT_TRUE(hidden);
    journal.lines.clear();
    const SectionPoint target = {100, 0, 0, 0};
    // A pointer value that is not null and is not meant to be followed. It proves that a failed
    // search writes null and does not merely leave the caller's pointer as it was.
    AgentPath* path = reinterpret_cast<AgentPath*>(1);
    // Nothing is asked for a character that is not in the world.
    EXPECT_EQ(hidden->FindPathOwn(target, true, false, &path), AGENT_PATH_RESULT_NONE);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(hidden->TestPathOwn(target, true), AGENT_PATH_RESULT_NONE);
    EXPECT_TRUE(journal.lines.empty()) << journal.Joined();
    hidden->RequestDestroy();

    CAgentChar* agent = Entered(83, true);
    RecordingController* controller = Controller();
    controller->pathPoints = {{5, 0, 0, 0}, {9, 0, 0, 0}};
    controller->pathResult = AGENT_PATH_RESULT_FOUND;
    struct Case {
        bool first, second;
        const char* line;
    };
    // The first switch chooses 8 when true and 16 when false, and the second adds 64: 8 + 64 = 72
    // and 16 + 64 = 80. The alternative search has no first switch and uses 0 or 64.
    const Case cases[] = {{true, false, "find 8 to 100 third 10"},
                          {false, false, "find 16 to 100 third 10"},
                          {true, true, "find 72 to 100 third 10"},
                          {false, true, "find 80 to 100 third 10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        journal.lines.clear();
        EXPECT_EQ(agent->FindPathOwn(target, c.first, c.second, &path), AGENT_PATH_RESULT_FOUND);
        EXPECT_TRUE(Has(c.line)) << journal.Joined();
        ASSERT_TRUE(path);
        EXPECT_EQ(path->GetPointCount(), 2u);
        EXPECT_EQ(path->GetPoint(1).x, 9.0f);
        EXPECT_TRUE(path->IsWhole());
        // The one reference belongs to the caller, who has to release it after use.
        EXPECT_EQ(path->GetRefCount(), 1u);
        path->Release();
    }

    // The caller's own settings, an incomplete search and one without points.
    AgentPathQuerySettings settings;
    settings.values[2] = 4;
    controller->pathIncomplete = true;
    EXPECT_EQ(agent->FindPathAlt(target, settings, true, &path), AGENT_PATH_RESULT_FOUND);
    EXPECT_TRUE(Has("find-alt 64 to 100 third 4"));
    ASSERT_TRUE(path);
    // An incomplete search still yields a path and the result "found"; only the path itself tells
    // that it is not whole.
    EXPECT_FALSE(path->IsWhole());
    path->Release();
    controller->pathPoints.clear();
    controller->pathResult = AGENT_PATH_RESULT_BLOCKED;
    // With no points no path is made, but the controller's result is still passed on, so a caller
    // must look at the pointer too.
    EXPECT_EQ(agent->FindPathAltOwn(target, false, &path), AGENT_PATH_RESULT_BLOCKED);
    EXPECT_TRUE(Has("find-alt 0 to 100 third 10"));
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(agent->TestPath(target, settings, true), AGENT_PATH_RESULT_BLOCKED);
    EXPECT_TRUE(Has("test 64 to 100 third 4"));

    // Following a partial path, the next segment is the controller's search
    // to the next point when it finds one, else that point alone.
    TArray<SectionPoint> points(16);
    points.Add({40, 0, 0, 0});
    points.Add({50, 0, 0, 0});
    points.Add({60, 0, 0, 0});
    // The false makes it a partial path, which the character hands to its controller piece by
    // piece.
    AgentPath* partial = AgentPathCreate(&points, false);
    EXPECT_TRUE(agent->IssueFollowPath(partial, 0, 0, 0, nullptr));
    Step();
    // These points answer the search for the way to the next point, 50. They replace that single
    // point in the segment, so the first entry is 45.
    controller->pathPoints = {{45, 0, 0, 0}, {50, 0, 0, 0}};
    controller->pathResult = AGENT_PATH_RESULT_FOUND;
    journal.lines.clear();
    TArray<SectionPoint> segment(16);
    EXPECT_TRUE(agent->NextPathSegment(&segment));
    EXPECT_TRUE(Has("find 16 to 50 third 10")) << journal.Joined();
    ASSERT_EQ(segment.Count(), 2u);
    EXPECT_EQ(segment[0].x, 45.0f);
    // Anything found is thrown away unless the result is FOUND. The array is filled afresh and
    // holds just the path's own next point, 60, and the false return tells the two outcomes apart.
    controller->pathResult = AGENT_PATH_RESULT_PARTIAL;
    EXPECT_FALSE(agent->NextPathSegment(&segment));
    ASSERT_EQ(segment.Count(), 1u);
    EXPECT_EQ(segment[0].x, 60.0f);
    // The running command keeps its own reference, so the caller can let go while the path is
    // still being followed.
    partial->Release();
    agent->RequestDestroy();
}

// A large character is sent straight to a point where others would take a longer way: to the
// second point of a point move, 64 + 1 = 65, and to the end of a path, 96, with no path call.
TEST_F(CharPathT, ALargeCharacterGoesToTheSecondPointOrTheEndInstead) {
    CAgentChar* agent = Entered(81, false, AGENT_CHAR_FLAG_SIMULATED | AGENT_CHAR_FLAG_LARGE);
    Controller()->journalPoints = true;
    ASSERT_TRUE(Dispatch(MoveToPoint(81, 64, 0, 0, 0)));
    StepTo(m_tick + 6);
    EXPECT_TRUE(Has("to-point 16 at 65")) << journal.Joined();
    ASSERT_TRUE(Dispatch(FollowPath(81, 0, 0, true, 96)));
    StepTo(m_tick + 6);
    EXPECT_TRUE(Has("to-point 16 at 96")) << journal.Joined();
    EXPECT_FALSE(Has("path 96"));
    agent->RequestDestroy();
}

// Checks three kinds of server message whose effect depends on the state the character is in:
// offsets on a running impulse, jumps on their optional arc, and the moving entry on whether the
// character is out of the world.
TEST_F(CharPathT, OffsetsJumpsAndEntriesFromTheServer) {
    CAgentChar* agent = Entered(82, false);
    // An offset without an impulse changes only the record.
    Bytes offset;
    offset.Head(AGENT_MSG_SRV_OFFSET, 82, 0).U8(0).F(2).F(0).F(0);
    ASSERT_TRUE(Dispatch(offset));
    StepTo(m_tick + 6);
    EXPECT_FALSE(Has("offset 2"));
    agent->StartVerticalImpulse(50.0f);
    journal.lines.clear();
    ASSERT_TRUE(Dispatch(offset));
    StepTo(m_tick + 6);
    // The same bytes have now come twice. The 4 is two offsets of 2, the first of which was
    // recorded before the impulse started.
    EXPECT_TRUE(Has("impulse 0 4")) << journal.Joined();
    EXPECT_TRUE(Has("offset 4"));
    agent->EndVerticalImpulse(false);

    // Targeted jumps, with and without the arc's values.
    journal.lines.clear();
    Bytes plain;
    plain.Head(AGENT_MSG_SRV_TARGETED_JUMP, 82, 0).NoBehavior().U8(0).F(32).F(0).F(0).U8(0);
    Bytes arc;
    arc.Head(AGENT_MSG_SRV_TARGETED_JUMP, 82, 0).NoBehavior().U8(0).F(32).F(0).F(0);
    // The byte 1 announces the arc's values. The 5 among them is the apex that the journal shows.
    arc.U8(1).F(1).F(0).F(-1).F(300).F(5).U8(0);
    ASSERT_TRUE(Dispatch(plain));
    ASSERT_TRUE(Dispatch(arc));
    StepTo(m_tick + 6);
    // The two jumps have one stamp and run one after the other, each with its own "jumped" and
    // "sync".
    EXPECT_EQ(journal.Joined(), "jump-to 32 jumped sync jump-to 32 apex 5 jumped sync");

    // Kind 39 enters a character that is out of the world; while it is in,
    // the entry contradicts its state and is dropped.
    Bytes moving;
    moving.Head(AGENT_MSG_SRV_ENTER_WORLD_MOVING, 82, 0).Point(48).Point(0).U16(0).F(0).F(0).F(0).F(0).F(0).U8(0);
    const unsigned failed = DataCheckGetFailures();
    // Accepted as a message even though the character is in the world. The contradiction is found
    // when the command is carried out, and that is where the failure is counted.
    ASSERT_TRUE(Dispatch(moving));
    StepTo(m_tick + 6);
    EXPECT_EQ(DataCheckGetFailures(), failed + 1);
    Server(82, MemNew<CAgentCommandCharPlain>(AgentMemCategory(), AGENT_COMMAND_LEAVE_WORLD, world, agent, 0u));
    StepTo(m_tick + 6);
    ASSERT_FALSE(agent->IsInWorld());
    journal.lines.clear();
    ASSERT_TRUE(Dispatch(moving));
    StepTo(m_tick + 6);
    EXPECT_TRUE(agent->IsVisibleInWorld());
    EXPECT_TRUE(Has("place 48")) << journal.Joined();
    EXPECT_TRUE(Has("entered"));
    // Entering this way gives the client no control, as the character is not its own.
    EXPECT_FALSE(agent->HasLayerControl(0));
    agent->RequestDestroy();
}

// Goes over the newer message kinds with missing bytes, values that are not finite or are out of
// range, and an agent of the wrong kind. Each one is refused in Dispatch and counted once.
TEST_F(CharPathT, NewCharacterMessagesThatAreShortOrOutOfRangeAreDropped) {
    Entered(83, false);
    Make(84, AGENT_CATEGORY_DYNAMIC);
    // The cut takes the last byte of the end point, after its presence byte has promised a whole
    // one.
    Bytes shortPath = FollowPath(83, 0, 0, true, 96);
    shortPath.m.pop_back();
    struct Case {
        const char* name;
        Bytes message;
    };
    const Case cases[] = {
        {"stop without its motion byte", Bytes().Head(AGENT_MSG_SRV_STOP_MOTION, 83, 0)},
        {"offset of NaN", Bytes().Head(AGENT_MSG_SRV_OFFSET, 83, 0).U8(0).F(NAN).F(0).F(0)},
        {"jump with half an arc", Bytes().Head(AGENT_MSG_SRV_TARGETED_JUMP, 83, 0).NoBehavior().U8(0).F(1).F(0).F(0).U8(1).F(1)},
        {"path cut short", shortPath},
        {"path to infinity", FollowPath(83, 0, 0, true, INFINITY)},
        {"segment point for a dynamic agent", SegmentPoint(84, 1)},
        {"point move at a negative speed", MoveToPoint(83, 1, -5, 0, 0)},
        {"point move to NaN", MoveToPoint(83, NAN, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned failed = DataCheckGetFailures();
        EXPECT_FALSE(Dispatch(c.message));
        EXPECT_EQ(DataCheckGetFailures(), failed + 1);
    }
    // The first case once more with its motion byte in place, which is all that was missing.
    EXPECT_TRUE(Dispatch(Bytes().Head(AGENT_MSG_SRV_STOP_MOTION, 83, 0).U8(0)));
}

// The local helpers refuse a character that the client does not control. For a controlled one the
// test follows what they pass on, and how a path is shared between the caller and the command.
TEST_F(CharPathT, LocalHelpersBuildTheirKindsForTheControlledCharacterOnly) {
    CAgentChar* other = Entered(85, false);
    const float east[3] = {1, 0, 0}, none[3] = {0, 0, 0};
    AgentCharPoint target;
    target.position[0] = 64;
    target.absent = false;
    EXPECT_FALSE(other->IssueMoveLocal(east, east, 0, nullptr));
    EXPECT_FALSE(other->IssueMoveToPoint(target, 0, 0, 0, false, 0, nullptr));
    EXPECT_FALSE(other->IssueTargetedJump(east, nullptr, 0, nullptr));
    EXPECT_FALSE(other->IssueFollowPath(nullptr, 0, 0, 0, nullptr));
    other->RequestDestroy();

    CAgentChar* agent = Entered(86, true);
    Controller()->journalPoints = true;
    EXPECT_TRUE(agent->IssueMoveLocal(none, east, 0, nullptr));
    Step();
    EXPECT_TRUE(Has("move 1000 mode 4"));
    // Mode 8 with the extra value, plus the option; the duration is capped.
    EXPECT_TRUE(agent->IssueMoveToPoint(target, 0, 70000, 1.0f, true, 0, nullptr));
    Step();
    EXPECT_TRUE(Has("to-point 9 at 64")) << journal.Joined();
    ASSERT_TRUE(agent->GetLayerCommand(0));
    EXPECT_EQ(static_cast<CAgentCommandMoveToPoint*>(agent->GetLayerCommand(0))->m_durationMs, 0xFFFFu);
    // east serves as a target position here, not as a direction, hence the jump to x 1.
    EXPECT_TRUE(agent->IssueTargetedJump(east, nullptr, 0, nullptr));
    Step();
    EXPECT_TRUE(Has("jump-to 1"));

    // A whole path goes to the controller at once; a partial one a point at
    // a time, the next one when the controller asks.
    TArray<SectionPoint> points(16);
    points.Add({10, 0, 0, 0});
    points.Add({20, 0, 0, 0});
    points.Add({30, 0, 0, 0});
    AgentPath* whole = AgentPathCreate(&points, true);
    EXPECT_TRUE(agent->IssueFollowPath(whole, 0, 0, 0, nullptr));
    Step();
    EXPECT_TRUE(Has("path 10 20 30"));
    // The command took a reference of its own, so the caller's Release does not pull the path away
    // from a running move.
    EXPECT_EQ(whole->GetRefCount(), 2u);  // the caller's and the command's
    // AgentPathCreate left the array empty, so the partial path holds 40 and 50 alone. If the
    // earlier points were still there, the first one handed over would be 10.
    points.Add({40, 0, 0, 0});
    points.Add({50, 0, 0, 0});
    AgentPath* partial = AgentPathCreate(&points, false);
    EXPECT_TRUE(agent->IssueFollowPath(partial, 0, 0, 0, nullptr));
    Step();
    EXPECT_TRUE(Has("path 40"));
    // The new move took the layer and the old command was destroyed, which gave its reference
    // back. Only the caller's is left.
    EXPECT_EQ(whole->GetRefCount(), 1u);  // displaced and deleted
    TArray<SectionPoint> segment(16);
    // The controller finds no way here, so the next point comes back alone with a false return. A
    // further call gives false with no points, which means the end: a caller has to look at the
    // count to tell the two apart.
    EXPECT_FALSE(agent->NextPathSegment(&segment));
    ASSERT_EQ(segment.Count(), 1u);
    EXPECT_EQ(segment[0].x, 50.0f);
    EXPECT_FALSE(agent->NextPathSegment(&segment));
    EXPECT_EQ(segment.Count(), 0u);  // at the last point
    // The controller ends the segmented move.
    agent->NotifyPathSegmentEnded(7);
    EXPECT_FALSE(agent->GetLayerCommand(0));
    // Gives back the references from the two AgentPathCreate calls; without this the paths would
    // stay behind after the test.
    whole->Release();
    partial->Release();
    agent->RequestDestroy();
}

// A stop is sent in its short form when the character stands still on the ground. In controller
// states 1 and 2, or during a move, it is sent with the motion state, so that the server learns
// where the character came to rest.
TEST_F(CharPathT, TheControlledStopCarriesItsMotionWhileMovingOrInTheAir) {
    CAgentChar* agent = Entered(87, true);
    struct Case {
        uint32_t state;
        bool moving;
        uint16_t id;
    };
    const Case cases[] = {{0, false, AGENT_MSG_CLI_STOP}, {1, false, AGENT_MSG_CLI_STOP_MOTION},
                          {2, false, AGENT_MSG_CLI_STOP_MOTION}, {0, true, AGENT_MSG_CLI_STOP_MOTION}};
    const float east[3] = {1, 0, 0};
    for (const Case& c : cases) {
        // Makes one number out of both values for the failure text: state 2 without a move shows
        // as 20, state 0 with one as 1.
        SCOPED_TRACE(c.state * 10 + c.moving);
        Controller()->state = c.state;
        if (c.moving) {
            ASSERT_TRUE(agent->IssueMoveLocal(east, east, 0, nullptr));
            Step();
        }
        // Emptied after the move has gone out, so that what remains belongs to the stop.
        sender.sent.clear();
        agent->IssueStop(0);
        Step();
        unsigned stop = 0;
        // Either form ends the search, so a wrong form fails on the id check and a missing stop
        // fails on the count check before the index is used.
        while (stop < sender.sent.size() && sender.Id(stop) != AGENT_MSG_CLI_STOP &&
               sender.Id(stop) != AGENT_MSG_CLI_STOP_MOTION)
            ++stop;
        ASSERT_LT(stop, sender.sent.size());
        EXPECT_EQ(sender.Id(stop), c.id);
        // The short form is the nine-byte head alone. The other adds 24 bytes of motion, 33
        // together.
        EXPECT_EQ(sender.sent[stop].size(), c.id == AGENT_MSG_CLI_STOP ? 9u : 9u + 1 + 16 + 4 + 1 + 2);
    }
    EXPECT_FALSE(agent->GetLayerCommand(0));
    agent->RequestDestroy();
}

// The report skips the command queue: it is sent within the call, with no step, and the number of
// pending commands stays the same. For a character that is not the client's own nothing is sent.
TEST_F(CharPathT, TheStateReportGoesOutAtOnceForTheControlledCharacter) {
    CAgentChar* other = Entered(88, false);
    sender.sent.clear();
    other->ReportToServer();
    EXPECT_TRUE(sender.sent.empty());
    other->RequestDestroy();
    CAgentChar* agent = Entered(89, true);
    // A reference to the controller's own field, so that later changes through it show in the next
    // report.
    AgentCharReportState& report = Controller()->report;
    report.position[0] = 1.5f;
    report.section = 3;  // without bit 30: written as 0
    report.motionFlags = 0x12;
    report.state = 4;
    sender.sent.clear();
    const unsigned pending = agent->GetPendingCount();
    agent->ReportToServer();
    EXPECT_EQ(agent->GetPendingCount(), pending);
    ASSERT_EQ(sender.sent.size(), 1u);
    const std::vector<uint8_t>& m = sender.sent[0];
    ASSERT_EQ(sender.Id(0), AGENT_MSG_CLI_STATE_REPORT);
    // 2 + 4 + 4 + 12 + 4 + 3 = 29. That puts the position at 10, the section at 22 and the three
    // single bytes at 26 to 28.
    ASSERT_EQ(m.size(), 29u);  // id, two ticks, position, section, three bytes
    const auto at = [&m](size_t i) { return uint32_t(m[i] | m[i + 1] << 8 | m[i + 2] << 16 | m[i + 3] << 24); };
    EXPECT_EQ(at(2), m_tick);
    EXPECT_EQ(at(6), m_tick);
    float x;
    std::memcpy(&x, &m[10], 4);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(at(22), 0u);
    EXPECT_EQ(m[26], 0x12);
    EXPECT_EQ(m[27], 4);
    EXPECT_EQ(m[28], 0);
    // A value past a byte is the collider's fault: logged and cut.
    report.state = 300;
    // The state has one byte on the wire and 300 does not fit, so this report adds one failure.
    const unsigned failed = DataCheckGetFailures();
    agent->ReportToServer();
    EXPECT_EQ(DataCheckGetFailures(), failed + 1);
    agent->RequestDestroy();
}

// The agent reached from outside through its id is the character object itself, and its answers
// are the character's live values.
TEST_F(CharPathT, TheCharacterIsAnAgentsPublicFace) {
    CAgentChar* agent = Entered(90, false);
    IAgent* outer = AgentGetOuter(90);
    ASSERT_EQ(outer, static_cast<IAgent*>(agent));
    EXPECT_EQ(outer->GetCategory(), AGENT_CATEGORY_CHAR);
    EXPECT_EQ(outer->GetAgentId(), 90u);
    EXPECT_EQ(outer->GetCurrentSpeed(), 300.0f);
    // Set after the entry, so the section point read below must have been fetched from the
    // controller at that time and not kept from creation.
    Controller()->position[0] = 12.0f;
    SectionPoint point;
    outer->GetSectionPoint(&point);
    EXPECT_EQ(point.x, 12.0f);
    EXPECT_EQ(outer->GetMedium(), 0u);
    EXPECT_TRUE(outer->IsVisibleInWorld());
    agent->RequestDestroy();
}

}  // namespace

namespace {

using namespace agtest;

// Through the game channel's module 1, as a game connection passes them.
// Every character form of module 1, server and client, unpacks by the
// module's definition and packs again to the same bytes: the tables and
// the checked readers and writers agree.
TEST(AgentChannelForms, EveryCharacterFormRoundTripsThroughTheModulesDefinitions) {
    // Has to come before the channel is opened, since the lookups further down expect the module's
    // forms to be in it.
    AgentMsgChannelStartup();
    uint32_t maxSize = 0;
    MsgChannel* channel = MsgChannelOpen(MSG_PROTOCOL_GAME, 0, &maxSize);
    ASSERT_NE(channel, nullptr);
    // A motion state with its inner optional part present as well, so that both levels are
    // unpacked. The argument is taken by value and the result is a copy, because a lambda without
    // a stated return type drops the reference that the chained calls return.
    const auto motion = [](Bytes b) { return b.U8(1).F(1).F(2).F(3).F(0).U32(4).U8(1).F(0).F(0).F(0).F(1).U8(2).U8(3); };
    // A behaviour with a count of 3 and as many bytes behind it, to cover the list that NoBehavior
    // leaves empty.
    const auto behavior = [](Bytes b) { return b.U32(9).U8(3).U8(1).U8(2).U8(3); };
    struct Form {
        bool server;
        Bytes bytes;
    };
    // Ids are written as plain numbers, so a changed constant cannot move the test along with it.
    // Form 46 appears three times for its optional tail: left out, present without a target, and
    // present with one.
    const std::vector<Form> forms = {
        {true, motion(behavior(Bytes().Head(27, 5, 7))).U16(0).U16(100).U32(800)},
        {true, behavior(Bytes().Head(28, 5, 7)).U8(0).U32(77).U8(0).U8(2).Point(32).U16(0).U16(9).F(250).F(3).F(64).F(8)},
        {true, Bytes().Head(34, 5, 7)},
        {true, Bytes().Head(35, 5, 7)},
        {true, Bytes().Head(36, 5, 7)},
        {true, Bytes().Head(37, 5, 7).U8(1).U8(0x10).Point(-5).U16(0).U16(16383)},
        {true, Bytes().Head(39, 5, 7)},
        {true, Bytes().Head(40, 5, 7)},
        {true, Bytes().U16(42).U16(5).U32(7)},
        {true, Bytes().U16(43).U16(5).U32(0x20).U8(1)},
        {true, motion(behavior(Bytes().Head(44, 5, 7)))},
        {true, motion(behavior(Bytes().Head(46, 5, 7))).F(1).F(0).F(0).U16(0).U16(0).U8(0)},
        {true, motion(behavior(Bytes().Head(46, 5, 7))).F(1).F(0).F(0).U16(0).U16(0).U8(1).U32(300).U32(800).U8(0)},
        {true, motion(behavior(Bytes().Head(46, 5, 7))).F(0).F(1).F(0).U16(0).U16(0).U8(1).U32(300).U32(800).U8(1).Point(9)},
        {true, behavior(Bytes().Head(50, 5, 7)).F(1.5f).U16(0).U16(5)},
        {true, behavior(Bytes().Head(51, 5, 7)).U16(1).U16(2).U16(400)},
        {true, behavior(Bytes().Head(53, 5, 7)).Point(3).U16(0).U16(4).F(200).U32(500)},
        {true, behavior(Bytes().Head(54, 5, 7)).Point(3).U16(0).U16(4).U8(1)},
        {true, Bytes().Head(59, 5, 7).U8(1).F(2.5f)},
        {true, Bytes().Head(64, 5, 7)},
        {true, behavior(Bytes().Head(65, 5, 7)).U16(0).U16(8)},
        {true, Bytes().Head(72, 5, 7).U8(0x20).U8(0x20)},
        {false, Bytes().U16(5).U16(5).U32(7).U32(6)},
        {false, motion(behavior(Bytes().Head(7, 5, 7))).U16(0).U16(1).U32(90)},
        {false, motion(behavior(Bytes().Head(8, 5, 7)))},
        {false, motion(behavior(Bytes().Head(9, 5, 7))).F(1).F(0).F(0).U16(0).U16(0).U8(1).U32(367).U32(40).U8(0)},
        {false, behavior(Bytes().Head(12, 5, 7)).U16(1).U16(2).U16(3)},
        {false, behavior(Bytes().Head(13, 5, 7)).Point(1).U16(0).U16(0).U8(0)},
        {false, Bytes().Head(14, 5, 7).U8(0).F(300)},
        {false, behavior(Bytes().Head(17, 5, 7)).U16(0).U16(2)},
        {false, Bytes().Head(19, 5, 7).Point(4)},
    };
    for (const Form& form : forms) {
        const std::vector<uint8_t>& bytes = form.bytes.m;
        const uint32_t id = bytes[0] | (bytes[1] << 8);
        SCOPED_TRACE(id);
        MsgFieldDef* def = nullptr;
        // Server and client forms have their definitions in different tables: what the client
        // receives and what it sends.
        if (form.server) {
            const MsgRecvEntry* entry = MsgChannelGetRecv(channel, id);
            ASSERT_TRUE(entry && entry->defArray);
            EXPECT_EQ(entry->moduleId, AGENT_MSG_MODULE);
            def = entry->defArray;
        } else {
            const MsgSendEntry* entry = MsgChannelGetSend(channel, id);
            ASSERT_TRUE(entry && entry->defArray);
            EXPECT_EQ(entry->moduleId, AGENT_MSG_MODULE);
            def = entry->defArray;
        }
        TArray<uint8_t> unpacked, packed;
        const void* record = MsgUnpackFromBuffer(&unpacked, def, uint32_t(bytes.size()), bytes.data());
        ASSERT_NE(record, nullptr);
        uint32_t size = 0;
        const uint8_t* again = MsgPackToBuffer(&packed, def, MsgDefGetSize(def), record, &size);
        ASSERT_NE(again, nullptr);
        // Comparing the bytes catches what a round trip of values would miss, such as a field that
        // is skipped or one that is written in another width.
        EXPECT_EQ(std::vector<uint8_t>(again, again + size), bytes);
        // One byte short does not unpack.
        TArray<uint8_t> shortBuffer;
        // The length given is one less than the real one while the data is unchanged, so the
        // refusal has to come from the length alone.
        EXPECT_EQ(MsgUnpackFromBuffer(&shortBuffer, def, uint32_t(bytes.size() - 1), bytes.data()), nullptr);
    }
    MsgChannelRelease(channel);
}

// Sends forms through the channel as a connection would and then looks at their effect on a
// character, where the test before it compares bytes alone. The second half takes the client's
// real messages and round-trips them.
TEST_F(CharPathT, TheChannelCarriesTheNewFormsByteForByte) {
    AgentMsgChannelStartup();
    uint32_t maxSize = 0;
    MsgChannel* channel = MsgChannelOpen(MSG_PROTOCOL_GAME, 0, &maxSize);
    ASSERT_NE(channel, nullptr);
    CAgentChar* npc = Entered(91, false);
    // Without the positions the two "to-point" lines could not be told from moves to other places.
    Controller()->journalPoints = true;
    // Server forms: unpacked by the module's definitions, then handled.
    const std::vector<Bytes> server = {
        Bytes().Head(AGENT_MSG_SRV_STOP_MOTION, 91, 0).U8(1).F(1).F(2).F(3).F(0).U32(0).U8(1).F(0).F(0).F(0).F(1).U8(2).U8(3),
        Bytes().Head(AGENT_MSG_SRV_OFFSET, 91, 0).U8(0).F(1).F(0).F(0),
        Bytes().Head(AGENT_MSG_SRV_TARGETED_JUMP, 91, 0).NoBehavior().U8(0).F(1).F(0).F(0).U8(1).F(1).F(0).F(0).F(2).F(3).U8(1),
        FollowPath(91, 0, 0, true, 96),
        SegmentPoint(91, 1),
        MoveToPoint(91, 64, 0, 0, 0),
    };
    for (const Bytes& b : server) {
        // The id is in the first two bytes, lowest first, and selects the definition that unpacks
        // the rest.
        const uint32_t id = b.m[0] | (b.m[1] << 8);
        SCOPED_TRACE(id);
        const MsgRecvEntry* entry = MsgChannelGetRecv(channel, id);
        ASSERT_TRUE(entry && entry->defArray);
        EXPECT_EQ(entry->moduleId, AGENT_MSG_MODULE);
        TArray<uint8_t> buffer;
        const void* record = MsgUnpackFromBuffer(&buffer, entry->defArray, uint32_t(b.m.size()), b.m.data());
        ASSERT_NE(record, nullptr);
        // The handler is called with the unpacked record and not with the bytes, so the definition
        // and the handler must agree on the record's layout.
        EXPECT_TRUE(entry->dispatch(nullptr, record));
    }
    StepTo(m_tick + 6);
    // In order: the stop places at 1 * 32 = 32, the offset leaves nothing as no impulse is
    // running, then come the jump and the path to 96. The segment point gives "to-point 1 at 1" in
    // the path's mode. The point move displaces the path, hence "stop speed 300", and then sets
    // its own speed and goes to 64.
    EXPECT_EQ(journal.Joined(),
              "place 32 stop sync jump-to 1 apex 3 jumped sync speed 300 path 96 sync to-point 1 "
              "at 1 stop speed 300 speed 300 to-point 16 at 64 sync");
    npc->RequestDestroy();
    // Client forms: the stop with its motion and the state report.
    CAgentChar* agent = Entered(92, true);
    // In this state the stop is written with its motion, which is the form wanted here.
    Controller()->state = 1;
    sender.sent.clear();
    agent->IssueStop(0);
    // This message is sent at once while the stop waits for the step, so the two may come out in
    // the other order. The loop therefore goes by id and not by place.
    agent->ReportToServer();
    Step();
    bool seen[2] = {false, false};
    for (const std::vector<uint8_t>& bytes : sender.sent) {
        const uint32_t id = bytes[0] | (bytes[1] << 8);
        SCOPED_TRACE(id);
        const MsgSendEntry* entry = MsgChannelGetSend(channel, id);
        ASSERT_NE(entry, nullptr);
        if (id == AGENT_MSG_CLI_STOP_MOTION)
            seen[0] = true;
        if (id == AGENT_MSG_CLI_STATE_REPORT)
            seen[1] = true;
        TArray<uint8_t> unpacked, packed;
        const void* record = MsgUnpackFromBuffer(&unpacked, entry->defArray, uint32_t(bytes.size()), bytes.data());
        ASSERT_NE(record, nullptr);
        uint32_t size = 0;
        const uint8_t* again = MsgPackToBuffer(&packed, entry->defArray, MsgDefGetSize(entry->defArray), record, &size);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(again, again + size), bytes);
    }
    // Makes sure that both forms were really among the messages; the loop would also pass if
    // nothing had been sent.
    EXPECT_TRUE(seen[0] && seen[1]);
    agent->RequestDestroy();
    MsgChannelRelease(channel);
}

}  // namespace
