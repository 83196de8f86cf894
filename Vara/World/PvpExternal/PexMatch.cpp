// The match and the roster: the portal channels of types 3 and 5 the local
// user is a member of, mirrored into their PvP records.

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Services/Pvp/PvpUtil.h"
#include "Vara/Portal/PlGlueRequests.h"
#include "Vara/World/PvpExternal/PexContext.h"
#include "Vara/World/PvpExternal/PexService.h"

namespace PvpExternalClient {

namespace {

// Compares the raw bytes with a value-initialised Guid. EnterVara uses this to tell a map or
// session id that has not been set yet from a real one.
bool PexIdIsZero(const Guid& id) {
    static constexpr Guid zero{};
    return std::memcmp(&id, &zero, sizeof id) == 0;
}

bool PexSameId(const Guid& a, const Guid& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Watches every part of the channel.
void PexWatchChannel(PortalClient::CContext* portal, PortalClient::CChannel* channel) {
    channel->AddWatch(PORTAL_CHANNEL_WATCH_MASK);
    portal->QueueWatchChange(channel);
}

}  // namespace

// ---- The match ----

PexCliMatch::PexCliMatch(CContext* context, PortalClient::CContext* portal, PortalClient::CChannel* channel)
    : m_context(context), m_portal(portal), m_channel(channel), m_createdMs(context->Hooks().ms()) {
    // The channel must be valid here, because its application data is read just below without a
    // further test.
    ASSERTMSG(m_channel.IsValid(), "m_portalChannel.IsValid()");
    // m_createdMs keeps the time this object was made and feeds the pending countdown. m_startMs
    // begins equal to it but is moved later by state changes and by the service's start reply.
    m_startMs = m_createdMs;
    // The values the channel already holds.
    const CRadData& data = channel->AppData();
    // The base class's OnSet is called directly, not OnAppDataChanged, so loading the existing
    // values sends no service request, tries no map entry and notifies no listener.
    for (unsigned i = 0; i < data.Count(); ++i)
        PvpMatchChannelData::OnSet(data.At(i));
    // Registration comes after the values are loaded, so a callback finds the fields already
    // filled.
    m_portal->RegisterChannelNotify(this);
    m_portal->RegisterContextNotify(this);
}

PexCliMatch::~PexCliMatch() {
    // Both registrations end before the channel reference is dropped, as the callbacks compare
    // their channel with m_channel and must not reach an object that is going away.
    m_portal->UnregisterChannelNotify(this);
    m_portal->UnregisterContextNotify(this);
    m_channel.Clear();
}

uint32_t PexCliMatch::GetVoteTotal() const {
    uint32_t total = 0;
    for (const PvpMatchVote& vote : Votes)
        total += vote.value;
    return total;
}

// Owner is looked up as a tolm id only when Type is 1. For other types the result is null, which
// makes GetMaxPlayers and GetPendingRemainingMs return 0.
PexTolm* PexCliMatch::GetTolm() const {
    return Type == 1 ? m_context->FindTolm(Owner) : nullptr;
}

// Counts down from the creation time, not from m_startMs. With a limit of 30000 and 12000 ms
// waited the result is 18000; once the wait reaches the limit it stays 0 instead of wrapping below
// zero.
uint32_t PexCliMatch::GetPendingRemainingMs() const {
    const PexTolm* tolm = GetTolm();
    if (State != PVP_MATCH_STATE_PENDING || !tolm)
        return 0;
    const uint32_t waited = m_context->Hooks().ms() - m_createdMs;
    // Index 2 is the slot in which PexQueueEntry stores the pending timeout, so the order of that
    // array must stay the same in both places.
    const uint32_t limit = tolm->Info().timeouts[2];
    return waited < limit ? limit - waited : 0;
}

uint32_t PexCliMatch::GetChannelKey() const {
    const PortalClient::CChannel* channel = m_channel.Get();
    return channel ? channel->GetSerialNumber() : 0;
}

// Two teams of the tolm's size: a team size of 5 gives 10. Zero means that no tolm was found, not
// that the match is full.
uint32_t PexCliMatch::GetMaxPlayers() const {
    const PexTolm* tolm = GetTolm();
    return tolm ? 2 * tolm->Info().teamSize : 0;
}

uint32_t PexCliMatch::GetMemberCount() const {
    const PortalClient::CChannel* channel = m_channel.Get();
    return channel ? channel->MemberCount() : 0;
}

// A start time later than the clock is clamped to now, so the unsigned subtraction gives 0 and not
// a huge number.
uint32_t PexCliMatch::GetElapsedMs() const {
    const uint32_t now = m_context->Hooks().ms();
    return now - (m_startMs < now ? m_startMs : now);
}

// Works only in the pending state and with no request outstanding. m_pendingRequest is shared with
// CreateSession, so either one blocks the other until OnChannelUpdateEnd or OnTransactionReply
// sets it back to 0.
void PexCliMatch::WatchChannel() {
    PortalClient::CChannel* channel = m_channel.Get();
    if (!DATA_CHECK_OK(channel, "m_portalChannel.IsValid()") || State != PVP_MATCH_STATE_PENDING || m_pendingRequest)
        return;
    // The id is taken before the change is queued, and OnTransactionReply later compares the
    // reply's id with it.
    m_pendingRequest = m_portal->NextTransactionId();
    PexWatchChannel(m_portal, channel);
}

void PexCliMatch::CreateSession() {
    if (!DATA_CHECK_OK(m_channel.IsValid(), "m_portalChannel.IsValid()") || State != PVP_MATCH_STATE_PENDING ||
        m_pendingRequest)
        return;
    m_pendingRequest = m_portal->NextTransactionId();
    NetVaraClientPortalSessionRequest();
    // The roster is optional here. When there is one, its own CreateSession also records the
    // request in its flags.
    if (PexCliRoster* roster = m_context->GetRoster())
        roster->CreateSession();
}

void PexCliMatch::SelectServer(const Guid& server) {
    if (State == PVP_MATCH_STATE_VOTING)
        PexSvcRequestMatchServer(Id, server);
}

// Returns quietly unless every condition holds, so it can be called after each change of map or
// session: the first of the two to arrive stops at the other's zero id. The last test keeps a user
// who is already in this match's map from being sent there again.
void PexCliMatch::EnterVara() {
    const PexHooks& hooks = m_context->Hooks();
    if (!hooks.inVara() || State != PVP_MATCH_STATE_PLAYING || PexIdIsZero(Map) || PexIdIsZero(Session) ||
        !hooks.mapAllowsMatchEntry() || PexSameId(hooks.varaMatchId(), Id))
        return;
    PexSendEnterVara(Map, Session);
}

void PexCliMatch::OnServerReply(const Guid& server) {
    m_server = server;
    m_context->Listeners().Notify(&PvpExternalClient::IContextNotify::MatchServerReceived, this);
}

// Turns the duration the service reports into a local start time, so that GetElapsedMs carries on
// from it. With a clock of 50000 and a duration of 20000 the start becomes 30000. A duration
// longer than the clock gives 0, and a failed reply leaves the old start time alone.
void PexCliMatch::OnStartReply(const PexSvcMsg104& msg) {
    if (msg.status.code)
        return;
    const uint32_t now = m_context->Hooks().ms();
    m_startMs = now - (msg.durationMs < now ? msg.durationMs : now);
    m_context->Listeners().Notify(&PvpExternalClient::IContextNotify::MatchStartReceived, this);
}

// Maps a channel key to its listener event. Keys without an event, such as PVP_MATCH_KEY_ID, fall
// through to the default and notify nobody.
void PexCliMatch::NotifyByKey(uint32_t key) {
    TWorldListeners<PvpExternalClient::IContextNotify>& listeners = m_context->Listeners();
    PexCliMatch* self = this;
    switch (key) {
    case PVP_MATCH_KEY_STATE: listeners.Notify(&PvpExternalClient::IContextNotify::MatchStateChanged, self); break;
    case PVP_MATCH_KEY_VOTE: listeners.Notify(&PvpExternalClient::IContextNotify::MatchVoteChanged, self); break;
    case PVP_MATCH_KEY_MAP: listeners.Notify(&PvpExternalClient::IContextNotify::MatchMapChanged, self); break;
    case PVP_MATCH_KEY_SESSION: listeners.Notify(&PvpExternalClient::IContextNotify::MatchSessionChanged, self); break;
    case PVP_MATCH_KEY_OWNER: listeners.Notify(&PvpExternalClient::IContextNotify::MatchOwnerChanged, self); break;
    default: break;
    }
}

void PexCliMatch::OnAppDataChanged(PortalClient::CChannel* channel, const CRadEntry& entry) {
    if (channel != m_channel.Get())
        return;
    // The new value is stored first, because the switch below and the calls it makes read Id,
    // State, Map and Session from the fields, not from the entry.
    PvpMatchChannelData::OnSet(entry);
    switch (entry.keyId) {
    case PVP_MATCH_KEY_ID: PexSvcRequestMatchStart(Id); break;
    case PVP_MATCH_KEY_STATE:
        // A new state restarts the elapsed time and forgets the server received during the
        // previous state. A later start reply can still correct the time.
        m_startMs = m_context->Hooks().ms();
        m_server = Guid{};
        break;
    case PVP_MATCH_KEY_MAP:
    case PVP_MATCH_KEY_SESSION: EnterVara(); break;
    default: break;
    }
    // This is tested after any changed value, not just after the state, so MarkMatchPlaying can be
    // called many times in one match.
    if (State == PVP_MATCH_STATE_PLAYING)
        if (PexCliRoster* roster = m_context->GetRoster())
            roster->MarkMatchPlaying();
    // Listeners are told last, when the fields, the start time and the server already agree with
    // the new value.
    NotifyByKey(entry.keyId);
}

void PexCliMatch::OnAppDataRemoved(PortalClient::CChannel* channel, const CRadEntry& entry) {
    if (channel != m_channel.Get())
        return;
    PvpMatchChannelData::OnClear(entry);
    NotifyByKey(entry.keyId);
}

void PexCliMatch::OnUserJoined(PortalClient::CChannel* channel, PortalClient::CUser*, uint32_t) {
    if (channel == m_channel.Get())
        m_context->Listeners().Notify(&PvpExternalClient::IContextNotify::MatchMembersChanged, this);
}

void PexCliMatch::OnUserLeft(PortalClient::CChannel* channel, PortalClient::CUser*, uint32_t) {
    if (channel == m_channel.Get())
        m_context->Listeners().Notify(&PvpExternalClient::IContextNotify::MatchMembersChanged, this);
}

// The watch's answer is the channel's next full update.
void PexCliMatch::OnChannelUpdateEnd(PortalClient::CChannel* channel) {
    // The end of an update is taken as the answer whatever the update held, and frees WatchChannel
    // and CreateSession for another try.
    if (channel == m_channel.Get())
        m_pendingRequest = 0;
}

// The error is not looked at: a failed request also ends the wait. Zero is tested first because
// m_pendingRequest uses 0 for no request.
void PexCliMatch::OnTransactionReply(uint32_t transactionId, const NetErrorInfo&) {
    if (transactionId && transactionId == m_pendingRequest)
        m_pendingRequest = 0;
}

// ---- The roster ----

PexCliRoster::PexCliRoster(CContext* context, PortalClient::CContext* portal, PortalClient::CChannel* channel)
    : m_context(context), m_portal(portal), m_channel(channel) {
    ASSERTMSG(m_channel.IsValid(), "m_portalChannel.IsValid()");
    const CRadData& data = channel->AppData();
    for (unsigned i = 0; i < data.Count(); ++i)
        PvpRosterChannelData::OnSet(data.At(i));
    m_portal->RegisterChannelNotify(this);
}

PexCliRoster::~PexCliRoster() {
    m_portal->UnregisterChannelNotify(this);
    m_channel.Clear();
}

PexTolm* PexCliRoster::GetTolm() const { return m_context->FindTolm(arena); }

PortalClient::CUser* PexCliRoster::GetCreator() const { return m_portal->FindUser(creator); }

// A m_submittedMs of 0 means that the roster is not submitted, so the result is 0 and not the age
// of the clock.
uint32_t PexCliRoster::GetSubmittedMs() const {
    return m_submittedMs ? m_context->Hooks().ms() - m_submittedMs : 0;
}

uint32_t PexCliRoster::GetChannelKey() const {
    const PortalClient::CChannel* channel = m_channel.Get();
    return channel ? channel->GetSerialNumber() : 0;
}

void PexCliRoster::StartWatch() {
    if (PortalClient::CChannel* channel = m_channel.Get(); DATA_CHECK_OK(channel, "m_portalChannel.IsValid()"))
        PexWatchChannel(m_portal, channel);
}

// The watch starts at once only on a PvP map. Otherwise the flag remembers it, the map is
// requested, and RetryWatch starts it once the map is there.
void PexCliRoster::WatchChannel() {
    const PexHooks& hooks = m_context->Hooks();
    if (hooks.isPvpMap()) {
        m_flags &= ~FLAG_WATCH_WAITS;
        StartWatch();
    } else {
        m_flags |= FLAG_WATCH_WAITS;
        hooks.requestPvpMap();
    }
}

// Does nothing unless a watch is waiting and the map has become a PvP map, so it can be called
// repeatedly. Clearing the flag first makes one wait start one watch.
void PexCliRoster::RetryWatch() {
    if ((m_flags & FLAG_WATCH_WAITS) && m_context->Hooks().isPvpMap()) {
        m_flags &= ~FLAG_WATCH_WAITS;
        StartWatch();
    }
}

void PexCliRoster::CreateSession() {
    if (!DATA_CHECK_OK(m_channel.IsValid(), "m_portalChannel.IsValid()"))
        return;
    m_flags |= FLAG_SESSION_REQUESTED;
    NetVaraClientPortalSessionRequest();
}

void PexCliRoster::OnAppDataChanged(PortalClient::CChannel* channel, const CRadEntry& entry) {
    if (channel != m_channel.Get())
        return;
    PvpRosterChannelData::OnSet(entry);
    if (entry.keyId == PVP_ROSTER_KEY_ARENA)
        PexSvcRequestWaitTimes(arena);
    if (state == PVP_ROSTER_STATE_SUBMITTED) {
        // The time is taken on entering the submitted state and kept while other values change.
        // Submitted at 5000, a change at 7000 leaves 5000. Leaving the state sets 0, so submitting
        // again at 9000 records 9000 even though FLAG_SUBMITTED is still set.
        if (!(m_flags & FLAG_SUBMITTED) || !m_submittedMs)
            m_submittedMs = m_context->Hooks().ms();
        m_flags |= FLAG_SUBMITTED;
    } else {
        m_submittedMs = 0;
    }
    // OnChannelUpdateEnd reads this flag to learn whether the update that just ended brought any
    // value.
    m_flags |= FLAG_CHANGED;
    if (entry.keyId == PVP_ROSTER_KEY_STATE)
        m_context->Listeners().Notify(&PvpExternalClient::IContextNotify::RosterStateChanged, this);
}

void PexCliRoster::OnAppDataRemoved(PortalClient::CChannel* channel, const CRadEntry& entry) {
    if (channel != m_channel.Get())
        return;
    PvpRosterChannelData::OnClear(entry);
    if (entry.keyId == PVP_ROSTER_KEY_STATE)
        m_context->Listeners().Notify(&PvpExternalClient::IContextNotify::RosterStateChanged, this);
}

void PexCliRoster::OnUserJoined(PortalClient::CChannel* channel, PortalClient::CUser*, uint32_t) {
    if (channel == m_channel.Get())
        m_context->Listeners().Notify(&PvpExternalClient::IContextNotify::RosterMembersChanged, this);
}

void PexCliRoster::OnChannelUpdateEnd(PortalClient::CChannel* channel) {
    if (channel != m_channel.Get())
        return;
    // RosterValuesSettled goes out at the end of the first update that changed a value, so
    // listeners see the whole batch and not a half-filled roster. FLAG_SETTLED_SENT keeps later
    // updates from sending it again.
    if ((m_flags & FLAG_CHANGED) && !(m_flags & FLAG_SETTLED_SENT)) {
        m_flags |= FLAG_SETTLED_SENT;
        m_context->Listeners().Notify(&PvpExternalClient::IContextNotify::RosterValuesSettled, this);
    }
    // Cleared after every update, so that the next one is judged by its own changes.
    m_flags &= ~FLAG_CHANGED;
}

}  // namespace PvpExternalClient
