// PNG files: the PNG suite read against its pixel lists, refusals, and our
// files read back by libpng and stb_image.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "tests/Engine/Gr/Img/ImgFileTestSupport.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

using ImgPngTest = ImgTest;

ImgDecoded DecodeSample(const std::string& name, size_t piece = 0) {
    return ImgDecodeBytes(ImgReadSample("pngsuite/png/" + name + ".png"), piece);
}

// The suite's pixel list of a file as ARGB words.
std::vector<uint32_t> SuitePixels(const std::string& name) {
    const std::vector<uint8_t> bytes = ImgReadJsonBytes("pngsuite/json/" + name + ".json");
    std::vector<uint32_t> out(bytes.size() / 4);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint32_t>(bytes[4 * i + 3]) << 24 | bytes[4 * i] << 16 | bytes[4 * i + 1] << 8 |
                 bytes[4 * i + 2];
    return out;
}

// The 8-bit RGB and RGBA files of the suite equal their pixel lists, fed in
// pieces (filters, interlacing, compression levels, ancillary chunks).
// Stored values are kept whatever gamma the file declares (1.0 for most of
// these, 0.35 to 2.5 for the g files); RGB files come out without alpha, but
// one with a colour key (tbrn2c08, key white) gives the key pixels alpha 0.
TEST_F(ImgPngTest, SuiteFilesEqualTheirPixels) {
    const char* names[] = {"f00n2c08", "f01n2c08", "f02n2c08", "f03n2c08", "f04n2c08", "z00n2c08", "z09n2c08",
                           "exif2c08", "basn2c08", "basi2c08", "basn6a08", "basi6a08", "bgan6a08", "bgwn6a08",
                           "cdun2c08", "cs8n2c08", "pp0n6a08", "tp0n2c08", "ccwn2c08", "g03n2c08", "g04n2c08",
                           "g05n2c08", "g07n2c08", "g10n2c08", "g25n2c08", "tbrn2c08"};
    for (const char* name : names) {
        const ImgDecoded decoded = DecodeSample(name, 13);
        ASSERT_EQ(decoded.result, IMG_DECODE_DONE) << name << ": " << decoded.message;
        const bool alpha = std::strstr(name, "6a08") != nullptr || std::strcmp(name, "tbrn2c08") == 0;
        EXPECT_EQ(decoded.format, alpha ? GR_FORMAT_ARGB_8888 : GR_FORMAT_RGB_888) << name;
        const std::vector<uint32_t> want = SuitePixels(name), got = ImgToArgb(decoded);
        ASSERT_EQ(want.size(), got.size()) << name;
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], alpha ? want[i] : want[i] | 0xff000000u) << name << " pixel " << i;
    }
}

// Asked for RGB without alpha, files with an alpha channel or a colour key
// are laid over black, on their stored values.
TEST_F(ImgPngTest, AlphaDroppedFromRgbOutputIsLaidOverBlack) {
    for (const char* name : {"basn6a08", "basi6a08", "tbrn2c08"}) {
        const std::vector<uint8_t> file = ImgReadSample(std::string("pngsuite/png/") + name + ".png");
        const std::vector<uint32_t> want = SuitePixels(name);
        std::vector<uint8_t> bgr(want.size() * 3);
        uint8_t* level[1] = {bgr.data()};
        ASSERT_TRUE(ImgPngDecode(file.data(), static_cast<uint32_t>(file.size()), GR_FORMAT_RGB_888, 32, 32, 1,
                                 TARGET_PLATFORM_WIN32, level))
            << name;
        for (size_t i = 0; i < want.size(); ++i) {
            const uint32_t a = want[i] >> 24;
            for (unsigned c = 0; c < 3; ++c) {
                const uint32_t stored = (want[i] >> (8 * c)) & 0xff;
                const int laid = static_cast<int>((stored * a + 127) / 255);
                ASSERT_LE(std::abs(bgr[3 * i + c] - laid), 1) << name << " pixel " << i;
            }
        }
    }
}

// Palettes, 16-bit channels, grey and every broken file of the suite: a
// clear refusal.
TEST_F(ImgPngTest, OtherFilesAreRefusedCleanly) {
    const char* names[] = {"basn3p08", "basn2c16", "basn6a16", "basn0g08", "basn4a08", "xc1n0g08", "xc9n2c08",
                           "xcrn0g04", "xcsn0g01", "xd0n2c08", "xd3n2c08", "xd9n2c08", "xdtn0g01", "xhdn0g08",
                           "xlfn0g04", "xs1n0g01", "xs2n0g01", "xs4n0g01", "xs7n0g01"};
    for (const char* name : names) {
        const ImgDecoded decoded = DecodeSample(name);
        EXPECT_EQ(decoded.result, IMG_DECODE_ERROR) << name;
        EXPECT_FALSE(decoded.message.empty()) << name;
    }
}

// A file cut inside its image data is refused; one that lacks only its end
// chunk has every pixel and decodes.
TEST_F(ImgPngTest, CutFilesAreRefusedUnlessOnlyTheEndIsMissing) {
    for (const char* name : {"basn2c08", "basi6a08"}) {
        const std::vector<uint8_t> file = ImgReadSample(std::string("pngsuite/png/") + name + ".png");
        const ImgDecoded whole = ImgDecodeBytes(file);
        ASSERT_EQ(whole.result, IMG_DECODE_DONE) << name;
        const ImgDecoded noEnd = ImgDecodeBytes(std::vector<uint8_t>(file.begin(), file.end() - 12));
        ASSERT_EQ(noEnd.result, IMG_DECODE_DONE) << name << ": " << noEnd.message;
        EXPECT_EQ(ImgToArgb(noEnd), ImgToArgb(whole)) << name;
        for (const size_t cut : {file.size() - 20, file.size() / 2, size_t{60}}) {
            const ImgDecoded cutDecoded = ImgDecodeBytes(std::vector<uint8_t>(file.begin(), file.begin() + cut));
            EXPECT_EQ(cutDecoded.result, IMG_DECODE_ERROR) << name << " cut at " << cut;
        }
    }
}

