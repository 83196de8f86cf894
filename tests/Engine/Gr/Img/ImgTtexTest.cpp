#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMip.h"
#include "Engine/Gr/Img/ImgTestCard.h"
#include "tests/Engine/Gr/Img/ImgDecodeTestSupport.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

using ImgTtexTest = ImgTest;

// A picture with runs for every pass: a solid colour, a transparent
// quadrant, a constant alpha over colours, and the test card.
std::vector<uint32_t> Picture(uint32_t side) {
    std::vector<uint32_t> card(size_t{side} * side);
    ImgMakeTestCard(card.data(), side, side);
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            uint32_t& p = card[size_t{y} * side + x];
            if (y < side / 2 && x < side / 2)
                p = 0xff336699;
            else if (y < side / 2)
                p = 0x00000000;
            else if (x < side / 2)
                p = (p & 0xffffff) | 0x88000000;
        }
    }
    return card;
}

// Every level as ARGB 8888, transparent texels' colour cleared.
std::vector<uint32_t> ToArgb(const uint8_t* const* bits, uint32_t format, Coord2u dims, unsigned levels) {
    std::vector<uint32_t> all;
    for (unsigned level = 0; level < levels; ++level) {
        const Coord2u ld = {dims.x >> level ? dims.x >> level : 1, dims.y >> level ? dims.y >> level : 1};
        std::vector<uint32_t> argb(size_t{ld.x} * ld.y);
        uint8_t* dest[1] = {reinterpret_cast<uint8_t*>(argb.data())};
        const uint8_t* source[1] = {bits[level]};
        const uint32_t destPitch[1] = {ld.x * 4};
        const uint32_t sourcePitch[1] = {ImgCalcPitch(format, ld.x, 0)};
        ImgBltImage(dest, GR_FORMAT_ARGB_8888, destPitch, source, format, sourcePitch, ld, 1, 0, nullptr);
        for (uint32_t& p : argb) {
            if (format == GR_FORMAT_DXT1 && !(p >> 24))
                p = 0;
        }
        all.insert(all.end(), argb.begin(), argb.end());
    }
    return all;
}

std::vector<uint8_t> Bytes(const TArray<uint8_t>& out) { return std::vector<uint8_t>(out.begin(), out.end()); }

TEST_F(ImgTtexTest, WriterFilesReadBackEqualForEveryFormat) {
    const Coord2u dims = {64, 32};
    const auto picture = Picture(64);
    for (uint32_t format = 0; format < GR_FORMATS; ++format) {
        if (format == GR_FORMAT_P_8 || format == GR_FORMAT_ARGB_32323232F || format == GR_FORMAT_RG_1616F ||
            format >= GR_FORMAT_D24)
            continue;
        const bool compressed = ImgFmtClassify(format) & IMG_FMT_COMPRESSED;
        ImgTestImage image(format, dims, 0);
        const unsigned levels = ImgMemCountLevels(image.bits);
        uint32_t state = format;
        if (compressed) {
            const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(picture.data())};
            const uint32_t sourcePitch[1] = {64 * 4};
            ImgBltImage(image.bits, format, nullptr, source, GR_FORMAT_ARGB_8888, sourcePitch, dims, 1, 0, nullptr);
            ImgMipGenerate(image.bits, format, dims, nullptr, 1, levels, false);
        } else {
            for (unsigned level = 0; level < levels; ++level) {
                for (size_t i = 0; i < ImgCalcFormatLevelSize(format, dims, level); ++i)
                    image.bits[level][i] = static_cast<uint8_t>(ImgTestRandom(&state));
            }
        }
        TArray<uint8_t> out;
        ASSERT_TRUE(ImgTtexWrite(image.bits, format, dims.x, dims.y, levels, &out, TARGET_PLATFORM_WIN32, 0));
        const auto file = Bytes(out);
        const ImgDecoded whole = ImgDecodeBytes(file);
        ASSERT_EQ(whole.result, IMG_DECODE_DONE) << format << " " << whole.message;
        EXPECT_EQ(whole.format, format);
        // The reader stops at the first level smaller than a block (a side of
        // 0 for 1 x 1 blocks): 4 levels of blocks, 6 of pixels here.
        const unsigned readable = compressed ? 4 : 6;
        ASSERT_EQ(whole.levels, readable) << format;
        const ImgDecoded bytewise = ImgDecodeBytes(file, 1);
        ASSERT_EQ(bytewise.result, IMG_DECODE_DONE);
        for (unsigned level = 0; level < readable; ++level) {
            const size_t size = ImgCalcFormatLevelSize(format, dims, level);
            EXPECT_EQ(std::memcmp(whole.Bits()[level], bytewise.Bits()[level], size), 0) << format << " " << level;
            if (!compressed) {
                EXPECT_EQ(std::memcmp(whole.Bits()[level], image.bits[level], size), 0) << format << " " << level;
            }
        }
        if (compressed && format != GR_FORMAT_3DC) {
            EXPECT_EQ(ToArgb(whole.Bits(), format, dims, readable), ToArgb(image.bits, format, dims, readable))
                << format;
        } else if (compressed) {
            // 3DC is written with no pass: its bytes come back whole.
            for (unsigned level = 0; level < readable; ++level)
                EXPECT_EQ(std::memcmp(whole.Bits()[level], image.bits[level],
                                      ImgCalcFormatLevelSize(format, dims, level)),
                          0);
        }
        // The passes pay: the solid and transparent quadrants cost bits, not blocks.
        if (format == GR_FORMAT_DXT1 || format == GR_FORMAT_DXT5) {
            EXPECT_LT(file.size(), 12 + 8 * 4 + ImgCalcChainSize(format, dims, readable) * 3 / 4) << format;
        }
    }
}

