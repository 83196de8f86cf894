// TIFF files of one uncompressed 32-bit float sample per pixel,
// little-endian, in strips; and raw files (a level's bytes as they are).

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFileInt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

namespace {

// Recognises, decodes and writes single-level float TIFFs, and appends raw level bytes to an
// output array. Parse is the one gate for TIFF input: it reads the first directory, keeps the
// entries it needs, refuses other layouts and looks up each strip. Recognising and decoding both
// run it on the bytes they are given, so decoding copies strips without repeating the range
// checks. The writers keep no state, take a single level for one platform, and return false for
// anything else.
enum TiffTag : uint16_t {
    TIFF_WIDTH = 256,
    TIFF_HEIGHT = 257,
    TIFF_BITS_PER_SAMPLE = 258,
    TIFF_COMPRESSION = 259,
    TIFF_PHOTOMETRIC = 262,
    TIFF_STRIP_OFFSETS = 273,
    TIFF_SAMPLES_PER_PIXEL = 277,
    TIFF_ROWS_PER_STRIP = 278,
    TIFF_STRIP_BYTE_COUNTS = 279,
    TIFF_PLANAR_CONFIGURATION = 284,
    TIFF_SAMPLE_FORMAT = 339,
};
enum TiffType : uint16_t { TIFF_SHORT = 3, TIFF_LONG = 4 };
// Tag (2 bytes), type (2), count (4), then the value or an offset (4).
constexpr uint32_t TIFF_ENTRY = 12;
// 8 bytes of file header, 2 of entry count, 11 * 12 = 132 of entries and 4 of next directory
// offset make 146. An added entry has to change this and TIFF_WRITTEN_ENTRIES together.
constexpr uint32_t TIFF_WRITTEN_HEADER = 146;
constexpr uint16_t TIFF_WRITTEN_ENTRIES = 11;

// A zeroed entry has present false, which lets Parse tell an absent tag from one whose value is 0.
struct TiffEntry {
    bool present;
    uint16_t type;
    uint32_t count;
    uint32_t value;  // the value field, read by the type; an offset when count > 1
};

struct TiffInfo {
    // After a successful Parse rowsPerStrip is between 1 and height.
    uint32_t width, height, rowsPerStrip, strips;
    TiffEntry offsets;
};

// The n-th value of an entry: from the value field when there is one, else
// from the array the field points at.
bool EntryValue(const uint8_t* b, uint32_t size, const TiffEntry& e, uint32_t n, uint32_t* out) {
    // A lone value sits in the entry itself, so any index but 0 fails.
    if (e.count == 1) {
        *out = e.value;
        return n == 0;
    }
    const uint64_t unit = e.type == TIFF_SHORT ? 2 : 4;
    // The sum is formed in 64 bits, so an offset near 4 GiB can't wrap round to the start. For
    // LONG values at offset 200, n = 2 reads the 4 bytes at 208.
    if (n >= e.count || !ImgFileHas(size, e.value + unit * n, unit))
        return false;
    *out = unit == 2 ? BytesLoadLe16(b + e.value + 2 * uint64_t{n}) : BytesLoadLe32(b + e.value + 4 * uint64_t{n});
    return true;
}

// May leave info partly filled when it returns false; callers use it only after true.
bool Parse(const uint8_t* b, uint32_t size, TiffInfo* info) {
    // The 8-byte header: "II" for little-endian, the number 42, then the offset of the first
    // directory. Big-endian files, which start with "MM", are refused here.
    if (size <= 7 || b[0] != 'I' || b[1] != 'I' || BytesLoadLe16(b + 2) != 42)
        return false;
    const uint32_t ifd = BytesLoadLe32(b + 4);
    if (!ImgFileHas(size, ifd, 2))
        return false;
    // The count had to be in range before it could be used to check the entries behind it.
    const uint32_t count = BytesLoadLe16(b + ifd);
    if (!ImgFileHas(size, uint64_t{ifd} + 2, uint64_t{count} * TIFF_ENTRY))
        return false;
    TiffEntry width{}, height{}, bits{}, compression{}, samples{}, rows{}, format{}, offsets{};
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = b + ifd + 2 + TIFF_ENTRY * i;
        const uint16_t tag = BytesLoadLe16(p), type = BytesLoadLe16(p + 2);
        // An entry of another type is dropped whatever its tag, so a required tag stored that way
        // counts as absent.
        if (type != TIFF_SHORT && type != TIFF_LONG)
            continue;
        // A SHORT fills just the first two bytes of the value field; the other two are not looked
        // at.
        const TiffEntry e = {true, type, BytesLoadLe32(p + 4),
                             type == TIFF_SHORT ? BytesLoadLe16(p + 8) : BytesLoadLe32(p + 8)};
        // When a tag is repeated, the last entry wins.
        switch (tag) {
            case TIFF_WIDTH: width = e; break;
            case TIFF_HEIGHT: height = e; break;
            case TIFF_BITS_PER_SAMPLE: bits = e; break;
            case TIFF_COMPRESSION: compression = e; break;
            case TIFF_SAMPLES_PER_PIXEL: samples = e; break;
            case TIFF_ROWS_PER_STRIP: rows = e; break;
            case TIFF_SAMPLE_FORMAT: format = e; break;
            case TIFF_STRIP_OFFSETS: offsets = e; break;
            default: break;
        }
    }
    // Absent fields take TIFF's defaults: one sample, no compression.
    if (!width.present || !height.present || !width.value || !height.value || !offsets.present || !offsets.count)
        return false;
    // These two must be there, as TIFF's defaults (1 bit, unsigned integer) are not the layout
    // read here. Sample format 3 is IEEE floating point.
    if (!bits.present || bits.value != 32 || !format.present || format.value != 3)
        return false;
    if ((compression.present && compression.value != 1) || (samples.present && samples.value != 1))
        return false;
    info->width = width.value;
    info->height = height.value;
    // Rows per strip that are absent, zero or not below the height mean one strip with the whole
    // image.
    info->rowsPerStrip = rows.present && rows.value && rows.value < height.value ? rows.value : height.value;
    info->strips = (info->height + info->rowsPerStrip - 1) / info->rowsPerStrip;
    info->offsets = offsets;
    // Every row lies in a strip inside the file: strips that are missing or
    // cut short make the file corrupt.
    if (offsets.count < info->strips)
        return false;
    const uint64_t rowBytes = uint64_t{info->width} * 4;
    for (uint32_t s = 0; s < info->strips; ++s) {
        uint32_t offset;
        // The last strip may be shorter: 10 rows at 4 per strip give strips of 4, 4 and 2 rows.
        const uint32_t stripRows = info->height - s * info->rowsPerStrip < info->rowsPerStrip
                                       ? info->height - s * info->rowsPerStrip
                                       : info->rowsPerStrip;
        if (!EntryValue(b, size, offsets, s, &offset) || !ImgFileHas(size, offset, rowBytes * stripRows))
            return false;
    }
    return true;
}

}  // namespace

