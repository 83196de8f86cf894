/*
 * Answers questions about pixel formats from one constant table and converts single packed pixels
 * between formats. The channel masks are derived from the table's widths at compile time, except
 * for AL 8 and VU 88, whose masks are written out. Static assertions check the class bits, two
 * sample masks and the shared precision and alpha tables, so a wrong edit there stops the build. A
 * pixel conversion widens each channel to 8 bits, bridges colour and luminance, then narrows to
 * the target. Nothing here changes at run time, so calls need no order.
 */
#include "Engine/Gr/Img/ImgFmt.h"

#include <array>

#include "Engine/Gr/Img/ImgFmtTables.h"

#include "Core/Basics/Assert.h"

namespace {

// A row is found by its GrFormat value, so the rows must stay in the order of that enum.
struct ImgFmtRow {
    const char16_t* name;
    // A sum of ImgFmtClass bits: 0xb2 is packed colour 0x2, colour 0x10, alpha 0x20 and multi-bit
    // alpha 0x80.
    uint32_t flags;
    uint8_t bits;
    // Not a test for alpha: XRGB 8888 has 8 here while its flags carry no alpha bit.
    uint8_t alphaBits;
    // Channels lie one after another from bit 0, and 0 means the channel is absent. Luminance
    // formats keep their luminance in the R place.
    uint8_t widths[4];  // B, G, R, A
};

constexpr ImgFmtRow s_formats[GR_FORMATS] = {
    {u"ARGB 32323232F", 0xb2, 128, 32, {32, 32, 32, 32}},
    {u"ARGB 16161616F", 0xb2, 64, 16, {16, 16, 16, 16}},
    {u"ARGB 2101010", 0xb2, 32, 2, {10, 10, 10, 2}},
    {u"ARGB 8888", 0xb2, 32, 8, {8, 8, 8, 8}},
    {u"XRGB 8888", 0x12, 32, 8, {8, 8, 8, 8}},
    {u"ARGB 4444", 0xb2, 16, 4, {4, 4, 4, 4}},
    {u"ARGB 1555", 0x72, 16, 1, {5, 5, 5, 1}},
    {u"RGB 888", 0x12, 24, 0, {8, 8, 8, 0}},
    {u"RGB 565", 0x12, 16, 0, {5, 6, 5, 0}},
    {u"RGB 555", 0x12, 16, 0, {5, 5, 5, 0}},
    {u"RG 1616", 0x12, 32, 0, {0, 16, 16, 0}},
    {u"RG 1616F", 0x12, 32, 0, {0, 16, 16, 0}},
    {u"RG 3232F", 0x12, 64, 0, {0, 32, 32, 0}},
    {u"R 16F", 0x100, 16, 0, {0, 0, 16, 0}},
    {u"R 32F", 0x100, 32, 0, {0, 0, 32, 0}},
    {u"AL 88", 0x1a4, 16, 8, {0, 0, 8, 8}},
    {u"AL 44", 0x1a4, 8, 4, {0, 0, 4, 4}},
    {u"AL 8", 0x1a4, 8, 8, {0, 0, 8, 0}},
    {u"L 8", 0x104, 8, 0, {0, 0, 8, 0}},
    {u"A 8", 0xa2, 8, 8, {0, 0, 0, 8}},
    {u"P 8", 0x78, 8, 1, {0, 0, 0, 0}},
    {u"VU 88", 0x400, 16, 0, {0, 0, 0, 0}},
    {u"DXT1", 0x71, 4, 1, {0, 0, 0, 0}},
    {u"DXT2", 0xb1, 8, 4, {0, 0, 0, 0}},
    {u"DXT3", 0xb1, 8, 4, {0, 0, 0, 0}},
    {u"DXT4", 0xb1, 8, 4, {0, 0, 0, 0}},
    {u"DXT5", 0xb1, 8, 4, {0, 0, 0, 0}},
    {u"DXTA", 0xa1, 4, 4, {0, 0, 0, 0}},
    {u"DXTL", 0x11, 8, 0, {0, 0, 0, 0}},
    {u"DXTN", 0x201, 8, 0, {0, 0, 0, 0}},
    {u"3DC", 0x201, 8, 0, {0, 0, 0, 0}},
    {u"D24", 0, 32, 0, {0, 0, 0, 0}},
    {u"SHADOWMAP", 0, 32, 0, {0, 0, 0, 0}},
};

// Each class bit against the formats the table says carry it.
constexpr bool ImgFmtClassesAgree() {
    for (uint32_t f = 0; f < GR_FORMATS; ++f) {
        const uint32_t flags = s_formats[f].flags;
        // Relies on the block formats being one unbroken run of the enum, DXT1 to 3DC; a new one
        // has to go inside it.
        const bool block = f >= GR_FORMAT_DXT1 && f <= GR_FORMAT_3DC;
        if (((flags & IMG_FMT_COMPRESSED) != 0) != block)
            return false;
        // The packed bits admit a format to ImgFmtConvertPixel, which would read a block as a
        // single pixel.
        if ((flags & IMG_FMT_COMPRESSED) && (flags & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE)))
            return false;
    }
    return true;
}
static_assert(ImgFmtClassesAgree());

