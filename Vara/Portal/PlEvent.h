#pragma once
// Portal event packing: every reply or event of the portal service that the
// model needs is read from its XML body, on the thread that delivers it, into
// compact records packed by message definitions. A record travels to the
// client context thread as network event 35 whose sub-type is the record's
// kind; its bytes travel inline in the event:
//
//   PlEventHeader {argBytes, recordBytes}, the first argument (argBytes),
//   the packed record (recordBytes)
//
// The first argument says what the record belongs to: a channel name (UTF-16
// with its terminator), a group id, a group id and a role name, or the
// caller's 32-bit value. PlEventUnpack checks every length before it unpacks,
// so a damaged or hostile payload is refused with a log line.
//
// Out-of-range portal data (an unknown role or type, a role, count or rank
// above what a record's byte holds) is dropped in the packer with a log line:
// the model never sees it.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"

class CTempHeap;
class IXmlNode;
class CInetMsg;
class MsgBlockHeap;
struct MsgFieldDef;

// The kinds (network event sub-types) of portal records.
enum PlEventKind : uint32_t {
    PL_EVENT_LOGIN_INFO = 42,
    PL_EVENT_USER_INFO = 43,
    PL_EVENT_USER_CHANNEL = 44,
    PL_EVENT_USER_CONTACT = 45,
    PL_EVENT_USER_GROUP = 46,
    PL_EVENT_USER_END = 47,
    PL_EVENT_CHANNEL_APPDATA = 48,
    PL_EVENT_CHANNEL = 49,
    PL_EVENT_CHANNEL_VALUE = 50,
    PL_EVENT_CHANNEL_MEMBER_APPDATA = 51,
    PL_EVENT_MESSAGE = 52,
    PL_EVENT_SESSION_TEXT = 53,
    PL_EVENT_GROUP_APPDATA = 54,
    PL_EVENT_GROUP_APPDATA_KEYS = 55,
    PL_EVENT_GROUP_EVENTS = 56,
    PL_EVENT_GROUP = 57,
    PL_EVENT_GROUP_VALUE = 58,
    PL_EVENT_GROUP_MEMBER_APPDATA = 59,
    PL_EVENT_GROUP_MEMBERS = 60,
    PL_EVENT_GROUP_ROLE_APPDATA_KEYS = 61,
    PL_EVENT_CHANNEL_LISTING = 62,
    PL_EVENT_STORE_ITEM = 63,
    PL_EVENT_BOARD_ENTRY = 64,
    PL_EVENT_BOARD_ENTRY_APPDATA = 65,
    PL_EVENT_BOARD_WINDOWS = 66,
    PL_EVENT_BOARD_END = 67,
    PL_EVENT_LEADER_BOARD = 68,
    PL_EVENT_LEADER = 69,
    PL_EVENT_LEADER_END = 70,
    PL_EVENT_GEM_VAULT = 71,
    PL_EVENT_BROADCAST = 73,
    PL_EVENT_CHAT_MESSAGE = 81,  // for the chat module
    PL_EVENT_KIND_FIRST = 42,
    PL_EVENT_KIND_LAST = 81,
};

// Complete-part bits (set only with "NewBeginning").
enum : uint16_t {
    PL_USER_PART_STATUS = 0x1,
    PL_USER_PART_ALIASES = 0x2,
    PL_USER_PART_APPDATA = 0x4,
    PL_USER_PART_CONTACTS = 0x8,
    PL_USER_PART_CHANNELS = 0x10,
    PL_USER_PART_GROUPS = 0x20,
};
enum : uint8_t {
    PL_CHANNEL_PART_APPDATA = 0x1,
    PL_CHANNEL_PART_MEMBERS = 0x2,
    PL_CHANNEL_PART_RULES = 0x4,
    PL_GROUP_PART_APPDATA = 0x1,
    PL_GROUP_PART_EVENTS = 0x2,
    PL_GROUP_PART_MEMBERS = 0x4,
    PL_GROUP_PART_RULES = 0x8,
    PL_GROUP_PART_SIZE = 0x10,
};
// Channel LFG flags: which of the channel's app-data values were present.
enum : uint8_t {
    PL_LFG_W_LIST = 0x1,
    PL_LFG_ON = 0x2,
    PL_LFG_DSC = 0x4,
    PL_LFG_LNG = 0x8,
    PL_LFG_MI = 0x10,
    PL_LFG_WID = 0x20,
    PL_LFG_CHG = 0x40,
    PL_LFG_SI = 0x80,
};

