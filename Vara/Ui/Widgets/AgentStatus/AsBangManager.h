#pragma once
// The floater manager's marker bangs: one bang over every agent whose
// marker in the marker context has a bang image, the plain kind or, for a
// marker that stands for a task region, the kind that fills with the task's
// progress. The bangs are made from the context's markers at the start and
// as the context announces bangs, and go with them; placed over the agents'
// heads each frame, scaled by depth. Client context thread only.

#include <cstdint>

#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsFloaterManager.h"
#include "Vara/World/Marker/MkrCliContext.h"

namespace Ui::AgentStatus {

class CAsBangManager final : public IAsFloaterSubManager, private MarkerClient::IMarkerNotify {
public:
    ~CAsBangManager() override;
    void Init(uint32_t managerFrameId, uint32_t firstCode, uint32_t termCode) override;
    void Shutdown() override;
    bool GetChildPosition(uint32_t childFrameId, Coord3f* out) override;
    void PlaceChild(uint32_t childFrameId, const Rect2f& screen) override;
    void OnUpdate(float seconds) override;

    // The bang over an agent, or 0.
    uint32_t GetBang(uint32_t agentId) const;
    // Makes, remakes (a change of kind) or rebinds the bang of the marker.
    void CreateOrRefreshBang(MarkerClient::CMarker* marker);

private:
    void OnContextDestroyed() override;
    void OnBangAdded(MarkerClient::CMarker* marker) override { CreateOrRefreshBang(marker); }
    void OnBangRemoved(MarkerClient::CMarker* marker) override;
    uint32_t AgentOf(uint32_t childFrameId) const;

    MarkerClient::CContext* m_markerContext = nullptr;
};

}  // namespace Ui::AgentStatus
