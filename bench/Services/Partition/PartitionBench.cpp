// One frame of a moving world in the partition grid: 4000 objects of 4 to 30
// units over a 4096-unit square of 64 x 64 cells, of which 400 move a little,
// then 64 queries of 200-unit squares that list the objects of the cells
// they cover. The floor is the grid a user would write by hand: a vector of
// objects per cell, an object taken out of its old cells and put in its new
// ones when its cell range changes, and the same walk over the queried cells.
// The linked floor keeps what the partition must keep: a node per membership,
// linked into its cell's list and its object's list, so that an object leaves
// a cell without a search and a cell lists its objects in the order they came;
// it is the same grid written by hand with nodes from a free list.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Services/Partition/Partition.h"
#include "bench/Support/BenchWorldFrames.h"

namespace {

constexpr int OBJECTS = 4000;
constexpr int MOVES = 400;
constexpr int QUERIES = 64;
constexpr float WORLD = 4096;
constexpr unsigned CHUNK = 64;
constexpr unsigned CELLS = 64;
constexpr float QUERY_SIZE = 200;

struct CGridWorld {
    std::vector<PartitionRect> rects;
    std::vector<PartitionRect> queries;

    CGridWorld() {
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> pos(0, WORLD - 40), size(4, 30);
        for (int k = 0; k < OBJECTS; ++k) {
            const float x = pos(rng), y = pos(rng);
            rects.push_back({x, y, x + size(rng), y + size(rng)});
        }
        for (int q = 0; q < QUERIES; ++q) {
            const float x = pos(rng), y = pos(rng);
            queries.push_back({x, y, x + QUERY_SIZE, y + QUERY_SIZE});
        }
    }
    template <typename F>
    void Frame(int frame, F&& move) {
        const float d = (frame & 1) ? 3.0f : -3.0f;
        for (int k = 0; k < MOVES; ++k) {
            const int id = (frame * 37 + k * 11) % OBJECTS;
            PartitionRect& r = rects[id];
            r.x0 += d;
            r.x1 += d;
            r.y0 -= d;
            r.y1 -= d;
            move(id, r);
        }
    }
};

void Frame_Vl(benchmark::State& state) {
    CGridWorld world;
    // The objects outlive the partition, which takes them out of its cells as it goes.
    std::vector<CPartitionObject> objects(OBJECTS);
    CPartition partition;
    partition.Create({0, 0, WORLD, WORLD}, CHUNK, 1.0f);
    for (int k = 0; k < OBJECTS; ++k)
        partition.Enter(&objects[k], world.rects[k]);
    TArray<PartitionCell*> cells;
    TArray<CPartitionObject*> found;
    BenchWorldFrames(
        state, world, [&](int id, const PartitionRect& r) { partition.Enter(&objects[id], r); },
        [&](const PartitionRect& q) {
            size_t count = 0;
            cells.SetCount(0);
            partition.CellsIn(partition.CellRangeOf(q), &cells);
            for (PartitionCell* cell : cells) {
                found.SetCount(0);
                partition.ObjectsIn(*cell, &found);
                count += found.Count();
            }
            return count;
        });
}

// The hand-written grid: the same cells, by the same rule, as vectors.
struct CPlainGrid {
    struct Range {
        unsigned x0, y0, x1, y1;
        bool operator==(const Range&) const = default;
    };
    std::vector<std::vector<int>> cells = std::vector<std::vector<int>>(CELLS * CELLS);
    std::vector<Range> ranges = std::vector<Range>(OBJECTS);

