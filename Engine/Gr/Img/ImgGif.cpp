// GIF files: the first image read to RGB 888; RGB 888 written as one
// 8-bit LZW image over a fixed 3-3-2 colour table.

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

constexpr uint32_t GIF_HEADER = 13;  // signature and logical screen descriptor
constexpr uint32_t GIF_DESCRIPTOR = 10;
constexpr uint8_t GIF_EXTENSION = '!', GIF_IMAGE = ',', GIF_TRAILER = ';';
constexpr uint8_t GIF_TABLE = 0x80, GIF_INTERLACED = 0x40;
constexpr unsigned GIF_MAX_CODES = 4096;
constexpr unsigned GIF_MAX_BITS = 12;

// Where the first image's pieces lie in the file.
struct GifInfo {
    uint32_t width, height;
    uint64_t globalTable;
    unsigned globalEntries;
    uint64_t localTable;
    unsigned localEntries;
    bool interlaced;
    unsigned minCodeSize;
    uint64_t data;  // the first data sub-block's length byte
};

unsigned TableEntries(uint8_t packed) { return 2u << (packed & 7); }

// Data sub-blocks up to their 0 terminator; false when they leave the file.
bool SkipSubBlocks(const uint8_t* b, uint32_t size, uint64_t* at) {
    for (;;) {
        if (*at >= size)
            return false;
        const uint8_t length = b[(*at)++];
        if (!length)
            return true;
        if (!ImgFileHas(size, *at, length))
            return false;
        *at += length;
    }
}

bool Parse(const uint8_t* b, uint32_t size, GifInfo* info) {
    if (size <= 12 || std::memcmp(b, "GIF", 3) != 0 ||
        (std::memcmp(b + 3, "87a", 3) != 0 && std::memcmp(b + 3, "89a", 3) != 0))
        return false;
    uint64_t at = GIF_HEADER;
    const uint8_t packed = b[10];
    info->globalEntries = packed & GIF_TABLE ? TableEntries(packed) : 0;
    info->globalTable = at;
    at += 3 * uint64_t{info->globalEntries};
    bool haveImage = false, haveTable = info->globalEntries != 0;
    while (at < size) {
        const uint8_t kind = b[at];
        if (kind == GIF_TRAILER)
            return at == size - 1 && haveImage && haveTable;
        if (kind == GIF_EXTENSION) {
            // A label, exactly one data sub-block and its terminator.
            if (!ImgFileHas(size, at, 3))
                return false;
            const uint8_t length = b[at + 2];
            at += 3;
            if (!ImgFileHas(size, at, uint64_t{length} + 1) || b[at + length] != 0)
                return false;
            at += uint64_t{length} + 1;
        } else if (kind == GIF_IMAGE) {
            if (!ImgFileHas(size, at, GIF_DESCRIPTOR))
                return false;
            const uint8_t imagePacked = b[at + 9];
            const unsigned entries = imagePacked & GIF_TABLE ? TableEntries(imagePacked) : 0;
            const uint64_t table = at + GIF_DESCRIPTOR;
            if (!haveImage) {
                info->width = BytesLoadLe16(b + at + 5);
                info->height = BytesLoadLe16(b + at + 7);
                info->interlaced = imagePacked & GIF_INTERLACED;
                info->localTable = table;
                info->localEntries = entries;
            }
            at = table + 3 * uint64_t{entries};
            haveTable = haveTable || entries;
            // Codes of 2 to 8 bits: an index reaches at most the 256th colour.
            if (at >= size || b[at] < 2 || b[at] > 8)
                return false;
            if (!haveImage) {
                info->minCodeSize = b[at];
                info->data = at + 1;
            }
            ++at;
            if (!SkipSubBlocks(b, size, &at))
                return false;
            haveImage = true;
        } else {
            return false;
        }
    }
    return false;
}

// The LZW data of the image's sub-blocks, gathered into one run of bytes.
uint8_t* GatherData(const uint8_t* b, uint32_t size, uint64_t at, uint32_t* length) {
    uint64_t total = 0, scan = at;
    while (scan < size && b[scan]) {
        total += b[scan];
        scan += 1 + uint64_t{b[scan]};
    }
    auto* data = static_cast<uint8_t*>(MEM_ALLOC(total + 4, MemCategoryGetGrImg()));
    uint64_t filled = 0;
    while (at < size && b[at]) {
        std::memcpy(data + filled, b + at + 1, b[at]);
        filled += b[at];
        at += 1 + uint64_t{b[at]};
    }
    std::memset(data + filled, 0, 4);
    *length = static_cast<uint32_t>(total);
    return data;
}

