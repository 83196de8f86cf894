// The extrapolated value of a gadget's health and barrier.

#include "Vara/World/Gadget/GdHealth.h"

namespace {

float GdClamp(float value, float valueMax) {
    // The test is negated so that a NaN, which fails every comparison, also ends at 0; value <=
    // 0.0f would let it through.
    if (!(value > 0.0f))
        return 0.0f;
    return value > valueMax ? valueMax : value;
}

// The milliseconds from the fixed time to t; at most 0 when t is not later.
int32_t GdElapsed(uint32_t fixedMs, uint32_t timeMs) { return static_cast<int32_t>(timeMs - fixedMs); }

}  // namespace

void GdHealth::Update(uint32_t timeMs) {
    if (m_currTimeMs) {
        const int32_t elapsed = GdElapsed(m_currTimeMs, timeMs);
        if (elapsed <= 0)
            return;
        // The setters come through here before they change anything, so past time is charged at
        // the old rate: 10 at -4 per second over 1500 ms becomes 10 - 6 = 4.
        m_valueCurr = GdClamp(m_valueCurr + static_cast<float>(elapsed) * 0.001f * m_rate, m_valueMax);
    }
    m_currTimeMs = timeMs;
}

float GdHealth::Compute(uint32_t timeMs) const {
    if (!m_currTimeMs)
        return m_valueCurr;
    const int32_t elapsed = GdElapsed(m_currTimeMs, timeMs);
    if (elapsed <= 0)
        return m_valueCurr;
    return GdClamp(m_valueCurr + static_cast<float>(elapsed) * 0.001f * m_rate, m_valueMax);
}

void GdHealth::SetCurrent(uint32_t timeMs, float value) {
    Update(timeMs);
    m_valueCurr = GdClamp(value, m_valueMax);
}

void GdHealth::SetMax(uint32_t timeMs, float valueMax) {
    if (!(valueMax >= 0.0f))
        valueMax = 0.0f;
    // Update runs before the new maximum is stored, so growth up to timeMs is still capped by the
    // old one.
    Update(timeMs);
    if (valueMax != m_valueMax) {
        m_valueMax = valueMax;
        if (m_valueCurr > valueMax)
            m_valueCurr = valueMax;
    }
}

void GdHealth::SetRate(uint32_t timeMs, float rate) {
    Update(timeMs);
    m_rate = rate;
}
