#pragma once
// Chunks of the collision, physics and shadow data ('havk', 'phys', 'pnvm',
// 'shad', 'shex'): the current collision and shadow chunks in full, and of
// the others and of old versions the fields that their upgrades carry or
// rewrite, at every version those upgrades name, so that old files reach the
// current layouts.

#include <cstdint>

#include "Services/Packfile/PfSchema.h"

inline constexpr uint32_t MAP_CHUNK_HAVK = PackFourCC("havk");
inline constexpr uint32_t MAP_CHUNK_PHYS = PackFourCC("phys");
inline constexpr uint32_t MAP_CHUNK_PNVM = PackFourCC("pnvm");
inline constexpr uint32_t MAP_CHUNK_SHAD = PackFourCC("shad");
inline constexpr uint32_t MAP_CHUNK_SHEX = PackFourCC("shex");
// The file a map's shadow moves into when the map is prepared for the
// client: a pack of this type whose only chunk is 'shad', named after the
// map with this extension.
inline constexpr uint32_t MAP_SHADOW_FILE_TYPE = PackFourCC("mpsd");
inline constexpr char16_t MAP_SHADOW_FILE_EXTENSION[] = u".tmap2Shadow";
inline constexpr unsigned MAP_HAVK_VERSION = 14;
inline constexpr unsigned MAP_PHYS_VERSION = 10;
inline constexpr unsigned MAP_PNVM_VERSION = 2;
inline constexpr unsigned MAP_SHAD_VERSION = 1;
inline constexpr unsigned MAP_SHEX_VERSION = 1;

// A mesh reference of a geometry that names no mesh.
inline constexpr uint32_t MAP_COLLIDE_NO_MESH = 0xFFFFFFFF;

// The scene file an old physics object's data moves into: file type and
// its two chunks with their versions.
inline constexpr uint32_t MAP_SCENE_FILE_TYPE = PackFourCC("SCEN");
inline constexpr uint32_t MAP_SCENE_CHUNK_GAME = PackFourCC("VARA");
inline constexpr uint32_t MAP_SCENE_CHUNK_PHYS = PackFourCC("PHYS");
inline constexpr unsigned MAP_SCENE_GAME_VERSION = 6;
inline constexpr unsigned MAP_SCENE_PHYS_VERSION = 7;

inline constexpr unsigned MAP_SHADOW_BYTES = 148;
inline constexpr unsigned MAP_SHADOW_V0_BYTES = 112;
// Tiles hold 64 x 64 texels; compressed tiles unpack to the two floats
// min and max and one 16-bit value a texel.
inline constexpr unsigned MAP_SHADOW_TILE_TEXELS = 64;
inline constexpr unsigned MAP_SHADOW_TILE_RAW_BYTES = 8 + 2 * 64 * 64;
inline constexpr unsigned MAP_PHYS_NAV_MESH_BYTES = 40;

