// PCX files (8 bits per plane: three planes of RGB or one of grey) and DCX
// files, whose pages are PCX files forming a mipmap chain.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFileInt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

namespace {

constexpr uint32_t PCX_HEADER = 128;
constexpr uint8_t PCX_RUN = 0xc0;        // a count byte: 0xc0 | count
// All six low bits are set, so this is also the mask that takes the count out of a count byte.
constexpr uint8_t PCX_MAX_RUN = 63;
constexpr uint8_t PCX_PALETTE_MARKER = 12;
constexpr uint32_t DCX_MAGIC = 0x3ade68b1;
constexpr uint32_t DCX_MAX_PAGES = 1024;

struct PcxInfo {
    uint32_t width, height;
    unsigned planes;
    uint32_t format;
};

// Checks the header alone and fills info only on success. DCX pages pass through here too, with
// size being the page's own length.
bool Parse(const uint8_t* b, uint64_t size, PcxInfo* info) {
    if (size < PCX_HEADER || b[0] != 10 || b[1] <= 4 || b[2] != 1 || b[3] != 8)
        return false;
    // The corners are inclusive: xmin = 0 and xmax = 255 make a width of 256.
    const uint32_t xmin = BytesLoadLe16(b + 4), ymin = BytesLoadLe16(b + 6);
    const uint32_t xmax = BytesLoadLe16(b + 8), ymax = BytesLoadLe16(b + 10);
    if (xmax < xmin || ymax < ymin || b[64] != 0)
        return false;
    const unsigned planes = b[65];
    const uint32_t width = xmax - xmin + 1, height = ymax - ymin + 1;
    const uint32_t paletteType = BytesLoadLe16(b + 68);
    // Bytes per line must equal the width, so files with padded lines are refused. DecodePixels
    // depends on this, as it takes a line to be width * planes bytes.
    if ((planes != 1 && planes != 3) || BytesLoadLe16(b + 66) != width || (paletteType != 1 && paletteType != 2))
        return false;
    // One plane with a colour palette is paletted: not read.
    if (planes == 1 && paletteType != 2)
        return false;
    // Asks for at least one coded byte per line of each plane: three planes of 100 lines need 128
    // + 300 bytes.
    if (size < PCX_HEADER + uint64_t{planes} * height)
        return false;
    *info = {width, height, planes, planes == 3 ? GR_FORMAT_RGB_888 : GR_FORMAT_L_8};
    return true;
}

// Scan lines hold the planes one after another (red, green, blue), bytes
// stored blue, green, red in memory. A run may go on into the next line but
// never past the image; coding that ends early is a corrupt file.
bool DecodePixels(const uint8_t* b, uint64_t size, const PcxInfo& info, uint8_t* level) {
    // Counted in 64 bits: 65536 x 65536 in three planes is about 12.9 thousand million bytes.
    const uint64_t line = uint64_t{info.width} * info.planes;
    const uint64_t total = line * info.height;
    uint64_t at = PCX_HEADER, k = 0;
    // Turns the running index k of the file's planar order into a place among interleaved pixels.
    // With width 4 and three planes, k = 13 is row 1, red, x = 1, and lands in byte (4 + 1) * 3 +
    // 2 = 17.
    auto put = [&](uint8_t v) {
        const uint64_t row = k / line, inLine = k % line;
        const uint64_t plane = inLine / info.width, x = inLine % info.width;
        const uint64_t byte = info.planes == 3 ? 2 - plane : 0;
        level[(row * info.width + x) * info.planes + byte] = v;
        ++k;
    };
    // Ends as soon as the image is full, so a palette after the pixels is never read as coding.
    while (k < total) {
        DATA_CHECK(at < size, false, "PCX: coding ends %llu pixels early", static_cast<unsigned long long>(total - k));
        const uint8_t c = b[at++];
        if (c < PCX_RUN) {
            put(c);
            continue;
        }
        DATA_CHECK(at < size, false, "PCX: a run without its byte");
        const uint8_t v = b[at++];
        // A count of 0 writes nothing, but its two bytes are consumed, so the outer loop still
        // moves on.
        for (unsigned n = c & PCX_MAX_RUN; n && k < total; --n)
            put(v);
    }
    return true;
}

// Runs of up to 63 within one plane's line; a single byte of 192 or more is
// a run of 1.
bool CodePlaneLine(const uint8_t* row, uint32_t width, unsigned step, TArray<uint8_t>* out) {
    uint32_t x = 0;
    while (x < width) {
        // step is the distance between two samples of the same plane: 3 for RGB, 1 for grey.
        const uint8_t v = row[size_t{x} * step];
        uint32_t n = 1;
        // The count has six bits, so 100 equal bytes become a run of 63 and one of 37. Stopping at
        // the width keeps runs from crossing into the next plane.
        while (x + n < width && n < PCX_MAX_RUN && row[size_t{x + n} * step] == v)
            ++n;
        // A lone 200 written as it is would read back as a count byte, so it is coded as 0xc1,
        // 0xc8. A lone byte below 192 takes one byte.
        if (n > 1 || v >= PCX_RUN) {
            const uint8_t pair[2] = {static_cast<uint8_t>(PCX_RUN | n), v};
            if (!ImgFileAppend(out, pair, 2))
                return false;
        } else if (!ImgFileAppend(out, &v, 1)) {
            return false;
        }
        x += n;
    }
    return true;
}

// Appends one whole PCX file to whatever out already holds, which lets ImgDcxWrite call it once
// per level. If coding fails, out is cut back to its earlier count.
bool WritePage(const uint8_t* level, uint32_t format, uint32_t width, uint32_t height, TArray<uint8_t>* out) {
    ASSERTMSG(format != GR_FORMAT_P_8, "format != GR_FORMAT_P_8");
    // Bytes per line is a 16-bit field, so a width of 65536 would be stored as 0.
    if ((format != GR_FORMAT_RGB_888 && format != GR_FORMAT_L_8) || !width || !height || width > 0xffff ||
        height > 0xffff)
        return false;
    const unsigned planes = format == GR_FORMAT_RGB_888 ? 3 : 1;
    const unsigned at = out->Count();
    uint8_t* h = ImgFileGrow(out, PCX_HEADER);
    if (!h)
        return false;
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    // Stores the inclusive last column, to which Parse adds 1 again.
    BytesStoreLe16(h + 8, static_cast<uint16_t>(width - 1));
    BytesStoreLe16(h + 10, static_cast<uint16_t>(height - 1));
    BytesStoreLe16(h + 12, 72);
    BytesStoreLe16(h + 14, 72);
    if (planes == 1) {
        for (unsigned i = 0; i < 16; ++i)
            h[16 + 3 * i] = h[17 + 3 * i] = h[18 + 3 * i] = static_cast<uint8_t>(i);
    }
    h[65] = static_cast<uint8_t>(planes);
    BytesStoreLe16(h + 66, static_cast<uint16_t>(width));
    // Grey must be marked 2, since Parse refuses a single plane marked 1.
    BytesStoreLe16(h + 68, planes == 1 ? 2 : 1);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = level + size_t{y} * width * planes;
        for (unsigned p = 0; p < planes; ++p) {
            // The file wants red first while memory has blue first, so plane 0 starts at byte 2 of
            // each pixel.
            if (!CodePlaneLine(row + (planes == 3 ? 2 - p : 0), width, planes, out)) {
                out->SetCount(at);
                return false;
            }
        }
    }
    // Entry i of the closing palette is the grey i, so a reader that looks values up in it gets
    // the same greys. DecodePixels does not use it.
    if (planes == 1) {
        uint8_t* palette = ImgFileGrow(out, 1 + 768);
        if (!palette) {
            out->SetCount(at);
            return false;
        }
        palette[0] = PCX_PALETTE_MARKER;
        for (unsigned i = 0; i < 256; ++i)
            palette[1 + 3 * i] = palette[2 + 3 * i] = palette[3 + 3 * i] = static_cast<uint8_t>(i);
    }
    return true;
}

