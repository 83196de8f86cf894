#pragma once
// World bounds of one render model from its blob arrays: each group's local
// box (half floats) placed by its world transform (or taken as it is when
// the group is in world space), unioned per submodel and for the model. For
// an instanced model every submodel's result is the box of all instances
// placed around the union of the submodels seen so far.
//
// Boxes are centre and half extent, four floats each (the w lanes unused).
// A submodel without geometry stores an all-zero box and stays out of the
// model's union; a model without any gets an all-zero box too, so no
// infinity is ever stored.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

struct GrModelInstanceData {
    float boundsMin[3];
    float boundsMax[3];
    uint16_t localBounds[6];  // centre, half extent
    uint32_t activeCount;
    uint32_t* bits;
    uint32_t capacity;
    Matrix43* transforms;
    uint32_t* values;
    uint32_t changed;  // the instance transforms changed since the last calculation
};

struct BoundsCalcInput {
    uint32_t submodelCount;
    uint32_t transformCount;
    uint32_t groupCount;
    GrModelInstanceData* instances;  // or null
    const Matrix43* worldTransforms;
    const uint16_t (*boundsLookup)[2];  // first group, group count
    const uint16_t (*groupBounds)[6];
    const uint32_t* worldSpace;  // bit per group
    const uint32_t* groupTransform;
    float (*submodelBounds)[8];
    float* modelBounds;
    uint32_t* changed;  // bit per submodel; only set here
    uint32_t changedSize;  // bytes
};

void BoundsCalc(const BoundsCalcInput& in);

// The union of group boxes as a centre and half extent (all zero for none).
void BoundsUnionGroups(const uint16_t (*groupBounds)[6], uint32_t count, float out[8]);
// The extended-range half float nearest to value (clamped to ±131008).
uint16_t BoundsFloatToHalf(float value);
