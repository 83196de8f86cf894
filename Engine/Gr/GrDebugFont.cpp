/*
 * Turns text into pixels with FreeType, using a font file that fontconfig picks. One path packs a
 * list of characters into an atlas, records a texture rectangle for each and converts the coverage
 * to ARGB 4444; the other draws whole lines into the caller's coverage buffer. Both share the same
 * helpers for finding a face, measuring and drawing. GrDebugFontCreate also needs a texture maker,
 * which must be registered beforehand through GrDebugFontSetTextureMaker.
 */
#include "Engine/Gr/GrDebugFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Img/ImgFmt.h"

namespace {

constinit GrTexFromBitsFn s_textureMaker = nullptr;

constexpr unsigned FACE_PATH_BYTES = 1024;

// fontconfig answers with its nearest match, so a family that is not installed usually still
// yields some font's path. path must have room for FACE_PATH_BYTES.
bool DebugFindFace(const char16_t* face, uint32_t style, char* path) {
    char family[256];
    StrConvertWideToUtf8(family, face, sizeof(family));
    if (!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, (style & GR_DEBUG_FONT_BOLD) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, (style & GR_DEBUG_FONT_ITALIC) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The substitutions fill in the configured aliases and defaults, and FcFontMatch expects them
    // to have been made first.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    bool found = false;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        // The string belongs to match, so it is copied out before match is destroyed.
        StrCopy(path, reinterpret_cast<const char*>(file), FACE_PATH_BYTES);
        found = true;
    }
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}

// FreeType's library and face for one rasterisation, released on every exit.
struct CDebugFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes first: closing the library also frees its faces, and FT_Done_Face would then
    // work on freed memory.
    ~CDebugFace() {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

struct DebugExtent {
    uint32_t cx, cy;
};

// The cell of a character drawn at the pen: its advance and the line height.
bool DebugMeasureChar(FT_Face face, uint16_t ch, DebugExtent* extent, FT_Error* error) {
    *error = FT_Load_Char(face, ch, FT_LOAD_DEFAULT);
    if (*error)
        return false;
    const FT_Size_Metrics& m = face->size->metrics;
    // FreeType measures in 1/64 pixel, so adding 32 and shifting by 6 rounds to the nearest pixel:
    // 500 becomes 8. The floor of 0 keeps a negative value from turning huge in the unsigned
    // field.
    extent->cx = static_cast<uint32_t>(std::max<FT_Pos>((face->glyph->advance.x + 32) >> 6, 0));
    // The descender is negative below the baseline, hence the sign change: 12 above and 4 below
    // make 16.
    extent->cy = static_cast<uint32_t>(std::max<FT_Pos>(((m.ascender + 32) >> 6) + ((-m.descender + 32) >> 6), 0));
    return true;
}

// Draws the character with an opaque background: its cell is cleared, then
// the glyph's coverage is laid over it; nothing lands outside the image.
void DebugDrawChar(FT_Face face, uint16_t ch, int64_t x, int64_t y, const DebugExtent& cell, std::vector<uint8_t>* coverage,
              uint32_t width, uint32_t height) {
    for (int64_t r = std::max<int64_t>(y, 0); r < std::min<int64_t>(y + cell.cy, height); ++r)
        for (int64_t c = std::max<int64_t>(x, 0); c < std::min<int64_t>(x + cell.cx, width); ++c)
            (*coverage)[r * width + c] = 0;
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER))
        return;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Other pixel modes do not store one coverage byte per pixel, which the copy below relies on.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;
    const int64_t ascender = (face->size->metrics.ascender + 32) >> 6;
    const int64_t left = x + slot->bitmap_left;
    // bitmap_top counts upwards from the baseline: with y 0, ascender 12 and bitmap_top 9, the
    // glyph starts at row 3.
    const int64_t top = y + ascender - slot->bitmap_top;
    for (uint32_t r = 0; r < bitmap.rows; ++r) {
        const int64_t row = top + r;
        if (row < 0 || row >= height)
            continue;
        for (uint32_t c = 0; c < bitmap.width; ++c) {
            const int64_t col = left + c;
            if (col < 0 || col >= width)
                continue;
            uint8_t& dest = (*coverage)[row * width + col];
            // Taking the larger value keeps a neighbour's coverage where two glyphs overlap.
            dest = std::max(dest, bitmap.buffer[static_cast<int64_t>(r) * bitmap.pitch + c]);
        }
    }
}

}  // namespace

