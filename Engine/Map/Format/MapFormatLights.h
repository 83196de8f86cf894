/*
 * Describes the layouts of one map chunk twice over: as packed C++ structs for code to read
 * through, and as field tables that spell out the same bytes for a schema-driven reader. Each
 * older layout is assembled bottom-up, from light, curve and image records through entries and
 * volumes to a root struct, and the tables refer to each other along the same path. Later versions
 * reuse any record that did not change, so editing a shared struct or table alters several
 * versions at once. A struct, its table and the size that closes the table have to change
 * together. The sizes hold only with 4-byte pointers and one-byte packing.
 */
#pragma once
// The light chunk 'lght' at the versions its upgrades name (1 to 17): only
// the fields those upgrades carry or rewrite. Lights are single records at
// version 1, pairs in groups at 2, entries with flicker curves from 3, point
// and spot entries beside volume and portal lights from 5; volumes move from
// a min/max box to a centre and extents at 9, take four images at 10 and a
// list of flood points at 13; every light takes a broadphase id at 11;
// portal lights keep their fade values as two records from 15.

#include <cstdint>

#include "Services/Packfile/PfSchema.h"

inline constexpr uint32_t MAP_CHUNK_LGHT = PackFourCC("lght");
// The number of the current layout, the one rooted at PackMapLights. The older struct sets carry
// in their names the version at which their layout starts, so not every number up to this one has
// a set of its own.
inline constexpr unsigned MAP_LGHT_VERSION = 17;

// Bit of a light's flags that every light of a point entry carries.
inline constexpr uint32_t MAP_LIGHT_FLAG_POINT = 0x4;
// Curve types are one bit each from version 4 on: 1 << the old number.
inline constexpr uint32_t MAP_LIGHT_CURVE_TYPES = 17;
// Volume records hold their images as a counted array, so the layout itself does not enforce this
// number; code that relies on it has to look at imageCount.
inline constexpr unsigned MAP_LIGHT_VOLUME_IMAGES = 4;

