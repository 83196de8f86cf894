/*
 * Describes terrain in two containers that hold the same 35 x 35 height blocks: 'trn' has one
 * height array for the whole map, 'btrn' one array per chunk entry. Packed structs give the layout
 * in memory and field tables the layout in the file, where a pointer takes 4 bytes. Materials hang
 * off the 'trn' root by a single pointer. Versions 10 and 11 reuse several of these structs and
 * tables, so a change here can reach them as well.
 */
#pragma once
// The terrain chunk 'trn' of map files (version 14) and the 'btrn' chunk of
// block files. Heights are stored per terrain chunk as a 35 x 35 block: the
// chunk's 33 x 33 vertices with a border ring one vertex wide.

#include <cstdint>

#include "Services/Packfile/PfSchema.h"

// The zero is written out so that the literal has four characters before its terminator, like the
// other chunk names.
inline constexpr uint32_t MAP_CHUNK_TRN = PackFourCC("trn\0");
inline constexpr uint32_t MAP_CHUNK_BTRN = PackFourCC("btrn");
inline constexpr unsigned MAP_TRN_VERSION = 14;
inline constexpr unsigned MAP_BTRN_VERSION = 0;

// Heights per terrain chunk, with the border ring.
inline constexpr unsigned TRN_CHUNK_STRIDE = 35;
// 35 x 35 = 1225 heights: 33 x 33 = 1089 vertices and 136 in the ring. The chunk's first vertex is
// one row and one column in, at index 35 + 1 = 36, and its last at 33 x 35 + 33 = 1188.
inline constexpr unsigned TRN_CHUNK_HEIGHTS = TRN_CHUNK_STRIDE * TRN_CHUNK_STRIDE;

#pragma pack(push, 1)
struct PackMapTerrainChunkUVDataV14 {
    float translation[2];
    float xScaleRange[2];
    float yScaleRange[2];
    float scaleSpeed[2];
    float rotation;
};
struct PackMapTerrainMaterialV14 {
    const char16_t* materialFile;
    uint32_t fvf;
    // This list and the next hold 32-bit numbers, not records; the constant and texture records
    // themselves are in PackMapTerrainMaterialsV14.
    uint32_t constIndexCount;
    uint32_t* constIndexArray;
    uint32_t texIndexCount;
    uint32_t* texIndexArray;
};
struct PackMapTerrrainChunkMaterialV14 {
    uint8_t tiling[3];
    PackMapTerrainMaterialV14 hiResMaterial;
    PackMapTerrainMaterialV14 loResMaterial;
    // Stands before uvData, so in the file it moves that pointer 24 bytes back against version 11.
    PackMapTerrainMaterialV14 faderMaterial;
    PackMapTerrainChunkUVDataV14* uvData;  // null when the chunk's UVs do not move
};
struct PackMapTerrainConstV14 {
    uint32_t tokenName;
    float value[4];
};
struct PackMapTerrainTexV14 {
    uint32_t tokenName;
    uint32_t flags;
    const char16_t* filename;
    uint32_t flags2[2];  // the schema names this field "flags" as well
    uint32_t layer;
};
struct PackMapTerrainMaterialsV14 {
    const char16_t* pagedImage;
    uint32_t constCount;
    PackMapTerrainConstV14* constArray;
    uint32_t texFileCount;
    PackMapTerrainTexV14* texFileArray;
    uint32_t materialCount;
    PackMapTerrrainChunkMaterialV14* materials;
    // The two fade pairs are the 16 bytes that this block has over the 28 of versions 10 and 11.
    float midFade[2];
    float farFade[2];
};
// Versions 10 and 11 use this record unchanged, so it cannot take a new field without a copy for
// them.
struct PackMapTerrainChunkV14 {
    uint32_t chunkFlags;
    uint32_t surfaceIndexCount;
    uint16_t* surfaceIndexArray;  // 4 entries or none
    uint32_t surfaceTokenCount;
    uint64_t* surfaceTokenArray;
};
struct PackMapTerrainV14 {
    uint32_t dims[2];  // vertex dimensions
    float swapDistance;
    uint32_t heightMapCount;
    // A map of 4 chunks has 4 x 1225 = 4900 heights, and chunk 2 begins at 2450. Because of the
    // ring, vertices along a chunk's edge are stored in the neighbouring blocks too.
    float* heightMapArray;  // TRN_CHUNK_HEIGHTS per chunk, chunk after chunk
    uint32_t tileFlagCount;
    uint32_t* tileFlagArray;
    uint32_t chunkCount;
    PackMapTerrainChunkV14* chunkArray;
    PackMapTerrainMaterialsV14* materials;
};

