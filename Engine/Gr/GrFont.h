#pragma once
// Bitmap fonts: a font is a set of character ranges whose glyph records are
// loaded on demand from range files (vl2-fontgen writes them) or taken from
// memory, plus the ink thresholds and spacing derived from the glyphs'
// coverage. Fonts measure text and rasterise it into 8-bit coverage bands,
// which the text models turn into coloured glyph pages. Everything runs on
// the game thread.
//
// Units: a font's measurements are in pixels of its line height ("font
// units"); the public calls scale them to the caller's text height.

#include <cstdint>

#include "Engine/Gr/GrHandle.h"

class CGrFont;
struct FntBand;

// Measurement and rasterisation flags.
constexpr uint32_t GR_FONT_EXTRA_SPACE = 0x1;      // one more pixel between glyphs
constexpr uint32_t GR_FONT_MNEMONIC = 0x2;         // '_' marks the next character (underlined)
constexpr uint32_t GR_FONT_STRIKE_THROUGH = 0x80;
constexpr uint32_t GR_FONT_UNDERLINE = 0x100;

// Range states.
constexpr uint32_t GR_FONT_RANGE_LOADED = 0;
constexpr uint32_t GR_FONT_RANGE_FAILED = 1;
constexpr uint32_t GR_FONT_RANGE_NOT_LOADED = 2;
constexpr uint32_t GR_FONT_RANGE_MEMORY = 3;
constexpr uint32_t GR_FONT_RANGE_PURGED = 4;

// A range not used for longer than this is purged by GrFontPurgeRanges.
constexpr uint32_t GR_FONT_RANGE_IDLE_MS = 300000;

struct GrFontMetrics {
    uint32_t first;       // the em size in pixels
    uint32_t lineHeight;  // scales every measurement
};

// A new font with one reference. With allMetricsFromGlyphs every threshold
// and spacing comes from the glyphs; otherwise only the spacing and the
// missing-glyph width do.
CGrFont* GrFontCreate(bool allMetricsFromGlyphs, const GrFontMetrics& metrics);
// The built-in font (characters 33 to 126) in one memory range.
CGrFont* GrFontCreateDefault();
void GrFontAddRef(CGrFont* font);
void GrFontRelease(CGrFont* font);

// A file range of [first, termChar), read at the first lookup of one of its
// characters. A file that cannot be opened, or whose records are damaged or
// run past termChar, is logged once and its characters have no glyphs.
void GrFontAddRange(CGrFont* font, uint16_t first, uint32_t termChar, const char16_t* fileName);
// A memory range from first on; false (logged, nothing added) when the data's
// records are damaged.
bool GrFontAddRangeFromData(CGrFont* font, uint16_t first, const void* data, uint32_t size);
GrFontMetrics GrFontGetMetrics(const CGrFont* font);

// Measures up to count characters (or to a terminating zero) at the text
// height, stopping before the first character that would pass maxWidth.
void GrFontMeasureText(CGrFont* font, const char16_t* text, uint32_t count, float maxWidth, float height,
                       uint32_t flags, uint32_t* outChars, float* outWidth);

// Purges every loaded file range of every font not used for longer than
// GR_FONT_RANGE_IDLE_MS (of the frame time): it loads again at its next use.
void GrFontPurgeRanges();

// The frame time (milliseconds) that stamps a range's last use; the text
// models' frame step sets it.
void GrFontSetFrameTime(uint32_t ms);

// Text layout for the text models.
struct GrFontLayout {
    uint32_t width;       // font units (pixels)
    uint32_t lineHeight;
    uint32_t chars;
};
void GrFontMeasureUnits(CGrFont* font, const char16_t* text, uint32_t count, uint32_t maxUnits, uint32_t flags,
                        GrFontLayout* layout);
// Rasterises band index of the text's bitmap (laid out as measured) into
// the band's cleared coverage buffer; widens *minTop and *maxRows to the ink
// rows it drew (in bitmap rows).
void GrFontRasteriseBand(CGrFont* font, FntBand* band, uint32_t index, const char16_t* text, uint32_t count,
                         uint32_t flags, uint32_t* minTop, uint32_t* maxRows);
// The four coverage thresholds (low, low-high, high, high-high), current.
void GrFontGetThresholds(CGrFont* font, uint8_t thresholds[4]);
