// PSD files (read by stb_image, crafted run-length data) and float TIFF
// files against libtiff; the raw writer.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "tests/Engine/Gr/Img/ImgFileTestSupport.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

using ImgPsdTiffTest = ImgTest;

// Each format must survive our own writer and reader byte for byte. The colour formats are then
// compared with stb_image's reading, using our decoded pixels as the reference, which the first
// check has already tied to the source.
TEST_F(ImgPsdTiffTest, PsdWrittenFilesReadBackAndByStbImage) {
    const Coord2u dims = {11, 6};
    const std::vector<uint32_t> image = ImgSmoothImage(dims);
    for (const uint32_t format : {GR_FORMAT_ARGB_8888, GR_FORMAT_RGB_888, GR_FORMAT_L_8}) {
        const std::vector<uint8_t> level = ImgFromArgb(image, format, dims);
        const std::vector<uint8_t> file = ImgWriteFile("psd", level, format, dims);
        ASSERT_FALSE(file.empty());
        const ImgDecoded decoded = ImgDecodeBytes(file);
        ASSERT_EQ(decoded.result, IMG_DECODE_DONE) << decoded.message;
        EXPECT_EQ(decoded.format, format);
        EXPECT_EQ(std::vector<uint8_t>(decoded.Bits()[0], decoded.Bits()[0] + level.size()), level) << format;
        if (format == GR_FORMAT_L_8)
            continue;  // stb_image reads RGB files only
        int w, h;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(ImgPeerStbLoad(file, &w, &h, &rgba)) << format;
        // stb_image takes a partly transparent merged image as matted with
        // white and lifts the matte: compare its colours where alpha is 0 or
        // 255, and every alpha.
        const std::vector<uint32_t> want = ImgToArgb(decoded);
        for (size_t i = 0; i < want.size(); ++i) {
            // stb_image returns bytes in R, G, B, A order; they are packed into ARGB words to
            // match ImgToArgb.
            const uint32_t got = static_cast<uint32_t>(rgba[4 * i + 3]) << 24 | rgba[4 * i] << 16 |
                                 rgba[4 * i + 1] << 8 | rgba[4 * i + 2];
            const uint32_t alpha = want[i] >> 24;
            ASSERT_EQ(got >> 24, alpha) << format << " pixel " << i;
            if (alpha == 0 || alpha == 255) {
                ASSERT_EQ(got, want[i]) << format << " pixel " << i;
            }
        }
    }
}

