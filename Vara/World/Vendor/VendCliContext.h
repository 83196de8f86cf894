#pragma once
// The vendor context: the one merchant window the game server has opened
// for the player. The server opens it (998), announces the vendor's
// services (990) and their tabs (991), names the current tab (999), sends
// its offers (992, and 993 for the buy-back service) and the item types the
// vendor takes (994), then says the vendor (995) or the tab (997) is ready;
// 1000 closes it (VendCliMsg.h).
//
// The vendor panels read the open vendor, select tabs and send the
// player's purchases, buy-backs and sales. Each of these is a numbered
// request: while one is unanswered the next is dropped, and the answer
// (1001) naming its number frees the way and is passed to the listeners.
//
//   if (VendorClient::CVendorInstance* vendor = VendorClientContext()->GetActiveVendor())
//       vendor->Buy(offer->GetItemDef(), offer->GetListingValue(), offer->GetQuantity(), 2);
//
// One context per client context thread, in property slot 87
// (VendorClientContext); nothing here takes locks.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Item/ItCliItem.h"

namespace VendorClient {

constexpr uint32_t SERVICE_TYPES = 6;
constexpr uint32_t SERVICE_TYPE_BUYBACK = 1;
constexpr uint32_t SERVICE_TYPE_SELL = 5;  // takes the player's items
constexpr uint32_t SERVICE_TYPE_NONE = SERVICE_TYPES;

constexpr uint32_t CURRENCY_TYPE_NONE = 0;
constexpr uint32_t CURRENCY_TYPE_CURRENCY = 3;  // names a currency definition
constexpr uint32_t CURRENCY_TYPE_ITEM = 7;      // names an item definition
constexpr uint32_t CURRENCY_TYPE_UNSET = 10;    // a cost entry never filled

constexpr uint32_t TAB_NAME_CHARS = 64;
constexpr uint32_t OFFER_COSTS_MAX = 5;
constexpr uint32_t LIMIT_NONE = 0xFFFFFFFF;
// What a purchase carries of the listing value and the quantity.
constexpr uint32_t PURCHASE_FIELD_MAX = 0xFF;

// One cost of an offer or a tab: a currency record for type 3, an item
// record for type 7, neither for the other types.
struct CostDetails {
    uint32_t currencyType = CURRENCY_TYPE_UNSET;
    const void* currencyDef = nullptr;
    const void* itemDef = nullptr;
    uint32_t amount = 0;
};

// Appends an unfilled cost entry and returns it.
CostDetails& CostDetailsAdd(TArray<CostDetails>* costs);

// Whether a type and its definitions agree: the currency record exactly
// for type 3, the item record exactly for type 7.
bool CostDefsAgree(uint32_t currencyType, const void* currencyDef, const void* itemDef);

class CVendorInstance;

// Slot order: vendor ready, vendor closing.
class IVendorContextNotify {
public:
    virtual void OnVendorReady(CVendorInstance* vendor) { (void)vendor; }
    virtual void OnVendorClosing(CVendorInstance* vendor) { (void)vendor; }

protected:
    ~IVendorContextNotify() = default;
};

// Slot order: tab ready, (none), request answered.
class IVendorInstanceNotify {
public:
    virtual void OnTabReady(CVendorInstance* vendor) { (void)vendor; }
    virtual void OnUnused1(CVendorInstance* vendor) { (void)vendor; }
    virtual void OnRequestAnswered(CVendorInstance* vendor, uint8_t result1, uint8_t result2) {
        (void)vendor, (void)result1, (void)result2;
    }

protected:
    ~IVendorInstanceNotify() = default;
};

// One tab of a service: its two currencies and its name.
class CTabInfo {
public:
    struct Currency {
        uint32_t type = CURRENCY_TYPE_NONE;
        const void* currencyDef = nullptr;
        const void* itemDef = nullptr;
    };
    CTabInfo(const Currency& primary, const Currency& secondary, const char16_t* name, uint8_t value);

