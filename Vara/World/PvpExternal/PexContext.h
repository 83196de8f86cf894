#pragma once
// Competitive play outside the world: the player's PvP statistics and
// penalties, the queues (tolms) the PvP service lists, its game modes, the
// match the player is in (a portal channel of type 3) and the roster the
// player queues with (a portal channel of type 5). The context asks the PvP
// service (PexService.h), keeps what comes back, follows the match and
// roster channels, keeps the queue preferences ("pex"), sends the game
// server's join requests (246, 247) and tells its listeners.
//
// One per client context thread, in property slot 62. The view starts it,
// advances it every frame, tells it each loaded map and shuts it down.
// Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Text/TextApi.h"
#include "Protocols/Srv2PvpStat/Srv2PvpStat.h"
#include "Services/Pvp/PvpMatch.h"
#include "Services/Pvp/PvpRoster.h"
#include "Services/Pvp/PvpUtil.h"
#include "Services/Pvp/PvpVara.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Pref/Pref.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/PvpExternal/PexCliMsg.h"

class CInetMsgOut;
class IPortalCliResultNotify;

namespace PvpExternalClient {

class CContext;
class PexCliMatch;
class PexCliRoster;
class PexTolm;

// Stats kinds by their bit in a stats mask.
enum : uint32_t {
    STATS_AGGREGATE = 0x001,
    STATS_DISHONOR = 0x004,
    STATS_HISTORY = 0x008,  // list of records, bit 3
    STATS_DISHONOR_CONFIG = 0x010,
    STATS_GAMES = 0x020,  // list of records, bit 5
    STATS_LADDER = 0x040,
    STATS_PROFESSIONS = 0x080,
    STATS_RATINGS = 0x100,
    STATS_SEASON = 0x800,
    // Every kind the client stores; those of a guild team; everything.
    STATS_STORED = 0x9FD,
    STATS_TEAM = 0x921,
    STATS_ALL = 0x1FFF,
};

// 20 bytes: a guild team when both parts are non-zero; all zero is the local player.
struct StatsKey {
    Guid id{};
    uint32_t number = 0;
    bool IsGuildTeam() const;
};

struct VaraModeEntry {
    uint32_t value = 0;
    uint8_t mode = 0;
};

// What the players' PvP panels read about a guild team (not stored).
struct TeamStats {
    PvpStatAggregate aggregate;
    PvpStatVaraList games;
    PvpStatRatingList ratings;
    PvpStatSeasons seasons;
};

class IContextNotify {
public:
    virtual void TolmsChanged() {}
    virtual void DishonorExpired() {}
    virtual void VaraModesChanged() {}
    virtual void MatchCreated(PexCliMatch* match) { (void)match; }
    virtual void MatchRemoved(PexCliMatch* match) { (void)match; }
    virtual void MatchMapChanged(PexCliMatch* match) { (void)match; }
    virtual void MatchVoteChanged(PexCliMatch* match) { (void)match; }
    virtual void MatchServerReceived(PexCliMatch* match) { (void)match; }
    virtual void MatchOwnerChanged(PexCliMatch* match) { (void)match; }
    virtual void MatchMembersChanged(PexCliMatch* match) { (void)match; }
    virtual void MatchSessionChanged(PexCliMatch* match) { (void)match; }
    virtual void MatchStateChanged(PexCliMatch* match) { (void)match; }
    virtual void MatchStartReceived(PexCliMatch* match) { (void)match; }
    virtual void RosterCreated(PexCliRoster* roster) { (void)roster; }
    virtual void ServerNotice(uint64_t value) { (void)value; }
    virtual void RosterRemoved(PexCliRoster* roster) { (void)roster; }
    virtual void RosterValuesSettled(PexCliRoster* roster) { (void)roster; }
    virtual void RosterMembersChanged(PexCliRoster* roster) { (void)roster; }
    virtual void RosterStateChanged(PexCliRoster* roster) { (void)roster; }
    virtual void TeamStatsReceived(const StatsKey& key, const TeamStats& stats) { (void)key, (void)stats; }
    virtual void OwnStatsChanged() {}

protected:
    ~IContextNotify() = default;
};

// What the context asks of the rest of the client; a null member takes the
// client's own answer (the game connection, the mission's current map, the
// portal model of the thread, the system clocks).
struct PexHooks {
    PortalClient::CContext* (*portal)() = nullptr;
    // The PvP service's region (1 to 63; anything else sends nothing).
    uint32_t (*region)() = nullptr;
    // Sends a record on the game connection; false without one.
    bool (*sendGame)(uint32_t bytes, const void* record) = nullptr;
    // Sends a request to the PvP service; the result hears its end.
    void (*sendService)(CInetMsgOut* msg, IPortalCliResultNotify* result) = nullptr;
    bool (*isPvpMap)() = nullptr;
    bool (*isOtherModeMap)() = nullptr;
    // A current map exists and it is not one where a match's game is never
    // entered (map type 7 without a PvP type).
    bool (*mapAllowsMatchEntry)() = nullptr;
    // The player is in a game (the game connection is up).
    bool (*inVara)() = nullptr;
    // The match the PvP game is playing (zero: none).
    Guid (*varaMatchId)() = nullptr;
    // The PvP game allows leaving for a PvP map.
    bool (*canLeaveVara)() = nullptr;
    // The local character's PvP value (0xFFFFFFFF without one).
    uint32_t (*localPvpValue)() = nullptr;
    // Asks the mission for a PvP map (301).
    bool (*requestPvpMap)() = nullptr;
    uint64_t (*fileTimeUtc)() = nullptr;
    uint32_t (*ms)() = nullptr;
    // A line for the chat log (the stats dump).
    void (*chatLine)(const char* text) = nullptr;
    // The preferences that keep "pex" (null: none).
    CPrefContext* (*prefs)() = nullptr;
};
// The hooks of contexts made from now on (and of the one of the calling
// thread, when it exists).
void PexSetHooks(const PexHooks& hooks);
const PexHooks& PexGetHooks();

// ---- Tolms ----

struct PexTolmInfo {
    Guid id{};
    uint32_t timeouts[6] = {};  // disconnected, limbo, pending, ready, unconfirmed, voting (ms)
    uint32_t flags = 0;
    uint32_t ladderType = 0;
    TArray<Guid> maps;
    uint32_t maxGames = 0, maxRoster = 0, minPlayers = 0, minRank = 0;
    uint32_t ratingType = 0, rotationType = 0, teamSize = 0;
    TArray<Guid> uniqueMaps;
};

class PexTolm {
public:
    PexTolm(CContext* context, const Guid& id);