// Levels of many mask words: runs that cross words and step over blocks an
// earlier pass took, whole words of raw pieces and words with a few. The
// level comes back as written, and the same whether the input arrives whole,
// byte by byte or in odd pieces.
TEST_F(ImgTtexTest, LargeLevelsReadBackTheSameWholeAndInPieces) {
    const Coord2u dims = {256, 128};
    std::vector<uint32_t> picture(size_t{dims.x} * dims.y);
    ImgMakeTestCard(picture.data(), dims.x, dims.y);
    uint32_t state = 7;
    for (uint32_t y = 0; y < dims.y; ++y) {
        for (uint32_t x = 0; x < dims.x; ++x) {
            uint32_t& p = picture[size_t{y} * dims.x + x];
            const uint32_t block = (y / 4) * (dims.x / 4) + x / 4;
            const uint32_t pick = (block * 2654435761u) >> 29;  // scattered blocks of each kind
            if (pick == 0)
                p = 0xff336699;
            else if (pick == 1)
                p = 0x00000000;
            else if (pick == 2)
                p = (p & 0xffffff) | 0x88000000;
            else if (pick == 3)
                p = ImgTestRandom(&state);
            else if (y >= 64)
                p |= 0xff000000;
        }
    }
    for (const uint32_t format : {GR_FORMAT_DXT1, GR_FORMAT_DXT3, GR_FORMAT_DXT5}) {
        ImgTestImage image(format, dims, 1);
        const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(picture.data())};
        const uint32_t sourcePitch[1] = {dims.x * 4};
        ImgBltImage(image.bits, format, nullptr, source, GR_FORMAT_ARGB_8888, sourcePitch, dims, 1, 0, nullptr);
        TArray<uint8_t> out;
        ASSERT_TRUE(ImgTtexWrite(image.bits, format, dims.x, dims.y, 1, &out, TARGET_PLATFORM_WIN32, 0));
        const auto file = Bytes(out);
        const ImgDecoded whole = ImgDecodeBytes(file, 0, 1);
        ASSERT_EQ(whole.result, IMG_DECODE_DONE) << format << " " << whole.message;
        EXPECT_EQ(ToArgb(whole.Bits(), format, dims, 1), ToArgb(image.bits, format, dims, 1)) << format;
        const size_t size = ImgCalcFormatLevelSize(format, dims, 0);
        for (const size_t piece : {size_t{1}, size_t{13}, size_t{4093}}) {
            const ImgDecoded pieces = ImgDecodeBytes(file, piece, 1);
            ASSERT_EQ(pieces.result, IMG_DECODE_DONE) << format << " " << piece;
            EXPECT_EQ(std::memcmp(whole.Bits()[0], pieces.Bits()[0], size), 0) << format << " " << piece;
        }
    }
}

