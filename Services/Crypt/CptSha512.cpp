/*
 * Computes SHA-512 and SHA-384, which here differ only in their starting words and in how much of
 * the digest is copied out. CCryptSha512 gathers input into 128-byte blocks and passes them to
 * CryptSha512Blocks, which picks between a portable loop and an AVX2 form that prepares the
 * message words of four blocks at once. Both forms run their rounds through Sha512Round on the
 * same eight chaining words. The choice is kept in s_sha512Path, shared by all threads. An object
 * takes Update calls, then Final, and needs Reset before another message.
 */
#include "Services/Crypt/CptSha512.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"

namespace {

constexpr uint64_t SHA512_K[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817,
};

constexpr uint64_t SHA512_INITIAL[8] = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                                        0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                                        0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
constexpr uint64_t SHA384_INITIAL[8] = {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17,
                                        0x152fecd8f70e5939, 0x67332667ffc00b31, 0x8eb44a8768581511,
                                        0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};

// n must be 1 to 63, as a shift by 64 is undefined for a 64-bit value.
inline uint64_t Sha512Rotr(uint64_t x, unsigned n) { return (x >> n) | (x << (64 - n)); }

inline uint64_t Sha512Sigma0(uint64_t w) { return Sha512Rotr(w, 1) ^ Sha512Rotr(w, 8) ^ (w >> 7); }
inline uint64_t Sha512Sigma1(uint64_t w) { return Sha512Rotr(w, 19) ^ Sha512Rotr(w, 61) ^ (w >> 6); }

// One round with the working words named in their rotating roles, so that
// no word moves between rounds. The sums start from what is ready first.
[[gnu::always_inline]] inline void Sha512Round(uint64_t a, uint64_t b, uint64_t c, uint64_t& d, uint64_t e,
                                               uint64_t f, uint64_t g, uint64_t& h, uint64_t kw) {
    // Only d and h are written: d becomes the new e and h the new a. The other six words keep
    // their values, and the caller renames them by passing the arguments one place further round.
    uint64_t t1 = h + kw;
    // Gives the same bits as (e & f) ^ (~e & g) without the complement: where e has a 1, g ^ f ^ g
    // leaves f; where it has a 0, g stays.
    t1 += g ^ (e & (f ^ g));
    t1 += Sha512Rotr(e, 14) ^ Sha512Rotr(e, 18) ^ Sha512Rotr(e, 41);
    d += t1;
    // The last term is the majority of a, b and c: for bits 1, 0, 1 it is 0 | (1 & 1) = 1.
    h = t1 + ((Sha512Rotr(a, 28) ^ Sha512Rotr(a, 34) ^ Sha512Rotr(a, 39)) + ((a & b) | (c & (a | b))));
}

// Compresses one block with a window of 16 schedule words, renewed before each later group of 16
// rounds, rather than an array of all 80.
void Sha512Compress(uint64_t state[8], const uint8_t* block) {
    uint64_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = BytesLoadBe64(block + 8 * i);
    uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 80; i += 16) {
        if (i) {
            // The schedule in place: w[k] becomes word i + k.
            for (int k = 0; k < 16; ++k)
                w[k] += Sha512Sigma1(w[(k + 14) & 15]) + w[(k + 9) & 15] + Sha512Sigma0(w[(k + 1) & 15]);
        }
        // Eight rounds bring every word back to its own name, so the body can repeat without
        // moving anything. After the first round h holds the new a, which is why the second call
        // starts with h.
        for (int j = 0; j < 16; j += 8) {
            const uint64_t* k = SHA512_K + i + j;
            const uint64_t* x = w + j;
            Sha512Round(a, b, c, d, e, f, g, h, k[0] + x[0]);
            Sha512Round(h, a, b, c, d, e, f, g, k[1] + x[1]);
            Sha512Round(g, h, a, b, c, d, e, f, k[2] + x[2]);
            Sha512Round(f, g, h, a, b, c, d, e, k[3] + x[3]);
            Sha512Round(e, f, g, h, a, b, c, d, k[4] + x[4]);
            Sha512Round(d, e, f, g, h, a, b, c, k[5] + x[5]);
            Sha512Round(c, d, e, f, g, h, a, b, k[6] + x[6]);
            Sha512Round(b, c, d, e, f, g, h, a, k[7] + x[7]);
        }
    }
    // The starting words are added back, and the sums are what the next block starts from.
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
enum Sha512Path : int { SHA512_PATH_UNKNOWN, SHA512_PATH_PORTABLE, SHA512_PATH_VECTOR };
// Relaxed access suffices: a thread that still sees the unknown value just repeats the query.
constinit std::atomic<int> s_sha512Path{SHA512_PATH_UNKNOWN};

#if defined(__x86_64__)

// Lets the compiler use AVX2 and BMI2 in the marked functions whatever the rest of the program is
// built for. They may therefore run only on a processor that has both.
#define SHA512_VECTOR __attribute__((target("avx2,bmi2")))
// For helpers that must be inlined; their callers need the same target, or the compiler refuses to
// inline them.
#define SHA512_VECTOR_INLINE __attribute__((target("avx2,bmi2"), always_inline)) inline

// AVX2 has no 64-bit rotate instruction, so each one is made of two shifts and an OR.
SHA512_VECTOR_INLINE __m256i Sha512VectorRotr(__m256i x, int n) {
    return _mm256_or_si256(_mm256_srli_epi64(x, n), _mm256_slli_epi64(x, 64 - n));
}
SHA512_VECTOR_INLINE __m256i Sha512VectorSigma0(__m256i x) {
    return _mm256_xor_si256(_mm256_xor_si256(Sha512VectorRotr(x, 1), Sha512VectorRotr(x, 8)),
                            _mm256_srli_epi64(x, 7));
}
SHA512_VECTOR_INLINE __m256i Sha512VectorSigma1(__m256i x) {
    return _mm256_xor_si256(_mm256_xor_si256(Sha512VectorRotr(x, 19), Sha512VectorRotr(x, 61)),
                            _mm256_srli_epi64(x, 6));
}

// wk[t][b] = word t of block b's schedule plus K[t], for the four blocks at
// data: lane b of each vector belongs to block b.
SHA512_VECTOR void Sha512Schedule4(const uint8_t* data, uint64_t (*wk)[4]) {
    // Reverses the bytes of each 64-bit word, the message being big-endian. The byte shuffle works
    // inside each 16-byte half on its own, hence the same pattern twice.
    const __m256i swap = _mm256_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                         14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
    // A ring of the latest 16 schedule words, where word t sits at index t & 15.
    __m256i w[16];
    // Four words of each block, turned so that each vector holds one word
    // of all four.
    for (int t = 0; t < 16; t += 4) {
        // Words t to t + 3 of the first block; the same words of the other three blocks lie one,
        // two and three block lengths further on.
        const auto* at = data + 8 * t;
        const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + CRYPT_SHA512_BLOCK_BYTES));
        const __m256i r2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2 * CRYPT_SHA512_BLOCK_BYTES));
        const __m256i r3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 3 * CRYPT_SHA512_BLOCK_BYTES));
        // The unpacks pair words inside each 16-byte half: low01 holds words 0 and 2 of blocks 0
        // and 1 as 0, 0, 2, 2, and high01 holds words 1 and 3 in the same way.
        const __m256i low01 = _mm256_unpacklo_epi64(r0, r1), high01 = _mm256_unpackhi_epi64(r0, r1);
        const __m256i low23 = _mm256_unpacklo_epi64(r2, r3), high23 = _mm256_unpackhi_epi64(r2, r3);
        // Selector 0x20 joins the two low halves, giving word t of blocks 0 to 3 in lane order;
        // 0x31 joins the high halves, for words t + 2 and t + 3.
        w[t] = _mm256_shuffle_epi8(_mm256_permute2x128_si256(low01, low23, 0x20), swap);
        w[t + 1] = _mm256_shuffle_epi8(_mm256_permute2x128_si256(high01, high23, 0x20), swap);
        w[t + 2] = _mm256_shuffle_epi8(_mm256_permute2x128_si256(low01, low23, 0x31), swap);
        w[t + 3] = _mm256_shuffle_epi8(_mm256_permute2x128_si256(high01, high23, 0x31), swap);
    }
    // The round constant is added here for four blocks at once, so a round has just one value to
    // fetch.
    for (int t = 0; t < 16; ++t)
        _mm256_store_si256(reinterpret_cast<__m256i*>(wk[t]),
                           _mm256_add_epi64(w[t], _mm256_set1_epi64x(static_cast<long long>(SHA512_K[t]))));
    for (int t = 16; t < 80; ++t) {
        // For t = 16 this reads ring entries 0, 1, 9 and 14. Entry 0 is word t - 16, which is not
        // needed again and is replaced by the new word.
        const __m256i next = _mm256_add_epi64(_mm256_add_epi64(w[t & 15], Sha512VectorSigma0(w[(t - 15) & 15])),
                                              _mm256_add_epi64(w[(t - 7) & 15], Sha512VectorSigma1(w[(t - 2) & 15])));
        w[t & 15] = next;
        _mm256_store_si256(reinterpret_cast<__m256i*>(wk[t]),
                           _mm256_add_epi64(next, _mm256_set1_epi64x(static_cast<long long>(SHA512_K[t]))));
    }
}

