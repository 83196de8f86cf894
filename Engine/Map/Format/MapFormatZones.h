/*
 * Lays out the zone chunk as a tree: a root holds zone definitions and zones, definitions hold
 * layers, and layers hold models. The older versions are partial layouts built from templates, so
 * that a change in one layer version passes up to the root without copying the records between.
 * The current layout is written out in full further down and shares only the broadphase record
 * with them. Each struct is paired with a field table of the same order and size, and both rest on
 * 4-byte pointers and byte packing.
 */
#pragma once
// The zone chunk 'zon2' at the versions its upgrades name (14 to 21): only
// the fields those upgrades carry or rewrite - the zones' vertex rectangles
// and broadphase ids, the root's serialized broadphase, the layers' colour
// ranges and the models' height offsets - plus the flags words that give
// every record a field to carry.

#include <cstdint>

#include "Services/Packfile/PfSchema.h"

inline constexpr uint32_t MAP_CHUNK_ZON2 = PackFourCC("zon2");
inline constexpr unsigned MAP_ZON2_VERSION = 21;

// World units per zone vertex.
inline constexpr float MAP_ZONE_VERTEX_UNITS = 48.0f;

#pragma pack(push, 1)
struct PackMapZoneModelV14 {
    uint32_t flags;
};
// Takes 6 bytes only because of the packing; normal alignment would pad it to 8 and shift each
// later model in an array.
struct PackMapZoneModelV17 {
    uint32_t flags;
    uint8_t zOffsets[2];
};
// Layers: the colour ranges come at 17 (three pairs), grow to four at 18,
// shrink to three beside a scale jitter at 19 and are four again at 20.
template <class Model>
struct PackMapZoneLayerV14 {
    // These are not the full layer records of the old versions but just the carried fields, so
    // sizes and offsets here say nothing about the other fields of a layer.
    uint32_t layerFlags;
    uint32_t modelCount;
    Model* modelArray;
    // Points to a single model and has no count, unlike modelArray. Its field table entry is
    // therefore a plain pointer of 4 bytes, not an 8-byte count and pointer.
    Model* subModel;
};
// The size is 16 + 8 * Pairs: 40 bytes with three pairs and 48 with four. Each value of Pairs
// needs its own field table, because the tables state the number of pairs and the total as
// literals.
template <unsigned Pairs>
struct PackMapZoneLayerV17 {
    uint32_t layerFlags;
    uint32_t modelCount;
    PackMapZoneModelV17* modelArray;
    PackMapZoneModelV17* subModel;
    float hslRanges[Pairs][2];
};
// The jitter follows the ranges, so its offset depends on Pairs: byte 40 with three pairs, byte 48
// with four. The whole record is then 44 or 52 bytes.
template <unsigned Pairs>
struct PackMapZoneLayerV19 {
    uint32_t layerFlags;
    uint32_t modelCount;
    PackMapZoneModelV17* modelArray;
    PackMapZoneModelV17* subModel;
    float hslRanges[Pairs][2];
    float instanceScaleJitter;
};
// Only the type behind the pointer varies, so the definition is 12 bytes for any Layer. Code that
// steps through layerDefArray still depends on the right Layer, since the stride comes from it.
template <class Layer>
struct PackMapZoneDef {
    uint32_t token;
    uint32_t layerDefCount;
    Layer* layerDefArray;
};
struct PackMapZoneV14 {
    uint32_t vertRect[4];
};
struct PackMapZoneV15 {
    uint32_t vertRect[4];
    // New beside the version 14 zone, so it starts at zero after conversion. Its 16 bits limit it
    // to 65535, and it brings the record to 18 packed bytes.
    uint16_t broadId;
};
// A counted run of plain bytes; the layout gives them no inner structure. The root embeds this
// record by value, so its count and pointer are part of the root's own bytes.
struct PackMapZoneBroadphase {
    uint32_t broadphaseDataCount;
    uint8_t* broadphaseData;
};
struct PackMapZonesV14 {
    uint32_t zoneDefCount;
    PackMapZoneDef<PackMapZoneLayerV14<PackMapZoneModelV14>>* zoneDefArray;
    uint32_t zoneCount;
    PackMapZoneV14* zoneArray;
};
// Shared by the roots from 15 to 20, which differ only in their layer type. Compared with version
// 14 it adds the broadphase and maxBroadId, which have no older fields to carry from and so start
// empty and zero. Size: two arrays of 8, the embedded broadphase of 8 and a 2-byte id make 26.
template <class Layer>
struct PackMapZonesV15 {
    uint32_t zoneDefCount;
    PackMapZoneDef<Layer>* zoneDefArray;
    uint32_t zoneCount;
    PackMapZoneV15* zoneArray;
    PackMapZoneBroadphase broadPhase;
    uint16_t maxBroadId;
};
using PackMapZoneLayerV15 = PackMapZoneLayerV14<PackMapZoneModelV14>;
using PackMapZoneLayerV18 = PackMapZoneLayerV17<4>;
using PackMapZoneLayerV20 = PackMapZoneLayerV19<4>;
using PackMapZonesV16 = PackMapZonesV15<PackMapZoneLayerV15>;
using PackMapZonesV17 = PackMapZonesV15<PackMapZoneLayerV17<3>>;
using PackMapZonesV18 = PackMapZonesV15<PackMapZoneLayerV18>;
using PackMapZonesV19 = PackMapZonesV15<PackMapZoneLayerV19<3>>;
using PackMapZonesV20 = PackMapZonesV15<PackMapZoneLayerV20>;
#pragma pack(pop)

