// The shared guild claimable record: its state, its rules and its hooks.

#include "Vara/World/Claimable/ClmGuild.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Config/CfgTable.h"

namespace ClaimableCommon {

namespace CS = ClaimableSchema;
using CharClient::ProgressContentCount;
using CharClient::ProgressContentElement;
using CharClient::ProgressContentU32;

namespace {

// Keeps one guild claimable's record and turns the durations it is given into absolute start or
// end seconds, so later queries only compare those with the clock. Most setters work out the new
// value, return early when nothing changed, store it and then call a virtual hook; owner and slot
// upgrade changes also call a hook beforehand, while the old state is still readable. Tiers, rows
// and claim durations are read from the content definitions on each query. The three slot tables
// share one key, and an upgrade's entry and its placed time are changed together in
// SetSlotUpgrade.
constexpr uint32_t ClmCONFIG_SCHEDULE_STEP = 255;
constexpr uint32_t ClmCONFIG_DEFAULT_TEAM = 415;
constexpr uint32_t ClmCONTENT_KIND_DURATION = 348;

uint32_t ClmNow() { return TimeGetSecondsSince2001Utc(); }

bool ClmIsZero(const Guid& guid) { return THashKey<Guid>::Equal(guid, Guid{}); }

// Joins two 32-bit reads, low half at the offset and high half 4 bytes on. The cast comes before
// the shift because shifting a 32-bit value by 32 is undefined.
uint64_t ClmU64(const void* element, uint32_t offset) {
    return ProgressContentU32(element, offset) | static_cast<uint64_t>(ProgressContentU32(element, offset + 4)) << 32;
}

// Negative durations become 0 and large ones stop at 0xFFFFFFFE, so a real duration cannot be
// mistaken for SECONDS_NONE.
uint32_t ClmSeconds(uint64_t ms) {
    const int64_t seconds = ContentDurationGetSeconds(static_cast<int64_t>(ms));
    return seconds <= 0 ? 0 : seconds >= 0xFFFFFFFF ? 0xFFFFFFFE : static_cast<uint32_t>(seconds);
}

// The seconds ago a server duration puts a time: a duration past now is a
// broken message, logged and counted from 0.
uint32_t ClmTimeAgo(uint32_t seconds, const char* check) {
    const uint32_t now = ClmNow();
    if (!DATA_CHECK_OK(seconds <= now, "%s", check))
        return 0;
    return now - seconds;
}

uint32_t ClmTierCount(const void* def) { return ProgressContentCount(def, CS::TIER_COUNT); }
const void* ClmTier(const void* def, uint32_t i) { return ProgressContentElement(def, CS::TIERS, i, CS::TIER_BYTES); }

const void* ClmTeamFromConfig() {
    // A thread without content or configuration (a tool's) has no configured team.
    if (!ContentContext() || !CfgTableIsBuilt())
        return nullptr;
    return CfgTableGetRecord(ClmCONFIG_DEFAULT_TEAM, CS::CONTENT_TYPE_TEAM);
}

}  // namespace

// An upgrade of the claim kind without a claim record still reports isClaim true, with both
// durations 0; null and other kinds report false.
ClaimUpgrade ClaimableGetClaimUpgrade(const void* upgradeDef) {
    if (!upgradeDef || ProgressContentU32(upgradeDef, CS::UPGRADE_KIND) != CS::UPGRADE_KIND_CLAIM)
        return {false, 0, 0};
    const uint32_t slot = ProgressContentU32(upgradeDef, CS::UPGRADE_CLAIM);
    const void* claim = slot ? ContentArenaRange(slot, CS::CLAIM_BYTES) : nullptr;
    if (!claim)
        return {true, 0, 0};
    return {true, ClmSeconds(ClmU64(claim, CS::CLAIM_RECHARGE_MS)), ClmSeconds(ClmU64(claim, CS::CLAIM_ACTIVE_MS))};
}

uint32_t ClaimableUpgradeId(const void* upgradeDef) { return upgradeDef ? CharClient::ProgressContentId(upgradeDef) : 0; }

// Progress starts at the current second, so a new record reads 0 seconds elapsed until a progress
// update arrives. The team may be null here, when no configuration is available.
CClaimableGuild::CClaimableGuild(const ClaimableId& id, const void* claimableDef, const void* mapDef)
    : m_id(id), m_progressStart(ClmNow()), m_claimableDef(claimableDef), m_mapDef(mapDef), m_teamDef(ClmTeamFromConfig()) {
    ASSERTMSG(claimableDef && mapDef, "claimableDef && mapDef");
}

// Empties the tables directly instead of through the Clear methods, so no change hooks run. A
// virtual call made here would reach only this class's empty hooks, as the derived part is already
// gone.
CClaimableGuild::~CClaimableGuild() {
    m_slotRecharges.Clear();
    m_slotTimes.Clear();
    m_slotUpgrades.Clear();
}

void CClaimableGuild::SetOwner(const Guid& guild, uint32_t secondsOwned) {
    const bool owned = !ClmIsZero(guild);
    // Without an owner the start is 0. With now at 1000 and 100 seconds owned it is 900, and a
    // later message giving 150 at 1050 yields 900 again, so it counts as no change.
    const uint32_t start = owned ? ClmTimeAgo(secondsOwned, "TimeGetSecondsSince2001Utc() >= secondsOwned") : 0;
    const bool ownerChanged = !THashKey<Guid>::Equal(guild, m_owningGuild);
    const bool timeChanged = start != m_claimStart;
    if (ownerChanged)
        OnOwnerChanging(guild);
    // Copied before the overwrite because OnOwnerChanged reports the old guild once the new one is
    // in place. An owner change covers a changed claim time too: only one of the two final hooks
    // runs.
    const Guid previous = m_owningGuild;
    m_claimStart = start;
    m_owningGuild = guild;
    if (ownerChanged)
        OnOwnerChanged(previous);
    else if (timeChanged)
        OnClaimTimeChanged();
}

// Only bit 0 is touched, and going through SetFlags keeps the rest of the word and the hook on
// real changes.
void CClaimableGuild::SetOptionFlag(bool on) { SetFlags(on ? m_flags | 1u : m_flags & ~1u); }

void CClaimableGuild::SetTeamDef(const void* teamDef) {
    // Null is refused, so a team once set can be replaced but not taken away.
    DATA_CHECK_VOID(teamDef, "teamDef");
    if (teamDef == m_teamDef)
        return;
    const void* previous = m_teamDef;
    m_teamDef = teamDef;
    OnTeamChanged(teamDef, previous);
}

bool CClaimableGuild::ApplyPoints(uint32_t points) {
    if (points == m_points)
        return false;
    // Points are capped at the sum of all tier requirements, added in 64 bits so it cannot wrap.
    // With tiers of 100 and 200, 500 points are stored as 300.
    uint64_t total = 0;
    for (uint32_t i = 0; i < ClmTierCount(m_claimableDef); ++i)
        total += ProgressContentU32(ClmTier(m_claimableDef, i), CS::TIER_REQUIRED);
    const uint32_t clamped = points < total ? points : static_cast<uint32_t>(total);
    // Compares again after the cap: a record already at its full 300 that receives 500 has not
    // changed and must not report progress.
    if (clamped == m_points)
        return false;
    m_points = clamped;
    return true;
}

// The start lies the seconds before now; the clock's second can have moved
// since the record was made, so a start of "now" is a change of its own.
bool CClaimableGuild::ApplyProgressElapsed(uint32_t seconds) {
    const uint32_t now = ClmNow();
    // A duration reaching back to or past the clock's zero gives start 0 instead of wrapping below
    // it.
    const uint32_t start = seconds < now ? now - seconds : 0;
    if (start == m_progressStart)
        return false;
    m_progressStart = start;
    return true;
}

void CClaimableGuild::SetPoints(uint32_t points) {
    if (ApplyPoints(points))
        OnProgressChanged();
}

void CClaimableGuild::SetProgressElapsed(uint32_t seconds) {
    if (ApplyProgressElapsed(seconds))
        OnProgressChanged();
}

void CClaimableGuild::SetProgress(uint32_t points, uint32_t secondsElapsed) {
    // Both results are taken before they are tested; calling the two inside the || would skip the
    // second whenever the points moved.
    const bool pointsMoved = ApplyPoints(points);
    const bool startMoved = ApplyProgressElapsed(secondsElapsed);
    if (pointsMoved || startMoved)
        OnProgressChanged();
}

void CClaimableGuild::SetFlags(uint32_t flags) {
    if (flags == m_flags)
        return;
    m_flags = flags;
    OnFlagsChanged();
}

// Unlike the other setters this one does not compare with the old schedule, so OnScheduleChanged
// runs on every call.
void CClaimableGuild::SetSchedule(const Guid guilds[3], uint32_t secondsElapsed) {
    m_scheduleStart = ClmTimeAgo(secondsElapsed, "secondsElapsed < TimeGetSecondsSince2001Utc()");
    for (unsigned i = 0; i < 3; ++i)
        m_schedule[i] = guilds[i];
    OnScheduleChanged();
}

// Returns 0 when the table is not built or the value is absent, which callers must test before
// dividing by it.
uint32_t CClaimableGuild::ScheduleStepSeconds() const {
    if (!CfgTableIsBuilt())
        return 0;
    const ContentValueCell* cell = CfgTableGetValue(ClmCONFIG_SCHEDULE_STEP, ClmCONTENT_KIND_DURATION);
    return cell ? ClmSeconds(ContentValueGet64(*cell, ClmCONTENT_KIND_DURATION)) : 0;
}

Guid CClaimableGuild::GetScheduledGuild(uint32_t offset) const {
    const uint32_t step = ScheduleStepSeconds();
    if (!step)
        return Guid{};
    const uint32_t now = ClmNow();
    // The offset counts steps from the current one. With a step of 600 and 1300 seconds elapsed,
    // offset 0 gives entry 2 and offset 1 gives 3, past the end, so an empty Guid. The 64-bit sum
    // keeps a large offset from wrapping back into range.
    const uint64_t i = offset + static_cast<uint64_t>(now > m_scheduleStart ? now - m_scheduleStart : 0) / step;
    return i < 3 ? m_schedule[i] : Guid{};
}

uint32_t CClaimableGuild::GetSecondsToNextScheduleStep() const {
    const uint32_t step = ScheduleStepSeconds();
    if (!step)
        return SECONDS_NONE;
    const uint32_t now = ClmNow();
    const uint32_t elapsed = now > m_scheduleStart ? now - m_scheduleStart : 0;
    const uint32_t i = elapsed / step;
    // An empty entry ends the countdown just as the end of the schedule does. With a step of 600
    // and 1300 elapsed, entry 2 has 600 - 100 = 500 seconds left.
    if (i < 3 && !ClmIsZero(m_schedule[i]))
        return step - elapsed % step;
    return SECONDS_NONE;
}

uint32_t CClaimableGuild::GetSecondsOwned() const {
    const uint32_t now = ClmNow();
    return !ClmIsZero(m_owningGuild) && now > m_claimStart ? now - m_claimStart : 0;
}

uint32_t CClaimableGuild::GetSecondsSinceProgressStart() const {
    const uint32_t now = ClmNow();
    return now > m_progressStart ? now - m_progressStart : 0;
}

// The first tier alone decides whether the whole claimable advances by points or by time.
bool CClaimableGuild::HasPointTiers() const {
    const uint32_t count = ClmTierCount(m_claimableDef);
    return count && ProgressContentU32(ClmTier(m_claimableDef, 0), CS::TIER_REQUIRED) > 0;
}

// Returns the index of the first tier not yet completed, or the tier count when all are. With
// tiers of 100 and 200 points, 100 points give 1 and 300 give 2.
uint32_t CClaimableGuild::GetTierIndex() const {
    const uint32_t count = ClmTierCount(m_claimableDef);
    if (!count)
        return 0;
    if (HasPointTiers()) {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < count; ++i) {
            sum += ProgressContentU32(ClmTier(m_claimableDef, i), CS::TIER_REQUIRED);
            if (sum > m_points)
                return i;
        }
        return count;
    }
    const uint32_t elapsed = GetSecondsSinceProgressStart();
    // Each duration is compared by itself with the time since the progress start; they are not
    // added up as the points are.
    for (uint32_t i = 0; i < count; ++i)
        if (ClmSeconds(ClmU64(ClmTier(m_claimableDef, i), CS::TIER_DURATION_MS)) > elapsed)
            return i;
    return count;
}