// --- DCX ----------------------------------------------------------------------

struct DcxPage {
    // Both count from the start of the DCX file; end is one past the page's last byte.
    uint32_t offset, end;
    PcxInfo info;
};

// The page table and each page's header; pages halve from the first, and
// there are no more of them than the first page's full chain.
bool ParseDcx(const uint8_t* b, uint32_t size, DcxPage* pages, uint32_t* count) {
    if (size < 8 || BytesLoadLe32(b) != DCX_MAGIC)
        return false;
    uint32_t n = 0;
    // The table ends at a zero offset, or without one when all 1024 entries are used.
    while (n < DCX_MAX_PAGES) {
        if (!ImgFileHas(size, 4 + 4 * uint64_t{n}, 4))
            return false;
        const uint32_t offset = BytesLoadLe32(b + 4 + 4 * n);
        if (!offset)
            break;
        pages[n++].offset = offset;
    }
    if (!n)
        return false;
    // The zero entry counts as part of the table: 3 pages give 4 + 4 * 4 = 20 bytes, and 1024
    // pages give 4100.
    const uint64_t tableEnd = 4 + 4 * uint64_t{n < DCX_MAX_PAGES ? n + 1 : n};
    for (uint32_t i = 0; i < n; ++i) {
        // A page runs up to the next one's offset, so offsets must strictly rise. That also keeps
        // the length passed to Parse from being zero or wrapping below it.
        const uint32_t end = i + 1 < n ? pages[i + 1].offset : size;
        if (pages[i].offset < tableEnd || end <= pages[i].offset || end > size)
            return false;
        pages[i].end = end;
        if (!Parse(b + pages[i].offset, end - pages[i].offset, &pages[i].info))
            return false;
        if (i) {
            const PcxInfo& prev = pages[i - 1].info;
            const uint32_t w = prev.width >> 1 ? prev.width >> 1 : 1, h = prev.height >> 1 ? prev.height >> 1 : 1;
            if (pages[i].info.format != prev.format || pages[i].info.width != w || pages[i].info.height != h)
                return false;
        }
    }
    // Halving leaves 1 x 1 at 1 x 1, so the size check above would accept endless further pages of
    // that size.
    if (n > ImgCalcFormatLevelCount(pages[0].info.format, {pages[0].info.width, pages[0].info.height}))
        return false;
    *count = n;
    return true;
}

}  // namespace

