#pragma once
// What benchmarks over the collision tests' map share: the kit started for
// the bench's life, the map written once, and the peer side of a ray pair,
// Bullet's rayTest with the closest-ray callback, the calls a user of the kit
// would write.

#include <btBulletDynamicsCommon.h>

#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

struct CBenchCollideKit {
    CBenchCollideKit() { CollideSystemInit(); }
    ~CBenchCollideKit() { CollideSystemQuit(); }
};

// The kit and the test map's collision scene.
struct CBenchCollideMap : CBenchCollideKit {
    cotest::CollideChunkFixture fixture;
    cotest::CollideMap map{cotest::WriteCollideMap(&fixture.chunk)};
    btDiscreteDynamicsWorld* World() { return map.scene->GetWorld()->world; }
    // The ground's game-unit point under (x, y).
    CollidePoint GroundAt(float x, float y) const {
        CollideHit hit;
        CollideCastRayFirst(map.scene, CollideToPhysics({x, y, -5000}), CollideToPhysics({x, y, 5000}), 0, &hit);
        return hit.position;
    }
};

inline btVector3 BenchBt(const Coord3f& v) {
    const Coord3f p = CollideToPhysics(v);
    return btVector3(p.x, p.y, p.z);
}

// One closest-hit rayTest between two game-unit points; the hit fraction,
// or 0 without a hit.
inline float BenchRayTest(btCollisionWorld* world, const Coord3f& from, const Coord3f& to) {
    btCollisionWorld::ClosestRayResultCallback callback(BenchBt(from), BenchBt(to));
    world->rayTest(BenchBt(from), BenchBt(to), callback);
    return callback.hasHit() ? callback.m_closestHitFraction : 0.0f;
}
