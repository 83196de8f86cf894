#pragma once
// Glyph coverage streams: 8-bit coverage (0 empty, 255 full ink) coded with
// a byte-oriented run length. A stream is a 4-byte header (top row in the
// line cell, width - 1, height - 1, type) followed by runs that describe
// width x height pixels row by row from the top-left corner.
//
// Run count: a byte b gives b + 1; when b is 255 further bytes follow, each
// adding its value, up to and including the first byte that is not 255.
// Types 0x00 and 0xFF (two-level glyphs): every run is a count alone and the
// runs alternate between 0x00 and 0xFF, the first having the type's value.
// Type 0x01 (grey): every run starts with a value byte; 0x00 and 0xFF are
// followed by a count, any other value is one pixel of that coverage.
//
// Streams come from font files, which may be damaged: FntRleValidate walks a
// stream against the end of its block once, when its range loads, and only
// validated streams are read. The reader still never reads past the end it
// was given: on a byte it does not have, the glyph simply ends.

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t FNT_RLE_HEADER_BYTES = 4;
constexpr uint8_t FNT_RLE_TYPE_EMPTY = 0x00;
constexpr uint8_t FNT_RLE_TYPE_FULL = 0xFF;
constexpr uint8_t FNT_RLE_TYPE_GREY = 0x01;
constexpr uint32_t FNT_RLE_SKIP_ALL = 0xFFFFFFFF;

class FntRle {
public:
    // Reads the header and the first run of the stream at stream; end is
    // the end of the block it lies in.
    void Open(const uint8_t* stream, const uint8_t* end);

    // False when no pixel remains.
    bool ReadPixel(uint8_t* value);
    // The value and the whole rest of the current run, which is consumed.
    bool ReadSpan(uint8_t* value, uint32_t* count);
    // Skips count pixels (FNT_RLE_SKIP_ALL for all); false when the glyph
    // ended before the count was used up.
    bool Skip(uint32_t count);

    // The position after the runs read so far; after skipping all, the end of
    // the stream.
    const uint8_t* GetEnd() const { return m_pos; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetTop() const { return m_top; }
    uint8_t GetType() const { return m_rleType; }
    // True once the reader met a byte past the block's end or a malformed run.
    bool IsBroken() const { return m_broken; }

private:
    bool NextByte(uint8_t* byte);
    uint32_t ReadCount();
    void NextRun();
    void Break();

    const uint8_t* m_pos = nullptr;
    const uint8_t* m_end = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_top = 0;
    uint32_t m_remaining = 0;
    uint32_t m_spanCount = 0;
    uint8_t m_value = 0;
    uint8_t m_rleType = 0;
    bool m_broken = false;
};

// Walks the stream at offset of a block of size bytes: the header is there,
// the type is known, every run lies inside the block and no run describes
// more pixels than the glyph has. On success *streamBytes is the stream's
// compressed size. Logs nothing: the caller says what it was loading.
bool FntRleValidate(const uint8_t* block, uint32_t size, uint32_t offset, uint32_t* streamBytes);

// Codes a width x height coverage bitmap (rows packed, width 1 to 256,
// height 1 to 256) whose first row lies at row top of its cell (0 to 255).
// Two-level bitmaps get type 0x00 or 0xFF (the first pixel's value), others
// type 0x01. Appends the stream to out.
void FntRleEncode(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t top,
                  std::vector<uint8_t>* out);

// Decodes a stream into width x height bytes; false when the stream is
// broken.
bool FntRleDecode(const uint8_t* stream, const uint8_t* end, std::vector<uint8_t>* pixels);
// The same into dest, which has room for capacity bytes; the pixel count, or
// 0 when the stream is broken or does not fit. One pass over the bytes,
// without the reader's per-run state.
uint32_t FntRleDecodeInto(const uint8_t* stream, const uint8_t* end, uint8_t* dest, size_t capacity);
