/*
 * Answers the combat geometry's questions about the world from two sources: rays go to a collision
 * scene, eye heights and velocities to the agent's outer object. A missing scene counts as a miss
 * and a missing outer object as zero, so callers need no check of their own.
 */
#include "Vara/World/Combat/CombatScene.h"

#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgIAgent.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/Collide/CoScene.h"

namespace CombatClient {

bool CCombatSceneWorld::CastRay(const SectionPoint& from, const SectionPoint& to, uint32_t mask, CombatRayHit* hit) {
    // Looked up anew for each cast unless one was given, so a change of map needs no new world
    // object.
    CCollideScene* scene = m_scene ? m_scene : CollideGetScene();
    if (!scene)
        return false;
    CollideHit found;
    if (!CollideCastRayFirst(scene, CollideToPhysics({from.x, from.y, from.z}), CollideToPhysics({to.x, to.y, to.z}),
                             mask, &found))
        return false;
    if (hit) {
        hit->point = {found.position.x, found.position.y, found.position.z, found.position.section};
        hit->normal[0] = found.normal.x;
        hit->normal[1] = found.normal.y;
        hit->normal[2] = found.normal.z;
    }
    return true;
}

float CCombatSceneWorld::GetEyeHeight(const CAgent* agent) {
    const IAgent* outer = agent ? agent->GetOuter() : nullptr;
    return outer ? outer->GetHeight() : 0.0f;
}

void CCombatSceneWorld::GetAgentVector(const CAgent* agent, float vector[3]) {
    vector[0] = vector[1] = vector[2] = 0.0f;
    if (const IAgent* outer = agent ? agent->GetOuter() : nullptr)
        outer->GetVelocity(vector);
}

}  // namespace CombatClient
