// Debug geometry: the vertices and degenerate-triangle indices of each
// shape, chunks that overflow whole into the next and the drop past the
// last, and commits that hide an empty model and show it again.

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Model/GrModelInt.h"
#include "Engine/Gr/Scene/GrDebug3d.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Gr/GrTestSupport.h"

namespace {

class GrDebug3dTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        GrMaterialStartup();
        GrSceneStartup();
        ASSERT_TRUE(Create());
        m_debug = GrDebug3dCreate();
    }
    void TearDown() override {
        EXPECT_EQ(m_debug->Release(), 0u);
        GrMaterialPurgeShaders(true);
        GrDeviceTest::TearDown();
    }
    std::vector<uint16_t> Indices(uint32_t chunk = 0) const {
        const TArray<uint16_t>& i = m_debug->ChunkIndices(chunk);
        return std::vector<uint16_t>(i.Data(), i.Data() + i.Count());
    }
    GrDebug3d* m_debug = nullptr;
};

}  // namespace

TEST_F(GrDebug3dTest, ShapesAddTheirPointsAndSegments) {
    struct Case {
        const char* what;
        void (*add)(GrDebug3d*);
        uint32_t vertices, segments;
    };
    const Case cases[] = {
        {"line", [](GrDebug3d* d) { d->AddLine({0, 0, 0}, {1, 0, 0}, 0xFFFFFFFF); }, 2, 1},
        {"box", [](GrDebug3d* d) { d->AddBox({0, 0, 0}, {1, 1, 1}, 0xFFFFFFFF, nullptr); }, 8, 12},
        {"circle", [](GrDebug3d* d) { d->AddCircle({0, 0, 0}, 1, 0xFFFFFFFF, 8, nullptr); }, 9, 16},
        {"cylinder", [](GrDebug3d* d) { d->AddCylinder({0, 0, 0}, 1, 2, 0xFFFFFFFF, 6, nullptr, 1); }, 12, 18},
        {"cylinder with spokes",
         [](GrDebug3d* d) { d->AddCylinderBetween({0, 0, 0}, {0, 0, 5}, 1, 0xFFFFFFFF, 6, 0.5f); }, 26, 30},
        {"grid 2 x 3", [](GrDebug3d* d) { d->AddGrid({0, 0, 0}, 2, 3, 2, 3, 0xFFFFFFFF, nullptr); }, 12, 17},
        {"sphere", [](GrDebug3d* d) { d->AddSphere({0, 0, 0}, 1, 0xFFFFFFFF, 3); }, 48, 80},
        {"lobe", [](GrDebug3d* d) { d->AddLobe({0, 0, 0}, 1, 0xFF102030, 1, 0, 0, 0); }, 289, 544},
    };
    for (const Case& c : cases) {
        m_debug->Clear();
        c.add(m_debug);
        EXPECT_EQ(m_debug->ChunkVertices(0).Count(), c.vertices) << c.what;
        EXPECT_EQ(m_debug->ChunkIndices(0).Count(), 3 * c.segments) << c.what;
    }
    // Lines name (first, first, second), box edges (first, second, second).
    m_debug->Clear();
    m_debug->AddLine({0, 0, 0}, {1, 0, 0}, 0xFFFFFFFF);
    m_debug->AddBox({0, 0, 0}, {1, 1, 1}, 0xFFFFFFFF, nullptr);
    const std::vector<uint16_t> indices = Indices();
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 6), (std::vector<uint16_t>{0, 0, 1, 2, 3, 3}));
    // A lobe's negative side takes the colour's complement, opaque.
    m_debug->Clear();
    m_debug->AddLobe({0, 0, 0}, 2, 0x80102030, 1, 0, 0, 0);
    const TArray<GrDebugVertex>& lobe = m_debug->ChunkVertices(0);
    EXPECT_EQ(lobe[8 * 17 + 0].colour, 0x80102030u);  // longitude 0 on the equator: +x
    EXPECT_FLOAT_EQ(lobe[8 * 17 + 0].x, 2.0f);
    EXPECT_EQ(lobe[8 * 17 + 8].colour, 0xFFEFDFCFu);  // longitude pi: -x
}

