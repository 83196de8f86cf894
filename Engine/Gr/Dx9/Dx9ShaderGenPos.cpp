// The generator's position stage: the object-to-world rows (bone palette,
// four weighted bones, instance rows or the world matrix), the tangent
// frame, billboards, the world and view values every later stage reads, and
// the clip-space position.

#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/D3d9/Tok/TokTypes.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderGenInt.h"

namespace {

// Bit 13 of a parameter token selects relative addressing. The operand then needs a second token
// that names the address register, and RowSrc supplies it as the second member of GenSrc.
constexpr uint32_t RELATIVE = 0x2000;

// Compares just the type bits 28 to 30, so the register number and the marker in bit 31 play no
// part.
bool IsInput(uint32_t reg) { return (reg & 0x70000000u) == GEN_INPUT; }

}  // namespace

// Hands out one object-to-world row from whichever source SetUpRows chose, so callers need not
// know whether it is a constant, a temp, an input or an indexed palette entry.
GenSrc CDx9ShaderGen::RowSrc(unsigned row, uint8_t swizzle) {
    if (m_rows.reg[0] == GEN_NONE) {
        // The world matrix takes its registers when a stage first needs it.
        const uint32_t world = ConstReg(DX_CONST_WORLD, 3);
        m_rows = {{world, world + 1, world + 2}, false, 0, false};
    }
    if (!m_rows.relative)
        return Src(m_rows.reg[row], swizzle);
    // Built by hand because the operand takes two tokens. The swizzle applies to the fetched row,
    // while the second token repeats one address component: with addressComponent 2 the row is
    // indexed by a0.z.
    return {0x80000000u | m_rows.reg[row] | RELATIVE | static_cast<uint32_t>(swizzle) << 16,
            0x80000000u | GEN_ADDR | static_cast<uint32_t>(D3d9TokReplicate(m_rows.addressComponent)) << 16};
}

