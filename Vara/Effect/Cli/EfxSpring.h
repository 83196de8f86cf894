#pragma once
// The camera spring effect: one directional push of the game camera, then
// it ends. It waits while the world view has no camera, and pushes only
// when the controlled character is within its radius; with the distance
// falloff the push weakens towards the radius.
//
// Its record data:
//   0  f32 damping (handed to the camera)
//   4  f32 direction x   8 f32 direction y
//   12 u32 flags (bit 0 a random direction, bit 1 distance falloff)
//   16 f32 magnitude   20 f32 radius (game units)
//   24 f32 stiffness (handed to the camera)

#include <cstdint>

#include "Vara/Effect/Cli/EfxEffect.h"

namespace EffectClient {

constexpr uint32_t EFFECT_SPRING_BYTES = 28;
constexpr uint32_t EFFECT_SPRING_FLAG_RANDOM = 0x1;
constexpr uint32_t EFFECT_SPRING_FLAG_FALLOFF = 0x2;

struct EffectSpringData {
    float damping = 0;
    float direction[2] = {};
    uint32_t flags = 0;
    float magnitude = 0;
    float radius = 0;
    float stiffness = 0;
};

// What a spring hands the camera.
struct EffectSpringPush {
    float magnitude;
    float direction[2];
};

// The push at a squared distance from the controlled character, the random
// direction drawn when the record asks for one; false beyond the radius.
bool EffectSpringCompute(const EffectSpringData& data, float distanceSq, EffectSpringPush* out);

class CEffectSpring final : public CEffect {
public:
    explicit CEffectSpring(const EffectCreate& create);

protected:
    void OnUpdate(float seconds, const Coord3f& camera) override;
    bool OnUpdateStopping(float, const Coord3f&) override { return true; }
    void OnTransformChanged() override;
    bool OnAttach(const EffectAttach& attach, uint32_t attachFlags) override;
    void OnDetach() override { Stop(); }

private:
    Coord3f m_position{0, 0, 0};
    bool m_hasSection = false;
};

void EfxSpringRegister();

}  // namespace EffectClient
