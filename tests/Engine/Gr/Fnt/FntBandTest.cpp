// Text bands: cutting a text bitmap into overlapping bands, their pages and
// quads, and the coverage converters with their effects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Gr/Fnt/FntBand.h"
#include "tests/Support/LogCapture.h"

namespace {

// Far beyond the coordinates used here, so nothing is clipped.
constexpr FntRectF WIDE_OPEN = {-1e6f, -1e6f, 1e6f, 1e6f};

// The clip is left, top, right and bottom in pixels of the bitmap. It is signed because a band can
// start at -1, before the first column.
struct BandCase {
    uint32_t dims[2];
    int32_t clip[4];
};

std::vector<BandCase> Bands(const FntBand& band) {
    std::vector<BandCase> bands;
    BandCase c;
    int32_t next = 0;
    // The number of bands found so far is the index of the next one, and next carries the position
    // from call to call. They must therefore be asked for in order from 0 until the call returns
    // false.
    while (FntBandGetClip(band, static_cast<uint32_t>(bands.size()), c.dims, c.clip, &next))
        bands.push_back(c);
    return bands;
}

// A ramp whose entry is its own index, so a texel tells row and entry.
std::vector<uint32_t> IndexRamp() {
    std::vector<uint32_t> ramp(FNT_RAMP_ENTRIES);
    for (uint32_t i = 0; i < FNT_RAMP_ENTRIES; ++i)
        ramp[i] = 0xAB000000u | i;
    return ramp;
}

}  // namespace

TEST(FntBandTest, AWideBitmapBecomesThreeOverlappingBandsOnOnePage) {
    FntBand band;
    FntBandInit(&band, 31.0f, 0.0f, 0.0f, WIDE_OPEN, 600, 31);
    EXPECT_EQ(band.m_bandDims[0], 256u);
    EXPECT_EQ(band.m_bandDims[1], 32u);
    const std::vector<BandCase> bands = Bands(band);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0].clip[0], -1);
    // A full band is 256 columns wide, -1 to 255, and the next starts at 254, so neighbours share
    // a column and the step is 255. The last spans 509 to 601, one column past the bitmap, and its
    // 92 columns take a width of 128.
    EXPECT_EQ(bands[0].clip[2], 255);
    EXPECT_EQ(bands[1].clip[0], 254);
    EXPECT_EQ(bands[2].clip[0], 509);
    EXPECT_EQ(bands[2].clip[2], 601);
    EXPECT_EQ(bands[2].dims[0], 128u);
    EXPECT_EQ(bands[2].clip[3], 31);

    FntBandLayout layout;
    FntBandGetLayout(band, &layout);
    EXPECT_EQ(layout.pageCount, 1u);
    EXPECT_EQ(layout.lastPageSize[0], 256u);
    // Three bands of 32 rows need 96, which goes up to 128.
    EXPECT_EQ(layout.lastPageSize[1], 128u);
    EXPECT_EQ(layout.pageSize[1], 128u);
    uint32_t page = 0;
    uint32_t pos[2];
    FntBandGetPagePos(band, 2, &page, pos);
    EXPECT_EQ(page, 0u);
    EXPECT_EQ(pos[1], 64u);
    // Band 9 is the second on its page: 9 / 8 gives page 1, and the remainder 1 gives row 32.
    FntBandGetPagePos(band, 9, &page, pos);
    EXPECT_EQ(page, 1u) << "eight bands of 32 rows to a page";
    EXPECT_EQ(pos[1], 32u);
}

TEST(FntBandTest, ClippingNarrowsTheVisibleRange) {
    struct Case {
        FntRectF clip;
        uint32_t range[4];
    };
    // A 100 x 20 bitmap shown 10 units high (0.5 units a pixel) at (0, 0).
    const Case cases[] = {
        {WIDE_OPEN, {0, 0, 100, 20}},
        {{10.0f, -5.0f, 30.0f, 100.0f}, {20, 0, 60, 20}},
        {{-5.0f, 2.0f, 100.0f, 7.5f}, {0, 5, 100, 16}},
        {{60.0f, 0.0f, 80.0f, 10.0f}, {0, 0, 0, 0}},  // entirely right of the text
    };
    // Rows count down from the top edge at y 10 while y runs up. The clip from y 2 to 7.5 thus
    // keeps rows (10 - 7.5) / 0.5 = 5 to (10 - 2) / 0.5 = 16. In x, 10 to 30 becomes 20 to 60.
    // Limits beyond the bitmap are cut to its size, and a clip that misses it gives four zeros.
    for (const Case& c : cases) {
        FntBand band;
        FntBandInit(&band, 10.0f, 0.0f, 0.0f, c.clip, 100, 20);
        EXPECT_EQ(std::vector<uint32_t>(band.range, band.range + 4), std::vector<uint32_t>(c.range, c.range + 4));
    }
    FntBand hidden;
    FntBandInit(&hidden, 10.0f, 0.0f, 0.0f, cases[3].clip, 100, 20);
    int32_t next = 0;
    // An empty range has no band even at index 0, and the null outputs are not needed.
    EXPECT_FALSE(FntBandGetClip(hidden, 0, nullptr, nullptr, &next));
}

