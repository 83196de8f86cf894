// The generator's lighting sources: sums of point and spot lights (Lambert
// and wrapped diffuse), first-order spherical harmonics of the same lights,
// haze in three models, the distance colour ramp and the projections of the
// world position by token rows.

#include "Engine/Gr/D3d9/Tok/TokTypes.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderGenInt.h"

namespace {

// The six stops (colour, start distance in w), then the opacity's scale and bias.
constexpr uint32_t RAMP_TOKENS[7] = {0x362EF762, 0x3F01D093, 0x47D4A9C4, 0x50A782F5,
                                     0x597A5C26, 0x624D3557, 0x302E1191};
// Two separate sets of three rows for the plain and the shadow projection. Projection passes a
// count of 3 for either, so a set that grows needs the count there changed too.
constexpr uint32_t PROJECTION_TOKENS[3] = {0x30356CF0, 0x3097A2E7, 0x30F9D8DE};
constexpr uint32_t SHADOW_TOKENS[3] = {0x35A12FD5, 0x3E740906, 0x4746E237};

}  // namespace

// The lights' registers: point k at ids 7 + 2k (position, range) and 8 + 2k
// (colour, reciprocal falloff); spot j after them, three ids each.
static uint32_t LightReg(CDx9ShaderGen* gen, uint32_t id) { return gen->ConstReg(id, 1); }

// The registers of light number light, the spot lights counted after the
// points point lights; a point light has no direction.
struct LightRegs {
    bool spot;
    // The w components carry scalars as well: position.w is the range, colour.w the falloff
    // factor, and direction.w the bias added to the cone's dot product. For a point light
    // direction is GEN_NONE and must not become an operand.
    uint32_t position, direction, colour;
};
// The spots follow directly behind the points in use, so points must be the same clamped count the
// caller loops with. With points = 2, light 1 takes DX_CONST_LIGHT + 2 and + 3, while light 3 is
// spot 1 and takes + 7, + 8 and + 9.
static LightRegs LightRegsOf(CDx9ShaderGen* gen, uint32_t points, uint32_t light) {
    LightRegs regs;
    regs.spot = light >= points;
    const uint32_t id = regs.spot ? DX_CONST_LIGHT + 2 * points + 3 * (light - points) : DX_CONST_LIGHT + 2 * light;
    regs.position = LightReg(gen, id);
    regs.direction = regs.spot ? LightReg(gen, id + 1) : GEN_NONE;
    regs.colour = LightReg(gen, regs.spot ? id + 2 : id + 1);
    return regs;
}

// Reserves count consecutive registers on the first call and keeps the first one in *cache, so
// later calls add no further map entries. Callers reach row i as the returned register plus i.
uint32_t CDx9ShaderGen::TokenRows(uint32_t* cache, const uint32_t* tokens, uint32_t count) {
    if (*cache == GEN_NONE) {
        *cache = AnonConstRegs(count);
        for (uint32_t i = 0; i < count; ++i) {
            m_constMap->Add(tokens[i]);
            // The map takes pairs: the token, then its register with 1 in the upper half. The mask
            // keeps the 11-bit register number and drops the type bits, so if the block starts at
            // register 20, token 2 is paired with 0x10016.
            m_constMap->Add(1u << 16 | ((*cache & 0x7FF) + i));
        }
    }
    return *cache;
}

// D = the unit direction to the light in xyz; a.x = (range - distance) x falloff.
void CDx9ShaderGen::LightDirection(uint32_t position, uint32_t colour, uint32_t d, uint32_t a) {
    // The world position is requested before d is written, because the first request emits the
    // instructions that compute it.
    const uint32_t world = WorldPosition();
    Op(D3D9_OP_ADD, Dst(d), {Src(position), Neg(world)});
    // The ADD above also left a meaningless value in d.w. It is replaced here by the squared
    // length, which the next step turns into 1 / length.
    Op(D3D9_OP_DP3, Dst(d, M_W), {Src(d), Src(d)});
    Op(D3D9_OP_RSQ, Dst(d, M_W), {Src(d, SW_W)});
    Op(D3D9_OP_MUL, Dst(d, M_XYZ), {Src(d), Src(d, SW_W)});
    // The reciprocal of 1 / length is the distance itself, which saves a second square root.
    Op(D3D9_OP_RCP, Dst(a, M_X), {Src(d, SW_W)});
    Op(D3D9_OP_ADD, Dst(a, M_X), {Src(position, SW_W), Neg(a, SW_X)});
    // With range 10, distance 6 and factor 0.25 the result is 1. Past the range it turns negative,
    // and nothing is clamped here, so both callers clamp a.x themselves.
    Op(D3D9_OP_MUL, Dst(a, M_X), {Src(a, SW_X), Src(colour, SW_W)});
}

