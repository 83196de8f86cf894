// The portal user resolver: a model lookup, else one pending user lookup.

#include "Vara/Portal/Cli/PlCliUserResolver.h"

#include <cstring>

#include "Services/Msg/MsgConn.h"

namespace PortalClient {

namespace {

// What the lookup asks the service to keep the model informed of.
constexpr uint32_t RESOLVE_WATCH_FLAGS = 2;

bool IsZero(const Guid& id) {
    static const Guid ZERO = {};
    return std::memcmp(&id, &ZERO, sizeof id) == 0;
}

}  // namespace

CPortalUserResolver::CPortalUserResolver(IPortalUserResolverOwner* owner, CContext* portal, const Guid& userId)
    : m_owner(owner), m_portal(portal) {
    Resolve(userId);
}

CPortalUserResolver::~CPortalUserResolver() {
    Forget();
    m_user.Clear();
}

void CPortalUserResolver::Forget() {
    if (!m_pending)
        return;
    m_pending = 0;
    if (m_portal)
        m_portal->UnregisterContextNotify(this);
}

void CPortalUserResolver::Resolve(const Guid& userId) {
    Forget();
    m_user.Clear();
    if (!m_portal || IsZero(userId))
        return;
    if (CUser* user = m_portal->FindUser(userId)) {
        m_user.Set(user);
        m_owner->OnPortalUserResolved(0, user);
        return;
    }
    m_pending = m_portal->WatchUserById(userId, RESOLVE_WATCH_FLAGS);
    if (m_pending)
        m_portal->RegisterContextNotify(this);
}

void CPortalUserResolver::OnUserUpdateEnd(uint32_t tag, CUser* user) {
    if (!m_pending || tag != m_pending || !user)
        return;
    Forget();
    m_user.Set(user);
    m_owner->OnPortalUserResolved(0, user);
}

void CPortalUserResolver::OnTransactionReply(uint32_t transactionId, const NetErrorInfo& reply) {
    if (!m_pending || transactionId != m_pending)
        return;
    Forget();
    m_owner->OnPortalUserResolved(reply.error, nullptr);
}

void CPortalUserResolver::OnReset() { Forget(); }

// The model goes: nothing more can be asked of it.
void CPortalUserResolver::OnContextDestroying() {
    Forget();
    m_portal = nullptr;
}

}  // namespace PortalClient