// Spends the points on the tiers in order. With tiers of 100 and 200 and 150 points, the first
// reports 100 and the second 50; a tier not yet reached, or an unknown id, reports 0.
uint32_t CClaimableGuild::GetTierProgress(uint32_t tierId) const {
    uint32_t rest = m_points;
    for (uint32_t i = 0; i < ClmTierCount(m_claimableDef); ++i) {
        const void* tier = ClmTier(m_claimableDef, i);
        const uint32_t required = ProgressContentU32(tier, CS::TIER_REQUIRED);
        if (ProgressContentU32(tier, CS::TIER_ID) == tierId)
            return rest < required ? rest : required;
        if (required >= rest)
            return 0;
        rest -= required;
    }
    return 0;
}

uint32_t CClaimableGuild::GetTierRequirement(uint32_t tierId) const {
    for (uint32_t i = 0; i < ClmTierCount(m_claimableDef); ++i) {
        const void* tier = ClmTier(m_claimableDef, i);
        if (ProgressContentU32(tier, CS::TIER_ID) == tierId)
            return ProgressContentU32(tier, CS::TIER_REQUIRED);
    }
    // An unknown tier gives SECONDS_NONE, since 0 is a valid requirement of a timed tier.
    return SECONDS_NONE;
}

// Slots without an upgrade have no entry, so searching for null finds nothing and returns the
// invalid slot id.
UpgradeSlotId CClaimableGuild::FindSlotOfUpgrade(const void* upgradeDef) const {
    for (const auto& entry : const_cast<CClaimableGuild*>(this)->m_slotUpgrades)
        if (entry.value == upgradeDef)
            return entry.key;
    return UpgradeSlotId();
}

