// The DDS writer: 2D images with their mip chain.

#include <algorithm>
#include <cstring>

#include "Engine/Gr/Img/ImgDds.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

namespace {

// Builds a complete header in a local buffer, appends it to the output, then appends the levels in
// order from level 0. A format with a nonzero code is described by that code alone; a code of 0
// selects the other path, where flags, bit count and channel masks describe it. Refusals come
// before the output is touched, so a false return leaves the array as it was.
uint32_t FourccOf(uint32_t format) {
    switch (format) {
        case GR_FORMAT_DXT1: return DdsFourcc('D', 'X', 'T', '1');
        case GR_FORMAT_DXT2: return DdsFourcc('D', 'X', 'T', '2');
        case GR_FORMAT_DXT3: return DdsFourcc('D', 'X', 'T', '3');
        case GR_FORMAT_DXT4: return DdsFourcc('D', 'X', 'T', '4');
        case GR_FORMAT_DXT5: return DdsFourcc('D', 'X', 'T', '5');
        case GR_FORMAT_DXTA: return DdsFourcc('D', 'X', 'T', 'A');
        case GR_FORMAT_DXTL: return DdsFourcc('D', 'X', 'T', 'L');
        case GR_FORMAT_DXTN: return DdsFourcc('D', 'X', 'T', 'N');
        case GR_FORMAT_3DC: return DdsFourcc('A', 'T', 'I', '2');
        case GR_FORMAT_R_16F: return 111;
        case GR_FORMAT_R_32F: return 114;
        case GR_FORMAT_ARGB_2101010: return 31;
        case GR_FORMAT_ARGB_16161616F: return 113;
        default: return 0;
    }
}

// The header is a plain byte array, so the value is copied in rather than stored through a
// uint32_t pointer. On a little-endian host 124 becomes 7C 00 00 00, or 00 00 00 7C with bigEndian
// set.
void Put(uint8_t* header, unsigned offset, uint32_t v, bool bigEndian) {
    if (bigEndian)
        v = __builtin_bswap32(v);
    std::memcpy(header + offset, &v, 4);
}

}  // namespace

bool ImgDdsWrite(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height,
                 unsigned levelCount, TArray<uint8_t>* out, uint32_t platform, uint32_t flags) {
    const uint32_t classes = ImgFmtClassify(format);
    if (classes & IMG_FMT_PALETTED)
        return false;
    if (!width || !height || !levelCount)
        return false;
    const bool bigEndian = ImgPlatformIsBigEndian(platform);
    const bool compressed = classes & IMG_FMT_COMPRESSED;
    const unsigned bitCount = ImgFmtGetBitCount(format);
    const uint64_t level0 = ImgCalcFormatLevelSize(format, {width, height}, 0);

    uint8_t header[DDS_HEADER_BYTES_TOTAL] = {};
    Put(header, 0, DDS_MAGIC, bigEndian);
    Put(header, DDS_OFFSET_HEADER_SIZE, 124, bigEndian);
    uint32_t headerFlags = 0x1007 | (compressed ? DDS_FLAG_LINEAR_SIZE : DDS_FLAG_PITCH);
    uint32_t caps = DDS_CAPS_TEXTURE;
    if (levelCount > 1) {
        headerFlags |= DDS_FLAG_MIP_COUNT;
        caps |= DDS_CAPS_MIPMAP;
    }
    // Moves four neighbouring flags, IMG_TEXTURE_FLAG_U (4) to IMG_TEXTURE_FLAG_T (0x20), onto
    // four neighbouring header bits: 0x10 is 4 << 2, so it sets DDS_FLAG_TEXTURE_FIRST << 2. Both
    // runs must keep the same order.
    for (unsigned bit = 0; bit < 4; ++bit) {
        if (flags & (IMG_TEXTURE_FLAG_U << bit))
            headerFlags |= DDS_FLAG_TEXTURE_FIRST << bit;
    }
    Put(header, DDS_OFFSET_FLAGS, headerFlags, bigEndian);
    Put(header, DDS_OFFSET_HEIGHT, height, bigEndian);
    Put(header, DDS_OFFSET_WIDTH, width, bigEndian);
    // Must agree with the size flag in headerFlags: all of level 0 for compressed data, else one
    // row without padding, so 24 bits at width 5 give 15.
    Put(header, DDS_OFFSET_PITCH, compressed ? static_cast<uint32_t>(level0) : bitCount * width / 8, bigEndian);
    if (levelCount > 1)
        Put(header, DDS_OFFSET_MIP_COUNT, levelCount, bigEndian);
    Put(header, DDS_OFFSET_PF_SIZE, 32, bigEndian);
    const uint32_t fourcc = FourccOf(format);
    if (fourcc) {
        Put(header, DDS_OFFSET_PF_FLAGS, DDS_PF_FOURCC, bigEndian);
        Put(header, DDS_OFFSET_FOURCC, fourcc, bigEndian);
    } else {
        uint32_t pfFlags = 0;
        if (format == GR_FORMAT_VU_88) {
            pfFlags = DDS_PF_DUDV;
        } else {
            if (classes & IMG_FMT_COLOR)
                pfFlags |= DDS_PF_RGB;
            if (classes & IMG_FMT_ALPHA)
                pfFlags |= DDS_PF_ALPHA;
            if (classes & IMG_FMT_LUMINANCE)
                pfFlags |= DDS_PF_LUMINANCE;
            // Tested only after all three classes are gathered: alpha beside colour or luminance
            // keeps DDS_PF_ALPHA.
            if (pfFlags == DDS_PF_ALPHA)
                pfFlags = DDS_PF_ALPHA_ONLY;
        }
        const ImgFmtMasks masks = ImgFmtGetMasks(format);
        Put(header, DDS_OFFSET_PF_FLAGS, pfFlags, bigEndian);
        Put(header, DDS_OFFSET_BIT_COUNT, bitCount, bigEndian);
        Put(header, DDS_OFFSET_R_MASK, masks.r, bigEndian);
        Put(header, DDS_OFFSET_G_MASK, masks.g, bigEndian);
        Put(header, DDS_OFFSET_B_MASK, masks.b, bigEndian);
        Put(header, DDS_OFFSET_A_MASK, masks.a, bigEndian);
    }
    Put(header, DDS_OFFSET_CAPS, caps, bigEndian);

    unsigned at = out->Count();
    out->SetCount(at + DDS_HEADER_BYTES_TOTAL);
    std::memcpy(out->Data() + at, header, DDS_HEADER_BYTES_TOTAL);
    // Size of the element to byte-swap, where 1 means none: on a big-endian platform 16-bit pixels
    // give 2 and 32-bit pixels 4.
    const unsigned unit = !compressed && bigEndian && (bitCount == 16 || bitCount == 32) ? bitCount / 8 : 1;
    for (unsigned level = 0; level < levelCount; ++level) {
        const uint32_t bytes = static_cast<uint32_t>(ImgCalcFormatLevelSize(format, {width, height}, level));
        at = out->Count();
        out->SetCount(at + bytes);
        // Taken after SetCount, which may move the storage. Swapping this copy leaves the caller's
        // levels unchanged.
        uint8_t* p = out->Data() + at;
        std::memcpy(p, levels[level], bytes);
        for (uint32_t i = 0; unit > 1 && i + unit <= bytes; i += unit)
            std::reverse(p + i, p + i + unit);
    }
    return true;
}
