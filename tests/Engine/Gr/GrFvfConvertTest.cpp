// Vertex conversion: the specialised converters against the general routine,
// defaults and GR_FVF_CONVERT_KEEP_DEST, encodings, group transforms and the
// refusal of group bytes past the caller's map.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrFvfConvert.h"
#include "tests/Support/TestAssertion.h"

namespace {

// Runs small vertex buffers through the converters and checks the resulting bytes. Bytes assembles
// source vertices field by field, Convert and Transform wrap ConvertFvf without and with group
// matrices, and At reads single fields back at byte offsets worked out by hand. Those offsets rest
// on the fixed component order: position, weights, group, normal, diffuse, tangent, bitangent,
// frame, texture sets. Where exact values matter little, RandomVertices supplies the data from a
// fixed seed.
class GrFvfConvertTest : public TestDataHome {};

constexpr uint32_t P = GR_FVF_POSITION;
constexpr uint32_t W = GR_FVF_WEIGHTS;
constexpr uint32_t I = GR_FVF_GROUP;
constexpr uint32_t N = GR_FVF_NORMAL;
constexpr uint32_t C = GR_FVF_DIFFUSE;
constexpr uint32_t T = GR_FVF_TANGENT;
constexpr uint32_t B = GR_FVF_BITANGENT;
constexpr uint32_t F = GR_FVF_TANGENT_FRAME;
constexpr uint32_t F11 = GR_FVF_TANGENT_FRAME_11_11_10;
// Each bit stands for one texture set, so 0x300 means two sets of two floats, 16 bytes, and
// 0x30000 below means two sets of two halves, 8 bytes.
constexpr uint32_t UV1 = 0x100;
constexpr uint32_t UV2 = 0x300;
constexpr uint32_t HALF2 = 0x30000;

// Vertex bytes written field by field.
struct Bytes {
    std::vector<uint8_t> b;
    // Appends the raw bytes of the value, so the argument's type decides the size: a float or 0u
    // adds four bytes, a uint16_t half two. No padding is ever inserted.
    template <class V>
    Bytes& Put(V value) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
        b.insert(b.end(), p, p + sizeof value);
        return *this;
    }
    Bytes& F3(float x, float y, float z) { return Put(x).Put(y).Put(z); }
    // The first argument goes into the lowest byte and so comes first in memory on a little-endian
    // machine, as the weight and group bytes are read.
    Bytes& U8(uint8_t a, uint8_t b1, uint8_t c, uint8_t d) { return Put(uint32_t(a | b1 << 8 | c << 16 | d << 24)); }
};

