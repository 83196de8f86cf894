/*
 * Builds, combines, inverts and takes apart affine 3 × 4 and full 4 × 4 matrices. The builders
 * that take a scale turn their angles or quaternion into a plain 3 × 3 rotation and pass it to one
 * helper, which multiplies the columns by the scale and fills in the translation. Decomposition
 * runs the same path backwards: it measures and divides out the column lengths, then reads angles
 * or a quaternion from what remains. Both inversions work in double and share one determinant
 * limit, below which the result is the identity. No state is kept between calls.
 */
#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"

#include <cmath>

namespace {

// An absolute limit, so it also rejects very small scales: a uniform scale s has determinant s³,
// which falls below 1e-16 once s is under about 4.6e-6.
constexpr double SINGULAR_DETERMINANT = 1e-16;
// Compared with a squared length, so the limit on the translation itself is 1e10.
constexpr float FAR_TRANSLATION_SQUARED = 1e20f;
// Decomposition treats a pitch entry this close to ±1 as gimbal lock.
constexpr float GIMBAL_ENTRY = 0.999999f;

// Expands along the first row. The factors are widened before they are multiplied, so the
// cancelling products do not lose their low digits to float rounding.
double RotationDeterminant(const Matrix43& a) {
    const auto& m = a.m;
    return static_cast<double>(m[0][0]) * (static_cast<double>(m[1][1]) * m[2][2] - static_cast<double>(m[1][2]) * m[2][1]) -
           static_cast<double>(m[0][1]) * (static_cast<double>(m[1][0]) * m[2][2] - static_cast<double>(m[1][2]) * m[2][0]) +
           static_cast<double>(m[0][2]) * (static_cast<double>(m[1][0]) * m[2][1] - static_cast<double>(m[1][1]) * m[2][0]);
}

// False, leaving dst alone, when the rotation part is singular.
bool InvertAffine(Matrix43* dst, const Matrix43& src) {
    const double det = RotationDeterminant(src);
    if (std::fabs(det) < SINGULAR_DETERMINANT)
        return false;
    const auto& m = src.m;
    const double inv = 1.0 / det;
    double r[3][3];
    // The inverse is the transposed cofactor matrix over the determinant, so r[i][j] is built from
    // the minor that leaves out row j and column i.
    r[0][0] = (static_cast<double>(m[1][1]) * m[2][2] - static_cast<double>(m[1][2]) * m[2][1]) * inv;
    r[0][1] = (static_cast<double>(m[0][2]) * m[2][1] - static_cast<double>(m[0][1]) * m[2][2]) * inv;
    r[0][2] = (static_cast<double>(m[0][1]) * m[1][2] - static_cast<double>(m[0][2]) * m[1][1]) * inv;
    r[1][0] = (static_cast<double>(m[1][2]) * m[2][0] - static_cast<double>(m[1][0]) * m[2][2]) * inv;
    r[1][1] = (static_cast<double>(m[0][0]) * m[2][2] - static_cast<double>(m[0][2]) * m[2][0]) * inv;
    r[1][2] = (static_cast<double>(m[0][2]) * m[1][0] - static_cast<double>(m[0][0]) * m[1][2]) * inv;
    r[2][0] = (static_cast<double>(m[1][0]) * m[2][1] - static_cast<double>(m[1][1]) * m[2][0]) * inv;
    r[2][1] = (static_cast<double>(m[0][1]) * m[2][0] - static_cast<double>(m[0][0]) * m[2][1]) * inv;
    r[2][2] = (static_cast<double>(m[0][0]) * m[1][1] - static_cast<double>(m[0][1]) * m[1][0]) * inv;
    // The result is gathered in a local because dst may be src: Matrix43::Invert passes the same
    // object for both, and the translation sums still read src.
    Matrix43 out;
    for (int i = 0; i < 3; ++i) {
        double t = 0.0;
        for (int j = 0; j < 3; ++j) {
            out.m[i][j] = static_cast<float>(r[i][j]);
            // From p' = R·p + t follows p = R⁻¹·p' − R⁻¹·t, so the new translation is −R⁻¹·t. A
            // scale of 2 with translation 6 inverts to a scale of 0.5 with translation −3.
            t -= r[i][j] * m[j][3];
        }
        out.m[i][3] = static_cast<float>(t);
    }
    *dst = out;
    return true;
}

void InvertOrIdentity(Matrix43* dst, const Matrix43& src) {
    if (InvertAffine(dst, src))
        return;
    LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__, "Matrix is not invertible.");
    // Callers get no failure result here, only the log entry and a usable matrix.
    dst->SetIdentity();
}

