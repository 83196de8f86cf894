// BMP files: uncompressed, bit-field and RLE8 files read; uncompressed,
// bit-field and RLE8 files written.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFileInt.h"
#include "Engine/Gr/Img/ImgFmt.h"

namespace {

// The info header starts at this offset, so its field at byte 4, the width, is at byte 18 of the
// file.
constexpr uint32_t BMP_FILE_HEADER = 14;
constexpr uint32_t BMP_INFO_HEADER = 40;
constexpr uint32_t BMP_MASK_BYTES = 12;
// Headers from version 4 on hold the masks themselves.
constexpr uint32_t BMP_V4_HEADER = 108;
constexpr uint32_t BMP_PALETTE_ENTRIES = 256;

// The values are those of the file's compression field, so they are compared with it and stored
// without mapping.
enum BmpCompression : uint32_t {
    BMP_RGB = 0,
    BMP_RLE8 = 1,
    BMP_BITFIELDS = 3,
};

// Filled by Parse for the decoders. The two palette fields are set only when paletted is true, and
// format is then the decoded RGB 888, not the 8-bit layout in the file.
struct BmpInfo {
    uint32_t width, height;
    bool topDown;
    unsigned bits;
    uint32_t compression;
    uint32_t pixelOffset;
    uint32_t format;
    bool paletted;
    bool dropFourth;        // 32-bit pixels whose fourth byte is not kept
    uint32_t paletteOffset, paletteEntries;
    uint64_t rowBytes;      // padded to 4
};

// Both recognition and decoding go through here, so they accept the same files. Lengths are
// checked before the bytes they cover are read, and after a false return info may be partly
// filled.
bool Parse(const uint8_t* b, uint32_t size, BmpInfo* info) {
    // 30 bytes cover the fields up to the bit count at bytes 28 and 29.
    if (size < BMP_FILE_HEADER + 16 || b[0] != 'B' || b[1] != 'M')
        return false;
    if (BytesLoadLe32(b + 2) != size || BytesLoadLe32(b + 6) != 0)
        return false;
    const uint32_t headerSize = BytesLoadLe32(b + 14);
    const uint32_t pixelOffset = BytesLoadLe32(b + 10);
    // The sum is made in 64 bits so that a huge headerSize can't wrap past the test. A 40-byte
    // header needs a pixelOffset of at least 54.
    if (headerSize < 16 || !ImgFileHas(size, BMP_FILE_HEADER, headerSize) ||
        pixelOffset < uint64_t{headerSize} + BMP_FILE_HEADER)
        return false;
    const int32_t width = static_cast<int32_t>(BytesLoadLe32(b + 18));
    const int32_t height = static_cast<int32_t>(BytesLoadLe32(b + 22));
    const unsigned bits = BytesLoadLe16(b + 28);
    if (BytesLoadLe16(b + 26) != 1 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return false;
    // A negative width means nothing; a negative height stores rows top-down.
    if (width <= 0 || height == 0)
        return false;
    // A header of 40 bytes or more is already known to lie inside the file, so the fields up to
    // byte 49 can be read. Shorter headers count as uncompressed, with no image size or colour
    // count.
    const bool full = headerSize >= BMP_INFO_HEADER;
    const uint32_t compression = full ? BytesLoadLe32(b + 30) : BMP_RGB;
    const uint32_t imageSize = full ? BytesLoadLe32(b + 34) : 0;
    const uint32_t colorsUsed = full ? BytesLoadLe32(b + 46) : 0;
    if (compression != BMP_RGB && compression != BMP_BITFIELDS && !(compression == BMP_RLE8 && bits == 8))
        return false;
    if (compression == BMP_RLE8 && height < 0)
        return false;

    info->width = static_cast<uint32_t>(width);
    // Widened before negation because -2147483648 has no positive counterpart in 32 bits; it gives
    // a height of 2147483648.
    info->height = height < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(height)) : static_cast<uint32_t>(height);
    info->topDown = height < 0;
    info->bits = bits;
    info->compression = compression;
    info->pixelOffset = pixelOffset;
    info->paletted = false;
    info->dropFourth = false;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16 bytes for 15
    // of data.
    info->rowBytes = (uint64_t{info->width} * bits + 31) / 32 * 4;

    uint32_t maskBytes = 0;
    if (compression == BMP_BITFIELDS) {
        // The three colour masks occupy bytes 54 to 65.
        if (size <= 65)
            return false;
        // The file holds red, green and blue in that order from byte 54; the initialiser lists
        // them from blue to red.
        ImgFmtMasks masks = {BytesLoadLe32(b + 62), BytesLoadLe32(b + 58), BytesLoadLe32(b + 54), 0};
        if (headerSize >= 56 && size >= 70)
            masks.a = BytesLoadLe32(b + 66);
        // When the masks follow a shorter header they push the palette back by 12 bytes; from
        // version 4 on, headerSize already includes them.
        maskBytes = headerSize < BMP_V4_HEADER ? BMP_MASK_BYTES : 0;
        // Empty masks are accepted only for 8-bit files that declare colours, and these are then
        // treated as paletted.
        if (!(masks.r | masks.g | masks.b | masks.a)) {
            if (bits != 8 || !colorsUsed)
                return false;
            info->paletted = true;
        } else {
            info->format = ImgFmtFindByMasks(masks, false);
            if (info->format >= GR_FORMATS)
                return false;
            // The masks' format must fill the file's pixels exactly; 32-bit
            // pixels of three 8-bit masks keep their first three bytes.
            info->dropFourth = bits == 32 && info->format == GR_FORMAT_RGB_888;
            if (ImgFmtGetBitCount(info->format) != bits && !info->dropFourth)
                return false;
        }
    } else if (bits == 8) {
        info->paletted = true;
    } else {
        info->format = bits == 16 ? GR_FORMAT_RGB_555 : GR_FORMAT_RGB_888;
        info->dropFourth = bits == 32;
    }
    if (info->paletted) {
        info->format = GR_FORMAT_RGB_888;
        info->paletteOffset = BMP_FILE_HEADER + headerSize + maskBytes;
        // Besides rejecting a palette that runs into the pixels, this keeps the subtraction below
        // from going negative.
        if (!full || uint64_t{info->paletteOffset} + uint64_t{colorsUsed} * 4 > pixelOffset)
            return false;
        // The entry count comes from the gap before the pixels, not from colorsUsed: with the
        // palette at 54 and pixels at 1078, 1024 / 4 = 256 entries.
        const uint32_t entries = (pixelOffset - info->paletteOffset) / 4;
        info->paletteEntries = entries < BMP_PALETTE_ENTRIES ? entries : BMP_PALETTE_ENTRIES;
    }
    if (!ImgFileHas(size, pixelOffset, imageSize))
        return false;
    if (compression != BMP_RLE8) {
        // The product fits in 64 bits even at the limits, width 2147483647 with 32-bit pixels and
        // height 2147483648. RLE8 data has no size known in advance, so DecodeRle8 checks bounds
        // as it reads.
        const uint64_t pixels = info->rowBytes * info->height;
        if ((imageSize && imageSize < pixels) || !ImgFileHas(size, pixelOffset, pixels))
            return false;
    }
    return true;
}

// Palette entries as B, G, R; the ones the file lacks are black.
void ReadPalette(const uint8_t* b, const BmpInfo& info, uint8_t palette[BMP_PALETTE_ENTRIES][3]) {
    std::memset(palette, 0, BMP_PALETTE_ENTRIES * 3);
    // File entries are 4 bytes apart; the fourth byte is left out.
    for (uint32_t i = 0; i < info.paletteEntries; ++i)
        std::memcpy(palette[i], b + info.paletteOffset + 4 * i, 3);
}

uint8_t* OutRow(const BmpInfo& info, uint8_t* level, uint32_t fileRow, unsigned bpp) {
    // Output rows run top-down without padding. In a bottom-up file of height 3, file row 0 lands
    // in row 2. fileRow must be below the height, or the subtraction wraps.
    const uint32_t y = info.topDown ? fileRow : info.height - 1 - fileRow;
    return level + size_t{y} * info.width * bpp;
}

void DecodeRows(const uint8_t* b, const BmpInfo& info, uint8_t* level) {
    const unsigned outBytes = ImgFmtGetBitCount(info.format) / 8;
    const unsigned inBytes = info.bits / 8;
    uint8_t palette[BMP_PALETTE_ENTRIES][3];
    if (info.paletted)
        ReadPalette(b, info, palette);
    for (uint32_t row = 0; row < info.height; ++row) {
        const uint8_t* in = b + info.pixelOffset + row * info.rowBytes;
        uint8_t* out = OutRow(info, level, row, outBytes);
        // The table has all 256 entries, so no index byte can reach past it even when the file's
        // palette is short.
        if (info.paletted) {
            for (uint32_t x = 0; x < info.width; ++x, out += 3)
                std::memcpy(out, palette[in[x]], 3);
        } else if (inBytes == outBytes) {
            std::memcpy(out, in, size_t{info.width} * outBytes);
        } else {
            // Taken when dropFourth is set: 4 bytes are read per pixel and the first 3 kept.
            for (uint32_t x = 0; x < info.width; ++x, out += outBytes, in += inBytes)
                std::memcpy(out, in, outBytes);
        }
    }
}

// Standard RLE8, bottom-up. Runs, literal runs and deltas stop at the row's
// and the image's edges; pixels that an end of line, a delta or the end of
// the bitmap skip keep palette entry 255. Coding that runs out of bytes ends
// the image the same way.
void DecodeRle8(const uint8_t* b, uint32_t size, const BmpInfo& info, uint8_t* level) {
    uint8_t palette[BMP_PALETTE_ENTRIES][3];
    ReadPalette(b, info, palette);
    const size_t count = size_t{info.width} * info.height;
    // Filling the image first means skipped pixels need no handling later.
    for (size_t i = 0; i < count; ++i)
        std::memcpy(level + 3 * i, palette[255], 3);
    uint64_t at = info.pixelOffset;
    uint32_t x = 0, y = 0;
    auto put = [&](uint8_t index) {
        // Pixels outside the image are dropped, which also protects OutRow from a row beyond the
        // height. x stops at the width, so an overlong run stays at the row's end and doesn't
        // continue on the next row.
        if (x < info.width && y < info.height)
            std::memcpy(OutRow(info, level, y, 3) + 3 * size_t{x}, palette[index], 3);
        if (x < info.width)
            ++x;
    };
    // Each code is at least two bytes long, so both must be present before either is read.
    while (y < info.height && ImgFileHas(size, at, 2)) {
        const uint8_t n = b[at], v = b[at + 1];
        at += 2;
        if (n) {
            for (unsigned k = 0; k < n && x < info.width; ++k)
                put(v);
            continue;
        }
        if (v == 0) {
            x = 0;
            ++y;
        } else if (v == 1) {
            break;
        } else if (v == 2) {
            if (!ImgFileHas(size, at, 2))
                break;
            const uint32_t dx = b[at], dy = b[at + 1];
            at += 2;
            // x is clamped to the width, while y may pass the height, which ends the loop.
            x = x + dx < info.width ? x + dx : info.width;
            y += dy;
        } else {
            if (!ImgFileHas(size, at, v))
                break;
            for (unsigned k = 0; k < v; ++k)
                put(b[at + k]);
            // Literal bytes are padded to an even count, so 5 literals take up 6 bytes.
            at += v + (v & 1);
        }
    }
}

// --- Writing ------------------------------------------------------------------------

void Store32(uint8_t* p, uint32_t v, bool bigEndian) {
    if (bigEndian)
        BytesStoreBe32(p, v);
    else
        BytesStoreLe32(p, v);
}

void Store16(uint8_t* p, uint16_t v, bool bigEndian) {
    if (bigEndian)
        BytesStoreBe16(p, v);
    else
        BytesStoreLe16(p, v);
}

bool Writable(uint32_t format) {
    switch (format) {
        case GR_FORMAT_XRGB_8888:
        case GR_FORMAT_RGB_888:
        case GR_FORMAT_RGB_565:
        case GR_FORMAT_RGB_555:
        case GR_FORMAT_RG_1616:
        case GR_FORMAT_RG_1616F:
        case GR_FORMAT_RG_3232F:
        case GR_FORMAT_P_8:
            return true;
        default:
            return false;
    }
}

// One row of RLE8: runs of 4 to 255 equal bytes, literal stretches of 3 to
// 254 bytes padded to an even length, shorter stretches as runs of 1.
void CodeRow(const uint8_t* row, uint32_t width, TArray<uint8_t>* coded) {
    // The cap of 255 keeps the count within its single byte.
    auto runAt = [&](uint32_t i) {
        uint32_t n = 1;
        while (i + n < width && n < 255 && row[i + n] == row[i])
            ++n;
        return n;
    };
    uint32_t i = 0;
    while (i < width) {
        const uint32_t run = runAt(i);
        if (run >= 4) {
            coded->Add(static_cast<uint8_t>(run));
            coded->Add(row[i]);
            i += run;
            continue;
        }
        uint32_t j = i;
        // The stretch ends just before the next run of 4 or more. The run at i is already known to
        // be shorter, so it isn't measured again.
        while (j < width && j - i < 254 && (j == i || runAt(j) < 4))
            ++j;
        const uint32_t length = j - i;
        // Literal counts 0, 1 and 2 can't be used, since after a zero byte they mean end of line,
        // end of bitmap and delta. The row 7 7 7 7 7 1 2 becomes 5 7, 1 1, 1 2, then the closing 0
        // 0.
        if (length >= 3) {
            coded->Add(0);
            coded->Add(static_cast<uint8_t>(length));
            for (uint32_t k = i; k < j; ++k)
                coded->Add(row[k]);
            if (length & 1)
                coded->Add(0);
        } else {
            for (uint32_t k = i; k < j; ++k) {
                coded->Add(1);
                coded->Add(row[k]);
            }
        }
        i = j;
    }
    coded->Add(0);
    coded->Add(0);
}

bool Write(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height, unsigned levelCount,
           TArray<uint8_t>* out, uint32_t platform, bool rle) {
    // Width and height are signed fields in the file and Parse reads them so, hence the INT32_MAX
    // limits.
    if (!ImgFileIsSingleLevel(levelCount, width, height) || !Writable(format) || width > INT32_MAX ||
        height > INT32_MAX)
        return false;
    if (platform != TARGET_PLATFORM_WIN32 && !ImgPlatformIsBigEndian(platform))
        return false;
    const bool bigEndian = ImgPlatformIsBigEndian(platform);
    const unsigned bits = ImgFmtGetBitCount(format);
    const bool eightBit = bits == 8;
    // The other three formats are described by bit count alone, or by a palette for P 8.
    const bool withMasks = format != GR_FORMAT_RGB_888 && format != GR_FORMAT_RGB_555 && format != GR_FORMAT_P_8;
    const uint64_t rowBytes = (uint64_t{width} * bits + 31) / 32 * 4;
    // Rows in memory are tight, unlike rowBytes: 5 pixels of 24 bits take 15 bytes here and 16 in
    // the file.
    const uint64_t levelRow = uint64_t{width} * bits / 8;
    const uint32_t headerEnd = BMP_FILE_HEADER + BMP_INFO_HEADER + (withMasks ? BMP_MASK_BYTES : 0) +
                               (eightBit ? BMP_PALETTE_ENTRIES * 4 : 0);

    // Applies to the uncompressed size even when RLE8 is asked for, and comes before any coding is
    // done.
    if (rowBytes * height > IMG_FILE_MAX_BYTES)
        return false;
    TArray<uint8_t> coded;
    bool useRle = false;
    if (rle && eightBit) {
        // Counts down from the last row to 0 because RLE8 files are stored bottom-up.
        for (uint32_t y = height; y-- > 0;)
            CodeRow(levels[0] + y * levelRow, width, &coded);
        coded.Add(0);
        coded.Add(1);
        // RLE8 is kept only if strictly smaller than the plain pixels; otherwise the file is
        // written uncompressed.
        useRle = coded.Count() < rowBytes * height;
    }
    // Pixels follow the headers directly: readers that find a gap after a
    // header without a palette (stb_image) refuse the file.
    const uint32_t pixelOffset = headerEnd;
    const uint64_t fileSize = pixelOffset + (useRle ? uint64_t{coded.Count()} : rowBytes * height);
    uint8_t* file = ImgFileGrow(out, fileSize);
    if (!file)
        return false;

    file[0] = 'B';
    file[1] = 'M';
    Store32(file + 2, static_cast<uint32_t>(fileSize), bigEndian);
    Store32(file + 10, pixelOffset, bigEndian);
    uint8_t* info = file + BMP_FILE_HEADER;
    Store32(info, BMP_INFO_HEADER, bigEndian);
    Store32(info + 4, width, bigEndian);
    // A positive height marks the rows as bottom-up, which the copying below must match.
    Store32(info + 8, height, bigEndian);
    Store16(info + 12, 1, bigEndian);
    Store16(info + 14, static_cast<uint16_t>(bits), bigEndian);
    Store32(info + 16, useRle ? BMP_RLE8 : withMasks ? BMP_BITFIELDS : BMP_RGB, bigEndian);
    Store32(info + 20, static_cast<uint32_t>(fileSize - pixelOffset), bigEndian);
    if (eightBit) {
        Store32(info + 32, BMP_PALETTE_ENTRIES, bigEndian);
        Store32(info + 36, BMP_PALETTE_ENTRIES, bigEndian);
    }
    if (withMasks) {
        const ImgFmtMasks masks = ImgFmtGetMasks(format);
        // The info header is at 14, so the masks land at bytes 54, 58 and 62, where Parse looks
        // for them.
        Store32(info + 40, masks.r, bigEndian);
        Store32(info + 44, masks.g, bigEndian);
        Store32(info + 48, masks.b, bigEndian);
    }
    uint8_t* pixels = file + pixelOffset;
    if (useRle) {
        std::memcpy(pixels, coded.Data(), coded.Count());
    } else {
        // File row 0 takes the bottom row of the level. Only levelRow bytes are copied, so the
        // padding up to rowBytes isn't written here.
        for (uint32_t row = 0; row < height; ++row)
            std::memcpy(pixels + row * rowBytes, levels[0] + (height - 1 - row) * levelRow, levelRow);
    }
    return true;
}

}  // namespace

