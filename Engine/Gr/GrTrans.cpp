/*
 * Keeps a stack of 3x4 matrices per transform, builds view and projection operands to multiply
 * onto them, and turns the results into 4x4 form. An operation changes the current matrix, a load
 * replaces it within its push level, and a pop brings back the matrix that was current at the
 * push. Two more stacks move in step with the projection: its inverse, and its near and far
 * distances. Changing the projection or the view drops the current frustum. GrTransAddRef must
 * come before any use of the depth range, which the last GrTransRelease removes.
 */
#include "Engine/Gr/GrTrans.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrFrustum.h"

namespace {

// Level 0 is the base, so 29 nested pushes fit.
constexpr int32_t PUSH_COUNT = 30;
constexpr int32_t MATRIX_COUNT = 96;
constexpr uint32_t INVERSE = GR_TRANSFORMS;  // the kept inverse of the projection
// The diagonal field of view caps the aspect at 16:9 (two units in the last
// place above the float nearest 16/9).
constexpr float DIAGONAL_ASPECT_CAP = 1.777778f;

// One transform's matrices, filled upwards. pushMatrixIndex[level] is the slot that was current
// when the level began, and the slots above it belong to the level. The slot itself must stay
// untouched, since a pop returns to it without any copy.
struct GrTransStack {
    int32_t pushMatrixIndex[PUSH_COUNT];
    int32_t m_pushIndex;
    GrMatrix slots[MATRIX_COUNT];
    int32_t m_matrixIndex;
};

constexpr GrTransStack MakeStack() {
    GrTransStack s{};
    s.slots[0].m[0][0] = s.slots[0].m[1][1] = s.slots[0].m[2][2] = 1.0f;
    return s;
}

// Each stack needs its own MakeStack here: an element left out would be zeroed and start from a
// zero matrix instead of the identity.
constinit GrTransStack s_stacks[GR_TRANSFORMS + 1] = {MakeStack(), MakeStack(), MakeStack(), MakeStack()};

// The depth ranges follow the projection's push levels: at most one per
// level plus the base.
struct DepthRange {
    float nearDist, farDist;
};
constinit DepthRange s_zRange[PUSH_COUNT + 1] = {};
constinit uint32_t s_zRangeCount = 0;
constinit uint32_t s_refCount = 0;

// There is no range before the first GrTransAddRef; if the assertion lets that pass, entry 0 is
// used.
DepthRange& DepthTop() {
    ASSERTMSG(s_zRangeCount, "m_count");
    return s_zRange[s_zRangeCount ? s_zRangeCount - 1 : 0];
}

// An out-of-range transform that gets past the assertion falls back to the world stack, which
// keeps the index in bounds.
GrTransStack& Stack(uint32_t transform) {
    ASSERT(transform < GR_TRANSFORMS);
    return s_stacks[transform < GR_TRANSFORMS ? transform : GR_TRANSFORM_WORLD];
}

GrMatrix& Current(const GrTransStack& s) { return const_cast<GrMatrix&>(s.slots[s.m_matrixIndex]); }

// Moves to slot index and gives it; an overflow that the assertion handler
// lets pass reuses the last slot.
GrMatrix* TakeSlot(GrTransStack& s, int32_t index) {
    ASSERTMSG(index != MATRIX_COUNT, "m_matrixIndex != MATRIX_COUNT");
    s.m_matrixIndex = index < MATRIX_COUNT ? index : MATRIX_COUNT - 1;
    return &s.slots[s.m_matrixIndex];
}

// A load restarts the level at the first slot above its base and drops the products made since the
// push. With the base at slot 4 and the current matrix at slot 7, it writes slot 5.
GrMatrix* LoadSlot(GrTransStack& s) { return TakeSlot(s, s.pushMatrixIndex[s.m_pushIndex] + 1); }

// The product goes to the next slot, so its source is not overwritten while it is read. Long
// chains use up slots until a load or a pop goes back.
void StackMultiply(GrTransStack& s, const GrMatrix& op) {
    const GrMatrix& prev = s.slots[s.m_matrixIndex];
    GrMatrix* dst = TakeSlot(s, s.m_matrixIndex + 1);
    GrMatrixMultiply(dst, &prev, &op);
}

void StackPreMultiply(GrTransStack& s, const GrMatrix& op) {
    const GrMatrix& prev = s.slots[s.m_matrixIndex];
    GrMatrix* dst = TakeSlot(s, s.m_matrixIndex + 1);
    GrMatrixMultiply(dst, &op, &prev);
}

// False right after a push and on the base identity: the current slot is then the one a pop must
// find unchanged, so a change needs a new slot.
bool OwnsSlot(const GrTransStack& s) { return s.m_matrixIndex != s.pushMatrixIndex[s.m_pushIndex]; }

void StackTranslate(GrTransStack& s, const Coord3f& t) {
    if (!OwnsSlot(s)) {
        const GrMatrix& prev = s.slots[s.m_matrixIndex];
        GrMatrix* dst = TakeSlot(s, s.m_matrixIndex + 1);
        GrMatrixTranslate(dst, &prev, &t);
        return;
    }
    // The offset in locals: it may live in the slot being written.
    const float x = t.x, y = t.y, z = t.z;
    // The level's own slot is changed in place, which saves slots. The offset goes through the 3x3
    // part first: with a scale of 2 and an x translation of 1, an offset of 3 gives 1 + 2 * 3 = 7.
    GrMatrix& m = Current(s);
    for (int i = 0; i < 3; ++i)
        m.m[i][3] += m.m[i][0] * x + m.m[i][1] * y + m.m[i][2] * z;
}

void StackPreTranslate(GrTransStack& s, const Coord3f& t) {
    if (!OwnsSlot(s)) {
        const GrMatrix& prev = s.slots[s.m_matrixIndex];
        GrMatrix* dst = TakeSlot(s, s.m_matrixIndex + 1);
        GrMatrixPreTranslate(dst, &t, &prev);
        return;
    }
    // Applied after the current matrix, the offset is neither scaled nor turned: a translation of
    // 1 and an offset of 3 give 4.
    GrMatrix& m = Current(s);
    m.m[0][3] += t.x;
    m.m[1][3] += t.y;
    m.m[2][3] += t.z;
}

// Copies no matrix: it records the current slot, and the next operation moves above it.
void StackPush(GrTransStack& s) {
    ++s.m_pushIndex;
    ASSERTMSG(s.m_pushIndex != PUSH_COUNT, "m_pushIndex != PUSH_COUNT");
    if (s.m_pushIndex == PUSH_COUNT)
        --s.m_pushIndex;
    s.pushMatrixIndex[s.m_pushIndex] = s.m_matrixIndex;
}

void StackPop(GrTransStack& s, uint32_t popCount) {
    ASSERTMSG(popCount, "popCount");
    ASSERTMSG(s.m_pushIndex >= static_cast<int32_t>(popCount), "m_pushIndex >= popCount");
    if (!popCount || s.m_pushIndex < static_cast<int32_t>(popCount))
        return;
    s.m_pushIndex -= static_cast<int32_t>(popCount);
    // The slot saved by the earliest of the undone pushes. Popping 2 from level 3 gives level 1
    // and the slot recorded on entering level 2.
    s.m_matrixIndex = s.pushMatrixIndex[s.m_pushIndex + 1];
}

// A change of the projection or the view outdates the current frustum.
void Changed(uint32_t transform) {
    if (transform == GR_TRANSFORM_PROJECTION || transform == GR_TRANSFORM_VIEW)
        IGrTransDropCurrentFrustum();
}

// current × op, and for the projection op⁻¹ × kept inverse.
// The inverse is made only for the projection.
template <class Inverse>
void MultiplyOperand(uint32_t transform, const GrMatrix& op, Inverse inverse) {
    StackMultiply(Stack(transform), op);
    if (transform == GR_TRANSFORM_PROJECTION)
        StackPreMultiply(s_stacks[INVERSE], inverse());
    Changed(transform);
}

// current × diag(scale): the columns scaled, the translation kept, without
// the full product a general operand takes.
template <class Inverse>
void MultiplyScale(uint32_t transform, const Coord3f& scale, uint32_t flags, Inverse inverse) {
    GrTransStack& s = Stack(transform);
    const GrMatrix& prev = s.slots[s.m_matrixIndex];
    GrMatrix* dst = TakeSlot(s, s.m_matrixIndex + 1);
    for (int i = 0; i < 3; ++i) {
        dst->m[i][0] = prev.m[i][0] * scale.x;
        dst->m[i][1] = prev.m[i][1] * scale.y;
        dst->m[i][2] = prev.m[i][2] * scale.z;
        dst->m[i][3] = prev.m[i][3];
    }
    dst->flags = prev.flags | flags;
    if (transform == GR_TRANSFORM_PROJECTION)
        StackPreMultiply(s_stacks[INVERSE], inverse());
    Changed(transform);
}

GrMatrix Rows(float r00, float r01, float r02, float r03, float r10, float r11, float r12, float r13, float r20,
              float r21, float r22, float r23, uint32_t flags) {
    GrMatrix m;
    m.m[0][0] = r00, m.m[0][1] = r01, m.m[0][2] = r02, m.m[0][3] = r03;
    m.m[1][0] = r10, m.m[1][1] = r11, m.m[1][2] = r12, m.m[1][3] = r13;
    m.m[2][0] = r20, m.m[2][1] = r21, m.m[2][2] = r22, m.m[2][3] = r23;
    m.flags = flags;
    return m;
}

// This is the inverse of a pure rotation only; the translation of m is dropped, so m must have
// none.
GrMatrix Transposed3x3(const GrMatrix& m) {
    const auto& e = m.m;
    return Rows(e[0][0], e[1][0], e[2][0], 0, e[0][1], e[1][1], e[2][1], 0, e[0][2], e[1][2], e[2][2], 0, m.flags);
}

// Zero has to be kept out because the projection's inverse divides by each scale.
void CheckScale(uint32_t transform, const Coord3f& s) {
    ASSERT(transform < GR_TRANSFORMS);
    ASSERTMSG(s.x > 0, "scale.x > 0");
    ASSERTMSG(s.y > 0, "scale.y > 0");
    ASSERTMSG(s.z > 0, "scale.z > 0");
    ASSERT(transform != GR_TRANSFORM_VIEW);
}

uint32_t ScaleFlags(const Coord3f& s) {
    // The scale counts as uniform while the squared differences sum to less than 0.0001: (1, 1,
    // 1.005) gives 0.000025 and passes, (1, 1, 1.02) gives 0.0004 and gets the non-uniform flag.
    const float dyz = s.y - s.z, dxy = s.x - s.y;
    return GR_MATRIX_SCALE | (dyz * dyz + dxy * dxy < 0.0001f ? 0u : GR_MATRIX_NON_UNIFORM_SCALE);
}

void SetDepthRange(uint32_t transform, float nearDist, float farDist) {
    if (transform == GR_TRANSFORM_PROJECTION)
        DepthTop() = {nearDist, farDist};
}

// The affine operand of a rotation scaled by k; its inverse by the rigid path.
void MultiplyRigid(uint32_t transform, const GrMatrix& op) {
    MultiplyOperand(transform, op, [&] {
        GrMatrix inverse = op;
        GrMatrixInvertRigid(&inverse);
        return inverse;
    });
}

float ReciprocalLength(const Coord3f& v) { return 1.0f / std::sqrt(MathDot(v, v)); }

void LoadInverseOf(const GrMatrix& m) {
    GrMatrix inverse = m;
    GrMatrixInvert(&inverse);
    *LoadSlot(s_stacks[INVERSE]) = inverse;
}

// Leaves the depth range alone, unlike GrTransLoadIdentity: a loaded projection keeps the near and
// far distances of the current level.
void Load(uint32_t transform, const GrMatrix& m) {
    *LoadSlot(Stack(transform)) = m;
    // A loaded projection gets its inverse too, and the frustum built from
    // the previous matrices goes.
    if (transform == GR_TRANSFORM_PROJECTION)
        LoadInverseOf(m);
    Changed(transform);
}

// Row vector times a row-major 4x4 matrix. out must not overlap v, whose components are read again
// for each column.
void Mul4(float out[4], const float v[4], const float* m) {
    for (int c = 0; c < 4; ++c)
        out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + v[3] * m[12 + c];
}

}  // namespace

