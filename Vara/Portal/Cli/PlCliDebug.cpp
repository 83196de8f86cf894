// The developer listings of the portal model: "enum" pages through a table,
// "info users" shows one user, "partycli info" the channels and their members.
#include "Vara/Portal/Cli/PlCli.h"

#include "Core/Basics/Assert.h"

namespace PortalClient {

namespace {

constexpr unsigned PAGE_ENTRIES = 5;

// The values index KIND_KEYWORDS and KIND_NO_MORE, so a new kind needs an entry at the same place
// in both. DEBUG_KINDS must stay last because it is the count.
enum DebugKind { KIND_CHANNELS, KIND_GROUPS, KIND_LEADERBOARDS, KIND_LEADERS, KIND_USERS, DEBUG_KINDS };

// No keyword is the beginning of another ("leaders" and "leaderboards" part at the seventh
// letter), so the order of the search does not affect the match.
constexpr const char16_t* KIND_KEYWORDS[DEBUG_KINDS] = {u"channels", u"groups", u"leaderboards", u"leaders", u"users"};
constexpr const char16_t* KIND_NO_MORE[DEBUG_KINDS] = {u"No more channels", u"No more groups", u"No more leaderboards",
                                                       u"No more leaders", u"No more users"};
constexpr char16_t ENUM_USAGE[] = u"Usage: /.portalclient enum channels/users/groups/leaders/leaderboards num";
constexpr char16_t INFO_USAGE[] = u"Usage: /.portalclient info users identifier";

// The kind whose keyword the text begins with (ASCII case ignored); the
// rest after the keyword and one more character goes to *rest.
int MatchKeyword(const char16_t* text, const char16_t** rest) {
    // Null, empty and unknown text all give -1 and leave *rest unwritten, so callers check the
    // result before they read it.
    if (!text || !*text)
        return -1;
    for (int kind = 0; kind < DEBUG_KINDS; ++kind) {
        const unsigned length = StrLen(KIND_KEYWORDS[kind]);
        // Only the length of the keyword is compared. For "users 2" that is 5 characters and the
        // rest is "2"; for plain "users" the rest is the empty string at the terminator, never a
        // position beyond it.
        if (StrCmpI(text, KIND_KEYWORDS[kind], length) == 0) {
            *rest = text[length] ? text + length + 1 : text + length;
            return kind;
        }
    }
    return -1;
}

template <class T>
void AppendDeletionState(const T* object, TString<char16_t>* out) {
    // CanDelete writes its reasons into this text, and they are printed only when it refuses.
    TString<char16_t> reasons;
    if (object->CanDelete(&reasons))
        out->Append(u"     Is Removable\n\n");
    else
        out->AppendPrintf(u"     %s\n\n", reasons.Str());
}

template <class K, class V, class T>
TArray<V> TableValues(const TDictionary<K, V, T>& table) {
    // The order is that of the table slots, so page contents can shift between two commands when
    // the table has changed.
    TArray<V> values;
    for (unsigned i = 0; i < table.Capacity(); ++i) {
        if (table.IsUsed(i))
            values.Add(table.At(i).value);
    }
    return values;
}

// Taking the array by reference makes the compiler reject a buffer of any other size than the 40
// passed on.
void GuidText(const Guid& id, char16_t (&text)[40]) { GuidToStr(id, text, 40); }

}  // namespace

void CContext::DebugEnum(const char16_t* arguments, TString<char16_t>* output) {
    ASSERTMSG(output, "outputMessage");
    const char16_t* rest = nullptr;
    const int kind = MatchKeyword(arguments, &rest);
    if (kind < 0) {
        // The usage text replaces what is in the output, while the listings below are appended to
        // it.
        output->Assign(ENUM_USAGE);
        return;
    }
    // Pages count from 0, and a missing number means the first page. Page 2 starts at position 10
    // and shows positions 10 to 14.
    const uint32_t page = *rest ? StrToUnsigned(rest, nullptr, 0) : 0;
    const unsigned first = page * PAGE_ENTRIES;
    unsigned position = 0;
    unsigned written = 0;
    // Decides for one entry whether it lies on the page, and counts it either way. With 12 users
    // and page 2, the first ten calls return false and the last two return true.
    auto take = [&]() {
        const bool inPage = position >= first && written < PAGE_ENTRIES;
        ++position;
        if (inPage)
            ++written;
        return inPage;
    };
    if (kind == KIND_CHANNELS) {
        for (CChannel* channel : TableValues(m_channels)) {
            // Once the page is full, the remaining entries are passed over without being counted.
            if (written == PAGE_ENTRIES || !take())
                continue;
            output->AppendPrintf(u"Name: %s\n", channel->GetName());
            // A type outside the known range gets no line, which keeps it away from the text
            // lookup.
            if (channel->GetType() < PORTAL_CHANNEL_TYPES)
                output->AppendPrintf(u"     Type: %s\n", PortalConstGetChannelTypeDebugText(channel->GetType()));
            AppendDeletionState(channel, output);
        }
    } else if (kind == KIND_GROUPS) {
        for (CGroup* group : TableValues(m_groups)) {
            if (written == PAGE_ENTRIES || !take())
                continue;
            output->AppendPrintf(u"Name: %s\n", group->GetName());
            if (group->GetType() == PORTAL_GROUP_TYPE_GUILD) {
                unsigned online = 0;
                for (unsigned i = 0; i < group->MemberCount(); ++i)
                    online += PortalConstIsOnline(group->MemberAt(i).user->GetStatus()) ? 1 : 0;
                output->AppendPrintf(u"     Online Representing: %u\n", online);
            }
            AppendDeletionState(group, output);
        }
    } else if (kind == KIND_LEADERBOARDS) {
        for (CLeaderboard* board : TableValues(m_leaderboards)) {
            if (written == PAGE_ENTRIES || !take())
                continue;
            char16_t id[40];
            GuidText(board->GetBoardId(), id);
            output->AppendPrintf(u"LeaderboardId: %s\n", id);
            AppendDeletionState(board, output);
        }
    } else if (kind == KIND_LEADERS) {
        for (CLeader* leader : TableValues(m_leaders)) {
            if (written == PAGE_ENTRIES || !take())
                continue;
            char16_t id[40];
            GuidText(leader->GetLeaderId(), id);
            output->AppendPrintf(u"LeaderId: %s\nLeaderType: %S\n", id, PortalConstGetLeaderTypeName(leader->GetType()));
            TString<char16_t> reasons;
            // Standing on a board is not part of the leader's own CanDelete, so it is added here.
            // Sweep applies the same two conditions, and the listing must agree with it.
            if (leader->BoardCount())
                reasons.Append(u"Active Board ");
            TString<char16_t> own;
            // CanDelete has to come first: with the operands swapped, a leader with boards would
            // skip the call and its own reasons would be missing.
            const bool deletable = leader->CanDelete(&own) && !leader->BoardCount();
            reasons.Append(own.Str());
            if (deletable)
                output->Append(u"     Is Removable\n\n");
            else
                output->AppendPrintf(u"     %s\n\n", reasons.Str());
        }
    } else if (kind == KIND_USERS) {
        for (CUser* user : TableValues(m_users)) {
            if (written == PAGE_ENTRIES || !take())
                continue;
            char16_t id[40];
            GuidText(user->GetUserId(), id);
            output->AppendPrintf(u"UserId: %s\nUserName: %s\n", id, user->GetName());
            AppendDeletionState(user, output);
        }
    }
    // A page that is exactly full does not show this line even if nothing follows. With 5 users,
    // page 0 lists them all and page 1 shows only "No more users".
    if (written < PAGE_ENTRIES)
        output->Append(KIND_NO_MORE[kind]);
}

void CContext::DebugInfo(const char16_t* arguments, TString<char16_t>* output) {
    ASSERTMSG(output, "outputMessage");
    const char16_t* identifier = nullptr;
    // The order of the tests matters, as identifier is still null unless a keyword matched. An
    // empty identifier is refused because a comparison of length 0 would fit every user.
    if (MatchKeyword(arguments, &identifier) != KIND_USERS || !*identifier) {
        output->Assign(INFO_USAGE);
        return;
    }
    const unsigned length = StrLen(identifier);
    for (CUser* user : TableValues(m_users)) {
        // The identifier may be just the start of a name, in either case: "ann" finds "Annabel".
        // Only the first match in table order is shown.
        if (StrCmpI(user->GetName(), identifier, length) != 0)
            continue;
        char16_t id[40];
        GuidText(user->GetUserId(), id);
        output->AppendPrintf(u"User Name: %s\nUserId: %s\nCharacter Name: %s\n", user->GetName(), id,
                             user->GetAlias());
        output->Append(u"Watches:");
        const uint32_t watches = user->GetWatchFlags();
        // Tests the bits one at a time, so flags of 0x5 print the names for 0x1 and 0x4. The
        // unsigned 1u keeps the shift to bit 31 well defined.
        for (unsigned bit = 0; bit < 32; ++bit) {
            if (watches & (1u << bit))
                output->AppendPrintf(u" %S", PortalConstGetUserWatchName(1u << bit));
        }
        char16_t instance[40];
        GuidText(user->GetGameData().iG, instance);
        output->AppendPrintf(u"\nAppData:\n  Instance Guid: %s\n  Instance Map Id: %u\n", instance,
                             user->GetGameData().iM);
        output->Append(u"Channel Memberships:\n");
        for (unsigned i = 0; i < user->ChannelCount(); ++i) {
            const ChannelMembership& membership = user->ChannelAt(i);
            output->AppendPrintf(u"  Channel Name: %s\n    Role: %S\n", membership.channel->GetName(),
                                 PortalConstGetRoleText(membership.role));
        }
        output->Append(u"Group Memberships:\n");
        for (unsigned i = 0; i < user->GroupCount(); ++i) {
            const GroupMembership& membership = user->GroupAt(i);
            output->AppendPrintf(u"  GroupName: %s\n    Role: %s\n", membership.group->GetName(),
                                 membership.role.Str());
        }
        return;
    }
    // Reached only when no user name matched.
    output->Assign(INFO_USAGE);
}

void CContext::PartyCliCommand(const char16_t* arguments, TString<char16_t>* output) {
    ASSERTMSG(output, "outputMessage");
    // Null is turned into an empty string so that the code below can read characters without
    // further checks.
    const char16_t* word = arguments ? arguments : u"";
    while (*word == u' ')
        ++word;
    // The fifth character must be the end or a space, so "info" and "info x" pass but
    // "information" does not. It is read only after four characters matched, so it lies within the
    // text.
    if (StrCmpI(word, u"info", 4) != 0 || (word[4] && word[4] != u' ')) {
        output->Append(u"PartyCli commands:\n  /.partycli info - Print client state\n");
        return;
    }
    // Indexed by the numeric role, so the labels must keep the order of the EPortalChannelRole
    // values.
    static constexpr const char16_t* ROLE_LABELS[PORTAL_CHANNEL_ROLES] = {
        u"No role", u"Self Invitee", u"Captain", u"Invitee", u"Member", u"Leader", u"No role", u"No role"};
    output->Append(u"PartyCli: Info\n");
    unsigned channelNumber = 0;
    // Every channel in the table is numbered here, whatever its type.
    for (CChannel* channel : TableValues(m_channels)) {
        output->AppendPrintf(u"Party %u. %s\n", ++channelNumber, channel->GetName());
        for (unsigned i = 0; i < channel->MemberCount(); ++i) {
            CUser* user = channel->MemberAt(i).user;
            char16_t id[40];
            GuidText(user->GetUserId(), id);
            const EPortalChannelRole role = user->GetChannelRole(channel);
            // A role beyond the table falls back to label 0, "No role", so the array is never read
            // past its end.
            output->AppendPrintf(u"  %u.  %s | %s | Player: %u / Agent: %u\n    %s\n", i + 1,
                                 ROLE_LABELS[role < PORTAL_CHANNEL_ROLES ? uint32_t{role} : 0u], user->GetName(), 0u, 0u, id);
        }
    }
    bool first = true;
    for (CUser* user : TableValues(m_users)) {
        bool inParty = false;
        for (unsigned i = 0; i < user->ChannelCount(); ++i) {
            const ChannelMembership& membership = user->ChannelAt(i);
            // Only a party channel counts, and only with a role that PortalConstIsMember accepts.
            // A user who is just in channels of other types is therefore listed as solo.
            inParty = inParty || (membership.channel->GetType() == PORTAL_CHANNEL_TYPE_PARTY &&
                                  PortalConstIsMember(membership.role));
        }
        if (inParty)
            continue;
        // The heading waits for the first solo user, so it does not appear when there is none.
        if (first)
            output->Append(u"Solo players:\n");
        first = false;
        char16_t id[40];
        GuidText(user->GetUserId(), id);
        output->AppendPrintf(u"%s | Player: %u / Agent: %u\n  %s\n", user->GetName(), 0u, 0u, id);
    }
}

}  // namespace PortalClient
