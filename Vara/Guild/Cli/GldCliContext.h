#pragma once
// The guild client context: the one owner of guild state on the client
// context thread. It keeps a guild for every guild group the portal reports,
// routes the portal's group events and app data to them, and keeps the
// guild tables, the new-member waits and the guild-creation requests that
// wait for their rank names.
//
//   GuildClientContext()->FindGuild(groupId)

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Guild/Cli/GldContentTables.h"
#include "Vara/Guild/GldContent.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Guild/GldStore.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Gadget/GdCliGadget.h"

namespace GuildClient {

// An offered guild mission: its operation, its targets (their Guids and
// ids) and the server's flag.
struct MissionSlot {
    Guid missionOp = {};
    TArray<Guid> targets;
    TArray<uint32_t> targetIds;
    uint8_t flag = 0;
};
using MissionSlotLists = TArray<TArray<MissionSlot>>;
constexpr uint32_t MISSION_SLOT_STATE_COMPLETE = 2;
// Mission categories the settings may ask for; more are the content's fault.
constexpr uint32_t GUILD_MISSION_CATEGORIES_MAX = 64;

// The dialogs the guild server asks the interface to open, by the scene's
// dialog kind: the economy restriction prompt (no argument), the guild's
// donation dialog (the guild) and the guild hall's upgrade dialog (the
// upgrade, the guild and the server's flags).
constexpr uint32_t GUILD_OPEN_ECONOMY_PROMPT = 34, GUILD_OPEN_DONATION = 43, GUILD_OPEN_HALL_UPGRADE = 44;
struct GuildDialogRequest {
    uint32_t kind = 0;
    Guid guild = {};
    const UpgradeDef* upgrade = nullptr;
    uint8_t flags = 0;
};

// What the context tells the panels.
struct IContextNotify {
    virtual void OnGuildAdded(CGuild* guild) { (void)guild; }
    // A guild was removed, or a guild hall's data became complete.
    virtual void OnGuildsChanged() {}
    virtual void OnResetTimeSet(uint32_t seconds) { (void)seconds; }
    virtual void OnEventTimeSet(int64_t time) { (void)time; }
    // The bank session the server opened is complete.
    virtual void OnBankSessionReady(CBankSession* session) { (void)session; }
    // The last mission category's slots are complete.
    virtual void OnMissionSlotsComplete(const MissionSlotLists& slots) { (void)slots; }
    // Message 669 gave team number of the guild a stand-in name; the team is
    // null until the portal's data shows it, and then takes the name.
    virtual void OnTeamNamed(CGuild* guild, uint32_t number, const char16_t* name, CTeam* team) {
        (void)guild, (void)number, (void)name, (void)team;
    }
    // The player's account was invited into the guild's group.
    virtual void OnGuildInvited(CGuild* guild) { (void)guild; }
    // The guild server asks for one of its dialogs (GUILD_OPEN_*).
    virtual void OnDialogRequested(const GuildDialogRequest& request) { (void)request; }

protected:
    ~IContextNotify() = default;
};

constexpr uint32_t NEW_MEMBER_WAIT_SECONDS = 259200;
// Upgrade categories past this are the content's fault (logged, not filed).
constexpr uint32_t GUILD_UPGRADE_CATEGORIES_MAX = 256;

// Decodes a text id and calls done with the text (the text system's
// decoder unless a test binds another).
using RankNameDecoder = void (*)(uint32_t textId, void (*done)(void* param, const char16_t* text), void* param);
void GldSetRankNameDecoder(RankNameDecoder decoder);

class CContext final : public PortalClient::IContextNotify,
                       public PortalClient::IGroupNotify,
                       private CharClient::IContextNotify,
                       private CharClient::IPlayerNotify,
                       private IGuildFinder,
                       private IGuildHost,
                       private GadgetClient::IGadgetNameHost,
                       private IBankHost {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // When the game is joined: builds the tables once, makes a guild for
    // every guild group the portal knows, and registers with the portal.
    void Initialize();
    // When the game is left: every guild goes; the context leaves the portal.
    void Shutdown();
    bool IsRegistered() const { return m_portalCli != nullptr; }

    void AddNotify(GuildClient::IContextNotify* listener);
    void RemoveNotify(GuildClient::IContextNotify* listener);

    CGuild* FindGuild(const Guid& groupId) const;
    CGuild* FindOrCreateGuild(const Guid& groupId);
    bool RemoveGuild(const Guid& groupId);
    unsigned GuildCount() const { return m_guilds.Count(); }
    // Every guild the context has, in no particular order (a listener that
    // comes late takes up those made before it).
    void CollectGuilds(TArray<CGuild*>* out);
    // The guild the controlled player represents (its portal group known and
    // the account a member there), or null.
    CGuild* GetLocalCheckedGuild() const;
    // The guild of the player's first guild Guid; null for a zero one.
    CGuild* GetPlayerGuild(const CharClient::CPlayer* player) const;
    // The next guild of the account's guild groups from the cursor (0 first).
    CGuild* EnumLocalGuilds(unsigned* cursor) const;
    // Whether one of the account's guilds has the map as its hall.
    bool IsGuildHallOfMine(uint32_t mapId) const;
    // The guild hall upgrade that unlocks a map, or null.
    const UpgradeDef* GetUpgradeForUnlock(uint32_t unlockId) const;
    // Both ids are unlocked by the same guild hall upgrade.
    bool SameUpgradeForUnlocks(uint32_t a, uint32_t b) const;
    // The upgrades that need the upgrade first (null: those that need
    // nothing), or null when none does.
    const TArray<const UpgradeDef*>* GetDependentUpgrades(const UpgradeDef* upgrade) const;
    bool HasDependentUpgrades(const UpgradeDef* upgrade) const;
    // The upgrades of a category, null past the last.
    const TArray<const UpgradeDef*>* GetUpgradeCategory(unsigned index) const;
    unsigned UpgradeCategoryCount() const { return m_categories.Count(); }

    // ---- What the game server's guild messages give (the message table
    // of the guild messages calls these) ----
    void SetGuildNameAndTag(const Guid& groupId, const char16_t* name, const char16_t* tag);
    void SetEmblem(const Guid& groupId, int32_t background, int32_t foreground, const int32_t colours[3],
                   uint32_t flags);
    void SetGuildFlag(const Guid& groupId, bool value);
    void SetKeyedValues(const Guid& groupId, bool clear, const uint32_t* pairs, unsigned pairCount);
    void RemoveKeyedValue(const Guid& groupId, uint32_t key);
    void SetUnlockBits(const Guid& groupId, const uint32_t* wordsA, unsigned countA, const uint32_t* wordsB,
                       unsigned countB);
    // The stand-in name of a team of a guild the context has; false otherwise.
    bool SetTeamFallbackName(const Guid& groupId, uint32_t team, const char16_t* text);
    // Only for a guild the context has; false otherwise.
    bool ReportResult(const Guid& groupId, uint32_t code);
    bool BeginUpgradeQueueUpdate(const Guid& groupId);
    bool UpdateUpgradeQueueItem(const Guid& groupId, uint32_t uniqueId, uint32_t position, uint32_t upgradeId,
                                uint32_t seconds);
    bool EndUpgradeQueueUpdate(const Guid& groupId);
    CRole* GetLocalMember() const;
    bool LocalMemberHasPermission(uint32_t permission) const;

    // The permission record of a number (null for 21, past 40 or unknown).
    const PermissionDef* GetPermissionDef(uint32_t permission) const;

    // New-member waits of message 659: elapsed -1 starts the wait at 0.
    void SetCooldown(const Guid& groupId, int64_t elapsed);
    // -1 without a wait; else the seconds left of three days, 0 once over.
    int64_t GetCooldownRemaining(const Guid& groupId) const;

    // The settings record's mission categories (each with an empty slot
    // list); without the record, logged, nothing changes.
    void ApplyGuildSettings();
    // Message 665: the slots of a category, replacing its list when the
    // state is 0 or stays complete, else added to it. False (nothing
    // changed) for a category past the lists.
    bool SetMissionSlots(TArray<MissionSlot>&& slots, uint32_t stampLow, uint32_t stampHigh, uint32_t category,
                         uint32_t state);
    const MissionSlotLists& GetMissionSlots() const { return m_missionSlots; }
    uint32_t GetMissionSlotState(uint32_t category) const {
        return category < m_missionSlotState.Count() ? m_missionSlotState[category] : 0;
    }
    uint64_t GetMissionSlotStamp() const { return m_missionSlotStamp; }

    void SetThresholdValue(uint32_t value) { m_threshold = value; }
    uint32_t GetThresholdValue() const override { return m_threshold; }
    void SetResetTime(uint32_t seconds);
    uint32_t GetResetTime() const { return m_resetTimeSet ? m_resetTime : 0; }
    void SetEventTime(uint32_t secondsAgo);
    int64_t GetEventTime() const override { return m_eventTime; }
    void SetServerTimeOffset(int64_t offset) { m_serverOffset = offset; }

    uint32_t NextRequestId() override;
    // Sends message 199 once every rank name has been decoded.
    uint32_t RequestCreateGuild(const char16_t* name, const char16_t* tag);
    unsigned PendingCreationCount() const { return m_creations.Count(); }
    bool SendRepresent(const CGuild* guild);
    bool SendRequest210();
    // The player stands for the guild (null: for none): sent only when the
    // account is a member of the guild's group. An invitation is not taken
    // up here: the portal has no request that accepts one (false, logged).
    bool Represent(const CGuild* guild);

    // ---- The bank session (at most one; the server opens and ends it) ----
    // A second open keeps the session that is open (null then).
    CBankSession* OpenBankSession(bool whitelisted);
    // The open session, complete or still filling; null without one.
    CBankSession* GetOpenBankSession() const { return m_bankSession; }
    // The open session once it is complete.
    CBankSession* GetBankSession() const { return m_bankSession && m_bankSession->IsFinalized() ? m_bankSession : nullptr; }
    void FinalizeBankSession(uint32_t kind);
    void CloseBankSession();

    // Hands the server's dialog request to the listeners.
    void RequestDialog(const GuildDialogRequest& request);

    // Shows the message of the day of the represented guild.
    void ShowLocalMotd(bool force);

    Guild::CAppDataStore& Store() { return m_store; }

    // ---- PortalClient::IGroupNotify ----
    using PortalClient::IContextNotify::OnGroupUpdateEnd;
    void OnAppDataKeyData(PortalClient::CGroup* group, const uint8_t* bytes, uint32_t count) override;
    void OnEventList(PortalClient::CGroup* group, const uint8_t* bytes, uint32_t count) override;
    void OnGroupCreated(PortalClient::CGroup* group) override;
    // ---- PortalClient::IContextNotify ----
    void OnReset() override;
    void OnGroupDeleted(PortalClient::CGroup* group) override;
    void OnGroupUpdateEnd(PortalClient::CGroup* group) override;
    void OnMemberInvited(PortalClient::CGroup* group, PortalClient::CUser* user) override;
    void OnMemberLeft(PortalClient::CGroup* group, PortalClient::CUser* user, const char16_t* oldRole) override;
    void OnMemberJoined(PortalClient::CGroup* group, PortalClient::CUser* user, const char16_t* oldRole) override;
    void OnMemberRoleChanged(PortalClient::CGroup* group, PortalClient::CUser* user, const char16_t* oldRole) override;
    void OnMemberReinvited(PortalClient::CGroup* group, PortalClient::CUser* user, const char16_t* oldRole) override;
    void OnGroupReset(PortalClient::CGroup* group, uint32_t mask) override;
    void OnRoleAdded(PortalClient::CGroup* group, CPlRole* role) override;
    void OnRoleRemoved(PortalClient::CGroup* group, CPlRole* role) override;
    // The teams' values: group app data scoped "Team<number>".
    void OnAppDataChanged(PortalClient::CGroup* group, const CRadEntry& entry) override;
    void OnAppDataRemoved(PortalClient::CGroup* group, const CRadEntry& entry) override;
    void OnMemberAppDataChanged(PortalClient::CGroup* group, PortalClient::CUser* user, const CRadEntry& entry) override;
    void OnMemberAppDataRemoved(PortalClient::CGroup* group, PortalClient::CUser* user, const CRadEntry& entry) override;
    // ---- PortalClient::IContextNotify ----
    void OnRoleAppData(CPlRole* role, const uint8_t* keyData, uint32_t bytes) override;
    void OnContextDestroying() override;
    void OnClientPlayerGuild(uint32_t guildValue) override;

    static void OnRankNameDecoded(void* param, const char16_t* text);

private:
    struct CreationRequest {
        uint32_t requestId = 0;
        TString<char16_t> rankNames[3];
        bool rankDecoded[3] = {};
        TString<char16_t> name;
        TString<char16_t> tag;
    };
    struct Wait {
        Guid guild;
        uint32_t start;
    };

    // ---- The character context: the represented guild is the controlled
    // player's; its message of the day shows once the player's data is
    // ready and whenever the player's guild changes ----
    void OnControlledPlayerChanged(CharClient::CPlayer* previous) override;
    void OnPlayerRemoved(CharClient::CPlayer* player) override;
    void OnPlayerDataReady() override;
    void OnThirdIdChanged(CharClient::CPlayer* player, const Guid& oldId) override;
    void WatchPlayer(CharClient::CPlayer* player);
    void LeaveCharacters();

    IGuildInternal* FindGuildInternal(const Guid& groupId) override { return FindGuild(groupId); }
    bool IsLocalCheckedGuild(const CGuild* guild) const override;
    void OnGuildHallRefreshed() override;
    uint32_t GetClientBuild() const override;
    bool IsInGame() const override;
    int64_t GetServerTimeOffset() const override { return m_serverOffset; }
    bool GetGuildTexts(const Guid& guild, TextCoded* first, TextCoded* second) override;

    // ---- IBankHost: the represented guild's rights; the wallet, the
    // account and the inventory through the bound host ----
    bool HasPermission(uint32_t permission) const override { return LocalMemberHasPermission(permission); }
    bool HasControlledPlayer() const override;
    bool GetWalletCoins(uint64_t* outCoins) const override;
    bool AccountAcceptsCoins(uint64_t coins, uint32_t* reason) const override;
    bool GetInventoryItem(uint32_t slot, bool* outTransferable) const override;

    CGuild* GuildOfGroupEvent(PortalClient::CGroup* group, bool create);

    void BuildPermissionTable();
    void BuildUpgradeTables(const IGuildContent* content);
    void CheckCreation(unsigned index);

    Guild::CAppDataStore m_store{this};
    TDictionary<Guid, CGuild*> m_guilds{8};
    TArray<Wait> m_waits{12};
    TWorldListeners<GuildClient::IContextNotify> m_listeners;
    PortalClient::CContext* m_portalCli = nullptr;
    CharClient::CContext* m_charCli = nullptr;
    CharClient::CPlayer* m_watchedPlayer = nullptr;
    uint32_t m_requestCounter = 0;
    TArray<CreationRequest> m_creations{3};
    TDictionary<Guid, bool> m_refreshing{8};
    const PermissionDef* m_permissionTable[GUILD_PERMISSIONS] = {};
    CContentTables m_contentTables;
    TDictionary<uint32_t, const UpgradeDef*> m_upgradesByUnlock{8};
    TDictionary<uint32_t, TArray<const UpgradeDef*>> m_dependents{8};  // by the needed upgrade's id
    TArray<TArray<const UpgradeDef*>> m_categories{12};
    bool m_tablesBuilt = false;
    uint32_t m_resetTime = 0;
    bool m_resetTimeSet = false;
    int64_t m_eventTime = INT64_MAX;
    int64_t m_serverOffset = 0;
    uint32_t m_threshold = 0;
    TArray<uint8_t> m_listBuffer;
    TArray<char16_t> m_nameText;
    TArray<char16_t> m_tagText;
    CBankSession* m_bankSession = nullptr;
    MissionSlotLists m_missionSlots{12};
    TArray<uint32_t> m_missionSlotState{64};
    uint64_t m_missionSlotStamp = 0;
};

// The thread's guild client context (property slot 39), or null.
constexpr unsigned PROP_SLOT_GUILD_CLIENT = 39;
using CGuildContextSlot = TWorldContextSlot<CContext, PROP_SLOT_GUILD_CLIENT>;

// The guild the controlled player represents, as its player object reports
// it (a test binds its own); false without one.
void GldSetRepresentedGuildSource(bool (*source)(Guid* groupId));

// The player's side of the bank: the wallet, the account's limit and the
// inventory. The program's side reads the controlled player's wallet coins
// and the controlled character's bags (a test binds its own; an empty side
// brings the program's back). A part left empty in a bound side means no
// wallet or no inventory item; rights always come from the guild.
struct BankPlayerSide {
    bool (*hasControlledPlayer)() = nullptr;
    bool (*walletCoins)(uint64_t* outCoins) = nullptr;
    bool (*accountAccepts)(uint64_t coins, uint32_t* reason) = nullptr;
    bool (*inventoryItem)(uint32_t slot, bool* outTransferable) = nullptr;
};
void GldSetBankPlayerSide(const BankPlayerSide& side);

// The client's build number, which a guild's build stamp is compared with
// (the program binds its own).
void GldSetClientBuild(uint32_t (*build)());

}  // namespace GuildClient

GuildClient::CContext* GuildClientContext();
// Registers the context's slot and the guild's portal packers.
void GldCliContextStartup();
// Installs the guild answers of the claimable checks (GldClaimableAccess.cpp).
void GldClaimableAccessStartup();
