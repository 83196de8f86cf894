// The client's party and squad: creating a party, inviting (queued until a
// party exists), joining, leaving and removing members, and the replies that
// turn into further steps.
#include "Vara/Portal/Cli/PlCli.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/FileAsync.h"

namespace PortalClient {

namespace {

// Builds a reference that names the channel itself and leaves the user name and id at their
// defaults. PartyReply relies on that difference: it can turn a refused join into an invite only
// when the reference carries a user. A null name becomes an empty one.
PortalChannelRef ChannelDesignation(const char16_t* channelName) {
    PortalChannelRef ref;
    StrCopy(ref.channel, channelName ? channelName : u"", PL_CHANNEL_NAME_CHARS);
    return ref;
}

}  // namespace

// The client has one squad at a time, of either squad type, so the type must match exactly: asking
// for PORTAL_CHANNEL_TYPE_SQUAD while the squad is a PORTAL_CHANNEL_TYPE_SQUAD2 gives null.
CChannel* CContext::GetClientChannel(EPortalChannelType type) const {
    if (type == PORTAL_CHANNEL_TYPE_PARTY)
        return GetClientParty();
    CChannel* squad = GetClientSquad();
    if ((type == PORTAL_CHANNEL_TYPE_SQUAD || type == PORTAL_CHANNEL_TYPE_SQUAD2) && squad && squad->GetType() == type)
        return squad;
    return nullptr;
}

EPortalChannelRole CContext::GetClientPartyRole() const {
    const CUser* client = GetClientUser();
    CChannel* party = GetClientParty();
    return client && party ? client->GetChannelRole(party) : PORTAL_CHANNEL_ROLE_NONE;
}

// Returns 0 without a client or when a party already exists. While a creation waits for its reply,
// further calls get that creation's id back and send nothing, so one request is out at a time;
// PartyReply frees the slot.
uint32_t CContext::CreateParty() {
    const CUser* client = GetClientUser();
    if (!client || GetClientParty())
        return 0;
    if (m_pendingCreation)
        return m_pendingCreation;
    m_pendingCreation = m_ids.Next();
    // A new channel name: a fresh GUID as a local name, with the alias centre as its number.
    PortalChannelRef ref;
    Guid fresh = {};
    GuidCreate(&fresh);
    char16_t guidText[40];
    GuidToStr(fresh, guidText, 40);
    char16_t local[PORTAL_USER_LOCAL_NAME_LENGTH];
    PlUtilMakeUserLocalName(guidText, local, PORTAL_USER_LOCAL_NAME_LENGTH);
    // Without an alias centre no full name can be made, and the request goes out with the channel
    // name the reference was constructed with.
    if (client->GetAliasCenter()) {
        char16_t full[PORTAL_USER_FULL_NAME_LENGTH];
        PlUtilMakeUserFullName(local, full, PORTAL_USER_FULL_NAME_LENGTH, static_cast<int>(client->GetAliasCenter()));
        StrCopy(ref.channel, full, PL_CHANNEL_NAME_CHARS);
    }
    PlUserRef self;
    // There is no separate create request: the party comes from asking for the client itself as
    // admin member of the new channel.
    self.id = client->GetUserId();
    if (m_hooks.requests)
        m_hooks.requests->ChannelMember(m_pendingCreation, ref, PORTAL_CHANNEL_TYPE_PARTY, self, PORTAL_CHANNEL_ROLE_ADMIN);
    return m_pendingCreation;
}

uint32_t CContext::InviteToPartyByName(const char16_t* userName) { return InviteToParty(userName, Guid{}); }

uint32_t CContext::InviteToPartyById(const Guid& userId) {
    ASSERTMSG(!GuidIsZero(userId), "!userId.IsZero()");
    return InviteToParty(nullptr, userId);
}

// Sends the invite at once when the client has a party, otherwise queues it behind a party
// creation. The id is taken first, so an invite that returns 0 still uses one up.
uint32_t CContext::InviteToParty(const char16_t* userName, const Guid& userId) {
    const uint32_t transactionId = m_ids.Next();
    CChannel* party = GetClientParty();
    if (party) {
        // Only a target given by id and known to this context can be checked here. One given by
        // name, or an unknown id, goes to the server unchecked.
        const CUser* target = GuidIsZero(userId) ? nullptr : FindUser(userId);
        if (target) {
            const EPortalChannelRole role = target->GetChannelRole(party);
            if (PortalConstIsMember(role) || role == PORTAL_CHANNEL_ROLE_INVITED)
                return 0;
        }
        SendPartyInvite(transactionId, userName, userId);
        return transactionId;
    }
    // The invite's id is older than the creation's: if the ids run 7, 8, 9, the first invite gets
    // 7, the creation 8 and a second invite 9. Both invites then wait for the one creation.
    if (!m_pendingCreation)
        CreateParty();
    // The name is copied because the caller's text need not outlive this call. A null name is
    // stored as an empty one, and the id then identifies the user.
    QueuedPartyInvite& invite = m_queuedInvites.New();
    StrCopy(invite.name, userName ? userName : u"", USER_NAME_CHARS);
    invite.id = userId;
    invite.transactionId = transactionId;
    return transactionId;
}

// Sends nothing, and reports nothing, when the client, its party or the request hook is absent;
// callers have already handed out the transaction id by then.
void CContext::SendPartyInvite(uint32_t transactionId, const char16_t* userName, const Guid& userId) {
    const CUser* client = GetClientUser();
    CChannel* party = GetClientParty();
    if (!client || !party || !m_hooks.requests)
        return;
    PlUserRef sender;
    sender.id = client->GetUserId();
    PlUserRef target;
    target.name = userName;
    target.id = userId;
    m_hooks.requests->ChannelInvite(transactionId, ChannelDesignation(party->GetName()), PORTAL_CHANNEL_TYPE_PARTY,
                                    sender, target);
}

// The client joined its party: the invites that waited for it go out.
void CContext::SendQueuedInvites() {
    // Without a party the waiting invites have nowhere to go, so they are dropped rather than kept
    // for a later party.
    if (!GetClientParty()) {
        m_queuedInvites.Clear();
        return;
    }
    // The entries stay in the queue after sending. PartyReply removes each one when the reply with
    // its id arrives, and uses the emptied queue to tell that the last invite has been answered.
    for (const QueuedPartyInvite& invite : m_queuedInvites) {
        ASSERTMSG(invite.transactionId, "queuedInvite.transactionId");
        SendPartyInvite(invite.transactionId, invite.name, invite.id);
    }
}

// One join is out at a time. A second call before the reply returns the first join's id and
// ignores its own reference, even when that names another party. The reference is kept in
// m_pendingJoin so that PartyReply can fall back to an invite.
uint32_t CContext::JoinParty(const PortalChannelRef& ref) {
    if (m_pendingJoinId)
        return m_pendingJoinId;
    const CUser* client = GetClientUser();
    m_pendingJoinId = m_ids.Next();
    m_pendingJoin = ref;
    PlUserRef self;
    if (client)
        self.id = client->GetUserId();
    if (m_hooks.requests)
        m_hooks.requests->ChannelJoinExisting(m_pendingJoinId, ref, PORTAL_CHANNEL_TYPE_PARTY, self);
    return m_pendingJoinId;
}

uint32_t CContext::JoinPartyByChannelName(const char16_t* channelName) {
    return JoinParty(ChannelDesignation(channelName));
}

uint32_t CContext::JoinPartyOfUserByName(const char16_t* userName) {
    PortalChannelRef ref;
    // The user goes into ref.name and not ref.channel; PartyReply reads it back from there if the
    // join needs an invite.
    PlUtilMakeQualifiedUserName(userName, ref.name, USER_NAME_CHARS);
    return JoinParty(ref);
}

uint32_t CContext::JoinPartyOfUserById(const Guid& userId) {
    PortalChannelRef ref;
    ref.id = userId;
    return JoinParty(ref);
}

// Removal is a role change to PORTAL_CHANNEL_ROLE_NONE, and the client leaves its own party the
// same way, by passing its own id. The member list is not touched here.
uint32_t CContext::RemoveFromParty(const Guid& userId) {
    ASSERTMSG(!GuidIsZero(userId), "!userId.IsZero()");
    CChannel* party = GetClientParty();
    if (!party)
        return 0;
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.requests)
        m_hooks.requests->ChannelSetRole(transactionId, party->GetName(), userId, PORTAL_CHANNEL_ROLE_NONE);
    return transactionId;
}

