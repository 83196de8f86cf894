#pragma once
// One guild of the player as the portal and the game server report it: its
// name, tag and message of the day, build stamp, merge state, guild hall and
// hubs, ranks, history lists, currency, influence, upgrades and emblem, and
// the keyed values, unlock bits and flags of the game server's messages.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/BitArray.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Text/TextFormat.h"
#include "Services/TagList/TagList.h"
#include "Vara/Guild/GldCollection.h"
#include "Vara/Guild/GldEscrow.h"
#include "Vara/Guild/GldHistory.h"
#include "Vara/Guild/GldMissions.h"
#include "Vara/Guild/GldProgress.h"
#include "Vara/Guild/GldNotify.h"
#include "Vara/Guild/GldRequests.h"
#include "Vara/Guild/GldRoster.h"
#include "Vara/Guild/GldStore.h"
#include "Vara/Guild/GldTeams.h"
#include "Vara/Guild/GldUpgrades.h"
#include "Vara/Guild/GldValues.h"

namespace GuildClient {

constexpr uint16_t GUILD_SHARD_ID = 0xFFFF;

// What a guild asks of its context.
class IGuildHost {
public:
    virtual uint32_t GetThresholdValue() const = 0;
    virtual bool IsLocalCheckedGuild(const CGuild* guild) const = 0;
    virtual uint32_t NextRequestId() = 0;
    // The guild hall data of a guild became complete.
    virtual void OnGuildHallRefreshed() = 0;
    virtual uint32_t GetClientBuild() const = 0;
    // The character context's first state flag (the player is in the game).
    virtual bool IsInGame() const = 0;
    // The server clock's offset to this client's (seconds).
    virtual int64_t GetServerTimeOffset() const = 0;
    // The server's event time (message 667); INT64_MAX until it is given.
    virtual int64_t GetEventTime() const = 0;

protected:
    ~IGuildHost() = default;
};

// Where a guild's chat lines go (the chat context binds it).
class IGuildChat {
public:
    // A line of the game's system channel (channel 14).
    virtual void AddSystemLine(TextCoded text) = 0;
    // A text in the guild's own channel.
    virtual void AddGuildLine(const Guid& groupId, TextCoded text) = 0;
    // A team notice for the player (channel 15, kind 11).
    virtual void AddTeamLine(TextCoded text) { (void)text; }

protected:
    ~IGuildChat() = default;
};
void GldSetChat(IGuildChat* chat);

struct HubEntry {
    uint32_t index;
    Guid instance;
};

class CGuild final : public IGuildInternal, private IRosterOwner, private ITeamHost, private IEscrowCosts {
public:
    CGuild(IGuildHost* host, const Guid& groupId);
    ~CGuild();
    CGuild(const CGuild&) = delete;
    CGuild& operator=(const CGuild&) = delete;

    // ---- IGuildInternal (the store's deliveries) ----
    const Guid& GetGroupId() const override { return m_groupId; }
    uint16_t GetShardId() const override { return GUILD_SHARD_ID; }
    void OnRangeAppData(uint32_t key, uint32_t first, uint32_t second, const char* value) override;
    void OnIndexedAppData(uint32_t key, uint32_t index, const char* value) override;
    void OnGuidAppData(uint32_t key, const Guid& index, const char* value) override;
    void OnAppData(uint32_t key, const char* value) override;
    void OnAppDataComplete() override;

    // ---- Listeners ----
    void AddNotify(IGuildNotify* listener);
    void RemoveNotify(IGuildNotify* listener);
    template <class M, class... A>
    void Notify(M method, A&&... args) {
        m_listeners.Notify(method, this, args...);
    }