uint32_t CClaimableGuild::GetSlotRechargeSeconds(UpgradeSlotId slot) const {
    const uint32_t* end = m_slotRecharges.Get(slot);
    const uint32_t now = ClmNow();
    // An entry whose end has passed may still be in the table; it reads as 0 like a missing one.
    return end && *end > now ? *end - now : 0;
}

bool CClaimableGuild::IsSlotRecharging(UpgradeSlotId slot) const { return GetSlotRechargeSeconds(slot) != 0; }

uint32_t CClaimableGuild::GetSlotTime(UpgradeSlotId slot) const {
    const uint32_t* time = m_slotTimes.Get(slot);
    return time ? *time : 0;
}

uint32_t CClaimableGuild::GetSlotActiveSeconds(UpgradeSlotId slot) const {
    const ClaimUpgrade claim = ClaimableGetClaimUpgrade(GetSlotUpgrade(slot));
    if (!claim.isClaim)
        return 0;
    const uint32_t placed = GetSlotTime(slot);
    const uint32_t now = ClmNow();
    // A slot without a recorded time counts as just placed and shows the full active duration.
    // With 600 active seconds and 200 elapsed, 400 remain.
    const uint32_t elapsed = placed && now > placed ? now - placed : 0;
    return elapsed < claim.activeSeconds ? claim.activeSeconds - elapsed : 0;
}

