// The shader-token library: golden disassembly of hand-written streams, the
// assembler reading back what the disassembler writes, the profile refusals,
// malformed streams, and the streams parsing in a second, independent parser.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Engine/Gr/D3d9/D3d9Types.h"
#include "Engine/Gr/D3d9/Tok/TokBuiltin.h"
#include "Engine/Gr/D3d9/Tok/TokDecode.h"
#include "Engine/Gr/D3d9/Tok/TokEncode.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "Engine/Gr/D3d9/Tok/TokValidate.h"

#if VL_HAVE_MOJOSHADER
#include <mojoshader.h>
#endif

namespace {

// Checks that the token disassembler, assembler, validator, writer and decoder agree about the
// same Direct3D 9 shader streams. Goldens pairs streams with their text, and small helpers wrap
// the library calls in standard strings and vectors so that results can be compared whole.
// Round-trip tests go from words to text and back, while refusal tests feed in a broken or
// over-limit stream and look for part of the error message. Assemble returns an empty vector on
// failure, which a test must not mistake for a stream. When MojoShader is available, it parses the
// golden and built-in streams as well.
struct Golden {
    const char* name;
    // The whole stream, from the version token to the end token 0x0000FFFF.
    std::vector<uint32_t> words;
    // Compared with the disassembler's output character by character and also fed to the
    // assembler, so it has to use the disassembler's own spelling of numbers, suffixes and line
    // ends.
    const char* text;
};

// One hand-written stream per profile, with relative addressing, loops,
// predicates, comparisons, modifiers, declarations and a comment block.
const std::vector<Golden>& Goldens() {
    // Order matters: DecoderSkipsCommentsUnlessAsked takes entry 3 as the ps_3_0 stream, so add
    // new entries at the end. In an instruction token the low 16 bits are the opcode and bits 24
    // to 27 count the words that follow. 0x04000009 is dp4 with four of them: the destination, v0,
    // c0, and 0xB0000000 for a0.x, which is there because bit 13 of 0xA0E42000 marks c0 as
    // relatively addressed.
    static const std::vector<Golden> goldens = {
        {"vs_2_0",
         {0xFFFE0200, 0x05000051, 0xA00F0004, 0x3F800000, 0x00000000, 0x40000000, 0xBF800000,  // def c4
          0x0200001F, 0x80000000, 0x900F0000,                                               // dcl_position v0
          0x0200001F, 0x80010005, 0x900F0001,                                               // dcl_texcoord1 v1
          0x0200002E, 0xB0010000, 0x90000001,                                               // mova a0.x, v1.x
          0x04000009, 0xC0010000, 0x90E40000, 0xA0E42000, 0xB0000000,                       // dp4 oPos.x, v0, c0[a0.x]
          0x03000005, 0x800F0000, 0x90E40000, 0xA0550004,                                   // mul r0, v0, c4.y
          0x03000002, 0xE0030000, 0x81E40000, 0xA0E40004,                                   // add oT0.xy, -r0, c4
          0x02000007, 0xD00F0000, 0xA0FF0004,                                               // rsq oD0, c4.w
          0x0000FFFF},
         "vs_2_0\n"
         "def c4, 1, 0, 2, -1\n"
         "dcl_position v0\n"
         "dcl_texcoord1 v1\n"
         "mova a0.x, v1.x\n"
         "dp4 oPos.x, v0, c0[a0.x]\n"
         "mul r0, v0, c4.y\n"
         "add oT0.xy, -r0, c4\n"
         "rsq oD0, c4.w\n"},
        {"vs_3_0",
         {0xFFFE0300, 0x05000030, 0xF00F0000, 4, 0, 1, 0,  // defi i0, 4, 0, 1, 0
          0x0200001F, 0x80000000, 0x900F0000,              // dcl_position v0
          0x0200001F, 0x80000000, 0xE00F0000,              // dcl_position o0
          0x0200001F, 0x80020005, 0xE0030001,              // dcl_texcoord2 o1.xy
          0x0200001F, 0x90000000, 0xA00F0801,              // dcl_2d s1
          0x02000001, 0xE00F0000, 0x90E40000,              // mov o0, v0
          0x0200001B, 0xF0E40800, 0xF0E40000,              // loop aL, i0
          0x04000002, 0x800F0000, 0x80E40000, 0xA0E42000, 0xF0000800,  // add r0, r0, c0[aL]
          0x0000001D,                                                  // endloop
          0x0301005E, 0xB0011000, 0x80000000, 0xA0000001,              // setp_gt p0.x, r0.x, c1.x
          0x1400005F, 0xE0030001, 0x80E40000, 0xA0E40801, 0xB0001000,  // (p0.x) texldl o1.xy, r0, s1
          0x0000FFFF},
         "vs_3_0\n"
         "defi i0, 4, 0, 1, 0\n"
         "dcl_position v0\n"
         "dcl_position o0\n"
         "dcl_texcoord2 o1.xy\n"
         "dcl_2d s1\n"
         "mov o0, v0\n"
         "loop aL, i0\n"
         "add r0, r0, c0[aL]\n"
         "endloop\n"
         "setp_gt p0.x, r0.x, c1.x\n"
         "(p0.x) texldl o1.xy, r0, s1\n"},
        {"ps_2_0",
         {0xFFFF0200, 0x05000051, 0xA00F0000, 0x3F000000, 0x3E800000, 0x00000000, 0x3F800000,  // def c0
          0x0200001F, 0x80000000, 0xB0030000,                                               // dcl t0.xy
          0x0200001F, 0x80000000, 0x900F0000,                                               // dcl v0
          0x0200001F, 0x90000000, 0xA00F0800,                                               // dcl_2d s0
          0x0200001F, 0x98000000, 0xA00F0803,                                               // dcl_cube s3
          0x03000042, 0x800F0000, 0xB0E40000, 0xA0E40803,                                   // texld r0, t0, s3
          0x03010042, 0x800F0001, 0xB0E40000, 0xA0E40800,                                   // texldp r1, t0, s0
          0x04000004, 0x801F0000, 0x80E40000, 0x90E40000, 0xA0000000,                       // mad_sat
          0x04000058, 0x80070000, 0x81E40001, 0xA0AA0000, 0x80E40000,                       // cmp
          0x01000041, 0xB00F0000,                                                           // texkill t0
          0x02000001, 0x802F0800, 0x80E40000,                                               // mov_pp oC0, r0
          0x0000FFFF},
         "ps_2_0\n"
         "def c0, 0.5, 0.25, 0, 1\n"
         "dcl t0.xy\n"
         "dcl v0\n"
         "dcl_2d s0\n"
         "dcl_cube s3\n"
         "texld r0, t0, s3\n"
         "texldp r1, t0, s0\n"
         "mad_sat r0, r0, v0, c0.x\n"
         "cmp r0.xyz, -r1, c0.z, r0\n"
         "texkill t0\n"
         "mov_pp oC0, r0\n"},
        {"ps_3_0",
         {0xFFFF0300, 0x0002FFFE, 0x12345678, 0x9ABCDEF0,                                   // comment
          0x05000051, 0xA00F0002, 0x3F800000, 0x00000000, 0x00000000, 0x00000000,           // def c2
          0x0200001F, 0x80000005, 0x90430000,  // dcl_texcoord_centroid v0.xy
          0x0200001F, 0x80000000, 0x900F1001,                                               // dcl vFace
          0x0200001F, 0x90000000, 0xA00F0800,                                               // dcl_2d s0
          0x02040029, 0x90001001, 0xA0550002,                                               // ifc_lt vFace.x, c2.y
          0x03000042, 0x800F0000, 0x90E40000, 0xA0E40800,                                   // texld r0, v0, s0
          0x0000002A,                                                                       // else
          0x02000001, 0x800F0000, 0xACE40002,                                               // mov r0, -c2_abs
          0x0000002B,                                                                       // endif
          0x02000001, 0x800F0800, 0x80E40000,                                               // mov oC0, r0
          0x0000FFFF},
         "ps_3_0\n"
         "comment 0x12345678 0x9abcdef0\n"
         "def c2, 1, 0, 0, 0\n"
         "dcl_texcoord_centroid v0.xy\n"
         "dcl vFace\n"
         "dcl_2d s0\n"
         "ifc_lt vFace.x, c2.y\n"
         "texld r0, v0, s0\n"
         "else\n"
         "mov r0, -c2_abs\n"
         "endif\n"
         "mov oC0, r0\n"},
    };
    return goldens;
}

// Returns whatever text was produced even if disassembly fails. Only ok tells the two apart, so
// callers that leave it null depend on a later comparison to notice.
std::string Disassemble(const std::vector<uint32_t>& words, bool* ok = nullptr) {
    TString<char> text;
    D3d9TokError error;
    const bool done = D3d9TokDisassemble(words.data(), static_cast<uint32_t>(words.size()), &text, &error);
    if (ok)
        *ok = done;
    return text.Str();
}

// The assembler accepts text that breaks a profile's limits, such as r12 in vs_2_0. The refusal
// rows depend on that split, since they need the words of a bad shader in order to hand them to
// Validate.
std::vector<uint32_t> Assemble(const std::string& text, std::string* error = nullptr) {
    TArray<uint32_t> words;
    D3d9TokError failure;
    if (!D3d9TokAssemble(text.c_str(), &words, &failure)) {
        if (error)
            *error = failure.text;
        // Empty cannot be confused with a real result, because even the shortest stream has a
        // version token and an end token.
        return {};
    }
    return std::vector<uint32_t>(words.begin(), words.end());
}

// A slotLimit of 0 does not mean that no slots are allowed: the 64-slot ps_2_0 row passes with it
// and the 65-slot row is refused. The error string is written only on refusal, so after a success
// it keeps its earlier content.
bool Validate(const std::vector<uint32_t>& words, std::string* error = nullptr, uint32_t slotLimit = 0) {
    D3d9TokError failure;
    const bool ok = D3d9TokValidate(words.data(), static_cast<uint32_t>(words.size()), slotLimit, nullptr, &failure);
    if (!ok && error)
        *error = failure.text;
    return ok;
}

#if VL_HAVE_MOJOSHADER
// The independent parser's verdict: its first error, or "" when it took the stream.
std::string MojoErrors(const std::vector<uint32_t>& words) {
    // MojoShader takes the stream as bytes, hence the cast and the word count times four.
    const MOJOSHADER_parseData* data =
        MOJOSHADER_parse("bytecode", nullptr, reinterpret_cast<const unsigned char*>(words.data()),
                         static_cast<unsigned>(words.size() * 4), nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr);
    // errors[0] exists only when error_count is not zero. The message is copied into a string here
    // because the parse data that owns it is freed on the next line.
    std::string error = data->error_count ? std::string(data->errors[0].error) : std::string();
    MOJOSHADER_freeParseData(data);
    return error;
}
#endif

}  // namespace

