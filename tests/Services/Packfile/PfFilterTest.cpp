// Version upgrades through Filter, the filter-table checks, and validation
// of stored images.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/Basics/DataCheck.h"
#include "Services/Packfile/PfKeptMaps.h"
#include "Services/Packfile/PfPackFile.h"
#include "Services/TempHeap/TempHeap.h"
#include "tests/Services/Packfile/PfTestSchemas.h"

namespace {

#pragma pack(push, 1)
struct ShipV0 {
    uint32_t id;
    float speed;
    uint32_t color[3];
    uint32_t count;
    uint32_t extra;
};
struct ShipV1 {
    uint32_t id;
    float speed;
    uint32_t color[3];
    uint32_t count;
    uint32_t extra;
    uint32_t added;
};
struct ShipV2 {  // skipped: it drops "extra", which the newest has again
    uint32_t id;
    float speed;
    uint32_t added;
};
struct ShipV3 {
    uint32_t id;
    float velocity;  // renamed: the upgrade function fills it
    uint32_t color[4];
    float count;  // was a dword: arrives as zero
    uint32_t extra;
    uint32_t added;
    const char16_t* name;  // new: allocated by the upgrade function
};
#pragma pack(pop)

constexpr PackFieldDef SHIP_V0[] = {
    PackField(PACK_FIELD_DWORD, "id"),       PackField(PACK_FIELD_FLOAT, "speed"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "color", PACK_SCHEMA_DWORD, 3),
    PackField(PACK_FIELD_DWORD, "count"),    PackField(PACK_FIELD_DWORD, "extra"),
    PackFieldEnd("ShipV0", 28),
};
PACK_SCHEMA_CHECK(ShipV0, SHIP_V0);
constexpr PackFieldDef SHIP_V1[] = {
    PackField(PACK_FIELD_DWORD, "id"),       PackField(PACK_FIELD_FLOAT, "speed"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "color", PACK_SCHEMA_DWORD, 3),
    PackField(PACK_FIELD_DWORD, "count"),    PackField(PACK_FIELD_DWORD, "extra"),
    PackField(PACK_FIELD_DWORD, "added"),    PackFieldEnd("ShipV1", 32),
};
PACK_SCHEMA_CHECK(ShipV1, SHIP_V1);
constexpr PackFieldDef SHIP_V2[] = {
    PackField(PACK_FIELD_DWORD, "id"),
    PackField(PACK_FIELD_FLOAT, "speed"),
    PackField(PACK_FIELD_DWORD, "added"),
    PackFieldEnd("ShipV2", 12),
};
PACK_SCHEMA_CHECK(ShipV2, SHIP_V2);
constexpr PackFieldDef SHIP_V3[] = {
    PackField(PACK_FIELD_DWORD, "id"),
    PackField(PACK_FIELD_FLOAT, "velocity"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "color", PACK_SCHEMA_DWORD, 4),
    PackField(PACK_FIELD_FLOAT, "count"),
    PackField(PACK_FIELD_DWORD, "extra"),
    PackField(PACK_FIELD_DWORD, "added"),
    PackField(PACK_FIELD_WSTRING, "name"),
    PackFieldEnd("ShipV3", 40),
};
PACK_SCHEMA_CHECK(ShipV3, SHIP_V3);

constexpr uint32_t SHIP = PackFourCC("SHIP");

int s_upgrades;
void UpgradeToV3(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    ++s_upgrades;
    EXPECT_EQ(context, &s_upgrades);
    const auto* old = static_cast<const ShipV1*>(oldData);  // the skipped version never held the data
    auto* ship = static_cast<ShipV3*>(newData);
    ship->velocity = old->speed * 2;
    auto* name = static_cast<char16_t*>(heap->AllocAligned(sizeof(u"upgraded"), 2));
    std::memcpy(name, u"upgraded", sizeof(u"upgraded"));
    ship->name = name;
}

constexpr PackVersion SHIP_VERSIONS[] = {
    {SHIP_V0, nullptr, 0},
    {SHIP_V1, nullptr, 0},
    {SHIP_V2, nullptr, 1},
    {SHIP_V3, UpgradeToV3, 0},
};
constexpr PackFilter SHIP_FILTER = {SHIP, 4, SHIP_VERSIONS};

std::vector<uint8_t> ShipImage(const ShipV0& ship, uint16_t version = 0) {
    IPackFile* pack = PackFileCreateEmpty(PT_FILE);
    pack->WriteChunk(SHIP, version, SHIP_V0, &ship);
    std::vector<uint8_t> image = PtWrite(pack);
    pack->Release();
    return image;
}

}  // namespace

