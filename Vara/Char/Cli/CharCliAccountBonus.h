#pragma once
// The account bonus values of a player (a float per bonus id, as the server
// reports them) and the account magic find tier: how many thresholds of
// the magic find table the player's value reaches, with the progress into
// the tier and the tier's span.

#include <cstdint>

#include "Core/Collections/Dictionary.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliProgress.h"

namespace CharClient {

class CAccountBonusMgr;
class CPlayer;
class CPlayerStats;

// The content's account magic find records, found by their fixed GUIDs:
// the threshold table ("accountMagicFindTable") and the progress
// definition ("accountMagicFindProgress"). The game's content installs the
// source (tools and tests their own); without one the content has neither.
class IMagicFindContent {
public:
    // The table's thresholds; false when the content lacks the table.
    virtual bool GetThresholdTable(TArray<uint32_t>* thresholds) = 0;
    // The progress definition; null when the content lacks it.
    virtual const void* GetProgressDef() = 0;

protected:
    ~IMagicFindContent() = default;
};
void CharSetMagicFindContent(IMagicFindContent* content);

class IAccountBonusMgrNotify {
public:
    virtual void OnAccountBonusesChanged() {}

protected:
    ~IAccountBonusMgrNotify() = default;
};

class CAccountBonusMgr {
public:
    // 0 when absent.
    float GetAccountBonus(uint32_t bonusId) const;
    // Message 81: every value stored, then one notification (also for none).
    void SetBonuses(const uint32_t* ids, const float* values, unsigned count);
    void RegisterNotify(IAccountBonusMgrNotify* notify);
    void UnregisterNotify(IAccountBonusMgrNotify* notify);

private:
    TDictionary<uint32_t, float> m_bonuses{8};
    TTagList<IAccountBonusMgrNotify> m_notify;
};

// Where a value stands on an ascending threshold table: the tier is the
// number of thresholds at most the value; progress is the value past the
// last reached threshold; span is the distance to the next one (0 at the
// last tier).
struct MagicFindPlace {
    uint32_t tier;
    uint32_t progress;
    uint32_t span;
};
MagicFindPlace CharMagicFindPlace(const uint32_t* thresholds, uint32_t count, uint32_t value);

class IPlayerStatsNotify {
public:
    virtual void OnMagicFindChanged(CPlayerStats*, uint32_t previousValue) { (void)previousValue; }
    virtual void OnMagicFindTierChanged(CPlayerStats*, uint32_t previousTier) { (void)previousTier; }
    // Listeners unregister here.
    virtual void OnPlayerStatsDestroyed(CPlayerStats*) {}

protected:
    ~IPlayerStatsNotify() = default;
};

// The magic find of the controlled player: while its player is the
// controlled one it follows the player's progress entry of the magic find
// progress definition; any other player's reads 0.
class CPlayerStats final : private IProgressNotify {
public:
    explicit CPlayerStats(CPlayer* player = nullptr) : m_player(player) {}
    ~CPlayerStats();
    CPlayerStats(const CPlayerStats&) = delete;
    CPlayerStats& operator=(const CPlayerStats&) = delete;

    uint32_t GetMagicFindValue() const { return m_value; }
    uint32_t GetNextTierValue() const { return m_value - m_progress + m_span; }
    uint32_t GetTierProgress() const { return m_progress; }
    uint32_t GetTierSpan() const { return m_span; }
    uint32_t GetTier() const { return m_tier; }
    uint32_t GetTierCount() const { return m_thresholds.Count(); }
    // The table the content's magic find record holds (ascending; false,
    // logged, for one that is empty or not ascending).
    bool SetThresholds(const uint32_t* thresholds, uint32_t count);
    // The magic find progress value of the controlled player (0 for
    // another player); listeners hear a changed value or tier.
    void Update(uint32_t value, bool notify);
    void RegisterNotify(IPlayerStatsNotify* notify);
    void UnregisterNotify(IPlayerStatsNotify* notify);
    // The context makes the player the controlled one or lets it go: the
    // stats follow the player's progress (updated without notifications)
    // or stop and read 0.
    void SetControlled(bool controlled);

private:
    void OnProgressChanged(CProgress* record) override;
    // The player's magic find progress value; 0 without the entry.
    uint32_t ReadProgressValue() const;

    CPlayer* m_player;
    bool m_following = false;
    bool m_tableRead = false;
    TArray<uint32_t> m_thresholds;
    uint32_t m_value = 0;
    uint32_t m_tier = 0;
    uint32_t m_progress = 0;
    uint32_t m_span = 0;
    TTagList<IPlayerStatsNotify> m_notify;
};

}  // namespace CharClient
