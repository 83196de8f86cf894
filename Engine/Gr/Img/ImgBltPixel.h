/*
 * Converts single pixels between their byte layouts and a 32-bit ARGB value, and gathers 4 x 4
 * blocks for the encoders. A blit template takes a traits type as parameter, steps through memory
 * by its BYTES and calls Read or Write per pixel, so ARGB 8888 is the meeting point between
 * formats. The channel helpers split and join that value, while GatherBlock needs only Read and
 * BYTES. Argb2101010 has no Write and R32f has no Read, so each serves one direction only. Nothing
 * here keeps state between calls.
 */
#pragma once
// The read and write rules of the uncompressed formats as the blits use
// them, one traits type per format: Read widens a pixel to ARGB 8888, Write
// narrows ARGB 8888 into the format. Internal to the image library.

#include <cstdint>
#include <cstring>

#include "Core/Basics/MathTypes.h"
#include "Engine/Gr/Img/ImgFmtTables.h"

namespace ImgPix {

// memcpy lets p have any alignment and avoids aliasing trouble. The bytes are taken in the
// processor's order, so on a little-endian machine blue comes first in memory, as in Rgb888.
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// The arguments are not masked: each must be 0 to 255, or its high bits spill into the channel
// above.
inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }
inline uint32_t A(uint32_t v) { return v >> 24; }
inline uint32_t R(uint32_t v) { return (v >> 16) & 0xff; }
inline uint32_t G(uint32_t v) { return (v >> 8) & 0xff; }
inline uint32_t B(uint32_t v) { return v & 0xff; }
// Luminance: the weights add up to 65793, so white gives 255.
inline uint32_t Y(uint32_t v) { return (R(v) * 14443 + G(v) * 46649 + B(v) * 4701) >> 16; }