using PackFilterTest = PackTest;

TEST_F(PackFilterTest, AChunkThreeVersionsOldReadsAtTheNewest) {
    const ShipV0 ship{7, 2.5f, {1, 2, 3}, 9, 77};
    IPackFile* pack = PtCreate(ShipImage(ship));

    ASSERT_TRUE(pack->CanFilter(1, &SHIP_FILTER));
    s_upgrades = 0;
    EXPECT_TRUE(pack->Filter(1, &SHIP_FILTER, &s_upgrades));
    EXPECT_EQ(s_upgrades, 1);
    EXPECT_EQ(pack->GetChunkVersion(SHIP), 3);
    EXPECT_EQ(pack->GetChunkFileVersion(SHIP), 0);
    // Written and read back, the chunk is at the newest version, and the
    // image is sound (every pointer field listed, the new null ones too).
    const std::vector<uint8_t> upgraded = PtWrite(pack);
    EXPECT_EQ(PackFileValidateImage(static_cast<uint32_t>(upgraded.size()), upgraded.data(), &SHIP_FILTER, 1),
              PACK_VALIDATE_OK);
    IPackFile* again = PtCreate(upgraded);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetChunkVersion(SHIP), 3);
    again->Release();
    uint32_t size;
    const auto* read = static_cast<const ShipV3*>(pack->LockChunk(SHIP, 3, &size));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(size % 8, 0u);
    EXPECT_EQ(read->id, 7u);
    EXPECT_EQ(read->velocity, 5.0f);
    EXPECT_EQ(read->color[2], 3u);
    EXPECT_EQ(read->color[3], 0u);  // the grown fixed array
    EXPECT_EQ(read->count, 0.0f);   // the code changed
    EXPECT_EQ(read->extra, 77u);    // kept: the skipped version was jumped over
    EXPECT_EQ(read->added, 0u);
    EXPECT_EQ(PtWide(read->name), u"upgraded");  // gathered into the chunk from the heap
    pack->UnlockChunk(SHIP);
    // Filtered again: nothing changes.
    EXPECT_FALSE(pack->Filter(1, &SHIP_FILTER, &s_upgrades));
    EXPECT_EQ(s_upgrades, 1);
    pack->Release();
}

TEST_F(PackFilterTest, ASkippedNewestVersionIsStillConverted) {
    constexpr PackVersion versions[] = {{SHIP_V0, nullptr, 0}, {SHIP_V2, nullptr, 1}};
    const PackFilter filter{SHIP, 2, versions};
    IPackFile* pack = PtCreate(ShipImage({7, 2.5f, {1, 2, 3}, 9, 77}));
    EXPECT_TRUE(pack->Filter(1, &filter, nullptr));
    uint32_t size;
    const auto* read = static_cast<const ShipV2*>(pack->LockChunk(SHIP, 1, &size));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->speed, 2.5f);
    pack->UnlockChunk(SHIP);
    pack->Release();
}

int s_sameLayoutSteps;
void CountSameLayoutStep(void*, const void* oldData, void* newData, CTempHeap*) {
    ++s_sameLayoutSteps;
    static_cast<ShipV1*>(newData)->added = static_cast<const ShipV1*>(oldData)->added + 10;
}