#pragma pack(push, 1)
// 'havk' before version 8: meshes find their cooked query code through a
// size entry that indexes the chunk's code table.
struct PackMapCollideMoppV7 {
    uint32_t cookedDataCount;
    uint8_t* cookedData;
};
struct PackMapCollideMeshSizeV7 {
    float scale;
    uint32_t moppCodeIndex;
};
struct PackMapCollideMeshRefV7 {
    uint32_t sequence;
    uint32_t meshIndex;
};
struct PackMapCollideGeometryV7 {
    float quantizedExtents[3];
    uint32_t meshRefCount;
    PackMapCollideMeshRefV7* meshRefs;
};
struct PackMapCollideMeshV7 {
    uint32_t indexCount;
    uint16_t* indices;
    uint32_t vertexCount;
    float (*vertices)[3];
    uint32_t surfaceCount;
    uint32_t* surfaces;
    uint32_t sizeCount;
    PackMapCollideMeshSizeV7* sizes;
};
struct PackMapCollideV7 {
    float boundsMin[3];
    float boundsMax[3];
    uint32_t meshCount;
    PackMapCollideMeshV7* meshes;
    uint32_t moppCodeCount;
    PackMapCollideMoppV7* moppCodes;
    uint32_t geometryCount;
    PackMapCollideGeometryV7* geometries;
};
// Versions 8 to 12: every mesh holds its own code.
struct PackMapCollideMeshV8 {
    uint32_t indexCount;
    uint16_t* indices;
    uint32_t vertexCount;
    float (*vertices)[3];
    uint32_t surfaceCount;
    uint32_t* surfaces;
    float moppCodeScale;
    uint32_t moppCodeDataCount;
    uint8_t* moppCodeData;
};
struct PackMapCollideV8 {
    float boundsMin[3];
    float boundsMax[3];
    uint32_t meshCount;
    PackMapCollideMeshV8* meshes;
    uint32_t geometryCount;
    PackMapCollideGeometryV7* geometries;
};
// Version 13: collisions, and geometries that list animations.
struct PackMapCollisionV13 {
    uint32_t indexCount;
    uint16_t* indices;
    uint32_t vertexCount;
    float (*vertices)[3];
    uint32_t surfaceCount;
    uint32_t* surfaces;
    uint32_t moppCodeDataCount;
    uint8_t* moppCodeData;
};
struct PackMapCollideGeometryV13 {
    float quantizedExtents[3];
    uint32_t animationCount;
    uint32_t* animations;
};
struct PackMapCollideAnimationV13 {
    uint32_t sequence;
    uint32_t collisionIndexCount;
    uint32_t* collisionIndices;
    uint32_t blockerIndexCount;
    uint32_t* blockerIndices;
};
template <class Collision>
struct PackMapCollideAnimated {
    float boundsMin[3];
    float boundsMax[3];
    uint32_t collisionCount;
    Collision* collisions;
    uint32_t geometryCount;
    PackMapCollideGeometryV13* geometries;
    uint32_t animationCount;
    PackMapCollideAnimationV13* animations;
};
using PackMapCollideV13 = PackMapCollideAnimated<PackMapCollisionV13>;
// Version 14: the code becomes a struct; navigation meshes join.
struct PackMapCollideMoppDataV14 {
    uint32_t moppDataCount;
    uint8_t* moppData;
};
struct PackMapCollisionV14 {
    uint32_t indexCount;
    uint16_t* indices;
    uint32_t vertexCount;
    float (*vertices)[3];
    uint32_t surfaceCount;
    uint32_t* surfaces;
    PackMapCollideMoppDataV14 moppCodeData;
};
// The static collision content of the map: blockers (vertex lists that add
// no collision) and the obstacle, prop and zone records that place
// geometries. Old versions had none of these; their upgrades leave them empty.
struct PackMapCollideBlockerV14 {
    uint32_t vertexCount;
    float (*vertices)[3];
};
struct PackMapCollideModelObsV14 {
    float translate[3];
    uint32_t geometryIndex;
};
// A map prop whose collision is more than one shape keeps the further
// shapes as collision props of its own key plus a multiple of this step
// (key + step, key + 2 step, ...; at most MAP_COLLIDE_PROP_PARTS_MAX in
// all), so that what takes the prop's collision can find every part.
constexpr uint64_t MAP_COLLIDE_PROP_PART_STEP = 0x1000;
constexpr unsigned MAP_COLLIDE_PROP_PARTS_MAX = 8;
struct PackMapCollideModelPropV14 {
    uint64_t token;
    uint64_t sequence;
    float scale;
    float translate[3];
    float rotate[3];
    uint32_t geometryIndex;
};
struct PackMapCollideModelZoneV14 {
    float scale;
    float translate[3];
    float rotate[3];
    uint32_t geometryIndex;
};
struct PackMapCollideV14 : PackMapCollideAnimated<PackMapCollisionV14> {
    uint32_t navMeshCount;
    uint8_t* navMeshes;
    uint32_t blockerCount;
    PackMapCollideBlockerV14* blockers;
    uint32_t obsModelCount;
    PackMapCollideModelObsV14* obsModels;
    uint32_t propModelCount;
    PackMapCollideModelPropV14* propModels;
    uint32_t zoneModelCount;
    PackMapCollideModelZoneV14* zoneModels;
};