// The rounds of block B of four, its words plus K already in wk.
template <int B>
SHA512_VECTOR_INLINE void Sha512VectorRounds(uint64_t state[8], const uint64_t (*wk)[4]) {
    // The state must already include block B - 1, because each block's rounds start from the
    // chaining words that the one before it left.
    uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    // The same turning of names as in Sha512Compress, in steps of eight, but with the message word
    // and constant already summed.
    for (int i = 0; i < 80; i += 8) {
        Sha512Round(a, b, c, d, e, f, g, h, wk[i][B]);
        Sha512Round(h, a, b, c, d, e, f, g, wk[i + 1][B]);
        Sha512Round(g, h, a, b, c, d, e, f, wk[i + 2][B]);
        Sha512Round(f, g, h, a, b, c, d, e, wk[i + 3][B]);
        Sha512Round(e, f, g, h, a, b, c, d, wk[i + 4][B]);
        Sha512Round(d, e, f, g, h, a, b, c, wk[i + 5][B]);
        Sha512Round(c, d, e, f, g, h, a, b, wk[i + 6][B]);
        Sha512Round(b, c, d, e, f, g, h, a, wk[i + 7][B]);
    }
    // Completes block B; the next instance reads these sums as its starting words.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

#endif

}  // namespace

// Blocks are taken in order, each one chaining from the last; zero blocks change nothing.
void CryptSha512BlocksPortable(uint64_t state[8], const uint8_t* data, size_t blocks) {
    for (size_t i = 0; i < blocks; ++i)
        Sha512Compress(state, data + i * CRYPT_SHA512_BLOCK_BYTES);
}

