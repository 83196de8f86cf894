// Upgrades of the decal, cube-map, shore, navigation-mesh and terrain image chunks.

#include <cstring>

#include "Core/Basics/MathCommon.h"
#include "Engine/Map/Format/MapFormatCube.h"
#include "Engine/Map/Format/MapFormatExtra.h"
#include "Engine/Map/Format/MapFormatTerrainImage.h"
#include "Engine/Map/Format/MapUpgrade.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

// The order of the arguments matters: swapping a and b flips the sign of the result.
Coord3f Cross(const Coord3f& a, const Coord3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Taking the array by reference fixes its length, so a field that does not have three floats fails
// to compile.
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
    // The smaller count bounds the loop, so neither array is read or written past its end; 5 old
    // and 3 new decals give 3 passes.
    const uint32_t count = from->decalCount < to->decalCount ? from->decalCount : to->decalCount;
    for (uint32_t i = 0; i < count; ++i) {
        const PackMapDecalV2& old = from->decals[i];
        PackMapDecalV3& decal = to->decals[i];
        std::memcpy(decal.textureScaleUV0, old.textureScale, sizeof(old.textureScale));
        std::memcpy(decal.textureScaleUV1, old.textureScale, sizeof(old.textureScale));
        std::memcpy(decal.textureOffsetUV0, old.textureOffset, sizeof(old.textureOffset));
        std::memcpy(decal.textureOffsetUV1, old.textureOffset, sizeof(old.textureOffset));
        // Has no source in the old record, so every converted decal gets the same value.
        decal.surfaceBias = 1.0f;
    }
}

// Ids 1, 2, ... in the low word, 0x80000000 in the high word.
void MapDecalUpgradeV7(void*, const void*, void* newData, CTempHeap*) {
    auto* to = static_cast<PackMapDecals<PackMapDecalV7>*>(newData);
    // The constant is widened before the shift, as shifting a 32-bit value by 32 is undefined. The
    // first decal gets 0x8000000000000001.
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
        // The old count decides, because the positions are read from the old vertices.
        const uint32_t vertices = old.vertexCount;
        if (!vertices)
            continue;
        // When the counts already agree, the existing array is filled in place. Otherwise a new
        // one is allocated, so that the loop below has room for every old vertex.
        if (decal.vertexCount != vertices) {
            decal.vertices = static_cast<PackMapDecalVertexV9*>(heap->AllocZero(sizeof(PackMapDecalVertexV9) * vertices));
            decal.vertexCount = vertices;
        }
        Matrix43 frame;
        // Scale 1 and a zero offset leave only the rotation in the frame, so the directions keep
        // their unit length.
        MathMatrixFromEulerScale(&frame, {decal.rotation[0], decal.rotation[1], decal.rotation[2]}, 1.0f, {0, 0, 0});
        const Coord3f tangent = MathTransformVector(frame, {-1, 0, 0});
        const Coord3f bitangent = MathTransformVector(frame, {0, 1, 0});
        // With no rotation the tangent is (-1, 0, 0) and the bitangent (0, 1, 0), which gives the
        // normal (0, 0, -1).
        const Coord3f normal = Cross(tangent, bitangent);
        // The frame is computed once per decal, so all its vertices share the same three
        // directions and differ only in position.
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
    // Only the image fields are reset; whatever else a sample holds is left alone.
    for (uint32_t i = 0; i < to->sampleCount; ++i) {
        PackMapCubeMapSampleV1& sample = to->samples[i];
        sample.dayCount = sample.nightCount = 0;
        sample.dayPtr = sample.nightPtr = nullptr;
    }
}

// The probes keep their places; their inline images have no file names to
// become, so the probes name none (and are never chosen).
void MapCubeUpgradeV2(void*, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapCubeMaps<PackMapCubeMapSampleV1>*>(oldData);
    auto* to = static_cast<PackMapCubeMapV2*>(newData);
    // Set to empty first, so that the early return leaves a valid record without samples.
    to->sampleCount = 0;
    to->sampleArray = nullptr;
    if (!from->sampleCount || !from->samples)
        return;
    // Only the position is written below; the zeroed allocation leaves every other field of a
    // probe at 0 or null.
    to->sampleArray =
        static_cast<PackMapCubeMapSampleV2*>(heap->AllocZero(sizeof(PackMapCubeMapSampleV2) * from->sampleCount));
    to->sampleCount = from->sampleCount;
    for (uint32_t i = 0; i < from->sampleCount; ++i)
        std::memcpy(to->sampleArray[i].position, from->samples[i].position, sizeof(to->sampleArray[i].position));
}

// Has the signature of the other steps, so it can be used where a step is called but the new data
// needs no further change.
void MapUpgradeNothing(void*, const void*, void*, CTempHeap*) {}

// The three values are the same for each chain and overwrite what the new data held; the old data
// is not consulted.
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
    // The second test keeps the enlarged count within 32 bits: the largest count let through is
    // UINT32_MAX - 4, which becomes UINT32_MAX.
    if (!count || count > UINT32_MAX - sizeof(MAP_NAV_MOPP_TAG))
        return;
    auto* data = static_cast<uint8_t*>(heap->Alloc(count + sizeof(MAP_NAV_MOPP_TAG)));
    std::memcpy(data, MAP_NAV_MOPP_TAG, sizeof(MAP_NAV_MOPP_TAG));
    // A block of 10 bytes becomes 14: the tag in bytes 0 to 3 and the old block in bytes 4 to 13.
    // This copy must come before the pointer is replaced, since it reads through the old one.
    // Running the step again on the same chunk would put a second tag in front.
    std::memcpy(data + sizeof(MAP_NAV_MOPP_TAG), chunk->queryMediatorMoppData, count);
    chunk->queryMediatorMoppData = data;
    chunk->queryMediatorMoppDataCount = count + sizeof(MAP_NAV_MOPP_TAG);
}

