#pragma once
// The material effect: changes its host model's materials for as long as it
// runs, with a weight that fades in after a start delay, holds, and fades
// out once stopped. The colour modes blend a colour into a material
// constant; mode 2 puts material files over the model's material slots.
// Several material effects can act on one model: every slot remembers which
// effect owns its material file and which its colour, and an effect takes a
// slot over only with at least the owner's priority. A locked slot changes
// only for a record with the force flag. On detach an owner gives each slot
// it holds its own material back, or sets its colour constant to zero.
//
// The colour modes (r, g, b, a the record's colour, s the context's
// material blend scale, m the blend amount, min + (max - min) x weight):
//   0: (r, g, b, a) x s x (1 - m)         1: (r, g, b, a x s x (1 - m))
//   3: c' = (c - 0.5) x s + 0.5, then c' + (0.5 - c') x m, each channel
//   5: (4r - 2, 4g - 2, 4b - 2, 4a x (1 - m) - 2)
//   6: (r, g, b, a + (1 - a) x m)
// each under its own constant (EFFECT_MATERIAL_TOKEN_FIRST + mode); mode 4
// does nothing. Mode 2 replaces each listed slot's material (the record's
// file over every slot when the list is empty), then sets the entry's colour
// under EFFECT_MATERIAL_TOKEN_COLOUR and (1 - m) in all four channels under
// EFFECT_MATERIAL_TOKEN_BLEND on the slots it owns.
//
// Its record data:
//   0  u32 fade-in ms   4 u32 fade-out ms   8 u32 start delay ms
//   12 u32 hold ms      16 u32 flags (bit 0 force)   20 u32 mode
//   24 u8[4] colour (red, green, blue, alpha)   28 i32 priority
//   32 f32 blend minimum   36 f32 blend maximum
//   40 text material file   44 u32 replacement count (at most 16 read)
//   48 slot: the replacements, 24 bytes each:
//      0 u64 slot token (low word first)  8 text "decal" texture
//      12 text "decalNormal" texture  16 u8[4] colour  20 text material file

#include <cstdint>

#include "Vara/Effect/Cli/EfxEffect.h"

namespace EffectClient {

constexpr uint32_t EFFECT_MATERIAL_BYTES = 52;
constexpr uint32_t EFFECT_MATERIAL_REPLACEMENT_BYTES = 24;
constexpr uint32_t EFFECT_MATERIAL_REPLACEMENTS = 16;
constexpr uint32_t EFFECT_MATERIAL_MODE_FILE = 2;
constexpr uint32_t EFFECT_MATERIAL_FLAG_FORCE = 1;
constexpr uint32_t EFFECT_MATERIAL_TOKEN_FIRST = 0x304C424Du;   // 'MBL0' + mode
constexpr uint32_t EFFECT_MATERIAL_TOKEN_COLOUR = 0x4C43524Du;  // 'MRCL'
constexpr uint32_t EFFECT_MATERIAL_TOKEN_BLEND = 0x4C42524Du;   // 'MRBL'

// One slot's replacement in the material-file form.
struct EffectMaterialReplacement {
    uint64_t slot = 0;
    const char16_t* decal = nullptr;
    const char16_t* decalNormal = nullptr;
    uint8_t colour[4] = {255, 255, 255, 255};
    const char16_t* material = nullptr;
};

struct EffectMaterialData {
    uint32_t fadeInMs = 0, fadeOutMs = 0, startDelayMs = 0, holdMs = 0;
    uint32_t flags = 0;
    uint32_t mode = 0;
    uint8_t colour[4] = {255, 255, 255, 255};
    int32_t priority = 0;
    float blendMin = 0, blendMax = 1;
    const char16_t* materialFile = nullptr;
    uint32_t replacementCount = 0;
    EffectMaterialReplacement replacements[EFFECT_MATERIAL_REPLACEMENTS];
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
    // Whether this effect owns a slot's colour (slot 0: the first, which
    // is the whole model where the model names no slots) or material file.
    bool OwnsColour(uint32_t slot = 0) const;
    bool OwnsMaterial(uint32_t slot) const;
    // Whether the material-file form has put its materials on.
    bool IsApplied() const { return m_state & STATE_APPLIED; }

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
    void Refresh();
    void Hold(AgentView::IAvModel* model);
    bool ClaimSlot(uint32_t slot, bool file);
    float Amount() const;

    static constexpr uint8_t STATE_PENDING = 1, STATE_APPLIED = 2;
    uint32_t m_elapsed = 0;
    uint8_t m_state = STATE_PENDING;
    float m_weight;
    float m_target = 1.0f;
    float m_rate;
    AgentView::IAvModel* m_model = nullptr;
    float m_timeScale;
};

void EfxMaterialRegister();

}  // namespace EffectClient
