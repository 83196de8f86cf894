// CRC-32 by folding with the carry-less multiply instruction: 16 bytes per
// multiply pair instead of a table lookup per byte. Gives the table path's
// result; inputs too short to fold, and the last bytes, go through the table.

#include "Services/Crc/Crc.h"

#include "Core/Basics/Assert.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Constants of the carry-less multiply path for CRC-32: folding 128 bits
// forward by n bits multiplies by x^n mod P, kept bit-reflected like the data
// and shifted left by one (the product of two reflected values is one bit short).
constexpr uint64_t CRC32_POLY = 0x104C11DB7ull;  // P(x), normal order, with x^32

constexpr uint64_t CrcReflect(uint64_t v, unsigned bits) {
    uint64_t r = 0;
    for (unsigned i = 0; i < bits; ++i)
        r |= ((v >> i) & 1) << (bits - 1 - i);
    return r;
}

constexpr uint64_t CrcFoldConstant(unsigned n) {
    uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r >> 32)
            r ^= CRC32_POLY;
    }
    return CrcReflect(r, 32) << 1;
}

// floor(x^64 / P), reflected in 33 bits: the Barrett reduction's multiplier.
constexpr uint64_t CrcBarrettQuotient() {
    unsigned __int128 r = static_cast<unsigned __int128>(1) << 64;
    uint64_t q = 0;
    for (int i = 64; i >= 32; --i) {
        if ((r >> i) & 1) {
            r ^= static_cast<unsigned __int128>(CRC32_POLY) << (i - 32);
            q |= 1ull << (i - 32);
        }
    }
    return CrcReflect(q, 33);
}

constexpr uint64_t CRC32_FOLD4_LOW = CrcFoldConstant(4 * 128 + 32);
constexpr uint64_t CRC32_FOLD4_HIGH = CrcFoldConstant(4 * 128 - 32);
constexpr uint64_t CRC32_FOLD1_LOW = CrcFoldConstant(128 + 32);
constexpr uint64_t CRC32_FOLD1_HIGH = CrcFoldConstant(128 - 32);
constexpr uint64_t CRC32_FOLD64 = CrcFoldConstant(64);
constexpr uint64_t CRC32_BARRETT_MU = CrcBarrettQuotient();
constexpr uint64_t CRC32_BARRETT_POLY = CrcReflect(CRC32_POLY, 33);
static_assert(CRC32_FOLD4_LOW == 0x154442bd4ull && CRC32_FOLD1_HIGH == 0x0ccaa009eull);
static_assert(CRC32_BARRETT_MU == 0x1F7011641ull && CRC32_BARRETT_POLY == 0x1DB710641ull);

// Inputs shorter than this go through the table: folding needs four blocks.
constexpr size_t CRC_CLMUL_MIN = 64;

}  // namespace

#if defined(__x86_64__)
namespace {

__attribute__((target("pclmul,sse4.1"))) inline __m128i CrcFold(__m128i x, __m128i constants, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, constants, 0x00),
                                       _mm_clmulepi64_si128(x, constants, 0x11)),
                         next);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i CrcLoad128(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

}  // namespace

// Folds four 128-bit lanes forward over 64-byte steps, then the lanes into
// one, then reduces the last 128 bits to the 32-bit remainder (Barrett); the
// bytes after the last whole 16 go through the table.
__attribute__((target("pclmul,sse4.1"))) uint32_t CrcComputeClmul(uint32_t previous, const void* data,
                                                                   size_t bytes) {
    ASSERT(data || !bytes);
    if (bytes < CRC_CLMUL_MIN)
        return CrcComputeTable(previous, data, bytes);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    const __m128i fold4 = _mm_set_epi64x(static_cast<long long>(CRC32_FOLD4_HIGH), static_cast<long long>(CRC32_FOLD4_LOW));
    const __m128i fold1 = _mm_set_epi64x(static_cast<long long>(CRC32_FOLD1_HIGH), static_cast<long long>(CRC32_FOLD1_LOW));
    __m128i x0 = _mm_xor_si128(CrcLoad128(p), _mm_cvtsi32_si128(static_cast<int>(~previous)));
    __m128i x1 = CrcLoad128(p + 16);
    __m128i x2 = CrcLoad128(p + 32);
    __m128i x3 = CrcLoad128(p + 48);
    p += 64;
    bytes -= 64;
    for (; bytes >= 64; p += 64, bytes -= 64) {
        x0 = CrcFold(x0, fold4, CrcLoad128(p));
        x1 = CrcFold(x1, fold4, CrcLoad128(p + 16));
        x2 = CrcFold(x2, fold4, CrcLoad128(p + 32));
        x3 = CrcFold(x3, fold4, CrcLoad128(p + 48));
    }
    __m128i x = CrcFold(CrcFold(CrcFold(x0, fold1, x1), fold1, x2), fold1, x3);
    for (; bytes >= 16; p += 16, bytes -= 16)
        x = CrcFold(x, fold1, CrcLoad128(p));

    // 128 bits to 96, then to 64.
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    x = _mm_xor_si128(_mm_clmulepi64_si128(x, fold1, 0x10), _mm_srli_si128(x, 8));
    const __m128i fold64 = _mm_set_epi64x(0, static_cast<long long>(CRC32_FOLD64));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, mask32), fold64, 0x00), _mm_srli_si128(x, 4));
    // Barrett: the quotient's low 32 bits times P cancel all but the remainder.
    const __m128i barrett = _mm_set_epi64x(static_cast<long long>(CRC32_BARRETT_MU),
                                           static_cast<long long>(CRC32_BARRETT_POLY));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), barrett, 0x00);
    const uint32_t crc = ~static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
    return bytes ? CrcComputeTable(crc, p, bytes) : crc;
}

bool CrcHasClmul() { return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1"); }
#else
uint32_t CrcComputeClmul(uint32_t previous, const void* data, size_t bytes) {
    return CrcComputeTable(previous, data, bytes);
}
bool CrcHasClmul() { return false; }
#endif
