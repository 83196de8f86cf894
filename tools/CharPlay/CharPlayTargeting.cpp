// vl2-charplay's targeting steps over the agent selection.

#include "tools/CharPlay/CharPlayTargeting.h"

#include <cstdarg>

#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/World/AgentSelection/AsTestWorld.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace AgentSelection;

// Drives the agent selection from script steps and prints what it reports. CharPlayTargetingCall
// matches a step by name and number count, then works on the shared selection context; the context
// asks CPlayWorld for agents, rays and the called target, and tells CPrinter about each selection
// change. The step target-world must come first: it creates s_world, which the camera and
// target-where steps require. CharPlayTargetingStop undoes that setup, after which target-world
// can run again.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("target", format, args);
    va_end(args);
}

// The script's world: the camera and its projection of the test world, the
// agents and characters of the model, rays against the agents' spheres.
class CPlayWorld final : public astest::CTestWorld {
public:
    // Walks the agent table from id 1, since 0 stands for no agent here, and appends ids without
    // clearing the list. Distances are compared squared, and an agent exactly at the radius
    // counts. Without a world nothing is added.
    void QueryAgents(const Coord3f& centre, float radius, TArray<uint32_t>* ids) override {
        CAgentWorld* world = chartest::World();
        for (unsigned id = 1; world && id < world->GetTableSize(); ++id) {
            AsAgent agent;
            if (!GetAgent(id, &agent))
                continue;
            const Coord3f d = agent.position - centre;
            if (Dot(d, d) <= radius * radius)
                ids->Add(id);
        }
    }
    // The same walk, the facts kept.
    void QueryAgentFacts(const Coord3f& centre, float radius, TArray<AsAgent>* agents) override {
        CAgentWorld* world = chartest::World();
        for (unsigned id = 1; world && id < world->GetTableSize(); ++id) {
            AsAgent agent;
            if (!GetAgent(id, &agent))
                continue;
            const Coord3f d = agent.position - centre;
            if (Dot(d, d) <= radius * radius)
                agents->Add(agent);
        }
    }
    // Fills *out only on success: an id without a character body returns false and leaves it
    // untouched. A body whose client character is not finalized yet still succeeds, but with
    // position and size only and hasCharacter left at its default.
    bool GetAgent(uint32_t id, AsAgent* out) override {
        CAgentWorld* world = chartest::World();
        CAgent* agent = world ? world->GetAgent(id) : nullptr;
        CAgentChar* body = agent ? agent->AsChar() : nullptr;
        CharClient::CContext* characters = CharClientContext();
        CharClient::CCharacter* character = characters ? characters->CharacterFindFinalized(id) : nullptr;
        if (!body)
            return false;
        *out = AsAgent{};
        float p[3];
        body->GetPosition(p);
        out->id = id;
        out->type = AGENT_TYPE_CHARACTER;
        out->position = Coord3f{p[0], p[1], p[2]};
        // Every agent gets the same size, so ray results depend on position alone: a sphere of
        // radius 40 centred 75 from the position.
        out->height = 150;
        out->radius = 40;
        if (!character)
            return true;
        out->hasCharacter = true;
        out->shown = true;
        out->attitude = characters->GetAttitudeToward(agent);
        out->category = characters->GetAgentRelation(agent);
        out->player = character->IsPlayer();
        out->charFlags = character->GetFlags();
        // Downed is tested before dead, so a character reporting both counts as downed.
        out->life = character->IsDowned() ? LIFE_DOWNED : character->IsDead() ? LIFE_DEAD : LIFE_ALIVE;
        return true;
    }
    uint32_t ControlledAgent() override {
        const CharClient::CCharacter* character = CharClientContext()->GetControlledCharacter();
        return character ? character->GetAgentId() : 0;
    }
    // Tests the ray against one sphere per agent, leaving out the controlled one. Hits come in id
    // order, not by distance, and the result is true even with no hits.
    bool RayHits(const Coord3f& from, const Coord3f& to, uint32_t, TArray<AsRayHit>* hits) override {
        Coord3f d = to - from;
        float length = 0;
        // A ray of no length has no direction to test along, so it ends here with no hits.
        if (!d.Normalize(1e-6f, &length))
            return true;
        TArray<uint32_t> ids;
        // The query measures to agent positions, not sphere centres, so the extra 100 lets in
        // agents standing past the ray's end whose sphere still reaches it.
        QueryAgents(from, length + 100, &ids);
        for (uint32_t id : ids) {
            AsAgent agent;
            if (id == ControlledAgent() || !GetAgent(id, &agent))
                continue;
            const Coord3f centre{agent.position.x, agent.position.y, agent.position.z - agent.height / 2};
            // With d of length 1, t is the distance along the ray to the point nearest the centre.
            // That point is reported as the hit, not the place where the ray enters the sphere.
            // For example, a centre 300 ahead and 30 aside gives t = 300 and a squared offset of
            // 900, within 40 * 40 = 1600.
            const float t = Dot(centre - from, d);
            const Coord3f off = from + d * t - centre;
            if (t >= 0 && t <= length && Dot(off, off) <= agent.radius * agent.radius)
                hits->Add(AsRayHit{t, from + d * t, Coord3f{-d.x, -d.y, -d.z}, id});
        }
        return true;
    }
    // As the client sends it: request 163 with the agent id.
    void SendTarget(uint32_t agentId) override {
        Print("request 163 for agent %u", agentId);
        CharRequestSend(CharMsgCli163{163, agentId});
    }
    // Sets the target on the controlled player, from which CalledTarget reads it back; without a
    // player nothing happens and CalledTarget answers 0.
    void CallTarget(uint32_t agentId) override {
        if (CharClient::CPlayer* player = CharClientContext()->GetControlledPlayer())
            player->SetTarget(agentId);
    }
    uint32_t CalledTarget() override {
        const CharClient::CPlayer* player = CharClientContext()->GetControlledPlayer();
        return player ? player->GetTargetAgentId() : 0;
    }
};

