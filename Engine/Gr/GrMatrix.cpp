#include "Engine/Gr/GrMatrix.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"

namespace {

constexpr float CLASSIFY_TOLERANCE = 0.01f;
constexpr float SINGULAR_DETERMINANT = 1e-8f;
constexpr float MAX_TRANSLATION = 1000000.0f;

float RowLengthSq(const float row[4]) { return row[0] * row[0] + row[1] * row[1] + row[2] * row[2]; }

// out = a × b of column-vector affine matrices given as rows.
void Product(float out[3][4], const float (*a)[4], const float (*b)[4]) {
    for (int i = 0; i < 3; ++i) {
        const float a0 = a[i][0], a1 = a[i][1], a2 = a[i][2];
        for (int j = 0; j < 4; ++j)
            out[i][j] = a0 * b[0][j] + a1 * b[1][j] + a2 * b[2][j];
        out[i][3] += a[i][3];
    }
}

void InverseTransform(const GrMatrix* m, Coord3f* out, Coord3f q, bool point) {
    if (m->flags & GR_MATRIX_NON_UNIFORM_SCALE) {
        Matrix43 inverse = *m;
        inverse.Invert();
        *out = point ? MathTransformPoint(inverse, q) : MathTransformVector(inverse, q);
        return;
    }
    if (point)
        q = q - Coord3f{m->m[0][3], m->m[1][3], m->m[2][3]};
    Coord3f r = {m->m[0][0] * q.x + m->m[1][0] * q.y + m->m[2][0] * q.z,
                 m->m[0][1] * q.x + m->m[1][1] * q.y + m->m[2][1] * q.z,
                 m->m[0][2] * q.x + m->m[1][2] * q.y + m->m[2][2] * q.z};
    if (m->flags & GR_MATRIX_SCALE) {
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
    if (std::fabs(d0) > CLASSIFY_TOLERANCE && (std::fabs(std::fabs(d1 / d0) - 1) > CLASSIFY_TOLERANCE ||
                                               std::fabs(std::fabs(d2 / d0) - 1) > CLASSIFY_TOLERANCE))
        m->flags |= GR_MATRIX_NON_UNIFORM_SCALE;
}

void GrMatrixSetLookDir(GrMatrix* m, const Coord3f* eye, const Coord3f* dir, const Coord3f* up) {
    const Coord3f& f = *dir;
    Coord3f r = MathCross(*up, f);
    r = r * (1.0f / std::sqrt(MathDot(r, r)));
    Coord3f v = MathCross(f, r);
    v = v * (1.0f / std::sqrt(MathDot(v, v)));
    const float row0[4] = {r.x, r.y, r.z, -MathDot(r, *eye)};
    const float row1[4] = {v.x, v.y, v.z, -MathDot(v, *eye)};
    const float row2[4] = {f.x, f.y, f.z, -MathDot(f, *eye)};
    GrMatrixSet(m, row0, row1, row2, GR_MATRIX_ROTATION);
}

void GrMatrixMultiply(GrMatrix* dst, const GrMatrix* a, const GrMatrix* b) {
    ASSERT(dst != a && dst != b);
    Product(dst->m, a->m, b->m);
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
    *dst = *src;
    for (int i = 0; i < 3; ++i)
        dst->m[i][3] = src->m[i][0] * t->x + src->m[i][1] * t->y + src->m[i][2] * t->z + src->m[i][3];
}

void GrMatrixPreTranslate(GrMatrix* dst, const Coord3f* t, const GrMatrix* src) {
    ASSERT(dst != src);
    *dst = *src;
    dst->m[0][3] += t->x;
    dst->m[1][3] += t->y;
    dst->m[2][3] += t->z;
}

void GrMatrixInvertRigid(GrMatrix* m) {
    ASSERTMSG(!(m->flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR)),
              "!(flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR))");
    auto& e = m->m;
    const float k = 1.0f / RowLengthSq(e[0]);
    const float t[3] = {e[0][3], e[1][3], e[2][3]};
    std::swap(e[0][1], e[1][0]);
    std::swap(e[0][2], e[2][0]);
    std::swap(e[1][2], e[2][1]);
    for (int i = 0; i < 3; ++i) {
        e[i][3] = -(e[i][0] * t[0] + e[i][1] * t[1] + e[i][2] * t[2]);
        for (int j = 0; j < 4; ++j)
            e[i][j] *= k;
    }
}

void GrMatrixInvert(GrMatrix* m) {
    auto& e = m->m;
    // Cofactors of the 3 × 3 part; the determinant expanded along column 2.
    const float c02 = e[1][0] * e[2][1] - e[1][1] * e[2][0];
    const float c12 = e[0][1] * e[2][0] - e[0][0] * e[2][1];
    const float c22 = e[0][0] * e[1][1] - e[0][1] * e[1][0];
    const float det = e[0][2] * c02 + e[1][2] * c12 + e[2][2] * c22;
    if (std::fabs(det) <= SINGULAR_DETERMINANT) {
        std::memset(e, 0, sizeof(e));
        return;
    }
    const float k = 1.0f / det;
    float inv[3][3];
    inv[0][0] = (e[1][1] * e[2][2] - e[1][2] * e[2][1]) * k;
    inv[0][1] = (e[0][2] * e[2][1] - e[0][1] * e[2][2]) * k;
    inv[0][2] = (e[0][1] * e[1][2] - e[0][2] * e[1][1]) * k;
    inv[1][0] = (e[1][2] * e[2][0] - e[1][0] * e[2][2]) * k;
    inv[1][1] = (e[0][0] * e[2][2] - e[0][2] * e[2][0]) * k;
    inv[1][2] = (e[0][2] * e[1][0] - e[0][0] * e[1][2]) * k;
    inv[2][0] = c02 * k;
    inv[2][1] = c12 * k;
    inv[2][2] = c22 * k;
    const float t[3] = {e[0][3], e[1][3], e[2][3]};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            e[i][j] = inv[i][j];
        e[i][3] = -(inv[i][0] * t[0] + inv[i][1] * t[1] + inv[i][2] * t[2]);
    }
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
    float d = RowLengthSq(m->m[0]);
    if (m->flags & GR_MATRIX_NON_UNIFORM_SCALE)
        d = std::fmax(d, std::fmax(RowLengthSq(m->m[1]), RowLengthSq(m->m[2])));
    return std::sqrt(d);
}

bool GrMatrixIsValid(const GrMatrix* m) {
    ASSERTMSG(!(m->flags & GR_MATRIX_SHEAR), "!(flags & GR_MATRIX_SHEAR)");
    for (int i = 0; i < 3; ++i) {
        if (!(RowLengthSq(m->m[i]) < INFINITY) || !(std::fabs(m->m[i][3]) < MAX_TRANSLATION))
            return false;
    }
    return true;
}
