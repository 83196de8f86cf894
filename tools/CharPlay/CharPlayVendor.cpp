// vl2-charplay's vendor and item steps and the printers of the vendor and
// item contexts.

#include "tools/CharPlay/CharPlayVendor.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <vector>

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Vendor/VendCliContext.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace VendorClient;

// Puts a line in the transcript under the "vendor" tag. The format attribute names argument 1 as
// the format and 2 as the first value, so the compiler checks each call's values against its
// format string.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("vendor", format, args);
    va_end(args);
}

// The same for the "item" tag, kept apart so that item lines can be told from vendor lines in one
// transcript.
__attribute__((format(printf, 1, 2))) void ItemPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("item", format, args);
    va_end(args);
}

// Reads the data id at its fixed byte offset in an untyped content record. memcpy avoids any
// demand on the record's alignment. A null record gives 0, so callers may pass whatever the item
// or offer returns.
uint32_t DefId(const void* record) {
    uint32_t id = 0;
    if (record)
        std::memcpy(&id, static_cast<const uint8_t*>(record) + ContentSchema::RECORD_DATA_ID, sizeof id);
    return id;
}

// One object listens at two levels: Watch registers it with the vendor context, and OnVendorReady
// adds it to each vendor instance until OnVendorClosing takes it off again.
class CVendorPrinter final : public IVendorContextNotify, public IVendorInstanceNotify {
public:
    void OnVendorReady(CVendorInstance* vendor) override {
        Print("vendor %u ready", vendor->GetVendorId());
        for (uint32_t type = 0; type < SERVICE_TYPES; ++type)
            if (const CServiceInfo* service = vendor->GetServiceInfo(type))
                for (unsigned t = 0; t < service->GetTabInfoCount(); ++t) {
                    const CTabInfo* tab = service->GetTabInfo(t);
                    // Zero-filled with one byte more than the loop can write, so the name ends in
                    // a null even when it fills all TAB_NAME_CHARS. A character of 128 or above
                    // becomes '?': code 233 prints as '?', while 65 prints as 'A'.
                    char name[TAB_NAME_CHARS + 1] = {};
                    for (unsigned i = 0; i < TAB_NAME_CHARS && tab->GetName()[i]; ++i)
                        name[i] = tab->GetName()[i] < 128 ? static_cast<char>(tab->GetName()[i]) : '?';
                    Print("service %u tab %u \"%s\" currency type %u", type, t, name, tab->GetCurrencyType());
                }
        // Guards against a second registration should the same vendor be reported ready again.
        if (!vendor->IsRegistered(this))
            vendor->AddNotify(this);
    }
    void OnVendorClosing(CVendorInstance* vendor) override {
        Print("vendor %u closing", vendor->GetVendorId());
        if (vendor->IsRegistered(this))
            vendor->RemoveNotify(this);
    }
    void OnTabReady(CVendorInstance* vendor) override {
        Print("tab %u/%u ready with %u offers", vendor->GetCurrentServiceType(), vendor->GetCurrentTabIndex(),
              vendor->GetItemCount());
        for (unsigned i = 0; i < vendor->GetItemCount(); ++i) {
            // The index printed here is the one vendor-buy and vendor-buyback take, as both look
            // their offer up with the same GetItem call.
            const CVendorItem* offer = vendor->GetItem(i);
            // Only the first cost is printed in detail. An offer without costs leaves this null
            // and prints as amount 0 of type 0.
            const CostDetails* cost = offer->GetCostCount() ? offer->GetCost(0) : nullptr;
            // An offer that carries a real item shows that item's id; one without shows its
            // listing value instead.
            Print("offer %u: item definition %u x%u%s%u, costs %u (first %u of type %u)", i, DefId(offer->GetItemDef()),
                  offer->GetQuantity(), offer->GetItem() ? ", item " : ", listing ",
                  offer->GetItem() ? offer->GetItem()->GetId() : offer->GetListingValue(), offer->GetCostCount(),
                  cost ? cost->amount : 0, cost ? cost->currencyType : 0);
        }
    }
    void OnRequestAnswered(CVendorInstance* vendor, uint8_t a, uint8_t b) override {
        Print("vendor %u answered %u %u", vendor->GetVendorId(), a, b);
    }
    // Covers the registration with the context only; those with vendor instances are checked
    // through IsRegistered.
    bool m_watching = false;
};

CVendorPrinter s_printer;

// What the item context tells of the world's items.
class CItemPrinter final : public ItemClient::IContextNotify {
public:
    void OnItemAgentAdded(ItemClient::CItem* item) override {
        ItemPrint("item %u (definition %u x%u) lies in the world as agent %u", item->GetId(),
                  DefId(item->GetDefRecord()), item->GetStackQuantity(),
                  item->GetItemAgent() ? item->GetItemAgent()->GetAgent()->GetAgentId() : 0u);
    }
    void OnItemDestroyed(ItemClient::CItem* item) override { ItemPrint("item %u destroyed", item->GetId()); }
    bool m_watching = false;
};

CItemPrinter s_items;
// The bodies of the agents lying in the world: still, of their radius.
chartest::CStillBodyMaker s_bodies;

