// The image library against what a user would otherwise pick, each pair in
// the same run: DXT encoding against stb_dxt and libsquish's cluster fit
// (each side's RMSE printed beside the pair's ratio), against libsquish's
// range fit (the peer of about the same quality), and against its own colour search written plainly
// (the floor of the work that search must do), DXT decoding against libsquish, a same-format blit
// against memcpy, ARGB -> 565 against a plain loop, an ARGB mip level against
// a 2 x 2 box loop, and a TTEX DXT5 level against a memcpy of its bytes and
// against a plain decoder of that one level (the run passes and the split
// halves the format forces).

#include <benchmark/benchmark.h>
#include <squish.h>

#include <cmath>
#include <cstring>
#include <vector>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgMip.h"
#include "Engine/Gr/Img/ImgTestCard.h"
#include "Engine/Gr/Img/Ttex/ImgTtexCommon.h"
#include "tests/Engine/Gr/Img/ImgDxtPlainEncoder.h"

namespace {

// The code below counts on this being a multiple of four for whole DXT blocks and even for the
// half-size level. It gives 64 x 64 = 4096 blocks, which also fill the 32-bit mask words of the
// floor decoder exactly.
constexpr uint32_t SIDE = 256;

// Built on the first call and shared from then on. A benchmark that has to change texels takes a
// copy, as MipBench does.
const std::vector<uint32_t>& Card() {
    static std::vector<uint32_t> card = [] {
        std::vector<uint32_t> c(SIDE * SIDE);
        ImgMakeTestCard(c.data(), SIDE, SIDE);
        return c;
    }();
    return card;
}

// The card's 4 x 4 blocks as ARGB texels and as RGBA bytes.
struct Blocks {
    // Texels are stored block after block: block i starts at argb[16 * i] and at rgba[64 * i].
    std::vector<uint32_t> argb;
    std::vector<uint8_t> rgba;
};
// Keeps two sets, one with the card's own alpha and one with alpha forced to 255. Each is built
// the first time it is asked for, and an empty argb marks a set not yet built.
const Blocks& CardBlocks(bool opaque) {
    static Blocks sets[2];
    Blocks& b = sets[opaque];
    if (b.argb.empty()) {
        const auto& card = Card();
        for (uint32_t by = 0; by < SIDE; by += 4) {
            for (uint32_t bx = 0; bx < SIDE; bx += 4) {
                for (unsigned t = 0; t < 16; ++t) {
                    // t runs through the block row by row. With by = 0, bx = 4 and t = 6 the texel
                    // is in row 1, column 4 + 2, at index 262.
                    uint32_t p = card[(by + t / 4) * SIDE + bx + t % 4];
                    if (opaque)
                        p |= 0xff000000u;
                    b.argb.push_back(p);
                    // Written byte by byte as red, green, blue, alpha, the order squish and
                    // stb_dxt read. 0x80102030 becomes 10 20 30 80.
                    b.rgba.push_back(static_cast<uint8_t>(p >> 16));
                    b.rgba.push_back(static_cast<uint8_t>(p >> 8));
                    b.rgba.push_back(static_cast<uint8_t>(p));
                    b.rgba.push_back(static_cast<uint8_t>(p >> 24));
                }
            }
        }
    }
    return b;
}

// Starts the library once, however many benchmarks run. The TTEX benchmarks reach it through
// TtexFile.
void Start() {
    static bool started = false;
    if (!started) {
        ImgStartup();
        started = true;
    }
}

// RMSE of decoded blocks against the source, over R, G, B (and A).
double Rmse(const std::vector<uint8_t>& blocks, unsigned blockBytes, bool alpha) {
    const Blocks& src = CardBlocks(!alpha);
    const size_t count = src.argb.size() / 16;
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        uint8_t rgba[64];
        squish::Decompress(rgba, blocks.data() + i * blockBytes, blockBytes == 8 ? squish::kDxt1 : squish::kDxt5);
        for (unsigned t = 0; t < 16; ++t) {
            for (unsigned c = 0; c < (alpha ? 4u : 3u); ++c) {
                const double d = static_cast<double>(rgba[4 * t + c]) - src.rgba[64 * i + 4 * t + c];
                sum += d * d;
            }
        }
    }
    // The mean is over samples and not texels: without alpha that is 4096 * 16 * 3 = 196,608.
    return std::sqrt(sum / (count * 16 * (alpha ? 4 : 3)));
}

