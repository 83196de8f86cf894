/*
 * Computes the shared chunk tables at compile time: a quadtree of boxes, a binary tree of right
 * triangles over the 33 x 33 grid, and the pair of triangles that halves a box. The last pass
 * matches the first two by grid position, so it must follow them. The triangle passes return false
 * when an expected match is missing, and a static assertion turns that into a build error.
 */
#include "Engine/Map/TerrainClient/TrnTable.h"

namespace {

// Walks down from box 0; the children of a box are 4 * box + 1 to 4 * box + 4. For level 2, column
// 8, row 16 the path is child 2, then child 1: box 3, then box 14.
constexpr unsigned TrnTabBoxAt(unsigned level, unsigned col, unsigned row) {
    unsigned box = 0;
    for (unsigned l = 1; l <= level; ++l) {
        const unsigned childSize = CHUNK_CELLS >> l;
        const unsigned k = ((col / childSize) & 1) + 2 * ((row / childSize) & 1);
        box = 4 * box + 1 + k;
    }
    return box;
}

// Levels begin at boxes 0, 1, 5, 21 and so on, so box 14 passes 1 and 5 and is on level 2.
constexpr unsigned TrnTabBoxLevel(unsigned box) {
    unsigned level = 0;
    for (unsigned first = 1, count = 4; box >= first; first += count, count *= 4) ++level;
    return level;
}

// Corners are numbered like children: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
struct TrnTabCurve {
    uint8_t entry, exit;
};

constexpr void TrnTabBuildBoxes(TrnTables& t) {
    TrnTabCurve curve[TRN_SPLITTABLE_BOXES] = {};
    for (unsigned i = 0; i < TRN_BOXES; ++i) {
        const unsigned level = TrnTabBoxLevel(i);
        TrnBoxInfo& b = t.box[i];
        b.size = static_cast<uint8_t>(CHUNK_CELLS >> level);
        if (i == 0) {
            b.col = b.row = 0;
            b.triBitOffset = 0;
        } else {
            const TrnBoxInfo& parent = t.box[(i - 1) / 4];
            const unsigned k = (i - 1) % 4;
            b.col = static_cast<uint8_t>(parent.col + (k & 1) * b.size);
            b.row = static_cast<uint8_t>(parent.row + (k >> 1) * b.size);
            // A box of side s takes 4 * s * s positions, so four children fill their parent's
            // range exactly: box 14 starts at 2048 + 256 = 2304.
            b.triBitOffset = static_cast<uint16_t>(parent.triBitOffset + k * 4 * b.size * b.size);
        }
        // 1 left, 2 right, 4 top, 8 bottom; box 1 in the top-left gets 5.
        b.borderMask = static_cast<uint8_t>((b.col == 0 ? 1 : 0) | (b.col + b.size == CHUNK_CELLS ? 2 : 0) |
                                            (b.row == 0 ? 4 : 0) | (b.row + b.size == CHUNK_CELLS ? 8 : 0));
        const unsigned s = b.size;
        // Neighbours wrap round the chunk: left of box 1 is box 2, meaning that box in the
        // adjacent chunk. Adding CHUNK_CELLS first keeps the subtraction from going below zero.
        b.neighbour[BOX_EDGE_LEFT] = static_cast<uint16_t>(TrnTabBoxAt(level, (b.col + CHUNK_CELLS - s) % CHUNK_CELLS, b.row));
        b.neighbour[BOX_EDGE_RIGHT] = static_cast<uint16_t>(TrnTabBoxAt(level, (b.col + s) % CHUNK_CELLS, b.row));
        b.neighbour[BOX_EDGE_TOP] = static_cast<uint16_t>(TrnTabBoxAt(level, b.col, (b.row + CHUNK_CELLS - s) % CHUNK_CELLS));
        b.neighbour[BOX_EDGE_BOTTOM] = static_cast<uint16_t>(TrnTabBoxAt(level, b.col, (b.row + s) % CHUNK_CELLS));
    }
    // Leaf order: a Moore curve. Box 0 runs top-left, top-right, bottom-right,
    // bottom-left; every other box is a Hilbert square from its entry corner
    // to the adjacent exit corner.
    for (unsigned i = 0; i < TRN_SPLITTABLE_BOXES; ++i) {
        uint8_t order[4] = {};
        TrnTabCurve child[4] = {};
        if (i == 0) {
            order[0] = 0, order[1] = 1, order[2] = 3, order[3] = 2;
            // Each quarter ends beside the start of the next: the top-left leaves at its
            // bottom-right corner, next to where the top-right enters, and the last ends beside
            // the first, closing the loop.
            child[0] = {2, 3}, child[1] = {2, 3}, child[2] = {1, 0}, child[3] = {1, 0};
        } else {
            const uint8_t e = curve[i].entry, x = curve[i].exit;
            // Entry and exit differ in one bit, across or down; flip is the other bit. Entry 2 and
            // exit 3 give flip 2, e2 0 and x2 1, so the children run 2, 0, 1, 3.
            const uint8_t flip = static_cast<uint8_t>(3 ^ (e ^ x));
            const uint8_t e2 = static_cast<uint8_t>(e ^ flip), x2 = static_cast<uint8_t>(x ^ flip);
            order[0] = e, order[1] = e2, order[2] = x2, order[3] = x;
            child[0] = {e, e2}, child[1] = {e, x}, child[2] = {e, x}, child[3] = {x2, x};
        }
        t.box[i].firstChildOffset = order[0];
        for (unsigned n = 0; n < 4; ++n) {
            const unsigned c = 4 * i + 1 + order[n];
            // 0 ends the list, as box 0 is never a child.
            t.box[c].nextChild = static_cast<uint16_t>(n + 1 < 4 ? 4 * i + 1 + order[n + 1] : 0);
            if (c < TRN_SPLITTABLE_BOXES) curve[c] = child[n];
        }
    }
}

constexpr unsigned TrnTabGrid(unsigned col, unsigned row) { return row * CHUNK_VERTS_PER_SIDE + col; }

// Splits two right triangles down to the last node. In each node vertex 0 is the right-angle
// corner and vertices 1 and 2 end the hypotenuse; the children of node n are 2n + 2 and 2n + 3.
constexpr bool TrnTabBuildTree(TrnTables& t) {
    for (uint16_t& v : t.gridToVert) v = 0xFFFF;
    const TrnVertPos corners[4] = {{0, 32}, {0, 0}, {32, 0}, {32, 32}};
    unsigned vertCount = 0;
    for (const TrnVertPos& c : corners) {
        t.vert[vertCount] = c;
        t.gridToVert[TrnTabGrid(c.col, c.row)] = static_cast<uint16_t>(vertCount);
        ++vertCount;
    }
    t.node[0] = {{1, 2, 0}, 1, 1};
    t.node[1] = {{3, 0, 2}, 0, 1};
    for (unsigned n = 0; 2 * n + 3 < TRN_TREE_NODES; ++n) {
        const uint16_t a = t.node[n].vert[0], l = t.node[n].vert[1], r = t.node[n].vert[2];
        const unsigned mc = (t.vert[l].col + t.vert[r].col) / 2, mr = (t.vert[l].row + t.vert[r].row) / 2;
        // A reference into the map, so writing m also records the vertex for the node across the
        // hypotenuse. Node 0 creates vertex 4 at (16, 16) and node 1 finds it there.
        uint16_t& m = t.gridToVert[TrnTabGrid(mc, mr)];
        if (m == 0xFFFF) {
            if (vertCount >= TRN_CHUNK_VERTS) return false;
            t.vert[vertCount] = {static_cast<uint8_t>(mc), static_cast<uint8_t>(mr)};
            m = static_cast<uint16_t>(vertCount++);
        }
        TrnNodeInfo& first = t.node[2 * n + 2];
        TrnNodeInfo& second = t.node[2 * n + 3];
        // Each child takes a leg of the parent as its hypotenuse. The depth only decides which leg
        // comes first; the winding stays the same.
        if (TrnNodeDepth(n) % 2 == 0) {
            first.vert[0] = m, first.vert[1] = r, first.vert[2] = a;
            second.vert[0] = m, second.vert[1] = a, second.vert[2] = l;
        } else {
            first.vert[0] = m, first.vert[1] = a, first.vert[2] = l;
            second.vert[0] = m, second.vert[1] = r, second.vert[2] = a;
        }
    }
    if (vertCount != TRN_CHUNK_VERTS) return false;
    // Border flags, then base neighbours through the hypotenuse midpoints of each depth.
    for (unsigned n = 0; n < TRN_TREE_NODES; ++n) {
        TrnNodeInfo& node = t.node[n];
        const TrnVertPos p0 = t.vert[node.vert[0]], p1 = t.vert[node.vert[1]], p2 = t.vert[node.vert[2]];
        auto onLine = [](TrnVertPos a, TrnVertPos b) {
            return (a.col == b.col && (a.col == 0 || a.col == 32)) || (a.row == b.row && (a.row == 0 || a.row == 32));
        };
        node.border = onLine(p0, p1) || onLine(p1, p2) || onLine(p0, p2) ? 1 : 0;
    }
    for (unsigned depth = 0, first = 0; first < TRN_TREE_NODES; ++depth) {
        const unsigned count = 2u << depth;
        // Maps a hypotenuse midpoint to the first node of this depth seen there; the next one
        // found there is its partner.
        uint16_t owner[TRN_CHUNK_VERTS] = {};
        for (uint16_t& o : owner) o = 0xFFFF;
        for (unsigned n = first; n < first + count; ++n) {
            const TrnVertPos l = t.vert[t.node[n].vert[1]], r = t.vert[t.node[n].vert[2]];
            const unsigned mc = (l.col + r.col) / 2, mr = (l.row + r.row) / 2;
            if (owner[TrnTabGrid(mc, mr)] != 0xFFFF) {
                const unsigned other = owner[TrnTabGrid(mc, mr)];
                t.node[n].baseNeighbour = static_cast<uint16_t>(other);
                t.node[other].baseNeighbour = static_cast<uint16_t>(n);
            } else {
                owner[TrnTabGrid(mc, mr)] = static_cast<uint16_t>(n);
            }
        }
        // A hypotenuse on the box border pairs with the mirrored node of the adjacent box.
        for (unsigned n = first; n < first + count; ++n) {
            const TrnVertPos l = t.vert[t.node[n].vert[1]], r = t.vert[t.node[n].vert[2]];
            const unsigned mc = (l.col + r.col) / 2, mr = (l.row + r.row) / 2;
            const bool vertical = l.col == r.col && (l.col == 0 || l.col == 32);
            const bool horizontal = l.row == r.row && (l.row == 0 || l.row == 32);
            if (!vertical && !horizontal) continue;
            // The midpoint (0, 16) finds its partner at (32, 16). This needs a second loop, as the
            // partner may have a higher index.
            const unsigned mirror = vertical ? TrnTabGrid(32 - mc, mr) : TrnTabGrid(mc, 32 - mr);
            if (owner[mirror] == 0xFFFF) return false;
            t.node[n].baseNeighbour = owner[mirror];
        }
        first += count;
    }
    return true;
}

constexpr bool TrnTabBuildSquares(TrnTables& t) {
    for (unsigned level = 0; level < CHUNK_SIZE_LOG2; ++level) {
        // The two nodes of depth 2 x level that halve a box share the hypotenuse through its centre.
        const unsigned depth = 2 * level;
        // Level 1 takes nodes 6 to 13, two for each of boxes 1 to 4; level 2 takes nodes 30 to 61
        // for boxes 5 to 20.
        const unsigned first = (2u << depth) - 2, count = 2u << depth;
        uint16_t byCentre[TRN_CHUNK_VERTS][2] = {};
        uint8_t filled[TRN_CHUNK_VERTS] = {};
        for (unsigned n = first; n < first + count; ++n) {
            const TrnVertPos l = t.vert[t.node[n].vert[1]], r = t.vert[t.node[n].vert[2]];
            const unsigned key = TrnTabGrid((l.col + r.col) / 2, (l.row + r.row) / 2);
            if (filled[key] >= 2) return false;
            byCentre[key][filled[key]++] = static_cast<uint16_t>(n);
        }
        const unsigned boxFirst = ((1u << (2 * level)) - 1) / 3;
        for (unsigned c = boxFirst; c < boxFirst + (1u << (2 * level)); ++c) {
            const TrnBoxInfo& b = t.box[c];
            const unsigned key = TrnTabGrid(b.col + b.size / 2, b.row + b.size / 2);
            if (filled[key] != 2) return false;
            // The leaf order expects the diagonal from top-right to bottom-left for box 0 and
            // the top-right and bottom-left children, the other diagonal elsewhere.
            const bool trToBl = c == 0 || c % 4 == 2 || c % 4 == 3;
            const unsigned corner = trToBl ? TrnTabGrid(b.col, b.row) : TrnTabGrid(b.col, b.row + b.size);
            const unsigned other = trToBl ? TrnTabGrid(b.col + b.size, b.row + b.size) : TrnTabGrid(b.col + b.size, b.row);
            for (unsigned k = 0; k < 2; ++k) {
                const uint16_t n = byCentre[key][k];
                const TrnVertPos apex = t.vert[t.node[n].vert[0]];
                const unsigned a = TrnTabGrid(apex.col, apex.row);
                // A right angle at another corner means the box is cut along the wrong diagonal.
                // Otherwise slot 0 gets the triangle at the top-left, or bottom-left for the other
                // diagonal, and slot 1 the opposite one.
                if (a != corner && a != other) return false;
                t.square[c][a == corner ? 0 : 1] = n;
            }
            if (t.square[c][0] == t.square[c][1]) return false;
        }
    }
    return true;
}

struct TrnTabResult {
    TrnTables tables;
    bool ok;
};

constexpr TrnTabResult TrnTabBuild() {
    // The braces give the fields a value, which a constant expression needs; box 0's nextChild,
    // for one, is set by none of the builders.
    TrnTabResult r{};
    TrnTabBuildBoxes(r.tables);
    r.ok = TrnTabBuildTree(r.tables) && TrnTabBuildSquares(r.tables);
    return r;
}

constexpr TrnTabResult s_trnTabBuilt = TrnTabBuild();
static_assert(s_trnTabBuilt.ok, "terrain chunk tables are inconsistent");

}  // namespace

constinit const TrnTables g_trnTables = s_trnTabBuilt.tables;
