// Users, channels, groups and contacts of the portal model.
#include "Vara/Portal/Cli/PlCli.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace PortalClient {

// ---- Watched objects ----

CWatchedObject::CWatchedObject(CContext* context) : m_context(context), m_serial(context->NextSerialNumber()) {}

// Marks the object and hands it to the context's queue. The mark also keeps CanDelete false for
// users and channels while the change is waiting.
void CWatchedObject::SetPendingWatch() {
    m_pendingWatch = true;
    m_context->QueueWatchChange(this);
}

void CWatchedObject::ClearPendingWatch() {
    ASSERTMSG(m_pendingWatch, "m_flags.TestBits(FLAG_PENDING_WATCH)");
    m_pendingWatch = false;
}

// Compares the combined flags before and after, so a request that adds no new flag queues nothing.
// RemoveWatch works the same way in the other direction.
void CWatchedObject::AddWatch(uint32_t flags) {
    const uint32_t before = m_watch.GetFlags();
    m_watch.Add(flags);
    if (m_watch.GetFlags() != before)
        SetPendingWatch();
}

void CWatchedObject::RemoveWatch(uint32_t flags) {
    const uint32_t before = m_watch.GetFlags();
    m_watch.Remove(flags);
    if (m_watch.GetFlags() != before)
        SetPendingWatch();
}

namespace {

void AddReason(TString<char16_t>* reasons, const char16_t* word) {
    if (reasons)
        reasons->Append(word);
}

}  // namespace

// ---- Users ----

CUser::CUser(CContext* context, const Guid& userId) : CWatchedObject(context), m_userId(userId) {
    m_channels.SetChunk(16);
    m_groups.SetChunk(9);
}

CUser::~CUser() {
    // Contacts and other holders read null from here on.
    ClearRefLinks();
}

bool CUser::IsClient() const { return m_context->GetClientUser() == this; }

// Dropping the last reference does not delete the user; it merely lifts one of the reasons
// CanDelete gives for keeping it.
void CUser::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    --m_refCount;
}

// A linear search whose result holds just until the list changes, as removals move the last entry
// into the gap. Returns -1 when the user has no entry for the channel; an invited user does have
// one.
int CUser::FindChannel(const CChannel* channel) const {
    for (unsigned i = 0; i < m_channels.Count(); ++i) {
        if (m_channels[i].channel == channel)
            return static_cast<int>(i);
    }
    return -1;
}

int CUser::FindGroup(const CGroup* group) const {
    for (unsigned i = 0; i < m_groups.Count(); ++i) {
        if (m_groups[i].group == group)
            return static_cast<int>(i);
    }
    return -1;
}

// Turns a membership into the index of the user's record in the channel's member array. It is
// right as long as each swap in that array also corrects the moved user's memberIndex, as
// SetChannelMember does.
int CUser::ChannelMemberIndex(const CChannel* channel) const {
    const int index = FindChannel(channel);
    return index < 0 ? -1 : static_cast<int>(m_channels[static_cast<unsigned>(index)].memberIndex);
}

int CUser::GroupMemberIndex(const CGroup* group) const {
    const int index = FindGroup(group);
    return index < 0 ? -1 : static_cast<int>(m_groups[static_cast<unsigned>(index)].memberIndex);
}

EPortalChannelRole CUser::GetChannelRole(const CChannel* channel) const {
    const int index = FindChannel(channel);
    return index < 0 ? PORTAL_CHANNEL_ROLE_NONE : m_channels[static_cast<unsigned>(index)].role;
}

const char16_t* CUser::GetGroupRole(const CGroup* group) const {
    const int index = FindGroup(group);
    return index < 0 ? u"" : m_groups[static_cast<unsigned>(index)].role.Str();
}