// Every item the context holds, by id: its definition, quantity and place.
void PrintItems() {
    // Collected and sorted by id first, so the listing does not depend on the order in which the
    // context walks its items.
    std::vector<ItemClient::CItem*> items;
    ItemClient::ItemClientContext()->ForEachItem([&items](ItemClient::CItem* item) { items.push_back(item); });
    std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->GetId() < b->GetId(); });
    for (ItemClient::CItem* item : items) {
        // Filled in by GetLocationInventory alone, which is not asked for an item with an agent;
        // such an item therefore prints slot 0.
        uint32_t slot = 0;
        const char* where = "nowhere";
        if (item->GetItemAgent())
            where = "in the world";
        else if (item->GetLocationInventory(&slot))
            where = "in an inventory";
        ItemPrint("item %u: definition %u x%u, %s (location %u slot %u)", item->GetId(), DefId(item->GetDefRecord()),
                  item->GetStackQuantity(), where, item->GetLocationType(), slot);
    }
}

// The controlled character's move of part of a stack: n = character, item,
// quantity, destination type and slot.
bool SplitStack(const std::vector<uint32_t>& n) {
    // An unknown character leaves the inventory null, and the chain below stops at the first check
    // that fails. A move is requested only for an item that this character's inventory holds. The
    // caller has made sure that n has five entries.
    CharClient::CCharacter* character = CharClientContext()->CharacterGet(n[0]);
    CharClient::CInventory* inventory = character ? character->GetInventory() : nullptr;
    ItemClient::CItem* item = ItemClient::ItemClientContext()->GetItem(n[1]);
    return inventory && item && inventory->ContainsItem(item) && inventory->RequestMoveItem(item, n[2], n[3], n[4]);
}

// Run at the start of each step, since the vendor context may not exist yet at the first ones.
// Until it does nothing is registered and the flag stays false; afterwards the flag keeps the
// registration single.
void Watch() {
    if (s_printer.m_watching || !VendorClientContext())
        return;
    s_printer.m_watching = true;
    VendorClientContext()->AddNotify(&s_printer);
}

}  // namespace

void CharPlayVendorStartup() {
    ItemCliContextStartup();
    VendCliContextStartup();
}

// A step matches only when both its name and its number of arguments fit; otherwise the result is
// false, with *ok left true. For requests, *ok says whether the request went out, not whether it
// was granted.
bool CharPlayVendorCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    Watch();
    CVendorInstance* vendor = VendorClientContext() ? VendorClientContext()->GetActiveVendor() : nullptr;
    if (name == "vendor-buy" && n.size() == 2) {
        // For "vendor-buy 2 5" this is offer 2, bought 5 times; the offer's own quantity is passed
        // to Buy separately. Without an active vendor the offer is null and nothing is sent.
        const CVendorItem* offer = vendor ? vendor->GetItem(n[0]) : nullptr;
        *ok = offer && vendor->Buy(offer->GetItemDef(), offer->GetListingValue(), offer->GetQuantity(), n[1]);
        Print("buy offer %u x%u: %s", n[0], n[1], *ok ? "sent" : "not sent");
    } else if (name == "vendor-buyback" && n.size() == 1) {
        // Only an offer with a real item can be bought back; a plain listing ends as "not sent".
        const CVendorItem* offer = vendor ? vendor->GetItem(n[0]) : nullptr;
        *ok = offer && offer->GetItem() && vendor->BuyBack(offer->GetItem());
        Print("buy back offer %u: %s", n[0], *ok ? "sent" : "not sent");
    } else if (name == "vendor-select" && n.size() == 2) {
        // A tab the vendor does not have is the script's mistake, not a request.
        const CServiceInfo* service = vendor ? vendor->GetServiceInfo(n[0]) : nullptr;
        *ok = service && n[1] < service->GetTabInfoCount() && vendor->SelectTab(n[0], n[1]);
        Print("select tab %u/%u: %s", n[0], n[1], *ok ? "sent" : "not sent");
    } else if (name == "vendor-close" && n.empty()) {
        *ok = vendor != nullptr;
        Print("close");
        VendorClientContext()->RequestClose();
    } else if (name == "vendor-watch" && n.empty()) {
        *ok = s_printer.m_watching;
    } else if (name == "item-context" && n.empty()) {
        // The world's items become the inventory's, in place of the tool's
        // own item store.
        ItemCliInstallForInventory();
        // A collider maker set by someone else is kept; the tool's own fills the place only when
        // it is empty.
        if (!AgentGetColliderMaker())
            AgentSetColliderMaker(&s_bodies);
        // The step may be repeated in a script, but the printer is registered once.
        if (!s_items.m_watching) {
            ItemClient::ItemClientContext()->RegisterNotify(&s_items);
            s_items.m_watching = true;
        }
    } else if (name == "items" && n.empty()) {
        PrintItems();
    } else if (name == "item-split" && n.size() == 5) {
        *ok = SplitStack(n);
        ItemPrint("split %u of item %u to %u/%u: %s", n[2], n[1], n[3], n[4], *ok ? "sent" : "not sent");
    } else {
        return false;
    }
    return true;
}

void CharPlayVendorStop() {
    // The item part comes first and has its own flag, because item-context may have run without a
    // vendor context ever being watched; the return further down would otherwise skip it.
    if (s_items.m_watching) {
        ItemClient::ItemClientContext()->UnregisterNotify(&s_items);
        s_items.m_watching = false;
        // Taken back only while it is still the tool's own, matching the condition under which
        // item-context set it.
        if (AgentGetColliderMaker() == &s_bodies)
            AgentSetColliderMaker(nullptr);
    }
    if (!s_printer.m_watching)
        return;
    // Closed while the printer is still registered with the context, so that a closing notice can
    // still be printed.
    VendorClientContext()->CloseVendor();
    VendorClientContext()->RemoveNotify(&s_printer);
    s_printer.m_watching = false;
}
