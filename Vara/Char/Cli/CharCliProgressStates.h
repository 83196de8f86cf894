#pragma once
// The progression states of a player that the progression contexts own
// (rewards) as they arrive from the game server: each keeps the values of
// its messages, in their order, until the contexts that give them meaning
// read them.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Services/TagList/TagList.h"

namespace CharClient {

constexpr uint32_t CONTENT_TYPE_QUEST = 42;
constexpr uint32_t CONTENT_TYPE_TRAINING_CONTEXT = 57;
constexpr uint32_t CONTENT_TYPE_TRAINING_PACKAGE = 58;
constexpr uint32_t CONTENT_TYPE_TRAINING_POINT = 59;

// What message 410 carries, as counts: its three words, the lengths of its
// three lists and which of its 19 optional groups were present (bit n:
// group n).
struct RewardRecordSummary {
    uint32_t a;
    uint32_t b;
    uint32_t c;
    uint32_t listCounts[3];
    uint32_t presentGroups;
};

class CRewardState;

// The listeners of a player's reward state: it tells them when it goes away
// (with the player), and each unregisters then.
class IRewardStateNotify {
public:
    virtual void OnRewardStateDestroyed(CRewardState*) {}

protected:
    ~IRewardStateNotify() = default;
};

class CRewardState {
public:
    CRewardState() = default;
    ~CRewardState();
    CRewardState(const CRewardState&) = delete;
    CRewardState& operator=(const CRewardState&) = delete;
    // Appended unless present.
    void AddNotify(IRewardStateNotify* notify) {
        if (notify && !m_notifier.IsRegistered(notify))
            m_notifier.Add(notify);
    }
    void RemoveNotify(IRewardStateNotify* notify) { m_notifier.Remove(notify); }

    void SetRecord(const RewardRecordSummary& record) {
        m_record = record;
        ++m_records;
    }
    void SetRewardsValue(const void* rewards, float value) {
        m_rewards = rewards;
        m_rewardsValue = value;
    }
    void ReplaceList(const uint32_t* ids, unsigned count) { m_list.Assign(ids, count); }
    void StoreRecord(uint32_t a, uint32_t b, unsigned entries) {
        m_stored[0] = a;
        m_stored[1] = b;
        m_stored[2] = entries;
    }
    void SetItemValue(const void* itemDef, uint32_t value) {
        m_itemDef = itemDef;
        m_itemValue = value;
    }
    void SetReward(const void* reward) { m_reward = reward; }
    // The time is the agent world's, in ms.
    void SetTimedValue(uint32_t value, uint32_t timeMs) {
        m_timedValue = value;
        m_timeMs = timeMs;
    }

    const RewardRecordSummary& GetRecord() const { return m_record; }
    uint32_t GetRecordCount() const { return m_records; }
    const TArray<uint32_t>& GetList() const { return m_list; }
    const void* GetRewards() const { return m_rewards; }
    float GetRewardsValue() const { return m_rewardsValue; }
    const void* GetItemDef() const { return m_itemDef; }
    const void* GetReward() const { return m_reward; }
    uint32_t GetTimeMs() const { return m_timeMs; }

private:
    RewardRecordSummary m_record = {};
    uint32_t m_records = 0;
    const void* m_rewards = nullptr;
    float m_rewardsValue = 0.0f;
    TArray<uint32_t> m_list;
    uint32_t m_stored[3] = {};
    const void* m_itemDef = nullptr;
    uint32_t m_itemValue = 0;
    const void* m_reward = nullptr;
    uint32_t m_timedValue = 0;
    uint32_t m_timeMs = 0;
    TTagList<IRewardStateNotify> m_notifier;
};

// The states of one player.
class CProgressStates {
public:
    CProgressStates() = default;
    ~CProgressStates() = default;
    CProgressStates(const CProgressStates&) = delete;
    CProgressStates& operator=(const CProgressStates&) = delete;

    CRewardState& Rewards() { return m_rewards; }

private:
    CRewardState m_rewards;
};

}  // namespace CharClient
