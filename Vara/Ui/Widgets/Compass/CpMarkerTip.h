#pragma once
// The tooltip of the marker or resurrection shrine under the pointer on the
// compass: the marker tooltip for a marker, the waypoint tooltip for a
// shrine or a shrine's marker; where neither is, the tooltip of a tracked
// party or guild member the compass shows. The compass hands it each pointer move over
// its map; it opens the tooltip as the compass's child, keeps it while the
// pointer stays on the same item and closes it off every item.
// Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

class WmmContext;
class WmmModel;

namespace Ui::WorldMapManagers {
class IWmRenderSource;
}

namespace Ui::Compass {

// Past the compass's own children (0x05020200 to 0x05020214).
constexpr uint32_t COMPASS_CHILD_TOOLTIP = 0x05020220;
// The pointer's reach about an item, in view pixels.
constexpr float COMPASS_TIP_REACH = 10.0f;

// The marker or shrine nearest to the continent point within the reach
// (continent units); without one, the nearest shown tracked member; null
// for none.
const WmmModel* CpMarkerTipFind(const WmmContext* model, WorldMapManagers::IWmRenderSource* source, Coord2f at,
                                float reach);

class CCpMarkerTip {
public:
    // item null: closes the tooltip.
    void Hover(uint32_t compassFrame, const WmmModel* item);
    const WmmModel* GetItem() const { return m_item; }
    // The tooltip dialog open now, 0 for none.
    uint32_t GetTooltip() const { return m_tooltip; }

private:
    const WmmModel* m_item = nullptr;
    uint32_t m_tooltip = 0;
};

}  // namespace Ui::Compass
