/*
 * Shows a game marker from m_info, a copy of the marker's data that the change handlers and
 * Advance renew through the m_marker key. Flags, floors, scale, rotation and quads are all worked
 * out from that copy, so it has to be renewed before they are derived again. Task regions use the
 * same path, but draw a partly filled quad in place of the icon until their task's progress
 * reaches 1.
 */
#include "Vara/WorldMapModel/WmmMarker.h"

#include "Core/Basics/Assert.h"

namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr float DEFAULT_ICON_SIZE = 32.0f;

}  // namespace

// ---- Markers ----

WmmMarker::WmmMarker(IWmmGame* game, const void* marker, const WmmMarkerInfo& info)
    : WmmIconItem(WORLD_MAP_MODEL_TYPE_MARKER, 0, game), m_marker(marker), m_info(info) {
    ASSERTMSG(m_marker, "m_marker");
    SetKindFlags(WMM_FLAG_EDGE_PINNED_KIND | WMM_FLAG_ALL_FLOORS, EdgePinFlags());
    const uint32_t flags = m_info.def.flags;
    // Each no-zoom bit hides the marker at one zoom level: with only the first set, the alphas are
    // 0, 1, 1, 1.
    SetZoomAlpha(flags & WMM_MARKER_DEF_NO_ZOOM_0 ? 0.0f : 1.0f, flags & WMM_MARKER_DEF_NO_ZOOM_1 ? 0.0f : 1.0f,
                 flags & WMM_MARKER_DEF_NO_ZOOM_2 ? 0.0f : 1.0f, flags & WMM_MARKER_DEF_NO_ZOOM_3 ? 0.0f : 1.0f);
    // A marker meant for all floors is given none of its own, and OnFloorChanged leaves it alone
    // for the same reason.
    if (!(flags & WMM_MARKER_DEF_ALL_FLOORS))
        AddFloor(m_info.floor);
    if (m_info.priority || (flags & WMM_MARKER_DEF_ON_TOP))
        m_state |= WMM_MARKER_STATE_ON_TOP;
}

WmmMarker::~WmmMarker() = default;

// Bit 0 pins the marker to the view's edge: within the definition's radius
// of the controlled character (heights left out), else by the definition's
// bit 18 against the marker's flag bit 4 (never for a resource-shrine marker
// while the character may not use shrines). Bit 1: every floor.
uint32_t WmmMarker::EdgePinFlags() const {
    uint32_t flags = 0;
    const float radius = m_info.def.radius;
    if (radius > 0.0f) {
        Coord3f at;
        const uint32_t controlled = m_game->GetControlledAgentId();
        // Without a controlled agent or a position for it, a marker with a radius is not pinned.
        if (controlled && m_game->GetAgentPosition(controlled, &at)) {
            const float dx = at.x - m_info.position.x, dy = at.y - m_info.position.y;
            // Squares are compared, which saves the root. The limit itself is outside: radius 100
            // with offsets 60 and 80 gives 10000 < 10000, so no pin.
            if (dx * dx + dy * dy < radius * radius)
                flags |= WMM_FLAG_EDGE_PINNED_KIND;
        }
    } else {
        const bool defBit = (m_info.def.flags & WMM_MARKER_DEF_EDGE_PIN_FLIP) != 0;
        const bool markerBit = (m_info.flags & 0x10) != 0;
        // Pinned when the two bits agree, both set or both clear.
        if (!(defBit ^ markerBit))
            flags |= WMM_FLAG_EDGE_PINNED_KIND;
        if (m_info.markerType == MARKER_TYPE_RES_SHRINE && m_game->IsRestricted(RESTRICTION_RES_SHRINE))
            flags &= ~WMM_FLAG_EDGE_PINNED_KIND;
    }
    if (m_info.flags & 0x40)
        flags |= WMM_FLAG_ALL_FLOORS;
    return flags;
}

void WmmMarker::ApplyEdgePin() {
    const uint32_t before = GetFlags();
    SetKindFlags(WMM_FLAG_EDGE_PINNED_KIND | WMM_FLAG_ALL_FLOORS, EdgePinFlags());
    // Only a change of the all-floors bit needs the renderers refreshed here, so the usual call
    // from Advance, with nothing changed, stays cheap.
    if ((before ^ GetFlags()) & WMM_FLAG_ALL_FLOORS)
        RefreshAllRenderers();
}

