#pragma once
// One process-wide record of where the player is and how the renderer is
// doing, each field with a bit in a set mask. It is written as one XML
// element, WorldState, for bug reports and the clipboard, and read back from
// such a text. The record and the text buffer belong to the client thread.

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"

#include <cstdint>

struct WorldStateVector {
    float x;
    float y;
    float z;
};

enum WorldStateMask : uint32_t {
    WORLDSTATE_CAMERA_FWD = 0x1,
    WORLDSTATE_CAMERA_POS = 0x2,
    WORLDSTATE_BUFFER_CAPACITY = 0x4,
    WORLDSTATE_BUFFER_USED = 0x8,
    WORLDSTATE_DRAW_CALLS = 0x10,
    WORLDSTATE_FPS = 0x20,
    WORLDSTATE_EFFECT_LIGHTS = 0x40,
    WORLDSTATE_LIGHTS = 0x80,
    WORLDSTATE_MATERIALS = 0x100,
    WORLDSTATE_OCCLUSION_DYNAMIC_OBJECTS = 0x200,
    WORLDSTATE_PARTICLES = 0x400,
    WORLDSTATE_SUBMODELS = 0x800,
    WORLDSTATE_TEXTURE_LOADS_PENDING = 0x1000,
    WORLDSTATE_TEXTURE_MEMORY = 0x2000,
    WORLDSTATE_TRIANGLES = 0x4000,
    WORLDSTATE_VERTICES_SOFTWARE_TRANSFORMED = 0x8000,
    WORLDSTATE_VIDEO_MEMORY_TOTAL = 0x10000,
    WORLDSTATE_MAP = 0x20000,
    WORLDSTATE_MAP_FLOOR = 0x40000,
    WORLDSTATE_MAP_ID = 0x80000,
    WORLDSTATE_MAP_GUID = 0x100000,
    WORLDSTATE_MAP_NAME = 0x200000,
    WORLDSTATE_MAP_NAMESPACE = 0x400000,
    WORLDSTATE_MAP_TYPE = 0x800000,
    WORLDSTATE_MAP_SECTOR = 0x1000000,
    WORLDSTATE_MAP_TIME_OF_DAY = 0x2000000,
    WORLDSTATE_PLAYER_FACING = 0x4000000,
    WORLDSTATE_PLAYER_POS = 0x8000000,
    WORLDSTATE_PLAYER_VELOCITY = 0x10000000,
    WORLDSTATE_ALL = 0xFFFFFFFF,
};

constexpr unsigned WORLDSTATE_MAP_CHARS = 260;
constexpr unsigned WORLDSTATE_NAME_CHARS = 128;
constexpr unsigned WORLDSTATE_GUID_CHARS = 37;
constexpr unsigned WORLDSTATE_TEXT_CHARS = 2048;

struct WorldState {
    char16_t map[WORLDSTATE_MAP_CHARS];
    int32_t mapFloor;
    char16_t mapName[WORLDSTATE_NAME_CHARS];
    char16_t mapNamespace[WORLDSTATE_NAME_CHARS];
    char16_t mapSector[WORLDSTATE_NAME_CHARS];
    char16_t mapType[WORLDSTATE_NAME_CHARS];
    int32_t mapId;
    char16_t mapGuid[WORLDSTATE_GUID_CHARS];
    float mapTimeOfDay;
    WorldStateVector cameraPos;
    WorldStateVector cameraFwd;
    WorldStateVector playerFacing;
    WorldStateVector playerPos;
    WorldStateVector playerVelocity;
    int32_t bufferCapacity;
    int32_t bufferUsed;
    int32_t drawCalls;
    int32_t fps;
    int32_t effectLights;
    int32_t lights;
    int32_t materials;
    int32_t occlusionDynamicObjects;
    int32_t particles;
    int32_t submodels;
    int32_t textureLoadsPending;
    int32_t textureMemory;
    int32_t triangles;
    int32_t verticesSoftwareTransformed;
    int32_t videoMemoryTotal;
    uint32_t setMask;
};

WorldState* WorldStateGet();
// Zeroes the whole record, the mask included.
void WorldStateClear();

void WorldStateSetCameraFwd(const WorldStateVector& value);
void WorldStateSetCameraPos(const WorldStateVector& value);
void WorldStateSetBufferCapacity(int32_t value);
void WorldStateSetBufferUsed(int32_t value);
void WorldStateSetDrawCalls(int32_t value);
void WorldStateSetFps(int32_t value);
void WorldStateSetEffectLights(int32_t value);
void WorldStateSetLights(int32_t value);
void WorldStateSetMaterials(int32_t value);
void WorldStateSetParticles(int32_t value);
void WorldStateSetSubmodels(int32_t value);
void WorldStateSetTextureLoadsPending(int32_t value);
void WorldStateSetTextureMemory(int32_t value);
void WorldStateSetTriangles(int32_t value);
void WorldStateSetVerticesSoftwareTransformed(int32_t value);
void WorldStateSetVideoMemoryTotal(int32_t value);
void WorldStateSetMapFloor(int32_t value);
void WorldStateSetMapId(int32_t value);
void WorldStateSetMapGuid(const Guid& value);
void WorldStateSetMapTimeOfDay(float value);
void WorldStateSetPlayerFacing(const WorldStateVector& value);
void WorldStateSetPlayerPos(const WorldStateVector& value);
void WorldStateSetPlayerVelocity(const WorldStateVector& value);
// A null or empty text clears the field and its bit; any other is kept to 127 characters.
void WorldStateSetMapName(const char16_t* text);
void WorldStateSetMapNamespace(const char16_t* text);
void WorldStateSetMapSector(const char16_t* text);
void WorldStateSetMapType(const char16_t* text);

// The fields of the mask that are set, as one WorldState element, in a
// buffer of 2048 characters that the next call overwrites. Texts are escaped.
const char16_t* WorldStateToXml(uint32_t mask);
bool WorldStateCopyToClipboard(uint32_t mask);
// Zeroes the record and fills it from the attributes of such a text; a text
// that is not XML leaves it zero.
void WorldStateFromText(WorldState* data, const char16_t* text);
void WorldStateFromClipboard(WorldState* data);
