// TGA files: true-colour and greyscale images, raw or run-length coded.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFileInt.h"
#include "Engine/Gr/Img/ImgFmt.h"

namespace {

constexpr uint32_t TGA_HEADER = 18;
// Two four-byte offsets, extension then developer, followed by the 18-byte signature.
constexpr uint32_t TGA_FOOTER = 26;
constexpr char TGA_SIGNATURE[] = "TRUEVISION-XFILE.";  // with its 0 byte: 18 bytes
constexpr uint8_t TGA_TRUE_COLOR = 2, TGA_GREY = 3, TGA_RLE = 8;
constexpr uint8_t TGA_RIGHT_TO_LEFT = 0x10, TGA_TOP_DOWN = 0x20;
constexpr unsigned TGA_MAX_PACKET = 128;

// What Parse learns from the header and footer. The pixel data lies in [dataStart, dataEnd), both
// offsets from the start of the file.
struct TgaInfo {
    uint32_t width, height;
    unsigned bytes;  // per pixel
    bool rle, topDown, rightToLeft;
    uint32_t format;
    uint64_t dataStart, dataEnd;
};

// Accepts lower-case letters in the file for the capitals of the signature, as 'a' - 32 is 'A'.
// The closing 0 byte is compared as well.
bool IsSignature(const uint8_t* p) {
    for (unsigned i = 0; i < sizeof TGA_SIGNATURE; ++i) {
        const uint8_t c = p[i], want = static_cast<uint8_t>(TGA_SIGNATURE[i]);
        if (c != want && !(c >= 'a' && c <= 'z' && c - 32 == want))
            return false;
    }
    return true;
}

// Accepts a file only if its type, depth, alpha bits and colour map agree and its data range is
// sound. *info may be partly filled on failure.
bool Parse(const uint8_t* b, uint32_t size, TgaInfo* info) {
    if (size <= 17)
        return false;
    const uint8_t idLength = b[0], mapType = b[1], type = b[2], mapBits = b[7], depth = b[16], descriptor = b[17];
    const uint32_t mapFirst = BytesLoadLe16(b + 3), mapLength = BytesLoadLe16(b + 5);
    const uint8_t base = type & 7;
    // Only the low four bits may be set; with the base test below that leaves types 2, 3, 10 and
    // 11.
    if ((type & ~(TGA_RLE | 7)) != 0)
        return false;
    const bool depthOk = base == TGA_TRUE_COLOR ? depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32
                                                 : base == TGA_GREY && depth == 8;
    if (!depthOk)
        return false;
    // The low four bits of the descriptor count alpha bits; the direction flags lie above them.
    const unsigned alphaBits = descriptor & 15;
    if (alphaBits > 8 || alphaBits > depth || ((depth == 15 || depth == 16 || depth == 24) && alphaBits > 1))
        return false;
    uint64_t mapBytes = 0;
    if (mapType > 1)
        return false;
    // A colour map is allowed but its entries are not used. Its size matters because the pixels
    // follow it: 256 entries of 24 bits move them on by 768 bytes, and 15-bit entries take two
    // bytes each.
    if (mapType == 1) {
        if (!mapLength || mapFirst + mapLength > 256 ||
            (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32))
            return false;
        mapBytes = uint64_t{mapLength} * ((mapBits + 7) / 8);
    }
    info->width = BytesLoadLe16(b + 12);
    info->height = BytesLoadLe16(b + 14);
    if (!info->width || !info->height)
        return false;
    info->bytes = (depth + 7) / 8;
    info->rle = type & TGA_RLE;
    info->topDown = descriptor & TGA_TOP_DOWN;
    info->rightToLeft = descriptor & TGA_RIGHT_TO_LEFT;
    info->dataStart = TGA_HEADER + uint64_t{idLength} + mapBytes;
    info->dataEnd = size;
    // The footer is optional, so without the signature the data simply runs to the end of the
    // file.
    if (size >= TGA_HEADER + TGA_FOOTER && IsSignature(b + size - sizeof TGA_SIGNATURE)) {
        const uint32_t footer = size - TGA_FOOTER;
        const uint32_t extension = BytesLoadLe32(b + footer), developer = BytesLoadLe32(b + footer + 4);
        info->dataEnd = footer;
        // An offset of 0 means the area is absent. Otherwise the pixel data ends at the earliest
        // area: with the footer at 1000, extension at 800 and developer at 0, dataEnd is 800.
        for (const uint32_t offset : {extension, developer}) {
            if (!offset)
                continue;
            if (offset >= footer || offset < info->dataStart)
                return false;
            info->dataEnd = offset < info->dataEnd ? offset : info->dataEnd;
        }
    }
    // Must come before the raw size test, whose unsigned subtraction would wrap if the start lay
    // past the end.
    if (info->dataStart > info->dataEnd)
        return false;
    // Only raw data has a length known in advance; DecodePixels checks run-length packets one by
    // one.
    if (!info->rle && info->dataEnd - info->dataStart < uint64_t{info->width} * info->height * info->bytes)
        return false;
    // Eight-bit pixels count as alpha only if all eight bits are declared alpha. A 16-bit file
    // without alpha bits is read as 555, and 32-bit files become ARGB 8888 whatever their alpha
    // count.
    switch (depth) {
        case 8: info->format = alphaBits == 8 ? GR_FORMAT_A_8 : GR_FORMAT_L_8; break;
        case 15: info->format = GR_FORMAT_RGB_555; break;
        case 16: info->format = alphaBits ? GR_FORMAT_ARGB_1555 : GR_FORMAT_RGB_555; break;
        case 24: info->format = GR_FORMAT_RGB_888; break;
        default: info->format = GR_FORMAT_ARGB_8888; break;
    }
    return true;
}

// Pixels in file order to their places; run-length packets may run on into
// the next row but never past the image or the image data.
bool DecodePixels(const uint8_t* b, const TgaInfo& info, uint8_t* level) {
    const uint64_t total = uint64_t{info.width} * info.height;
    const unsigned n = info.bytes;
    uint64_t at = info.dataStart, k = 0;
    // Stores one pixel and advances k, the count of pixels placed so far. Rows run bottom-up
    // unless flagged: in an image 4 high, the first row of the file goes to y = 3.
    auto put = [&](const uint8_t* pixel) {
        const uint64_t row = k / info.width, col = k % info.width;
        const uint64_t y = info.topDown ? row : info.height - 1 - row;
        const uint64_t x = info.rightToLeft ? info.width - 1 - col : col;
        std::memcpy(level + (y * info.width + x) * n, pixel, n);
        ++k;
    };
    if (!info.rle) {
        // at stays fixed here; put moves k on, which ends the loop.
        while (k < total)
            put(b + at + k * n);
        return true;
    }
    while (k < total) {
        DATA_CHECK(at < info.dataEnd, false, "TGA: packets end %llu pixels early",
                   static_cast<unsigned long long>(total - k));
        const uint8_t header = b[at++];
        // The low seven bits hold the count less one: 0x83 is a run of 4 pixels, 0x03 is 4 literal
        // pixels.
        const unsigned count = (header & 0x7f) + 1u;
        if (header & 0x80) {
            DATA_CHECK(ImgFileHas(info.dataEnd, at, n), false, "TGA: a run without its pixel");
            // The last packet may hold more pixels than the image still needs; the surplus is
            // dropped.
            for (unsigned i = 0; i < count && k < total; ++i)
                put(b + at);
            at += n;
        } else {
            // The full packet must lie inside the data, even the pixels that would be dropped.
            DATA_CHECK(ImgFileHas(info.dataEnd, at, uint64_t{count} * n), false, "TGA: a packet past the data");
            for (unsigned i = 0; i < count && k < total; ++i)
                put(b + at + uint64_t{i} * n);
            at += uint64_t{count} * n;
        }
    }
    return true;
}

// Packets of at most 128 pixels within one row: two or more equal pixels
// make a run packet, the others literal packets.
bool CodeRow(const uint8_t* row, uint32_t width, unsigned n, TArray<uint8_t>* out) {
    auto same = [&](uint32_t a, uint32_t c) { return std::memcmp(row + size_t{a} * n, row + size_t{c} * n, n) == 0; };
    uint32_t x = 0;
    while (x < width) {
        uint32_t run = 1;
        // Compares with the first pixel of the run and stops at the 128 that a packet can count.
        while (x + run < width && run < TGA_MAX_PACKET && same(x, x + run))
            ++run;
        if (run >= 2) {
            const uint8_t header = static_cast<uint8_t>(0x80 | (run - 1));
            if (!ImgFileAppend(out, &header, 1) || !ImgFileAppend(out, row + size_t{x} * n, n))
                return false;
            x += run;
            continue;
        }
        uint32_t end = x + 1;
        // Literals stop just before two equal pixels so that these start a run. A B C C becomes
        // header 1 with A B, then header 0x81 with C.
        while (end < width && end - x < TGA_MAX_PACKET && !(end + 1 < width && same(end, end + 1)))
            ++end;
        const uint8_t header = static_cast<uint8_t>(end - x - 1);
        if (!ImgFileAppend(out, &header, 1) || !ImgFileAppend(out, row + size_t{x} * n, uint64_t{end - x} * n))
            return false;
        x = end;
    }
    return true;
}

}  // namespace

