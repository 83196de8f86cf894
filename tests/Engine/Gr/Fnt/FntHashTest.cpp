// The glyph table's buckets and chains, the four-slice profile, compositing
// into a band, and the pen's optical kerning on its worked cases and on
// random strings of the built-in font.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Engine/Gr/Fnt/FntBuiltin.h"
#include "Engine/Gr/Fnt/FntHash.h"
#include "Engine/Gr/Fnt/FntRange.h"
#include "Engine/Gr/Fnt/FntRle.h"

namespace {

// The stream offset serves only as a tag that tells one glyph from another.
FntGlyph Glyph(uint32_t offset) {
    FntGlyph glyph{};
    glyph.streamOffset = offset;
    return glyph;
}

// One left column and one ink width per slice, where a width of 0 means no ink. The lists must not
// be longer than the glyph's arrays, as std::copy does not check. Without profileValid the pen
// would take the glyph as unmeasured.
FntGlyph Profile(std::initializer_list<uint32_t> left, std::initializer_list<uint32_t> width) {
    FntGlyph glyph{};
    std::copy(left.begin(), left.end(), glyph.profileLeft);
    std::copy(width.begin(), width.end(), glyph.profileWidth);
    glyph.profileValid = 1;
    return glyph;
}

}  // namespace

TEST(FntGlyphTableTest, CollidingAndRepeatedCharactersChain) {
    FntGlyphTable table;
    FntGlyphTableInit(&table);
    EXPECT_EQ(FntGlyphTableFind(&table, 65), nullptr) << "empty table";
    FntGlyphTableAdd(&table, 65, Glyph(1));
    // 65 + 2048 falls into the same bucket as 65. The newcomer takes the bucket and the older
    // glyph moves into the chain, where it must still be found.
    FntGlyphTableAdd(&table, 65 + 2048, Glyph(2));
    ASSERT_NE(FntGlyphTableFind(&table, 65), nullptr);
    EXPECT_EQ(FntGlyphTableFind(&table, 65)->streamOffset, 1u);
    EXPECT_EQ(FntGlyphTableFind(&table, 65 + 2048), &table.entries[65]) << "the newer one sits in the bucket";
    EXPECT_EQ(FntGlyphTableFind(&table, 66), nullptr);
    EXPECT_EQ(FntGlyphTableFind(&table, 0), nullptr);

    // Adding a character again does not replace it: a lookup meets the newer glyph first.
    FntGlyphTableAdd(&table, 65, Glyph(3));
    EXPECT_EQ(FntGlyphTableFind(&table, 65)->streamOffset, 3u);
    uint16_t ch = 0;
    std::vector<uint32_t> offsets;
    // The walk starts from null and goes on from the glyph returned last. It follows the table's
    // order, not the order of adding, hence the sort.
    for (const FntGlyph* g = FntGlyphTableNext(&table, nullptr, &ch); g; g = FntGlyphTableNext(&table, g, &ch))
        offsets.push_back(g->streamOffset);
    std::sort(offsets.begin(), offsets.end());
    EXPECT_EQ(offsets, (std::vector<uint32_t>{1, 2, 3})) << "the shadowed glyph stays in the chain";

    // The count is rounded up to a power of two so that a mask can pick the bucket: 1000 becomes
    // 1024 with mask 1023, and 1024 stays as it is.
    FntGlyphTableSetBucketCount(&table, 1000);
    EXPECT_EQ(table.mask, 1023u);
    FntGlyphTableSetBucketCount(&table, 1024);
    EXPECT_EQ(table.mask, 1023u);
}

TEST(FntPenTest, WorkedPlacements) {
    FntPen pen{10, {20, 20, 10, 10}};
    // Ink only in the lower slices: they would allow x = 11, the upper
    // slices limit the tuck to a third of the ink width (2 columns).
    EXPECT_EQ(FntPenPlace(&pen, Profile({0, 0, 0, 0}, {0, 0, 6, 6}), 1, false), 18u);

    FntPen wide{20, {30, 30, 30, 30}};
    // A break ignores the slices: it returns the furthest edge, 30, and moves the pen 4 past it.
    EXPECT_EQ(FntPenBreak(&wide, 4), 30u);
    EXPECT_EQ(wide.x, 34u);

    FntPen plain{5, {9, 9, 9, 9}};
    // Without a valid profile there is no tucking. The glyph goes to the furthest edge plus the
    // spacing, 9 + 1 = 10, and profileWidth[0] counts as its whole width, so the pen ends at 17.
    FntGlyph unmeasured{};
    unmeasured.profileWidth[0] = 7;
    EXPECT_EQ(FntPenPlace(&plain, unmeasured, 1, false), 10u);
    EXPECT_EQ(FntPenAdvance(&plain, unmeasured, 0), 17u);
}

