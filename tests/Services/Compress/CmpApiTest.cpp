#include "Services/Compress/CmpApi.h"
#include "Services/Compress/CmpCodes.h"
#include "Services/Compress/CmpDict.h"
#include "Services/Compress/CmpDict2.h"
#include "Services/Compress/CmpIo.h"
#include "tests/Services/Compress/CmpTestStream.h"
#include "tests/Support/CmpCorpus.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes s_worked = {0x06, 0x14, 0x01, 0x02, 0x08, 0x21, 0x84, 0xd0, 0x21, 0x84, 0x10, 0x42, 0x84, 0x10, 0x42, 0x08,
                        0x6d, 0x90, 0x08, 0x21, 0x84, 0x10, 0x42, 0x08, 0x24, 0x42, 0x08, 0x21, 0x80, 0x42, 0x06, 0x00};

bool Decompress(const Bytes& packed, size_t outputBytes, Bytes* out, const Bytes* old = nullptr) {
    out->assign(outputBytes, 0);
    // Exact-size copies of the inputs, so that any read past them is a read past a heap block.
    std::unique_ptr<uint8_t[]> in(new uint8_t[packed.size()]);
    std::copy(packed.begin(), packed.end(), in.get());
    return CmpDecompress(out->data(), static_cast<uint32_t>(outputBytes), in.get(),
                         static_cast<uint32_t>(packed.size()), old ? old->data() : nullptr,
                         old ? static_cast<uint32_t>(old->size()) : 0);
}

// Plain stream header: method 0, M = 2.
CmpTestStream PlainHeader() {
    CmpTestStream s;
    s.Bits(CMP_METHOD_PLAIN, 4).Bits(2, 4);
    return s;
}

// Delta stream header: method 1, M = 2, O = 5.
CmpTestStream DeltaHeader() {
    CmpTestStream s;
    s.Bits(CMP_METHOD_DELTA, 4).Bits(2, 4).Bits(5, 4);
    return s;
}

}  // namespace

TEST(CmpApi, WorkedExampleEncodesAndDecodesExactly) {
    const Bytes src(64, 0x61);
    EXPECT_EQ(CmpTestCompress(src), s_worked);
    Bytes out;
    ASSERT_TRUE(Decompress(s_worked, 64, &out));
    EXPECT_EQ(out, src);
    // With 100 bytes of output the zero padding decodes as a further match of 59
    // bytes, which does not fit.
    EXPECT_FALSE(Decompress(s_worked, 100, &out));
    // Below the stream's own size the API refuses the call as misuse; the decoder
    // itself finds that the match would run past a 10-byte output.
    CCmpBitReader reader(s_worked.data(), s_worked.size());
    EXPECT_EQ(reader.Read(4), CMP_METHOD_PLAIN);
    uint8_t small[10];
    EXPECT_FALSE(CmpDictDecompress(reader, small, sizeof(small)));
}

TEST(CmpApi, StoredForms) {
    Bytes out;
    EXPECT_TRUE(CmpTestCompress(Bytes()).empty());
    EXPECT_TRUE(Decompress(Bytes(), 0, &out));

    // Data that does not shrink by 4 bytes is stored unchanged.
    for (size_t n : {1u, 7u, 8u, 12u, 1000u}) {
        const Bytes random = CmpTestRandom(n, static_cast<uint32_t>(n));
        EXPECT_EQ(CmpTestCompress(random), random) << n;
    }
    // Equal sizes mean a stored copy even when the bytes look like a stream.
    ASSERT_TRUE(Decompress(s_worked, s_worked.size(), &out));
    EXPECT_EQ(out, s_worked);
}