#pragma pack(push, 1)
// Versions 1 to 3: 35 bytes a light.
struct PackMapLightV1 {
    float position[3];
    // Has no counterpart in PackMapLightV4, which is why that record is 4 bytes shorter: 35 - 4 =
    // 31.
    float elevation;
    // Three bytes here put intensity at offset 12 + 4 + 3 = 19, which is unaligned. Without the
    // one-byte packing the compiler would insert a byte and the record would no longer match its
    // 35-byte table.
    uint8_t color[3];
    float intensity;
    float nearDistance;
    float farDistance;
    uint32_t flags;
};
// Version 4 on.
struct PackMapLightV4 {
    float position[3];
    // Follows position directly now that elevation is gone, so from here on each field sits 4
    // bytes earlier than in PackMapLightV1. One version's list cannot be read through the other's
    // struct.
    uint8_t color[3];
    float intensity;
    float nearDistance;
    float farDistance;
    uint32_t flags;
};
struct PackMapLightCurveV3 {
    float gust;
    float gustFreq;
    float noise;
    float phase;
    // A plain type number at this version, not a bit.
    uint32_t curveType;
};
// Adds offset and amplitude ahead of curveType, which moves that field from byte 16 to byte 24 and
// takes the record from 20 to 28 bytes. The current layout still uses this record under the name
// PackMapCurve.
struct PackMapLightCurveV4 {
    float gust;
    float gustFreq;
    float noise;
    float phase;
    float offset;
    float amplitude;
    // Same name and width as in PackMapLightCurveV3 but another encoding: old number 3 is stored
    // here as 1 << 3 = 0x8, so an upgrade has to convert the value and not just copy it.
    uint32_t curveType;
};
// The flags here belong to the whole group and come on top of the flags inside each light.
struct PackMapLightGroupV2 {
    uint32_t lightCount;
    PackMapLightV1* lightList;
    uint32_t flags;
};
// Drops the group's own flags and puts a second counted array in their place. Lights and curves
// have separate counts, so neither may be used to index the other without a check.
struct PackMapLightEntryV3 {
    uint32_t lightCount;
    PackMapLightV1* lightList;
    uint32_t curveCount;
    PackMapLightCurveV3* curves;
};
// Moves both arrays to the version 4 records and puts a 32-bit guid in front. The current layout
// widens that guid to 64 bits.
struct PackMapLightEntryV4 {
    uint32_t guid;
    uint32_t lightCount;
    PackMapLightV4* lightList;
    uint32_t curveCount;
    PackMapLightCurveV4* curves;
};
// Only appends to PackMapLightEntryV4: the first 20 bytes are the same, but the array stride grows
// to 24, so a pointer to one type cannot step through a list of the other.
struct PackMapLightEntryV11 {
    uint32_t guid;
    uint32_t lightCount;
    PackMapLightV4* lightList;
    uint32_t curveCount;
    PackMapLightCurveV4* curves;
    uint32_t broadId;
};
struct PackMapLightImageV5 {
    uint32_t dims;
};
// Replaces the single dims value with a pair, which doubles the record from 4 to 8 bytes.
struct PackMapLightImageV10 {
    uint32_t dims[2];
};
struct PackMapLightVolumeV5 {
    const char16_t* name;
    float minExt[3];
    float maxExt[3];
    uint32_t imageCount;
    PackMapLightImageV5* images;
};
// The flood point is appended after the images, at offset 36. Version 9 places it before them, so
// the order of these two differs between the versions.
struct PackMapLightVolumeV8 {
    const char16_t* name;
    float minExt[3];
    float maxExt[3];
    uint32_t imageCount;
    PackMapLightImageV5* images;
    float floodPoint[3];
};
// Image appears only behind a pointer, so both instantiations are 60 bytes with identical offsets.
// What differs is the stride of the images array: 4 bytes at version 9 and 8 at version 10.
// Choosing the wrong one would go unnoticed until the second image is read.
template <class Image>
struct PackMapLightVolumeV9 {
    const char16_t* name;
    float position[3];
    float extents[3];
    float rotation[3];
    float floodPoint[3];
    uint32_t imageCount;
    Image* images;
};
// The version 10 volume with the id appended at offset 60, for 64 bytes in all.
struct PackMapLightVolumeV11 {
    const char16_t* name;
    float position[3];
    float extents[3];
    float rotation[3];
    float floodPoint[3];
    uint32_t imageCount;
    PackMapLightImageV10* images;
    uint32_t broadId;
};
// Swaps the inline 12-byte flood point for a count and a pointer, 8 bytes together. The record
// therefore shrinks, 64 - 12 + 8 = 60, although it can now hold more points.
struct PackMapLightVolumeV13 {
    const char16_t* name;
    float position[3];
    float extents[3];
    float rotation[3];
    uint32_t floodPointCount;
    // The parentheses make this one pointer to elements of three floats, so floodPoints[i] steps
    // 12 bytes and floodPoints[i][2] is the third float of point i. Without them the member would
    // be an array of three pointers.
    float (*floodPoints)[3];
    uint32_t imageCount;
    PackMapLightImageV10* images;
    uint32_t broadId;
};
struct PackMapLightPortalV5 {
    float fadeCamera;
    float fadeLight;
    float lighten;
    float darken;
};
// Holds the same four floats as PackMapLightPortalV5, but as an element of a portal's array and no
// longer as the portal itself. The current layout uses it too, as PackMapPortalData.
struct PackMapLightPortalDataV15 {
    float fadeCamera;
    float fadeLight;
    float lighten;
    float darken;
};
// The fade values now sit behind a pointer, so the portal record is 8 bytes instead of 16. The
// number of records is data and not part of the type, so check portalDataCount before indexing.
struct PackMapLightPortalV15 {
    uint32_t portalDataCount;
    PackMapLightPortalDataV15* portalData;
};
// Opaque bytes as far as these types go: the elements are single bytes, so the count is also the
// size in bytes. It is embedded by value in the root structs, both the older ones and the current
// one.
struct PackMapLightBroadphase {
    uint32_t broadphaseDataCount;
    uint8_t* broadphaseData;
};

struct PackMapLightsV1 {
    uint32_t lightCount;
    PackMapLightV1* lightArray;
};
struct PackMapLightsV2 {
    uint32_t groupCount;
    PackMapLightGroupV2* groups;
};
// Root for versions 3 and 4, whose shape is the same but for the entry type. Point and spot lights
// share one list here and get separate ones from version 5.
template <class Entry>
struct PackMapLightEntries {
    uint32_t lightCount;
    Entry* lights;
};
using PackMapLightsV3 = PackMapLightEntries<PackMapLightEntryV3>;
using PackMapLightsV4 = PackMapLightEntries<PackMapLightEntryV4>;
// Shared root for versions 5 to 10: four count and pointer pairs, 4 * 8 = 32 bytes whatever the
// type arguments are. Point and spot lights use the same Entry type here, while the current layout
// gives spot lights a record of their own.
template <class Entry, class Volume, class Portal>
struct PackMapLightArrays {
    uint32_t pointLightCount;
    Entry* pointLights;
    uint32_t spotLightCount;
    Entry* spotLights;
    uint32_t volumeLightCount;
    Volume* volumeLights;
    uint32_t portalLightCount;
    Portal* portalLights;
};
// Inheritance is used for layout: the base fills bytes 0 to 31, broadPhase follows at 32 and
// maxBroadId at 40, 44 bytes in total. Fixing Entry to the version 11 type ensures that a root
// with broadphase data also has entries with ids.
template <class Volume, class Portal>
struct PackMapLightsBroad : PackMapLightArrays<PackMapLightEntryV11, Volume, Portal> {
    PackMapLightBroadphase broadPhase;
    uint32_t maxBroadId;
};
using PackMapLightsV5 = PackMapLightArrays<PackMapLightEntryV4, PackMapLightVolumeV5, PackMapLightPortalV5>;
using PackMapLightsV8 = PackMapLightArrays<PackMapLightEntryV4, PackMapLightVolumeV8, PackMapLightPortalV5>;
using PackMapLightsV9 =
    PackMapLightArrays<PackMapLightEntryV4, PackMapLightVolumeV9<PackMapLightImageV5>, PackMapLightPortalV5>;
