#pragma once
// Text bands: a line of text rendered as geometry is first rasterised into
// 8-bit coverage, cut into vertical bands at most 256 pixels wide and
// FONT_MAX_CY high, which are stacked into texture pages of 256 x 256 texels
// and shown as one quad each. Consecutive bands overlap by one column so that
// filtering at their seams reads real neighbours.

#include <cstdint>

#include "Core/Collections/Array.h"

constexpr uint32_t FONT_MAX_CY = 256;
constexpr uint32_t FNT_PAGE_SIDE = 256;
constexpr uint32_t FNT_BAND_MAX_LEVELS = 9;

struct FntRectF {
    float minX, minY, maxX, maxY;
};

struct FntBand {
    uint32_t m_bandDims[2] = {4, 4};
    // The visible part of the text bitmap in bitmap pixels (left, top,
    // right, bottom; right and bottom exclusive); all 0 when none.
    uint32_t range[4] = {};
    uint32_t levelCount = 0;
    uint8_t* levels[FNT_BAND_MAX_LEVELS] = {};
    TArray<uint8_t> buffer;
};

struct FntBandLayout {
    uint32_t pageCount;
    uint32_t pageSize[2];
    uint32_t lastPageSize[2];
    uint32_t levels[2];  // for a single page or every page, and for the last page
};

// H: text height in world units; origin: the text's lower-left corner;
// clip: the visible world rectangle; bitmap: the text bitmap's size.
void FntBandInit(FntBand* band, float height, float originX, float originY, const FntRectF& clip,
                 uint32_t bitmapWidth, uint32_t bitmapHeight);
void FntBandSetup(FntBand* band, bool mips);
// False when index is past the visible range. clip is (left, top, right,
// bottom) in bitmap pixels; left may be -1.
bool FntBandGetClip(const FntBand& band, uint32_t index, uint32_t* bandDims, int32_t* clip, int32_t* nextClipLeft);
uint8_t* FntBandClear(FntBand* band, const uint32_t bandDims[2]);
void FntBandGetPagePos(const FntBand& band, uint32_t index, uint32_t* page, uint32_t pos[2]);
void FntBandGetLayout(const FntBand& band, FntBandLayout* layout);
// Bands that show the visible range.
uint32_t FntBandGetCount(const FntBand& band);

// A band quad's vertex: position and one texture-coordinate pair (20 bytes).
struct FntVertex {
    float x, y, z, u, v;
};
static_assert(sizeof(FntVertex) == 20);

// Four vertices and six indices per band; pageStarts[p + 1] is the number of
// vertices written up to the end of page p. halfTexel shifts every texture
// coordinate half a texel towards the origin (device kind 3).
void FntGeoBuild(float originX, float originY, float originZ, const FntRectF& clip, float height,
                 uint32_t bitmapWidth, uint32_t bitmapHeight, const FntBand& band, uint32_t bandCount,
                 bool halfTexel, TArray<FntVertex>* vertices, TArray<uint16_t>* indices,
                 TArray<uint32_t>* pageStarts);

// The colour ramp: 17 rows of 256 entries; row r, entry e is 256 r + e.
constexpr uint32_t FNT_RAMP_ENTRIES = 17 * 256;

// Converts every level of a band into the page texture at (x, y) through the
// ramp with the effects (only bits 0x7d select a converter). An effect
// without a converter for the texel size is logged and drawn plain.
void FontConvert(uint8_t* const* destLevels, uint32_t x, uint32_t y, uint32_t pageWidth,
                 const uint8_t* const* srcLevels, const uint32_t bandDims[2], uint32_t levelCount,
                 uint32_t effects, const uint32_t* ramp, uint32_t bytesPerTexel);
