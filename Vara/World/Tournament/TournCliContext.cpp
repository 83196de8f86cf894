// The custom-server context: the catalog of searches, the known servers and
// their lists, the settings change in flight and the info poll.

#include "Vara/World/Tournament/TournCliContext.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Event/Evt.h"
#include "Engine/Text/TextApi.h"
#include "Protocols/TrnSrch/TrnSrch.h"
#include "Vara/Const/ConstTime.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Pvp/PvpConst.h"
#include "Vara/World/Tournament/TournCliMsg.h"

namespace TournamentClient {

namespace {

// Copies the id's raw bytes into four words for GuidLess. Going through memcpy avoids reading a
// Guid through a uint32_t pointer.
void TournWords(const Guid& id, uint32_t (&out)[4]) { std::memcpy(out, &id, sizeof out); }

// A null text becomes an empty string, which lets the record readers pass their text pointers
// straight in.
std::u16string TournText(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// The search answers of the thread's portal glue.
void TournSearchNetEvent(EvtArgs& args, const void* data) {
    // Anything shorter than the header is dropped before it is read; this also keeps the payload
    // subtraction below from wrapping.
    if (args.bytes < sizeof(EventNet))
        return;
    // Copied out because data is an untyped pointer and its alignment is not known.
    EventNet header;
    std::memcpy(&header, data, sizeof header);
    if (header.subType < TOURN_EVENT_SEARCH_BEGIN || header.subType > TOURN_EVENT_SEARCH_END)
        return;
    const uint32_t payload = args.bytes - static_cast<uint32_t>(sizeof header);
    // The payload length handed on is the smaller of what the header claims and what arrived: a
    // header claiming 500 bytes with 120 behind it yields 120.
    if (CContext* context = TournamentClientContext())
        context->OnSearchEvent(header.subType, static_cast<const uint8_t*>(data) + sizeof header,
                               header.dataBytes < payload ? header.dataBytes : payload);
}

// A stored charge time in minutes for the reminder: unknown (too large, or
// the all-ones word) counts as none left.
uint32_t TournReminderSeconds(uint64_t minutes) {
    // Testing the high word first lets the all-ones test look at the low 32 bits alone.
    if ((minutes >> 32) != 0 || static_cast<uint32_t>(minutes) == 0xFFFFFFFFu)
        return 0;
    // Multiplied in 64 bits and then capped: 90 minutes give 5400 seconds, and from 71582789
    // minutes on the result stays at UINT32_MAX.
    const uint64_t seconds = minutes * 60;
    return seconds > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(seconds);
}

// ApplySettings asks this before it changes or sends anything. Each number must fit one byte,
// except the score limit, which may use two; text lengths count UTF-16 units, not visible
// characters.
bool TournFitsSettings(const Settings& s) {
    const Numbers& n = s.numbers;
    return s.maps.size() <= TOURN_SETTINGS_MAPS_MAX && s.description.size() <= TOURN_TEXT_CHARS &&
           s.name.size() <= TOURN_TEXT_CHARS && s.password.size() <= TOURN_PASSWORD_CHARS && n.minPlayers <= 0xFF &&
           n.reservedSlots <= 0xFF && n.respawnTime <= 0xFF && n.respawnType <= 0xFF && n.scoreLimit <= 0xFFFF &&
           n.teamSize <= 0xFF && n.timeLimit <= 0xFF;
}

// The values a settings change carries, from a server or into one.
void TournCopySettings(const CServer& from, CServer* to) {
    // Only the editable values are copied. Charge time, state, owner and the four lists stay as
    // they are, so rolling back a refused change does not undo list or charge messages that came
    // in meanwhile.
    to->description = from.description;
    to->name = from.name;
    to->flags = from.flags;
    to->maps = from.maps;
    to->numbers = from.numbers;
}

PortalClient::CContext* TournPortal() { return PortalClientContextGet(); }

}  // namespace

// Compares the words as numbers, the first word deciding before the later ones. The maps, the
// watched set and the sorted lists all rely on this one order, so a change here must hold for
// every one of them.
bool GuidLess::operator()(const Guid& a, const Guid& b) const {
    uint32_t x[4], y[4];
    TournWords(a, x);
    TournWords(b, y);
    return std::lexicographical_compare(x, x + 4, y, y + 4);
}

// The pointer leads into the server's vector, so it is good only until that list next gains or
// loses an entry.
const ListEntry* CServer::FindListEntry(uint32_t list, const Guid& id) const {
    if (list >= TOURN_LISTS)
        return nullptr;
    const std::vector<ListEntry>& entries = lists[list];
    const auto at = std::lower_bound(entries.begin(), entries.end(), id,
                                     [](const ListEntry& e, const Guid& key) { return GuidLess()(e.id, key); });
    // lower_bound stops at the first id that is not smaller, which may be a larger one. With 10,
    // 20 and 30 listed, a search for 25 stops at 30, and since 25 is less than 30 the answer is
    // null.
    return at != entries.end() && !GuidLess()(id, at->id) ? &*at : nullptr;
}

namespace {

// Inserts in id order; false when the id is listed already.
bool TournInsertEntry(std::vector<ListEntry>* entries, const Guid& id, uint64_t time) {
    const auto at = std::lower_bound(entries->begin(), entries->end(), id,
                                     [](const ListEntry& e, const Guid& key) { return GuidLess()(e.id, key); });
    // Neither id being less than the other means they are equal; the existing entry then keeps its
    // time.
    if (at != entries->end() && !GuidLess()(id, at->id))
        return false;
    // Inserting at the found position keeps the vector sorted, which the binary searches here and
    // in FindListEntry depend on.
    entries->insert(at, ListEntry{id, time});
    return true;
}

// Returns whether an entry was removed, so that callers notify listeners only of real changes.
bool TournEraseEntry(std::vector<ListEntry>* entries, const Guid& id) {
    const auto at = std::lower_bound(entries->begin(), entries->end(), id,
                                     [](const ListEntry& e, const Guid& key) { return GuidLess()(e.id, key); });
    if (at == entries->end() || GuidLess()(id, at->id))
        return false;
    entries->erase(at);
    return true;
}

}  // namespace

CContext::CContext() = default;

CContext::~CContext() {
    // Told first, while the members still exist, so a listener may still read the context.
    m_listeners.Notify(&ITournamentContextNotify::ContextDestroying);
    if (m_netHandler)
        EvtUnregisterHandler(EVENT_NET, &TournSearchNetEvent);
}

// May be called again without a second registration: m_netHandler remembers that the handler is in
// place. The handler goes in before the first request so that its answer finds a receiver.
void CContext::Init() {
    if (!m_netHandler) {
        EvtRegisterHandler(EVENT_NET, &TournSearchNetEvent, 0);
        m_netHandler = true;
    }
    RequestMyServers();
}

// The catalog and the known servers are kept. Zeroing the pending id ends the settings change, so
// an answer that comes later is ignored by OnSettingsResult.
void CContext::Shutdown() {
    m_watchedServers.clear();
    m_pendingServerUpdate.serverId = {};
    m_pollCount = 0;
    Clear();
    if (m_netHandler) {
        EvtUnregisterHandler(EVENT_NET, &TournSearchNetEvent);
        m_netHandler = false;
    }
}

void CContext::StartTimer(uint32_t key, uint32_t delayMs) {
    // The timers run on the agent world's clock; a thread without one has
    // no poll.
    if (AgentWorldGet())
        Add(key, delayMs, nullptr);
}

void CContext::OnTimer(uint32_t key, ICallback*) {
    if (key == TIMER_INFO_POLL) {
        // The guard keeps the unsigned count from wrapping when a tick comes with no polls left.
        if (m_pollCount)
            --m_pollCount;
        // The count is lowered before it is tested, so the 10 set after a rental allows at most
        // nine further requests from here: the tick that brings it to 0 asks for nothing.
        if (!m_watchedServers.empty() && m_pollCount)
            RequestMyServers();
    } else if (key == TIMER_SETTINGS_REPLY) {
        // Reports the state anew once the reply time is over. If the server has not answered yet,
        // the change is still pending and the state told is 0.
        m_listeners.Notify(&ITournamentContextNotify::SettingsState, uint32_t{CanApplySettings()});
    }
}

// ---- Lists ----

bool CContext::AddToList(uint32_t list, const Guid& server, const Guid& id) {
    // Only a request goes out here. The local list changes when the server's message reaches
    // OnListAdded, so a refused add leaves nothing to undo.
    const CServer* known = FindServer(server);
    if (!known || known->lists[list].size() >= TOURN_LIST_ENTRIES_MAX)
        return false;
    // Indexed by list: administrators, banned, guilds, members. A removal is not simply the add
    // plus one: guilds use 333 and 335, members 334 and 336.
    static constexpr uint16_t ADDS[TOURN_LISTS] = {329, 331, 333, 334};
    return TournSendPair(ADDS[list], server, id);
}

// Unlike an add, a removal is sent without looking at the known servers.
bool CContext::RemoveFromList(uint32_t list, const Guid& server, const Guid& id) {
    static constexpr uint16_t REMOVES[TOURN_LISTS] = {330, 332, 335, 336};
    return TournSendPair(REMOVES[list], server, id);
}

// False only for an unknown server; an id that is listed already still counts as handled. The list
// number indexes arrays unchecked, so it must be below TOURN_LISTS.
bool CContext::OnListAdded(uint32_t list, const Guid& server, const Guid& id) {
    auto found = m_rentedServers.find(server);
    if (found == m_rentedServers.end())
        return false;
    CServer& s = found->second;
    // An administrator or a banned account is no longer a member.
    if ((list == TOURN_LIST_ADMINS || list == TOURN_LIST_BANNED) && TournEraseEntry(&s.lists[TOURN_LIST_MEMBERS], id))
        m_listeners.Notify(&ITournamentContextNotify::MemberRemoved, s, id);
    // Listeners hear only of a new entry; a repeated message ends here.
    if (!TournInsertEntry(&s.lists[list], id, TimeGetFileTimeUtc()))
        return true;
    using N = ITournamentContextNotify;
    // Must stay in the order of the list numbers, since the list picks the notification.
    static constexpr void (N::*ADDED[TOURN_LISTS])(const CServer&, const Guid&) = {&N::AdminAdded, &N::BannedAdded,
                                                                                   &N::GuildAdded, &N::MemberAdded};
    m_listeners.Notify(ADDED[list], s, id);
    return true;
}

bool CContext::OnListRemoved(uint32_t list, const Guid& server, const Guid& id) {
    auto found = m_rentedServers.find(server);
    if (found == m_rentedServers.end())
        return false;
    CServer& s = found->second;
    // An id that is not listed needs no notification, but the message was still valid for this
    // server.
    if (!TournEraseEntry(&s.lists[list], id))
        return true;
    using N = ITournamentContextNotify;
    static constexpr void (N::*REMOVED[TOURN_LISTS])(const CServer&, const Guid&) = {
        &N::AdminRemoved, &N::BannedRemoved, &N::GuildRemoved, &N::MemberRemoved};
    m_listeners.Notify(REMOVED[list], s, id);
    return true;
}

// ---- Other server messages ----

void CContext::OnValue967(uint64_t value, uint32_t word) {
    m_listeners.Notify(&ITournamentContextNotify::ServerValue967, static_cast<uint32_t>(value),
                       static_cast<uint32_t>(value >> 32), word);
}

void CContext::OnCode976(uint8_t code) { m_listeners.Notify(&ITournamentContextNotify::ServerCode976, code); }

void CContext::OnCode982(uint8_t code) { m_listeners.Notify(&ITournamentContextNotify::ServerCode982, code); }

// Adds the server with what the message tells, taking the local user as owner, then starts polling
// the platform for the rest of its details.
bool CContext::OnServerRented(const Guid& serverId, const char16_t* name) {
    if (m_rentedServers.count(serverId))
        return false;  // rented twice: the first stays
    CServer& server = m_rentedServers[serverId];
    server.serverId = serverId;
    server.name = TournText(name);
    if (PortalClient::CContext* portal = TournPortal())
        server.ownerId = portal->GetClientUserId();
    m_watchedServers.insert(serverId);
    // Set before the request so that the poll ticks that follow find a count to use up.
    m_pollCount = INFO_POLLS_AFTER_RENT;
    RequestMyServers();
    // RequestMyServers normally starts this timer itself. It returns early while an earlier
    // request is unanswered or when there is no portal, and the ticks would then never begin.
    if (!TimerRunning(TIMER_INFO_POLL))
        StartTimer(TIMER_INFO_POLL, INFO_POLL_MS);
    m_listeners.Notify(&ITournamentContextNotify::ServerRented, server);
    return true;
}

bool CContext::OnChargeExtended(uint32_t days, const Guid& serverId) {
    auto found = m_rentedServers.find(serverId);
    if (found == m_rentedServers.end())
        return false;
    // Days become minutes, widened to 64 bits before the multiplication: 30 days add 43200.
    found->second.chargeTimeRemaining += uint64_t{days} * 1440;
    m_listeners.Notify(&ITournamentContextNotify::ChargeExtended, found->second);
    return true;
}

// ---- Settings ----

const Settings& CContext::DefaultSettings() {
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference.
    static const Settings DEFAULTS;
    return DEFAULTS;
}

// Both must be over: the answer has come, and the two-second wait has run out or was cancelled by
// a refusal.
bool CContext::CanApplySettings() const { return !IsSettingsChangePending() && !TimerRunning(TIMER_SETTINGS_REPLY); }

// Shows the new values at once and keeps the old ones in m_pendingServerUpdate, from which
// OnSettingsResult restores them if the server refuses.
bool CContext::ApplySettings(const Settings& settings) {
    if (IsSettingsChangePending() || m_rentedServers.empty())
        return false;
    auto found = m_rentedServers.find(settings.serverId);
    if (found == m_rentedServers.end() || !TournFitsSettings(settings))
        return false;
    CServer& server = found->second;
    // Emptied first so that nothing of an earlier change remains; the id set next is what marks a
    // change as pending.
    m_pendingServerUpdate = CServer();
    m_pendingServerUpdate.serverId = settings.serverId;
    // Must run before the assignments below, which overwrite the very values being saved.
    TournCopySettings(server, &m_pendingServerUpdate);
    server.description = settings.description;
    server.name = settings.name;
    server.flags = settings.flags;
    server.maps = settings.maps;
    server.numbers = settings.numbers;
    TournSendSettings(settings);
    StartTimer(TIMER_SETTINGS_REPLY, SETTINGS_REPLY_MS);
    m_listeners.Notify(&ITournamentContextNotify::ServerChanged, server);
    m_listeners.Notify(&ITournamentContextNotify::SettingsState, uint32_t{0});
    return true;
}

// Any result but SETTINGS_APPLIED restores the saved values. An accepted change needs no copying,
// because ApplySettings has already put the new values in place.
bool CContext::OnSettingsResult(uint8_t result) {
    if (!IsSettingsChangePending())
        return false;  // no change in flight
    if (result != SETTINGS_APPLIED) {
        auto found = m_rentedServers.find(m_pendingServerUpdate.serverId);
        if (found != m_rentedServers.end()) {
            TournCopySettings(m_pendingServerUpdate, &found->second);
            m_listeners.Notify(&ITournamentContextNotify::ServerChanged, found->second);
        }
        // A refusal ends the wait early so that a corrected change can be sent at once. After an
        // accepted change the timer runs on and spaces out the next one.
        Remove(TIMER_SETTINGS_REPLY);
        m_listeners.Notify(&ITournamentContextNotify::SettingsState, uint32_t{1});
    }
    // Cleared before SettingsResult goes out; a listener that calls ApplySettings from it would
    // otherwise be turned away as pending.
    m_pendingServerUpdate = CServer();
    m_listeners.Notify(&ITournamentContextNotify::SettingsResult, result);
    // After an accepted change this is 0 while the reply timer still runs, for instance when the
    // answer took 500 ms; OnTimer then reports again at 2000 ms.
    m_listeners.Notify(&ITournamentContextNotify::SettingsState, uint32_t{CanApplySettings()});
    return true;
}

// ---- Requests ----

bool CContext::SetPassword(const Guid& server, const char16_t* password) {
    const bool sent = TournSendPassword(server, password);
    // The status goes back to its initial value whether or not the message was sent, and holds
    // until OnStatus brings a new one.
    ResetStatus();
    return sent;
}

bool CContext::Request339() { return TournSendEmpty(339); }
bool CContext::Request341(const char16_t* text) { return TournSendText341(text); }
bool CContext::Request342(uint32_t value, const Guid& server) { return TournSendValue342(value, server); }

void CContext::RequestMyServers() {
    // One request at a time and none while the poll timer runs, which spaces requests at least
    // INFO_POLL_MS apart where timers work.
    if (m_infoRequest || TimerRunning(TIMER_INFO_POLL))
        return;
    PortalClient::CContext* portal = TournPortal();
    if (!portal)
        return;
    // The transaction id is kept because OnServerRecord and OnListRecord accept details of the
    // player's servers only under it.
    m_infoRequest = portal->SearchTournamentsOfOwner(portal->GetClientUserId(), MY_SERVERS_PARTS);
    StartTimer(TIMER_INFO_POLL, INFO_POLL_MS);
}

// ---- Searches ----

void CContext::ClearCatalog() {
    // Sent before the entries go, so listeners holding entry pointers can let go of them while
    // they are still valid. The end with transaction 0 closes this empty round; the real answer
    // brings its own pair.
    m_listeners.Notify(&ITournamentContextNotify::CatalogSearchBegan);
    m_rentedCatalog.clear();
    m_listeners.Notify(&ITournamentContextNotify::CatalogSearchEnded, uint32_t{0});
}

// Replacing the id makes late answers to the previous search unmatched, so they no longer reach
// the catalog. A stored 0 matches nothing, since the record handlers refuse transaction 0.
uint32_t CContext::BeginSearch(uint32_t transaction) {
    m_searchRequest = transaction;
    return transaction;
}

uint32_t CContext::SearchByOwner(const Guid& ownerId) {
    ClearCatalog();
    PortalClient::CContext* portal = TournPortal();
    return BeginSearch(portal ? portal->SearchTournamentsOfOwner(ownerId, OWNER_SEARCH_PARTS) : 0);
}

// The catalog is emptied even when there is nothing to look up. serverIds must not point into
// catalog entries, as these are gone before the ids are read.
uint32_t CContext::SearchByIds(const Guid* serverIds, unsigned count) {
    ClearCatalog();
    PortalClient::CContext* portal = TournPortal();
    if (!portal || !serverIds || !count)
        return 0;
    return BeginSearch(portal->GetTournaments(serverIds, count));
}

uint32_t CContext::SearchByCriteria(const SearchCriteria& c) {
    ClearCatalog();
    PortalClient::CContext* portal = TournPortal();
    if (!portal)
        return 0;
    TrnSrchSearch search;
    search.startIndex = c.startIndex;
    search.limit = c.limit;
    search.randomSeed = c.randomSeed;
    // Both masks are translated, because the criteria use the match layout and the platform search
    // has its own.
    search.flagsOn = TournMatchFlagsToSearch(c.flagsOn);
    search.flagsOff = TournMatchFlagsToSearch(c.flagsOff);
    // 0 and 1 pass through; any other value becomes 2, so 7 is sent as 2 and does not narrow the
    // search.
    search.respawnChoice = c.respawnType <= 1 ? c.respawnType : 2;
    search.reservedSlots = {c.reservedSlotsMin, c.reservedSlotsMax};
    search.respawnTime = {c.respawnTimeMin, c.respawnTimeMax};
    search.scoreLimit = {c.scoreLimitMin, c.scoreLimitMax};
    search.teamSize = {c.teamSizeMin, c.teamSizeMax};
    search.timeLimit = {c.timeLimitMin, c.timeLimitMax};
    return BeginSearch(portal->SearchTournamentsBy(search));
}

uint32_t CContext::SearchByName(const char16_t* name, uint32_t startIndex, uint32_t count) {
    ClearCatalog();
    PortalClient::CContext* portal = TournPortal();
    return BeginSearch(portal ? portal->SearchTournamentsByName(name, startIndex, count) : 0);
}

uint32_t CContext::SearchByConfig(uint32_t kind, uint32_t startIndex, uint32_t limit) {
    ClearCatalog();
    PortalClient::CContext* portal = TournPortal();
    return BeginSearch(portal ? portal->SearchTournamentsPaged(kind <= 2 ? kind : 3, startIndex, limit) : 0);
}

uint32_t CContext::RefreshCatalog() {
    // The ids are copied out first because SearchByIds clears the map they come from.
    std::vector<Guid> ids;
    for (const auto& [id, entry] : m_rentedCatalog)
        ids.push_back(id);
    return SearchByIds(ids.data(), static_cast<unsigned>(ids.size()));
}

// Every search answer passes through here. The transaction id decides where it goes:
// m_searchRequest fills the catalog, m_infoRequest updates the known servers, and anything else
// changes neither.
bool CContext::OnSearchEvent(uint32_t kind, const void* payload, uint32_t payloadBytes) {
    const void* record = TournSearchUnpack(kind, payload, payloadBytes, &m_unpackHeap);
    if (!record)
        return false;
    if (kind == TOURN_EVENT_SEARCH_BEGIN) {
        const auto* mark = static_cast<const TournSearchMark*>(record);
        // The begin mark of an info poll does not match and so leaves the catalog alone.
        if (mark->transaction && mark->transaction == m_searchRequest) {
            m_listeners.Notify(&ITournamentContextNotify::CatalogSearchBegan);
            m_rentedCatalog.clear();
        }
    } else if (kind == TOURN_EVENT_SERVER) {
        OnServerRecord(*static_cast<const TournSearchServer*>(record));
    } else if (kind == TOURN_EVENT_LIST) {
        OnListRecord(*static_cast<const TournSearchList*>(record));
    } else {
        // The kind left over is the end mark, as TournSearchNetEvent lets through only the search
        // range.
        const uint32_t transaction = static_cast<const TournSearchMark*>(record)->transaction;
        if (transaction && transaction == m_infoRequest)
            m_infoRequest = 0;
        if (transaction && transaction == m_searchRequest) {
            // Reset before the notification so that a listener starting a new search from it does
            // not have the new id wiped.
            m_searchRequest = 0;
            m_listeners.Notify(&ITournamentContextNotify::CatalogSearchEnded, transaction);
        }
        // With no watched server there is nothing to wait for, so the remaining polls are dropped.
        if (m_watchedServers.empty())
            m_pollCount = 0;
    }
    return true;
}

void CContext::OnServerRecord(const TournSearchServer& r) {
    // The packed record's id is read by value: it need not be aligned.
    const Guid serverId = r.serverId;
    if (r.transaction && r.transaction == m_searchRequest) {
        // A server the answer names twice keeps its first entry.
        if (!DATA_CHECK_OK(!m_rentedCatalog.count(serverId), "tournament search: a server listed twice"))
            return;
        CCatalogEntry& e = m_rentedCatalog[serverId];
        e.serverId = serverId;
        e.currentMapId = r.currentMapId;
        e.currentPlayers = r.currentPlayers;
        e.description = TournText(r.description);
        e.name = TournText(r.name);
        const Guid ownerId = r.ownerId;  // by value, as the server's id
        e.ownerId = ownerId;
        e.flags = r.flags;
        for (unsigned i = 0; i < r.mapCount; ++i)
            e.maps.push_back(r.maps[i].mapId);
        // Filled by position: the order must match the fields of Numbers, as in UpdateServerInfo.
        e.numbers = {r.minPlayers, r.reservedSlots, r.respawnTime, r.respawnType, r.scoreLimit, r.teamSize, r.timeLimit};
        m_listeners.Notify(&ITournamentContextNotify::CatalogEntryAdded, static_cast<const CCatalogEntry&>(e));
    } else if (r.transaction && r.transaction == m_infoRequest) {
        UpdateServerInfo(r);
    }
}

// A known server whose state is unchanged takes only the charge time, so a poll does not overwrite
// settings shown by ApplySettings. A new server, or one whose state changed, is filled in from the
// whole record.
void CContext::UpdateServerInfo(const TournSearchServer& r) {
    // The packed record's id is read by value: it need not be aligned.
    const Guid serverId = r.serverId;
    auto found = m_rentedServers.find(serverId);
    if (found != m_rentedServers.end() && found->second.state == r.state) {
        const auto charge = r.chargeTimeRemaining;  // by value: the record is packed
        // Keeps the larger figure, so a record older than an extension cannot undo it: with 44640
        // minutes held after OnChargeExtended, a record still saying 1440 changes nothing.
        found->second.chargeTimeRemaining = std::max(found->second.chargeTimeRemaining, charge);
        m_listeners.Notify(&ITournamentContextNotify::ServerChanged, found->second);
        return;
    }
    CServer& s = m_rentedServers[serverId];
    s.chargeTimeRemaining = r.chargeTimeRemaining;
    s.serverId = serverId;
    const Guid ownerId = r.ownerId;  // by value, as the server's id
    s.ownerId = ownerId;
    s.description = TournText(r.description);
    s.name = TournText(r.name);
    s.state = r.state;
    s.flags = r.flags;
    // The server may be known already, and its old maps would otherwise stay in front of the new
    // ones. The account and guild lists are not touched; OnListRecord fills those.
    s.maps.clear();
    for (unsigned i = 0; i < r.mapCount; ++i)
        s.maps.push_back(r.maps[i].mapId);
    s.numbers = {r.minPlayers, r.reservedSlots, r.respawnTime, r.respawnType, r.scoreLimit, r.teamSize, r.timeLimit};
    m_watchedServers.insert(serverId);
    m_listeners.Notify(&ITournamentContextNotify::ServerChanged, static_cast<const CServer&>(s));
    // Reached only for a new server or a changed state, so the reminder is not repeated with every
    // poll.
    PostReminder(s);
}

void CContext::PostReminder(const CServer& server) {
    // 0 means nothing to tell. An active server is told at 7200 minutes, which is five days, but
    // not at 7201.
    uint32_t textId = 0;
    if (server.state == TOURN_STATE_INACTIVE)
        textId = TOURN_TEXT_SERVER_INACTIVE;
    else if (server.state == TOURN_STATE_ACTIVE && server.chargeTimeRemaining <= TOURN_EXPIRING_MINUTES)
        textId = TOURN_TEXT_SERVER_EXPIRING;
    if (!textId)
        return;
    // The name comes from the platform: characters a literal may not hold
    // are shown as spaces.
    std::u16string shown = server.name;
    for (char16_t& c : shown)
        if (c < STRING_CHAR_FIRST)
            c = u' ';
    TArray<char16_t> nameWords;
    // The name is first wrapped as a coded text of its own, because the reminder takes both of its
    // parameters in coded form.
    const TextCoded name = TextSetBufferStrWithParams(
        &nameWords, WLD_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(shown.c_str()))});
    const TextCoded left = ConstTimeFormatDuration(TournReminderSeconds(server.chargeTimeRemaining), -1, false);
    const TextCoded line = TextEncodeStrWithParams(
        textId, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, name),
                 TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, left)});
    WldChatAddCoded(WLD_CHAT_CHANNEL_SYSTEM, 0, line);
}

