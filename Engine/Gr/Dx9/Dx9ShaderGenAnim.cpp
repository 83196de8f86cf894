// The generator's animation stage: ground cover, vegetation and wave form
// move the working object-space position before it is projected. Each reads
// the vertex colour as its weights.

#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/D3d9/Tok/TokTypes.h"
#include "Engine/Gr/Dx9/Dx9ShaderGenInt.h"

namespace {

constexpr uint32_t COLOUR = GEN_INPUT | 6;
constexpr uint32_t MAX_POINT_WINDS = 4;

}  // namespace

void CDx9ShaderGen::Animate() {
    if (m_groundCover)
        GroundCover();
    else if (m_vegetation)
        Vegetation();
    else if (m_waveForm)
        WaveForm();
}

// tri(t) = |2 frac(t) - 1| into dst (all four components).
void CDx9ShaderGen::Tri(uint32_t dst, GenSrc t) {
    uint32_t one, two;
    FloatPair(1.0f, 2.0f, &one, &two);
    Op(D3D9_OP_FRC, Dst(dst), {t});
    Op(D3D9_OP_MAD, Dst(dst), {Src(dst), Src(two), Neg(one)});
    Op(D3D9_OP_ABS, Dst(dst), {Src(dst)});
}

// sm(u) = (3 - 2u) u u, in place.
void CDx9ShaderGen::Smooth(uint32_t reg) {
    uint32_t two, three;
    FloatPair(2.0f, 3.0f, &two, &three);
    const uint32_t q = Temp();
    Op(D3D9_OP_MAD, Dst(q), {Src(reg), Neg(two), Src(three)});
    Op(D3D9_OP_MUL, Dst(q), {Src(q), Src(reg)});
    Op(D3D9_OP_MUL, Dst(reg), {Src(q), Src(reg)});
    Release(q);
}

// The object's world origin (the rows' translations) in xyz of a temporary.
uint32_t CDx9ShaderGen::ObjectOrigin() {
    const uint32_t t = Temp();
    for (unsigned row = 0; row < 3; ++row)
        Mov(Dst(t, static_cast<uint8_t>(1u << row)), RowSrc(row, SW_W));
    return t;
}

// frac(dot(source.xyz, (1, 1, 1)) x 0.01) x 100 into phase.x.
static void BasePhase(CDx9ShaderGen* gen, uint32_t phase, GenSrc source) {
    uint32_t one, two;
    gen->FloatPair(1.0f, 2.0f, &one, &two);
    gen->Op(D3D9_OP_DP3, Dst(phase, M_X), {source, Src(one)});
    gen->Op(D3D9_OP_MUL, Dst(phase, M_X), {Src(phase, SW_X), Src(gen->Float(0.01f))});
    gen->Op(D3D9_OP_FRC, Dst(phase, M_X), {Src(phase, SW_X)});
    gen->Op(D3D9_OP_MUL, Dst(phase, M_X), {Src(phase, SW_X), Src(gen->Float(100.0f))});
}

