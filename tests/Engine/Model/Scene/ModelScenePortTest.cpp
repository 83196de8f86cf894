// The model runtime over the real render scene on the null device: the
// sample model file, written by the project's writer and loaded through the
// model file manager, gets a render model whose geometry, materials,
// transforms, visibility, colour and scene are the render scene's own.

#include "tests/Engine/Model/Scene/ModelSceneTestWorld.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/Model/ModelFilePort.h"
#include "Engine/Gr/Model/GrModelInt.h"
#include "Engine/Gr/Model/GrSubmodelWin.h"
#include "Engine/Gr/Scene/GrCompute.h"

namespace {

class ModelScenePortTest : public ModelSceneDeviceTest {
protected:
    IModel* Load(const char16_t* name = u"box.tmdl2") {
        return ModelCreateFromFile(ModelCreateDesc{name, MODEL_LOAD_SYNCHRONOUS});
    }
    // A few frames of the loaders: file reads, material and texture steps.
    static bool Settle(IModel* model) {
        for (int i = 0; i < 8 && !model->IsReady(0); ++i) {
            CTexAssets::DeliverAll();
            GrMaterialAdvanceLoads();
            GrTex2dAdvance();
            ModelFileManagerGet()->Update(0);
            GrModelUpdatePendingMaterials();
        }
        return model->IsReady(0);
    }
};

bool InScene(GrScene* scene, GrModel* model) { return ModelSceneHolds(scene, model); }

TEST_F(ModelScenePortTest, InstallingHandsBothPortsToTheModelRuntimeAndUninstallingTakesThemBack) {
    EXPECT_EQ(ModelFileGetRenderPort(), ModelSceneRenderPort());
    EXPECT_EQ(ModelScenePort(), ModelSceneScenePort());
    ModelShutdown();
    ModelSceneUninstall();
    EXPECT_EQ(ModelFileGetRenderPort(), nullptr);
    EXPECT_EQ(ModelScenePort(), nullptr);
    ModelSceneInstall();
    ModelStartup();
}

TEST_F(ModelScenePortTest, ALoadedModelFileGetsARenderModelThatJoinsAScenePlacedShownAndColoured) {
    IModel* model = Load();
    ASSERT_TRUE(model);
    const bool ready = Settle(model);
    EXPECT_TRUE(ready);
    GrModel* render = model->GetRenderModel();
    ASSERT_TRUE(render);
    // One render submodel per submodel of the model runtime, each with the
    // geometry of its mesh and a material.
    ASSERT_EQ(GrModelGetSubmodelCount(render), model->GetSubmodelCount());
    ASSERT_GT(GrModelGetSubmodelCount(render), 0u);
    for (uint32_t i = 0; i < GrModelGetSubmodelCount(render); ++i) {
        GrMaterial* material = GrModelGetSubmodelMaterial(render, i);
        EXPECT_TRUE(material) << i;
        if (material)
            material->Release();
    }

    GrScene* scene = GrSceneCreate();
    model->SetScene(scene, 0);
    EXPECT_TRUE(InScene(scene, render));

    // The placement reaches the render model's transforms through the
    // skinning matrices: the world bounds follow the model.
    Coord3f before[2];
    GrModelGetWorldBounds(render, &before[0], &before[1]);
    const float rows[12] = {1, 0, 0, 100, 0, 1, 0, 200, 0, 0, 1, 300};
    model->SetTransform(rows);
    model->Animate(false);
    Coord3f after[2];
    GrModelGetWorldBounds(render, &after[0], &after[1]);
    EXPECT_NEAR(after[0].x - before[0].x, 100.0f, 0.01f);
    EXPECT_NEAR(after[1].y - before[1].y, 200.0f, 0.01f);
    EXPECT_NEAR(after[0].z - before[0].z, 300.0f, 0.01f);
    Coord3f centre, extents;
    ASSERT_TRUE(ModelSceneScenePort()->ModelGetWorldBox(render, &centre, &extents));
    EXPECT_NEAR(centre.x, (after[0].x + after[1].x) / 2, 0.01f);

    model->SetVisible(false);
    ModelUpdate(0, 0.04f, 0.04f);
    for (uint32_t i = 0; i < GrModelGetSubmodelCount(render); ++i)
        EXPECT_FALSE(GrModelIsSubmodelVisible(render, i)) << i;
    model->SetVisible(true);
    ModelUpdate(0, 0.04f, 0.04f);
    EXPECT_TRUE(GrModelIsSubmodelVisible(render, 0));

    model->SetScene(nullptr, 0);
    EXPECT_FALSE(InScene(scene, render));
    model->SetScene(scene, 0);
    model->Release();
    // The render model goes with the model, out of the scene.
    EXPECT_FALSE(InScene(scene, render));
    scene->Release();
}

TEST_F(ModelScenePortTest, ASubmodelWithoutGeometryKeepsItsPlaceHidden) {
    IModelScenePort* port = ModelSceneScenePort();
    // No texture: the white one stands in.
    ModelMaterial* material = port->MaterialCreateBuiltin(nullptr);
    ASSERT_TRUE(material);
    ModelMaterial* materials[2] = {material, material};
    ModelGeoset* none[2] = {nullptr, nullptr};
    GrModel* render = port->ModelCreate(2, none, materials, 0, 0);
    ASSERT_TRUE(render);
    EXPECT_EQ(GrModelGetSubmodelCount(render), 2u);
    EXPECT_FALSE(GrModelIsSubmodelVisible(render, 0));
    // Out-of-range submodels are ignored rather than reaching the render
    // scene's checks.
    const float value[4] = {1, 2, 3, 4};
    port->ModelSetShaderConstant(render, 7, 0x70000001, value);
    port->ModelSetSubmodelVisible(render, 7, true);
    uint32_t count = 0;
    port->ModelLockComposite(render, &count);
    EXPECT_EQ(count, 0u);
    port->ModelUnlockComposite(render, true);
    port->ModelRelease(render);
    ModelSceneRenderPort()->MaterialRelease(material);
}

// The animation jobs unlock the composites of different models at the same
// time: each model's skinning matrices reach its own render model whole,
// whatever the other threads unlock meanwhile.
TEST_F(ModelScenePortTest, CompositesUnlockedOnTwoThreadsAtOnceReachTheirOwnModels) {
    IModelScenePort* port = ModelSceneScenePort();
    ModelMaterial* material = port->MaterialCreateBuiltin(nullptr);
    ASSERT_TRUE(material);
    ModelMaterial* materials[1] = {material};
    ModelGeoset* none[1] = {nullptr};
    constexpr uint32_t BONES[2] = {3, 40};
    GrModel* renders[2] = {port->ModelCreate(1, none, materials, BONES[0], 0),
                           port->ModelCreate(1, none, materials, BONES[1], 0)};
    ASSERT_TRUE(renders[0] && renders[1]);
    std::atomic<bool> wrong{false};
    const auto unlock = [&](unsigned which) {
        for (int round = 0; round < 2000; ++round) {
            uint32_t count = 0;
            KitMatrix4* composite = port->ModelLockComposite(renders[which], &count);
            const float offset = static_cast<float>(100 * which + round % 7);
            for (uint32_t i = 0; i < count; ++i)
                composite[i].m[12] = offset + static_cast<float>(i);  // the translation's x
            port->ModelUnlockComposite(renders[which], true);
            Matrix43* rows = nullptr;
            const uint32_t rowCount = GrModelGetWorldTransforms(renders[which], &rows);
            for (uint32_t i = 0; i < std::min(rowCount, count); ++i)
                if (rows[i].m[0][3] != offset + static_cast<float>(i))
                    wrong = true;
        }
    };
    std::thread other(unlock, 1u);
    unlock(0);
    other.join();
    EXPECT_FALSE(wrong);
    for (GrModel* render : renders)
        port->ModelRelease(render);
    ModelSceneRenderPort()->MaterialRelease(material);
}

// A carried model is posed in its carrier's animate job while the frame's
// passes compute bounds: the carried model's render model holds the tree's
// compute, so its gather asks the carrier for the pose, and the job's
// transforms and the pass's bounds read do not overlap.
// With the job workers of a running client.
class ModelSceneJobsTest : public ModelScenePortTest {
protected:
    ModelSceneJobsTest() { m_jobWorkers = true; }
};

TEST_F(ModelSceneJobsTest, ACarriedModelIsPosedInItsCarriersJobWhileAPassComputesItsBounds) {
    IModel* carrier = Load(u"full.tmdl2");
    IModel* carried = Load(u"full.tmdl2");
    ASSERT_TRUE(carrier && carried);
    Settle(carrier);
    Settle(carried);
    GrScene* scene = GrSceneCreate();
    carrier->SetScene(scene, 0);
    carrier->LinkModel(ModelTestToken("head"), carried, 0, 0, nullptr);
    GrModel* carrierRender = carrier->GetRenderModel();
    GrModel* carriedRender = carried->GetRenderModel();
    ASSERT_TRUE(carrierRender && carriedRender);
    ASSERT_TRUE(InScene(scene, carriedRender));
    Coord3f treeMin, treeMax, ownMin, ownMax;
    ASSERT_TRUE(GrModelGetComputeBounds(carrierRender, &treeMin, &treeMax));
    ASSERT_TRUE(GrModelGetComputeBounds(carriedRender, &ownMin, &ownMax));
    EXPECT_EQ(treeMin.x, ownMin.x);
    EXPECT_EQ(treeMax.z, ownMax.z);

    for (int frame = 1; frame <= 40; ++frame) {
        const float x = 10.0f * static_cast<float>(frame);
        const float rows[12] = {1, 0, 0, x, 0, 1, 0, 0, 0, 0, 1, 0};
        carrier->SetTransform(rows);
        GrComputeAdvanceFrame();
        // The shadow pass gathers the carried model first: its trigger
        // starts the carrier's job, and the pass goes on reading bounds.
        GrModelTriggerCompute(carriedRender, 0);
        for (int read = 0; read < 50; ++read) {
            GrModelComputeBounds(carriedRender);
            GrModelUpdateBounds(carriedRender);
        }
        ModelAnimFrameSync();
        Matrix43* transforms = nullptr;
        ASSERT_GT(GrModelGetWorldTransforms(carriedRender, &transforms), 0u);
        // Posed from the carrier's place in this frame.
        EXPECT_NEAR(transforms[0].m[0][3], x, 0.01f) << frame;
    }
    carrier->UnlinkModel(carried);
    carried->Release();
    carrier->Release();
    scene->Release();
}

// The animate passes read the device's metrics on the job workers: the
// read gives the device's value and leaves its pending settings for the
// device's own thread to apply.
TEST_F(ModelScenePortTest, ReadingADeviceMetricLeavesTheDevicesPendingSettingsAlone) {
    CGrDevice* device = IGrDeviceGet();
    GrDeviceEndFrame();  // the frame ends
    ASSERT_FALSE(device->InFrame());
    GrDeviceSetViewport(0, 0, 1, 1);  // outside a frame: a pending change
    const uint32_t pending = device->m_pendingChanges;
    ASSERT_NE(pending, 0u);
    const uint32_t width = GrDeviceGetMetricU32(GR_METRIC_WIDTH, false);
    uint32_t read = 0;
    std::thread worker([&] { read = ModelSceneScenePort()->DeviceMetric(GR_METRIC_WIDTH); });
    worker.join();
    EXPECT_EQ(read, width);
    EXPECT_EQ(device->m_pendingChanges, pending);
}

// A texture transform or offset the model runtime sets on one submodel's
// input moves that submodel's texture only; out-of-range submodels and
// inputs are ignored.
TEST_F(ModelScenePortTest, ASubmodelsTextureTransformMovesOnlyThatSubmodel) {
    IModelScenePort* port = ModelSceneScenePort();
    ModelMaterial* material = port->MaterialCreateBuiltin(nullptr);
    ASSERT_TRUE(material);
    ModelMaterial* materials[2] = {material, material};
    ModelGeoset* none[2] = {nullptr, nullptr};
    GrModel* render = port->ModelCreate(2, none, materials, 0, 0);
    ASSERT_TRUE(render);
    const float rows[2][4] = {{1, 0, 0, 0.25f}, {0, 1, 0, 0.5f}};
    port->ModelSetTextureTransform(render, 1, 2, rows);
    port->ModelSetTextureOffset(render, 0, 0, 0.125f, 0.0f);
    port->ModelSetTextureTransform(render, 7, 1, rows);
    port->ModelSetTextureTransform(render, 0, GR_MODEL_MAX_TEXTURE_TRANSFORMS, rows);
    EXPECT_EQ(GrSubmodelWinGetTexTransformCount(render->m_submodel[0].renderData), 1u);
    EXPECT_EQ(GrSubmodelWinGetTexTransformCount(render->m_submodel[1].renderData), 3u);
    port->ModelClearTextureTransforms(render);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(GrSubmodelWinGetTexTransformCount(render->m_submodel[i].renderData), GR_MODEL_MAX_TEXTURE_TRANSFORMS);
    port->ModelRelease(render);
    ModelSceneRenderPort()->MaterialRelease(material);
}

}  // namespace
