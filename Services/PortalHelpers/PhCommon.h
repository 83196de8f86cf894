#pragma once
// What every portal request shares: the protocol and command name tables,
// the request path, the reference texts that name users, groups and
// channels (header "t" = target, "f" = sender), the element writers of the
// "Request" body and the readers of reply and event elements.
//
//   CInetMsgOut msg;
//   PhAuthSetRequestPath(&msg, PH_AUTH_GET_HOSTNAME);   // "/Auth/GetHostname"
//   PhCommonBeginRequest(&msg);                          // <Request>
//   PhWriteText(&msg, "LoginName", name);
//   PhCommonEndRequest(&msg);                            // </Request>, head ends
//
// Headers go before the body is begun. The tables exist after
// PhCommonStartup (idempotent). Texts are UTF-8 unless they are char16_t.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"

class CInetMsgOut;
class CTokenTable;
class IXmlNode;

// Protocols of the portal; names that are not in the table read as
// PH_PROTOCOL_UNKNOWN.
enum PhProtocol : uint32_t {
    PH_PROTOCOL_ACCOUNT = 1,
    PH_PROTOCOL_AUTH = 2,
    PH_PROTOCOL_AUTH2F = 3,
    PH_PROTOCOL_CHANNEL = 4,
    PH_PROTOCOL_GATE = 5,
    PH_PROTOCOL_VARA = 6,
    PH_PROTOCOL_DODORERO = 7,
    PH_PROTOCOL_GROUP = 8,
    PH_PROTOCOL_INDEX = 9,
    PH_PROTOCOL_ITEM_SEARCH = 10,
    PH_PROTOCOL_LADDER = 11,
    PH_PROTOCOL_LEADERBOARD = 12,
    PH_PROTOCOL_MAIL = 13,
    PH_PROTOCOL_PRESENCE = 14,
    PH_PROTOCOL_WALLET = 15,
    PH_PROTOCOL_UNKNOWN = 16,
};

enum PhAuthCommand : uint32_t {
    PH_AUTH_INVALID = 0,
    PH_AUTH_BAN_USER = 1,
    PH_AUTH_CHANGE_LOGIN_NAME = 2,
    PH_AUTH_CHANGE_MY_LOGIN_NAME = 3,
    PH_AUTH_CHANGE_MY_PASSWORD = 4,
    PH_AUTH_CHANGE_PASSWORD = 5,
    PH_AUTH_CHANGE_USER_NAME = 6,
    PH_AUTH_CHECK_USER_NAME = 7,
    PH_AUTH_CREATE_ACCOUNT = 8,
    PH_AUTH_GET_HOSTNAME = 9,
    PH_AUTH_GET_USER_EMAIL = 10,
    PH_AUTH_GET_USER_INFO = 11,
    PH_AUTH_GRANT_ROLE = 12,
    PH_AUTH_LOGIN_FINISH = 13,
    PH_AUTH_LOGOUT_MY_CLIENT = 14,
    PH_AUTH_RESEND_MAIL = 15,
    PH_AUTH_RESET_LOGIN_NAME = 16,
    PH_AUTH_RESET_PASSWORD = 17,
    PH_AUTH_RESUME = 18,
    PH_AUTH_REQUEST_VARA_TOKEN = 19,
    PH_AUTH_SEARCH_VARA_ACCOUNTS = 20,
    PH_AUTH_SET_ROLE = 21,
    PH_AUTH_START_SSO_LOGIN = 22,
    PH_AUTH_START_TLS = 23,
    PH_AUTH_UPGRADE_SSO_LOGIN = 24,
    PH_AUTH_WAIT_FOR_SSO_AUTHZ = 25,
};

enum PhAccountCommand : uint32_t {
    PH_ACCOUNT_LINK_VARA_ACCOUNT = 2,
    PH_ACCOUNT_LIST_VARA_ACCOUNTS = 3,
    PH_ACCOUNT_LIST_MY_VARA_ACCOUNTS = 4,
    PH_ACCOUNT_REMOVE_VARA_ACCOUNT = 5,
    PH_ACCOUNT_SET_USER_DATA = 6,
};

