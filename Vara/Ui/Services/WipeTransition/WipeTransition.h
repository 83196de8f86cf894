#pragma once
// The numeric toolkit the game interface places and animates its images
// with: rectangle and texture-transform helpers for sprite sheets, image
// sub-rectangles and rotated images; a colour blend and a saturation and
// tint filter; the critically damped spring that eases a value in 0..1
// toward a target; and the four-state wipe that reveals and hides dialogs
// and panels through their wipe material.
//
// Rectangles are {x0, y0, x1, y1} with y growing upwards; sizes are (x, y).
// Colours are 32-bit values whose bytes are blue, green, red and alpha from
// the lowest. Client context thread only; nothing here allocates.

#include <cmath>
#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"

namespace Ui {

// ---- rectangles and texture transforms ----

// The rectangle at which a whole image of the given size must be drawn so
// that its part r lands exactly on s.
void UiMathRectMapSize(Rect2f* out, const Rect2f& s, Coord2f size, const Rect2f& r);
// The rectangle at which the whole sheet draws cell n (rows counted from the
// top) onto (0, 0)-(cell).
void UiMathGridCellModelRect(Rect2f* out, uint32_t n, Coord2f sheetSize, Coord2f cellSize);
// Pixels to unit coordinates of size.
void UiMathRectDivide(Rect2f* out, Coord2f size, const Rect2f& rect);
// The texture coordinates of cell n of a sheet (rows counted from the top).
void UiMathGridCellUv(Rect2f* out, uint32_t n, Coord2f sheetSize, Coord2f cellSize);
// s in the unit coordinates of r.
void UiMathRectToUnit(Rect2f* out, const Rect2f& r, const Rect2f& s);
// Turns texture coordinates by n quarter turns about (0.5, 0.5), counter-
// clockwise: (u, v) -> (1 - v, u) for each turn; negative n turns back.
void UiMathUvRotate90(Matrix43* out, int32_t n);
// The same for any angle in radians.
void UiMathUvRotate(Matrix43* out, float angle);
// Shows rect of an image of the given size with its centre at centreX.
void UiMathUvCenteredScale(Matrix43* out, const Rect2f& rect, Coord2f size, float centreX);
// a·(1 − t) + b·t per coordinate; t is not clamped.
void UiMathRectLerp(Rect2f* out, const Rect2f& a, const Rect2f& b, float t);

// ---- colours ----

// Each channel from a toward b by t, clamped to 0..1, rounded.
void UiColorLerp(uint32_t* out, uint32_t a, uint32_t b, float t);
// Desaturates by *saturation (1 keeps, 0 grey) and, with a key and a tint,
// moves the colours close to the key's chromaticity toward the tint at the
// colour's own luminance (the key's alpha sharpens the match, the tint's
// alpha weakens it). Alpha is kept.
void UiColorSaturateAndTint(uint32_t* out, uint32_t colour, const float* saturation, const uint32_t* key,
                            const uint32_t* tint);

// ---- the spring ----

// Moves value toward target in 0..1 over about smoothTime seconds without
// overshooting: a step that would cross the target, or that ends within
// epsilon of it, lands on it and stops.
struct SpringTween {
    float smoothTime = 0.25f;
    float value = 0;
    float target = 0;
    float velocity = 0;
    float epsilon = 0.001f;

