/*
 * Builds and takes down what a decal manager runs on, and gives tests short calls to create, find
 * and update decals. SetUp starts the render modules first, then makes the device, the scene, the
 * ground and last the manager, which reaches scene and ground through the environment it is
 * handed. Decals enter through Dynamic and Static, Updates moves time and viewer on, and CellAt or
 * Query read back the outcome.
 */
#pragma once
// Decal managers on the null device: the render modules a decal model
// needs (materials, geometry sets, dynasets, models, a scene) and the test
// environment's ground under the decals, from -8192 to 8192 on both axes.

#include <gtest/gtest.h>

#include "Engine/Decal/DecalManager.h"
#include "Engine/Gr/AppDynaset/GrAppDynaset.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Decal/DecalTestEnvironment.h"
#include "tests/Engine/Gr/GrTestSupport.h"

class DecalDeviceTest : public GrDeviceTest {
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
        m_scene = GrSceneCreate();
        m_environment.m_scene = m_scene;
        // Squares 1024 wide, 16 to a side with two triangles each: 512 triangles.
        m_environment.AddGround(-8192, -8192, 8192, 8192, 1024);
        m_manager = DecalManagerCreate(&m_environment, 100);
    }

    void TearDown() override {
        // A test that destroys the manager itself sets the pointer to null, which keeps it from
        // being destroyed twice.
        if (m_manager)
            m_manager->Destroy();
        m_scene->Release();
        GrDeviceEndFrame();
        GrModelBoundsPassBegin();
        GrMaterialPurgeShaders(true);
        DdiSetCommandHandler(DDI_CMD_BATCH, nullptr);
        GrDeviceTest::TearDown();
    }

    DecalId Dynamic(float x, float y, int32_t key = 1) { return m_manager->Create(DecalTestArgs(x, y, 10, key), 0); }
    // The caller chooses the id, where Dynamic passes 0 and returns the one it was given. Remove
    // takes a static id with DECAL_ID_STATIC_BIT set.
    DecalId Static(DecalId id, float x, float y, int32_t key = 1, uint32_t flags = 0) {
        DecalArgs args = DecalTestArgs(x, y, 10, key);
        args.type = DECAL_TYPE_STATIC;
        args.flags = flags;
        return m_manager->Create(args, id);
    }
    // Ids of the decals whose position lies in the half-open box.
    std::vector<DecalId> Query(const Coord3f& centre, const Coord3f& half) {
        TArray<DecalId> ids;
        m_manager->QueryInBox(centre, half, &ids);
        return std::vector<DecalId>(ids.begin(), ids.end());
    }
    std::vector<DecalId> All() { return Query({0, 0, 0}, {1e9f, 1e9f, 1e9f}); }
    CDecalCell* CellAt(float x, float y) {
        return m_manager->Grid()->FindCell(CDecalGrid::CellOf(x), CDecalGrid::CellOf(y));
    }
    // The default view square, 4000 around the origin, touches cells -2 to 1 on both axes.
    void Updates(unsigned count, const Coord3f& view = {0, 0, 0}, float radius = 4000, float dt = 0.1f) {
        for (unsigned i = 0; i < count; ++i)
            m_manager->Update(dt, view, radius);
    }

    CDecalTestEnvironment m_environment;
    GrScene* m_scene = nullptr;
    CDecalManager* m_manager = nullptr;
};