using PackMapLightsV10 =
    PackMapLightArrays<PackMapLightEntryV4, PackMapLightVolumeV9<PackMapLightImageV10>, PackMapLightPortalV5>;
using PackMapLightsV11 = PackMapLightsBroad<PackMapLightVolumeV11, PackMapLightPortalV5>;
using PackMapLightsV13 = PackMapLightsBroad<PackMapLightVolumeV13, PackMapLightPortalV5>;
using PackMapLightsV15 = PackMapLightsBroad<PackMapLightVolumeV13, PackMapLightPortalV15>;
#pragma pack(pop)

// Entries give a kind and a name but no offset, so their order has to follow the struct members
// exactly. The closing size is the sum of the fields: 12 + 4 + 3 + 4 * 4 = 35.
inline constexpr PackFieldDef PACK_MAP_LIGHT_V1[] = {
    PackField(PACK_FIELD_FLOAT3, "position"),   PackField(PACK_FIELD_FLOAT, "elevation"),
    PackField(PACK_FIELD_BYTE3, "color"),       PackField(PACK_FIELD_FLOAT, "intensity"),
    PackField(PACK_FIELD_FLOAT, "nearDistance"), PackField(PACK_FIELD_FLOAT, "farDistance"),
    PackField(PACK_FIELD_DWORD, "flags"),       PackFieldEnd("PackMapLightV1", 35),
};
inline constexpr PackFieldDef PACK_MAP_LIGHT_V4[] = {
    PackField(PACK_FIELD_FLOAT3, "position"),    PackField(PACK_FIELD_BYTE3, "color"),
    PackField(PACK_FIELD_FLOAT, "intensity"),    PackField(PACK_FIELD_FLOAT, "nearDistance"),
    PackField(PACK_FIELD_FLOAT, "farDistance"),  PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldEnd("PackMapLightV4", 31),
};
inline constexpr PackFieldDef PACK_MAP_LIGHT_CURVE_V3[] = {
    PackField(PACK_FIELD_FLOAT, "gust"),  PackField(PACK_FIELD_FLOAT, "gustFreq"),
    PackField(PACK_FIELD_FLOAT, "noise"), PackField(PACK_FIELD_FLOAT, "phase"),
    PackField(PACK_FIELD_DWORD, "curveType"), PackFieldEnd("PackMapLightCurveV3", 20),
};
// Six floats and a dword, 28 bytes. Both the version 4 and 11 entries and the current light groups
// refer to this table, so a change here reaches all of them.
inline constexpr PackFieldDef PACK_MAP_LIGHT_CURVE_V4[] = {
    PackField(PACK_FIELD_FLOAT, "gust"),   PackField(PACK_FIELD_FLOAT, "gustFreq"),
    PackField(PACK_FIELD_FLOAT, "noise"),  PackField(PACK_FIELD_FLOAT, "phase"),
    PackField(PACK_FIELD_FLOAT, "offset"), PackField(PACK_FIELD_FLOAT, "amplitude"),
    PackField(PACK_FIELD_DWORD, "curveType"), PackFieldEnd("PackMapLightCurveV4", 28),
};
// One array entry stands for two struct members, the count and the pointer after it, and bears the
// pointer's name. Two entries thus cover three members: 8 + 4 = 12 bytes. A separate entry for the
// count would shift everything behind it.
inline constexpr PackFieldDef PACK_MAP_LIGHT_GROUP_V2[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "lightList", PACK_MAP_LIGHT_V1),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldEnd("PackMapLightGroupV2", 12),
};
inline constexpr PackFieldDef PACK_MAP_LIGHT_ENTRY_V3[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "lightList", PACK_MAP_LIGHT_V1),
    PackFieldRef(PACK_FIELD_ARRAY, "curves", PACK_MAP_LIGHT_CURVE_V3),
    PackFieldEnd("PackMapLightEntryV3", 16),
};
inline constexpr PackFieldDef PACK_MAP_LIGHT_ENTRY_V4[] = {
    PackField(PACK_FIELD_DWORD, "guid"),
    PackFieldRef(PACK_FIELD_ARRAY, "lightList", PACK_MAP_LIGHT_V4),
    PackFieldRef(PACK_FIELD_ARRAY, "curves", PACK_MAP_LIGHT_CURVE_V4),
    PackFieldEnd("PackMapLightEntryV4", 20),
};
inline constexpr PackFieldDef PACK_MAP_LIGHT_ENTRY_V11[] = {
    PackField(PACK_FIELD_DWORD, "guid"),
    PackFieldRef(PACK_FIELD_ARRAY, "lightList", PACK_MAP_LIGHT_V4),
    PackFieldRef(PACK_FIELD_ARRAY, "curves", PACK_MAP_LIGHT_CURVE_V4),
    PackField(PACK_FIELD_DWORD, "broadId"),
    PackFieldEnd("PackMapLightEntryV11", 24),
};
inline constexpr PackFieldDef PACK_MAP_LIGHT_IMAGE_V5[] = {
    PackField(PACK_FIELD_DWORD, "dims"),
    PackFieldEnd("PackMapLightImageV5", 4),
};
inline constexpr PackFieldDef PACK_MAP_LIGHT_IMAGE_V10[] = {
    PackField(PACK_FIELD_DWORD2, "dims"),
    PackFieldEnd("PackMapLightImageV10", 8),
};
inline constexpr PackFieldDef PACK_MAP_LIGHT_VOLUME_V5[] = {
    PackField(PACK_FIELD_WSTRING, "name"),
    PackField(PACK_FIELD_FLOAT3, "minExt"),
    PackField(PACK_FIELD_FLOAT3, "maxExt"),
    PackFieldRef(PACK_FIELD_ARRAY, "images", PACK_MAP_LIGHT_IMAGE_V5),
    PackFieldEnd("PackMapLightVolumeV5", 36),
};
inline constexpr PackFieldDef PACK_MAP_LIGHT_VOLUME_V8[] = {
    PackField(PACK_FIELD_WSTRING, "name"),
    PackField(PACK_FIELD_FLOAT3, "minExt"),
    PackField(PACK_FIELD_FLOAT3, "maxExt"),
    PackFieldRef(PACK_FIELD_ARRAY, "images", PACK_MAP_LIGHT_IMAGE_V5),
    PackField(PACK_FIELD_FLOAT3, "floodPoint"),
    PackFieldEnd("PackMapLightVolumeV8", 48),
};
inline constexpr PackFieldDef PACK_MAP_LIGHT_VOLUME_V9[] = {
    PackField(PACK_FIELD_WSTRING, "name"),      PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT3, "extents"),    PackField(PACK_FIELD_FLOAT3, "rotation"),
    PackField(PACK_FIELD_FLOAT3, "floodPoint"), PackFieldRef(PACK_FIELD_ARRAY, "images", PACK_MAP_LIGHT_IMAGE_V5),
    PackFieldEnd("PackMapLightVolumeV9", 60),
};
// Differs from the version 9 table only in the image table it refers to. Both close with 60, so
// the size cannot tell them apart; the reference alone sets whether images are 4 or 8 bytes each.
inline constexpr PackFieldDef PACK_MAP_LIGHT_VOLUME_V10[] = {
    PackField(PACK_FIELD_WSTRING, "name"),      PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT3, "extents"),    PackField(PACK_FIELD_FLOAT3, "rotation"),
    PackField(PACK_FIELD_FLOAT3, "floodPoint"), PackFieldRef(PACK_FIELD_ARRAY, "images", PACK_MAP_LIGHT_IMAGE_V10),
    PackFieldEnd("PackMapLightVolumeV10", 60),
};
inline constexpr PackFieldDef PACK_MAP_LIGHT_VOLUME_V11[] = {
    PackField(PACK_FIELD_WSTRING, "name"),      PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT3, "extents"),    PackField(PACK_FIELD_FLOAT3, "rotation"),
    PackField(PACK_FIELD_FLOAT3, "floodPoint"), PackFieldRef(PACK_FIELD_ARRAY, "images", PACK_MAP_LIGHT_IMAGE_V10),
    PackField(PACK_FIELD_DWORD, "broadId"),     PackFieldEnd("PackMapLightVolumeV11", 64),
};
// Each flood point is a bare float triple, described by the shared PACK_SCHEMA_FLOAT3 table in
// place of a struct of its own. The fields add up to 4 + 3 * 12 + 8 + 8 + 4 = 60.
inline constexpr PackFieldDef PACK_MAP_LIGHT_VOLUME_V13[] = {
    PackField(PACK_FIELD_WSTRING, "name"),
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT3, "extents"),
    PackField(PACK_FIELD_FLOAT3, "rotation"),
    PackFieldRef(PACK_FIELD_ARRAY, "floodPoints", PACK_SCHEMA_FLOAT3),
    PackFieldRef(PACK_FIELD_ARRAY, "images", PACK_MAP_LIGHT_IMAGE_V10),
    PackField(PACK_FIELD_DWORD, "broadId"),
    PackFieldEnd("PackMapLightVolumeV13", 60),
};
inline constexpr PackFieldDef PACK_MAP_LIGHT_PORTAL_V5[] = {
    PackField(PACK_FIELD_FLOAT, "fadeCamera"), PackField(PACK_FIELD_FLOAT, "fadeLight"),
    PackField(PACK_FIELD_FLOAT, "lighten"),    PackField(PACK_FIELD_FLOAT, "darken"),
    PackFieldEnd("PackMapLightPortalV5", 16),
};
inline constexpr PackFieldDef PACK_MAP_LIGHT_PORTAL_DATA_V15[] = {
    PackField(PACK_FIELD_FLOAT, "fadeCamera"), PackField(PACK_FIELD_FLOAT, "fadeLight"),
    PackField(PACK_FIELD_FLOAT, "lighten"),    PackField(PACK_FIELD_FLOAT, "darken"),
    PackFieldEnd("PackMapLightPortalDataV15", 16),
};
inline constexpr PackFieldDef PACK_MAP_LIGHT_PORTAL_V15[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "portalData", PACK_MAP_LIGHT_PORTAL_DATA_V15),
    PackFieldEnd("PackMapLightPortalV15", 8),
};
// Referred to by the version 11, 13 and 15 roots and by the current one, so its 8 bytes are part
// of the size of each.
inline constexpr PackFieldDef PACK_MAP_LIGHT_BROADPHASE[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "broadphaseData", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackBroadphaseType", 8),
};

