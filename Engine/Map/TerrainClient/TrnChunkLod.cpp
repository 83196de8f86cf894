/*
 * Chooses how finely a chunk is drawn and matches its triangles to those of the boxes and chunks
 * around it. TrnChunkUpdateLod picks the box tree for a given point and queues changed chunks;
 * TrnLodRunTriangulation then works in three passes: triangulate, carry splits across chunk
 * borders, model. Inside a chunk, splits that reach other boxes travel through ctx->pending as
 * pairs of box and edge; across a border they travel through m_edge and ctx->sendList. Between
 * resets splits are only added to a triangle tree, so outdated ones go away by triangulating the
 * chunk afresh.
 */
#include "Engine/Map/TerrainClient/TrnChunkLod.h"

#include <cmath>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/TerrainClient/TrnChunk.h"
#include "Engine/Map/TerrainClient/TrnChunkModel.h"

namespace {

struct TrnLodSplitResult {
    unsigned firstChild;
    unsigned borderChildren[2];
    unsigned borderCount;
    bool ancestorSplit;
};

// The roots are 0 and 1, and the children of n are 2n + 2 and 2n + 3, so 6 and 7 both give 2. Not
// valid for a root, where the result wraps.
constexpr unsigned TrnLodParent(unsigned node) { return node / 2 - 1; }

// Splits node t of a box's triangle tree. A node that is not present yet is
// made present by splitting its ancestors first.
TrnLodSplitResult TrnLodSplit(CTrnChunkBox& map, unsigned box, unsigned node) {
    TrnLodSplitResult r{};
    ASSERTMSG(!map.TriIsSplit(box, node), "!triMap.IsTriSplit(triIndex)");
    if (!map.TriPresent(box, node)) {
        unsigned path[2 * CHUNK_SIZE_LOG2 + 2];
        unsigned count = 0;
        // With only the roots present, node 14 collects 14, 6 and 2; the second loop then splits
        // 0, 2 and 6, so each parent exists before its children.
        for (unsigned a = node; a > 1 && !map.TriPresent(box, a); a = TrnLodParent(a)) path[count++] = a;
        for (unsigned k = count; k-- > 0;) map.TriSetChildren(box, TrnLodParent(path[k]));
        r.ancestorSplit = true;
    }
    map.TriSetChildren(box, node);
    r.firstChild = 2 * node + 2;
    for (unsigned c = 2 * node + 2; c <= 2 * node + 3; ++c) {
        if (g_trnTables.node[c].border) r.borderChildren[r.borderCount++] = c;
    }
    return r;
}

bool TrnLodAtMapEdge(const CTrnChunk* chunk, Coord2u grid, unsigned dir) {
    switch (dir) {
        case DIR_WEST: return chunk->m_coord.x == 0;
        case DIR_EAST: return unsigned(chunk->m_coord.x) + 1 == grid.x;
        case DIR_NORTH: return chunk->m_coord.y == 0;
        default: return unsigned(chunk->m_coord.y) + 1 == grid.y;
    }
}

bool TrnLodNeighbourFiner(const CTrnChunk* chunk, Coord2u grid, unsigned box, uint8_t edge) {
    const TrnBoxInfo& info = g_trnTables.box[box];
    const unsigned across = info.neighbour[TrnEdgeSlot(edge)];
    // On the chunk's rim the box across is looked up in the neighbour chunk's map. The map edge
    // and an unbuilt neighbour count as not finer.
    if (info.borderMask & (edge & 15)) {
        const unsigned dir = TrnEdgeDirection(edge);
        if (TrnLodAtMapEdge(chunk, grid, dir)) return false;
        const CTrnChunk* n = chunk->m_neighbour[dir];
        return n && n->IsBuilt() && n->m_current->IsSplit(across);
    }
    return chunk->m_current->IsSplit(across);
}

// A split in box x's node g made the triangles across one of x's edges too
// coarse: ask for that box to be split along the shared edge.
void TrnLodPropagate(TrnLodContext* ctx, CTrnChunk* chunk, unsigned box, unsigned node) {
    // Each pair holds the outer edges of one quadrant, and the node's parity picks one. Box 6 is
    // quadrant 1, the top right child of box 1, so an odd node gives EDGE_RIGHT.
    constexpr uint8_t EDGES[8] = {EDGE_LEFT, EDGE_TOP, EDGE_TOP, EDGE_RIGHT, EDGE_BOTTOM, EDGE_LEFT, EDGE_RIGHT, EDGE_BOTTOM};
    const unsigned quadrant = (box + 3) % 4;
    const uint8_t edge = EDGES[quadrant * 2 + node % 2];
    const TrnBoxInfo& info = g_trnTables.box[box];
    const unsigned across = info.neighbour[TrnEdgeSlot(edge)];
    if (!(info.borderMask & (edge & 15))) {
        if (!chunk->m_current->IsSplit(across)) {
            ctx->pending.Add(static_cast<uint16_t>(across));
            ctx->pending.Add(TrnEdgeOpposite(edge));
        }
        return;
    }
    const unsigned dir = TrnEdgeDirection(edge);
    if (TrnLodAtMapEdge(chunk, ctx->gridDims, dir)) return;
    // The box is recorded even for an unbuilt neighbour, but a send is queued only for a built
    // one. The direction bit keeps a single sendList entry, which stands for the whole m_edge
    // list.
    chunk->m_edge[dir].Add(static_cast<uint16_t>(across));
    CTrnChunk* n = chunk->m_neighbour[dir];
    if (n && n->IsBuilt()) {
        n->m_incoming |= uint8_t(1u << (dir ^ 1));
        if (!(chunk->m_splitsToBeSent & (1u << dir))) {
            chunk->m_splitsToBeSent |= uint8_t(1u << dir);
            ctx->sendList.Add({uint32_t(chunk->m_coord.x), uint32_t(chunk->m_coord.y), dir});
        }
    }
}

// Follows the leaf's four edges and splits its triangles wherever the box across is finer. A stack
// entry pairs a triangle with the box whose edge it covers; both are halved together until the
// other side is no finer.
void TrnLodTriangulateLeafBox(TrnLodContext* ctx, CTrnChunk* chunk, unsigned leaf) {
    CTrnChunkBox& map = *chunk->m_current;
    map.TriReset(leaf);
    if (g_trnTables.box[leaf].size == 1) return;
    struct Entry {
        uint16_t node, box;
        uint8_t edge;
    };
    Entry stack[64];
    unsigned top = 0;
    // Node 0 holds the left and top edges, node 1 the right and bottom ones. A step pops one entry
    // and pushes at most two, so the stack grows by at most one per level.
    stack[top++] = {0, uint16_t(leaf), EDGE_LEFT};
    stack[top++] = {0, uint16_t(leaf), EDGE_TOP};
    stack[top++] = {1, uint16_t(leaf), EDGE_RIGHT};
    stack[top++] = {1, uint16_t(leaf), EDGE_BOTTOM};
    while (top) {
        const Entry e = stack[--top];
        if (!TrnLodNeighbourFiner(chunk, ctx->gridDims, e.box, e.edge)) continue;
        unsigned candidates[2];
        unsigned count = 0;
        if (map.TriIsSplit(leaf, e.node)) {
            for (unsigned c = 2u * e.node + 2; c <= 2u * e.node + 3; ++c) {
                if (g_trnTables.node[c].border) candidates[count++] = c;
            }
        } else {
            const TrnLodSplitResult s = TrnLodSplit(map, leaf, e.node);
            count = s.borderCount;
            candidates[0] = s.borderChildren[0], candidates[1] = s.borderChildren[1];
            // The triangle on the other side of the split line is split too, or the new midpoint
            // would lie on an unsplit side. If it had to be created from above, the change is
            // propagated further.
            const unsigned base = g_trnTables.node[e.node].baseNeighbour;
            if (!map.TriIsSplit(leaf, base) && TrnLodSplit(map, leaf, base).ancestorSplit) {
                TrnLodPropagate(ctx, chunk, e.box, e.node);
            }
        }
        ASSERTMSG(count, "borderCount");
        // With two border children, the first lies on the vertical edge and the second on the
        // horizontal one. For node 0 that means 2 for the left edge and 3 for the top.
        const unsigned pick = count == 2 ? candidates[(e.edge & EDGE_VERTICAL) ? 0 : 1] : candidates[0];
        if (!map.TriIsSplit(leaf, pick)) TrnLodSplit(map, leaf, pick);
        const unsigned f = 2 * pick + 2;
        const unsigned b = e.box;
        // The children of a size 2 box have size 1 and cannot be split, so nothing finer can
        // follow.
        if (g_trnTables.box[b].size == 2) continue;
        unsigned first, second;
        switch (e.edge) {
            // The edges are walked clockwise, so that triangle f meets box first and f + 1 meets
            // second. Any other order would test the wrong boxes on the next level.
            case EDGE_LEFT: first = 4 * b + 3, second = 4 * b + 1; break;
            case EDGE_RIGHT: first = 4 * b + 2, second = 4 * b + 4; break;
            case EDGE_TOP: first = 4 * b + 1, second = 4 * b + 2; break;
            default:
                ASSERTMSG(e.edge == EDGE_BOTTOM, "edge == EDGE_BOTTOM");
                first = 4 * b + 4, second = 4 * b + 3;
                break;
        }
        stack[top++] = {uint16_t(f), uint16_t(first), e.edge};
        stack[top++] = {uint16_t(f + 1), uint16_t(second), e.edge};
    }
}

// Refines the leaf containing box until its triangles along edge match that box's size. Nothing is
// needed when the leaf is the box itself.
void TrnLodSplitAlongEdge(TrnLodContext* ctx, CTrnChunk* chunk, unsigned box, uint8_t edge) {
    CTrnChunkBox& map = *chunk->m_current;
    const unsigned leaf = map.ContainingLeaf(box);
    if (map.IsSplit(leaf) || leaf == box) return;
    ASSERTMSG(leaf < box, "leafBoxIndex < boxIndex");
    const unsigned parent = (box - 1) / 4;
    unsigned digits[CHUNK_SIZE_LOG2];
    unsigned count = 0;
    for (unsigned p = parent; p != leaf; p = (p - 1) / 4) {
        ASSERTMSG(count < CHUNK_SIZE_LOG2, "pathPtr - s_path < CHUNK_SIZE_LOG2");
        digits[count++] = (p - 1) % 4;
    }
    // Renumbers parent as if the leaf were the root. For leaf 1 and box 27, parent is 6, the
    // second child of 1, so its digit is 1 and square becomes 2.
    unsigned square = 0;
    for (unsigned k = count; k-- > 0;) square = 4 * square + digits[k] + 1;
    // The diagonal depends on the quadrant. In the whole leaf and in top right and bottom left
    // squares the second triangle holds the right and bottom edges; in the other two it holds
    // right and top.
    const unsigned k = leaf == parent ? 2 : parent % 4;
    const bool second = (k & 2) ? (edge == EDGE_RIGHT || edge == EDGE_BOTTOM) : (edge == EDGE_RIGHT || edge == EDGE_TOP);
    const unsigned node = g_trnTables.square[square][second ? 1 : 0];
    // Two bisections halve a square's side, so the grandparent belongs to the next larger square.
    // Handling that one first lets pairing and propagation happen level by level; the recursion
    // ends once parent is the leaf.
    if (node > 5 && !map.TriIsSplit(leaf, TrnLodParent(TrnLodParent(node)))) {
        TrnLodSplitAlongEdge(ctx, chunk, parent, edge);
    }
    unsigned first;
    if (map.TriIsSplit(leaf, node)) {
        first = 2 * node + 2;
    } else {
        first = TrnLodSplit(map, leaf, node).firstChild;
        const unsigned base = g_trnTables.node[node].baseNeighbour;
        if (!map.TriIsSplit(leaf, base) && TrnLodSplit(map, leaf, base).ancestorSplit) {
            TrnLodPropagate(ctx, chunk, parent, node);
        }
    }
    const bool horizontal = (edge & EDGE_HORIZONTAL) != 0;
    // The same choice of child as in TrnLodTriangulateLeafBox, reversed where the diagonal runs
    // the other way.
    const bool add = (leaf != parent && !(parent & 2)) ? !horizontal : horizontal;
    const unsigned child = first + (add ? 1 : 0);
    if (!map.TriIsInner(leaf, child) || map.TriIsSplit(leaf, child)) return;
    TrnLodSplit(map, leaf, child);
}

void TrnLodProcessPending(TrnLodContext* ctx, CTrnChunk* chunk) {
    // A split may append further pairs, so the count is read again on each round.
    for (unsigned i = 0; i + 1 < ctx->pending.Count(); i += 2) {
        TrnLodSplitAlongEdge(ctx, chunk, ctx->pending[i], static_cast<uint8_t>(ctx->pending[i + 1]));
    }
    ctx->pending.Clear();
}

void TrnLodQueue(CTrnChunk* chunk, TArray<Coord2u>* list) {
    chunk->FlagSet(CHUNK_FLAG_AWAITING_TRIANGULATION);
    list->Add({unsigned(chunk->m_coord.x), unsigned(chunk->m_coord.y)});
}

bool TrnLodCanQueue(const CTrnChunk* n) {
    return n && n->IsBuilt() && !n->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION);
}

