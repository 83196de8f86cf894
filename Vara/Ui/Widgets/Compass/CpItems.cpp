// The compass's item frames.

#include "Vara/Ui/Widgets/Compass/CpItems.h"

#include <cmath>
#include <utility>

#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Services/CompassManager/CompassManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Common/TaskRegionIcon/TaskRegionIcon.h"
#include "Vara/Ui/Widgets/WorldMap/WmPointOfInterest.h"
#include "Vara/Ui/Widgets/ContextMenu/CmSmall.h"
#include "Vara/Ui/Widgets/ToolTip/TtMarker.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Gadget/GdCliGadget.h"
#include "Vara/World/Marker/MkrCliMarker.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Pvp/PvpCliTeam.h"
#include "Vara/World/Sector/SctCliContext.h"
#include "Vara/World/Wvw/WvwConst.h"
#include "Vara/WorldMapModel/WmmAgent.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmHighlight.h"
#include "Vara/WorldMapModel/WmmLabel.h"
#include "Vara/WorldMapModel/WmmMarker.h"
#include "Vara/WorldMapModel/WmmPing.h"
#include "Vara/WorldMapModel/WmmResource.h"
#include "Vara/WorldMapModel/WmmTracked.h"
#include "Vara/WorldMapModel/WmmWvwObjective.h"

