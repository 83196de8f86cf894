// Map content namespaces, the map set and the map-type table.

#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using namespace Content;

class ContentMap : public ContentArchiveTest {
protected:
    // Namespaces, listed out of order: world <- region <- zone <- town <- inn,
    // zone <- camp, region <- other zone; one item in each.
    void Build(uint32_t (*fileId)(unsigned) = [](unsigned i) { return FIRST_FILE_ID + i; }) {
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(CONTENT_TYPE_ITEM);
        pack.SetStandardTypeInfo(CONTENT_TYPE_MAP);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        const uint32_t inn = pack.AddNamespace(u"Inn", NAMESPACE_DOMAIN_MAP, 0);  // parent set below
        const uint32_t world = pack.AddNamespace(u"World", NAMESPACE_DOMAIN_MAP, CONTENT_NO_OFFSET);
        const uint32_t region = pack.AddNamespace(u"Region", NAMESPACE_DOMAIN_MAP, world);
        const uint32_t zone = pack.AddNamespace(u"Zone", NAMESPACE_DOMAIN_MAP, region);
        const uint32_t town = pack.AddNamespace(u"Town", NAMESPACE_DOMAIN_MAP, zone);
        const uint32_t camp = pack.AddNamespace(u"Camp", NAMESPACE_DOMAIN_MAP, zone);
        const uint32_t other = pack.AddNamespace(u"Other", NAMESPACE_DOMAIN_MAP, region);
        pack.Image().namespaces[inn].parentIndex = town;
        const uint32_t spaces[] = {global, inn, world, region, zone, town, camp, other};
        for (unsigned i = 0; i < 8; ++i)
            pack.AddStandardRecord(CONTENT_TYPE_ITEM, spaces[i], nullptr, 0, 100 + i, nullptr, nullptr);
        // The global set knows the zone's map record; a map item hides under the global id 100.
        const uint32_t map = pack.AddStandardRecord(CONTENT_TYPE_MAP, global, nullptr, 0, 1, u"Maps.Zone", nullptr,
                                                    ContentSchema::MAP_RECORD_BYTES);
        pack.SetTextSlot(pack.RecordOffset(map) + ContentSchema::MAP_NAMESPACE_NAME, u"Zone");
        pack.AddStandardRecord(CONTENT_TYPE_ITEM, zone, nullptr, 0, 100, nullptr, nullptr);
        WritePacks({&pack}, {}, fileId);
    }

    std::vector<uint32_t> FoundIds() {
        std::vector<uint32_t> ids;
        for (uint32_t id = 100; id < 108; ++id) {
            if (ContentContext()->GetItemDef(id))
                ids.push_back(id);
        }
        return ids;
    }
};

TEST_F(ContentMap, AMapSetHoldsTheNamespaceItsDescendantsParentAndGrandparent) {
    Build();
    ASSERT_TRUE(Load());
    CContext* content = ContentContext();
    EXPECT_EQ(FoundIds(), std::vector<uint32_t>({100}));
    EXPECT_EQ(content->Count(CONTENT_TYPE_ITEM), 1u);
    ASSERT_TRUE(content->LoadMap(u"Zone"));
    // zone, town, inn, camp, region, world; not the other zone.
    EXPECT_EQ(FoundIds(), std::vector<uint32_t>({100, 101, 102, 103, 104, 105, 106}));
    EXPECT_EQ(content->Count(CONTENT_TYPE_ITEM), 8u);
    // The common record hides the map set's record of the same id.
    EXPECT_EQ(content->GetItemDef(100), content->GetPool(POOL_TYPE_COMMON)->lists[CONTENT_TYPE_ITEM][0]);

    // Common records first, then the map set's in address order.
    uint32_t cursor = 0;
    std::vector<const void*> seen;
    while (const void* record = content->GetNext(CONTENT_TYPE_ITEM, &cursor))
        seen.push_back(record);
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen[0], content->GetItemDef(100));
    EXPECT_TRUE(std::is_sorted(seen.begin() + 1, seen.end()));
    const uint32_t last = cursor;
    EXPECT_EQ(content->GetNext(CONTENT_TYPE_ITEM, &cursor), nullptr);
    EXPECT_EQ(cursor, last);

    // A name that no map namespace has gives an empty map set.
    ASSERT_TRUE(content->LoadMap(u"Nowhere"));
    EXPECT_EQ(FoundIds(), std::vector<uint32_t>({100}));
}

TEST_F(ContentMap, LoadAllAddsEveryMapNamespaceToTheCommonSet) {
    // The built-in list: the map pack first, 31 empty packs after it.
    Build(ContentCommonFileId);
    CContentPackBuilder empty(0);
    TArray<uint8_t> bytes;
    ASSERT_TRUE(empty.Write(&bytes, 0, nullptr));
    for (unsigned i = 1; i < CONTENT_COMMON_FILES; ++i)
        WriteBytes(ContentCommonFileId(i), bytes);
    ASSERT_TRUE(ContentContext()->LoadAll());
    EXPECT_EQ(FoundIds(), std::vector<uint32_t>({100, 101, 102, 103, 104, 105, 106}));
}

TEST_F(ContentMap, MapTypesComeFromTheMetadataPack) {
    const PackMapMetadataMap maps[] = {{5, 3}, {9, 7}, {700, 18}};
    TArray<uint8_t> bytes;
    ASSERT_TRUE(ContentWriteMapMetadata(maps, 3, &bytes));
    WriteBytes(CONTENT_MAP_METADATA_FILE_ID, bytes);
    EXPECT_EQ(ContentGetMapType(0), 1u);
    EXPECT_EQ(ContentGetMapType(5), 3u);
    EXPECT_EQ(ContentGetMapType(700), 18u);
    EXPECT_EQ(ContentGetMapType(6), MAP_TYPES);
    EXPECT_EQ(ContentGetMapType(701), MAP_TYPES);
}

TEST_F(ContentMap, AnUnsortedMetadataPackAnswersUnknown) {
    const PackMapMetadataMap maps[] = {{9, 7}, {5, 3}};
    TArray<uint8_t> bytes;
    ASSERT_TRUE(ContentWriteMapMetadata(maps, 2, &bytes));
    WriteBytes(CONTENT_MAP_METADATA_FILE_ID, bytes);
    EXPECT_EQ(ContentGetMapType(9), MAP_TYPES);
    EXPECT_EQ(ContentGetMapType(0), 1u);
}

}  // namespace