// 'phys' before version 7: nothing of it survives version 6.
struct PackMapPhysicsV0 {
    uint32_t zoneModelCount;
    uint8_t* zoneModelArray;
};
// Versions 7 and 8: objects carry game and physics data of their own.
struct PackMapPhysicsObjectV7 {
    uint32_t gameDataCount;
    uint8_t* gameData;
    uint32_t physicsDataCount;
    uint8_t* physicsData;
};
// From version 9 on an object's data is a scene file.
struct PackMapPhysicsObjectV9 {
    uint32_t sceneFileCount;
    uint8_t* sceneFilePtr;
};
template <class Object>
struct PackMapPhysicsBlock {
    uint32_t objectCount;
    Object* objects;
};
template <class Object>
struct PackMapPhysics {
    uint32_t blockCount;
    PackMapPhysicsBlock<Object>* blocks;
};
// One chunk of a scene file: the bytes as they stood in the object.
struct PackMapSceneBytes {
    uint32_t dataCount;
    uint8_t* data;
};

struct PackMapPhysicsNavMesh {
    uint8_t mesh[MAP_PHYS_NAV_MESH_BYTES];
};
// One tile of the baked shadow: mode 0 one float for the whole tile, modes
// 1 and 2 the compressed values (absolute, or differences in row order).
struct PackMapShadowTile {
    uint32_t compressionMode;
    uint32_t byteCount;
    uint8_t* bytes;
};
// The baked sun shadow of the whole map: its size and tile size in texels,
// the tiles row by row, the world-to-shadow projection (four columns of
// four), the world ranges of its axes and depth, and the sun camera.
struct PackMapShadow {
    uint32_t shadowDims[2];
    uint32_t tileDims[2];
    uint32_t tileCount;
    PackMapShadowTile* tiles;
    float worldToShadow[16];
    float s[2];
    float t[2];
    float u[2];
    float shadowEye[3];
    float shadowDir[3];
    float shadowUp[3];
};
struct PackMapShadowV0 {
    uint32_t shadowDims[2];
    uint32_t tileDims[2];
    uint32_t tileCount;
    PackMapShadowTile* tiles;
    float worldToShadow[16];
    float s[2];
    float t[2];
    float u[2];
};
// A map whose shadow lives in its side file: the file and the shadow's size.
struct PackMapShadowExt {
    const char16_t* filename;
    uint32_t shadowDims[2];
};
#pragma pack(pop)