// Password types (also the versions of password tokens).
enum PhPasswordType : uint32_t {
    PH_PASSWORD_SRP = 0,
    PH_PASSWORD_SRP2 = 1,
    PH_PASSWORD_VL1 = 2,
    PH_PASSWORD_UNKNOWN = 3,
    PH_PASSWORD_SSO_TOKEN = 255,
};

// Sizes of the UTF-8 texts in references (bytes, terminator included).
constexpr unsigned PH_USER_NAME_BYTES = 3 * 72 + 1;    // 72 characters
constexpr unsigned PH_GROUP_NAME_BYTES = 3 * 120 + 1;  // 120 characters
constexpr unsigned PH_CHANNEL_NAME_BYTES = 382;
// A reference text holds the longest name with its id and marks.
constexpr unsigned PH_REF_BYTES = 48 + PH_CHANNEL_NAME_BYTES + PH_USER_NAME_BYTES;
constexpr unsigned PH_WIDE_USER_NAME_CHARS = 72;
constexpr unsigned PH_WIDE_GROUP_NAME_CHARS = 120;

struct PhUserRef {
    char name[PH_USER_NAME_BYTES] = {};
    Guid id = {};
    bool IsValid() const;
    // The wide name cut to 72 characters (at most 216 bytes of UTF-8).
    void SetName(const char16_t* wide);
};

struct PhGroupRef {
    char name[PH_GROUP_NAME_BYTES] = {};
    Guid id = {};
    bool IsValid() const;
    void SetName(const char16_t* wide);
};

struct PhChannelRef {
    PhUserRef user;
    char name[PH_CHANNEL_NAME_BYTES] = {};
    bool IsValid() const { return user.IsValid() || name[0] != 0; }
    void SetName(const char16_t* wide);
};

void PhCommonStartup();

// ---- Tables and path ----
// "Invalid" for an unknown id; PH_PROTOCOL_UNKNOWN for an unknown name
// (case ignored).
const char* PhCommonGetProtocolName(uint32_t id);
uint32_t PhCommonGetProtocolId(const char* name);
const CTokenTable& PhAuthCommandTable();
const CTokenTable& PhAccountCommandTable();
// The command's name in the table, "Invalid" when the id has none.
const char* PhCommonGetCommandName(const CTokenTable& commands, uint32_t command);
// "/<protocol>/<command>"; a protocol named outside the table (game-scoped
// names, "Session") goes through PhCommonSetRequestPathNamed.
void PhCommonSetRequestPath(CInetMsgOut* msg, uint32_t protocol, const CTokenTable& commands, uint32_t command);
void PhCommonSetRequestPathNamed(CInetMsgOut* msg, const char* protocol, const CTokenTable& commands,
                                 uint32_t command);
void PhAuthSetRequestPath(CInetMsgOut* msg, uint32_t command);
// Password type names: "Invalid" for an unknown number, PH_PASSWORD_UNKNOWN
// for an unknown or missing name.
const char* PhCommonGetPasswordTypeName(uint32_t type);
uint32_t PhCommonGetPasswordTypeId(const char* name);

// Opens "Request"; EndRequest closes the open element and ends the head
// (the message is ready to send).
void PhCommonBeginRequest(CInetMsgOut* msg);
void PhCommonEndRequest(CInetMsgOut* msg);

// ---- Reference texts (written into out, PH_REF_BYTES) ----
// "$<id>;<name>", "$<id>" or "@<name>".
void PhCommonMakeUserRef(const PhUserRef& ref, char* out, unsigned outBytes);
// "@<name>", else "$<id>".
void PhCommonMakeGroupRef(const PhGroupRef& ref, char* out, unsigned outBytes);
// The name as it is when it holds '$', else "$<name>"; without a name
// "@user:<user reference>".
void PhCommonMakeChannelRef(const PhChannelRef& ref, char* out, unsigned outBytes);
// Uppercase "%08X-%04X-...": 36 characters.
void PhCommonGuidText(const Guid& id, char* out, unsigned outBytes);

