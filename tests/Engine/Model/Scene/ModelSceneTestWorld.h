#pragma once
// The model runtime over the real render scene on the null device, for the
// tests of the adapter and of its users: the device's draw modules and the
// render scene started, files served from memory, both ports installed and
// the model runtime running; the sample model files written by the
// project's writer.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/Scene/ModelScenePort.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Engine/ModelFileFormat/ModelTestFiles.h"

// The sample box without effect pieces, its materials drawn by the built-in
// material over the checkerboard (no material file names).
inline std::vector<uint8_t> ModelScenePlainBox() {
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

// Whether the scene holds the render model.
inline bool ModelSceneHolds(GrScene* scene, GrModel* model) {
    TArray<GrModel*> models;
    GrSceneCollectModels(scene, &models);
    for (GrModel* m : models)
        if (m == model)
            return true;
    return false;
}

// "box.tmdl2" is the plain box, "full.tmdl2" the whole sample.
class ModelSceneDeviceTest : public GrDeviceTest {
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
        CTexAssets::s_files[u"box.tmdl2"] = ModelScenePlainBox();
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
    bool m_started = false;
};