// Picks the row source in a fixed order: bones first, then instance rows, then the world matrix.
// It has to run before any stage calls RowSrc, which reads the choice from m_rows.
void CDx9ShaderGen::SetUpRows() {
    if (m_boneIndices) {
        // A bone takes three registers, so indices are multiplied by three: bone 5 starts at
        // offset 15, and its second row lies at GEN_BONE_REGISTER + 16.
        uint32_t three = Float(3.0f);
        const uint32_t t = Temp();
        if (m_boneWeights) {
            Op(D3D9_OP_MUL, Dst(t), {Src(GEN_INPUT | 1), Src(three)});
            // One MOVA loads all four scaled indices, so the blend below can switch bones by
            // changing the address component alone.
            Op(D3D9_OP_MOVA, Dst(GEN_ADDR), {Src(t)});
            Release(t);
            uint32_t* rows = m_temp.combinedWorldMatrix;
            for (uint32_t& row : m_temp.combinedWorldMatrix)
                row = Temp();
            // The three temps must be consecutive, so nothing may take a temp between their
            // allocations.
            if (rows[1] != rows[0] + 1 || rows[2] != rows[1] + 1)
                Fail("m_temp.combinedWorldMatrix[1] == m_temp.combinedWorldMatrix[0] + 1");
            // The return value is dropped, because the rows below address the palette at the fixed
            // GEN_BONE_REGISTER.
            ConstReg(DX_CONST_BONES, 0);
            // The weights arrive as a colour (x, y, z, w are bytes 2, 1, 0,
            // 3), the indices in byte order: each weight meets its own byte's index.
            static constexpr uint8_t WEIGHT[4] = {0, 1, 2, 3};
            static constexpr uint8_t INDEX[4] = {2, 1, 0, 3};
            m_rows = {{GEN_CONST | GEN_BONE_REGISTER, GEN_CONST | (GEN_BONE_REGISTER + 1),
                       GEN_CONST | (GEN_BONE_REGISTER + 2)},
                      true, 0, false};
            for (unsigned k = 0; k < 4; ++k) {
                // RowSrc reads this member, so it must be set before the rows of bone k are
                // fetched. For k = 0 the weight is the colour's x, which is byte 2, and the index
                // is therefore component 2.
                m_rows.addressComponent = INDEX[k];
                const GenSrc weight = Src(GEN_INPUT | 2, D3d9TokReplicate(WEIGHT[k]));
                for (unsigned i = 0; i < 3; ++i) {
                    // The first bone writes with a MUL, which saves clearing the temps before the
                    // sum.
                    if (k == 0)
                        Op(D3D9_OP_MUL, Dst(rows[i]), {weight, RowSrc(i)});
                    else
                        Op(D3D9_OP_MAD, Dst(rows[i]), {weight, RowSrc(i), Src(rows[i])});
                }
            }
            // From here on the rows are the blended temps. Clearing the relative flag makes later
            // stages read them directly, so the blend is emitted once.
            m_rows = {{rows[0], rows[1], rows[2]}, false, 0, false};
        } else {
            // With a single bone there is nothing to blend. The rows stay relative and each use
            // indexes the palette through a0.x.
            Op(D3D9_OP_MUL, Dst(t, M_X), {Src(GEN_INPUT | 1, SW_X), Src(three)});
            Op(D3D9_OP_MOVA, Dst(GEN_ADDR, M_X), {Src(t, SW_X)});
            Release(t);
            ConstReg(DX_CONST_BONES, 0);
            m_rows = {{GEN_CONST | GEN_BONE_REGISTER, GEN_CONST | (GEN_BONE_REGISTER + 1),
                       GEN_CONST | (GEN_BONE_REGISTER + 2)},
                      true, 0, false};
        }
        return;
    }
    if (m_instance) {
        // The instance rows follow the texture-coordinate inputs, which start at 7. With two sets
        // they are inputs 9, 10 and 11, and the instance colour is input 12.
        const uint32_t first = 7 + m_setCount;
        for (uint32_t i = 0; i < 3; ++i)
            m_temp.instanceWorldMatrix[i] = GEN_INPUT | (first + i);
        if (m_format & VS_FVF_INSTANCE_COLOR)
            m_temp.instanceColor = GEN_INPUT | (first + 3);
        // The last member marks the rows as input registers, which makes ObjToWorldDir and
        // ObjToWorldPoint copy them when the other operand is an input too.
        m_rows = {{m_temp.instanceWorldMatrix[0], m_temp.instanceWorldMatrix[1], m_temp.instanceWorldMatrix[2]},
                  false, 0, true};
        return;
    }
    // GEN_NONE defers the choice: RowSrc reserves the world matrix on first use, so a shader that
    // does not need it takes no registers for it.
    m_rows = {{GEN_NONE, GEN_NONE, GEN_NONE}, false, 0, false};
}

