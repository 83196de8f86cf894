// Decodes arbitrary bytes as a plain or delta stream. Input: 3 bytes of output
// size, 1 byte choosing the old source, then the stream.

#include "Services/Compress/CmpApi.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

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
