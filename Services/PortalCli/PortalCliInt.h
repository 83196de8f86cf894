#pragma once
// Module state shared by the portal client's files.

#include <atomic>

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
