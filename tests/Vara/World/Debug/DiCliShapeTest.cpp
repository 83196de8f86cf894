// What the debug shapes are made of: sector outlines at a whole turn and a
// half turn, prism walls with the closing edge, spline spans cut by their
// length, ribbons across their path, heat cells at the drawing threshold;
// and, on the null device, every kind built into a model that the scene
// port gets and lets go.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Vara/World/Debug/DiCliShape.h"
#include "tests/Engine/Gr/GrTestSupport.h"

namespace {

namespace Di = DebugInfoClient;

// Checks the debug shapes at two levels. The geometry tests call the outline and mesh functions
// directly and compare counts and positions that can be worked out by hand. The model test runs on
// a null graphics device and follows the shapes' models through a scene port that counts what is
// attached and detached and notes the moves. A shape's model is attached when the shape is made
// and detached when it is destroyed, so the port has to stay set while shapes live.
TEST(DiCliShapeGeometry, SectorOutlinesLeadWithTheCentreUnlessTheAngleIsAWholeTurn) {
    TArray<Coord2f> outline;
    const float right[2] = {1, 0};
    Di::DiSectorOutline({5, 5, 0}, right, 10, 6.2831855f, &outline);
    EXPECT_EQ(outline.Count(), 6u);
    Di::DiSectorOutline({5, 5, 0}, right, 10, 3.1415927f, &outline);
    // The centre and six arc points, and nothing left over from the first call. With centre (5, 5)
    // and radius 10 the arc runs from (5, -5) to (5, 15).
    ASSERT_EQ(outline.Count(), 7u);
    EXPECT_FLOAT_EQ(outline[0].x, 5);
    EXPECT_FLOAT_EQ(outline[0].y, 5);
    EXPECT_NEAR(outline[1].x, 5, 1e-4);  // -pi/2 from the direction
    EXPECT_NEAR(outline[1].y, -5, 1e-4);
    EXPECT_NEAR(outline[6].x, 5, 1e-4);  // +pi/2
    EXPECT_NEAR(outline[6].y, 15, 1e-4);
}

TEST(DiCliShapeGeometry, MeshesHaveTheirWallsSegmentsAndWidth) {
    Di::DiMesh mesh;
    const Coord2f triangle[3] = {{0, 0}, {10, 0}, {0, 10}};
    EXPECT_FALSE(Di::DiPolygonPrism(triangle, 2, 0, 5, &mesh));
    ASSERT_TRUE(Di::DiPolygonPrism(triangle, 3, 0, 5, &mesh));
    EXPECT_EQ(mesh.positions.Count(), 6u);
    // 3 walls * 2 triangles * 3 indices = 18, so the prism has no top or bottom face.
    EXPECT_EQ(mesh.indices.Count(), 18u);  // three walls, the closing one too

    // The rows fit one segment for each started 12 units, held between 4 and 10: 60 gives 5, 61
    // gives 6, 12 is raised to 4 and 200 is cut to 10.
    const struct {
        float length;
        unsigned segments;
    } spans[] = {{200, 10}, {12, 4}, {0, 4}, {60, 5}, {61, 6}, {1e9f, 10}};
    for (const auto& span : spans)
        EXPECT_EQ(Di::DiSplineSpanSegments(span.length), span.segments) << span.length;
    // The end points are doubled because the tube runs from the second to the third of its four
    // points, here one span of length 200.
    const Coord3f line[4] = {{0, 0, 0}, {0, 0, 0}, {200, 0, 0}, {200, 0, 0}};
    ASSERT_TRUE(Di::DiSplineTube(line, 4, 2, &mesh));
    EXPECT_EQ(mesh.positions.Count(), 11u * 6u);  // 10 segments, 11 rings
    EXPECT_FALSE(Di::DiSplineTube(line, 3, 2, &mesh));

    const Coord3f path[3] = {{0, 0, 1}, {10, 0, 1}, {20, 0, 1}};
    EXPECT_FALSE(Di::DiPathRibbon(path, 1, 4, &mesh));
    ASSERT_TRUE(Di::DiPathRibbon(path, 3, 4, &mesh));
    EXPECT_EQ(mesh.positions.Count(), 6u);
    // Two stretches between three points, each of two triangles: 2 * 2 * 3 = 12.
    EXPECT_EQ(mesh.indices.Count(), 12u);
    EXPECT_FLOAT_EQ(mesh.positions[0].y - mesh.positions[1].y, 4);  // half the width each side
}

TEST(DiCliShapeGeometry, HeatCellsAtTheThresholdAreNotDrawn) {
    EXPECT_LE(Di::DiHeatCellAlpha(0.25f), Di::DI_HEAT_CELL_MIN_ALPHA);
    EXPECT_GT(Di::DiHeatCellAlpha(0.26f), Di::DI_HEAT_CELL_MIN_ALPHA);
    // Out-of-range values are clamped: 5 gives the highest alpha and -1 gives 0.
    EXPECT_FLOAT_EQ(Di::DiHeatCellAlpha(5), 0.6f);
    EXPECT_FLOAT_EQ(Di::DiHeatCellAlpha(-1), 0);
}

class CScene : public Di::IShapeScene {
public:
    void Attach(GrModel*) override { ++attached; }
    void Detach(GrModel*) override { ++detached; }
    void Move(GrModel*, const Coord3f& position) override { moves.push_back(position.x); }
    int attached = 0, detached = 0;
    std::vector<float> moves;
};

class DiCliShapeModelTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        GrMaterialStartup();
        GrSceneStartup();
        ASSERT_TRUE(Create());
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        Di::DiSetShapeScene(&m_scene);
    }
    // Takes the port away first, since m_scene is destroyed with the fixture.
    void TearDown() override {
        Di::DiSetShapeScene(nullptr);
        GrBuildShutdown();
        GrMaterialPurgeShaders(true);
        GrTex2dShutdown();
        GrDeviceTest::TearDown();
    }
    CScene m_scene;
};

