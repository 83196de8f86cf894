// The WvW ability manager of a player.

#include "Vara/Char/Cli/CharCliWvwAbility.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharMiscRules.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Content/ContentSchema.h"

namespace CharClient {

namespace {

// Stays null until WvwAbilitySetWorld is called. Both users test the table and the function
// pointer in it before calling, so either may be missing.
const WvwAbilityWorld* s_world = nullptr;

uint32_t MaxRank(const void* ability) { return ProgressContentU32(ability, ContentSchema::ABILITY_LEVEL_COUNT); }

}  // namespace

void WvwAbilitySetWorld(const WvwAbilityWorld* world) { s_world = world; }

// Listeners are told from the destructor body, while m_notify still exists. The event carries no
// pointer to the manager.
CWvwAbilityMgr::~CWvwAbilityMgr() { m_notify.Notify(&IWvwAbilityMgrNotify::OnWvwAbilityMgrDestroyed); }

// The listener must be non-null and not yet registered; RemoveNotify in turn expects it to be
// registered.
void CWvwAbilityMgr::AddNotify(IWvwAbilityMgrNotify* notify) {
    ASSERTMSG(notify && !m_notify.IsRegistered(notify), "succeeded");
    m_notify.Add(notify);
}

void CWvwAbilityMgr::RemoveNotify(IWvwAbilityMgrNotify* notify) { ASSERTMSG(m_notify.Remove(notify), "succeeded"); }

uint32_t CWvwAbilityMgr::GetRank(const void* ability) const {
    for (const Rank& rank : m_ranks) {
        if (rank.ability == ability)
            return rank.rank;
    }
    // SetAbilityRank keeps no entry of rank 0, so an ability that is not in the list has rank 0.
    return 0;
}

// Needs spent points, no block from the WvW context, and this manager's player to be the
// controlled one, compared by player id.
bool CWvwAbilityMgr::CanResetAbilities() const {
    const CPlayer* controlled = CharClientContext()->GetControlledPlayer();
    return m_spent > 0 && !(s_world && s_world->resetBlocked && s_world->resetBlocked()) && controlled &&
           controlled->GetPlayerId() == m_player->GetPlayerId();
}

// The target must lie above the current rank and at most at the maximum. From rank 2 of 5, target
// 4 asks for the cost from 2 to 4, while targets 2 and 6 are refused.
bool CWvwAbilityMgr::CanBuyRank(const void* ability, uint32_t targetRank) const {
    const uint32_t rank = GetRank(ability);
    const uint32_t maximum = MaxRank(ability);
    if (rank >= maximum || maximum < targetRank || rank >= targetRank)
        return false;
    return GetAvailablePoints() >= ConstCharAbilityCost(ability, rank, targetRank);
}

bool CWvwAbilityMgr::BuyRank(const void* ability, uint32_t targetRank) {
    if (!ability || !CanBuyRank(ability, targetRank))
        return false;
    // The request carries the rank in one byte, so a larger target would be cut by the cast below.
    ASSERTMSG(targetRank <= 0xFF, "rank <= MAX_BYTE");
    // Nothing changes locally here: the stored rank and the spent points move when SetAbilityRank
    // is called.
    CharRequestSend(CharMsgCli166{166, ProgressContentId(ability), static_cast<uint8_t>(targetRank)});
    return true;
}

void CWvwAbilityMgr::RecomputeSpent() {
    // Callers may already have changed m_ranks, but m_spent still holds the old sum, so this is
    // the true earlier value.
    const uint32_t before = GetAvailablePoints();
    uint64_t spent = 0;
    for (const Rank& rank : m_ranks)
        spent += ConstCharAbilityCost(rank.ability, 0, rank.rank);
    // The sum runs in 64 bits and is capped instead of wrapping; a wrapped small sum would make
    // points look available.
    m_spent = spent > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(spent);
    m_notify.Notify(&IWvwAbilityMgrNotify::OnAvailablePointsChanged, this, before, GetAvailablePoints());
}

// Listeners hear of a changed level in a fixed order: available points, level info, level record,
// level. Points gained come last, and also when the level stayed the same.
void CWvwAbilityMgr::SetLevel(uint32_t key, uint32_t level, uint32_t gain) {
    m_serverKey = key;
    const uint32_t oldLevel = m_level;
    const void* oldRecord = m_levelRecord;
    m_level = level;
    const bool changed = level != oldLevel;
    if (changed) {
        const void* record = s_world && s_world->levelRecord ? s_world->levelRecord(level) : nullptr;
        // A level without a record keeps the previous record, so m_levelRecord does not fall back
        // to null.
        if (record && record != m_levelRecord)
            m_levelRecord = record;
        RecomputeSpent();
    }
    m_notify.Notify(&IWvwAbilityMgrNotify::OnLevelInfo, m_player, key, level, gain);
    if (changed) {
        if (m_levelRecord != oldRecord)
            m_notify.Notify(&IWvwAbilityMgrNotify::OnLevelRecordChanged, oldRecord);
        // Level 0 is the starting value, so the first level to arrive is not announced as a
        // change.
        if (oldLevel != 0)
            m_notify.Notify(&IWvwAbilityMgrNotify::OnLevelChanged, m_player, level, m_levelRecord);
    }
    if (gain == 0)
        return;
    // Passes the key of the previous gain, -1 before the first one; m_lastKey therefore moves on
    // after this call, and updates without a gain leave it alone.
    m_notify.Notify(&IWvwAbilityMgrNotify::OnPointsGained, m_player, m_lastKey, gain);
    if (const CCharacter* character = m_player->GetCharControlled())
        CharClientContext()->GetCombatLog().LogWvwPoints(character->GetAgent(), gain);
    m_lastKey = static_cast<int32_t>(m_serverKey);
}

void CWvwAbilityMgr::SetAbilityRank(const void* ability, uint32_t rank) {
    ASSERTMSG(ability, "wvwAbilityProgressDef");
    unsigned index = 0;
    while (index < m_ranks.Count() && m_ranks[index].ability != ability)
        ++index;
    // The search stops at Count() when nothing matches, so index may be used below just when
    // present is true.
    const bool present = index < m_ranks.Count();
    if (rank > 0) {
        if (present && m_ranks[index].rank == rank)
            return;
        if (present)
            m_ranks[index].rank = rank;
        else
            m_ranks.Add({ability, rank});
    } else {
        // Rank 0 removes the entry; for an ability that has none there is nothing to recompute or
        // announce.
        if (!present)
            return;
        m_ranks.RemoveAt(index);
    }
    RecomputeSpent();
    m_notify.Notify(&IWvwAbilityMgrNotify::OnAbilityRankChanged, ability, rank);
}

void CWvwAbilityMgr::SetServerObject(uint32_t object) {
    if (object == m_serverObject)
        return;
    const uint32_t old = m_serverObject;
    m_serverObject = object;
    m_notify.Notify(&IWvwAbilityMgrNotify::OnServerObjectChanged, this, old, object);
}

// Notifies even when the available points stay equal. With 30 spent, going from 20 to 50 earned
// reports 0 before and 20 after.
void CWvwAbilityMgr::SetEarnedPoints(uint32_t points) {
    const uint32_t before = GetAvailablePoints();
    m_earned = points;
    m_notify.Notify(&IWvwAbilityMgrNotify::OnAvailablePointsChanged, this, before, GetAvailablePoints());
}

}  // namespace CharClient
