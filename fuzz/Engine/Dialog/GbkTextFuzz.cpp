// Arbitrary status bytes through the GBK reader: every byte becomes one
// character or half of a pair, nothing is read past the text, and texts above
// the limit are refused.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Dialog/DialogLaunch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back(0);
    TString<char16_t> out;
    const bool read = GbkToWide(text.data(), &out);
    size_t length = 0;
    while (text[length])
        ++length;
    if (read != (length <= LAUNCH_MAX_MESSAGE_LENGTH) || out.Length() > length)
        __builtin_trap();
    return 0;
}
