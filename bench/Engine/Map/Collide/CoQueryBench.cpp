// Rays and capsule casts through the collision scene of the test map (hill
// terrain tiles, an obstacle, a prop and a zone) against what a user of the
// kit would write on the same world: Bullet's rayTest with its closest-hit
// callback and convexSweepTest with its closest-hit callback. The scene's
// side also clips the segment to the map, filters by layer and fills the
// hit record (game units, layer, part, shape key, surface).

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

constexpr unsigned QUERIES = 256;

// The kit starts before the map loads and stops after it goes.
struct CKitStarted {
    CKitStarted() { CollideSystemInit(); }
    ~CKitStarted() { CollideSystemQuit(); }
};

struct CQueryWorld : CKitStarted {
    cotest::CollideChunkFixture fixture;
    cotest::CollideMap scene{cotest::WriteCollideMap(&fixture.chunk)};
    cotest::CollideMap* map = &scene;
    std::vector<Coord3f> from, to;  // physics units

    CQueryWorld() {
        std::mt19937 random(25);
        std::uniform_real_distribution<float> x(-6000, -200), y(200, 6000), unit(0, 1);
        for (unsigned i = 0; i < QUERIES; ++i) {
            const Coord3f start = {x(random), y(random), -400 + 200 * unit(random)};
            const Coord3f end = {start.x + 1500 * (unit(random) - 0.5f), start.y + 1500 * (unit(random) - 0.5f),
                                 300 + 200 * unit(random)};
            from.push_back(CollideToPhysics(start));
            to.push_back(CollideToPhysics(end));
        }
    }
    btDiscreteDynamicsWorld* World() { return map->scene->GetWorld()->world; }
};

CQueryWorld& World() {
    static CQueryWorld world;
    return world;
}

btVector3 Bt(const Coord3f& v) { return btVector3(v.x, v.y, v.z); }

void Rays_Vl(benchmark::State& state) {
    CQueryWorld& world = World();
    for (auto _ : state) {
        float sum = 0;
        for (unsigned i = 0; i < QUERIES; ++i) {
            CollideHit hit;
            if (CollideCastRayFirst(world.map->scene, world.from[i], world.to[i], 0, &hit))
                sum += hit.fraction;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void Rays_Peer(benchmark::State& state) {
    CQueryWorld& world = World();
    for (auto _ : state) {
        float sum = 0;
        for (unsigned i = 0; i < QUERIES; ++i) {
            btCollisionWorld::ClosestRayResultCallback callback(Bt(world.from[i]), Bt(world.to[i]));
            world.World()->rayTest(Bt(world.from[i]), Bt(world.to[i]), callback);
            if (callback.hasHit())
                sum += callback.m_closestHitFraction;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void CapsuleCasts_Vl(benchmark::State& state) {
    CQueryWorld& world = World();
    btConvexShape* capsule = world.map->scene->GetCapsuleShape(0.5f, 2.5f);
    for (auto _ : state) {
        float sum = 0;
        for (unsigned i = 0; i < QUERIES; ++i) {
            CollideHit hit;
            if (CollideCastShapeFirst(world.map->scene, capsule, world.from[i], world.to[i], 0, &hit))
                sum += hit.fraction;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void CapsuleCasts_Peer(benchmark::State& state) {
    CQueryWorld& world = World();
    btConvexShape* capsule = world.map->scene->GetCapsuleShape(0.5f, 2.5f);
    const btVector3 lift(0, 0, 1.25f);
    for (auto _ : state) {
        float sum = 0;
        for (unsigned i = 0; i < QUERIES; ++i) {
            const btTransform start(btQuaternion::getIdentity(), Bt(world.from[i]) + lift);
            const btTransform end(btQuaternion::getIdentity(), Bt(world.to[i]) + lift);
            btCollisionWorld::ClosestConvexResultCallback callback(start.getOrigin(), end.getOrigin());
            world.World()->convexSweepTest(capsule, start, end, callback, 0);
            if (callback.hasHit())
                sum += callback.m_closestHitFraction;
        }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(Rays_Vl)->Name("CollideRays/Vl");
BENCHMARK(Rays_Peer)->Name("CollideRays/Peer");
BENCHMARK(CapsuleCasts_Vl)->Name("CollideCapsuleCasts/Vl");
BENCHMARK(CapsuleCasts_Peer)->Name("CollideCapsuleCasts/Peer");
