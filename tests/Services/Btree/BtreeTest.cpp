/*
 * Tests a B-tree of fixed-size records ordered by a caller's comparison function. Small helpers
 * insert, remove and validate, and the results are held against known shapes, sorted sequences and
 * a std::multiset. Iteration runs from the largest record to the smallest. An iterator is attached
 * to the tree from a successful Begin until it runs off the end or End is called, and the tree
 * must not be changed or destroyed in between.
 */
#include "Services/Btree/Btree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "tests/Support/TestAssertion.h"

namespace {

// Ordered by key only, so records with one key are equal to the tree; the
// serial tells copies apart.
struct Record {
    int32_t key;
    uint32_t serial;
};

// Comparing rather than subtracting gives the right sign even for keys so far apart that their
// difference would overflow an int32_t.
int CompareRecords(const void* key, const void* record, void*) {
    const int32_t a = static_cast<const Record*>(key)->key;
    const int32_t b = static_cast<const Record*>(record)->key;
    return a < b ? -1 : a > b ? 1 : 0;
}

// Looks a record up by a bare 64-bit number instead of a Record.
int CompareWide(const void* key, const void* record, void* userData) {
    // The key comes first and the record second, and here they have different types, so the tree
    // must not swap them. The user data is an offset added to the key: 200 with offset 100 matches
    // record 300.
    const int64_t a = *static_cast<const int64_t*>(key) + *static_cast<const int64_t*>(userData);
    const int64_t b = static_cast<const Record*>(record)->key;
    return a < b ? -1 : a > b ? 1 : 0;
}

std::vector<int32_t> Descending(CBtree* tree) {
    std::vector<int32_t> keys;
    CBtreeIterator it;
    // Running until Next gives null also detaches the iterator, so callers may change the tree as
    // soon as this returns.
    for (void* r = it.Begin(tree); r; r = it.Next())
        keys.push_back(static_cast<Record*>(r)->key);
    return keys;
}

void Put(CBtree& tree, int32_t key, uint32_t serial) {
    // The record is a local that is gone after the call, so the tree has to keep its own bytes,
    // not this address.
    const Record record{key, serial};
    tree.Insert(&record);
}

bool Take(CBtree& tree, int32_t key, uint32_t serial) {
    // The comparison ignores the serial, so this removes some record with the key, not necessarily
    // the copy with that serial.
    const Record record{key, serial};
    return tree.Remove(&record);
}

BtreeStats Checked(const CBtree& tree) {
    BtreeStats stats;
    // EXPECT is used because gtest's ASSERT macros return without a value and so can't be used in
    // a function that returns one.
    EXPECT_TRUE(tree.Validate(&stats));
    return stats;
}

}  // namespace

TEST(Btree, SeventeenAscendingRecordsSplitTheRootOnce) {
    CBtree tree(CompareRecords, sizeof(Record));
    // Sixteen records still fit in the root, so the height stays 1.
    for (int32_t k = 1; k <= 16; ++k)
        Put(tree, k, 0);
    BtreeStats stats = Checked(tree);
    EXPECT_EQ(stats.height, 1u);
    EXPECT_EQ(stats.rootRecords, 16u);

    // The seventeenth record splits the full root: 9 moves up, 1 to 8 stay on one side and 10 to
    // 17 go to the other, which makes three nodes.
    Put(tree, 17, 0);
    stats = Checked(tree);
    EXPECT_EQ(stats.height, 2u);
    EXPECT_EQ(stats.nodes, 3u);
    EXPECT_EQ(stats.rootRecords, 1u);  // 9, over two leaves of 8
    const Record nine{9, 0};
    EXPECT_EQ(static_cast<Record*>(tree.Find(&nine))->key, 9);
}

TEST(Btree, RemovingEveryRecordInAnyOrderEmptiesTheTree) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        CBtree tree(CompareRecords, sizeof(Record));
        // Sizes go from 300 to 1003, and the keys, all different, start at -50 so that negative
        // ones are ordered as well.
        std::vector<int32_t> keys(300 + round * 37);
        std::iota(keys.begin(), keys.end(), -50);
        std::shuffle(keys.begin(), keys.end(), random);
        for (int32_t k : keys)
            Put(tree, k, 0);
        // A second shuffle makes the removal order independent of the insertion order, so nodes
        // run low in varied places.
        std::shuffle(keys.begin(), keys.end(), random);
        for (int32_t k : keys)
            ASSERT_TRUE(Take(tree, k, 0));
        EXPECT_TRUE(tree.IsEmpty());
        EXPECT_EQ(Checked(tree).records, 0u);
        // Removing from a tree that has been emptied must simply report false, though key 1 was
        // once there.
        EXPECT_FALSE(Take(tree, 1, 0));
    }
}

TEST(Btree, FindsByAnotherComparisonThatOrdersTheSameWay) {
    CBtree tree(CompareRecords, sizeof(Record));
    // Only multiples of 3 are stored. With the offset, 200 becomes 300, which is present with
    // serial 3000, and 201 becomes 301, which is not.
    for (int32_t k = 0; k < 1000; k += 3)
        Put(tree, k, static_cast<uint32_t>(k) * 10);
    int64_t offset = 100;
    const int64_t wanted = 200;  // 300 after the offset
    auto* found = static_cast<Record*>(tree.Find(&wanted, CompareWide, &offset));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->serial, 3000u);
    const int64_t missing = 201;
    EXPECT_EQ(tree.Find(&missing, CompareWide, &offset), nullptr);
}

