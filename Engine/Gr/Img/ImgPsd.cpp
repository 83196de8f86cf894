// PSD files: flat 8-bit greyscale and RGB images, raw or run-length (the
// merged image after the file's sections); written raw.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFileInt.h"
#include "Engine/Gr/Img/ImgFmt.h"

namespace {

// The two-byte colour mode at offset 24 is the last header field, so the first section length sits
// at offset 26.
constexpr uint32_t PSD_HEADER = 26;
constexpr unsigned PSD_MAX_CHANNELS = 56;
constexpr uint16_t PSD_GREY = 1, PSD_RGB = 3;
constexpr uint16_t PSD_COMP_RAW = 0, PSD_COMP_RLE = 1;

// Filled by Parse for reading. ImgPsdWrite sets only format and bytes. channels counts the planes
// stored in the file and can exceed bytes, in which case the surplus planes are skipped.
struct PsdInfo {
    uint32_t width, height;
    unsigned channels;
    uint32_t format;
    unsigned bytes;       // per pixel of the format
    uint16_t compression;
    uint64_t data;        // after the compression word
};

// Reads the big-endian header, walks the three sections and checks that the image data fits. On
// failure *info may be partly filled, so callers use it only after true.
bool Parse(const uint8_t* b, uint32_t size, PsdInfo* info) {
    if (size <= 25 || std::memcmp(b, "8BPS", 4) != 0 || BytesLoadBe16(b + 4) != 1)
        return false;
    const unsigned channels = BytesLoadBe16(b + 12);
    const uint16_t depth = BytesLoadBe16(b + 22), mode = BytesLoadBe16(b + 24);
    if (depth != 8 || !channels || channels > PSD_MAX_CHANNELS)
        return false;
    // Greyscale keeps only its first channel however many are stored. RGB needs three, and with
    // four or more the fourth becomes alpha and the rest are ignored.
    if (mode == PSD_GREY)
        info->format = GR_FORMAT_L_8;
    else if (mode == PSD_RGB && channels >= 3)
        info->format = channels == 3 ? GR_FORMAT_RGB_888 : GR_FORMAT_ARGB_8888;
    else
        return false;
    info->height = BytesLoadBe32(b + 14);
    info->width = BytesLoadBe32(b + 18);
    info->channels = channels;
    info->bytes = ImgFmtGetBitCount(info->format) / 8;
    // Colour-mode data, image resources, layers and masks: each a length
    // and its bytes, ending inside the file.
    uint64_t at = PSD_HEADER;
    // The position is 64-bit, so adding a length near 4 GiB cannot wrap round. With three empty
    // sections it goes 26, 30, 34, 38: the compression word is at 38 and the data at 40.
    for (unsigned section = 0; section < 3; ++section) {
        if (!ImgFileHas(size, at, 4))
            return false;
        const uint32_t length = BytesLoadBe32(b + at);
        if (!ImgFileHas(size, at + 4, length))
            return false;
        at += 4 + uint64_t{length};
    }
    if (!ImgFileHas(size, at, 2))
        return false;
    info->compression = BytesLoadBe16(b + at);
    if (info->compression != PSD_COMP_RAW && info->compression != PSD_COMP_RLE)
        return false;
    info->data = at + 2;
    if (!info->width || !info->height)
        return false;
    const uint64_t plane = uint64_t{info->width} * info->height;
    const unsigned used = channels < info->bytes ? channels : info->bytes;
    // Raw planes have a known size, and only those that will be decoded must be present.
    if (info->compression == PSD_COMP_RAW)
        return ImgFileHas(size, info->data, plane * used);
    // Here only the table of row lengths is checked: two bytes for each row of every stored
    // channel, skipped ones included. DecodeRle checks the rows themselves as it reaches them.
    return ImgFileHas(size, info->data, uint64_t{channels} * info->height * 2);
}

// Channel c of the file to its byte: red, green, blue reversed into B, G, R
// order, alpha last; grey into the only byte.
unsigned ByteOf(const PsdInfo& info, unsigned channel) {
    if (info.format == GR_FORMAT_L_8)
        return 0;
    // Channels 0, 1, 2, 3 go to bytes 2, 1, 0, 3. The mapping is its own inverse, so the writer
    // uses it as well.
    return channel < 3 ? 2 - channel : channel;
}

// One run-length row of exactly `width` bytes in exactly `count` bytes.
bool DecodeRow(const uint8_t* in, uint32_t count, uint8_t* out, uint32_t width, unsigned step) {
    // at counts coded bytes and x counts pixels; step is the distance between pixels, so the other
    // channels' bytes in between stay untouched.
    uint32_t at = 0, x = 0;
    while (at < count) {
        const uint8_t n = in[at++];
        if (n < 128) {
            const uint32_t literal = n + 1u;
            // The whole run is checked against both the coded row and the output row before a byte
            // is copied, so the loop needs no tests.
            DATA_CHECK(at + literal <= count && x + literal <= width, false, "PSD: a literal run leaves its row");
            for (uint32_t k = 0; k < literal; ++k)
                out[size_t{x++} * step] = in[at++];
        } else {
            // A control byte of 254 repeats the next byte 3 times, and 255 repeats it twice.
            const uint32_t repeat = 257u - n;
            DATA_CHECK(at < count && x + repeat <= width, false, "PSD: a repeat run leaves its row");
            const uint8_t v = in[at++];
            for (uint32_t k = 0; k < repeat; ++k)
                out[size_t{x++} * step] = v;
        }
    }
    // Runs cannot pass the width, so this catches rows that end early and would leave pixels
    // unwritten.
    DATA_CHECK(x == width, false, "PSD: a row of %u pixels, not %u", x, width);
    return true;
}

// The lengths of all rows come first, then the rows themselves, channel after channel and top to
// bottom within each.
bool DecodeRle(const uint8_t* b, uint32_t size, const PsdInfo& info, uint8_t* level) {
    const uint64_t rows = uint64_t{info.channels} * info.height;
    uint64_t at = info.data + rows * 2;
    for (uint64_t r = 0; r < rows; ++r) {
        const uint32_t count = BytesLoadBe16(b + info.data + 2 * r);
        DATA_CHECK(ImgFileHas(size, at, count), false, "PSD: row %llu passes the end of the file",
                   static_cast<unsigned long long>(r));
        // Rows are numbered through all channels: with a height of 10, row 23 is row 3 of channel
        // 2.
        const unsigned channel = static_cast<unsigned>(r / info.height);
        const uint64_t y = r % info.height;
        if (channel < info.bytes) {
            // Points at this channel's byte in the first pixel of the row; DecodeRow then steps by
            // whole pixels.
            uint8_t* out = level + y * info.width * info.bytes + ByteOf(info, channel);
            if (!DecodeRow(b + at, count, out, info.width, info.bytes))
                return false;
        }
        // Rows of skipped channels must be stepped over too, since a row's start is known only
        // from the lengths before it.
        at += count;
    }
    return true;
}

// Interleaves the separate planes into pixels. There are no bounds checks here because Parse has
// already required the planes in use to lie inside the file.
void DecodeRaw(const uint8_t* b, const PsdInfo& info, uint8_t* level) {
    const uint64_t plane = uint64_t{info.width} * info.height;
    for (unsigned c = 0; c < info.channels && c < info.bytes; ++c) {
        const uint8_t* in = b + info.data + c * plane;
        uint8_t* out = level + ByteOf(info, c);
        for (uint64_t i = 0; i < plane; ++i)
            out[i * info.bytes] = in[i];
    }
}

}  // namespace