template <class V>
V At(const std::vector<uint8_t>& bytes, size_t offset) {
    // Copied rather than cast, since packed formats put fields at offsets such as 6 or 14 that are
    // not aligned for their type.
    V value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

Coord3f At3(const std::vector<uint8_t>& bytes, size_t offset) { return At<Coord3f>(bytes, offset); }

// A tolerance of 0 asks for equal values; tests use it where a component must be copied or
// defaulted rather than computed.
void ExpectNear3(const Coord3f& a, const Coord3f& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The scale stands on the diagonal and the translation in the fourth column, so Affine(2, 1, 0, 0)
// takes (1, 1, 1) to (3, 2, 2).
Matrix43 Affine(float scale, float tx, float ty, float tz) {
    Matrix43 m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = scale;
    m.m[0][3] = tx;
    m.m[1][3] = ty;
    m.m[2][3] = tz;
    return m;
}

// Finite, well-formed vertices of a format: group bytes below groups.
std::vector<uint8_t> RandomVertices(uint32_t fvf, uint32_t count, std::mt19937& rng, uint32_t groups) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto word = [&rng] { return static_cast<uint32_t>(rng()); };
    // The mask clears bit 10, the lowest exponent bit of a half, so the exponent can never be all
    // ones and no infinity or NaN arises.
    auto half = [&rng] { return static_cast<uint16_t>(rng() & 0xFBFF); };  // exponent below 31
    Bytes v;
    for (uint32_t i = 0; i < count; ++i) {
        if (fvf & P)
            v.F3(unit(rng) * 10, unit(rng) * 10, unit(rng) * 10);
        if (fvf & GR_FVF_POSITION_COMPRESSED)
            v.Put(half()).Put(half()).Put(half());
        // The second weight is often zero and the fourth about half the time, so that both used
        // and skipped influences occur.
        if (fvf & W)
            v.U8(uint8_t(rng()), uint8_t(rng() % 3 ? rng() : 0), uint8_t(rng()), uint8_t(rng() % 2 ? rng() : 0));
        // Group bytes stay below the size of the caller's map, because a conversion with matrices
        // refuses larger ones.
        if (fvf & I)
            v.U8(uint8_t(rng() % groups), uint8_t(rng() % groups), uint8_t(rng() % groups), uint8_t(rng() % groups));
        if (fvf & N)
            v.F3(unit(rng), unit(rng), unit(rng));
        if (fvf & GR_FVF_NORMAL_COMPRESSED)
            v.Put(word());
        if (fvf & C)
            v.Put(word());
        if (fvf & T)
            v.F3(unit(rng), unit(rng), unit(rng));
        if (fvf & B)
            v.F3(unit(rng), unit(rng), unit(rng));
        // The top byte is cleared because the 8-bit form uses only the lower three, and the
        // round-trip test expects the very same words back.
        if (fvf & (F | F11))
            v.Put(word() & 0xFFFFFF).Put(word() & 0xFFFFFF).Put(word() & 0xFFFFFF);
        for (unsigned s = 0; s < GR_FVF_TEXCOORD_COUNT(fvf); ++s)
            v.Put(unit(rng)).Put(unit(rng));
        for (unsigned s = 0; s < GR_FVF_TEXCOORD_COUNT_F16(fvf); ++s)
            v.Put(half()).Put(half());
    }
    // Catches a component written here with another size than the format's stride assumes.
    EXPECT_EQ(v.b.size(), size_t{count} * GrFvfCalcStride(fvf));
    return v.b;
}

// The destination starts filled with a known byte, so anything the converter leaves alone can be
// recognised afterwards. No map or matrices are passed, so nothing is transformed.
std::vector<uint8_t> Convert(uint32_t destFvf, const std::vector<uint8_t>& source, uint32_t sourceFvf,
                             uint32_t options = 0, uint8_t fill = 0xAB) {
    const uint32_t count = static_cast<uint32_t>(source.size() / GrFvfCalcStride(sourceFvf));
    std::vector<uint8_t> dest(size_t{count} * GrFvfCalcStride(destFvf), fill);
    EXPECT_TRUE(ConvertFvf(dest.data(), 0, destFvf, source.data(), sourceFvf, count, nullptr, 0, nullptr, false,
                           options));
    return dest;
}

std::vector<uint8_t> Transform(uint32_t destFvf, const std::vector<uint8_t>& source, uint32_t sourceFvf,
                               const std::vector<uint32_t>& map, const std::vector<Matrix43>& matrices,
                               uint32_t options = 0) {
    const uint32_t count = static_cast<uint32_t>(source.size() / GrFvfCalcStride(sourceFvf));
    std::vector<uint8_t> dest(size_t{count} * GrFvfCalcStride(destFvf), 0xAB);
    // A group byte g selects matrices[map[g]]. The map's size, not the number of matrices, is what
    // bounds the group bytes.
    EXPECT_TRUE(ConvertFvf(dest.data(), 0, destFvf, source.data(), sourceFvf, count, map.data(),
                           static_cast<uint32_t>(map.size()), matrices.data(), true, options));
    return dest;
}

}  // namespace

