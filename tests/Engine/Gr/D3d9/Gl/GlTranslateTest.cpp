// The shader translator without a GL context: what it reads of a stream
// (the interface a device binds), the streams it refuses, and the parts of
// the program text that the program key selects.

#include <gtest/gtest.h>

#include <string>

#include "Engine/Gr/D3d9/Gl/GlTranslate.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"

namespace {

// Runs the text through two steps, the assembler and then the translator's reader, and `||` stops
// at the first that refuses. Both fill the same failure record, so a false return may come from
// either. The error string is written on failure and otherwise left as the caller had it.
bool Read(const char* text, GlShader* shader, std::string* error) {
    TArray<uint32_t> words;
    D3d9TokError failure;
    if (!D3d9TokAssemble(text, &words, &failure) || !GlTranslateRead(words.Data(), words.Count(), shader, &failure)) {
        *error = failure.text;
        return false;
    }
    return true;
}

// Uses EXPECT, because gtest's ASSERT macros return nothing and so cannot stand in a function with
// a result. After a refusal the test therefore goes on with whatever the reader had filled in.
GlShader MustRead(const char* text) {
    GlShader shader;
    std::string error;
    EXPECT_TRUE(Read(text, &shader, &error)) << error << "\n" << text;
    return shader;
}

// The register numbers are chosen to differ from list positions: the second attribute sits in v3,
// the sampler in s1, the point size in o3. i0 has its own defi, and the access through a0 makes
// the range of constants unknowable from the text.
const char* const VS3_TEXT =
    "vs_3_0\n"
    "def c10, 1, 0.5, 0, 2\n"
    "defi i0, 3, 0, 1, 0\n"
    "dcl_position v0\n"
    "dcl_texcoord2 v3\n"
    "dcl_position o0\n"
    "dcl_texcoord1 o1\n"
    "dcl_color o2\n"
    "dcl_psize o3\n"
    "dcl_2d s1\n"
    "mova a0.x, v3.x\n"
    "mov r0, c20[a0.x]\n"
    "loop aL, i0\n"
    "add r0, r0, v0\n"
    "endloop\n"
    "texldl r1, v3, s1\n"
    "mov o0, r0\n"
    "mov o1, r1\n"
    "mov o2, c10\n"
    "mov o3, c10.w\n";

// s1 is left out so that the sampler mask has a gap, c3 is the highest constant read, and vFace is
// declared beside two real varyings so that the count can tell them apart.
const char* const PS3_TEXT =
    "ps_3_0\n"
    "dcl_texcoord1 v0.xy\n"
    "dcl_color v1\n"
    "dcl_2d s0\n"
    "dcl_cube s2\n"
    "dcl vFace\n"
    "texld r0, v0, s0\n"
    "texld r1, v0, s2\n"
    "mul r0, r0, v1\n"
    "mul oC0, r0, c3\n"
    "mov oC1, r1\n"
    "mov oDepth, r1.x\n";

}  // namespace

