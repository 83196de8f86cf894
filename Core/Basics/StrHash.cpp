// The string hashes.

#include "Core/Basics/Str.h"
#include "Core/Basics/StrHashInline.h"

namespace {

// Narrow characters enter sign-extended, wide ones zero-extended.
inline uint32_t Unit(char c) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))); }
inline uint32_t Unit(char16_t c) { return c; }

template <bool FOLD, class C>
uint32_t Hash(const C* s, unsigned count) {
    uint32_t h = 0xE2C15C9D;
    uint32_t acc = 0x2170A28A;
    uint32_t result = 0x325D1EAE;
    for (unsigned i = 0; i < count && s[i]; ++i) {
        uint32_t c = Unit(s[i]);
        if (FOLD && c >= 'a' && c <= 'z')
            c -= 32;
        h = (h << 3) ^ c;
        acc += STR_HASH_MIX[h & 15];
        result ^= acc + h;
    }
    return result;
}

}  // namespace

uint32_t StrHash(const char* s, unsigned count) { return StrHashInline(s, count); }
uint32_t StrHash(const char16_t* s, unsigned count) { return Hash<false>(s, count); }
uint32_t StrHashI(const char* s, unsigned count) { return Hash<true>(s, count); }
uint32_t StrHashI(const char16_t* s, unsigned count) { return Hash<true>(s, count); }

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