TEST_F(GrFvfConvertTest, EveryFastPathGivesTheGeneralRoutinesBytes) {
    const GrFvfFastPathKey* keys;
    const uint32_t count = GrFvfGetFastPathKeys(&keys);
    // Pins the size of the table, so adding or removing a specialised converter means changing
    // this number too.
    ASSERT_EQ(count, 52u);
    std::mt19937 rng(49);
    // The map is a permutation without a fixed point, so a converter that used the group byte
    // directly as matrix index would give other bytes.
    const std::vector<uint32_t> map = {2, 0, 3, 1};
    std::vector<Matrix43> matrices(4);
    for (Matrix43& m : matrices) {
        for (auto& row : m.m) {
            for (float& x : row)
                x = std::uniform_real_distribution<float>(-2, 2)(rng);
        }
    }
    const uint32_t optionSets[] = {0, GR_FVF_CONVERT_KEEP_DEST,
                                   GR_FVF_CONVERT_DEST_NORMAL_11_11_10 | GR_FVF_CONVERT_SOURCE_NORMAL_11_11_10};
    constexpr uint32_t VERTICES = 37;
    for (uint32_t k = 0; k < count; ++k) {
        const GrFvfFastPathKey& key = keys[k];
        EXPECT_TRUE(GrFvfHasFastPath(key.dest, key.source, key.transform));
        const std::vector<uint8_t> source = RandomVertices(key.source, VERTICES, rng, 4);
        // Both routines start from the same random destination. With KEEP_DEST, untouched bytes
        // must then agree as well, which shows that both leave the same components alone.
        const std::vector<uint8_t> before = RandomVertices(key.dest, VERTICES, rng, 4);
        for (const uint32_t options : optionSets) {
            std::vector<uint8_t> fast = before;
            std::vector<uint8_t> general = before;
            const Matrix43* m = key.transform ? matrices.data() : nullptr;
            ASSERT_TRUE(ConvertFvf(fast.data(), 0, key.dest, source.data(), key.source, VERTICES, map.data(), 4, m,
                                   key.transform, options));
            ASSERT_TRUE(GrFvfConvertGeneral(general.data(), key.dest, source.data(), key.source, VERTICES,
                                            map.data(), 4, m, key.transform, options));
            EXPECT_EQ(fast, general) << std::hex << key.source << " -> " << key.dest << " transform "
                                     << key.transform << " options " << options;
        }
    }
    // Equal formats need no specialised converter, as they are copied, and the other pair has none
    // either.
    EXPECT_FALSE(GrFvfHasFastPath(P | N | UV1, P | N | UV1, false));
    EXPECT_FALSE(GrFvfHasFastPath(P | N, P | I | N, false));
}

TEST_F(GrFvfConvertTest, SameFormatIsAByteCopyAndCountZeroTouchesNothing) {
    std::mt19937 rng(1);
    std::vector<uint8_t> buffer = RandomVertices(P | N | UV1, 4, rng, 1);
    const std::vector<uint8_t> original = buffer;
    // The copy below starts at destination vertex 1, one stride into the same buffer. Copying
    // forwards byte by byte would overwrite vertex 1 before it was read, so the result is compared
    // with the saved original.
    const uint32_t stride = GrFvfCalcStride(P | N | UV1);
    // Overlapping: vertices 0..2 move up by one.
    ASSERT_TRUE(ConvertFvf(buffer.data(), 1, P | N | UV1, buffer.data(), P | N | UV1, 3, nullptr, 0, nullptr, false, 0));
    EXPECT_TRUE(std::equal(original.begin(), original.begin() + 3 * stride, buffer.begin() + stride));

    std::vector<uint8_t> dest(64, 0xCD);
    // A count of zero succeeds even though the formats differ, and the fill must survive.
    ASSERT_TRUE(ConvertFvf(dest.data(), 0, P | N, original.data(), P | N | UV1, 0, nullptr, 0, nullptr, false, 0));
    EXPECT_EQ(dest, std::vector<uint8_t>(64, 0xCD));
}