TEST(GlTranslate, ReadsTheInterfaceADeviceBinds) {
    const GlShader vs = MustRead(VS3_TEXT);
    EXPECT_TRUE(vs.vertex);
    // Stops the test here on a wrong count, since the next lines index the first two entries.
    ASSERT_EQ(vs.attrCount, 2);
    EXPECT_EQ(vs.attrs[0].location, 0);
    EXPECT_EQ(vs.attrs[0].usage, 0);
    EXPECT_EQ(vs.attrs[1].location, 3);
    // Usage 5 is D3DDECLUSAGE_TEXCOORD and usage 0 above is POSITION.
    EXPECT_EQ(vs.attrs[1].usage, 5);
    EXPECT_EQ(vs.attrs[1].usageIndex, 2);
    EXPECT_EQ(vs.positionReg, 0);
    EXPECT_EQ(vs.pointSizeReg, 3);
    EXPECT_TRUE(vs.writesPointSize);
    EXPECT_EQ(vs.varyingCount, 2);  // texcoord1 and color0: position and size are not varyings
    EXPECT_EQ(vs.samplerMask, 0x2);
    // c20 indexed by a0: the whole file is uploaded; i0 is the shader's own.
    EXPECT_EQ(vs.floatConsts, 256);
    // Every integer register in the mask must also be one the shader defines with defi, which
    // leaves the device none to upload.
    EXPECT_EQ(vs.intConstMask & ~vs.defiMask, 0);

    const GlShader ps = MustRead(PS3_TEXT);
    EXPECT_FALSE(ps.vertex);
    // s0 gives bit 0 and s2 gives bit 2: 0x1 | 0x4 = 0x5.
    EXPECT_EQ(ps.samplerMask, 0x5);
    EXPECT_EQ(ps.samplerType[2], D3D9_SAMPLER_CUBE);
    EXPECT_EQ(ps.floatConsts, 4);  // c0 to c3
    EXPECT_EQ(ps.colorOutMask, 0x3);
    EXPECT_TRUE(ps.writesDepth);
    EXPECT_EQ(ps.varyingCount, 2);

    // Shader model 2 links by register: oD1 and oT3 are colour 1 and texture coordinate 3.
    const GlShader vs2 = MustRead("vs_2_0\ndcl_position v0\nmov oPos, v0\nmov oD1, v0\nmov oT3, v0\n");
    const GlShader ps2 = MustRead("ps_2_0\ndcl v1\ndcl t3\nadd oC0, v1, t3\n");
    ASSERT_EQ(vs2.varyingCount, 2);
    ASSERT_EQ(ps2.varyingCount, 2);
    // Compared position by position, so the two stages must agree on the order of their varyings
    // as well as on the semantics.
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(vs2.varyings[i].usage, ps2.varyings[i].usage);
        EXPECT_EQ(vs2.varyings[i].usageIndex, ps2.varyings[i].usageIndex);
    }
}

TEST(GlTranslate, RefusesStreamsItCannotTranslateSafely) {
    struct Row {
        const char* what;
        const char* text;
    };
    // The range rows each overstep by a little: m4x4 reads four rows, c254 to c257, where the file
    // ends at c255, and m3x3 reads r10 to r12, where vs_2_0 ends at r11.
    const Row rows[] = {
        {"a profile the device does not take", "ps_1_1\nmov r0, v0\n"},
        {"a constant past the file", "ps_2_0\nmov oC0, c32\n"},
        {"an input never declared", "ps_2_0\nmov oC0, v0\n"},
        {"a matrix macro running past the file", "vs_2_0\ndcl_position v0\nm4x4 oPos, v0, c254\n"},
        {"a matrix macro reading inputs never declared", "vs_2_0\ndcl_position v0\nm4x4 oPos, v0, v0\n"},
        {"a matrix macro running past the temporaries", "vs_2_0\ndcl_position v0\nm3x3 r0.xyz, v0, r10\n"},
        {"a call to a missing label", "vs_2_0\ncall l3\nret\n"},
        {"recursion", "vs_2_0\ncall l1\nret\nlabel l1\ncall l2\nret\nlabel l2\ncall l1\nret\n"},
        {"a label inside flow control", "vs_2_0\ndefb b0, true\nif b0\nlabel l1\nendif\nret\n"},
        {"two inputs of one semantic", "ps_3_0\ndcl_texcoord0 v0\ndcl_texcoord0 v1\nadd oC0, v0, v1\n"},
        {"two outputs of one semantic",
         "vs_3_0\ndcl_position o0\ndcl_color o1\ndcl_color o2\nmov o0, c0\nmov o1, c0\nmov o2, c0\n"},
    };
    for (const Row& row : rows) {
        // Fresh for each row, so that text left by an earlier refusal cannot satisfy the check for
        // a message.
        GlShader shader;
        std::string error;
        EXPECT_FALSE(Read(row.text, &shader, &error)) << row.what;
        EXPECT_FALSE(error.empty()) << row.what;
    }
    // Both stages are needed, in their places.
    const GlShader vs = MustRead(VS3_TEXT);
    TString<char> vsText, psText;
    D3d9TokError error;
    EXPECT_FALSE(GlTranslateProgram(vs, vs, GlProgramOptions{}, &vsText, &psText, &error));
}

