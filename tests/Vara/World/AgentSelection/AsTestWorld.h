/*
 * Stands in for the game behind the selection's environment interface, so a test can drive the
 * selection without a real world. Tests fill the agent map and the plain fields; the overrides
 * compute each answer from them when called, so a changed field counts from the next query on. The
 * camera, projection and cursor ray share one eye and forward vector and therefore agree with each
 * other. What the selection sends back is only recorded, for the test to compare afterwards.
 */
#pragma once
// A small world for the agent selection: agents by id, a camera at a point
// looking along an axis with a 90-degree pinhole projection, collision rays
// against the agents' spheres and a wall plane, and what the selection told
// the server and the player.

#include <cmath>
#include <map>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Vara/World/AgentSelection/AsContext.h"

namespace astest {

using namespace AgentSelection;

class CTestWorld : public AgentSelection::IAsEnv {
public:
    Coord3f eye{0, 0, -75};
    // Must have unit length and must not be vertical: Project and CursorRay use it unscaled, and
    // Right() needs its x or y part.
    Coord3f forward{1, 0, 0};
    // When false, GetCamera, Project and CursorRay fail and leave their outputs untouched.
    bool haveView = true;
    // Ordered by id, so queries and ray hits list agents in ascending id, whatever order they were
    // added in.
    std::map<uint32_t, AsAgent> agents;
    uint32_t controlled = 0;
    bool spectating = false;
    float weaponRange = 1200;
    // The controlled character has the extended reach's ability.
    bool reachAbility = false;
    // A wall across the x axis at this x blocks rays of the map (0: none).
    float wallX = 0;
    // Extra hits every ray returns.
    std::vector<AsRayHit> extraHits;
    std::map<uint32_t, std::vector<uint32_t>> parts;
    std::vector<uint32_t> sent;
    std::vector<uint32_t> called;
    // Set by the test; CallTarget records into called and does not change this.
    uint32_t calledTarget = 0;
    uint32_t toggles = 0;
    uint32_t rayQueries = 0;

    AsAgent& Add(uint32_t id, uint32_t type, Coord3f at) {
        AsAgent& agent = agents[id];
        // Adding an id again resets it, so state such as a dead life or loot from an earlier case
        // does not carry over.
        agent = AsAgent{};
        agent.id = id;
        agent.type = type;
        agent.position = at;
        agent.height = 150;
        agent.radius = 40;
        return agent;
    }
    // A shown character of the given attitude and target category.
    AsAgent& Character(uint32_t id, Coord3f at, uint32_t attitude, uint32_t category) {
        AsAgent& agent = Add(id, AgentSelection::AGENT_TYPE_CHARACTER, at);
        agent.hasCharacter = true;
        agent.shown = true;
        agent.attitude = attitude;
        agent.category = category;
        return agent;
    }
    AsAgent& Enemy(uint32_t id, Coord3f at) { return Character(id, at, 1, CATEGORY_ENEMY_1); }
    AsAgent& Ally(uint32_t id, Coord3f at) { return Character(id, at, 0, CATEGORY_ALLY_0); }
    AsAgent& Gadget(uint32_t id, Coord3f at, uint32_t attitude) {
        AsAgent& agent = Add(id, AgentSelection::AGENT_TYPE_GADGET, at);
        agent.hasGadget = true;
        agent.attitude = attitude;
        agent.hasHealth = true;
        agent.health = 100;
        agent.gadgetFlags = GADGET_FLAG_ATTACKABLE;
        return agent;
    }

