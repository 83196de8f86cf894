// Application of portal records to the model, on the client context thread.
#include "Vara/Portal/Cli/PlCli.h"

#include <cstring>
#include <string>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Services/Msg/MsgConn.h"
#include "Services/Msg/MsgPack.h"
#include "Services/RapidXml/XParser.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliContext.h"

namespace PortalClient {

namespace {


// The transaction reply that the glue posts: the request's tag and the error.
#pragma pack(push, 1)
struct ReplyPayload {
    // The packing keeps the tag and the error adjacent with no padding, as they arrive in the
    // payload.
    uint32_t tag;
    NetErrorInfo error;
};
#pragma pack(pop)
// Four bytes of tag and eight of error make 12. ApplyReply accepts a payload of exactly this size,
// so a field added to either part has to fail here at build time and not at run time, where
// replies would be dropped.
static_assert(sizeof(ReplyPayload) == 12);

// Doubles as the upper bound of the record kinds that OnPortalNetEvent unpacks.
constexpr uint32_t NET_EVENT_PORTAL_REPLY = 75;
// Lies above the range of record kinds, so OnPortalNetEvent has to test for it before its range
// check.
constexpr uint32_t NET_EVENT_LOGIN_STATE_CHANGED = 91;

}  // namespace

// Entry point for network events. True means the event is consumed, false leaves it to other
// handlers. The login, reply and whisper kinds are tested first because they do not take the
// common route of range check, unpacking and dispatch that follows. Records arrive as sequences: a
// user, channel, group or leader record opens an update, detail records fill it, and the matching
// end record removes what was not sent again.
bool CContext::OnPortalNetEvent(uint32_t subType, const void* payload, uint32_t payloadBytes) {
    if (subType == NET_EVENT_LOGIN_STATE_CHANGED) {
        ResolveClientObjects();
        return false;  // others handle it too
    }
    if (subType == NET_EVENT_PORTAL_REPLY) {
        ApplyReply(payload, payloadBytes);
        return true;
    }
    // ApplyWhisper unpacks its payload itself. The test has to stay ahead of the common route,
    // since the switch has no case for this kind and would drop it.
    if (subType == PL_EVENT_CHAT_MESSAGE) {
        ApplyWhisper(payload, payloadBytes);
        return true;
    }
    // Kinds outside the portal range are declined. 75 was answered above, so the highest kind that
    // gets through here is 74, while 80, for example, returns false.
    if (subType < PL_EVENT_KIND_FIRST || subType > NET_EVENT_PORTAL_REPLY)
        return false;
    PlEventUnpacked event;
    // A payload that does not unpack still counts as consumed: its kind lies in the portal range,
    // so it is not offered to another handler.
    if (!PlEventUnpack(subType, payload, payloadBytes, &m_unpackHeap, &event))
        return true;  // logged and dropped
    switch (subType) {
        case PL_EVENT_USER_INFO: ApplyUserInfo(event); break;
        case PL_EVENT_USER_CHANNEL: ApplyUserChannel(event); break;
        case PL_EVENT_USER_CONTACT: ApplyContact(event); break;
        case PL_EVENT_USER_GROUP: ApplyUserGroup(event); break;
        case PL_EVENT_USER_END: ApplyUserEnd(event); break;
        case PL_EVENT_CHANNEL: ApplyChannel(event); break;
        case PL_EVENT_CHANNEL_VALUE: ApplyChannelEnd(event); break;
        case PL_EVENT_GROUP: ApplyGroup(event); break;
        case PL_EVENT_GROUP_VALUE: ApplyGroupEnd(event); break;
        case PL_EVENT_GROUP_MEMBERS: ApplyGroupMembers(event); break;
        case PL_EVENT_BROADCAST: ApplyBroadcast(event); break;
        case PL_EVENT_CHANNEL_APPDATA:
        case PL_EVENT_GROUP_APPDATA: ApplyAppData(event); break;
        case PL_EVENT_CHANNEL_MEMBER_APPDATA:
        case PL_EVENT_GROUP_MEMBER_APPDATA: ApplyMemberAppData(event); break;
        case PL_EVENT_GROUP_ROLE_APPDATA_KEYS: ApplyRoleAppData(event); break;
        case PL_EVENT_MESSAGE: ApplyMessage(event); break;
        case PL_EVENT_SESSION_TEXT: ApplySessionText(event); break;
        case PL_EVENT_GEM_VAULT: ApplyGemVault(event); break;
        case PL_EVENT_LEADER: ApplyLeader(event); break;
        case PL_EVENT_LEADER_BOARD: ApplyLeaderBoard(event); break;
        case PL_EVENT_LEADER_END: ApplyLeaderEnd(event); break;
        case PL_EVENT_LOGIN_INFO: ApplyLoginInfo(event); break;
        case PL_EVENT_CHANNEL_LISTING: ApplyChannelListing(event); break;
        case PL_EVENT_STORE_ITEM: ApplyStoreItem(event); break;
        case PL_EVENT_GROUP_APPDATA_KEYS:
        case PL_EVENT_GROUP_EVENTS: ApplyGroupPackedData(event); break;
        case PL_EVENT_BOARD_WINDOWS: ApplyBoardWindows(event); break;
        case PL_EVENT_BOARD_ENTRY: ApplyBoardEntry(event); break;
        case PL_EVENT_BOARD_ENTRY_APPDATA: ApplyBoardEntryAppData(event); break;
        case PL_EVENT_BOARD_END: ApplyBoardEnd(event); break;
        default: break;  // app data and the kinds of other modules
    }
    // Also reached by kinds in the range that have no case of their own; they are consumed without
    // effect.
    return true;
}

// A whisper changes nothing in the model. The record is unpacked and its fields go straight to the
// context's observers.
void CContext::ApplyWhisper(const void* payload, uint32_t payloadBytes) {
    PlEventUnpacked event;
    if (!PlEventUnpack(PL_EVENT_CHAT_MESSAGE, payload, payloadBytes, &m_unpackHeap, &event))
        return;  // logged and dropped
    const auto& record = *static_cast<const PlEvChatMessage*>(event.record);
    // The record is packed: its texts are read as copies, never bound in place.
    const char16_t* const senderName = record.senderName;
    const char16_t* const characterName = record.senderCharacterName;
    const char16_t* const text = record.text;
    // PlField and the cast hand Notify values instead of references to packed fields, which may be
    // misaligned.
    m_contextNotify.Notify(&IContextNotify::OnWhisperReceived, PlField(record.senderId),
                           static_cast<uint32_t>(record.flags), senderName, characterName, text);
}

// Offers a transaction reply to its possible owners in turn: the transaction manager, then the
// party code. The observers hear of it only when neither has claimed the tag, so a new claimant
// belongs above the final Notify.
void CContext::ApplyReply(const void* payload, uint32_t payloadBytes) {
    ReplyPayload reply;
    // The size must match exactly; a longer payload is refused just like a short one.
    DATA_CHECK_VOID(payload && payloadBytes == sizeof reply, "portal reply: %u bytes", payloadBytes);
    // Copied out because the payload pointer carries no promise of alignment.
    std::memcpy(&reply, payload, sizeof reply);
    // A reply to a request made before the last reset belongs to a model that is gone.
    if (!m_ids.IsCurrent(reply.tag))
        return;
    if (m_transactionMgr.OnReply(reply.tag, reply.error.error))
        return;
    if (PartyReply(reply.tag, reply.error.error))
        return;
    m_contextNotify.Notify(&IContextNotify::OnTransactionReply, reply.tag, reply.error);
}

// ---- Users ----

void CContext::ApplyUserInfo(const PlEventUnpacked& event) {
    // Opens a user update, which ApplyUserEnd closes. completeParts names the parts that are about
    // to be sent in full. Those parts are reset or marked stale here, and the memberships still
    // stale when ApplyUserEnd runs are removed. With a mask of zero the record is a plain change
    // on top of what the user already has.
    const auto& record = *static_cast<const PlEvUserInfo*>(event.record);
    CUser* user = FindOrCreateUser(PlField(record.userId), PlField(record.userName));
    const uint16_t mask = record.completeParts;
    if (mask) {
        // Emptied first, so that a full update without an alias record leaves the user with no
        // alias.
        if (mask & PL_USER_PART_ALIASES)
            user->m_alias[0] = 0;
        // Back to defaults, because app data carries only the fields that are present: a field
        // absent from the full set would otherwise keep its old value.
        if (mask & PL_USER_PART_APPDATA) {
            user->m_flagBits = 0;
            user->m_game = PlUserGameData();
        }
        // Memberships are marked and not removed, so that a channel the user is still in does not
        // see a leave followed by a join.
        if (mask & PL_USER_PART_CHANNELS) {
            for (ChannelMembership& membership : user->m_channels)
                membership.stale = true;
        }
        if (mask & PL_USER_PART_GROUPS) {
            for (GroupMembership& membership : user->m_groups)
                membership.stale = true;
        }
        // Set for any nonzero mask, even one without channels or groups; ApplyUserEnd then reports
        // the pruning although this record marked no membership.
        user->m_refreshMemberships = true;
    }
    user->m_updating = true;
    if (record.alias) {
        user->m_aliasCenter = record.alias->center;
        char16_t oldAlias[USER_NAME_CHARS];
        // The old text is saved before the overwrite, both for the comparison and because
        // observers are given it along with the user.
        StrCopy(oldAlias, user->m_alias, USER_NAME_CHARS);
        // An alias in the form of an account name is not taken as an alias; the user gets an empty
        // one instead.
        const char16_t* alias = PlUtilIsAccountName(record.alias->alias) ? u"" : record.alias->alias;
        StrCopy(user->m_alias, alias ? alias : u"", USER_NAME_CHARS);
        if (StrCmp(oldAlias, user->m_alias) != 0)
            m_contextNotify.Notify(&IContextNotify::OnUserAliasChanged, user, oldAlias);
    }
    // Zero means that the record brings no online time, so the stored presence stays as it is.
    if (record.onlineTime && record.onlineTime != user->m_presence) {
        user->m_presence = record.onlineTime;
        m_contextNotify.Notify(&IContextNotify::OnUserPresence, user);
    }
    // Values from NET_PORTAL_STATUSES upward are not statuses and leave the current one alone. The
    // combined status is worked out again only when the network status really differs.
    if (record.status < NET_PORTAL_STATUSES && record.status != user->m_netStatus) {
        user->m_netStatus = record.status;
        user->RecomputeStatus();
    }
    // A full update passes forced as true, so the status is worked out again even if the new app
    // data holds no flags.
    if (record.appDataBytes)
        ApplyUserAppData(user, record.appData, record.appDataBytes, mask != 0);
}

namespace {

// Writes the field only if its bytes differ, and then adds the change bit to the caller's set.
// Several fields may share one bit and so lead to one report. T is deduced from both arguments,
// which have to agree exactly; this is why callers wrap values as uint32_t{...} or Guid(...). T
// also has to be safe to copy bytewise.
template <class T>
void Assign(T* field, const T& value, uint32_t change, uint32_t* changes) {
    if (std::memcmp(field, &value, sizeof value) != 0) {
        std::memcpy(field, &value, sizeof value);
        *changes |= change;
    }
}

// x_GG: hexadecimal digits into the 16 bytes of a GUID, first digit first.
Guid GuidFromHexText(const char16_t* text) {
    // Starts from zeros, so null or empty text gives the zero GUID and a text of fewer than 32
    // digits leaves the remaining bytes zero.
    uint8_t bytes[16] = {};
    unsigned digits = 0;
    for (const char16_t* at = text; at && *at && digits < 32; ++at) {
        // Characters that are not hexadecimal digits, such as dashes or braces, are skipped
        // without using up a digit position.
        const unsigned value = StrHexValue(*at);
        if (value > 15)
            continue;
        // An even digit fills the high half of a byte, an odd one the low half: for "A1" the first
        // step stores A0 and the second makes it A1.
        bytes[digits / 2] = static_cast<uint8_t>(bytes[digits / 2] | (digits % 2 ? value : value << 4));
        ++digits;
    }
    Guid id;
    // The bytes go in as they lie in memory, with no swapping of the GUID's wider leading fields.
    std::memcpy(&id, bytes, sizeof id);
    return id;
}

// The statistics text "<version>,<cs1>,...,<cs8>,<d0 id>,<d0 level>,<d1 id>,<d1 level>".
void ApplyStatistics(const char16_t* text, PlUserGameData* game, uint32_t* changes) {
    // The index follows the text: 0 is the version, 1 to 8 the cs values, 9 to 12 id and level of
    // the two disciplines. Numbers missing at the end stay 0, so "5,3,0,2" gives cs1 = 3, cs2 = 0,
    // cs3 = 2 and zero for everything after.
    int32_t numbers[13] = {};
    unsigned count = 0;
    for (const char16_t* at = text; at && *at && count < 13;) {
        const char16_t* end = nullptr;
        numbers[count++] = StrToLong(at, &end, 10);
        // Parsing goes on only when a comma directly follows the number; any other character ends
        // the loop, as does the thirteenth number.
        at = end && *end == u',' ? end + 1 : nullptr;
    }
    // Only version 5 is read. Any other version, and an empty text whose version stays 0, gives
    // fixed values to cs 1 to 3 and both disciplines, while cs 4 to 8 keep what they hold. These
    // writes bypass Assign and so add no change bits.
    if (numbers[0] != 5) {
        game->cs[1] = 0;
        game->cs[2] = 0;
        game->cs[3] = 2;
        game->disciplines[0] = {9, 0};
        game->disciplines[1] = {9, 0};
        return;
    }
    // Entry 0 is a filler for the version, so that one index serves the numbers, the cs fields and
    // this table alike.
    static constexpr uint32_t CS_CHANGES[9] = {0, PL_GAME_CHANGE_CS1, PL_GAME_CHANGE_CS2, PL_GAME_CHANGE_CS3,
                                               PL_GAME_CHANGE_CS4, PL_GAME_CHANGE_CS5, PL_GAME_CHANGE_CS6,
                                               PL_GAME_CHANGE_CS7, PL_GAME_CHANGE_CS8};
    for (unsigned i = 1; i <= 8; ++i)
        Assign(&game->cs[i], numbers[i], CS_CHANGES[i], changes);
    // Id and level of a discipline share a bit, so a change to either one reports that discipline.
    Assign(&game->disciplines[0].id, numbers[9], PL_GAME_CHANGE_DISCIPLINE0, changes);
    Assign(&game->disciplines[0].level, numbers[10], PL_GAME_CHANGE_DISCIPLINE0, changes);
    Assign(&game->disciplines[1].id, numbers[11], PL_GAME_CHANGE_DISCIPLINE1, changes);
    Assign(&game->disciplines[1].level, numbers[12], PL_GAME_CHANGE_DISCIPLINE1, changes);
}

// The order in which the changes are reported (the status step comes after CS8).
constexpr uint32_t CHANGE_ORDER_BEFORE_STATUS[] = {
    PL_GAME_CHANGE_CS4, PL_GAME_CHANGE_DISCIPLINE0 | PL_GAME_CHANGE_DISCIPLINE1, PL_GAME_CHANGE_CS5,
    PL_GAME_CHANGE_CS6, PL_GAME_CHANGE_CS7, PL_GAME_CHANGE_GUILD, PL_GAME_CHANGE_CS1, PL_GAME_CHANGE_CS2,
    PL_GAME_CHANGE_CS3, PL_GAME_CHANGE_CS8};
// Reported after the status step, so observers of these changes are called once the status has
// been worked out again.
constexpr uint32_t CHANGE_ORDER_AFTER_STATUS[] = {PL_GAME_CHANGE_INSTANCE, PL_GAME_CHANGE_MAP, PL_GAME_CHANGE_TRN};

}  // namespace

// Works in two phases. First, each field that changeBits marks as present is compared and stored,
// which gathers bits in changes; then the observers are told in a fixed order. The two sets of
// bits are distinct: changeBits says what the record carries, changes says what differs from the
// model. Reporting waits until all fields are stored, so an observer does not meet half-applied
// data.
void CContext::ApplyUserAppData(CUser* user, const uint8_t* bytes, uint32_t count, bool forced) {
    const auto* data = static_cast<const PlUserAppData*>(PlUnpackRecord(PlUserAppDataDef(), bytes, count, &m_appDataHeap));
    DATA_CHECK_VOID(data, "portal user app data does not unpack");
    const uint32_t present = data->changeBits;
    PlUserGameData& game = user->m_game;
    uint32_t changes = 0;
    if (present & 0x2000)
        Assign(&game.xB, data->xB, 0x2000u, &changes);
    if (present & 0x10) {
        // A local pair lets Assign compare and store both values as one array, so they raise a
        // single change.
        const int32_t pair[2] = {data->xP[0], data->xP[1]};
        Assign(&game.xP, *reinterpret_cast<const int32_t(*)[2]>(pair), 0x20u, &changes);
    }
    if (present & 0x1)
        Assign(&game.guild, GuidFromHexText(data->xGG), uint32_t{PL_GAME_CHANGE_GUILD}, &changes);
    if (present & 0x4) {
        // Only the bits named in flagsPresent are replaced. With stored bits 0101, present 0110
        // and values 0010, the kept part is 0001 and the new part 0010, which gives 0011.
        user->m_flagBits = (user->m_flagBits & ~data->flagsPresent) | (data->flagValues & data->flagsPresent);
        // Set without comparison: carrying the flags field is enough to count as a change. The bit
        // serves only the status step below.
        changes |= PL_GAME_CHANGE_FLAGS;
    }
    if (present & 0x1000) {
        const int32_t pair[2] = {data->hs[0], data->hs[1]};
        Assign(&game.hs, *reinterpret_cast<const int32_t(*)[2]>(pair), 0x200u, &changes);
    }
    // This field and the five after it share the instance bit, so a record that changes several of
    // them leads to one report.
    if (present & 0x40)
        Assign(&game.xIE, uint32_t{data->xIE}, uint32_t{PL_GAME_CHANGE_INSTANCE}, &changes);
    if (present & 0x80)
        Assign(&game.iG, Guid(data->iG), uint32_t{PL_GAME_CHANGE_INSTANCE}, &changes);
    if (present & 0x4000)
        Assign(&game.xIGG, Guid(data->xIGG), uint32_t{PL_GAME_CHANGE_INSTANCE}, &changes);
    if (present & 0x100)
        Assign(&game.iM, uint32_t{data->iM}, uint32_t{PL_GAME_CHANGE_INSTANCE}, &changes);
    if (present & 0x200)
        Assign(&game.xIS, uint32_t{data->xIS}, uint32_t{PL_GAME_CHANGE_INSTANCE}, &changes);
    if (present & 0x8000)
        Assign(&game.xISD, uint32_t{data->xISD}, uint32_t{PL_GAME_CHANGE_INSTANCE}, &changes);
    if (present & 0x8)
        Assign(&game.xM, uint32_t{data->xM}, uint32_t{PL_GAME_CHANGE_MAP}, &changes);
    if (present & 0x20)
        Assign(&game.xS, int32_t{data->xS}, uint32_t{PL_GAME_CHANGE_MAP}, &changes);
    if (present & 0x800)
        Assign(&game.xTRN, Guid(data->xTRN), uint32_t{PL_GAME_CHANGE_TRN}, &changes);
    if (present & 0x2)
        ApplyStatistics(data->xCS, &game, &changes);
    // Both discipline bits stand in one table entry, so observers get the pair as the change value
    // even if only one discipline differs.
    for (uint32_t change : CHANGE_ORDER_BEFORE_STATUS) {
        if (changes & change)
            m_contextNotify.Notify(&IContextNotify::OnUserGameDataChanged, user, change);
    }
    if ((changes & PL_GAME_CHANGE_FLAGS) || forced) {
        // Of the flags, only the LFG flag matters to the status here; a record without it skips
        // the work unless the update is forced.
        if ((data->flagsPresent & PL_USER_FLAG_LFG) || forced)
            user->RecomputeStatus();
    }
    for (uint32_t change : CHANGE_ORDER_AFTER_STATUS) {
        if (changes & change)
            m_contextNotify.Notify(&IContextNotify::OnUserGameDataChanged, user, change);
    }
}

void CContext::ApplyUserChannel(const PlEventUnpacked& event) {
    // One membership of one user, seen from the user's side. ApplyChannel handles the same
    // relation from the channel's side, and both end in SetChannelMember.
    const auto& record = *static_cast<const PlEvUserChannel*>(event.record);
    CUser* user = FindOrCreateUser(PlField(record.userId), PlField(record.userName));
    const EPortalChannelRole role = PlUtilFromNet(static_cast<ENetPortalChannelRole>(record.role));
    CChannel* channel = FindChannel(record.channelName);
    // A channel the model does not hold is created for a joining user, but not merely to record
    // that somebody has no role in it.
    if (!channel) {
        if (role == PORTAL_CHANNEL_ROLE_NONE)
            return;
        channel = FindOrCreateChannel(record.channelName,
                                      PlUtilFromNet(static_cast<ENetPortalChannelType>(record.channelType)));
    }
    // The membership is settled before the vote. The deletion check comes last because losing this
    // member may leave the channel without a reason to exist; the channel pointer must not be used
    // after it.
    SetChannelMember(channel, user, role, 0);
    ApplyVote(channel, user, record.vote);
    DeleteIfPossible(channel);
}

// A member's vote: added when the voter is known and the member has none;
// withdrawn (role 8) when the voter is not known and the member has one.
void CContext::ApplyVote(CChannel* channel, CUser* member, const PlVote* vote) {
    // No vote record and a voter unknown to the model are treated alike: both lead to withdrawal.
    CUser* voter = vote ? FindUser(vote->voter) : nullptr;
    // Ends at Count() when the member has no vote. The list holds at most one entry per member,
    // since an entry is added only after this search fails.
    unsigned index = 0;
    while (index < channel->m_votes.Count() && channel->m_votes[index].member != member)
        ++index;
    const bool present = index < channel->m_votes.Count();
    // A vote that is already present stays as it is, even if the record names another voter or
    // role.
    if (voter) {
        if (present)
            return;
        const ChannelVote entry = {member, voter, PlUtilFromNet(static_cast<ENetPortalChannelRole>(vote->role))};
        channel->m_votes.Add(entry);
        m_channelNotify.Notify(&IChannelNotify::OnVote, channel, entry);
        return;
    }
    if (!present)
        return;
    // Observers are told of the withdrawal by a null voter and the role count in place of a role.
    // The entry is still in the list during the call and is removed afterwards.
    const ChannelVote withdrawn = {member, nullptr, PORTAL_CHANNEL_ROLES};
    m_channelNotify.Notify(&IChannelNotify::OnVote, channel, withdrawn);
    channel->m_votes.RemoveAt(index);
}

void CContext::ApplyContact(const PlEventUnpacked& event) {
    // Adds, changes or removes one contact of the client. The relation decides: zero removes,
    // anything else is turned into state flags and applied to the existing contact or to a new
    // one.
    const auto& record = *static_cast<const PlEvUserContact*>(event.record);
    CUser* target = FindOrCreateUser(PlField(record.contactId), PlField(record.contactName));
    if (!GuidEqual(PlField(record.userId), GetClientUserId()))
        return;  // contacts of other users are not the client's
    CContact* contact = FindContact(PlField(record.contactId));
    if (!record.relation) {
        if (!DATA_CHECK_OK(contact, "portal contact: removal of a contact that does not exist ignored")) {
            DeleteIfPossible(target);
            return;
        }
        // Observers are called while the contact still exists. The target user is checked after
        // the contact is destroyed, because the contact may have been what kept that user in the
        // model.
        m_contextNotify.Notify(&IContextNotify::OnContactRemoved, contact);
        DestroyContact(contact);
        DeleteIfPossible(target);
        return;
    }
    const uint32_t state = PlUtilContactStateFromFlags(record.relation);
    if (contact) {
        // A stored contact with a different owner is left untouched, and the log gets both owners
        // and the target.
        if (!GuidEqual(contact->m_ownerId, PlField(record.userId))) {
            char stored[40], owner[40], targetText[40];
            GuidToStr(contact->m_ownerId, stored, 40);
            GuidToStr(PlField(record.userId), owner, 40);
            GuidToStr(PlField(record.contactId), targetText, 40);
            DataCheckFailed(__FILE__, __LINE__, "Contact Id Mismatch %s vs %s target %s: event ignored", stored, owner,
                            targetText);
            return;
        }
        contact->SetState(state);
        // A missing nickname counts as an empty note, so it clears a note set earlier.
        if (StrCmp(contact->m_note.Str(), record.nickname ? record.nickname : u"") != 0)
            contact->m_note = record.nickname ? record.nickname : u"";
        contact->m_dataCenter = record.dataCenter;
        // Sent for each accepted update, whether or not a field differs.
        m_contextNotify.Notify(&IContextNotify::OnContactChanged, contact);
        return;
    }
    // The new contact is entered in the table and filled in completely before OnContactAdded, so
    // an observer can look it up and read its state and note.
    contact = MemNew<CContact>(MemCategoryGetUncategorized(), this, PlField(record.userId), PlField(record.contactId));
    m_contacts.Add(PlField(record.contactId), contact);
    contact->SetState(state);
    contact->m_note = record.nickname ? record.nickname : u"";
    contact->m_dataCenter = record.dataCenter;
    m_contextNotify.Notify(&IContextNotify::OnContactAdded, contact);
}

void CContext::ApplyUserGroup(const PlEventUnpacked& event) {
    // One group membership seen from the user's side. Group roles are texts, unlike channel roles,
    // and an empty text stands for no role.
    const auto& record = *static_cast<const PlEvUserGroup*>(event.record);
    CUser* user = FindOrCreateUser(PlField(record.userId), PlField(record.userName));
    CGroup* group = FindGroup(PlField(record.groupId));
    const char16_t* role = record.role ? record.role : u"";
    if (!group) {
        // The length includes the terminator, so 1 means empty. An unknown group is not created
        // for an empty role, for "none" or for a zero group id, since there would be no membership
        // to hold.
        const unsigned length = StrLen(role) + 1;
        if (length <= 1 || StrCmp(role, u"none") == 0 || GuidIsZero(PlField(record.groupId)))
            return;
        group = CreateGroup(PlField(record.groupId), PlField(record.groupName) ? PlField(record.groupName) : u"",
                            PlUtilFromNet(static_cast<ENetPortalGroupType>(record.groupType)));
    }
    SetGroupMember(group, user, role, 0);
}

void CContext::ApplyUserEnd(const PlEventUnpacked& event) {
    // Closes the update that ApplyUserInfo opened: stale memberships go, the update flags are
    // cleared, observers are told, and a user nobody needs is deleted. The user is looked up and
    // not created, so an end record for an unknown user has no effect.
    const auto& record = *static_cast<const PlEvUserEnd*>(event.record);
    CUser* user = FindUser(PlField(record.userId));
    if (!user)
        return;
    if (user->m_refreshMemberships) {
        // SetChannelMember can shorten this very list. Walking from the end keeps the unvisited
        // entries in place, and the index is tested again each turn in case more than one entry
        // has gone. With three entries and the last one removed, the next index is 1 of a count of
        // 2.
        for (unsigned i = user->m_channels.Count(); i-- > 0;) {
            if (i < user->m_channels.Count() && user->m_channels[i].stale)
                SetChannelMember(user->m_channels[i].channel, user, PORTAL_CHANNEL_ROLE_NONE, 0);
        }
        for (unsigned i = user->m_groups.Count(); i-- > 0;) {
            // The empty role text removes the user from the group, as PORTAL_CHANNEL_ROLE_NONE
            // does for a channel.
            if (i < user->m_groups.Count() && user->m_groups[i].stale)
                SetGroupMember(user->m_groups[i].group, user, u"", 0);
        }
        m_contextNotify.Notify(&IContextNotify::OnUserMembershipsPruned, user);
    }
    user->m_updating = false;
    user->m_refreshMemberships = false;
    // A nonzero value is handed on with the user to mark the end of the update; with zero the
    // update ends without this notice.
    if (record.value)
        m_contextNotify.Notify(&IContextNotify::OnUserUpdateEnd, PlField(record.value), user);
    DeleteIfPossible(user);
}

// ---- Channels ----

void CContext::ApplyChannel(const PlEventUnpacked& event) {
    // Opens a channel update, which stays open until ApplyChannelEnd. Parts listed in
    // completeParts are marked as removed or stale first, then the contents of the record are
    // applied over them.
    const auto& record = *static_cast<const PlEvChannel*>(event.record);
    CChannel* channel =
        FindOrCreateChannel(event.channelName, PlUtilFromNet(static_cast<ENetPortalChannelType>(record.channelType)));
    channel->m_updating = true;
    // The entries are only marked. The records that follow bring the current ones again, and the
    // flush in ApplyChannelEnd settles what is left.
    if (record.completeParts & PL_CHANNEL_PART_APPDATA) {
        channel->m_lfg.Reset();
        channel->m_appData->Data().MarkAllRemoved();
    }
    // Cleared without OnVote calls; the votes in the member list below are added again and
    // reported as they come.
    if (record.completeParts & PL_CHANNEL_PART_MEMBERS)
        channel->m_votes.Clear();
    if (record.completeParts & PL_CHANNEL_PART_MEMBERS) {
        for (MemberRecord& member : channel->m_members) {
            // App data of the members comes again after a full list.
            if (!member.stale && member.appData)
                member.appData->Data().MarkAllRemoved();
            // Set after the test above, which skips members that were stale already, so their app
            // data is not marked twice.
            member.stale = true;
        }
    }
    // A zero group id means the record says nothing about a group, and the channel keeps the one
    // it has.
    if (!GuidIsZero(PlField(record.groupId))) {
        channel->m_groupId = PlField(record.groupId);
        m_channelNotify.Notify(&IChannelNotify::OnChannelGroup, channel, PlField(record.groupId));
    }
    if (record.rules) {
        // Roles are replaced as a whole, with no comparison to the old ones. A record without
        // rules leaves them alone.
        channel->m_roles.Clear();
        for (unsigned i = 0; i < record.rules->roleCount; ++i) {
            const PlRulesRole& role = record.rules->roles[i];
            ChannelRole& out = channel->m_roles.New();
            out.flags = role.flags;
            out.name = role.name ? role.name : "";
            out.rank = role.rank;
        }
        m_channelNotify.Notify(&IChannelNotify::OnRulesReplaced, channel);
    }
    // Members and votes take two passes because a voter may stand later in the list than the
    // member voted on. If member 0 has a vote cast by member 3, a single pass could find the voter
    // unknown, and ApplyVote would add nothing.
    for (unsigned i = 0; i < record.memberCount; ++i) {
        const PlChannelMember& member = record.members[i];
        CUser* user = FindOrCreateUser(PlField(member.userId), PlField(member.userName));
        SetChannelMember(channel, user, static_cast<EPortalChannelRole>(member.role), member.joinTime);
    }
    for (unsigned i = 0; i < record.memberCount; ++i) {
        if (CUser* user = FindUser(PlField(record.members[i].userId)))
            ApplyVote(channel, user, record.members[i].vote);
    }
    ApplyChannelLfg(channel, record);
}

// A text sent to a session for a channel the model no longer holds is ignored.
void CContext::ApplySessionText(const PlEventUnpacked& event) {
    const auto& record = *static_cast<const PlEvSessionText*>(event.record);
    CChannel* channel = FindChannel(event.channelName);
    if (!channel)
        return;
    // The error parts are joined into the same structure that transaction replies use.
    const NetErrorInfo result = {record.error, record.product, record.module, record.line};
    m_channelNotify.Notify(&IChannelNotify::OnChannelText, channel, record.text ? record.text : u"", result);
}

void CContext::ApplyChannelEnd(const PlEventUnpacked& event) {
    // Closes the update that ApplyChannel opened. Members not sent again leave first, so that the
    // flushes and notices after it meet the final member list.
    const auto& record = *static_cast<const PlEvValue*>(event.record);
    CChannel* channel = FindChannel(event.channelName);
    if (!channel)
        return;
    // Runs backwards and tests the index again, because SetChannelMember can take entries out of
    // this list.
    for (unsigned i = channel->m_members.Count(); i-- > 0;) {
        if (i < channel->m_members.Count() && channel->m_members[i].stale)
            SetChannelMember(channel, channel->m_members[i].user, PORTAL_CHANNEL_ROLE_NONE, 0);
    }
    // From here on, ApplyAppData and ApplyMemberAppData flush each entry as it arrives instead of
    // leaving it for the end.
    channel->m_updating = false;
    channel->m_appData->Data().Flush();
    // A member has a store only if app data has come for it, hence the null test. The count is
    // read again each turn.
    for (unsigned i = 0; i < channel->m_members.Count(); ++i)
        if (channel->m_members[i].appData)
            channel->m_members[i].appData->Data().Flush();
    m_channelNotify.Notify(&IChannelNotify::OnChannelUpdateEnd, channel);
    if (record.value)
        m_contextNotify.Notify(&IContextNotify::OnChannelUpdateEnd, record.value, channel);
    // Has to stay last, since the channel may be gone afterwards.
    DeleteIfPossible(channel);
}

// ---- Groups ----

void CContext::ApplyGroup(const PlEventUnpacked& event) {
    const auto& record = *static_cast<const PlEvGroup*>(event.record);
    // The id is the key of a group, so a record with a zero id could create a group that does not
    // belong to anything; it is logged and dropped.
    DATA_CHECK_VOID(!GuidIsZero(event.groupId), "portal group update without a group id ignored");
    CGroup* group = FindGroup(event.groupId);
    if (!group)
        group = CreateGroup(event.groupId, record.groupName ? record.groupName : u"",
                            PlUtilFromNet(static_cast<ENetPortalGroupType>(record.groupType)));
    // Holds back the app data flushes until ApplyGroupEnd.
    group->m_updating = true;
    if (record.completeParts) {
        if (record.completeParts & PL_GROUP_PART_APPDATA)
            group->m_appData->Data().MarkAllRemoved();
        // Members stay in the list as stale. ApplyGroupMembers sends the current ones again, and
        // ApplyGroupEnd removes those still marked.
        if (record.completeParts & PL_GROUP_PART_MEMBERS) {
            for (MemberRecord& member : group->m_members) {
                if (!member.stale && member.appData)
                    member.appData->Data().MarkAllRemoved();
                member.stale = true;
            }
        }
        m_groupNotify.Notify(&IGroupNotify::OnGroupReset, group, record.completeParts);
    }
    if (record.rules)
        ApplyRules(group, *record.rules);
    // The six words combine two sources: slots 1 to 4 are the current counts set here, slots 0 and
    // 5 the limits set by ApplyRules. A record without sizes keeps the old counts.
    if (record.size) {
        group->m_words[1] = record.size->prospects;
        group->m_words[2] = record.size->prospectsConnected;
        group->m_words[3] = record.size->fullMembers;
        group->m_words[4] = record.size->fullMembersConnected;
    }
}

// The group's roles become those of the rules: names compared exactly.
void CContext::ApplyRules(CGroup* group, const PlRules& rules) {
    // The converted names keep the order of the rules, so names[i] belongs to rules.roles[i] in
    // both passes below.
    TArray<TString<char16_t>> names;
    for (unsigned i = 0; i < rules.roleCount; ++i) {
        char16_t name[PL_ROLE_NAME_CHARS * 3];
        StrConvertUtf8ToWide(name, rules.roles[i].name ? rules.roles[i].name : "", PL_ROLE_NAME_CHARS * 3);
        names.New() = name;
    }
    // Roles missing from the rules go first. Going backwards, RemoveAt shifts only entries that
    // were already visited.
    for (unsigned i = group->m_roles.Count(); i-- > 0;) {
        CPlRole* role = group->m_roles[i];
        bool kept = false;
        for (const TString<char16_t>& name : names)
            kept = kept || StrCmp(name.Str(), role->GetName()) == 0;
        if (kept)
            continue;
        // The observer gets the role while it is still in the group and valid; only then is it
        // taken out and deleted.
        m_groupNotify.Notify(&IGroupNotify::OnRoleRemoved, group, role);
        group->m_roles.RemoveAt(i);
        MemDelete(role);
    }
    for (unsigned i = 0; i < rules.roleCount; ++i) {
        const uint32_t rank = rules.roles[i].rank;
        const uint32_t flags = PlUtilFlagsFromNet(PORTAL_FLAG_SET_ROLE, rules.roles[i].flags);
        CPlRole* role = group->FindRole(names[i].Str());
        if (!role) {
            // A new role gets its rank and flags before it starts reporting, and it enters the
            // list before OnRoleAdded, so observers meet a finished role that the group can
            // already find by name.
            role = MemNew<CPlRole>(MemCategoryGetUncategorized(), names[i].Str(), group, NextSerialNumber());
            role->SetRank(rank);
            role->SetFlags(flags);
            role->StartReporting();
            group->m_roles.Add(role);
            m_groupNotify.Notify(&IGroupNotify::OnRoleAdded, group, role);
            continue;
        }
        // The old rank is read before the write, both to detect a change and to pass it on. The
        // flags below follow the same pattern, so a role can raise two notices, rank first.
        const uint32_t oldRank = role->GetRank();
        role->SetRank(rank);
        if (oldRank != rank && role->Reports())
            m_contextNotify.Notify(&IContextNotify::OnRoleRankChanged, role, oldRank);
        const uint32_t oldFlags = role->GetFlags();
        role->SetFlags(flags);
        if (oldFlags != flags && role->Reports())
            m_contextNotify.Notify(&IContextNotify::OnRoleFlagsChanged, role, oldFlags);
    }
    // The limits share the array with the counts that ApplyGroup stores in slots 1 to 4.
    group->m_words[0] = rules.maxFullMembers;
    group->m_words[5] = rules.maxProspects;
}

void CContext::ApplyRoleAppData(const PlEventUnpacked& event) {
    // Stores nothing itself: the key data goes as raw bytes to the observers of a role that
    // reports. An unknown group is passed over silently, whereas an unknown role in a known group
    // is logged.
    CGroup* group = FindGroup(event.groupId);
    if (!group)
        return;
    CPlRole* role = group->FindRole(event.roleName);
    DATA_CHECK_VOID(role, "portal role app data for a role the group does not have ignored");
    DATA_CHECK_VOID(event.bytes && event.byteCount, "portal role app data without key data ignored");
    const uint8_t* bytes = event.bytes;
    uint32_t count = event.byteCount;
    if (role->Reports())
        m_contextNotify.Notify(&IContextNotify::OnRoleAppData, role, bytes, count);
}

void CContext::ApplyGroupMembers(const PlEventUnpacked& event) {
    // Adds or updates the members listed and removes nobody by omission; that is left to
    // ApplyGroupEnd, which acts on the stale marks.
    const auto& record = *static_cast<const PlEvGroupMembers*>(event.record);
    CGroup* group = FindGroup(event.groupId);
    if (!group)
        return;
    for (unsigned i = 0; i < record.count; ++i) {
        const PlGroupMember& member = record.members[i];
        CUser* user = FindOrCreateUser(member.userId, member.userName);
        SetGroupMember(group, user, member.role ? member.role : u"", member.joinTime);
    }
}

void CContext::ApplyGroupEnd(const PlEventUnpacked& event) {
    // Closes the update that ApplyGroup opened, in the same order as for channels: remove stale
    // members, end the update, flush the stores, then tell the observers.
    const auto& record = *static_cast<const PlEvValue*>(event.record);
    CGroup* group = FindGroup(event.groupId);
    if (!group)
        return;
    for (unsigned i = group->m_members.Count(); i-- > 0;) {
        if (i < group->m_members.Count() && group->m_members[i].stale)
            SetGroupMember(group, group->m_members[i].user, u"", 0);
    }
    group->m_updating = false;
    group->m_appData->Data().Flush();
    for (unsigned i = 0; i < group->m_members.Count(); ++i)
        if (group->m_members[i].appData)
            group->m_members[i].appData->Data().Flush();
    m_groupNotify.Notify(&IGroupNotify::OnGroupUpdateEnd, group);
    if (record.value)
        m_contextNotify.Notify(&IContextNotify::OnGroupUpdateEnd, record.value, group);
}

// ---- App data ----

namespace {

// An entry record as a store update; an empty value removes the entry.
RadUpdate UpdateOf(const PlAppDataEntry& entry) {
    RadUpdate update;
    // Null and empty texts are made the same, so the store has one form of absence to deal with.
    // Key "a" with an empty scope and an empty value becomes name "a", no scope and no value,
    // which removes "a".
    update.name = entry.key && *entry.key ? entry.key : nullptr;
    update.scope = entry.subScope && *entry.subScope ? entry.subScope : nullptr;
    update.value = entry.value && *entry.value ? entry.value : nullptr;
    return update;
}

}  // namespace

// During a full update the stores keep their stale entries until its end.
void CContext::ApplyAppData(const PlEventUnpacked& event) {
    const auto& entry = *static_cast<const PlAppDataEntry*>(event.record);
    // The dispatcher sends two kinds here, so whatever is not channel data is group data.
    if (event.kind == PL_EVENT_CHANNEL_APPDATA) {
        CChannel* channel = FindChannel(event.channelName);
        if (!channel)
            return;
        channel->m_appData->Data().ApplyUpdate(UpdateOf(entry));
        // A single change outside an update takes effect at once. Flushing during an update would
        // settle entries marked as removed before their current values had arrived.
        if (!channel->m_updating)
            channel->m_appData->Data().Flush();
        return;
    }
    CGroup* group = FindGroup(event.groupId);
    if (!group)
        return;
    group->m_appData->Data().ApplyUpdate(UpdateOf(entry));
    if (!group->m_updating)
        group->m_appData->Data().Flush();
}

void CContext::ApplyMemberAppData(const PlEventUnpacked& event) {
    // Applies one entry to the store that belongs to a user's membership in a channel or group.
    // The user is looked up and not created, because app data without a membership has nowhere to
    // go.
    const auto& record = *static_cast<const PlEvMemberAppData*>(event.record);
    if (!record.entry)
        return;
    CUser* user = FindUser(PlField(record.userId));
    if (!user)
        return;
    // Exactly one of the two lookups is made, so at most one of channel and group is set. The code
    // below relies on this when it treats a null channel as the group case.
    const bool channelKind = event.kind == PL_EVENT_CHANNEL_MEMBER_APPDATA;
    CChannel* channel = channelKind ? FindChannel(event.channelName) : nullptr;
    CGroup* group = channelKind ? nullptr : FindGroup(event.groupId);
    // Gives -1 for an unknown channel or group as well as for a user who is not a member, so the
    // one test below covers all of these.
    const int index = channel ? channel->FindMember(user) : group ? group->FindMember(user) : -1;
    if (index < 0)
        return;
    MemberRecord& member = channel ? channel->m_members[static_cast<unsigned>(index)]
                                   : group->m_members[static_cast<unsigned>(index)];
    // The store is made when the first entry arrives, with the set of keys that fits the type of
    // the channel or group. Members without app data have a null pointer, which other code has to
    // test for.
    if (!member.appData) {
        member.appData = channel ? MemNew<CAppDataStore>(MemCategoryGetUncategorized(), this,
                                                         PlIntGetChannelMemberKeys(channel->GetType()), channel,
                                                         nullptr, user)
                                 : MemNew<CAppDataStore>(MemCategoryGetUncategorized(), this,
                                                         PlIntGetGroupMemberKeys(group->GetType()), nullptr, group,
                                                         user);
    }
    member.appData->Data().ApplyUpdate(UpdateOf(*record.entry));
    // The same rule as in ApplyAppData: during an update the flush is left to the end record.
    if (!(channel ? channel->m_updating : group->m_updating))
        member.appData->Data().Flush();
}

// ---- Channel messages ----

void CContext::ApplyMessage(const PlEventUnpacked& event) {
    // Passes a channel message on to the channel observers. Messages for a channel that the model
    // does not hold are dropped.
    const auto& record = *static_cast<const PlEvMessage*>(event.record);
    CChannel* channel = FindChannel(record.route);
    if (!channel)
        return;
    const Guid senderId = record.senderId;
    const char16_t* senderName = record.senderName;
    const char16_t* characterName = record.senderCharacterName;
    const char16_t* text = record.text;
    const uint32_t subgroup = record.subgroup;
    const uint8_t important = record.important;
    // A sender known to the model leads to two notices, first the one with the user object and
    // then the general one. An unknown sender gets only the general one, which needs no user. The
    // silenced flag drops the message before either.
    if (CUser* sender = FindUser(senderId)) {
        if (sender->GetFlagBits() & PL_USER_FLAG_SILENCED)
            return;
        m_channelNotify.Notify(&IChannelNotify::OnChatFromUser, channel, sender, text);
    }
    m_channelNotify.Notify(&IChannelNotify::OnChatMessage, channel, senderId, senderName, characterName, text,
                           subgroup, important);
}

// ---- Leaders ----

// The leader's boards come again in full after its record.
void CContext::ApplyLeader(const PlEventUnpacked& event) {
    const auto& record = *static_cast<const PlEvLeader*>(event.record);
    // Opens a leader update. Leaving the boards here means that only those named by the
    // ApplyLeaderBoard records that follow are held when ApplyLeaderEnd counts them.
    CLeader* leader = FindOrCreateLeader(PlField(record.leaderId),
                                         PlUtilFromNet(static_cast<ENetPortalLeaderType>(record.leaderType)),
                                         record.name);
    LeaveBoards(leader);
}

void CContext::ApplyLeaderBoard(const PlEventUnpacked& event) {
    const auto& record = *static_cast<const PlEvLeaderBoard*>(event.record);
    CLeader* leader = FindLeader(PlField(record.leaderId));
    DATA_CHECK_VOID(leader, "portal leader board for a leader the model does not hold ignored");
    // The rank comes from the first window; a board record without windows gives rank 0. The count
    // has to be tested before the first window is read.
    SetStanding(leader, FindOrCreateLeaderboard(PlField(record.boardId)),
                PlField(record.windowCount) ? PlField(record.windows[0].rank) : 0);
}

void CContext::ApplyLeaderEnd(const PlEventUnpacked& event) {
    const auto& record = *static_cast<const PlEvLeaderEnd*>(event.record);
    CLeader* leader = FindLeader(PlField(record.leaderId));
    DATA_CHECK_VOID(leader, "portal leader end for a leader the model does not hold ignored");
    // Judged only at the end of the update: right after ApplyLeader a leader has left its boards
    // and would look unneeded.
    if (leader->CanDelete() && !leader->BoardCount())
        DestroyLeader(leader);
}

// ---- Gem vault ----

// The count of a vault the model holds reaches the account data.
void CContext::ApplyGemVault(const PlEventUnpacked& event) {
    const auto& record = *static_cast<const PlEvGemVault*>(event.record);
    // Only a vault the model already holds is updated; the event does not create one.
    CGemVault* vault = FindGemVault(PlField(record.key));
    if (!vault)
        return;
    vault->m_balance = record.balance;
    // The account data takes the count even while no player of the vault's
    // account is in play.
    if (m_hooks.gemCount)
        m_hooks.gemCount(record.balance);
    // Each step may come up empty: no hook, no character context or no player for the vault's
    // user. All of these only skip the player's own count.
    CharClient::CContext* characters = m_hooks.characters ? m_hooks.characters() : nullptr;
    CharClient::CPlayer* player = characters ? characters->PlayerFindByUserId(vault->GetUserId()) : nullptr;
    if (player && m_hooks.playerGems)
        m_hooks.playerGems(player, record.balance);
}

// ---- Broadcasts ----

void CContext::ApplyBroadcast(const PlEventUnpacked& event) {
    const auto& record = *static_cast<const PlEvBroadcast*>(event.record);
    // The text is an XML document of its own: {Type, Body}.
    const char16_t* text = record.text ? record.text : u"";
    // One byte more for the terminator, since the parser takes a plain C string.
    const unsigned utf8Bytes = StrCalcUtf8Bytes(text) + 1;
    TArray<char> utf8;
    utf8.SetCount(utf8Bytes);
    StrConvertWideToUtf8(utf8.Data(), text, utf8Bytes);
    // Parser and text buffer are locals that last until the observers have returned. The body node
    // belongs to this parse, so an observer has to copy what it wants to keep.
    XParser parser(4096, 4096);
    const IXmlNode* root = parser.Parse(utf8.Data());
    DATA_CHECK_VOID(root, "portal broadcast: text is not XML (%s)", parser.ErrorText());
    const IXmlNode* type = root->FindChild("Type");
    const IXmlNode* body = root->FindChild("Body");
    // Both elements are required; their order and any further elements do not matter.
    DATA_CHECK_VOID(type && body, "portal broadcast without Type or Body ignored");
    char16_t kindText[32];
    StrConvertUtf8ToWide(kindText, type->Value(), 32);
    // Only the type is decoded here, from its text to a kind number. The body goes on as a node,
    // for observers to read according to that kind.
    const uint32_t kind = PortalConstGetMessageKind(kindText);
    m_contextNotify.Notify(&IContextNotify::OnBroadcast, PlField(record.senderId), PlField(record.senderName), kind,
                           body);
}

}  // namespace PortalClient
