// The vendor context through its server messages: opening, services, tabs
// and offers in the server's order up to ready and close; messages that
// break that order are dropped with the vendor as it was; which items the
// vendor takes; buy-back offers that outlive their item.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Vendor/VendCliContext.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"
#include "tests/Vara/World/Vendor/VendTestSupport.h"

namespace {

using namespace VendTest;
using VendorClient::CVendorInstance;

// Writes each notice as a line of text, so a test can compare both content and order. The fixture
// registers it with the context, and it joins a vendor's own list when that vendor gets ready.
// What a vendor reports to its own listeners before then leaves no line.
class CVendorRecorder : public VendorClient::IVendorContextNotify,
                        public VendorClient::IVendorInstanceNotify,
                        public CTestLines {
public:
    void OnVendorReady(CVendorInstance* vendor) override {
        lines.push_back("ready " + std::to_string(vendor->GetVendorId()));
        // Guards against joining twice, which could record later notices double, if the same
        // vendor is announced ready again.
        if (!vendor->IsRegistered(this))
            vendor->AddNotify(this);
    }
    void OnVendorClosing(CVendorInstance* vendor) override {
        lines.push_back("closing " + std::to_string(vendor->GetVendorId()));
        // A vendor can close before it was ever ready; the recorder then never joined its list and
        // has nothing to leave.
        if (vendor->IsRegistered(this))
            vendor->RemoveNotify(this);
    }
    // The offer count is taken at the moment of the notice, so "tab 0/0 offers 2" also shows that
    // the offers were in place before the tab was reported.
    void OnTabReady(CVendorInstance* vendor) override {
        lines.push_back("tab " + std::to_string(vendor->GetCurrentServiceType()) + "/" +
                        std::to_string(vendor->GetCurrentTabIndex()) + " offers " +
                        std::to_string(vendor->GetItemCount()));
    }
    void OnRequestAnswered(CVendorInstance*, uint8_t a, uint8_t b) override {
        lines.push_back("answered " + std::to_string(a) + " " + std::to_string(b));
    }
};

// Feeds server messages as bytes and looks at the active vendor and the recorded lines afterwards.
// Definitions come from a content pack built for each test, which is what lets a test name items
// and currencies that exist, and others that do not.
class VendCliContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        // The agent system is started up before the world context and started after it; TearDown
        // stops it before the context goes.
        chartest::AgentsStartup();
        WorldContextTest::SetUp();
        chartest::AgentsStart();
        // The pack must be filled and written before Load, since the vendor tests' definitions are
        // read from it.
        CContentPackBuilder pack(0);
        VendTest::Add(pack, pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET));
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        Vendors()->AddNotify(&m_recorder);
    }
    void TearDown() override {
        // Closed while the recorder is still registered, so it can leave the vendor's list before
        // it leaves the context's.
        Vendors()->CloseVendor();
        Vendors()->RemoveNotify(&m_recorder);
        m_log.Take();
        chartest::RemoveAll();
        chartest::Collect();
        chartest::AgentsStop();
        WorldContextTest::TearDown();
    }
    static VendorClient::CContext* Vendors() { return VendorClientContext(); }
    // The active vendor, or null when none is open. Tests ask again after a close instead of
    // keeping the old pointer.
    static CVendorInstance* Open() { return Vendors()->GetActiveVendor(); }

    // A stack of the definition in the player's bags.
    ItemClient::CItem* MakeStack(uint32_t itemId, uint32_t defId, uint32_t quantity,
                                 uint32_t location = CharClient::ConstItem::LOCATION_INVENTORY) {
        // Message 721 creates the item. The location is then set directly on the client item, with
        // no message, so a test can place a stack outside the bags.
        EXPECT_TRUE(Feed(MsgPeerWriter(721).Packed(itemId).Packed(defId).Byte(0).Packed(quantity).Byte(0).Bytes()));
        ItemClient::CItem* item = ItemClient::ItemClientContext()->GetItem(itemId);
        EXPECT_NE(item, nullptr) << itemId;
        // EXPECT_NE does not stop the function, so a missing item must not be touched here. It is
        // returned as null, and the tests assert on it.
        if (item)
            item->SetLocation(location, nullptr, 0);
        return item;
    }

    // A vendor with a buy service of two tabs, a buy-back service of one and
    // a sell service of one; no tab selected.
    void OpenWithServices() {
        // The messages are joined and fed as one stream. Their order matters: the vendor opens
        // first, and each service is announced before its tabs, because a tab of an unannounced
        // service is dropped.
        ASSERT_TRUE(Feed(Vendor(998) + Service(0) + Service(1) + Service(5) + Tab(0, u"Weapons", 3, CURRENCY) +
                         Tab(0, u"Armour") + Tab(1, u"Buy back", 3, CURRENCY) + Tab(5, u"Sell")));
        ASSERT_NE(Open(), nullptr);
    }

    // Take returns the lines so far and empties the list, so each check sees only what happened
    // since the one before.
    CVendorRecorder m_recorder;
};

