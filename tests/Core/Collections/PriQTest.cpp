/*
 * Checks a binary heap of caller-owned timers, each holding its key and heap index in an embedded
 * priority. Storing the index lets a timer be removed or given a new key without a search. The
 * tests verify the heap after such changes and then drain it, smallest key first.
 */
#include "Core/Collections/PriQ.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Timer {
    int id;
    CPriority priority;
};

constexpr int TIMER_LINK = static_cast<int>(offsetof(Timer, priority));

// Every node's link holds its heap index, and no child sorts before its parent.
void ExpectHeap(const TPriQ<Timer>& queue) {
    for (unsigned i = 0; i < queue.Count(); ++i) {
        EXPECT_EQ(queue[i]->priority.Index(), i);
        // The root has no parent. With i unsigned, (0 - 1) / 2 would wrap to 2147483647 and index
        // far outside the queue.
        if (i) {
            EXPECT_LE(queue[(i - 1) / 2]->priority.Key(), queue[i]->priority.Key());
        }
    }
}

}  // namespace

TEST(PriQ, PopsInKeyOrderThroughRemovalsAndUpdates) {
    std::mt19937 random(3);
    std::vector<Timer> timers(200);
    TPriQ<Timer> queue(TIMER_LINK);
    for (int i = 0; i < 200; ++i) {
        timers[i].id = i;
        queue.Push(&timers[i], random() % 1000);
    }
    ExpectHeap(queue);
    // Remove from the middle, change keys both ways.
    for (int i = 0; i < 200; i += 7)
        queue.Remove(&timers[i]);
    // Key 0 moves a timer towards the top, and 5000, above any pushed key, moves it down. Timers
    // already removed, such as 21, are skipped.
    for (int i = 1; i < 200; i += 5) {
        if (timers[i].priority.IsLinked())
            queue.SetKey(&timers[i], i % 2 ? 0 : 5000);
    }
    ExpectHeap(queue);
    std::vector<uint64_t> keys;
    while (Timer* t = queue.Pop()) {
        EXPECT_FALSE(t->priority.IsLinked());
        keys.push_back(t->priority.Key());
    }
    // The removed multiples of 7 run from 0 to 196, which makes 29.
    EXPECT_EQ(keys.size(), 200u - 29u);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(queue.Top(), nullptr);
}

TEST(PriQ, UpdateAfterAKeyChangeAndRemoveAtTheLastIndex) {
    Timer a{1, {}}, b{2, {}}, c{3, {}};
    TPriQ<Timer> queue(TIMER_LINK);
    queue.Push(&a, 10);
    queue.Push(&b, 20);
    queue.Push(&c, 30);
    queue.SetKey(&c, 5);
    EXPECT_EQ(queue.Top(), &c);
    // Removing the last index leaves no gap to fill from the end of the heap.
    queue.RemoveAt(queue.Count() - 1);
    ExpectHeap(queue);
    EXPECT_EQ(queue.Count(), 2u);
    queue.Clear();
    EXPECT_FALSE(a.priority.IsLinked());
}