TEST_F(GrFvfConvertTest, MissingComponentsGetDefaultsUnlessKeepDest) {
    const std::vector<uint8_t> source = Bytes().F3(1, 2, 3).b;
    // This gives the offsets used below: position 0, weights 12, group 16, normal 20, diffuse 32,
    // tangent 36, bitangent 48 and two texture sets from 60 to 76.
    const uint32_t dest = P | W | I | N | C | T | B | UV2;
    const std::vector<uint8_t> out = Convert(dest, source, P);
    ExpectNear3(At3(out, 0), {1, 2, 3}, 0);
    EXPECT_EQ(At<uint32_t>(out, 12), 0u);
    EXPECT_EQ(At<uint32_t>(out, 16), 0u);
    ExpectNear3(At3(out, 20), {1, 0, 0}, 0);
    EXPECT_EQ(At<uint32_t>(out, 32), 0u);
    ExpectNear3(At3(out, 36), {0, 0, 0}, 0);
    ExpectNear3(At3(out, 48), {0, 0, 0}, 0);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 60, out.end()), std::vector<uint8_t>(16, 0));

    const std::vector<uint8_t> kept = Convert(dest, source, P, GR_FVF_CONVERT_KEEP_DEST);
    ExpectNear3(At3(kept, 0), {1, 2, 3}, 0);
    // Only the 12 position bytes have a source; the other 76 - 12 = 64 keep their fill.
    EXPECT_EQ(std::vector<uint8_t>(kept.begin() + 12, kept.end()), std::vector<uint8_t>(64, 0xAB));

    // The frame defaults: N (1, 0, 0), T (0, 1, 0), B (0, 0, 1); with nothing
    // to build it from, KEEP_DEST leaves it.
    const std::vector<uint8_t> frame = Convert(P | F, source, P);
    EXPECT_EQ(At<uint32_t>(frame, 12), MathPackNormal888({1, 0, 0}));
    EXPECT_EQ(At<uint32_t>(frame, 16), MathPackNormal888({0, 1, 0}));
    EXPECT_EQ(At<uint32_t>(frame, 20), MathPackNormal888({0, 0, 1}));
    EXPECT_EQ(At<uint32_t>(Convert(P | F, source, P, GR_FVF_CONVERT_KEEP_DEST), 12), 0xABABABABu);
    // A source normal alone still makes the frame, with the other defaults.
    const std::vector<uint8_t> fromNormal = Convert(P | F11, Bytes().F3(0, 0, 0).F3(0, 0, -1).b, P | N,
                                                    GR_FVF_CONVERT_KEEP_DEST);
    EXPECT_EQ(At<uint32_t>(fromNormal, 12), MathPackNormal11_11_10({0, 0, -1}));
    // KEEP_DEST does not keep single vectors of a frame: once one is available the whole frame is
    // written, so the tangent gets its default instead of the old bytes.
    EXPECT_EQ(At<uint32_t>(fromNormal, 16), MathPackNormal11_11_10({0, 1, 0}));
}

TEST_F(GrFvfConvertTest, EncodingsOfPositionsNormalsAndTextureSets) {
    // Compressed position and normal; the option picks the normal's form.
    const std::vector<uint8_t> source = Bytes().F3(1.5f, -2, 1000).F3(0, -1, 0).Put(0.25f).Put(-3.0f).b;
    // Three halves take 6 bytes, the normal word sits at 6, and the two texture sets start at 10
    // and 14.
    const uint32_t packed = GR_FVF_POSITION_COMPRESSED | GR_FVF_NORMAL_COMPRESSED | HALF2;
    const std::vector<uint8_t> out = Convert(packed, source, P | N | UV1, GR_FVF_CONVERT_DEST_NORMAL_11_11_10);
    ExpectNear3(Coord3fFromHalves(out.data()), {1.5f, -2, 1000}, 0);
    EXPECT_EQ(At<uint32_t>(out, 6), MathPackNormal11_11_10({0, -1, 0}));
    // Set 0 becomes two IEEE halves, set 1 a zero word.
    EXPECT_EQ(At<uint16_t>(out, 10), 0x3400);
    // As a half, -3 is -1.5 * 2: the sign bit, exponent 16 and mantissa 0x200 make 0xC200.
    // Likewise 0.25 = 2^-2 has exponent 13, which gives 0x3400.
    EXPECT_EQ(At<uint16_t>(out, 12), 0xC200);
    EXPECT_EQ(At<uint32_t>(out, 14), 0u);

    // Back to floats: exact for the halves; a compressed normal read in the
    // 8-bit form when the option is absent.
    const std::vector<uint8_t> back = Convert(P | N | UV2, out, packed, GR_FVF_CONVERT_SOURCE_NORMAL_11_11_10);
    // All three coordinates fit a half without rounding, so the round trip is checked with no
    // tolerance.
    ExpectNear3(At3(back, 0), {1.5f, -2, 1000}, 0);
    ExpectNear3(At3(back, 12), {0, -1, 0}, 0);
    EXPECT_EQ(At<float>(back, 24), 0.25f);
    EXPECT_EQ(At<float>(back, 28), -3.0f);
    EXPECT_EQ(At<float>(back, 32), 0.0f);

    // Compressed to compressed: the word is copied when both forms agree,
    // else unpacked and repacked.
    const uint32_t cn = GR_FVF_POSITION | GR_FVF_NORMAL_COMPRESSED;
    const std::vector<uint8_t> word = Bytes().F3(0, 0, 0).Put(MathPackNormal888({1, 0, 0})).b;
    // The added diffuse makes the two formats differ; with equal formats the call would be a plain
    // byte copy and not reach the normal handling.
    EXPECT_EQ(At<uint32_t>(Convert(cn | C, word, cn, 0), 12), MathPackNormal888({1, 0, 0}));
    EXPECT_EQ(At<uint32_t>(Convert(cn | C, word, cn, GR_FVF_CONVERT_DEST_NORMAL_11_11_10), 12),
              MathPackNormal11_11_10(MathUnpackNormal888(MathPackNormal888({1, 0, 0}))));
}