void CContext::OnListRecord(const TournSearchList& r) {
    // The packed record's id is read by value: it need not be aligned.
    const Guid serverId = r.serverId;
    // Lists are taken only from the info request, and the type is checked here because it indexes
    // the server's lists below.
    if (!r.transaction || r.transaction != m_infoRequest || r.listType >= TOURN_LISTS)
        return;
    // A list for a server not known yet is dropped, so the server's own record has to come before
    // its lists.
    auto found = m_rentedServers.find(serverId);
    if (found == m_rentedServers.end())
        return;
    std::vector<ListEntry>& entries = found->second.lists[r.listType];
    // Entries are only added. An id that an earlier poll or message listed is skipped, so repeated
    // answers do no harm.
    for (unsigned i = 0; i < r.entryCount; ++i)
        TournInsertEntry(&entries, r.entries[i].id, r.entries[i].time);
}

// ---- Cursors ----

const CCatalogEntry* CContext::NextCatalogEntry(unsigned* cursor) const {
    // The cursor is a position in id order, not an iterator. Entries added between two calls can
    // shift positions, so a walk should finish before the catalog changes.
    if (*cursor >= m_rentedCatalog.size())
        return nullptr;
    auto at = m_rentedCatalog.begin();
    std::advance(at, *cursor);
    ++*cursor;
    return &at->second;
}

