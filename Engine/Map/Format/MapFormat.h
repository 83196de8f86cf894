#pragma once
// Map files and block files: pack files whose type names the project and the
// map type, and the chunks that the map modules read, at their current
// versions. Structs are the 64-bit in-memory layout of each chunk
// (PfSchema.h); the files keep the 32-bit layout.

#include <cstdint>

#include "Services/Packfile/Packfile.h"
#include "Services/Packfile/PfSchema.h"

// Chunk codes.
inline constexpr uint32_t MAP_CHUNK_PARM = PackFourCC("parm");
inline constexpr uint32_t MAP_CHUNK_BLOC = PackFourCC("bloc");
inline constexpr uint32_t MAP_CHUNK_AREA = PackFourCC("area");
inline constexpr uint32_t MAP_CHUNK_LAYE = PackFourCC("laye");
inline constexpr uint32_t MAP_CHUNK_SURF = PackFourCC("surf");
inline constexpr uint32_t MAP_CHUNK_MSN = PackFourCC("msn\0");
inline constexpr uint32_t MAP_CHUNK_EXP = PackFourCC("exp\0");
inline constexpr uint32_t MAP_CHUNK_PACK = PackFourCC("pack");

inline constexpr unsigned MAP_PARM_VERSION = 0;
inline constexpr unsigned MAP_BLOC_VERSION = 0;
inline constexpr unsigned MAP_AREA_VERSION = 4;
inline constexpr unsigned MAP_LAYE_VERSION = 0;
inline constexpr unsigned MAP_SURF_VERSION = 2;
inline constexpr unsigned MAP_MSN_VERSION = 2;
inline constexpr unsigned MAP_EXP_VERSION = 0;

// The expansion property the loader reads.
inline constexpr uint32_t MAP_EXPANSION_RENDER_FEATURE = 0xB00910EB;

#pragma pack(push, 1)
struct MapParam {
    float rect[4];  // x0, y0, x1, y1 in map space
    uint32_t flags;
    uint8_t guid[16];
};

struct PackMapBlockRecord {
    const char16_t* filename;
};
struct PackMapBlock {
    uint32_t blockDims[2];
    uint32_t blockRecordCount;
    PackMapBlockRecord* blockRecordArray;  // x + blockDims[0] * y
};

struct PackMapAreaPortalV4 {
    float position[3];
    float extents[3];
    float rotation[3];
};
struct PackMapAreaPolygonV4 {
    uint32_t pointCount;
    float (*points)[3];
    float height;
};
struct PackMapAreaVolumeV4 {
    uint32_t portalCount;
    PackMapAreaPortalV4* portals;
    float position[3];
    float extents[3];  // half sizes
    float pointInterior[3];
    float pointExterior[3];
};
struct PackMapAreaV4 {
    uint64_t token;
    uint8_t type;  // 0 polygon, 1 volume
    uint8_t floor;
    uint32_t flags;
    PackMapAreaPolygonV4 polygon;
    PackMapAreaVolumeV4 volume;
};
struct PackMapAreaToolV4 {
    const char16_t* annotation;
    float renderOffset;
};
struct PackMapAreasV4 {
    uint32_t areaCount;
    PackMapAreaV4* areas;
    uint32_t areaToolCount;
    PackMapAreaToolV4* areaTools;
};

struct PackMapLayerProp {
    uint64_t guid;
    uint32_t layerIdCount;
    uint32_t* layerIds;  // bit n of word n / 32: the prop is in layer n
};
struct PackMapLayer {
    uint32_t layerId;
    uint32_t metaDataCount;
    uint32_t (*metaData)[4];
};
struct PackMapLayers {
    uint32_t propCount;
    PackMapLayerProp* props;
    uint32_t layerCount;
    PackMapLayer* layers;
};