unsigned TrnLodTargetSize(float value) {
    const float clamped = value < 0 ? 0 : (value > 65536.0f ? 65536.0f : value);
    const unsigned n = static_cast<unsigned>(floorf(clamped));
    unsigned v = 2 * n + 1, t = 1;
    while (v >>= 1) t <<= 1;
    return t;
}

void TrnLodChooseBoxes(CTrnChunk* chunk, const Coord3f& point, uint32_t* borderBits) {
    float v[4];
    for (unsigned k = 0; k < 4; ++k) {
        const float dx = chunk->m_pos.x + TRN_CHUNK_WORLD * float(k & 1) - point.x;
        const float dy = chunk->m_pos.y - TRN_CHUNK_WORLD * float(k >> 1) - point.y;
        const float dz = chunk->m_corners[k] - point.z;
        const float q = dx * dx + dy * dy + dz * dz;
        // At distance 10000 this is (10000 + 1000) * 0.0002 = 2.2; two thirds of it, about 1.47,
        // asks for size 2. The fourth-power term makes distant ground coarsen faster.
        v[k] = (sqrtf(q) + 1e-13f * q * q) * 0.0002f;
    }
    CTrnChunkBox& cur = *chunk->m_current;
    const CTrnChunkBox& prev = *chunk->m_previous;
    const uint8_t* errors = chunk->ErrorField();
    auto error = [errors](unsigned b) { return b < TRN_SPLITTABLE_BOXES ? errors[b] : 0u; };
    cur.ResetBoxes();
    uint32_t m = 0;
    uint16_t stack[TRN_SPLITTABLE_BOXES];
    unsigned top = 0;
    stack[top++] = 0;
    while (top) {
        const unsigned i = stack[--top];
        const TrnBoxInfo& info = g_trnTables.box[i];
        const unsigned s = info.size;
        ASSERTMSG(s >= 2, "boxSize >= 2");
        const float u = float(info.col) / 32.0f, w = float(info.row) / 32.0f;
        const float topV = v[0] + (v[1] - v[0]) * u, bottomV = v[2] + (v[3] - v[2]) * u;
        const unsigned t = TrnLodTargetSize((topV + (bottomV - topV) * w) * 0.6666667f);
        unsigned c = s, b = i;
        if (s >= t) {
            c = t;
            for (unsigned size = s; size > t; size /= 2) b = 4 * b + 1;
        }
        // Raises the size again while four siblings differ little in error from their parent. The
        // subtraction is unsigned, so a parent of 10 with a child of 12 wraps to a huge value and
        // counts as not flat.
        if (b == 0 || b % 4 == 1) {
            while (c < s) {
                const unsigned p = (b - 1) / 4;
                bool flat = true;
                for (unsigned k = b; k < b + 4; ++k) flat = flat && float(uint32_t(error(p) - error(k))) <= 6.0f;
                if (!flat) break;
                b = p;
                c *= 2;
            }
        }
        if (c == s && error(b) > 40) c = s / 2;
        if (c < s) {
            cur.Split(i);
            // Collects the chunk sides touched by boxes whose split state changed. A box that is
            // no longer split also covers the rim of whatever was split inside it.
            if (!prev.IsSplit(i)) m |= info.borderMask;
            if (s > 2) {
                for (unsigned k = 4; k >= 1; --k) stack[top++] = uint16_t(4 * i + k);
            }
        } else if (prev.IsSplit(i)) {
            m |= info.borderMask;
        }
    }
    *borderBits = m;
}

}  // namespace

