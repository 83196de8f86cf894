/*
 * Drives agent commands along the paths they can take (issued locally, scheduled for a tick, or
 * decoded from a server message) and compares what the listener hears and which bytes are sent.
 * The CommandT helpers build messages byte by byte, and the fixture's steps move tick and time on,
 * because a queued command waits for a step. Results are read from the shared journal, where the
 * order of lines matters, and from the sender's list of messages. The last two tests use no world:
 * they check the bounds of the message reader and the conversion between angles and directions.
 */
#include "Engine/Agent/AgCommand.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/DataCheck.h"
#include "Engine/Agent/AgMsg.h"
#include "Engine/Agent/AgMsgRead.h"
#include "tests/Engine/Agent/AgFixture.h"

namespace {

using namespace agtest;

class CommandT : public AgentWorldTest {
protected:
    // A server message with the common head.
    static std::vector<uint8_t> Head(uint16_t id, uint16_t agent, uint32_t tick, uint8_t wire) {
        // Fields are little-endian: two bytes of id, two of agent, four of tick, then the wire
        // byte, nine in all. Agent 27 at tick 1 gives id, 0, 27, 0, 1, 0, 0, 0, 0 for an id below
        // 256.
        std::vector<uint8_t> m = {uint8_t(id), uint8_t(id >> 8), uint8_t(agent), uint8_t(agent >> 8)};
        for (int i = 0; i < 4; ++i)
            m.push_back(uint8_t(tick >> (8 * i)));
        m.push_back(wire);
        return m;
    }
    static void Behavior(std::vector<uint8_t>* m, uint32_t id, std::vector<uint8_t> bytes) {
        for (int i = 0; i < 4; ++i)
            m->push_back(uint8_t(id >> (8 * i)));
        // The count takes a single byte, so a list of more than 255 bytes would wrap; the longest
        // one used here has 121.
        m->push_back(uint8_t(bytes.size()));
        m->insert(m->end(), bytes.begin(), bytes.end());
    }
    bool Dispatch(const std::vector<uint8_t>& m) { return AgentMsgDispatch(world, m.data(), uint32_t(m.size())); }
    // The listener prints the low 16 bits of the sequence, so a small id comes back readable in
    // the journal: Record(1) is heard as "started:1".
    static AgentBehavior Record(uint32_t id) {
        AgentBehavior behavior;
        behavior.sequence = id;
        return behavior;
    }
};

TEST_F(CommandT, TrackedCommandsInterruptOrFinishTheActiveOne) {
    struct Case {
        const char* name;
        bool local;
        uint32_t activeWire;
        uint32_t newWire;
        const char* expected;
    };
    const Case cases[] = {
        {"local displaces", true, AGENT_COMMAND_FLAG_FOLLOWS, 0, "interrupted:1"},
        {"interrupter", false, AGENT_COMMAND_FLAG_FOLLOWS, AGENT_COMMAND_FLAG_INTERRUPTER, "interrupted:1"},
        {"no follows", false, 0, 0, "interrupted:1"},
        {"follows", false, AGENT_COMMAND_FLAG_FOLLOWS, 0, "finished:1"},
    };
    // In each round the second action meets the first one still running. At most eight ticks of 40
    // ms pass, 320 ms in all, so a 400 ms action cannot run out by itself: whatever ends the first
    // one is the arrival of the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.lines.clear();
        TestAgent* agent = Make(20);
        const float size[3] = {1, 1, 1};
        agent->EnterWorld(size, 1);
        AgentBehavior one = Record(1), two = Record(2);
        auto* first = MemNew<CAgentCommandAction>(AgentMemCategory(), world, agent, c.activeWire, 400u, &one);
        auto* second = MemNew<CAgentCommandAction>(AgentMemCategory(), world, agent, c.newWire, 400u, &two);
        if (c.local) {
            world->SubmitCommand(first);
            Step();
            world->SubmitCommand(second);
        } else {
            // A command from the server's side is scheduled for an agent id and a tick instead of
            // being submitted, and needs several steps before it is applied.
            world->ScheduleCommand(20, m_tick, first);
            StepTo(m_tick + 4);
            world->ScheduleCommand(20, m_tick, second);
        }
        StepTo(m_tick + 4);
        // The five lines before this one come from making the agent, entering it and starting the
        // first command. Index 5 is therefore the first command's end, and it has to come before
        // the second one's action report at index 6.
        EXPECT_EQ(journal.lines.at(5), std::string("20:") + c.expected) << journal.Joined();
        EXPECT_EQ(journal.lines.at(6), "20:action 400");
        // The next round makes agent 20 again, so this one has to give up the id first.
        agent->LeaveWorld();
        agent->RequestDestroy();
    }
}

