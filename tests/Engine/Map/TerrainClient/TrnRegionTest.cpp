#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Engine/Map/TerrainClient/TrnClient.h"
#include "tests/Support/TestDataHome.h"

namespace {

constexpr unsigned REGION_CHUNKS = 12;  // 3 x 3 blocks of 4 x 4 chunks

// The Block module of a streaming map: blocks load when the test says so.
class CRegionBlocks final : public ITrnBlocks {
public:
    Coord2u GetBlockDims() override { return {3, 3}; }
    bool IsBlockLoaded(Coord2u block) override { return loaded.count({block.x, block.y}) != 0; }
    void PinBlock(Coord2u block) override { ++pins[{block.x, block.y}]; }
    void UnpinBlock(Coord2u block) override { --pins[{block.x, block.y}]; }
    void AddListener(IBlockListener* l) override { listener = l; }
    void RemoveListener(IBlockListener* l) override {
        if (listener == l) listener = nullptr;
    }
    void Load(unsigned bx, unsigned by) {
        loaded.insert({bx, by});
        listener->OnBlockLoaded({bx, by});
    }

    std::set<std::pair<unsigned, unsigned>> loaded;
    std::map<std::pair<unsigned, unsigned>, int> pins;
    IBlockListener* listener = nullptr;
};

class TrnRegionTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        m_heights.assign(REGION_CHUNKS * REGION_CHUNKS * 35 * 35, 0.0f);
        for (unsigned i = 0; i < REGION_CHUNKS * REGION_CHUNKS; ++i) m_pins.push_back(&m_heights[i * 35 * 35 + 36]);
        const float side = REGION_CHUNKS * TRN_CHUNK_WORLD;
        const TrnClientTerrain terrain = {
            {m_pins.data(), {REGION_CHUNKS, REGION_CHUNKS}, {0, 0, side, side}}, [](void*, Coord2u) { return 0u; },
            nullptr, nullptr};
        m_client = std::make_unique<CTrnClient>(terrain);
        m_client->SetViewRadius(10000.0f);  // 3 chunks
        m_client->SetBlocks(&m_blocks);
    }
    // The viewer over chunk-space coordinates, then one step.
    void At(float cx, float cy) {
        const Coord3f p = {cx * TRN_CHUNK_WORLD, (REGION_CHUNKS - cy) * TRN_CHUNK_WORLD, 3000.0f};
        m_client->ViewerUpdate(p, p, true);
        m_client->Step(TRN_BUDGET_UNLIMITED);
    }
    bool Has(unsigned cx, unsigned cy) { return m_client->GetChunks().Get({cx, cy}) != nullptr; }
    unsigned Records() {
        unsigned n = 0;
        for (unsigned y = 0; y < REGION_CHUNKS; ++y)
            for (unsigned x = 0; x < REGION_CHUNKS; ++x) n += Has(x, y);
        return n;
    }

    std::vector<float> m_heights;
    std::vector<const float*> m_pins;
    CRegionBlocks m_blocks;
    std::unique_ptr<CTrnClient> m_client;
};

TEST_F(TrnRegionTest, ChunksAppearWithTheirBlocks) {
    ASSERT_NE(m_blocks.listener, nullptr);
    // Block (1, 2) holds chunk columns 4-7 of rows 0-3 (block rows count from the bottom).
    m_blocks.Load(1, 2);
    EXPECT_EQ((m_blocks.pins[{1, 2}]), 1);
    At(0.2f, 0.2f);
    EXPECT_EQ(m_client->GetActiveRect().x1, 4u);
    // Block (0, 2) has not loaded: its chunks wait.
    EXPECT_EQ(Records(), 0u);
    ASSERT_EQ(m_client->GetRegion().GetPending().Count(), 1u);
    EXPECT_EQ(m_client->GetRegion().GetPending()[0].block.y, 2u);

    // One column east reaches the loaded block: all 16 of its chunks, not only column 4.
    At(1.5f, 0.2f);
    EXPECT_EQ(Records(), 16u);
    EXPECT_TRUE(Has(7, 3));
    EXPECT_FALSE(Has(0, 0));
    EXPECT_TRUE(m_client->GetChunks().Get({7, 3})->IsBuilt());

    // The waiting request creates its chunks on the step after the block loads.
    m_blocks.Load(0, 2);
    EXPECT_EQ(Records(), 16u);
    m_client->Step(TRN_BUDGET_UNLIMITED);
    EXPECT_TRUE(Has(0, 0));
    EXPECT_TRUE(Has(3, 3));
    EXPECT_EQ(m_client->GetRegion().GetPending().Count(), 0u);
}

TEST_F(TrnRegionTest, ARequestWhoseViewerLeftIsDropped) {
    At(10.5f, 10.5f);  // chunks 7-11: blocks 1 and 2 of block rows 0 and 1
    EXPECT_EQ(m_client->GetRegion().GetPending().Count(), 4u);
    At(0.5f, 0.5f);  // back before they loaded
    m_blocks.Load(2, 0);
    m_client->Step(TRN_BUDGET_UNLIMITED);
    EXPECT_FALSE(Has(10, 10));
    // Only block (0, 2) of the new square waits now.
    ASSERT_EQ(m_client->GetRegion().GetPending().Count(), 1u);
    EXPECT_EQ(m_client->GetRegion().GetPending()[0].block.x, 0u);
    // The client lets go of every block it pinned.
    m_client.reset();
    EXPECT_EQ((m_blocks.pins[{2, 0}]), 0);
    EXPECT_EQ(m_blocks.listener, nullptr);
}

}  // namespace