TEST(CmpApi, RoundTripsGeneratedCorpus) {
    struct Case {
        const char* name;
        Bytes data;
    };
    const Case cases[] = {
        {"tiny text", CmpTestText(9)},
        {"short text", CmpTestText(300)},
        {"text", CmpTestText(20000)},
        {"text across blocks", CmpTestText(400000, 5)},
        {"repetitive", CmpTestRepetitive(150000)},
        {"one byte value", Bytes(100000, 0xAB)},
        {"random", CmpTestRandom(70000)},
        {"text then random", [] {
             Bytes b = CmpTestText(50000);
             const Bytes r = CmpTestRandom(50000);
             b.insert(b.end(), r.begin(), r.end());
             return b;
         }()},
        {"large", CmpTestText(3 << 20, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t usedOld = 7;
        const Bytes packed = CmpTestCompress(c.data, nullptr, &usedOld);
        EXPECT_EQ(usedOld, 0u);
        ASSERT_LE(packed.size(), c.data.size());
        if (packed.size() < c.data.size()) {
            EXPECT_LE(packed.size() + 4, c.data.size());
            EXPECT_EQ(packed.size() % 4, 0u);
        }
        Bytes out;
        ASSERT_TRUE(Decompress(packed, c.data.size(), &out));
        EXPECT_TRUE(out == c.data);
    }
    EXPECT_LT(CmpTestCompress(CmpTestText(20000)).size(), 20000u / 3);
}

TEST(CmpApi, DeltaPatchesRoundTrip) {
    struct Case {
        const char* name;
        Bytes old;
        unsigned edits;
    };
    const Case cases[] = {
        {"small", CmpTestText(400), 3},
        {"medium", CmpTestText(100000, 2), 40},
        {"random old", CmpTestRandom(60000), 20},
        {"old above 1 MiB", CmpTestText(1200000, 4), 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes now = CmpTestEdit(c.old, c.edits);
        uint32_t usedOld = 0;
        const Bytes patch = CmpTestCompress(now, &c.old, &usedOld);
        EXPECT_EQ(usedOld, 1u);
        Bytes out;
        ASSERT_TRUE(Decompress(patch, now.size(), &out, &c.old));
        EXPECT_TRUE(out == now);
        // The patch is far smaller than the new version compressed on its own.
        EXPECT_LT(patch.size() * 2, CmpTestCompress(now).size());
        // Without its old source the patch fails at its first old-source match.
        EXPECT_FALSE(Decompress(patch, now.size(), &out));
    }
}

TEST(CmpApi, OldSourceOutsideFactorTwoGivesPlainStream) {
    const Bytes old = CmpTestText(1000);
    const Bytes now = CmpTestText(2500);
    uint32_t usedOld = 1;
    const Bytes packed = CmpTestCompress(now, &old, &usedOld);
    EXPECT_EQ(usedOld, 0u);
    Bytes out;
    ASSERT_TRUE(Decompress(packed, now.size(), &out));
    EXPECT_EQ(out, now);
}

TEST(CmpApi, LongestMatchAtDistanceZeroRepeatsOneByte) {
    CmpTestStream s = PlainHeader();
    const unsigned lit = s.Table(CmpTestStream::Lengths({{'x', 1}, {CMP_LITERALS + 28, 1}}));
    const unsigned dist = s.Table({0});  // one symbol: zero-bit code
    s.Bits(0, 4).Sym(lit, 'x').Sym(lit, CMP_LITERALS + 28).Sym(dist, 0);
    Bytes out;
    ASSERT_TRUE(Decompress(s.Finish(), 259, &out));
    EXPECT_EQ(out, Bytes(259, 'x'));
}

// Both decoders copy matches with CmpCopyBack, which takes word-sized steps
// where it can: for every distance near and below the step, and lengths
// around it, the result is the byte-at-a-time copy's, and no byte before the
// source or after the match changes.
TEST(CmpApi, MatchCopyRepeatsEveryShortPeriodExactly) {
    for (size_t distance = 1; distance <= 20; ++distance) {
        for (size_t n = 0; n <= 40; ++n) {
            Bytes got(8 + distance + n + 8);
            for (size_t i = 0; i < got.size(); ++i)
                got[i] = static_cast<uint8_t>(i * 37 + 11);
            Bytes want = got;
            uint8_t* at = want.data() + 8 + distance;
            for (size_t i = 0; i < n; ++i)
                at[i] = at[i - distance];
            CmpCopyBack(got.data() + 8 + distance, distance, n);
            ASSERT_EQ(got, want) << "distance " << distance << ", " << n << " bytes";
        }
    }
}

TEST(CmpApi, DeltaStreamWithoutOldMatchesNeedsNoOldSource) {
    CmpTestStream s = DeltaHeader();
    const unsigned lit = s.Table(CmpTestStream::Lengths({{'a', 1}, {'b', 1}}));
    s.Table({});
    s.Table({});
    s.Bits(0, 4);
    Bytes expected;
    for (int i = 0; i < 64; ++i) {
        expected.push_back(i % 3 ? 'a' : 'b');
        s.Sym(lit, expected.back());
    }
    Bytes out;
    ASSERT_TRUE(Decompress(s.Finish(), expected.size(), &out));
    EXPECT_EQ(out, expected);
}

// An old-source match 261 bytes from the previous one keeps the prediction with
// it; 262 bytes away the prediction only advances by the match length.
TEST(CmpApi, OldSourcePredictionFollowsNearMatchesOnly) {
    const Bytes old = CmpTestRandom(4096);
    constexpr size_t L = MAX_LENGTH_OLD;  // every match: length code 28, 261 bytes
    for (const uint32_t gap : {261u, 262u}) {
        SCOPED_TRACE(gap);
        CmpTestStream s = DeltaHeader();
        const unsigned lit = s.Table(std::vector<uint8_t>(CMP_LITLEN_PLAIN + 28 + 1, 0));  // zero-bit code
        s.Table({});
        // Delta symbols 1 (zero) and 38 (768 + 8 extra bits, positive).
        const unsigned delta = s.Table(CmpTestStream::Lengths({{1, 1}, {38, 1}}));
        s.Bits(0, 4);
        // P = 1000, far from the start: predicted becomes 0 + L = 261.
        s.Sym(lit, CMP_LITLEN_PLAIN + 28).Sym(delta, 38).Bits(1000 - 768, 8);
        // P = 1000 + gap, sent as a delta from 261.
        s.Sym(lit, CMP_LITLEN_PLAIN + 28).Sym(delta, 38).Bits(1000 + gap - 261 - 768, 8);
        // Delta 0: copies from wherever the prediction now stands.
        s.Sym(lit, CMP_LITLEN_PLAIN + 28).Sym(delta, 1);
        Bytes out;
        ASSERT_TRUE(Decompress(s.Finish(), 3 * L, &out, &old));
        const size_t third = gap == 261 ? 1000 + gap + L : 2 * L;
        auto part = [&](size_t i) { return Bytes(out.begin() + i * L, out.begin() + (i + 1) * L); };
        auto oldAt = [&](size_t p) { return Bytes(old.begin() + p, old.begin() + p + L); };
        EXPECT_EQ(part(0), oldAt(1000));
        EXPECT_EQ(part(1), oldAt(1000 + gap));
        EXPECT_EQ(part(2), oldAt(third));
    }
}

TEST(CmpApi, CraftedBadStreamsFailCleanly) {
    const Bytes old(64, 1);
    struct Case {
        const char* name;
        Bytes stream;
        size_t outputBytes;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, CmpTestStream& s, size_t outputBytes) {
        Bytes b = s.Finish();
        b.resize(std::max(b.size(), outputBytes / 2));  // coded, not stored: below the output size
        b.resize(b.size() & ~size_t(3));
        cases.push_back({name, b, outputBytes});
    };
    {
        CmpTestStream s;
        s.Bits(2, 4).Bits(2, 4);
        add("method 2", s, 64);
    }
    {
        CmpTestStream s = PlainHeader();
        s.Bits(3, 16).Item(7, 4);
        add("run past symbol 0", s, 64);
    }
    {
        CmpTestStream s = PlainHeader();
        s.Table({1, 1, 1});
        add("oversubscribed lengths", s, 64);
    }
    {
        CmpTestStream s = PlainHeader();
        const unsigned lit = s.Table(CmpTestStream::Lengths({{'a', 1}, {CMP_LITLEN_PLAIN, 1}}));
        s.Table({0});
        s.Bits(0, 4).Sym(lit, 'a').Sym(lit, CMP_LITLEN_PLAIN);
        add("literal/length symbol 285 in a plain stream", s, 64);
    }
    {
        CmpTestStream s = DeltaHeader();
        const unsigned lit = s.Table(CmpTestStream::Lengths({{'a', 1}, {CMP_LITLEN_DELTA, 1}}));
        s.Table({});
        s.Table({});
        s.Bits(0, 4).Sym(lit, 'a').Sym(lit, CMP_LITLEN_DELTA);
        add("literal/length symbol 314 in a delta stream", s, 64);
    }
    {
        CmpTestStream s = PlainHeader();
        const unsigned lit = s.Table(CmpTestStream::Lengths({{'a', 1}, {CMP_LITERALS, 1}}));
        const unsigned dist = s.Table(CmpTestStream::Lengths({{0, 1}, {32, 1}}));
        s.Bits(0, 4).Sym(lit, 'a').Sym(lit, CMP_LITERALS).Sym(dist, 32);
        add("distance code 32", s, 64);
    }
    {
        CmpTestStream s = DeltaHeader();
        const unsigned lit = s.Table(std::vector<uint8_t>(CMP_LITLEN_PLAIN + 1, 0));
        s.Table({});
        const unsigned delta = s.Table(CmpTestStream::Lengths({{1, 1}, {124, 1}}));
        s.Bits(0, 4).Sym(lit, CMP_LITLEN_PLAIN).Sym(delta, 124);
        add("delta symbol 124", s, 64);
    }
    {
        CmpTestStream s = PlainHeader();
        s.Table(CmpTestStream::Lengths({{'a', 2}}));  // code 11 only: 00 matches nothing
        s.Table({});
        s.Bits(0, 4).Bits(0, 2);
        add("bits that match no code", s, 64);
    }
    {
        CmpTestStream s = PlainHeader();
        const unsigned lit = s.Table(CmpTestStream::Lengths({{'a', 1}, {CMP_LITERALS, 1}}));
        const unsigned dist = s.Table(CmpTestStream::Lengths({{4, 1}, {5, 1}}));
        s.Bits(0, 4).Sym(lit, 'a').Sym(lit, CMP_LITERALS).Sym(dist, 4).Bits(0, 1);
        add("distance before the first byte", s, 64);
    }
    {
        CmpTestStream s = PlainHeader();
        const unsigned lit = s.Table(CmpTestStream::Lengths({{'a', 1}, {CMP_LITERALS + 28, 1}}));
        s.Table({0});
        s.Bits(0, 4).Sym(lit, 'a').Sym(lit, CMP_LITERALS + 28);
        add("match past the end of the output", s, 64);
    }
    {
        // P = predicted + v = 0 - 6: before the old source. With 32-bit
        // arithmetic P + L wraps to 0 and would pass a bound check.
        CmpTestStream s = DeltaHeader();
        const unsigned lit = s.Table(std::vector<uint8_t>(CMP_LITLEN_PLAIN + 1, 0));
        s.Table({});
        const unsigned delta = s.Table(CmpTestStream::Lengths({{5, 1}, {11, 1}}));  // 11: -(6 + 1 extra bit)
        s.Bits(0, 4).Sym(lit, CMP_LITLEN_PLAIN).Sym(delta, 11).Bits(0, 1);
        add("old-source position below zero", s, 64);
    }
    {
        CmpTestStream s = DeltaHeader();
        const unsigned lit = s.Table(std::vector<uint8_t>(CMP_LITLEN_PLAIN + 1, 0));
        s.Table({});
        const unsigned delta = s.Table(CmpTestStream::Lengths({{22, 1}, {23, 1}}));  // 22: +(48 + 4 extra bits)
        s.Bits(0, 4).Sym(lit, CMP_LITLEN_PLAIN).Sym(delta, 22).Bits(11, 4);  // P = 59, and 59 + 6 > 64
        add("old-source match past the old end", s, 64);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.stream.size(), c.outputBytes);
        Bytes out;
        EXPECT_FALSE(Decompress(c.stream, c.outputBytes, &out, &old));
    }
}

namespace {

// The streaming decoder over the whole stream at once; its output when it
// finished the content.
bool Dict2DecodeAll(const Bytes& stream, size_t total, Bytes* out) {
    auto state = std::make_unique<CmpDict2State>();
    state->totalUncompressedSize = static_cast<uint32_t>(total);
    CmpDict2Reset(state.get());
    out->assign(total, 0);
    state->input = stream.data();
    state->inputBytes = static_cast<uint32_t>(stream.size());
    state->output = out->data();
    state->outputAvail = static_cast<uint32_t>(total);
    return CmpDict2Decode(state.get(), true) && CmpDict2IsDone(state.get());
}

// What a damaged stream gives: a failure comes with its log line naming the
// method, and nothing is logged on success; an unknown method always fails.
// A plain stream is also given to the streaming decoder, which refuses more
// (input left over after the content, matches beyond its history): what it
// accepts the one-shot decoder accepts too, with the same content.
void ExpectHandled(const Bytes& stream, size_t outputBytes, const Bytes* old, unsigned* failures) {
    CLogCapture log;
    Bytes out;
    const bool ok = Decompress(stream, outputBytes, &out, old);
    const std::vector<std::string> lines = CLogCapture::Take();
    const unsigned method = stream.size() >= 4 ? stream[3] >> 4 : CMP_METHOD_PLAIN;
    const std::string failure = "Error:CmpDecompress(): corrupt data, Method = " + std::to_string(method) + " ";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), failure), ok ? 0 : 1);
    const auto isError = [](const std::string& line) { return line.rfind("Error:", 0) == 0; };
    EXPECT_TRUE(!ok || std::none_of(lines.begin(), lines.end(), isError));
    EXPECT_FALSE(ok && method > CMP_METHOD_DELTA);
    *failures += ok ? 0 : 1;
    Bytes streamed;
    if (method == CMP_METHOD_PLAIN && Dict2DecodeAll(stream, outputBytes, &streamed)) {
        EXPECT_TRUE(ok);
        EXPECT_TRUE(streamed == out);
    }
}

}  // namespace