void CDx9ShaderGen::GroundCover() {
    const uint32_t p = OwnWorkingPosition();
    const uint32_t time = ConstReg(DX_CONST_ANIM_TIME, 1);
    const uint32_t origin = ObjectOrigin();
    // The phase comes from the object's origin, or with the height texture
    // from the last texture set (the tuft's own place).
    const bool fromSet = m_groundTexture && !m_instance && m_setCount;
    const GenSrc source = fromSet ? Src(GEN_INPUT | (6 + m_setCount), SW_XYXX) : Src(origin);
    const uint32_t phase = Temp();
    BasePhase(this, phase, source);
    Op(D3D9_OP_ADD, Dst(phase, M_Y), {Src(phase, SW_X), Src(COLOUR, SW_Y)});
    const uint32_t t = Temp();
    Op(D3D9_OP_MAD, Dst(t, M_XYZ), {Src(time, SW_X), Src(Float(0.6f)), Src(phase, SW_Y)});
    uint32_t a, b;
    FloatPair(1.36f, 1.712f, &a, &b);
    Op(D3D9_OP_MAD, Dst(t, M_Y), {Src(t, SW_Y), Src(a), Src(b)});
    FloatPair(2.57f, 2.666f, &a, &b);
    Op(D3D9_OP_MAD, Dst(t, M_Z), {Src(t, SW_Z), Src(a), Src(b)});
    Op(D3D9_OP_ADD, Dst(t, M_XYZ), {Src(t), Src(Float(0.5f))});
    Tri(t, Src(t));
    Smooth(t);
    const uint32_t g = Temp();
    Op(D3D9_OP_MUL, Dst(g, M_XY), {Src(t, Swz(1, 2, 2, 2)), Src(Float(60.0f))});
    const uint32_t wind = Temp();
    Op(D3D9_OP_MAD, Dst(wind, M_W), {Src(t, SW_X), Src(Float(0.1f)), Src(Float(0.9f))});
    Op(D3D9_OP_MAD, Dst(wind, M_XYZ), {Src(wind, SW_W), Src(ConstReg(DX_CONST_WIND_GUST, 1)),
                                       Src(ConstReg(DX_CONST_WIND_BASE, 1))});
    // bend = k^2 + k with k = (a x alpha)^2, in t.w.
    Op(D3D9_OP_MUL, Dst(t, M_W), {Src(wind, SW_W), Src(COLOUR, SW_W)});
    Op(D3D9_OP_MUL, Dst(t, M_W), {Src(t, SW_W), Src(t, SW_W)});
    Op(D3D9_OP_MAD, Dst(t, M_W), {Src(t, SW_W), Src(t, SW_W), Src(t, SW_W)});
    const uint32_t o = Temp();
    WorldToObjDir(o, Src(wind));
    Op(D3D9_OP_MAD, Dst(p, M_XY), {Src(o), Src(t, SW_W), Src(p)});
    if (m_groundTexture) {
        const uint32_t q = o;
        Op(D3D9_OP_ADD, Dst(q, M_XY), {source, Src(p)});
        Op(D3D9_OP_MUL, Dst(q, M_XY), {Src(q), Src(Float(0.5f))});
        Op(D3D9_OP_MUL, Dst(q, M_XY), {Src(q), Src(ConstReg(DX_CONST_ANIM_PARAMS, 1), SW_X)});
        Op(D3D9_OP_TEXLDL, Dst(q), {Src(q, SW_XYXY), Src(GEN_SAMPLER | 3)});
        uint32_t two, three;
        FloatPair(2.0f, 3.0f, &two, &three);
        Op(D3D9_OP_MUL, Dst(q, M_X), {Src(q, SW_X), Src(three)});
        Op(D3D9_OP_MUL, Dst(g, M_XY), {Src(g), Src(COLOUR, SW_W)});
        Op(D3D9_OP_MAD, Dst(p, M_XY), {Src(g), Src(q, SW_X), Src(p)});
    }
    const uint32_t winds = m_pointWinds < MAX_POINT_WINDS ? m_pointWinds : MAX_POINT_WINDS;
    if (winds) {
        // The winds push the whole tuft away from them: they act on the
        // object's origin, not on the vertex.
        const uint32_t acc = g;
        Mov(Dst(acc), Src(Float(0.0f)));
        const uint32_t d = wind;
        uint32_t one, two;
        FloatPair(1.0f, 2.0f, &one, &two);
        for (uint32_t k = 0; k < winds; ++k) {
            const uint32_t position = ConstReg(DX_CONST_POINT_WIND + k, 1);
            const uint32_t params = ConstReg(DX_CONST_POINT_WIND_PARAMS + k, 1);
            Op(D3D9_OP_ADD, Dst(d, M_XYZ), {Src(origin), Neg(position)});
            Op(D3D9_OP_DP3, Dst(d, M_W), {Src(d), Src(d)});
            Op(D3D9_OP_RSQ, Dst(d, M_W), {Src(d, SW_W)});
            Op(D3D9_OP_RCP, Dst(d, M_W), {Src(d, SW_W)});
            Op(D3D9_OP_ADD, Dst(d, M_W), {Src(params, SW_X), Neg(d, SW_W)});
            Op(D3D9_OP_MUL, Dst(d, M_W), {Src(d, SW_W), Src(params, SW_Y)});
            Op(D3D9_OP_MAX, Dst(d, M_W), {Src(d, SW_W), Src(Float(0.0f))});
            Op(D3D9_OP_MIN, Dst(d, M_W), {Src(d, SW_W), Src(one)});
            Op(D3D9_OP_MUL, Dst(d, M_W), {Src(d, SW_W), Src(params, SW_Z)});
            WorldToObjDir(o, Src(d));
            Normalize(o, M_XYZ);
            Op(D3D9_OP_MAD, Dst(acc, M_XYZ), {Src(o), Src(d, SW_W), Src(acc)});
        }
        Op(D3D9_OP_MAD, Dst(p, M_XY), {Src(acc), Src(t, SW_W), Src(p)});
    }
    Release(o);
    Release(wind);
    Release(g);
    Release(t);
    Release(phase);
    Release(origin);
}

