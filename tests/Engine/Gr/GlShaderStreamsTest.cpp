// Every shader the program itself makes or carries translates to GLSL,
// compiles and links on the GL driver: the device's built-in shaders, the
// built-in materials' pixel shader, and the vertex-shader generator's
// streams (its golden keys, whose output the generator's own test checks
// word for word), each with the program-key variants it meets.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Gr/D3d9/Gl/GlTranslate.h"
#include "Engine/Gr/D3d9/Tok/TokBuiltin.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrMatBuiltinData.h"
#include "tests/Engine/Gr/Gl/GlTestContext.h"
#include "tests/Engine/Gr/Gl/GlTestProgram.h"

namespace {

struct Stream {
    std::string name;
    std::vector<uint32_t> words;
};

// The generator's golden streams, from their disassembly.
std::vector<Stream> GeneratorStreams() {
    std::ifstream file(std::string(VL_SOURCE_DIR) + "/tests/Engine/Gr/Dx9/Dx9ShaderGenGolden.txt");
    std::vector<Stream> streams;
    std::string line, name, text;
    const auto flush = [&]() {
        if (text.empty())
            return;
        TArray<uint32_t> words;
        D3d9TokError error;
        EXPECT_TRUE(D3d9TokAssemble(text.c_str(), &words, &error)) << name << ": " << error.text;
        streams.push_back({name, std::vector<uint32_t>(words.begin(), words.end())});
        text.clear();
    };
    while (std::getline(file, line)) {
        if (line.rfind("== ", 0) == 0) {
            flush();
            name = line.substr(3, line.find(':') - 3);
        } else if (line.rfind("vs_", 0) == 0 || !text.empty()) {
            text += line + "\n";
        }
    }
    flush();
    return streams;
}

// The generator's streams for keys drawn at random (a fixed seed): the
// parameter word's counts and flags, vertex formats, texGen words and both
// versions. Keys it cannot serve are left out.
std::vector<Stream> RandomGeneratorStreams(unsigned keys) {
    std::mt19937 random(51);
    const auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    const uint32_t positions[] = {0x2, 0x6, 0x6 | VS_FVF_BLENDWEIGHT_COLOR, 0x2 | VS_FVF_INSTANCE_TRANSFORM,
                                  0x2 | VS_FVF_INSTANCE_TRANSFORM | VS_FVF_INSTANCE_COLOR};
    const uint32_t extras[] = {VS_FVF_NORMAL, VS_FVF_DIFFUSE, VS_FVF_TANGENT, VS_FVF_BITANGENT, VS_FVF_TANGENT_FRAME};
    const uint32_t texGenFlags[] = {0, 0, VS_TEXGEN_SCREEN, VS_TEXGEN_REFLECT, VS_TEXGEN_EYE_W, VS_TEXGEN_DISTANCE_W,
                                    VS_TEXGEN_EXTRA, VS_TEXGEN_FOUR, VS_TEXGEN_THREE, VS_TEXGEN_HIGH_HALF};
    std::vector<Stream> streams;
    for (unsigned k = 0; k < keys; ++k) {
        uint32_t params = pick(3) | pick(4) << 3 | pick(3) << 8 | pick(3) << 11 | pick(4) << 15;
        for (unsigned bit = 17; bit < 32; ++bit) {
            if (pick(6) == 0)
                params |= 1u << bit;
        }
        uint32_t format = positions[pick(5)] | pick(3) << 8;
        for (uint32_t extra : extras) {
            if (pick(2))
                format |= extra;
        }
        std::vector<uint32_t> texGen(pick(5));
        for (uint32_t& word : texGen)
            word = pick(32) | pick(5) << 5 | texGenFlags[pick(10)];
        TArray<uint32_t> words, map;
        const uint32_t version = pick(2) ? 0x300 : 0x200;
        // Vertex texture reads (wave form, ground texture) need vs_3_0;
        // materials ask for them only there.
        if (version == 0x200)
            params &= ~(VS_GEN_WAVE_FORM | VS_GEN_GROUND_TEXTURE);
        if (Dx9VsGenerate(&words, &map, params, format, static_cast<uint32_t>(texGen.size()), texGen.data(), 10, 0,
                          version) != 0 ||
            !words.Count())
            continue;
        char name[96];
        std::snprintf(name, sizeof(name), "key %u: params 0x%x, format 0x%x, vs 0x%x", k, params, format, version);
        streams.push_back({name, std::vector<uint32_t>(words.begin(), words.end())});
    }
    return streams;
}

Stream Builtin(const D3d9BuiltinEntry& entry) {
    return {entry.name, std::vector<uint32_t>(entry.words, entry.words + entry.count)};
}

class GlShaderStreams : public CGlTestContext {
protected:
    bool Read(const Stream& stream, GlShader* shader) {
        D3d9TokError error;
        const bool ok =
            GlTranslateRead(stream.words.data(), static_cast<uint32_t>(stream.words.size()), shader, &error);
        EXPECT_TRUE(ok) << stream.name << ": " << error.text;
        return ok;
    }
    void Link(const Stream& vsStream, const Stream& psStream, const GlProgramOptions& options) {
        SCOPED_TRACE(vsStream.name + " with " + psStream.name);
        GlShader vs, ps;
        if (!Read(vsStream, &vs) || !Read(psStream, &ps))
            return;
        TString<char> vsText, psText;
        D3d9TokError error;
        ASSERT_TRUE(GlTranslateProgram(vs, ps, options, &vsText, &psText, &error)) << error.text;
        std::string log;
        const GLuint program = GlTestLinkProgram(*m_gl, vsText.Str(), psText.Str(), &log);
        EXPECT_NE(program, 0u) << log;
        m_gl->DeleteProgram(program);
        ++m_linked;
    }
    unsigned m_linked = 0;
};

}  // namespace