// The floor of the colour search: the same search written plainly (one texel
// and one palette entry at a time), with the library's alpha half for DXT5.
// It gives the same blocks, and counts the endpoint pairs it evaluates.
void PlainEncode(uint8_t* block, const uint32_t* texels, bool dxt5, uint64_t* evaluations) {
    // A DXT5 block is eight bytes of alpha followed by eight of colour, so the colour half moves
    // up by eight.
    if (dxt5)
        ImgDxtEncodeAlphaBlock(block, texels);
    ImgDxtPlainEncodeColor(dxt5 ? block + 8 : block, texels, 0, evaluations);
}

enum Encoder { ENC_VL, ENC_STB, ENC_SQUISH, ENC_SQUISH_RANGE, ENC_PLAIN };

// One iteration encodes all 4096 blocks of the card, into 32 KB for DXT1 or 64 KB for DXT5.
template <Encoder E, bool Dxt5>
void EncodeBench(benchmark::State& state) {
    Start();
    // DXT1 gets the opaque set, so transparent texels play no part in its colour choice or its
    // error.
    const Blocks& src = CardBlocks(!Dxt5);
    const size_t count = src.argb.size() / 16;
    const unsigned blockBytes = Dxt5 ? 16 : 8;
    std::vector<uint8_t> out(count * blockBytes);
    // Runs on across all iterations, so it is divided by their number as well as by the block
    // count at the end.
    uint64_t evaluations = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            uint8_t* block = out.data() + i * blockBytes;
            // E is a template constant, so the choice costs nothing per block, though all branches
            // must compile for each encoder. The last branch serves both squish encoders and picks
            // the fit by flag.
            if (E == ENC_VL)
                ImgDxtEncodeBlock(block, &src.argb[16 * i], Dxt5 ? IMG_DXT_ALPHA_INTERP : IMG_DXT_ALPHA_NONE,
                                  IMG_DXT_COLOR_PLAIN);
            else if (E == ENC_PLAIN)
                PlainEncode(block, &src.argb[16 * i], Dxt5, &evaluations);
            else if (E == ENC_STB)
                stb_compress_dxt_block(block, &src.rgba[64 * i], Dxt5 ? 1 : 0, STB_DXT_HIGHQUAL);
            else
                squish::Compress(&src.rgba[64 * i], block,
                                 (Dxt5 ? squish::kDxt5 : squish::kDxt1) |
                                     (E == ENC_SQUISH ? squish::kColourClusterFit : squish::kColourRangeFit));
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Measured after timing, on the blocks the last iteration left.
    state.counters["rmse"] = Rmse(out, blockBytes, Dxt5);
    if (E == ENC_PLAIN)
        state.counters["pairs/block"] = static_cast<double>(evaluations) / (static_cast<double>(count) * state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(count) * state.iterations());
}

// Both decoders read the same blocks, made by squish before timing, so neither side gains from its
// own encoder's choices.
template <bool Own, bool Dxt5>
void DecodeBench(benchmark::State& state) {
    Start();
    const Blocks& src = CardBlocks(!Dxt5);
    const size_t count = src.argb.size() / 16;
    const unsigned blockBytes = Dxt5 ? 16 : 8;
    std::vector<uint8_t> blocks(count * blockBytes);
    for (size_t i = 0; i < count; ++i)
        squish::Compress(&src.rgba[64 * i], blocks.data() + i * blockBytes, Dxt5 ? squish::kDxt5 : squish::kDxt1);
    // Room for one block, overwritten by the next, hence the DoNotOptimize inside the inner loop.
    // The library writes ARGB words and squish writes RGBA bytes, so the two results are not meant
    // to be compared byte for byte.
    std::vector<uint32_t> out(16);
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            if (Own)
                ImgDxtDecodeBlock(out.data(), blocks.data() + i * blockBytes,
                                  Dxt5 ? IMG_DXT_ALPHA_INTERP : IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
            else
                squish::Decompress(reinterpret_cast<uint8_t*>(out.data()), blocks.data() + i * blockBytes,
                                   Dxt5 ? squish::kDxt5 : squish::kDxt1);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(count) * state.iterations());
}