inline constexpr PackFieldDef PACK_MAP_COLLIDE_MOPP_V7[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "cookedData", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackMapCollideMoppV7", 8),
};
inline constexpr PackFieldDef PACK_MAP_COLLIDE_MESH_SIZE_V7[] = {
    PackField(PACK_FIELD_FLOAT, "scale"),
    PackField(PACK_FIELD_DWORD, "moppCodeIndex"),
    PackFieldEnd("PackMapCollideMeshSizeV7", 8),
};
inline constexpr PackFieldDef PACK_MAP_COLLIDE_MESH_REF_V7[] = {
    PackField(PACK_FIELD_DWORD, "sequence"),
    PackField(PACK_FIELD_DWORD, "meshIndex"),
    PackFieldEnd("PackMapCollideMeshRefV7", 8),
};
inline constexpr PackFieldDef PACK_MAP_COLLIDE_GEOMETRY_V7[] = {
    PackField(PACK_FIELD_FLOAT3, "quantizedExtents"),
    PackFieldRef(PACK_FIELD_ARRAY, "meshRefs", PACK_MAP_COLLIDE_MESH_REF_V7),
    PackFieldEnd("PackMapCollideGeometryV7", 20),
};
inline constexpr PackFieldDef PACK_MAP_COLLIDE_MESH_V7[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "indices", PACK_SCHEMA_WORD),
    PackFieldRef(PACK_FIELD_ARRAY, "vertices", PACK_SCHEMA_FLOAT3),
    PackFieldRef(PACK_FIELD_ARRAY, "surfaces", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "sizes", PACK_MAP_COLLIDE_MESH_SIZE_V7),
    PackFieldEnd("PackMapCollideMeshV7", 32),
};
inline constexpr PackFieldDef PACK_MAP_COLLIDE_V7[] = {
    PackField(PACK_FIELD_FLOAT3, "boundsMin"),
    PackField(PACK_FIELD_FLOAT3, "boundsMax"),
    PackFieldRef(PACK_FIELD_ARRAY, "meshes", PACK_MAP_COLLIDE_MESH_V7),
    PackFieldRef(PACK_FIELD_ARRAY, "moppCodes", PACK_MAP_COLLIDE_MOPP_V7),
    PackFieldRef(PACK_FIELD_ARRAY, "geometries", PACK_MAP_COLLIDE_GEOMETRY_V7),
    PackFieldEnd("PackMapCollideV7", 48),
};
inline constexpr PackFieldDef PACK_MAP_COLLIDE_MESH_V8[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "indices", PACK_SCHEMA_WORD),
    PackFieldRef(PACK_FIELD_ARRAY, "vertices", PACK_SCHEMA_FLOAT3),
    PackFieldRef(PACK_FIELD_ARRAY, "surfaces", PACK_SCHEMA_DWORD),
    PackField(PACK_FIELD_FLOAT, "moppCodeScale"),
    PackFieldRef(PACK_FIELD_ARRAY, "moppCodeData", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackMapCollideMeshV8", 36),
};
inline constexpr PackFieldDef PACK_MAP_COLLIDE_V8[] = {
    PackField(PACK_FIELD_FLOAT3, "boundsMin"),
    PackField(PACK_FIELD_FLOAT3, "boundsMax"),
    PackFieldRef(PACK_FIELD_ARRAY, "meshes", PACK_MAP_COLLIDE_MESH_V8),
    PackFieldRef(PACK_FIELD_ARRAY, "geometries", PACK_MAP_COLLIDE_GEOMETRY_V7),
    PackFieldEnd("PackMapCollideV8", 40),
};
inline constexpr PackFieldDef PACK_MAP_COLLISION_V13[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "indices", PACK_SCHEMA_WORD),
    PackFieldRef(PACK_FIELD_ARRAY, "vertices", PACK_SCHEMA_FLOAT3),
    PackFieldRef(PACK_FIELD_ARRAY, "surfaces", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "moppCodeData", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackMapCollisionV13", 32),
};
inline constexpr PackFieldDef PACK_MAP_COLLIDE_GEOMETRY_V13[] = {
    PackField(PACK_FIELD_FLOAT3, "quantizedExtents"),
    PackFieldRef(PACK_FIELD_ARRAY, "animations", PACK_SCHEMA_DWORD),
    PackFieldEnd("PackMapCollideGeometryV13", 20),
};
inline constexpr PackFieldDef PACK_MAP_COLLIDE_ANIMATION_V13[] = {
    PackField(PACK_FIELD_DWORD, "sequence"),
    PackFieldRef(PACK_FIELD_ARRAY, "collisionIndices", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "blockerIndices", PACK_SCHEMA_DWORD),
    PackFieldEnd("PackMapCollideAnimationV13", 20),
};
inline constexpr PackFieldDef PACK_MAP_COLLIDE_V13[] = {
    PackField(PACK_FIELD_FLOAT3, "boundsMin"),
    PackField(PACK_FIELD_FLOAT3, "boundsMax"),
    PackFieldRef(PACK_FIELD_ARRAY, "collisions", PACK_MAP_COLLISION_V13),
    PackFieldRef(PACK_FIELD_ARRAY, "geometries", PACK_MAP_COLLIDE_GEOMETRY_V13),
    PackFieldRef(PACK_FIELD_ARRAY, "animations", PACK_MAP_COLLIDE_ANIMATION_V13),
    PackFieldEnd("PackMapCollideV13", 48),
};
inline constexpr PackFieldDef PACK_MAP_COLLIDE_MOPP_DATA_V14[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "moppData", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackMapCollideMoppDataV14", 8),
};
inline constexpr PackFieldDef PACK_MAP_COLLISION_V14[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "indices", PACK_SCHEMA_WORD),
    PackFieldRef(PACK_FIELD_ARRAY, "vertices", PACK_SCHEMA_FLOAT3),
    PackFieldRef(PACK_FIELD_ARRAY, "surfaces", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_INLINE, "moppCodeData", PACK_MAP_COLLIDE_MOPP_DATA_V14),
    PackFieldEnd("PackMapCollisionV14", 32),
};
inline constexpr PackFieldDef PACK_MAP_COLLIDE_BLOCKER_V14[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "vertices", PACK_SCHEMA_FLOAT3),
    PackFieldEnd("PackMapCollideBlockerV14", 8),
};
inline constexpr PackFieldDef PACK_MAP_COLLIDE_MODEL_OBS_V14[] = {
    PackField(PACK_FIELD_FLOAT3, "translate"),
    PackField(PACK_FIELD_DWORD, "geometryIndex"),
    PackFieldEnd("PackMapCollideModelObsV14", 16),
};
inline constexpr PackFieldDef PACK_MAP_COLLIDE_MODEL_PROP_V14[] = {
    PackField(PACK_FIELD_QWORD, "token"),
    PackField(PACK_FIELD_QWORD, "sequence"),
    PackField(PACK_FIELD_FLOAT, "scale"),
    PackField(PACK_FIELD_FLOAT3, "translate"),
    PackField(PACK_FIELD_FLOAT3, "rotate"),
    PackField(PACK_FIELD_DWORD, "geometryIndex"),
    PackFieldEnd("PackMapCollideModelPropV14", 48),
};
inline constexpr PackFieldDef PACK_MAP_COLLIDE_MODEL_ZONE_V14[] = {
    PackField(PACK_FIELD_FLOAT, "scale"),
    PackField(PACK_FIELD_FLOAT3, "translate"),
    PackField(PACK_FIELD_FLOAT3, "rotate"),
    PackField(PACK_FIELD_DWORD, "geometryIndex"),
    PackFieldEnd("PackMapCollideModelZoneV14", 32),
};
inline constexpr PackFieldDef PACK_MAP_COLLIDE_V14[] = {
    PackField(PACK_FIELD_FLOAT3, "boundsMin"),
    PackField(PACK_FIELD_FLOAT3, "boundsMax"),
    PackFieldRef(PACK_FIELD_ARRAY, "collisions", PACK_MAP_COLLISION_V14),
    PackFieldRef(PACK_FIELD_ARRAY, "geometries", PACK_MAP_COLLIDE_GEOMETRY_V13),
    PackFieldRef(PACK_FIELD_ARRAY, "animations", PACK_MAP_COLLIDE_ANIMATION_V13),
    PackFieldRef(PACK_FIELD_ARRAY, "navMeshes", PACK_SCHEMA_BYTE),
    PackFieldRef(PACK_FIELD_ARRAY, "blockers", PACK_MAP_COLLIDE_BLOCKER_V14),
    PackFieldRef(PACK_FIELD_ARRAY, "obsModels", PACK_MAP_COLLIDE_MODEL_OBS_V14),
    PackFieldRef(PACK_FIELD_ARRAY, "propModels", PACK_MAP_COLLIDE_MODEL_PROP_V14),
    PackFieldRef(PACK_FIELD_ARRAY, "zoneModels", PACK_MAP_COLLIDE_MODEL_ZONE_V14),
    PackFieldEnd("PackMapCollideV14", 88),
};
PACK_SCHEMA_CHECK(PackMapCollideMoppV7, PACK_MAP_COLLIDE_MOPP_V7);
PACK_SCHEMA_CHECK(PackMapCollideMeshSizeV7, PACK_MAP_COLLIDE_MESH_SIZE_V7);
PACK_SCHEMA_CHECK(PackMapCollideMeshRefV7, PACK_MAP_COLLIDE_MESH_REF_V7);
PACK_SCHEMA_CHECK(PackMapCollideGeometryV7, PACK_MAP_COLLIDE_GEOMETRY_V7);
PACK_SCHEMA_CHECK(PackMapCollideMeshV7, PACK_MAP_COLLIDE_MESH_V7);
PACK_SCHEMA_CHECK(PackMapCollideV7, PACK_MAP_COLLIDE_V7);
PACK_SCHEMA_CHECK(PackMapCollideMeshV8, PACK_MAP_COLLIDE_MESH_V8);
PACK_SCHEMA_CHECK(PackMapCollideV8, PACK_MAP_COLLIDE_V8);
PACK_SCHEMA_CHECK(PackMapCollisionV13, PACK_MAP_COLLISION_V13);
PACK_SCHEMA_CHECK(PackMapCollideGeometryV13, PACK_MAP_COLLIDE_GEOMETRY_V13);
PACK_SCHEMA_CHECK(PackMapCollideAnimationV13, PACK_MAP_COLLIDE_ANIMATION_V13);
PACK_SCHEMA_CHECK(PackMapCollideV13, PACK_MAP_COLLIDE_V13);
PACK_SCHEMA_CHECK(PackMapCollisionV14, PACK_MAP_COLLISION_V14);
PACK_SCHEMA_CHECK(PackMapCollideBlockerV14, PACK_MAP_COLLIDE_BLOCKER_V14);
PACK_SCHEMA_CHECK(PackMapCollideModelObsV14, PACK_MAP_COLLIDE_MODEL_OBS_V14);
PACK_SCHEMA_CHECK(PackMapCollideModelPropV14, PACK_MAP_COLLIDE_MODEL_PROP_V14);
PACK_SCHEMA_CHECK(PackMapCollideModelZoneV14, PACK_MAP_COLLIDE_MODEL_ZONE_V14);
PACK_SCHEMA_CHECK(PackMapCollideV14, PACK_MAP_COLLIDE_V14);