inline constexpr PackFieldDef PACK_MAP_LIGHTS_V1[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "lightArray", PACK_MAP_LIGHT_V1),
    PackFieldEnd("PackMapLightsV1", 8),
};
inline constexpr PackFieldDef PACK_MAP_LIGHTS_V2[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "groups", PACK_MAP_LIGHT_GROUP_V2),
    PackFieldEnd("PackMapLightsV2", 8),
};
inline constexpr PackFieldDef PACK_MAP_LIGHTS_V3[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "lights", PACK_MAP_LIGHT_ENTRY_V3),
    PackFieldEnd("PackMapLightsV3", 8),
};
inline constexpr PackFieldDef PACK_MAP_LIGHTS_V4[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "lights", PACK_MAP_LIGHT_ENTRY_V4),
    PackFieldEnd("PackMapLightsV4", 8),
};
// Builds the table that mirrors PackMapLightArrays. The size can be a constant because each array
// takes 8 bytes whatever its elements are. The macro ends without a semicolon, so each use
// supplies it.
#define VL_LIGHTS_SCHEMA(name, entry, volume, portal, text)               \
    inline constexpr PackFieldDef name[] = {                              \
        PackFieldRef(PACK_FIELD_ARRAY, "pointLights", entry),             \
        PackFieldRef(PACK_FIELD_ARRAY, "spotLights", entry),              \
        PackFieldRef(PACK_FIELD_ARRAY, "volumeLights", volume),           \
        PackFieldRef(PACK_FIELD_ARRAY, "portalLights", portal),           \
        PackFieldEnd(text, 32),                                           \
    }
