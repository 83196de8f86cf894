// The mip shrinkers: box filters of 4 or 2 samples per format.
//
// Kernels on integer channels:
//  - rounding mean: (sum + n / 2) / n per channel;
//  - alpha-weighted mean: equal alphas take the rounding mean and keep the
//    alpha; else colour = sum(alpha * c) / sum(alpha), alpha = sum / n;
//  - one-bit mean: equal alpha bits take the rounding mean; else the colour
//    is the truncated mean of the opaque samples, and the alpha bit is set
//    when at least two of four are opaque (with two samples the opaque one
//    is taken whole).

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMipInt.h"

namespace {

// Up to three colour channels and a weight channel (index 3).
struct Px {
    uint32_t v[4];
};

// KERNEL_TRUNCATE is the rounding mean without the n / 2 term: 1, 2, 2, 2 gives 2 when rounded and
// 1 when truncated.
enum Kernel { KERNEL_ROUND, KERNEL_WEIGHTED, KERNEL_ONEBIT, KERNEL_TRUNCATE };

template <Kernel K, unsigned Channels, bool HasWeight>
Px Mean(const Px* s, unsigned n) {
    Px out{{0, 0, 0, 0}};
    // Stays true without a weight channel, so such filters always end in the plain mean below.
    bool sameAlpha = true;
    if constexpr (HasWeight) {
        for (unsigned i = 1; i < n; ++i)
            sameAlpha = sameAlpha && s[i].v[3] == s[0].v[3];
    }
    if (K == KERNEL_ROUND || K == KERNEL_TRUNCATE || sameAlpha) {
        const uint32_t round = K == KERNEL_TRUNCATE ? 0 : n / 2;
        for (unsigned c = 0; c < Channels; ++c) {
            uint32_t sum = 0;
            for (unsigned i = 0; i < n; ++i)
                sum += s[i].v[c];
            out.v[c] = (sum + round) / n;
        }
        if constexpr (HasWeight)
            out.v[3] = s[0].v[3];
        return out;
    }
    if constexpr (K == KERNEL_WEIGHTED) {
        // Reached only when the alphas differ, so at least one is above 0 and the division by
        // weight is defined. Samples of 200 at alpha 255 and 100 at alpha 0 give 51000 / 255 = 200
        // with alpha 127: the transparent colour does not bleed in.
        uint32_t weight = 0;
        for (unsigned i = 0; i < n; ++i)
            weight += s[i].v[3];
        for (unsigned c = 0; c < Channels; ++c) {
            uint32_t sum = 0;
            for (unsigned i = 0; i < n; ++i)
                sum += s[i].v[c] * s[i].v[3];
            out.v[c] = sum / weight;
        }
        out.v[3] = weight / n;
    } else {
        // One bit: v[3] is 0 or the opaque value.
        unsigned opaque = 0, first = 0;
        uint32_t opaqueValue = 0;
        for (unsigned i = 0; i < n; ++i) {
            if (s[i].v[3]) {
                if (!opaque)
                    first = i;
                ++opaque;
                opaqueValue = s[i].v[3];
            }
        }
        // The alphas differ, so exactly one of the two samples is opaque, and it is returned with
        // its alpha.
        if (n == 2)
            return s[first];
        // At least one sample is opaque here, so opaque is not 0. Opaque values 10 and 11 beside
        // two clear samples give 21 / 2 = 10.
        for (unsigned c = 0; c < Channels; ++c) {
            uint32_t sum = 0;
            for (unsigned i = 0; i < n; ++i)
                sum += s[i].v[3] ? s[i].v[c] : 0;
            out.v[c] = sum / opaque;
        }
        // A single opaque sample among four still gives its colour, but with alpha 0.
        out.v[3] = opaque >= 2 ? opaqueValue : 0;
    }
    return out;
}

// Copying through memcpy allows any address, such as those of 3-byte pixels. The bytes land in the
// low end of the word on little-endian machines, which the field shifts of Packed rely on; the
// rest stays 0.
template <unsigned Bytes>
uint32_t Load(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, Bytes);
    return v;
}
template <unsigned Bytes>
void Store(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, Bytes);
}

// Packed formats: channel fields (shift, width) for v[0..2] and the weight.
template <unsigned Bytes, unsigned S0, unsigned W0, unsigned S1, unsigned W1, unsigned S2, unsigned W2,
          unsigned SA, unsigned WA>
