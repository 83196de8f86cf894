/*
 * Loads small test maps held in memory into a CLayers and checks what its enumerators and lookups
 * give back: layer ids, the props of a layer, metadata entries and a prop's layer mask. Each
 * enumerator moves a cursor the caller starts at 0 and returns false at the end. Failed lookups
 * are checked too, as is a chunk that names a layer it does not define.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Map/Layers/Layers.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Support/LogCapture.h"

namespace {

// The pack is released as soon as Load returns, so later queries run without it. A failed ASSERT
// leaves this helper, not the test that called it.
void LoadLayers(CLayers* layers, const std::vector<uint8_t>& bytes) {
    IPackFile* pack = maptest::OpenTestPack(bytes);
    ASSERT_NE(pack, nullptr);
    layers->Load(pack);
    pack->Release();
}

std::vector<uint64_t> Props(const CLayers& layers, uint32_t layerId) {
    std::vector<uint64_t> guids;
    unsigned index = 0;
    uint64_t guid = 0;
    while (layers.EnumLayerProps(layerId, &index, &guid))
        guids.push_back(guid);
    return guids;
}

TEST(MapLayersTest, LayersListTheirPropsAndMetaData) {
    CLayers layers;
    LoadLayers(&layers, maptest::WriteTestMap());
    std::vector<uint32_t> ids;
    unsigned index = 0;
    uint32_t id = 0;
    while (layers.EnumLayerIds(&index, &id))
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{0, 33}));

    EXPECT_EQ(Props(layers, 0), (std::vector<uint64_t>{maptest::PROP_A, maptest::PROP_B}));
    EXPECT_EQ(Props(layers, 33), (std::vector<uint64_t>{maptest::PROP_A}));  // bit 33: word 1, bit 1
    EXPECT_EQ(layers.GetLayerPropCount(0), 2u);

    index = 0;
    // One meta is reused, so words[3] is that of the second entry; the third call finds none.
    LayerMetaData meta;
    ASSERT_TRUE(layers.EnumLayerMetaData(0, &index, &meta));
    ASSERT_TRUE(layers.EnumLayerMetaData(0, &index, &meta));
    EXPECT_EQ(meta.words[3], 8u);
    EXPECT_FALSE(layers.EnumLayerMetaData(0, &index, &meta));

    TArray<uint32_t> mask;
    ASSERT_TRUE(layers.GetPropLayerMask(maptest::PROP_A, &mask));
    ASSERT_EQ(mask.Count(), 2u);
    EXPECT_EQ(mask[1], 0x2u);
    // A marker value of 99 shows that a failed lookup neither clears nor fills the caller's array.
    mask.Clear();
    mask.Add(99);
    EXPECT_FALSE(layers.GetPropLayerMask(0x5555, &mask));
    ASSERT_EQ(mask.Count(), 1u);  // untouched
    EXPECT_EQ(mask[0], 99u);
}

TEST(MapLayersTest, MapWithoutChunkHasNoLayers) {
    CLayers layers;
    LoadLayers(&layers, maptest::WriteTestMap(1, 0, maptest::WITH_PARAMS));
    unsigned index = 0;
    uint32_t id = 0;
    EXPECT_FALSE(layers.EnumLayerIds(&index, &id));
    TArray<uint32_t> mask;
    EXPECT_FALSE(layers.GetPropLayerMask(maptest::PROP_A, &mask));
}

TEST(MapLayersTest, PropBitOfAMissingLayerIsDropped) {
    maptest::LayerFixture fixture;
    // 0x5 is binary 101, hence bits 0 and 2.
    fixture.bitsA[0] = 0x5;  // layers 0 and 2; layer 2 does not exist
    CMapWriter writer(1, 0);
    writer.WriteLayers(fixture.Chunk());
    TArray<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBuffer(&bytes));
    CLogCapture log;
    CLayers layers;
    LoadLayers(&layers, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(Props(layers, 0), (std::vector<uint64_t>{maptest::PROP_A, maptest::PROP_B}));
    EXPECT_EQ(Props(layers, 33), (std::vector<uint64_t>{maptest::PROP_A}));
    bool reported = false;
    for (const std::string& line : CLogCapture::Take())
        reported |= line.find("layer 2") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace
