#pragma once
// The post-process effect: tints and adjusts the whole screen while it runs,
// for the controlled character's effects only. Each frame it adds its
// values, weighted by its fade, to the context's screen-override sums
// (EfxExtras.h); an effect made for another character stops at its first
// update.
//
// Its record data:
//   0  u32 fade-in ms      4  u32 fade-out ms   8  u32 hold ms
//   12 f32 A   16 f32 B   20 f32 C   24 f32 D   28 f32 E
//   32 u8[3] colour 1 (red, green, blue), one spare byte
//   36 u8[3] colour 2, one spare byte

#include <cstdint>

#include "Vara/Effect/Cli/EfxEffect.h"

namespace EffectClient {

constexpr uint32_t EFFECT_POST_PROC_BYTES = 40;

struct EffectPostProcData {
    uint32_t fadeInMs = 0, fadeOutMs = 0, holdMs = 0;
    float a = 0, b = 0, c = 0, d = 0, e = 0;
    uint8_t colour1[3] = {}, colour2[3] = {};
};

class CEffectPostProc final : public CEffect {
public:
    explicit CEffectPostProc(const EffectCreate& create);

    // The fade at an elapsed time, 0 to 1.
    static float Tween(const EffectPostProcData& data, uint32_t elapsedMs);
    uint32_t GetElapsed() const { return m_elapsed; }

protected:
    void OnUpdate(float seconds, const Coord3f& camera) override;
    bool OnUpdateStopping(float, const Coord3f&) override { return true; }
    void OnDetach() override { Stop(); }

private:
    uint32_t m_elapsed = 0;
    bool m_own;
    float m_timeScale;
};

void EfxPostProcRegister();

}  // namespace EffectClient