constexpr unsigned PL_CHANNEL_NAME_CHARS = 128;  // with the terminator
constexpr unsigned PL_USER_NAME_CHARS = 64;
constexpr unsigned PL_CHANNEL_MEMBERS_MAX = 1000;
// Members in one channel record: at most 170 packed bytes each, so a record
// stays within the 65535 bytes of a packed record.
constexpr unsigned PL_CHANNEL_MEMBERS_PER_RECORD = 250;
constexpr unsigned PL_GROUP_MEMBERS_PER_RECORD = 255;
constexpr unsigned PL_W_ENTRIES_MAX = 32;
constexpr unsigned PL_ROLE_NAME_CHARS = 16;
// A listing names at most 250 channels; a record carries at most 32 of them,
// so that one of the longest texts stays within a packed record's 65535 bytes.
constexpr unsigned PL_LISTING_CHANNELS_MAX = 250;
constexpr unsigned PL_LISTING_CHANNELS_PER_RECORD = 32;

// A field of a packed record as a copy. A reference to the field itself (a
// parameter taken by reference, a key of a table) may be misaligned.
template <class T>
constexpr T PlField(T value) {
    return value;
}

// ---- Records (native layout: pointers are 8 bytes here) ----
#pragma pack(push, 1)
struct PlAppDataEntry {
    uint16_t msgId;
    const char* key;
    const char* subScope;
    const char* value;
};
struct PlVote {
    Guid voter;
    uint8_t role;
};
struct PlRulesRole {
    uint16_t flags;
    const char* name;
    uint8_t rank;
};
struct PlRules {
    uint16_t zero;
    const char* name;
    uint32_t maxFullMembers;
    uint32_t maxProspects;
    uint32_t minMembers;
    uint8_t roleCount;
    const PlRulesRole* roles;
};
struct PlWEntry {
    const char16_t* name;
    uint32_t value1;
    uint32_t value2;
    uint8_t value3;
};
struct PlChannelMember {
    Guid userId;
    const char16_t* userName;
    uint8_t role;
    uint32_t joinTime;
    const PlVote* vote;
};
struct PlGroupMember {
    Guid userId;
    const char16_t* userName;
    const char16_t* role;
    uint32_t joinTime;
};
struct PlAlias {
    const char16_t* alias;
    uint32_t center;
};
struct PlGroupSize {
    uint32_t fullMembers;
    uint32_t prospects;
    uint32_t fullMembersConnected;
    uint32_t prospectsConnected;
};

