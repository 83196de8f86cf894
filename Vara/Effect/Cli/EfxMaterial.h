#pragma once
// The material effect: blends a colour into its host model's material
// constants for as long as it runs, with a weight that fades in after a
// start delay, holds, and fades out once stopped. Several material effects
// can act on one model: the model remembers which effect owns its colour,
// and an effect takes it over only with at least the owner's priority. On
// detach an owner sets its constant back to zero.
//
// The colour modes (r, g, b, a the record's colour, s the context's
// material blend scale, m the blend amount, min + (max - min) x weight):
//   0: (r, g, b, a) x s x (1 - m)         1: (r, g, b, a x s x (1 - m))
//   3: c' = (c - 0.5) x s + 0.5, then c' + (0.5 - c') x m, each channel
//   5: (4r - 2, 4g - 2, 4b - 2, 4a x (1 - m) - 2)
//   6: (r, g, b, a + (1 - a) x m)
// each under its own constant (EFFECT_MATERIAL_TOKEN_FIRST + mode); mode 4
// does nothing. Mode 2, the whole-material replacement, has no material
// files to swap in the models this client draws: it runs its times with
// nothing applied.
//
// Its record data:
//   0  u32 fade-in ms   4 u32 fade-out ms   8 u32 start delay ms
//   12 u32 hold ms      16 u32 flags (bit 0 force)   20 u32 mode
//   24 u8[4] colour (red, green, blue, alpha)   28 i32 priority
//   32 f32 blend minimum   36 f32 blend maximum

#include <cstdint>

#include "Vara/Effect/Cli/EfxEffect.h"

namespace EffectClient {

constexpr uint32_t EFFECT_MATERIAL_BYTES = 40;
constexpr uint32_t EFFECT_MATERIAL_MODE_FILE = 2;
constexpr uint32_t EFFECT_MATERIAL_TOKEN_FIRST = 0x304C424Du;  // 'MBL0' + mode

struct EffectMaterialData {
    uint32_t fadeInMs = 0, fadeOutMs = 0, startDelayMs = 0, holdMs = 0;
    uint32_t flags = 0;
    uint32_t mode = 0;
    uint8_t colour[4] = {255, 255, 255, 255};
    int32_t priority = 0;
    float blendMin = 0, blendMax = 1;
};

// The constant of a colour mode; false for a mode without one.
bool EffectMaterialBlend(uint32_t mode, const float colour[4], float scale, float amount, float out[4]);

class CEffectMaterial final : public CEffect {
public:
    explicit CEffectMaterial(const EffectCreate& create);
    ~CEffectMaterial() override;

    float GetWeight() const { return m_weight; }
    float GetRate() const { return m_rate; }
    uint32_t GetElapsed() const { return m_elapsed; }
    int32_t GetPriority() const;
    // Whether this effect owns its model's colour.
    bool OwnsColour() const;

protected:
    void OnUpdate(float seconds, const Coord3f& camera) override;
    bool OnUpdateStopping(float seconds, const Coord3f& camera) override;
    void OnStop() override;
    bool OnAttach(const EffectAttach& attach, uint32_t attachFlags) override;
    void OnDetach() override;
    void OnDestroy() override;
    void OnHostModelEvent(AgentView::IAvModel* model) override;

private:
    void StepWeight(float seconds);
    void ApplyColour();
    void Hold(AgentView::IAvModel* model);

    uint32_t m_elapsed = 0;
    float m_weight;
    float m_target = 1.0f;
    float m_rate;
    AgentView::IAvModel* m_model = nullptr;
    float m_timeScale;
};

void EfxMaterialRegister();

}  // namespace EffectClient
