#pragma once
// The game layer's glue to the portal client: the portal's pushed events are
// packed into portal records on the portal client's threads and posted to
// the client context as network events (sub-type = record kind), and the
// portal model's requests go to the portal client with result objects whose
// answers come back as sub-type 75 {request tag, NetErrorInfo}.
// The `NetVaraClientPortal*` request wrappers: the logins,
// `NetVaraClientPortalLogout`, `NetVaraClientPortalSessionRequest` and
// `NetVaraClientPortalSendMessage` keep their names (here and in
// PlGlueRequests.h). PlGluePortalRequests() answers
// `NetVaraClientPortalJoinChannel` and `NetVaraClientPortalJoinChannelEx`
// (ChannelJoinExisting), `NetVaraClientPortalChannelMemberRequest`
// (ChannelMember), `NetVaraClientPortalChannelUserRequest` (ChannelInvite),
// `NetVaraClientPortalSetChannelRole` (ChannelSetRole),
// `NetVaraClientPortalSetStatus` (SetStatus), `NetVaraClientPortalAddContact`
// and `NetVaraClientPortalUpdateContact` (ContactRelation) and
// `NetVaraClientPortalRenameGroup` (GroupRoleData). PlGlueAccountRequests()
// answers `NetVaraClientPortalSendRecord` (SendRecord),
// `NetVaraClientPortalAccountRequest` and
// `NetVaraClientPortalAccountRequestShort` (SendAccountRecord),
// `NetVaraClientPortalGetLoginInfo` (GetLoginInfo),
// `NetVaraClientPortalGetUserInfo` (GetOwnUserInfo),
// `NetVaraClientPortalQueryStoreItems` and
// `NetVaraClientPortalQueryStoreItemsEx` (QueryStoreItems),
// `NetVaraClientPortalListChannels` (ListChannels) and
// `NetVaraClientPortalSetGroupRole` (SetGroupRole). PlGlueRequestSender()
// carries `NetVaraClientPortalLoginContextRequest`,
// `NetVaraClientPortalTransactionRequest` and
// `NetVaraClientPortalLoginForward`. The model makes no
// `NetVaraClientPortalLoginValues`, `NetVaraClientPortalChangePassword`,
// `NetVaraClientPortalCreateGroup`, `NetVaraClientPortalJoinGroup`,
// `NetVaraClientPortalUpdateGroup`, `NetVaraClientPortalGetUser` or
// `NetVaraClientPortalUserRequest` request yet.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"

struct EvtContext;
struct NetErrorInfo;
class IPlCliRequestSender;
namespace PortalClient {
class IPlCliPortalRequests;
}

// Sub-type of a request's answer: PlGlueReply.
constexpr uint32_t NET_EVENT_PORTAL_REPLY = 75;
// The glue's own completion codes ("done" lines of module 4).
constexpr uint16_t PL_GLUE_DONE_USER = 1550;
constexpr uint16_t PL_GLUE_DONE_GROUP = 2195;
constexpr uint16_t PL_GLUE_DONE_CONTACT = 1489;

// Remembers target as the context that receives the events and registers
// the portal listener. Call after the portal client is initialised.
void PlGlueStart(EvtContext* target);
// Unregisters the listener; later results are dropped.
void PlGlueStop();
// The portal user id of the logged-in account (zero while logged out).
Guid PlGlueGetPortalUserId();
// Posts a network event to the target context (dropped without one); any thread.
void PlGluePost(uint32_t subType, const void* data, uint32_t bytes);
// Posts a request's answer (NET_EVENT_PORTAL_REPLY) the same way; any thread.
void PlGluePostReply(uint32_t tag, const NetErrorInfo& error);
// The transaction manager's requests over the portal client.
IPlCliRequestSender* PlGlueRequestSender();
// The context's channel and status requests over the portal client.
PortalClient::IPlCliPortalRequests* PlGluePortalRequests();

// ---- The portal login ----
struct PortalCliProvider;
// Where the login's events go (PlGlueStart sets it too).
void PlGlueLoginSetTarget(EvtContext* target);
// The game account to take when the portal lists several (the command line's
// "portalalias"); empty: the first.
void PlGlueSetPreferredAlias(const char16_t* alias);
// Authentication, game-account list, game-account login; ends in network
// event 11 (the portal login result) or 12 (only the error). The password is
// handed to the portal client and not kept here.
void NetVaraClientPortalLogin(const char16_t* loginName, const char16_t* password, int language,
                              uint32_t datacenter, const PortalCliProvider* provider);
// The game-account login again with the chosen account (the network
// client's re-login and datacenter retry).
void GcPortalRelogin(uint32_t datacenter, bool silent, uint64_t tried, uint64_t unusable, uint32_t retries);
// The login name of the last portal login (empty after a portal logout):
// the calling thread's copy, good until its next call.
const char16_t* NetVaraClientGetPortalLoginName();
// Forgets the login name (the portal ended the session).
void PlGlueLoginForgetName();