    uint32_t GetCurrencyType() const { return m_primary.type; }
    const void* GetCurrencyDef() const { return m_primary.currencyDef; }
    // One entry (amount 0) for each currency whose type is neither none nor unset.
    void GetCosts(TArray<CostDetails>* costs) const;
    const void* GetCurrencyItemDef() const { return m_primary.itemDef; }
    uint32_t GetSecondaryCurrencyType() const { return m_secondary.type; }
    const void* GetSecondaryCurrencyDef() const { return m_secondary.currencyDef; }
    const void* GetSecondaryCurrencyItemDef() const { return m_secondary.itemDef; }
    const char16_t* GetName() const { return m_name; }
    uint8_t GetValue() const { return m_value; }

private:
    Currency m_primary;
    Currency m_secondary;
    char16_t m_name[TAB_NAME_CHARS + 1] = {};
    uint8_t m_value = 0;
};

// A service the vendor offers and its tabs in arrival order.
class CServiceInfo {
public:
    explicit CServiceInfo(uint32_t serviceType) : m_serviceType(serviceType) {}
    ~CServiceInfo();
    CServiceInfo(const CServiceInfo&) = delete;
    CServiceInfo& operator=(const CServiceInfo&) = delete;

    uint32_t GetServiceType() const { return m_serviceType; }
    unsigned GetTabInfoCount() const { return m_tabs.Count(); }
    const CTabInfo* GetTabInfo(unsigned index) const { return index < m_tabs.Count() ? m_tabs[index] : nullptr; }
    void AddTab(CTabInfo* tab) { m_tabs.Add(tab); }

private:
    uint32_t m_serviceType;
    TArray<CTabInfo*> m_tabs{64};
};

// What message 992 carries of an offer beside its definition, listing
// value, costs and quantity; kept for the panels.
struct OfferValues {
    uint32_t value3 = 0;
    uint8_t value4 = 0;
    uint32_t value5 = 0;
    uint8_t value6 = 0;  // the buy panel buys only an offer whose value 6 is set
    uint32_t limit = LIMIT_NONE;
    uint8_t value8 = 0;
    uint8_t value9 = 0;
};

// One offer of the current tab. A buy-back offer watches its item and
// forgets it when the item goes.
class CVendorItem final : public ItemClient::IItemNotify {
public:
    CVendorItem(ItemClient::CItem* item, const void* itemDef, uint32_t listingValue, const TArray<CostDetails>& costs,
                uint32_t quantity, const OfferValues& values);
    ~CVendorItem();
    CVendorItem(const CVendorItem&) = delete;
    CVendorItem& operator=(const CVendorItem&) = delete;

    uint8_t GetValue4() const { return m_values.value4; }
    uint32_t GetValue3() const { return m_values.value3; }
    // Null past the costs.
    const CostDetails* GetCost(unsigned currencyIndex) const;
    unsigned GetCostCount() const { return m_costDetails.Count(); }
    ItemClient::CItem* GetItem() const { return m_item; }
    const void* GetItemDef() const { return m_itemDef; }
    uint32_t GetListingValue() const { return m_listingValue; }
    uint32_t GetQuantity() const { return m_quantity; }
    uint8_t GetValue8() const { return m_values.value8; }
    uint8_t GetValue9() const { return m_values.value9; }
    uint32_t GetValue5() const { return m_values.value5; }
    // True (and the limit) unless the offer has none.
    bool GetLimit(uint32_t* limit) const;
    uint8_t GetValue6() const { return m_values.value6; }

private:
    void OnItemDestroyed(ItemClient::CItem* item) override;

    TArray<CostDetails> m_costDetails{16};
    ItemClient::CItem* m_item;
    const void* m_itemDef;
    uint32_t m_listingValue;
    uint32_t m_quantity;
    OfferValues m_values;
};

class CVendorInstance {
public:
    explicit CVendorInstance(uint32_t vendorId) : m_vendorId(vendorId) {}
    // Tells the server the window is gone (362) and frees everything.
    ~CVendorInstance();
    CVendorInstance(const CVendorInstance&) = delete;
    CVendorInstance& operator=(const CVendorInstance&) = delete;

