// The client team's relays and the teams of the PvP game client context.

#include "Vara/World/Pvp/PvpCliTeam.h"

#include "Core/Platform/Common/MemNew.h"

namespace PvpVaraClient {

bool PvpPlayer::HasGuildTeam() const {
    if (!guildTeam)
        return false;
    for (uint8_t b : guild)
        if (b)
            return true;
    return false;
}

void CTeam::OnValueChanged(uint32_t key, uint32_t value) {
    // The id is the team record's own, whatever message caused the change.
    const uint32_t teamId = GetTeamDef().teamId;
    if (CContext* context = PvpVaraClientContext())
        context->Listeners().Notify(&IContextNotify::OnTeamValueChanged, teamId, key, value);
}

void CTeam::OnTeamInfoSet(uint32_t, const void* record) {
    // The value stays in the team, where listeners read it.
    CTeam* const self = this;
    if (CContext* context = PvpVaraClientContext())
        context->Listeners().Notify(&IContextNotify::OnTeamInfoChanged, self, record);
}

CContext::~CContext() { ClearTeams(); }

CTeam* CContext::FindOrCreateTeam(const PvpTeamDef& def, const void* listEntry, unsigned entrySize) {
    if (CTeam* team = GetTeam(def.teamId))
        return team;
    auto* team = MemNew<CTeam>(WldMemCategory(), def, listEntry, entrySize);
    m_teams.Add(team);
    return team;
}

CTeam* CContext::GetTeam(uint32_t teamId) const {
    for (CTeam* team : m_teams)
        if (team->GetTeamDef().teamId == teamId)
            return team;
    return nullptr;
}

void CContext::ClearTeams() {
    for (CTeam* team : m_teams)
        MemDelete(team);
    m_teams.Clear();
}

bool CContext::SetVaraState(uint32_t state) {
    if (state < m_varaState)
        return false;
    m_varaState = state;
    return true;
}

void CContext::ResetVara() {
    m_varaState = 0;
    m_configFlags = 0;
    m_players.Clear();
    m_victor = 0;
    SetPlayArea(nullptr);
}

bool CContext::AddPlayer(const PvpPlayer& player) {
    if (GetPlayer(player.uniqueId))
        return false;
    m_players.Add(player);
    const PvpPlayer& added = m_players.Top();
    m_notifier.Notify(&IContextNotify::OnPlayerAdded, added);
    return true;
}

bool CContext::RemovePlayer(uint32_t uniqueId) {
    for (unsigned i = 0; i < m_players.Count(); ++i) {
        if (m_players[i].uniqueId != uniqueId)
            continue;
        const PvpPlayer removed = m_players[i];
        m_players[i] = m_players.Top();
        m_players.SetCount(m_players.Count() - 1);
        m_notifier.Notify(&IContextNotify::OnPlayerRemoved, removed);
        return true;
    }
    return false;
}

const PvpPlayer* CContext::GetPlayer(uint32_t uniqueId) const {
    for (const PvpPlayer& player : m_players)
        if (player.uniqueId == uniqueId)
            return &player;
    return nullptr;
}

void CContext::SetVictor(uint32_t teamDefId) {
    m_victor = teamDefId;
    m_notifier.Notify(&IContextNotify::OnVictorSet, teamDefId);
}

void CContext::SetPlayArea(const PvpPlayArea* area) {
    const bool had = m_hasPlayArea;
    m_hasPlayArea = false;
    m_playAreaBytes.Clear();
    m_playArea = {};
    if (area && (area->locationType == PvpPlayArea::LOCATION_ENTRY_POINTS ||
                 area->locationType == PvpPlayArea::LOCATION_POINTS)) {
        const uint32_t entryBytes = area->locationType == PvpPlayArea::LOCATION_ENTRY_POINTS ? 16 : 8;
        const uint8_t* from = static_cast<const uint8_t*>(area->entries);
        m_playAreaBytes.Assign(from, from ? area->count * entryBytes : 0);
        m_playArea = {area->locationType, m_playAreaBytes.Data(), from ? area->count : 0};
        m_hasPlayArea = true;
    } else if (area) {
        m_playArea = {area->locationType, nullptr, 0};
        m_hasPlayArea = true;
    }
    if (had || m_hasPlayArea)
        m_notifier.Notify(&IContextNotify::OnVaraChanged);
}

}  // namespace PvpVaraClient

void PvpCliContextStartup() { CPvpVaraClientSlot::Register(); }