TEST_F(CommandT, InstantCommandsStartAndCompleteInOneFire) {
    TestAgent* agent = Make(21);
    AgentBehavior record = Record(3);
    agent->IssueEvent(AGENT_COMMAND_FLAG_NO_SEND, &record);
    agent->IssueBehavior(0, &record);
    agent->IssueStop(0);
    // Issuing only queues: all three commands wait here, and a single step then runs them in the
    // order of issue.
    EXPECT_EQ(agent->GetPendingCount(), 3u);
    Step();
    EXPECT_EQ(agent->GetPendingCount(), 0u);
    EXPECT_EQ(agent->GetActiveCommand(), nullptr);
    // Not tracked: the listener hears the kind's report only.
    EXPECT_EQ(journal.Joined(), "21:created 21:event 21:behavior 21:stop");
}

TEST_F(CommandT, DurationEndsAtTheFirstStepAtOrAfterItsEndAlsoAcrossTheWrap) {
    // The second start is 61 ms before the clock wraps to 0. Applied 40 ms later, the action ends
    // at 79 on the wrapped clock, while the current time is still 21 ms short of the wrap. A plain
    // unsigned comparison would take the end as long past and finish it at once.
    for (uint32_t start : {1000u, 0xFFFFFFFFu - 60u}) {
        SCOPED_TRACE(start);
        journal.lines.clear();
        // The unsigned difference brings the clock to the wanted start from wherever it stands,
        // without using up a tick.
        world->Advance(start - world->GetTime(), m_tick);
        world->PostAdvance(0, m_tick);
        TestAgent* agent = Make(22);
        const float size[3] = {1, 1, 1};
        agent->EnterWorld(size, 1);
        AgentBehavior record = Record(4);
        agent->IssueAction(0, 100, &record);
        Step();  // applied at start + 40: ends at start + 140
        ASSERT_NE(agent->GetActiveCommand(), nullptr);
        // These two steps reach start + 80 and start + 120, both still short of the end.
        Step();
        Step();
        EXPECT_NE(agent->GetActiveCommand(), nullptr);
        Step();  // start + 160 ≥ start + 140
        EXPECT_EQ(agent->GetActiveCommand(), nullptr);
        EXPECT_EQ(journal.lines.back(), "22:finished:4");
        agent->LeaveWorld();
        agent->RequestDestroy();
    }
}

TEST_F(CommandT, RemainingDurationIsWrittenRelativeToNow) {
    TestAgent* agent = Make(23);
    const float size[3] = {1, 1, 1};
    agent->EnterWorld(size, 1);
    AgentBehavior record = Record(5);
    auto* action = MemNew<CAgentCommandAction>(AgentMemCategory(), world, agent, 0u, 500u, &record);
    // The argument is the duration to report while no end time is set; once there is one, the
    // remainder is worked out from the clock.
    EXPECT_EQ(action->RemainingMs(500), 500u);  // not running: the full duration
    action->SetEndTime(int32_t(world->GetTime() + 30));
    EXPECT_EQ(action->RemainingMs(500), 30u);
    // An end 10 ms in the past must read as 0 and not as a huge unsigned remainder.
    action->SetEndTime(int32_t(world->GetTime() - 10));
    EXPECT_EQ(action->RemainingMs(500), 0u);
    // This action was never handed to the world or the agent, so the test still owns it and has to
    // free it.
    CAgentCommand::Delete(action);
    agent->LeaveWorld();
}