TEST(FntBandTest, QuadsMapBandsOntoTheirPage) {
    FntBand band;
    FntBandInit(&band, 31.0f, 10.0f, 20.0f, WIDE_OPEN, 600, 31);
    for (const bool halfTexel : {false, true}) {
        TArray<FntVertex> vertices;
        TArray<uint16_t> indices;
        TArray<uint32_t> starts;
        FntGeoBuild(10.0f, 20.0f, 0.5f, WIDE_OPEN, 31.0f, 600, 31, band, 3, halfTexel, &vertices, &indices, &starts);
        // Three bands make four vertices and six indices each. All lie on one page, so starts[1]
        // equals the whole vertex count.
        ASSERT_EQ(vertices.Count(), 12u);
        ASSERT_EQ(indices.Count(), 18u);
        EXPECT_EQ(starts[1], 12u);
        // With halfTexel the texture coordinates move back by half a texel while the positions
        // stay: the left edge has u = -0.5 / 256.
        const float g = halfTexel ? 0.5f : 0.0f;
        // Band 1: 256 texels from page row 32, drawn from x 265 (255 pixels on).
        const FntVertex& topLeft = vertices[4];
        EXPECT_FLOAT_EQ(topLeft.x, 10.0f + 255.0f);
        EXPECT_FLOAT_EQ(topLeft.y, 20.0f + 31.0f);
        EXPECT_FLOAT_EQ(topLeft.z, 0.5f);
        EXPECT_FLOAT_EQ(topLeft.u, (0.0f - g) / 256.0f);
        EXPECT_FLOAT_EQ(topLeft.v, (32.0f - g) / 128.0f);
        EXPECT_FLOAT_EQ(vertices[7].u, (256.0f - g) / 256.0f);
        // The band has 32 rows on the page but the text is 31 high, so v stops at row 63.
        EXPECT_FLOAT_EQ(vertices[7].v, (63.0f - g) / 128.0f);
        // Band 1's indices start from vertex 4. Its two triangles share the edge between 5 and 6.
        EXPECT_EQ(std::vector<uint16_t>(indices.begin() + 6, indices.begin() + 12),
                  (std::vector<uint16_t>{4, 5, 6, 6, 5, 7}));
    }
}

TEST(FntConvTest, EffectsPickRampRowsFromTheNeighbourhood) {
    const std::vector<uint32_t> ramp = IndexRamp();
    // A 4 x 4 band with one pixel of 200 at (1, 1).
    std::vector<uint8_t> source(16, 0);
    source[5] = 200;
    const uint32_t dims[2] = {4, 4};
    const uint8_t* src[1] = {source.data()};
    struct Case {
        uint32_t effects;
        uint32_t bytes;
        uint32_t x, y;
        uint32_t entry;  // ramp index expected at (x, y)
    };
    // A ramp index is 256 x row + coverage. The outline takes its row from the strongest pixel
    // around and its column from the pixel itself, so (1, 1) gives 256 x 7 + 200, the empty (0, 0)
    // gives 256 x 7, and (3, 3), two pixels from the ink, gives 0.
    const Case cases[] = {
        {0x00, 4, 1, 1, 200},
        {0x02, 2, 1, 1, 200},              // bit 0x02 selects nothing
        {0x04, 4, 1, 1, 55},               // inverted
        {0x04, 1, 0, 0, 255},
        {0x01, 2, 2, 1, 200},              // thickened from the left
        {0x08, 2, 1, 1, 256 * 7 + 200},    // outline: 200 / 32 + 1
        {0x08, 2, 0, 0, 256 * 7},          // a neighbour of the ink
        {0x08, 2, 3, 3, 0},
        {0x10, 2, 2, 2, 256 * 13},         // shadow from the up-left: 200 / 16 + 1
        {0x20, 2, 0, 0, 256 * 13},         // shadow from the down-right
        {0x40, 2, 3, 3, 256 * 2},          // glow: 200 within 5 x 5, 200 / 192 + 1
    };
    for (const Case& c : cases) {
        // The page is larger than the band and filled with 0xEE, so a write outside the band shows
        // up.
        std::vector<uint8_t> page(8 * 8 * c.bytes, 0xEE);
        uint8_t* dest[1] = {page.data()};
        FontConvert(dest, 4, 2, 8, src, dims, 1, c.effects, ramp.data(), c.bytes);
        uint32_t texel = 0;
        // The band sits at column 4, row 2 of a page 8 texels wide. For (1, 1) at 2 bytes that is
        // 2 x (3 x 8 + 5) = 58.
        const uint8_t* at = &page[c.bytes * ((2 + c.y) * 8 + 4 + c.x)];
        for (uint32_t i = 0; i < c.bytes; ++i)
            texel |= uint32_t{at[i]} << (8 * i);
        // Narrow texels keep only the low bytes of the ramp entry. Four bytes are handled apart
        // because shifting a 32-bit value by 32 is undefined.
        const uint32_t mask = c.bytes == 4 ? 0xFFFFFFFF : (1u << (8 * c.bytes)) - 1;
        EXPECT_EQ(texel, ramp[c.entry] & mask) << "effects " << c.effects << " at " << c.x << "," << c.y;
        EXPECT_EQ(page[0], 0xEE) << "outside the band";
        EXPECT_EQ(page[c.bytes * (2 * 8 + 3)], 0xEE) << "left of the band";
    }
}

TEST(FntConvTest, AnEffectWithoutConverterIsLoggedAndDrawnPlain) {
    CLogCapture log;
    const std::vector<uint32_t> ramp = IndexRamp();
    std::vector<uint8_t> source(16, 9);
    const uint32_t dims[2] = {4, 4};
    const uint8_t* src[1] = {source.data()};
    std::vector<uint8_t> page(4 * 4 * 4);
    uint8_t* dest[1] = {page.data()};
    FontConvert(dest, 0, 0, 4, src, dims, 1, 0x08, ramp.data(), 4);
    // Plain drawing looks up ramp[9], 0xAB000009, whose lowest byte comes first. An outline would
    // have used a higher row and changed the second byte.
    EXPECT_EQ(page[0], 9);
    EXPECT_EQ(page[3], 0xAB);
    const std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("FontConvert(): No converter available for effects 0x8"), std::string::npos) << lines[0];
}
