// The client's squad: roles, joins and values, and the party and squad
// messages to the game server. With account flag 32 set the game server runs
// squads (messages 307 to 312); without it the portal does, and the gated
// operations do nothing.
#include "Vara/Portal/Cli/PlCli.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"

namespace PortalClient {

namespace {

// Either role makes a member count as the leader in GetLeaderMember.
bool IsLeading(EPortalChannelRole role) {
    return role == PORTAL_CHANNEL_ROLE_CAPTAIN || role == PORTAL_CHANNEL_ROLE_ADMIN;
}

}  // namespace

// PORTAL_CHANNEL_ROLE_NONE also stands for "no client user" and "no squad", so callers can compare
// the result without testing for either first.
EPortalChannelRole CContext::GetClientSquadRole() const {
    const CUser* client = GetClientUser();
    const CChannel* squad = GetClientSquad();
    return client && squad ? client->GetChannelRole(squad) : PORTAL_CHANNEL_ROLE_NONE;
}

// Narrower than IsLeading: a captain is not an admin here.
bool CContext::IsClientSquadAdmin() const { return GetClientSquadRole() == PORTAL_CHANNEL_ROLE_ADMIN; }

// Walks the members in list order and returns the first with a leading role. Null means no channel
// or nobody leading, which SendSquadMessage311 relies on.
CUser* CContext::GetLeaderMember(const CChannel* channel) const {
    if (!channel)
        return nullptr;
    for (unsigned i = 0; i < channel->MemberCount(); ++i) {
        CUser* user = channel->MemberAt(i).user;
        // A member entry may have no user; it is skipped rather than ending the search.
        if (user && IsLeading(user->GetChannelRole(channel)))
            return user;
    }
    return nullptr;
}

// Needs squads run by the game server, a squad of type SQUAD2 and the requests hook; if one is
// lacking, nothing is sent. The transaction id passed is 0, which CPlTransactionIds never issues,
// so it cannot clash with a tracked request.
void CContext::SetSquadMemberRole(const Guid& userId, bool captain) {
    const CChannel* squad = GetClientSquad();
    if (!SquadsByGameServer() || !squad || squad->GetType() != PORTAL_CHANNEL_TYPE_SQUAD2 || !m_hooks.requests)
        return;
    // Sent straight to the portal; its answer concerns nobody here.
    m_hooks.requests->ChannelSetRole(0, squad->GetName(), userId,
                                     captain ? PORTAL_CHANNEL_ROLE_CAPTAIN : PORTAL_CHANNEL_ROLE_MEMBER);
}

// Same conditions as SetSquadMemberRole, but sent through the squadMessages hook. No transaction
// id is drawn.
void CContext::SendSquadMessage307(const Guid& userId) {
    const CChannel* squad = GetClientSquad();
    if (!SquadsByGameServer() || !squad || squad->GetType() != PORTAL_CHANNEL_TYPE_SQUAD2 || !m_hooks.squadMessages)
        return;
    m_hooks.squadMessages->SendSquadUser(userId);
}

void CContext::SendSquadMessage308(uint32_t objectValue, bool flag) {
    // Only a client without a squad sends this message.
    if (GetClientSquad())
        return;
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.squadMessages)
        m_hooks.squadMessages->SendSquadObject(transactionId, objectValue, flag);
}

// Names the user by qualified name and leaves the id zero; SendSquadMessage309ById does the
// reverse. The id returned is the one OnGameReply later reports, and 0 means the game server does
// not run squads.
uint32_t CContext::SendSquadMessage309ByName(const char16_t* userName) {
    if (!SquadsByGameServer())
        return 0;
    char16_t qualified[USER_NAME_CHARS];
    // A null name is qualified as an empty one, so the helper is never handed null.
    PlUtilMakeQualifiedUserName(userName ? userName : u"", qualified, USER_NAME_CHARS);
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.squadMessages)
        m_hooks.squadMessages->SendSquadInvite(transactionId, Guid{}, qualified);
    return transactionId;
}

uint32_t CContext::SendSquadMessage309ById(const Guid& userId) {
    if (!SquadsByGameServer())
        return 0;
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.squadMessages)
        m_hooks.squadMessages->SendSquadInvite(transactionId, userId, u"");
    return transactionId;
}

// Qualifies the name here because JoinSquadOfUser expects a finished one. The zero id tells that
// the name is the key.
uint32_t CContext::JoinSquadOfUserByName(const char16_t* userName) {
    char16_t qualified[USER_NAME_CHARS];
    PlUtilMakeQualifiedUserName(userName ? userName : u"", qualified, USER_NAME_CHARS);
    return JoinSquadOfUser(qualified, Guid{});
}

uint32_t CContext::JoinSquadOfUserById(const Guid& userId) { return JoinSquadOfUser(u"", userId); }