// Leaves a usable register in tangent, bitangent and normal in each of its three cases: an
// unpacked frame, a frame derived from the normal, or the plain inputs with zero for what the
// format lacks.
void CDx9ShaderGen::SetUpFrame() {
    if (m_format & VS_FVF_TANGENT_FRAME) {
        uint32_t one, two;
        FloatPair(1.0f, 2.0f, &one, &two);
        uint32_t* frame[3] = {&m_temp.tangent, &m_temp.bitangent, &m_temp.normal};
        // The order matches frame above: tangent, bitangent, normal.
        const uint32_t inputs[3] = {4, 5, 3};
        for (unsigned i = 0; i < 3; ++i) {
            *frame[i] = Temp();
            // Expands stored values from 0..1 to -1..1: 0.75 becomes 0.5.
            Op(D3D9_OP_MAD, Dst(*frame[i], M_XYZ), {Src(GEN_INPUT | inputs[i]), Src(two), Neg(one)});
        }
        return;
    }
    if ((m_format & VS_FVF_NORMAL) && m_frameFromNormal) {
        const uint32_t n = GEN_INPUT | 3;
        const uint32_t b = Temp();
        // b is the cross product of the normal and the x axis, (0, n.z, -n.y). A normal of (0, 0,
        // 1) gives b = (0, 1, 0).
        Mov(Dst(b, M_X), Src(Float(0.0f)));
        Mov(Dst(b, M_Y), Src(n, SW_Z));
        Mov(Dst(b, M_Z), Neg(n, SW_Y));
        // b has to be normalised before the cross product below. It is perpendicular to the
        // normal, so with a unit normal t then has unit length without a step of its own.
        Normalize(b, M_XYZ);
        const uint32_t t = Temp();
        // Together with the next line this forms b x n through swizzles. For b = (0, 1, 0) and n =
        // (0, 0, 1) the tangent is (1, 0, 0).
        Op(D3D9_OP_MUL, Dst(t, M_XYZ), {Src(b, Swz(2, 0, 1, 1)), Src(n, Swz(1, 2, 0, 0))});
        Op(D3D9_OP_MAD, Dst(t, M_XYZ), {Src(b, Swz(1, 2, 0, 0)), Src(n, Swz(2, 0, 1, 1)), Neg(t)});
        m_temp.tangent = t;
        m_temp.bitangent = b;
        m_temp.normal = n;
        return;
    }
    // A vector the format lacks becomes a zeroed temp rather than GEN_NONE, so stages that ask for
    // it read a defined value.
    auto inputOrZero = [this](uint32_t bit, uint32_t input) {
        if (m_format & bit)
            return GEN_INPUT | input;
        const uint32_t t = Temp();
        Mov(Dst(t, M_XYZ), Src(Float(0.0f)));
        return t;
    };
    m_temp.tangent = inputOrZero(VS_FVF_TANGENT, 4);
    m_temp.bitangent = inputOrZero(VS_FVF_BITANGENT, 5);
    m_temp.normal = inputOrZero(VS_FVF_NORMAL, 3);
}

// Works in place. The length is taken from xyz whatever the mask says, so those three components
// must be written beforehand; the mask only limits which ones are scaled.
void CDx9ShaderGen::Normalize(uint32_t reg, uint8_t mask) {
    const uint32_t s = Temp();
    Op(D3D9_OP_DP3, Dst(s, M_X), {Src(reg), Src(reg)});
    Op(D3D9_OP_RSQ, Dst(s, M_X), {Src(s, SW_X)});
    Op(D3D9_OP_MUL, Dst(reg, mask), {Src(reg), Src(s, SW_X)});
    Release(s);
}

// ---- Routines ----------------------------------------------------------------------------

// An instruction reads at most one input register: with instance rows, an
// input operand meets a copy of the row.
void CDx9ShaderGen::ObjToWorldDir(uint32_t dst, uint8_t, uint32_t v) {
    // The unnamed mask parameter has no effect: xyz are written and w is left alone.
    const bool copy = m_rows.input && IsInput(v);
    for (unsigned row = 0; row < 3; ++row) {
        GenSrc r = RowSrc(row);
        uint32_t scratch = GEN_NONE;
        if (copy) {
            scratch = Temp();
            Mov(Dst(scratch), r);
            r = Src(scratch);
        }
        // Each row writes one component of dst while v is still needed for the next, so dst must
        // not be the same register as v.
        Op(D3D9_OP_DP3, Dst(dst, static_cast<uint8_t>(1u << row)), {Src(v), r});
        if (scratch != GEN_NONE)
            Release(scratch);
    }
}

// The DP4 multiplies the translation in a row's w by p.w, so p needs w = 1. dst must differ from
// p, as it is written one component at a time.
void CDx9ShaderGen::ObjToWorldPoint(uint32_t dst, uint32_t p, bool scaled) {
    const bool copy = (m_rows.input && IsInput(p)) || scaled;
    for (unsigned row = 0; row < 3; ++row) {
        GenSrc r = RowSrc(row);
        uint32_t scratch = GEN_NONE;
        if (copy) {
            scratch = Temp();
            // m_fadeScale holds the factor in xyz and one in w, so the translation is untouched
            // and the instance shrinks about its own origin.
            if (scaled)
                Op(D3D9_OP_MUL, Dst(scratch), {r, Src(m_fadeScale)});
            else
                Mov(Dst(scratch), r);
            r = Src(scratch);
        }
        Op(D3D9_OP_DP4, Dst(dst, static_cast<uint8_t>(1u << row)), {Src(p), r});
        if (scratch != GEN_NONE)
            Release(scratch);
    }
    Mov(Dst(dst, M_W), Src(Float(1.0f)));
}

