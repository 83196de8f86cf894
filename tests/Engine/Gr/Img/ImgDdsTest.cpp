/*
 * Runs DDS files through ImgDecodeBytes and compares the outcome with fields, messages or bytes
 * known beforehand. The reader is checked first on sample files, then its DXT payloads against a
 * second decoder and its cube faces against offsets in the raw file. The writer is checked by
 * reading its output back, and one good file it writes is patched a few bytes at a time to provoke
 * header errors. The offset 128 used throughout is where the pixel data starts: the four-byte
 * signature plus the 124-byte header.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "tests/Engine/Gr/Img/ImgDecodeTestSupport.h"
#include "tests/Engine/Gr/Img/ImgTestPeers.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

using ImgDdsTest = ImgTest;

// A file that cannot be opened gives an empty vector and no error, which is why the first test
// asserts that the bytes are there before it decodes them.
std::vector<uint8_t> Sample(const char* name) {
    std::ifstream in(std::string(VL_IMG_SAMPLES) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ImgDdsTest, SamplesLoadOrFailWithTheirReason) {
    struct Case {
        const char* file;
        uint32_t result;
        const char* message;
        // The zero defaults serve the failing rows, which end at the message; these fields are
        // compared only after a successful decode.
        uint32_t type = 0, format = 0, width = 0, height = 0, levels = 0;
    };
    // For the mipmapped compressed rows the level count stops before a side falls below the four
    // texels of a block: 27, 13, 6 gives three levels, while 5 is followed by 2 and gives one. A
    // top level smaller than a block still counts, as in dxt1.dds at 3 by 2. Uncompressed chains
    // go on to the end, so 3 by 2 and 1 by 1 make two.
    const Case cases[] = {
        {"dxt1.dds", IMG_DECODE_DONE, "", IMG_TYPE_2D, GR_FORMAT_DXT1, 3, 2, 1},
        {"dxt3.dds", IMG_DECODE_DONE, "", IMG_TYPE_2D, GR_FORMAT_DXT3, 64, 32, 1},
        {"dxt5.dds", IMG_DECODE_DONE, "", IMG_TYPE_2D, GR_FORMAT_DXT5, 3, 2, 1},
        {"dxt3-incomplete-blocks.dds", IMG_DECODE_DONE, "", IMG_TYPE_2D, GR_FORMAT_DXT3, 63, 27, 1},
        {"dxt1-cube-mips.dds", IMG_DECODE_DONE, "", IMG_TYPE_CUBE, GR_FORMAT_DXT1, 5, 5, 1},
        {"rgba8unorm-cube-mips.dds", IMG_DECODE_DONE, "", IMG_TYPE_CUBE, GR_FORMAT_DXT1, 27, 27, 3},
        {"bgr8unorm.dds", IMG_DECODE_DONE, "", IMG_TYPE_2D, GR_FORMAT_RGB_888, 3, 2, 1},
        {"bgr8unorm-mips.dds", IMG_DECODE_DONE, "", IMG_TYPE_2D, GR_FORMAT_RGB_888, 3, 2, 2},
        {"bgrx8unorm.dds", IMG_DECODE_DONE, "", IMG_TYPE_2D, GR_FORMAT_XRGB_8888, 3, 2, 1},
        {"bgra8unorm-3d.dds", IMG_DECODE_DONE, "", IMG_TYPE_VOLUME, GR_FORMAT_ARGB_8888, 3, 2, 1},
        {"bc5unorm.dds", IMG_DECODE_DONE, "", IMG_TYPE_2D, GR_FORMAT_3DC, 3, 2, 1},
        {"dxt4.dds", IMG_DECODE_ERROR, "DDS file holds no whole level"},
        {"dxt1-3d.dds", IMG_DECODE_ERROR, "compressed volume textures are not supported"},
        {"rgba8unorm-cube-incomplete.dds", IMG_DECODE_ERROR, "cube map declared without all faces"},
        {"cube-flag-set-for-3d.dds", IMG_DECODE_ERROR, "cube map declared without all faces"},
        {"dxt10-bc7.dds", IMG_DECODE_ERROR, "header flags missing height, width, or pixel format"},
        {"bc4unorm.dds", IMG_DECODE_ERROR, "unknown DDS fourCC"},
        {"dxt10-rgba8unorm.dds", IMG_DECODE_ERROR, "unknown DDS fourCC"},
        {"fourcc-114.dds", IMG_DECODE_ERROR, "header flags missing height, width, or pixel format"},
        {"r8unorm.dds", IMG_DECODE_ERROR, "invalid image format from masks"},
        {"r8unorm-3d-zero-fields-zero-depth-zero-mips.dds", IMG_DECODE_ERROR, "invalid header size"},
        {"unknown-format-rgb.dds", IMG_DECODE_ERROR, "bit count disagrees with the masks"},
        {"wrong-signature.dds", IMG_DECODE_ERROR, "Unknown image file format"},
    };
    for (const Case& c : cases) {
        const auto file = Sample(c.file);
        ASSERT_FALSE(file.empty()) << c.file;
        // The outcome must not depend on how the input is cut. Piece 0 hands over the whole file,
        // 1 makes each byte its own call, and 7 divides neither 4 nor 128, so header fields and
        // pixel blocks straddle two calls.
        for (const size_t piece : {size_t{0}, size_t{1}, size_t{7}}) {
            const ImgDecoded d = ImgDecodeBytes(file, piece);
            EXPECT_EQ(d.result, c.result) << c.file << " piece " << piece << " " << d.message;
            EXPECT_EQ(d.message, c.message) << c.file;
            if (c.result != IMG_DECODE_DONE)
                continue;
            EXPECT_EQ(d.type, c.type) << c.file;
            EXPECT_EQ(d.format, c.format) << c.file;
            EXPECT_EQ(d.width, c.width) << c.file;
            EXPECT_EQ(d.height, c.height) << c.file;
            EXPECT_EQ(d.levels, c.levels) << c.file;
        }
    }
}

// The DXT payloads as decoded through the blits, against libsquish's
// decoder of the file's own blocks.
TEST_F(ImgDdsTest, DxtPayloadsDecodeWithinOneOfLibsquish) {
    struct Case {
        const char* file;
        int peer;
    };
    for (const Case c : {Case{"dxt1.dds", 1}, Case{"dxt3.dds", 3}, Case{"dxt5.dds", 5},
                         Case{"dxt3-incomplete-blocks.dds", 3}}) {
        const auto file = Sample(c.file);
        const ImgDecoded d = ImgDecodeBytes(file);
        ASSERT_EQ(d.result, IMG_DECODE_DONE) << c.file;
        // Blocks are counted rounding up, so the 63 by 27 sample has 16 by 7 of them.
        const uint32_t bw = (d.width + 3) / 4, bh = (d.height + 3) / 4;
        // The buffer spans whole blocks, 64 by 28 texels for a 63 by 27 image, so a row is bw * 4
        // texels long and not d.width. The pitch of bw * 16 bytes below and the index into argb
        // must agree with this.
        std::vector<uint32_t> argb(size_t{bw} * 4 * bh * 4);
        uint8_t* dest[1] = {reinterpret_cast<uint8_t*>(argb.data())};
        const uint8_t* source[1] = {d.Bits()[0]};
        const uint32_t destPitch[1] = {bw * 16};
        ImgBltImage(dest, GR_FORMAT_ARGB_8888, destPitch, source, d.format, nullptr, {d.width, d.height}, 1, 0,
                    nullptr);
        // A DXT1 block is the 8-byte colour half alone; the other two formats put 8 bytes of alpha
        // before it.
        const unsigned blockBytes = c.peer == 1 ? 8 : 16;
        for (uint32_t by = 0; by < bh; ++by) {
            for (uint32_t bx = 0; bx < bw; ++bx) {
                uint32_t peer[16];
                // The peer reads the block straight from the file, row by row after the header, so
                // a mistake in how the decoder stores blocks shows up here as well as one in the
                // blit.
                const uint8_t* block = file.data() + 128 + (by * bw + bx) * blockBytes;
                // libsquish reads a 16-byte format's colour half as four
                // colours whatever its order; this library by the order.
                const uint8_t* color = block + blockBytes - 8;
                // A first colour not above the second means three colours. DXT1 is exempt because
                // there both decoders go by the order.
                if (c.peer != 1 && ImgDxtLoad16(color) <= ImgDxtLoad16(color + 2))
                    continue;
                ImgPeerSquishDecode(block, peer, c.peer);
                for (unsigned t = 0; t < 16; ++t) {
                    const uint32_t x = bx * 4 + t % 4, y = by * 4 + t / 4;
                    // Edge blocks carry texels beyond the image, which the blit was not asked for
                    // and which are not compared.
                    if (x >= d.width || y >= d.height)
                        continue;
                    const uint32_t ours = argb[size_t{y} * bw * 4 + x];
                    for (unsigned s = 0; s < 32; s += 8) {
                        // Both channels are cast to int before the subtraction, as an unsigned
                        // difference would wrap when ours is the smaller. One step is allowed for
                        // different rounding of the interpolated colours.
                        ASSERT_LE(std::abs(static_cast<int>((ours >> s) & 0xff) - static_cast<int>((peer[t] >> s) & 0xff)), 1)
                            << c.file << " " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST_F(ImgDdsTest, CubeFacesSkipTheirShareOfThePadding) {
    // dxt1-cube-mips holds three levels a face; one is counted (the others
    // are smaller than a block) and the rest is each face's padding.
    const auto file = Sample("dxt1-cube-mips.dds");
    const ImgDecoded d = ImgDecodeBytes(file, 5);
    ASSERT_EQ(d.result, IMG_DECODE_DONE);
    // The six faces share the bytes after the header equally, so a face starts at a multiple of
    // this size whatever padding it ends with.
    const size_t faceBytes = (file.size() - 128) / 6;
    // A 5 by 5 face has 2 by 2 blocks of 8 bytes, hence the 32 bytes compared. If the reader
    // failed to skip the padding, face 0 would still match and face 1 would be the first to
    // differ.
    for (unsigned face = 0; face < 6; ++face)
        EXPECT_EQ(std::memcmp(d.Face(face)[0], file.data() + 128 + face * faceBytes, 32), 0) << face;
}

TEST_F(ImgDdsTest, WriterRoundTrips) {
    struct Case {
        uint32_t format;
        uint32_t flags;
    };
    // The flags differ between rows because they have to survive the trip through the file too,
    // along with the format and the pixels.
    const Case cases[] = {{GR_FORMAT_DXT5, IMG_TEXTURE_FLAG_HAND_AUTHORED_MIPS}, {GR_FORMAT_ARGB_8888, 0},
                          {GR_FORMAT_RGB_565, IMG_TEXTURE_FLAG_T},              {GR_FORMAT_L_8, 0},
                          {GR_FORMAT_A_8, 0},                                    {GR_FORMAT_VU_88, 0},
                          {GR_FORMAT_3DC, 0},                                    {GR_FORMAT_R_32F, 0},
                          {GR_FORMAT_AL_88, IMG_TEXTURE_FLAG_NO_AUTO_DOWNSIZE}};
    uint32_t state = 3;
    for (const Case& c : cases) {
        ImgTestImage image(c.format, {16, 8}, 0);
        // The count comes from the allocated image, so the fill, the write and the comparison all
        // cover the same chain.
        const unsigned levels = ImgMemCountLevels(image.bits);
        for (unsigned level = 0; level < levels; ++level) {
            // Random bytes make a swapped channel or a misplaced level visible to memcmp. They
            // need not be sensible values, even for the float format, because bits are compared
            // and not numbers.
            const size_t bytes = ImgCalcFormatLevelSize(c.format, {16, 8}, level);
            for (size_t i = 0; i < bytes; ++i)
                image.bits[level][i] = static_cast<uint8_t>(ImgTestRandom(&state));
        }
        TArray<uint8_t> out;
        ASSERT_TRUE(ImgDdsWrite(image.bits, c.format, 16, 8, levels, &out, TARGET_PLATFORM_WIN32, c.flags));
        // Pieces of 3 bytes cut through 16-bit and 32-bit pixels as well as through compressed
        // blocks.
        const ImgDecoded d = ImgDecodeBytes(std::vector<uint8_t>(out.begin(), out.end()), 3);
        ASSERT_EQ(d.result, IMG_DECODE_DONE) << c.format << " " << d.message;
        EXPECT_EQ(d.format, c.format);
        EXPECT_EQ(d.flags, c.flags);
        ASSERT_EQ(d.levels, levels);
        for (unsigned level = 0; level < levels; ++level)
            EXPECT_EQ(std::memcmp(d.Bits()[level], image.bits[level], ImgCalcFormatLevelSize(c.format, {16, 8}, level)),
                      0)
                << c.format << " level " << level;
    }
    TArray<uint8_t> out;
    // A paletted image has to be turned down by the return value, not written in some other
    // format.
    ImgTestImage paletted(GR_FORMAT_P_8, {4, 4}, 1);
    EXPECT_FALSE(ImgDdsWrite(paletted.bits, GR_FORMAT_P_8, 4, 4, 1, &out, TARGET_PLATFORM_WIN32, 0));
}

TEST_F(ImgDdsTest, CraftedHeadersAreRefused) {
    ImgTestImage image(GR_FORMAT_DXT1, {8, 8}, 1);
    TArray<uint8_t> out;
    ASSERT_TRUE(ImgDdsWrite(image.bits, GR_FORMAT_DXT1, 8, 8, 1, &out, TARGET_PLATFORM_WIN32, 0));
    const std::vector<uint8_t> good(out.begin(), out.end());
    // Each call patches a fresh copy of the good file, so a case differs from it in one 32-bit
    // field. Offsets count from the start of the file and so include the signature.
    auto with = [&good](unsigned offset, uint32_t value) {
        std::vector<uint8_t> file = good;
        std::memcpy(file.data() + offset, &value, 4);
        return file;
    };
    struct Case {
        unsigned offset;
        uint32_t value;
        const char* message;
    };
    // A null message marks a value that must still be accepted, here a header size of 120. In the
    // last row a height of 60000 passes the limit on a side, but 8 by 60000 in DXT1 needs 2 *
    // 15000 * 8 = 240000 bytes and the file holds 32 after its header.
    const Case cases[] = {
        {4, 123, "invalid header size"},
        {4, 120, nullptr},
        {12, 0, "image has a zero size"},
        {16, 70000, "image is larger than 65535 pixels on a side"},
        {76, 31, "invalid format size"},
        {84, 0, "flags has FOURCC bit set, but fourcc value is none"},
        {12, 60000, "DDS file holds no whole level"},
    };
    for (const Case& c : cases) {
        const ImgDecoded d = ImgDecodeBytes(with(c.offset, c.value));
        if (!c.message) {
            EXPECT_EQ(d.result, IMG_DECODE_DONE);
            continue;
        }
        EXPECT_EQ(d.result, IMG_DECODE_ERROR) << c.message;
        EXPECT_EQ(d.message, c.message);
    }
    // A volume of depth 0, and one whose chain passes a gigabyte.
    auto volume = with(112, 0x200000);
    // The compressed pixel format is replaced by an uncompressed one with masks, since a
    // compressed volume would be refused before its depth mattered.
    volume[80] = 0x40;
    volume[84] = volume[85] = volume[86] = volume[87] = 0;
    // The length is given explicitly because the literal contains zero bytes.
    std::memcpy(volume.data() + 88, "\x20\0\0\0\0\0\xff\0\0\xff\0\0\xff\0\0\0\0\0\0\xff", 20);
    EXPECT_EQ(ImgDecodeBytes(volume).message, "image has a zero depth");
    // Each side stays under 65535, so the limit on a side does not catch this volume, but 60000 *
    // 4096 * 4096 is about a million million pixels.
    const uint32_t deep = 60000;
    std::memcpy(volume.data() + 24, &deep, 4);
    const uint32_t side = 4096;
    std::memcpy(volume.data() + 12, &side, 4);
    std::memcpy(volume.data() + 16, &side, 4);
    EXPECT_EQ(ImgDecodeBytes(volume).message, "image has more pixels than its reader takes");
    // Raising the pixel bound to the maximum gets past the previous refusal, so the separate limit
    // on total size has to answer.
    EXPECT_EQ(ImgDecodeBytes(volume, 0, 0, TARGET_PLATFORM_WIN32, UINT64_MAX).message, "image is too large");
}

}  // namespace