const void* CClaimableGuild::GetSlotUpgrade(UpgradeSlotId slot) const {
    const void* const* upgrade = m_slotUpgrades.Get(slot);
    return upgrade ? *upgrade : nullptr;
}

uint32_t CClaimableGuild::GetSecondsUntilRowUnlocked(const void* row) const {
    ASSERTMSG(row, "row");
    uint64_t sumMs = 0;
    const uint32_t sections = ClaimableGetSectionCount(m_claimableDef);
    for (uint32_t s = 0; row && s < sections; ++s) {
        const void* section = ClaimableGetSection(m_claimableDef, s);
        const uint32_t rows = ClaimableGetRowCount(section);
        for (uint32_t r = 0; r < rows; ++r) {
            const void* current = ClaimableGetRow(section, r);
            // Rows unlock one after another across all sections, so the durations add up in
            // definition order, in milliseconds so that fractions are not lost per row. Rows of
            // 60000 and 90000 ms unlock the second at 150 seconds; after 100 owned, 50 remain.
            sumMs += ClmU64(current, CS::ROW_DURATION_MS);
            if (current == row) {
                const uint64_t unlock = sumMs / 1000;
                const uint32_t owned = GetSecondsOwned();
                return unlock > owned ? static_cast<uint32_t>(unlock - owned < 0xFFFFFFFF ? unlock - owned : 0xFFFFFFFE)
                                      : 0;
            }
        }
    }
    ASSERTMSG(!row, "This row does not belong in this claimable");
    return 0;
}

