#pragma once
// What a guild tells its listeners. Every operation receives the guild and
// does nothing unless overridden.

#include <cstdint>

class CPlRole;
class CsCollection;

namespace GuildClient {

class CGuild;
class CHistoryEvent;
class CTeam;
class CTeamMember;
struct ProgressDef;
struct QueuedUpgrade;
struct TechEntry;

struct IGuildNotify {
    virtual void OnCurrencyChanged(CGuild* guild, uint32_t index) { (void)guild, (void)index; }
    virtual void OnBoostStarted(CGuild* guild, uint32_t upgradeId) { (void)guild, (void)upgradeId; }
    virtual void OnBoostEnded(CGuild* guild, uint32_t upgradeId) { (void)guild, (void)upgradeId; }
    // An item count of the guild's collection came (collection null: the
    // item's entry went away).
    virtual void OnCollectionItemChanged(CGuild* guild, uint32_t recordId, uint32_t itemId,
                                         const CsCollection* collection) {
        (void)guild, (void)recordId, (void)itemId, (void)collection;
    }
    virtual void OnNotify5(CGuild* guild, uint32_t value) { (void)guild, (void)value; }
    virtual void OnClientOutOfDate(CGuild* guild) { (void)guild; }
    virtual void OnEmblemChanged(CGuild* guild) { (void)guild; }
    // A result code of the server other than 0 and 1.
    virtual void OnResult(CGuild* guild, uint32_t code) { (void)guild, (void)code; }
    virtual void OnHistoryListReplaced(CGuild* guild, uint32_t listId) { (void)guild, (void)listId; }
    virtual void OnHistoryEventAdded(CGuild* guild, const CHistoryEvent* event) { (void)guild, (void)event; }
    virtual void OnGuildHallComplete(CGuild* guild) { (void)guild; }
    virtual void OnGuildHallExpansionChanged(CGuild* guild) { (void)guild; }
    virtual void OnUpgradeFuelChanged(CGuild* guild, uint32_t oldValue) { (void)guild, (void)oldValue; }
    virtual void OnUnlockBitsChanged(CGuild* guild) { (void)guild; }
    virtual void OnInfluenceChanged(CGuild* guild, int64_t oldValue) { (void)guild, (void)oldValue; }
    // A keyed value is removed or about to be replaced; then one was set.
    virtual void OnKeyedValueRemoving(CGuild* guild, uint32_t key) { (void)guild, (void)key; }
    virtual void OnKeyedValueSet(CGuild* guild, uint32_t key) { (void)guild, (void)key; }
    virtual void OnMotdChanged(CGuild* guild) { (void)guild; }
    virtual void OnFlag668Changed(CGuild* guild, bool value) { (void)guild, (void)value; }
    virtual void OnUpgradeLevelChanged(CGuild* guild, uint32_t category, uint32_t oldLevel, uint32_t newLevel) {
        (void)guild, (void)category, (void)oldLevel, (void)newLevel;
    }
    // A rank's app data changed: bit 0 its icon, bit 1 its permissions.
    virtual void OnRoleDataChanged(CGuild* guild, const CPlRole* role, uint32_t mask) {
        (void)guild, (void)role, (void)mask;
    }
    virtual void OnTagChanged(CGuild* guild) { (void)guild; }
    virtual void OnTechItemAdded(CGuild* guild, uint32_t upgradeId) { (void)guild, (void)upgradeId; }
    virtual void OnTechItemRemoved(CGuild* guild, uint32_t upgradeId) { (void)guild, (void)upgradeId; }
    virtual void OnTechItemChanged(CGuild* guild, uint32_t upgradeId, uint32_t oldCount) {
        (void)guild, (void)upgradeId, (void)oldCount;
    }
    virtual void OnNameChanged(CGuild* guild) { (void)guild; }
    virtual void OnQueueItemAdded(CGuild* guild, const QueuedUpgrade* item) { (void)guild, (void)item; }
    virtual void OnQueueItemRemoved(CGuild* guild, const QueuedUpgrade* item) { (void)guild, (void)item; }
    virtual void OnQueueItemUpdated(CGuild* guild, const QueuedUpgrade* item) { (void)guild, (void)item; }
    virtual void OnQueueOrderChanged(CGuild* guild) { (void)guild; }
    virtual void OnGuildDestroying(CGuild* guild) { (void)guild; }
    // A member of the guild's group joined, left or took another role: the
    // guild's pending count may have changed.
    virtual void OnMembersChanged(CGuild* guild) { (void)guild; }
    // A progress value changed (never to 0), or reached its record's target.
    virtual void OnProgressChanged(CGuild* guild, const ProgressDef* def, int64_t oldValue, int64_t newValue) {
        (void)guild, (void)def, (void)oldValue, (void)newValue;
    }
    virtual void OnProgressTargetReached(CGuild* guild, const ProgressDef* def, int64_t oldValue, int64_t newValue) {
        (void)guild, (void)def, (void)oldValue, (void)newValue;
    }
    // The missions: a type's mission set or removed (with its old slot), a
    // type's end time, a slot's cooldown and reward stamp, a target's
    // progress flag, the server's targets (category and second value).
    virtual void OnMissionSet(CGuild* guild, uint32_t type) { (void)guild, (void)type; }
    virtual void OnMissionRemoved(CGuild* guild, uint32_t type, uint32_t oldSlot) { (void)guild, (void)type, (void)oldSlot; }
    virtual void OnMissionTypeTimeSet(CGuild* guild, uint32_t type, int64_t time) { (void)guild, (void)type, (void)time; }
    virtual void OnMissionCooldownSet(CGuild* guild, uint32_t slot, uint32_t value) { (void)guild, (void)slot, (void)value; }
    virtual void OnMissionRewardSet(CGuild* guild, uint32_t slot, const char* text) { (void)guild, (void)slot, (void)text; }
    virtual void OnMissionProgressChanged(CGuild* guild, uint32_t type, uint32_t target) {
        (void)guild, (void)type, (void)target;
    }
    virtual void OnMissionTargetsSet(CGuild* guild, uint32_t category, uint32_t second) {
        (void)guild, (void)category, (void)second;
    }
    // The teams: a team added or removed, a member added or removed, and an
    // announced member's role changed.
    virtual void OnTeamAdded(CGuild* guild, CTeam* team) { (void)guild, (void)team; }
    virtual void OnTeamRemoved(CGuild* guild, CTeam* team) { (void)guild, (void)team; }
    virtual void OnTeamMemberAdded(CGuild* guild, CTeam* team, const CTeamMember* member) {
        (void)guild, (void)team, (void)member;
    }
    virtual void OnTeamMemberRemoved(CGuild* guild, CTeam* team, const CTeamMember* member) {
        (void)guild, (void)team, (void)member;
    }
    virtual void OnTeamMemberRoleChanged(CGuild* guild, CTeam* team, const CTeamMember* member) {
        (void)guild, (void)team, (void)member;
    }

protected:
    ~IGuildNotify() = default;
};

}  // namespace GuildClient