void GrTransAddRef() {
    if (!s_refCount) {
        ASSERTMSG(s_zRangeCount == 0, "s_zRangeStack.Count() == 0");
        s_zRange[0] = {GR_TRANS_DEFAULT_NEAR, 1.0f};
        s_zRangeCount = 1;
    }
    ++s_refCount;
}

void GrTransRelease() {
    ASSERTMSG(s_refCount, "s_refCount");
    if (!s_refCount || --s_refCount)
        return;
    // Reached only by the last reference. The matrix stacks keep their contents; the depth ranges
    // and the frustum cache go.
    IGrTransEmptyFrustumCache();
    ASSERTMSG(s_zRangeCount == 1, "s_zRangeStack.Count() == 1");
    s_zRangeCount = 0;
}

void GrTransPush(uint32_t transform) {
    StackPush(Stack(transform));
    if (transform == GR_TRANSFORM_PROJECTION) {
        StackPush(s_stacks[INVERSE]);
        // The new level starts with a copy of the range, so a projection set inside it can change
        // near and far, and the pop restores the old pair.
        const DepthRange top = DepthTop();
        if (s_zRangeCount <= static_cast<uint32_t>(PUSH_COUNT))
            s_zRange[s_zRangeCount++] = top;
    }
    Changed(transform);
}

