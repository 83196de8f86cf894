// The decoding front: recognition of the file type, the input reader and the
// whole-file reader of the common formats.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Gr/Img/ImgDds.h"
#include "Engine/Gr/Img/ImgDecodeInt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

namespace {


// Reads the first four bytes of a file to pick its reader, puts them back, and sends this and
// later calls to that reader. TTEX and DDS are decoded by their own entry points; any other file
// is gathered whole in memory and offered to the registered readers in turn. Progress lives in the
// decoder record, so a call that runs out of input can be repeated with more bytes. Input passes
// through three layers: pushed-back bytes and raw input at the bottom, fixed fields above them,
// and bit or byte streams built on those fields.
enum ImgOtherState : uint32_t {
    OTHER_GATHERING = 0,
    OTHER_HEADER = 1,
    OTHER_FINISHED = 3,
    OTHER_FAILED = 4,
};

// Owns the gathered file, which ImgDecodeFree releases. The reader and level count are valid only
// from OTHER_HEADER on.
struct ImgOtherDetail {
    uint8_t* file;
    uint32_t state;
    uint32_t filled;
    const ImgFileReader* reader;
    uint32_t levels;  // what the file holds, as its reader recognised it
};

// Points at the table given to ImgDecodeSetFileReaders without copying it, so the table must
// outlive every decode.
constinit const ImgFileReader* s_readers = nullptr;
constinit unsigned s_readerCount = 0;

// A 2-byte field must be swapped within its low half: 0x1234 gives 0x3412, where a 32-bit swap
// would give 0x34120000.
uint32_t Swap(uint32_t v, unsigned bytes) {
    return bytes == 2 ? static_cast<uint32_t>(__builtin_bswap16(static_cast<uint16_t>(v))) : __builtin_bswap32(v);
}

// Pushed-back bytes go first and do not raise consumed, since they were counted when first taken
// from the input.
bool TakeByte(ImgDecoder* d, uint8_t* byte) {
    ImgDecodeReader& r = d->reader;
    if (r.pushbackCount) {
        *byte = static_cast<uint8_t>(r.pushback);
        r.pushback >>= 8;
        --r.pushbackCount;
        return true;
    }
    if (!d->inAvail)
        return false;
    *byte = *d->in++;
    --d->inAvail;
    ++d->consumed;
    return true;
}

uint32_t DecodeOther(ImgDecoder* d) {
    auto* detail = static_cast<ImgOtherDetail*>(d->detail);
    switch (detail->state) {
        case OTHER_GATHERING: {
            while (detail->filled < d->fileSize) {
                uint8_t byte;
                if (!TakeByte(d, &byte))
                    return IMG_DECODE_NEED_DATA;
                // Copy runs straight from the input where possible.
                detail->file[detail->filled++] = byte;
                // Limited to what the file still lacks, so bytes after its end stay in the
                // caller's input.
                const uint32_t run = d->inAvail < d->fileSize - detail->filled ? d->inAvail : d->fileSize - detail->filled;
                // A bulk copy has to wait until pushback is empty. The four bytes put back by
                // Recognise therefore pass one at a time, and the copy starts after the fourth;
                // earlier, it would place later bytes ahead of them.
                if (run && !d->reader.pushbackCount) {
                    std::memcpy(detail->file + detail->filled, d->in, run);
                    d->in += run;
                    d->inAvail -= run;
                    d->consumed += run;
                    detail->filled += run;
                }
            }
            for (unsigned i = 0; i < s_readerCount; ++i) {
                // Starting values that ImgDecodeCheckSize refuses, so a reader that accepts a file
                // without filling in its format or sides ends in an error.
                uint32_t format = GR_FORMATS, width = 0, height = 0, levels = 0;
                // The first reader to accept decides: if the size check then fails, no later
                // reader is tried.
                if (s_readers[i].recognise(detail->file, d->fileSize, &format, &width, &height, &levels)) {
                    const char* bad = ImgDecodeCheckSize(d, format, width, height, 1, 1);
                    if (bad) {
                        detail->state = OTHER_FAILED;
                        return ImgDecodeFail(d, bad);
                    }
                    detail->reader = &s_readers[i];
                    detail->levels = levels;
                    d->format = format;
                    d->width = width;
                    d->height = height;
                    d->levels = levels;
                    detail->state = OTHER_HEADER;
                    // Goes on in the new state at once: it answers HEADER when bits is null and
                    // decodes in this same call otherwise.
                    return DecodeOther(d);
                }
            }
            detail->state = OTHER_FAILED;
            return ImgDecodeFail(d, "Unknown image file format");
        }
        case OTHER_HEADER: {
            // The state does not change here, so each call answers HEADER until the caller
            // supplies bits.
            if (!d->bits)
                return IMG_DECODE_HEADER;
            // The caller's count may be 0 (every level) or differ from what
            // the file holds: the reader decodes the file's own levels, at
            // most as many as were asked for.
            const uint32_t levels = d->levels && d->levels < detail->levels ? d->levels : detail->levels;
            const bool decoded = detail->reader->decode(detail->file, d->fileSize, d->format, d->width, d->height,
                                                        levels, d->platform, static_cast<uint8_t* const*>(d->bits));
            // A decode that fails is a corrupt file, not a finished image.
            if (!decoded) {
                detail->state = OTHER_FAILED;
                return ImgDecodeFail(d, "image data is corrupt");
            }
            detail->state = OTHER_FINISHED;
            return IMG_DECODE_DONE;
        }
        case OTHER_FINISHED:
            return IMG_DECODE_DONE;
        case OTHER_FAILED:
            return IMG_DECODE_ERROR;
        default:
            ASSERT_NO_VALID_CASE(detail->state);
            return IMG_DECODE_ERROR;
    }
}

uint32_t Recognise(ImgDecoder* d) {
    uint32_t word;
    // fileType is still unknown at this point, so the next call comes back here and finds the
    // bytes already gathered in the reader's field.
    if (!ImgDecodeReadField(d, 4, &word))
        return IMG_DECODE_NEED_DATA;
    // The chosen reader reads the file from its first byte.
    ImgDecodePushBack(d, ImgPlatformIsBigEndian(d->platform) ? __builtin_bswap32(word) : word, 4);
    if (ImgTtexIsKind(word)) {
        d->fileType = IMG_FILE_TTEX;
        d->type = IMG_TYPE_2D;
        d->depth = 1;
    } else if (word == DDS_MAGIC) {
        // Type and depth keep their ImgDecodeInit values here, unlike in the two branches that fix
        // them as 2D.
        d->fileType = IMG_FILE_DDS;
    } else {
        d->fileType = IMG_FILE_OTHER;
        d->type = IMG_TYPE_2D;
        d->depth = 1;
        auto* detail = static_cast<ImgOtherDetail*>(ImgDecodeAlloc(sizeof(ImgOtherDetail)));
        *detail = {nullptr, OTHER_GATHERING, 0, nullptr, 0};
        // Attached before anything can fail, so ImgDecodeFree finds it after an error; its file
        // pointer is then still null, which ImgDecodeRelease accepts.
        d->detail = detail;
        // The whole file is gathered in memory: its size is checked first.
        if (d->fileSize > IMG_DECODE_MAX_BYTES) {
            detail->state = OTHER_FAILED;
            return ImgDecodeFail(d, "image file is too large");
        }
        detail->file = static_cast<uint8_t*>(ImgDecodeAlloc(d->fileSize));
    }
    return IMG_DECODE_PROGRESS;
}

}  // namespace

