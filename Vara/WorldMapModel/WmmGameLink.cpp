// The client's model over the thread's game contexts: the character context
// for characters, owners and attitudes, the agent world for positions, the
// agent views for the character views and the controlled facing, the map
// layout for floors and zones; their notifications reach the model while it
// is active.

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgIAgent.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Layout/MlConst.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmGame.h"

namespace {

class CWmmGameLink final : public IWmmGame,
                           private AgentView::IAvContextNotify,
                           private CharClient::IContextNotify,
                           private MapLayoutClient::IContextNotify {
public:
    uint32_t GetControlledAgentId() override {
        CharClient::CContext* characters = CharClientContext();
        const CAgent* agent = characters ? characters->GetControlledAgent() : nullptr;
        return agent ? agent->GetAgentId() : 0;
    }

    bool GetAgentPosition(uint32_t agentId, Coord3f* out) override {
        const IAgent* agent = agentId ? AgentGetOuter(agentId) : nullptr;
        if (!agent)
            return false;
        float at[3];
        agent->GetPosition(at);
        *out = {at[0], at[1], at[2]};
        return true;
    }

    bool FindCharacter(uint32_t agentId, WmmCharacterInfo* out) override {
        CharClient::CContext* characters = CharClientContext();
        CharClient::CCharacter* character = characters ? characters->CharacterFindFinalized(agentId) : nullptr;
        if (!character || !character->GetAgent())
            return false;
        out->ownerAgentId = character->GetMasterAgentId();
        out->player = character->IsPlayer();
        out->attitude = characters->GetAttitudeToward(character->GetAgent());
        return true;
    }

    void GetCharacterViewAgents(TArray<uint32_t>* out) override {
        AgentView::CContext* views = AgentView::AgentViewContextGet();
        if (!views)
            return;
        TArray<AgentView::CAvCharacter*> characters;
        views->GetCharacterViews(&characters);
        for (AgentView::CAvCharacter* view : characters)
            out->Add(view->GetAgentId());
    }

    bool GetControlledFacing(Coord2f* out) override {
        AgentView::CContext* views = AgentView::AgentViewContextGet();
        const AgentView::CAvCharacter* view = views ? views->GetControlledCharacterView() : nullptr;
        if (!view)
            return false;
        float facing[3];
        view->GetFacing(facing);
        *out = {facing[0], facing[1]};
        return true;
    }

    bool IsWvwMap() override { return MissionIsCurrentMapWvw(); }

    int32_t GetCurrentFloor() override {
        const MapLayoutClient::CContext* layout = MapLayoutClientContext();
        return layout ? layout->GetFloor() : MapLayoutClient::FLOOR_NONE;
    }
    uint64_t GetZoneKey(const Coord3f& position) override {
        return MapLayoutSurfaceAt(position, MapLayoutClient::SURFACE_KIND_OTHER);
    }
    int32_t GetZoneFloor(uint64_t key, const Coord3f& position) override {
        return MapLayoutFloorFromSurface(position, nullptr, key);
    }

    void Listen(WmmContext* model, bool on) override {
        m_model = on ? model : nullptr;
        AgentView::CContext* views = AgentView::AgentViewContextGet();
        CharClient::CContext* characters = CharClientContext();
        MapLayoutClient::CContext* layout = MapLayoutClientContext();
        if (on) {
            if (views)
                views->AddNotify(this);
            if (characters)
                characters->AddNotify(this);
            if (layout)
                layout->AddNotify(this);
            return;
        }
        if (views)
            views->RemoveNotify(this);
        if (characters)
            characters->RemoveNotify(this);
        if (layout)
            layout->RemoveNotify(this);
    }

private:
    void OnCharacterViewCreated(AgentView::CAvCharacter* view) override {
        if (m_model && view)
            m_model->OnCharacterViewCreated(view->GetAgentId());
    }
    void OnCharacterViewDestroyed(AgentView::CAvCharacter* view) override {
        if (m_model && view)
            m_model->OnCharacterViewDestroyed(view->GetAgentId());
    }
    void OnControlledCharacterChanged(CharClient::CCharacter* previous) override {
        if (m_model)
            m_model->OnControlledCharacterChanged(previous ? previous->GetAgentId() : 0);
    }
    void OnFloorChanged(int32_t, uint64_t, uint32_t) override {
        if (m_model)
            m_model->OnFloorChanged();
    }

    WmmContext* m_model = nullptr;
};

CWmmGameLink* s_link = nullptr;
WmmContext* s_model = nullptr;

}  // namespace

WmmContext* WorldMapModelGet() { return s_model; }

void WorldMapModelCreate() {
    if (s_model)
        return;
    s_link = MemNew<CWmmGameLink>(MemCategoryGetWorldMap());
    s_model = MemNew<WmmContext>(MemCategoryGetWorldMap(), s_link);
}

void WorldMapModelDestroy() {
    MemDelete(s_model);
    s_model = nullptr;
    MemDelete(s_link);
    s_link = nullptr;
}
