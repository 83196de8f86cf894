// TGA, PCX and DCX files: written and read back, read by stb_image (TGA),
// crafted headers and run-length data.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "tests/Engine/Gr/Img/ImgFileTestSupport.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

using ImgTgaPcxTest = ImgTest;

std::vector<uint8_t> Noise(size_t bytes, uint32_t seed) {
    std::vector<uint8_t> out(bytes);
    for (uint8_t& v : out)
        v = static_cast<uint8_t>(ImgTestRandom(&seed));
    return out;
}

TEST_F(ImgTgaPcxTest, TgaWrittenFilesReadBackExactly) {
    const Coord2u dims = {19, 7};
    const uint32_t formats[] = {GR_FORMAT_ARGB_8888, GR_FORMAT_ARGB_1555, GR_FORMAT_RGB_888,
                                GR_FORMAT_RGB_555,   GR_FORMAT_L_8,       GR_FORMAT_A_8};
    for (const uint32_t format : formats) {
        const size_t bytes = ImgCalcFormatLevelSize(format, dims, 0);
        std::vector<uint8_t> flat(bytes);
        for (size_t i = 0; i < bytes; ++i)
            flat[i] = static_cast<uint8_t>(i % (ImgFmtGetBitCount(format) / 8) * 40 + 3);
        const std::vector<uint8_t> noise = Noise(bytes, format);
        for (const bool isFlat : {false, true}) {
            const std::vector<uint8_t>& level = isFlat ? flat : noise;
            const std::vector<uint8_t> file = ImgWriteFile("tga", level, format, dims);
            ASSERT_FALSE(file.empty());
            // Noise stays raw; a flat image is run-length coded.
            EXPECT_EQ(file[2] & 8, isFlat ? 8 : 0);
            const ImgDecoded decoded = ImgDecodeBytes(file, 5);
            ASSERT_EQ(decoded.result, IMG_DECODE_DONE) << format << ": " << decoded.message;
            EXPECT_EQ(decoded.format, format);
            EXPECT_EQ(std::vector<uint8_t>(decoded.Bits()[0], decoded.Bits()[0] + bytes), level) << format;
        }
    }
}

TEST_F(ImgTgaPcxTest, TgaFilesReadByStbImage) {
    const Coord2u dims = {23, 9};
    const std::vector<uint32_t> image = ImgSmoothImage(dims);
    for (const uint32_t format : {GR_FORMAT_ARGB_8888, GR_FORMAT_RGB_888}) {
        std::vector<uint32_t> smooth = image;
        for (size_t i = 0; i < smooth.size(); i += 5)
            smooth[i] = smooth[i + 1 < smooth.size() ? i + 1 : i];  // some runs
        const std::vector<uint8_t> file = ImgWriteFile("tga", ImgFromArgb(smooth, format, dims), format, dims);
        int w, h;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(ImgPeerStbLoad(file, &w, &h, &rgba));
        ASSERT_EQ(w, static_cast<int>(dims.x));
        for (size_t i = 0; i < smooth.size(); ++i) {
            const uint32_t want = format == GR_FORMAT_ARGB_8888 ? smooth[i] : smooth[i] | 0xff000000u;
            ASSERT_EQ(static_cast<uint32_t>(rgba[4 * i + 3]) << 24 | rgba[4 * i] << 16 | rgba[4 * i + 1] << 8 |
                          rgba[4 * i + 2],
                      want)
                << format << " pixel " << i;
        }
    }
}