namespace Ui::Compass {

namespace {

constexpr uint32_t ITEM_ART_KIND = 2;
constexpr uint32_t ITEM_CONE_LAYER = 0, ITEM_ICON_LAYER = 1;

class CDefaultItemEnv final : public ICpItemEnv {};
CDefaultItemEnv s_defaultItemEnv;
ICpItemEnv* s_itemEnv = nullptr;
// Looks the environment up at the time of the call, so one set through CpItemsSetEnv serves from
// the next call on. Without one, the default object answers with ICpItemEnv's own methods.
ICpItemEnv& ItemEnv() { return s_itemEnv ? *s_itemEnv : s_defaultItemEnv; }

// These flags are shared by the item frames and never cleared here, so a fault that repeats for
// many items or on many frames reaches the log once.
bool s_loggedBadItem = false;
bool s_loggedNoPoint = false;
bool s_loggedNoObjectiveInfo = false;

// The one place where this file turns a color, a file and a rectangle into a quad. Callers may
// pass a zero alpha or a zero file to mean "draw nothing" and need no test of their own.
void AddItemIcon(uint32_t frameId, uint32_t layer, const Rect2f& rect, uint32_t color, uint32_t file, Coord2f dims,
             float rotation) {
    // The edges are compared as !(a > b) so that a NaN edge is dropped too: a comparison with NaN
    // is false, and x1 <= x0 would have let it through.
    if (!(color >> 24) || !file || !(rect.x1 > rect.x0) || !(rect.y1 > rect.y0))
        return;
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetModelRect(rect);
    params.SetColor(color);
    params.SetSnapToPixels(0);
    params.materialDims = dims;
    // A rotation that is not finite is ignored and the icon is drawn unturned, rather than passing
    // NaN into the quad's corners.
    if (rotation != 0.0f && std::isfinite(rotation))
        params.SetRotation(rotation);
    CtlArtAddQuad(frameId, &params, ITEM_ART_KIND, &file, 1);
}

// Valid only for the record of a FRAME_MSG_CONTENT. OnFrameMsg tests it for null before
// DrawContent runs, so it is not tested again here.
const Rect2f& ItemContentRect(void* in) { return static_cast<const FrameContentRecord*>(in)->rect; }

// A view cone is left out while the compass or the map turns.
bool ConeFits(const WorldMapManagers::CWmRenderManager* manager) {
    // The comparison with zero is exact: the slightest drawn rotation of the map hides the cone.
    return !CompassManager()->IsCompassRotating() && manager->GetDrawnRotation() == 0.0f;
}

// The cone centred on the item, turned to the camera's heading (the art
// points north), within the map it is drawn over.
void DrawViewCone(uint32_t frameId, void* in) {
    // The cone has a fixed size and takes only its centre from the item's rectangle, so it may
    // reach well beyond a small item.
    const Rect2f& r = ItemContentRect(in);
    const Coord2f c{(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f};
    const float h = CP_VIEW_CONE_SIZE * 0.5f;
    // The heading counts on the continent (y southward), the frame's y
    // grows upward and the art points up.
    const float angle = -ItemEnv().GetCameraHeading() - 1.5707964f;
    // North is a heading of -pi/2 where y runs southward: the angle is pi/2 - pi/2 = 0 and the art
    // stays upright. East is heading 0 and gives -pi/2, a quarter turn clockwise.
    AddItemIcon(frameId, ITEM_CONE_LAYER, {c.x - h, c.y - h, c.x + h, c.y + h}, 0xFFFFFFFF, CP_VIEW_CONE_ART,
                {CP_VIEW_CONE_SIZE, CP_VIEW_CONE_SIZE}, angle);
}

}  // namespace

// Only markers of the distant type have a limit; for other types the offsets are not looked at.
bool CpMarkerIsTooFar(uint32_t markerType, float dx, float dy) {
    if (markerType != CP_MARKER_TYPE_DISTANT)
        return false;
    // In double: the limit is exact at 10000 units.
    const double x = dx, y = dy;
    // Being exactly at the limit counts as too far: 6000 and 8000 give 36,000,000 + 64,000,000 =
    // 100,000,000, which is not below 10000 squared, while 6000 and 7999 give 99,984,001 and pass.
    // The negated test also makes a NaN offset too far.
    return !(x * x + y * y < double(CP_MARKER_FAR_SQ));
}

// Turns a fade into an alpha of 0 to 255, rounding down: 0.5 gives 127.5 and so 127. The finite
// test comes first, so an infinite fade gives 0, not 255, and the conversion to an integer never
// sees a value out of range.
uint32_t CpPingAlpha(float fade) {
    if (!std::isfinite(fade) || fade <= 0.0f)
        return 0;
    return fade >= 1.0f ? 255u : uint32_t(fade * 255.0f);
}

// The environment is borrowed, not owned, and null brings the default back. Markers and party
// members that watch the squad keep the pointer they registered with, so a replaced environment
// must outlive those frames.
void CpItemsSetEnv(ICpItemEnv* env) { s_itemEnv = env; }

// Gives null both when there is no context and when the point is unknown. The shrine code treats
// null as nothing to travel to or open.
const void* ICpItemEnv::FindPoiDef(uint32_t poiId) {
    const PointOfInterestClient::CContext* pois = PoiClientContext();
    const PointOfInterestClient::CPointOfInterest* poi = pois ? pois->FindPointOfInterest(poiId) : nullptr;
    return poi ? poi->GetDef() : nullptr;
}

TextCoded ICpItemEnv::GetGadgetName(uint32_t agentId) {
    const GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext();
    const GadgetClient::CGadget* gadget = gadgets ? gadgets->GetGadget(agentId) : nullptr;
    return gadget ? gadget->GetNameText() : TextCoded();
}

TextCoded ICpItemEnv::GetWvwSectorName(const void* objectiveDef, uint32_t wvwMap) {
    const void* mapDef = WvwConstGetMapDef(wvwMap);
    // The sector is asked for only when both definitions exist; a missing one ends as an empty
    // text, for which the objective's Hover shows no tooltip.
    const void* sector = objectiveDef && mapDef ? WvwConstGetObjectiveSector(objectiveDef, mapDef) : nullptr;
    const SectorClient::CContext* sectors = SectorClientContext();
    return sector && sectors ? sectors->GetSectorName(sector) : TextCoded();
}

void ICpItemEnv::LinkWvwObjective(const void* objectiveDef, uint32_t wvwMap, bool send) {
    const void* mapDef = WvwConstGetMapDef(wvwMap);
    if (send)
        UiChatLinkSendObjective(objectiveDef, mapDef);
    else
        UiChatLinkInsertObjective(objectiveDef, mapDef);
}

bool ICpItemEnv::IsOnWvwHub() { return MissionIsCurrentMapWvwHub(); }

bool ICpItemEnv::IsObservingMatch() {
    const PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    return pvp && pvp->IsMatchView();
}

const void* ICpItemEnv::GetObservedCamera() {
    const PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    return pvp ? pvp->GetObservedCamera() : nullptr;
}

bool ICpItemEnv::ObserveCamera(const void* cameraDef) {
    PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    return pvp && cameraDef && pvp->SelectCamera(cameraDef);
}

// The type is the zero-based index that CCpMarker::WaypointType works out, and it is checked
// against the player's count before use. True means the request was passed on, not that a waypoint
// had been set.
bool ICpItemEnv::ClearWaypoint(uint32_t type) {
    CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    if (!player || type >= CharClient::PLAYER_WAYPOINT_TYPES)
        return false;
    player->ClearWaypoint(type);
    return true;
}

// Tests the lowest bit of the map's flags. GetItemFrame uses it to leave out the markers that have
// showBit3.
bool ICpItemEnv::CurrentMapHasFlag0() {
    const void* mapDef = MissionCliGetMapDef();
    return mapDef && (MissionMapDefGetFlags(mapDef) & 1);
}

// ---- the factory ----

namespace {

// The range is half open: the FIRST kind belongs to it, the TERM kind does not.
bool IsWaypointKind(uint32_t kind) { return kind >= CP_MARKER_KIND_WAYPOINT_FIRST && kind < CP_MARKER_KIND_WAYPOINT_TERM; }

}  // namespace

// Chooses the frame procedure from the model's type, and an empty Info means the model gets no
// frame. The casts rest on the type tag alone, so a case must cast to the class that carries its
// tag. The procedure must match too: the item's Take refuses a model of another type.
WorldMapManagers::WmItemFrameInfo CCpItemFactory::GetItemFrame(const WmmModel* model) {
    using Info = WorldMapManagers::WmItemFrameInfo;
    switch (model->GetModelType()) {
    case WORLD_MAP_MODEL_TYPE_AGENT: {
        const auto* agent = static_cast<const WmmAgent*>(model);
        if (agent->IsControlled())
            return Info{CpPlayerProc, 0, 0x10000, 0};
        // An agent whose name is not known gets no frame, as the frame's hover has only the name
        // to show.
        return ItemEnv().GetPlayerName(agent->GetAgentId()) ? Info{CpAgentProc, 0, 0x10000, 0x100} : Info{};
    }
    case WORLD_MAP_MODEL_TYPE_CAMERA: return Info{CpCameraProc, 0x10001, 0x10101, 0};
    case WORLD_MAP_MODEL_TYPE_LABEL:
        // A name of the map or a sector has no frame of its own here.
        if (static_cast<const WmmLabel*>(model)->GetLabelType() != WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST)
            return Info{};
        return Info{Ui::WorldMap::WmPointOfInterestProc, 0x4010207, 0x5010207, 0x101};
    case WORLD_MAP_MODEL_TYPE_MARKER: {
        const WmmMarkerInfo& info = static_cast<const WmmMarker*>(model)->GetInfo();
        // With neither bit the marker gets a frame. With showBit2 alone it gets none. With
        // showBit3, whether or not showBit2 is set, it gets one unless the current map has flag 0.
        if ((info.showBit2 && !info.showBit3) || (info.showBit3 && ItemEnv().CurrentMapHasFlag0()))
            return Info{};
        const bool interactive = IsWaypointKind(info.subKind) || info.squadCommander;
        // The two parts of the last number are independent: a waypoint without showBit2 gets 0x100
        // | 0x1F = 0x11F, and a plain marker with showBit2 gets 0.
        return Info{CpMarkerProc, 0x10102, 0x1010102, (info.showBit2 ? 0u : 0x100u) | (interactive ? 0x1Fu : 0u)};
    }
    case WORLD_MAP_MODEL_TYPE_PING: return Info{CpPingProc, 0x3010206, 0x4010206, 0};
    case WORLD_MAP_MODEL_TYPE_RES_SHRINE: return Info{CpResShrineProc, 0x1010204, 0x2010204, 0x101};
    case WORLD_MAP_MODEL_TYPE_RESOURCE_NODE:
        // This reads the node's state at the moment of asking. Later changes are followed by
        // CCpResourceNode::OnFrameMsg, which corrects the mouse input on updates.
        return Info{CpResourceNodeProc, 0x2010205, 0x3010205,
                    static_cast<const WmmResourceNode*>(model)->IsActive() ? 0x100u : 0u};
    case WORLD_MAP_MODEL_TYPE_TRACKED_PLAYER: return Info{CpPartyMemberProc, 0x1010103, 0x1010203, 0x100};
    case WORLD_MAP_MODEL_TYPE_WVW_OBJECTIVE: return Info{CpWvwObjectiveProc, 0x5010208, 0x5020208, 0x101};
    default: return Info{};
    }
}

// Decides by model type whether the compass shows an item at all. Types without a case are shown,
// so a new type that does not belong on the compass needs a case here.
bool CCpItemFactory::IsItemShown(const WmmModel* model) {
    switch (model->GetModelType()) {
    case WORLD_MAP_MODEL_TYPE_LABEL: {
        const auto* label = static_cast<const WmmLabel*>(model);
        // Points of interest normally have to lie on the current map; a label whose own map is an
        // instance passes without that test.
        return label->GetLabelType() == WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST &&
               (label->GetDesc().map.mapType == MissionMap::MAP_TYPE_INSTANCE || label->IsOfCurrentMap());
    }
    case WORLD_MAP_MODEL_TYPE_MARKER: return !static_cast<const WmmMarker*>(model)->GetInfo().compassHidden;
    case WORLD_MAP_MODEL_TYPE_TRAIL: return false;
    case WORLD_MAP_MODEL_TYPE_RES_SHRINE: return static_cast<const WmmResShrine*>(model)->IsOfCurrentMap();
    default: return true;
    }
}

uint32_t CCpItemFactory::CreateItemFrame(uint32_t parentFrame, uint32_t childCode,
                                         const WorldMapManagers::WmItemFrameInfo& info,
                                         WorldMapManagers::WmItemCreateParam* param) {
    // This procedure expects a WmPoiItem at creation instead of the usual create parameter.
    // Comparing the procedure is also what makes the cast below valid, since GetItemFrame gives it
    // to labels only.
    if (info.proc != Ui::WorldMap::WmPointOfInterestProc)
        return IWmItemFactory::CreateItemFrame(parentFrame, childCode, info, param);
    // The world map's item reads the point it stands for.
    const auto* label = static_cast<const WmmLabel*>(param->model);
    const WmmLabelDesc& desc = label->GetDesc();
    if (!desc.nameTextId) {
        // A point the server announced without its record: no frame.
        if (!s_loggedNoPoint)
            (void)DATA_CHECK_OK(false, "compass: a point of interest without its record");
        s_loggedNoPoint = true;
        return 0;
    }
    // The item lives on the stack and is gone once FrameCreate returns, so the new frame must not
    // keep its address.
    Ui::WorldMap::WmPoiItem item{desc.nameTextId, desc.map.mapId, desc.worldPosition, desc.poiId};
    return FrameCreate(parentFrame, 0, childCode, info.proc, &item);
}

// True for the types whose frames draw their icon in DrawContent: markers, pings and tracked
// players. The player's and the cameras' frames draw only a view cone, which is not an icon in
// this sense. A type that gains or loses such drawing must be changed here as well.
bool CCpItemFactory::DrawsOwnIcon(const WmmModel* model) {
    const int32_t type = model->GetModelType();
    return type == WORLD_MAP_MODEL_TYPE_MARKER || type == WORLD_MAP_MODEL_TYPE_PING ||
           type == WORLD_MAP_MODEL_TYPE_TRACKED_PLAYER;
}

// ---- every item ----

bool CCpItem::Take(void* createParam, int32_t type) {
    // Reads the creation parameter for the derived OnCreate methods. On failure m_model is left
    // unset, which makes the item inert: SetActive then refuses to switch it on, and the item
    // methods test m_model or m_active before using the model.
    const auto* param = static_cast<const WorldMapManagers::WmItemCreateParam*>(createParam);
    if (!param || !param->model || !param->renderManager || param->model->GetModelType() != type) {
        // A server-announced item the item cannot read: no frame of use.
        if (!s_loggedBadItem)
            (void)DATA_CHECK_OK(false, "compass: an item frame of type %d without its item", int(type));
        s_loggedBadItem = true;
        return false;
    }
    // The model and the render manager are stored together after both were tested, so the drawing
    // code may use m_renderManager once it knows that m_model is set. Neither is owned.
    m_model = param->model;
    m_renderManager = param->renderManager;
    return true;
}

void CCpItem::SetActive(bool on, uint32_t mouseMask) {
    // An inert item takes no input, whatever the manager gave it.
    if (!m_model)
        FrameSetMouseInput(m_frameId, 0);
    // A repeated call leaves the frame alone, so the mouse mask is not applied again while the
    // item stays active. Items whose mask can change in the meantime, nodes and cameras, compare
    // and set it themselves on updates.
    if (on == m_active || !m_model)
        return;
    m_active = on;
    FrameInvalidate(m_frameId);
    FrameSetMouseInput(m_frameId, on ? mouseMask : 0);
    // Only an active item listens for updates, and OnFrameMsg answers those by invalidating the
    // frame. That is how fades, rotations and opacity read from the model in DrawContent stay
    // current without the model telling the frame.
    if (on)
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    else
        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
}

// The message carries a pointer to a bool. The mask is worked out anew at this moment, so it
// reflects the model's state when the item is switched on.
void CCpItem::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    if (hdr->msgId == WorldMapManagers::WM_ITEM_MSG_ACTIVE && in)
        SetActive(*static_cast<const bool*>(in), ActiveMouseMask());
}

void CCpItem::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        CtlArtBeginContent(m_frameId);
        if (in)
            DrawContent(in);
        break;
    case FRAME_MSG_UPDATE: FrameInvalidate(m_frameId); break;
    case FRAME_MSG_DESTROY: CtlArtForget(m_frameId); break;
    default: break;
    }
}

