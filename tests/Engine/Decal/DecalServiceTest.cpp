// The decal service: decals placed through the manager in force, and a
// decal's box from a world transform and a projection vector.

#include "Engine/Decal/DecalService.h"
#include "tests/Engine/Decal/DecalDeviceTest.h"

namespace {

// Decals are added through a process-wide manager pointer, and a decal's position, axes and half
// size are computed from a transform and a projection vector. The first part needs the device
// fixture, because it checks that the added decal turns up in the manager that was set. The second
// is plain arithmetic and runs as a table of cases without a fixture.
class DecalServiceTest : public DecalDeviceTest {
protected:
    // The pointer outlives a test, so it is cleared before the base class tears down; a test that
    // expects no manager would otherwise start with an old one.
    void TearDown() override {
        DecalServiceSet(nullptr);
        DecalDeviceTest::TearDown();
    }
};

TEST_F(DecalServiceTest, DecalsGoToTheManagerInForceAndNowhereWithoutOne) {
    const DecalArgs args = DecalTestArgs(100, 200);
    EXPECT_EQ(DecalServiceAdd(args, ~uint64_t{0}), DECAL_ID_INVALID);
    EXPECT_TRUE(All().empty());
    DecalServiceSet(m_manager);
    EXPECT_EQ(DecalServiceGet(), m_manager);
    DecalArgs asStatic = args;
    asStatic.type = DECAL_TYPE_STATIC;  // the service places dynamic decals only
    const DecalId id = DecalServiceAdd(asStatic, ~uint64_t{0});
    ASSERT_NE(id, DECAL_ID_INVALID);
    EXPECT_FALSE(id & DECAL_ID_STATIC_BIT);
    EXPECT_EQ(Query({100, 200, 0}, {1, 1, 1}), std::vector<DecalId>{id});
}

struct PlaceCase {
    const char* name;
    Matrix43 world;
    Coord3f projection;
    Coord3f position, axis1, axis2;
};

// The columns hold the turned axes and the last one the translation: the first column (0, 1, 0) is
// where x goes.
Matrix43 Turned(float x, float y, float z) {
    // A quarter turn about z: x runs along +y.
    Matrix43 m = {{{0, -1, 0, x}, {1, 0, 0, y}, {0, 0, 1, z}}};
    return m;
}

// The expected second axis is the negated projection direction crossed with the first axis: for
// projection (0, 0, 1) and first axis (1, 0, 0), (0, 0, -1) × (1, 0, 0) = (0, -1, 0).
TEST(DecalServicePlace, TheThirdAxisPointsAgainstTheProjectionAndTheFirstFollowsTheTransform) {
    Matrix43 identity;
    identity.SetIdentity();
    const PlaceCase cases[] = {
        {"straight down", identity, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}},
        {"no projection: down", identity, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}},
        {"a long projection counts by its direction", identity, {0, 0, 50}, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}},
        {"turned and moved", Turned(10, 20, 30), {0, 0, 1}, {10, 20, 30}, {0, 1, 0}, {1, 0, 0}},
        {"along the first axis: the second leads", identity, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    };
    for (const PlaceCase& c : cases) {
        DecalArgs args;
        DecalServicePlace(c.world, c.projection, {4, 5, 6}, &args);
        const Coord3f* got[] = {&args.position, &args.axis1, &args.axis2};
        const Coord3f* want[] = {&c.position, &c.axis1, &c.axis2};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(got[i]->x, want[i]->x, 1e-5f) << c.name << " " << i;
            EXPECT_NEAR(got[i]->y, want[i]->y, 1e-5f) << c.name << " " << i;
            EXPECT_NEAR(got[i]->z, want[i]->z, 1e-5f) << c.name << " " << i;
        }
        EXPECT_EQ(args.halfSize.y, 5.0f) << c.name;
    }
}

}  // namespace
