/*
 * Walks the packed records of a character range and builds its glyph table. FntGlyphRecordSize
 * checks a record and returns its length, which leads FntRangeIndex to the next one. Characters
 * are not stored in the data but counted up from first.
 */
#include "Engine/Gr/Fnt/FntRange.h"

#include <utility>

#include "Engine/Gr/Fnt/FntRle.h"

uint32_t FntGlyphRecordSize(const uint8_t* data, uint32_t size, uint32_t offset, uint8_t* flags,
                            uint32_t* streamOffset) {
    if (offset >= size)
        return 0;
    *flags = data[offset];
    if (*flags & ~FNT_RECORD_FLAGS)
        return 0;
    if (!(*flags & FNT_RECORD_GLYPH))
        return 1;
    uint32_t streamBytes = 0;
    if (!FntRleValidate(data, size, offset + 1, &streamBytes))
        return 0;
    *streamOffset = offset + 1;
    return 1 + streamBytes;
}

bool FntRangeIndex(const uint8_t* data, uint32_t size, uint32_t first, uint32_t termLimit,
                   uint32_t rangeIndex, FntGlyphTable* table, uint32_t* termChar) {
    if (first >= termLimit || termLimit > 0x10000)
        return false;
    // Built aside and moved over at the end, so a damaged record leaves table as it was; on
    // success the former entries are replaced.
    FntGlyphTable built;
    FntGlyphTableInit(&built);
    built.mask = table->mask;
    uint32_t ch = first;
    for (uint32_t index = 0; index < size; ++ch) {
        // Tested only while data is left, so a range may end exactly at termLimit. It also keeps
        // ch within the 16 bits of the cast below.
        if (ch >= termLimit)
            return false;
        uint8_t flags = 0;
        uint32_t streamOffset = 0;
        const uint32_t bytes = FntGlyphRecordSize(data, size, index, &flags, &streamOffset);
        if (!bytes)
            return false;
        // Space never has a glyph, and 0 marks an unused bucket.
        if ((flags & FNT_RECORD_GLYPH) && ch != 0x20 && ch != 0) {
            FntGlyph glyph{};
            FntGlyphSet(&glyph, data, size, streamOffset, rangeIndex);
            FntGlyphMeasure(&glyph, data, size, 0, 1, false);
            FntGlyphTableAdd(&built, static_cast<uint16_t>(ch), glyph);
        }
        index += bytes;
    }
    *table = std::move(built);
    *termChar = ch;
    return true;
}

// The flags byte lies right before the stream.
bool FntGlyphHasSpacing(const FntGlyph& glyph, const uint8_t* data) {
    return (data[glyph.streamOffset - 1] & FNT_RECORD_SPACING) != 0;
}