// Width 5 at shift 11 gives 31 << 11 = 0xf800. Widths and shifts of 32 or more give 0, since such
// a shift of a 32-bit value is undefined; R 32F therefore has no mask.
constexpr uint32_t ImgFmtMask(unsigned width, unsigned shift) {
    return !width || width >= 32 || shift >= 32 ? 0 : ((1u << width) - 1) << shift;
}

constexpr ImgFmtMasks ImgFmtCalcMasks(uint32_t format) {
    // Luminance and alpha share the one byte, which widths laid end to end cannot express.
    if (format == GR_FORMAT_AL_8)
        return {0, 0, 0xff, 0xff};
    // The table gives this format no widths, so its two bytes are named here, in the r and g
    // places.
    if (format == GR_FORMAT_VU_88)
        return {0, 0xff00, 0xff, 0};
    const ImgFmtRow& row = s_formats[format];
    // Channels wider than a 32-bit mask can hold have no masks.
    if (row.bits > 32)
        return {0, 0, 0, 0};
    uint32_t m[4];
    unsigned shift = 0;
    for (unsigned c = 0; c < 4; ++c) {
        m[c] = ImgFmtMask(row.widths[c], shift);
        // Each channel starts where the last one ended: RGB 565 gives b 0x1f, g 0x7e0 and r
        // 0xf800.
        shift += row.widths[c];
    }
    return {m[0], m[1], m[2], m[3]};
}

constexpr std::array<ImgFmtMasks, GR_FORMATS> ImgFmtBuildMasks() {
    std::array<ImgFmtMasks, GR_FORMATS> masks{};
    for (uint32_t f = 0; f < GR_FORMATS; ++f)
        masks[f] = ImgFmtCalcMasks(f);
    return masks;
}
constexpr std::array<ImgFmtMasks, GR_FORMATS> s_masks = ImgFmtBuildMasks();
static_assert(s_masks[GR_FORMAT_RGB_565].g == 0x7e0 && s_masks[GR_FORMAT_ARGB_1555].a == 0x8000);

// --- Channel tables: the compile-time checks of their formulas ------------

