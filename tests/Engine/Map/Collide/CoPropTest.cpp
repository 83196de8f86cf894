/*
 * Checks how placed props leave the static world, come back, change state and load. Rays through
 * the fixture's prop are the main probe: HitProp sees static props only, while HitAnything also
 * meets a keyframed collider that has taken the prop over. A prop is addressed by its token, and
 * whoever takes it out, by RemoveProp or CreateFromProp, has to give it back through ReturnProp or
 * Release. A new state set with SetPropState shows on the prop only after RefreshProps. The
 * fixture is written into the map when the map is made, so it has to be changed before that.
 */
#include <gtest/gtest.h>

#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoKeyframed.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Support/LogCapture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

class CollidePropTest : public cotest::CollideTest {};

// Flag for the scene's RayCast that leaves only static props to hit; a prop carried by a keyframed
// collider is not found with it.
constexpr uint32_t PROPS_ONLY = 0x200;

// A ray straight down through the fixture's prop.
bool HitProp(CCollideScene* scene, uint32_t flags, CollideHit* hit) {
    // A fresh fixture places its prop where the map's own fixture did, so the ray finds it as long
    // as no test changes the translation.
    const cotest::CollideChunkFixture fixture;
    const float* at = fixture.props[0].translate;
    return scene->RayCast({at[0], at[1], -2000}, {at[0], at[1], 2000}, flags, hit);
}

// The same ray through the whole world of the character's casts, keyframed
// bodies included.
bool HitAnything(CCollideScene* scene, CollideHit* hit) {
    const cotest::CollideChunkFixture fixture;
    const float* at = fixture.props[0].translate;
    // This cast takes physics coordinates and a layer mask, where RayCast takes game coordinates
    // and flags.
    return CollideCastRayFirst(scene, CollideToPhysics({at[0], at[1], -2000}), CollideToPhysics({at[0], at[1], 2000}),
                               COLLIDE_LAYER_MASK_WORLD, hit);
}

TEST_F(CollidePropTest, APropLeavesTheStaticWorldByItsKeyAndComesBack) {
    cotest::CollideChunkFixture fixture;
    cotest::CollideMap map(cotest::WriteCollideMap(&fixture.chunk));
    CollideHit hit;
    ASSERT_TRUE(HitProp(map.scene, PROPS_ONLY, &hit));
    EXPECT_EQ(hit.objectId, cotest::PROP_TOKEN);
    EXPECT_EQ(map.scene->GetPropCount(), 1u);

    // The entity is now in the caller's hands. Until it is returned its key is unknown to the
    // scene, so a second removal gives null just as a key that never existed does.
    CCollideEntity* prop = map.scene->RemoveProp(cotest::PROP_TOKEN);
    ASSERT_NE(prop, nullptr);
    EXPECT_FALSE(HitProp(map.scene, PROPS_ONLY, &hit));
    EXPECT_FALSE(map.scene->HasProp(cotest::PROP_TOKEN));
    EXPECT_EQ(map.scene->RemoveProp(cotest::PROP_TOKEN), nullptr);
    EXPECT_EQ(map.scene->RemoveProp(12345), nullptr);
    map.scene->ReturnProp(prop);
    ASSERT_TRUE(HitProp(map.scene, PROPS_ONLY, &hit));
    EXPECT_EQ(hit.objectId, cotest::PROP_TOKEN);
}

TEST_F(CollidePropTest, AKeyframedColliderCarriesThePropOnItsLayerAndGivesItBack) {
    cotest::CollideChunkFixture fixture;
    cotest::CollideMap map(cotest::WriteCollideMap(&fixture.chunk));
    CollideHit before;
    // Kept as the reference: the carrier has to give the same surface and distance as the static
    // prop did.
    ASSERT_TRUE(HitAnything(map.scene, &before));
    EXPECT_EQ(CColliderKeyframed::CreateFromProp(map.scene, 999, 0, nullptr), nullptr);

    // Bit 2 of the flags picks the layer: 0x1 & 2 is 0, which gives the model layer, and 0x3 & 2
    // is 2, which gives the obstacle layer. The second round can only start because the first one
    // gave the prop back.
    for (const uint32_t flags : {0x1u, 0x3u}) {
        CColliderKeyframed* carrier = CColliderKeyframed::CreateFromProp(map.scene, cotest::PROP_TOKEN, flags, nullptr);
        ASSERT_NE(carrier, nullptr);
        EXPECT_EQ(carrier->GetCollisionLayer(), flags & 2 ? COLLIDE_LAYER_KEYFRAMED_OBSTACLE : COLLIDE_LAYER_KEYFRAMED_MODEL);
        carrier->EnterScene();
        CollideHit hit;
        ASSERT_TRUE(HitAnything(map.scene, &hit));
        // The same triangle as the static prop's, now the collider's.
        EXPECT_EQ(hit.layer, carrier->GetCollisionLayer());
        EXPECT_EQ(hit.collider, carrier);
        EXPECT_EQ(hit.objectId, cotest::PROP_TOKEN);
        EXPECT_EQ(hit.surface, before.surface);
        EXPECT_NEAR(hit.distance, before.distance, 0.01f);
        EXPECT_FALSE(HitProp(map.scene, PROPS_ONLY, &hit));
        // Taken props are not in the static world to take again.
        EXPECT_EQ(CColliderKeyframed::CreateFromProp(map.scene, cotest::PROP_TOKEN, flags, nullptr), nullptr);
        // Releasing the carrier puts the prop back into the static world, where a hit names no
        // collider.
        carrier->Release();
        ASSERT_TRUE(HitProp(map.scene, PROPS_ONLY, &hit));
        EXPECT_EQ(hit.collider, nullptr);
    }
}

