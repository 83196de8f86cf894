// The missile views that follow the missile client's missiles.

#include "Vara/World/Missile/MslCliViews.h"

#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvMissile.h"
#include "Vara/World/Missile/MslCliContext.h"

namespace MissileClient {

namespace {

class CMissileViews final : public IContextNotify {
public:
    void OnMissileLaunched(CMissile* missile) override {
        // Views need the agent views to find where a missile leaves from.
        if (AgentView::AgentViewContextGet())
            (void)AgentView::AvMissileCreate(missile);
    }
    void OnMissileRemoved(CMissile* missile) override {
        AgentView::CAvMissile* view = AgentView::AvMissileManager().Get(missile->GetId());
        if (view && view->GetMissile() == missile)
            AgentView::AvMissileDestroy(view);
    }
};

CMissileViews s_views;

}  // namespace

void MissileViewsConnect() {
    CContext* missiles = MissileClientContext();
    if (!missiles)
        return;
    missiles->OnConnect();
    missiles->AddNotify(&s_views);
}

void MissileViewsDisconnect() {
    CContext* missiles = MissileClientContext();
    if (!missiles)
        return;
    missiles->OnDisconnect();
    missiles->RemoveNotify(&s_views);
}

void MissileViewsAdvance(float seconds) {
    // The views follow with the agent views' own advance.
    if (CContext* missiles = MissileClientContext())
        missiles->Advance(seconds);
}

}  // namespace MissileClient
