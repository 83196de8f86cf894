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

// The terrain's triangles under 64 decal-sized boxes (radius 150), in the
// world: the scene's query also turns them into game units; the peer asks
// the broadphase and each height field for the same triangles and takes
// them to the world through the body's transform, in physics units.
constexpr unsigned BOXES = 64;
constexpr float BOX_RADIUS = 150;

struct CPeerTriangles final : btTriangleCallback {
    void processTriangle(btVector3* corners, int, int) override {
        for (int i = 0; i < 3; ++i)
            out->push_back(transform * corners[i]);
    }
    btTransform transform;
    std::vector<btVector3>* out;
};

struct CPeerBodies final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        bodies->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<const btCollisionObject*>* bodies;
};

void Triangles_Vl(benchmark::State& state) {
    CQueryWorld& world = World();
    TArray<Coord3f> triangles;
    const uint32_t terrain = CollideLayerBit(COLLIDE_LAYER_TERRAIN);
    for (auto _ : state) {
        uint32_t count = 0;
        for (unsigned i = 0; i < BOXES; ++i) {
            triangles.Clear();
            const Coord3f centre = CollideFromPhysics(world.to[i]);
            count += CollideCollectTriangles(world.map->scene, centre, {BOX_RADIUS, BOX_RADIUS, 400}, terrain,
                                             &triangles);
        }
        benchmark::DoNotOptimize(count);
    }
}

void Triangles_Peer(benchmark::State& state) {
    CQueryWorld& world = World();
    std::vector<btVector3> triangles;
    std::vector<const btCollisionObject*> bodies;
    CPeerTriangles sink;
    sink.out = &triangles;
    CPeerBodies found;
    found.bodies = &bodies;
    const float r = BOX_RADIUS / COLLIDE_UNITS, h = 400 / COLLIDE_UNITS;
    for (auto _ : state) {
        size_t count = 0;
        for (unsigned i = 0; i < BOXES; ++i) {
            triangles.clear();
            bodies.clear();
            const btVector3 centre = Bt(world.to[i]), half(r, r, h);
            world.World()->getBroadphase()->aabbTest(centre - half, centre + half, found);
            for (const btCollisionObject* body : bodies) {
                if (body->getUserIndex() != static_cast<int>(COLLIDE_LAYER_TERRAIN) ||
                    !body->getCollisionShape()->isConcave())
                    continue;
                const btVector3 local = body->getWorldTransform().invXform(centre);
                sink.transform = body->getWorldTransform();
                static_cast<const btConcaveShape*>(body->getCollisionShape())
                    ->processAllTriangles(&sink, local - half, local + half);
            }
            count += triangles.size() / 3;
        }
        benchmark::DoNotOptimize(count);
    }
}

}  // namespace

BENCHMARK(Triangles_Vl)->Name("CollideTriangles/Vl");
BENCHMARK(Triangles_Peer)->Name("CollideTriangles/Peer");
BENCHMARK(Rays_Vl)->Name("CollideRays/Vl");
BENCHMARK(Rays_Peer)->Name("CollideRays/Peer");
BENCHMARK(CapsuleCasts_Vl)->Name("CollideCapsuleCasts/Vl");
BENCHMARK(CapsuleCasts_Peer)->Name("CollideCapsuleCasts/Peer");
