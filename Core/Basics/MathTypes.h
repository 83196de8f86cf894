#pragma once
// The shared geometric value types. Plain aggregates with fixed layouts:
// files and messages carry them as they stand.

#include <cstdint>

struct Coord2i {
    int32_t x, y;
};

struct Coord2u {
    uint32_t x, y;
};

struct Coord2f {
    float x, y;

    // Scales to unit length; below minLength the vector becomes zero and the
    // answer is false. The length is summed and rooted in double.
    bool Normalize(float minLength);
    // As Normalize; also gives the length before scaling (0 when too short).
    bool Normalize(float minLength, float* length);
};

struct Coord3f {
    float x, y, z;

    bool Normalize(float minLength);
    bool Normalize(float minLength, float* length);
};

struct Quaternion {
    float x, y, z, w;
};

// A plane: normal · p + d = 0 on the plane.
struct Plane {
    float x, y, z, d;
};

// Three rows of four floats; each row is three rotation-and-scale entries
// followed by a translation entry. A point p maps to
// p'[i] = m[i][0]·p.x + m[i][1]·p.y + m[i][2]·p.z + m[i][3].
struct Matrix43 {
    float m[3][4];

    void SetIdentity();
    // False when the rotation part is singular (|det| <= 1e-16) or the
    // translation is absurdly far (squared length 1e20 or more).
    bool IsValid() const;
    // Inverts in place; a singular matrix is logged and becomes identity.
    void Invert();
};

// The view code's 4 × 4 matrix (row-vector convention: the transpose of a
// Matrix43 with (0, 0, 0, 1) as fourth row).
struct Matrix44 {
    float m[4][4];

    void SetIdentity();
};

static_assert(sizeof(Coord2f) == 8 && sizeof(Coord3f) == 12 && sizeof(Quaternion) == 16);
static_assert(sizeof(Matrix43) == 48 && sizeof(Matrix44) == 64);