// Sums the rows weighted by v.x, v.y and v.z, which multiplies by the transposed matrix. For a
// rotation that is the inverse. Replacing just the swizzle bits keeps a negation or relative
// address in v, and dst must not be v's register.
void CDx9ShaderGen::WorldToObjDir(uint32_t dst, GenSrc v) {
    Op(D3D9_OP_MUL, Dst(dst), {GenSrc{(v.token & ~0x00FF0000u) | static_cast<uint32_t>(SW_X) << 16, v.rel}, RowSrc(0)});
    Op(D3D9_OP_MAD, Dst(dst),
       {GenSrc{(v.token & ~0x00FF0000u) | static_cast<uint32_t>(SW_Y) << 16, v.rel}, RowSrc(1), Src(dst)});
    Op(D3D9_OP_MAD, Dst(dst),
       {GenSrc{(v.token & ~0x00FF0000u) | static_cast<uint32_t>(SW_Z) << 16, v.rel}, RowSrc(2), Src(dst)});
}

// Collects the translation from the w of the three rows in dst and then adds p, so dst and p must
// be different registers.
void CDx9ShaderGen::TranslateOnly(uint32_t dst, uint32_t p) {
    for (unsigned row = 0; row < 3; ++row)
        Mov(Dst(dst, static_cast<uint8_t>(1u << row)), RowSrc(row, SW_W));
    Op(D3D9_OP_ADD, Dst(dst, M_XYZ), {Src(p), Src(dst)});
}

// For reading only: the result may be the input register itself, which a shader cannot write. Code
// that changes the position goes through OwnWorkingPosition.
uint32_t CDx9ShaderGen::WorkingPosition() {
    return m_temp.position != GEN_NONE ? m_temp.position : (GEN_INPUT | 0);
}

// Copies the input on the first call. From then on WorkingPosition returns the copy as well, so
// changes reach the stages that ask afterwards.
uint32_t CDx9ShaderGen::OwnWorkingPosition() {
    if (m_temp.position == GEN_NONE) {
        m_temp.position = Temp();
        Mov(Dst(m_temp.position), Src(GEN_INPUT | 0));
    }
    return m_temp.position;
}