// ---- markers ----

void CpMarkerProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CCpMarker>::Proc(hdr, in, out); }

// Sets the marker up in steps that OnDestroy undoes by m_listening and m_watchEnv. If Take fails,
// both stay unset and there is nothing to undo.
void CCpMarker::OnCreate(void* createParam) {
    if (!Take(createParam, WORLD_MAP_MODEL_TYPE_MARKER))
        return;
    auto* marker = static_cast<WmmMarker*>(m_model);
    marker->AddListener(this);
    m_listening = true;
    // The emphases the marker has already.
    for (uint32_t bit : {WMM_MARKER_STATE_EMPHASIS_A, WMM_MARKER_STATE_EMPHASIS_B, WMM_MARKER_STATE_EMPHASIS_C})
        if (marker->GetState() & bit)
            Emphasis(bit, true);
    if (!GetCommander())
        return;
    // Only commander tags watch the squad. The environment is remembered because CpItemsSetEnv may
    // change it before OnDestroy, and the watch must end where it began.
    m_watchEnv = &ItemEnv();
    m_watchEnv->WatchSquad(this, true);
    // Gives the tag its squad state at once rather than waiting for the first change in the squad.
    FollowSquad();
}

// The highlights are put out first, while the model can still be reached: they are held by the
// markers and would outlast this frame. Then the listener and the squad watch are removed, since
// both hold a pointer to this object.
void CCpMarker::OnDestroy() {
    Hover(false);
    GroupHover(false);
    if (m_listening)
        static_cast<WmmMarker*>(m_model)->RemoveListener(this);
    m_listening = false;
    if (m_watchEnv)
        m_watchEnv->WatchSquad(this, false);
    m_watchEnv = nullptr;
}