constexpr bool ImgPrecTableHolds() {
    // Checks that the sub-tables follow each other without gap or overlap and that each entry
    // matches its formula. The first holds 16 entries for 4-bit input, so the second must start at
    // 16.
    unsigned next = 0;
    for (const ImgTablesDetail::PrecSub& sub : ImgTablesDetail::PREC_SUBS) {
        if (sub.offset != next)
            return false;
        for (int a = 0; a < (1 << sub.from); ++a) {
            const int want = sub.up ? ImgEqUp(sub.to, sub.from, a) : ImgEqDn(sub.to, sub.from, a);
            if (g_imgPrecTable[sub.offset + a] != want)
                return false;
        }
        next += 1u << sub.from;
    }
    return next == IMG_PREC_ENTRIES;
}
static_assert(ImgPrecTableHolds());
// Narrowing rounds: (7 - 0 + 8) >> 4 is 0, while (8 - 0 + 8) >> 4 is 1.
static_assert(g_imgPrecTable[IMG_PREC_DN_4_8 + 7] == 0 && g_imgPrecTable[IMG_PREC_DN_4_8 + 8] == 1);
static_assert(g_imgPrecTable[IMG_PREC_DN_4_8 + 25] == 2 && g_imgPrecTable[IMG_PREC_DN_4_8 + 255] == 15);
static_assert(g_imgPrecTable[IMG_PREC_UP_8_5 + 31] == 255 && g_imgPrecTable[IMG_PREC_UP_6_5 + 31] == 63);

constexpr bool ImgAlphaTablesHold() {
    for (int alpha = 0; alpha < 16; ++alpha) {
        for (int v = 0; v < 256; ++v) {
            // The formula is tested for rows 0 to 7 alone; the next check ties rows 8 to 15 to
            // them as complements.
            if (alpha < 8 && g_alphaBlendTable[alpha][v] != (v * alpha + 0x8) / 0xf)
                return false;
            if (g_alphaBlendTable[0xf - alpha][v] != v - g_alphaBlendTable[alpha][v])
                return false;
        }
        if (g_alphaExpandTable[alpha] != 0x11000000u * static_cast<uint32_t>(alpha))
            return false;
    }
    // (255 * 7 + 8) / 15 is 119, and its complement 255 - 119 is 136.
    return g_alphaBlendTable[7][255] == 119 && g_alphaBlendTable[8][255] == 136;
}
static_assert(ImgAlphaTablesHold());

// The value is unsigned, so the upper bound alone also catches a negative number cast to it.
// GR_FORMATS, used for "no format", fails too.
void ImgFmtCheck(uint32_t format) { ASSERTMSG(format < GR_FORMATS, "(format >= 0) && (format < GR_FORMATS)"); }

// A channel of width w at the given shift, widened to 8 bits.
uint32_t ImgFmtWiden(uint32_t value, unsigned width, unsigned shift) {
    const uint32_t a = (value >> shift) & ((1u << width) - 1);
    switch (width) {
        // An absent channel reads as full, so a source without alpha becomes opaque and A 8
        // becomes white with its alpha.
        case 0: return 255;
        case 1: return a ? 255 : 0;
        case 4: return ImgExpand4(a);
        case 5: return ImgExpand5(a);
        case 6: return ImgExpand6(a);
        case 8: return a;
        default: ASSERT_NO_VALID_CASE(width); return 0;
    }
}

// Undoes ImgFmtWiden for the same width: the 4-bit value 9 widens to 153, and (153 - 9 + 8) >> 4
// is 9 again. An absent channel adds no bits.
uint32_t ImgFmtNarrow(uint32_t byte, unsigned width) {
    switch (width) {
        case 0: return 0;
        // One bit is set from 128 upward.
        case 1: return byte >> 7;
        case 4: return ImgReduce4(byte);
        case 5: return ImgReduce5(byte);
        case 6: return ImgReduce6(byte);
        case 8: return byte;
        default: ASSERT_NO_VALID_CASE(width); return 0;
    }
}

}  // namespace

uint32_t ImgFmtClassify(uint32_t format) {
    ImgFmtCheck(format);
    return s_formats[format].flags;
}

unsigned ImgFmtGetBitCount(uint32_t format) {
    ImgFmtCheck(format);
    return s_formats[format].bits;
}

unsigned ImgFmtGetAlphaBitCount(uint32_t format) {
    ImgFmtCheck(format);
    return s_formats[format].alphaBits;
}

Coord2u ImgFmtGetBlockSize(uint32_t format) {
    if (ImgFmtClassify(format) & IMG_FMT_COMPRESSED)
        return {DXT_BLOCK_CX, DXT_BLOCK_CY};
    return {1, 1};
}

