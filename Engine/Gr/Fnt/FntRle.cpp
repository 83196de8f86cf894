/*
 * Reads, checks and writes run-length coded glyph coverage. In FntRle, Open loads the first run;
 * ReadPixel, ReadSpan and Skip use runs up and call NextRun for more. Between calls, m_remaining
 * above 0 means that m_spanCount is at least 1 and at most m_remaining. Bad data ends in Break,
 * which clears both. FntRleDecodeInto decodes a whole stream without the class, and FntRleEncode
 * writes the format that both read.
 */
#include "Engine/Gr/Fnt/FntRle.h"

#include <cstring>

#include "Core/Basics/Assert.h"

// With no pixels remaining, later reads stop at once; IsBroken tells this apart from a normal end.
void FntRle::Break() {
    m_broken = true;
    m_remaining = 0;
    m_spanCount = 0;
}

bool FntRle::NextByte(uint8_t* byte) {
    if (m_pos >= m_end) {
        Break();
        return false;
    }
    *byte = *m_pos++;
    return true;
}

// A count is at least 1; 0 comes back when the bytes run out, and Break has then been called.
uint32_t FntRle::ReadCount() {
    uint8_t b = 0;
    if (!NextByte(&b))
        return 0;
    // A first byte of 255 stands for 256 and later bytes add to it: FF 00 is 256, FF 2C is 300.
    uint32_t count = uint32_t{b} + 1;
    while (b == 0xFF) {
        if (!NextByte(&b))
            return 0;
        count += b;
    }
    return count;
}

void FntRle::NextRun() {
    if (m_rleType != FNT_RLE_TYPE_GREY) {
        // Two-level runs carry no value of their own; they alternate, so the value flips before
        // each count.
        m_value = static_cast<uint8_t>(~m_value);
        m_spanCount = ReadCount();
    } else {
        if (!NextByte(&m_value))
            return;
        m_spanCount = (m_value == 0x00 || m_value == 0xFF) ? ReadCount() : 1;
    }
    // A run longer than the pixels left is a damaged stream; end the glyph.
    if (m_spanCount > m_remaining)
        Break();
}

void FntRle::Open(const uint8_t* stream, const uint8_t* end) {
    m_pos = stream;
    m_end = end;
    m_broken = false;
    m_remaining = 0;
    m_spanCount = 0;
    if (end < stream || static_cast<size_t>(end - stream) < FNT_RLE_HEADER_BYTES) {
        m_width = m_height = m_top = 0;
        Break();
        return;
    }
    m_top = stream[0];
    m_width = uint32_t{stream[1]} + 1;
    m_height = uint32_t{stream[2]} + 1;
    m_rleType = stream[3];
    m_pos = stream + FNT_RLE_HEADER_BYTES;
    m_remaining = m_width * m_height;
    if (m_rleType != FNT_RLE_TYPE_EMPTY && m_rleType != FNT_RLE_TYPE_FULL && m_rleType != FNT_RLE_TYPE_GREY) {
        Break();
        return;
    }
    // NextRun flips this back, so the first two-level run has the type's value. Grey streams
    // overwrite it.
    m_value = static_cast<uint8_t>(~m_rleType);
    NextRun();
}

bool FntRle::ReadPixel(uint8_t* value) {
    if (!m_remaining)
        return false;
    ASSERT(m_spanCount);
    *value = m_value;
    --m_spanCount;
    --m_remaining;
    // Without the test for pixels left, the reader would run into the bytes after this stream and
    // GetEnd would be wrong.
    if (!m_spanCount && m_remaining)
        NextRun();
    return true;
}

bool FntRle::ReadSpan(uint8_t* value, uint32_t* count) {
    if (!m_remaining)
        return false;
    ASSERT(m_spanCount);
    ASSERT(m_remaining >= m_spanCount);
    *value = m_value;
    *count = m_spanCount;
    m_remaining -= m_spanCount;
    m_spanCount = 0;
    if (m_remaining)
        NextRun();
    return true;
}

bool FntRle::Skip(uint32_t count) {
    while (count && m_remaining) {
        ASSERT(m_spanCount);
        const uint32_t advance = count < m_spanCount ? count : m_spanCount;
        ASSERT(advance <= m_remaining);
        m_spanCount -= advance;
        m_remaining -= advance;
        count -= advance;
        if (!m_spanCount && m_remaining)
            NextRun();
    }
    // With FNT_RLE_SKIP_ALL this is false even for an intact stream, as a glyph has at most 65536
    // pixels; ask IsBroken instead.
    return count == 0;
}

bool FntRleValidate(const uint8_t* block, uint32_t size, uint32_t offset, uint32_t* streamBytes) {
    // Testing offset first keeps size - offset from wrapping.
    if (offset > size || size - offset < FNT_RLE_HEADER_BYTES)
        return false;
    FntRle reader;
    reader.Open(block + offset, block + size);
    reader.Skip(FNT_RLE_SKIP_ALL);
    if (reader.IsBroken())
        return false;
    *streamBytes = static_cast<uint32_t>(reader.GetEnd() - (block + offset));
    return true;
}

