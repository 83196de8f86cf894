// AES without tables: the S-box is the multiplicative inverse in GF(2^8)
// followed by the affine map, both computed on all 16 bytes of the state at
// once with SSE2. Every instruction runs whatever the key and data hold.

#include <emmintrin.h>

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Services/Crypt/CptAesInt.h"

namespace {

inline __m128i Zero() { return _mm_setzero_si128(); }

// Doubling in GF(2^8) with the AES polynomial, per byte.
inline __m128i Xtime(__m128i x) {
    const __m128i top = _mm_cmplt_epi8(x, Zero());
    return _mm_xor_si128(_mm_add_epi8(x, x), _mm_and_si128(top, _mm_set1_epi8(0x1B)));
}

// Product in GF(2^8), per byte: Horner's rule over b's bits, highest first.
inline __m128i GfMul(__m128i a, __m128i b) {
    __m128i r = Zero();
    for (int bit = 0; bit < 8; ++bit) {
        r = Xtime(r);
        r = _mm_xor_si128(r, _mm_and_si128(a, _mm_cmplt_epi8(b, Zero())));
        b = _mm_add_epi8(b, b);
    }
    return r;
}

// x^254, the inverse (0 for 0): 2, 3, 6, 12, 14, 15, 30, 60, 120, 240, 254.
inline __m128i GfInverse(__m128i x) {
    const __m128i x2 = GfMul(x, x);
    const __m128i x3 = GfMul(x2, x);
    const __m128i x6 = GfMul(x3, x3);
    const __m128i x12 = GfMul(x6, x6);
    const __m128i x14 = GfMul(x12, x2);
    const __m128i x15 = GfMul(x12, x3);
    const __m128i x30 = GfMul(x15, x15);
    const __m128i x60 = GfMul(x30, x30);
    const __m128i x120 = GfMul(x60, x60);
    const __m128i x240 = GfMul(x120, x120);
    return GfMul(x240, x14);
}

// Rotation of every byte left by n bits.
template <int N>
inline __m128i RotlBytes(__m128i x) {
    const __m128i left = _mm_and_si128(_mm_slli_epi16(x, N), _mm_set1_epi8(static_cast<char>((0xFF << N) & 0xFF)));
    const __m128i right = _mm_and_si128(_mm_srli_epi16(x, 8 - N), _mm_set1_epi8(static_cast<char>(0xFF >> (8 - N))));
    return _mm_or_si128(left, right);
}

inline __m128i SubBytes(__m128i x) {
    const __m128i b = GfInverse(x);
    const __m128i affine = _mm_xor_si128(_mm_xor_si128(b, RotlBytes<1>(b)),
                                         _mm_xor_si128(_mm_xor_si128(RotlBytes<2>(b), RotlBytes<3>(b)), RotlBytes<4>(b)));
    return _mm_xor_si128(affine, _mm_set1_epi8(0x63));
}

inline __m128i InvSubBytes(__m128i x) {
    const __m128i b = _mm_xor_si128(_mm_xor_si128(RotlBytes<1>(x), RotlBytes<3>(x)),
                                    _mm_xor_si128(RotlBytes<6>(x), _mm_set1_epi8(0x05)));
    return GfInverse(b);
}

// The state is column-major: column c is 32-bit lane c, row r its byte r.
inline __m128i Row(__m128i x, int r) { return _mm_and_si128(x, _mm_set1_epi32(static_cast<int>(0xFFu << (8 * r)))); }

inline __m128i ShiftRows(__m128i x) {
    // Row r moves left by r columns: lane c takes lane c + r.
    return _mm_or_si128(_mm_or_si128(Row(x, 0), _mm_shuffle_epi32(Row(x, 1), _MM_SHUFFLE(0, 3, 2, 1))),
                        _mm_or_si128(_mm_shuffle_epi32(Row(x, 2), _MM_SHUFFLE(1, 0, 3, 2)),
                                     _mm_shuffle_epi32(Row(x, 3), _MM_SHUFFLE(2, 1, 0, 3))));
}

inline __m128i InvShiftRows(__m128i x) {
    return _mm_or_si128(_mm_or_si128(Row(x, 0), _mm_shuffle_epi32(Row(x, 1), _MM_SHUFFLE(2, 1, 0, 3))),
                        _mm_or_si128(_mm_shuffle_epi32(Row(x, 2), _MM_SHUFFLE(1, 0, 3, 2)),
                                     _mm_shuffle_epi32(Row(x, 3), _MM_SHUFFLE(0, 3, 2, 1))));
}

// Byte r of each column takes byte r + n of the same column.
template <int N>
inline __m128i RotColumn(__m128i x) {
    return _mm_or_si128(_mm_srli_epi32(x, 8 * N), _mm_slli_epi32(x, 32 - 8 * N));
}

// out[r] = 2a[r] ^ 3a[r+1] ^ a[r+2] ^ a[r+3] = 2(a[r] ^ a[r+1]) ^ a[r+1] ^ a[r+2] ^ a[r+3].
inline __m128i MixColumns(__m128i x) {
    const __m128i r1 = RotColumn<1>(x);
    return _mm_xor_si128(_mm_xor_si128(Xtime(_mm_xor_si128(x, r1)), r1),
                         _mm_xor_si128(RotColumn<2>(x), RotColumn<3>(x)));
}

// The inverse as a premultiplication by (4x^2 + 5) followed by MixColumns:
// a[r] ^= 4(a[r] ^ a[r+2]).
inline __m128i InvMixColumns(__m128i x) {
    const __m128i u = Xtime(Xtime(_mm_xor_si128(x, RotColumn<2>(x))));
    return MixColumns(_mm_xor_si128(x, u));
}

inline __m128i LoadKey(const uint32_t* roundKeys, unsigned round) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(roundKeys + 4 * round));
}

