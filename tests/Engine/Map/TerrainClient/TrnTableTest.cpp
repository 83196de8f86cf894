/*
 * Checks the precomputed box and triangle tables of a terrain chunk, and the box map that is built
 * on them. Fixed anchor values pin the numbering, while loops over whole tables test geometric
 * rules such as right angles, winding and bit ranges. The box map tests split boxes from the root
 * down, build the leaf list and compare its order, count and shape with the tables. Splits must go
 * parent first, which the last test confirms through assertions.
 */
#include <gtest/gtest.h>

#include "Engine/Map/TerrainClient/TrnChunkBox.h"
#include "Engine/Map/TerrainClient/TrnTable.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestDataHome.h"

namespace {

const TrnTables& T = g_trnTables;

TEST(TrnTableTest, BoxTreeMatchesItsAnchors) {
    // Bit 1 is the left border, 2 right, 4 top and 8 bottom. Box 1 is the top-left quarter, so it
    // has 1 + 4 = 5; the root touches all four sides and has 15.
    const uint8_t masks[5] = {15, 5, 6, 9, 10};
    for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(T.box[i].borderMask, masks[i]) << i;
    const uint16_t offsets[5] = {0, 0, 1024, 2048, 3072};
    for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(T.box[i].triBitOffset, offsets[i]) << i;
    // Left neighbour of box 1 is box 2 of the chunk to the west.
    EXPECT_EQ(T.box[1].neighbour[BOX_EDGE_LEFT], 2);
    EXPECT_EQ(T.box[1].neighbour[BOX_EDGE_RIGHT], 2);
    EXPECT_EQ(T.box[1].neighbour[BOX_EDGE_BOTTOM], 3);
    // Levels start at boxes 0, 1, 5, 21, 85 and 341 with sizes 32 down to 1, so 340 is the last
    // box that can be split and 1364 the last of all.
    EXPECT_EQ(T.box[341].size, 1);
    EXPECT_EQ(T.box[340].size, 2);
    EXPECT_EQ(T.box[1364].col, 31);
    EXPECT_EQ(T.box[1364].row, 31);
    // A box of size s owns 4 s^2 bits; siblings follow each other.
    for (unsigned i = 1; i < TRN_BOXES; i += 4) {
        const unsigned s = T.box[i].size;
        for (unsigned k = 1; k < 4; ++k) EXPECT_EQ(T.box[i + k].triBitOffset, T.box[i].triBitOffset + k * 4 * s * s);
    }
}

TEST(TrnTableTest, TriangleTreeMatchesItsAnchors) {
    // The first vertex is the apex, the other two are the ends of the hypotenuse. Nodes 0 and 1
    // halve the chunk from top right to bottom left; nodes 2 to 5 are its left, top, right and
    // bottom quarters around centre vertex 4.
    const uint16_t nodes[6][3] = {{1, 2, 0}, {3, 0, 2}, {4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {4, 3, 0}};
    for (unsigned n = 0; n < 6; ++n) {
        for (unsigned k = 0; k < 3; ++k) EXPECT_EQ(T.node[n].vert[k], nodes[n][k]) << n;
    }
    const TrnVertPos corners[5] = {{0, 32}, {0, 0}, {32, 0}, {32, 32}, {16, 16}};
    for (unsigned v = 0; v < 5; ++v) {
        EXPECT_EQ(T.vert[v].col, corners[v].col);
        EXPECT_EQ(T.vert[v].row, corners[v].row);
    }
    EXPECT_EQ(T.node[0].baseNeighbour, 1);
    EXPECT_EQ(T.node[1].baseNeighbour, 0);
    // The hypotenuse of node 2 lies on the left border, so its neighbour is the right quarter,
    // node 4, of the next chunk. Top and bottom, 3 and 5, pair up the same way.
    EXPECT_EQ(T.node[2].baseNeighbour, 4);
    EXPECT_EQ(T.node[3].baseNeighbour, 5);
    for (unsigned n = 0; n < 14; ++n) EXPECT_TRUE(T.node[n].border) << n;
    // Every grid point has one vertex number and back.
    for (unsigned g = 0; g < TRN_CHUNK_VERTS; ++g) {
        const TrnVertPos p = T.vert[T.gridToVert[g]];
        EXPECT_EQ(p.row * CHUNK_VERTS_PER_SIDE + p.col, g);
    }
    // Every node is a right triangle: apex at the right angle, hypotenuse ends equidistant.
    for (unsigned n = 0; n < TRN_TREE_NODES; ++n) {
        const TrnVertPos a = T.vert[T.node[n].vert[0]], l = T.vert[T.node[n].vert[1]], r = T.vert[T.node[n].vert[2]];
        const int lx = l.col - a.col, ly = l.row - a.row, rx = r.col - a.col, ry = r.row - a.row;
        ASSERT_EQ(lx * rx + ly * ry, 0) << n;
        ASSERT_EQ(lx * lx + ly * ly, rx * rx + ry * ry) << n;
        // Same winding for all nodes.
        ASSERT_GT(lx * ry - ly * rx, 0) << n;
    }
}

TEST(TrnTableTest, SquaresAreTheTwoHalvesOfEachBox) {
    for (unsigned c = 0; c < TRN_SPLITTABLE_BOXES; ++c) {
        const TrnBoxInfo& b = T.box[c];
        const TrnVertPos apex0 = T.vert[T.node[T.square[c][0]].vert[0]];
        // Children of box p are 4p + 1 to 4p + 4, so c % 4 tells which quarter c is. Top-right and
        // bottom-left quarters are cut like the root, with the apex top left; the others have it
        // bottom left, as box 1 does at (0, 16).
        const bool trToBl = c == 0 || c % 4 == 2 || c % 4 == 3;
        EXPECT_EQ(apex0.col, b.col) << c;
        EXPECT_EQ(apex0.row, trToBl ? b.row : b.row + b.size) << c;
    }
}

TEST(TrnTableTest, FullSubdivisionFollowsAMooreCurve) {
    CTrnChunkBox map;
    map.SetAll();
    map.BuildLeafList();
    ASSERT_EQ(map.Leaves().Count(), 1024u);
    // The curve starts at (0, 15) and ends at (0, 16), so its two ends are neighbours as well and
    // the path closes.
    EXPECT_EQ(T.box[map.Leaves()[0]].col, 0);
    EXPECT_EQ(T.box[map.Leaves()[0]].row, 15);
    EXPECT_EQ(T.box[map.Leaves()[1023]].col, 0);
    EXPECT_EQ(T.box[map.Leaves()[1023]].row, 16);
    for (unsigned i = 1; i < 1024; ++i) {
        const TrnBoxInfo& a = T.box[map.Leaves()[i - 1]];
        const TrnBoxInfo& b = T.box[map.Leaves()[i]];
        EXPECT_EQ(abs(a.col - b.col) + abs(a.row - b.row), 1) << i;
    }
    // Box 0 visits top-left, top-right, bottom-right, bottom-left; boxes 1 and 2
    // bottom-left first, boxes 3 and 4 top-right first.
    CTrnChunkBox two;
    two.Split(0);
    for (unsigned b = 1; b <= 4; ++b) two.Split(b);
    two.BuildLeafList();
    const uint16_t expected[16] = {7, 5, 6, 8, 11, 9, 10, 12, 18, 20, 19, 17, 14, 16, 15, 13};
    ASSERT_EQ(two.Leaves().Count(), 16u);
    for (unsigned i = 0; i < 16; ++i) EXPECT_EQ(two.Leaves()[i], expected[i]) << i;
}

TEST(TrnTableTest, BoxMapSplitsSignaturesAndLeaves) {
    CTrnChunkBox map;
    map.BuildLeafList();
    EXPECT_EQ(map.LeafCount(), 1u);
    ASSERT_EQ(map.Leaves().Count(), 1u);
    EXPECT_EQ(map.Leaves()[0], 0);

    // Each split replaces one leaf by four, so three splits give 10 leaves in a, b and c alike.
    // Only the shape tells c apart.
    CTrnChunkBox a, b, c;
    for (CTrnChunkBox* m : {&a, &b}) {
        m->Split(0);
        m->Split(1);
        m->Split(6);
    }
    c.Split(0);
    c.Split(2);
    c.Split(9);
    EXPECT_TRUE(a.SameShape(b));
    EXPECT_EQ(a.LeafCount(), c.LeafCount());
    EXPECT_FALSE(a.SameShape(c));
    EXPECT_TRUE(a.IsSplit(6));
    EXPECT_FALSE(a.IsSplit(5));
    EXPECT_FALSE(a.IsSplit(341));
    // Box 25 is a child of the split box 6 and is itself a leaf. Box 109 lies in 27, which is not
    // split, so the answer is 27; likewise 13 gives 3.
    EXPECT_EQ(a.ContainingLeaf(6 * 4 + 1), 25u);
    EXPECT_EQ(a.ContainingLeaf(27 * 4 + 1), 27u);
    EXPECT_EQ(a.ContainingLeaf(3 * 4 + 1), 3u);
}

class TrnTableAssertTest : public TestDataHome {};

TEST_F(TrnTableAssertTest, BoxMapMisuseAsserts) {
    CTrnChunkBox map;
    // Box 5 is a child of box 1, which has not been split; 341 is the first box of size 1 and
    // cannot be split at all.
    EXPECT_ASSERTION(map.Split(5), "m_boxMap[offset] & mask");
    EXPECT_ASSERTION(map.Split(341), "index < (MathRaise4(CHUNK_SIZE_LOG2) - 1) / 3");
}

}  // namespace
