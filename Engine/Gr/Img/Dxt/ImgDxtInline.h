/*
 * Moves values between the little-endian bytes of DXT blocks and native integers, and widens 565
 * endpoints to opaque ARGB words. The loads and stores work byte by byte, low byte first, so
 * neither the alignment of the pointer nor the host's byte order matters.
 */
#pragma once
// Inline helpers of the DXT codec (included by ImgDxt.h).

#include "Engine/Gr/Img/ImgFmtTables.h"

inline uint32_t ImgDxtExpand565(uint16_t c) {
    const uint32_t r = ImgExpand5(c >> 11);
    const uint32_t g = ImgExpand6((c >> 5) & 0x3f);
    const uint32_t b = ImgExpand5(c & 0x1f);
    return 0xff000000u | r << 16 | g << 8 | b;
}

inline uint16_t ImgDxtLoad16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t ImgDxtLoad32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline void ImgDxtStore16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void ImgDxtStore32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
// The 48-bit index field of an interpolated alpha half.
inline uint64_t ImgDxtLoadAlphaBits(const uint8_t* half) {
    // Bytes 0 and 1 are the endpoints, so the loop stops at 2. Running downwards leaves byte 2
    // lowest, with the first texel's index in bits 0 to 2.
    uint64_t bits = 0;
    for (int i = 7; i >= 2; --i)
        bits = bits << 8 | half[i];
    return bits;
}
