// GIF files against giflib: it reads the files we write, and we read the
// ones it writes (interlaced, with local tables, with 12-bit codes).

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "tests/Engine/Gr/Img/ImgFileTestSupport.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

using ImgGifTest = ImgTest;

// A file held in memory, handed to giflib as UserData. ReadMemory moves at forward; WriteMemory
// appends to bytes and leaves at alone.
struct MemoryIo {
    std::vector<uint8_t> bytes;
    size_t at = 0;
};

// Input callback for DGifOpen. It copies at most what is left, so at stops at bytes.size() and the
// subtraction cannot wrap. At the end it returns 0, a short count that giflib takes as a failed
// read.
int ReadMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* io = static_cast<MemoryIo*>(gif->UserData);
    const size_t n = std::min<size_t>(static_cast<size_t>(count), io->bytes.size() - io->at);
    std::memcpy(out, io->bytes.data() + io->at, n);
    io->at += n;
    return static_cast<int>(n);
}

// Output callback for EGifOpen. giflib compares the result with the count it asked for, so
// returning anything else would report a write error.
int WriteMemory(GifFileType* gif, const GifByteType* in, int count) {
    auto* io = static_cast<MemoryIo*>(gif->UserData);
    io->bytes.insert(io->bytes.end(), in, in + count);
    return count;
}

// giflib's reading of the first image: its colours as ARGB words.
bool PeerRead(const std::vector<uint8_t>& file, Coord2u* dims, std::vector<uint32_t>* pixels) {
    // giflib keeps a pointer to io, so io has to outlive the handle, up to DGifCloseFile.
    MemoryIo io{file};
    int error = 0;
    GifFileType* gif = DGifOpen(&io, ReadMemory, &error);
    if (!gif)
        return false;
    // DGifSlurp decodes the whole file into SavedImages and puts interlaced rows back in
    // top-to-bottom order, so the copy below needs no pass logic.
    const bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
    if (ok) {
        const SavedImage& image = gif->SavedImages[0];
        // A local colour table replaces the global one for its image.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        *dims = {static_cast<uint32_t>(image.ImageDesc.Width), static_cast<uint32_t>(image.ImageDesc.Height)};
        pixels->resize(size_t{dims->x} * dims->y);
        for (size_t i = 0; i < pixels->size(); ++i) {
            const GifColorType& c = map->Colors[image.RasterBits[i]];
            (*pixels)[i] = 0xff000000u | c.Red << 16 | c.Green << 8 | c.Blue;
        }
    }
    // Closing frees SavedImages and the colour maps, so the pixels are copied out before this
    // call.
    DGifCloseFile(gif, &error);
    return ok;
}

// Description of a test image, used twice: PeerWrite turns it into a file and Expected into the
// pixels that file should show. indices holds dims.x * dims.y entries.
struct PeerImage {
    Coord2u dims;
    std::vector<uint8_t> indices;  // rows top to bottom
    std::vector<uint32_t> global, local;  // RGB colour tables; local may be empty
    bool interlaced = false;
    bool controlExtension = false;
};

