/*
 * Follows another player on the map and decides whether, where and with which icon that player
 * appears. The game's record is copied into m_info, from which UpdateFlags derives the player's
 * relation to the local one and IsTrackable the permission to show. UpdatePosition can run often:
 * it switches visibility on a change and looks up the floor sparingly. Refresh is the full update,
 * needed when the relation changes, since UpdatePosition reuses the relation flags as they are.
 */
#include "Vara/WorldMapModel/WmmTracked.h"

#include "Core/Platform/Common/Log.h"

WmmTrackedPlayer::WmmTrackedPlayer(IWmmGame* game, const void* player)
    : WmmModel(WORLD_MAP_MODEL_TYPE_TRACKED_PLAYER, 0), m_game(game), m_player(player) {
    // Starts invisible at all zoom levels; UpdatePosition raises the opacity once the player
    // qualifies.
    SetZoomAlpha(0.0f, 0.0f, 0.0f, 0.0f);
    m_exists = m_game->GetTrackedPlayer(m_player, &m_info);
    if (m_exists && m_info.hasAgent && m_info.hasAgentPosition) {
        m_hasLast = true;
        m_last = m_info.position;
        m_lastKey = m_game->GetZoneKey(m_last);
        ++m_floorLookups;
        m_floor = m_game->GetZoneFloor(m_lastKey, m_last);
    } else {
        m_floor = m_info.defaultFloor;
    }
    AddFloor(m_floor);
    UpdateFlags();
}

void WmmTrackedPlayer::UpdateFlags() {
    // These two bits belong to UpdatePosition and survive; the others are derived afresh, so a
    // relation that has ended drops out.
    m_playerFlags &= FLAG_SHOWN | FLAG_POSITION_KNOWN;
    if (!m_exists)
        return;
    if (m_info.sameIdAsLocal)
        m_playerFlags |= FLAG_LOCAL_ID;
    if (m_info.member)
        m_playerFlags |= FLAG_MEMBER;
    if (m_info.squadFirst)
        m_playerFlags |= FLAG_SQUAD_FIRST;
    // The first of a squad also counts as in the squad, even when squadKnown is unset.
    // GetIconFileId relies on both bits being present.
    if (m_info.squadKnown || m_info.squadFirst)
        m_playerFlags |= FLAG_SQUAD;
}

// The map types: 0 to 2 never; 3, 4, 6 to 8 with an agent; 5 and 16 on the
// local world (or a shared one); 17 and 18 always; 9 to 12, 14 and 15 in
// the local player's instance. Another type is not shown (and logged).
bool WmmTrackedPlayer::IsTrackable() const {
    if (!m_exists || m_info.localPlayer || !m_info.mapKnown || m_info.shownByMarker || !m_info.sameRegion)
        return false;
    if (!m_info.hasAgent && m_info.insideCurrentType4)
        return false;
    switch (m_info.mapType) {
    case 0:
    case 1:
    case 2:
        return false;
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
        return m_info.hasAgent;
    case 5:
    case 16:
        return !m_info.otherWorld;
    case 17:
    case 18:
        return true;
    case 9:
    case 10:
    case 11:
    case 12:
    case 14:
    case 15:
        return m_info.sameInstance;
    default:
        LogPrintfA(LOG_ERROR, "world map: a tracked player on a map of type %u: not shown", m_info.mapType);
        return false;
    }
}

void WmmTrackedPlayer::MoveToFloor(int32_t floor) {
    if (floor == m_floor)
        return;
    // The old floor must be removed before m_floor is overwritten, or it would stay registered
    // beside the new one.
    RemoveFloor(m_floor);
    m_floor = floor;
    AddFloor(m_floor);
}

