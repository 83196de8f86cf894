// The commerce context: the portal's store records kept by GUID and passed
// on, a bundle's record standing for each record it contains, requests made
// once per kind and only while commerce is enabled, and the two stores.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Commerce/CommerceContext.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using CommerceCommon::CCommerceContext;

// Store records are fed to a commerce context, and its notifications and portal requests are
// compared as text lines. The fixture first writes and loads a content pack in which bundle 1
// contains items 2 and 3, then installs one recorder for both outlets. Requests appear as lines
// starting with 40, 51 or 52, notifications as "status" and "record". The tag given to
// CommerceGuid is stored in data4[0], where CommerceTag reads it back, so small numbers stand for
// GUIDs in the expected lines.
Guid CommerceGuid(uint8_t tag) { return Guid{0x11110000u + tag, 0x2222, 0x3333, {tag, 0, 0, 0, 0, 0, 0, 1}}; }

std::string CommerceTag(const Guid& guid) { return std::to_string(guid.data4[0]); }

class CCommerceRecorder : public CommerceCommon::ICommerceContextNotify,
                  public CommerceCommon::IPortalRequests,
                  public CTestLines {
public:
    void OnStatus(const Guid& guid, uint32_t price, uint8_t status) override {
        lines.push_back("status " + CommerceTag(guid) + " " + std::to_string(price) + " " + std::to_string(status));
    }
    void OnRecord(const Guid& guid, uint16_t typeId, uint32_t dataId) override {
        lines.push_back("record " + CommerceTag(guid) + " " + std::to_string(typeId) + " " + std::to_string(dataId));
    }
    void RequestStore(const Guid& store) override {
        // A GUID's text takes 36 characters and a terminator, so it fits.
        char text[40];
        GuidToStr(store, text, sizeof text);
        lines.push_back(std::string("51 ") + text);
    }
    void RequestCode(uint32_t code) override { lines.push_back("52 " + std::to_string(code)); }
    void Request4(const Guid& a, uint32_t b, uint32_t c, uint32_t d) override {
        lines.push_back("40 " + CommerceTag(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d));
    }
};

class CommerceContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        // A bundle (a container) holding two items, each with its GUID.
        using namespace ContentSchema;
        CContentPackBuilder pack(0);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.SetStandardTypeInfo(25);
        // Adds an item record and its separate type data block, linked by a slot. Both offsets are
        // returned because the bundle's contents are filled in later, through its data block.
        const auto item = [&](uint8_t tag, uint32_t type, uint32_t dataBytes) {
            const Guid guid = CommerceGuid(tag);
            // AddStandardRecord's result goes through RecordOffset because the field writes below
            // need an offset within the pack.
            const uint32_t at =
                pack.RecordOffset(pack.AddStandardRecord(25, ns, &guid, 0, 500u + tag, nullptr, nullptr, ITEM_RECORD_BYTES));
            pack.SetU32(at + ITEM_TYPE, type);
            const uint32_t data = pack.AddBytes(dataBytes);
            pack.SetLocalSlot(at + ITEM_TYPE_DATA, data);
            return std::pair<uint32_t, uint32_t>{at, data};
        };
        const auto bundle = item(1, 4, CONTAINER_DATA_BYTES);
        const uint32_t first = item(2, 3, CONSUMABLE_DATA_BYTES).first;
        const uint32_t second = item(3, 3, CONSUMABLE_DATA_BYTES).first;
        // The contents are an array of two four-byte slots, one per item. The container data
        // points to the array and keeps the count apart, so the 2 below has to match the slots
        // filled.
        const uint32_t slots = pack.AddBytes(8);
        pack.SetLocalSlot(slots, first);
        pack.SetLocalSlot(slots + 4, second);
        pack.SetLocalSlot(bundle.second + CONTAINER_DATA_CONTENTS, slots);
        pack.SetU32(bundle.second + CONTAINER_DATA_COUNT, 2);
        // The pack must be complete before it is written and loaded.
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        CommerceCommon::CommerceSetPortalRequests(&m_recorder);
        m_context.AddNotify(&m_recorder);
        // Were it counted twice, each notification would be recorded twice and the exact lists
        // below would not match. The single RemoveNotify in TearDown relies on this too.
        m_context.AddNotify(&m_recorder);  // registration is idempotent
    }
    void TearDown() override {
        m_context.RemoveNotify(&m_recorder);
        CommerceCommon::CommerceSetPortalRequests(nullptr);
        WorldContextTest::TearDown();
    }
    // The type and data ids differ from those in the pack (item 2 has data id 502 there), so a
    // recorded 7 and 1234 can only come from the store record.
    static PlEvStoreItem Record(uint8_t tag, uint32_t price, uint8_t flags) {
        PlEvStoreItem item{};
        item.contentId = CommerceGuid(tag);
        item.storeId = CommerceGuid(90);
        item.typeId = 7;
        item.dataId = 1234;
        item.price = price;
        item.flags = flags;
        return item;
    }
    CCommerceRecorder m_recorder;
    CCommerceContext m_context;
};

TEST_F(CommerceContextTest, ABundlesRecordUpdatesEveryContainedRecord) {
    // The bundle reports first, then its contents in slot order, with status before record for
    // each GUID.
    m_context.OnStoreItem(Record(1, 800, 5));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"status 1 800 5", "record 1 7 1234", "status 2 800 5",
                                                           "record 2 7 1234", "status 3 800 5", "record 3 7 1234"}));
    EXPECT_EQ(m_context.GetStatus(CommerceGuid(3)), 5);
    m_context.OnStoreItem(Record(2, 100, 2));  // an item alone replaces its own record only
    EXPECT_EQ(m_context.GetStatus(CommerceGuid(2)), 2);
    EXPECT_EQ(m_context.GetStatus(CommerceGuid(3)), 5);
    // A GUID without a record reads as status 0.
    EXPECT_EQ(m_context.GetStatus(CommerceGuid(44)), 0);
    // Discards the notifications of the second record, so that the next Take() holds requests
    // alone.
    m_recorder.Take();
    // The request is filled from the kept record: 90 is the tag of its store GUID and 800 its
    // price.
    m_context.RequestRecord(CommerceGuid(1));
    m_context.RequestRecord(CommerceGuid(44));  // nothing kept: nothing asked
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"40 90 1 800 1"});
}

TEST_F(CommerceContextTest, EachKindIsRequestedOnceAndNothingGoesWhileDisabled) {
    m_context.RequestKind(2);
    m_context.RequestKind(2);
    m_context.SetDisabled(true);
    // Marking uses up the kind's one request: the repeat after enabling sends nothing, which is
    // why "52 9", from kind 2, is the only line of its sort.
    m_context.RequestKind(3);  // marked, not sent
    // This and the Request4 below are dropped while disabled, not queued: neither shows up once
    // commerce is enabled again.
    m_context.RequestStoreKind(0);
    m_context.Request4(CommerceGuid(1), 1, 2, 3);
    m_context.SetDisabled(false);
    m_context.RequestKind(3);
    m_context.RequestKind(6);  // no such kind
    m_context.RequestStoreKind(1);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"52 9", "51 F128C208-9985-401D-87E4-5B37AB785876"}));
    // Index 2 lies just past the two stores and gives a GUID whose first field is zero.
    const Guid none = CCommerceContext::GetStoreGuid(2);
    EXPECT_EQ(none.data1, 0u);
}

}  // namespace