struct PlEvUserInfo {  // 43
    uint16_t msgId;
    Guid userId;
    const char16_t* userName;
    uint8_t status;  // ENetPortalStatus; NET_PORTAL_STATUSES when the body had none
    uint32_t onlineTime;
    uint16_t appDataBytes;
    const uint8_t* appData;  // a packed PlUserAppData
    const PlAlias* alias;
    uint16_t completeParts;
};
struct PlEvUserChannel {  // 44
    uint16_t msgId;
    Guid userId;
    const char16_t* userName;
    const char16_t* channelName;
    uint8_t channelType;
    uint8_t role;
    const PlVote* vote;
};
struct PlEvUserContact {  // 45
    uint16_t msgId;
    Guid userId;
    const char16_t* userName;
    Guid contactId;
    const char16_t* contactName;
    uint32_t dataCenter;
    uint32_t relation;
    const char16_t* nickname;
    const char16_t* text;
};
struct PlEvUserGroup {  // 46
    uint16_t msgId;
    Guid userId;
    const char16_t* userName;
    Guid groupId;
    const char16_t* groupName;
    const char16_t* role;
    uint8_t groupType;
};
struct PlEvUserEnd {  // 47
    uint16_t msgId;
    Guid userId;
    const char16_t* userName;
    uint32_t value;
};
struct PlEvChannel {  // 49
    uint16_t msgId;
    uint8_t channelType;
    Guid groupId;
    uint8_t lfgFlags;
    uint8_t wCount;
    const PlWEntry* w;
    uint16_t memberCount;
    const PlChannelMember* members;
    uint32_t lfgOn;
    const char16_t* description;
    uint32_t language;
    const char16_t* mi;
    Guid changeId;
    uint32_t worldId;
    uint8_t completeParts;
    const PlRules* rules;
    const Guid* si;
};
struct PlEvValue {  // 50, 58
    uint16_t msgId;
    uint32_t value;
};
struct PlEvMemberAppData {  // 51, 59
    uint16_t msgId;
    Guid userId;
    const PlAppDataEntry* entry;
};
struct PlEvGroup {  // 57
    uint16_t msgId;
    const char16_t* groupName;
    uint8_t groupType;
    uint16_t fullMembers;
    const PlRules* rules;
    uint8_t completeParts;
    const PlGroupSize* size;
};
struct PlEvGroupMembers {  // 60
    uint16_t msgId;
    uint8_t count;
    const PlGroupMember* members;
};
struct PlEvMessage {  // 52
    uint16_t msgId;
    const char16_t* route;  // the channel
    Guid senderId;
    const char16_t* senderName;
    const char16_t* senderCharacterName;
    const char16_t* text;
    uint8_t flags;  // PL_MESSAGE_FLAG_...
    uint32_t subgroup;
    uint8_t important;
};
enum : uint8_t { PL_MESSAGE_FLAG_FGU = 0x1, PL_MESSAGE_FLAG_GM = 0x2 };
struct PlRating {
    Guid component;
    uint8_t zero;
    uint64_t integerValue;
    uint32_t floatValue;
};
struct PlLeaderWindow {
    Guid windowId;
    uint32_t session;
    uint32_t rank;  // or the percentile
    uint8_t rewardCount;
    const Guid* rewards;
    uint8_t ratingCount;
    const PlRating* ratings;
};
struct PlEvLeaderBoard {  // 68
    uint16_t msgId;
    Guid leaderId;
    uint32_t zero;
    Guid boardId;
    uint64_t zero2;
    uint8_t windowCount;
    const PlLeaderWindow* windows;
};
struct PlEvLeader {  // 69
    uint16_t msgId;
    const char16_t* name;
    Guid leaderId;
    uint32_t subId;
    uint8_t leaderType;
};
// A leader as a leaderboard entry names it.
struct PlLeaderInfo {
    const char16_t* name;
    Guid leaderId;
    uint32_t subId;
    uint8_t leaderType;
};
struct PlEvBoardEntry {  // 64
    uint16_t msgId;
    Guid boardId;
    const PlLeaderInfo* leader;
    uint32_t rank;  // or the percentile
    uint8_t ratingCount;
    const PlRating* ratings;
    Guid windowId;
};
struct PlEvBoardEntryAppData {  // 65
    uint16_t msgId;
    Guid leaderId;
    uint32_t subId;
    Guid boardId;
    const PlAppDataEntry* entry;
};
struct PlBoardWindow {
    Guid windowId;
    uint32_t session;
};
struct PlEvBoardWindows {  // 66
    uint16_t msgId;
    Guid boardId;
    uint8_t windowCount;
    const PlBoardWindow* windows;
};
struct PlEvBoardEnd {  // 67
    uint16_t msgId;
    Guid boardId;
    uint32_t value;
};
// The leader of a group-finding channel as its app data names it,
// "<GUID>,<profession>,<name>" (the name UTF-8): false, with nothing set,
// unless all three parts are there and the id and the profession parse.
bool PlParseLfgLeader(const char* text, Guid* id, uint32_t* profession, const char** name);