// The tables run from the innermost record to the root, because an entry can refer only to a table
// that is already declared.
inline constexpr PackFieldDef PACK_MAP_ZONE_MODEL_V14[] = {
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldEnd("PackMapZoneModelV14", 4),
};
inline constexpr PackFieldDef PACK_MAP_ZONE_MODEL_V17[] = {
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "zOffsets", PACK_SCHEMA_BYTE, 2),
    PackFieldEnd("PackMapZoneModelV17", 6),
};
// An array entry takes in the count that precedes the pointer, so modelCount is not listed by
// name. That gives 4 + 8 + 4 = 16 bytes from three entries.
inline constexpr PackFieldDef PACK_MAP_ZONE_LAYER_V14[] = {
    PackField(PACK_FIELD_DWORD, "layerFlags"),
    PackFieldRef(PACK_FIELD_ARRAY, "modelArray", PACK_MAP_ZONE_MODEL_V14),
    PackFieldRef(PACK_FIELD_PTR, "subModel", PACK_MAP_ZONE_MODEL_V14),
    PackFieldEnd("PackMapZoneLayerV14", 16),
};
// The ranges are three float pairs stored in the record, 24 bytes on top of the 16 before them.
// The number here must agree with the Pairs argument of the struct it is checked against.
inline constexpr PackFieldDef PACK_MAP_ZONE_LAYER_V17[] = {
    PackField(PACK_FIELD_DWORD, "layerFlags"),
    PackFieldRef(PACK_FIELD_ARRAY, "modelArray", PACK_MAP_ZONE_MODEL_V17),
    PackFieldRef(PACK_FIELD_PTR, "subModel", PACK_MAP_ZONE_MODEL_V17),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "hslRanges", PACK_SCHEMA_FLOAT2, 3),
    PackFieldEnd("PackMapZoneLayerV17", 40),
};
inline constexpr PackFieldDef PACK_MAP_ZONE_LAYER_V18[] = {
    PackField(PACK_FIELD_DWORD, "layerFlags"),
    PackFieldRef(PACK_FIELD_ARRAY, "modelArray", PACK_MAP_ZONE_MODEL_V17),
    PackFieldRef(PACK_FIELD_PTR, "subModel", PACK_MAP_ZONE_MODEL_V17),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "hslRanges", PACK_SCHEMA_FLOAT2, 4),
    PackFieldEnd("PackMapZoneLayerV18", 48),
};
// The ranges are back to 24 bytes and the jitter adds 4, so this layer is smaller than the one
// before it: 44 bytes against 48.
inline constexpr PackFieldDef PACK_MAP_ZONE_LAYER_V19[] = {
    PackField(PACK_FIELD_DWORD, "layerFlags"),
    PackFieldRef(PACK_FIELD_ARRAY, "modelArray", PACK_MAP_ZONE_MODEL_V17),
    PackFieldRef(PACK_FIELD_PTR, "subModel", PACK_MAP_ZONE_MODEL_V17),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "hslRanges", PACK_SCHEMA_FLOAT2, 3),
    PackField(PACK_FIELD_FLOAT, "instanceScaleJitter"),
    PackFieldEnd("PackMapZoneLayerV19", 44),
};
inline constexpr PackFieldDef PACK_MAP_ZONE_LAYER_V20[] = {
    PackField(PACK_FIELD_DWORD, "layerFlags"),
    PackFieldRef(PACK_FIELD_ARRAY, "modelArray", PACK_MAP_ZONE_MODEL_V17),
    PackFieldRef(PACK_FIELD_PTR, "subModel", PACK_MAP_ZONE_MODEL_V17),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "hslRanges", PACK_SCHEMA_FLOAT2, 4),
    PackField(PACK_FIELD_FLOAT, "instanceScaleJitter"),
    PackFieldEnd("PackMapZoneLayerV20", 52),
};
// Builds one definition table per layer version. The size can stay a fixed 12 because the layers
// are reached through a pointer: token 4, count 4, pointer 4.
#define VL_ZONE_DEF_SCHEMA(name, layer, text)                              \
    inline constexpr PackFieldDef name[] = {                               \
        PackField(PACK_FIELD_DWORD, "token"),                              \
        PackFieldRef(PACK_FIELD_ARRAY, "layerDefArray", layer),            \
        PackFieldEnd(text, 12),                                            \
    }