// With the game server running squads the join is message 310 (unless the
// map refuses it); else the client asks the portal to join the named user's
// squad.
uint32_t CContext::JoinSquadOfUser(const char16_t* qualifiedName, const Guid& userId) {
    if (SquadsByGameServer()) {
        // The refusal is tested before an id is drawn, so a refused join uses up none. A missing
        // hook counts as not refused.
        if (m_hooks.squadJoinRefused && m_hooks.squadJoinRefused())
            return 0;
        const uint32_t transactionId = m_ids.Next();
        if (m_hooks.squadMessages)
            m_hooks.squadMessages->SendSquadJoin(transactionId, userId, qualifiedName);
        return transactionId;
    }
    // The portal's request must name the client itself, so this path needs a client user; the game
    // server path does not.
    const CUser* client = GetClientUser();
    if (!client)
        return 0;
    // The reference describes the squad through a user in it, by name or id, not by the channel's
    // own name.
    PortalChannelRef squadOf;
    StrCopy(squadOf.name, qualifiedName, USER_NAME_CHARS);
    squadOf.id = userId;
    PlUserRef self;
    self.id = client->GetUserId();
    const uint32_t transactionId = m_ids.Next();
    // The client is passed both as sender and as target: joining is expressed as inviting oneself.
    if (m_hooks.requests)
        m_hooks.requests->ChannelInvite(transactionId, squadOf, PORTAL_CHANNEL_TYPE_SQUAD, self, self);
    return transactionId;
}

void CContext::SendSquadMessage311(uint32_t objectValue) {
    const CChannel* squad = GetClientSquad();
    // Goes out only while no member of the squad has a leading role.
    if (!SquadsByGameServer() || !squad || GetLeaderMember(squad))
        return;
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.squadMessages)
        m_hooks.squadMessages->SendSquadLead(transactionId, objectValue);
}

// Has no squad or account flag condition, and null text is sent as an empty string.
void CContext::SendSquadMessage314(const char* text) {
    if (m_hooks.squadMessages)
        m_hooks.squadMessages->SendSquadText(text ? text : "");
}

void CContext::SendPartyMessage313(const char* text) {
    if (m_hooks.squadMessages)
        m_hooks.squadMessages->SendPartyText(text ? text : "");
}

uint32_t CContext::SetSquadValue(uint32_t value) {
    if (!SquadsByGameServer())
        return 0;
    // While mapFlag25 reports true, 10 is the only value let through; 9, for example, returns 0.
    if (m_hooks.mapFlag25 && m_hooks.mapFlag25() && value != 10)
        return 0;
    const uint32_t transactionId = m_ids.Next();
    const CUser* client = GetClientUser();
    const CChannel* squad = GetClientSquad();
    // The client must be the very member GetLeaderMember finds. A squad without a leader gives
    // null, which cannot equal the client, already known to be non-null here.
    if (!client || !squad || GetLeaderMember(squad) != client)
        return 0;
    if (m_hooks.squadMessages)
        m_hooks.squadMessages->SendSquadValue(transactionId, value);
    return transactionId;
}

// The flags apply to a role within the channel, not to one member; 0 means that no request was
// made.
uint32_t CContext::SetChannelRoleFlags(const CChannel* channel, EPortalChannelRole role, uint32_t flags) {
    if (!channel || !m_hooks.requests)
        return 0;
    const uint32_t transactionId = m_ids.Next();
    m_hooks.requests->ChannelSetRoleFlags(transactionId, channel->GetName(), role, flags);
    return transactionId;
}

uint32_t CContext::SetChannelMemberRole(const CChannel* channel, const Guid& userId, EPortalChannelRole role) {
    // The portal names the user by id: without one there is no request.
    if (!channel || !m_hooks.requests || GuidIsZero(userId))
        return 0;
    const uint32_t transactionId = m_ids.Next();
    m_hooks.requests->ChannelSetRole(transactionId, channel->GetName(), userId, role);
    return transactionId;
}

// Unlike JoinSquadOfUser, this refers to the channel by its own name and passes on its own type,
// with the client as sender and the given user as target.
uint32_t CContext::InviteToChannelForced(const CChannel* channel, const Guid& userId) {
    const CUser* client = GetClientUser();
    if (!channel || !client || !m_hooks.requests || GuidIsZero(userId))
        return 0;
    PortalChannelRef ref;
    StrCopy(ref.channel, channel->GetName(), PL_CHANNEL_NAME_CHARS);
    PlUserRef sender, target;
    sender.id = client->GetUserId();
    target.id = userId;
    const uint32_t transactionId = m_ids.Next();
    m_hooks.requests->ChannelInviteForced(transactionId, ref, channel->GetType(), sender, target);
    return transactionId;
}

uint32_t CContext::SendChannelText(const CChannel* channel, const char16_t* text) {
    const CUser* client = GetClientUser();
    // Null and empty text are both dropped before an id is drawn.
    if (!channel || !client || !m_hooks.requests || !text || !*text)
        return 0;
    PlUserRef sender;
    sender.id = client->GetUserId();
    const uint32_t transactionId = m_ids.Next();
    m_hooks.requests->ChannelSendText(transactionId, channel->GetName(), sender, text);
    return transactionId;
}

void CContext::OnGameReply(uint32_t transactionId, uint32_t word0, uint32_t word1) {
    // The result is the error information, as the portal's replies carry it.
    NetErrorInfo error;
    // The copy below fills the whole structure from exactly two words; if NetErrorInfo changed
    // size, this stops the build instead of leaving fields unset or overrunning.
    static_assert(sizeof error == 2 * sizeof(uint32_t));
    const uint32_t words[2] = {word0, word1};
    std::memcpy(&error, words, sizeof error);
    // An answer to a message sent before the last reset is of a model that is gone.
    if (!m_ids.IsCurrent(transactionId))
        return;
    // Party transactions get the first look. A true result means that the reply is taken, and the
    // context's listeners do not hear of it.
    if (PartyReply(transactionId, error.error))
        return;
    m_contextNotify.Notify(&IContextNotify::OnTransactionReply, transactionId, error);
}

}  // namespace PortalClient
