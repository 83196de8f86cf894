#pragma once
// The play's characters in a test: character agents standing on the loaded
// map's collision scene, as the play's collider maker makes them, in the
// world as the server's entry puts them.

#include <memory>

#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgCharCollider.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/MapThunk.h"

class CMainTestCharacters {
public:
    ~CMainTestCharacters() { Stop(); }
    // The characters made from now on stand on the map's collision scene.
    bool Start() {
        m_scene = static_cast<CCollideScene*>(MapThunkGetCollide());
        if (!m_scene)
            return false;
        m_colliders = std::make_unique<CAgentCharColliderMaker>(m_scene);
        AgentCharSetControllerMaker(m_colliders.get());
        return true;
    }
    void Stop() {
        if (!m_colliders)
            return;
        AgentCharSetControllerMaker(nullptr);
        m_colliders.reset();
        m_scene = nullptr;
    }
    // A character agent at (x, y) on the collision ground (which is the
    // ground the world draws), under a tree's crown too. Null when there is
    // no ground there or the world refuses the agent.
    CAgentChar* Stand(CAgentWorld* world, uint32_t agentId, uint32_t ownerValue, float x, float y) {
        CollideHit ground{};
        constexpr uint32_t TERRAIN = 0x400;  // the scene's ray flag of the terrain
        if (!m_scene || !m_scene->RayCast({x, y, -10000.0f}, {x, y, 10000.0f}, TERRAIN, &ground))
            return nullptr;
        AgentCharCreate create;
        create.agentId = agentId;
        create.agentType = AGENT_TYPE_CHAR;
        create.ownerValue = ownerValue;
        create.radius = 13.0f;
        create.height = 130.0f;
        create.position.position[0] = x;
        create.position.position[1] = y;
        create.position.position[2] = ground.position.z;
        create.position.absent = false;
        CAgentChar* agent = CAgentChar::Create(world, create);
        const float noBox[3] = {0, 0, 0};
        if (agent)
            agent->EnterWorld(noBox, 0);
        return agent;
    }

private:
    CCollideScene* m_scene = nullptr;
    std::unique_ptr<CAgentCharColliderMaker> m_colliders;
};