struct Packed {
    static constexpr unsigned BYTES = Bytes;
    // A width of 0 marks a channel the format lacks and reads as 0. For P565, 0xf81f splits into
    // 31, 0 and 31.
    static uint32_t Field(uint32_t v, unsigned s, unsigned w) { return w ? (v >> s) & ((1u << w) - 1) : 0; }
    static Px Read(const uint8_t* p) {
        const uint32_t v = Load<Bytes>(p);
        return {{Field(v, S0, W0), Field(v, S1, W1), Field(v, S2, W2), Field(v, SA, WA)}};
    }
    // Values are not masked, so each must fit its field. Means meet this, as they never exceed the
    // largest sample. Bits outside the fields are written as 0.
    static void Write(uint8_t* p, const Px& px) {
        uint32_t v = 0;
        if (W0)
            v |= px.v[0] << S0;
        if (W1)
            v |= px.v[1] << S1;
        if (W2)
            v |= px.v[2] << S2;
        if (WA)
            v |= px.v[3] << SA;
        Store<Bytes>(p, v);
    }
};

using P8888 = Packed<4, 0, 8, 8, 8, 16, 8, 24, 8>;
using P4444 = Packed<2, 0, 4, 4, 4, 8, 4, 12, 4>;
using P1555 = Packed<2, 0, 5, 5, 5, 10, 5, 15, 1>;
using P888 = Packed<3, 0, 8, 8, 8, 16, 8, 0, 0>;
using P565 = Packed<2, 0, 5, 5, 6, 11, 5, 0, 0>;
using P555 = Packed<2, 0, 5, 5, 5, 10, 5, 0, 0>;  // bit 15 written 0
using P88 = Packed<2, 0, 8, 0, 0, 0, 0, 8, 8>;     // low byte weighted by the high one
using P44 = Packed<1, 0, 4, 0, 0, 0, 0, 4, 4>;
using P8 = Packed<1, 0, 8, 0, 0, 0, 0, 0, 0>;

// Runs one kernel over a whole level of packed pixels. The loops are bounded by destDims alone:
// since a halved side is rounded down, 2 * dest never exceeds the source, and a side of 5 reads
// texels 0 to 3 for its 2 results. Each direction may only be used when that side really halves.
template <class P, Kernel K, unsigned Channels, bool HasWeight>
struct Filter {
    static void XY(const ImgShrinkArgs& a) {
        for (uint32_t y = 0; y < a.destDims.y; ++y) {
            const uint8_t* s = a.source + size_t{2 * y} * a.sourcePitch;
            uint8_t* d = a.dest + size_t{y} * a.destPitch;
            for (uint32_t x = 0; x < a.destDims.x; ++x, s += 2 * P::BYTES, d += P::BYTES) {
                const Px samples[4] = {P::Read(s), P::Read(s + P::BYTES), P::Read(s + a.sourcePitch),
                                       P::Read(s + a.sourcePitch + P::BYTES)};
                P::Write(d, Mean<K, Channels, HasWeight>(samples, 4));
            }
        }
    }
    // Both levels have the same height here, so rows map one to one and pairs are taken along the
    // row.
    static void X(const ImgShrinkArgs& a) {
        for (uint32_t y = 0; y < a.destDims.y; ++y) {
            const uint8_t* s = a.source + size_t{y} * a.sourcePitch;
            uint8_t* d = a.dest + size_t{y} * a.destPitch;
            for (uint32_t x = 0; x < a.destDims.x; ++x, s += 2 * P::BYTES, d += P::BYTES) {
                const Px samples[2] = {P::Read(s), P::Read(s + P::BYTES)};
                P::Write(d, Mean<K, Channels, HasWeight>(samples, 2));
            }
        }
    }
    // Pairs come from two neighbouring rows, so the source advances by one pixel per result and by
    // two rows per line.
    static void Y(const ImgShrinkArgs& a) {
        for (uint32_t y = 0; y < a.destDims.y; ++y) {
            const uint8_t* s = a.source + size_t{2 * y} * a.sourcePitch;
            uint8_t* d = a.dest + size_t{y} * a.destPitch;
            for (uint32_t x = 0; x < a.destDims.x; ++x, s += P::BYTES, d += P::BYTES) {
                const Px samples[2] = {P::Read(s), P::Read(s + a.sourcePitch)};
                P::Write(d, Mean<K, Channels, HasWeight>(samples, 2));
            }
        }
    }
};