struct MapSurfaceAttribute {
    uint64_t Id;
    uint64_t Sound;
    uint32_t flags;
};
struct MapSurfaceAttributeTool {
    const char16_t* name;
    const char16_t* category;
    uint8_t color[4];
};
struct MapSurfaceOverride {
    uint64_t surfaceId;
    uint32_t bitArrayCount;
    uint32_t* bitArray;
};
struct MapSurfaceTerrainOverride {
    uint32_t chunkCoord[2];
    uint32_t overrideArrayCount;
    MapSurfaceOverride* overrideArray;
};
struct MapSurfacePropOverride {
    uint64_t propId;
    uint32_t overrideArrayCount;
    MapSurfaceOverride* overrideArray;
};
struct MapSurfaces {
    uint32_t attributeDataCount;
    MapSurfaceAttribute* attributeData;
    uint32_t toolDataCount;
    MapSurfaceAttributeTool* toolData;
    uint32_t terrainArrayCount;
    MapSurfaceTerrainOverride* terrainArray;
    uint32_t propArrayCount;
    MapSurfacePropOverride* propArray;
};

struct PackMapInterestPoint {
    float position[3];
    float forward[3];
    const char16_t* description;
};
struct PackMapMission {
    uint32_t interestPointCount;
    PackMapInterestPoint* interestPoint;
};

struct MapExpansionProperty {
    uint32_t type;
    uint64_t val;
    const char16_t* strVal;
};
struct MapExpansionProperties {
    uint32_t propertyCount;
    MapExpansionProperty* properties;
};
#pragma pack(pop)

inline constexpr PackFieldDef MAP_PARAM_V0[] = {
    PackField(PACK_FIELD_FLOAT4, "rect"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_GUID, "guid"),
    PackFieldEnd("MapParam", 36),
};
PACK_SCHEMA_CHECK(MapParam, MAP_PARAM_V0);

inline constexpr PackFieldDef PACK_MAP_BLOCK_RECORD_V0[] = {
    PackField(PACK_FIELD_FILEREF, "filename"),
    PackFieldEnd("PackMapBlockRecord", 4),
};
inline constexpr PackFieldDef PACK_MAP_BLOCK_V0[] = {
    PackField(PACK_FIELD_DWORD2, "blockDims"),
    PackFieldRef(PACK_FIELD_ARRAY, "blockRecordArray", PACK_MAP_BLOCK_RECORD_V0),
    PackFieldEnd("PackMapBlock", 16),
};
PACK_SCHEMA_CHECK(PackMapBlock, PACK_MAP_BLOCK_V0);

inline constexpr PackFieldDef PACK_MAP_AREA_PORTAL_V4[] = {
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT3, "extents"),
    PackField(PACK_FIELD_FLOAT3, "rotation"),
    PackFieldEnd("PackMapAreaPortalV4", 36),
};
inline constexpr PackFieldDef PACK_MAP_AREA_POLYGON_V4[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "points", PACK_SCHEMA_FLOAT3),
    PackField(PACK_FIELD_FLOAT, "height"),
    PackFieldEnd("PackMapAreaPolygonV4", 12),
};
inline constexpr PackFieldDef PACK_MAP_AREA_VOLUME_V4[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "portals", PACK_MAP_AREA_PORTAL_V4),
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT3, "extents"),
    PackField(PACK_FIELD_FLOAT3, "pointInterior"),
    PackField(PACK_FIELD_FLOAT3, "pointExterior"),
    PackFieldEnd("PackMapAreaVolumeV4", 56),
};
inline constexpr PackFieldDef PACK_MAP_AREA_V4[] = {
    PackField(PACK_FIELD_QWORD, "token"),
    PackField(PACK_FIELD_BYTE, "type"),
    PackField(PACK_FIELD_BYTE, "floor"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_INLINE, "polygon", PACK_MAP_AREA_POLYGON_V4),
    PackFieldRef(PACK_FIELD_INLINE, "volume", PACK_MAP_AREA_VOLUME_V4),
    PackFieldEnd("PackMapAreaV4", 82),
};
inline constexpr PackFieldDef PACK_MAP_AREA_TOOL_V4[] = {
    PackField(PACK_FIELD_WSTRING, "annotation"),
    PackField(PACK_FIELD_FLOAT, "renderOffset"),
    PackFieldEnd("PackMapAreaToolV4", 8),
};
inline constexpr PackFieldDef PACK_MAP_AREAS_V4[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "areas", PACK_MAP_AREA_V4),
    PackFieldRef(PACK_FIELD_ARRAY, "areaTools", PACK_MAP_AREA_TOOL_V4),
    PackFieldEnd("PackMapAreasV4", 16),
};
PACK_SCHEMA_CHECK(PackMapAreaV4, PACK_MAP_AREA_V4);
PACK_SCHEMA_CHECK(PackMapAreasV4, PACK_MAP_AREAS_V4);