// Looks at the header only; damaged pixel coding first shows in ImgPcxDecode. The outputs are left
// alone on failure.
bool ImgPcxRecognise(const uint8_t* bytes, uint32_t size, uint32_t* format, uint32_t* width, uint32_t* height,
                     uint32_t* levels) {
    PcxInfo info;
    if (!Parse(bytes, size, &info))
        return false;
    *format = info.format;
    *width = info.width;
    *height = info.height;
    *levels = 1;
    return true;
}

bool ImgPcxDecode(const uint8_t* bytes, uint32_t size, uint32_t format, uint32_t width, uint32_t height,
                  uint32_t levels, uint32_t platform, uint8_t* const* levelBits) {
    ASSERT(levels == 1);
    ASSERT(platform == TARGET_PLATFORM_WIN32);
    PcxInfo info;
    DATA_CHECK(Parse(bytes, size, &info), false, "PCX: header unreadable");
    // The header is parsed afresh, and the caller must pass the same values that ImgPcxRecognise
    // reports for these bytes.
    ASSERT(info.format == format && info.width == width && info.height == height);
    return DecodePixels(bytes, size, info, levelBits[0]);
}

bool ImgPcxWrite(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height, unsigned levelCount,
                 TArray<uint8_t>* out, uint32_t platform, uint32_t) {
    if (platform != TARGET_PLATFORM_WIN32 || !ImgFileIsSingleLevel(levelCount, width, height))
        return false;
    return WritePage(levels[0], format, width, height, out);
}

bool ImgDcxRecognise(const uint8_t* bytes, uint32_t size, uint32_t* format, uint32_t* width, uint32_t* height,
                     uint32_t* levels) {
    // The array takes 24 bytes a page, about 24 KB of stack.
    DcxPage pages[DCX_MAX_PAGES];
    uint32_t count;
    if (!ParseDcx(bytes, size, pages, &count))
        return false;
    *format = pages[0].info.format;
    *width = pages[0].info.width;
    *height = pages[0].info.height;
    *levels = count;
    return true;
}

bool ImgDcxDecode(const uint8_t* bytes, uint32_t size, uint32_t format, uint32_t width, uint32_t height,
                  uint32_t levels, uint32_t platform, uint8_t* const* levelBits) {
    ASSERT(platform == TARGET_PLATFORM_WIN32);
    DcxPage pages[DCX_MAX_PAGES];
    uint32_t count;
    DATA_CHECK(ParseDcx(bytes, size, pages, &count), false, "DCX: page table unreadable");
    ASSERT(count == levels && pages[0].info.format == format && pages[0].info.width == width &&
           pages[0].info.height == height);
    // Levels are decoded in order, so a failure leaves the earlier ones already written.
    for (uint32_t i = 0; i < count; ++i) {
        if (!DecodePixels(bytes + pages[i].offset, pages[i].end - pages[i].offset, pages[i].info, levelBits[i]))
            return false;
    }
    return true;
}

bool ImgDcxWrite(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height, unsigned levelCount,
                 TArray<uint8_t>* out, uint32_t platform, uint32_t) {
    if (platform != TARGET_PLATFORM_WIN32 || !levelCount || levelCount > DCX_MAX_PAGES || !width || !height)
        return false;
    // Tested before WritePage can assert on a paletted format; here that is a plain refusal with
    // nothing appended.
    if (format != GR_FORMAT_RGB_888 && format != GR_FORMAT_L_8)
        return false;
    const unsigned at = out->Count();
    // Leaves room for the ending entry unless all 1024 are in use, matching tableEnd in ParseDcx.
    const uint32_t tableBytes = 4 + 4 * (levelCount < DCX_MAX_PAGES ? levelCount + 1 : levelCount);
    if (!ImgFileGrow(out, tableBytes))
        return false;
    BytesStoreLe32(out->Data() + at, DCX_MAGIC);
    for (unsigned i = 0; i < levelCount; ++i) {
        // Taken before the page is appended, so the count is where the page will start.
        // Subtracting at makes it relative to this file even if out held bytes before. Data() is
        // fetched anew each time because appending may move the storage.
        BytesStoreLe32(out->Data() + at + 4 + 4 * i, out->Count() - at);
        if (!WritePage(levels[i], format, width, height, out)) {
            // Drops the table and the pages already written as well, not just the failed one.
            out->SetCount(at);
            return false;
        }
        width = width >> 1 ? width >> 1 : 1;
        height = height >> 1 ? height >> 1 : 1;
    }
    return true;
}
