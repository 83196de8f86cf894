// Arbitrary status bytes through the GBK reader: every byte becomes one
// character or half of a pair, nothing is read past the text, and texts above
// the limit are refused.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Dialog/DialogLaunch.h"
#include "fuzz/FuzzSeeds.h"

// Seeds: ASCII, two-byte pairs, and a lead byte at the very end.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzText("Status: ready\r\n"));
        seeds.Add(FuzzText("\xC4\xE3\xBA\xC3 ok \xB0\xA1\x81\x40\xFE\xFE"));
        seeds.Add(FuzzText("end \x81"));
    });
    return 0;
}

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
