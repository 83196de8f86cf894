/*
 * Manages fonts made of character ranges, whose glyph records are copied from memory or read from
 * a file at the first lookup of a character in them. GrFontFindGlyph picks the range, loads it if
 * necessary and searches its glyph table. New glyph data marks the font dirty, and the next
 * GrFontUpdateMetrics recomputes coverage thresholds and glyph measurements. GrFontPurgeRanges
 * walks the list of live fonts and frees file ranges that have been idle too long; a later lookup
 * loads them again. Idle time is measured against the time last given to GrFontSetFrameTime.
 */
#include "Engine/Gr/GrFont.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Fnt/FntBuiltin.h"
#include "Engine/Gr/Fnt/FntHist.h"
#include "Engine/Gr/Fnt/FntRange.h"
#include "Engine/Gr/Fnt/FntRle.h"
#include "Engine/Gr/GrFontInt.h"
#include "Services/File3/File.h"

namespace {

// Ids count up from 0 and are not handed back when a font dies.
constinit uint32_t s_nextFontId = 0;
constinit uint32_t s_frameTime = 0;
// Head of a doubly linked list of live fonts; it holds no reference, and the destructor unlinks
// the font.
constinit CGrFont* s_fonts = nullptr;

constexpr uint32_t METRIC_FLAGS_ALL = 0xFFFFFFFF;
constexpr uint32_t METRIC_FLAG_LOW = 0x1;
constexpr uint32_t METRIC_FLAG_LOW_HIGH = 0x2;
constexpr uint32_t METRIC_FLAG_HIGH = 0x4;
constexpr uint32_t METRIC_FLAG_HIGH_HIGH = 0x8;
constexpr uint32_t METRIC_FLAG_SPACING = 0x10;
constexpr uint32_t METRIC_FLAG_MISSING = 0x20;
// With these flags the four thresholds keep the values set at creation, and only the spacing and
// the missing-glyph width are derived.
constexpr uint32_t METRIC_FLAGS_DEFAULT = METRIC_FLAG_SPACING | METRIC_FLAG_MISSING;

// Counts the basic Latin letters and the span 0xC0 to 0x17F; Greek, Cyrillic or CJK characters
// give false. The answer goes into the glyph measurement.
bool FontIsLetter(uint32_t ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= 0xC0 && ch <= 0x17F);
}

// Leaves the range either loaded or failed. Failure is final: later lookups stop at the state, so
// a missing file is tried and logged once.
void FontLoadRange(CGrFont* font, uint32_t index) {
    GrFontRange& range = font->m_ranges[index];
    if (range.state == GR_FONT_RANGE_FAILED)
        return;
    unsigned error = 0;
    CFileHandle* file = FileOpenHandle(range.fileName.Data(), FILE_OPEN_FLAG_READ, &error);
    uint32_t size = 0;
    const void* bytes = file ? FileLock(file, &size) : nullptr;
    if (!bytes) {
        LogPrintfA(LOG_ERROR, "Failed to load font range 0x%x - 0x%x", uint32_t{range.first}, range.termChar);
        range.state = GR_FONT_RANGE_FAILED;
        if (file)
            FileHandleRelease(file);
        return;
    }
    // Must come before the unlock and release, after which the file's bytes may be gone.
    range.data.Assign(static_cast<const uint8_t*>(bytes), size);
    FileUnlock(file, bytes);
    FileHandleRelease(file);
    FntGlyphTableInit(&range.hash);
    // Asks for one bucket per character and one more: a range 0x20 to 0x80 gives 97.
    FntGlyphTableSetBucketCount(&range.hash, range.termChar - range.first + 1);
    uint32_t termChar = 0;
    if (!DATA_CHECK_OK(FntRangeIndex(range.data.Data(), range.data.Count(), range.first, range.termChar, index,
                                     &range.hash, &termChar),
                       "Failed to load font range 0x%x - 0x%x: damaged glyph records", uint32_t{range.first},
                       range.termChar)) {
        range.data.Free();
        range.state = GR_FONT_RANGE_FAILED;
        return;
    }
    // The new glyphs are not measured yet and may shift the thresholds.
    font->m_dirty = true;
    range.state = GR_FONT_RANGE_LOADED;
}

