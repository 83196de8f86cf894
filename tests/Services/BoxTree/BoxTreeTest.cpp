// The quantized box tree: splits, removal, moves, clamping, and queries
// against a brute-force search.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "Services/BoxTree/BoxTree.h"

namespace {

constexpr float WORLD_MIN[3] = {-1000, -1000, -100};
constexpr float WORLD_MAX[3] = {1000, 1000, 100};

// A cube around a centre, with half the edge length, so a half of 5 spans 10 units on each axis.
BoxTreeBox Box(float x, float y, float z, float half) {
    return BoxTreeBox{{x - half, y - half, z - half}, {x + half, y + half, z + half}};
}

// The tree keeps the results of its latest query, so they are copied out before another query
// replaces them. The set makes the comparison independent of the order in which items are found.
std::set<void*> Found(CBoxTree& tree, const BoxTreeBox& box) {
    tree.Query(box, nullptr, nullptr);
    return std::set<void*>(tree.Results().begin(), tree.Results().end());
}

// Counts the items by walking the nodes, independently of any query. Inner nodes can have empty
// slots, so all NODE_ENTRIES are tried and null children skipped.
unsigned CountItems(const CBoxTree::Node* node) {
    if (CBoxTree::IsLeaf(node))
        return CBoxTree::EntryCount(node);
    unsigned total = 0;
    for (unsigned i = 0; i < CBoxTree::NODE_ENTRIES; ++i)
        if (const CBoxTree::Node* child = CBoxTree::Child(node, i))
            total += CountItems(child);
    return total;
}

}  // namespace

// Eleven items are just enough for one split. They stand 100 apart from x = -500 to 500, and the
// split must lose none of them.
TEST(BoxTree, ElevenItemsSplitTheRootIntoTwoLeaves) {
    CBoxTree tree(WORLD_MIN, WORLD_MAX);
    int items[11];
    for (int i = 0; i < 11; ++i)
        tree.Insert(&items[i], Box(static_cast<float>(i * 100 - 500), 0, 0, 5));
    const CBoxTree::Node* root = tree.Root();
    ASSERT_FALSE(CBoxTree::IsLeaf(root));
    ASSERT_EQ(CBoxTree::EntryCount(root), 2u);
    for (unsigned i = 0; i < CBoxTree::NODE_ENTRIES; ++i) {
        if (const CBoxTree::Node* child = CBoxTree::Child(root, i)) {
            EXPECT_TRUE(CBoxTree::IsLeaf(child));
            EXPECT_LE(CBoxTree::EntryCount(child), CBoxTree::SPLIT_LIMIT);
        }
    }
    EXPECT_EQ(Found(tree, Box(0, 0, 0, 1000)).size(), 11u);
    // The query covers x from -410 to -390, where only the item at -400 lies; its neighbours end
    // at -495 and begin at -305.
    EXPECT_EQ(Found(tree, Box(-400, 0, 0, 10)), std::set<void*>({&items[1]}));
}

TEST(BoxTree, OutsideTheWorldIsClampedToItsBorder) {
    CBoxTree tree(WORLD_MIN, WORLD_MAX);
    int far = 0;
    // The item lies at x = 4999 to 5001, well past the world's edge at 1000, and must be kept
    // there and not dropped. A query around 1000 finds it, and one around 500 does not.
    tree.Insert(&far, Box(5000, 0, 0, 1));
    EXPECT_EQ(Found(tree, Box(1000, 0, 0, 0.5f)).size(), 1u);
    EXPECT_TRUE(Found(tree, Box(500, 0, 0, 10)).empty());
}

// 25 items are more than one leaf takes, so the removals have to fold inner nodes back until the
// root is a leaf again.
TEST(BoxTree, RemovingTheLastItemLeavesAnEmptyLeafRoot) {
    CBoxTree tree(WORLD_MIN, WORLD_MAX);
    int items[25];
    std::vector<CBoxTree::Item*> handles;
    for (int i = 0; i < 25; ++i)
        handles.push_back(tree.Insert(&items[i], Box(static_cast<float>(i * 30), static_cast<float>(i % 5), 0, 2)));
    for (CBoxTree::Item* handle : handles)
        tree.Remove(handle);
    EXPECT_TRUE(CBoxTree::IsLeaf(tree.Root()));
    EXPECT_EQ(CBoxTree::EntryCount(tree.Root()), 0u);
    EXPECT_TRUE(Found(tree, Box(0, 0, 0, 2000)).empty());
}

