#pragma once
// The drawn world on the OpenGL back end (Mesa's software rasteriser) for
// the world's goldens: a hidden device of the given size, the collision
// system, the job threads and the model scene the characters draw through,
// the world view and its render, and vl2-mapgen's map loaded into
// the map thunk and drawing into the world's scene; taken down in order.

#include <gtest/gtest.h>

#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoRegister.h"
#include "Engine/Map/MapThunk.h"
#include "Engine/Model/Scene/ModelScenePort.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Main/MainWorldRender.h"
#include "Vara/WorldView/WvContext.h"
#include "Vara/WorldView/WvFrameLink.h"
#include "tests/Engine/Frame/FrameGlGolden.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Map/CubeMap/CubeMapTestFiles.h"
#include "tests/Vara/Main/MainTestWorld.h"

// What the drawn world needs once its device is open, and its stop: the
// textures, the collision system, the job threads and the model scene the
// characters draw through, the world view and its render.
inline void MainTestWorldModulesStart() {
    // As the client's device: equal draws and a model's instances draw
    // instanced where the adapter can.
    GrDeviceSetInstancing(true);
    GrTex2dInit();
    GrDeviceSetAccess(GR_ACCESS_PREPARE);
    CollideSystemInit();
    WaterRegisterModules();
    // The characters' models animate on the job threads.
    JmSetupData jobs;
    JmGetDefaultSetup(&jobs);
    jobs.jobThreads = 2;
    JmStartup(&jobs);
    ModelSceneInstall();
    WorldViewCreate();
    MainWorldRenderInstall();
}
inline void MainTestWorldModulesStop() {
    MapThunkDestroy();
    MainWorldRenderRemove();
    ModelSceneUninstall();
    JmShutdown();
    WorldViewDestroy();
    GrBuildShutdown();
    GrMaterialPurgeShaders(true);
    GrTex2dShutdown();
}

class GlMainWorldFixture : public GrDeviceTest {
protected:
    // Starts everything; false (the test skipped or failed) when it could not.
    bool StartWorld(uint32_t width, uint32_t height) {
        GrDeviceTest::SetUp();
        const char* reason = "";
        if (!GlTestSharedContext(&reason)) {
            [&] { GTEST_SKIP() << reason; }();
            return false;
        }
        FrameGlStartModules();
        if (!Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, width, height)) {
            [] { FAIL() << "the device did not open"; }();
            return false;
        }
        MainTestWorldModulesStart();
        m_started = true;
        return true;
    }
    // vl2-mapgen's map with its content served, drawing into the world's
    // scene; null when it did not load.
    CMap* LoadMap() {
        std::map<std::u16string, std::vector<uint8_t>> content;
        CMap* map = MainTestLoadGeneratedMap(&content, [this](std::map<std::u16string, std::vector<uint8_t>>& files) {
            for (auto& [name, bytes] : files)
                m_assets.Add(name, bytes);
        });
        if (!map)
            return nullptr;
        MapThunkReset();
        MapThunkSetMap(map, 0);
        MainWorldRenderAttachMap(map);
        return map;
    }
    void StopWorld() {
        if (m_started) {
            MainTestWorldModulesStop();
            m_started = false;
        }
        GrDeviceTest::TearDown();
    }
    void SetUp() override {}
    void TearDown() override { StopWorld(); }

    cubetest::CMemoryAssets m_assets;
    bool m_started = false;
};
