// JPEG files against libjpeg-turbo: files it writes decode as its own
// decoding does, files we write it reads, and our quantisation equals its
// own at quality 95.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "Core/Basics/Bytes.h"
#include "tests/Engine/Gr/Img/ImgFileTestSupport.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

using ImgJpegTest = ImgTest;

// An image compressed by libjpeg-turbo: components 1 (grey), 3 (RGB) or 4
// (CMYK) from ARGB words.
std::vector<uint8_t> PeerCompress(const std::vector<uint32_t>& argb, Coord2u dims, int components, int quality,
                                  bool progressive = false) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager goes in before jpeg_create_compress, which may already report through it.
    // The standard handler prints the message and exits the process, so the calls below have no
    // results to check.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates and grows the output itself. buffer and size hold
    // their final values only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = dims.x;
    cinfo.image_height = dims.y;
    cinfo.input_components = components;
    // Must be set before jpeg_set_defaults, which chooses the file's colour space and sampling
    // from it.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    // TRUE holds the table entries to 255, so they are stored as single bytes, the form
    // QuantTables compares.
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t{dims.x} * components);
    for (uint32_t y = 0; y < dims.y; ++y) {
        for (uint32_t x = 0; x < dims.x; ++x) {
            const uint32_t p = argb[size_t{y} * dims.x + x];
            const uint8_t r = static_cast<uint8_t>(p >> 16), g = static_cast<uint8_t>(p >> 8),
                          b = static_cast<uint8_t>(p);
            uint8_t* o = row.data() + size_t{x} * components;
            // Grey takes the green channel as it is, with no weighting of the three colours. For
            // four components the last one is a constant 255.
            if (components == 1) {
                o[0] = g;
            } else {
                o[0] = r;
                o[1] = g;
                o[2] = b;
                if (components == 4)
                    o[3] = 255;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Copied before the free: the buffer came from malloc inside the library, and
    // jpeg_destroy_compress leaves it to the caller.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// libjpeg-turbo's decoding as ARGB words (grey replicated).
std::vector<uint32_t> PeerDecompress(const std::vector<uint8_t>& file, Coord2u* dims, int* components) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // The output size and component count read below are settled by this call.
    jpeg_start_decompress(&cinfo);
    *dims = {cinfo.output_width, cinfo.output_height};
    *components = cinfo.output_components;
    std::vector<uint32_t> out(size_t{dims->x} * dims->y);
    std::vector<uint8_t> row(size_t{dims->x} * cinfo.output_components);
    for (uint32_t y = 0; y < dims->y; ++y) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        // One component is copied to red, green and blue, so grey and colour files can be compared
        // as the same kind of ARGB word.
        for (uint32_t x = 0; x < dims->x; ++x) {
            const uint8_t* p = row.data() + size_t{x} * cinfo.output_components;
            const uint32_t r = p[0], g = cinfo.output_components == 1 ? p[0] : p[1],
                           b = cinfo.output_components == 1 ? p[0] : p[2];
            out[size_t{y} * dims->x + x] = 0xff000000u | r << 16 | g << 8 | b;
        }
    }
    // The library demands that all rows have been read before this call; stopping early would
    // raise a fatal error.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// The quantisation tables (DQT segments, in file order) of a JPEG file.
std::vector<uint8_t> QuantTables(const std::vector<uint8_t>& file) {
    // Walks the marker segments from just after the two-byte start marker. It stops at start of
    // scan (0xda), because the coded data behind that header carry no length to step over.
    std::vector<uint8_t> tables;
    size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xff && file[at + 1] != 0xda) {
        // The length counts its own two bytes but not the marker. A segment with one 8-bit table
        // has length 67, so 65 bytes are taken (table number and 64 entries) and at moves on by
        // 69.
        const size_t length = BytesLoadBe16(file.data() + at + 2);
        if (file[at + 1] == 0xdb)
            tables.insert(tables.end(), file.begin() + at + 4, file.begin() + at + 2 + length);
        at += 2 + length;
    }
    return tables;
}

// Decodes each peer file twice, with our decoder and with the library directly, and asks for equal
// pixels. Comparing with the source image would need a tolerance, since JPEG is lossy.
TEST_F(ImgJpegTest, PeerFilesDecodeAsThePeerDecodesThem) {
    const Coord2u dims = {61, 37};  // not whole blocks
    const std::vector<uint32_t> image = ImgSmoothImage(dims);
    struct Case {
        int components;
        bool progressive;
        uint32_t format;
    };
    // Colour files, baseline or progressive, come out as XRGB; a one-component file stays a single
    // grey channel.
    const Case cases[] = {{3, false, GR_FORMAT_XRGB_8888}, {3, true, GR_FORMAT_XRGB_8888}, {1, false, GR_FORMAT_L_8}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = PeerCompress(image, dims, c.components, 90, c.progressive);
        const ImgDecoded decoded = ImgDecodeBytes(file, 100);
        ASSERT_EQ(decoded.result, IMG_DECODE_DONE) << decoded.message;
        EXPECT_EQ(decoded.format, c.format);
        EXPECT_EQ(decoded.width, dims.x);
        EXPECT_EQ(decoded.height, dims.y);
        Coord2u peerDims;
        int components;
        const std::vector<uint32_t> peer = PeerDecompress(file, &peerDims, &components);
        const std::vector<uint32_t> ours = ImgToArgb(decoded);
        // Decoded by the same library: the same samples.
        EXPECT_EQ(ours, peer) << c.components << " progressive " << c.progressive;
        // Looks at the raw bytes: byte 3 of a pixel is the unused X channel, which the decoder
        // must fill with 255.
        if (c.format == GR_FORMAT_XRGB_8888) {
            for (size_t i = 0; i < size_t{dims.x} * dims.y; ++i)
                ASSERT_EQ(decoded.Bits()[0][4 * i + 3], 255);
        }
    }
}

TEST_F(ImgJpegTest, FramesOtherThanGreyAndRgbAndMissingStartAreRefused) {
    const Coord2u dims = {16, 16};
    const std::vector<uint32_t> image = ImgSmoothImage(dims);
    // Four components: a valid JPEG file, but neither grey nor RGB.
    const std::vector<uint8_t> cmyk = PeerCompress(image, dims, 4, 90);
    ImgDecoded decoded = ImgDecodeBytes(cmyk);
    EXPECT_EQ(decoded.result, IMG_DECODE_ERROR);
    EXPECT_EQ(decoded.message, "Unknown image file format");

    std::vector<uint8_t> noStart = PeerCompress(image, dims, 3, 90);
    // Turns the start marker ff d8 into ff d9, the end marker, so the file no longer opens as a
    // JPEG.
    noStart[1] = 0xd9;
    EXPECT_EQ(ImgDecodeBytes(noStart).result, IMG_DECODE_ERROR);

}

// Data that end before the image does fail the decode (the library would
// fill the rest with grey and answer as if the file were whole); a file that
// lacks only its end marker has every row.
TEST_F(ImgJpegTest, CutFilesFailUnlessOnlyTheEndMarkerIsMissing) {
    const Coord2u dims = {64, 64};
    const std::vector<uint32_t> image = ImgSmoothImage(dims);
    for (const bool progressive : {false, true}) {
        const std::vector<uint8_t> whole = PeerCompress(image, dims, 3, 90, progressive);
        // The first cut keeps 20 bytes, the start marker and the 18-byte JFIF segment. Steps of 37
        // then land in headers, tables and coded data. Staying 40 bytes short of the end makes the
        // cuts lose image data and not just the end marker.
        for (size_t keep = 20; keep < whole.size() - 40; keep += 37) {
            const ImgDecoded cut = ImgDecodeBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + keep));
            EXPECT_EQ(cut.result, IMG_DECODE_ERROR) << keep << " of " << whole.size() << " progressive " << progressive;
        }
    }
    // The end marker is two bytes long, so dropping two leaves the coded data whole.
    const std::vector<uint8_t> whole = PeerCompress(image, dims, 3, 90);
    EXPECT_EQ(ImgDecodeBytes(std::vector<uint8_t>(whole.begin(), whole.end() - 2)).result, IMG_DECODE_DONE);
}

