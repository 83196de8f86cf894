#pragma once
// Vertex formats: one 32-bit word says which components a vertex carries and
// in which encoding. A vertex is the tightly packed run of its components in
// slot order, with no padding:
//
//   position (12) or compressed position (6, three extended-range halves),
//   the 16 bytes of bit 27, weights (4 bytes, byte / 255), group (4 bytes,
//   one group index per weight), normal (12) or compressed normal (4),
//   diffuse (4, ARGB in one word), tangent (12), bitangent (12), tangent
//   frame (three packed words, 8-bit or 11:11:10 form), float texture sets
//   (8 each), half texture sets (4 each, IEEE halves), then the 48 bytes of
//   bit 24 and the 4 of bit 25.
//
// The three reserved components have a size and nothing else. Texture sets
// are counted by the highest bit of their byte: n sets are written as the
// run of the n lowest bits.
//
// Packed forms (Core/Basics/MathCommon.h): MathPackNormal888 (the 8-bit form,
// x in the red byte) and MathPackNormal11_11_10; MathFloatToHalf for
// positions; MathFloatToHalfIeee for texture coordinates.

#include <cstdint>

constexpr uint32_t GR_FVF_POSITION = 0x1;
constexpr uint32_t GR_FVF_WEIGHTS = 0x2;
constexpr uint32_t GR_FVF_GROUP = 0x4;
constexpr uint32_t GR_FVF_NORMAL = 0x8;
constexpr uint32_t GR_FVF_DIFFUSE = 0x10;
constexpr uint32_t GR_FVF_TANGENT = 0x20;
constexpr uint32_t GR_FVF_BITANGENT = 0x40;
constexpr uint32_t GR_FVF_TANGENT_FRAME = 0x80;
constexpr uint32_t GR_FVF_TEXCOORD_BITS = 0xFF00;
constexpr uint32_t GR_FVF_TEXCOORD_F16_BITS = 0xFF0000;
constexpr uint32_t GR_FVF_RESERVED_24 = 0x1000000;
constexpr uint32_t GR_FVF_RESERVED_25 = 0x2000000;
constexpr uint32_t GR_FVF_NORMAL_COMPRESSED = 0x4000000;
constexpr uint32_t GR_FVF_RESERVED_27 = 0x8000000;
constexpr uint32_t GR_FVF_POSITION_COMPRESSED = 0x10000000;
constexpr uint32_t GR_FVF_TANGENT_FRAME_11_11_10 = 0x20000000;
constexpr uint32_t GR_FVF_RESERVED_BITS = GR_FVF_RESERVED_24 | GR_FVF_RESERVED_25 | GR_FVF_RESERVED_27;
// Texture set i is bit GR_FVF_TEXCOORD_SET << i (float) or
// GR_FVF_TEXCOORD_F16_SET << i (half).
constexpr uint32_t GR_FVF_TEXCOORD_SET = 0x100;
constexpr uint32_t GR_FVF_TEXCOORD_F16_SET = 0x10000;
constexpr unsigned GR_FVF_TEXCOORD_SETS = 8;

// Index of the highest set bit plus one, 0 for 0.
constexpr unsigned GrFvfHighBitCount(uint32_t byte) { return byte ? 32u - static_cast<unsigned>(__builtin_clz(byte)) : 0; }
// The number of float and of half texture sets.
constexpr unsigned GR_FVF_TEXCOORD_COUNT(uint32_t fvf) { return GrFvfHighBitCount((fvf >> 8) & 0xFF); }
constexpr unsigned GR_FVF_TEXCOORD_COUNT_F16(uint32_t fvf) { return GrFvfHighBitCount((fvf >> 16) & 0xFF); }

// Bytes per vertex; 0 for an empty word.
constexpr uint32_t GrFvfCalcStride(uint32_t fvf) {
    auto has = [fvf](uint32_t bit, uint32_t size) { return (fvf & bit) ? size : 0u; };
    return has(GR_FVF_POSITION, 12) + has(GR_FVF_POSITION_COMPRESSED, 6) + has(GR_FVF_RESERVED_27, 16) +
           has(GR_FVF_WEIGHTS, 4) + has(GR_FVF_GROUP, 4) + has(GR_FVF_NORMAL, 12) +
           has(GR_FVF_NORMAL_COMPRESSED, 4) + has(GR_FVF_DIFFUSE, 4) + has(GR_FVF_TANGENT, 12) +
           has(GR_FVF_BITANGENT, 12) + has(GR_FVF_TANGENT_FRAME, 12) + has(GR_FVF_TANGENT_FRAME_11_11_10, 12) +
           8 * GR_FVF_TEXCOORD_COUNT(fvf) + 4 * GR_FVF_TEXCOORD_COUNT_F16(fvf) + has(GR_FVF_RESERVED_24, 48) +
           has(GR_FVF_RESERVED_25, 4);
}

// The size of everything selected by the bits below field, one bit present
// in fvf (asserts "MathBitCount(field) == 1" and "fvf & field"). It is the
// component's place in formats without the compressed position, the
// compressed normal and the 11:11:10 frame.
uint32_t GrFvfCalcOffset(uint32_t fvf, uint32_t field);

// Byte offset of the group component (the weights lie in the four bytes
// before it): what the geometry sets read.
constexpr uint32_t GrFvfGroupOffset(uint32_t fvf) {
    return GrFvfCalcStride(fvf & (GR_FVF_POSITION | GR_FVF_POSITION_COMPRESSED | GR_FVF_RESERVED_27 |
                                  GR_FVF_WEIGHTS));
}

// A short code for reports: p position, w weights, i group, n normal,
// c diffuse, t tangent, b bitangent, f frame, F 11:11:10 frame, then the
// float set count and the half set count as digits (0x169 is "pntb1").
// Compressed position and normal and the reserved bits add nothing.
// Asserts "count >= 11".
void GrFvfGetName(char* buffer, uint32_t count, uint32_t fvf);

// A word whose vertices the converter reads: no reserved component, at most
// one of each pair (position forms, normal forms, frame forms, texture set
// kinds), texture bytes that are runs from bit 0, and groups wherever there
// are weights. Outside format words pass here before any vertex is read.
bool GrFvfIsConvertible(uint32_t fvf);

// One signed distance per vertex, x·a + y·b + z·c + d, of the position at
// offset 0 (float, or compressed halves) to a plane (a, b, c, d). Without a group component the plane
// is planes[0]; with groups and no weights planes[g], g the group component
// read as one 32-bit index; with weights the blend Σ (wk / 255) planes[gk]
// over the pairs whose weight is not 0. False (logged) when a group index
// reaches planeCount; the distances of the vertices before it are written.
bool GrFvfCalcPlaneDistances(float* out, const void* vertices, uint32_t fvf, uint32_t count, const float (*planes)[4],
                             uint32_t planeCount);