    // ---- Reads ----
    PortalClient::CGroup* GetGroup() const override;
    // What waits in the guild: the members of its group whose role waits
    // for an answer (applicants and invitees); 0 without the group.
    unsigned GetPendingCount() const;
    // The group's members changed (one joined, left, or took another role).
    void OnMembersChanged() { Notify(&IGuildNotify::OnMembersChanged); }
    const char16_t* GetName() const;  // the portal's name, else the cached one; "" without
    const char16_t* GetTag() const { return m_tag.Str(); }
    // Coded text 49787 with the name quoted, or with the tag, in the buffer.
    TextCoded GetNameText(TArray<char16_t>* buffer) const;
    TextCoded GetTagText(TArray<char16_t>* buffer) const;
    const char16_t* GetMotd() const { return m_motd.text.Str(); }
    const Guid& GetMotdAuthor() const { return m_motd.author; }
    // The partner badge's texture {file id, 0} for the tag "Halvex" exactly.
    bool GetPartnerBadge(uint32_t* outFileId) const;
    uint32_t GetBuildStamp() const { return m_buildStamp; }
    bool IsClientOutOfDate() const { return m_flags & FLAG_OUT_OF_DATE; }
    bool IsAppDataComplete() const { return m_flags & FLAG_APP_DATA_COMPLETE; }
    bool MergeStateReached() const;
    const Guild::MergeStateRecord& GetMergeState() const { return m_mergeState; }
    uint32_t GetGuildHallUpgrade() const { return m_guildHall; }
    uint32_t GetGuildHallExpansionUpgrade() const { return m_guildHallExp; }
    const Guid* FindHub(uint32_t index) const;
    bool IsGuildHallInstanceMap(uint32_t mapId) const;
    bool IsGuildHallMap(uint32_t mapId) const;
    bool GetFlag668() const { return m_flags & FLAG_668; }
    bool TestUnlockBitA(uint32_t bit) const { return m_unlockA.Test(bit); }
    bool TestUnlockBitB(uint32_t bit) const { return m_unlockB.Test(bit); }
    // The next keyed value from the cursor; false at the end.
    bool EnumKeyedValues(unsigned* cursor, uint32_t* outKey, uint32_t* outValue) const;
    const CHistoryEvent* EnumHistoryLists(unsigned* cursor) const;
    const CHistoryEvent* FindHistoryList(unsigned* cursor, uint32_t listId) const;
    unsigned HistoryCount() const { return m_history.Count(); }
    const Guild::CAccumulatingCurrency& GetCurrency() const { return m_currency; }
    uint32_t GetCurrencyAmount(uint32_t now) const;

    // The local player's rank, and its rights.
    CRole* GetLocalMember() const;
    bool HasPermission(uint32_t permission) const;
    bool CanEditRoster() const { return !IsClientOutOfDate() && HasPermission(18); }
    bool CanManageUpgrades() const { return HasPermission(37) || HasPermission(16); }
    bool CanManageUpgradeQueue() const { return HasPermission(38) || HasPermission(16); }
    bool CanSetMotd() const;

    CRoster& GetRoster() { return m_roster; }
    CUpgrades& GetUpgrades() { return m_upgrades; }
    const CUpgrades& GetUpgrades() const { return m_upgrades; }
    CEmblem& GetEmblem() { return m_emblem; }
    CItemCollection& GetItemCollection() { return m_collection; }
    CMissionMgr& GetMissions() { return m_missions; }
    CProgress& GetProgress() { return m_progress; }
    CEscrow& GetEscrow() { return m_escrow; }
    const CEscrow& GetEscrow() const { return m_escrow; }
    CTeams& GetTeams() { return m_teams; }
    const CTeams& GetTeams() const { return m_teams; }
    const CProgress& GetProgress() const { return m_progress; }
    int64_t GetEventTime() const { return m_host->GetEventTime(); }
    const CMissionMgr& GetMissions() const { return m_missions; }
    const CItemCollection& GetItemCollection() const { return m_collection; }
    const CEmblem& GetEmblem() const { return m_emblem; }

    // ---- Requests (false when not allowed or not sent) ----
    bool SetMotd(const char16_t* text);
    bool SendRequest195();
    bool SendRequest197(uint32_t value);
    bool SendEmblem(uint32_t background, uint32_t foreground, const uint32_t colours[3], uint32_t flags);
    // The destination object's id with a byte and a 16-bit value.
    bool SendRequest205(uint32_t destinationId, uint32_t byteValue, uint32_t wordValue);
    bool SendRequest206(uint32_t destinationId, uint32_t byteValue, uint32_t wordValue);
    // The upgrade queue in a member's new order: one entry for every queued
    // upgrade, its place and its queue id.
    bool SendUpgradeQueue(const GuildQueueEntry* entries, unsigned count, bool flag);
    bool SendRequest218();

    // ---- The upgrade requests: each is sent only when its test allows it ----
    // A tech item the guild holds put to use (194): never a boost, a claim,
    // a guild hall or a map list; a decoration needs permission 23, every
    // other kind permission 36 or 30.
    bool CanActivateTechItem(const UpgradeDef* techItem) const;
    bool ActivateTechItem(const UpgradeDef* techItem);
    // A queued upgrade's remaining build time bought (196): permission 37
    // or 27, and the boost price of the time left (nowMs on the clock the
    // queue was given) no more than the guild's influence, or its fuel for
    // an upgrade boosted in the second currency.
    uint64_t GetBoostCost(const QueuedUpgrade* queued, uint64_t nowMs) const;
    bool CanBoostUpgradeTime(const QueuedUpgrade* queued, uint64_t nowMs) const;
    bool BoostUpgradeTime(const QueuedUpgrade* queued, uint64_t nowMs);
    // Whether the upgrade may join the queue; reason (may be null): 0 yes,
    // 1 no right to manage the queue, 2 eleven of its category queued
    // already, 3 as many owned and queued as it may have.
    bool CanQueueUpgrade(const UpgradeDef* upgrade, uint32_t* reason) const;
    // Whether the guild may buy the upgrade: permission 38 or 25, every
    // upgrade it needs owned, fewer owned than it may have, and no guild
    // hall (the hall is bought otherwise).
    bool CanUpgrade(const UpgradeDef* upgrade) const;
    // The upgrade crafted by the recipe its record names (208), when it may
    // join the queue.
    bool CraftUpgrade(const UpgradeDef* output);
    // The upgrade bought (209), when CanUpgrade allows it.
    bool BuyUpgrade(uint32_t upgradeId);

