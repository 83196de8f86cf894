// Account bonus values and the account magic find tier.

#include "Vara/Char/Cli/CharCliAccountBonus.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliPlayer.h"

namespace CharClient {

namespace {
// Stores a float per bonus id and places a magic find value on an ascending threshold table.
// SetControlled(true) loads the table on its first run, registers with the player's progress
// manager and takes the current value silently; after that OnProgressChanged re-reads the value
// and Update recomputes the place and tells the listeners. The content source below is shared by
// all CPlayerStats objects and supplies both the table and the progress definition, so it has to
// be installed before the first SetControlled(true), which marks the table as read whatever it
// finds.
IMagicFindContent* s_magicFindContent = nullptr;
}  // namespace

void CharSetMagicFindContent(IMagicFindContent* content) { s_magicFindContent = content; }

float CAccountBonusMgr::GetAccountBonus(uint32_t bonusId) const {
    const float* value = m_bonuses.Get(bonusId);
    return value ? *value : 0.0f;
}

void CAccountBonusMgr::SetBonuses(const uint32_t* ids, const float* values, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        m_bonuses.Add(ids[i], values[i]);
    m_notify.Notify(&IAccountBonusMgrNotify::OnAccountBonusesChanged);
}

void CAccountBonusMgr::RegisterNotify(IAccountBonusMgrNotify* notify) {
    ASSERTMSG(notify && !m_notify.IsRegistered(notify), "added");
    m_notify.Add(notify);
}
void CAccountBonusMgr::UnregisterNotify(IAccountBonusMgrNotify* notify) {
    ASSERTMSG(m_notify.Remove(notify), "removed");
}

// Binary search for the first threshold above the value; its index is the tier. With thresholds
// {10, 20, 20, 50} and value 25, low ends at 3: tier 3, progress 25 - 20 = 5, span 50 - 20 = 30.
MagicFindPlace CharMagicFindPlace(const uint32_t* thresholds, uint32_t count, uint32_t value) {
    uint32_t low = 0, high = count;
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        if (thresholds[mid] <= value)
            low = mid + 1;
        else
            high = mid;
    }
    // Below the first threshold the base is 0, so progress is the value itself and span is the
    // first threshold.
    const uint32_t reached = low ? thresholds[low - 1] : 0;
    return {low, value - reached, low < count ? thresholds[low] - reached : 0};
}

CPlayerStats::~CPlayerStats() {
    if (m_following)
        m_player->GetProgressMgr().RemoveNotify(this);
    // Must come before the assert: listeners take themselves off the list in this callback.
    m_notify.Notify(&IPlayerStatsNotify::OnPlayerStatsDestroyed, this);
    ASSERTMSG(m_notify.IsEmpty(), "m_notify.IsEmpty()");
}

bool CPlayerStats::SetThresholds(const uint32_t* thresholds, uint32_t count) {
    DATA_CHECK(count, false, "maxTier");
    // Equal neighbours pass; a descending pair would break the binary search in
    // CharMagicFindPlace.
    for (uint32_t i = 1; i < count; ++i)
        DATA_CHECK(thresholds[i - 1] <= thresholds[i], false, "magic find thresholds descend at %u", i);
    m_thresholds.Assign(thresholds, count);
    return true;
}

void CPlayerStats::Update(uint32_t value, bool notify) {
    // Saved before the members are overwritten, so that listeners get the old numbers as arguments
    // while the getters already answer with the new ones.
    const uint32_t previousValue = m_value, previousTier = m_tier;
    const MagicFindPlace place = CharMagicFindPlace(m_thresholds.Data(), m_thresholds.Count(), value);
    m_value = value;
    m_tier = place.tier;
    m_progress = place.progress;
    m_span = place.span;
    // The tier is compared as well because SetThresholds can move it while the value stays the
    // same.
    if (!notify || (previousValue == m_value && previousTier == m_tier))
        return;
    m_notify.Notify(&IPlayerStatsNotify::OnMagicFindChanged, this, previousValue);
    if (previousTier != m_tier)
        m_notify.Notify(&IPlayerStatsNotify::OnMagicFindTierChanged, this, previousTier);
}

uint32_t CPlayerStats::ReadProgressValue() const {
    if (!s_magicFindContent)
        return 0;
    const void* def = s_magicFindContent->GetProgressDef();
    DATA_CHECK(def, 0u, "accountMagicFindProgress");
    const CProgress* entry = m_player->GetProgressMgr().FindByDef(def);
    return entry ? entry->GetMaxValue() : 0;
}

void CPlayerStats::SetControlled(bool controlled) {
    // A repeated call with the same state does nothing, which keeps this object from being
    // registered twice with the progress manager.
    if (!m_player || controlled == m_following)
        return;
    m_following = controlled;
    if (!controlled) {
        m_player->GetProgressMgr().RemoveNotify(this);
        m_value = m_tier = m_progress = m_span = 0;
        return;
    }
    if (!m_tableRead) {
        // The table is read once; a content without it (or with an empty
        // or descending one) leaves every value at tier 0.
        m_tableRead = true;
        TArray<uint32_t> table;
        if (s_magicFindContent && DATA_CHECK_OK(s_magicFindContent->GetThresholdTable(&table), "accountMagicFindTable"))
            SetThresholds(table.Data(), table.Count());
    }
    m_player->GetProgressMgr().AddNotify(this);
    Update(ReadProgressValue(), false);
}

void CPlayerStats::OnProgressChanged(CProgress* record) {
    const void* def = s_magicFindContent ? s_magicFindContent->GetProgressDef() : nullptr;
    // The record only serves to recognise the magic find definition; the value itself is looked up
    // again through the progress manager.
    if (m_following && def && record && record->GetDefinition() == def)
        Update(ReadProgressValue(), true);
}

void CPlayerStats::RegisterNotify(IPlayerStatsNotify* notify) {
    ASSERTMSG(notify && !m_notify.IsRegistered(notify), "handler");
    m_notify.Add(notify);
}
void CPlayerStats::UnregisterNotify(IPlayerStatsNotify* notify) { m_notify.Remove(notify); }

}  // namespace CharClient