bool TrnChunkUpdateFullDetailRange(CTrnChunk* chunk, float radius, const Coord3f& point) {
    const float x0 = chunk->m_pos.x, y0 = chunk->m_pos.y;
    const float dx = fmaxf(0.0f, fmaxf(x0 - point.x, point.x - (x0 + TRN_CHUNK_WORLD)));
    const float dy = fmaxf(0.0f, fmaxf((y0 - TRN_CHUNK_WORLD) - point.y, point.y - y0));
    const float d = fmaxf(dx, dy);
    chunk->m_distance = d;
    const bool wasInside = chunk->FlagTest(CHUNK_FLAG_INSIDE_DETAIL_RADIUS);
    constexpr uint32_t DETAIL = CHUNK_FLAG_FULL_DETAIL | CHUNK_FLAG_FULL_INDEX_BUFFER | CHUNK_FLAG_DETAIL_PENDING;
    if (radius > d) {
        chunk->FlagSet(CHUNK_FLAG_INSIDE_DETAIL_RADIUS);
        // Set on entry only, so later calls inside the range do not raise
        // CHUNK_FLAG_DETAIL_PENDING again after TrnChunkInstall cleared it.
        if (!wasInside) chunk->FlagSet(DETAIL);
        return !wasInside;
    }
    chunk->FlagClear(CHUNK_FLAG_INSIDE_DETAIL_RADIUS | DETAIL);
    return wasInside;
}

