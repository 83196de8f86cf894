// Writing the GLSL 330 of a program: declarations, one statement per
// instruction, subroutines as functions, and the stage epilogues.
//
// Every register of the stream is a global of the same name (r0, a0, aL,
// p0; outputs vl_o*), so subroutines share them as Direct3D's do. An
// instruction computes the components its write mask names: sources are
// swizzled down to them, and scalar results are replicated.

#include "Engine/Gr/D3d9/Gl/GlTranslate.h"

#include "Core/Basics/Str.h"
#include "Engine/Gr/D3d9/Tok/TokDecode.h"
#include "Engine/Gr/D3d9/Tok/TokError.h"
#include "Engine/Gr/D3d9/Tok/TokOpcodes.h"
#include "Engine/Gr/D3d9/Tok/TokValidate.h"

namespace {

constexpr char XYZW[] = "xyzw";
constexpr const char* VEC[] = {"", "float", "vec2", "vec3", "vec4"};
constexpr const char* BVEC[] = {"", "bool", "bvec2", "bvec3", "bvec4"};
constexpr const char* IVEC[] = {"", "int", "ivec2", "ivec3", "ivec4"};
constexpr unsigned LOOP_LIMIT = 255;  // Direct3D 9's largest loop count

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

struct Writer {
    const GlShader& shader;
    const GlProgramOptions& options;
    TString<char>* out;
    D3d9TokError* error;
    char stage;  // 'v' or 'p': the prefix of the stage's uniforms
    unsigned depth = 0;   // flow-control blocks open
    unsigned loops = 0;   // loop counters named
    bool inFunction = false;
    unsigned deadCode = 0;