// A file written by giflib; interlaced rows go out in the file's order.
std::vector<uint8_t> PeerWrite(const PeerImage& image) {
    MemoryIo io;
    int error = 0;
    GifFileType* gif = EGifOpen(&io, WriteMemory, &error);
    // Turns 0xRRGGBB words into a giflib colour map, or null for an empty table, which giflib
    // takes as no table. GifMakeMapObject also returns null unless the count is a power of two;
    // the tables used here have 256, 16 or 4 entries.
    auto map = [](const std::vector<uint32_t>& colours) -> ColorMapObject* {
        if (colours.empty())
            return nullptr;
        std::vector<GifColorType> c(colours.size());
        for (size_t i = 0; i < colours.size(); ++i)
            c[i] = {static_cast<GifByteType>(colours[i] >> 16), static_cast<GifByteType>(colours[i] >> 8),
                    static_cast<GifByteType>(colours[i])};
        return GifMakeMapObject(static_cast<int>(colours.size()), c.data());
    };
    ColorMapObject* global = map(image.global);
    ColorMapObject* local = map(image.local);
    // Selects the GIF89a signature, the version that defines the graphics control extension. It
    // has to come before EGifPutScreenDesc, which writes the header.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, static_cast<int>(image.dims.x), static_cast<int>(image.dims.y), 8, 0, global);
    if (image.controlExtension) {
        // Flags 0, a delay of 10 hundredths of a second (low byte first), transparent index 0.
        // With the flags clear the transparent index is not in force, so index 0 stays opaque.
        const GifByteType control[4] = {0, 10, 0, 0};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    EGifPutImageDesc(gif, 0, 0, static_cast<int>(image.dims.x), static_cast<int>(image.dims.y), image.interlaced,
                     local);
    std::vector<uint32_t> rows;
    // The four GIF interlace passes. For 29 rows they give 0, 8, 16, 24, then 4, 12, 20, 28, then
    // 2, 6, ... 26, then 1, 3, ... 27: 4 + 4 + 7 + 14 = 29 rows.
    static constexpr uint32_t START[4] = {0, 4, 2, 1}, STEP[4] = {8, 8, 4, 2};
    if (image.interlaced) {
        for (unsigned pass = 0; pass < 4; ++pass)
            for (uint32_t y = START[pass]; y < image.dims.y; y += STEP[pass])
                rows.push_back(y);
    } else {
        for (uint32_t y = 0; y < image.dims.y; ++y)
            rows.push_back(y);
    }
    for (uint32_t y : rows)
        EGifPutLine(gif, const_cast<GifPixelType*>(image.indices.data() + size_t{y} * image.dims.x),
                    static_cast<int>(image.dims.x));
    // Closing writes the trailer byte, so io.bytes is complete only afterwards. giflib made its
    // own copies of both maps; the ones made here are still ours to free, and GifFreeMapObject
    // accepts null.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    return io.bytes;
}

// Looks an index up in the local table, then in the global one, and falls back to white.
// Interlacing plays no part, because indices are kept top to bottom whatever the file's row order.
std::vector<uint32_t> Expected(const PeerImage& image) {
    std::vector<uint32_t> out(image.indices.size());
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned index = image.indices[i];
        const uint32_t c = index < image.local.size() ? image.local[index]
                           : index < image.global.size() ? image.global[index]
                                                         : 0xffffff;
        out[i] = 0xff000000u | c;
    }
    return out;
}

// Random indices and a random global table, the same for the same seed. colours must be at most
// 256 for an index to fit its byte, and a power of two for PeerWrite's colour map.
PeerImage NoisyImage(Coord2u dims, unsigned colours, uint32_t seed) {
    PeerImage image;
    image.dims = dims;
    image.indices.resize(size_t{dims.x} * dims.y);
    for (uint8_t& v : image.indices)
        v = static_cast<uint8_t>(ImgTestRandom(&seed) % colours);
    for (unsigned i = 0; i < colours; ++i)
        image.global.push_back(ImgTestRandom(&seed) & 0xffffff);
    return image;
}

// Our writer's output goes through giflib and then through our own decoder. The colour bounds
// below come from the table's spacing: eight red or green levels lie about 36.4 apart, so the
// nearest is within 19; four blue levels lie 85 apart, so within 43.
TEST_F(ImgGifTest, GiflibReadsOurFiles) {
    struct Case {
        Coord2u dims;
        bool flat;
    };
    // Noise up to 12-bit codes and several table resets; flat runs of long strings.
    const Case cases[] = {{{300, 200}, false}, {{250, 3}, true}, {{1, 1}, false}};
    for (const Case& c : cases) {
        std::vector<uint32_t> argb = ImgSmoothImage(c.dims);
        // ImgSmoothImage only supplies a buffer of the right size here; the loop overwrites all of
        // it. Seeding from the width makes a failure repeatable.
        uint32_t seed = c.dims.x;
        for (uint32_t& p : argb)
            p = c.flat ? 0xff336699u : ImgTestRandom(&seed) | 0xff000000u;
        const std::vector<uint8_t> file =
            ImgWriteFile("gif", ImgFromArgb(argb, GR_FORMAT_RGB_888, c.dims), GR_FORMAT_RGB_888, c.dims);
        ASSERT_FALSE(file.empty());
        Coord2u dims;
        std::vector<uint32_t> peer;
        ASSERT_TRUE(PeerRead(file, &dims, &peer)) << c.dims.x;
        EXPECT_EQ(dims.x, c.dims.x);
        // Every pixel is the nearest entry of the 3-3-2 table.
        for (size_t i = 0; i < argb.size(); ++i)
            for (unsigned shift = 0; shift < 24; shift += 8)
                ASSERT_LE(std::abs(static_cast<int>((peer[i] >> shift) & 0xff) -
                                   static_cast<int>((argb[i] >> shift) & 0xff)),
                          shift ? 19 : 43)
                    << i;
        // Compared with giflib's pixels rather than with argb: the colours were already reduced
        // when the file was written, and two decoders of one file must agree exactly.
        const ImgDecoded ours = ImgDecodeBytes(file);
        ASSERT_EQ(ours.result, IMG_DECODE_DONE);
        EXPECT_EQ(ImgToArgb(ours), peer);
    }
}