TEST(CmpApi, FlippedBitsTruncationAndGarbageAreHandled) {
    const Bytes data = CmpTestText(30000, 21);
    const Bytes packed = CmpTestCompress(data);
    ASSERT_LT(packed.size(), data.size());
    unsigned failures = 0;
    uint32_t s = 99;
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        Bytes bad = packed;
        const size_t bit = CmpTestRand(s) % (bad.size() * 8);
        bad[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        ExpectHandled(bad, data.size(), nullptr, &failures);
        // Truncated streams read zeros past their end.
        const Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(CmpTestRand(s) % packed.size()));
        ExpectHandled(cut, data.size(), nullptr, &failures);
    }
    // Most damage shows: text compressed this far leaves few bits that
    // decode to the same content or to content of the same length.
    EXPECT_GT(failures, 300u) << failures;

    // Every method bit flipped: a delta stream without its old source, or
    // no method at all.
    for (unsigned bit = 4; bit < 8; ++bit) {
        Bytes bad = packed;
        bad[3] ^= static_cast<uint8_t>(1u << bit);
        Bytes out;
        CLogCapture log;
        EXPECT_FALSE(Decompress(bad, data.size(), &out)) << bit;
    }

    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        const Bytes garbage = CmpTestRandom(1 + CmpTestRand(s) % 200, s);
        ExpectHandled(garbage, garbage.size() + 1 + CmpTestRand(s) % 5000, &data, &failures);
    }
}

