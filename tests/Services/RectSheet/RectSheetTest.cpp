/*
 * Exercises a rectangle allocator on square sheets, first with exact placements and then with a
 * seeded random mix of allocations and frees. Alloc hands out a node and fills in its rectangle,
 * and that node is the handle Free needs later. Both tests finish by freeing everything and asking
 * for the whole sheet again, which succeeds only if the freed pieces have merged. The death test
 * covers a handle that outlived its allocation.
 */
#include "Services/RectSheet/RectSheet.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/Support/TestAssertion.h"

namespace {

// Edges are half-open: x1 and y1 lie just outside, so rectangles 0..64 and 64..128 touch without
// overlapping.
bool Overlap(const RectSheetRect& a, const RectSheetRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

using RectSheetDeathTest = TestDataHome;

}  // namespace

TEST(RectSheet, FixedCases) {
    CRectSheet* sheet = RectSheetCreate({256, 256});
    RectSheetRect rect;
    CRectSheet::Node* whole = sheet->Alloc({256, 256}, &rect);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ((std::vector<int>{rect.x0, rect.y0, rect.x1, rect.y1}), (std::vector<int>{0, 0, 256, 256}));
    EXPECT_TRUE(sheet->IsFull());
    EXPECT_EQ(sheet->Alloc({1, 1}, &rect), nullptr);
    // A failed Alloc zeroes the rectangle instead of leaving the earlier 256 by 256 result in it.
    EXPECT_EQ((std::vector<int>{rect.x0, rect.y0, rect.x1, rect.y1}), (std::vector<int>{0, 0, 0, 0}));
    sheet->Free(whole);

    CRectSheet::Node* small = sheet->Alloc({64, 32}, &rect);
    EXPECT_EQ((std::vector<int>{rect.x0, rect.y0, rect.x1, rect.y1}), (std::vector<int>{0, 0, 64, 32}));
    sheet->Free(small);
    std::vector<CRectSheet::Node*> quarters;
    for (int k = 0; k < 4; ++k) {
        quarters.push_back(sheet->Alloc({128, 128}, &rect));
        ASSERT_NE(quarters.back(), nullptr) << k;
    }
    EXPECT_TRUE(sheet->IsFull());
    for (CRectSheet::Node* node : quarters)
        sheet->Free(node);
    // Merged back into one free root: the whole area fits again.
    EXPECT_EQ(sheet->GetFreeTexels(), 256u * 256u);
    EXPECT_NE(sheet->Alloc({256, 256}, &rect), nullptr);
    Coord2u size;
    sheet->GetSize(&size);
    EXPECT_EQ(size.x, 256u);
    sheet->Release();
}

TEST(RectSheet, RandomPackingNeverOverlapsAndMergesBack) {
    std::mt19937 rng(3);
    CRectSheet* sheet = RectSheetCreate({512, 512});
    sheet->AddRef();
    EXPECT_EQ(sheet->GetRefCount(), 2u);
    // Creation already holds one reference, so this only undoes the AddRef and the sheet lives on.
    sheet->Release();
    struct Live {
        CRectSheet::Node* node;
        RectSheetRect rect;
    };
    std::vector<Live> live;
    for (int step = 0; step < 3000; ++step) {
        if (!live.empty() && rng() % 3 == 0) {
            const size_t k = rng() % live.size();
            sheet->Free(live[k].node);
            live.erase(live.begin() + static_cast<long>(k));
            continue;
        }
        // Each side is a power of two from 4 (4 << 0) to 64 (4 << 4), chosen independently.
        const Coord2u size{4u << (rng() % 5), 4u << (rng() % 5)};
        RectSheetRect rect;
        CRectSheet::Node* node = sheet->Alloc(size, &rect);
        // Running out of room is expected here, so a null node is not a failure.
        if (!node)
            continue;
        ASSERT_EQ(static_cast<uint32_t>(rect.x1 - rect.x0), size.x);
        ASSERT_EQ(static_cast<uint32_t>(rect.y1 - rect.y0), size.y);
        ASSERT_TRUE(rect.x0 >= 0 && rect.y0 >= 0 && rect.x1 <= 512 && rect.y1 <= 512);
        for (const Live& other : live)
            ASSERT_FALSE(Overlap(rect, other.rect)) << "step " << step;
        live.push_back({node, rect});
    }
    for (const Live& l : live)
        sheet->Free(l.node);
    EXPECT_EQ(sheet->GetFreeTexels(), 512u * 512u);
    RectSheetRect rect;
    EXPECT_NE(sheet->Alloc({512, 512}, &rect), nullptr);
    sheet->Release();
}

TEST_F(RectSheetDeathTest, FreeingASplitNodeOrAStaleHandle) {
    // The 32 by 64 request splits the root that node still points to, so the second Free meets a
    // node with children.
    EXPECT_ASSERTION(
        {
            CRectSheet* sheet = RectSheetCreate({64, 64});
            RectSheetRect rect;
            CRectSheet::Node* node = sheet->Alloc({64, 64}, &rect);
            sheet->Free(node);
            sheet->Alloc({32, 64}, &rect);
            sheet->Free(node);  // the root, now split
        },
        "!node->child[0] && !node->child[1]");
}