void* ImgDecodeAlloc(size_t bytes) { return MEM_ALLOC(bytes ? bytes : 1, MemCategoryGetGrImg()); }
void ImgDecodeRelease(void* block) {
    if (block)
        MEM_FREE(block);
}

// Keeps the message pointer, not a copy, so the text must outlive the decoder. It does not mark
// the decode as failed: a caller that must keep answering ERROR sets its own state, as DecodeOther
// does.
uint32_t ImgDecodeFail(ImgDecoder* decoder, const char* message) {
    // Every refusal of a file's bytes is logged as a failed data check.
    (void)DataCheckFailed(__FILE__, __LINE__, "image file is corrupt: %s", message);
    decoder->message = message;
    return IMG_DECODE_ERROR;
}

// With AA waiting, pushing two bytes 0x2211 makes 0xAA2211, read back as 11, 22, AA. Four bytes
// are handled apart because shifting a 32-bit value by 32 is undefined.
void ImgDecodePushBack(ImgDecoder* d, uint32_t word, unsigned bytes) {
    ImgDecodeReader& r = d->reader;
    // Pushback holds four bytes at most, so a push of four requires it to be empty and overwrites
    // nothing.
    ASSERT(r.pushbackCount + bytes <= 4);
    // The new bytes come first.
    r.pushback = (bytes == 4 ? 0 : r.pushback << (8 * bytes)) | (bytes == 4 ? word : word & ((1u << (8 * bytes)) - 1));
    r.pushbackCount += bytes;
}

