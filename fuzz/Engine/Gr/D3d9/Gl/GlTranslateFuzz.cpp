// Arbitrary words through the shader translator: decode, validate, read
// and write the GLSL of a program with a fixed partner stage. A stream the
// translator takes must give GLSL that the driver compiles and links (when
// a GL context can be made): a stream that cannot be translated is refused
// at creation, and no accepted one may fail later.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Gr/D3d9/Gl/GlContext.h"
#include "Engine/Gr/D3d9/Gl/GlFuncs.h"
#include "Engine/Gr/D3d9/Gl/GlTranslate.h"
#include "Engine/Gr/D3d9/Tok/TokBuiltin.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "fuzz/FuzzSeeds.h"

namespace {

const char* const PARTNER_VS = "vs_3_0\ndcl_position o0\nmov o0, c0\n";
const char* const PARTNER_PS = "ps_3_0\ndcl_texcoord v0\nmov oC0, v0\n";

// Seeds: the device's shaders and streams that reach flow control,
// subroutines, predicates, texture reads and relative addressing.
const char* const SEEDS[] = {
    ("vs_3_0\ndefi i0, 3, 0, 1, 0\ndcl_position v0\ndcl_position o0\ndcl_texcoord o1\ndcl_2d s0\n"
    "mova a0.x, v0.x\nmov r0, c4[a0.x]\nloop aL, i0\nadd r0, r0, c0[aL]\nbreakc_gt r0.x, c1.x\nendloop\n"
    "setp_ge p0, r0, c2\n(p0) mov r0.xy, c3\ntexldl r1, v0, s0\ncall l1\nmov o0, r0\nmov o1, r1\nret\n"
    "label l1\nnrm r0, r0\nret\n"),
    ("ps_3_0\ndefb b0, true\ndcl_texcoord v0\ndcl_color1_centroid v1\ndcl_2d s0\ndcl_cube s1\ndcl vFace\n"
    "texld r0, v0, s0\ntexldp r1, v0, s1\nif b0\ncmp r2, r0, r1, -r0_abs\nelse\ndsx r2, r0\nendif\n"
    "rep i0\nmad_sat r2, r2, c0, v1\nendrep\ntexkill r2\nmul oC0, r2, vFace\nmov oDepth, r0.x\n"),
    ("vs_2_0\ndcl_position v0\ndcl_color v1\nm4x4 oPos, v0, c0\nsincos r0.xy, v0.x, c4, c5\nmov oD0, v1\n"
    "lit oT0, r0\nexpp oT1, r0.y\nlogp oFog, r0.x\n"),
};

struct Gl {
    CGlContext* context = nullptr;
    bool tried = false;
};

// A GL context on this thread, when the machine has one.
const GlFuncs* GetGl() {
    static Gl s_gl;
    if (!s_gl.tried) {
        s_gl.tried = true;
        GlContextFailure failure;
        s_gl.context = GlContextCreateSurfaceless(&failure);
        if (s_gl.context && !s_gl.context->MakeCurrent())
            s_gl.context = nullptr;
    }
    return s_gl.context ? &s_gl.context->Funcs() : nullptr;
}

bool Compiles(const GlFuncs& gl, GLenum kind, const char* text, GLuint program) {
    const GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    gl.AttachShader(program, shader);
    gl.DeleteShader(shader);
    return ok != 0;
}

bool Links(const GlFuncs& gl, const TString<char>& vs, const TString<char>& ps) {
    const GLuint program = gl.CreateProgram();
    bool ok = Compiles(gl, GL_VERTEX_SHADER, vs.Str(), program) && Compiles(gl, GL_FRAGMENT_SHADER, ps.Str(), program);
    if (ok) {
        gl.LinkProgram(program);
        GLint linked = 0;
        gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        ok = linked != 0;
    }
    gl.DeleteProgram(program);
    return ok;
}

bool ReadText(const char* text, GlShader* shader) {
    TArray<uint32_t> words;
    return D3d9TokAssemble(text, &words, nullptr) && GlTranslateRead(words.Data(), words.Count(), shader, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (const char* text : SEEDS) {
            TArray<uint32_t> words;
            if (!D3d9TokAssemble(text, &words, nullptr))
                continue;
            const auto* bytes = reinterpret_cast<const uint8_t*>(words.Data());
            seeds.Add(FuzzBytes(bytes, bytes + words.Count() * 4));
        }
        for (const D3d9BuiltinEntry& entry : D3D9_BUILTIN_TABLE) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(entry.words);
            seeds.Add(FuzzBytes(bytes, bytes + entry.count * 4));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t count = static_cast<uint32_t>(size / 4);
    // An exactly sized heap copy, so that reading one word too far is caught.
    std::vector<uint32_t> copy(data ? count : 0);
    if (count)
        std::memcpy(copy.data(), data, size_t{count} * 4);
    GlShader shader;
    if (!GlTranslateRead(copy.data(), count, &shader, nullptr))
        return 0;
    static GlShader s_partnerVs, s_partnerPs;
    static const bool s_partners = ReadText(PARTNER_VS, &s_partnerVs) && ReadText(PARTNER_PS, &s_partnerPs);
    if (!s_partners)
        __builtin_trap();
    const GlShader& vs = shader.vertex ? shader : s_partnerVs;
    const GlShader& ps = shader.vertex ? s_partnerPs : shader;
    GlProgramOptions options;
    options.shadowSamplers = static_cast<uint16_t>(count > 1 ? copy[1] : 0);
    options.alphaFunc = static_cast<uint8_t>(count % 9);
    options.clipPlanes = static_cast<uint8_t>(count % 7);
    options.clipControl = (count & 1) != 0;
    TString<char> vsText, psText;
    if (!GlTranslateProgram(vs, ps, options, &vsText, &psText, nullptr))
        return 0;  // refused, as creation refuses it
    const GlFuncs* gl = GetGl();
    if (gl && !Links(*gl, vsText, psText))
        __builtin_trap();
    return 0;
}
