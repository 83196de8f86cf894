// Pointer-size conversion of arbitrary chunk data: a descriptor anywhere
// (or none), pointer fields and offsets of any value, a footer whose embedded
// schema may point anywhere. A conversion either refuses the data or changes
// its size by whole field widths, and the result converts back without harm.
//
// Input: flags (bit 0 from 8-byte fields, bit 1 big-endian), the descriptor
// offset (u32, little-endian), then the chunk data.

#include <cstdint>
#include <cstdlib>

#include "Core/Basics/Bytes.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Services/Packfile/Packfile.h"
#include "Services/Packfile/PfFormat.h"
#include "fuzz/Services/Packfile/PfFuzzPack.h"

namespace {

// Every chunk of the writer's sample images, as this target's input.
void MakeSeeds(CFuzzSeeds& seeds) {
    for (const FuzzBytes& image : PfFuzzImages()) {
        const uint8_t wide = BytesLoadLe16(image.data() + 2) & PACKFILE_HEADER_64BIT ? 1 : 0;
        for (size_t at = PACKFILE_HEADER_BYTES; at + PACK_CHUNK_HEADER_BYTES <= image.size();) {
            const uint32_t size = BytesLoadLe32(image.data() + at + 4);
            const uint16_t header = BytesLoadLe16(image.data() + at + 10);
            const uint32_t descriptor = BytesLoadLe32(image.data() + at + 12);
            FuzzBytes seed{wide};
            for (int shift = 0; shift < 32; shift += 8)
                seed.push_back(static_cast<uint8_t>(descriptor >> shift));
            seed.insert(seed.end(), image.begin() + static_cast<ptrdiff_t>(at + header),
                        image.begin() + static_cast<ptrdiff_t>(at + 8 + size));
            seeds.Add(seed);
            at += 8 + size;
        }
    }
}

}  // namespace

// An assertion is a finding: abort, so that the fuzzer keeps the input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    ErrorSetHandler([](ErrorRecord*) -> bool { __builtin_trap(); }, nullptr, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5 || size > (1u << 20))
        return 0;
    const unsigned from = data[0] & 1 ? 8 : 4;
    const unsigned to = 12 - from;
    const bool bigEndian = data[0] & 2;
    const uint32_t descriptor = BytesLoadLe32(data + 1);
    const uint8_t* chunk = data + 5;
    const uint32_t bytes = static_cast<uint32_t>(size - 5);
    TArray<uint8_t> out;
    uint32_t outDescriptor = 0;
    if (!PackConvertPointerSize(chunk, bytes, descriptor, from, to, bigEndian, &out, &outDescriptor))
        return 0;
    // Every pointer field grew or shrank by the same step.
    const int64_t change = int64_t{out.Count()} - bytes;
    if (change % 4)
        abort();
    TArray<uint8_t> back;
    uint32_t backDescriptor = 0;
    PackConvertPointerSize(out.Data(), out.Count(), outDescriptor, to, from, bigEndian, &back, &backDescriptor);
    return 0;
}
