// BMP files: the PNG suite's BMP copies, crafted headers and run-length
// data, and written files read back by us and by stb_image.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "tests/Engine/Gr/Img/ImgFileTestSupport.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

using ImgBmpTest = ImgTest;

// A BMP file: 14-byte file header, 40-byte info header, optional masks
// and palette, then the pixel bytes; sizes and offsets filled in.
struct BmpPlan {
    int32_t width = 2, height = 2;
    uint16_t bits = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> masks;    // R, G, B written after the header
    std::vector<uint32_t> palette;  // B, G, R, 0 words
    uint32_t colorsUsed = 0;
    std::vector<uint8_t> pixels;
    int32_t pixelOffsetShift = 0;  // added to the computed offset
};

std::vector<uint8_t> MakeBmp(const BmpPlan& s) {
    std::vector<uint8_t> f(54, 0);
    for (uint32_t m : s.masks)
        for (int i = 0; i < 4; ++i)
            f.push_back(static_cast<uint8_t>(m >> (8 * i)));
    for (uint32_t p : s.palette)
        for (int i = 0; i < 4; ++i)
            f.push_back(static_cast<uint8_t>(p >> (8 * i)));
    const uint32_t offset = static_cast<uint32_t>(static_cast<int32_t>(f.size()) + s.pixelOffsetShift);
    f.insert(f.end(), s.pixels.begin(), s.pixels.end());
    f[0] = 'B';
    f[1] = 'M';
    BytesStoreLe32(f.data() + 2, static_cast<uint32_t>(f.size()));
    BytesStoreLe32(f.data() + 10, offset);
    BytesStoreLe32(f.data() + 14, 40);
    BytesStoreLe32(f.data() + 18, static_cast<uint32_t>(s.width));
    BytesStoreLe32(f.data() + 22, static_cast<uint32_t>(s.height));
    BytesStoreLe16(f.data() + 26, 1);
    BytesStoreLe16(f.data() + 28, s.bits);
    BytesStoreLe32(f.data() + 30, s.compression);
    BytesStoreLe32(f.data() + 46, s.colorsUsed);
    return f;
}

// The PNG suite's BMP copies (32-bit, bit fields with an alpha mask) equal
// the suite's pixel lists exactly.
TEST_F(ImgBmpTest, SuiteCopiesEqualTheirPixels) {
    const char* names[] = {"basn2c08", "basi6a08", "basn6a08", "bgan6a08", "f00n2c08", "z09n2c08", "tp0n2c08"};
    for (const char* name : names) {
        const ImgDecoded decoded = ImgDecodeBytes(ImgReadSample(std::string("pngsuite/bmp/") + name + ".bmp"));
        ASSERT_EQ(decoded.result, IMG_DECODE_DONE) << name << ": " << decoded.message;
        EXPECT_EQ(decoded.format, GR_FORMAT_ARGB_8888);
        const std::vector<uint8_t> want = ImgReadJsonBytes(std::string("pngsuite/json/") + name + ".json");
        const std::vector<uint32_t> got = ImgToArgb(decoded);
        ASSERT_EQ(want.size(), got.size() * 4);
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], static_cast<uint32_t>(want[4 * i + 3]) << 24 | want[4 * i] << 16 |
                                  want[4 * i + 1] << 8 | want[4 * i + 2])
                << name << " pixel " << i;
    }
}

