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
#include "tests/Engine/ModelFileFormat/ModelTestFiles.h"

// The sample's effect pieces dropped and its materials left without a file
// name: each draws with the built-in material over the checkerboard.
inline void ModelScenePlainContent(ModelFileContent& content) {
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
}

// The sample box with the plain content.
inline std::vector<uint8_t> ModelScenePlainBox() {
    return ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder&, ModelFileContent& content) {
        ModelScenePlainContent(content);
    });
}

// The plain box with a colour at each corner: red where x > 0, green where
// y > 0, blue where z > 0, each channel a quarter where its coordinate is
// negative. The built-in material draws its texture times the vertex colour.
inline std::vector<uint8_t> ModelSceneColouredBox() {
    return ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder& b, ModelFileContent& content) {
        ModelScenePlainContent(content);
        auto* geom = static_cast<ModelFileGeometryV1*>(const_cast<void*>(content.Get(MODEL_CHUNK_GEOM)));
        ModelMeshVertexDataV1& verts = geom->meshes[0]->geometry->verts;
        const uint32_t from = verts.mesh.fvf, to = from | GR_FVF_DIFFUSE;
        const uint32_t count = verts.vertexCount, fromStride = ModelVertexStride(from), toStride = ModelVertexStride(to);
        const uint32_t colourAt = ModelVertexElementOffset(to, GR_FVF_DIFFUSE);
        uint8_t* bytes = b.New<uint8_t>(count * toStride);
        for (uint32_t v = 0; v < count; ++v) {
            const uint8_t* in = verts.mesh.vertices + v * fromStride;
            uint8_t* out = bytes + v * toStride;
            std::memcpy(out, in, colourAt);
            std::memcpy(out + colourAt + 4, in + colourAt, fromStride - colourAt);
            float p[3];
            std::memcpy(p, in, sizeof p);
            const auto channel = [](float c) { return c > 0 ? 0xFFu : 0x40u; };
            const uint32_t argb = 0xFF000000u | channel(p[0]) << 16 | channel(p[1]) << 8 | channel(p[2]);
            std::memcpy(out + colourAt, &argb, 4);
        }
        verts.mesh.fvf = to;
        verts.mesh.vertices = bytes;
        const uint32_t size = count * toStride;
        std::memcpy(&verts.mesh.verticesCount, &size, sizeof size);  // a field of a packed record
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
