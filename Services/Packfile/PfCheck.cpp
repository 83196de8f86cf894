// Checks of chunk bytes from outside: the descriptor and the pointer fields
// it lists must lie inside the chunk data before anything is fixed up or
// converted.

#include <bit>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Services/Packfile/PfInt.h"

bool PfHasFooter(const uint8_t* data, uint32_t bytes, bool bigEndian) {
    if (bytes < PACK_FOOTER_BYTES)
        return false;
    const uint8_t* footer = data + bytes - PACK_FOOTER_BYTES;
    return PfLoad16(footer + 8, bigEndian) == 0 && PfLoad16(footer + 10, bigEndian) == PACK_FOOTER_BYTES &&
           BytesLoadLe32(footer + 12) == PACK_FOOTER_TAG;
}

namespace {

// Whether the listed fields pass every check of the loop in PfReadDescriptor,
// without a branch per field: descriptors list thousands of fields, and a
// damaged one is rare enough to be walked again for its message. Sums stay
// in 32 bits: a field past fieldLimit already fails, and the sums that could
// wrap only matter for fields that do not.
template <bool BIG_ENDIAN>
bool DescriptorFieldsFit(const uint8_t* list, uint32_t n, uint32_t pointerSize, uint32_t fieldLimit,
                         uint32_t descriptorOffset, uint32_t descriptorEnd) {
    // A field overlaps the descriptor when it starts inside
    // (descriptorOffset - pointerSize, descriptorEnd).
    const uint32_t overlapStart = descriptorOffset >= pointerSize ? descriptorOffset - pointerSize + 1 : 0;
    const uint32_t overlapSpan = descriptorEnd - overlapStart;
    uint32_t i = 0;
    uint32_t bad = 0;
    if constexpr (!BIG_ENDIAN && std::endian::native == std::endian::little) {
        // Four fields at a time, each against the one before it.
        typedef uint32_t Lanes __attribute__((vector_size(16)));
        const Lanes size = Lanes{} + pointerSize;
        const Lanes limit = Lanes{} + fieldLimit;
        const Lanes start = Lanes{} + overlapStart;
        const Lanes span = Lanes{} + overlapSpan;
        Lanes badLanes = Lanes{};
        if (n >= 5) {
            bad = PfLoad32(list, false) > fieldLimit || PfLoad32(list, false) - overlapStart < overlapSpan;
            for (i = 1; i + 4 <= n; i += 4) {
                Lanes p, before;
                std::memcpy(&p, list + 4 * i, sizeof p);
                std::memcpy(&before, list + 4 * i - 4, sizeof before);
                badLanes |= (p < before + size) | (p > limit) | (p - start < span);
            }
            for (unsigned lane = 0; lane < 4; ++lane)
                bad |= badLanes[lane];
            if (bad)
                return false;
        }
    }
    uint32_t nextFree = i ? PfLoad32(list + 4 * (i - 1), BIG_ENDIAN) + pointerSize : 0;
    for (; i < n; ++i) {
        const uint32_t p = PfLoad32(list + 4 * i, BIG_ENDIAN);
        bad |= static_cast<uint32_t>(p < nextFree) | static_cast<uint32_t>(p > fieldLimit) |
               static_cast<uint32_t>(p - overlapStart < overlapSpan);
        nextFree = p + pointerSize;
    }
    return !bad;
}

}  // namespace

bool PfReadDescriptor(const uint8_t* data, uint32_t bytes, uint32_t descriptorOffset, unsigned pointerSize,
                      bool bigEndian, uint32_t* count, const uint8_t** positions) {
    *count = 0;
    *positions = nullptr;
    if (!descriptorOffset)
        return true;
    DATA_CHECK(descriptorOffset <= bytes && bytes - descriptorOffset >= 4, false,
               "pack chunk: descriptor at %u past %u bytes", descriptorOffset, bytes);
    const uint32_t n = PfLoad32(data + descriptorOffset, bigEndian);
    DATA_CHECK(n <= (bytes - descriptorOffset - 4) / 4, false, "pack chunk: descriptor of %u entries at %u in %u bytes",
               n, descriptorOffset, bytes);
    const uint8_t* list = data + descriptorOffset + 4;
    // Fits in 32 bits: the entries lie inside the data.
    const uint32_t descriptorEnd = descriptorOffset + 4 + n * 4;
    if (bytes >= pointerSize &&
        (bigEndian ? DescriptorFieldsFit<true> : DescriptorFieldsFit<false>)(list, n, pointerSize, bytes - pointerSize,
                                                                            descriptorOffset, descriptorEnd)) {
        *count = n;
        *positions = list;
        return true;
    }
    uint64_t nextFree = 0;  // the first byte after the previous field
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t p = PfLoad32(list + 4 * i, bigEndian);
        DATA_CHECK(p >= nextFree, false, "pack chunk: pointer field %u at %u overlaps the one before", i,
                   static_cast<uint32_t>(p));
        DATA_CHECK(p + pointerSize <= bytes, false, "pack chunk: pointer field at %u past %u bytes",
                   static_cast<uint32_t>(p), bytes);
        DATA_CHECK(p + pointerSize <= descriptorOffset || p >= descriptorEnd, false,
                   "pack chunk: pointer field at %u inside the descriptor", static_cast<uint32_t>(p));
        nextFree = p + pointerSize;
    }
    *count = n;
    *positions = list;
    return true;
}

bool PfCheckTargets(const uint8_t* data, uint32_t bytes, uint32_t count, const uint8_t* positions,
                    unsigned pointerSize, bool bigEndian) {
    (void)pointerSize;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t p = PfLoad32(positions + 4 * i, bigEndian);
        const int32_t v = static_cast<int32_t>(PfLoad32(data + p, bigEndian));
        if (!v)
            continue;
        const int64_t target = int64_t{p} + v;
        DATA_CHECK(target >= 0 && target < int64_t{bytes}, false,
                   "pack chunk: pointer at %u with offset %i leaves the %u bytes", p, v, bytes);
    }
    return true;
}

bool PfCheckChunk(const uint8_t* data, uint32_t bytes, uint32_t descriptorOffset) {
    uint32_t count;
    const uint8_t* positions;
    return PfReadDescriptor(data, bytes, descriptorOffset, PACK_NATIVE_POINTER, false, &count, &positions) &&
           PfCheckTargets(data, bytes, count, positions, PACK_NATIVE_POINTER, false);
}
