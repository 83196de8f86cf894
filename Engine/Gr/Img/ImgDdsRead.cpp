// The DDS reader: the 128-byte header checked field by field as its bytes
// arrive, then every face or slice and level copied straight into the
// caller's image, one level per PROGRESS.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Engine/Gr/Img/ImgDds.h"
#include "Engine/Gr/Img/ImgDecodeInt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

namespace {

// Decodes a DDS image as a resumable state machine that can stop whenever input runs out and
// continue on the next call. ImgDdsDecode gathers the header, checking fields as they arrive, and
// ReadHeader turns it into image facts and a level count. The decoder then waits until the caller
// has supplied output memory, and reads the levels of one face or slice after another, skipping
// what is not wanted between them. All progress lives in the detail record, so its counters must
// survive between calls. A failure is a lasting state, and later calls report the error again.
enum DdsState : uint32_t {
    DDS_HEADER_BYTES = 0,
    DDS_WAIT_OUTPUT = 1,
    DDS_LEVEL = 2,
    DDS_FACE_PADDING = 3,
    DDS_DONE = 4,
    DDS_FAILED = 5,
};

struct DdsDetail {
    uint32_t state;
    uint8_t header[DDS_HEADER_BYTES_TOTAL];
    uint32_t filled;
    // Moves through the end offsets used in CheckFields, so no field is tested twice however small
    // the pieces are in which the header arrives.
    uint32_t checked;  // header bytes whose fields have been checked
    // Counts for the state in hand and must be 0 whenever a new level or a skip begins.
    uint32_t position; // bytes of the current level (or padding) done
    uint32_t slice;    // face or slice
    uint32_t slices;
    // May be lowered by the caller's request and again by the caller's image; fileLevels keeps the
    // full count, so that the difference can be skipped.
    uint32_t levelCount;  // levels decoded per face or slice
    uint32_t fileLevels;  // levels the file holds per face or slice
    uint32_t skipPerSlice;
    // For cubes only: each face's share of the bytes after the counted levels.
    uint32_t extraPerFace;
    uint32_t swapUnit;
};

DdsDetail* Detail(ImgDecoder* d) { return static_cast<DdsDetail*>(d->detail); }

// The header is kept in file byte order and converted on each read. On a big-endian platform the
// bytes 00 00 00 80 load as 0x80000000 and are swapped to 128. The field's bytes must have
// arrived.
uint32_t Field(ImgDecoder* d, unsigned offset) {
    const uint32_t v = BytesLoadLe32(Detail(d)->header + offset);
    return ImgPlatformIsBigEndian(d->platform) ? __builtin_bswap32(v) : v;
}

// The state is set as well as the error returned, so that a further call cannot go on reading
// after a bad header.
uint32_t Fail(ImgDecoder* d, const char* message) {
    Detail(d)->state = DDS_FAILED;
    return ImgDecodeFail(d, message);
}

uint32_t FormatFromFourcc(uint32_t fourcc) {
    struct Code {
        uint32_t fourcc, format;
    };
    // The fourcc field can hold either four letters or a plain number, so both kinds share one
    // table. GR_FORMATS means not found.
    static constexpr Code codes[] = {
        {DdsFourcc('D', 'X', 'T', '1'), GR_FORMAT_DXT1}, {DdsFourcc('D', 'X', 'T', '2'), GR_FORMAT_DXT2},
        {DdsFourcc('D', 'X', 'T', '3'), GR_FORMAT_DXT3}, {DdsFourcc('D', 'X', 'T', '4'), GR_FORMAT_DXT4},
        {DdsFourcc('D', 'X', 'T', '5'), GR_FORMAT_DXT5}, {DdsFourcc('D', 'X', 'T', 'A'), GR_FORMAT_DXTA},
        {DdsFourcc('D', 'X', 'T', 'L'), GR_FORMAT_DXTL}, {DdsFourcc('D', 'X', 'T', 'N'), GR_FORMAT_DXTN},
        {DdsFourcc('A', 'T', 'I', '2'), GR_FORMAT_3DC},  {111, GR_FORMAT_R_16F},
        {114, GR_FORMAT_R_32F},                          {31, GR_FORMAT_ARGB_2101010},
        {113, GR_FORMAT_ARGB_16161616F},
    };
    for (const Code& c : codes) {
        if (c.fourcc == fourcc)
            return c.format;
    }
    return GR_FORMATS;
}

// Checks the fields whose bytes have arrived, in file order.
uint32_t CheckFields(ImgDecoder* d) {
    DdsDetail* t = Detail(d);
    // True once the field's last byte is in and only until checked moves past it. The end offsets
    // must therefore rise from one test to the next.
    auto have = [t](unsigned end) { return t->filled >= end && t->checked < end; };
    if (have(8)) {
        const uint32_t size = Field(d, DDS_OFFSET_HEADER_SIZE);
        // A size of 120 is accepted too, but level data is still taken from byte 128.
        if (size < 124 && size != 120)
            return Fail(d, "invalid header size");
        t->checked = 8;
    }
    if (have(12)) {
        if ((Field(d, DDS_OFFSET_FLAGS) & DDS_HEADER_REQUIRED) != DDS_HEADER_REQUIRED)
            return Fail(d, "header flags missing height, width, or pixel format");
        t->checked = 12;
    }
    if (have(80)) {
        if (Field(d, DDS_OFFSET_PF_SIZE) != 32)
            return Fail(d, "invalid format size");
        t->checked = 80;
    }
    if (have(88)) {
        const bool hasFourcc = Field(d, DDS_OFFSET_PF_FLAGS) & DDS_PF_FOURCC;
        // Tested both ways: the bit without a code and a code without the bit are both refused.
        if (hasFourcc != (Field(d, DDS_OFFSET_FOURCC) != 0))
            return Fail(d, "flags has FOURCC bit set, but fourcc value is none");
        t->checked = 88;
    }
    if (have(DDS_HEADER_BYTES_TOTAL)) {
        const uint32_t caps2 = Field(d, DDS_OFFSET_CAPS2);
        // Cubes are read as exactly six faces, so a partial cube would put later faces in the
        // wrong place.
        if ((caps2 & DDS_CAPS2_CUBEMAP) && (caps2 & DDS_CAPS2_ALL_FACES) != DDS_CAPS2_ALL_FACES)
            return Fail(d, "cube map declared without all faces");
        t->checked = DDS_HEADER_BYTES_TOTAL;
    }
    // PROGRESS here only means that no fault was found so far, not that the header is complete.
    return IMG_DECODE_PROGRESS;
}

uint32_t FormatFromHeader(ImgDecoder* d, uint32_t* format) {
    const uint32_t pfFlags = Field(d, DDS_OFFSET_PF_FLAGS);
    const uint32_t bitCount = Field(d, DDS_OFFSET_BIT_COUNT);
    const ImgFmtMasks masks = {Field(d, DDS_OFFSET_B_MASK), Field(d, DDS_OFFSET_G_MASK), Field(d, DDS_OFFSET_R_MASK),
                               Field(d, DDS_OFFSET_A_MASK)};
    // The fourcc takes precedence; masks and bit count are ignored when it is present.
    if (pfFlags & DDS_PF_FOURCC) {
        *format = FormatFromFourcc(Field(d, DDS_OFFSET_FOURCC));
        return *format == GR_FORMATS ? Fail(d, "unknown DDS fourCC") : IMG_DECODE_PROGRESS;
    }
    if (pfFlags & DDS_PF_DUDV) {
        if (bitCount != 16 || masks.r != 0xff || masks.g != 0xff00)
            return Fail(d, "invalid dUdV format");
        *format = GR_FORMAT_VU_88;
        return IMG_DECODE_PROGRESS;
    }
    *format = ImgFmtFindByMasks(masks, pfFlags & DDS_PF_LUMINANCE);
    // The colour masks are the same with or without an unused fourth byte, so only the bit count
    // tells the 24-bit and 32-bit layouts apart. This has to precede the bit count comparison
    // below.
    if (*format == GR_FORMAT_RGB_888 && bitCount == 32)
        *format = GR_FORMAT_XRGB_8888;
    if (*format == GR_FORMATS)
        return Fail(d, "invalid image format from masks");
    // The masks and the bit count must describe the same pixel size.
    if (ImgFmtGetBitCount(*format) != bitCount)
        return Fail(d, "bit count disagrees with the masks");
    return IMG_DECODE_PROGRESS;
}

// Reads the header facts; counts the levels the file holds.
uint32_t ReadHeader(ImgDecoder* d) {
    DdsDetail* t = Detail(d);
    uint32_t format = GR_FORMATS;
    if (FormatFromHeader(d, &format) != IMG_DECODE_PROGRESS)
        return IMG_DECODE_ERROR;
    const uint32_t headerFlags = Field(d, DDS_OFFSET_FLAGS);
    const uint32_t caps2 = Field(d, DDS_OFFSET_CAPS2);
    d->format = format;
    d->height = Field(d, DDS_OFFSET_HEIGHT);
    d->width = Field(d, DDS_OFFSET_WIDTH);
    d->depth = 1;
    d->type = IMG_TYPE_2D;
    t->slices = 1;
    if (caps2 & DDS_CAPS2_CUBEMAP) {
        d->type = IMG_TYPE_CUBE;
        t->slices = 6;
    } else if (caps2 & DDS_CAPS2_VOLUME) {
        d->type = IMG_TYPE_VOLUME;
        d->depth = Field(d, DDS_OFFSET_DEPTH);
        if (ImgFmtClassify(format) & IMG_FMT_COMPRESSED)
            return Fail(d, "compressed volume textures are not supported");
        t->slices = d->depth;
    }
    if (ImgFmtClassify(format) & IMG_FMT_PALETTED)
        return Fail(d, "invalid image format");
    // Runs before any level size is computed from the header's width, height and depth.
    if (const char* bad = ImgDecodeCheckSize(d, format, d->width, d->height, d->depth, t->slices))
        return Fail(d, bad);
    for (unsigned bit = 0; bit < 4; ++bit) {
        // The four header bits map in order onto four neighbouring texture flags, and flags
        // already set in d are kept.
        if (headerFlags & (DDS_FLAG_TEXTURE_FIRST << bit))
            d->flags |= IMG_TEXTURE_FLAG_U << bit;
    }

    const Coord2u block = ImgFmtGetBlockSize(format);
    d->blockWidth = block.x;
    d->blockHeight = block.y;
    d->blockBytes = ImgFmtGetBlockBytes(format);
    d->bitsPerPixel = ImgFmtGetBitCount(format);
    // The level count comes from the file size, not from the header.
    const uint64_t available = d->fileSize > DDS_HEADER_BYTES_TOTAL ? d->fileSize - DDS_HEADER_BYTES_TOTAL : 0;
    const unsigned full = ImgCalcFormatLevelCount(format, {d->width, d->height});
    uint64_t total = 0;
    unsigned count = 0;
    // Level 0 counts whatever its size (an image smaller than one block is
    // one block); smaller levels while they are a block wide or high.
    while (count < full && (!count || (d->width >> count) >= block.x || (d->height >> count) >= block.y)) {
        // A level counts only if the file has it for all faces or slices. An 8 by 8 DXT1 image
        // needs 32 bytes for level 0, so a 160-byte file holds that level and the 4 by 4 one is
        // left out.
        const uint64_t bytes = ImgCalcFormatLevelSize(format, {d->width, d->height}, count) * t->slices;
        if (total + bytes > available)
            break;
        total += bytes;
        ++count;
    }
    if (!count)
        return Fail(d, "DDS file holds no whole level");
    t->levelCount = count;
    t->fileLevels = count;
    // A nonzero levels value on entry is the caller's limit. It is then overwritten with the
    // number that will be decoded.
    if (d->levels && d->levels < count)
        t->levelCount = d->levels;
    d->levels = t->levelCount;
    // Levels smaller than a block are not counted, yet a file may store them after each face. For
    // a 4 by 4 DXT1 cube with 144 data bytes, level 0 takes 48 and the other 96 give 16 to skip
    // per face.
    t->extraPerFace = d->type == IMG_TYPE_CUBE ? static_cast<uint32_t>((available - total) / 6) : 0;
    t->swapUnit = 1;
    // Uncompressed pixels are swapped as whole units of 2 or 4 bytes and single bytes need
    // nothing; other sizes are refused. Compressed data keeps a unit of 1 and is not swapped.
    if (ImgPlatformIsBigEndian(d->platform) && !(ImgFmtClassify(format) & IMG_FMT_COMPRESSED)) {
        if (d->bitsPerPixel == 32 || d->bitsPerPixel == 16)
            t->swapUnit = d->bitsPerPixel / 8;
        else if (d->bitsPerPixel != 8)
            return Fail(d, "Invalid bit count");
    }
    return IMG_DECODE_PROGRESS;
}

// The type decides what bits points at: one list of level pointers for a 2D image, or an array of
// such lists, one per face or slice.
uint8_t* OutputLevel(ImgDecoder* d, uint32_t slice, uint32_t level) {
    if (d->type == IMG_TYPE_2D)
        return static_cast<ImgBits>(d->bits)[level];
    return static_cast<ImgBits*>(d->bits)[slice][level];
}

// The levels the caller's image holds, per face or slice.
unsigned OutputLevels(ImgDecoder* d) {
    if (d->type == IMG_TYPE_2D)
        return ImgMemCountLevels(static_cast<ImgBits>(d->bits));
    // Only the first face or slice is counted, so the others must hold at least as many levels.
    return ImgMemCountLevels(static_cast<ImgBits*>(d->bits)[0]);
}

// Reverses each unit in place: 1 2 3 4 becomes 4 3 2 1 with a unit of 4, and 2 1 4 3 with a unit
// of 2. A tail shorter than a unit is left alone.
void Swap(uint8_t* p, uint32_t bytes, uint32_t unit) {
    for (uint32_t i = 0; i + unit <= bytes; i += unit) {
        for (uint32_t a = 0, b = unit - 1; a < b; ++a, --b) {
            const uint8_t x = p[i + a];
            p[i + a] = p[i + b];
            p[i + b] = x;
        }
    }
}

}  // namespace