TEST_F(GrDebug3dTest, AShapeThatDoesNotFitGoesWholeIntoTheNextChunkAndPastTheLastIsDropped) {
    // 40,401 points a grid: a second cannot share a chunk with the first.
    for (uint32_t i = 0; i < 2; ++i)
        m_debug->AddGrid({0, 0, 0}, 1, 1, 200, 200, 0xFFFFFFFF, nullptr);
    EXPECT_EQ(m_debug->CurrentChunk(), 1u);
    EXPECT_EQ(m_debug->ChunkVertices(0).Count(), 40401u);
    EXPECT_EQ(m_debug->ChunkVertices(1).Count(), 40401u);
    EXPECT_EQ(Indices(1)[0], 0u);  // indices start again in the new chunk
    for (uint32_t i = 2; i < GR_DEBUG3D_LINE_CHUNKS; ++i)
        m_debug->AddGrid({0, 0, 0}, 1, 1, 200, 200, 0xFFFFFFFF, nullptr);
    // One more fits no chunk: it is dropped, and so is everything after it.
    m_debug->AddGrid({0, 0, 0}, 1, 1, 200, 200, 0xFFFFFFFF, nullptr);
    m_debug->AddLine({0, 0, 0}, {1, 0, 0}, 0xFFFFFFFF);
    EXPECT_EQ(m_debug->CurrentChunk(), GR_DEBUG3D_LINE_CHUNKS);
    EXPECT_EQ(m_debug->ChunkVertices(GR_DEBUG3D_LINE_CHUNKS - 1).Count(), 40401u);
}

TEST_F(GrDebug3dTest, ACommitWithNothingHidesTheModelAndTheNextWithGeometryShowsIt) {
    GrScene* scene = GrSceneCreate();
    m_debug->SetScene(scene);
    m_debug->Commit();
    ASSERT_TRUE(m_debug->GetModel());
    EXPECT_EQ(m_debug->GetModel()->m_submodel.Count(), GR_DEBUG3D_SUBMODELS);
    EXPECT_TRUE(m_debug->IsHidden());
    m_debug->AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0xFF00FF00);
    m_debug->AddLine({0, 0, 0}, {0, 0, 4}, 0xFFFF0000);
    m_debug->Commit();
    EXPECT_FALSE(m_debug->IsHidden());
    TArray<GrModel*> models;
    GrSceneCollectModels(scene, &models);
    EXPECT_EQ(models.Count(), 1u);
    m_debug->SelectTriangleMaterial(true);
    m_debug->Clear();
    m_debug->Commit();
    EXPECT_TRUE(m_debug->IsHidden());
    m_debug->SetScene(nullptr);
    scene->Release();
}

// A cylinder between two points has one ring around each point, at the
// radius and across the axis between them.
TEST_F(GrDebug3dTest, ACylinderBetweenTwoPointsPutsARingAroundEach) {
    const Coord3f from = {1, 2, 3}, to = {4, 6, 3};  // axis length 5
    m_debug->AddCylinderBetween(from, to, 2, 0xFFFFFFFF, 8, 1);
    const TArray<GrDebugVertex>& points = m_debug->ChunkVertices(0);
    ASSERT_EQ(points.Count(), 16u);
    const float axis[3] = {3.0f / 5, 4.0f / 5, 0};
    for (uint32_t i = 0; i < 16; ++i) {
        const Coord3f& end = i < 8 ? from : to;
        const float d[3] = {points[i].x - end.x, points[i].y - end.y, points[i].z - end.z};
        EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 2.0f, 1e-4f) << i;
        EXPECT_NEAR(d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2], 0.0f, 1e-4f) << i;
    }
    // Two equal points make no cylinder.
    m_debug->Clear();
    m_debug->AddCylinderBetween(from, from, 2, 0xFFFFFFFF, 8, 1);
    EXPECT_EQ(m_debug->ChunkVertices(0).Count(), 0u);
}

// The model's lock taken by a reader is left through the debug object.
TEST_F(GrDebug3dTest, UnlockingTheModelLeavesTheLockItsReaderTook) {
    m_debug->UnlockModel();  // no model yet: nothing to leave
    m_debug->AddLine({0, 0, 0}, {1, 0, 0}, 0xFFFFFFFF);
    m_debug->Commit();
    GrModel* model = m_debug->GetModel();
    ASSERT_NE(model, nullptr);
    GrModelLock(model);
    bool heldElsewhere = true;
    std::thread([&] {
        heldElsewhere = !GrModelGetBlob(model).lock.TryEnter();
    }).join();
    EXPECT_TRUE(heldElsewhere);
    m_debug->UnlockModel();
    bool free = false;
    std::thread([&] {
        free = GrModelGetBlob(model).lock.TryEnter();
        if (free)
            GrModelGetBlob(model).lock.Leave();
    }).join();
    EXPECT_TRUE(free);
}
