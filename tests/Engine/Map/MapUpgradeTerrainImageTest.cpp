/*
 * Writes a terrain image chunk of version 2 in four variants, with and without its table and its
 * embedded pages, and checks the version 3 records made from it. Each old page has to appear
 * twice, once in a raw list and once in a stripped one. The source records are shared by all
 * variants and stay unchanged, so they also serve as the expected values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Map/Format/MapFormatTerrainImage.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapPackedValue.h"

namespace terrainimagetest {
namespace {

// A count of zero returns early without using data, which may then be null.
std::vector<uint8_t> Bytes(const uint8_t* data, uint32_t count) {
    return count ? std::vector<uint8_t>(data, data + count) : std::vector<uint8_t>{};
}

TEST(MapUpgradeTerrainImageTest, PagedImageRecordsOfVersionTwoKeepEveryPageRawAndStripped) {
    PagedImageLayerV2 layers[2] = {{{1, 2, 3}, {512, 256}, {128, 64}}, {{4, 5, 6}, {32, 32}, {16, 16}}};
    // The second page has no filename, so the writer also gets a null string to store.
    PagedImagePageV2 pages[2] = {{0, {3, 4}, u"a.page", 0x10, 0xFF00FF00}, {1, {5, 6}, nullptr, 0x20, 0x11223344}};
    PagedImageTableDataV2 table = {0xABC, 2, layers, 2, pages};
    uint8_t raw[3] = {1, 2, 3};
    uint8_t compressed[2] = {9, 8};
    // The two blocks differ in length and content, which shows where each one goes: the three raw
    // bytes to the raw page, the two compressed bytes to the stripped page.
    PagedImageEmbeddedPageV2 embedded[1] = {{1, {7, 8}, 3, raw, 2, compressed}};
    PagedImageEmbeddedPagesDataV2 pageData = {1, embedded};
    const struct {
        PagedImageTableDataV2* table;
        PagedImageEmbeddedPagesDataV2* pages;
    } cases[] = {{&table, &pageData}, {&table, nullptr}, {nullptr, &pageData}, {nullptr, nullptr}};
    for (const auto& c : cases) {
        const MapTerrainImgV2 old = {c.table, c.pages};
        CMapWriter writer(1, 0);
        writer.WriteChunk(MAP_CHUNK_TRNI, 2, MAP_TERRAIN_IMG_V2, &old);
        TArray<uint8_t> file;
        writer.WriteToBuffer(&file);
        IPackFile* pack = maptest::OpenTestPack(std::vector<uint8_t>(file.begin(), file.end()));
        ASSERT_NE(pack, nullptr);
        ASSERT_EQ(pack->GetChunkVersion(MAP_CHUNK_TRNI), static_cast<int>(MAP_TRNI_VERSION));
        const auto* got = static_cast<const MapTerrainImgV3*>(
            MapLockChunk(pack, MAP_CHUNK_TRNI, MAP_TRNI_VERSION, sizeof(MapTerrainImgV3)));
        ASSERT_NE(got, nullptr);
        // The new table and page data come as a pair. If only one old record exists, the other is
        // created empty, which the else branches below check through its counts.
        const bool any = c.table || c.pages;
        // Either record makes both; with neither the chunk is unchanged.
        ASSERT_EQ(got->tableData != nullptr, any);
        ASSERT_EQ(got->pageData != nullptr, any);
        if (c.table) {
            const PagedImageTableDataV3& t = *got->tableData;
            EXPECT_EQ(Val(t.flags), 0xABCu);
            ASSERT_EQ(Val(t.layerCount), 2u);
            for (int i = 0; i < 2; ++i) {
                // The sizes are in bytes: 12 for the three formats, 8 for a pair of dimensions.
                // Version 2's dims become strippedDims, so layer 0 keeps 512 by 256 as raw and
                // gets 128 by 64 as stripped.
                EXPECT_EQ(std::memcmp(t.layers[i].formats, layers[i].formats, 12), 0);
                EXPECT_EQ(std::memcmp(t.layers[i].rawDims, layers[i].rawDims, 8), 0);
                EXPECT_EQ(std::memcmp(t.layers[i].strippedDims, layers[i].dims, 8), 0);
            }
            ASSERT_EQ(Val(t.rawPageCount), 2u);
            ASSERT_EQ(Val(t.strippedPageCount), 2u);
            for (int i = 0; i < 2; ++i) {
                // Both copies are held against the same old page. The filename is left out here
                // because it is the one field in which they differ.
                for (const PagedImagePageV2* page : {&t.rawPages[i], &t.strippedPages[i]}) {
                    EXPECT_EQ(Val(page->layer), Val(pages[i].layer));
                    EXPECT_EQ(std::memcmp(page->coord, pages[i].coord, 8), 0);
                    EXPECT_EQ(Val(page->flags), Val(pages[i].flags));
                    EXPECT_EQ(Val(page->solidColor), Val(pages[i].solidColor));
                }
                EXPECT_EQ(Val(t.rawPages[i].filename), nullptr);  // raw pages name no file
            }
            // The name moves to the stripped copy alone; checking for null first keeps PackedText
            // from reading a missing string.
            ASSERT_NE(Val(t.strippedPages[0].filename), nullptr);
            EXPECT_EQ(PackedText(t.strippedPages[0].filename), u"a.page");
        } else if (any) {
            EXPECT_EQ(Val(got->tableData->layerCount), 0u);
            EXPECT_EQ(Val(got->tableData->rawPageCount), 0u);
        }
        if (c.pages) {
            const PagedImageEmbeddedPagesDataV3& p = *got->pageData;
            ASSERT_EQ(Val(p.rawPageCount), 1u);
            ASSERT_EQ(Val(p.strippedPageCount), 1u);
            EXPECT_EQ(Val(p.rawPages[0].layer), 1u);
            EXPECT_EQ(Val(p.strippedPages[0].coord[1]), 8u);
            EXPECT_EQ(Bytes(p.rawPages[0].data, p.rawPages[0].dataCount), std::vector<uint8_t>({1, 2, 3}));
            EXPECT_EQ(Bytes(p.strippedPages[0].data, p.strippedPages[0].dataCount), std::vector<uint8_t>({9, 8}));
        } else if (any) {
            EXPECT_EQ(Val(got->pageData->rawPageCount), 0u);
        }
        pack->UnlockChunk(MAP_CHUNK_TRNI);
        pack->Release();
    }
}

}  // namespace
}  // namespace terrainimagetest
