// What the null device holds of each format, and which formats it offers for
// which use. The offer is what the OpenGL back end can serve too, so that
// the engine makes the same choices on both.

#include "Engine/Gr/D3d9/Null/NullInt.h"

namespace {

// Sizes are per block of blockDim by blockDim texels. Uncompressed formats have blockDim 1, so
// blockBytes is then simply the bytes per texel.
struct FormatRow {
    D3DFORMAT format;
    uint8_t blockBytes;
    uint8_t blockDim;
    uint8_t uses;  // USE_* bits
};

constexpr uint8_t USE_TEXTURE = 0x1;
constexpr uint8_t USE_TARGET = 0x2;         // render target (surface and texture)
constexpr uint8_t USE_DEPTH = 0x4;          // depth-stencil surface
constexpr uint8_t USE_DEPTH_TEXTURE = 0x8;  // depth-stencil texture
constexpr uint8_t USE_VERTEX_TEXTURE = 0x10;
constexpr uint8_t USE_SRGB = 0x20;
constexpr uint8_t USE_BUFFER = 0x40;  // index formats

constexpr FormatRow ROWS[] = {
    {D3DFMT_A8R8G8B8, 4, 1, USE_TEXTURE | USE_TARGET | USE_SRGB},
    {D3DFMT_X8R8G8B8, 4, 1, USE_TEXTURE | USE_TARGET | USE_SRGB},
    {D3DFMT_R8G8B8, 3, 1, USE_TEXTURE},
    {D3DFMT_R5G6B5, 2, 1, USE_TEXTURE | USE_TARGET},
    {D3DFMT_X1R5G5B5, 2, 1, USE_TEXTURE | USE_TARGET},
    {D3DFMT_A1R5G5B5, 2, 1, USE_TEXTURE | USE_TARGET},
    {D3DFMT_A4R4G4B4, 2, 1, USE_TEXTURE | USE_TARGET},
    {D3DFMT_X4R4G4B4, 2, 1, USE_TEXTURE},
    {D3DFMT_A8, 1, 1, USE_TEXTURE},
    {D3DFMT_A2B10G10R10, 4, 1, USE_TEXTURE | USE_TARGET},
    {D3DFMT_A8B8G8R8, 4, 1, USE_TEXTURE},
    {D3DFMT_G16R16, 4, 1, USE_TEXTURE | USE_TARGET},
    {D3DFMT_A16B16G16R16, 8, 1, USE_TEXTURE | USE_TARGET},
    {D3DFMT_L8, 1, 1, USE_TEXTURE},
    {D3DFMT_A8L8, 2, 1, USE_TEXTURE},
    {D3DFMT_A4L4, 1, 1, USE_TEXTURE},
    {D3DFMT_L16, 2, 1, USE_TEXTURE},
    {D3DFMT_V8U8, 2, 1, USE_TEXTURE},
    {D3DFMT_Q8W8V8U8, 4, 1, USE_TEXTURE},
    {D3DFMT_V16U16, 4, 1, USE_TEXTURE},
    {D3DFMT_R16F, 2, 1, USE_TEXTURE | USE_TARGET | USE_VERTEX_TEXTURE},
    {D3DFMT_G16R16F, 4, 1, USE_TEXTURE | USE_TARGET | USE_VERTEX_TEXTURE},
    {D3DFMT_A16B16G16R16F, 8, 1, USE_TEXTURE | USE_TARGET | USE_VERTEX_TEXTURE},
    {D3DFMT_R32F, 4, 1, USE_TEXTURE | USE_TARGET | USE_VERTEX_TEXTURE},
    {D3DFMT_G32R32F, 8, 1, USE_TEXTURE | USE_TARGET | USE_VERTEX_TEXTURE},
    {D3DFMT_A32B32G32R32F, 16, 1, USE_TEXTURE | USE_TARGET | USE_VERTEX_TEXTURE},
    {D3DFMT_DXT1, 8, 4, USE_TEXTURE | USE_SRGB},
    {D3DFMT_DXT2, 16, 4, USE_TEXTURE},
    {D3DFMT_DXT3, 16, 4, USE_TEXTURE | USE_SRGB},
    {D3DFMT_DXT4, 16, 4, USE_TEXTURE},
    {D3DFMT_DXT5, 16, 4, USE_TEXTURE | USE_SRGB},
    {D3DFMT_ATI2, 16, 4, USE_TEXTURE},
    {D3DFMT_D16, 2, 1, USE_DEPTH | USE_DEPTH_TEXTURE},
    {D3DFMT_D16_LOCKABLE, 2, 1, USE_DEPTH},
    {D3DFMT_D24S8, 4, 1, USE_DEPTH | USE_DEPTH_TEXTURE},
    {D3DFMT_D24X8, 4, 1, USE_DEPTH | USE_DEPTH_TEXTURE},
    {D3DFMT_INTZ, 4, 1, USE_DEPTH_TEXTURE},
    // A render target that stores nothing: colour writes of depth-only passes.
    {D3DFMT_NULL, 0, 1, USE_TARGET},
    {D3DFMT_INDEX16, 2, 1, USE_BUFFER},
    {D3DFMT_INDEX32, 4, 1, USE_BUFFER},
};

// Linear search that returns null for a format without a row; both callers treat that as not
// available.
const FormatRow* FindRow(D3DFORMAT format) {
    for (const FormatRow& row : ROWS) {
        if (row.format == format)
            return &row;
    }
    return nullptr;
}

// Zero entries are unused slots. Skipping them keeps a format of value 0 from matching every list
// that isn't full.
bool Listed(const uint32_t (&list)[D3D9_NULL_FORMAT_OVERRIDES], D3DFORMAT format) {
    for (uint32_t entry : list) {
        if (entry && entry == format)
            return true;
    }
    return false;
}

}  // namespace

