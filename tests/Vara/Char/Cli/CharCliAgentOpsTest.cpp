// The agent's calls into its character, the neighbours the character tells
// of agent events (order manager, trait watcher, effect context) and the
// order manager's forwarders.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliAgentHooks.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Char/CharTestAgents.h"

using namespace CharClient;

namespace {

// Copies the bytes because event fields may lie at unaligned offsets, such as the 32-bit id at
// offset 1. The caller makes sure that the buffer has room for the value.
template <class T>
void PutOps(uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

std::string OpsLine(const char* what, uint32_t a) { return std::string(what) + " " + std::to_string(a); }

// Writes each character event as its number, followed by the arguments that a test wants to see.
// Pointers appear only as present or absent, since their targets have no stable text.
class COpsListener final : public ICharacterNotify, public CTestLines {
public:
    void OnCharacterEvent135(CCharacter*) override { lines.push_back("135"); }
    void OnCharacterEvent136(CCharacter*) override { lines.push_back("136"); }
    void OnCharacterEvent38(CCharacter*, const void* r) override { lines.push_back(r ? "38 record" : "38"); }
    void OnCharacterEvent94(CCharacter*, const void* r) override { lines.push_back(r ? "94 record" : "94"); }
    void OnCharacterEvent10(CCharacter*, uint32_t a, uint32_t b) override {
        lines.push_back("10 " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnCharacterEvent76(CCharacter*, const void*) override { lines.push_back("76"); }
    void OnCharacterEvent77(CCharacter*) override { lines.push_back("77"); }
    void OnCharacterEvent78(CCharacter*) override { lines.push_back("78"); }
    void OnCharacterEvent130(CCharacter*, const void*) override { lines.push_back("130"); }
    void OnCharacterEvent127(uint32_t v) override { lines.push_back(OpsLine("127", v)); }
    void OnCharacterEvent52(CCharacter*) override { lines.push_back("52"); }
    void OnCharacterEvent54(CCharacter*) override { lines.push_back("54"); }
    void OnCharacterEvent62(CCharacter*) override { lines.push_back("62"); }
    void OnCharacterEvent4(CCharacter*, uint32_t a, uint32_t b) override {
        lines.push_back("4 " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnCharacterEvent116(CCharacter*, uint32_t a, uint32_t, uint32_t, uint32_t, uint32_t e) override {
        lines.push_back("116 " + std::to_string(a) + " " + std::to_string(e));
    }
    void OnCharacterEvent17(CCharacter*) override { lines.push_back("17"); }
    void OnCharacterEvent18(CCharacter*, uint32_t v) override { lines.push_back(OpsLine("18", v)); }
    // The first and the last of the eight words are enough to show that the whole array arrived in
    // order.
    void OnCharacterEvent121(CCharacter*, const uint32_t* v) override {
        lines.push_back("121 " + std::to_string(v[0]) + " " + std::to_string(v[7]));
    }
    void OnCharacterEvent83(CCharacter*, uint32_t a, uint32_t b) override {
        lines.push_back("83 " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnState200Changed(CCharacter*, uint8_t v) override { lines.push_back(OpsLine("200", v)); }
    void OnCharacterEvent132(CCharacter*, const void*, uint32_t v) override { lines.push_back(OpsLine("132", v)); }
    // The float is cut to a whole number, so the tests pass values without a fraction.
    void OnCharacterEvent14(CCharacter*, float a, float, const void* skill, int32_t, int32_t d, CAgent*, uint8_t,
                            uint16_t) override {
        lines.push_back("14 " + std::to_string(static_cast<int>(a)) + " " + std::to_string(d) +
                        (skill ? " skill" : " none"));
    }
    void OnAgentState61(CCharacter*, bool started, uint32_t, const uint8_t*) override {
        lines.push_back(started ? "61 start" : "61 end");
    }
    // The tests leave the recorder registered, so it takes itself off when its character is
    // destroyed.
    void OnCharacterDestroyed(CCharacter* c) override { c->RemoveNotify(this); }
};

// The order manager, the trait watcher and the effect context as records.
class COpsNeighbours final : public IOrderManagerHooks, public ITraitWatcher, public IEffectContext, public CTestLines {
public:
    void OnOwnerDead(CCharacter& c) override { lines.push_back(OpsLine("dead", c.GetAgentId())); }
    void OnOwnerDowned(CCharacter& c) override { lines.push_back(OpsLine("downed", c.GetAgentId())); }
    // Records the event code, the wire flags and the length. The other flag bits are masked out,
    // so an event posted with 0x10 reads as 16.
    void OnAgentEvent(CCharacter&, uint32_t flags, const uint8_t* event, uint32_t bytes) override {
        lines.push_back("order event " + std::to_string(event[0]) + " " +
                        std::to_string(flags & AGENT_COMMAND_FLAGS_WIRE) + " " + std::to_string(bytes));
    }
    void OnOrderCallback(CCharacter&, uint32_t callback, uint32_t, const AgentBehavior* behavior) override {
        lines.push_back(OpsLine("callback", callback) + (behavior ? " with record" : ""));
    }
    void OnControlledStopped(CCharacter&) override { lines.push_back("stopped"); }
    void OnControlledMovedFar(CCharacter&) override { lines.push_back("moved far"); }
    // The return value decides what becomes of the event: on true it goes to the source's sync
    // state, on false the character's listeners hear it as usual.
    bool AcceptCombatEvent(CCharacter& source, CCharacter&, const uint8_t*) override {
        lines.push_back(OpsLine("offer", source.GetAgentId()));
        return accept;
    }
    void HandleSyncEvent(CCharacter& source, const uint8_t*) override {
        lines.push_back(OpsLine("sync", source.GetAgentId()));
    }
    void OnAgentEffect(CAgent*, uint32_t id) override { lines.push_back(OpsLine("effect", id)); }
    // The first byte is read only if the placement has any; an empty one is shown as 0.
    void OnPlacedEffect(CAgent*, uint32_t id, const CharAgentPlacement& p) override {
        lines.push_back("placed " + std::to_string(id) + " " + std::to_string(p.count) + " " +
                        std::to_string(p.count ? p.bytes[0] : 0));
    }
    bool accept = false;
};

// The world's camera: the section frames are offsets of 1000 along x.
class COpsCamera final : public ITeleportCamera, public CTestLines {
public:
    bool AcceptsHeading() const override { return true; }
    float GetPitch() const override { return 0.25f; }
    // Angles are written as rounded hundredths of a radian: a quarter turn reads 157, a half turn
    // 314, and the pitch 0.25 reads 25.
    void SetHeading(float heading, float pitch) override {
        lines.push_back("heading " + std::to_string(static_cast<int>(std::lround(heading * 100))) + " " +
                        std::to_string(static_cast<int>(std::lround(pitch * 100))));
    }
    // A point at x = -1000 in section 3 becomes x = -1000 + 1000 * (3 - 2) = 0 in the frame of
    // section 2, while y stays the same.
    SectionPoint ToSectionFrame(const SectionPoint& p, uint32_t section) const override {
        SectionPoint out = p;
        out.x += 1000.0f * (static_cast<float>(p.section) - static_cast<float>(section));
        out.section = section;
        return out;
    }
};

// The agent's own operations as records: the commands, the forwarded
// values and the movement test's answer.
class COpsAgent final : public ICharAgentOps, public CTestLines {
public:
    void Command(CAgent* agent, uint32_t command) override {
        lines.push_back("command " + std::to_string(agent->GetAgentId()) + " " + std::to_string(command));
    }
    void Forward(CAgent* agent, uint32_t operation, uint32_t value) override {
        lines.push_back("forward " + std::to_string(agent->GetAgentId()) + " " + std::to_string(operation) + " " +
                        std::to_string(value));
    }
    // Any test can set the answer; a value other than 0 keeps a long fall from ending the order.
    uint32_t MovementTest(const CAgent*) const override { return test; }
    uint32_t test = 0;
};

// Puts recorders in the places of the order manager, the trait watcher, the effect context and the
// agent operations. One object, m_near, plays the first three, so that the order between them can
// be compared in a single list.
class CharCliAgentOps : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        CharCliSetOrderManagerHooks(&m_near);
        CharCliSetTraitWatcher(&m_near);
        CharCliSetEffectContext(&m_near);
        CharCliSetAgentOps(&m_ops);
    }
    void TearDown() override {
        // The base teardown runs while the recorders are still installed, so whatever the
        // characters report as they go still has a receiver. The hooks are cleared after that,
        // because the recorders die with the fixture.
        CharCliLocalTest::TearDown();
        CharCliSetOrderManagerHooks(nullptr);
        CharCliSetTraitWatcher(nullptr);
        CharCliSetEffectContext(nullptr);
        // The base setup is followed only by the four hooks above; this query, the camera and the
        // map rules are set by single tests and cleared here so that none reaches the next test.
        CharCliSetConfigValueQuery(nullptr);
        CharCliSetTeleportCamera(nullptr);
        CharCliSetMapRuleQuery(nullptr);
        CharCliSetAgentOps(nullptr);
    }
    // Event data starts with the event code. The flags 0x10 are the 16 that shows up in the "order
    // event" lines.
    static void Post(uint32_t agentId, std::vector<uint8_t> event) {
        chartest::PostEvent(agentId, 0x10, event.data(), static_cast<uint32_t>(event.size()));
    }
    // Stands in for the configuration: 50 for long falls, 100 for long teleports. Any other table
    // or entry counts as not configured and gives false.
    static bool Distance(uint32_t table, uint32_t entry, float* value) {
        if (entry != CHAR_CONFIG_DISTANCE_ENTRY)
            return false;
        *value = table == CHAR_CONFIG_MOVE_TABLE ? 50.0f : table == CHAR_CONFIG_TELEPORT_TABLE ? 100.0f : 0.0f;
        return *value > 0.0f;
    }
    COpsListener m_rec;
    COpsNeighbours m_near;
    COpsAgent m_ops;
};

// Calls the character through the interface its agent uses and checks three things: which events
// listeners hear, when FLAG_AGENT_40000000 is set or cleared, and what the character answers to
// its agent.
TEST_F(CharCliAgentOps, TheAgentsCallsReachTheListenersAndSetTheAgentFlag) {
    JoinLocalPlayer(1, 40);
    CCharacter* ogre = Monster(41);
    ASSERT_TRUE(Feed(One(136, 41)));
    ogre->AddNotify(&m_rec);
    // The calls below are made directly on the character; this makes sure that it really is the
    // receiver the agent would call.
    ASSERT_EQ(ogre->GetAgent()->GetNotify(), ogre);
    IAgentCharNotify* agent = ogre;
    AgentBehavior record;
    const float motion[4] = {1, 2, 3, 4}, facing[3] = {1, 0, 0};
    agent->OnHidden();
    agent->OnRevealed();
    agent->OnOffset(motion);
    agent->OnFace(facing, 0, record);
    agent->OnFallContinues();  // players only
    agent->OnFallStarted();
    ogre->OnControllerValue(9);
    agent->OnLayerControlChanged(0, false);  // not controlled: only the notification
    // The list has no 77, since a monster ignores OnFallContinues, and 78 is the start of the
    // fall. The last line is the layer change, which for a character that is not controlled does
    // nothing more.
    EXPECT_EQ(m_rec.Take(),
              (std::vector<std::string>{"135", "136", "38 record", "94 record", "78", "127 9", "10 0 0"}));

    // A targeted jump sets FLAG_AGENT_40000000, the end of a path segment
    // with a value clears it, and agent state 61's start clears it too.
    agent->OnJump(0, record, false);
    EXPECT_FALSE(ogre->GetFlags() & CCharacter::FLAG_AGENT_40000000);
    agent->OnJump(0, record, true);
    EXPECT_TRUE(ogre->GetFlags() & CCharacter::FLAG_AGENT_40000000);
    // The end of a segment with the value 0 leaves the flag alone; only the 3 below clears it.
    agent->OnPathSegmentEnded(0);
    EXPECT_TRUE(ogre->GetFlags() & CCharacter::FLAG_AGENT_40000000);
    agent->OnPathSegmentEnded(3);
    EXPECT_FALSE(ogre->GetFlags() & CCharacter::FLAG_AGENT_40000000);
    agent->OnJump(0, record, true);
    // The event is 22 bytes long: the code 61, then 1 for a start, and the rest zero.
    std::vector<uint8_t> start(22);
    start[0] = 61;
    start[1] = 1;
    Post(41, start);
    EXPECT_FALSE(ogre->GetFlags() & CCharacter::FLAG_AGENT_40000000);
    // One 54 for each of the three jumps, with or without a target. The ends of path segments are
    // not reported to listeners.
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"54", "54", "54", "61 start"}));

    // The map's rules decide whether the agent is kept from falling; the
    // move defaults.
    EXPECT_EQ(agent->QueryOverride(), nullptr);
    // The rule answers for agent 41 and this one operation only, so the change from null below
    // shows that the character passes on its own agent and the right operation.
    CharCliSetMapRuleQuery([](CAgent* a, uint32_t operation) {
        return a->GetAgentId() == 41 && operation == CHAR_MAP_RULE_OVERRIDE;
    });
    EXPECT_NE(agent->QueryOverride(), nullptr);
    float speed = 0;
    uint32_t duration = 0;
    agent->GetMoveDefaults(&speed, &duration);
    EXPECT_EQ(speed, 367.0f);
    EXPECT_EQ(duration, 800u);

    // The crash context line with the position and the centre.
    chartest::SetPosition(ogre->GetAgent(), 1.5f, -2, 3);
    agent->OnAgentAboutToCrash();
    char log[4096];
    CrashGetErrorLog(log, sizeof log);
    // This character has no species definition, which the line shows as "(null)". Both positions
    // agree because the agent was placed and not moved.
    EXPECT_NE(std::string(log).find("OnAgentAboutToCrash: m_speciesDef=\"(null)\" Position=\"1.5 -2 3\" "
                                    "PositionFast=\"1.5 -2 3\""),
              std::string::npos);

    // The command callbacks go to the order manager unchanged.
    agent->OnCommandInterrupted(0, record);
    agent->OnCommandSuperseded(0, record);
    agent->OnStop(0);
    // Interrupted, superseded and stopped arrive as callbacks 16, 19 and 21. A stop has no
    // behaviour record to pass on.
    EXPECT_EQ(m_near.Take(), (std::vector<std::string>{"callback 16 with record", "callback 19 with record",
                                                       "callback 21"}));
}

// Takes the way through the agent world instead of calling the character: an issued action has to
// come back as callback 17 when it starts and 18 when it ends.
TEST_F(CharCliAgentOps, ACommandStartedOnTheAgentReachesTheOrderManager) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    // The world's controlled character takes local commands; a tracked
    // action starts on the next step and runs to its end on the steps after.
    AgentWorldGet()->SetControlledAgent(40);
    AgentBehavior record;
    hero->GetAgent()->GetOuter()->IssueAction(0, 80, &record);
    // Issuing only queues the action; nothing may be reported before the world has advanced.
    EXPECT_TRUE(m_near.Take().empty());
    chartest::Advance(40);
    EXPECT_EQ(m_near.Take(), (std::vector<std::string>{"callback 17 with record"}));
    chartest::Advance(40);
    // The action is still running in the second step, so neither callback may be repeated.
    EXPECT_TRUE(m_near.Take().empty());
    chartest::Advance(40);
    EXPECT_EQ(m_near.Take(), (std::vector<std::string>{"callback 18 with record"}));
}

// Covers what only a controlled character does: a stop clears FLAG_STATE_800 and sends a command,
// a long fall ends the order, and a long teleport turns the camera.
TEST_F(CharCliAgentOps, TheControlledCharacterEndsItsOrderOnAStopALongFallAndTurnsTheCameraOnALongTeleport) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    hero->AddNotify(&m_rec);
    IAgentCharNotify* agent = hero;
    // FLAG_STATE_800 comes from event 49 while the character is not yet
    // controlled.
    hero->SetControlled(false, 0);
    Post(40, {49});
    hero->SetControlled(true, 1);
    ASSERT_TRUE(hero->GetFlags() & CCharacter::FLAG_STATE_800);
    m_rec.Take();
    // With 1 as its first argument the change is passed on as event 10, but the flag stays. Only 0
    // counts as a stop.
    agent->OnLayerControlChanged(1, false);
    EXPECT_TRUE(hero->GetFlags() & CCharacter::FLAG_STATE_800);
    agent->OnLayerControlChanged(0, false);
    EXPECT_FALSE(hero->GetFlags() & CCharacter::FLAG_STATE_800);
    agent->OnLayerControlChanged(0, false);  // already clear
    // Three calls, but a single command: the first was not a stop and the third found the flag
    // already cleared. Without that check every further call would send the command again.
    EXPECT_EQ(m_ops.Take(), (std::vector<std::string>{"command 40 13"}));
    // Each call gives its "10" line; only the one that cleared the flag adds 52.
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"10 1 0", "10 0 0", "52", "10 0 0"}));
    EXPECT_EQ(m_near.Take(), (std::vector<std::string>{"stopped"}));

    // A long fall: without the configured distance nothing ends; with it
    // (50) the fall must reach it, its merged earlier part stay below it and
    // its last part not be short.
    const auto landing = [](float level, float merged, bool shortLast) {
        AgentCharLanding out;
        out.levelChange = level;
        out.mergedLevelChange = merged;
        out.shortLastSegment = shortLast;
        return out;
    };
    // This fall of 80 would qualify later on, but no distance is configured yet.
    agent->OnLanded(landing(80, 10, false));
    CharCliSetConfigValueQuery(&Distance);
    agent->OnLanded(landing(80, 10, true));   // short last part
    agent->OnLanded(landing(40, 10, false));  // too short
    agent->OnLanded(landing(80, 60, false));  // merged part beyond
    m_ops.test = 1;
    agent->OnLanded(landing(80, 10, false));  // the agent objects
    m_ops.test = 0;
    // Exactly 50 is enough, so the configured distance is an inclusive limit.
    agent->OnLanded(landing(50, 10, false));
    // Each of the six landings gives 76; only the last one ends the order, with 62 for the
    // listeners and "moved far" for the order manager.
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"76", "76", "76", "76", "76", "76", "62"}));
    EXPECT_EQ(m_near.Take(), (std::vector<std::string>{"moved far"}));
    // While agent state 61 runs, a landing ends it instead.
    chartest::SetMovementState(hero->GetAgent(), 4);
    m_rec.Take();
    std::vector<uint8_t> start(22);
    start[0] = 61;
    start[1] = 1;
    Post(40, start);
    // The same landing would count as a long fall if state 61 were not running. Here it gives "61
    // end" and no 62.
    agent->OnLanded(landing(80, 10, false));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"61 start", "76", "61 end"}));
    EXPECT_FALSE(hero->GetFlags() & CCharacter::FLAG_AGENT_2000000);

    // Teleports: the camera turns toward a destination at least 100 away,
    // read in the frame of the section the last teleport ended in.
    COpsCamera camera;
    AgentBehavior record;
    const auto point = [](uint32_t section, float x, float y) {
        AgentCharPoint out;
        out.position[0] = x;
        out.position[1] = y;
        out.section = section;
        out.absent = false;
        return out;
    };
    const float facing[3] = {1, 0, 0}, origin[3] = {0, 0, 0};
    // No camera is installed yet, so this teleport only sets the section that the next one is
    // measured in.
    agent->OnTeleport(point(2, 0, 0), facing, origin, 0, 0, record);  // into section 2, at the origin
    CharCliSetTeleportCamera(&camera);
    // sqrt(30 * 30 + 40 * 40) = 50 is below the limit of 100, so the camera does not turn.
    agent->OnTeleport(point(2, 30, 40), facing, origin, 0, 0, record);     // 50 away
    agent->OnTeleport(point(3, -1000, 100), facing, origin, 0, 0, record);  // (0, 100) in section 2
    // The previous teleport ended in section 3, so the point is read as (-100, 0) and gives a half
    // turn. In the frame of section 2 it would be x = 900 and the heading 0.
    agent->OnTeleport(point(3, -100, 0), facing, origin, 0, 0, record);    // section 3 now
    // Two headings for three teleports with a camera. The second lies exactly 100 away, so this
    // limit is inclusive too; the pitch is the camera's own 0.25, unchanged.
    EXPECT_EQ(camera.Take(), (std::vector<std::string>{"heading 157 25", "heading 314 25"}));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"130", "130", "130", "130"}));
    // The same call that a monster ignores gives 77 for a player's character.
    agent->OnFallContinues();
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"77"}));
}

