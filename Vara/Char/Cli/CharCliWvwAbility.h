#pragma once
// The world-versus-world abilities of a player: ranked abilities bought
// with points earned in that mode. The manager keeps each ability's rank
// (only ranks above 0), the earned and spent points and the player's WvW
// level, tells whether a rank can be bought, sends the purchase (request
// 166) and notifies IWvwAbilityMgrNotify listeners.
//
// An ability is a progress record of content type 64 in the layout of the
// character constants (its counted levels; level i costs rank i + 1), and
// its maximum rank is its level count.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/CharWorld.h"

namespace CharClient {

class CPlayer;
class CWvwAbilityMgr;

constexpr uint32_t CONTENT_TYPE_WVW_ABILITY = 64;

class IWvwAbilityMgrNotify {
public:
    virtual void OnAbilityRankChanged(const void* ability, uint32_t rank) { (void)ability, (void)rank; }
    virtual void OnLevelInfo(CPlayer*, uint32_t key, uint32_t level, uint32_t gain) {
        (void)key, (void)level, (void)gain;
    }
    virtual void OnLevelChanged(CPlayer*, uint32_t level, const void* levelRecord) { (void)level, (void)levelRecord; }
    virtual void OnPointsGained(CPlayer*, int32_t lastKey, uint32_t gain) { (void)lastKey, (void)gain; }
    virtual void OnLevelRecordChanged(const void* oldLevelRecord) { (void)oldLevelRecord; }
    virtual void OnAvailablePointsChanged(CWvwAbilityMgr*, uint32_t before, uint32_t after) {
        (void)before, (void)after;
    }
    virtual void OnServerObjectChanged(CWvwAbilityMgr*, uint32_t oldObject, uint32_t newObject) {
        (void)oldObject, (void)newObject;
    }
    virtual void OnWvwAbilityMgrDestroyed() {}

protected:
    ~IWvwAbilityMgrNotify() = default;
};

// What the WvW client context answers: the record of a WvW level, and
// whether resetting abilities is blocked now. It installs them; without
// it there is no level record and nothing blocks.
struct WvwAbilityWorld {
    const void* (*levelRecord)(uint32_t level);
    bool (*resetBlocked)();
};
void WvwAbilitySetWorld(const WvwAbilityWorld* world);

class CWvwAbilityMgr final : public ICharWvwAbilityManager {
public:
    explicit CWvwAbilityMgr(CPlayer* player) : m_player(player) {}
    ~CWvwAbilityMgr();
    CWvwAbilityMgr(const CWvwAbilityMgr&) = delete;
    CWvwAbilityMgr& operator=(const CWvwAbilityMgr&) = delete;

    bool CanResetAbilities() const;
    bool CanBuyRank(const void* ability, uint32_t targetRank) const;
    // Earned less spent; 0 while the ranks cost more than was earned.
    uint32_t GetAvailablePoints() const { return m_earned > m_spent ? m_earned - m_spent : 0; }
    uint32_t GetSpentPoints() const { return m_spent; }
    uint32_t GetServerObject() const { return m_serverObject; }
    uint32_t GetRank(const void* ability) const override;
    uint32_t GetWvwLevel() const { return m_level; }
    const void* GetLevelRecordDef() const { return m_levelRecord; }
    uint32_t GetServerKey() const { return m_serverKey; }
    // Sends the purchase when CanBuyRank holds.
    bool BuyRank(const void* ability, uint32_t targetRank);
    bool ResetAbilities() const { return CanResetAbilities(); }
    void AddNotify(IWvwAbilityMgrNotify* notify);
    void RemoveNotify(IWvwAbilityMgrNotify* notify);

    // ---- Server updates ----
    void SetLevel(uint32_t key, uint32_t level, uint32_t gain);
    void SetAbilityRank(const void* ability, uint32_t rank);
    void SetServerObject(uint32_t object);
    void SetEarnedPoints(uint32_t points);

private:
    struct Rank {
        const void* ability;
        uint32_t rank;
    };

    void RecomputeSpent();

    CPlayer* m_player;
    uint32_t m_serverKey = 0;
    TArray<Rank> m_ranks;
    uint32_t m_spent = 0;
    uint32_t m_earned = 0;
    const void* m_levelRecord = nullptr;
    uint32_t m_level = 0;
    int32_t m_lastKey = -1;
    uint32_t m_serverObject = 0;
    TTagList<IWvwAbilityMgrNotify> m_notify;
};

}  // namespace CharClient
