#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Map/Collide/CoChar.h"
#include "Engine/Map/Collide/CoKeyframed.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

class CollideCharTest : public cotest::CollideTest {};

// Game z points down: negative heights stand above the sea.
float Flat(int, int) { return -100.0f; }
float Gentle(int c, int) { return -100.0f - 30.0f * static_cast<float>(c); }  // 17 degrees
float Steep(int c, int) { return -100.0f - 150.0f * static_cast<float>(c); }   // 57 degrees
float Lake(int, int) { return 300.0f; }

constexpr float X = -3000, Y = 3000;

struct Walk {
    cotest::CollideMap map;
    CColliderChar* character;
    Walk(float (*height)(int, int), float z, const PackMapCollideV14* chunk = nullptr)
        : map(cotest::WriteCollideMap(chunk, true, height)),
          character(CColliderChar::Create(map.scene, 0, {X, Y, z, 0}, 64, 16, 50, nullptr)) {
        character->EnterScene();
    }
    ~Walk() { character->Release(); }
    float Ground(float x, float y) {
        float h = 0;
        map.Terrain()->PinRect({0, 0, 64, 64});
        map.Terrain()->GetHeightAtPoint({x, y, 0}, &h);
        map.Terrain()->UnpinRect({0, 0, 64, 64});
        return h;
    }
    void Run(float seconds) { map.scene->AdvanceSteps(seconds); }
};

TEST_F(CollideCharTest, SlopesUnderTheLimitAreClimbedAndSteeperOnesRefused) {
    struct Case {
        const char* name;
        float (*height)(int, int);
        float minAdvance, maxAdvance;  // game units in one second at 244 a second
    };
    const Case cases[] = {
        {"flat", Flat, 230, 250},
        {"gentle", Gentle, 200, 250},
        {"steep", Steep, -1000, 60},
    };
    for (const Case& c : cases) {
        float start = 0;
        {
            Walk probe(c.height, 0);
            start = probe.Ground(X, Y);
        }
        Walk walk(c.height, start - 1);
        walk.Run(0.2f);  // settle
        const Coord3f from = walk.character->GetFeetPosition();
        walk.character->Move({1, 0, 0});
        walk.Run(1.0f);
        const Coord3f to = walk.character->GetFeetPosition();
        EXPECT_GE(to.x - from.x, c.minAdvance) << c.name;
        EXPECT_LE(to.x - from.x, c.maxAdvance) << c.name;
        if (c.height != Steep) {
            EXPECT_NEAR(to.z, walk.Ground(to.x, to.y), 4.0f) << c.name;
            EXPECT_EQ(walk.character->GetMovementState(), 0u) << c.name;
        }
    }
}

TEST_F(CollideCharTest, AFallLandsAndAJumpRisesItsHeight) {
    Walk walk(Flat, -400);  // 300 above the ground
    walk.Run(0.16f);
    EXPECT_EQ(walk.character->GetMovementState(), 0u);  // four unsupported steps on ground first
    walk.Run(0.04f);
    EXPECT_EQ(walk.character->GetMovementState(), 1u);  // then in air
    walk.Run(2.0f);
    EXPECT_EQ(walk.character->GetMovementState(), 0u);
    EXPECT_NEAR(walk.character->GetFeetPosition().z, -100, 2.0f);
    walk.character->Jump();
    walk.Run(0.04f);
    EXPECT_EQ(walk.character->GetMovementState(), 2u);  // jumping, for one step
    float top = 0;
    for (unsigned step = 0; step < 30; ++step) {
        walk.Run(0.04f);
        top = std::fmin(top, walk.character->GetFeetPosition().z + 100);
    }
    // The jump height of 56 above the ground, and the first step's travel
    // before gravity takes hold (about 8 more).
    EXPECT_LE(top, -56.0f);
    EXPECT_GE(top, -72.0f);
    EXPECT_EQ(walk.character->GetMovementState(), 0u);
}

TEST_F(CollideCharTest, WaterBelowTheSwimLineIsSwum) {
    // The sea's surface is z = 0; the swim line lies 40 below it.
    Walk walk(Lake, -200);
    walk.Run(1.2f);
    const uint32_t state = walk.character->GetMovementState();
    EXPECT_TRUE(state == 3 || state == 4) << state;
    EXPECT_GT(walk.character->GetFeetPosition().z, 40.0f);
    EXPECT_LT(walk.character->GetFeetPosition().z, 300.0f);
}

