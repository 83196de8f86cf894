#pragma once
// The combat world over the collision scene: line of sight and ground
// probes ask the scene's nearest-hit ray query, eye heights and the
// agents' vectors come from the agent layer.
//
//   CombatClient::CCombatSceneWorld world;   // the current map's scene
//   CombatClient::CombatSetWorld(&world);
//
// Rays take and give game units; the scene works in physics units (game
// units / 32, z negated), so each cast converts on the way in and the hit
// comes back in game units. Points relative to a moving platform go to the
// scene as they are: the client has no platform service yet.

#include "Vara/World/Combat/CombatGeometry.h"

class CCollideScene;

namespace CombatClient {

class CCombatSceneWorld final : public ICombatWorld {
public:
    // The scene to cast in; null: the current map's scene at each cast
    // (none: every ray misses).
    explicit CCombatSceneWorld(CCollideScene* scene = nullptr) : m_scene(scene) {}

    bool CastRay(const SectionPoint& from, const SectionPoint& to, uint32_t mask, CombatRayHit* hit) override;
    // The agent's height: the eye is at the top of its body.
    float GetEyeHeight(const CAgent* agent) override;
    // The agent's velocity.
    void GetAgentVector(const CAgent* agent, float vector[3]) override;

private:
    CCollideScene* m_scene;
};

}  // namespace CombatClient
