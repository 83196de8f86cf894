// AES with the processor's instructions. Eight blocks go through the rounds
// together, so that the instruction latency overlaps.

#include <immintrin.h>

#include "Services/Crypt/CptAesInt.h"

// Turns the instructions on for single functions, so the rest can be built for processors without
// them. The inline helpers need it as well, since they are inlined into callers with the same
// target. The public entry points and HasHardware do without it.
#define VL_AES_TARGET __attribute__((target("aes,sse4.1")))

namespace {

// Round r starts at word 4r, so with 10 rounds the last key is words 40 to 43. The load is
// unaligned because a uint32_t array promises only four-byte alignment.
VL_AES_TARGET inline __m128i LoadKey(const uint32_t* roundKeys, unsigned round) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(roundKeys + 4 * round));
}

VL_AES_TARGET inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
VL_AES_TARGET inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Decrypt is a compile-time constant, so no branch remains in the loops. The aesdec instruction
// applies InvMixColumns before it XORs the key, which is why the decryption schedule has its
// middle keys transformed the same way.
template <bool Decrypt>
VL_AES_TARGET inline __m128i Round(__m128i state, __m128i key) {
    return Decrypt ? _mm_aesdec_si128(state, key) : _mm_aesenc_si128(state, key);
}

// The last round has no column mixing, which matches the untransformed outer keys of the
// decryption schedule.
template <bool Decrypt>
VL_AES_TARGET inline __m128i LastRound(__m128i state, __m128i key) {
    return Decrypt ? _mm_aesdeclast_si128(state, key) : _mm_aesenclast_si128(state, key);
}

// Serves both directions, because each schedule is stored in its order of use and key 0 always
// comes first. Blocks are independent here: 21 blocks run as two groups of eight and five single
// ones.
template <bool Decrypt>
VL_AES_TARGET void Run(const uint32_t* roundKeys, unsigned rounds, uint8_t* dst, const uint8_t* src, size_t blocks) {
    const __m128i first = LoadKey(roundKeys, 0);
    const __m128i last = LoadKey(roundKeys, rounds);
    size_t b = 0;
    for (; b + 8 <= blocks; b += 8) {
        const uint8_t* in = src + 16 * b;
        // All eight blocks are loaded before the first store below, so dst may equal src.
        __m128i s0 = _mm_xor_si128(Load(in), first), s1 = _mm_xor_si128(Load(in + 16), first);
        __m128i s2 = _mm_xor_si128(Load(in + 32), first), s3 = _mm_xor_si128(Load(in + 48), first);
        __m128i s4 = _mm_xor_si128(Load(in + 64), first), s5 = _mm_xor_si128(Load(in + 80), first);
        __m128i s6 = _mm_xor_si128(Load(in + 96), first), s7 = _mm_xor_si128(Load(in + 112), first);
        // The eight states do not depend on each other, so the next instruction can start before
        // the previous one finishes. With 10 rounds this loop does nine, and LastRound does the
        // tenth.
        for (unsigned round = 1; round < rounds; ++round) {
            const __m128i key = LoadKey(roundKeys, round);
            s0 = Round<Decrypt>(s0, key);
            s1 = Round<Decrypt>(s1, key);
            s2 = Round<Decrypt>(s2, key);
            s3 = Round<Decrypt>(s3, key);
            s4 = Round<Decrypt>(s4, key);
            s5 = Round<Decrypt>(s5, key);
            s6 = Round<Decrypt>(s6, key);
            s7 = Round<Decrypt>(s7, key);
        }
        uint8_t* out = dst + 16 * b;
        Store(out, LastRound<Decrypt>(s0, last));
        Store(out + 16, LastRound<Decrypt>(s1, last));
        Store(out + 32, LastRound<Decrypt>(s2, last));
        Store(out + 48, LastRound<Decrypt>(s3, last));
        Store(out + 64, LastRound<Decrypt>(s4, last));
        Store(out + 80, LastRound<Decrypt>(s5, last));
        Store(out + 96, LastRound<Decrypt>(s6, last));
        Store(out + 112, LastRound<Decrypt>(s7, last));
    }
    for (; b < blocks; ++b) {
        __m128i state = _mm_xor_si128(Load(src + 16 * b), first);
        for (unsigned round = 1; round < rounds; ++round)
            state = Round<Decrypt>(state, LoadKey(roundKeys, round));
        Store(dst + 16 * b, LastRound<Decrypt>(state, last));
    }
}

// The chaining makes every block wait for the one before: the round keys stay
// in registers so that each block costs only its rounds.
template <unsigned Rounds>
VL_AES_TARGET void RunCbc(const uint32_t* roundKeys, uint8_t* dst, const uint8_t* src, size_t blocks,
                          uint8_t* chain) {
    // Rounds is a template parameter so that this array has a fixed size of 11, 13 or 15 keys and
    // the round loop a fixed length.
    __m128i keys[Rounds + 1];
    for (unsigned round = 0; round <= Rounds; ++round)
        keys[round] = LoadKey(roundKeys, round);
    __m128i state = Load(chain);
    for (size_t b = 0; b < blocks; ++b) {
        // Joins the previous cipher block, the plain text and key 0; src is read before dst is
        // written, so they may be the same.
        state = _mm_xor_si128(_mm_xor_si128(state, Load(src + 16 * b)), keys[0]);
        for (unsigned round = 1; round < Rounds; ++round)
            state = _mm_aesenc_si128(state, keys[round]);
        state = _mm_aesenclast_si128(state, keys[Rounds]);
        Store(dst + 16 * b, state);
    }
    Store(chain, state);
}

}  // namespace

void CryptAes::EncryptCbcHw(const uint32_t* roundKeys, unsigned rounds, uint8_t* dst, const uint8_t* src,
                            size_t blocks, uint8_t* chain) {
    // The key sizes SetKey accepts give 10, 12 or 14 rounds, so the default case is 14.
    switch (rounds) {
        case 10:
            RunCbc<10>(roundKeys, dst, src, blocks, chain);
            break;
        case 12:
            RunCbc<12>(roundKeys, dst, src, blocks, chain);
            break;
        default:
            RunCbc<14>(roundKeys, dst, src, blocks, chain);
            break;
    }
}

void CryptAes::EncryptHw(const uint32_t* roundKeys, unsigned rounds, uint8_t* dst, const uint8_t* src,
                         size_t blocks) {
    Run<false>(roundKeys, rounds, dst, src, blocks);
}

void CryptAes::DecryptHw(const uint32_t* roundKeys, unsigned rounds, uint8_t* dst, const uint8_t* src,
                         size_t blocks) {
    Run<true>(roundKeys, rounds, dst, src, blocks);
}

bool CryptAes::HasHardware() {
    // Needed when this runs before static constructors have; repeating it does no harm.
    __builtin_cpu_init();
    // Both are required, since the functions above are compiled for both features.
    return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
}