uint32_t ImgDdsDecode(ImgDecoder* d) {
    if (!d->detail) {
        auto* detail = static_cast<DdsDetail*>(ImgDecodeAlloc(sizeof(DdsDetail)));
        // Zero is also the first state, so clearing the record starts the machine and resets all
        // counters.
        std::memset(detail, 0, sizeof *detail);
        d->detail = detail;
    }
    DdsDetail* t = Detail(d);
    for (;;) {
        switch (t->state) {
            case DDS_HEADER_BYTES: {
                while (t->filled < DDS_HEADER_BYTES_TOTAL) {
                    const uint32_t before = t->filled;
                    uint32_t done = 0;
                    // The signature's 4 bytes are asked for first, then the rest of the header,
                    // never beyond it, because level bytes go straight to the image.
                    const uint32_t want = t->filled < 4 ? 4 - t->filled : DDS_HEADER_BYTES_TOTAL - t->filled;
                    ImgDecodeReadBytes(d, t->header + t->filled, want, &done);
                    t->filled += done;
                    if (CheckFields(d) == IMG_DECODE_ERROR)
                        return IMG_DECODE_ERROR;
                    // More data is requested only when a read brought nothing; after a partial
                    // read the loop tries again.
                    if (t->filled == before)
                        return IMG_DECODE_NEED_DATA;
                }
                if (Field(d, 0) != DDS_MAGIC)
                    return Fail(d, "invalid DDS file signature");
                if (ReadHeader(d) == IMG_DECODE_ERROR)
                    return IMG_DECODE_ERROR;
                t->state = DDS_WAIT_OUTPUT;
                break;
            }
            case DDS_WAIT_OUTPUT:
                // The caller learns size, format and levels from d, sets bits and calls again.
                // Until then each call returns here without consuming input.
                if (!d->bits)
                    return IMG_DECODE_HEADER;
                // Never more levels than the caller's image holds.
                if (OutputLevels(d) < t->levelCount)
                    t->levelCount = OutputLevels(d);
                d->levels = t->levelCount;
                // Per face or slice: the levels not decoded, then a cube
                // face's share of the bytes after the counted levels.
                t->skipPerSlice = t->extraPerFace;
                // With five levels in the file and three decoded, the sizes of levels 3 and 4 are
                // added, so that the next face or slice starts at its own level 0.
                for (unsigned level = t->levelCount; level < t->fileLevels; ++level)
                    t->skipPerSlice += static_cast<uint32_t>(
                        ImgCalcFormatLevelSize(d->format, {d->width, d->height}, level));
                d->level = 0;
                t->slice = 0;
                t->position = 0;
                t->state = DDS_LEVEL;
                break;
            case DDS_LEVEL: {
                const uint32_t bytes = static_cast<uint32_t>(
                    ImgCalcFormatLevelSize(d->format, {d->width, d->height}, d->level));
                uint8_t* out = OutputLevel(d, t->slice, d->level);
                // A level may arrive over several calls, with position recording how much is in
                // place. The caller must therefore leave the output memory where it is until the
                // level is finished.
                if (!ImgDecodeReadBytes(d, out, bytes, &t->position))
                    return IMG_DECODE_NEED_DATA;
                // Done only once the whole level is there; swapping after each partial read would
                // turn earlier bytes back again.
                if (t->swapUnit > 1)
                    Swap(out, bytes, t->swapUnit);
                t->position = 0;
                const bool lastLevel = d->level + 1 == t->levelCount;
                const bool lastSlice = t->slice + 1 == t->slices;
                if (!lastLevel) {
                    ++d->level;
                } else if (lastSlice) {
                    // Nothing after the last level is read, so trailing bytes of the file are left
                    // alone.
                    t->state = DDS_DONE;
                } else {
                    // Levels past the ones decoded, then the face's padding.
                    t->state = DDS_FACE_PADDING;
                }
                return lastLevel && lastSlice ? IMG_DECODE_DONE : IMG_DECODE_PROGRESS;
            }
            case DDS_FACE_PADDING:
                // Reached only between faces or slices, never for a 2D image, which has a single
                // slice. The skip can also be interrupted and resumed through position.
                if (!ImgDecodeSkipBytes(d, t->skipPerSlice, &t->position))
                    return IMG_DECODE_NEED_DATA;
                t->position = 0;
                ++t->slice;
                d->level = 0;
                t->state = DDS_LEVEL;
                break;
            case DDS_DONE:
                return IMG_DECODE_DONE;
            case DDS_FAILED:
                return IMG_DECODE_ERROR;
            default:
                ASSERT_NO_VALID_CASE(t->state);
                return IMG_DECODE_ERROR;
        }
    }
}

// Releases only the reader's own state; the image memory belongs to the caller.
void ImgDdsFree(ImgDecoder* d) { ImgDecodeRelease(d->detail); }