uint32_t CContext::LeaveSquad() {
    const CUser* client = GetClientUser();
    return client ? RemoveFromSquad(client->GetUserId()) : 0;
}

// Works as RemoveFromParty does, on the client's squad; LeaveSquad passes the client's own id.
// Returns 0 without a squad.
uint32_t CContext::RemoveFromSquad(const Guid& userId) {
    ASSERTMSG(!GuidIsZero(userId), "!userId.IsZero()");
    CChannel* squad = GetClientSquad();
    if (!squad)
        return 0;
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.requests)
        m_hooks.requests->ChannelSetRole(transactionId, squad->GetName(), userId, PORTAL_CHANNEL_ROLE_NONE);
    return transactionId;
}

// Returns 0 when there is no client or the status is already the wanted one. The local status is
// not changed here, so a repeated call before it changes sends another request.
uint32_t CContext::SetStatus(EPortalStatus status) {
    const CUser* client = GetClientUser();
    if (!client || client->GetStatus() == status)
        return 0;
    // The game server hears first whether the client now looks for a group.
    if (m_hooks.squadMessages && m_hooks.hasPlayerFlags && m_hooks.hasPlayerFlags())
        m_hooks.squadMessages->SendStatusLfg(status == PORTAL_STATUS_LFG);
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.requests)
        m_hooks.requests->SetStatus(transactionId, client->GetUserId(), PlUtilToNet(status));
    return transactionId;
}