    // Shows the message of the day in the guild's chat once (again when forced).
    void ShowMotd(bool force);

    // ---- The context's deliveries ----
    void SetNameAndTag(const char16_t* name, const char16_t* tag);
    void ReportResult(uint32_t code);
    void SetKeyedValues(bool clear, const uint32_t* pairs, unsigned pairCount);
    void RemoveKeyedValue(uint32_t key);
    void SetUnlockBits(const uint32_t* wordsA, unsigned countA, const uint32_t* wordsB, unsigned countB);
    void SetFlag668(bool value);
    void OnHistoryList(const Guild::HistoryList& list);
    void OnRoleAppData(CPlRole* role, const uint8_t* bytes, uint32_t count);

private:
    bool SendUpgradeRequest(uint32_t id, uint32_t value);
    static constexpr uint32_t FLAG_MOTD_SHOWN = 0x1;
    static constexpr uint32_t FLAG_APP_DATA_COMPLETE = 0x2;
    static constexpr uint32_t FLAG_HALL_REFRESH_PENDING = 0x4;
    static constexpr uint32_t FLAG_668 = 0x8;
    static constexpr uint32_t FLAG_OUT_OF_DATE = 0x10;
    static constexpr uint32_t FLAG_GHG_SEEN = 0x20;

    CRole* GetLocalRole() const override { return GetLocalMember(); }

    // ---- IEscrowCosts: the content's upgrades and manufacture records ----
    bool GetUpgradeCost(uint32_t upgradeId, uint64_t* coins, const TArray<EscrowItemCost>** items) const override;
    void CollectCommonUpgrades(TArray<uint32_t>* out) const override;
    bool GetManufactureHeld(uint32_t recordId, uint32_t* held) const override;
    bool GetCostStamp(uint64_t* stamp) const override;

    // ---- ITeamHost ----
    const Guid& GetTeamGroupId() const override { return m_groupId; }
    Guid GetLocalUserId() const override;
    void GetPartyUserIds(TArray<Guid>* out) const override;
    bool HasTeamPermission(uint32_t permission) const override { return HasPermission(permission); }
    const char16_t* GetTeamGuildName() const override { return GetName(); }
    uint32_t NextTeamRequestId() override { return m_host->NextRequestId(); }
    void OnTeamAdded(CTeam* team) override { Notify(&IGuildNotify::OnTeamAdded, team); }
    void OnTeamRemoved(CTeam* team) override { Notify(&IGuildNotify::OnTeamRemoved, team); }
    void OnTeamMemberAdded(CTeam* team, const CTeamMember* member) override {
        Notify(&IGuildNotify::OnTeamMemberAdded, team, member);
    }
    void OnTeamMemberRemoved(CTeam* team, const CTeamMember* member) override {
        Notify(&IGuildNotify::OnTeamMemberRemoved, team, member);
    }
    void OnTeamMemberRoleChanged(CTeam* team, const CTeamMember* member) override {
        Notify(&IGuildNotify::OnTeamMemberRoleChanged, team, member);
    }
    void AddTeamLine(TextCoded text) override;
    void SetHub(uint32_t index, const char* value);
    bool GuildHallComplete() const;
    void CompleteGuildHall();

    IGuildHost* m_host;
    Guild::CAccumulatingCurrency m_currency;
    uint32_t m_buildStamp = 0;
    Guild::MotdRecord m_motd;
    CEmblem m_emblem{this};
    uint32_t m_flags = 0;
    Guid m_groupId;
    TBitArray m_unlockA{64};
    TBitArray m_unlockB{64};
    uint32_t m_guildHall = 0;
    uint32_t m_guildHallExp = 0;
    TArray<CHistoryEvent*> m_history{64};
    TDictionary<uint32_t, uint32_t> m_keyedValues{8};
    TArray<HubEntry> m_hubs{32};
    TString<char16_t> m_tag;
    CUpgrades m_upgrades{this};
    Guild::MergeStateRecord m_mergeState;
    TTagList<IGuildNotify> m_listeners;
    CRoster m_roster{this};
    TString<char16_t> m_name;
    CItemCollection m_collection{this};
    CMissionMgr m_missions{this};
    CProgress m_progress{this};
    // Last: its teams and escrow go (and are reported) while the listeners
    // remain.
    CEscrow m_escrow{this, &m_groupId};
    CTeams m_teams{this, this};
};

}  // namespace GuildClient
