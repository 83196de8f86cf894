// Arbitrary file bytes decoded to wide text: always a mark first and a terminator last.

#include "Services/CharClass/CharClass.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool utf8 : {false, true}) {
        TArray<char16_t> wide;
        TextDecodeToWide(static_cast<unsigned>(size), data, &wide, utf8);
        if (wide.Count() < 2 || wide[0] != 0xFEFF || wide[wide.Count() - 1] != 0)
            __builtin_trap();
        StrHasControlChars(wide.Data(), wide.Count());
    }
    return 0;
}