// Bytes 78 56 34 12 give 0x12345678, or 0x78563412 on a big-endian platform. After a false return
// the partial field is kept, so the retry must ask for the same size.
bool ImgDecodeReadField(ImgDecoder* d, unsigned bytes, uint32_t* value) {
    ImgDecodeReader& r = d->reader;
    while (r.fieldFill < bytes) {
        uint8_t byte;
        if (!TakeByte(d, &byte))
            return false;
        r.field |= static_cast<uint32_t>(byte) << (8 * r.fieldFill++);
    }
    *value = ImgPlatformIsBigEndian(d->platform) ? Swap(r.field, bytes) : r.field;
    // Cleared because the next field is built by OR-ing its bytes in.
    r.field = 0;
    r.fieldFill = 0;
    return true;
}

// The caller keeps *done between calls and starts it at 0. Pushed-back bytes are drained first,
// then one copy takes what is both wanted and available.
bool ImgDecodeReadBytes(ImgDecoder* d, uint8_t* dest, uint32_t count, uint32_t* done) {
    while (*done < count && d->reader.pushbackCount) {
        uint8_t byte;
        TakeByte(d, &byte);
        dest[(*done)++] = byte;
    }
    const uint32_t run = count - *done < d->inAvail ? count - *done : d->inAvail;
    std::memcpy(dest + *done, d->in, run);
    d->in += run;
    d->inAvail -= run;
    d->consumed += run;
    *done += run;
    return *done == count;
}

bool ImgDecodeSkipBytes(ImgDecoder* d, uint32_t count, uint32_t* done) {
    uint8_t byte;
    while (*done < count && d->reader.pushbackCount) {
        TakeByte(d, &byte);
        ++*done;
    }
    const uint32_t run = count - *done < d->inAvail ? count - *done : d->inAvail;
    d->in += run;
    d->inAvail -= run;
    d->consumed += run;
    *done += run;
    return *done == count;
}

// Unread bits sit at the top of a 64-bit buffer. On a false return they are untouched, so the same
// request can be repeated.
bool ImgDecodeReadBits(ImgDecoder* d, unsigned n, uint32_t* value) {
    ASSERT(n >= 1 && n <= 32);
    ImgDecodeReader& r = d->reader;
    while (r.bitCount < n) {
        uint32_t word;
        if (!ImgDecodeReadField(d, 4, &word))
            return false;
        // Places the new word just below the unread bits: with 5 left it is shifted by 27, making
        // 37. A refill happens only below 32 bits, so the word fits.
        r.bits |= static_cast<uint64_t>(word) << (32 - r.bitCount);
        r.bitCount += 32;
    }
    *value = static_cast<uint32_t>(r.bits >> (64 - n));
    r.bits <<= n;
    r.bitCount -= n;
    return true;
}

void ImgDecodeRealign(ImgDecoder* d) {
    ImgDecodeReader& r = d->reader;
    if (r.bitCount >= 32) {
        // The whole word below the current one goes back in file order.
        const uint32_t next = static_cast<uint32_t>((r.bits << (r.bitCount - 32)) >> 32);
        // Undoes the swap made by ImgDecodeReadField, because pushback is read lowest byte first.
        const uint32_t file = ImgPlatformIsBigEndian(d->platform) ? __builtin_bswap32(next) : next;
        ImgDecodePushBack(d, file, 4);
    }
    r.bits = 0;
    r.bitCount = 0;
}

// File bytes 01 02 03 04 come out as 04, 03, 02, 01 on a little-endian platform, and as 01, 02,
// 03, 04 on a big-endian one, where the field was swapped.
bool ImgDecodeReadStreamByte(ImgDecoder* d, uint8_t* value) {
    ImgDecodeReader& r = d->reader;
    if (!r.byteCount) {
        uint8_t bytes[4];
        uint32_t word;
        if (!ImgDecodeReadField(d, 4, &word))
            return false;
        std::memcpy(bytes, &word, 4);
        r.byteWord = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                     static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
        r.byteCount = 4;
    }
    // Handed out from the least significant end of the gathered word.
    *value = static_cast<uint8_t>(r.byteWord >> (8 * (4 - r.byteCount)));
    --r.byteCount;
    return true;
}

