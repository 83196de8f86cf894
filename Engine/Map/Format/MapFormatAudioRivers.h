/*
 * Describes two map chunks twice over: as packed structs that code can read and write directly,
 * and as PackFieldDef tables that give the same fields, in the same order, to the packfile code.
 * Each chunk has one root struct, from which counted arrays lead to regions or rivers and on to
 * points, reaches and properties. Older layouts stand beside the current ones, so an upgrade can
 * read one struct and fill another. The checks at the end pair structs with their tables. A
 * changed member therefore has to change in the struct, in its table and in the byte size that
 * closes the table.
 */
#pragma once
// The audio chunk 'audi' at every version (its regions' names, shapes and
// ids, as the audio module copies them) and the river chunk 'rive' at its
// current version with the old versions reduced to what their upgrade
// carries: the rivers' ids, names and points and the reaches' widths.

#include <cstdint>

#include "Services/Packfile/PfSchema.h"

inline constexpr uint32_t MAP_CHUNK_AUDI = PackFourCC("audi");
inline constexpr uint32_t MAP_CHUNK_RIVE = PackFourCC("rive");
// Version 8 is the layout of MapAudio and MAP_AUDIO; the tables MAP_AUDIO_V0 to MAP_AUDIO_V7
// describe the older ones. A changed layout needs a new number here, with the present one kept
// under a versioned name if its files are still to be read.
inline constexpr unsigned MAP_AUDI_VERSION = 8;
// This isn't a count of the river layouts below: beside the current one there are just two older
// shapes, V0 without river names and V1 with them.
inline constexpr unsigned MAP_RIVE_VERSION = 5;

// The river property that holds a reach's width.
inline constexpr uint32_t MAP_RIVER_PROPERTY_WIDTH = 0xD01FE542;