// ---- Headers ----
void PhCommonWriteUserTarget(CInetMsgOut* msg, const PhUserRef& ref);
void PhCommonWriteSender(CInetMsgOut* msg, const PhUserRef& ref);
void PhCommonWriteGuidTarget(CInetMsgOut* msg, const Guid& id);
// Only when the reference has any part.
void PhCommonWriteChannelTarget(CInetMsgOut* msg, const PhChannelRef& ref);
void PhCommonWriteGroupTarget(CInetMsgOut* msg, const PhGroupRef& ref);
void PhCommonWriteTarget(CInetMsgOut* msg, const char* text);

// ---- Body elements ----
// Opt: nothing for null or empty (0, zero id); IfSet: nothing for null only;
// the plain forms require a value.
void PhWriteTextOpt(CInetMsgOut* msg, const char* name, const char* value);
void PhWriteTextIfSet(CInetMsgOut* msg, const char* name, const char* value);
void PhWriteText(CInetMsgOut* msg, const char* name, const char* value);
void PhWriteWideTextOpt(CInetMsgOut* msg, const char* name, const char16_t* value);
void PhWriteWideText(CInetMsgOut* msg, const char* name, const char16_t* value);
void PhWriteGuidOpt(CInetMsgOut* msg, const char* name, const Guid& value);
void PhWriteGuid(CInetMsgOut* msg, const char* name, const Guid& value);
void PhWriteUIntOpt(CInetMsgOut* msg, const char* name, uint32_t value);
void PhWriteUInt(CInetMsgOut* msg, const char* name, uint32_t value);
void PhWriteUIntAlways(CInetMsgOut* msg, const char* name, uint32_t value);
void PhWriteUInt64(CInetMsgOut* msg, const char* name, uint64_t value);
// An empty element when bit is set in mask.
void PhWriteFlag(CInetMsgOut* msg, const char* name, uint32_t mask, uint32_t bit);
// Inside an open start tag.
void PhWriteAttrOpt(CInetMsgOut* msg, const char* name, const char* value);
void PhWriteAttr(CInetMsgOut* msg, const char* name, const char* value);
// Copies the element, inside an "AppData" element unless it is one (case
// ignored); null writes nothing.
void PhWriteAppData(CInetMsgOut* msg, const IXmlNode* element);
// One empty element per set bit, named by the table's entry for the bit.
struct PhFlagName {
    uint32_t bit;
    const char* name;
};
void PhWriteFlags(CInetMsgOut* msg, uint32_t mask, const PhFlagName* names, unsigned count);
// "<game code>.<number>", or the game code alone for 0.
void PhCommonMakeScope(uint32_t number, TString<char>* out);

// ---- Readers (a missing child gives the default) ----
uint32_t PhReadDataCenter(const IXmlNode* element);
uint32_t PhReadJoinTime(const IXmlNode* element);
Guid PhReadUserId(const IXmlNode* element);
// Wide text of at most 72 characters in the caller's string; a null string
// gives null, a missing child the empty text.
const char16_t* PhReadText(const IXmlNode* element, TString<char16_t>* pool);
const char16_t* PhReadUserName(const IXmlNode* element, TString<char16_t>* pool);
const char16_t* PhReadWideChild(const IXmlNode* element, const char* child, unsigned maxChars,
                                TString<char16_t>* pool);
Guid PhReadGuidChild(const IXmlNode* element, const char* child);
// Sets the bit when the child exists, else clears it.
void PhReadFlag(const IXmlNode* element, const char* child, uint8_t* flags, uint8_t bit);
void PhReadFlag(const IXmlNode* element, const char* child, uint16_t* flags, uint16_t bit);
// The bits of the table whose names are children of element.
uint32_t PhReadFlags(const IXmlNode* element, const PhFlagName* names, unsigned count);