// termChar is exclusive and wider than 16 bits, so that 0x10000 can include the character 0xFFFF.
bool FontRangeHas(const GrFontRange& range, uint16_t ch) {
    return ch >= range.first && ch < range.termChar;
}

// Remembers the last two ranges that matched, so text alternating between two ranges skips the
// scan. With recent 0 and previous 2, a character in range 2 swaps them to recent 2 and previous
// 0. UINT32_MAX marks an empty entry. Where ranges overlap, a remembered one wins over an earlier
// one in the array.
uint32_t FontFindRange(CGrFont* font, uint16_t ch) {
    const uint32_t recent = font->m_recentRange;
    if (recent != UINT32_MAX && FontRangeHas(font->m_ranges[recent], ch))
        return recent;
    const uint32_t previous = font->m_previousRange;
    if (previous != UINT32_MAX && FontRangeHas(font->m_ranges[previous], ch)) {
        font->m_previousRange = recent;
        font->m_recentRange = previous;
        return previous;
    }
    for (uint32_t i = 0; i < font->m_ranges.Count(); ++i)
        if (FontRangeHas(font->m_ranges[i], ch)) {
            font->m_previousRange = recent;
            font->m_recentRange = i;
            return i;
        }
    return UINT32_MAX;
}

// Called once per range with that range's histogram. The results merge over the ranges: the high
// threshold keeps the smallest value, low-high and high-high the largest.
void FontUpdateThresholds(CGrFont* font, const uint32_t counters[FNT_HIST_VALUES]) {
    uint8_t* t = font->m_thresholds;  // low, low-high, high, high-high
    const uint32_t flags = font->m_metricFlags;
    if (flags & METRIC_FLAG_HIGH)
        t[2] = static_cast<uint8_t>(std::min<uint32_t>(t[2], FntHistMode(counters, FntHistPercentile(counters, 1, 254, 50), 254)));
    // The merged high threshold splits the histogram for the other two: a high of 200 leaves 1 to
    // 199 for low-high and 201 to 255 for high-high. The conditions keep the bounds from leaving
    // the byte range at its ends.
    const uint32_t high = t[2];
    const uint32_t lowBound = high > 1 ? high - 1 : high;
    const uint32_t highBound = high < 255 ? high + 1 : high;
    if (flags & METRIC_FLAG_LOW)
        t[0] = 0;
    if (flags & METRIC_FLAG_LOW_HIGH)
        t[1] = static_cast<uint8_t>(std::max<uint32_t>(t[1], FntHistPercentile(counters, 1, lowBound, 90)));
    if (flags & METRIC_FLAG_HIGH_HIGH)
        t[3] = static_cast<uint8_t>(std::max<uint32_t>(t[3], FntHistPercentile(counters, highBound, 255, 95)));
}

}  // namespace

CGrFont::~CGrFont() {
    // A font without a predecessor is the head of the list, so the head moves on instead.
    if (m_prevFont)
        m_prevFont->m_nextFont = m_nextFont;
    else
        s_fonts = m_nextFont;
    if (m_nextFont)
        m_nextFont->m_prevFont = m_prevFont;
    GrFontPageCacheRelease();
}

CGrFont* GrFontCreate(bool allMetricsFromGlyphs, const GrFontMetrics& metrics) {
    ASSERT(metrics.lineHeight);
    CGrFont* font = MemNew<CGrFont>(MemCategoryGetGrFont());
    // This reference belongs to the caller, who gives it up with GrFontRelease.
    font->AddRef();
    font->m_id = s_nextFontId++;
    font->m_metrics = metrics;
    if (allMetricsFromGlyphs) {
        font->m_metricFlags = METRIC_FLAGS_ALL;
    } else {
        font->m_metricFlags = METRIC_FLAGS_DEFAULT;
        // Low 0 and the rest 255, which makes the midpoint in GrFontUpdateMetrics (255 + 0) / 2 =
        // 127.
        const uint8_t thresholds[4] = {0, 255, 255, 255};
        std::memcpy(font->m_thresholds, thresholds, 4);
    }
    font->m_nextFont = s_fonts;
    if (s_fonts)
        s_fonts->m_prevFont = font;
    s_fonts = font;
    // Paired with the release in the destructor.
    GrFontPageCacheAcquire();
    return font;
}

