#include "Services/Compress/CmpApi.h"
#include "Services/Compress/CmpCodes.h"
#include "Services/Compress/CmpDict2.h"
#include "tests/Services/Compress/CmpTestStream.h"
#include "tests/Support/CmpCorpus.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Dict2Result {
    bool ok = true;
    bool done = false;
    Bytes out;
};

// Feeds the stream in pieces of inPiece bytes (final with the last) and takes
// the content through output windows of outWindow bytes.
Dict2Result Dict2Decode(const Bytes& stream, uint32_t total, size_t inPiece, size_t outWindow) {
    auto state = std::make_unique<CmpDict2State>();
    state->totalUncompressedSize = total;
    CmpDict2Reset(state.get());
    Dict2Result r;
    Bytes window(outWindow);
    size_t inPos = 0;
    state->inputBytes = 0;
    state->input = nullptr;
    for (int guard = 0; guard < 50000000; ++guard) {
        if (!state->inputBytes && inPos < stream.size()) {
            const size_t n = std::min(inPiece, stream.size() - inPos);
            state->input = stream.data() + inPos;
            state->inputBytes = static_cast<uint32_t>(n);
            inPos += n;
        }
        const bool final = inPos == stream.size();
        state->output = window.data();
        state->outputAvail = static_cast<uint32_t>(window.size());
        const uint32_t inBefore = state->inputBytes;
        r.ok = CmpDict2Decode(state.get(), final);
        r.out.insert(r.out.end(), window.data(), state->output);
        if (!r.ok || CmpDict2IsDone(state.get()))
            break;
        // Nothing moved and nothing more to give: the stream cannot complete.
        if (final && state->outputAvail == window.size() && state->inputBytes == inBefore)
            break;
    }
    r.done = CmpDict2IsDone(state.get());
    return r;
}

}  // namespace

TEST(CmpDict2, TinyPiecesAndWindowsEqualOneShotDecoding) {
    struct Case {
        const char* name;
        Bytes data;
    };
    const Case cases[] = {
        {"64 bytes of one value", Bytes(64, 0x61)},
        {"text", CmpTestText(70000, 8)},
        {"repetitive", CmpTestRepetitive(90000)},
        {"text across blocks", CmpTestText(300000, 12)},
    };
    struct Feed {
        size_t inPiece;
        size_t outWindow;
    };
    const Feed feeds[] = {{1u << 30, 1u << 30}, {4, 65536}, {4, 1}, {65536, 1}, {12, 777}, {65532, 65536}};
    for (const Case& c : cases) {
        const Bytes packed = CmpTestCompress(c.data);
        ASSERT_LT(packed.size(), c.data.size());
        Bytes oneShot(c.data.size());
        ASSERT_TRUE(CmpDecompress(oneShot.data(), static_cast<uint32_t>(oneShot.size()), packed.data(),
                                  static_cast<uint32_t>(packed.size()), nullptr, 0));
        for (const Feed& f : feeds) {
            if (f.outWindow == 1 && c.data.size() > 100000)
                continue;  // a call per byte: the smaller cases cover it
            SCOPED_TRACE(testing::Message() << c.name << " in " << f.inPiece << " out " << f.outWindow);
            const Dict2Result r = Dict2Decode(packed, static_cast<uint32_t>(c.data.size()), f.inPiece,
                                              std::min(f.outWindow, c.data.size()));
            ASSERT_TRUE(r.ok);
            EXPECT_TRUE(r.done);
            EXPECT_TRUE(r.out == oneShot);
        }
    }
}

// `count` literals of 16 values, then one match of 258 bytes at a chosen
// distance value (its code and extra bits given), then `after` more literals,
// and the content it decodes to.
struct MatchCase {
    Bytes stream;
    Bytes expected;
};

MatchCase MatchAfterLiterals(size_t count, uint32_t distanceValue, unsigned code, unsigned extraBits,
                             size_t after = 0) {
    MatchCase m;
    m.expected = CmpTestRandom(count, static_cast<uint32_t>(count));
    for (auto& b : m.expected)
        b &= 15;
    Bytes tail = CmpTestRandom(after, static_cast<uint32_t>(after + 1));
    for (auto& b : tail)
        b &= 15;
    CmpTestStream s;
    s.Bits(0, 4).Bits(2, 4);
    std::vector<uint8_t> lengths(CMP_LITERALS + 28 + 1, 0);
    for (unsigned b = 0; b < 16; ++b)
        lengths[b] = 5;
    lengths[CMP_LITERALS + 28] = 5;  // length 258
    const unsigned lit = s.Table(lengths);
    std::vector<uint8_t> distLengths(code + 1, 0);
    distLengths[code] = 1;
    distLengths[0] = 1;
    const unsigned dist = s.Table(distLengths);
    s.Bits(15, 4);  // 65536 symbols; the content ends first
    for (const uint8_t b : m.expected)
        s.Sym(lit, b);
    s.Sym(lit, CMP_LITERALS + 28).Sym(dist, code).Bits(distanceValue - CmpDistanceBase(code), extraBits);
    for (const uint8_t b : tail)
        s.Sym(lit, b);
    m.stream = s.Finish();
    for (size_t i = 0; i < 258; ++i)
        m.expected.push_back(m.expected[m.expected.size() - distanceValue - 1]);
    m.expected.insert(m.expected.end(), tail.begin(), tail.end());
    return m;
}

