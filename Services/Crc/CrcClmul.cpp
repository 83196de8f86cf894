// CRC-32 and CRC-32C by folding with the carry-less multiply instruction: 16
// bytes per multiply pair instead of a table lookup per byte or a CRC32
// instruction per 8 bytes. CRC-32 folds 128-bit lanes; CRC-32C, whose CRC32
// instruction already runs three lanes at 8 bytes a cycle, gains only from
// the 256-bit form of the instruction. Both give the table path's result;
// inputs too short to fold, and the last bytes, go through each checksum's
// own short path.

#include "Services/Crc/Crc.h"

#include "Core/Basics/Assert.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Folding 128 bits forward by n bits multiplies by x^n mod P, kept
// bit-reflected like the data and shifted left by one (the product of two
// reflected values is one bit short). P(x) is in normal order, with x^32.
constexpr uint64_t CRC32_POLY = 0x104C11DB7ull;
constexpr uint64_t CRC32C_POLY = 0x11EDC6F41ull;

constexpr uint64_t CrcReflect(uint64_t v, unsigned bits) {
    uint64_t r = 0;
    for (unsigned i = 0; i < bits; ++i)
        r |= ((v >> i) & 1) << (bits - 1 - i);
    return r;
}

constexpr uint64_t CrcFoldConstant(uint64_t poly, unsigned n) {
    uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r >> 32)
            r ^= poly;
    }
    return CrcReflect(r, 32) << 1;
}

// floor(x^64 / P), reflected in 33 bits: the Barrett reduction's multiplier.
constexpr uint64_t CrcBarrettQuotient(uint64_t poly) {
    unsigned __int128 r = static_cast<unsigned __int128>(1) << 64;
    uint64_t q = 0;
    for (int i = 64; i >= 32; --i) {
        if ((r >> i) & 1) {
            r ^= static_cast<unsigned __int128>(poly) << (i - 32);
            q |= 1ull << (i - 32);
        }
    }
    return CrcReflect(q, 33);
}

// Folding 128 bits forward by n bits: the low constant multiplies the lane's
// low 64 bits and the high one its high 64 bits.
struct CrcFoldPair {
    uint64_t low, high;
};

constexpr CrcFoldPair CrcMakeFoldPair(uint64_t poly, unsigned bits) {
    return {CrcFoldConstant(poly, bits + 32), CrcFoldConstant(poly, bits - 32)};
}

struct CrcFoldConstants {
    CrcFoldPair fold2048;  // 256 bytes: the wide path's eight 256-bit lanes
    CrcFoldPair fold1024;  // and its halves, when the lanes join
    CrcFoldPair fold512;   // also four 128-bit lanes
    CrcFoldPair fold256;
    CrcFoldPair fold128;   // one 128-bit block
    uint64_t fold64;
    uint64_t barrettMu, barrettPoly;
};

constexpr CrcFoldConstants CrcMakeFoldConstants(uint64_t poly) {
    return {CrcMakeFoldPair(poly, 2048), CrcMakeFoldPair(poly, 1024), CrcMakeFoldPair(poly, 512),
            CrcMakeFoldPair(poly, 256),  CrcMakeFoldPair(poly, 128),  CrcFoldConstant(poly, 64),
            CrcBarrettQuotient(poly),    CrcReflect(poly, 33)};
}

constexpr CrcFoldConstants s_crc32Fold = CrcMakeFoldConstants(CRC32_POLY);
constexpr CrcFoldConstants s_crc32cFold = CrcMakeFoldConstants(CRC32C_POLY);
static_assert(s_crc32Fold.fold512.low == 0x154442bd4ull && s_crc32Fold.fold128.high == 0x0ccaa009eull);
static_assert(s_crc32Fold.barrettMu == 0x1F7011641ull && s_crc32Fold.barrettPoly == 0x1DB710641ull);
static_assert(s_crc32cFold.barrettPoly == 0x105EC76F1ull);

// Inputs shorter than this go through the short path: folding needs four blocks.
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

__attribute__((target("pclmul,sse4.1"))) inline __m128i CrcPair(uint64_t high, uint64_t low) {
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i CrcPair(const CrcFoldPair& pair) {
    return CrcPair(pair.high, pair.low);
}

// Folds the remaining whole 16-byte blocks into `x`, then reduces its 128 bits
// to the 32-bit register (Barrett); leaves fewer than 16 bytes in `p`/`bytes`.
[[gnu::always_inline]] __attribute__((target("pclmul,sse4.1"))) inline uint32_t
CrcClmulFinish(const CrcFoldConstants& k, __m128i x, const uint8_t*& p, size_t& bytes) {
    const __m128i fold1 = CrcPair(k.fold128);
    for (; bytes >= 16; p += 16, bytes -= 16)
        x = CrcFold(x, fold1, CrcLoad128(p));

    // 128 bits to 96, then to 64.
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    x = _mm_xor_si128(_mm_clmulepi64_si128(x, fold1, 0x10), _mm_srli_si128(x, 8));
    const __m128i fold64 = CrcPair(0, k.fold64);
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, mask32), fold64, 0x00), _mm_srli_si128(x, 4));
    // Barrett: the quotient's low 32 bits times P cancel all but the remainder.
    const __m128i barrett = CrcPair(k.barrettMu, k.barrettPoly);
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), barrett, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