#pragma pack(push, 1)
// ---- 'audi' ----
struct PackMapAudioRegionV1 {
    // The region of chunk versions 1 and 2. It has one set of file names, with no split into day
    // and night, and no guid, so neither can be read from such a file.
    uint32_t regionType;
    uint32_t overrideMode;
    const char16_t* filenameSource;
    const char16_t* filenameAmbient;
    const char16_t* filenameMusic;
    uint32_t pointCount;
    // Points to pointCount triples, so points[i][2] is the third float of point i. The parentheses
    // matter: without them this would be an array of three pointers, 12 bytes instead of 4 with
    // 32-bit pointers, and every later member would move.
    float (*points)[3];
    float position[3];
    float orientation[3];
    float fadeBand;
    float height;
    float radius;
};
struct PackMapAudioRegionV3 {
    // The region of chunk version 3: each of the three file names of V1 becomes a day and a night
    // name, which adds 12 bytes (64 to 76).
    uint32_t regionType;
    uint32_t overrideMode;
    const char16_t* filenameSourceDay;
    const char16_t* filenameAmbientDay;
    const char16_t* filenameMusicDay;
    const char16_t* filenameSourceNight;
    const char16_t* filenameAmbientNight;
    const char16_t* filenameMusicNight;
    uint32_t pointCount;
    float (*points)[3];
    float position[3];
    float orientation[3];
    float fadeBand;
    float height;
    float radius;
};
struct PackMapAudioRegionV4 {
    // Version 4 only appends to version 3, so the older region can be nested whole. Its table
    // lists the fields flat, which gives the same bytes because the nested struct starts at offset
    // 0 and packing adds no gap before the guid at 76.
    PackMapAudioRegionV3 region;
    uint64_t guid;
};
struct PackMapAudioRegionV5 {
    // The region of chunk version 5: the two music names are gone and flags follow the guid. As
    // the names sit near the front, the later members shift, and a V4 region has to be carried
    // over member by member, not as a block.
    uint32_t regionType;
    uint32_t overrideMode;
    const char16_t* filenameSourceDay;
    const char16_t* filenameAmbientDay;
    const char16_t* filenameSourceNight;
    const char16_t* filenameAmbientNight;
    uint32_t pointCount;
    float (*points)[3];
    float position[3];
    float orientation[3];
    float fadeBand;
    float height;
    float radius;
    uint64_t guid;
    uint32_t flags;
};
struct PackMapAudioRegion {
    // The current region, shared by chunk versions 6, 7 and 8. A change here would also change how
    // versions 6 and 7 are read, so a new layout needs a struct of its own.
    uint32_t regionType;
    uint32_t overrideMode;
    const char16_t* filenameSourceDay;
    const char16_t* filenameAmbientDay;
    const char16_t* filenameSourceNight;
    const char16_t* filenameAmbientNight;
    const char16_t* filenameInterior;
    // The interior name, this volume and the priority stand in the middle of the V5 layout, not at
    // its end: pointCount moves from offset 24 to 36 and guid from 68 to 80.
    float exteriorVolume;
    uint32_t priority;
    uint32_t pointCount;
    float (*points)[3];
    float position[3];
    float orientation[3];
    float fadeBand;
    float height;
    float radius;
    uint64_t guid;
    uint32_t flags;
};
struct PackMapAudioRegionTool {
    // Kept in an array with its own count, apart from the regions. The layout itself doesn't force
    // the two counts to match, so check the index against audioRegionToolCount before using it.
    const char16_t* annotation;
};
struct PackMapAudioDep {
    const char16_t* dependency;
    uint32_t flags;
};
struct MapAudioV0 {
    // Version 0 has no region array at all, so an upgrade from it has no regions to carry.
    const char16_t* globalAmbientScriptFilename;
    const char16_t* globalMusicScriptFilename;
};
struct MapAudioV1 {
    const char16_t* globalAmbientScriptFilename;
    const char16_t* globalMusicScriptFilename;
    uint32_t audioRegionCount;
    PackMapAudioRegionV1* audioRegions;
};
struct MapAudioV2 {
    // The two underwater names come before the region count, which moves it from offset 8 in V1 to
    // 16 here. The regions themselves are still of the V1 shape.
    const char16_t* globalAmbientScriptFilename;
    const char16_t* globalMusicScriptFilename;
    const char16_t* globalAmbientUnderwaterScriptFilename;
    const char16_t* globalMusicUnderwaterScriptFilename;
    uint32_t audioRegionCount;
    PackMapAudioRegionV1* audioRegions;
};
// The root of versions 3 and 4, which differ only in their region type. Region appears just behind
// a pointer, so the root is 40 bytes for both, but the element size differs (76 or 84) and the
// wrong argument would step through the array wrongly.
template <class Region>
struct MapAudioV3 {
    const char16_t* filenameAmbientDaySurface;
    const char16_t* filenameMusicDaySurface;
    const char16_t* filenameAmbientDayUnderwater;
    const char16_t* filenameMusicDayUnderwater;
    const char16_t* filenameAmbientNightSurface;
    const char16_t* filenameMusicNightSurface;
    const char16_t* filenameAmbientNightUnderwater;
    const char16_t* filenameMusicNightUnderwater;
    uint32_t audioRegionCount;
    Region* audioRegions;
};
// The root of versions 5 and 6, without the four music names of V3: 4 names and one counted array
// make 24 bytes. Version 5 takes PackMapAudioRegionV5 and version 6 the current region.
template <class Region>
struct MapAudioV5 {
    const char16_t* filenameAmbientDaySurface;
    const char16_t* filenameAmbientDayUnderwater;
    const char16_t* filenameAmbientNightSurface;
    const char16_t* filenameAmbientNightUnderwater;
    uint32_t audioRegionCount;
    Region* audioRegions;
};
struct MapAudioV7 {
    // Adds the tool array behind the version 6 members, whose offsets stay as they were.
    const char16_t* filenameAmbientDaySurface;
    const char16_t* filenameAmbientDayUnderwater;
    const char16_t* filenameAmbientNightSurface;
    const char16_t* filenameAmbientNightUnderwater;
    uint32_t audioRegionCount;
    PackMapAudioRegion* audioRegions;
    uint32_t audioRegionToolCount;
    PackMapAudioRegionTool* audioRegionTools;
};
struct MapAudio {
    const char16_t* filenameAmbientDaySurface;
    const char16_t* filenameAmbientDayUnderwater;
    const char16_t* filenameAmbientNightSurface;
    const char16_t* filenameAmbientNightUnderwater;
    uint32_t audioRegionCount;
    PackMapAudioRegion* audioRegions;
    uint32_t audioRegionToolCount;
    PackMapAudioRegionTool* audioRegionTools;
    // The one addition of version 8 over version 7, at the end of the root; an older chunk has no
    // such list to carry over.
    uint32_t audioDepCount;
    PackMapAudioDep* audioDepArray;
};

