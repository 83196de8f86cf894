// Characters stepped: 50 characters walking over the test map's hills,
// one scene step of the character controllers against Bullet's kinematic
// character controller doing the same walk on the same world (a capsule
// ghost swept each step with its own recovery). The controller's side also
// runs the state machine, the support check and the body sync of each.

#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <memory>
#include <random>
#include <vector>

#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoChar.h"
#include "Engine/Map/Collide/CoKit.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

// Both benchmarks build their own CCharWorld, place 50 characters at its starts, give each a fixed
// walking direction and time single steps of the same length. The engine's side steps the scene,
// while the peer adds Bullet controllers straight to the Bullet world inside that scene and steps
// that world. Positions carry over from one iteration to the next, so the walk goes on for as long
// as the timing does.
constexpr unsigned CHARACTERS = 50;

// A base class rather than a member, so that the collision system starts before the map in
// CCharWorld is built and quits only after that map is destroyed.
struct CKitUp {
    CKitUp() { CollideSystemInit(); }
    ~CKitUp() { CollideSystemQuit(); }
};

struct CCharWorld : CKitUp {
    cotest::CollideMap map{cotest::WriteCollideMap(nullptr)};
    std::vector<Coord3f> starts, directions;

    CCharWorld() {
        // The fixed seed gives both benchmarks the same starts and directions.
        std::mt19937 random(50);
        std::uniform_real_distribution<float> x(-5800, -400), y(400, 5800), angle(0, 6.2831853f);
        for (unsigned i = 0; i < CHARACTERS; ++i) {
            starts.push_back({x(random), y(random), -400});
            const float a = angle(random);
            directions.push_back({std::cos(a), std::sin(a), 0});
        }
    }
};

void Characters_Vl(benchmark::State& state) {
    CCharWorld world;
    std::vector<CColliderChar*> characters;
    for (unsigned i = 0; i < CHARACTERS; ++i) {
        const Coord3f& s = world.starts[i];
        CColliderChar* c = CColliderChar::Create(world.map.scene, 0, {s.x, s.y, s.z, 0}, 64, 16, 50, nullptr);
        c->EnterScene();
        c->Move(world.directions[i]);
        characters.push_back(c);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(world.map.scene->AdvanceSteps(COLLIDE_STEP_SECONDS));
    for (CColliderChar* c : characters)
        c->Release();
}

void Characters_Peer(benchmark::State& state) {
    CCharWorld world;
    btDiscreteDynamicsWorld* kit = world.map.scene->GetWorld()->world;
    // The second number is the length between the cap centres, so the capsule stands 1.0 + 2 * 0.5
    // = 2 high; raising the ghost by 1 below puts its foot at the start point.
    btCapsuleShapeZ capsule(0.5f, 1.0f);
    std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
    std::vector<std::unique_ptr<btKinematicCharacterController>> controllers;
    for (unsigned i = 0; i < CHARACTERS; ++i) {
        auto ghost = std::make_unique<btPairCachingGhostObject>();
        const Coord3f s = CollideToPhysics(world.starts[i]);
        ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(s.x, s.y, s.z + 1)));
        ghost->setCollisionShape(&capsule);
        ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        ghost->setUserIndex(COLLIDE_LAYER_CHARACTER);
        auto controller = std::make_unique<btKinematicCharacterController>(ghost.get(), &capsule, 0.35f, btVector3(0, 0, 1));
        controller->setGravity(btVector3(0, 0, -40.625f));
        controller->setMaxSlope(50 * 0.017453292f);
        const Coord3f& d = world.directions[i];
        // Bullet takes this as the distance per step, not a velocity, hence the multiplication by
        // the step time.
        controller->setWalkDirection(btVector3(d.x, d.y, 0) * 7.625f * COLLIDE_STEP_SECONDS);
        kit->addCollisionObject(ghost.get(), btBroadphaseProxy::CharacterFilter, btBroadphaseProxy::AllFilter);
        kit->addAction(controller.get());
        ghosts.push_back(std::move(ghost));
        controllers.push_back(std::move(controller));
    }
    // With 0 substeps allowed, Bullet takes one step of exactly the time given instead of saving
    // up fractions.
    for (auto _ : state)
        benchmark::DoNotOptimize(kit->stepSimulation(COLLIDE_STEP_SECONDS, 0, COLLIDE_STEP_SECONDS));
    // The Bullet world keeps plain pointers and outlives the controllers and ghosts, so both must
    // be taken out before the vectors free them.
    for (unsigned i = 0; i < CHARACTERS; ++i) {
        kit->removeAction(controllers[i].get());
        kit->removeCollisionObject(ghosts[i].get());
    }
}

}  // namespace

BENCHMARK(Characters_Vl)->Name("CollideCharacters50/Vl");
BENCHMARK(Characters_Peer)->Name("CollideCharacters50/Peer");
