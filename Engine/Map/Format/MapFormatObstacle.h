#pragma once
// The obstacle chunk 'obs' of maps of type 0: editor-placed blocking volumes,
// each a bottom ring and a top ring of vertices of the same count. Versions 0
// to 2 differ only by fields at the end of a record (1 adds the editor name,
// 2 the surface type); the pack reader converts them.

#include <cstdint>

#include "Services/Packfile/Packfile.h"
#include "Services/Packfile/PfSchema.h"

inline constexpr uint32_t MAP_CHUNK_OBS = PackFourCC("obs\0");
inline constexpr unsigned MAP_OBS_VERSION = 2;

// Obstacle flag bits.
inline constexpr uint32_t MAP_OBSTACLE_OPEN_WALL = 0x1;
inline constexpr uint32_t MAP_OBSTACLE_FLAG_1 = 0x2;  // kept for its consumers

#pragma pack(push, 1)
struct PackMapEditCollision {
    uint32_t token;  // 0: the module picks one
    uint32_t flags;
    uint32_t bottmVertexCount;
    float (*bottmVertices)[3];
    uint32_t topVertexCount;
    float (*topVertices)[3];
    const char16_t* name;  // editor name, unused by the client
    uint64_t surface;      // unused by the client
};
struct MapObstacles {
    uint32_t obstacleCount;
    PackMapEditCollision* obstacles;
};
// The records of the older versions, as written then.
struct PackMapEditCollisionV0 {
    uint32_t token;
    uint32_t flags;
    uint32_t bottmVertexCount;
    float (*bottmVertices)[3];
    uint32_t topVertexCount;
    float (*topVertices)[3];
};
struct PackMapEditCollisionV1 {
    uint32_t token;
    uint32_t flags;
    uint32_t bottmVertexCount;
    float (*bottmVertices)[3];
    uint32_t topVertexCount;
    float (*topVertices)[3];
    const char16_t* name;
};
template <class TRecord>
struct MapObstaclesOf {
    uint32_t obstacleCount;
    TRecord* obstacles;
};
#pragma pack(pop)

inline constexpr PackFieldDef PACK_MAP_EDIT_COLLISION_V0[] = {
    PackField(PACK_FIELD_DWORD, "token"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_ARRAY, "bottmVertices", PACK_SCHEMA_FLOAT3),
    PackFieldRef(PACK_FIELD_ARRAY, "topVertices", PACK_SCHEMA_FLOAT3),
    PackFieldEnd("PackMapEditCollision", 24),
};
inline constexpr PackFieldDef PACK_MAP_EDIT_COLLISION_V1[] = {
    PackField(PACK_FIELD_DWORD, "token"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_ARRAY, "bottmVertices", PACK_SCHEMA_FLOAT3),
    PackFieldRef(PACK_FIELD_ARRAY, "topVertices", PACK_SCHEMA_FLOAT3),
    PackField(PACK_FIELD_WSTRING, "name"),
    PackFieldEnd("PackMapEditCollision", 28),
};
inline constexpr PackFieldDef PACK_MAP_EDIT_COLLISION_V2[] = {
    PackField(PACK_FIELD_DWORD, "token"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_ARRAY, "bottmVertices", PACK_SCHEMA_FLOAT3),
    PackFieldRef(PACK_FIELD_ARRAY, "topVertices", PACK_SCHEMA_FLOAT3),
    PackField(PACK_FIELD_WSTRING, "name"),
    PackField(PACK_FIELD_QWORD, "surface"),
    PackFieldEnd("PackMapEditCollision", 36),
};
inline constexpr PackFieldDef MAP_OBSTACLES_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "obstacles", PACK_MAP_EDIT_COLLISION_V0),
    PackFieldEnd("MapObstacles", 8),
};
inline constexpr PackFieldDef MAP_OBSTACLES_V1[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "obstacles", PACK_MAP_EDIT_COLLISION_V1),
    PackFieldEnd("MapObstacles", 8),
};
inline constexpr PackFieldDef MAP_OBSTACLES_V2[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "obstacles", PACK_MAP_EDIT_COLLISION_V2),
    PackFieldEnd("MapObstacles", 8),
};
PACK_SCHEMA_CHECK(PackMapEditCollisionV0, PACK_MAP_EDIT_COLLISION_V0);
PACK_SCHEMA_CHECK(PackMapEditCollisionV1, PACK_MAP_EDIT_COLLISION_V1);
PACK_SCHEMA_CHECK(PackMapEditCollision, PACK_MAP_EDIT_COLLISION_V2);
PACK_SCHEMA_CHECK(MapObstacles, MAP_OBSTACLES_V2);

// The three versions, converted field by field.
inline constexpr PackVersion MAP_OBS_VERSIONS[] = {
    {MAP_OBSTACLES_V0, nullptr, 0},
    {MAP_OBSTACLES_V1, nullptr, 0},
    {MAP_OBSTACLES_V2, nullptr, 0},
};