// The instance fade: the rows the world position uses are scaled by the
// fourth root of a saturated distance term.
void CDx9ShaderGen::FadeScale() {
    // Returns early once the scale exists, so the code is emitted at most once. Bone rows take
    // precedence over instance rows in SetUpRows, hence no fade with bones.
    if (m_fadeScale != GEN_NONE || !m_fade || !m_instance || m_boneIndices)
        return;
    if (m_temp.instanceColor == GEN_NONE) {
        // The fade's weight is the instance colour's alpha: without one
        // there is nothing to fade by.
        LogPrintfA(LOG_DEBUG, "Instance fade without an instance colour (fvf 0x%x)", m_format);
        Problem();
        // Switching the fade off keeps later calls from reporting the same problem again.
        m_fade = false;
        return;
    }
    const uint32_t fade = ConstReg(DX_CONST_INSTANCE_FADE, 1);
    const uint32_t origin = ConstReg(DX_CONST_INSTANCE_FADE_ORIGIN, 1);
    const uint32_t t = Temp();
    // The w components of the instance rows are the instance's world position, whose distance to
    // the fade origin is measured next.
    for (unsigned row = 0; row < 3; ++row)
        Mov(Dst(t, static_cast<uint8_t>(1u << row)), Src(m_temp.instanceWorldMatrix[row], SW_W));
    Op(D3D9_OP_ADD, Dst(t, M_XYZ), {Src(t), Neg(origin)});
    Op(D3D9_OP_DP3, Dst(t, M_W), {Src(t), Src(t)});
    Op(D3D9_OP_RSQ, Dst(t, M_W), {Src(t, SW_W)});
    Op(D3D9_OP_RCP, Dst(t, M_W), {Src(t, SW_W)});
    // Computes (1 - alpha) x fade.z, which is then added to the distance: alpha 1 adds nothing and
    // alpha 0 adds the whole of fade.z. Overwriting t.x is fine here, as the distance is already
    // in t.w.
    Op(D3D9_OP_MAD, Dst(t, M_X), {Src(m_temp.instanceColor, SW_W), Neg(fade, SW_Z), Src(fade, SW_Z)});
    Op(D3D9_OP_ADD, Dst(t, M_X), {Src(t, SW_X), Src(t, SW_W)});
    Op(D3D9_OP_MAD, Dst(t, M_X) | GEN_SATURATE, {Src(t, SW_X), Src(fade, SW_X), Src(fade, SW_Y)});
    // Two reciprocal square roots in a row give the fourth root: 0.0625 becomes 4 and then 0.5.
    Op(D3D9_OP_RSQ, Dst(t, M_X), {Src(t, SW_X)});
    Op(D3D9_OP_RSQ, Dst(t, M_X), {Src(t, SW_X)});
    m_fadeScale = Temp();
    Mov(Dst(m_fadeScale, M_XYZ), Src(t, SW_X));
    Mov(Dst(m_fadeScale, M_W), Src(Float(1.0f)));
    Release(t);
}

// Computed on first use and then shared, so callers must not write to it or release it. The
// working position must be final by then, since later changes to it do not reach the cached value.
uint32_t CDx9ShaderGen::WorldPosition() {
    if (m_temp.worldPosition == GEN_NONE) {
        // Has to come before the transform, which checks m_fadeScale to decide whether the rows
        // are scaled.
        FadeScale();
        const uint32_t t = Temp();
        ObjToWorldPoint(t, WorkingPosition(), m_fadeScale != GEN_NONE);
        m_temp.worldPosition = t;
    }
    return m_temp.worldPosition;
}

uint32_t CDx9ShaderGen::WorldNormal() {
    if (m_temp.worldNormal == GEN_NONE) {
        const uint32_t t = Temp();
        ObjToWorldDir(t, M_XYZ, FrameNormal());
        // Removes whatever scale the rows carry. The instance fade is not applied to directions,
        // where a uniform factor would drop out here anyway.
        Normalize(t, M_XYZ);
        m_temp.worldNormal = t;
    }
    return m_temp.worldNormal;
}

// Shared by tangent and bitangent: world points at the cache slot, and text is what Need is given
// along with the object-space register.
uint32_t CDx9ShaderGen::WorldFrameVector(uint32_t* world, uint32_t object, const char* text) {
    if (*world == GEN_NONE) {
        const uint32_t t = Temp();
        ObjToWorldDir(t, M_XYZ, Need(object, text));
        Normalize(t, M_XYZ);
        Mov(Dst(t, M_W), Src(Float(1.0f)));
        *world = t;
    }
    return *world;
}

uint32_t CDx9ShaderGen::WorldTangent() {
    return WorldFrameVector(&m_temp.worldTangent, m_temp.tangent, "m_temp.tangent != (unsigned)-1");
}

uint32_t CDx9ShaderGen::WorldBitangent() {
    return WorldFrameVector(&m_temp.worldBitangent, m_temp.bitangent, "m_temp.bitangent != (unsigned)-1");
}