// Big-endian targets swap every header word and each pixel unit; what one
// writes the other reads back, and the bytes differ from the little-endian file.
TEST_F(ImgTtexTest, BigEndianTargetsRoundTrip) {
    const uint32_t bigEndian = 5;
    for (const uint32_t format : {GR_FORMAT_ARGB_8888, GR_FORMAT_RGB_565, GR_FORMAT_ARGB_16161616F, GR_FORMAT_DXT5}) {
        ImgTestImage image(format, {8, 8}, 1);
        uint32_t state = 11;
        for (size_t i = 0; i < ImgCalcFormatLevelSize(format, {8, 8}, 0); ++i)
            image.bits[0][i] = static_cast<uint8_t>(ImgTestRandom(&state));
        for (const bool dds : {false, true}) {
            TArray<uint8_t> big, little;
            auto write = dds ? ImgDdsWrite : ImgTtexWrite;
            ASSERT_TRUE(write(image.bits, format, 8, 8, 1, &big, bigEndian, 0));
            ASSERT_TRUE(write(image.bits, format, 8, 8, 1, &little, TARGET_PLATFORM_WIN32, 0));
            EXPECT_NE(Bytes(big), Bytes(little));
            const ImgDecoded d = ImgDecodeBytes(Bytes(big), 3, 0, bigEndian);
            if (dds && format == GR_FORMAT_ARGB_16161616F) {
                // DDS swaps 16- and 32-bit pixels only.
                EXPECT_EQ(d.message, "Invalid bit count");
                continue;
            }
            ASSERT_EQ(d.result, IMG_DECODE_DONE) << format << " " << d.message;
            EXPECT_EQ(std::memcmp(d.Bits()[0], image.bits[0], ImgCalcFormatLevelSize(format, {8, 8}, 0)), 0)
                << format << (dds ? " dds" : " ttex");
        }
    }
}

TEST_F(ImgTtexTest, SignatureFlagsAndKinds) {
    ImgTestImage image(GR_FORMAT_ARGB_8888, {4, 4}, 1);
    struct Case {
        uint32_t flags;
    };
    for (const uint32_t flags : {0u, 1u, 2u, 4u, 0x20u, 0x18u, 0x3cu}) {
        TArray<uint8_t> out;
        ASSERT_TRUE(ImgTtexWrite(image.bits, GR_FORMAT_ARGB_8888, 4, 4, 1, &out, TARGET_PLATFORM_WIN32, flags));
        const ImgDecoded d = ImgDecodeBytes(Bytes(out));
        EXPECT_EQ(d.result, IMG_DECODE_DONE);
        // Kinds are exclusive: the first of 1, 2, 4, 0x20 names the kind.
        const uint32_t kind = flags & 1 ? 1 : flags & 2 ? 2 : flags & 4 ? 4 : flags & 0x20;
        EXPECT_EQ(d.flags, kind | (flags & 0x18)) << flags;
    }
    TArray<uint8_t> out;
    EXPECT_FALSE(ImgTtexWrite(image.bits, GR_FORMAT_ARGB_8888, 70000, 4, 1, &out, TARGET_PLATFORM_WIN32, 0));
    EXPECT_FALSE(ImgTtexWrite(image.bits, GR_FORMAT_ARGB_8888, 4, 4, 0, &out, TARGET_PLATFORM_WIN32, 0));
}

