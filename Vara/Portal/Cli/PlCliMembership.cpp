// Memberships of users in channels and groups, the exclusive channel places
// and the notifications they raise.
#include "Vara/Portal/Cli/PlCli.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace PortalClient {

namespace {

// Relies on the exclusive types being numbered in one run from MATCH to TEAM. A type added inside
// that run also needs a case in PlaceOf, or the assert there fires.
bool IsExclusiveType(uint32_t type) { return type >= PORTAL_CHANNEL_TYPE_MATCH && type <= PORTAL_CHANNEL_TYPE_TEAM; }

EExclusivePlace PlaceOf(EPortalChannelType type) {
    switch (type) {
        case PORTAL_CHANNEL_TYPE_MATCH: return PLACE_MATCH;
        case PORTAL_CHANNEL_TYPE_PARTY: return PLACE_PARTY;
        case PORTAL_CHANNEL_TYPE_ROSTER: return PLACE_ROSTER;
        // Both squad types share one place, so becoming a member of a channel of one type makes
        // the user leave a channel of the other.
        case PORTAL_CHANNEL_TYPE_SQUAD:
        case PORTAL_CHANNEL_TYPE_SQUAD2: return PLACE_SQUAD;
        case PORTAL_CHANNEL_TYPE_TEAM: return PLACE_TEAM;
        default:
            ErrorAssertFailed("No valid case for switch variable 'EPortalChannelType'", __FILE__, __LINE__);
            return PLACE_MATCH;
    }
}

bool IsSquadType(EPortalChannelType type) {
    return type == PORTAL_CHANNEL_TYPE_SQUAD || type == PORTAL_CHANNEL_TYPE_SQUAD2;
}

}  // namespace

// Fills or clears the user's place for this type and returns whether the place now holds the given
// channel. An occupied place is not overwritten: a different channel is logged as a conflict and
// refused with false. Callers therefore empty the place first. A null channel clears it and
// returns true.
bool CContext::SetExclusiveChannel(CUser* user, EPortalChannelType type, CChannel* channel) {
    ASSERTMSG(IsExclusiveType(type), "IsExclusive(type)");
    const EExclusivePlace place = PlaceOf(type);
    CChannel*& held = user->m_places[place];
    if (channel && held && held != channel) {
        char16_t id[40];
        GuidToStr(user->GetUserId(), id, 40);
        LogPrintf(LOG_DEBUG, u"Portal channel conflict: '%s' (%s) is in %s channel (%s) and is now joining (%s).",
                  user->GetName(), id, PortalConstGetChannelTypeLogText(channel->GetType()), held->GetName(),
                  channel->GetName());
    }
    if (!held || !channel)
        held = channel;
    return held == channel;
}

