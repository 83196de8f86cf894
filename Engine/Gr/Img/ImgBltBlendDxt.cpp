// Blends and channel writes into block formats, block by block in place.
//
// A source block that is fully transparent or fully opaque is recognised
// from its encoding and either leaves the destination block alone or is
// written into it directly; every other block is decoded on both sides,
// combined texel by texel and encoded again with the destination's
// parameters.
//
// Per texel (d destination, s source, both ARGB 8888 after decoding):
//   flags 1  colour s over d, alpha max(d, s)
//   flags 3  colour s over d, alpha d
//   flags 5  colour d,        alpha max(d, s)
//   flags 2  colour s,        alpha d
//   flags 4  colour d,        alpha s
// "s over d" is the blend table's: s scaled by the source's opacity step
// (premultiplied sources as stored) plus d scaled by its complement, where a
// premultiplied destination is decoded to straight colour first.

#include <emmintrin.h>

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/ImgBltInt.h"
#include "Engine/Gr/Img/ImgBltPixel.h"
#include "Engine/Gr/Img/ImgFmt.h"

using namespace ImgPix;

uint32_t ImgAddColorsSaturated(uint32_t a, uint32_t b) {
    ASSERT(!(a & ~0xffffffu));
    ASSERT(!(b & ~0xffffffu));
    uint32_t out = 0;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        const uint32_t v = ((a >> shift) & 0xff) + ((b >> shift) & 0xff);
        out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
}

