// Glyph coverage streams: the worked streams, the reader's spans and skips,
// validation of damaged streams, the encoder's round trip for every glyph
// type, and the coverage histogram.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Engine/Gr/Fnt/FntHist.h"
#include "Engine/Gr/Fnt/FntRle.h"

namespace {

// Runs hand-written and generated glyph streams through the decoder, the span reader, the
// validator and the encoder, and counts their values into a histogram. A stream starts with four
// bytes, the top row, the width less one, the height less one and a type that selects how the runs
// are written, and the runs must fill width times height pixels. Readers take the first byte and
// the end of the block, while the validator takes a size and an offset and reports the stream's
// length.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(FntRleDecode(stream.data(), stream.data() + stream.size(), &pixels));
    return pixels;
}

}  // namespace

TEST(FntRleTest, WorkedStreamsDecodeToTheirPixels) {
    struct Case {
        std::vector<uint8_t> stream;
        std::vector<uint8_t> pixels;
    };
    // Sizes and counts are stored less one, so 01 01 is 2 by 2. Type 00 or FF names the value of
    // the first run, and the runs then alternate: counts 01 01 give two 00 and two FF. Type 01 is
    // grey: 80 and 40 stand for one pixel each, while FF takes a count, 02 meaning three.
    const Case cases[] = {
        {{0x00, 0x01, 0x01, 0x00, 0x01, 0x01}, {0x00, 0x00, 0xFF, 0xFF}},
        {{0x00, 0x00, 0x00, 0xFF, 0x00}, {0xFF}},
        {{0x00, 0x04, 0x00, 0x01, 0x80, 0xFF, 0x02, 0x40}, {0x80, 0xFF, 0xFF, 0xFF, 0x40}},
        // Long counts: FF 0A is 266, FF FF 00 is 511.
        {{0x00, 0x6E, 0x06, 0x00, 0xFF, 0x0A, 0xFF, 0xFF, 0x00}, [] {
             // A count byte of FF adds 255 and continues: 255 + 10 + 1 is 266, and 255 + 255 + 0 +
             // 1 is 511. The header's 6E 06 is 111 by 7, which is 777, the sum of both runs.
             std::vector<uint8_t> p(266, 0x00);
             p.insert(p.end(), 511, 0xFF);
             return p;
         }()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.stream), c.pixels);
}

TEST(FntRleTest, SpansSkipsAndTheStreamEnd) {
    const std::vector<uint8_t> stream = {0x03, 0x04, 0x00, 0x01, 0x80, 0xFF, 0x02, 0x40};
    FntRle reader;
    reader.Open(stream.data(), stream.data() + stream.size());
    EXPECT_EQ(reader.GetTop(), 3u);
    EXPECT_EQ(reader.GetWidth(), 5u);
    EXPECT_EQ(reader.GetHeight(), 1u);
    uint8_t value = 0;
    uint32_t count = 0;
    ASSERT_TRUE(reader.ReadPixel(&value));
    EXPECT_EQ(value, 0x80);
    ASSERT_TRUE(reader.ReadSpan(&value, &count));
    EXPECT_EQ(value, 0xFF);
    EXPECT_EQ(count, 3u);
    // A skip that asks for too much still uses up what was left, so the next read fails as well.
    EXPECT_FALSE(reader.Skip(5)) << "one pixel was left, not five";
    EXPECT_FALSE(reader.ReadPixel(&value));

    // Opening again starts from the first pixel. Skip(2) then stops inside the FF run, after the
    // 80 and one FF.
    reader.Open(stream.data(), stream.data() + stream.size());
    EXPECT_TRUE(reader.Skip(2));
    // Skipping everything returns false by design, as it asks for more than is left. It brings the
    // reader to the end of the runs, where GetEnd gives the byte after the stream.
    EXPECT_FALSE(reader.Skip(FNT_RLE_SKIP_ALL));
    EXPECT_EQ(reader.GetEnd(), stream.data() + stream.size());
}

