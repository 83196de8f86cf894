// Range data as vl2-fontgen writes it: the generator's glyphs against
// FreeType's own bitmaps, the tool's range files read back, and damaged
// range data refused whole.

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Engine/Gr/Fnt/FntBuiltin.h"
#include "Engine/Gr/Fnt/FntRange.h"
#include "Engine/Gr/Fnt/FntRle.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestTempFolder.h"
#include "tools/FontGen/FontGenRaster.h"

namespace {

// Takes glyph range data from the generator class, from the command-line tool's files and from the
// built-in font, and passes it to Index, which clears a glyph table and fills it from the bytes.
// The tests look characters up in that table; the damage test also follows a glyph's stream offset
// back into the buffer it was indexed from, so that buffer has to live until the decoding is done.
// The bitmap test needs no table: it encodes and decodes one glyph at a time and compares the
// pixels with a second face opened on the same font file.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The table is initialised on each call, so tests can reuse one variable without glyphs left from
// an earlier call. termLimit is exclusive: A to C is first 0x41 with limit 0x44. On success
// termChar receives the character after the last one indexed, which can be lower than the limit.
bool Index(const std::vector<uint8_t>& data, uint32_t first, uint32_t termLimit, FntGlyphTable* table,
           uint32_t* termChar) {
    FntGlyphTableInit(table);
    return FntRangeIndex(data.data(), static_cast<uint32_t>(data.size()), first, termLimit, 0, table, termChar);
}

}  // namespace

TEST(FntFontGenTest, GlyphsMatchFreeTypesOwnBitmaps) {
    CFontGen gen;
    // Opened again at another size, as the text renderer does while it
    // looks for a size that fits: the second face replaces the first.
    ASSERT_TRUE(gen.Open("DejaVu Sans", 30));
    ASSERT_TRUE(gen.Open("DejaVu Sans", 24));
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    // The path comes from the generator, so both sides rasterise the same file whatever the family
    // name resolved to.
    ASSERT_EQ(FT_New_Face(library, gen.GetPath().c_str(), 0, &face), 0);
    // A width of 0 makes FreeType use the height for both. The 24 has to equal the size of the
    // second Open, or no bitmap would match.
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 24), 0);
    const std::u16string text = u"Hello, Vorlane \u2014 \u00C5\u00C9\u00CEgjpqy@%&W|}";
    for (const char16_t ch : text) {
        // A space has no ink and so no glyph to compare; the presence check below would fail on
        // it.
        if (ch == u' ')
            continue;
        const FontGenGlyph glyph = gen.Rasterise(ch);
        ASSERT_TRUE(glyph.present) << int(ch);
        std::vector<uint8_t> stream;
        FntRleEncode(glyph.coverage.data(), glyph.width, glyph.height, glyph.top, &stream);
        std::vector<uint8_t> decoded;
        ASSERT_TRUE(FntRleDecode(stream.data(), stream.data() + stream.size(), &decoded));

        ASSERT_EQ(FT_Load_Char(face, ch, FT_LOAD_RENDER), 0);
        // The reference points into the face's single glyph slot, which the next FT_Load_Char
        // overwrites, so it is good for this pass only.
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // A positive bearing shifts the ink right inside the glyph: with 2, column 5 is bitmap
        // column 3. A negative bearing counts as 0, so the ink starts at column 0.
        const int left = std::max(face->glyph->bitmap_left, 0);
        // FreeType counts bitmap_top upwards from the baseline, the glyph counts its top downwards
        // from the ascender: an ascender of 22 and a bitmap_top of 17 would give 5. The sign is
        // checked before the cast to unsigned.
        const int top = static_cast<int>(gen.GetAscender()) - face->glyph->bitmap_top;
        ASSERT_GE(top, 0) << int(ch);
        EXPECT_EQ(glyph.top, static_cast<uint32_t>(top)) << int(ch);
        EXPECT_EQ(glyph.height, bitmap.rows) << int(ch);
        uint32_t inkOutside = 0;
        for (uint32_t r = 0; r < glyph.height; ++r)
            for (uint32_t c = 0; c < glyph.width; ++c) {
                const int bc = static_cast<int>(c) - left;
                // Bitmap rows lie pitch bytes apart, which can be more than the width. Columns
                // beside the bitmap are expected to be empty.
                const int expected =
                    bc >= 0 && bc < static_cast<int>(bitmap.width) ? bitmap.buffer[r * bitmap.pitch + bc] : 0;
                const int got = decoded[r * glyph.width + c];
                ASSERT_LE(std::abs(got - expected), 1) << "char " << int(ch) << " at " << c << "," << r;
                // The tolerance of one would let a value of 1 pass beside the bitmap, so those
                // columns are summed and must come to exactly 0.
                inkOutside += bc < 0 || bc >= static_cast<int>(bitmap.width) ? got : 0;
            }
        EXPECT_EQ(inkOutside, 0u);
    }
    // The face goes first, because closing the library also discards the faces still open in it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// Ranges on the command line include their last character, while file names and font.txt give the