namespace {

// The parameters of a block format: how its halves decode and encode.
template <unsigned AlphaEnc, unsigned ColorMode>
struct Dxt {
    static constexpr unsigned ALPHA = AlphaEnc;
    static constexpr unsigned COLOR = ColorMode;
    static constexpr unsigned BYTES = AlphaEnc == IMG_DXT_ALPHA_1BIT || ColorMode == IMG_DXT_COLOR_NONE ? 8 : 16;
    static constexpr bool PREMULTIPLIED = ColorMode == IMG_DXT_COLOR_PREMULTIPLIED;
    // The colour half's offset in the block (DXTA has none).
    static constexpr unsigned COLOR_HALF = AlphaEnc == IMG_DXT_ALPHA_1BIT ? 0 : DXT_HALF_BYTES;
};

using Dxt1 = Dxt<IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN>;
using Dxt2 = Dxt<IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED>;
using Dxt3 = Dxt<IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN>;
using Dxt4 = Dxt<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULTIPLIED>;
using Dxt5 = Dxt<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN>;
using Dxta = Dxt<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE>;
using Dxtl = Dxt<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_BRIGHTNESS>;

// DXT2 and DXT3 share one layout, as do blocks of one format.
template <class D, class S>
constexpr bool SAME_LAYOUT = D::ALPHA == S::ALPHA && D::BYTES == S::BYTES && D::COLOR != IMG_DXT_COLOR_BRIGHTNESS &&
                             S::COLOR != IMG_DXT_COLOR_BRIGHTNESS;

enum Cover { COVER_MIXED, COVER_OPAQUE, COVER_CLEAR };

bool FourColor(const uint8_t* colorHalf) { return ImgDxtLoad16(colorHalf) > ImgDxtLoad16(colorHalf + 2); }
bool AllIndices3(const uint8_t* colorHalf) { return ImgDxtLoad32(colorHalf + 4) == 0xffffffffu; }

template <class S>
Cover Classify(const uint8_t* block) {
    if constexpr (S::ALPHA == IMG_DXT_ALPHA_1BIT) {
        if (FourColor(block))
            return COVER_OPAQUE;
        return AllIndices3(block) ? COVER_CLEAR : COVER_MIXED;
    } else if constexpr (S::ALPHA == IMG_DXT_ALPHA_EXPLICIT) {
        const uint32_t lo = ImgDxtLoad32(block), hi = ImgDxtLoad32(block + 4);
        if (lo == 0xffffffffu && hi == 0xffffffffu)
            return COVER_OPAQUE;
        return !lo && !hi ? COVER_CLEAR : COVER_MIXED;
    } else {
        if (ImgDxtAlphaHalfIsFull(block))
            return COVER_OPAQUE;
        return ImgDxtAlphaHalfIsZero(block) ? COVER_CLEAR : COVER_MIXED;
    }
}

// The colour of s over d at the source's opacity step.
template <bool SourcePremultiplied>
uint32_t BlendColor(uint32_t d, uint32_t s) {
    const uint32_t a = ImgBlendStep(A(s));
    const auto& under = g_alphaBlendTable[15 - a];
    const uint32_t below = static_cast<uint32_t>(under[R(d)]) << 16 | static_cast<uint32_t>(under[G(d)]) << 8 |
                           static_cast<uint32_t>(under[B(d)]);
    uint32_t above = s & 0xffffff;
    if constexpr (!SourcePremultiplied) {
        const auto& over = g_alphaBlendTable[a];
        above = static_cast<uint32_t>(over[R(s)]) << 16 | static_cast<uint32_t>(over[G(s)]) << 8 |
                static_cast<uint32_t>(over[B(s)]);
    }
    return ImgAddColorsSaturated(above, below);
}

template <unsigned Flags, bool SourcePremultiplied>
uint32_t Combine(uint32_t d, uint32_t s) {
    const uint32_t maxAlpha = (A(d) > A(s) ? A(d) : A(s)) << 24;
    switch (Flags) {
        case GR_BLT_BLEND: return BlendColor<SourcePremultiplied>(d, s) | maxAlpha;
        case GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA: return BlendColor<SourcePremultiplied>(d, s) | (d & 0xff000000u);
        case GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_RGB: return (d & 0xffffff) | maxAlpha;
        case GR_BLT_PRESERVE_DEST_ALPHA: return (s & 0xffffff) | (d & 0xff000000u);
        case GR_BLT_PRESERVE_DEST_RGB: return (d & 0xffffff) | (s & 0xff000000u);
        default: ASSERT_NO_VALID_CASE(Flags); return d;
    }
}

template <class D>
void Encode(uint8_t* block, const uint32_t* texels) {
    const unsigned resultCount = ImgDxtEncodeBlock(block, texels, D::ALPHA, D::COLOR);
    ASSERT(resultCount == D::BYTES / 4);
}

// Writes an opaque source block directly where its flags allow; false when
// the texels must be combined.
template <class D, class S, unsigned Flags>
bool WriteOpaque(uint8_t* d, const uint8_t* s) {
    if constexpr (Flags == GR_BLT_BLEND) {
        if constexpr (SAME_LAYOUT<D, S>) {
            std::memcpy(d, s, D::BYTES);
            return true;
        } else if constexpr (D::ALPHA == IMG_DXT_ALPHA_1BIT) {
            std::memcpy(d, s + S::COLOR_HALF, DXT_HALF_BYTES);
            return true;
        }
    } else if constexpr (Flags == (GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA)) {
        // A premultiplied destination scales its colour by its own alpha,
        // which the source's straight colour half does not carry.
        if constexpr (!D::PREMULTIPLIED && D::COLOR != IMG_DXT_COLOR_NONE && D::COLOR != IMG_DXT_COLOR_BRIGHTNESS) {
            if (D::ALPHA == IMG_DXT_ALPHA_1BIT && !FourColor(d))
                return false;
            std::memcpy(d + D::COLOR_HALF, s + S::COLOR_HALF, DXT_HALF_BYTES);
            return true;
        }
    } else if constexpr (Flags == (GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_RGB)) {
        if constexpr (D::ALPHA == S::ALPHA && D::ALPHA != IMG_DXT_ALPHA_1BIT) {
            std::memcpy(d, s, DXT_HALF_BYTES);
            return true;
        }
    }
    return false;
}

// Block over block, both walked in 4 x 4 blocks.
template <class D, class S, void (*Block)(uint8_t*, const uint8_t*)>
void BltBlocks(uint8_t* dest, uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch, Coord2u dims) {
    const uint32_t cols = (dims.x + DXT_BLOCK_CX - 1) / DXT_BLOCK_CX;
    const uint32_t rows = (dims.y + DXT_BLOCK_CY - 1) / DXT_BLOCK_CY;
    for (uint32_t row = 0; row < rows; ++row) {
        uint8_t* d = dest + size_t{row} * destPitch;
        const uint8_t* s = source + size_t{row} * sourcePitch;
        for (uint32_t col = 0; col < cols; ++col, d += D::BYTES, s += S::BYTES)
            Block(d, s);
    }
}

template <class D, class S, unsigned Flags>
void BlendBlock(uint8_t* d, const uint8_t* s) {
    const Cover cover = Classify<S>(s);
    if (cover == COVER_CLEAR || (cover == COVER_OPAQUE && WriteOpaque<D, S, Flags>(d, s)))
        return;
    uint32_t st[DXT_TEXELS], dt[DXT_TEXELS];
    // Premultiplied sources are blended with their colour as stored.
    ImgDxtDecodeBlock(st, s, S::ALPHA, S::PREMULTIPLIED ? IMG_DXT_COLOR_PLAIN : S::COLOR);
    ImgDxtDecodeBlock(dt, d, D::ALPHA, D::COLOR);
    for (unsigned i = 0; i < DXT_TEXELS; ++i)
        dt[i] = Combine<Flags, S::PREMULTIPLIED>(dt[i], st[i]);
    Encode<D>(d, dt);
}

// DXT1 over DXT1 keeping the destination's alpha: index 3 of the source is
// transparent in either mode; other texels take the source's colour.
void Dxt1KeepAlphaBlock(uint8_t* d, const uint8_t* s) {
    const uint32_t indices = ImgDxtLoad32(s + 4);
    if (indices == 0xffffffffu)
        return;
    uint32_t palette[4], dt[DXT_TEXELS];
    ImgDxtDecodeColorPalette(palette, ImgDxtLoad16(s), ImgDxtLoad16(s + 2));
    ImgDxtDecodeBlock(dt, d, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    for (unsigned i = 0; i < DXT_TEXELS; ++i) {
        const unsigned index = (indices >> (2 * i)) & 3;
        if (index != 3)
            dt[i] = (palette[index] & 0xffffff) | (dt[i] & 0xff000000u);
    }
    Encode<Dxt1>(d, dt);
}

// --- DXT5 over DXT5 keeping the destination's alpha ------------------------
// The colours are blended at the exact 8-bit source alpha and only the
// colour half is encoded again.

// (x + 128 + ((x + 128) >> 8)) >> 8 per term, the sum saturated.
void BlendExactSse2(uint32_t* out, const uint32_t* dest, const uint32_t* source) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(128);
    const __m128i full = _mm_set1_epi8(static_cast<char>(0xff));
    for (unsigned i = 0; i < DXT_TEXELS; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        __m128i a = _mm_srli_epi32(s, 24);
        a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
        a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        const __m128i inverse = _mm_sub_epi8(full, a);
        auto term = [&](__m128i v, __m128i w, bool high) {
            const __m128i v16 = high ? _mm_unpackhi_epi8(v, zero) : _mm_unpacklo_epi8(v, zero);
            const __m128i w16 = high ? _mm_unpackhi_epi8(w, zero) : _mm_unpacklo_epi8(w, zero);
            const __m128i x = _mm_add_epi16(_mm_mullo_epi16(v16, w16), round);
            return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
        };
        const __m128i over = _mm_packus_epi16(term(s, a, false), term(s, a, true));
        const __m128i under = _mm_packus_epi16(term(d, inverse, false), term(d, inverse, true));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_adds_epu8(over, under));
    }
}