    // One critically damped step of the value and velocity over dt seconds
    // (the third-order series for the decay), without clamping or snapping.
    // A smoothing time that is not above 0 lands on the target at once.
    //
    // With w = 2 / s (s the smoothing time) and x = w·dt the decay
    // 1 / (1 + x + x²/2 + x³/6) is s³ / (s³ + 2dt·s² + 2dt²·s + 4dt³/3): the
    // two quotients no longer wait for each other. Used while the powers stay
    // well inside a float's range; otherwise the series as written.
    [[gnu::always_inline]] static void Step(float smoothTime, float dt, float target, float* value, float* velocity) {
        const float s = smoothTime;
        const float change = *value - target;
        float omega, decay;
        if ((s >= 1e-6f) & (s <= 1e6f) & (std::fabs(dt) <= 1e6f)) [[likely]] {
            const float s2 = s * s;
            const float p = s2 * (s + 2.0f * dt) + (dt * dt) * (2.0f * s + 1.3333334f * dt);
            omega = 2.0f / s;
            decay = (s2 * s) / p;
        } else if (s > 0) {
            omega = 2.0f / s;
            const float x = omega * dt;
            decay = 1.0f / (((x * 0.16666667f + 0.5f) * x + 1.0f) * x + 1.0f);
        } else {
            *value = target;
            *velocity = 0;
            return;
        }
        const float temp = (*velocity + omega * change) * dt;
        *velocity = (*velocity - omega * temp) * decay;
        *value = target + (change + temp) * decay;
    }

    // Stepped every frame for every eased value on screen: kept inline, in
    // every build.
    [[gnu::always_inline]] void Advance(float dt) {
        const float before = value;
        float v = value, vel = velocity;
        Step(smoothTime, dt, target, &v, &vel);
        // Past 0..1: clamped, at rest. Within epsilon, across the target, or
        // not a number (a broken dt): on the target. Selects rather than
        // branches: which way each goes depends on the value.
        const bool outside = (v < 0) | (v > 1);
        v = v < 0 ? 0.0f : v;
        v = v > 1 ? 1.0f : v;
        vel = outside ? 0.0f : vel;
        const bool crossed = ((before < target) != (v < target)) & (v != target) & (before != target);
        const bool snap = !(std::fabs(v - target) >= epsilon) | crossed;
        v = snap ? target : v;
        vel = snap ? 0.0f : vel;
        value = v;
        velocity = vel;
    }
    void Snap() {
        value = target;
        velocity = 0;
    }
    bool Settled() const { return value == target && velocity == 0; }
};

// ---- the wipe ----

enum EWipeState : uint32_t {
    WIPE_STATE_IN = 0,
    WIPE_STATE_SHOWN = 1,
    WIPE_STATE_OUT = 2,
    WIPE_STATE_HIDDEN = 3,
    WIPE_STATE_COUNT = 4,
};

class IWipeTransitionNotify {
public:
    virtual void OnWipeStateChanged(uint32_t prevState) = 0;
    virtual void OnWipeTweensChanged(float prevInTween, float prevOutTween) = 0;

protected:
    ~IWipeTransitionNotify() = default;
};

// Wiping in, the in tween rises to 1 over the wipe-in duration while the out
// tween falls to 0; shown is (1, 0); wiping out, both rise to 1 over the
// wipe-out duration; hidden is (0, 0). Wiping in starts from the tweens as
// they are; asking to wipe out a hidden transition does nothing; asking for
// shown or hidden jumps there. A duration that is not above 0 finishes its
// way on the next advance.
class CWipeTransition {
public:
    void Init(float wipeInDuration, float wipeOutDuration, IWipeTransitionNotify* listener);
    void SetState(uint32_t wipeState);
    uint32_t GetWipeState() const { return m_state; }
    void Advance(float dt);
    // The wipe material's parameters {in, out, 0, 0}, each in 0..1.
    void GetParams(MaterialParams* out) const;

    float InTween() const { return m_wipeInTween; }
    float OutTween() const { return m_wipeOutTween; }
    float WipeInDuration() const { return m_wipeInDuration; }
    float WipeOutDuration() const { return m_wipeOutDuration; }
    void SetDurations(float wipeInDuration, float wipeOutDuration) {
        m_wipeInDuration = wipeInDuration;
        m_wipeOutDuration = wipeOutDuration;
    }

private:
    IWipeTransitionNotify* m_listener = nullptr;
    uint32_t m_state = WIPE_STATE_HIDDEN;
    float m_wipeInDuration = 0;
    float m_wipeInTween = 0;
    float m_wipeOutDuration = 0;
    float m_wipeOutTween = 0;
};

}  // namespace Ui
