// Server agent messages with arbitrary bodies, mixed with local commands and
// world steps, through the message handlers into a client world holding
// agents of three categories and making keyframed and dynamic ones. Bad messages are dropped with a log line,
// never asserted on; the world stops at the end of each input, so every
// command and agent is freed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgCharMsg.h"
#include "Engine/Agent/AgMsg.h"
#include "Engine/Agent/AgChannel.h"
#include "Engine/Agent/AgPath.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgPack.h"
#include "fuzz/Engine/Agent/AgFuzzBodies.h"
#include "fuzz/FuzzSeeds.h"

namespace {

class CFuzzAgent final : public CAgent {
public:
    // The id decides the flags: agent 4 alone is local only. Construction is finished here, so a
    // new agent needs no second call.
    CFuzzAgent(CAgentWorld* world, uint32_t id, uint32_t category)
        : CAgent(world, id, category, category, 0, id == 4 ? AGENT_FLAG_LOCAL_ONLY : 0, 1.0f) {
        (void)FinishConstruction(nullptr, nullptr);
    }
};

// Characters of type 0 get no listener.
class CNoListeners final : public IAgentFactory {
public:
    IAgentNotify* Create(CAgent*, const void*) override { return nullptr; }
};

// Every report the client writes must be one of the module's send forms:
// unpacked by its definition and packed again, it gives the same bytes.
class CCheckingSender final : public IAgentMsgSender {
public:
    // A failed check traps, which ends the process and makes the fuzzer keep the input. A report
    // shorter than its two-byte id, an unknown id, a failed unpack and a differing repack all end
    // that way.
    void Send(uint32_t, uint32_t bytes, const void* message) override {
        const auto* at = static_cast<const uint8_t*>(message);
        MsgFieldDef* def = bytes >= 2 ? AgentMsgClientDef(at[0] | (at[1] << 8)) : nullptr;
        if (!def)
            __builtin_trap();
        TArray<uint8_t> unpacked, packed;
        const void* record = MsgUnpackFromBuffer(&unpacked, def, bytes, at);
        uint32_t size = 0;
        const uint8_t* again = record ? MsgPackToBuffer(&packed, def, MsgDefGetSize(def), record, &size) : nullptr;
        // The sizes are compared first, so memcmp runs only when both buffers hold the same number
        // of bytes.
        if (!again || size != bytes || std::memcmp(again, at, bytes) != 0)
            __builtin_trap();
    }
};

// A server message as a game connection takes it: unpacked by the module's
// definition (refused when it does not fit), packed again and handled.
void DispatchThroughChannel(CAgentWorld* world, const std::vector<uint8_t>& message) {
    // The first two bytes are the id, low byte first. The caller must pass at least those two; the
    // input loop puts them in front of every body, even an empty one.
    MsgFieldDef* def = AgentMsgServerDef(message[0] | (message[1] << 8));
    if (!def)
        return;
    TArray<uint8_t> unpacked, packed;
    const void* record = MsgUnpackFromBuffer(&unpacked, def, uint32_t(message.size()), message.data());
    uint32_t size = 0;
    // A null record skips the packing and leaves the pointer null, so a message that does not fit
    // its definition never reaches the handlers. What is handled is the repacked form, not the
    // input bytes.
    if (const uint8_t* again = record ? MsgPackToBuffer(&packed, def, MsgDefGetSize(def), record, &size) : nullptr)
        (void)AgentMsgDispatch(world, again, size);
}

// Opcodes: 0 a server message (2-byte id index, 1-byte length, body),
// 1 a step, 2 a local command on agent (next byte), 3 a server message
// through the channel's definitions.
FuzzBytes Seed(uint16_t id, std::vector<uint8_t> body) {
    // The length is one byte, so a body may hold at most 255 bytes; with a longer one the rest
    // would be read as opcodes. A body {1, 0} becomes 0, id low, id high, 2, 1, 0.
    FuzzBytes bytes = {0, uint8_t(id), uint8_t(id >> 8), uint8_t(body.size())};
    bytes.insert(bytes.end(), body.begin(), body.end());
    // Five step opcodes follow, so the world advances after the message instead of stopping with
    // its effects still waiting.
    for (int i = 0; i < 5; ++i)
        bytes.push_back(1);
    return bytes;
}

}  // namespace

