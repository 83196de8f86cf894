/*
 * Translates Direct3D 9 pixel formats to OpenGL and rewrites host pixels that GL cannot take
 * directly. A constant table pairs each supported format with its GL storage, upload layout and
 * swizzle, and a texture keeps a pointer to the row it was found by. At upload, that row decides
 * whether host bytes go up unchanged, pass through the row converter, or are decoded block by
 * block into BGRA. Nothing here calls GL or keeps mutable state, so the functions need no current
 * context.
 */
#include "Engine/Gr/D3d9/Gl/GlFormat.h"

namespace {

// Short names for the swizzle column, which lists what a shader reads as red, green, blue and
// alpha. For example, {R, R, R, G} spreads the first stored channel over the colours and takes
// alpha from the second.
constexpr GLint R = GL_RED, G = GL_GREEN, B = GL_BLUE, A = GL_ALPHA, ONE = GL_ONE, ZERO = GL_ZERO;
constexpr GLenum S3TC_DXT1 = 0x83F1, S3TC_DXT3 = 0x83F2, S3TC_DXT5 = 0x83F3;
constexpr GLenum SRGB_DXT1 = 0x8C4D, SRGB_DXT3 = 0x8C4E, SRGB_DXT5 = 0x8C4F;

// Fields follow the order of GlFormat. hostBytes and glBytes differ only in rows with a conversion
// (3 to 4 for R8G8B8, 1 to 2 for A4L4), and compressed rows have no client format or type because
// their blocks are uploaded as they are. A row marked srgb must have an sRGB internal format,
// since TextureOf picks the storage of decoded blocks from that flag.
constexpr GlFormat FORMATS[] = {
    // A8R8G8B8 is B, G, R, A in memory.
    {D3DFMT_A8R8G8B8, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, {R, G, B, A}, GlConvert::None, 4, 4, false, false, false, true},
    {D3DFMT_X8R8G8B8, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, {R, G, B, ONE}, GlConvert::None, 4, 4, false, false, false, true},
    {D3DFMT_A8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {R, G, B, A}, GlConvert::None, 4, 4, false, false, false, false},
    {D3DFMT_R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {R, G, B, ONE}, GlConvert::R8G8B8ToBgra, 3, 4, false, false, false, false},
    {D3DFMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {R, G, B, ONE}, GlConvert::None, 2, 2, false, false, false, false},
    {D3DFMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {R, G, B, ONE}, GlConvert::None, 2, 2, false, false, false, false},
    {D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {R, G, B, A}, GlConvert::None, 2, 2, false, false, false, false},
    {D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {R, G, B, A}, GlConvert::None, 2, 2, false, false, false, false},
    {D3DFMT_X4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {R, G, B, ONE}, GlConvert::None, 2, 2, false, false, false, false},
    {D3DFMT_A2B10G10R10, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, {R, G, B, A}, GlConvert::None, 4, 4, false, false, false, false},
    {D3DFMT_G16R16, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, {R, G, ONE, ONE}, GlConvert::None, 4, 4, false, false, false, false},
    {D3DFMT_A16B16G16R16, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, {R, G, B, A}, GlConvert::None, 8, 8, false, false, false, false},
    {D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {ZERO, ZERO, ZERO, R}, GlConvert::None, 1, 1, false, false, false, false},
    {D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {R, R, R, ONE}, GlConvert::None, 1, 1, false, false, false, false},
    {D3DFMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {R, R, R, G}, GlConvert::None, 2, 2, false, false, false, false},
    {D3DFMT_A4L4, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {R, R, R, G}, GlConvert::A4L4ToRg, 1, 2, false, false, false, false},
    {D3DFMT_L16, GL_R16, GL_RED, GL_UNSIGNED_SHORT, {R, R, R, ONE}, GlConvert::None, 2, 2, false, false, false, false},
    {D3DFMT_V8U8, GL_RG8_SNORM, GL_RG, GL_BYTE, {R, G, ONE, ONE}, GlConvert::None, 2, 2, false, false, false, false},
    {D3DFMT_Q8W8V8U8, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, {R, G, B, A}, GlConvert::None, 4, 4, false, false, false, false},
    {D3DFMT_V16U16, GL_RG16_SNORM, GL_RG, GL_SHORT, {R, G, ONE, ONE}, GlConvert::None, 4, 4, false, false, false, false},
    {D3DFMT_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT, {R, ONE, ONE, ONE}, GlConvert::None, 2, 2, false, false, false, false},
    {D3DFMT_G16R16F, GL_RG16F, GL_RG, GL_HALF_FLOAT, {R, G, ONE, ONE}, GlConvert::None, 4, 4, false, false, false, false},
    {D3DFMT_A16B16G16R16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, {R, G, B, A}, GlConvert::None, 8, 8, false, false, false, false},
    {D3DFMT_R32F, GL_R32F, GL_RED, GL_FLOAT, {R, ONE, ONE, ONE}, GlConvert::None, 4, 4, false, false, false, false},
    {D3DFMT_G32R32F, GL_RG32F, GL_RG, GL_FLOAT, {R, G, ONE, ONE}, GlConvert::None, 8, 8, false, false, false, false},
    {D3DFMT_A32B32G32R32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, {R, G, B, A}, GlConvert::None, 16, 16, false, false, false, false},
    // DXT2 and DXT4 (premultiplied alpha) are stored as DXT3 and DXT5: the
    // blocks are the same, only the meaning of the colours differs.
    {D3DFMT_DXT1, SRGB_DXT1, 0, 0, {R, G, B, A}, GlConvert::None, 8, 8, true, false, false, true},
    {D3DFMT_DXT2, S3TC_DXT3, 0, 0, {R, G, B, A}, GlConvert::None, 16, 16, true, false, false, false},
    {D3DFMT_DXT3, SRGB_DXT3, 0, 0, {R, G, B, A}, GlConvert::None, 16, 16, true, false, false, true},
    {D3DFMT_DXT4, S3TC_DXT5, 0, 0, {R, G, B, A}, GlConvert::None, 16, 16, true, false, false, false},
    {D3DFMT_DXT5, SRGB_DXT5, 0, 0, {R, G, B, A}, GlConvert::None, 16, 16, true, false, false, true},
    // ATI2 holds y (green) in its first half and x (red) in its second, the
    // other way round from RGTC2's red and green.
    {D3DFMT_ATI2, GL_COMPRESSED_RG_RGTC2, 0, 0, {G, R, ONE, ONE}, GlConvert::None, 16, 16, true, false, false, false},
    // Depth: D24S8's host word is depth << 8 | stencil, which is GL's
    // UNSIGNED_INT_24_8 as it stands. INTZ samples as (d, d, d, d).
    {D3DFMT_D16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, {R, R, R, R}, GlConvert::None, 2, 2, false, true, false, false},
    {D3DFMT_D16_LOCKABLE, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, {R, R, R, R}, GlConvert::None, 2, 2, false, true, false, false},
    {D3DFMT_D24S8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, {R, R, R, R}, GlConvert::None, 4, 4, false, true, true, false},
    {D3DFMT_D24X8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, {R, R, R, R}, GlConvert::None, 4, 4, false, true, false, false},
    {D3DFMT_INTZ, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, {R, R, R, R}, GlConvert::None, 4, 4, false, true, true, false},
};

}  // namespace

