// The generator's texture stage: every texGen word becomes a source value
// (texture sets, the eye, half-angle and sun directions, the frame,
// positions, distances, colours and the lighting sources), optionally
// reflected, mapped to the screen or transformed, written to its output.

#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/D3d9/Tok/TokTypes.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderGenInt.h"

namespace {

// Components written when bits 8 and 9 are clear.
constexpr uint8_t DEFAULT_COMPONENTS[32] = {
    2, 2, 2, 2, 2, 2, 2, 2,  // texture sets
    3, 3, 3, 3, 3, 3, 3,     // vectors
    4,                       // projection
    2, 2, 0, 2, 2, 2, 2, 0,  // instance colour, distance, -, harmonics, clip z, -
    2, 2, 2, 2, 2, 2,        // ramp, colour, haze, light sums
    4, 2,                    // shadow projection, clip z / w
};

// The lowest bits of the mask select the first components: 2 gives 3 (x and y), 3 gives 7, and 4
// gives 15.
uint8_t MaskOf(uint32_t components) { return static_cast<uint8_t>((1u << components) - 1); }

}  // namespace

// The direction from the vertex to the eye, eye minus position. The instructions are emitted on
// the first request only, and the register is then kept in m_temp, where the half-angle,
// tangent-space and reflection code share it. A caller must therefore neither write to the
// returned register nor release it.
uint32_t CDx9ShaderGen::EyeDirWorld() {
    if (m_temp.eyeDirWorld == GEN_NONE) {
        const uint32_t eye = ConstReg(DX_CONST_EYE_POS, 1);
        const uint32_t world = WorldPosition();
        const uint32_t t = Temp();
        Op(D3D9_OP_ADD, Dst(t, M_XYZ), {Src(eye), Neg(world)});
        Normalize(t, M_XYZ);
        m_temp.eyeDirWorld = t;
    }
    return m_temp.eyeDirWorld;
}

// Adds the unit eye direction to the sun constant and brings the sum back to unit length. It is
// cached in the same way as the eye direction, so the result is shared and read-only for callers.
uint32_t CDx9ShaderGen::HalfAngleWorld() {
    if (m_temp.halfAngleWorld == GEN_NONE) {
        const uint32_t eye = EyeDirWorld();
        const uint32_t sun = ConstReg(DX_CONST_SUN_DIR, 1);
        const uint32_t t = Temp();
        Op(D3D9_OP_ADD, Dst(t, M_XYZ), {Src(eye), Src(sun)});
        Normalize(t, M_XYZ);
        m_temp.halfAngleWorld = t;
    }
    return m_temp.halfAngleWorld;
}

// A world direction in tangent space: toObj, then against T, B, N.
static uint32_t TangentSpace(CDx9ShaderGen* gen, uint32_t world) {
    const uint32_t e = gen->Temp();
    gen->WorldToObjDir(e, Src(world));
    const uint32_t t = gen->Temp();
    const uint32_t frame[3] = {gen->m_temp.tangent, gen->m_temp.bitangent, gen->FrameNormal()};
    // Each DP3 writes one component through the masks 1, 2 and 4, so x, y and z become the
    // projections on the tangent, the bitangent and the normal. The object-space temporary is
    // released below, while t stays allocated because the caller stores it in m_temp.
    for (unsigned i = 0; i < 3; ++i)
        gen->Op(D3D9_OP_DP3, Dst(t, static_cast<uint8_t>(1u << i)), {Src(frame[i]), Src(e)});
    gen->Normalize(t, M_XYZ);
    gen->Release(e);
    return t;
}

