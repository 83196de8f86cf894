/*
 * Builds, multiplies, inverts and checks affine 3 × 4 matrices that carry flags about their own
 * content. The setters store flags given by the caller or found from the elements, and the
 * products combine those of their factors. The inverse transforms and the largest scale then trust
 * the flags to choose a cheap path, so a missing scale flag gives a wrong result and not merely a
 * slow one. The general inverse and the test of bare rows look at the elements alone.
 */
#include "Engine/Gr/GrMatrix.h"

#include <cmath>
#include <cstring>
#include <utility>

#include <xmmintrin.h>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"

namespace {

// Applied to squared lengths, so a row's length may be off by about half as much: 1.004 squared is
// 1.008 and still passes as 1.
constexpr float CLASSIFY_TOLERANCE = 0.01f;
constexpr float SINGULAR_DETERMINANT = 1e-8f;
constexpr float MAX_TRANSLATION = 1000000.0f;

float RowLengthSq(const float row[4]) { return row[0] * row[0] + row[1] * row[1] + row[2] * row[2]; }

// out = a × b of column-vector affine matrices given as rows: row i of the
// product is the rows of b weighted by row i of a, plus a's translation.
// The sums run in the same order as the scalar form, so the result is the
// same to the bit (a -0 element may come out +0).
void Product(float out[3][4], const float (*a)[4], const float (*b)[4]) {
    // Unaligned loads, because a GrMatrix of 52 bytes cannot keep its rows on 16-byte boundaries
    // in an array.
    const __m128 b0 = _mm_loadu_ps(b[0]), b1 = _mm_loadu_ps(b[1]), b2 = _mm_loadu_ps(b[2]);
    for (int i = 0; i < 3; ++i) {
        const __m128 w0 = _mm_mul_ps(_mm_set1_ps(a[i][0]), b0), w1 = _mm_mul_ps(_mm_set1_ps(a[i][1]), b1);
        const __m128 row = _mm_add_ps(_mm_add_ps(w0, w1), _mm_mul_ps(_mm_set1_ps(a[i][2]), b2));
        // The implied fourth row of b is 0 0 0 1, so a's translation enters in lane 3 alone.
        _mm_storeu_ps(out[i], _mm_add_ps(row, _mm_setr_ps(0, 0, 0, a[i][3])));
    }
}

float Lane2(__m128 v) { return _mm_cvtss_f32(_mm_movehl_ps(v, v)); }

// (a × b) in lanes 0 to 2.
__m128 Cross(__m128 a, __m128 b) {
    // The shuffles give (y, z, x) and (z, x, y), so lane 0 becomes a.y * b.z - a.z * b.y, and the
    // other two follow in turn.
    const __m128 a1 = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1)), a2 = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 b1 = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1)), b2 = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
    return _mm_sub_ps(_mm_mul_ps(a1, b2), _mm_mul_ps(a2, b1));
}

// Applies the inverse without storing it. Non-uniform scale needs the full inverse; otherwise the
// transpose will do, corrected by the scale.
void InverseTransform(const GrMatrix* m, Coord3f* out, Coord3f q, bool point) {
    if (m->flags & GR_MATRIX_NON_UNIFORM_SCALE) {
        Matrix43 inverse = *m;
        inverse.Invert();
        *out = point ? MathTransformPoint(inverse, q) : MathTransformVector(inverse, q);
        return;
    }
    // The forward transform adds the translation last, so the inverse takes it off first. A
    // direction has none.
    if (point)
        q = q - Coord3f{m->m[0][3], m->m[1][3], m->m[2][3]};
    // Dots the columns with q, which multiplies by the transpose.
    Coord3f r = {m->m[0][0] * q.x + m->m[1][0] * q.y + m->m[2][0] * q.z,
                 m->m[0][1] * q.x + m->m[1][1] * q.y + m->m[2][1] * q.z,
                 m->m[0][2] * q.x + m->m[1][2] * q.y + m->m[2][2] * q.z};
    if (m->flags & GR_MATRIX_SCALE) {
        // With a uniform scale s the transpose gives s² times the wanted result, and s² is the
        // squared length of a column. For s = 2, a 3 goes forward to 6, the transpose makes it 12,
        // and 12 / 4 is 3 again. The column must not be zero.
        const float column = m->m[0][0] * m->m[0][0] + m->m[1][0] * m->m[1][0] + m->m[2][0] * m->m[2][0];
        r = r * (1.0f / column);
    }
    *out = r;
}

}  // namespace

void GrMatrixSetIdentity(GrMatrix* m) {
    m->SetIdentity();
    m->flags = 0;
}

void GrMatrixSet(GrMatrix* m, const float row0[4], const float row1[4], const float row2[4], uint32_t flags) {
    std::memcpy(m->m[0], row0, 4 * sizeof(float));
    std::memcpy(m->m[1], row1, 4 * sizeof(float));
    std::memcpy(m->m[2], row2, 4 * sizeof(float));
    m->flags = flags;
}