    uint32_t GetCurrentServiceType() const { return m_currentService; }
    unsigned GetCurrentTabIndex() const { return m_currentTab; }
    uint32_t GetVendorId() const { return m_vendorId; }
    unsigned GetItemCount() const { return m_items.Count(); }
    CVendorItem* GetItem(unsigned index) const { return index < m_items.Count() ? m_items[index] : nullptr; }
    unsigned GetAcceptedCount() const { return m_accepted.Count(); }
    uint32_t GetAccepted(unsigned index) const { return index < m_accepted.Count() ? m_accepted[index] : 0; }
    CVendorItem* FindItemByItem(const ItemClient::CItem* item) const;
    CVendorItem* FindItem(const void* itemDef, uint32_t quantity) const;
    // Null for a service the vendor does not offer or a type past the last.
    CServiceInfo* GetServiceInfo(uint32_t serviceType) const;
    bool CanSell(const ItemClient::CItem* item) const;
    uint32_t GetPendingRequestId() const { return m_pendingRequest; }

    // ---- What the server's messages do; each answers whether it took the
    // values (false: they break the server's order, nothing changed) ----
    bool CreateServiceInfo(uint32_t serviceType);
    bool AddTab(uint32_t serviceType, CTabInfo* tab);  // owns the tab whatever it answers
    bool AddItem(const void* itemDef, uint32_t listingValue, const TArray<CostDetails>& costs, uint32_t quantity,
                 const OfferValues& values);
    bool AddBuybackItem(ItemClient::CItem* item, const TArray<CostDetails>& costs);
    void AddAcceptedItem(uint32_t itemType) { m_accepted.Add(itemType); }
    bool SetCurrentTab(uint32_t serviceType, unsigned tabIndex);
    bool NotifyTabReady(uint32_t serviceType, unsigned tabIndex);
    void OnRequestAnswered(uint32_t requestId, uint8_t result1, uint8_t result2);
    void ClearItems();

    // ---- The panels' requests; false when nothing was sent ----
    // 361 unless the pair is the current one; the tab changes with 999.
    bool SelectTab(uint32_t serviceType, unsigned tabIndex);
    // Each of these waits for no answer: while one is pending they drop.
    bool Buy(const void* itemDef, uint32_t listingValue, uint32_t quantity, uint32_t count);
    bool BuyBack(const ItemClient::CItem* item);
    bool Sell(const ItemClient::CItem* item);
    bool SendSellTabRequest();

    void AddNotify(IVendorInstanceNotify* notify) { m_notifier.Add(notify); }
    void RemoveNotify(IVendorInstanceNotify* notify) { m_notifier.Remove(notify); }
    bool IsRegistered(const IVendorInstanceNotify* notify) const { return m_notifier.IsRegistered(notify); }

private:
    // The next request id when none is pending; 0 when one is.
    uint32_t TakeRequestId();
    bool HasTab(uint32_t serviceType, unsigned tabIndex) const;

    TWorldListeners<IVendorInstanceNotify> m_notifier;
    uint32_t m_vendorId;
    uint32_t m_currentService = SERVICE_TYPE_NONE;
    unsigned m_currentTab = 0;
    CServiceInfo* m_services[SERVICE_TYPES] = {};
    TArray<CVendorItem*> m_items{64};
    TArray<uint32_t> m_accepted{64};
    uint32_t m_pendingRequest = 0;
    uint32_t m_requestCounter = 0;
};

class CContext {
public:
    CContext() = default;
    // Closes an open vendor first (its listeners hear it go).
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // False (nothing changed) while a vendor is open.
    bool OpenVendor(uint32_t vendorId);
    void CloseVendor();
    void NotifyVendorReady();
    // Tells the server, then closes: the vendor's own going tells it again,
    // so the server sees 362 twice, as it always has.
    void RequestClose();
    CVendorInstance* GetActiveVendor() const { return m_active; }
    // The open vendor when its id is the message's; else null.
    CVendorInstance* GetVendor(uint32_t vendorId) const {
        return m_active && m_active->GetVendorId() == vendorId ? m_active : nullptr;
    }

    void AddNotify(IVendorContextNotify* notify) { m_notifier.Add(notify); }
    void RemoveNotify(IVendorContextNotify* notify) { m_notifier.Remove(notify); }

private:
    CVendorInstance* m_active = nullptr;
    TWorldListeners<IVendorContextNotify> m_notifier;
};

}  // namespace VendorClient

constexpr unsigned PROP_SLOT_VENDOR_CLIENT = 87;
using CVendorContextSlot = TWorldContextSlot<VendorClient::CContext, PROP_SLOT_VENDOR_CLIENT>;

inline VendorClient::CContext* VendorClientContext() { return CVendorContextSlot::Get(); }
void VendCliContextStartup();