// The outputs are written only on success.
bool ImgTiffRecognise(const uint8_t* bytes, uint32_t size, uint32_t* format, uint32_t* width, uint32_t* height,
                      uint32_t* levels) {
    TiffInfo info;
    if (!Parse(bytes, size, &info))
        return false;
    *format = GR_FORMAT_R_32F;
    *width = info.width;
    *height = info.height;
    *levels = 1;
    return true;
}

bool ImgTiffDecode(const uint8_t* bytes, uint32_t size, uint32_t format, uint32_t width, uint32_t height,
                   uint32_t levels, uint32_t platform, uint8_t* const* levelBits) {
    ASSERT(levels == 1);
    ASSERT(platform == TARGET_PLATFORM_WIN32);
    TiffInfo info;
    // Nothing is kept from recognition, so the directory is parsed again to get the strip offsets.
    DATA_CHECK(Parse(bytes, size, &info), false, "TIFF: directory unreadable");
    // The output is laid out by the caller's width and height, so they have to agree with the
    // file's.
    ASSERT(format == GR_FORMAT_R_32F && info.width == width && info.height == height);
    const size_t rowBytes = size_t{width} * 4;
    uint8_t* out = levelBits[0];
    for (uint32_t s = 0, y = 0; s < info.strips; ++s) {
        uint32_t offset = 0;
        // The result can be ignored: Parse has already fetched this same value for each strip.
        EntryValue(bytes, size, info.offsets, s, &offset);
        const uint32_t rows = height - y < info.rowsPerStrip ? height - y : info.rowsPerStrip;
        // Rows are packed without padding in the file and in the level, so a strip goes over in
        // one copy.
        std::memcpy(out + size_t{y} * rowBytes, bytes + offset, rows * rowBytes);
        y += rows;
    }
    return true;
}