// Both directions are checked against the hand-written data. The assembler gets golden.text, not
// the text just disassembled, so a mistake made the same way in both tools cannot cancel itself
// out.
TEST(D3d9Tok, GoldenStreamsDisassembleAndAssembleBack) {
    for (const Golden& golden : Goldens()) {
        SCOPED_TRACE(golden.name);
        std::string error;
        EXPECT_TRUE(Validate(golden.words, &error)) << error;
        bool ok = false;
        EXPECT_EQ(Disassemble(golden.words, &ok), golden.text);
        EXPECT_TRUE(ok);
        EXPECT_EQ(Assemble(golden.text, &error), golden.words) << error;
    }
}

TEST(D3d9Tok, BuiltinShadersValidateAndRoundTrip) {
    // These entries have no expected text, so the test can only require that disassembling and
    // reassembling gives the same words.
    for (const D3d9BuiltinEntry& entry : D3D9_BUILTIN_TABLE) {
        SCOPED_TRACE(entry.name);
        const std::vector<uint32_t> words(entry.words, entry.words + entry.count);
        D3d9TokInfo info;
        D3d9TokError error;
        ASSERT_TRUE(D3d9TokValidate(words.data(), entry.count, 0, &info, &error)) << error.text;
        // The validator's own word count must match the table's, which catches a table entry whose
        // count disagrees with where its stream ends.
        EXPECT_EQ(info.words, entry.count);
        EXPECT_EQ(Assemble(Disassemble(words)), words);
    }
}

