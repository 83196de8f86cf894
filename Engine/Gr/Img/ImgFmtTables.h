#pragma once
// The channel tables every pixel routine of the image library shares, built
// at compile time from their formulas and checked there:
//  - g_imgPrecTable: twelve sub-tables that widen (bit replication) and
//    narrow (rounding that inverts the replication) channels between 4, 5,
//    6 and 8 bits, at the offsets IMG_PREC_*;
//  - g_alphaBlendTable[alpha][value]: value scaled by a 4-bit alpha, rows
//    0-7 (value * alpha + 8) / 15 and rows 8-15 their complements, so that
//    [a][v] + [15 - a][v] == v;
//  - g_alphaExpandTable[alpha]: 0x11000000 * alpha.

#include <array>
#include <cstdint>

// Widening by bit replication, n bits from m.
constexpr int ImgEqUp(int n, int m, int a) { return (a << (n - m)) | (a >> (2 * m - n)); }
// Narrowing to m bits from n with the rounding that inverts the replication.
constexpr int ImgEqDn(int m, int n, int a) { return (a - (a >> m) + (1 << (n - m - 1))) >> (n - m); }

enum ImgPrecTable : unsigned {
    IMG_PREC_UP_5_4 = 0,
    IMG_PREC_UP_6_4 = 16,
    IMG_PREC_UP_8_4 = 32,
    IMG_PREC_DN_4_5 = 48,
    IMG_PREC_UP_6_5 = 80,
    IMG_PREC_UP_8_5 = 112,
    IMG_PREC_DN_4_6 = 144,
    IMG_PREC_DN_5_6 = 208,
    IMG_PREC_UP_8_6 = 272,
    IMG_PREC_DN_4_8 = 336,
    IMG_PREC_DN_5_8 = 592,
    IMG_PREC_DN_6_8 = 848,
    IMG_PREC_ENTRIES = 1104,
};

namespace ImgTablesDetail {

struct PrecSub {
    unsigned offset;
    bool up;
    int to, from;  // widths in bits
};
inline constexpr PrecSub PREC_SUBS[12] = {
    {IMG_PREC_UP_5_4, true, 5, 4},  {IMG_PREC_UP_6_4, true, 6, 4},  {IMG_PREC_UP_8_4, true, 8, 4},
    {IMG_PREC_DN_4_5, false, 4, 5}, {IMG_PREC_UP_6_5, true, 6, 5},  {IMG_PREC_UP_8_5, true, 8, 5},
    {IMG_PREC_DN_4_6, false, 4, 6}, {IMG_PREC_DN_5_6, false, 5, 6}, {IMG_PREC_UP_8_6, true, 8, 6},
    {IMG_PREC_DN_4_8, false, 4, 8}, {IMG_PREC_DN_5_8, false, 5, 8}, {IMG_PREC_DN_6_8, false, 6, 8},
};

constexpr std::array<int32_t, IMG_PREC_ENTRIES> BuildPrec() {
    std::array<int32_t, IMG_PREC_ENTRIES> table{};
    for (const PrecSub& sub : PREC_SUBS) {
        for (int a = 0; a < (1 << sub.from); ++a)
            table[sub.offset + a] = sub.up ? ImgEqUp(sub.to, sub.from, a) : ImgEqDn(sub.to, sub.from, a);
    }
    return table;
}

using BlendRows = std::array<std::array<int32_t, 256>, 16>;
constexpr BlendRows BuildBlend() {
    BlendRows rows{};
    for (int alpha = 0; alpha < 8; ++alpha) {
        for (int v = 0; v < 256; ++v) {
            rows[alpha][v] = (v * alpha + 8) / 15;
            rows[15 - alpha][v] = v - rows[alpha][v];
        }
    }
    return rows;
}

constexpr std::array<uint32_t, 16> BuildExpand() {
    std::array<uint32_t, 16> table{};
    for (uint32_t a = 0; a < 16; ++a)
        table[a] = 0x11000000u * a;
    return table;
}

}  // namespace ImgTablesDetail

inline constexpr std::array<int32_t, IMG_PREC_ENTRIES> g_imgPrecTable = ImgTablesDetail::BuildPrec();
inline constexpr ImgTablesDetail::BlendRows g_alphaBlendTable = ImgTablesDetail::BuildBlend();
inline constexpr std::array<uint32_t, 16> g_alphaExpandTable = ImgTablesDetail::BuildExpand();

// The narrowing and widening lookups.
inline uint32_t ImgExpand4(uint32_t v) { return static_cast<uint32_t>(g_imgPrecTable[IMG_PREC_UP_8_4 + v]); }
inline uint32_t ImgExpand5(uint32_t v) { return static_cast<uint32_t>(g_imgPrecTable[IMG_PREC_UP_8_5 + v]); }
inline uint32_t ImgExpand6(uint32_t v) { return static_cast<uint32_t>(g_imgPrecTable[IMG_PREC_UP_8_6 + v]); }
inline uint32_t ImgReduce4(uint32_t v) { return static_cast<uint32_t>(g_imgPrecTable[IMG_PREC_DN_4_8 + v]); }
inline uint32_t ImgReduce5(uint32_t v) { return static_cast<uint32_t>(g_imgPrecTable[IMG_PREC_DN_5_8 + v]); }
inline uint32_t ImgReduce6(uint32_t v) { return static_cast<uint32_t>(g_imgPrecTable[IMG_PREC_DN_6_8 + v]); }
