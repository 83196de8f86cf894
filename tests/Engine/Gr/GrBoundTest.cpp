// Bounds: the builders, the frustum test with its plane order and box
// fallback, the overlap, cone and ray tests, and the unions of model bounds.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/GrBound.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Checks bounds, each a centre, a box half-extent and a sphere radius, against values worked out
// by hand. The builders are compared field by field through ExpectBound, and Sphere then uses one
// of them to make inputs for the frustum, cone, ray and box tests. The base fixture sets up its
// data home before it starts the platform. GrBoundUnionTest adds a replaced scene hook that
// answers from the s_bounds table, so the model unions run without real models, and puts the saved
// hooks back afterwards.
class GrBoundTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        TestPlatformStartup();
    }
};

// The extent is half the box's size on each axis, so a box from -1 to 1 has extent 1. Comparisons
// allow the few units in the last place of EXPECT_FLOAT_EQ.
void ExpectBound(const GrBound& b, Coord3f centre, Coord3f extent, float radius) {
    EXPECT_FLOAT_EQ(b.m_center.x, centre.x);
    EXPECT_FLOAT_EQ(b.m_center.y, centre.y);
    EXPECT_FLOAT_EQ(b.m_center.z, centre.z);
    EXPECT_FLOAT_EQ(b.m_boxExtent.x, extent.x);
    EXPECT_FLOAT_EQ(b.m_boxExtent.y, extent.y);
    EXPECT_FLOAT_EQ(b.m_boxExtent.z, extent.z);
    EXPECT_FLOAT_EQ(b.m_sphereRadius, radius);
}

// The bound also gets a box with the radius as its extent on all three axes, so its box corners
// lie outside its sphere.
GrBound Sphere(float x, float y, float z, float r) {
    const float s[4] = {x, y, z, r};
    GrBound b;
    GrBoundSetSphere(&b, s);
    return b;
}

// A 90° frustum looking along +z: near 1, far 100 (depth 99); side planes
// through the origin, far plane z = 100, normals out.
constexpr float H = 0.70710678f;
// In order left, bottom, right, top, far, so opposite sides are two apart. With normals pointing
// out, a positive n·p + d is the distance outside: (-30, 0, 10) is about 14.1 outside plane 0, and
// (-10, 0, 10) lies on it.
constexpr float FRUSTUM[5][4] = {
    {-H, 0, -H, 0}, {0, -H, -H, 0}, {H, 0, -H, 0}, {0, H, -H, 0}, {0, 0, 1, -100},
};

}  // namespace