// One iteration copies the card's 256 * 256 * 4 = 262,144 bytes.
template <bool Own>
void CopyBench(benchmark::State& state) {
    Start();
    const auto& card = Card();
    std::vector<uint32_t> dest(card.size());
    // The blit takes an array with a pointer for each level; here it has one entry.
    uint8_t* d[1] = {reinterpret_cast<uint8_t*>(dest.data())};
    const uint8_t* s[1] = {reinterpret_cast<const uint8_t*>(card.data())};
    for (auto _ : state) {
        if (Own)
            ImgBltImage(d, GR_FORMAT_ARGB_8888, nullptr, s, GR_FORMAT_ARGB_8888, nullptr, {SIDE, SIDE}, 1, 0, nullptr);
        else
            std::memcpy(dest.data(), card.data(), card.size() * 4);
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(card.size() * 4) * state.iterations());
}

template <bool Own>
void To565Bench(benchmark::State& state) {
    Start();
    const auto& card = Card();
    std::vector<uint16_t> dest(card.size());
    uint8_t* d[1] = {reinterpret_cast<uint8_t*>(dest.data())};
    const uint8_t* s[1] = {reinterpret_cast<const uint8_t*>(card.data())};
    for (auto _ : state) {
        if (Own) {
            ImgBltImage(d, GR_FORMAT_RGB_565, nullptr, s, GR_FORMAT_ARGB_8888, nullptr, {SIDE, SIDE}, 1, 0, nullptr);
        } else {
            // The loop a user writes: shifts with rounding.
            for (size_t i = 0; i < card.size(); ++i) {
                const uint32_t p = card[i];
                // Adding 127 before the division by 255 rounds to the nearest step: 4 gives 251 /
                // 255 = 0, 5 gives 282 / 255 = 1, and 255 gives 31. Green has 63 steps for its six
                // bits, and alpha is dropped.
                const uint32_t r = (((p >> 16) & 0xff) * 31 + 127) / 255;
                const uint32_t g = (((p >> 8) & 0xff) * 63 + 127) / 255;
                const uint32_t b = ((p & 0xff) * 31 + 127) / 255;
                // Five, six and five bits with red on top; white packs to 0xffff.
                dest[i] = static_cast<uint16_t>(r << 11 | g << 5 | b);
            }
        }
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(card.size()) * state.iterations());
}

template <bool Own>
void MipBench(benchmark::State& state) {
    Start();
    // A copy, because the next loop changes its texels and the shared card must stay as it is.
    std::vector<uint32_t> card = Card();
    for (uint32_t& p : card)
        p |= 0xff000000u;  // an opaque texture, the common case
    std::vector<uint32_t> dest(card.size() / 4);
    // The first entry is the full-size source and the second receives the level of half the side.
    uint8_t* levels[2] = {reinterpret_cast<uint8_t*>(card.data()), reinterpret_cast<uint8_t*>(dest.data())};
    for (auto _ : state) {
        if (Own) {
            ImgMipGenerate(levels, GR_FORMAT_ARGB_8888, {SIDE, SIDE}, nullptr, 1, 2, false);
        } else {
            for (uint32_t y = 0; y < SIDE / 2; ++y) {
                for (uint32_t x = 0; x < SIDE / 2; ++x) {
                    // The source pixel at twice the coordinates. Its right neighbour is s[1], and
                    // s[SIDE] and s[SIDE + 1] lie in the row below.
                    const uint32_t* s = &card[2 * y * SIDE + 2 * x];
                    uint32_t out = 0;
                    for (unsigned c = 0; c < 32; c += 8) {
                        const uint32_t sum = ((s[0] >> c) & 0xff) + ((s[1] >> c) & 0xff) + ((s[SIDE] >> c) & 0xff) +
                                             ((s[SIDE + 1] >> c) & 0xff);
                        // Adding 2 rounds halves up: 1, 1, 2, 2 sum to 6 and give 8 / 4 = 2. Four
                        // times 255 gives 1022 / 4 = 255, so a channel cannot spill into the next
                        // one.
                        out |= ((sum + 2) / 4) << c;
                    }
                    dest[y * SIDE / 2 + x] = out;
                }
            }
        }
        benchmark::DoNotOptimize(dest.data());
    }
    // Items are the texels of the small level, a quarter of those read.
    state.SetItemsProcessed(static_cast<int64_t>(dest.size()) * state.iterations());
}

