/*
 * Pairs each packed record of the two chunks with a PackFieldDef table that names the same fields
 * in the same order. A root record holds counted arrays, and its table refers to the tables of the
 * elements, so those have to be defined before it. The sizes given to PackFieldEnd count a pointer
 * as 4 bytes, while the structs use the pointer width of the build. A change to a struct therefore
 * needs the same change in its table and in the size there.
 */
#pragma once
// The cube-map probes of a map ('cube', current version 3) and its carried
// occlusion data ('octm', version 0). Versions 0 and 1 of 'cube' kept the
// images inside the chunk (MapFormatExtra.h); from version 2 a probe names
// its four cube image files, and version 3 adds the environment a probe
// belongs to and a volume name to the grading parameters.

#include <cstdint>

#include "Engine/Map/Format/MapFormatExtra.h"
#include "Services/Packfile/PfSchema.h"

inline constexpr uint32_t MAP_CHUNK_OCTM = PackFourCC("octm");
inline constexpr unsigned MAP_CUBE_VERSION = 3;
inline constexpr unsigned MAP_OCTM_VERSION = 0;

#pragma pack(push, 1)
// With 8-byte pointers this takes 12 + 4 * 8 = 44 bytes in memory, against the 28 of its table.
struct PackMapCubeMapSampleV2 {
    float position[3];
    const char16_t* filenameDayDefault;
    const char16_t* filenameNightDefault;
    const char16_t* filenameDayScript;
    const char16_t* filenameNightScript;
};
struct PackMapCubeMapParamsV2 {
    uint32_t modulateColor;
    float brightness;
    float contrast;
    uint32_t blurPasses;
};
struct PackMapCubeMapV2 {
    uint32_t sampleCount;
    PackMapCubeMapSampleV2* sampleArray;
    uint32_t paramsCount;
    PackMapCubeMapParamsV2* paramsArray;
};

// Only envID is new, at the end, yet the type can't stand in for the V2 sample: the array stride
// is 36 bytes instead of 28 (4-byte pointers), so every sample after the first would be misread.
struct PackMapCubeMapSample {
    float position[3];
    const char16_t* filenameDayDefault;
    const char16_t* filenameNightDefault;
    const char16_t* filenameDayScript;
    const char16_t* filenameNightScript;
    uint64_t envID;  // 0: any environment
};
struct PackMapCubeMapParams {
    uint32_t modulateColor;
    float brightness;
    float contrast;
    uint32_t blurPasses;
    const char16_t* envVolume;
};
struct PackMapCubeMap {
    uint32_t sampleCount;
    PackMapCubeMapSample* sampleArray;
    uint32_t paramsCount;
    PackMapCubeMapParams* paramsArray;  // grading values the client does not use
};

// The three blocks hold bytes, so each count is also the size in bytes of the block after it.
struct MapOcclusionTome {
    uint32_t enableTomeQueries;  // the blocks are used only when this is 1
    uint32_t tomeCount;
    uint8_t* tome;
    uint32_t propIDMapCount;
    uint8_t* propIDMap;
    uint32_t reservedCount;
    uint8_t* reserved;
};
#pragma pack(pop)

inline constexpr PackFieldDef PACK_MAP_CUBE_SAMPLE_V2[] = {
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FILEREF, "filenameDayDefault"),
    PackField(PACK_FIELD_FILEREF, "filenameNightDefault"),
    PackField(PACK_FIELD_FILEREF, "filenameDayScript"),
    PackField(PACK_FIELD_FILEREF, "filenameNightScript"),
    PackFieldEnd("PackMapCubeMapSampleV2", 28),
};
inline constexpr PackFieldDef PACK_MAP_CUBE_PARAMS_V2[] = {
    PackField(PACK_FIELD_DWORD, "modulateColor"),
    PackField(PACK_FIELD_FLOAT, "brightness"),
    PackField(PACK_FIELD_FLOAT, "contrast"),
    PackField(PACK_FIELD_DWORD, "blurPasses"),
    PackFieldEnd("PackMapCubeMapParamsV2", 16),
};
// An array entry stands for a count and a pointer together, 4 + 4 bytes. That is why sampleCount
// and paramsCount have no entry of their own and two entries make up the 16 bytes.
inline constexpr PackFieldDef PACK_MAP_CUBE_MAP_V2[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "sampleArray", PACK_MAP_CUBE_SAMPLE_V2),
    PackFieldRef(PACK_FIELD_ARRAY, "paramsArray", PACK_MAP_CUBE_PARAMS_V2),
    PackFieldEnd("PackMapCubeMapV2", 16),
};
inline constexpr PackFieldDef PACK_MAP_CUBE_SAMPLE[] = {
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FILEREF, "filenameDayDefault"),
    PackField(PACK_FIELD_FILEREF, "filenameNightDefault"),
    PackField(PACK_FIELD_FILEREF, "filenameDayScript"),
    PackField(PACK_FIELD_FILEREF, "filenameNightScript"),
    PackField(PACK_FIELD_QWORD, "envID"),
    PackFieldEnd("PackMapCubeMapSample", 36),
};
// envVolume is text (WSTRING), while the names in a sample are file references (FILEREF). Both are
// const char16_t* in the struct, so only the table tells them apart.
inline constexpr PackFieldDef PACK_MAP_CUBE_PARAMS[] = {
    PackField(PACK_FIELD_DWORD, "modulateColor"),
    PackField(PACK_FIELD_FLOAT, "brightness"),
    PackField(PACK_FIELD_FLOAT, "contrast"),
    PackField(PACK_FIELD_DWORD, "blurPasses"),
    PackField(PACK_FIELD_WSTRING, "envVolume"),
    PackFieldEnd("PackMapCubeMapParams", 20),
};
inline constexpr PackFieldDef PACK_MAP_CUBE_MAP[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "sampleArray", PACK_MAP_CUBE_SAMPLE),
    PackFieldRef(PACK_FIELD_ARRAY, "paramsArray", PACK_MAP_CUBE_PARAMS),
    PackFieldEnd("PackMapCubeMap", 16),
};
PACK_SCHEMA_CHECK(PackMapCubeMapSampleV2, PACK_MAP_CUBE_SAMPLE_V2);
PACK_SCHEMA_CHECK(PackMapCubeMapParamsV2, PACK_MAP_CUBE_PARAMS_V2);
PACK_SCHEMA_CHECK(PackMapCubeMapV2, PACK_MAP_CUBE_MAP_V2);
PACK_SCHEMA_CHECK(PackMapCubeMapSample, PACK_MAP_CUBE_SAMPLE);
PACK_SCHEMA_CHECK(PackMapCubeMapParams, PACK_MAP_CUBE_PARAMS);
PACK_SCHEMA_CHECK(PackMapCubeMap, PACK_MAP_CUBE_MAP);

// One dword and three counted arrays: 4 + 3 * 8 = 28.
inline constexpr PackFieldDef PACK_MAP_OCCLUSION_TOME[] = {
    PackField(PACK_FIELD_DWORD, "enableTomeQueries"),
    PackFieldRef(PACK_FIELD_ARRAY, "tome", PACK_SCHEMA_BYTE),
    PackFieldRef(PACK_FIELD_ARRAY, "propIDMap", PACK_SCHEMA_BYTE),
    PackFieldRef(PACK_FIELD_ARRAY, "reserved", PACK_SCHEMA_BYTE),
    PackFieldEnd("MapOcclusionTome", 28),
};
PACK_SCHEMA_CHECK(MapOcclusionTome, PACK_MAP_OCCLUSION_TOME);