// Emits one block of instructions per light, adding into a new temp that is returned without being
// released. The wrapped flag changes the diffuse term and leaves attenuation and cone as they are.
uint32_t CDx9ShaderGen::LightSum(bool wrapped) {
    const uint32_t r = Temp();
    // Without a normal there is nothing to light by, so the result is the vertex colour, or one in
    // every component when the format has no colour either.
    if (!(m_format & (VS_FVF_NORMAL | VS_FVF_TANGENT_FRAME))) {
        Mov(Dst(r), Src((m_format & VS_FVF_DIFFUSE) ? (GEN_INPUT | 6) : Float(1.0f)));
        return r;
    }
    const uint32_t points = m_pointLights < DX_MAX_LIGHT_COUNT_POINT ? m_pointLights : DX_MAX_LIGHT_COUNT_POINT;
    const uint32_t spots = m_spotLights < DX_MAX_LIGHT_COUNT_SPOT ? m_spotLights : DX_MAX_LIGHT_COUNT_SPOT;
    // Every light is added with a MAD that reads this register, so it must start at zero. With no
    // lights the result stays black with alpha one.
    Mov(Dst(r), Src(Float(0.0f)));
    m_outReg = r;
    const uint32_t normal = WorldNormal();
    const uint32_t zero = Float(0.0f);
    const uint32_t half = Float(0.5f);
    const uint32_t one = Float(1.0f);
    for (uint32_t light = 0; light < points + spots; ++light) {
        const auto [spot, position, direction, colour] = LightRegsOf(this, points, light);
        const uint32_t d = Temp();
        const uint32_t a = Temp();
        LightDirection(position, colour, d, a);
        // a.y: the diffuse term.
        const uint32_t clamp = spot ? GEN_SATURATE : 0;
        if (wrapped) {
            Op(D3D9_OP_DP3, Dst(a, M_Y), {Src(normal), Src(d)});
            // First -0.5 x (n.l) + 0.5, then one minus its square. Facing the light, n.l = 1 gives
            // 0 and then 1; side on, 0 gives 0.5 and then 0.75; facing away, -1 gives 1 and then
            // 0.
            Op(D3D9_OP_MAD, Dst(a, M_Y), {Src(a, SW_Y), Neg(half), Src(half)});
            Op(D3D9_OP_MAD, Dst(a, M_Y) | clamp, {Src(a, SW_Y), Neg(a, SW_Y), Src(one)});
        } else {
            Op(D3D9_OP_DP3, Dst(a, M_Y) | clamp, {Src(normal), Src(d)});
        }
        // A spot's term was already limited by its saturate modifier. A point's term gets its
        // lower bound here, so that surfaces facing away do not subtract light.
        if (!spot)
            Op(D3D9_OP_MAX, Dst(a, M_Y), {Src(a, SW_Y), Src(zero)});
        // The attenuation is negative beyond the range and can exceed one close to the light, so
        // it is limited to 0..1 before it scales the diffuse term.
        Mov(Dst(a, M_X) | GEN_SATURATE, Src(a, SW_X));
        Op(D3D9_OP_MUL, Dst(a, M_Y), {Src(a, SW_Y), Src(a, SW_X)});
        const uint32_t out = Need(m_outReg, "outReg != (unsigned)-1");
        if (spot) {
            // d runs towards the light, so the term grows as the direction register lines up with
            // it. A dot product of 0.9 with direction.w = -0.5 leaves 0.4, and a negative sum is
            // cut to zero, outside the cone.
            Op(D3D9_OP_DP3, Dst(a, M_Z), {Src(d), Src(direction)});
            Op(D3D9_OP_ADD, Dst(a, M_Z) | GEN_SATURATE, {Src(a, SW_Z), Src(direction, SW_W)});
            Op(D3D9_OP_MUL, Dst(a, M_Y), {Src(a, SW_Y), Src(a, SW_Z)});
            Op(D3D9_OP_MAD, Dst(out, M_XYZ), {Src(a, SW_Y), Src(colour), Src(out)});
        } else {
            Op(D3D9_OP_MAD, Dst(out), {Src(a, SW_Y), Src(colour), Src(out)});
        }
        // Both scratch registers go back at the end of the pass, so the number of temps in use
        // does not grow with the number of lights.
        Release(a);
        Release(d);
    }
    // Point lights write all four components and so add their falloff factor into w. Setting alpha
    // has to come after the loop.
    Mov(Dst(r, M_W), Src(one));
    m_outReg = GEN_NONE;
    return r;
}