// Gives the index within the waypoint kinds, so the first kind is 0 and the next is 1. As 0 is a
// valid index, ~0u stands for "not a waypoint".
uint32_t CCpMarker::WaypointType() const {
    const uint32_t kind = m_model ? static_cast<const WmmMarker*>(m_model)->GetInfo().subKind : 0;
    return IsWaypointKind(kind) ? kind - CP_MARKER_KIND_WAYPOINT_FIRST : ~0u;
}

// Another commander's tag takes the interactive mask outright. Otherwise the parts add up: a
// waypoint that also belongs to an objective group gets both click and hover, and a marker with
// neither gets 0.
uint32_t CCpMarker::ActiveMouseMask() const {
    if (GetOtherCommander())
        return CP_MARKER_MOUSE_INTERACTIVE;
    uint32_t mask = WaypointType() != ~0u ? CP_MARKER_MOUSE_CLICK : 0;
    if (m_model && static_cast<const WmmMarker*>(m_model)->GetInfo().objectiveGroup)
        mask |= CP_MARKER_MOUSE_HOVER;
    return mask;
}

bool CCpMarker::Click() {
    const uint32_t type = WaypointType();
    return type != ~0u && ItemEnv().ClearWaypoint(type);
}

// Lights or darkens the markers of the same objective group along with this one, and opens or
// closes the tooltip.
void CCpMarker::GroupHover(bool on) {
    const uint32_t group = m_model ? static_cast<const WmmMarker*>(m_model)->GetInfo().objectiveGroup : 0;
    // m_groupLit is both the count and the on/off state, so a call that asks for the present state
    // ends here. OnMsgEx and OnDestroy can therefore call it freely with false.
    if (!group || on == (m_groupLit != 0))
        return;
    // The marker itself is told first; the lists light what the model holds.
    auto* self = static_cast<WmmMarker*>(m_model);
    WmmContext::HighlightMarker(self, on);
    unsigned lit = 1;
    // Without an attached model the other markers cannot be found, and only this one is lit,
    // giving a count of 1. With a model, three other markers found in the lists bring it to 4. The
    // test against self keeps this marker from being told twice.
    WmmContext* model = m_renderManager ? m_renderManager->GetAttachedModel() : nullptr;
    if (model) {
        TArray<const void*> first, second;
        ItemEnv().GetObjectiveGroupMarkers(group, &first, &second);
        for (const TArray<const void*>* list : {&first, &second})
            for (const void* handle : *list)
                if (WmmMarker* marker = model->FindMarker(handle); marker && marker != self) {
                    WmmContext::HighlightMarker(marker, on);
                    ++lit;
                }
    }
    m_groupLit = on ? lit : 0;
    // The compass hears no pointer over the marker: it opens its tooltip.
    ItemEnv().ShowMarkerTip(&m_tip, m_frameId, on ? m_model : nullptr);
}

// The bit says only which state changed; whether it is now on or off is read back from the marker.
// Bits other than the three emphases are ignored.
void CCpMarker::OnMarkerStateChanged(WmmMarker* marker, uint32_t bit) {
    if (marker != m_model)
        return;
    if (bit == WMM_MARKER_STATE_EMPHASIS_A || bit == WMM_MARKER_STATE_EMPHASIS_B || bit == WMM_MARKER_STATE_EMPHASIS_C)
        Emphasis(bit, (marker->GetState() & bit) != 0);
}

// Maps a state bit to its own child frame and style, so several emphases can run on one marker and
// be ended separately.
void CCpMarker::Emphasis(uint32_t bit, bool on) {
    const struct {
        uint32_t bit, child, style;
    } emphases[] = {
        {WMM_MARKER_STATE_EMPHASIS_A, CP_MARKER_CHILD_EMPHASIS_A, CP_MARKER_STYLE_EMPHASIS_A},
        {WMM_MARKER_STATE_EMPHASIS_B, CP_MARKER_CHILD_EMPHASIS_B, CP_MARKER_STYLE_EMPHASIS_B},
        {WMM_MARKER_STATE_EMPHASIS_C, CP_MARKER_CHILD_EMPHASIS_C, CP_MARKER_STYLE_EMPHASIS_C},
    };
    for (const auto& e : emphases) {
        if (e.bit != bit)
            continue;
        if (on) {
            AttentionAnimationCreate(m_frameId, e.child, e.style, 0);
            // A new animation has to be centred at once; otherwise it would wait for the next
            // OnArrange to get its place.
            PlaceEmphases();
        } else if (e.child == CP_MARKER_CHILD_EMPHASIS_A) {
            // A fades out by itself once stopped.
            AttentionAnimationStop(m_frameId, e.child);
        } else if (const uint32_t child = FrameGetChild(m_frameId, e.child)) {
            // B and C are removed immediately, unlike A, and only if the child is there.
            FrameDestroy(child);
        }
    }
}

void CCpMarker::PlaceEmphases() {
    const Coord2f size = FrameGetSize(m_frameId);
    for (uint32_t child : {CP_MARKER_CHILD_EMPHASIS_C, CP_MARKER_CHILD_EMPHASIS_A, CP_MARKER_CHILD_EMPHASIS_B})
        AttentionAnimationSetPos(m_frameId, child, {size.x * 0.5f, size.y * 0.5f});
}

void CCpMarker::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    // The base handler has to run first, because it is what updates m_active for the test below.
    CCpItem::OnMsgEx(hdr, in, out);
    // Switched off under the pointer: the group goes dark.
    if (!m_active)
        GroupHover(false);
}

void CCpMarker::OnArrange(FrameArrangeRecord* record) {
    CCpItem::OnArrange(record);
    // The centre depends on the frame's size, so running emphases are placed again after a new
    // layout.
    PlaceEmphases();
}

// Zero means that this is not a commander's tag, and a tag whose agent id is 0 counts as none too.
// The local player's own tag is included here, unlike in GetOtherCommander.
uint32_t CCpMarker::GetCommander() const {
    if (!m_model)
        return 0;
    const WmmMarkerInfo& info = static_cast<const WmmMarker*>(m_model)->GetInfo();
    return info.squadCommander ? info.agentId : 0;
}

// Marks the tag as another squad's when its commander is not the one the local player follows. The
// commander is non-zero here, so a squad commander of 0 sets the bit for the tag.
void CCpMarker::FollowSquad() {
    if (const uint32_t commander = GetCommander())
        static_cast<WmmMarker*>(m_model)->SetStateBit(CP_MARKER_STATE_OTHER_SQUAD,
                                                      commander != ItemEnv().GetSquadCommander());
}

