#pragma once
// What the client knows of the custom PvP servers players rent: the results
// of server searches (the catalog), the player's own and looked-up servers
// with their administrators, banned accounts, guilds and members, and the
// settings change in flight. The game server's messages (TournCliMsg.h)
// change the servers and their lists; the platform's search answers arrive
// as network events 77-80 (TournCliSearch.h). One context per client
// context thread, in property slot 84 (TournamentClientContext).
//
// A server's password stays in memory: it is never logged, told in chat or
// written anywhere.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Core/Basics/StrGuid.h"
#include "Engine/Agent/AgTimer.h"
#include "Services/Msg/MsgPack.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Tournament/TournCliPanels.h"
#include "Vara/World/Tournament/TournCliSearch.h"

namespace TournamentClient {

// Ids in the order of their four 32-bit words.
struct GuidLess {
    bool operator()(const Guid& a, const Guid& b) const;
};

struct ListEntry {
    Guid id;
    uint64_t timeAdded;  // UTC seconds
};

// The seven numeric settings, in the order the settings request sends them.
struct Numbers {
    uint32_t minPlayers = 0;
    uint32_t reservedSlots = 0;
    uint32_t respawnTime = 0;
    uint32_t respawnType = 0;
    uint32_t scoreLimit = 0;
    uint32_t teamSize = 0;
    uint32_t timeLimit = 0;
};

struct CServer {
    uint64_t chargeTimeRemaining = 0;  // minutes
    Guid serverId = {};
    Guid ownerId = {};
    std::u16string description;
    std::u16string name;
    std::u16string password;  // at most 16 characters
    std::vector<ListEntry> lists[TOURN_LISTS];  // sorted by id
    uint32_t state = TOURN_STATE_ACTIVE;
    uint32_t flags = 0;  // match layout
    std::vector<uint32_t> maps;
    Numbers numbers;

    const ListEntry* FindListEntry(uint32_t list, const Guid& id) const;
};

struct CCatalogEntry {
    Guid serverId = {};
    uint32_t currentMapId = 0;
    uint32_t currentPlayers = 0;
    std::u16string description;
    std::u16string name;
    Guid ownerId = {};
    uint32_t flags = 0;
    std::vector<uint32_t> maps;
    Numbers numbers;  // respawn type 2 when unset
};

// A settings change: the server it is for and its new values.
struct Settings {
    Guid serverId = {};
    uint32_t flags = 0;
    std::vector<uint32_t> maps;  // at most 32
    std::u16string description;
    std::u16string name;
    std::u16string password;
    Numbers numbers;
};

// The criteria of a search by settings (flags in the match layout).
struct SearchCriteria {
    uint32_t startIndex = 0;
    uint32_t limit = 0;
    uint32_t randomSeed = 0;
    uint32_t flagsOn = 0;
    uint32_t flagsOff = 0;
    uint32_t respawnType = 0;  // 0 individual, 1 wave, anything else both
    uint32_t reservedSlotsMin = 0, reservedSlotsMax = 0;
    uint32_t respawnTimeMin = 0, respawnTimeMax = 0;
    uint32_t scoreLimitMin = 0, scoreLimitMax = 0;
    uint32_t teamSizeMin = 0, teamSizeMax = 0;
    uint32_t timeLimitMin = 0, timeLimitMax = 0;
};

class ITournamentContextNotify {
public:
    virtual void CatalogSearchBegan() {}
    virtual void CatalogSearchEnded(uint32_t transaction) { (void)transaction; }
    virtual void CatalogEntryAdded(const CCatalogEntry& entry) { (void)entry; }
    virtual void AdminAdded(const CServer& server, const Guid& accountId) { (void)server, (void)accountId; }
    virtual void AdminRemoved(const CServer& server, const Guid& accountId) { (void)server, (void)accountId; }
    virtual void BannedAdded(const CServer& server, const Guid& accountId) { (void)server, (void)accountId; }
    virtual void BannedRemoved(const CServer& server, const Guid& accountId) { (void)server, (void)accountId; }
    virtual void ServerCode976(uint8_t code) { (void)code; }
    virtual void ServerRented(const CServer& server) { (void)server; }
    virtual void ServerChanged(const CServer& server) { (void)server; }
    virtual void GuildAdded(const CServer& server, const Guid& guildId) { (void)server, (void)guildId; }
    virtual void MemberAdded(const CServer& server, const Guid& accountId) { (void)server, (void)accountId; }
    virtual void GuildRemoved(const CServer& server, const Guid& guildId) { (void)server, (void)guildId; }
    virtual void MemberRemoved(const CServer& server, const Guid& accountId) { (void)server, (void)accountId; }
    virtual void ChargeExtended(const CServer& server) { (void)server; }
    virtual void ServerCode982(uint8_t code) { (void)code; }
    // 0 when a change is sent, 1 when it was refused, otherwise whether a
    // new change may be sent.
    virtual void SettingsState(uint32_t state) { (void)state; }
    virtual void SettingsResult(uint8_t result) { (void)result; }
    virtual void ServerValue967(uint32_t low, uint32_t high, uint32_t value) { (void)low, (void)high, (void)value; }
    virtual void ContextDestroying() {}

protected:
    ~ITournamentContextNotify() = default;
};

class CContext final : public CAgentTimerSet {
public:
    static constexpr uint32_t TIMER_INFO_POLL = 0;
    static constexpr uint32_t TIMER_SETTINGS_REPLY = 1;
    static constexpr uint32_t INFO_POLL_MS = 10000;
    static constexpr uint32_t SETTINGS_REPLY_MS = 2000;
    static constexpr uint32_t INFO_POLLS_AFTER_RENT = 10;
    static constexpr uint32_t STATUS_INITIAL = 3;
    static constexpr uint8_t SETTINGS_APPLIED = 3;
    // The parts a search for the player's own servers asks for, and a
    // look-up by owner.
    static constexpr uint32_t MY_SERVERS_PARTS = 31;
    static constexpr uint32_t OWNER_SEARCH_PARTS = 1;

