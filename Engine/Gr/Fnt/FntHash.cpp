/*
 * Keeps glyph records in a chained hash table and spaces glyphs by the shape of their ink. Buckets
 * and chained entries share one array, buckets first. FntGlyphMeasure reduces a glyph's pixels to
 * a left and a width in four horizontal slices; FntPenPlace sets x from these and the pen's edges,
 * and FntPenAdvance writes the edges that the next placement reads. Pixels come from FntRle, which
 * only reads forwards.
 */
#include "Engine/Gr/Fnt/FntHash.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Fnt/FntRle.h"

void FntGlyphTableInit(FntGlyphTable* table) {
    table->entries.Free();
    table->entries.SetChunk(4);
    table->mask = FNT_GLYPH_TABLE_DEFAULT_MASK;
}

// Rounds up to a power of two so that ch & mask picks a bucket: 1000 gives 1024 buckets and mask
// 1023, 0 gives one bucket. Must come before the first add, which sizes the array from the mask.
void FntGlyphTableSetBucketCount(FntGlyphTable* table, uint32_t count) {
    uint32_t buckets = 1;
    while (buckets < count)
        buckets <<= 1;
    table->mask = buckets - 1;
}

void FntGlyphTableAdd(FntGlyphTable* table, uint16_t ch, const FntGlyph& glyph) {
    ASSERT(ch);
    TArray<FntGlyph>& entries = table->entries;
    if (!entries.Count() && table->mask != 0xFFFFFFFF) {
        entries.SetCount(table->mask + 1);
        std::memset(entries.Data(), 0, sizeof(FntGlyph) * entries.Count());
    }
    const uint32_t b = ch & table->mask;
    ASSERT(b < entries.Count());
    uint32_t next = 0;
    if (entries[b].ch) {
        // The old head moves to the array's end and the new one links to it: with mask 2047,
        // adding 2113 after 65 sends 65 to index 2048. It is copied first because growing the
        // array could move entries[b].
        const FntGlyph old = entries[b];
        next = entries.Add(old);
    }
    FntGlyph& bucket = entries[b];
    bucket = glyph;
    bucket.next = next;
    bucket.ch = ch;
}

const FntGlyph* FntGlyphTableFind(const FntGlyphTable* table, uint16_t ch) {
    // Character 0 would match an unused bucket.
    if (!ch || !table->entries.Count())
        return nullptr;
    const FntGlyph* entry = &table->entries[ch & table->mask];
    while (entry->ch != ch) {
        // Index 0 is a bucket and chained entries lie behind the buckets, so 0 is free to end a
        // chain.
        if (!entry->next)
            return nullptr;
        entry = &table->entries[entry->next];
    }
    return entry;
}

// Goes in array order, not character order, and also returns shadowed entries.
const FntGlyph* FntGlyphTableNext(const FntGlyphTable* table, const FntGlyph* prev, uint16_t* ch) {
    const unsigned count = table->entries.Count();
    unsigned i = prev ? static_cast<unsigned>(prev - table->entries.Data()) + 1 : 0;
    for (; i < count; ++i) {
        const FntGlyph& entry = table->entries[i];
        if (entry.ch) {
            *ch = entry.ch;
            return &entry;
        }
    }
    return nullptr;
}

uint32_t FntGlyphSet(FntGlyph* glyph, const uint8_t* data, uint32_t dataBytes, uint32_t streamOffset,
                     uint32_t range) {
    glyph->streamOffset = streamOffset;
    glyph->range = range;
    FntRle reader;
    reader.Open(data + streamOffset, data + dataBytes);
    // Leaves the reader at the stream's end, so the difference below counts header and runs.
    reader.Skip(FNT_RLE_SKIP_ALL);
    return static_cast<uint32_t>(reader.GetEnd() - (data + streamOffset));
}

void FntGlyphGetDims(const FntGlyph& glyph, const uint8_t* data, uint32_t dataBytes, uint32_t* width,
                     uint32_t* height) {
    ASSERT(glyph.streamOffset + FNT_RLE_HEADER_BYTES <= dataBytes);
    *width = uint32_t{data[glyph.streamOffset + 1]} + 1;
    *height = uint32_t{data[glyph.streamOffset + 2]} + 1;
}

uint32_t FntGlyphGetTop(const FntGlyph& glyph, const uint8_t* data, uint32_t dataBytes) {
    ASSERT(glyph.streamOffset + FNT_RLE_HEADER_BYTES <= dataBytes);
    return data[glyph.streamOffset];
}