// ARGB 8888 both ways, the common case: opaque or equal-alpha quads take
// the byte-wise rounding mean without unpacking.
void Shrink8888XY(const ImgShrinkArgs& a) {
    for (uint32_t y = 0; y < a.destDims.y; ++y) {
        const uint8_t* s = a.source + size_t{2 * y} * a.sourcePitch;
        uint8_t* d = a.dest + size_t{y} * a.destPitch;
        for (uint32_t x = 0; x < a.destDims.x; ++x, s += 8, d += 4) {
            const uint32_t p0 = Load<4>(s), p1 = Load<4>(s + 4);
            const uint32_t p2 = Load<4>(s + a.sourcePitch), p3 = Load<4>(s + a.sourcePitch + 4);
            const uint32_t alpha = p0 >> 24;
            // Equal alphas are the case in which the weighted mean falls back to the rounding
            // mean, so this path gives the same result as the general one below.
            if ((p1 >> 24) == alpha && (p2 >> 24) == alpha && (p3 >> 24) == alpha) {
                // Two channels per 32-bit lane pair: 0x00ff00ff holds B and R, then G.
                const uint32_t br = (p0 & 0xff00ff) + (p1 & 0xff00ff) + (p2 & 0xff00ff) + (p3 & 0xff00ff) + 0x20002;
                // Green is summed on its own, as it would collide with its neighbours in the
                // packed sum. In br each channel has 16 bits and reaches at most 4 * 255 + 2 =
                // 1022, so blue cannot carry into red, and 0x20002 adds the rounding 2 to both.
                const uint32_t g = ((p0 >> 8) & 0xff) + ((p1 >> 8) & 0xff) + ((p2 >> 8) & 0xff) + ((p3 >> 8) & 0xff) + 2;
                // The shift moves the two lowest bits of the red sum into the blue half, and the
                // mask removes them. Blue values 10, 11, 12 and 13 sum to 46, and 48 >> 2 gives
                // 12.
                Store<4>(d, ((br >> 2) & 0xff00ff) | ((g >> 2) << 8) | alpha << 24);
                continue;
            }
            const Px samples[4] = {P8888::Read(s), P8888::Read(s + 4), P8888::Read(s + a.sourcePitch),
                                   P8888::Read(s + a.sourcePitch + 4)};
            P8888::Write(d, Mean<KERNEL_WEIGHTED, 3, true>(samples, 4));
        }
    }
}

void ShrinkR32fXY(const ImgShrinkArgs& a) {
    for (uint32_t y = 0; y < a.destDims.y; ++y) {
        const uint8_t* s = a.source + size_t{2 * y} * a.sourcePitch;
        uint8_t* d = a.dest + size_t{y} * a.destPitch;
        for (uint32_t x = 0; x < a.destDims.x; ++x, s += 8, d += 4) {
            float tl, tr, bl, br;
            std::memcpy(&tl, s, 4);
            std::memcpy(&tr, s + 4, 4);
            std::memcpy(&bl, s + a.sourcePitch, 4);
            std::memcpy(&br, s + a.sourcePitch + 4, 4);
            // Float addition is not associative, so another order of these terms could change the
            // last bits of the result.
            const float v = ((tr + tl) + bl + br) * 0.25f;
            std::memcpy(d, &v, 4);
        }
    }
}

// Handles both single directions: along x the pair is 4 bytes apart and the source moves 8 bytes
// per result, along y it is one pitch apart and the source moves 4.
template <bool AlongX>
void ShrinkR32f2(const ImgShrinkArgs& a) {
    for (uint32_t y = 0; y < a.destDims.y; ++y) {
        const uint8_t* s = a.source + size_t{AlongX ? y : 2 * y} * a.sourcePitch;
        uint8_t* d = a.dest + size_t{y} * a.destPitch;
        for (uint32_t x = 0; x < a.destDims.x; ++x, s += AlongX ? 8 : 4, d += 4) {
            float first, second;
            std::memcpy(&first, s, 4);
            std::memcpy(&second, s + (AlongX ? 4 : a.sourcePitch), 4);
            const float v = (first + second) * 0.5f;
            std::memcpy(d, &v, 4);
        }
    }
}

// --- Block formats ----------------------------------------------------------

struct BlockCodec {
    // Size of a whole block, used to step through both source and destination.
    unsigned bytes;
    unsigned alphaEnc;
    unsigned colorMode;
};