// An 18-byte header, the pixel bytes, and optionally the footer.
std::vector<uint8_t> MakeTga(uint8_t type, uint8_t depth, uint8_t descriptor, uint16_t width, uint16_t height,
                             const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> f(18, 0);
    f[2] = type;
    BytesStoreLe16(f.data() + 12, width);
    BytesStoreLe16(f.data() + 14, height);
    f[16] = depth;
    f[17] = descriptor;
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

TEST_F(ImgTgaPcxTest, TgaHeaderCases) {
    // 16 bits: one alpha bit makes ARGB 1555, none RGB 555.
    const std::vector<uint8_t> two = {0x1f, 0x80, 0xe0, 0x03};
    EXPECT_EQ(ImgDecodeBytes(MakeTga(2, 16, 1, 2, 1, two)).format, GR_FORMAT_ARGB_1555);
    EXPECT_EQ(ImgDecodeBytes(MakeTga(2, 16, 0, 2, 1, two)).format, GR_FORMAT_RGB_555);
    // Rows bottom-up unless the top-down bit is set; right-to-left mirrored.
    const std::vector<uint8_t> grey = {1, 2, 3, 4};
    struct Case {
        uint8_t descriptor;
        std::vector<uint8_t> want;
    };
    const Case cases[] = {{0x00, {3, 4, 1, 2}}, {0x20, {1, 2, 3, 4}}, {0x10, {4, 3, 2, 1}}, {0x30, {2, 1, 4, 3}}};
    for (const Case& c : cases) {
        const ImgDecoded decoded = ImgDecodeBytes(MakeTga(3, 8, c.descriptor, 2, 2, grey));
        ASSERT_EQ(decoded.result, IMG_DECODE_DONE);
        EXPECT_EQ(std::vector<uint8_t>(decoded.Bits()[0], decoded.Bits()[0] + 4), c.want) << int(c.descriptor);
    }
    // Colour-mapped images, too few pixel bytes and bad alpha counts are refused.
    EXPECT_EQ(ImgDecodeBytes(MakeTga(1, 8, 0, 2, 2, grey)).result, IMG_DECODE_ERROR);
    EXPECT_EQ(ImgDecodeBytes(MakeTga(3, 8, 0, 3, 2, grey)).result, IMG_DECODE_ERROR);
    EXPECT_EQ(ImgDecodeBytes(MakeTga(2, 24, 2, 1, 1, {1, 2, 3})).result, IMG_DECODE_ERROR);
    // A footer whose offsets point into the file ends the pixel data there.
    std::vector<uint8_t> withFooter = MakeTga(3, 8, 0, 2, 2, grey);
    const uint32_t extension = static_cast<uint32_t>(withFooter.size());
    withFooter.insert(withFooter.end(), 4, 0);  // an extension area
    std::vector<uint8_t> footer(26, 0);
    BytesStoreLe32(footer.data(), extension);
    std::memcpy(footer.data() + 8, "truevision-xfile.", 17);
    withFooter.insert(withFooter.end(), footer.begin(), footer.end());
    EXPECT_EQ(ImgDecodeBytes(withFooter).result, IMG_DECODE_DONE);
    BytesStoreLe32(withFooter.data() + withFooter.size() - 26, 19);  // inside the pixels
    EXPECT_EQ(ImgDecodeBytes(withFooter).result, IMG_DECODE_ERROR);
}

// Run-length packets may run on into the next row but never past the image
// or its data.
TEST_F(ImgTgaPcxTest, TgaPacketsStayInsideTheImage) {
    const std::vector<uint8_t> packets = {0x82, 9, 0x00, 7, 0xff, 5};  // run of 3, literal 1, run of 128
    const ImgDecoded decoded = ImgDecodeBytes(MakeTga(11, 8, 0x20, 3, 2, packets));
    ASSERT_EQ(decoded.result, IMG_DECODE_DONE) << decoded.message;
    EXPECT_EQ(std::vector<uint8_t>(decoded.Bits()[0], decoded.Bits()[0] + 6), (std::vector<uint8_t>{9, 9, 9, 7, 5, 5}));
    for (size_t cut = 0; cut < 4; ++cut) {
        const std::vector<uint8_t> part(packets.begin(), packets.begin() + cut);
        EXPECT_EQ(ImgDecodeBytes(MakeTga(11, 8, 0x20, 3, 2, part)).result, IMG_DECODE_ERROR) << cut;
    }
}

TEST_F(ImgTgaPcxTest, PcxWrittenFilesReadBack) {
    const Coord2u dims = {37, 6};
    for (const uint32_t format : {GR_FORMAT_RGB_888, GR_FORMAT_L_8}) {
        const size_t bytes = ImgCalcFormatLevelSize(format, dims, 0);
        std::vector<uint8_t> level = Noise(bytes, format);
        for (size_t i = 0; i < bytes / 2; ++i)
            level[i] = 250;  // runs, and bytes above 191
        const std::vector<uint8_t> file = ImgWriteFile("pcx", level, format, dims);
        ASSERT_FALSE(file.empty());
        const ImgDecoded decoded = ImgDecodeBytes(file, 3);
        ASSERT_EQ(decoded.result, IMG_DECODE_DONE) << decoded.message;
        EXPECT_EQ(decoded.format, format);
        EXPECT_EQ(std::vector<uint8_t>(decoded.Bits()[0], decoded.Bits()[0] + bytes), level);
        // Coding cut short is a corrupt file.
        const std::vector<uint8_t> cut(file.begin(), file.begin() + 128 + 3 * dims.y);
        const ImgDecoded broken = ImgDecodeBytes(cut);
        EXPECT_EQ(broken.result, IMG_DECODE_ERROR);
    }
    // A one-plane file with a colour palette is not read.
    std::vector<uint8_t> file = ImgWriteFile("pcx", std::vector<uint8_t>(16, 1), GR_FORMAT_L_8, {4, 4});
    BytesStoreLe16(file.data() + 68, 1);
    EXPECT_EQ(ImgDecodeBytes(file).result, IMG_DECODE_ERROR);
}

// DCX pages make a mipmap chain: written and read back level by level.
TEST_F(ImgTgaPcxTest, DcxChains) {
    const Coord2u dims = {16, 8};
    const unsigned levels = 5;  // 16x8 .. 1x1
    std::vector<std::vector<uint8_t>> chain;
    std::vector<const uint8_t*> pointers;
    Coord2u d = dims;
    for (unsigned i = 0; i < levels; ++i) {
        chain.push_back(Noise(ImgCalcFormatLevelSize(GR_FORMAT_RGB_888, d, 0), i));
        d = {d.x > 1 ? d.x / 2 : 1, d.y > 1 ? d.y / 2 : 1};
    }
    for (const auto& level : chain)
        pointers.push_back(level.data());
    TArray<uint8_t> out;
    ASSERT_TRUE(ImgDcxWrite(pointers.data(), GR_FORMAT_RGB_888, dims.x, dims.y, levels, &out, TARGET_PLATFORM_WIN32, 0));
    const std::vector<uint8_t> file(out.begin(), out.end());
    const ImgDecoded decoded = ImgDecodeBytes(file);
    ASSERT_EQ(decoded.result, IMG_DECODE_DONE) << decoded.message;
    EXPECT_EQ(decoded.levels, levels);
    for (unsigned i = 0; i < levels; ++i)
        EXPECT_EQ(std::vector<uint8_t>(decoded.Bits()[i], decoded.Bits()[i] + chain[i].size()), chain[i]) << i;

    // A second page that is not half the first is refused.
    std::vector<uint8_t> wrong = file;
    const uint32_t second = BytesLoadLe32(wrong.data() + 8);
    BytesStoreLe16(wrong.data() + second + 8, 6);
    BytesStoreLe16(wrong.data() + second + 66, 7);
    EXPECT_EQ(ImgDecodeBytes(wrong).result, IMG_DECODE_ERROR);

    // More pages than the first page's chain has levels are refused: a 1 x 1
    // image has one level, so a second 1 x 1 page is one too many.
    const std::vector<uint8_t> pixel = {1, 2, 3};
    const uint8_t* two[2] = {pixel.data(), pixel.data()};
    TArray<uint8_t> pages;
    ASSERT_TRUE(ImgDcxWrite(two, GR_FORMAT_RGB_888, 1, 1, 2, &pages, TARGET_PLATFORM_WIN32, 0));
    EXPECT_EQ(ImgDecodeBytes(std::vector<uint8_t>(pages.begin(), pages.end())).result, IMG_DECODE_ERROR);
}

}  // namespace
