// The "anim" chunk's schemas, version table and upgrade.

#include "Vara/Emote/EmAnimChunk.h"

#include <cstring>

#include "Core/Basics/Str.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

// Describes the three layouts of the emote chunk to the pack file library and turns layout 1 data
// into layout 2. EmoteAnimChunkUpgrade hands EMOTE_ANIM_FILTER to the pack file; its version table
// leads to the schemas and, for the last step, to PackEmoteAnimationsFilterV2. That function
// builds a new tree of arrays and texts on the temporary heap, with no pointer back into the old
// chunk. A change to a packed struct in the header has to be matched in its schema here.
inline constexpr PackFieldDef TIMING_V0[] = {
    PackField(PACK_FIELD_FILEREF, "modelFileId"), PackField(PACK_FIELD_FLOAT, "blendInTime"),
    PackField(PACK_FIELD_FLOAT, "blendOutTime"), PackField(PACK_FIELD_DWORD, "duration"),
    PackFieldEnd("PackEmoteTimingV0", 16),
};
PACK_SCHEMA_CHECK(PackEmoteTimingV0, TIMING_V0);
// An array is one field here but a count and a pointer in the struct: 8 bytes of key, 4 of count
// and 4 of reference make the 16.
inline constexpr PackFieldDef ANIMATION_V0[] = {
    PackField(PACK_FIELD_QWORD, "token"),
    PackFieldRef(PACK_FIELD_ARRAY, "timings", TIMING_V0),
    PackFieldEnd("PackEmoteAnimationV0", 16),
};
PACK_SCHEMA_CHECK(PackEmoteAnimationV0, ANIMATION_V0);

// The names of layout 0 are kept, and loopDuration adds its 4 bytes: 16 becomes 20.
inline constexpr PackFieldDef TIMING_V1[] = {
    PackField(PACK_FIELD_FILEREF, "modelFileId"), PackField(PACK_FIELD_FLOAT, "blendInTime"),
    PackField(PACK_FIELD_FLOAT, "blendOutTime"), PackField(PACK_FIELD_DWORD, "duration"),
    PackField(PACK_FIELD_DWORD, "loopDuration"),  PackFieldEnd("PackEmoteTimingV1", 20),
};
PACK_SCHEMA_CHECK(PackEmoteTimingV1, TIMING_V1);
inline constexpr PackFieldDef ANIMATION_V1[] = {
    PackField(PACK_FIELD_QWORD, "token"),
    PackFieldRef(PACK_FIELD_ARRAY, "timings", TIMING_V1),
    PackFieldEnd("PackEmoteAnimationV1", 16),
};
PACK_SCHEMA_CHECK(PackEmoteAnimationV1, ANIMATION_V1);

inline constexpr PackFieldDef TIMING_V2[] = {
    PackField(PACK_FIELD_FILEREF, "ModelFile"),    PackField(PACK_FIELD_FLOAT, "BlendIn"),
    PackField(PACK_FIELD_FLOAT, "BlendOut"),       PackField(PACK_FIELD_DWORD, "IntroDuration"),
    PackField(PACK_FIELD_DWORD, "LoopDuration"),   PackField(PACK_FIELD_DWORD, "OutroDuration"),
    PackFieldEnd("PackEmoteTimingV2", 24),
};
PACK_SCHEMA_CHECK(PackEmoteTimingV2, TIMING_V2);
inline constexpr PackFieldDef ANIMATION_V2[] = {
    PackField(PACK_FIELD_QWORD, "Token"),
    PackFieldRef(PACK_FIELD_ARRAY, "Timing", TIMING_V2),
    PackFieldEnd("PackEmoteAnimationV2", 16),
};
PACK_SCHEMA_CHECK(PackEmoteAnimationV2, ANIMATION_V2);

// A row's position is its version number, so a new layout goes at the end. The step to 1 needs no
// function because the old names live on; the step to 2 renames them all.
inline constexpr PackVersion VERSIONS[] = {
    {PACK_EMOTE_ANIMATIONS_V0, nullptr, 0},
    {PACK_EMOTE_ANIMATIONS_V1, nullptr, 0},
    {PACK_EMOTE_ANIMATIONS_V2, &PackEmoteAnimationsFilterV2, 0},
};

