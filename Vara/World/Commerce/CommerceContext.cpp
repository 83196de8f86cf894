// The commerce context's records and requests.

#include "Vara/World/Commerce/CommerceContext.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Item/ItemConst.h"

namespace CommerceCommon {

namespace {

// The portal client model's store requests: an item search by GUID (51),
// a category search by the kind's code (52) and a purchase of (item,
// quantity, total price, as content) (40); each record found comes back
// to the context as a store record.
class CPortalStoreRequests final : public IPortalRequests {
public:
    void RequestStore(const Guid& store) override {
        // The portal context is fetched anew for each request; when there is none, the request is
        // dropped silently.
        if (PortalClient::CContext* portal = PortalClientContextGet())
            (void)portal->QueryStoreItem(store);
    }
    void RequestCode(uint32_t code) override {
        if (PortalClient::CContext* portal = PortalClientContextGet())
            (void)portal->QueryStoreItems(code);
    }
    void Request4(const Guid& a, uint32_t b, uint32_t c, uint32_t d) override {
        if (PortalClient::CContext* portal = PortalClientContextGet())
            (void)portal->PurchaseStoreItem(a, b, c, d);
    }
};
CPortalStoreRequests s_portalRequests;
// Starts at the default and returns to it on null, so requests work without any installation.
IPortalRequests* s_requests = &s_portalRequests;

// Indexed by store kind; the bound of 2 in GetStoreGuid must follow this array's size.
const char* const STORE_GUIDS[2] = {"8e83acd9-230c-467a-9b6a-701b2a222d56", "f128c208-9985-401d-87e4-5b37ab785876"};

}  // namespace

void CommerceSetPortalRequests(IPortalRequests* requests) { s_requests = requests ? requests : &s_portalRequests; }

CCommerceContext::CCommerceContext() = default;

// The portal was given this object's address as a listener, so it has to be taken back before the
// object goes.
CCommerceContext::~CCommerceContext() { UnregisterFromPortal(); }

void CCommerceContext::RegisterWithPortal() {
    if (m_registered)
        return;
    if (PortalClient::CContext* portal = PortalClientContextGet()) {
        portal->RegisterContextNotify(this);
        // Set only once a portal context took the listener, so a call made too early can simply be
        // repeated, while a later one does not register twice.
        m_registered = true;
    }
}

void CCommerceContext::UnregisterFromPortal() {
    if (!m_registered)
        return;
    if (PortalClient::CContext* portal = PortalClientContextGet())
        portal->UnregisterContextNotify(this);
    // Cleared even when the portal context is already gone, which lets the object register again
    // with a new one.
    m_registered = false;
}

void CCommerceContext::RequestStore(const Guid& store) {
    if (IsEnabled() && s_requests)
        s_requests->RequestStore(store);
}

void CCommerceContext::RequestStoreKind(uint32_t kind) { RequestStore(GetStoreGuid(kind)); }

uint8_t CCommerceContext::GetStatus(const Guid& guid) const {
    const PlEvStoreItem* record = m_records.Get(guid);
    // A result of 0 does not tell a missing record from one whose flags are all clear.
    return record ? record->flags : 0;
}

void CCommerceContext::RequestKind(uint32_t kind) {
    // The range test comes first, so m_requested is not indexed with a bad kind.
    if (!DATA_CHECK_OK(kind < REQUEST_KINDS, "commerce: request kind %u past %u", kind, REQUEST_KINDS) ||
        m_requested[kind])
        return;
    // Marked before the enabled test: a kind asked for while commerce is disabled counts as asked
    // and is not sent after enabling. Marks go by kind, not code, so kinds 0 and 1 each send code
    // 6.
    m_requested[kind] = true;
    if (IsEnabled() && s_requests)
        s_requests->RequestCode(REQUEST_KIND_CODES[kind]);
}

void CCommerceContext::Request4(const Guid& a, uint32_t b, uint32_t c, uint32_t d) {
    if (IsEnabled() && s_requests)
        s_requests->Request4(a, b, c, d);
}

// Buys one unit at the price last reported, and does nothing without a kept record. For a GUID
// known only as part of a bundle, the kept record is the bundle's, so its store id and price are
// used.
void CCommerceContext::RequestRecord(const Guid& guid) {
    // The record is packed: its GUID is copied out, never referenced.
    if (const PlEvStoreItem* record = m_records.Get(guid)) {
        const Guid store = record->storeId;
        Request4(store, 1, record->price, 1);
    }
}

Guid CCommerceContext::GetStoreGuid(uint32_t kind) {
    Guid guid = {};
    if (DATA_CHECK_OK(kind < 2, "commerce: no store of kind %u", kind))
        GuidFromStr(STORE_GUIDS[kind], &guid);
    return guid;
}

void CCommerceContext::Keep(const Guid& guid, const PlEvStoreItem& item) {
    PlEvStoreItem& kept = m_records[guid];
    // The record is stored before the listeners run, so one that calls GetStatus from OnStatus
    // already reads the new flags.
    kept = item;
    m_notifier.Notify(&ICommerceContextNotify::OnStatus, guid, item.price, item.flags);
    m_notifier.Notify(&ICommerceContextNotify::OnRecord, guid, item.typeId, item.dataId);
}

void CCommerceContext::OnStoreItem(const PlEvStoreItem& item) {
    // Copied out because the record is packed and Keep takes the GUID by reference.
    const Guid guid = item.contentId;
    Keep(guid, item);
    // A bundle's record stands for what it contains.
    const void* record = ContentContext() ? ContentContext()->FindByGuid(guid) : nullptr;
    if (!record)
        return;
    TArray<ItemConstRecordRef> reached;
    ItemConstCollectReferencedRecords(record, &reached);
    for (const ItemConstRecordRef& ref : reached) {
        // The item itself was kept above; skipping it here avoids telling the listeners twice.
        if (ref.record == record)
            continue;
        Guid contained;
        std::memcpy(&contained, static_cast<const uint8_t*>(ref.record) + ContentSchema::RECORD_GUID, sizeof contained);
        // Each contained GUID gets the whole bundle record, price and type included, replacing
        // what was kept for it. A bundle reaching two other records leads to three Keep calls.
        Keep(contained, item);
    }
}

}  // namespace CommerceCommon

void CommerceContextStartup() { CCommerceContextSlot::Register(); }
