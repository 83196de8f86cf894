// Arbitrary wide text through every name kind in every mode: the copy stays
// within its room and is terminated, and a name that passes is copied exactly.

#include "Services/VaraLib/GmName.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Seeds: a byte of mode and kind, then names in each script.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const std::u16string names[] = {u"Ab Cd", u"\u4E2D\u6587\u540D", u"\u3042\u30A2\u30FC", u"\uAC00\uAC01 1",
                                        u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
        uint8_t selector = 0;
        for (const auto& name : names) {
            FuzzBytes bytes{selector++, uint8_t(selector * 3)};
            const FuzzBytes text = FuzzWide(name);
            bytes.insert(bytes.end(), text.begin(), text.end());
            seeds.Add(bytes);
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint32_t mode = data[0] % NAME_MODES;
    const uint32_t type = data[1] % NAME_CREATOR_TYPES;
    const unsigned room = 2 + data[1] % 64;
    std::vector<char16_t> src((size - 2) / 2 + 1, 0);
    for (size_t i = 0; i + 1 < size - 2; i += 2)
        src[i / 2] = char16_t(data[2 + i] | data[3 + i] << 8);
    std::vector<char16_t> dst(room + 1, 0xFFFF);
    uint32_t failed = 0;
    unsigned vacant = 0;
    GmNameValidate(type, dst.data(), src.data(), room, mode, &failed, &vacant);
    if (dst[room] != 0xFFFF)
        std::abort();
    unsigned length = 0;
    while (length < room && dst[length])
        ++length;
    if (length == room)
        std::abort();
    if (!failed) {
        for (unsigned i = 0; i <= length; ++i)
            if (dst[i] != src[i])
                std::abort();
    }
    return 0;
}