    const PexTolmInfo& Info() const { return m_info; }
    const Guid& GetId() const { return m_info.id; }
    uint32_t GetWaitAverageMs() const { return m_waitAverageMs; }
    uint32_t GetWaitMinMs() const { return m_waitMinMs; }
    uint32_t GetWaitMaxMs() const { return m_waitMaxMs; }
    bool HasUniqueMap(const Guid& map) const;
    bool IsSeasonVara() const { return (m_info.flags & PVP_VARA_FLAG_SEASON_VARA) != 0; }
    unsigned GetMapCount() const { return m_info.maps.Count(); }
    // The content record of the tolm's map at the index: null past the list,
    // for a map the content lacks and for a record that is not a map.
    const void* GetMap(unsigned index) const;
    // The display text of the queue's rating type (1 to 4 have their own
    // texts, any other the general one), in a scratch buffer.
    TextCoded GetTypeText() const;
    // Joins with the guild team (null: solo); nothing while a roster is held.
    void Join(const GuildTeamId* team);
    void JoinSolo() { Join(nullptr); }
    void CreateRosterSession();
    void RequestWaitTimes();
    // After a map load: sends the join that waited for a PvP map.
    void SendPendingJoin();
    bool HasPendingJoin() const { return (m_pendingFlags & 1) != 0; }