inline constexpr PackFieldDef PACK_MAP_LAYER_PROP_V0[] = {
    PackField(PACK_FIELD_QWORD, "guid"),
    PackFieldRef(PACK_FIELD_ARRAY, "layerIds", PACK_SCHEMA_DWORD),
    PackFieldEnd("PackMapLayerProp", 16),
};
inline constexpr PackFieldDef PACK_MAP_LAYER_V0[] = {
    PackField(PACK_FIELD_DWORD, "layerId"),
    PackFieldRef(PACK_FIELD_ARRAY, "metaData", PACK_SCHEMA_DWORD4),
    PackFieldEnd("PackMapLayer", 12),
};
inline constexpr PackFieldDef PACK_MAP_LAYERS_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "props", PACK_MAP_LAYER_PROP_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "layers", PACK_MAP_LAYER_V0),
    PackFieldEnd("PackMapLayers", 16),
};
PACK_SCHEMA_CHECK(PackMapLayerProp, PACK_MAP_LAYER_PROP_V0);
PACK_SCHEMA_CHECK(PackMapLayer, PACK_MAP_LAYER_V0);
PACK_SCHEMA_CHECK(PackMapLayers, PACK_MAP_LAYERS_V0);

inline constexpr PackFieldDef MAP_SURFACE_ATTRIBUTE_V2[] = {
    PackField(PACK_FIELD_QWORD, "Id"),
    PackField(PACK_FIELD_QWORD, "Sound"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldEnd("MapSurfaceAttribute", 20),
};
inline constexpr PackFieldDef MAP_SURFACE_ATTRIBUTE_TOOL_V2[] = {
    PackField(PACK_FIELD_WSTRING, "name"),
    PackField(PACK_FIELD_WSTRING, "category"),
    PackField(PACK_FIELD_BYTE4, "color"),
    PackFieldEnd("MapSurfaceAttributeTool", 12),
};
inline constexpr PackFieldDef MAP_SURFACE_OVERRIDE_V2[] = {
    PackField(PACK_FIELD_QWORD, "surfaceId"),
    PackFieldRef(PACK_FIELD_ARRAY, "bitArray", PACK_SCHEMA_DWORD),
    PackFieldEnd("MapSurfaceOverride", 16),
};
inline constexpr PackFieldDef MAP_SURFACE_TERRAIN_OVERRIDE_V2[] = {
    PackField(PACK_FIELD_DWORD2, "chunkCoord"),
    PackFieldRef(PACK_FIELD_ARRAY, "overrideArray", MAP_SURFACE_OVERRIDE_V2),
    PackFieldEnd("MapSurfaceTerrainOverride", 16),
};
inline constexpr PackFieldDef MAP_SURFACE_PROP_OVERRIDE_V2[] = {
    PackField(PACK_FIELD_QWORD, "propId"),
    PackFieldRef(PACK_FIELD_ARRAY, "overrideArray", MAP_SURFACE_OVERRIDE_V2),
    PackFieldEnd("MapSurfacePropOverride", 16),
};
inline constexpr PackFieldDef MAP_SURFACES_V2[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "attributeData", MAP_SURFACE_ATTRIBUTE_V2),
    PackFieldRef(PACK_FIELD_ARRAY, "toolData", MAP_SURFACE_ATTRIBUTE_TOOL_V2),
    PackFieldRef(PACK_FIELD_ARRAY, "terrainArray", MAP_SURFACE_TERRAIN_OVERRIDE_V2),
    PackFieldRef(PACK_FIELD_ARRAY, "propArray", MAP_SURFACE_PROP_OVERRIDE_V2),
    PackFieldEnd("MapSurfaces", 32),
};
PACK_SCHEMA_CHECK(MapSurfaceAttribute, MAP_SURFACE_ATTRIBUTE_V2);
PACK_SCHEMA_CHECK(MapSurfaces, MAP_SURFACES_V2);

