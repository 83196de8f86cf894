#pragma once
// The three current transforms of the graphics layer (projection, view,
// world), each a stack of GrMatrix slots used like a fixed-function matrix
// stack, on the frame-building thread only.
//
// Slots: 96 per stack, shared by all of its 30 push levels; slot 0 is the
// identity. A load writes the slot right above the one its push level began
// with; every multiply takes a fresh slot (current × operand: the operand
// acts on points first); a translate works in place once its level has a
// slot of its own; a pop returns to the slot its level began with.
//
// The projection stack also keeps, level for level and slot for slot, the
// inverse of each matrix, and a stack of depth ranges (near, far): a
// perspective projection stores its x, y and w rows only and gets its depth
// row when a 4 × 4 is built. Every change of the projection or the view
// drops the cached frustum object (GrFrustum.h), loads included; a load of
// the projection also sets its kept inverse (a general inverse).

#include <cstdint>

#include "Engine/Gr/GrMatrix.h"

enum : uint32_t {
    GR_TRANSFORM_PROJECTION = 0,
    GR_TRANSFORM_VIEW = 1,
    GR_TRANSFORM_WORLD = 2,
    GR_TRANSFORMS = 3,
};

enum EGrPerspectiveType : uint32_t {
    GR_PERSPECTIVE_DIAGONAL = 0,  // the field of view spans the diagonal (aspect capped at 16:9)
    GR_PERSPECTIVE_HORIZONTAL = 1,
    GR_PERSPECTIVE_VERTICAL = 2,
};

// The depth range of a projection loaded as identity: 2^-10 to 1.
constexpr float GR_TRANS_DEFAULT_NEAR = 0.0009765625f;

// Module users (cameras hold one); the first puts the default depth range
// in place, the last empties the frustum cache.
void GrTransAddRef();
void GrTransRelease();

void GrTransPush(uint32_t transform);
void GrTransPop(uint32_t transform, uint32_t popCount);

void GrTransLoadIdentity(uint32_t transform);
void GrTransLoadMatrix(uint32_t transform, const GrMatrix* matrix);
// Flags classified from the rows (GrMatrixSetRows).
void GrTransLoadRows(uint32_t transform, const float row0[4], const float row1[4], const float row2[4]);
void GrTransLoadMatrix43(uint32_t transform, const Matrix43* matrix);

void GrTransTranslate(uint32_t transform, const Coord3f* offset);
// About a unit axis (squared length within 0.02 of 1), radians.
void GrTransRotate(uint32_t transform, const Coord3f* axis, float angle);
void GrTransScale(uint32_t transform, const Coord3f* scale);
void GrTransScaleUniform(uint32_t transform, float scale);
// diag(scale) with a translation; on the projection it remaps the depth range.
void GrTransScaleTranslate(uint32_t transform, const Coord3f* scale, const Coord3f* offset);
// scale · Ry(angles.y) · Rx(angles.x) · Rz(angles.z), then the translation.
void GrTransEuler(uint32_t transform, const Coord3f* translation, const Coord3f* angles, float scale);
void GrTransQuaternion(uint32_t transform, const Coord3f* translation, const Quaternion* rotation, float scale);
// Rows right, up, forward; up of unit length (within 0.01).
void GrTransLookAt(uint32_t transform, const Coord3f* eye, const Coord3f* target, const Coord3f* up);
// rect = (x0, y0, x1, y1), mapped to −1..+1; depth z/far.
void GrTransOrtho(uint32_t transform, const float rect[4], float nearDist, float farDist);
// rect is the cross-section at view depth far.
void GrTransFrustumEx(uint32_t transform, const float rect[4], float nearDist, float farDist, uint32_t flags);
void GrTransFrustum(uint32_t transform, const float rect[4], float nearDist, float farDist);
void GrTransFrustumInfinite(uint32_t transform, const float rect[4], float nearDist, float farDist);
// fov in radians of the given kind; aspect from the device's render target.
void GrTransPerspectiveRect(uint32_t transform, const float rect[4], float fov, float nearDist, float farDist,
                            EGrPerspectiveType type);
// The same at an aspect (width / height) of the caller's: a projection made
// between frames, for a target other than the one bound.
void GrTransPerspectiveRectAt(uint32_t transform, const float rect[4], float fov, float nearDist, float farDist,
                              EGrPerspectiveType type, float aspect);
void GrTransPerspective(uint32_t transform, float fov, float nearDist, float farDist, EGrPerspectiveType type);

// The current matrix (valid until its slot is rewritten).
const GrMatrix* GrTransGetMatrix(uint32_t transform);
void GrTransGetRows(uint32_t transform, float x[4], float y[4], float z[4]);
// Row-vector 4 × 4s: the transposed view and the projection with the
// current depth range.
void GrTransGetMatrices44(float view44[16], float projection44[16]);
// The 4 × 4 of a perspective projection (the caller tests the orthographic
// flag): depth 0 at near and 1 at far, or 1 − 2·near/z with the infinite
// flag unless generalDepth.
void GrTransBuildProjection44(const GrMatrix* projection, const float depthRange[2], float out[16],
                              bool generalDepth);
// In place; inverse uses the kept inverse for the projection.
void GrTransTransformPoints(uint32_t transform, bool inverse, uint32_t count, Coord3f* points);
// Homogeneous points times the current projection 4 × 4 (row vectors).
void GrTransProjectPoints(uint32_t count, float (*points)[4]);
// The world point under normalised screen (x, y) on the far or near plane.
void GrTransUnproject(Coord3f* out, bool onFarPlane, float x, float y);
float GrTransConvertFov(EGrPerspectiveType from, EGrPerspectiveType to, float fov, float aspect);
// Uninitialised room for count matrices in "Gr Model"; free with MemFree.
Matrix43* GrTransAllocMatrices(uint32_t count);

// Scales to unit length by the reciprocal square root with one Newton step;
// below a squared length of 1e-12 the vector becomes zero and the answer is
// false.
bool MathNormalizeInPlace(Coord3f* v);
// normalise((c − b) × (a − b)), or zero.
void MathPlaneNormal(Coord3f* out, const Coord3f* a, const Coord3f* b, const Coord3f* c);

// Internal to the transform and frustum modules: the top of the depth-range
// stack and the kept inverse's current matrix.
const float* IGrTransGetDepthRange();
const GrMatrix* IGrTransGetInverseProjection();
// The row-vector 4 × 4 of an affine matrix (last column 0, 0, 0, 1), and
// of any projection (orthographic or perspective) with a depth range.
void IGrMatrixTransposed44(const GrMatrix& m, float out[16]);
void IGrTransProjection44(const GrMatrix& projection, const float depthRange[2], float out[16], bool generalDepth);