    CContext();
    ~CContext() override;
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // With the view: asks for the player's servers and takes the search
    // answers; Shutdown forgets what is watched and stops the timers.
    void Init();
    void Shutdown();

    // List requests (329-336); an add only for a known server whose list
    // has room.
    bool AddAdmin(const Guid& server, const Guid& id) { return AddToList(TOURN_LIST_ADMINS, server, id); }
    bool RemoveAdmin(const Guid& server, const Guid& id) { return RemoveFromList(TOURN_LIST_ADMINS, server, id); }
    bool AddBanned(const Guid& server, const Guid& id) { return AddToList(TOURN_LIST_BANNED, server, id); }
    bool RemoveBanned(const Guid& server, const Guid& id) { return RemoveFromList(TOURN_LIST_BANNED, server, id); }
    bool AddGuild(const Guid& server, const Guid& id) { return AddToList(TOURN_LIST_GUILDS, server, id); }
    bool AddMember(const Guid& server, const Guid& id) { return AddToList(TOURN_LIST_MEMBERS, server, id); }
    bool RemoveGuild(const Guid& server, const Guid& id) { return RemoveFromList(TOURN_LIST_GUILDS, server, id); }
    bool RemoveMember(const Guid& server, const Guid& id) { return RemoveFromList(TOURN_LIST_MEMBERS, server, id); }

    void ClearCatalog();
    void ResetStatus() { m_status = STATUS_INITIAL; }

    // Searches: each empties the catalog and sends one platform search;
    // its answer fills the catalog. The transaction id, 0 when none went.
    uint32_t SearchByOwner(const Guid& ownerId);
    uint32_t SearchByIds(const Guid* serverIds, unsigned count);
    uint32_t SearchByCriteria(const SearchCriteria& criteria);
    uint32_t SearchByName(const char16_t* name, uint32_t startIndex, uint32_t count);
    // A page of one configuration kind: 0, 1 and 2 are kinds, anything else
    // is sent as 3 (none).
    uint32_t SearchByConfig(uint32_t kind, uint32_t startIndex, uint32_t limit);
    // The ids of every catalog entry, searched again.
    uint32_t RefreshCatalog();

    bool SetPassword(const Guid& server, const char16_t* password);  // 338
    bool Request339();
    bool Request341(const char16_t* text);
    bool Request342(uint32_t value, const Guid& server);

    // Sends a settings change (344) for a known server and shows it at once;
    // the server's answer (983) keeps or rolls it back. False when a change
    // is pending, the server is unknown or a value does not fit its field.
    bool ApplySettings(const Settings& settings);
    bool CanApplySettings() const;
    // The settings a newly rented server starts with: no flags, no maps,
    // every number 0. The game browser's new filters start from them.
    static const Settings& DefaultSettings();
    void RequestMyServers();