inline constexpr PackFieldDef PACK_MAP_INTEREST_POINT_V2[] = {
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT3, "forward"),
    PackField(PACK_FIELD_WSTRING, "description"),
    PackFieldEnd("PackMapInterestPoint", 28),
};
inline constexpr PackFieldDef PACK_MAP_MISSION_V2[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "interestPoint", PACK_MAP_INTEREST_POINT_V2),
    PackFieldEnd("MapMission", 8),
};
PACK_SCHEMA_CHECK(PackMapInterestPoint, PACK_MAP_INTEREST_POINT_V2);
PACK_SCHEMA_CHECK(PackMapMission, PACK_MAP_MISSION_V2);

inline constexpr PackFieldDef MAP_EXPANSION_PROPERTY_V0[] = {
    PackField(PACK_FIELD_DWORD, "type"),
    PackField(PACK_FIELD_QWORD, "val"),
    PackField(PACK_FIELD_FILEREF, "strVal"),
    PackFieldEnd("MapExpansionProperty", 16),
};
inline constexpr PackFieldDef MAP_EXPANSION_PROPERTIES_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "properties", MAP_EXPANSION_PROPERTY_V0),
    PackFieldEnd("MapExpansionProperties", 8),
};
PACK_SCHEMA_CHECK(MapExpansionProperties, MAP_EXPANSION_PROPERTIES_V0);

// File kinds. A map file's type is three letters of project ("map" 0,
// "ngm" 1) and a map-type letter ('r', 'c', 's', 'p' for 0 to 3); a block
// file's is "blk" or "ngb" and 'r', 'c', 's'.
uint32_t MapFileType(unsigned mapType, unsigned project);
unsigned MapFileProject(uint32_t fileType);  // MAP_PROJECT_NONE when unknown
unsigned MapFileMapType(uint32_t fileType);  // MAP_TYPE_NONE when unknown
// True when the image is a pack file whose map type is the expected one;
// outProject gets the project of its type (also on a mismatch).
bool MapFileKindMatches(unsigned expectedMapType, uint32_t imageBytes, const void* image, unsigned* outProject);
uint32_t BlockFileType(unsigned blockType, unsigned project);
unsigned BlockFileProject(uint32_t fileType);
unsigned BlockFileBlockType(uint32_t fileType);

// The chunk list of a map type (the version tables of the chunks it holds).
const PackFilter* MapChunkFilters(unsigned mapType, unsigned* outCount);
// The chunk list of a map's shadow file ('shad' alone).
const PackFilter* MapShadowFileFilters(unsigned* outCount);
// Brings the map type's chunks to their current versions.
void MapPrepareChunks(IPackFile* pack, unsigned mapType, const char16_t* mapName);

// The chunk at the version its reader expects, or null (logged when the
// chunk is there at another version, as in a pack whose chunks were not
// prepared, or is shorter than its root struct). Unlock with UnlockChunk.
const void* MapLockChunk(IPackFile* pack, uint32_t code, unsigned version, size_t rootBytes);
