/*
 * Gives each old 'area' and 'trn' version a packed struct for memory and a field table for the
 * file; the two must list the same fields in the same order. Tables run from leaf to root, since
 * an entry can refer only to a table already declared, and each version ends in a root table.
 * Terrain parts that versions 10 and 11 share with version 14 are taken from its header, so an
 * edit to one of those structs or tables also changes how the old versions are read.
 */
#pragma once
// Old versions of the map chunks that this build still reads: what older
// tools wrote before the current layouts of MapFormat.h and
// MapFormatTerrain.h. Only the fields that the upgrades carry or rewrite are
// described; versions that nothing describes are dropped by the pack reader.

#include <cstdint>

#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatTerrain.h"

#pragma pack(push, 1)
// 'area' version 0: boxes that no later version keeps.
struct PackMapAreaBoxV0 {
    float min[3];
    float max[3];
};
struct PackMapAreasV0 {
    // The count and the pointer after it form one array field in the table. The pair takes 4 + 4 =
    // 8 bytes in the file but 4 + 8 = 12 in a 64-bit build, so file bytes cannot be laid straight
    // over the struct.
    uint32_t boxCount;
    PackMapAreaBoxV0* boxes;
};

// 'trn' versions 10 and 11: one tiling byte per chunk material before 11,
// heights stored chunk by chunk as 32 x 32 blocks before 12, no fade
// distances and no fader material before 13.
struct PackMapTerrainChunkMaterialV10 {
    // One byte against three in version 11, which moves the later fields by 2 bytes; that is why
    // the versions need a struct and a table each.
    uint8_t tiling;
    PackMapTerrainMaterialV14 hiResMaterial;
    PackMapTerrainMaterialV14 loResMaterial;
    PackMapTerrainChunkUVDataV14* uvData;
};
struct PackMapTerrainChunkMaterialV11 {
    uint8_t tiling[3];
    PackMapTerrainMaterialV14 hiResMaterial;
    PackMapTerrainMaterialV14 loResMaterial;
    PackMapTerrainChunkUVDataV14* uvData;
};
// The chunk material is the one part that differs between versions 10 and 11. There is no midFade
// or farFade here, so an upgrade finds no values to copy for them.
template <class ChunkMaterial>
struct PackMapTerrainMaterialsOld {
    const char16_t* pagedImage;
    uint32_t constCount;
    PackMapTerrainConstV14* constArray;
    uint32_t texFileCount;
    PackMapTerrainTexV14* texFileArray;
    uint32_t materialCount;
    ChunkMaterial* materials;
};
template <class Materials>
struct PackMapTerrainOld {
    uint32_t dims[2];
    float swapDistance;
    uint32_t heightMapCount;
    // Chunk 3 begins at 3 x 1024 = 3072, while in version 14 it begins at 3 x 1225 = 3675, so an
    // index made for one layout is wrong in the other.
    float* heightMapArray;
    uint32_t tileFlagCount;
    uint32_t* tileFlagArray;
    uint32_t chunkCount;
    PackMapTerrainChunkV14* chunkArray;
    Materials* materials;
};
using PackMapTerrainMaterialsV10 = PackMapTerrainMaterialsOld<PackMapTerrainChunkMaterialV10>;
using PackMapTerrainMaterialsV11 = PackMapTerrainMaterialsOld<PackMapTerrainChunkMaterialV11>;
using PackMapTerrainV10 = PackMapTerrainOld<PackMapTerrainMaterialsV10>;
using PackMapTerrainV11 = PackMapTerrainOld<PackMapTerrainMaterialsV11>;
#pragma pack(pop)

// Heights per terrain chunk before version 12.
inline constexpr unsigned TRN_OLD_CHUNK_HEIGHTS = 32 * 32;

// The number in the end entry is the size in the file: two float triples, 2 x 12 = 24 bytes.
inline constexpr PackFieldDef PACK_MAP_AREA_BOX_V0[] = {
    PackField(PACK_FIELD_FLOAT3, "min"),
    PackField(PACK_FIELD_FLOAT3, "max"),
    PackFieldEnd("PackMapAreaBoxV0", 24),
};
inline constexpr PackFieldDef PACK_MAP_AREAS_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "boxes", PACK_MAP_AREA_BOX_V0),
    PackFieldEnd("PackMapAreasV0", 8),
};
PACK_SCHEMA_CHECK(PackMapAreasV0, PACK_MAP_AREAS_V0);