void GrTransPop(uint32_t transform, uint32_t popCount) {
    StackPop(Stack(transform), popCount);
    if (transform == GR_TRANSFORM_PROJECTION) {
        StackPop(s_stacks[INVERSE], popCount);
        ASSERTMSG(popCount < s_zRangeCount, "newCount <= m_count");
        // Strictly less, so that the base range always survives a pop.
        if (popCount < s_zRangeCount)
            s_zRangeCount -= popCount;
    }
    Changed(transform);
}

void GrTransLoadIdentity(uint32_t transform) {
    GrMatrix identity;
    GrMatrixSetIdentity(&identity);
    *LoadSlot(Stack(transform)) = identity;
    if (transform == GR_TRANSFORM_PROJECTION) {
        *LoadSlot(s_stacks[INVERSE]) = identity;
        DepthTop() = {GR_TRANS_DEFAULT_NEAR, 1.0f};
    }
    Changed(transform);
}

void GrTransLoadMatrix(uint32_t transform, const GrMatrix* matrix) { Load(transform, *matrix); }

void GrTransLoadRows(uint32_t transform, const float row0[4], const float row1[4], const float row2[4]) {
    GrMatrix m;
    GrMatrixSetRows(&m, row0, row1, row2);
    Load(transform, m);
}

void GrTransLoadMatrix43(uint32_t transform, const Matrix43* matrix) {
    GrTransLoadRows(transform, matrix->m[0], matrix->m[1], matrix->m[2]);
}

