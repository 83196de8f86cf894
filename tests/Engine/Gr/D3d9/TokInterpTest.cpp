// The shader interpreter against cases worked out by hand, Direct3D 9's
// arithmetic rules first, and the built-in shaders' maths through it.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Gr/D3d9/Tok/TokBuiltin.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "tests/Support/TestShaderInterp.h"

namespace {

// Runs small vertex and pixel shaders through a test interpreter and compares the output registers
// with numbers worked out by hand. A test fills the constants and inputs of a TestShaderRegs,
// executes a program against it and reads the results back from the same object, so a test that
// needs a known start state builds a new one. Shader text goes through RunText, which assembles it
// and passes the words on, while the built-in shaders run straight from their stored words.
// Texture reads go to a callback that the test installs before the run, which makes the sampled
// values exact.
constexpr float INF = std::numeric_limits<float>::infinity();

// Two stages can fail and both report through error: an assembler failure returns before the
// registers are used, a run failure comes from TestShaderRunWords. Callers assert on the result
// and print error as the message.
bool RunText(const char* text, TestShaderRegs* regs, std::string* error) {
    TArray<uint32_t> words;
    D3d9TokError failure;
    if (!D3d9TokAssemble(text, &words, &failure)) {
        *error = failure.text;
        return false;
    }
    return TestShaderRunWords(words.Data(), words.Count(), regs, error);
}

void Set(float* reg, float x, float y, float z, float w) {
    reg[0] = x;
    reg[1] = y;
    reg[2] = z;
    reg[3] = w;
}

}  // namespace