// 1 byte of tiling, two embedded materials of 24 and a 4-byte pointer make 53. Being embedded, the
// version 14 material counts twice towards this total.
inline constexpr PackFieldDef PACK_MAP_TERRAIN_CHUNK_MATERIAL_V10[] = {
    PackField(PACK_FIELD_BYTE, "tiling"),
    PackFieldRef(PACK_FIELD_INLINE, "hiResMaterial", PACK_MAP_TERRAIN_MATERIAL_V14),
    PackFieldRef(PACK_FIELD_INLINE, "loResMaterial", PACK_MAP_TERRAIN_MATERIAL_V14),
    PackFieldRef(PACK_FIELD_PTR, "uvData", PACK_MAP_TERRAIN_UV_DATA_V14),
    PackFieldEnd("PackMapTerrrainChunkMaterialV10", 53),
};
inline constexpr PackFieldDef PACK_MAP_TERRAIN_CHUNK_MATERIAL_V11[] = {
    PackField(PACK_FIELD_BYTE3, "tiling"),
    PackFieldRef(PACK_FIELD_INLINE, "hiResMaterial", PACK_MAP_TERRAIN_MATERIAL_V14),
    PackFieldRef(PACK_FIELD_INLINE, "loResMaterial", PACK_MAP_TERRAIN_MATERIAL_V14),
    PackFieldRef(PACK_FIELD_PTR, "uvData", PACK_MAP_TERRAIN_UV_DATA_V14),
    PackFieldEnd("PackMapTerrrainChunkMaterialV11", 55),
};
inline constexpr PackFieldDef PACK_MAP_TERRAIN_MATERIALS_V10[] = {
    PackField(PACK_FIELD_FILEREF, "pagedImage"),
    PackFieldRef(PACK_FIELD_ARRAY, "constArray", PACK_MAP_TERRAIN_CONST_V14),
    PackFieldRef(PACK_FIELD_ARRAY, "texFileArray", PACK_MAP_TERRAIN_TEX_V14),
    PackFieldRef(PACK_FIELD_ARRAY, "materials", PACK_MAP_TERRAIN_CHUNK_MATERIAL_V10),
    PackFieldEnd("PackMapTerrainMaterialsV10", 28),
};
inline constexpr PackFieldDef PACK_MAP_TERRAIN_MATERIALS_V11[] = {
    PackField(PACK_FIELD_FILEREF, "pagedImage"),
    PackFieldRef(PACK_FIELD_ARRAY, "constArray", PACK_MAP_TERRAIN_CONST_V14),
    PackFieldRef(PACK_FIELD_ARRAY, "texFileArray", PACK_MAP_TERRAIN_TEX_V14),
    PackFieldRef(PACK_FIELD_ARRAY, "materials", PACK_MAP_TERRAIN_CHUNK_MATERIAL_V11),
    PackFieldEnd("PackMapTerrainMaterialsV11", 28),
};
// 8 + 4 + three arrays of 8 + 4 = 40 bytes, the same as versions 11 and 14. The size cannot tell
// them apart, so the chunk's version has to choose the table.
inline constexpr PackFieldDef PACK_MAP_TERRAIN_V10[] = {
    PackField(PACK_FIELD_DWORD2, "dims"),
    PackField(PACK_FIELD_FLOAT, "swapDistance"),
    PackFieldRef(PACK_FIELD_ARRAY, "heightMapArray", PACK_SCHEMA_FLOAT),
    PackFieldRef(PACK_FIELD_ARRAY, "tileFlagArray", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "chunkArray", PACK_MAP_TERRAIN_CHUNK_V14),
    PackFieldRef(PACK_FIELD_PTR, "materials", PACK_MAP_TERRAIN_MATERIALS_V10),
    PackFieldEnd("PackMapTerrainV10", 40),
};
inline constexpr PackFieldDef PACK_MAP_TERRAIN_V11[] = {
    PackField(PACK_FIELD_DWORD2, "dims"),
    PackField(PACK_FIELD_FLOAT, "swapDistance"),
    PackFieldRef(PACK_FIELD_ARRAY, "heightMapArray", PACK_SCHEMA_FLOAT),
    PackFieldRef(PACK_FIELD_ARRAY, "tileFlagArray", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "chunkArray", PACK_MAP_TERRAIN_CHUNK_V14),
    PackFieldRef(PACK_FIELD_PTR, "materials", PACK_MAP_TERRAIN_MATERIALS_V11),
    PackFieldEnd("PackMapTerrainV11", 40),
};
// Pairs a struct with its table. A field added to one needs the same edit in the other and in the
// end entry's byte count.
PACK_SCHEMA_CHECK(PackMapTerrainChunkMaterialV10, PACK_MAP_TERRAIN_CHUNK_MATERIAL_V10);
PACK_SCHEMA_CHECK(PackMapTerrainChunkMaterialV11, PACK_MAP_TERRAIN_CHUNK_MATERIAL_V11);
PACK_SCHEMA_CHECK(PackMapTerrainMaterialsV10, PACK_MAP_TERRAIN_MATERIALS_V10);
PACK_SCHEMA_CHECK(PackMapTerrainMaterialsV11, PACK_MAP_TERRAIN_MATERIALS_V11);
PACK_SCHEMA_CHECK(PackMapTerrainV10, PACK_MAP_TERRAIN_V10);
PACK_SCHEMA_CHECK(PackMapTerrainV11, PACK_MAP_TERRAIN_V11);
