// Writing the GLSL 330 of a program around its statements: the helpers
// that hold Direct3D 9's arithmetic, the stage's uniforms, inputs, outputs
// and registers, and the vertex and fragment epilogues.

#include "Engine/Gr/D3d9/Gl/GlTranslateInt.h"

#include "Engine/Gr/D3d9/Tok/TokError.h"
#include "Engine/Gr/D3d9/Tok/TokTypes.h"

namespace {

// Helpers every program carries; they hold the arithmetic rules.
constexpr const char* HELPERS =
    "const float vl_inf = uintBitsToFloat(0x7F800000u);\n"
    "float vl_rcp(float x) { return x == 0.0 ? vl_inf : 1.0 / x; }\n"
    "float vl_rsq(float x) { x = abs(x); return x == 0.0 ? vl_inf : inversesqrt(x); }\n"
    "float vl_log(float x) { x = abs(x); return x == 0.0 ? -vl_inf : log2(x); }\n"
    "float vl_pow(float x, float y) {\n"
    "  x = abs(x);\n"
    "  if (x == 0.0) return y > 0.0 ? 0.0 : y == 0.0 ? 1.0 : vl_inf;\n"
    "  return pow(x, y);\n"
    "}\n"
    "vec4 vl_nrm(vec4 v) { float l = dot(v.xyz, v.xyz); return v * (l == 0.0 ? vl_inf : inversesqrt(l)); }\n"
    "vec4 vl_lit(vec4 v) {\n"
    "  float p = clamp(v.w, -127.9961, 127.9961);\n"
    "  return vec4(1.0, max(v.x, 0.0), v.x > 0.0 && v.y > 0.0 ? pow(v.y, p) : 0.0, 1.0);\n"
    "}\n";

// Writes four floats by their bit patterns, so the values reach GLSL exactly. Infinities and NaNs
// have no GLSL literal, and decimal text could round other values; 1.0 goes out as 0x3f800000.
void PutFloatBits(GlTranslateWriter& w, const uint32_t* bits) {
    w.Printf("uintBitsToFloat(uvec4(0x%08xu, 0x%08xu, 0x%08xu, 0x%08xu))", bits[0], bits[1], bits[2], bits[3]);
}

// True when a later instruction defines the same register again. The opcodes must match too, since
// DEF, DEFI and DEFB number separate files: def c0 followed by defi i0 is no redefinition. Of two
// defs of c5, the first gives true and the last gives false.
bool LaterDef(const GlShader& s, unsigned index) {
    const D3d9TokInstr& in = s.instrs[index];
    if (in.opcode != D3D9_OP_DEF && in.opcode != D3D9_OP_DEFI && in.opcode != D3D9_OP_DEFB)
        return false;
    for (unsigned i = index + 1; i < s.instrs.Count(); ++i) {
        if (s.instrs[i].opcode == in.opcode && s.instrs[i].dst.reg.number == in.dst.reg.number)
            return true;
    }
    return false;
}

// Constant files, literal constants and the indexed reader that lets the
// literals win over the device's values.
void Constants(GlTranslateWriter& w) {
    const GlShader& s = w.shader;
    const char c = w.stage;
    // A zero-length array is not valid GLSL, so a count of 0 declares nothing. The stage letter
    // keeps the two stages' uniforms apart, because a linked program shares uniforms by name.
    if (s.floatConsts)
        w.Printf("uniform vec4 vl_%cc[%u];\n", c, s.floatConsts);
    // Registers the shader defines itself need no uniform. With 0x0003 used and 0x0001 defined,
    // 0x0002 is left and the array is declared, with all 16 entries; with both defined, it is
    // dropped.
    const uint16_t ints = static_cast<uint16_t>(s.intConstMask & ~s.defiMask);
    const uint16_t bools = static_cast<uint16_t>(s.boolConstMask & ~s.defbMask);
    if (ints)
        w.Printf("uniform ivec4 vl_%ci[16];\n", c);
    if (bools)
        w.Printf("uniform bool vl_%cb[16];\n", c);
    bool relative = false;
    for (unsigned index = 0; index < s.instrs.Count(); ++index) {
        const D3d9TokInstr& in = s.instrs[index];
        const uint32_t* v = in.defValue;
        // Two global constants of one name would not compile, so the earlier definitions are
        // skipped.
        if (LaterDef(s, index))
            continue;  // a register defined again takes its last value
        switch (in.opcode) {
        case D3D9_OP_DEF:
            w.Printf("const vec4 vl_%cd%u = ", c, in.dst.reg.number);
            PutFloatBits(w, v);
            w.Put(";\n");
            break;
        case D3D9_OP_DEFI:
            w.Printf("const ivec4 vl_%cdi%u = ivec4(%d, %d, %d, %d);\n", c, in.dst.reg.number,
                     static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
                     static_cast<int32_t>(v[3]));
            break;
        case D3D9_OP_DEFB:
            w.Printf("const bool vl_%cdb%u = %s;\n", c, in.dst.reg.number, v[0] ? "true" : "false");
            break;
        default:
            // One relative read of a constant is enough to need the reader function written below.
            for (unsigned i = 0; i < in.srcCount; ++i)
                relative = relative || (in.src[i].reg.type == D3D9_REG_CONST && in.src[i].reg.relative);
            break;
        }
    }
    if (!relative)
        return;
    // Indexing a uniform array out of range is undefined in GLSL, hence the clamp: with 20
    // constants the index stays within 0 to 19. The literals are tested before the array is read.
    // If c5 is defined in the vertex shader, index 5 returns vl_vd5 and an undefined register
    // falls through to vl_vc[i].
    w.Printf("vec4 vl_%ccr(int i) {\n  i = clamp(i, 0, %u);\n", c, s.floatConsts - 1u);
    for (unsigned n = 0; n < s.floatConsts; ++n) {
        if (GlTranslateIsDefined(s.defMask, n))
            w.Printf("  if (i == %u) return vl_%cd%u;\n", n, c, n);
    }
    w.Printf("  return vl_%cc[i];\n}\n", c);
}

void Registers(GlTranslateWriter& w) {
    const GlShader& s = w.shader;
    // The registers are globals, so the function of each label sees the same values as vl_main0.
    // One is declared per set bit: mask 0x5 gives r0 and r2. They start at zero because GLSL
    // leaves uninitialised globals undefined.
    for (unsigned n = 0; n < 32; ++n) {
        if (s.tempMask >> n & 1)
            w.Printf("vec4 r%u = vec4(0.0);\n", n);
    }
    w.Put("ivec4 a0 = ivec4(0);\nint aL = 0;\nbvec4 p0 = bvec4(false);\n");
    // A w of zero returns the vector as it is instead of dividing by zero.
    w.Put("vec4 vl_project(vec4 v) { return v.w == 0.0 ? v : v / v.w; }\n");
    for (unsigned i = 0; i < GL_PS_SAMPLERS; ++i) {
        if (!(s.samplerMask >> i & 1))
            continue;
        const uint8_t type = s.samplerType[i];
        // Only a 2D sampler of the pixel stage can become a shadow sampler; a cube or volume
        // sampler keeps its type even when its option bit is set.
        const bool shadow = !s.vertex && type == D3D9_SAMPLER_2D && (w.options.shadowSamplers >> i & 1);
        w.Printf("uniform %s vl_%cs%u;\n",
                 shadow                         ? "sampler2DShadow"
                 : type == D3D9_SAMPLER_CUBE    ? "samplerCube"
                 : type == D3D9_SAMPLER_VOLUME ? "sampler3D"
                                                : "sampler2D",
                 w.stage, i);
    }
}

// The labels' prototypes, so that any function may call any other.
void Prototypes(GlTranslateWriter& w) {
    for (const D3d9TokInstr& in : w.shader.instrs) {
        if (in.opcode == D3D9_OP_LABEL)
            w.Printf("void vl_l%u();\n", in.src[0].reg.number);
    }
}

// GLSL wants #version ahead of everything but comments and white space, so the text is cleared
// here and nothing may be written before this call.
void Begin(GlTranslateWriter& w) {
    w.out->Clear();
    w.Put("#version 330\n");
    w.Put(HELPERS);
}

// Pairs the stages by usage and usage index, not by register number. The first match wins; null
// makes VertexProgram write zeros for that varying.
const GlShaderVarying* FindSemantic(const GlShader& shader, uint8_t usage, uint8_t usageIndex) {
    for (unsigned i = 0; i < shader.varyingCount; ++i) {
        const GlShaderVarying& v = shader.varyings[i];
        if (v.usage == usage && v.usageIndex == usageIndex)
            return &v;
    }
    return nullptr;
}

// The vertex stage's value of one of its varyings.
void PutVertexOutput(GlTranslateWriter& w, const GlShaderVarying& v) {
    switch (v.type) {
    case D3D9_REG_ATTROUT:
        // vs_2_0 colours reach the pixel stage clamped to 0-1.
        w.Printf("clamp(vl_oD[%u], 0.0, 1.0)", v.reg);
        break;
    // A varying from this file is read as fog, with its x copied to all four components.
    case D3D9_REG_RASTOUT:
        w.Put("vec4(vl_oFog.x)");
        break;
    default:
        // The array named here must be the one VertexProgram declares for the same profile.
        w.Printf(w.shader.profile == D3D9_PROFILE_VS_2_0 ? "vl_oT[%u]" : "vl_o[%u]", v.reg);
        break;
    }
}

// Writes all global declarations before the body, as GLSL needs a name declared before its use,
// and main last. When the body fails, text is left holding the part written so far.
bool VertexProgram(const GlShader& vs, const GlShader& ps, const GlProgramOptions& options, TString<char>* text,
                   D3d9TokError* error) {
    GlTranslateWriter w{vs, options, text, error, 'v'};
    Begin(w);
    for (unsigned i = 0; i < vs.attrCount; ++i)
        w.Printf("layout(location = %u) in vec4 vl_in%u;\n", vs.attrs[i].location, vs.attrs[i].location);
    // The outputs follow the pixel shader's varyings, not the vertex shader's own, so both stages
    // declare the same set with the same names and centroid qualifiers.
    for (unsigned i = 0; i < ps.varyingCount; ++i) {
        const GlShaderVarying& v = ps.varyings[i];
        w.Put(v.centroid ? "centroid out vec4 " : "out vec4 ");
        GlTranslatePutVaryingName(w, v.usage, v.usageIndex);
        w.Put(";\n");
    }
    w.Printf("uniform vec4 %s;\n", GL_UNIFORM_POS_FIXUP);
    // A larger count is cut to GL_MAX_CLIP_PLANES. Zero declares neither the plane uniforms nor
    // gl_ClipDistance.
    const unsigned planes = options.clipPlanes < GL_MAX_CLIP_PLANES ? options.clipPlanes : GL_MAX_CLIP_PLANES;
    if (planes)
        w.Printf("uniform vec4 %s[%u];\nout float gl_ClipDistance[%u];\n", GL_UNIFORM_CLIP_PLANES, planes, planes);
    Constants(w);
    Registers(w);
    if (vs.profile == D3D9_PROFILE_VS_2_0)
        w.Put("vec4 vl_oPos = vec4(0.0);\nvec4 vl_oFog = vec4(0.0);\nvec4 vl_oPts = vec4(0.0);\n"
              "vec4 vl_oD[2] = vec4[2](vec4(0.0), vec4(0.0));\nvec4 vl_oT[8];\n");
    else
        w.Printf("vec4 vl_o[%u];\n", GL_MAX_VARYINGS);
    // The vl_in inputs are separate variables that no run-time index can reach; this array holds
    // copies for relative reads.
    if (vs.relativeInputs)
        w.Printf("vec4 vl_v[%u];\n", GL_MAX_INPUTS);
    Prototypes(w);
    if (!GlTranslateWriteBody(w))
        return false;
    w.Put("void main() {\n");
    // These arrays are declared without a value, so they are cleared before vl_main0. Otherwise an
    // output the shader skips would be copied to a varying undefined.
    if (vs.profile == D3D9_PROFILE_VS_2_0)
        w.Put("  for (int i = 0; i < 8; ++i) vl_oT[i] = vec4(0.0);\n");
    else
        w.Printf("  for (int i = 0; i < %u; ++i) vl_o[i] = vec4(0.0);\n", GL_MAX_VARYINGS);
    if (vs.relativeInputs) {
        w.Printf("  for (int i = 0; i < %u; ++i) vl_v[i] = vec4(0.0);\n", GL_MAX_INPUTS);
        // The slot is the attribute's location: location 3 fills vl_v[3], and slots without an
        // attribute stay zero.
        for (unsigned i = 0; i < vs.attrCount; ++i)
            w.Printf("  vl_v[%u] = vl_in%u;\n", vs.attrs[i].location, vs.attrs[i].location);
    }
    w.Put("  vl_main0();\n");
    for (unsigned i = 0; i < ps.varyingCount; ++i) {
        const GlShaderVarying& v = ps.varyings[i];
        w.Put("  ");
        GlTranslatePutVaryingName(w, v.usage, v.usageIndex);
        w.Put(" = ");
        // A varying the pixel shader reads but the vertex shader lacks still gets a value, zero,
        // instead of staying undefined.
        const GlShaderVarying* from = FindSemantic(vs, v.usage, v.usageIndex);
        if (from)
            PutVertexOutput(w, *from);
        else
            w.Put("vec4(0.0)");
        w.Put(";\n");
    }
    if (vs.profile == D3D9_PROFILE_VS_2_0)
        w.Put("  vec4 pos = vl_oPos;\n");
    else if (vs.positionReg >= 0)
        w.Printf("  vec4 pos = vl_o[%d];\n", vs.positionReg);
    else
        w.Put("  vec4 pos = vec4(0.0);\n");
    if (vs.writesPointSize)
        w.Put(vs.profile == D3D9_PROFILE_VS_2_0 ? "  gl_PointSize = vl_oPts.x;\n" : "");
    if (vs.writesPointSize && vs.profile != D3D9_PROFILE_VS_2_0)
        w.Printf("  gl_PointSize = vl_o[%d].x;\n", vs.pointSizeReg);
    // The distances use pos before the fixup, flip and depth change below, so the planes are
    // measured in the space the shader wrote. Moving this down would change what gets clipped.
    for (unsigned i = 0; i < planes; ++i)
        w.Printf("  gl_ClipDistance[%u] = dot(pos, %s[%u]);\n", i, GL_UNIFORM_CLIP_PLANES, i);
    // Scaling by w makes the shift constant after the perspective divide: a fixup of 0.001 at w =
    // 4 adds 0.004, which divides back to 0.001.
    w.Printf("  pos.xy += %s.xy * pos.w;\n", GL_UNIFORM_POS_FIXUP);
    // Converts Direct3D's depth range of 0 to w into OpenGL's -w to w. With w = 2, z = 0 becomes
    // -2, 1 becomes 0 and 2 stays 2. With clipControl set, neither y nor z is changed here.
    if (!options.clipControl)
        w.Put("  pos.y = -pos.y;\n  pos.z = 2.0 * pos.z - pos.w;\n");
    w.Put("  gl_Position = pos;\n}\n");
    return true;
}

bool PixelProgram(const GlShader& ps, const GlProgramOptions& options, TString<char>* text, D3d9TokError* error) {
    GlTranslateWriter w{ps, options, text, error, 'p'};
    Begin(w);
    for (unsigned i = 0; i < ps.varyingCount; ++i) {
        const GlShaderVarying& v = ps.varyings[i];
        w.Put(v.centroid ? "centroid in vec4 " : "in vec4 ");
        GlTranslatePutVaryingName(w, v.usage, v.usageIndex);
        w.Put(";\n");
    }
    // Output 0 is declared even if the shader does not write it, because the alpha test reads
    // vl_oC0. A mask of 4 becomes 5, giving outputs 0 and 2.
    const uint8_t colors = static_cast<uint8_t>(ps.colorOutMask | 1);
    for (unsigned i = 0; i < 4; ++i) {
        if (colors >> i & 1)
            w.Printf("layout(location = %u) out vec4 vl_out%u;\nvec4 vl_oC%u = vec4(0.0);\n", i, i, i);
    }
    w.Put("vec4 vl_oDepth = vec4(0.0);\n");
    // GL_ALPHA_ALWAYS and values outside the range write no test and no reference uniform.
    const bool alphaTest = options.alphaFunc >= GL_ALPHA_NEVER && options.alphaFunc < GL_ALPHA_ALWAYS;
    if (alphaTest)
        w.Printf("uniform float %s;\n", GL_UNIFORM_ALPHA_REF);
    Constants(w);
    Registers(w);
    if (ps.relativeInputs)
        w.Put("vec4 vl_v[10];\n");
    Prototypes(w);
    if (!GlTranslateWriteBody(w))
        return false;
    w.Put("void main() {\n");
    if (ps.relativeInputs) {
        w.Put("  for (int i = 0; i < 10; ++i) vl_v[i] = vec4(0.0);\n");
        for (unsigned i = 0; i < ps.varyingCount; ++i) {
            const GlShaderVarying& v = ps.varyings[i];
            // Only varyings from the input file have a slot in vl_v; v.reg would mean a register
            // of another file for the rest.
            if (v.type != D3D9_REG_INPUT)
                continue;
            w.Printf("  vl_v[%u] = ", v.reg);
            GlTranslatePutVaryingName(w, v.usage, v.usageIndex);
            w.Put(";\n");
        }
    }
    // Starts from the fragment's own depth, so a path through the shader that writes no depth
    // keeps it.
    if (ps.writesDepth)
        w.Put("  vl_oDepth = vec4(gl_FragCoord.z);\n");
    w.Put("  vl_main0();\n");
    if (alphaTest) {
        // Indexed directly by alphaFunc, so the order must stay in step with the GL_ALPHA values.
        // The comparison is written negated, since it states when a fragment passes: "<" discards
        // when alpha is not below the reference.
        static const char* const tests[] = {"", "false", "<", "==", "<=", ">", "!=", ">="};
        if (options.alphaFunc == GL_ALPHA_NEVER)
            w.Put("  discard;\n");
        else
            w.Printf("  if (!(vl_oC0.a %s %s)) discard;\n", tests[options.alphaFunc], GL_UNIFORM_ALPHA_REF);
    }
    for (unsigned i = 0; i < 4; ++i) {
        if (colors >> i & 1)
            w.Printf("  vl_out%u = vl_oC%u;\n", i, i);
    }
    // Assigned only when the shader writes depth, as any assignment to gl_FragDepth replaces the
    // rasterised depth and can cost early depth testing.
    if (ps.writesDepth)
        w.Put("  gl_FragDepth = vl_oDepth.x;\n");
    w.Put("}\n");
    return true;
}
}  // namespace

bool GlTranslateProgram(const GlShader& vs, const GlShader& ps, const GlProgramOptions& options,
                        TString<char>* vsText, TString<char>* psText, D3d9TokError* error) {
    TOK_CHECK(vs.vertex && !ps.vertex && vs.version && ps.version, false, error, 0,
              "shader tokens: a program needs a vertex and a pixel shader");
    // The vertex stage needs ps for its varyings. If it fails, the pixel stage is not attempted
    // and psText keeps its former contents.
    return VertexProgram(vs, ps, options, vsText, error) && PixelProgram(ps, options, psText, error);
}
