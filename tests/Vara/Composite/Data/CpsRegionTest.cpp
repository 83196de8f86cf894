// The hide rules and the atlas regions of a component: which regions a type
// paints, halving and rounding at low resolution, and blit rect sets whose
// indexes or rectangles reach past their tables or the atlas.

#include <gtest/gtest.h>

#include <vector>

#include "Vara/Composite/Data/CpsOverlap.h"
#include "Vara/Composite/Data/CpsTex.h"

namespace {

// A set of 17 regions, region r one rectangle at (r * 32, 0) to (r * 32 + 32, 64).
struct Atlas {
    std::vector<uint8_t> index;
    std::vector<PackCompositeRectV18> rects;
    PackCompositeBlitRectSetV18 set{};

    explicit Atlas(uint32_t size = 1024) {
        for (uint32_t r = 0; r <= 17; ++r)
            index.push_back(static_cast<uint8_t>(r));
        for (uint32_t r = 0; r < 17; ++r)
            rects.push_back({r * 32, 0, r * 32 + 32, 64});
        Point(size);
    }
    void Point(uint32_t size) {
        set.name = nullptr;
        set.size[0] = set.size[1] = size;
        set.rectIndexCount = static_cast<uint32_t>(index.size());
        set.rectIndex = index.data();
        set.rectArrayCount = static_cast<uint32_t>(rects.size());
        set.rectArray = rects.data();
    }
};

// The regions of a list, read back from the rectangles' left edges.
std::vector<unsigned> Regions(const CompositeRegionList& list) {
    std::vector<unsigned> out;
    for (const ImgRect& rect : list)
        out.push_back(rect.x0 / 32);
    return out;
}

std::vector<unsigned> Build(const Atlas& atlas, unsigned type, uint32_t flags, uint32_t mask, bool overlap) {
    CompositeRegionList list;
    CompositeBuildRegionList(atlas.set, type, flags, mask, overlap, false, &list);
    return Regions(list);
}

TEST(CompositeRegions, EachTypePaintsItsBaseRegionsThenTheMasksRegions) {
    const Atlas atlas;
    struct Case {
        unsigned type;
        uint32_t flags;
        bool overlap;
        std::vector<unsigned> regions;
    };
    const Case cases[] = {
        {0, 0, true, {12}},         {3, 0, true, {15}},           {4, 0, true, {9, 11}},
        {5, 0, true, {9}},          {6, 0, true, {9, 11, 10}},    {6, 1u << 16, true, {9, 10}},
        {7, 0, true, {11}},         {8, 0, true, {2, 3}},         {8, 0, false, {3}},
        {8, 1u << 2, true, {3}},    {9, 0, true, {0}},            {10, 0, true, {5, 4}},
        {10, 1u << 5, true, {4}},   {10, 0, false, {4}},          {11, 0, true, {6}},
        {12, 0, true, {1}},         {13, 0, true, {7}},           {14, 0, true, {8}},
        {COMPOSITE_TYPE_NONE, 0, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Build(atlas, c.type, c.flags, 0, c.overlap), c.regions) << "type " << c.type;
    // Mask bits 0 to 10 add regions 0 to 10, bit 16 region 11, bits 11 to 14 regions 12 to 15;
    // bit 15 and 17 add none.
    EXPECT_EQ(Build(atlas, COMPOSITE_TYPE_NONE, 0, 0x7FFu, true),
              (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Build(atlas, COMPOSITE_TYPE_NONE, 0, 1u << 16 | 1u << 11 | 1u << 14 | 1u << 15 | 1u << 17, true),
              (std::vector<unsigned>{11, 12, 15}));
    EXPECT_EQ(Build(atlas, 9, 0, 1u << 3, true), (std::vector<unsigned>{0, 3}));
    // An unknown type from the data paints the catch-all region.
    EXPECT_EQ(Build(atlas, 20, 0, 0, true), std::vector<unsigned>{16});
}

TEST(CompositeRegions, LowResolutionHalvesAndRoundsCornersOutwardsToTheGrid) {
    Atlas atlas;
    atlas.rects[9] = {290, 6, 330, 70};  // halved: 145, 3, 165, 35
    CompositeRegionList list;
    CompositeAddRegion(atlas.set, 9, true, &list);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list[0].x0, 144u);
    EXPECT_EQ(list[0].y0, 0u);
    EXPECT_EQ(list[0].x1, 168u);
    EXPECT_EQ(list[0].y1, 36u);
    EXPECT_EQ(CompositeAtlasSize(atlas.set, true).x, 512u);
    // Full resolution keeps grid rectangles as they are and rounds the others out too.
    list.SetCount(0);
    CompositeAddRegion(atlas.set, 9, false, &list);
    EXPECT_EQ(list[0].x0, 288u);
    EXPECT_EQ(list[0].x1, 332u);
    EXPECT_EQ(list[0].y1, 72u);
}

TEST(CompositeRegions, IndexesPastTheTablesAddNothingAndRectanglesAreCutToTheAtlas) {
    Atlas atlas(256);
    atlas.rects[2] = {240, 200, 900, 4000};  // reaches past the 256 x 256 atlas
    atlas.rects[3] = {300, 0, 400, 64};      // wholly outside
    CompositeRegionList list;
    CompositeAddRegion(atlas.set, 2, false, &list);
    CompositeAddRegion(atlas.set, 3, false, &list);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list[0].x1, 256u);
    EXPECT_EQ(list[0].y1, 256u);

    // An index table too short for the region, indexes past the rectangles, a falling pair.
    Atlas broken;
    broken.index.resize(12);  // regions 0 to 10 only
    broken.index[5] = 200;    // region 4 ends and region 5 starts past the 17 rectangles
    broken.index[8] = 6;      // region 7 falls from 7 to 6
    broken.Point(1024);
    list.SetCount(0);
    for (unsigned r : {4u, 5u, 7u, 11u, 16u, 40u})
        CompositeAddRegion(broken.set, r, false, &list);
    EXPECT_TRUE(Regions(list).empty()) << Regions(list).size();
    // Region 10 ends at index 11 of 17 rectangles: still read.
    CompositeAddRegion(broken.set, 10, false, &list);
    EXPECT_EQ(Regions(list), std::vector<unsigned>{10});
}

TEST(CompositeRegions, BoundsOfAList) {
    const Atlas atlas;
    CompositeRegionList list;
    EXPECT_EQ(CompositeRegionBounds(list, {1024, 512}).x0, 1024u);
    CompositeBuildRegionList(atlas.set, 4, 0, 0, true, false, &list);  // regions 9 and 11
    const ImgRect box = CompositeRegionBounds(list, {1024, 1024});
    EXPECT_EQ(box.x0, 9u * 32);
    EXPECT_EQ(box.x1, 12u * 32);
    EXPECT_EQ(box.y0, 0u);
    EXPECT_EQ(box.y1, 64u);
}

TEST(CompositeHideRules, AHiddenComponentHidesNothingAndHideBitsTouchTheirTypes) {
    PackCompositeFileDataV18 records[COMPOSITE_COMPONENT_TYPES] = {};
    const PackCompositeFileDataV18* components[COMPOSITE_COMPONENT_TYPES] = {};
    auto set = [&](unsigned type, uint32_t hide) {
        records[type].hideFlags = hide;
        components[type] = &records[type];
    };
    // A helmet (type 12, visited early) hides the hair (bit 10) and the face's overlap (bit 15).
    set(12, 1u << 10 | 1u << 15);
    // The hair, hidden, would hide the ears (bit 15 is O(face) and H(ears)) and the chest skin.
    set(6, 1u << 11);
    set(7, 0);
    set(5, 1u << 17);  // the face hides the beard
    const uint32_t mask = CompositeCombinedHideMask(components);
    EXPECT_EQ(mask, 1u << 10 | 1u << 15 | 1u << 17);
    EXPECT_FALSE(CompositeShowBase(6, mask));
    EXPECT_TRUE(CompositeShowBase(5, mask));
    EXPECT_FALSE(CompositeShowOverlap(5, mask));
    EXPECT_FALSE(CompositeShowBase(7, mask));
    EXPECT_FALSE(CompositeShowBase(4, mask));
    EXPECT_TRUE(CompositeShowBase(0, mask));  // the hair's chest bit was not taken
    EXPECT_TRUE(CompositeShowOverlap(0, mask));
    EXPECT_TRUE(CompositeShowBase(20, mask));

    // The order decides: once the face is hidden by the helmet, its beard bit goes too.
    set(12, 1u << 9);
    EXPECT_EQ(CompositeCombinedHideMask(components), 1u << 9 | 1u << 11);

    struct Touch {
        unsigned bit, type;
    };
    const Touch touches[] = {{0, 9},  {1, 12}, {2, 8},  {3, 8},  {4, 10}, {5, 10}, {6, 11}, {7, 13}, {8, 14},
                             {9, 5},  {10, 6}, {11, 0}, {12, 1}, {13, 2}, {14, 3}, {15, 7}, {16, 7}, {17, 4}};
    for (const Touch& t : touches)
        EXPECT_EQ(CompositeTypesTouchedByHideBits(1u << t.bit), 1u << t.type) << t.bit;
    EXPECT_EQ(CompositeTypesTouchedByHideBits(1u << 18 | 1u << 31), 0u);
    for (unsigned type = 0; type < COMPOSITE_COMPONENT_TYPES; ++type)
        EXPECT_EQ(CompositeTypesTouchedByHideBits(1u << CompositeHideBit(type)), 1u << type) << type;
}

}  // namespace
