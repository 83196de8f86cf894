#pragma once
// The mix behind the string hashes, and StrHash of narrow text inline, for
// callers that hash many short texts (dictionary keys) and know their lengths.

#include <cstdint>

inline constexpr uint32_t STR_HASH_MIX[16] = {
    0x92B9A528, 0x25D4FC88, 0xEDCBEFB8, 0x51063A80, 0x91341C61, 0x0261229D, 0x726F48ED, 0xCE1C088C,
    0x76253EB5, 0x31E3A0DE, 0xA2AAD215, 0xCA7D6D27, 0xA5F98970, 0x0541C365, 0x3C14FF04, 0x5056AF4F,
};

namespace StrHashDetail {

// Narrow characters enter sign-extended, wide ones zero-extended.
constexpr uint32_t Unit(char c) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))); }
constexpr uint32_t Unit(char16_t c) { return c; }

// At most count characters, up to a zero; FOLD: a-z count as A-Z.
template <bool FOLD, class C>
constexpr uint32_t Hash(const C* s, unsigned count) {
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

}  // namespace StrHashDetail

// StrHash(s, count) for narrow text: at most count characters, up to a zero
// byte, each entering sign-extended.
inline uint32_t StrHashInline(const char* s, unsigned count) { return StrHashDetail::Hash<false>(s, count); }
