// Decodes arbitrary bytes as a plain or delta stream. Input: 3 bytes of output
// size, 1 byte choosing the old source, then the stream.

#include "Services/Compress/CmpApi.h"
#include "fuzz/FuzzSeeds.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The old source the target makes for an odd choice byte.
FuzzBytes OldSource(uint8_t choice) {
    FuzzBytes old(choice * 37u);
    for (size_t i = 0; i < old.size(); ++i)
        old[i] = static_cast<uint8_t>(i * 131 + (i >> 7));
    return old;
}

// The target's input for a stream that decodes to `size` bytes.
FuzzBytes Input(uint32_t size, uint8_t choice, const FuzzBytes& content, const FuzzBytes* old) {
    FuzzBytes packed(content.size());
    uint32_t bytes = 0;
    CmpCompress(packed.data(), &bytes, content.data(), static_cast<uint32_t>(content.size()),
                old ? old->data() : nullptr, old ? static_cast<uint32_t>(old->size()) : 0, 0);
    packed.resize(bytes);
    return FuzzJoin({static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16),
                     choice},
                    packed);
}

}  // namespace

// Seeds: plain streams of text and of runs, and delta streams against the
// old source the target makes, all from the encoder.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (const FuzzBytes& content : {FuzzSampleText(4000), FuzzSampleRuns(30000), FuzzSampleText(40)})
            seeds.Add(Input(static_cast<uint32_t>(content.size()), 0, content, nullptr));
        for (uint8_t choice : {41, 255}) {
            const FuzzBytes old = OldSource(choice);
            FuzzBytes edited = old;
            for (size_t i = 0; i < edited.size(); i += 97)
                edited[i] ^= 0x5A;
            edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(edited.size() / 2), 50, 'x');
            seeds.Add(Input(static_cast<uint32_t>(edited.size()), choice, edited, &old));
        }
        // The most a few bytes expand to: one run filling the largest output,
        // coded in blocks whose one symbol takes no bits.
        seeds.Add(Input(0xFFFFF, 0, FuzzBytes(0xFFFFF, 0), nullptr));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const uint32_t wanted = data[0] | data[1] << 8 | (data[2] & 0x0F) << 16;
    const uint8_t oldChoice = data[3];
    const uint8_t* stream = data + 4;
    const uint32_t streamBytes = static_cast<uint32_t>(size - 4);
    // A coded stream is shorter than its output; equal sizes would be a plain copy.
    const uint32_t outputBytes = wanted > streamBytes ? wanted : streamBytes + 1 + (wanted & 0xFF);

    std::vector<uint8_t> old;
    if (oldChoice & 1) {
        old.resize(oldChoice * 37u);
        for (size_t i = 0; i < old.size(); ++i)
            old[i] = static_cast<uint8_t>(i * 131 + (i >> 7));
    }
    // Exact-size heap copies: any read or write past them is caught.
    std::vector<uint8_t> in(stream, stream + streamBytes);
    std::vector<uint8_t> out(outputBytes);
    CmpDecompress(out.data(), outputBytes, in.data(), streamBytes, old.empty() ? nullptr : old.data(),
                  static_cast<uint32_t>(old.size()));
    return 0;
}