// A fall into water damps the vertical speed on the step that enters the
// water only: a swimmer that then dives is as fast as one that walked in.
TEST_F(CollideCharTest, AFallIntoWaterDampsOnlyTheEntryStep) {
    Walk walk(Lake, -200);
    walk.Run(1.2f);
    ASSERT_EQ(walk.character->GetMovementState(), 3u);
    const float from = walk.character->GetFeetPosition().z;
    walk.character->Move({0, 0, 1});
    walk.Run(1.0f);
    const float dived = walk.character->GetFeetPosition().z - from;
    EXPECT_GT(dived, 100.0f);
}

TEST_F(CollideCharTest, OneScriptRunTwiceEndsAtTheSamePlace) {
    Coord3f ends[2];
    for (Coord3f& end : ends) {
        Walk walk(maptest::HillHeight, -400);
        walk.Run(1.0f);
        walk.character->Move({0.6f, 0.8f, 0});
        walk.Run(1.0f);
        walk.character->Jump();
        walk.character->Move({-1, 0, 0});
        walk.Run(1.0f);
        walk.character->Move({0, 0, 0});
        walk.Run(0.5f);
        end = walk.character->GetFeetPosition();
    }
    EXPECT_EQ(ends[0].x, ends[1].x);
    EXPECT_EQ(ends[0].y, ends[1].y);
    EXPECT_EQ(ends[0].z, ends[1].z);
}

}  // namespace

#include "Core/Basics/DataCheck.h"

namespace {

TEST_F(CollideCharTest, RequestsOutOfRangeAreLoggedAndRepaired) {
    Walk walk(Flat, -101);
    const unsigned before = DataCheckGetFailures();
    walk.Run(0.2f);
    walk.character->Move({3, 0, 0});  // not unit: made unit
    walk.Run(1.0f);
    EXPECT_NEAR(walk.character->GetFeetPosition().x - X, 244, 15.0f);
    const Coord3f at = walk.character->GetFeetPosition();
    walk.character->Teleport({1.0e6f, 0, 0, 0});  // outside the map: stays
    EXPECT_EQ(walk.character->GetFeetPosition().x, at.x);
    walk.character->SetWalkSpeed(-1);
    EXPECT_EQ(walk.character->GetWalkSpeed(), 0);
    EXPECT_GE(DataCheckGetFailures(), before + 3);
}

}  // namespace

