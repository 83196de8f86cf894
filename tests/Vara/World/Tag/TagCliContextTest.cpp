// The tag context over content of its own: records of both tagged types by
// tag, tags added and removed, and the current map's prop ids by tag.

#include <algorithm>
#include <map>
#include <set>

#include "Vara/World/Tag/TagCliContext.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

using namespace TagClient;
namespace TS = TagSchema;

namespace {

class CFakePropTags final : public IMapPropTags {
public:
    struct Key {
        uint32_t key;
        std::vector<Guid> tagGuids;
        std::vector<uint64_t> propIds;
    };
    unsigned GetKeyCount() override { return static_cast<unsigned>(keys.size()); }
    uint32_t GetKey(unsigned index) override { return keys[index].key; }
    unsigned GetTagGuidCount(uint32_t key) override { return static_cast<unsigned>(Find(key).tagGuids.size()); }
    Guid GetTagGuid(uint32_t key, unsigned index) override { return Find(key).tagGuids[index]; }
    unsigned GetPropIdCount(uint32_t key) override { return static_cast<unsigned>(Find(key).propIds.size()); }
    uint64_t GetPropId(uint32_t key, unsigned index) override { return Find(key).propIds[index]; }
    const Key& Find(uint32_t key) const {
        return *std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return k.key == key; });
    }
    std::vector<Key> keys;
};

// Records of type 86 with tags {1, 2} and {2}, one without tags; a record
// of type 208 with {2, 3}. Tag records (type 132) for tags 7 and 8, and a
// record of another type under a Guid of its own.
class TagCliContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(TS::CONTENT_TYPE_TAGGED_A);
        pack.SetStandardTypeInfo(TS::CONTENT_TYPE_TAGGED_B);
        pack.SetStandardTypeInfo(TS::CONTENT_TYPE_TAG);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_MAP);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.AddBytes(8);
        Tagged(&pack, ns, TS::CONTENT_TYPE_TAGGED_A, 1, {1, 2});
        Tagged(&pack, ns, TS::CONTENT_TYPE_TAGGED_A, 2, {2});
        Tagged(&pack, ns, TS::CONTENT_TYPE_TAGGED_A, 3, {});
        Tagged(&pack, ns, TS::CONTENT_TYPE_TAGGED_B, 4, {2, 3});
        for (uint32_t tag : {7u, 8u}) {
            const Guid guid = MakeGuid(100 + tag);
            const uint32_t record = pack.RecordOffset(
                pack.AddStandardRecord(TS::CONTENT_TYPE_TAG, ns, &guid, 0, tag, nullptr, nullptr, TS::TAG_BYTES));
            pack.SetU32(record + TS::TAG_VALUE, tag);
        }
        const Guid other = MakeGuid(200);
        pack.AddStandardRecord(Content::CONTENT_TYPE_MAP, ns, &other, 0, 5, nullptr, nullptr);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        TagCliSetMapPropTags(&m_props);
    }
    void TearDown() override {
        TagClientContext()->Reset();
        TagCliSetMapPropTags(nullptr);
        WorldContextTest::TearDown();
    }
    static void Tagged(CContentPackBuilder* pack, uint32_t ns, uint32_t type, uint32_t id,
                       const std::vector<uint32_t>& tags) {
        const bool a = type == TS::CONTENT_TYPE_TAGGED_A;
        const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(
            type, ns, nullptr, 0, id, nullptr, nullptr, a ? TS::TAGGED_A_BYTES : TS::TAGGED_B_BYTES));
        if (tags.empty())
            return;
        const uint32_t list = pack->AddBytes(4 * static_cast<uint32_t>(tags.size()));
        for (unsigned i = 0; i < tags.size(); ++i)
            pack->SetU32(list + 4 * i, tags[i]);
        pack->SetLocalSlot(record + (a ? TS::TAGGED_A_TAGS : TS::TAGGED_B_TAGS), list);
        pack->SetU32(record + (a ? TS::TAGGED_A_TAG_COUNT : TS::TAGGED_B_TAG_COUNT), static_cast<uint32_t>(tags.size()));
    }
    // The data ids of the records of the type that carry the tag.
    static std::set<uint32_t> Tagged(uint32_t type, uint32_t tag) {
        std::set<uint32_t> ids;
        unsigned cursor = 0;
        while (const void* record = TagClientContext()->FindNextTagged(type, tag, &cursor))
            ids.insert(U32(record, ContentSchema::RECORD_DATA_ID));
        return ids;
    }
    static const void* Record(uint32_t type, uint32_t id) { return ContentContext()->FindByDataId(type, id); }
    static std::multiset<uint64_t> PropIds(uint32_t tag) {
        TArray<uint64_t> ids;
        ids.Add(999);  // emptied first
        TagClientContext()->GetCommonPropIds(tag, &ids);
        return std::multiset<uint64_t>(ids.begin(), ids.end());
    }

    CFakePropTags m_props;
};

