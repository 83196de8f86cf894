// The job manager's lock-free queue under contention: producers that take
// their nodes from per-thread runs, consumers that give them back, every item
// dequeued exactly once.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Services/JobManager/JobManagerInt.h"
#include "tests/Support/TestPlatform.h"

namespace {

constexpr unsigned PRODUCERS = 3;
constexpr unsigned CONSUMERS = 3;
constexpr uintptr_t ITEMS_EACH = 100000;

// A slot of its own among the job manager's (the test starts no manager).
constinit CJmQueue s_queue(JM_STASH_SLOTS - 1);

}  // namespace

TEST(JmQueue, ItemsFromManyProducersAreTakenOnceEachInTheirOrder) {
    s_queue.Nodes().SetRefill(16);  // small refills: records are reused soon
    s_queue.Init();
    std::vector<std::atomic<uint8_t>> seen(PRODUCERS * ITEMS_EACH);
    std::atomic<uintptr_t> taken{0};
    std::atomic<bool> outOfOrder{false};
    std::vector<std::thread> threads;
    for (uintptr_t p = 0; p < PRODUCERS; ++p) {
        threads.emplace_back([p] {
            for (uintptr_t i = 0; i < ITEMS_EACH; ++i)
                s_queue.Enqueue(reinterpret_cast<void*>(p * ITEMS_EACH + i + 1));
        });
    }
    for (unsigned c = 0; c < CONSUMERS; ++c) {
        threads.emplace_back([&] {
            uintptr_t last[PRODUCERS] = {};
            while (taken.load() < PRODUCERS * ITEMS_EACH) {
                void* item = s_queue.Dequeue();
                if (!item)
                    continue;
                const uintptr_t value = reinterpret_cast<uintptr_t>(item) - 1;
                seen[value].fetch_add(1);
                // One producer's items leave in the order they came.
                const uintptr_t producer = value / ITEMS_EACH;
                if (value < last[producer])
                    outOfOrder = true;
                last[producer] = value;
                taken.fetch_add(1);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(outOfOrder.load());
    EXPECT_EQ(s_queue.Dequeue(), nullptr);
    for (size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i].load(), 1u) << "item " << i;
    s_queue.Drain();
    s_queue.Release();
}

// Nodes given back on one thread return to the thread that queues in runs of
// every length up to a full one and past it: none is handed out twice, none
// is lost, and once the lists are warm no new node is made.
TEST(JmQueue, NodesGivenBackInRunsOfAnyLengthAreReusedWithoutGrowth) {
    s_queue.Nodes().SetRefill(16);
    s_queue.Init();
    unsigned warm = 0;
    for (unsigned round = 0; round < 2; ++round) {
        for (uintptr_t count = 1; count <= 150; count += 7) {
            for (uintptr_t i = 0; i < count; ++i)
                s_queue.Enqueue(reinterpret_cast<void*>(i + 1));
            std::thread consumer([count] {
                for (uintptr_t i = 0; i < count; ++i)
                    ASSERT_EQ(s_queue.Dequeue(), reinterpret_cast<void*>(i + 1));
                ASSERT_EQ(s_queue.Dequeue(), nullptr);
                s_queue.Nodes().FlushGiven();
            });
            consumer.join();
        }
        if (round == 0)
            warm = s_queue.Nodes().Made();
    }
    EXPECT_EQ(s_queue.Nodes().Made(), warm);
    s_queue.Drain();
    s_queue.Release();
}

// Records of a size that is not a multiple of 16 keep their 16-byte
// alignment (the give checks it), across segments and refills.
TEST(JmFreeList, RecordsOfAnOddSizeStayAligned) {
    static constinit CJmFreeList list(20, nullptr);
    list.SetRefill(100);
    std::vector<void*> records;
    for (unsigned i = 0; i < 600; ++i) {
        records.push_back(list.Take());
        ASSERT_EQ(reinterpret_cast<uintptr_t>(records.back()) % 16, 0u) << i;
    }
    for (void* record : records)
        list.Give(record);
    EXPECT_EQ(list.Live(), 0u);
    list.Release();
}