namespace {

// The fixture's prop, unturned and unscaled, as a block 128 wide whose top
// lies at -364, 264 above the flat ground, under the character's start.
struct PlatformWalk {
    cotest::CollideChunkFixture fixture;
    Walk walk;
    CColliderKeyframed* platform = nullptr;
    static const PackMapCollideV14* Chunk(cotest::CollideChunkFixture* f) {
        f->props[0] = {cotest::PROP_TOKEN, 0, 1.0f, {X, Y, -300}, {0, 0, 0}, 0};
        return &f->chunk;
    }
    PlatformWalk() : walk(Flat, -400, Chunk(&fixture)) {
        platform = CColliderKeyframed::CreateFromProp(walk.map.scene, cotest::PROP_TOKEN, 0x1, nullptr);
        platform->SetPlatformSection(5);
        platform->EnterScene();
    }
    ~PlatformWalk() {
        if (platform)
            platform->Release();
    }
};

constexpr Quaternion UNTURNED = {0, 0, 0, 1};

TEST_F(CollideCharTest, AMovingPlatformCarriesTheCharacterStandingOnIt) {
    PlatformWalk p;
    p.walk.Run(1.0f);
    EXPECT_EQ(p.walk.character->GetMovementState(), 0u);
    EXPECT_NEAR(p.walk.character->GetFeetPosition().z, -364, 2.0f);
    ASSERT_EQ(p.walk.character->GetPlatform(), p.platform);
    EXPECT_EQ(p.platform->GetRiderCount(), 1u);

    // A ride of 320 along x and 64 up over a second, then the character
    // walks off the platform's far edge and the ride ends.
    p.platform->MoveTo({X + 320, Y, -364}, UNTURNED, 1000);
    p.walk.Run(1.2f);
    Coord3f at = p.walk.character->GetFeetPosition();
    EXPECT_NEAR(at.x, X + 320, 2.0f);
    EXPECT_NEAR(at.y, Y, 0.5f);
    EXPECT_NEAR(at.z, -428, 2.0f);
    EXPECT_EQ(p.walk.character->GetMovementState(), 0u);
    // Its base position is in the platform's section and frame.
    const CollidePoint base = p.walk.character->GetBasePosition();
    EXPECT_EQ(base.section, 5 | SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL);
    const CollidePoint world = p.walk.map.scene->SectionPointToWorld(base);
    EXPECT_NEAR(world.x, at.x, 0.01f);
    EXPECT_NEAR(world.z, at.z, 0.01f);
    EXPECT_EQ(p.walk.character->GetCompactState().section, base.section);
    p.walk.character->Move({1, 0, 0});
    p.walk.Run(2.0f);
    EXPECT_EQ(p.walk.character->GetPlatform(), nullptr);
    EXPECT_EQ(p.platform->GetRiderCount(), 0u);
    EXPECT_NEAR(p.walk.character->GetFeetPosition().z, -100, 2.0f);
}

TEST_F(CollideCharTest, PlacingThePlatformMovesItsRidersUnlessItStaysPut) {
    PlatformWalk p;
    p.walk.Run(1.0f);
    ASSERT_EQ(p.walk.character->GetPlatform(), p.platform);
    const Coord3f before = p.walk.character->GetFeetPosition();
    // Where the platform already stands: nobody moves.
    p.platform->SetPose(p.platform->GetBodyPosition(), UNTURNED);
    EXPECT_EQ(p.walk.character->GetFeetPosition().x, before.x);
    p.platform->SetPose({X + 500, Y + 100, -300}, UNTURNED);
    const Coord3f after = p.walk.character->GetFeetPosition();
    EXPECT_NEAR(after.x - before.x, 500, 0.01f);
    EXPECT_NEAR(after.y - before.y, 100, 0.01f);
    EXPECT_NEAR(after.z - before.z, 0, 0.01f);
    // A pose off the map (as from a bad movement message) is refused.
    const unsigned failures = DataCheckGetFailures();
    p.platform->SetPose({1.0e7f, 0, 0}, UNTURNED);
    EXPECT_NEAR(p.platform->GetBodyPosition().x, X + 500, 0.01f);
    EXPECT_GT(DataCheckGetFailures(), failures);
    // The platform going away lets its rider fall.
    p.platform->Release();
    p.platform = nullptr;
    EXPECT_EQ(p.walk.character->GetPlatform(), nullptr);
    p.walk.Run(2.0f);
    EXPECT_NEAR(p.walk.character->GetFeetPosition().z, -100, 2.0f);
}

}  // namespace

