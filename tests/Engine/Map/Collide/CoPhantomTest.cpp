/*
 * Checks what a collider's owner is told when other bodies enter or leave the box of its
 * visibility phantom. The first test moves kinematic spheres and steps the scene, so the overlaps
 * come from the world itself. The second calls the phantom's overlap methods by hand and flushes
 * in between, so that what is pending can be counted before it settles. Map and log are declared
 * before the colliders in both tests, so the colliders are destroyed while the scene and the owner
 * they refer to still exist.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoPhantom.h"
#include "Engine/Map/Collide/CoScene.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

class CollidePhantomTest : public cotest::CollideTest {};

struct SeenLog final : IColliderNotify {
    std::vector<std::string> lines;
    const CCollider* named[2] = {};
    void OnColliderNotify(const ColliderNotifyRecord& record) override {
        // Records of other kinds are dropped, so entering or waking leaves no line. The colliders
        // must be put in named before they can be seen, or they read as "?".
        if (record.kind == COLLIDER_NOTIFY_VISIBLE || record.kind == COLLIDER_NOTIFY_INVISIBLE)
            lines.push_back(std::string(record.kind == COLLIDER_NOTIFY_VISIBLE ? "sees " : "lost ") +
                            (record.other == named[0] ? "a" : record.other == named[1] ? "b" : "?"));
    }
};

// A kinematic sphere collider that the test moves.
class CMovingCollider final : public CCollider {
public:
    CMovingCollider(CCollideScene* scene, IColliderNotify* owner, uint32_t layer, const btVector3& at)
        : CCollider(COLLIDER_TYPE_DYNAMIC, scene, owner), m_shape(0.5f), m_body(0, nullptr, &m_shape) {
        m_body.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        // Zero mass already makes the body static for Bullet; the kinematic flag is added so that
        // it can be moved by setting its transform.
        m_body.setCollisionFlags(m_body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        m_body.setActivationState(DISABLE_DEACTIVATION);
        SetBody(&m_body, layer);
    }
    // The shape and the body are members and die before the base class destructor runs, so phantom
    // and body are taken off the collider here, while both still exist.
    ~CMovingCollider() override {
        if (GetVisibilityPhantom())
            DestroyVisibilityPhantom();
        Shutdown();
        ClearBody();
    }
    void Step(float, uint32_t) override {}
    void MoveTo(const btVector3& at) {
        m_body.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        // Setting the transform alone leaves the old box in the broadphase; this brings it to the
        // new place at once.
        GetScene()->GetWorld()->world->updateSingleAabb(&m_body);
    }

private:
    // Declared before the body, which points to it: members are built in this order and destroyed
    // in reverse.
    btSphereShape m_shape;
    btRigidBody m_body;
};

TEST_F(CollidePhantomTest, OwnersHearWhoComesIntoAndGoesOutOfThePhantom) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    SeenLog log;
    CMovingCollider watcher(map.scene, &log, COLLIDE_LAYER_CHARACTER, btVector3(0, 50, 0));
    CMovingCollider a(map.scene, nullptr, COLLIDE_LAYER_DYNAMIC, btVector3(20, 50, 0));
    CMovingCollider b(map.scene, nullptr, COLLIDE_LAYER_KEYFRAMED_MODEL, btVector3(1, 50, 0));
    log.named[0] = &a, log.named[1] = &b;
    for (CMovingCollider* collider : {&watcher, &a, &b}) {
        collider->EnterScene();
        collider->Wake();
    }
    // Layer 3 only: b (layer 4) is never seen, nor the watcher's own body.
    watcher.CreateVisibilityPhantom(CollideLayerBit(COLLIDE_LAYER_DYNAMIC) | CollideLayerBit(COLLIDE_LAYER_CHARACTER),
                                    {5, 5, 5});
    // One fixed step. a is 20 units off and b is filtered by layer although it is only one unit
    // away.
    map.scene->AdvanceSteps(0.04f);
    EXPECT_TRUE(log.lines.empty());
    a.MoveTo(btVector3(2, 50, 0));
    map.scene->AdvanceSteps(0.04f);
    EXPECT_EQ(log.lines, std::vector<std::string>{"sees a"});
    TArray<CCollider*> visible;
    // This mask holds collider types, unlike the phantom's, which holds layers.
    watcher.GetVisibleColliders(1u << COLLIDER_TYPE_DYNAMIC, &visible);
    ASSERT_EQ(visible.Count(), 1u);
    EXPECT_EQ(visible[0], &a);
    a.MoveTo(btVector3(20, 50, 0));
    map.scene->AdvanceSteps(0.04f);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"sees a", "lost a"}));
    // Leaving the scene is told at once.
    a.MoveTo(btVector3(2, 50, 0));
    map.scene->AdvanceSteps(0.04f);
    a.LeaveScene();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"sees a", "lost a", "sees a", "lost a"}));
}

TEST_F(CollidePhantomTest, ComingAndGoingBetweenTwoFlushesTellsNothing) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    SeenLog log;
    CMovingCollider watcher(map.scene, &log, COLLIDE_LAYER_CHARACTER, btVector3(0, 50, 0));
    CMovingCollider a(map.scene, nullptr, COLLIDE_LAYER_DYNAMIC, btVector3(20, 50, 0));
    log.named[0] = &a;
    watcher.EnterScene();
    a.EnterScene();
    // The mask lets every layer in, so a body refused further down is refused for another reason.
    watcher.CreateVisibilityPhantom(~0u, {5, 5, 5});
    CVisibilityPhantom* phantom = watcher.GetVisibilityPhantom();
    // In and out: the addition is taken back.
    phantom->OnOverlapAdded(a.GetBody());
    EXPECT_EQ(phantom->GetPendingAdded(), 1u);
    phantom->OnOverlapRemoved(a.GetBody());
    EXPECT_EQ(phantom->GetPendingAdded(), 0u);
    // Settled, then out and back in: the removal is taken back.
    phantom->OnOverlapAdded(a.GetBody());
    // The flush turns the pending addition into a settled one and tells the owner, which gives the
    // single line expected below.
    watcher.FlushVisibility();
    phantom->OnOverlapRemoved(a.GetBody());
    EXPECT_EQ(phantom->GetPendingRemoved(), 1u);
    phantom->OnOverlapAdded(a.GetBody());
    // The removal and the addition have cancelled out, so this flush has nothing to tell and a
    // stays settled.
    watcher.FlushVisibility();
    EXPECT_EQ(log.lines, std::vector<std::string>{"sees a"});
    EXPECT_EQ(phantom->GetSettledCount(), 1u);
    // Static models and layer 0 are not seen.
    cotest::CollideChunkFixture fixture;
    btCollisionObject ground;
    ground.setUserIndex(COLLIDE_LAYER_TERRAIN);
    phantom->OnOverlapAdded(&ground);
    EXPECT_EQ(phantom->GetPendingAdded(), 0u);
    // A move of 0.005 keeps the box.
    const Coord3f centre = phantom->GetCentre();
    phantom->SetPosition({centre.x + 0.005f, centre.y, centre.z});
    // Exact equality: the small move is ignored, not stored.
    EXPECT_EQ(phantom->GetCentre().x, centre.x);
}

}  // namespace
