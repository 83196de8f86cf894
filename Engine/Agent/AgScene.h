#pragma once
// The agent world on the map's collision scene: the world listens to the
// scene's steps with order 0, so it advances before every other listener,
// and its batches and section changes go to the scene.

#include "Engine/Agent/AgWorld.h"
#include "Engine/Map/Collide/CoTypes.h"

class CCollideScene;

class CAgentCollideScene final : public IAgentScene, public ICollideSceneCallback {
public:
    explicit CAgentCollideScene(CCollideScene* scene) : m_scene(scene) {}
    CAgentCollideScene(const CAgentCollideScene&) = delete;
    CAgentCollideScene& operator=(const CAgentCollideScene&) = delete;
    ~CAgentCollideScene();

    CCollideScene* GetScene() const { return m_scene; }

    void AddAdvanceListener(CAgentWorld* world) override;
    void RemoveAdvanceListener(CAgentWorld* world) override;
    void BeginBatch() override;
    void EndBatch() override;
    void OnSectionChanged(uint32_t a, uint32_t b, uint32_t sectionId) override;

    void OnStepBegin(unsigned stepMilliseconds, uint32_t stepIndex) override;
    void OnStepColliders(unsigned stepMilliseconds, uint32_t stepIndex) override;

private:
    CCollideScene* m_scene;
    CAgentWorld* m_world = nullptr;
};