// Builds one register per colour channel on the first call, with the linear terms in xyz and the
// constant term in w. Later calls just pick a register, so the three temps stay reserved and
// callers must not release or overwrite them.
uint32_t CDx9ShaderGen::Harmonics(uint32_t coordIndex) {
    uint32_t* sh = m_temp.sh;
    if (!m_shStarted) {
        m_shStarted = true;
        for (unsigned i = 0; i < 3; ++i)
            sh[i] = Temp();
        const uint32_t points = m_pointLights < DX_MAX_LIGHT_COUNT_POINT ? m_pointLights : DX_MAX_LIGHT_COUNT_POINT;
        const uint32_t spots = m_spotLights < DX_MAX_LIGHT_COUNT_SPOT ? m_spotLights : DX_MAX_LIGHT_COUNT_SPOT;
        // The loop below gives the registers their first value, so with no lights they have to be
        // cleared here.
        if (!points && !spots) {
            for (unsigned i = 0; i < 3; ++i)
                Mov(Dst(sh[i]), Src(Float(0.0f)));
        }
        // Requested only when there is a light, since the first request emits the transform and
        // normalisation of the normal.
        const uint32_t normal = points + spots ? WorldNormal() : GEN_NONE;
        for (uint32_t light = 0; light < points + spots; ++light) {
            const auto [spot, position, direction, colour] = LightRegsOf(this, points, light);
            const uint32_t d = Temp();
            const uint32_t a = Temp();
            LightDirection(position, colour, d, a);
            // The cone is folded into a.x straight away, which frees a.y for the half-Lambert term
            // further down.
            if (spot) {
                Mov(Dst(a, M_X) | GEN_SATURATE, Src(a, SW_X));
                Op(D3D9_OP_DP3, Dst(a, M_Y), {Src(d), Src(direction)});
                Op(D3D9_OP_ADD, Dst(a, M_Y) | GEN_SATURATE, {Src(a, SW_Y), Src(direction, SW_W)});
                Op(D3D9_OP_MUL, Dst(a, M_X), {Src(a, SW_X), Src(a, SW_Y)});
            } else {
                Op(D3D9_OP_MAX, Dst(a, M_X), {Src(a, SW_X), Src(Float(0.0f))});
                Op(D3D9_OP_MIN, Dst(a, M_X), {Src(a, SW_X), Src(Float(1.0f))});
            }
            const uint32_t b = Temp();
            // The factors are the basis constants of the first two bands: sqrt(3 / 4 pi) for the
            // three linear terms and sqrt(1 / 4 pi) for the constant one.
            Op(D3D9_OP_MUL, Dst(b, M_XYZ), {Src(d), Src(Float(0.48860252f))});
            Mov(Dst(b, M_W), Src(Float(0.28209479f)));
            Op(D3D9_OP_MUL, Dst(b), {Src(b), Src(a, SW_X)});
            // Half-Lambert, unclamped.
            Op(D3D9_OP_DP3, Dst(a, M_Y), {Src(normal), Src(d)});
            // Both vectors have unit length, so n.l from -1 to 1 maps to 0 to 1: side on gives
            // 0.5.
            Op(D3D9_OP_MAD, Dst(a, M_Y), {Src(a, SW_Y), Src(Float(0.5f)), Src(Float(0.5f))});
            Op(D3D9_OP_MUL, Dst(b), {Src(b), Src(a, SW_Y)});
            for (unsigned channel = 0; channel < 3; ++channel) {
                const GenSrc weight = Src(colour, D3d9TokReplicate(channel));
                // The first light writes with a MUL because the registers hold nothing yet. A MAD
                // here would read an undefined temp.
                if (light == 0)
                    Op(D3D9_OP_MUL, Dst(sh[channel]), {Src(b), weight});
                else
                    Op(D3D9_OP_MAD, Dst(sh[channel]), {Src(b), weight, Src(sh[channel])});
            }
            Release(b);
            Release(a);
            Release(d);
        }
    }
    // Index 21 gives the red register, 20 the green one, and any other value the blue one.
    return sh[coordIndex == 21 ? 0 : coordIndex == 20 ? 1 : 2];
}

