// The kit's animation tree: its type, the blob writer and loader, and the
// value checks that keep bad curves and durations out of playback.

#include "Engine/Model/Kit/KitAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"

namespace {
// Describes the animation tree as member tables, which drive writing, pointer collection and
// comparison alike. Loading first proves that the blob's pointer table matches the positions found
// by walking those tables, then turns offsets into addresses, in place or in an allocated copy,
// and checks curve and duration values last, since they are reached through those addresses.
// Comparison steps through two loaded trees member by member and follows their pointers. Each
// table ends with an empty entry, and its members stand in the order in which the record's bytes
// are laid out.
const KitMemberDef KIT_REAL32_TYPE[] = {{KIT_MEMBER_REAL32, "", nullptr, 0}, {}};
}  // namespace
const KitMemberDef KIT_CURVE_TYPE[] = {
    {KIT_MEMBER_UINT32, "kind", nullptr, 0},
    {KIT_MEMBER_UINT32, "dimension", nullptr, 0},
    {KIT_MEMBER_REFERENCE_TO_ARRAY, "knots", KIT_REAL32_TYPE, 0},
    {KIT_MEMBER_REFERENCE_TO_ARRAY, "values", KIT_REAL32_TYPE, 0},
    {},
};
namespace {
const KitMemberDef KIT_VECTOR_TRACK_TYPE[] = {
    {KIT_MEMBER_STRING, "name", nullptr, 0},
    {KIT_MEMBER_REFERENCE, "curve", KIT_CURVE_TYPE, 0},
    {},
};
const KitMemberDef KIT_TRANSFORM_TRACK_TYPE[] = {
    {KIT_MEMBER_STRING, "boneName", nullptr, 0},
    {KIT_MEMBER_REFERENCE, "position", KIT_CURVE_TYPE, 0},
    {KIT_MEMBER_REFERENCE, "orientation", KIT_CURVE_TYPE, 0},
    {KIT_MEMBER_REFERENCE, "scaleShear", KIT_CURVE_TYPE, 0},
    {},
};
const KitMemberDef KIT_TRACK_GROUP_TYPE[] = {
    {KIT_MEMBER_STRING, "name", nullptr, 0},
    {KIT_MEMBER_REFERENCE_TO_ARRAY, "vectorTracks", KIT_VECTOR_TRACK_TYPE, 0},
    {KIT_MEMBER_REFERENCE_TO_ARRAY, "transformTracks", KIT_TRANSFORM_TRACK_TYPE, 0},
    {},
};
}  // namespace
// The name comes first, so the duration lies one pointer width into the record; KitBlobDuration
// reads it at that offset. Groups are held through an array of pointers, while a group's tracks
// lie directly in their arrays.
const KitMemberDef KIT_ANIMATION_TYPE[] = {
    {KIT_MEMBER_STRING, "name", nullptr, 0},
    {KIT_MEMBER_REAL32, "duration", nullptr, 0},
    {KIT_MEMBER_REAL32, "timeStep", nullptr, 0},
    {KIT_MEMBER_ARRAY_OF_REFERENCES, "trackGroups", KIT_TRACK_GROUP_TYPE, 0},
    {},
};

