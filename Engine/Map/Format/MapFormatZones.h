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
struct PackMapZoneModelV17 {
    uint32_t flags;
    uint8_t zOffsets[2];
};
// Layers: the colour ranges come at 17 (three pairs), grow to four at 18,
// shrink to three beside a scale jitter at 19 and are four again at 20.
template <class Model>
struct PackMapZoneLayerV14 {
    uint32_t layerFlags;
    uint32_t modelCount;
    Model* modelArray;
    Model* subModel;
};
template <unsigned Pairs>
struct PackMapZoneLayerV17 {
    uint32_t layerFlags;
    uint32_t modelCount;
    PackMapZoneModelV17* modelArray;
    PackMapZoneModelV17* subModel;
    float hslRanges[Pairs][2];
};
template <unsigned Pairs>
struct PackMapZoneLayerV19 {
    uint32_t layerFlags;
    uint32_t modelCount;
    PackMapZoneModelV17* modelArray;
    PackMapZoneModelV17* subModel;
    float hslRanges[Pairs][2];
    float instanceScaleJitter;
};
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
    uint32_t broadId;
};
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

inline constexpr PackFieldDef PACK_MAP_ZONE_MODEL_V14[] = {
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldEnd("PackMapZoneModelV14", 4),
};
inline constexpr PackFieldDef PACK_MAP_ZONE_MODEL_V17[] = {
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "zOffsets", PACK_SCHEMA_BYTE, 2),
    PackFieldEnd("PackMapZoneModelV17", 6),
};
inline constexpr PackFieldDef PACK_MAP_ZONE_LAYER_V14[] = {
    PackField(PACK_FIELD_DWORD, "layerFlags"),
    PackFieldRef(PACK_FIELD_ARRAY, "modelArray", PACK_MAP_ZONE_MODEL_V14),
    PackFieldRef(PACK_FIELD_PTR, "subModel", PACK_MAP_ZONE_MODEL_V14),
    PackFieldEnd("PackMapZoneLayerV14", 16),
};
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
#define VL_ZONE_DEF_SCHEMA(name, layer, text)                              \
    inline constexpr PackFieldDef name[] = {                               \
        PackField(PACK_FIELD_DWORD, "token"),                              \
        PackFieldRef(PACK_FIELD_ARRAY, "layerDefArray", layer),            \
        PackFieldEnd(text, 12),                                            \
    }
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
    PackField(PACK_FIELD_DWORD, "broadId"),
    PackFieldEnd("PackMapZoneV15", 20),
};
inline constexpr PackFieldDef PACK_MAP_ZONE_BROADPHASE[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "broadphaseData", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackBroadphaseType", 8),
};
inline constexpr PackFieldDef PACK_MAP_ZONES_V14[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "zoneDefArray", PACK_MAP_ZONE_DEF_V14),
    PackFieldRef(PACK_FIELD_ARRAY, "zoneArray", PACK_MAP_ZONE_V14),
    PackFieldEnd("PackMapZonesV14", 16),
};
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
PACK_SCHEMA_CHECK(PackMapZoneLayerV15, PACK_MAP_ZONE_LAYER_V14);
PACK_SCHEMA_CHECK(PackMapZoneLayerV17<3>, PACK_MAP_ZONE_LAYER_V17);
PACK_SCHEMA_CHECK(PackMapZoneLayerV18, PACK_MAP_ZONE_LAYER_V18);
PACK_SCHEMA_CHECK(PackMapZoneLayerV19<3>, PACK_MAP_ZONE_LAYER_V19);
PACK_SCHEMA_CHECK(PackMapZoneLayerV20, PACK_MAP_ZONE_LAYER_V20);
PACK_SCHEMA_CHECK(PackMapZoneDef<PackMapZoneLayerV20>, PACK_MAP_ZONE_DEF_V20);
PACK_SCHEMA_CHECK(PackMapZoneV15, PACK_MAP_ZONE_V15);
PACK_SCHEMA_CHECK(PackMapZonesV14, PACK_MAP_ZONES_V14);
PACK_SCHEMA_CHECK(PackMapZonesV20, PACK_MAP_ZONES_V20);