// libFuzzer calls this once, before the first input. Building the seeds needs only message ids and
// byte lists, so it can come before the agent module starts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(AGENT_MSG_SRV_ACTION, {1, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 2, 9, 9, 100, 0}));
        seeds.Add(Seed(AGENT_MSG_SRV_DESTROY, {2, 0, 0, 0, 0, 0, 0}));
        seeds.Add(Seed(AGENT_MSG_SRV_EVENT, {3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
        seeds.Add(Seed(AGENT_MSG_SRV_CONTROL, {1, 0}));
        // Local commands without a message: picks 1, 2 and 3 stop agents 2, 3 and 4, three steps
        // run, then pick 4 issues action 44 on agent 5 and one more step follows.
        seeds.Add(FuzzBytes{2, 1, 2, 2, 2, 3, 1, 1, 1, 2, 4, 1});
        // A character made, entered, turned, teleported and sped up.
        seeds.Add(Seed(AGENT_MSG_SRV_CREATE_CHAR, {6, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 1, 0, 0, 0,
                                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x41}));
        seeds.Add(Seed(AGENT_MSG_SRV_ENTER_WORLD, {5, 0, 0, 0, 0, 0, 0, 0xC, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                   0, 0, 0, 0, 0, 0, 0, 0, 0}));
        seeds.Add(Seed(AGENT_MSG_SRV_TURN_OVER_TIME, {5, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x40, 0xF4, 1}));
        seeds.Add(Seed(AGENT_MSG_SRV_SET_SPEED, {5, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0x80, 0x43}));
        // A move of character 5 with its motion state and a duration.
        seeds.Add(Seed(AGENT_MSG_SRV_MOVE, {5, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0x40, 0, 0, 0x40,
                                            0x40, 0, 0, 0x80, 0xBF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F,
                                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x6F, 1, 0, 0, 0x20, 3, 0,
                                            0, 0}));
        // Shifted right by two and taken modulo 5, these picks give 1, 2, 3, 4 and 0, so together
        // they reach all five general commands: action, behavior, event, destroy and stop.
        seeds.Add(FuzzBytes{2, 5, 2, 9, 2, 13, 1, 2, 17, 2, 21, 1});
        // A character made, entered and moved through the channel's
        // definitions, with its local commands reported.
        FuzzBytes channel = Seed(AGENT_MSG_SRV_CREATE_CHAR, {6, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 1,
                                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x41});
        // Opcodes 0 and 3 share one layout, so changing the first byte is enough to send the same
        // message through DispatchThroughChannel.
        channel[0] = 3;
        const FuzzBytes channelMoves = {2, 5, 2, 9, 2, 13, 1, 2, 17, 2, 21, 1, 2, 0x2B, 2, 0x2D, 1, 2, 0x33, 1};
        // These go after the five steps that Seed added, so the create message has been handled
        // and stepped before the first local command.
        channel.insert(channel.end(), channelMoves.begin(), channelMoves.end());
        seeds.Add(channel);
        // Pick 0x31 is the one that reaches the character's own commands: 49 % 5 is 4, which names
        // agent 5, bit 0x20 is set, and 24 % 11 is 2, a turn over time.
        seeds.Add(FuzzBytes{2, 0x2B, 2, 0x2D, 1, 2, 0x2F, 2, 0x31, 1, 2, 0x33, 2, 0x35, 1});
        // A path, a segment point and a move to a point for character 5.
        seeds.Add(Seed(AGENT_MSG_SRV_FOLLOW_PATH, {5, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x20, 1, 0, 0, 0x90, 1,
                                                   1, 0, 0, 0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        seeds.Add(Seed(AGENT_MSG_SRV_SEGMENT_POINT, {5, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x42, 0, 0, 0, 0, 0, 0, 0, 0,
                                                     0, 0, 0, 0}));
        seeds.Add(Seed(AGENT_MSG_SRV_MOVE_TO_POINT, {5, 0, 0, 0, 0, 0, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x42, 0, 0,
                                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                     0, 0, 0x48, 0x43, 0x90, 1, 1}));
        seeds.Add(Seed(AGENT_MSG_SRV_TARGETED_JUMP, {5, 0, 0, 0, 0, 0, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0,
                                                     0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0,
                                                     0, 0, 0, 0, 0x96, 0x43, 0, 0, 0xA0, 0x40, 0}));
        // Keyframed agent 5 and dynamic agent 6 made, moved and entered.
        const std::vector<uint8_t> behavior = {0, 0, 0, 0, 0};
        const std::vector<uint8_t> point(16, 0);
        // Four little-endian floats, the last of them 1.0 (00 00 80 3F): the identity rotation.
        const std::vector<uint8_t> rotation = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F};
        auto head = [](uint8_t agent) { return std::vector<uint8_t>{agent, 0, 0, 0, 0, 0, 0x80}; };
        // Joins the pieces into one body. The total still has to fit the single length byte; the
        // longest use here, the segmented move, comes to 81 bytes.
        auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
            std::vector<uint8_t> all;
            for (const auto& part : parts)
                all.insert(all.end(), part.begin(), part.end());
            return all;
        };
        // The 10 that opens the third piece, like the 11 in the dynamic message below, is a type
        // for which CFuzzKindsWorld registers its factory.
        FuzzBytes kinds = Seed(AGENT_MSG_SRV_CREATE_KEYFRAMED,
                               join({head(5), behavior, {10, 0, 0, 0, 0, 0, 0x04, 0, 0}, std::vector<uint8_t>(20, 0),
                                     {0, 0, 0, 0, 0, 0}}));
        const FuzzBytes dynamic = Seed(AGENT_MSG_SRV_CREATE_DYNAMIC,
                                       join({head(6), behavior, {11, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}, point}));
        const FuzzBytes move = Seed(AGENT_MSG_SRV_SEGMENTED_MOVE,
                                    join({head(5), behavior, point, rotation, point, rotation, {3, 0, 0, 0, 0}}));
        const FuzzBytes segment =
            Seed(AGENT_MSG_SRV_SEGMENT, join({head(5), point, rotation, {1, 2, 0, 0, 0}}));
        const FuzzBytes enter = Seed(AGENT_MSG_SRV_ENTER_WORLD_MOVING,
                                     join({head(6), point, point, {5, 0}, std::vector<uint8_t>(20, 0), {1}}));
        // Each part keeps its own opcode, header and five steps, so the world runs between the
        // messages and the whole seed takes 25 steps.
        for (const FuzzBytes* part : {&dynamic, &move, &segment, &enter})
            kinds.insert(kinds.end(), part->begin(), part->end());
        seeds.Add(kinds);
    });
    AgentStartup();
    // The module's definitions, with their sizes, as the channel keeps them.
    AgentMsgChannelStartup();
    // The definitions are shared by all inputs, so they are freed when the process exits and not
    // at the end of an input.
    std::atexit(MsgChannelDestroyAll);
    return 0;
}

// Builds a new world for each input and reads the bytes as a list of operations. Nothing carries
// over in the local state: the tick, the agents and the message buffer start afresh, so an input
// can be replayed by itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly 0x10000 bytes are still accepted; longer inputs return before a world is built.
    if (size > 0x10000)
        return 0;
    CCheckingSender sender;  // outlives the world
    CFuzzKindsWorld up;
    CAgentWorld* world = up.world;
    world->SetSender(&sender);
    // The remainder spreads the categories: ids 1 to 4 get 1, 2, 0 and 1. The pointers are not
    // kept, since the world looks agents up by id.
    for (uint32_t id = 1; id <= 4; ++id)
        MemNew<CFuzzAgent>(AgentMemCategory(), world, id, id % 3);
    CNoListeners noListeners;
    AgentRegisterFactory(0, &noListeners);
    AgentCharCreate hero;
    // The next id after the four plain agents, so that 1 + pick % 5 below can name the character
    // too.
    hero.agentId = 5;
    hero.charFlags = AGENT_CHAR_FLAG_SIMULATED;
    hero.radius = 1.0f;
    hero.size = 1.0f;
    hero.walkSpeed = 300.0f;
    hero.turnSpeed = 2.0f;
    (void)CAgentChar::Create(world, hero);
    world->SetControlledAgent(5);
    uint32_t tick = 0;
    size_t at = 0;
    std::vector<uint8_t> message;
    while (at < size) {
        // The remainder makes every byte a valid opcode, and the byte is consumed even when no
        // branch accepts it. That guarantees progress: a message opcode with fewer than three
        // bytes left is skipped and the next byte is read as an opcode.
        const uint8_t op = data[at++] % 4;
        if ((op == 0 || op == 3) && size - at >= 3) {
            const uint16_t id = uint16_t(data[at] | (data[at + 1] << 8));
            size_t length = data[at + 2];
            at += 3;
            // The header has already been passed, so this compares with what is really left. A
            // length of 200 with 10 bytes remaining becomes 10, which gives a cut-off body instead
            // of a read past the input.
            if (length > size - at)
                length = size - at;
            // Replaces the previous message and puts the id back in front, the form both dispatch
            // paths expect. An empty body leaves these two bytes.
            message.assign({uint8_t(id), uint8_t(id >> 8)});
            message.insert(message.end(), data + at, data + at + length);
            at += length;
            if (op == 3)
                DispatchThroughChannel(world, message);
            else
                (void)AgentMsgDispatch(world, message.data(), uint32_t(message.size()));
        } else if (op == 1) {
            // Raised before use, so the first step is tick 1, and both halves of a step see the
            // same number.
            ++tick;
            world->Advance(AGENT_TICK_MS, tick);
            world->PostAdvance(AGENT_TICK_MS, tick);
        } else if (op == 2 && at < size) {
            // One byte picks the agent, the command and its arguments, so these overlap. Pick 34
            // names agent 5 (34 % 5 is 4), has bit 0x20 set, and 17 % 11 is 6, a move to a point
            // with x 34.
            const uint8_t pick = data[at++];
            CAgent* agent = world->GetAgent(1 + pick % 5);
            // Earlier commands and messages can have removed the agent or begun its destruction;
            // the pick byte is then spent without effect.
            if (!agent || agent->IsDestroying())
                continue;
            AgentBehavior behavior;
            // Without bit 0x20 the character falls through to the general commands below, so it
            // can receive both sets.
            if (CAgentChar* character = agent->AsChar(); character && (pick & 0x20)) {
                // A unit vector in either case: odd picks face along x, even picks along y.
                const float facing[3] = {(pick & 1) ? 1.0f : 0.0f, (pick & 1) ? 0.0f : 1.0f, 0.0f};
                AgentCharPoint target;
                target.position[0] = float(pick);
                target.absent = false;
                switch ((pick >> 1) % 11) {
                    case 0: (void)character->IssueFace(facing, pick & 0xC0, &behavior); break;
                    case 1: (void)character->SetSpeedCommand(float(pick)); break;
                    case 2: (void)character->IssueTurnOverTime(pick, facing, pick & 0xC0, &behavior); break;
                    case 3: (void)character->IssueMoveDirection(facing, facing, float(pick), pick * 3u, pick & 0xC0, &behavior); break;
                    case 4: (void)character->IssueJump(pick & 0xC0, &behavior); break;
                    case 5: (void)character->IssueMoveLocal(facing, facing, pick & 0xC0, &behavior); break;
                    case 6: (void)character->IssueMoveToPoint(target, float(pick), pick * 7u, float(pick & 1), pick & 2, pick & 0xC0, &behavior); break;
                    case 7: (void)character->IssueTargetedJump(facing, nullptr, pick & 0xC0, &behavior); break;
                    case 8: {
                        TArray<SectionPoint> points(16);
                        points.Add({1, 0, 0, 0});
                        // Bit 0x20 is set on this route, so x is at least 32 and the two points
                        // never coincide.
                        points.Add({float(pick), 0, 0, 0});
                        AgentPath* path = AgentPathCreate(&points, pick & 1);
                        (void)character->IssueFollowPath(path, float(pick), pick * 5u, pick & 0xC0, &behavior);
                        // The local hold is dropped whether or not the command was accepted, since
                        // its result is ignored.
                        path->Release();
                        break;
                    }
                    case 9:
                        character->IssueStop(pick & 0xC0);
                        // Comes after the stop, so the report is made with that command already
                        // issued.
                        character->ReportToServer();
                        break;
                    // Remainder 10 ends here: pick 109 gives 54 % 11 = 10 and a turn speed of
                    // 6.8125.
                    default: (void)character->SetTurnSpeedCommand(float(pick) / 16.0f); break;
                }
                // Keeps one pick to one command; otherwise a general command would follow the
                // character's.
                continue;
            }
            switch ((pick >> 2) % 5) {
                case 0: agent->IssueStop(pick & 0xC0); break;
                case 1: agent->IssueAction(pick & 0xC0, 40u + pick, &behavior); break;
                case 2: agent->IssueBehavior(pick & 0xC0, &behavior); break;
                case 3: agent->IssueEvent(pick & 0xC0, &behavior); break;
                // Later picks for this agent are dropped by the check above once it is being
                // destroyed.
                default: agent->IssueDestroy(pick & 0xC0); break;
            }
        }
    }
    return 0;
}
