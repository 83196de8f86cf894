// The common files together: the writer table, damaged files of every
// format, and one image carried through every writer and reader.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Gr/Img/ImgMip.h"
#include "tests/Engine/Gr/Img/ImgFileTestSupport.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

using ImgFileTest = ImgTest;

TEST_F(ImgFileTest, WritersByExtension) {
    struct Case {
        const char* extension;
        uint32_t takes, refuses;
    };
    const Case cases[] = {
        {"ttex", GR_FORMAT_DXT5, GR_FORMAT_P_8}, {"TTTX", GR_FORMAT_DXT1, GR_FORMAT_P_8},
        {"bmp", GR_FORMAT_RGB_565, GR_FORMAT_ARGB_8888}, {"rle", GR_FORMAT_P_8, GR_FORMAT_L_8},
        {"dcx", GR_FORMAT_L_8, GR_FORMAT_XRGB_8888}, {"dds", GR_FORMAT_DXT3, GR_FORMAT_P_8},
        {"jpg", GR_FORMAT_XRGB_8888, GR_FORMAT_L_8}, {"Jps", GR_FORMAT_RGB_888, GR_FORMAT_ARGB_8888},
        {"gif", GR_FORMAT_RGB_888, GR_FORMAT_XRGB_8888}, {"pcx", GR_FORMAT_RGB_888, GR_FORMAT_A_8},
        {"png", GR_FORMAT_ARGB_8888, GR_FORMAT_RGB_565}, {"psd", GR_FORMAT_L_8, GR_FORMAT_A_8},
        {"raw", GR_FORMAT_R_16F, GR_FORMAT_P_8}, {"tif", GR_FORMAT_R_32F, GR_FORMAT_L_8},
        {"tga", GR_FORMAT_A_8, GR_FORMAT_RGB_565},
    };
    for (const Case& c : cases) {
        const ImgFileWriter* writer = ImgFileFindWriter(c.extension);
        ASSERT_NE(writer, nullptr) << c.extension;
        EXPECT_TRUE(writer->accepts(c.takes)) << c.extension;
        EXPECT_FALSE(writer->accepts(c.refuses)) << c.extension;
    }
    EXPECT_EQ(ImgFileFindWriter("jpeg"), nullptr);
    EXPECT_EQ(ImgFileFindWriter(""), nullptr);
}

// One small file of each format, written by the library.
std::vector<std::pair<std::string, std::vector<uint8_t>>> SampleFiles() {
    const Coord2u dims = {9, 6};
    const std::vector<uint32_t> image = ImgSmoothImage(dims);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    struct Writer {
        const char* extension;
        uint32_t format;
    };
    const Writer writers[] = {{"bmp", GR_FORMAT_RGB_888}, {"rle", GR_FORMAT_P_8}, {"dcx", GR_FORMAT_RGB_888},
                              {"gif", GR_FORMAT_RGB_888}, {"jpg", GR_FORMAT_XRGB_8888}, {"pcx", GR_FORMAT_L_8},
                              {"png", GR_FORMAT_ARGB_8888}, {"psd", GR_FORMAT_ARGB_8888}, {"tif", GR_FORMAT_R_32F},
                              {"tga", GR_FORMAT_ARGB_8888}};
    for (const Writer& w : writers) {
        std::vector<uint8_t> level = ImgFromArgb(image, w.format == GR_FORMAT_P_8 ? GR_FORMAT_L_8 : w.format, dims);
        files.emplace_back(w.extension, ImgWriteFile(w.extension, level, w.format, dims));
    }
    // A run-length TGA and a run-length BMP from a flat image.
    files.emplace_back("tga rle", ImgWriteFile("tga", std::vector<uint8_t>(9 * 6, 4), GR_FORMAT_L_8, dims));
    files.emplace_back("bmp rle", ImgWriteFile("rle", std::vector<uint8_t>(9 * 6, 4), GR_FORMAT_P_8, dims));
    files.emplace_back("pngsuite", ImgReadSample("pngsuite/png/basi6a08.png"));
    return files;
}

// Every cut (from 4 bytes, which the front needs to choose a reader) and a
// spread of changed bytes of every format: a finished
// image or a clear error, and nothing read or written out of bounds (the
// sanitizer builds of the fuzz targets go further).
TEST_F(ImgFileTest, DamagedFilesFailCleanly) {
    for (const auto& [name, file] : SampleFiles()) {
        ASSERT_FALSE(file.empty()) << name;
        ASSERT_EQ(ImgDecodeBytes(file).result, IMG_DECODE_DONE) << name;
        for (size_t keep = 4; keep < file.size(); keep += keep < 64 ? 1 : 7) {
            const ImgDecoded cut = ImgDecodeBytes(std::vector<uint8_t>(file.begin(), file.begin() + keep));
            ASSERT_TRUE(cut.result == IMG_DECODE_DONE || cut.result == IMG_DECODE_ERROR) << name << " " << keep;
        }
        uint32_t state = static_cast<uint32_t>(file.size());
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> changed = file;
            const size_t at = ImgTestRandom(&state) % (changed.size() < 160 ? changed.size() : 160);
            changed[at] = static_cast<uint8_t>(ImgTestRandom(&state));
            const ImgDecoded decoded = ImgDecodeBytes(changed);
            ASSERT_TRUE(decoded.result == IMG_DECODE_DONE || decoded.result == IMG_DECODE_ERROR)
                << name << " byte " << at;
            if (decoded.result == IMG_DECODE_ERROR) {
                ASSERT_FALSE(decoded.message.empty());
            }
        }
    }
}

