// The vertex-shader generator: the position-only stream word for word, a
// table of keys against golden disassembly (each stream valid for its
// profile), the parameter word's file forms, the failures a key can cause,
// and the generated maths run in the CPU interpreter against plain C++.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "Engine/Gr/D3d9/Tok/TokValidate.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestShaderInterp.h"

#if VL_HAVE_MOJOSHADER
#include <mojoshader.h>
#endif

namespace {

// The position bit, the base of every key's format below. 0x10 adds the normal, 0x40 the colour,
// and 0x6 in its place is a position with bone indices.
constexpr uint32_t XYZ = 0x2;
// The number of texture sets is a count from bit 8 up, not a flag for each set. SETS_1 | SETS_2
// would therefore mean three sets, and 0x900 means nine.
constexpr uint32_t SETS_1 = 0x100, SETS_2 = 0x200;

// Everything the generator is given for one shader. Keys that leave out the last two fields get
// vs_2_0 and ten bones, whereas the cache tests use 3.0 and twenty.
struct Key {
    const char* name;
    uint32_t params;
    uint32_t format;
    std::vector<uint32_t> texGen;
    uint32_t version = 0x200;
    uint32_t bones = 10;
};

// The map holds pairs: a constant's id or token, then its register count << 16 | first register.
// Empty words mean that no shader came out, while a problem count above 0 can still go with a
// usable one.
struct Generated {
    std::vector<uint32_t> words;
    std::vector<uint32_t> map;
    uint32_t problems = 0;
};

// Copies the generator's arrays into standard vectors, which the tests can compare and print
// directly. The problem count is handed on unchecked, since some tests expect one.
Generated Generate(const Key& key) {
    TArray<uint32_t> words, map;
    Generated out;
    out.problems = Dx9VsGenerate(&words, &map, key.params, key.format, static_cast<uint32_t>(key.texGen.size()),
                                 key.texGen.data(), key.bones, 0, key.version);
    out.words.assign(words.begin(), words.end());
    out.map.assign(map.begin(), map.end());
    return out;
}

std::string Hex(uint32_t value) {
    // The longest result is "0x", eight digits and the terminator, 11 characters in all, so 16 are
    // enough.
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

// The source takes the low five bits and the space starts at bit 5, so Word(12, 4) is 12 | 128 =
// 0x8C. Flags such as VS_TEXGEN_SCREEN are ORed in above.
uint32_t Word(uint32_t source, uint32_t space, uint32_t bits = 0) { return source | space << 5 | bits; }

// ---- The position-only key ------------------------------------------------------------------

TEST(Dx9ShaderGen, APositionOnlyKeyIsFourDotProductsOfTheWorldViewProjection) {
    const Generated g = Generate({"position", 0, XYZ, {}});
    EXPECT_EQ(g.problems, 0u);
    // Each dp4 writes one component, chosen by the mask in its destination word: 1, 2, 4 and 8 for
    // x, y, z and w. Its last word names the matrix row, c0 to c3.
    const std::vector<uint32_t> want = {
        0xFFFE0200,                                             // vs_2_0
        0x05000051, 0xA00F0004, 0, 0, 0, 0,                     // def c4, 0, 0, 0, 0
        0x0200001F, 0x80000000, 0x900F0000,                     // dcl_position v0
        0x03000009, 0xC0010000, 0x90E40000, 0xA0E40000,         // dp4 oPos.x, v0, c0
        0x03000009, 0xC0020000, 0x90E40000, 0xA0E40001,         // dp4 oPos.y, v0, c1
        0x03000009, 0xC0040000, 0x90E40000, 0xA0E40002,         // dp4 oPos.z, v0, c2
        0x03000009, 0xC0080000, 0x90E40000, 0xA0E40003,         // dp4 oPos.w, v0, c3
        0x0000FFFF,
    };
    EXPECT_EQ(g.words, want);
    // Only the matrix is in the map. The def at c4 carries its values inside the stream, so the
    // caller has nothing to upload for it.
    EXPECT_EQ(g.map, (std::vector<uint32_t>{5, 4u << 16 | 0}));
}

// ---- Goldens --------------------------------------------------------------------------------

const std::vector<Key>& GoldenKeys() {
    // Names, order and values all go into the golden text, so changing an entry means writing the
    // golden file again. Each key must generate without problems and pass the validator. The list
    // is static because a reference to it is returned.
    static const std::vector<Key> keys = {
        {"position only", 0, XYZ, {}},
        {"one bone", 0, 0x6, {}},
        {"four weights", 0, 0x6 | 0x80000, {}},
        {"instances", 0, XYZ | 0x200000 | SETS_1, {0}},
        {"instances with fade", VS_GEN_INSTANCE_FADE, XYZ | 0x200000 | 0x400000 | SETS_1, {0}},
        {"camera-facing billboard", VS_GEN_BILLBOARD, XYZ | 0x10 | SETS_2, {0, Word(11, 3)}},
        {"upright billboard", VS_GEN_BILLBOARD_UPRIGHT, XYZ | SETS_2, {0}},
        {"ground cover with winds", VS_GEN_GROUND_COVER | 2, XYZ | 0x10 | 0x40 | SETS_1, {0}, 0x300},
        {"ground cover texture", VS_GEN_GROUND_COVER | VS_GEN_GROUND_TEXTURE, XYZ | 0x40 | SETS_1, {0}, 0x300},
        {"vegetation", VS_GEN_VEGETATION, XYZ | 0x10 | 0x40 | SETS_1, {0}, 0x300},
        {"wave form", VS_GEN_WAVE_FORM | 1u << 11, XYZ | 0x40 | SETS_1, {0}, 0x300},
        {"world vectors", 0, XYZ | 0x10 | 0x10000 | 0x20000,
         {Word(8, 3), Word(9, 3), Word(10, 3), Word(11, 3), Word(12, 3), Word(13, 3), Word(14, 3)}, 0x300},
        {"tangent vectors", 0, XYZ | 0x40000, {Word(8, 1), Word(9, 1), Word(10, 1), Word(11, 1), Word(12, 1)}, 0x300},
        {"object and view vectors", VS_GEN_FRAME_FROM_NORMAL, XYZ | 0x10,
         {Word(10, 0), Word(11, 0), Word(12, 0), Word(13, 0), Word(8, 2), Word(9, 2), Word(11, 2), Word(12, 2)},
         0x300},
        {"clip-space sources", VS_GEN_NO_PACKING, XYZ,
         {Word(12, 4, VS_TEXGEN_SCREEN), Word(22, 0), Word(31, 0), Word(17, 0)}},
        {"w packing and reflection", 0, XYZ | 0x10,
         {Word(11, 3, VS_TEXGEN_EYE_W), Word(8, 3, VS_TEXGEN_DISTANCE_W), Word(8, 3, VS_TEXGEN_REFLECT)}, 0x300},
        {"packed sets and transforms", 2u << 11, XYZ | SETS_2,
         {0, 0x20000001, 0x40000000, 0x80000001}},
        {"placeholder and extras", VS_GEN_NO_PACKING, XYZ | 0x40 | SETS_1,
         {VS_TEXGEN_PLACEHOLDER, 0, Word(25, 0, VS_TEXGEN_EXTRA), Word(16, 0)}},
        {"extras in vs_3_0", 0, XYZ | 0x40 | SETS_1, {0, Word(25, 0, VS_TEXGEN_EXTRA)}, 0x300},
        {"haze 0", 0, XYZ, {Word(26, 0)}},
        {"haze 1", 1u << 15, XYZ, {Word(26, 0)}, 0x300},
        {"haze 2", 2u << 15, XYZ, {Word(26, 0)}},
        {"haze 3", 3u << 15, XYZ, {Word(26, 0)}, 0x300},
        {"no lights", 0, XYZ | 0x10, {Word(27, 0), Word(28, 0), Word(19, 0)}},
        {"two points and two spots", 2u << 3 | 2u << 8, XYZ | 0x10, {Word(27, 0), Word(28, 0)}, 0x300},
        {"harmonics", 1u << 3 | 1u << 8, XYZ | 0x10, {Word(21, 0), Word(20, 0), Word(19, 0)}, 0x300},
        {"ramp and projections", 0, XYZ, {Word(24, 0), Word(15, 0), Word(30, 0)}, 0x300},
        {"sky depth", VS_GEN_SKY_DEPTH, XYZ, {}},
        {"fixed w", VS_GEN_FIXED_W, XYZ, {}},
    };
    return keys;
}

// Writes one key's section of the golden text: a header with the inputs, the constant map and the
// disassembly. The "== " at the start is what the test searches for when it reports a difference.
std::string Describe(const Key& key, const Generated& g) {
    std::ostringstream text;
    text << "== " << key.name << ": params " << Hex(key.params) << ", fvf " << Hex(key.format) << ", texGen";
    for (uint32_t word : key.texGen)
        text << " " << Hex(word);
    text << ", vs " << Hex(key.version) << ", problems " << g.problems << "\nmap";
    for (size_t i = 0; i + 1 < g.map.size(); i += 2)
        text << " (" << Hex(g.map[i]) << ", " << Hex(g.map[i + 1]) << ")";
    text << "\n";
    TString<char> disassembly;
    D3d9TokError error;
    // A stream that cannot be decoded puts its error into the text, so it shows up as a difference
    // from the golden instead of stopping here.
    if (!D3d9TokDisassemble(g.words.data(), static_cast<uint32_t>(g.words.size()), &disassembly, &error))
        text << "undecodable: " << error.text << "\n";
    text << disassembly.Str();
    return text.str();
}

// Each key is generated, validated and added to one long text, and that text is compared once at
// the end. A faulty key is thus reported by name before the comparison.
TEST(Dx9ShaderGen, KeysMatchTheirGoldenStreamsAndPassTheirProfilesValidator) {
    std::string all;
    for (const Key& key : GoldenKeys()) {
        const Generated g = Generate(key);
        // Fatal, because the validator and the disassembler below need a stream. The checks after
        // it are not, so one run can report several keys.
        ASSERT_FALSE(g.words.empty()) << key.name;
        EXPECT_EQ(g.problems, 0u) << key.name;
        D3d9TokInfo info;
        D3d9TokError error;
        EXPECT_TRUE(D3d9TokValidate(g.words.data(), static_cast<uint32_t>(g.words.size()), 0, &info, &error))
            << key.name << ": " << error.text;
#if VL_HAVE_MOJOSHADER
        // An independent parser takes the stream as well.
        const MOJOSHADER_parseData* parsed =
            MOJOSHADER_parse("bytecode", nullptr, reinterpret_cast<const unsigned char*>(g.words.data()),
                             static_cast<unsigned>(g.words.size() * 4), nullptr, 0, nullptr, 0, nullptr, nullptr,
                             nullptr);
        // The first error is read only when there is one, as the list may otherwise have nothing
        // to index.
        EXPECT_EQ(parsed->error_count, 0) << key.name << ": " << (parsed->error_count ? parsed->errors[0].error : "");
        MOJOSHADER_freeParseData(parsed);
#endif
        all += Describe(key, g);
    }
    // Built from the source directory, so an update rewrites the golden in the source tree
    // whatever the working directory is.
    const std::string path = VL_SOURCE_DIR "/tests/Engine/Gr/Dx9/Dx9ShaderGenGolden.txt";
    const char* update = std::getenv("VL_UPDATE_GOLDENS");
    // An empty value or one that starts with 0 counts as not set. In an update the streams have
    // been validated above, but nothing is compared.
    if (update && *update && *update != '0') {
        // Binary mode here and in the read below keeps line ends untouched, since the two texts
        // are compared byte for byte.
        std::ofstream(path, std::ios::binary) << all;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    const std::string golden((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that is not there reads as an empty string, so it is reported with the way to write
    // it and not as a difference at the first byte.
    ASSERT_FALSE(golden.empty()) << "no golden at " << path << " (VL_UPDATE_GOLDENS=1 writes it)";
    if (golden != all) {
        // Finds the first byte that differs, then goes back to the header at or before it, so that
        // the message starts with the name of the key concerned. The 1500 characters keep the
        // output readable.
        size_t at = 0;
        while (at < golden.size() && at < all.size() && golden[at] == all[at])
            ++at;
        const size_t section = all.rfind("== ", at);
        FAIL() << "the streams differ from the golden from here:\n"
               << all.substr(section == std::string::npos ? 0 : section, 1500);
    }
}

// ---- The parameter word ---------------------------------------------------------------------

TEST(Dx9ShaderGen, TheParameterWordAndItsFileForms) {
    // The fields are winds, points, spots, transforms, haze and flags, at bits 0, 3, 8, 11, 15 and
    // 17. The word is 2 | 3 << 3 | 1 << 8 | 1 << 15 | 0x100 << 17 = 0x0200811A.
    PackVsGenParams params = {2, 3, 1, 0, 1, 0x0100};
    EXPECT_EQ(VsGenParamsToWord(params), 0x0200811Au);
    // The same struct is reused, so the zero for spots also shows that the conversion overwrites
    // fields which its older form does not have.
    VsGenParamsFromWordV0(0x0000C109, &params);
    EXPECT_EQ(params.pointWindCount, 1);
    EXPECT_EQ(params.lightPointCount, 1);
    EXPECT_EQ(params.lightSpotCount, 0);
    EXPECT_EQ(params.texTransCount, 1);
    EXPECT_EQ(params.hazeMode, 0);
    EXPECT_EQ(uint16_t{params.flags}, 3);  // packed: compared by value
    // Every field round-trips; haze 3 is stored as -1 and read back masked.
    for (uint32_t word : {0x0200811Au, 0xFFFFFFFFu, 0x00018000u, 0x80007FFFu}) {
        // The words cover the edges of the fields: all bits set, haze 3 alone, and 0x80007FFF,
        // which fills the four counts, leaves haze at 0 and sets the top flag.
        VsGenParamsFromWord(word, &params);
        EXPECT_EQ(VsGenParamsToWord(params), word) << Hex(word);
    }
    // The two haze bits are read as a signed value, so 3 becomes -1 and the byte holds 0xFF. Code
    // that compares the field with 3 would miss this mode.
    VsGenParamsFromWord(3u << 15, &params);
    EXPECT_EQ(params.hazeMode, 0xFF);
}

TEST(Dx9ShaderGen, ConstantsAreNumberedInOrderOfFirstUse) {
    // The position takes the world-view-projection first; the normal's world
    // matrix follows. A bone palette sits at c61 whatever came before.
    const Generated skinned = Generate({"", 0, 0x6 | 0x10, {Word(11, 3)}, 0x200, 20});
    ASSERT_GE(skinned.map.size(), 2u);
    EXPECT_EQ(skinned.map[0], DX_CONST_BONES);
    // 0x3C is 60 registers, three for each of the 20 bones, and 0x3D is c61. The palette therefore
    // ends at c120.
    EXPECT_EQ(skinned.map[1], 0x003C003Du);
    const Generated plain = Generate({"", 0, XYZ | 0x10, {Word(11, 3)}});
    ASSERT_GE(plain.map.size(), 4u);
    EXPECT_EQ(plain.map[0], uint32_t{DX_CONST_WORLD_VIEW_PROJ});
    // Four registers from c0, which leaves c4 as the next free one.
    EXPECT_EQ(plain.map[1], 4u << 16 | 0);
    EXPECT_EQ(plain.map[2], uint32_t{DX_CONST_WORLD});
    // The world matrix takes three registers, not four, and starts at c4, right behind the
    // projection.
    EXPECT_EQ(plain.map[3], 3u << 16 | 4);
}

// ---- Keys the generator cannot serve ----------------------------------------------------------

TEST(Dx9ShaderGen, KeysItCannotServeCountAProblemInsteadOfEndingTheProcess) {
    // Opened before the first key is generated, because the message checked at the end is logged
    // during the loop.
    CLogCapture log;
    struct Case {
        const char* what;
        Key key;
        bool shader;  // a shader still results
    };
    // The last column separates two outcomes. Some problems leave out or replace a part and still
    // give a valid stream; others give no words at all. The last case overruns with its lights
    // alone: 31 points at two registers and 7 spots at three need 83, which is past c61.
    const Case cases[] = {
        {"ten texture inputs", {"", 0, XYZ | 0x900 | 0x200000, {}}, false},
        {"fifteen texGen words", {"", 0, XYZ, std::vector<uint32_t>(15, 0)}, false},
        {"vegetation without a colour", {"", VS_GEN_VEGETATION, XYZ | 0x10 | SETS_1, {0}}, true},
        {"an unhandled vector and space", {"", 0, XYZ | 0x10, {Word(10, 2)}}, true},
        {"a tangent in view space", {"", 0, XYZ | 0x10000, {Word(13, 2)}}, true},
        {"eye w of the position", {"", 0, XYZ, {Word(12, 3, VS_TEXGEN_EYE_W)}}, true},
        {"reflection in clip space", {"", 0, XYZ, {Word(12, 4, VS_TEXGEN_REFLECT)}}, true},
        {"a colour source without a colour", {"", 0, XYZ, {Word(25, 0)}}, true},
        {"fade without an instance colour", {"", VS_GEN_INSTANCE_FADE, XYZ | 0x200000, {}}, true},
        {"a billboard without two sets", {"", VS_GEN_BILLBOARD, XYZ, {}}, true},
        {"named constants past c61",
         {"", 31u << 3 | 7u << 8 | 2u << 11 | 1u << 15, XYZ | 0x10 | SETS_2,
          {Word(27, 0), Word(24, 0), Word(15, 0), Word(30, 0), Word(26, 0), Word(0, 0, VS_TEXGEN_FOUR),
           Word(1, 0, VS_TEXGEN_FOUR), Word(8, 2)},
          0x300},
         false},
    };
    for (const Case& c : cases) {
        const Generated g = Generate(c.key);
        // At least one and not exactly one, since a single key can run into several problems.
        EXPECT_GE(g.problems, 1u) << c.what;
        EXPECT_EQ(!g.words.empty(), c.shader) << c.what;
        if (!g.words.empty()) {
            D3d9TokInfo info;
            D3d9TokError error;
            // A shader that results despite a problem is still going to be handed to a device, so
            // its stream has to be valid.
            EXPECT_TRUE(D3d9TokValidate(g.words.data(), static_cast<uint32_t>(g.words.size()), 0, &info, &error))
                << c.what << ": " << error.text;
        }
    }
    bool told = false;
    // The two numbers are the source and the space of Word(10, 2), so the message can be traced
    // back to its texGen word.
    for (const std::string& line : log.Take())
        told = told || line == "Debug:Unhandled vector / space combination 10, 2.";
    EXPECT_TRUE(told);
}

// ---- The maths against plain C++ ------------------------------------------------------------

using Vec = std::array<float, 4>;

float Dot3(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Dot4(const Vec& a, const Vec& b) { return Dot3(a, b) + a[3] * b[3]; }
// Scales x, y and z to unit length and passes w through. The length must not be 0, as the division
// has no guard.
Vec Normalized3(Vec v) {
    const float s = 1.0f / std::sqrt(Dot3(v, v));
    return {v[0] * s, v[1] * s, v[2] * s, v[3]};
}
float Saturate(float x) { return x < 0 ? 0 : x > 1 ? 1 : x; }

// Random constants per id and token, inputs, and the run of a generated shader.
class CVsRun {
public:
    // The seed fixes all values of a run. Constants are drawn from the same sequence when first
    // asked for, so adding a Random or Const call changes the values that come after it.
    explicit CVsRun(unsigned seed) : m_random(seed) {}

    float Random(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_random); }
    // Braced initialisers are evaluated from left to right, so the four draws reach the same
    // components on each run.
    Vec RandomVec(float low, float high) { return {Random(low, high), Random(low, high), Random(low, high), Random(low, high)}; }

    // The constant of id (or token) and register offset; made on first use.
    Vec& Const(uint32_t id, uint32_t offset = 0) {
        // The id is widened before the shift because a token can fill all 32 bits. The offset must
        // stay below 65536 or it would run into the id.
        const uint64_t key = uint64_t{id} << 16 | offset;
        auto found = m_consts.find(key);
        if (found == m_consts.end())
            found = m_consts.emplace(key, RandomVec(-1, 1)).first;
        return found->second;
    }

    // Places the constants where the map says, then interprets the stream. Inputs already in regs
    // are not touched here, so several shaders can be run on the same vertex. A false result comes
    // with a text in error.
    bool Run(const Generated& g, TestShaderRegs* regs, std::string* error) {
        for (size_t i = 0; i + 1 < g.map.size(); i += 2) {
            const uint32_t size = g.map[i + 1] >> 16;
            const uint32_t first = g.map[i + 1] & 0xFFFF;
            // Stops at c255, so a wrong map entry cannot write past the register array.
            for (uint32_t r = 0; r < size && first + r < 256; ++r)
                std::memcpy(regs->c[first + r], Const(g.map[i], r).data(), sizeof(Vec));
        }
        return TestShaderRunWords(g.words.data(), static_cast<uint32_t>(g.words.size()), regs, error);
    }

    std::mt19937 m_random;
    // References into a std::map stay valid when entries are added, which lets the tests hold on
    // to one constant while asking for others.
    std::map<uint64_t, Vec> m_consts;
};

// The tolerance is absolute near 0 and relative for large values: 0.001 for an expected 0, about
// 0.1 for an expected 100.
void ExpectNear(const float* got, const Vec& want, unsigned components, const std::string& what) {
    for (unsigned c = 0; c < components; ++c)
        EXPECT_NEAR(got[c], want[c], 1e-3f * (1.0f + std::fabs(want[c]))) << what << " component " << c;
}

// Each register is a row, and each result component is one dot product with it, which is how the
// generated code transforms a position.
Vec Transform4(CVsRun& run, uint32_t id, const Vec& p) {
    return {Dot4(p, run.Const(id, 0)), Dot4(p, run.Const(id, 1)), Dot4(p, run.Const(id, 2)), Dot4(p, run.Const(id, 3))};
}

// The position is in v0, the bone indices in v1 and the weights in v2. Both shaders run on the
// same vertex, so only the blending differs.
TEST(Dx9ShaderGenMaths, SkinningWithOneBoneAndWithFourWeights) {
    for (unsigned trial = 0; trial < 20; ++trial) {
        CVsRun run(trial);
        TestShaderRegs regs;
        const Vec p = {run.Random(-5, 5), run.Random(-5, 5), run.Random(-5, 5), 1};
        std::memcpy(regs.v[0], p.data(), sizeof(p));
        // Four different bones, each below the ten that the key allows. Trial 8 gives 8, 1, 5 and
        // 9.
        const float index[4] = {float(trial % 10), float((trial + 3) % 10), float((trial + 7) % 10), float((trial + 1) % 10)};
        std::memcpy(regs.v[1], index, sizeof(index));
        // The weights are not made to add up to 1. The expected values use them as they are, so a
        // shader that normalised them would fail.
        Vec weights = run.RandomVec(0, 1);
        std::memcpy(regs.v[2], weights.data(), sizeof(weights));

        std::string error;
        const Generated one = Generate({"", 0, 0x6, {}});
        ASSERT_TRUE(run.Run(one, &regs, &error)) << error;
        Vec world;
        // A bone is three rows, so bone 7 uses registers 21 to 23 of the palette.
        for (unsigned i = 0; i < 3; ++i)
            world[i] = Dot4(p, run.Const(DX_CONST_BONES, 3 * static_cast<uint32_t>(index[0]) + i));
        world[3] = 1;
        // Bones lead straight to world space, so the view-projection follows and not the
        // world-view-projection.
        ExpectNear(regs.oPos, Transform4(run, DX_CONST_VIEW_PROJ, world), 4, "one bone");

        // Weight x goes with the index in byte z, y with y, z with x, w with w.
        const Generated four = Generate({"", 0, 0x6 | 0x80000, {}});
        ASSERT_TRUE(run.Run(four, &regs, &error)) << error;
        static constexpr unsigned INDEX_OF[4] = {2, 1, 0, 3};
        // Blends the matrix rows first and transforms once. That equals blending four transformed
        // positions, as both are linear.
        for (unsigned i = 0; i < 3; ++i) {
            Vec row = {};
            for (unsigned k = 0; k < 4; ++k) {
                const Vec& bone = run.Const(DX_CONST_BONES, 3 * static_cast<uint32_t>(index[INDEX_OF[k]]) + i);
                for (unsigned c = 0; c < 4; ++c)
                    row[c] += weights[k] * bone[c];
            }
            world[i] = Dot4(p, row);
        }
        ExpectNear(regs.oPos, Transform4(run, DX_CONST_VIEW_PROJ, world), 4, "four weights");
    }
}

// Rebuilds the moved vertex from the same constants and compares clip positions. The matrices are
// random and not rotations, so the check is of the arithmetic and not of how a real camera would
// look.
TEST(Dx9ShaderGenMaths, BillboardsFaceTheCamera) {
    for (const uint32_t flag : {VS_GEN_BILLBOARD, VS_GEN_BILLBOARD_UPRIGHT}) {
        for (unsigned trial = 0; trial < 10; ++trial) {
            CVsRun run(100 + trial);
            TestShaderRegs regs;
            const Vec p = {run.Random(-5, 5), run.Random(-5, 5), run.Random(-5, 5), 1};
            // The centre of the billboard is split over two texture sets: x and y in the first, z
            // in the second. That is why the key needs SETS_2.
            const Vec uv = run.RandomVec(-3, 3), centreZ = run.RandomVec(-3, 3);
            std::memcpy(regs.v[0], p.data(), sizeof(p));
            std::memcpy(regs.v[7], uv.data(), sizeof(uv));
            std::memcpy(regs.v[8], centreZ.data(), sizeof(centreZ));
            std::string error;
            const Generated g = Generate({"", flag, XYZ | SETS_2, {}});
            ASSERT_TRUE(run.Run(g, &regs, &error)) << error;
            // The view rows in object space.
            Vec axis[3];
            // Each axis is a view row multiplied by the upper three world rows. Only x, y and z of
            // the result are used below.
            for (unsigned a = 0; a < 3; ++a) {
                const Vec& v = run.Const(DX_CONST_VIEW, a);
                for (unsigned c = 0; c < 4; ++c)
                    axis[a][c] = v[0] * run.Const(DX_CONST_WORLD, 0)[c] + v[1] * run.Const(DX_CONST_WORLD, 1)[c] +
                                 v[2] * run.Const(DX_CONST_WORLD, 2)[c];
            }
            Vec A = axis[0], B = axis[1], F = axis[2];
            // The upright form flattens two axes into the horizontal plane and fixes the third at
            // -z. With that the offset's z passes through unchanged, so a vertex keeps its height.
            if (flag == VS_GEN_BILLBOARD_UPRIGHT) {
                F[2] = 0;
                F = Normalized3(F);
                A[2] = 0;
                A = Normalized3(A);
                B = {0, 0, -1, B[3]};
            }
            const Vec c = {uv[0], uv[1], centreZ[0], 0};
            // The vertex's offset from the centre. Its three components are laid along the new
            // axes, which turns the quad about its centre without moving it.
            const Vec d = {p[0] - c[0], p[1] - c[1], p[2] - c[2], 0};
            Vec moved = p;
            for (unsigned k = 0; k < 3; ++k)
                moved[k] = c[k] - A[k] * d[0] + F[k] * d[1] - B[k] * d[2];
            ExpectNear(regs.oPos, Transform4(run, DX_CONST_WORLD_VIEW_PROJ, moved), 4,
                       flag == VS_GEN_BILLBOARD ? "camera-facing" : "upright");
        }
    }
}

// The source bits replace the plain clip position with its place on the screen, while oPos must
// still carry the unmapped position.
TEST(Dx9ShaderGenMaths, ScreenMappingOfTheClipPosition) {
    CVsRun run(7);
    TestShaderRegs regs;
    const Vec p = {1, 2, 3, 1};
    std::memcpy(regs.v[0], p.data(), sizeof(p));
    std::string error;
    const Generated g = Generate({"", VS_GEN_NO_PACKING, XYZ, {Word(12, 4, VS_TEXGEN_SCREEN)}});
    ASSERT_TRUE(run.Run(g, &regs, &error)) << error;
    const Vec clip = Transform4(run, DX_CONST_WORLD_VIEW_PROJ, p);
    ExpectNear(regs.oPos, clip, 4, "position kept");
    // Maps -1..1 to 0..1 with y turned over, so clip y = 1 becomes 0. There is no division by w
    // here, so the raw clip values go in.
    ExpectNear(regs.o[0], {clip[0] * 0.5f + 0.5f, -clip[1] * 0.5f + 0.5f, 0, 0}, 2, "screen");
}

// The world matrix has three rows, so w is set to 1 and not computed.
Vec WorldOf(CVsRun& run, const Vec& p) {
    return {Dot4(p, run.Const(DX_CONST_WORLD, 0)), Dot4(p, run.Const(DX_CONST_WORLD, 1)),
            Dot4(p, run.Const(DX_CONST_WORLD, 2)), 1};
}

TEST(Dx9ShaderGenMaths, HazeInEachMode) {
    for (uint32_t mode = 0; mode < 4; ++mode) {
        for (unsigned trial = 0; trial < 10; ++trial) {
            CVsRun run(200 + trial);
            TestShaderRegs regs;
            const Vec p = {run.Random(-5, 5), run.Random(-5, 5), run.Random(-5, 5), 1};
            std::memcpy(regs.v[0], p.data(), sizeof(p));
            // The sun off the vertical, so that its horizontal part is not 0.
            run.Const(DX_CONST_SUN_DIR) = {0.6f, 0.0f, 0.3f, 0};
            std::string error;
            // The mode goes in from bit 15. VS_TEXGEN_FOUR asks for all four components, which the
            // comparison below needs for the alpha.
            const Generated g = Generate({"", mode << 15, XYZ, {Word(26, 0, VS_TEXGEN_FOUR)}, 0x300});
            ASSERT_TRUE(run.Run(g, &regs, &error)) << error;
            const Vec w = WorldOf(run, p);
            const Vec& e = run.Const(DX_CONST_EYE_POS);
            const Vec& a = run.Const(DX_CONST_HAZE), &b = run.Const(DX_CONST_HAZE + 1);
            const Vec& h = run.Const(DX_CONST_HAZE + 2), &s58 = run.Const(DX_CONST_HAZE + 3);
            const Vec& x = run.Const(DX_CONST_HAZE + 4), &s60 = run.Const(DX_CONST_HAZE + 5);
            const Vec v = {w[0] - e[0], w[1] - e[1], w[2] - e[2], 0};
            const float dist = std::sqrt(Dot3(v, v));
            // Two exponents: one grows with the distance from the eye, the other follows the world
            // height. Each has its own scale and offset, packed into one constant.
            const float ex = dist * x[0] + x[1], ey = w[2] * x[2] + x[3];
            // Mode 0 matches none of the branches, so the shader is expected to write zeros.
            Vec want = {};
            if (mode == 1) {
                // The distance factor is capped before it scales the height haze. Mode 3 leaves
                // the factor uncapped and clamps the product instead, so the two cannot share this
                // code.
                const float hz = std::min(dist * s58[0], 1.0f);
                const float fx = 1 - Saturate(std::exp2(-ex));
                const float fy = (1 - Saturate(std::exp2(-ey))) * hz;
                Vec col;
                for (unsigned c = 0; c < 4; ++c)
                    col[c] = b[c] + (1 - fx) * a[c];
                // Each amount is limited by the alpha of its own colour. The distance haze then
                // covers the height haze, which is why the latter is scaled by 1 - fx.
                const float a1 = std::min(fx, col[3]), a2 = std::min(fy, h[3]);
                for (unsigned c = 0; c < 3; ++c)
                    want[c] = h[c] * a2 * (1 - fx) + col[c] * a1;
                want[3] = a2 * (1 - fx) + a1;
            } else if (mode == 2) {
                // This mode uses the depth along the view axis, taken from the third world-view
                // row, and not the distance to the eye. The colour is multiplied by the same
                // factor that goes into alpha.
                const float z = Dot4(p, run.Const(DX_CONST_WORLD_VIEW, 2));
                const float f = Saturate(z * x[0] + x[1]);
                want = {a[0] * f, a[1] * f, a[2] * f, f};
            } else if (mode == 3) {
                const Vec& sun = run.Const(DX_CONST_SUN_DIR);
                const Vec V = Normalized3(v);
                // The horizontal part of the sun direction is divided by its length, taken as
                // sqrt(1 - z * z) for a unit vector. With z = 0.3 the divisor is about 0.954, and
                // a vertical sun would make it 0.
                const float s = Saturate((sun[0] * V[0] + sun[1] * V[1]) / std::sqrt(1 - sun[2] * sun[2]) * s60[0] + s60[1]);
                const float hz = dist * s58[0];
                const float fx = 1 - Saturate(std::exp2(-ex));
                const float fy = Saturate((1 - Saturate(std::exp2(-ey))) * hz);
                for (unsigned c = 0; c < 3; ++c)
                    want[c] = h[c] * fy * (1 - fx) + (s * a[c] + b[c]) * fx;
                want[3] = fy * (1 - fx) + fx;
            }
            ExpectNear(regs.o[0], want, 4, "haze mode " + std::to_string(mode));
        }
    }
}

// Six stops hold a colour in xyz and a distance in w. The vertex's colour is blended through them
// by its horizontal distance from the eye.
TEST(Dx9ShaderGenMaths, TheDistanceRampBlendsItsStops) {
    for (unsigned trial = 0; trial < 20; ++trial) {
        CVsRun run(300 + trial);
        TestShaderRegs regs;
        const Vec p = {run.Random(-50, 50), run.Random(-50, 50), run.Random(-5, 5), 1};
        std::memcpy(regs.v[0], p.data(), sizeof(p));
        static constexpr uint32_t STOPS[6] = {0x362EF762, 0x3F01D093, 0x47D4A9C4, 0x50A782F5, 0x597A5C26, 0x624D3557};
        // Distances are drawn without sorting, so the expected result depends on the order in
        // which the stops are applied and not on their distances being in order.
        for (unsigned k = 0; k < 6; ++k)
            run.Const(STOPS[k])[3] = run.Random(0, 80);
        // Scale and offset for the alpha: a vertex at distance 30 gets 30 * 0.01 + 0.2 = 0.5.
        run.Const(0x302E1191) = {0.01f, 0.2f, 0, 0};
        std::string error;
        const Generated g = Generate({"", 0, XYZ, {Word(24, 0, VS_TEXGEN_FOUR)}});
        ASSERT_TRUE(run.Run(g, &regs, &error)) << error;
        const Vec w = WorldOf(run, p);
        const Vec& e = run.Const(DX_CONST_EYE_POS);
        // Height is left out of the distance, so only x and y count.
        const float d = std::sqrt((e[0] - w[0]) * (e[0] - w[0]) + (e[1] - w[1]) * (e[1] - w[1]));
        Vec c = {0.5f, 0.5f, 0.5f, 0};
        // Runs from the last stop down to the first, so the first stop is applied last and covers
        // the others where its distance applies.
        for (unsigned k = 6; k-- > 0;) {
            const Vec& stop = run.Const(STOPS[k]);
            // At the stop's distance or nearer t is 0 and the stop's colour replaces the rest. It
            // fades over 36 units: 18 beyond the stop t is 0.5, and from 36 on the stop has no
            // effect.
            const float t = 1 - Saturate((d - stop[3]) * (-1.0f / 36.0f) + 1);
            for (unsigned i = 0; i < 3; ++i)
                c[i] = t * c[i] + (1 - t) * stop[i];
        }
        c[3] = d * 0.01f + 0.2f;
        // Random constants can be negative and the distance can push alpha past 1, so the clamp
        // affects all four components.
        for (float& component : c)
            component = Saturate(component);
        ExpectNear(regs.o[0], c, 4, "ramp");
    }
}

// Computes two point lights and one spot light in plain C++ in three ways, as harmonics, Lambert
// and wrapped sums, and compares them with five outputs of one shader.
TEST(Dx9ShaderGenMaths, HarmonicsAndLightSumsOfPointAndSpotLights) {
    for (unsigned trial = 0; trial < 10; ++trial) {
        CVsRun run(400 + trial);
        TestShaderRegs regs;
        const Vec p = {run.Random(-2, 2), run.Random(-2, 2), run.Random(-2, 2), 1};
        const Vec n = Normalized3(run.RandomVec(-1, 1));
        std::memcpy(regs.v[0], p.data(), sizeof(p));
        std::memcpy(regs.v[3], n.data(), sizeof(n));
        // Lights near the vertex, with ranges that reach it.
        for (uint32_t id = DX_CONST_LIGHT; id < DX_CONST_LIGHT + 2 * 2 + 3 * 1; ++id) {
            // Seven constants: two for each of the two points and three for the spot. The w set
            // next serves as range for a position, falloff scale for a colour and cone offset for
            // the spot direction.
            run.Const(id) = run.RandomVec(-3, 3);
            run.Const(id)[3] = run.Random(2, 8);
        }
        std::string error;
        // The outputs follow the order of these words: red, green and blue harmonics in o0 to o2,
        // then the Lambert sum in o3 and the wrapped sum in o4.
        const Generated g = Generate({"", 2u << 3 | 1u << 8, XYZ | 0x10,
                                      {Word(21, 0, VS_TEXGEN_FOUR), Word(20, 0, VS_TEXGEN_FOUR),
                                       Word(19, 0, VS_TEXGEN_FOUR), Word(28, 0, VS_TEXGEN_FOUR),
                                       Word(27, 0, VS_TEXGEN_FOUR)},
                                      0x300});
        ASSERT_TRUE(run.Run(g, &regs, &error)) << error;
        const Vec w = WorldOf(run, p);
        // The normal goes through the rotation part of the world matrix only. It needs normalising
        // again because the random rows change its length.
        Vec nw = {Dot3(n, run.Const(DX_CONST_WORLD, 0)), Dot3(n, run.Const(DX_CONST_WORLD, 1)),
                  Dot3(n, run.Const(DX_CONST_WORLD, 2)), 0};
        nw = Normalized3(nw);
        Vec sh[3] = {}, lambert = {}, wrapped = {};
        for (unsigned light = 0; light < 3; ++light) {
            const bool spot = light == 2;
            // The spot follows the two points, at DX_CONST_LIGHT + 4. Its direction sits between
            // position and colour, so its colour is at + 2 where a point's is at + 1.
            const uint32_t id = spot ? DX_CONST_LIGHT + 4 : DX_CONST_LIGHT + 2 * light;
            const Vec& pos = run.Const(id);
            const Vec& colour = run.Const(spot ? id + 2 : id + 1);
            Vec d = {pos[0] - w[0], pos[1] - w[1], pos[2] - w[2], 0};
            const float dist = std::sqrt(Dot3(d, d));
            d = Normalized3(d);
            // Falls to 0 at the range and is negative beyond it, so it has to be clamped before
            // use. Range 5, distance 3 and scale 2 give 4, which clamps to full strength.
            const float a = (pos[3] - dist) * colour[3];
            float cone = 1;
            if (spot) {
                const Vec& dir = run.Const(id + 1);
                cone = Saturate(Dot3(d, dir) + dir[3]);
            }
            // Both forms clamp to 0..1. They are written apart because the two kinds of light are
            // computed in different ways, and only the spot has a cone.
            const float att = spot ? Saturate(a) * cone : std::min(std::max(a, 0.0f), 1.0f);
            // Maps the cosine from -1..1 to 0..1, so a light at a right angle to the normal still
            // gives 0.5.
            const float half = Dot3(nw, d) * 0.5f + 0.5f;
            // The factors are the usual spherical-harmonics constants: sqrt(3 / (4 pi)) for the
            // three directional terms and 1 / (2 sqrt(pi)) for the constant one, which goes into
            // w.
            const Vec basis = {d[0] * 0.48860252f * att * half, d[1] * 0.48860252f * att * half,
                               d[2] * 0.48860252f * att * half, 0.28209479f * att * half};
            for (unsigned ch = 0; ch < 3; ++ch) {
                for (unsigned c = 0; c < 4; ++c)
                    sh[ch][c] += basis[c] * colour[ch];
            }
            const float l = spot ? Saturate(Dot3(nw, d)) : std::max(Dot3(nw, d), 0.0f);
            const float hh = 1 - half;
            // The wrapped term is 1 - (1 - half)^2. At a right angle half is 0.5, which gives
            // 0.75, where the Lambert term is already 0.
            const float lw = spot ? Saturate(1 - hh * hh) : std::max(1 - hh * hh, 0.0f);
            for (unsigned c = 0; c < (spot ? 3u : 4u); ++c) {
                lambert[c] += l * Saturate(a) * cone * colour[c];
                wrapped[c] += lw * Saturate(a) * cone * colour[c];
            }
        }
        // The alpha of both sums is fixed at 1, which discards whatever the point lights added to
        // it in the loop.
        lambert[3] = wrapped[3] = 1;
        ExpectNear(regs.o[0], sh[0], 4, "red");
        ExpectNear(regs.o[1], sh[1], 4, "green");
        ExpectNear(regs.o[2], sh[2], 4, "blue");
        ExpectNear(regs.o[3], lambert, 4, "Lambert");
        ExpectNear(regs.o[4], wrapped, 4, "wrapped");
    }
}

}  // namespace

namespace {

// Writes only the given number of rows: three for the world matrix, four for a projection. It has
// to be called before Run, which would otherwise fill the missing registers with random values.
void SetIdentity(CVsRun& run, uint32_t id, unsigned rows) {
    for (unsigned r = 0; r < rows; ++r) {
        run.Const(id, r) = {0, 0, 0, 0};
        run.Const(id, r)[r] = 1;
    }
}

// Identity matrices make the output equal to the animated object-space position, so each movement
// can be read off directly.
TEST(Dx9ShaderGenMaths, AnimationsMoveOnlyTheirAxes) {
    for (unsigned trial = 0; trial < 10; ++trial) {
        CVsRun run(500 + trial);
        SetIdentity(run, DX_CONST_WORLD, 3);
        SetIdentity(run, DX_CONST_WORLD_VIEW_PROJ, 4);
        TestShaderRegs regs;
        const Vec p = {run.Random(-5, 5), run.Random(-5, 5), run.Random(-5, 5), 1};
        const Vec colour = run.RandomVec(0, 1);
        std::memcpy(regs.v[0], p.data(), sizeof(p));
        // The temporary vector lives until the end of the full expression, so its data is still
        // there while memcpy reads it.
        std::memcpy(regs.v[3], Normalized3(run.RandomVec(-1, 1)).data(), sizeof(Vec));
        std::memcpy(regs.v[6], colour.data(), sizeof(colour));
        std::memcpy(regs.v[7], run.RandomVec(0, 1).data(), sizeof(Vec));
        const float height = run.Random(0, 1);
        // Stands in for the texture: any sampler and any coordinate return the same height in all
        // four channels. The height is captured by value.
        regs.sample = [height](unsigned, const float*, float* out) { out[0] = out[1] = out[2] = out[3] = height; };
        std::string error;

        const Generated grass = Generate({"", VS_GEN_GROUND_COVER | 3, XYZ | 0x10 | 0x40 | SETS_1, {}, 0x300});
        ASSERT_TRUE(run.Run(grass, &regs, &error)) << error;
        // With no texGen words the position is the first output of a 3.0 shader, so it is read
        // from o[0]. The maths tests above find their texGen results there instead.
        EXPECT_FLOAT_EQ(regs.o[0][2], p[2]) << "ground cover keeps z";

        const Generated wave = Generate({"", VS_GEN_WAVE_FORM, XYZ | 0x40 | SETS_1, {}, 0x300});
        ASSERT_TRUE(run.Run(wave, &regs, &error)) << error;
        // The sampled height is scaled by the first animation parameter and by the vertex colour's
        // alpha, so an alpha of 0 pins a vertex in place.
        const float lift = height * run.Const(DX_CONST_ANIM_PARAMS)[0] * colour[3];
        ExpectNear(regs.o[0], {p[0], p[1], p[2] + lift, 1}, 4, "wave form moves z");

        const Generated tree = Generate({"", VS_GEN_VEGETATION, XYZ | 0x10 | 0x40 | SETS_1, {}, 0x300});
        ASSERT_TRUE(run.Run(tree, &regs, &error)) << error;
        const Vec moved = {regs.o[0][0], regs.o[0][1], regs.o[0][2], 0};
        // Only the length is compared: the vertex may swing about the origin but must not stretch,
        // whatever direction the random wind constants give.
        EXPECT_NEAR(std::sqrt(Dot3(moved, moved)), std::sqrt(Dot3(p, p)), 1e-3f) << "vegetation keeps the distance";
    }
}

}  // namespace