// The inverse of a translation applied first is the opposite offset applied last, so the inverse
// stack is pre-translated by the negated offset.
void GrTransTranslate(uint32_t transform, const Coord3f* offset) {
    StackTranslate(Stack(transform), *offset);
    if (transform == GR_TRANSFORM_PROJECTION)
        StackPreTranslate(s_stacks[INVERSE], *offset * -1.0f);
    Changed(transform);
}

void GrTransRotate(uint32_t transform, const Coord3f* axis, float angle) {
    const float magSq = MathDot(*axis, *axis);
    // Both the formula below and the transpose used as its inverse hold only for an axis of unit
    // length.
    ASSERTMSG(std::fabs(magSq - 1.0f) < 0.02f, "fabs(magSq - 1.0f) < 0.02f");
    const float x = axis->x, y = axis->y, z = axis->z;
    const float c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    // On column vectors, 90 degrees about z gives the rows (0, 1, 0), (-1, 0, 0), (0, 0, 1), which
    // takes +x to -y.
    const GrMatrix op = Rows(x * x * k + c, x * y * k + z * s, x * z * k - y * s, 0,  //
                             x * y * k - z * s, y * y * k + c, y * z * k + x * s, 0,  //
                             x * z * k + y * s, y * z * k - x * s, z * z * k + c, 0, GR_MATRIX_ROTATION);
    MultiplyOperand(transform, op, [&] { return Transposed3x3(op); });
}

void GrTransScale(uint32_t transform, const Coord3f* scale) {
    CheckScale(transform, *scale);
    const Coord3f& s = *scale;
    const uint32_t flags = ScaleFlags(s);
    MultiplyScale(transform, s, flags,
                  [&] { return Rows(1 / s.x, 0, 0, 0, 0, 1 / s.y, 0, 0, 0, 0, 1 / s.z, 0, flags); });
}

void GrTransScaleUniform(uint32_t transform, float scale) {
    ASSERT(transform < GR_TRANSFORMS);
    ASSERT(scale > 0);
    ASSERTMSG(scale < 100000.0f, "scale < 100000.0f");
    ASSERT(transform != GR_TRANSFORM_VIEW);
    const float s = scale, r = 1 / scale;
    MultiplyScale(transform, {s, s, s}, GR_MATRIX_SCALE,
                  [&] { return Rows(r, 0, 0, 0, 0, r, 0, 0, 0, 0, r, 0, GR_MATRIX_SCALE); });
}

void GrTransScaleTranslate(uint32_t transform, const Coord3f* scale, const Coord3f* offset) {
    CheckScale(transform, *scale);
    const Coord3f& s = *scale;
    const Coord3f& o = *offset;
    const uint32_t flags = ScaleFlags(s);
    // Scales first and then offsets: p becomes p * s + o, and the inverse is (p - o) / s.
    MultiplyOperand(transform, Rows(s.x, 0, 0, o.x, 0, s.y, 0, o.y, 0, 0, s.z, o.z, flags), [&] {
        return Rows(1 / s.x, 0, 0, -o.x / s.x, 0, 1 / s.y, 0, -o.y / s.y, 0, 0, 1 / s.z, -o.z / s.z, flags);
    });
    if (transform == GR_TRANSFORM_PROJECTION) {
        // Near and far move into the coordinates in front of the operand, by that same inverse. A
        // range of 3 to 103 with a z scale of 2 and a z offset of 1 becomes 1 to 51.
        DepthRange& top = DepthTop();
        top = {(top.nearDist - o.z) / s.z, (top.farDist - o.z) / s.z};
    }
}

