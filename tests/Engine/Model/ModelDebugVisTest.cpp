// The model debug visualiser through a recording debug port: its own render
// model with two line sets (skeletons and vertex frames; bounds), the
// primitive drawer's collision triangles and bounding cylinder, the layer
// skeletons the animate pass writes, the bone labels through the shared text
// drawer, and the pending list.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Engine/Model/ModelInt.h"
#include "tests/Engine/Model/ModelDebugLog.h"
#include "tests/Engine/Model/ModelSceneLog.h"
#include "tests/Engine/Model/ModelTestWorld.h"
#include "tests/Support/LogCapture.h"

namespace {

class ModelDebugVisTest : public ModelSceneTest {
protected:
    void SetUp() override {
        ModelSceneTest::SetUp();
        ModelSetDebugPort(&m_debug);
    }
    void TearDown() override {
        for (CModel* model : m_models)
            model->Release();
        ModelSetDebugPort(nullptr);
        ModelSceneTest::TearDown();
    }
    CModel* LoadStatic(const char16_t* name, const std::function<void(CModelFileBuilder&, ModelFileContent&)>& more = {}) {
        m_models.push_back(Load(
            [&](CModelFileBuilder& b, ModelFileContent& content) {
                DropEffects(content);
                DropTextureAnimations(content);
                if (more)
                    more(b, content);
            },
            0, name));
        return m_models.back();
    }
    DebugFakeModel* LastModel() { return m_debug.models.back().get(); }
    DebugFakeDrawer* LastDrawer() { return m_debug.drawers.back().get(); }

