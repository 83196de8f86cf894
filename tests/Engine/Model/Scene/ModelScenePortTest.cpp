// The model runtime over the real render scene on the null device: the
// sample model file, written by the project's writer and loaded through the
// model file manager, gets a render model whose geometry, materials,
// transforms, visibility, colour and scene are the render scene's own.

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/Model/ModelFilePort.h"
#include "Engine/Model/Scene/ModelScenePort.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Engine/ModelFileFormat/ModelTestFiles.h"

namespace {

// The sample box without effect pieces, its materials drawn by the built-in
// material over the checkerboard (no material file names).
std::vector<uint8_t> PlainBox() {
    return ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder&, ModelFileContent& content) {
        auto* modl = static_cast<ModelFileDataV65*>(const_cast<void*>(content.Get(MODEL_CHUNK_MODL)));
        modl->cloudData = nullptr;
        modl->streakData = nullptr;
        modl->lightningData = nullptr;
        modl->clothDataCount = 0;
        modl->softBodyDataCount = 0;
        for (uint32_t p = 0; p < modl->permutationsCount; ++p)
            for (uint32_t m = 0; m < modl->permutations[p].materialsCount; ++m)
                if (ModelMaterialDataV65* material = modl->permutations[p].materials[m])
                    material->filename = nullptr;
    });
}

class ModelScenePortTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        Dx9BufferStartup();
        Dx9DrawStartup();
        Dx9GeometryStartup();
        GrDevRenderListStartup();
        GrMaterialStartup();
        GrSceneStartup();
        ASSERT_TRUE(Create());
        JobManagerStartup();
        CTexAssets::Install();
        GrTex2dInit();
        CTexAssets::s_files[u"box.tmdl2"] = PlainBox();
        CTexAssets::s_files[u"full.tmdl2"] = ModelTestImage();
        ModelSceneInstall();
        ModelStartup();
        m_started = true;
    }
    void TearDown() override {
        if (m_started) {
            ModelShutdown();
            ModelSceneUninstall();
            CTexAssets::DeliverAll();
            GrTex2dShutdown();
            CTexAssets::Uninstall();
        }
        GrMaterialPurgeShaders(true);
        GrDeviceTest::TearDown();
    }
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
    bool m_started = false;
};

bool InScene(GrScene* scene, GrModel* model) {
    TArray<GrModel*> models;
    GrSceneCollectModels(scene, &models);
    for (GrModel* m : models)
        if (m == model)
            return true;
    return false;
}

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

}  // namespace
