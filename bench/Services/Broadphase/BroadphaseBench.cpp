// One frame of a moving world: 2000 boxes of which 200 move a little, and
// 8 query rectangles that follow their owners. The peer is Bullet's
// sweep and prune with the same boxes and queries as proxies; filter groups
// keep it from pairing boxes with boxes, so both report box-query changes.

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <random>
#include <vector>

#include "Services/Broadphase/Broadphase.h"

namespace {

constexpr int BOXES = 2000;
constexpr int MOVES = 200;
constexpr int QUERIES = 8;

struct CWorld {
    std::vector<BpRect> boxes;
    std::vector<BpRect> queries;
    // The fixed seed gives each side's own world the same boxes and queries.
    std::mt19937 rng{42};

    CWorld() {
        std::uniform_real_distribution<float> pos(0, 1000), size(1, 20);
        for (int k = 0; k < BOXES; ++k) {
            const float x = pos(rng), y = pos(rng);
            // The values in a braced list are evaluated from left to right, so the width is always
            // drawn before the height and the layout is well defined.
            boxes.push_back({x, y, x + size(rng), y + size(rng)});
        }
        for (int k = 0; k < QUERIES; ++k) {
            const float x = pos(rng), y = pos(rng);
            queries.push_back({x, y, x + 100, y + 100});
        }
    }
    // The same moves for both sides: a deterministic walk.
    static void Nudge(BpRect* r, float dx, float dy) {
        r->x0 += dx;
        r->x1 += dx;
        r->y0 += dy;
        r->y1 += dy;
    }
};

// Counts enters and leaves together; all eight queries report to the same counter.
class CCounter : public IBpQueryNotify {
public:
    void BpEnter(uint32_t) override { ++events; }
    void BpLeave(uint32_t) override { ++events; }
    unsigned events = 0;
};

void FrameStep(CWorld* world, int frame, auto&& moveBox, auto&& moveQuery) {
    // The step changes sign every frame: -1.5 in frame 0, 1.5 in frame 1.
    const float d = (frame & 1) ? 1.5f : -1.5f;
    for (int k = 0; k < MOVES; ++k) {
        // 11 and 2000 have no common factor, so the 200 ids of a frame are all different. In frame
        // 1 they begin at 37, and k = 179 wraps from 2006 to 6.
        const int id = (frame * 37 + k * 11) % BOXES;
        CWorld::Nudge(&world->boxes[id], d, -d);
        moveBox(id, world->boxes[id]);
    }
    for (int q = 0; q < QUERIES; ++q) {
        // A query moves 2 units in x for 20 frames and then back for 20, so it returns to its
        // start after 40 frames. Its y undoes each step in the following frame.
        CWorld::Nudge(&world->queries[q], (frame % 40 < 20) ? 2.0f : -2.0f, d);
        moveQuery(q, world->queries[q]);
    }
}

void Frame_Vl(benchmark::State& state) {
    CWorld world;
    IBroadphase* bp = BpCreateDynamic();
    CBpBatch* batch = bp->CreateBatch();
    // A box's id is its index plus 1, and MoveBox below has to use the same numbering.
    for (int k = 0; k < BOXES; ++k)
        batch->AddBox(static_cast<uint32_t>(k + 1), world.boxes[k]);
    batch->Commit();
    CCounter counter;
    std::vector<IBpQuery*> queries;
    for (int q = 0; q < QUERIES; ++q) {
        queries.push_back(bp->CreateQuery(&counter));
        queries.back()->SetRect(world.queries[q]);
    }
    // Counts on across passes, so each timed frame continues the walk where the last one ended.
    int frame = 0;
    for (auto _ : state) {
        FrameStep(
            &world, frame++, [&](int id, const BpRect& r) { bp->MoveBox(static_cast<uint32_t>(id + 1), r); },
            [&](int q, const BpRect& r) { queries[q]->SetRect(r); });
    }
    benchmark::DoNotOptimize(counter.events);
    // The queries are destroyed before the broadphase that created them.
    for (IBpQuery* query : queries)
        query->Destroy();
    bp->Destroy();
}

// Every rectangle gets the same depth, 0 to 1 in z, so x and y alone decide an overlap.
btVector3 Min(const BpRect& r) { return {r.x0, r.y0, 0}; }
btVector3 Max(const BpRect& r) { return {r.x1, r.y1, 1}; }

void Frame_Peer(benchmark::State& state) {
    CWorld world;
    // The bounds leave a wide margin around the starting positions, which reach at most 1100. The
    // last argument is the limit on proxies, 8 more than are created.
    btAxisSweep3 sweep(btVector3(-500, -500, -10), btVector3(1500, 1500, 10), BOXES + QUERIES + 8);
    std::vector<btBroadphaseProxy*> boxes, queries;
    // A pair needs each side's group in the other's mask. Boxes are group 1 with mask 2 and
    // queries group 2 with mask 1, so only a box and a query match; two queries do not pair
    // either.
    for (int k = 0; k < BOXES; ++k)
        boxes.push_back(sweep.createProxy(Min(world.boxes[k]), Max(world.boxes[k]), 0, nullptr, 1, 2, nullptr));
    for (int q = 0; q < QUERIES; ++q)
        queries.push_back(sweep.createProxy(Min(world.queries[q]), Max(world.queries[q]), 0, nullptr, 2, 1, nullptr));
    int frame = 0;
    for (auto _ : state) {
        FrameStep(
            &world, frame++, [&](int id, const BpRect& r) { sweep.setAabb(boxes[id], Min(r), Max(r), nullptr); },
            [&](int q, const BpRect& r) { sweep.setAabb(queries[q], Min(r), Max(r), nullptr); });
    }
    benchmark::DoNotOptimize(sweep.getOverlappingPairCache()->getNumOverlappingPairs());
}

}  // namespace

BENCHMARK(Frame_Vl)->Name("BroadphaseFrame/Vl");
BENCHMARK(Frame_Peer)->Name("BroadphaseFrame/Peer");
