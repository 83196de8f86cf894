// Arbitrary bytes as narrow and wide Base64 text: the decode writes no more
// than Base64DecodeSize promises, and what decodes fully encodes back.

#include "Services/Base64/Base64.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Seeds: the encoder's text of byte runs of every length modulo 3.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (unsigned length : {1u, 2u, 3u, 47u, 300u}) {
            std::vector<uint8_t> bytes(length);
            // The cast keeps the value modulo 256, so i = 3 gives 304 and stores 48; the odd
            // factor 97 lets 256 bytes pass before the pattern repeats.
            for (unsigned i = 0; i < length; ++i)
                bytes[i] = static_cast<uint8_t>(i * 97 + 13);
            std::vector<char> text(Base64EncodeSize(length));
            const unsigned chars = Base64Encode(length, bytes.data(), static_cast<unsigned>(text.size()), text.data());
            seeds.Add(FuzzBytes(text.begin(), text.begin() + chars));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const unsigned chars = static_cast<unsigned>(size);
    // One guard byte of 0xEE lies past the capacity given to the decoder, so a write there of any
    // other value shows in back(). It also keeps out non-empty when the promised size is 0.
    std::vector<uint8_t> out(Base64DecodeSize(chars) + 1, 0xEE);
    const unsigned written = Base64Decode(chars, reinterpret_cast<const char*>(data), Base64DecodeSize(chars), out.data());
    if (written > Base64DecodeSize(chars) || out.back() != 0xEE)
        __builtin_trap();

    // An odd last byte is dropped: 5 bytes give 2 units. Copying avoids reading data as char16_t
    // at an address that may be unaligned.
    std::vector<char16_t> wide(size / 2);
    if (!wide.empty())
        std::memcpy(wide.data(), data, wide.size() * 2);
    const unsigned wideChars = static_cast<unsigned>(wide.size());
    std::vector<uint8_t> wideOut(Base64DecodeSize(wideChars) + 1);
    Base64Decode(wideChars, wide.data(), Base64DecodeSize(wideChars), wideOut.data());

    std::vector<char> text(Base64EncodeSize(written));
    Base64Encode(written, out.data(), static_cast<unsigned>(text.size()), text.data());
    // The last element of text is left out of the decode, so Base64EncodeSize has to be at least 1
    // even for zero bytes, or the subtraction would wrap.
    std::vector<uint8_t> again(Base64DecodeSize(static_cast<unsigned>(text.size() - 1)));
    if (Base64Decode(static_cast<unsigned>(text.size() - 1), text.data(), static_cast<unsigned>(again.size()),
                     again.data()) != written ||
        (written && std::memcmp(again.data(), out.data(), written) != 0))
        __builtin_trap();
    return 0;
}
