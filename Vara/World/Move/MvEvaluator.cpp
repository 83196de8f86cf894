// Movement parameters, curve shapes and the curve listeners.

#include "Vara/World/Move/MvEvaluator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "Core/Basics/Assert.h"

namespace Movement {

// ---- CParameter ----

void CParameter::Set(float min, float max, float value) {
    m_min = min;
    m_max = max;
    // std::clamp needs its upper bound at or above the lower one, so a maximum below the minimum
    // counts as the minimum: bounds 3 and 1 give the value 3. m_max keeps the 1 as handed in.
    m_value = std::clamp(value, min, std::max(min, max));
    m_multiplier = 1;
    m_samples.Clear();
}

void CParameter::SetValue(float value, bool resetMultiplier) {
    if (std::isfinite(value))
        m_value = std::clamp(value, m_min, std::max(m_min, m_max));
    if (resetMultiplier)
        m_multiplier = 1;
}

void CParameter::SetMax(float max) {
    m_max = max;
    // Lowering the maximum cuts the stored value for good; raising it again does not bring the old
    // value back.
    m_value = std::clamp(m_value, m_min, std::max(m_min, m_max));
}

float CParameter::Evaluate() const {
    if (m_samples.Count() == 0)
        return m_value;
    // AddSample lets in no weight of 0 or below, so the weights cannot sum to 0 here. Samples 2
    // with weight 1 and 6 with weight 3 give (2 + 18) / 4 = 5.
    double sum = 0, weights = 0;
    for (const Sample& sample : m_samples) {
        sum += double{sample.value} * sample.weight;
        weights += sample.weight;
    }
    const float mean = static_cast<float>(sum / weights);
    // Finite samples can still overflow the float sum: keep the value then.
    return std::isfinite(mean) ? std::clamp(mean, m_min, std::max(m_min, m_max)) : m_value;
}

// The multiplier acts after the clamp, so the result may leave the bounds: value 5 within a
// maximum of 6, times 2, gives 10.
float CParameter::EvaluateScaled() const { return m_multiplier == 0 ? 0.0f : Evaluate() * m_multiplier; }

void CParameter::BeginStep() {
    // Must come before the clear, as the mean is made from the samples. The multiplier is dropped
    // and not folded in, or a factor would compound from step to step.
    m_value = Evaluate();
    m_multiplier = 1;
    m_samples.Clear();
}

void CParameter::AddSample(float value, float weight) {
    if (!std::isfinite(value) || !std::isfinite(weight) || !(weight > 0))
        return;
    m_samples.Add({value, weight});
}

void CParameter::Multiply(float factor) {
    if (std::isfinite(factor))
        m_multiplier *= factor;
}

// ---- curves ----

float MvCurveValue(const CurveParams& curve, float x) {
    const float u = x - curve.x0;
    switch (curve.curveType) {
    case CURVE_LINEAR:
        return curve.b + curve.a * u;
    case CURVE_LOGISTIC:
        return curve.b + curve.a / (1.0f + std::exp((6.0f - 12.0f * u) * curve.p));
    case CURVE_INVERSE_LOGISTIC: {
        // At or past an end the largest float is used, which keeps log from a zero or negative
        // ratio and avoids dividing by 0 at u = 1.
        const float ln = u <= 0 ? -FLT_MAX : u >= 1 ? FLT_MAX : std::log(u / (1.0f - u));
        return curve.b + 0.5f + curve.a * curve.p * ln / 12.0f;
    }
    case CURVE_POWER:
        // With x below x0 and a fractional p this is NaN, which AddSample and Multiply drop.
        return curve.b + curve.a * std::pow(u, curve.p);
    case CURVE_SINE:
        return curve.b + 0.5f + 0.5f * curve.p * std::sin(2.0f * std::numbers::pi_v<float> * curve.a * u);
    case CURVE_BELL:
        // The peak b + a lies at u = 0.5; with p = 1 the curve is down to b + a * exp(-5) at u = 0
        // and u = 1.
        return curve.b + curve.a * std::exp(-(u - 0.5f) * (u - 0.5f) / (curve.p * 0.05f));
    default:
        return std::numeric_limits<float>::quiet_NaN();
    }
}

namespace {

void EvaluateCurve(const MovementEvent& event, const CurveParams& curve, EEvaluationType type) {
    ASSERTMSG(event.moveParameters, "moveEvent->moveParameters");
    if (!event.moveParameters)
        return;
    const CParameter& input = event.moveParameters[curve.input];
    const float range = input.Max() - input.Min();
    if (!(range >= 0.0001f))
        return;
    // Value() and not Evaluate(): samples added earlier in the same dispatch must not show, or the
    // listeners' order would matter.
    const float t = std::clamp((input.Value() - input.Min()) / range, 0.0f, 1.0f);
    if (!(t >= curve.low && t <= curve.high))
        return;
    const float g = MvCurveValue(curve, t);
    CParameter& output = event.moveParameters[curve.output];
    // For a blend g is a share of the output's range: bounds 2 to 10 and g = 0.25 add the sample
    // 4. A g beyond 0 to 1 is let through, as Evaluate clamps the mean.
    if (type == EVALUATION_BLEND)
        output.AddSample(output.Min() + (output.Max() - output.Min()) * g, curve.weight);
    else
        output.Multiply(g);
}

}  // namespace

CEvaluator::CEvaluator() {
    if (!MovementEvent::EventIdentifier)
        EventDispatcherRegisterType(&MovementEvent::EventIdentifier, "MovementEvent");
}

void CEvaluator::SetEventDispatcher(CEventDispatcher* dispatcher) {
    ASSERTMSG(dispatcher, "eventDispatcher");
    ASSERTMSG(!m_dispatcher, "!m_eventDispatcher");
    m_dispatcher = dispatcher;
}

bool CEvaluator::AddCurve(const CListenerHandle& handle, uint32_t owner, const CurveParams& curve,
                          uint32_t priority, EEvaluationType type) {
    ASSERTMSG(m_dispatcher, "m_eventDispatcher");
    // The listener indexes the parameter array with these numbers without another test, so a bad
    // one must stop here.
    if (curve.curveType >= CURVE_TYPES || curve.input >= MOVEMENT_PARAMETER_TYPES ||
        curve.output >= MOVEMENT_PARAMETER_TYPES)
        return false;
    // The lambda holds its own copy of the curve; the caller's may be a temporary.
    return EventDispatcherAddListener<MovementEvent>(
        handle, owner, priority,
        [curve, type](const MovementEvent& event, uint32_t) { EvaluateCurve(event, curve, type); });
}

bool CEvaluator::AddBlendCurve(const CListenerHandle& handle, uint32_t owner, const CurveParams& curve,
                               uint32_t priority) {
    return AddCurve(handle, owner, curve, priority, EVALUATION_BLEND);
}

bool CEvaluator::AddMultiplyCurve(const CListenerHandle& handle, uint32_t owner, const CurveParams& curve,
                                  uint32_t priority) {
    return AddCurve(handle, owner, curve, priority, EVALUATION_MULTIPLY);
}

bool CEvaluator::AddConstantMultiplier(const CListenerHandle& handle, uint32_t owner, uint32_t parameter,
                                       float factor, uint32_t priority) {
    ASSERTMSG(m_dispatcher, "m_eventDispatcher");
    if (parameter >= MOVEMENT_PARAMETER_TYPES)
        return false;
    return EventDispatcherAddListener<MovementEvent>(handle, owner, priority,
                                                     [parameter, factor](const MovementEvent& event, uint32_t) {
                                                         ASSERTMSG(event.moveParameters,
                                                                   "moveEvent->moveParameters");
                                                         if (event.moveParameters)
                                                             event.moveParameters[parameter].Multiply(factor);
                                                     });
}

void CEvaluator::DispatchMovement(uint32_t owner, CParameter* parameters) {
    ASSERTMSG(m_dispatcher, "m_eventDispatcher");
    if (!m_dispatcher)
        return;
    MovementEvent event;
    event.moveParameters = parameters;
    m_dispatcher->Invoke(event, owner);
}

}  // namespace Movement
