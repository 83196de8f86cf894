#pragma once
// The client's link to the portal: one STS socket manager ("Cli2PortalAuth")
// kept pointed at the portal gate host, every portal operation sent as a
// transaction (30 s) whose reply reaches the caller's result object, and the
// portal's own messages (events) handed to the registered listeners.
//
// Threads: operations are called from the game thread; results and events
// arrive on the transport's threads. Listener calls are made with the
// listener lock held (re-entrant for the calling thread), so a listener
// must not block. Errors made here carry server 1000 and module 7005.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Services/StsInetError/StsInetError.h"
#include "Core/Basics/Str.h"

class CInetMsg;
class CInetMsgOut;
class CStsInetSocket;
class IXmlNode;
class CStsAddress;
class IStsInetTransNotify;

constexpr uint32_t PORTAL_CLI_SERVER = 1000;
constexpr uint32_t PORTAL_CLI_MODULE = 7005;
constexpr uint32_t PORTAL_CLI_TIMEOUT_MS = 30000;
constexpr unsigned PORTAL_CLI_HOST_CHARS = 128;
constexpr uint32_t PORTAL_CLI_DEFAULT_PORT = 6112;

// Error codes the portal client gives itself.
constexpr uint32_t PORTAL_CLI_ERROR_NO_LINK = 7;      // no socket (shut down) or the link went
constexpr uint32_t PORTAL_CLI_ERROR_NO_BODY = 63;     // a reply without a body

// Reply kinds a transaction accepts.
constexpr uint32_t PORTAL_CLI_REPLY_PASS_FAIL = 0x1;
constexpr uint32_t PORTAL_CLI_REPLY_ONE = 0x10;
constexpr uint32_t PORTAL_CLI_REPLY_ANY = 0xFFFFFFFF;

// Counters of PortalCliGetStat.
enum PortalCliStat : unsigned {
    PORTAL_CLI_STAT_CONNECTIONS = 0,
    PORTAL_CLI_STAT_TRANSACTIONS = 1,
    PORTAL_CLI_STAT_BYTES_SENT = 4,
    PORTAL_CLI_STAT_BYTES_RECEIVED = 5,
    PORTAL_CLI_STATS = 6,
};

// Account aliases of a reply: at most this many, each cut to 64 characters.
constexpr unsigned PORTAL_CLI_MAX_ALIASES = 256;
constexpr unsigned PORTAL_CLI_ALIAS_CHARS = 64;

struct PortalCliShortError {
    int16_t code;
    uint16_t server;
    uint16_t module;
    int16_t line;
};

// An account purchase limit of the store.
struct PortalCliLimit {
    Guid limitId;
    uint32_t count;
    uint32_t globalCount;
};
// A GetLimits reply gives at most this many limits.
constexpr unsigned PORTAL_CLI_MAX_LIMITS = 256;

// Wide references of the operations' arguments: a user (name of at most 72
// characters, id), a channel (a user and a channel name), a group (name of
// at most 120 characters, id). Null names are empty.
struct PortalCliUserRefW {
    const char16_t* name = nullptr;
    Guid id = {};
};
struct PortalCliChannelRefW {
    PortalCliUserRefW user;
    const char16_t* channel = nullptr;
};
struct PortalCliGroupRefW {
    const char16_t* name = nullptr;
    Guid id = {};
};

// The listeners of portal events; each event gets the message and the root
// element of its body.
class IPortalCliEventNotify {
public:
    virtual void OnLoggedIn(const Guid& userId) { (void)userId; }
    virtual void OnLoggedOut() {}
    virtual void OnLoginFailed(const PortalCliShortError& error) { (void)error; }
    // A connection to the portal could not be made (refused, unreachable);
    // requests wait for a later one.
    virtual void OnConnectFailed() {}
    virtual void OnResumed() {}
    virtual void OnPasswordToken(uint32_t version, const uint8_t* bytes, unsigned count) {
        (void)version;
        (void)bytes;
        (void)count;
    }
    virtual void OnChannelInfo(CInetMsg* msg, const IXmlNode* body) { (void)msg, (void)body; }
    virtual void OnChannelTalk(CInetMsg* msg, const IXmlNode* body) { (void)msg, (void)body; }
    virtual void OnChannelMessage(CInetMsg* msg, const IXmlNode* body) { (void)msg, (void)body; }
    virtual void OnGroupInfo(CInetMsg* msg, const IXmlNode* body) { (void)msg, (void)body; }
    virtual void OnGroupMessage(CInetMsg* msg, const IXmlNode* body) { (void)msg, (void)body; }
    virtual void OnIndexMessage(CInetMsg* msg, const IXmlNode* body) { (void)msg, (void)body; }
    virtual void OnLeaderInfo(CInetMsg* msg, const IXmlNode* body) { (void)msg, (void)body; }
    virtual void OnWalletInfo(CInetMsg* msg, const IXmlNode* body) { (void)msg, (void)body; }
    virtual void OnPresenceBroadcast(CInetMsg* msg, const IXmlNode* body) { (void)msg, (void)body; }
    virtual void OnPresenceUserInfo(CInetMsg* msg, const IXmlNode* body) { (void)msg, (void)body; }
    virtual void OnPresenceWhisper(CInetMsg* msg, const IXmlNode* body) { (void)msg, (void)body; }
    virtual void OnPresenceMessage(CInetMsg* msg, const IXmlNode* body) { (void)msg, (void)body; }

protected:
    ~IPortalCliEventNotify() = default;
};