// Source and space are folded into one key, source * 8 + space, so world-space eye direction is 8
// * 8 + 3 = 67. Space 0 is object, 1 tangent, 2 view, 3 world and 4 clip. Registers returned here
// belong to m_temp or to the helper that made them, which is why SourceValue reports them as not
// scratch.
uint32_t CDx9ShaderGen::VectorSource(uint32_t coordIndex, uint32_t space, bool* handled) {
    *handled = true;
    switch (coordIndex * 8 + space) {
    case 8 * 8 + 3: return EyeDirWorld();
    case 8 * 8 + 1:
        if (m_temp.eyeTangent == GEN_NONE)
            m_temp.eyeTangent = TangentSpace(this, EyeDirWorld());
        return m_temp.eyeTangent;
    case 8 * 8 + 2:
        if (m_temp.eyeView == GEN_NONE) {
            const uint32_t pv = ViewPosition();
            const uint32_t t = Temp();
            const uint32_t s = Temp();
            // In view space the eye is the origin, so the direction is the negated position
            // divided by its length. For a position of (0, 3, 4), DP3 gives 25, RSQ gives 0.2 and
            // the product is (0, -0.6, -0.8).
            Op(D3D9_OP_DP3, Dst(s, M_X), {Src(pv), Src(pv)});
            Op(D3D9_OP_RSQ, Dst(s, M_X), {Src(s, SW_X)});
            Op(D3D9_OP_MUL, Dst(t, M_XYZ), {Neg(pv), Src(s, SW_X)});
            Release(s);
            m_temp.eyeView = t;
        }
        return m_temp.eyeView;
    case 9 * 8 + 3: return HalfAngleWorld();
    case 9 * 8 + 1:
        if (m_temp.halfTangent == GEN_NONE)
            m_temp.halfTangent = TangentSpace(this, HalfAngleWorld());
        return m_temp.halfTangent;
    case 9 * 8 + 2:
        if (m_temp.halfView == GEN_NONE) {
            const uint32_t half = HalfAngleWorld();
            const uint32_t view = ConstReg(DX_CONST_VIEW, 3);
            const uint32_t t = Temp();
            // One view matrix row per component. DP3 leaves out the fourth component of each row,
            // so a translation there cannot shift the direction.
            for (unsigned row = 0; row < 3; ++row)
                Op(D3D9_OP_DP3, Dst(t, static_cast<uint8_t>(1u << row)), {Src(half), Src(view + row)});
            m_temp.halfView = t;
        }
        return m_temp.halfView;
    case 10 * 8 + 3:
        if (m_temp.sunWorld == GEN_NONE) {
            m_temp.sunWorld = Temp();
            Mov(Dst(m_temp.sunWorld), Src(ConstReg(DX_CONST_SUN_DIR, 1)));
        }
        return m_temp.sunWorld;
    case 10 * 8 + 0:
        if (m_temp.sunObject == GEN_NONE) {
            m_temp.sunObject = Temp();
            WorldToObjDir(m_temp.sunObject, Src(ConstReg(DX_CONST_SUN_DIR, 1)));
        }
        return m_temp.sunObject;
    case 10 * 8 + 1:
        if (m_temp.sunTangent == GEN_NONE) {
            // The object-space sun is an intermediate step here and is cached as well, so a
            // request for it before or after this one costs no second transform.
            if (m_temp.sunObject == GEN_NONE) {
                m_temp.sunObject = Temp();
                WorldToObjDir(m_temp.sunObject, Src(ConstReg(DX_CONST_SUN_DIR, 1)));
            }
            const uint32_t t = Temp();
            const uint32_t frame[3] = {m_temp.tangent, m_temp.bitangent, FrameNormal()};
            for (unsigned i = 0; i < 3; ++i)
                Op(D3D9_OP_DP3, Dst(t, static_cast<uint8_t>(1u << i)), {Src(frame[i]), Src(m_temp.sunObject)});
            Normalize(t, M_XYZ);
            m_temp.sunTangent = t;
        }
        return m_temp.sunTangent;
    case 11 * 8 + 0: return FrameNormal();
    case 11 * 8 + 2: return ViewNormal();
    case 11 * 8 + 3: return WorldNormal();
    case 12 * 8 + 0:
    case 12 * 8 + 1: return WorkingPosition();
    case 12 * 8 + 2: return ViewPosition();
    case 12 * 8 + 3: return WorldPosition();
    // The clip position, like the tangent and bitangent below, is not computed on demand here: its
    // register has to be set before a word asks for it.
    case 12 * 8 + 4: return Need(m_temp.oPos, "m_temp.oPos != (unsigned)-1");
    case 13 * 8 + 0: return Need(m_temp.tangent, "m_temp.tangent != (unsigned)-1");
    case 13 * 8 + 3: return WorldTangent();
    case 14 * 8 + 0: return Need(m_temp.bitangent, "m_temp.bitangent != (unsigned)-1");
    case 14 * 8 + 3: return WorldBitangent();
    // A separate flag reports an unsupported pair, so that the caller can log the combination and
    // go on with a constant zero.
    default: *handled = false; return GEN_NONE;
    }
}

