#pragma once
// The critically damped step the game controls smooth their values with
// (fills, fades, highlights, open and close animations): one step per UI
// frame toward the target over about the smoothing time, with the
// third-order series for the exponential.

#include <cmath>

inline void CtlSpringStep(float* value, float target, float* velocity, float smoothTime, float dt) {
    if (!(smoothTime > 0)) {
        *value = target;
        *velocity = 0;
        return;
    }
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + x * x / 2.0f + x * x * x / 6.0f);
    const float change = *value - target;
    const float t = (*velocity + omega * change) * dt;
    *velocity = (*velocity - omega * t) * e;
    *value = target + (change + t) * e;
}

struct CtlSpring {
    float smoothTime = 0;
    float value = 0;
    float target = 0;
    float velocity = 0;

    void Snap() {
        value = target;
        velocity = 0;
    }
    // One step; a value within epsilon of the target (before or after the
    // step) lands on it and stops. True when the value moved.
    bool Advance(float dt, float epsilon) {
        if (value == target && velocity == 0)
            return false;
        const float before = value;
        if (std::fabs(target - value) < epsilon) {
            Snap();
            return value != before;
        }
        CtlSpringStep(&value, target, &velocity, smoothTime, dt);
        if (std::fabs(target - value) <= epsilon)
            Snap();
        return value != before;
    }
    bool Settled() const { return value == target && velocity == 0; }
};
