// A sphere query over 5,000 agents in the world, against the brute-force
// loop a caller would otherwise write: every position tested against the
// sphere, the hits gathered. The world adds the category mask and the
// visibility test per agent, and reads positions through each agent's
// collider; the floor pair's loop does the same over a vector of agents.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"

namespace {

// Times sphere queries three ways over the same random field: the world's QuerySphere, a loop over
// bare positions, and a loop that also asks each agent for its category, visibility and collider
// position. Places and Centres use fixed seeds, so the variants see equal data. CPlacedWorld
// builds the world and its agents before the timed loop and tears them down after it. A round
// clears its hit list, takes the next of 64 centres and gathers the hits.
constexpr unsigned AGENTS = 5000;
constexpr float FIELD = 4000.0f;
constexpr float RADIUS = 400.0f;

class CPlacedCollider final : public IAgentCollider {
public:
    // The collider lives in CPlacedWorld's vector, so nothing is freed here; the owner is told to
    // finish its destruction.
    void Release(CAgent* owner) override { owner->FinishDestroy(); }
    void SetQueryBox(const float[3], uint32_t) override {}
    void RemoveQueryBox() override {}
    void GetPosition(float out[3]) const override { out[0] = at[0], out[1] = at[1], out[2] = at[2]; }
    float at[3] = {};
};

class CPlacedAgent final : public CAgent {
public:
    CPlacedAgent(CAgentWorld* world, uint32_t id, CPlacedCollider* collider)
        : CAgent(world, id, 1, AGENT_CATEGORY_DYNAMIC, 0, 0, 1.0f) {
        (void)FinishConstruction(collider, nullptr);
        const float box[3] = {1, 1, 1};
        EnterWorld(box, 0);
        Reveal();
    }
};

std::vector<CPlacedCollider> Places() {
    std::mt19937 random(68);
    std::uniform_real_distribution<float> coordinate(0.0f, FIELD);
    std::vector<CPlacedCollider> places(AGENTS);
    // Heights are scaled to a tenth, so the agents fill a slab 4000 by 4000 wide and 400 high.
    for (CPlacedCollider& place : places)
        place.at[0] = coordinate(random), place.at[1] = coordinate(random), place.at[2] = coordinate(random) * 0.1f;
    return places;
}

std::vector<float> Centres() {
    std::mt19937 random(69);
    std::uniform_real_distribution<float> coordinate(0.0f, FIELD);
    // Three floats per centre. Heights here span the full field, so a centre above 800 is more
    // than RADIUS from the slab's top at 400 and finds nothing.
    std::vector<float> centres(3 * 64);
    for (float& c : centres)
        c = coordinate(random);
    return centres;
}

// A client world holding the placed agents, entered and revealed.
struct CPlacedWorld {
    PropContext* prop;
    CAgentWorld* world;
    // Agents hold pointers into this vector, so it must not grow or move once they are made. As a
    // member it outlives the destructor's body, where the context is destroyed.
    std::vector<CPlacedCollider> places = Places();
    std::vector<CAgent*> agents;
    CPlacedWorld() {
        // The comma expression gives the static a value, so AgentStartup runs once per process
        // however many worlds are built.
        static const bool started = (AgentStartup(), true);
        (void)started;
        prop = PropContextCreate(PROP_CONTEXT_CLIENT);
        PropContextSet(prop);
        world = AgentWorldGet();
        world->Start(AgentContextGet(), nullptr);
        for (unsigned i = 0; i < AGENTS; ++i)
            agents.push_back(MemNew<CPlacedAgent>(AgentMemCategory(), world, i + 1, &places[i]));
    }
    ~CPlacedWorld() {
        world->Stop();
        PropContextSet(nullptr);
        PropContextDestroy(prop);
    }
};

void QuerySphere_Vl(benchmark::State& state) {
    CPlacedWorld placed;
    CAgentWorld* world = placed.world;
    const std::vector<float> centres = Centres();
    TArray<CAgent*> hits(256);
    unsigned next = 0;
    for (auto _ : state) {
        hits.Clear();
        // Query 65 wraps to centre 1, which starts at float 3. The unsigned counter may overflow
        // freely, since 2^32 is a multiple of 64.
        world->QuerySphere(&centres[3 * (next++ % 64)], RADIUS, 1u << AGENT_CATEGORY_DYNAMIC, &hits);
        benchmark::DoNotOptimize(hits.Data());
    }
    // Items are agents considered, so one query counts as 5,000.
    state.SetItemsProcessed(int64_t(state.iterations()) * AGENTS);
}

void QuerySphere_Floor(benchmark::State& state) {
    const std::vector<CPlacedCollider> places = Places();
    std::vector<const CPlacedCollider*> agents;
    for (const CPlacedCollider& place : places)
        agents.push_back(&place);
    const std::vector<float> centres = Centres();
    std::vector<const CPlacedCollider*> hits;
    hits.reserve(256);
    unsigned next = 0;
    for (auto _ : state) {
        hits.clear();
        const float* c = &centres[3 * (next++ % 64)];
        for (const CPlacedCollider* agent : agents) {
            const float dx = agent->at[0] - c[0], dy = agent->at[1] - c[1], dz = agent->at[2] - c[2];
            // Squares are compared to spare a root: offsets 240, 320, 0 give 160000, equal to 400
            // squared, and still count as a hit.
            if (dx * dx + dy * dy + dz * dz <= RADIUS * RADIUS)
                hits.push_back(agent);
        }
        benchmark::DoNotOptimize(hits.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * AGENTS);
}

// The same loop over the same agents, doing per agent what the query
// must: its category and visibility, and its position asked of its
// collider.
void QuerySphere_Least(benchmark::State& state) {
    CPlacedWorld placed;
    const std::vector<CAgent*>& agents = placed.agents;
    const std::vector<float> centres = Centres();
    std::vector<CAgent*> hits;
    hits.reserve(256);
    unsigned next = 0;
    for (auto _ : state) {
        hits.clear();
        const float* c = &centres[3 * (next++ % 64)];
        for (CAgent* agent : agents) {
            // Tested before the position is fetched, so a rejected agent costs no virtual
            // GetPosition call.
            if (agent->GetCategory() != AGENT_CATEGORY_DYNAMIC || !agent->IsVisibleInWorld())
                continue;
            float at[3];
            agent->GetCollider()->GetPosition(at);
            const float dx = at[0] - c[0], dy = at[1] - c[1], dz = at[2] - c[2];
            if (dx * dx + dy * dy + dz * dz <= RADIUS * RADIUS)
                hits.push_back(agent);
        }
        benchmark::DoNotOptimize(hits.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * AGENTS);
}

}  // namespace

BENCHMARK(QuerySphere_Vl)->Name("AgentQuerySphere5k/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(QuerySphere_Floor)->Name("AgentQuerySphere5k/Peer")->Unit(benchmark::kMicrosecond);
// QuerySphere_Vl is registered again under a second name, so that the fuller loop has a partner
// too.
BENCHMARK(QuerySphere_Vl)->Name("AgentQuerySphereVsFloor5k/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(QuerySphere_Least)->Name("AgentQuerySphereVsFloor5k/Peer")->Unit(benchmark::kMicrosecond);