// Pass one bit at a time, since the special cases compare for equality. Setting a bit to the value
// it has does nothing, so listeners hear only real changes, and they hear them after the item has
// been updated.
void WmmMarker::SetStateBit(uint32_t bit, bool on) {
    if (((m_state & bit) != 0) == on)
        return;
    m_state = on ? m_state | bit : m_state & ~bit;
    if (bit == WMM_MARKER_STATE_EDGE_PINNED)
        SetEdgePinned(on);
    // Without an alternative icon CreateIcon would choose the same texture again, so the models
    // are kept.
    if (bit == WMM_MARKER_STATE_ALT_ICON && m_info.def.altIconFileId)
        RebuildRendererModels();
    m_listeners.Notify(&IWorldMapMarkerNotify::OnMarkerStateChanged, this, bit);
}

// The old floor must come from the caller, because GetMarker overwrites m_info with the new one
// before the old is removed. If the marker can't be read, the floors stay as they are.
void WmmMarker::OnFloorChanged(int32_t oldFloor) {
    if (!m_game->GetMarker(m_marker, &m_info) || (m_info.def.flags & WMM_MARKER_DEF_ALL_FLOORS))
        return;
    RemoveFloor(oldFloor);
    AddFloor(m_info.floor);
    RefreshArrowFloors();
    RefreshAllRenderers();
}

void WmmMarker::OnFlagsChanged() {
    m_game->GetMarker(m_marker, &m_info);
    ApplyEdgePin();
}

void WmmMarker::OnColorChanged(uint32_t color) {
    // Stored for quads created later; the loop recolours the ones that exist.
    m_info.color = color;
    for (unsigned i = 0; i < GetRendererCount(); ++i)
        if (CWmmQuad* quad = GetRendererModel(GetRenderer(i)))
            quad->SetColor(color);
}

Coord2f WmmMarker::GetPosition() const {
    Coord3f at;
    // If the game gives no position, the last one kept in m_info is used.
    if (!m_game->GetMarkerPosition(m_marker, &at))
        at = m_info.position;
    return {at.x, at.y};
}

void WmmMarker::Refresh() { m_game->GetMarker(m_marker, &m_info); }

// Markers with a radius (and resource-shrine markers) follow the controlled
// character.
void WmmMarker::Advance(float seconds) {
    // The marker moves under the item (the server moves it, it glides
    // there, an agent's marker walks with its agent): its arrow and its
    // height follow too.
    Coord3f at;
    if (m_game->GetMarkerPosition(m_marker, &at))
        m_info.position = at;
    if (m_info.def.radius > 0.0f || m_info.markerType == MARKER_TYPE_RES_SHRINE) {
        // Both the distance to the character and the shrine restriction can change without any
        // event for the marker, so the pin is worked out anew on each advance.
        Refresh();
        ApplyEdgePin();
    }
    WmmIconItem::Advance(seconds);
}

// Types 0 to 7 are their own category and everything above shares 8, so 12 gives 8.
uint32_t WmmMarker::GetFilterCategory() const {
    const uint32_t type = m_info.def.filterType;
    return type <= 7 ? type : 8;
}

// The marker type is checked first, and the sub-kind ranges count only when it has no entry. Zero
// is returned when neither matches.
uint32_t WmmMarker::GetRestriction() const {
    switch (m_info.markerType) {
    case 5:
        return 21;
    case 23:
        return 40;
    case 26:
        return 39;
    default:
        break;
    }
    const uint32_t kind = m_info.subKind;
    if (kind >= 12 && kind <= 15)
        return 23;
    if (kind >= 20 && kind <= 23)
        return 41;
    if (kind == 24 || kind == 25)
        return 40;
    return 0;
}

WmmCoordMode WmmMarker::GetCoordMode() const {
    // The context makes no item of another coordinate type.
    return m_info.coordType == 0 ? WORLD_MAP_COORD_CONTINENT : WORLD_MAP_COORD_MAP;
}

float WmmMarker::GetRotation(const IWmmRenderer* renderer) const {
    const Record* record = FindRecord(renderer);
    if (!record)
        return 0.0f;
    // Facing 90 degrees under a renderer turned by 0.5 radians gives about 1.571 - 0.5 = 1.071.
    // The sum is not wrapped to one turn.
    return m_info.facingDegrees * DEGREES_TO_RADIANS + record->rotation;
}

// A fixed-size marker ignores the renderer's scale and an on-top marker takes it directly; others
// go through the base class. The highlight factor applies in all three cases.
float WmmMarker::GetIconScale(const IWmmRenderer* renderer) const {
    const float highlight = (m_state & WMM_MARKER_STATE_HIGHLIGHT) ? HIGHLIGHT_SCALE : 1.0f;
    if (m_info.fixedSize)
        return highlight;
    if (m_state & WMM_MARKER_STATE_ON_TOP)
        return renderer->GetIconScale() * highlight;
    return WmmModel::GetIconScale(renderer) * highlight;
}