// Mirrors PackMapLightsBroad, writing the base's four arrays out again because a table has no
// inheritance. The INLINE entry stands for the embedded struct itself, not a pointer to it, and
// adds its full 8 bytes: 32 + 8 + 4 = 44.
#define VL_LIGHTS_BROAD_SCHEMA(name, volume, portal, text)                            \
    inline constexpr PackFieldDef name[] = {                                          \
        PackFieldRef(PACK_FIELD_ARRAY, "pointLights", PACK_MAP_LIGHT_ENTRY_V11),      \
        PackFieldRef(PACK_FIELD_ARRAY, "spotLights", PACK_MAP_LIGHT_ENTRY_V11),       \
        PackFieldRef(PACK_FIELD_ARRAY, "volumeLights", volume),                       \
        PackFieldRef(PACK_FIELD_ARRAY, "portalLights", portal),                       \
        PackFieldRef(PACK_FIELD_INLINE, "broadPhase", PACK_MAP_LIGHT_BROADPHASE),     \
        PackField(PACK_FIELD_DWORD, "maxBroadId"),                                    \
        PackFieldEnd(text, 44),                                                       \
    }
VL_LIGHTS_SCHEMA(PACK_MAP_LIGHTS_V5, PACK_MAP_LIGHT_ENTRY_V4, PACK_MAP_LIGHT_VOLUME_V5, PACK_MAP_LIGHT_PORTAL_V5,
                 "PackMapLightsV5");
VL_LIGHTS_SCHEMA(PACK_MAP_LIGHTS_V8, PACK_MAP_LIGHT_ENTRY_V4, PACK_MAP_LIGHT_VOLUME_V8, PACK_MAP_LIGHT_PORTAL_V5,
                 "PackMapLightsV8");
VL_LIGHTS_SCHEMA(PACK_MAP_LIGHTS_V9, PACK_MAP_LIGHT_ENTRY_V4, PACK_MAP_LIGHT_VOLUME_V9, PACK_MAP_LIGHT_PORTAL_V5,
                 "PackMapLightsV9");
VL_LIGHTS_SCHEMA(PACK_MAP_LIGHTS_V10, PACK_MAP_LIGHT_ENTRY_V4, PACK_MAP_LIGHT_VOLUME_V10, PACK_MAP_LIGHT_PORTAL_V5,
                 "PackMapLightsV10");