TEST_F(GrBoundTest, BuildersMakeTheSphereHoldTheBox) {
    GrBound b;
    const Coord3f p = {3, 4, 5};
    GrBoundSetBox(&b, &p, &p);
    ExpectBound(b, p, {0, 0, 0}, 0);
    const Coord3f lo = {-1, -2, -2}, hi = {1, 2, 2};
    // The radius reaches the box corner: √(1 + 4 + 4) is 3.
    GrBoundSetBox(&b, &lo, &hi);
    ExpectBound(b, {0, 0, 0}, {1, 2, 2}, 3);

    // Points with a stride of five floats; the last two of each are noise.
    const float points[] = {0, 0, 0, 99, 99, 2, 0, 0, -99, -99, 0, 0, 0, 7, 7};
    // The stride is in bytes. Only x differs, from 0 to 2, which gives centre 1 and extent 1;
    // reading a noise value would widen the box far beyond that.
    GrBoundSetPoints(&b, 3, points, 5 * sizeof(float));
    ExpectBound(b, {1, 0, 0}, {1, 0, 0}, 1);
    GrBoundSetPoints(&b, 1, points + 5, 5 * sizeof(float));
    ExpectBound(b, {2, 0, 0}, {0, 0, 0}, 0);
    // The radius is measured from the box centre, not a minimal sphere:
    // (0, 0, 0), (4, 0, 0), (0, 2, 0) → centre (2, 1, 0), farthest √5.
    const float corner[] = {0, 0, 0, 4, 0, 0, 0, 2, 0};
    GrBoundSetPoints(&b, 3, corner, 3 * sizeof(float));
    ExpectBound(b, {2, 1, 0}, {2, 1, 0}, std::sqrt(5.0f));
    // No points is a valid input, even with a null pointer, and gives an all-zero bound.
    GrBoundSetPoints(&b, 0, nullptr, 12);
    ExpectBound(b, {0, 0, 0}, {0, 0, 0}, 0);
    // An infinite coordinate (model data) leaves every distance NaN: the
    // radius still reaches the box instead of failing the check.
    const float infinite[] = {-INFINITY, 0, 0, INFINITY, 5, 5};
    GrBoundSetPoints(&b, 2, infinite, 3 * sizeof(float));
    EXPECT_EQ(b.m_sphereRadius, INFINITY);

    b = Sphere(1, 2, 3, 4);
    ExpectBound(b, {1, 2, 3}, {4, 4, 4}, 4);
    const float spheres[2][4] = {{0, 0, 0, 1}, {4, 0, 0, 1}};
    // The box runs from -1 to 5 in x and -1 to 1 in y and z. The radius goes to its corner, √(9 +
    // 1 + 1), which is more than the 3 that would just hold both spheres.
    GrBoundSetSpheres(&b, 2, spheres);
    ExpectBound(b, {2, 0, 0}, {3, 1, 1}, std::sqrt(11.0f));
    // The centre is in the first three floats and the extent in the fifth to seventh. Extents 0,
    // 3, 4 give radius 5.
    const float ce[8] = {1, 1, 1, 1, 0, 3, 4, 0};
    GrBoundSetCenterExtent(&b, ce);
    ExpectBound(b, {1, 1, 1}, {0, 3, 4}, 5);
    // Extents whose squares are past the float range still give a radius.
    const float huge[8] = {0, 0, 0, 1, 3e20f, 4e20f, 0, 0};
    // The square of 3e20 is 9e40, while the largest float is about 3.4e38.
    GrBoundSetCenterExtent(&b, huge);
    EXPECT_FLOAT_EQ(b.m_sphereRadius, 5e20f);
    // Unlike the points builder, this one requires at least one sphere and asserts on a count of
    // 0.
    EXPECT_ASSERTION(GrBoundSetSpheres(&b, 0, spheres), "count");
}

