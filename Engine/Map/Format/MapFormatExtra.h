/*
 * Describes old and current map chunk records twice: as packed structs for access in code, and as
 * constant field tables that list the same members in file order. Each table closes with a name
 * and the record's size in bytes. A chunk starts at a small root of one count and one pointer; the
 * root's table refers to the record's table, which may refer to tables for its own arrays. Struct,
 * field entries and closing size describe one layout, so they have to change together. The sizes
 * count a pointer as four bytes, so on a 64-bit build the structs in memory are larger than the
 * records in the file.
 */
#pragma once
// Chunks of map files whose modules are not part of this build yet (shores,
// navigation meshes), the old cube-map versions (the current one is in
// MapFormatCube.h) and the decals: only the fields that their old versions'
// upgrades carry or rewrite, at every version those upgrades name, so that
// old files reach the current layouts; the decals' current layout in full.

#include <cstdint>

#include "Services/Packfile/PfSchema.h"

inline constexpr uint32_t MAP_CHUNK_DCAL = PackFourCC("dcal");
inline constexpr uint32_t MAP_CHUNK_CUBE = PackFourCC("cube");
inline constexpr uint32_t MAP_CHUNK_SHOR = PackFourCC("shor");
inline constexpr uint32_t MAP_CHUNK_NVMS = PackFourCC("nvms");
// Matches the newest decal tables below, the V9 pair; the shore number likewise matches the V3
// pair.
inline constexpr unsigned MAP_DCAL_VERSION = 9;
inline constexpr unsigned MAP_SHOR_VERSION = 3;
// The only nvms tables below are V0, one behind this number. The difference noted for version 1 is
// in the leading bytes of the mediator blocks, not in the fields around them.
inline constexpr unsigned MAP_NVMS_VERSION = 1;

// The first bytes of every non-empty mediator block from 'nvms' version 1
// on (the little-endian word 0x6D307070).
inline constexpr uint8_t MAP_NAV_MOPP_TAG[4] = {0x70, 0x70, 0x30, 0x6D};

#pragma pack(push, 1)
// Packing to one byte keeps members at their file order without padding. With four-byte pointers
// this record takes 8 + 8 + 12 + 4 + 4 = 36 bytes; with eight-byte pointers the struct takes 40,
// so sizeof is no measure of the file record.
struct PackMapDecalV2 {
    float textureScale[2];
    float textureOffset[2];
    float rotation[3];
    uint32_t vertexCount;
    // The parentheses matter: this is one pointer to elements of three floats, so vertices[i][2]
    // steps 12 bytes per i. Without them it would be an array of three pointers.
    float (*vertices)[3];
};
// Version 2's single texture scale and offset become one pair for each of two UV sets, and
// surfaceBias appears before the rotation, so nothing after the first scale keeps its offset.
struct PackMapDecalV3 {
    float textureScaleUV0[2];
    float textureScaleUV1[2];
    float textureOffsetUV0[2];
    float textureOffsetUV1[2];
    float surfaceBias;
    float rotation[3];
    uint32_t vertexCount;
    float (*vertices)[3];
};
// Same as V3 with the id appended: the first 56 file bytes have the same layout and the id fills
// the last 8.
struct PackMapDecalV7 {
    float textureScaleUV0[2];
    float textureScaleUV1[2];
    float textureOffsetUV0[2];
    float textureOffsetUV1[2];
    float surfaceBias;
    float rotation[3];
    uint32_t vertexCount;
    float (*vertices)[3];
    uint64_t id;
};
struct PackMapDecalVertexV9 {
    float position[3];
    float normal[3];
    float tangent[3];
    float bitangent[3];
};
// The current record (181 bytes in the file): the box, its frame and
// texture transforms, the material, animation, the geometry the tools
// baked (not read by the client), the props it lies on and its ids.
struct PackMapDecalV9 {
    float position[3];
    float extents[3];
    float rotation[3];
    // Here scale and offset alternate per UV set, while V3 and V7 hold both scales and then both
    // offsets. The four pairs must be carried over by name; a block copy would swap the UV0 offset
    // with the UV1 scale.
    float textureScaleUV0[2];
    float textureOffsetUV0[2];
    float textureScaleUV1[2];
    float textureOffsetUV1[2];
    const char16_t* materialFilename;
    uint32_t textureFilenameCount;
    // An array of string pointers, so there are two levels to follow: the array, then each name.
    const char16_t** textureFilenames;
    uint32_t flags;
    float animTranslation[2];
    float animScaleRangeX[2];
    float animScaleRangeY[2];
    float animScaleSpeed[2];
    float animRotation;
    float surfaceBias;
    uint32_t constantTokenCount;
    uint32_t* constantTokens;
    // Counts groups of four floats, not single floats: a count of 3 means 12 floats, or 48 bytes.
    uint32_t constantValueCount;
    float (*constantValues)[4];
    uint32_t vertexCount;
    PackMapDecalVertexV9* vertices;
    uint32_t indexCount;
    // Sixteen-bit indices can address vertices 0 to 65535 at most.
    uint16_t* indices;
    uint32_t propIdCount;
    uint64_t* propIds;
    uint8_t projection;
    // Follows a single byte, so it starts at file offset 165 and is unaligned. Without the packing
    // the compiler would insert padding here and shift both ids.
    uint64_t surfaceId;
    uint64_t id;
};
// One root shape serves all decal versions. The type argument has to be of the same version as the
// table used, because it sets the step between records.
template <class Decal>
struct PackMapDecals {
    uint32_t decalCount;
    Decal* decals;
};