// The callbacks receive only the previous id and ask the context for the current one, so a line
// such as "target 7, was 0" relies on the context having stored the new value before it notifies.
class CPrinter final : public IAgentSelectionNotify {
public:
    void OnActionChaseSelectionChanged(uint32_t p) override { Say("action chase", p, Context()->GetActionChaseSelection()); }
    void OnTargetChanged(uint32_t p) override { Say("target", p, Context()->GetTarget()); }
    void OnAutoSelectionChanged(uint32_t p) override { Say("auto", p, Context()->GetAutoSelection()); }
    void OnCombatSelectionChanged(uint32_t p) override { Say("combat", p, Context()->GetCombatSelection()); }
    void OnHoverSelectionChanged(uint32_t p) override { Say("hover", p, Context()->GetHoverSelection()); }
    void OnInteractionSelectionChanged(uint32_t p) override {
        Say("interaction", p, Context()->GetInteractionSelection());
    }
    void OnLockedSelectionChanged(uint32_t p) override { Say("locked", p, Context()->GetLockedSelection()); }
    void OnSkillTargetSelectionChanged(uint32_t p) override {
        Say("skill target", p, Context()->GetSkillTargetSelection());
    }
    static CContext* Context() { return AgentSelectionContext(); }

private:
    static void Say(const char* what, uint32_t previous, uint32_t now) {
        Print("%s %u, was %u", what, now, previous);
    }
};

// Doubles as the flag that targeting has started: null before target-world and after
// CharPlayTargetingStop.
CPlayWorld* s_world = nullptr;
CPrinter s_printer;

// Script numbers are unsigned: coordinates are given plus 10000, the
// cursor's in thousandths plus 1000.
float Coordinate(uint32_t n) { return static_cast<float>(n) - 10000; }
// For example, 1250 becomes 0.25 and 750 becomes -0.25; 1000 is the middle.
float Cursor(uint32_t n) { return (static_cast<float>(n) - 1000) / 1000; }

}  // namespace

// Writes *ok only in the camera and target-where steps; the others leave the caller's value. A
// known name with the wrong count of numbers, or one needing s_world before target-world, returns
// false like an unknown name.
bool CharPlayTargetingCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    CContext* context = AgentSelectionContext();
    if (name == "target-world" && n.empty()) {
        if (!s_world) {
            s_world = new CPlayWorld();
            context->SetEnv(s_world);
            context->RegisterNotify(&s_printer);
            context->Activate();
        }
    }
    else if (name == "target-camera" && n.size() == 6 && s_world) {
        s_world->eye = Coord3f{Coordinate(n[0]), Coordinate(n[1]), Coordinate(n[2])};
        // The last three numbers are a point to look at, not a direction. If it coincides with the
        // eye there is no direction and the step fails.
        Coord3f forward = Coord3f{Coordinate(n[3]), Coordinate(n[4]), Coordinate(n[5])} - s_world->eye;
        *ok = forward.Normalize(1e-6f);
        s_world->forward = forward;
    }
    else if (name == "target-place" && n.size() == 3) {
        chartest::SetPosition(chartest::World() ? chartest::World()->GetAgent(n[0]) : nullptr, Coordinate(n[1]),
                              Coordinate(n[2]));
    }
    else if (name == "target-cursor" && n.size() == 2)
        context->SetCursorPosition(Cursor(n[0]), Cursor(n[1]));
    else if (name == "target-press" && n.size() == 1) {
        Print("action %u pressed", n[0]);
        context->OnActionPressed(n[0]);
    }
    else if (name == "target-release" && n.size() == 1) {
        Print("action %u released", n[0]);
        context->OnActionReleased(n[0]);
    }
    else if (name == "target-frames" && n.size() == 1) {
        // Each frame is 16 ms, so 60 frames advance the selection by 0.96 s.
        for (uint32_t i = 0; i < n[0]; ++i)
            context->Advance(0.016f);
    }
    else if (name == "target-where" && n.size() == 1 && s_world) {
        AsAgent agent;
        Coord3f screen{0, 0, 0};
        *ok = s_world->GetAgent(n[0], &agent);
        s_world->Project(agent.position, &screen);
        Print("agent %u at (%.0f, %.0f, %.0f), on the screen at (%.3f, %.3f), category %u", n[0],
              static_cast<double>(agent.position.x), static_cast<double>(agent.position.y),
              static_cast<double>(agent.position.z), static_cast<double>(screen.x), static_cast<double>(screen.y),
              agent.category);
    }
    else if (name == "target-state" && n.empty()) {
        const AsPick& pick = context->PickAtCursor();
        Print("state: target %u, locked %u, auto %u, hover %u, combat %u, pick %s %u", context->GetTarget(),
              context->GetLockedSelection(), context->GetAutoSelection(), context->GetHoverSelection(),
              context->GetCombatSelection(), pick.hit ? "hits" : "misses", pick.agent);
    }
    else
        return false;
    return true;
}

void CharPlayTargetingStop() {
    if (!s_world)
        return;
    CContext* context = AgentSelectionContext();
    // The printer leaves first, so changes made while deactivating are not printed. The
    // environment is cleared before the delete, so the context does not keep a pointer to a dead
    // world.
    context->UnregisterNotify(&s_printer);
    context->Deactivate();
    context->SetEnv(nullptr);
    delete s_world;
    s_world = nullptr;
}