TEST(FntGlyphTest, ProfileAndCompositeOfAStream) {
    // A 3 x 4 glyph at row 2 of an 8-row cell: ink in column 0 of rows 2-3
    // (slice 1) and columns 1-2 of rows 4-5 (slice 2).
    const uint8_t pixels[] = {255, 0, 0, 200, 0, 0, 0, 90, 255, 0, 255, 40};
    std::vector<uint8_t> data;
    FntRleEncode(pixels, 3, 4, 2, &data);
    const uint32_t size = static_cast<uint32_t>(data.size());
    FntGlyph glyph{};
    EXPECT_EQ(FntGlyphSet(&glyph, data.data(), size, 0, 7), size);
    EXPECT_EQ(glyph.range, 7u);
    // The 2 is the space below the glyph, 8 - 2 - 4, which makes the slices two rows high.
    // Coverage under 100 is not ink, but slice 2 still spans columns 1 and 2, through the 255 in
    // each.
    FntGlyphMeasure(&glyph, data.data(), size, 2, 100, true);
    EXPECT_EQ(glyph.profileValid, 1u);
    EXPECT_EQ(glyph.profileWidth[0], 0u);
    EXPECT_EQ(glyph.profileLeft[1], 0u);
    EXPECT_EQ(glyph.profileWidth[1], 1u);
    EXPECT_EQ(glyph.profileLeft[2], 1u);
    EXPECT_EQ(glyph.profileWidth[2], 2u);
    EXPECT_EQ(glyph.profileWidth[3], 0u);

    // Clip to columns 1-2, rows 3-5 of the cell.
    std::vector<uint8_t> band(2 * 3, 100);
    // Right and bottom are exclusive. Each texel keeps the larger of band and glyph: row 4 has 90
    // and 255 over 100 and gives 100 and 255.
    const FntClip clip{1, 3, 3, 6};
    FntGlyphComposite(glyph, data.data(), size, band.data(), 2, clip);
    const std::vector<uint8_t> once = band;
    EXPECT_EQ(once, (std::vector<uint8_t>{100, 100, 100, 255, 255, 100}));
    FntGlyphComposite(glyph, data.data(), size, band.data(), 2, clip);
    EXPECT_EQ(band, once) << "a second pass blends to the same maximum";
}

TEST(FntPenTest, KernedInkNeverOverlapsAndTucksAtMostAThird) {
    uint32_t first = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t em = 0;
    uint32_t lineHeight = 0;
    FntGetBuiltinFont(&first, &data, &size, &em, &lineHeight);
    FntGlyphTable table;
    FntGlyphTableInit(&table);
    uint32_t termChar = 0;
    ASSERT_TRUE(FntRangeIndex(data, size, first, 0x10000, 0, &table, &termChar));
    std::vector<FntGlyph*> glyphs;
    // termChar is one past the last character of the range.
    for (uint32_t ch = first; ch < termChar; ++ch) {
        // The lookup returns a const glyph, but measuring writes the profile into the table's own
        // entry. The kept pointers rely on nothing being added to the table afterwards.
        FntGlyph* glyph = const_cast<FntGlyph*>(FntGlyphTableFind(&table, static_cast<uint16_t>(ch)));
        ASSERT_NE(glyph, nullptr) << ch;
        uint32_t w = 0;
        uint32_t h = 0;
        FntGlyphGetDims(*glyph, data, size, &w, &h);
        const uint32_t top = FntGlyphGetTop(*glyph, data, size);
        // The values are unsigned, so a glyph reaching below the line must give 0 here, as the
        // subtraction would wrap round.
        FntGlyphMeasure(glyph, data, size, lineHeight > top + h ? lineHeight - top - h : 0, 128, true);
        glyphs.push_back(glyph);
    }
    // A fixed seed makes each run draw the same strings, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // Per slice, the ink columns covered so far.
        std::vector<std::vector<bool>> ink(FNT_SLICES, std::vector<bool>(4096));
        FntPen pen;
        FntPenReset(&pen, 0);
        for (int i = 0; i < 12; ++i) {
            const FntGlyph& g = *glyphs[random() % glyphs.size()];
            // The furthest point reached so far has to be taken before FntPenPlace, which is given
            // the pen to change.
            const uint32_t before = std::max({pen.x, pen.edge[0], pen.edge[1], pen.edge[2], pen.edge[3]});
            const uint32_t x = FntPenPlace(&pen, g, 0, false);
            uint32_t inkWidth = 0;
            for (uint32_t s = 0; s < FNT_SLICES; ++s)
                if (g.profileWidth[s])
                    inkWidth = std::max(inkWidth, g.profileLeft[s] + g.profileWidth[s]);
            // Written as a sum because the values are unsigned. With the edge at 20 and ink 6
            // wide, x may be 18 but not 17.
            EXPECT_GE(x + inkWidth / 3, before) << "tucked more than a third of its ink";
            for (uint32_t s = 0; s < FNT_SLICES; ++s)
                for (uint32_t c = 0; c < g.profileWidth[s]; ++c) {
                    const uint32_t column = x + g.profileLeft[s] + c;
                    // A column may be used again in another slice, which is what tucking means,
                    // but not twice in the same one.
                    ASSERT_FALSE(ink[s][column]) << "ink overlaps in slice " << s << " at round " << round;
                    ink[s][column] = true;
                }
            // Placing alone does not complete the step: the pen advances past this glyph before
            // the next is placed.
            FntPenAdvance(&pen, g, 0);
        }
    }
}