TEST_F(GrFvfConvertTest, FramesExpandToFloatVectorsAndPackBackToTheSameWords) {
    std::mt19937 rng(7);
    for (const uint32_t frame : {F, F11}) {
        std::vector<uint8_t> source = RandomVertices(P | frame | UV1, 50, rng, 1);
        // Fields of −1024 (−512 for z) lie past −1 and come back as −1023.
        for (size_t v = 0; v < 50 && frame == F11; ++v) {
            // A vertex is 12 bytes of position, three frame words and 8 bytes of texture set, 32
            // in all, so word w of vertex v is at v * 32 + 12 + 4 * w.
            for (size_t w = 0; w < 3; ++w) {
                const size_t at = v * 32 + 12 + 4 * w;
                uint32_t word = At<uint32_t>(source, at);
                // 0x400 is -1024 in an 11-bit field. Flipping the lowest bit gives 0x401, which is
                // -1023 and survives the round trip; y and z are treated alike in their own bits.
                if ((word & 0x7FF) == 0x400)
                    word ^= 1;
                if (((word >> 11) & 0x7FF) == 0x400)
                    word ^= 1 << 11;
                if ((word >> 22) == 0x200)
                    word ^= 1 << 22;
                std::memcpy(source.data() + at, &word, 4);
            }
        }
        // The diffuse separates the normal from the tangent in this layout, so the three frame
        // vectors are not contiguous and each needs its own offset.
        const std::vector<uint8_t> floats = Convert(P | N | C | T | B | UV1, source, P | frame | UV1);
        const Coord3f n = At3(floats, 12);
        const uint32_t word0 = At<uint32_t>(source, 12);
        ExpectNear3(n, frame == F ? MathUnpackNormal888(word0) : MathUnpackNormal11_11_10(word0), 0);
        EXPECT_EQ(At<uint32_t>(floats, 24), 0u);  // the diffuse between them
        // The whole source must come back, positions and texture sets included, not just the frame
        // words.
        EXPECT_EQ(Convert(P | frame | UV1, floats, P | N | C | T | B | UV1), source) << std::hex << frame;
    }
    // One frame form to the other goes through the vectors.
    const std::vector<uint8_t> f8 = Bytes().F3(0, 0, 0).Put(MathPackNormal888({0, 0, 1})).Put(0u).Put(0x00FF0000u).b;
    const std::vector<uint8_t> f11 = Convert(P | F11, f8, P | F);
    // The expected word is made from the unpacked 8-bit normal, since its rounding is carried over
    // into the new form.
    EXPECT_EQ(At<uint32_t>(f11, 12), MathPackNormal11_11_10(MathUnpackNormal888(MathPackNormal888({0, 0, 1}))));
}

