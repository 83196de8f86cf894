/*
 * Converts arrays of vertices from one format to another, optionally applying a matrix chosen by
 * each vertex's group. Equal formats without a transform are copied; otherwise Run looks for a
 * converter specialised for the pair in a hash table built at compile time, and falls back to the
 * general one driven by a runtime key. For a transform, the group bytes are checked against the
 * map before anything is written. Both converters advance the two pointers they are given, and Run
 * asserts that these end exactly where the strides say.
 */
#include "Engine/Gr/GrFvfConvert.h"

#include <array>
#include <cstddef>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Mem.h"
#include "Engine/Gr/GrFvfConvertRun.h"

namespace {

using FastPathFn = void (*)(uint8_t*& d, const uint8_t*& s, uint32_t count, const uint32_t* map,
                            const Matrix43* matrices, uint32_t options);

// The formats and the transform flag are part of the key's type, so each table entry gets its own
// instance of the shared loop, while all of them keep one signature that fits a function pointer.
template <uint32_t DEST, uint32_t SOURCE, bool TRANSFORM>
void FastPath(uint8_t*& d, const uint8_t*& s, uint32_t count, const uint32_t* map, const Matrix43* matrices,
              uint32_t options) {
    GrFvfRun::Run(TGrFvfFixedKey<DEST, SOURCE, TRANSFORM>{}, d, s, count, map, matrices, options);
}

// A format from its report code ("pntb1").
constexpr uint32_t Fvf(const char* code) {
    // A digit n sets the n lowest float texture bits: '3' gives 7 << 8, or 0x700. Any character
    // without its own case is taken for a digit, and neither the 11:11:10 frame nor half texture
    // sets can be written this way.
    uint32_t fvf = 0;
    for (; *code; ++code) {
        switch (*code) {
        case 'p': fvf |= GR_FVF_POSITION; break;
        case 'w': fvf |= GR_FVF_WEIGHTS; break;
        case 'i': fvf |= GR_FVF_GROUP; break;
        case 'n': fvf |= GR_FVF_NORMAL; break;
        case 'c': fvf |= GR_FVF_DIFFUSE; break;
        case 't': fvf |= GR_FVF_TANGENT; break;
        case 'b': fvf |= GR_FVF_BITANGENT; break;
        case 'f': fvf |= GR_FVF_TANGENT_FRAME; break;
        default: fvf |= ((1u << (*code - '0')) - 1) << 8; break;
        }
    }
    return fvf;
}

// The key holds the destination before the source, the reverse of the order in which GR_FAST takes
// them.
struct FastPathEntry {
    GrFvfFastPathKey key;
    FastPathFn convert;
};

// Source, destination (the order in which the conversions are named).
#define GR_FAST(source, dest, transform) \
    FastPathEntry { {Fvf(dest), Fvf(source), transform}, &FastPath<Fvf(dest), Fvf(source), transform> }
// Appends the same texture set count to both codes by joining string literals: "pn", "p" and 3
// become "pn3" and "p3".
#define GR_FAST_K(source, dest, transform, k) GR_FAST(source #k, dest #k, transform)

// Entries with a transform must name a destination without groups, because Run asserts this. The
// order of the entries is also the order of the keys handed out by GrFvfGetFastPathKeys.
constexpr FastPathEntry FAST_PATHS[] = {
    // Without transform.
    GR_FAST("pn", "p", false), GR_FAST("p", "pn", false),
    GR_FAST("pn1", "pn", false), GR_FAST("pn2", "pn", false), GR_FAST("pn3", "pn", false), GR_FAST("pn4", "pn", false),
    GR_FAST_K("pn", "p", false, 1), GR_FAST_K("pn", "p", false, 2), GR_FAST_K("pn", "p", false, 3),
    GR_FAST_K("pn", "p", false, 4),
    GR_FAST_K("p", "pn", false, 1), GR_FAST_K("p", "pn", false, 2), GR_FAST_K("p", "pn", false, 3),
    GR_FAST_K("p", "pn", false, 4),
    GR_FAST("pc1", "pnc1", false),
    GR_FAST_K("pntb", "pf", false, 1), GR_FAST_K("pntb", "pf", false, 2), GR_FAST_K("pntb", "pf", false, 3),
    GR_FAST_K("pntb", "pf", false, 4),
    GR_FAST_K("pnctb", "pcf", false, 1), GR_FAST_K("pnctb", "pcf", false, 2), GR_FAST_K("pnctb", "pcf", false, 3),
    GR_FAST_K("pnctb", "pcf", false, 4),
    GR_FAST_K("pintb", "pif", false, 2), GR_FAST_K("pintb", "pif", false, 3), GR_FAST_K("pintb", "pif", false, 4),
    GR_FAST("pwintb1", "pwif1", false), GR_FAST("pwintb2", "pwif2", false),
    GR_FAST("pwinctb1", "pwicf1", false),
    // With transform.
    GR_FAST("pin", "pn", true), GR_FAST("pin1", "pn", true), GR_FAST("pin2", "pn", true), GR_FAST("pin3", "pn", true),
    GR_FAST("pin4", "pn", true),
    GR_FAST("pi1", "p1", true),
    GR_FAST_K("pn", "pn", true, 1), GR_FAST_K("pn", "pn", true, 2), GR_FAST_K("pn", "pn", true, 3),
    GR_FAST_K("pn", "pn", true, 4),
    GR_FAST_K("pin", "pn", true, 1), GR_FAST_K("pin", "pn", true, 2), GR_FAST_K("pin", "pn", true, 3),
    GR_FAST_K("pin", "pn", true, 4),
    GR_FAST("pc1", "pc1", true), GR_FAST("pn1", "pnc1", true), GR_FAST("pnc1", "pnc1", true),
    GR_FAST("pntb1", "pnc1", true), GR_FAST("pn1", "pnc2", true), GR_FAST("pnc1", "pnc2", true),
    GR_FAST_K("pintb", "pf", true, 2), GR_FAST_K("pintb", "pf", true, 3), GR_FAST_K("pintb", "pf", true, 4),
};

#undef GR_FAST_K
#undef GR_FAST

constexpr unsigned FAST_PATH_COUNT = sizeof FAST_PATHS / sizeof FAST_PATHS[0];
// Has to be changed together with the table whenever an entry is added or removed.
static_assert(FAST_PATH_COUNT == 52);

// Copies the keys into an array of their own, so they can be handed out without the function
// pointers.
constexpr std::array<GrFvfFastPathKey, FAST_PATH_COUNT> BuildKeys() {
    std::array<GrFvfFastPathKey, FAST_PATH_COUNT> keys{};
    for (unsigned i = 0; i < FAST_PATH_COUNT; ++i)
        keys[i] = FAST_PATHS[i].key;
    return keys;
}

constexpr std::array<GrFvfFastPathKey, FAST_PATH_COUNT> FAST_PATH_KEYS = BuildKeys();

// The table is built at compile time: open addressing over a power of two
// of slots, keyed by (dest >> 4) ^ (source << 1) ^ dest ^ transform.
constexpr unsigned SLOTS = 128;
// Marks a free slot. Slots store table indices in one byte, so the table must stay short enough
// that no index equals this value.
constexpr uint8_t EMPTY = 0xFF;

// Building and lookup must both use this hash and the same mask. The mask drops the source's
// texture bits, so the entries from "pn1", "pn2", "pn3" and "pn4" to "pn" all start at slot 27
// (0x12 ^ 0x09) and are told apart by probing.
constexpr uint32_t KeyHash(uint32_t dest, uint32_t source, bool transform) {
    return (dest >> 4) ^ (source << 1) ^ dest ^ static_cast<uint32_t>(transform);
}

constexpr bool SameKey(const GrFvfFastPathKey& a, uint32_t dest, uint32_t source, bool transform) {
    return a.dest == dest && a.source == source && a.transform == transform;
}

constexpr std::array<uint8_t, SLOTS> BuildSlots() {
    std::array<uint8_t, SLOTS> slots{};
    for (uint8_t& slot : slots)
        slot = EMPTY;
    for (unsigned i = 0; i < FAST_PATH_COUNT; ++i) {
        const GrFvfFastPathKey& key = FAST_PATHS[i].key;
        unsigned h = KeyHash(key.dest, key.source, key.transform) & (SLOTS - 1);
        // Steps to the next free slot, wrapping from 127 to 0. It ends because 52 entries leave
        // many of the 128 slots empty.
        while (slots[h] != EMPTY)
            h = (h + 1) & (SLOTS - 1);
        slots[h] = static_cast<uint8_t>(i);
    }
    return slots;
}

constexpr bool KeysAreDistinct() {
    for (unsigned i = 0; i < FAST_PATH_COUNT; ++i) {
        for (unsigned j = i + 1; j < FAST_PATH_COUNT; ++j) {
            const GrFvfFastPathKey& b = FAST_PATHS[j].key;
            if (SameKey(FAST_PATHS[i].key, b.dest, b.source, b.transform))
                return false;
        }
    }
    return true;
}
// With a repeated key the lookup would find the earlier entry and never reach the later one; this
// turns that into a compile error.
static_assert(KeysAreDistinct());

constexpr std::array<uint8_t, SLOTS> FAST_PATH_SLOTS = BuildSlots();

// Follows the same probe path as the build. Nothing is ever removed from the table, so reaching an
// empty slot proves that the key is absent.
const FastPathEntry* FindFastPath(uint32_t dest, uint32_t source, bool transform) {
    for (unsigned h = KeyHash(dest, source, transform) & (SLOTS - 1); FAST_PATH_SLOTS[h] != EMPTY;
         h = (h + 1) & (SLOTS - 1)) {
        const FastPathEntry& entry = FAST_PATHS[FAST_PATH_SLOTS[h]];
        if (SameKey(entry.key, dest, source, transform))
            return &entry;
    }
    return nullptr;
}

// Every group byte that picks a matrix lies inside the map: the first of
// each vertex, and with weights each further one whose weight is not 0.
bool GroupBytesFit(uint32_t sourceFvf, const uint8_t* source, uint32_t count, uint32_t mapCount) {
    // A source without groups has no indices to test, so it is enough that the map has an entry.
    if (!(sourceFvf & GR_FVF_GROUP))
        return DATA_CHECK_OK(mapCount > 0, "vertex conversion: an empty group map");
    const uint32_t stride = GrFvfCalcStride(sourceFvf);
    // Groups follow the position and, where present, the four weight bytes.
    const uint32_t offset = GrFvfRun::PositionSize(sourceFvf) + ((sourceFvf & GR_FVF_WEIGHTS) ? 4 : 0);
    const uint8_t* groups = source + offset;
    for (uint32_t i = 0; i < count; ++i, groups += stride) {
        for (int k = 0; k < 4; ++k) {
            // The weights are the four bytes before the groups.
            const bool used = k == 0 || ((sourceFvf & GR_FVF_WEIGHTS) && groups[k - 4]);
            DATA_CHECK(!used || groups[k] < mapCount, false, "vertex conversion: vertex %u group %u past a map of %u",
                       i, groups[k], mapCount);
        }
    }
    return true;
}

bool Run(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf, uint32_t count,
         const uint32_t* groupMap, uint32_t groupMapCount, const Matrix43* groupMatrices, bool transform,
         uint32_t options, bool fastPaths) {
    // A transform uses up the group, so the destination may not carry one. A failed check returns
    // before the first write and leaves the destination as it was.
    if (transform) {
        ASSERT(!(destFvf & GR_FVF_GROUP));
        ASSERT(groupMatrices);
        ASSERT(groupMap);
        if (!GroupBytesFit(sourceFvf, static_cast<const uint8_t*>(source), count, groupMapCount))
            return false;
    }
    uint8_t* d = static_cast<uint8_t*>(dest);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    // The product is taken in size_t because 134217728 vertices of 32 bytes would wrap to 0 in 32
    // bits.
    const uint8_t* const destTerm = d + size_t{count} * GrFvfCalcStride(destFvf);
    const uint8_t* const sourceTerm = s + size_t{count} * GrFvfCalcStride(sourceFvf);
    const FastPathEntry* fast = fastPaths ? FindFastPath(destFvf, sourceFvf, transform) : nullptr;
    if (fast)
        fast->convert(d, s, count, groupMap, groupMatrices, options);
    else
        GrFvfRun::Run(GrFvfRunKey{destFvf, sourceFvf, transform}, d, s, count, groupMap, groupMatrices, options);
    // A reserved component or a broken texture byte shows here.
    ASSERTMSG(d == destTerm, "dest == destTerm");
    ASSERTMSG(s == sourceTerm, "source == sourceTerm");
    return true;
}

}  // namespace

