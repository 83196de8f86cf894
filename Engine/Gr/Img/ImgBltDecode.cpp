// Block formats decoded into uncompressed pixels.

#include <cmath>

#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/ImgBltInt.h"
#include "Engine/Gr/Img/ImgBltPixel.h"
#include "Engine/Gr/Img/ImgFmt.h"

using namespace ImgPix;

namespace {

// Turns each compressed block into sixteen ARGB 8888 texels and stores those inside the image in
// the destination's pixel format. BltDecode drives this: its Src type supplies the block size and
// a Decode, its Dst type a pixel size and a Write. The decoders for two-channel normal maps
// rebuild the third component after the block decode. s_decoders lists the supported pairs.
template <unsigned AlphaEnc, unsigned ColorMode>
struct DecodeDxt {
    // One-bit alpha is carried by the colour half itself; the other encodings put an 8-byte alpha
    // half in front of it.
    static constexpr unsigned BYTES = AlphaEnc == IMG_DXT_ALPHA_1BIT ? 8 : 16;
    static void Decode(const uint8_t* block, uint32_t* texels) {
        ImgDxtDecodeBlock(texels, block, AlphaEnc, ColorMode);
    }
};

// Such a block is an alpha half with no colour, so the colour is filled in as white: an alpha of
// 128 gives 0x80ffffff.
struct DecodeDxta {
    static constexpr unsigned BYTES = 8;
    static void Decode(const uint8_t* block, uint32_t* texels) {
        uint8_t alphas[DXT_TEXELS];
        ImgDxtDecodeAlphaValues(alphas, block);
        for (unsigned i = 0; i < DXT_TEXELS; ++i)
            texels[i] = static_cast<uint32_t>(alphas[i]) << 24 | 0xffffff;
    }
};

// z of a unit normal from its x and y bytes (128 is zero).
uint32_t NormalZ(uint32_t x, uint32_t y) {
    // The factor is 1/128, so bytes 0..255 map to -1..0.992 and 128 is exactly 0.
    const float nx = static_cast<float>(x) * 0.0078125f - 1.0f;
    const float ny = static_cast<float>(y) * 0.0078125f - 1.0f;
    // Bytes that describe a vector longer than 1 make this negative: x = y = 0 gives 1 - 2 = -1.
    // The clamp below keeps the square root from returning NaN.
    float s = 1.0f - (nx * nx + ny * ny);
    if (s < 0)
        s = 0;
    const float root = static_cast<float>(std::sqrt(static_cast<double>(s)));
    // The root is never negative, so z runs from 127 (root 0, 127.5 cut off) to 255 (root 1).
    return static_cast<uint32_t>((root + 1.0f) * 127.5f);
}

// Stores x in red, y in green and z in blue, fully opaque.
uint32_t Normal(uint32_t x, uint32_t y) { return Argb(255, x, y, NormalZ(x, y)); }

// x in the interpolated half, y in the colour's green.
struct DecodeDxtn {
    static constexpr unsigned BYTES = 16;
    static void Decode(const uint8_t* block, uint32_t* texels) {
        ImgDxtDecodeBlock(texels, block, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
        for (unsigned i = 0; i < DXT_TEXELS; ++i)
            texels[i] = Normal(A(texels[i]), G(texels[i]));
    }
};

// y in the first interpolated half, x in the second.
struct Decode3dc {
    static constexpr unsigned BYTES = 16;
    static void Decode(const uint8_t* block, uint32_t* texels) {
        uint32_t ys[DXT_TEXELS], xs[DXT_TEXELS];
        // Each half has the layout of an interpolated alpha half, so both go through the alpha
        // decoder and only A of the result is used.
        ImgDxtDecodeBlock(ys, block, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE);
        ImgDxtDecodeBlock(xs, block + DXT_HALF_BYTES, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE);
        for (unsigned i = 0; i < DXT_TEXELS; ++i)
            texels[i] = Normal(A(xs[i]), A(ys[i]));
    }
};

// ARGB 4444 from the alpha formats keeps only the alpha, on white.
struct Alpha4444 {
    static constexpr unsigned BYTES = 2;
    // An alpha of 0 is stored as 0x0fff and a full one as 0xffff, whatever colour was decoded.
    static void Write(uint8_t* p, uint32_t v) { Store16(p, static_cast<uint16_t>(ImgReduce4(A(v)) << 12 | 0xfff)); }
};

template <class Src, class Dst>
void BltDecode(uint8_t* dest, uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch, Coord2u dims) {
    uint32_t texels[DXT_TEXELS];
    for (uint32_t by = 0; by < dims.y; by += DXT_BLOCK_CY) {
        // The source pitch spans one row of blocks, while the destination pitch below spans one
        // row of pixels.
        const uint8_t* block = source + size_t{by / DXT_BLOCK_CY} * sourcePitch;
        // Clips the last block row: with a height of 6, the block at 4 writes 2 rows. The block is
        // still decoded whole, so the source must hold complete blocks at the edges.
        const uint32_t rows = dims.y - by < DXT_BLOCK_CY ? dims.y - by : DXT_BLOCK_CY;
        for (uint32_t bx = 0; bx < dims.x; bx += DXT_BLOCK_CX, block += Src::BYTES) {
            Src::Decode(block, texels);
            const uint32_t cols = dims.x - bx < DXT_BLOCK_CX ? dims.x - bx : DXT_BLOCK_CX;
            for (uint32_t ty = 0; ty < rows; ++ty) {
                uint8_t* d = dest + size_t{by + ty} * destPitch + size_t{bx} * Dst::BYTES;
                // A clipped block writes fewer columns, but its texels keep a stride of
                // DXT_BLOCK_CX, so the index does not use cols.
                for (uint32_t tx = 0; tx < cols; ++tx, d += Dst::BYTES)
                    Dst::Write(d, texels[ty * DXT_BLOCK_CX + tx]);
            }
        }
    }
}

using Dxt1 = DecodeDxt<IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN>;
using Dxt2 = DecodeDxt<IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED>;
using Dxt3 = DecodeDxt<IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN>;
using Dxt4 = DecodeDxt<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULTIPLIED>;
using Dxt5 = DecodeDxt<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN>;
using Dxtl = DecodeDxt<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_BRIGHTNESS>;

// The source format and its decoder type are separate arguments because their names differ, as
// with 3DC and Decode3dc.
#define DECODE(dest, source, src, dst) {GR_FORMAT_##dest, GR_FORMAT_##source, 0, BltDecode<src, dst>}

constexpr ImgBltRoutine s_decoders[] = {
    DECODE(ARGB_8888, DXT1, Dxt1, Argb8888),       DECODE(ARGB_8888, DXT2, Dxt2, Argb8888),
    DECODE(ARGB_8888, DXT3, Dxt3, Argb8888),       DECODE(ARGB_8888, DXT4, Dxt4, Argb8888),
    DECODE(ARGB_8888, DXT5, Dxt5, Argb8888),       DECODE(ARGB_8888, DXTA, DecodeDxta, Argb8888),
    DECODE(ARGB_8888, DXTL, Dxtl, Argb8888),       DECODE(ARGB_8888, DXTN, DecodeDxtn, Argb8888),
    DECODE(ARGB_8888, 3DC, Decode3dc, Argb8888),   DECODE(ARGB_4444, DXT2, Dxt2, Alpha4444),
    DECODE(ARGB_4444, DXT3, Dxt3, Alpha4444),      DECODE(ARGB_4444, DXT4, Dxt4, Alpha4444),
    DECODE(ARGB_4444, DXT5, Dxt5, Alpha4444),      DECODE(ARGB_4444, DXTA, DecodeDxta, Alpha4444),
    DECODE(ARGB_1555, DXT1, Dxt1, Argb1555),       DECODE(RGB_565, DXT1, Dxt1, Rgb565),
    DECODE(RGB_565, DXTL, Dxtl, Rgb565),           DECODE(A_8, DXT1, Dxt1, A8),
    DECODE(L_8, DXT1, Dxt1, L8),
};

#undef DECODE

}  // namespace

ImgBltTable ImgBltGetDecodeRoutines() { return {s_decoders, sizeof s_decoders / sizeof s_decoders[0]}; }