// A header can claim any frame: a few hundred bytes of progressive JPEG
// claiming 14000 x 14000 is refused at its header, before the caller
// allocates the image or the library its coefficients.
TEST_F(ImgJpegTest, HugeFrameOfATinyFileIsRefusedAtItsHeader) {
    // Progressive, so that the frame header carries marker 0xc2, which the loop looks for.
    std::vector<uint8_t> file = PeerCompress(ImgSmoothImage({16, 16}), {16, 16}, 3, 90, true);
    for (size_t at = 2; at + 9 < file.size(); ++at) {
        if (file[at] == 0xff && file[at + 1] == 0xc2) {
            // After the marker come two bytes of length and one of precision, so the height is at
            // offset 5 and the width at offset 7. The loop bound keeps both inside the file.
            BytesStoreBe16(file.data() + at + 5, 14000);
            BytesStoreBe16(file.data() + at + 7, 14000);
            break;
        }
    }
    ASSERT_LT(file.size(), 1024u);
    const ImgDecoded decoded = ImgDecodeBytes(file);
    EXPECT_EQ(decoded.result, IMG_DECODE_ERROR);
    EXPECT_EQ(decoded.message, "image has more pixels than its reader takes");
    // No image was created, so the refusal came before any allocation for 196 million pixels.
    EXPECT_EQ(decoded.image, nullptr);
}

