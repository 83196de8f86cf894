#pragma once
// Curl noise for the cloud renderer: the curl of a vector field built from
// three-dimensional simplex noise (Gustavson's formulation of Perlin's
// simplex noise over Perlin's reference permutation). The curl of a field is
// free of divergence, so particles moved by it swirl without bunching up.

#include "Core/Basics/MathTypes.h"

// Simplex noise at a point, within about [-1, 1]; 0 at every corner of the skewed grid.
float CurlNoiseSimplex(float x, float y, float z);

// The fields: 0 (n, n, n); 1 (n(p), n(p + a), n(p)); 2 (n(p), n(p + a), n(p + b)).
constexpr unsigned CURL_NOISE_FIELDS = 3;
// Samples every component's absolute value.
constexpr unsigned CURL_NOISE_ABSOLUTE = 1;

// The curl of the field at the point by central differences (steps of
// 0.0001), the field scaled by scale.
void CurlNoise(Coord3f* out, const Coord3f& point, unsigned fieldIndex, unsigned flags, float scale);