TEST_F(GrFvfConvertTest, TransformsBakeTheGroupMatricesIntoPositionsNormalsAndFrames) {
    const std::vector<Matrix43> matrices = {Affine(2, 1, 0, 0), Affine(1, 0, 10, 0), Affine(3, 0, 0, 5)};
    // Group 0 uses matrix 1 (move y by 10), group 1 matrix 2 (scale by 3, move z by 5) and group 2
    // matrix 0 (scale by 2, move x by 1).
    const std::vector<uint32_t> map = {1, 2, 0};

    // pn1 to pn1 with a transform: G[map[0]] for every vertex, texture set kept.
    const std::vector<uint8_t> pn1 = Bytes().F3(1, 2, 3).F3(0, 1, 0).Put(0.5f).Put(0.75f).b;
    const std::vector<uint8_t> moved = Transform(P | N | UV1, pn1, P | N | UV1, map, matrices);
    // The vertex has no group, so map[0] = 1 picks the matrix and only y changes: 2 + 10 = 12.
    ExpectNear3(At3(moved, 0), {1, 12, 3});
    ExpectNear3(At3(moved, 12), {0, 1, 0});
    EXPECT_EQ(At<float>(moved, 24), 0.5f);

    // Weights: one full weight is one matrix; 128 and 127 blend two.
    const uint32_t skinned = P | W | I | N;
    const std::vector<uint8_t> one = Bytes().F3(1, 1, 1).U8(255, 0, 0, 0).U8(2, 1, 1, 1).F3(1, 0, 0).b;
    const std::vector<uint8_t> oneOut = Transform(P | N, one, skinned, map, matrices);
    // The full weight is on group 2, thus matrix 0: 1 * 2 + 1 = 3 in x, 2 in y and z. The normal
    // is scaled too and not normalised, so (1, 0, 0) becomes (2, 0, 0).
    ExpectNear3(At3(oneOut, 0), {3, 2, 2}, 1e-4f);
    ExpectNear3(At3(oneOut, 12), {2, 0, 0}, 1e-4f);
    const std::vector<uint8_t> two = Bytes().F3(1, 1, 1).U8(128, 127, 0, 0).U8(0, 1, 0, 0).F3(1, 0, 0).b;
    const std::vector<uint8_t> twoOut = Transform(P | N, two, skinned, map, matrices);
    // The factor is 1 / 255, so the weights 128 and 127 add up to one.
    const float a = 128 * 0.003921569f, b = 127 * 0.003921569f;
    // Matrix 1 takes the point to (1, 11, 1) and matrix 2 to (3, 3, 8); the result is their
    // weighted sum, about (2.0, 7.02, 4.49).
    ExpectNear3(At3(twoOut, 0), {a * 1 + b * 3, a * 11 + b * 3, a * 1 + b * 8}, 1e-4f);

    // Without weights the first group byte picks the matrix; a source
    // without groups uses map[0]; missing vectors get their defaults.
    const std::vector<uint8_t> grouped = Bytes().F3(0, 0, 0).U8(2, 9, 9, 9).b;
    // Group 2 leads to matrix 0, which moves the origin to x = 1. The bytes of 9 lie past the map
    // of three entries but are not used without weights.
    ExpectNear3(At3(Transform(P, grouped, P | I, map, matrices), 0), {1, 0, 0});
    const std::vector<uint8_t> colour = Bytes().F3(0, 0, 0).Put(0xFF00FF00u).Put(0.0f).Put(0.0f).b;
    const std::vector<uint8_t> full = Transform(P | N | C | T | B | UV1, colour, P | C | UV1, map, matrices);
    ExpectNear3(At3(full, 0), {0, 10, 0});
    ExpectNear3(At3(full, 12), {1, 0, 0});
    EXPECT_EQ(At<uint32_t>(full, 24), 0xFF00FF00u);
    // With a transform, missing tangents and bitangents become (1, 0, 0), whereas the plain
    // conversion tested earlier fills them with zeros.
    ExpectNear3(At3(full, 28), {1, 0, 0}, 0);
    ExpectNear3(At3(full, 40), {1, 0, 0}, 0);

    // Frame vectors are transformed and normalised; float tangents copied.
    const std::vector<uint8_t> tangents = Bytes().F3(0, 0, 0).U8(2, 0, 0, 0).F3(0, 0.6f, 0.8f).F3(0.5f, 0, 0)
                                              .F3(0, 0.5f, 0).Put(0.0f).Put(0.0f).Put(0.0f).Put(0.0f).b;
    const std::vector<uint8_t> frame = Transform(P | F | UV2, tangents, P | I | N | T | B | UV2, map, matrices);
    // Matrix 0 doubles the normal to (0, 1.2, 1.6), and normalising brings it back to (0, 0.6,
    // 0.8). The half-length tangent likewise comes out as a unit vector.
    EXPECT_EQ(At<uint32_t>(frame, 12), MathPackNormal888({0, 0.6f, 0.8f}));
    EXPECT_EQ(At<uint32_t>(frame, 16), MathPackNormal888({1, 0, 0}));
    EXPECT_EQ(At<uint32_t>(frame, 20), MathPackNormal888({0, 1, 0}));
    const std::vector<uint8_t> floats = Transform(P | N | T | B | UV2, tangents, P | I | N | T | B | UV2, map,
                                                  matrices);
    // In the float format the normal keeps its doubled length, and the tangent is copied at 0.5,
    // neither scaled nor rotated.
    ExpectNear3(At3(floats, 12), {0, 1.2f, 1.6f});
    ExpectNear3(At3(floats, 24), {0.5f, 0, 0}, 0);
}

