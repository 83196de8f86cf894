// The chunk list of model files and the byte-order routines of their custom
// records.

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Version tables hold the current entry; older versions are not readable yet.
template <unsigned COUNT>
struct TModelVersions {
    PackVersion entries[COUNT];
};
template <unsigned COUNT>
constexpr TModelVersions<COUNT> CurrentOnly(const PackFieldDef* schema) {
    TModelVersions<COUNT> table{};
    table.entries[COUNT - 1] = PackVersion{schema, nullptr, 0};
    return table;
}
constexpr auto MODL_VERSIONS = CurrentOnly<MODEL_VERSION_MODL + 1>(MODEL_FILE_DATA_V65);
constexpr auto ANIM_VERSIONS = CurrentOnly<MODEL_VERSION_ANIM + 1>(MODEL_FILE_ANIMATION_V25);
constexpr auto COLL_VERSIONS = CurrentOnly<MODEL_VERSION_COLL + 1>(MODEL_FILE_COLLISION_V10);
constexpr auto TOOL_VERSIONS = CurrentOnly<MODEL_VERSION_TOOL + 1>(MODEL_FILE_TOOL_V16);
constexpr auto ROOT_VERSIONS = CurrentOnly<MODEL_VERSION_ROOT + 1>(MODEL_FILE_ROOT_MOTION_V1);
constexpr auto VARA_VERSIONS = CurrentOnly<MODEL_VERSION_VARA + 1>(MODEL_FILE_VARA);
constexpr auto SKEL_VERSIONS = CurrentOnly<MODEL_VERSION_SKEL + 1>(MODEL_FILE_SKELETON_V1);
constexpr auto PRPS_VERSIONS = CurrentOnly<MODEL_VERSION_PRPS + 1>(MODEL_FILE_PROPERTIES);
constexpr auto GEOM_VERSIONS = CurrentOnly<MODEL_VERSION_GEOM + 1>(MODEL_FILE_GEOMETRY_V1);
constexpr auto EXPA_VERSIONS = CurrentOnly<MODEL_VERSION_EXPA + 1>(MODEL_FILE_EXPANSION_V3);

constexpr PackFilter MODEL_FILTERS[] = {
    {MODEL_CHUNK_MODL, MODEL_VERSION_MODL + 1, MODL_VERSIONS.entries},
    {MODEL_CHUNK_ANIM, MODEL_VERSION_ANIM + 1, ANIM_VERSIONS.entries},
    {MODEL_CHUNK_COLL, MODEL_VERSION_COLL + 1, COLL_VERSIONS.entries},
    {MODEL_CHUNK_TOOL, MODEL_VERSION_TOOL + 1, TOOL_VERSIONS.entries},
    {MODEL_CHUNK_ROOT, MODEL_VERSION_ROOT + 1, ROOT_VERSIONS.entries},
    {MODEL_CHUNK_VARA, MODEL_VERSION_VARA + 1, VARA_VERSIONS.entries},
    {MODEL_CHUNK_SKEL, MODEL_VERSION_SKEL + 1, SKEL_VERSIONS.entries},
    {MODEL_CHUNK_PRPS, MODEL_VERSION_PRPS + 1, PRPS_VERSIONS.entries},
    {MODEL_CHUNK_GEOM, MODEL_VERSION_GEOM + 1, GEOM_VERSIONS.entries},
    {MODEL_CHUNK_EXPA, MODEL_VERSION_EXPA + 1, EXPA_VERSIONS.entries},
};

void SwapDword(uint8_t* p) { BytesStoreLe32(p, __builtin_bswap32(BytesLoadLe32(p))); }

}  // namespace

bool ModelFileApplyChunkFilters(IPackFile* pack) {
    constexpr unsigned count = sizeof(MODEL_FILTERS) / sizeof(MODEL_FILTERS[0]);
    if (!pack->CanFilter(count, MODEL_FILTERS))
        return false;
    pack->Filter(count, MODEL_FILTERS, nullptr);
    return true;
}

void PackVertexType(void* record, unsigned code) {
    auto* block = static_cast<ModelVertexBlock*>(record);
    (void)ModelVertexSwap(block->fvf, block->vertices, block->verticesCount, code);
}

void PackGrannyAnimationTypeV1(void* record, unsigned code) {
    if (code != 5 && code != 6)
        return;
    auto* blob = static_cast<ModelKitBlob*>(record);
    for (uint32_t i = 0; i < blob->pointersCount; ++i)
        SwapDword(reinterpret_cast<uint8_t*>(blob->pointers + i));
}

void PackGrannyMirrorSpecType(void* record, unsigned code) {
    if (code != 5 && code != 6)
        return;
    auto* spec = static_cast<ModelMirrorSpec*>(record);
    uint8_t* data = spec->mirrorSpec;
    const uint32_t size = spec->mirrorSpecCount;
    if (!data || size < 16)
        return;
    // The word run's count and offset as they were before the swap; a run
    // that leaves the data is left alone.
    const uint32_t count = BytesLoadLe32(data + 4);
    const uint32_t offset = BytesLoadLe32(data + 8);
    for (unsigned i = 0; i < 4; ++i)
        SwapDword(data + 4 * i);
    if (offset > size || count > (size - offset) / 2)
        return;
    for (uint32_t i = 0; i < count; ++i)
        std::swap(data[offset + 2 * i], data[offset + 2 * i + 1]);
}

void PackGrannyTrackMaskType(void*, unsigned) {}

bool ModelFileChunksWhole(uint32_t bytes, const void* image) {
    if (!PackFileGetType(bytes, image))
        return false;
    const auto* data = static_cast<const uint8_t*>(image);
    uint32_t at = BytesLoadLe16(data + 6);
    while (at <= bytes && bytes - at >= 8) {
        const uint32_t size = BytesLoadLe32(data + at + 4);
        if (size > bytes - at - 8)
            return false;
        at += 8 + size;
    }
    return at == bytes;
}