TEST_F(CommandT, LocalCommandsAreWrittenUnlessNoSendOrTheAgentIsLocalOnly) {
    struct LocalOnly final : public CAgent {
        LocalOnly(CAgentWorld* w, uint32_t id) : CAgent(w, id, 1, AGENT_CATEGORY_DYNAMIC, 0, AGENT_FLAG_LOCAL_ONLY, 1) {
            (void)FinishConstruction(nullptr, nullptr);
        }
    };
    TestAgent* agent = Make(24);
    auto* quiet = MemNew<LocalOnly>(AgentMemCategory(), world, 25);
    AgentBehavior record = Record(6);
    agent->IssueEvent(0, &record);
    agent->IssueEvent(AGENT_COMMAND_FLAG_NO_SEND, &record);
    quiet->IssueEvent(0, &record);
    Step();
    // Three events ran but one message left: the second carries the no-send flag and the third
    // belongs to the local-only agent.
    ASSERT_EQ(sender.sent.size(), 1u);
    // id 18, agent 24, tick 1, wire byte 0, behaviour id 6 with no bytes.
    const std::vector<uint8_t> expected = {18, 0, 24, 0, 1, 0, 0, 0, 0, 6, 0, 0, 0, 0};
    EXPECT_EQ(sender.sent[0], expected);
    quiet->RequestDestroy();
}

// A behaviour of the client's own (a skill use, a command) goes to the
// server at once as the client's event, with its bytes, and is not queued
// or applied here; a world without a sender sends nothing.
TEST_F(CommandT, AClientBehaviourGoesToTheServerAsItsEventAtOnce) {
    TestAgent* agent = Make(27);
    AgentBehavior record = Record(8);
    uint8_t* bytes = record.SetSize(2);
    bytes[0] = 25;
    bytes[1] = 5;
    agent->SendClientBehavior(3, &record);
    // No step has run in this test, which is why the four tick bytes below are 0.
    ASSERT_EQ(sender.sent.size(), 1u);
    // id 18, agent 27, the tick, wire byte 3, behaviour id 8, two bytes.
    const std::vector<uint8_t> expected = {18, 0, 27, 0, 0, 0, 0, 0, 3, 8, 0, 0, 0, 2, 25, 5};
    EXPECT_EQ(sender.sent[0], expected);
    Step();
    EXPECT_EQ(sender.sent.size(), 1u) << "nothing was queued to be sent again";
    world->SetSender(nullptr);
    agent->SendClientBehavior(3, &record);
    EXPECT_EQ(sender.sent.size(), 1u);
    world->SetSender(&sender);
}

TEST_F(CommandT, ClientFormsReadBackAsTheServerForms) {
    // A local action written by the client, its id renumbered to the server's,
    // runs as the same action on the agent.
    TestAgent* agent = Make(26);
    const float size[3] = {1, 1, 1};
    agent->EnterWorld(size, 1);
    AgentBehavior record = Record(7);
    uint8_t* bytes = record.SetSize(9);
    for (uint8_t i = 0; i < 9; ++i)
        bytes[i] = i;
    agent->IssueAction(AGENT_COMMAND_FLAG_SEQUENCE, 300, &record);
    agent->IssueStop(0);
    Step();
    // Messages are kept in the order of issue: the action at index 0, the stop at index 1.
    ASSERT_EQ(sender.sent.size(), 2u);
    struct Pair {
        uint16_t client, server;
    };
    for (const Pair pair : {Pair{AGENT_MSG_CLI_ACTION, AGENT_MSG_SRV_ACTION}, Pair{AGENT_MSG_CLI_STOP, AGENT_MSG_SRV_STOP}}) {
        journal.lines.clear();
        std::vector<uint8_t> form = pair.client == AGENT_MSG_CLI_ACTION ? sender.sent[0] : sender.sent[1];
        EXPECT_EQ(form[0], pair.client);
        // Changing the low byte is enough because both ids fit in one byte. Everything after the
        // id stays as the client wrote it, which is what shows that the two forms share one
        // layout.
        form[0] = uint8_t(pair.server);
        EXPECT_TRUE(Dispatch(form));
        // A dispatched command is scheduled, not run on the spot, so the test steps on before it
        // looks for the report.
        StepTo(m_tick + 4);
        const std::string expected = pair.client == AGENT_MSG_CLI_ACTION ? "26:action 300" : "26:stop";
        // The report is searched for and not compared with the whole journal, since other lines,
        // such as the start of a tracked command, stand around it.
        EXPECT_NE(std::find(journal.lines.begin(), journal.lines.end(), expected), journal.lines.end())
            << journal.Joined();
    }
    agent->LeaveWorld();
}