void GrMatrixSetRows(GrMatrix* m, const float row0[4], const float row1[4], const float row2[4]) {
    GrMatrixSet(m, row0, row1, row2, 0);
    const auto& e = m->m;
    if (e[0][1] != 0 || e[0][2] != 0 || e[1][0] != 0 || e[1][2] != 0 || e[2][0] != 0 || e[2][1] != 0)
        m->flags = GR_MATRIX_ROTATION;
    const float d0 = RowLengthSq(e[0]), d1 = RowLengthSq(e[1]), d2 = RowLengthSq(e[2]);
    if (std::fabs(d0 - 1) <= CLASSIFY_TOLERANCE && std::fabs(d1 - 1) <= CLASSIFY_TOLERANCE &&
        std::fabs(d2 - 1) <= CLASSIFY_TOLERANCE)
        return;
    m->flags |= GR_MATRIX_SCALE;
    // The first test keeps a tiny d0 from being a divisor. Rows of length 2, 2 and 3 have squares
    // 4, 4 and 9; 9 / 4 is far from 1, so the scale is non-uniform.
    if (std::fabs(d0) > CLASSIFY_TOLERANCE && (std::fabs(std::fabs(d1 / d0) - 1) > CLASSIFY_TOLERANCE ||
                                               std::fabs(std::fabs(d2 / d0) - 1) > CLASSIFY_TOLERANCE))
        m->flags |= GR_MATRIX_NON_UNIFORM_SCALE;
}

void GrMatrixSetLookDir(GrMatrix* m, const Coord3f* eye, const Coord3f* dir, const Coord3f* up) {
    // dir must have unit length, since the flags set below promise no scale. It must not be
    // parallel to up either, as r would then be zero and its normalisation would divide by zero.
    const Coord3f& f = *dir;
    Coord3f r = MathCross(*up, f);
    r = r * (1.0f / std::sqrt(MathDot(r, r)));
    // The second cross product makes v perpendicular to both other axes, whatever the angle
    // between up and dir.
    Coord3f v = MathCross(f, r);
    v = v * (1.0f / std::sqrt(MathDot(v, v)));
    // The last column is minus the eye's position along each axis, which sends the eye to the
    // origin.
    const float row0[4] = {r.x, r.y, r.z, -MathDot(r, *eye)};
    const float row1[4] = {v.x, v.y, v.z, -MathDot(v, *eye)};
    const float row2[4] = {f.x, f.y, f.z, -MathDot(f, *eye)};
    GrMatrixSet(m, row0, row1, row2, GR_MATRIX_ROTATION);
}

void GrMatrixMultiply(GrMatrix* dst, const GrMatrix* a, const GrMatrix* b) {
    ASSERT(dst != a && dst != b);
    Product(dst->m, a->m, b->m);
    // The union may claim too much: a rotation times its own inverse still carries
    // GR_MATRIX_ROTATION.
    dst->flags = a->flags | b->flags;
}

void GrMatrixMultiplyRows(GrMatrix* dst, const GrMatrix* src, const float row0[4], const float row1[4],
                          const float row2[4], uint32_t flags) {
    ASSERT(dst != src);
    const float r[3][4] = {{row0[0], row0[1], row0[2], row0[3]},
                           {row1[0], row1[1], row1[2], row1[3]},
                           {row2[0], row2[1], row2[2], row2[3]}};
    Product(dst->m, src->m, r);
    dst->flags = src->flags | flags;
}

void GrMatrixPreMultiplyRows(GrMatrix* dst, const float row0[4], const float row1[4], const float row2[4],
                             uint32_t flags, const GrMatrix* src) {
    ASSERT(dst != src);
    const float r[3][4] = {{row0[0], row0[1], row0[2], row0[3]},
                           {row1[0], row1[1], row1[2], row1[3]},
                           {row2[0], row2[1], row2[2], row2[3]}};
    Product(dst->m, r, src->m);
    dst->flags = src->flags | flags;
}

void GrMatrixTranslate(GrMatrix* dst, const GrMatrix* src, const Coord3f* t) {
    ASSERT(dst != src);
    const float x = t->x, y = t->y, z = t->z;
    *dst = *src;
    // The offset passes through src first: with scale 2 and translation 5, an offset of 3 gives 2
    // * 3 + 5 = 11. The 3 × 3 part stays, so the copied flags still hold.
    for (int i = 0; i < 3; ++i)
        dst->m[i][3] = src->m[i][0] * x + src->m[i][1] * y + src->m[i][2] * z + src->m[i][3];
}