TEST_F(GlShaderStreams, EveryGeneratedAndBuiltInShaderTranslatesAndLinks) {
    std::vector<Stream> vertex = GeneratorStreams(), pixel;
    ASSERT_GE(vertex.size(), 20u) << "the generator's golden file was not found under " << VL_SOURCE_DIR;
    for (const D3d9BuiltinEntry& entry : D3D9_BUILTIN_TABLE) {
        if ((entry.words[0] & 0xFFFF0000u) == 0xFFFE0000u)
            vertex.push_back(Builtin(entry));
        else
            pixel.push_back(Builtin(entry));
    }
    for (const auto& entry : GR_MAT_BUILTIN_TABLE)
        pixel.push_back({entry.name, std::vector<uint32_t>(entry.words, entry.words + entry.count)});
    const Stream& material = pixel.back();
    // Every vertex shader with the materials' pixel shader, under the key
    // variants a draw can give: clip planes, alpha test, no clip control.
    const GlProgramOptions variants[] = {{}, {0, 5, 1, true}, {0, 0, 6, false}};
    for (size_t i = 0; i < vertex.size(); ++i)
        Link(vertex[i], material, variants[i % 3]);
    // Every pixel shader with the device's transform, its depth reads also with compare.
    const Stream transform = Builtin(D3D9_BUILTIN_TABLE[D3D9_BUILTIN_TRANSFORM_VS]);
    for (const Stream& ps : pixel) {
        Link(transform, ps, {});
        Link(transform, ps, {0x1, 7, 0, true});
    }
    EXPECT_EQ(m_linked, vertex.size() + 2 * pixel.size());
}

TEST_F(GlShaderStreams, GeneratedShadersOfRandomKeysTranslateAndLink) {
    const std::vector<Stream> vertex = RandomGeneratorStreams(300);
    ASSERT_GE(vertex.size(), 50u);
    const Stream material = {GR_MAT_BUILTIN_TABLE[0].name,
                             std::vector<uint32_t>(GR_MAT_BUILTIN_TABLE[0].words,
                                                   GR_MAT_BUILTIN_TABLE[0].words + GR_MAT_BUILTIN_TABLE[0].count)};
    for (const Stream& vs : vertex)
        Link(vs, material, {});
    EXPECT_EQ(m_linked, vertex.size());
}