    void Put(const char* text) { out->Append(text); }
    void PutChar(char c) { out->AppendChar(c); }
    template <class... A>
    void Printf(const char* format, const A&... args) {
        out->AppendPrintf(format, args...);
    }
    void Indent() {
        for (unsigned i = 0; i <= depth; ++i)
            Put("  ");
    }
    bool Fail(uint32_t offset, const char* what) {
        D3d9TokSetError(error, offset, "shader tokens: %s (word %u)", what, offset);
        return false;
    }
};

bool IsDefined(const uint32_t* mask, unsigned n) { return mask[n / 32 & 7] >> (n % 32) & 1; }

// The name of a varying by its semantic, shared by both stages.
void PutVaryingName(Writer& w, uint8_t usage, uint8_t usageIndex) { w.Printf("vl_%u_%u", usage, usageIndex); }

const GlShaderVarying* FindVarying(const GlShader& shader, uint8_t type, unsigned reg) {
    for (unsigned i = 0; i < shader.varyingCount; ++i) {
        const GlShaderVarying& v = shader.varyings[i];
        if (v.type == type && v.reg == reg)
            return &v;
    }
    return nullptr;
}

// The index of a relatively addressed register, clamped to its file.
void PutIndex(Writer& w, const D3d9TokReg& reg, unsigned fileCount) {
    if (!reg.relative) {
        w.Printf("%u", reg.number);
        return;
    }
    if (reg.relType == D3D9_REG_LOOP)
        w.Printf("clamp(aL + %u, 0, %u)", reg.number, fileCount - 1);
    else
        w.Printf("clamp(a0.%c + %u, 0, %u)", XYZW[reg.relComponent & 3], reg.number, fileCount - 1);
}

// A source register's four components as a vec4 expression.
bool PutRegValue(Writer& w, const D3d9TokReg& reg, uint32_t offset) {
    const GlShader& s = w.shader;
    switch (reg.type) {
    case D3D9_REG_TEMP:
        w.Printf("r%u", reg.number);
        return true;
    case D3D9_REG_INPUT:
        if (s.vertex || s.profile == D3D9_PROFILE_PS_3_0) {
            if (s.relativeInputs) {
                w.Put("vl_v[");
                PutIndex(w, reg, s.vertex ? GL_MAX_INPUTS : 10);
                w.PutChar(']');
            } else if (s.vertex) {
                w.Printf("vl_in%u", reg.number);
            } else {
                const GlShaderVarying* v = FindVarying(s, D3D9_REG_INPUT, reg.number);
                if (!v)
                    return w.Fail(offset, "an input that is not declared");
                PutVaryingName(w, v->usage, v->usageIndex);
            }
        } else {
            PutVaryingName(w, 10, static_cast<uint8_t>(reg.number));
        }
        return true;
    case D3D9_REG_CONST:
        if (reg.relative) {
            w.Printf("vl_%ccr(", w.stage);
            if (reg.relType == D3D9_REG_LOOP)
                w.Printf("aL + %u)", reg.number);
            else
                w.Printf("a0.%c + %u)", XYZW[reg.relComponent & 3], reg.number);
        } else if (IsDefined(s.defMask, reg.number)) {
            w.Printf("vl_%cd%u", w.stage, reg.number);
        } else {
            w.Printf("vl_%cc[%u]", w.stage, reg.number);
        }
        return true;
    case D3D9_REG_ADDR:
        if (s.vertex)
            w.Put("vec4(a0)");
        else
            PutVaryingName(w, 5, static_cast<uint8_t>(reg.number));
        return true;
    case D3D9_REG_CONSTINT:
        if (s.defiMask >> (reg.number & 15) & 1)
            w.Printf("vec4(vl_%cdi%u)", w.stage, reg.number);
        else
            w.Printf("vec4(vl_%ci[%u])", w.stage, reg.number);
        return true;
    case D3D9_REG_CONSTBOOL:
        if (s.defbMask >> (reg.number & 15) & 1)
            w.Printf("vec4(float(vl_%cdb%u))", w.stage, reg.number);
        else
            w.Printf("vec4(float(vl_%cb[%u]))", w.stage, reg.number);
        return true;
    case D3D9_REG_LOOP:
        w.Put("vec4(float(aL))");
        return true;
    case D3D9_REG_PREDICATE:
        w.Put("vec4(p0)");
        return true;
    case D3D9_REG_MISCTYPE:
        if (reg.number == D3D9_MISC_POSITION)
            w.Put("vec4(gl_FragCoord.xy - 0.5, 0.0, 0.0)");
        else
            w.Put("vec4(gl_FrontFacing ? 1.0 : -1.0)");
        return true;
    default:
        return w.Fail(offset, "a register type the translator cannot read");
    }
}

// The components comps[0..n) of a source's swizzle, modifier applied.
bool PutSrc(Writer& w, const D3d9TokSrc& src, const uint8_t* comps, unsigned n, uint32_t offset) {
    char swizzle[5] = {};
    bool identity = n == 4;
    for (unsigned k = 0; k < n; ++k) {
        const unsigned c = (src.swizzle >> (2 * comps[k])) & 3;
        swizzle[k] = XYZW[c];
        identity = identity && c == k;
    }
    const auto value = [&]() {
        if (!PutRegValue(w, src.reg, offset))
            return false;
        if (!identity) {
            w.PutChar('.');
            w.Put(swizzle);
        }
        return true;
    };
    const char* type = VEC[n];
    bool ok = true;
    switch (src.modifier) {
    case D3D9_SRC_NONE:
        return value();
    case D3D9_SRC_NEG:
        w.Put("(-");
        ok = value();
        break;
    case D3D9_SRC_ABS:
        w.Put("abs(");
        ok = value();
        break;
    case D3D9_SRC_ABSNEG:
        w.Put("(-abs(");
        ok = value();
        w.PutChar(')');
        break;
    case D3D9_SRC_BIAS:
        w.PutChar('(');
        ok = value();
        w.Put(" - 0.5");
        break;
    case D3D9_SRC_BIASNEG:
        w.Put("(0.5 - ");
        ok = value();
        break;
    case D3D9_SRC_SIGN:
        w.Put("(2.0 * ");
        ok = value();
        w.Put(" - 1.0");
        break;
    case D3D9_SRC_SIGNNEG:
        w.Put("(1.0 - 2.0 * ");
        ok = value();
        break;
    case D3D9_SRC_COMP:
        w.Put("(1.0 - ");
        ok = value();
        break;
    case D3D9_SRC_X2:
        w.Put("(2.0 * ");
        ok = value();
        break;
    case D3D9_SRC_X2NEG:
        w.Put("(-2.0 * ");
        ok = value();
        break;
    case D3D9_SRC_DZ:
    case D3D9_SRC_DW:
        w.PutChar('(');
        ok = value();
        w.Put(" / ");
        ok = ok && PutRegValue(w, src.reg, offset);
        w.Put(src.modifier == D3D9_SRC_DZ ? ".z" : ".w");
        break;
    case D3D9_SRC_NOT:
        if (n == 1) {
            w.Put("float(");
            ok = value();
            w.Put(" == 0.0");
        } else {
            w.Printf("%s(equal(", type);
            ok = value();
            w.Printf(", %s(0.0))", type);
        }
        break;
    default:
        return w.Fail(offset, "a source modifier the translator cannot read");
    }
    w.PutChar(')');
    return ok;
}

// The source's components under the destination's write mask.
bool PutSrcMasked(Writer& w, const D3d9TokSrc& src, uint8_t mask, uint32_t offset) {
    uint8_t comps[4];
    unsigned n = 0;
    for (uint8_t k = 0; k < 4; ++k) {
        if (mask >> k & 1)
            comps[n++] = k;
    }
    return PutSrc(w, src, comps, n, offset);
}

// The source's last swizzle component: what scalar instructions read.
bool PutSrcScalar(Writer& w, const D3d9TokSrc& src, uint32_t offset) {
    const uint8_t w3 = 3;
    return PutSrc(w, src, &w3, 1, offset);
}

bool PutSrc4(Writer& w, const D3d9TokSrc& src, uint32_t offset) { return PutSrcMasked(w, src, 0xF, offset); }

// A bool expression: the first component of a bool or predicate source.
bool PutCondition(Writer& w, const D3d9TokSrc& src, uint32_t offset) {
    if (src.modifier == D3D9_SRC_NOT)
        w.PutChar('!');
    if (src.reg.type == D3D9_REG_CONSTBOOL) {
        if (w.shader.defbMask >> (src.reg.number & 15) & 1)
            w.Printf("vl_%cdb%u", w.stage, src.reg.number);
        else
            w.Printf("vl_%cb[%u]", w.stage, src.reg.number);
        return true;
    }
    if (src.reg.type == D3D9_REG_PREDICATE) {
        w.Printf("p0.%c", XYZW[src.swizzle & 3]);
        return true;
    }
    return w.Fail(offset, "a condition that is not a bool or predicate register");
}

unsigned MaskCount(uint8_t mask) {
    return (mask & 1u) + (mask >> 1 & 1u) + (mask >> 2 & 1u) + (mask >> 3 & 1u);
}

void PutMask(Writer& w, uint8_t mask) {
    if (mask == 0xF)
        return;
    w.PutChar('.');
    for (unsigned k = 0; k < 4; ++k) {
        if (mask >> k & 1)
            w.PutChar(XYZW[k]);
    }
}

// The destination register's lvalue (without its mask).
bool PutDst(Writer& w, const D3d9TokReg& reg, uint32_t offset) {
    const GlShader& s = w.shader;
    switch (reg.type) {
    case D3D9_REG_TEMP:
        w.Printf("r%u", reg.number);
        return true;
    case D3D9_REG_ADDR:
        w.Put("a0");
        return true;
    case D3D9_REG_PREDICATE:
        w.Put("p0");
        return true;
    case D3D9_REG_RASTOUT:
        w.Put(reg.number == D3D9_RASTOUT_POSITION ? "vl_oPos" : reg.number == D3D9_RASTOUT_FOG ? "vl_oFog" : "vl_oPts");
        return true;
    case D3D9_REG_ATTROUT:
        w.Printf("vl_oD[%u]", reg.number);
        return true;
    case D3D9_REG_OUTPUT:
        if (s.profile == D3D9_PROFILE_VS_2_0) {
            w.Printf("vl_oT[%u]", reg.number);
        } else {
            w.Put("vl_o[");
            PutIndex(w, reg, GL_MAX_VARYINGS);
            w.PutChar(']');
        }
        return true;
    case D3D9_REG_COLOROUT:
        w.Printf("vl_oC%u", reg.number);
        return true;
    case D3D9_REG_DEPTHOUT:
        w.Put("vl_oDepth");
        return true;
    default:
        return w.Fail(offset, "a register type the translator cannot write");
    }
}

// What a computed value becomes in its destination: an address register
// rounds to nearest, the predicate takes "not zero", _sat clamps; a
// predicated instruction keeps the components its predicate clears.
// value() writes an expression of the masked component count.
template <class F>
bool Assign(Writer& w, const D3d9TokInstr& in, F value) {
    const D3d9TokDst& dst = in.dst;
    const unsigned n = MaskCount(dst.writeMask);
    const char* type = VEC[n];
    const bool sat = (dst.modifiers & D3D9_DST_SATURATE) != 0;
    w.Indent();
    if (!PutDst(w, dst.reg, in.offset))
        return false;
    PutMask(w, dst.writeMask);
    w.Put(" = ");
    const auto converted = [&]() {
        const uint8_t t = dst.reg.type;
        const bool addr = t == D3D9_REG_ADDR, pred = t == D3D9_REG_PREDICATE;
        if (addr)
            w.Printf("%s(floor(", IVEC[n]);
        else if (pred)
            w.Printf("notEqual(%s(", type);
        else if (sat)
            w.Put("clamp(");
        else
            w.PutChar('(');
        if (!value())
            return false;
        if (addr)
            w.Put(" + 0.5))");
        else if (pred && n == 1)
            w.Put("), 0.0)");
        else if (pred)
            w.Printf("), %s(0.0))", type);
        else if (sat)
            w.Put(", 0.0, 1.0)");
        else
            w.PutChar(')');
        return true;
    };
    bool ok;
    if (!in.predicated) {
        // notEqual takes vectors only: a single predicate component compares directly.
        if (dst.reg.type == D3D9_REG_PREDICATE && n == 1) {
            w.Put("(");
            ok = value();
            w.Put(") != 0.0");
        } else {
            ok = converted();
        }
    } else {
        // mix(old, new, predicate) in floats, converted back for a0 and p0.
        const uint8_t t = dst.reg.type;
        const char* back = t == D3D9_REG_ADDR ? IVEC[n] : t == D3D9_REG_PREDICATE ? BVEC[n] : type;
        w.Printf("%s(mix(%s(", back, type);
        ok = PutDst(w, dst.reg, in.offset);
        PutMask(w, dst.writeMask);
        w.Printf("), %s(", type);
        if (t == D3D9_REG_PREDICATE && n == 1) {
            w.PutChar('(');
            ok = ok && value();
            w.Put(") != 0.0");
        } else {
            ok = ok && converted();
        }
        w.Put("), ");
        if (in.predicate.modifier == D3D9_SRC_NOT)
            w.Put(n == 1 ? "!" : "not(");
        w.Put("p0");
        if (in.predicate.swizzle != D3D9_SWIZZLE_IDENTITY || dst.writeMask != 0xF) {
            w.PutChar('.');
            for (unsigned k = 0; k < 4; ++k) {
                if (dst.writeMask >> k & 1)
                    w.PutChar(XYZW[(in.predicate.swizzle >> (2 * k)) & 3]);
            }
        }
        if (in.predicate.modifier == D3D9_SRC_NOT && n > 1)
            w.PutChar(')');
        w.Put("))");
    }
    w.Put(";\n");
    return ok;
}

// Component-wise instructions: format holds the expression with %0 to %2
// standing for the sources under the write mask.
bool Componentwise(Writer& w, const D3d9TokInstr& in, const char* format) {
    const uint8_t mask = in.dst.writeMask;
    const unsigned n = MaskCount(mask);
    return Assign(w, in, [&]() {
        for (const char* p = format; *p; ++p) {
            if (*p == '%' && p[1] >= '0' && p[1] <= '3') {
                if (!PutSrcMasked(w, in.src[p[1] - '0'], mask, in.offset))
                    return false;
                ++p;
            } else if (*p == '$') {
                w.Put(VEC[n]);  // the result's type
            } else {
                w.PutChar(*p);
            }
        }
        return true;
    });
}

// Scalar results, replicated across the write mask.
template <class F>
bool Replicated(Writer& w, const D3d9TokInstr& in, F scalar) {
    const unsigned n = MaskCount(in.dst.writeMask);
    return Assign(w, in, [&]() {
        w.Printf("%s(", VEC[n]);
        if (!scalar())
            return false;
        w.PutChar(')');
        return true;
    });
}

// Results computed as a whole vec4, then masked.
template <class F>
bool Whole(Writer& w, const D3d9TokInstr& in, F vec4) {
    return Assign(w, in, [&]() {
        w.PutChar('(');
        if (!vec4())
            return false;
        w.PutChar(')');
        PutMask(w, in.dst.writeMask);
        return true;
    });
}

bool ScalarCall(Writer& w, const D3d9TokInstr& in, const char* function) {
    return Replicated(w, in, [&]() {
        w.Printf("%s(", function);
        if (!PutSrcScalar(w, in.src[0], in.offset))
            return false;
        w.PutChar(')');
        return true;
    });
}

bool Dot(Writer& w, const D3d9TokInstr& in, unsigned width) {
    static const uint8_t comps[4] = {0, 1, 2, 3};
    return Replicated(w, in, [&]() {
        w.Put("dot(");
        bool ok = PutSrc(w, in.src[0], comps, width, in.offset);
        w.Put(", ");
        ok = ok && PutSrc(w, in.src[1], comps, width, in.offset);
        w.PutChar(')');
        if (in.opcode == D3D9_OP_DP2ADD) {
            w.Put(" + ");
            ok = ok && PutSrcScalar(w, in.src[2], in.offset);
        }
        return ok;
    });
}

bool Matrix(Writer& w, const D3d9TokInstr& in) {
    static const uint8_t comps[4] = {0, 1, 2, 3};
    const uint16_t op = in.opcode;
    const unsigned width = op == D3D9_OP_M4X4 || op == D3D9_OP_M4X3 ? 4 : 3;
    const unsigned rows = op == D3D9_OP_M4X4 || op == D3D9_OP_M3X4 ? 4 : op == D3D9_OP_M3X2 ? 2 : 3;
    return Whole(w, in, [&]() {
        w.Put("vec4(");
        for (unsigned row = 0; row < 4; ++row) {
            if (row)
                w.Put(", ");
            if (row >= rows) {
                w.Put("0.0");
                continue;
            }
            D3d9TokSrc column = in.src[1];
            column.reg.number = static_cast<uint16_t>(column.reg.number + row);
            w.Put("dot(");
            if (!PutSrc(w, in.src[0], comps, width, in.offset))
                return false;
            w.Put(", ");
            if (!PutSrc(w, column, comps, width, in.offset))
                return false;
            w.PutChar(')');
        }
        w.PutChar(')');
        return true;
    });
}

bool Compare(Writer& w, uint8_t controls, unsigned n) {
    static const char* const ops[] = {"", ">", "==", ">=", "<", "!=", "<="};
    static const char* const functions[] = {"",         "greaterThan", "equal", "greaterThanEqual",
                                            "lessThan", "notEqual",    "lessThanEqual"};
    if (controls < 1 || controls > 6)
        return false;
    w.Put(n == 1 ? ops[controls] : functions[controls]);
    return true;
}

// setp and the two-source comparisons of ifc and breakc.
bool Setp(Writer& w, const D3d9TokInstr& in) {
    const unsigned n = MaskCount(in.dst.writeMask);
    return Assign(w, in, [&]() {
        w.Printf("%s(", VEC[n]);
        bool ok = true;
        if (n == 1) {
            ok = PutSrcMasked(w, in.src[0], in.dst.writeMask, in.offset);
            w.PutChar(' ');
            Compare(w, in.controls, 1);
            w.PutChar(' ');
            ok = ok && PutSrcMasked(w, in.src[1], in.dst.writeMask, in.offset);
        } else {
            Compare(w, in.controls, n);
            w.PutChar('(');
            ok = PutSrcMasked(w, in.src[0], in.dst.writeMask, in.offset);
            w.Put(", ");
            ok = ok && PutSrcMasked(w, in.src[1], in.dst.writeMask, in.offset);
            w.PutChar(')');
        }
        w.PutChar(')');
        return ok;
    });
}

bool ScalarCompare(Writer& w, const D3d9TokInstr& in) {
    w.PutChar('(');
    bool ok = PutSrcScalar(w, in.src[0], in.offset);
    w.PutChar(' ');
    Compare(w, in.controls, 1);
    w.PutChar(' ');
    ok = ok && PutSrcScalar(w, in.src[1], in.offset);
    w.PutChar(')');
    return ok;
}

bool Texture(Writer& w, const D3d9TokInstr& in) {
    const GlShader& s = w.shader;
    const unsigned sampler = in.src[1].reg.number;
    const uint8_t type = s.samplerType[sampler & 15];
    const bool shadow = !s.vertex && type == D3D9_SAMPLER_2D && (w.options.shadowSamplers >> sampler & 1);
    const char* coord = shadow || type != D3D9_SAMPLER_2D ? ".xyz" : ".xy";
    const bool project = in.opcode == D3D9_OP_TEXLD && in.controls == D3D9_TEXLD_PROJECT;
    return Whole(w, in, [&]() {
        if (shadow)
            w.Put("vec4(");
        switch (in.opcode) {
        case D3D9_OP_TEXLDL:
            w.Put("textureLod(");
            break;
        case D3D9_OP_TEXLDD:
            w.Put("textureGrad(");
            break;
        default:
            w.Put(project && shadow ? "textureProj(" : "texture(");
            break;
        }
        w.Printf("vl_%cs%u, ", w.stage, sampler);
        bool ok = true;
        if (project && shadow) {
            ok = PutSrc4(w, in.src[0], in.offset);
        } else if (project) {
            // Direct3D divides by w only where w is not 0.
            w.Put("vl_project(");
            ok = PutSrc4(w, in.src[0], in.offset);
            w.PutChar(')');
            w.Put(coord);
        } else {
            w.PutChar('(');
            ok = PutSrc4(w, in.src[0], in.offset);
            w.PutChar(')');
            w.Put(coord);
        }
        if (in.opcode == D3D9_OP_TEXLDL || (in.opcode == D3D9_OP_TEXLD && in.controls == D3D9_TEXLD_BIAS)) {
            w.Put(", ");
            ok = ok && PutSrcScalar(w, in.src[0], in.offset);
        } else if (in.opcode == D3D9_OP_TEXLDD) {
            const char* grad = type == D3D9_SAMPLER_2D ? ".xy" : ".xyz";
            for (unsigned i = 2; i < 4; ++i) {
                w.Put(", (");
                ok = ok && PutSrc4(w, in.src[i], in.offset);
                w.PutChar(')');
                w.Put(grad);
            }
        }
        w.PutChar(')');
        if (shadow)
            w.PutChar(')');
        return ok;
    });
}

bool Texkill(Writer& w, const D3d9TokInstr& in) {
    // Shader models 2 and 3 test every component the mask names (1.x tested x, y and z).
    const uint8_t mask = in.dst.writeMask;
    D3d9TokSrc src;
    src.reg = in.dst.reg;
    const unsigned n = MaskCount(mask);
    w.Indent();
    if (n == 1) {
        w.Put("if (");
        if (!PutSrcMasked(w, src, mask, in.offset))
            return false;
        w.Put(" < 0.0) discard;\n");
    } else {
        w.Put("if (any(lessThan(");
        if (!PutSrcMasked(w, src, mask, in.offset))
            return false;
        w.Printf(", %s(0.0)))) discard;\n", VEC[n]);
    }
    return true;
}

void OpenFunction(Writer& w, const char* name, unsigned label) {
    w.Printf(name, label);
    w.Put(" {\n");
    w.inFunction = true;
}

bool OpenBlock(Writer& w, const D3d9TokInstr& in) {
    const unsigned loop = w.loops++;
    w.Indent();
    bool ok = true;
    switch (in.opcode) {
    case D3D9_OP_IF:
        w.Put("if (");
        ok = PutCondition(w, in.src[0], in.offset);
        w.Put(") {\n");
        break;
    case D3D9_OP_IFC:
        w.Put("if ");
        ok = ScalarCompare(w, in);
        w.Put(" {\n");
        break;
    case D3D9_OP_REP:
    case D3D9_OP_LOOP: {
        // The count, start and step of an integer constant; aL is restored
        // when the loop ends, as the loop register is the innermost loop's.
        const D3d9TokSrc& counter = in.src[in.opcode == D3D9_OP_REP ? 0 : 1];
        const unsigned i = counter.reg.number & 15;
        char name[24];
        if (w.shader.defiMask >> i & 1)
            StrPrintf(name, sizeof(name), "vl_%cdi%u", w.stage, i);
        else
            StrPrintf(name, sizeof(name), "vl_%ci[%u]", w.stage, i);
        if (in.opcode == D3D9_OP_LOOP) {
            w.Printf("{ int vl_aL%u = aL; aL = %s.y;\n", loop, name);
            w.Indent();
            w.Printf("for (int vl_n%u = 0; vl_n%u < min(%s.x, %u); ++vl_n%u, aL += %s.z) {\n", loop, loop, name,
                     LOOP_LIMIT, loop, name);
        } else {
            w.Printf("{ for (int vl_n%u = 0; vl_n%u < min(%s.x, %u); ++vl_n%u) {\n", loop, loop, name, LOOP_LIMIT,
                     loop);
        }
        break;
    }
    default:
        break;
    }
    ++w.depth;
    return ok;
}

bool CloseBlock(Writer& w, const D3d9TokInstr& in, unsigned loopOf) {
    if (!w.depth)
        return w.Fail(in.offset, "a block end without its opening");
    --w.depth;
    w.Indent();
    if (in.opcode == D3D9_OP_ENDLOOP)
        w.Printf("} aL = vl_aL%u; }\n", loopOf);
    else if (in.opcode == D3D9_OP_ENDREP)
        w.Put("} }\n");
    else
        w.Put("}\n");
    return true;
}

struct LoopStack {
    unsigned numbers[64];
    unsigned count = 0;
};

bool Flow(Writer& w, const D3d9TokInstr& in, LoopStack& loops) {
    switch (in.opcode) {
    case D3D9_OP_IF:
    case D3D9_OP_IFC:
    case D3D9_OP_REP:
    case D3D9_OP_LOOP:
        if (loops.count >= 64)
            return w.Fail(in.offset, "flow control nested too deep");
        loops.numbers[loops.count++] = w.loops;
        return OpenBlock(w, in);
    case D3D9_OP_ELSE:
        if (!w.depth)
            return w.Fail(in.offset, "else without if");
        w.depth--;
        w.Indent();
        w.Put("} else {\n");
        w.depth++;
        return true;
    case D3D9_OP_ENDIF:
    case D3D9_OP_ENDREP:
    case D3D9_OP_ENDLOOP:
        if (!loops.count)
            return w.Fail(in.offset, "a block end without its opening");
        return CloseBlock(w, in, loops.numbers[--loops.count]);
    case D3D9_OP_BREAK:
        w.Indent();
        w.Put("break;\n");
        return true;
    case D3D9_OP_BREAKC: {
        w.Indent();
        w.Put("if ");
        const bool ok = ScalarCompare(w, in);
        w.Put(" break;\n");
        return ok;
    }
    case D3D9_OP_BREAKP: {
        w.Indent();
        w.Put("if (");
        const bool ok = PutCondition(w, in.src[0], in.offset);
        w.Put(") break;\n");
        return ok;
    }
    case D3D9_OP_CALL:
        w.Indent();
        w.Printf("vl_l%u();\n", in.src[0].reg.number);
        return true;
    case D3D9_OP_CALLNZ: {
        w.Indent();
        w.Put("if (");
        const bool ok = PutCondition(w, in.src[1], in.offset);
        w.Printf(") vl_l%u();\n", in.src[0].reg.number);
        return ok;
    }
    case D3D9_OP_RET:
        if (w.depth) {
            w.Indent();
            w.Put("return;\n");
        } else {
            w.Put("}\n");
            w.inFunction = false;
        }
        return true;
    case D3D9_OP_LABEL:
        if (w.depth)
            return w.Fail(in.offset, "a label inside flow control");
        if (w.inFunction)
            w.Put("}\n");
        OpenFunction(w, "void vl_l%u()", in.src[0].reg.number);
        return true;
    default:
        return w.Fail(in.offset, "an instruction the translator does not take");
    }
}

bool Instr(Writer& w, const D3d9TokInstr& in, LoopStack& loops) {
    switch (in.opcode) {
    case D3D9_OP_NOP:
    case D3D9_OP_DCL:
    case D3D9_OP_DEF:
    case D3D9_OP_DEFI:
    case D3D9_OP_DEFB:
        return true;
    default:
        break;
    }
    if (!w.inFunction && in.opcode != D3D9_OP_LABEL)
        OpenFunction(w, "void vl_unreached%u()", w.deadCode++);
    switch (in.opcode) {
    case D3D9_OP_MOV:
    case D3D9_OP_MOVA:
        return Componentwise(w, in, "%0");
    case D3D9_OP_ADD:
        return Componentwise(w, in, "%0 + %1");
    case D3D9_OP_SUB:
        return Componentwise(w, in, "%0 - %1");
    case D3D9_OP_MUL:
        return Componentwise(w, in, "%0 * %1");
    case D3D9_OP_MAD:
        return Componentwise(w, in, "%0 * %1 + %2");
    case D3D9_OP_MIN:
        return Componentwise(w, in, "min(%0, %1)");
    case D3D9_OP_MAX:
        return Componentwise(w, in, "max(%0, %1)");
    case D3D9_OP_SLT:
        return MaskCount(in.dst.writeMask) == 1 ? Componentwise(w, in, "float(%0 < %1)")
                                                : Componentwise(w, in, "$(lessThan(%0, %1))");
    case D3D9_OP_SGE:
        return MaskCount(in.dst.writeMask) == 1 ? Componentwise(w, in, "float(%0 >= %1)")
                                                : Componentwise(w, in, "$(greaterThanEqual(%0, %1))");
    case D3D9_OP_FRC:
        return Componentwise(w, in, "fract(%0)");
    case D3D9_OP_ABS:
        return Componentwise(w, in, "abs(%0)");
    case D3D9_OP_SGN:
        return Componentwise(w, in, "sign(%0)");
    case D3D9_OP_LRP:
        return Componentwise(w, in, "%0 * %1 + (1.0 - %0) * %2");
    case D3D9_OP_CMP:
        return MaskCount(in.dst.writeMask) == 1 ? Componentwise(w, in, "%0 >= 0.0 ? %1 : %2")
                                                : Componentwise(w, in, "mix(%2, %1, greaterThanEqual(%0, $(0.0)))");
    case D3D9_OP_DSX:
        return Componentwise(w, in, "dFdx(%0)");
    case D3D9_OP_DSY:
        return Componentwise(w, in, "dFdy(%0)");
    case D3D9_OP_RCP:
        return ScalarCall(w, in, "vl_rcp");
    case D3D9_OP_RSQ:
        return ScalarCall(w, in, "vl_rsq");
    case D3D9_OP_LOG:
    case D3D9_OP_LOGP:
        return ScalarCall(w, in, "vl_log");
    case D3D9_OP_EXP:
    case D3D9_OP_EXPP:
        return ScalarCall(w, in, "exp2");
    case D3D9_OP_POW:
        return Replicated(w, in, [&]() {
            w.Put("vl_pow(");
            bool ok = PutSrcScalar(w, in.src[0], in.offset);
            w.Put(", ");
            ok = ok && PutSrcScalar(w, in.src[1], in.offset);
            w.PutChar(')');
            return ok;
        });
    case D3D9_OP_DP3:
        return Dot(w, in, 3);
    case D3D9_OP_DP4:
        return Dot(w, in, 4);
    case D3D9_OP_DP2ADD:
        return Dot(w, in, 2);
    case D3D9_OP_M4X4:
    case D3D9_OP_M4X3:
    case D3D9_OP_M3X4:
    case D3D9_OP_M3X3:
    case D3D9_OP_M3X2:
        return Matrix(w, in);
    case D3D9_OP_NRM:
    case D3D9_OP_LIT:
        return Whole(w, in, [&]() {
            w.Put(in.opcode == D3D9_OP_NRM ? "vl_nrm(" : "vl_lit(");
            const bool ok = PutSrc4(w, in.src[0], in.offset);
            w.PutChar(')');
            return ok;
        });
    case D3D9_OP_CRS:
        return Whole(w, in, [&]() {
            static const uint8_t comps[3] = {0, 1, 2};
            w.Put("vec4(cross(");
            bool ok = PutSrc(w, in.src[0], comps, 3, in.offset);
            w.Put(", ");
            ok = ok && PutSrc(w, in.src[1], comps, 3, in.offset);
            w.Put("), 0.0)");
            return ok;
        });
    case D3D9_OP_DST:
        return Whole(w, in, [&]() {
            static const uint8_t y = 1, z = 2, ww = 3;
            w.Put("vec4(1.0, ");
            bool ok = PutSrc(w, in.src[0], &y, 1, in.offset);
            w.Put(" * ");
            ok = ok && PutSrc(w, in.src[1], &y, 1, in.offset);
            w.Put(", ");
            ok = ok && PutSrc(w, in.src[0], &z, 1, in.offset);
            w.Put(", ");
            ok = ok && PutSrc(w, in.src[1], &ww, 1, in.offset);
            w.PutChar(')');
            return ok;
        });
    case D3D9_OP_SINCOS:
        return Whole(w, in, [&]() {
            w.Put("vec4(cos(");
            bool ok = PutSrcScalar(w, in.src[0], in.offset);
            w.Put("), sin(");
            ok = ok && PutSrcScalar(w, in.src[0], in.offset);
            w.Put("), 0.0, 0.0)");
            return ok;
        });
    case D3D9_OP_SETP:
        return Setp(w, in);
    case D3D9_OP_TEXLD:
    case D3D9_OP_TEXLDL:
    case D3D9_OP_TEXLDD:
        return Texture(w, in);
    case D3D9_OP_TEXKILL:
        return Texkill(w, in);
    default:
        return Flow(w, in, loops);
    }
}

void PutFloatBits(Writer& w, const uint32_t* bits) {
    w.Printf("uintBitsToFloat(uvec4(0x%08xu, 0x%08xu, 0x%08xu, 0x%08xu))", bits[0], bits[1], bits[2], bits[3]);
}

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
void Constants(Writer& w) {
    const GlShader& s = w.shader;
    const char c = w.stage;
    if (s.floatConsts)
        w.Printf("uniform vec4 vl_%cc[%u];\n", c, s.floatConsts);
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
            for (unsigned i = 0; i < in.srcCount; ++i)
                relative = relative || (in.src[i].reg.type == D3D9_REG_CONST && in.src[i].reg.relative);
            break;
        }
    }
    if (!relative)
        return;
    w.Printf("vec4 vl_%ccr(int i) {\n  i = clamp(i, 0, %u);\n", c, s.floatConsts - 1u);
    for (unsigned n = 0; n < s.floatConsts; ++n) {
        if (IsDefined(s.defMask, n))
            w.Printf("  if (i == %u) return vl_%cd%u;\n", n, c, n);
    }
    w.Printf("  return vl_%cc[i];\n}\n", c);
}