namespace {

struct CharLog final : IColliderNotify {
    std::vector<uint32_t> arrivals;
    unsigned changes = 0;
    void OnColliderNotify(const ColliderNotifyRecord& record) override {
        if (record.kind == COLLIDER_NOTIFY_VALUE)
            arrivals.push_back(record.value);
    }
    void OnColliderChanged(CCollider*) override { ++changes; }
};

// A character of the flat map with an owner that logs.
struct OwnedWalk {
    cotest::CollideMap map;
    CharLog log;
    CColliderChar* character;
    explicit OwnedWalk(float (*height)(int, int) = Flat, float z = -101)
        : map(cotest::WriteCollideMap(nullptr, true, height)),
          character(CColliderChar::Create(map.scene, 0, {X, Y, z, 0}, 64, 16, 50, &log)) {
        character->EnterScene();
        map.scene->AdvanceSteps(0.2f);
    }
    ~OwnedWalk() { character->Release(); }
    void Run(float seconds) { map.scene->AdvanceSteps(seconds); }
};

TEST_F(CollideCharTest, AMoveToPointEndsOnThePointAndTellsTheOwner) {
    struct Case {
        float dx, dy;
    };
    for (const Case c : {Case{300, 0}, Case{-123, 211}, Case{0.3f, 0}}) {
        OwnedWalk w;
        const Coord3f start = w.character->GetFeetPosition();
        w.character->MoveToPoint({start.x + c.dx, start.y + c.dy, start.z, 0});
        EXPECT_FALSE(w.character->IsIdle());
        w.Run(3.0f);
        const Coord3f at = w.character->GetFeetPosition();
        EXPECT_NEAR(at.x, start.x + c.dx, 0.7f) << c.dx;
        EXPECT_NEAR(at.y, start.y + c.dy, 0.7f) << c.dx;
        ASSERT_EQ(w.log.arrivals.size(), 1u) << c.dx;
        EXPECT_EQ(w.log.arrivals[0], 0u);
        EXPECT_TRUE(w.character->IsIdle());
        EXPECT_GT(w.log.changes, 0u);
    }
}

TEST_F(CollideCharTest, FacingCapsSidewaysAndBackwardWalks) {
    struct Case {
        Coord3f direction;
        float speed;  // game units a second after a second
    };
    // Facing +x; 244 ahead, 180 sideways, 105 backwards.
    for (const Case c : {Case{{1, 0, 0}, 244}, Case{{0, 1, 0}, 180}, Case{{-0.7071068f, 0.7071068f, 0}, 105},
                         Case{{-1, 0, 0}, 105}}) {
        OwnedWalk w;
        w.character->SetFacing({1, 0, 0});
        w.character->Move(c.direction, CHAR_MOVE_FACING_SPEED);
        w.Run(1.0f);
        EXPECT_NEAR(w.character->GetMoveSpeed(), c.speed, 0.5f) << c.direction.x << " " << c.direction.y;
        const Coord3f v = w.character->GetVelocity();
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), c.speed, 2.0f) << c.direction.x << " " << c.direction.y;
    }
    // Facing the motion: the facing turns with the walk.
    OwnedWalk w;
    w.character->Move({0, -1, 0}, CHAR_MOVE_FACE_MOVEMENT);
    w.Run(0.5f);
    EXPECT_NEAR(w.character->GetFacing().y, -1, 1e-4f);
}

TEST_F(CollideCharTest, AirJumpsCountOnlyInTheAirAndLandingResetsThem) {
    OwnedWalk w;
    EXPECT_TRUE(w.character->CanJump());
    w.character->SetMaxAirJumps(1);
    w.character->Jump();
    w.Run(0.2f);
    EXPECT_EQ(w.character->GetAirJumpsUsed(), 0);  // from the ground
    EXPECT_TRUE(w.character->CanJump());
    w.character->Jump();
    w.Run(0.08f);
    EXPECT_EQ(w.character->GetAirJumpsUsed(), 1);
    EXPECT_FALSE(w.character->CanJump());
    w.Run(3.0f);
    EXPECT_EQ(w.character->GetMovementState(), 0u);
    EXPECT_EQ(w.character->GetAirJumpsUsed(), 0);
    // A limited fall uses up the air jumps and falls no faster than the limit.
    w.character->Teleport({X, Y, -1500, 0});
    w.Run(0.4f);
    EXPECT_TRUE(w.character->CanJump());
    w.character->LimitFallSpeed(200);
    EXPECT_FALSE(w.character->CanJump());
    w.Run(1.0f);
    // The limit less a little of a step's gravity.
    EXPECT_LE(w.character->GetVelocity().z, 204.0f);
    EXPECT_GE(w.character->GetVelocity().z, 190.0f);
}

