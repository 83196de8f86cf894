// Feeds arbitrary bytes to the streaming decoder in pieces and windows that the
// input chooses. Where it succeeds on a stream that the one-shot decoder also
// accepts, both must give the same content. Input: 2 bytes of content size,
// 1 byte of piece size, 1 byte of window size, then the stream.

#include "Services/Compress/CmpApi.h"
#include "Services/Compress/CmpDict2.h"
#include "fuzz/FuzzSeeds.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// Seeds: plain streams from the encoder, fed in small and large pieces and
// windows.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const FuzzBytes contents[] = {FuzzSampleText(5000), FuzzSampleRuns(60000), FuzzSampleText(300)};
        uint8_t shape = 0;
        for (const FuzzBytes& content : contents) {
            FuzzBytes packed(content.size());
            uint32_t bytes = 0;
            CmpCompress(packed.data(), &bytes, content.data(), static_cast<uint32_t>(content.size()), nullptr, 0, 0);
            packed.resize(bytes);
            const uint32_t total = static_cast<uint32_t>(content.size()) - 1;
            for (const uint8_t piece : {0, 15}) {
                seeds.Add(FuzzJoin({static_cast<uint8_t>(total), static_cast<uint8_t>(total >> 8), piece,
                                    static_cast<uint8_t>(shape++ * 37)},
                                   packed));
            }
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const uint32_t total = 1 + (data[0] | data[1] << 8);
    const size_t piece = 4 * (1 + data[2] % 16);
    const size_t windowSize = 1 + data[3] * 17u;
    const std::vector<uint8_t> stream(data + 4, data + size);

    static CmpDict2State* state = new CmpDict2State;
    state->totalUncompressedSize = total;
    CmpDict2Reset(state);
    std::vector<uint8_t> content;
    std::vector<uint8_t> window(windowSize);
    size_t pos = 0;
    bool ok = true;
    state->input = nullptr;
    state->inputBytes = 0;
    for (int calls = 0; calls < 1000000; ++calls) {
        if (!state->inputBytes && pos < stream.size()) {
            const size_t n = std::min(piece, stream.size() - pos);
            // Each piece in a block of its own size, so reading past it is caught.
            static std::vector<uint8_t> pieceCopy;
            pieceCopy.assign(stream.begin() + static_cast<std::ptrdiff_t>(pos),
                             stream.begin() + static_cast<std::ptrdiff_t>(pos + n));
            pieceCopy.shrink_to_fit();
            state->input = pieceCopy.data();
            state->inputBytes = static_cast<uint32_t>(n);
            pos += n;
        }
        const bool final = pos == stream.size();
        state->output = window.data();
        state->outputAvail = static_cast<uint32_t>(window.size());
        const uint32_t inBefore = state->inputBytes;
        ok = CmpDict2Decode(state, final);
        content.insert(content.end(), window.data(), state->output);
        if (!ok || CmpDict2IsDone(state))
            break;
        if (final && state->outputAvail == window.size() && state->inputBytes == inBefore)
            break;
    }
    if (content.size() > total)
        abort();
    if (ok && CmpDict2IsDone(state)) {
        if (content.size() != total)
            abort();
        const bool plain = !stream.empty() && (stream[3] >> 4) == 0;
        if (plain && stream.size() < total) {
            std::vector<uint8_t> oneShot(total);
            if (CmpDecompress(oneShot.data(), total, stream.data(), static_cast<uint32_t>(stream.size()), nullptr, 0) &&
                oneShot != content)
                abort();
        }
    }
    return 0;
}