    // Cursors start at 0; null at the end.
    const CCatalogEntry* NextCatalogEntry(unsigned* cursor) const;
    const CServer* NextMyServer(unsigned* cursor) const;
    const CCatalogEntry* FindCatalogEntry(const Guid& serverId) const;
    const CServer* FindServer(const Guid& serverId) const;
    unsigned GetCatalogCount() const { return static_cast<unsigned>(m_rentedCatalog.size()); }
    uint32_t GetStatus() const { return m_status; }
    uint32_t GetPollCount() const { return m_pollCount; }
    uint32_t GetInfoRequest() const { return m_infoRequest; }
    uint32_t GetSearchRequest() const { return m_searchRequest; }
    bool IsWatched(const Guid& serverId) const { return m_watchedServers.count(serverId) != 0; }
    bool IsSettingsChangePending() const { return !GuidIsZero(m_pendingServerUpdate.serverId); }

    // The panels' own records (0 to 2; null past them).
    TournPanelRecord* GetPanelRecord(unsigned index) {
        return index < TOURN_PANEL_RECORDS ? &m_panelRecords[index] : nullptr;
    }
    // The tournament description records as the panels list them (0 to 3:
    // records 1, 4, 2 and 3); null when the content lacks one.
    static const void* GetDescription(unsigned index);

    void AddListener(ITournamentContextNotify* notify) { m_listeners.Add(notify); }
    void RemoveListener(ITournamentContextNotify* notify) { m_listeners.Remove(notify); }

    // ---- The game server's messages (TournCliMsg.cpp); false: dropped ----
    void OnValue967(uint64_t value, uint32_t word);
    void OnStatus(uint8_t status) { m_status = status; }
    bool OnListAdded(uint32_t list, const Guid& server, const Guid& id);
    bool OnListRemoved(uint32_t list, const Guid& server, const Guid& id);
    void OnCode976(uint8_t code);
    bool OnServerRented(const Guid& server, const char16_t* name);
    void OnCode982(uint8_t code);
    bool OnSettingsResult(uint8_t result);
    bool OnChargeExtended(uint32_t days, const Guid& server);

    // ---- The search answers (network events 77-80); false: dropped ----
    bool OnSearchEvent(uint32_t kind, const void* payload, uint32_t payloadBytes);

protected:
    void OnTimer(uint32_t key, ICallback* callback) override;

private:
    bool AddToList(uint32_t list, const Guid& server, const Guid& id);
    bool RemoveFromList(uint32_t list, const Guid& server, const Guid& id);
    // Empties the catalog, then remembers the search (0: none went).
    uint32_t BeginSearch(uint32_t transaction);
    void StartTimer(uint32_t key, uint32_t delayMs);
    bool TimerRunning(uint32_t key) const { return Contains(key); }
    void OnServerRecord(const TournSearchServer& record);
    void OnListRecord(const TournSearchList& record);
    void UpdateServerInfo(const TournSearchServer& record);
    void PostReminder(const CServer& server);

    std::map<Guid, CCatalogEntry, GuidLess> m_rentedCatalog;
    std::map<Guid, CServer, GuidLess> m_rentedServers;
    // The values a server had before the change in flight; id zero: none.
    CServer m_pendingServerUpdate;
    std::set<Guid, GuidLess> m_watchedServers;
    uint32_t m_pollCount = 0;
    uint32_t m_status = STATUS_INITIAL;
    TWorldListeners<ITournamentContextNotify> m_listeners;
    TournPanelRecord m_panelRecords[TOURN_PANEL_RECORDS];
    uint32_t m_infoRequest = 0;
    uint32_t m_searchRequest = 0;
    bool m_netHandler = false;
    MsgBlockHeap m_unpackHeap;
};

}  // namespace TournamentClient

constexpr unsigned PROP_SLOT_TOURNAMENT_CLIENT = 84;
using CTournamentContextSlot = TWorldContextSlot<TournamentClient::CContext, PROP_SLOT_TOURNAMENT_CLIENT>;
inline TournamentClient::CContext* TournamentClientContext() { return CTournamentContextSlot::Get(); }

// Registers the slot and the search reader.
void TournCliContextStartup();

// Coded texts the context posts to the system channel.
constexpr uint32_t TOURN_TEXT_SERVER_INACTIVE = 248469;
constexpr uint32_t TOURN_TEXT_SERVER_EXPIRING = 248468;
// An active server with at most this many minutes left is told.
constexpr uint64_t TOURN_EXPIRING_MINUTES = 7200;

// The platform's result codes of the custom-server requests, as the panels'
// small numbers (18 for any other code).
uint32_t TournResultCodeToIndex(uint32_t code);