TEST_F(CollideCharTest, TargetedJumpsLandOnTheirTargetAndOwnTheMovement) {
    struct Case {
        float dx, dy;
        uint32_t mode;
    };
    // Mode 0 targets lie within the reach of the jump's speed over its
    // flight of about a second, and the flight slows it down to land on
    // them; mode 1 flies straight at its speed, its target where that lands.
    for (const Case c : {Case{250, 0, 0}, Case{-150, 150, 0}, Case{270, 100, 1}, Case{40, 0, 0}}) {
        OwnedWalk w;
        const Coord3f start = w.character->GetFeetPosition();
        w.character->MoveToPoint({start.x - 500, start.y, start.z, 0});
        const float length = std::sqrt(c.dx * c.dx + c.dy * c.dy);
        const float speed = 300;
        const CharJumpTarget target = {{start.x + c.dx, start.y + c.dy, start.z}, speed, start.z - 120, c.mode};
        // Up at 620 a second and along at the jump's speed.
        w.character->JumpWithVector({c.dx / length * speed, c.dy / length * speed, -620}, &target);
        EXPECT_TRUE(w.character->IsTargetedJumpActive());
        // The move to point was dropped; moves to point wait for the landing.
        w.character->MoveToPoint({start.x, start.y + 500, start.z, 0});
        w.Run(4.0f);
        const Coord3f at = w.character->GetFeetPosition();
        // Mode 1 keeps its speed to the ground once over the target.
        const float slack = c.mode ? 24.0f : 12.0f;
        EXPECT_NEAR(at.x, start.x + c.dx, slack) << c.dx << " " << c.mode;
        EXPECT_NEAR(at.y, start.y + c.dy, slack) << c.dx << " " << c.mode;
        EXPECT_FALSE(w.character->IsTargetedJumpActive());
        ASSERT_EQ(w.log.arrivals.size(), 1u);
        EXPECT_EQ(w.log.arrivals[0], 1u);
    }
}

TEST_F(CollideCharTest, ASnapshotPutsTheCharacterBackAndOneOffTheMapDoesNot) {
    Coord3f ends[2];
    OwnedWalk w(maptest::HillHeight, -400);
    w.Run(1.0f);
    w.character->Move({0.6f, 0.8f, 0});
    w.Run(0.4f);
    const CharSnapshot snapshot = w.character->GetSnapshot();
    for (Coord3f& end : ends) {
        w.character->RestoreSnapshot(snapshot);
        w.character->Move({0.6f, 0.8f, 0});
        w.Run(1.0f);
        end = w.character->GetFeetPosition();
    }
    EXPECT_EQ(ends[0].x, ends[1].x);
    EXPECT_EQ(ends[0].y, ends[1].y);
    EXPECT_EQ(ends[0].z, ends[1].z);
    const unsigned failures = DataCheckGetFailures();
    CharSnapshot outside = snapshot;
    outside.position.x = 1.0e6f;
    w.character->RestoreSnapshot(outside);
    EXPECT_EQ(w.character->GetFeetPosition().x, ends[1].x);
    EXPECT_EQ(w.character->GetVelocity().x, 0);
    EXPECT_GT(DataCheckGetFailures(), failures);
}

}  // namespace

namespace {

// An owner whose character rides another, a seat behind and to the right.
struct Passenger final : IColliderNotify {
    ICharCarrier* carrier = nullptr;
    void OnColliderNotify(const ColliderNotifyRecord&) override {}
    ICharCarrier* GetCarrier(CCollider*) override { return carrier; }
    Coord3f GetCarrierOffset(CCollider*) override { return {16, -32, 0}; }
};

TEST_F(CollideCharTest, ACarriedCharacterSitsOnItsCarrierInTheCarriersHeading) {
    cotest::CollideMap map(cotest::WriteCollideMap(nullptr, true, Flat));
    Passenger owner;
    CColliderChar* mount = CColliderChar::Create(map.scene, 0, {X, Y, -101, 0}, 64, 16, 50, nullptr);
    CColliderChar* rider = CColliderChar::Create(map.scene, 0, {X + 500, Y, -101, 0}, 64, 16, 50, &owner);
    mount->EnterScene();
    rider->EnterScene();
    map.scene->AdvanceSteps(0.2f);
    owner.carrier = mount;
    struct Case {
        Coord3f facing;
        float dx, dy;  // where the seat lies from the mount
    };
    // Heading +y: the offset as it stands; heading +x: turned a quarter.
    for (const Case c : {Case{{0, 1, 0}, 16, -32}, Case{{1, 0, 0}, -32, -16}}) {
        mount->SetFacing(c.facing);
        mount->Move(c.facing);
        map.scene->AdvanceSteps(0.4f);
        const Coord3f m = mount->GetFeetPosition(), r = rider->GetFeetPosition();
        // The rider takes the mount's place of the step it starts.
        EXPECT_NEAR(r.x - m.x, c.dx, 12.0f) << c.facing.x;
        EXPECT_NEAR(r.y - m.y, c.dy, 12.0f) << c.facing.x;
        EXPECT_NEAR(rider->GetVelocity().x, mount->GetVelocity().x, 40.0f) << c.facing.x;
    }
    // Let go: the rider walks again by itself.
    owner.carrier = nullptr;
    mount->Stop();
    map.scene->AdvanceSteps(1.0f);
    EXPECT_EQ(rider->GetMovementState(), 0u);
    mount->Release();
    rider->Release();
}

}  // namespace