void TrnChunkUpdateLod(CTrnChunk* chunk, const Coord3f& point, TArray<Coord2u>* triangulationList) {
    // This moves the leaf list out of m_current. Until the list is rebuilt or swapped back, only
    // m_previous can be drawn, hence the change of m_drawn below.
    chunk->m_previous->CopyFrom(*chunk->m_current);
    bool changed;
    uint32_t m = 0;
    if (chunk->FlagTest(CHUNK_FLAG_FULL_DETAIL)) {
        chunk->m_current->SetAll();
        changed = chunk->m_current->Signature() != chunk->m_previous->Signature();
        m = changed ? 15 : 0;
    } else {
        TrnLodChooseBoxes(chunk, point, &m);
        changed = !chunk->m_current->SameShape(*chunk->m_previous);
    }
    ASSERTMSG(!chunk->m_splitsToBeSent, "!m_splitsToBeSent");
    if (chunk->FlagTest(CHUNK_FLAG_FORCE_RETRIANGULATE)) {
        chunk->FlagClear(CHUNK_FLAG_FORCE_RETRIANGULATE);
        changed = true;
    }
    if (changed) {
        chunk->m_drawn = chunk->m_previous;
        if (!chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)) TrnLodQueue(chunk, triangulationList);
    } else {
        chunk->m_current->SwapInLeaves(*chunk->m_previous);
    }
    // A neighbour's border triangles depend on which boxes are split on this side, so it must be
    // triangulated again too.
    const uint32_t notify = chunk->FlagTest(CHUNK_FLAG_NOTIFY_ALL_BORDERS) ? 15 : m;
    for (unsigned d = 0; d < DIRECTIONS; ++d) {
        CTrnChunk* n = chunk->m_neighbour[d];
        if ((notify & (1u << d)) && TrnLodCanQueue(n)) TrnLodQueue(n, triangulationList);
    }
}

