// Applies the effect records of arbitrary model-file bytes the way a model
// does once validation kept them: every mesh's morph targets morph its
// vertices at weights taken from the input, and every effect light and
// wind of the file takes a pool record, is filled from its definition and
// shown through the pools' updates at every quality level. Whatever the
// bytes, nothing may crash, assert or read out of bounds.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Model/ModelEffect.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatValidate.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Engine/Model/ModelQuietEffectPort.h"
#include "tests/Engine/Model/ModelQuietScenePort.h"

namespace {

// A scene that takes every call.
CModelQuietEffectPort s_port;
// Both ports are registered by address and have to live as long as the process. The quality set on
// this one is changed between pool updates.
CModelQuietScenePort s_scene;

// Nothing ties T to the chunk, so code, version and type must match at each call. The size is
// dropped here; the contents are not to be used before validation.
template <class T>
T* Lock(IPackFile* pack, uint32_t code, unsigned version) {
    uint32_t size;
    return static_cast<T*>(pack->LockChunk(code, version, &size));
}

// The two buffers are kept from mesh to mesh and resized for each, which saves allocations.
void Morph(const ModelFileGeometryV1& geometry, const uint8_t* data, size_t size) {
    std::vector<float> weights;
    std::vector<uint8_t> out;
    for (uint32_t m = 0; m < geometry.meshesCount; ++m) {
        const ModelMeshDataV66* mesh = geometry.meshes[m];
        if (!mesh || !mesh->geometry || !mesh->morphTargetsCount)
            continue;
        const ModelVertexBlock& block = mesh->geometry->verts.mesh;
        if (!(block.fvf & GR_FVF_POSITION) ||
            ((block.fvf & GR_FVF_NORMAL) && (block.fvf & GR_FVF_TANGENT_FRAME)))
            continue;  // formats whose vertices the kernel does not morph
        weights.resize(mesh->morphTargetsCount);
        // Input bytes become weights from -2 to just under 2: 0 gives -2, 128 gives 0 and 192
        // gives 1. The index wraps round when there are more targets than bytes.
        for (uint32_t t = 0; t < weights.size(); ++t)
            weights[t] = size ? (static_cast<float>(data[t % size]) - 128.0f) / 64.0f : 1.0f;
        const uint32_t count = mesh->geometry->verts.vertexCount;
        // The count is widened first so that the product is not cut to 32 bits. The output has the
        // same format as the source: 100 vertices of 32 bytes need 3200.
        out.assign(size_t{count} * ModelVertexStride(block.fvf), 0);
        // Morphing gets copies of the bounds, so the mesh in the pack keeps its own.
        Coord3f lo{mesh->minBound[0], mesh->minBound[1], mesh->minBound[2]};
        Coord3f hi{mesh->maxBound[0], mesh->maxBound[1], mesh->maxBound[2]};
        MorphApplyTargets(mesh->morphTargetsCount, mesh->morphTargets, weights.data(), block.vertices, block.fvf,
                          out.data(), block.fvf, count, &lo, &hi);
    }
}

void ShowLightsAndWinds(const ModelFileDataV65& modl, const uint8_t* data, size_t size) {
    std::vector<EffectLightData*> lights;
    std::vector<EffectWindData*> winds;
    // One byte from the middle of the input places all records, from 0 to 25500 units out.
    float x = size ? static_cast<float>(data[size / 2]) * 100.0f : 0.0f;
    if (modl.lightData)
        for (uint32_t i = 0; i < modl.lightData->effectLightsCount; ++i)
            if (EffectLightData* record = EffectLightAcquire()) {
                // The definition is copied into a local, so its address in the file need not be
                // aligned. Colour bytes 0x10, 0x20, 0x30 become 0xFF102030, with full alpha.
                ModelEffectLightV65 d;
                std::memcpy(&d, &modl.lightData->effectLights[i], sizeof(d));
                *record = {0xFF000000u | (uint32_t{d.color[0]} << 16) | (uint32_t{d.color[1]} << 8) | d.color[2],
                           d.farDistance, d.intensity, d.nearDistance, {x, -x, x * 0.5f}, nullptr};
                lights.push_back(record);
            }
    if (modl.windData)
        for (uint32_t i = 0; i < modl.windData->effectWindCount; ++i)
            if (EffectWindData* record = EffectWindAcquire()) {
                // As with the lights, a definition that gets no record is passed over, and only
                // records really taken are listed for release.
                ModelEffectWindV65 d;
                std::memcpy(&d, &modl.windData->effectWind[i], sizeof(d));
                *record = {d.farDistance, d.intensity, d.nearDistance, {-x, x, 0}, nullptr};
                winds.push_back(record);
            }
    // The same records stay live across the three levels, so the pools see quality drop from 3 to
    // 1 and then rise to 2.
    for (uint32_t quality : {3u, 1u, 2u}) {
        s_scene.quality = quality;
        EffectLightUpdate({1, 0, 0}, {0, 0, 0}, 0.05f);
        EffectWindUpdate({1, 0, 0}, {0, 0, 0}, 0.05f);
    }
    // The pools outlive this input, so what was taken must be given back, or later inputs would
    // find fewer records.
    for (EffectLightData* record : lights)
        EffectLightRelease(record);
    for (EffectWindData* record : winds)
        EffectWindRelease(record);
    // One more, longer step runs the pools after the release. The pointers in both lists must not
    // be used any more.
    EffectLightUpdate({1, 0, 0}, {0, 0, 0}, 0.3f);
    EffectWindUpdate({1, 0, 0}, {0, 0, 0}, 0.3f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        CModelFileBuilder builder(PACK_BITNESS_32);
        ModelFileContent content;
        ModelSampleBuild(&builder, &content);
        TArray<uint8_t> bytes;
        ModelFileWrite(content, PACK_BITNESS_32, &bytes);
        seeds.Add(FuzzBytes(bytes.begin(), bytes.end()));
    });
    ErrorSetHandler([](ErrorRecord*) -> bool { __builtin_trap(); }, nullptr, 0, 0);
    // The ports are in place before the managers are created, and both serve all later inputs.
    ModelSetEffectPort(&s_port);
    ModelSetScenePort(&s_scene);
    EffectLightManagerCreate();
    EffectWindManagerCreate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20) || PackFileGetType(static_cast<uint32_t>(size), data) != MODEL_FILE_TYPE)
        return 0;
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    // The filters run before the locks, which ask for one fixed version of each chunk.
    if (ModelFileApplyChunkFilters(pack)) {
        ModelFileChunks chunks;
        chunks.modl = Lock<ModelFileDataV65>(pack, MODEL_CHUNK_MODL, MODEL_VERSION_MODL);
        chunks.anim = Lock<ModelFileAnimationV25>(pack, MODEL_CHUNK_ANIM, MODEL_VERSION_ANIM);
        chunks.coll = Lock<ModelFileCollisionV10>(pack, MODEL_CHUNK_COLL, MODEL_VERSION_COLL);
        chunks.skel = Lock<ModelFileSkeletonV1>(pack, MODEL_CHUNK_SKEL, MODEL_VERSION_SKEL);
        chunks.geom = Lock<ModelFileGeometryV1>(pack, MODEL_CHUNK_GEOM, MODEL_VERSION_GEOM);
        // Validation takes the whole set of chunks, though only two are used afterwards. Those two
        // are still tested for null, as a file need not hold both.
        if (ModelFileValidate(&chunks, pack->Is64Bit() ? 8 : 4)) {
            if (chunks.geom)
                Morph(*chunks.geom, data, size);
            if (chunks.modl)
                ShowLightsAndWinds(*chunks.modl, data, size);
        }
    }
    // The chunk pointers come from the pack, so it is released only after the last use of them.
    pack->Release();
    return 0;
}