// A listed channel's group-finding values as the group-finding module reads
// them from the channel's app data: the member counts (0xFFFFFFFF when the
// app data gives none of the game's scope) and the leader (a zero id when
// its value names none). What it does not give, the model reads itself.
constexpr uint32_t PL_LFG_COUNT_NONE = 0xFFFFFFFF;
struct PlLfgChannelData {
    uint32_t currentCount = PL_LFG_COUNT_NONE;
    uint32_t maximumCount = PL_LFG_COUNT_NONE;
    Guid leaderId{};
    uint32_t leaderProfession = 0;
    char leaderName[3 * 64 + 1] = {};  // UTF-8
};
// The group-finding module's reader of a channel node; false leaves the
// model's own reading. Without a reader the model reads the keys itself.
using PlLfgChannelReader = bool (*)(const IXmlNode* channel, PlLfgChannelData* out);
void PlSetLfgChannelReader(PlLfgChannelReader reader);

struct PlListingEntry {
    const char16_t* name;
    uint32_t lfgOn;
    const char16_t* description;
    uint32_t language;
    const char16_t* mi;
    Guid changeId;
    uint32_t worldId;
    uint32_t currentCount;
    uint32_t maximumCount;
    Guid leaderId;
    uint32_t leaderValue;        // the leader's profession
    const char16_t* leaderText;  // the leader's name
};
struct PlEvChannelListing {  // 62
    uint16_t msgId;
    const char16_t* query;
    uint8_t newBeginning;  // set on the first record of a listing that starts anew
    uint8_t count;
    const PlListingEntry* entries;
};
struct PlEvStoreItem {  // 63
    uint16_t msgId;
    Guid contentId;
    Guid storeId;
    uint16_t typeId;
    uint32_t dataId;
    uint32_t price;  // for one; 0xFFFFFFFF when there is none
    uint8_t flags;   // PL_STORE_ITEM_...
};
enum : uint8_t {
    PL_STORE_ITEM_PRICED = 0x1,
    PL_STORE_ITEM_DISCOUNT = 0x2,
    PL_STORE_ITEM_NEW = 0x4,
    PL_STORE_ITEM_LIMIT_REACHED = 0x8,
};
struct PlEvLoginInfo {  // 42
    uint16_t msgId;
    uint8_t authType;
    uint8_t hasPhone;
    uint32_t tag;  // the caller's request tag
    Guid portalUserId;
};
// A text sent to a session for a channel, with how the sending ended (the
// four words of the network layer's error information).
struct PlEvSessionText {  // 53
    uint16_t msgId;
    const char16_t* text;
    uint16_t error;
    uint16_t product;
    uint16_t module;
    uint16_t line;
};
struct PlEvChatMessage {  // 81
    uint16_t msgId;
    Guid senderId;
    uint8_t flags;  // PL_MESSAGE_FLAG_...
    const char16_t* senderName;
    const char16_t* senderCharacterName;
    const char16_t* text;
    uint32_t zero;
};
struct PlEvLeaderEnd {  // 70
    uint16_t msgId;
    Guid leaderId;
};
struct PlEvGemVault {  // 71
    uint16_t msgId;
    Guid key;  // the account's user id
    uint32_t balance;
};
struct PlEvBroadcast {  // 73
    uint16_t msgId;
    Guid senderId;
    const char16_t* senderName;
    const char16_t* text;
};

// The inline payload of a portal event.
struct PlEventHeader {
    uint32_t argBytes;
    uint32_t recordBytes;
};
#pragma pack(pop)
static_assert(sizeof(PlEventHeader) == 8);