TEST(CmpDict2, MatchFromTheFullHistoryAfterASuspension) {
    // Distance value 32767: code 29, base 24576, 13 extra bits.
    const MatchCase m = MatchAfterLiterals(32768, 32767, 29, 13);
    // The first window takes exactly the 32768 literals, so the match starts
    // at the ring's write position in the next call.
    const Dict2Result r = Dict2Decode(m.stream, static_cast<uint32_t>(m.expected.size()), 1u << 30, 32768);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.done);
    EXPECT_TRUE(r.out == m.expected);
}

TEST(CmpDict2, MatchesFromEarlierWindowsWithRoomToSpare) {
    // Windows of 1000 bytes keep the history ring filling from its start, so
    // content byte k sits at ring index k mod 32768. Each match lies inside a
    // window with room for all of it and input after it (600 more literals),
    // where the decoder takes whole symbols at once.
    struct Case {
        const char* name;
        size_t before;
        uint32_t distanceValue;
        unsigned code;
        unsigned extraBits;
    };
    const Case cases[] = {
        // 500 bytes into the window after content byte 40000; source 32668 to
        // 32925, across the ring's end back to its start.
        {"across the ring's wrap point", 40500, 7831, 25, 11},
        // Source 50 bytes before the window, then on into the window itself,
        // overlapping the match.
        {"from the ring into the window, overlapping", 40100, 149, 14, 6},
        // Source 100 bytes before the window, the rest well inside it.
        {"from the ring into the window", 40500, 599, 18, 8},
        // Source 6 bytes back inside the window: a repeating pattern.
        {"short repeat inside the window", 40500, 5, 4, 1},
        // Source the byte just before: a run.
        {"run of the previous byte", 40500, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(CmpDistanceCode(c.distanceValue), c.code);
        const MatchCase m = MatchAfterLiterals(c.before, c.distanceValue, c.code, c.extraBits, 600);
        const Dict2Result r = Dict2Decode(m.stream, static_cast<uint32_t>(m.expected.size()), 1u << 30, 1000);
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.done);
        EXPECT_TRUE(r.out == m.expected);
    }
}

TEST(CmpDict2, MatchBeyondTheHistoryFails) {
    // Distance value 32999 (code 30, 14 extra bits): valid for the one-shot
    // decoder, but further back than the 32768 bytes this decoder keeps.
    const MatchCase m = MatchAfterLiterals(33000, 32999, 30, 14);
    Bytes out(m.expected.size());
    ASSERT_TRUE(CmpDecompress(out.data(), static_cast<uint32_t>(out.size()), m.stream.data(),
                              static_cast<uint32_t>(m.stream.size()), nullptr, 0));
    EXPECT_EQ(out, m.expected);
    for (size_t window : {size_t(1) << 20, size_t(1000)}) {
        const Dict2Result r = Dict2Decode(m.stream, static_cast<uint32_t>(m.expected.size()), 1u << 30, window);
        EXPECT_FALSE(r.ok);
    }
}

TEST(CmpDict2, LeftoverOrDamagedInputFails) {
    const Bytes data = CmpTestText(5000, 3);
    Bytes packed = CmpTestCompress(data);
    ASSERT_TRUE(Dict2Decode(packed, 5000, 1u << 30, 1u << 20).ok);
    // 1 to 3 bytes left unused at the end.
    for (int extra = 1; extra <= 3; ++extra) {
        Bytes longer = packed;
        longer.resize(packed.size() + extra);
        EXPECT_FALSE(Dict2Decode(longer, 5000, 1u << 30, 1u << 20).ok) << extra;
    }
    // A distance before the first byte.
    CmpTestStream s;
    s.Bits(0, 4).Bits(2, 4);
    const unsigned lit = s.Table(CmpTestStream::Lengths({{'a', 1}, {CMP_LITERALS, 1}}));
    const unsigned dist = s.Table(CmpTestStream::Lengths({{4, 1}, {5, 1}}));
    s.Bits(0, 4).Sym(lit, 'a').Sym(lit, CMP_LITERALS).Sym(dist, 4).Bits(0, 1);
    EXPECT_FALSE(Dict2Decode(s.Finish(), 64, 4, 64).ok);
    // Flipped bits are handled without crashing.
    uint32_t seed = 17;
    for (int i = 0; i < 200; ++i) {
        Bytes bad = packed;
        const size_t bit = CmpTestRand(seed) % (bad.size() * 8);
        bad[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        Dict2Decode(bad, 5000, 8, 333);
    }
}