// A PSD file: header, three empty sections, the compression word and data.
std::vector<uint8_t> MakePsd(uint16_t channels, uint16_t mode, uint32_t width, uint32_t height, uint16_t compression,
                             const std::vector<uint8_t>& data) {
    // The 40 bytes are a 26-byte header, three 4-byte section lengths left at zero, and the 2-byte
    // compression word at offset 38. Pixel data therefore starts at offset 40. Numbers are
    // big-endian, and height is stored before width.
    std::vector<uint8_t> f(26 + 12 + 2, 0);
    std::memcpy(f.data(), "8BPS", 4);
    BytesStoreBe16(f.data() + 4, 1);
    BytesStoreBe16(f.data() + 12, channels);
    BytesStoreBe32(f.data() + 14, height);
    BytesStoreBe32(f.data() + 18, width);
    BytesStoreBe16(f.data() + 22, 8);
    BytesStoreBe16(f.data() + 24, mode);
    BytesStoreBe16(f.data() + 38, compression);
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// Each packed row is preceded by a big-endian 16-bit byte count. In the good row it is 4, covering
// the pairs 128, 7 and 0, 9, which unpack to 129 + 1 = 130 pixels.
TEST_F(ImgPsdTiffTest, PsdRunLengthRows) {
    // One grey row of 130: a header of 128 repeats the next byte 129 times,
    // then one literal byte.
    const std::vector<uint8_t> rows = {0, 4, 128, 7, 0, 9};
    const ImgDecoded decoded = ImgDecodeBytes(MakePsd(1, 1, 130, 1, 1, rows));
    ASSERT_EQ(decoded.result, IMG_DECODE_DONE) << decoded.message;
    std::vector<uint8_t> want(129, 7);
    want.push_back(9);
    EXPECT_EQ(std::vector<uint8_t>(decoded.Bits()[0], decoded.Bits()[0] + 130), want);

    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    // In the first case the row is full after four of its five bytes. In the second, header 127
    // asks for 128 literal bytes where three are left. In the third, the count promises 200 bytes
    // and two follow.
    const Case broken[] = {
        {"a row that does not end at its count", {0, 5, 128, 7, 0, 9, 0}},
        {"a run past the row", {0, 4, 127, 7, 0, 9}},
        {"a count past the file", {0, 200, 128, 7}},
    };
    for (const Case& c : broken)
        EXPECT_EQ(ImgDecodeBytes(MakePsd(1, 1, 130, 1, 1, c.data)).result, IMG_DECODE_ERROR) << c.what;

    // Channels: RGB needs three, none may be more than 56; other modes and
    // compressions are refused.
    const std::vector<uint8_t> raw(4 * 2 * 2, 9);
    // The 16 bytes of raw are enough for every 2 x 2 case here, and the 57-channel file gets all
    // its 57 bytes, so the refusals can't be put down to missing data.
    EXPECT_EQ(ImgDecodeBytes(MakePsd(4, 3, 2, 2, 0, raw)).format, GR_FORMAT_ARGB_8888);
    EXPECT_EQ(ImgDecodeBytes(MakePsd(2, 3, 2, 2, 0, raw)).result, IMG_DECODE_ERROR);
    EXPECT_EQ(ImgDecodeBytes(MakePsd(57, 1, 1, 1, 0, std::vector<uint8_t>(57, 1))).result, IMG_DECODE_ERROR);
    EXPECT_EQ(ImgDecodeBytes(MakePsd(1, 2, 2, 2, 0, raw)).result, IMG_DECODE_ERROR);
    EXPECT_EQ(ImgDecodeBytes(MakePsd(1, 1, 2, 2, 2, raw)).result, IMG_DECODE_ERROR);
    // The alpha channel of four lands in each pixel's fourth byte.
    std::vector<uint8_t> planes = {10, 11, 20, 21, 30, 31, 40, 41};
    // Data is stored plane by plane: red 10, 11, then green 20, 21, blue 30, 31 and alpha 40, 41.
    // Pixel 0 gathers the first byte of each plane, giving 0x280a141e.
    const ImgDecoded rgba = ImgDecodeBytes(MakePsd(4, 3, 2, 1, 0, planes));
    ASSERT_EQ(rgba.result, IMG_DECODE_DONE);
    EXPECT_EQ(ImgToArgb(rgba), (std::vector<uint32_t>{0x280a141e, 0x290b151f}));
}

std::string TempPath(const std::string& root, const char* name) { return root + "/" + name; }

// Binary mode keeps the bytes as they are on Windows too. A path that can't be opened gives an
// empty vector, not an error.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Steps of 0.25 from -3 are exact in binary floating point, so the tests may compare with == and
// memcmp. No two values are equal, so a swapped row or column shows up.
std::vector<float> Floats(Coord2u dims) {
    std::vector<float> out(size_t{dims.x} * dims.y);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(i) * 0.25f - 3.0f;
    return out;
}

TEST_F(ImgPsdTiffTest, LibtiffReadsOurFloatTiff) {
    const Coord2u dims = {7, 5};
    const std::vector<float> values = Floats(dims);
    std::vector<uint8_t> level(values.size() * 4);
    std::memcpy(level.data(), values.data(), level.size());
    const std::vector<uint8_t> file = ImgWriteFile("tif", level, GR_FORMAT_R_32F, dims);
    // 146 is the 8-byte file header, a 2-byte entry count, 11 directory entries of 12 bytes and
    // the 4-byte offset of the next directory. The 35 floats add 140 bytes.
    ASSERT_EQ(file.size(), 146 + level.size());
    EXPECT_EQ(BytesLoadLe16(file.data() + 8), 11);
    const std::string path = TempPath(m_root, "ours.tif");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before libtiff opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());

    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    // TIFFGetField is variadic and writes through the pointers unchecked, so each variable must
    // have the tag's own width: 32 bits for the dimensions, 16 for the others.
    uint32_t w = 0, h = 0;
    uint16_t bits = 0, format = 0, planar = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &planar);
    EXPECT_EQ(w, dims.x);
    EXPECT_EQ(h, dims.y);
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(format, SAMPLEFORMAT_IEEEFP);
    EXPECT_EQ(planar, PLANARCONFIG_CONTIG);
    std::vector<float> row(dims.x);
    for (uint32_t y = 0; y < dims.y; ++y) {
        ASSERT_EQ(TIFFReadScanline(tiff, row.data(), y, 0), 1);
        for (uint32_t x = 0; x < dims.x; ++x)
            ASSERT_EQ(row[x], values[size_t{y} * dims.x + x]);
    }
    TIFFClose(tiff);
}

