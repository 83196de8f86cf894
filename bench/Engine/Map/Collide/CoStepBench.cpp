// One fixed step of the collision scene of the test map with 500 dynamic
// colliders flying about, against a bare Bullet step of a world holding the
// same terrain tiles, models and 500 rigid bodies: the scene's side also
// runs each collider's step, its callbacks, its deferred lists and its
// bookkeeping of tracked bodies.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoDynamic.h"
#include "Engine/Map/Collide/CoKit.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

constexpr unsigned COLLIDERS = 500;

struct CKitOn {
    CKitOn() { CollideSystemInit(); }
    ~CKitOn() { CollideSystemQuit(); }
};

// Colliders flying over the hills, turned round at the map's edge.
struct CStepWorld : CKitOn {
    cotest::CollideChunkFixture fixture;
    cotest::CollideMap map{cotest::WriteCollideMap(&fixture.chunk)};
    std::vector<CColliderDynamic*> colliders;

    CStepWorld() {
        std::mt19937 random(500);
        std::uniform_real_distribution<float> x(-6000, -200), y(200, 6000), unit(-1, 1);
        for (unsigned i = 0; i < COLLIDERS; ++i) {
            CColliderDynamic* c = CColliderDynamic::Create(map.scene, {x(random), y(random), -400, 0}, nullptr, 16, 1);
            c->EnterScene();
            c->FlyTo({x(random), y(random), -300 + 100 * unit(random), 0}, 100);
            colliders.push_back(c);
        }
    }
    ~CStepWorld() {
        for (CColliderDynamic* c : colliders)
            c->Release();
    }
};

void Step500_Vl(benchmark::State& state) {
    CStepWorld world;
    for (auto _ : state)
        benchmark::DoNotOptimize(world.map.scene->AdvanceSteps(COLLIDE_STEP_SECONDS));
}

void Step500_Peer(benchmark::State& state) {
    CStepWorld world;
    btDiscreteDynamicsWorld* kit = world.map.scene->GetWorld()->world;
    for (auto _ : state)
        benchmark::DoNotOptimize(kit->stepSimulation(COLLIDE_STEP_SECONDS, 0, COLLIDE_STEP_SECONDS));
}

}  // namespace

BENCHMARK(Step500_Vl)->Name("CollideStep500/Vl");
BENCHMARK(Step500_Peer)->Name("CollideStep500/Peer");
