// The screen tint: a flash of colour that the gameplay scene adds and that
// fades out on its own.

#include "Vara/WorldView/WvContext.h"

void WvSpringStep(float* x, float* v, float goal, float smoothTime, float t) {
    const float w = 2.0f / smoothTime;
    const float wt = w * t;
    const float k = (w * (*x - goal) + *v) * t;
    const float e = 1.0f / (1.0f + wt + wt * wt / 2.0f + wt * wt * wt / 6.0f);
    *v = (*v - k * w) * e;
    *x = (*x - goal + k) * e + goal;
}

void CWvScreenTint::Add(uint32_t amount) {
    const float raised = m_intensity + static_cast<float>(amount);
    m_intensity = raised < INTENSITY_MAX ? raised : INTENSITY_MAX;
    m_intensitySpeed = 0;
}

bool CWvScreenTint::Update(float seconds) {
    const float before = m_level;
    WvSpringStep(&m_intensity, &m_intensitySpeed, m_intensityTarget, m_decayTime, seconds);
    m_lastIntensity = m_intensity;
    WvSpringStep(&m_level, &m_levelSpeed, m_intensity, m_followTime, seconds);
    if (m_intensity < 0.1f)
        m_intensity = m_intensityTarget = m_intensitySpeed = 0;
    if (m_level < 0.1f && m_intensity == 0)
        m_level = m_levelSpeed = 0;
    return m_level == 0 && before != 0;
}

void CWvScreenTint::OnViewChanged(uint32_t view) {
    // The login, character and cinematic-loading screens start without a tint.
    if (view <= 5 || view == 17)
        m_level = m_lastIntensity = m_levelSpeed = m_intensity = m_intensityTarget = m_intensitySpeed = 0;
}
