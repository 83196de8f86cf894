// Picking the frame under the pointer among 2,000 frames (40 panels of 49
// items, every one hover-pickable) against two floors:
// - a loop over the same frames' rectangles, front-most first, that does
//   nothing but compare, with no hit-test messages, visibility, modal or
//   enabled rules;
// - the work a pick cannot skip: every candidate, front-most first, is asked
//   through its handler whether the point hits it (a hit-test record passed
//   to a function through a pointer, which compares the rectangle), until
//   one says yes.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/Engine/Frame/FrameBenchSystem.h"

namespace {

constexpr unsigned PANELS = 40;
constexpr unsigned ITEMS = 49;  // 40 x (1 + 49) = 2,000 frames
constexpr unsigned POINTS = 64;

void NoOpProc(const FrameMsgHeader* hdr, void* in, void* out) { FrameDefaultProc(hdr, in, out); }

struct Tree {
    std::vector<Rect2f> rects;  // draw order
    std::vector<Coord2f> points;
};

// The tree stands (built again when another benchmark's tree took its place).
Tree* TheTree() {
    static Tree tree;
    if (!FrameBenchDevice())
        return nullptr;
    if (!FrameBenchUseTree(FRAME_BENCH_PICK))
        return &tree;
    const uint32_t root = FrameGetRootId();
    for (unsigned p = 0; p < PANELS; ++p) {
        const float x = static_cast<float>(p % 8) * 120.0f, y = static_cast<float>(p / 8) * 150.0f;
        const uint32_t panel = FrameCreate(root, 0, 0, NoOpProc, nullptr);
        FrameSetPosSize(panel, Coord2f{x + (p % 3) * 10.0f, y}, Coord2f{140, 140});
        FrameSetMouseInput(panel, FRAME_MOUSE_ALL);
        for (unsigned i = 0; i < ITEMS; ++i) {
            const uint32_t item = FrameCreate(panel, 0, 0, NoOpProc, nullptr);
            FrameSetPosSize(item, Coord2f{static_cast<float>(i % 7) * 20.0f, static_cast<float>(i / 7) * 20.0f},
                            Coord2f{18, 18});
            FrameSetMouseInput(item, FRAME_MOUSE_ALL);
        }
    }
    FrameUpdate(0, 0, 0);
    tree.rects.clear();
    tree.points.clear();
    unsigned count = 0;
    Frame* const* order = FrameOrderMouseFrames(&count);
    for (unsigned i = 0; i < count; ++i)
        tree.rects.push_back(order[i]->screen);
    for (unsigned i = 0; i < POINTS; ++i)
        tree.points.push_back(Coord2f{static_cast<float>((i * 397) % 1024), static_cast<float>((i * 211) % 768)});
    return &tree;
}

void BM_Pick_Vl(benchmark::State& state) {
    Tree* found = TheTree();
    if (!found) {
        state.SkipWithError("the null device did not open");
        return;
    }
    Tree& tree = *found;
    uintptr_t sum = 0;
    for (auto _ : state) {
        for (const Coord2f& p : tree.points) {
            uint32_t element = 0;
            sum += reinterpret_cast<uintptr_t>(FrameMousePick(p, FRAME_MOUSE_HOVER, &element)) + element;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["frames"] = static_cast<double>(tree.rects.size());
}
BENCHMARK(BM_Pick_Vl)->Name("Pick2000/Vl");

void BM_Pick_Peer(benchmark::State& state) {
    Tree* found = TheTree();
    if (!found) {
        state.SkipWithError("the null device did not open");
        return;
    }
    Tree& tree = *found;
    uintptr_t sum = 0;
    for (auto _ : state) {
        for (const Coord2f& p : tree.points) {
            size_t hit = 0;
            for (size_t i = tree.rects.size(); i-- > 0;) {
                const Rect2f& r = tree.rects[i];
                if (p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1) {
                    hit = i + 1;
                    break;
                }
            }
            sum += hit;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["frames"] = static_cast<double>(tree.rects.size());
}
BENCHMARK(BM_Pick_Peer)->Name("Pick2000/Peer");

// What a hit-test handler gets: the point, the candidate's rectangle and the
// answer to fill in.
struct HitAsk {
    Coord2f point;
    const Rect2f* rect;
    uint32_t* result;
};

__attribute__((noinline)) void AnswerHit(const HitAsk& ask) {
    const Rect2f& r = *ask.rect;
    *ask.result = ask.point.x >= r.x0 && ask.point.x < r.x1 && ask.point.y >= r.y0 && ask.point.y < r.y1;
}

void (*volatile s_answer)(const HitAsk&) = AnswerHit;

void BM_PickAsked_Peer(benchmark::State& state) {
    Tree* found = TheTree();
    if (!found) {
        state.SkipWithError("the null device did not open");
        return;
    }
    Tree& tree = *found;
    uintptr_t sum = 0;
    for (auto _ : state) {
        for (const Coord2f& p : tree.points) {
            size_t hit = 0;
            for (size_t i = tree.rects.size(); i-- > 0;) {
                uint32_t result = 0;
                s_answer(HitAsk{p, &tree.rects[i], &result});
                if (result) {
                    hit = i + 1;
                    break;
                }
            }
            sum += hit;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["frames"] = static_cast<double>(tree.rects.size());
}
BENCHMARK(BM_Pick_Vl)->Name("Pick2000AskEach/Vl");
BENCHMARK(BM_PickAsked_Peer)->Name("Pick2000AskEach/Peer");

}  // namespace