TEST_F(ImgBmpTest, HeaderCases) {
    // Pixel rows of a 2 x 2 image, bottom row first, padded to 4 bytes.
    const std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    struct Case {
        const char* what;
        BmpPlan plan;
        uint32_t format;  // GR_FORMATS: refused
        std::vector<uint8_t> topRow;
    };
    BmpPlan plain;
    plain.pixels = rgb;
    BmpPlan topDown = plain;
    topDown.height = -2;
    BmpPlan negativeWidth = plain;
    negativeWidth.width = -2;
    BmpPlan short24 = plain;
    short24.pixels.resize(12);
    BmpPlan wide32;
    wide32.bits = 32;
    wide32.pixels = {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99, 10, 11, 12, 99};
    BmpPlan rgb16;
    rgb16.bits = 16;
    rgb16.pixels = {0x1f, 0, 0xe0, 0x03, 0x00, 0x7c, 0, 0};
    BmpPlan masks565 = rgb16;
    masks565.compression = 3;
    masks565.masks = {0xf800, 0x07e0, 0x001f};
    BmpPlan narrowMasks = wide32;
    narrowMasks.compression = 3;
    narrowMasks.masks = {0xf800, 0x07e0, 0x001f};
    BmpPlan rgbMasks32 = wide32;
    rgbMasks32.compression = 3;
    rgbMasks32.masks = {0xff0000, 0xff00, 0xff};
    BmpPlan paletted;
    paletted.bits = 8;
    paletted.palette = {0x00102030, 0x00405060};
    paletted.colorsUsed = 2;
    paletted.pixels = {0, 1, 0, 0, 1, 0, 0, 0};
    BmpPlan underflow = paletted;
    underflow.compression = 3;
    underflow.masks = {0, 0, 0};
    underflow.palette.clear();
    underflow.pixelOffsetShift = -12;
    underflow.colorsUsed = 1;
    const Case cases[] = {
        {"24-bit", plain, GR_FORMAT_RGB_888, {7, 8, 9, 10, 11, 12}},
        {"top-down", topDown, GR_FORMAT_RGB_888, {1, 2, 3, 4, 5, 6}},
        {"negative width", negativeWidth, GR_FORMATS, {}},
        {"short pixel data", short24, GR_FORMATS, {}},
        {"32-bit", wide32, GR_FORMAT_RGB_888, {7, 8, 9, 10, 11, 12}},
        {"16-bit", rgb16, GR_FORMAT_RGB_555, {0x00, 0x7c, 0, 0}},
        {"565 masks", masks565, GR_FORMAT_RGB_565, {0x00, 0x7c, 0, 0}},
        {"16-bit masks on 32-bit pixels", narrowMasks, GR_FORMATS, {}},
        {"32-bit RGB masks", rgbMasks32, GR_FORMAT_RGB_888, {7, 8, 9, 10, 11, 12}},
        {"paletted", paletted, GR_FORMAT_RGB_888, {0x60, 0x50, 0x40, 0x30, 0x20, 0x10}},
        {"palette before its header ends", underflow, GR_FORMATS, {}},
    };
    for (const Case& c : cases) {
        const ImgDecoded decoded = ImgDecodeBytes(MakeBmp(c.plan));
        if (c.format == GR_FORMATS) {
            EXPECT_EQ(decoded.result, IMG_DECODE_ERROR) << c.what;
            continue;
        }
        ASSERT_EQ(decoded.result, IMG_DECODE_DONE) << c.what << ": " << decoded.message;
        EXPECT_EQ(decoded.format, c.format) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(decoded.Bits()[0], decoded.Bits()[0] + c.topRow.size()), c.topRow) << c.what;
    }
    // The file-size field must equal the file's length.
    std::vector<uint8_t> file = MakeBmp(plain);
    file.push_back(0);
    EXPECT_EQ(ImgDecodeBytes(file).result, IMG_DECODE_ERROR);
}

// RLE8: runs, literal runs and deltas stop at the row and image edges; the
// pixels that escapes skip take palette entry 255.
TEST_F(ImgBmpTest, Rle8RunsStayInsideTheImage) {
    BmpPlan plan;
    plan.width = 4;
    plan.height = 3;
    plan.bits = 8;
    plan.compression = 1;
    plan.colorsUsed = 256;
    plan.palette.assign(256, 0);
    plan.palette[1] = 0x00010101;
    plan.palette[2] = 0x00020202;
    plan.palette[255] = 0x00ffffff;
    plan.pixels = {
        9, 1,           // a run of 9 on the bottom row: cut at 4
        0, 0,           // end of line
        0, 3, 2, 2, 2, 0,  // a literal run of 3 (padded)
        0, 2, 200, 200,    // a delta far past the image
        4, 1,           // never drawn
        0, 1,           // end of bitmap
    };
    const ImgDecoded decoded = ImgDecodeBytes(MakeBmp(plan));
    ASSERT_EQ(decoded.result, IMG_DECODE_DONE) << decoded.message;
    const std::vector<uint32_t> got = ImgToArgb(decoded);
    const uint32_t one = 0xff010101, two = 0xff020202, skip = 0xffffffff;
    const std::vector<uint32_t> want = {skip, skip, skip, skip, two, two, two, skip, one, one, one, one};
    EXPECT_EQ(got, want);
    // Coding cut short anywhere still gives a whole, defined image.
    const std::vector<uint8_t> file = MakeBmp(plan);
    for (size_t cut = 1; cut < plan.pixels.size(); ++cut) {
        BmpPlan part = plan;
        part.pixels.resize(cut);
        EXPECT_EQ(ImgDecodeBytes(MakeBmp(part)).result, IMG_DECODE_DONE) << cut;
    }
}