// Each move within the credit updates the item where it is and costs one. The move after that
// inserts it again, and the same handle stays valid throughout.
TEST(BoxTree, MovesStayInPlaceUntilTheCreditIsSpent) {
    CBoxTree tree(WORLD_MIN, WORLD_MAX);
    int item = 0;
    CBoxTree::Item* handle = tree.Insert(&item, Box(0, 0, 0, 1));
    const uint32_t credit = handle->moveCredit;
    EXPECT_GE(credit, 15u);
    EXPECT_LE(credit, 30u);
    for (uint32_t i = 0; i < credit; ++i)
        tree.Move(handle, Box(static_cast<float>(i), 0, 0, 1));
    EXPECT_EQ(handle->moveCredit, 0u);
    // The loop ended at i = credit - 1, so that is where the item must be found even though it
    // never changed its leaf.
    EXPECT_EQ(Found(tree, Box(static_cast<float>(credit - 1), 0, 0, 0.1f)).size(), 1u);
    tree.Move(handle, Box(200, 0, 0, 1));  // inserted again, with a new credit
    EXPECT_GE(handle->moveCredit, 15u);
    EXPECT_EQ(Found(tree, Box(200, 0, 0, 0.1f)).size(), 1u);
    EXPECT_TRUE(Found(tree, Box(0, 0, 0, 0.1f)).empty());
}

TEST(BoxTree, QueriesMatchABruteForceSearch) {
    CBoxTree tree(WORLD_MIN, WORLD_MAX);
    std::mt19937 random(9);
    std::uniform_real_distribution<float> place(-900, 900), size(0.5f, 40);
    constexpr int ITEMS = 600;
    // Only the addresses matter, as identities for the items. Being static, the array can also be
    // used in the filter at the end, a lambda without captures.
    static int items[ITEMS];
    std::vector<CBoxTree::Item*> handles(ITEMS);
    std::vector<BoxTreeBox> boxes(ITEMS);
    for (int i = 0; i < ITEMS; ++i) {
        // Dividing z by 10 keeps the centres within 90 of zero, as the world is only 100 high each
        // way.
        boxes[i] = Box(place(random), place(random), place(random) / 10, size(random));
        handles[i] = tree.Insert(&items[i], boxes[i]);
    }
    // Works out the expected items from boxes, which must therefore be updated with every move in
    // the tree. Items with a null handle have been removed and are skipped.
    auto check = [&] {
        for (int q = 0; q < 30; ++q) {
            const BoxTreeBox query = Box(place(random), place(random), 0, size(random) * 3);
            std::set<void*> expected;
            for (int i = 0; i < ITEMS; ++i) {
                if (!handles[i])
                    continue;
                bool overlap = true;
                for (int a = 0; a < 3; ++a)
                    overlap &= boxes[i].min[a] <= query.max[a] + 0.1f && query.min[a] <= boxes[i].max[a] + 0.1f;
                // Quantization may add items at the very border; every true overlap must be found.
                if (overlap && boxes[i].min[0] + 0.1f < query.max[0] && query.min[0] + 0.1f < boxes[i].max[0] &&
                    boxes[i].min[1] + 0.1f < query.max[1] && query.min[1] + 0.1f < boxes[i].max[1] &&
                    boxes[i].min[2] + 0.1f < query.max[2] && query.min[2] + 0.1f < boxes[i].max[2])
                    expected.insert(&items[i]);
            }
            const std::set<void*> found = Found(tree, query);
            // A one-way comparison: everything expected must be found, while extra items are
            // allowed. An item is expected only if it overlaps by more than 0.1 on every axis,
            // which leaves the rounding at the borders out of it. The sets are sorted, as
            // std::includes requires.
            EXPECT_TRUE(std::includes(found.begin(), found.end(), expected.begin(), expected.end()));
        }
    };
    check();
    // An item that survives is moved 40 times, more than the largest credit of 30, so both the
    // moves in place and the new insertions are exercised.
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < ITEMS; i += 3) {
            if (!handles[i])
                continue;
            if (random() % 20 == 0) {
                tree.Remove(handles[i]);
                // The null marks the item as gone for check and for the later rounds; its old
                // handle must not be used again.
                handles[i] = nullptr;
                continue;
            }
            boxes[i] = Box(place(random), place(random), place(random) / 10, size(random));
            tree.Move(handles[i], boxes[i]);
        }
    }
    check();
    unsigned live = 0;
    for (CBoxTree::Item* handle : handles)
        live += handle != nullptr;
    // Queries collect into a set and would hide an item stored twice; counting the leaves shows
    // both lost and doubled items.
    EXPECT_EQ(CountItems(tree.Root()), live);
    EXPECT_GT(CBoxTree::MaxQueryDepth(), 1u);
    // The filter sees every overlapping item.
    tree.Query(Box(0, 0, 0, 2000), [](void*, void* item) { return item == &items[0]; }, nullptr);
    // At most one and not exactly one, because item 0 is among those that the rounds may have
    // removed.
    EXPECT_LE(tree.Results().Count(), 1u);
}