namespace {

// The inverse of ReadCount, for counts from 1 on. The last byte written is below 255, which ends
// the count: 256 gives FF 00, 300 gives FF 2C, 511 gives FF FF 00.
void PutCount(uint32_t count, std::vector<uint8_t>* out) {
    uint32_t rest = count - 1;
    if (rest < 255) {
        out->push_back(static_cast<uint8_t>(rest));
        return;
    }
    out->push_back(0xFF);
    rest -= 255;
    while (rest >= 255) {
        out->push_back(0xFF);
        rest -= 255;
    }
    out->push_back(static_cast<uint8_t>(rest));
}

}  // namespace

void FntRleEncode(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t top,
                  std::vector<uint8_t>* out) {
    ASSERT(width >= 1 && width <= 256 && height >= 1 && height <= 256 && top <= 255);
    const uint32_t count = width * height;
    bool twoLevel = true;
    for (uint32_t i = 0; i < count && twoLevel; ++i)
        twoLevel = pixels[i] == 0x00 || pixels[i] == 0xFF;
    const uint8_t type = twoLevel ? pixels[0] : FNT_RLE_TYPE_GREY;
    out->push_back(static_cast<uint8_t>(top));
    out->push_back(static_cast<uint8_t>(width - 1));
    out->push_back(static_cast<uint8_t>(height - 1));
    out->push_back(type);
    uint32_t i = 0;
    // Runs cross row ends and are made as long as possible, which the alternation of two-level
    // streams needs. At width 3, pixels 00 00 FF FF FF 00 give type 00 and counts 01 02 00. At
    // width 4, pixels 00 00 80 FF are grey and give 00 01 80 FF 00.
    while (i < count) {
        const uint8_t value = pixels[i];
        uint32_t run = 1;
        if (value == 0x00 || value == 0xFF)
            while (i + run < count && pixels[i + run] == value)
                ++run;
        if (!twoLevel)
            out->push_back(value);
        if (value == 0x00 || value == 0xFF)
            PutCount(run, out);
        i += run;
    }
}

namespace {

// A run count at p; 0 when it runs past end.
inline uint32_t DecodeCount(const uint8_t*& p, const uint8_t* end) {
    if (p >= end)
        return 0;
    uint8_t b = *p++;
    uint32_t count = uint32_t{b} + 1;
    while (b == 0xFF) {
        if (p >= end)
            return 0;
        b = *p++;
        count += b;
    }
    return count;
}

}  // namespace

// A glyph has at least one pixel, so 0 is free to mean failure. By then dest may already be partly
// written.
uint32_t FntRleDecodeInto(const uint8_t* stream, const uint8_t* end, uint8_t* dest, size_t capacity) {
    if (end < stream || static_cast<size_t>(end - stream) < FNT_RLE_HEADER_BYTES)
        return 0;
    const uint32_t pixels = (uint32_t{stream[1]} + 1) * (uint32_t{stream[2]} + 1);
    const uint8_t type = stream[3];
    if (pixels > capacity)
        return 0;
    const uint8_t* p = stream + FNT_RLE_HEADER_BYTES;
    uint32_t remaining = pixels;
    if (type == FNT_RLE_TYPE_GREY) {
        while (remaining) {
            if (p >= end)
                return 0;
            const uint8_t value = *p++;
            if (value != 0x00 && value != 0xFF) {
                *dest++ = value;
                --remaining;
                continue;
            }
            const uint32_t count = DecodeCount(p, end);
            // Checked before the fill, which keeps the writes within capacity.
            if (!count || count > remaining)
                return 0;
            std::memset(dest, value, count);
            dest += count;
            remaining -= count;
        }
        return pixels;
    }
    if (type != FNT_RLE_TYPE_EMPTY && type != FNT_RLE_TYPE_FULL)
        return 0;
    // Flipped after each run, not before as in NextRun, so it starts as the type itself.
    uint8_t value = type;
    while (remaining) {
        const uint32_t count = DecodeCount(p, end);
        if (!count || count > remaining)
            return 0;
        std::memset(dest, value, count);
        dest += count;
        remaining -= count;
        value = static_cast<uint8_t>(~value);
    }
    return pixels;
}

// After a bad type or run, pixels keeps its full size with whatever was decoded; only a short
// header leaves it empty.
bool FntRleDecode(const uint8_t* stream, const uint8_t* end, std::vector<uint8_t>* pixels) {
    pixels->clear();
    if (end < stream || static_cast<size_t>(end - stream) < FNT_RLE_HEADER_BYTES)
        return false;
    pixels->resize(size_t{stream[1] + 1u} * (stream[2] + 1u));
    return FntRleDecodeInto(stream, end, pixels->data(), pixels->size()) != 0;
}