// The header chunk must come first: a chunk before it that spells "IHDR"
// with other dimensions is not taken for the header.
TEST_F(ImgPngTest, HeaderMustBeTheFirstChunk) {
    const std::vector<uint8_t> file = ImgReadSample("pngsuite/png/basn2c08.png");
    std::vector<uint8_t> fake = {0, 0, 0, 17, 'z', 'z', 'Z', 'z', 'I', 'H', 'D', 'R'};
    const uint8_t huge[13] = {0, 0, 4, 0, 0, 0, 4, 0, 8, 2, 0, 0, 0};
    fake.insert(fake.end(), huge, huge + 13);
    fake.insert(fake.end(), 4, 0);  // CRC
    std::vector<uint8_t> crafted(file.begin(), file.begin() + 8);
    crafted.insert(crafted.end(), fake.begin(), fake.end());
    crafted.insert(crafted.end(), file.begin() + 8, file.end());
    uint32_t format, w, h, levels;
    EXPECT_FALSE(ImgPngRecognise(crafted.data(), static_cast<uint32_t>(crafted.size()), &format, &w, &h, &levels));
    EXPECT_TRUE(ImgPngRecognise(file.data(), static_cast<uint32_t>(file.size()), &format, &w, &h, &levels));
    EXPECT_EQ(w, 32u);
    // A header whose size libpng reads differently (a changed width under
    // the old checksum) is refused as well.
    std::vector<uint8_t> changed = file;
    changed[19] = 64;
    EXPECT_FALSE(ImgPngRecognise(changed.data(), static_cast<uint32_t>(changed.size()), &format, &w, &h, &levels));
}

struct PeerImage {
    png_uint_32 width = 0, height = 0;
    uint8_t colorType = 0;
    std::vector<uint8_t> rgba;
};

// libpng's own reading of a file, to RGBA.
bool LibpngRead(const std::vector<uint8_t>& file, PeerImage* out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return false;
    out->width = image.width;
    out->height = image.height;
    out->colorType = file[25];
    image.format = PNG_FORMAT_RGBA;
    out->rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr);
}

// Written files are read by libpng and stb_image as the pixels they hold;
// XRGB images are always written as RGB, whatever their width.
TEST_F(ImgPngTest, WrittenFilesReadByPeers) {
    struct Case {
        uint32_t format;
        uint32_t width;
        uint8_t colorType;
    };
    const Case cases[] = {{GR_FORMAT_ARGB_8888, 6, 6}, {GR_FORMAT_XRGB_8888, 6, 2}, {GR_FORMAT_XRGB_8888, 8, 2},
                          {GR_FORMAT_RGB_888, 5, 2}};
    for (const Case& c : cases) {
        const Coord2u dims = {c.width, 7};
        const std::vector<uint32_t> argb = ImgSmoothImage(dims);
        const std::vector<uint8_t> file = ImgWriteFile("png", ImgFromArgb(argb, c.format, dims), c.format, dims);
        ASSERT_FALSE(file.empty());
        PeerImage peer;
        ASSERT_TRUE(LibpngRead(file, &peer));
        EXPECT_EQ(peer.width, dims.x);
        EXPECT_EQ(peer.colorType, c.colorType) << c.format << " width " << c.width;
        int w, h;
        std::vector<uint8_t> stb;
        ASSERT_TRUE(ImgPeerStbLoad(file, &w, &h, &stb));
        for (size_t i = 0; i < argb.size(); ++i) {
            const uint32_t want = c.format == GR_FORMAT_ARGB_8888 ? argb[i] : argb[i] | 0xff000000u;
            const uint32_t fromLibpng = static_cast<uint32_t>(peer.rgba[4 * i + 3]) << 24 | peer.rgba[4 * i] << 16 |
                                        peer.rgba[4 * i + 1] << 8 | peer.rgba[4 * i + 2];
            const uint32_t fromStb = static_cast<uint32_t>(stb[4 * i + 3]) << 24 | stb[4 * i] << 16 |
                                     stb[4 * i + 1] << 8 | stb[4 * i + 2];
            ASSERT_EQ(fromLibpng, want) << i;
            ASSERT_EQ(fromStb, want) << i;
        }
        // And by us, through the decoding front.
        const ImgDecoded back = ImgDecodeBytes(file);
        ASSERT_EQ(back.result, IMG_DECODE_DONE);
        const std::vector<uint32_t> got = ImgToArgb(back);
        for (size_t i = 0; i < argb.size(); ++i)
            ASSERT_EQ(got[i], c.format == GR_FORMAT_ARGB_8888 ? argb[i] : argb[i] | 0xff000000u);
    }
    // Formats, level counts and platforms the writer does not take.
    const std::vector<uint8_t> grey(16, 7);
    EXPECT_TRUE(ImgWriteFile("png", grey, GR_FORMAT_L_8, {4, 4}).empty());
    TArray<uint8_t> out;
    const uint8_t* levels[2] = {grey.data(), grey.data()};
    EXPECT_FALSE(ImgPngWrite(levels, GR_FORMAT_RGB_888, 1, 1, 2, &out, TARGET_PLATFORM_WIN32, 0));
    EXPECT_FALSE(ImgPngWrite(levels, GR_FORMAT_RGB_888, 1, 1, 1, &out, 5, 0));
    EXPECT_EQ(out.Count(), 0u);
}

}  // namespace
