/*
 * Computes SHA-256 by feeding 64-byte blocks to one of two compression routines. CCryptSha256
 * gathers the input: Update completes a partly filled m_block, hands whole blocks straight from
 * the caller's memory to Blocks and keeps the rest, and Final pads, compresses and stores the
 * digest. Blocks chooses the routine through s_path, which all objects share. The one-shot forms
 * run a local object through the same steps. After Final, an object needs Reset before it takes
 * new data.
 */
#include "Services/Crypt/CptSha256.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"

namespace {

constexpr uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr uint32_t INITIAL[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must be 1 to 31, as a shift by 32 is undefined for a 32-bit value.
inline uint32_t Rotr(uint32_t x, unsigned n) { return (x >> n) | (x << (32 - n)); }

// Stretches the block's 16 big-endian words to 64, runs one round per word and adds the outcome to
// state.
void CompressPortable(uint32_t state[8], const uint8_t* block) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = BytesLoadBe32(block + 4 * i);
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        // t1 and t2 are taken from the old words before any of them moves; the shift then runs
        // from h to a so that no word is lost.
        const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
        const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding to the words the block started from gives the chaining value for the next block.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

// Which compression the hash uses: unknown until the first block, then fixed.
enum Sha256Path : int { SHA256_PATH_UNKNOWN, SHA256_PATH_PORTABLE, SHA256_PATH_HARDWARE };
// Relaxed access is enough, because the value stands alone and no other data is published through
// it.
constinit std::atomic<int> s_path{SHA256_PATH_UNKNOWN};

void Blocks(uint32_t state[8], const uint8_t* data, size_t blocks) {
    int path = s_path.load(std::memory_order_relaxed);
    if (path == SHA256_PATH_UNKNOWN) {
        // Every thread that races here finds the same answer.
        path = CryptSha256HasHardware() ? SHA256_PATH_HARDWARE : SHA256_PATH_PORTABLE;
        s_path.store(path, std::memory_order_relaxed);
    }
    if (path == SHA256_PATH_HARDWARE)
        CryptSha256BlocksHardware(state, data, blocks);
    else
        CryptSha256BlocksPortable(state, data, blocks);
}

}  // namespace

void CryptSha256BlocksPortable(uint32_t state[8], const uint8_t* data, size_t blocks) {
    for (size_t i = 0; i < blocks; ++i)
        CompressPortable(state, data + i * CRYPT_SHA256_BLOCK_BYTES);
}

#if defined(__x86_64__)
// The SHA extensions keep the working variables as two vectors, ABEF and CDGH,
// and run two rounds per instruction; the message schedule takes two more per
// four words.
__attribute__((target("sha,sse4.1"))) void CryptSha256BlocksHardware(uint32_t state[8], const uint8_t* data,
                                                                      size_t blocks) {
    // Reverses the bytes within each 32-bit lane, since message words are big-endian: bytes 01 02
    // 03 04 in memory become the lane value 0x01020304.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bll, 0x0405060700010203ll);
    // The vector names list lanes from high to low, so dcba holds a in its lowest lane, just as
    // state lies in memory.
    const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    // Joins ab, the low half of cdab, to ef, the high half of efgh; the blend below joins the
    // remaining cd and gh.
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

    for (; blocks; --blocks, data += CRYPT_SHA256_BLOCK_BYTES) {
        const __m128i abefStart = abef;
        const __m128i cdghStart = cdgh;
        // m[i & 3] holds the schedule words 4i to 4i + 3 of the latest group i.
        __m128i m[4];
#pragma GCC unroll 16
        // Sixteen groups of four rounds. The first four groups load the message, the later ones
        // extend the schedule in the ring m.
        for (int i = 0; i < 16; ++i) {
            if (i < 4) {
                m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteSwap);
            } else {
                // W[t-16] + s0(W[t-15]), then + W[t-7], then + s1(W[t-2]).
                __m128i next = _mm_sha256msg1_epu32(m[i & 3], m[(i + 1) & 3]);
                // Shifting the two latest groups by one word gives W[t-7]: for t = 16 to 19 that
                // is words 9 to 12.
                next = _mm_add_epi32(next, _mm_alignr_epi8(m[(i + 3) & 3], m[(i + 2) & 3], 4));
                // The new group overwrites the oldest one, which no later group needs. The
                // instruction itself carries the two new low words into the two high ones, as
                // W[18] depends on W[16].
                m[i & 3] = _mm_sha256msg2_epu32(next, m[(i + 3) & 3]);
            }
            __m128i words = _mm_add_epi32(m[i & 3], _mm_loadu_si128(reinterpret_cast<const __m128i*>(K + 4 * i)));
            // The instruction returns the new ABEF, while the old ABEF becomes the new CDGH. The
            // two names are therefore swapped after this line and right again after the second
            // call.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
            // The round instruction reads only the two low words, so the high pair is moved down
            // for the next two rounds.
            words = _mm_shuffle_epi32(words, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, words);
        }
        abef = _mm_add_epi32(abef, abefStart);
        cdgh = _mm_add_epi32(cdgh, cdghStart);
    }