namespace {

TEST_F(CollideCharTest, LowStepsAreClimbedAndTallBlocksStopTheWalk) {
    struct Case {
        float rise;  // of the fixture's block (128 high) over the flat ground
        bool climbed;
    };
    // 128 wide in front of the character, sunk so that its top stands the
    // rise above the ground. An edge below the capsule's radius (16) meets
    // its rounded bottom and is a step; a block reaching above step height
    // (24) is a wall whatever its edge.
    for (const Case c : {Case{6, true}, Case{12, true}, Case{128, false}}) {
        cotest::CollideChunkFixture fixture;
        fixture.obstacles[0] = {{X + 200, Y, -100 - c.rise + 64}, 0};
        Walk walk(Flat, -101, &fixture.chunk);
        walk.Run(0.2f);
        walk.character->Move({1, 0, 0});
        walk.Run(1.0f);
        const Coord3f at = walk.character->GetFeetPosition();
        if (c.climbed) {
            EXPECT_GT(at.x, X + 200) << c.rise;
            EXPECT_NEAR(at.z, -100 - c.rise, 3.0f) << c.rise;
        } else {
            // Against the block's near face, less the capsule's radius.
            EXPECT_LT(at.x, X + 200 - 64 - 14) << c.rise;
            EXPECT_NEAR(at.z, -100, 3.0f) << c.rise;
        }
    }
}

}  // namespace

namespace {

TEST_F(CollideCharTest, MoveJumpAndFacingRequestsOutOfRangeAreLoggedAndRepaired) {
    OwnedWalk w;
    const unsigned before = DataCheckGetFailures();
    const float nan = std::nanf("");
    w.character->SetFacing({0, 3, 0});  // made unit
    EXPECT_NEAR(w.character->GetFacing().y, 1, 1e-6f);
    w.character->SetFacing({nan, 0, 0});  // kept
    EXPECT_NEAR(w.character->GetFacing().y, 1, 1e-6f);
    w.character->MoveToPoint({1.0e7f, 0, 0, 0});  // off the map: no move
    EXPECT_TRUE(w.character->IsIdle());
    w.character->JumpWithVector({0, 0, nan}, nullptr);
    const CharJumpTarget far = {{1.0e7f, 0, 0}, 100, -200, 0};
    w.character->JumpWithVector({0, 0, -300}, &far);
    EXPECT_FALSE(w.character->IsTargetedJumpActive());
    w.character->SetJumpHeight(-5);
    EXPECT_EQ(w.character->GetJumpHeight(), 0);
    w.character->SetMaxAirJumps(-1);
    EXPECT_EQ(w.character->GetMaxAirJumps(), 0);
    w.character->SetExtraVelocity({1.0e9f, 0, 0});
    w.Run(0.4f);
    // Nothing of it moved the character.
    EXPECT_NEAR(w.character->GetFeetPosition().x, X, 0.01f);
    EXPECT_EQ(w.character->GetMovementState(), 0u);
    EXPECT_GE(DataCheckGetFailures(), before + 8);
}

}  // namespace