CGrFont* GrFontCreateDefault() {
    uint32_t first = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    GrFontMetrics metrics{};
    FntGetBuiltinFont(&first, &data, &size, &metrics.first, &metrics.lineHeight);
    CGrFont* font = GrFontCreate(false, metrics);
    const bool added = GrFontAddRangeFromData(font, static_cast<uint16_t>(first), data, size);
    ASSERT(added);
    return font;
}

void GrFontAddRef(CGrFont* font) {
    font->AddRef();
}

void GrFontRelease(CGrFont* font) {
    font->Release();
}

void GrFontAddRange(CGrFont* font, uint16_t first, uint32_t termChar, const char16_t* fileName) {
    ASSERT(font);
    // The range array may move: the cache holds indices, but stays honest.
    font->m_recentRange = font->m_previousRange = UINT32_MAX;
    // Only records the range; the file is opened when GrFontFindGlyph first needs a character from
    // it.
    GrFontRange& range = font->m_ranges.New();
    range.state = GR_FONT_RANGE_NOT_LOADED;
    range.first = first;
    range.termChar = termChar;
    // The extra element keeps the terminating zero, as the open call takes the name as a plain
    // string.
    range.fileName.Assign(fileName, StrLen(fileName) + 1);
    // A termChar at or below the first character leaves the range empty:
    // its load is refused.
    if (termChar <= first || termChar > 0x10000) {
        DataCheckFailed(__FILE__, __LINE__,
                        "Failed to load font range 0x%x - 0x%x: termChar not above the first character",
                        uint32_t{first}, termChar);
        range.state = GR_FONT_RANGE_FAILED;
        // FontFindRange now passes over this entry and can still reach another range that covers
        // the same characters.
        range.termChar = first;
    }
}

bool GrFontAddRangeFromData(CGrFont* font, uint16_t first, const void* data, uint32_t size) {
    ASSERT(font);
    font->m_recentRange = font->m_previousRange = UINT32_MAX;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Indexed into a local table first, so damaged data leaves the font's range array as it was.
    FntGlyphTable table;
    FntGlyphTableInit(&table);
    uint32_t termChar = 0;
    // The index the range will have once it is appended, so it is taken before New.
    const uint32_t index = font->m_ranges.Count();
    if (!DATA_CHECK_OK(FntRangeIndex(bytes, size, first, 0x10000, index, &table, &termChar),
                       "font range 0x%x: damaged glyph records", uint32_t{first}))
        return false;
    GrFontRange& range = font->m_ranges.New();
    // This state keeps the range out of GrFontPurgeRanges; there is no file to load it from again.
    range.state = GR_FONT_RANGE_MEMORY;
    range.first = first;
    range.termChar = termChar;
    range.data.Assign(bytes, size);
    // Glyphs refer to their data by offset, so the table built over the caller's bytes also fits
    // the range's own data.
    range.hash = std::move(table);
    font->m_dirty = true;
    return true;
}

GrFontMetrics GrFontGetMetrics(const CGrFont* font) {
    ASSERT(font);
    return font->m_metrics;
}

void GrFontSetFrameTime(uint32_t ms) {
    s_frameTime = ms;
}

// On success out points into the range's table and data, so it must not be kept across a purge
// that may free them. A space is reported as not found without touching any range.
bool GrFontFindGlyph(CGrFont* font, uint16_t ch, GrFontGlyphRef* out) {
    if (ch == u' ')
        return false;
    const uint32_t index = FontFindRange(font, ch);
    if (index == UINT32_MAX)
        return false;
    GrFontRange* range = &font->m_ranges[index];
    if (range->state == GR_FONT_RANGE_FAILED)
        return false;
    if (range->state == GR_FONT_RANGE_NOT_LOADED || range->state == GR_FONT_RANGE_PURGED) {
        FontLoadRange(font, index);
        range = &font->m_ranges[index];
        if (range->state != GR_FONT_RANGE_LOADED)
            return false;
    }
    // Stamped before the glyph search, so even a character the range lacks keeps the range from
    // going idle.
    range->lastUse = s_frameTime;
    const FntGlyph* glyph = FntGlyphTableFind(&range->hash, ch);
    if (!glyph)
        return false;
    *out = {glyph, range->data.Data(), range->data.Count()};
    return true;
}