void TrnChunkTriangulate(CTrnChunk* chunk, TrnLodContext* ctx) {
    ASSERTMSG(chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION), "FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)");
    CTrnChunkBox& cur = *chunk->m_current;
    cur.BuildLeafList();
    TArray<uint16_t> old[DIRECTIONS];
    for (unsigned d = 0; d < DIRECTIONS; ++d) {
        // The old requests are kept for the comparison below. The neighbours' incoming marks are
        // withdrawn here, and TrnLodPropagate sets them again where still needed.
        old[d] = std::move(chunk->m_edge[d]);
        chunk->m_edge[d].Clear();
        if (CTrnChunk* n = chunk->m_neighbour[d]) n->m_incoming &= uint8_t(~(1u << (d ^ 1)));
    }
    ctx->chunk = chunk;
    if (!chunk->FlagTest(CHUNK_FLAG_FULL_DETAIL)) {
        ctx->pending.Clear();
        for (uint16_t leaf : cur.Leaves()) TrnLodTriangulateLeafBox(ctx, chunk, leaf);
        // Requests wait until the leaves are done, because TrnLodTriangulateLeafBox resets a
        // leaf's tree and would wipe them.
        TrnLodProcessPending(ctx, chunk);
    }
    for (unsigned d = 0; d < DIRECTIONS; ++d) {
        CTrnChunk* n = chunk->m_neighbour[d];
        if (!TrnLodCanQueue(n)) continue;
        // A request that vanished leaves surplus splits in the neighbour, which only a new
        // triangulation removes. With old 5, 6 and new 5, 7 the counts agree, but 6 is missing, so
        // the neighbour is queued.
        bool lost = chunk->m_edge[d].Count() < old[d].Count();
        for (unsigned i = 0; !lost && i < old[d].Count(); ++i) {
            bool found = false;
            for (uint16_t box : chunk->m_edge[d]) found = found || box == old[d][i];
            lost = !found;
        }
        if (lost) TrnLodQueue(n, &ctx->triangulationList);
    }
    chunk->FlagClear(CHUNK_FLAG_NOTIFY_ALL_BORDERS | CHUNK_FLAG_AWAITING_TRIANGULATION);
    chunk->m_drawn = chunk->m_current;
    ctx->chunk = nullptr;
}

