#pragma once
// Easing curves, vectors, segments and intersections, planes, matrices,
// Euler angles, quaternions and packed normals. Single precision unless a
// step says it uses double; degenerate input gives the zero vector, identity
// or "no intersection" instead of a division by a tiny length.
//
// Conventions: Matrix43 maps column vectors (see MathTypes.h). Rotation
// angles (x, y, z) in radians build the rotation Ry · Rx · Rz, which is the
// quaternion qy ⊗ qx ⊗ qz; x is the pitch.

#include "Core/Basics/MathTypes.h"

// --- Scalars and curves -----------------------------------------------------

constexpr unsigned MATH_CURVES = 18;
constexpr float MATH_PI = 3.14159265358979f;
constexpr float MATH_HALF_PI = 1.5707964f;

// The easing curve of the given kind (0 to 17) at x in [0, 1].
float MathCurveEvaluate(unsigned kind, float x);
// 0 below lo, 1 at or above hi, else 3t² − 2t³ of t = (x − lo)/(hi − lo).
float MathSmoothStep(float x, float lo, float hi);
// The cubic Bézier (0, 0, 1, 1): 3(1 − x)x² + x³.
float MathBezierEase(float x);
// log(x) / log(base) in double.
float MathLog(float x, float base);
bool MathEquals(float a, float b, float epsilon);
// The processor's reciprocal estimate refined by one Newton step.
float MathReciprocal(float x);
// The reciprocal square-root estimate refined by one Newton step.
float MathReciprocalSqrt(float x);
float MathAcosClamped(float x);
float MathAsinClamped(float x);

// --- Vectors ----------------------------------------------------------------