// floor((s * a + d * (255 - a)) / 255) per channel.
void BlendExactPlain(uint32_t* out, const uint32_t* dest, const uint32_t* source) {
    for (unsigned i = 0; i < DXT_TEXELS; ++i) {
        const uint32_t a = A(source[i]);
        uint32_t v = 0;
        for (unsigned shift = 0; shift < 24; shift += 8) {
            const uint32_t s = (source[i] >> shift) & 0xff, d = (dest[i] >> shift) & 0xff;
            v |= (s * a + d * (255 - a)) / 255 << shift;
        }
        out[i] = v;
    }
}

template <void (*Blend)(uint32_t*, const uint32_t*, const uint32_t*)>
void Dxt5KeepAlphaBlock(uint8_t* d, const uint8_t* s) {
    const Cover cover = Classify<Dxt5>(s);
    if (cover == COVER_CLEAR)
        return;
    if (cover == COVER_OPAQUE) {
        std::memcpy(d + DXT_HALF_BYTES, s + DXT_HALF_BYTES, DXT_HALF_BYTES);
        return;
    }
    uint32_t st[DXT_TEXELS], dt[DXT_TEXELS], out[DXT_TEXELS];
    ImgDxtDecodeBlock(st, s, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    ImgDxtDecodeBlock(dt, d, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    Blend(out, dt, st);
    ImgDxtEncodeColorBlock(d + DXT_HALF_BYTES, out, 0);
}

// --- Channel writes ---------------------------------------------------------

// The source's alpha half replaces the destination's (same layout).
void CopyAlphaHalf(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, DXT_HALF_BYTES); }

// A DXTA block as the explicit alpha half of DXT3.
void Dxt3AlphaFromDxta(uint8_t* d, const uint8_t* s) {
    uint8_t alphas[DXT_TEXELS];
    ImgDxtDecodeAlphaValues(alphas, s);
    for (unsigned i = 0; i < DXT_HALF_BYTES; ++i) {
        const unsigned lo = (alphas[2 * i] * 15u + 128) / 255;
        const unsigned hi = (alphas[2 * i + 1] * 15u + 128) / 255;
        d[i] = static_cast<uint8_t>(lo | hi << 4);
    }
}

// DXT1 taking only the source's one-bit alpha. Both blocks opaque, or both
// wholly transparent three-colour blocks, change nothing; otherwise the
// destination's texels keep their colours and are encoded again with the
// source's alpha.
void Dxt1AlphaFromDxt1(uint8_t* d, const uint8_t* s) {
    if (FourColor(d) && FourColor(s))
        return;
    const bool clearD = ImgDxtLoad16(d) < ImgDxtLoad16(d + 2) && AllIndices3(d);
    const bool clearS = ImgDxtLoad16(s) < ImgDxtLoad16(s + 2) && AllIndices3(s);
    if (clearD && clearS)
        return;
    uint32_t st[DXT_TEXELS], dt[DXT_TEXELS];
    ImgDxtDecodeBlock(st, s, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    ImgDxtDecodeBlock(dt, d, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    for (unsigned i = 0; i < DXT_TEXELS; ++i)
        dt[i] = (dt[i] & 0xffffff) | (st[i] & 0xff000000u);
    Encode<Dxt1>(d, dt);
}

// --- Pixels over blocks -----------------------------------------------------

// Texels outside dims keep their decoded destination value.
template <class D, class Src, unsigned Flags>
void BltPixels(uint8_t* dest, uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch, Coord2u dims) {
    uint32_t dt[DXT_TEXELS];
    for (uint32_t by = 0; by < dims.y; by += DXT_BLOCK_CY) {
        uint8_t* block = dest + size_t{by / DXT_BLOCK_CY} * destPitch;
        const uint32_t rows = dims.y - by < DXT_BLOCK_CY ? dims.y - by : DXT_BLOCK_CY;
        for (uint32_t bx = 0; bx < dims.x; bx += DXT_BLOCK_CX, block += D::BYTES) {
            const uint32_t cols = dims.x - bx < DXT_BLOCK_CX ? dims.x - bx : DXT_BLOCK_CX;
            ImgDxtDecodeBlock(dt, block, D::ALPHA, D::COLOR);
            for (uint32_t ty = 0; ty < rows; ++ty) {
                const uint8_t* s = source + size_t{by + ty} * sourcePitch + size_t{bx} * Src::BYTES;
                for (uint32_t tx = 0; tx < cols; ++tx, s += Src::BYTES)
                    dt[ty * DXT_BLOCK_CX + tx] = Combine<Flags, false>(dt[ty * DXT_BLOCK_CX + tx], Src::Read(s));
            }
            Encode<D>(block, dt);
        }
    }
}

// DXT1 from ARGB 8888 pixels for one channel group; texels outside dims
// repeat the last combined value.
template <unsigned Flags>
void BltDxt1Channel(uint8_t* dest, uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch, Coord2u dims) {
    uint32_t st[DXT_TEXELS], dt[DXT_TEXELS];
    for (uint32_t by = 0; by < dims.y; by += DXT_BLOCK_CY) {
        uint8_t* block = dest + size_t{by / DXT_BLOCK_CY} * destPitch;
        for (uint32_t bx = 0; bx < dims.x; bx += DXT_BLOCK_CX, block += Dxt1::BYTES) {
            ImgDxtDecodeBlock(dt, block, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
            uint32_t last = 0;
            for (uint32_t i = 0; i < DXT_TEXELS; ++i) {
                const uint32_t x = bx + i % DXT_BLOCK_CX, y = by + i / DXT_BLOCK_CX;
                if (x < dims.x && y < dims.y)
                    last = Combine<Flags, false>(dt[i], Argb8888::Read(source + size_t{y} * sourcePitch + size_t{x} * 4));
                st[i] = last;
            }
            Encode<Dxt1>(block, st);
        }
    }
}

// Only the alpha half of DXT3 or DXT5 from ARGB 8888 pixels, gathered as for
// encoding; the colour half is untouched.
template <unsigned AlphaEnc>
void BltAlphaHalf(uint8_t* dest, uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch, Coord2u dims) {
    uint32_t texels[DXT_TEXELS];
    for (uint32_t by = 0; by < dims.y; by += DXT_BLOCK_CY) {
        uint8_t* block = dest + size_t{by / DXT_BLOCK_CY} * destPitch;
        for (uint32_t bx = 0; bx < dims.x; bx += DXT_BLOCK_CX, block += 16) {
            GatherBlock<Argb8888>(texels, source, sourcePitch, dims, bx, by);
            if (AlphaEnc == IMG_DXT_ALPHA_EXPLICIT)
                ImgDxtEncodeExplicitAlpha(block, texels);
            else
                ImgDxtEncodeAlphaBlock(block, texels);
        }
    }
}

constexpr unsigned F1 = GR_BLT_BLEND;
constexpr unsigned F2 = GR_BLT_PRESERVE_DEST_ALPHA;
constexpr unsigned F3 = GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA;
constexpr unsigned F4 = GR_BLT_PRESERVE_DEST_RGB;
constexpr unsigned F5 = GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_RGB;

#define BLOCKS(dest, source, flags) \
    {GR_FORMAT_##dest, GR_FORMAT_##source, flags, BltBlocks<dest, source, BlendBlock<dest, source, flags>>}
#define BLOCKS_WITH(dest, source, flags, fn) {GR_FORMAT_##dest, GR_FORMAT_##source, flags, BltBlocks<dest, source, fn>}
#define PIXELS(dest, flags) {GR_FORMAT_##dest, GR_FORMAT_ARGB_8888, flags, BltPixels<dest, Argb8888, flags>}

// Format names as the table's template arguments.
using DXT1 = Dxt1;
using DXT2 = Dxt2;
using DXT3 = Dxt3;
using DXT4 = Dxt4;
using DXT5 = Dxt5;
using DXTA = Dxta;
using DXTL = Dxtl;

constexpr ImgBltProc DXT5_KEEP_ALPHA_SSE2 = BltBlocks<Dxt5, Dxt5, Dxt5KeepAlphaBlock<BlendExactSse2>>;
constexpr ImgBltProc DXT5_KEEP_ALPHA_PLAIN = BltBlocks<Dxt5, Dxt5, Dxt5KeepAlphaBlock<BlendExactPlain>>;

constexpr ImgBltRoutine s_sse2[] = {
    {GR_FORMAT_DXT5, GR_FORMAT_DXT5, F3, DXT5_KEEP_ALPHA_SSE2},
};

constexpr ImgBltRoutine s_blockBlends[] = {
    BLOCKS(DXT1, DXT1, F1), BLOCKS(DXT2, DXT2, F1), BLOCKS(DXT3, DXT3, F1), BLOCKS(DXT4, DXT4, F1),
    BLOCKS(DXT5, DXT5, F1), BLOCKS(DXT3, DXT2, F1), BLOCKS(DXT1, DXT2, F1), BLOCKS(DXT1, DXT3, F1),
    PIXELS(DXT1, F1), PIXELS(DXT2, F1), PIXELS(DXT3, F1), PIXELS(DXT4, F1), PIXELS(DXT5, F1), PIXELS(DXTA, F1),
    PIXELS(DXTL, F1),
    {GR_FORMAT_DXT5, GR_FORMAT_ARGB_4444, F1, BltPixels<Dxt5, Argb4444, F1>},

    BLOCKS_WITH(DXT1, DXT1, F3, Dxt1KeepAlphaBlock), BLOCKS(DXT2, DXT2, F3), BLOCKS(DXT3, DXT3, F3),
    BLOCKS(DXT4, DXT4, F3), {GR_FORMAT_DXT5, GR_FORMAT_DXT5, F3, DXT5_KEEP_ALPHA_PLAIN}, BLOCKS(DXT3, DXT2, F3),
    BLOCKS(DXT1, DXT5, F3),
    PIXELS(DXT1, F3), PIXELS(DXT2, F3), PIXELS(DXT3, F3), PIXELS(DXT4, F3), PIXELS(DXT5, F3), PIXELS(DXTA, F3),
    PIXELS(DXTL, F3),

    BLOCKS(DXT5, DXT5, F5),

    {GR_FORMAT_DXT1, GR_FORMAT_ARGB_8888, F2, BltDxt1Channel<F2>},

    BLOCKS_WITH(DXT1, DXT1, F4, Dxt1AlphaFromDxt1), BLOCKS_WITH(DXT3, DXT3, F4, CopyAlphaHalf),
    BLOCKS_WITH(DXT5, DXT5, F4, CopyAlphaHalf), BLOCKS_WITH(DXT3, DXTA, F4, Dxt3AlphaFromDxta),
    BLOCKS_WITH(DXT5, DXTA, F4, CopyAlphaHalf),
    {GR_FORMAT_DXT1, GR_FORMAT_ARGB_8888, F4, BltDxt1Channel<F4>},
    {GR_FORMAT_DXT3, GR_FORMAT_ARGB_8888, F4, BltAlphaHalf<IMG_DXT_ALPHA_EXPLICIT>},
    {GR_FORMAT_DXT5, GR_FORMAT_ARGB_8888, F4, BltAlphaHalf<IMG_DXT_ALPHA_INTERP>},
};

#undef BLOCKS
#undef BLOCKS_WITH
#undef PIXELS

}  // namespace

ImgBltTable ImgBltGetSse2BlendRoutines() { return {s_sse2, sizeof s_sse2 / sizeof s_sse2[0]}; }
ImgBltTable ImgBltGetBlockBlendRoutines() { return {s_blockBlends, sizeof s_blockBlends / sizeof s_blockBlends[0]}; }
ImgBltProc ImgBltGetDxt5KeepAlphaBlend(bool sse2) { return sse2 ? DXT5_KEEP_ALPHA_SSE2 : DXT5_KEEP_ALPHA_PLAIN; }
void ImgBltBlendExact(uint32_t* out, const uint32_t* dest, const uint32_t* source, bool sse2) {
    (sse2 ? BlendExactSse2 : BlendExactPlain)(out, dest, source);
}