Coord2f WmmMarker::IconSize() const {
    if (m_info.def.flags & WMM_MARKER_DEF_OWN_SIZE)
        return {m_info.def.iconWidth, m_info.def.iconHeight};
    return {DEFAULT_ICON_SIZE, DEFAULT_ICON_SIZE};
}

Coord2f WmmMarker::GetSize(const IWmmRenderer* renderer) const {
    const Coord2f size = IconSize();
    const float scale = GetIconScale(renderer);
    return {size.x * scale, size.y * scale};
}

float WmmMarker::GetFloorAlpha(const IWmmRenderer* renderer) const {
    return FloorAlphaWith(renderer, m_info.markerType == MARKER_TYPE_FLOOR_CHANGER ? 0.0f : 0.4f);
}

bool WmmMarker::WantsArrow() const {
    // This bit of the marker overrules both definition flags below.
    if (m_info.flags & 0x80)
        return true;
    return !(m_info.def.flags & (WMM_MARKER_DEF_NO_ARROW | WMM_MARKER_DEF_FIXED_ROTATION));
}

// A fixed-rotation marker keeps its own facing however the renderer turns.
float WmmMarker::RotationOffset(float rotation) const {
    return m_info.def.flags & WMM_MARKER_DEF_FIXED_ROTATION ? 0.0f : -rotation;
}

CWmmQuad* WmmMarker::CreateIcon() const {
    const WmmMarkerDefInfo& def = m_info.def;
    // The alternative icon needs both the state bit and a file id; otherwise the normal one is
    // used.
    const uint32_t texture = (m_state & WMM_MARKER_STATE_ALT_ICON) && def.altIconFileId ? def.altIconFileId : def.iconFileId;
    const Coord2f size = IconSize();
    CWmmQuad* quad = CWmmQuad::Create(texture, size.x, size.y, m_info.color);
    // The mode-0 flag wins if both are set, and 2 applies if neither is.
    quad->SetMaterialMode(def.flags & WMM_MARKER_DEF_MODE_0 ? 0u : def.flags & WMM_MARKER_DEF_MODE_4 ? 4u : 2u);
    return quad;
}

CWmmQuad* WmmMarker::CreateRendererModel(IWmmRenderer*) { return CreateIcon(); }

// ---- Task regions ----

WmmMarkerTaskRegion::WmmMarkerTaskRegion(IWmmGame* game, const void* marker, const WmmMarkerInfo& info)
    : WmmMarker(game, marker, info), m_progress(ReadProgress()) {}

float WmmMarkerTaskRegion::ReadProgress() const {
    float progress = 1.0f;
    // Without progress data the task counts as complete, so the ordinary icon is drawn.
    if (!m_game->GetTaskProgress(GetInfo().taskId, &progress))
        return 1.0f;
    // Written as a negation so that NaN also becomes 0; the result then lies between 0 and 1.
    if (!(progress >= 0.0f))
        return 0.0f;
    return progress < 1.0f ? progress : 1.0f;
}

float WmmMarkerTaskRegion::GetFillLevel() const {
    const float h = IconSize().y;
    // At height 32, progress 0 fills 6 / 32 = 0.1875 and progress 0.5 fills (17 × 0.5 + 6) / 32,
    // about 0.453. A height of zero would divide by zero, hence the check.
    return h > 0.0f ? ((h - 15.0f) * m_progress + 6.0f) / h : 0.0f;
}

CWmmQuad* WmmMarkerTaskRegion::CreateRendererModel(IWmmRenderer*) {
    if (m_progress >= 1.0f)
        return CreateIcon();
    const Coord2f size = IconSize();
    CWmmQuad* quad = CWmmQuad::Create(TEXTURE_PROGRESS, size.x, size.y, GetInfo().color);
    quad->SetMaterialMode(MATERIAL_MODE_PROGRESS, TEXTURE_PROGRESS_MASK);
    quad->SetShaderValue(GetFillLevel());
    return quad;
}

// Crossing 1 in either direction swaps the texture and material, so the quads are rebuilt: 0.7 to
// 1 or 1 to 0.2. A step such as 0.4 to 0.7 only writes the new fill level, and 1 to 1 does
// nothing.
void WmmMarkerTaskRegion::OnProgressChanged() {
    const float before = m_progress;
    m_progress = ReadProgress();
    if (m_progress >= 1.0f) {
        if (before < 1.0f)
            RebuildRendererModels();
        return;
    }
    if (before >= 1.0f) {
        RebuildRendererModels();
        return;
    }
    for (unsigned i = 0; i < GetRendererCount(); ++i)
        if (CWmmQuad* quad = GetRendererModel(GetRenderer(i)))
            quad->SetShaderValue(GetFillLevel());
}