TEST_F(VendCliContextTest, AVendorOpensWithTabsAndOffersGetsReadyChangesTabAndCloses) {
    OpenWithServices();
    CVendorInstance* vendor = Open();
    EXPECT_EQ(vendor->GetVendorId(), VENDOR);
    // Announcing tabs selects none of them. The tab index is 0 here as it is for a selected first
    // tab, so only the service type tells the two states apart.
    EXPECT_EQ(vendor->GetCurrentServiceType(), VendorClient::SERVICE_TYPE_NONE);
    EXPECT_EQ(vendor->GetCurrentTabIndex(), 0u);
    ASSERT_NE(vendor->GetServiceInfo(0), nullptr);
    // Services 0, 1 and 5 were announced; asking for any other type gives null, not an empty
    // service.
    EXPECT_EQ(vendor->GetServiceInfo(2), nullptr);
    ASSERT_EQ(vendor->GetServiceInfo(0)->GetTabInfoCount(), 2u);
    const VendorClient::CTabInfo* weapons = vendor->GetServiceInfo(0)->GetTabInfo(0);
    EXPECT_EQ(std::u16string(weapons->GetName()), u"Weapons");
    EXPECT_EQ(weapons->GetValue(), 9);
    EXPECT_EQ(weapons->GetCurrencyType(), 3u);
    EXPECT_NE(weapons->GetCurrencyDef(), nullptr);
    TArray<VendorClient::CostDetails> costs;
    weapons->GetCosts(&costs);
    ASSERT_EQ(costs.Count(), 1u);  // the secondary currency is none
    EXPECT_EQ(costs[0].currencyDef, weapons->GetCurrencyDef());
    vendor->GetServiceInfo(0)->GetTabInfo(1)->GetCosts(&costs);
    EXPECT_EQ(costs.Count(), 1u);

    // Offers of the current tab; an unknown definition is skipped.
    ASSERT_TRUE(Feed(TabMsg(999, 0, 0) + Offer(SELLABLE, 2, 5, 40) + Offer(9999, 1, 1, 1) + Offer(TROPHY, 3, 1, 7) +
                     Accepted(3) + Vendor(995) + TabMsg(997, 0, 0)));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"ready 77", "tab 0/0 offers 2"}));
    ASSERT_EQ(vendor->GetItemCount(), 2u);
    const VendorClient::CVendorItem* offer = vendor->GetItem(0);
    // The arguments 2, 5 and 40 of the first offer come back as listing value, quantity and cost
    // amount.
    EXPECT_EQ(offer->GetListingValue(), 2u);
    EXPECT_EQ(offer->GetQuantity(), 5u);
    EXPECT_EQ(offer->GetValue3(), 30u);
    EXPECT_EQ(offer->GetValue4(), 4);
    EXPECT_EQ(offer->GetValue5(), 50u);
    EXPECT_EQ(offer->GetValue6(), 1);
    EXPECT_EQ(offer->GetValue8(), 8);
    EXPECT_EQ(offer->GetValue9(), 9);
    uint32_t limit = 0;
    // This offer has no limit, and GetLimit says so by its result; a buy-back offer returns true.
    EXPECT_FALSE(offer->GetLimit(&limit));
    ASSERT_EQ(offer->GetCostCount(), 1u);
    EXPECT_EQ(offer->GetCost(0)->amount, 40u);
    EXPECT_NE(offer->GetCost(0)->currencyDef, nullptr);
    EXPECT_EQ(vendor->FindItem(offer->GetItemDef(), 5), offer);
    // The quantity is part of the match: the same definition is on offer in fives, so asking for
    // four finds nothing.
    EXPECT_EQ(vendor->FindItem(offer->GetItemDef(), 4), nullptr);
    EXPECT_EQ(vendor->GetAcceptedCount(), 1u);

    // Another tab empties the offers; its own arrive after.
    ASSERT_TRUE(Feed(TabMsg(999, 0, 1) + Offer(TROPHY, 1, 1, 2) + TabMsg(997, 0, 1)));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"tab 0/1 offers 1"}));

    ASSERT_TRUE(Feed(Vendor(1000)));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"closing 77"}));
    EXPECT_EQ(Open(), nullptr);
    // A new vendor may open now.
    ASSERT_TRUE(Feed(Vendor(998, 78)));
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Open()->GetVendorId(), 78u);
}