struct PackMapCubeMapSampleV0 {
    float position[3];
    float radius;
    uint32_t dataCount;
    uint8_t* dataPtr;
};
// Position and radius stay where V0 has them; the single data block gives way to separate day and
// night blocks, each with its own count.
struct PackMapCubeMapSampleV1 {
    float position[3];
    float radius;
    uint32_t dayCount;
    uint8_t* dayPtr;
    uint32_t nightCount;
    uint8_t* nightPtr;
};
template <class Sample>
struct PackMapCubeMaps {
    uint32_t sampleCount;
    Sample* samples;
};

struct PackMapShoreChainV2 {
    uint32_t pointCount;
    float (*points)[3];
};
// The V2 chain with three simplify values appended, growing the file record from 8 to 20 bytes.
struct PackMapShoreChainV3 {
    uint32_t pointCount;
    float (*points)[3];
    float simplifyDistMin;
    float simplifyDistMax;
    float simplifyDot;
};
template <class Chain>
struct PackMapShores {
    uint32_t chainCount;
    Chain* chains;
};

struct PackMapNavMeshChunk {
    // May be zero; the tag applies only to non-empty blocks, so check this count before looking at
    // the first four bytes.
    uint32_t queryMediatorMoppDataCount;
    uint8_t* queryMediatorMoppData;
};
struct PackMapNavMesh {
    uint32_t chunkCount;
    PackMapNavMeshChunk* chunkArray;
};
#pragma pack(pop)