// A caller's result object (reference-counted; a transaction holds one
// reference until it ends). Every operation ends with exactly one call:
// OnReply with the reply, or OnResult (success without a body, or any
// failure).
class IPortalCliResultNotify {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual void OnResult(const StsError& error) = 0;
    // The reply message and its body's root element.
    virtual void OnReply(CInetMsg* msg, const IXmlNode* body) {
        (void)msg;
        (void)body;
    }
    virtual void OnReplyGuid(const Guid& id) { (void)id; }
    // Aliases: each with its terminating zero, one more zero at the end.
    virtual void OnReplyAliases(const char16_t* aliases) { (void)aliases; }
    // A store search (category -1 for an item search) with the account's
    // purchase limits, or a purchase's reply (0 and no limits).
    virtual void OnReplyStore(CInetMsg* msg, const IXmlNode* body, int32_t category, const PortalCliLimit* limits,
                              unsigned limitCount) {
        (void)msg;
        (void)body;
        (void)category;
        (void)limits;
        (void)limitCount;
    }

protected:
    ~IPortalCliResultNotify() = default;
};

// The reply handler of PortalCliSendTransactionEx.
using PortalCliReplyProc = void (*)(IPortalCliResultNotify* result, CInetMsg* msg, const IXmlNode* body);

// ---- Set-up and state ----
// Creates the socket and points it at the gate: an explicit address (node
// text "host:port") wins; else the host, or the "cligate" DNS name of the
// program.
void PortalCliInitialize(uint32_t programId, const char* address, uint16_t defaultPort, bool fixedDnsBase,
                         const char* host);
// Starts resolving the host; the monitor falls back to the "cligate" name
// when it fails, retrying a failing fallback after 5 s, doubling to 30 min.
void PortalCliConnectGate(const char* host, uint16_t defaultPort, uint32_t programId);
// 1 when a reconnect to the host was started; 0 when stopped, or local and
// the host unchanged.
uint32_t PortalCliSetGateHost(const char* host, bool local);
void PortalCliSetStopped();
bool PortalCliIsStopped();
// The stored gate host (PORTAL_CLI_HOST_CHARS).
void PortalCliGetGateHost(char* out, unsigned chars);
uint32_t PortalCliGetStat(unsigned index);
CStsInetSocket* PortalCliGetConnection();
void PortalCliCloseSession();

void PortalCliRegisterListener(IPortalCliEventNotify* listener);
void PortalCliUnregisterListener(IPortalCliEventNotify* listener);
void PortalCliSetLoggedIn(const Guid& userId);
Guid PortalCliGetLoggedIn();
void PortalCliNotifyLoggedOut();
void PortalCliNotifyLoginFailed(const PortalCliShortError& error);
void PortalCliNotifyResumed();
void PortalCliNotifyPasswordToken(uint32_t version, const uint8_t* bytes, unsigned count);

// ---- Sending ----
// A message without transaction; false when nothing took it.
bool PortalCliSendMessage(CInetMsgOut* msg);
// A message the caller built: the reply goes to the handler, or a success
// record to result->OnResult; errors go to OnResult. With no socket (not
// initialised, or shut down) the result hears code 7 at once.
void PortalCliSendTransaction(CInetMsgOut* msg, uint32_t replyKinds, IPortalCliResultNotify* result);
void PortalCliSendTransactionEx(CInetMsgOut* msg, uint32_t replyKinds, IPortalCliResultNotify* result,
                                PortalCliReplyProc handler);
// Sends with a transaction notify of the caller's (used by the login).
bool PortalCliSendRaw(CInetMsgOut* msg, IStsInetTransNotify* notify, uint32_t timeoutMs,
                      CStsInetSocket* socket);

// ---- Operations ----
// Reply: OnReplyGuid (the session id).
void PortalCliCreateLinkedSession(IPortalCliResultNotify* result);
// Reply: the handler (null: OnReply).
void PortalCliGetUserInfo(const Guid& userId, const char* userName, IPortalCliResultNotify* result,
                          PortalCliReplyProc handler);