TEST_F(VendCliContextTest, MessagesThatBreakTheServersOrderAreDroppedAndChangeNothing) {
    OpenWithServices();
    CVendorInstance* vendor = Open();
    ASSERT_TRUE(Feed(TabMsg(999, 0, 0) + Offer(SELLABLE, 1, 1, 1)));
    // The item exists, so the buy-back case below can fail only because the current service is not
    // the buy-back one.
    ASSERT_NE(MakeStack(21, SELLABLE, 1), nullptr);
    struct Case {
        const char* what;
        std::string message;
        // How many messages the client reports as dropped. Zero does not mean that a message took
        // effect: those of another vendor are passed over without a report.
        uint32_t drops;
    };
    // The cases run in order against one vendor, which is not reset between them, so what one case
    // leaves behind is still there for the next.
    const Case cases[] = {
        {"another vendor's messages", Service(2, 5) + Tab(0, u"X", 0, 0, 5) + TabMsg(999, 0, 1, 5) + Vendor(1000, 5) +
                                          Offer(SELLABLE, 1, 1, 1, 5),
         0},
        {"a second vendor", Vendor(998, 78), 1},
        {"a service twice", Service(0), 1},
        {"a service type past the last", Service(6) + TabMsg(999, 6, 0), 2},
        {"a tab of a service never announced", Tab(2, u"Ghost"), 1},
        {"a tab whose currency is missing", Tab(0, u"Bad", 3, 999), 1},
        {"a tab naming a currency of a type without one", Tab(0, u"Odd", 4, CURRENCY), 0},
        {"a tab that does not exist", TabMsg(999, 0, 5) + TabMsg(999, 2, 0), 2},
        {"a tab complete for another tab", TabMsg(997, 0, 1), 1},
        {"a buy-back offer outside the buy-back service", Buyback(21, 1), 1},
        {"an offer with a missing currency", MsgPeerWriter(992).Packed(VENDOR).Packed(SELLABLE).Packed(1).Byte(1)
                                                 .Packed(7).Packed(12345).Packed(1).Packed(1).Packed(0).Byte(0)
                                                 .Packed(0).Byte(0).Packed(0).Byte(0).Byte(0).Bytes(),
         1},
    };
    for (const Case& c : cases) {
        // Read anew for each case, since an earlier one may have added a tab.
        const unsigned tabs = vendor->GetServiceInfo(0)->GetTabInfoCount();
        // Feed still returns true for a dropped message: breaking the order costs only that
        // message, and the stream goes on. Feeding inside the lambda limits the count to this
        // case.
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(c.message)) << c.what; }), c.drops) << c.what;
        EXPECT_EQ(Open(), vendor) << c.what;
        EXPECT_EQ(vendor->GetCurrentServiceType(), 0u) << c.what;
        EXPECT_EQ(vendor->GetCurrentTabIndex(), 0u) << c.what;
        EXPECT_EQ(vendor->GetItemCount(), 1u) << c.what;
        EXPECT_EQ(vendor->GetServiceInfo(2), nullptr) << c.what;
        // Only the tab of a type with no definition to name is taken (its id is not read).
        EXPECT_LE(vendor->GetServiceInfo(0)->GetTabInfoCount() - tabs, 1u) << c.what;
    }
    // The two tabs from the opening and the one named Odd; the tab with the missing currency is
    // not among them.
    EXPECT_EQ(vendor->GetServiceInfo(0)->GetTabInfoCount(), 3u);
    EXPECT_TRUE(m_recorder.Take().empty());
    // Before any tab is set, an offer has no tab to go to.
    ASSERT_TRUE(Feed(Vendor(1000) + Vendor(998) + Service(0) + Tab(0, u"T")));
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(Offer(SELLABLE, 1, 1, 1))); }), 1u);
    EXPECT_EQ(Open()->GetItemCount(), 0u);
    // Nothing open: every vendor message but 998 is ignored.
    ASSERT_TRUE(Feed(Vendor(1000)));
    // Four messages and no drop reported: with no vendor open they are ignored, which is not the
    // same as the counted refusals above.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(Service(0) + Vendor(995) + Answer(1, 0, 0) + Vendor(1000))); }), 0u);
    EXPECT_EQ(Open(), nullptr);
    m_recorder.Take();
}