// ---- 'rive' ----
struct MapRiverReachV0 {
    float width;
};
struct MapRiverV0 {
    // The oldest river shape has no name, so a river upgraded from it has only its guid to be
    // known by.
    uint64_t guid;
    uint32_t pointCount;
    float (*points)[3];
    uint32_t reachCount;
    MapRiverReachV0* reaches;
};
struct MapRiverV1 {
    uint64_t guid;
    const char16_t* name;
    uint32_t pointCount;
    float (*points)[3];
    uint32_t reachCount;
    MapRiverReachV0* reaches;
};
// One root for both old river shapes. The river size differs (24 bytes for V0, 28 for V1), so the
// argument must fit the chunk's version or the second river would be read from the wrong place.
template <class River>
struct PackMapRiversV0 {
    uint32_t riverCount;
    River* rivers;
};
struct PackMapRiverProperty {
    // A typed value: type tells which property this is, for example MAP_RIVER_PROPERTY_WIDTH for
    // the width that old reaches held as a plain float.
    uint32_t type;
    // Lies at offset 4 only because of the packing to 1 byte; with natural 8-byte alignment it
    // would move to 8 and the record would no longer be 16 bytes.
    uint64_t val;
    const char16_t* strVal;
};
struct MapRiverReach {
    // A reach no longer has a width member. Its width has to be looked up among the properties by
    // type, and the list can be empty, so a reader must cope with finding none.
    uint32_t propertyCount;
    PackMapRiverProperty* properties;
};
struct MapRiver {
    // Over V1 the river gains properties of its own between name and points, and its reaches
    // change from a bare float to property lists. Each reach therefore has to be rebuilt in an
    // upgrade.
    uint64_t guid;
    const char16_t* name;
    uint32_t propertyCount;
    PackMapRiverProperty* properties;
    uint32_t pointCount;
    float (*points)[3];
    uint32_t reachCount;
    MapRiverReach* reaches;
};
struct PackMapRivers {
    uint32_t riverCount;
    MapRiver* rivers;
};
#pragma pack(pop)