uint32_t SubWord(uint32_t word) {
    return static_cast<uint32_t>(_mm_cvtsi128_si32(SubBytes(_mm_cvtsi32_si128(static_cast<int>(word)))));
}

}  // namespace

unsigned CryptAes::ExpandKey(unsigned keyBytes, const uint8_t* key, uint32_t* encrypt, uint32_t* decrypt) {
    const unsigned nk = keyBytes / 4;
    const unsigned rounds = nk + 6;
    const unsigned words = 4 * (rounds + 1);
    for (unsigned i = 0; i < nk; ++i)
        encrypt[i] = BytesLoadLe32(key + 4 * i);
    uint8_t rcon = 1;
    for (unsigned i = nk; i < words; ++i) {
        uint32_t temp = encrypt[i - 1];
        if (i % nk == 0) {
            // RotWord on the bytes is a right rotation of the little-endian word.
            temp = SubWord((temp >> 8) | (temp << 24)) ^ rcon;
            rcon = static_cast<uint8_t>((rcon << 1) ^ (0x1B & -(rcon >> 7)));
        } else if (nk > 6 && i % nk == 4) {
            temp = SubWord(temp);
        }
        encrypt[i] = encrypt[i - nk] ^ temp;
    }
    // The equivalent inverse cipher runs the rounds backwards, with
    // InvMixColumns applied to every round key but the outer two.
    for (unsigned round = 0; round <= rounds; ++round) {
        __m128i roundKey = LoadKey(encrypt, rounds - round);
        if (round && round != rounds)
            roundKey = InvMixColumns(roundKey);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(decrypt + 4 * round), roundKey);
    }
    return rounds;
}

void CryptAes::EncryptSoft(const uint32_t* roundKeys, unsigned rounds, uint8_t* dst, const uint8_t* src,
                           size_t blocks) {
    for (size_t b = 0; b < blocks; ++b) {
        __m128i state = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * b)),
                                      LoadKey(roundKeys, 0));
        for (unsigned round = 1; round < rounds; ++round)
            state = _mm_xor_si128(MixColumns(ShiftRows(SubBytes(state))), LoadKey(roundKeys, round));
        state = _mm_xor_si128(ShiftRows(SubBytes(state)), LoadKey(roundKeys, rounds));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * b), state);
    }
}

void CryptAes::DecryptSoft(const uint32_t* roundKeys, unsigned rounds, uint8_t* dst, const uint8_t* src,
                           size_t blocks) {
    for (size_t b = 0; b < blocks; ++b) {
        __m128i state = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * b)),
                                      LoadKey(roundKeys, 0));
        for (unsigned round = 1; round < rounds; ++round)
            state = _mm_xor_si128(InvMixColumns(InvShiftRows(InvSubBytes(state))), LoadKey(roundKeys, round));
        state = _mm_xor_si128(InvShiftRows(InvSubBytes(state)), LoadKey(roundKeys, rounds));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * b), state);
    }
}
