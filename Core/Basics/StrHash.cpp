// The string hashes.

#include "Core/Basics/Str.h"
#include "Core/Basics/StrHashInline.h"

uint32_t StrHash(const char* s, unsigned count) { return StrHashInline(s, count); }
uint32_t StrHash(const char16_t* s, unsigned count) { return StrHashDetail::Hash<false>(s, count); }
uint32_t StrHashI(const char* s, unsigned count) { return StrHashDetail::Hash<true>(s, count); }
uint32_t StrHashI(const char16_t* s, unsigned count) { return StrHashDetail::Hash<true>(s, count); }

uint32_t StrHashName(const char16_t* name, bool skipDots) {
    if (!name)
        return 0;
    uint32_t h = 0xE2C15C9D;
    uint32_t acc = 0x2170A28A;
    uint32_t result = 0x325D1EAE;
    for (; *name; ++name) {
        if (skipDots && *name == u'.')
            continue;
        h = (h << 3) ^ *name;
        acc += STR_HASH_MIX[h & 15];
        result ^= acc + h;
    }
    return result ? result : 0x325D1EAE;
}