    static unsigned Cell(float v) { return static_cast<unsigned>(std::clamp(v, 0.0f, float{CELLS})); }
    // Row 0 is the top row; a range ends at the first cell it does not touch.
    static Range RangeOf(const PartitionRect& r) {
        return {Cell(std::floor(r.x0 / CHUNK)), Cell(std::floor((WORLD - r.y1) / CHUNK)),
                Cell(std::ceil(r.x1 / CHUNK)), Cell(std::ceil((WORLD - r.y0) / CHUNK))};
    }
    void Enter(int id, const PartitionRect& r, bool fresh) {
        const Range range = RangeOf(r);
        if (!fresh && range == ranges[id])
            return;
        if (!fresh) {
            const Range& old = ranges[id];
            for (unsigned y = old.y0; y < old.y1; ++y)
                for (unsigned x = old.x0; x < old.x1; ++x) {
                    std::vector<int>& cell = cells[y * CELLS + x];
                    cell.erase(std::find(cell.begin(), cell.end(), id));
                }
        }
        for (unsigned y = range.y0; y < range.y1; ++y)
            for (unsigned x = range.x0; x < range.x1; ++x)
                cells[y * CELLS + x].push_back(id);
        ranges[id] = range;
    }
};

void Frame_Peer(benchmark::State& state) {
    CGridWorld world;
    CPlainGrid grid;
    for (int k = 0; k < OBJECTS; ++k)
        grid.Enter(k, world.rects[k], true);
    std::vector<int> found;
    BenchWorldFrames(
        state, world, [&](int id, const PartitionRect& r) { grid.Enter(id, r, false); },
        [&](const PartitionRect& q) {
            size_t count = 0;
            const CPlainGrid::Range range = CPlainGrid::RangeOf(q);
            for (unsigned y = range.y0; y < range.y1; ++y)
                for (unsigned x = range.x0; x < range.x1; ++x) {
                    const std::vector<int>& cell = grid.cells[y * CELLS + x];
                    if (cell.empty())
                        continue;
                    found.assign(cell.begin(), cell.end());
                    count += found.size();
                }
            return count;
        });
}

// The hand-written grid of linked memberships: nodes from a pool with a free
// list, each in its cell's list and its object's list.
struct CLinkedGrid {
    struct Node {
        int id;
        uint8_t column, row;
        Node* objectNext;
        Node* cellPrev;
        Node* cellNext;
    };
    struct Cell {
        Node* first = nullptr;
        Node* last = nullptr;
    };
    std::vector<Cell> cells = std::vector<Cell>(CELLS * CELLS);
    std::vector<Node*> objects = std::vector<Node*>(OBJECTS, nullptr);
    std::vector<CPlainGrid::Range> ranges = std::vector<CPlainGrid::Range>(OBJECTS);
    std::vector<Node> pool = std::vector<Node>(OBJECTS * 8);
    Node* free = nullptr;

    CLinkedGrid() {
        for (Node& node : pool) {
            node.objectNext = free;
            free = &node;
        }
    }
    void Unlink(Node* node) {
        Cell& cell = cells[node->row * CELLS + node->column];
        (node->cellPrev ? node->cellPrev->cellNext : cell.first) = node->cellNext;
        (node->cellNext ? node->cellNext->cellPrev : cell.last) = node->cellPrev;
        node->objectNext = free;
        free = node;
    }
    Node* Link(int id, unsigned x, unsigned y, Node* objectNext) {
        Node* node = free;
        free = node->objectNext;
        Cell& cell = cells[y * CELLS + x];
        *node = {id, static_cast<uint8_t>(x), static_cast<uint8_t>(y), objectNext, cell.last, nullptr};
        (cell.last ? cell.last->cellNext : cell.first) = node;
        cell.last = node;
        return node;
    }
    void Enter(int id, const PartitionRect& r, bool fresh) {
        const CPlainGrid::Range range = CPlainGrid::RangeOf(r);
        const CPlainGrid::Range old = ranges[id];
        if (!fresh && range == old)
            return;
        auto inside = [](const CPlainGrid::Range& g, unsigned x, unsigned y) {
            return x >= g.x0 && x < g.x1 && y >= g.y0 && y < g.y1;
        };
        Node* kept = nullptr;
        for (Node* node = objects[id]; node;) {
            Node* next = node->objectNext;
            if (inside(range, node->column, node->row)) {
                node->objectNext = kept;
                kept = node;
            } else
                Unlink(node);
            node = next;
        }
        for (unsigned y = range.y0; y < range.y1; ++y)
            for (unsigned x = range.x0; x < range.x1; ++x)
                if (fresh || !inside(old, x, y))
                    kept = Link(id, x, y, kept);
        objects[id] = kept;
        ranges[id] = range;
    }
};

void Frame_Linked(benchmark::State& state) {
    CGridWorld world;
    CLinkedGrid grid;
    for (int k = 0; k < OBJECTS; ++k)
        grid.Enter(k, world.rects[k], true);
    std::vector<int> found;
    BenchWorldFrames(
        state, world, [&](int id, const PartitionRect& r) { grid.Enter(id, r, false); },
        [&](const PartitionRect& q) {
            size_t count = 0;
            const CPlainGrid::Range range = CPlainGrid::RangeOf(q);
            for (unsigned y = range.y0; y < range.y1; ++y)
                for (unsigned x = range.x0; x < range.x1; ++x) {
                    const CLinkedGrid::Cell& cell = grid.cells[y * CELLS + x];
                    if (!cell.first)
                        continue;
                    found.clear();
                    for (const CLinkedGrid::Node* node = cell.first; node; node = node->cellNext)
                        found.push_back(node->id);
                    count += found.size();
                }
            return count;
        });
}

}  // namespace

BENCHMARK(Frame_Vl)->Name("PartitionFrameLinkedFloor/Vl");
BENCHMARK(Frame_Linked)->Name("PartitionFrameLinkedFloor/Peer");
BENCHMARK(Frame_Vl)->Name("PartitionFrame/Vl");
BENCHMARK(Frame_Peer)->Name("PartitionFrame/Peer");
