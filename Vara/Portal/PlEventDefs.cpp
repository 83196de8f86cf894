// The message definitions of the portal records.
#include "Vara/Portal/PlEvent.h"

#include "Services/Msg/MsgDef.h"

namespace {

// Describes the layout of the portal records for the packer and picks the description for an event
// kind. Lists returned by PlEventGetDef begin with a MsgId, while nested lists go without one,
// apart from the app data entry, which serves in both roles. The packer receives a record as a
// plain pointer and size, so the fields here must follow the order and types of the record's
// members. MP_STRING stands for UTF-16 text and MP_CSTRING for byte text, and their limits include
// the terminator. Nested lists are defined before the lists that refer to them.
constinit MsgFieldDef s_appDataEntryDef[] = {
    MsgId(0), MsgField(MP_CSTRING, 400), MsgField(MP_CSTRING, 32), MsgField(MP_CSTRING, 4000), MsgEnd()};
// Shared as an optional part by s_channelMemberDef and s_userChannelDef, so a change here alters
// both kinds of record.
constinit MsgFieldDef s_voteDef[] = {MsgField(MP_BYTE16), MsgField(MP_BYTE), MsgEnd()};
// The limit of 46 is the 45 bytes ReadRules keeps of a role name plus the terminator. The word
// takes the 16-bit flags and the byte takes the rank, which is why ReadRules drops ranks above
// 255.
constinit MsgFieldDef s_rulesRoleDef[] = {MsgField(MP_WORD), MsgField(MP_CSTRING, 46), MsgField(MP_BYTE), MsgEnd()};
// The array limit of 255 agrees with the point where ReadRules stops keeping roles, since the
// count is held in one byte. Both the channel and the group record include these rules as an
// optional part.
constinit MsgFieldDef s_rulesDef[] = {MsgField(MP_WORD),
                                      MsgField(MP_CSTRING, 46),
                                      MsgField(MP_DWORD_PACKED),
                                      MsgField(MP_DWORD_PACKED),
                                      MsgField(MP_DWORD_PACKED),
                                      MsgField(MP_ARRAY_VAR_SMALL, 255, s_rulesRoleDef),
                                      MsgEnd()};
// Element of the first array in s_channelDef, where PL_W_ENTRIES_MAX bounds the number of entries.
constinit MsgFieldDef s_wEntryDef[] = {MsgField(MP_STRING, 20), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_BYTE), MsgEnd()};
// Element of the second array in s_channelDef. The vote is optional, so a member without one needs
// no placeholder values.
constinit MsgFieldDef s_channelMemberDef[] = {MsgField(MP_BYTE16), MsgField(MP_STRING, 64), MsgField(MP_BYTE),
                                              MsgField(MP_DWORD_PACKED), MsgField(MP_OPTIONAL, 0, s_voteDef),
                                              MsgEnd()};