TEST_F(GrBoundTest, FrustumCullByFarPlaneSidesAndBox) {
    struct Case {
        const char* what;
        GrBound bound;
        bool visible;
    };
    // A sphere is culled when its centre is further outside a plane than its radius: z 101.5 is
    // 1.5 beyond the far plane, 100.5 only 0.5. Nothing is culled for lying before the near depth,
    // so z 0.5 stays visible. The one behind the eye falls to the side planes, being about 1.77
    // outside them.
    const Case cases[] = {
        {"in the middle", Sphere(0, 0, 10, 1), true},
        {"beyond the far plane", Sphere(0, 0, 101.5f, 1), false},
        {"touching the far plane", Sphere(0, 0, 100.5f, 1), true},
        {"before the near depth, inside the sides", Sphere(0, 0, 0.5f, 1), true},
        {"behind the eye", Sphere(0, 0, -2.5f, 1), false},
        {"left of the left plane", Sphere(-30, 0, 10, 1), false},
        {"right of the right plane", Sphere(30, 0, 10, 1), false},
        {"below the bottom plane", Sphere(0, -30, 10, 1), false},
        {"above the top plane", Sphere(0, 30, 10, 1), false},
        {"straddling the left plane", Sphere(-10, 0, 10, 1), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GrBoundCullFrustum(&c.bound, FRUSTUM, 99, nullptr), c.visible) << c.what;
    }

    // Once the sphere straddles a plane by more than the smallest extent,
    // the box decides: a unit box in the slab x >= -8 whose sphere reaches
    // past the plane but whose box does not.
    GrBound boxOutside;
    boxOutside.m_boxExtent = {1, 1, 1};
    boxOutside.m_sphereRadius = std::sqrt(3.0f);
    const float slab[5][4] = {{-1, 0, 0, -8}, {0, -1, 0, -100}, {1, 0, 0, -100}, {0, 1, 0, -100}, {0, 0, 1, -100}};
    // The centre is 1.5 outside the plane: less than the radius of about 1.73, so the sphere alone
    // would pass, but more than the box's extent of 1. At -8.5 the distance is 0.5 and the box
    // crosses.
    boxOutside.m_center = {-9.5f, 0, 10};
    EXPECT_FALSE(GrBoundCullFrustum(&boxOutside, slab, 99, nullptr)) << "box wholly left of x = -8";
    boxOutside.m_center = {-8.5f, 0, 10};
    EXPECT_TRUE(GrBoundCullFrustum(&boxOutside, slab, 99, nullptr)) << "box crosses x = -8";

    // Starts at a value no visible bound should give, so an output left unwritten fails the check.
    float nearDepth = -1;
    const GrBound unit = Sphere(0, 0, 10, 1);
    ASSERT_TRUE(GrBoundCullFrustum(&unit, FRUSTUM, 99, &nearDepth));
    // The sphere's nearest point is at z 9, which is 8 past the near depth of 1, as a fraction of
    // the depth 99.
    EXPECT_NEAR(nearDepth, 8.0f / 99.0f, 1e-6f);
}

TEST_F(GrBoundTest, TheOppositeSidePlaneIsTestedOnlyWhenWhollyInsideTheFirst) {
    // Plane 2 here rejects everything: it is reached only by a sphere that
    // lies wholly inside plane 0.
    float planes[5][4];
    std::memcpy(planes, FRUSTUM, sizeof(planes));
    // With a zero normal the distance is 1000 at any point, far more than either radius.
    const float rejectAll[4] = {0, 0, 0, 1000};
    std::memcpy(planes[2], rejectAll, sizeof(rejectAll));
    const GrBound straddling = Sphere(-10, 0, 10, 1);
    const GrBound inside = Sphere(0, 0, 10, 1);
    // The first centre lies on plane 0, so the sphere straddles it and plane 2 is passed over. The
    // second is about 7.07 inside, more than its radius, so plane 2 is tested and rejects it.
    // Changing the plane order would therefore change what is culled.
    EXPECT_TRUE(GrBoundCullFrustum(&straddling, planes, 99, nullptr));
    EXPECT_FALSE(GrBoundCullFrustum(&inside, planes, 99, nullptr));
}

TEST_F(GrBoundTest, NonFiniteBoundsAreCulledAndLoggedOnce) {
    CLogCapture log;
    // The three bounds put the bad value in different fields: the centre, the radius (and with it
    // the extents), and one extent alone.
    GrBound nan = Sphere(0, 0, 10, 1);
    nan.m_center.y = std::nanf("");
    GrBound inf = Sphere(0, 0, 10, INFINITY);
    GrBound negInf = Sphere(0, 0, 10, 1);
    negInf.m_boxExtent.x = -INFINITY;
    EXPECT_FALSE(GrBoundCullFrustum(&nan, FRUSTUM, 99, nullptr));
    EXPECT_FALSE(GrBoundCullFrustum(&inf, FRUSTUM, 99, nullptr));
    EXPECT_FALSE(GrBoundCullFrustum(&negInf, FRUSTUM, 99, nullptr));
    const std::vector<std::string> lines = CLogCapture::Take();
    // Three culled bounds leave a single line, so the message is not repeated for each bound.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("non-finite"), std::string::npos);
}