// Checks the writer three ways: libjpeg-turbo can read the file, its tables equal the library's
// own for quality 95, and our decoder reads it back.
TEST_F(ImgJpegTest, WrittenFilesAtQuality95) {
    const Coord2u dims = {45, 30};
    const std::vector<uint32_t> image = ImgSmoothImage(dims);
    for (const uint32_t format : {GR_FORMAT_XRGB_8888, GR_FORMAT_RGB_888}) {
        const std::vector<uint8_t> file = ImgWriteFile("jpg", ImgFromArgb(image, format, dims), format, dims);
        ASSERT_FALSE(file.empty());
        Coord2u peerDims;
        int components;
        const std::vector<uint32_t> peer = PeerDecompress(file, &peerDims, &components);
        EXPECT_EQ(peerDims.x, dims.x);
        EXPECT_EQ(peerDims.y, dims.y);
        EXPECT_EQ(components, 3);
        // Both decodings return alpha 255, so the reference gets it too; otherwise alpha would
        // count as an error in the PSNR.
        std::vector<uint32_t> opaque = image;
        for (uint32_t& p : opaque)
            p |= 0xff000000u;
        // Lossy coding rules out equality, so closeness is asked for as a signal-to-noise ratio
        // above 36 dB.
        EXPECT_GT(ImgPsnr(peer, opaque), 36.0);
        // The quality-95 tables are the ones libjpeg makes for quality 95.
        EXPECT_EQ(QuantTables(file), QuantTables(PeerCompress(image, dims, 3, 95)));
        const ImgDecoded back = ImgDecodeBytes(file);
        ASSERT_EQ(back.result, IMG_DECODE_DONE);
        EXPECT_GT(ImgPsnr(ImgToArgb(back), opaque), 36.0);
    }
    // Both refusals return an empty file. The buffers have the size their formats need, 4 x 4 x 4
    // = 64 and 4 x 4 = 16 bytes, so a short input is not the cause.
    EXPECT_TRUE(ImgWriteFile("jps", std::vector<uint8_t>(64), GR_FORMAT_ARGB_8888, {4, 4}).empty());
    EXPECT_TRUE(ImgWriteFile("jpg", std::vector<uint8_t>(16), GR_FORMAT_L_8, {4, 4}).empty());
}

}  // namespace
