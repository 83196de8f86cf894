// The fonts' hot paths against what a user would otherwise pick:
// - laying out and rasterising a 60-character line into coverage bands
//   (glyph lookup, kerning pen, run-length glyphs composited into bands),
//   against FreeType rendering the same string (FT_Load_Char with
//   FT_LOAD_RENDER per glyph) and blitting each glyph into a bitmap;
// - decoding every glyph of the built-in font from its run-length streams,
//   against a plain memcpy of the decoded coverage (the floor); the glyphs
//   are small (about 11 KB decoded), so the copy runs from the first-level
//   cache and the ratio is the decoder's cost a byte over the cheapest
//   possible.

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Gr/Fnt/FntBand.h"
#include "Engine/Gr/Fnt/FntBuiltin.h"
#include "Engine/Gr/Fnt/FntRange.h"
#include "Engine/Gr/Fnt/FntRle.h"
#include "Engine/Gr/GrFont.h"

namespace {

const char16_t LINE[] = u"The quick brown fox jumps over the lazy dog, 0123456789 ok!!";
static_assert(sizeof(LINE) / sizeof(LINE[0]) == 61);

std::string FacePath() {
    std::string path;
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char*>(file);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

void BM_TextLine_Vl(benchmark::State& state) {
    CGrFont* font = GrFontCreateDefault();
    const FntRectF open = {-1e6f, -1e6f, 1e6f, 1e6f};
    uint64_t ink = 0;
    for (auto _ : state) {
        GrFontLayout layout;
        GrFontMeasureUnits(font, LINE, 60, 0xFFFFFFFF, 0, &layout);
        FntBand band;
        FntBandInit(&band, static_cast<float>(layout.lineHeight), 0, 0, open, layout.width, layout.lineHeight);
        const uint32_t bands = FntBandGetCount(band);
        uint32_t minTop = UINT32_MAX;
        uint32_t maxRows = 0;
        for (uint32_t i = 0; i < bands; ++i) {
            GrFontRasteriseBand(font, &band, i, LINE, 60, 0, &minTop, &maxRows);
            ink += band.levels[0][band.m_bandDims[0] * 8 + 40];
        }
        benchmark::DoNotOptimize(ink);
    }
    GrFontRelease(font);
}
BENCHMARK(BM_TextLine_Vl)->Name("BM_TextLine/Vl");

void BM_TextLine_Peer(benchmark::State& state) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, FacePath().c_str(), 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, 18)) {
        state.SkipWithError("FreeType cannot open DejaVu Sans");
        return;
    }
    const int ascender = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
    const int lineHeight = ascender + static_cast<int>((-face->size->metrics.descender + 32) >> 6);
    std::vector<uint8_t> bitmap;
    uint64_t ink = 0;
    for (auto _ : state) {
        // The line's width is known only once it is laid out: a user's code
        // sizes the bitmap for the widest case, here 20 pixels a character.
        const int width = 60 * 20;
        bitmap.assign(static_cast<size_t>(width) * lineHeight, 0);
        int pen = 0;
        for (int i = 0; i < 60; ++i) {
            if (FT_Load_Char(face, LINE[i], FT_LOAD_RENDER))
                continue;
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& glyph = slot->bitmap;
            for (unsigned r = 0; r < glyph.rows; ++r) {
                const int y = ascender - slot->bitmap_top + static_cast<int>(r);
                if (y < 0 || y >= lineHeight)
                    continue;
                for (unsigned c = 0; c < glyph.width; ++c) {
                    const int x = pen + slot->bitmap_left + static_cast<int>(c);
                    if (x < 0 || x >= width)
                        continue;
                    uint8_t& dest = bitmap[static_cast<size_t>(y) * width + x];
                    dest = std::max(dest, glyph.buffer[r * glyph.pitch + c]);
                }
            }
            pen += static_cast<int>((slot->advance.x + 32) >> 6);
        }
        ink += bitmap[static_cast<size_t>(8) * width + 40];
        benchmark::DoNotOptimize(ink);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_TextLine_Peer)->Name("BM_TextLine/Peer");

struct BuiltinGlyphs {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    std::vector<uint32_t> streams;
    size_t pixels = 0;
};

const BuiltinGlyphs& Glyphs() {
    static const BuiltinGlyphs glyphs = [] {
        BuiltinGlyphs g;
        uint32_t first = 0;
        uint32_t em = 0;
        uint32_t line = 0;
        FntGetBuiltinFont(&first, &g.data, &g.size, &em, &line);
        for (uint32_t offset = 0; offset < g.size;) {
            uint8_t flags = 0;
            uint32_t stream = 0;
            const uint32_t bytes = FntGlyphRecordSize(g.data, g.size, offset, &flags, &stream);
            if (!bytes)
                break;
            if (flags & FNT_RECORD_GLYPH) {
                g.streams.push_back(stream);
                g.pixels += size_t{g.data[stream + 1] + 1u} * (g.data[stream + 2] + 1u);
            }
            offset += bytes;
        }
        return g;
    }();
    return glyphs;
}

void BM_GlyphDecode_Vl(benchmark::State& state) {
    const BuiltinGlyphs& g = Glyphs();
    std::vector<uint8_t> out(g.pixels);
    for (auto _ : state) {
        uint8_t* dest = out.data();
        for (const uint32_t stream : g.streams)
            dest += FntRleDecodeInto(g.data + stream, g.data + g.size, dest, out.data() + out.size() - dest);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(g.pixels));
}
BENCHMARK(BM_GlyphDecode_Vl)->Name("BM_GlyphDecode/Vl");

void BM_GlyphDecode_Peer(benchmark::State& state) {
    const BuiltinGlyphs& g = Glyphs();
    std::vector<uint8_t> decoded(g.pixels, 0x80);
    std::vector<uint8_t> out(g.pixels);
    for (auto _ : state) {
        std::memcpy(out.data(), decoded.data(), decoded.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(g.pixels));
}
BENCHMARK(BM_GlyphDecode_Peer)->Name("BM_GlyphDecode/Peer");

}  // namespace
