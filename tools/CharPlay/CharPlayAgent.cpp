// vl2-charplay's agent steps: the agent world of the client's context with
// the game connection as its reports' way out, walkers on flat ground as
// the characters' controllers, and the lines each step prints.

#include "tools/CharPlay/CharPlayAgent.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgChannel.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgConnSender.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Char/Cli/CharCliAgentHooks.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Net/NetCli.h"

using namespace CharClient;

namespace {

// A character on flat ground: it walks along a direction for a distance or
// to a point at its speed, one world step at a time, and stands otherwise.
class CWalker final : public IAgentCharController {
public:
    // Defined further down, after s_walkers, because it has to take the walker out of that list.
    void Release(CAgent* owner) override;
    // The overrides with empty bodies, here and below, are there to satisfy the interface. A
    // walker's whole state is its position, facing, direction, speed and distance left.
    void SetQueryBox(const float[3], uint32_t) override {}
    void RemoveQueryBox() override {}
    void GetPosition(float out[3]) const override { std::memcpy(out, m_position, sizeof m_position); }
    void SetUpDone() override {}
    void SetFacing(const float f[3]) override { std::memcpy(m_facing, f, sizeof m_facing); }
    void GetFacing(float out[3]) const override { std::memcpy(out, m_facing, sizeof m_facing); }
    // An absent point leaves the position as it was, which is the origin for a new walker. A walk
    // in progress goes on from the new place, as m_left is not touched.
    void Place(const AgentCharPoint& p, uint32_t) override {
        if (!p.absent)
            std::memcpy(m_position, p.position, sizeof m_position);
    }
    void Synchronize() override {}
    // The direction is stored as given and Step scales it by a distance, so it has to be a unit
    // vector for the walker to cover the distance asked. Nothing blocks the way on flat ground, so
    // the full distance is returned.
    float MoveDirection(const float direction[3], float distance, uint32_t) override {
        std::memcpy(m_direction, direction, sizeof m_direction);
        m_left = distance;
        return distance;
    }
    void MoveToPoint(const AgentCharPoint& point, uint32_t) override {
        float d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = point.position[i] - m_position[i];
        // The offset becomes a distance and a unit direction: a point (3, 4, 0) away gives length
        // 5 and direction (0.6, 0.8, 0). A point equal to the current position would divide by
        // zero, so it gets a zero direction and the walker stands.
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        m_left = length;
        for (int i = 0; i < 3; ++i)
            m_direction[i] = length > 0.0f ? d[i] / length : 0.0f;
    }
    // Only the last point counts: the walker goes there in a straight line and ignores the points
    // between. An empty path leaves the current move running.
    void FollowPath(const SectionPoint* points, uint32_t count) override {
        if (!count)
            return;
        AgentCharPoint last;
        last.position[0] = points[count - 1].x;
        last.position[1] = points[count - 1].y;
        last.position[2] = points[count - 1].z;
        MoveToPoint(last, 0);
    }
    // The jump lands at once. The 12 is the size of three floats. The distance left is kept, so a
    // walk in progress resumes from the target.
    void JumpTo(const float target[3], const AgentCharJumpOptions*) override { std::memcpy(m_position, target, 12); }
    void GetReportState(AgentCharReportState* out) const override {
        *out = {};
        std::memcpy(out->position, m_position, sizeof m_position);
    }
    void Stop() override { m_left = 0.0f; }
    void SetTick(uint32_t) override {}
    // This, IsStanding and GetVelocity all derive from m_left, so a move starts and ends for all
    // of them in the same step.
    bool IsMoving() const override { return m_left > 0.0f; }
    bool IsUnsupported() const override { return false; }
    bool IsStanding() const override { return m_left <= 0.0f; }
    uint32_t GetState() const override { return 0; }
    void GetVelocity(float out[3]) const override {
        for (int i = 0; i < 3; ++i)
            out[i] = m_left > 0.0f ? m_direction[i] * m_speed : 0.0f;
    }
    void SetSpeed(float speed) override { m_speed = speed; }
    void Teleport(const AgentCharPoint& p) override {
        // Unlike Place, this does not look at the absent mark, and it ends any walk.
        std::memcpy(m_position, p.position, sizeof m_position);
        m_left = 0.0f;
    }
    bool CanJump() const override { return false; }
    void Jump() override {}
    void SetInVolume(bool) override {}
    void SetFlag13(bool) override {}
    void SetImpulse(float, const float*) override {}

