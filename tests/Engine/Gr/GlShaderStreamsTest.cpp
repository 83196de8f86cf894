// Every shader the program itself makes or carries translates to GLSL,
// compiles and links on the GL driver: the device's built-in shaders, the
// built-in materials' pixel shader, and the vertex-shader generator's
// streams (its golden keys, whose output the generator's own test checks
// word for word), each with the program-key variants it meets.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Gr/D3d9/Gl/GlTranslate.h"
#include "Engine/Gr/D3d9/Tok/TokBuiltin.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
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
