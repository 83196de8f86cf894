// Random behaviours of every kind, with random lengths, ids and tracks,
// through one character's order manager: begins, updates, completions,
// aborts, discards, track interrupts, the instants of a running cast, the
// controlled character's requests and the agent clock moving on. Input: a
// run of steps, each an operation byte, a kind byte, an id byte, a length
// byte and that many data bytes after the header (fewer where the input
// ends). The manager and its orders go after each input, which leak checks
// then see; damaged behaviours must only ever be logged.

#include <cstdint>
#include <cstring>

#include "Core/Common/Prop.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Char/Cli/CharCliOrderTrace.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

using namespace CharClient;

// The kinds that make orders, some instants and some that make none.
constexpr uint8_t KINDS[] = {63, 68, 69, 71, 72, 73, 74, 76, 77, 79, 80, 81, 82, 84, 85,  86,  87,  88, 89,
                             90, 91, 93, 94, 95, 96, 97, 98, 99, 53, 54, 56, 92, 64, 66, 100, 101, 102, 103,
                             104, 0, 200};

// A cast's ability: two steps, the second opening and closing the loop.
const uint8_t s_steps[2 * ABILITY_STEP_BYTES] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                                 1, 0, 0, 0, 0, 0x30, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
const uint8_t s_events[3 * ABILITY_EVENT_BYTES] = {0, 50, 0, 0, 0, 0, 0, 0, 0, 3, 150, 0, 0, 0, 0, 0, 0, 0,
                                                   7, 250, 0, 0, 0, 0, 0, 0, 0};
const uint32_t s_durations[2] = {100, 200};
AbilityAnimationData s_ability;

const AbilityAnimationData* FindAnimation(uint64_t token, uint64_t) { return token == 1 ? &s_ability : nullptr; }

