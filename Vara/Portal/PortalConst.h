#pragma once
// The portal vocabulary shared by the portal model and the panels that show
// it: channel types and roles, group and leader types, presence status, the
// watch-flag sets, and the forms of portal user names.
//
// The portal service numbers some enumerations differently (ENetPortal...);
// the model keeps its own form (EPortal...) and converts at the border with
// PlUtilFromNet and PlUtilToNet. The conversions are total over their
// enumerators: a value outside one is the caller's mistake (an assertion);
// values from the portal are range-checked before they are converted.
//
// Everything here is a pure function of its arguments.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Engine/Text/TextFormat.h"
#include "Services/PortalHelpers/PhChannel.h"
#include "Services/PortalHelpers/PhPresence.h"

// ---- Enumerations ----

enum EPortalChannelType : uint32_t {
    PORTAL_CHANNEL_TYPE_ALL = 0,
    PORTAL_CHANNEL_TYPE_VARA = 1,
    PORTAL_CHANNEL_TYPE_GUILD = 2,
    PORTAL_CHANNEL_TYPE_MATCH = 3,
    PORTAL_CHANNEL_TYPE_PARTY = 4,
    PORTAL_CHANNEL_TYPE_ROSTER = 5,
    PORTAL_CHANNEL_TYPE_SQUAD = 6,
    PORTAL_CHANNEL_TYPE_SQUAD2 = 7,
    PORTAL_CHANNEL_TYPE_TEAM = 8,
    PORTAL_CHANNEL_TYPE_WVW = 9,
    PORTAL_CHANNEL_TYPES = 10,
};
// The service forms count NET_PORTAL_CHANNEL_TYPES (10) and NET_PORTAL_CHANNEL_ROLES (8) values
// (the portal request helpers define both counts).
enum ENetPortalChannelType : uint32_t {};

enum EPortalChannelRole : uint32_t {
    PORTAL_CHANNEL_ROLE_NONE = 0,
    PORTAL_CHANNEL_ROLE_APPLIED = 1,
    PORTAL_CHANNEL_ROLE_CAPTAIN = 2,
    PORTAL_CHANNEL_ROLE_INVITED = 3,
    PORTAL_CHANNEL_ROLE_MEMBER = 4,
    PORTAL_CHANNEL_ROLE_ADMIN = 5,
    PORTAL_CHANNEL_ROLE_SELFINVITED = 6,
    PORTAL_CHANNEL_ROLE_SUGGESTED = 7,
    PORTAL_CHANNEL_ROLES = 8,
};
enum ENetPortalChannelRole : uint32_t {};

enum EPortalGroupType : uint32_t {
    PORTAL_GROUP_TYPE_CLAIMABLE = 0,
    PORTAL_GROUP_TYPE_GUILD = 1,
    PORTAL_GROUP_TYPE_WVW_MATCH = 2,
    PORTAL_GROUP_TYPES = 3,
};
enum ENetPortalGroupType : uint32_t { NET_PORTAL_GROUP_TYPE_GUILD = 1, NET_PORTAL_GROUP_TYPES = 3 };

enum EPortalLeaderType : uint32_t {
    PORTAL_LEADER_TYPE_USER = 0,
    PORTAL_LEADER_TYPE_GROUP = 1,
    PORTAL_LEADER_TYPES = 2,
};
enum ENetPortalLeaderType : uint32_t { NET_PORTAL_LEADER_TYPES = 2 };

enum EPortalStatus : uint32_t {
    PORTAL_STATUS_OFFLINE = 0,
    PORTAL_STATUS_AWAY = 1,
    PORTAL_STATUS_ONLINE = 2,
    PORTAL_STATUS_LFG = 3,
    PORTAL_STATUSES = 4,
};
enum ENetPortalStatus : uint32_t {
    NET_PORTAL_STATUS_ONLINE = 0,
    NET_PORTAL_STATUS_OFFLINE = 1,
    NET_PORTAL_STATUS_AWAY = 2,
};

// ---- Conversions ----