// Versions that keep the layout the chunk has and bring no function leave
// the data as it stands; what the chain ends with is the same as writing at
// every version, and the chunk still carries the schema of its newest layout.
TEST_F(PackFilterTest, VersionsThatKeepTheLayoutChangeOnlyTheNumber) {
    struct Case {
        const char* name;
        std::vector<PackVersion> versions;
        int steps;
        uint32_t added;
        uint32_t extra;
    };
    const Case cases[] = {
        {"same layout, no function", {{SHIP_V1, nullptr, 0}, {SHIP_V1, nullptr, 0}, {SHIP_V1, nullptr, 0}}, 0, 0, 77},
        {"same layout, then a function", {{SHIP_V1, nullptr, 0}, {SHIP_V1, nullptr, 0}, {SHIP_V1, CountSameLayoutStep, 0}},
         1, 10, 77},
        {"a function, then the same layout", {{SHIP_V1, nullptr, 0}, {SHIP_V1, CountSameLayoutStep, 0}, {SHIP_V1, nullptr, 0}},
         1, 10, 77},
        {"a layout change, then the same layout",
         {{SHIP_V0, nullptr, 0}, {SHIP_V1, nullptr, 0}, {SHIP_V1, nullptr, 0}, {SHIP_V1, CountSameLayoutStep, 0}},
         1, 10, 77},
        {"a dropped member is not brought back", {{SHIP_V0, nullptr, 0}, {SHIP_V2, nullptr, 0}, {SHIP_V1, nullptr, 0}},
         0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto last = static_cast<uint32_t>(c.versions.size() - 1);
        const PackFilter filter{SHIP, last + 1, c.versions.data()};
        IPackFile* pack;
        if (c.versions[0].rootType == SHIP_V1) {
            const ShipV1 ship{7, 2.5f, {1, 2, 3}, 9, 77, 0};
            IPackFile* written = PackFileCreateEmpty(PT_FILE);
            written->WriteChunk(SHIP, 0, SHIP_V1, &ship);
            pack = PtCreate(PtWrite(written));
            written->Release();
        } else {
            pack = PtCreate(ShipImage({7, 2.5f, {1, 2, 3}, 9, 77}));
        }
        // Locked and released first: the chunk may hold raw pointers when it is filtered.
        uint32_t size;
        pack->LockChunk(SHIP, 0, &size);
        pack->UnlockChunk(SHIP);
        s_sameLayoutSteps = 0;
        pack->Filter(1, &filter, nullptr);
        EXPECT_EQ(s_sameLayoutSteps, c.steps);
        EXPECT_EQ(pack->GetChunkVersion(SHIP), static_cast<int>(last));
        CTempHeap heap(1, 0);
        const PackFieldDef* schema = pack->GetChunkSchema(SHIP, &heap);
        ASSERT_NE(schema, nullptr);
        auto endOf = [](const PackFieldDef* fields) {
            while (PACK_DEF_TYPE(fields->type) != PACK_FIELD_END)
                ++fields;
            return fields;
        };
        EXPECT_STREQ(endOf(schema)->name, endOf(c.versions[last].rootType)->name);
        const std::vector<uint8_t> image = PtWrite(pack);
        pack->Release();
        EXPECT_EQ(PackFileValidateImage(static_cast<uint32_t>(image.size()), image.data(), &filter, 1),
                  PACK_VALIDATE_OK);
        pack = PtCreate(image);
        ASSERT_NE(pack, nullptr);
        const auto* read = static_cast<const ShipV1*>(pack->LockChunk(SHIP, last, &size));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->id, 7u);
        EXPECT_EQ(read->speed, 2.5f);
        EXPECT_EQ(read->added, c.added);
        EXPECT_EQ(read->extra, c.extra);
        pack->UnlockChunk(SHIP);
        pack->Release();
    }
}

int s_inPlaceSteps;
bool s_sameBlock;
// Renames the ship (the name from the step's heap) and counts itself in "added".
void RenameInPlace(void*, const void* oldData, void* newData, CTempHeap* heap) {
    ++s_inPlaceSteps;
    s_sameBlock = oldData == newData;
    auto* ship = static_cast<ShipV3*>(newData);
    auto* name = static_cast<char16_t*>(heap->AllocAligned(sizeof(u"renamed"), 2));
    std::memcpy(name, u"renamed", sizeof(u"renamed"));
    ship->name = name;
    ship->added += 1;
}
void CountOnTop(void*, const void*, void* newData, CTempHeap*) { static_cast<ShipV3*>(newData)->added += 10; }

// A step that edits only the new data runs on the chunk where it lies when
// its version keeps the layout: what it links in from its heap survives the
// conversions after it, and the chain ends as writing at every version would.
TEST_F(PackFilterTest, StepsInPlaceEditTheChunkAsItStands) {
    for (const uint32_t inPlace : {0u, 1u}) {
        SCOPED_TRACE(inPlace ? "in place" : "converted");
        const PackVersion versions[] = {
            {SHIP_V0, nullptr, 0},         {SHIP_V3, UpgradeToV3, 0},   {SHIP_V3, RenameInPlace, 0, inPlace},
            {SHIP_V3, RenameInPlace, 0, inPlace}, {SHIP_V3, CountOnTop, 0},
        };
        const PackFilter filter{SHIP, 5, versions};
        IPackFile* pack = PtCreate(ShipImage({7, 2.5f, {1, 2, 3}, 9, 77}));
        s_inPlaceSteps = 0;
        s_sameBlock = false;
        EXPECT_TRUE(pack->Filter(1, &filter, &s_upgrades));
        EXPECT_EQ(s_inPlaceSteps, 2);
        EXPECT_EQ(s_sameBlock, inPlace != 0);
        const std::vector<uint8_t> image = PtWrite(pack);
        pack->Release();
        EXPECT_EQ(PackFileValidateImage(static_cast<uint32_t>(image.size()), image.data(), &filter, 1),
                  PACK_VALIDATE_OK);
        pack = PtCreate(image);
        uint32_t size;
        const auto* read = static_cast<const ShipV3*>(pack->LockChunk(SHIP, 4, &size));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->velocity, 5.0f);
        EXPECT_EQ(read->added, 12u);
        EXPECT_EQ(std::u16string(read->name), u"renamed");
        EXPECT_EQ(read->extra, 77u);
        pack->UnlockChunk(SHIP);
        pack->Release();
    }
}

