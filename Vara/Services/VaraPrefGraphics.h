#pragma once
// The graphics preference chunk in its five versions, with the upgrade step
// from each version to the next that the pack-file layer runs after it has
// copied the fields that kept their name and kind.

#include <cstdint>

#include "Services/Packfile/Packfile.h"

constexpr uint32_t PREF_PACK_GRAPHICS_CHUNK = PackFourCC("grfx");
constexpr unsigned PREF_PACK_GRAPHICS_VERSIONS = 5;

#pragma pack(push, 1)
struct PrefPackGraphicsCoord2u {
    uint16_t x;
    uint16_t y;
};
#define VL_PREF_GRAPHICS_HEAD                                                                              \
    uint8_t mode, preset, animations, antialiasing, cinema, environment
#define VL_PREF_GRAPHICS_TAIL                                                                              \
    PrefPackGraphicsCoord2u fullscreenSize;                                                                \
    uint8_t gamma, postProc, reflection, refresh, sampling, screenMode, shader, shadow, terrain;           \
    PrefPackGraphicsCoord2u windowPos;                                                                     \
    PrefPackGraphicsCoord2u windowSize
struct PrefPackGraphicsV0 {
    VL_PREF_GRAPHICS_HEAD;
    uint8_t flags;
    VL_PREF_GRAPHICS_TAIL;
};
struct PrefPackGraphicsV1 {
    VL_PREF_GRAPHICS_HEAD;
    uint8_t flags;
    VL_PREF_GRAPHICS_TAIL;
    uint8_t frameLimit, lodDistance;
};
struct PrefPackGraphicsV2 {
    VL_PREF_GRAPHICS_HEAD;
    uint8_t flags;
    VL_PREF_GRAPHICS_TAIL;
    uint8_t frameLimit, lodDistance, charLimit, charQuality;
};
struct PrefPackGraphicsV3 {
    VL_PREF_GRAPHICS_HEAD;
    uint32_t flags;
    VL_PREF_GRAPHICS_TAIL;
    uint8_t frameLimit, lodDistance, charLimit, charQuality;
};
using PrefPackGraphicsV4 = PrefPackGraphicsV3;
#undef VL_PREF_GRAPHICS_HEAD
#undef VL_PREF_GRAPHICS_TAIL
#pragma pack(pop)
static_assert(sizeof(PrefPackGraphicsV0) == 28 && sizeof(PrefPackGraphicsV1) == 30 &&
              sizeof(PrefPackGraphicsV2) == 32 && sizeof(PrefPackGraphicsV3) == 35);

// The chunk's version table (the newest is 4) and its filter.
extern const PackVersion PREF_PACK_GRAPHICS_VERSION_TABLE[PREF_PACK_GRAPHICS_VERSIONS];
extern const PackFilter PREF_PACK_GRAPHICS_FILTER;
extern const PackFieldDef* const PREF_PACK_GRAPHICS_SCHEMAS[PREF_PACK_GRAPHICS_VERSIONS];
