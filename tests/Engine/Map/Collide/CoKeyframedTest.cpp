#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Map/Collide/CoKeyframed.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

class CollideKeyframedTest : public cotest::CollideTest {};

struct RailLog final : IColliderNotify, ICollideSceneCallback {
    std::vector<std::string> lines;
    void OnColliderNotify(const ColliderNotifyRecord& record) override {
        if (record.kind >= COLLIDER_NOTIFY_RAIL_ADVANCE && record.kind <= COLLIDER_NOTIFY_RAIL_FINISHED)
            lines.push_back("rail " + std::to_string(record.kind) + " " + std::to_string(record.value));
    }
    void OnStepBegin(unsigned, uint32_t) override {}
    void OnStepColliders(unsigned, uint32_t) override {}
    void OnPlatformRegistered(uint32_t section, uint64_t key) override {
        lines.push_back("platform " + std::to_string(section) + " " + std::to_string(key));
    }
};

constexpr Quaternion IDENTITY = {0, 0, 0, 1};

CColliderKeyframed* MakeBox(CCollideScene* scene, RailLog* log, const Coord3f& at) {
    CColliderKeyframed* box = CColliderKeyframed::CreatePrimitive(scene, at, IDENTITY, 0x5, 77, 64, 32, log);
    box->EnterScene();
    return box;
}

TEST_F(CollideKeyframedTest, MoveToArrivesInItsWholeStepsAndTheBodyFollowsByVelocity) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    struct Case {
        uint32_t ms;
        uint32_t steps;
    };
    for (const Case c : {Case{1, 1}, Case{59, 1}, Case{60, 2}, Case{400, 10}}) {
        RailLog log;
        CColliderKeyframed* box = MakeBox(map.scene, &log, {-1000, 1000, -500});
        box->MoveTo({-1000 + 320, 1000, -500}, IDENTITY, c.ms);
        for (uint32_t step = 0; step < c.steps; ++step) {
            EXPECT_TRUE(box->IsOnRail()) << c.ms << " " << step;
            map.scene->AdvanceSteps(0.04f);
        }
        // The body stands where the collider was told to be after the last step.
        EXPECT_NEAR(box->GetBodyPosition().x, -680, 0.01f) << c.ms;
        map.scene->AdvanceSteps(0.04f);
        EXPECT_FALSE(box->IsOnRail()) << c.ms;
        EXPECT_EQ(log.lines.back(), "rail 12 0") << c.ms;
        box->Release();
    }
}

TEST_F(CollideKeyframedTest, RailsTimeTheirPointsBySpeedOrDuration) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    RailLog log;
    CColliderKeyframed* box = MakeBox(map.scene, &log, {-1000, 1000, -500});
    // 320 units at the rail's 800 a second: 10 steps; then 400 ms: 10 steps.
    const CollideRailPointSource points[3] = {{{-1000, 1000, -500}, 0, IDENTITY, 0, 0},
                                              {{-680, 1000, -500}, 0, IDENTITY, 0, 0},
                                              {{-680, 1320, -500}, 0, IDENTITY, 0, 400}};
    box->MoveOnRail({800, points, 3});
    map.scene->AdvanceSteps(0.04f * 21);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"rail 10 10", "rail 10 10", "rail 12 0"}));
    EXPECT_NEAR(box->GetBodyPosition().y, 1320, 0.01f);
    // A rail of one point is refused.
    box->MoveOnRail({800, points, 1});
    EXPECT_FALSE(box->IsOnRail());
    box->Release();
}

TEST_F(CollideKeyframedTest, PointsOnAMovingPlatformRideWithIt) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    RailLog log;
    map.scene->AddCallback(&log, 0);
    CColliderKeyframed* platform = MakeBox(map.scene, &log, {-1000, 1000, -500});
    platform->SetPlatformSection(9);
    EXPECT_EQ(log.lines, std::vector<std::string>{"platform 9 77"});
    const CollidePoint onDeck = {32, 0, -32, 9 | SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL};
    CollidePoint world = map.scene->SectionPointToWorld(onDeck);
    EXPECT_NEAR(world.x, -968, 1e-3);
    EXPECT_NEAR(world.z, -532, 1e-3);
    platform->MoveTo({-1000 + 320, 1000, -500}, IDENTITY, 400);
    map.scene->AdvanceSteps(0.2f);  // halfway
    world = map.scene->SectionPointToWorld(onDeck);
    EXPECT_NEAR(world.x, -968 + 160, 0.05f);
    // Rays meet the platform where its body is.
    CollideHit hit;
    const Coord3f body = platform->GetBodyPosition();
    ASSERT_TRUE(CollideCastRayFirst(map.scene, CollideToPhysics({body.x, body.y, body.z - 200}),
                                    CollideToPhysics({body.x, body.y, body.z + 10}), 0, &hit));
    EXPECT_EQ(hit.layer, COLLIDE_LAYER_KEYFRAMED_PRIMITIVE);
    EXPECT_NEAR(hit.position.z, body.z - 32, 0.05f);  // its top, 32 above its base
    map.scene->RemoveCallback(&log);
    platform->Release();
    EXPECT_EQ(map.scene->FindPlatformBySection(9), nullptr);
    // The prop id keeps its section: a platform made again under it takes it.
    EXPECT_EQ(map.scene->FindSectionByKey(77), 9);
    CColliderKeyframed* again = MakeBox(map.scene, &log, {-1000, 1000, -500});
    again->RegisterPlatform();
    EXPECT_EQ(again->GetPlatformSectionId(), 9);
    unsigned cursor = 0;
    uint64_t key = 0;
    int section = 0;
    EXPECT_TRUE(map.scene->NextPlatformKey(&cursor, &key, &section));
    EXPECT_EQ(key, 77u);
    EXPECT_FALSE(map.scene->NextPlatformKey(&cursor, &key, &section));
    EXPECT_EQ(section, -1);
    again->Release();
}

}  // namespace