    void Step(uint32_t dtMs) {
        // Speed is in units per second: at speed 300 a step of 40 ms covers 12 units. With only 5
        // left, the smaller value is taken, so the walker stops on its target without overshooting
        // and m_left becomes exactly 0.
        const float step = std::fmin(m_left, m_speed * static_cast<float>(dtMs) / 1000.0f);
        for (int i = 0; i < 3; ++i)
            m_position[i] += m_direction[i] * step;
        m_left -= step;
    }
    // Link in the list kept by CWalkers, which sets it in Create and reads it in Forget and Step.
    CWalker* next = nullptr;

private:
    float m_position[3] = {0, 0, 0};
    float m_facing[3] = {1, 0, 0};
    float m_direction[3] = {0, 0, 0};
    float m_speed = 0.0f;
    float m_left = 0.0f;
};

// Makes a walker for each character and keeps them in a linked list, so that the tool can move
// them all in one call. The list does not own them: a walker deletes itself in Release and leaves
// the list first.
class CWalkers final : public IAgentCharControllerMaker {
public:
    IAgentCharController* Create(CAgentChar*, const AgentCharControllerSetup& setup) override {
        auto* walker = new CWalker;
        walker->Place(setup.position, 0);
        walker->SetFacing(setup.facing);
        walker->next = m_first;
        m_first = walker;
        return walker;
    }
    void Forget(CWalker* walker) {
        // Walks the links themselves and not the walkers, so removing the first needs no special
        // case. A walker that is not in the list changes nothing.
        for (CWalker** at = &m_first; *at; at = &(*at)->next) {
            if (*at == walker) {
                *at = walker->next;
                return;
            }
        }
    }
    void Step(uint32_t dtMs) {
        // The next link is read after the walker's step, so a step must not release its walker;
        // CWalker::Step touches only its own fields.
        for (CWalker* walker = m_first; walker; walker = walker->next)
            walker->Step(dtMs);
    }

private:
    CWalker* m_first = nullptr;
};

CWalkers s_walkers;

// The walker leaves the list before it is freed, otherwise the next CWalkers::Step would run into
// a dead one. Deleting itself comes last, since no member may be touched afterwards.
void CWalker::Release(CAgent* owner) {
    s_walkers.Forget(this);
    owner->FinishDestroy();
    delete this;
}

const char* CallbackName(uint32_t callback) {
    switch (callback) {
        case CHAR_ORDER_CALLBACK_INTERRUPTED:
            return "interrupted";
        case CHAR_ORDER_CALLBACK_STARTED:
            return "started";
        case CHAR_ORDER_CALLBACK_FINISHED:
            return "finished";
        case CHAR_ORDER_CALLBACK_SUPERSEDED:
            return "superseded";
        default:
            return "stop";
    }
}

// The characters' command starts and ends, as their order manager hears them.
class CCommandPrinter final : public IOrderManagerHooks {
public:
    void OnOrderCallback(CCharacter& owner, uint32_t callback, uint32_t flags, const AgentBehavior*) override {
        // Only the bits in AGENT_COMMAND_FLAGS_WIRE are shown; others set in flags are masked out.
        std::printf("  agent %u command %s (flags %#x)\n", owner.GetAgentId(), CallbackName(callback),
                    flags & AGENT_COMMAND_FLAGS_WIRE);
    }
};

CCommandPrinter s_commands;
// Takes the function that gets the connection, not a connection, so this static can be built
// before one exists.
CAgentConnSender s_sender(&NetVaraClientGetVaraConn);
// Set by agent-world, so that CharPlayAgentStop takes back only what was attached.
bool s_attached = false;

std::string Number(float value) {
    char text[32];
    // Values closer to zero than 0.05 are replaced by 0, as -0.04 would otherwise print as "-0.0".
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(std::fabs(value) < 0.05f ? 0.0f : value));
    return text;
}

// One world step of 40 ms, the walkers' move in it, and what it printed.
void Step(CAgentWorld* world) {
    // The new tick number is worked out once, before Advance, and given to both halves of the
    // step. The walkers move between the halves, so PostAdvance runs with their new positions.
    const uint32_t tick = world->GetTick() + 1;
    world->Advance(AGENT_TICK_MS, tick);
    s_walkers.Step(AGENT_TICK_MS);
    world->PostAdvance(AGENT_TICK_MS, tick);
    std::string line = "  tick " + std::to_string(tick) + " t=" + std::to_string(world->GetTime()) + " ms";
    // Remembers between calls which ids had a character. It starts empty, so the first step
    // reports every character already there as appeared.
    static std::vector<bool> s_seen;
    // Runs to the larger of the two sizes, so that an id lost to a shrunken table is still visited
    // and reported as gone.
    for (unsigned id = 0; id < world->GetTableSize() || id < s_seen.size(); ++id) {
        CAgent* agent = id < world->GetTableSize() ? world->GetAgent(id) : nullptr;
        const bool here = agent && agent->AsChar();
        // New elements start as false, so an id that never held a character prints nothing.
        if (id >= s_seen.size())
            s_seen.resize(id + 1);
        if (here != s_seen[id])
            std::printf("  agent %u %s\n", id, here ? "appeared" : "is gone");
        s_seen[id] = here;
        if (!here)
            continue;
        float at[3];
        agent->AsChar()->GetPosition(at);
        // An asterisk marks an agent under the client's control, as in " | 5* (12.0, 0.0, 0.0)".
        line += " | " + std::to_string(id) + (agent->IsClientControlled() ? "*" : "") + " (" + Number(at[0]) + ", " +
                Number(at[1]) + ", " + Number(at[2]) + ")";
    }
    const AgentDelayEstimator& delay = world->GetEstimator();
    line += " | delay " + std::to_string(delay.currentDelayMs) + " ms (" + std::to_string(delay.delayTicks) + " ticks)";
    std::printf("%s\n", line.c_str());
}