struct Argb8888 {
    static constexpr unsigned BYTES = 4;
    static uint32_t Read(const uint8_t* p) { return Load32(p); }
    static void Write(uint8_t* p, uint32_t v) { Store32(p, v); }
};
struct Xrgb8888 {
    static constexpr unsigned BYTES = 4;
    // The fourth byte in memory is ignored on reading and replaced by full alpha; Write stores
    // whatever alpha v carries there.
    static uint32_t Read(const uint8_t* p) { return Load32(p) | 0xff000000u; }
    static void Write(uint8_t* p, uint32_t v) { Store32(p, v); }
};
struct Argb4444 {
    static constexpr unsigned BYTES = 2;
    static uint32_t Read(const uint8_t* p) {
        const uint32_t v = Load16(p);
        return Argb(ImgExpand4(v >> 12), ImgExpand4((v >> 8) & 15), ImgExpand4((v >> 4) & 15), ImgExpand4(v & 15));
    }
    static void Write(uint8_t* p, uint32_t v) {
        Store16(p, static_cast<uint16_t>(ImgReduce4(A(v)) << 12 | ImgReduce4(R(v)) << 8 | ImgReduce4(G(v)) << 4 |
                                         ImgReduce4(B(v))));
    }
};
struct Argb1555 {
    static constexpr unsigned BYTES = 2;
    static uint32_t Read(const uint8_t* p) {
        const uint32_t v = Load16(p);
        return Argb(v & 0x8000 ? 255 : 0, ImgExpand5((v >> 10) & 31), ImgExpand5((v >> 5) & 31), ImgExpand5(v & 31));
    }
    static void Write(uint8_t* p, uint32_t v) {
        // Alpha is cut at the middle: 127 stores a clear bit, 128 a set one.
        Store16(p, static_cast<uint16_t>((A(v) >= 128) << 15 | ImgReduce5(R(v)) << 10 | ImgReduce5(G(v)) << 5 |
                                         ImgReduce5(B(v))));
    }
};
struct Rgb555 {
    static constexpr unsigned BYTES = 2;
    // Borrows the colour unpacking of Argb1555, then forces alpha to 255 so that the unused top
    // bit has no effect.
    static uint32_t Read(const uint8_t* p) { return Argb1555::Read(p) | 0xff000000u; }
    static void Write(uint8_t* p, uint32_t v) {
        Store16(p, static_cast<uint16_t>(ImgReduce5(R(v)) << 10 | ImgReduce5(G(v)) << 5 | ImgReduce5(B(v))));
    }
};
struct Rgb565 {
    static constexpr unsigned BYTES = 2;
    static uint32_t Read(const uint8_t* p) {
        const uint32_t v = Load16(p);
        // Red needs no mask, since v holds 16 bits and the shift by 11 leaves five.
        return Argb(255, ImgExpand5(v >> 11), ImgExpand6((v >> 5) & 63), ImgExpand5(v & 31));
    }
    static void Write(uint8_t* p, uint32_t v) {
        Store16(p, static_cast<uint16_t>(ImgReduce5(R(v)) << 11 | ImgReduce6(G(v)) << 5 | ImgReduce5(B(v))));
    }
};
struct Rgb888 {
    static constexpr unsigned BYTES = 3;
    static uint32_t Read(const uint8_t* p) { return Argb(255, p[2], p[1], p[0]); }
    static void Write(uint8_t* p, uint32_t v) {
        p[0] = static_cast<uint8_t>(B(v));
        p[1] = static_cast<uint8_t>(G(v));
        p[2] = static_cast<uint8_t>(R(v));
    }
};
struct Argb2101010 {
    static constexpr unsigned BYTES = 4;
    // 10 bits narrowed with rounding, 2 bits widened by replication.
    static uint32_t Down10(uint32_t v) { return (v * 255 + 511) / 1023; }
    static uint32_t Read(const uint8_t* p) {
        const uint32_t v = Load32(p);
        // The factor 85 spreads 0 to 3 over 0, 85, 170 and 255. Down10 turns 512 into 131071 /
        // 1023 = 128 and 1023 into 255.
        return Argb((v >> 30) * 85, Down10((v >> 20) & 1023), Down10((v >> 10) & 1023), Down10(v & 1023));
    }
};
struct Al88 {
    static constexpr unsigned BYTES = 2;
    static uint32_t Read(const uint8_t* p) { return Argb(p[1], p[0], p[0], p[0]); }
    static void Write(uint8_t* p, uint32_t v) {
        // Colour is reduced to its luminance, so reading the pixel back gives a grey.
        p[0] = static_cast<uint8_t>(Y(v));
        p[1] = static_cast<uint8_t>(A(v));
    }
};
struct Al44 {
    static constexpr unsigned BYTES = 1;
    static uint32_t Read(const uint8_t* p) {
        // Luminance is in the low nibble, alpha in the high one.
        const uint32_t l = ImgExpand4(p[0] & 15);
        return Argb(ImgExpand4(p[0] >> 4), l, l, l);
    }
    static void Write(uint8_t* p, uint32_t v) { p[0] = static_cast<uint8_t>(ImgReduce4(A(v)) << 4 | ImgReduce4(Y(v))); }
};
// AL 8: one value for luminance and alpha.
struct Al8 {
    static constexpr unsigned BYTES = 1;
    static uint32_t Read(const uint8_t* p) { return Argb(p[0], p[0], p[0], p[0]); }
    // The alpha of v is dropped; a later Read returns the luminance as alpha too.
    static void Write(uint8_t* p, uint32_t v) { p[0] = static_cast<uint8_t>(Y(v)); }
};
struct L8 {
    static constexpr unsigned BYTES = 1;
    static uint32_t Read(const uint8_t* p) { return Argb(255, p[0], p[0], p[0]); }
    static void Write(uint8_t* p, uint32_t v) { p[0] = static_cast<uint8_t>(Y(v)); }
};
struct A8 {
    static constexpr unsigned BYTES = 1;
    // Colour is not stored, so it reads as white.
    static uint32_t Read(const uint8_t* p) { return Argb(p[0], 255, 255, 255); }
    static void Write(uint8_t* p, uint32_t v) { p[0] = static_cast<uint8_t>(A(v)); }
};
// Two signed bytes U, V; 128 is zero.
struct Vu88 {
    static constexpr unsigned BYTES = 2;
    // Flipping the top bit turns a signed byte into an offset one: -128 becomes 0, 0 becomes 128
    // and 127 becomes 255. Write undoes it with the same flip.
    static uint32_t Read(const uint8_t* p) { return Argb(255, p[0] ^ 0x80u, p[1] ^ 0x80u, 255); }
    static void Write(uint8_t* p, uint32_t v) {
        p[0] = static_cast<uint8_t>(R(v) ^ 0x80);
        p[1] = static_cast<uint8_t>(G(v) ^ 0x80);
    }
};
struct R32f {
    static constexpr unsigned BYTES = 4;
    static void Write(uint8_t* p, uint32_t v) {
        // The factor is about 1 / 255, so red 255 is stored as roughly 1.0.
        const float f = static_cast<float>(R(v)) * 0.003921569f;
        std::memcpy(p, &f, 4);
    }
};

// The 16 texels of the 4 x 4 block at pixel (bx, by), as the block encoders
// take them: a texel outside dims repeats the last pixel gathered before it,
// and a block starts from 0.
template <class Src>
void GatherBlock(uint32_t* texels, const uint8_t* source, uint32_t sourcePitch, Coord2u dims, uint32_t bx,
                 uint32_t by) {
    // Lives across the whole block and is not reset per row, so rows below the image repeat the
    // rightmost pixel gathered from the last row inside it, not the pixel above them.
    uint32_t last = 0;
    for (uint32_t ty = 0; ty < 4; ++ty) {
        const uint32_t y = by + ty;
        for (uint32_t tx = 0; tx < 4; ++tx) {
            const uint32_t x = bx + tx;
            // The test comes before Read, so no source byte outside dims is touched. In a 5 x 5
            // image the block at (4, 4) has one texel inside, and all 16 take its value.
            if (x < dims.x && y < dims.y)
                last = Src::Read(source + size_t{y} * sourcePitch + size_t{x} * Src::BYTES);
            texels[ty * 4 + tx] = last;
        }
    }
}

}  // namespace ImgPix