// The outputs are written only on success. These values are what ImgPsdDecode expects to be handed
// back.
bool ImgPsdRecognise(const uint8_t* bytes, uint32_t size, uint32_t* format, uint32_t* width, uint32_t* height,
                     uint32_t* levels) {
    PsdInfo info;
    if (!Parse(bytes, size, &info))
        return false;
    *format = info.format;
    *width = info.width;
    *height = info.height;
    *levels = 1;
    return true;
}

// Parses the header again instead of keeping state from ImgPsdRecognise. levelBits[0] must have
// room for width * height pixels of the format, tightly packed.
bool ImgPsdDecode(const uint8_t* bytes, uint32_t size, uint32_t format, uint32_t width, uint32_t height,
                  uint32_t levels, uint32_t platform, uint8_t* const* levelBits) {
    ASSERT(levels == 1);
    ASSERT(platform == TARGET_PLATFORM_WIN32);
    PsdInfo info;
    DATA_CHECK(Parse(bytes, size, &info), false, "PSD: header unreadable");
    ASSERT(info.format == format && info.width == width && info.height == height);
    if (info.compression == PSD_COMP_RLE)
        return DecodeRle(bytes, size, info, levelBits[0]);
    DecodeRaw(bytes, info, levelBits[0]);
    return true;
}

bool ImgPsdWrite(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height, unsigned levelCount,
                 TArray<uint8_t>* out, uint32_t platform, uint32_t) {
    if (platform != TARGET_PLATFORM_WIN32 || !ImgFileIsSingleLevel(levelCount, width, height))
        return false;
    if (format != GR_FORMAT_ARGB_8888 && format != GR_FORMAT_RGB_888 && format != GR_FORMAT_L_8)
        return false;
    // Only format and bytes are set, which is enough because ByteOf looks at nothing but the
    // format.
    PsdInfo info;
    info.format = format;
    info.bytes = ImgFmtGetBitCount(format) / 8;
    const uint64_t plane = uint64_t{width} * height;
    // The pixels start 40 bytes in: 26 of header, 12 for three section lengths and 2 for
    // compression. Fields not stored below have to come zeroed from ImgFileGrow.
    uint8_t* file = ImgFileGrow(out, PSD_HEADER + 3 * 4 + 2 + plane * info.bytes);
    if (!file)
        return false;
    std::memcpy(file, "8BPS", 4);
    BytesStoreBe16(file + 4, 1);
    // One channel is stored per byte of the pixel, so Parse maps 1, 3 and 4 channels back to the
    // same three formats.
    BytesStoreBe16(file + 12, static_cast<uint16_t>(info.bytes));
    BytesStoreBe32(file + 14, height);
    BytesStoreBe32(file + 18, width);
    BytesStoreBe16(file + 22, 8);
    BytesStoreBe16(file + 24, format == GR_FORMAT_L_8 ? PSD_GREY : PSD_RGB);
    uint8_t* planes = file + PSD_HEADER + 3 * 4 + 2;  // three empty sections, compression 0
    // The reverse of DecodeRaw: for colour, plane 0 collects byte 2 of each pixel, which is red.
    for (unsigned c = 0; c < info.bytes; ++c) {
        const uint8_t* in = levels[0] + ByteOf(info, c);
        for (uint64_t i = 0; i < plane; ++i)
            planes[c * plane + i] = in[i * info.bytes];
    }
    return true;
}