// Goes through the world normal when world rows are in use, and otherwise straight from object
// space with the combined matrix. The result is view space either way, and is cached.
uint32_t CDx9ShaderGen::ViewNormal() {
    if (m_temp.viewNormal == GEN_NONE) {
        const uint32_t t = Temp();
        const bool world = UsesWorldRows();
        const uint32_t source = world ? WorldNormal() : FrameNormal();
        const uint32_t rows = world ? ConstReg(DX_CONST_VIEW, 3) : ConstReg(DX_CONST_WORLD_VIEW, 3);
        for (unsigned row = 0; row < 3; ++row)
            Op(D3D9_OP_DP3, Dst(t, static_cast<uint8_t>(1u << row)), {Src(source), Src(rows + row)});
        Normalize(t, M_XYZ);
        m_temp.viewNormal = t;
    }
    return m_temp.viewNormal;
}

uint32_t CDx9ShaderGen::ViewPosition() {
    if (m_temp.viewPosition == GEN_NONE) {
        const uint32_t t = Temp();
        const bool world = UsesWorldRows();
        // Source and rows must be switched together: a world position belongs with the view
        // matrix, an object position with the world-view matrix.
        const uint32_t source = world ? WorldPosition() : WorkingPosition();
        const uint32_t rows = world ? ConstReg(DX_CONST_VIEW, 3) : ConstReg(DX_CONST_WORLD_VIEW, 3);
        for (unsigned row = 0; row < 3; ++row)
            Op(D3D9_OP_DP4, Dst(t, static_cast<uint8_t>(1u << row)), {Src(source), Src(rows + row)});
        Mov(Dst(t, M_W), Src(Float(1.0f)));
        m_temp.viewPosition = t;
    }
    return m_temp.viewPosition;
}

// ---- Billboards and the clip-space position ------------------------------------------------

// Re-expresses v in the billboard's axes: -A v.x + F v.y - B v.z.
static void BillboardAxes(CDx9ShaderGen* gen, uint32_t dst, uint32_t v, uint32_t a, uint32_t f, uint32_t b) {
    // Builds the sum in dst while v is still being read, so the two must be different registers.
    gen->Op(D3D9_OP_MUL, Dst(dst, M_XYZ), {Neg(a), Src(v, SW_X)});
    gen->Op(D3D9_OP_MAD, Dst(dst, M_XYZ), {Src(f), Src(v, SW_Y), Src(dst)});
    gen->Op(D3D9_OP_MAD, Dst(dst, M_XYZ), {Neg(b), Src(v, SW_Z), Src(dst)});
}

// Turns the object-space vertex about its centre so that its axes follow the camera, and turns the
// tangent frame with it. The working position changes in place, so this must come before anything
// caches a position derived from it.
void CDx9ShaderGen::Billboard() {
    if (m_setCount < 2) {
        // The centre comes from the last two texture-coordinate sets.
        LogPrintfA(LOG_DEBUG, "Billboard without two texture coordinate sets (fvf 0x%x)", m_format);
        Problem();
        return;
    }
    const uint32_t view = ConstReg(DX_CONST_VIEW, 3);
    uint32_t axes[3];
    for (unsigned row = 0; row < 3; ++row) {
        axes[row] = Temp();
        // The view matrix rows are the camera's axes in world space. They are taken to object
        // space because the vertex is still there.
        WorldToObjDir(axes[row], Src(view + row));
    }
    const uint32_t a = axes[0], b = axes[1], f = axes[2];
    // If both flags are set the full billboard wins. The upright form flattens two axes into the
    // horizontal plane and sets b to (0, 0, -1), so that -b x v.z leaves the height offset
    // unchanged.
    if (!(m_params & VS_GEN_BILLBOARD) && (m_params & VS_GEN_BILLBOARD_UPRIGHT)) {
        Mov(Dst(f, M_Z), Src(Float(0.0f)));
        Normalize(f, M_XYZ);
        Mov(Dst(a, M_Z), Src(Float(0.0f)));
        Normalize(a, M_XYZ);
        Mov(Dst(b, M_XY), Src(Float(0.0f)));
        Mov(Dst(b, M_Z), Neg(Float(1.0f)));
    }
    const uint32_t p = OwnWorkingPosition();
    const uint32_t c = Temp();
    // The centre is split over the last two sets: x and y from the first of them, z from the
    // second. With two sets these are inputs 7 and 8, with three sets 8 and 9.
    Mov(Dst(c, M_XY), Src(GEN_INPUT | (5 + m_setCount)));
    Mov(Dst(c, M_Z), Src(GEN_INPUT | (6 + m_setCount), SW_X));
    const uint32_t d = Temp();
    // Rotating the offset and adding the centre back below keeps the centre itself fixed.
    Op(D3D9_OP_ADD, Dst(d, M_XYZ), {Src(p), Neg(c)});
    const uint32_t moved = Temp();
    BillboardAxes(this, moved, d, a, f, b);
    Op(D3D9_OP_ADD, Dst(p, M_XYZ), {Src(c), Src(moved)});
    Release(moved);
    Release(d);
    Release(c);
    // The frame vectors are directions, so the centre plays no part. They go to new temps because
    // some may be input registers, which cannot be written.
    for (uint32_t* vector : {&m_temp.normal, &m_temp.bitangent, &m_temp.tangent}) {
        if (*vector == GEN_NONE)
            continue;
        const uint32_t t = Temp();
        BillboardAxes(this, t, *vector, a, f, b);
        *vector = t;
    }
    for (uint32_t axis : axes)
        Release(axis);
}

