#pragma once
// Turns a portal user id into the portal model's user: at once when the
// model knows the user, else through a lookup of the portal service, and
// tells its owner when the user is there (or why not). While its lookup is
// pending the resolver listens to the portal context; it stops listening
// when the lookup ends, is abandoned for another id, or the model resets.
//
//   CPortalUserResolver resolver(&owner, PortalClientContextGet(), record.userId);
//   // later: owner.OnPortalUserResolved(0, user)

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Vara/Portal/Cli/PlCli.h"

namespace PortalClient {

class IPortalUserResolverOwner {
public:
    // result 0 and the user, or the lookup's failing result and null.
    virtual void OnPortalUserResolved(uint32_t result, CUser* user) = 0;

protected:
    ~IPortalUserResolverOwner() = default;
};

class CPortalUserResolver final : public IContextNotify {
public:
    // portal: the model to ask (null: nothing is ever found).
    CPortalUserResolver(IPortalUserResolverOwner* owner, CContext* portal, const Guid& userId);
    ~CPortalUserResolver();
    CPortalUserResolver(const CPortalUserResolver&) = delete;
    CPortalUserResolver& operator=(const CPortalUserResolver&) = delete;

    // Abandons a pending lookup first. A zero id leaves the resolver empty
    // and tells the owner nothing.
    void Resolve(const Guid& userId);
    // The user last resolved, while the model keeps it.
    CUser* GetUser() const { return m_user.Get(); }
    uint32_t GetPendingRequest() const { return m_pending; }

private:
    void OnUserUpdateEnd(uint32_t tag, CUser* user) override;
    void OnTransactionReply(uint32_t transactionId, const NetErrorInfo& reply) override;
    void OnReset() override;
    void OnContextDestroying() override;
    void Forget();

    IPortalUserResolverOwner* m_owner;
    CContext* m_portal;
    uint32_t m_pending = 0;
    TWeakRef<CUser> m_user;
};

}  // namespace PortalClient
