// Compresses arbitrary data, alone and against an old version made from part
// of the input, and checks that it decodes back. Input: 1 byte splitting the
// data into old and new, then the data.

#include "Services/Compress/CmpApi.h"
#include "fuzz/FuzzSeeds.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void RoundTrip(const std::vector<uint8_t>& src, const std::vector<uint8_t>* old) {
    std::vector<uint8_t> packed(src.size());
    uint32_t packedBytes = 0;
    CmpCompress(packed.data(), &packedBytes, src.data(), static_cast<uint32_t>(src.size()),
                old ? old->data() : nullptr, old ? static_cast<uint32_t>(old->size()) : 0, 0);
    if (packedBytes > src.size())
        abort();
    packed.resize(packedBytes);
    std::vector<uint8_t> back(src.size());
    if (!CmpDecompress(back.data(), static_cast<uint32_t>(back.size()), packed.data(), packedBytes,
                       old ? old->data() : nullptr, old ? static_cast<uint32_t>(old->size()) : 0) ||
        back != src)
        abort();
}

}  // namespace

// Seeds: text and runs, split at several places into old and new.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzJoin({0}, FuzzSampleText(3000)));
        seeds.Add(FuzzJoin({128}, FuzzSampleText(6000)));
        seeds.Add(FuzzJoin({200}, FuzzSampleRuns(8000)));
        seeds.Add(FuzzJoin({60}, FuzzSampleRuns(300)));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const std::vector<uint8_t> all(data + 1, data + size);
    RoundTrip(all, nullptr);
    // Old version: the first part of the data, spliced so that matches land at
    // shifted positions.
    const size_t cut = all.size() * data[0] / 256;
    if (cut) {
        std::vector<uint8_t> old(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(cut));
        old.insert(old.end(), all.rbegin(), all.rbegin() + static_cast<std::ptrdiff_t>(cut / 2));
        RoundTrip(all, &old);
    }
    return 0;
}