void CClaimableGuild::DropExpiredRecharges() {
    const uint32_t now = ClmNow();
    // Keys are gathered first so that the table is not changed while it is being walked. Expiry is
    // silent: no hook runs for these slots.
    TArray<UpgradeSlotId> expired;
    for (const auto& entry : m_slotRecharges)
        if (entry.value <= now)
            expired.Add(entry.key);
    for (unsigned i = 0; i < expired.Count(); ++i)
        m_slotRecharges.Remove(expired[i]);
}

void CClaimableGuild::SetSlotRecharge(UpgradeSlotId slot, uint32_t secondsLeft) {
    DropExpiredRecharges();
    // A slot that is not recharging reads 0, so clearing it again returns here without a hook.
    if (GetSlotRechargeSeconds(slot) == secondsLeft)
        return;
    if (secondsLeft) {
        // Added in 64 bits and capped, since a wrapped end would lie in the past and read as no
        // recharge.
        const uint64_t end = static_cast<uint64_t>(ClmNow()) + secondsLeft;
        m_slotRecharges.Add(slot, end < 0xFFFFFFFF ? static_cast<uint32_t>(end) : 0xFFFFFFFE);
    } else {
        m_slotRecharges.Remove(slot);
    }
    OnSlotRechargeChanged(slot);
}

void CClaimableGuild::ClearSlotRecharges() {
    DropExpiredRecharges();
    TArray<UpgradeSlotId> slots;
    for (const auto& entry : m_slotRecharges)
        slots.Add(entry.key);
    for (unsigned i = 0; i < slots.Count(); ++i) {
        // Asked again for each slot because a recharge can run out after the purge above. The
        // entry is removed before the hook, which therefore sees the slot as ready.
        const bool recharging = GetSlotRechargeSeconds(slots[i]) != 0;
        m_slotRecharges.Remove(slots[i]);
        if (recharging)
            OnSlotRechargeChanged(slots[i]);
    }
    ASSERTMSG(m_slotRecharges.Count() == 0, "m_slotRecharges.Count() == 0");
}

void CClaimableGuild::SetSlotUpgrade(UpgradeSlotId slot, const void* upgradeDef, uint32_t secondsSlotted) {
    // A slot outside the definition is only reported; the upgrade is still stored under its id.
    DATA_CHECK_OK(slot.GetRow(m_claimableDef) && slot.GetColumn(m_claimableDef), "correctRow && correctColumn");
    const void* previous = GetSlotUpgrade(slot);
    // The same upgrade sent again keeps its first placed time, whatever secondsSlotted says.
    if (previous == upgradeDef)
        return;
    const uint32_t placed = upgradeDef ? ClmTimeAgo(secondsSlotted, "TimeGetSecondsSince2001Utc() >= secondsSlotted") : 0;
    // Runs before either table changes, so the hook can still read the old upgrade and its time.
    OnSlotUpgradeChanging(slot, upgradeDef);
    if (upgradeDef)
        m_slotUpgrades.Add(slot, upgradeDef);
    else
        m_slotUpgrades.Remove(slot);
    if (placed)
        m_slotTimes.Add(slot, placed);
    else
        m_slotTimes.Remove(slot);
    OnSlotUpgradeChanged(slot, previous);
}

// Removes each upgrade through SetSlotUpgrade, so both hooks run per slot and the placed times go
// too. The keys are copied first because each call alters the table.
void CClaimableGuild::ClearSlotUpgrades() {
    TArray<UpgradeSlotId> slots;
    for (const auto& entry : m_slotUpgrades)
        slots.Add(entry.key);
    for (unsigned i = 0; i < slots.Count(); ++i)
        SetSlotUpgrade(slots[i], nullptr, 0);
    ASSERTMSG(m_slotUpgrades.Count() == 0, "m_slotUpgrades.Count() == 0");
}

}  // namespace ClaimableCommon
