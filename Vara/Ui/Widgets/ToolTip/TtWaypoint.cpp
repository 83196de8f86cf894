// The waypoint tooltip: a point of interest's name, travel cost and state.

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/Ui/Widgets/ToolTip/TtMarker.h"
#include "Vara/World/Poi/PoiCliContext.h"

namespace Ui {

// Shows a waypoint's name, cost, travel state and map name as children stacked from top to bottom.
// SetMarker resolves a marker to its point-of-interest record, lets SetPoi fill the children, and
// then decides the map label again from the marker itself. The game facts come through ITtMapEnv.
// TT_WAYPOINT_STYLE_NO_COST is tested both at creation and in SetPoi, so it has to be set when the
// frame is made.
uint32_t TtMapMakeText(uint32_t parent, uint32_t code, TextCoded text, int32_t font);

namespace {

constexpr uint32_t WP_METER_STYLE = 560;
constexpr int32_t WP_FONT_NAME = 21, WP_FONT_TEXT = 22;

}  // namespace

void TtWaypointProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<TtWaypoint>::Proc(hdr, in, out); }

void TtWaypoint::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, 0);
    // SetPoi looks the meter up by its child code and skips the whole cost step when it was not
    // made here.
    if (!FrameTestStyles(m_frameId, TT_WAYPOINT_STYLE_NO_COST))
        FrameCreate(m_frameId, WP_METER_STYLE, TT_WAYPOINT_CHILD_COST, MoneyMeterProc, nullptr);
}

void TtWaypoint::SetMarker(const MarkerClient::CMarker* marker) {
    ASSERTMSG(marker, "marker");
    ASSERTMSG(!marker || marker->IsResShrineMarker(), "marker->IsResShrineMarker()");
    if (!marker || !marker->IsResShrineMarker())
        return;
    ITtMapEnv& env = TtMapEnv();
    // Without a record the name, cost and state stay as they were; only the map label below is
    // redone.
    if (const void* poiDef = env.ShrineMarkerPoi(marker))
        SetPoi(poiDef);
    // SetPoi may just have made this label for the point, so it is removed before the marker's own
    // map decides.
    FrameDestroyIfValid(FrameGetChild(m_frameId, TT_WAYPOINT_CHILD_MAP_LABEL));
    if (env.MarkerOnCurrentMap(marker))
        TtMapMakeText(m_frameId, TT_WAYPOINT_CHILD_MAP_LABEL, env.CurrentMapName(), WP_FONT_TEXT);
}

void TtWaypoint::SetPoi(const void* poiDef) {
    ASSERTMSG(poiDef, "poiDef");
    if (!poiDef)
        return;
    m_poiDef = poiDef;
    ITtMapEnv& env = TtMapEnv();
    // 1. The name; a point the server sent no shrine record for keeps its
    // plain name.
    TextCoded name = env.PoiName(poiDef);
    // Starts as true, so the name is marked unavailable only when the lookup says so.
    bool available = true;
    const bool shrine = env.PoiShrine(poiDef, &available);
    DATA_CHECK_OK(shrine, "waypoint tooltip: point of interest %u has no shrine record (poiShrine)",
                  PointOfInterestClient::PoiDefGetDataId(poiDef));
    if (shrine && !available && !name.IsEmpty())
        name = TextEncodeStrWithParams(TT_WAYPOINT_TEXT_UNAVAILABLE, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, name)});
    TtMapMakeText(m_frameId, TT_WAYPOINT_CHILD_NAME, name, WP_FONT_NAME);
    // 2. The cost against the coins.
    if (const uint32_t meter = FrameGetChild(m_frameId, TT_WAYPOINT_CHILD_COST)) {
        const uint32_t cost = env.TravelCost(poiDef);
        // The amount travels in the pointer value itself, whereas the colour below is passed by
        // address and that address is valid only during the call.
        FrameSendMsg(meter, MONEY_METER_MSG_SET_AMOUNT, reinterpret_cast<void*>(uintptr_t{cost}), nullptr);
        uint64_t coins = 0;
        // Having exactly the cost is enough: for a cost of 100, 99 coins give the short colour and
        // 100 give 0. Coins that cannot be read also give 0.
        const uint32_t color = env.Coins(&coins) && coins < cost ? TT_WAYPOINT_COLOR_SHORT : 0;
        FrameSendMsg(meter, MONEY_METER_MSG_SET_COLOR, const_cast<uint32_t*>(&color), nullptr);
    }
    // 3. Whether travel is refused now.
    uint32_t state = TT_WAYPOINT_TEXT_TRAVEL;
    bool refused = false;
    // The style is tested first, so a tooltip without a cost shows no refusal. Otherwise the
    // controlled character's refusal is enough, while another player's counts only on a map that
    // shares it.
    if (FrameTestStyles(m_frameId, TT_WAYPOINT_STYLE_NO_COST))
        state = TT_WAYPOINT_TEXT_NONE;
    else if (env.ControlledRefused() || (env.CurrentMapSharesRefusal() && env.AnyPlayerRefused()))
        state = TT_WAYPOINT_TEXT_REFUSED, refused = true;
    if (const uint32_t text = TtMapMakeText(m_frameId, TT_WAYPOINT_CHILD_STATE, TextEncodeStr(state), WP_FONT_TEXT))
        CtlTextSetColor(text, refused ? TT_WAYPOINT_COLOR_SHORT : 0);
    // 4. The map's name when the point lies on the current map.
    FrameDestroyIfValid(FrameGetChild(m_frameId, TT_WAYPOINT_CHILD_MAP_LABEL));
    if (env.PoiOnCurrentMap(poiDef))
        TtMapMakeText(m_frameId, TT_WAYPOINT_CHILD_MAP_LABEL, env.CurrentMapName(), WP_FONT_TEXT);
    FrameInvalidateMeasure(m_frameId);
}

void TtWaypoint::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f limit{record->maxWidth, record->maxHeight};
    Coord2f size{0, 0};
    // The widest child sets the width and the heights add up. OnArrange walks the same codes in
    // the same order, so a new child has to go into both lists.
    for (uint32_t code : {TT_WAYPOINT_CHILD_NAME, TT_WAYPOINT_CHILD_COST, TT_WAYPOINT_CHILD_STATE, TT_WAYPOINT_CHILD_MAP_LABEL}) {
        const Coord2f s = FrameMeasureOrZero(FrameGetChild(m_frameId, code), limit);
        size.x = std::max(size.x, s.x);
        size.y += s.y;
    }
    *record->nativeSize = size;
}

void TtWaypoint::OnArrange(FrameArrangeRecord* record) {
    Rect2f area = record->content;
    for (uint32_t code : {TT_WAYPOINT_CHILD_NAME, TT_WAYPOINT_CHILD_COST, TT_WAYPOINT_CHILD_STATE, TT_WAYPOINT_CHILD_MAP_LABEL})
        if (const uint32_t child = FrameGetChild(m_frameId, code)) {
            // Each placed child takes its height off the top of the shared area, which puts the
            // next one below it.
            FrameMarginsParams params{};
            FrameSetMargins(child, FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_CONSUME_VERTICAL,
                            &area, &params);
        }
}

}  // namespace Ui
