// Geometry queries: ray, cone and cylinder picks with their depths, the group
// transforms they place vertices with, and the triangles that touch a box.

#include <gtest/gtest.h>

#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/GrGeoPick.h"
#include "tests/Engine/Gr/GrGeoTestSupport.h"

namespace {

const Coord3f ORIGIN{0, 0, 0};
const Coord3f FORWARD{0, 0, 1};

class GrGeoPickTest : public GrGeoTest {
protected:
    void TearDown() override {
        for (GrGeoSet* geoset : m_geosets)
            GrGeoRelease(geoset);
        GrGeoTest::TearDown();
    }

    // One triangle per three points, in order.
    GrGeoSet* Triangles(const std::vector<Coord3f>& points) {
        GeoVertices v;
        std::vector<uint16_t> indices;
        for (const Coord3f& p : points) {
            indices.push_back(static_cast<uint16_t>(indices.size()));
            v.F3(p.x, p.y, p.z);
        }
        GrGeoSet* geoset = Make(v, GR_FVF_POSITION, 1, nullptr, 0, nullptr, indices);
        m_geosets.push_back(geoset);
        return geoset;
    }

    static bool Ray(GrGeoSet* geoset, float* distance, const Matrix43* model = nullptr) {
        Matrix43 identity;
        identity.SetIdentity();
        return GrGeoPickPerspective(geoset, nullptr, nullptr, model ? model : &identity, ORIGIN, FORWARD, 0,
                                    distance);
    }

    std::vector<GrGeoSet*> m_geosets;
};

// Facing the origin, across the z axis at depth z.
std::vector<Coord3f> Facing(float z) { return {{-1, -1, z}, {0, 1, z}, {1, -1, z}}; }

Matrix43 Translation(float x, float y, float z) {
    Matrix43 m;
    MathMatrixFromTranslation(&m, {x, y, z});
    return m;
}

}  // namespace

TEST_F(GrGeoPickTest, TheRayFindsTheNearestFrontFaceInFrontOfItsOrigin) {
    float distance = 100;
    EXPECT_TRUE(Ray(Triangles(Facing(5)), &distance));
    EXPECT_FLOAT_EQ(distance, 5);
    // Beyond the limit, back-facing, or all on one side of the ray: no hit.
    distance = 3;
    EXPECT_FALSE(Ray(Triangles(Facing(5)), &distance));
    distance = 100;
    EXPECT_FALSE(Ray(Triangles({{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}}), &distance));
    EXPECT_FALSE(Ray(Triangles({{-3, -1, 5}, {-2, 1, 5}, {-1, -1, 5}}), &distance));
    EXPECT_EQ(distance, 100);
    // A face crossed behind the origin never lowers the distance.
    EXPECT_FALSE(Ray(Triangles({{-1, -1, -5}, {0, 1, 1}, {1, -1, -5}}), &distance));
    // Edge-on to the ray: the nearest vertex depth.
    EXPECT_TRUE(Ray(Triangles({{1, 1, 2}, {-1, -1, 3}, {1, 1, 6}}), &distance));
    EXPECT_FLOAT_EQ(distance, 2);
    // The nearer of two faces, and the model transform moves them.
    distance = 100;
    GrGeoSet* two = Triangles({{-1, -1, 9}, {0, 1, 9}, {1, -1, 9}, {-1, -1, 4}, {0, 1, 4}, {1, -1, 4}});
    EXPECT_TRUE(Ray(two, &distance));
    EXPECT_FLOAT_EQ(distance, 4);
    distance = 100;
    const Matrix43 back = Translation(0, 0, 10);
    EXPECT_TRUE(Ray(two, &distance, &back));
    EXPECT_FLOAT_EQ(distance, 14);
    // Depths count in units of the direction's length.
    distance = 100;
    Matrix43 identity;
    identity.SetIdentity();
    EXPECT_TRUE(GrGeoPickPerspective(two, nullptr, nullptr, &identity, ORIGIN, {0, 0, 2}, 0, &distance));
    EXPECT_FLOAT_EQ(distance, 8);
}

TEST_F(GrGeoPickTest, GroupsArePlacedByTheirOwnTransforms) {
    GeoVertices v;
    for (uint32_t group = 0; group < 2; ++group) {
        for (const Coord3f& p : Facing(5))
            v.F3(p.x, p.y, p.z).U32(group);
    }
    GrGeoSet* geoset = Make(v, GR_FVF_POSITION | GR_FVF_GROUP, 2, nullptr, 0, nullptr, {0, 1, 2, 3, 4, 5});
    m_geosets.push_back(geoset);
    const Matrix43 transforms[3] = {Translation(100, 0, 0), Translation(0, 0, 7), Translation(0, 0, 1)};
    const uint32_t slots[2] = {0, 1};
    float distance = 100;
    EXPECT_TRUE(GrGeoPickPerspective(geoset, transforms, slots, nullptr, ORIGIN, FORWARD, 0, &distance));
    EXPECT_FLOAT_EQ(distance, 12);
    const uint32_t otherSlots[2] = {2, 1};
    distance = 100;
    EXPECT_TRUE(GrGeoPickOrthographic(geoset, transforms, otherSlots, nullptr, ORIGIN, FORWARD, 0, &distance));
    EXPECT_FLOAT_EQ(distance, 6);
}