FuzzBytes Step(uint8_t op, uint8_t kindIndex, uint8_t id, std::initializer_list<uint8_t> payload) {
    FuzzBytes bytes{op, kindIndex, id, static_cast<uint8_t>(payload.size())};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

uint8_t IndexOf(uint8_t kind) {
    for (uint8_t i = 0; i < sizeof KINDS; ++i) {
        if (KINDS[i] == kind)
            return i;
    }
    return 0;
}

void MakeSeeds(CFuzzSeeds& seeds) {
    // A knock-back with its recover update and completion.
    FuzzBytes knock;
    for (const FuzzBytes& s : {Step(0x10, IndexOf(79), 5, {0, 41, 0, 0, 0, 250, 0, 0, 0, 0xBC, 2}),
                               Step(0x10, IndexOf(79), 5, {4, 41, 0, 0, 0, 250, 0, 0, 0, 0xBC, 2}),
                               Step(1, IndexOf(79), 5, {0})})
        knock.insert(knock.end(), s.begin(), s.end());
    seeds.Add(knock);
    // A cast with an update into its loop, the clock, instants 53 and 54 and
    // its completion; then one interrupted with a recovery.
    FuzzBytes cast;
    for (const FuzzBytes& s :
         {Step(0x10, IndexOf(99), 9, {0, 7, 0, 0, 0, 2, 0, 41, 0, 0, 0, 1}), Step(6, 0, 0, {60}),
          Step(0x10, IndexOf(99), 9, {4, 1, 3}), Step(5, IndexOf(53), 9, {4}), Step(5, IndexOf(54), 9, {}),
          Step(1, IndexOf(99), 9, {0}), Step(0x10, IndexOf(99), 10, {0, 7, 0, 0, 0, 19, 0, 0, 0, 0, 0, 0}),
          Step(2, IndexOf(99), 10, {0})})
        cast.insert(cast.end(), s.begin(), s.end());
    seeds.Add(cast);
    // The controlled character's requests around an emote and an evade.
    FuzzBytes requests;
    for (const FuzzBytes& s : {Step(8, 0, 0, {}), Step(7, 0, 0, {1}), Step(7, 1, 0, {2}),
                               Step(0x10, IndexOf(68), 3, {0, 1, 0, 0, 0, 41, 0, 0, 0, 0, 0, 0, 0}),
                               Step(7, 2, 0, {3}), Step(9, 0, 0, {})})
        requests.insert(requests.end(), s.begin(), s.end());
    seeds.Add(requests);
}

CharSkillDesc s_cast;
COrderTraceHost* s_host = nullptr;

void Request(COrderMgr& orders, uint8_t which, const uint8_t* body, uint8_t length) {
    const uint8_t a = length ? body[0] : 0;
    float value = 0.0f;
    if (length >= 5)
        std::memcpy(&value, body + 1, 4);
    switch (which % 12) {
        case 0: orders.RequestMoveFacing({value, 1, 0}, {0, 1, 0}); break;
        case 1: orders.RequestEvade(a, (a & 0x80) != 0); break;
        case 2: orders.RequestUseSkill(a & 1, a % 21, 41); break;
        case 3: orders.RequestFloatAction(value); break;
        case 4: orders.RequestValueFacing(value, {1, 0, 0}); break;
        case 5: orders.RequestCommand77(); break;
        case 6: orders.RequestPickUp(41); break;
        case 7: orders.RequestFace({0, value, 1}); break;
        case 8: orders.RequestStopTrack(a & 1, a); break;
        case 9: orders.RequestRetargetCast(a, nullptr); break;
        case 10: orders.RequestUseSkillAtPoint({value, 0, 0, 1}, {value, value, value}, a % 21); break;
        default: orders.RequestEvadeCommand8(a, false); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    TestPlatformStartup();
    // The orders' timers run on the agent world of the process's property context.
    chartest::AgentsStartup();
    PropContextSet(PropContextCreate(0));
    chartest::AgentsStart();
    s_ability = {s_steps, 2, s_events, 3, s_durations, 2, nullptr, 0};
    CharCliSetAbilityAnimationFinder(FindAnimation);
    s_cast.id = 7;
    s_cast.animationToken = 1;
    static COrderTraceHost host(nullptr, nullptr);
    host.agents.Add(41);
    host.skills.Add(&s_cast);
    for (const CharSkillDesc*& slot : host.slots)
        slot = &s_cast;
    s_host = &host;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    COrderMgr orders(s_host);
    size_t at = 0;
    while (at + 4 <= size) {
        const uint8_t op = data[at], kind = KINDS[data[at + 1] % sizeof KINDS], id = data[at + 2];
        uint8_t length = data[at + 3];
        at += 4;
        if (length > size - at)
            length = static_cast<uint8_t>(size - at);
        const uint8_t* body = data + at;
        at += length;
        // The header's flags byte is the first body byte; the rest follows.
        OrderBehavior behavior;
        behavior.id = id % 16;
        behavior.data[0] = kind;
        const uint32_t bytes = 1u + length > ORDER_BEHAVIOR_MAX_BYTES ? ORDER_BEHAVIOR_MAX_BYTES : 1u + length;
        std::memcpy(behavior.data + 1, body, bytes - 1);
        behavior.size = bytes;
        const uint32_t commandFlags = op & 0xF0;
        switch (op & 0x0F) {
            case 0: orders.OnBehaviorBegin(commandFlags, behavior); break;
            case 1: orders.OnBehaviorComplete(commandFlags, behavior); break;
            case 2: orders.OnBehaviorAbort(commandFlags, behavior); break;
            case 3: orders.OnBehaviorDiscard(commandFlags, behavior); break;
            case 4: orders.OnTrackInterrupt(commandFlags); break;
            case 5: orders.OnInstantBehavior(commandFlags, behavior); break;
            case 6: AgentWorldStepBy(length ? body[0] * 4u : 16u, 1); break;
            case 7:
                // Requests are the controlled character's alone (a caller's mistake otherwise).
                if (orders.IsControlled())
                    Request(orders, length ? body[0] : 0, length > 1 ? body + 1 : body, length ? length - 1 : 0);
                break;
            case 8: orders.SetControlled(!orders.IsControlled()); break;
            case 9: orders.CancelAll(); break;
            case 10: s_host->takesCommands = !s_host->takesCommands; break;
            default: {
                uint32_t start, duration;
                (void)orders.GetProgress(&start, &duration, op & 0x10);
                (void)orders.IsCasting(op & 0x20);
                (void)orders.GetSkillAnimation();
                break;
            }
        }
    }
    s_host->takesCommands = true;
    return 0;
}