// The looking-for-group flag shows solely on top of the online status; with any other network
// status that status wins and the flag is ignored. Listeners are told when the resulting status
// differs, not when an input does.
void CUser::RecomputeStatus() {
    const EPortalStatus old = m_status;
    if (m_netStatus == NET_PORTAL_STATUS_ONLINE && (m_flagBits & PL_USER_FLAG_LFG))
        m_status = PORTAL_STATUS_LFG;
    else
        m_status = PlUtilFromNet(static_cast<ENetPortalStatus>(m_netStatus));
    if (m_status != old)
        m_context->m_contextNotify.Notify(&IContextNotify::OnUserStatusChanged, this);
}

// The client itself comes first, then users whose party the client belongs to or is invited to.
// The party is read from the user's exclusive place, so a user merely invited to a party does not
// qualify through it.
uint32_t CUser::GetWatchClass() const {
    if (IsClient())
        return 11;
    const CUser* client = m_context->GetClientUser();
    const CChannel* party = m_places[PLACE_PARTY];
    if (client && party) {
        const EPortalChannelRole role = client->GetChannelRole(party);
        if (PortalConstIsMember(role) || PortalConstIsInvited(role))
            return 9;
    }
    return 0;
}

// All conditions are checked even after one has failed, so the text names each reason: a user in a
// group with two references gives "Groups DRefCount(2) ". With null reasons just the verdict is
// computed.
bool CUser::CanDelete(TString<char16_t>* reasons) const {
    if (reasons)
        reasons->Clear();
    bool deletable = true;
    auto block = [&](bool condition, const char16_t* word) {
        if (condition) {
            AddReason(reasons, word);
            deletable = false;
        }
    };
    block(m_updating, u"Update ");
    block(m_groups.Count() != 0, u"Groups ");
    if (m_refCount) {
        char16_t text[32];
        StrPrintf(text, 32, u"DRefCount(%u) ", m_refCount);
        block(true, text);
    }
    block(IsClient(), u"DClient ");
    block(m_channels.Count() != 0, u"DChannels ");
    // The contact lookup is skipped when there are no contacts at all.
    block(m_context->ContactCount() && m_context->FindContact(m_userId) != nullptr, u"DContacts ");
    block(IsPendingWatch(), u"DPendingWatch ");
    return deletable;
}

// ---- App data ----

CAppDataStore::CAppDataStore(CContext* context, const CRadKeyDefs* keys, CChannel* channel, CGroup* group,
                             CUser* member)
    : m_data(keys), m_context(context), m_channel(channel), m_group(group), m_member(member) {
    // From here on the data reports its changes to OnRemoved and OnChanged, which use the pointers
    // set above to choose the listeners.
    m_data.SetListener(this);
}

// The owner pointers select the event: channel and member for a member's data in a channel,
// channel alone for the channel's own, member alone for a member's data in a group, neither for
// the group's own. The channel is tested first, so a store for a group must have a null channel.
// OnChanged follows the same order.
void CAppDataStore::OnRemoved(const CRadEntry& entry) {
    if (m_channel && m_member)
        m_context->m_channelNotify.Notify(&IChannelNotify::OnMemberAppDataRemoved, m_channel, m_member, entry);
    else if (m_channel)
        m_context->m_channelNotify.Notify(&IChannelNotify::OnAppDataRemoved, m_channel, entry);
    else if (m_member)
        m_context->m_groupNotify.Notify(&IGroupNotify::OnMemberAppDataRemoved, m_group, m_member, entry);
    else
        m_context->m_groupNotify.Notify(&IGroupNotify::OnAppDataRemoved, m_group, entry);
}

void CAppDataStore::OnChanged(const CRadEntry& entry) {
    if (m_channel && m_member)
        m_context->m_channelNotify.Notify(&IChannelNotify::OnMemberAppDataChanged, m_channel, m_member, entry);
    else if (m_channel)
        m_context->m_channelNotify.Notify(&IChannelNotify::OnAppDataChanged, m_channel, entry);
    else if (m_member)
        m_context->m_groupNotify.Notify(&IGroupNotify::OnMemberAppDataChanged, m_group, m_member, entry);
    else
        m_context->m_groupNotify.Notify(&IGroupNotify::OnAppDataChanged, m_group, entry);
}