// Maps a format to its block size and the modes for the block coder. DXTL and DXTN are coded just
// like DXT5 and differ only in the kernel picked by Filtered; 3DC is two 8-byte halves without a
// colour part, each coded separately.
BlockCodec GetBlockCodec(uint32_t format) {
    switch (format) {
        case GR_FORMAT_DXT1: return {8, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN};
        case GR_FORMAT_DXT2: return {16, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED};
        case GR_FORMAT_DXT3: return {16, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN};
        case GR_FORMAT_DXT4: return {16, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULTIPLIED};
        case GR_FORMAT_DXT5: return {16, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN};
        case GR_FORMAT_DXTA: return {8, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE};
        case GR_FORMAT_DXTL:
        case GR_FORMAT_DXTN: return {16, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN};
        case GR_FORMAT_3DC: return {16, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE};
        default: ASSERT_NO_VALID_CASE(format); return {16, 0, 0};
    }
}

// Puts the top byte in v[3], the weight channel of Mean; PackPx is the exact inverse.
Px Unpack(uint32_t t) { return {{t & 0xff, (t >> 8) & 0xff, (t >> 16) & 0xff, t >> 24}}; }
uint32_t PackPx(const Px& p) { return p.v[3] << 24 | p.v[2] << 16 | p.v[1] << 8 | p.v[0]; }

// The source texels of a 2 x 2 block window as ARGB words, 8 x 8.
struct Window {
    // Indexed by row, then column, from the window's first texel. Entries of blocks outside the
    // level are not filled.
    uint32_t texels[8][8];
    uint32_t second[8][8];  // 3DC: the second channel block
};

// Here bx and by count windows, not blocks: window 1 covers source blocks 2 and 3, which are
// texels 8 to 15.
void DecodeWindow(uint32_t format, const BlockCodec& codec, const ImgShrinkArgs& a, uint32_t bx, uint32_t by,
                  Window* w) {
    for (uint32_t j = 0; j < 2; ++j) {
        for (uint32_t i = 0; i < 2; ++i) {
            const uint32_t sbx = 2 * bx + i, sby = 2 * by + j;
            // Blocks past the level are never sampled.
            if (sbx * DXT_BLOCK_CX >= a.sourceDims.x || sby * DXT_BLOCK_CY >= a.sourceDims.y)
                continue;
            const uint8_t* block = a.source + size_t{sby} * a.sourcePitch + size_t{sbx} * codec.bytes;
            uint32_t t[DXT_TEXELS], t2[DXT_TEXELS];
            if (format == GR_FORMAT_3DC) {
                ImgDxtDecodeBlock(t, block, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE);
                ImgDxtDecodeBlock(t2, block + DXT_HALF_BYTES, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE);
            } else {
                // Premultiplied colour is read as stored, and the loop below does the division by
                // alpha itself.
                const unsigned mode = codec.colorMode == IMG_DXT_COLOR_PREMULTIPLIED ? IMG_DXT_COLOR_PLAIN : codec.colorMode;
                ImgDxtDecodeBlock(t, block, codec.alphaEnc, mode);
            }
            for (unsigned k = 0; k < DXT_TEXELS; ++k) {
                uint32_t texel = t[k];
                // Texels of alpha 0 keep their decoded colour, since the division would be by
                // zero.
                if (codec.colorMode == IMG_DXT_COLOR_PREMULTIPLIED && texel >> 24) {
                    // Straight colour for the filter: min(255, c * 255 / alpha).
                    const uint32_t alpha = texel >> 24;
                    uint32_t out = texel & 0xff000000u;
                    for (unsigned shift = 0; shift < 24; shift += 8) {
                        // A value of 64 at alpha 128 becomes 16320 / 128 = 127. Compression can
                        // leave a colour above its alpha, such as 130 at 128, which gives 258 and
                        // is held at 255.
                        const uint32_t c = ((texel >> shift) & 0xff) * 255 / alpha;
                        out |= (c > 255 ? 255 : c) << shift;
                    }
                    texel = out;
                }
                // Decoded texels come row by row: k = 6 of the right-hand upper block lands in row
                // 1, column 6.
                w->texels[j * 4 + k / 4][i * 4 + k % 4] = texel;
                if (format == GR_FORMAT_3DC)
                    w->second[j * 4 + k / 4][i * 4 + k % 4] = t2[k];
            }
        }
    }
}