TEST_F(GrBoundTest, OverlapConeAndRay) {
    const GrBound b = Sphere(0, 0, 0, 1);
    const Coord3f lo = {1, -5, -5}, hi = {3, 5, 5};
    EXPECT_FALSE(GrBoundIntersectsBox(&b, &lo, &hi)) << "touching faces do not overlap";
    const Coord3f lo2 = {0.9f, -5, -5};
    EXPECT_TRUE(GrBoundIntersectsBox(&b, &lo2, &hi));

    const Coord3f apex = {0, 0, -10}, axis = {0, 0, 1};
    // The cone's last argument is its radius per unit of distance along the axis: 10 along, 0.2
    // gives 2.
    const GrBound off = Sphere(3, 0, 0, 1);  // 10 along the axis, 3 off it
    EXPECT_TRUE(GrBoundInCone(&off, &apex, &axis, 0.2f));    // 3 <= 2 + 1
    EXPECT_FALSE(GrBoundInCone(&off, &apex, &axis, 0.19f));  // 3 > 1.9 + 1
    const GrBound behind = Sphere(0, 0, -12, 1);             // t = 0: distance 2
    // The position along the axis stops at the apex, where the cone has no width, so even a slope
    // of 10 leaves a distance of 2 against a radius of 1.
    EXPECT_FALSE(GrBoundInCone(&behind, &apex, &axis, 10));

    const Coord3f origin = {0, 0, -10};
    EXPECT_TRUE(GrBoundNearRay(&off, &origin, &axis, 2));
    // The ray's reach adds to the sphere's radius: 2 + 1 meets the distance of 3, 1.9 + 1 does
    // not.
    EXPECT_FALSE(GrBoundNearRay(&off, &origin, &axis, 1.9f));
    EXPECT_FALSE(GrBoundNearRay(&behind, &origin, &axis, 0.9f)) << "behind the origin: distance to it";
}

namespace {

// The bounds FakeModelBound hands out, eight floats per model. A model must be entered before use,
// since at() throws for an unknown one.
std::map<const GrModel*, std::vector<float>> s_bounds;

void FakeModelBound(GrModel* model, float out[8]) {
    const std::vector<float>& b = s_bounds.at(model);
    std::copy(b.begin(), b.end(), out);
}

// The pointer is only a key into s_bounds with no object behind it, so it must not be
// dereferenced. Numbers start at 1, as 0 would give null.
GrModel* FakeModel(uintptr_t n) { return reinterpret_cast<GrModel*>(n * 64); }

class GrBoundUnionTest : public GrBoundTest {
protected:
    void SetUp() override {
        GrBoundTest::SetUp();
        m_saved = GrDeviceGetSceneHooks();
        // A copy of the current hooks with one entry changed, so the others keep working. The
        // saved set is restored in TearDown, or later tests would still ask the fake.
        GrSceneHooks hooks = m_saved;
        hooks.modelGetBound = &FakeModelBound;
        GrDeviceSetSceneHooks(hooks);
        s_bounds.clear();
    }
    void TearDown() override {
        GrDeviceSetSceneHooks(m_saved);
        GrBoundTest::TearDown();
    }
    GrSceneHooks m_saved;
};

}  // namespace

