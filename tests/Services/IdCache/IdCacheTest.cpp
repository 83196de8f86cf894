#include "Services/IdCache/IdCache.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "Core/Collections/Hash.h"

namespace {

// Ids whose home slot in a table of `capacity` slots is `home`.
std::vector<uint32_t> IdsWithHome(unsigned home, unsigned capacity, unsigned count) {
    std::vector<uint32_t> ids;
    for (uint32_t id = 1; ids.size() < count; ++id) {
        if ((HashDword(id) & (capacity - 1)) == home)
            ids.push_back(id);
    }
    return ids;
}

std::set<uint32_t> Enumerate(const CIdCache& cache) {
    std::set<uint32_t> ids;
    unsigned position = 0;
    while (uint32_t id = cache.NextId(&position))
        EXPECT_TRUE(ids.insert(id).second) << "visited twice: " << id;
    return ids;
}

}  // namespace

TEST(IdCache, AddsOnceAndGrowsBeforeTheMembershipTest) {
    CIdCache cache;
    EXPECT_EQ(cache.Find(5), ID_CACHE_NOT_FOUND);
    unsigned position = 0;
    EXPECT_EQ(cache.NextId(&position), 0u);

    const unsigned capacities[] = {2, 4, 8, 8, 16};
    for (uint32_t id = 1; id <= 5; ++id) {
        EXPECT_TRUE(cache.Add(id * 100));
        EXPECT_EQ(cache.Capacity(), capacities[id - 1]) << "after id " << id;
    }
    EXPECT_FALSE(cache.Add(300));
    EXPECT_EQ(cache.Count(), 5u);

    CIdCache four;
    for (uint32_t id = 1; id <= 4; ++id)
        four.Add(id);
    EXPECT_EQ(four.Capacity(), 8u);
    EXPECT_FALSE(four.Add(2));  // already there, but the room for a fifth is made first
    EXPECT_EQ(four.Capacity(), 16u);
    EXPECT_EQ(four.Count(), 4u);
}

TEST(IdCache, RemovalInsideACollidingRunKeepsTheRestReachable) {
    struct Case {
        unsigned home;
        unsigned removed;  // index into the run
    };
    // Home 13 makes the run wrap past the last slot.
    const Case cases[] = {{3, 0}, {3, 4}, {3, 8}, {13, 2}, {13, 3}, {13, 6}};
    for (const Case& c : cases) {
        const std::vector<uint32_t> run = IdsWithHome(c.home, 16, 9);
        CIdCache cache;
        for (uint32_t id : run)
            cache.Add(id);
        ASSERT_EQ(cache.Capacity(), 16u);
        EXPECT_TRUE(cache.Remove(run[c.removed]));
        EXPECT_FALSE(cache.Remove(run[c.removed]));
        for (unsigned i = 0; i < run.size(); ++i) {
            if (i != c.removed) {
                EXPECT_NE(cache.Find(run[i]), ID_CACHE_NOT_FOUND) << "home " << c.home << " id " << i;
            }
        }
        EXPECT_EQ(cache.Count(), 8u);
    }
}

TEST(IdCache, AgreesWithASetUnderRandomChanges) {
    std::mt19937 random(11);
    std::uniform_int_distribution<uint32_t> ids(1, 400);
    CIdCache cache;
    std::set<uint32_t> oracle;
    for (int step = 0; step < 20000; ++step) {
        const uint32_t id = ids(random);
        if (random() % 3) {
            ASSERT_EQ(cache.Add(id), oracle.insert(id).second);
        } else {
            ASSERT_EQ(cache.Remove(id), oracle.erase(id) == 1);
        }
        if (step % 500 == 0) {
            ASSERT_EQ(Enumerate(cache), oracle);
            for (uint32_t probe = 1; probe <= 400; ++probe)
                ASSERT_EQ(cache.Find(probe) != ID_CACHE_NOT_FOUND, oracle.count(probe) == 1);
        }
    }

    const unsigned capacity = cache.Capacity();
    for (uint32_t id : oracle)
        ASSERT_TRUE(cache.Remove(id));
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.Capacity(), capacity);
    unsigned position = 0;
    EXPECT_EQ(cache.NextId(&position), 0u);
    EXPECT_EQ(position, capacity);
}

TEST(IdCache, CopyToAppendsInSlotOrder) {
    CIdCache cache;
    for (uint32_t id : {7u, 70u, 700u})
        cache.Add(id);
    TArray<uint32_t> out;
    out.Add(1);
    out.Add(2);
    cache.CopyTo(&out);
    ASSERT_EQ(out.Count(), 5u);
    EXPECT_EQ(out[0], 1u);
    EXPECT_EQ(out[1], 2u);
    unsigned position = 0;
    for (unsigned i = 2; i < 5; ++i)
        EXPECT_EQ(out[i], cache.NextId(&position));
}
