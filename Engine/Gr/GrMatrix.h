#pragma once
// The affine matrix the transform stacks, frustum objects, geometry and
// models pass around: a Matrix43 (column vectors, translation in the fourth
// column, implied fourth row 0 0 0 1) with a flags word that records what
// kind of transform it is, so rigid and uniformly scaled matrices take the
// cheap paths. Flags are a conservative summary: a product carries the or
// of its factors' flags; only GrMatrixSetRows classifies elements.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

enum : uint32_t {
    GR_MATRIX_ROTATION = 0x1,           // some off-diagonal 3 × 3 element is not 0
    GR_MATRIX_SCALE = 0x2,              // some row is not of unit length
    GR_MATRIX_NON_UNIFORM_SCALE = 0x4,  // the rows' scales differ
    GR_MATRIX_SHEAR = 0x8,              // not a scaled rotation (off-centre projections)
    GR_MATRIX_ORTHOGRAPHIC = 0x10,      // projection stack only
    GR_MATRIX_INFINITE_FAR = 0x20,      // projection stack only
};

struct GrMatrix : Matrix43 {
    uint32_t flags;
};
static_assert(sizeof(GrMatrix) == 52);

void GrMatrixSetIdentity(GrMatrix* m);
void GrMatrixSet(GrMatrix* m, const float row0[4], const float row1[4], const float row2[4], uint32_t flags);
// Copies the rows and classifies them: rotation when an off-diagonal element
// is not 0; scale when a row's squared length is off 1 by more than 0.01;
// non-uniform when, besides, the squared lengths differ by more than 1 %
// (never when the first is 0.01 or less).
void GrMatrixSetRows(GrMatrix* m, const float row0[4], const float row1[4], const float row2[4]);
// A view from an eye along dir (used as given) with an up hint; rows right,
// up, forward; flags GR_MATRIX_ROTATION.
void GrMatrixSetLookDir(GrMatrix* m, const Coord3f* eye, const Coord3f* dir, const Coord3f* up);

// Products; dst is neither source.
// dst = a × b (b acts on points first).
void GrMatrixMultiply(GrMatrix* dst, const GrMatrix* a, const GrMatrix* b);
// dst = src × R.
void GrMatrixMultiplyRows(GrMatrix* dst, const GrMatrix* src, const float row0[4], const float row1[4],
                          const float row2[4], uint32_t flags);
// dst = R × src.
void GrMatrixPreMultiplyRows(GrMatrix* dst, const float row0[4], const float row1[4], const float row2[4],
                             uint32_t flags, const GrMatrix* src);
// dst = src × T(t).
void GrMatrixTranslate(GrMatrix* dst, const GrMatrix* src, const Coord3f* t);
// dst = T(t) × src.
void GrMatrixPreTranslate(GrMatrix* dst, const Coord3f* t, const GrMatrix* src);

// In place; asserts the matrix has neither non-uniform scale nor shear. The
// scale is taken from row 0.
void GrMatrixInvertRigid(GrMatrix* m);
// In place, by cofactors. A matrix with |determinant| <= 1e-8 becomes all
// zero; a mirror (negative determinant) inverts like any other.
void GrMatrixInvert(GrMatrix* m);
void GrMatrixInverseTransformPoint(const GrMatrix* m, Coord3f* out, float x, float y, float z);
void GrMatrixInverseTransformVector(const GrMatrix* m, Coord3f* out, float x, float y, float z);
// The largest row length (1 when GR_MATRIX_SCALE is clear).
float GrMatrixGetMaxScale(const GrMatrix* m);
// Rows of finite length and a translation below 1000000 on each axis;
// asserts no shear.
bool GrMatrixIsValid(const GrMatrix* m);
// The same test of three rows, with every row tested (no early exit): for
// the models' transforms, checked by the thousand each frame.
bool GrMatrixRowsAreValid(const float (&rows)[3][4]);