TEST_F(GrBoundUnionTest, UnionsSkipModelsWithoutGeometry) {
    s_bounds[FakeModel(1)] = {0, 0, 0, 1, 1, 0, 0, 0};
    s_bounds[FakeModel(2)] = {5, 5, 5, 1, 0, 0, 0, 0};  // no geometry
    s_bounds[FakeModel(3)] = {4, 0, 0, 1, 1, 1, 1, 0};
    GrModel* all[] = {FakeModel(1), FakeModel(2), FakeModel(3)};
    float u[8];
    // Models 1 and 3 span -1 to 5 in x and -1 to 1 in y and z, hence centre 2 and extents 3, 1, 1.
    // Model 2 has zero extents and is left out; counted, it would pull y and z up to 5.
    GrBoundUnionModels(3, all, u);
    const float expected[8] = {2, 0, 0, 1, 3, 1, 1, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(u[i], expected[i]) << i;

    // With nothing but empty models the whole result is zero, including the fourth float, which is
    // 1 when there is geometry.
    GrModel* empty[] = {FakeModel(2), FakeModel(2)};
    GrBoundUnionModels(2, empty, u);
    for (float f : u)
        EXPECT_EQ(f, 0.0f);

    float distance = 0;
    const Coord3f centre = {0, 0, 0};
    // Both distances here are √3 times the bound's radius: model 1 alone has radius 1, and the
    // union of all three has √(9 + 1 + 1).
    GrBoundUnionModelsDistance(1, all, &centre, &distance);
    EXPECT_FLOAT_EQ(distance, std::sqrt(3.0f));
    Coord3f c;
    GrBoundUnionModelsCenterDistance(3, all, &c, &distance);
    EXPECT_FLOAT_EQ(c.x, 2);
    EXPECT_FLOAT_EQ(distance, std::sqrt(3.0f) * std::sqrt(11.0f));

    float xy[2], radius, z[2];
    // The footprint uses the full sphere radius, not the flat box, and the lower z is the centre's
    // z less that radius.
    GrBoundUnionModelsFootprint(3, all, xy, &radius, z);
    EXPECT_FLOAT_EQ(xy[0], 2);
    EXPECT_FLOAT_EQ(radius, std::sqrt(11.0f));
    EXPECT_FLOAT_EQ(z[0], -std::sqrt(11.0f));
    const float point[2] = {2, 4};
    // The reach is measured from the given point: 4 to the centre at (2, 0), plus the radius.
    GrBoundUnionModelsReach(3, all, point, &radius, z);
    EXPECT_FLOAT_EQ(radius, 4 + std::sqrt(11.0f));
}

TEST_F(GrBoundTest, RayDistanceToTheSphereOfABound) {
    const GrBound b = Sphere(10, 0, 0, 2);
    struct Case {
        const char* what;
        Coord3f origin, dir;
        float want;
    };
    // Directions have unit length, so the results are distances: 10 to the centre less the radius
    // 2 is 8. At an offset of exactly 2 the ray touches at x 10; at 2.01 it misses, which gives
    // INFINITY. An origin inside the sphere gives 0 even when the centre lies behind it.
    const Case cases[] = {
        {"straight at it", {0, 0, 0}, {1, 0, 0}, 8},
        {"from inside the sphere", {10.5f, 0, 0}, {1, 0, 0}, 0},
        {"tangent: at the centre's projection", {0, 2, 0}, {1, 0, 0}, 10},
        {"passing wide", {0, 2.01f, 0}, {1, 0, 0}, INFINITY},
        {"behind the origin", {20, 0, 0}, {1, 0, 0}, INFINITY},
        {"behind, holding the origin", {11, 0, 0}, {1, 0, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GrBoundRayDistance(&b, &c.origin, &c.dir), c.want) << c.what;
}

TEST_F(GrBoundTest, ASphereOverlapsTheBoxOnlyStrictly) {
    GrBound b;
    const Coord3f min = {0, 0, 0}, max = {10, 10, 10};
    GrBoundSetBox(&b, &min, &max);
    struct Case {
        const char* what;
        float sphere[4];
        bool want;
    };
    // The distance from the sphere's centre to the box must be less than the radius: x 12 is 2
    // from the face, so radius 2 fails and 2.5 passes. A centre inside has distance 0, which a
    // radius of 0 does not exceed.
    const Case cases[] = {
        {"centre inside", {5, 5, 5, 1}, true},
        {"radius 0 inside", {5, 5, 5, 0}, false},
        {"just touching a face", {12, 5, 5, 2}, false},
        {"reaching past a face", {12, 5, 5, 2.5f}, true},
        {"near a corner, within the bounding sphere, off the box", {11.5f, 11.5f, 11.5f, 2}, false},
        {"beyond the bounding sphere", {30, 5, 5, 5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrBoundIntersectsSphere(&b, c.sphere), c.want) << c.what;
}