inline Coord2f operator+(const Coord2f& a, const Coord2f& b) { return {a.x + b.x, a.y + b.y}; }
inline Coord2f operator-(const Coord2f& a, const Coord2f& b) { return {a.x - b.x, a.y - b.y}; }
inline Coord2f operator*(const Coord2f& a, float s) { return {a.x * s, a.y * s}; }
inline Coord3f operator+(const Coord3f& a, const Coord3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Coord3f operator-(const Coord3f& a, const Coord3f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Coord3f operator*(const Coord3f& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float MathDot(const Coord2f& a, const Coord2f& b) { return a.x * b.x + a.y * b.y; }
inline float MathDot(const Coord3f& a, const Coord3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float MathDot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// The z of the 3D cross product of (a, 0) and (b, 0).
inline float MathCross(const Coord2f& a, const Coord2f& b) { return a.x * b.y - a.y * b.x; }
inline Coord3f MathCross(const Coord3f& a, const Coord3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Safe when out is a or b.
inline void MathCross3(const float a[3], const float b[3], float out[3]) {
    const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// dst = src / |src|, or zero (and false) when |src| < minLength.
bool MathNormalize(Coord2f* dst, const Coord2f& src, float minLength);
bool MathNormalize(Coord3f* dst, const Coord3f& src, float minLength);

// The signed angle from a to b about the unit axis, after removing their
// components along it; 0 when either remainder is shorter than 1e-6.
float MathAngleBetween(const Coord3f& a, const Coord3f& b, const Coord3f& axis);
// The rotation that turns a into b: unit axis and angle in [0, π].
void MathAxisAngleBetween(const Coord3f& a, const Coord3f& b, Coord3f* axisOut, float* angleOut);

// --- Segments and intersections ---------------------------------------------

Coord2f MathClosestPointOnSegment(const Coord2f& p, const Coord2f& a, const Coord2f& b);
Coord3f MathClosestPointOnSegment(const Coord3f& p, const Coord3f& a, const Coord3f& b);
// Squared distance from p to the segment ab; *t (optional) gets the clamped
// parameter in [0, 1].
float MathDistanceSqPointSegment(const Coord2f& p, const Coord2f& a, const Coord2f& b, float* t = nullptr);
float MathDistanceSqPointSegment(const Coord3f& p, const Coord3f& a, const Coord3f& b, float* t = nullptr);
// Squared distance from p to the infinite line through a and b.
float MathDistanceSqPointLine(const Coord2f& p, const Coord2f& a, const Coord2f& b);

// Whether segments a0a1 and b0b1 cross (parallel segments never do); the
// second form also gives both parameters in [0, 1].
bool MathSegmentsIntersect(const Coord2f& a0, const Coord2f& a1, const Coord2f& b0, const Coord2f& b1);
bool MathSegmentsIntersect(const Coord2f& a0, const Coord2f& a1, const Coord2f& b0, const Coord2f& b1, float* ta,
                           float* tb);
// Parameters of the crossing of lines p0 + t0·d0 and p1 + t1·d1; false when parallel.
bool MathLineLineParams(const Coord2f& p0, const Coord2f& d0, const Coord2f& p1, const Coord2f& d1, float* t0,
                        float* t1);
// Parameters of the closest points of two 3D lines; false when
// |d0 × d1|² < 1e-6.
bool MathLineLineClosest(const Coord3f& p0, const Coord3f& d0, const Coord3f& p1, const Coord3f& d1, float* t0,
                         float* t1);
// Ray origin + t·dir against a circle; a zero direction never hits.
bool MathRayCircleTest(const Coord2f& origin, const Coord2f& dir, const Coord2f& centre, float radius);
bool MathRayCircle(const Coord2f& origin, const Coord2f& dir, const Coord2f& centre, float radius, float* t0,
                   float* t1);
// false when |n · dir| <= 0.01, else t = −(n · origin + d)/(n · dir).
bool MathRayPlane(const Coord3f& origin, const Coord3f& dir, const Plane& plane, float* t);
// n = normalised (c − a) × (b − a), d = −n · a.
Plane MathPlaneFromPoints(const Coord3f& a, const Coord3f& b, const Coord3f& c);
// The smallest sphere that holds both spheres.
void MathSphereUnion(const Coord3f& centreA, float radiusA, const Coord3f& centreB, float radiusB,
                     Coord3f* centreOut, float* radiusOut);

// --- Matrices ---------------------------------------------------------------

// m = a then b: m(p) = b(a(p)). m may alias neither input.
void MathMatrixMultiply(Matrix43* m, const Matrix43& a, const Matrix43& b);
// m = a × b of row-vector matrices: a applied first, then b.
void MathMatrixMultiply(Matrix44* m, const Matrix44& a, const Matrix44& b);
// dst = inverse of src; singular input is logged and gives identity.
void MathMatrixInvert(Matrix43* dst, const Matrix43& src);
// False (and identity) for a singular matrix.
bool MathMatrixInvert(Matrix44* dst, const Matrix44& src);

Coord3f MathTransformPoint(const Matrix43& m, const Coord3f& p);
Coord3f MathTransformVector(const Matrix43& m, const Coord3f& v);

// Rotation of the angles times a uniform scale, with a translation.
void MathMatrixFromEulerScale(Matrix43* m, const Coord3f& angles, float scale, const Coord3f& translation);
// Rotation of the angles after a per-axis scale; no translation.
void MathMatrixFromEulerScale(Matrix43* m, const Coord3f& angles, const Coord3f& scale);
void MathMatrixFromEuler(Matrix43* m, const Coord3f& angles);
// The rotation of q after a per-axis scale, with a translation.
void MathMatrixFromQuaternion(Matrix43* m, const Quaternion& q, const Coord3f& scale, const Coord3f& translation);
// Rotation only: rows that turn a vector by −angle about the axis (the
// transpose of the right-handed rotation). The axis is normalised in
// double; below 1e-12 the matrix is left unchanged.
void MathMatrixFromAxisAngle(Matrix43* m, const Coord3f& axis, float angle);
void MathMatrixFromTranslation(Matrix43* m, const Coord3f& translation);
// Row i (translation included) times scale[i].
void MathMatrixScaleRows(Matrix43* m, const Coord3f& scale);
void MathMatrixTransposeRotation(Matrix43* m);
// The lengths of the three rotation rows.
Coord3f MathMatrixGetRowScale(const Matrix43& m);
// Exactly the identity, element by element.
bool MathMatrixIsIdentity(const Matrix43& m);
// Divides each rotation column by its length and gives the lengths.
Coord3f MathMatrixRemoveColumnScale(Matrix43* m);
// Makes the rotation rows orthonormal; gives their average length.
float MathMatrixOrthonormalize(Matrix43* m);
// Translation, rotation angles and the mean of the three axis lengths.
void MathMatrixDecomposeEuler(const Matrix43& m, Coord3f* translation, Coord3f* angles, float* scale);
// Per-axis scale (column lengths), translation and a unit quaternion.
void MathMatrixDecompose(const Matrix43& m, Coord3f* scale, Coord3f* translation, Quaternion* rotation);

// --- Quaternions ------------------------------------------------------------

// Identity when the axis is shorter than 1e-7.
Quaternion MathQuaternionFromAxisAngle(const Coord3f& axis, float angle);
Quaternion MathQuaternionFromEuler(const Coord3f& angles);
// The rotation that turns a into b (identity for a degenerate axis).
Quaternion MathQuaternionBetween(const Coord3f& a, const Coord3f& b);
Quaternion MathQuaternionFromMatrix(const Matrix43& m);
// The rotation part of m; translation 0.
void MathQuaternionToMatrix(Matrix43* m, const Quaternion& q);
// Pitch ±π/2 when the test value w·x − y·z reaches ±0.5.
Coord3f MathQuaternionToEuler(const Quaternion& q);
// Angle in (−π, π]; axis (1, 0, 0) when the sine is below 1e-5.
void MathQuaternionToAxisAngle(const Quaternion& q, Coord3f* axis, float* angle);
// Hamilton product a ⊗ b (b applied first).
Quaternion MathQuaternionMultiply(const Quaternion& a, const Quaternion& b);
// Normalised linear blend on the shorter arc.
Quaternion MathQuaternionNlerp(const Quaternion& a, const Quaternion& b, float t);
// Spherical blend on the shorter arc; nearly equal rotations blend linearly.
Quaternion MathQuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);

// --- Half floats -------------------------------------------------------------

// The extended-range half: IEEE 754 binary16 bits whose exponent 31 is read
// as an ordinary exponent (no infinities or NaNs; the largest value is
// 131008). Compressed vertex positions and packed group boxes use it.
float MathHalfToFloat(uint16_t half);
// Rounds to nearest, ties to even; a magnitude whose float bits pass
// 0x47FFEFFF (infinities and NaNs included) saturates to 0x7FFF, sign kept.
// Subnormal results are formed by one shift of the mantissa, as the
// packed data have always been written.
uint16_t MathFloatToHalf(float value);
// Three extended-range halves at byte offsets 0, 2 and 4 (x, y, z); the
// bytes need no alignment.
Coord3f Coord3fFromHalves(const void* halves);
void Coord3fToHalves(void* halves, const Coord3f& v);

// IEEE 754 binary16: exponent 31 is infinity or NaN. Encoding rounds to
// nearest, ties to even; overflow gives infinity, NaN stays NaN (its top
// mantissa bits kept, never all clear). Decoding is exact.
float MathHalfIeeeToFloat(uint16_t half);
uint16_t MathFloatToHalfIeee(float value);

// --- Packed normals ---------------------------------------------------------

// Components in [−1, 1] (not clamped) to 8 bits each: x in bits 16–23, y
// 8–15, z 0–7, so the word reads like a colour; each byte b unpacks to
// b × 0.00784313 − 1 (a byte of 255 gives 0.9999982), not renormalised.
uint32_t MathPackNormal888(const Coord3f& v);
Coord3f MathUnpackNormal888(uint32_t packed);
// Components clamped to [−1, 1] (a NaN becomes −1): x × 1023 and y × 1023
// truncated into 11-bit two's-complement fields at bits 0–10 and 11–21,
// z × 511 into a 10-bit field at bits 22–31. Unpacking sign-extends the
// fields and divides by 1023, 1023 and 511. Components in [0, 1] give the
// plain unsigned fields.
uint32_t MathPackNormal11_11_10(const Coord3f& v);
Coord3f MathUnpackNormal11_11_10(uint32_t packed);