// ---- Channels ----

CChannel::CChannel(CContext* context, const char16_t* name, EPortalChannelType type)
    : CWatchedObject(context), m_name(name), m_type(type) {
    // The channel's own store has no member, so its entries raise the channel events and not the
    // member ones. The channel type decides which keys it knows.
    m_appData = MemNew<CAppDataStore>(MemCategoryGetUncategorized(), context, PlIntGetChannelKeys(type), this,
                                      nullptr, nullptr);
}

CChannel::~CChannel() {
    ClearRefLinks();
    MemDelete(m_appData);
}

// Asks the user instead of scanning m_members, so the cost depends on how many channels the user
// is in. A record without a matching entry in the user's list would not be found.
int CChannel::FindMember(const CUser* user) const { return user->ChannelMemberIndex(this); }

// An invitation counts as much as membership here; without a client user the channel falls into
// the general class.
uint32_t CChannel::GetWatchClass() const {
    const CUser* client = m_context->GetClientUser();
    if (client) {
        const EPortalChannelRole role = client->GetChannelRole(this);
        if (PortalConstIsMember(role) || PortalConstIsInvited(role))
            return 10;
    }
    return 2;
}

// Any member record, invited ones included, keeps the channel alive, and so does a queued watch
// change.
bool CChannel::CanDelete(TString<char16_t>* reasons) const {
    if (reasons)
        reasons->Clear();
    bool deletable = true;
    auto block = [&](bool condition, const char16_t* word) {
        if (condition) {
            AddReason(reasons, word);
            deletable = false;
        }
    };
    block(m_updating, u"Update ");
    block(m_creating, u"Creating ");
    block(m_members.Count() != 0, u"DUser ");
    block(IsPendingWatch(), u"DPendingWatch ");
    return deletable;
}

// ---- Groups ----

CGroup::CGroup(CContext* context, const Guid& groupId, const char16_t* name, EPortalGroupType type)
    : CWatchedObject(context), m_groupId(groupId), m_name(name), m_type(type) {
    m_appData = MemNew<CAppDataStore>(MemCategoryGetUncategorized(), context, PlIntGetGroupKeys(type), nullptr, this,
                                      nullptr);
}

CGroup::~CGroup() {
    ClearRefLinks();
    // The group owns its role objects and frees them together with its own store.
    for (CPlRole* role : m_roles)
        MemDelete(role);
    MemDelete(m_appData);
}

int CGroup::FindMember(const CUser* user) const { return user->GroupMemberIndex(this); }

// The role is read from each user's membership, since the member record holds none. The length
// passed on counts the terminator, as in SetGroupMember, and a record without a user is tested as
// an empty role.
unsigned CGroup::PendingCount() const {
    unsigned pending = 0;
    for (const MemberRecord& member : m_members) {
        const char16_t* role = member.user ? member.user->GetGroupRole(this) : u"";
        if (PortalConstIsPending(role, StrLen(role) + 1))
            ++pending;
    }
    return pending;
}

// The watch names, per list value, the events referenced in it.
void CGroup::GetWatchKey(PlWatchKey* out) const {
    out->id = m_groupId;
    out->type = m_type;
    m_watchSpecs.Clear();
    for (const EventListRef& ref : m_eventLists) {
        const uint32_t bit = 1u << (ref.eventId & 31);
        if (m_watchSpecs.Count() && m_watchSpecs[m_watchSpecs.Count() - 1].value == ref.value)
            m_watchSpecs[m_watchSpecs.Count() - 1].eventMask |= bit;
        else
            m_watchSpecs.Add({ref.value, bit});
    }
    out->eventLists = m_watchSpecs.Data();
    out->eventListCount = m_watchSpecs.Count();
}