// Decodes up to `count` indices; a code that no table holds ends the image
// there. Returns the indices written.
uint64_t DecodeLzw(const uint8_t* data, uint32_t length, unsigned minCodeSize, uint8_t* out, uint64_t count) {
    uint16_t prefix[GIF_MAX_CODES];
    uint8_t suffix[GIF_MAX_CODES], first[GIF_MAX_CODES];
    uint16_t size[GIF_MAX_CODES];
    const unsigned clear = 1u << minCodeSize, end = clear + 1;
    for (unsigned c = 0; c < clear; ++c) {
        prefix[c] = 0;
        suffix[c] = first[c] = static_cast<uint8_t>(c);
        size[c] = 1;
    }
    unsigned codeSize = minCodeSize + 1, next = clear + 2;
    int previous = -1;
    uint64_t written = 0, bitPos = 0;
    const uint64_t bitEnd = uint64_t{length} * 8;
    while (written < count) {
        if (bitPos + codeSize > bitEnd)
            break;
        const uint32_t word = BytesLoadLe32(data + (bitPos >> 3));  // four spare zero bytes follow the data
        const unsigned code = (word >> (bitPos & 7)) & ((1u << codeSize) - 1);
        bitPos += codeSize;
        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            break;
        if (previous < 0) {
            if (code >= clear)
                break;
            out[written++] = static_cast<uint8_t>(code);
            previous = static_cast<int>(code);
            continue;
        }
        if (code > next || (code == next && next >= GIF_MAX_CODES))
            break;
        // The string of code (or, for the code being defined, the previous
        // string and its own first byte), written back to front.
        const unsigned known = code < next ? code : static_cast<unsigned>(previous);
        const uint64_t length = size[known] + (code == next ? 1u : 0u);
        const uint64_t room = count - written;
        const uint8_t head = first[known];
        if (code == next && length <= room)
            out[written + length - 1] = head;
        for (unsigned c = known, pos = size[known]; pos-- > 0; c = prefix[c]) {
            if (pos < room)
                out[written + pos] = suffix[c];
        }
        written += length < room ? length : room;
        if (next < GIF_MAX_CODES) {
            prefix[next] = static_cast<uint16_t>(previous);
            suffix[next] = head;
            first[next] = first[previous];
            size[next] = static_cast<uint16_t>(size[previous] + 1);
            ++next;
            if (next == (1u << codeSize) && codeSize < GIF_MAX_BITS)
                ++codeSize;
        }
        previous = static_cast<int>(code);
    }
    return written;
}

// The file row of each image row: interlaced images store rows 0, 8, 16, ...
// then 4, 12, ..., then 2, 6, ..., then 1, 3, ...
void RowOrder(uint32_t height, bool interlaced, uint32_t* order) {
    if (!interlaced) {
        for (uint32_t y = 0; y < height; ++y)
            order[y] = y;
        return;
    }
    static constexpr uint32_t START[4] = {0, 4, 2, 1}, STEP[4] = {8, 8, 4, 2};
    uint32_t fileRow = 0;
    for (unsigned pass = 0; pass < 4; ++pass)
        for (uint32_t y = START[pass]; y < height; y += STEP[pass])
            order[y] = fileRow++;
}

// --- Writing ------------------------------------------------------------------------

constexpr unsigned HASH_SIZE = 5003;
constexpr unsigned FIRST_CODE = 258, CLEAR_CODE = 256, END_CODE = 257, LAST_CODE = 4094;

class CLzwWriter {
public:
    explicit CLzwWriter(TArray<uint8_t>* out) : m_out(out) {}

    bool Code(unsigned code, unsigned bits) {
        m_bits |= uint64_t{code} << m_count;
        m_count += bits;
        while (m_count >= 8) {
            if (!Byte(static_cast<uint8_t>(m_bits)))
                return false;
            m_bits >>= 8;
            m_count -= 8;
        }
        return true;
    }

    // The last bits, the last sub-block and the terminator.
    bool Finish() {
        if (m_count && !Byte(static_cast<uint8_t>(m_bits)))
            return false;
        if (m_fill && !Flush())
            return false;
        const uint8_t terminator = 0;
        return ImgFileAppend(m_out, &terminator, 1);
    }

private:
    static constexpr unsigned BLOCK = 254;

    bool Byte(uint8_t v) {
        m_block[m_fill++] = v;
        return m_fill < BLOCK || Flush();
    }
    bool Flush() {
        const uint8_t length = static_cast<uint8_t>(m_fill);
        m_fill = 0;
        return ImgFileAppend(m_out, &length, 1) && ImgFileAppend(m_out, m_block, length);
    }