// The most a stream can expand: blocks whose only symbol is the longest match
// at a zero-bit code. Such a stream is valid, so the bound on what a
// container may claim for a buffer must hold it; a claim past the bound is
// refused before a byte is decoded.
TEST(CmpApi, ClaimsPastWhatTheBytesCanHoldAreRefused) {
    CmpTestStream s = PlainHeader();
    const unsigned lit = s.Table(CmpTestStream::Lengths({{'x', 1}, {CMP_LITERALS + 28, 1}}));
    const unsigned dist = s.Table({0});
    s.Bits(0, 4).Sym(lit, 'x');
    for (unsigned i = 1; i < CMP_BLOCK_UNIT; ++i)
        s.Sym(lit, CMP_LITERALS + 28).Sym(dist, 0);
    size_t content = 1 + size_t{CMP_BLOCK_UNIT - 1} * MAX_LENGTH;
    for (int block = 0; block < 3; ++block) {
        s.Table(std::vector<uint8_t>(CMP_LITERALS + 29, 0));  // symbol 284 alone, no bits
        s.Table({0});
        s.Bits(15, 4);
        content += size_t{CMP_BLOCK_MAX_SYMBOLS} * MAX_LENGTH;
    }
    Bytes stream = s.Finish();
    stream.resize((stream.size() + 3) & ~size_t(3));
    const uint32_t bytes = static_cast<uint32_t>(stream.size());
    Bytes out;
    ASSERT_TRUE(Decompress(stream, content, &out));
    EXPECT_EQ(out, Bytes(content, 'x'));
    EXPECT_GE(CmpMaxContentBytes(bytes), content);
    // What the encoder itself makes of long runs lies within the bound too.
    const Bytes zeros(8u << 20, 0);
    Bytes packed(zeros.size());
    uint32_t packedBytes = 0;
    CmpCompress(packed.data(), &packedBytes, zeros.data(), static_cast<uint32_t>(zeros.size()), nullptr, 0, 0);
    EXPECT_GE(CmpMaxContentBytes(packedBytes), zeros.size());

    // A claim past the bound: refused, the output untouched.
    CLogCapture log;
    const uint32_t claim = static_cast<uint32_t>(CmpMaxContentBytes(4) + 1);
    std::vector<uint8_t> big(claim, 0xee);
    EXPECT_FALSE(CmpDecompress(big.data(), claim, stream.data(), 4, nullptr, 0));
    EXPECT_EQ(big[0], 0xee);
    EXPECT_EQ(CmpMaxContentBytes(4), uint64_t{CMP_BLOCK_MAX_SYMBOLS} * MAX_LENGTH_OLD);
    EXPECT_EQ(CmpMaxContentBytes(16), uint64_t{4} * CMP_BLOCK_MAX_SYMBOLS * MAX_LENGTH_OLD);
}
