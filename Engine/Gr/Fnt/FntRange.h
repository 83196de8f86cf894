#pragma once
// The glyph data of a font range: one record per character, from the range's
// first character on. A record is a flags byte (FNT_RECORD_*) followed, when
// the character has a glyph, by the glyph's coverage stream (FntRle.h). A
// range file holds exactly these bytes; the built-in font is one such block.

#include <cstdint>

#include "Engine/Gr/Fnt/FntHash.h"

constexpr uint8_t FNT_RECORD_GLYPH = 0x01;    // a coverage stream follows
constexpr uint8_t FNT_RECORD_SPACING = 0x02;  // the glyph takes the font's extra spacing
constexpr uint8_t FNT_RECORD_FLAGS = FNT_RECORD_GLYPH | FNT_RECORD_SPACING;

// Reads the record at offset: its flags, the offset of its stream (when it
// has one) and its size in bytes. Zero when the record is damaged: unknown
// flag bits, or a stream that is malformed or runs past the block.
uint32_t FntGlyphRecordSize(const uint8_t* data, uint32_t size, uint32_t offset, uint8_t* flags,
                            uint32_t* streamOffset);

// Indexes every record of a range's data into table, from character first
// on, refusing the whole range (false, table untouched) when a record is
// damaged or a character would reach termLimit. *termChar becomes one past
// the last record's character.
bool FntRangeIndex(const uint8_t* data, uint32_t size, uint32_t first, uint32_t termLimit,
                   uint32_t rangeIndex, FntGlyphTable* table, uint32_t* termChar);

// The spacing flag of an indexed glyph's record.
bool FntGlyphHasSpacing(const FntGlyph& glyph, const uint8_t* data);
