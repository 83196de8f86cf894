// Upgrades of the decal, cube-map, shore and navigation-mesh chunks.

#include <cstring>

#include "Core/Basics/MathCommon.h"
#include "Engine/Map/Format/MapFormatExtra.h"
#include "Engine/Map/Format/MapUpgrade.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

Coord3f Cross(const Coord3f& a, const Coord3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void Store(float (&to)[3], const Coord3f& v) {
    to[0] = v.x;
    to[1] = v.y;
    to[2] = v.z;
}

}  // namespace

// One texture scale and offset become two, both as the old one.
void MapDecalUpgradeV3(void*, const void* oldData, void* newData, CTempHeap*) {
    const auto* from = static_cast<const PackMapDecals<PackMapDecalV2>*>(oldData);
    auto* to = static_cast<PackMapDecals<PackMapDecalV3>*>(newData);
    const uint32_t count = from->decalCount < to->decalCount ? from->decalCount : to->decalCount;
    for (uint32_t i = 0; i < count; ++i) {
        const PackMapDecalV2& old = from->decals[i];
        PackMapDecalV3& decal = to->decals[i];
        std::memcpy(decal.textureScaleUV0, old.textureScale, sizeof(old.textureScale));
        std::memcpy(decal.textureScaleUV1, old.textureScale, sizeof(old.textureScale));
        std::memcpy(decal.textureOffsetUV0, old.textureOffset, sizeof(old.textureOffset));
        std::memcpy(decal.textureOffsetUV1, old.textureOffset, sizeof(old.textureOffset));
        decal.surfaceBias = 1.0f;
    }
}

// Ids 1, 2, ... in the low word, 0x80000000 in the high word.
void MapDecalUpgradeV7(void*, const void*, void* newData, CTempHeap*) {
    auto* to = static_cast<PackMapDecals<PackMapDecalV7>*>(newData);
    for (uint32_t i = 0; i < to->decalCount; ++i)
        to->decals[i].id = uint64_t{0x80000000} << 32 | (i + 1);
}

// Vertices gain the decal's frame: tangent and bitangent are the rotation
// applied to (-1, 0, 0) and (0, 1, 0), the normal their cross product. The
// positions were plain points before and come from the old data.
void MapDecalUpgradeV9(void*, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapDecals<PackMapDecalV7>*>(oldData);
    auto* to = static_cast<PackMapDecals<PackMapDecalV9>*>(newData);
    const uint32_t count = from->decalCount < to->decalCount ? from->decalCount : to->decalCount;
    for (uint32_t i = 0; i < count; ++i) {
        const PackMapDecalV7& old = from->decals[i];
        PackMapDecalV9& decal = to->decals[i];
        const uint32_t vertices = old.vertexCount;
        if (!vertices)
            continue;
        if (decal.vertexCount != vertices) {
            decal.vertices = static_cast<PackMapDecalVertexV9*>(heap->AllocZero(sizeof(PackMapDecalVertexV9) * vertices));
            decal.vertexCount = vertices;
        }
        Matrix43 frame;
        MathMatrixFromEulerScale(&frame, {decal.rotation[0], decal.rotation[1], decal.rotation[2]}, 1.0f, {0, 0, 0});
        const Coord3f tangent = MathTransformVector(frame, {-1, 0, 0});
        const Coord3f bitangent = MathTransformVector(frame, {0, 1, 0});
        const Coord3f normal = Cross(tangent, bitangent);
        for (uint32_t v = 0; v < vertices; ++v) {
            std::memcpy(decal.vertices[v].position, old.vertices[v], sizeof(decal.vertices[v].position));
            Store(decal.vertices[v].normal, normal);
            Store(decal.vertices[v].tangent, tangent);
            Store(decal.vertices[v].bitangent, bitangent);
        }
    }
}

// The version-0 images are dropped: day and night images start empty.
void MapCubeUpgradeV1(void*, const void*, void* newData, CTempHeap*) {
    auto* to = static_cast<PackMapCubeMaps<PackMapCubeMapSampleV1>*>(newData);
    for (uint32_t i = 0; i < to->sampleCount; ++i) {
        PackMapCubeMapSampleV1& sample = to->samples[i];
        sample.dayCount = sample.nightCount = 0;
        sample.dayPtr = sample.nightPtr = nullptr;
    }
}

void MapUpgradeNothing(void*, const void*, void*, CTempHeap*) {}

void MapShoreUpgradeV3(void*, const void*, void* newData, CTempHeap*) {
    auto* to = static_cast<PackMapShores<PackMapShoreChainV3>*>(newData);
    for (uint32_t i = 0; i < to->chainCount; ++i) {
        to->chains[i].simplifyDistMin = 150.0f;
        to->chains[i].simplifyDistMax = 300.0f;
        to->chains[i].simplifyDot = 0.98f;
    }
}

// A mediator block that is not empty gains its four-byte tag in front.
void MapNavMeshChunkUpgradeV1(void*, const void*, void* newData, CTempHeap* heap) {
    auto* chunk = static_cast<PackMapNavMeshChunk*>(newData);
    const uint32_t count = chunk->queryMediatorMoppDataCount;
    if (!count || count > UINT32_MAX - sizeof(MAP_NAV_MOPP_TAG))
        return;
    auto* data = static_cast<uint8_t*>(heap->Alloc(count + sizeof(MAP_NAV_MOPP_TAG)));
    std::memcpy(data, MAP_NAV_MOPP_TAG, sizeof(MAP_NAV_MOPP_TAG));
    std::memcpy(data + sizeof(MAP_NAV_MOPP_TAG), chunk->queryMediatorMoppData, count);
    chunk->queryMediatorMoppData = data;
    chunk->queryMediatorMoppDataCount = count + sizeof(MAP_NAV_MOPP_TAG);
}

void MapNavMeshUpgradeV1(void* context, const void*, void* newData, CTempHeap* heap) {
    auto* mesh = static_cast<PackMapNavMesh*>(newData);
    for (uint32_t i = 0; i < mesh->chunkCount; ++i)
        MapNavMeshChunkUpgradeV1(context, nullptr, &mesh->chunkArray[i], heap);
}