const char16_t* CopyText(const char16_t* text, CTempHeap* heap) {
    if (!text)
        return nullptr;
    // The old chunk's texts lie at any byte: their length is read unit by unit.
    const size_t chars = PackTextLength(text) + 1;
    // The length leaves out the terminator, hence the one added above: "abc" takes 4 units, 8
    // bytes.
    auto* copy = static_cast<char16_t*>(heap->Alloc(chars * sizeof(char16_t)));
    std::memcpy(copy, text, chars * sizeof(char16_t));
    return copy;
}

}  // namespace

// These root schemas stand outside the unnamed namespace because the header declares them extern;
// the table above already refers to them through that declaration.
constexpr PackFieldDef PACK_EMOTE_ANIMATIONS_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "animations", ANIMATION_V0),
    PackFieldEnd("PackEmoteAnimationsV0", 8),
};
constexpr PackFieldDef PACK_EMOTE_ANIMATIONS_V1[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "animations", ANIMATION_V1),
    PackFieldEnd("PackEmoteAnimationsV1", 8),
};
constexpr PackFieldDef PACK_EMOTE_ANIMATIONS_V2[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "Animation", ANIMATION_V2),
    PackFieldEnd("PackEmoteAnimationsV2", 8),
};
PACK_SCHEMA_CHECK(PackEmoteAnimationsV0, PACK_EMOTE_ANIMATIONS_V0);
PACK_SCHEMA_CHECK(PackEmoteAnimationsV1, PACK_EMOTE_ANIMATIONS_V1);
PACK_SCHEMA_CHECK(PackEmoteAnimationsV2, PACK_EMOTE_ANIMATIONS_V2);

const PackFilter EMOTE_ANIM_FILTER = {EMOTE_ANIM_CHUNK, EMOTE_ANIM_CHUNK_VERSION + 1, VERSIONS};

// The old data must be in layout 1, so a layout 0 chunk has to pass through the row of version 1
// first. The result lasts only as long as the heap does.
void PackEmoteAnimationsFilterV2(void*, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* old = static_cast<const PackEmoteAnimationsV1*>(oldData);
    auto* out = static_cast<PackEmoteAnimationsV2*>(newData);
    out->AnimationCount = old->animationsCount;
    // An empty table gets a null array and skips the loop.
    out->Animation = old->animationsCount ? static_cast<PackEmoteAnimationV2*>(
                                                heap->AllocZero(size_t{old->animationsCount} * sizeof(PackEmoteAnimationV2)))
                                          : nullptr;
    for (uint32_t i = 0; i < old->animationsCount; ++i) {
        const PackEmoteAnimationV1& from = old->animations[i];
        PackEmoteAnimationV2& to = out->Animation[i];
        // Keys and their order carry over unchanged; the manager's check for key order therefore
        // judges the order of the old chunk.
        to.Token = from.token;
        to.TimingCount = from.timingsCount;
        to.Timing = from.timingsCount ? static_cast<PackEmoteTimingV2*>(
                                            heap->AllocZero(size_t{from.timingsCount} * sizeof(PackEmoteTimingV2)))
                                      : nullptr;
        for (uint32_t j = 0; j < from.timingsCount; ++j) {
            const PackEmoteTimingV1& timing = from.timings[j];
            PackEmoteTimingV2& next = to.Timing[j];
            next.ModelFile = CopyText(timing.modelFileId, heap);
            next.BlendIn = timing.blendInTime;
            next.BlendOut = timing.blendOutTime;
            // The single old duration becomes the intro: duration 1200 with loopDuration 800 gives
            // intro 1200, loop 800, outro 0.
            next.IntroDuration = timing.duration;
            next.LoopDuration = timing.loopDuration;
            next.OutroDuration = 0;
        }
    }
}

// False is no sign of failure by itself, as a chunk already at layout 2 gives it too; callers have
// to check the chunk's version afterwards.
bool EmoteAnimChunkUpgrade(IPackFile* packFile) {
    // A chunk newer than the table is logged ("The executable version is
    // behind the data version") and deleted by the filter, so that the
    // load fails with that reason.
    return packFile && packFile->Filter(1, &EMOTE_ANIM_FILTER, nullptr);
}