// Also used by the version 16 root, as the layer struct for 15 is an alias of the version 14 one.
// There is no separate definition table for 15 or 16.
VL_ZONE_DEF_SCHEMA(PACK_MAP_ZONE_DEF_V14, PACK_MAP_ZONE_LAYER_V14, "PackMapZoneDefV14");
VL_ZONE_DEF_SCHEMA(PACK_MAP_ZONE_DEF_V17, PACK_MAP_ZONE_LAYER_V17, "PackMapZoneDefV17");
VL_ZONE_DEF_SCHEMA(PACK_MAP_ZONE_DEF_V18, PACK_MAP_ZONE_LAYER_V18, "PackMapZoneDefV18");
VL_ZONE_DEF_SCHEMA(PACK_MAP_ZONE_DEF_V19, PACK_MAP_ZONE_LAYER_V19, "PackMapZoneDefV19");
VL_ZONE_DEF_SCHEMA(PACK_MAP_ZONE_DEF_V20, PACK_MAP_ZONE_LAYER_V20, "PackMapZoneDefV20");
#undef VL_ZONE_DEF_SCHEMA
inline constexpr PackFieldDef PACK_MAP_ZONE_V14[] = {
    PackField(PACK_FIELD_DWORD4, "vertRect"),
    PackFieldEnd("PackMapZoneV14", 16),
};
inline constexpr PackFieldDef PACK_MAP_ZONE_V15[] = {
    PackField(PACK_FIELD_DWORD4, "vertRect"),
    PackField(PACK_FIELD_WORD, "broadId"),
    PackFieldEnd("PackMapZoneV15", 18),
};
// Used by the old roots and by the current one, so a change to this table or its struct touches
// both groups.
inline constexpr PackFieldDef PACK_MAP_ZONE_BROADPHASE[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "broadphaseData", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackBroadphaseType", 8),
};
inline constexpr PackFieldDef PACK_MAP_ZONES_V14[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "zoneDefArray", PACK_MAP_ZONE_DEF_V14),
    PackFieldRef(PACK_FIELD_ARRAY, "zoneArray", PACK_MAP_ZONE_V14),
    PackFieldEnd("PackMapZonesV14", 16),
};
// Builds the roots that have a broadphase. The inline kind places the 8 bytes of the broadphase
// record in the root itself; a pointer kind would take 4 and move maxBroadId from byte 24 to byte
// 20.
#define VL_ZONES_SCHEMA(name, def, text)                                          \
    inline constexpr PackFieldDef name[] = {                                      \
        PackFieldRef(PACK_FIELD_ARRAY, "zoneDefArray", def),                      \
        PackFieldRef(PACK_FIELD_ARRAY, "zoneArray", PACK_MAP_ZONE_V15),           \
        PackFieldRef(PACK_FIELD_INLINE, "broadPhase", PACK_MAP_ZONE_BROADPHASE),  \
        PackField(PACK_FIELD_WORD, "maxBroadId"),                                 \
        PackFieldEnd(text, 26),                                                   \
    }