TEST(GlTranslate, ProgramKeySelectsEpilogueAndSamplers) {
    const GlShader vs = MustRead(VS3_TEXT);
    const GlShader ps = MustRead(PS3_TEXT);
    // A null string means that the row does not check that side. The options are filled by
    // position: shadow mask, alpha function, clip plane count, clip control.
    struct Row {
        const char* what;
        GlProgramOptions options;
        const char* inVs;
        const char* notInVs;
        const char* inPs;
        const char* notInPs;
    };
    // Some wanted strings span two statements and so pin their order too. Without clip control z
    // is remapped as 2z - w, taking 0 to -w and w to w. Alpha functions 7 and 8 are
    // D3DCMP_GREATEREQUAL and D3DCMP_ALWAYS.
    const Row rows[] = {
        {"defaults", {}, "pos.xy += vl_posFixup.xy * pos.w", "gl_ClipDistance", "uniform sampler2D vl_ps0;",
         "discard"},
        {"clip planes from the position before the shift", {0, 0, 2, true},
         "gl_ClipDistance[1] = dot(pos, vl_clipPlane[1]);\n  pos.xy +=", "pos.y = -pos.y", nullptr, nullptr},
        {"no clip control", {0, 0, 0, false}, "pos.y = -pos.y;\n  pos.z = 2.0 * pos.z - pos.w;", nullptr, nullptr,
         nullptr},
        {"shadow sampler", {0x1, 0, 0, true}, nullptr, nullptr, "uniform sampler2DShadow vl_ps0;", nullptr},
        {"shadow mask on a cube sampler is ignored", {0x4, 0, 0, true}, nullptr, nullptr,
         "uniform samplerCube vl_ps2;", "Shadow"},
        {"alpha test greater-equal", {0, 7, 0, true}, nullptr, nullptr, "if (!(vl_oC0.a >= vl_alphaRef)) discard;",
         nullptr},
        {"alpha test always", {0, 8, 0, true}, nullptr, nullptr, nullptr, "vl_alphaRef"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TString<char> vsText, psText;
        D3d9TokError error;
        ASSERT_TRUE(GlTranslateProgram(vs, ps, row.options, &vsText, &psText, &error)) << error.text;
        const std::string v = vsText.Str(), p = psText.Str();
        // Null counts as found, which lets the wanted checks skip it. The unwanted checks must
        // test for null themselves, or a null there would read as a match.
        const auto has = [](const std::string& text, const char* part) {
            return part == nullptr || text.find(part) != std::string::npos;
        };
        EXPECT_TRUE(has(v, row.inVs)) << v;
        EXPECT_TRUE(!row.notInVs || !has(v, row.notInVs)) << v;
        EXPECT_TRUE(has(p, row.inPs)) << p;
        EXPECT_TRUE(!row.notInPs || !has(p, row.notInPs)) << p;
    }
    GlProgramKey a{&vs, &ps, {1, 2, 3, true}}, b = a;
    EXPECT_TRUE(GlProgramKeyEqual(a, b));
    EXPECT_EQ(GlProgramKeyHash(a), GlProgramKeyHash(b));
    // One changed option is enough to part the keys. Their hashes are not compared again, since
    // unequal keys may share one.
    b.options.clipPlanes = 4;
    EXPECT_FALSE(GlProgramKeyEqual(a, b));
}

TEST(GlTranslate, CommentBlocksChangeNothing) {
    // The compiler's constant table rides in a comment block between instructions.
    const GlShader plain = MustRead(PS3_TEXT);
    std::string commented = PS3_TEXT;
    // The first "texld" is the first instruction after the declarations, and the block ends in a
    // newline, so it becomes a line of its own there.
    commented.insert(commented.find("texld"), "comment 0x42415443 0x1c 0x0 0x12345678\n");
    const GlShader withTable = MustRead(commented.c_str());
    const GlShader vs = MustRead(VS3_TEXT);
    TString<char> vsA, psA, vsB, psB;
    D3d9TokError error;
    ASSERT_TRUE(GlTranslateProgram(vs, plain, GlProgramOptions{}, &vsA, &psA, &error)) << error.text;
    ASSERT_TRUE(GlTranslateProgram(vs, withTable, GlProgramOptions{}, &vsB, &psB, &error)) << error.text;
    EXPECT_STREQ(psA.Str(), psB.Str());
    EXPECT_STREQ(vsA.Str(), vsB.Str());
}
