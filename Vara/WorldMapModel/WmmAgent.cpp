/*
 * Shows one agent on the world map as a single textured quad that belongs to one floor at a time.
 * The controlled agent follows the game's current floor through OnFloorChanged, while other agents
 * run a repeating timer that derives the floor from their position. Both paths end in MoveToFloor.
 * Position and facing are read from the game on request, not stored for drawing.
 */
#include "Vara/WorldMapModel/WmmAgent.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmGame.h"

namespace {

constexpr uint32_t POLL_MS = 1000;
// Squared: floors are recomputed only after 60 units of movement.
constexpr float POLL_DISTANCE_SQ = 3600.0f;
constexpr float CONTROLLED_SIZE = 32.0f;
constexpr float OTHER_SIZE = 16.0f;

}  // namespace

WmmAgent::WmmAgent(WmmContext* context, IWmmGame* game, uint32_t agentId)
    : WmmModel(WORLD_MAP_MODEL_TYPE_AGENT, 0),
      m_context(context),
      m_game(game),
      m_agentId(agentId),
      m_lastPosition{FLT_MAX, FLT_MAX, FLT_MAX},
      m_floor(INT_MAX) {
    // Agent id 0 never counts as controlled, even if the game reports 0 as the controlled agent.
    if (agentId && agentId == game->GetControlledAgentId()) {
        m_floor = game->GetCurrentFloor();
        m_flags |= FLAG_CONTROLLED;
    } else {
        if (game->GetAgentPosition(agentId, &m_lastPosition)) {
            m_floorKey = game->GetZoneKey(m_lastPosition);
            m_floor = game->GetZoneFloor(m_floorKey, m_lastPosition);
        }
        Add(TIMER_POLL, POLL_MS, nullptr);
    }
    AddFloor(m_floor);
}

WmmAgent::~WmmAgent() { Clear(); }

void WmmAgent::OnTimer(uint32_t key, ICallback*) {
    if (key == TIMER_POLL) {
        // Armed before Poll, so polling goes on even when Poll returns early.
        Add(TIMER_POLL, POLL_MS, nullptr);
        Poll();
        return;
    }
    if (key == TIMER_EXPIRY)
        m_context->RemoveAgentItem(m_agentId);  // destroys this item
}

void WmmAgent::Poll() {
    Coord3f position;
    if (!m_game->GetAgentPosition(m_agentId, &position))
        return;
    const float dx = position.x - m_lastPosition.x, dy = position.y - m_lastPosition.y,
                dz = position.z - m_lastPosition.z;
    // A move of 36 by 48 gives 1296 + 2304 = 3600 and passes. From the FLT_MAX start the squares
    // overflow to infinity, so a first known position passes too.
    if (dx * dx + dy * dy + dz * dz < POLL_DISTANCE_SQ)
        return;
    // Updated only past the threshold, so small steps add up until they reach it.
    m_lastPosition = position;
    const uint64_t key = m_game->GetZoneKey(position);
    if (key == m_floorKey)
        return;
    m_floorKey = key;
    MoveToFloor(m_game->GetZoneFloor(key, position));
}

void WmmAgent::OnFloorChanged() {
    if (IsControlled())
        MoveToFloor(m_game->GetCurrentFloor());
}

void WmmAgent::MoveToFloor(int32_t floor) {
    if (floor == m_floor)
        return;
    // Has to run while m_floor still names the old floor.
    RemoveFloor(m_floor);
    m_floor = floor;
    AddFloor(floor);
}

Coord2f WmmAgent::GetPosition() const {
    Coord3f position;
    if (!m_game->GetAgentPosition(m_agentId, &position))
        return {m_lastPosition.x, m_lastPosition.y};
    return {position.x, position.y};
}

float WmmAgent::GetRotation(const IWmmRenderer*) const {
    Coord2f facing;
    if (!IsControlled() || !m_game->GetControlledFacing(&facing))
        return 0.0f;
    // The y axis is flipped: facing (1, 0) gives 0 and (0, 1) gives minus a quarter turn.
    return std::atan2(-facing.y, facing.x);
}

float WmmAgent::GetIconScale(const IWmmRenderer* renderer) const {
    return IsControlled() ? renderer->GetIconScale() : 2.0f * WmmModel::GetIconScale(renderer);
}

Coord2f WmmAgent::GetSize(const IWmmRenderer* renderer) const {
    if (IsControlled()) {
        // Only the controlled icon scales here: 1.5 makes it 48 wide, while others stay at 16.
        const float scale = GetIconScale(renderer);
        return {CONTROLLED_SIZE * scale, CONTROLLED_SIZE * scale};
    }
    return {OTHER_SIZE, OTHER_SIZE};
}

uint32_t WmmAgent::GetTextureFileId() const {
    if (IsControlled())
        return WMM_TEXTURE_AGENT_CONTROLLED;
    WmmCharacterInfo info{};
    if (!m_game->FindCharacter(m_agentId, &info))
        return WMM_TEXTURE_AGENT_ATTITUDE_2;
    const uint32_t controlled = m_game->GetControlledAgentId();
    // The zero test keeps ownerless agents from matching when no agent is controlled. Ownership
    // wins over attitude.
    if (info.ownerAgentId && info.ownerAgentId == controlled)
        return WMM_TEXTURE_AGENT_OWNED;
    switch (info.attitude) {
    case 0:
        return WMM_TEXTURE_AGENT_ATTITUDE_0;
    case 1:
        return WMM_TEXTURE_AGENT_ATTITUDE_1;
    default:
        // 2 and 3, and any attitude past the four the game knows: the
        // neutral dot.
        return WMM_TEXTURE_AGENT_ATTITUDE_2;
    }
}

CWmmQuad* WmmAgent::CreateRendererModel(IWmmRenderer*) {
    const float size = IsControlled() ? CONTROLLED_SIZE : OTHER_SIZE;
    return CWmmQuad::Create(GetTextureFileId(), size, size);
}
