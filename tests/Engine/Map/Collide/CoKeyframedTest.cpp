/*
 * Exercises colliders that follow given poses: primitive boxes, model geometry and obstacles taken
 * from the map, alone or as platforms that carry others. A test makes a collider, enters it into
 * the scene, orders a move or a rail, and runs 0.04 second steps with AdvanceSteps. It then
 * compares the collider's own pose with that of its body, which is driven by velocity. RailLog
 * turns rail notices and platform registrations into text lines whose order can be compared. Plain
 * positions are in game units with z down, while CoTransform records are in physics units of 32
 * game units with z up.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoKeyframed.h"
#include "Engine/Map/Collide/CoManifest.h"
#include "Engine/Map/Collide/CoModels.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/MapThunk.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

class CollideKeyframedTest : public cotest::CollideTest {};

// Listens in two roles. A collider sends it notices because it was created with the log as its
// owner; platform registrations come from the scene and arrive only after AddCallback. A rail line
// holds the notice kind and its value: in these tests 10 is a point with its number of steps, 11 a
// rail that was stopped and 12 one that finished.
struct RailLog final : IColliderNotify, ICollideSceneCallback {
    std::vector<std::string> lines;
    void OnColliderNotify(const ColliderNotifyRecord& record) override {
        // Notices of other kinds are left out, so checks on the last line are not upset by them.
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
    // The prop id 77 is also the key under which the scene remembers a platform's section. 64 is
    // the box's half width and 32 its height, measured upward from the position, which is its
    // base. The caller has to release the box.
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
    // The time is rounded to whole steps of 40 ms, with at least one: 59 / 40 = 1.475 gives 1, 60
    // / 40 = 1.5 gives 2, and 1 ms, which would round to 0, is raised to 1.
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
        // The rail is still on while the body travels its last step; only the step after that ends
        // it and sends the finish notice.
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
    // 10 + 10 steps of travel and one more in which the rail finishes.
    map.scene->AdvanceSteps(0.04f * 21);
    // Each leg is announced with its length in steps, whether that came from the speed or the
    // duration.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"rail 10 10", "rail 10 10", "rail 12 0"}));
    EXPECT_NEAR(box->GetBodyPosition().y, 1320, 0.01f);
    // A rail of one point is refused.
    box->MoveOnRail({800, points, 1});
    // A rail runs between points, so one point leaves nothing to travel.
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
    // The section word holds the platform's id 9 together with the flags that mark the point as
    // local to it. With the platform at (-1000, 1000, -500) the point lies at (-968, 1000, -532)
    // in the world.
    const CollidePoint onDeck = {32, 0, -32, 9 | SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL};
    CollidePoint world = map.scene->SectionPointToWorld(onDeck);
    EXPECT_NEAR(world.x, -968, 1e-3);
    EXPECT_NEAR(world.z, -532, 1e-3);
    platform->MoveTo({-1000 + 320, 1000, -500}, IDENTITY, 400);
    // Five of the ten steps, so 160 of the 320 units.
    map.scene->AdvanceSteps(0.2f);  // halfway
    world = map.scene->SectionPointToWorld(onDeck);
    EXPECT_NEAR(world.x, -968 + 160, 0.05f);
    // Rays meet the platform where its body is.
    CollideHit hit;
    const Coord3f body = platform->GetBodyPosition();
    // The ray starts 200 units above the base and goes down to 10 below it, so the first thing it
    // meets is the top face.
    ASSERT_TRUE(CollideCastRayFirst(map.scene, CollideToPhysics({body.x, body.y, body.z - 200}),
                                    CollideToPhysics({body.x, body.y, body.z + 10}), 0, &hit));
    EXPECT_EQ(hit.layer, COLLIDE_LAYER_KEYFRAMED_PRIMITIVE);
    EXPECT_NEAR(hit.position.z, body.z - 32, 0.05f);  // its top, 32 above its base
    // The log is declared after the map and so is destroyed before it; left registered, the scene
    // would hold a pointer to a dead object.
    map.scene->RemoveCallback(&log);
    platform->Release();
    // Releasing the collider takes its platform out of the scene's section lookup, though the key
    // keeps its number.
    EXPECT_EQ(map.scene->FindPlatformBySection(9), nullptr);
    // The prop id keeps its section: a platform made again under it takes it.
    EXPECT_EQ(map.scene->FindSectionByKey(77), 9);
    CColliderKeyframed* again = MakeBox(map.scene, &log, {-1000, 1000, -500});
    // No section is passed here: the collider finds 9 through its prop id, 77.
    again->RegisterPlatform();
    EXPECT_EQ(again->GetPlatformSectionId(), 9);
    unsigned cursor = 0;
    uint64_t key = 0;
    int section = 0;
    EXPECT_TRUE(map.scene->NextPlatformKey(&cursor, &key, &section));
    EXPECT_EQ(key, 77u);
    // The cursor walks the known keys one per call. Past the last one the call returns false and
    // sets the section to -1.
    EXPECT_FALSE(map.scene->NextPlatformKey(&cursor, &key, &section));
    EXPECT_EQ(section, -1);
    again->Release();
}

TEST_F(CollideKeyframedTest, PoseQueriesFollowTheRailAndPlacingStopsIt) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    RailLog log;
    CColliderKeyframed* box = MakeBox(map.scene, &log, {-1000, 1000, -500});
    box->MoveTo({-1000 + 320, 1000, -500}, IDENTITY, 400);  // 800 a second
    map.scene->AdvanceSteps(0.2f);
    EXPECT_NEAR(box->GetVelocity().x, 800, 1);
    const float x = box->GetPosition().x;
    EXPECT_NEAR(x, -1000 + 5 * 32, 0.5f);  // at a step's end: its pose
    // Half a step: 0.02 s * 800 = 16 units, which the queried position adds although no step has
    // run.
    map.scene->AdvanceSteps(0.02f);  // no step: the position runs on
    EXPECT_NEAR(box->GetPosition().x, x + 16, 0.5f);
    float bounds[6];
    // The minimum corner comes first, then the maximum. As z points down, the box's top is the
    // minimum, 32 less than its base.
    box->GetBounds(bounds);
    const Coord3f body = box->GetBodyPosition();
    EXPECT_NEAR(bounds[0], body.x - 64, 2);
    EXPECT_NEAR(bounds[3], body.x + 64, 2);
    EXPECT_NEAR(bounds[2], body.z - 32, 2);  // the top, 32 above the base
    EXPECT_NEAR(bounds[5], body.z, 2);
    // Placing stops the rail and tells the owner.
    box->SetPosition({-1000, 1200, -500});
    EXPECT_FALSE(box->IsOnRail());
    EXPECT_EQ(log.lines.back(), "rail 11 0");
    const CoTransform record = box->GetTransform();
    // The record is in physics units, so 1200 game units read as 1200 / 32 = 37.5.
    EXPECT_NEAR(record.translation.y, 1200 / COLLIDE_UNITS, 1e-5f);
    // A turn of 45 degrees about z: the numbers are the sine and cosine of half that angle.
    const Quaternion turn = CollideMakeKeyframedTransform({0, 0, 0}, {0, 0, 0.38268343f, 0.9238795f}).rotation;
    box->SetRotation({0, 0, 0.38268343f, 0.9238795f});
    EXPECT_NEAR(CollideQuaternionToPhysics(box->GetRotation()).z, turn.z, 1e-5f);
    EXPECT_NEAR(box->GetBodyRotation().z, 0.38268343f, 1e-5f);
    // Between steps the render sees the old turn until two steps have passed.
    EXPECT_NEAR(box->GetInterpolatedBodyRotation().w, 1, 1e-3f);
    map.scene->AdvanceSteps(0.08f);
    EXPECT_NEAR(box->GetInterpolatedBodyRotation().w, 0.9238795f, 1e-3f);
    // Leaving the scene ends a rail too.
    box->MoveTo({-1000, 1000, -500}, IDENTITY, 400);
    box->LeaveScene();
    EXPECT_FALSE(box->IsOnRail());
    box->Release();
}

TEST_F(CollideKeyframedTest, AColliderPutOnAPlatformsSectionRidesWithIt) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    RailLog log;
    CColliderKeyframed* ferry = MakeBox(map.scene, &log, {-1000, 1000, -500});
    ferry->SetPlatformSection(5);
    CColliderKeyframed* crate =
        CColliderKeyframed::CreatePrimitive(map.scene, {-900, 1000, -500}, IDENTITY, 0x5, 0, 8, 8, &log);
    crate->EnterScene();
    // Onto the ferry: 2 units (64 game) ahead of its base and 1 (32) up, on its deck.
    crate->SetTransform({{0, 0, 0, 1}, {2, 0, 1}, 5 | SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL});
    EXPECT_EQ(crate->GetParentPlatform(), ferry);
    // A post that never moves of its own rides as well.
    CColliderKeyframed* post =
        CColliderKeyframed::CreatePrimitive(map.scene, {-900, 1000, -500}, IDENTITY, 0x4, 0, 8, 8, &log);
    post->EnterScene();
    post->SetTransform({{0, 0, 0, 1}, {-2, 0, 1}, 5 | SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL});
    // Its flags 0x4 lack the bit 0x1 that the crate's 0x5 has. It cannot be moved by itself but
    // still counts as a rider.
    EXPECT_FALSE(post->IsMovable());
    EXPECT_EQ(ferry->GetRiderCount(), 2u);
    EXPECT_NEAR(crate->GetBodyPosition().x, -1000 + 64, 0.01f);
    EXPECT_NEAR(crate->GetBodyPosition().z, -500 - 32, 0.01f);
    // The ferry's move carries the crate, a step behind at most.
    ferry->MoveTo({-1000 + 320, 1000, -500}, IDENTITY, 400);
    map.scene->AdvanceSteps(0.2f);
    EXPECT_NEAR(crate->GetBodyPosition().x - ferry->GetBodyPosition().x, 64, 0.5f);
    EXPECT_TRUE(crate->IsAwake());
    // Fifteen steps in all for a move of ten, so ferry and riders have come to rest and the closer
    // tolerance below holds.
    map.scene->AdvanceSteps(0.4f);
    EXPECT_NEAR(crate->GetBodyPosition().x, -680 + 64, 0.05f);
    EXPECT_NEAR(post->GetBodyPosition().x, -680 - 64, 0.05f);
    post->Release();
    // Placed directly, the ferry re-places its rider at once.
    ferry->SetPose({-1000, 1400, -500}, IDENTITY);
    // Checked without a step in between: SetPose has to move the riders itself instead of leaving
    // it to the next step.
    EXPECT_NEAR(crate->GetBodyPosition().y, 1400, 0.01f);
    EXPECT_NEAR(crate->GetBodyPosition().x, -1000 + 64, 0.01f);
    // The ferry gone, the crate stays where it was, in the world.
    const Coord3f at = crate->GetBodyPosition();
    ferry->Release();
    EXPECT_EQ(crate->GetParentPlatform(), nullptr);
    // Section 0 means world coordinates: the crate's local record was turned into a world pose as
    // the ferry went, or (2, 0, 1) would now be read as a place near the map's origin.
    EXPECT_EQ(crate->GetTransform().section, 0u);
    map.scene->AdvanceSteps(0.08f);
    EXPECT_NEAR(crate->GetBodyPosition().x, at.x, 0.01f);
    EXPECT_NEAR(crate->GetBodyPosition().y, at.y, 0.01f);
    crate->Release();
}

// The test chunk's geometry as the collision of model file 0x1001, found
// through the scene's manifest under the model's own name.
void LoadRockModel(CCollideScene* scene) {
    cotest::CollideChunkFixture fixture;
    // Kept in locals because the manifest record stores bare pointers into these strings.
    const std::u16string rock = cotest::IdName(0x1001), rockGeo = cotest::IdName(0x2001);
    // Links the readable name to the name of the model file and of its geometry file. Game code
    // asks for rock.model, while the store is filled below under the model file's name, so both
    // have to agree on 0x1001.
    CollideModelManifestFile files[1] = {{u"rock.model", rock.c_str(), rockGeo.c_str(), 0, nullptr}};
    const CollideModelManifest manifest = {1, files};
    IPackFile* pack = cotest::PackWith(COLLIDE_CHUNK_MAIN, 1, COLLIDE_MODEL_MANIFEST_V1, &manifest);
    scene->SetModelGeometryFlag();
    // ASSERT macros return from this helper only, not from the test that called it. If loading
    // fails here, the caller goes on and fails again when it creates the model.
    ASSERT_TRUE(scene->GetGeoFileCache().LoadFromPack(pack));
    pack->Release();
    pack = cotest::PackWith(MAP_CHUNK_HAVK, MAP_HAVK_VERSION, PACK_MAP_COLLIDE_V14, &fixture.chunk);
    // The second pack holds the collision chunk itself and goes straight into the geometry store
    // under the model file's name.
    ASSERT_NE(GeoStoreLoadPack(&scene->GetGeoStore(), rock.c_str(), pack), nullptr);
    pack->Release();
}

// A collider whose step changes another's settings, as game code run from
// a step would.
class SettingsProbe final : public CCollider {
public:
    explicit SettingsProbe(CCollideScene* scene) : CCollider(COLLIDER_TYPE_DYNAMIC, scene, nullptr) {}
    void Step(float, uint32_t) override {
        // Asks for new settings and reads them back at once, both inside the step, so seen shows
        // whether the change was put off.
        collider->SetCollisionSettings(5, 6);
        collider->GetCollisionSettings(&seen[0], &seen[1]);
    }
    CColliderKeyframed* collider = nullptr;
    uint32_t seen[2] = {};
};

TEST_F(CollideKeyframedTest, AModelFilesCollisionMovesOnThePrimitivesLayers) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    LoadRockModel(map.scene);
    EXPECT_TRUE(map.scene->GetModelGeometryFlag());
    RailLog log;
    // The manifest has no tree.model, so there is no geometry to build from and no collider is
    // made.
    EXPECT_EQ(CColliderKeyframed::CreateFromModel(map.scene, u"tree.model", {-1000, 1000, -600}, IDENTITY, 0, 1, 0,
                                                  0, 0x1, &log),
              nullptr);
    // Bit 0x2 is the only difference and chooses the second primitive layer.
    for (const uint32_t flags : {0x1u, 0x3u}) {
        CColliderKeyframed* rock = CColliderKeyframed::CreateFromModel(map.scene, u"rock.model", {-1000, 1000, -600},
                                                                       IDENTITY, 0, 2.0f, 1, 2, flags, &log);
        ASSERT_NE(rock, nullptr);
        rock->EnterScene();
        EXPECT_TRUE(rock->IsObstacle());
        // Prop id 0 was passed, so the collider got a number of its own from the range that starts
        // here.
        EXPECT_GE(rock->GetPropId(), 0x20000000u);
        ASSERT_NE(rock->GetModelProp(), nullptr);
        EXPECT_EQ(rock->GetDebugColour(), 0xFFFFFF00u);
        const uint32_t layer = flags & 2 ? COLLIDE_LAYER_KEYFRAMED_PRIMITIVE_2 : COLLIDE_LAYER_KEYFRAMED_PRIMITIVE;
        EXPECT_EQ(rock->GetCollisionLayer(), layer);
        // The box of half size 2, scaled by 2: its top 4 units above the centre.
        CollideHit hit;
        const Coord3f centre = CollideToPhysics({-1000, 1000, -600});
        // These points are in physics units, where z goes up: from 10 above the centre to 10
        // below, through the whole box of half size 4.
        ASSERT_TRUE(CollideCastRayFirst(map.scene, {centre.x, centre.y, centre.z + 10},
                                        {centre.x, centre.y, centre.z - 10}, CollideLayerBit(layer), &hit));
        EXPECT_EQ(hit.layer, layer);
        EXPECT_EQ(hit.collider, rock);
        // Half size 2 * scale 2 * 32 = 128 game units above the centre, so the hit is at z = -728.
        EXPECT_NEAR(hit.position.z, -600 - 4 * COLLIDE_UNITS, 0.05f);
        // The caps have code 7 and the sides 10 to 17, so a lower value would mean that no code
        // from the chunk was read.
        EXPECT_GE(hit.surface, 7u);
        // It moves like any keyframed collider.
        rock->MoveTo({-1000 + 320, 1000, -600}, IDENTITY, 400);
        // 400 ms make ten steps, and the eleventh lets the rail finish.
        map.scene->AdvanceSteps(0.04f * 11);
        EXPECT_NEAR(rock->GetBodyPosition().x, -680, 0.01f);
        uint32_t a = 0, b = 0;
        rock->GetCollisionSettings(&a, &b);
        EXPECT_EQ(a + b, 3u);
        rock->Release();
    }
}

TEST_F(CollideKeyframedTest, SettingsChangedWhileTheSceneStepsWaitForTheNextStep) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    RailLog log;
    CColliderKeyframed* box = MakeBox(map.scene, &log, {-1000, 1000, -500});
    // Outside a step the settings apply at once, as the reads below show.
    box->SetCollisionSettings(3, 4);
    uint32_t a = 0, b = 0;
    box->GetCollisionSettings(&a, &b);
    EXPECT_EQ(a, 3u);
    EXPECT_EQ(b, 4u);
    auto* probe = MemNew<SettingsProbe>(MemCategoryGetCollide(), map.scene);
    probe->collider = box;
    probe->EnterScene();
    // Woken so that its Step runs in the next advance.
    probe->Wake();
    map.scene->AdvanceSteps(0.04f);
    EXPECT_EQ(probe->seen[0], 3u);  // still the old words inside the step
    // Released before the second advance, or its Step would ask for the same change again and the
    // test could not tell which request took effect.
    probe->Release();
    map.scene->AdvanceSteps(0.04f);
    box->GetCollisionSettings(&a, &b);
    EXPECT_EQ(a, 5u);
    EXPECT_EQ(b, 6u);
    box->Release();
}

TEST_F(CollideKeyframedTest, AMapObstacleLeavesTheStaticWorldWithItsColliderAndComesBack) {
    cotest::CollideChunkFixture fixture;
    cotest::CollideMap map(cotest::WriteCollideMap(&fixture.chunk));
    RailLog log;
    // The chunk has one obstacle, so index 5 names none.
    EXPECT_EQ(CColliderKeyframed::CreateFromObstacle(map.scene, 5, nullptr, nullptr, 0, 0, 0, &log), nullptr);
    const float* at = fixture.obstacles[0].translate;
    // A vertical line through the obstacle's centre, long enough to cross it whatever its height;
    // CollideToPhysics turns the game z around.
    const Coord3f top = CollideToPhysics({at[0], at[1], -2000}), bottom = CollideToPhysics({at[0], at[1], 2000});
    struct Case {
        uint32_t flags;
        uint32_t layer;
        uint32_t colour;
    };
    // The flags decide both layer and colour: 0x1 alone gives the model layer, adding 0x2 the
    // obstacle layer for moving bodies, and adding 0x8 the primitive layer with another colour.
    for (const Case c : {Case{0x1, COLLIDE_LAYER_KEYFRAMED_MODEL, 0xFFFFFF00}, Case{0x3, COLLIDE_LAYER_KEYFRAMED_OBSTACLE, 0xFFFFFF00},
                         Case{0x9, COLLIDE_LAYER_KEYFRAMED_PRIMITIVE, 0x80FFFF00}}) {
        CColliderKeyframed* moving = CColliderKeyframed::CreateFromObstacle(map.scene, 0, nullptr, nullptr, 0, 0,
                                                                            c.flags, &log);
        ASSERT_NE(moving, nullptr);
        moving->EnterScene();
        // While the collider lives, the scene has no static obstacle 0. Otherwise the same box
        // would stand twice in one place, and the old one would stay behind when the collider
        // moves.
        EXPECT_EQ(map.scene->FindObstacle(0), nullptr);
        EXPECT_EQ(moving->GetCollisionLayer(), c.layer);
        EXPECT_EQ(moving->GetDebugColour(), c.colour);
        // The body's user pointer leads to the scene entity, which has to carry the same colour as
        // the collider reports.
        EXPECT_EQ(static_cast<const CCollideEntity*>(moving->GetBody()->getUserPointer())->colour, c.colour);
        CollideHit hit;
        EXPECT_FALSE(CollideCastRayFirst(map.scene, top, bottom, CollideLayerBit(COLLIDE_LAYER_OBSTACLE), &hit));
        ASSERT_TRUE(CollideCastRayFirst(map.scene, top, bottom, CollideLayerBit(c.layer), &hit)) << c.flags;
        EXPECT_EQ(hit.collider, moving);
        // Placed elsewhere by the game, the obstacle goes with it.
        const Coord3f there = {at[0] + 320, at[1], at[2]};
        moving->MoveTo(there, IDENTITY, 80);
        // 80 ms make two steps; the third lets the rail end.
        map.scene->AdvanceSteps(0.12f);
        EXPECT_NEAR(moving->GetBodyPosition().x, there.x, 0.01f);
        moving->Release();
        // Release puts the static obstacle back at its old place, although the collider had been
        // moved 320 units away. That also lets the next case take it again.
        ASSERT_NE(map.scene->FindObstacle(0), nullptr);
        EXPECT_TRUE(CollideCastRayFirst(map.scene, top, bottom, CollideLayerBit(COLLIDE_LAYER_OBSTACLE), &hit));
    }
    // An explicit pose places it there from the start.
    const Coord3f there = {at[0], at[1] + 640, at[2]};
    CColliderKeyframed* placed = CColliderKeyframed::CreateFromObstacle(map.scene, 0, &there, &IDENTITY, 0, 0, 0, &log);
    ASSERT_NE(placed, nullptr);
    // Read without entering the scene: the body has its pose from creation on, 640 units from the
    // obstacle's own place.
    EXPECT_NEAR(placed->GetBodyPosition().y, there.y, 0.01f);
    placed->Release();
}

// A rider that counts what its platform tells it.
class CountingRider final : public CCollider {
public:
    CountingRider(CCollideScene* scene) : CCollider(COLLIDER_TYPE_DYNAMIC, scene, nullptr) {}
    void Step(float, uint32_t) override {}
    void PlatformActivated(CCollider* platform) override {
        ++activated;
        // After counting, the call goes on to the base class so that its own handling still runs;
        // RefreshDeactivation below only counts.
        CCollider::PlatformActivated(platform);
    }
    void RefreshDeactivation() override { ++refreshed; }
    int activated = 0, refreshed = 0;
};

TEST_F(CollideKeyframedTest, RidersWakeAndSettleWithTheirPlatform) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr));
    RailLog log;
    CColliderKeyframed* platform = MakeBox(map.scene, &log, {-1000, 1000, -500});
    platform->SetPlatformSection(4);
    auto* rider = MemNew<CountingRider>(MemCategoryGetCollide(), map.scene);
    // Added directly, without a pose in the platform's section, so only the wake and settle calls
    // are tested and not the carrying.
    platform->AddRider(rider);
    platform->MoveTo({-1000 + 64, 1000, -500}, IDENTITY, 80);
    // No step has run yet: MoveTo itself wakes the platform and passes that on to its riders.
    EXPECT_EQ(rider->activated, 1);
    EXPECT_TRUE(rider->IsAwake());
    // Ten steps for a move of two, which leaves the platform time to fall asleep; it tells its
    // riders once when it does.
    map.scene->AdvanceSteps(0.4f);
    EXPECT_FALSE(platform->IsAwake());
    EXPECT_EQ(rider->refreshed, 1);
    // Taken off before it is released, so the platform keeps no pointer to a rider that is gone.
    platform->RemoveRider(rider);
    rider->Release();
    platform->Release();
}

TEST_F(CollideKeyframedTest, GameCodeCreatesCollidersInTheCurrentMapsScene) {
    cotest::CollideChunkFixture fixture;
    cotest::CollideMap map(cotest::WriteCollideMap(&fixture.chunk));
    const CoTransform at = CollideMakeKeyframedTransform({-1000, 1000, -500}, IDENTITY);
    EXPECT_EQ(CollideCreateKeyframedPrimitive(at, 0x5, 0, 64, 32, 1, 2, nullptr), nullptr);  // no current map
    // The test map as the current one while the colliders are made.
    MapThunkGet()->tiles.Add(map.map);
    // Both steps are needed for CollideGetScene: the map must be among the current tiles and must
    // name the scene as its collision module.
    map.map->SetModule(MAP_MODULE_COLLIDE, map.scene);
    ASSERT_EQ(CollideGetScene(), map.scene);
    LoadRockModel(map.scene);
    CColliderKeyframed* box = CollideCreateKeyframedPrimitive(at, 0x5, 0, 64, 32, 1, 2, nullptr);
    ASSERT_NE(box, nullptr);
    uint32_t a = 0, b = 0;
    box->GetCollisionSettings(&a, &b);
    // One number that checks both words and their order: 1 and 2 give 12, swapped they would give
    // 21.
    EXPECT_EQ(a * 10 + b, 12u);
    EXPECT_NEAR(box->GetBodyPosition().x, -1000, 0.01f);
    box->EnterScene();
    box->SetPlatformSection(3);
    // A model on the box's deck, in its section.
    const CoTransform onDeck = {{0, 0, 0, 1}, {0, 0, 3}, 3 | SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL};
    CColliderKeyframed* rock = CollideCreateKeyframedModel(u"rock.model", onDeck, 0, 0.5f, 0, 0, 0x1, nullptr);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->GetParentPlatform(), box);
    EXPECT_NEAR(rock->GetBodyPosition().z, -500 - 96, 0.01f);
    EXPECT_EQ(CollideCreateKeyframedModel(u"tree.model", onDeck, 0, 1, 0, 0, 0, nullptr), nullptr);
    // The map's obstacle at its own pose, then at a record (flags bit 4).
    CColliderKeyframed* own = CollideCreateKeyframedObstacle(nullptr, 0, 0, 0, 0x1);
    ASSERT_NE(own, nullptr);
    EXPECT_NEAR(own->GetBodyPosition().x, fixture.obstacles[0].translate[0], 0.01f);
    // Released first, because the next call takes the same obstacle out of the static world.
    own->Release();
    // Bit 0x10 in the flags makes the record count, so the collider stands at y = 1000 and not at
    // the obstacle's own 3000.
    CColliderKeyframed* placed = CollideCreateKeyframedObstacle(nullptr, at, 0, 0, 0, 0x11);
    ASSERT_NE(placed, nullptr);
    EXPECT_NEAR(placed->GetBodyPosition().y, 1000, 0.01f);
    // An id this large matches no obstacle in the chunk, and the call returns null.
    EXPECT_EQ(CollideCreateKeyframedObstacle(nullptr, 1ull << 40, 0, 0, 0x1), nullptr);
    // A pose that is no pose (from a bad message) is repaired and logged.
    const unsigned failures = DataCheckGetFailures();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CColliderKeyframed* repaired =
        CColliderKeyframed::CreateFromModel(map.scene, u"rock.model", {nan, 1.0e9f, -500}, {0, 0, 0, 7}, 0, 1, 0, 0, 0,
                                            nullptr);
    ASSERT_NE(repaired, nullptr);
    EXPECT_GE(DataCheckGetFailures(), failures + 2);
    // The NaN coordinate becomes 0, the huge one is brought back into range, and the rotation of
    // length 7 is read back with w = 1.
    EXPECT_EQ(repaired->GetBodyPosition().x, 0);
    EXPECT_LT(repaired->GetBodyPosition().y, 1.0e5f);
    EXPECT_EQ(repaired->GetRotation().w, 1);
    repaired->Release();
    placed->Release();
    // The model rides on the box and goes before it, so the box has no rider left when it is
    // released.
    rock->Release();
    box->Release();
    // Undone before the test's map is destroyed: the list of current tiles is global, and later
    // tests would find a dead map in it.
    map.map->SetModule(MAP_MODULE_COLLIDE, nullptr);
    MapThunkGet()->tiles.Clear();
}

}  // namespace