// The pointer refers to the constant table, so callers may keep it for the life of the program and
// must not free it.
const GlFormat* GlFindFormat(D3DFORMAT format) {
    for (const GlFormat& row : FORMATS) {
        if (row.format == format)
            return &row;
    }
    return nullptr;
}

namespace {

// Widens 5 and 6 bit channels to 8 by repeating their top bits at the bottom, so zero stays 0 and
// full scale reaches 255: 31 gives 248 | 7 = 255, where a plain shift would stop at 248. It writes
// blue, green, red and leaves the fourth entry to the caller.
void Colour565(uint16_t value, uint32_t* bgr) {
    const uint32_t r = value >> 11, g = (value >> 5) & 63, b = value & 31;
    bgr[0] = (b << 3) | (b >> 2);
    bgr[1] = (g << 2) | (g >> 4);
    bgr[2] = (r << 3) | (r >> 2);
}

}  // namespace

// Reads 8 bytes for DXT1 and 16 for the others, and always writes all 16 texels, even where the
// image is smaller than the block; UploadImage drops those outside its box. Premultiplied colours
// of DXT2 and DXT4 come out still premultiplied.
void GlDecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint8_t (*bgra)[4]) {
    const bool dxt1 = format == D3DFMT_DXT1;
    // Outside DXT1 the first 8 bytes of a block hold alpha and the colour half follows.
    const uint8_t* colour = dxt1 ? block : block + 8;
    const uint16_t c0 = static_cast<uint16_t>(colour[0] | colour[1] << 8);
    const uint16_t c1 = static_cast<uint16_t>(colour[2] | colour[3] << 8);
    uint32_t palette[4][4] = {};
    Colour565(c0, palette[0]);
    Colour565(c1, palette[1]);
    // In DXT1 the order of the raw endpoints selects the mode: c0 > c1 gives four opaque colours,
    // otherwise three and a transparent black. The other formats use four colours whatever the
    // order.
    const bool four = !dxt1 || c0 > c1;
    for (int c = 0; c < 3; ++c) {
        // With endpoints 255 and 0, four-colour mode gives 170 and 85; three-colour mode gives 127
        // and then black.
        palette[2][c] = four ? (2 * palette[0][c] + palette[1][c]) / 3 : (palette[0][c] + palette[1][c]) / 2;
        palette[3][c] = four ? (palette[0][c] + 2 * palette[1][c]) / 3 : 0;
    }
    palette[0][3] = palette[1][3] = palette[2][3] = 255;
    palette[3][3] = four ? 255 : 0;
    // Two bits per texel, the first texel lowest. The top byte is widened to unsigned before its
    // shift, because 128 or more shifted by 24 does not fit a signed int.
    const uint32_t indices = colour[4] | colour[5] << 8 | colour[6] << 16 | static_cast<uint32_t>(colour[7]) << 24;
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t* entry = palette[(indices >> (2 * i)) & 3];
        for (int c = 0; c < 4; ++c)
            bgra[i][c] = static_cast<uint8_t>(entry[c]);
    }
    // Explicit alpha replaces the palette's 255: four bits per texel, the even texel in the low
    // half of each byte. Multiplying by 17 maps 0 to 15 onto 0 to 255 exactly.
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
        for (uint32_t i = 0; i < 16; ++i) {
            const uint32_t a = (block[i / 2] >> (4 * (i & 1))) & 15;
            bgra[i][3] = static_cast<uint8_t>(a * 17);
        }
    } else if (format == D3DFMT_DXT4 || format == D3DFMT_DXT5) {
        // The order of the two alpha endpoints picks the ramp. 255 then 0 gives six steps between
        // them, starting at 1530 / 7 = 218; 0 then 255 gives four steps (51, 102, 153, 204), with
        // entries 6 and 7 fixed at 0 and 255.
        uint32_t alphas[8] = {block[0], block[1]};
        for (uint32_t k = 2; k < 8; ++k) {
            alphas[k] = block[0] > block[1] ? ((8 - k) * block[0] + (k - 1) * block[1]) / 7
                        : k < 6          ? ((6 - k) * block[0] + (k - 1) * block[1]) / 5
                        : k == 6         ? 0
                                         : 255;
        }
        // The 3-bit indices cross byte boundaries (texel 2 uses bits 6 to 8), so all 48 bits are
        // gathered into one word first.
        uint64_t bits = 0;
        for (int b = 0; b < 6; ++b)
            bits |= static_cast<uint64_t>(block[2 + b]) << (8 * b);
        for (uint32_t i = 0; i < 16; ++i)
            bgra[i][3] = static_cast<uint8_t>(alphas[(bits >> (3 * i)) & 7]);
    }
}

// The destination needs pixels * glBytes bytes and must not overlap the source. Rows are written
// tightly, as UploadImage expects when it steps through its buffer.
void GlConvertRow(const GlFormat& format, const uint8_t* from, uint8_t* to, uint32_t pixels) {
    switch (format.convert) {
    case GlConvert::R8G8B8ToBgra:
        for (uint32_t i = 0; i < pixels; ++i) {
            to[4 * i] = from[3 * i];
            to[4 * i + 1] = from[3 * i + 1];
            to[4 * i + 2] = from[3 * i + 2];
            to[4 * i + 3] = 255;
        }
        break;
    case GlConvert::A4L4ToRg:
        for (uint32_t i = 0; i < pixels; ++i) {
            // Luminance is the low half and goes first, to match the {R, R, R, G} swizzle: 0x3A
            // becomes 170, 51.
            const uint8_t v = from[i];
            to[2 * i] = static_cast<uint8_t>((v & 0x0F) * 17);
            to[2 * i + 1] = static_cast<uint8_t>((v >> 4) * 17);
        }
        break;
    // Writes nothing: UploadImage sends such formats straight from the host image and never comes
    // here.
    case GlConvert::None:
        break;
    }
}