    void SetInfo(const PexSvcQueueEntry& entry);
    void SetWaitTimes(uint32_t averageSeconds, uint32_t minSeconds, uint32_t maxSeconds);

private:
    void SendJoin();

    CContext* m_context;
    PexTolmInfo m_info;
    uint32_t m_pendingFlags = 0;
    GuildTeamId m_pendingTeam{};
    uint32_t m_waitMaxMs = 0, m_waitMinMs = 0, m_waitAverageMs = 0;
};

// The tolm list: each tolm once, in the order the service first listed them.
class PexContext {
public:
    // The tolm after the cursor's, or null past the last.
    PexTolm* NextTolm(uint32_t* cursor) const;
    PexTolm* FindTolm(const Guid& id) const;
    unsigned TolmCount() const { return m_tolms.Count(); }

protected:
    PexContext() = default;
    ~PexContext();
    void AddTolm(PexTolm* tolm);
    void DestroyTolms();

    TArray<PexTolm*> m_tolms{64};
};

// ---- The match ----

class PexCliMatch final : public PvpMatchChannelData,
                          public PortalClient::IChannelNotify,
                          public PortalClient::IContextNotify {
public:
    using PortalClient::IContextNotify::OnChannelUpdateEnd;
    PexCliMatch(CContext* context, PortalClient::CContext* portal, PortalClient::CChannel* channel);
    ~PexCliMatch() override;
    PexCliMatch(const PexCliMatch&) = delete;
    PexCliMatch& operator=(const PexCliMatch&) = delete;

    const Guid& GetId() const { return Id; }
    uint32_t GetVoteTotal() const;
    uint32_t GetPendingRemainingMs() const;
    PexTolm* GetTolm() const;
    uint32_t GetChannelKey() const;
    const Guid& GetServerGuid() const { return m_server; }
    uint32_t GetMaxPlayers() const;
    uint32_t GetMemberCount() const;
    PortalClient::CChannel* GetChannel() const { return m_channel.Get(); }
    uint32_t GetElapsedMs() const;
    void WatchChannel();
    void CreateSession();
    void SelectServer(const Guid& server);
    void EnterVara();
    bool HasPendingRequest() const { return m_pendingRequest != 0; }

    // The service's replies about this match.
    void OnServerReply(const Guid& server);
    void OnStartReply(const PexSvcMsg104& msg);

private:
    void OnAppDataChanged(PortalClient::CChannel* channel, const CRadEntry& entry) override;
    void OnAppDataRemoved(PortalClient::CChannel* channel, const CRadEntry& entry) override;
    void OnUserJoined(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t role) override;
    void OnUserLeft(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t role) override;
    void OnChannelUpdateEnd(PortalClient::CChannel* channel) override;
    void OnTransactionReply(uint32_t transactionId, const NetErrorInfo& reply) override;
    void NotifyByKey(uint32_t key);

    CContext* m_context;
    PortalClient::CContext* m_portal;
    TWeakRef<PortalClient::CChannel> m_channel;
    uint32_t m_createdMs;
    uint32_t m_pendingRequest = 0;
    Guid m_server{};
    uint32_t m_startMs = 0;
};

// ---- The roster ----

class PexCliRoster final : public PvpRosterChannelData, public PortalClient::IChannelNotify {
public:
    enum : uint32_t {
        FLAG_CHANGED = 0x1,
        FLAG_SESSION_REQUESTED = 0x2,
        FLAG_MATCH_PLAYING = 0x4,
        FLAG_SUBMITTED = 0x8,
        FLAG_SETTLED_SENT = 0x10,
        FLAG_WATCH_WAITS = 0x20,
    };
    PexCliRoster(CContext* context, PortalClient::CContext* portal, PortalClient::CChannel* channel);
    ~PexCliRoster() override;
    PexCliRoster(const PexCliRoster&) = delete;
    PexCliRoster& operator=(const PexCliRoster&) = delete;

