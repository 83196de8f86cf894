#pragma once
// Draws a dynaset through the whole draw path on the null device: the
// geometry module's dynaset access locks it, asks its counts and format,
// lets it write into the device's dynamic buffers and the null device
// validates the indexed draw against the vertices it was given. The scene
// module is started, as the effects' owners have it.

#include <cstdio>
#include <string>

#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Fvf.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Gr/GrTestMaterial.h"
#include "tests/Engine/Gr/GrTestSupport.h"

class GrEffectDrawTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        Dx9BufferStartup();
        Dx9DrawStartup();
        Dx9GeometryStartup();
        GrSceneStartup();
        Dx9DrawSetDeclarationProc(&Dx9FvfSetDeclaration);
        ASSERT_TRUE(Create());
        GrTestMaterial material;
        material.techniques = {GrTestTechnique{}};
        material.techniques[0].passes = {{GrTestEffect{}}};
        ASSERT_TRUE(m_materials.Set(1, material));
        Mark("test");
    }
    void TearDown() override {
        Dx9DrawSetGeometryOutput(nullptr, nullptr);
        // The draw module's own declarations, as a later test finds them.
        Dx9DrawSetDeclarationProc(&Dx9FvfSetDeclaration);
        Dx9DrawSetSceneAccess(Dx9SceneAccess{});
        Dx9GeometrySetAccess(Dx9GeometryAccess{});
        DdiSetCommandHandler(DDI_CMD_BATCH, nullptr);
        GrDeviceTest::TearDown();
    }

    // One frame drawing the dynaset; the draws the device made in it.
    unsigned DrawFrame(GrDynaset* dynaset, uint32_t renderFlags = 0) {
        Mark("frame");
        struct {
            DdiCmdBatch header;
            DdiCmdSetMaterial material;
            DdiCmdDraw draw;
        } batch{};
        batch.header = {{sizeof(DdiCmdBatch), DDI_CMD_BATCH}, sizeof(batch)};
        batch.material = {{sizeof(DdiCmdSetMaterial), DDI_CMD_SET_MATERIAL}, 1, 0};
        batch.draw.header = {sizeof(DdiCmdDraw), DDI_CMD_DRAW_DYNASET};
        batch.draw.modelId = DDI_INVALID_ID;
        batch.draw.geometryId = dynaset->GetId();
        batch.draw.vertexBufferId = DDI_INVALID_ID;
        batch.draw.matrixId = DDI_INVALID_ID;
        batch.draw.renderFlags = renderFlags;
        batch.draw.technique[0] = static_cast<uint32_t>(DX9_EFFECT_DEFAULT);
        batch.draw.passEnd = 0xFFFFFFFFu;
        EXPECT_EQ(Dx9DrawBatch(Context(), &batch.header), 0u);
        Dx9BuffersEndFrame(Context());
        return Calls(D3D9_NULL_DrawIndexedPrimitive);
    }

    // Whether the frame's indexed draw named this many vertices and triangles.
    static bool DrewCounts(uint32_t vertices, uint32_t triangles) {
        char text[64];
        std::snprintf(text, sizeof text, ", %u, 0, %u)", vertices, triangles);
        return Count(text) == 1;
    }

    CGrTestMaterials m_materials;
};
