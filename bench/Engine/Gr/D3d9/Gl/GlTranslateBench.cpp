// Shader translation as shader creation and the first draw do it: the
// stream decoded, validated and read, then the GLSL of its stage written
// (with a small partner stage, which the peer does not write), against
// MojoShader turning the same streams into its GLSL.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Gr/D3d9/Gl/GlTranslate.h"
#include "Engine/Gr/D3d9/Tok/TokBuiltin.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"

#if VL_HAVE_MOJOSHADER
#include <mojoshader.h>
#endif

namespace {

// Shader text is assembled into token streams once, and both translators then run over that same
// cached list, so they are given equal work. Streams joins the built-in table with two generated
// shaders, and StreamBytes turns the list into the byte count behind both throughput figures. The
// own translator needs a vertex and pixel pair to write a program, so each stream is matched with
// a tiny shader of the other stage. A stream that fails to assemble, read or parse aborts the
// process, so it cannot pass for a fast result.
std::vector<uint32_t> Assemble(const std::string& text) {
    TArray<uint32_t> words;
    D3d9TokError error;
    if (!D3d9TokAssemble(text.c_str(), &words, &error))
        std::abort();
    return std::vector<uint32_t>(words.begin(), words.end());
}

// The device's shaders, a vertex shader of about 400 instructions and a 200-instruction pixel shader.
const std::vector<std::vector<uint32_t>>& Streams() {
    // Filled on the first call and returned as it is afterwards; callers hold references to it, so
    // it must not change once built.
    static std::vector<std::vector<uint32_t>> streams;
    if (!streams.empty())
        return streams;
    for (const D3d9BuiltinEntry& entry : D3D9_BUILTIN_TABLE)
        streams.emplace_back(entry.words, entry.words + entry.count);
    std::string vs = "vs_3_0\ndef c200, 0, 0.5, 1, 2\ndcl_position v0\ndcl_normal v1\ndcl_texcoord v2\n"
                     "dcl_position o0\ndcl_texcoord o1\ndcl_2d s0\n";
    // Registers rotate through r0 to r29, with r31 kept for the texture result. At i = 29 the dp4
    // writes r29.x and the mad reads it into r0. Constants stop at c59, clear of the c200 defined
    // above.
    for (int i = 0; i < 100; ++i) {
        vs += "mova a0.x, v2.x\n";
        // MojoShader's GLSL needs a constant table for relative addressing,
        // which the generator does not write: constants are named directly.
        vs += "dp4 r" + std::to_string(i % 30) + ".x, v0, c" + std::to_string(i % 60) + "\n";
        vs += "mad r" + std::to_string((i + 1) % 30) + ", v1, c200.y, -r" + std::to_string(i % 30) + ".x\n";
        vs += "texldl r31, v2, s0\n";
    }
    vs += "mov o0, r0\nmov o1, r1\n";
    streams.push_back(Assemble(vs));
    // r2 is set before the loop because the first mad_sat reads it before any cmp has written it.
    std::string ps = "ps_3_0\ndef c0, 0, 0.5, 1, 2\ndcl_texcoord v0\ndcl_2d s0\ndcl_cube s1\nmov r2, c0\n";
    for (int i = 0; i < 50; ++i) {
        ps += "texld r0, v0, s0\nmad_sat r1, r0, c1, -r2_abs\ncmp r2, r1, c0.x, r0\n";
        ps += "dp2add r3.x, r2, c2, c0.z\n";
    }
    ps += "mov oC0, r3\n";
    streams.push_back(Assemble(ps));
    return streams;
}

size_t StreamBytes() {
    size_t bytes = 0;
    // A token is one 32-bit word, hence four bytes.
    for (const auto& words : Streams())
        bytes += words.size() * 4;
    return bytes;
}

void TranslateOwn(benchmark::State& state) {
    // Fetched before the timed loop, so that building the streams is not measured.
    const auto& streams = Streams();
    GlShader partnerVs, partnerPs;
    const std::vector<uint32_t> vsWords = Assemble("vs_3_0\ndcl_position o0\ndcl_texcoord o1\nmov o0, c0\nmov o1, c1\n");
    const std::vector<uint32_t> psWords = Assemble("ps_3_0\ndcl_texcoord v0\nmov oC0, v0\n");
    // The partners are read once here, so an iteration pays for writing their GLSL but not for
    // decoding them.
    if (!GlTranslateRead(vsWords.data(), static_cast<uint32_t>(vsWords.size()), &partnerVs, nullptr) ||
        !GlTranslateRead(psWords.data(), static_cast<uint32_t>(psWords.size()), &partnerPs, nullptr))
        std::abort();
    GlShader shader;
    TString<char> vsText, psText;
    for (auto _ : state) {
        for (const auto& words : streams) {
            if (!GlTranslateRead(words.data(), static_cast<uint32_t>(words.size()), &shader, nullptr))
                std::abort();
            // The stream just read fills its own stage and the partner the other, so a vertex
            // stream is written together with partnerPs.
            const GlShader& vs = shader.vertex ? shader : partnerVs;
            const GlShader& ps = shader.vertex ? partnerPs : shader;
            benchmark::DoNotOptimize(GlTranslateProgram(vs, ps, GlProgramOptions{}, &vsText, &psText, nullptr));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(StreamBytes()) * state.iterations());
}

#if VL_HAVE_MOJOSHADER
void TranslateMojo(benchmark::State& state) {
    const auto& streams = Streams();
    for (auto _ : state) {
        for (const auto& words : streams) {
            // The length is in bytes, so the word count is multiplied by 4. The null allocator
            // arguments select the library's default allocation.
            const MOJOSHADER_parseData* data = MOJOSHADER_parse(
                MOJOSHADER_PROFILE_GLSL, nullptr, reinterpret_cast<const unsigned char*>(words.data()),
                static_cast<unsigned>(words.size() * 4), nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr);
            if (data->error_count)
                std::abort();
            benchmark::DoNotOptimize(data->output_len);
            // Each parse returns a newly allocated result. Freeing it belongs to the measured work
            // and keeps memory level over the iterations.
            MOJOSHADER_freeParseData(data);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(StreamBytes()) * state.iterations());
}
#endif

}  // namespace

BENCHMARK(TranslateOwn)->Name("GlTranslate/ToGlslVsMojoShader/Vl");
#if VL_HAVE_MOJOSHADER
// Under the same condition as the function it names; without the library the other half is
// registered alone.
BENCHMARK(TranslateMojo)->Name("GlTranslate/ToGlslVsMojoShader/Peer");
#endif
