// The portal client context of each client context thread (its property
// slot), and the context's life on that thread: the network-event handler
// through which portal events arrive, Start and Stop.

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Event/Evt.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlGlue.h"
#include "Vara/Portal/PlGlueRequests.h"
#include "Vara/Portal/PlSquadMsg.h"
#include "Vara/Portal/Portal.h"

namespace {

// Written at start-up and by the program before client contexts are made.
PortalClient::ContextHooks s_slotHooks = PortalClientGetGlueHooks();

void* CreatePortalContext() { return MemNew<PortalClient::CContext>(MemCategoryGetVara(), s_slotHooks); }

// The slot is emptied first: the contexts of the lower slots, destroyed
// after this one, ask for the portal in their destructors (to take their
// listeners off) and find none rather than the freed context.
void DestroyPortalContext(void* object) {
    PropSet(PROP_SLOT_PORTAL_CLIENT, nullptr);
    MemDelete(static_cast<PortalClient::CContext*>(object));
}

// Network events of the thread to its context.
void PortalContextNetEvent(EvtArgs& args, const void* data) {
    DATA_CHECK_VOID(args.bytes >= sizeof(EventNet), "portal network event of %u bytes", args.bytes);
    EventNet header;
    std::memcpy(&header, data, sizeof header);
    const uint32_t payload = args.bytes - static_cast<uint32_t>(sizeof header);
    if (PortalClient::CContext* context = PortalClientContextGet())
        context->OnPortalNetEvent(header.subType, static_cast<const uint8_t*>(data) + sizeof header,
                                  header.dataBytes < payload ? header.dataBytes : payload);
}

// The guild the client represents: the one its controlled player reports.
bool ControlledPlayerGuild(Guid* groupId) {
    const CharClient::CContext* characters = CharClientContext();
    const CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    if (!player)
        return false;
    *groupId = *player->GetThirdId();
    return !GuidIsZero(*groupId);
}

}  // namespace

namespace PortalClient {

void CContext::RegisterNetHandler() {
    if (m_netHandler)
        return;
    EvtRegisterHandler(EVENT_NET, PortalContextNetEvent, 0);
    m_netHandler = true;
}

void CContext::UnregisterNetHandler() {
    if (!m_netHandler)
        return;
    EvtUnregisterHandler(EVENT_NET, PortalContextNetEvent);
    m_netHandler = false;
    Reset();
}

}  // namespace PortalClient

PortalClient::CContext* PortalClientContextGet() {
    PropContext* context = PropContextGet();
    return context ? static_cast<PortalClient::CContext*>(context->slots[PROP_SLOT_PORTAL_CLIENT]) : nullptr;
}

void PortalClientSetContextHooks(const PortalClient::ContextHooks& hooks) { s_slotHooks = hooks; }

PortalClient::ContextHooks PortalClientGetGlueHooks() {
    PortalClient::ContextHooks hooks;
    hooks.clientUserId = PlGlueGetPortalUserId;
    hooks.sender = PlGlueRequestSender();
    hooks.requests = PlGluePortalRequests();
    hooks.account = PlGlueAccountRequests();
    hooks.loginName = NetVaraClientGetPortalLoginName;
    hooks.homeWorldId = NetVaraClientAccountGetHomeShardId;
    hooks.currentWorldId = NetVaraClientAccountGetCurrentWorldId;
    hooks.gemCount = NetVaraClientAccountSetGemCount;
    hooks.squadMessages = PlSquadMsgSender();
    return hooks;
}

PortalClient::ContextHooks PortalClientGetClientHooks() {
    PortalClient::ContextHooks hooks = PortalClientGetGlueHooks();
    hooks.characters = CharClientContext;
    hooks.currentGuild = ControlledPlayerGuild;
    return hooks;
}

void PortalClientContextStartup() {
    PropRegisterCreator(PROP_SLOT_PORTAL_CLIENT, CreatePortalContext);
    PropRegisterDestroyer(PROP_SLOT_PORTAL_CLIENT, DestroyPortalContext);
}