namespace {

// ---- Value checks -----------------------------------------------------------

bool CurveOk(const KitCurve* curve, uint32_t dimension) {
    // A track may lack a curve, so null passes.
    if (!curve)
        return true;
    DATA_CHECK(curve->dimension == dimension, false, "kit animation: curve of dimension %u where %u belongs",
               curve->dimension, dimension);
    DATA_CHECK(curve->kind == KIT_CURVE_CONSTANT || curve->kind == KIT_CURVE_KEYED, false,
               "kit animation: curve kind %u", curve->kind);
    // A constant curve stores no knots but still holds one value set. Sixty-four bits keep the
    // product below from wrapping: 0x40000000 knots of dimension 4 would give 0 in 32 bits and
    // match an empty value array.
    const uint64_t knots = curve->kind == KIT_CURVE_KEYED ? curve->knotCount : 1;
    DATA_CHECK(curve->kind == KIT_CURVE_KEYED ? curve->knotCount > 0 : curve->knotCount == 0, false,
               "kit animation: %u knots on a curve of kind %u", curve->knotCount, curve->kind);
    // A keyed curve with 5 knots of dimension 3 needs 15 values; a constant one needs 3.
    DATA_CHECK(curve->valueCount == knots * dimension, false, "kit animation: %u values for %u knots of %u",
               curve->valueCount, static_cast<unsigned>(knots), dimension);
    // Sampling blends neighbouring values: every one must be finite.
    for (uint32_t i = 0; i < curve->valueCount; ++i) {
        float v;
        std::memcpy(&v, curve->values + i, 4);
        DATA_CHECK(std::isfinite(v), false, "kit animation: value %u is not finite", i);
    }
    for (uint32_t i = 0; i < curve->knotCount; ++i) {
        float t;
        std::memcpy(&t, curve->knots + i, 4);
        DATA_CHECK(std::isfinite(t), false, "kit animation: knot %u is not finite", i);
        if (i) {
            float before;
            std::memcpy(&before, curve->knots + i - 1, 4);
            // Equal neighbours fail too: knots 0, 0.5, 0.5 are refused at index 2.
            DATA_CHECK(before < t, false, "kit animation: knot %u does not ascend", i);
        }
    }
    return true;
}

// Follows pointers throughout, so the tree must already be rebased.
bool AnimationOk(const KitAnimation* animation) {
    const float duration = animation->duration;
    DATA_CHECK(std::isfinite(duration) && duration > 0.0f, false, "kit animation: duration %f", duration);
    for (uint32_t g = 0; g < animation->trackGroupCount; ++g) {
        const KitTrackGroup* group = KitTrackGroupAt(*animation, g);
        if (!group)
            continue;
        for (uint32_t i = 0; i < group->vectorTrackCount; ++i) {
            const KitCurve* curve = group->vectorTracks[i].curve;
            // Vector tracks may have any dimension but zero, so the curve is checked against its
            // own. A dimension of 0 is replaced by 1, which makes CurveOk refuse the mismatch.
            if (curve && !CurveOk(curve, curve->dimension ? curve->dimension : 1))
                return false;
        }
        for (uint32_t i = 0; i < group->transformTrackCount; ++i) {
            const KitTransformTrack& track = group->transformTracks[i];
            if (!CurveOk(track.position, 3) || !CurveOk(track.orientation, 4) || !CurveOk(track.scaleShear, 9))
                return false;
        }
    }
    return true;
}

// ---- Comparison -------------------------------------------------------------

bool RecordsEqual(const KitMemberDef* type, uint32_t count, const uint8_t* a, const uint8_t* b);

// Records are packed, so a pointer can follow a 4-byte count and sit off its natural alignment;
// copying the bytes avoids a misaligned read.
const uint8_t* AddressAt(const uint8_t* p) {
    const uint8_t* address;
    std::memcpy(&address, p, sizeof address);
    return address;
}

bool MemberEqual(const KitMemberDef& member, const uint8_t* a, const uint8_t* b) {
    switch (member.kind) {
    case KIT_MEMBER_INLINE:
        // A width of zero means a single inline record.
        return RecordsEqual(member.type, member.arrayWidth ? member.arrayWidth : 1, a, b);
    case KIT_MEMBER_REFERENCE: {
        const uint8_t* ta = AddressAt(a);
        const uint8_t* tb = AddressAt(b);
        // Targets are compared by content, never by address. Two nulls are equal; a null and a
        // non-null are not.
        return (!ta && !tb) || (ta && tb && RecordsEqual(member.type, 1, ta, tb));
    }
    case KIT_MEMBER_REFERENCE_TO_ARRAY: {
        const uint32_t count = BytesLoadLe32(a);
        // The count takes the first four bytes and the address follows it. With both counts zero
        // the addresses are not looked at, so they may differ.
        return count == BytesLoadLe32(b) && (!count || RecordsEqual(member.type, count, AddressAt(a + 4), AddressAt(b + 4)));
    }
    case KIT_MEMBER_ARRAY_OF_REFERENCES: {
        const uint32_t count = BytesLoadLe32(a);
        if (count != BytesLoadLe32(b))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* ta = AddressAt(AddressAt(a + 4) + 8 * i);
            const uint8_t* tb = AddressAt(AddressAt(b + 4) + 8 * i);
            if (!((!ta && !tb) || (ta && tb && RecordsEqual(member.type, 1, ta, tb))))
                return false;
        }
        return true;
    }
    case KIT_MEMBER_STRING: {
        const char* ta = reinterpret_cast<const char*>(AddressAt(a));
        const char* tb = reinterpret_cast<const char*>(AddressAt(b));
        return (!ta && !tb) || (ta && tb && !std::strcmp(ta, tb));
    }
    default:
        // Plain numbers compare by their bits: 0.0 and -0.0 differ, while two NaNs with the same
        // bits are equal.
        return !std::memcmp(a, b, KitMemberSize(member, 8));
    }
}

// Offsets are summed from member sizes with 8-byte pointers, without padding, so both sides must
// be in that layout.
bool RecordsEqual(const KitMemberDef* type, uint32_t count, const uint8_t* a, const uint8_t* b) {
    const uint32_t size = KitTypeSize(type, 8);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t pos = i * size;
        for (const KitMemberDef* member = type; member->kind != KIT_MEMBER_END; ++member) {
            if (!MemberEqual(*member, a + pos, b + pos))
                return false;
            pos += KitMemberSize(*member, 8);
        }
    }
    return true;
}

}  // namespace