void Registers(Writer& w) {
    const GlShader& s = w.shader;
    for (unsigned n = 0; n < 32; ++n) {
        if (s.tempMask >> n & 1)
            w.Printf("vec4 r%u = vec4(0.0);\n", n);
    }
    w.Put("ivec4 a0 = ivec4(0);\nint aL = 0;\nbvec4 p0 = bvec4(false);\n");
    w.Put("vec4 vl_project(vec4 v) { return v.w == 0.0 ? v : v / v.w; }\n");
    for (unsigned i = 0; i < GL_PS_SAMPLERS; ++i) {
        if (!(s.samplerMask >> i & 1))
            continue;
        const uint8_t type = s.samplerType[i];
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
void Prototypes(Writer& w) {
    for (const D3d9TokInstr& in : w.shader.instrs) {
        if (in.opcode == D3D9_OP_LABEL)
            w.Printf("void vl_l%u();\n", in.src[0].reg.number);
    }
}

bool Body(Writer& w) {
    LoopStack loops;
    OpenFunction(w, "void vl_main%u()", 0);
    for (const D3d9TokInstr& in : w.shader.instrs) {
        if (!Instr(w, in, loops))
            return false;
    }
    if (w.inFunction)
        w.Put("}\n");
    return true;
}

void Begin(Writer& w) {
    w.out->Clear();
    w.Put("#version 330\n");
    w.Put(HELPERS);
}

const GlShaderVarying* FindSemantic(const GlShader& shader, uint8_t usage, uint8_t usageIndex) {
    for (unsigned i = 0; i < shader.varyingCount; ++i) {
        const GlShaderVarying& v = shader.varyings[i];
        if (v.usage == usage && v.usageIndex == usageIndex)
            return &v;
    }
    return nullptr;
}

// The vertex stage's value of one of its varyings.
void PutVertexOutput(Writer& w, const GlShaderVarying& v) {
    switch (v.type) {
    case D3D9_REG_ATTROUT:
        // vs_2_0 colours reach the pixel stage clamped to 0-1.
        w.Printf("clamp(vl_oD[%u], 0.0, 1.0)", v.reg);
        break;
    case D3D9_REG_RASTOUT:
        w.Put("vec4(vl_oFog.x)");
        break;
    default:
        w.Printf(w.shader.profile == D3D9_PROFILE_VS_2_0 ? "vl_oT[%u]" : "vl_o[%u]", v.reg);
        break;
    }
}

bool VertexProgram(const GlShader& vs, const GlShader& ps, const GlProgramOptions& options, TString<char>* text,
                   D3d9TokError* error) {
    Writer w{vs, options, text, error, 'v'};
    Begin(w);
    for (unsigned i = 0; i < vs.attrCount; ++i)
        w.Printf("layout(location = %u) in vec4 vl_in%u;\n", vs.attrs[i].location, vs.attrs[i].location);
    for (unsigned i = 0; i < ps.varyingCount; ++i) {
        const GlShaderVarying& v = ps.varyings[i];
        w.Put(v.centroid ? "centroid out vec4 " : "out vec4 ");
        PutVaryingName(w, v.usage, v.usageIndex);
        w.Put(";\n");
    }
    w.Printf("uniform vec4 %s;\n", GL_UNIFORM_POS_FIXUP);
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
    if (vs.relativeInputs)
        w.Printf("vec4 vl_v[%u];\n", GL_MAX_INPUTS);
    Prototypes(w);
    if (!Body(w))
        return false;
    w.Put("void main() {\n");
    if (vs.profile == D3D9_PROFILE_VS_2_0)
        w.Put("  for (int i = 0; i < 8; ++i) vl_oT[i] = vec4(0.0);\n");
    else
        w.Printf("  for (int i = 0; i < %u; ++i) vl_o[i] = vec4(0.0);\n", GL_MAX_VARYINGS);
    if (vs.relativeInputs) {
        w.Printf("  for (int i = 0; i < %u; ++i) vl_v[i] = vec4(0.0);\n", GL_MAX_INPUTS);
        for (unsigned i = 0; i < vs.attrCount; ++i)
            w.Printf("  vl_v[%u] = vl_in%u;\n", vs.attrs[i].location, vs.attrs[i].location);
    }
    w.Put("  vl_main0();\n");
    for (unsigned i = 0; i < ps.varyingCount; ++i) {
        const GlShaderVarying& v = ps.varyings[i];
        w.Put("  ");
        PutVaryingName(w, v.usage, v.usageIndex);
        w.Put(" = ");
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
    for (unsigned i = 0; i < planes; ++i)
        w.Printf("  gl_ClipDistance[%u] = dot(pos, %s[%u]);\n", i, GL_UNIFORM_CLIP_PLANES, i);
    w.Printf("  pos.xy += %s.xy * pos.w;\n", GL_UNIFORM_POS_FIXUP);
    if (!options.clipControl)
        w.Put("  pos.y = -pos.y;\n  pos.z = 2.0 * pos.z - pos.w;\n");
    w.Put("  gl_Position = pos;\n}\n");
    return true;
}

bool PixelProgram(const GlShader& ps, const GlProgramOptions& options, TString<char>* text, D3d9TokError* error) {
    Writer w{ps, options, text, error, 'p'};
    Begin(w);
    for (unsigned i = 0; i < ps.varyingCount; ++i) {
        const GlShaderVarying& v = ps.varyings[i];
        w.Put(v.centroid ? "centroid in vec4 " : "in vec4 ");
        PutVaryingName(w, v.usage, v.usageIndex);
        w.Put(";\n");
    }
    const uint8_t colors = static_cast<uint8_t>(ps.colorOutMask | 1);
    for (unsigned i = 0; i < 4; ++i) {
        if (colors >> i & 1)
            w.Printf("layout(location = %u) out vec4 vl_out%u;\nvec4 vl_oC%u = vec4(0.0);\n", i, i, i);
    }
    w.Put("vec4 vl_oDepth = vec4(0.0);\n");
    const bool alphaTest = options.alphaFunc >= GL_ALPHA_NEVER && options.alphaFunc < GL_ALPHA_ALWAYS;
    if (alphaTest)
        w.Printf("uniform float %s;\n", GL_UNIFORM_ALPHA_REF);
    Constants(w);
    Registers(w);
    if (ps.relativeInputs)
        w.Put("vec4 vl_v[10];\n");
    Prototypes(w);
    if (!Body(w))
        return false;
    w.Put("void main() {\n");
    if (ps.relativeInputs) {
        w.Put("  for (int i = 0; i < 10; ++i) vl_v[i] = vec4(0.0);\n");
        for (unsigned i = 0; i < ps.varyingCount; ++i) {
            const GlShaderVarying& v = ps.varyings[i];
            if (v.type != D3D9_REG_INPUT)
                continue;
            w.Printf("  vl_v[%u] = ", v.reg);
            PutVaryingName(w, v.usage, v.usageIndex);
            w.Put(";\n");
        }
    }
    if (ps.writesDepth)
        w.Put("  vl_oDepth = vec4(gl_FragCoord.z);\n");
    w.Put("  vl_main0();\n");
    if (alphaTest) {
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
    return VertexProgram(vs, ps, options, vsText, error) && PixelProgram(ps, options, psText, error);
}