// Binary search over references sorted by value, then event id. When the pair is absent, index is
// still set to where it belongs, and AddEventListRefs inserts there to keep the order.
bool CGroup::FindEventListRef(uint32_t value, uint32_t eventId, unsigned* index) const {
    unsigned low = 0, high = m_eventLists.Count();
    while (low < high) {
        const unsigned middle = (low + high) / 2;
        const EventListRef& ref = m_eventLists[middle];
        if (ref.value < value || (ref.value == value && ref.eventId < eventId))
            low = middle + 1;
        else
            high = middle;
    }
    *index = low;
    return low < m_eventLists.Count() && m_eventLists[low].value == value && m_eventLists[low].eventId == eventId;
}

// Counts one reference per id passed, so the same id given twice counts twice. Just a newly
// inserted pair changes the watch key, so raising an existing count queues nothing.
void CGroup::AddEventListRefs(uint32_t value, unsigned count, const uint32_t* eventIds) {
    ASSERTMSG(count && eventIds, "eventListIdsCount && eventListIds");
    bool inserted = false;
    for (unsigned i = 0; i < count; ++i) {
        unsigned index = 0;
        if (!FindEventListRef(value, eventIds[i], &index)) {
            m_eventLists.InsertAt(index) = {eventIds[i], value, 0};
            inserted = true;
        }
        // After an insertion this raises the new entry from 0 to 1, so both paths share the line.
        ++m_eventLists[index].references;
    }
    if (inserted)
        SetPendingWatch();
}

// Expects each pair to have been added before, and as often as it is removed. An entry goes when
// its count reaches 0: a pair added twice survives the first removal, and no watch change is
// queued until the second.
void CGroup::RemoveEventListRefs(uint32_t value, unsigned count, const uint32_t* eventIds) {
    ASSERTMSG(count && eventIds, "eventListIdsCount && eventListIds");
    bool removed = false;
    for (unsigned i = 0; i < count; ++i) {
        unsigned index = 0;
        const bool found = FindEventListRef(value, eventIds[i], &index);
        ASSERTMSG(found, "eventListRefs");
        ASSERTMSG(m_eventLists[index].references, "eventListRefs->references");
        if (--m_eventLists[index].references == 0) {
            m_eventLists.RemoveAt(index);
            removed = true;
        }
    }
    if (removed)
        SetPendingWatch();
}

// A null name is compared as empty text. The result is null when no role matches, and the group
// keeps ownership of what is returned.
CPlRole* CGroup::FindRole(const char16_t* name) const {
    for (CPlRole* role : m_roles) {
        if (StrCmp(role->GetName(), name ? name : u"") == 0)
            return role;
    }
    return nullptr;
}

uint32_t CGroup::GetWatchClass() const {
    const CUser* client = m_context->GetClientUser();
    if (!client)
        return 1;
    const char16_t* role = client->GetGroupRole(this);
    const unsigned length = StrLen(role) + 1;
    if (PortalConstIsMemberRoleText(role, length) || PortalConstIsInvitedText(role, length))
        return 7;
    return 1;
}

// A group is kept in every case; the reasons are gathered just for the text, where "DNever " is
// always present.
bool CGroup::CanDelete(TString<char16_t>* reasons) const {
    if (reasons) {
        reasons->Clear();
        if (m_updating)
            reasons->Append(u"Update ");
        reasons->Append(u"DNever ");
        if (IsPendingWatch())
            reasons->Append(u"DPendingWatch ");
    }
    return false;
}

// ---- Leaders and leaderboards ----

CLeader::CLeader(CContext* context, const Guid& leaderId, EPortalLeaderType type)
    : m_context(context), m_leaderId(leaderId), m_type(type) {}

CLeader::~CLeader() { ClearRefLinks(); }

void CLeader::SetPendingWatch() { m_context->QueueWatchChange(this); }

bool CLeader::GetIsClient() const { return m_context->GetClientLeader() == this; }

// Watching requires this to be the client's leader, but stopping does not, so a watch can still be
// dropped after the client's leader has changed.
void CLeader::Watch(bool on) {
    constexpr uint32_t CLIENT_LEADER_WATCH = 255;
    if (on)
        ASSERTMSG(GetIsClient(), "GetIsClient()");
    const uint32_t before = m_watch.GetFlags();
    if (on)
        m_watch.Add(CLIENT_LEADER_WATCH);
    else
        m_watch.Remove(CLIENT_LEADER_WATCH);
    if (m_watch.GetFlags() != before)
        SetPendingWatch();
}