VL_ZONES_SCHEMA(PACK_MAP_ZONES_V16, PACK_MAP_ZONE_DEF_V14, "PackMapZonesV16");
VL_ZONES_SCHEMA(PACK_MAP_ZONES_V17, PACK_MAP_ZONE_DEF_V17, "PackMapZonesV18");
VL_ZONES_SCHEMA(PACK_MAP_ZONES_V18, PACK_MAP_ZONE_DEF_V18, "PackMapZonesV19");
VL_ZONES_SCHEMA(PACK_MAP_ZONES_V19, PACK_MAP_ZONE_DEF_V19, "PackMapZonesV20");
VL_ZONES_SCHEMA(PACK_MAP_ZONES_V20, PACK_MAP_ZONE_DEF_V20, "PackMapZonesV21");
#undef VL_ZONES_SCHEMA
PACK_SCHEMA_CHECK(PackMapZoneModelV14, PACK_MAP_ZONE_MODEL_V14);
PACK_SCHEMA_CHECK(PackMapZoneModelV17, PACK_MAP_ZONE_MODEL_V17);
// Checks the version 14 table through the alias for 15, which names the same type.
PACK_SCHEMA_CHECK(PackMapZoneLayerV15, PACK_MAP_ZONE_LAYER_V14);
PACK_SCHEMA_CHECK(PackMapZoneLayerV17<3>, PACK_MAP_ZONE_LAYER_V17);
PACK_SCHEMA_CHECK(PackMapZoneLayerV18, PACK_MAP_ZONE_LAYER_V18);
PACK_SCHEMA_CHECK(PackMapZoneLayerV19<3>, PACK_MAP_ZONE_LAYER_V19);
PACK_SCHEMA_CHECK(PackMapZoneLayerV20, PACK_MAP_ZONE_LAYER_V20);
// One instance stands for the whole template, since the layer type does not affect the size or
// offsets of the definition.
PACK_SCHEMA_CHECK(PackMapZoneDef<PackMapZoneLayerV20>, PACK_MAP_ZONE_DEF_V20);
PACK_SCHEMA_CHECK(PackMapZoneV15, PACK_MAP_ZONE_V15);
PACK_SCHEMA_CHECK(PackMapZonesV14, PACK_MAP_ZONES_V14);
// The other roots from the same template have the same 26 bytes and offsets, so this check covers
// their shape but not which definition table they refer to.
PACK_SCHEMA_CHECK(PackMapZonesV20, PACK_MAP_ZONES_V20);