    // Undoes the packing, so that state leaves in the order a to h that the portable form also
    // uses.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

// Leaf 7 says SHA (EBX bit 29), leaf 1 SSE4.1 (ECX bit 19); asked of cpuid
// directly, since not every compiler's feature query knows SHA.
bool CryptSha256HasHardware() {
    unsigned a, b, c, d;
    // A leaf the processor does not offer makes the query return 0, which counts as no hardware.
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & (1u << 19)))
        return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 29));
}
#else
// Lets Blocks compile without a platform test of its own; with CryptSha256HasHardware false, it
// does not choose this path.
void CryptSha256BlocksHardware(uint32_t state[8], const uint8_t* data, size_t blocks) {
    CryptSha256BlocksPortable(state, data, blocks);
}
bool CryptSha256HasHardware() { return false; }
#endif

void CCryptSha256::Reset() {
    m_bits = 0;
    m_buffered = 0;
    std::memcpy(m_state, INITIAL, sizeof m_state);
    m_complete = false;
}

void CCryptSha256::Update(const void* data, size_t bytes) {
    ASSERT(!m_complete);
    // With zero bytes the call ends before data is looked at, so a null pointer is fine then.
    if (m_complete || !bytes)
        return;
    const auto* in = static_cast<const uint8_t*>(data);
    m_bits += static_cast<uint64_t>(bytes) * 8;
    if (m_buffered) {
        // With 60 bytes held and 10 arriving, take is 4; the other 6 go on to the code below.
        const size_t take = bytes < CRYPT_SHA256_BLOCK_BYTES - m_buffered ? bytes : CRYPT_SHA256_BLOCK_BYTES - m_buffered;
        std::memcpy(m_block + m_buffered, in, take);
        m_buffered += static_cast<unsigned>(take);
        in += take;
        bytes -= take;
        if (m_buffered < CRYPT_SHA256_BLOCK_BYTES)
            return;
        Blocks(m_state, m_block, 1);
        m_buffered = 0;
    }
    const size_t whole = bytes / CRYPT_SHA256_BLOCK_BYTES;
    if (whole) {
        // Whole blocks are compressed where they lie, without a copy through m_block.
        Blocks(m_state, in, whole);
        in += whole * CRYPT_SHA256_BLOCK_BYTES;
        bytes -= whole * CRYPT_SHA256_BLOCK_BYTES;
    }
    if (bytes) {
        std::memcpy(m_block, in, bytes);
        m_buffered = static_cast<unsigned>(bytes);
    }
}

const uint8_t* CCryptSha256::Final() {
    if (m_complete)
        return m_digest;
    const uint64_t bits = m_bits;
    // There is always room for this byte: Update compresses a full block at once, so m_buffered is
    // at most 63 here.
    m_block[m_buffered++] = 0x80;
    // The length takes the last 8 bytes. A 55-byte message reaches 56 with the 0x80 and fits one
    // block; a 56-byte one reaches 57 and needs another.
    if (m_buffered > CRYPT_SHA256_BLOCK_BYTES - 8) {
        std::memset(m_block + m_buffered, 0, CRYPT_SHA256_BLOCK_BYTES - m_buffered);
        Blocks(m_state, m_block, 1);
        m_buffered = 0;
    }
    std::memset(m_block + m_buffered, 0, CRYPT_SHA256_BLOCK_BYTES - 8 - m_buffered);
    // Writes the bit count big-endian from the end: for a 3-byte message, byte 63 gets 24 and the
    // seven before it 0.
    for (int i = 0; i < 8; ++i)
        m_block[CRYPT_SHA256_BLOCK_BYTES - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    Blocks(m_state, m_block, 1);
    for (int i = 0; i < 8; ++i)
        BytesStoreBe32(m_digest + 4 * i, m_state[i]);
    m_complete = true;
    return m_digest;
}

// Pieces are joined with no separator, so "ab" and "c" give the digest of "abc". A count of 0
// gives the digest of the empty message and reads neither array.
void CryptSha256(uint8_t digest[CRYPT_SHA256_DIGEST_BYTES], unsigned count, const void* const* data,
                 const size_t* bytes) {
    CCryptSha256 hash;
    for (unsigned i = 0; i < count; ++i)
        hash.Update(data[i], bytes[i]);
    std::memcpy(digest, hash.Final(), CRYPT_SHA256_DIGEST_BYTES);
}

// The addresses of the two parameters serve as arrays of one entry.
void CryptSha256One(uint8_t digest[CRYPT_SHA256_DIGEST_BYTES], const void* data, size_t bytes) {
    CryptSha256(digest, 1, &data, &bytes);
}