unsigned ImgFmtGetBlockBytes(uint32_t format) {
    const Coord2u block = ImgFmtGetBlockSize(format);
    // DXT1 gives 4 * 16 / 8 = 8 bytes and DXT5 16; RGB 888 gives 3.
    return ImgFmtGetBitCount(format) * block.x * block.y / 8;
}

ImgFmtMasks ImgFmtGetMasks(uint32_t format) {
    ImgFmtCheck(format);
    return s_masks[format];
}

uint32_t ImgFmtFindByMasks(const ImgFmtMasks& masks, bool luminance) {
    if (!(masks.b | masks.g | masks.r | masks.a))
        return GR_FORMATS;
    const uint32_t want = luminance ? IMG_FMT_PACKED_LUMINANCE : IMG_FMT_PACKED_COLOR;
    // The first match wins where formats share masks: ARGB 8888 is found before XRGB 8888, whose
    // top byte also has a mask, and RG 1616 before RG 1616F. The bit count is not compared, so
    // 8-bit b, g and r masks without alpha find RGB 888 even if the caller's pixels have 32 bits.
    for (uint32_t f = 0; f < GR_FORMATS; ++f) {
        const ImgFmtMasks& m = s_masks[f];
        if ((s_formats[f].flags & want) && s_formats[f].bits <= 32 && m.b == masks.b && m.g == masks.g &&
            m.r == masks.r && m.a == masks.a)
            return f;
    }
    return GR_FORMATS;
}

const char16_t* ImgFmtGetName(uint32_t format) {
    ImgFmtCheck(format);
    return s_formats[format].name;
}

uint32_t ImgFmtConvertPixel(uint32_t destFormat, uint32_t sourceFormat, uint32_t value) {
    ASSERTMSG(destFormat < GR_FORMATS, "(destFormat >= 0) && (destFormat < GR_FORMATS)");
    ASSERTMSG(sourceFormat < GR_FORMATS, "(sourceFormat >= 0) && (sourceFormat < GR_FORMATS)");
    const uint32_t destFlags = s_formats[destFormat].flags;
    const uint32_t sourceFlags = s_formats[sourceFormat].flags;
    ASSERTMSG(destFlags & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE),
              "s_flags[destFormat] & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE)");
    ASSERTMSG(sourceFlags & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE),
              "s_flags[sourceFormat] & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE)");

    // Channels as 8-bit values in the order B, G, R, A. RGB 565 0xf800 becomes 0, 0, 255, 255,
    // which packs to ARGB 8888 as 0xffff0000.
    uint32_t c[4];
    const uint8_t* widths = s_formats[sourceFormat].widths;
    unsigned shift = 0;
    for (unsigned i = 0; i < 4; ++i) {
        c[i] = ImgFmtWiden(value, widths[i], shift);
        shift += widths[i];
    }
    // The widths list the byte as luminance only, so alpha was read as absent, 255, and is
    // replaced by the byte itself.
    if (sourceFormat == GR_FORMAT_AL_8)
        c[3] = c[2];
    const bool sourceLum = sourceFlags & IMG_FMT_PACKED_LUMINANCE;
    const bool destLum = destFlags & IMG_FMT_PACKED_LUMINANCE;
    if (sourceLum && !destLum) {
        // Grey: the luminance, read from the R place, is copied to blue and green.
        c[0] = c[1] = c[2];
    } else if (!sourceLum && destLum) {
        // A plain average without weights, so pure red gives 255 / 3 = 85.
        c[0] = c[1] = c[2] = (c[0] + c[1] + c[2]) / 3;
    }

    uint32_t out = 0;
    const uint8_t* destWidths = s_formats[destFormat].widths;
    shift = 0;
    for (unsigned i = 0; i < 4; ++i) {
        // Packs from bit 0 upward in the order used for reading; the target's widths alone decide
        // where each channel lands.
        out |= ImgFmtNarrow(c[i], destWidths[i]) << shift;
        shift += destWidths[i];
    }
    return out;
}