// The current layout (version 21): every field of the chunk, as the zone
// module reads it and the map writer writes it.
#pragma pack(push, 1)
struct PackMapZoneModelV22 {
    const char16_t* filename;
    float probability;
    uint32_t flags;
    float hslOffset[3];
    uint8_t zOffsets[2];
};
struct PackMapZoneLayerDefV22 {
    uint8_t type;
    uint8_t height;
    uint8_t width;
    uint8_t radiusGround;
    uint8_t sortGroup;
    uint8_t tiling;
    // Six single bytes come first, so this pair starts at byte 6 and the floats after it are not
    // aligned to 4. Copy values out rather than keeping ordinary float pointers into the record.
    float scaleRange[2];
    float probability;
    float fadeRange[2];
    // Three pairs in row order, 24 bytes; the first index picks the pair and the second its value.
    // The field table describes this as three FLOAT2 elements.
    float rotRange[3][2];
    float hslRanges[4][2];
    float instanceScaleJitter;
    uint8_t noise;
    uint32_t layerFlags;
    const char16_t* materialname;
    uint32_t modelCount;
    PackMapZoneModelV22* modelArray;
    PackMapZoneModelV22* subModel;
    const char16_t* reserved;
};
struct PackMapZonePageV10 {
    // Counts bytes, whereas paintFlagsCount below counts 4-byte words. With a count of 8 in each,
    // flags spans 8 bytes and paintFlags spans 32.
    uint32_t flagsCount;
    uint8_t* flags;
    uint32_t chunkCoord[2];
    uint8_t seed;
    uint32_t paintFlagsCount;
    uint32_t* paintFlags;
    const char16_t* string;
};
struct PackMapZonePageTableV10 {
    uint32_t pageCount;
    PackMapZonePageV10* pageArray;
    uint32_t flags;
};
struct PackMapZoneDefV22 {
    const char16_t* defFilename;
    uint32_t token;
    uint32_t layerDefCount;
    PackMapZoneLayerDefV22* layerDefArray;
    uint64_t timeStamp;
    // A single pointer to a table that carries its own page count, so the number of pages is found
    // there and not in the definition.
    PackMapZonePageTableV10* pageTable;
    const char16_t* reserved;
};
// Packed to 3 bytes, so ten entries take 30 bytes and every second index lies at an odd offset
// from the start of the array. Without packing the stride would be 4.
struct PackMapZoneEncodingDataV22 {
    uint16_t index;
    uint8_t offset;
};
struct PackMapZoneCollideDataV22 {
    float normalX;
    float normalY;
    float zPos;
};
struct PackMapZoneV22 {
    uint32_t zoneFlags;
    uint32_t vertRect[4];
    float waterHeight;
    uint8_t seed;
    uint32_t defToken;
    float range[2];
    float zPos;
    // Five arrays follow one another from here, each with its own count in its own element size.
    // Nothing in the layout ties the counts together, so a reader must use the count that belongs
    // to the array it walks.
    uint32_t flagsCount;
    uint8_t* flags;
    uint32_t encodeDataCount;
    PackMapZoneEncodingDataV22* encodeData;
    uint32_t collideDataCount;
    PackMapZoneCollideDataV22* collideData;
    uint32_t offsetDataCount;
    uint16_t* offsetData;
    uint32_t verticesCount;
    // The brackets make this one pointer to float pairs, 4 bytes in size. Without them it would be
    // an array of two pointers, and broadId would move. verticesCount counts pairs, so 6 vertices
    // are 12 floats.
    float (*vertices)[2];
    uint16_t broadId;
    const char16_t* reserved;
};
struct PackMapZonesV22 {
    uint32_t zoneDefCount;
    PackMapZoneDefV22* zoneDefArray;
    uint32_t zoneCount;
    PackMapZoneV22* zoneArray;
    // Embedded just as in the older roots, but the record ends with a string pointer after
    // maxBroadId, which takes the root from 26 to 30 bytes.
    PackMapZoneBroadphase broadPhase;
    uint16_t maxBroadId;
    const char16_t* string;
};
#pragma pack(pop)