// Turns a point about z, then x, then y, each in the sense of GrTransRotate. The translation is
// added last and is not scaled.
void GrTransEuler(uint32_t transform, const Coord3f* translation, const Coord3f* angles, float scale) {
    ASSERT(transform < GR_TRANSFORMS);
    ASSERT(scale > 0);
    ASSERT(transform != GR_TRANSFORM_VIEW);
    const float cx = std::cos(angles->x), sx = std::sin(angles->x);
    const float cy = std::cos(angles->y), sy = std::sin(angles->y);
    const float cz = std::cos(angles->z), sz = std::sin(angles->z);
    const float k = scale;
    const Coord3f& t = *translation;
    // The flags record what the operand does, so a plain translation carries neither of them.
    uint32_t flags = scale != 1.0f ? GR_MATRIX_SCALE : 0u;
    if (angles->x != 0 || angles->y != 0 || angles->z != 0)
        flags |= GR_MATRIX_ROTATION;
    MultiplyRigid(transform, Rows(k * (cz * cy - sy * sx * sz), k * (cz * sx * sy + sz * cy), k * -sy * cx, t.x,
                                  k * -sz * cx, k * cz * cx, k * sx, t.y,  //
                                  k * (cy * sx * sz + cz * sy), k * (sz * sy - cz * cy * sx), k * cy * cx, t.z, flags));
}

// The quaternion must have unit length, or the 3x3 part is not a rotation times k. On column
// vectors a positive quarter turn about z takes +x to +y, the opposite sense to a positive angle
// in GrTransRotate.
void GrTransQuaternion(uint32_t transform, const Coord3f* translation, const Quaternion* rotation, float scale) {
    ASSERT(transform < GR_TRANSFORMS);
    ASSERT(scale > 0);
    ASSERT(transform != GR_TRANSFORM_VIEW);
    const float x = rotation->x, y = rotation->y, z = rotation->z, w = rotation->w, k = scale;
    const Coord3f& t = *translation;
    uint32_t flags = scale != 1.0f ? GR_MATRIX_SCALE : 0u;
    if (x != 0 || y != 0 || z != 0 || w != 1)
        flags |= GR_MATRIX_ROTATION;
    MultiplyRigid(transform,
                  Rows(k * (1 - 2 * y * y - 2 * z * z), k * (2 * x * y - 2 * z * w), k * (2 * x * z + 2 * y * w), t.x,
                       k * (2 * x * y + 2 * z * w), k * (1 - 2 * x * x - 2 * z * z), k * (2 * y * z - 2 * x * w), t.y,
                       k * (2 * x * z - 2 * y * w), k * (2 * y * z + 2 * x * w), k * (1 - 2 * x * x - 2 * y * y), t.z,
                       flags));
}

void GrTransLookAt(uint32_t transform, const Coord3f* eye, const Coord3f* target, const Coord3f* up) {
    const float upMag = std::sqrt(MathDot(*up, *up));
    ASSERTMSG(std::fabs(upMag - 1.0f) < 0.01f, "fabs(upMag - 1.0f) < 0.01f");
    // eye and target must differ, because the direction between them is divided by its length.
    Coord3f f = *target - *eye;
    f = f * ReciprocalLength(f);
    GrMatrix op;
    GrMatrixSetLookDir(&op, eye, &f, up);
    const Coord3f r = {op.m[0][0], op.m[0][1], op.m[0][2]};
    const Coord3f v = {op.m[1][0], op.m[1][1], op.m[1][2]};
    const Coord3f& e = *eye;
    // The operand moves eye to the origin and has the view axes as its rows, so the inverse has
    // them as columns and eye as its translation. No general inversion is needed.
    MultiplyOperand(transform, op, [&] {
        return Rows(r.x, v.x, f.x, e.x, r.y, v.y, f.y, e.y, r.z, v.z, f.z, e.z, GR_MATRIX_ROTATION);
    });
}

void GrTransOrtho(uint32_t transform, const float rect[4], float nearDist, float farDist) {
    // rect holds low x, low y, high x, high y and must not be empty, since its size is divided by.
    // {0, 0, 800, 600} gives an x scale of 0.0025 and an x offset of -1, so x = 800 lands on 1.
    // The near distance is not part of the matrix and goes only into the depth range.
    const float w = rect[2] - rect[0], h = rect[3] - rect[1];
    const uint32_t flags = GR_MATRIX_ORTHOGRAPHIC | GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SCALE;
    MultiplyOperand(transform,
                    Rows(2 / w, 0, 0, -(rect[0] + rect[2]) / w, 0, 2 / h, 0, -(rect[1] + rect[3]) / h, 0, 0,
                         1 / farDist, 0, flags),
                    [&] {
                        return Rows(w / 2, 0, 0, (rect[0] + rect[2]) / 2, 0, h / 2, 0, (rect[1] + rect[3]) / 2, 0, 0,
                                    farDist, 0, flags);
                    });
    SetDepthRange(transform, nearDist, farDist);
}