// Posts raw events to one monster and checks which neighbour hears each, then offers a combat
// event in four situations to see who gets it in the end.
TEST_F(CharCliAgentOps, NeighboursHearTheirEventsAndTheTraitWatcherMayTakeACombatEvent) {
    JoinLocalPlayer(1, 40);
    CCharacter* ogre = Monster(41);
    CCharacter* wolf = Monster(42);
    ASSERT_TRUE(Feed(One(136, 41) + One(136, 42)));
    ogre->AddNotify(&m_rec);
    // Event 38 reports the owner as downed and 37 as dead. The repeated 37 must not tell the order
    // manager a second time.
    Post(41, {38, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Post(41, {37, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Post(41, {37, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // already dead
    Post(41, {53});
    Post(41, {54, 7, 7});
    Post(41, {56, 1});
    // The effect id follows the code as four bytes, low byte first: 9, 0, 0, 0 is 9.
    Post(41, {39, 9, 0, 0, 0});
    Post(41, {40, 8, 0, 0, 0, 0xAB, 2});
    const unsigned failures = DataCheckGetFailures();
    // One byte of the id is missing. The event raises one data check failure and produces no
    // "effect" line.
    Post(41, {39, 9, 0, 0});  // short
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    EXPECT_EQ(m_near.Take(),
              (std::vector<std::string>{"downed 41", "dead 41", "order event 53 16 1", "order event 54 16 3",
                                        "order event 56 16 2", "effect 9", "placed 8 2 171"}));

    // The combat event from the wolf: offered when its second signed byte
    // is not -1; taken, it reaches the wolf's sync state and no listener.
    uint8_t event[22] = {36};
    // The source's agent id stands at offset 1. It makes the wolf the source, although the event
    // is posted to the ogre.
    PutOps<uint32_t>(event + 1, 42);
    PutOps<uint32_t>(event + 11, 7);
    // 255 is -1 as a signed byte, the one value for which the trait watcher is not asked.
    event[10] = 255;
    chartest::PostEvent(41, 0x10, event, sizeof event);
    event[10] = 2;
    chartest::PostEvent(41, 0x10, event, sizeof event);
    // From here on the watcher takes what it is offered, so the next event goes to the sync state
    // and gives no line in m_rec.
    m_near.accept = true;
    chartest::PostEvent(41, 0x10, event, sizeof event);
    // A source that wants its model preloaded is not offered.
    ASSERT_TRUE(wolf->SetPreloadWanted(true));
    chartest::PostEvent(41, 0x10, event, sizeof event);
    EXPECT_EQ(m_near.Take(), (std::vector<std::string>{"offer 42", "offer 42", "sync 42"}));
    // Three of the four events reach the listeners: the one with -1, the one that was offered and
    // refused, and the one whose source wants its model preloaded. The accepted one is absent.
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"14 7 -1 none", "14 7 2 none", "14 7 2 none"}));
}

// The forwarders must pass their arguments on to the listeners, and some also change a state flag
// or send a command to the agent.
TEST_F(CharCliAgentOps, OrderManagerForwardersBroadcastAndChangeTheirFlags) {
    JoinLocalPlayer(1, 40);
    CCharacter* ogre = Monster(41);
    ASSERT_TRUE(Feed(One(136, 41)));
    ogre->AddNotify(&m_rec);
    // Sets FLAG_STATE_800 on a character that is not controlled, so that the NotifyEvent54 below
    // has something to clear.
    Post(41, {49});
    ogre->SetState400(true);
    ogre->NotifyEvent4(1, 2);
    ogre->NotifyEvent116(3, 0, 0, 0, 9);
    // The argument decides about the command only: false clears the flag without one, true sends
    // command 15. Listeners hear 54 both times.
    ogre->NotifyEvent54(false);
    EXPECT_FALSE(ogre->GetFlags() & CCharacter::FLAG_STATE_800);
    EXPECT_TRUE(m_ops.Take().empty());
    ogre->NotifyEvent54(true);
    EXPECT_EQ(m_ops.Take(), (std::vector<std::string>{"command 41 15"}));
    ogre->NotifyEvent132(nullptr, 1);
    // State 400 was switched on above; event 132 with the value 1 ends it.
    EXPECT_FALSE(ogre->GetFlags() & CCharacter::FLAG_STATE_400);
    ogre->NotifyEvent14(12, 0, Guid{}, 0, 4, nullptr, 0, 0);
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"4 1 2", "116 3 9", "54", "54", "132 1", "14 12 4 none"}));

    // The character's own notification operations.
    ogre->NotifyEvent18(5);
    // Event 18 sets the flag and event 17 takes it away, so the two work as a pair.
    EXPECT_TRUE(ogre->GetSecondFlags() & CCharacter::FLAG2_EVENT18);
    ogre->NotifyEvent17();
    EXPECT_FALSE(ogre->GetSecondFlags() & CCharacter::FLAG2_EVENT18);
    const uint32_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ogre->NotifyEvent121(eight);
    ogre->NotifyEvent83(6, 7);
    const unsigned failures = DataCheckGetFailures();
    // An unknown combo is refused with false and one data check failure, and gives no line to the
    // listeners.
    EXPECT_FALSE(ogre->NotifyCombo(77, 40));  // the content has no combo 77
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    Post(41, {47, 1});
    ogre->SetState200(true);
    // The mask covers both bits, so this also fails if FLAG_STATE_100 is still set beside 200.
    EXPECT_EQ(ogre->GetFlags() & (CCharacter::FLAG_STATE_100 | CCharacter::FLAG_STATE_200), CCharacter::FLAG_STATE_200);
    ogre->ForwardToAgent72(9);
    EXPECT_EQ(m_ops.Take(), (std::vector<std::string>{"forward 41 72 9"}));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"18 5", "17", "121 1 8", "83 6 7", "200 1"}));
}

