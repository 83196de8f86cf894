#pragma once
// A guild claimable: a claimable definition placed on one map that a guild
// can claim, own, fill with guild upgrades and lose again. The shared
// record keeps what the game server says of it (owner and claim start,
// progress points and start, a schedule of three guilds, its team, its
// flag word, the upgrade in each slot with the time it was placed, and the
// slots' recharge ends) and answers the time and progress questions; it
// reports every change through hooks that do nothing here. The client
// record (ClaimableClient::CClaimableGuild) tells its listeners, answers the
// guild panels' checks and sends the claim, flag and slot requests.
//
// Times are seconds since 2001 UTC ("now"). Server times that lie in the
// future are clamped: a duration past now counts from 0. A schedule step of
// 0 seconds (configuration 255) means no schedule.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/World/Claimable/ClmIds.h"
#include "Vara/World/Frame/WldContext.h"

namespace ClaimableCommon {

constexpr uint32_t SECONDS_NONE = 0xFFFFFFFF;

class CClaimableGuild {
public:
    CClaimableGuild(const ClaimableId& id, const void* claimableDef, const void* mapDef);
    virtual ~CClaimableGuild();
    CClaimableGuild(const CClaimableGuild&) = delete;
    CClaimableGuild& operator=(const CClaimableGuild&) = delete;

    // Updates from the server's messages.
    void SetOwner(const Guid& guild, uint32_t secondsOwned);
    void SetOwnerNow(const Guid& guild) { SetOwner(guild, 0); }
    void SetOptionFlag(bool on);
    void SetTeamDef(const void* teamDef);
    void SetPoints(uint32_t points);
    void SetProgressElapsed(uint32_t seconds);
    // Both, as one progress message sets them: one OnProgressChanged when
    // either moved, after both are in place.
    void SetProgress(uint32_t points, uint32_t secondsElapsed);
    void SetFlags(uint32_t flags);
    void SetSchedule(const Guid guilds[3], uint32_t secondsElapsed);
    void SetSlotRecharge(UpgradeSlotId slot, uint32_t secondsLeft);
    void ClearSlotRecharges();
    void SetSlotUpgrade(UpgradeSlotId slot, const void* upgradeDef, uint32_t secondsSlotted);
    void ClearSlotUpgrades();

    // Queries.
    uint32_t GetTierIndex() const;
    uint32_t GetPoints() const { return m_points; }
    uint32_t GetTierProgress(uint32_t tierId) const;
    uint32_t GetTierRequirement(uint32_t tierId) const;
    bool HasPointTiers() const;
    const void* GetClaimableDef() const { return m_claimableDef; }
    const ClaimableId& GetId() const { return m_id; }
    const void* GetMapDef() const { return m_mapDef; }
    const Guid& GetOwningGuild() const { return m_owningGuild; }
    Guid GetScheduledGuild(uint32_t offset) const;
    Guid GetCurrentScheduledGuild() const { return GetScheduledGuild(0); }
    uint32_t GetSecondsToNextScheduleStep() const;
    uint32_t GetSecondsOwned() const;
    UpgradeSlotId FindSlotOfUpgrade(const void* upgradeDef) const;
    uint32_t GetSlotRechargeSeconds(UpgradeSlotId slot) const;
    bool IsSlotRecharging(UpgradeSlotId slot) const;
    uint32_t GetSlotActiveSeconds(UpgradeSlotId slot) const;
    const void* GetSlotUpgrade(UpgradeSlotId slot) const;
    const void* GetTeamDef() const { return m_teamDef; }
    uint32_t GetSecondsUntilRowUnlocked(const void* row) const;
    bool HasOptionFlag() const { return m_flags & 1; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetSecondsSinceProgressStart() const;
    uint32_t GetSlotTime(UpgradeSlotId slot) const;

protected:
    virtual void OnProgressChanged() {}
    virtual void OnClaimTimeChanged() {}
    virtual void OnFlagsChanged() {}
    virtual void OnTeamChanged(const void* team, const void* previous) { (void)team, (void)previous; }
    virtual void OnScheduleChanged() {}
    virtual void OnOwnerChanged(const Guid& previous) { (void)previous; }
    virtual void OnOwnerChanging(const Guid& next) { (void)next; }
    virtual void OnSlotRechargeChanged(UpgradeSlotId slot) { (void)slot; }
    virtual void OnSlotUpgradeChanged(UpgradeSlotId slot, const void* previous) { (void)slot, (void)previous; }
    virtual void OnSlotUpgradeChanging(UpgradeSlotId slot, const void* next) { (void)slot, (void)next; }

private:
    bool ApplyPoints(uint32_t points);
    bool ApplyProgressElapsed(uint32_t seconds);
    void DropExpiredRecharges();
    uint32_t ScheduleStepSeconds() const;

    ClaimableId m_id;
    uint32_t m_points = 0;
    uint32_t m_progressStart;
    uint32_t m_claimStart = 0;
    const void* m_claimableDef;
    uint32_t m_flags = 0;
    const void* m_mapDef;
    Guid m_owningGuild{};
    Guid m_schedule[3] = {};
    uint32_t m_scheduleStart = 0;
    TDictionary<UpgradeSlotId, uint32_t> m_slotRecharges{8};
    TDictionary<UpgradeSlotId, uint32_t> m_slotTimes{8};
    TDictionary<UpgradeSlotId, const void*> m_slotUpgrades{8};
    const void* m_teamDef;
};

// A guild upgrade's claim record: durations in seconds (0 for other kinds).
struct ClaimUpgrade {
    bool isClaim;
    uint32_t rechargeSeconds;
    uint32_t activeSeconds;
};
ClaimUpgrade ClaimableGetClaimUpgrade(const void* upgradeDef);
uint32_t ClaimableUpgradeId(const void* upgradeDef);

}  // namespace ClaimableCommon
