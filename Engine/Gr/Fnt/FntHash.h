#pragma once
// The glyph table of a font range, the four-slice ink profile of a glyph, and
// the pen that places glyphs with optical kerning: a glyph may move left into
// the empty space of the glyphs before it as long as its ink overlaps theirs
// in no slice of the line, and by at most a third of its own ink width.

#include <cstdint>

#include "Core/Collections/Array.h"

constexpr uint32_t FNT_SLICES = 4;
constexpr uint32_t FNT_GLYPH_TABLE_DEFAULT_MASK = 2047;

struct FntGlyph {
    uint32_t streamOffset;               // of the glyph's stream within its range's data
    uint32_t profileLeft[FNT_SLICES];    // first column with ink, per slice
    uint32_t profileWidth[FNT_SLICES];   // columns from first to last ink; 0 when none
    uint32_t profileValid;               // 1 when the slices were measured
    uint32_t range;                      // index of the font range
    uint16_t ch;                         // 0 marks an unused bucket
    uint32_t next;                       // array index of the next chained entry; 0 ends
};

struct FntGlyphTable {
    TArray<FntGlyph> entries{4};
    uint32_t mask = FNT_GLYPH_TABLE_DEFAULT_MASK;
};

struct FntPen {
    uint32_t x;
    uint32_t edge[FNT_SLICES];
};

void FntGlyphTableInit(FntGlyphTable* table);
void FntGlyphTableSetBucketCount(FntGlyphTable* table, uint32_t count);
// The newest entry of a character shadows older ones, which stay chained.
void FntGlyphTableAdd(FntGlyphTable* table, uint16_t ch, const FntGlyph& glyph);
const FntGlyph* FntGlyphTableFind(const FntGlyphTable* table, uint16_t ch);
// The entry after prev (or the first when prev is null) that holds a
// character; null after the last.
const FntGlyph* FntGlyphTableNext(const FntGlyphTable* table, const FntGlyph* prev, uint16_t* ch);

// Stores offset and range; the stream's compressed size. The stream must be
// validated (FntRleValidate).
uint32_t FntGlyphSet(FntGlyph* glyph, const uint8_t* data, uint32_t dataBytes, uint32_t streamOffset,
                     uint32_t range);
void FntGlyphGetDims(const FntGlyph& glyph, const uint8_t* data, uint32_t dataBytes, uint32_t* width,
                     uint32_t* height);
uint32_t FntGlyphGetTop(const FntGlyph& glyph, const uint8_t* data, uint32_t dataBytes);
// With measure, the four-slice profile of the pixels of at least threshold;
// spaceBelow is the cell height minus the glyph's top and height. Without,
// left 0 and the glyph's width in every slice, not valid.
void FntGlyphMeasure(FntGlyph* glyph, const uint8_t* data, uint32_t dataBytes, uint32_t spaceBelow,
                     uint32_t threshold, bool measure);

struct FntClip {
    uint32_t left, top, right, bottom;  // cell coordinates, right and bottom exclusive
};
// Writes max(destination, coverage) for every glyph pixel inside clip; the
// destination's first byte is cell position (clip.left, clip.top).
void FntGlyphComposite(const FntGlyph& glyph, const uint8_t* data, uint32_t dataBytes, uint8_t* dest,
                       uint32_t pitch, const FntClip& clip);

void FntPenReset(FntPen* pen, uint32_t value);
// Moves past all ink: returns max(x, edges); x and the edges become that
// plus gap.
uint32_t FntPenBreak(FntPen* pen, uint32_t gap);
uint32_t FntPenPlace(FntPen* pen, const FntGlyph& profile, uint32_t spacing, bool force);
uint32_t FntPenAdvance(FntPen* pen, const FntGlyph& profile, uint32_t advance);
