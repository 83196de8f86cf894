/*
 * Adds one triangle's normal, or its tangent and bitangent, onto the running sums of its three
 * vertices, in a scalar and an SSE form of each. All four routines take the edges e1 and e2 from
 * the first corner and add the same vector at i0, i1 and i2. The tangent pair first turns the
 * texture coordinates into deltas and returns early when their determinant is too small. Nothing
 * is kept between calls, so the output arrays must hold zeros or earlier sums before the first
 * triangle.
 */
#include "Services/Mesh/MeshAccumulate.h"

#include <xmmintrin.h>

#include <cmath>
#include <initializer_list>

namespace {

// The 32-bit float nearest to 10^-6.
constexpr float DETERMINANT_GUARD = 1e-6f;

struct Vec3 {
    float x, y, z;
};

inline Vec3 Load(const float* a, uint32_t i) { return {a[3 * i], a[3 * i + 1], a[3 * i + 2]}; }
inline Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline void AddTo(float* a, uint32_t i, Vec3 v) {
    a[3 * i] += v.x;
    a[3 * i + 1] += v.y;
    a[3 * i + 2] += v.z;
}

// Three floats into lanes 0 to 2 without reading past them.
inline __m128 Load3(const float* a, uint32_t i) {
    const float* p = a + 3 * static_cast<size_t>(i);
    const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
    // The single-float load clears its upper lanes, so lane 3 ends up zero and stays zero through
    // the arithmetic below.
    return _mm_movelh_ps(xy, _mm_load_ss(p + 2));
}

inline void Add3(float* a, uint32_t i, __m128 v) {
    float* p = a + 3 * static_cast<size_t>(i);
    const __m128 sum = _mm_add_ps(Load3(a, i), v);
    // The sum goes back as two floats and then one, because a four-lane store would also write the
    // x of the next vertex.
    _mm_storel_pi(reinterpret_cast<__m64*>(p), sum);
    _mm_store_ss(p + 2, _mm_movehl_ps(sum, sum));
}

// (y, z, x) of each vector.
inline __m128 Yzx(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 2, 1)); }

inline __m128 Cross(__m128 a, __m128 b) {
    // The subtraction yields the cross product in the order (z, x, y), and the outer rotation puts
    // it right. For a = (1, 0, 0) and b = (0, 1, 0) it gives (1, 0, 0), rotated to (0, 0, 1).
    return Yzx(_mm_sub_ps(_mm_mul_ps(a, Yzx(b)), _mm_mul_ps(Yzx(a), b)));
}

struct UvDeltas {
    float du1, dv1, du2, dv2;
    // Signed, and twice the triangle's area in texture space: deltas (1, 0) and (0, 1) give 1, the
    // same two swapped give -1.
    float Determinant() const { return du1 * dv2 - du2 * dv1; }
};

UvDeltas Deltas(uint32_t i0, uint32_t i1, uint32_t i2, unsigned uvStride, const float* uv) {
    const float* c0 = uv + 2 * static_cast<size_t>(i0) * uvStride;
    const float* c1 = uv + 2 * static_cast<size_t>(i1) * uvStride;
    const float* c2 = uv + 2 * static_cast<size_t>(i2) * uvStride;
    return {c1[0] - c0[0], c1[1] - c0[1], c2[0] - c0[0], c2[1] - c0[1]};
}

}  // namespace

void MeshAccumulateTriangleNormal(uint32_t i0, uint32_t i1, uint32_t i2, const float* positions, float* normals) {
    const Vec3 p0 = Load(positions, i0);
    const Vec3 e1 = Sub(Load(positions, i1), p0), e2 = Sub(Load(positions, i2), p0);
    // Its length is twice the triangle's area, and swapping i1 and i2 flips its sign. Two equal
    // indices make the edges zero or parallel, so the triangle adds nothing.
    const Vec3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    AddTo(normals, i0, n);
    AddTo(normals, i1, n);
    AddTo(normals, i2, n);
}

void MeshAccumulateTriangleNormalSimd(uint32_t i0, uint32_t i1, uint32_t i2, const float* positions,
                                      float* normals) {
    const __m128 p0 = Load3(positions, i0);
    const __m128 n = Cross(_mm_sub_ps(Load3(positions, i1), p0), _mm_sub_ps(Load3(positions, i2), p0));
    Add3(normals, i0, n);
    Add3(normals, i1, n);
    Add3(normals, i2, n);
}

void MeshAccumulateTriangleTangents(uint32_t i0, uint32_t i1, uint32_t i2, const float* positions, unsigned uvStride,
                                    const float* coordinates, float* tangents, float* bitangents) {
    const UvDeltas t = Deltas(i0, i1, i2, uvStride, coordinates);
    const float d = t.Determinant();
    if (std::fabs(d) < MESH_DEGENERATE_UV_AREA)
        return;
    const float guarded = d + DETERMINANT_GUARD;
    const Vec3 p0 = Load(positions, i0);
    const Vec3 e1 = Sub(Load(positions, i1), p0), e2 = Sub(Load(positions, i2), p0);
    const Vec3 tangent{(t.dv2 * e1.x - t.dv1 * e2.x) / guarded, (t.dv2 * e1.y - t.dv1 * e2.y) / guarded,
                       (t.dv2 * e1.z - t.dv1 * e2.z) / guarded};
    const Vec3 bitangent{(t.du1 * e2.x - t.du2 * e1.x) / guarded, (t.du1 * e2.y - t.du2 * e1.y) / guarded,
                         (t.du1 * e2.z - t.du2 * e1.z) / guarded};
    for (uint32_t i : {i0, i1, i2}) {
        AddTo(tangents, i, tangent);
        AddTo(bitangents, i, bitangent);
    }
}

void MeshAccumulateTriangleTangentsSimd(uint32_t i0, uint32_t i1, uint32_t i2, const float* positions,
                                        unsigned uvStride, const float* coordinates, float* tangents,
                                        float* bitangents) {
    const UvDeltas t = Deltas(i0, i1, i2, uvStride, coordinates);
    const float d = t.Determinant();
    if (std::fabs(d) < MESH_DEGENERATE_UV_AREA)
        return;
    const __m128 p0 = Load3(positions, i0);
    const __m128 e1 = _mm_sub_ps(Load3(positions, i1), p0), e2 = _mm_sub_ps(Load3(positions, i2), p0);
    // Divides by the bare determinant, so the results differ slightly from the scalar form: at d =
    // 0.001 the scalar divisor is 0.001001, about 0.1 % more.
    const __m128 determinant = _mm_set1_ps(d);
    const __m128 tangent =
        _mm_div_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(t.dv2), e1), _mm_mul_ps(_mm_set1_ps(t.dv1), e2)), determinant);
    const __m128 bitangent =
        _mm_div_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(t.du1), e2), _mm_mul_ps(_mm_set1_ps(t.du2), e1)), determinant);
    for (uint32_t i : {i0, i1, i2}) {
        Add3(tangents, i, tangent);
        Add3(bitangents, i, bitangent);
    }
}