    // The view's axes: right level, up toward -z, both square to forward.
    Coord3f Right() const {
        // Forward turned a quarter in the level plane: (1, 0, 0) gives (0, 1, 0).
        Coord3f r{-forward.y, forward.x, 0};
        r.Normalize(1e-6f);
        return r;
    }
    Coord3f Up() const {
        const Coord3f r = Right();
        // Cross product of right and forward; for forward (1, 0, 0) it gives (0, 0, -1).
        return Coord3f{r.y * forward.z - r.z * forward.y, r.z * forward.x - r.x * forward.z,
                       r.x * forward.y - r.y * forward.x};
    }
    static float Dot(const Coord3f& a, const Coord3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

    bool GetCamera(AsCamera* camera) override {
        if (!haveView)
            return false;
        *camera = AsCamera{eye, forward};
        return true;
    }
    bool Project(const Coord3f& world, Coord3f* screen) override {
        if (!haveView)
            return false;
        const Coord3f rel = world - eye;
        const float depth = Dot(rel, forward);
        // Keeps the division finite near the eye's plane. Points behind keep their negative depth,
        // which mirrors x and y, so callers need the returned depth to tell them apart.
        const float d = std::fabs(depth) > 1e-3f ? depth : 1e-3f;
        *screen = Coord3f{Dot(rel, Right()) / d, Dot(rel, Up()) / d, depth};
        return true;
    }
    bool CursorRay(Coord2f screen, Coord3f* origin, Coord3f* direction) override {
        if (!haveView)
            return false;
        *origin = eye;
        // Undoes Project: a point 100 ahead and 50 to the right projects to x 0.5, and forward
        // plus half of right points back at it.
        Coord3f d = forward + Right() * screen.x + Up() * screen.y;
        d.Normalize(1e-6f);
        *direction = d;
        return true;
    }
    void QueryAgents(const Coord3f& centre, float radius, TArray<uint32_t>* ids) override {
        for (const auto& [id, agent] : agents) {
            const Coord3f d = agent.position - centre;
            // Measured to the agent's position, ignoring its own radius; the boundary counts as
            // inside.
            if (Dot(d, d) <= radius * radius)
                ids->Add(id);
        }
    }
    void QueryAgentFacts(const Coord3f& centre, float radius, TArray<AsAgent>* out) override {
        for (const auto& [id, agent] : agents) {
            const Coord3f d = agent.position - centre;
            if (Dot(d, d) <= radius * radius)
                out->Add(agent);
        }
    }
    bool GetAgent(uint32_t id, AsAgent* agent) override {
        const auto it = agents.find(id);
        if (it == agents.end())
            return false;
        *agent = it->second;
        return true;
    }
    uint32_t ControlledAgent() override { return controlled; }
    bool Spectating() override { return spectating; }
    float WeaponRange() override { return weaponRange; }
    void GadgetParts(uint32_t gadget, TArray<uint32_t>* out) override {
        for (uint32_t id : parts[gadget])
            out->Add(id);
    }
    bool RayHits(const Coord3f& from, const Coord3f& to, uint32_t, TArray<AsRayHit>* hits) override {
        ++rayQueries;
        Coord3f d = to - from;
        float length = 0;
        // A ray without length hits nothing, not even the extra hits, though it is still counted.
        if (!d.Normalize(1e-6f, &length))
            return true;
        // The controlled character's own body is never in the way.
        for (const auto& [id, agent] : agents) {
            if (id == controlled)
                continue;
            // A sphere of the agent's radius around its middle.
            const Coord3f centre{agent.position.x, agent.position.y, agent.position.z - agent.height / 2};
            // Distance to the point nearest the centre, not to where the ray enters the sphere. A
            // centre 150 ahead with radius 40 is hit at 150, and a ray ending at 120 misses it.
            const float t = Dot(centre - from, d);
            const Coord3f off = from + d * t - centre;
            if (t >= 0 && t <= length && Dot(off, off) <= agent.radius * agent.radius)
                hits->Add(AsRayHit{t, from + d * t, Coord3f{-d.x, -d.y, -d.z}, id});
        }
        // A ray parallel to the wall would divide by zero. Agent id 0 in the hit marks the map.
        if (wallX != 0 && std::fabs(d.x) > 1e-6f) {
            const float t = (wallX - from.x) / d.x;
            if (t >= 0 && t <= length)
                hits->Add(AsRayHit{t, from + d * t, Coord3f{-1, 0, 0}, 0});
        }
        // Appended last and unsorted, so hits do not arrive nearest first.
        for (const AsRayHit& hit : extraHits)
            hits->Add(hit);
        return true;
    }
    void SendTarget(uint32_t agentId) override { sent.push_back(agentId); }
    void CallTarget(uint32_t agentId) override { called.push_back(agentId); }
    uint32_t CalledTarget() override { return calledTarget; }
    void ToggleAutoTargeting() override { ++toggles; }
    bool ControlledHasAbility(uint32_t ability) override {
        return reachAbility && ability == AgentSelection::ABILITY_EXTENDED_REACH;
    }
};

}  // namespace astest