TEST_F(ImgBmpTest, WrittenFilesReadBack) {
    const Coord2u dims = {13, 5};
    const std::vector<uint32_t> image = ImgSmoothImage(dims);
    struct Case {
        uint32_t format, readAs;
    };
    const Case cases[] = {{GR_FORMAT_RGB_888, GR_FORMAT_RGB_888},
                          {GR_FORMAT_XRGB_8888, GR_FORMAT_RGB_888},
                          {GR_FORMAT_RGB_565, GR_FORMAT_RGB_565},
                          {GR_FORMAT_RGB_555, GR_FORMAT_RGB_555}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> level = ImgFromArgb(image, c.format, dims);
        const std::vector<uint8_t> file = ImgWriteFile("bmp", level, c.format, dims);
        ASSERT_FALSE(file.empty());
        const ImgDecoded decoded = ImgDecodeBytes(file);
        ASSERT_EQ(decoded.result, IMG_DECODE_DONE) << c.format;
        EXPECT_EQ(decoded.format, c.readAs);
        std::vector<uint32_t> want(image.size());
        uint8_t* d[1] = {reinterpret_cast<uint8_t*>(want.data())};
        const uint8_t* s[1] = {level.data()};
        ImgBltImage(d, GR_FORMAT_ARGB_8888, nullptr, s, c.format, nullptr, dims, 1, 0, nullptr);
        EXPECT_EQ(ImgToArgb(decoded), want) << c.format;
        if (c.format == GR_FORMAT_RGB_888 || c.format == GR_FORMAT_XRGB_8888) {
            int w, h;
            std::vector<uint8_t> rgba;
            ASSERT_TRUE(ImgPeerStbLoad(file, &w, &h, &rgba)) << c.format;
            for (size_t i = 0; i < image.size(); ++i)
                ASSERT_EQ(0xff000000u | rgba[4 * i] << 16 | rgba[4 * i + 1] << 8 | rgba[4 * i + 2],
                          want[i] | 0xff000000u);
        }
    }
    EXPECT_TRUE(ImgWriteFile("bmp", ImgFromArgb(image, GR_FORMAT_ARGB_8888, dims), GR_FORMAT_ARGB_8888, dims).empty());
}

// The run-length writer codes 8-bit images when that is smaller.
TEST_F(ImgBmpTest, RunLengthWriter) {
    const Coord2u dims = {300, 4};
    std::vector<uint8_t> flat(size_t{dims.x} * dims.y, 7), noise(flat.size());
    uint32_t state = 1;
    for (uint8_t& v : noise)
        v = static_cast<uint8_t>(ImgTestRandom(&state));
    const std::vector<uint8_t> coded = ImgWriteFile("rle", flat, GR_FORMAT_P_8, dims);
    ASSERT_FALSE(coded.empty());
    EXPECT_EQ(BytesLoadLe32(coded.data() + 30), 1u);
    EXPECT_EQ(BytesLoadLe32(coded.data() + 10), 1078u);
    const std::vector<uint8_t> raw = ImgWriteFile("rle", noise, GR_FORMAT_P_8, dims);
    EXPECT_EQ(BytesLoadLe32(raw.data() + 30), 0u);
    EXPECT_EQ(BytesLoadLe32(raw.data() + 10), 1078u);
    // Both read back (the palette written is all black).
    for (const auto& file : {coded, raw}) {
        const ImgDecoded decoded = ImgDecodeBytes(file);
        ASSERT_EQ(decoded.result, IMG_DECODE_DONE);
        EXPECT_EQ(decoded.width, dims.x);
    }
    // A row of literal stretches, runs and single bytes codes and decodes back
    // to its indices: check through a palette of distinct entries.
    std::vector<uint8_t> mixed = {1, 2, 3};
    mixed.insert(mixed.end(), 20, 4);
    mixed.push_back(5);
    mixed.push_back(6);
    mixed.insert(mixed.end(), 30, 9);
    std::vector<uint8_t> file = ImgWriteFile("rle", mixed, GR_FORMAT_P_8, {55, 1});
    ASSERT_EQ(BytesLoadLe32(file.data() + 30), 1u);
    for (unsigned i = 0; i < 256; ++i)
        file[54 + 4 * i] = static_cast<uint8_t>(i);
    const ImgDecoded decoded = ImgDecodeBytes(file);
    ASSERT_EQ(decoded.result, IMG_DECODE_DONE);
    for (unsigned x = 0; x < 55; ++x)
        EXPECT_EQ(decoded.Bits()[0][3 * x], mixed[x]) << x;
}

}  // namespace