// 1 - saturate(2^-x) of x.component into dst.component.
static void FogFactor(CDx9ShaderGen* gen, uint32_t dst, uint8_t dstMask, GenSrc x) {
    const uint32_t s = gen->Temp();
    // Toggles the negate bit of the source modifier, so an operand that arrives negated becomes
    // plain. It works on the by-value copy and leaves the caller's operand alone.
    x.token ^= 0x01000000u;  // negated
    gen->Op(D3D9_OP_EXPP, Dst(s, M_X), {x});
    // A negative x makes 2^-x larger than one, and the saturate turns that into a factor of 0.
    // Otherwise x = 1 gives 0.5 and x = 3 gives 0.875. x is read before dst is written, so callers
    // may pass the same component for both.
    gen->Mov(Dst(s, M_X) | GEN_SATURATE, Src(s, SW_X));
    gen->Op(D3D9_OP_ADD, Dst(dst, dstMask), {Neg(s, SW_X), Src(gen->Float(1.0f))});
    gen->Release(s);
}

// Returns a temp with the haze colour already multiplied by its weight in xyz. In the modes other
// than 0 and 2, w holds the combined weight of a height layer and a distance layer.
uint32_t CDx9ShaderGen::Haze() {
    const uint32_t r = Temp();
    if (m_hazeMode == 0) {
        Mov(Dst(r), Src(Float(0.0f)));
        return r;
    }
    if (m_hazeMode == 2) {
        uint32_t depth;
        // Both branches yield the view-space depth through the third row. The choice decides
        // whether the world position is needed or the untransformed one can be used with the
        // combined matrix.
        if (UsesWorldRows()) {
            const uint32_t view = ConstReg(DX_CONST_VIEW, 3);
            Op(D3D9_OP_DP4, Dst(r, M_W), {Src(WorldPosition()), Src(view + 2)});
        } else {
            const uint32_t worldView = ConstReg(DX_CONST_WORLD_VIEW, 3);
            Op(D3D9_OP_DP4, Dst(r, M_W), {Src(WorkingPosition()), Src(worldView + 2)});
        }
        depth = r;
        const uint32_t colourA = ConstReg(DX_CONST_HAZE, 1);
        const uint32_t exponent = ConstReg(DX_CONST_HAZE + 4, 1);
        // Linear in depth: with scale 0.01 and bias -0.5, a depth of 100 gives 0.5. The weight
        // must be in r.w before the next line, which multiplies the colour by it.
        Op(D3D9_OP_MAD, Dst(r, M_W) | GEN_SATURATE, {Src(depth, SW_W), Src(exponent, SW_X), Src(exponent, SW_Y)});
        Op(D3D9_OP_MUL, Dst(r, M_XYZ), {Src(colourA), Src(r, SW_W)});
        return r;
    }
    const uint32_t world = WorldPosition();
    const uint32_t eye = ConstReg(DX_CONST_EYE_POS, 1);
    const uint32_t colourA = ConstReg(DX_CONST_HAZE, 1);
    const uint32_t colourB = ConstReg(DX_CONST_HAZE + 1, 1);
    const uint32_t height = ConstReg(DX_CONST_HAZE + 2, 1);
    const uint32_t distanceScale = ConstReg(DX_CONST_HAZE + 3, 1);
    const uint32_t exponent = ConstReg(DX_CONST_HAZE + 4, 1);
    const uint32_t one = Float(1.0f);
    // t: the view vector, its length in w; u: the scalar terms.
    const uint32_t t = Temp();
    const uint32_t u = Temp();
    const uint32_t col = Temp();
    Op(D3D9_OP_ADD, Dst(t, M_XYZ), {Src(world), Neg(eye)});
    Op(D3D9_OP_DP3, Dst(u, M_W), {Src(t), Src(t)});
    Op(D3D9_OP_RSQ, Dst(u, M_W), {Src(u, SW_W)});
    // t.w now holds the distance and u.w still holds its reciprocal. The sun branch needs that
    // reciprocal to normalise t, so u.w must not be reused before then.
    Op(D3D9_OP_RCP, Dst(t, M_W), {Src(u, SW_W)});
    if (m_hazeMode == 1) {
        Op(D3D9_OP_MUL, Dst(u, M_X), {Src(t, SW_W), Src(distanceScale, SW_X)});
        Op(D3D9_OP_MIN, Dst(u, M_X), {Src(u, SW_X), Src(one)});
        Op(D3D9_OP_MAD, Dst(u, M_Y), {Src(t, SW_W), Src(exponent, SW_X), Src(exponent, SW_Y)});
        Op(D3D9_OP_MAD, Dst(u, M_Z), {Src(world, SW_Z), Src(exponent, SW_Z), Src(exponent, SW_W)});
        FogFactor(this, u, M_Y, Src(u, SW_Y));  // fx
        FogFactor(this, u, M_Z, Src(u, SW_Z));
        // The height factor is scaled by the capped distance term in u.x, so the height layer
        // fades in from the eye outwards.
        Op(D3D9_OP_MUL, Dst(u, M_Z), {Src(u, SW_Z), Src(u, SW_X)});  // fy
        Op(D3D9_OP_ADD, Dst(t, M_X), {Neg(u, SW_Y), Src(one)});     // 1 - fx
        // With fx = 0 the colour is A + B and with fx = 1 it is B alone, so A acts as an offset
        // that fades out with distance.
        Op(D3D9_OP_MAD, Dst(col), {Src(t, SW_X), Src(colourA), Src(colourB)});
        // The w components of the blended colour and of the height colour cap the opacity of their
        // layers.
        Op(D3D9_OP_MIN, Dst(u, M_X), {Src(u, SW_Y), Src(col, SW_W)});     // a1
        Op(D3D9_OP_MIN, Dst(u, M_W), {Src(u, SW_Z), Src(height, SW_W)});  // a2
        Op(D3D9_OP_MUL, Dst(r, M_XYZ), {Src(height), Src(u, SW_W)});
        Mov(Dst(r, M_W), Src(u, SW_W));
        // The height layer is dimmed by 1 - fx because the distance layer lies over it. With a2 =
        // 0.5 and fx = a1 = 0.25 the final w is 0.5 x 0.75 + 0.25 = 0.625.
        Op(D3D9_OP_MUL, Dst(r), {Src(r), Src(t, SW_X)});
        Op(D3D9_OP_MUL, Dst(col, M_XYZ), {Src(col), Src(u, SW_X)});
        Mov(Dst(col, M_W), Src(u, SW_X));
    } else {
        const uint32_t sun = ConstReg(DX_CONST_SUN_DIR, 1);
        const uint32_t sunTerm = ConstReg(DX_CONST_HAZE + 5, 1);
        Op(D3D9_OP_MUL, Dst(t, M_XYZ), {Src(t), Src(u, SW_W)});  // V
        Op(D3D9_OP_MUL, Dst(u, M_X), {Src(sun, SW_X), Src(t, SW_X)});
        Op(D3D9_OP_MAD, Dst(u, M_X), {Src(sun, SW_Y), Src(t, SW_Y), Src(u, SW_X)});
        // For a unit sun direction 1 - z x z is the squared horizontal length, so the RSQ below
        // scales the xy dot product as if the sun's horizontal part had unit length.
        Op(D3D9_OP_MAD, Dst(u, M_Y), {Neg(sun, SW_Z), Src(sun, SW_Z), Src(one)});
        Op(D3D9_OP_RSQ, Dst(u, M_Y), {Src(u, SW_Y)});
        Op(D3D9_OP_MUL, Dst(u, M_X), {Src(u, SW_X), Src(u, SW_Y)});
        Op(D3D9_OP_MAD, Dst(u, M_X) | GEN_SATURATE, {Src(u, SW_X), Src(sunTerm, SW_X), Src(sunTerm, SW_Y)});
        Op(D3D9_OP_MAD, Dst(col, M_XYZ), {Src(u, SW_X), Src(colourA), Src(colourB)});
        // u.y is free again once the sun term is done. Unlike mode 1 this value is not capped at
        // one, which is why the product fy below is saturated.
        Op(D3D9_OP_MUL, Dst(u, M_Y), {Src(t, SW_W), Src(distanceScale, SW_X)});  // hz
        Op(D3D9_OP_MAD, Dst(u, M_Z), {Src(t, SW_W), Src(exponent, SW_X), Src(exponent, SW_Y)});
        Op(D3D9_OP_MAD, Dst(u, M_W), {Src(world, SW_Z), Src(exponent, SW_Z), Src(exponent, SW_W)});
        FogFactor(this, u, M_Z, Src(u, SW_Z));  // fx
        FogFactor(this, u, M_W, Src(u, SW_W));
        Op(D3D9_OP_MUL, Dst(u, M_W) | GEN_SATURATE, {Src(u, SW_W), Src(u, SW_Y)});  // fy
        Op(D3D9_OP_ADD, Dst(t, M_X), {Neg(u, SW_Z), Src(one)});                // 1 - fx
        Op(D3D9_OP_MUL, Dst(r, M_XYZ), {Src(height), Src(u, SW_W)});
        Mov(Dst(r, M_W), Src(u, SW_W));
        Op(D3D9_OP_MUL, Dst(r), {Src(r), Src(t, SW_X)});
        Op(D3D9_OP_MUL, Dst(col, M_XYZ), {Src(col), Src(u, SW_Z)});
        Mov(Dst(col, M_W), Src(u, SW_Z));
    }
    Op(D3D9_OP_ADD, Dst(r), {Src(r), Src(col)});
    Release(col);
    Release(u);
    Release(t);
    return r;
}

// Blends six colours by horizontal distance from the eye, ignoring height, and puts a separate
// linear opacity in w. The seven registers are reserved once, and the seventh is the opacity row.
uint32_t CDx9ShaderGen::Ramp() {
    const uint32_t stops = TokenRows(&m_rampRegs, RAMP_TOKENS, 7);
    const uint32_t opacity = stops + 6;
    const uint32_t world = WorldPosition();
    const uint32_t eye = ConstReg(DX_CONST_EYE_POS, 1);
    const uint32_t t = Temp();
    // The sign of the difference does not matter, as both components are squared next.
    Op(D3D9_OP_ADD, Dst(t, M_XY), {Src(eye), Neg(world)});
    Op(D3D9_OP_MUL, Dst(t, M_XY), {Src(t), Src(t)});
    Op(D3D9_OP_ADD, Dst(t, M_X), {Src(t, SW_X), Src(t, SW_Y)});
    Op(D3D9_OP_RSQ, Dst(t, M_X), {Src(t, SW_X)});
    Op(D3D9_OP_RCP, Dst(t, M_X), {Src(t, SW_X)});
    const uint32_t c = Temp();
    Mov(Dst(c, M_XYZ), Src(Float(0.5f)));
    // Runs from stop 5 down to stop 0, so nearer stops are laid over farther ones. This relies on
    // start distances that rise with the index. Beyond the last stop's blend the initial grey of
    // 0.5 remains.
    for (uint32_t k = 6; k-- > 0;) {
        const uint32_t stop = stops + k;
        Op(D3D9_OP_ADD, Dst(t, M_Y), {Src(t, SW_X), Neg(stop, SW_W)});
        Op(D3D9_OP_MAD, Dst(t, M_Y) | GEN_SATURATE, {Src(t, SW_Y), Src(Float(-1.0f / 36.0f)), Src(Float(1.0f))});
        // The result is saturate((distance - start) / 36). With start 100 and distance 109 it is
        // 0.25, so the LRP keeps a quarter of the colour so far and takes three quarters of this
        // stop. Before the start the stop's colour replaces it fully.
        Op(D3D9_OP_ADD, Dst(t, M_Y), {Neg(t, SW_Y), Src(Float(1.0f))});
        Op(D3D9_OP_LRP, Dst(c, M_XYZ), {Src(t, SW_Y), Src(c), Src(stop)});
    }
    Op(D3D9_OP_MAD, Dst(c, M_W), {Src(t, SW_X), Src(opacity, SW_X), Src(opacity, SW_Y)});
    Mov(Dst(c) | GEN_SATURATE, Src(c));
    Release(t);
    return c;
}

// The two register sets are cached separately, so one shader can use both projections. The result
// is a new temp that is not released here.
uint32_t CDx9ShaderGen::Projection(bool shadow) {
    const uint32_t rows = shadow ? TokenRows(&m_shadowRegs, SHADOW_TOKENS, 3)
                                 : TokenRows(&m_projectionRegs, PROJECTION_TOKENS, 3);
    const uint32_t world = WorldPosition();
    const uint32_t r = Temp();
    for (unsigned row = 0; row < 3; ++row)
        Op(D3D9_OP_DP4, Dst(r, static_cast<uint8_t>(1u << row)), {Src(world), Src(rows + row)});
    // The shadow variant carries the view-space depth in w instead of one.
    if (shadow)
        Op(D3D9_OP_DP4, Dst(r, M_W), {Src(world), Src(ConstReg(DX_CONST_VIEW, 3) + 2)});
    else
        Mov(Dst(r, M_W), Src(Float(1.0f)));
    return r;
}