bool ImgBmpRecognise(const uint8_t* bytes, uint32_t size, uint32_t* format, uint32_t* width, uint32_t* height,
                     uint32_t* levels) {
    BmpInfo info;
    // The outputs are left untouched when the header is refused.
    if (!Parse(bytes, size, &info))
        return false;
    *format = info.format;
    *width = info.width;
    *height = info.height;
    *levels = 1;
    return true;
}

bool ImgBmpDecode(const uint8_t* bytes, uint32_t size, uint32_t format, uint32_t width, uint32_t height,
                  uint32_t levels, uint32_t platform, uint8_t* const* levelBits) {
    ASSERT(levels == 1);
    ASSERT(platform == TARGET_PLATFORM_WIN32);
    BmpInfo info;
    // No state is kept from recognition, so the header is parsed again.
    DATA_CHECK(Parse(bytes, size, &info), false, "BMP: header unreadable");
    // The caller must pass the values ImgBmpRecognise reported, because the level buffer's size
    // depends on them.
    ASSERT(info.format == format && info.width == width && info.height == height);
    if (info.compression == BMP_RLE8)
        DecodeRle8(bytes, size, info, levelBits[0]);
    else
        DecodeRows(bytes, info, levelBits[0]);
    return true;
}

bool ImgBmpWrite(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height, unsigned levelCount,
                 TArray<uint8_t>* out, uint32_t platform, uint32_t) {
    return Write(levels, format, width, height, levelCount, out, platform, false);
}

bool ImgBmpWriteRle(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height,
                    unsigned levelCount, TArray<uint8_t>* out, uint32_t platform, uint32_t) {
    // The flag is a request: formats other than 8-bit, and images that RLE8 doesn't shrink, are
    // written as ImgBmpWrite would write them.
    return Write(levels, format, width, height, levelCount, out, platform, true);
}
