// One frame of a moving world in the box tree: 4000 small boxes over a
// 1000-unit cube, of which 400 move a little, then 64 queries of 60-unit
// boxes that collect what they overlap. The peer is Bullet's dynamic AABB
// tree (btDbvt, the tree of its dynamic broadphase), which a user would pick
// for the same job: the same boxes moved with its update and the same
// queries run with its tree-against-volume walk. Both sides count what the
// queries found, so neither can skip the work.

#include <benchmark/benchmark.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <random>
#include <vector>

#include "Services/BoxTree/BoxTree.h"
#include "bench/Support/BenchWorldFrames.h"

namespace {

constexpr int ITEMS = 4000;
constexpr int MOVES = 400;
constexpr int QUERIES = 64;
constexpr float WORLD = 1000;
constexpr float QUERY_SIZE = 60;

struct CBoxWorld {
    std::vector<BoxTreeBox> boxes;
    std::vector<BoxTreeBox> queries;

    CBoxWorld() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(0, WORLD - 20), size(1, 12);
        for (int k = 0; k < ITEMS; ++k)
            boxes.push_back(Box(pos(rng), pos(rng), pos(rng), size(rng)));
        for (int q = 0; q < QUERIES; ++q)
            queries.push_back(Box(pos(rng), pos(rng), pos(rng), QUERY_SIZE));
    }
    static BoxTreeBox Box(float x, float y, float z, float size) { return {{x, y, z}, {x + size, y + size, z + size}}; }

    // The same walk for both sides: a box's frame-th move.
    template <typename F>
    void Frame(int frame, F&& move) {
        const float d = (frame & 1) ? 1.5f : -1.5f;
        for (int k = 0; k < MOVES; ++k) {
            const int id = (frame * 37 + k * 11) % ITEMS;
            BoxTreeBox& b = boxes[id];
            for (int axis = 0; axis < 3; ++axis) {
                const float step = axis == 1 ? -d : d;
                b.min[axis] += step;
                b.max[axis] += step;
            }
            move(id, b);
        }
    }
};

void Frame_Vl(benchmark::State& state) {
    CBoxWorld world;
    const float worldMin[3] = {-100, -100, -100};
    const float worldMax[3] = {WORLD + 100, WORLD + 100, WORLD + 100};
    CBoxTree tree(worldMin, worldMax);
    std::vector<CBoxTree::Item*> items;
    for (int k = 0; k < ITEMS; ++k)
        items.push_back(tree.Insert(&items, world.boxes[k]));
    BenchWorldFrames(
        state, world, [&](int id, const BoxTreeBox& b) { tree.Move(items[id], b); },
        [&](const BoxTreeBox& q) {
            tree.Query(q, nullptr, nullptr);
            return tree.Results().Count();
        });
}

btDbvtVolume Volume(const BoxTreeBox& b) {
    return btDbvtVolume::FromMM(btVector3(b.min[0], b.min[1], b.min[2]), btVector3(b.max[0], b.max[1], b.max[2]));
}

struct CCollect : btDbvt::ICollide {
    std::vector<void*>* results;
    explicit CCollect(std::vector<void*>* r) : results(r) {}
    void Process(const btDbvtNode* leaf) override { results->push_back(leaf->data); }
};

void Frame_Peer(benchmark::State& state) {
    CBoxWorld world;
    btDbvt tree;
    std::vector<btDbvtNode*> leaves;
    for (int k = 0; k < ITEMS; ++k)
        leaves.push_back(tree.insert(Volume(world.boxes[k]), &leaves));
    std::vector<void*> results;
    CCollect collect(&results);
    BenchWorldFrames(
        state, world,
        [&](int id, const BoxTreeBox& b) {
            btDbvtVolume volume = Volume(b);
            tree.update(leaves[id], volume);
        },
        [&](const BoxTreeBox& q) {
            results.clear();
            tree.collideTV(tree.m_root, Volume(q), collect);
            return results.size();
        });
}

}  // namespace

BENCHMARK(Frame_Vl)->Name("BoxTreeFrame/Vl");
BENCHMARK(Frame_Peer)->Name("BoxTreeFrame/Peer");