void FntGlyphMeasure(FntGlyph* glyph, const uint8_t* data, uint32_t dataBytes, uint32_t spaceBelow,
                     uint32_t threshold, bool measure) {
    FntRle reader;
    reader.Open(data + glyph->streamOffset, data + dataBytes);
    const uint32_t width = reader.GetWidth();
    if (!measure) {
        for (uint32_t i = 0; i < FNT_SLICES; ++i) {
            glyph->profileLeft[i] = 0;
            glyph->profileWidth[i] = width;
        }
        glyph->profileValid = 0;
        return;
    }
    const uint32_t top = reader.GetTop();
    const uint32_t cellHeight = top + reader.GetHeight() + spaceBelow;
    uint32_t first[FNT_SLICES];
    uint32_t last[FNT_SLICES];
    for (uint32_t i = 0; i < FNT_SLICES; ++i) {
        // Larger than any column, so it marks a slice without ink.
        first[i] = 0xFFFFFFFF;
        last[i] = 0;
    }
    for (uint32_t r = 0; r < reader.GetHeight(); ++r) {
        // Slices divide the whole cell, not the glyph: top 4, height 10 and 2 rows below make 16
        // rows, so glyph row 0 falls in slice 1 and row 9 in slice 3.
        const uint32_t slice = std::min(FNT_SLICES * (top + r) / cellHeight, FNT_SLICES - 1);
        for (uint32_t c = 0; c < width; ++c) {
            uint8_t value = 0;
            if (!reader.ReadPixel(&value))
                break;
            if (value >= threshold) {
                first[slice] = std::min(first[slice], c);
                last[slice] = std::max(last[slice], c);
            }
        }
    }
    for (uint32_t i = 0; i < FNT_SLICES; ++i) {
        const bool ink = first[i] != 0xFFFFFFFF;
        glyph->profileLeft[i] = ink ? first[i] : 0xFFFFFFFF;
        glyph->profileWidth[i] = ink ? last[i] - first[i] + 1 : 0;
    }
    glyph->profileValid = 1;
}

void FntGlyphComposite(const FntGlyph& glyph, const uint8_t* data, uint32_t dataBytes, uint8_t* dest,
                       uint32_t pitch, const FntClip& clip) {
    FntRle reader;
    reader.Open(data + glyph.streamOffset, data + dataBytes);
    const uint32_t width = reader.GetWidth();
    const uint32_t top = reader.GetTop();
    const uint32_t colEnd = std::min(clip.right, width);
    const uint32_t columns = clip.left < colEnd ? colEnd - clip.left : 0;
    const uint32_t rowStart = std::max(top, clip.top);
    const uint32_t rowEnd = std::min(clip.bottom, top + reader.GetHeight());
    if (!columns || rowStart >= rowEnd)
        return;
    // Runs must be read in order, so clipped pixels are passed over: width 10, top 3 and a clip
    // starting at column 2, row 5 skip 10 * 2 + 2 = 22.
    reader.Skip(width * (rowStart - top) + clip.left);
    uint8_t* out = dest + (rowStart - clip.top) * pitch;
    for (uint32_t r = rowStart; r < rowEnd; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
            uint8_t value = 0;
            if (!reader.ReadPixel(&value))
                return;
            out[c] = std::max(out[c], value);
        }
        // From the clip's right side to its left side one row down.
        reader.Skip(width - columns);
        out += pitch;
    }
}

void FntPenReset(FntPen* pen, uint32_t value) {
    pen->x = value;
    for (uint32_t& edge : pen->edge)
        edge = value;
}

uint32_t FntPenBreak(FntPen* pen, uint32_t gap) {
    uint32_t end = pen->x;
    for (uint32_t edge : pen->edge)
        end = std::max(end, edge);
    FntPenReset(pen, end + gap);
    return end;
}

uint32_t FntPenPlace(FntPen* pen, const FntGlyph& profile, uint32_t spacing, bool force) {
    // Unmeasured glyphs are not kerned. With force they go through the slices all the same, where
    // their left of 0 moves x to the furthest edge.
    if (!profile.profileValid && !force) {
        pen->x = std::max(pen->x, pen->edge[0]) + spacing;
        return pen->x;
    }
    uint32_t inkRight = 0;
    for (uint32_t i = 0; i < FNT_SLICES; ++i) {
        // Without ink, left may be 0xFFFFFFFF and must stay out of the sums.
        if (!profile.profileWidth[i])
            continue;
        const uint32_t left = profile.profileLeft[i];
        const uint32_t reach = left > pen->edge[i] ? pen->edge[i] : pen->edge[i] - left;
        pen->x = std::max(pen->x, reach);
        inkRight = std::max(inkRight, left + profile.profileWidth[i]);
    }
    // Take x 10, edges 20, 20, 12, 12 and a glyph with left 9, 9, 0, 0 and width 3, 3, 12, 12. The
    // slices ask for 12, spacing 1 makes 13, and the tuck limit of 12 / 3 = 4 lifts x to 20 - 4 =
    // 16.
    pen->x += spacing;
    // However much room the profiles leave, a glyph tucks under its
    // neighbours by at most a third of its ink.
    const uint32_t tuck = inkRight / 3;
    // Edges below tuck are passed over because the unsigned difference would wrap.
    for (uint32_t edge : pen->edge)
        if (edge >= tuck)
            pen->x = std::max(pen->x, edge - tuck);
    return pen->x;
}

// Returns the rightmost position reached. An edge becomes the glyph's ink end in its slice, or the
// old edge plus advance if that lies further right; a slice without ink still gets at least x.
uint32_t FntPenAdvance(FntPen* pen, const FntGlyph& profile, uint32_t advance) {
    pen->x += advance;
    if (profile.profileValid) {
        uint32_t right = pen->x;
        for (uint32_t i = 0; i < FNT_SLICES; ++i) {
            const uint32_t ink = profile.profileWidth[i] ? profile.profileLeft[i] + profile.profileWidth[i] : 0;
            pen->edge[i] = std::max(pen->x + ink, pen->edge[i] + advance);
            right = std::max(right, pen->edge[i]);
        }
        return right;
    }
    const uint32_t edge = std::max(pen->x + profile.profileWidth[0], pen->edge[0] + advance);
    for (uint32_t& e : pen->edge)
        e = edge;
    return edge;
}