// Picks the kernel by what alpha means to the format. DXTL and DXTN average their four channels
// independently with no weighting, 3DC truncates, and formats not listed weight colour by alpha.
Px Filtered(uint32_t format, const Px* s, unsigned n) {
    switch (format) {
        case GR_FORMAT_DXT1: return Mean<KERNEL_ONEBIT, 3, true>(s, n);
        case GR_FORMAT_DXTA: return Mean<KERNEL_ROUND, 4, false>(s, n);
        case GR_FORMAT_DXTL:
        case GR_FORMAT_DXTN: return Mean<KERNEL_ROUND, 4, false>(s, n);
        case GR_FORMAT_3DC: return Mean<KERNEL_TRUNCATE, 4, false>(s, n);
        default: return Mean<KERNEL_WEIGHTED, 3, true>(s, n);
    }
}

}  // namespace

// Writes only the destination blocks of its own rows and merely reads the source, so disjoint row
// ranges of one level can be made by separate jobs. The direction is worked out from the two
// sizes, not passed in.
void ImgMipShrinkBlockRows(uint32_t format, const ImgShrinkArgs& a, uint32_t firstRow, uint32_t rows) {
    const BlockCodec codec = GetBlockCodec(format);
    const bool shrinkX = a.destDims.x < a.sourceDims.x;
    const bool shrinkY = a.destDims.y < a.sourceDims.y;
    // Rounded up, so a level narrower than 4 texels still gets one block.
    const uint32_t blocksX = (a.destDims.x + DXT_BLOCK_CX - 1) / DXT_BLOCK_CX;
    Window w;
    for (uint32_t by = firstRow; by < firstRow + rows; ++by) {
        uint8_t* d = a.dest + size_t{by} * a.destPitch;
        for (uint32_t bx = 0; bx < blocksX; ++bx, d += codec.bytes) {
            // The window of source blocks starts at source block (2bx, 2by)
            // when a side halves, at (bx, by) when it does not.
            const uint32_t wbx = shrinkX ? bx : bx / 2, wby = shrinkY ? by : by / 2;
            DecodeWindow(format, codec, a, wbx, wby, &w);
            uint32_t out[DXT_TEXELS], out2[DXT_TEXELS];
            for (unsigned t = 0; t < DXT_TEXELS; ++t) {
                const uint32_t X = bx * DXT_BLOCK_CX + t % 4, Y = by * DXT_BLOCK_CY + t / 4;
                // A halved axis reads the pair 2X and 2X + 1. Otherwise both coordinates are X and
                // the sample loops below take just one of them.
                const uint32_t x0 = shrinkX ? 2 * X : X, y0 = shrinkY ? 2 * Y : Y;
                const uint32_t x1 = shrinkX ? x0 + 1 : x0, y1 = shrinkY ? y0 + 1 : y0;
                // A block is always coded in full, even where the level is smaller. Going from 2
                // texels to 1, X = 1 asks for columns 2 and 3, and both become column 1. The
                // block's first texel lies inside the level, so the clamped column never falls
                // left of the window and always hits a decoded block.
                const uint32_t xs[2] = {x0 < a.sourceDims.x ? x0 : a.sourceDims.x - 1,
                                        x1 < a.sourceDims.x ? x1 : a.sourceDims.x - 1};
                const uint32_t ys[2] = {y0 < a.sourceDims.y ? y0 : a.sourceDims.y - 1,
                                        y1 < a.sourceDims.y ? y1 : a.sourceDims.y - 1};
                // Windows are 8 texels wide on either path. With the axis not halved, block 3 uses
                // window 1, so its first texel 12 is column 4 of the window.
                const uint32_t ox = wbx * 8, oy = wby * 8;
                Px s[4], s2[4];
                unsigned n = 0;
                // Collects four samples when both sides halve and two when one does; n then sets
                // the divisor in Mean.
                for (unsigned j = 0; j < (shrinkY ? 2u : 1u); ++j) {
                    for (unsigned i = 0; i < (shrinkX ? 2u : 1u); ++i, ++n) {
                        s[n] = Unpack(w.texels[ys[j] - oy][xs[i] - ox]);
                        s2[n] = Unpack(w.second[ys[j] - oy][xs[i] - ox]);
                    }
                }
                out[t] = PackPx(Filtered(format, s, n));
                if (format == GR_FORMAT_3DC)
                    out2[t] = PackPx(Filtered(format, s2, n));
            }
            if (format == GR_FORMAT_DXT1) {
                // The one-bit mean gives alpha 0 or 255; the encoder's
                // threshold keeps exactly that.
                ImgDxtEncodeBlock(d, out, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
            } else if (format == GR_FORMAT_3DC) {
                // The two halves were filtered as separate images and are coded back in the order
                // in which DecodeWindow read them.
                ImgDxtEncodeBlock(d, out, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE);
                ImgDxtEncodeBlock(d + DXT_HALF_BYTES, out2, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE);
            } else {
                ImgDxtEncodeBlock(d, out, codec.alphaEnc, codec.colorMode);
            }
        }
    }
}

namespace {

// Does the whole level in one call; the height is rounded up to blocks, so a height of 1 still
// makes one row.
void ShrinkBlocks(const ImgShrinkArgs& a, uint32_t format) {
    ImgMipShrinkBlockRows(format, a, 0, (a.destDims.y + DXT_BLOCK_CY - 1) / DXT_BLOCK_CY);
}

// The shrinker table stores functions that take only the arguments, so the format is bound as a
// template parameter.
template <uint32_t Format>
void ShrinkBlockFormat(const ImgShrinkArgs& a) {
    ShrinkBlocks(a, Format);
}

template <class F>
constexpr ImgMipShrinker Entry(uint32_t format) {
    return {format, F::XY, F::X, F::Y};
}

// One function fills all three directions, because ImgMipShrinkBlockRows finds the direction from
// the sizes.
template <uint32_t Format>
constexpr ImgMipShrinker BlockEntry() {
    return {Format, ShrinkBlockFormat<Format>, ShrinkBlockFormat<Format>, ShrinkBlockFormat<Format>};
}

using F8888 = Filter<P8888, KERNEL_WEIGHTED, 3, true>;

// A format is accepted for mip generation only if it has an entry here. The table is constant and
// lives as long as the program, so the registry nodes can point straight into it. Each format
// appears once, as it is the key in the hash.
constexpr ImgMipShrinker s_shrinkers[] = {
    {GR_FORMAT_ARGB_8888, Shrink8888XY, F8888::X, F8888::Y},
    {GR_FORMAT_XRGB_8888, Shrink8888XY, F8888::X, F8888::Y},
    Entry<Filter<P4444, KERNEL_WEIGHTED, 3, true>>(GR_FORMAT_ARGB_4444),
    Entry<Filter<P1555, KERNEL_ONEBIT, 3, true>>(GR_FORMAT_ARGB_1555),
    Entry<Filter<P888, KERNEL_ROUND, 3, false>>(GR_FORMAT_RGB_888),
    Entry<Filter<P565, KERNEL_ROUND, 3, false>>(GR_FORMAT_RGB_565),
    Entry<Filter<P555, KERNEL_ROUND, 3, false>>(GR_FORMAT_RGB_555),
    Entry<Filter<P88, KERNEL_WEIGHTED, 1, true>>(GR_FORMAT_AL_88),
    Entry<Filter<P88, KERNEL_WEIGHTED, 1, true>>(GR_FORMAT_VU_88),
    Entry<Filter<P44, KERNEL_WEIGHTED, 1, true>>(GR_FORMAT_AL_44),
    Entry<Filter<P8, KERNEL_ROUND, 1, false>>(GR_FORMAT_AL_8),
    Entry<Filter<P8, KERNEL_ROUND, 1, false>>(GR_FORMAT_L_8),
    Entry<Filter<P8, KERNEL_ROUND, 1, false>>(GR_FORMAT_A_8),
    {GR_FORMAT_R_32F, ShrinkR32fXY, ShrinkR32f2<true>, ShrinkR32f2<false>},
    BlockEntry<GR_FORMAT_DXT1>(),
    BlockEntry<GR_FORMAT_DXT2>(),
    BlockEntry<GR_FORMAT_DXT3>(),
    BlockEntry<GR_FORMAT_DXT4>(),
    BlockEntry<GR_FORMAT_DXT5>(),
    BlockEntry<GR_FORMAT_DXTA>(),
    BlockEntry<GR_FORMAT_DXTL>(),
    BlockEntry<GR_FORMAT_DXTN>(),
    BlockEntry<GR_FORMAT_3DC>(),
};

}  // namespace

const ImgMipShrinker* ImgMipGetShrinkers(unsigned* count) {
    *count = sizeof s_shrinkers / sizeof s_shrinkers[0];
    return s_shrinkers;
}