// The leftover bytes of the word are discarded, not returned to the input; the next stream byte
// starts a new word.
void ImgDecodeDropStreamBytes(ImgDecoder* d) { d->reader.byteCount = 0; }

const char* ImgDecodeCheckSize(const ImgDecoder* decoder, uint32_t format, uint32_t width, uint32_t height,
                               uint32_t depth, uint64_t slices) {
    if (format >= GR_FORMATS)
        return "invalid image format";
    if (!width || !height)
        return "image has a zero size";
    if (width > IMG_MAX_SIDE || height > IMG_MAX_SIDE)
        return "image is larger than 65535 pixels on a side";
    if (!depth)
        return "image has a zero depth";
    // Divides the limit instead of multiplying by slices, which must not be 0. Under the default
    // limit six faces allow 2796202 pixels each: 1672 x 1672 passes and 1673 x 1673 does not.
    if (uint64_t{width} * height > decoder->maxPixels / slices)
        return "image has more pixels than its reader takes";
    if (ImgCalcChainSize(format, {width, height}, 0) * slices > IMG_DECODE_MAX_BYTES)
        return "image is too large";
    return nullptr;
}

unsigned ImgDecodeAllocatedLevels(const void* bits) { return ImgMemCountLevels(static_cast<ImgBits>(const_cast<void*>(bits))); }

void ImgDecodeSetFileReaders(const ImgFileReader* readers, unsigned count) {
    ASSERT(!StartupIsSealed());
    s_readers = readers;
    s_readerCount = count;
}

// Leaves in, inAvail, fileSize and platform alone. Own values for maxPixels must be set
// afterwards, and a used decoder needs ImgDecodeFree first, since the owned pointers are
// overwritten without being released.
void ImgDecodeInit(ImgDecoder* decoder) {
    ASSERT(decoder);
    decoder->tiled = 0;
    decoder->rowPitch = 0;
    decoder->staging = nullptr;
    decoder->bits = nullptr;
    decoder->consumed = 0;
    decoder->type = IMG_TYPE_UNKNOWN;
    decoder->width = decoder->height = decoder->depth = 0;
    decoder->format = GR_FORMATS;
    decoder->levels = 0;
    decoder->flags = 0;
    decoder->maxPixels = IMG_DECODE_DEFAULT_MAX_PIXELS;
    decoder->message = nullptr;
    decoder->detail = nullptr;
    decoder->fileType = IMG_FILE_UNKNOWN;
    decoder->reader = {};
    decoder->blockWidth = decoder->blockHeight = decoder->blockBytes = 0;
    decoder->blocksPerRow = decoder->bitsPerPixel = 0;
    decoder->level = 0;
}

uint32_t ImgDecode(ImgDecoder* decoder) {
    ASSERT(decoder);
    ASSERT(decoder->in != NULL || decoder->inAvail == 0);
    ASSERT(decoder->fileSize > 0);
    ASSERT(decoder->platform > TARGET_PLATFORM_INVALID && decoder->platform < TARGET_PLATFORM_MAX);
    if (decoder->fileType == IMG_FILE_UNKNOWN) {
        const uint32_t result = Recognise(decoder);
        // PROGRESS from Recognise is not passed on: the chosen reader starts in the same call.
        if (result != IMG_DECODE_PROGRESS)
            return result;
    }
    switch (decoder->fileType) {
        case IMG_FILE_TTEX: return ImgTtexDecode(decoder);
        case IMG_FILE_DDS: return ImgDdsDecode(decoder);
        case IMG_FILE_OTHER: return DecodeOther(decoder);
        default: ASSERT_NO_VALID_CASE(decoder->fileType); return IMG_DECODE_ERROR;
    }
}

void ImgDecodeFree(ImgDecoder* decoder) {
    ImgDecodeRelease(decoder->staging);
    decoder->staging = nullptr;
    switch (decoder->fileType) {
        // Before recognition no detail has been allocated.
        case IMG_FILE_UNKNOWN:
            return;
        case IMG_FILE_TTEX:
            ImgTtexFree(decoder);
            break;
        case IMG_FILE_DDS:
            ImgDdsFree(decoder);
            break;
        case IMG_FILE_OTHER:
            // The file goes first, as its pointer is stored in the detail.
            if (auto* detail = static_cast<ImgOtherDetail*>(decoder->detail))
                ImgDecodeRelease(detail->file);
            ImgDecodeRelease(decoder->detail);
            break;
        default:
            ASSERT_NO_VALID_CASE(decoder->fileType);
    }
    decoder->detail = nullptr;
}