// end as one past it: 20-7E becomes 0020-007F and C0-17F becomes 00C0-0180.
TEST(FntFontGenTest, ToolWritesRangeFilesThatIndexBack) {
    CTestTempFolder folder;
    const std::string command =
        std::string(VL_FONTGEN) + " --height 20 --out " + folder.Path() + " 20-7E C0-17F 2000-206F";
    EXPECT_NE(TestCommandOutput(command).find("00C0-0180.fnr"), std::string::npos);
    std::ifstream list(folder.Path() + "/font.txt");
    std::string lines((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
    EXPECT_NE(lines.find("0020 007F 0020-007F.fnr\n00C0 0180 00C0-0180.fnr\n2000 2070 2000-2070.fnr"),
              std::string::npos)
        << lines;
    struct Case {
        const char* file;
        uint32_t first, termChar;
        // An absent of 0 means there is no missing character to look up. The other two are blank
        // spaces, which get no glyph.
        char16_t present, absent;
    };
    const Case cases[] = {
        {"0020-007F.fnr", 0x20, 0x7F, u'A', u' '},
        {"00C0-0180.fnr", 0xC0, 0x180, u'\u00C5', 0},
        {"2000-2070.fnr", 0x2000, 0x2070, u'\u2014', u'\u2000'},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> data = ReadAll(folder.Path() + "/" + c.file);
        FntGlyphTable table;
        uint32_t termChar = 0;
        ASSERT_TRUE(Index(data, c.first, c.termChar, &table, &termChar)) << c.file;
        EXPECT_EQ(termChar, c.termChar);
        EXPECT_NE(FntGlyphTableFind(&table, c.present), nullptr) << c.file;
        if (c.absent) {
            EXPECT_EQ(FntGlyphTableFind(&table, c.absent), nullptr) << c.file;
        }
    }
}

TEST(FntRangeTest, BuiltinFontIndexesItsCharacters) {
    uint32_t first = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t em = 0;
    uint32_t lineHeight = 0;
    FntGetBuiltinFont(&first, &data, &size, &em, &lineHeight);
    EXPECT_EQ(first, 33u);
    EXPECT_EQ(em, 18u);
    EXPECT_GE(lineHeight, em);
    FntGlyphTable table;
    uint32_t termChar = 0;
    // The limit of 0x10000 leaves the end to the data itself: termChar 127 means the records run
    // from 33 to 126.
    ASSERT_TRUE(Index(std::vector<uint8_t>(data, data + size), first, 0x10000, &table, &termChar));
    EXPECT_EQ(termChar, 127u);
    for (uint32_t ch = first; ch < termChar; ++ch)
        EXPECT_NE(FntGlyphTableFind(&table, static_cast<uint16_t>(ch)), nullptr) << ch;
}

TEST(FntRangeTest, DamagedRangeDataIsRefusedWhole) {
    CFontGen gen;
    ASSERT_TRUE(gen.Open("DejaVu Sans", 12));
    std::vector<uint8_t> data;
    gen.WriteRange(0x41, 0x44, &data);  // A, B, C
    FntGlyphTable table;
    uint32_t termChar = 0;
    // The undamaged data has to index first, so that the refusals below come from the changed
    // argument or byte.
    ASSERT_TRUE(Index(data, 0x41, 0x44, &table, &termChar));
    EXPECT_FALSE(Index(data, 0x41, 0x43, &table, &termChar)) << "a record at or past termChar";
    EXPECT_FALSE(Index(data, 0x44, 0x41, &table, &termChar)) << "termChar below the first character";
    // Only the first of the three characters fits in 16 bits; the next would be 0x10000.
    EXPECT_FALSE(Index(data, 0xFFFF, 0x10000, &table, &termChar)) << "characters past 0xFFFF";

    // Every cut either falls between records (fewer characters) or is
    // refused; no cut reads past the data.
    std::vector<size_t> boundaries = {0};
    // Walks the accepted data record by record, so the last boundary equals the data size.
    for (uint32_t offset = 0; offset < data.size();) {
        uint8_t flags = 0;
        uint32_t stream = 0;
        offset += FntGlyphRecordSize(data.data(), static_cast<uint32_t>(data.size()), offset, &flags, &stream);
        boundaries.push_back(offset);
    }
    for (size_t cut = 1; cut < data.size(); ++cut) {
        const std::vector<uint8_t> part(data.begin(), data.begin() + cut);
        const bool between = std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end();
        // A cut between records is accepted because the limit is only an upper bound; fewer
        // characters are no error.
        EXPECT_EQ(Index(part, 0x41, 0x44, &table, &termChar), between) << "cut at " << cut;
    }
    std::vector<uint8_t> badFlags = data;
    badFlags[0] = 0x80;
    EXPECT_FALSE(Index(badFlags, 0x41, 0x44, &table, &termChar));
    // Random damage: refused or indexed, the table stays usable.
    std::mt19937 random(3);
    for (int round = 0; round < 500; ++round) {
        std::vector<uint8_t> damaged = data;
        damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
        // Either result is allowed. When the data is accepted, each glyph found must still decode
        // inside the buffer; a character without a glyph is passed over.
        if (Index(damaged, 0x41, 0x44, &table, &termChar))
            for (uint16_t ch = 0x41; ch < termChar; ++ch)
                if (const FntGlyph* g = FntGlyphTableFind(&table, ch)) {
                    std::vector<uint8_t> pixels;
                    EXPECT_TRUE(FntRleDecode(damaged.data() + g->streamOffset, damaged.data() + damaged.size(),
                                             &pixels));
                }
    }
}