uint32_t CContext::ContactRequestByName(const char16_t* targetName, uint32_t relation) {
    const CUser* client = GetClientUser();
    if (!client)
        return 0;
    // The target is given by qualified name alone; its id keeps the default. ContactRequestById is
    // the reverse and fills in only the id.
    char16_t qualified[USER_NAME_CHARS];
    PlUtilMakeQualifiedUserName(targetName, qualified, USER_NAME_CHARS);
    PlUserRef target;
    target.name = qualified;
    const uint32_t transactionId = m_ids.Next();
    PlUserRef sender;
    sender.name = client->GetName();
    sender.id = client->GetUserId();
    if (m_hooks.requests)
        m_hooks.requests->ContactRelation(transactionId, sender, target, relation);
    return transactionId;
}

uint32_t CContext::ContactRequestById(const Guid& targetId, uint32_t relation) {
    const CUser* client = GetClientUser();
    if (!client)
        return 0;
    PlUserRef target;
    target.id = targetId;
    const uint32_t transactionId = m_ids.Next();
    PlUserRef sender;
    sender.name = client->GetName();
    sender.id = client->GetUserId();
    if (m_hooks.requests)
        m_hooks.requests->ContactRelation(transactionId, sender, target, relation);
    return transactionId;
}

// The note can be set only on a contact this context knows. A null note goes out as empty text.
uint32_t CContext::SetContactNote(const Guid& targetId, const char16_t* note) {
    const CUser* client = GetClientUser();
    const CContact* contact = FindContact(targetId);
    if (!client || !contact)
        return 0;
    PlUserRef target;
    target.id = targetId;
    // A contact may have no target user; the request then identifies it by id alone.
    if (const CUser* user = contact->GetTarget())
        target.name = user->GetName();
    PlUserRef sender;
    sender.name = client->GetName();
    sender.id = client->GetUserId();
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.requests)
        m_hooks.requests->ContactData(transactionId, sender, target, note ? note : u"");
    return transactionId;
}

