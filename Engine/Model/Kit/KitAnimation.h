#pragma once
// The kit's animation tree: a duration and track groups. A track group holds
// vector tracks (effect channels, addressed by group and track index from the
// ANIM chunk) and transform tracks (one per animated bone). A curve is either
// constant (its values only) or keyed (ascending, finite knot times and
// dimension values a knot).

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Model/Kit/KitData.h"

struct ModelKitBlob;

constexpr uint32_t KIT_CURVE_CONSTANT = 0;
constexpr uint32_t KIT_CURVE_KEYED = 1;

#pragma pack(push, 1)
struct KitCurve {
    uint32_t kind;
    uint32_t dimension;
    uint32_t knotCount;
    float* knots;
    uint32_t valueCount;
    float* values;
};
struct KitVectorTrack {
    const char* name;
    KitCurve* curve;
};
struct KitTransformTrack {
    const char* boneName;
    KitCurve* position;     // dimension 3; null: rest position
    KitCurve* orientation;  // dimension 4
    KitCurve* scaleShear;   // dimension 9
};
struct KitTrackGroup {
    const char* name;
    uint32_t vectorTrackCount;
    KitVectorTrack* vectorTracks;
    uint32_t transformTrackCount;
    KitTransformTrack* transformTracks;
};
struct KitAnimation {
    const char* name;
    float duration;
    float timeStep;
    uint32_t trackGroupCount;
    KitTrackGroup** trackGroups;
};
#pragma pack(pop)

// Entry index of the track groups: their pointer array may start on four bytes.
const KitTrackGroup* KitTrackGroupAt(const KitAnimation& animation, uint32_t index);

extern const KitMemberDef KIT_CURVE_TYPE[];
extern const KitMemberDef KIT_ANIMATION_TYPE[];

// Loads an animation blob of the given pointer width: the pointer table is
// checked against the tree, a 4-byte blob is widened into *owned (freed by
// the caller with MEM_FREE), an 8-byte blob is rebased in place, and the
// values are checked (finite positive duration, curve sizes, ascending
// finite knots). Null, with a logged reason, when any of it fails.
// outSize, when given, receives the bytes of the loaded tree.
const KitAnimation* KitAnimationLoad(ModelKitBlob* blob, unsigned pointerSize, void** owned,
                                     uint32_t* outSize = nullptr);

// The duration stored in a blob that is not loaded yet; 0 when it has none.
float KitBlobDuration(const ModelKitBlob& blob, unsigned pointerSize);

// Writes a native animation tree as a blob of the given pointer width:
// bytes and pointer table.
void KitAnimationWrite(const KitAnimation& animation, unsigned pointerSize, TArray<uint8_t>* bytes,
                       TArray<uint32_t>* pointers);

// Whether two loaded trees hold the same values.
bool KitAnimationEqual(const KitAnimation& a, const KitAnimation& b);