// Lights the tags of the local squad's commander together while the pointer is over one of them.
void CCpMarker::Hover(bool on) {
    const uint32_t commander = GetCommander();
    // The squad is compared only when switching on. If the squad changes while the tags are lit,
    // switching off must still work, or they would stay lit.
    if (on == m_lit || !commander || (on && commander != ItemEnv().GetSquadCommander()))
        return;
    m_lit = on;
    WmmContext* model = m_renderManager ? m_renderManager->GetAttachedModel() : nullptr;
    unsigned lit = 0;
    if (!model) {
        WmmContext::HighlightMarker(static_cast<WmmMarker*>(m_model), on);
        lit = 1;
    } else {
        // This tag is in the table as well, so it is lit by the loop and not separately. The tags
        // are matched by agent id, since one commander may have several markers.
        for (WmmModel* item : model->GetTable(WORLD_MAP_MODEL_TYPE_MARKER)) {
            const WmmMarkerInfo& info = static_cast<const WmmMarker*>(item)->GetInfo();
            if (info.squadCommander && info.agentId == commander) {
                WmmContext::HighlightMarker(static_cast<WmmMarker*>(item), on);
                ++lit;
            }
        }
    }
    ItemEnv().CommanderTagsLit(commander, lit, on);
}

// Finds the marker frame of an agent among the direct children of the map frame and returns the
// first match, or 0.
uint32_t CpFindAgentMarker(uint32_t mapFrameId, uint32_t agentId) {
    // Agent id 0 must be refused: it would match the first marker that has no agent.
    if (!mapFrameId || !agentId)
        return 0;
    for (uint32_t child = FrameGetRelated(mapFrameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(mapFrameId, FRAME_REL_NEXT_CHILD, child)) {
        // The map has children of other classes, and the cast of the instance below holds only for
        // CpMarkerProc frames.
        if (!FrameHasClass(child, CpMarkerProc))
            continue;
        const WmmModel* model = static_cast<const CCpMarker*>(FrameGetInstance(child))->GetModel();
        if (model && static_cast<const WmmMarker*>(model)->GetInfo().agentId == agentId)
            return child;
    }
    return 0;
}

// Leaves out the local player's own tag, so neither the interactive mask nor the commander menu is
// offered on it.
uint32_t CCpMarker::GetOtherCommander() const {
    if (!m_model)
        return 0;
    const WmmMarkerInfo& info = static_cast<const WmmMarker*>(m_model)->GetInfo();
    return info.squadCommander && info.agentId != ItemEnv().GetControlledAgentId() ? info.agentId : 0;
}

void CCpMarker::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    CCpItem::OnFrameMsg(msgId, in, out);
    if (msgId == FRAME_MSG_MOUSE_OVER) {
        // An inactive marker is treated as if the pointer had left, so it can put highlights out
        // but not light them.
        Hover(CtlMsgUnsigned(in) != 0 && m_active);
        GroupHover(CtlMsgUnsigned(in) != 0 && m_active);
    }
    // A waypoint is cleared on the press, while the commander menu below waits for the release
    // over the frame.
    if (msgId == FRAME_MSG_MOUSE_DOWN && in && m_active && static_cast<const FrameMouseRecord*>(in)->button == 0)
        Click();
    if (msgId != FRAME_MSG_MOUSE_UP || !in || !m_active)
        return;
    const auto* mouse = static_cast<const FrameMouseRecord*>(in);
    const uint32_t commander = mouse->button == 0 && mouse->over ? GetOtherCommander() : 0;
    if (!commander)
        return;
    // An open menu holds the same child code, so it is closed before the new one is created.
    if (const uint32_t old = FrameGetChild(m_frameId, CP_MARKER_CHILD_COMMANDER_MENU))
        FrameClose(old);
    CmCommanderOpen(m_frameId, CP_MARKER_CHILD_COMMANDER_MENU, commander,
                    Coord2f{mouse->x + CP_MARKER_MENU_OFFSET, mouse->y});
}

// Tells whether the marker's icon is to be drawn, from the active state, the quad and the
// distance. DrawContent relies on it: after true, the quad is known to exist.
bool CCpMarker::IsIconShown() const {
    if (!m_active || !m_model)
        return false;
    const auto* item = static_cast<const WmmMarker*>(m_model);
    const CWmmQuad* quad = m_model->GetRendererModel(m_renderManager->AsRenderer());
    int32_t progress = 0;
    // A marker without a texture still counts as shown if it has task region progress, because
    // DrawContent then draws the region's icon instead. The progress value itself is not used
    // here.
    if (!quad || !quad->IsVisible() || !quad->GetOpacity() ||
        (!quad->GetTextureFileId() && !ItemEnv().GetTaskRegionProgress(item->GetMarker(), &progress)))
        return false;
    if (item->GetInfo().markerType == CP_MARKER_TYPE_DISTANT) {
        const auto* marker = static_cast<const MarkerClient::CMarker*>(item->GetMarker());
        Coord2f self;
        // Without a marker or a player position the distance cannot be judged, and a distant
        // marker stays hidden.
        if (!marker || !ItemEnv().GetControlledPosition(&self))
            return false;
        const MarkerClient::MarkerPoint at = marker->GetPosition();
        if (CpMarkerIsTooFar(item->GetInfo().markerType, at.x - self.x, at.y - self.y))
            return false;
    }
    return true;
}

void CCpMarker::DrawContent(void* in) {
    if (!IsIconShown())
        return;
    const CWmmQuad* quad = m_model->GetRendererModel(m_renderManager->AsRenderer());
    // Multiplies two alphas of 0 to 255 and rounds to the nearest: 128 and 127 give 16256, plus
    // 127 is 16383, and dividing by 255 gives 64, where cutting off alone would give 63.
    const uint32_t alpha = ((quad->GetColor() >> 24) * quad->GetOpacity() + 127) / 255;
    // A task region shows how far its task has come, over the whole item.
    int32_t progress = 0;
    if (ItemEnv().GetTaskRegionProgress(static_cast<const WmmMarker*>(m_model)->GetMarker(), &progress)) {
        const Rect2f& rect = ItemContentRect(in);
        TaskRegionIconDraw(m_frameId, TASK_REGION_ICON_LARGE,
                           TaskRegionIconParams{rect.x1 - rect.x0, rect.y1 - rect.y0,
                                                (alpha << 24) | (quad->GetColor() & 0xFFFFFF), progress});
        return;
    }
    // The marker's own turn is negated and the map's drawn rotation added, so that the icon turns
    // along with the map: a marker at 0.5 on a map turned by 0.2 is drawn at -0.3.
    const float angle = -m_model->GetRotation(m_renderManager->AsRenderer()) + m_renderManager->GetDrawnRotation();
    AddItemIcon(m_frameId, ITEM_ICON_LAYER, ItemContentRect(in), (alpha << 24) | (quad->GetColor() & 0xFFFFFF),
            quad->GetTextureFileId(), {CP_MARKER_ICON_SIZE, CP_MARKER_ICON_SIZE}, angle);
}

// ---- pings ----

void CpPingProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CCpPing>::Proc(hdr, in, out); }

// The result of Take can be ignored: without a model GetAlpha gives 0 and nothing is drawn.
void CCpPing::OnCreate(void* createParam) { Take(createParam, WORLD_MAP_MODEL_TYPE_PING); }

uint32_t CCpPing::GetAlpha() const {
    return m_active && m_model ? CpPingAlpha(static_cast<const WmmPing*>(m_model)->GetFade()) : 0;
}

void CCpPing::DrawContent(void* in) {
    // The art is drawn in white and only the alpha changes: a fade of 0.5 gives the color
    // 0x7FFFFFFF. Alpha 0 makes AddItemIcon add no quad.
    AddItemIcon(m_frameId, ITEM_ICON_LAYER, ItemContentRect(in), (GetAlpha() << 24) | 0xFFFFFF, CP_PING_ART,
            {CP_PING_ART_SIZE, CP_PING_ART_SIZE}, 0.0f);
}

// ---- the local player ----

void CpPlayerProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CCpPlayer>::Proc(hdr, in, out); }

void CCpPlayer::OnCreate(void* createParam) { Take(createParam, WORLD_MAP_MODEL_TYPE_AGENT); }

// The order matters: ConeFits reads the render manager, which is known to be set only once m_model
// is.
bool CCpPlayer::IsConeShown() const { return m_active && m_model && ConeFits(m_renderManager); }

void CCpPlayer::DrawContent(void* in) {
    if (IsConeShown())
        DrawViewCone(m_frameId, in);
}

// ---- other players ----

void CpAgentProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CCpAgent>::Proc(hdr, in, out); }

void CCpAgent::OnCreate(void* createParam) { Take(createParam, WORLD_MAP_MODEL_TYPE_AGENT); }

void CCpAgent::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    CCpItem::OnFrameMsg(msgId, in, out);
    if (msgId != FRAME_MSG_MOUSE_OVER)
        return;
    // The old tooltip goes on entering as well as on leaving, so two can never stand under the
    // same child code.
    if (const uint32_t old = FrameGetChild(m_frameId, CP_AGENT_CHILD_TOOLTIP))
        FrameDestroy(old);
    if (!CtlMsgUnsigned(in) || !m_active || !m_model)
        return;
    // The name comes from the server: shown only as a literal it can be.
    const char16_t* name = ItemEnv().GetPlayerName(static_cast<const WmmAgent*>(m_model)->GetAgentId());
    if (!name || !*name || !TextValidateLiteral(name))
        return;
    // The name is passed as a literal parameter of a fixed text, so its characters are not read as
    // text codes. The coded text is kept in a local because the tooltip is given a pointer to its
    // words.
    const TextCoded text =
        TextEncodeStrWithParams(UI_TEXT_LITERAL_LINE, {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{name})});
    CtlTooltipCreateText(m_frameId, CP_AGENT_CHILD_TOOLTIP, CtlTooltipText{text.words, 0});
}

// ---- resurrection shrines ----

void CpResShrineProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCpResShrine>::Proc(hdr, in, out);
}

void CCpResShrine::OnCreate(void* createParam) { Take(createParam, WORLD_MAP_MODEL_TYPE_RES_SHRINE); }

// The handle is an integer kept in a pointer type. It must not be dereferenced, only turned back
// into an id for the lookup.
const void* CCpResShrine::GetPoiDef() const {
    if (!m_model)
        return nullptr;
    // The shrine's handle is its point's data id.
    const auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(static_cast<const WmmResShrine*>(m_model)->GetShrine()));
    return ItemEnv().FindPoiDef(id);
}

// Travels to the shrine's waypoint and hands back through posted the id of the refusal text, or 0.
bool CCpResShrine::DoubleClick(uint32_t* posted) {
    if (!CpShrineTravel(GetPoiDef(), posted))
        return false;
    // If the two presses were slow enough for the click timer to fire between them, the first one
    // has opened the waypoint dialog. It is closed only once the travel has been accepted.
    if (CDialogManager* dialogs = DialogManagerGet(); dialogs && dialogs->IsDialogOpen(CP_SHRINE_WAYPOINT_DIALOG))
        dialogs->CloseDialog(CP_SHRINE_WAYPOINT_DIALOG);
    return true;
}

bool CCpResShrine::OpenWaypoint() {
    const void* poiDef = GetPoiDef();
    CDialogManager* dialogs = DialogManagerGet();
    // Refuses while the dialog is open, so a further click neither stacks nor replaces it.
    if (!poiDef || !dialogs || dialogs->IsDialogOpen(CP_SHRINE_WAYPOINT_DIALOG))
        return false;
    return dialogs->Open(CP_SHRINE_WAYPOINT_SLOT, ScnDialogArgs{.a = reinterpret_cast<uintptr_t>(poiDef)});
}

// Checks the travel, posts a reason to the chat if it is refused, and otherwise passes the request
// on. False with *posted at 0 means a refusal without a message.
bool CpShrineTravel(const void* poiDef, uint32_t* posted) {
    *posted = 0;
    if (!poiDef)
        return false;
    ITtMapEnv& game = TtMapEnv();
    // Refusals are tested before money, so at most one message is posted. Another player's refusal
    // counts only where the current map shares it. The cost may use up the whole purse: 100 coins
    // pay for a cost of 100, while 99 are refused.
    if (game.ControlledRefused() || (game.CurrentMapSharesRefusal() && game.AnyPlayerRefused()))
        *posted = CP_TEXT_TRAVEL_REFUSED;
    else if (uint64_t coins = 0; !game.Coins(&coins))
        return false;  // no controlled player: refused without a word
    else if (coins < game.TravelCost(poiDef))
        *posted = CP_TEXT_TRAVEL_COINS;
    if (*posted) {
        ItemEnv().PostChatLine(CP_CHAT_CHANNEL, CP_CHAT_KIND, *posted);
        return false;
    }
    return ItemEnv().TravelTo(poiDef);
}

