#pragma once
// A placement that only moves: the identity rotation with a translation.

#include "Core/Basics/MathTypes.h"

inline Matrix43 GrTestTranslation(float x, float y, float z) {
    Matrix43 m;
    m.SetIdentity();
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}
