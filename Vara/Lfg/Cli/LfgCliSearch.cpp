// Group finding's search and the player's own advertisement: the listings
// of the running portal query, handed out page by page in a stable order;
// the own party or squad listed, described and withdrawn through messages
// 229 to 232; joining a listing with a back-off on repeated requests.

#include <algorithm>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliRequest.h"

namespace LfgClient {

namespace {

// Portal notifications reach CPortalListener, which passes them to CContext. Index entries become
// listings in m_listings, which owns them; m_page only points at some of these, and
// EnumerateListings walks the page through a filter. Changes are announced through TellListings,
// often held back by m_refreshDelay, which Advance counts down. For the player's own group, wishes
// wait in the m_pending fields until its channel and reason are known, and notifications from the
// portal then set the published values. The hooks in s_portal may be null and are tested before
// use.
constinit LfgPortal s_portal{};
constinit LfgTransactionWatch s_watch = nullptr;
uint32_t NowMs() { return TimeGetMs(); }

#pragma pack(push, 1)
// Packed, with the fields in the order of s_req229: a change to one has to be made in the other.
struct LfgMsgCli229 {
    uint16_t msgId;
    uint8_t channel[16];
    uint32_t reason;
    const char16_t* description;
};
struct LfgMsgCli230 {
    uint16_t msgId;
    uint8_t channel[16];
    uint32_t reason;
    uint32_t language;
};
// Shared by messages 231 and 232, which differ only in msgId.
struct LfgMsgCliChannel {
    uint16_t msgId;
    uint8_t channel[16];
    uint32_t reason;
};
#pragma pack(pop)

constinit MsgFieldDef s_req229[] = {MsgId(229), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_STRING, LFG_GROUP_DESCRIPTION_MAX_CHARS), MsgEnd()};
constinit MsgFieldDef s_req230[] = {MsgId(230), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_req231[] = {MsgId(231), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_req232[] = {MsgId(232), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED), MsgEnd()};
// In the order of the message numbers, 229 to 232.
MsgFieldDef* const LFG_REQUESTS[] = {s_req229, s_req230, s_req231, s_req232};

// A reason without an index is sent as 0xFFFFFFFF, the same value the notifications use for no
// reason.
uint32_t ReasonIndexOf(const LfgReasonRecord* reason) {
    const int index = LfgConstGetReasonIndex(reason);
    return index < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(index);
}

}  // namespace

MsgFieldDef* const* LfgRequestDefs(unsigned* count) {
    *count = sizeof LFG_REQUESTS / sizeof *LFG_REQUESTS;
    return LFG_REQUESTS;
}

void LfgSetPortal(const LfgPortal& portal) { s_portal = portal; }

bool LfgOwnGroup(uint32_t channelType, LfgOwnChannel* out) {
    *out = {};
    return s_portal.ownChannel && s_portal.ownChannel(channelType, out);
}
void LfgSetTransactionWatch(LfgTransactionWatch watch) { s_watch = watch; }

// ---- The portal model's notifications ----

class CContext::CPortalListener final : public PortalClient::IContextNotify, public PortalClient::IChannelNotify {
public:
    explicit CPortalListener(CContext* context) : m_context(context) {}
    ~CPortalListener() = default;

    void OnChannelListingStart(const char16_t* query) override { m_context->OnQueryStarted(query); }
    void OnChannelListed(const PortalClient::ChannelListed& listed) override { m_context->OnIndexEntry(listed); }

