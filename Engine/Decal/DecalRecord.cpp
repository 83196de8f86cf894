/*
 * Keeps one decal's state and turns its animation settings into a texture transform. Fill wipes
 * the record through Clear before copying the arguments, so a reused record carries nothing over
 * from its last decal. Animate then advances scale, offset and angle by the time step and rebuilds
 * the transform from them; until its first run on an animated decal the transform stays the
 * identity.
 */
#include "Engine/Decal/DecalRecord.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/MathCommon.h"

CDecal::CDecal() { SetDefaults(); }

void CDecal::SetDefaults() {
    texTransform.SetIdentity();
    rate[0] = rate[1] = rate[2] = 0;
    scale[0] = scale[1] = 1;
    scale[2] = 0;
    offset[0] = offset[1] = offset[2] = 0;
    angle = 0;
    // A default-built DecalArgs supplies these values, so the record and its arguments share one
    // set of defaults. The three lists are left alone here; Clear empties them.
    const DecalArgs cleared;
    position = cleared.position;
    halfSize = cleared.halfSize;
    axis1 = cleared.axis1;
    axis2 = cleared.axis2;
    axis3 = MathCross(axis1, axis2);
    materialKey = cleared.materialKey;
    uvScale0 = cleared.uvScale0;
    uvOffset0 = cleared.uvOffset0;
    uvScale1 = cleared.uvScale1;
    uvOffset1 = cleared.uvOffset1;
    animated = 0;
    scrollRate = cleared.scrollRate;
    std::copy(cleared.scaleLimits, cleared.scaleLimits + 4, scaleLimits);
    scaleRate = cleared.scaleRate;
    rotationSpeed = 0;
    sortPriority = cleared.sortPriority;
    lifetime = 0;
    flags = 0;
    projection = DECAL_PROJECTION_PLANAR;
    type = DECAL_TYPE_DYNAMIC;
    boundRadius = 0;
    lifeLeft = 0;
    hitResult = 0;
    id = DECAL_ID_INVALID;
}

void CDecal::Clear() {
    SetDefaults();
    shaderTokens.Clear();
    shaderValues.Clear();
    targetFilter.Clear();
}

void CDecal::Fill(const DecalArgs& args, DecalId decalId) {
    Clear();
    position = args.position;
    halfSize = args.halfSize;
    axis1 = args.axis1;
    axis2 = args.axis2;
    // Not normalised: the axes are expected orthonormal.
    axis3 = MathCross(axis1, axis2);
    materialKey = args.materialKey;
    uvScale0 = args.uvScale0;
    uvOffset0 = args.uvOffset0;
    uvScale1 = args.uvScale1;
    uvOffset1 = args.uvOffset1;
    animated = args.animated;
    scrollRate = args.scrollRate;
    std::copy(args.scaleLimits, args.scaleLimits + 4, scaleLimits);
    scaleRate = args.scaleRate;
    // The working rates are separate from scaleRate because Bounce flips their sign; scaleRate
    // keeps the value asked for.
    rate[0] = args.scaleRate.x;
    rate[1] = args.scaleRate.y;
    rotationSpeed = args.rotationSpeed;
    // Token and value are added together, so index i in one list belongs to index i in the other.
    for (uint32_t i = 0; i < args.shaderCount; ++i) {
        shaderTokens.Add(args.shaderTokens[i]);
        DecalConstant value;
        std::copy(args.shaderValues[i], args.shaderValues[i] + 4, value.value);
        shaderValues.Add(value);
    }
    for (uint32_t i = 0; i < args.targetCount; ++i)
        targetFilter.Add(args.targetFilter[i]);
    sortPriority = args.sortPriority;
    lifetime = args.lifetime;
    flags = args.flags;
    projection = args.projection;
    type = args.type;
    boundRadius = std::max({halfSize.x, halfSize.y, halfSize.z}) * 1.4142135f;
    lifeLeft = lifetime;
    hitResult = 0;
    id = decalId;
}

// The scale bounces between its limits.
static void Bounce(float* value, float* rate, float low, float high) {
    // With limits 0.5 to 2, a value of 2.1 and a rate of 1, the rate becomes -1 and the value 2,
    // so the next step moves inwards. The max keeps the clamp's range valid when high is below
    // low; the value then becomes low.
    if (*value < low || *value > high)
        *rate = -*rate;
    *value = std::clamp(*value, low, std::max(low, high));
}

void CDecal::Animate(float dt) {
    if (!animated)
        return;
    for (int i = 0; i < 3; ++i)
        scale[i] += rate[i] * dt;
    Bounce(&scale[0], &rate[0], scaleLimits[0], scaleLimits[1]);
    Bounce(&scale[1], &rate[1], scaleLimits[2], scaleLimits[3]);
    // fmod drops whole turns and keeps the sign, so the offset stays between -1 and 1 however long
    // the decal scrolls.
    offset[0] = std::fmod(offset[0] + scrollRate.x * dt, 1.0f);
    offset[1] = std::fmod(offset[1] + scrollRate.y * dt, 1.0f);
    angle += rotationSpeed * dt;
    float c = 1, s = 0;
    if (rotationSpeed != 0) {
        c = std::cos(angle);
        s = std::sin(angle);
    }
    const float su = scale[0], sv = scale[1];
    texTransform.m[0][0] = su * c;
    texTransform.m[0][1] = -sv * s;
    texTransform.m[0][2] = 0;
    // The translation makes the point (0.5, 0.5) land on the offset at any scale or angle. With su
    // 2, no rotation and offset 0.25 it is -0.75, and 0.5 * 2 - 0.75 gives 0.25.
    texTransform.m[0][3] = offset[0] - 0.5f * (su * c - sv * s);
    texTransform.m[1][0] = su * s;
    texTransform.m[1][1] = sv * c;
    texTransform.m[1][2] = 0;
    texTransform.m[1][3] = offset[1] - 0.5f * (sv * c + su * s);
    for (float& v : texTransform.m[2])
        v = 0;
}