TEST(Btree, RecordsSmallerThanAPointerAreCopiedWhole) {
    auto compare = [](const void* key, const void* record, void*) {
        return int{*static_cast<const uint8_t*>(key)} - int{*static_cast<const uint8_t*>(record)};
    };
    CBtree tree(compare, 1);
    for (unsigned v = 0; v < 256; ++v) {
        // Since 37 is odd, v * 37 modulo 256 takes every byte value exactly once but not in order:
        // v = 7 gives 259, stored as 3.
        const uint8_t byte = static_cast<uint8_t>(v * 37);
        tree.Insert(&byte);
    }
    const uint8_t probe = 200;
    EXPECT_EQ(*static_cast<uint8_t*>(tree.Find(&probe)), 200);
    EXPECT_EQ(Checked(tree).records, 256u);
}

TEST(Btree, IteratorDetachesAtTheEnd) {
    CBtree tree(CompareRecords, sizeof(Record));
    CBtreeIterator it;
    // On an empty tree Begin returns null and leaves the iterator detached, which is why the
    // insertion that follows is accepted.
    EXPECT_EQ(it.Begin(&tree), nullptr);
    Put(tree, 1, 0);  // not attached: allowed

    for (int32_t k = 2; k <= 500; ++k)
        Put(tree, k, 0);
    std::vector<int32_t> expected(500);
    // Filling from the back with 1, 2, 3 leaves 500 at the front, the descending order the
    // iterator delivers.
    std::iota(expected.rbegin(), expected.rend(), 1);
    EXPECT_EQ(Descending(&tree), expected);
    Put(tree, 0, 0);  // every iterator has detached

    EXPECT_NE(it.Begin(&tree), nullptr);
    // End detaches an iterator that stopped partway; without it the removal below would assert.
    it.End();
    EXPECT_TRUE(Take(tree, 0, 0));
}

TEST(Btree, AgreesWithMultisetUnderLongRandomSequences) {
    struct Case {
        int32_t keyRange;  // small ranges store many equal records
        unsigned operations;
        unsigned insertPercent;
    };
    // With 50 keys and 55 percent insertions, about 6000 records remain, some 120 per key, so runs
    // of equal records fill whole nodes. With 1 << 30 keys nearly every record is distinct.
    const Case cases[] = {{50, 60000, 55}, {100000, 100000, 60}, {5000, 100000, 50}, {1 << 30, 40000, 80}};
    std::mt19937 random(2024);
    for (const Case& c : cases) {
        CBtree tree(CompareRecords, sizeof(Record));
        std::multiset<int32_t> oracle;
        std::uniform_int_distribution<int32_t> keys(0, c.keyRange - 1);
        std::uniform_int_distribution<unsigned> percent(0, 99);
        for (unsigned op = 0; op < c.operations; ++op) {
            const Record r{keys(random), op};
            if (percent(random) < c.insertPercent) {
                tree.Insert(&r);
                oracle.insert(r.key);
            } else {
                // The lookup precedes the removal so the expected result is known. Erasing by
                // iterator drops one copy, as Remove does; erasing by key would drop all equal
                // ones.
                const auto at = oracle.find(r.key);
                const bool removed = tree.Remove(&r);
                ASSERT_EQ(removed, at != oracle.end()) << "key " << r.key;
                if (at != oracle.end())
                    oracle.erase(at);
            }
            // The probe uses a fresh key, so lookups also hit keys that this step did not touch,
            // and absent ones.
            const Record probe{keys(random), 0};
            auto* found = static_cast<Record*>(tree.Find(&probe));
            ASSERT_EQ(found != nullptr, oracle.count(probe.key) != 0);
            if (found) {
                ASSERT_EQ(found->key, probe.key);
            }
            // Operation 0 qualifies too, so the check covers a tree with at most one record as
            // well as large ones.
            if (op % 5000 == 0) {
                BtreeStats stats;
                ASSERT_TRUE(tree.Validate(&stats)) << "after operation " << op;
                ASSERT_EQ(stats.records, oracle.size());
            }
        }
        BtreeStats stats;
        ASSERT_TRUE(tree.Validate(&stats));
        EXPECT_EQ(Descending(&tree), std::vector<int32_t>(oracle.rbegin(), oracle.rend()));
    }
}

using BtreeDeathTest = TestDataHome;

TEST_F(BtreeDeathTest, ChangesWhileAnIteratorIsAttachedAreRefused) {
    struct Step {
        // The lambdas below capture nothing, which lets them convert to a plain function pointer.
        void (*change)(CBtree*);
    };
    const Step steps[] = {
        {[](CBtree* tree) { Put(*tree, 2, 0); }},
        {[](CBtree* tree) { Take(*tree, 1, 0); }},
        {[](CBtree* tree) { tree->~CBtree(); }},
    };
    for (const Step& step : steps) {
        // Inserting, removing and destroying must all stop at the same check, because Begin has
        // left the iterator attached to the one record.
        EXPECT_ASSERTION(
            {
                CBtree tree(CompareRecords, sizeof(Record));
                Put(tree, 1, 0);
                CBtreeIterator it;
                it.Begin(&tree);
                step.change(&tree);
            },
            "!m_iterators");
    }
}
