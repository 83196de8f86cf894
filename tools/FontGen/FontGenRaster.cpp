/*
 * Turns a font pattern into a FreeType face and the face's characters into run-length encoded
 * glyph records. Open has to succeed first: it stores the face and the rounded ascender that
 * Rasterise relies on to place rows. WriteRange then rasterises one character at a time and
 * appends its record to the caller's vector. A single library and face are held at a time, and
 * both are released on reopening and on destruction.
 */
#include "tools/FontGen/FontGenRaster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

#include "Engine/Gr/Fnt/FntRange.h"
#include "Engine/Gr/Fnt/FntRle.h"

namespace {

// An empty path stands for every failure, and Open tests for just that. Fontconfig picks the
// nearest match, so a misspelled name can still yield some font.
std::string FindFontFile(const std::string& pattern) {
    std::string path;
    if (!FcInit())
        return path;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat)
        return path;
    // Both substitutions have to come before FcFontMatch, which expects a pattern already filled
    // in by the configuration and the defaults.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcChar8* file = nullptr;
    // The string belongs to the match, so it is copied into path before the match is destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char*>(file);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return path;
}

}  // namespace

CFontGen::~CFontGen() { Close(); }

void CFontGen::Close() {
    // The face goes before its library, because FT_Done_FreeType also destroys the faces still
    // open in it. Nulling both pointers lets Close run again.
    if (m_face)
        FT_Done_Face(static_cast<FT_Face>(m_face));
    if (m_library)
        FT_Done_FreeType(static_cast<FT_Library>(m_library));
    m_face = nullptr;
    m_library = nullptr;
}

bool CFontGen::Open(const std::string& pattern, uint32_t pixelSize) {
    // Opening again, at another size, lets go of the face opened before.
    Close();
    m_path = FindFontFile(pattern);
    if (m_path.empty()) {
        std::fprintf(stderr, "fontconfig finds no font for \"%s\"\n", pattern.c_str());
        return false;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) {
        std::fprintf(stderr, "FreeType does not start\n");
        return false;
    }
    // Stored before the face is opened, so that Close still frees the library when the face fails.
    m_library = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, m_path.c_str(), 0, &face) || FT_Set_Pixel_Sizes(face, 0, pixelSize)) {
        std::fprintf(stderr, "FreeType cannot open %s at %u pixels\n", m_path.c_str(), pixelSize);
        if (face)
            FT_Done_Face(face);
        return false;
    }
    m_face = face;
    m_pixelSize = pixelSize;
    const FT_Size_Metrics& metrics = face->size->metrics;
    // Metrics are in 1/64 pixel; adding 32 before the shift rounds to nearest. An ascender of 950
    // gives 982 >> 6 = 15, and a descender of -200 gives 232 >> 6 = 3, so the line height is 18.
    m_ascender = static_cast<uint32_t>((metrics.ascender + 32) >> 6);
    const int32_t descender = static_cast<int32_t>((-metrics.descender + 32) >> 6);
    m_lineHeight = m_ascender + static_cast<uint32_t>(std::max(descender, 0));
    return true;
}

FontGenGlyph CFontGen::Rasterise(uint32_t ch) {
    FontGenGlyph glyph;
    FT_Face face = static_cast<FT_Face>(m_face);
    if (ch == 0x20 || !FT_Get_Char_Index(face, ch) || FT_Load_Char(face, ch, FT_LOAD_RENDER))
        return glyph;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (!bitmap.width || !bitmap.rows || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return glyph;
    // Ink left of the pen origin is moved right onto column 0; ink above the
    // ascender starts at row 0; what passes 256 columns or rows is cut.
    const int32_t left = std::max(slot->bitmap_left, 0);
    // Negative when the ink rises above the cell: ascender 15 and bitmap_top 17 give -2, so two
    // bitmap rows are skipped.
    const int32_t top = static_cast<int32_t>(m_ascender) - slot->bitmap_top;
    const uint32_t skipRows = top < 0 ? static_cast<uint32_t>(-top) : 0;
    if (skipRows >= bitmap.rows)
        return glyph;
    const uint32_t advance = static_cast<uint32_t>((slot->advance.x + 32) >> 6);
    glyph.present = true;
    glyph.inkLeft = static_cast<uint32_t>(left);
    glyph.width = std::min<uint32_t>(std::max<uint32_t>(advance, left + bitmap.width), 256);
    glyph.height = std::min<uint32_t>(bitmap.rows - skipRows, 256);
    glyph.top = std::min<uint32_t>(top < 0 ? 0 : static_cast<uint32_t>(top), 255);
    glyph.coverage.assign(size_t{glyph.width} * glyph.height, 0);
    for (uint32_t r = 0; r < glyph.height; ++r) {
        // The row step is FreeType's signed pitch, not the width, since rows can be padded.
        const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(r + skipRows) * bitmap.pitch;
        for (uint32_t c = 0; c < bitmap.width && left + c < glyph.width; ++c)
            glyph.coverage[size_t{r} * glyph.width + left + c] = row[c];
    }
    return glyph;
}

void CFontGen::WriteRange(uint32_t first, uint32_t termChar, std::vector<uint8_t>* out) {
    for (uint32_t ch = first; ch < termChar; ++ch) {
        const FontGenGlyph glyph = Rasterise(ch);
        // A single zero byte holds the place of an absent character, keeping one record per
        // character in order.
        if (!glyph.present) {
            out->push_back(0);
            continue;
        }
        // Every generated glyph keeps the font's extra spacing from its
        // neighbours: kerned by ink alone, letters would touch.
        out->push_back(FNT_RECORD_GLYPH | FNT_RECORD_SPACING);
        FntRleEncode(glyph.coverage.data(), glyph.width, glyph.height, glyph.top, out);
    }
}

std::string FontGenRangeName(uint32_t first, uint32_t termChar) {
    char name[32];
    // %04X is a minimum width, so 0x10000 takes five digits; even two eight-digit values fit the
    // buffer.
    std::snprintf(name, sizeof(name), "%04X-%04X.fnr", first, termChar);
    return name;
}
