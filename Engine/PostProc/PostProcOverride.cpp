/*
 * Sums what the screen effects ask for during one update and passes the totals on once. Each Add
 * call grows a sum and raises its flag; Apply forwards the flagged sums and compares them with
 * FLAG_ACTIVE to begin or end the overrides. Reset has to come before the first Add of an update,
 * or the previous sums carry over.
 */
#include "Engine/PostProc/PostProcOverride.h"

#include <algorithm>

#include "Engine/PostProc/PostProc.h"

void CPostProcOverrideAccum::Reset() {
    m_a = m_b = m_c = m_d = m_e = 0;
    std::fill(std::begin(m_colour1), std::end(m_colour1), uint8_t{0});
    std::fill(std::begin(m_colour2), std::end(m_colour2), uint8_t{0});
    // FLAG_ACTIVE must survive, or Apply could not tell when to end the overrides.
    m_flags &= FLAG_ACTIVE;
}

void CPostProcOverrideAccum::AddA(float x) {
    m_a += x;
    m_flags |= FLAG_A;
}

void CPostProcOverrideAccum::AddB(float x) {
    m_b += x;
    m_flags |= FLAG_B;
}

void CPostProcOverrideAccum::AddTint(float c, const uint8_t colour1[3], const uint8_t colour2[3], float d, float e) {
    m_c += c;
    for (int i = 0; i < 3; ++i) {
        // Added in 32 bits: 200 + 100 is held at 255 instead of wrapping to 44.
        m_colour1[i] = static_cast<uint8_t>(std::min(255u, uint32_t{m_colour1[i]} + colour1[i]));
        m_colour2[i] = static_cast<uint8_t>(std::min(255u, uint32_t{m_colour2[i]} + colour2[i]));
    }
    m_d += d;
    m_e += e;
    m_flags |= FLAG_TINT;
}

void CPostProcOverrideAccum::Apply() {
    if (m_flags & FLAG_A)
        PostProcSetOverrideA(m_a);
    if (m_flags & FLAG_B)
        PostProcSetOverrideB(m_b);
    if (m_flags & FLAG_TINT) {
        float colour1[3], colour2[3];
        for (int i = 0; i < 3; ++i) {
            colour1[i] = static_cast<float>(m_colour1[i]) / 255.0f;
            colour2[i] = static_cast<float>(m_colour2[i]) / 255.0f;
        }
        PostProcSetOverrideTint(colour1, colour2, m_c, m_d, m_e);
    }
    const bool given = (m_flags & (FLAG_A | FLAG_B | FLAG_TINT)) != 0;
    if (given && !(m_flags & FLAG_ACTIVE)) {
        PostProcOverrideBegin(0);
        m_flags |= FLAG_ACTIVE;
    } else if (!given && (m_flags & FLAG_ACTIVE)) {
        PostProcOverrideEnd(OVERRIDE_END_SECONDS);
        m_flags &= ~FLAG_ACTIVE;
    }
}