bool UnitDirection(const std::vector<uint32_t>& n, unsigned at, float out[3]) {
    // Directions in whole degrees of yaw.
    const float yaw = static_cast<float>(n[at]) * 3.14159265f / 180.0f;
    // Yaw 0 gives (1, 0, 0) and yaw 90 gives (0, 1, 0), up to rounding. The length is 1, as
    // CWalker::MoveDirection needs.
    out[0] = std::cos(yaw);
    out[1] = std::sin(yaw);
    out[2] = 0.0f;
    return true;
}

}  // namespace

void CharPlayAgentStartup() { AgentMsgChannelStartup(); }

bool CharPlayAgentIsMessage(uint32_t msgId) { return AgentMsgServerDef(msgId) != nullptr; }

uint32_t CharPlayAgentHandled() { return AgentMsgChannelGetReceived(); }

bool CharPlayAgentCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    // *ok starts as whether there is a world, so without one agent-step runs no steps and
    // agent-sent still prints, but both report failure.
    CAgentWorld* world = AgentWorldGet();
    *ok = world != nullptr;
    if (name == "agent-world" && n.empty()) {
        // The name was recognised, so this returns true; *ok is already false.
        if (!world)
            return true;
        // The tool's context is not an interactive one, so its agent
        // context did not take the client's side: it does now, before any
        // agent exists, and its world starts again as a client's. Reports
        // go to the game server; characters walk.
        if (AgentContext* context = AgentContextGet(); context && context->type != CONTEXT_TYPE_CLIENT) {
            // The type changes before the restart because Start is handed this context. A context
            // that is already a client's skips the block, so a repeated agent-world does not
            // restart the world.
            context->type = CONTEXT_TYPE_CLIENT;
            world->Stop();
            world->Start(context, nullptr);
        }
        // The sender, the walkers and the command printer are statics of this tool, so they
        // outlive being attached here. CharPlayAgentStop detaches all three.
        world->SetSender(&s_sender);
        AgentCharSetControllerMaker(&s_walkers);
        CharCliSetOrderManagerHooks(&s_commands);
        s_attached = true;
        std::printf("  agent world %s, tick %u\n", world->IsClient() ? "client" : "not a client", world->GetTick());
    } else if (name == "agent-step" && n.size() == 1) {
        // Each round is one 40 ms step, so agent-step 25 moves the world on by one second.
        for (uint32_t i = 0; world && i < n[0]; ++i)
            Step(world);
    } else if (name == "agent-move" && n.size() == 4) {
        // The controlled character walks: yaw in degrees, speed, duration.
        CAgent* agent = world ? world->GetAgent(world->GetControlledAgentId()) : nullptr;
        // The arguments are agent id, yaw, speed and duration. The id has to be that of the
        // controlled agent: any other is refused before a move is issued.
        CAgentChar* character = agent ? agent->AsChar() : nullptr;
        float direction[3];
        UnitDirection(n, 1, direction);
        *ok = character && character->GetAgentId() == n[0] &&
              character->IssueMoveDirection(direction, direction, static_cast<float>(n[2]), n[3], 0, nullptr);
        std::printf("  local move of %u %s\n", n[0], *ok ? "issued" : "refused");
    } else if (name == "agent-sent" && n.empty()) {
        std::printf("  %u reports sent\n", s_sender.GetSent());
    } else {
        return false;
    }
    return true;
}

void CharPlayAgentStop() {
    if (!s_attached)
        return;
    // The world is looked up again and may be gone by now; the hooks and the controller maker are
    // not reached through it and are cleared either way.
    if (CAgentWorld* world = AgentWorldGet())
        world->SetSender(nullptr);
    CharCliSetOrderManagerHooks(nullptr);
    AgentCharSetControllerMaker(nullptr);
    s_attached = false;
}