// rect is measured on the far plane, and the third row yields z / farDist as the divisor w. With
// rect {-10, -5, 10, 5} and far 100, the point (10, 5, 100) gives (1, 1, 1) and (5, 2.5, 50) gives
// (0.5, 0.5, 0.5), the same corner once divided by w.
void GrTransFrustumEx(uint32_t transform, const float rect[4], float nearDist, float farDist, uint32_t flags) {
    ASSERT(transform != GR_TRANSFORM_VIEW);
    const float w = rect[2] - rect[0], h = rect[3] - rect[1];
    // Both are zero for a centred rect. Otherwise they shift x and y in proportion to z, so that
    // the middle of rect lands on 0.
    const float sx = -(rect[0] + rect[2]) / (w * farDist), sy = -(rect[1] + rect[3]) / (h * farDist);
    flags |= GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE;
    if (sx != 0 || sy != 0)
        flags |= GR_MATRIX_SHEAR;
    MultiplyOperand(transform, Rows(2 / w, 0, sx, 0, 0, 2 / h, sy, 0, 0, 0, 1 / farDist, 0, flags),
                    [&] {
                        return Rows(w / 2, 0, (rect[0] + rect[2]) / 2, 0, 0, h / 2, (rect[1] + rect[3]) / 2, 0, 0, 0,
                                    farDist, 0, flags);
                    });
    SetDepthRange(transform, nearDist, farDist);
}

void GrTransFrustum(uint32_t transform, const float rect[4], float nearDist, float farDist) {
    GrTransFrustumEx(transform, rect, nearDist, farDist, 0);
}

// The far distance still places rect and scales w; the flag selects another depth row in
// GrTransBuildProjection44.
void GrTransFrustumInfinite(uint32_t transform, const float rect[4], float nearDist, float farDist) {
    GrTransFrustumEx(transform, rect, nearDist, farDist, GR_MATRIX_INFINITE_FAR);
}

void GrTransPerspectiveRect(uint32_t transform, const float rect[4], float fov, float nearDist, float farDist,
                            EGrPerspectiveType type) {
    GrTransPerspectiveRectAt(transform, rect, fov, nearDist, farDist, type, GrDeviceGetAspect());
}

// rect is in fractions of the half extents: {-1, -1, 1, 1} is the whole view and {0, 0, 1, 1} the
// quarter with positive x and y, which comes out as an off-centre frustum.
void GrTransPerspectiveRectAt(uint32_t transform, const float rect[4], float fov, float nearDist, float farDist,
                              EGrPerspectiveType type, float aspect) {
    const float t = std::tan(fov / 2) * farDist;
    float hw, hh;
    switch (type) {
        case GR_PERSPECTIVE_HORIZONTAL:
            hw = t;
            hh = hw / aspect;
            break;
        case GR_PERSPECTIVE_DIAGONAL: {
            // At aspect 4/3 and t = 50 the root is 5/3, so hh is 30 and hw is 40, a diagonal of
            // 50. Above the cap hh stops shrinking and only hw grows with the aspect.
            const float a = std::fmin(aspect, DIAGONAL_ASPECT_CAP);
            hh = t / std::sqrt(a * a + 1);
            hw = hh * aspect;
            break;
        }
        // An unknown type that gets past the assertion is treated as vertical, so hw and hh are
        // set on every path.
        default:
            ASSERT_NO_VALID_CASE(type);
            [[fallthrough]];
        case GR_PERSPECTIVE_VERTICAL:
            hh = t;
            hw = hh * aspect;
            break;
    }
    const float scaled[4] = {rect[0] * hw, rect[1] * hh, rect[2] * hw, rect[3] * hh};
    GrTransFrustumEx(transform, scaled, nearDist, farDist, 0);
}

void GrTransPerspective(uint32_t transform, float fov, float nearDist, float farDist, EGrPerspectiveType type) {
    const float rect[4] = {-1, -1, 1, 1};
    GrTransPerspectiveRect(transform, rect, fov, nearDist, farDist, type);
}

// Points into the stack: a later load or in-place translation can change the matrix behind it, so
// copy the value to keep it.
const GrMatrix* GrTransGetMatrix(uint32_t transform) { return &Current(Stack(transform)); }

