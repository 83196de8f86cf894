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