// An ARRAY entry stands for two struct members, the count and the pointer, so pointCount has no
// entry of its own. The closing size counts a pointer as 4 bytes: 2 dwords, 3 names, the 8-byte
// array, two float triples and 3 floats give 8 + 12 + 8 + 24 + 12 = 64.
inline constexpr PackFieldDef PACK_MAP_AUDIO_REGION_V1[] = {
    PackField(PACK_FIELD_DWORD, "regionType"),
    PackField(PACK_FIELD_DWORD, "overrideMode"),
    PackField(PACK_FIELD_FILEREF, "filenameSource"),
    PackField(PACK_FIELD_FILEREF, "filenameAmbient"),
    PackField(PACK_FIELD_FILEREF, "filenameMusic"),
    PackFieldRef(PACK_FIELD_ARRAY, "points", PACK_SCHEMA_FLOAT3),
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT3, "orientation"),
    PackField(PACK_FIELD_FLOAT, "fadeBand"),
    PackField(PACK_FIELD_FLOAT, "height"),
    PackField(PACK_FIELD_FLOAT, "radius"),
    PackFieldEnd("PackMapAudioRegion", 64),
};
// The fields that the V3 and V4 tables share. The list ends without a comma, so that the table
// using it writes its own before the next entry.
#define VL_AUDIO_REGION_V3_FIELDS                                 \
    PackField(PACK_FIELD_DWORD, "regionType"),                    \
        PackField(PACK_FIELD_DWORD, "overrideMode"),              \
        PackField(PACK_FIELD_FILEREF, "filenameSourceDay"),       \
        PackField(PACK_FIELD_FILEREF, "filenameAmbientDay"),      \
        PackField(PACK_FIELD_FILEREF, "filenameMusicDay"),        \
        PackField(PACK_FIELD_FILEREF, "filenameSourceNight"),     \
        PackField(PACK_FIELD_FILEREF, "filenameAmbientNight"),    \
        PackField(PACK_FIELD_FILEREF, "filenameMusicNight"),      \
        PackFieldRef(PACK_FIELD_ARRAY, "points", PACK_SCHEMA_FLOAT3), \
        PackField(PACK_FIELD_FLOAT3, "position"),                 \
        PackField(PACK_FIELD_FLOAT3, "orientation"),              \
        PackField(PACK_FIELD_FLOAT, "fadeBand"),                  \
        PackField(PACK_FIELD_FLOAT, "height"),                    \
        PackField(PACK_FIELD_FLOAT, "radius")