void CCpResShrine::OnFrameMsg(uint32_t msgId, void* in, void*) {
    // The record is a mouse record only in the two mouse cases; the timer case casts the same
    // pointer to its own type.
    const auto* mouse = static_cast<const FrameMouseRecord*>(in);
    switch (msgId) {
    case FRAME_MSG_MOUSE_DOWN:
        if (!mouse || !m_active || mouse->button != 0)
            break;
        // A single press cannot be told from the start of a double click, so it only starts a
        // timer. The second press stops the timer and travels instead, which keeps the waypoint
        // dialog from opening on a quick double click.
        m_held = true;
        if (mouse->doubleClick) {
            FrameKillTimer(m_frameId, CP_SHRINE_TIMER_CLICK);
            uint32_t posted = 0;
            DoubleClick(&posted);
        } else {
            FrameSetTimer(m_frameId, CP_SHRINE_TIMER_CLICK, CP_SHRINE_CLICK_SECONDS);
        }
        break;
    // The release is taken even when the item is inactive; otherwise m_held would stay set and
    // block later clicks.
    case FRAME_MSG_MOUSE_UP:
        if (mouse && mouse->button == 0)
            m_held = false;
        break;
    case FRAME_MSG_TIMER:
        // The dialog opens only if the button is already up when the timer fires, so a press that
        // is still held, such as the start of a drag, opens nothing.
        if (in && static_cast<const FrameTimerRecord*>(in)->id == CP_SHRINE_TIMER_CLICK && !m_held && m_active)
            OpenWaypoint();
        break;
    default: break;
    }
}

// ---- resource nodes ----

void CpResourceNodeProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCpResourceNode>::Proc(hdr, in, out);
}

void CCpResourceNode::OnCreate(void* createParam) { Take(createParam, WORLD_MAP_MODEL_TYPE_RESOURCE_NODE); }

// A mask of 0 also serves OnFrameMsg as the sign that the node cannot be gathered or that there is
// no model.
uint32_t CCpResourceNode::ActiveMouseMask() const {
    return m_model && static_cast<const WmmResourceNode*>(m_model)->IsActive() ? CP_NODE_MOUSE_MASK : 0;
}

void CCpResourceNode::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    CCpItem::OnFrameMsg(msgId, in, out);
    if (msgId == FRAME_MSG_UPDATE && m_active) {
        // The node became gatherable or stopped being so.
        const uint32_t mask = ActiveMouseMask();
        // SetActive sets the mask only when the item is switched on or off, so a change of the
        // node in between is caught here. Comparing first avoids setting the same mask on each
        // update.
        if (FrameGetMouseInput(m_frameId) != mask)
            FrameSetMouseInput(m_frameId, mask);
    }
    if (msgId != FRAME_MSG_MOUSE_OVER)
        return;
    if (const uint32_t old = FrameGetChild(m_frameId, CP_NODE_CHILD_TOOLTIP))
        FrameDestroy(old);
    // A non-zero mask implies that m_model is set, which the cast below depends on.
    if (!CtlMsgUnsigned(in) || !m_active || !ActiveMouseMask())
        return;
    // The node's handle is its gadget's agent id.
    const auto agentId =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(static_cast<const WmmResourceNode*>(m_model)->GetNode()));
    const TextCoded name = ItemEnv().GetGadgetName(agentId);
    if (!name.IsEmpty())
        CtlTooltipCreateText(m_frameId, CP_NODE_CHILD_TOOLTIP, CtlTooltipText{name.words, 0});
}

// ---- tracked party and guild members ----

uint32_t CpMemberArt(uint32_t playerFlags) {
    // FLAG_SQUAD_FIRST means something only together with FLAG_SQUAD; on its own it gives the
    // party art.
    if (playerFlags & WmmTrackedPlayer::FLAG_SQUAD)
        return playerFlags & WmmTrackedPlayer::FLAG_SQUAD_FIRST ? CP_MEMBER_ART_SQUAD_FIRST : CP_MEMBER_ART_SQUAD;
    return CP_MEMBER_ART_PARTY;
}

void CpPartyMemberProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCpPartyMember>::Proc(hdr, in, out);
}

void CCpPartyMember::OnCreate(void* createParam) {
    if (!Take(createParam, WORLD_MAP_MODEL_TYPE_TRACKED_PLAYER))
        return;
    // The environment is kept so that OnDestroy ends the watch on the same object, even if another
    // one has been set since.
    m_watchEnv = &ItemEnv();
    m_watchEnv->WatchSquad(this, true);
}

void CCpPartyMember::OnDestroy() {
    if (m_watchEnv)
        m_watchEnv->WatchSquad(this, false);
    m_watchEnv = nullptr;
}

void CCpPartyMember::SquadChanged() {
    // Only a redraw is needed: DrawContent reads the member's flags again and so picks up the new
    // art.
    ++m_squadRedraws;
    FrameInvalidate(m_frameId);
}

// Gives the art to draw, or 0 when the member is not to be seen. DrawContent uses the 0 both to
// draw nothing and to report the disappearance.
uint32_t CCpPartyMember::GetDrawnArt() const {
    if (!m_active || !m_model)
        return 0;
    const auto* member = static_cast<const WmmTrackedPlayer*>(m_model);
    const CWmmQuad* quad = m_model->GetRendererModel(m_renderManager->AsRenderer());
    if (!member->IsShown() || !quad || !quad->IsVisible() || !quad->GetOpacity())
        return 0;
    return CpMemberArt(member->GetPlayerFlags());
}

void CCpPartyMember::DrawContent(void* in) {
    const uint32_t art = GetDrawnArt();
    // The environment is told only when the art changes, not on each redraw. This stands before
    // the early return so that a change to 0 is told too.
    if (art != m_toldArt) {
        m_toldArt = art;
        ItemEnv().MemberDrawn(static_cast<const WmmTrackedPlayer*>(m_model)->GetName(), art);
    }
    if (!art)
        return;
    // The model's fade (a member here without a character shows dimmed).
    const CWmmQuad* quad = m_model->GetRendererModel(m_renderManager->AsRenderer());
    const uint32_t alpha = ((quad->GetColor() >> 24) * quad->GetOpacity() + 127) / 255;
    AddItemIcon(m_frameId, ITEM_ICON_LAYER, ItemContentRect(in), (alpha << 24) | 0xFFFFFF, art,
                {CP_MEMBER_ICON_SIZE, CP_MEMBER_ICON_SIZE}, 0.0f);
}

// Returns 0 without creating a frame when there is no member or its name is missing, empty or not
// valid as a literal.
uint32_t CpMemberTooltipCreate(uint32_t parentId, uint32_t childCode, const WmmTrackedPlayer* member) {
    // The name comes from the portal: shown only as a literal it can be.
    const char16_t* name = member ? member->GetName() : nullptr;
    if (!name || !*name || !TextValidateLiteral(name))
        return 0;
    // The coded texts are built in these buffers, which therefore have to live until
    // CtlTooltipCreateLines has been called.
    TArray<char16_t> titleWords, hereWords;
    const TextCoded title = TextSetBufferStrWithParams(
        &titleWords, UI_TEXT_LITERAL_LINE, {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{name})});
    // The second line exists only for a member on the current map; otherwise the tooltip gets a
    // null pointer in its place.
    const TextCoded here = member->IsOnCurrentMap() ? TextSetBufferStr(&hereWords, CP_MEMBER_TEXT_HERE) : TextCoded();
    return CtlTooltipCreateLines(parentId, childCode,
                                 CtlTooltipLines{title.words, here.IsEmpty() ? nullptr : here.words,
                                                 CP_MEMBER_NAME_FONT, CP_MEMBER_HERE_FONT, CP_MEMBER_TIP_GAP});
}