struct Rotation {
    float r[3][3];
};

// Ry · Rx · Rz.
Rotation EulerRotation(const Coord3f& angles) {
    // Element [1][2] is −sx alone, and the rest of row 1 and of column 2 share the factor cx.
    // MathMatrixDecomposeEuler relies on exactly this layout, so a change of rotation order must
    // be made in both places.
    const float sx = std::sin(angles.x), cx = std::cos(angles.x);
    const float sy = std::sin(angles.y), cy = std::cos(angles.y);
    const float sz = std::sin(angles.z), cz = std::cos(angles.z);
    return {{{cy * cz + sx * sy * sz, sx * sy * cz - cy * sz, cx * sy},
             {cx * sz, cx * cz, -sx},
             {sx * cy * sz - sy * cz, sx * cy * cz + sy * sz, cx * cy}}};
}

// Multiplying column j by s[j] applies the scale before the rotation, along the object's own axes.
// The translation is stored as given and is not scaled.
void SetRotationScaled(Matrix43* m, const Rotation& rotation, const Coord3f& scale, const Coord3f& translation) {
    const float s[3] = {scale.x, scale.y, scale.z};
    const float t[3] = {translation.x, translation.y, translation.z};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m->m[i][j] = rotation.r[i][j] * s[j];
        m->m[i][3] = t[i];
    }
}

float ColumnLength(const Matrix43& m, int column) {
    return std::sqrt(m.m[0][column] * m.m[0][column] + m.m[1][column] * m.m[1][column] +
                     m.m[2][column] * m.m[2][column]);
}

float RowLength(const Matrix43& m, int row) {
    return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
}

}  // namespace

void Matrix43::SetIdentity() { *this = Matrix43{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}; }

// Valid means invertible by the same limit as the inversion and a translation shorter than 1e10. A
// NaN in the translation makes the last comparison false, so it counts as invalid.
bool Matrix43::IsValid() const {
    if (std::fabs(RotationDeterminant(*this)) <= SINGULAR_DETERMINANT)
        return false;
    return m[0][3] * m[0][3] + m[1][3] * m[1][3] + m[2][3] * m[2][3] < FAR_TRANSLATION_SQUARED;
}

void Matrix43::Invert() { InvertOrIdentity(this, *this); }

void Matrix44::SetIdentity() { *this = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

void MathMatrixInvert(Matrix43* dst, const Matrix43& src) { InvertOrIdentity(dst, src); }

bool MathMatrixInvert(Matrix44* dst, const Matrix44& src) {
    const auto& a = src.m;
    double inv[16];
    // Copying the source to double first keeps precision in the triple products and also lets dst
    // be the same matrix as src.
    const double m[16] = {a[0][0], a[0][1], a[0][2], a[0][3], a[1][0], a[1][1], a[1][2], a[1][3],
                          a[2][0], a[2][1], a[2][2], a[2][3], a[3][0], a[3][1], a[3][2], a[3][3]};
    // The entries of inv are cofactors already in transposed place, with inv[4 * i + j] belonging
    // to row i, column j. They are not yet divided by the determinant.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The first row of the source times the first column of the adjugate is the determinant, so no
    // further minors are needed.
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (std::fabs(det) < SINGULAR_DETERMINANT) {
        dst->SetIdentity();
        return false;
    }
    for (int i = 0; i < 16; ++i)
        dst->m[i / 4][i % 4] = static_cast<float>(inv[i] / det);
    return true;
}

void MathMatrixMultiply(Matrix43* m, const Matrix43& a, const Matrix43& b) {
    // Elements of m are written while a and b are still being read, so an alias would feed
    // finished results into later sums.
    ASSERT(m != &a);
    ASSERT(m != &b);
    // As 4 × 4 column-vector matrices the product is b · a.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The bottom row of a is implied as (0, 0, 0, 1), so only the translation column picks
            // up b's own translation. With a moving by 1 and b scaling by 2 the translation is 2 ·
            // 1 + 0 = 2, which matches 2(p + 1) = 2p + 2.
            float sum = b.m[i][0] * a.m[0][j] + b.m[i][1] * a.m[1][j] + b.m[i][2] * a.m[2][j];
            if (j == 3)
                sum += b.m[i][3];
            m->m[i][j] = sum;
        }
    }
}