    PexTolm* GetTolm() const;
    PortalClient::CUser* GetCreator() const;
    PortalClient::CChannel* GetChannel() const { return m_channel.Get(); }
    uint32_t GetSubmittedMs() const;
    uint32_t GetChannelKey() const;
    bool IsSessionRequested() const { return m_flags & FLAG_SESSION_REQUESTED; }
    bool IsMatchPlaying() const { return m_flags & FLAG_MATCH_PLAYING; }
    bool IsSubmitted() const { return m_flags & FLAG_SUBMITTED; }
    bool IsWatchWaiting() const { return m_flags & FLAG_WATCH_WAITS; }
    void WatchChannel();
    void CreateSession();
    void RetryWatch();
    void MarkMatchPlaying() { m_flags |= FLAG_MATCH_PLAYING; }

private:
    void OnAppDataChanged(PortalClient::CChannel* channel, const CRadEntry& entry) override;
    void OnAppDataRemoved(PortalClient::CChannel* channel, const CRadEntry& entry) override;
    void OnUserJoined(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t role) override;
    void OnChannelUpdateEnd(PortalClient::CChannel* channel) override;
    void StartWatch();

    CContext* m_context;
    PortalClient::CContext* m_portal;
    TWeakRef<PortalClient::CChannel> m_channel;
    uint32_t m_flags = 0;
    uint32_t m_submittedMs = 0;
};

// ---- The context ----

class CContext final : public PexContext, public PortalClient::IChannelNotify, public IPrefNotify {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    void AddContextNotify(IContextNotify* notify);
    void RemoveContextNotify(IContextNotify* notify);
    uint32_t GetDishonorConfigValue() const { return m_dishonorConfig.Enabled ? 1 : 0; }
    uint32_t GetDishonorRemainingMs() const;
    int32_t GetDishonorPenalty(uint32_t reason) const;
    uint32_t GetVaraMode(uint32_t mode) const;
    PexCliMatch* GetMatch() const { return m_match; }
    uint32_t GetQueuePrefs() const { return m_queuePrefs; }
    PexCliRoster* GetRoster() const { return m_roster; }
    // The player queues with a roster and no match of it is being played
    // yet: leaving the game, quitting or logging out would drop it.
    bool IsMatchPending() const { return m_roster && !m_roster->IsMatchPlaying(); }
    // Leaving the game, quitting or logging out asks first: a match that is
    // not over yet, or a roster that queues without a played match. A
    // context that never started asks nothing.
    bool LeaveDropsMatch() const;
    // The match is over and the statistics' games hold its result: leaving
    // loses nothing of it.
    bool IsMatchRecorded() const;
    // Whole seconds left to take the pending match; 0 without one.
    uint32_t GetMatchSecondsLeft() const { return m_match ? m_match->GetPendingRemainingMs() / 1000 : 0; }
    // The player stands in a roster that has no match yet: joining other
    // players or parties would leave it behind.
    bool IsInRosterWithoutMatch() const { return m_roster && !m_match; }
    const PvpStatAggregate& GetAggregateStats() const { return m_aggregate; }
    const PvpStatDishonor& GetDishonorStats() const { return m_dishonor; }
    const PvpStatDishonorHistoryList& GetStatsList3() const { return m_history; }
    const PvpStatVaraList& GetStatsList5() const { return m_games; }
    const PvpStatLadder& GetLadderStats() const { return m_ladder; }
    const PvpStatProfessionList& GetProfessionStats() const { return m_professions; }
    const PvpStatRatingList& GetRatings() const { return m_ratings; }
    const PvpStatSeasons& GetSeasonStats() const { return m_seasons; }
    const PvpStatDishonorConfig& GetDishonorConfig() const { return m_dishonorConfig; }
    void Advance();
    void RequestStatsDump(uint32_t mask);
    void OnMapLoaded();
    void StartUp();
    // The game connection is up: the service's region is known now, so the
    // game modes and the player's stats are asked for again.
    void OnGameJoined();
    void ShutDown();
    bool IsStartedUp() const { return m_started; }
    uint32_t RequestTeamStats(const StatsKey& team);
    void RequestStats(uint32_t mask);
    void RequestAllStats() { RequestStats(STATS_STORED); }
    void RequestVaraModes();
    void RequestTolmWaitTimes();
    void JoinQueue(const Guid& game);
    void SetQueuePrefs(uint32_t bits);
    // The queue bits sent with 247: the preferences less the modes whose
    // value is above the local character's.
    uint32_t GetEffectiveQueueBits() const;
    uint32_t GetRequestCounter() const { return m_requestCounter; }
    void SetRequestCounter(uint32_t value) { m_requestCounter = value; }
    uint32_t GetDumpMask() const { return m_dumpMask; }

