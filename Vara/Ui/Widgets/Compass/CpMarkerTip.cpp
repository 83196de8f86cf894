// The compass's marker and shrine tooltips.

#include "Vara/Ui/Widgets/Compass/CpMarkerTip.h"

#include <cfloat>

#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/WorldMapManagers/WmRenderManager.h"
#include "Vara/Ui/Widgets/ToolTip/TtMarker.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmMarker.h"
#include "Vara/WorldMapModel/WmmResource.h"
#include "Vara/WorldMapModel/WmmTracked.h"
#include "Vara/Ui/Widgets/Compass/CpItems.h"

namespace Ui::Compass {

// Finds the world-map item nearest to a continent point and keeps one tooltip for such an item
// open as a child of the compass's frame. CpMarkerTipFind only searches; its result, null
// included, is what Hover takes. Hover remembers the item and its tooltip between calls, so a
// repeated call for the same item leaves the open tooltip alone, while a new item or null destroys
// it first. The item's model type then picks the content: a member's, a waypoint's or a marker's
// tooltip.
const WmmModel* CpMarkerTipFind(const WmmContext* model, WorldMapManagers::IWmRenderSource* source, Coord2f at,
                                float reach) {
    if (!model || !model->IsActive() || !source)
        return nullptr;
    const uint32_t mapId = source->GetCurrentMapId();
    // A marker or shrine first; a tracked member shown only where none is.
    for (const bool members : {false, true}) {
        const WmmModel* best = nullptr;
        // Starting at the reach squared makes this both the limit and the best distance so far,
        // without a square root. With a reach of 10, an item off by (6, 8) gives 100 and still
        // counts; at equal distance the later item wins.
        float bestSq = reach * reach;
        unsigned index = 0;
        while (WmmModel* item = model->EnumModels(&index)) {
            const int32_t type = item->GetModelType();
            if (members ? type != WORLD_MAP_MODEL_TYPE_TRACKED_PLAYER ||
                              !static_cast<const WmmTrackedPlayer*>(item)->IsShown()
                        : type != WORLD_MAP_MODEL_TYPE_MARKER && type != WORLD_MAP_MODEL_TYPE_RES_SHRINE)
                continue;
            Coord2f p = item->GetPosition();
            // Distances are taken in continent units, so an item placed in map units is converted
            // first and passed over when that fails.
            if (item->GetCoordMode() == WORLD_MAP_COORD_MAP && !source->MapToContinent(p, mapId, &p))
                continue;
            const float dx = p.x - at.x, dy = p.y - at.y, sq = dx * dx + dy * dy;
            if (sq <= bestSq)
                best = item, bestSq = sq;
        }
        // Leaving after the first pass lets a marker or shrine within reach win even over a nearer
        // member.
        if (best)
            return best;
    }
    return nullptr;
}

void CCpMarkerTip::Hover(uint32_t compassFrame, const WmmModel* item) {
    // The tooltip may have gone without the compass (the cursor's tooltip
    // rules): only the compass's own child is ours.
    if (m_tooltip && FrameGetChild(compassFrame, COMPASS_CHILD_TOOLTIP) != m_tooltip)
        m_tooltip = 0, m_item = nullptr;
    // The same item without an open tooltip goes on, so one that had nothing to show last time is
    // tried again.
    if (item == m_item && (m_tooltip || !item))
        return;
    if (m_tooltip)
        FrameDestroy(m_tooltip);
    // Cleared before the early returns below, which would otherwise keep the id of a destroyed
    // frame.
    m_tooltip = 0;
    m_item = item;
    if (!item)
        return;
    if (item->GetModelType() == WORLD_MAP_MODEL_TYPE_TRACKED_PLAYER) {
        m_tooltip = CpMemberTooltipCreate(compassFrame, COMPASS_CHILD_TOOLTIP,
                                          static_cast<const WmmTrackedPlayer*>(item));
        return;
    }
    if (item->GetModelType() == WORLD_MAP_MODEL_TYPE_RES_SHRINE) {
        // The shrine's handle is its point's data id.
        const auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(static_cast<const WmmResShrine*>(item)->GetShrine()));
        const PointOfInterestClient::CContext* pois = PoiClientContext();
        const PointOfInterestClient::CPointOfInterest* poi = pois ? pois->FindPointOfInterest(id) : nullptr;
        if (!poi || !poi->GetDef())
            return;
        m_tooltip = CtlTooltipCreate(compassFrame, COMPASS_CHILD_TOOLTIP, CtlTooltipContent{0, TtWaypointProc, nullptr});
        if (TtWaypoint* waypoint = TtWaypointGet(CtlTooltipGetContentFrame(m_tooltip)))
            waypoint->SetPoi(poi->GetDef());
        return;
    }
    const auto* marker = static_cast<const MarkerClient::CMarker*>(static_cast<const WmmMarker*>(item)->GetMarker());
    if (!marker || !marker->GetMarkerDef())
        return;
    if (marker->IsResShrineMarker()) {
        m_tooltip = CtlTooltipCreate(compassFrame, COMPASS_CHILD_TOOLTIP, CtlTooltipContent{0, TtWaypointProc, nullptr});
        if (TtWaypoint* waypoint = TtWaypointGet(CtlTooltipGetContentFrame(m_tooltip)))
            waypoint->SetMarker(marker);
        return;
    }
    // params lives on the stack, so the pointer handed over below is good only until Hover
    // returns.
    MarkerToolTipCreateParams params(marker);
    if (!params.codedText && !marker->GetMarkerDef()->entryCount)
        return;  // nothing to tell
    m_tooltip = CtlTooltipCreate(compassFrame, COMPASS_CHILD_TOOLTIP, CtlTooltipContent{0, TtMarkerProc, &params});
}

}  // namespace Ui::Compass