TEST_F(CollidePropTest, RefreshRebuildsOnlyPropsThatMovedOrChangedState) {
    cotest::CollideChunkFixture fixture;
    // State 77 also has a blocker.
    fixture.AddBlocker();
    cotest::CollideMap map(cotest::WriteCollideMap(&fixture.chunk));
    CCollideEntity* prop = map.scene->FindProp(cotest::PROP_TOKEN);
    ASSERT_NE(prop, nullptr);
    // This pointer is read again after the refreshes, so a rebuild has to keep the same body
    // object.
    btCollisionObject* body = prop->body;
    const btVector3 home = body->getWorldTransform().getOrigin();
    struct Case {
        float offset;
        bool rebuilt;
    };
    // A drift of 0.0005 is small enough to be left alone, so the body stays at home.x + 0.0005. A
    // drift of 1 makes the refresh put it back at home.x.
    for (const Case c : {Case{0.0005f, false}, Case{1.0f, true}}) {
        body->getWorldTransform().setOrigin(home + btVector3(c.offset, 0, 0));
        map.scene->RefreshProps();
        EXPECT_NEAR(body->getWorldTransform().getOrigin().x(), c.rebuilt ? home.x() : home.x() + c.offset, 1e-6f)
            << c.offset;
    }
    // Removes what is left of the drift, so that the next refresh has only the change of state to
    // act on.
    body->getWorldTransform().setOrigin(home);

    // State 77 keeps only the sides: the caps go once the props refresh.
    CollideHit hit;
    // The result tells whether a change was asked for: state 0 is the current one, 77 is new, and
    // 999 is no prop.
    EXPECT_FALSE(map.scene->SetPropState(cotest::PROP_TOKEN, 0));
    EXPECT_TRUE(map.scene->SetPropState(cotest::PROP_TOKEN, 77));
    EXPECT_FALSE(map.scene->SetPropState(999, 77));
    // Asking for a state does not touch the entity yet; both fields still describe the old one.
    EXPECT_EQ(prop->sequence, 0u);
    EXPECT_FALSE(prop->hasBlockers);
    map.scene->RefreshProps();
    EXPECT_EQ(prop->sequence, 77u);
    EXPECT_TRUE(prop->hasBlockers);  // out of its first state
    // A 4 by 4 grid of rays at offsets -40, -20, 0 and 20. For i = 6, dx is (2 - 2) * 20 = 0 and
    // dy is (1 - 2) * 20 = -20. A ray may miss, as the box is open at its ends now, but whatever
    // is hit must have a surface of the sides.
    for (int i = 0; i < 16; ++i) {
        const float* at = fixture.props[0].translate;
        const float dx = static_cast<float>(i % 4 - 2) * 20, dy = static_cast<float>(i / 4 - 2) * 20;
        if (map.scene->RayCast({at[0] + dx, at[1] + dy, -2000}, {at[0] + dx, at[1] + dy, 2000}, PROPS_ONLY, &hit)) {
            EXPECT_GE(hit.surface, 10u) << i;
            EXPECT_LE(hit.surface, 17u) << i;
        }
    }
    EXPECT_TRUE(map.scene->SetPropState(cotest::PROP_TOKEN, 0));
    map.scene->RefreshProps();
    ASSERT_TRUE(HitProp(map.scene, PROPS_ONLY, &hit));
    EXPECT_EQ(prop->sequence, 0u);
    EXPECT_FALSE(prop->hasBlockers);
}

TEST_F(CollidePropTest, StaticModelsTakeShadesOfTheirKindInLoadOrder) {
    cotest::CollideChunkFixture fixture;
    cotest::CollideMap map(cotest::WriteCollideMap(&fixture.chunk));
    // Zero is neither expected colour, so a model that is absent fails the test.
    uint32_t obstacle = 0, prop = 0;
    for (unsigned i = 0; i < map.scene->GetEntityCount(); ++i) {
        const CCollideEntity& entity = map.scene->GetEntity(i);
        if (entity.layer == COLLIDE_LAYER_OBSTACLE)
            obstacle = entity.colour;
        if (entity.layer == COLLIDE_LAYER_PROP)
            prop = entity.colour;
    }
    // Obstacles come first (count 0), the prop second (count 1).
    EXPECT_EQ(obstacle, 0xFF6000C0u);
    EXPECT_EQ(prop, 0xFF0080A0u);
}

TEST_F(CollidePropTest, APropPlacedInAStateItsGeometryLacksIsReportedAndStillPlaced) {
    struct Case {
        uint64_t sequence;
        bool reported;
    };
    // Only 12345 is unknown to the geometry. State 0, state 77 and the two named states must load
    // without the report.
    for (const Case c : {Case{0, false}, Case{77, false}, Case{COLLIDE_STATE_DEFAULT, false},
                         Case{COLLIDE_STATE_SECOND, false}, Case{12345, true}}) {
        cotest::CollideChunkFixture fixture;
        fixture.props[0].sequence = c.sequence;
        // The report is made while the map loads, so the capture has to start before the map is
        // created.
        CLogCapture log;
        cotest::CollideMap map(cotest::WriteCollideMap(&fixture.chunk));
        bool reported = false;
        // Both texts must stand in the same line, so another prop's report or another message
        // about this one does not count.
        for (const std::string& line : log.Take())
            reported |= line.find("Collision missing animation") != std::string::npos &&
                        line.find("propId='78187493520'") != std::string::npos;
        EXPECT_EQ(reported, c.reported) << c.sequence;
        EXPECT_NE(map.scene->FindProp(cotest::PROP_TOKEN), nullptr) << c.sequence;
    }
}

}  // namespace
