#pragma once
// Module state shared by the portal client's files.

#include <atomic>

#include "Core/Basics/StrGuid.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/PortalCli/PortalCli.h"

class CStsInetManager;

// Guards s_socketManager: sends hold it, so that shutdown cannot release the
// manager under them. Re-entrant: a result heard inside a send may send.
extern CCriticalSection g_portalCliSocketLock;
extern CStsInetManager* g_portalCliSocket;
extern std::atomic<uint32_t> g_portalCliStats[PORTAL_CLI_STATS];

// The login module's hooks on the connection.
using PortalCliConnectionHook = void (*)(CStsInetSocket* connection);
void PortalCliSetAuthHooks(PortalCliConnectionHook connected, PortalCliConnectionHook disconnected);

// A success or failure record of this module.
StsError PortalCliError(uint32_t code, uint32_t line);

// What a transaction does with a reply body.
enum PortalCliReplyForm : uint32_t {
    PORTAL_REPLY_HANDLER,  // the handler, or a success record without one
    PORTAL_REPLY_BODY,     // OnReply(msg, body)
    PORTAL_REPLY_SESSION,  // OnReplyGuid("SessionId", else "Session")
    PORTAL_REPLY_TOKEN,    // OnReplyGuid("Token")
    PORTAL_REPLY_ALIASES,  // OnReplyAliases
    PORTAL_REPLY_INDEX,    // success record; errors 3013 and 3053 dropped
    PORTAL_REPLY_LIMITS,   // the store's limits, then the search it leads to
    PORTAL_REPLY_SEARCH,   // OnReplyStore(category, limits)
    PORTAL_REPLY_PURCHASE, // OnReplyStore(0, no limits)
};

// The store search that follows the limits.
struct PortalCliStoreSearch {
    uint32_t category = 0;
    Guid item = {};  // not zero: a search for this item
};

void PortalCliSendForm(CInetMsgOut* msg, uint32_t replyKinds, IPortalCliResultNotify* result, PortalCliReplyForm form,
                       PortalCliReplyProc handler, const PortalCliStoreSearch* search = nullptr);

// What the socket does with a message the portal sent on its own (an
// event), and with a transaction's reply in each form; for the fuzz targets.
void PortalCliHandleEvent(CInetMsg* msg);
void PortalCliHandleReply(CInetMsg* msg, PortalCliReplyForm form, IPortalCliResultNotify* result);

// What a login session does with a reply to each of its requests (0 the
// login replies, 1 GetHostname, 2 LogoutMyClient), on a session of its own
// that has no link; for the fuzz targets.
void PortalCliAuthHandleReply(CInetMsg* msg, uint32_t request);