// Adds, updates or removes a member, depending on the role and on whether a record exists. The
// membership is held twice, as a record in the channel and an entry in the user's list that
// carries the role and the record's index; both must change together because FindMember goes
// through the user's entry. Role NONE for a user who is not in the channel does nothing.
void CContext::SetChannelMember(CChannel* channel, CUser* user, EPortalChannelRole role, uint32_t data) {
    const int index = channel->FindMember(user);
    const EPortalChannelType type = channel->GetType();
    if (role != PORTAL_CHANNEL_ROLE_NONE && index >= 0) {
        MemberRecord& record = channel->m_members[static_cast<unsigned>(index)];
        // An update gives up the old place just when the new role is a member role; an invited
        // user who stays invited keeps it. The old channel must be left before UpdateMembership
        // runs, since SetExclusiveChannel would refuse a place that is still taken.
        if (IsExclusiveType(type) && PortalConstIsMember(role)) {
            CChannel* other = user->m_places[PlaceOf(type)];
            if (other && other != channel)
                SetChannelMember(other, user, PORTAL_CHANNEL_ROLE_NONE, 0);
        }
        record.stale = false;
        record.data = data;
        UpdateMembership(user, channel, role);
        return;
    }
    if (role != PORTAL_CHANNEL_ROLE_NONE) {
        // A new record: the user leaves its place of this type first, whatever the new role.
        if (IsExclusiveType(type)) {
            CChannel* other = user->m_places[PlaceOf(type)];
            if (other && other != channel)
                SetChannelMember(other, user, PORTAL_CHANNEL_ROLE_NONE, 0);
        }
        // The member's app-data store is made when its first entry arrives.
        const unsigned memberIndex = channel->m_members.Add({user, data, false, nullptr});
        // The record is added first because the membership entry stores its index.
        AddMembership(user, channel, role, memberIndex);
        return;
    }
    if (index < 0)
        return;
    // Votes of and for the leaving member go with it.
    for (unsigned v = channel->m_votes.Count(); v-- > 0;) {
        // Going down from the end keeps the indices still to be visited valid when an entry is
        // removed.
        if (channel->m_votes[v].member == user || channel->m_votes[v].voter == user)
            channel->m_votes.RemoveAt(v);
    }
    // The last record takes the freed place; its user's membership follows it.
    MemDelete(channel->m_members[static_cast<unsigned>(index)].appData);
    // With members A, B, C, D and B leaving, D moves to index 1 and its user's memberIndex goes
    // from 3 to 1. When D itself leaves, index 3 equals the new count and there is nobody to
    // renumber.
    channel->m_members[static_cast<unsigned>(index)] = channel->m_members.Top();
    channel->m_members.Pop();
    if (static_cast<unsigned>(index) < channel->m_members.Count()) {
        CUser* moved = channel->m_members[static_cast<unsigned>(index)].user;
        moved->m_channels[static_cast<unsigned>(moved->FindChannel(channel))].memberIndex = static_cast<unsigned>(index);
    }
    // The leaving user's record is already gone here, so the loop that empties the channel when
    // the client leaves does not meet the client again.
    RemoveMembership(user, channel);
}

void CContext::AddMembership(CUser* user, CChannel* channel, EPortalChannelRole role, unsigned memberIndex) {
    ASSERTMSG(user->FindChannel(channel) < 0, "!FindMembership(channel, NULL)");
    user->m_channels.Add({channel, role, false, memberIndex});
    // The place is taken before any notification, because NotifyJoined compares this channel with
    // the client's party and squad. An invited user takes no place.
    if (PortalConstIsMember(role) && IsExclusiveType(channel->GetType()))
        SetExclusiveChannel(user, channel->GetType(), channel);
    m_channelNotify.Notify(&IChannelNotify::OnMembershipAdded, channel, user);
    if (PortalConstIsMember(role))
        NotifyJoined(user, channel, role);
    else
        NotifyInvited(user, channel, role);
}

void CContext::UpdateMembership(CUser* user, CChannel* channel, EPortalChannelRole role) {
    const int index = user->FindChannel(channel);
    ASSERT(index >= 0);
    ChannelMembership& entry = user->m_channels[static_cast<unsigned>(index)];
    entry.stale = false;
    const EPortalChannelRole oldRole = entry.role;
    // An unchanged role still clears the stale mark above, but raises nothing.
    if (role == oldRole)
        return;
    entry.role = role;
    m_channelNotify.Notify(&IChannelNotify::OnRoleChanged, channel, user, oldRole);
    if (PortalConstIsInvited(role))
        NotifyInvited(user, channel, role);
    // A change from one member role to another raises OnRoleChanged alone. Joining is reported
    // when the old role was not a member role, for instance when an invitation is accepted.
    if (PortalConstIsMember(role) && !PortalConstIsMember(oldRole)) {
        if (IsExclusiveType(channel->GetType()))
            SetExclusiveChannel(user, channel->GetType(), channel);
        NotifyJoined(user, channel, role);
    }
}