void GrMatrixPreTranslate(GrMatrix* dst, const Coord3f* t, const GrMatrix* src) {
    ASSERT(dst != src);
    *dst = *src;
    // Here the offset comes after src and is not scaled: the same numbers give 5 + 3 = 8.
    dst->m[0][3] += t->x;
    dst->m[1][3] += t->y;
    dst->m[2][3] += t->z;
}

void GrMatrixInvertRigid(GrMatrix* m) {
    ASSERTMSG(!(m->flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR)),
              "!(flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR))");
    auto& e = m->m;
    // Read before the swaps, which replace row 0 by column 0.
    const float k = 1.0f / RowLengthSq(e[0]);
    const float t[3] = {e[0][3], e[1][3], e[2][3]};
    std::swap(e[0][1], e[1][0]);
    std::swap(e[0][2], e[2][0]);
    std::swap(e[1][2], e[2][1]);
    for (int i = 0; i < 3; ++i) {
        // Uses the transposed row before k scales it, and the loop below then scales the
        // translation too. With scale 2 and translation 6, k is 1/4, the element 2 becomes 0.5 and
        // -12 becomes -3, which undoes 2x + 6.
        e[i][3] = -(e[i][0] * t[0] + e[i][1] * t[1] + e[i][2] * t[2]);
        for (int j = 0; j < 4; ++j)
            e[i][j] *= k;
    }
}

void GrMatrixInvert(GrMatrix* m) {
    auto& e = m->m;
    // The columns of the inverse's 3 × 3 are the cross products of the rows
    // (the cofactors) over the determinant, expanded along column 2.
    const __m128 r0 = _mm_loadu_ps(e[0]), r1 = _mm_loadu_ps(e[1]), r2 = _mm_loadu_ps(e[2]);
    __m128 q0 = Cross(r1, r2), q1 = Cross(r2, r0), q2 = Cross(r0, r1);
    const float det = e[0][2] * Lane2(q0) + e[1][2] * Lane2(q1) + e[2][2] * Lane2(q2);
    // A uniform scale of 0.002 has the determinant 8e-9 and already counts as singular. The flags
    // stay as they were. A NaN fails this comparison and spreads through the result.
    if (std::fabs(det) <= SINGULAR_DETERMINANT) {
        std::memset(e, 0, sizeof(e));
        return;
    }
    const __m128 k = _mm_set1_ps(1.0f / det);
    q0 = _mm_mul_ps(q0, k), q1 = _mm_mul_ps(q1, k), q2 = _mm_mul_ps(q2, k);
    // The new translation is minus the inverse 3 × 3 times the old one; the xor below flips the
    // sign of each lane.
    const __m128 t0 = _mm_mul_ps(q0, _mm_set1_ps(e[0][3])), t1 = _mm_mul_ps(q1, _mm_set1_ps(e[1][3]));
    const __m128 t = _mm_add_ps(_mm_add_ps(t0, t1), _mm_mul_ps(q2, _mm_set1_ps(e[2][3])));
    __m128 t3 = _mm_xor_ps(t, _mm_set1_ps(-0.0f));
    // Columns q0, q1, q2 and the new translation become the three rows.
    _MM_TRANSPOSE4_PS(q0, q1, q2, t3);
    _mm_storeu_ps(e[0], q0);
    _mm_storeu_ps(e[1], q1);
    _mm_storeu_ps(e[2], q2);
}

void GrMatrixInverseTransformPoint(const GrMatrix* m, Coord3f* out, float x, float y, float z) {
    InverseTransform(m, out, {x, y, z}, true);
}

void GrMatrixInverseTransformVector(const GrMatrix* m, Coord3f* out, float x, float y, float z) {
    InverseTransform(m, out, {x, y, z}, false);
}

float GrMatrixGetMaxScale(const GrMatrix* m) {
    if (!(m->flags & GR_MATRIX_SCALE))
        return 1.0f;
    // Row 0 speaks for the others unless the scale is non-uniform.
    float d = RowLengthSq(m->m[0]);
    if (m->flags & GR_MATRIX_NON_UNIFORM_SCALE)
        d = std::fmax(d, std::fmax(RowLengthSq(m->m[1]), RowLengthSq(m->m[2])));
    return std::sqrt(d);
}

bool GrMatrixIsValid(const GrMatrix* m) {
    ASSERTMSG(!(m->flags & GR_MATRIX_SHEAR), "!(flags & GR_MATRIX_SHEAR)");
    return GrMatrixRowsAreValid(m->m);
}

bool GrMatrixRowsAreValid(const float (&rows)[3][4]) {
    // Every comparison with a NaN is false, so a NaN anywhere fails too.
    bool valid = true;
    for (const auto& row : rows) {
        // The squares may overflow, so a finite element of 2e19 fails as well.
        const bool finite = RowLengthSq(row) < INFINITY;
        const bool placed = std::fabs(row[3]) < MAX_TRANSLATION;
        valid &= finite;
        valid &= placed;
    }
    return valid;
}