// Kept maps: a registered table (static, so its layouts outlive the test)
// and an unregistered copy of it, whose chains build their maps afresh.
std::vector<uint8_t> s_nestedImage;
void UpgradeWithNestedFilter(void* context, const void* oldData, void* newData, CTempHeap* heap);
constexpr PackVersion KEPT_SHIP_VERSIONS[] = {
    {SHIP_V0, nullptr, 0},
    {SHIP_V1, nullptr, 0},
    {SHIP_V2, nullptr, 1},
    {SHIP_V3, UpgradeWithNestedFilter, 0},
};
constexpr PackFilter KEPT_SHIP_FILTER = {SHIP, 4, KEPT_SHIP_VERSIONS};
// While its chain holds the table's maps, the step upgrades another pack file
// of the same table, which then has to build maps of its own.
void UpgradeWithNestedFilter(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    UpgradeToV3(&s_upgrades, oldData, newData, heap);
    if (!context)
        return;
    IPackFile* nested = PtCreate(ShipImage({8, 1.5f, {4, 5, 6}, 1, 2}));
    nested->Filter(1, &KEPT_SHIP_FILTER, nullptr);
    s_nestedImage = PtWrite(nested);
    nested->Release();
}

TEST_F(PackFilterTest, KeptMapsServeEveryLaterPackFileAlike) {
    const PackVersion unkept[] = {KEPT_SHIP_VERSIONS[0], KEPT_SHIP_VERSIONS[1], KEPT_SHIP_VERSIONS[2],
                                  {SHIP_V3, UpgradeWithNestedFilter, 0}};
    const PackFilter plain{SHIP, 4, unkept};
    auto upgrade = [](const PackFilter& filter, const ShipV0& ship, bool nest) {
        IPackFile* pack = PtCreate(ShipImage(ship));
        int marker = 0;
        pack->Filter(1, &filter, nest ? &marker : nullptr);
        std::vector<uint8_t> image = PtWrite(pack);
        pack->Release();
        return image;
    };
    const ShipV0 first{7, 2.5f, {1, 2, 3}, 9, 77};
    const ShipV0 second{8, 1.5f, {4, 5, 6}, 1, 2};
    const std::vector<uint8_t> expectFirst = upgrade(plain, first, false);
    const std::vector<uint8_t> expectSecond = upgrade(plain, second, false);
    ASSERT_NE(expectFirst, expectSecond);

    PackFilterKeepMaps(1, &KEPT_SHIP_FILTER);
    PackFilterKeepMaps(1, &KEPT_SHIP_FILTER);  // again: no second entry
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(upgrade(KEPT_SHIP_FILTER, first, false), expectFirst);
        EXPECT_EQ(upgrade(KEPT_SHIP_FILTER, second, false), expectSecond);
    }
    s_nestedImage.clear();
    EXPECT_EQ(upgrade(KEPT_SHIP_FILTER, first, true), expectFirst);
    EXPECT_EQ(s_nestedImage, expectSecond);
    // Both sets of maps went somewhere: the next pack files still come out alike.
    EXPECT_EQ(upgrade(KEPT_SHIP_FILTER, second, false), expectSecond);

    // A write in a layout of the table takes the same kept maps.
    const ShipV3 ship{9, 4.0f, {1, 2, 3, 4}, 0.5f, 6, 7, u"kept"};
    IPackFile* written = PackFileCreateEmpty(PT_FILE);
    written->WriteChunk(SHIP, 3, SHIP_V3, &ship);
    IPackFile* pack = PtCreate(PtWrite(written));
    written->Release();
    uint32_t size;
    const auto* read = static_cast<const ShipV3*>(pack->LockChunk(SHIP, 3, &size));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->id, 9u);
    EXPECT_EQ(read->velocity, 4.0f);
    EXPECT_EQ(read->color[3], 4u);
    EXPECT_EQ(read->added, 7u);
    EXPECT_EQ(PtWide(read->name), u"kept");
    pack->UnlockChunk(SHIP);
    pack->Release();
}