// An array entry stands for two members, the count and the pointer, which is why vertexCount has
// no entry of its own. The entry carries the pointer's name and refers to the element's layout.
inline constexpr PackFieldDef PACK_MAP_DECAL_V2[] = {
    PackField(PACK_FIELD_FLOAT2, "textureScale"),
    PackField(PACK_FIELD_FLOAT2, "textureOffset"),
    PackField(PACK_FIELD_FLOAT3, "rotation"),
    PackFieldRef(PACK_FIELD_ARRAY, "vertices", PACK_SCHEMA_FLOAT3),
    PackFieldEnd("PackMapDecalV2", 36),
};
inline constexpr PackFieldDef PACK_MAP_DECAL_V3[] = {
    PackField(PACK_FIELD_FLOAT2, "textureScaleUV0"),
    PackField(PACK_FIELD_FLOAT2, "textureScaleUV1"),
    PackField(PACK_FIELD_FLOAT2, "textureOffsetUV0"),
    PackField(PACK_FIELD_FLOAT2, "textureOffsetUV1"),
    PackField(PACK_FIELD_FLOAT, "surfaceBias"),
    PackField(PACK_FIELD_FLOAT3, "rotation"),
    PackFieldRef(PACK_FIELD_ARRAY, "vertices", PACK_SCHEMA_FLOAT3),
    PackFieldEnd("PackMapDecalV3", 56),
};
// Size: four pairs of floats make 32, the bias 4, the rotation 12, the array 8 and the id 8,
// together 64.
inline constexpr PackFieldDef PACK_MAP_DECAL_V7[] = {
    PackField(PACK_FIELD_FLOAT2, "textureScaleUV0"),
    PackField(PACK_FIELD_FLOAT2, "textureScaleUV1"),
    PackField(PACK_FIELD_FLOAT2, "textureOffsetUV0"),
    PackField(PACK_FIELD_FLOAT2, "textureOffsetUV1"),
    PackField(PACK_FIELD_FLOAT, "surfaceBias"),
    PackField(PACK_FIELD_FLOAT3, "rotation"),
    PackFieldRef(PACK_FIELD_ARRAY, "vertices", PACK_SCHEMA_FLOAT3),
    PackField(PACK_FIELD_QWORD, "id"),
    PackFieldEnd("PackMapDecalV7", 64),
};
inline constexpr PackFieldDef PACK_MAP_DECAL_VERTEX_V9[] = {
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT3, "normal"),
    PackField(PACK_FIELD_FLOAT3, "tangent"),
    PackField(PACK_FIELD_FLOAT3, "bitangent"),
    PackFieldEnd("PackMapDecalVertexV9", 48),
};
// Entry order is file order. The total runs 68 up to the texture transforms, 72 with the material,
// 80 with the texture names, 84 with the flags, 124 through surfaceBias, 164 after five arrays,
// then 1 + 8 + 8 for 181.
inline constexpr PackFieldDef PACK_MAP_DECAL_V9[] = {
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT3, "extents"),
    PackField(PACK_FIELD_FLOAT3, "rotation"),
    PackField(PACK_FIELD_FLOAT2, "textureScaleUV0"),
    PackField(PACK_FIELD_FLOAT2, "textureOffsetUV0"),
    PackField(PACK_FIELD_FLOAT2, "textureScaleUV1"),
    PackField(PACK_FIELD_FLOAT2, "textureOffsetUV1"),
    PackField(PACK_FIELD_FILENAME, "materialFilename"),
    PackFieldRef(PACK_FIELD_ARRAY, "textureFilenames", PACK_SCHEMA_FILENAME),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_FLOAT2, "animTranslation"),
    PackField(PACK_FIELD_FLOAT2, "animScaleRangeX"),
    PackField(PACK_FIELD_FLOAT2, "animScaleRangeY"),
    PackField(PACK_FIELD_FLOAT2, "animScaleSpeed"),
    PackField(PACK_FIELD_FLOAT, "animRotation"),
    PackField(PACK_FIELD_FLOAT, "surfaceBias"),
    PackFieldRef(PACK_FIELD_ARRAY, "constantTokens", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "constantValues", PACK_SCHEMA_FLOAT4),
    PackFieldRef(PACK_FIELD_ARRAY, "vertices", PACK_MAP_DECAL_VERTEX_V9),
    PackFieldRef(PACK_FIELD_ARRAY, "indices", PACK_SCHEMA_WORD),
    PackFieldRef(PACK_FIELD_ARRAY, "propIds", PACK_SCHEMA_QWORD),
    PackField(PACK_FIELD_BYTE, "projection"),
    PackField(PACK_FIELD_QWORD, "surfaceId"),
    PackField(PACK_FIELD_QWORD, "id"),
    PackFieldEnd("PackMapDecalV9", 181),
};
// Element tables come before the tables that refer to them, since a name must be declared before
// its use.
inline constexpr PackFieldDef PACK_MAP_DECALS_V2[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "decals", PACK_MAP_DECAL_V2),
    PackFieldEnd("PackMapDecalsV2", 8),
};
inline constexpr PackFieldDef PACK_MAP_DECALS_V3[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "decals", PACK_MAP_DECAL_V3),
    PackFieldEnd("PackMapDecalsV3", 8),
};
inline constexpr PackFieldDef PACK_MAP_DECALS_V7[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "decals", PACK_MAP_DECAL_V7),
    PackFieldEnd("PackMapDecalsV7", 8),
};
// All decal roots are 8 bytes with the same single entry, so the root's bytes don't tell which
// record follows; the table has to be chosen by chunk version.
inline constexpr PackFieldDef PACK_MAP_DECALS_V9[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "decals", PACK_MAP_DECAL_V9),
    PackFieldEnd("PackMapDecalsV9", 8),
};
// Each line pairs a struct with the table describing it; the element vertex has its own pair
// because the V9 record refers to it.
PACK_SCHEMA_CHECK(PackMapDecalV2, PACK_MAP_DECAL_V2);
PACK_SCHEMA_CHECK(PackMapDecalV3, PACK_MAP_DECAL_V3);
PACK_SCHEMA_CHECK(PackMapDecalV7, PACK_MAP_DECAL_V7);
PACK_SCHEMA_CHECK(PackMapDecalV9, PACK_MAP_DECAL_V9);
PACK_SCHEMA_CHECK(PackMapDecalVertexV9, PACK_MAP_DECAL_VERTEX_V9);