namespace {

// An owner that hears surfaces and answers the distance checks.
struct SurfaceOwner final : IColliderNotify {
    std::vector<uint64_t> tokens;
    uint64_t detail = 0;
    bool accept = true;
    float distance = -1;
    uint32_t stepsAgo = 0;
    void OnColliderNotify(const ColliderNotifyRecord&) override {}
    void OnSurfaceTokenChanged(CCollider*, uint64_t token) override { tokens.push_back(token); }
    void OnSurfaceDetail(CCollider*, uint64_t sound) override { detail = sound; }
    bool AcceptRestore(CCollider*, float moved, uint32_t steps) override {
        distance = moved;
        stepsAgo = steps;
        return accept;
    }
    bool AcceptTeleport(CCollider*, float moved) override {
        distance = moved;
        return accept;
    }
};

// A map whose every terrain surface carries the token.
struct SurfaceWalk {
    MapSurfaceAttribute attributes[3];
    MapSurfaces surfaces;
    cotest::CollideMap map;
    SurfaceOwner owner;
    CColliderChar* character;
    SurfaceWalk(uint64_t token, float (*height)(int, int), float z)
        : attributes{{token, 0x77, 0}, {token, 0x77, 0}, {token, 0x77, 0}},
          surfaces{3, attributes, 0, nullptr, 0, nullptr, 0, nullptr},
          map(cotest::WriteCollideMap(nullptr, true, height, &surfaces)),
          character(CColliderChar::Create(map.scene, 0, {X, Y, z, 0}, 64, 16, 50, &owner)) {
        character->EnterScene();
    }
    ~SurfaceWalk() { character->Release(); }
};

TEST_F(CollideCharTest, TheSlideTokenOfTheGroundMakesTheCharacterSlideDownhill) {
    struct Case {
        uint64_t token;
        uint8_t state;
    };
    for (const Case c : {Case{0x5101, CHAR_STATE_ON_GROUND}, Case{CHAR_SLIDE_TOKEN, CHAR_STATE_SLIDE}}) {
        SurfaceWalk w(c.token, Gentle, -101 - 30 * 32);
        w.map.scene->AdvanceSteps(0.4f);
        const Coord3f start = w.character->GetFeetPosition();
        w.map.scene->AdvanceSteps(1.0f);
        EXPECT_EQ(w.character->GetState(), c.state) << c.token;
        EXPECT_EQ(w.character->GetSurfaceToken(), c.token);
        ASSERT_FALSE(w.owner.tokens.empty());
        EXPECT_EQ(w.owner.tokens.back(), c.token);
        EXPECT_EQ(w.owner.detail, 0x77u);
        // Heights fall toward smaller x: a slide runs that way, standing does not.
        const float moved = w.character->GetFeetPosition().x - start.x;
        if (c.state == CHAR_STATE_SLIDE)
            EXPECT_LT(moved, -20) << c.token;
        else
            EXPECT_NEAR(moved, 0, 2) << c.token;
        // The ground normal leans the same way, up being -z in game axes.
        const Coord3f n = w.character->GetGroundNormal();
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1, 1e-3f);
        EXPECT_LT(n.z, -0.9f);
        EXPECT_LT(n.x, -0.2f);
        // The character reads its own surfaces: a token from outside is ignored.
        w.character->SetSurfaceToken(0);
        EXPECT_EQ(w.character->GetSurfaceToken(), c.token);
    }
    // In the air there is no ground: the normal is zero.
    SurfaceWalk w(0x5101, Flat, -1500);
    w.map.scene->AdvanceSteps(0.2f);
    EXPECT_EQ(w.character->GetMovementState(), 1u);
    EXPECT_EQ(w.character->GetGroundNormal().z, 0);
    w.map.scene->AdvanceSteps(3.0f);
    EXPECT_NEAR(w.character->GetGroundNormal().z, -1, 1e-4f);
}

TEST_F(CollideCharTest, TheOwnerMayRefuseTeleportsAndRestoresButNotForcedTeleports) {
    SurfaceWalk w(0x5101, Flat, -101);
    w.map.scene->AdvanceSteps(0.4f);
    const CharSnapshot snapshot = w.character->GetSnapshot();
    const uint32_t taken = w.map.scene->GetStepCount();
    const Coord3f home = w.character->GetFeetPosition();
    w.owner.accept = false;
    w.character->Teleport({home.x + 300, home.y, home.z, 0});
    EXPECT_NEAR(w.owner.distance, 300, 0.01f);
    EXPECT_EQ(w.character->GetFeetPosition().x, home.x);
    w.character->TeleportForced({home.x + 300, home.y + 400, home.z, 0});
    EXPECT_NEAR(w.character->GetFeetPosition().x, home.x + 300, 0.01f);
    w.map.scene->AdvanceSteps(0.2f);
    w.owner.distance = -1;
    w.character->RestoreSnapshot(snapshot, taken);
    EXPECT_NEAR(w.owner.distance, 500, 0.5f);
    EXPECT_EQ(w.owner.stepsAgo, 5u);
    EXPECT_NEAR(w.character->GetFeetPosition().x, home.x + 300, 0.5f);  // refused: stays
    EXPECT_EQ(w.character->GetVelocity().x, 0);
    w.owner.accept = true;
    w.character->RestoreSnapshot(snapshot, taken);
    EXPECT_NEAR(w.character->GetFeetPosition().x, home.x, 0.01f);
    // The compact state is the feet in physics units with the state words.
    const CharCompactState compact = w.character->GetCompactState();
    const Coord3f feet = CollideToPhysics(w.character->GetFeetPosition());
    EXPECT_EQ(compact.position.x, feet.x);
    EXPECT_EQ(compact.position.z, feet.z);
    EXPECT_EQ(compact.state, w.character->GetMovementState());
    EXPECT_EQ(compact.support, w.character->GetSupportBits());
}