TEST_F(PackFilterTest, RetiredTypesAndFilterTables) {
    IPackFile* pack = PtCreate(ShipImage({1, 1, {}, 0, 0}));
    const PackFilter retired{SHIP, 0, nullptr};
    const PackFilter missing{PackFourCC("GONE"), 1, SHIP_VERSIONS};
    CLogCapture log;
    EXPECT_TRUE(pack->CheckFilterTable(1, &retired));
    EXPECT_TRUE(pack->CanFilter(1, &retired));
    EXPECT_FALSE(pack->Filter(1, &retired, nullptr));  // a deletion alone is no change
    EXPECT_EQ(pack->GetChunkVersion(SHIP), -1);
    EXPECT_TRUE(pack->CheckFilterTable(1, &retired));  // a retired type is expected to be absent
    EXPECT_TRUE(log.Take().empty());
    pack->Release();

    pack = PtCreate(ShipImage({1, 1, {}, 0, 0}));
    EXPECT_FALSE(pack->CheckFilterTable(1, &missing));
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Chunk 'SHIP' present in packfile but not in filter table."), std::string::npos);
    EXPECT_NE(lines[1].find("Chunk 'GONE' present in filter table but not in packfile."), std::string::npos);
    EXPECT_TRUE(pack->CanFilter(1, &missing));  // an absent chunk never blocks
    pack->Release();
}

TEST_F(PackFilterTest, DataNewerThanTheProgramIsRefusedNotFatal) {
    IPackFile* pack = PtCreate(ShipImage({1, 1, {}, 0, 0}, 4));
    EXPECT_FALSE(pack->CanFilter(1, &SHIP_FILTER));
    const unsigned failures = DataCheckGetFailures();
    EXPECT_FALSE(pack->Filter(1, &SHIP_FILTER, nullptr));
    EXPECT_GT(DataCheckGetFailures(), failures);
    EXPECT_EQ(pack->GetChunkVersion(SHIP), -1);
    pack->Release();
    // A version whose schema is retired cannot be read either.
    constexpr PackVersion retired[] = {{nullptr, nullptr, 0}, {SHIP_V1, nullptr, 0}};
    const PackFilter filter{SHIP, 2, retired};
    pack = PtCreate(ShipImage({1, 1, {}, 0, 0}));
    EXPECT_FALSE(pack->Filter(1, &filter, nullptr));
    EXPECT_EQ(pack->GetChunkVersion(SHIP), -1);
    pack->Release();
}