TEST(D3d9Tok, WriterStreamsMatchTheAssembler) {
    TArray<uint32_t> written;
    // The writer appends to the array behind the pointer, so written is complete only after End
    // has added the end token.
    CD3d9TokWriter writer(&written, D3d9VsVersion(3, 0));
    writer.Def(4, 0.0f, 0.5f, 1.0f, 2.0f);
    writer.Dcl(D3D9_REG_INPUT, 0, 0);
    writer.Dcl(D3D9_REG_OUTPUT, 0, 0);
    // The two write masks share out o0: 0x1 is x for the dp4, and 0xE, binary 1110, is yzw for the
    // mad.
    writer.Op(D3D9_OP_DP4, D3d9TokDstToken(D3D9_REG_OUTPUT, 0, 0x1), D3d9TokSrcToken(D3D9_REG_INPUT, 0),
              D3d9TokSrcToken(D3D9_REG_CONST, 0));
    // A swizzle uses two bits per component with w as 3, so 0xFF is .wwww and prints as c4.w.
    // D3d9TokReplicate(1) is the same kind of value for y.
    writer.Op(D3D9_OP_MAD, D3d9TokDstToken(D3D9_REG_OUTPUT, 0, 0xE),
              D3d9TokSrcToken(D3D9_REG_INPUT, 0, D3D9_SWIZZLE_IDENTITY, D3D9_SRC_NEG),
              D3d9TokSrcToken(D3D9_REG_CONST, 4, D3d9TokReplicate(1)), D3d9TokSrcToken(D3D9_REG_CONST, 4, 0xFF));
    writer.End();
    const std::vector<uint32_t> words(written.begin(), written.end());
    EXPECT_TRUE(Validate(words));
    EXPECT_EQ(Disassemble(words),
              "vs_3_0\ndef c4, 0, 0.5, 1, 2\ndcl_position v0\ndcl_position o0\ndp4 o0.x, v0, c0\n"
              "mad o0.yzw, -v0, c4.y, c4.w\n");
    // Comparing words after the trip through text shows that the writer and the assembler encode
    // the same instructions bit for bit.
    EXPECT_EQ(Assemble(Disassemble(words)), words);
}

