#pragma once
// The emote table's chunk "anim": for every emote (by its 64-bit key) the
// per-model timings of its animation. Three layouts were written; the
// newest (2) is what the program reads, and EmoteAnimChunkUpgrade brings an
// older one up to it.

#include <cstdint>

#include "Services/Packfile/Packfile.h"
#include "Services/Packfile/PfSchema.h"

#pragma pack(push, 1)

// ---- Layout 0 ----
struct PackEmoteTimingV0 {
    const char16_t* modelFileId;  // a file reference
    float blendInTime;
    float blendOutTime;
    uint32_t duration;
};
struct PackEmoteAnimationV0 {
    uint64_t token;
    uint32_t timingsCount;
    PackEmoteTimingV0* timings;
};
struct PackEmoteAnimationsV0 {
    uint32_t animationsCount;
    PackEmoteAnimationV0* animations;
};

// ---- Layout 1: a loop duration ----
struct PackEmoteTimingV1 {
    const char16_t* modelFileId;
    float blendInTime;
    float blendOutTime;
    uint32_t duration;
    uint32_t loopDuration;
};
struct PackEmoteAnimationV1 {
    uint64_t token;
    uint32_t timingsCount;
    PackEmoteTimingV1* timings;
};
struct PackEmoteAnimationsV1 {
    uint32_t animationsCount;
    PackEmoteAnimationV1* animations;
};

// ---- Layout 2 (current): intro, loop and outro ----
struct PackEmoteTimingV2 {
    const char16_t* ModelFile;
    float BlendIn;
    float BlendOut;
    uint32_t IntroDuration;
    uint32_t LoopDuration;
    uint32_t OutroDuration;
};
struct PackEmoteAnimationV2 {
    uint64_t Token;  // the emote's key: low word first, then high
    uint32_t TimingCount;
    PackEmoteTimingV2* Timing;
};
struct PackEmoteAnimationsV2 {
    uint32_t AnimationCount;
    PackEmoteAnimationV2* Animation;
};

#pragma pack(pop)

constexpr uint32_t EMOTE_ANIM_CHUNK = PackFourCC("anim");
constexpr uint32_t EMOTE_ANIM_CHUNK_VERSION = 2;

extern const PackFieldDef PACK_EMOTE_ANIMATIONS_V0[];
extern const PackFieldDef PACK_EMOTE_ANIMATIONS_V1[];
extern const PackFieldDef PACK_EMOTE_ANIMATIONS_V2[];
extern const PackFilter EMOTE_ANIM_FILTER;

// Layout 1 to 2: every field was renamed, so nothing carries over by name;
// the new arrays are built from the old ones (the outro takes 0).
void PackEmoteAnimationsFilterV2(void* context, const void* oldData, void* newData, CTempHeap* heap);

// Brings the pack file's "anim" chunk to layout 2; true when it converted
// one. False also when the chunk is missing, or newer than the program or
// damaged: such a chunk is logged and taken out of the pack file.
bool EmoteAnimChunkUpgrade(IPackFile* packFile);