TEST_F(PackFilterTest, ChunksThatDoNotFitTheirSchemaAreDropped) {
    constexpr PackVersion versions[] = {{nullptr, nullptr, 0}, {nullptr, nullptr, 0}, {nullptr, nullptr, 0},
                                        {PT_ROOT, nullptr, 0}};
    const PackFilter filter{PT_CHUNK, 4, versions};
    const std::vector<uint8_t> good = PtGraphImage(PtGraph(), PACK_BITNESS_32, true);
    IPackFile* pack = PtCreate(good);
    EXPECT_FALSE(pack->Filter(1, &filter, nullptr));
    EXPECT_EQ(pack->GetChunkVersion(PT_CHUNK), 3);
    pack->Release();
    // The item count grown past the data, and a descriptor without its last entry.
    std::vector<uint8_t> bigCount = good;
    BytesStoreLe32(bigCount.data() + 28, 5000);
    std::vector<uint8_t> shortDescriptor = good;
    const uint32_t descriptor = 28 + BytesLoadLe32(good.data() + 24);
    BytesStoreLe32(shortDescriptor.data() + descriptor, BytesLoadLe32(good.data() + descriptor) - 1);
    // A node whose label is the node itself: the string runs across its own
    // pointer fields, which the fix-up is about to overwrite.
    constexpr PackVersion nodeVersions[] = {{PT_NODE, nullptr, 0}};
    const PackFilter nodeFilter{PT_CHUNK, 1, nodeVersions};
    PtData node;
    node.U32(0x00410041).U32(0).U32(0xFFFFFFF8).Pad(16).U32(2).U32(4).U32(8);
    const std::vector<uint8_t> selfLabel = PtImage().Chunk(PT_CHUNK, 0, node.bytes, 16).bytes;
    pack = PtCreate(selfLabel);
    ASSERT_NE(pack, nullptr);
    EXPECT_FALSE(pack->Filter(1, &nodeFilter, nullptr));
    EXPECT_EQ(pack->GetChunkVersion(PT_CHUNK), -1);
    pack->Release();
    // A descriptor that lists a pointer field no field of the data reaches
    // (null, after the node) beside the node's two: every listed field must
    // be one the schema finds.
    PtData extra;
    extra.U32(0).U32(0).U32(0).U32(0).U32(3).U32(4).U32(8).U32(12);
    const std::vector<uint8_t> extraListed = PtImage().Chunk(PT_CHUNK, 0, extra.bytes, 16).bytes;
    pack = PtCreate(extraListed);
    ASSERT_NE(pack, nullptr);
    EXPECT_FALSE(pack->Filter(1, &nodeFilter, nullptr));
    EXPECT_EQ(pack->GetChunkVersion(PT_CHUNK), -1);
    pack->Release();
    // Without it the node fits.
    PtData fitting;
    fitting.U32(0).U32(0).U32(0).U32(2).U32(4).U32(8);
    pack = PtCreate(PtImage().Chunk(PT_CHUNK, 0, fitting.bytes, 12).bytes);
    ASSERT_NE(pack, nullptr);
    EXPECT_FALSE(pack->Filter(1, &nodeFilter, nullptr));
    EXPECT_EQ(pack->GetChunkVersion(PT_CHUNK), 0);
    pack->Release();
    for (const std::vector<uint8_t>* image : {&bigCount, &shortDescriptor}) {
        pack = PtCreate(*image);
        ASSERT_NE(pack, nullptr);  // the pointers themselves are sound
        const unsigned failures = DataCheckGetFailures();
        EXPECT_FALSE(pack->Filter(1, &filter, nullptr));
        EXPECT_GT(DataCheckGetFailures(), failures);
        EXPECT_EQ(pack->GetChunkVersion(PT_CHUNK), -1);
        pack->Release();
    }
}

// Registered tables whose schemas share a child: the graph check's plans,
// kept from one Filter to the next, serve both.
constexpr PackVersion KEPT_ROOT_VERSIONS[] = {{nullptr, nullptr, 0}, {nullptr, nullptr, 0}, {nullptr, nullptr, 0},
                                              {PT_ROOT, nullptr, 0}};
constexpr PackFilter KEPT_ROOT_FILTER{PT_CHUNK, 4, KEPT_ROOT_VERSIONS};
constexpr PackVersion KEPT_NODE_VERSIONS[] = {{PT_NODE, nullptr, 0}};
constexpr PackFilter KEPT_NODE_FILTER{PT_CHUNK, 1, KEPT_NODE_VERSIONS};

TEST_F(PackFilterTest, KeptPlansCheckEveryLaterPackFileAlike) {
    const std::vector<uint8_t> good = PtGraphImage(PtGraph(), PACK_BITNESS_32, true);
    std::vector<uint8_t> bigCount = good;
    BytesStoreLe32(bigCount.data() + 28, 5000);
    // A node whose label runs across its own pointer fields.
    PtData node;
    node.U32(0x00410041).U32(0).U32(0xFFFFFFF8).Pad(16).U32(2).U32(4).U32(8);
    const std::vector<uint8_t> selfLabel = PtImage().Chunk(PT_CHUNK, 0, node.bytes, 16).bytes;
    PtData sound;
    sound.U32(0x00410041).U32(0).U32(0).Pad(16).U32(2).U32(4).U32(8);
    const std::vector<uint8_t> soundNode = PtImage().Chunk(PT_CHUNK, 0, sound.bytes, 16).bytes;
    PackFilterKeepMaps(1, &KEPT_ROOT_FILTER);
    PackFilterKeepMaps(1, &KEPT_NODE_FILTER);
    auto kept = [](const std::vector<uint8_t>& image, const PackFilter& filter) {
        IPackFile* pack = PtCreate(image);
        EXPECT_NE(pack, nullptr);
        if (!pack)
            return -2;
        pack->Filter(1, &filter, nullptr);
        const int version = pack->GetChunkVersion(PT_CHUNK);
        pack->Release();
        return version;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(kept(good, KEPT_ROOT_FILTER), 3);
        EXPECT_EQ(kept(bigCount, KEPT_ROOT_FILTER), -1);
        EXPECT_EQ(kept(selfLabel, KEPT_NODE_FILTER), -1);
        EXPECT_EQ(kept(soundNode, KEPT_NODE_FILTER), 0);
        EXPECT_EQ(kept(good, KEPT_ROOT_FILTER), 3);
    }
}