TEST_F(TagCliContextTest, RecordsOfEachTaggedTypeAreFoundByTheirTags) {
    TagClient::CContext* tags = TagClientContext();
    tags->BuildTaggedContent();
    EXPECT_EQ(Tagged(TS::CONTENT_TYPE_TAGGED_A, 2), (std::set<uint32_t>{1, 2}));
    EXPECT_EQ(Tagged(TS::CONTENT_TYPE_TAGGED_A, 1), std::set<uint32_t>{1});
    EXPECT_EQ(Tagged(TS::CONTENT_TYPE_TAGGED_A, 3), std::set<uint32_t>{});  // 3 is a tag of type 208's only
    EXPECT_EQ(Tagged(TS::CONTENT_TYPE_TAGGED_B, 3), std::set<uint32_t>{4});
    EXPECT_EQ(tags->FindFirstTagged(TS::CONTENT_TYPE_TAGGED_A, 9), nullptr);
    EXPECT_EQ(tags->GetTagSet(TS::CONTENT_TYPE_TAGGED_A, Record(86, 3)), nullptr);  // no tags, no set
    ASSERT_NE(tags->GetTagSet(TS::CONTENT_TYPE_TAGGED_A, Record(86, 1)), nullptr);
    EXPECT_TRUE(tags->GetTagSet(TS::CONTENT_TYPE_TAGGED_A, Record(86, 1))->HasTag(2));

    // Tags come and go; a record without a set gets one.
    tags->AddTag(TS::CONTENT_TYPE_TAGGED_A, Record(86, 3), 1);
    tags->RemoveTag(TS::CONTENT_TYPE_TAGGED_A, Record(86, 1), 1);
    tags->RemoveTag(TS::CONTENT_TYPE_TAGGED_A, Record(86, 2), 5);  // not there: nothing
    EXPECT_EQ(Tagged(TS::CONTENT_TYPE_TAGGED_A, 1), std::set<uint32_t>{3});
    EXPECT_EQ(Tagged(TS::CONTENT_TYPE_TAGGED_A, 2), (std::set<uint32_t>{1, 2}));

    // A second build keeps the sets as they are; a reset and a build start over.
    tags->BuildTaggedContent();
    EXPECT_EQ(Tagged(TS::CONTENT_TYPE_TAGGED_A, 1), std::set<uint32_t>{3});
    tags->Reset();
    tags->BuildTaggedContent();
    EXPECT_EQ(Tagged(TS::CONTENT_TYPE_TAGGED_A, 1), std::set<uint32_t>{1});
}

TEST_F(TagCliContextTest, PropIdsOfEveryKeyWhoseTagRecordsHoldTheTag) {
    m_props.keys = {
        {10, {MakeGuid(107)}, {0x1000, 0x1001}},
        {11, {MakeGuid(107), MakeGuid(108)}, {}},    // matches tag 7, no prop ids
        {12, {MakeGuid(200), MakeGuid(999)}, {0x3000}},  // no tag records: no set
        {13, {MakeGuid(108)}, {0x4000}},
    };
    TagClient::CContext* tags = TagClientContext();
    EXPECT_EQ(PropIds(7), std::multiset<uint64_t>{});  // not built
    tags->BuildCommonPropIds();
    EXPECT_EQ(tags->GetCommonPropKeyCount(), 3u);
    EXPECT_EQ(PropIds(7), (std::multiset<uint64_t>{0x1000, 0x1001}));
    EXPECT_EQ(PropIds(8), std::multiset<uint64_t>{0x4000});
    EXPECT_EQ(PropIds(9), std::multiset<uint64_t>{});

    // Once per map: a second call before a reset changes nothing.
    m_props.keys.push_back({14, {MakeGuid(107)}, {0x5000}});
    tags->BuildCommonPropIds();
    EXPECT_EQ(tags->GetCommonPropKeyCount(), 3u);
    tags->Reset();
    tags->BuildCommonPropIds();
    EXPECT_EQ(PropIds(7), (std::multiset<uint64_t>{0x1000, 0x1001, 0x5000}));
    // Without the map's section there are no prop ids.
    TagCliSetMapPropTags(nullptr);
    EXPECT_EQ(PropIds(7), std::multiset<uint64_t>{});
}

}  // namespace