TEST_F(CommandT, ServerMessagesThatCannotApplyAreDropped) {
    TestAgent* agent = Make(27);
    (void)agent;
    const unsigned failures = DataCheckGetFailures();
    std::vector<uint8_t> missing = Head(AGENT_MSG_SRV_DESTROY, 99, 1, 0);
    std::vector<uint8_t> shortStop = Head(AGENT_MSG_SRV_STOP, 27, 1, 0);
    // Eight bytes are left, so the head breaks off before its wire byte.
    shortStop.pop_back();
    std::vector<uint8_t> noDuration = Head(AGENT_MSG_SRV_ACTION, 27, 1, 0);
    Behavior(&noDuration, 1, {});
    // Two bytes are too few for the duration that has to follow the behaviour.
    noDuration.push_back(0);
    noDuration.push_back(0);
    std::vector<uint8_t> longBehavior = Head(AGENT_MSG_SRV_EVENT, 27, 1, 0);
    // The length byte could express 121, so the refusal comes from the limit on a behaviour's
    // size.
    Behavior(&longBehavior, 1, std::vector<uint8_t>(121, 0));
    std::vector<uint8_t> unknown = {200, 0};
    for (const std::vector<uint8_t>* m : {&missing, &shortStop, &noDuration, &longBehavior, &unknown})
        EXPECT_FALSE(Dispatch(*m));
    EXPECT_GE(DataCheckGetFailures(), failures + 5);  // one log line each at least
    // Ten ticks give a command that was queued by mistake the time to run and show up in the
    // journal.
    StepTo(10);
    EXPECT_EQ(journal.Joined(), "27:created");
}

TEST_F(CommandT, ServerDestroyRunsOnArrivalExceptForDynamicAgents) {
    struct Case {
        uint32_t category;
        uint32_t stepsBefore;  // steps after arrival with the agent still there
    };
    // A keyframed agent is gone when Dispatch returns. A dynamic one is still found before each of
    // the next three steps and is gone after the third.
    for (const Case c : {Case{AGENT_CATEGORY_KEYFRAMED, 0}, Case{AGENT_CATEGORY_DYNAMIC, 3}}) {
        SCOPED_TRACE(c.category);
        journal.lines.clear();
        Make(28, c.category);
        EXPECT_TRUE(Dispatch(Head(AGENT_MSG_SRV_DESTROY, 28, m_tick, 0)));
        for (uint32_t i = 0; i < c.stepsBefore; ++i) {
            EXPECT_NE(AgentGet(28), nullptr);
            Step();
        }
        EXPECT_EQ(AgentGet(28), nullptr);
        // Both categories leave the same lines; only the moment differs.
        EXPECT_EQ(journal.Joined(), "28:created 28:destroy-requested release 28:detached");
        Step();
    }
}