// The cursor counts all known servers, including those of other owners that are passed over. With
// owners other, me, other, me, the calls return the second and fourth server, leave the cursor at
// 2 and 4, and then give null.
const CServer* CContext::NextMyServer(unsigned* cursor) const {
    PortalClient::CContext* portal = TournPortal();
    const Guid me = portal ? portal->GetClientUserId() : Guid{};
    auto at = m_rentedServers.begin();
    // Checked before the advance, which must not step past the end of the map.
    if (*cursor >= m_rentedServers.size())
        return nullptr;
    std::advance(at, *cursor);
    for (; at != m_rentedServers.end(); ++at) {
        ++*cursor;
        if (std::memcmp(&at->second.ownerId, &me, sizeof me) == 0)
            return &at->second;
    }
    return nullptr;
}

// The entry lives until the catalog is next cleared, which every search does first; keep the id
// rather than the pointer across searches.
const CCatalogEntry* CContext::FindCatalogEntry(const Guid& serverId) const {
    const auto found = m_rentedCatalog.find(serverId);
    return found != m_rentedCatalog.end() ? &found->second : nullptr;
}

// Adding other servers does not move a map's entries, so the pointer stays good while new ones
// arrive, though the values behind it may change with any message.
const CServer* CContext::FindServer(const Guid& serverId) const {
    const auto found = m_rentedServers.find(serverId);
    return found != m_rentedServers.end() ? &found->second : nullptr;
}

const void* CContext::GetDescription(unsigned index) {
    static constexpr uint32_t RECORD_OF_INDEX[4] = {1, 4, 2, 3};
    return index < 4 ? PvpGetTournamentDescription(RECORD_OF_INDEX[index]) : nullptr;
}

}  // namespace TournamentClient

uint32_t TournResultCodeToIndex(uint32_t code) {
    // Each listed code has an index of its own, so panels can tell them apart; unlisted codes all
    // share 18.
    switch (code) {
        case 42: return 13;
        case 1025: return 4;
        case 1026: return 1;
        case 1027: return 7;
        case 1043: return 5;
        case 1045: return 11;
        case 1046: return 10;
        case 1057: return 12;
        case 1058: return 9;
        default: return 18;
    }
}

void TournCliContextStartup() {
    CTournamentContextSlot::Register();
    TournSearchStartup();
}
