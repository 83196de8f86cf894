// Laying text out with a font: the pen places glyph after glyph with optical
// kerning, '_' may mark the next character, characters without a glyph take
// the missing-glyph width; measuring and rasterising walk the same layout.

#include <algorithm>
#include <cstring>
#include <vector>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Fnt/FntBand.h"
#include "Engine/Gr/Fnt/FntRange.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrFontInt.h"

namespace {

// One character as the layout walk placed it. x is in layout units from the start of the text; ref
// is meaningful only when hasGlyph is true, so check that before dereferencing ref.glyph.
struct PlacedGlyph {
    GrFontGlyphRef ref;
    bool hasGlyph;
    bool underlined;
    uint32_t x;
};

// Walks the text, calling place(placed) for every character counted; the
// layout's width and character count.
template <class F>
GrFontLayout FontLayoutText(CGrFont* font, const char16_t* text, uint32_t count, uint32_t maxUnits, uint32_t flags,
                    F&& place) {
    // The metrics have to be current here, because the spacing, the missing width and the line
    // height are read from the font just below.
    GrFontUpdateMetrics(font);
    const uint32_t spacing = font->m_extraSpacing + ((flags & GR_FONT_EXTRA_SPACE) ? 1 : 0);
    const uint32_t missing = font->m_missingWidth;
    FntPen pen;
    FntPenReset(&pen, 0);
    GrFontLayout layout{0, font->m_metrics.lineHeight, 0};
    // prevSpacing carries the previous character's spacing state to the next one, prevMarker says
    // the previous character was a consumed '_', and marked says the next placed character gets
    // the underline.
    bool prevSpacing = false;
    bool prevMarker = false;
    bool marked = false;
    for (uint32_t i = 0; i < count && text[i]; ++i) {
        const char16_t ch = text[i];
        // A marker is counted but neither placed nor given width. In "a__b" the first '_' is the
        // marker and the second, coming after it, is drawn as an underlined '_', so the walk
        // counts 4 characters and places 3. A marker at the end of the text is counted and draws
        // nothing.
        if ((flags & GR_FONT_MNEMONIC) && ch == u'_' && !prevMarker) {
            prevMarker = true;
            marked = true;
            ++layout.chars;
            continue;
        }
        prevMarker = false;
        PlacedGlyph placed{};
        placed.underlined = marked;
        marked = false;
        uint32_t width = 0;
        // A lookup may load a range, which leaves the font dirty.
        placed.hasGlyph = GrFontFindGlyph(font, ch, &placed.ref);
        if (placed.hasGlyph) {
            GrFontUpdateMetrics(font);
            const FntGlyph& glyph = *placed.ref.glyph;
            const bool spaced = FntGlyphHasSpacing(glyph, placed.ref.data);
            // Spacing goes in front of a spaced glyph only when its predecessor was not spaced
            // itself, so the gap between two spaced glyphs is not added twice.
            const uint32_t extra = spaced && !prevSpacing ? spacing : 0;
            placed.x = FntPenPlace(&pen, glyph, extra, prevSpacing);
            width = FntPenAdvance(&pen, glyph, spaced || ch >= 0x180 ? spacing : 0);
            prevSpacing = spaced;
        } else {
            placed.x = FntPenBreak(&pen, missing);
            width = pen.x + missing;
            // The missing-glyph gap counts as spaced, so a spaced glyph after it gets no extra in
            // front.
            prevSpacing = true;
        }
        // The test comes before anything is recorded: a character that crosses the limit is not
        // counted or placed, and the width stays that of the last one that fitted. The pen has
        // already moved by then, which does not matter because the walk ends here.
        if (width > maxUnits)
            break;
        layout.width = width;
        ++layout.chars;
        place(placed);
    }
    return layout;
}

// The columns of the glyph's cell an underline covers: its ink when the
// glyph was measured, else the whole cell.
void UnderlineExtent(const PlacedGlyph& placed, uint32_t* left, uint32_t* right) {
    // Needs a placed character that has a glyph; the rasteriser stores no others in its underline
    // list.
    const FntGlyph& glyph = *placed.ref.glyph;
    uint32_t w = 0;
    uint32_t h = 0;
    FntGlyphGetDims(glyph, placed.ref.data, placed.ref.dataBytes, &w, &h);
    *left = 0;
    *right = w;
    if (!glyph.profileValid)
        return;
    *left = UINT32_MAX;
    *right = 0;
    // Takes the union of the slices that hold ink. Slices at left 2 with width 5 and at left 1
    // with width 3 give columns 1 up to, not including, 7.
    for (uint32_t i = 0; i < FNT_SLICES; ++i)
        if (glyph.profileWidth[i]) {
            *left = std::min(*left, glyph.profileLeft[i]);
            *right = std::max(*right, glyph.profileLeft[i] + glyph.profileWidth[i]);
        }
    // No slice held ink, so left still has its start value; an empty extent then draws no
    // underline.
    if (*left > *right)
        *left = *right = 0;
}

}  // namespace

void GrFontMeasureUnits(CGrFont* font, const char16_t* text, uint32_t count, uint32_t maxUnits, uint32_t flags,
                        GrFontLayout* layout) {
    ASSERT(font);
    ASSERT(text);
    *layout = FontLayoutText(font, text, count, maxUnits, flags, [](const PlacedGlyph&) {});
}