    void OnClientJoined(PortalClient::CChannel* channel, PortalClient::CUser*, uint32_t) override {
        if (IsGroup(channel))
            m_context->OnOwnChannelAdded(channel->GetType(), channel->GetLfg().lfg);
    }
    void OnClientLeft(PortalClient::CChannel* channel, PortalClient::CUser*, uint32_t) override {
        // An invitation that remains after leaving counts as still belonging, so the own reason
        // survives in OnOwnChannelRemoved.
        if (IsGroup(channel))
            m_context->OnOwnChannelRemoved(channel->GetType(), Belongs(channel, false));
    }
    void OnLfgValue(PortalClient::CChannel* channel, uint32_t lfg, const Guid&) override {
        // Asks for real membership, unlike the language and description below, which an invited
        // player takes as well.
        if (IsGroup(channel))
            m_context->OnOwnChannelReason(Belongs(channel, true), lfg);
    }
    void OnLfgWord(PortalClient::CChannel* channel, uint32_t word, const Guid&) override {
        if (IsGroup(channel) && Belongs(channel, false))
            m_context->OnOwnChannelLanguage(static_cast<int32_t>(word));
    }
    void OnLfgDescription(PortalClient::CChannel* channel, const char16_t* text, const Guid&) override {
        if (IsGroup(channel) && Belongs(channel, false))
            m_context->OnOwnChannelDescription(text);
    }

private:
    static bool IsGroup(const PortalClient::CChannel* channel) {
        if (!channel)
            return false;
        const uint32_t type = channel->GetType();
        return type == PORTAL_CHANNEL_TYPE_PARTY || type == PORTAL_CHANNEL_TYPE_SQUAD ||
               type == PORTAL_CHANNEL_TYPE_SQUAD2;
    }
    // Whether the client holds a membership role (or, unless only members
    // count, an invitation role) in the channel.
    static bool Belongs(PortalClient::CChannel* channel, bool memberOnly) {
        // Without a portal context or a client user the answer is no, which makes the callers
        // treat the group as not the player's.
        PortalClient::CContext* portal = PortalClientContextGet();
        const PortalClient::CUser* client = portal ? portal->GetClientUser() : nullptr;
        if (!client)
            return false;
        const EPortalChannelRole role = client->GetChannelRole(channel);
        return PortalConstIsMember(role) || (!memberOnly && PortalConstIsInvited(role));
    }

