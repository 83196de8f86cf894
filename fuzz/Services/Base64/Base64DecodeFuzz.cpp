// Arbitrary bytes as narrow and wide Base64 text: the decode writes no more
// than Base64DecodeSize promises, and what decodes fully encodes back.

#include "Services/Base64/Base64.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const unsigned chars = static_cast<unsigned>(size);
    std::vector<uint8_t> out(Base64DecodeSize(chars) + 1, 0xEE);
    const unsigned written = Base64Decode(chars, reinterpret_cast<const char*>(data), Base64DecodeSize(chars), out.data());
    if (written > Base64DecodeSize(chars) || out.back() != 0xEE)
        __builtin_trap();

    std::vector<char16_t> wide(size / 2);
    if (!wide.empty())
        std::memcpy(wide.data(), data, wide.size() * 2);
    const unsigned wideChars = static_cast<unsigned>(wide.size());
    std::vector<uint8_t> wideOut(Base64DecodeSize(wideChars) + 1);
    Base64Decode(wideChars, wide.data(), Base64DecodeSize(wideChars), wideOut.data());

    std::vector<char> text(Base64EncodeSize(written));
    Base64Encode(written, out.data(), static_cast<unsigned>(text.size()), text.data());
    std::vector<uint8_t> again(Base64DecodeSize(static_cast<unsigned>(text.size() - 1)));
    if (Base64Decode(static_cast<unsigned>(text.size() - 1), text.data(), static_cast<unsigned>(again.size()),
                     again.data()) != written ||
        (written && std::memcmp(again.data(), out.data(), written) != 0))
        __builtin_trap();
    return 0;
}
