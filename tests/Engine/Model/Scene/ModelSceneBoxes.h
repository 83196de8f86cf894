#pragma once
// The sample box of the project's model writer in the forms the render
// scene draws without any file of its own: its effect pieces dropped and
// its materials without a file, plainly or with a colour at each corner.
// Shared by the model tests and the content generator (vl2-mapgen).

#include <cstring>
#include <functional>
#include <vector>

#include "Engine/Gr/GrFvf.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "tests/Engine/ModelFileFormat/ModelTestFiles.h"

// The sample's effect pieces and its audio script dropped and its materials
// left without a file name: each draws with the built-in material over the
// checkerboard.
inline void ModelScenePlainContent(ModelFileContent& content) {
    auto* modl = static_cast<ModelFileDataV65*>(const_cast<void*>(content.Get(MODEL_CHUNK_MODL)));
    modl->soundScript = nullptr;  // silent: a model plays a script only when it is given one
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
// soundScript, when given, is the audio script the model names; more, when
// given, changes the content further before it is written.
inline std::vector<uint8_t> ModelSceneColouredBox(
    const char16_t* soundScript = nullptr,
    const std::function<void(CModelFileBuilder&, ModelFileContent&)>& more = {}) {
    return ModelTestImage(PACK_BITNESS_32, [soundScript, &more](CModelFileBuilder& b, ModelFileContent& content) {
        ModelScenePlainContent(content);
        if (soundScript)
            static_cast<ModelFileDataV65*>(const_cast<void*>(content.Get(MODEL_CHUNK_MODL)))->soundScript =
                b.Wide(soundScript);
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
        if (more)
            more(b, content);
    });
}

