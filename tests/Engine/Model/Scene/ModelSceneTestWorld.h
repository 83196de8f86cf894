#pragma once
// The model runtime over the real render scene on the null device, for the
// tests of the adapter and of its users: the device's draw modules and the
// render scene started, files served from memory, both ports installed and
// the model runtime running; the sample model files written by the
// project's writer.

#include <gtest/gtest.h>

#include <cstring>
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
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Engine/Model/Scene/ModelSceneBoxes.h"
#include "tests/Engine/ModelFileFormat/ModelTestFiles.h"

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
        if (m_jobWorkers) {
            JmSetupData setup;
            JmGetDefaultSetup(&setup);
            JmStartup(&setup);
        }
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
        if (m_jobWorkers)
            JmShutdown();
        GrDeviceTest::TearDown();
    }
    bool m_started = false;
    // Set by a test that runs the animate jobs on job workers.
    bool m_jobWorkers = false;
};
