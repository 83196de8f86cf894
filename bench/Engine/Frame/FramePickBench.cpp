// Picking the frame under the pointer among 2,000 frames (40 panels of 49
// items, every one hover-pickable) against three floors:
// - a loop over the same frames' rectangles, front-most first, that does
//   nothing but compare, with no hit-test messages, visibility, modal or
//   enabled rules;
// - every candidate, front-most first, is asked through its handler whether
//   the point hits it (a hit-test record passed to a function through a
//   pointer, which compares the rectangle), until one says yes;
// - the work a pick cannot skip: the panels do not clip their items, so
//   every candidate's area holds the point and each one, front-most first,
//   gets the hit-test message through its class chain until one answers
//   non-zero. A plain loop over the candidates' records (mask, shown, modal,
//   area, rectangle, class) tests mask and area, starts the answer at
//   "inside the rectangle", and sends the message: a header naming the
//   frame, message and class, and the record of local point, size and
//   answer, to the frame's class procedure through a pointer, which passes
//   it on to a default procedure (the frames' class handles no hit test),
//   which has no class below to pass it to.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/Engine/Frame/FrameBenchSystem.h"

namespace {

constexpr unsigned PANELS = 40;
constexpr unsigned ITEMS = 49;  // 40 x (1 + 49) = 2,000 frames
constexpr unsigned POINTS = 64;

void NoOpProc(const FrameMsgHeader* hdr, void* in, void* out) { FrameDefaultProc(hdr, in, out); }

// A candidate as the class-chain floor reads it: plain data, taken from the
// frames once the tree stands.
struct PickChainFrame {
    Rect2f rect;
    Rect2f area;  // the point must lie in it to ask the frame
    uint32_t mask;
    uint32_t flags;  // PICK_CHAIN_SHOWN, PICK_CHAIN_MODAL
    uint32_t frameId;
    uint32_t styles;
    uint32_t classFlags;
    uint32_t classIndex;
    FrameProc proc;
    void* param;
};
constexpr uint32_t PICK_CHAIN_SHOWN = 1, PICK_CHAIN_MODAL = 2;

struct Tree {
    std::vector<Rect2f> rects;  // draw order
    std::vector<PickChainFrame> chain;
    std::vector<Coord2f> points;
};

// The class-chain floor's procedures: the frames' class passes every
// message on to the default, and the default has no class below.
__attribute__((noinline)) void PickChainDefaultProc(const FrameMsgHeader* hdr, void*, void*) {
    if (!hdr->reserved)
        return;
    benchmark::DoNotOptimize(hdr);
}
void (*volatile s_pickChainDefault)(const FrameMsgHeader*, void*, void*) = PickChainDefaultProc;
__attribute__((noinline)) void PickChainClassProc(const FrameMsgHeader* hdr, void* in, void* out) {
    s_pickChainDefault(hdr, in, out);
}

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
    tree.chain.clear();
    tree.points.clear();
    unsigned count = 0;
    Frame* const* order = FrameOrderMouseFrames(&count);
    const Rect2f screen{0, 0, 1024, 768};
    for (unsigned i = 0; i < count; ++i) {
        const Frame* frame = order[i];
        tree.rects.push_back(frame->screen);
        const unsigned top = frame->numClasses - 1;
        const uint32_t flags = (FrameStateIsVisible(frame) ? PICK_CHAIN_SHOWN : 0) |
                               ((frame->styles & FRAME_STYLE_MODAL) ? PICK_CHAIN_MODAL : 0);
        const Rect2f area = frame->parent ? frame->parent->clip : screen;
        tree.chain.push_back(PickChainFrame{frame->screen, area, frame->mouseMask, flags, frame->frameId,
                                            frame->styles, frame->classes[top].flags, top, &PickChainClassProc,
                                            frame->classes[top].param});
    }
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

bool PickInside(Coord2f p, const Rect2f& r) { return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1; }

void BM_PickChain_Peer(benchmark::State& state) {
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
            uint32_t element = 0;
            for (size_t i = tree.chain.size(); i-- > 0;) {
                PickChainFrame& f = tree.chain[i];
                const bool candidate =
                    (f.mask & FRAME_MOUSE_HOVER) == FRAME_MOUSE_HOVER && (f.flags & PICK_CHAIN_SHOWN);
                if (candidate && PickInside(p, f.area)) {
                    uint32_t answer = PickInside(p, f.rect) ? 1 : 0;
                    FrameHitTestRecord record{Coord2f{p.x - f.rect.x0, p.y - f.rect.y0},
                                              Coord2f{f.rect.x1 - f.rect.x0, f.rect.y1 - f.rect.y0}, &answer};
                    const FrameMsgHeader hdr{f.frameId, FRAME_MSG_HIT_TEST, &f.param, f.styles, f.classFlags,
                                             f.classIndex};
                    f.proc(&hdr, &record, nullptr);
                    if (answer) {
                        hit = i + 1;
                        element = answer;
                        break;
                    }
                }
                if (f.flags & PICK_CHAIN_MODAL)
                    break;
            }
            sum += hit + element;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["frames"] = static_cast<double>(tree.chain.size());
}
BENCHMARK(BM_Pick_Vl)->Name("Pick2000AskChain/Vl");
BENCHMARK(BM_PickChain_Peer)->Name("Pick2000AskChain/Peer");

}  // namespace