// A TTEX file of one DXT5 level of the card.
const std::vector<uint8_t>& TtexFile() {
    static std::vector<uint8_t> file = [] {
        Start();
        ImgBits image = ImgMemAlloc(GR_FORMAT_DXT5, {SIDE, SIDE}, 1, 0);
        const uint8_t* s[1] = {reinterpret_cast<const uint8_t*>(Card().data())};
        // The blit encodes the card to DXT5. It reads the card itself and not the opaque set, so
        // the file keeps the card's alpha.
        ImgBltImage(image, GR_FORMAT_DXT5, nullptr, s, GR_FORMAT_ARGB_8888, nullptr, {SIDE, SIDE}, 1, 0, nullptr);
        TArray<uint8_t> out;
        ImgTtexWrite(image, GR_FORMAT_DXT5, SIDE, SIDE, 1, &out, TARGET_PLATFORM_WIN32, 0);
        ImgMemFree(image);
        return std::vector<uint8_t>(out.begin(), out.end());
    }();
    return file;
}

// The TTEX level decode through the resumable decoder, into the image.
void TtexDecodeOwn(const std::vector<uint8_t>& file, ImgBits image) {
    // The caller owns the image and reuses it between runs, so no allocation of texels is timed.
    // It must hold the one DXT5 level of the file.
    ImgDecoder d;
    d.in = file.data();
    d.inAvail = static_cast<uint32_t>(file.size());
    d.fileSize = d.inAvail;
    d.platform = TARGET_PLATFORM_WIN32;
    ImgDecodeInit(&d);
    uint32_t r;
    while ((r = ImgDecode(&d)) != IMG_DECODE_DONE && r != IMG_DECODE_ERROR) {
        // The destination is handed over at the header result, before the loop asks for more
        // decoding.
        if (r == IMG_DECODE_HEADER)
            d.bits = image;
    }
    ImgDecodeFree(&d);
}

// The work the format forces, written plainly for this one file (a DXT5
// level with its whole input at hand, no resuming, no checks): the two run
// passes that apply to DXT5 read bit by bit (constant-alpha runs with two-bit
// classes, constant-colour runs), a plain walk over the blocks each pass
// steps over, then the raw alpha halves, colour endpoints and colour indices
// of the blocks left, each into its place in the block.
class CTtexFloorBits {
public:
    explicit CTtexFloorBits(const uint8_t* p) : m_p(p) {}
    // Returns the next n bits, first bit highest. n must be 1 to 32, as n = 0 would shift by 64. A
    // refill happens with fewer than n bits left, so m_count is at most 31 and the new word fits
    // below them. With 3 bits left and n = 8, the word is shifted by 29 to sit right under those
    // 3, the count goes to 35, and 27 remain.
    uint32_t Read(unsigned n) {
        if (m_count < n) {
            uint32_t word;
            std::memcpy(&word, m_p, 4);
            m_p += 4;
            m_bits |= static_cast<uint64_t>(word) << (32 - m_count);
            m_count += 32;
        }
        const uint32_t v = static_cast<uint32_t>(m_bits >> (64 - n));
        m_bits <<= n;
        m_count -= n;
        return v;
    }
    // The raw bytes start after the word the last bit came from.
    const uint8_t* Rest() const { return m_p - (m_count >= 32 ? 4 : 0); }

private:
    const uint8_t* m_p;
    // Unread bits sit at the top with the next one highest, and the bits below them are zero,
    // which is why a refill can simply OR the new word in.
    uint64_t m_bits = 0;
    unsigned m_count = 0;
};

