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
//   52 u32 operation count (at most 4)   56 slot: the operations, 48 bytes each:
//      0 text source file  4 u64 source token (the model names its file)
//      12 u32 texture count (at most 4)  16 slot: 12 bytes each, u64 texture
//         slot token and text texture file
//      20 u32 include count  24 slot: u64 slot tokens  28 u32 flags (bit 0:
//         the include list is there, even empty)
//      32 u32 exclude count  36 slot: u64 slot tokens
//      40 u32 parameter count (at most 4)  44 slot: 16 bytes each, u32
//         constant, u8[4] colour, u32 key count, slot: the track's keys
//   60 u32 colour-blender count (at most 4; 0: no list)  64 slot: 32 bytes
//      each: include count, slot, flags, exclude count, slot (as above),
//      20 u32 key count  24 slot: the track's keys  28 u32 blend mode
//   A track's keys (at most 8), 20 bytes each: u32 milliseconds, 4 f32.
//
// Operations (the material-file form's other way): each puts its source's
// material, with its textures, over every slot its lists let through
// (none: every slot; a slot of token 0 never; the exclude list wins; an
// include list without entries lets all through; a slot named like the
// source token passes), then sets its parameters on the slots this effect
// owns, from their tracks at the effect's time for as long as a track runs.
// A colour-blender list replaces the record's colour and mode: each entry
// blends its track's colour by its own mode into the slots its lists let
// through.

#include <cstdint>

#include "Vara/Effect/Cli/EfxEffect.h"

namespace EffectClient {

constexpr uint32_t EFFECT_MATERIAL_BYTES = 68;
constexpr uint32_t EFFECT_MATERIAL_OPERATION_BYTES = 48;
constexpr uint32_t EFFECT_MATERIAL_BLENDER_BYTES = 32;
constexpr uint32_t EFFECT_MATERIAL_PARAM_BYTES = 16;
constexpr uint32_t EFFECT_MATERIAL_KEY_BYTES = 20;
constexpr uint32_t EFFECT_MATERIAL_TEXTURE_BYTES = 12;
constexpr uint32_t EFFECT_MATERIAL_OPERATIONS = 4;
constexpr uint32_t EFFECT_MATERIAL_BLENDERS = 4;
constexpr uint32_t EFFECT_MATERIAL_PARAMS = 4;
constexpr uint32_t EFFECT_MATERIAL_TEXTURES = 4;
constexpr uint32_t EFFECT_MATERIAL_KEYS = 8;
constexpr uint32_t EFFECT_MATERIAL_FILTER_TOKENS = 8;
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

// A colour over time: keys by milliseconds, straight lines between them.
struct EffectMaterialTrack {
    struct Key {
        uint32_t ms = 0;
        float value[4] = {0, 0, 0, 0};
    };
    uint32_t count = 0;  // 0: no track
    Key keys[EFFECT_MATERIAL_KEYS];
    // The colour at the time (the first key before it, the last after);
    // false once the track has ended.
    bool Evaluate(uint32_t ms, float out[4]) const;
};

// Which slots a list entry acts on.
struct EffectMaterialSlotFilter {
    bool hasInclude = false;
    uint32_t includeCount = 0, excludeCount = 0;
    uint64_t include[EFFECT_MATERIAL_FILTER_TOKENS] = {};
    uint64_t exclude[EFFECT_MATERIAL_FILTER_TOKENS] = {};
    bool Passes(uint64_t slot, uint64_t sourceToken) const;
};

struct EffectMaterialParam {
    uint32_t constant = 0;
    uint8_t colour[4] = {255, 255, 255, 255};  // without a track
    EffectMaterialTrack track;
};

struct EffectMaterialOperation {
    const char16_t* source = nullptr;
    uint64_t sourceToken = 0;
    uint32_t textureCount = 0;
    uint64_t textureSlots[EFFECT_MATERIAL_TEXTURES] = {};
    const char16_t* textureFiles[EFFECT_MATERIAL_TEXTURES] = {};
    EffectMaterialSlotFilter filter;
    uint32_t paramCount = 0;
    EffectMaterialParam params[EFFECT_MATERIAL_PARAMS];
};

struct EffectMaterialBlender {
    EffectMaterialSlotFilter filter;
    EffectMaterialTrack track;
    uint32_t mode = 0;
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
    uint32_t operationCount = 0;
    EffectMaterialOperation operations[EFFECT_MATERIAL_OPERATIONS];
    uint32_t blenderCount = 0;  // 0: no list
    EffectMaterialBlender blenders[EFFECT_MATERIAL_BLENDERS];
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
    void Step(float seconds);
    void ApplyColour();
    void BlendInto(uint32_t mode, const float colour[4], const EffectMaterialSlotFilter* filter);
    bool ApplyOperation(const EffectMaterialOperation& operation);
    void AnimateOperations();
    void SetParams(const EffectMaterialOperation& operation, bool* animating);
    void Refresh();
    void Hold(AgentView::IAvModel* model);
    bool ClaimSlot(uint32_t slot, bool file);
    float Amount() const;

    static constexpr uint8_t STATE_PENDING = 1, STATE_APPLIED = 2;
    uint32_t m_elapsed = 0;
    uint8_t m_state = STATE_PENDING;
    // Per operation: still animating its parameters.
    bool m_animating[EFFECT_MATERIAL_OPERATIONS] = {};
    bool m_broken = false;  // a blender without a track: logged once
    float m_weight;
    float m_target = 1.0f;
    float m_rate;
    AgentView::IAvModel* m_model = nullptr;
    float m_timeScale;
};

void EfxMaterialRegister();

}  // namespace EffectClient