void CDx9ShaderGen::Vegetation() {
    const uint32_t p = OwnWorkingPosition();
    const uint32_t time = ConstReg(DX_CONST_ANIM_TIME, 1);
    const uint32_t params = ConstReg(DX_CONST_ANIM_PARAMS, 1);
    const uint32_t origin = ObjectOrigin();
    const uint32_t phase = Temp();
    BasePhase(this, phase, Src(origin));
    Op(D3D9_OP_ADD, Dst(phase, M_Y), {Src(phase, SW_X), Src(COLOUR, SW_Y)});
    Op(D3D9_OP_ADD, Dst(phase, M_Z), {Src(phase, SW_Y), Src(COLOUR, SW_X)});
    Op(D3D9_OP_DP3, Dst(phase, M_W), {Src(p), Src(phase, SW_Z)});  // e
    // The bend wave and its wind.
    const uint32_t wind = origin;
    Op(D3D9_OP_MAD, Dst(wind, M_X), {Src(time, SW_X), Src(Float(0.25f)), Src(phase, SW_X)});
    Op(D3D9_OP_ADD, Dst(wind, M_X), {Src(wind, SW_X), Src(Float(0.5f))});
    Tri(wind, Src(wind, SW_X));
    Smooth(wind);
    Op(D3D9_OP_MAD, Dst(wind, M_W), {Src(wind, SW_X), Src(Float(0.5f)), Src(Float(0.5f))});
    Op(D3D9_OP_MAD, Dst(wind, M_XYZ), {Src(wind, SW_W), Src(ConstReg(DX_CONST_WIND_GUST, 1)),
                                       Src(ConstReg(DX_CONST_WIND_BASE, 1))});
    // Strength w = 1 - (1 - m)^2 with m = min((base.w + gust.w) x 0.0005, 1).
    const uint32_t m = Temp();
    Op(D3D9_OP_ADD, Dst(m, M_X), {Src(ConstReg(DX_CONST_WIND_BASE, 1), SW_W), Src(ConstReg(DX_CONST_WIND_GUST, 1), SW_W)});
    Op(D3D9_OP_MUL, Dst(m, M_X), {Src(m, SW_X), Src(Float(0.0005f))});
    uint32_t one, two;
    FloatPair(1.0f, 2.0f, &one, &two);
    Op(D3D9_OP_MIN, Dst(m, M_X), {Src(m, SW_X), Src(one)});
    Op(D3D9_OP_ADD, Dst(m, M_X), {Neg(m, SW_X), Src(one)});
    Op(D3D9_OP_MAD, Dst(m, M_X), {Neg(m, SW_X), Src(m, SW_X), Src(one)});
    // The detail waves.
    const uint32_t u = Temp();
    Op(D3D9_OP_ADD, Dst(u, M_XY), {Src(phase, SW_W), Src(time, SW_X)});
    Op(D3D9_OP_ADD, Dst(u, M_ZW), {Src(phase, SW_Y), Src(time, SW_X)});
    const float scales[4] = {1.975f, 0.793f, 0.375f, 0.193f};
    for (unsigned c = 0; c < 4; ++c)
        Op(D3D9_OP_MUL, Dst(u, static_cast<uint8_t>(1u << c)), {Src(u, D3d9TokReplicate(c)), Src(Float(scales[c]))});
    Op(D3D9_OP_MUL, Dst(u, M_XY), {Src(u), Src(params, SW_Z)});
    Op(D3D9_OP_MUL, Dst(u, M_ZW), {Src(u), Src(params, SW_W)});
    Tri(u, Src(u));
    Smooth(u);
    Op(D3D9_OP_ADD, Dst(u, M_X), {Src(u, SW_X), Src(u, SW_Y)});  // detail
    Op(D3D9_OP_ADD, Dst(u, M_Z), {Src(u, SW_Z), Src(u, SW_W)});  // vertical
    const uint32_t amp = Temp();
    Op(D3D9_OP_MUL, Dst(amp, M_XY), {Src(FrameNormal()), Src(params, SW_X)});
    Op(D3D9_OP_MUL, Dst(amp, M_XY), {Src(amp), Src(COLOUR, SW_X)});
    Op(D3D9_OP_MUL, Dst(amp, M_Z), {Src(params, SW_Y), Src(COLOUR, SW_Z)});
    Op(D3D9_OP_MUL, Dst(amp, M_XYZ), {Src(amp), Src(m, SW_X)});
    Op(D3D9_OP_MAD, Dst(p, M_XY), {Src(amp), Src(u, SW_X), Src(p)});
    Op(D3D9_OP_MAD, Dst(p, M_Z), {Src(amp, SW_Z), Src(u, SW_Z), Src(p, SW_Z)});
    // The bend rotates the vertex about the origin without stretching it.
    Op(D3D9_OP_DP3, Dst(m, M_Y), {Src(p), Src(p)});
    Op(D3D9_OP_RSQ, Dst(m, M_Y), {Src(m, SW_Y)});
    Op(D3D9_OP_RCP, Dst(m, M_Y), {Src(m, SW_Y)});  // len0
    Op(D3D9_OP_MUL, Dst(m, M_Z), {Src(COLOUR, SW_W), Src(COLOUR, SW_W)});
    Op(D3D9_OP_MAD, Dst(m, M_Z), {Src(m, SW_Z), Src(m, SW_Z), Src(m, SW_Z)});  // a^4 + a^2
    Op(D3D9_OP_MUL, Dst(m, M_W), {Src(COLOUR, SW_Z), Src(Float(0.5f))});
    Op(D3D9_OP_MAD, Dst(m, M_Z), {Src(m, SW_Z), Src(m, SW_W), Src(m, SW_Z)});
    WorldToObjDir(amp, Src(wind));
    Op(D3D9_OP_MAD, Dst(p, M_XYZ), {Src(amp), Src(m, SW_Z), Src(p)});
    Op(D3D9_OP_DP3, Dst(m, M_W), {Src(p), Src(p)});
    Op(D3D9_OP_RSQ, Dst(m, M_W), {Src(m, SW_W)});
    Op(D3D9_OP_MUL, Dst(m, M_W), {Src(m, SW_W), Src(m, SW_Y)});
    Op(D3D9_OP_MUL, Dst(p, M_XYZ), {Src(p), Src(m, SW_W)});
    Release(amp);
    Release(u);
    Release(m);
    Release(phase);
    Release(origin);
}