// File references and wide strings are both const char16_t pointers in the structs. Swapping one
// kind for the other keeps the size the same, so the size does not reveal the mistake.
inline constexpr PackFieldDef PACK_MAP_ZONE_MODEL_V22[] = {
    PackField(PACK_FIELD_FILEREF, "filename"),
    PackField(PACK_FIELD_FLOAT, "probability"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_FLOAT3, "hslOffset"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "zOffsets", PACK_SCHEMA_BYTE, 2),
    PackFieldEnd("PackMapZoneModelV22", 26),
};
// The total of 111 is 6 bytes, then 80 bytes of floats up to the jitter, 1 for noise, 4 for
// layerFlags, and five slots of 4 for materialname, the model count, the model array, subModel and
// reserved.
inline constexpr PackFieldDef PACK_MAP_ZONE_LAYER_DEF_V22[] = {
    PackField(PACK_FIELD_BYTE, "type"),
    PackField(PACK_FIELD_BYTE, "height"),
    PackField(PACK_FIELD_BYTE, "width"),
    PackField(PACK_FIELD_BYTE, "radiusGround"),
    PackField(PACK_FIELD_BYTE, "sortGroup"),
    PackField(PACK_FIELD_BYTE, "tiling"),
    PackField(PACK_FIELD_FLOAT2, "scaleRange"),
    PackField(PACK_FIELD_FLOAT, "probability"),
    PackField(PACK_FIELD_FLOAT2, "fadeRange"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "rotRange", PACK_SCHEMA_FLOAT2, 3),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "hslRanges", PACK_SCHEMA_FLOAT2, 4),
    PackField(PACK_FIELD_FLOAT, "instanceScaleJitter"),
    PackField(PACK_FIELD_BYTE, "noise"),
    PackField(PACK_FIELD_DWORD, "layerFlags"),
    PackField(PACK_FIELD_FILEREF, "materialname"),
    PackFieldRef(PACK_FIELD_ARRAY, "modelArray", PACK_MAP_ZONE_MODEL_V22),
    PackFieldRef(PACK_FIELD_PTR, "subModel", PACK_MAP_ZONE_MODEL_V22),
    PackField(PACK_FIELD_WSTRING, "reserved"),
    PackFieldEnd("PackMapZoneLayerDefV22", 111),
};
inline constexpr PackFieldDef PACK_MAP_ZONE_PAGE_V10[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "flags", PACK_SCHEMA_BYTE),
    PackField(PACK_FIELD_DWORD2, "chunkCoord"),
    PackField(PACK_FIELD_BYTE, "seed"),
    PackFieldRef(PACK_FIELD_ARRAY, "paintFlags", PACK_SCHEMA_DWORD),
    PackField(PACK_FIELD_WSTRING, "string"),
    PackFieldEnd("PackMapZonePageV10", 29),
};
inline constexpr PackFieldDef PACK_MAP_ZONE_PAGE_TABLE_V10[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "pageArray", PACK_MAP_ZONE_PAGE_V10),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldEnd("PackMapZonePageTableV10", 12),
};
inline constexpr PackFieldDef PACK_MAP_ZONE_DEF_V22[] = {
    PackField(PACK_FIELD_FILEREF, "defFilename"),
    PackField(PACK_FIELD_DWORD, "token"),
    PackFieldRef(PACK_FIELD_ARRAY, "layerDefArray", PACK_MAP_ZONE_LAYER_DEF_V22),
    PackField(PACK_FIELD_QWORD, "timeStamp"),
    PackFieldRef(PACK_FIELD_PTR, "pageTable", PACK_MAP_ZONE_PAGE_TABLE_V10),
    PackField(PACK_FIELD_WSTRING, "reserved"),
    PackFieldEnd("PackMapZoneDefV22", 32),
};
inline constexpr PackFieldDef PACK_MAP_ZONE_ENCODING_DATA_V22[] = {
    PackField(PACK_FIELD_WORD, "index"),
    PackField(PACK_FIELD_BYTE, "offset"),
    PackFieldEnd("PackMapZoneEncodingDataV22", 3),
};
inline constexpr PackFieldDef PACK_MAP_ZONE_COLLIDE_DATA_V22[] = {
    PackField(PACK_FIELD_FLOAT, "normalX"),
    PackField(PACK_FIELD_FLOAT, "normalY"),
    PackField(PACK_FIELD_FLOAT, "zPos"),
    PackFieldEnd("PackMapZoneCollideDataV22", 12),
};
// The total of 87 is 41 bytes up to zPos, five arrays at 8 each for 40 more, 2 for broadId and 4
// for reserved. A new field changes this sum and has to appear at the same place in the struct.
inline constexpr PackFieldDef PACK_MAP_ZONE_V22[] = {
    PackField(PACK_FIELD_DWORD, "zoneFlags"),
    PackField(PACK_FIELD_DWORD4, "vertRect"),
    PackField(PACK_FIELD_FLOAT, "waterHeight"),
    PackField(PACK_FIELD_BYTE, "seed"),
    PackField(PACK_FIELD_DWORD, "defToken"),
    PackField(PACK_FIELD_FLOAT2, "range"),
    PackField(PACK_FIELD_FLOAT, "zPos"),
    PackFieldRef(PACK_FIELD_ARRAY, "flags", PACK_SCHEMA_BYTE),
    PackFieldRef(PACK_FIELD_ARRAY, "encodeData", PACK_MAP_ZONE_ENCODING_DATA_V22),
    PackFieldRef(PACK_FIELD_ARRAY, "collideData", PACK_MAP_ZONE_COLLIDE_DATA_V22),
    PackFieldRef(PACK_FIELD_ARRAY, "offsetData", PACK_SCHEMA_WORD),
    PackFieldRef(PACK_FIELD_ARRAY, "vertices", PACK_SCHEMA_FLOAT2),
    PackField(PACK_FIELD_WORD, "broadId"),
    PackField(PACK_FIELD_WSTRING, "reserved"),
    PackFieldEnd("PackMapZoneV22", 87),
};
inline constexpr PackFieldDef PACK_MAP_ZONES_V22[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "zoneDefArray", PACK_MAP_ZONE_DEF_V22),
    PackFieldRef(PACK_FIELD_ARRAY, "zoneArray", PACK_MAP_ZONE_V22),
    PackFieldRef(PACK_FIELD_INLINE, "broadPhase", PACK_MAP_ZONE_BROADPHASE),
    PackField(PACK_FIELD_WORD, "maxBroadId"),
    PackField(PACK_FIELD_WSTRING, "string"),
    PackFieldEnd("PackMapZonesV22", 30),
};
// The current records are checked one by one, as none of them comes from a template that another
// check could stand for.
PACK_SCHEMA_CHECK(PackMapZoneModelV22, PACK_MAP_ZONE_MODEL_V22);
PACK_SCHEMA_CHECK(PackMapZoneLayerDefV22, PACK_MAP_ZONE_LAYER_DEF_V22);
PACK_SCHEMA_CHECK(PackMapZonePageV10, PACK_MAP_ZONE_PAGE_V10);
PACK_SCHEMA_CHECK(PackMapZonePageTableV10, PACK_MAP_ZONE_PAGE_TABLE_V10);
PACK_SCHEMA_CHECK(PackMapZoneDefV22, PACK_MAP_ZONE_DEF_V22);
PACK_SCHEMA_CHECK(PackMapZoneEncodingDataV22, PACK_MAP_ZONE_ENCODING_DATA_V22);
PACK_SCHEMA_CHECK(PackMapZoneCollideDataV22, PACK_MAP_ZONE_COLLIDE_DATA_V22);
PACK_SCHEMA_CHECK(PackMapZoneV22, PACK_MAP_ZONE_V22);
PACK_SCHEMA_CHECK(PackMapZonesV22, PACK_MAP_ZONES_V22);