// Fills out with all 4096 blocks, 65,536 bytes. Both run passes read from one bit stream and the
// raw halves follow it, so the steps must stay in this order.
void TtexDecodeFloor(const uint8_t* file, uint8_t* out) {
    constexpr uint32_t BLOCKS = (SIDE / 4) * (SIDE / 4);
    uint32_t flags;
    // The level's flags word is at byte 16, and the bit stream starts right after it at byte 20.
    std::memcpy(&flags, file + 16, 4);
    // One bit per block. Alpha and colour halves are tracked apart, as a block may have one set by
    // a run and the other stored raw.
    uint32_t alphaDone[BLOCKS / 32] = {}, done[BLOCKS / 32] = {};
    auto marked = [](const uint32_t* mask, uint32_t i) { return (mask[i / 32] >> (i % 32)) & 1; };
    CTtexFloorBits bits(file + 20);
    // The code 1 is a run of one and 01 a run of 18. Otherwise 00 is followed by four bits v for a
    // run of 17 - v, from 2 to 17; 00 0101 means 12.
    auto runLength = [&bits] {
        if (bits.Read(1))
            return 1u;
        if (bits.Read(1))
            return 18u;
        return 17 - bits.Read(4);
    };
    if (flags & TTEX_LEVEL_ALPHA8) {
        const uint32_t alpha = bits.Read(8);
        for (uint32_t i = 0;;) {
            // Run lengths count unmarked blocks, so marked ones are stepped over here and again
            // inside the run.
            while (i < BLOCKS && marked(alphaDone, i))
                ++i;
            if (i >= BLOCKS)
                break;
            const uint32_t length = runLength();
            // Class 0 leaves the run's alpha halves to the raw data, 10 makes them fully
            // transparent, and 11 gives them the level's constant alpha.
            uint32_t c = bits.Read(1);
            if (c)
                c = 1 + bits.Read(1);
            for (uint32_t k = 0; k < length; ++k, ++i) {
                while (marked(alphaDone, i))
                    ++i;
                if (!c)
                    continue;
                uint8_t* half = out + size_t{i} * 16;
                // Two endpoint bytes, then six bytes of indices. Zero indices all select the first
                // endpoint, so setting the endpoints is enough to give the whole block one alpha;
                // left at zero they make it transparent.
                std::memset(half, 0, 8);
                if (c == 2)
                    half[0] = half[1] = static_cast<uint8_t>(alpha);
                // Marked halves are absent from the raw data, and the copy loop below skips them.
                alphaDone[i / 32] |= 1u << (i % 32);
            }
        }
    }
    if (flags & TTEX_LEVEL_COLOR) {
        uint8_t solid[8];
        // The solid colour is encoded once and its eight bytes copied to each block that uses it.
        // The stream holds 24 bits of colour, so full alpha is added on top.
        ImgDxtEncodeSolidColorBlock(solid, 0xff000000u | bits.Read(24), false);
        for (uint32_t i = 0;;) {
            while (i < BLOCKS && marked(done, i))
                ++i;
            if (i >= BLOCKS)
                break;
            const uint32_t length = runLength();
            // One bit is enough here: a colour half is either the solid block or stored raw.
            const uint32_t c = bits.Read(1);
            for (uint32_t k = 0; k < length; ++k, ++i) {
                while (marked(done, i))
                    ++i;
                if (!c)
                    continue;
                std::memcpy(out + size_t{i} * 16 + 8, solid, 8);
                done[i / 32] |= 1u << (i % 32);
            }
        }
    }
    // Bits left over in the last word are passed by, and the raw data starts with the next word.
    const uint8_t* in = bits.Rest();
    for (uint32_t i = 0; i < BLOCKS; ++i) {
        if (!marked(alphaDone, i)) {
            std::memcpy(out + size_t{i} * 16, in, 8);
            in += 8;
        }
    }
    // The file stores the endpoints of all remaining blocks first and their indices after, so
    // there are two walks with one input pointer. For block 3 they write at bytes 56 and 60 of the
    // output.
    for (unsigned offset = 8; offset <= 12; offset += 4) {
        for (uint32_t i = 0; i < BLOCKS; ++i) {
            if (!marked(done, i)) {
                std::memcpy(out + size_t{i} * 16 + offset, in, 4);
                in += 4;
            }
        }
    }
}

enum TtexPeer { TTEX_OWN, TTEX_MEMCPY, TTEX_FLOOR };

template <TtexPeer Which>
void TtexBench(benchmark::State& state) {
    const auto& file = TtexFile();
    // Allocated once for the run, outside the timed loop.
    ImgBits image = ImgMemAlloc(GR_FORMAT_DXT5, {SIDE, SIDE}, 1, 0);
    const size_t levelBytes = ImgCalcFormatLevelSize(GR_FORMAT_DXT5, {SIDE, SIDE}, 0);
    std::vector<uint8_t> copy(levelBytes);
    if (Which == TTEX_FLOOR) {
        // The floor must make the level the decoder makes.
        TtexDecodeOwn(file, image);
        TtexDecodeFloor(file.data(), copy.data());
        // Compares all 65,536 bytes before timing starts, so a floor that skipped work or went
        // wrong is reported and never measured.
        if (std::memcmp(copy.data(), image[0], levelBytes) != 0) {
            state.SkipWithError("the floor decodes another level");
            ImgMemFree(image);
            return;
        }
    }
    for (auto _ : state) {
        if (Which == TTEX_OWN)
            TtexDecodeOwn(file, image);
        else if (Which == TTEX_MEMCPY)
            std::memcpy(copy.data(), file.data(), levelBytes < file.size() ? levelBytes : file.size());
        else
            TtexDecodeFloor(file.data(), copy.data());
        benchmark::DoNotOptimize(image[0]);
        benchmark::DoNotOptimize(copy.data());
    }
    ImgMemFree(image);
    // All three count the bytes of the decoded level, even where the memcpy moved fewer, so their
    // rates share one unit.
    state.SetBytesProcessed(static_cast<int64_t>(levelBytes) * state.iterations());
}

}  // namespace