// PackGroupMembers fills these from the user id, name, role and join time. It limits the strings
// to PL_USER_NAME_CHARS - 1 and PL_ROLE_NAME_CHARS - 1, so the 64 and 16 here have to be kept in
// step with those constants.
constinit MsgFieldDef s_groupMemberDef[] = {MsgField(MP_BYTE16), MsgField(MP_STRING, 64), MsgField(MP_STRING, 16),
                                            MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_aliasDef[] = {MsgField(MP_STRING, 72), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Takes the four counts that PackGroupRecord reads from the Size element. All four have the same
// type, so exchanging two members of the structure would still pack, but with the values swapped.
constinit MsgFieldDef s_sizeDef[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                     MsgField(MP_DWORD_PACKED), MsgEnd()};
// An array field needs a definition for its element, so even plain bytes get a list with one
// field.
constinit MsgFieldDef s_byteDef[] = {MsgField(MP_BYTE), MsgEnd()};
// Serves both as an array element in s_leaderWindowDef and as an optional part of s_channelDef.
// MP_BYTE16 is the field type for a 16-byte id such as a Guid.
constinit MsgFieldDef s_guidDef[] = {MsgField(MP_BYTE16), MsgEnd()};

// The byte array can hold up to 65535 elements and so uses the large array form. The small form is
// used here with limits of 255 or with a named limit.
constinit MsgFieldDef s_userInfoDef[] = {MsgId(0xFFFFFFFF),
                                         MsgField(MP_BYTE16),
                                         MsgField(MP_STRING, 64),
                                         MsgField(MP_BYTE),
                                         MsgField(MP_DWORD_PACKED),
                                         MsgField(MP_ARRAY_VAR_LARGE, 65535, s_byteDef),
                                         MsgField(MP_OPTIONAL, 0, s_aliasDef),
                                         MsgField(MP_WORD),
                                         MsgEnd()};
// The two strings have different limits, 64 and 128, so text that fits the second may be too long
// for the first.
constinit MsgFieldDef s_userChannelDef[] = {MsgId(0xFFFFFFFF),      MsgField(MP_BYTE16), MsgField(MP_STRING, 64),
                                            MsgField(MP_STRING, 128), MsgField(MP_BYTE),   MsgField(MP_BYTE),
                                            MsgField(MP_OPTIONAL, 0, s_voteDef), MsgEnd()};
// A 16-byte value and a 64-unit string occur twice in a row. The pairs have identical types, so
// only the order of the members keeps them apart.
constinit MsgFieldDef s_userContactDef[] = {MsgId(0xFFFFFFFF),        MsgField(MP_BYTE16),       MsgField(MP_STRING, 64),
                                            MsgField(MP_BYTE16),      MsgField(MP_STRING, 64),   MsgField(MP_DWORD_PACKED),
                                            MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 64),  MsgField(MP_STRING, 500),
                                            MsgEnd()};
constinit MsgFieldDef s_userGroupDef[] = {MsgId(0xFFFFFFFF),      MsgField(MP_BYTE16),     MsgField(MP_STRING, 64),
                                          MsgField(MP_BYTE16),    MsgField(MP_STRING, 158), MsgField(MP_STRING, 16),
                                          MsgField(MP_BYTE),      MsgEnd()};
constinit MsgFieldDef s_userEndDef[] = {MsgId(0xFFFFFFFF), MsgField(MP_BYTE16), MsgField(MP_STRING, 64),
                                        MsgField(MP_DWORD_PACKED), MsgEnd()};
// Holds two arrays of different forms, a small one for the W entries and a large one for the
// members. The rules and the last 16-byte value are optional parts that the record refers to by
// pointer.
constinit MsgFieldDef s_channelDef[] = {MsgId(0xFFFFFFFF),
                                        MsgField(MP_BYTE),
                                        MsgField(MP_BYTE16),
                                        MsgField(MP_BYTE),
                                        MsgField(MP_ARRAY_VAR_SMALL, PL_W_ENTRIES_MAX, s_wEntryDef),
                                        MsgField(MP_ARRAY_VAR_LARGE, PL_CHANNEL_MEMBERS_MAX, s_channelMemberDef),
                                        MsgField(MP_DWORD_PACKED),
                                        MsgField(MP_STRING, 133),
                                        MsgField(MP_DWORD_PACKED),
                                        MsgField(MP_STRING, 366),
                                        MsgField(MP_BYTE16),
                                        MsgField(MP_DWORD_PACKED),
                                        MsgField(MP_BYTE),
                                        MsgField(MP_OPTIONAL, 0, s_rulesDef),
                                        MsgField(MP_OPTIONAL, 0, s_guidDef),
                                        MsgEnd()};
// Shared by the channel and group value kinds. PlEventPackGroup sends such a record last, with the
// value its caller passed in.
constinit MsgFieldDef s_valueDef[] = {MsgId(0xFFFFFFFF), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Puts a 16-byte member id in front of an ordinary app data entry. Channel and group members share
// the layout, and the event kind tells the sink which one it has received.
constinit MsgFieldDef s_memberAppDataDef[] = {MsgId(0xFFFFFFFF), MsgField(MP_BYTE16),
                                              MsgField(MP_OPTIONAL, 0, s_appDataEntryDef), MsgEnd()};
// Follows what PackGroupRecord fills in: name, type, full member count, rules, complete parts and
// size. The name limit of 120 is the 119 characters read there plus the terminator. Rules and size
// are pointers in the record, left null when the XML has no such element.
constinit MsgFieldDef s_groupDef[] = {MsgId(0xFFFFFFFF),
                                      MsgField(MP_STRING, 120),
                                      MsgField(MP_BYTE),
                                      MsgField(MP_WORD),
                                      MsgField(MP_OPTIONAL, 0, s_rulesDef),
                                      MsgField(MP_BYTE),
                                      MsgField(MP_OPTIONAL, 0, s_sizeDef),
                                      MsgEnd()};
// One array field covers two members of the record, the count and the pointer to the elements.
// PackGroupMembers stores the count in a uint8_t, so PL_GROUP_MEMBERS_PER_RECORD must not exceed
// 255.
constinit MsgFieldDef s_groupMembersDef[] = {
    MsgId(0xFFFFFFFF), MsgField(MP_ARRAY_VAR_SMALL, PL_GROUP_MEMBERS_PER_RECORD, s_groupMemberDef), MsgEnd()};
// The two 72-unit strings stand side by side with the same type, so swapping them would not show
// up when packing.
constinit MsgFieldDef s_messageDef[] = {MsgId(0xFFFFFFFF),        MsgField(MP_STRING, 128), MsgField(MP_BYTE16),
                                        MsgField(MP_STRING, 72),   MsgField(MP_STRING, 72),  MsgField(MP_STRING, 512),
                                        MsgField(MP_BYTE),         MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE),
                                        MsgEnd()};
// Used by both s_leaderWindowDef and s_boardEntryDef, so a change here affects the leader board
// and the board entry records.
constinit MsgFieldDef s_ratingDef[] = {MsgField(MP_BYTE16), MsgField(MP_BYTE), MsgField(MP_QWORD), MsgField(MP_DWORD),
                                       MsgEnd()};
// Nested in s_leaderBoardDef, so the limits multiply: 255 windows with 255 ids each allow 65025
// ids, over a million bytes, in one record.
constinit MsgFieldDef s_leaderWindowDef[] = {MsgField(MP_BYTE16),
                                             MsgField(MP_DWORD_PACKED),
                                             MsgField(MP_DWORD_PACKED),
                                             MsgField(MP_ARRAY_VAR_SMALL, 255, s_guidDef),
                                             MsgField(MP_ARRAY_VAR_SMALL, 255, s_ratingDef),
                                             MsgEnd()};
constinit MsgFieldDef s_leaderBoardDef[] = {MsgId(0xFFFFFFFF), MsgField(MP_BYTE16),      MsgField(MP_DWORD_PACKED),
                                            MsgField(MP_BYTE16), MsgField(MP_QWORD),
                                            MsgField(MP_ARRAY_VAR_SMALL, 255, s_leaderWindowDef), MsgEnd()};
// After the MsgId this repeats the four fields of s_leaderInfoDef. The copy is needed because a
// leader sent on its own starts with a MsgId and one nested in a board entry does not. Change both
// together if the leader data changes.
constinit MsgFieldDef s_leaderDef[] = {MsgId(0xFFFFFFFF), MsgField(MP_STRING, 112), MsgField(MP_BYTE16),
                                       MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_leaderEndDef[] = {MsgId(0xFFFFFFFF), MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_leaderInfoDef[] = {MsgField(MP_STRING, 112), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED),
                                           MsgField(MP_BYTE), MsgEnd()};
// The leader is an optional part, so an entry can be sent without one. The ratings use the same
// element as those of a leader board window.
constinit MsgFieldDef s_boardEntryDef[] = {MsgId(0xFFFFFFFF),
                                           MsgField(MP_BYTE16),
                                           MsgField(MP_OPTIONAL, 0, s_leaderInfoDef),
                                           MsgField(MP_DWORD_PACKED),
                                           MsgField(MP_ARRAY_VAR_SMALL, 255, s_ratingDef),
                                           MsgField(MP_BYTE16),
                                           MsgEnd()};
// App data is sent apart from the board entry, with at most one entry in each record, so several
// entries take several records.
constinit MsgFieldDef s_boardEntryAppDataDef[] = {MsgId(0xFFFFFFFF),  MsgField(MP_BYTE16),
                                                  MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE16),
                                                  MsgField(MP_OPTIONAL, 0, s_appDataEntryDef), MsgEnd()};
constinit MsgFieldDef s_boardWindowDef[] = {MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED), MsgEnd()};
// The windows come as one array of at most 255 pairs, each a 16-byte value and a number.
constinit MsgFieldDef s_boardWindowsDef[] = {MsgId(0xFFFFFFFF), MsgField(MP_BYTE16),
                                             MsgField(MP_ARRAY_VAR_SMALL, 255, s_boardWindowDef), MsgEnd()};
