#pragma once
// The commerce context: the game's window on the portal's store records.
// It listens to the portal client model, keeps the latest record the portal
// reported for each store GUID (and for each record contained in it: a
// bundle's record also stands for its contents), answers a record's status
// and forwards the interface's store requests to the portal while commerce
// is enabled. Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Dictionary.h"
#include "Services/TagList/TagList.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/World/Frame/WldContext.h"

namespace CommerceCommon {

constexpr uint32_t REQUEST_KINDS = 6;
// The portal's request code of each request kind.
constexpr uint32_t REQUEST_KIND_CODES[REQUEST_KINDS] = {6, 6, 9, 11, 9, 9};

// The portal's store requests (51 a store, 52 a kind's code, 40 four
// values). By default (and after null is installed) they go to the portal
// client model of the calling thread: an item search, a category search
// and a purchase.
class IPortalRequests {
public:
    virtual void RequestStore(const Guid& store) = 0;                                         // 51
    virtual void RequestCode(uint32_t code) = 0;                                              // 52
    virtual void Request4(const Guid& a, uint32_t b, uint32_t c, uint32_t d) = 0;             // 40

protected:
    ~IPortalRequests() = default;
};

class ICommerceContextNotify {
public:
    virtual void OnStatus(const Guid& guid, uint32_t price, uint8_t status) { (void)guid, (void)price, (void)status; }
    virtual void OnRecord(const Guid& guid, uint16_t typeId, uint32_t dataId) { (void)guid, (void)typeId, (void)dataId; }

protected:
    ~ICommerceContextNotify() = default;
};

class CCommerceContext final : private PortalClient::IContextNotify {
public:
    CCommerceContext();
    ~CCommerceContext();
    CCommerceContext(const CCommerceContext&) = delete;
    CCommerceContext& operator=(const CCommerceContext&) = delete;

    void RegisterWithPortal();
    void UnregisterFromPortal();
    void SetDisabled(bool disabled) { m_flags = disabled ? m_flags | FLAG_DISABLED : m_flags & ~FLAG_DISABLED; }
    bool IsEnabled() const { return !(m_flags & FLAG_DISABLED); }
    void RequestStore(const Guid& store);
    void RequestStoreKind(uint32_t kind);
    // The status byte of the record kept for the GUID; 0 when none.
    uint8_t GetStatus(const Guid& guid) const;
    // Each kind is asked for once per process, even while disabled.
    void RequestKind(uint32_t kind);
    void Request4(const Guid& a, uint32_t b, uint32_t c, uint32_t d);
    void RequestRecord(const Guid& guid);
    // The store of kind 0 or 1; the empty GUID (logged) for another kind.
    static Guid GetStoreGuid(uint32_t kind);

    void AddNotify(ICommerceContextNotify* notify) {
        if (!m_notifier.IsRegistered(notify))
            m_notifier.Add(notify);
    }
    void RemoveNotify(ICommerceContextNotify* notify) { m_notifier.Remove(notify); }

    // The portal's store record (the portal listener's call).
    void OnStoreItem(const PlEvStoreItem& item) override;

private:
    static constexpr uint32_t FLAG_DISABLED = 1;
    void Keep(const Guid& guid, const PlEvStoreItem& item);

    TTagList<ICommerceContextNotify> m_notifier;
    PortalClient::TGuidTable<PlEvStoreItem> m_records;
    bool m_requested[REQUEST_KINDS] = {};
    uint32_t m_flags = 0;
    bool m_registered = false;
};

void CommerceSetPortalRequests(IPortalRequests* requests);

}  // namespace CommerceCommon

constexpr unsigned PROP_SLOT_COMMERCE = 24;
using CCommerceContextSlot = TWorldContextSlot<CommerceCommon::CCommerceContext, PROP_SLOT_COMMERCE>;

inline CommerceCommon::CCommerceContext* CommerceContext() { return CCommerceContextSlot::Get(); }
void CommerceContextStartup();
