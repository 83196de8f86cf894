// Arbitrary runs of vendor messages (990-1001) through the world
// dispatcher, with content that has a currency and two item definitions and
// an item context holding two stacks, so that tabs, offers and buy-back
// offers resolve what they name. After each run the open vendor is checked
// (its current tab exists, every offer's costs are readable, the sell test
// answers), its offers are bought or bought back and the pending answer
// arrives; then the vendor closes and nothing stays behind.

#include <cstdint>
#include <cstdlib>

#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Vendor/VendCliContext.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

using namespace VendorClient;

constexpr uint32_t PACK_FILE_ID = 7400;
constexpr uint32_t CURRENCY = 5;
// MakeItems computes these ids as ITEM_A + item - 1 (item 1 gives 20, item 2 gives 21), so ITEM_B
// has to stay ITEM_A + 1.
constexpr uint32_t ITEM_A = 20, ITEM_B = 21;
constexpr uint32_t VENDOR = 3;

WldFuzz::CFamily s_family;

// Builds the pack in memory, stores it in the default archive under PACK_FILE_ID, then loads it by
// path as common content. A failed build or load aborts, so no run goes on without the
// definitions.
void WriteContent() {
    using namespace ContentSchema;
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(12);
    pack.SetStandardTypeInfo(25);
    const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.AddBytes(8);
    (void)pack.AddStandardRecord(12, global, nullptr, 0, CURRENCY, u"Coin", nullptr, RECORD_HEADER_BYTES);
    for (uint32_t id : {ITEM_A, ITEM_B}) {
        // This is a byte offset into the pack, not a pointer, so it still holds after AddBytes
        // below makes the pack grow.
        const uint32_t at =
            pack.RecordOffset(pack.AddStandardRecord(25, global, nullptr, 0, id, u"Item", nullptr, ITEM_RECORD_BYTES));
        // The two definitions differ only in id and in this type, 3 for ITEM_A and 16 for ITEM_B;
        // each gets a type data block of its own.
        pack.SetU32(at + ITEM_TYPE, id == ITEM_A ? 3 : 16);
        pack.SetU32(at + ITEM_FIXED_VALUE, 7);
        pack.SetLocalSlot(at + ITEM_TYPE_DATA, pack.AddBytes(CONSUMABLE_DATA_BYTES));
    }
    TArray<uint8_t> bytes;
    IFileSystem* archive = FileGetDefaultArchive();
    if (!archive || !pack.Write(&bytes, 0, nullptr))
        std::abort();
    archive->Write(PACK_FILE_ID, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    // Flushed before the load below, which finds the pack by its path in the archive.
    archive->Flush();
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(PACK_FILE_ID, 0, name);
    const char16_t* names[] = {name};
    if (!ContentContext()->LoadCommonFrom(1, names, 0, nullptr))
        std::abort();
}

// Two stacks (items 1 and 2) in the player's bags, made by the item
// messages as the server would.
void MakeItems() {
    TArray<uint8_t> record;
    for (uint8_t item : {1, 2}) {
        // The first two bytes are the message id, low byte first: 0x02D1 is 721, the definition it
        // is unpacked with. The item's id and its definition's id follow, so item 1 is made from
        // 20 and item 2 from 21.
        const uint8_t packed[] = {0xD1, 0x02, item, static_cast<uint8_t>(ITEM_A + item - 1), 0, 4, 0};
        const void* unpacked = MsgUnpackFromBuffer(&record, WldMsgGetDef(721), sizeof packed, packed);
        if (!unpacked || !WldMsgDispatch(unpacked))
            std::abort();
        ItemClient::CItem* made = ItemClient::ItemClientContext()->GetItem(item);
        if (!made)
            std::abort();
        made->SetLocation(CharClient::ConstItem::LOCATION_INVENTORY, nullptr, 0);
    }
}

// Checks the vendor's state first and only then buys, because the purchases go through the same
// vendor and may change it.
void CheckVendor(CVendorInstance* vendor) {
    const uint32_t service = vendor->GetCurrentServiceType();
    if (service > SERVICE_TYPE_NONE)
        std::abort();
    // A current service needs its info and at least one tab: with no tabs, index 0 already fails
    // against a count of 0.
    if (service != SERVICE_TYPE_NONE &&
        (!vendor->GetServiceInfo(service) || vendor->GetCurrentTabIndex() >= vendor->GetServiceInfo(service)->GetTabInfoCount()))
        std::abort();
    for (uint32_t type = 0; type < SERVICE_TYPES; ++type)
        if (const CServiceInfo* info = vendor->GetServiceInfo(type)) {
            TArray<CostDetails> costs;
            for (unsigned t = 0; t < info->GetTabInfoCount(); ++t)
                info->GetTabInfo(t)->GetCosts(&costs);
            for (const CostDetails& cost : costs)
                if (!CostDefsAgree(cost.currencyType, cost.currencyDef, cost.itemDef))
                    std::abort();
        }
    // Either answer is accepted; the call only has to get through with whatever the run left in
    // the vendor.
    for (uint8_t id : {1, 2})
        (void)vendor->CanSell(ItemClient::ItemClientContext()->GetItem(id));
    // The count and the offer are fetched again on each pass, so a purchase that changes the list
    // leaves no old pointer or bound in use.
    for (unsigned i = 0; i < vendor->GetItemCount(); ++i) {
        const CVendorItem* offer = vendor->GetItem(i);
        // A buy-back cost names a currency record only (one of type 7 has no record).
        for (unsigned c = 0; c < offer->GetCostCount(); ++c) {
            const CostDetails* cost = offer->GetCost(c);
            // A record is allowed only under its own cost type. The types differ when the record
            // is absent: a currency cost without one aborts, an item cost without one passes.
            if ((cost->currencyDef && cost->currencyType != CURRENCY_TYPE_CURRENCY) ||
                (cost->itemDef && cost->currencyType != CURRENCY_TYPE_ITEM) ||
                (cost->currencyType == CURRENCY_TYPE_CURRENCY && !cost->currencyDef))
                std::abort();
        }
        // An offer that carries an item is a buy-back of that item; one without is bought by its
        // definition and listed value.
        if (offer->GetItem())
            vendor->BuyBack(offer->GetItem());
        else
            vendor->Buy(offer->GetItemDef(), offer->GetListingValue(), offer->GetQuantity(), 1);
        // Answers whatever request is pending, and the pending id has to be 0 again before the
        // next offer is tried. If the purchase sent nothing, this delivers an answer for id 0,
        // which has to be harmless too.
        vendor->OnRequestAnswered(vendor->GetPendingRequestId(), 0, 0);
        if (vendor->GetPendingRequestId())
            std::abort();
    }
}

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    // In the tab messages a 3 stands before the currency's id and a 7 before an item's. The name
    // is UTF-16 with a zero unit at its end, so 'W' takes the last four bytes.
    const FuzzBytes tab = {VENDOR, 0, 1, 3, CURRENCY, 0, 0, 9, 'W', 0, 0, 0};
    // Sends every message of the family at least once. Services 0 and 1 are sent by 990 before the
    // 991 messages that add tabs to them, and 999 and 997 come again for service 1 after service
    // 0.
    seeds.Add(WldFuzz::Concat({Step(f.Selector(998), {VENDOR}), Step(f.Selector(990), {VENDOR, 0}),
                               Step(f.Selector(990), {VENDOR, 1}), Step(f.Selector(991), tab),
                               Step(f.Selector(991), {VENDOR, 0, 1, 7, ITEM_B, 0, 0, 2, 'A', 0, 0, 0}),
                               Step(f.Selector(991), {VENDOR, 1, 0, 0, 0, 0, 0, 0, 'B', 0, 0, 0}),
                               Step(f.Selector(999), {VENDOR, 0, 0}),
                               Step(f.Selector(992), {VENDOR, ITEM_A, 2, 1, 3, CURRENCY, 40, 5, 30, 4, 50, 1, 0x7F, 8, 9}),
                               Step(f.Selector(994), {VENDOR, 3}), Step(f.Selector(995), {VENDOR}),
                               Step(f.Selector(997), {VENDOR, 0, 0}), Step(f.Selector(999), {VENDOR, 1, 0}),
                               Step(f.Selector(993), {VENDOR, 1, 36, 3, CURRENCY}), Step(f.Selector(997), {VENDOR, 1, 0}),
                               Step(f.Selector(1001), {VENDOR, 1, 0, 0}), Step(f.Selector(996), {1, 2}),
                               Step(f.Selector(1000), {VENDOR})}));
    // The same opening for service 5, whose tab has an empty name (two zero bytes, so 10 bytes in
    // place of 12). It sends no offers and leaves out 1000, so the run's own CloseVendor has to do
    // the closing.
    seeds.Add(WldFuzz::Concat({Step(f.Selector(998), {VENDOR}), Step(f.Selector(990), {VENDOR, 5}),
                               Step(f.Selector(991), {VENDOR, 5, 0, 0, 0, 0, 0, 0, 0, 0}),
                               Step(f.Selector(999), {VENDOR, 5, 0}), Step(f.Selector(994), {VENDOR, 16}),
                               Step(f.Selector(995), {VENDOR})}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, 990, 1001);
    WriteContent();
    // Needs the content already loaded, since the items name definitions 20 and 21. They are made
    // once here and serve every run.
    MakeItems();
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WldFuzz::RunFamily(s_family, data, size);
    CContext* context = VendorClientContext();
    // Many inputs open no vendor or close it again; they skip the check but still go through the
    // close below.
    if (CVendorInstance* vendor = context->GetActiveVendor())
        CheckVendor(vendor);
    context->CloseVendor();
    if (context->GetActiveVendor())
        std::abort();
    // The items outlive the run, so a listener left on one would still be there in the next, after
    // its vendor had closed.
    for (uint8_t id : {1, 2})
        if (ItemClient::ItemClientContext()->GetItem(id)->HasListeners())
            std::abort();
    return 0;
}
