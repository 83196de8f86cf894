// Checks of chunk bytes from outside: the descriptor and the pointer fields
// it lists must lie inside the chunk data before anything is fixed up or
// converted.

#include "Core/Basics/DataCheck.h"
#include "Services/Packfile/PfInt.h"

bool PfHasFooter(const uint8_t* data, uint32_t bytes, bool bigEndian) {
    if (bytes < PACK_FOOTER_BYTES)
        return false;
    const uint8_t* footer = data + bytes - PACK_FOOTER_BYTES;
    return PfLoad16(footer + 8, bigEndian) == 0 && PfLoad16(footer + 10, bigEndian) == PACK_FOOTER_BYTES &&
           BytesLoadLe32(footer + 12) == PACK_FOOTER_TAG;
}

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
    const uint64_t descriptorEnd = uint64_t{descriptorOffset} + 4 + uint64_t{n} * 4;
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