// One entry of a block file's 'btrn' chunk: the heights of one terrain
// chunk of the block (24 bytes in the file, whose arrays are 32-bit).
struct PackBlockTerrainEntry {
    uint32_t chunkCoord[2];
    float minHeight;
    float maxHeight;
    uint32_t heightCount;  // TRN_CHUNK_HEIGHTS
    float* heights;
};
// The 'btrn' chunk: the block's 4 x 4 terrain chunks. Entry
// (row from the block's bottom edge) x 4 + column.
struct PackBlockTerrain {
    // 16 for a full block: row 2, column 3 is entry 2 x 4 + 3 = 11, and the last is 15. Each entry
    // points to its own 1225 x 4 = 4900 bytes of heights.
    uint32_t entryCount;
    PackBlockTerrainEntry* entries;
};
#pragma pack(pop)
// 8 + 4 + 4 + 4 and an 8-byte pointer. It holds only with 1-byte packing and 64-bit pointers: a
// 32-bit build would give 24 and stop here.
static_assert(sizeof(PackBlockTerrainEntry) == 28);

inline constexpr PackFieldDef PACK_MAP_TERRAIN_UV_DATA_V14[] = {
    PackField(PACK_FIELD_FLOAT2, "translation"),
    PackField(PACK_FIELD_FLOAT2, "xScaleRange"),
    PackField(PACK_FIELD_FLOAT2, "yScaleRange"),
    PackField(PACK_FIELD_FLOAT2, "scaleSpeed"),
    PackField(PACK_FIELD_FLOAT, "rotation"),
    PackFieldEnd("PackMapTerrainChunkUVDataV14", 36),
};
// 4 + 4 + 8 + 8 = 24 bytes. The chunk material tables embed this one, so their totals follow from
// it.
inline constexpr PackFieldDef PACK_MAP_TERRAIN_MATERIAL_V14[] = {
    PackField(PACK_FIELD_FILEREF, "materialFile"),
    PackField(PACK_FIELD_DWORD, "fvf"),
    PackFieldRef(PACK_FIELD_ARRAY, "constIndexArray", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "texIndexArray", PACK_SCHEMA_DWORD),
    PackFieldEnd("PackMapTerrainMaterialV14", 24),
};
// 3 bytes of tiling, three materials of 24 and a pointer of 4 make 79.
inline constexpr PackFieldDef PACK_MAP_TERRAIN_CHUNK_MATERIAL_V14[] = {
    PackField(PACK_FIELD_BYTE3, "tiling"),
    PackFieldRef(PACK_FIELD_INLINE, "hiResMaterial", PACK_MAP_TERRAIN_MATERIAL_V14),
    PackFieldRef(PACK_FIELD_INLINE, "loResMaterial", PACK_MAP_TERRAIN_MATERIAL_V14),
    PackFieldRef(PACK_FIELD_INLINE, "faderMaterial", PACK_MAP_TERRAIN_MATERIAL_V14),
    PackFieldRef(PACK_FIELD_PTR, "uvData", PACK_MAP_TERRAIN_UV_DATA_V14),
    PackFieldEnd("PackMapTerrrainChunkMaterialV14", 79),
};
inline constexpr PackFieldDef PACK_MAP_TERRAIN_CONST_V14[] = {
    PackField(PACK_FIELD_DWORD, "tokenName"),
    PackField(PACK_FIELD_FLOAT4, "value"),
    PackFieldEnd("PackMapTerrainConstV14", 20),
};
// Two entries bear the name "flags", so in this table a name does not identify a field; position
// and type do. The second one belongs to flags2.
inline constexpr PackFieldDef PACK_MAP_TERRAIN_TEX_V14[] = {
    PackField(PACK_FIELD_DWORD, "tokenName"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_FILEREF, "filename"),
    PackField(PACK_FIELD_DWORD2, "flags"),
    PackField(PACK_FIELD_DWORD, "layer"),
    PackFieldEnd("PackMapTerrainTexV14", 24),
};
inline constexpr PackFieldDef PACK_MAP_TERRAIN_MATERIALS_V14[] = {
    PackField(PACK_FIELD_FILEREF, "pagedImage"),
    PackFieldRef(PACK_FIELD_ARRAY, "constArray", PACK_MAP_TERRAIN_CONST_V14),
    PackFieldRef(PACK_FIELD_ARRAY, "texFileArray", PACK_MAP_TERRAIN_TEX_V14),
    PackFieldRef(PACK_FIELD_ARRAY, "materials", PACK_MAP_TERRAIN_CHUNK_MATERIAL_V14),
    PackField(PACK_FIELD_FLOAT2, "midFade"),
    PackField(PACK_FIELD_FLOAT2, "farFade"),
    PackFieldEnd("PackMapTerrainMaterialsV14", 44),
};
inline constexpr PackFieldDef PACK_MAP_TERRAIN_CHUNK_V14[] = {
    PackField(PACK_FIELD_DWORD, "chunkFlags"),
    PackFieldRef(PACK_FIELD_ARRAY, "surfaceIndexArray", PACK_SCHEMA_WORD),
    PackFieldRef(PACK_FIELD_ARRAY, "surfaceTokenArray", PACK_SCHEMA_QWORD),
    PackFieldEnd("PackMapTerrainChunkV14", 20),
};
// 8 + 4 + three arrays of 8 + 4 = 40. The heights are a flat float array; the split into chunks is
// not part of the table.
inline constexpr PackFieldDef PACK_MAP_TERRAIN_V14[] = {
    PackField(PACK_FIELD_DWORD2, "dims"),
    PackField(PACK_FIELD_FLOAT, "swapDistance"),
    PackFieldRef(PACK_FIELD_ARRAY, "heightMapArray", PACK_SCHEMA_FLOAT),
    PackFieldRef(PACK_FIELD_ARRAY, "tileFlagArray", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "chunkArray", PACK_MAP_TERRAIN_CHUNK_V14),
    PackFieldRef(PACK_FIELD_PTR, "materials", PACK_MAP_TERRAIN_MATERIALS_V14),
    PackFieldEnd("PackMapTerrainV14", 40),
};
PACK_SCHEMA_CHECK(PackMapTerrainChunkUVDataV14, PACK_MAP_TERRAIN_UV_DATA_V14);
PACK_SCHEMA_CHECK(PackMapTerrainMaterialV14, PACK_MAP_TERRAIN_MATERIAL_V14);
PACK_SCHEMA_CHECK(PackMapTerrrainChunkMaterialV14, PACK_MAP_TERRAIN_CHUNK_MATERIAL_V14);
PACK_SCHEMA_CHECK(PackMapTerrainConstV14, PACK_MAP_TERRAIN_CONST_V14);
PACK_SCHEMA_CHECK(PackMapTerrainTexV14, PACK_MAP_TERRAIN_TEX_V14);
PACK_SCHEMA_CHECK(PackMapTerrainMaterialsV14, PACK_MAP_TERRAIN_MATERIALS_V14);
PACK_SCHEMA_CHECK(PackMapTerrainChunkV14, PACK_MAP_TERRAIN_CHUNK_V14);
PACK_SCHEMA_CHECK(PackMapTerrainV14, PACK_MAP_TERRAIN_V14);

// 24 is the size in the file, where the heights pointer takes 4 bytes, against the 28 asserted for
// the struct.
inline constexpr PackFieldDef PACK_BLOCK_TERRAIN_ENTRY_V0[] = {
    PackField(PACK_FIELD_DWORD2, "chunkCoord"),
    PackField(PACK_FIELD_FLOAT, "minHeight"),
    PackField(PACK_FIELD_FLOAT, "maxHeight"),
    PackFieldRef(PACK_FIELD_ARRAY, "heights", PACK_SCHEMA_FLOAT),
    PackFieldEnd("PackBlockTerrainEntry", 24),
};
inline constexpr PackFieldDef PACK_BLOCK_TERRAIN_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "entries", PACK_BLOCK_TERRAIN_ENTRY_V0),
    PackFieldEnd("PackBlockTerrain", 8),
};
// The entry's table gives the file size and the struct the memory size, so the 24 and the 28 do
// not contradict each other.
PACK_SCHEMA_CHECK(PackBlockTerrainEntry, PACK_BLOCK_TERRAIN_ENTRY_V0);
PACK_SCHEMA_CHECK(PackBlockTerrain, PACK_BLOCK_TERRAIN_V0);
