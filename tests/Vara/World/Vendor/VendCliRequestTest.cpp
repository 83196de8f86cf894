// The vendor requests against the loopback game peer: one request in
// flight at a time, the answer that frees the way, tab selection, offers
// whose values do not fit the purchase's bytes, and both ways of closing.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/World/Vendor/VendCliContext.h"
#include "Vara/World/Vendor/VendCliMsg.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"

namespace {

const MsgPeerSchema& VendorPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        const MsgPeerField byte(PEER_BYTE), packed(PEER_PACKED);
        s[357] = {packed, packed, packed, byte, byte, packed};
        s[358] = {packed, packed, packed};
        s[359] = {packed, packed, packed, packed, packed};
        s[360] = {packed, packed};
        s[361] = {packed, packed, packed};
        s[362] = {packed};
        return s;
    }();
    return schema;
}

class CAnswers : public VendorClient::IVendorInstanceNotify, public CTestLines {
public:
    void OnRequestAnswered(VendorClient::CVendorInstance* vendor, uint8_t a, uint8_t b) override {
        lines.push_back(std::to_string(vendor->GetVendorId()) + " answered " + std::to_string(a) + " " +
                        std::to_string(b));
    }
};

class VendCliRequestTest : public WorldRequestTest {
protected:
    VendCliRequestTest() : WorldRequestTest(VendorPeerSchema()) {}
    void SetUp() override {
        WorldRequestTest::SetUp();
        std::memset(m_itemDef, 0, sizeof m_itemDef);
        const uint32_t dataId = 1234;
        std::memcpy(m_itemDef + ContentSchema::RECORD_DATA_ID, &dataId, sizeof dataId);
    }
    void TearDown() override {
        VendorClientContext()->CloseVendor();
        WorldRequestTest::TearDown();
    }
    // A vendor of id 9 with two buy tabs, the first current.
    static VendorClient::CVendorInstance* OpenVendor() {
        VendorClient::CContext* context = VendorClientContext();
        EXPECT_TRUE(context->OpenVendor(9));
        VendorClient::CVendorInstance* vendor = context->GetActiveVendor();
        EXPECT_TRUE(vendor->CreateServiceInfo(0));
        for (const char16_t* name : {u"One", u"Two"})
            EXPECT_TRUE(vendor->AddTab(0, MemNew<VendorClient::CTabInfo>(WldMemCategory(), VendorClient::CTabInfo::Currency{},
                                                                         VendorClient::CTabInfo::Currency{}, name, 0)));
        EXPECT_TRUE(vendor->SetCurrentTab(0, 0));
        return vendor;
    }
    uint8_t m_itemDef[ContentSchema::RECORD_HEADER_BYTES] = {};
};

TEST_F(VendCliRequestTest, OneRequestIsInFlightUntilTheAnswerNamingItArrives) {
    ItemClient::CItem item(555, nullptr);
    CAnswers answers;
    const std::vector<std::string> sent = Sent([&] {
        VendorClient::CVendorInstance* vendor = OpenVendor();
        vendor->AddNotify(&answers);
        EXPECT_TRUE(vendor->Buy(m_itemDef, 2, 5, 3));
        // Pending: every request drops, whatever its kind.
        EXPECT_FALSE(vendor->Buy(m_itemDef, 2, 5, 1));
        EXPECT_FALSE(vendor->BuyBack(&item));
        EXPECT_FALSE(vendor->Sell(&item));
        EXPECT_FALSE(vendor->SendSellTabRequest());
        // Another id leaves it pending.
        vendor->OnRequestAnswered(2, 1, 1);
        EXPECT_EQ(vendor->GetPendingRequestId(), 1u);
        EXPECT_FALSE(vendor->BuyBack(&item));
        vendor->OnRequestAnswered(1, 7, 8);
        EXPECT_EQ(vendor->GetPendingRequestId(), 0u);
        EXPECT_TRUE(vendor->BuyBack(&item));
        vendor->OnRequestAnswered(2, 0, 1);
        EXPECT_TRUE(vendor->Sell(&item));
        vendor->OnRequestAnswered(3, 0, 0);
        EXPECT_TRUE(vendor->SendSellTabRequest());
        vendor->OnRequestAnswered(4, 255, 2);
        // An answer that comes again changes nothing.
        vendor->OnRequestAnswered(4, 255, 2);
        // The listing value and the quantity travel as bytes: an offer past
        // one is refused, not cut, and takes no request number.
        EXPECT_FALSE(vendor->Buy(m_itemDef, 256, 1, 1));
        EXPECT_FALSE(vendor->Buy(m_itemDef, 1, 300, 1));
        EXPECT_EQ(vendor->GetPendingRequestId(), 0u);
        EXPECT_TRUE(vendor->Buy(m_itemDef, 255, 255, 1000));
        vendor->RemoveNotify(&answers);
        VendorClientContext()->CloseVendor();
    });
    const std::vector<std::string> expected = {
        "357 9 1 1234 2 5 3", "358 9 2 555", "359 9 3 555 1 0", "360 9 4", "357 9 5 1234 255 255 1000", "362 9",
    };
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(answers.Take(), (std::vector<std::string>{"9 answered 7 8", "9 answered 0 1", "9 answered 0 0",
                                                        "9 answered 255 2"}));
}

TEST_F(VendCliRequestTest, SelectingTheCurrentTabSendsNothingAndRequestCloseSends362Twice) {
    const std::vector<std::string> sent = Sent([&] {
        VendorClient::CVendorInstance* vendor = OpenVendor();
        EXPECT_FALSE(vendor->SelectTab(0, 0));
        EXPECT_TRUE(vendor->SelectTab(0, 1));
        // The tab changes only with the server's 999.
        EXPECT_EQ(vendor->GetCurrentTabIndex(), 0u);
        // Closed from the panels: the request, then the vendor's own going.
        VendorClientContext()->RequestClose();
        EXPECT_EQ(VendorClientContext()->GetActiveVendor(), nullptr);
        VendorClientContext()->RequestClose();  // nothing open: nothing sent
        // Closed by the server: once.
        OpenVendor();
        VendorClientContext()->CloseVendor();
    });
    EXPECT_EQ(sent, (std::vector<std::string>{"361 9 0 1", "362 9", "362 9", "362 9"}));
}

}  // namespace