inline constexpr PackFieldDef PACK_MAP_AUDIO_REGION_V3[] = {
    VL_AUDIO_REGION_V3_FIELDS,
    PackFieldEnd("PackMapAudioRegion", 76),
};
// The nested V3 region is spelled out flat here, followed by the guid: 76 + 8 = 84.
inline constexpr PackFieldDef PACK_MAP_AUDIO_REGION_V4[] = {
    VL_AUDIO_REGION_V3_FIELDS,
    PackField(PACK_FIELD_QWORD, "guid"),
    PackFieldEnd("PackMapAudioRegion", 84),
};
#undef VL_AUDIO_REGION_V3_FIELDS
// Two names fewer than V4 and one dword more: 84 - 8 + 4 = 80.
inline constexpr PackFieldDef PACK_MAP_AUDIO_REGION_V5[] = {
    PackField(PACK_FIELD_DWORD, "regionType"),
    PackField(PACK_FIELD_DWORD, "overrideMode"),
    PackField(PACK_FIELD_FILEREF, "filenameSourceDay"),
    PackField(PACK_FIELD_FILEREF, "filenameAmbientDay"),
    PackField(PACK_FIELD_FILEREF, "filenameSourceNight"),
    PackField(PACK_FIELD_FILEREF, "filenameAmbientNight"),
    PackFieldRef(PACK_FIELD_ARRAY, "points", PACK_SCHEMA_FLOAT3),
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT3, "orientation"),
    PackField(PACK_FIELD_FLOAT, "fadeBand"),
    PackField(PACK_FIELD_FLOAT, "height"),
    PackField(PACK_FIELD_FLOAT, "radius"),
    PackField(PACK_FIELD_QWORD, "guid"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldEnd("PackMapAudioRegion", 80),
};
// Against V5 this adds a name, a float and a dword, 12 bytes in all. The entries must stay in
// struct order: two neighbours of equal size that changed places would leave the total of 92 the
// same.
inline constexpr PackFieldDef PACK_MAP_AUDIO_REGION[] = {
    PackField(PACK_FIELD_DWORD, "regionType"),
    PackField(PACK_FIELD_DWORD, "overrideMode"),
    PackField(PACK_FIELD_FILEREF, "filenameSourceDay"),
    PackField(PACK_FIELD_FILEREF, "filenameAmbientDay"),
    PackField(PACK_FIELD_FILEREF, "filenameSourceNight"),
    PackField(PACK_FIELD_FILEREF, "filenameAmbientNight"),
    PackField(PACK_FIELD_FILEREF, "filenameInterior"),
    PackField(PACK_FIELD_FLOAT, "exteriorVolume"),
    PackField(PACK_FIELD_DWORD, "priority"),
    PackFieldRef(PACK_FIELD_ARRAY, "points", PACK_SCHEMA_FLOAT3),
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT3, "orientation"),
    PackField(PACK_FIELD_FLOAT, "fadeBand"),
    PackField(PACK_FIELD_FLOAT, "height"),
    PackField(PACK_FIELD_FLOAT, "radius"),
    PackField(PACK_FIELD_QWORD, "guid"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldEnd("PackMapAudioRegion", 92),
};
// The annotation is plain text (WSTRING), unlike the file names around it, which are FILEREF. Both
// take 4 bytes, so the size doesn't show which kind was meant.
inline constexpr PackFieldDef PACK_MAP_AUDIO_REGION_TOOL[] = {
    PackField(PACK_FIELD_WSTRING, "annotation"),
    PackFieldEnd("PackMapAudioRegionTool", 4),
};
inline constexpr PackFieldDef PACK_MAP_AUDIO_DEP[] = {
    PackField(PACK_FIELD_FILEREF, "dependency"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldEnd("PackMapAudioDep", 8),
};
inline constexpr PackFieldDef MAP_AUDIO_V0[] = {
    PackField(PACK_FIELD_FILEREF, "globalAmbientScriptFilename"),
    PackField(PACK_FIELD_FILEREF, "globalMusicScriptFilename"),
    PackFieldEnd("MapAudio", 8),
};
// A table that another one refers to has to be declared before it, which is why the region tables
// stand above the roots.
inline constexpr PackFieldDef MAP_AUDIO_V1[] = {
    PackField(PACK_FIELD_FILEREF, "globalAmbientScriptFilename"),
    PackField(PACK_FIELD_FILEREF, "globalMusicScriptFilename"),
    PackFieldRef(PACK_FIELD_ARRAY, "audioRegions", PACK_MAP_AUDIO_REGION_V1),
    PackFieldEnd("MapAudio", 16),
};
inline constexpr PackFieldDef MAP_AUDIO_V2[] = {
    PackField(PACK_FIELD_FILEREF, "globalAmbientScriptFilename"),
    PackField(PACK_FIELD_FILEREF, "globalMusicScriptFilename"),
    PackField(PACK_FIELD_FILEREF, "globalAmbientUnderwaterScriptFilename"),
    PackField(PACK_FIELD_FILEREF, "globalMusicUnderwaterScriptFilename"),
    PackFieldRef(PACK_FIELD_ARRAY, "audioRegions", PACK_MAP_AUDIO_REGION_V1),
    PackFieldEnd("MapAudio", 24),
};
// Builds the whole table for a given region table, as versions 3 and 4 have the same root fields:
// 8 names of 4 bytes and one 8-byte array make 40. The caller adds the closing semicolon.
#define VL_AUDIO_V3_SCHEMA(name, region)                                      \
    inline constexpr PackFieldDef name[] = {                                  \
        PackField(PACK_FIELD_FILEREF, "filenameAmbientDaySurface"),           \
        PackField(PACK_FIELD_FILEREF, "filenameMusicDaySurface"),             \
        PackField(PACK_FIELD_FILEREF, "filenameAmbientDayUnderwater"),        \
        PackField(PACK_FIELD_FILEREF, "filenameMusicDayUnderwater"),          \
        PackField(PACK_FIELD_FILEREF, "filenameAmbientNightSurface"),         \
        PackField(PACK_FIELD_FILEREF, "filenameMusicNightSurface"),           \
        PackField(PACK_FIELD_FILEREF, "filenameAmbientNightUnderwater"),      \
        PackField(PACK_FIELD_FILEREF, "filenameMusicNightUnderwater"),        \
        PackFieldRef(PACK_FIELD_ARRAY, "audioRegions", region),               \
        PackFieldEnd("MapAudio", 40),                                         \
    }
VL_AUDIO_V3_SCHEMA(MAP_AUDIO_V3, PACK_MAP_AUDIO_REGION_V3);
VL_AUDIO_V3_SCHEMA(MAP_AUDIO_V4, PACK_MAP_AUDIO_REGION_V4);
#undef VL_AUDIO_V3_SCHEMA
#define VL_AUDIO_AMBIENT_FIELDS                                          \
    PackField(PACK_FIELD_FILEREF, "filenameAmbientDaySurface"),          \
        PackField(PACK_FIELD_FILEREF, "filenameAmbientDayUnderwater"),   \
        PackField(PACK_FIELD_FILEREF, "filenameAmbientNightSurface"),    \
        PackField(PACK_FIELD_FILEREF, "filenameAmbientNightUnderwater")
inline constexpr PackFieldDef MAP_AUDIO_V5[] = {
    VL_AUDIO_AMBIENT_FIELDS,
    PackFieldRef(PACK_FIELD_ARRAY, "audioRegions", PACK_MAP_AUDIO_REGION_V5),
    PackFieldEnd("MapAudio", 24),
};
// Differs from version 5 only in the region table, so the root size stays 24 while each region
// grows from 80 to 92 bytes.
inline constexpr PackFieldDef MAP_AUDIO_V6[] = {
    VL_AUDIO_AMBIENT_FIELDS,
    PackFieldRef(PACK_FIELD_ARRAY, "audioRegions", PACK_MAP_AUDIO_REGION),
    PackFieldEnd("MapAudio", 24),
};
inline constexpr PackFieldDef MAP_AUDIO_V7[] = {
    VL_AUDIO_AMBIENT_FIELDS,
    PackFieldRef(PACK_FIELD_ARRAY, "audioRegions", PACK_MAP_AUDIO_REGION),
    PackFieldRef(PACK_FIELD_ARRAY, "audioRegionTools", PACK_MAP_AUDIO_REGION_TOOL),
    PackFieldEnd("MapAudio", 32),
};
// Each counted array adds 8 bytes to the 16 of the four names: 24 with regions, 32 with tools and
// 40 with dependencies.
inline constexpr PackFieldDef MAP_AUDIO[] = {
    VL_AUDIO_AMBIENT_FIELDS,
    PackFieldRef(PACK_FIELD_ARRAY, "audioRegions", PACK_MAP_AUDIO_REGION),
    PackFieldRef(PACK_FIELD_ARRAY, "audioRegionTools", PACK_MAP_AUDIO_REGION_TOOL),
    PackFieldRef(PACK_FIELD_ARRAY, "audioDepArray", PACK_MAP_AUDIO_DEP),
    PackFieldEnd("MapAudio", 40),
};
#undef VL_AUDIO_AMBIENT_FIELDS

inline constexpr PackFieldDef MAP_RIVER_REACH_V0[] = {
    PackField(PACK_FIELD_FLOAT, "width"),
    PackFieldEnd("MapRiverReach", 4),
};
// The river tables nest three deep, from the root through the river to its reaches, and each level
// names the table of the same version below it.
inline constexpr PackFieldDef MAP_RIVER_V0[] = {
    PackField(PACK_FIELD_QWORD, "guid"),
    PackFieldRef(PACK_FIELD_ARRAY, "points", PACK_SCHEMA_FLOAT3),
    PackFieldRef(PACK_FIELD_ARRAY, "reaches", MAP_RIVER_REACH_V0),
    PackFieldEnd("MapRiver", 24),
};
inline constexpr PackFieldDef MAP_RIVER_V1[] = {
    PackField(PACK_FIELD_QWORD, "guid"),
    PackField(PACK_FIELD_WSTRING, "name"),
    PackFieldRef(PACK_FIELD_ARRAY, "points", PACK_SCHEMA_FLOAT3),
    PackFieldRef(PACK_FIELD_ARRAY, "reaches", MAP_RIVER_REACH_V0),
    PackFieldEnd("MapRiver", 28),
};
inline constexpr PackFieldDef PACK_MAP_RIVERS_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "rivers", MAP_RIVER_V0),
    PackFieldEnd("PackMapRivers", 8),
};
inline constexpr PackFieldDef PACK_MAP_RIVERS_V1[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "rivers", MAP_RIVER_V1),
    PackFieldEnd("PackMapRivers", 8),
};
// strVal is a FILEREF here although the struct shows only a wide string pointer, so it is
// described as a file reference and not as text like a river's name.
inline constexpr PackFieldDef PACK_MAP_RIVER_PROPERTY[] = {
    PackField(PACK_FIELD_DWORD, "type"),
    PackField(PACK_FIELD_QWORD, "val"),
    PackField(PACK_FIELD_FILEREF, "strVal"),
    PackFieldEnd("PackMapRiverProperty", 16),
};
inline constexpr PackFieldDef MAP_RIVER_REACH[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "properties", PACK_MAP_RIVER_PROPERTY),
    PackFieldEnd("MapRiverReach", 8),
};
// The guid takes 8 bytes, the name 4 and the three arrays 8 each: 8 + 4 + 24 = 36.
inline constexpr PackFieldDef MAP_RIVER[] = {
    PackField(PACK_FIELD_QWORD, "guid"),
    PackField(PACK_FIELD_WSTRING, "name"),
    PackFieldRef(PACK_FIELD_ARRAY, "properties", PACK_MAP_RIVER_PROPERTY),
    PackFieldRef(PACK_FIELD_ARRAY, "points", PACK_SCHEMA_FLOAT3),
    PackFieldRef(PACK_FIELD_ARRAY, "reaches", MAP_RIVER_REACH),
    PackFieldEnd("MapRiver", 36),
};
inline constexpr PackFieldDef PACK_MAP_RIVERS[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "rivers", MAP_RIVER),
    PackFieldEnd("PackMapRivers", 8),
};