TEST_F(CollideCharTest, ThePositionBetweenStepsRunsOnFromTheLastStep) {
    SurfaceWalk w(0x5101, Flat, -101);
    w.map.scene->AdvanceSteps(0.4f);
    w.character->Move({1, 0, 0});
    w.map.scene->AdvanceSteps(1.0f);
    const Coord3f feet = w.character->GetFeetPosition();
    const float speed = w.character->GetVelocity().x;
    ASSERT_GT(speed, 200);
    EXPECT_NEAR(w.character->GetPosition().x, feet.x, 0.5f);
    w.map.scene->AdvanceSteps(0.02f);  // half a step: no step runs
    EXPECT_EQ(w.character->GetFeetPosition().x, feet.x);
    EXPECT_NEAR(w.character->GetPosition().x, feet.x + speed * 0.02f, 0.5f);
}

TEST_F(CollideCharTest, TheCharactersAndTheScenesOwnQueriesMeetTheGround) {
    SurfaceWalk w(0x5101, Flat, -101);
    w.map.scene->AdvanceSteps(0.4f);
    const Coord3f feet = w.character->GetFeetPosition();
    EXPECT_NEAR(feet.z, -100, 1);
    CollideHit hit;
    ASSERT_TRUE(w.character->QueryLine({feet.x, feet.y, -1000}, {feet.x, feet.y, 1000}, &hit));
    EXPECT_NEAR(hit.position.z, -100, 0.01f);
    EXPECT_EQ(hit.layer, COLLIDE_LAYER_TERRAIN);
    // The capsule dropped from 300 above lands on its feet.
    ASSERT_TRUE(w.character->CastShape({feet.x, feet.y, feet.z - 300}, {feet.x, feet.y, feet.z + 300}, &hit));
    EXPECT_NEAR(hit.position.z, -100, 1);
    EXPECT_FALSE(w.character->CastShapeBy({0, 0, -300}, &hit));  // upward: nothing
    TArray<const void*> bodies;
    w.character->QueryShapeAt({feet.x, feet.y, feet.z + 8}, &bodies);  // sunk 8 into the ground
    EXPECT_EQ(bodies.Count(), 1u);
    bodies.Clear();
    w.character->QueryShapeAt({feet.x, feet.y, feet.z - 100}, &bodies);
    EXPECT_EQ(bodies.Count(), 0u);
    EXPECT_EQ(w.character->GetGravity(), 1300);
    EXPECT_FALSE(w.character->IsSimple());
    EXPECT_FALSE(w.character->IsBelowSwimLine());
    // The scene's sphere cast stops the centre a radius above the ground.
    Coord3f at;
    ASSERT_TRUE(w.map.scene->SphereCast({feet.x + 200, feet.y, -1000}, {feet.x + 200, feet.y, 1000}, 32, &at));
    EXPECT_NEAR(at.z, -132, 0.5f);
    EXPECT_FALSE(w.map.scene->SphereCast({feet.x + 200, feet.y, -1000}, {feet.x + 200, feet.y, -500}, 32, &at));
    TArray<uint8_t> text;
    w.map.scene->GetKitMemoryStatistics(&text);
    EXPECT_GT(text.Count(), 0u);
}

}  // namespace