EPortalStatus PlUtilFromNet(ENetPortalStatus status);
EPortalChannelType PlUtilFromNet(ENetPortalChannelType type);
EPortalChannelRole PlUtilFromNet(ENetPortalChannelRole role);
EPortalGroupType PlUtilFromNet(ENetPortalGroupType type);
EPortalLeaderType PlUtilFromNet(ENetPortalLeaderType type);
// The contact kind of the phone-number contact request (0 or 1), unchanged.
uint32_t PlUtilContactTypeFromNet(uint32_t type);
ENetPortalStatus PlUtilToNet(EPortalStatus status);
ENetPortalChannelType PlUtilToNet(EPortalChannelType type);
ENetPortalChannelRole PlUtilToNet(EPortalChannelRole role);
ENetPortalGroupType PlUtilToNet(EPortalGroupType type);
ENetPortalLeaderType PlUtilToNet(EPortalLeaderType type);

// ---- Flag sets ----
// The client and service forms use the same bit for the same meaning; a
// conversion copies the set's bits and drops every other one.

constexpr uint32_t PORTAL_CHANNEL_WATCH_MASK = 0x7;
constexpr uint32_t PORTAL_GROUP_WATCH_MASK = 0x1F;
constexpr uint32_t PORTAL_LEADER_WATCH_MASK = 0xFF;
constexpr uint32_t PORTAL_USER_WATCH_MASK = 0x1FF;
constexpr uint32_t PORTAL_ROLE_FLAGS_MASK = 0x1FF;

enum PortalUserWatch : uint32_t {
    PORTAL_USER_WATCH_STATUS = 0x1,
    PORTAL_USER_WATCH_ALIASES = 0x2,
    PORTAL_USER_WATCH_APPDATA = 0x4,
    PORTAL_USER_WATCH_CONTACTS = 0x8,
    PORTAL_USER_WATCH_CHANNELS = 0x10,
    PORTAL_USER_WATCH_GROUPS = 0x20,
    PORTAL_USER_WATCH_LOGINS = 0x40,
    PORTAL_USER_WATCH_TALK = 0x80,
    PORTAL_USER_WATCH_WHISPER = 0x100,
};

enum PortalRoleFlag : uint32_t {
    PORTAL_ROLE_FLAG_ADMIN = 0x1,
    PORTAL_ROLE_FLAG_APPLIED = 0x2,
    PORTAL_ROLE_FLAG_DESIGN = 0x4,
    PORTAL_ROLE_FLAG_INVITED = 0x8,
    PORTAL_ROLE_FLAG_JOIN = 0x10,
    PORTAL_ROLE_FLAG_LISTEN = 0x20,
    PORTAL_ROLE_FLAG_PEER_ADMIN = 0x40,
    PORTAL_ROLE_FLAG_TALK = 0x80,
    // A role request that changes no flags (it carries no "Flags" element).
    PORTAL_ROLE_FLAG_NO_FLAGS = 0x100,
};

enum EPortalFlagSet : uint32_t {
    PORTAL_FLAG_SET_CHANNEL_WATCH,
    PORTAL_FLAG_SET_GROUP_WATCH,
    PORTAL_FLAG_SET_LEADER_WATCH,
    PORTAL_FLAG_SET_USER_WATCH,
    PORTAL_FLAG_SET_ROLE,
    PORTAL_FLAG_SETS,
};
// Copies bit by bit through the set's table; leader watches go towards the
// service only.
uint32_t PlUtilFlagsToNet(EPortalFlagSet set, uint32_t clientFlags);
uint32_t PlUtilFlagsFromNet(EPortalFlagSet set, uint32_t serviceFlags);

// ---- Names and texts ----

// The edition's namespace of user names and the namespace of group names.
constexpr char16_t PORTAL_NAMESPACE_GAME[] = u"vl2cn";
constexpr char16_t PORTAL_NAMESPACE_GROUP[] = u"grp";
// A namespace ':' or number '$' counts only within this many characters.
constexpr unsigned PORTAL_PREFIX_SEARCH_CHARS = 8;
constexpr unsigned PORTAL_USER_LOCAL_NAME_LENGTH = 64;
constexpr unsigned PORTAL_USER_FULL_NAME_LENGTH = 72;

const char16_t* PortalConstGetChannelTypeDebugText(EPortalChannelType type);  // "All" .. "WvW"
const char16_t* PortalConstGetChannelTypeLogText(uint32_t type);             // "match" .., "<unknown>"
const char* PortalConstGetRoleText(EPortalChannelRole role);