void CDx9ShaderGen::Position() {
    // Must come first: the world position below is cached from the working position that Billboard
    // changes.
    if (m_billboard)
        Billboard();
    const uint32_t out = IsVs3() ? (GEN_OUTPUT | m_positionOutput) : GEN_RASTOUT;
    // An output register cannot be read back, so a position needed later is built in a temp and
    // copied at the end. The m_fixedW block reads p as well and so depends on m_keepPosition.
    const uint32_t p = m_keepPosition ? Temp() : out;
    uint32_t source, rows;
    if (UsesWorldRows()) {
        source = WorldPosition();
        rows = ConstReg(DX_CONST_VIEW_PROJ, 4);
    } else {
        source = WorkingPosition();
        rows = ConstReg(DX_CONST_WORLD_VIEW_PROJ, 4);
    }
    Op(D3D9_OP_DP4, Dst(p, M_X), {Src(source), Src(rows)});
    Op(D3D9_OP_DP4, Dst(p, M_Y), {Src(source), Src(rows + 1)});
    if (m_skyDepth) {
        // z and w both get the third row's product, so z / w is 1 after the divide and the sky
        // lands on the far plane.
        Op(D3D9_OP_DP4, Dst(p, M_ZW), {Src(source), Src(rows + 2)});
    } else {
        Op(D3D9_OP_DP4, Dst(p, M_Z), {Src(source), Src(rows + 2)});
        Op(D3D9_OP_DP4, Dst(p, M_W), {Src(source), Src(rows + 3)});
    }
    if (m_fixedW) {
        // Enters a token and register pair in the same form TokenRows uses.
        const uint32_t k = AnonConstRegs(1);
        m_constMap->Add(DX_CONST_POSITION_W);
        m_constMap->Add(1u << 16 | (k & 0x7FF));
        const uint32_t t = Temp();
        Op(D3D9_OP_RCP, Dst(t, M_X), {Src(p, SW_W)});
        // Scaling everything by k.w / p.w sets w to k.w and keeps the ratios. With p.w = 4 and k.w
        // = 2, an x of 8 becomes 4, and x / w is still 2.
        Op(D3D9_OP_MUL, Dst(t, M_X), {Src(t, SW_X), Src(k, SW_W)});
        Op(D3D9_OP_MUL, Dst(p), {Src(p), Src(t, SW_X)});
        Release(t);
    }
    if (m_keepPosition)
        Mov(Dst(out), Src(p));
    // Records where the position ended up. Without m_keepPosition this is the output register,
    // which later code cannot use as a source.
    m_temp.oPos = p;
}
