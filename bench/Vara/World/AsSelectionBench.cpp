// The agent selection's frame: Advance over 500 agents around the camera
// (the auto turn and the hover turn), against the floor: a plain loop over a
// std::vector of the same agents computing the same two scores and keeping
// the best of each. And the cursor pick through the collision test map
// (every hit of the ray, sorted, the first that counts), against Bullet's own
// rayTest with the all-hits callback, the calls a user of the kit would
// write.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/Support/BenchCollide.h"
#include "tests/Vara/World/AgentSelection/AsTestWorld.h"

namespace {

using namespace astest;

constexpr unsigned AGENTS = 500;

// Agents on a spiral in front of the camera, every third an ally.
void Populate(CTestWorld& world) {
    world.controlled = 1;
    world.Character(1, Coord3f{-50, 0, 0}, 3, 0);
    for (unsigned i = 0; i < AGENTS; ++i) {
        const float angle = 0.37f * static_cast<float>(i), distance = 150 + 7.0f * static_cast<float>(i);
        const Coord3f at{distance * std::cos(angle * 0.5f), distance * std::sin(angle * 0.5f), 0};
        if (i % 3)
            world.Enemy(100 + i, at);
        else
            world.Ally(100 + i, at);
    }
}

void AdvanceOwn(benchmark::State& state) {
    CTestWorld world;
    Populate(world);
    CContext context;
    context.SetEnv(&world);
    context.Activate();
    context.SetCursorPosition(0.1f, 0.05f);
    for (auto _ : state) {
        context.Advance(0.016f);
        benchmark::DoNotOptimize(context.GetAutoSelection());
        benchmark::DoNotOptimize(context.GetHoverSelection());
    }
    context.Deactivate();
}

// The floor: both scores of every agent straight from a vector, the camera
// and projection inlined.
void AdvanceFloor(benchmark::State& state) {
    CTestWorld world;
    Populate(world);
    std::vector<AsAgent> agents;
    for (const auto& [id, agent] : world.agents)
        if (id != world.controlled)
            agents.push_back(agent);
    const Coord3f eye = world.eye;
    const Coord2f cursor{0.1f, 0.05f};
    const auto project = [&](const Coord3f& p, Coord3f* s) {
        const Coord3f rel = p - eye;
        const float d = std::max(rel.x, 1e-3f);
        *s = Coord3f{rel.y / d, -rel.z / d, rel.x};
    };
    bool autoTurn = true;
    for (auto _ : state) {
        uint32_t best = 0;
        float bestScore = 0;
        for (const AsAgent& a : agents) {
            float score = 0;
            if (autoTurn) {
                const float dx = a.position.x - eye.x, dy = a.position.y - eye.y;
                const float dist = std::sqrt(dx * dx + dy * dy), range = a.radius + 1200;
                if (dist > 0 && dist <= range) {
                    const float close = std::max(0.0f, (168 - dist) / 168);
                    const float angle = std::acos(std::clamp(dx / dist, -1.0f, 1.0f));
                    const float cone = (1.0471976f - angle) / 1.0471976f;
                    const float far = std::max(0.0f, 1 - dist / (range / 0.100000024f));
                    const float w = (far - close) * (angle < 1.0471976f ? cone * cone : 0) + close;
                    Coord3f s;
                    project(a.position, &s);
                    const bool visible = w > 0 && s.z > 0 && s.x >= -1 && s.x < 1 && s.y >= -1 && s.y < 1;
                    const float shape = 0.8f + 0.19999999f * (1 - (1 - close) * (1 - close));
                    score = visible ? shape * (a.category == 7 ? 1.0f : 0.5f) * w : 0;
                    score = score < 0.3f ? 0 : score;
                }
            }
            else {
                Coord3f b, t;
                project(a.position, &b);
                project(Coord3f{a.position.x, a.position.y, a.position.z - a.height}, &t);
                const float sx = t.x - b.x, sy = t.y - b.y, len2 = sx * sx + sy * sy;
                const float u = std::clamp(len2 > 0 ? ((cursor.x - b.x) * sx + (cursor.y - b.y) * sy) / len2 : 0, 0.0f, 1.0f);
                const float ex = b.x + u * sx - cursor.x, ey = b.y + u * sy - cursor.y, e = ex * ex + ey * ey;
                const float depth = (b.z + t.z) / 2;
                const float limit = (4000 - std::min(depth, 4000.0f)) / 4000 * 0.19f + 0.01f;
                score = e < limit * limit ? std::max(0.0f, (0.04f - e) / 0.04f) : 0;
            }
            if (score > bestScore) {
                best = a.id;
                bestScore = score;
            }
        }
        autoTurn = !autoTurn;
        benchmark::DoNotOptimize(best);
    }
}

// The selection's world over the collision test map: rays through the map's
// scene, no agents in the way.
class CMapWorld : public CTestWorld {
public:
    explicit CMapWorld(CCollideScene* scene) : m_scene(scene) {}
    bool RayHits(const Coord3f& from, const Coord3f& to, uint32_t mask, TArray<AsRayHit>* hits) override {
        TArray<CollideHit> found;
        CollideCastRayAll(m_scene, CollideToPhysics(from), CollideToPhysics(to), mask, &found);
        Coord3f d = to - from;
        d.Normalize(1e-6f);
        for (const CollideHit& hit : found)
            hits->Add(AsRayHit{hit.distance, from + d * hit.distance, hit.normal, 0});
        return true;
    }

private:
    CCollideScene* m_scene;
};

CBenchCollideMap& Map() {
    static CBenchCollideMap map;
    return map;
}

// The camera above the map's ground looking down and ahead.
void AimAtMap(CTestWorld& world) {
    const CollidePoint ground = Map().GroundAt(-3000, 3000);
    world.eye = Coord3f{-3600, 3000, ground.z - 400};
    world.forward = Coord3f{0.8f, 0, 0.6f};
}

void PickOwn(benchmark::State& state) {
    CMapWorld world(Map().map.scene);
    AimAtMap(world);
    world.Character(1, Coord3f{-50, 0, 0}, 3, 0);
    world.controlled = 1;
    CContext context;
    context.SetEnv(&world);
    context.Activate();
    context.SetCursorPosition(0.1f, 0.05f);
    for (auto _ : state) {
        context.InvalidateCursorPick();
        benchmark::DoNotOptimize(context.PickAtCursor().hit);
    }
    if (!context.PickAtCursor().hit)
        state.SkipWithError("the pick missed the map");
    context.Deactivate();
}

void PickBullet(benchmark::State& state) {
    CTestWorld world;
    AimAtMap(world);
    Coord3f origin, direction;
    world.CursorRay(Coord2f{0.1f, 0.05f}, &origin, &direction);
    const Coord3f end = origin + direction * AgentSelection::PICK_RAY_LENGTH;
    btCollisionWorld* bullet = Map().World();
    bool hit = false;
    for (auto _ : state) {
        btCollisionWorld::AllHitsRayResultCallback callback(BenchBt(origin), BenchBt(end));
        bullet->rayTest(BenchBt(origin), BenchBt(end), callback);
        // The nearest of every hit, as the pick takes it.
        int nearest = -1;
        for (int i = 0; i < callback.m_hitFractions.size(); ++i)
            if (nearest < 0 || callback.m_hitFractions[i] < callback.m_hitFractions[nearest])
                nearest = i;
        hit = nearest >= 0;
        benchmark::DoNotOptimize(hit);
    }
    if (!hit)
        state.SkipWithError("the ray missed the map");
}

}  // namespace

BENCHMARK(AdvanceOwn)->Name("AsAdvance500/VsFloor/Vl");
BENCHMARK(AdvanceFloor)->Name("AsAdvance500/VsFloor/Peer");
BENCHMARK(PickOwn)->Name("AsCursorPick/VsBulletRayTest/Vl");
BENCHMARK(PickBullet)->Name("AsCursorPick/VsBulletRayTest/Peer");