void MathMatrixMultiply(Matrix44* m, const Matrix44& a, const Matrix44& b) {
    ASSERT(m != &a);
    ASSERT(m != &b);
    // With row vectors the product is a · b, the reverse of the Matrix43 form, yet in both a is
    // applied first.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m->m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
}

Coord3f MathTransformPoint(const Matrix43& m, const Coord3f& p) {
    const Coord3f v = MathTransformVector(m, p);
    return {v.x + m.m[0][3], v.y + m.m[1][3], v.z + m.m[2][3]};
}

Coord3f MathTransformVector(const Matrix43& m, const Coord3f& v) {
    return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
            m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

void MathMatrixFromEulerScale(Matrix43* m, const Coord3f& angles, float scale, const Coord3f& translation) {
    SetRotationScaled(m, EulerRotation(angles), {scale, scale, scale}, translation);
}

void MathMatrixFromEulerScale(Matrix43* m, const Coord3f& angles, const Coord3f& scale) {
    SetRotationScaled(m, EulerRotation(angles), scale, {0, 0, 0});
}

void MathMatrixFromEuler(Matrix43* m, const Coord3f& angles) {
    SetRotationScaled(m, EulerRotation(angles), {1, 1, 1}, {0, 0, 0});
}

// Only the 3 × 3 part of the intermediate matrix is used; the translation comes from the argument.
void MathMatrixFromQuaternion(Matrix43* m, const Quaternion& q, const Coord3f& scale, const Coord3f& translation) {
    Matrix43 rotation;
    MathQuaternionToMatrix(&rotation, q);
    Rotation r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.r[i][j] = rotation.m[i][j];
    SetRotationScaled(m, r, scale, translation);
}

void MathMatrixFromAxisAngle(Matrix43* m, const Coord3f& axis, float angle) {
    const double lengthSq = static_cast<double>(axis.x) * axis.x + static_cast<double>(axis.y) * axis.y +
                            static_cast<double>(axis.z) * axis.z;
    const double length = std::sqrt(lengthSq);
    // A caller that may pass a zero axis must have filled m beforehand, because nothing is written
    // on this path.
    if (length < 1e-12)
        return;
    const float x = static_cast<float>(axis.x / length);
    const float y = static_cast<float>(axis.y / length);
    const float z = static_cast<float>(axis.z / length);
    // For the z axis and an angle of π/2, s = 1 and c = 0 give the rows (0, 1, 0), (−1, 0, 0), (0,
    // 0, 1), so (1, 0, 0) goes to (0, −1, 0). EulerRotation with z = π/2 sends it to (0, 1, 0), so
    // the two must not be mixed without negating the angle.
    const float s = std::sin(angle), c = std::cos(angle), t = 1.0f - c;
    *m = Matrix43{{{t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0},
                   {t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0},
                   {t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0}}};
}

void MathMatrixFromTranslation(Matrix43* m, const Coord3f& translation) {
    m->SetIdentity();
    m->m[0][3] = translation.x;
    m->m[1][3] = translation.y;
    m->m[2][3] = translation.z;
}

// Scaling whole rows acts after the transform, on its output axes, whereas SetRotationScaled
// scales the input axes through the columns.
void MathMatrixScaleRows(Matrix43* m, const Coord3f& scale) {
    const float s[3] = {scale.x, scale.y, scale.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m->m[i][j] *= s[i];
}

// Visits only the pairs above the diagonal; running over all pairs would swap each one back. The
// translation stays as it was, so for a pure rotation this is the inverse only when the
// translation is zero.
void MathMatrixTransposeRotation(Matrix43* m) {
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            const float swap = m->m[i][j];
            m->m[i][j] = m->m[j][i];
            m->m[j][i] = swap;
        }
}

// The exact comparison accepts −0 as 0, but an element that is off by rounding, or NaN, makes the
// result false.
bool MathMatrixIsIdentity(const Matrix43& m) {
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

Coord3f MathMatrixGetRowScale(const Matrix43& m) { return {RowLength(m, 0), RowLength(m, 1), RowLength(m, 2)}; }

// Lengths are never negative, so a mirrored axis keeps its sign in the matrix: a column scaled by
// −2 gives length 2 and stays reversed. A zero column is left as it is and reports 0, which avoids
// dividing by zero.
Coord3f MathMatrixRemoveColumnScale(Matrix43* m) {
    float lengths[3];
    for (int j = 0; j < 3; ++j) {
        lengths[j] = ColumnLength(*m, j);
        if (lengths[j] > 0.0f)
            for (int i = 0; i < 3; ++i)
                m->m[i][j] /= lengths[j];
    }
    return {lengths[0], lengths[1], lengths[2]};
}

float MathMatrixOrthonormalize(Matrix43* m) {
    Coord3f rows[3];
    float total = 0.0f;
    for (int i = 0; i < 3; ++i) {
        rows[i] = {m->m[i][0], m->m[i][1], m->m[i][2]};
        // The lengths are summed before any row is changed, since afterwards they would all be
        // close to 1.
        total += RowLength(*m, i);
    }
    // Gram-Schmidt, keeping the first row's direction.
    rows[0].Normalize(0.0f);
    // Subtracting the projection is correct only because rows[0] already has unit length. What
    // remains is perpendicular to it.
    rows[1] = rows[1] - rows[0] * MathDot(rows[0], rows[1]);
    rows[1].Normalize(0.0f);
    // The cross product of two perpendicular unit rows is itself a unit vector, so it needs no
    // normalising. The old third row counts only towards the average length, and a mirrored input
    // comes out as a right-handed rotation.
    rows[2] = MathCross(rows[0], rows[1]);
    for (int i = 0; i < 3; ++i) {
        m->m[i][0] = rows[i].x;
        m->m[i][1] = rows[i].y;
        m->m[i][2] = rows[i].z;
    }
    return total / 3.0f;
}

void MathMatrixDecomposeEuler(const Matrix43& matrix, Coord3f* translation, Coord3f* angles, float* scale) {
    // The scale is divided out of a copy, which leaves the caller's matrix intact. The angles
    // below can be read only from columns of unit length.
    Matrix43 m = matrix;
    const Coord3f lengths = MathMatrixRemoveColumnScale(&m);
    *scale = (lengths.x + lengths.y + lengths.z) / 3.0f;
    *translation = {m.m[0][3], m.m[1][3], m.m[2][3]};
    const float pitchEntry = m.m[1][2];  // −sin(x)
    // Near x = ±π/2 the factor cos(x) vanishes and y and z turn about the same axis, so z is set
    // to 0 and y takes the whole turn. At x = π/2 the first row starts with cos(y − z), sin(y −
    // z), at −π/2 with cos(y + z), −sin(y + z), hence the changed sign. These branches also catch
    // entries rounded past ±1, for which asin would give NaN.
    if (pitchEntry <= -GIMBAL_ENTRY) {
        *angles = {MATH_HALF_PI, std::atan2(m.m[0][1], m.m[0][0]), 0.0f};
    } else if (pitchEntry >= GIMBAL_ENTRY) {
        *angles = {-MATH_HALF_PI, std::atan2(-m.m[0][1], m.m[0][0]), 0.0f};
    } else {
        *angles = {std::asin(-pitchEntry), std::atan2(m.m[0][2], m.m[2][2]), std::atan2(m.m[1][0], m.m[1][1])};
    }
}

// Gives the same parts that MathMatrixFromQuaternion takes. The column scale has to be removed
// before the quaternion is read, because a scaled matrix is not a rotation.
void MathMatrixDecompose(const Matrix43& matrix, Coord3f* scale, Coord3f* translation, Quaternion* rotation) {
    Matrix43 m = matrix;
    *scale = MathMatrixRemoveColumnScale(&m);
    *translation = {m.m[0][3], m.m[1][3], m.m[2][3]};
    *rotation = MathQuaternionFromMatrix(m);
}