// A TTEX file built by hand: header, then level records of bits and bytes.
class CTtexCraft {
public:
    CTtexCraft(const char* kind, uint32_t formatCode, uint16_t width, uint16_t height) {
        Raw(kind, 4);
        Word(formatCode);
        Half(width);
        Half(height);
    }
    void Raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }
    void Word(uint32_t v) { Raw(&v, 4); }
    void Half(uint16_t v) { Raw(&v, 2); }
    // Starts a level record; its byte count is set by EndLevel.
    void BeginLevel(uint32_t flags) {
        m_levelStart = m_bytes.size();
        Word(0);
        Word(flags);
    }
    void Bits(uint32_t value, unsigned n) {
        for (unsigned i = n; i-- > 0;) {
            m_word = m_word << 1 | ((value >> i) & 1);
            if (++m_count == 32)
                Flush();
        }
    }
    void EndBits() {
        if (m_count) {
            m_word <<= 32 - m_count;
            Flush();
        }
    }
    // Bytes of a most-significant-first byte stream.
    void StreamBytes(const std::vector<uint8_t>& bytes) {
        for (uint8_t b : bytes)
            Bits(b, 8);
        EndBits();
    }
    void EndLevel(int64_t adjust = 0) {
        const uint32_t count = static_cast<uint32_t>(m_bytes.size() - m_levelStart + adjust);
        std::memcpy(m_bytes.data() + m_levelStart, &count, 4);
    }
    const std::vector<uint8_t>& File() const { return m_bytes; }

private:
    void Flush() {
        Word(m_word);
        m_word = 0;
        m_count = 0;
    }
    std::vector<uint8_t> m_bytes;
    size_t m_levelStart = 0;
    uint32_t m_word = 0;
    unsigned m_count = 0;
};

constexpr uint32_t CODE_DXT1 = 0x31545844, CODE_DXT3 = 0x33545844, CODE_DXT5 = 0x35545844;
constexpr uint32_t CODE_ARGB = 0x55433033, CODE_RG3232F = 0x55433131;