void MapNavMeshUpgradeV1(void* context, const void*, void* newData, CTempHeap* heap) {
    auto* mesh = static_cast<PackMapNavMesh*>(newData);
    // The chunk step works in place and reads neither context nor old data, so null can stand for
    // the latter.
    for (uint32_t i = 0; i < mesh->chunkCount; ++i)
        MapNavMeshChunkUpgradeV1(context, nullptr, &mesh->chunkArray[i], heap);
}

namespace {

// No records give null; otherwise they come zeroed, which the version 3 step relies on for a
// record with no old counterpart.
template <class T>
T* TerrainImageRecords(CTempHeap* heap, uint32_t count) {
    if (!count)
        return nullptr;
    void* data = heap->AllocAligned(sizeof(T) * count, 8);
    std::memset(data, 0, sizeof(T) * count);
    return static_cast<T*>(data);
}

// The copy is shallow: pointers inside the records still lead to the old data until the caller
// replaces them.
template <class T>
T* TerrainImageCopy(CTempHeap* heap, const T* from, uint32_t count) {
    T* to = TerrainImageRecords<T>(heap, count);
    if (count)
        std::memcpy(to, from, sizeof(T) * count);
    return to;
}

// A copy of a name stored in the chunk, whose characters need not be aligned.
const char16_t* TerrainImageName(CTempHeap* heap, const char16_t* name) {
    if (!name)
        return nullptr;
    const auto* bytes = reinterpret_cast<const uint8_t*>(name);
    size_t length = 0;
    // Reads single bytes, so alignment does not matter, and stops where both bytes of a character
    // are zero. The name must therefore be terminated. For "ab" the length is 2, and 6 bytes are
    // copied with the terminator.
    while (bytes[2 * length] | bytes[2 * length + 1])
        ++length;
    auto* copy = static_cast<char16_t*>(heap->AllocAligned((length + 1) * sizeof(char16_t), 8));
    std::memcpy(copy, bytes, (length + 1) * sizeof(char16_t));
    return copy;
}

}  // namespace

// The paged image's table and embedded pages of version 2 become those of
// version 3: every page is kept twice, raw and stripped; the old dimensions
// of a layer are its stripped ones. A chunk with neither record stays as it
// is.
void MapTerrainImageUpgradeV3(void*, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const MapTerrainImgV2*>(oldData);
    auto* to = static_cast<MapTerrainImgV3*>(newData);
    if (!from->tableData && !from->pageData)
        return;
    // Both records are created even when only one old record exists; the other then stays zeroed,
    // with no layers or pages.
    to->tableData = TerrainImageRecords<PagedImageTableDataV3>(heap, 1);
    to->pageData = TerrainImageRecords<PagedImageEmbeddedPagesDataV3>(heap, 1);
    if (const PagedImageTableDataV2* old = from->tableData) {
        PagedImageTableDataV3& table = *to->tableData;
        table.flags = old->flags;
        table.layerCount = old->layerCount;
        table.layers = TerrainImageRecords<PagedImageLayerV3>(heap, old->layerCount);
        for (uint32_t i = 0; i < old->layerCount; ++i) {
            std::memcpy(table.layers[i].formats, old->layers[i].formats, sizeof(table.layers[i].formats));
            std::memcpy(table.layers[i].rawDims, old->layers[i].rawDims, sizeof(table.layers[i].rawDims));
            std::memcpy(table.layers[i].strippedDims, old->layers[i].dims, sizeof(table.layers[i].strippedDims));
        }
        table.rawPageCount = table.strippedPageCount = old->pageCount;
        // These copies still hold the old file name pointers, so the loop below has to replace
        // them in both arrays.
        table.rawPages = TerrainImageCopy(heap, old->pages, old->pageCount);
        table.strippedPages = TerrainImageCopy(heap, old->pages, old->pageCount);
        for (uint32_t i = 0; i < old->pageCount; ++i) {
            // The old name goes to the stripped page alone, as a copy of its own; the raw page
            // names no file.
            table.rawPages[i].filename = nullptr;
            table.strippedPages[i].filename = TerrainImageName(heap, old->pages[i].filename);
        }
    }
    if (const PagedImageEmbeddedPagesDataV2* old = from->pageData) {
        PagedImageEmbeddedPagesDataV3& pages = *to->pageData;
        pages.rawPageCount = pages.strippedPageCount = old->pageCount;
        pages.rawPages = TerrainImageRecords<PagedImageEmbeddedPageV3>(heap, old->pageCount);
        pages.strippedPages = TerrainImageRecords<PagedImageEmbeddedPageV3>(heap, old->pageCount);
        for (uint32_t i = 0; i < old->pageCount; ++i) {
            const PagedImageEmbeddedPageV2& page = old->pages[i];
            // The raw and compressed bytes of one old page become two pages at the same index,
            // with equal layer and coordinates. A page with 100 raw and 40 compressed bytes gives
            // a raw page of 100 and a stripped one of 40.
            PagedImageEmbeddedPageV3 raw = {page.layer, {page.coord[0], page.coord[1]}, page.rawDataCount,
                                            TerrainImageCopy(heap, page.rawData, page.rawDataCount)};
            PagedImageEmbeddedPageV3 stripped = {page.layer, {page.coord[0], page.coord[1]}, page.compressedDataCount,
                                                 TerrainImageCopy(heap, page.compressedData, page.compressedDataCount)};
            pages.rawPages[i] = raw;
            pages.strippedPages[i] = stripped;
        }
    }
}