// destIndex counts vertices of the destination format and moves the destination alone; the source
// is read from its start.
bool ConvertFvf(void* dest, uint32_t destIndex, uint32_t destFvf, const void* source, uint32_t sourceFvf,
                uint32_t count, const uint32_t* groupMap, uint32_t groupMapCount, const Matrix43* groupMatrices,
                bool transform, uint32_t options) {
    const uint32_t destStride = GrFvfCalcStride(destFvf);
    uint8_t* const first = static_cast<uint8_t*>(dest) + size_t{destIndex} * destStride;
    // The plain copy keeps the groups as they are and ignores the map and matrices, even when they
    // are given.
    if (destFvf == sourceFvf && !transform) {
        MemCopy(first, source, size_t{count} * destStride);
        return true;
    }
    // Dropping the group while matrices are given implies a transform, since the vertex could not
    // be placed afterwards. "pin1" to "pn1" with matrices is therefore transformed even when
    // transform is false; with null matrices the group is just left out.
    const bool effective =
        transform || ((sourceFvf & GR_FVF_GROUP) && !(destFvf & GR_FVF_GROUP) && groupMatrices != nullptr);
    return Run(first, destFvf, source, sourceFvf, count, groupMap, groupMapCount, groupMatrices, effective, options,
               true);
}