// Chooses the register that holds a word's source value. The scratch flag passes ownership: when
// true, the caller may overwrite the register and has to release it; when false, it is an input, a
// constant or a shared temporary that has to stay as it is.
uint32_t CDx9ShaderGen::SourceValue(uint32_t word, uint32_t* components, bool* scratch) {
    const uint32_t coordIndex = VsTexGenSource(word);
    const uint32_t space = VsTexGenSpace(word);
    *scratch = false;
    if (coordIndex < 8) {
        // Texture sets start at input 7. With two sets, source 1 reads input 8, while source 5
        // falls back to the first set at input 7. A vertex without sets gets a zero temporary.
        if (coordIndex < m_setCount)
            return GEN_INPUT | (7 + coordIndex);
        if (m_setCount)
            return GEN_INPUT | 7;
        *scratch = true;
        return ZeroTemp();
    }
    if (coordIndex <= 14) {
        if (coordIndex == 11 && space == 1) {
            // The tangent-space normal is the constant (0, 0, 1, 1).
            const uint32_t t = Temp();
            Mov(Dst(t, M_XY), Src(Float(0.0f)));
            Mov(Dst(t, M_ZW), Src(Float(1.0f)));
            *scratch = true;
            return t;
        }
        bool handled;
        const uint32_t value = VectorSource(coordIndex, space, &handled);
        if (handled)
            return value;
        LogPrintfA(LOG_DEBUG, "Unhandled vector / space combination %u, %u.", coordIndex, space);
        Problem();
        return Float(0.0f);
    }
    *scratch = true;
    switch (coordIndex) {
    case 15: return Projection(false);
    case 16:
        *scratch = false;
        return m_temp.instanceColor != GEN_NONE ? m_temp.instanceColor : ConstReg(DX_CONST_TEXGEN_VALUE, 1);
    case 17: {
        const uint32_t t = Temp();
        // Distance from eye to vertex. Direct3D 9 shaders have no square root instruction, so the
        // length is the reciprocal of RSQ: a difference of (0, 3, 4) gives 25, then 0.2, then 5 in
        // x.
        Op(D3D9_OP_ADD, Dst(t, M_XYZ), {Src(ConstReg(DX_CONST_EYE_POS, 1)), Neg(WorldPosition())});
        Op(D3D9_OP_DP3, Dst(t, M_X), {Src(t), Src(t)});
        Op(D3D9_OP_RSQ, Dst(t, M_X), {Src(t, SW_X)});
        Op(D3D9_OP_RCP, Dst(t, M_X), {Src(t, SW_X)});
        return t;
    }
    case 19:
    case 20:
    case 21: *scratch = false; return Harmonics(coordIndex);
    case 22: {
        const uint32_t pos = Need(m_temp.oPos, "m_temp.oPos != (unsigned)-1");
        const uint32_t t = Temp();
        Mov(Dst(t, M_X), Src(pos, SW_Z));
        return t;
    }
    case 24: return Ramp();
    case 25:
        if (m_format & VS_FVF_DIFFUSE) {
            *scratch = false;
            return GEN_INPUT | 6;
        }
        LogPrintfA(LOG_DEBUG, "Material expected vertex color but it's missing.");
        Problem();
        return ZeroTemp();
    case 26: return Haze();
    case 27: return LightSum(true);
    case 28:
    case 29: return LightSum(false);
    case 30: return Projection(true);
    case 31: {
        const uint32_t pos = Need(m_temp.oPos, "m_temp.oPos != (unsigned)-1");
        const uint32_t t = Temp();
        // The reciprocal of w goes to y first because the next instruction multiplies by it. With
        // z = 8 and w = 10, y becomes 0.1 and x becomes 0.8, so the pair carries z / w and 1 / w.
        Op(D3D9_OP_RCP, Dst(t, M_Y), {Src(pos, SW_W)});
        Op(D3D9_OP_MUL, Dst(t, M_X), {Src(pos, SW_Z), Src(t, SW_Y)});
        return t;
    }
    // Only sources 18 and 23 lack a case among 15 to 31, and TextureOutputs skips both before it
    // calls this method.
    default: *scratch = false; return Float(0.0f);
    }
    (void)components;
}

