// Writing the statements of a stream: one per instruction, subroutines as
// functions.
//
// Every register of the stream is a global of the same name (r0, a0, aL,
// p0; outputs vl_o*), so subroutines share them as Direct3D's do. An
// instruction computes the components its write mask names: sources are
// swizzled down to them, and scalar results are replicated.

#include "Engine/Gr/D3d9/Gl/GlTranslateInt.h"

#include "Core/Basics/Str.h"
#include "Engine/Gr/D3d9/Tok/TokError.h"
#include "Engine/Gr/D3d9/Tok/TokOpcodes.h"

namespace {

// Indexed by the two-bit component numbers that swizzles and relative addresses hold, and by the
// bit positions of write masks, so 0 gives x and 3 gives w.
constexpr char XYZW[] = "xyzw";
// The three type tables are indexed by component count, from 1 to 4. Slot 0 is a filler that keeps
// the count usable as the index without subtracting one.
constexpr const char* VEC[] = {"", "float", "vec2", "vec3", "vec4"};
constexpr const char* BVEC[] = {"", "bool", "bvec2", "bvec3", "bvec4"};
constexpr const char* IVEC[] = {"", "int", "ivec2", "ivec3", "ivec4"};
constexpr unsigned LOOP_LIMIT = 255;  // Direct3D 9's largest loop count

// Linear search by register type and number together, since a varying is identified by both. The
// result points into the shader, so it lives only as long as the shader does; null means no
// varying matches, and the caller turns that into a translation error.
const GlShaderVarying* FindVarying(const GlShader& shader, uint8_t type, unsigned reg) {
    for (unsigned i = 0; i < shader.varyingCount; ++i) {
        const GlShaderVarying& v = shader.varyings[i];
        if (v.type == type && v.reg == reg)
            return &v;
    }
    return nullptr;
}

// The index of a relatively addressed register, clamped to its file.
void PutIndex(GlTranslateWriter& w, const D3d9TokReg& reg, unsigned fileCount) {
    // A fixed register number is written as it stands. Only an index computed at run time needs
    // the clamp below.
    if (!reg.relative) {
        w.Printf("%u", reg.number);
        return;
    }
    // The clamp is done in the GLSL. With register 2 in a file of 10, aL gives "clamp(aL + 2, 0,
    // 9)": aL at 20 reads element 9, and a negative sum reads element 0.
    if (reg.relType == D3D9_REG_LOOP)
        w.Printf("clamp(aL + %u, 0, %u)", reg.number, fileCount - 1);
    else
        w.Printf("clamp(a0.%c + %u, 0, %u)", XYZW[reg.relComponent & 3], reg.number, fileCount - 1);
}

// A source register's four components as a vec4 expression.
bool PutRegValue(GlTranslateWriter& w, const D3d9TokReg& reg, uint32_t offset) {
    const GlShader& s = w.shader;
    // Each case writes an expression that a swizzle can follow directly, so integer, bool and
    // predicate registers are widened to vec4 here. That lets PutSrc treat them all alike.
    switch (reg.type) {
    case D3D9_REG_TEMP:
        w.Printf("r%u", reg.number);
        return true;
    case D3D9_REG_INPUT:
        // Vertex shaders and ps_3_0 find their inputs through declarations or an array. In ps_2_0
        // the register number itself is the semantic index, as the last branch uses it.
        if (s.vertex || s.profile == D3D9_PROFILE_PS_3_0) {
            // Once a shader indexes its inputs anywhere, its fixed reads also go through the
            // array, so both forms name the same storage.
            if (s.relativeInputs) {
                w.Put("vl_v[");
                // The 10 here is the size of the ps_3_0 input file, not the usage number 10 passed
                // for ps_2_0 colours further down.
                PutIndex(w, reg, s.vertex ? GL_MAX_INPUTS : 10);
                w.PutChar(']');
            } else if (s.vertex) {
                w.Printf("vl_in%u", reg.number);
            } else {
                // A ps_3_0 input register has no meaning of its own: its declared usage and index
                // pick the varying, which is how it meets the vertex shader's output whatever
                // register that used.
                const GlShaderVarying* v = FindVarying(s, D3D9_REG_INPUT, reg.number);
                if (!v)
                    return w.Fail(offset, "an input that is not declared");
                GlTranslatePutVaryingName(w, v->usage, v->usageIndex);
            }
        } else {
            // Usage 10 is D3DDECLUSAGE_COLOR, so ps_2_0 v1 reads the varying for colour 1.
            GlTranslatePutVaryingName(w, 10, static_cast<uint8_t>(reg.number));
        }
        return true;
    case D3D9_REG_CONST:
        // Relative reads are handled before the def test because which register they reach, and so
        // whether def gave its value, is known only when the shader runs.
        if (reg.relative) {
            w.Printf("vl_%ccr(", w.stage);
            if (reg.relType == D3D9_REG_LOOP)
                w.Printf("aL + %u)", reg.number);
            else
                w.Printf("a0.%c + %u)", XYZW[reg.relComponent & 3], reg.number);
        } else if (GlTranslateIsDefined(s.defMask, reg.number)) {
            w.Printf("vl_%cd%u", w.stage, reg.number);
        } else {
            w.Printf("vl_%cc[%u]", w.stage, reg.number);
        }
        return true;
    case D3D9_REG_ADDR:
        // One register type serves two files: a0 in a vertex shader, and the texture coordinate
        // register tn in a pixel shader, where usage 5 is D3DDECLUSAGE_TEXCOORD.
        if (s.vertex)
            w.Put("vec4(a0)");
        else
            GlTranslatePutVaryingName(w, 5, static_cast<uint8_t>(reg.number));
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
        // OpenGL puts pixel centres at .5, so the pixel in column 10 has gl_FragCoord.x of 10.5
        // and reads 10.0 here. Other registers of this type are read as the face sign.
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
bool PutSrc(GlTranslateWriter& w, const D3d9TokSrc& src, const uint8_t* comps, unsigned n, uint32_t offset) {
    // Five chars leave room for four components and the terminator, which the initializer provides
    // for every shorter length.
    char swizzle[5] = {};
    // The swizzle may be left out only when all four components are read in order. A shorter read
    // must always write it, because it also narrows the vec4 to n components.
    bool identity = n == 4;
    for (unsigned k = 0; k < n; ++k) {
        // comps names positions in the swizzle, not components of the register. For swizzle wzyx
        // under mask xz, comps is {0, 2}: position 0 holds w and position 2 holds y, so the suffix
        // is ".wy".
        const unsigned c = (src.swizzle >> (2 * comps[k])) & 3;
        swizzle[k] = XYZW[c];
        identity = identity && c == k;
    }
    // Writes the register with its swizzle but no modifier. The switch below puts the modifier's
    // text around it, and every case that breaks out shares the closing bracket at the end. A
    // modified source is thus a closed expression that can stand next to any operator.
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
    // The divisor is read from the register itself, not through the swizzle: z or w of the
    // unswizzled value divides every selected component.
    case D3D9_SRC_DZ:
    case D3D9_SRC_DW:
        w.PutChar('(');
        ok = value();
        w.Put(" / ");
        ok = ok && PutRegValue(w, src.reg, offset);
        w.Put(src.modifier == D3D9_SRC_DZ ? ".z" : ".w");
        break;
    case D3D9_SRC_NOT:
        // equal() takes only vectors, so a single component is compared with ==. Both forms give
        // 1.0 where the source is 0 and 0.0 elsewhere.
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
bool PutSrcMasked(GlTranslateWriter& w, const D3d9TokSrc& src, uint8_t mask, uint32_t offset) {
    // Collects the positions of the set mask bits in rising order, so the source has as many
    // components as the destination takes. Mask yw gives comps {1, 3} and n of 2.
    uint8_t comps[4];
    unsigned n = 0;
    for (uint8_t k = 0; k < 4; ++k) {
        if (mask >> k & 1)
            comps[n++] = k;
    }
    return PutSrc(w, src, comps, n, offset);
}

// The source's last swizzle component: what scalar instructions read.
bool PutSrcScalar(GlTranslateWriter& w, const D3d9TokSrc& src, uint32_t offset) {
    // Position 3 is the last one in the swizzle. A replicated swizzle such as .y holds y there
    // too, and an identity swizzle yields w.
    const uint8_t w3 = 3;
    return PutSrc(w, src, &w3, 1, offset);
}

// For operands whose helper or texture function takes a full vec4, whatever the destination's mask
// is; the mask is then applied to the result.
bool PutSrc4(GlTranslateWriter& w, const D3d9TokSrc& src, uint32_t offset) { return PutSrcMasked(w, src, 0xF, offset); }

// A bool expression: the first component of a bool or predicate source.
bool PutCondition(GlTranslateWriter& w, const D3d9TokSrc& src, uint32_t offset) {
    // Only the "not" modifier matters for a condition, and it becomes a logical negation of a GLSL
    // bool, unlike the 0.0 or 1.0 that PutSrc would produce.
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
        // Position 0 of the swizzle picks the component: p0.y, encoded as a replicated y, writes
        // "p0.y".
        w.Printf("p0.%c", XYZW[src.swizzle & 3]);
        return true;
    }
    return w.Fail(offset, "a condition that is not a bool or predicate register");
}

// The component count of a mask: 0xB (x, y, w) gives 1 + 1 + 0 + 1 = 3. The count selects the GLSL
// type in VEC, BVEC and IVEC.
unsigned MaskCount(uint8_t mask) {
    return (mask & 1u) + (mask >> 1 & 1u) + (mask >> 2 & 1u) + (mask >> 3 & 1u);
}

// A full mask writes nothing, as the bare name already stands for all four components. Bits are
// taken from x up to w, the same order in which PutSrcMasked picks its source components.
void PutMask(GlTranslateWriter& w, uint8_t mask) {
    if (mask == 0xF)
        return;
    w.PutChar('.');
    for (unsigned k = 0; k < 4; ++k) {
        if (mask >> k & 1)
            w.PutChar(XYZW[k]);
    }
}

// The destination register's lvalue (without its mask).
bool PutDst(GlTranslateWriter& w, const D3d9TokReg& reg, uint32_t offset) {
    const GlShader& s = w.shader;
    // Writes only a name, with no mask and no conversion. Assign may call it twice, once as the
    // target and once to read the old value for a predicated write, so what it writes must be
    // valid in both places.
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
        // vs_2_0 texture coordinate outputs and vs_3_0 general outputs share one register type, so
        // the profile decides which array is meant. Only the vs_3_0 form goes through PutIndex and
        // may be indexed by aL.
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
bool Assign(GlTranslateWriter& w, const D3d9TokInstr& in, F value) {
    const D3d9TokDst& dst = in.dst;
    const unsigned n = MaskCount(dst.writeMask);
    const char* type = VEC[n];
    const bool sat = (dst.modifiers & D3D9_DST_SATURATE) != 0;
    w.Indent();
    if (!PutDst(w, dst.reg, in.offset))
        return false;
    PutMask(w, dst.writeMask);
    w.Put(" = ");
    // Wraps the value in the conversion its destination needs. The address register and the
    // predicate are tested before _sat, so a saturate modifier has no effect on them. Rounding is
    // floor(x + 0.5): 1.3 becomes 1, 2.5 becomes 3 and -1.5 becomes -1.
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
        // mix works on floats here, but a0 is an integer vector and p0 a bool vector. Their old
        // and new values are cast to float going in, and this type casts the selection back.
        const char* back = t == D3D9_REG_ADDR ? IVEC[n] : t == D3D9_REG_PREDICATE ? BVEC[n] : type;
        // For an add to r0.xz predicated by p0.y the statement reads "r0.xz =
        // vec2(mix(vec2(r0.xz), vec2((r1.xz + r2.xz)), p0.yy));". With a bool third argument mix
        // selects per component and does not blend, so an infinity on the side not chosen does not
        // leak into the result.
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
        // GLSL's not() takes only bool vectors, so a single component uses the ! operator.
        if (in.predicate.modifier == D3D9_SRC_NOT)
            w.Put(n == 1 ? "!" : "not(");
        w.Put("p0");
        // The predicate must have as many components as the masked value. Its swizzle is read at
        // the mask's positions, and plain "p0" is enough only for a full mask with an identity
        // swizzle.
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
bool Componentwise(GlTranslateWriter& w, const D3d9TokInstr& in, const char* format) {
    const uint8_t mask = in.dst.writeMask;
    const unsigned n = MaskCount(mask);
    // Expands the template while Assign is writing the statement. "$(lessThan(%0, %1))" under mask
    // xyz becomes "vec3(lessThan(r1.xyz, r2.xyz))". Sources need no brackets in the templates,
    // because PutSrc already brackets those with a modifier.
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
bool Replicated(GlTranslateWriter& w, const D3d9TokInstr& in, F scalar) {
    const unsigned n = MaskCount(in.dst.writeMask);
    return Assign(w, in, [&]() {
        // The constructor copies one scalar into every component: mask xyz gives "vec3(...)". With
        // a single component it is "float(...)", which leaves the value unchanged.
        w.Printf("%s(", VEC[n]);
        if (!scalar())
            return false;
        w.PutChar(')');
        return true;
    });
}

// Results computed as a whole vec4, then masked.
template <class F>
bool Whole(GlTranslateWriter& w, const D3d9TokInstr& in, F vec4) {
    return Assign(w, in, [&]() {
        w.PutChar('(');
        if (!vec4())
            return false;
        w.PutChar(')');
        // The outer brackets let the mask follow any expression. Under mask yw a whole result is
        // written as "(vec4(...)).yw", which matches the component count Assign expects.
        PutMask(w, in.dst.writeMask);
        return true;
    });
}

// For one-operand scalar instructions. function is either a GLSL built-in or a vl_ helper and must
// take and return a float.
bool ScalarCall(GlTranslateWriter& w, const D3d9TokInstr& in, const char* function) {
    return Replicated(w, in, [&]() {
        w.Printf("%s(", function);
        if (!PutSrcScalar(w, in.src[0], in.offset))
            return false;
        w.PutChar(')');
        return true;
    });
}

// width is how many leading swizzle positions of both sources enter the product, independent of
// the write mask. dp2add uses 2 and then adds the last swizzle component of its third source
// inside the same scalar, so the sum is what gets replicated.
bool Dot(GlTranslateWriter& w, const D3d9TokInstr& in, unsigned width) {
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

bool Matrix(GlTranslateWriter& w, const D3d9TokInstr& in) {
    static const uint8_t comps[4] = {0, 1, 2, 3};
    const uint16_t op = in.opcode;
    // The opcode's first digit is the length of each dot product, the second the number of rows:
    // m4x3 makes three four-component products.
    const unsigned width = op == D3D9_OP_M4X4 || op == D3D9_OP_M4X3 ? 4 : 3;
    const unsigned rows = op == D3D9_OP_M4X4 || op == D3D9_OP_M3X4 ? 4 : op == D3D9_OP_M3X2 ? 2 : 3;
    return Whole(w, in, [&]() {
        w.Put("vec4(");
        for (unsigned row = 0; row < 4; ++row) {
            if (row)
                w.Put(", ");
            // Rows the instruction does not compute are filled with 0.0 to complete the vec4,
            // which Whole then masks.
            if (row >= rows) {
                w.Put("0.0");
                continue;
            }
            D3d9TokSrc column = in.src[1];
            // Each row uses the next register after the second source, so m4x3 with c4 reads c4,
            // c5 and c6. Only a copy of the operand is changed, and each row is looked up on its
            // own, so some may come from def and others from the uniform array. With relative
            // addressing the row adds to the fixed offset.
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

// The codes combine three bits: 1 greater, 2 equal, 4 less. So 3 is >=, 5 is != and 6 is <=. A
// single component takes the operator, written between the operands; vectors take the function
// name, written before them.
bool Compare(GlTranslateWriter& w, uint8_t controls, unsigned n) {
    static const char* const ops[] = {"", ">", "==", ">=", "<", "!=", "<="};
    static const char* const functions[] = {"",         "greaterThan", "equal", "greaterThanEqual",
                                            "lessThan", "notEqual",    "lessThanEqual"};
    if (controls < 1 || controls > 6)
        return false;
    w.Put(n == 1 ? ops[controls] : functions[controls]);
    return true;
}

// setp and the two-source comparisons of ifc and breakc.
bool Setp(GlTranslateWriter& w, const D3d9TokInstr& in) {
    const unsigned n = MaskCount(in.dst.writeMask);
    return Assign(w, in, [&]() {
        // The comparison's bools are cast to floats so that setp can go through Assign like other
        // values. Assign turns them back into bools for p0 and applies the instruction's own
        // predicate, if it has one.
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

// Writes its own enclosing brackets, so callers put only "if " before it. Both operands are read
// at the last swizzle component, as scalar instructions do.
bool ScalarCompare(GlTranslateWriter& w, const D3d9TokInstr& in) {
    w.PutChar('(');
    bool ok = PutSrcScalar(w, in.src[0], in.offset);
    w.PutChar(' ');
    Compare(w, in.controls, 1);
    w.PutChar(' ');
    ok = ok && PutSrcScalar(w, in.src[1], in.offset);
    w.PutChar(')');
    return ok;
}

bool Texture(GlTranslateWriter& w, const D3d9TokInstr& in) {
    const GlShader& s = w.shader;
    const unsigned sampler = in.src[1].reg.number;
    const uint8_t type = s.samplerType[sampler & 15];
    // shadowSamplers numbers pixel samplers only, so a vertex sampler with the same number must
    // not pick up its bit. Only 2D samplers are read with compare.
    const bool shadow = !s.vertex && type == D3D9_SAMPLER_2D && (w.options.shadowSamplers >> sampler & 1);
    // Cube and volume lookups need three coordinates. A 2D shadow lookup also takes three, the
    // third being the depth to compare.
    const char* coord = shadow || type != D3D9_SAMPLER_2D ? ".xyz" : ".xy";
    const bool project = in.opcode == D3D9_OP_TEXLD && in.controls == D3D9_TEXLD_PROJECT;
    return Whole(w, in, [&]() {
        // A compare lookup returns a single float. The vec4 constructor spreads it over four
        // components so that Whole can apply the mask as for any other texture.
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
            // The shadow form of textureProj takes the whole vec4 and divides the compare depth by
            // w along with the coordinates. Other projected reads divide first through vl_project
            // and use the plain function.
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
        // The explicit level of texldl and the bias of texldb both sit in the last component of
        // the coordinate source. They are passed as the argument after the coordinate, and the
        // function name chosen above decides which of the two it means.
        if (in.opcode == D3D9_OP_TEXLDL || (in.opcode == D3D9_OP_TEXLD && in.controls == D3D9_TEXLD_BIAS)) {
            w.Put(", ");
            ok = ok && PutSrcScalar(w, in.src[0], in.offset);
        } else if (in.opcode == D3D9_OP_TEXLDD) {
            // The gradient size follows the sampler type and not the shadow flag: a 2D shadow
            // lookup has a three-component coordinate but still takes two-component gradients.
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

bool Texkill(GlTranslateWriter& w, const D3d9TokInstr& in) {
    // Shader models 2 and 3 test every component the mask names (1.x tested x, y and z).
    const uint8_t mask = in.dst.writeMask;
    // texkill names its register as a destination. Wrapping it in a source lets PutSrcMasked read
    // the components the mask names.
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

// name is a format string with one place for label. Setting inFunction tells Instr that statements
// have somewhere to go and tells whoever ends the function that a brace is due.
void OpenFunction(GlTranslateWriter& w, const char* name, unsigned label) {
    w.Printf(name, label);
    w.Put(" {\n");
    w.inFunction = true;
}

bool OpenBlock(GlTranslateWriter& w, const D3d9TokInstr& in) {
    // Every block takes a number, an if as well as a loop, so the variables vl_aL and vl_n never
    // share a name between nested loops. Flow reads the same counter just before calling here; the
    // two must stay in step, or the block's end would restore the wrong saved aL.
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
            // The extra brace gives the saved aL its own scope. The old value is stored before aL
            // takes the start value, so an outer loop finds its register unchanged afterwards.
            // With the constant (3, 10, 2) the body runs three times, with aL at 10, 12 and 14.
            w.Printf("{ int vl_aL%u = aL; aL = %s.y;\n", loop, name);
            w.Indent();
            // A count of 0 or less skips the body, since the test comes before the first pass.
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

bool CloseBlock(GlTranslateWriter& w, const D3d9TokInstr& in, unsigned loopOf) {
    if (!w.depth)
        return w.Fail(in.offset, "a block end without its opening");
    --w.depth;
    // The indent is written after the depth is lowered, so the closing brace lines up with its
    // opening.
    w.Indent();
    // Loops opened two braces and must close both. The restore of aL stands between them, after
    // the for loop, so a break also reaches it.
    if (in.opcode == D3D9_OP_ENDLOOP)
        w.Printf("} aL = vl_aL%u; }\n", loopOf);
    else if (in.opcode == D3D9_OP_ENDREP)
        w.Put("} }\n");
    else
        w.Put("}\n");
    return true;
}

// The numbers of the blocks now open, innermost last. If blocks are pushed too, so that every
// block end pops exactly the entry its opening pushed.
struct LoopStack {
    unsigned numbers[64];
    unsigned count = 0;
};

bool Flow(GlTranslateWriter& w, const D3d9TokInstr& in, LoopStack& loops) {
    switch (in.opcode) {
    case D3D9_OP_IF:
    case D3D9_OP_IFC:
    case D3D9_OP_REP:
    case D3D9_OP_LOOP:
        if (loops.count >= 64)
            return w.Fail(in.offset, "flow control nested too deep");
        // The number is stored before OpenBlock advances the counter, so it is the one used in
        // that block's variable names.
        loops.numbers[loops.count++] = w.loops;
        return OpenBlock(w, in);
    case D3D9_OP_ELSE:
        if (!w.depth)
            return w.Fail(in.offset, "else without if");
        // else closes one block and opens another at the same level. The depth drops only for the
        // indent, and the stack is left alone because the endif still has to pop the entry.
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
        // callnz has the label as its first source and the condition as its second, so the bool or
        // predicate is read from src[1].
        w.Put("if (");
        const bool ok = PutCondition(w, in.src[1], in.offset);
        w.Printf(") vl_l%u();\n", in.src[0].reg.number);
        return ok;
    }
    case D3D9_OP_RET:
        // Inside a block ret is an early return and the function goes on. At the outermost level
        // it ends the function, and clearing inFunction makes Instr open a new one for whatever
        // follows, unless that is a label.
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
        // A label that follows code without a ret ends the function before it. After a ret the
        // brace is already written, and a second one would unbalance the text.
        if (w.inFunction)
            w.Put("}\n");
        OpenFunction(w, "void vl_l%u()", in.src[0].reg.number);
        return true;
    default:
        return w.Fail(in.offset, "an instruction the translator does not take");
    }
}

bool Instr(GlTranslateWriter& w, const D3d9TokInstr& in, LoopStack& loops) {
    // These instructions write no statement. They return before the check below, so that one
    // standing after a ret does not open an empty function.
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
    // GLSL allows statements only inside functions, so code after a ret with no label before it is
    // put in a function of its own. The counter keeps the names of several such functions
    // distinct.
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
        // lessThan and its relatives take only vectors, so a one-component mask uses the operator.
        // Both forms turn true into 1.0 and false into 0.0.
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
        // The first source weighs the second: with 0.25, 8 and 4 the result is 0.25 * 8 + 0.75 * 4
        // = 5.
        return Componentwise(w, in, "%0 * %1 + (1.0 - %0) * %2");
    case D3D9_OP_CMP:
        // mix with a bool vector takes its second argument where the condition holds, which is why
        // %1 comes after %2: a component of the first source that is 0 or more picks the second
        // source.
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
    // The partial-precision forms logp and expp share the full-precision expressions of log and
    // exp.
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
        // The helpers work on all four components, so the source is passed unmasked and the write
        // mask is applied only to what they return.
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
            // The distance vector is 1, the product of both y components, z of the first source
            // and w of the second. Each is read through the source's swizzle at its own position.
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
            // Cosine goes to x and sine to y, both from the same scalar. The write mask then
            // chooses whether one or both are stored.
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

}  // namespace

// Writes the main function as vl_main0, then each subroutine as its label comes up in the stream.
// It stops at the first instruction that fails, leaving the text incomplete, so the output is
// usable only when this returns true.
bool GlTranslateWriteBody(GlTranslateWriter& w) {
    LoopStack loops;
    OpenFunction(w, "void vl_main%u()", 0);
    for (const D3d9TokInstr& in : w.shader.instrs) {
        if (!Instr(w, in, loops))
            return false;
    }
    // A final ret at the outermost level has already closed its function. This brace is for a
    // stream that ends without one.
    if (w.inFunction)
        w.Put("}\n");
    return true;
}