VL_LIGHTS_BROAD_SCHEMA(PACK_MAP_LIGHTS_V11, PACK_MAP_LIGHT_VOLUME_V11, PACK_MAP_LIGHT_PORTAL_V5, "PackMapLightsV11");
VL_LIGHTS_BROAD_SCHEMA(PACK_MAP_LIGHTS_V13, PACK_MAP_LIGHT_VOLUME_V13, PACK_MAP_LIGHT_PORTAL_V5, "PackMapLightsV13");
// Takes the version 13 volume table again, as only the portal record changes at version 15. The
// PackMapLightsV15 alias makes the same choice, and the two have to stay in step.
VL_LIGHTS_BROAD_SCHEMA(PACK_MAP_LIGHTS_V15, PACK_MAP_LIGHT_VOLUME_V13, PACK_MAP_LIGHT_PORTAL_V15, "PackMapLightsV15");
#undef VL_LIGHTS_SCHEMA
#undef VL_LIGHTS_BROAD_SCHEMA
// Each check pairs a struct with the table that describes it. When a record changes, edit the
// struct, the table entries and the closing size together.
PACK_SCHEMA_CHECK(PackMapLightV1, PACK_MAP_LIGHT_V1);
PACK_SCHEMA_CHECK(PackMapLightV4, PACK_MAP_LIGHT_V4);
PACK_SCHEMA_CHECK(PackMapLightCurveV3, PACK_MAP_LIGHT_CURVE_V3);
PACK_SCHEMA_CHECK(PackMapLightCurveV4, PACK_MAP_LIGHT_CURVE_V4);
PACK_SCHEMA_CHECK(PackMapLightGroupV2, PACK_MAP_LIGHT_GROUP_V2);
PACK_SCHEMA_CHECK(PackMapLightEntryV3, PACK_MAP_LIGHT_ENTRY_V3);
PACK_SCHEMA_CHECK(PackMapLightEntryV4, PACK_MAP_LIGHT_ENTRY_V4);
PACK_SCHEMA_CHECK(PackMapLightEntryV11, PACK_MAP_LIGHT_ENTRY_V11);
PACK_SCHEMA_CHECK(PackMapLightVolumeV5, PACK_MAP_LIGHT_VOLUME_V5);
PACK_SCHEMA_CHECK(PackMapLightVolumeV8, PACK_MAP_LIGHT_VOLUME_V8);
// A template type can be passed to this macro directly because it has a single argument. One with
// a comma between its arguments would be split in two by the preprocessor, which is why the root
// types go in under their aliases.
PACK_SCHEMA_CHECK(PackMapLightVolumeV9<PackMapLightImageV5>, PACK_MAP_LIGHT_VOLUME_V9);
PACK_SCHEMA_CHECK(PackMapLightVolumeV9<PackMapLightImageV10>, PACK_MAP_LIGHT_VOLUME_V10);
PACK_SCHEMA_CHECK(PackMapLightVolumeV11, PACK_MAP_LIGHT_VOLUME_V11);
PACK_SCHEMA_CHECK(PackMapLightVolumeV13, PACK_MAP_LIGHT_VOLUME_V13);
PACK_SCHEMA_CHECK(PackMapLightPortalV15, PACK_MAP_LIGHT_PORTAL_V15);
PACK_SCHEMA_CHECK(PackMapLightsV1, PACK_MAP_LIGHTS_V1);
PACK_SCHEMA_CHECK(PackMapLightsV5, PACK_MAP_LIGHTS_V5);
PACK_SCHEMA_CHECK(PackMapLightsV11, PACK_MAP_LIGHTS_V11);
PACK_SCHEMA_CHECK(PackMapLightsV15, PACK_MAP_LIGHTS_V15);

// The current layout (version 17), as the light module reads it: every
// light names a 64-bit guid and its 16-bit broadphase id; point and spot
// entries hold a day and a night light and one flicker curve; spot lights
// add a cone, a projected texture and an optional shadow texture; volumes
// take their day and night intensities, shader values, flags and images
// (a file or the bytes inline) with their sizes and formats.
inline constexpr unsigned MAP_LIGHT_GROUPS = 2;

