// The SHA-1 compression with the processor's SHA instructions: four rounds
// per instruction, the message schedule computed alongside.

#include <cpuid.h>
#include <immintrin.h>

#include <utility>

#include "Services/Crypt/CptShaInt.h"

#define VL_SHA_TARGET __attribute__((target("sha,sse4.1")))

namespace {

struct ShaLanes {
    __m128i abcd;
    __m128i e0;
    __m128i e1;
    __m128i msg[4];
};

// Rounds 4G to 4G + 3. The E register alternates between groups; the
// schedule words for later groups are prepared from the current ones.
template <int G>
VL_SHA_TARGET inline void Group(ShaLanes& s) {
    __m128i& e = (G % 2) ? s.e1 : s.e0;
    __m128i& other = (G % 2) ? s.e0 : s.e1;
    __m128i& current = s.msg[G % 4];
    if constexpr (G == 0)
        e = _mm_add_epi32(e, current);
    else
        e = _mm_sha1nexte_epu32(e, current);
    other = s.abcd;
    if constexpr (G >= 3 && G <= 18)
        s.msg[(G + 1) % 4] = _mm_sha1msg2_epu32(s.msg[(G + 1) % 4], current);
    s.abcd = _mm_sha1rnds4_epu32(s.abcd, e, G / 5);
    if constexpr (G >= 1 && G <= 16)
        s.msg[(G + 3) % 4] = _mm_sha1msg1_epu32(s.msg[(G + 3) % 4], current);
    if constexpr (G >= 2 && G <= 17)
        s.msg[(G + 2) % 4] = _mm_xor_si128(s.msg[(G + 2) % 4], current);
}

// The message words are loaded as the first four groups need them.
template <int G>
VL_SHA_TARGET inline void Step(ShaLanes& s, const uint8_t* data, __m128i mask) {
    if constexpr (G < 4)
        s.msg[G] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * G)), mask);
    Group<G>(s);
}

template <int... G>
VL_SHA_TARGET inline void Groups(ShaLanes& s, const uint8_t* data, __m128i mask, std::integer_sequence<int, G...>) {
    (Step<G>(s, data, mask), ...);
}

}  // namespace

VL_SHA_TARGET void ShaCompressHw(uint32_t* state, const uint8_t* data, size_t blocks) {
    const __m128i mask = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    ShaLanes s;
    s.abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    __m128i e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    for (; blocks; --blocks, data += 64) {
        const __m128i abcdSave = s.abcd;
        const __m128i eSave = e;
        s.e0 = e;
        Groups(s, data, mask, std::make_integer_sequence<int, 20>());
        // Group 19 used E1; E0 holds the state before it.
        e = _mm_sha1nexte_epu32(s.e0, eSave);
        s.abcd = _mm_add_epi32(s.abcd, abcdSave);
    }
    s.abcd = _mm_shuffle_epi32(s.abcd, 0x1B);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), s.abcd);
    state[4] = static_cast<uint32_t>(_mm_extract_epi32(e, 3));
}

bool ShaHwAvailable() {
    // Leaf 7 EBX bit 29: SHA; leaf 1 ECX bit 19: SSE4.1.
    unsigned a, b, c, d;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d) || !(b & (1u << 29)))
        return false;
    return __get_cpuid(1, &a, &b, &c, &d) && (c & (1u << 19));
}
