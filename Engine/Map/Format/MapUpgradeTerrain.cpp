// Upgrades of the terrain chunk 'trn' from version 10 on.

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Engine/Map/Format/MapFormatOld.h"
#include "Engine/Map/Format/MapUpgrade.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

constexpr unsigned CHUNK_VERTS = 32;
// The layout of version 12 on holds the chunk's vertices -1 to 33.
constexpr int BORDER = 1;

bool Refuse(void* context) {
    MapUpgradeRefuse(context, MAP_CHUNK_TRN);
    return false;
}

// Height of terrain vertex (x, y), clamped to the terrain, in the layout of
// 32 x 32 blocks per chunk with chunks in rows of chunkColumns.
float OldHeight(const float* heights, uint32_t width, uint32_t height, int x, int y) {
    const uint32_t cx = static_cast<uint32_t>(x < 0 ? 0 : static_cast<uint32_t>(x) >= width ? width - 1 : x);
    const uint32_t cy = static_cast<uint32_t>(y < 0 ? 0 : static_cast<uint32_t>(y) >= height ? height - 1 : y);
    const size_t chunk = size_t{cy / CHUNK_VERTS} * (width / CHUNK_VERTS) + cx / CHUNK_VERTS;
    float value;  // chunk data is packed: no alignment promised
    std::memcpy(&value, heights + chunk * TRN_OLD_CHUNK_HEIGHTS + (cy % CHUNK_VERTS) * CHUNK_VERTS + cx % CHUNK_VERTS,
                sizeof(value));
    return value;
}

}  // namespace

// The tiling byte becomes three: none for the first layer, the old tiling
// for the other two.
void MapTerrainUpgradeV11(void* context, const void* oldData, void* newData, CTempHeap*) {
    const auto* from = static_cast<const PackMapTerrainV10*>(oldData);
    auto* to = static_cast<PackMapTerrainV11*>(newData);
    if (!from->materials && !to->materials)
        return;
    if (!DATA_CHECK_OK(from->materials && to->materials &&
                           from->materials->materialCount == to->materials->materialCount,
                       "trn upgrade to 11: material counts differ"))
        return (void)Refuse(context);
    for (uint32_t i = 0; i < to->materials->materialCount; ++i) {
        const uint8_t tiling = from->materials->materials[i].tiling;
        uint8_t* target = to->materials->materials[i].tiling;
        target[0] = 0;
        target[1] = tiling;
        target[2] = tiling;
    }
}

// Heights move from 32 x 32 blocks per chunk to 35 x 35 blocks that carry a
// border ring taken from the neighbouring chunks; the terrain's outer rows
// and columns repeat beyond its edges.
void MapTerrainUpgradeV12(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapTerrainV11*>(oldData);
    auto* to = static_cast<PackMapTerrainV11*>(newData);
    const uint32_t width = from->dims[0], height = from->dims[1];
    if (!DATA_CHECK_OK(width && height && width % CHUNK_VERTS == 0 && height % CHUNK_VERTS == 0,
                       "trn upgrade to 12: dims %u x %u are not whole chunks", width, height))
        return (void)Refuse(context);
    const uint64_t chunks = uint64_t{width / CHUNK_VERTS} * (height / CHUNK_VERTS);
    if (!DATA_CHECK_OK(from->heightMapArray && to->heightMapArray && from->heightMapCount == to->heightMapCount &&
                           from->heightMapCount == chunks * TRN_OLD_CHUNK_HEIGHTS,
                       "trn upgrade to 12: %u heights for %u x %u vertices", from->heightMapCount, width, height))
        return (void)Refuse(context);
    const uint64_t count = chunks * TRN_CHUNK_HEIGHTS;
    if (!DATA_CHECK_OK(count <= UINT32_MAX, "trn upgrade to 12: %llu heights", static_cast<unsigned long long>(count)))
        return (void)Refuse(context);
    auto* heights = static_cast<float*>(heap->AllocAligned(count * sizeof(float), alignof(float)));
    const uint32_t columns = width / CHUNK_VERTS;
    for (uint64_t chunk = 0; chunk < chunks; ++chunk) {
        const int x0 = static_cast<int>((chunk % columns) * CHUNK_VERTS) - BORDER;
        const int y0 = static_cast<int>((chunk / columns) * CHUNK_VERTS) - BORDER;
        float* block = heights + chunk * TRN_CHUNK_HEIGHTS;
        for (int row = 0; row < static_cast<int>(TRN_CHUNK_STRIDE); ++row)
            for (int col = 0; col < static_cast<int>(TRN_CHUNK_STRIDE); ++col)
                block[row * TRN_CHUNK_STRIDE + col] = OldHeight(from->heightMapArray, width, height, x0 + col, y0 + row);
    }
    to->heightMapCount = static_cast<uint32_t>(count);
    to->heightMapArray = heights;
}

// Fade distances and an empty fader material arrive; chunk UVs stop moving.
void MapTerrainUpgradeV13(void*, const void*, void* newData, CTempHeap*) {
    auto* to = static_cast<PackMapTerrainV14*>(newData);
    PackMapTerrainMaterialsV14* materials = to->materials;
    if (!materials)
        return;
    materials->midFade[0] = 450.0f;
    materials->midFade[1] = 1500.0f;
    materials->farFade[0] = 3500.0f;
    materials->farFade[1] = 6500.0f;
    for (uint32_t i = 0; i < materials->materialCount; ++i) {
        PackMapTerrrainChunkMaterialV14& material = materials->materials[i];
        std::memset(&material.faderMaterial, 0, sizeof(material.faderMaterial));
        material.uvData = nullptr;
    }
}