    TArray<uint8_t>* m_out;
    uint64_t m_bits = 0;
    unsigned m_count = 0;
    uint8_t m_block[BLOCK];
    unsigned m_fill = 0;
};

// The code table as a hash of (prefix << 8 | byte): 5003 slots probed from
// (prefix + byte * 16) mod 5003 in steps of 1, 3, 5, ... Each slot holds
// the 20-bit key and its 12-bit code in one word.
class CLzwTable {
public:
    void Reset() { std::memset(m_slots, 0xff, sizeof m_slots); }

    // The slot of the key: its code, or an empty slot; -1 when the probes
    // found neither.
    int Probe(uint32_t key, unsigned prefix, unsigned byte) const {
        // prefix + byte * 16 is below 2 * 5003, and so is every step: the
        // modulo is one or two subtractions.
        unsigned slot = prefix + byte * 16, step = 1;
        slot = slot >= HASH_SIZE ? slot - HASH_SIZE : slot;
        for (unsigned tries = 0; tries < HASH_SIZE; ++tries) {
            const uint32_t entry = m_slots[slot];
            if (entry == EMPTY || entry >> 12 == key)
                return static_cast<int>(slot);
            slot += step;
            while (slot >= HASH_SIZE)
                slot -= HASH_SIZE;
            step = step + 2 < HASH_SIZE ? step + 2 : step + 2 - HASH_SIZE;
        }
        return -1;
    }
    bool Has(int slot) const { return m_slots[slot] != EMPTY; }
    unsigned CodeAt(int slot) const { return m_slots[slot] & 0xfff; }
    void Set(int slot, uint32_t key, unsigned code) { m_slots[slot] = key << 12 | code; }

private:
    static constexpr uint32_t EMPTY = 0xffffffffu;  // no key reaches 2^20 - 1 with code 4095
    uint32_t m_slots[HASH_SIZE];
};

// The width that a decoder, one table entry behind the coder, reads a code
// with: growing from 9 bits once the next free code passes 2^width.
unsigned WidthFor(unsigned next) {
    unsigned bits = 9;
    while (bits < GIF_MAX_BITS && next > (1u << bits))
        ++bits;
    return bits;
}

bool CodeIndices(const uint8_t* indices, uint64_t count, TArray<uint8_t>* out) {
    CLzwWriter writer(out);
    auto* table = static_cast<CLzwTable*>(MEM_ALLOC(sizeof(CLzwTable), MemCategoryGetGrImg()));
    table->Reset();
    unsigned next = FIRST_CODE;
    bool ok = writer.Code(CLEAR_CODE, 9);
    unsigned prefix = indices[0];
    for (uint64_t i = 1; ok && i < count; ++i) {
        const unsigned byte = indices[i];
        const uint32_t key = prefix << 8 | byte;
        const int slot = table->Probe(key, prefix, byte);
        if (slot >= 0 && table->Has(slot)) {
            prefix = table->CodeAt(slot);
            continue;
        }
        ok = writer.Code(prefix, WidthFor(next));
        if (slot >= 0)
            table->Set(slot, key, next);
        ++next;
        // A full table (or one whose probes find no room) starts afresh.
        if (next > LAST_CODE || slot < 0) {
            ok = ok && writer.Code(CLEAR_CODE, WidthFor(next));
            table->Reset();
            next = FIRST_CODE;
        }
        prefix = byte;
    }
    // The decoder defines one more entry before it reads the end code.
    ok = ok && writer.Code(prefix, WidthFor(next)) && writer.Code(END_CODE, WidthFor(next + 1)) && writer.Finish();
    MEM_FREE(table);
    return ok;
}

// 3 bits of red, 3 of green, 2 of blue, each rounded to the nearest level:
// per byte value its part of the index.
struct Index332Tables {
    uint8_t r[256], g[256], b[256];
};
constexpr Index332Tables BuildIndex332() {
    Index332Tables t{};
    for (unsigned v = 0; v < 256; ++v) {
        t.r[v] = static_cast<uint8_t>((v * 7 + 127) / 255 << 5);
        t.g[v] = static_cast<uint8_t>((v * 7 + 127) / 255 << 2);
        t.b[v] = static_cast<uint8_t>((v * 3 + 127) / 255);
    }
    return t;
}
constexpr Index332Tables s_index332 = BuildIndex332();

uint8_t Index332(const uint8_t* bgr) {
    return static_cast<uint8_t>(s_index332.r[bgr[2]] | s_index332.g[bgr[1]] | s_index332.b[bgr[0]]);
}

}  // namespace

