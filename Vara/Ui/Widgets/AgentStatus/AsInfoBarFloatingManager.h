#pragma once
// The floater manager's info bars: one floating info bar per agent in the
// world that should have one (characters with their records, gadgets that
// show health, items), made when its view comes and on a rescan every five
// seconds while the agent is within 5000 units, and gone with its view.
// Client context thread only.

#include <cstdint>

#include "Vara/AgentView/AvContext.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/AgentStatus/AsFloaterManager.h"

namespace Ui::AgentStatus {

constexpr float AS_INFO_BAR_RESCAN_SECONDS = 5.0f;
constexpr float AS_INFO_BAR_MAX_DISTANCE = 5000.0f;

bool AgentShouldHaveInfoBar(const AsAgentFacts& facts);

class CAsInfoBarFloatingManager final : public IAsFloaterSubManager, private AgentView::IAvContextNotify {
public:
    ~CAsInfoBarFloatingManager();
    void Init(uint32_t managerFrameId, uint32_t firstCode, uint32_t termCode) override;
    void Shutdown() override;
    bool GetChildPosition(uint32_t childFrameId, Coord3f* out) override;
    void PlaceChild(uint32_t childFrameId, const Rect2f& screen) override;
    void OnTimer(uint32_t timerId) override;

    // The bar of an agent, or 0.
    uint32_t GetBar(uint32_t agentId) const;
    void CreateInfoBar(uint32_t agentId);
    void DestroyInfoBar(uint32_t agentId);
    // Every agent with a view: a bar for those that should have one, none
    // for those that should not any more.
    void Rescan();

private:
    void OnCharacterViewCreated(AgentView::CAvCharacter* view) override;
    void OnCharacterViewDestroyed(AgentView::CAvCharacter* view) override;
    uint32_t AgentOf(uint32_t childFrameId) const;

    AgentView::CContext* m_agentView = nullptr;
};

}  // namespace Ui::AgentStatus