// basn6a08 of the PNG suite through a TTEX DXT5 file with mips, then out
// to BMP, TGA, PSD, GIF and PCX and back to PNG: each step reads back as the
// picture it was given, within the losses of its format.
TEST_F(ImgFileTest, OneImageThroughEveryFormat) {
    const ImgDecoded png = ImgDecodeBytes(ImgReadSample("pngsuite/png/basn6a08.png"));
    ASSERT_EQ(png.result, IMG_DECODE_DONE);
    const Coord2u dims = {png.width, png.height};
    const std::vector<uint32_t> original = ImgToArgb(png);

    ImgTestImage dxt(GR_FORMAT_DXT5, dims, 0);
    const unsigned levels = ImgMemCountLevels(dxt.bits);
    const uint8_t* source[1] = {png.Bits()[0]};
    ImgBltImage(dxt.bits, GR_FORMAT_DXT5, nullptr, source, GR_FORMAT_ARGB_8888, nullptr, dims, 1, 0, nullptr);
    ImgMipGenerate(dxt.bits, GR_FORMAT_DXT5, dims, nullptr, 1, levels, false);
    TArray<uint8_t> ttex;
    ASSERT_TRUE(ImgFileFindWriter("ttex")->write(dxt.bits, GR_FORMAT_DXT5, dims.x, dims.y, levels, &ttex,
                                                 TARGET_PLATFORM_WIN32, 0));
    const ImgDecoded texture = ImgDecodeBytes(std::vector<uint8_t>(ttex.begin(), ttex.end()));
    ASSERT_EQ(texture.result, IMG_DECODE_DONE);
    EXPECT_EQ(texture.levels, levels);
    std::vector<uint32_t> current = ImgToArgb(texture);
    EXPECT_GT(ImgPsnr(current, original), 30.0);

    struct Step {
        const char* extension;
        uint32_t format;
        double psnr;  // against the step before
    };
    const Step steps[] = {{"bmp", GR_FORMAT_RGB_888, 99}, {"tga", GR_FORMAT_ARGB_8888, 99},
                          {"psd", GR_FORMAT_ARGB_8888, 99}, {"gif", GR_FORMAT_RGB_888, 22},
                          {"pcx", GR_FORMAT_RGB_888, 99}, {"png", GR_FORMAT_ARGB_8888, 99}};
    for (const Step& s : steps) {
        const std::vector<uint8_t> file = ImgWriteFile(s.extension, ImgFromArgb(current, s.format, dims), s.format, dims);
        ASSERT_FALSE(file.empty()) << s.extension;
        const ImgDecoded decoded = ImgDecodeBytes(file);
        ASSERT_EQ(decoded.result, IMG_DECODE_DONE) << s.extension;
        const std::vector<uint32_t> next = ImgToArgb(decoded);
        EXPECT_GE(ImgPsnr(next, current), s.psnr) << s.extension;
        current = next;
    }
}

// The caller's pixel bound holds for every reader: an image of exactly the
// bound decodes, one pixel more is refused at the header with nothing
// allocated.
TEST_F(ImgFileTest, EveryReaderTakesTheCallersPixelBound) {
    const Coord2u dims = {24, 16};
    const std::vector<uint32_t> image = ImgSmoothImage(dims);
    struct Case {
        const char* extension;
        uint32_t format;
    };
    const Case cases[] = {{"bmp", GR_FORMAT_RGB_888},  {"tga", GR_FORMAT_ARGB_8888}, {"psd", GR_FORMAT_ARGB_8888},
                          {"gif", GR_FORMAT_RGB_888},  {"pcx", GR_FORMAT_RGB_888},   {"png", GR_FORMAT_ARGB_8888},
                          {"jpg", GR_FORMAT_XRGB_8888}, {"tif", GR_FORMAT_R_32F},    {"dds", GR_FORMAT_ARGB_8888},
                          {"ttex", GR_FORMAT_ARGB_8888}, {"dcx", GR_FORMAT_RGB_888}};
    const uint64_t pixels = uint64_t{dims.x} * dims.y;
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = ImgWriteFile(c.extension, ImgFromArgb(image, c.format, dims), c.format, dims);
        ASSERT_FALSE(file.empty()) << c.extension;
        const ImgDecoded fits = ImgDecodeBytes(file, 0, 0, TARGET_PLATFORM_WIN32, pixels);
        EXPECT_EQ(fits.result, IMG_DECODE_DONE) << c.extension << ": " << fits.message;
        const ImgDecoded over = ImgDecodeBytes(file, 0, 0, TARGET_PLATFORM_WIN32, pixels - 1);
        EXPECT_EQ(over.result, IMG_DECODE_ERROR) << c.extension;
        EXPECT_EQ(over.message, "image has more pixels than its reader takes") << c.extension;
        EXPECT_EQ(over.image, nullptr) << c.extension;
    }
}

}  // namespace