bool ImgGifRecognise(const uint8_t* bytes, uint32_t size, uint32_t* format, uint32_t* width, uint32_t* height,
                     uint32_t* levels) {
    GifInfo info;
    if (!Parse(bytes, size, &info))
        return false;
    *format = GR_FORMAT_RGB_888;
    *width = info.width;
    *height = info.height;
    *levels = 1;
    return true;
}

bool ImgGifDecode(const uint8_t* bytes, uint32_t size, uint32_t format, uint32_t width, uint32_t height,
                  uint32_t levels, uint32_t platform, uint8_t* const* levelBits) {
    ASSERT(levels == 1);
    ASSERT(platform == TARGET_PLATFORM_WIN32);
    GifInfo info;
    DATA_CHECK(Parse(bytes, size, &info), false, "GIF: blocks unreadable");
    ASSERT(format == GR_FORMAT_RGB_888 && info.width == width && info.height == height);
    uint8_t palette[256][3];
    std::memset(palette, 0xff, sizeof palette);
    auto table = [&](uint64_t at, unsigned entries) {
        for (unsigned i = 0; i < entries && i < 256; ++i) {
            palette[i][0] = bytes[at + 3 * i + 2];
            palette[i][1] = bytes[at + 3 * i + 1];
            palette[i][2] = bytes[at + 3 * i];
        }
    };
    table(info.globalTable, info.globalEntries);
    table(info.localTable, info.localEntries);

    const uint64_t count = uint64_t{width} * height;
    // Pixels the codes never reach keep index 0.
    auto* indices = static_cast<uint8_t*>(MEM_ALLOC_ZERO(count, MemCategoryGetGrImg()));
    uint32_t length;
    uint8_t* data = GatherData(bytes, size, info.data, &length);
    (void)DATA_CHECK_OK(DecodeLzw(data, length, info.minCodeSize, indices, count) == count,
                        "GIF: image data ends early");
    MEM_FREE(data);
    auto* order = static_cast<uint32_t*>(MEM_ALLOC(sizeof(uint32_t) * height, MemCategoryGetGrImg()));
    RowOrder(height, info.interlaced, order);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = indices + size_t{order[y]} * width;
        uint8_t* out = levelBits[0] + size_t{y} * width * 3;
        for (uint32_t x = 0; x < width; ++x, out += 3)
            std::memcpy(out, palette[in[x]], 3);
    }
    MEM_FREE(order);
    MEM_FREE(indices);
    return true;
}

bool ImgGifWrite(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height, unsigned levelCount,
                 TArray<uint8_t>* out, uint32_t platform, uint32_t) {
    if (platform != TARGET_PLATFORM_WIN32 || format != GR_FORMAT_RGB_888 ||
        !ImgFileIsSingleLevel(levelCount, width, height) || width > 0xffff || height > 0xffff)
        return false;
    const unsigned at = out->Count();
    uint8_t* header = ImgFileGrow(out, GIF_HEADER + 768 + GIF_DESCRIPTOR + 1);
    if (!header)
        return false;
    std::memcpy(header, "GIF89a", 6);
    BytesStoreLe16(header + 6, static_cast<uint16_t>(width));
    BytesStoreLe16(header + 8, static_cast<uint16_t>(height));
    header[10] = 0xf7;  // a global table of 256 entries, 8-bit colour resolution
    uint8_t* table = header + GIF_HEADER;
    for (unsigned i = 0; i < 256; ++i) {
        table[3 * i] = static_cast<uint8_t>((i >> 5) * 255 / 7);
        table[3 * i + 1] = static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7);
        table[3 * i + 2] = static_cast<uint8_t>((i & 3) * 85);
    }
    uint8_t* descriptor = table + 768;
    descriptor[0] = GIF_IMAGE;
    BytesStoreLe16(descriptor + 5, static_cast<uint16_t>(width));
    BytesStoreLe16(descriptor + 7, static_cast<uint16_t>(height));
    descriptor[GIF_DESCRIPTOR] = 8;  // the LZW minimum code size

    const uint64_t count = uint64_t{width} * height;
    auto* indices = static_cast<uint8_t*>(MEM_ALLOC(count, MemCategoryGetGrImg()));
    for (uint64_t i = 0; i < count; ++i)
        indices[i] = Index332(levels[0] + 3 * i);
    const uint8_t trailer = GIF_TRAILER;
    const bool written = CodeIndices(indices, count, out) && ImgFileAppend(out, &trailer, 1);
    MEM_FREE(indices);
    if (!written)
        out->SetCount(at);
    return written;
}