// Clears the group value query that a test may have installed, so that the next test starts
// without an answer from the portal.
class CharCliGroups : public CharCliLocalTest {
protected:
    void TearDown() override {
        CharCliSetUserGroupValueQuery(nullptr);
        CharCliLocalTest::TearDown();
    }
};

TEST_F(CharCliGroups, TheLocalGroupFollowsTheMapModeTheFlagsAndThePortalsGroupValue) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    ASSERT_TRUE(Feed(Player(2, u"Other", 8)));
    CPlayer* local = Context()->PlayerFind(1);
    CPlayer* other = Context()->PlayerFind(2);
    CTestWorld world;
    world.serverValues["CommerceMaxLimitedCoinsPerWeek"] = 900;
    // Declared after the world and therefore destroyed before it, so the previous query is back in
    // place while this one still exists.
    CCharWorldQueryScope worldQuery(&world);
    EXPECT_FALSE(local->IsInGroupWithLocal());
    ASSERT_TRUE(Feed(MsgPeerWriter(325).Byte(1)));  // flag 0 of the controlled player
    EXPECT_TRUE(local->IsInGroupWithLocal());
    EXPECT_FALSE(other->IsInGroupWithLocal());
    // The first player got in through its own flag, the other one gets in through this account
    // flag, with no further message.
    world.accountFlags.insert(60);
    EXPECT_TRUE(other->IsInGroupWithLocal());
    world.nonDefault = true;  // a special mode: nobody, unless it is PvP
    EXPECT_FALSE(local->IsInGroupWithLocal());
    world.pvp = true;
    EXPECT_TRUE(local->IsInGroupWithLocal());

    // Without the portal's answer the group value reads 7.
    EXPECT_EQ(Context()->GetCharacterGroupValue(hero), 7u);
    // Writes 3 even for a user it then refuses, so the result may be used only if the query
    // returned true.
    CharCliSetUserGroupValueQuery([](const Guid& user, uint32_t* value) {
        *value = 3;
        return user.data1 == 0x5A5A5A5A;
    });
    EXPECT_EQ(Context()->GetCharacterGroupValue(hero), 3u);
    // Without a character there is no user to ask about, so the default 7 holds although a query
    // is installed.
    EXPECT_EQ(Context()->GetCharacterGroupValue(nullptr), 7u);
}