TEST(FntRleTest, DamagedStreamsAreRefusedWithoutReadingPastTheBlock) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
    };
    // Most sizes here are 2 by 2, so four pixels are due: a lone count 01 supplies two, and 09
    // would supply ten. In the continued count, the last FF calls for another byte that is not
    // there.
    const Case cases[] = {
        {"header cut short", {0x00, 0x01, 0x01}},
        {"unknown type", {0x00, 0x00, 0x00, 0x07, 0x00}},
        {"runs end early", {0x00, 0x01, 0x01, 0x00, 0x01}},
        {"count continues past the end", {0x00, 0xFF, 0xFF, 0x00, 0xFF, 0xFF}},
        {"run longer than the glyph", {0x00, 0x01, 0x01, 0x00, 0x09}},
        {"grey value without its count", {0x00, 0x01, 0x00, 0x01, 0x80, 0xFF}},
    };
    for (const Case& c : cases) {
        // The block is exactly the stream, on the heap, so a read past it is
        // an error the address sanitizer reports.
        std::vector<uint8_t> block(c.stream);
        uint32_t bytes = 0;
        EXPECT_FALSE(FntRleValidate(block.data(), static_cast<uint32_t>(block.size()), 0, &bytes)) << c.what;
        std::vector<uint8_t> pixels;
        // The decoder gets the same bytes and must refuse them by its own checks, without relying
        // on the validator.
        EXPECT_FALSE(FntRleDecode(block.data(), block.data() + block.size(), &pixels)) << c.what;
    }
    const std::vector<uint8_t> good = {0x00, 0x00, 0x00, 0xFF, 0x00};
    uint32_t bytes = 0;
    EXPECT_FALSE(FntRleValidate(good.data(), 5, 6, &bytes)) << "offset past the block";
    ASSERT_TRUE(FntRleValidate(good.data(), 5, 0, &bytes));
    // The length covers the four header bytes and one count.
    EXPECT_EQ(bytes, 5u);
}

TEST(FntRleTest, EncodedBitmapsOfEveryTypeDecodeToThemselves) {
    std::mt19937 random(50);
    // Two-level bitmaps starting empty, starting full, and grey ones with
    // long solid runs between their edges.
    for (int round = 0; round < 300; ++round) {
        // Up to 256 because the size less one has to fit in a byte.
        const uint32_t width = 1 + random() % 256;
        const uint32_t height = 1 + random() % (round % 10 == 0 ? 256 : 24);
        const int kind = round % 3;
        std::vector<uint8_t> pixels(size_t{width} * height);
        uint8_t value = kind == 1 ? 0xFF : 0x00;
        for (uint8_t& p : pixels) {
            // The value changes at about one pixel in nine, which gives runs of mixed length.
            // Two-level kinds only flip between 00 and FF; the grey kind draws a random byte for
            // about half of its changes.
            if (random() % 9 == 0)
                value = kind == 2 && random() % 2 ? static_cast<uint8_t>(random()) : (value ? 0x00 : 0xFF);
            p = value;
        }
        std::vector<uint8_t> stream;
        FntRleEncode(pixels.data(), width, height, round % 256, &stream);
        uint32_t bytes = 0;
        ASSERT_TRUE(FntRleValidate(stream.data(), static_cast<uint32_t>(stream.size()), 0, &bytes));
        EXPECT_EQ(bytes, stream.size());
        EXPECT_EQ(stream[0], round % 256);
        // For two-level bitmaps the type byte is the first pixel's value. It is compared with the
        // pixel, not the kind, since the first pixel may already have flipped.
        if (kind < 2) {
            EXPECT_EQ(stream[3], pixels[0]);
        }
        ASSERT_EQ(Decode(stream), pixels) << "round " << round;
    }
}

TEST(FntHistTest, BuildsOverABlockOfStreams) {
    std::vector<uint8_t> block = {0x00, 0x01, 0x01, 0x00, 0x01, 0x01};         // 2 x 00, 2 x FF
    block.insert(block.end(), {0x00, 0x04, 0x00, 0x01, 0x80, 0xFF, 0x02, 0x40});  // 80, 3 x FF, 40
    // Left uninitialised, so the counts below hold only if FntHistBuild clears them. It also has
    // to find the second stream where the first ends: FF is 2 + 3.
    uint32_t counters[FNT_HIST_VALUES];
    FntHistBuild(counters, block.data(), block.data() + block.size());
    EXPECT_EQ(counters[0x00], 2u);
    EXPECT_EQ(counters[0xFF], 5u);
    EXPECT_EQ(counters[0x80], 1u);
    EXPECT_EQ(counters[0x40], 1u);
}

TEST(FntHistTest, PercentileAndMode) {
    uint32_t counters[FNT_HIST_VALUES] = {};
    counters[0] = 10;
    counters[255] = 10;
    // The result is the first value whose running count exceeds the share of the total. Of 20, 50
    // percent is 10, which the ten at value 0 do not exceed; 40 percent is 8, which they do. An
    // empty range gives its lower bound.
    EXPECT_EQ(FntHistPercentile(counters, 0, 255, 50), 255u);
    EXPECT_EQ(FntHistPercentile(counters, 0, 255, 40), 0u);
    EXPECT_EQ(FntHistPercentile(counters, 1, 254, 50), 1u) << "nothing counted";
    EXPECT_EQ(FntHistMode(counters, 0, 255), 0u) << "ties go to the lower value";
    counters[100] = 11;
    EXPECT_EQ(FntHistMode(counters, 0, 255), 100u);
    // Totals past 2^32 / 100 divide before they multiply.
    counters[7] = 4000000000u;
    // 4000000000 / 100 * 99 is 3960000000, which fits in 32 bits and is below the count at 7;
    // multiplying first would overflow.
    EXPECT_EQ(FntHistPercentile(counters, 7, 8, 99), 7u);
}