// Pairs a struct with the table that describes it; a new layout should get its own line here.
PACK_SCHEMA_CHECK(PackMapAudioRegionV1, PACK_MAP_AUDIO_REGION_V1);
PACK_SCHEMA_CHECK(PackMapAudioRegionV3, PACK_MAP_AUDIO_REGION_V3);
PACK_SCHEMA_CHECK(PackMapAudioRegionV4, PACK_MAP_AUDIO_REGION_V4);
PACK_SCHEMA_CHECK(PackMapAudioRegionV5, PACK_MAP_AUDIO_REGION_V5);
PACK_SCHEMA_CHECK(PackMapAudioRegion, PACK_MAP_AUDIO_REGION);
PACK_SCHEMA_CHECK(PackMapAudioDep, PACK_MAP_AUDIO_DEP);
PACK_SCHEMA_CHECK(MapAudioV0, MAP_AUDIO_V0);
PACK_SCHEMA_CHECK(MapAudioV1, MAP_AUDIO_V1);
PACK_SCHEMA_CHECK(MapAudioV2, MAP_AUDIO_V2);
// The V4 instance has the same root layout, since only the type behind the audioRegions pointer
// changes; the same holds for MapAudioV5 and version 6.
PACK_SCHEMA_CHECK(MapAudioV3<PackMapAudioRegionV3>, MAP_AUDIO_V3);
PACK_SCHEMA_CHECK(MapAudioV5<PackMapAudioRegionV5>, MAP_AUDIO_V5);
PACK_SCHEMA_CHECK(MapAudioV7, MAP_AUDIO_V7);
PACK_SCHEMA_CHECK(MapAudio, MAP_AUDIO);
PACK_SCHEMA_CHECK(MapRiverV0, MAP_RIVER_V0);
PACK_SCHEMA_CHECK(MapRiverV1, MAP_RIVER_V1);
PACK_SCHEMA_CHECK(PackMapRiverProperty, PACK_MAP_RIVER_PROPERTY);
PACK_SCHEMA_CHECK(MapRiver, MAP_RIVER);
PACK_SCHEMA_CHECK(PackMapRivers, PACK_MAP_RIVERS);