// Converts the width limit from the caller's scale to layout units, measures there, and scales the
// result back, so the layout itself does not depend on the height asked for.
void GrFontMeasureText(CGrFont* font, const char16_t* text, uint32_t count, float maxWidth, float height,
                       uint32_t flags, uint32_t* outChars, float* outWidth) {
    ASSERT(font);
    ASSERT(text);
    ASSERT(height > 0);
    ASSERT(outChars || outWidth);
    const double lineHeight = font->m_metrics.lineHeight;
    // Adding half the height before dividing rounds to the nearest unit once the value is
    // truncated. With a line height of 32, a height of 16 and a maximum of 100.3 this gives 201.1,
    // so 201 units.
    const double units = (lineHeight * maxWidth + height / 2) / height;
    // The clamp comes first because converting a double outside the range of uint32_t is
    // undefined; a huge width becomes no limit and a negative one becomes 0.
    const uint32_t maxUnits = units >= 4294967295.0 ? 0xFFFFFFFF : units <= 0 ? 0 : static_cast<uint32_t>(units);
    GrFontLayout layout;
    GrFontMeasureUnits(font, text, count, maxUnits, flags, &layout);
    if (outChars)
        *outChars = layout.chars;
    if (outWidth)
        *outWidth = static_cast<float>(layout.width * static_cast<double>(height) / lineHeight);
}

// Draws the part of the text that falls in one band. minTop and maxRows are only ever widened
// here, so the caller must initialise them and can gather several calls in the same pair; without
// a clip for this index they stay as they were.
void GrFontRasteriseBand(CGrFont* font, FntBand* band, uint32_t index, const char16_t* text, uint32_t count,
                         uint32_t flags, uint32_t* minTop, uint32_t* maxRows) {
    uint32_t dims[2];
    int32_t clip[4];
    int32_t next = 0;
    if (!FntBandGetClip(*band, index, dims, clip, &next))
        return;
    uint8_t* pixels = FntBandClear(band, dims);
    const uint32_t pitch = dims[0];
    const int64_t cl = clip[0];
    const int64_t ct = clip[1];
    const int64_t cr = clip[2];
    const int64_t cb = clip[3];
    const uint32_t lineHeight = font->m_metrics.lineHeight;
    const uint32_t rows = std::min(dims[1], lineHeight);
    // Fills bitmap columns [x0, x1) of a bitmap row with full coverage.
    auto fill = [&](int64_t row, int64_t x0, int64_t x1) {
        if (row < ct || row >= cb)
            return;
        x0 = std::max(x0, cl);
        x1 = std::min(x1, cr);
        for (int64_t x = x0; x < x1; ++x)
            pixels[(row - ct) * pitch + (x - cl)] = 255;
    };
    std::vector<PlacedGlyph> underlined;
    // The same walk as measuring, with no width limit, so glyphs land where the measurement put
    // them. Glyphs before the band are walked as well, since the pen position depends on all that
    // came earlier.
    const GrFontLayout layout = FontLayoutText(font, text, count, 0xFFFFFFFF, flags, [&](const PlacedGlyph& placed) {
        if (!placed.hasGlyph)
            return;
        const FntGlyph& glyph = *placed.ref.glyph;
        uint32_t w = 0;
        uint32_t h = 0;
        FntGlyphGetDims(glyph, placed.ref.data, placed.ref.dataBytes, &w, &h);
        const uint32_t top = FntGlyphGetTop(glyph, placed.ref.data, placed.ref.dataBytes);
        const int64_t gx = placed.x;
        // Stored before the band test below, because the underlines are drawn after the walk and
        // fill does its own clipping.
        if (placed.underlined)
            underlined.push_back(placed);
        if (gx + w <= cl || gx >= cr)
            return;
        // Columns of the cell that lie left of the band. With the glyph at 90 and the band
        // starting at 100, the first 10 columns are skipped and drawing starts at band column 0.
        // The signed 64-bit type lets cl - gx go negative.
        const int64_t left = std::max<int64_t>(cl - gx, 0);
        const FntClip cellClip{static_cast<uint32_t>(left), static_cast<uint32_t>(std::max<int64_t>(ct, 0)),
                               static_cast<uint32_t>(cr - gx), static_cast<uint32_t>(cb)};
        FntGlyphComposite(glyph, placed.ref.data, placed.ref.dataBytes, pixels + (gx + left - cl), pitch, cellClip);
        const uint32_t bottom = std::min<uint32_t>(top + h, static_cast<uint32_t>(cb));
        if (top < bottom) {
            *minTop = std::min(*minTop, std::max<uint32_t>(top, static_cast<uint32_t>(ct)));
            *maxRows = std::max(*maxRows, bottom);
        }
    });
    (void)layout;
    const int64_t lastRow = ct + rows - 1;
    // A full underline already covers the marked characters, so their own underlines are drawn
    // only without it.
    if (flags & GR_FONT_UNDERLINE) {
        fill(lastRow, cl, cr);
        *maxRows = std::max<uint32_t>(*maxRows, static_cast<uint32_t>(lastRow + 1));
    } else if (flags & GR_FONT_MNEMONIC) {
        for (const PlacedGlyph& placed : underlined) {
            uint32_t left = 0;
            uint32_t right = 0;
            UnderlineExtent(placed, &left, &right);
            fill(lastRow, int64_t{placed.x} + left, int64_t{placed.x} + right);
            *maxRows = std::max<uint32_t>(*maxRows, static_cast<uint32_t>(lastRow + 1));
        }
    }
    if (flags & GR_FONT_STRIKE_THROUGH)
        fill(ct + (static_cast<int64_t>(rows) - ct) / 2, cl, cr);
}
