#pragma once
// The sea's wave model: a 64 x 64 spectrum built from the wind, advanced in
// time and turned into heights and horizontal displacements by inverse
// transforms; the surface mesh that follows the camera and the work that
// fills its vertices. These are the kernels the water's jobs run (Water.h
// cuts them into jobs); each works on whole rows and touches only what it is
// handed, so that jobs on different rows can run at once.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

inline constexpr unsigned WATER_N = 64;
inline constexpr unsigned WATER_CELLS = WATER_N * WATER_N;
inline constexpr float WATER_CELL = 96.0f;          // world units between grid vertices
inline constexpr float WATER_HALF_GRID = 3072.0f;   // half the animated grid's side
inline constexpr float WATER_HALF_RING = 33941.0f;  // half the outer ring's side
inline constexpr unsigned WATER_VERTEX_COUNT = WATER_N * (WATER_N + 4) - 4;       // 4,348
inline constexpr unsigned WATER_INDEX_COUNT = 6 * (WATER_N - 1) * (WATER_N + 3);  // 25,326
inline constexpr unsigned WATER_RING_FIRST = WATER_CELLS;
inline constexpr unsigned WATER_TWIDDLES = 32;

struct WaterComplex {
    float re, im;
};
// One buffer of the model: 64 x 64 complex values, row-major (32,768 bytes).
inline constexpr unsigned WATER_BUFFER_BYTES = WATER_CELLS * sizeof(WaterComplex);
static_assert(WATER_BUFFER_BYTES == 32768);

// The mesh's vertex (28 bytes): position, a normal that is a sum of unit
// normals (not normalised), and a colour whose alpha carries how much the
// waves are damped there (0xAARRGGBB, red, green and blue 0).
struct WaterVertex {
    float position[3];
    float normal[3];
    uint32_t colour;
};
static_assert(sizeof(WaterVertex) == 28);

// W^m = (cos(m pi/32), sin(m pi/32)) at m - 1 for m = 1..32, by repeated
// rotation in single precision.
void WaterFillTwiddles(WaterComplex table[WATER_TWIDDLES]);
// The grid's edge window: 0 at the two outer entries of each side, rising
// to nearly 1 in the middle.
void WaterFillEdgeWindow(float window[WATER_N]);

// The initial spectrum from the amplitude and the wind (a world vector); the
// random draws start from a fixed seed, so equal inputs give equal bytes on
// any thread.
void WaterSpectrum(WaterComplex* h0, float amplitude, const float wind[2]);
// Rows [first, first + count) of rows 0..32 of the spectrum at a time, with
// the mirrored rows filled by conjugate symmetry; dx and dy are the
// spectrum's choppy displacements.
void WaterEvolveRows(const WaterComplex* h0, WaterComplex* h, WaterComplex* dx, WaterComplex* dy, float time,
                     unsigned first, unsigned count);
// In-place two-dimensional inverse transform without scaling: every row,
// then every column, radix 2 with the table's twiddles.
void WaterInverseTransform(WaterComplex* buffer, const WaterComplex twiddles[WATER_TWIDDLES]);
// Multiplies rows [first, first + count) by factor x (-1)^(row + column).
void WaterSignRows(WaterComplex* buffer, float factor, unsigned first, unsigned count);
// out = next x weight + previous x (1 - weight) over a whole buffer.
void WaterBlend(WaterComplex* out, const WaterComplex* previous, const WaterComplex* next, float weight);

// What the vertex work reads besides the three fields.
struct WaterGridPlacement {
    int32_t ox, oy;  // the field's origin cell (>= 0), anchoring the waves to the world
    float centre[2];
};
// Grid vertices of rows [first, first + count): positions and colours from
// the fields, the depth attenuation grid and the edge window.
void WaterVertexRows(WaterVertex* vertices, const WaterComplex* h, const WaterComplex* dx, const WaterComplex* dy,
                     const float* attenuation, const float* window, const WaterGridPlacement& placement,
                     unsigned first, unsigned count);
// The 252 ring vertices around the view position: flat, normal (0, 0, -3).
void WaterRingVertices(WaterVertex* vertices, float viewX, float viewY);

// The triangles around each grid vertex, taken from the index list once.
struct WaterAdjacency {
    static constexpr unsigned MAX = 8;
    uint8_t count[WATER_CELLS];
    uint16_t other[WATER_CELLS][MAX][2];  // the triangle's other two corners, in winding order
};
void WaterBuildAdjacency(const uint16_t* indices, WaterAdjacency* adjacency);
// Normals of grid rows [first, first + count): the sum of the unit normals
// of the triangles around each vertex, facing up (z < 0).
void WaterNormalRows(WaterVertex* vertices, const WaterAdjacency& adjacency, unsigned first, unsigned count);

// The mesh's positions (an inner 64 x 64 grid over +-3072, a ring over
// +-33941) and its 25,326 indices.
void WaterBuildMesh(float (*positions)[3], uint16_t* indices);

// The height at grid column c, row r as the vertices place it: the field
// damped by the attenuation and the window (world z, negative is up).
float WaterGridHeight(const WaterComplex* h, const float* attenuation, const float* window, int32_t ox, int32_t oy,
                      unsigned c, unsigned r);
// 8-bit heights of a field's real parts, spread over its range.
void WaterHeightBytes(const WaterComplex* h, uint8_t* bytes);

// x clamped to 0..1, NaN giving 0.
inline float WaterSaturate(float x) { return !(x > 0.0f) ? 0.0f : (x < 1.0f ? x : 1.0f); }
