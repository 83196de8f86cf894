// One decal's geometry against small triangle soups: clipping to the box,
// faces turned away, the three projections, texture sets and the weld.

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Decal/DecalGeometry.h"
#include "tests/Engine/Decal/DecalTestEnvironment.h"

namespace {

struct Built {
    bool hit = false;
    TArray<DecalVertex> vertices{64};
    TArray<uint16_t> indices{64};
    DecalBounds bounds;
};

Built Build(CDecalTestEnvironment& environment, const DecalArgs& args, uint32_t base = 0) {
    CDecal decal;
    decal.Fill(args, 1);
    Built out;
    out.hit = DecalBuildGeometry(&decal, &environment, &out.vertices, &out.indices, base, &out.bounds);
    EXPECT_EQ(decal.hitResult, out.hit ? 1u : 0u);
    return out;
}

// The vertex built from the surface point (x, y, z) of a decal looking down.
const DecalVertex* At(const Built& built, float x, float y, float z) {
    for (const DecalVertex& v : built.vertices)
        if (std::fabs(v.position.x - x) < 1e-4f && std::fabs(v.position.y - y) < 1e-4f &&
            std::fabs(v.position.z - (z + 1)) < 1e-4f)
            return &v;
    return nullptr;
}

TEST(DecalGeometryTest, SurfacesFacingTheDecalAreClippedToItsBoxAndLiftedOneUnit) {
    struct Case {
        const char* name;
        void (*soup)(CDecalTestEnvironment&);
        unsigned vertices, indices;
    } const cases[] = {
        // Two triangles covering the box, split on its diagonal: each clipped to half the square.
        {"ground larger than the box", [](CDecalTestEnvironment& e) { e.AddGround(-40, -40, 40, 40, 80); }, 6, 6},
        // Split off the box's diagonal: a triangle and a pentagon.
        {"ground across the box", [](CDecalTestEnvironment& e) { e.AddGround(-12, -16, 68, 64, 80); }, 8, 12},
        {"ground inside the box", [](CDecalTestEnvironment& e) { e.AddGround(-5, -5, 5, 5, 10); }, 6, 6},
        // On the lower plane of the box: its points count as inside.
        {"ground on the box's lower plane", [](CDecalTestEnvironment& e) { e.AddGround(-5, -5, 5, 5, 10, -5); }, 6, 6},
        {"ceiling turned away", [](CDecalTestEnvironment& e) { e.AddCeiling(-5, -5, 5, 5, 10, 0); }, 0, 0},
        {"ground under the box", [](CDecalTestEnvironment& e) { e.AddGround(-5, -5, 5, 5, 10, -5.5f); }, 0, 0},
        // Edge-on to axis3: not turned away, so clipped and kept.
        {"wall across the box", [](CDecalTestEnvironment& e) { e.AddWall(0, -40, 40, -40, 40); }, 8, 12},
        {"slope through the box", [](CDecalTestEnvironment& e) { e.AddGround(-40, -40, 40, 40, 80, 0, 0.1f); }, 6,
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDecalTestEnvironment environment;
        c.soup(environment);
        const Built built = Build(environment, DecalTestArgs(0, 0));
        EXPECT_TRUE(built.hit);
        EXPECT_EQ(built.vertices.Count(), c.vertices);
        EXPECT_EQ(built.indices.Count(), c.indices);
        for (uint16_t index : built.indices)
            EXPECT_LT(index, built.vertices.Count());
        for (const DecalVertex& v : built.vertices) {
            // Inside the box once the unit lift along axis3 is taken off.
            EXPECT_LE(std::fabs(v.position.x), 10 + 1e-4f);
            EXPECT_LE(std::fabs(v.position.y), 10 + 1e-4f);
            EXPECT_LE(std::fabs(v.position.z - 1), 5 + 1e-4f);
            EXPECT_FLOAT_EQ(v.normal.z, 1);
            EXPECT_FLOAT_EQ(v.tangent.x, 1);
            EXPECT_FLOAT_EQ(v.binormal.y, 1);
        }
        if (c.vertices) {
            EXPECT_FALSE(built.bounds.IsEmpty());
        } else {
            EXPECT_TRUE(built.bounds.IsEmpty());
        }
    }
}

TEST(DecalGeometryTest, PlanarBoxCoordinatesRunFromCornerToCornerAndNegativeOffsetsMirror) {
    CDecalTestEnvironment environment;
    environment.AddGround(-40, -40, 40, 40, 80);
    DecalArgs args = DecalTestArgs(0, 0);
    args.uvScale0 = {2, 4};
    args.uvOffset0 = {0.5f, 0.25f};
    args.uvScale1 = {1, 1};
    args.uvOffset1 = {-1, 0};
    const Built built = Build(environment, args);
    struct Case {
        float x, y;
        Coord2f box, uv0, uv1;
    } const cases[] = {
        {-10, -10, {0, 0}, {1, 1}, {0, 0}},
        {10, 10, {1, 1}, {3, 5}, {-1, 1}},
        {10, -10, {1, 0}, {3, 1}, {-1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const DecalVertex* v = At(built, c.x, c.y, 0);
        ASSERT_NE(v, nullptr);
        EXPECT_NEAR(v->box.x, c.box.x, 1e-5f);
        EXPECT_NEAR(v->box.y, c.box.y, 1e-5f);
        EXPECT_NEAR(v->uv0.x, c.uv0.x, 1e-5f);
        EXPECT_NEAR(v->uv0.y, c.uv0.y, 1e-5f);
        EXPECT_NEAR(v->uv1.x, c.uv1.x, 1e-5f);
        EXPECT_NEAR(v->uv1.y, c.uv1.y, 1e-5f);
    }
}

TEST(DecalGeometryTest, SphericalAndCylindricalProjectionsMapAroundTheDecalCentre) {
    CDecalTestEnvironment environment;
    environment.AddTriangle({0, 0, 0}, {10, 0, 0}, {0, 10, 0});
    struct Case {
        int32_t projection;
        Coord2f box;  // at (10, 0, 0)
    } const cases[] = {
        {DECAL_PROJECTION_SPHERICAL, {1, -0.5f}},
        {DECAL_PROJECTION_CYLINDRICAL, {-0.5f, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projection);
        DecalArgs args = DecalTestArgs(0, 0);
        args.projection = c.projection;
        const Built built = Build(environment, args);
        const DecalVertex* v = At(built, 10, 0, 0);
        ASSERT_NE(v, nullptr);
        EXPECT_NEAR(v->box.x, c.box.x, 1e-5f);
        EXPECT_NEAR(v->box.y, c.box.y, 1e-5f);
    }
}

TEST(DecalGeometryTest, FramesFromTheTrianglesWeldSharedEdgesIntoOneVertexEach) {
    CDecalTestEnvironment environment;
    // Two triangles of a square inside the box share the diagonal.
    environment.AddGround(-5, -5, 5, 5, 10);
    DecalArgs args = DecalTestArgs(0, 0);
    const Built plain = Build(environment, args, 100);
    EXPECT_EQ(plain.vertices.Count(), 6u);

    args.flags = DECAL_FLAG_FRAMES;
    const Built welded = Build(environment, args, 100);
    ASSERT_EQ(welded.vertices.Count(), 4u);
    ASSERT_EQ(welded.indices.Count(), 6u);
    for (uint16_t index : welded.indices) {
        EXPECT_GE(index, 100u);
        EXPECT_LT(index, 104u);
    }
    // The triangles still cover the square: every corner is used.
    for (const Coord2f corner : {Coord2f{-5, -5}, Coord2f{5, -5}, Coord2f{5, 5}, Coord2f{-5, 5}})
        EXPECT_NE(At(welded, corner.x, corner.y, 0), nullptr) << corner.x << ", " << corner.y;
    // Summed frames, then orthonormal again: up, along u, along v.
    for (const DecalVertex& v : welded.vertices) {
        EXPECT_NEAR(v.normal.z, 1, 1e-5f);
        EXPECT_NEAR(v.tangent.x, 1, 1e-5f);
        EXPECT_NEAR(v.binormal.y, 1, 1e-5f) << "normal × tangent";
    }
    // The two triangles stay distinct after the redirection.
    EXPECT_NE(welded.indices[0] + welded.indices[1] + welded.indices[2],
              welded.indices[3] + welded.indices[4] + welded.indices[5]);
}

TEST(DecalGeometryTest, ACollectorThatFindsNothingEndsTheBuildWithoutGeometry) {
    CDecalTestEnvironment environment;
    environment.AddGround(-40, -40, 40, 40, 80);
    environment.AddObject(7, {}, false);
    DecalArgs args = DecalTestArgs(0, 0);
    const uint64_t target = 7;
    args.targetFilter = &target;
    args.targetCount = 1;
    Built built = Build(environment, args);
    EXPECT_FALSE(built.hit);
    EXPECT_EQ(built.vertices.Count(), 0u);
    EXPECT_TRUE(built.bounds.IsEmpty());
    environment.Load(7);
    built = Build(environment, args);
    EXPECT_TRUE(built.hit);
    EXPECT_EQ(built.vertices.Count(), 6u) << "the terrain comes with a loaded target";
}

TEST(DecalGeometryTest, PolygonsPastSixteenBitIndicesAreLeftOut) {
    CDecalTestEnvironment environment;
    environment.AddGround(-5, -5, 5, 5, 10);
    const Built built = Build(environment, DecalTestArgs(0, 0), DECAL_MAX_GROUP_VERTICES - 4);
    // Room for the first triangle's three vertices, not the second's.
    EXPECT_EQ(built.vertices.Count(), 3u);
    for (uint16_t index : built.indices)
        EXPECT_GE(index, DECAL_MAX_GROUP_VERTICES - 4);
}

}  // namespace