#if defined(__x86_64__)

// Only the message schedule runs in parallel. The rounds cannot, since every block depends on the
// chaining words of the previous one. The processor must have passed CryptSha512HasVector.
SHA512_VECTOR void CryptSha512BlocksVector(uint64_t state[8], const uint8_t* data, size_t blocks) {
    // The aligned vector stores in Sha512Schedule4 need 32-byte alignment; each row is exactly 32
    // bytes, so every row keeps it.
    alignas(32) uint64_t wk[80][4];
    for (; blocks >= 4; blocks -= 4, data += 4 * CRYPT_SHA512_BLOCK_BYTES) {
        Sha512Schedule4(data, wk);
        // These four calls must stay in ascending order, which is the order of the blocks in the
        // message.
        Sha512VectorRounds<0>(state, wk);
        Sha512VectorRounds<1>(state, wk);
        Sha512VectorRounds<2>(state, wk);
        Sha512VectorRounds<3>(state, wk);
    }
    // Takes the zero to three blocks left over: of 10 blocks, two passes of the loop handle 8 and
    // this call the last 2.
    CryptSha512BlocksPortable(state, data, blocks);
}

// Both features are required, because the marked functions are compiled with leave to use either.
bool CryptSha512HasVector() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2"); }

#else

// Keeps the call in CryptSha512Blocks valid on other processors, where the query below answers
// false.
void CryptSha512BlocksVector(uint64_t state[8], const uint8_t* data, size_t blocks) {
    CryptSha512BlocksPortable(state, data, blocks);
}

bool CryptSha512HasVector() { return false; }

#endif

void CryptSha512Blocks(uint64_t state[8], const uint8_t* data, size_t blocks) {
    int path = s_sha512Path.load(std::memory_order_relaxed);
    if (path == SHA512_PATH_UNKNOWN) {
        // Every thread that races here finds the same answer.
        path = CryptSha512HasVector() ? SHA512_PATH_VECTOR : SHA512_PATH_PORTABLE;
        s_sha512Path.store(path, std::memory_order_relaxed);
    }
    // With fewer than four blocks the vector form would do no vector work, so single blocks from
    // Update and Final go straight to the portable one.
    if (path == SHA512_PATH_VECTOR && blocks >= 4)
        CryptSha512BlocksVector(state, data, blocks);
    else
        CryptSha512BlocksPortable(state, data, blocks);
}