// A fixed 146-byte header: the directory of 11 entries, all 32-bit with one
// value, in tag order, then the pixels as one strip.
bool ImgTiffWrite(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height, unsigned levelCount,
                  TArray<uint8_t>* out, uint32_t platform, uint32_t) {
    if (platform != TARGET_PLATFORM_WIN32 || format != GR_FORMAT_R_32F ||
        !ImgFileIsSingleLevel(levelCount, width, height))
        return false;
    const uint64_t pixels = uint64_t{width} * height * 4;
    // The strip byte count is stored as a 32-bit field.
    if (pixels > UINT32_MAX)
        return false;
    uint8_t* file = ImgFileGrow(out, TIFF_WRITTEN_HEADER + pixels);
    if (!file)
        return false;
    file[0] = file[1] = 'I';
    BytesStoreLe16(file + 2, 42);
    BytesStoreLe32(file + 4, 8);
    BytesStoreLe16(file + 8, TIFF_WRITTEN_ENTRIES);
    // Rows per strip equal to the height declares the single strip, and its offset is the header
    // size.
    const uint32_t entries[TIFF_WRITTEN_ENTRIES][2] = {
        {TIFF_WIDTH, width},
        {TIFF_HEIGHT, height},
        {TIFF_BITS_PER_SAMPLE, 32},
        {TIFF_COMPRESSION, 1},
        {TIFF_PHOTOMETRIC, 1},
        {TIFF_STRIP_OFFSETS, TIFF_WRITTEN_HEADER},
        {TIFF_SAMPLES_PER_PIXEL, 1},
        {TIFF_ROWS_PER_STRIP, height},
        {TIFF_STRIP_BYTE_COUNTS, static_cast<uint32_t>(pixels)},
        {TIFF_PLANAR_CONFIGURATION, 1},
        {TIFF_SAMPLE_FORMAT, 3},
    };
    for (unsigned i = 0; i < TIFF_WRITTEN_ENTRIES; ++i) {
        // Entries start at 10, after the 8-byte header and the 2-byte count; entry 5 is at 10 + 60
        // = 70.
        uint8_t* p = file + 10 + TIFF_ENTRY * i;
        BytesStoreLe16(p, static_cast<uint16_t>(entries[i][0]));
        BytesStoreLe16(p + 2, TIFF_LONG);
        BytesStoreLe32(p + 4, 1);
        BytesStoreLe32(p + 8, entries[i][1]);
    }
    // The next directory offset, 0, ends the header at byte 146.
    std::memcpy(file + TIFF_WRITTEN_HEADER, levels[0], static_cast<size_t>(pixels));
    return true;
}

bool ImgRawWrite(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height, unsigned levelCount,
                 TArray<uint8_t>* out, uint32_t platform, uint32_t) {
    // The output holds no header, so format and size must reach a reader by other means.
    if (platform != TARGET_PLATFORM_WIN32 || !ImgFileIsSingleLevel(levelCount, width, height) ||
        (ImgFmtClassify(format) & IMG_FMT_PALETTED))
        return false;
    // Block formats write their whole blocks.
    const uint64_t bytes = ImgCalcFormatLevelSize(format, {width, height}, 0);
    return ImgFileAppend(out, levels[0], bytes);
}
