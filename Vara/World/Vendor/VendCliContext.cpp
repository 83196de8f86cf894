// The vendor context: the open vendor, its services, tabs and offers, and
// the panels' numbered requests.

#include "Vara/World/Vendor/VendCliContext.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Vendor/VendCliMsg.h"

namespace VendorClient {

namespace {

// Content records are opaque bytes here, so the id is copied out at the schema's offset with
// memcpy. No struct layout or alignment is assumed of the record. The pointer must not be null;
// Buy checks that before it calls.
uint32_t VendRecordId(const void* record) {
    uint32_t dataId = 0;
    std::memcpy(&dataId, static_cast<const uint8_t*>(record) + ContentSchema::RECORD_DATA_ID, sizeof dataId);
    return dataId;
}

}  // namespace

// The new entry is reset to its defaults (type unset, no records, amount 0) whatever the array
// left in the slot. Callers fill the returned reference before they add the next cost.
CostDetails& CostDetailsAdd(TArray<CostDetails>* costs) {
    CostDetails& entry = costs->New();
    entry = CostDetails();
    return entry;
}

bool CostDefsAgree(uint32_t currencyType, const void* currencyDef, const void* itemDef) {
    // Each comparison works both ways: type 3 without a currency record fails, and so does type 0
    // with one. Type 0 with two null pointers agrees; type 3 with both records does not.
    return (currencyDef != nullptr) == (currencyType == CURRENCY_TYPE_CURRENCY) &&
           (itemDef != nullptr) == (currencyType == CURRENCY_TYPE_ITEM);
}

// ---- Tabs and services ----

CTabInfo::CTabInfo(const Currency& primary, const Currency& secondary, const char16_t* name, uint8_t value)
    : m_primary(primary), m_secondary(secondary), m_value(value) {
    // A null name becomes an empty one. The size counts the terminator, so 64 characters fit.
    StrCopy(m_name, name ? name : u"", TAB_NAME_CHARS + 1);
}

// Entries are appended after whatever the caller's array already holds, the primary currency
// before the secondary.
void CTabInfo::GetCosts(TArray<CostDetails>* costs) const {
    for (const Currency* currency : {&m_primary, &m_secondary}) {
        if (currency->type == CURRENCY_TYPE_NONE || currency->type == CURRENCY_TYPE_UNSET)
            continue;
        CostDetails& cost = CostDetailsAdd(costs);
        cost.currencyType = currency->type;
        // Only the record that belongs to the type is passed on. A type other than 3 or 7 still
        // gets an entry, with both records null.
        cost.currencyDef = currency->type == CURRENCY_TYPE_CURRENCY ? currency->currencyDef : nullptr;
        cost.itemDef = currency->type == CURRENCY_TYPE_ITEM ? currency->itemDef : nullptr;
    }
}

// The service owns its tabs from AddTab on, so they go with it.
CServiceInfo::~CServiceInfo() {
    for (unsigned i = 0; i < m_tabs.Count(); ++i)
        MemDelete(m_tabs[i]);
}

// ---- Offers ----

CVendorItem::CVendorItem(ItemClient::CItem* item, const void* itemDef, uint32_t listingValue,
                         const TArray<CostDetails>& costs, uint32_t quantity, const OfferValues& values)
    : m_item(item), m_itemDef(itemDef), m_listingValue(listingValue), m_quantity(quantity), m_values(values) {
    // The costs are copied because the caller's array is a local of the message handler and is
    // gone once the handler returns.
    for (unsigned i = 0; i < costs.Count(); ++i)
        m_costDetails.Add(costs[i]);
    // Only buy-back offers have an item; those made by AddItem pass null and watch nothing.
    if (m_item)
        m_item->RegisterNotify(this);
}

// An offer may go before its item, for instance on a tab change. Without this the item would keep
// a listener that no longer exists.
CVendorItem::~CVendorItem() {
    if (m_item)
        m_item->UnregisterNotify(this);
}

const CostDetails* CVendorItem::GetCost(unsigned currencyIndex) const {
    ASSERTMSG(currencyIndex < m_costDetails.Count(), "currencyIndex < m_costDetails.Count()");
    // The index is tested apart from the assert, so a bad one gives null even where execution
    // continues past it.
    return currencyIndex < m_costDetails.Count() ? &m_costDetails[currencyIndex] : nullptr;
}

bool CVendorItem::GetLimit(uint32_t* limit) const {
    *limit = m_values.limit;
    // A limit of 0 is a real limit and answers true; only 0xFFFFFFFF means none, and that value is
    // still written to the caller's variable.
    return m_values.limit != LIMIT_NONE;
}

void CVendorItem::OnItemDestroyed(ItemClient::CItem* item) {
    if (item != m_item)
        return;
    // Once the item is gone the pointer must not be used again. Clearing it keeps the destructor
    // from unregistering a second time; the offer itself stays in the list without an item.
    m_item->UnregisterNotify(this);
    m_item = nullptr;
}

// ---- The vendor ----

CVendorInstance::~CVendorInstance() {
    VendSendClose(m_vendorId);
    // Offers go while their items can still be told to drop them, then the services with their
    // tabs.
    ClearItems();
    for (CServiceInfo*& service : m_services) {
        MemDelete(service);
        service = nullptr;
    }
}

CVendorItem* CVendorInstance::FindItemByItem(const ItemClient::CItem* item) const {
    ASSERTMSG(item != nullptr, "item != NULL");
    // The null test matters: ordinary offers have a null item, so a null argument would otherwise
    // match the first of them.
    for (unsigned i = 0; item && i < m_items.Count(); ++i)
        if (m_items[i]->GetItem() == item)
            return m_items[i];
    return nullptr;
}

// The first offer with this definition and quantity wins; the listing value is not compared.
CVendorItem* CVendorInstance::FindItem(const void* itemDef, uint32_t quantity) const {
    for (unsigned i = 0; i < m_items.Count(); ++i)
        if (m_items[i]->GetItemDef() == itemDef && m_items[i]->GetQuantity() == quantity)
            return m_items[i];
    return nullptr;
}

CServiceInfo* CVendorInstance::GetServiceInfo(uint32_t serviceType) const {
    // SERVICE_TYPE_NONE equals SERVICE_TYPES (6), so before the first SetCurrentTab the current
    // service gives null here, and every check built on this method fails.
    return serviceType < SERVICE_TYPES ? m_services[serviceType] : nullptr;
}

bool CVendorInstance::HasTab(uint32_t serviceType, unsigned tabIndex) const {
    const CServiceInfo* service = GetServiceInfo(serviceType);
    return service && tabIndex < service->GetTabInfoCount();
}

// Items can be sold only while the sell service is current, only from the inventory, and only if
// they have a vendor value and a stack that is not empty.
bool CVendorInstance::CanSell(const ItemClient::CItem* item) const {
    if (!item || m_currentService != SERVICE_TYPE_SELL || !item->HasDef())
        return false;
    const ItemConstDef& def = item->GetDef();
    if ((def.flags & ConstItem::ITEM_FLAG_NO_VENDOR_VALUE) != 0 || ItemConstGetVendorValue(def) == 0 ||
        item->GetLocationType() != CharClient::ConstItem::LOCATION_INVENTORY || item->GetStackQuantity() == 0)
        return false;
    // With no accepted types received, the vendor takes every type.
    if (!m_accepted.Count())
        return true;
    for (unsigned i = 0; i < m_accepted.Count(); ++i)
        if (m_accepted[i] == def.itemType)
            return true;
    return false;
}

bool CVendorInstance::CreateServiceInfo(uint32_t serviceType) {
    // A second announcement is refused, which keeps the tabs already gathered by the first.
    if (serviceType >= SERVICE_TYPES || m_services[serviceType])
        return false;
    m_services[serviceType] = MemNew<CServiceInfo>(WldMemCategory(), serviceType);
    return true;
}

bool CVendorInstance::AddTab(uint32_t serviceType, CTabInfo* tab) {
    CServiceInfo* service = GetServiceInfo(serviceType);
    // The primary and the secondary currency must both agree with their records.
    const bool agree = CostDefsAgree(tab->GetCurrencyType(), tab->GetCurrencyDef(), tab->GetCurrencyItemDef()) &&
                       CostDefsAgree(tab->GetSecondaryCurrencyType(), tab->GetSecondaryCurrencyDef(),
                                     tab->GetSecondaryCurrencyItemDef());
    if (!service || !agree) {
        // The tab belongs to this call from the start, so a refused one is freed here and the
        // caller must not touch it again.
        MemDelete(tab);
        return false;
    }
    service->AddTab(tab);
    return true;
}

bool CVendorInstance::AddItem(const void* itemDef, uint32_t listingValue, const TArray<CostDetails>& costs,
                              uint32_t quantity, const OfferValues& values) {
    // An offer for a tab the service does not have is not one of the
    // current tab's: nothing to show.
    if (!GetServiceInfo(m_currentService))
        return false;
    if (HasTab(m_currentService, m_currentTab))
        m_items.Add(MemNew<CVendorItem>(WldMemCategory(), nullptr, itemDef, listingValue, costs, quantity, values));
    return true;
}

bool CVendorInstance::AddBuybackItem(ItemClient::CItem* item, const TArray<CostDetails>& costs) {
    if (!item || m_currentService != SERVICE_TYPE_BUYBACK)
        return false;
    // Message 993 carries none of these values, so buy-back offers get fixed ones. Value 6 is set
    // because the buy panel requires it, and limit 0 makes GetLimit answer true with 0.
    OfferValues values;
    values.value3 = 0;
    values.value4 = 2;
    values.value5 = 0;
    values.value6 = 1;
    values.limit = 0;
    values.value8 = 2;
    values.value9 = 4;
    // LIMIT_NONE stands in the listing value's place. It is past PURCHASE_FIELD_MAX, so Buy
    // refuses such an offer; it is bought through BuyBack by its item id.
    m_items.Add(MemNew<CVendorItem>(WldMemCategory(), item, item->GetDefRecord(), LIMIT_NONE, costs,
                                    item->GetStackQuantity(), values));
    return true;
}

void CVendorInstance::ClearItems() {
    for (unsigned i = 0; i < m_items.Count(); ++i)
        MemDelete(m_items[i]);
    m_items.Clear();
}

// The pair is checked before anything changes, so a refused one leaves the old tab and its offers
// as they were.
bool CVendorInstance::SetCurrentTab(uint32_t serviceType, unsigned tabIndex) {
    if (!HasTab(serviceType, tabIndex))
        return false;
    // The list holds one tab's offers at a time. It is emptied even when the same tab is named
    // again, so the offers must follow this call.
    ClearItems();
    m_currentService = serviceType;
    m_currentTab = tabIndex;
    return true;
}

bool CVendorInstance::NotifyTabReady(uint32_t serviceType, unsigned tabIndex) {
    // Only the tab set by SetCurrentTab can become ready; listeners then read its offers from the
    // vendor passed to them.
    if (serviceType != m_currentService || tabIndex != m_currentTab)
        return false;
    m_notifier.Notify(&IVendorInstanceNotify::OnTabReady, this);
    return true;
}

void CVendorInstance::OnRequestAnswered(uint32_t requestId, uint8_t result1, uint8_t result2) {
    // Answers to any other request are ignored. The first test keeps an answer naming request 0
    // from passing when nothing is pending.
    if (!m_pendingRequest || requestId != m_pendingRequest)
        return;
    // Freed before the listeners run, so that one of them can send the next request from its
    // callback.
    m_pendingRequest = 0;
    m_notifier.Notify(&IVendorInstanceNotify::OnRequestAnswered, this, result1, result2);
}

// This takes no request id, so it works while a purchase is pending. The current tab stays as it
// is until the server names the new one through SetCurrentTab.
bool CVendorInstance::SelectTab(uint32_t serviceType, unsigned tabIndex) {
    ASSERTMSG(HasTab(serviceType, tabIndex), "tabIndex < serviceInfo->GetTabInfoCount()");
    if (!HasTab(serviceType, tabIndex) || (serviceType == m_currentService && tabIndex == m_currentTab))
        return false;
    return VendSendSelectTab(m_vendorId, serviceType, tabIndex);
}

// The first id is 1. After 0xFFFFFFFF the counter wraps to 0 and is stepped on to 1.
uint32_t CVendorInstance::TakeRequestId() {
    if (m_pendingRequest)
        return 0;
    // The counter never returns to 0 within a session's reach; 0 is kept
    // for "none pending".
    if (++m_requestCounter == 0)
        ++m_requestCounter;
    m_pendingRequest = m_requestCounter;
    return m_pendingRequest;
}

bool CVendorInstance::Buy(const void* itemDef, uint32_t listingValue, uint32_t quantity, uint32_t count) {
    ASSERTMSG(itemDef, "itemDef != NULL");
    if (!itemDef || m_pendingRequest)
        return false;
    // The request carries both as bytes: an offer past that cannot be
    // named to the server, and a cut value would buy another one.
    if (!DATA_CHECK_OK(listingValue <= PURCHASE_FIELD_MAX && quantity <= PURCHASE_FIELD_MAX,
                       "vendor %u: offer %u refused, listing value %u or quantity %u past a byte", m_vendorId,
                       VendRecordId(itemDef), listingValue, quantity))
        return false;
    // The id is taken only after the checks: a refused offer must not leave a request pending that
    // no answer will free. Listing value 256, for instance, would be cut to 0 and is refused
    // above.
    const uint32_t requestId = TakeRequestId();
    return VendSendBuy(m_vendorId, requestId, VendRecordId(itemDef), static_cast<uint8_t>(listingValue),
                       static_cast<uint8_t>(quantity), count);
}

// The item's id alone names the purchase; neither cost nor quantity is sent.
bool CVendorInstance::BuyBack(const ItemClient::CItem* item) {
    ASSERTMSG(item != nullptr, "item != NULL");
    if (!item || m_pendingRequest)
        return false;
    const uint32_t requestId = TakeRequestId();
    return VendSendBuyBack(m_vendorId, requestId, item->GetId());
}

bool CVendorInstance::Sell(const ItemClient::CItem* item) {
    ASSERTMSG(item != nullptr, "item != NULL");
    if (!item || m_pendingRequest)
        return false;
    const uint32_t count = item->GetStackQuantity();
    // The whole stack is sold. The product is formed in 64 bits, since 250 items worth 20,000,000
    // each make 5,000,000,000, past the 4,294,967,295 the message can hold.
    const uint64_t total = uint64_t(count) * ItemConstGetVendorValue(item->GetDef());
    if (!DATA_CHECK_OK(total <= 0xFFFFFFFFu, "vendor %u: sale of item %u refused, total %llu past 32 bits", m_vendorId,
                       item->GetId(), static_cast<unsigned long long>(total)))
        return false;
    const uint32_t requestId = TakeRequestId();
    return VendSendSell(m_vendorId, requestId, item->GetId(), count, static_cast<uint32_t>(total));
}

bool CVendorInstance::SendSellTabRequest() {
    if (m_pendingRequest)
        return false;
    // Numbered like a purchase, so it also blocks buying and selling until it is answered.
    const uint32_t requestId = TakeRequestId();
    return VendSendSellTab(m_vendorId, requestId);
}

// ---- The context ----

CContext::~CContext() { CloseVendor(); }

bool CContext::OpenVendor(uint32_t vendorId) {
    if (m_active)
        return false;
    m_active = MemNew<CVendorInstance>(WldMemCategory(), vendorId);
    return true;
}

void CContext::CloseVendor() {
    CVendorInstance* vendor = m_active;
    if (!vendor)
        return;
    // Cleared before the listeners are told: GetActiveVendor already answers null in their
    // callbacks, and a nested CloseVendor returns at once.
    m_active = nullptr;
    m_notifier.Notify(&IVendorContextNotify::OnVendorClosing, vendor);
    // The vendor had to live through the callbacks that were handed its pointer. Its destructor
    // sends 362, also when the server asked for the close.
    MemDelete(vendor);
}

void CContext::NotifyVendorReady() {
    ASSERTMSG(m_active, "m_activeVendorInstance");
    if (m_active)
        m_notifier.Notify(&IVendorContextNotify::OnVendorReady, m_active);
}

void CContext::RequestClose() {
    if (!m_active)
        return;
    // Sent while the vendor still exists, since CloseVendor deletes it and its id with it.
    VendSendClose(m_active->GetVendorId());
    CloseVendor();
}

}  // namespace VendorClient

void VendCliContextStartup() { CVendorContextSlot::Register(); }