void CContext::RemoveMembership(CUser* user, CChannel* channel) {
    const int index = user->FindChannel(channel);
    ASSERT(index >= 0);
    const EPortalChannelRole oldRole = user->m_channels[static_cast<unsigned>(index)].role;
    // The old role is kept for the notifications, while the entry already reads NONE for listeners
    // called during the nested removals below.
    user->m_channels[static_cast<unsigned>(index)].role = PORTAL_CHANNEL_ROLE_NONE;
    // Whether this was the client's party or squad, decided before the place is cleared.
    const bool clientParty = channel == GetClientParty();
    const bool clientSquad = channel == GetClientSquad();
    if (user->IsClient()) {
        // The client leaves: the other members are no longer the client's to know.
        unsigned deleteCount = 0;
        // The count taken up front bounds the loop, so it ends even if a listener adds members
        // meanwhile. Each pass removes the last record through SetChannelMember, so the others'
        // departures are notified before the client's own.
        const unsigned totalCount = channel->m_members.Count();
        while (channel->m_members.Count() && deleteCount++ < totalCount)
            SetChannelMember(channel, channel->m_members.Top().user, PORTAL_CHANNEL_ROLE_NONE, 0);
    }
    // A user who was merely invited holds no place for this channel, and the loop then changes
    // nothing.
    for (CChannel*& place : user->m_places) {
        if (place == channel) {
            place = nullptr;
            break;
        }
    }
    // The index is looked up again because listeners ran during the nested removals and the list
    // may have shifted. The last entry fills the gap, so the order of a user's channels is not
    // kept.
    const int at = user->FindChannel(channel);
    user->m_channels[static_cast<unsigned>(at)] = user->m_channels.Top();
    user->m_channels.Pop();
    m_channelNotify.Notify(&IChannelNotify::OnUserLeft, channel, user, oldRole);
    const bool client = user->IsClient();
    const bool member = PortalConstIsMember(oldRole);
    if (client && member)
        m_channelNotify.Notify(&IChannelNotify::OnClientLeft, channel, user, oldRole);
    // The second condition covers a client who was only invited: the channel was not the client's
    // party, yet party listeners still hear OnUserLeft. OnClientLeft is kept for a client who was
    // a member.
    if (channel->GetType() == PORTAL_CHANNEL_TYPE_PARTY && (clientParty || client)) {
        if (client && member)
            m_partyNotify.Notify(&IPartyNotify::OnClientLeft, channel, user, oldRole);
        m_partyNotify.Notify(&IPartyNotify::OnUserLeft, channel, user, oldRole);
    }
    if (IsSquadType(channel->GetType()) && (clientSquad || client)) {
        if (client && member)
            m_squadNotify.Notify(&ISquadNotify::OnClientLeft, channel, user, oldRole);
        m_squadNotify.Notify(&ISquadNotify::OnUserLeft, channel, user, oldRole);
    }
}

// Runs once the membership and place are stored. Channel listeners hear of the join before party
// and squad listeners, and the client's own join comes before the general one in those two groups.
void CContext::NotifyJoined(CUser* user, CChannel* channel, EPortalChannelRole role) {
    uint32_t roleValue = role;
    m_channelNotify.Notify(&IChannelNotify::OnUserJoined, channel, user, roleValue);
    const bool client = user->IsClient();
    if (client) {
        // Becoming a member of any channel ends the client's looking-for-group status.
        if (user->GetStatus() == PORTAL_STATUS_LFG)
            SetStatus(PORTAL_STATUS_ONLINE);
        m_channelNotify.Notify(&IChannelNotify::OnClientJoined, channel, user, roleValue);
        if (channel == GetClientParty())
            m_partyNotify.Notify(&IPartyNotify::OnClientJoined, channel, user, roleValue);
    }
    if (channel == GetClientParty())
        m_partyNotify.Notify(&IPartyNotify::OnUserJoined, channel, user, roleValue);
    if (client && channel == GetClientSquad())
        m_squadNotify.Notify(&ISquadNotify::OnClientJoined, channel, user, roleValue);
    if (channel == GetClientSquad())
        m_squadNotify.Notify(&ISquadNotify::OnUserJoined, channel, user, roleValue);
    // Queued invites go out last, after the listeners have been told of the new party.
    if (client && channel == GetClientParty())
        SendQueuedInvites();
}