// Folds four 128-bit lanes forward over 64-byte steps, then the lanes into
// one. Takes the register uncomplemented and at least 64 bytes.
[[gnu::always_inline]] __attribute__((target("pclmul,sse4.1"))) inline uint32_t
CrcClmulFold(const CrcFoldConstants& k, uint32_t crc, const uint8_t*& p, size_t& bytes) {
    const __m128i fold4 = CrcPair(k.fold512);
    const __m128i fold1 = CrcPair(k.fold128);
    __m128i x0 = _mm_xor_si128(CrcLoad128(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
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
    const __m128i x = CrcFold(CrcFold(CrcFold(x0, fold1, x1), fold1, x2), fold1, x3);
    return CrcClmulFinish(k, x, p, bytes);
}

#define CRC_WIDE_TARGET __attribute__((target("vpclmulqdq,avx2,pclmul,sse4.1")))

CRC_WIDE_TARGET inline __m256i CrcFoldWide(__m256i x, __m256i constants, __m256i next) {
    return _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(x, constants, 0x00),
                                             _mm256_clmulepi64_epi128(x, constants, 0x11)),
                            next);
}

CRC_WIDE_TARGET inline __m256i CrcLoad256(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The wide form: CRC_WIDE_LANES 256-bit lanes fold forward over steps of
// CRC_WIDE_STEP bytes, two 128-bit blocks per multiply instruction.
constexpr size_t CRC_WIDE_LANES = 8;
constexpr size_t CRC_WIDE_STEP = CRC_WIDE_LANES * 32;

CRC_WIDE_TARGET inline __m256i CrcPairWide(const CrcFoldPair& pair) {
    return _mm256_broadcastsi128_si256(CrcPair(pair));
}

[[gnu::always_inline]] CRC_WIDE_TARGET inline uint32_t CrcClmulFoldWide(const CrcFoldConstants& k, uint32_t crc,
                                                                         const uint8_t*& p, size_t& bytes) {
    static_assert(CRC_WIDE_LANES == 8);
    const __m256i fold8 = CrcPairWide(k.fold2048);
    __m256i x[CRC_WIDE_LANES];
    for (size_t i = 0; i < CRC_WIDE_LANES; ++i)
        x[i] = CrcLoad256(p + 32 * i);
    x[0] = _mm256_xor_si256(x[0], _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(crc))));
    p += CRC_WIDE_STEP;
    bytes -= CRC_WIDE_STEP;
    for (; bytes >= CRC_WIDE_STEP; p += CRC_WIDE_STEP, bytes -= CRC_WIDE_STEP) {
        for (size_t i = 0; i < CRC_WIDE_LANES; ++i)
            x[i] = CrcFoldWide(x[i], fold8, CrcLoad256(p + 32 * i));
    }
    // The lanes join in halves, each half folded onto the one after it, so
    // that the join waits on four multiplies rather than sixteen.
    const __m256i fold4 = CrcPairWide(k.fold1024);
    for (size_t i = 0; i < 4; ++i)
        x[i + 4] = CrcFoldWide(x[i], fold4, x[i + 4]);
    const __m256i fold2 = CrcPairWide(k.fold512);
    x[6] = CrcFoldWide(x[4], fold2, x[6]);
    x[7] = CrcFoldWide(x[5], fold2, x[7]);
    x[7] = CrcFoldWide(x[6], CrcPairWide(k.fold256), x[7]);
    const __m128i r = CrcFold(_mm256_castsi256_si128(x[7]), CrcPair(k.fold128), _mm256_extracti128_si256(x[7], 1));
    return CrcClmulFinish(k, r, p, bytes);
}

}  // namespace

__attribute__((target("pclmul,sse4.1"))) uint32_t CrcComputeClmul(uint32_t previous, const void* data,
                                                                   size_t bytes) {
    ASSERT(data || !bytes);
    if (bytes < CRC_CLMUL_MIN)
        return CrcComputeTable(previous, data, bytes);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    const uint32_t crc = ~CrcClmulFold(s_crc32Fold, ~previous, p, bytes);
    return bytes ? CrcComputeTable(crc, p, bytes) : crc;
}

bool CrcHasClmul() { return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1"); }

// Inputs shorter than one step, and the last bytes, go through the CRC32
// instruction, which every processor with the wide multiply has.
CRC_WIDE_TARGET uint32_t CrcComputeCClmul(uint32_t previous, const void* data, size_t bytes) {
    ASSERT(data || !bytes);
    if (bytes < CRC_WIDE_STEP)
        return CrcComputeCHardware(previous, data, bytes);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    const uint32_t crc = ~CrcClmulFoldWide(s_crc32cFold, ~previous, p, bytes);
    return bytes ? CrcComputeCHardware(crc, p, bytes) : crc;
}

bool CrcHasWideClmul() {
    return __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2") &&
           __builtin_cpu_supports("sse4.2") && CrcHasClmul();
}
#else
uint32_t CrcComputeClmul(uint32_t previous, const void* data, size_t bytes) {
    return CrcComputeTable(previous, data, bytes);
}
bool CrcHasClmul() { return false; }
uint32_t CrcComputeCClmul(uint32_t previous, const void* data, size_t bytes) {
    return CrcComputeCTable(previous, data, bytes);
}
bool CrcHasWideClmul() { return false; }
#endif