inline constexpr PackFieldDef PACK_MAP_PHYSICS_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "zoneModelArray", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackMapPhysicsV0", 8),
};
inline constexpr PackFieldDef PACK_MAP_PHYSICS_OBJECT_V7[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "gameData", PACK_SCHEMA_BYTE),
    PackFieldRef(PACK_FIELD_ARRAY, "physicsData", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackMapPhysicsObjectV7", 16),
};
inline constexpr PackFieldDef PACK_MAP_PHYSICS_BLOCK_V7[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "objects", PACK_MAP_PHYSICS_OBJECT_V7),
    PackFieldEnd("PackMapPhysicsBlockV7", 8),
};
inline constexpr PackFieldDef PACK_MAP_PHYSICS_V7[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "blocks", PACK_MAP_PHYSICS_BLOCK_V7),
    PackFieldEnd("PackMapPhysicsV7", 8),
};
inline constexpr PackFieldDef PACK_MAP_PHYSICS_OBJECT_V9[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "sceneFilePtr", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackMapPhysicsObjectV9", 8),
};
inline constexpr PackFieldDef PACK_MAP_PHYSICS_BLOCK_V9[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "objects", PACK_MAP_PHYSICS_OBJECT_V9),
    PackFieldEnd("PackMapPhysicsBlockV9", 8),
};
inline constexpr PackFieldDef PACK_MAP_PHYSICS_V9[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "blocks", PACK_MAP_PHYSICS_BLOCK_V9),
    PackFieldEnd("PackMapPhysicsV9", 8),
};
inline constexpr PackFieldDef PACK_MAP_SCENE_BYTES[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "data", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackMapSceneBytes", 8),
};
PACK_SCHEMA_CHECK(PackMapPhysicsV0, PACK_MAP_PHYSICS_V0);
PACK_SCHEMA_CHECK(PackMapPhysicsObjectV7, PACK_MAP_PHYSICS_OBJECT_V7);
PACK_SCHEMA_CHECK(PackMapPhysicsBlock<PackMapPhysicsObjectV7>, PACK_MAP_PHYSICS_BLOCK_V7);
PACK_SCHEMA_CHECK(PackMapPhysics<PackMapPhysicsObjectV7>, PACK_MAP_PHYSICS_V7);
PACK_SCHEMA_CHECK(PackMapPhysicsObjectV9, PACK_MAP_PHYSICS_OBJECT_V9);
PACK_SCHEMA_CHECK(PackMapPhysicsBlock<PackMapPhysicsObjectV9>, PACK_MAP_PHYSICS_BLOCK_V9);
PACK_SCHEMA_CHECK(PackMapPhysics<PackMapPhysicsObjectV9>, PACK_MAP_PHYSICS_V9);
PACK_SCHEMA_CHECK(PackMapSceneBytes, PACK_MAP_SCENE_BYTES);