TEST_F(GrFvfConvertTest, GroupBytesPastTheMapRefuseTheConversionAndWithoutMatricesGroupsAreDropped) {
    const std::vector<Matrix43> matrices = {Affine(1, 0, 0, 0), Affine(1, 1, 0, 0)};
    const std::vector<uint32_t> map = {0, 1};
    const uint32_t skinned = P | W | I;
    // Returns true when the conversion was refused. It also checks that the 24 bytes for two
    // positions still hold their fill, so a caller can rely on an all-or-nothing result.
    auto refused = [&](const std::vector<uint8_t>& source, uint32_t sourceFvf) {
        std::vector<uint8_t> dest(size_t{2} * 12, 0xEE);
        const bool ok = ConvertFvf(dest.data(), 0, P, source.data(), sourceFvf, 2, map.data(), 2, matrices.data(),
                                   false, 0);
        EXPECT_EQ(dest, std::vector<uint8_t>(24, 0xEE)) << "nothing is written";
        return !ok;
    };
    // A valid first vertex goes in front, so the bad group comes second and a converter that
    // checked while writing would already have changed the destination.
    const std::vector<uint8_t> good = Bytes().F3(0, 0, 0).U8(255, 0, 0, 0).U8(1, 0, 0, 0).b;
    // The first group byte counts even at weight 0; the others only with weight.
    EXPECT_TRUE(refused(Bytes{good}.F3(0, 0, 0).U8(0, 255, 0, 0).U8(7, 1, 0, 0).b, skinned));
    EXPECT_TRUE(refused(Bytes{good}.F3(0, 0, 0).U8(255, 0, 1, 0).U8(0, 0, 9, 0).b, skinned));
    EXPECT_TRUE(refused(Bytes().F3(0, 0, 0).U8(0, 0, 0, 0).F3(0, 0, 0).U8(2, 0, 0, 0).b, P | I));
    std::vector<uint8_t> dest(24);
    // The bytes of 200 have zero weight and are ignored, so this conversion must succeed.
    EXPECT_TRUE(ConvertFvf(dest.data(), 0, P, Bytes{good}.F3(0, 0, 0).U8(255, 0, 0, 0).U8(1, 200, 200, 200).b.data(),
                           skinned, 2, map.data(), 2, matrices.data(), false, 0));
    // Group 1 moves x by 1, so the matrices take effect although the transform argument is false.
    ExpectNear3(At3(dest, 12), {1, 0, 0});

    // No matrices: no transform, the groups are simply not written.
    const std::vector<uint8_t> pin1 = Bytes().F3(1, 2, 3).U8(77, 0, 0, 0).F3(0, 0, 1).Put(0.5f).Put(0.5f).b;
    std::vector<uint8_t> plain(32);
    // No map is passed here, so the group byte of 77 has nothing to exceed and does not cause a
    // refusal.
    GrFvfConvert(plain.data(), P | N | UV1, pin1.data(), P | I | N | UV1, 1);
    EXPECT_EQ(plain, Bytes().F3(1, 2, 3).F3(0, 0, 1).Put(0.5f).Put(0.5f).b);
}

TEST_F(GrFvfConvertTest, AComponentTheConverterCannotReadEndsInTheSizeCheck) {
    std::vector<uint8_t> source(16), dest(64);
    // The destination format claims a component that no conversion step writes, so the write
    // position does not end where the stride says it should. The buffers are larger than one plain
    // vertex needs, and the expected text must match the asserted condition.
    EXPECT_ASSERTION(GrFvfConvert(dest.data(), P | GR_FVF_RESERVED_25, source.data(), P, 1), "dest == destTerm");
}
