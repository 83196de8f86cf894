// Random sequences of local commands and body reports on keyframed and
// dynamic agents, with agents made and destroyed between them and the
// world stepped by random times: every command runs, supersedes or is
// dropped without an assertion, and the world's counts agree with its
// table after every step. The world stops at the end of each input, so
// everything is freed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Engine/Agent/AgKinds.h"
#include "fuzz/Engine/Agent/AgFuzzBodies.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Few ids, so that random commands often meet on the same agent and queue up or supersede each
// other.
constexpr uint32_t AGENT_IDS = 8;

// Maps a byte to -64 up to 63.5 in steps of a half: 0 gives -64, 128 gives 0 and 255 gives 63.5.
float Small(uint8_t byte) { return float(int(byte) - 128) * 0.5f; }

// Counts the agents in the table by category and compares each sum with the count the world keeps.
// Empty slots are skipped. An agent's category has to be below AGENT_CATEGORIES, as it indexes the
// array.
void Check(CAgentWorld* world) {
    uint32_t counts[AGENT_CATEGORIES] = {};
    for (uint32_t id = 0; id < world->GetTableSize(); ++id) {
        if (CAgent* agent = world->GetAgent(id))
            ++counts[agent->GetCategory()];
    }
    for (uint32_t category = 0; category < AGENT_CATEGORIES; ++category) {
        if (counts[category] != world->GetCategoryCount(category))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // A command is an op, an id and an argument, followed by what the op reads. The first seed
        // opens with 0, 1, 1: op 0 on agent 2 with an odd argument, which makes a keyframed agent.
        seeds.Add(FuzzBytes{0, 1, 1, 2, 2, 1, 3, 1, 4, 1, 2, 5, 1, 7, 3});
        seeds.Add(FuzzBytes{1, 2, 0, 3, 9, 2, 3, 4, 1, 6, 2, 7, 40, 8, 2, 9, 3});
    });
    // Runs once per process, before the first input. The world itself is made anew for each input.
    AgentStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A command takes at least three bytes, so this bounds an input to about 5,460 commands.
    if (size > 0x4000)
        return 0;
    CFuzzKindsWorld up;
    CAgentWorld* world = up.world;
    uint32_t tick = 0;
    size_t at = 0;
    // Gives 0 once the input is used up, so a command cut off at the end still runs, with zeros
    // for its missing bytes.
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        const uint8_t op = next() % 10;
        // Ids run from 1 to 8: a byte of 7 gives 8, and a byte of 8 gives 1 again.
        const uint32_t id = 1 + next() % AGENT_IDS;
        const uint8_t arg = next();
        // Looked up anew for every command, because an earlier command or a world step may have
        // removed the agent or put another kind in its place.
        IAgent* outer = AgentGetOuter(id);
        CAgentKeyframed* keyframed = outer ? outer->AsKeyframed() : nullptr;
        CAgentDynamic* dynamic = outer ? outer->AsDynamic() : nullptr;
        // The argument byte also supplies the flags, so the mask drops the bits that are not one
        // of these four.
        const uint32_t flags = arg & (AGENT_COMMAND_FLAG_IMMEDIATE | AGENT_COMMAND_FLAG_INTERRUPTER |
                                      AGENT_COMMAND_FLAG_FOLLOWS | AGENT_COMMAND_FLAG_NO_SEND);
        // An agent on its way out gets no further commands. The three bytes are already consumed,
        // so the loop still moves on, and any extra bytes meant for this op are read as the next
        // command.
        if (outer && outer->IsDestroying())
            continue;
        switch (op) {
            case 0:
                // Replaces the agent: the old one is destroyed, then an odd argument makes a
                // keyframed agent and an even one a dynamic agent. The table is asked again after
                // the destroy, since a new agent needs a free slot.
                if (!world->IsAdvancing() && (!world->GetAgent(id) || !world->GetAgent(id)->IsDestroying())) {
                    world->DestroyAgentById(id);
                    if (!world->GetAgent(id) && arg & 1) {
                        CAgentKeyframed::Desc desc;
                        desc.agentType = 10;
                        desc.colliderFlags = uint16_t(arg << 2);
                        desc.shape[0] = arg >> 4;
                        (void)CAgentKeyframed::Create(world, id, desc, nullptr);
                    } else if (!world->GetAgent(id)) {
                        (void)CAgentDynamic::Create(world, id, 11, 0, arg & AGENT_FLAG_LOCAL_ONLY,
                                                    {Small(arg), 0, 0, arg == 2 ? 0xDEADu : 0u}, 1.0f + arg % 5,
                                                    nullptr);
                    }
                }
                break;
            case 1: {
                const uint32_t ms = next();
                // The tick rises by one per step however long the step is, and a step may last 0
                // to 255 ms.
                ++tick;
                world->Advance(ms, tick);
                world->PostAdvance(ms, tick);
                // Comes after PostAdvance, so the counts are compared once both halves of the step
                // are done.
                Check(world);
                break;
            }
            case 2:
                // The further bytes are read just when the agent is of the right kind, so the same
                // input splits into different commands depending on which agents exist.
                if (keyframed)
                    keyframed->IssueMoveTo({Small(arg), 0, 0, 0}, {0, 0, Small(next())}, next() * 4u, flags, nullptr);
                break;
            case 3:
                if (keyframed)
                    keyframed->IssueSegmentedMove({0, 0, 0, 0}, {0, 0, 0, 1}, {Small(arg), 0, 0, 0}, {0, 0, 0, 1},
                                                  next() % 4, next() & 1, flags, nullptr);
                break;
            case 4:
                if (keyframed)
                    keyframed->IssueSetRotation({Small(arg), 0, 0}, flags, nullptr);
                else if (dynamic && !dynamic->IsInWorld())
                    dynamic->IssueEnterWorld(arg % 4, {Small(next()), 0, 0, 0}, 1.0f);
                break;
            case 5:
                // A dynamic agent is attached to one of the ids 1 to 8, which may be unused or the
                // agent's own.
                if (keyframed)
                    keyframed->IssueSetShape(arg, next(), flags, nullptr);
                else if (dynamic && !dynamic->IsInWorld())
                    dynamic->IssueEnterWorldAttached(arg % 4, 1 + next() % AGENT_IDS, 0.5f);
                break;
            case 6:
                // Reported whether or not a segmented move is under way, so the agent has to cope
                // with a stray report.
                if (keyframed)
                    keyframed->OnSegmentEnded();
                break;
            case 7:
                if (keyframed)
                    keyframed->OnMoveToEnded();
                else if (dynamic) {
                    AgentDynamicEvent event = {};
                    event.otherKind = arg % 3;
                    // The other owner is null when the chosen id has no agent, and it can be the
                    // notified agent itself.
                    event.otherOwner = world->GetAgent(1 + next() % AGENT_IDS);
                    dynamic->NotifyDynamicEvent(event);
                }
                break;
            case 8:
                if (outer) {
                    AgentBehavior behavior;
                    switch (arg % 4) {
                        case 0: outer->IssueStop(flags); break;
                        case 1: outer->IssueAction(flags, 40u + next(), &behavior); break;
                        case 2: outer->IssueEventMarked(flags, &behavior, next() & 1); break;
                        default: outer->IssueBehavior(flags, &behavior); break;
                    }
                }
                break;
            default:
                // Destroys through the agent's own command with its flags, where op 0 goes
                // straight to the world.
                if (outer)
                    outer->IssueDestroy(flags);
                break;
        }
    }
    return 0;
}
