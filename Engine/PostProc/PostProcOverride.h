#pragma once
// The per-frame sums of the screen overrides that the client's effects add
// to: cleared at the start of the effects' update, each running effect adds
// its weighted values, and the update's end hands the sums to the manager's
// overrides. The overrides switch on with the first frame that gives any
// value and fade out over OVERRIDE_END_SECONDS once a frame gives none.
// Client context thread only.

#include <cstdint>

class CPostProcOverrideAccum {
public:
    static constexpr float OVERRIDE_END_SECONDS = 0.25f;
    enum : uint32_t {
        FLAG_A = 0x1,
        FLAG_B = 0x2,
        FLAG_ACTIVE = 0x4,  // the manager's overrides are on
        FLAG_TINT = 0x8,
    };

    // Every sum to 0 and the given flags cleared; FLAG_ACTIVE stays.
    void Reset();
    void AddA(float x);
    void AddB(float x);
    // The colour channels add saturating at 255.
    void AddTint(float c, const uint8_t colour1[3], const uint8_t colour2[3], float d, float e);
    // The given sums to the manager, then the overrides on or off.
    void Apply();

    uint32_t Flags() const { return m_flags; }
    float A() const { return m_a; }
    float B() const { return m_b; }
    float C() const { return m_c; }
    float D() const { return m_d; }
    float E() const { return m_e; }
    const uint8_t* Colour1() const { return m_colour1; }
    const uint8_t* Colour2() const { return m_colour2; }

private:
    float m_a = 0;
    float m_b = 0;
    uint32_t m_flags = 0;
    float m_c = 0;
    uint8_t m_colour1[3] = {};
    uint8_t m_colour2[3] = {};
    float m_d = 0;
    float m_e = 0;
};