// The definition of a kind's record; null for kinds whose bytes are made by
// a registered packer (55, 56, 61) and for kinds not packed here.
MsgFieldDef* PlEventGetDef(uint32_t kind);

// ---- Packing ----

// Receives each packed record; it must copy the bytes (they live in the
// caller's buffer). arg is the record's first argument.
using PlEventSink = void (*)(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes,
                             uint32_t count);

// User: 43, then one 44 per channel, 45 per contact, 46 per group, then 47
// with endValue. The first argument of each is callerValue.
void PlEventPackUser(const IXmlNode* body, TArray<uint8_t>* msgBuffer, uint32_t callerValue, uint32_t endValue,
                     PlEventSink sink, void* user);
// Channel: 49 (when it packs), 48 per app-data entry of this game, 51 per
// member entry, then 50 with value. Nothing for an unknown channel type.
void PlEventPackChannel(const IXmlNode* body, TArray<uint8_t>* msgBuffer, CTempHeap* tempHeap, uint32_t value,
                        PlEventSink sink, void* user);
// Group: 57, 60 (255 members a record), 54/55, 61, 59, 56, then 58 with value.
// Nothing for an unknown group type.
void PlEventPackGroup(const IXmlNode* body, TArray<uint8_t>* msgBuffer, CTempHeap* tempHeap, uint32_t value,
                      PlEventSink sink, void* user);
// Channel message (52): the packed bytes, or null when the sender header is
// unusable or the message carries a "Silenced" entry of this game.
const uint8_t* PlEventPackMessage(CInetMsg* msg, const IXmlNode* body, TArray<uint8_t>* msgBuffer,
                                  uint32_t* packedBytes);
// Chat message for the chat module (81): as the channel message without the
// route, subgroup and importance; packed only when the body has "_Text" or
// an "FGU" entry of this game. The packed bytes, or null.
const uint8_t* PlEventPackChatMessage(CInetMsg* msg, const IXmlNode* body, TArray<uint8_t>* msgBuffer,
                                      uint32_t* packedBytes);
// Leader (69), one record per board of the leader (68), end (70); the first
// argument is callerValue. Nothing without a usable "LeaderId".
void PlEventPackLeader(const IXmlNode* body, TArray<uint8_t>* msgBuffer, CTempHeap* tempHeap, uint32_t callerValue,
                       PlEventSink sink, void* user);
// Leaderboard: its windows (66), one entry per leader of a window (64) with
// the entry's app data of this game (65), then the end (67) with endValue;
// the first argument of each is callerValue.
void PlEventPackLeaderboard(const IXmlNode* body, const Guid& boardId, TArray<uint8_t>* msgBuffer,
                            CTempHeap* tempHeap, uint32_t callerValue, uint32_t endValue, PlEventSink sink,
                            void* user);
// Channel listing (62): the channels of the body that have app data and are
// no group's, at most 250, in records of at most 32; the first argument of
// each is callerValue. Nothing without a "Query".
void PlEventPackChannelListing(const IXmlNode* body, TArray<uint8_t>* msgBuffer, CTempHeap* tempHeap,
                               uint32_t callerValue, PlEventSink sink, void* user);
// Gem-store item (63) of an item search's "Item" element, priced for one
// against the account's purchase limits: the packed bytes, or null (also for
// a type id past 16 bits, logged).
struct PhAccountLimit;
const uint8_t* PlEventPackStoreItem(const IXmlNode* item, const PhAccountLimit* limits, unsigned limitCount,
                                    TArray<uint8_t>* msgBuffer, uint32_t* packedBytes);
// Login information (42): the packed bytes, or null when they do not pack.
// tag is the caller's request tag, portalUserId the account's portal user id.
const uint8_t* PlEventPackLogin(const IXmlNode* body, TArray<uint8_t>* msgBuffer, uint32_t* packedBytes,
                                uint32_t tag, const Guid& portalUserId);
