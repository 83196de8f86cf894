#pragma once
// The reward context: the player's progress through one reward coordinator
// at a time (a content record of type 278 whose entries add points; entries
// of kind 1 are the tiers). The game server names the coordinator and the
// points (940) and ends it (939); the reward panels ask which tiers are
// reached and hear of progress, results and resets. The context is active
// only while account configuration flag 57 is clear. One per client context
// thread, in property slot 65.
//
//   RewClient::RewClientContext()->GetTierState(progress, &highest, &lowest, &count);
//
// Everything runs on the client context thread.

#include <cstdint>

#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Frame/WldMsg.h"

namespace RewClient {

// The coordinator record's layout (ContentSchema).
using ContentSchema::CONTENT_TYPE_REWARD_COORDINATOR;
using ContentSchema::COORDINATOR_BYTES;
using ContentSchema::COORDINATOR_ENTRIES;
using ContentSchema::COORDINATOR_ENTRY_BYTES;
using ContentSchema::COORDINATOR_ENTRY_COUNT;
using ContentSchema::COORDINATOR_ENTRY_KIND;
using ContentSchema::COORDINATOR_ENTRY_KIND_TIER;
using ContentSchema::COORDINATOR_ENTRY_POINTS;
// Account flag 57 set turns rewards off.
constexpr uint32_t ACCOUNT_FLAG_REWARDS_OFF = 57;

struct RewardProgress {
    const void* coordinator;
    float points;
};
struct RewardResult {
    const void* coordinator;
    float value;
};
struct RewardReport {
    RewardProgress progress;
    float value;
};

class IRewardContextNotify {
public:
    virtual ~IRewardContextNotify() = default;
    virtual void OnRewardChanged() {}
    virtual void OnRewardResult(const RewardResult& result, bool completed) { (void)result, (void)completed; }
    virtual void OnRewardProgress(const RewardReport& report, bool accepted) { (void)report, (void)accepted; }
    // After the result was applied.
    virtual void OnRewardResultDone(const RewardResult& result, bool completed) { (void)result, (void)completed; }
    // The context became inactive: everything it held is gone.
    virtual void OnRewardReset() {}
};

class CContext final : private CharClient::IContextNotify, private AccountClient::IAccountFeatureNotify {
public:
    CContext() = default;
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // The tier entries at or below the progress's points, walked in order
    // (outputs may be null, not both): the highest attained tier entry (null
    // for none), the lowest unattained one (null when all are attained) and
    // how many were attained (-1 while inactive).
    void GetTierState(const RewardProgress& progress, const uint8_t** highestAttained,
                      const uint8_t** lowestUnattained, int* attainedCount) const;
    // The current coordinator and points, the coordinator's total and the
    // server's value; false (outputs untouched) while inactive.
    bool GetProgress(RewardProgress* progress, float* total, float* value) const;
    bool HasCoordinator() const { return m_coordinator != nullptr; }
    bool IsActive() const { return (m_flags & FLAG_ACTIVE) != 0; }

    // The server's messages: a coordinator's end (939) and its progress (940).
    void OnCoordinatorResult(const void* coordinator, float value);
    void OnCoordinatorProgress(const void* coordinator, float points, float value);

    // The view's connect and disconnect steps.
    void OnConnect();
    void OnDisconnect();

    void AddNotify(IRewardContextNotify* notify);
    void RemoveNotify(IRewardContextNotify* notify);

private:
    static constexpr uint32_t FLAG_ACTIVE = 1;
    void RefreshActive();
    void Clear();
    // The controlled player went: its coordinator goes without a word.
    void OnPlayerRemoved(CharClient::CPlayer* player) override;
    void OnConfigFlagsChanged() override { RefreshActive(); }
    void OnFeatureChanged(const uint32_t&, const uint32_t&, const uint32_t&) override { RefreshActive(); }

    uint32_t m_flags = 0;
    const void* m_coordinator = nullptr;
    float m_points = 0;
    float m_total = 0;
    float m_value = 0;
    bool m_connected = false;
    TWorldListeners<IRewardContextNotify> m_listeners;
};

}  // namespace RewClient

constexpr unsigned PROP_SLOT_REWARD_CLIENT = 65;
using CRewardContextSlot = TWorldContextSlot<RewClient::CContext, PROP_SLOT_REWARD_CLIENT>;
namespace RewClient {
inline CContext* RewClientContext() { return CRewardContextSlot::Get(); }
}  // namespace RewClient

// Module 44 on the game channel, server only: 939 a coordinator's result
// {u32 (unread), coordinator id: u32, value: float}, 940 its progress
// {u32 (unread), coordinator id: u32, points: float, value: float}.
constexpr uint32_t REWARD_MSG_MODULE = 44;

#pragma pack(push, 1)
struct RewMsgSrv939 {
    uint16_t msgId;
    uint32_t unread;
    uint32_t coordinatorId;
    uint32_t valueBits;
};
struct RewMsgSrv940 {
    uint16_t msgId;
    uint32_t unread;
    uint32_t coordinatorId;
    uint32_t pointsBits;
    uint32_t valueBits;
};
#pragma pack(pop)
static_assert(sizeof(RewMsgSrv939) == 14 && sizeof(RewMsgSrv940) == 18);

void RewCliContextStartup();
void RewCliMsgStartup();