inline constexpr PackFieldDef PACK_MAP_PHYSICS_NAV_MESH[] = {
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "mesh", PACK_SCHEMA_BYTE, MAP_PHYS_NAV_MESH_BYTES),
    PackFieldEnd("PackMapPhysicsNavMesh", MAP_PHYS_NAV_MESH_BYTES),
};
inline constexpr PackFieldDef PACK_MAP_SHADOW_TILE[] = {
    PackField(PACK_FIELD_DWORD, "compressionMode"),
    PackFieldRef(PACK_FIELD_ARRAY, "bytes", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackMapShadowTile", 12),
};
inline constexpr PackFieldDef PACK_MAP_SHADOW_V0[] = {
    PackField(PACK_FIELD_DWORD2, "shadowDims"),
    PackField(PACK_FIELD_DWORD2, "tileDims"),
    PackFieldRef(PACK_FIELD_ARRAY, "tiles", PACK_MAP_SHADOW_TILE),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "worldToShadow", PACK_SCHEMA_FLOAT, 16),
    PackField(PACK_FIELD_FLOAT2, "s"),
    PackField(PACK_FIELD_FLOAT2, "t"),
    PackField(PACK_FIELD_FLOAT2, "u"),
    PackFieldEnd("PackMapShadow", MAP_SHADOW_V0_BYTES),
};
inline constexpr PackFieldDef PACK_MAP_SHADOW[] = {
    PackField(PACK_FIELD_DWORD2, "shadowDims"),
    PackField(PACK_FIELD_DWORD2, "tileDims"),
    PackFieldRef(PACK_FIELD_ARRAY, "tiles", PACK_MAP_SHADOW_TILE),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "worldToShadow", PACK_SCHEMA_FLOAT, 16),
    PackField(PACK_FIELD_FLOAT2, "s"),
    PackField(PACK_FIELD_FLOAT2, "t"),
    PackField(PACK_FIELD_FLOAT2, "u"),
    PackField(PACK_FIELD_FLOAT3, "shadowEye"),
    PackField(PACK_FIELD_FLOAT3, "shadowDir"),
    PackField(PACK_FIELD_FLOAT3, "shadowUp"),
    PackFieldEnd("PackMapShadow", MAP_SHADOW_BYTES),
};
inline constexpr PackFieldDef PACK_MAP_SHADOW_EXT[] = {
    PackField(PACK_FIELD_FILEREF, "filename"),
    PackField(PACK_FIELD_DWORD2, "shadowDims"),
    PackFieldEnd("PackMapShadowExt", 12),
};
PACK_SCHEMA_CHECK(PackMapPhysicsNavMesh, PACK_MAP_PHYSICS_NAV_MESH);
PACK_SCHEMA_CHECK(PackMapShadowTile, PACK_MAP_SHADOW_TILE);
PACK_SCHEMA_CHECK(PackMapShadowV0, PACK_MAP_SHADOW_V0);
PACK_SCHEMA_CHECK(PackMapShadow, PACK_MAP_SHADOW);
PACK_SCHEMA_CHECK(PackMapShadowExt, PACK_MAP_SHADOW_EXT);