// The value in a scratch temporary the post-processing may write.
static void Writable(CDx9ShaderGen* gen, uint32_t* value, bool* scratch) {
    // A shared register is copied before the first write, since changing it in place would alter
    // the cached value for every later word that reads it. The old register is not released,
    // because it still belongs to its cache.
    if (*scratch)
        return;
    const uint32_t t = gen->Temp();
    gen->Mov(Dst(t), Src(*value));
    *value = t;
    *scratch = true;
}

// Handles the words in order: fetch the source, fill w, reflect, map to the screen, apply the
// texture transform, then write the output. Each step works on the result of the one before, and
// value and scratch travel together so that the last lines know what to release.
void CDx9ShaderGen::TextureOutputs() {
    const bool packing = !(m_params & VS_GEN_NO_PACKING);
    uint32_t leading = 0;
    while (leading < m_texGenCount && m_texGen[leading] != VS_TEXGEN_PLACEHOLDER &&
           VsTexGenSource(m_texGen[leading]) < 8)
        ++leading;
    // Packed texture sets share an output in pairs, so the running numbers begin after them. Three
    // leading sets take (3 + 1) / 2 = 2 outputs, and the first unpacked value goes to output 2.
    uint32_t running = packing ? (leading + 1) / 2 : 0;
    uint32_t extra = 0;
    for (uint32_t i = 0; i < m_texGenCount && !m_failed; ++i) {
        const uint32_t word = m_texGen[i];
        if (word == VS_TEXGEN_PLACEHOLDER) {
            // A placeholder still uses up an output number, which keeps the values after it at
            // their places.
            Mov(Dst(GEN_OUTPUT | running++, M_XY), Src(Float(0.0f)));
            continue;
        }
        const uint32_t coordIndex = VsTexGenSource(word);
        const uint32_t space = VsTexGenSpace(word);
        // These two sources write nothing and take no output number.
        if (coordIndex == 18 || coordIndex == 23)
            continue;
        uint32_t components = DEFAULT_COMPONENTS[coordIndex];
        // The four-component bit wins over the three-component bit, and the latter only widens a
        // default of 2. A projection keeps its 4 components.
        if (word & VS_TEXGEN_FOUR)
            components = 4;
        else if ((word & VS_TEXGEN_THREE) && components == 2)
            components = 3;
        bool scratch = false;
        uint32_t value = SourceValue(word, &components, &scratch);

        if (coordIndex >= 8 && coordIndex <= 14 && space == 3 &&
            (word & (VS_TEXGEN_EYE_W | VS_TEXGEN_DISTANCE_W))) {
            Writable(this, &value, &scratch);
            if (word & VS_TEXGEN_EYE_W) {
                // The normal takes z of the world eye direction, the tangent x and the bitangent
                // y. Three outputs that carry the world frame in xyz thus carry the whole eye
                // direction in their w components.
                const int component = coordIndex == 11 ? 2 : coordIndex == 13 ? 0 : coordIndex == 14 ? 1 : -1;
                if (component < 0) {
                    LogPrintfA(LOG_DEBUG, "No valid case for switch variable 'coordIndex' (%u)", coordIndex);
                    Problem();
                    Mov(Dst(value, M_W), Src(Float(0.0f)));
                } else {
                    Mov(Dst(value, M_W), Src(EyeDirWorld(), D3d9TokReplicate(static_cast<unsigned>(component))));
                }
            } else {
                // The length is worked out in a temporary of its own, because the xyz of value
                // must survive. Only the last RCP writes to value, and only to its w.
                const uint32_t t = Temp();
                Op(D3D9_OP_ADD, Dst(t, M_XYZ), {Src(ConstReg(DX_CONST_EYE_POS, 1)), Neg(WorldPosition())});
                Op(D3D9_OP_DP3, Dst(t, M_X), {Src(t), Src(t)});
                Op(D3D9_OP_RSQ, Dst(t, M_X), {Src(t, SW_X)});
                Op(D3D9_OP_RCP, Dst(value, M_W), {Src(t, SW_X)});
                Release(t);
            }
            // Without this the output mask could leave out the w that was just filled.
            components = 4;
        }
        if (word & VS_TEXGEN_REFLECT) {
            uint32_t normal = GEN_NONE;
            bool normalScratch = false;
            switch (space) {
            case 0: normal = FrameNormal(); break;
            case 1:
                // This normal is a temporary made for this word and is released after use, unlike
                // the shared normals of the other spaces.
                normal = Temp();
                normalScratch = true;
                Mov(Dst(normal, M_XY), Src(Float(0.0f)));
                Mov(Dst(normal, M_ZW), Src(Float(1.0f)));
                break;
            case 2: normal = ViewNormal(); break;
            case 3: normal = WorldNormal(); break;
            default: break;
            }
            Writable(this, &value, &scratch);
            if (normal == GEN_NONE) {
                // A clip-space value has no normal to reflect about.
                LogPrintfA(LOG_DEBUG, "Reflection in space %u", space);
                Problem();
                Mov(Dst(value), Src(Float(0.0f)));
            } else {
                const uint32_t t = Temp();
                // Computes 2(N.V)N - V with the sign carried in t. For V = (0.6, 0, 0.8) and N =
                // (0, 0, 1), t is -0.8, then -1.6, and the result is (-0.6, 0, 0.8). Only xyz is
                // written, so a w filled above is kept.
                Op(D3D9_OP_DP3, Dst(t, M_X), {Neg(value), Src(normal)});
                Op(D3D9_OP_ADD, Dst(t, M_X), {Src(t, SW_X), Src(t, SW_X)});
                Op(D3D9_OP_MAD, Dst(value, M_XYZ), {Neg(t, SW_X), Src(normal), Neg(value)});
                Release(t);
                if (normalScratch)
                    Release(normal);
            }
        }
        if (word & VS_TEXGEN_SCREEN) {
            Writable(this, &value, &scratch);
            const uint32_t half = Float(0.5f);
            // Maps -1..1 to 0..1 and flips y, since texture rows run downwards: (-1, 1) becomes
            // (0, 0) and (1, -1) becomes (1, 1).
            Op(D3D9_OP_MAD, Dst(value, M_X), {Src(value, SW_X), Src(half), Src(half)});
            Op(D3D9_OP_MAD, Dst(value, M_Y), {Neg(value, SW_Y), Src(half), Src(half)});
            if (!(word & VS_TEXGEN_FOUR))
                components = 2;
        }
        if (coordIndex < 8 && coordIndex < m_setCount && coordIndex < m_texTransCount) {
            const uint32_t t = Temp();
            // The coordinate is extended to (u, v, 1, 1) and multiplied by two constant rows per
            // set; set 3 uses the rows at offsets 6 and 7. The result needs a second temporary,
            // because the y row must still read the untransformed u.
            Mov(Dst(t, M_XY), Src(value));
            Mov(Dst(t, M_ZW), Src(Float(1.0f)));
            const uint32_t r = Temp();
            Op(D3D9_OP_DP4, Dst(r, M_X), {Src(t), Src(ConstReg(DX_CONST_TEX_TRANSFORM + 2 * coordIndex, 1))});
            Op(D3D9_OP_DP4, Dst(r, M_Y), {Src(t), Src(ConstReg(DX_CONST_TEX_TRANSFORM + 1 + 2 * coordIndex, 1))});
            Release(t);
            if (scratch)
                Release(value);
            value = r;
            scratch = true;
        }

        if (word & VS_TEXGEN_EXTRA) {
            // Extra outputs have their own counter, so they do not shift the running numbers.
            const uint32_t out = IsVs3() ? (GEN_OUTPUT | (m_extraBase + extra)) : (GEN_ATTROUT | extra);
            Mov(Dst(out), Src(value));
            ++extra;
        } else if (packing && coordIndex < 8) {
            // The word itself names its place: the top two bits give output 0 to 3 and a flag
            // picks the half. The XYXY swizzle puts the coordinate under either mask, so two sets
            // can fill one output without overwriting each other.
            Mov(Dst(GEN_OUTPUT | (word >> 30), (word & VS_TEXGEN_HIGH_HALF) ? M_ZW : M_XY), Src(value, SW_XYXY));
        } else {
            Mov(Dst(GEN_OUTPUT | running++, MaskOf(components)), Src(value));
        }
        // Returns the temporary for the next word to use; shared registers stay allocated.
        if (scratch)
            Release(value);
    }
}