// Reads the account's lists after one message, then compares the stored weekly limit with the one
// asked from the world at the moment of the call.
TEST_F(CharCliGroups, AccountQueriesReadTheListsAndTheLiveLimit) {
    JoinLocalPlayer(1, 40);
    CAccountMgr& account = Context()->GetControlledPlayer()->GetAccountMgr();
    ASSERT_TRUE(Feed(MsgPeerWriter(92).Word(500).Byte(0)));
    EXPECT_EQ(account.GetVipAchievementAt(0), 500u);
    EXPECT_FALSE(account.IsAchievementInFirstSet(nullptr));
    EXPECT_EQ(account.GetFurtherValue(), 0u);
    CTestWorld world;
    world.serverValues["CommerceMaxLimitedCoinsPerWeek"] = 900;
    CCharWorldQueryScope worldQuery(&world);
    // Read now, not from the last named-values change.
    EXPECT_EQ(account.GetCommerceWeeklyLimit(), 0u);
    // The world was installed without a named-values change, so the stored limit is still 0 while
    // the live one reads 900.
    EXPECT_EQ(account.GetCommerceWeeklyLimitLive(), 900u);
}

// Marker states count only while flag 2 is set: the one reported before that must not reach the
// listener.
TEST_F(CharCliGroups, TheOwnedCharactersMarkerStateReachesTheListenersOnlyWithFlagTwo) {
    struct CMarkerListener final : IPlayerNotify {
        void OnMarkerStateChanged(CPlayer*) override { ++changes; }
        int changes = 0;
    } listener;
    JoinLocalPlayer(1, 40);
    CPlayer* player = Context()->GetControlledPlayer();
    player->AddNotify(&listener);
    player->OnCharacterMarkerState(28);
    player->SetFlag2(true);
    // Counted after the flag is set, so a notification caused by the flag itself would not disturb
    // the comparison.
    const int afterFlag = listener.changes;
    player->OnCharacterMarkerState(27);
    player->OnCharacterMarkerState(28);
    player->RemoveNotify(&listener);
    // The two states reported with the flag set add exactly one notification between them.
    EXPECT_EQ(listener.changes, afterFlag + 1);
}

}  // namespace