// Returns 0 when the leader has no standing on the board.
uint32_t CLeader::RankOn(const CLeaderboard* board) const {
    for (const Standing& standing : m_boards) {
        if (standing.board == board)
            return standing.rank;
    }
    return 0;
}

bool CLeader::CanDelete(TString<char16_t>* reasons) const {
    if (reasons)
        reasons->Clear();
    if (!GetIsClient())
        return true;
    AddReason(reasons, u"DClient ");
    return false;
}

CLeaderboard::CLeaderboard(CContext* context, const Guid& boardId) : m_context(context), m_boardId(boardId) {}

CLeaderboard::~CLeaderboard() {
    ClearRefLinks();
    // The board owns the data behind each entry, so it is freed here and not by the leaders.
    for (EntryData& entry : m_entryData)
        MemDelete(entry.data);
}

void CLeaderboard::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    --m_refCount;
}

bool CLeaderboard::CanDelete(TString<char16_t>* reasons) const {
    if (reasons)
        reasons->Clear();
    bool deletable = true;
    // One reason is enough however the client appears among the leaders, hence the break. The
    // reference count is still checked afterwards, so both reasons can be listed.
    for (const CLeader* leader : m_leaders) {
        if (leader->GetIsClient()) {
            AddReason(reasons, u"DBoard contains client ");
            deletable = false;
            break;
        }
    }
    if (m_refCount) {
        char16_t text[32];
        StrPrintf(text, 32, u"DRefCount(%u) ", m_refCount);
        AddReason(reasons, text);
        deletable = false;
    }
    return deletable;
}

// ---- Gem vault ----

CGemVault::CGemVault(CContext* context, const Guid& userId) : m_context(context), m_userId(userId) {}

CGemVault::~CGemVault() { ClearRefLinks(); }

void CGemVault::SetPendingWatch() { m_context->QueueWatchChange(this); }

bool CGemVault::IsClient() const { return m_context->GetClientGemVault() == this; }

// Switching on twice queues a change just if the combined flags differ the second time.
void CGemVault::Watch(bool on) {
    const uint32_t before = m_watch.GetFlags();
    if (on)
        m_watch.Add(1);
    else
        m_watch.Remove(1);
    if (m_watch.GetFlags() != before)
        SetPendingWatch();
}

bool CGemVault::CanDelete(TString<char16_t>* reasons) const {
    if (reasons)
        reasons->Clear();
    if (!IsClient())
        return true;
    AddReason(reasons, u"DClient ");
    return false;
}

// ---- Contacts ----

CContact::CContact(CContext* context, const Guid& ownerId, const Guid& targetId)
    : m_context(context), m_ownerId(ownerId), m_targetId(targetId) {
    // If the context does not know the user, the target is null and SetState stores states without
    // touching a watch.
    m_target.Set(context->FindUser(targetId));
}

CContact::~CContact() {
    // Followed contacts watch their target's status.
    SetState(2);
}

// States 5 and 6 are the watched ones. Going from 2 to 5 adds the status watch, 5 to 6 leaves it
// alone, and 6 to 2 removes it, so a contact's requests stay paired. The state is stored even
// without a target, and a target that has been destroyed reads as null and is skipped.
void CContact::SetState(uint32_t state) {
    const bool watchedBefore = m_state == 5 || m_state == 6;
    const bool watchedNow = state == 5 || state == 6;
    m_state = state;
    CUser* target = m_target.Get();
    if (!target || watchedBefore == watchedNow)
        return;
    if (watchedNow)
        target->AddWatch(PORTAL_USER_WATCH_STATUS);
    else
        target->RemoveWatch(PORTAL_USER_WATCH_STATUS);
}

}  // namespace PortalClient