bool GrFvfConvertEx(void* dest, uint32_t destIndex, uint32_t destFvf, const void* source, uint32_t sourceFvf,
                    uint32_t count, const uint32_t* groupMap, uint32_t groupMapCount,
                    const Matrix43* groupMatrices, bool transform, uint32_t options) {
    return ConvertFvf(dest, destIndex, destFvf, source, sourceFvf, count, groupMap, groupMapCount, groupMatrices,
                      transform, options);
}

// Passes false for transform, so matrices apply only through the implied rule in ConvertFvf: the
// source has groups and the destination does not.
bool GrFvfConvertWithTransforms(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf,
                                uint32_t count, const uint32_t* groupMap, uint32_t groupMapCount,
                                const Matrix43* groupMatrices, uint32_t options) {
    return ConvertFvf(dest, 0, destFvf, source, sourceFvf, count, groupMap, groupMapCount, groupMatrices, false,
                      options);
}

// Without matrices no transform can be implied, so no group check runs and the result, which is
// then true, can be dropped.
void GrFvfConvert(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf, uint32_t count) {
    ConvertFvf(dest, 0, destFvf, source, sourceFvf, count, nullptr, 0, nullptr, false, 0);
}

bool GrFvfHasFastPath(uint32_t destFvf, uint32_t sourceFvf, bool transform) {
    return FindFastPath(destFvf, sourceFvf, transform) != nullptr;
}

// The pointer leads to a static array, so it stays valid and must not be freed.
uint32_t GrFvfGetFastPathKeys(const GrFvfFastPathKey** keys) {
    *keys = FAST_PATH_KEYS.data();
    return FAST_PATH_COUNT;
}

// Calls Run directly, so there is no plain copy for equal formats and no implied transform: the
// caller's flag is used as given. The table is not searched, even for pairs it holds.
bool GrFvfConvertGeneral(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf, uint32_t count,
                         const uint32_t* groupMap, uint32_t groupMapCount, const Matrix43* groupMatrices,
                         bool transform, uint32_t options) {
    return Run(dest, destFvf, source, sourceFvf, count, groupMap, groupMapCount, groupMatrices, transform, options,
               false);
}