void CContext::NotifyInvited(CUser* user, CChannel* channel, EPortalChannelRole role) {
    uint32_t roleValue = role;
    m_channelNotify.Notify(&IChannelNotify::OnUserInvited, channel, user, roleValue);
    if (channel == GetClientParty())
        m_partyNotify.Notify(&IPartyNotify::OnUserInvited, channel, user, roleValue);
}

// The group counterpart of SetChannelMember, with roles as text and no exclusive places. Null,
// empty text and "none" all mean that the user is not in the group: they remove an existing member
// and are ignored for anyone else.
void CContext::SetGroupMember(CGroup* group, CUser* user, const char16_t* role, uint32_t data) {
    const unsigned roleLength = role ? StrLen(role) + 1 : 0;
    const bool present = !(roleLength == 0 || (roleLength == 1) || (role && StrCmp(role, u"none") == 0));
    const int index = group->FindMember(user);
    if (index >= 0) {
        const int membershipIndex = user->FindGroup(group);
        ASSERT(membershipIndex >= 0);
        GroupMembership& membership = user->m_groups[static_cast<unsigned>(membershipIndex)];
        // A copy is needed, since the stored role is overwritten on an update and its entry is
        // dropped on a removal, both before listeners receive the old role.
        TString<char16_t> oldRole = membership.role;
        const unsigned oldLength = oldRole.Length() + 1;
        if (present) {
            membership.role = role;
            membership.stale = false;
            MemberRecord& record = group->m_members[static_cast<unsigned>(index)];
            record.stale = false;
            record.data = data;
            // Invited to member counts as joined, member to invited as reinvited, and any other
            // difference as a role change. The same text again refreshes data and the stale marks
            // silently.
            if (StrCmp(oldRole.Str(), role) != 0) {
                const bool wasInvited = PortalConstIsInvitedText(oldRole.Str(), oldLength);
                const bool nowInvited = PortalConstIsInvitedText(role, roleLength);
                if (wasInvited && PortalConstIsMemberRoleText(role, roleLength))
                    m_groupNotify.Notify(&IGroupNotify::OnMemberJoined, group, user, oldRole.Str());
                else if (PortalConstIsMemberRoleText(oldRole.Str(), oldLength) && nowInvited)
                    m_groupNotify.Notify(&IGroupNotify::OnMemberReinvited, group, user, oldRole.Str());
                else
                    m_groupNotify.Notify(&IGroupNotify::OnMemberRoleChanged, group, user, oldRole.Str());
            }
            return;
        }
        MemDelete(group->m_members[static_cast<unsigned>(index)].appData);
        // The same swap as for channels: the last record fills the gap and its user's memberIndex
        // is corrected.
        group->m_members[static_cast<unsigned>(index)] = group->m_members.Top();
        group->m_members.Pop();
        if (static_cast<unsigned>(index) < group->m_members.Count()) {
            CUser* moved = group->m_members[static_cast<unsigned>(index)].user;
            moved->m_groups[static_cast<unsigned>(moved->FindGroup(group))].memberIndex = static_cast<unsigned>(index);
        }
        user->m_groups[static_cast<unsigned>(membershipIndex)] = std::move(user->m_groups.Top());
        user->m_groups.Pop();
        m_groupNotify.Notify(&IGroupNotify::OnMemberLeft, group, user, oldRole.Str());
        return;
    }
    if (!present)
        return;
    ASSERTMSG(user->FindGroup(group) < 0, "FindMembership(group->GetGroupId()) == NULL");
    const unsigned memberIndex = group->m_members.Add({user, data, false, nullptr});
    GroupMembership& membership = user->m_groups.New();
    membership.memberIndex = memberIndex;
    membership.group = group;
    membership.role = role;
    membership.stale = false;
    // Any role that is not an invitation is reported as a join from "none".
    if (PortalConstIsInvitedText(role, roleLength))
        m_groupNotify.Notify(&IGroupNotify::OnMemberInvited, group, user);
    else
        m_groupNotify.Notify(&IGroupNotify::OnMemberJoined, group, user, u"none");
}

}  // namespace PortalClient