TEST_F(VendCliContextTest, TheSellServiceTakesSellableItemsFromTheBagsOfTheAcceptedTypes) {
    using CharClient::ConstItem::LOCATION_INVENTORY;
    OpenWithServices();
    CVendorInstance* vendor = Open();
    // The first two can be sold and differ in item type, which is what the accepted types choose
    // by. Each of the other four fails for a reason of its own, whichever tab is selected.
    ItemClient::CItem* sellable = MakeStack(1, SELLABLE, 4);
    ItemClient::CItem* trophy = MakeStack(2, TROPHY, 1);
    ItemClient::CItem* flagged = MakeStack(3, NO_VALUE_FLAG, 1);
    // One past the inventory's location value, so the same definition lies outside the bags.
    ItemClient::CItem* banked = MakeStack(4, SELLABLE, 1, LOCATION_INVENTORY + 1);
    ItemClient::CItem* worthless = MakeStack(5, ItCliTestItems::Def(3), 1);
    ItemClient::CItem* empty = MakeStack(6, SELLABLE, 0);
    // Each of them is used below without another null check.
    ASSERT_TRUE(sellable && trophy && flagged && banked && worthless && empty);
    struct Case {
        const char* what;
        std::string messages;
        bool sellable, trophy;
    };
    // The cases build on each other: the sell tab selected in the third stays selected for the
    // last two, which send only accepted types. Until such types arrive the sell tab takes any
    // type, and a later message can let a refused type back in.
    const Case cases[] = {
        {"no tab selected", "", false, false},
        {"a buy tab", TabMsg(999, 0, 0), false, false},
        {"the sell tab, any type", TabMsg(999, 5, 0), true, true},
        {"the sell tab, trophies only", Accepted(16), false, true},
        {"the sell tab, both types", Accepted(3), true, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Feed(c.messages));
        // The answer is worked out from the current tab and the item alone; nothing is sent to the
        // server.
        EXPECT_EQ(vendor->CanSell(sellable), c.sellable) << c.what;
        EXPECT_EQ(vendor->CanSell(trophy), c.trophy) << c.what;
        // Never: flagged, outside the bags, without vendor value, an empty stack.
        for (const ItemClient::CItem* item : {flagged, banked, worthless, empty})
            EXPECT_FALSE(vendor->CanSell(item)) << c.what << " item " << item->GetId();
    }
}