void CDx9ShaderGen::WaveForm() {
    if (!m_setCount) {
        LogPrintfA(LOG_DEBUG, "Wave form without a texture coordinate set (fvf 0x%x)", m_format);
        Problem();
        return;
    }
    const uint32_t p = OwnWorkingPosition();
    const uint32_t set = m_setCount - 1;
    const uint32_t uv = Temp();
    Mov(Dst(uv, M_XY), Src(GEN_INPUT | (7 + set)));
    if (set < m_texTransCount) {
        uint32_t one, two;
        FloatPair(1.0f, 2.0f, &one, &two);
        Mov(Dst(uv, M_ZW), Src(one));
        const uint32_t t = Temp();
        Op(D3D9_OP_DP4, Dst(t, M_X), {Src(uv), Src(ConstReg(DX_CONST_TEX_TRANSFORM + 2 * set, 1))});
        Op(D3D9_OP_DP4, Dst(t, M_Y), {Src(uv), Src(ConstReg(DX_CONST_TEX_TRANSFORM + 1 + 2 * set, 1))});
        Mov(Dst(uv, M_XY), Src(t));
        Release(t);
    }
    Op(D3D9_OP_TEXLDL, Dst(uv), {Src(uv, SW_XYXY), Src(GEN_SAMPLER | 2)});
    Op(D3D9_OP_MUL, Dst(uv, M_Y), {Src(ConstReg(DX_CONST_ANIM_PARAMS, 1), SW_X), Src(COLOUR, SW_W)});
    Op(D3D9_OP_MAD, Dst(p, M_Z), {Src(uv, SW_X), Src(uv, SW_Y), Src(p, SW_Z)});
    Release(uv);
}