#pragma pack(push, 1)
using PackMapLight = PackMapLightV4;
using PackMapCurve = PackMapLightCurveV4;
// Reached through a pointer from the spot light, so a light without a shadow texture costs only
// that pointer.
struct PackMapSpotShadow {
    const char16_t* shadowFilename;
};
// The first 31 bytes match PackMapLight field for field, and the cone and textures follow. With a
// stride of 71 instead of 31, a spot list still cannot be walked as a list of plain lights.
struct PackMapSpotLight {
    float position[3];
    uint8_t color[3];
    float intensity;
    float nearDistance;
    float farDistance;
    uint32_t flags;
    float direction[3];
    float upDirection[3];
    float innerAngle;
    float outerAngle;
    const char16_t* textureName;
    // Optional, so test it before reading the file name behind it.
    PackMapSpotShadow* shadowData;
};
// Point and spot groups differ only behind the lights pointer, so both are 8 + 8 + 8 + 2 = 26
// bytes. Packing leaves no padding after the 2-byte id, and the next group in the array starts
// right behind it.
template <class Light>
struct PackMapLightgroups {
    uint64_t guid;
    // Stored as data even though an entry is meant to hold MAP_LIGHT_GROUPS lights, so the type
    // does not guarantee that a second one exists.
    uint32_t lightCount;
    Light* lights;
    uint32_t curveCount;
    PackMapCurve* curves;
    // Half the width of the id in the version 11 to 15 records. Only values up to 65535 fit, and
    // an upgrade that assigns a larger one would lose its upper bits.
    uint16_t broadId;
};
using PackMapPointLightgroups = PackMapLightgroups<PackMapLight>;
using PackMapSpotLightgroups = PackMapLightgroups<PackMapSpotLight>;
using PackMapPortalData = PackMapLightPortalDataV15;
struct PackMapPortalLight {
    uint64_t guid;
    // Counts corners of three floats each, while portalDataCount below counts the fade records.
    // The two are independent.
    uint32_t pointCount;
    float (*points)[3];
    uint32_t portalDataCount;
    PackMapPortalData* portalData;
    uint16_t broadId;
};
struct PackMapVolumeImage {
    const char16_t* filename;
    uint32_t dims[2];
    uint32_t format;
    // Despite its name this is the length in bytes of the inline data that follows, since the
    // elements are single bytes. The number of images is the imageCount of PackMapVolumeLight.
    uint32_t imageCount;
    uint8_t* image;
};
struct PackMapVolumeLight {
    uint64_t guid;
    float position[3];
    float extents[3];
    float rotation[3];
    // One value for day and one for night, matching MAP_LIGHT_GROUPS. They are stored inline,
    // unlike the lights of a point or spot entry.
    float intensities[2];
    float pack[4];
    const char16_t* name;
    uint32_t floodPointCount;
    float (*floodPoints)[3];
    uint32_t flags;
    uint32_t imageCount;
    PackMapVolumeImage* images;
    uint16_t broadId;
};
// Portal lights come before spot lights here, whereas the older roots put them last. All four
// arrays are 8 bytes wide, so swapping two of them would keep the size at 42 and still read the
// wrong lists. An upgrade should copy member by member.
struct PackMapLights {
    uint32_t pointLightCount;
    PackMapPointLightgroups* pointLights;
    uint32_t portalLightCount;
    PackMapPortalLight* portalLights;
    uint32_t spotLightCount;
    PackMapSpotLightgroups* spotLights;
    uint32_t volumeLightCount;
    PackMapVolumeLight* volumeLights;
    PackMapLightBroadphase broadPhase;
    uint16_t maxBroadId;
};
#pragma pack(pop)

// A FILEREF takes the same 4 bytes as a string pointer, and the struct declares both as const
// char16_t*. Only the table tells a file reference from plain text, so the kind given here
// matters.
inline constexpr PackFieldDef PACK_MAP_SPOT_SHADOW[] = {
    PackField(PACK_FIELD_FILEREF, "shadowFilename"),
    PackFieldEnd("PackMapSpotShadow", 4),
};
// A PTR entry, unlike an ARRAY entry, stands for a lone pointer without a count and adds 4 bytes.
// The sum is 31 for the shared light fields, 24 for the two directions, 8 for the angles and 8 for
// the two pointers: 71.
inline constexpr PackFieldDef PACK_MAP_SPOT_LIGHT[] = {
    PackField(PACK_FIELD_FLOAT3, "position"),     PackField(PACK_FIELD_BYTE3, "color"),
    PackField(PACK_FIELD_FLOAT, "intensity"),     PackField(PACK_FIELD_FLOAT, "nearDistance"),
    PackField(PACK_FIELD_FLOAT, "farDistance"),   PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_FLOAT3, "direction"),    PackField(PACK_FIELD_FLOAT3, "upDirection"),
    PackField(PACK_FIELD_FLOAT, "innerAngle"),    PackField(PACK_FIELD_FLOAT, "outerAngle"),
    PackField(PACK_FIELD_FILEREF, "textureName"), PackFieldRef(PACK_FIELD_PTR, "shadowData", PACK_MAP_SPOT_SHADOW),
    PackFieldEnd("PackMapSpotLight", 71),
};
// Only the light table varies between the two uses. The curve table is the version 4 one, in line
// with PackMapCurve, and the size stays 26 because the lights are outside the record.
#define VL_LIGHTGROUPS_SCHEMA(name, light, text)                        \
    inline constexpr PackFieldDef name[] = {                             \
        PackField(PACK_FIELD_QWORD, "guid"),                             \
        PackFieldRef(PACK_FIELD_ARRAY, "lights", light),                 \
        PackFieldRef(PACK_FIELD_ARRAY, "curves", PACK_MAP_LIGHT_CURVE_V4), \
        PackField(PACK_FIELD_WORD, "broadId"),                           \
        PackFieldEnd(text, 26),                                          \
    }