TEST_F(GrGeoPickTest, ConesAndCylindersReachFacesTheRayMisses) {
    Matrix43 identity;
    identity.SetIdentity();
    auto cone = [&](GrGeoSet* geoset, float slope, float* distance) {
        return GrGeoPickPerspective(geoset, nullptr, nullptr, &identity, ORIGIN, FORWARD, slope, distance);
    };
    auto cylinder = [&](GrGeoSet* geoset, float radius, float* distance) {
        return GrGeoPickOrthographic(geoset, nullptr, nullptr, &identity, ORIGIN, FORWARD, radius, distance);
    };
    // All three vertices inside the cone: the nearest vertex depth.
    float distance = 100;
    EXPECT_TRUE(cone(Triangles({{-0.5f, -0.5f, 10}, {0, 0.5f, 11}, {0.5f, -0.5f, 12}}), 1, &distance));
    EXPECT_FLOAT_EQ(distance, 10);

    // Beside the axis: the ray misses, a cone or cylinder wide enough meets
    // its near edge.
    GrGeoSet* beside = Triangles({{0.5f, -1, 10}, {1, 1, 10}, {1.5f, -1, 10}});
    distance = 100;
    EXPECT_FALSE(Ray(beside, &distance));
    EXPECT_FALSE(cone(beside, 0.01f, &distance));
    EXPECT_TRUE(cone(beside, 0.1f, &distance));
    EXPECT_NEAR(distance, 10, 1e-4f);
    distance = 100;
    EXPECT_FALSE(cylinder(beside, 0.7f, &distance));
    EXPECT_TRUE(cylinder(beside, 0.8f, &distance));
    EXPECT_NEAR(distance, 10, 1e-4f);

    // A face tilted towards the cone is met where the cone first touches its
    // plane: z = 10 + x, met at x = −s, z = 10 − s with s = 10 t / (1 + t).
    GrGeoSet* tilted = Triangles({{-2, -2, 8}, {0, 2, 10}, {2, -2, 12}});
    distance = 100;
    EXPECT_TRUE(cone(tilted, 0.1f, &distance));
    EXPECT_NEAR(distance, 10 - 1 / 1.1f, 1e-3f);

    // An edge parallel to the axis counts inside the cylinder only.
    distance = 100;
    EXPECT_TRUE(cylinder(Triangles({{0.5f, 0, 5}, {0.5f, 0, 7}, {3, 0, 6}}), 1, &distance));
    EXPECT_NEAR(distance, 5, 1e-5f);
    distance = 100;
    EXPECT_TRUE(cylinder(Triangles({{1.5f, 0, 5}, {1.5f, 0, 7}, {-3, 0, 6}}), 1, &distance));
    EXPECT_NEAR(distance, 6 - 8.0f / 9.0f, 1e-4f);
}

TEST_F(GrGeoPickTest, BoxQueriesKeepTrianglesThatTouchTheBox) {
    Matrix43 identity;
    identity.SetIdentity();
    GrGeoSet* geoset = Triangles({
        {-10, -10, 0}, {10, -10, 0}, {0, 10, 0},        // through the box, every vertex outside
        {0.5f, 3, 0}, {3, 0.5f, 0}, {3, 3, 0},          // past its corner
        {0, 0, 0.5f}, {5, 5, 5}, {6, 5, 5},             // one vertex inside
        {5, 5, 5}, {6, 5, 5}, {5, 6, 5},                // wholly on one side
    });
    TArray<Coord3f> found;
    GrGeoGetTrianglesInBox(geoset, identity, &found);
    ASSERT_EQ(found.Count(), 6u);
    EXPECT_EQ(found[0].x, -10);
    EXPECT_EQ(found[3].z, 0.5f);
    // The box transform scales model space down: now the corner triangle is in.
    Matrix43 shrink = identity;
    shrink.m[0][0] = shrink.m[1][1] = shrink.m[2][2] = 0.5f;
    found.Clear();
    GrGeoGetTrianglesInBox(geoset, shrink, &found);
    EXPECT_EQ(found.Count(), 9u);
    EXPECT_EQ(found[3].x, 0.5f) << "positions are the untransformed ones";

    found.Clear();
    GrGeoGetTriangles(geoset, &found);
    EXPECT_EQ(found.Count(), 12u);
    EXPECT_EQ(found[11].y, 6);
}
