#pragma once
// The decal effect: waits out its delay, then places one projected decal at
// its transform through the decal service and ends. A decal whose delay has
// passed before it has a placement (SetTransform or an attach target) waits
// for one; one destroyed before it was ever placed (the context cleared on
// a disconnect or map change) goes without placing anything.
//
// Its record data:
//   0  u32 texture count (at most four are read)
//   4  four text slots: the texture file names, in order
//   20 f32[3] half extents
//   32 i32 decal material value
//   36 f32[4] projection vector (in the effect's local frame; w is handed
//      to the decal's material)
//   52 u32 delay ms   56 u32 lifetime ms

#include <cstdint>

#include "Vara/Effect/Cli/EfxEffect.h"

struct DecalArgs;

namespace EffectClient {

constexpr uint32_t EFFECT_DECAL_BYTES = 60;
constexpr uint32_t EFFECT_DECAL_TEXTURES = 4;
// m_flags: the effect has a placement.
constexpr uint32_t EFFECT_DECAL_FLAG_TRANSFORM_SET = EFFECT_FLAG_KIND_FIRST;
// The decal flags of every effect decal, and the one added for records with
// definition flag 5.
constexpr uint32_t EFFECT_DECAL_FLAGS = 0x100000;
constexpr uint32_t EFFECT_DECAL_FLAG_DEF_5 = 0x10000;
// The owner key the effects' decals carry.
constexpr uint64_t EFFECT_DECAL_OWNER = ~uint64_t{0};

struct EffectDecalData {
    uint32_t textureCount = 0;
    const char16_t* textures[EFFECT_DECAL_TEXTURES] = {};
    float halfExtents[3] = {};
    int32_t material = -1;
    float projection[4] = {0, 0, 1, 0};
    uint32_t delayMs = 0;
    uint32_t lifetimeMs = 0;
};

class CEffectDecal final : public CEffect {
public:
    explicit CEffectDecal(const EffectCreate& create);

    uint32_t GetDelayRemaining() const { return m_delay; }
    float GetTimeScale() const { return m_timeScale; }
    // The description the decal is placed with (for its world transform).
    static void Describe(const EffectDecalData& data, const EffectDef& def, const Matrix43& world, float timeScale,
                         DecalArgs* args, uint32_t* shaderToken, float shaderValue[4]);

protected:
    void OnUpdate(float seconds, const Coord3f& camera) override;
    bool OnUpdateStopping(float, const Coord3f&) override { return true; }
    void OnTransformChanged() override { m_flags |= EFFECT_DECAL_FLAG_TRANSFORM_SET; }
    bool OnAttach(const EffectAttach& attach, uint32_t attachFlags) override;
    void OnDetach() override {}

private:
    uint32_t m_delay;
    float m_timeScale;
};

void EfxDecalRegister();

}  // namespace EffectClient