TEST_F(CommandT, SectionAndDelayMessagesReachTheWorld) {
    // After the id 58 come section 9 and the values 1 and 2. This message has neither a tick nor a
    // wire byte in the usual places.
    std::vector<uint8_t> section = {58, 0, 9, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_TRUE(Dispatch(section));
    EXPECT_EQ(journal.Joined(), "section 9 1 2");
    // The two bytes after the id are one little-endian number: 0x34, 0x12 reads as 0x1234.
    EXPECT_TRUE(Dispatch({60, 0, 0x34, 0x12}));
    EXPECT_EQ(AgentGetCommandDelaySecond(0), 0x1234u);
}

TEST(AgentMsgReader, BytesOfEveryLengthCopyJustThemAndFailWhenShort) {
    // Lengths on both sides of the fixed-width copies, read after a byte so
    // that the source is unaligned; the bytes around the target stay put.
    uint8_t message[24];
    // Each byte has its own value, so a copy from the wrong offset would show.
    for (uint8_t i = 0; i < sizeof message; ++i)
        message[i] = uint8_t(0x40 + i);
    for (uint32_t count = 0; count <= 12; ++count) {
        SCOPED_TRACE(count);
        // The reader ends exactly where the copy ends: reading one byte too many would fail, and
        // one too few would leave AtEnd false.
        CAgentMsgReader reader(message, 1 + count);
        uint32_t first = 0;
        ASSERT_TRUE(reader.U8(&first));
        uint8_t out[16];
        // The copy goes to out + 1, so with the largest count of 12 the bytes out[0] and out[13]
        // to out[15] must keep this fill.
        std::fill(std::begin(out), std::end(out), uint8_t(0xEE));
        ASSERT_TRUE(reader.Bytes(out + 1, count));
        EXPECT_TRUE(reader.AtEnd());
        EXPECT_EQ(out[0], 0xEE);
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(out[1 + i], message[1 + i]) << i;
        for (uint32_t i = count + 1; i < sizeof out; ++i)
            EXPECT_EQ(out[i], 0xEE) << i;
        // Here count bytes are available and count + 1 are asked for, which has to fail for a
        // count of 0 as well.
        CAgentMsgReader shortReader(message, count);
        EXPECT_FALSE(shortReader.Bytes(out, count + 1));
    }
}

TEST(AgentAngles, EncodeAndDirections) {
    const float pi = 3.14159265358979f;
    // A half turn is 32766 steps, so a quarter turn is 16383. The angle 3π loses one whole turn
    // and stays at +π, which is told apart from −π by its sign.
    EXPECT_EQ(AgentEncodeAngle(3.0f * pi), 32766);
    EXPECT_EQ(AgentEncodeAngle(-pi), -32766);
    EXPECT_EQ(AgentEncodeAngle(INFINITY), AGENT_ANGLE_UNSET);
    EXPECT_EQ(AgentEncodeAngle(pi / 2), 16383);
    EXPECT_TRUE(std::isinf(AgentDecodeAngle(AGENT_ANGLE_UNSET)));
    const float zero[3] = {0, 0, 0};
    float pitch = 0, yaw = 0;
    // A zero vector points nowhere, so both of its angles have to come out as unset and not as 0.
    AgentDirectionToAngles(zero, &pitch, &yaw);
    EXPECT_EQ(AgentEncodeAngle(pitch), AGENT_ANGLE_UNSET);
    EXPECT_EQ(AgentEncodeAngle(yaw), AGENT_ANGLE_UNSET);
    float back[3] = {1, 1, 1};
    AgentAnglesToDirection(AGENT_ANGLE_UNSET, AGENT_ANGLE_UNSET, back);
    EXPECT_FALSE(AgentDirectionIsUnit(back));
    const float up[3] = {0.6f, 0.0f, 0.8f};
    AgentDirectionToAngles(up, &pitch, &yaw);
    AgentAnglesToDirection(AgentEncodeAngle(pitch), AgentEncodeAngle(yaw), back);
    // One step of the encoding is π / 32766, about 0.000096 radians, so the way there and back
    // stays within this tolerance.
    EXPECT_NEAR(back[0], 0.6f, 1e-4f);
    EXPECT_NEAR(back[2], 0.8f, 1e-4f);
    EXPECT_TRUE(AgentDirectionIsUnit(back));
}

}  // namespace
