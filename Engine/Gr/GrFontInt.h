#pragma once
// The font object behind CGrFont handles, shared by the font and text-model
// modules.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Gr/Fnt/FntHash.h"
#include "Engine/Gr/GrFont.h"

struct GrFontRange {
    uint32_t state = GR_FONT_RANGE_NOT_LOADED;
    TArray<char16_t> fileName;  // with its terminator; empty for memory ranges
    uint16_t first = 0;
    uint32_t lastUse = 0;
    uint32_t termChar = 0;
    TArray<uint8_t> data;
    FntGlyphTable hash;
};

// A glyph found by lookup, with the data block it reads from.
struct GrFontGlyphRef {
    const FntGlyph* glyph;
    const uint8_t* data;
    uint32_t dataBytes;
};

class CGrFont final : public CGrHandle {
public:
    bool m_dirty = true;
    uint32_t m_id = 0;
    uint32_t m_recentRange = UINT32_MAX;
    uint32_t m_previousRange = UINT32_MAX;
    GrFontMetrics m_metrics{};
    uint32_t m_metricFlags = 0;
    uint8_t m_thresholds[4] = {};  // low, low-high, high, high-high
    uint32_t m_extraSpacing = 0;
    uint32_t m_missingWidth = 0;
    uint8_t m_mid = 0;
    TArray<GrFontRange> m_ranges{3};
    CGrFont* m_nextFont = nullptr;
    CGrFont* m_prevFont = nullptr;

private:
    friend struct MemAccess;
    friend CGrFont* GrFontCreate(bool, const GrFontMetrics&);
    CGrFont() = default;
    ~CGrFont() override;
};

// The glyph of a character (loading its range when needed); false when none.
bool GrFontFindGlyph(CGrFont* font, uint16_t ch, GrFontGlyphRef* out);
// Recomputes the thresholds, spacing and glyph profiles when dirty.
void GrFontUpdateMetrics(CGrFont* font);

// The glyph page cache that every font holds a reference on (text models).
void GrFontPageCacheAcquire();
void GrFontPageCacheRelease();
