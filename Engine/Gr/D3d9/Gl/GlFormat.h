#pragma once
// How each Direct3D 9 format is held in OpenGL: the internal format, the
// client format and type its host bytes upload and read back with, and the
// texture swizzle that gives D3D9's values for channels the GL format lacks
// (D3D9 reads a missing colour channel as 1 where GL reads 0; luminance and
// alpha formats spread one stored channel).

#include <cstdint>

#include "Engine/Gr/D3d9/D3d9Types.h"
#include "Engine/Gr/D3d9/Gl/GlFuncs.h"

// Host bytes that GL cannot take as they are, converted on upload.
enum class GlConvert : uint8_t {
    None,
    R8G8B8ToBgra,  // 3 bytes (B, G, R) to 4 (B, G, R, 255)
    A4L4ToRg,      // one byte, luminance low, to (L, A) bytes
};

struct GlFormat {
    D3DFORMAT format;
    GLenum internal;     // GL internal format (sRGB-capable where D3D9 can read it as sRGB)
    GLenum clientFormat; // client format of the host bytes (after conversion)
    GLenum clientType;   // client type; 0 for compressed formats
    GLint swizzle[4];    // GL_TEXTURE_SWIZZLE_R..A
    GlConvert convert;
    uint8_t hostBytes;   // bytes per pixel (or per 4 x 4 block) of the host copy
    uint8_t glBytes;     // bytes per pixel after conversion (per block when compressed)
    bool compressed;
    bool depth;
    bool stencil;
    bool srgb;           // internal format is sRGB: decoding is chosen per sampler
};

// Null for a format the GL layer cannot hold.
const GlFormat* GlFindFormat(D3DFORMAT format);

// A depth format GL holds as packed depth and stencil though the Direct3D
// format has no stencil (D24X8): the 8 bits beside the depth are read by
// nothing, so they are attached with the depth and set with it by a clear.
// A depth-only clear of a packed word keeps the other 8 bits, a read and a
// write of every pixel on a software rasteriser; the whole word is a fill.
inline bool GlFormatHasSpareStencil(const GlFormat& format) {
    return format.depth && !format.stencil && format.internal == GL_DEPTH24_STENCIL8;
}

// Whether the format's storage is attached at GL's depth-stencil point.
inline bool GlFormatAttachesStencil(const GlFormat& format) {
    return format.stencil || GlFormatHasSpareStencil(format);
}
// Converts rows of host pixels to what GL takes (format->convert != None).
void GlConvertRow(const GlFormat& format, const uint8_t* from, uint8_t* to, uint32_t pixels);
// Decodes one 4 x 4 block of DXT1-5 into B, G, R, A bytes, row by row.
// GL has no compressed volume textures: their blocks are decoded on upload.
void GlDecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint8_t (*bgra)[4]);
