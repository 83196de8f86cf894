// vl2-charplay's vendor steps and the printer of the vendor context.

#include "tools/CharPlay/CharPlayVendor.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Vendor/VendCliContext.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace VendorClient;

__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("vendor", format, args);
    va_end(args);
}

uint32_t DefId(const void* record) {
    uint32_t id = 0;
    if (record)
        std::memcpy(&id, static_cast<const uint8_t*>(record) + ContentSchema::RECORD_DATA_ID, sizeof id);
    return id;
}

class CVendorPrinter final : public IVendorContextNotify, public IVendorInstanceNotify {
public:
    void OnVendorReady(CVendorInstance* vendor) override {
        Print("vendor %u ready", vendor->GetVendorId());
        for (uint32_t type = 0; type < SERVICE_TYPES; ++type)
            if (const CServiceInfo* service = vendor->GetServiceInfo(type))
                for (unsigned t = 0; t < service->GetTabInfoCount(); ++t) {
                    const CTabInfo* tab = service->GetTabInfo(t);
                    char name[TAB_NAME_CHARS + 1] = {};
                    for (unsigned i = 0; i < TAB_NAME_CHARS && tab->GetName()[i]; ++i)
                        name[i] = tab->GetName()[i] < 128 ? static_cast<char>(tab->GetName()[i]) : '?';
                    Print("service %u tab %u \"%s\" currency type %u", type, t, name, tab->GetCurrencyType());
                }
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
            const CVendorItem* offer = vendor->GetItem(i);
            const CostDetails* cost = offer->GetCostCount() ? offer->GetCost(0) : nullptr;
            Print("offer %u: item definition %u x%u%s%u, costs %u (first %u of type %u)", i, DefId(offer->GetItemDef()),
                  offer->GetQuantity(), offer->GetItem() ? ", item " : ", listing ",
                  offer->GetItem() ? offer->GetItem()->GetId() : offer->GetListingValue(), offer->GetCostCount(),
                  cost ? cost->amount : 0, cost ? cost->currencyType : 0);
        }
    }
    void OnRequestAnswered(CVendorInstance* vendor, uint8_t a, uint8_t b) override {
        Print("vendor %u answered %u %u", vendor->GetVendorId(), a, b);
    }
    bool m_watching = false;
};

CVendorPrinter s_printer;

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

bool CharPlayVendorCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    Watch();
    CVendorInstance* vendor = VendorClientContext() ? VendorClientContext()->GetActiveVendor() : nullptr;
    if (name == "vendor-buy" && n.size() == 2) {
        const CVendorItem* offer = vendor ? vendor->GetItem(n[0]) : nullptr;
        *ok = offer && vendor->Buy(offer->GetItemDef(), offer->GetListingValue(), offer->GetQuantity(), n[1]);
        Print("buy offer %u x%u: %s", n[0], n[1], *ok ? "sent" : "not sent");
    } else if (name == "vendor-buyback" && n.size() == 1) {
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
    } else {
        return false;
    }
    return true;
}

void CharPlayVendorStop() {
    if (!s_printer.m_watching)
        return;
    VendorClientContext()->CloseVendor();
    VendorClientContext()->RemoveNotify(&s_printer);
    s_printer.m_watching = false;
}