// Role texts of group role tables.
extern const char16_t PORTAL_ROLE_TEXT_LEADER[];
extern const char16_t PORTAL_ROLE_TEXT_MEMBER[];
extern const char16_t PORTAL_ROLE_TEXT_OFFICER[];
extern const char16_t PORTAL_ROLE_TEXT_NONE[];

bool PortalConstIsInvited(EPortalChannelRole role);  // applied, invited, suggested
bool PortalConstIsMember(EPortalChannelRole role);   // captain, member, admin, selfinvited

// Texts as pointer and length in characters with the terminator; length 0
// never matches.
bool PortalConstIsAdmin(const char* text, unsigned length);
bool PortalConstIsApplied(const char* text, unsigned length);
bool PortalConstIsCaptain(const char* text, unsigned length);
bool PortalConstIsInvitedText(const char* text, unsigned length);
bool PortalConstIsInvitedText(const char16_t* text, unsigned length);
bool PortalConstIsMemberText(const char* text, unsigned length);
bool PortalConstIsSelfInvited(const char* text, unsigned length);
bool PortalConstIsSuggested(const char* text, unsigned length);
bool PortalConstIsNone(const char* text, unsigned length);
bool PortalConstIsPending(const char* text, unsigned length);
// False for pending texts, "none", length 0 and a lone terminator; true for
// every other text.
bool PortalConstIsMemberRoleText(const char* text, unsigned length);
// The same over wide text (group role names are wide in the model).
bool PortalConstIsMemberRoleText(const char16_t* text, unsigned length);
bool PortalConstIsPending(const char16_t* text, unsigned length);

bool PortalConstIsOnline(EPortalStatus status);
// "invisible" for the local user's own offline.
const char* PortalConstGetStatusName(EPortalStatus status, bool isLocalUser);
// The text id of the status's coded text.
uint32_t PortalConstGetStatusTextId(EPortalStatus status, bool isLocalUser);
// The status's coded text (in the text engine's scratch buffer).
TextCoded PortalConstGetStatusText(EPortalStatus status, bool isLocalUser);
// True when a sorts before b; the value 4 sorts after every other.
bool PortalConstCompareStatusOrder(uint32_t a, uint32_t b);
const char* PortalConstGetLeaderTypeName(EPortalLeaderType type);
// The name of one user watch bit; "" for any other value.
const char* PortalConstGetUserWatchName(uint32_t bit);

// "Megaphone" 0, "Message" 1, "Command" 2, else 3.
uint32_t PortalConstGetMessageKind(const char16_t* text);

// ---- User names ----

// "vl2cn:<name>" unless the name has a namespace already.
void PlUtilMakeUserLocalName(const char16_t* name, char16_t* dest, unsigned destChars);
// "<number>$<name>" unless the name has a number already.
void PlUtilMakeUserFullName(const char16_t* name, char16_t* dest, unsigned destChars, int number);
// ":<name>" for account names, else "vl2cn:<name>"; the formatted length.
int PlUtilMakeQualifiedUserName(const char16_t* name, char16_t* dest, unsigned destChars);
// The name without namespace and, unless keepSuffix, without its '.' suffix.
void PlUtilGetUserDisplayName(const char16_t* name, char16_t* dest, unsigned destChars, bool keepSuffix);
bool PlUtilIsAccountName(const char16_t* name);
bool PlUtilIsKnownNamespace(const char* name);
const char16_t* PlUtilSkipNamespace(const char16_t* name);
const char16_t* PlUtilSkipNumberAndNamespace(const char16_t* name);

struct PlMemberInfo {
    Guid id = {};
    TString<char16_t> name;
    uint32_t number = 0;
};
// "<guid>;<name>;<number>;" from the cursor, which advances past each ';'.
// False at the first field that fails (fields read before stay written).
bool PlUtilParseMemberInfo(const char16_t** cursor, PlMemberInfo* memberInfo);

// Steps through the ';'-separated fields of an app-data text; see the
// definition for the skip count.
bool PortalConstEnumAppData(const TString<char>& text, unsigned* index, TString<char>* outField,
                            unsigned* outNumSkipped);

// The contact state number of a contact event's relation bits.
uint32_t PlUtilContactStateFromFlags(uint32_t flags);
