/*
 * Checks the order in which the terrain task queue hands out work. Tasks carry a type and a stamp:
 * the oldest stamp is served first, and within it the types follow a fixed order. Tests fill the
 * queue, empty it through Drain and compare the recorded pairs, or remove tasks by chunk and see
 * which type becomes active.
 */
#include <gtest/gtest.h>

#include "Engine/Map/TerrainClient/TrnChunk.h"
#include "Engine/Map/TerrainClient/TrnTask.h"

namespace {

class TrnTaskTest : public testing::Test {
protected:
    void SetUp() override {
        // 128 x 32 cells hold a single row of four chunks.
        m_mgr.Init({128, 32}, 0.0f, 0.0f);
        for (unsigned x = 0; x < 4; ++x) m_chunk[x] = m_mgr.Create({x, 0});
    }
    // Serves the queues to the end: the order of (type, stamp) taken.
    std::vector<std::pair<unsigned, uint32_t>> Drain() {
        std::vector<std::pair<unsigned, uint32_t>> order;
        // The loop ends only because each Pop lowers the total; the head of the active type must
        // carry the current stamp at every step.
        while (m_queue.Total()) {
            const uint32_t stamp = m_queue.CurrentStamp();
            const unsigned type = m_queue.ActiveTask();
            EXPECT_EQ(m_queue.Head(type)->stamp, stamp);
            order.push_back({type, stamp});
            m_queue.Pop(type);
        }
        return order;
    }
    CTrnChunkMgr m_mgr;
    CTrnChunk* m_chunk[4];
    CTrnTaskQueue m_queue;
};

using Order = std::vector<std::pair<unsigned, uint32_t>>;

TEST_F(TrnTaskTest, OldestStampFirstThenTypesInOrder) {
    m_queue.Add(TASK_BUILD, 5, m_chunk[0]);
    m_queue.Add(TASK_LOD, 4, m_chunk[1]);
    EXPECT_EQ(Drain(), (Order{{TASK_LOD, 4}, {TASK_BUILD, 5}}));

    m_queue.Add(TASK_MATERIAL_REQUEST, 2, m_chunk[2]);
    m_queue.Add(TASK_BUILD, 2, m_chunk[2]);
    // A triangulation task has a stamp but no chunk.
    m_queue.AddTriangulation(3);
    m_queue.Add(TASK_MATERIAL_ASSIGN, 2, m_chunk[3]);
    EXPECT_EQ(Drain(), (Order{{TASK_BUILD, 2}, {TASK_MATERIAL_REQUEST, 2}, {TASK_MATERIAL_ASSIGN, 2}, {TASK_TRIANGULATION, 3}}));
    // An empty queue reports stamp 0 and no active type.
    EXPECT_EQ(m_queue.CurrentStamp(), 0u);
    EXPECT_EQ(m_queue.ActiveTask(), unsigned(TASK_NONE));
}

TEST_F(TrnTaskTest, PassedTypesWaitForTheirStampToComeAgain) {
    m_queue.Add(TASK_BUILD, 1, m_chunk[0]);
    m_queue.Add(TASK_MATERIAL_REQUEST, 1, m_chunk[0]);
    EXPECT_EQ(m_queue.CurrentStamp(), 1u);
    m_queue.Pop(TASK_BUILD);
    EXPECT_EQ(m_queue.ActiveTask(), unsigned(TASK_MATERIAL_REQUEST));
    // A stamp-1 task arriving in a type already passed is served after the others.
    m_queue.Add(TASK_LOD, 1, m_chunk[1]);
    EXPECT_EQ(Drain(), (Order{{TASK_MATERIAL_REQUEST, 1}, {TASK_LOD, 1}}));
}

TEST_F(TrnTaskTest, ChunkTasksAreQueuedOnceAndRemovedByChunk) {
    m_queue.Add(TASK_BUILD, 1, m_chunk[0]);
    m_queue.Add(TASK_BUILD, 1, m_chunk[0]);
    EXPECT_EQ(m_queue.Count(TASK_BUILD), 1u);
    EXPECT_TRUE(m_chunk[0]->FlagTest(CHUNK_FLAG_BUILD_QUEUED));
    m_queue.Add(TASK_MATERIAL_ASSIGN, 1, m_chunk[0]);
    m_queue.Add(TASK_MATERIAL_ASSIGN, 1, m_chunk[0]);
    // Build tasks are guarded by a flag on the chunk, so a repeat is ignored; material assignments
    // have no such limit and both stay queued.
    EXPECT_EQ(m_queue.Count(TASK_MATERIAL_ASSIGN), 2u);

    m_queue.Add(TASK_LOD, 1, m_chunk[1]);
    m_queue.Add(TASK_LOD, 2, m_chunk[2]);
    EXPECT_EQ(m_queue.CurrentStamp(), 1u);
    // Removing the last stamp-1 build moves on to the next type of that stamp.
    m_queue.RemoveChunk(TASK_BUILD, {0, 0});
    EXPECT_EQ(m_queue.ActiveTask(), unsigned(TASK_LOD));
    // One call removes both queued assignments of the chunk.
    m_queue.RemoveChunk(TASK_MATERIAL_ASSIGN, {0, 0});
    EXPECT_EQ(m_queue.Count(TASK_MATERIAL_ASSIGN), 0u);
    EXPECT_EQ(Drain(), (Order{{TASK_LOD, 1}, {TASK_LOD, 2}}));
    EXPECT_EQ(m_queue.Total(), 0u);
}

}  // namespace
