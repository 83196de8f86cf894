#pragma once
// A value that moves on its own between server updates: the value fixed at
// a time, a maximum and a rate per second. Readers extrapolate it to any
// later time; nothing runs per frame.
//
//   GdHealth health;
//   health.SetMax(now, 100.0f);
//   health.SetCurrent(now, 10.0f);
//   health.SetRate(now, -4.0f);
//   health.Compute(now + 1500);  // 4
//
// Times are TimeGetMs values compared by their signed 32-bit difference, so
// the record keeps working across the clock's wrap after 49.7 days; a time
// at or before the fixed one changes nothing.

#include <cstdint>

struct GdHealth {
    uint32_t m_currTimeMs = 0;  // 0: no value fixed yet
    float m_valueCurr = 0.0f;
    float m_valueMax = 0.0f;
    float m_rate = 0.0f;

    void Clear() { *this = GdHealth{}; }
    // Fixes the extrapolated value at the time.
    void Update(uint32_t timeMs);
    // The value extrapolated to the time, clamped to [0, max].
    float Compute(uint32_t timeMs) const;
    // Out-of-range values are clamped (the callers check what servers send).
    void SetCurrent(uint32_t timeMs, float value);
    // A lower maximum lowers the current value with it.
    void SetMax(uint32_t timeMs, float valueMax);
    void SetRate(uint32_t timeMs, float rate);
};
