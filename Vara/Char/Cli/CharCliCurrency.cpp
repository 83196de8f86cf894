// The wallet and ladder season progress of a player.

#include "Vara/Char/Cli/CharCliCurrency.h"

#include "Core/Basics/Assert.h"
#include "Vara/Content/ContentConfig.h"

namespace CharClient {

CCurrencyMgr::~CCurrencyMgr() {
    // Listeners still registered must remove themselves during this call, since the list has to be
    // empty by the assertion that follows.
    m_notify.Notify(&ICurrencyMgrNotify::OnCurrencyMgrDestroyed, this);
    ASSERTMSG(m_notify.IsEmpty(), "m_notifyList.IsEmpty()");
}

uint32_t CCurrencyMgr::GetCurrencyAmount(uint32_t currencyId) const {
    const uint32_t* amount = m_amounts.Get(currencyId);
    return amount ? *amount : 0;
}

uint32_t CCurrencyMgr::GetConfiguredCurrency(uint32_t configEntry) {
    const int32_t id = ContentConfigGetInteger(configEntry);
    // Zero and negative entries both mean no currency; without the test, -1 would be cast to the
    // id 4294967295.
    return id > 0 ? static_cast<uint32_t>(id) : 0;
}

void CCurrencyMgr::SetCurrencyAmount(uint32_t currencyId, uint32_t amount) {
    const uint32_t previous = GetCurrencyAmount(currencyId);
    // An absent currency reads as 0, so a first report of 0 returns here and adds no entry.
    if (previous == amount)
        return;
    // Stored before notifying, so on a change from 50 to 70 a listener is passed 50 and reads 70
    // from the manager.
    m_amounts.Add(currencyId, amount);
    m_notify.Notify(&ICurrencyMgrNotify::OnCurrencyChanged, this, currencyId, previous);
}

void CCurrencyMgr::RegisterNotify(ICurrencyMgrNotify* notify) {
    ASSERTMSG(notify && !m_notify.IsRegistered(notify), "handler");
    m_notify.Add(notify);
}
void CCurrencyMgr::UnregisterNotify(ICurrencyMgrNotify* notify) { m_notify.Remove(notify); }

CLadderMgr::~CLadderMgr() {
    m_notify.Notify(&ILadderNotify::OnLadderMgrDestroyed, this);
    ASSERTMSG(m_notify.IsEmpty(), "m_notifier.IsEmpty()");
}

const LadderSeasonProgress* CLadderMgr::GetSeasonProgress(uint32_t seasonId) const { return m_seasons.Get(seasonId); }

void CLadderMgr::SetSeasonProgress(uint32_t seasonId, uint32_t first, uint32_t second) {
    LadderSeasonProgress& record = m_seasons[seasonId];
    // Copied before the overwrite, because the reference would show the new values afterwards.
    const LadderSeasonProgress previous = record;
    record = {first, second, seasonId};
    // Listeners get a local copy, which stays unchanged even if one of them reports further
    // progress and alters the dictionary.
    const LadderSeasonProgress now = record;
    m_notify.Notify(&ILadderNotify::OnSeasonProgressChanged, now, previous);
}

void CLadderMgr::RegisterNotify(ILadderNotify* notify) {
    ASSERTMSG(notify && !m_notify.IsRegistered(notify), "handler");
    m_notify.Add(notify);
}
void CLadderMgr::UnregisterNotify(ILadderNotify* notify) { m_notify.Remove(notify); }

}  // namespace CharClient