void GrTransGetRows(uint32_t transform, float x[4], float y[4], float z[4]) {
    ASSERT(x && y && z);
    const GrMatrix& m = Current(Stack(transform));
    std::memcpy(x, m.m[0], 4 * sizeof(float));
    std::memcpy(y, m.m[1], 4 * sizeof(float));
    std::memcpy(z, m.m[2], 4 * sizeof(float));
}

void GrTransGetMatrices44(float view44[16], float projection44[16]) {
    IGrMatrixTransposed44(Current(s_stacks[GR_TRANSFORM_VIEW]), view44);
    const DepthRange& top = DepthTop();
    const float range[2] = {top.nearDist, top.farDist};
    IGrTransProjection44(Current(s_stacks[GR_TRANSFORM_PROJECTION]), range, projection44, false);
}

// Spreads the three rows x, y and w into a 4x4 matrix for row vectors and derives the depth row
// from w and the range. generalDepth forces the finite form even when the infinite flag is set.
void GrTransBuildProjection44(const GrMatrix* projection, const float depthRange[2], float out[16],
                              bool generalDepth) {
    const float* x = projection->m[0];
    const float* y = projection->m[1];
    const float* w = projection->m[2];
    const float n = depthRange[0], f = depthRange[1];
    float z[4];
    if ((projection->flags & GR_MATRIX_INFINITE_FAR) && !generalDepth) {
        // For a plain frustum the depth after the divide is 1 - 2n / z, which nears 1 as z grows:
        // z = 4n gives 0.5.
        z[0] = w[0], z[1] = w[1], z[2] = w[2], z[3] = -2 * w[2] * n;
    } else {
        // Sends near to 0 and far to 1 after the divide, so the two must differ. With n = 1 and f
        // = 5, q is 1.25: at z = 1, w is 0.2 and the depth (0.2 - 0.2) * 1.25 = 0; at z = 5, w is
        // 1 and the depth 0.8 * 1.25 = 1.
        const float q = 1 / (1 - n / f);
        z[0] = w[0] * q, z[1] = w[1] * q, z[2] = w[2] * q, z[3] = (w[3] - n / f) * q;
    }
    for (int c = 0; c < 4; ++c) {
        out[c * 4 + 0] = x[c];
        out[c * 4 + 1] = y[c];
        out[c * 4 + 2] = z[c];
        out[c * 4 + 3] = w[c];
    }
    // Dividing the whole matrix does not move the projected point, and it makes w equal to the
    // view depth. A frustum with far 100 has 0.01 here, so all entries grow a hundredfold.
    if (out[2 * 4 + 3] != 1) {
        const float k = out[2 * 4 + 3];
        ASSERTMSG(k, "m[2][3]");
        for (int i = 0; i < 16; ++i)
            out[i] /= k;
        out[2 * 4 + 3] = 1;
    }
    ASSERTMSG(out[0 * 4 + 3] == 0, "m[0][3] == 0");
    ASSERTMSG(out[1 * 4 + 3] == 0, "m[1][3] == 0");
    ASSERTMSG(out[2 * 4 + 3] == 1, "m[2][3] == 1");
    ASSERTMSG(out[3 * 4 + 3] == 0, "m[3][3] == 0");
}

void GrTransTransformPoints(uint32_t transform, bool inverse, uint32_t count, Coord3f* points) {
    ASSERT(transform < GR_TRANSFORMS);
    // Only the projection has a kept inverse; the other transforms are undone point by point from
    // the forward matrix.
    if (inverse && transform != GR_TRANSFORM_PROJECTION) {
        const GrMatrix& m = Current(Stack(transform));
        for (uint32_t i = 0; i < count; ++i)
            GrMatrixInverseTransformPoint(&m, &points[i], points[i].x, points[i].y, points[i].z);
        return;
    }
    // No perspective divide happens here: going forward through a frustum, a point comes out as x,
    // y and w.
    const GrMatrix& m = inverse ? Current(s_stacks[INVERSE]) : Current(Stack(transform));
    for (uint32_t i = 0; i < count; ++i)
        points[i] = MathTransformPoint(m, points[i]);
}

void GrTransProjectPoints(uint32_t count, float (*points)[4]) {
    float p[16];
    const DepthRange& top = DepthTop();
    const float range[2] = {top.nearDist, top.farDist};
    IGrTransProjection44(Current(s_stacks[GR_TRANSFORM_PROJECTION]), range, p, false);
    for (uint32_t i = 0; i < count; ++i) {
        float out[4];
        // Goes through a separate buffer because Mul4 cannot work in place. The results are left
        // undivided by w.
        Mul4(out, points[i], p);
        std::memcpy(points[i], out, sizeof(out));
    }
}