    CDebugLog m_debug;
    std::vector<CModel*> m_models;
};

TEST_F(ModelDebugVisTest, SkeletonAndBoundsFillTheVisualisersOwnLineSetsAndItsBox) {
    CModel* model = LoadStatic(u"debug.tmdl2", [](CModelFileBuilder&, ModelFileContent& content) {
        DropAnimations(content);
    });
    model->SetDebugFlags(0x100 | 0x020 | 0x400);
    ASSERT_NE(model->m_looks.debugVis, nullptr);
    ASSERT_EQ(m_debug.models.size(), 1u);
    DebugFakeModel* lines = LastModel();
    // Two bone-to-parent lines; the bounds box's twelve edges.
    ASSERT_EQ(lines->lines[MODEL_DEBUG_LINES_SKELETONS].size(), 4u);
    EXPECT_EQ(lines->lines[MODEL_DEBUG_LINES_SKELETONS][0].colour, 0xFFFF0000u);
    EXPECT_EQ(lines->lines[MODEL_DEBUG_LINES_BOUNDS].size(), 24u);
    EXPECT_FLOAT_EQ(lines->boxes[MODEL_DEBUG_LINES_SKELETONS][0].z, -20.0f);
    // The render model's box holds both sets' boxes.
    for (uint32_t set = 0; set < MODEL_DEBUG_LINE_SETS; ++set) {
        EXPECT_LE(lines->bounds[0].z, lines->boxes[set][0].z);
        EXPECT_GE(lines->bounds[1].x, lines->boxes[set][1].x);
    }
    EXPECT_EQ(LastDrawer()->frames, 1);
    EXPECT_FALSE(LastDrawer()->open);
    model->SetDebugValue(7);
    EXPECT_EQ(LastDrawer()->value, 7);
    EXPECT_TRUE(ModelDebugVisIsLabelled(model));
    // The drawings go where the model goes.
    SceneFakeScene scene;
    model->SetScene(SceneOf(&scene), 1);
    EXPECT_EQ(lines->scene, SceneOf(&scene));
    model->SetScene(nullptr, 0);
    EXPECT_EQ(lines->scene, nullptr);
    // Flags 0 take the visualiser and what it holds away; new flags build a
    // new one.
    model->SetDebugFlags(0);
    EXPECT_EQ(model->m_looks.debugVis, nullptr);
    EXPECT_TRUE(lines->released);
    EXPECT_TRUE(m_debug.drawers[0]->released);
    EXPECT_FALSE(ModelDebugVisIsLabelled(model));
    model->SetDebugFlags(0x100);
    EXPECT_EQ(m_debug.models.size(), 2u);
    // Computed this frame, then gone before the frame sync.
    ModelDebugVisMarkComputed(model->m_looks.debugVis);
    ModelDebugVisMarkComputed(model->m_looks.debugVis);
    EXPECT_EQ(ModelDebugVisPendingCount(), 1u);
    model->SetDebugFlags(0);
    EXPECT_EQ(ModelDebugVisPendingCount(), 0u);
    ModelAnimFrameSync();
}

TEST_F(ModelDebugVisTest, VertexFramesAndTheCylinderFollowTheBoundingCylinder) {
    // Eight vertices with a full float frame each.
    constexpr uint32_t fvf = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT;
    CModel* model = LoadStatic(u"frames.tmdl2", [](CModelFileBuilder& b, ModelFileContent& content) {
        DropAnimations(content);
        ModelFileGeometryV1* geometry = Mutable<ModelFileGeometryV1>(content, MODEL_CHUNK_GEOM);
        ModelMeshGeometryV1* mesh = geometry->meshes[0]->geometry;
        const uint32_t count = mesh->verts.vertexCount;
        mesh->verts.mesh.fvf = fvf;
        mesh->verts.mesh.verticesCount = count * 48;
        float* v = reinterpret_cast<float*>(b.New<uint8_t>(count * 48));
        for (uint32_t i = 0; i < count; ++i) {
            const float vertex[12] = {float(i), 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0};
            std::memcpy(v + i * 12, vertex, sizeof(vertex));
        }
        mesh->verts.mesh.vertices = reinterpret_cast<uint8_t*>(v);
        geometry->meshes[0]->seamVertIndicesCount = 0;
        geometry->meshes[0]->morphTargetsCount = 0;
    });
    ASSERT_TRUE(model->IsLoaded());
    m_scene.boxCenter = {0, 0, 5};
    m_scene.boxExtents = {30, 40, 0};  // the cylinder's radius: 50
    model->SetDebugFlags(0x040 | 0x010);
    const std::vector<ModelDebugLineVertex>& lines = LastModel()->lines[MODEL_DEBUG_LINES_SKELETONS];
    ASSERT_EQ(lines.size(), 8u * 3 * 2);
    const uint32_t tips[3] = {0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u};
    const Coord3f axes[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (uint32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const ModelDebugLineVertex& base = lines[2 * k];
        const ModelDebugLineVertex& tip = lines[2 * k + 1];
        EXPECT_EQ(base.colour, 0xFFFFFFFFu);
        EXPECT_EQ(tip.colour, tips[k]);
        // 1 % of the radius along the axis.
        EXPECT_NEAR(tip.position.x - base.position.x, axes[k].x * 0.5f, 1e-5f);
        EXPECT_NEAR(tip.position.y - base.position.y, axes[k].y * 0.5f, 1e-5f);
        EXPECT_NEAR(tip.position.z - base.position.z, axes[k].z * 0.5f, 1e-5f);
    }
    ASSERT_EQ(LastDrawer()->cylinders.size(), 1u);
    const DebugFakeCylinder& cylinder = LastDrawer()->cylinders[0];
    EXPECT_FLOAT_EQ(cylinder.radius, 50.0f);
    EXPECT_FLOAT_EQ(cylinder.centre.z, -45.0f);
    EXPECT_FLOAT_EQ(cylinder.height, 100.0f);
    EXPECT_EQ(cylinder.colour, 0x40FF0000u);
    EXPECT_EQ(cylinder.segments, 32u);
}

// Surface colours as the drawer receives them (bytes in memory order).
uint32_t SurfaceColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint8_t bytes[4] = {r, g, b, a};
    uint32_t colour;
    std::memcpy(&colour, bytes, 4);
    return colour;
}

// Two meshes of two triangles over a unit square; bad: the second mesh
// indexes past its vertices.
void AddCollision(CModelFileBuilder& b, ModelFileContent& content, bool bad) {
    auto* collision = b.New<ModelFileCollisionV10>();
    collision->surfacesCount = 8;
    collision->surfaces = b.New<ModelCollisionSurfaceV10>(8);
    collision->meshesCount = 2;
    collision->meshes = b.New<ModelCollisionMeshV10>(2);
    for (ModelCollisionMeshV10& mesh : std::span(collision->meshes, 2)) {
        mesh.verticesCount = 4;
        mesh.vertices = b.New<ModelFloat3>(4);
        for (uint32_t i = 0; i < 4; ++i)
            mesh.vertices[i] = {{float(i & 1), float(i >> 1), 0.0f}};
        mesh.indicesCount = 6;
        mesh.indices = b.New<uint16_t>(6);
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        std::memcpy(mesh.indices, indices, sizeof(indices));
    }
    // The first triangle of the first mesh has surface byte 7.
    collision->meshes[0].surfacesCount = 1;
    collision->meshes[0].surfaces = b.New<uint8_t>(1);
    collision->meshes[0].surfaces[0] = 7;
    if (bad)
        collision->meshes[1].indices[5] = 4;
    content.Set(MODEL_CHUNK_COLL, collision);
}

TEST_F(ModelDebugVisTest, CollisionTrianglesTakeTheirSurfaceColoursAndBadCollisionDataIsNeverRead) {
    CModel* model = LoadStatic(u"coll.tmdl2", [](CModelFileBuilder& b, ModelFileContent& content) {
        DropAnimations(content);
        AddCollision(b, content, false);
    });
    ASSERT_TRUE(model->IsLoaded());
    const float at[12] = {1, 0, 0, 100, 0, 1, 0, 0, 0, 0, 1, 0};
    model->SetTransform(at);
    model->SetDebugFlags(0x008);
    // Value 0: half-transparent triangles with grey edges.
    DebugFakeDrawer* drawer = LastDrawer();
    ASSERT_EQ(drawer->triangles.size(), 4u);
    EXPECT_EQ(drawer->triangles[0].colour, SurfaceColour(255, 255, 0, 128));  // entry 7 % 5 + 1
    EXPECT_EQ(drawer->triangles[1].colour, SurfaceColour(255, 0, 0, 128));    // no byte: entry 0
    EXPECT_FLOAT_EQ(drawer->triangles[0].p[1].x, 101.0f);                     // placed by the transform
    ASSERT_EQ(drawer->lines.size(), 4u * 3 * 2);
    EXPECT_EQ(drawer->lines[0].colour, 0x808080FFu);
    // A non-zero value: each triangle twice, both windings, opaque; no edges.
    model->SetDebugValue(1);
    model->SetDebugFlags(0x008);
    ASSERT_EQ(drawer->triangles.size(), 8u);
    EXPECT_EQ(drawer->triangles[1].colour, SurfaceColour(255, 255, 0, 255));
    EXPECT_FLOAT_EQ(drawer->triangles[0].p[1].x, drawer->triangles[1].p[2].x);
    EXPECT_TRUE(drawer->lines.empty());

    // An index past the vertices: the load drops the collision data, so the
    // visualiser draws nothing and reads nothing out of range.
    CLogCapture capture;
    CModel* bad = LoadStatic(u"badcoll.tmdl2", [](CModelFileBuilder& b, ModelFileContent& content) {
        DropAnimations(content);
        AddCollision(b, content, true);
    });
    bad->SetDebugFlags(0x008);
    EXPECT_TRUE(LastDrawer()->triangles.empty());
    unsigned logged = 0;
    for (const std::string& line : CLogCapture::Take())
        logged += line.find("collision mesh 1 indices") != std::string::npos;
    EXPECT_EQ(logged, 1u);
}

TEST_F(ModelDebugVisTest, LayerSkeletonsComeFromTheAnimatePassOnePosePerLayer) {
    CModel* model = LoadStatic(u"layers.tmdl2");
    ModelAnimPlayDesc idle, spin;
    idle.Init(ModelTestToken("idle"));
    spin.Init(ModelTestToken("spin"));
    model->PlayAnimation(0, idle);
    model->PlayAnimation(3, spin);
    model->SetDebugFlags(0x200);  // sizes the poses; the next pass writes them
    model->Animate(false);
    KitWorldPose* first = ModelDebugVisGetLayerPose(model->m_looks.debugVis, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(ModelDebugVisGetLayerPose(model->m_looks.debugVis, 1), nullptr);
    EXPECT_EQ(ModelDebugVisGetLayerPose(model->m_looks.debugVis, 2), nullptr);
    // The root bone of the first layer's pose stands at the model.
    EXPECT_NEAR(first->world[0].m[14], model->m_worldPose->world[0].m[14], 1e-4f);
    model->SetDebugFlags(0x200);
    const std::vector<ModelDebugLineVertex>& lines = LastModel()->lines[MODEL_DEBUG_LINES_SKELETONS];
    ASSERT_EQ(lines.size(), 8u);  // two skeletons of two lines
    EXPECT_EQ(lines[0].colour, 0xFFFF0000u);
    EXPECT_EQ(lines[4].colour, 0xFF00FF00u);
    // The last pose of the top layer is the model's own.
    const KitWorldPose* top = ModelDebugVisGetLayerPose(model->m_looks.debugVis, 1);
    EXPECT_NEAR(top->world[2].m[14], model->m_worldPose->world[2].m[14], 1e-3f);
}

TEST_F(ModelDebugVisTest, BonesAtOnePixelShareALabelAndTheFilterPicksTexts) {
    CModel* model = LoadStatic(u"labels.tmdl2", [](CModelFileBuilder&, ModelFileContent& content) {
        DropAnimations(content);
    });
    m_scene.deviceMetric = 1000;  // the screen's width and height
    // The root at pixel (10, 20); the other two bones together at (30, 40).
    m_debug.project = [](const Coord3f& p, float* x, float* y) {
        const bool root = std::fabs(p.z) < 0.5f;
        *x = root ? 10.5f : 30.0f;
        *y = root ? 20.0f : 40.2f;
        return true;
    };
    CDebugTextLog drawer;
    model->DebugDrawBoneLabels(&drawer, 0xFF00FF00u, nullptr);
    ASSERT_EQ(drawer.texts.size(), 2u);
    EXPECT_EQ(drawer.texts[0].text, u"Box:Root[0]");
    EXPECT_EQ(drawer.texts[1].text, u"Box:Spine[1], Box:Head[2]");
    EXPECT_FLOAT_EQ(drawer.texts[1].x, 30.0f);
    EXPECT_EQ(drawer.texts[1].colour, 0xFF00FF00u);
    drawer.texts.clear();
    model->DebugDrawBoneLabels(&drawer, 0, u"Head");
    ASSERT_EQ(drawer.texts.size(), 1u);
    EXPECT_EQ(drawer.texts[0].text, u"Box:Spine[1], Box:Head[2]");
    drawer.texts.clear();
    model->DebugDrawBoneIndexLabels(&drawer, 0, nullptr);
    ASSERT_EQ(drawer.texts.size(), 2u);
    EXPECT_EQ(drawer.texts[1].text, u"1[0], 2[1]");
    // Off the screen: no label.
    m_debug.project = [](const Coord3f&, float*, float*) { return false; };
    drawer.texts.clear();
    model->DebugDrawBoneLabels(&drawer, 0, nullptr);
    EXPECT_TRUE(drawer.texts.empty());
}

TEST_F(ModelDebugVisTest, TheFrameDrawsTheLabelledModelsThroughOneSharedTextDrawer) {
    CModel* a = LoadStatic(u"a.tmdl2");
    CModel* b = LoadStatic(u"b.tmdl2");
    m_scene.deviceMetric = 1000;
    m_debug.project = [](const Coord3f&, float* x, float* y) {
        *x = *y = 1.0f;
        return true;
    };
    ModelDebugVisDrawLabelled();  // no visualiser yet: no drawer
    EXPECT_TRUE(m_debug.texts.empty());
    a->SetDebugFlags(0x400);
    b->SetDebugFlags(0x100);
    ASSERT_EQ(m_debug.texts.size(), 1u);  // one for every visualiser
    CDebugTextLog* shared = m_debug.texts[0].get();
    ModelDebugVisDrawLabelled();
    EXPECT_EQ(shared->begun, 1);
    EXPECT_EQ(shared->ended, 1);
    EXPECT_FLOAT_EQ(shared->lastScale, 1.0f);
    ASSERT_EQ(shared->texts.size(), 1u);  // only the labelled model
    EXPECT_EQ(shared->texts[0].text, u"Box:Root[0], Box:Spine[1], Box:Head[2]");
    a->SetDebugFlags(0);
    EXPECT_FALSE(shared->released);
    b->SetDebugFlags(0);
    EXPECT_TRUE(shared->released);  // with its last user
}

}  // namespace
