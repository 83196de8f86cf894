#pragma once
// The PvP game client's teams and their listeners. A client team is the
// shared team whose value and info hooks relay each change to the
// listeners of the PvP game client context (the interface's panels): every
// stored change notifies, also one that keeps the value, with the team id
// read from the team's own record. Player changes notify nothing here.
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/Pvp/PvpTeam.h"
#include "Services/TagList/TagList.h"
#include "Vara/World/Frame/WldContext.h"

namespace PvpVaraClient {

class CTeam;

class IContextNotify {
public:
    virtual void OnTeamValueChanged(const uint32_t& teamId, const uint32_t& key, const uint32_t& value) {
        (void)teamId, (void)key, (void)value;
    }
    virtual void OnTeamInfoChanged(CTeam* const& team, const void* const& record) { (void)team, (void)record; }

protected:
    ~IContextNotify() = default;
};

class CTeam final : public CPvpTeam {
public:
    CTeam(const PvpTeamDef& def, const void* listEntry, unsigned entrySize) : CPvpTeam(def, listEntry, entrySize) {}

private:
    void OnValueChanged(uint32_t key, uint32_t value) override;
    void OnTeamInfoSet(uint32_t value, const void* record) override;
};

// The PvP game client context as far as its teams and listeners go.
class CContext {
public:
    CContext() = default;
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // The team of the id; made (and owned) when first asked for.
    CTeam* FindOrCreateTeam(const PvpTeamDef& def, const void* listEntry, unsigned entrySize);
    CTeam* GetTeam(uint32_t teamId) const;
    void ClearTeams();

    void AddNotify(IContextNotify* notify) {
        if (!m_notifier.IsRegistered(notify))
            m_notifier.Add(notify);
    }
    void RemoveNotify(IContextNotify* notify) { m_notifier.Remove(notify); }
    TTagList<IContextNotify>& Listeners() { return m_notifier; }

private:
    TArray<CTeam*> m_teams;
    TTagList<IContextNotify> m_notifier;
};

}  // namespace PvpVaraClient

constexpr unsigned PROP_SLOT_PVP_VARA_CLIENT = 61;
using CPvpVaraClientSlot = TWorldContextSlot<PvpVaraClient::CContext, PROP_SLOT_PVP_VARA_CLIENT>;

inline PvpVaraClient::CContext* PvpVaraClientContext() { return CPvpVaraClientSlot::Get(); }
void PvpCliContextStartup();