bool At7(void*, Coord3f* position) {
    *position = {7, 0, 0};
    return true;
}

TEST_F(DiCliShapeModelTest, EveryKindIsAModelTheSceneGetsAndLetsGo) {
    const float right[2] = {1, 0}, centre[2] = {0, 0};
    const Coord3f points[4] = {{0, 0, 0}, {10, 0, 0}, {20, 5, 0}, {30, 5, 0}};
    Di::CShape* shapes[] = {
        Di::CShape::SectorPrism({0, 0, 0}, right, 20, 50, 1.0f, 0xFF0000FF),
        Di::CShape::Cylinder(centre, 0, 100, 30, 0x00FF0080),
        Di::CShape::Sphere({0, 0, 50}, 25, 0x0000FFFF),
        Di::CShape::SplineTube(points, 0xFFFFFF80),
        Di::CShape::Path(points, 4, 0x80808080, 10),
    };
    for (Di::CShape* shape : shapes)
        EXPECT_NE(shape->GetModel(), nullptr);
    EXPECT_EQ(m_scene.attached, 5);
    // The factories leave the shapes to the caller, and deleting a shape is what detaches its
    // model.
    for (Di::CShape* shape : shapes)
        MemDelete(shape);
    EXPECT_EQ(m_scene.detached, 5);

    // 0.26 and 2 are above the threshold; 0.25 lies on it and 0 below, so two cells are drawn.
    const float values[4] = {0.25f, 0.26f, 0, 2};
    {
        Di::CHeatGrid grid({0, 0, 0}, 8, 2, 0xFF8000, values, 4);
        EXPECT_EQ(grid.GetBoxCount(), 10u);  // two warm cells, five boxes each
    }
    // The grid was destroyed at the end of its block: 5 shapes + 10 boxes = 15.
    EXPECT_EQ(m_scene.detached, 15);

    Di::CMovingShape moving(3, nullptr, 20, 15, 0xFF00FF80, &At7);
    EXPECT_FALSE(moving.IsShown());
    moving.Update();  // hidden: nothing moves
    moving.Show(true);
    moving.Update();
    EXPECT_TRUE(moving.IsShown());
    // Show(true) and the update after it account for the two moves; the hidden update added none.
    EXPECT_EQ(m_scene.moves, (std::vector<float>{7, 7}));
}

}  // namespace