// Reply: OnReplyAliases.
void PortalCliListMyVaraAccounts(const char16_t* gameCode, IPortalCliResultNotify* result);
// Reply: OnReplyGuid (the token).
void PortalCliRequestVaraToken(const char16_t* gameCode, const char16_t* accountAlias,
                               IPortalCliResultNotify* result);

// Reply kinds and forms follow each protocol: "msg" operations hand the
// reply to OnReply, pass/fail ones end in OnResult.
void PortalCliAuth2fCheck(IPortalCliResultNotify* result);
void PortalCliChannelInvite(const PortalCliChannelRefW& channel, uint32_t channelType, const PortalCliUserRefW& sender,
                            const PortalCliUserRefW& invitee, IPortalCliResultNotify* result, bool force);
void PortalCliChannelJoin(const PortalCliChannelRefW& channel, uint32_t channelType, const PortalCliUserRefW& user,
                          uint32_t role, IPortalCliResultNotify* result);
void PortalCliChannelJoinExisting(const PortalCliChannelRefW& channel, uint32_t channelType,
                                  const PortalCliUserRefW& user, IPortalCliResultNotify* result);
// The channel is named in the logged-in user's reference.
void PortalCliChannelSetRole(const char16_t* channelName, const Guid& userId, uint32_t role,
                             IPortalCliResultNotify* result);
// A role's permission flags in the channel named in the logged-in user's
// reference (the name and rank stay).
void PortalCliChannelSetRoleFlags(const char16_t* channelName, uint32_t role, uint32_t flags,
                                  IPortalCliResultNotify* result);
// Texts are cut to 499 characters.
void PortalCliChannelTalk(const char16_t* channelName, const PortalCliUserRefW& sender, const char16_t* text,
                          IPortalCliResultNotify* result, int32_t subgroup, bool important);
void PortalCliGroupGetInfo(const PortalCliGroupRefW& group, uint32_t parts, IPortalCliResultNotify* result);
void PortalCliGroupInvite(const Guid& groupId, const Guid& userId, const char16_t* userName, uint32_t groupType,
                          const char16_t* password, const char16_t* text, IPortalCliResultNotify* result);
// Role names of at most 16 characters; newRoleName null keeps the name.
void PortalCliGroupSetRoleData(const Guid& groupId, const char16_t* roleName, const char16_t* newRoleName,
                               uint32_t rank, uint32_t flags, IPortalCliResultNotify* result);
void PortalCliGroupSetRole(const Guid& groupId, const Guid& userId, const char16_t* roleName,
                           IPortalCliResultNotify* result);
struct PhGroupWatch;
void PortalCliGroupSetWatch(uint32_t groupType, const Guid& groupId, uint32_t parts, unsigned count,
                            const PhGroupWatch* watches, IPortalCliResultNotify* result);
void PortalCliPresenceGetUserInfo(const PortalCliUserRefW& user, uint32_t parts, IPortalCliResultNotify* result);
void PortalCliPresenceSetContactData(const PortalCliUserRefW& user, const PortalCliUserRefW& contact,
                                     uint32_t dataCenter, const char16_t* nickname, IPortalCliResultNotify* result);
void PortalCliPresenceSetContactRelation(const PortalCliUserRefW& user, const PortalCliUserRefW& contact,
                                         uint32_t dataCenter, uint32_t relation, const char16_t* text,
                                         IPortalCliResultNotify* result);
void PortalCliPresenceSetStatus(const PortalCliUserRefW& user, uint32_t status, IPortalCliResultNotify* result);
// Success ends in OnResult(0); the portal's errors 3013 and 3053 (nothing
// to withdraw, already published) end without a call.
void PortalCliIndexSetWatch(const char* entry, uint32_t center, uint32_t worldId, bool worldInEntry, uint32_t parts,
                            IPortalCliResultNotify* result);
// GetLimits, then the search; OnReplyStore gets both.
void PortalCliDodOreroSearchCategory(uint32_t category, IPortalCliResultNotify* result);
void PortalCliDodOreroSearchItem(const Guid& item, IPortalCliResultNotify* result);
void PortalCliDodOreroPurchase(const Guid& item, uint32_t quantity, uint32_t totalPrice, uint32_t asContent,
                               IPortalCliResultNotify* result);
void PortalCliMailSetOptIn(bool optIn, IPortalCliResultNotify* result);

// "$<text>", "$<id>;<name>", "$<id>", "@<name>" or "@login:<login>", the
// first that applies, as header "t".
void PortalCliGateWriteUserTarget(CInetMsgOut* msg, const char* text, const Guid& id, const char* name,
                                  const char* loginName);

// The module's start (tables of the request helpers).
void PortalCliStartup();