void KitAnimationWrite(const KitAnimation& animation, unsigned pointerSize, TArray<uint8_t>* bytes,
                       TArray<uint32_t>* pointers) {
    KitDataWrite(KIT_ANIMATION_TYPE, &animation, pointerSize, bytes, pointers);
}

// Returns null on failure, with nothing left in *owned. On success a non-null *owned is the
// allocation holding the tree, for the caller to free; a null one means the tree lies inside the
// blob, which must then outlive it.
const KitAnimation* KitAnimationLoad(ModelKitBlob* blob, unsigned pointerSize, void** owned, uint32_t* outSize) {
    *owned = nullptr;
    const uint8_t* bytes = blob->animation;
    const uint32_t size = blob->animationCount;
    const uint32_t count = blob->pointersCount;
    // The table may start at any byte of its chunk: the walk, the widening
    // and the rebase read an aligned copy.
    TArray<uint32_t> aligned;
    aligned.SetCount(count);
    if (count)
        std::memcpy(aligned.Data(), blob->pointers, 4 * size_t{count});
    const uint32_t* table = aligned.Data();
    if (!KitDataCheckPointerTable(bytes, size, table, count, pointerSize))
        return nullptr;
    TArray<uint32_t> walked;
    if (!KitDataCollectPointers(KIT_ANIMATION_TYPE, bytes, size, pointerSize, &walked))
        return nullptr;
    // Count and order must both agree. A pointer absent from the table would stay an offset and
    // later be followed as an address, and a surplus entry would make the rebase alter ordinary
    // data.
    DATA_CHECK(walked.Count() == count && !std::memcmp(walked.Data(), table, 4 * size_t{count}), nullptr,
               "kit animation: the pointer table (%u entries) is not the tree's (%u)", count, walked.Count());
    uint8_t* tree = nullptr;
    uint32_t treeSize = size;
    // Only 8-byte pointers in an aligned blob allow use in place, and this rewrites the blob's own
    // bytes.
    if (pointerSize == 8 && !(reinterpret_cast<uintptr_t>(blob->animation) & 7)) {
        tree = blob->animation;
        KitDataRebase(tree, table, count);
    } else if (pointerSize == 8) {
        // A blob that does not start on eight bytes is rebased in a copy.
        tree = static_cast<uint8_t*>(MemAlloc(1, size, 16, false, __FILE__, __LINE__, MemCategoryGetModelGranny()));
        std::memcpy(tree, bytes, size);
        KitDataRebase(tree, table, count);
        *owned = tree;
    } else {
        TArray<uint8_t> wide;
        TArray<uint32_t> widePositions;
        const KitConvertRequest request = {bytes, size, table, count, 4, 8, &wide, &widePositions};
        if (!KitDataConvertPointerWidth(request))
            return nullptr;
        tree = static_cast<uint8_t*>(MemAlloc(1, wide.Count(), 16, false, __FILE__, __LINE__, MemCategoryGetModelGranny()));
        std::memcpy(tree, wide.Data(), wide.Count());
        // Widening moves whatever follows a pointer, so the rebase needs the new positions, not
        // the file's table. The tree is copied out first because the converted array ends with
        // this block.
        KitDataRebase(tree, widePositions.Data(), widePositions.Count());
        *owned = tree;
        treeSize = wide.Count();
    }
    const auto* animation = reinterpret_cast<const KitAnimation*>(tree);
    if (!AnimationOk(animation)) {
        MEM_FREE(*owned);
        *owned = nullptr;
        return nullptr;
    }
    // Set only on success; after widening this is the larger, converted size.
    if (outSize)
        *outSize = treeSize;
    return animation;
}

// The index is not checked and must be below trackGroupCount. The result may be null, which
// callers have to handle.
const KitTrackGroup* KitTrackGroupAt(const KitAnimation& animation, uint32_t index) {
    const KitTrackGroup* group;
    std::memcpy(&group, reinterpret_cast<const uint8_t*>(animation.trackGroups) + sizeof group * index, sizeof group);
    return group;
}

// Needs no loading, because the duration is not a pointer and reads the same before and after a
// rebase. It needs at least 8 bytes with 4-byte pointers, or 12 with 8-byte ones. Zero stands for
// no usable duration.
float KitBlobDuration(const ModelKitBlob& blob, unsigned pointerSize) {
    if (!blob.animation || blob.animationCount < pointerSize + 4)
        return 0.0f;
    float duration;
    std::memcpy(&duration, blob.animation + pointerSize, 4);
    return std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
}

// Both trees must be rebased with 8-byte pointers. Two loads of the same data at different
// addresses compare equal.
bool KitAnimationEqual(const KitAnimation& a, const KitAnimation& b) {
    return RecordsEqual(KIT_ANIMATION_TYPE, 1, reinterpret_cast<const uint8_t*>(&a), reinterpret_cast<const uint8_t*>(&b));
}