TEST(D3d9Interp, ArithmeticFollowsDirect3DRules) {
    struct Row {
        const char* what;
        const char* body;  // reads c0, writes oPos
        float c0[4];
        float want[4];
    };
    // Worked rows: lrp gives 0.25 * 4 + 0.75 * 8 = 7. nrm divides all four components by the
    // length of xyz, so (3, 0, 4, 10) with length 5 ends with w = 2. dst of (1, 2, 3, 4) and its
    // reverse gives (1, 2 * 3, 3, 1). The sge and slt row adds two complementary results, so each
    // component must be 1. The dp3 and dp4 row leaves r0.zw unwritten and expects them to read as
    // zero.
    const Row rows[] = {
        {"rsq takes |x|", "rsq oPos, c0.x", {-4, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"rsq(0) is +inf", "rsq oPos, c0.y", {1, 0, 0, 0}, {INF, INF, INF, INF}},
        {"rcp(0) is +inf", "rcp oPos, c0.z", {1, 1, 0, 1}, {INF, INF, INF, INF}},
        {"log takes |x|", "log oPos, c0.x", {-8, 0, 0, 0}, {3, 3, 3, 3}},
        {"log(0) is -inf", "log oPos, c0.y", {1, 0, 0, 0}, {-INF, -INF, -INF, -INF}},
        {"a scalar reads the replicated component", "rcp oPos, c0.w", {1, 2, 4, 8}, {0.125f, 0.125f, 0.125f, 0.125f}},
        {"exp", "exp oPos, c0.x", {3, 0, 0, 0}, {8, 8, 8, 8}},
        {"frc of a negative", "frc oPos, c0", {-0.25f, 1.5f, 2, -3.75f}, {0.75f, 0.5f, 0, 0.25f}},
        {"sge and slt", "sge r0, c0, c0.y\nslt r1, c0, c0.y\nadd oPos, r0, r1", {1, 2, 3, 2}, {1, 1, 1, 1}},
        {"sge splits at equality", "sge oPos, c0, c0.y", {1, 2, 3, 2}, {0, 1, 1, 1}},
        {"lrp", "lrp oPos, c0.x, c0.y, c0.z", {0.25f, 4, 8, 0}, {7, 7, 7, 7}},
        {"dp3 and dp4", "dp3 r0.x, c0, c0\ndp4 r0.y, c0, c0\nmov oPos, r0", {1, 2, 3, 4}, {14, 30, 0, 0}},
        // Each component reads its own place of the swizzle: .xy is .xyyy.
        {"min and max", "min r0.xy, c0.xy, c0.zw\nmax r0.zw, c0.xy, c0.zw\nmov oPos, r0", {1, 5, 3, 2},
         {1, 2, 5, 5}},
        {"negate and swizzle", "mov oPos, -c0.wzyx", {1, 2, 3, 4}, {-4, -3, -2, -1}},
        {"write mask keeps the rest", "mov oPos, c0.x\nmov oPos.yw, c0.y", {7, 9, 0, 0}, {7, 9, 7, 9}},
        {"sgn", "sgn oPos, c0, r1, r2", {-3, 0, 2, -0.0f}, {-1, 0, 1, 0}},
        {"nrm", "nrm oPos, c0", {3, 0, 4, 10}, {0.6f, 0, 0.8f, 2}},
        {"pow takes |x|", "pow oPos, c0.x, c0.y", {-2, 3, 0, 0}, {8, 8, 8, 8}},
        {"dst", "dst oPos, c0, c0.wzyx", {1, 2, 3, 4}, {1, 6, 3, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // New registers for each row keep a value left behind by one row from satisfying the next.
        TestShaderRegs regs;
        Set(regs.c[0], row.c0[0], row.c0[1], row.c0[2], row.c0[3]);
        std::string text = std::string("vs_2_0\n") + row.body + "\n", error;
        ASSERT_TRUE(RunText(text.c_str(), &regs, &error)) << error;
        // EXPECT_FLOAT_EQ takes equal infinities as equal and does not tell -0 from 0, so the sgn
        // row does not pin the sign of a zero result.
        for (unsigned k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(regs.oPos[k], row.want[k]) << "component " << k;
    }
}

TEST(D3d9Interp, MovaRoundsToNearestForRelativeConstants) {
    // c[10 + a0.x] holds its own index; mova of 1.5 reads c12, of 1.49 c11,
    // of -1.5 c9 (rounding half up: floor(x + 0.5)).
    const float inputs[][2] = {{1.5f, 12}, {1.49f, 11}, {-1.5f, 9}, {-0.6f, 9}};
    // The last input separates rounding from truncation: floor(-0.6 + 0.5) = floor(-0.1) = -1
    // reads c9, where cutting off the fraction would read c10.
    for (const auto& input : inputs) {
        TestShaderRegs regs;
        for (int i = 0; i < 20; ++i)
            Set(regs.c[i], static_cast<float>(i), 0, 0, 0);
        // Overwrites c0's own index with the mova input. The lookup is not disturbed, because the
        // inputs only reach c9 to c12.
        Set(regs.c[0], input[0], 0, 0, 0);
        std::string error;
        ASSERT_TRUE(RunText("vs_2_0\nmova a0.x, c0.x\nmov oPos, c10[a0.x]\n", &regs, &error)) << error;
        EXPECT_EQ(regs.oPos[0], input[1]) << input[0];
    }
}

// m4x4 is four dp4 against c4 to c7: x = 1 + 10 = 11, y = 2 * 2 + 20 = 24, z = 3 * 3 + 30 = 39.
// m3x2 is two dp3 against c4 and c5, so the w column drops out and leaves 1 and 4. oT0 is read
// back as o[0].
TEST(D3d9Interp, MatrixMacrosUseConsecutiveRegisters) {
    TestShaderRegs regs;
    Set(regs.c[0], 1, 2, 3, 1);
    Set(regs.c[4], 1, 0, 0, 10);
    Set(regs.c[5], 0, 2, 0, 20);
    Set(regs.c[6], 0, 0, 3, 30);
    Set(regs.c[7], 0, 0, 0, 1);
    std::string error;
    ASSERT_TRUE(RunText("vs_2_0\nm4x4 oPos, c0, c4\nm3x2 oT0.xy, c0, c4\n", &regs, &error)) << error;
    EXPECT_FLOAT_EQ(regs.oPos[0], 11);
    EXPECT_FLOAT_EQ(regs.oPos[1], 24);
    EXPECT_FLOAT_EQ(regs.oPos[2], 39);
    EXPECT_FLOAT_EQ(regs.oPos[3], 1);
    EXPECT_FLOAT_EQ(regs.o[0][0], 1);
    EXPECT_FLOAT_EQ(regs.o[0][1], 4);
}

TEST(D3d9Interp, LoopsBranchesAndPredicates) {
    TestShaderRegs regs;
    for (int i = 0; i < 8; ++i)
        Set(regs.c[i], static_cast<float>(i + 1), 0, 0, 0);
    // loop i0 = (count 3, start 2, step 2): sums c2, c4, c6 = 3 + 5 + 7.
    const char* text =
        "vs_3_0\n"
        "defi i0, 3, 2, 2, 0\n"
        "defi i1, 4, 0, 0, 0\n"
        "def c20, 0, 1, -1, 0\n"
        "dcl_position o0\n"
        "mov r0, c20.x\n"
        "loop aL, i0\n"
        "add r0.x, r0.x, c0[aL].x\n"
        "endloop\n"
        "rep i1\n"
        "add r0.y, r0.y, c20.y\n"
        "breakc_ge r0.y, c1.x\n"
        "endrep\n"
        "ifc_lt r0.x, c20.x\n"
        "mov r0.z, c20.z\n"
        "else\n"
        "mov r0.z, c20.y\n"
        "endif\n"
        "setp_gt p0, r0, c20.y\n"
        "(p0) mov r0, c20.x\n"
        "mov o0, r0\n";
    // rep i1 allows four passes, but breakc_ge leaves once r0.y reaches c1.x = 2. ifc_lt tests 15
    // < 0, so the else branch sets z to 1. setp_gt compares each component with 1 and gives (true,
    // true, false, false).
    std::string error;
    ASSERT_TRUE(RunText(text, &regs, &error)) << error;
    // x = 15 > 1 and zeroed by the predicate; y stops at 2 = c1.x, not > 1? 2 > 1: zeroed;
    // z = 1 is not > 1: kept; w = 0 kept.
    EXPECT_FLOAT_EQ(regs.o[0][0], 0);
    EXPECT_FLOAT_EQ(regs.o[0][1], 0);
    EXPECT_FLOAT_EQ(regs.o[0][2], 1);
    EXPECT_FLOAT_EQ(regs.o[0][3], 0);
    // Without the predicate step, the loop sums are visible.
    TestShaderRegs plain = TestShaderRegs();
    for (int i = 0; i < 8; ++i)
        Set(plain.c[i], static_cast<float>(i + 1), 0, 0, 0);
    // Erases from setp_gt up to the final mov o0, which removes the setp and the predicated mov
    // together. Dropping only the setp would leave (p0) reading a predicate that nothing had set.
    std::string cut = text;
    cut.erase(cut.find("setp_gt"), cut.find("mov o0") - cut.find("setp_gt"));
    ASSERT_TRUE(RunText(cut.c_str(), &plain, &error)) << error;
    EXPECT_FLOAT_EQ(plain.o[0][0], 15);
    EXPECT_FLOAT_EQ(plain.o[0][1], 2);
    EXPECT_FLOAT_EQ(plain.o[0][2], 1);
}

TEST(D3d9Interp, PixelShaderSamplesKillsAndCompares) {
    TestShaderRegs regs;
    Set(regs.t[0], 0.25f, 0.5f, 0, 2);
    Set(regs.c[0], -1, 1, 0.5f, 0);
    std::vector<unsigned> samplers;
    // Echoes the coordinate back as the texel, so r0 shows exactly what the sampler was handed.
    regs.sample = [&](unsigned sampler, const float* coord, float* out) {
        samplers.push_back(sampler);
        Set(out, coord[0], coord[1], coord[2], coord[3]);
    };
    std::string error;
    ASSERT_TRUE(RunText("ps_2_0\ndcl t0\ndcl_2d s5\ntexldp r0, t0, s5\ncmp r1, c0, c0.y, c0.z\n"
                    "dp2add r2, r0, c0.y, c0.z\ntexkill c0\nadd oC0, r0, r1\nmov oC1, r2\n",
                    &regs, &error))
        << error;
    // The list holds one element, the register number of s5, so this also checks that the texture
    // was read exactly once.
    ASSERT_EQ(samplers, std::vector<unsigned>{5});
    // texldp divides by w: (0.125, 0.25, 0, 2).
    EXPECT_FLOAT_EQ(regs.oC[0][0], 0.125f + 0.5f);
    // cmp picks c0.y where c0 is at least 0 and c0.z elsewhere, so c0 = (-1, 1, 0.5, 0) makes r1
    // start with 0.5, then 1.
    EXPECT_FLOAT_EQ(regs.oC[0][1], 0.25f + 1.0f);
    // dp2add multiplies r0.x and r0.y by the replicated c0.y = 1, then adds c0.z = 0.5.
    EXPECT_FLOAT_EQ(regs.oC[1][0], 0.125f + 0.25f + 0.5f);
    // c0.x = -1 is enough to kill. The colours checked above are written after texkill, so the
    // interpreter has to record the kill and carry on.
    EXPECT_TRUE(regs.killed);
}

TEST(D3d9Interp, BuiltinShadersComputeTheirFormulas) {
    const auto run = [](D3d9BuiltinShader shader, TestShaderRegs* regs) {
        std::string error;
        // The enum value is the index into the table, so both must keep the same order. A failed
        // run is only reported here, and the value checks after it still execute.
        const D3d9BuiltinEntry& entry = D3D9_BUILTIN_TABLE[shader];
        EXPECT_TRUE(TestShaderRunWords(entry.words, entry.count, regs, &error)) << entry.name << ": " << error;
    };
    // Full-screen: (2x - 1, 2y - 1, z, 1) and (x + c0.x, 1 - y + c0.y).
    TestShaderRegs full;
    Set(full.v[0], 0.25f, 0.75f, 0.5f, 1);
    Set(full.c[0], 0.01f, 0.02f, 0, 0);
    run(D3D9_BUILTIN_FULL_SCREEN_VS, &full);
    EXPECT_FLOAT_EQ(full.oPos[0], -0.5f);
    EXPECT_FLOAT_EQ(full.oPos[1], 0.5f);
    EXPECT_FLOAT_EQ(full.oPos[2], 0.5f);
    EXPECT_FLOAT_EQ(full.oPos[3], 1.0f);
    EXPECT_FLOAT_EQ(full.o[0][0], 0.26f);
    EXPECT_FLOAT_EQ(full.o[0][1], 0.27f);

    // Linear depth with near 1 and far 100 at z = 0.5: 1 / (100 - 0.5 * 99).
    TestShaderRegs linear;
    Set(linear.c[0], 0, 0, 1, 100);
    linear.sample = [](unsigned, const float*, float* out) { Set(out, 0.5f, 0, 0, 0); };
    run(D3D9_BUILTIN_LINEAR_DEPTH_PS, &linear);
    EXPECT_FLOAT_EQ(linear.oC[0][0], 1.0f / 50.5f);
    EXPECT_FLOAT_EQ(linear.oC[0][1], 0.0f);

    // RAWZ: bytes 0x12 (w), 0x34 (x) and 0x56 (y) make z = 0x123456 / 2^24.
    TestShaderRegs rawz;
    Set(rawz.c[0], 0, 0, 1, 100);
    // The 0.9 in z is no part of the depth; a shader that used it would miss the expected value.
    rawz.sample = [](unsigned, const float*, float* out) {
        Set(out, 0x34 / 255.0f, 0x56 / 255.0f, 0.9f, 0x12 / 255.0f);
    };
    run(D3D9_BUILTIN_LINEAR_DEPTH_RAWZ_PS, &rawz);
    const double z = 0x123456 / 16777216.0;
    // The tolerance allows for rebuilding a 24-bit number from three scaled bytes in float, while
    // the expected value is computed in double.
    EXPECT_NEAR(rawz.oC[0][0], 1.0 / (100.0 - z * 99.0), 1e-6);

    // Transform and line: four dot products with c0-c3, colour passed through.
    TestShaderRegs line;
    Set(line.v[0], 1, 2, 3, 1);
    Set(line.v[1], 0.1f, 0.2f, 0.3f, 0.4f);
    Set(line.c[0], 1, 0, 0, 5);
    Set(line.c[1], 0, 1, 0, 6);
    Set(line.c[2], 0, 0, 1, 7);
    Set(line.c[3], 0, 0, 0, 1);
    run(D3D9_BUILTIN_LINE_VS, &line);
    // v0.w = 1 turns the fourth column into an offset: 1 + 5 = 6 here and 3 + 7 = 10 for z.
    EXPECT_FLOAT_EQ(line.oPos[0], 6);
    EXPECT_FLOAT_EQ(line.oPos[2], 10);
    EXPECT_FLOAT_EQ(line.oD[0][3], 0.4f);

    // Depth copy: (sample.x, 0, 0, 0); depth only: zero.
    TestShaderRegs copy;
    // Four different components show which one is copied: 0.7 must come out in x, and w must be 0
    // although the sample holds 1.
    copy.sample = [](unsigned, const float*, float* out) { Set(out, 0.7f, 0.8f, 0.9f, 1); };
    run(D3D9_BUILTIN_DEPTH_COPY_PS, &copy);
    EXPECT_FLOAT_EQ(copy.oC[0][0], 0.7f);
    EXPECT_FLOAT_EQ(copy.oC[0][3], 0.0f);
}
