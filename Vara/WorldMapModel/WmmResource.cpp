/*
 * Works out how gathering items look on the map from game data fetched through m_game. Each item
 * keeps a copy of that data; UpdateActive and Update fetch it again and carry the change to the
 * quads that renderers already hold. A node only switches its quads between visible and hidden,
 * while a shrine settles on one of four appearances and rebuilds its quads when that choice
 * changes. Rotation comes from the record kept per renderer, and a shrine's opacity from the
 * floors that renderer shows.
 */
#include "Vara/WorldMapModel/WmmResource.h"

#include <cfloat>

#include "Core/Platform/Common/Log.h"

// ---- Resource nodes ----

WmmResourceNode::WmmResourceNode(IWmmGame* game, const void* node, const WmmResourceNodeInfo& info)
    : WmmIconItem(WORLD_MAP_MODEL_TYPE_RESOURCE_NODE, 0, game), m_node(node), m_info(info) {
    m_floor = m_game->GetZoneFloor(m_game->GetZoneKey(m_info.position), m_info.position);
    AddFloor(m_floor);
}

uint32_t WmmResourceNode::GetIconFileId() const {
    if (m_info.markerFileId)
        return m_info.markerFileId;
    // The bound keeps the index inside TEXTURES: type 2 gives 198616, type 3 gives 0, and
    // CreateRendererModel then makes no quad.
    return m_info.gatherType < GATHERING_TYPES ? TEXTURES[m_info.gatherType] : 0;
}

// Gatherable: the controlled character may gather, and the gadget is active
// or its agent's lootable is available.
bool WmmResourceNode::IsActive() const {
    // Tested first, so the restriction hides even a node whose gadget is active.
    if (m_game->IsRestricted(RESTRICTION_GATHER))
        return false;
    if (m_info.gadgetActive)
        return true;
    return m_info.lootable && m_info.lootAvailable;
}

// Quads and arrows follow one IsActive result, taken after the fetch so that they cannot disagree.
// A renderer without a model is skipped; one that gets its model later has the visibility set in
// CreateRendererModel.
void WmmResourceNode::UpdateActive() {
    m_game->GetResourceNode(m_node, &m_info);
    const bool active = IsActive();
    for (unsigned i = 0; i < GetRendererCount(); ++i)
        if (CWmmQuad* quad = GetRendererModel(GetRenderer(i)))
            quad->SetVisible(active);
    ShowArrows(active);
}

float WmmResourceNode::GetRotation(const IWmmRenderer* renderer) const {
    const Record* record = FindRecord(renderer);
    return record ? record->rotation : 0.0f;
}

CWmmQuad* WmmResourceNode::CreateRendererModel(IWmmRenderer*) {
    const uint32_t icon = GetIconFileId();
    if (!icon)
        return nullptr;
    CWmmQuad* quad = CWmmQuad::Create(icon, ICON_SIZE, ICON_SIZE);
    quad->SetVisible(IsActive());
    return quad;
}

// ---- Resource shrines ----

WmmResShrine::WmmResShrine(IWmmGame* game, const void* shrine)
    : WmmIconItem(WORLD_MAP_MODEL_TYPE_RES_SHRINE, 0, game), m_shrine(shrine), m_continentPosition{FLT_MAX, FLT_MAX} {
    m_game->GetShrine(m_shrine, &m_info);
    m_ofCurrentMap = m_info.map.known && m_info.map.mapId == m_game->GetCurrentMapInfo().mapId;
    // Map coordinates need both a record and the current map, since GetPosition then reads the
    // record's position. Update leaves this choice as it is.
    m_coordMode = m_info.hasRecord && m_ofCurrentMap ? WORLD_MAP_COORD_MAP : WORLD_MAP_COORD_CONTINENT;
    m_art = ComputeArt();
}

uint32_t WmmResShrine::ComputeArt() const {
    // 4 lies past the Art values and stands for "undecided". The map's mode may turn it into
    // hidden, but the record is consulted before that takes effect: an unusable shrine comes out
    // as ART_UNAVAILABLE even in the hiding mode.
    uint32_t art = 4;
    const WmmShrineMode mode = m_game->GetShrineMode();
    if (mode.nonDefaultNonPvp && mode.hasCharacter && mode.characterModeTest)
        art = ART_HIDDEN;
    if (m_info.hasRecord) {
        if (!m_info.hasState) {
            LogPrintfA(LOG_ERROR, "world map: a resource shrine without state: no icon");
            return ART_HIDDEN;
        }
        if (m_info.absent)
            return ART_HIDDEN;
        if (!m_info.usable)
            return ART_UNAVAILABLE;
    }
    if (art != 4)
        return art;
    // Reached only while undecided. A shrine that needs a guild unlock nobody supplied stays
    // unavailable, and highlighting cannot override that.
    if ((m_info.defFlags & DEF_FLAG_GUILD_UNLOCK) && !m_info.unlockOwned)
        return ART_UNAVAILABLE;
    return m_highlighted ? ART_HIGHLIGHTED : ART_NORMAL;
}