    // ---- The service's replies (on this thread, after the event) ----
    void OnTolmList(const PexSvcMsg99& msg);
    void OnWaitTimes(const PexSvcMsg100& msg);
    void OnVaraModes(const PexSvcMsg101& msg);
    void OnMatchServer(const PexSvcMsg103& msg);
    void OnMatchStart(const PexSvcMsg104& msg);
    void OnStats(const PexSvcMsg106& msg);
    void OnServerNotice(uint64_t value);

    // The "pex" chunk's two stored bits and the queue bits of modes 3 and 4.
    static uint32_t QueueBitsToStored(uint32_t bits);
    static uint32_t StoredToQueueBits(uint32_t stored);

    // For the match, the roster and the tolms.
    TWorldListeners<IContextNotify>& Listeners() { return m_listeners; }
    const PexHooks& Hooks() const;
    bool SendGame(uint32_t bytes, const void* record) const;

private:
    void OnClientJoined(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t role) override;
    void OnClientLeft(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t role) override;
    void OnChannelDeleted(PortalClient::CChannel* channel) override;
    void OnPrefImport(EPrefLocation location, IPackFile* pack) override;
    void OnPrefImportDone(EPrefLocation, uint32_t) override {}
    void OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap* heap) override;
    void OnPrefCharacterData(const void*, uint32_t) override {}

    void TakeChannel(PortalClient::CChannel* channel);
    void DropMatch(bool notify);
    void DropRoster(bool notify);

    uint32_t m_dumpMask = 0;
    PvpStatDishonorConfig m_dishonorConfig;
    TDictionary<uint8_t, VaraModeEntry> m_varaModes;
    PexCliMatch* m_match = nullptr;
    TWorldListeners<IContextNotify> m_listeners;
    uint32_t m_queuePrefs = 0xFFFFFFFF;
    PexCliRoster* m_roster = nullptr;
    PvpStatAggregate m_aggregate;
    PvpStatDishonor m_dishonor;
    uint64_t m_dishonorArrival = 0;
    PvpStatDishonorHistoryList m_history{5};
    PvpStatVaraList m_games{2};
    PvpStatLadder m_ladder;
    PvpStatProfessionList m_professions{3};
    PvpStatRatingList m_ratings{4};
    PvpStatSeasons m_seasons;
    uint32_t m_requestCounter = 0;
    PortalClient::CContext* m_portal = nullptr;
    bool m_started = false;
};

}  // namespace PvpExternalClient

constexpr unsigned PROP_SLOT_PVP_EXTERNAL_CLIENT = 62;
using CPvpExternalClientSlot = TWorldContextSlot<PvpExternalClient::CContext, PROP_SLOT_PVP_EXTERNAL_CLIENT>;
inline PvpExternalClient::CContext* PvpExternalClientContext() { return CPvpExternalClientSlot::Get(); }

void PexCliContextStartup();