// Triangulation has wiped the splits received from neighbours, so those marked in m_incoming are
// queued to send theirs again, unless a send is already queued.
void TrnChunkRequestResend(CTrnChunk* chunk, TrnLodContext* ctx) {
    for (unsigned d = 0; d < DIRECTIONS; ++d) {
        if (!(chunk->m_incoming & (1u << d))) continue;
        CTrnChunk* n = chunk->m_neighbour[d];
        const unsigned back = d ^ 1;
        if (!n || !n->IsBuilt() || (n->m_splitsToBeSent & (1u << back))) continue;
        ctx->sendList.Add({uint32_t(n->m_coord.x), uint32_t(n->m_coord.y), back});
        n->m_splitsToBeSent |= uint8_t(1u << back);
    }
}

void TrnChunkApplyIncomingSplits(CTrnChunk* sender, CTrnChunk* receiver, unsigned dir, TrnLodContext* ctx) {
    ASSERTMSG(dir < DIRECTIONS, "direction < DIRECTIONS");
    sender->m_splitsToBeSent &= uint8_t(~(1u << dir));
    ctx->pending.Clear();
    const uint8_t edge = TrnEdgeFacing(dir);
    for (uint16_t box : sender->m_edge[dir]) TrnLodSplitAlongEdge(ctx, receiver, box, edge);
    TrnLodProcessPending(ctx, receiver);
}

unsigned TrnLodRunTriangulation(CTrnChunkMgr* mgr, TrnLodContext* ctx) {
    TArray<Coord2u> modeling;
    auto markModeling = [&modeling](CTrnChunk* chunk) {
        if (chunk->FlagTest(CHUNK_FLAG_AWAITING_MODELING)) return;
        chunk->FlagSet(CHUNK_FLAG_AWAITING_MODELING);
        modeling.Add({unsigned(chunk->m_coord.x), unsigned(chunk->m_coord.y)});
    };
    // Triangulating can queue neighbours, so the list may grow during the walk. The flag test
    // skips chunks already done.
    for (unsigned i = 0; i < ctx->triangulationList.Count(); ++i) {
        CTrnChunk* chunk = mgr->Get(ctx->triangulationList[i]);
        if (!chunk || !chunk->IsBuilt() || !chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)) continue;
        TrnChunkTriangulate(chunk, ctx);
        TrnChunkRequestResend(chunk, ctx);
        markModeling(chunk);
    }
    for (unsigned i = 0; i < ctx->sendList.Count(); ++i) {
        // Copied, because applying the splits may append to sendList and move its storage.
        const TrnSendEntry e = ctx->sendList[i];
        CTrnChunk* sender = mgr->Get({e.cx, e.cy});
        if (!sender || !sender->IsBuilt()) continue;
        CTrnChunk* receiver = sender->m_neighbour[e.dir];
        if (!receiver || !receiver->IsBuilt()) continue;
        TrnChunkApplyIncomingSplits(sender, receiver, e.dir, ctx);
        markModeling(receiver);
    }
    unsigned modeled = 0;
    // Modelling waits until no sends remain, since a late split would still change the triangles.
    for (const Coord2u coord : modeling) {
        CTrnChunk* chunk = mgr->Get(coord);
        if (!chunk || !chunk->IsBuilt()) continue;
        TrnChunkModel(chunk);
        ++modeled;
    }
    ctx->triangulationList.Clear();
    ctx->sendList.Clear();
    return modeled;
}
