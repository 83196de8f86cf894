#pragma once
// The length, distance and old-source delta codes of the compressed-data format:
// DEFLATE's length and distance codes with shifted bases. Shared by the
// encoders and both decoders.

#include <cstdint>

// Symbol alphabets.
constexpr unsigned CMP_LITERALS = 256;
constexpr unsigned CMP_LENGTH_CODES = 29;
constexpr unsigned CMP_LITLEN_PLAIN = CMP_LITERALS + CMP_LENGTH_CODES;      // 285
constexpr unsigned CMP_LITLEN_DELTA = CMP_LITLEN_PLAIN + CMP_LENGTH_CODES;  // 314
constexpr unsigned CMP_DISTANCE_CODES = 32;
constexpr unsigned CMP_DELTA_CODES = 124;
constexpr unsigned CMP_MAX_ALPHABET = CMP_LITLEN_DELTA;

// Stream methods.
constexpr unsigned CMP_METHOD_PLAIN = 0;
constexpr unsigned CMP_METHOD_DELTA = 1;

// What the encoders write: window matches of 3 to 258 bytes, old-source matches
// of 6 to 261 bytes.
constexpr unsigned MIN_LENGTH = 3;
constexpr unsigned MIN_LENGTH_OLD = 6;
constexpr unsigned MAX_LENGTH = MIN_LENGTH + 255;
constexpr unsigned MAX_LENGTH_OLD = MIN_LENGTH_OLD + 255;

// A block holds (N + 1) x 4096 symbols, N in 4 bits.
constexpr unsigned CMP_BLOCK_UNIT = 4096;
constexpr unsigned CMP_BLOCK_MAX_SYMBOLS = 16 * CMP_BLOCK_UNIT;

constexpr uint8_t s_extraBitsLength[CMP_LENGTH_CODES] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint8_t s_baseLength[CMP_LENGTH_CODES] = {0,  1,  2,  3,  4,  5,  6,   7,   8,   10,
                                                    12, 14, 16, 20, 24, 28, 32,  40,  48,  56,
                                                    64, 80, 96, 112, 128, 160, 192, 224, 255};

// Distance code k (also the magnitude code of an old-source delta): k itself
// below 4, else (2 + (k & 1)) << ((k >> 1) - 1) with (k >> 1) - 1 extra bits.
constexpr unsigned CmpDistanceExtraBits(unsigned k) { return k < 4 ? 0 : (k >> 1) - 1; }
constexpr uint32_t CmpDistanceBase(unsigned k) { return k < 4 ? k : (2u + (k & 1)) << ((k >> 1) - 1); }

// The code whose range holds a distance or delta magnitude.
inline unsigned CmpDistanceCode(uint32_t value) {
    if (value < 4)
        return value;
    const unsigned h = 31 - static_cast<unsigned>(__builtin_clz(value));
    return 2 * h + ((value >> (h - 1)) & 1);
}

struct CmpCodeLengthTable {
    uint8_t code[256];
};

// s_codeLength: length value (0 to 255) to its length code.
constexpr CmpCodeLengthTable CmpMakeCodeLength() {
    CmpCodeLengthTable t{};
    for (unsigned v = 0; v < 256; ++v) {
        unsigned c = 0;
        while (c + 1 < CMP_LENGTH_CODES && s_baseLength[c + 1] <= v)
            ++c;
        t.code[v] = static_cast<uint8_t>(c);
    }
    return t;
}
constexpr CmpCodeLengthTable s_codeLength = CmpMakeCodeLength();

static_assert(s_codeLength.code[255] == 28 && s_codeLength.code[254] == 27 && s_codeLength.code[224] == 27);
static_assert(CmpDistanceBase(30) == 32768 && CmpDistanceBase(31) == 49152 && CmpDistanceExtraBits(31) == 14);
static_assert(CmpDistanceBase(61) + ((1u << CmpDistanceExtraBits(61)) - 1) == 0x7FFFFFFFu);
