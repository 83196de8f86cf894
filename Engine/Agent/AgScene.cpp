/*
 * Puts the thread's agent world on the map's collision scene. AgentWorldStart makes an adapter and
 * the world registers itself through it; from then on the start of a scene step runs Advance, the
 * collider stage runs PostAdvance, and batches and section changes flow back to the scene.
 */
#include "Engine/Agent/AgScene.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Map/Collide/CoScene.h"

CAgentCollideScene::~CAgentCollideScene() {
    if (m_world)
        m_scene->RemoveCallback(this);
}

void CAgentCollideScene::AddAdvanceListener(CAgentWorld* world) {
    ASSERT(!m_world);
    m_world = world;
    m_scene->AddCallback(this, 0);
}

void CAgentCollideScene::RemoveAdvanceListener(CAgentWorld* world) {
    ASSERT(m_world == world);
    m_scene->RemoveCallback(this);
    m_world = nullptr;
}

void CAgentCollideScene::BeginBatch() { m_scene->BeginBatch(); }
void CAgentCollideScene::EndBatch() { m_scene->EndBatch(); }

void CAgentCollideScene::OnSectionChanged(uint32_t a, uint32_t b, uint32_t sectionId) {
    // Packs a into the low half and b into the high half: a = 1, b = 2 gives 0x0000000200000001.
    m_scene->SetPlatformSection(static_cast<uint64_t>(a) | (static_cast<uint64_t>(b) << 32), sectionId);
}

void CAgentCollideScene::OnStepBegin(unsigned stepMilliseconds, uint32_t stepIndex) {
    if (m_world)
        m_world->Advance(stepMilliseconds, stepIndex);
}

void CAgentCollideScene::OnStepColliders(unsigned stepMilliseconds, uint32_t stepIndex) {
    if (m_world)
        m_world->PostAdvance(stepMilliseconds, stepIndex);
}

// ---- The thread's world on the current map ----

namespace {

// The adapter of the thread's world, made by AgentWorldStart.
thread_local CAgentCollideScene* t_agentScene = nullptr;

}  // namespace

void AgentWorldStart() {
    AgentContext* context = AgentContextGet();
    if (!context)
        return;
    MemDelete(t_agentScene);
    t_agentScene = nullptr;
    // Without a collision scene the adapter stays null and the world starts with no step listener.
    if (CCollideScene* scene = CollideGetScene())
        t_agentScene = MemNew<CAgentCollideScene>(AgentMemCategory(), scene);
    context->world.Start(context, t_agentScene);
}

void AgentWorldStop() {
    // The world stops before the adapter goes, because Stop still calls RemoveAdvanceListener on
    // it.
    if (AgentContext* context = AgentContextGet())
        context->world.Stop();
    MemDelete(t_agentScene);
    t_agentScene = nullptr;
}
