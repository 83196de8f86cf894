#pragma once
// One triangle's contribution to per-vertex normals, tangents and
// bitangents. Callers run a routine for every triangle of an indexed mesh and
// normalise the sums afterwards; contributions are not normalised, so larger
// triangles weigh more. Vectors are packed 3-float arrays indexed by vertex;
// the coordinate pair of vertex i is pair i × uvStride of its array. Indices
// and strides are the caller's to keep in range.
//
// A triangle whose texture coordinates span (almost) no area has no defined
// tangent: it adds nothing, rather than vectors scaled by a near-zero
// determinant.

#include <cstdint>

// Below this |du1·dv2 − du2·dv1| a triangle adds no tangent or bitangent.
constexpr float MESH_DEGENERATE_UV_AREA = 1e-6f;

// Adds (P1 − P0) × (P2 − P0) to the normals of i0, i1 and i2.
void MeshAccumulateTriangleNormal(uint32_t i0, uint32_t i1, uint32_t i2, const float* positions, float* normals);
void MeshAccumulateTriangleNormalSimd(uint32_t i0, uint32_t i1, uint32_t i2, const float* positions,
                                      float* normals);

// T = (dv2·e1 − dv1·e2) / d and B = (du1·e2 − du2·e1) / d, with the
// determinant d guarded by + 1e-6 in the scalar form.
void MeshAccumulateTriangleTangents(uint32_t i0, uint32_t i1, uint32_t i2, const float* positions, unsigned uvStride,
                                    const float* coordinates, float* tangents, float* bitangents);
void MeshAccumulateTriangleTangentsSimd(uint32_t i0, uint32_t i1, uint32_t i2, const float* positions,
                                        unsigned uvStride, const float* coordinates, float* tangents,
                                        float* bitangents);