TEST_F(ImgTtexTest, CraftedRunPasses) {
    // 8 x 4 DXT1 (two blocks): pass 1 makes both transparent, no raw bytes.
    {
        CTtexCraft f("TTEX", CODE_DXT1, 8, 4);
        f.BeginLevel(0x01);
        f.Bits(0b00, 2);
        f.Bits(15, 4);  // 17 - 15 = 2 blocks
        f.Bits(1, 1);   // class 1
        f.EndBits();
        f.EndLevel();
        const ImgDecoded d = ImgDecodeBytes(f.File());
        ASSERT_EQ(d.result, IMG_DECODE_DONE) << d.message;
        for (unsigned b = 0; b < 2; ++b) {
            EXPECT_EQ(ImgDxtLoad16(d.Bits()[0] + 8 * b), 0xfffe);
            EXPECT_EQ(ImgDxtLoad32(d.Bits()[0] + 8 * b + 4), 0xffffffffu);
        }
    }
    // 80 x 4 DXT5 (20 blocks): pass 3 with alpha 0x40 as one run of 18 and
    // one of 2; pass 4 colours the first block only; raw halves follow at the
    // next word.
    {
        CTtexCraft f("TTEX", CODE_DXT5, 80, 4);
        f.BeginLevel(0x04 | 0x08);
        f.Bits(0x40, 8);
        f.Bits(0b01, 2);   // 18 blocks
        f.Bits(0b11, 2);   // class 2
        f.Bits(0b00, 2);
        f.Bits(15, 4);     // 2 blocks
        f.Bits(0b10, 2);   // class 1
        f.Bits(0x102030, 24);
        f.Bits(1, 1);      // 1 block
        f.Bits(1, 1);      // class 1
        f.Bits(0b00, 2);
        f.Bits(15 - 15 + 0, 0);
        f.Bits(0, 4);      // 17 blocks
        f.Bits(0, 1);      // class 0
        f.Bits(0b00, 2);
        f.Bits(15, 4);     // 2 blocks
        f.Bits(0, 1);
        f.EndBits();
        for (uint32_t b = 1; b < 20; ++b)
            f.Word(0xc0de0000 | b);  // endpoints of the blocks not done
        for (uint32_t b = 1; b < 20; ++b)
            f.Word(0x11110000 | b);  // their indices
        f.EndLevel();
        const ImgDecoded d = ImgDecodeBytes(f.File(), 3);
        ASSERT_EQ(d.result, IMG_DECODE_DONE) << d.message;
        const uint8_t* level = d.Bits()[0];
        EXPECT_EQ(level[0], 0x40);
        EXPECT_EQ(level[16 * 17 + 1], 0x40);
        EXPECT_EQ(level[16 * 18], 0);
        EXPECT_EQ(level[16 * 19 + 1], 0);
        uint32_t texels[16];
        ImgDxtDecodeBlock(texels, level, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
        EXPECT_EQ(texels[0] & 0xffffff, ImgDxtExpand565(static_cast<uint16_t>(0x10 >> 3 << 11 | 0x20 >> 2 << 5 | 0x30 >> 3)) & 0xffffff);
        EXPECT_EQ(ImgDxtLoad32(level + 16 * 5 + 8), 0xc0de0005u);
        EXPECT_EQ(ImgDxtLoad32(level + 16 * 5 + 12), 0x11110005u);
    }
}

TEST_F(ImgTtexTest, TerrainBordersMirrorTheirInteriorBlocks) {
    CTtexCraft f("TTTX", CODE_DXT3, 256, 256);
    f.BeginLevel(0x10);
    f.EndBits();
    // Interior blocks only: alpha halves, endpoints, indices, each by block.
    std::vector<uint32_t> interior;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            if (!(((0xc0000003u >> (x % 32)) & 1) || ((0xc0000003u >> (y % 32)) & 1)))
                interior.push_back(y * 64 + x);
    for (uint32_t b : interior) {
        // Alpha rows 0x1234 (nibbles 4, 3, 2, 1), then rows 5, 6, 7.
        f.Half(0x1234);
        f.Half(0x5555);
        f.Half(0x6666);
        f.Half(static_cast<uint16_t>(b));
    }
    for (uint32_t b : interior)
        f.Word(b);
    for (uint32_t b : interior) {
        (void)b;
        f.Word(0x03020100);  // index rows 0, 1, 2, 3 (row 0: indices 0, 0, 0, 0)
    }
    f.EndLevel();
    const ImgDecoded d = ImgDecodeBytes(f.File(), 4096);
    ASSERT_EQ(d.result, IMG_DECODE_DONE) << d.message;
    const uint8_t* level = d.Bits()[0];
    auto block = [level](uint32_t x, uint32_t y) { return level + 16 * (y * 64 + x); };
    // Block (0, 5) is block (3, 5) mirrored horizontally; (1, 5) is (2, 5).
    EXPECT_EQ(ImgDxtLoad16(block(0, 5)), 0x4321);
    EXPECT_EQ(ImgDxtLoad32(block(0, 5) + 8), ImgDxtLoad32(block(3, 5) + 8));
    EXPECT_EQ(ImgDxtLoad32(block(1, 5) + 8), 5u * 64 + 2);
    // Vertically: (5, 0) takes (5, 3) with its rows reversed.
    EXPECT_EQ(ImgDxtLoad16(block(5, 0)), static_cast<uint16_t>(3 * 64 + 5));
    EXPECT_EQ(block(5, 0)[12], 3);
    EXPECT_EQ(block(5, 0)[15], 0);
    // Both: (31, 31) from (28, 28).
    EXPECT_EQ(ImgDxtLoad32(block(31, 31) + 8), 28u * 64 + 28);
}

TEST_F(ImgTtexTest, CommonHalfBlocks) {
    // 8 x 8 DXT5, 4 blocks: alpha sub-blocks from common entry 2 (a run of
    // 4), colour sub-blocks as literals.
    CTtexCraft f("TTEX", CODE_DXT5, 8, 8);
    f.BeginLevel(0x200);
    std::vector<uint8_t> stream;
    for (unsigned entry = 0; entry < 8; ++entry)
        for (unsigned i = 0; i < 8; ++i)
            stream.push_back(static_cast<uint8_t>(entry * 16 + i));
    stream.push_back(0x20 | 3);         // common 2 of sub-block 0, length 4
    stream.push_back(0x80 | 0x40 | 3);  // literal, sub-block 1, length 4
    for (unsigned b = 0; b < 4; ++b)
        for (unsigned i = 0; i < 8; ++i)
            stream.push_back(static_cast<uint8_t>(0xa0 + b * 8 + i));
    f.StreamBytes(stream);
    f.EndLevel();
    const ImgDecoded d = ImgDecodeBytes(f.File(), 1);
    ASSERT_EQ(d.result, IMG_DECODE_DONE) << d.message;
    const uint8_t* level = d.Bits()[0];
    for (unsigned b = 0; b < 4; ++b) {
        EXPECT_EQ(level[16 * b], 0x20);
        EXPECT_EQ(level[16 * b + 7], 0x27);
        EXPECT_EQ(level[16 * b + 8], 0xa0 + b * 8);
    }
}

TEST_F(ImgTtexTest, CorruptFilesNameTheirFault) {
    struct Case {
        std::vector<uint8_t> file;
        const char* message;
    };
    std::vector<Case> cases;
    {
        CTtexCraft f("TTEX", 0x55433137, 4, 4);
        cases.push_back({f.File(), "invalid image format"});
    }
    {
        CTtexCraft f("TTEX", 0x55433230, 4, 4);
        cases.push_back({f.File(), "GR_FORMAT_P_8 is deprecated"});
    }
    {
        CTtexCraft f("TTEX", CODE_ARGB, 0, 4);
        cases.push_back({f.File(), "image has a zero size"});
    }
    {
        CTtexCraft f("TTEX", CODE_ARGB, 4, 4);
        f.Word(4);
        f.Word(0);
        cases.push_back({f.File(), "byte count for TtexLevel is too small"});
    }
    {
        // A run of 18 over a level of 2 blocks.
        CTtexCraft f("TTEX", CODE_DXT1, 8, 4);
        f.BeginLevel(0x01);
        f.Bits(0b01, 2);
        f.Bits(1, 1);
        f.EndBits();
        f.EndLevel();
        cases.push_back({f.File(), "TTEX run passes the end of the level"});
    }
    {
        // Raw bytes beyond the level's record.
        CTtexCraft f("TTEX", CODE_DXT1, 4, 4);
        f.BeginLevel(0);
        f.Word(1);
        f.Word(2);
        f.EndLevel(-4);
        f.Word(0);
        cases.push_back({f.File(), "TTEX level reads past its record"});
    }
    for (const uint8_t code : {uint8_t{0xff}, uint8_t{0x0f}, uint8_t{0x80 | 0x10}}) {
        CTtexCraft f("TTEX", CODE_DXT5, 8, 8);
        f.BeginLevel(0x200);
        std::vector<uint8_t> stream(64, 0);
        stream.push_back(code);
        stream.resize(stream.size() + 8, 0);
        f.StreamBytes(stream);
        f.EndLevel();
        cases.push_back({f.File(), code == 0xff   ? "TTEX common block code is invalid"
                                   : code == 0x0f ? "TTEX common block run passes the end of the level"
                                                  : "TTEX literal run names a common block"});
    }
    for (const Case& c : cases) {
        for (const size_t piece : {size_t{0}, size_t{1}}) {
            const ImgDecoded d = ImgDecodeBytes(c.file, piece);
            EXPECT_EQ(d.result, IMG_DECODE_ERROR) << c.message;
            EXPECT_EQ(d.message, c.message);
        }
    }
}

TEST_F(ImgTtexTest, EightBytePixelsAndEndsOfFiles) {
    // RG 3232F: 8-byte pixels are copied whole.
    CTtexCraft f("TTEX", CODE_RG3232F, 2, 1);
    f.BeginLevel(0);
    const float values[4] = {1.5f, -2.0f, 3.0f, 4.0f};
    f.Raw(values, 16);
    f.EndLevel();
    ImgDecoded d = ImgDecodeBytes(f.File());
    ASSERT_EQ(d.result, IMG_DECODE_DONE) << d.message;
    EXPECT_EQ(std::memcmp(d.Bits()[0], values, 16), 0);
    // The file ended after its first level: one level.
    EXPECT_EQ(d.levels, 1u);
    // Cut inside the level: the decoder waits for more.
    std::vector<uint8_t> cut(f.File().begin(), f.File().end() - 3);
    cut.resize(cut.size());
    ImgDecoder decoder;
    decoder.in = cut.data();
    decoder.inAvail = static_cast<uint32_t>(cut.size());
    decoder.fileSize = static_cast<uint32_t>(f.File().size());
    decoder.platform = TARGET_PLATFORM_WIN32;
    ImgDecodeInit(&decoder);
    EXPECT_EQ(ImgDecode(&decoder), IMG_DECODE_HEADER);
    // Asked again without an image: HEADER again, nothing consumed.
    const uint32_t consumed = decoder.consumed;
    EXPECT_EQ(ImgDecode(&decoder), IMG_DECODE_HEADER);
    EXPECT_EQ(decoder.consumed, consumed);
    ImgBits bits = ImgMemAlloc(decoder.format, {decoder.width, decoder.height}, 0, 0);
    decoder.bits = bits;
    EXPECT_EQ(ImgDecode(&decoder), IMG_DECODE_NEED_DATA);
    ImgDecodeFree(&decoder);
    ImgMemFree(bits);
}

TEST_F(ImgTtexTest, FrontRecognisesAndWaits) {
    // Fewer than 4 bytes never leave recognition.
    const std::vector<uint8_t> tiny = {'T', 'T', 'E'};
    ImgDecoder decoder;
    decoder.in = tiny.data();
    decoder.inAvail = 3;
    decoder.fileSize = 100;
    decoder.platform = TARGET_PLATFORM_WIN32;
    ImgDecodeInit(&decoder);
    EXPECT_EQ(ImgDecode(&decoder), IMG_DECODE_NEED_DATA);
    EXPECT_EQ(ImgDecode(&decoder), IMG_DECODE_NEED_DATA);
    EXPECT_EQ(decoder.fileType, IMG_FILE_UNKNOWN);
    ImgDecodeFree(&decoder);

    // A file of no known kind fails once it is all there, not before.
    std::vector<uint8_t> other(64, 0x5a);
    ImgDecoder d2;
    d2.in = other.data();
    d2.inAvail = 32;
    d2.fileSize = 64;
    d2.platform = TARGET_PLATFORM_WIN32;
    ImgDecodeInit(&d2);
    EXPECT_EQ(ImgDecode(&d2), IMG_DECODE_NEED_DATA);
    d2.in = other.data() + 32;
    d2.inAvail = 32;
    EXPECT_EQ(ImgDecode(&d2), IMG_DECODE_ERROR);
    EXPECT_STREQ(d2.message, "Unknown image file format");
    EXPECT_EQ(ImgDecode(&d2), IMG_DECODE_ERROR);
    ImgDecodeFree(&d2);
}

// A common reader whose decode fails: the front reports the error, not DONE.
bool RecogniseAll(const uint8_t*, uint32_t, uint32_t* format, uint32_t* width, uint32_t* height, uint32_t* levels) {
    *format = GR_FORMAT_ARGB_8888;
    *width = *height = 2;
    *levels = 1;
    return true;
}
bool DecodeFails(const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t* const*) {
    return false;
}

TEST_F(ImgTtexTest, FailedCommonDecodeIsAnError) {
    static const ImgFileReader readers[] = {{RecogniseAll, DecodeFails}};
    ImgDecodeSetFileReaders(readers, 1);
    const ImgDecoded d = ImgDecodeBytes(std::vector<uint8_t>(16, 1));
    // The program's own readers come back for the tests that follow.
    unsigned count;
    const ImgFileReader* own = ImgFileGetReaders(&count);
    ImgDecodeSetFileReaders(own, count);
    EXPECT_EQ(d.result, IMG_DECODE_ERROR);
    EXPECT_EQ(d.message, "image data is corrupt");
}

}  // namespace
