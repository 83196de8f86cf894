// The portal client context: tables, listeners, object lifetimes, the sweep
// and the reset.
#include "Vara/Portal/Cli/PlCli.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"

namespace PortalClient {

namespace {

// Requests go nowhere when the context was made without a sender.
class CNoSender final : public IPlCliRequestSender {
public:
    // Each override drops its arguments, so the transaction manager can be given a sender that is
    // never null.
    void SendUserWatchBatch(const Guid*, unsigned, uint32_t) override {}
    void SendChannelWatchBatch(const char16_t* const*, unsigned, uint32_t) override {}
    void SendWatch(uint32_t, EPortalObjectType, const PlWatchKey&, uint32_t) override {}
    void SendLookupUser(uint32_t, const char16_t*, const Guid&, uint32_t) override {}
    void SendLookupGroup(uint32_t, const char16_t*, const Guid&, uint32_t) override {}
};
// One instance can serve several contexts at once because the class holds no state.
CNoSender s_noSender;

// The values of a table, so that objects can be destroyed while it changes.
template <class K, class V, class T>
TArray<V> Values(const TDictionary<K, V, T>& table) {
    // Walks the raw slots and skips the unused ones, so the result is in slot order. It copies the
    // stored pointers only: the list stays the same when the table changes, but an entry dangles
    // once its object is destroyed.
    TArray<V> values;
    for (unsigned i = 0; i < table.Capacity(); ++i) {
        if (table.IsUsed(i))
            values.Add(table.At(i).value);
    }
    return values;
}

}  // namespace

// The context works with any of these hooks absent: a missing sender is replaced here, and a
// missing clock, client id or request hook is checked at each use.
CContext::CContext(const ContextHooks& hooks)
    : m_hooks(hooks),
      m_transactionMgr(&m_ids, hooks.sender ? hooks.sender : &s_noSender, hooks.clock) {
    // Uses the same choice of clock as Update, since the two readings are subtracted there. The
    // first sweep is therefore due one full period after construction.
    m_lastSweepMs = m_hooks.clock ? m_hooks.clock() : TimeGetMs();
}

// Listeners are told first, while the tables are still full. Reset then destroys the objects and
// goes on notifying, so a listener that stays registered after OnContextDestroying still gets
// OnReset and the destruction callbacks.
CContext::~CContext() {
    m_contextNotify.Notify(&IContextNotify::OnContextDestroying);
    // The variable gives the null argument the type CChannel*. Listeners must expect a null
    // channel in this callback.
    CChannel* none = nullptr;
    m_channelNotify.Notify(&IChannelNotify::OnContextDestroying, none);
    Stop();
    Reset();
    UnlinkPlayer(nullptr);
}

// ---- Listeners ----

namespace {

// A second registration of the same listener does nothing, so a single unregister undoes any
// number of registrations.
template <class I>
void Register(TTagList<I>* list, I* listener) {
    if (!list->IsRegistered(listener))
        list->Add(listener);
}

}  // namespace

void CContext::RegisterContextNotify(IContextNotify* listener) { Register(&m_contextNotify, listener); }
bool CContext::UnregisterContextNotify(IContextNotify* listener) { return m_contextNotify.Remove(listener); }
void CContext::RegisterChannelNotify(IChannelNotify* listener) { Register(&m_channelNotify, listener); }
bool CContext::UnregisterChannelNotify(IChannelNotify* listener) { return m_channelNotify.Remove(listener); }
void CContext::RegisterGroupNotify(IGroupNotify* listener) { Register(&m_groupNotify, listener); }
bool CContext::UnregisterGroupNotify(IGroupNotify* listener) { return m_groupNotify.Remove(listener); }
void CContext::RegisterPartyNotify(IPartyNotify* listener) { Register(&m_partyNotify, listener); }
bool CContext::UnregisterPartyNotify(IPartyNotify* listener) { return m_partyNotify.Remove(listener); }
void CContext::RegisterSquadNotify(ISquadNotify* listener) { Register(&m_squadNotify, listener); }
bool CContext::UnregisterSquadNotify(ISquadNotify* listener) { return m_squadNotify.Remove(listener); }

// ---- Lookups ----

CUser* CContext::FindUser(const Guid& userId) const {
    // The table stores pointers, so Get yields a pointer to the stored pointer, or null for an
    // unknown key. The other Find methods unwrap it the same way.
    CUser* const* user = m_users.Get(userId);
    return user ? *user : nullptr;
}

CChannel* CContext::FindChannel(const char16_t* name) const {
    // A null name must not reach the table, which needs text to look up.
    if (!name)
        return nullptr;
    CChannel* const* channel = m_channels.Get(name);
    return channel ? *channel : nullptr;
}

CGroup* CContext::FindGroup(const Guid& groupId) const {
    // The zero id stands for no group, so it is answered without a lookup.
    if (GuidIsZero(groupId))
        return nullptr;
    CGroup* const* group = m_groups.Get(groupId);
    return group ? *group : nullptr;
}

CLeader* CContext::FindLeader(const Guid& leaderId) const {
    CLeader* const* leader = m_leaders.Get(leaderId);
    return leader ? *leader : nullptr;
}

CLeaderboard* CContext::FindLeaderboard(const Guid& boardId) const {
    CLeaderboard* const* board = m_leaderboards.Get(boardId);
    return board ? *board : nullptr;
}

CLeader* CContext::FindOrCreateLeader(const Guid& leaderId, EPortalLeaderType type, const char16_t* name) {
    // The name is not given to the leader. It only serves to make sure that the user or group
    // behind the leader exists, and a null or empty name skips that step.
    if (name && *name) {
        // A user who is already known may be renamed by this call, while a known group keeps its
        // name. A missing group is created as a guild, and only for an id that is not zero.
        if (type == PORTAL_LEADER_TYPE_USER)
            FindOrCreateUser(leaderId, name);
        else if (!FindGroup(leaderId) && !GuidIsZero(leaderId))
            CreateGroup(leaderId, name, PORTAL_GROUP_TYPE_GUILD);
    }
    // For a known leader the type argument is ignored.
    if (CLeader* leader = FindLeader(leaderId))
        return leader;
    auto* leader = MemNew<CLeader>(MemCategoryGetUncategorized(), this, leaderId, type);
    m_leaders.Add(leaderId, leader);
    const Guid clientId = GetClientUserId();
    // The first leader made with the client's id becomes the client leader and is watched. If the
    // client id is still zero at this point, ResolveClientObjects makes the link later.
    if (!m_clientLeader.IsValid() && !GuidIsZero(clientId) && GuidEqual(clientId, leaderId)) {
        m_clientLeader.Set(leader);
        leader->Watch(true);
    }
    return leader;
}

CLeaderboard* CContext::FindOrCreateLeaderboard(const Guid& boardId) {
    if (CLeaderboard* board = FindLeaderboard(boardId))
        return board;
    auto* board = MemNew<CLeaderboard>(MemCategoryGetUncategorized(), this, boardId);
    m_leaderboards.Add(boardId, board);
    return board;
}

// The leader leaves every board it stands on.
void CContext::LeaveBoards(CLeader* leader) {
    // The link between leader and board is kept on both sides, in m_boards and in the board's
    // m_leaders. This loop clears the board side; the leader's own list is emptied only
    // afterwards, because it is being iterated here.
    for (const CLeader::Standing& standing : leader->m_boards) {
        standing.board->DropEntryAppData(leader->GetLeaderId());
        TArray<CLeader*>& entries = standing.board->m_leaders;
        for (unsigned i = 0; i < entries.Count(); ++i) {
            if (entries[i] == leader) {
                entries.RemoveAt(i);
                // Leaving the loop at once matters, as RemoveAt has shifted the entries behind
                // this index.
                break;
            }
        }
    }
    leader->m_boards.Clear();
}

// The order is fixed: the watch ends while the client pointer is still set, the boards let go of
// the leader, and the table entry is removed while the id can still be read from the object.
// Without LeaveBoards the boards would keep a pointer to freed memory.
void CContext::DestroyLeader(CLeader* leader) {
    if (leader->GetIsClient()) {
        leader->Watch(false);
        m_clientLeader.Clear();
    }
    LeaveBoards(leader);
    m_leaders.Remove(leader->GetLeaderId());
    MemDelete(leader);
}

void CContext::DestroyLeaderboard(CLeaderboard* board) {
    // Mirror image of LeaveBoards: each leader drops its standing on this board. The board's own
    // list needs no clearing because it goes with the board.
    for (CLeader* leader : board->m_leaders) {
        for (unsigned i = 0; i < leader->m_boards.Count(); ++i) {
            if (leader->m_boards[i].board == board) {
                leader->m_boards.RemoveAt(i);
                break;
            }
        }
    }
    m_leaderboards.Remove(board->GetBoardId());
    MemDelete(board);
}

CGemVault* CContext::FindGemVault(const Guid& userId) const {
    CGemVault* const* vault = m_gemVaults.Get(userId);
    return vault ? *vault : nullptr;
}

// Makes a vault without looking for an existing one, so callers check FindGemVault first, as
// ResolveClientObjects does.
CGemVault* CContext::CreateGemVault(const Guid& userId) {
    auto* vault = MemNew<CGemVault>(MemCategoryGetUncategorized(), this, userId);
    m_gemVaults.Add(userId, vault);
    const Guid clientId = GetClientUserId();
    if (!m_clientGemVault.IsValid() && !GuidIsZero(clientId) && GuidEqual(clientId, userId)) {
        m_clientGemVault.Set(vault);
        vault->Watch(true);
    }
    return vault;
}

void CContext::DestroyGemVault(CGemVault* vault) {
    // Undoes the watch that was set when this vault became the client's, before the pointer to it
    // is cleared.
    if (vault->IsClient()) {
        vault->Watch(false);
        m_clientGemVault.Clear();
    }
    m_gemVaults.Remove(vault->GetUserId());
    MemDelete(vault);
}

CContact* CContext::FindContact(const Guid& targetId) const {
    CContact* const* contact = m_contacts.Get(targetId);
    return contact ? *contact : nullptr;
}

// Replaces the content of the list. The contacts still belong to the context, so the pointers are
// good only until the next removal or reset.
void CContext::GetContacts(TArray<CContact*>* out) const {
    out->Clear();
    for (CContact* contact : Values(m_contacts))
        out->Add(contact);
}

void CContext::GetGroups(TArray<CGroup*>* out) const {
    out->Clear();
    for (CGroup* group : Values(m_groups))
        out->Add(group);
}

// Without the hook the result is the zero id, which callers test for and treat as "client not
// known yet".
Guid CContext::GetClientUserId() const { return m_hooks.clientUserId ? m_hooks.clientUserId() : Guid{}; }

// The party is read from the client user's exclusive places, so the result is null until a client
// user exists.
CChannel* CContext::GetClientParty() const {
    const CUser* client = GetClientUser();
    return client ? client->GetExclusive(PLACE_PARTY) : nullptr;
}

CChannel* CContext::GetClientSquad() const {
    const CUser* client = GetClientUser();
    return client ? client->GetExclusive(PLACE_SQUAD) : nullptr;
}

uint32_t CContext::NextSerialNumber() {
    // Hands out the current value and then advances. After 0xFFFFFFFF the next serial is 1, so
    // wrapping around does not produce 0.
    const uint32_t serial = m_serial;
    m_serial = m_serial == 0xFFFFFFFF ? 1 : m_serial + 1;
    return serial;
}

// ---- Creation and destruction ----

CUser* CContext::FindOrCreateUser(const Guid& userId, const char16_t* name) {
    // A null or empty name counts as no name: a new user then gets the placeholder, and a known
    // user keeps the name it has.
    const bool named = name && *name;
    CUser* user = FindUser(userId);
    if (!user) {
        user = MemNew<CUser>(MemCategoryGetUncategorized(), this, userId);
        StrCopy(user->m_name, named ? name : UNNAMED_USER, USER_NAME_CHARS);
        m_users.Add(userId, user);
        // The client user is linked before OnUserCreated goes out, so listeners already see it
        // through GetClientUser. ResolveClientObjects relies on this link and asserts it.
        if (!m_clientUser.IsValid()) {
            const Guid clientId = GetClientUserId();
            if (!GuidIsZero(clientId) && std::memcmp(&clientId, &userId, sizeof userId) == 0) {
                m_clientUser.Set(user);
                user->AddWatch(CLIENT_USER_WATCH);
            }
        }
        LinkPlayer(user);
        m_contextNotify.Notify(&IContextNotify::OnUserCreated, user);
        return user;
    }
    // Listeners hear of a rename only when the text differs, so repeated calls with the same short
    // name stay silent.
    if (named && StrCmp(user->m_name, name) != 0) {
        StrCopy(user->m_name, name, USER_NAME_CHARS);
        m_contextNotify.Notify(&IContextNotify::OnUserNameChanged, user);
    }
    return user;
}

CChannel* CContext::FindOrCreateChannel(const char16_t* name, EPortalChannelType type) {
    if (CChannel* channel = FindChannel(name))
        return channel;
    auto* channel = MemNew<CChannel>(MemCategoryGetUncategorized(), this, name, type);
    // The key is taken from the channel's own name, not from the caller's buffer, and
    // DestroyChannel removes the entry by that same name.
    m_channels.Add(channel->GetName(), channel);
    // The flag is up only while the listeners run, which lets code called from them see that the
    // channel is still being set up.
    channel->m_creating = true;
    m_channelNotify.Notify(&IChannelNotify::OnChannelCreated, channel);
    channel->m_creating = false;
    return channel;
}

// Does not check for an existing group; FindOrCreateLeader looks with FindGroup before it calls
// this.
CGroup* CContext::CreateGroup(const Guid& groupId, const char16_t* name, EPortalGroupType type) {
    auto* group = MemNew<CGroup>(MemCategoryGetUncategorized(), this, groupId, name, type);
    m_groups.Add(groupId, group);
    m_groupNotify.Notify(&IGroupNotify::OnGroupCreated, group);
    return group;
}

void CContext::DestroyUser(CUser* user) {
    // The client link goes first, so during OnUserDestroying this user is no longer the client
    // user, though its memberships are still in place.
    if (user->IsClient()) {
        user->RemoveWatch(CLIENT_USER_WATCH);
        m_clientUser.Clear();
    }
    m_contextNotify.Notify(&IContextNotify::OnUserDestroying, user);
    // Each call must take the last entry off the list, since the loop ends only when the list is
    // empty. Going through SetChannelMember also keeps the channel's member list in step.
    while (user->m_channels.Count())
        SetChannelMember(user->m_channels.Top().channel, user, PORTAL_CHANNEL_ROLE_NONE, 0);
    // For groups an empty role name means leaving, as PORTAL_CHANNEL_ROLE_NONE does for channels.
    while (user->m_groups.Count())
        SetGroupMember(user->m_groups.Top().group, user, u"", 0);
    UnlinkPlayer(user);
    m_users.Remove(user->GetUserId());
    MemDelete(user);
}

void CContext::DestroyChannel(CChannel* channel) {
    // Listeners are told while the members are still listed. DestroyGroup does it the other way
    // round and reports an already emptied group.
    m_channelNotify.Notify(&IChannelNotify::OnChannelDeleted, channel);
    while (channel->m_members.Count())
        SetChannelMember(channel, channel->m_members.Top().user, PORTAL_CHANNEL_ROLE_NONE, 0);
    m_channels.Remove(channel->GetName());
    MemDelete(channel);
}

void CContext::DestroyGroup(CGroup* group) {
    // The number of passes is capped at the starting count: with 3 members there are at most 3
    // removals. If one of them fails to shrink the list, the loop still ends and the assert
    // reports it.
    const unsigned sanityCount = group->m_members.Count();
    for (unsigned sanityIteration = 0; group->m_members.Count() && sanityIteration < sanityCount; ++sanityIteration)
        SetGroupMember(group, group->m_members.Top().user, u"", 0);
    ASSERTMSG(group->m_members.Count() == 0, "m_users.Count() == 0");
    while (group->m_roles.Count()) {
        // The role is already out of the group when listeners hear of it, but it is freed only
        // after they return, so they must not keep the pointer.
        CPlRole* role = group->m_roles.Pop();
        m_groupNotify.Notify(&IGroupNotify::OnRoleRemoved, group, role);
        MemDelete(role);
    }
    m_groupNotify.Notify(&IGroupNotify::OnGroupDeleted, group);
    m_groups.Remove(group->GetGroupId());
    MemDelete(group);
}

void CContext::DestroyContact(CContact* contact) {
    // Sends no notification; Reset calls OnContactRemoved itself before it comes here.
    m_contacts.Remove(contact->GetTargetId());
    MemDelete(contact);
}

void CContext::DeleteIfPossible(CUser* user) {
    // Accepts null. The caller must treat its pointer as invalid afterwards, because the object
    // may be gone.
    if (user && user->CanDelete())
        DestroyUser(user);
}

void CContext::DeleteIfPossible(CChannel* channel) {
    if (channel && channel->CanDelete())
        DestroyChannel(channel);
}

// ---- Sweep, reset, client objects ----

void CContext::Sweep() {
    // One walk of the table collects; the users are destroyed after it.
    TArray<CUser*> users;
    for (unsigned i = 0; i < m_users.Capacity(); ++i) {
        if (m_users.IsUsed(i) && m_users.At(i).value->CanDelete())
            users.Add(m_users.At(i).value);
    }
    for (CUser* user : users)
        DestroyUser(user);
    // Channels are judged after the users have been destroyed, so memberships dropped above
    // already count in this sweep. Groups and contacts are not swept.
    TArray<CChannel*> channels;
    for (CChannel* channel : Values(m_channels)) {
        if (channel->CanDelete())
            channels.Add(channel);
    }
    for (CChannel* channel : channels)
        DestroyChannel(channel);
    // Leaders go only without active boards.
    TArray<CLeader*> leaders;
    for (CLeader* leader : Values(m_leaders)) {
        // A leader that stands only on boards removed further down stays for now and can go in a
        // later sweep.
        if (leader->CanDelete() && !leader->BoardCount())
            leaders.Add(leader);
    }
    for (CLeader* leader : leaders)
        DestroyLeader(leader);
    TArray<CLeaderboard*> boards;
    for (CLeaderboard* board : Values(m_leaderboards)) {
        if (board->CanDelete())
            boards.Add(board);
    }
    for (CLeaderboard* board : boards)
        DestroyLeaderboard(board);
    TArray<CGemVault*> vaults;
    for (CGemVault* vault : Values(m_gemVaults)) {
        if (vault->CanDelete())
            vaults.Add(vault);
    }
    for (CGemVault* vault : vaults)
        DestroyGemVault(vault);
}

void CContext::Update() {
    m_transactionMgr.Update();
    const uint32_t now = m_hooks.clock ? m_hooks.clock() : TimeGetMs();
    // The unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 it gives
    // 32 ms. After a long pause one sweep runs, not one for each missed period, because the mark
    // moves to the current time.
    if (now - m_lastSweepMs >= SWEEP_PERIOD_MS) {
        m_lastSweepMs = now;
        Sweep();
    }
}

void CContext::Reset() {
    // Listeners are called before anything is cleared, so they can still read the old state.
    m_contextNotify.Notify(&IContextNotify::OnReset);
    m_queuedInvites.Clear();
    m_pendingJoinId = 0;
    m_pendingJoin = PortalChannelRef();
    m_pendingCreation = 0;
    m_ids.Reset();
    m_transactionMgr.Reset();
    for (CContact* contact : Values(m_contacts)) {
        m_contextNotify.Notify(&IContextNotify::OnContactRemoved, contact);
        DestroyContact(contact);
    }
    for (CUser* user : Values(m_users)) {
        if (FindUser(user->GetUserId()) == user)
            DestroyUser(user);
    }
    // This list is taken only after the users are gone, so it holds just the channels that are
    // left by then.
    for (CChannel* channel : Values(m_channels))
        DestroyChannel(channel);
    for (CGroup* group : Values(m_groups))
        DestroyGroup(group);
    for (CGemVault* vault : Values(m_gemVaults))
        DestroyGemVault(vault);
    // Leaders go before boards, so each one takes itself off its boards and the boards are then
    // destroyed with empty lists.
    for (CLeader* leader : Values(m_leaders))
        DestroyLeader(leader);
    for (CLeaderboard* board : Values(m_leaderboards))
        DestroyLeaderboard(board);
    // Each loop above works on a copy, so a user created by a listener during the user loop would
    // survive it. This check reveals such leftovers.
    ASSERT(!m_users.Count() && !m_channels.Count() && !m_groups.Count() && !m_contacts.Count());
}

// Fills in whichever client pointers are still empty, which is needed when the client id becomes
// known after the objects were made. With a zero id it changes nothing and returns the current
// client user, which may be null.
CUser* CContext::ResolveClientObjects() {
    const Guid clientId = GetClientUserId();
    if (GuidIsZero(clientId))
        return GetClientUser();
    if (!m_clientUser.IsValid()) {
        // An existing user must be linked by hand, because FindOrCreateUser makes the client link
        // only for a user it creates.
        if (CUser* user = FindUser(clientId)) {
            m_clientUser.Set(user);
            user->AddWatch(CLIENT_USER_WATCH);
        } else {
            CUser* created = FindOrCreateUser(clientId, nullptr);
            ASSERTMSG(GetClientUser() == created, "GetClientUserInternal() == clientUser");
        }
    }
    if (!m_clientLeader.IsValid()) {
        // Same split as for the user: a leader that exists is linked here, a new one is linked by
        // FindOrCreateLeader.
        if (CLeader* leader = FindLeader(clientId)) {
            m_clientLeader.Set(leader);
            leader->Watch(true);
        } else {
            CLeader* created = FindOrCreateLeader(clientId, PORTAL_LEADER_TYPE_USER);
            ASSERTMSG(GetClientLeader() == created, "GetClientLeaderInternal() == clientLeader");
        }
    }
    if (!m_clientGemVault.IsValid()) {
        if (CGemVault* vault = FindGemVault(clientId)) {
            m_clientGemVault.Set(vault);
            vault->Watch(true);
        } else {
            CGemVault* created = CreateGemVault(clientId);
            ASSERTMSG(GetClientGemVault() == created, "GetClientGemVaultInternal() == clientGemVault");
        }
    }
    return GetClientUser();
}

// ---- Requests ----

uint32_t CContext::SendRoleRequest(const Guid& groupId, const char16_t* roleName, const char16_t* newName,
                                   uint32_t rank, uint32_t serviceFlags) {
    // The id is drawn even when there is no request hook, so the caller gets a number although
    // nothing is sent.
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.requests)
        m_hooks.requests->GroupRoleData(transactionId, groupId, roleName, newName, rank, serviceFlags);
    return transactionId;
}

uint32_t CContext::WatchUserById(const Guid& userId, uint32_t flags) {
    // Passes a null name because the id is what identifies the user; WatchGroupByName does the
    // reverse with a zero id.
    return m_transactionMgr.LookupUser(nullptr, userId, flags);
}

uint32_t CContext::WatchGroupByName(const char16_t* name, uint32_t flags) {
    return m_transactionMgr.LookupGroup(name, Guid{}, flags);
}

}  // namespace PortalClient
