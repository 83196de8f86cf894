#pragma once
// The camera shake effect: drives a shake level through an envelope of
// phases (delay, rise to level A, change to level B, sustain, and once
// stopped a fade-out to 0), each with a critically damped spring, and adds
// the level every frame to the context's camera-shake sum while the
// controlled character is within its radius. Only the controlled
// character's effects shake, unless the record's flag 0 says every
// character's do.
//
// Its record data:
//   0  u32 flags (bit 0: every character's effect shakes)
//   4  i32 radius (game units)
//   8  f32 level A   12 f32 level B
//   16 u32 delay ms  20 u32 rise ms  24 u32 change ms  28 u32 sustain ms
//   32 u32 fade-out ms

#include <cstdint>

#include "Vara/Effect/Cli/EfxEffect.h"

namespace EffectClient {

constexpr uint32_t EFFECT_SHAKE_BYTES = 36;
constexpr uint32_t EFFECT_SHAKE_FLAG_EVERYONE = 0x1;

struct EffectShakeData {
    uint32_t flags = 0;
    int32_t radius = 0;
    float levelA = 0, levelB = 0;
    uint32_t delayMs = 0, riseMs = 0, changeMs = 0, sustainMs = 0, fadeOutMs = 0;
};

class CEffectShake final : public CEffect {
public:
    enum Phase : uint32_t { PHASE_DELAY = 0, PHASE_RISE, PHASE_CHANGE, PHASE_SUSTAIN, PHASE_FADE_OUT };

    explicit CEffectShake(const EffectCreate& create);

    uint32_t GetPhase() const { return m_phase; }
    float GetLevel() const { return m_level; }
    float GetTargetLevel() const { return m_target; }
    uint32_t GetClock() const { return m_clock; }

protected:
    void OnUpdate(float seconds, const Coord3f& camera) override;
    bool OnUpdateStopping(float seconds, const Coord3f& camera) override;
    void OnStop() override;
    void OnTransformChanged() override;
    bool OnAttach(const EffectAttach& attach, uint32_t attachFlags) override;
    void OnDetach() override { Stop(); }

private:
    void Damp(float h);
    void Enter(uint32_t phase, uint32_t smoothMs, float level, float target);
    void Contribute();

    uint32_t m_clock = 0;
    bool m_own;
    Coord3f m_position{0, 0, 0};
    bool m_hasSection = false;
    float m_smoothTime = 1.0f;
    float m_level = 0, m_target = 0, m_velocity = 0;
    uint32_t m_phase = PHASE_DELAY;
    float m_timeScale;
};

void EfxShakeRegister();

// Whether a point lies within a radius of the controlled character, the
// radius compared as radius x radius against the squared distance (a point
// exactly on it is outside); false without a controlled character.
bool EffectWithinControlled(CContext* context, const Coord3f& point, float radius, float* distanceSq);

}  // namespace EffectClient