void GrTransUnproject(Coord3f* out, bool onFarPlane, float x, float y) {
    const DepthRange& top = DepthTop();
    // For a frustum, e is the w of the chosen plane, and multiplying x and y by it undoes the
    // perspective divide. With near 1 and far 100, e is 0.01 on the near plane and the inverse
    // puts the point at z = 1.
    const float e = onFarPlane ? 1.0f : top.nearDist / top.farDist;
    const Coord3f q = MathTransformPoint(Current(s_stacks[INVERSE]), {e * x, e * y, e});
    GrMatrixInverseTransformPoint(&Current(s_stacks[GR_TRANSFORM_VIEW]), out, q.x, q.y, q.z);
}

float GrTransConvertFov(EGrPerspectiveType from, EGrPerspectiveType to, float fov, float aspect) {
    if (from == to && from <= GR_PERSPECTIVE_VERTICAL)
        return fov;
    const float t = std::tan(fov / 2);
    // The diagonal of a view of height 1 and width aspect. At 4/3 it is 5/3, so a diagonal fov of
    // 90 degrees (t = 1) converts to about 77.3 degrees horizontally and 61.9 vertically.
    const float diag = std::sqrt(aspect * aspect + 1);
    // Folds the pair into one number, which stays unique as long as the types are below 3.
    switch (from * 3 + to) {
        case GR_PERSPECTIVE_DIAGONAL * 3 + GR_PERSPECTIVE_HORIZONTAL:
            return 2 * std::atan2(aspect, diag / t);
        case GR_PERSPECTIVE_DIAGONAL * 3 + GR_PERSPECTIVE_VERTICAL:
            return 2 * std::atan2(1.0f, diag / t);
        case GR_PERSPECTIVE_HORIZONTAL * 3 + GR_PERSPECTIVE_DIAGONAL:
            return 2 * std::atan2(diag, aspect / t);
        case GR_PERSPECTIVE_HORIZONTAL * 3 + GR_PERSPECTIVE_VERTICAL:
            return 2 * std::atan2(1.0f, aspect / t);
        case GR_PERSPECTIVE_VERTICAL * 3 + GR_PERSPECTIVE_DIAGONAL:
            return 2 * std::atan2(diag, 1 / t);
        case GR_PERSPECTIVE_VERTICAL * 3 + GR_PERSPECTIVE_HORIZONTAL:
            return 2 * std::atan2(aspect, 1 / t);
        default:
            ASSERT_NO_VALID_CASE(from);
            return fov;
    }
}

Matrix43* GrTransAllocMatrices(uint32_t count) {
    return static_cast<Matrix43*>(MEM_ALLOC(size_t(count) * sizeof(Matrix43), MemCategoryGetGrModel()));
}

bool MathNormalizeInPlace(Coord3f* v) {
    const float lengthSq = MathDot(*v, *v);
    // A vector shorter than 1e-6 becomes zero instead of being scaled up by a huge reciprocal; the
    // result tells the caller.
    if (lengthSq < 1e-12f) {
        *v = {0, 0, 0};
        return false;
    }
    *v = *v * MathReciprocalSqrt(lengthSq);
    return true;
}

// The order of the points picks the side: a = (1, 0, 0), b at the origin and c = (0, 1, 0) give
// (0, 0, -1). Points on one line give the zero vector.
void MathPlaneNormal(Coord3f* out, const Coord3f* a, const Coord3f* b, const Coord3f* c) {
    *out = MathCross(*c - *b, *a - *b);
    MathNormalizeInPlace(out);
}

// Hands out the pair as a float pointer, so farDist must stay directly after nearDist in
// DepthRange.
const float* IGrTransGetDepthRange() { return &DepthTop().nearDist; }

const GrMatrix* IGrTransGetInverseProjection() { return &Current(s_stacks[INVERSE]); }

// Goes from the 3x4 column-vector form to a 4x4 row-vector one: the translation lands in elements
// 12 to 14, and the last column is 0, 0, 0, 1.
void IGrMatrixTransposed44(const GrMatrix& m, float out[16]) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            out[r * 4 + c] = m.m[c][r];
        out[r * 4 + 3] = r == 3 ? 1.0f : 0.0f;
    }
}

void IGrTransProjection44(const GrMatrix& projection, const float depthRange[2], float out[16], bool generalDepth) {
    // An orthographic matrix already has its depth in the third row and a constant w of 1, so the
    // depth range is not used.
    if (projection.flags & GR_MATRIX_ORTHOGRAPHIC)
        IGrMatrixTransposed44(projection, out);
    else
        GrTransBuildProjection44(&projection, depthRange, out, generalDepth);
}