void WmmTrackedPlayer::UpdatePosition() {
    m_exists = m_game->GetTrackedPlayer(m_player, &m_info);
    const bool shown = IsTrackable() && (m_playerFlags & (FLAG_LOCAL_ID | FLAG_SQUAD | FLAG_MEMBER));
    // Opacity is touched only when the shown state flips, not on each call.
    if (shown != ((m_playerFlags & FLAG_SHOWN) != 0)) {
        m_playerFlags = shown ? m_playerFlags | FLAG_SHOWN : m_playerFlags & ~FLAG_SHOWN;
        const float a = shown ? 1.0f : 0.0f;
        SetZoomAlpha(a, a, a, a);
    }
    if (!shown)
        return;
    if (m_info.hasAgent && m_info.hasAgentPosition) {
        m_playerFlags |= FLAG_POSITION_KNOWN;
        if (m_hasLast) {
            const float dx = m_info.position.x - m_last.x, dy = m_info.position.y - m_last.y,
                        dz = m_info.position.z - m_last.z;
            // m_last stays put until the full step is covered, so many small moves add up and a
            // slow walker still gets a new floor lookup.
            if (dx * dx + dy * dy + dz * dz < FLOOR_STEP_SQ)
                return;
        }
        m_hasLast = true;
        m_last = m_info.position;
        const uint64_t key = m_game->GetZoneKey(m_last);
        ++m_floorLookups;
        // Within the same zone the floor is kept and GetZoneFloor is not called.
        if (key == m_lastKey)
            return;
        m_lastKey = key;
        MoveToFloor(m_game->GetZoneFloor(key, m_last));
        return;
    }
    m_playerFlags &= ~FLAG_POSITION_KNOWN;
    m_hasLast = false;
    // Forgetting the zone and last position makes the next agent position look up its floor again.
    // Otherwise a return to the same zone would leave the player on the default floor.
    m_lastKey = ~0ull;
    MoveToFloor(m_info.defaultFloor);
}

void WmmTrackedPlayer::Refresh() {
    m_exists = m_game->GetTrackedPlayer(m_player, &m_info);
    // Flags come first because the rebuilt quads take their icon from them, and UpdatePosition
    // then tests them for visibility.
    UpdateFlags();
    RebuildRendererModels();
    UpdatePosition();
}

uint32_t WmmTrackedPlayer::GetIconFileId() const {
    const uint32_t f = m_playerFlags;
    // Squad outranks member, and member outranks local id: a squad member with the local id still
    // gets 694470.
    if ((f & FLAG_SQUAD) && (f & FLAG_SQUAD_FIRST))
        return 694471;
    if (f & FLAG_SQUAD)
        return 694470;
    if (f & FLAG_MEMBER)
        return 129914;
    if (f & FLAG_LOCAL_ID)
        return 198619;
    return 129914;
}

uint32_t WmmTrackedPlayer::GetFilterCategory() const {
    const uint32_t f = m_playerFlags;
    // Category 7 needs the local id without squad or member; all other combinations fall into 8.
    return !(f & (FLAG_SQUAD | FLAG_MEMBER)) && (f & FLAG_LOCAL_ID) ? 7 : 8;
}

// Dimmed to 0.4 when the player is on the current map but has no agent.
float WmmTrackedPlayer::GetFade() const { return m_exists && !m_info.hasAgent && m_info.onCurrentMap ? 0.4f : 1.0f; }

WmmCoordMode WmmTrackedPlayer::GetCoordMode() const {
    if (!m_exists)
        return WORLD_MAP_COORD_CONTINENT;
    if (m_info.hasAgent || m_info.onCurrentMap)
        return WORLD_MAP_COORD_MAP;
    return WORLD_MAP_COORD_CONTINENT;
}

Coord2f WmmTrackedPlayer::GetPosition() const {
    if (!m_exists || !m_info.mapKnown)
        return {0.0f, 0.0f};
    // Has to follow GetCoordMode, so that the point and the coordinate system reported for it
    // match.
    if (GetCoordMode() == WORLD_MAP_COORD_CONTINENT)
        return m_info.continentPosition;
    return {m_info.position.x, m_info.position.y};
}

Coord2f WmmTrackedPlayer::GetSize(const IWmmRenderer* renderer) const {
    // An icon scale of 0.5 gives 16; the quad itself is created at the unscaled 32.
    const float size = 32.0f * renderer->GetIconScale();
    return {size, size};
}

CWmmQuad* WmmTrackedPlayer::CreateRendererModel(IWmmRenderer*) { return CWmmQuad::Create(GetIconFileId(), 32.0f, 32.0f); }
