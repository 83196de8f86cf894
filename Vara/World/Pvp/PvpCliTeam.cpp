// The client team's relays and the teams of the PvP game client context.

#include "Vara/World/Pvp/PvpCliTeam.h"

#include "Core/Platform/Common/MemNew.h"

namespace PvpVaraClient {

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
    SetPlayArea(nullptr);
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