inline constexpr PackFieldDef PACK_MAP_CUBE_SAMPLE_V0[] = {
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT, "radius"),
    PackFieldRef(PACK_FIELD_ARRAY, "dataPtr", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackMapCubeMapSampleV0", 24),
};
// Two byte arrays at 8 bytes each after the 16 bytes of position and radius give 32, against 24 in
// V0.
inline constexpr PackFieldDef PACK_MAP_CUBE_SAMPLE_V1[] = {
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT, "radius"),
    PackFieldRef(PACK_FIELD_ARRAY, "dayPtr", PACK_SCHEMA_BYTE),
    PackFieldRef(PACK_FIELD_ARRAY, "nightPtr", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackMapCubeMapSampleV1", 32),
};
inline constexpr PackFieldDef PACK_MAP_CUBE_MAPS_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "samples", PACK_MAP_CUBE_SAMPLE_V0),
    PackFieldEnd("PackMapCubeMapV0", 8),
};
inline constexpr PackFieldDef PACK_MAP_CUBE_MAPS_V1[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "samples", PACK_MAP_CUBE_SAMPLE_V1),
    PackFieldEnd("PackMapCubeMapV1", 8),
};
PACK_SCHEMA_CHECK(PackMapCubeMapSampleV0, PACK_MAP_CUBE_SAMPLE_V0);
PACK_SCHEMA_CHECK(PackMapCubeMapSampleV1, PACK_MAP_CUBE_SAMPLE_V1);

inline constexpr PackFieldDef PACK_MAP_SHORE_CHAIN_V2[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "points", PACK_SCHEMA_FLOAT3),
    PackFieldEnd("PackMapShoreChainV2", 8),
};
inline constexpr PackFieldDef PACK_MAP_SHORE_CHAIN_V3[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "points", PACK_SCHEMA_FLOAT3),
    PackField(PACK_FIELD_FLOAT, "simplifyDistMin"),
    PackField(PACK_FIELD_FLOAT, "simplifyDistMax"),
    PackField(PACK_FIELD_FLOAT, "simplifyDot"),
    PackFieldEnd("PackMapShoreChainV3", 20),
};
inline constexpr PackFieldDef PACK_MAP_SHORES_V2[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "chains", PACK_MAP_SHORE_CHAIN_V2),
    PackFieldEnd("PackMapShoresV2", 8),
};
inline constexpr PackFieldDef PACK_MAP_SHORES_V3[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "chains", PACK_MAP_SHORE_CHAIN_V3),
    PackFieldEnd("PackMapShoresV3", 8),
};
PACK_SCHEMA_CHECK(PackMapShoreChainV3, PACK_MAP_SHORE_CHAIN_V3);

// The block is described as plain bytes, so the schema gives its length but nothing of its inner
// structure.
inline constexpr PackFieldDef PACK_MAP_NAV_MESH_CHUNK_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "queryMediatorMoppData", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackMapNavMeshChunk", 8),
};
inline constexpr PackFieldDef PACK_MAP_NAV_MESH_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "chunkArray", PACK_MAP_NAV_MESH_CHUNK_V0),
    PackFieldEnd("PackMapNavMesh", 8),
};
PACK_SCHEMA_CHECK(PackMapNavMeshChunk, PACK_MAP_NAV_MESH_CHUNK_V0);
PACK_SCHEMA_CHECK(PackMapNavMesh, PACK_MAP_NAV_MESH_V0);