void GrFontPurgeRanges() {
    // The unsigned difference stays right when the millisecond clock wraps: now 0x10 and last use
    // 0xFFFFFFF0 give 0x20. Purging does not mark the font dirty, so its thresholds stay until new
    // data arrives.
    for (CGrFont* font = s_fonts; font; font = font->m_nextFont)
        for (GrFontRange& range : font->m_ranges)
            if (range.state == GR_FONT_RANGE_LOADED && s_frameTime - range.lastUse > GR_FONT_RANGE_IDLE_MS) {
                FntGlyphTableInit(&range.hash);
                range.data.Free();
                range.state = GR_FONT_RANGE_PURGED;
            }
}

void GrFontUpdateMetrics(CGrFont* font) {
    if (!font->m_dirty)
        return;
    font->m_dirty = false;
    uint8_t* t = font->m_thresholds;
    const uint32_t flags = font->m_metricFlags;
    if (flags & (METRIC_FLAG_LOW | METRIC_FLAG_LOW_HIGH | METRIC_FLAG_HIGH | METRIC_FLAG_HIGH_HIGH)) {
        // Starting values for the merge in FontUpdateThresholds: the top for a minimum, 0 for a
        // maximum.
        if (flags & METRIC_FLAG_HIGH)
            t[2] = 255;
        if (flags & METRIC_FLAG_LOW_HIGH)
            t[1] = 0;
        if (flags & METRIC_FLAG_HIGH_HIGH)
            t[3] = 0;
        for (const GrFontRange& range : font->m_ranges) {
            // Ranges not yet loaded, purged or failed have no data and do not take part.
            if (!range.data.Count())
                continue;
            uint32_t counters[FNT_HIST_VALUES] = {};
            uint16_t ch = 0;
            for (const FntGlyph* g = FntGlyphTableNext(&range.hash, nullptr, &ch); g;
                 g = FntGlyphTableNext(&range.hash, g, &ch))
                FntHistAdd(counters, range.data.Data() + g->streamOffset, range.data.Data() + range.data.Count());
            FontUpdateThresholds(font, counters);
        }
    }
    // Taken before low-high is raised below. The two maxima then keep each pair in order; with no
    // data loaded, high is 255 and high-high rises from 0 to 255.
    font->m_mid = static_cast<uint8_t>((t[1] + t[0]) / 2);
    t[1] = std::max(t[1], t[0]);
    t[3] = std::max(t[3], t[2]);
    const uint32_t lineHeight = font->m_metrics.lineHeight;
    for (GrFontRange& range : font->m_ranges) {
        const uint8_t* data = range.data.Data();
        const uint32_t bytes = range.data.Count();
        for (FntGlyph& g : range.hash.entries) {
            // A character of 0 marks an unused table entry.
            if (!g.ch)
                continue;
            uint32_t w = 0;
            uint32_t h = 0;
            FntGlyphGetDims(g, data, bytes, &w, &h);
            // With line height 24, top 5 and height 14 the bottom is 19, leaving 5 rows below the
            // glyph. A glyph reaching past the line gets 0 instead of a wrapped unsigned
            // difference.
            const uint32_t bottom = FntGlyphGetTop(g, data, bytes) + h;
            FntGlyphMeasure(&g, data, bytes, lineHeight > bottom ? lineHeight - bottom : 0, font->m_mid,
                            FontIsLetter(g.ch));
        }
    }
    // Both divisions round up: line height 24 gives spacing 1 and 25 gives 2, while a line height
    // of 18 gives a missing-glyph width of 5.
    if (flags & METRIC_FLAG_SPACING)
        font->m_extraSpacing = (lineHeight + 23) / 24;
    if (flags & METRIC_FLAG_MISSING)
        font->m_missingWidth = (lineHeight + 3) / 4;
}

void GrFontGetThresholds(CGrFont* font, uint8_t thresholds[4]) {
    // Brings in ranges loaded since the last update, so the copied bytes (low, low-high, high,
    // high-high) match the current glyphs.
    GrFontUpdateMetrics(font);
    std::memcpy(thresholds, font->m_thresholds, 4);
}