VL_LIGHTGROUPS_SCHEMA(PACK_MAP_POINT_LIGHTGROUPS, PACK_MAP_LIGHT_V4, "PackMapPointLightgroups");
VL_LIGHTGROUPS_SCHEMA(PACK_MAP_SPOT_LIGHTGROUPS, PACK_MAP_SPOT_LIGHT, "PackMapSpotLightgroups");
#undef VL_LIGHTGROUPS_SCHEMA
// The two arrays take 16 bytes, the guid 8 and the id 2, which gives 26. That equals the size of a
// light group by coincidence of layout only; the two records are not interchangeable.
inline constexpr PackFieldDef PACK_MAP_PORTAL_LIGHT[] = {
    PackField(PACK_FIELD_QWORD, "guid"),
    PackFieldRef(PACK_FIELD_ARRAY, "points", PACK_SCHEMA_FLOAT3),
    PackFieldRef(PACK_FIELD_ARRAY, "portalData", PACK_MAP_LIGHT_PORTAL_DATA_V15),
    PackField(PACK_FIELD_WORD, "broadId"),
    PackFieldEnd("PackMapPortalLight", 26),
};
// File name and inline bytes both have a place in each record: 4 + 8 + 4 + 8 = 24 bytes, whichever
// of them carries the image.
inline constexpr PackFieldDef PACK_MAP_VOLUME_IMAGE[] = {
    PackField(PACK_FIELD_FILEREF, "filename"),
    PackField(PACK_FIELD_DWORD2, "dims"),
    PackField(PACK_FIELD_DWORD, "format"),
    PackFieldRef(PACK_FIELD_ARRAY, "image", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackMapVolumeImage", 24),
};
// Fixed fields and references alternate here, so the order needs care. The sum is 8 for the guid,
// 36 for three vectors, 8 and 16 for the intensities and pack, 4 for the name, 8 for the flood
// points, 4 for the flags, 8 for the images and 2 for the id: 94.
inline constexpr PackFieldDef PACK_MAP_VOLUME_LIGHT[] = {
    PackField(PACK_FIELD_QWORD, "guid"),
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT3, "extents"),
    PackField(PACK_FIELD_FLOAT3, "rotation"),
    PackField(PACK_FIELD_FLOAT2, "intensities"),
    PackField(PACK_FIELD_FLOAT4, "pack"),
    PackField(PACK_FIELD_WSTRING, "name"),
    PackFieldRef(PACK_FIELD_ARRAY, "floodPoints", PACK_SCHEMA_FLOAT3),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_ARRAY, "images", PACK_MAP_VOLUME_IMAGE),
    PackField(PACK_FIELD_WORD, "broadId"),
    PackFieldEnd("PackMapVolumeLight", 94),
};
// Root table of the current layout, from which each of its other tables is reached. It keeps the
// order of PackMapLights, with portals second, and closes with 4 * 8 + 8 + 2 = 42, since
// maxBroadId is a word here and not a dword.
inline constexpr PackFieldDef PACK_MAP_LIGHTS[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "pointLights", PACK_MAP_POINT_LIGHTGROUPS),
    PackFieldRef(PACK_FIELD_ARRAY, "portalLights", PACK_MAP_PORTAL_LIGHT),
    PackFieldRef(PACK_FIELD_ARRAY, "spotLights", PACK_MAP_SPOT_LIGHTGROUPS),
    PackFieldRef(PACK_FIELD_ARRAY, "volumeLights", PACK_MAP_VOLUME_LIGHT),
    PackFieldRef(PACK_FIELD_INLINE, "broadPhase", PACK_MAP_LIGHT_BROADPHASE),
    PackField(PACK_FIELD_WORD, "maxBroadId"),
    PackFieldEnd("PackMapLights", 42),
};
PACK_SCHEMA_CHECK(PackMapSpotLight, PACK_MAP_SPOT_LIGHT);
PACK_SCHEMA_CHECK(PackMapPointLightgroups, PACK_MAP_POINT_LIGHTGROUPS);
PACK_SCHEMA_CHECK(PackMapSpotLightgroups, PACK_MAP_SPOT_LIGHTGROUPS);
PACK_SCHEMA_CHECK(PackMapPortalLight, PACK_MAP_PORTAL_LIGHT);
PACK_SCHEMA_CHECK(PackMapVolumeImage, PACK_MAP_VOLUME_IMAGE);
PACK_SCHEMA_CHECK(PackMapVolumeLight, PACK_MAP_VOLUME_LIGHT);
PACK_SCHEMA_CHECK(PackMapLights, PACK_MAP_LIGHTS);