// ---- WvW objectives ----

void CpWvwObjectiveProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCpWvwObjective>::Proc(hdr, in, out);
}

void CCpWvwObjective::OnCreate(void* createParam) { Take(createParam, WORLD_MAP_MODEL_TYPE_WVW_OBJECTIVE); }

void CCpWvwObjective::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    CCpItem::OnFrameMsg(msgId, in, out);
    // The pointer is read as a mouse record only on a press or a release. On FRAME_MSG_MOUSE_OVER
    // it carries a number, which CtlMsgUnsigned reads.
    const auto* mouse = static_cast<const FrameMouseRecord*>(in);
    switch (msgId) {
    case FRAME_MSG_MOUSE_OVER: Hover(CtlMsgUnsigned(in) != 0 && m_active); break;
    // A press of another button also clears the mark, so a following release of button 0 does not
    // count as a click.
    case FRAME_MSG_MOUSE_DOWN: m_pressed = mouse && mouse->button == 0 && m_active; break;
    // The mark is taken and cleared before the position is tested, so a release outside the
    // objective ends the press as well and cannot leave it pending.
    case FRAME_MSG_MOUSE_UP:
        // A press that left the objective (a drag) is no click.
        if (mouse && mouse->button == 0 && std::exchange(m_pressed, false) && mouse->over && m_active)
            Click(mouse->extra);
        break;
    default: break;
    }
}

void CCpWvwObjective::Hover(bool on) {
    if (const uint32_t old = FrameGetChild(m_frameId, CP_WVW_CHILD_TOOLTIP))
        FrameDestroy(old);
    if (!on || !m_model)
        return;
    const WmmWvwObjectiveRef& objective = static_cast<const WmmWvwObjective*>(m_model)->GetObjective();
    const TextCoded sector = ItemEnv().GetWvwSectorName(objective.objectiveDef, objective.wvwMap);
    if (!sector.IsEmpty())
        CtlTooltipCreateText(m_frameId, CP_WVW_CHILD_TOOLTIP, CtlTooltipText{sector.words, 0});
}

// Acts by the kind of click: two kinds put the objective into the chat, the others ask for the
// information dialog. True means that the dialog opened, so the chat kinds return false even when
// they have done their work.
bool CCpWvwObjective::Click(uint32_t kind) {
    if (!m_model)
        return false;
    const WmmWvwObjectiveRef& objective = static_cast<const WmmWvwObjective*>(m_model)->GetObjective();
    bool opened = false;
    if (kind == CP_WVW_CLICK_LINK || kind == CP_WVW_CLICK_SEND) {
        ItemEnv().LinkWvwObjective(objective.objectiveDef, objective.wvwMap, kind == CP_WVW_CLICK_SEND);
    } else if (!ItemEnv().IsWvwRestricted() && !ItemEnv().IsOnWvwHub()) {
        CDialogManager* dialogs = DialogManagerGet();
        opened = dialogs && dialogs->Open(CP_WVW_INFO_SLOT, ScnDialogArgs{.a = reinterpret_cast<uintptr_t>(objective.objectiveDef),
                                                                       .b = objective.wvwMap});
        // Only an attempt that failed is logged. A click on the hub or under a restriction never
        // gets this far and leaves no entry.
        if (!opened && !s_loggedNoObjectiveInfo) {
            s_loggedNoObjectiveInfo = true;
            LogPrintfA(LOG_ERROR, "compass: no dialog shows the information of a WvW objective");
        }
    }
    // The world map goes away with the click.
    uint32_t hide = 0;
    // Sent for all kinds of click, whether or not a dialog opened. The zero is passed by address
    // and is read as "hide".
    FrameBroadcastMsg(CP_MSG_WORLD_MAP, &hide, nullptr);
    return opened;
}

// ---- the observed match's cameras ----

void CpCameraProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CCpCamera>::Proc(hdr, in, out); }

void CCpCamera::OnCreate(void* createParam) { Take(createParam, WORLD_MAP_MODEL_TYPE_CAMERA); }

// Cameras take the mouse only while a match is observed; OnFrameMsg uses the 0 to refuse clicks as
// well.
uint32_t CCpCamera::ActiveMouseMask() const { return ItemEnv().IsObservingMatch() ? CP_CAMERA_MOUSE_MASK : 0; }

bool CCpCamera::IsObserved() const {
    const void* record = m_model ? static_cast<const WmmCamera*>(m_model)->GetRecord() : nullptr;
    // The record is tested first, because a camera without one would otherwise equal the null that
    // stands for "no camera observed".
    return record && record == ItemEnv().GetObservedCamera();
}

// IsObserved is false without a model, so it also guards the render manager that ConeFits uses.
bool CCpCamera::IsConeShown() const { return m_active && IsObserved() && ConeFits(m_renderManager); }

void CCpCamera::DrawContent(void* in) {
    if (IsConeShown())
        DrawViewCone(m_frameId, in);
}

void CCpCamera::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    CCpItem::OnFrameMsg(msgId, in, out);
    const auto* mouse = static_cast<const FrameMouseRecord*>(in);
    switch (msgId) {
    case FRAME_MSG_UPDATE:
        // The match began or stopped being observed.
        if (m_active && FrameGetMouseInput(m_frameId) != ActiveMouseMask())
            FrameSetMouseInput(m_frameId, ActiveMouseMask());
        break;
    case FRAME_MSG_MOUSE_OVER:
        // The selection is kept in the model, not in this frame. Leaving the camera or hovering an
        // inactive one clears it.
        if (m_model)
            static_cast<WmmCamera*>(m_model)->SetSelected(CtlMsgUnsigned(in) != 0 && m_active);
        break;
    case FRAME_MSG_MOUSE_DOWN:
        // Acts on the press, without waiting for a release over the camera as the WvW objectives
        // do.
        if (mouse && mouse->button == 0 && m_active && ActiveMouseMask())
            Click();
        break;
    default: break;
    }
}

// Returns whether the switch to the camera was accepted. The world map is hidden in both cases;
// only an item without a model leaves it alone.
bool CCpCamera::Click() {
    if (!m_model)
        return false;
    const bool asked = ItemEnv().ObserveCamera(static_cast<const WmmCamera*>(m_model)->GetRecord());
    // The world map goes away with the click.
    uint32_t hide = 0;
    FrameBroadcastMsg(CP_MSG_WORLD_MAP, &hide, nullptr);
    return asked;
}

}  // namespace Ui::Compass
