#pragma once
// The older versions of the graphics chunk ('grfx', current version in
// PrChunks.h) with the upgrade step into each next version, which the
// pack-file layer runs after it has copied the fields that kept their name
// and kind.

#include <cstdint>

#include "Vara/Pref/PrChunks.h"

#pragma pack(push, 1)
#define VL_PREF_GRAPHICS_HEAD uint8_t mode, preset, animations, antialiasing, cinema, environment
#define VL_PREF_GRAPHICS_TAIL                                                                    \
    PrefPackGraphicsCoord2u fullscreenSize;                                                      \
    uint8_t gamma, postProc, reflection, refresh, sampling, screenMode, shader, shadow, terrain; \
    PrefPackGraphicsCoord2u windowPos;                                                           \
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
#undef VL_PREF_GRAPHICS_HEAD
#undef VL_PREF_GRAPHICS_TAIL
#pragma pack(pop)
// Version 3 has the layout of the current version.
using PrefPackGraphicsV3 = PrefPackGraphics;
static_assert(sizeof(PrefPackGraphicsV0) == 28 && sizeof(PrefPackGraphicsV1) == 30 &&
              sizeof(PrefPackGraphicsV2) == 32 && sizeof(PrefPackGraphicsV3) == 35);

extern const PackFieldDef PREF_PACK_GRAPHICS_V0[];
extern const PackFieldDef PREF_PACK_GRAPHICS_V1[];
extern const PackFieldDef PREF_PACK_GRAPHICS_V2[];
extern const PackFieldDef PREF_PACK_GRAPHICS_V3[];

// 0 to 1: frame limit 0, LOD distance 1, flags | 7. 1 to 2: character limit
// 1, character quality 2. 2 to 3: the flags widened to 32 bits, + 0x100.
// 3 to 4: flags | 0x100.
void PrefGraphicsUpgrade1(void* context, const void* oldData, void* newData, CTempHeap* heap);
void PrefGraphicsUpgrade2(void* context, const void* oldData, void* newData, CTempHeap* heap);
void PrefGraphicsUpgrade3(void* context, const void* oldData, void* newData, CTempHeap* heap);
void PrefGraphicsUpgrade4(void* context, const void* oldData, void* newData, CTempHeap* heap);
