// Writes into block formats: encoding from ARGB 8888 (and ARGB 4444), and
// transcoding between block formats that rewrites only the half that changes.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/ImgBltInt.h"
#include "Engine/Gr/Img/ImgBltPixel.h"
#include "Engine/Gr/Img/ImgFmt.h"

using namespace ImgPix;

namespace {

// Prepares the texels and encodes one block of the destination format.
struct EncodePlain {
    // Words is the block size in 32-bit units that the caller's BYTES comes from, so the assertion
    // ties what the encoder wrote to the step BltEncode takes between blocks.
    template <unsigned AlphaEnc, unsigned ColorMode, unsigned Words>
    static void Encode(uint8_t* block, uint32_t* texels) {
        const unsigned words = ImgDxtEncodeBlock(block, texels, AlphaEnc, ColorMode);
        ASSERT(words == Words);
    }
};

template <unsigned AlphaEnc, unsigned ColorMode, unsigned Words>
struct EncodeDxt {
    // BltEncode moves its output pointer by this: 2 words make an 8-byte block, 4 words a 16-byte
    // one.
    static constexpr unsigned BYTES = Words * 4;
    static void Encode(uint8_t* block, uint32_t* texels) {
        EncodePlain::Encode<AlphaEnc, ColorMode, Words>(block, texels);
    }
};

// x into alpha, y into green.
struct EncodeDxtn {
    static constexpr unsigned BYTES = 16;
    static void Encode(uint8_t* block, uint32_t* texels) {
        // Overwriting the texels in place is fine because BltEncode gathers them afresh for the
        // next block. Red and blue become a constant 255, so only green varies in the colour half.
        for (unsigned i = 0; i < DXT_TEXELS; ++i)
            texels[i] = Argb(R(texels[i]), 255, G(texels[i]), 255);
        EncodePlain::Encode<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN, 4>(block, texels);
    }
};

// G into the first alpha-only half, R into the second.
struct Encode3dc {
    static constexpr unsigned BYTES = 16;
    static void Encode(uint8_t* block, uint32_t* texels) {
        uint32_t moved[DXT_TEXELS];
        // The encoder takes its values from the top byte. For 0xFF8040C0 the mask leaves
        // 0xFF804000, and the shift by 16 pushes alpha and red out of the 32 bits, giving
        // 0x40000000: green as alpha.
        for (unsigned i = 0; i < DXT_TEXELS; ++i)
            moved[i] = (texels[i] & ~0xffu) << 16;
        // Without a colour half the encoder writes 2 words, so this call fills the first 8 bytes
        // and leaves the rest of the block to the second call.
        const unsigned yResultCount = ImgDxtEncodeBlock(block, moved, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE);
        ASSERT(yResultCount == 2);
        // Here the shift is 8, so 0xFF8040C0 becomes 0x80000000: red as alpha.
        for (unsigned i = 0; i < DXT_TEXELS; ++i)
            moved[i] = (texels[i] & ~0xffffu) << 8;
        const unsigned xResultCount =
            ImgDxtEncodeBlock(block + DXT_HALF_BYTES, moved, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE);
        ASSERT(xResultCount == 2);
    }
};

template <class Src, class Enc>
void BltEncode(uint8_t* dest, uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch, Coord2u dims) {
    // The pitches differ in meaning: destPitch is the bytes from one row of blocks to the next,
    // sourcePitch the bytes from one row of pixels to the next. A 5 x 5 image yields 2 x 2 blocks,
    // and a zero dimension writes nothing.
    uint32_t texels[DXT_TEXELS];
    for (uint32_t by = 0; by < dims.y; by += DXT_BLOCK_CY) {
        uint8_t* block = dest + size_t{by / DXT_BLOCK_CY} * destPitch;
        for (uint32_t bx = 0; bx < dims.x; bx += DXT_BLOCK_CX, block += Enc::BYTES) {
            GatherBlock<Src>(texels, source, sourcePitch, dims, bx, by);
            Enc::Encode(block, texels);
        }
    }
}

// Transcoders walk the source blocks and write one destination block each.
template <unsigned SourceBytes, unsigned DestBytes, void (*Transcode)(uint8_t*, const uint8_t*)>
void BltTranscode(uint8_t* dest, uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch, Coord2u dims) {
    // Rounds up so that partial blocks are included: 5 pixels give (5 + 3) / 4 = 2 columns. Both
    // pitches count from one row of blocks to the next here.
    const uint32_t cols = (dims.x + DXT_BLOCK_CX - 1) / DXT_BLOCK_CX;
    const uint32_t rows = (dims.y + DXT_BLOCK_CY - 1) / DXT_BLOCK_CY;
    for (uint32_t row = 0; row < rows; ++row) {
        uint8_t* d = dest + size_t{row} * destPitch;
        const uint8_t* s = source + size_t{row} * sourcePitch;
        for (uint32_t col = 0; col < cols; ++col, d += DestBytes, s += SourceBytes)
            Transcode(d, s);
    }
}

// DXTN from 3DC: the normal decoded with its z, then encoded as DXTN.
// Texels of a partial block repeat the last gathered one, as in encoding.
void BltDxtnFrom3dc(uint8_t* dest, uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch, Coord2u dims) {
    // The decoder comes from the registry at run time and its entry is used at once, so the 3DC to
    // ARGB 8888 routine with flags 0 must be registered before this blit runs.
    ImgBltProc decode = ImgBltFind(GR_FORMAT_ARGB_8888, GR_FORMAT_3DC, 0)->blt;
    uint32_t texels[DXT_TEXELS];
    uint8_t pixels[DXT_TEXELS * 4];
    for (uint32_t by = 0; by < dims.y; by += DXT_BLOCK_CY) {
        for (uint32_t bx = 0; bx < dims.x; bx += DXT_BLOCK_CX) {
            // Limits the decode to texels inside the image: at width 6 the second block has bx = 4
            // and a part 2 wide.
            const Coord2u part = {dims.x - bx < DXT_BLOCK_CX ? dims.x - bx : DXT_BLOCK_CX,
                                  dims.y - by < DXT_BLOCK_CY ? dims.y - by : DXT_BLOCK_CY};
            decode(pixels, DXT_BLOCK_CX * 4, source + size_t{by / 4} * sourcePitch + size_t{bx / 4} * 16,
                   sourcePitch, part);
            // Takes part as its dimensions, so the bytes of pixels that the decoder left unwritten
            // for a partial block are not read.
            GatherBlock<Argb8888>(texels, pixels, DXT_BLOCK_CX * 4, part, 0, 0);
            EncodeDxtn::Encode(dest + size_t{by / 4} * destPitch + size_t{bx / 4} * 16, texels);
        }
    }
}

// In DXT1 the order of the two endpoints selects the mode: first greater than second means four
// colours, while equal or smaller means three colours with index 3 transparent.
bool FourColor(const uint8_t* colorHalf) { return ImgDxtLoad16(colorHalf) > ImgDxtLoad16(colorHalf + 2); }

// Alpha 0 where a three-colour block's index is 3, else full.
void Dxt1Alphas(const uint8_t* colorHalf, uint8_t* alphas) {
    const bool four = FourColor(colorHalf);
    // Two bits per texel from the low end, so texel 5 has bits 10 and 11.
    const uint32_t indices = ImgDxtLoad32(colorHalf + 4);
    for (unsigned i = 0; i < DXT_TEXELS; ++i)
        alphas[i] = !four && ((indices >> (2 * i)) & 3) == 3 ? 0 : 255;
}

void Dxt3FromDxt1(uint8_t* d, const uint8_t* s) {
    uint8_t alphas[DXT_TEXELS];
    Dxt1Alphas(s, alphas);
    // Explicit alpha packs two texels a byte, the even one in the low nibble: alphas 255 and 0
    // give 0x0f.
    for (unsigned i = 0; i < DXT_HALF_BYTES; ++i)
        d[i] = static_cast<uint8_t>((alphas[2 * i] ? 0xf : 0) | (alphas[2 * i + 1] ? 0xf0 : 0));
    std::memcpy(d + DXT_HALF_BYTES, s, DXT_HALF_BYTES);
}

void Dxt5FromDxt1(uint8_t* d, const uint8_t* s) {
    if (FourColor(s)) {
        // Equal alpha endpoints select the interpolated form with six values, where index 7 stands
        // for 255. A four-colour block has no transparent texels, so its alpha needs no encoding.
        d[0] = d[1] = 255;
        std::memset(d + 2, 0xff, 6);  // every index 7
    } else {
        uint8_t alphas[DXT_TEXELS];
        Dxt1Alphas(s, alphas);
        ImgDxtEncodeAlphaValues(d, alphas);
    }
    std::memcpy(d + DXT_HALF_BYTES, s, DXT_HALF_BYTES);
}

void Dxt1FromDxt3(uint8_t* d, const uint8_t* s) {
    // One byte that differs clears a flag for good. Blocks that are uniformly opaque or clear skip
    // the decode and encode that mixed ones need.
    bool allOpaque = true, allClear = true;
    for (unsigned i = 0; i < DXT_HALF_BYTES; ++i) {
        allOpaque = allOpaque && s[i] == 0xff;
        allClear = allClear && s[i] == 0;
    }
    if (allOpaque) {
        std::memcpy(d, s + DXT_HALF_BYTES, DXT_HALF_BYTES);
    } else if (allClear) {
        // Storing the same colour as both endpoints forces three-colour mode, in which the index 3
        // written to all texels below means transparent.
        std::memcpy(d, s + DXT_HALF_BYTES, 2);
        std::memcpy(d + 2, s + DXT_HALF_BYTES, 2);
        ImgDxtStore32(d + 4, 0xffffffffu);
    } else {
        uint32_t texels[DXT_TEXELS];
        ImgDxtDecodeBlock(texels, s, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN);
        const unsigned resultCount = ImgDxtEncodeBlock(d, texels, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
        ASSERT(resultCount == 2);
    }
}

void Dxt3FromDxt5(uint8_t* d, const uint8_t* s) {
    uint8_t alphas[DXT_TEXELS];
    ImgDxtDecodeAlphaValues(alphas, s);
    for (unsigned i = 0; i < DXT_HALF_BYTES; ++i) {
        // Rounds to the nearest of 16 steps: 128 gives 2048 / 255 = 8, and 255 gives 3953 / 255 =
        // 15.
        const unsigned lo = (alphas[2 * i] * 15u + 128) / 255;
        const unsigned hi = (alphas[2 * i + 1] * 15u + 128) / 255;
        d[i] = static_cast<uint8_t>(lo | hi << 4);
    }
    std::memcpy(d + DXT_HALF_BYTES, s + DXT_HALF_BYTES, DXT_HALF_BYTES);
}

void Dxt1FromDxtl(uint8_t* d, const uint8_t* s) {
    if (ImgDxtAlphaHalfIsFull(s)) {
        std::memcpy(d, s + DXT_HALF_BYTES, DXT_HALF_BYTES);
        return;
    }
    if (ImgDxtAlphaHalfIsZero(s)) {
        // Endpoint 1 above endpoint 0 keeps the block in four-colour mode, so nothing turns
        // transparent. The pattern 0x55555555 is index 1 for each texel, the second endpoint,
        // which is black.
        ImgDxtStore16(d, 0x0001);
        ImgDxtStore16(d + 2, 0x0000);
        ImgDxtStore32(d + 4, 0x55555555u);
        return;
    }
    // The colour scaled by each texel's brightness, encoded opaque.
    uint32_t texels[DXT_TEXELS];
    ImgDxtDecodeBlock(texels, s, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    const unsigned resultCount = ImgDxtEncodeBlock(d, texels, IMG_DXT_ALPHA_NONE, IMG_DXT_COLOR_PREMULTIPLIED);
    ASSERT(resultCount == 2);
}

void Dxt5FromDxta(uint8_t* d, const uint8_t* s) {
    std::memcpy(d, s, DXT_HALF_BYTES);
    // White endpoints with the first one greater, and index 0 throughout, give white colour under
    // the copied alpha half.
    ImgDxtStore16(d + 8, 0xffff);
    ImgDxtStore16(d + 10, 0xfffe);
    ImgDxtStore32(d + 12, 0);
}

using Dxt1 = EncodeDxt<IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN, 2>;
using Dxt2 = EncodeDxt<IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED, 4>;
using Dxt3 = EncodeDxt<IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN, 4>;
using Dxt4 = EncodeDxt<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULTIPLIED, 4>;
using Dxt5 = EncodeDxt<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN, 4>;
using Dxtl = EncodeDxt<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_BRIGHTNESS, 4>;
using Dxta = EncodeDxt<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE, 2>;

#define ENCODE(dest, enc) {GR_FORMAT_##dest, GR_FORMAT_ARGB_8888, 0, BltEncode<Argb8888, enc>}
// sb and db are the block sizes in bytes of source and destination. They set the pointer steps in
// BltTranscode and must match what fn reads and writes, as nothing checks them against each other.
#define TRANSCODE(dest, source, sb, db, fn) {GR_FORMAT_##dest, GR_FORMAT_##source, 0, BltTranscode<sb, db, fn>}

constexpr ImgBltRoutine s_encoders[] = {
    ENCODE(DXT1, Dxt1),
    ENCODE(DXT2, Dxt2),
    ENCODE(DXT3, Dxt3),
    ENCODE(DXT4, Dxt4),
    ENCODE(DXT5, Dxt5),
    ENCODE(DXTA, Dxta),
    ENCODE(DXTL, Dxtl),
    ENCODE(DXTN, EncodeDxtn),
    ENCODE(3DC, Encode3dc),
    {GR_FORMAT_DXT5, GR_FORMAT_ARGB_4444, 0, BltEncode<Argb4444, Dxt5>},
    {GR_FORMAT_DXTN, GR_FORMAT_3DC, 0, BltDxtnFrom3dc},
    TRANSCODE(DXT3, DXT1, 8, 16, Dxt3FromDxt1),
    TRANSCODE(DXT5, DXT1, 8, 16, Dxt5FromDxt1),
    TRANSCODE(DXT1, DXT3, 16, 8, Dxt1FromDxt3),
    TRANSCODE(DXT3, DXT5, 16, 16, Dxt3FromDxt5),
    TRANSCODE(DXT1, DXTL, 16, 8, Dxt1FromDxtl),
    TRANSCODE(DXT5, DXTA, 8, 16, Dxt5FromDxta),
};

#undef ENCODE
#undef TRANSCODE

}  // namespace

// The array has static storage, so the pointer in the returned table stays valid for the whole
// run.
ImgBltTable ImgBltGetEncodeRoutines() { return {s_encoders, sizeof s_encoders / sizeof s_encoders[0]}; }