uint32_t CContext::InviteToGroup(const Guid& groupId, const Guid& userId, const char16_t* userName) {
    ASSERTMSG((userName && *userName) || !GuidIsZero(userId), "(userName && *userName) || !userId.IsZero()");
    ASSERTMSG(!GuidIsZero(groupId), "!groupId.IsZero()");
    CGroup* group = FindGroup(groupId);
    const CUser* client = GetClientUser();
    // Panels call this for groups they show; a group or client that went meanwhile sends nothing.
    if (!group || !client)
        return 0;
    // The client must itself be a member of the group or invited to it. The role is a text, and
    // the length passed to both checks counts the terminator: a role "none" has length 5.
    const char16_t* role = client->GetGroupRole(group);
    const unsigned length = StrLen(role) + 1;
    if (!PortalConstIsMemberRoleText(role, length) && !PortalConstIsInvitedText(role, length))
        return 0;
    // Starts out empty so that an invite by id sends an empty name instead of uninitialised text.
    char16_t qualified[USER_NAME_CHARS] = {};
    if (userName && *userName)
        PlUtilMakeQualifiedUserName(userName, qualified, USER_NAME_CHARS);
    PlUserRef user;
    user.name = qualified;
    user.id = userId;
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.requests)
        m_hooks.requests->GroupInvite(transactionId, groupId, user, PlUtilToNet(group->GetType()));
    return transactionId;
}

// The party steps of a reply; true when the reply is consumed here.
bool CContext::PartyReply(uint32_t transactionId, uint16_t result) {
    // A failed creation drops the invites that waited for it. A successful one sends nothing here:
    // that is left to SendQueuedInvites, once the client is in the party.
    if (transactionId == m_pendingCreation) {
        if (result > 0)
            m_queuedInvites.Clear();
        m_pendingCreation = 0;
    }
    if (transactionId == m_pendingJoinId) {
        // The reference is copied and the slot cleared before anything else is sent, so a new join
        // can start straight away.
        const PortalChannelRef ref = m_pendingJoin;
        m_pendingJoinId = 0;
        m_pendingJoin = PortalChannelRef();
        // The party cannot be joined without an invite, so the user whose party it is gets invited
        // to the client's own party instead, which InviteToParty creates if need be. A reference
        // by channel name has neither id nor user name and falls through.
        if (result == PL_RESULT_NEEDS_INVITE && !GuidIsZero(ref.id)) {
            InviteToPartyById(ref.id);
            return true;
        }
        if (result == PL_RESULT_NEEDS_INVITE && ref.name[0]) {
            InviteToPartyByName(ref.name);
            return true;
        }
    }
    for (unsigned i = 0; i < m_queuedInvites.Count(); ++i) {
        if (m_queuedInvites[i].transactionId != transactionId)
            continue;
        m_queuedInvites.RemoveAt(i);
        CChannel* party = GetClientParty();
        CUser* client = GetClientUser();
        // When the last queued invite fails and the client is alone, the party made for those
        // invites is given up. With invites 7 and 9 both failing, the reply to 7 leaves one entry
        // queued and changes nothing; the reply to 9 empties the queue and the client leaves.
        if (result && !m_queuedInvites.Count() && party && client && party->MemberCount() == 1) {
            bool pending = false;
            for (unsigned m = 0; m < party->MemberCount(); ++m)
                pending = pending || PortalConstIsInvited(party->MemberAt(m).user->GetChannelRole(party));
            if (!pending)
                RemoveFromParty(client->GetUserId());
        }
        // RemoveAt has shifted the entries, and an id belongs to one invite, so the search ends
        // here.
        break;
    }
    return false;
}

}  // namespace PortalClient
