#pragma once
// The movement evaluator: movement modifiers change an owner's movement
// parameters through curves. A curve reads one parameter, maps its value
// (normalised to the parameter's bounds) through a curve shape and either
// blends the result into another parameter as a weighted sample or scales
// that parameter's multiplier by it; a constant multiplier scales a
// parameter by a fixed factor. The curves are listeners of the movement
// event on an event dispatcher; each step of the movement simulation
// dispatches the event for one owner with that owner's parameters.
//
// Every listener reads only its input's value and bounds, which stay fixed
// while the event is dispatched, and writes only samples and multipliers:
// the result of a step does not depend on the order the listeners run in.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/EventDispatcher/EventDispatcher.h"

namespace Movement {

constexpr unsigned MOVEMENT_PARAMETER_TYPES = 41;
// The phases the callers hand in count up from these.
constexpr uint32_t MOVEMENT_PRIORITY_BLEND_START = 0;
constexpr uint32_t MOVEMENT_PRIORITY_MULT_START = 0x80000000u;
constexpr uint32_t MOVEMENT_PRIORITY_CONST_START = 0xC0000000u;

// One movement parameter over a step: its value within [min, max], the
// weighted samples the blend curves add and the multiplier the multiply
// curves and constants scale.
class CParameter {
public:
    // Clamps the value; the multiplier back to 1, no samples.
    void Set(float min, float max, float value);
    void SetValue(float value, bool resetMultiplier);
    void SetMax(float max);
    float Min() const { return m_min; }
    float Max() const { return m_max; }
    float Value() const { return m_value; }
    float Multiplier() const { return m_multiplier; }
    bool HasSamples() const { return m_samples.Count() != 0; }

    // The weighted mean of the samples within [min, max], else the value.
    float Evaluate() const;
    // Evaluate times the multiplier (0 when the multiplier is 0).
    float EvaluateScaled() const;
    // The value := Evaluate; multiplier 1, no samples.
    void BeginStep();
    // A sample or factor that is not a finite number (a curve shape at its
    // pole, a damaged modifier record) is ignored, as is a sample whose
    // weight is not above 0.
    void AddSample(float value, float weight);
    void Multiply(float factor);

private:
    struct Sample {
        float value;
        float weight;
    };
    float m_min = 0;
    float m_max = 0;
    float m_value = 0;
    float m_multiplier = 1;
    TArray<Sample> m_samples{4};
};

enum ECurveType : uint32_t {
    CURVE_LINEAR = 0,
    CURVE_LOGISTIC = 1,
    CURVE_INVERSE_LOGISTIC = 2,
    CURVE_POWER = 3,
    CURVE_SINE = 4,
    CURVE_BELL = 5,
    CURVE_TYPES = 6,
};

enum EEvaluationType : uint32_t {
    EVALUATION_BLEND = 0,
    EVALUATION_MULTIPLY = 1,
};

struct CurveParams {
    uint32_t curveType;
    uint32_t input;   // parameter type read
    uint32_t output;  // parameter type changed
    float low, high;  // the normalised input range the curve applies in
    float weight;     // of the sample, for blend curves
    float a;          // scale
    float p;          // shape
    float x0;         // offset
    float b;          // base
};

// The curve's value at x in [0, 1]; NaN for a type outside the six.
float MvCurveValue(const CurveParams& curve, float x);

// Dispatched per step for one owner (the listener target).
struct MovementEvent final : IDispatchedEvent {
    static inline uint32_t EventIdentifier = 0;
    uint32_t GetEventId() const override { return EventIdentifier; }
    CParameter* moveParameters = nullptr;  // MOVEMENT_PARAMETER_TYPES of them
};

class CEvaluator {
public:
    // Registers the event type on first use.
    CEvaluator();
    void SetEventDispatcher(CEventDispatcher* dispatcher);

    // The listeners belong to the handle: they go when its last copy goes.
    // False (nothing registered) for an invalid handle, a parameter type
    // past the 41 or a curve type outside the six.
    bool AddBlendCurve(const CListenerHandle& handle, uint32_t owner, const CurveParams& curve, uint32_t priority);
    bool AddMultiplyCurve(const CListenerHandle& handle, uint32_t owner, const CurveParams& curve,
                          uint32_t priority);
    bool AddConstantMultiplier(const CListenerHandle& handle, uint32_t owner, uint32_t parameter, float factor,
                               uint32_t priority);
    // Drops the caller's handle, which removes its listeners once no other
    // copy holds it.
    void RemoveListeners(CListenerHandle* handle) { *handle = CListenerHandle(); }
    // Runs the owner's listeners over its 41 parameters.
    void DispatchMovement(uint32_t owner, CParameter* parameters);

private:
    bool AddCurve(const CListenerHandle& handle, uint32_t owner, const CurveParams& curve, uint32_t priority,
                  EEvaluationType type);
    CEventDispatcher* m_dispatcher = nullptr;
};

}  // namespace Movement