TEST_F(ImgPsdTiffTest, WeReadLibtiffFloatFiles) {
    const Coord2u dims = {9, 10};
    const std::vector<float> values = Floats(dims);
    // Ten rows are stored as one strip, as four strips (3, 3, 3 and 1 rows) or as ten, so the
    // decoder must join strips and accept a short last one.
    for (const uint32_t rowsPerStrip : {10u, 3u, 1u}) {
        const std::string path = TempPath(m_root, "peer.tif");
        TIFF* tiff = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        // The layout tags must all be set before the first scanline is written, since libtiff
        // sizes its strips from them.
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, dims.x);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, dims.y);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 32);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        for (uint32_t y = 0; y < dims.y; ++y)
            TIFFWriteScanline(tiff, const_cast<float*>(values.data() + size_t{y} * dims.x), y, 0);
        // Closing writes out the directory, so the file can be read back only after this.
        TIFFClose(tiff);
        const std::vector<uint8_t> file = ReadAll(path);
        const ImgDecoded decoded = ImgDecodeBytes(file);
        ASSERT_EQ(decoded.result, IMG_DECODE_DONE) << rowsPerStrip << ": " << decoded.message;
        EXPECT_EQ(decoded.format, GR_FORMAT_R_32F);
        EXPECT_EQ(std::memcmp(decoded.Bits()[0], values.data(), values.size() * 4), 0) << rowsPerStrip;

        // A strip cut short or missing makes the file corrupt.
        const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(file.size() - 8));
        // Bytes 4 to 7 hold the directory's offset. The cut file is tried only if the directory
        // still starts inside it, and any result but a finished image passes.
        if (BytesLoadLe32(file.data() + 4) < file.size() - 8) {
            const ImgDecoded broken = ImgDecodeBytes(cut);
            EXPECT_NE(broken.result, IMG_DECODE_DONE) << rowsPerStrip;
        }
    }
}

TEST_F(ImgPsdTiffTest, TiffRefusals) {
    const std::vector<float> values = Floats({2, 2});
    std::vector<uint8_t> level(16);
    std::memcpy(level.data(), values.data(), 16);
    const std::vector<uint8_t> file = ImgWriteFile("tif", level, GR_FORMAT_R_32F, {2, 2});
    // The untouched file must decode first, so that each refusal below comes from the changed
    // bytes alone.
    ASSERT_EQ(ImgDecodeBytes(file).result, IMG_DECODE_DONE);
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // Entry n of the directory starts at 10 + 12 * n, with its value 8 bytes further on; bits per
    // sample is entry 2, so its value is at 42. Writing 0x7f into the second byte of the strip
    // offset moves it to at least 32512, in a file of 162 bytes.
    const Case cases[] = {
        {"big-endian", 0, 'M'},
        {"16 bits per sample", 10 + 12 * 2 + 8, 16},
        {"compressed", 10 + 12 * 3 + 8, 5},
        {"integer samples", 10 + 12 * 10 + 8, 1},
        {"strip past the end", 10 + 12 * 5 + 9, 0x7f},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = file;
        bad[c.at] = c.value;
        // The byte order mark is a pair of equal letters, so both must change to give a valid
        // big-endian mark.
        if (c.at == 0)
            bad[1] = 'M';
        EXPECT_EQ(ImgDecodeBytes(bad).result, IMG_DECODE_ERROR) << c.what;
    }
}

TEST_F(ImgPsdTiffTest, RawWriter) {
    const std::vector<uint8_t> level = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(ImgWriteFile("raw", level, GR_FORMAT_RGB_888, {2, 2}), level);
    EXPECT_TRUE(ImgWriteFile("raw", level, GR_FORMAT_P_8, {2, 2}).empty());
    const std::vector<uint8_t> block(8, 0x5a);
    // A 2 x 2 DXT1 image still takes one whole 4 x 4 block, hence 8 bytes.
    EXPECT_EQ(ImgWriteFile("raw", block, GR_FORMAT_DXT1, {2, 2}), block);
}

}  // namespace
