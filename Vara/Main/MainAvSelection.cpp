#include "Vara/Main/MainAvSelection.h"

#include "Engine/PostProc/PostProc.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/Main/MainGameplay.h"
#include "Vara/Main/MainWorldAgents.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/View/ViewContext.h"
#include "Vara/World/AgentSelection/AsContext.h"

namespace {

constinit CMainAvHooks s_avHooks;
constinit bool s_avInstalled = false;

// The views' selected agent is the selection's lock: each change of it is
// the agent views' selection change (the new target's sound and the old
// one's take their priority).
class CLockWatch final : public AgentSelection::IAgentSelectionNotify {
public:
    void OnLockedSelectionChanged(uint32_t previous) override {
        AgentView::AgentViewContextGet()->OnSelectionChanged(previous);
    }
};
constinit CLockWatch s_lockWatch;

}  // namespace

// Player ids carry their tag bit and are no agents: only agents select a view.
uint32_t CMainAvHooks::GetSelectedAgentId() {
    const uint64_t selected = MainGameplaySelected();
    return selected < MAIN_GAMEPLAY_PLAYER_TAG ? static_cast<uint32_t>(selected) : 0;
}

bool CMainAvHooks::IsOutlineEnabled() {
    const Ui::CContext* context = UiContextGet();
    return context && context->IsUiFlagSet(MAIN_AV_OUTLINE_UI_FLAG);
}

uint32_t CMainAvHooks::GetViewId() {
    const View::CContext* view = ViewContextGet();
    return view ? view->GetView() : 0;
}

// The outline pass keeps a pair for outlines drawn through what stands in
// front (see-through) and one for the others.
void CMainAvHooks::SetOutlineColors(bool seeThrough, const float outline[4], const float interior[4]) {
    PostProcSetSelectionColors(seeThrough ? 1 : 0, outline, interior);
}

// The running world's hooks stay: replacing them would lose their camera
// and base-model answers, and they answer the selection themselves.
void MainAvSelectionInstall() {
    if (!MainWorldAgentsRunning())
        AgentView::AvSetHooks(&s_avHooks);
    AgentSelection::AgentSelectionContext()->RegisterNotify(&s_lockWatch);
    s_avInstalled = true;
}

void MainAvSelectionRemove() {
    if (!s_avInstalled)
        return;
    if (AgentView::AvHooks() == &s_avHooks)
        AgentView::AvSetHooks(nullptr);
    AgentSelection::AgentSelectionContext()->UnregisterNotify(&s_lockWatch);
    s_avInstalled = false;
}

bool MainAvSelectionIsInstalled() { return s_avInstalled; }