void WmmResShrine::Update() {
    m_game->GetShrine(m_shrine, &m_info);
    const uint32_t art = ComputeArt();
    // An unchanged appearance keeps the existing quads, so frequent calls cost no rebuild.
    if (art == m_art)
        return;
    m_art = art;
    RebuildRendererModels();
}

void WmmResShrine::SetHighlighted(bool on) {
    // The flag has to be set before Update, because ComputeArt reads it there.
    m_highlighted = on;
    Update();
}

Coord2f WmmResShrine::GetPosition() const {
    if (m_coordMode == WORLD_MAP_COORD_MAP)
        return {m_info.position.x, m_info.position.y};
    return m_continentPosition;
}

float WmmResShrine::GetRotation(const IWmmRenderer* renderer) const {
    const Record* record = FindRecord(renderer);
    return record ? record->rotation : 0.0f;
}

float WmmResShrine::GetIconScale(const IWmmRenderer* renderer) const {
    const float z = renderer->GetZoom();
    // Zoom 0 or below follows the renderer's icon scale; above it the scale climbs from 0.65 to 1
    // at zoom 1 and stays there. Zoom 0.5 gives 0.65 + 0.175 = 0.825.
    if (!(z > 0.0f))
        return 0.65f * renderer->GetIconScale();
    return z <= 1.0f ? 0.65f + 0.35f * z : 1.0f;
}

Coord2f WmmResShrine::GetSize(const IWmmRenderer* renderer) const {
    if (m_art == ART_HIDDEN)
        return {0.0f, 0.0f};
    const float size = ICON_SIZE * GetIconScale(renderer);
    return {size, size};
}

// The current map's floors (0, 1 and 2 when it lists none) hold the shrine
// or it is not drawn; a single-map shrine shows only on its own map; on a
// single-map current map floor 1 stands alone; floors below 4 are one
// group, the shrine's own floor at full strength, the others faded.
float WmmResShrine::ShrineFloorAlpha(int32_t floor) const {
    const WmmShrineMapInfo current = m_game->GetCurrentMapInfo();
    if (!current.known)
        return 0.0f;
    static constexpr int32_t DEFAULT_FLOORS[] = {0, 1, 2};
    const int32_t* floors = current.floorCount ? current.floors : DEFAULT_FLOORS;
    // At most eight listed floors are read, whatever count the map reports.
    const unsigned count = current.floorCount ? (current.floorCount < 8 ? current.floorCount : 8) : 3;
    bool listed = false;
    for (unsigned i = 0; i < count; ++i)
        listed = listed || floors[i] == m_info.floor;
    if (!listed || !m_info.map.known)
        return 0.0f;
    const auto single = [](const WmmShrineMapInfo& map) {
        return map.mapType == 4 && !(map.flags & DEF_FLAG_GUILD_UNLOCK);
    };
    if (single(m_info.map) && m_info.map.mapId != current.mapId)
        return 0.0f;
    if (single(current)) {
        if (m_info.floor == 1)
            return floor == 1 ? 1.0f : 0.0f;
        if (floor == 1)
            return 0.0f;
    }
    // A shrine on floor 2 gives 1.0 for floor 2, 0.4 for floor 0 and 0 for floor 5; one on floor 5
    // shows on floor 5 alone.
    const bool sameGroup = m_info.floor == floor || (m_info.floor < 4 && floor < 4);
    if (!sameGroup)
        return 0.0f;
    return m_info.floor == floor ? 1.0f : 0.4f;
}

float WmmResShrine::GetFloorAlpha(const IWmmRenderer* renderer) const {
    const WmmFloorState state = renderer->GetFloorState();
    const float r = ShrineFloorAlpha(state.current);
    if (r == 0.0f || state.progress >= 1.0f)
        return r;
    // The shown floor is one end of the change, so this picks the opposite end.
    const int32_t other = state.current == state.b ? state.a : state.b;
    const float f = ShrineFloorAlpha(other);
    // Only a rise is blended: from 0.4 to 1.0 at half progress gives 0.7. A fall takes the new
    // floor's value at once.
    return r > f ? f + (r - f) * state.progress : r;
}

CWmmQuad* WmmResShrine::CreateRendererModel(IWmmRenderer*) {
    if (m_art > ART_HIGHLIGHTED || m_art == ART_HIDDEN)
        return nullptr;
    return CWmmQuad::Create(TEXTURES[m_art], ICON_SIZE, ICON_SIZE);
}