// The library's encoder is registered again for each peer, so that every Peer entry has a Vl entry
// of the same name from the same run to be divided by.
BENCHMARK(EncodeBench<ENC_VL, false>)->Name("Img/EncodeDxt1/Vl");
BENCHMARK(EncodeBench<ENC_STB, false>)->Name("Img/EncodeDxt1/Peer");
BENCHMARK(EncodeBench<ENC_VL, false>)->Name("Img/EncodeDxt1Squish/Vl");
BENCHMARK(EncodeBench<ENC_SQUISH, false>)->Name("Img/EncodeDxt1Squish/Peer");
BENCHMARK(EncodeBench<ENC_VL, false>)->Name("Img/EncodeDxt1SquishRange/Vl");
BENCHMARK(EncodeBench<ENC_SQUISH_RANGE, false>)->Name("Img/EncodeDxt1SquishRange/Peer");
BENCHMARK(EncodeBench<ENC_VL, false>)->Name("Img/EncodeDxt1Floor/Vl");
BENCHMARK(EncodeBench<ENC_PLAIN, false>)->Name("Img/EncodeDxt1Floor/Peer");
BENCHMARK(EncodeBench<ENC_VL, true>)->Name("Img/EncodeDxt5/Vl");
BENCHMARK(EncodeBench<ENC_STB, true>)->Name("Img/EncodeDxt5/Peer");
BENCHMARK(EncodeBench<ENC_VL, true>)->Name("Img/EncodeDxt5Squish/Vl");
BENCHMARK(EncodeBench<ENC_SQUISH, true>)->Name("Img/EncodeDxt5Squish/Peer");
BENCHMARK(EncodeBench<ENC_VL, true>)->Name("Img/EncodeDxt5SquishRange/Vl");
BENCHMARK(EncodeBench<ENC_SQUISH_RANGE, true>)->Name("Img/EncodeDxt5SquishRange/Peer");
BENCHMARK(EncodeBench<ENC_VL, true>)->Name("Img/EncodeDxt5Floor/Vl");
BENCHMARK(EncodeBench<ENC_PLAIN, true>)->Name("Img/EncodeDxt5Floor/Peer");
BENCHMARK(DecodeBench<true, false>)->Name("Img/DecodeDxt1/Vl");
BENCHMARK(DecodeBench<false, false>)->Name("Img/DecodeDxt1/Peer");
BENCHMARK(DecodeBench<true, true>)->Name("Img/DecodeDxt5/Vl");
BENCHMARK(DecodeBench<false, true>)->Name("Img/DecodeDxt5/Peer");
BENCHMARK(CopyBench<true>)->Name("Img/BlitSameFormat/Vl");
BENCHMARK(CopyBench<false>)->Name("Img/BlitSameFormat/Peer");
BENCHMARK(To565Bench<true>)->Name("Img/BlitArgbTo565/Vl");
BENCHMARK(To565Bench<false>)->Name("Img/BlitArgbTo565/Peer");
BENCHMARK(MipBench<true>)->Name("Img/MipArgbLevel/Vl");
BENCHMARK(MipBench<false>)->Name("Img/MipArgbLevel/Peer");
BENCHMARK(TtexBench<TTEX_OWN>)->Name("Img/TtexDxt5Level/Vl");
BENCHMARK(TtexBench<TTEX_MEMCPY>)->Name("Img/TtexDxt5Level/Peer");
// The decoder is timed a second time here, as the partner of the floor and not of the memcpy.
BENCHMARK(TtexBench<TTEX_OWN>)->Name("Img/TtexDxt5LevelVsFloor/Vl");
BENCHMARK(TtexBench<TTEX_FLOOR>)->Name("Img/TtexDxt5LevelVsFloor/Peer");