TEST_F(ImgGifTest, WeReadGiflibFiles) {
    struct Case {
        const char* what;
        PeerImage image;
    };
    // 29 rows are no multiple of 8, so the interlace passes end at different distances from the
    // bottom edge.
    PeerImage interlaced = NoisyImage({37, 29}, 256, 1);
    interlaced.interlaced = true;
    PeerImage local = NoisyImage({20, 10}, 16, 2);
    local.local = {0x102030, 0x405060, 0x708090, 0xa0b0c0};
    for (uint8_t& v : local.indices)
        v %= 8;  // indices past the local table show the global one
    PeerImage control = NoisyImage({9, 9}, 4, 3);
    control.controlExtension = true;
    // The large image has 153600 noisy pixels, far more than the 4096 codes a 12-bit table can
    // hold, so the table fills and is reset many times.
    const Case cases[] = {{"interlaced, 12-bit codes", interlaced}, {"local table", local},
                          {"control extension", control}, {"large noise", NoisyImage({512, 300}, 256, 4)}};
    for (const Case& c : cases) {
        const ImgDecoded decoded = ImgDecodeBytes(PeerWrite(c.image), 97);
        ASSERT_EQ(decoded.result, IMG_DECODE_DONE) << c.what << ": " << decoded.message;
        EXPECT_EQ(decoded.format, GR_FORMAT_RGB_888);
        EXPECT_EQ(ImgToArgb(decoded), Expected(c.image)) << c.what;
    }
}

// Patches single bytes of one valid file at computed offsets, each time in a fresh copy so that
// the changes do not add up.
TEST_F(ImgGifTest, BlockStructureAndCodes) {
    const PeerImage image = NoisyImage({16, 16}, 256, 5);
    const std::vector<uint8_t> file = PeerWrite(image);
    // The LZW minimum code size sits after the image descriptor.
    const size_t sizeAt = 13 + 3 * 256 + 10;
    ASSERT_EQ(file[sizeAt], 8);

    std::vector<uint8_t> wide = file;
    wide[sizeAt] = 9;  // codes that would index past a 256-entry table
    EXPECT_EQ(ImgDecodeBytes(wide).result, IMG_DECODE_ERROR);
    // The last byte is the trailer; the decoder insists on it even though all pixel data are
    // present.
    std::vector<uint8_t> noTrailer(file.begin(), file.end() - 1);
    EXPECT_EQ(ImgDecodeBytes(noTrailer).result, IMG_DECODE_ERROR);
    std::vector<uint8_t> strange = file;
    // Offset 781 holds the image separator, a comma. '#' introduces no GIF block.
    strange[13 + 3 * 256] = '#';
    EXPECT_EQ(ImgDecodeBytes(strange).result, IMG_DECODE_ERROR);

    // A code the table does not hold ends the image: the pixels before it
    // are right, the rest defined (index 0's colour).
    std::vector<uint8_t> broken = file;
    // sizeAt + 1 holds the first sub-block's length, so its data start at sizeAt + 2.
    const size_t data = sizeAt + 2;
    // The six bytes kept hold five whole 9-bit codes. The sixth code takes its upper six bits from
    // 0xff and is at least 504, while the table has barely grown past 258. Sub-block lengths stay
    // intact, so the trailer is still found.
    for (size_t i = data + 6; i < data + broken[sizeAt + 1]; ++i)
        broken[i] = 0xff;
    const ImgDecoded decoded = ImgDecodeBytes(broken);
    ASSERT_EQ(decoded.result, IMG_DECODE_DONE);
    const std::vector<uint32_t> got = ImgToArgb(decoded), want = Expected(image);
    EXPECT_EQ(got[0], want[0]);
    EXPECT_EQ(got.back(), 0xff000000u | image.global[0]);
}

}  // namespace