void CCryptSha512::Reset() {
    m_bytes = 0;
    m_buffered = 0;
    // The one place where the two variants part in the object: m_sha384 selects the starting
    // words, and the rounds and padding are common to both.
    std::memcpy(m_state, m_sha384 ? SHA384_INITIAL : SHA512_INITIAL, sizeof m_state);
    m_complete = false;
}

void CCryptSha512::Update(const void* data, size_t bytes) {
    ASSERT(!m_complete);
    // With zero bytes the call returns before data is used, so a null pointer is fine then.
    if (m_complete || !bytes)
        return;
    const auto* in = static_cast<const uint8_t*>(data);
    m_bytes += bytes;
    if (m_buffered) {
        const size_t room = CRYPT_SHA512_BLOCK_BYTES - m_buffered;
        // With 120 bytes held and 20 arriving, room and take are 8; the block is compressed and
        // the other 12 bytes go on below.
        const size_t take = bytes < room ? bytes : room;
        std::memcpy(m_block + m_buffered, in, take);
        m_buffered += static_cast<unsigned>(take);
        in += take;
        bytes -= take;
        if (m_buffered < CRYPT_SHA512_BLOCK_BYTES)
            return;
        // A full block is compressed at once, so between calls m_buffered stays below the block
        // length. Final relies on this for its 0x80 byte.
        CryptSha512Blocks(m_state, m_block, 1);
        m_buffered = 0;
    }
    const size_t whole = bytes / CRYPT_SHA512_BLOCK_BYTES;
    if (whole) {
        // Long input goes from the caller's memory in a single call, which lets the vector form
        // see four or more blocks together.
        CryptSha512Blocks(m_state, in, whole);
        in += whole * CRYPT_SHA512_BLOCK_BYTES;
        bytes -= whole * CRYPT_SHA512_BLOCK_BYTES;
    }
    if (bytes) {
        std::memcpy(m_block, in, bytes);
        m_buffered = static_cast<unsigned>(bytes);
    }
}

// Pads and compresses on the first call only; later calls return the stored digest until Reset.
const uint8_t* CCryptSha512::Final() {
    if (m_complete)
        return m_digest;
    // The length field is 128 bits: the high word is the top three bits of
    // the byte count.
    const uint64_t bytes = m_bytes;
    m_block[m_buffered++] = 0x80;
    // The length field takes the last 16 bytes. A 111-byte message reaches 112 with the 0x80 and
    // fits one block; a 112-byte one reaches 113 and needs a second.
    if (m_buffered > CRYPT_SHA512_BLOCK_BYTES - 16) {
        std::memset(m_block + m_buffered, 0, CRYPT_SHA512_BLOCK_BYTES - m_buffered);
        CryptSha512Blocks(m_state, m_block, 1);
        m_buffered = 0;
    }
    std::memset(m_block + m_buffered, 0, CRYPT_SHA512_BLOCK_BYTES - 16 - m_buffered);
    BytesStoreBe64(m_block + CRYPT_SHA512_BLOCK_BYTES - 16, bytes >> 61);
    // The low word is the byte count times 8: a 3-byte message stores 24 here and 0 in the high
    // word.
    BytesStoreBe64(m_block + CRYPT_SHA512_BLOCK_BYTES - 8, bytes << 3);
    CryptSha512Blocks(m_state, m_block, 1);
    // All eight words are stored for SHA-384 too; the shortening is left to whoever copies the
    // digest.
    for (int i = 0; i < 8; ++i)
        BytesStoreBe64(m_digest + 8 * i, m_state[i]);
    m_complete = true;
    return m_digest;
}

void CryptSha512One(uint8_t digest[CRYPT_SHA512_DIGEST_BYTES], const void* data, size_t bytes) {
    CCryptSha512 hash;
    hash.Update(data, bytes);
    std::memcpy(digest, hash.Final(), CRYPT_SHA512_DIGEST_BYTES);
}

// Runs the object in its SHA-384 form and keeps only the leading CRYPT_SHA384_DIGEST_BYTES of the
// stored words. The result is not a shortened SHA-512 digest, as the starting words differ.
void CryptSha384One(uint8_t digest[CRYPT_SHA384_DIGEST_BYTES], const void* data, size_t bytes) {
    CCryptSha512 hash(true);
    hash.Update(data, bytes);
    std::memcpy(digest, hash.Final(), CRYPT_SHA384_DIGEST_BYTES);
}