TEST(D3d9Tok, FloatsThatPrintingLosesTravelAsBits) {
    // 1e-45 parses to the smallest denormal and 3.40282347e+38 is the largest finite float, so the
    // values sit at both ends of the range that decimal text has to carry.
    const std::string text = "ps_3_0\ndef c0, 0x7fc00001, -0, 1e-45, 3.40282347e+38\nmov oC0, c0\n";
    const std::vector<uint32_t> words = Assemble(text);
    // One version token, six words for def, three for mov and the end token make 11. The four
    // constants therefore sit at indices 3 to 6.
    ASSERT_EQ(words.size(), 11u);
    EXPECT_EQ(words[3], 0x7FC00001u);  // a NaN payload
    EXPECT_EQ(words[4], 0x80000000u);  // negative zero
    // The comparison is on the raw words because float comparison could not do the job: a NaN
    // differs from itself, and -0 equals 0.
    EXPECT_EQ(Assemble(Disassemble(words)), words);
}

// One row per limit the profiles set, and per way a stream can be broken.
TEST(D3d9Tok, RefusalsNameTheirReason) {
    // Sixty-three moves plus the final write to oC0 fill exactly 64 arithmetic slots, which must
    // still pass. The row after it appends one more move to reach 65.
    std::string alu64 = "ps_2_0\n";
    for (int i = 0; i < 63; ++i)
        alu64 += "mov r0, c0\n";
    alu64 += "mov oC0, r0\n";
    struct Row {
        const char* what;
        std::vector<uint32_t> words;
        const char* reason;  // part of the error text; null: the stream is taken
    };
    const std::vector<uint32_t> good = Assemble("vs_2_0\nmov oPos, c0\n");
    // Streams the assembler can write come from text; the others are spelled out as words.
    // 0x0010FFFE announces a 16-word comment with only two words left. 0x02000001 counts two
    // operand words, which leaves no room for the address token that 0xA0E42000 asks for.
    // 0x400F0000 is the oPos destination 0xC00F0000 with bit 31 cleared, and 0x22000001 is mov
    // with bit 29 set. Rows with a null reason sit just inside a limit and guard against refusing
    // too much.
    const Row rows[] = {
        {"r12 in vs_2_0", Assemble("vs_2_0\nmov r12, c0\nmov oPos, r12\n"), "r12 is past the 12"},
        {"r11 in vs_2_0", Assemble("vs_2_0\nmov r11, c0\nmov oPos, r11\n"), nullptr},
        {"c32 in ps_2_0", Assemble("ps_2_0\nmov oC0, c32\n"), "c32 is past the 32"},
        {"c223 in ps_3_0", Assemble("ps_3_0\nmov oC0, c223\n"), nullptr},
        {"64 ALU slots in ps_2_0", Assemble(alu64), nullptr},
        {"65 ALU slots in ps_2_0", Assemble(alu64 + "mov oC0, r0\n"), "65 arithmetic"},
        {"texldl in vs_2_0", Assemble("vs_2_0\ntexldl r0, c0, s0\n"), "texldl is not in vs_2_0"},
        {"o12 in vs_3_0", Assemble("vs_3_0\ndcl_texcoord o12\n"), "o12 is past the 12"},
        {"undeclared input", Assemble("vs_3_0\ndcl_position o0\nmov o0, v3\n"), "v3 is used before it is declared"},
        {"undeclared sampler", Assemble("ps_2_0\ndcl t0\ntexld r0, t0, s2\nmov oC0, r0\n"), "s2 is used before"},
        {"undeclared output", Assemble("vs_3_0\nmov o1, c0\n"), "o1 is used before"},
        {"sampler in ps_2_0 read by mov", Assemble("ps_2_0\ndcl_2d s0\nmov oC0, s0\n"), "operands"},
        {"abs modifier in ps_2_0", Assemble("ps_2_0\nmov oC0, c0_abs\n"), "source modifier 11"},
        {"version 1.1", {0xFFFE0101, 0x0000FFFF}, "is not vs_2_0"},
        {"unknown opcode", {0xFFFE0200, 0x00000045, 0x0000FFFF}, "unknown opcode"},
        {"truncated stream", {0xFFFE0200, 0x03000002, 0x800F0000}, "runs past"},
        {"missing end token", std::vector<uint32_t>(good.begin(), good.end() - 1), "without its end token"},
        {"comment past the end", {0xFFFE0200, 0x0010FFFE, 0x42415443, 0x0000FFFF}, "comment of 16 words"},
        {"relative address token missing", {0xFFFE0200, 0x02000001, 0xC00F0000, 0xA0E42000, 0x0000FFFF},
         "relative address token missing"},
        {"operand without bit 31", {0xFFFE0200, 0x02000001, 0x400F0000, 0x20E40000, 0x0000FFFF}, "without bit 31"},
        {"reserved bits", {0xFFFE0200, 0x22000001, 0xC00F0000, 0xA0E40000, 0x0000FFFF}, "reserved bits"},
        {"unbalanced loop", Assemble("vs_3_0\nrep i0\n"), "left open"},
        {"else without if", Assemble("vs_3_0\nelse\n"), "else without if"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // An empty vector means the row's text did not assemble. Without this stop, Validate could
        // refuse the empty stream and hide the mistake in the row.
        ASSERT_FALSE(row.words.empty());
        std::string error;
        // The counter is read before the call because rows run one after another and earlier
        // refusals have already raised it.
        const unsigned failuresBefore = DataCheckGetFailures();
        const bool taken = Validate(row.words, &error);
        if (!row.reason) {
            EXPECT_TRUE(taken) << error;
            continue;
        }
        EXPECT_FALSE(taken);
        // Matching part of the message makes sure the stream was refused for the row's own reason,
        // not for some other defect.
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
        // A refusal is a logged data check, never an assertion.
        EXPECT_GT(DataCheckGetFailures(), failuresBefore);
    }
}

TEST(D3d9Tok, LoweredSlotLimitRefusesLargerShaders) {
    // m4x4 costs four slots and mov one, while dcl costs none, so the total is 5.
    const std::vector<uint32_t> words = Assemble("vs_3_0\ndcl_position o0\nm4x4 o0, c0, c4\nmov o0.x, c0\n");
    std::string error;
    // The limit is inclusive: five slots pass a limit of 5, and the same words fail with 4.
    EXPECT_TRUE(Validate(words, &error, 5)) << error;
    EXPECT_FALSE(Validate(words, &error, 4));
    EXPECT_NE(error.find("5 instruction slots pass the 4"), std::string::npos) << error;
}

TEST(D3d9Tok, AssemblerErrorsGiveTheLine) {
    struct Row {
        const char* text;
        unsigned line;
        const char* reason;
    };
    const Row rows[] = {
        {"", 0, "no profile"},
        {"vs_9\n", 1, "profile"},
        {"vs_2_0\nfoo r0, r1\n", 2, "unknown instruction"},
        {"vs_2_0\n\nmov r0 c0\n", 3, "','"},
        {"vs_2_0\nmov q0, c0\n", 2, "bad destination"},
        {"vs_2_0\nmov r0, [c0]\n", 2, "bad source"},
        {"vs_2_0\nmov_wobble r0, c0\n", 2, "unknown suffix"},
        {"vs_2_0\ndef c0, 1, 2, 3\n", 2, "4 operands"},
        {"vs_2_0\ndef c0, 1, 2, x, 4\n", 2, "bad value"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        TArray<uint32_t> words;
        D3d9TokError error;
        EXPECT_FALSE(D3d9TokAssemble(row.text, &words, &error));
        // For assembler errors, offset carries the line number of the text.
        EXPECT_EQ(error.offset, row.line);
        EXPECT_NE(std::string(error.text).find(row.reason), std::string::npos) << error.text;
    }
}

TEST(D3d9Tok, DecoderSkipsCommentsUnlessAsked) {
    const Golden& ps3 = Goldens()[3];
    D3d9TokReader reader;
    D3d9TokInstr instr;
    // The fourth argument decides whether comments are skipped. With true, the first instruction
    // returned is the def behind the comment block.
    ASSERT_TRUE(D3d9TokBegin(&reader, ps3.words.data(), static_cast<uint32_t>(ps3.words.size()), true, nullptr));
    ASSERT_EQ(D3d9TokNext(&reader, &instr, nullptr), 1);
    EXPECT_EQ(instr.opcode, D3D9_OP_DEF);
    // Calling D3d9TokBegin again restarts the same reader at the first token, now with comments
    // returned.
    ASSERT_TRUE(D3d9TokBegin(&reader, ps3.words.data(), static_cast<uint32_t>(ps3.words.size()), false, nullptr));
    ASSERT_EQ(D3d9TokNext(&reader, &instr, nullptr), 1);
    EXPECT_EQ(instr.opcode, D3D9_TOK_COMMENT);
    // The length counts the two payload words and leaves out the comment token itself.
    EXPECT_EQ(instr.length, 2u);
    int read;
    unsigned count = 0;
    // A positive result means an instruction was read. The loop stops on zero as well as on a
    // negative value, so the check on read afterwards is what proves that the stream ended
    // normally.
    while ((read = D3d9TokNext(&reader, &instr, nullptr)) > 0)
        ++count;
    EXPECT_EQ(read, 0);
    // The comment was already consumed above. What remains is the def, three dcl, ifc, texld,
    // else, mov, endif and mov, which makes 10; the end token is not counted.
    EXPECT_EQ(count, 10u);
    // The reader has also moved past the end token, so its position equals the stream's size.
    EXPECT_EQ(reader.pos, ps3.words.size());
}

#if VL_HAVE_MOJOSHADER
TEST(D3d9Tok, AnotherParserTakesEveryStreamWeWrite) {
    std::vector<std::vector<uint32_t>> streams;
    // Uses the assembler's output for the golden text instead of the stored words, so the other
    // parser judges what this library writes.
    for (const Golden& golden : Goldens())
        streams.push_back(Assemble(golden.text));
    for (const D3d9BuiltinEntry& entry : D3D9_BUILTIN_TABLE)
        streams.emplace_back(entry.words, entry.words + entry.count);
    for (const std::vector<uint32_t>& words : streams) {
        // The streams are unnamed in this list, so the trace prints the disassembly to show which
        // one failed.
        SCOPED_TRACE(Disassemble(words));
        EXPECT_EQ(MojoErrors(words), "");
    }
}
#else
// Keeps the same test name in builds without MojoShader, so the report shows it as skipped instead
// of leaving it out.
TEST(D3d9Tok, AnotherParserTakesEveryStreamWeWrite) { GTEST_SKIP() << "MojoShader is not installed"; }
#endif