// Session text (53): the text, cut to PL_SESSION_TEXT_CHARS - 1 characters,
// and the error information of its sending; the packed bytes, or null.
constexpr unsigned PL_SESSION_TEXT_CHARS = 512;
const uint8_t* PlEventPackSessionText(const char16_t* text, uint16_t error, uint16_t product, uint16_t module,
                                      uint16_t line, TArray<uint8_t>* msgBuffer, uint32_t* packedBytes);
// Gem vault balance (71): the body's "Key" attribute and "Balance"; the
// first argument is callerValue. Nothing without a usable key.
void PlEventPackGemVault(const IXmlNode* body, TArray<uint8_t>* msgBuffer, uint32_t callerValue, PlEventSink sink,
                         void* user);
// Broadcast (73): the packed bytes, or null.
const uint8_t* PlEventPackBroadcast(CInetMsg* msg, const IXmlNode* body, TArray<uint8_t>* msgBuffer,
                                    uint32_t* packedBytes);

// Packers that other modules plug in per group type (guild: all three). Each
// leaves its bytes in the buffer.
using PlGroupAppDataKeyPacker = void (*)(uint32_t changeId, const IXmlNode* element, TArray<uint8_t>* msgBuffer,
                                         const uint8_t** outBytes, uint32_t* outCount);
using PlGroupEventListPacker = void (*)(const IXmlNode* events, bool newBeginning, TArray<uint8_t>* msgBuffer,
                                        const uint8_t** outBytes, uint32_t* outCount);
void VaraPortalEventRegisterGroupAppDataKeyPacker(uint32_t groupType, PlGroupAppDataKeyPacker packer);
void VaraPortalEventRegisterGroupEventListPacker(uint32_t groupType, PlGroupEventListPacker packer);
void VaraPortalEventRegisterGroupRoleAppDataKeyPacker(uint32_t groupType, PlGroupAppDataKeyPacker packer);
// The tournament module's packer of tournament searches: it packs the
// search answer in the body and hands its records to the sink.
using PlTournSearchPacker = void (*)(const IXmlNode* body, uint32_t value, PlEventSink sink, void* user);
void VaraPortalEventRegisterTournSearchPacker(PlTournSearchPacker packer);
// Hands the body to the registered tournament search packer; nothing without one.
void PlEventPackTournSearch(const IXmlNode* body, uint32_t value, PlEventSink sink, void* user);
// Tests only: empties every slot.
void VaraPortalEventClearPackers();

// ---- Unpacking (client context thread) ----

struct PlEventUnpacked {
    uint32_t kind = 0;
    // The first argument, copied to aligned storage.
    char16_t channelName[PL_CHANNEL_NAME_CHARS] = {};  // channel kinds
    Guid groupId = {};                                  // group kinds
    char16_t roleName[PL_ROLE_NAME_CHARS] = {};         // kind 61
    uint32_t value = 0;                                 // user kinds
    // The record (into the unpack buffer), or the raw bytes for 55, 56, 61.
    const void* record = nullptr;
    const uint8_t* bytes = nullptr;
    uint32_t byteCount = 0;
};
// Checks the header and every length against the payload, then unpacks the
// record into the heap (emptied first); false (with a log line) for anything
// malformed.
bool PlEventUnpack(uint32_t kind, const void* payload, uint32_t payloadBytes, MsgBlockHeap* heap,
                   PlEventUnpacked* out);
// One packed record by its definition into the heap (emptied first); null when
// the bytes are incomplete or invalid. Records of any size unpack.
const void* PlUnpackRecord(MsgFieldDef* def, const uint8_t* bytes, uint32_t count, MsgBlockHeap* heap);
// Gathers the header, argument and record into one payload (for posting).
void PlEventMakePayload(const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count,
                        TArray<uint8_t>* out);