// Answers from the table alone, without the settings' overrides. Index formats have a row but are
// refused here, since they never describe an image. On false, info is left untouched.
bool NullGetFormatInfo(D3DFORMAT format, NullFormatInfo* info) {
    const FormatRow* row = FindRow(format);
    if (!row || (row->uses & USE_BUFFER))
        return false;
    info->blockBytes = row->blockBytes;
    info->blockDim = row->blockDim;
    info->depth = (row->uses & (USE_DEPTH | USE_DEPTH_TEXTURE)) != 0;
    return true;
}

// The overrides come first, then the table. Past the depth-stencil branch, each usage bit tested
// can only refuse, so a request combining several needs the row to back all of them.
bool NullFormatSupported(const D3d9NullSettings& settings, uint32_t usage, D3DRESOURCETYPE type, D3DFORMAT format) {
    // Tested before the added list, so a format in both lists counts as removed.
    if (Listed(settings.removedFormats, format))
        return false;
    // An added format is accepted for any usage and type, even without a row in the table.
    if (Listed(settings.addedFormats, format))
        return true;
    const FormatRow* row = FindRow(format);
    if (!row)
        return false;
    const bool texture = type == D3DRTYPE_TEXTURE || type == D3DRTYPE_CUBETEXTURE || type == D3DRTYPE_VOLUMETEXTURE;
    // Depth-stencil requests are settled entirely in this branch. Textures and plain surfaces have
    // separate bits: INTZ passes as a texture but not as a surface, and D16_LOCKABLE the other way
    // round.
    if (usage & D3DUSAGE_DEPTHSTENCIL) {
        if (type == D3DRTYPE_VOLUMETEXTURE)
            return false;
        return (row->uses & (texture ? USE_DEPTH_TEXTURE : USE_DEPTH)) != 0;
    }
    if ((usage & D3DUSAGE_RENDERTARGET) && !(row->uses & USE_TARGET))
        return false;
    if ((usage & D3DUSAGE_QUERY_VERTEXTEXTURE) && !(row->uses & USE_VERTEX_TEXTURE))
        return false;
    if ((usage & (D3DUSAGE_QUERY_SRGBREAD | D3DUSAGE_QUERY_SRGBWRITE)) && !(row->uses & USE_SRGB))
        return false;
    if ((usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) && !(row->uses & USE_TARGET))
        return false;
    // The NULL format carries USE_TARGET, so the final test would also accept it as an ordinary
    // texture. This limits it to render target requests.
    if (format == D3DFMT_NULL)
        return (usage & D3DUSAGE_RENDERTARGET) != 0;
    // Of the block-compressed formats, only ATI2 is refused as a volume; the DXT ones go on to the
    // final test.
    if (type == D3DRTYPE_VOLUMETEXTURE && row->blockDim != 1 && format == D3DFMT_ATI2)
        return false;
    // Refuses index formats, and depth formats asked for without depth-stencil usage: D24S8 has
    // neither of these two bits.
    return (row->uses & (USE_TEXTURE | USE_TARGET)) != 0;
}

bool NullImage::Allocate(D3DFORMAT imageFormat, uint32_t imageWidth, uint32_t imageHeight, uint32_t imageDepth) {
    NullFormatInfo info;
    if (!NullGetFormatInfo(imageFormat, &info))
        return false;
    format = imageFormat;
    width = imageWidth;
    height = imageHeight;
    depth = imageDepth;
    // Rounds up to whole blocks: a DXT1 image 5 texels wide takes (5 + 3) / 4 = 2 blocks, a row of
    // 16 bytes. Widening first keeps the addition from wrapping at 32 bits.
    const uint64_t blocksWide = (uint64_t{imageWidth} + info.blockDim - 1) / info.blockDim;
    const uint64_t blocksHigh = (uint64_t{imageHeight} + info.blockDim - 1) / info.blockDim;
    const uint64_t rowBytes = blocksWide * info.blockBytes;
    const uint64_t total = rowBytes * blocksHigh * imageDepth;
    if (total > 0x40000000u)  // the caps bound every resource far below this
        return false;
    pitch = static_cast<uint32_t>(rowBytes);
    slicePitch = static_cast<uint32_t>(rowBytes * blocksHigh);
    // New bytes are zeros; bytes kept from before are whatever they were.
    uniformLowByte = bytes.Count() ? -1 : 0;
    // Must follow the Count() test above: once resized, a first allocation would look like one
    // that kept old bytes.
    bytes.SetCount(static_cast<unsigned>(total));
    return true;
}

// Gives the start of the block holding the texel. In DXT1, x = 5 and y = 6 lead to one pitch plus
// 8 bytes, as do all texels of that block. Needs a prior successful Allocate, which ensures a
// known format and sets both pitches, and coordinates inside the image.
uint32_t NullImage::Offset(uint32_t x, uint32_t y, uint32_t z) const {
    NullFormatInfo info;
    NullGetFormatInfo(format, &info);
    return z * slicePitch + (y / info.blockDim) * pitch + (x / info.blockDim) * info.blockBytes;
}