TEST_F(VendCliContextTest, ABuybackOfferNamesItsItemAndForgetsItWhenTheItemGoes) {
    OpenWithServices();
    CVendorInstance* vendor = Open();
    ItemClient::CItem* sold = MakeStack(11, SELLABLE, 3);
    ItemClient::CItem* other = MakeStack(12, TROPHY, 1);
    ASSERT_TRUE(sold && other);
    // An unknown item makes no offer.
    ASSERT_TRUE(Feed(TabMsg(999, 1, 0) + Buyback(11, 36) + Buyback(999, 1) + Buyback(12, 3)));
    ASSERT_EQ(vendor->GetItemCount(), 2u);
    VendorClient::CVendorItem* offer = vendor->FindItemByItem(sold);
    ASSERT_EQ(offer, vendor->GetItem(0));
    // The offer has the definition and the quantity of the stack it names, here three of them.
    EXPECT_EQ(offer->GetItemDef(), sold->GetDefRecord());
    EXPECT_EQ(offer->GetQuantity(), 3u);
    // Buy offers have small listing values; a buy-back offer has all bits set instead.
    EXPECT_EQ(offer->GetListingValue(), 0xFFFFFFFFu);
    EXPECT_EQ(offer->GetValue4(), 2);
    EXPECT_EQ(offer->GetValue6(), 1);
    EXPECT_EQ(offer->GetValue8(), 2);
    EXPECT_EQ(offer->GetValue9(), 4);
    // Starts at 1 so that the 0 below proves GetLimit wrote to it.
    uint32_t limit = 1;
    EXPECT_TRUE(offer->GetLimit(&limit));
    EXPECT_EQ(limit, 0u);
    EXPECT_EQ(offer->GetCost(0)->amount, 36u);
    // The offer outlives its item: it keeps its place in the list and only its item pointer turns
    // null, so code that walks buy-back offers must check GetItem. The second offer is still at
    // index 1 with its own item.
    sold->Destroy();
    EXPECT_EQ(offer->GetItem(), nullptr);
    EXPECT_EQ(vendor->GetItem(1)->GetItem(), other);
    // Closing lets go of the other item's listener list.
    ASSERT_TRUE(Feed(Vendor(1000)));
    // An offer listens to its item to learn when it goes. The item outlives the vendor, so an
    // offer that stayed on the list would be called after its own end.
    EXPECT_FALSE(other->HasListeners());
    m_recorder.Take();
}

}  // namespace

namespace {

// Refusals that keep a request from carrying a value cut to its field: an
// offer past a byte, a sale total past 32 bits. Each is logged and takes no
// request number.
TEST_F(VendCliContextTest, ValuesPastTheirFieldsAreRefusedWithALogLine) {
    OpenWithServices();
    CVendorInstance* vendor = Open();
    // Each offer breaks the byte range, at most 255, in one field only: listing value 300 with
    // quantity 1, then listing value 1 with quantity 256. Both are accepted as offers; the refusal
    // comes in Buy.
    ASSERT_TRUE(Feed(TabMsg(999, 0, 0) + Offer(SELLABLE, 300, 1, 1) + Offer(SELLABLE, 1, 256, 1)));
    ItemClient::CItem* priceless = MakeStack(31, PRICELESS, 3);
    // The loop below reads offers 0 and 1, so their number is settled first.
    ASSERT_TRUE(priceless && vendor->GetItemCount() == 2);
    // Drops the lines written so far, so the searches below see only the refusals.
    m_log.Take();
    for (unsigned i = 0; i < 2; ++i) {
        const VendorClient::CVendorItem* offer = vendor->GetItem(i);
        EXPECT_FALSE(vendor->Buy(offer->GetItemDef(), offer->GetListingValue(), offer->GetQuantity(), 1));
    }
    // A stack of three at 2147483647 each comes to 6442450941, past the 4294967295 that 32 bits
    // hold. A buy tab is current here, and the logged reason is still the total.
    EXPECT_FALSE(vendor->Sell(priceless));
    // 0 means that no request is waiting for an answer.
    EXPECT_EQ(vendor->GetPendingRequestId(), 0u);
    std::string log;
    // The lines are joined into one text because each search looks for a message anywhere in the
    // log, whatever its position.
    for (const std::string& line : m_log.Take())
        log += line + "\n";
    EXPECT_NE(log.find("listing value 300 or quantity 1 past a byte"), std::string::npos) << log;
    EXPECT_NE(log.find("listing value 1 or quantity 256 past a byte"), std::string::npos) << log;
    EXPECT_NE(log.find("total 6442450941 past 32 bits"), std::string::npos) << log;
}

}  // namespace
