// The world map's marker popup and its edge trims.

#include "Vara/Ui/Widgets/WorldMap/WmWaypointSelect.h"

#include <algorithm>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Widgets/VaraPanel/GpnTrimming.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/World/Marker/MkrCliMarker.h"

namespace Ui::WorldMap {

namespace {

// Builds the popup that offers a row of marker buttons for one map point, and the frame that lays
// four trim pieces along the map's edges. In the popup a button's child code is its waypoint type,
// and measuring, arranging and click handling all look buttons up by that code, so a type left out
// in OnCreate needs no further bookkeeping. A click arrives in OnFrameMsg and goes on to Choose,
// which notifies first and closes afterwards. The trim frame likewise finds its pieces by child
// code and keeps no fields of its own.
constexpr uint32_t BUTTON_STYLE = FRAME_STYLE_PARENT_MEASURES | FRAME_STYLE_PARENT_ARRANGES;

}  // namespace

void CWmMarkerPopup::OnCreate(void* createParam) {
    // Without a create parameter the position stays at (0, 0). The value is copied, so the
    // caller's coordinate need not outlive the creation.
    if (createParam)
        m_at = *static_cast<const Coord2f*>(createParam);
    IWorldMapEnv* env = WorldMapGetEnv();
    for (uint32_t i = 0; i < WM_MARKER_POPUP_BUTTONS; ++i) {
        // The content may lack a definition: that type gets no button.
        const MarkerClient::MarkerDef* def = env->GetMarkerDefOfConfig(WM_MARKER_POPUP_CONFIGS[i]);
        if (!def)
            continue;
        const uint32_t button = FrameCreate(m_frameId, BUTTON_STYLE, i, CtlBtnIconProc, nullptr);
        const CtlArtName icon = CtlArtFileName(def->iconFileId);
        CtlBtnIconSetIcons(button, CtlBtnIconSet{WM_MARKER_POPUP_ICON, WM_MARKER_POPUP_ICON, 0, 0,
                                                 WM_MARKER_POPUP_ICON, WM_MARKER_POPUP_ICON, icon.chars, icon.chars,
                                                 icon.chars, icon.chars});
        if (def->nameTextId)
            CtlBtnIconSetToolTipText(button, TextEncodeStr(def->nameTextId).words);
    }
}

void CWmMarkerPopup::OnMeasure(FrameMeasureRecord* record) {
    // The buttons in a row, 10 units apart.
    float width = 0, height = 0;
    unsigned count = 0;
    for (uint32_t i = 0; i < WM_MARKER_POPUP_BUTTONS; ++i)
        if (FrameGetChild(m_frameId, i)) {
            width += WM_MARKER_POPUP_ICON;
            height = std::max(height, WM_MARKER_POPUP_ICON);
            ++count;
        }
    // Four buttons give 4 * 32 + 3 * 10 = 158 units. The test also keeps the unsigned count - 1
    // from wrapping when no button exists.
    if (count > 1)
        width += float(count - 1) * WM_MARKER_POPUP_GAP;
    *record->nativeSize = {width, height};
}

void CWmMarkerPopup::OnArrange(FrameArrangeRecord* record) {
    float x = 0;
    // Only a button that exists advances x, so a missing type leaves no hole: without type 1, type
    // 2 moves up to x = 42.
    for (uint32_t i = 0; i < WM_MARKER_POPUP_BUTTONS; ++i)
        if (const uint32_t button = FrameGetChild(m_frameId, i)) {
            // Top-aligned (frame y grows upward).
            FrameSetPosSize(button, {x, record->height - WM_MARKER_POPUP_ICON},
                            {WM_MARKER_POPUP_ICON, WM_MARKER_POPUP_ICON});
            x += WM_MARKER_POPUP_ICON + WM_MARKER_POPUP_GAP;
        }
}

void CWmMarkerPopup::Choose(uint32_t type) {
    if (type >= WM_MARKER_POPUP_BUTTONS)
        return;
    WmMarkerChoice choice{type, m_at};
    // The handler of the notification may close this popup itself, and this object can go with it.
    // From that call on only the local id is used, and it is checked before the popup is closed.
    // The choice is a local too, so a receiver must copy what it wants to keep.
    const uint32_t id = m_frameId;
    FrameNotify(id, WM_MARKER_POPUP_NOTIFY_CHOSEN, type, &choice);
    if (FrameIsValid(id))
        FrameClose(id);
}

void CWmMarkerPopup::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_NOTIFY || !in)
        return;
    const auto* notify = static_cast<const FrameNotifyRecord*>(in);
    if (notify->notifyId == CTL_BTN_NOTIFY_CLICKED && notify->childCode < WM_MARKER_POPUP_BUTTONS)
        Choose(notify->childCode);
}

void WmMarkerPopupProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CWmMarkerPopup>::Proc(hdr, in, out);
}

// ---- the edge trims ----

void CWmTrimFrame::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, 0);
    // Indexed by edge: bottom 0, left 2, right 3, top 1. The depths all differ, which gives pieces
    // that overlap at the corners a fixed order.
    static constexpr int DEPTHS[WM_TRIM_PIECES] = {0, 2, 3, 1};
    for (uint32_t edge = 0; edge < WM_TRIM_PIECES; ++edge)
        if (const uint32_t piece = FrameCreate(m_frameId, 0, edge, GpnWorldTrimmingProc, nullptr)) {
            FrameSetDepth(piece, DEPTHS[edge]);
            uint32_t which = edge;
            FrameSendMsg(piece, GPN_TRIM_MSG_SET_ANCHOR_EDGE, &which, nullptr);
        }
}

void CWmTrimFrame::SetTrimType(uint32_t trimType) {
    for (uint32_t edge = 0; edge < WM_TRIM_PIECES; ++edge)
        if (const uint32_t piece = FrameGetChild(m_frameId, edge))
            FrameSendMsg(piece, GPN_TRIM_MSG_SET_TRIM_TYPE, &trimType, nullptr);
}

void CWmTrimFrame::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& r = record->content;
    for (uint32_t edge = 0; edge < WM_TRIM_PIECES; ++edge) {
        const uint32_t piece = FrameGetChild(m_frameId, edge);
        if (!piece)
            continue;
        // Only the thickness of a piece comes from its native size; its length is that of the
        // edge.
        const Coord2f native = FrameGetNativeSize(piece);
        switch (edge) {
        // Here y0 is the bottom. A piece 40 units high starts at y0 + 10 - 40, so it covers y0 -
        // 30 to y0 + 10, and its upper 10 units lie over the map.
        case 0: FrameSetPosSize(piece, {r.x0, r.y0 + WM_TRIM_INSET - native.y}, {r.x1 - r.x0, native.y}); break;
        case 1: FrameSetPosSize(piece, {r.x0 + WM_TRIM_INSET - native.x, r.y0}, {native.x, r.y1 - r.y0}); break;
        case 2: FrameSetPosSize(piece, {r.x1 - WM_TRIM_INSET, r.y0}, {native.x, r.y1 - r.y0}); break;
        default: FrameSetPosSize(piece, {r.x0, r.y1 - WM_TRIM_INSET}, {r.x1 - r.x0, native.y}); break;
        }
    }
}

void WmTrimFrameProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CWmTrimFrame>::Proc(hdr, in, out); }

}  // namespace Ui::WorldMap
