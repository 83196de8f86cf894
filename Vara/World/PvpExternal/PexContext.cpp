// The competitive-play context: statistics, queues, game modes, the match
// and roster channels, the queue preferences and the join requests.

#include "Vara/World/PvpExternal/PexContext.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Time.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/RapidXml/XBuilder.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Mission/MsCliRequest.h"
#include "Vara/World/Pvp/PvpConst.h"
#include "Vara/World/PvpExternal/PexService.h"

namespace PvpExternalClient {

namespace {

bool PexMapAllowsMatchEntry() {
    // A map of type 7 without a PvP type never enters a match's game.
    const void* def = MissionCliGetMapDef();
    // PVP_TYPES is the value a map record gives when it has no PvP type. With no map loaded the
    // answer is false.
    return def && !(MapTypeIs7(MissionMapDefGetType(def)) && MissionMapDefGetPvpType(def) == MissionMap::PVP_TYPES);
}

void PexChatLine(const char* text) {
    TArray<char16_t> wide;
    // The cast through unsigned char keeps a byte of 0x80 or more from being sign-extended: 0xE9
    // becomes 0x00E9, not 0xFFE9. Each byte becomes one character, so multi-byte sequences are not
    // decoded.
    for (const char* c = text; *c; ++c)
        wide.Add(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    wide.Add(u'\0');
    WldChatAddLiteral(WLD_CHAT_CHANNEL_SYSTEM, 0, wide.Data());
}

PexHooks PexDefaultHooks() {
    PexHooks hooks;
    hooks.portal = &PortalClientContextGet;
    hooks.region = &NetVaraClientAccountGetHomeRegion;
    hooks.sendGame = &MissionCliSendRecord;
    // The reply's body goes to the result's OnReply; failures to OnResult.
    hooks.sendService = [](CInetMsgOut* msg, IPortalCliResultNotify* result) {
        PortalCliSendTransactionEx(msg, PORTAL_CLI_REPLY_ANY, result,
                                   [](IPortalCliResultNotify* to, CInetMsg* reply, const IXmlNode* body) {
                                       to->OnReply(reply, body);
                                   });
    };
    hooks.isPvpMap = &MissionIsCurrentMapPvp;
    hooks.isOtherModeMap = &MissionIsCurrentMapOtherMode;
    hooks.mapAllowsMatchEntry = &PexMapAllowsMatchEntry;
    hooks.inVara = [] { return NetVaraClientGetVaraConn() != nullptr; };
    // The PvP game does not name its match yet: no match is being played.
    hooks.varaMatchId = [] { return Guid{}; };
    hooks.canLeaveVara = [] { return true; };
    // The character model keeps no PvP value: no mode is held back.
    hooks.localPvpValue = [] { return 0xFFFFFFFFu; };
    hooks.requestPvpMap = &MissionCliSend301;
    hooks.fileTimeUtc = &TimeGetFileTimeUtc;
    hooks.ms = &TimeGetMs;
    hooks.chatLine = &PexChatLine;
    hooks.prefs = &PrefContextGet;
    return hooks;
}

// Built on first use, so a call during static initialization already finds the defaults in place.
PexHooks& PexHooksStore() {
    static PexHooks s_hooks = PexDefaultHooks();
    return s_hooks;
}

template <class F>
void PexFill(F* to, F from) {
    if (from)
        *to = from;
}

}  // namespace

// The merge starts from the defaults, not from the hooks in force: a hook left null returns to its
// default even if an earlier call had replaced it. The context looks its hooks up at each use,
// except the portal, which it keeps from StartUp to ShutDown.
void PexSetHooks(const PexHooks& hooks) {
    PexHooks merged = PexDefaultHooks();
    PexFill(&merged.portal, hooks.portal);
    PexFill(&merged.region, hooks.region);
    PexFill(&merged.sendGame, hooks.sendGame);
    PexFill(&merged.sendService, hooks.sendService);
    PexFill(&merged.isPvpMap, hooks.isPvpMap);
    PexFill(&merged.isOtherModeMap, hooks.isOtherModeMap);
    PexFill(&merged.mapAllowsMatchEntry, hooks.mapAllowsMatchEntry);
    PexFill(&merged.inVara, hooks.inVara);
    PexFill(&merged.varaMatchId, hooks.varaMatchId);
    PexFill(&merged.canLeaveVara, hooks.canLeaveVara);
    PexFill(&merged.localPvpValue, hooks.localPvpValue);
    PexFill(&merged.requestPvpMap, hooks.requestPvpMap);
    PexFill(&merged.fileTimeUtc, hooks.fileTimeUtc);
    PexFill(&merged.ms, hooks.ms);
    PexFill(&merged.chatLine, hooks.chatLine);
    PexFill(&merged.prefs, hooks.prefs);
    PexHooksStore() = merged;
}

const PexHooks& PexGetHooks() { return PexHooksStore(); }

// OnStats uses this to tell a team's reply from the account's own, so an id without a number, or a
// number without an id, counts as the account's own.
bool StatsKey::IsGuildTeam() const { return !GuidIsZero(id) && number != 0; }

// ---- Tolms ----

PexTolm::PexTolm(CContext* context, const Guid& id) : m_context(context) { m_info.id = id; }

bool PexTolm::HasUniqueMap(const Guid& map) const {
    for (const Guid& id : m_info.uniqueMaps)
        if (std::memcmp(&id, &map, sizeof id) == 0)
            return true;
    return false;
}

TextCoded PexTolm::GetTypeText() const { return PvpQuadText(m_info.ratingType); }

// Null for an index past the end, without loaded content, for an unknown Guid and for a record
// that is not a map. Callers that walk the maps must therefore not take null as the end of the
// list.
const void* PexTolm::GetMap(unsigned index) const {
    if (index >= m_info.maps.Count())
        return nullptr;
    const Content::CContext* content = ContentContext();
    const void* record = content ? content->FindByGuid(m_info.maps[index]) : nullptr;
    if (!record)
        return nullptr;
    uint32_t type;
    // Copied out because the record is raw bytes with no promised alignment for a direct read.
    std::memcpy(&type, static_cast<const uint8_t*>(record) + ContentSchema::RECORD_TYPE, sizeof type);
    return type == Content::CONTENT_TYPE_MAP ? record : nullptr;
}

// Replaces the whole description, so the lists are cleared before they are filled and a repeated
// reply does not double them. The wait times and a pending join are left alone, as they do not
// come from this record.
void PexTolm::SetInfo(const PexSvcQueueEntry& entry) {
    m_info.id = Guid{entry.id};
    std::memcpy(m_info.timeouts, entry.timeouts, sizeof m_info.timeouts);
    m_info.flags = entry.flags;
    m_info.ladderType = entry.ladderType;
    m_info.maps.Clear();
    // A count with a null array is read as an empty list.
    for (unsigned i = 0; i < entry.mapCount && entry.maps; ++i)
        m_info.maps.Add(Guid{entry.maps[i].id});
    m_info.maxGames = entry.maxGames;
    m_info.maxRoster = entry.maxRoster;
    m_info.minPlayers = entry.minPlayers;
    m_info.minRank = entry.minRank;
    m_info.ratingType = entry.ratingType;
    m_info.rotationType = entry.rotationType;
    m_info.teamSize = entry.teamSize;
    m_info.uniqueMaps.Clear();
    for (unsigned i = 0; i < entry.uniqueMapCount && entry.uniqueMaps; ++i)
        m_info.uniqueMaps.Add(Guid{entry.uniqueMaps[i].id});
}

// The largest value that still converts is 4294967 seconds (4294967000 ms); from 4294968 on the
// result is 0xFFFFFFFF.
void PexTolm::SetWaitTimes(uint32_t averageSeconds, uint32_t minSeconds, uint32_t maxSeconds) {
    // Seconds to milliseconds, saturating.
    const auto ms = [](uint32_t seconds) { return seconds > 0xFFFFFFFFu / 1000 ? 0xFFFFFFFFu : seconds * 1000; };
    m_waitAverageMs = ms(averageSeconds);
    m_waitMinMs = ms(minSeconds);
    m_waitMaxMs = ms(maxSeconds);
}

void PexTolm::RequestWaitTimes() { PexSvcRequestWaitTimes(m_info.id); }

// Does nothing while a roster is held. On a PvP map the join goes out at once; elsewhere it is
// marked as pending and a PvP map is requested, and OnMapLoaded sends it through SendPendingJoin
// after the change.
void PexTolm::Join(const GuildTeamId* team) {
    if (m_context->GetRoster())
        return;
    // Stored on both paths, because SendJoin takes the team from here and not from a parameter.
    m_pendingTeam = team ? *team : GuildTeamId{};
    const PexHooks& hooks = m_context->Hooks();
    if (hooks.isPvpMap()) {
        SendJoin();
    } else if (hooks.canLeaveVara()) {
        // Marked before the map is requested, so the join is already waiting when the new map
        // loads.
        m_pendingFlags |= 1;
        hooks.requestPvpMap();
    }
}

// The queue bits are worked out at the time of sending, so preferences changed during a map load
// still count. Clearing the pending state afterwards keeps the next map load from sending the join
// again.
void PexTolm::SendJoin() {
    PexSendJoinQueue(m_info.id, m_pendingTeam.guild, m_context->GetEffectiveQueueBits(), m_pendingTeam.teamNumber);
    m_pendingFlags = 0;
    m_pendingTeam = {};
}

// If the loaded map is not a PvP map the flag stays set, and the join waits for a later one.
void PexTolm::SendPendingJoin() {
    if ((m_pendingFlags & 1) && m_context->Hooks().isPvpMap())
        SendJoin();
}

// Acts only when the held roster belongs to this queue, which its arena Guid tells.
void PexTolm::CreateRosterSession() {
    PexCliRoster* roster = m_context->GetRoster();
    if (roster && std::memcmp(&roster->arena, &m_info.id, sizeof(Guid)) == 0)
        roster->CreateSession();
}

PexContext::~PexContext() { DestroyTolms(); }

// Start with a cursor of 0 and call until null. The cursor is a plain index, so the list must not
// be rebuilt during the walk.
PexTolm* PexContext::NextTolm(uint32_t* cursor) const {
    ASSERTMSG(cursor, "enumIndex");
    if (!cursor || *cursor >= m_tolms.Count())
        return nullptr;
    return m_tolms[(*cursor)++];
}

PexTolm* PexContext::FindTolm(const Guid& id) const {
    for (PexTolm* tolm : m_tolms)
        if (std::memcmp(&tolm->GetId(), &id, sizeof id) == 0)
            return tolm;
    return nullptr;
}

// Takes ownership: DestroyTolms frees it. The assert reports a pointer added twice, which would
// otherwise be freed twice.
void PexContext::AddTolm(PexTolm* tolm) {
    for (PexTolm* held : m_tolms)
        ASSERTMSG(held != tolm, "m_tolms.IndexOf(tolm) >= m_tolms.Count()");
    m_tolms.Add(tolm);
}

// Pointers handed out by FindTolm and NextTolm are dead after this.
void PexContext::DestroyTolms() {
    for (PexTolm* tolm : m_tolms)
        MemDelete(tolm);
    m_tolms.Clear();
}

// ---- The context ----

CContext::CContext() = default;

CContext::~CContext() {
    if (m_started)
        ShutDown();
    // After ShutDown both pointers are already null and these two calls do nothing.
    DropMatch(true);
    DropRoster(true);
}

const PexHooks& CContext::Hooks() const { return PexGetHooks(); }

bool CContext::SendGame(uint32_t bytes, const void* record) const { return Hooks().sendGame(bytes, record); }

void CContext::AddContextNotify(IContextNotify* notify) {
    if (!m_listeners.IsRegistered(notify))
        m_listeners.Add(notify);
}

void CContext::RemoveContextNotify(IContextNotify* notify) {
    if (m_listeners.IsRegistered(notify))
        m_listeners.Remove(notify);
}

// True while a match is held that is neither done nor canceled, or while one is pending. A context
// that is not started has nothing to lose.
bool CContext::LeaveDropsMatch() const {
    if (!m_started)
        return false;
    const bool matchOpen =
        m_match && m_match->State != PVP_MATCH_STATE_DONE && m_match->State != PVP_MATCH_STATE_CANCELED;
    return matchOpen || IsMatchPending();
}

// Tells whether the match now held already appears in the account's game statistics. A match whose
// id is still zero is never looked up.
bool CContext::IsMatchRecorded() const {
    if (!m_match || GuidIsZero(m_match->Id))
        return false;
    for (const PvpStatVara& game : m_games)
        if (GuidEqual(game.VaraId, m_match->Id))
            return true;
    return false;
}

// The clock counts 100 ns ticks, 10000 to the millisecond: a timeout of 60000 ms ends 600000000
// ticks after its arrival. Returns 0 when there is no timeout or none has arrived.
uint32_t CContext::GetDishonorRemainingMs() const {
    const uint64_t duration = m_dishonor.TimeoutDuration;
    if (!m_dishonorArrival || !duration)
        return 0;
    // The end saturates: a duration past the clock's range never ends.
    const uint64_t ticks = duration > (~0ull - m_dishonorArrival) / 10000 ? ~0ull - m_dishonorArrival : duration * 10000;
    const uint64_t end = m_dishonorArrival + ticks;
    const uint64_t now = Hooks().fileTimeUtc();
    if (now >= end)
        return 0;
    // Rounded down, so less than one millisecond left already reads as 0 and Advance treats the
    // timeout as over.
    const uint64_t remaining = (end - now) / 10000;
    return remaining > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(remaining);
}

// Works out what the reason would cost by adding it to a copy, so the account's own record stays
// as it is. Returns -1 when the added entry has no stacks, else the resulting timeout, capped at
// 0x7FFFFFFF to fit the signed result.
int32_t CContext::GetDishonorPenalty(uint32_t reason) const {
    PvpStatDishonor copy = m_dishonor;
    PvpStatDishonorHistory entry;
    copy.Add(&entry, m_dishonorConfig, Guid{}, reason, Hooks().fileTimeUtc());
    if (!entry.Stacks)
        return -1;
    return copy.TimeoutDuration > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(copy.TimeoutDuration);
}

uint32_t CContext::GetVaraMode(uint32_t mode) const {
    // The table's key is one byte, so without this check mode 257 would be cut to 1 and return
    // that mode's value.
    if (mode > 255)
        return 0;
    const VaraModeEntry* entry = m_varaModes.Get(static_cast<uint8_t>(mode));
    return entry ? entry->value : 0;
}

// Drops each mode whose value is above the local one: a mode of value 20 loses its bit for a local
// value of 10. A mode the service has not named reads as 0 and is never dropped. The stored
// preferences do not change, so a mode comes back once the local value reaches it.
uint32_t CContext::GetEffectiveQueueBits() const {
    uint32_t bits = m_queuePrefs;
    const uint32_t value = Hooks().localPvpValue();
    for (uint32_t mode = 1; mode <= PVP_VARA_MODES; ++mode)
        if (GetVaraMode(mode) > value)
            bits &= ~PvpVaraModeToMask(mode);
    return bits;
}

// Meant to be called repeatedly; it acts once per timeout, when the remaining time reaches 0.
void CContext::Advance() {
    if (m_dishonor.TimeoutDuration && GetDishonorRemainingMs() == 0) {
        // Cleared before the listeners hear of it, so they find no timeout left and the next call
        // does not report the same end again. The request then fetches the service's current
        // record.
        m_dishonor.TimeoutDuration = 0;
        m_listeners.Notify(&IContextNotify::DishonorExpired);
        RequestStats(STATS_DISHONOR);
    }
}

// A mask of 0 asks for everything. Kinds still awaited from an earlier dump stay in the mask and
// are requested again; OnStats removes them as they arrive and prints the text.
void CContext::RequestStatsDump(uint32_t mask) {
    m_dumpMask |= mask ? mask : STATS_ALL;
    RequestStats(m_dumpMask);
}

// Resumes what had to wait for a map: the match's entry into its game, the roster's watch and the
// joins that Join left pending.
void CContext::OnMapLoaded() {
    const PexHooks& hooks = Hooks();
    if (hooks.isOtherModeMap())
        RequestStats(STATS_HISTORY);
    if (m_match)
        m_match->EnterVara();
    if (m_roster)
        m_roster->RetryWatch();
    for (PexTolm* tolm : m_tolms)
        tolm->SendPendingJoin();
}

// Does nothing when already started. The handler is registered before the first requests, so their
// replies have somewhere to go.
void CContext::StartUp() {
    if (m_started)
        return;
    m_started = true;
    // Kept in a member so that ShutDown unregisters from the same portal even if the hook has been
    // replaced meanwhile.
    m_portal = Hooks().portal();
    if (m_portal)
        m_portal->RegisterChannelNotify(this);
    if (CPrefContext* prefs = Hooks().prefs())
        prefs->AddNotify(this);
    PexSvcRegisterHandler();
    RequestVaraModes();
    RequestAllStats();
    // Channels joined before the registration bring no join call of their own, so those already
    // open are taken here.
    PortalClient::CUser* client = m_portal ? m_portal->GetClientUser() : nullptr;
    for (unsigned i = 0; client && i < client->ChannelCount(); ++i)
        TakeChannel(client->ChannelAt(i).channel);
}

void CContext::OnGameJoined() {
    if (!m_started)
        return;
    RequestVaraModes();
    RequestAllStats();
}

// The reverse of StartUp. The match and the roster go without telling the listeners. The
// statistics, the mode values and the queue preferences are kept, and StartUp asks for the first
// two again.
void CContext::ShutDown() {
    if (!m_started)
        return;
    m_started = false;
    if (m_portal)
        m_portal->UnregisterChannelNotify(this);
    if (CPrefContext* prefs = Hooks().prefs())
        prefs->RemoveNotify(this);
    PexSvcUnregisterHandler();
    DropMatch(false);
    DropRoster(false);
    DestroyTolms();
    // With no portal TakeChannel refuses every channel, so nothing new is taken until the next
    // StartUp.
    m_portal = nullptr;
}

// The counter skips 0 when it wraps: after 0xFFFFFFFF comes 1. The number is not part of the
// request; listeners recognize the answer by the StatsKey passed to TeamStatsReceived.
uint32_t CContext::RequestTeamStats(const StatsKey& team) {
    m_requestCounter = m_requestCounter == 0xFFFFFFFFu ? 1 : m_requestCounter + 1;
    PexSvcRequestStats(STATS_TEAM, &team);
    return m_requestCounter;
}

void CContext::RequestStats(uint32_t mask) { PexSvcRequestStats(mask, nullptr); }

void CContext::RequestVaraModes() { PexSvcRequestVaraModes(); }

void CContext::RequestTolmWaitTimes() {
    for (PexTolm* tolm : m_tolms)
        tolm->RequestWaitTimes();
}

// Joins without a guild team, so the join Guid and value are zero. Unlike PexTolm::Join it sends
// at once, whatever the map or roster.
void CContext::JoinQueue(const Guid& game) { PexSendJoinQueue(game, Guid{}, GetEffectiveQueueBits(), 0); }

// Only marks the account preferences as changed; the value is written when OnPrefExport is called.
void CContext::SetQueuePrefs(uint32_t bits) {
    m_queuePrefs = bits;
    if (CPrefContext* prefs = Hooks().prefs())
        prefs->SetDirty(PREF_LOCATION_ACCOUNT, 0);
}

// The stored form has its own fixed bits, apart from the mode masks: 0x2 for conquest and 0x4 for
// stronghold, so both together are stored as 0x6. Bits of other modes are not saved.
uint32_t CContext::QueueBitsToStored(uint32_t bits) {
    return (bits & PvpVaraModeToMask(PVP_VARA_MODE_CONQUEST) ? 0x2u : 0u) |
           (bits & PvpVaraModeToMask(PVP_VARA_MODE_STRONGHOLD) ? 0x4u : 0u);
}

// The inverse of QueueBitsToStored; stored bits other than 0x2 and 0x4 are ignored. A change to
// one of the two functions must be made in both.
uint32_t CContext::StoredToQueueBits(uint32_t stored) {
    return (stored & 0x2u ? PvpVaraModeToMask(PVP_VARA_MODE_CONQUEST) : 0u) |
           (stored & 0x4u ? PvpVaraModeToMask(PVP_VARA_MODE_STRONGHOLD) : 0u);
}

void CContext::OnPrefImport(EPrefLocation location, IPackFile* pack) {
    if (location != PREF_LOCATION_ACCOUNT || !pack)
        return;
    uint32_t bytes = 0;
    const void* chunk = pack->LockChunk(PREF_CHUNK_PVP_EXTERNAL, PREF_PVP_EXTERNAL_VERSION, &bytes);
    // Without the chunk the current preferences stay as they are.
    if (!chunk)
        return;
    // A longer chunk is accepted and only its known beginning is read. A short one is reported and
    // leaves the preferences alone, but must still be unlocked below.
    if (DATA_CHECK_OK(bytes >= sizeof(PrefPackPvpExternal), "pex chunk: %u bytes", bytes)) {
        PrefPackPvpExternal record;
        std::memcpy(&record, chunk, sizeof record);
        m_queuePrefs = StoredToQueueBits(record.queuePrefs);
    }
    pack->UnlockChunk(PREF_CHUNK_PVP_EXTERNAL);
}

void CContext::OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap*) {
    if (location != PREF_LOCATION_ACCOUNT || !writer)
        return;
    const PrefPackPvpExternal record = {QueueBitsToStored(m_queuePrefs)};
    writer->WriteChunk(PREF_CHUNK_PVP_EXTERNAL, PREF_PVP_EXTERNAL_VERSION, PREF_PACK_PVP_EXTERNAL_V0, &record);
}

// ---- Channels ----

void CContext::TakeChannel(PortalClient::CChannel* channel) {
    if (!channel || !m_portal)
        return;
    // One match and one roster are held at a time: a further channel of a type already held is
    // ignored until the first one is dropped.
    if (channel->GetType() == PORTAL_CHANNEL_TYPE_MATCH && !m_match) {
        // The member is set before the listeners are told, so they can already reach the new match
        // through the context.
        m_match = MemNew<PexCliMatch>(WldMemCategory(), this, m_portal, channel);
        m_listeners.Notify(&IContextNotify::MatchCreated, m_match);
    } else if (channel->GetType() == PORTAL_CHANNEL_TYPE_ROSTER && !m_roster) {
        m_roster = MemNew<PexCliRoster>(WldMemCategory(), this, m_portal, channel);
        m_listeners.Notify(&IContextNotify::RosterCreated, m_roster);
    }
}

// The member is cleared first, so a listener that asks the context finds no match and a nested
// call returns at once. The object itself lives until the notification is over; listeners must not
// keep the pointer.
void CContext::DropMatch(bool notify) {
    PexCliMatch* match = m_match;
    if (!match)
        return;
    m_match = nullptr;
    if (notify)
        m_listeners.Notify(&IContextNotify::MatchRemoved, match);
    MemDelete(match);
}

// Same order as DropMatch, for the same reasons.
void CContext::DropRoster(bool notify) {
    PexCliRoster* roster = m_roster;
    if (!roster)
        return;
    m_roster = nullptr;
    if (notify)
        m_listeners.Notify(&IContextNotify::RosterRemoved, roster);
    MemDelete(roster);
}

void CContext::OnClientJoined(PortalClient::CChannel* channel, PortalClient::CUser*, uint32_t) { TakeChannel(channel); }

// Channels are compared by address, and leaving one that is neither the match's nor the roster's
// changes nothing.
void CContext::OnClientLeft(PortalClient::CChannel* channel, PortalClient::CUser*, uint32_t) {
    if (m_match && channel == m_match->GetChannel())
        DropMatch(true);
    else if (m_roster && channel == m_roster->GetChannel())
        DropRoster(true);
}

// A deleted channel counts as left. OnClientLeft uses neither the user nor the reason, so null and
// 0 will do.
void CContext::OnChannelDeleted(PortalClient::CChannel* channel) { OnClientLeft(channel, nullptr, 0); }

// ---- The service's replies ----

void CContext::OnTolmList(const PexSvcMsg99& msg) {
    if (msg.status.code)
        return;
    // Known queues are updated in place, so pointers to them stay valid, and a queue missing from
    // the reply is kept.
    for (unsigned i = 0; i < msg.count && msg.entries; ++i) {
        const PexSvcQueueEntry& entry = msg.entries[i];
        // The records are packed: their Guids are read as copies, never bound in place.
        const Guid id = entry.id;
        PexTolm* tolm = FindTolm(id);
        if (!tolm) {
            // The constructor already sets the id, which is all the wait time request needs;
            // SetInfo fills in the rest below.
            tolm = MemNew<PexTolm>(WldMemCategory(), this, id);
            tolm->RequestWaitTimes();
            AddTolm(tolm);
        }
        tolm->SetInfo(entry);
    }
    m_listeners.Notify(&IContextNotify::TolmsChanged);
}

void CContext::OnWaitTimes(const PexSvcMsg100& msg) {
    if (msg.status.code)
        return;
    // Times for a queue that is not held are ignored. The reply is in seconds, which SetWaitTimes
    // converts.
    if (PexTolm* tolm = FindTolm(Guid{msg.id}))
        tolm->SetWaitTimes(msg.waitAverage, msg.waitMin, msg.waitMax);
}

void CContext::OnVaraModes(const PexSvcMsg101& msg) {
    if (msg.status.code)
        return;
    // The table is not cleared first, so a mode the reply leaves out keeps its last value.
    for (unsigned i = 0; i < msg.count && msg.entries; ++i)
        m_varaModes.Add(msg.entries[i].mode, VaraModeEntry{msg.entries[i].value, msg.entries[i].mode});
    m_listeners.Notify(&IContextNotify::VaraModesChanged);
}

void CContext::OnMatchServer(const PexSvcMsg103& msg) {
    // A reply about another match (one that was left meanwhile) is dropped.
    if (!m_match || !DATA_CHECK_OK(std::memcmp(&msg.match, &m_match->GetId(), sizeof(Guid)) == 0,
                                   "pvp service: a match server reply of another match"))
        return;
    m_match->OnServerReply(Guid{msg.server});
}

void CContext::OnMatchStart(const PexSvcMsg104& msg) {
    // A start reply for another match is ignored without a data-check line, unlike in
    // OnMatchServer.
    if (m_match && std::memcmp(&msg.match, &m_match->GetId(), sizeof(Guid)) == 0)
        m_match->OnStartReply(msg);
}

void CContext::OnServerNotice(uint64_t value) {
    // Only the low 16 bits decide, but listeners get the whole value: 0x10000 is dropped and
    // 0x10001 is passed on.
    if (value & 0xFFFF)
        m_listeners.Notify(&IContextNotify::ServerNotice, value);
}

namespace {

// Brings one held record up to date. A part that is present replaces it, a part that was requested
// but is absent resets it to empty, and a part that was not requested leaves it alone.
template <class T, class M, class F>
void PexTake(T* held, const M* part, bool requested, F fromMsg) {
    if (part) {
        // Read into a temporary first, so a part that fails to convert leaves the held record
        // whole.
        T record;
        if (fromMsg(&record, *part))
            *held = std::move(record);
    } else if (requested) {
        *held = T();
    }
}

// Seasons are kept in a table that is filled in place.
void PexTakeSeasons(PvpStatSeasons* held, const PvpStatListMsg<PvpStatSeasonMsg>* part, bool requested) {
    // Because the table is filled in place, a failed read may leave it half filled. It is
    // therefore cleared, where PexTake would keep the old record.
    if (part ? !held->FromMsg(*part) : requested)
        held->seasons.Clear();
}

}  // namespace

// A failed reply changes nothing and notifies nobody. A guild team's reply is handed to the
// listeners and not kept; any other updates the account's own records.
void CContext::OnStats(const PexSvcMsg106& msg) {
    if (msg.status.code)
        return;
    const StatsKey key = {msg.key, msg.keyNumber};
    const auto record = [](auto* out, const auto& part) { return out->FromMsg(part); };
    if (key.IsGuildTeam()) {
        // Starts empty and lives only for the notification, so listeners must copy what they need.
        // Nothing has to be reset for an absent part, hence false for requested.
        TeamStats team;
        PexTake(&team.aggregate, msg.aggregate, false, record);
        PexTake(&team.games, msg.games, false, &PvpStatVaraListFromMsg);
        PexTake(&team.ratings, msg.ratings, false, &PvpStatRatingListFromMsg);
        PexTakeSeasons(&team.seasons, msg.seasons, false);
        m_listeners.Notify(&IContextNotify::TeamStatsReceived, key, team);
        return;
    }
    const uint32_t mask = msg.mask;
    PexTake(&m_aggregate, msg.aggregate, mask & STATS_AGGREGATE, record);
    PexTake(&m_dishonor, msg.dishonor, mask & STATS_DISHONOR, record);
    // The record gives a duration, not an end, so its arrival is noted as the start from which
    // GetDishonorRemainingMs counts.
    if (msg.dishonor)
        m_dishonorArrival = Hooks().fileTimeUtc();
    PexTake(&m_dishonorConfig, msg.dishonorConfig, mask & STATS_DISHONOR_CONFIG, record);
    PexTake(&m_history, msg.history, mask & STATS_HISTORY, &PvpStatDishonorHistoryFromMsg);
    PexTake(&m_games, msg.games, mask & STATS_GAMES, &PvpStatVaraListFromMsg);
    PexTake(&m_ladder, msg.ladder, mask & STATS_LADDER, record);
    PexTake(&m_professions, msg.professions, mask & STATS_PROFESSIONS, &PvpStatProfessionListFromMsg);
    PexTake(&m_ratings, msg.ratings, mask & STATS_RATINGS, &PvpStatRatingListFromMsg);
    PexTakeSeasons(&m_seasons, msg.seasons, mask & STATS_SEASON);
    // Runs after the records were updated, so the text shows the new values. It covers the kinds
    // in this reply's mask; a dump answered by several replies gives a chat line for each.
    if (m_dumpMask) {
        m_dumpMask &= ~mask;
        TArray<uint8_t> text;
        CXBuilderArray out(&text);
        out.BeginElement("PvpStats");
        // Writes one element for a kind in the reply's mask and nothing for the others. The
        // history and the games give only their count, which keeps the chat line short.
        const auto kind = [&](uint32_t bit, const char* name, auto write) {
            if (!(mask & bit))
                return;
            out.BeginElement(name);
            write();
            out.EndElement();
        };
        kind(STATS_AGGREGATE, "m_statsAggregate", [&] { m_aggregate.Write(&out); });
        kind(STATS_DISHONOR, "m_statsDishonor", [&] { m_dishonor.Write(&out); });
        kind(STATS_HISTORY, "m_statsHistory", [&] { out.ElementInt("Count", static_cast<int>(m_history.Count())); });
        kind(STATS_DISHONOR_CONFIG, "m_dishonorConfig", [&] { m_dishonorConfig.Write(&out); });
        kind(STATS_GAMES, "m_statsGames", [&] { out.ElementInt("Count", static_cast<int>(m_games.Count())); });
        kind(STATS_LADDER, "m_statsLadder", [&] { m_ladder.Write(&out); });
        kind(STATS_PROFESSIONS, "m_statsProfessions", [&] { PvpStatProfessionWriteList(m_professions, &out); });
        kind(STATS_RATINGS, "m_statsRatings", [&] { PvpStatRatingWriteList(m_ratings, &out, true); });
        kind(STATS_SEASON, "m_statsSeason", [&] { m_seasons.Write(&out); });
        out.EndElement();
        out.Finish();
        // The builder's output is a plain byte array, and the chat hook reads up to a terminating
        // zero.
        text.Add('\0');
        Hooks().chatLine(reinterpret_cast<const char*>(text.Data()));
    }
    m_listeners.Notify(&IContextNotify::OwnStatsChanged);
}

}  // namespace PvpExternalClient

// Has to run before the first service reply is read, because the conversions depend on the token
// tables set up here.
void PexCliContextStartup() {
    CPvpExternalClientSlot::Register();
    // The PvP records' token tables (states, types, ladders) that the
    // service's replies and the match and roster values are read with.
    PvpRosterStartup();
}