// A struct of plain values has nothing in it to follow, but it must lie
// inside the data wherever it is reached: as the root, or as a pointer's
// target near the end of the chunk.
TEST_F(PackFilterTest, PlainStructsMustFitTheData) {
    static constexpr PackFieldDef PAIR[] = {PackField(PACK_FIELD_DWORD, "a"), PackField(PACK_FIELD_DWORD, "b"),
                                            PackFieldEnd("Pair", 8)};
    static constexpr PackFieldDef HOLDER[] = {PackFieldRef(PACK_FIELD_PTR, "pair", PAIR), PackFieldEnd("Holder", 4)};
    static constexpr PackFieldDef PAIRS[] = {PackFieldRef(PACK_FIELD_ARRAY, "pairs", PAIR), PackFieldEnd("Pairs", 8)};
    static constexpr PackVersion PAIR_VERSIONS[] = {{PAIR, nullptr, 0}};
    static constexpr PackVersion HOLDER_VERSIONS[] = {{HOLDER, nullptr, 0}};
    static constexpr PackVersion PAIRS_VERSIONS[] = {{PAIRS, nullptr, 0}};
    struct Case {
        const char* what;
        const PackVersion* versions;
        PtData data;
        uint32_t descriptor;
        bool fits;
    };
    // The holder's descriptor (one pointer field, at 0) sits at 4, before the pair.
    const Case cases[] = {
        {"a root of eight bytes in eight", PAIR_VERSIONS, PtData().U32(5).U32(6), 0, true},
        {"a root of eight bytes in four", PAIR_VERSIONS, PtData().U32(5), 0, false},
        {"a pair after the descriptor", HOLDER_VERSIONS, PtData().U32(12).U32(1).U32(0).U32(5).U32(6), 4, true},
        {"a pair on the descriptor's last word", HOLDER_VERSIONS, PtData().U32(8).U32(1).U32(0), 4, false},
        // A counted array of pairs: the count at 0, its pointer at 4 (listed
        // by the descriptor at 8), a pair at 16.
        {"one pair counted", PAIRS_VERSIONS, PtData().U32(1).U32(12).U32(1).U32(4).U32(5).U32(6), 8, true},
        {"two pairs counted, one there", PAIRS_VERSIONS, PtData().U32(2).U32(12).U32(1).U32(4).U32(5).U32(6), 8,
         false},
        {"no pairs and no pointer", PAIRS_VERSIONS, PtData().U32(0).U32(0).U32(1).U32(4), 8, true},
        {"a pair counted without a pointer", PAIRS_VERSIONS, PtData().U32(1).U32(0).U32(1).U32(4).U32(5).U32(6), 8,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PackFilter filter{PT_CHUNK, 1, c.versions};
        IPackFile* pack = PtCreate(PtImage().Chunk(PT_CHUNK, 0, c.data.bytes, c.descriptor).bytes);
        ASSERT_NE(pack, nullptr);
        const unsigned failures = DataCheckGetFailures();
        pack->Filter(1, &filter, nullptr);
        EXPECT_EQ(pack->GetChunkVersion(PT_CHUNK), c.fits ? 0 : -1);
        EXPECT_EQ(DataCheckGetFailures() > failures, !c.fits);
        pack->Release();
    }
}

int s_nodeSteps;
void CountNodeStep(void*, const void*, void*, CTempHeap*) { ++s_nodeSteps; }

// Damaged data can pass the check on entry and still hold objects of two
// kinds at one address: here a node's label is the next node itself ("A").
// The writer would point both at one object, so the upgrade drops the chunk
// rather than hand a step or a reader a string that is a node.
TEST_F(PackFilterTest, AnAddressHoldingTwoKindsIsDroppedWhenConverted) {
    constexpr PackVersion versions[] = {{PT_NODE, nullptr, 0}, {PT_NODE, CountNodeStep, 0}};
    const PackFilter filter{PT_CHUNK, 2, versions};
    for (const bool aliased : {false, true}) {
        SCOPED_TRACE(aliased ? "label is the next node" : "no labels");
        // Node 0 at 0 (next -> 12, label -> 12 or null), node 1 at 12 (label -> itself or null).
        PtData node;
        node.U32(0x41).U32(8).U32(aliased ? 4 : 0).U32(0x41).U32(0).U32(aliased ? 0xFFFFFFF8 : 0);
        node.U32(4).U32(4).U32(8).U32(16).U32(20);  // the descriptor lists null pointer fields too
        IPackFile* pack = PtCreate(PtImage().Chunk(PT_CHUNK, 0, node.bytes, 24).bytes);
        ASSERT_NE(pack, nullptr);
        s_nodeSteps = 0;
        const unsigned failures = DataCheckGetFailures();
        EXPECT_EQ(pack->Filter(1, &filter, nullptr), !aliased);
        EXPECT_EQ(DataCheckGetFailures() > failures, aliased);
        EXPECT_EQ(s_nodeSteps, aliased ? 0 : 1);
        EXPECT_EQ(pack->GetChunkVersion(PT_CHUNK), aliased ? -1 : 1);
        pack->Release();
    }
}

TEST_F(PackFilterTest, ValidationStatuses) {
    constexpr PackVersion versions[] = {{nullptr, nullptr, 0}, {nullptr, nullptr, 0}, {nullptr, nullptr, 0},
                                        {PT_ROOT, nullptr, 0}};
    const PackFilter filter{PT_CHUNK, 4, versions};
    const PackFilter older{PT_CHUNK, 3, versions};
    auto status = [&](const std::vector<uint8_t>& image, const PackFilter* filters, unsigned count) {
        return PackFileValidateImage(static_cast<uint32_t>(image.size()), image.data(), filters, count);
    };
    for (unsigned bitness : {PACK_BITNESS_32, PACK_BITNESS_64}) {
        const std::vector<uint8_t> image = PtGraphImage(PtGraph(), bitness);
        EXPECT_EQ(status(image, &filter, 1), PACK_VALIDATE_OK);
        EXPECT_EQ(status(image, &older, 1), PACK_VALIDATE_NEWER_VERSION);
        EXPECT_EQ(status(image, nullptr, 0), PACK_VALIDATE_UNKNOWN_CHUNK);
        // The descriptor's first entry (the items pointer at 4) moved onto a plain field.
        const uint32_t descriptor = 28 + BytesLoadLe32(image.data() + 24);
        std::vector<uint8_t> moved = image;
        BytesStoreLe32(moved.data() + descriptor + 4, 0);
        EXPECT_EQ(status(moved, &filter, 1), PACK_VALIDATE_BAD_DESCRIPTOR);
        // The items pointer aimed past the chunk data.
        std::vector<uint8_t> outside = image;
        BytesStoreLe32(outside.data() + 28 + 4, 0x10000);
        EXPECT_EQ(status(outside, &filter, 1), PACK_VALIDATE_BAD_DATA);
        std::vector<uint8_t> trailing = image;
        trailing.push_back(0);
        EXPECT_EQ(status(trailing, &filter, 1), PACK_VALIDATE_BAD_DATA);
        std::vector<uint8_t> signature = image;
        signature[1] = 'X';
        EXPECT_EQ(status(signature, &filter, 1), PACK_VALIDATE_BAD_HEADER);
    }
}

// A listed pointer field may not overlap a string the walk reads (the
// fix-up would overwrite its bytes): one that ends where the string starts,
// or starts just past its terminator, leaves it alone; one a byte into it,
// on its terminator or anywhere along it (a string across several 64-byte
// stretches of the data) does not.
TEST(PackValidate, ListedFieldsMayNotOverlapAString) {
    static constexpr PackFieldDef TEXT[] = {PackField(PACK_FIELD_STRING, "text"), PackFieldEnd("Text", 4)};
    constexpr uint32_t START = 60, LENGTH = 150;  // the string's bytes, terminator included: [60, 210)
    std::vector<uint8_t> data(256, 0);
    BytesStoreLe32(data.data(), START);  // the root's pointer, self-relative
    std::memset(data.data() + START, 'a', LENGTH - 1);
    struct Case {
        uint32_t listed;
        bool clear;
    };
    const Case cases[] = {
        {START - 4, true}, {START - 3, false}, {START, false},      {100, false},
        {130, false},      {200, false},       {START + LENGTH - 1, false}, {START + LENGTH, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        uint8_t fields[8];
        BytesStoreLe32(fields, 0);
        BytesStoreLe32(fields + 4, c.listed);
        EXPECT_EQ(PfValidateGraph(data.data(), static_cast<uint32_t>(data.size()), TEXT, 4, false, nullptr, fields, 2),
                  c.clear);
    }
}