constinit MsgFieldDef s_boardEndDef[] = {MsgId(0xFFFFFFFF), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Fields two to seven, from the first number to the second 16-byte-value-and-number pair's start,
// repeat a run of types and limits found in s_channelDef. The limits 133 and 366 therefore need to
// change in both places.
constinit MsgFieldDef s_listingEntryDef[] = {MsgField(MP_STRING, 128),      MsgField(MP_DWORD_PACKED),
                                             MsgField(MP_STRING, 133),      MsgField(MP_DWORD_PACKED),
                                             MsgField(MP_STRING, 366),      MsgField(MP_BYTE16),
                                             MsgField(MP_DWORD_PACKED),     MsgField(MP_DWORD_PACKED),
                                             MsgField(MP_DWORD_PACKED),     MsgField(MP_BYTE16),
                                             MsgField(MP_DWORD_PACKED),     MsgField(MP_STRING, 366),
                                             MsgEnd()};
// PL_LISTING_CHANNELS_PER_RECORD bounds one record, so a longer listing has to be spread over
// several, as PackGroupMembers does with members.
constinit MsgFieldDef s_channelListingDef[] = {
    MsgId(0xFFFFFFFF), MsgField(MP_STRING, 128), MsgField(MP_BYTE),
    MsgField(MP_ARRAY_VAR_SMALL, PL_LISTING_CHANNELS_PER_RECORD, s_listingEntryDef), MsgEnd()};
constinit MsgFieldDef s_storeItemDef[] = {MsgId(0xFFFFFFFF),        MsgField(MP_BYTE16),       MsgField(MP_BYTE16),
                                          MsgField(MP_WORD),         MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                          MsgField(MP_BYTE),         MsgEnd()};
constinit MsgFieldDef s_loginInfoDef[] = {MsgId(0xFFFFFFFF), MsgField(MP_BYTE), MsgField(MP_BYTE),
                                          MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_chatMessageDef[] = {MsgId(0xFFFFFFFF),       MsgField(MP_BYTE16),      MsgField(MP_BYTE),
                                            MsgField(MP_STRING, 64),  MsgField(MP_STRING, 64),  MsgField(MP_STRING, 512),
                                            MsgField(MP_DWORD_PACKED), MsgEnd()};
// The text limit is a named constant and includes the terminator, so the longest text is
// PL_SESSION_TEXT_CHARS - 1 units.
constinit MsgFieldDef s_sessionTextDef[] = {MsgId(0xFFFFFFFF), MsgField(MP_STRING, PL_SESSION_TEXT_CHARS),
                                           MsgField(MP_WORD),  MsgField(MP_WORD),
                                           MsgField(MP_WORD),  MsgField(MP_WORD),
                                           MsgEnd()};
constinit MsgFieldDef s_gemVaultDef[] = {MsgId(0xFFFFFFFF), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_broadcastDef[] = {MsgId(0xFFFFFFFF), MsgField(MP_BYTE16), MsgField(MP_STRING, 64),
                                          MsgField(MP_STRING, 512), MsgEnd()};

}  // namespace

// Returns a shared static list, not a copy, and null for a kind it does not know. The group app
// data keys, group role app data keys and group events kinds are not listed, because registered
// packers produce their bytes and these go to the sink without passing through Deliver.
MsgFieldDef* PlEventGetDef(uint32_t kind) {
    switch (kind) {
        case PL_EVENT_USER_INFO: return s_userInfoDef;
        case PL_EVENT_USER_CHANNEL: return s_userChannelDef;
        case PL_EVENT_USER_CONTACT: return s_userContactDef;
        case PL_EVENT_USER_GROUP: return s_userGroupDef;
        case PL_EVENT_USER_END: return s_userEndDef;
        // Kinds that share a layout share a list, so the packed bytes alone do not show whether an
        // entry belongs to a channel or a group. The sink learns that from the kind.
        case PL_EVENT_CHANNEL_APPDATA:
        case PL_EVENT_GROUP_APPDATA: return s_appDataEntryDef;
        case PL_EVENT_CHANNEL: return s_channelDef;
        case PL_EVENT_CHANNEL_VALUE:
        case PL_EVENT_GROUP_VALUE: return s_valueDef;
        case PL_EVENT_CHANNEL_MEMBER_APPDATA:
        case PL_EVENT_GROUP_MEMBER_APPDATA: return s_memberAppDataDef;
        case PL_EVENT_GROUP: return s_groupDef;
        case PL_EVENT_GROUP_MEMBERS: return s_groupMembersDef;
        case PL_EVENT_BROADCAST: return s_broadcastDef;
        case PL_EVENT_MESSAGE: return s_messageDef;
        case PL_EVENT_SESSION_TEXT: return s_sessionTextDef;
        case PL_EVENT_GEM_VAULT: return s_gemVaultDef;
        case PL_EVENT_LEADER_BOARD: return s_leaderBoardDef;
        case PL_EVENT_LEADER: return s_leaderDef;
        case PL_EVENT_LEADER_END: return s_leaderEndDef;
        case PL_EVENT_BOARD_ENTRY: return s_boardEntryDef;
        case PL_EVENT_BOARD_ENTRY_APPDATA: return s_boardEntryAppDataDef;
        case PL_EVENT_BOARD_WINDOWS: return s_boardWindowsDef;
        case PL_EVENT_BOARD_END: return s_boardEndDef;
        case PL_EVENT_LOGIN_INFO: return s_loginInfoDef;
        case PL_EVENT_CHANNEL_LISTING: return s_channelListingDef;
        case PL_EVENT_STORE_ITEM: return s_storeItemDef;
        case PL_EVENT_CHAT_MESSAGE: return s_chatMessageDef;
        default: return nullptr;
    }
}
