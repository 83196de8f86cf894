#pragma once
// The spring the game controls smooth their values with (fills,
// fades, highlights, open and close animations): the interface's critically
// damped spring, one step per UI frame, with the epsilon each control gives.

#include <cmath>

#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"

// One critically damped step of a value that is not bound to 0..1 (a
// position, a scale, a scroll offset).
inline void CtlSpringStep(float* value, float target, float* velocity, float smoothTime, float dt) {
    Ui::SpringTween::Step(smoothTime, dt, target, value, velocity);
}
inline void CtlSpringStep(float smoothTime, float dt, float target, float* value, float* velocity) {
    Ui::SpringTween::Step(smoothTime, dt, target, value, velocity);
}

struct CtlSpring : Ui::SpringTween {
    CtlSpring() : Ui::SpringTween{0, 0, 0, 0} {}
    CtlSpring(float smooth, float v, float t, float vel) : Ui::SpringTween{smooth, v, t, vel} {}

    // One step with this epsilon; true when the value moved. As the
    // interface's spring it never passes its target (a step that would, or
    // that ends within epsilon, lands on it) but it is not bound to 0..1:
    // some controls ease pixel widths with it.
    bool Advance(float dt, float eps) {
        if (Settled())
            return false;
        const float before = value;
        epsilon = eps;
        Step(smoothTime, dt, target, &value, &velocity);
        const bool crossed = (before < target && value > target) || (before > target && value < target);
        if (std::fabs(value - target) < epsilon || crossed || value != value)
            Snap();
        return value != before;
    }
};