// Fills the outputs only when Parse accepts the file; the pixel packets are not looked at yet.
bool ImgTgaRecognise(const uint8_t* bytes, uint32_t size, uint32_t* format, uint32_t* width, uint32_t* height,
                     uint32_t* levels) {
    TgaInfo info;
    if (!Parse(bytes, size, &info))
        return false;
    *format = info.format;
    *width = info.width;
    *height = info.height;
    *levels = 1;
    return true;
}

// Parses again, so format, width and height must be those ImgTgaRecognise gave for the same bytes.
// A failure inside the packets can leave levelBits[0] partly written.
bool ImgTgaDecode(const uint8_t* bytes, uint32_t size, uint32_t format, uint32_t width, uint32_t height,
                  uint32_t levels, uint32_t platform, uint8_t* const* levelBits) {
    ASSERT(levels == 1);
    ASSERT(platform == TARGET_PLATFORM_WIN32);
    TgaInfo info;
    DATA_CHECK(Parse(bytes, size, &info), false, "TGA: header unreadable");
    ASSERT(info.format == format && info.width == width && info.height == height);
    return DecodePixels(bytes, info, levelBits[0]);
}

// Appends header, pixels and footer to out, with run-length packets if they come out smaller than
// the raw pixels. Sizes above 65535 are refused because the header fields have 16 bits.
bool ImgTgaWrite(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height, unsigned levelCount,
                 TArray<uint8_t>* out, uint32_t platform, uint32_t) {
    ASSERTMSG(format != GR_FORMAT_P_8, "format != GR_FORMAT_P_8");
    const uint32_t fmtFlags = ImgFmtClassify(format);
    ASSERT((fmtFlags & IMG_FMT_PALETTED) == 0);
    if (platform != TARGET_PLATFORM_WIN32 || !ImgFileIsSingleLevel(levelCount, width, height) || width > 0xffff ||
        height > 0xffff)
        return false;
    switch (format) {
        case GR_FORMAT_ARGB_8888:
        case GR_FORMAT_ARGB_1555:
        case GR_FORMAT_RGB_888:
        case GR_FORMAT_RGB_555:
        case GR_FORMAT_L_8:
        case GR_FORMAT_A_8:
            break;
        default:
            return false;
    }
    const unsigned bits = ImgFmtGetBitCount(format), n = bits / 8;
    const uint64_t raw = uint64_t{width} * height * n;
    if (raw > IMG_FILE_MAX_BYTES)
        return false;
    // Coded into a separate array, because the header comes first and its type byte depends on
    // whether the coding pays off.
    TArray<uint8_t> coded;
    bool rle = true;
    // Goes from the bottom row up, the order the header will declare. It gives up as soon as the
    // coded bytes reach the raw size or a row cannot be coded, and raw pixels are written instead.
    for (uint32_t y = height; y-- > 0 && rle;)
        rle = CodeRow(levels[0] + size_t{y} * width * n, width, n, &coded) && coded.Count() < raw;
    // Remembered so that a later failure can cut out back to what the caller had in it.
    const unsigned at = out->Count();
    uint8_t* header = ImgFileGrow(out, TGA_HEADER);
    if (!header)
        return false;
    header[2] = static_cast<uint8_t>((bits == 8 ? TGA_GREY : TGA_TRUE_COLOR) | (rle ? TGA_RLE : 0));
    BytesStoreLe16(header + 12, static_cast<uint16_t>(width));
    BytesStoreLe16(header + 14, static_cast<uint16_t>(height));
    header[16] = static_cast<uint8_t>(bits);
    // The alpha count fills the low bits and both direction flags stay clear, meaning bottom-up
    // and left to right.
    header[17] = static_cast<uint8_t>(ImgFmtGetAlphaBitCount(format));
    bool written;
    if (rle) {
        written = ImgFileAppend(out, coded.Data(), coded.Count());
    } else {
        uint8_t* pixels = ImgFileGrow(out, raw);
        written = pixels != nullptr;
        const size_t rowBytes = size_t{width} * n;
        // Flips the rows to match the bottom-up order; row 0 of the file is the last row of the
        // image.
        for (uint32_t y = 0; written && y < height; ++y)
            std::memcpy(pixels + y * rowBytes, levels[0] + (height - 1 - y) * rowBytes, rowBytes);
    }
    uint8_t* footer = written ? ImgFileGrow(out, TGA_FOOTER) : nullptr;
    if (!footer) {
        out->SetCount(at);
        return false;
    }
    // The eight bytes before the signature are the two offsets. They must be 0, from ImgFileGrow,
    // for Parse to take the footer itself as the end of the pixel data.
    std::memcpy(footer + 8, TGA_SIGNATURE, sizeof TGA_SIGNATURE);
    return true;
}
