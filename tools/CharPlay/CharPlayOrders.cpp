// vl2-charplay's order steps: one order manager per character agent over a
// host that prints, and the scene of the server's behaviour messages.

#include "tools/CharPlay/CharPlayOrders.h"

#include <cstdio>
#include <map>
#include <memory>

#include "Engine/Agent/AgWorld.h"
#include "Vara/Char/Cli/CharCliOrderTrace.h"

using namespace CharClient;

namespace {

// Plays scripted server behaviours against one order manager per agent and prints what its orders
// do. A step name enters through CharPlayOrderCall, which either moves the agent clock, runs the
// fixed scene or builds a behaviour from raw numbers for the agent's manager. Managers are made on
// first use and kept in a map until CharPlayOrderStop, so consecutive steps on one agent act on
// the same orders. The host of each manager formats its trace lines with the agent and the clock
// and sends them to the print function held in s_print.
void PrintStdout(const char* line) { std::printf("  %s\n", line); }

// Shared by the "character" lines of the hosts and the "server" lines of the scene, so both land
// in one stream in the order they happen. It is never null: the setter puts PrintStdout back when
// given null.
CharPlayOrderPrint s_print = PrintStdout;

// The ability of the scene's skill 99: a 300 ms wind-up, a 400 ms channel
// that loops, a 300 ms finish; its events: the activation at 250 ms, a
// release at 600 ms and the last one at 900 ms.
const uint8_t s_sceneSteps[3 * ABILITY_STEP_BYTES] = {
    0, 0, 0, 0, 0, 0,    0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0x30, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0,    0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
const uint8_t s_sceneEvents[3 * ABILITY_EVENT_BYTES] = {0, 250, 0, 0, 0, 0, 0, 0, 0,  //
                                                   3, 0x58, 2, 0, 0, 0, 0, 0, 0,  //
                                                   2, 0x84, 3, 0, 0, 0, 0, 0, 0};
// One pass lasts 300 + 400 + 300 = 1000 ms. The event at 250 ms falls in the wind-up, the one at
// 600 ms in the channel (300 to 700) and the one at 900 ms in the finish (700 to 1000). Changing a
// duration moves these borders but not the events.
const uint32_t s_sceneDurations[3] = {300, 400, 300};
// Points into the three arrays above, whose static storage keeps the pointers valid. Each count
// must follow its array when an entry is added.
const AbilityAnimationData s_sceneAbility = {s_sceneSteps, 3, s_sceneEvents, 3, s_sceneDurations, 3, nullptr, 0};

class CPrintHost final : public COrderTraceHost {
public:
    // The base receives this before m_agentId is set, so Line gives the right agent only once
    // construction is over. The skill is added by the address of a member, which ties the host to
    // one place in memory.
    explicit CPrintHost(uint32_t agentId) : COrderTraceHost(Line, this), m_agentId(agentId) {
        ownAgentId = agentId;
        skill.id = 99;
        skill.animationToken = 99;
        skills.Add(&skill);
    }
    CharSkillDesc skill;

private:
    static void Line(void* user, const char* line) {
        char out[600];
        std::snprintf(out, sizeof out, "character %u at %u ms: %s", static_cast<CPrintHost*>(user)->m_agentId,
                      AgentWorldGetTime(), line);
        s_print(out);
    }
    uint32_t m_agentId;
};

// Host stands before orders because the manager is built on its address; in destruction the
// manager then goes first, while its host still exists.
struct CPlayedOrders {
    explicit CPlayedOrders(uint32_t agentId) : host(agentId), orders(&host) {}
    CPrintHost host;
    COrderMgr orders;
};

std::map<uint32_t, std::unique_ptr<CPlayedOrders>>& Managers() {
    static std::map<uint32_t, std::unique_ptr<CPlayedOrders>> managers;
    return managers;
}

// Sets the finder on each call, since CharPlayOrderStop takes it away and a later step may start
// afresh. The map lookup inserts an empty entry for a new agent, which is filled before it is
// used.
COrderMgr& Orders(uint32_t agentId) {
    CharCliSetAbilityAnimationFinder(CharPlayFindSceneAnimation);
    std::unique_ptr<CPlayedOrders>& entry = Managers()[agentId];
    if (!entry)
        entry = std::make_unique<CPlayedOrders>(agentId);
    return entry->orders;
}

OrderBehavior Behavior(uint32_t id, std::initializer_list<uint8_t> bytes) {
    OrderBehavior behavior;
    behavior.id = id;
    behavior.Set(bytes.begin(), static_cast<uint32_t>(bytes.size()));
    return behavior;
}

void Say(const char* what) {
    char line[160];
    std::snprintf(line, sizeof line, "server: %s", what);
    s_print(line);
}

// The server's behaviours of one character: a knock-back that recovers, an
// emote, and a cast of skill 99 with an update into its channel, the
// instants that set its value and finish it, and its completion.
void Scene(uint32_t agentId) {
    // Must come before the lookup of the host below: it creates the entry whose pointer is then
    // followed without a check.
    COrderMgr& orders = Orders(agentId);
    // The scene's foe, agent 41, is the target of every behaviour.
    CPrintHost& host = Managers()[agentId]->host;
    // A second scene on the same agent finds the foe from the first one, so it is not added twice.
    if (!host.AgentExists(41))
        host.agents.Add(41);
    const uint32_t replace = ORDER_COMMAND_REPLACES;
    const std::initializer_list<uint8_t> knock = {79, 0, 41, 0, 0, 0, 250, 0, 0, 0, 0xBC, 2};
    Say("knock-back 79 begins");
    // The update and the completion repeat id 501 from this begin, as the cast's messages share
    // 503. The steps of 400 and 300 ms put the completion 700 ms after the begin.
    orders.OnBehaviorBegin(replace, Behavior(501, knock));
    AgentWorldStepBy(400, 1);
    Say("knock-back recovers (update)");
    orders.OnBehaviorBegin(replace, Behavior(501, {79, ORDER_BASE_FLAG_UPDATE, 41, 0, 0, 0, 250, 0, 0, 0, 0xBC, 2}));
    AgentWorldStepBy(300, 1);
    Say("knock-back completes");
    orders.OnBehaviorComplete(replace, Behavior(501, knock));
    Say("emote 68 begins");
    orders.OnBehaviorBegin(replace, Behavior(502, {68, 0, 12, 0, 0, 0, 41, 0, 0, 0, 1, 0, 0, 0}));
    AgentWorldStepBy(1000, 1);
    Say("emote completes");
    orders.OnBehaviorComplete(replace, Behavior(502, {68, 0}));
    Say("skill cast 99 begins (skill 99, slot 2, phase 0, target 41)");
    orders.OnBehaviorBegin(replace, Behavior(503, {99, 0, 99, 0, 0, 0, 2, 0, 41, 0, 0, 0, 0}));
    // Waits out the 300 ms wind-up, so the update arrives as the channel is due. The later step of
    // 400 ms likewise ends with one channel pass, just before phase 2 is asked for. The whole
    // scene moves the clock by 2400 ms.
    AgentWorldStepBy(300, 1);
    Say("skill cast enters its channel (update to phase 1)");
    orders.OnBehaviorBegin(replace, Behavior(503, {99, ORDER_BASE_FLAG_UPDATE, 1, 2}));
    Say("instant 53 sets the value 3");
    orders.OnInstantBehavior(replace, Behavior(503, {53, 3}));
    AgentWorldStepBy(400, 1);
    Say("instant 56 moves to phase 2");
    orders.OnInstantBehavior(replace, Behavior(503, {56, 2, 3}));
    Say("instant 54 finishes the skill");
    orders.OnInstantBehavior(replace, Behavior(503, {54, 0}));
    Say("skill cast completes");
    orders.OnBehaviorComplete(replace, Behavior(503, {99, 0}));
}

}  // namespace

void CharPlayOrderSetPrint(CharPlayOrderPrint print) { s_print = print ? print : PrintStdout; }

// For the behaviour steps n holds the agent, the command flags, the id and then the data bytes. A
// known name with bad numbers returns true with *ok false, while an unknown name returns false and
// leaves *ok as it was.
bool CharPlayOrderCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    if (name == "order-clock") {
        *ok = n.size() == 1;
        if (*ok)
            AgentWorldStepBy(n[0], 1);
        return true;
    }
    if (name == "order-scene") {
        *ok = n.size() == 1;
        if (*ok)
            Scene(n[0]);
        return true;
    }
    const bool begin = name == "order-begin", complete = name == "order-complete", abort = name == "order-abort",
               instant = name == "order-instant";
    if (!begin && !complete && !abort && !instant)
        return false;
    *ok = n.size() >= 4 && n.size() - 3 <= ORDER_BEHAVIOR_MAX_BYTES;
    // Leaves before anything is copied: at least one data byte is needed, and more than
    // ORDER_BEHAVIOR_MAX_BYTES is refused. The test for four numbers runs first, so the
    // subtraction of 3 cannot wrap.
    if (!*ok)
        return true;
    OrderBehavior behavior;
    behavior.id = n[2];
    behavior.size = static_cast<uint32_t>(n.size() - 3);
    // Keeps the low eight bits of each number: 300 would be stored as 44.
    for (uint32_t i = 0; i < behavior.size; ++i)
        behavior.data[i] = static_cast<uint8_t>(n[3 + i]);
    COrderMgr& orders = Orders(n[0]);
    if (begin)
        orders.OnBehaviorBegin(n[1], behavior);
    else if (complete)
        orders.OnBehaviorComplete(n[1], behavior);
    else if (abort)
        orders.OnBehaviorAbort(n[1], behavior);
    else
        orders.OnInstantBehavior(n[1], behavior);
    return true;
}

// Managers are destroyed while the finder is still set, then the finder is cleared.
void CharPlayOrderStop() {
    Managers().clear();
    CharCliSetAbilityAnimationFinder(nullptr);
}

const AbilityAnimationData* CharPlayFindSceneAnimation(uint64_t token, uint64_t) {
    return token == 99 ? &s_sceneAbility : nullptr;
}