    CContext* m_context;
};

// ---- Life ----

CContext::CContext() = default;

CContext::~CContext() {
    // The listener goes first, so no notification can add or touch a listing while they are being
    // deleted.
    Shutdown();
    DeleteAll();
}

void CContext::Initialize() {
    // The listener is made once and kept, so a repeated call does not leak the first one.
    if (!m_portalListener)
        m_portalListener = MemNew<CPortalListener>(WldMemCategory(), this);
    if (PortalClient::CContext* portal = PortalClientContextGet()) {
        portal->RegisterContextNotify(m_portalListener);
        portal->RegisterChannelNotify(m_portalListener);
    }
    m_searchReason = nullptr;
    m_searchValue = 0;
}

void CContext::Shutdown() {
    if (!m_portalListener)
        return;
    // The portal holds a pointer to the listener, so it is unregistered before it is deleted. When
    // the portal context no longer exists there is nothing to unregister from.
    if (PortalClient::CContext* portal = PortalClientContextGet()) {
        portal->UnregisterContextNotify(m_portalListener);
        portal->UnregisterChannelNotify(m_portalListener);
    }
    MemDelete(m_portalListener);
    m_portalListener = nullptr;
}

void CContext::Advance(float seconds) {
    if (m_refreshDelay <= 0)
        return;
    m_refreshDelay -= seconds;
    // Setting the delay back to exactly 0 matters, because ScheduleChange tests for equality with
    // 0; a small negative rest would block later announcements.
    if (m_refreshDelay <= 0) {
        m_refreshDelay = 0;
        TellListings();
    }
}

// Decides between announcing now and later. With an empty page a delay is started so that arriving
// entries gather first; with a filled page and no delay running the listeners are told at once;
// while a delay runs nothing happens here, and Advance announces everything together.
void CContext::ScheduleChange() {
    if (m_refreshDelay == 0 && m_pageCount == 0)
        m_refreshDelay = LFG_REFRESH_DELAY_SECONDS;
    if (m_refreshDelay == 0)
        TellListings();
}

bool CContext::IsAvailable() const { return m_serverAvailability != 0 && MissionCliHasPlayerFlags(); }

// ---- Listings and the page ----

CLfgGroupData* CContext::FindListing(const char16_t* channelName) {
    if (!channelName)
        return nullptr;
    CLfgGroupData** found = m_listings.Get(channelName);
    return found ? *found : nullptr;
}

// Looks at all slots rather than the first m_pageCount, since TakeOffPage leaves gaps.
int CContext::PageIndexOf(const CLfgGroupData* listing) const {
    for (unsigned i = 0; i < LFG_PAGE_SLOTS; ++i)
        if (m_page[i] == listing)
            return static_cast<int>(i);
    return -1;
}

void CContext::TakeOffPage(const CLfgGroupData* listing) {
    const int index = PageIndexOf(listing);
    if (index >= 0) {
        // The slot stays empty and the others do not move up, so the positions of a running
        // enumeration remain valid.
        m_page[index] = nullptr;
        --m_pageCount;
    }
}

void CContext::DeleteListing(CLfgGroupData* listing) {
    // The page pointer and the map entry must go before the object. Removal also reads the name
    // out of the listing, so it cannot come after MemDelete.
    TakeOffPage(listing);
    m_listings.Remove(listing->GetGroupName().Str());
    MemDelete(listing);
}

void CContext::DeleteAll() {
    for (auto& entry : m_listings)
        MemDelete(entry.value);
    m_listings.Clear();
    // The slots still hold pointers to the deleted listings until this clears them.
    EmptyPage();
}

void CContext::EmptyPage() {
    std::fill(std::begin(m_page), std::end(m_page), nullptr);
    m_pageCount = 0;
    m_enumPosition = -1;
    m_enumCount = 0;
}

// Works in two ways. An empty page is filled from the sorted listings, best first; a page in use
// is only topped up, in map order and without sorting, so that what the player already sees does
// not jump about.
void CContext::FillPage() {
    if (m_pageCount) {
        // New listings take the free slots; the others keep theirs.
        unsigned slot = 0;
        for (auto& entry : m_listings) {
            if (m_pageCount == LFG_PAGE_SLOTS)
                break;
            if (PageIndexOf(entry.value) >= 0)
                continue;
            // This finds a free slot, as m_pageCount is below LFG_PAGE_SLOTS here. The search goes
            // on from the last slot, because those before it are all taken.
            while (m_page[slot])
                ++slot;
            m_page[slot] = entry.value;
            ++m_pageCount;
        }
        return;
    }
    TArray<const CLfgGroupData*> all(m_listings.Count());
    for (auto& entry : m_listings)
        all.Add(entry.value);
    LfgSortListings(all.Data(), all.Count());
    // Listings beyond the page stay in m_listings and can move up later when a slot comes free.
    const unsigned count = std::min<unsigned>(all.Count(), LFG_PAGE_SLOTS);
    for (unsigned i = 0; i < count; ++i)
        m_page[i] = all[i];
    m_pageCount = count;
}

// Hands out one listing per call. The caller starts with position 0 and passes the updated value
// back: a match in slot 2 sets it to 3, and the next call starts looking at slot 3. Null means the
// end or a refused call.
const CLfgGroupData* CContext::EnumerateListings(int* position, LfgFilterFn filter, const LfgFilter& record) {
    if (!DATA_CHECK_OK(position && filter, "group finding: enumeration without position or filter"))
        return nullptr;
    // Ends the walk once a full page has been handed out. A restart at 0 still gets through,
    // because m_enumPosition is at least 1 by then.
    if (*position >= m_enumPosition && m_enumCount >= static_cast<int>(LFG_PAGE_SLOTS))
        return nullptr;
    if (*position <= 0) {
        m_enumPosition = -1;
        m_enumCount = 0;
        // Only a new filter function empties and rebuilds the page; a new record with the same
        // function runs over the page as it stands.
        if (filter != m_activeFilter) {
            m_activeFilter = filter;
            PruneListings();
        }
    } else if (filter != m_activeFilter) {
        LogPrintf(LOG_ERROR, u"group finding: the filter cannot be changed mid-enumeration");
        return nullptr;
    }
    // Runs on every step, so a listing that arrives during the walk can still be found if its slot
    // lies ahead of the position.
    FillPage();
    for (int slot = std::max(*position, 0); slot < static_cast<int>(LFG_PAGE_SLOTS); ++slot) {
        const CLfgGroupData* listing = m_page[slot];
        if (listing && filter(*listing, record)) {
            *position = slot + 1;
            // Remembered so that OnIndexEntry can tell which slots the walk has already passed.
            m_enumPosition = slot + 1;
            ++m_enumCount;
            return listing;
        }
    }
    *position = LFG_PAGE_SLOTS;
    return nullptr;
}

void CContext::InitFilter(LfgFilter* filter, const char16_t* text, const LfgReasonRecord* reason) {
    filter->text = text ? text : u"";
    filter->reason = reason;
}

// The player's own group is shown without the member tests below, but it has to match the search
// text like the rest.
int DefaultFilter(const CLfgGroupData& listing, const LfgFilter& filter) {
    if (!filter.reason)
        return 0;
    if (!filter.text.IsEmpty() && !StrStrI(listing.GetDescription().Str(), filter.text.Str()))
        return 0;
    LfgOwnChannel own;
    if (s_portal.ownChannel && s_portal.ownChannel(LfgConstGetChannelType(filter.reason), &own) && own.name &&
        listing.GetGroupName() == own.name)
        return 1;
    // A count of 0 can only come from a squad's stored count, since other kinds start at 1.
    if (listing.GetMemberCount() == 0 || listing.HasZeroRelationMember())
        return 0;
    return 1;
}

// Emptying the page makes the next FillPage sort afresh. Listings that were closed while on the
// page are finally deleted here, as HasRoom is false for them.
void CContext::PruneListings() {
    if (!m_pageCount)
        return;
    EmptyPage();
    // Listings that left the reason or have no place left.
    TArray<CLfgGroupData*> closed;
    for (auto& entry : m_listings)
        if (!entry.value->HasRoom())
            closed.Add(entry.value);
    // Deleted in a second pass, because removing entries from m_listings inside the loop over it
    // would disturb that loop.
    for (CLfgGroupData* listing : closed)
        DeleteListing(listing);
}

void CContext::ResetListings() {
    DeleteAll();
    TellListings();
}

void CContext::RemoveListing(const char16_t* channelName) {
    if (CLfgGroupData* listing = FindListing(channelName)) {
        DeleteListing(listing);
        ScheduleChange();
    }
}

// ---- The search ----

void CContext::SetSearchReason(const LfgReasonRecord* reason) {
    if (reason == m_searchReason)
        return;
    // The old query is ended before the new reason is checked, so a reason outside the table
    // leaves no search running.
    if (m_searchReason)
        ClearSearch();
    if (!reason)
        return;
    const int index = LfgConstGetReasonIndex(reason);
    if (!DATA_CHECK_OK(index >= 0, "group finding: a search for a reason outside the table"))
        return;
    m_searchReason = reason;
    m_searchValue = LfgConstGetReasonValue(reason);
    const uint32_t world = LfgQueryWorld(reason, s_portal.homeWorld ? s_portal.homeWorld() : 0);
    // The query has no name until the portal reports one, through OnQueryStarted or the first
    // index entry.
    m_queryName.Clear();
    if (s_portal.startQuery)
        (void)s_portal.startQuery(static_cast<uint32_t>(index), world, m_searchValue);
    ResetListings();
}

void CContext::EndQuery(const char16_t* queryName) {
    if (!s_portal.stopQuery || !queryName || !*queryName)
        return;
    const uint32_t transactionId = s_portal.stopQuery(queryName);
    // The stop is a transaction of its own; a non-zero id is passed on so that its outcome can be
    // followed.
    if (transactionId && s_watch)
        s_watch(transactionId);
}

void CContext::ClearSearch() {
    // Needs the name, so it runs before the name is cleared. A query that has no name yet cannot
    // be stopped here; OnQueryStarted ends it when it reports in and no search is set.
    if (m_searchReason && !m_queryName.IsEmpty())
        EndQuery(m_queryName.Str());
    m_searchReason = nullptr;
    m_queryName.Clear();
}

void CContext::RestartSearch() {
    // Kept aside because ClearSearch resets m_searchReason; without that reset SetSearchReason
    // would see the same reason and return at once.
    const LfgReasonRecord* reason = m_searchReason;
    ClearSearch();
    SetSearchReason(reason);
}

void CContext::OnQueryStarted(const char16_t* queryName) {
    if (!m_searchReason) {
        // A query this context no longer wants.
        if (DATA_CHECK_OK(queryName && *queryName, "group finding: a query started without a name"))
            EndQuery(queryName);
        return;
    }
    m_queryName = queryName ? queryName : u"";
    // With the delay at 0 and the page empty, ScheduleChange starts a full delay. TellListings
    // then announces the empty list right away, and the first results follow when the delay runs
    // out.
    m_refreshDelay = 0;
    DeleteAll();
    ScheduleChange();
    TellListings();
}

// Creates, updates or removes one listing. Entries of another query are dropped, and those that
// arrive without any search get their query stopped.
void CContext::OnIndexEntry(const PortalClient::ChannelListed& listed) {
    const char16_t* query = listed.query ? listed.query : u"";
    if (!m_searchReason) {
        EndQuery(query);
        return;
    }
    if (!m_queryName.IsEmpty() && !(m_queryName == query))
        return;
    // An entry can arrive before the query's name is known; its query name is then taken as the
    // current one.
    if (m_queryName.IsEmpty())
        m_queryName = query;
    const PlListingEntry* entry = listed.entry;
    if (!DATA_CHECK_OK(entry && entry->name && *entry->name, "group finding: an index entry without channel name"))
        return;
    const LfgReasonRecord* reason = LfgConstGetReasonByIndex(entry->lfgOn);
    // An index past the reason table says nothing about the channel.
    if (!DATA_CHECK_OK(reason || entry->lfgOn == 0xFFFFFFFFu, "group finding: reason index %u", entry->lfgOn))
        return;
    CLfgGroupData* listing = FindListing(entry->name);
    if (reason != m_searchReason || !reason) {
        // The channel left the searched reason.
        if (!listing)
            return;
        const int slot = PageIndexOf(listing);
        // A slot below m_enumPosition has already been passed in the walk: with position 3 those
        // are slots 0 to 2. Such a listing is only closed and keeps its slot until the page is
        // pruned or reset; others are deleted at once.
        if (m_enumCount > 0 && slot >= 0 && slot < m_enumPosition) {
            listing->SetOpen(0);
            if (listing->IsOwnGroup()) {
                m_ownSeen = false;
                m_pendingLanguage = LFG_LANGUAGE_NONE;
                m_publishedLanguage = LFG_LANGUAGE_NONE;
                m_pendingDescription.Clear();
                m_publishedDescription.Clear();
            }
            ScheduleChange();
        } else {
            DeleteListing(listing);
        }
        return;
    }
    if (!listing) {
        // At the limit new channels are ignored, while known listings are still updated.
        if (m_listings.Count() >= LFG_LISTINGS_MAX)
            return;
        listing = MemNew<CLfgGroupData>(WldMemCategory());
        // The name must be set before Add, as it is the key under which FindListing and
        // DeleteListing look the listing up.
        listing->SetGroupName(entry->name);
        m_listings.Add(listing->GetGroupName().Str(), listing);
        // Starts the delay again for each new listing, so a burst of them is announced once, after
        // the last. The ScheduleChange at the end then has nothing to do.
        m_refreshDelay = LFG_REFRESH_DELAY_SECONDS;
    }
    listing->SetEncodedDescription(entry->description ? entry->description : u"");
    listing->SetListingWord(entry->language);
    listing->SetWorldId(entry->worldId);
    uint8_t change[16];
    std::memcpy(change, &entry->changeId, sizeof change);
    listing->SetFirstTag(change);
    listing->SetOpen(1);
    listing->SetReason(reason);
    listing->SetStoredMemberCount(static_cast<int32_t>(entry->currentCount));
    listing->SetCapacity(static_cast<int32_t>(entry->maximumCount));
    uint8_t leader[16];
    std::memcpy(leader, &entry->leaderId, sizeof leader);
    listing->SetSecondTag(leader);
    listing->SetSecondText(entry->leaderText ? entry->leaderText : u"");
    listing->SetLeaderProfession(static_cast<int32_t>(entry->leaderValue));
    // Fills the four entries that have relations; the fifth is not touched.
    for (unsigned i = 0; i < 4; ++i)
        (void)listing->SetMember(i, listed.members[i].id, listed.members[i].number, listed.members[i].name);
    // The own group's first appearance in the results is the moment to send what was still
    // waiting; m_ownSeen keeps later updates from sending it again.
    if (!m_ownSeen && listing->IsOwnGroup()) {
        m_ownSeen = true;
        if (!m_pendingDescription.IsEmpty()) {
            // Copied because SetOwnDescription clears or reassigns m_pendingDescription, and a
            // pointer into that string would not survive it.
            const TString<char16_t> pending = m_pendingDescription;
            (void)SetOwnDescription(pending.Str());
        }
        if (m_pendingLanguage != LFG_LANGUAGE_NONE)
            (void)SetOwnLanguage(m_pendingLanguage);
    }
    ScheduleChange();
}

// ---- The own advertisement ----

bool CContext::OwnChannel(const LfgReasonRecord* reason, LfgOwnChannel* out) const {
    return reason && s_portal.ownChannel && s_portal.ownChannel(LfgConstGetChannelType(reason), out);
}

bool CContext::HasOwnGroupChannel() const {
    LfgOwnChannel own;
    return OwnChannel(m_ownReason, &own);
}

// The channel's name is its GUID written as text, and the parsed form is what the messages carry.
bool CContext::OwnChannelId(Guid* id) const {
    LfgOwnChannel own;
    *id = {};
    if (!OwnChannel(m_ownReason, &own))
        return false;
    (void)GuidFromStr(own.name ? own.name : u"", id);
    return true;
}

// Without a channel of the right type this only asks for one and remembers the reason;
// OnOwnChannelAdded calls it again once the channel is there, and message 231 goes out then.
void CContext::ListOwnGroup(const LfgReasonRecord* reason) {
    if (!reason)
        return;
    LfgOwnChannel own;
    const uint32_t type = LfgConstGetChannelType(reason);
    if (!OwnChannel(reason, &own)) {
        m_ownReason = nullptr;
        m_ownSeen = false;
        if (s_portal.createChannel)
            (void)s_portal.createChannel(type);
        m_pendingReason = reason;
        return;
    }
    // The channel's own limit comes first and the reason's maximum is used when it is 0. A full
    // group, or one already listed for this reason, sends nothing.
    const uint32_t limit = own.memberLimit ? own.memberLimit : LfgConstGetGroupMaxSize(reason);
    if (own.memberCount >= limit || reason == m_ownReason)
        return;
    m_pendingReason = nullptr;
    LfgMsgCliChannel msg{231, {}, ReasonIndexOf(reason)};
    Guid id{};
    (void)GuidFromStr(own.name ? own.name : u"", &id);
    std::memcpy(msg.channel, &id, sizeof msg.channel);
    (void)MissionCliSend(msg);
}

// Sends at once when the group is listed and has a channel; otherwise the text is kept and sent
// later from OnOwnChannelAdded or OnIndexEntry. True means accepted, not yet published.
bool CContext::SetOwnDescription(const char16_t* text) {
    const char16_t* value = text ? text : u"";
    // Must be strictly shorter than the limit that s_req229 sets for the string.
    if (!DATA_CHECK_OK(StrLen(value) < LFG_GROUP_DESCRIPTION_MAX_CHARS,
                       "group finding: a description of %u characters", StrLen(value)))
        return false;
    Guid id;
    if (m_ownReason && OwnChannelId(&id)) {
        LfgMsgCli229 msg{229, {}, ReasonIndexOf(m_ownReason), value};
        std::memcpy(msg.channel, &id, sizeof msg.channel);
        (void)MissionCliSend(msg);
        m_pendingDescription.Clear();
    } else {
        m_pendingDescription = value;
    }
    return true;
}

bool CContext::SetOwnLanguage(int32_t language) {
    if (!DATA_CHECK_OK(language == LANGUAGE_INVALID || (language >= 0 && language < LANGUAGE_VALID_LOCALES),
                       "group finding: language %d", language))
        return false;
    // Unlike the description, the language stays pending after it is sent, until
    // OnOwnChannelLanguage confirms it.
    m_pendingLanguage = language;
    Guid id;
    if (m_ownReason && OwnChannelId(&id)) {
        LfgMsgCli230 msg{230, {}, ReasonIndexOf(m_ownReason), static_cast<uint32_t>(language)};
        std::memcpy(msg.channel, &id, sizeof msg.channel);
        (void)MissionCliSend(msg);
    }
    return true;
}

// Leaves m_ownReason alone; it changes when the portal reports back, for example through
// OnOwnChannelReason.
void CContext::UnlistOwnGroup() {
    LfgOwnChannel own;
    if (!OwnChannel(m_ownReason, &own))
        return;
    const uint32_t type = LfgConstGetChannelType(m_ownReason);
    LfgMsgCliChannel msg{232, {}, ReasonIndexOf(m_ownReason)};
    Guid id{};
    (void)GuidFromStr(own.name ? own.name : u"", &id);
    std::memcpy(msg.channel, &id, sizeof msg.channel);
    (void)MissionCliSend(msg);
    // A party of one serves no purpose once it is unlisted, so the player leaves it; larger
    // parties and squads stay together.
    if (type == PORTAL_CHANNEL_TYPE_PARTY && own.memberCount < 2 && s_portal.leave)
        (void)s_portal.leave(type);
}

// Two cases. A channel that already has a reason is taken over as the own advertisement; one
// without is matched against the reason that ListOwnGroup left waiting, which is then listed.
void CContext::OnOwnChannelAdded(uint32_t channelType, uint32_t reasonIndex) {
    if (reasonIndex != 0xFFFFFFFFu) {
        m_ownReason = LfgConstGetReasonByIndex(reasonIndex);
        if (m_ownReason) {
            TellOwnReason();
            PruneListings();
            m_refreshDelay = LFG_REFRESH_DELAY_SECONDS;
        }
        return;
    }
    // A channel of another type is not the one that was asked for, so the pending reason goes on
    // waiting.
    if (!m_pendingReason || LfgConstGetChannelType(m_pendingReason) != channelType)
        return;
    // Taken aside because ListOwnGroup resets m_pendingReason when it sends.
    const LfgReasonRecord* pending = m_pendingReason;
    ListOwnGroup(pending);
    if (!m_pendingDescription.IsEmpty()) {
        const TString<char16_t> text = m_pendingDescription;
        (void)SetOwnDescription(text.Str());
    }
    // A language that is already published is not sent again.
    if (m_pendingLanguage != LFG_LANGUAGE_NONE && m_pendingLanguage != m_publishedLanguage)
        (void)SetOwnLanguage(m_pendingLanguage);
    RestartSearch();
}

// Pending wishes are dropped in either case; the reason and the published language go only when
// neither membership nor an invitation is left.
void CContext::OnOwnChannelRemoved(uint32_t channelType, bool stillBelongs) {
    if (!m_ownReason || LfgConstGetChannelType(m_ownReason) != channelType)
        return;
    m_pendingReason = nullptr;
    m_pendingLanguage = LFG_LANGUAGE_NONE;
    m_pendingDescription.Clear();
    m_publishedDescription.Clear();
    if (!stillBelongs) {
        m_ownReason = nullptr;
        m_ownSeen = false;
        m_publishedLanguage = LFG_LANGUAGE_NONE;
    }
}

// An index that gives no record clears the own reason, which is how a withdrawn advertisement
// arrives here. The same reason again is ignored, so the page is not rebuilt for nothing.
void CContext::OnOwnChannelReason(bool member, uint32_t reasonIndex) {
    const LfgReasonRecord* reason = LfgConstGetReasonByIndex(reasonIndex);
    if (!member || reason == m_ownReason)
        return;
    m_ownReason = reason;
    TellOwnReason();
    PruneListings();
    m_refreshDelay = LFG_REFRESH_DELAY_SECONDS;
}

// The published value replaces any wish still pending, so it is not sent a second time.
void CContext::OnOwnChannelLanguage(int32_t language) {
    m_publishedLanguage = language;
    m_pendingLanguage = LFG_LANGUAGE_NONE;
}

void CContext::OnOwnChannelDescription(const char16_t* text) {
    m_pendingDescription.Clear();
    const char16_t* value = text ? text : u"";
    // Text from the portal is cut to the limit, where SetOwnDescription refuses it.
    m_publishedDescription.Assign(value, 0, std::min<unsigned>(StrLen(value), LFG_GROUP_DESCRIPTION_MAX_CHARS));
}

// ---- Joining and the back-off ----

void CContext::JoinListing(const CLfgGroupData& listing) {
    // The listing's own reason says what group it is (the search may have
    // ended since it was listed).
    const LfgReasonRecord* reason = listing.GetReason() ? listing.GetReason() : m_searchReason;
    // With no reason at all the listing is treated as a party.
    const uint32_t type = reason ? LfgConstGetChannelType(reason) : PORTAL_CHANNEL_TYPE_PARTY;
    LfgOwnChannel own;
    const bool hasParty = s_portal.ownChannel && s_portal.ownChannel(PORTAL_CHANNEL_TYPE_PARTY, &own);
    if (type == PORTAL_CHANNEL_TYPE_SQUAD || type == PORTAL_CHANNEL_TYPE_SQUAD2) {
        const bool hasSquad = s_portal.ownChannel && s_portal.ownChannel(type, &own);
        // A player who already has a party or squad joins a squad by its name; a lone player asks
        // through one of its members instead.
        if (hasParty || hasSquad) {
            if (s_portal.joinByName)
                (void)s_portal.joinByName(type, listing.GetGroupName().Str());
        } else {
            for (unsigned i = 0; i < LFG_GROUP_RELATION_ENTRIES; ++i) {
                const Guid& member = listing.GetMemberId(i);
                if (!GuidIsZero(member)) {
                    if (s_portal.requestWithUser)
                        (void)s_portal.requestWithUser(type, member);
                    // One request is enough, so the loop ends at the first member with an id.
                    break;
                }
            }
        }
    } else if (hasParty) {
        // Here a request goes to every member that has an id, not just the first.
        for (unsigned i = 0; i < LFG_GROUP_RELATION_ENTRIES; ++i) {
            const Guid& member = listing.GetMemberId(i);
            if (!GuidIsZero(member) && s_portal.requestWithUser)
                (void)s_portal.requestWithUser(PORTAL_CHANNEL_TYPE_PARTY, member);
        }
    } else if (s_portal.joinByName) {
        (void)s_portal.joinByName(PORTAL_CHANNEL_TYPE_PARTY, listing.GetGroupName().Str());
    }
    NoteRequest();
}

// The first four requests cost nothing; then the wait is 5 seconds for the fifth, 25 for the
// sixth, 125 for the seventh and 300 from the eighth on, where 625 is capped. The result is cached
// until NoteRequest changes the count.
uint32_t CContext::BackoffSeconds() const {
    if (m_cachedBackoff < 0) {
        int64_t seconds = 0;
        if (m_requestCount > 4) {
            seconds = 5;
            // Stopping at 300 also keeps the product from growing without bound for large counts.
            for (uint32_t n = 5; n < m_requestCount && seconds < 300; ++n)
                seconds *= 5;
            seconds = std::min<int64_t>(seconds, 300);
        }
        m_cachedBackoff = seconds;
    }
    return static_cast<uint32_t>(m_cachedBackoff);
}

void CContext::NoteRequest() {
    const uint32_t now = NowMs();
    // A quiet spell longer than the wait plus 6 seconds forgives earlier requests: after the fifth
    // that is more than 11 seconds. This has to use the old count, so it comes before the
    // increment. The unsigned difference stays right when the millisecond clock wraps.
    if (m_requestCount && now - m_lastRequestMs > (BackoffSeconds() + 6) * 1000u)
        m_requestCount = 0;
    ++m_requestCount;
    m_lastRequestMs = now;
    // The count has changed, so the cached wait no longer holds.
    m_cachedBackoff = -1;
}

// Only reports the time left; JoinListing does not consult it.
uint32_t CContext::GetRequestWaitMs() const {
    const uint32_t waitMs = BackoffSeconds() * 1000u;
    const uint32_t since = NowMs() - m_lastRequestMs;
    // The comparison keeps the unsigned subtraction from going below zero. With six requests and
    // 10 seconds gone, 25000 - 10000 leaves 15000 ms.
    return !m_requestCount || since > waitMs ? 0 : waitMs - since;
}

}  // namespace LfgClient
