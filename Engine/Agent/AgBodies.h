#pragma once
// The bodies of keyframed and dynamic agents on the map's collision scene:
// the scene's keyframed and dynamic colliders behind the agents' collider
// interfaces. A keyframed body is a primitive (a box or a cylinder) of the
// agent's radius and height, or of the shape values read as those two
// floats; model files are not made into bodies here, so such an agent
// falls back to its shape or its simple body. A maker made without a
// scene puts each body on the scene of the map loaded when the body is
// made (none: no body).

#include "Engine/Agent/AgKinds.h"

#include "Core/Collections/Array.h"

class CCollideScene;
class CAgentSceneBody;

class CAgentSceneBodies final : public IAgentColliderMaker {
public:
    explicit CAgentSceneBodies(CCollideScene* scene = nullptr) : m_scene(scene) {}
    // Bodies still waiting for their collider to go are freed with the maker
    // (the scene must outlive it).
    ~CAgentSceneBodies();
    CAgentSceneBodies(const CAgentSceneBodies&) = delete;
    CAgentSceneBodies& operator=(const CAgentSceneBodies&) = delete;

    // A body whose collider told it that it is gone; freed at the next
    // safe point, as the collider may still post to it on its way out.
    void Retire(CAgentSceneBody* body) { m_retired.Add(body); }
    void FreeRetired();

    IAgentKeyframedCollider* CreateKeyframedFromModel(CAgent* owner, uint32_t colliderKind, const char* modelFile,
                                                      const uint32_t placement[4], const uint32_t shape[2],
                                                      float scale, const uint32_t third[2]) override;
    IAgentKeyframedCollider* CreateKeyframedFromShape(CAgent* owner, uint32_t colliderKind,
                                                      const uint32_t* placement, const uint32_t shape[2],
                                                      const uint32_t third[2]) override;
    IAgentKeyframedCollider* CreateKeyframedSimple(CAgent* owner, uint32_t colliderKind,
                                                   const uint32_t placement[4], const uint32_t shape[2],
                                                   float radius, float height, const uint32_t third[2]) override;
    IAgentDynamicCollider* CreateDynamic(CAgent* owner, const SectionPoint& position, float radius,
                                         float parameter) override;

private:
    CCollideScene* Scene() const;
    IAgentKeyframedCollider* MakePrimitive(CAgent* owner, uint32_t colliderKind, const uint32_t* placement,
                                           float radius, float height);
    CCollideScene* m_scene;
    TArray<CAgentSceneBody*> m_retired;
};