ImgBits GrDebugFontRasterise(const char16_t* face, int32_t pointSize, uint32_t style, float scale,
                             uint32_t width, uint32_t height, uint32_t count, const uint16_t* chars,
                             GrDebugFontRect* rects, uint32_t* padding) {
    char path[FACE_PATH_BYTES];
    CDebugFace ft;
    const bool font = DebugFindFace(face, style, path) && !FT_Init_FreeType(&ft.library) &&
                      !FT_New_Face(ft.library, path, 0, &ft.face);
    ASSERT(font);
    // The character height in pixels of the point size at scale x 96 dpi,
    // rounded as MulDiv rounds.
    const int64_t dpi = static_cast<int64_t>(std::floor(scale * 96.0f));
    // Adding half the divisor rounds to nearest: 10 points at 96 dpi give (960 + 36) / 72 = 13
    // pixels.
    const int64_t pixels = (int64_t{pointSize} * dpi + 36) / 72;
    const bool sized = !FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(std::max<int64_t>(pixels, 1)));
    ASSERT(sized);

    DebugExtent space{};
    FT_Error error = 0;
    // Three tenths of the line height, rounded up, so 16 gives 5. It stays 0 if the space cannot
    // be measured.
    uint32_t pad = 0;
    if (DebugMeasureChar(ft.face, u' ', &space, &error))
        pad = static_cast<uint32_t>(std::ceil(0.3 * space.cy));
    else
        LogPrintfA(LOG_ERROR, "GetTextExtent failed with %x", static_cast<uint32_t>(error));
    *padding = pad;

    std::vector<uint8_t> coverage(size_t{width} * height, 0);
    int64_t x = pad;
    int64_t y = 0;
    for (uint32_t i = 0; i < count; ++i) {
        DebugExtent cell{};
        // A character that cannot be measured gets an empty cell of line height, which keeps rects
        // in step with chars.
        if (!DebugMeasureChar(ft.face, chars[i], &cell, &error))
            cell = {0, space.cy};
        // The right-hand padding has to fit as well: with width 256, pad 5, x 240 and a cell 12
        // wide the sum is 257, so a new row starts. The caller must choose a height that holds all
        // rows, as drawing is clipped at the bottom.
        if (pad + x + cell.cx > width) {
            x = pad;
            y += cell.cy + 1;
        }
        DebugDrawChar(ft.face, chars[i], x, y, cell, &coverage, width, height);
        // The rectangle takes in the padding on both sides. With pad 5 and a cell 8 wide the first
        // spans 0 to 18; x then moves from 5 to 23, so the next begins at 18 and the two meet
        // without overlapping.
        rects[i].left = static_cast<float>(x - pad) / static_cast<float>(width);
        rects[i].top = static_cast<float>(y) / static_cast<float>(height);
        rects[i].right = static_cast<float>(x + pad + cell.cx) / static_cast<float>(width);
        rects[i].bottom = static_cast<float>(y + cell.cy) / static_cast<float>(height);
        x += cell.cx + 2 * pad;
    }

    ImgBits bits = ImgMemAlloc(GR_FORMAT_ARGB_4444, Coord2u{width, height}, 1, MemCategoryGetGrFont());
    const uint32_t pitch = ImgCalcPitch(GR_FORMAT_ARGB_4444, width, 0);
    for (uint32_t r = 0; r < height; ++r) {
        uint8_t* row = bits[0] + size_t{r} * pitch;
        for (uint32_t c = 0; c < width; ++c) {
            const uint16_t texel = GrDebugFontTexel(coverage[size_t{r} * width + c]);
            // Written low byte first, whatever the byte order of the machine.
            row[2 * c] = static_cast<uint8_t>(texel);
            row[2 * c + 1] = static_cast<uint8_t>(texel >> 8);
        }
    }
    return bits;
}

uint16_t GrDebugFontTexel(uint8_t coverage) {
    // The top four bits of coverage become alpha over white, so 0xC8 gives 0xCFFF. Below 16 that
    // alpha would be 0, and the texel is cleared entirely instead of staying transparent white.
    return coverage < 16 ? 0 : static_cast<uint16_t>(((coverage >> 4) << 12) | 0x0FFF);
}

void GrDebugFontSetTextureMaker(GrTexFromBitsFn maker) {
    s_textureMaker = maker;
}

GrTexture* GrDebugFontCreate(const char16_t* face, int32_t pointSize, uint32_t style, float scale,
                             uint32_t width, uint32_t height, uint32_t count, const uint16_t* chars,
                             GrDebugFontRect* rects, uint32_t* padding) {
    ASSERT(s_textureMaker);
    ImgBits bits = GrDebugFontRasterise(face, pointSize, style, scale, width, height, count, chars, rects, padding);
    return s_textureMaker(bits, GR_FORMAT_ARGB_4444, width, height, 1, GR_DEBUG_FONT_TEXTURE_FLAGS,
                          GR_DEBUG_FONT_ALLOC_TAG);
}

// The caller's buffer is written only at the very end, so a false return leaves it as it was.
bool GrDebugFontDrawLines(const char16_t* face, uint32_t lineHeight, uint32_t count, const char16_t* const* lines,
                          uint32_t width, uint32_t height, uint8_t* coverage) {
    char path[FACE_PATH_BYTES];
    CDebugFace ft;
    if (!DebugFindFace(face, 0, path) || FT_Init_FreeType(&ft.library) || FT_New_Face(ft.library, path, 0, &ft.face))
        return false;
    if (FT_Set_Pixel_Sizes(ft.face, 0, lineHeight))
        return false;
    // Shrink the em until ascender and descender fit the line.
    const FT_Size_Metrics& m = ft.face->size->metrics;
    // For a line height of 16 and a measured cell of 19, the em is set again to 16 · 16 / 19 = 13.
    const int64_t cell = ((m.ascender + 32) >> 6) + ((-m.descender + 32) >> 6);
    if (cell > int64_t{lineHeight} &&
        FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(std::max<int64_t>(int64_t{lineHeight} * lineHeight / cell, 1))))
        return false;
    // Starts from the caller's pixels, so the text is laid over what is already there.
    std::vector<uint8_t> buffer(coverage, coverage + size_t{width} * height);
    for (uint32_t i = 0; i < count; ++i) {
        int64_t x = 0;
        const int64_t y = int64_t{lineHeight} * i;
        // Each UTF-16 unit is looked up on its own, and the line ends once the pen passes the
        // right edge.
        for (const char16_t* c = lines[i]; *c && x < width; ++c) {
            DebugExtent extent{};
            FT_Error error = 0;
            // A character that cannot be measured is skipped and does not move the pen.
            if (!DebugMeasureChar(ft.face, *c, &extent, &error))
                continue;
            // The cell clear of the atlas drawing would cut the neighbour's
            // overhang: draw over a zero cell instead.
            DebugDrawChar(ft.face, *c, x, y, DebugExtent{0, 0}, &buffer, width, height);
            x += extent.cx;
        }
    }
    std::memcpy(coverage, buffer.data(), buffer.size());
    return true;
}
