// The game dialog's life at the numbers a busy interface reaches: 200
// dialogs opened, their opening wipes run out, closed, their closing wipes
// run out and destroyed, against
// - 200 plain frames made, placed, faded in and out by their opacity and
//   destroyed: a floor, since every dialog is at least a frame that is
//   placed and faded;
// - 200 frames with a page child each that redraw five quads of chrome and
//   fade the page at every step of the wipes, as a dialog must (the second
//   floor: the drawing the wipe forces).
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>

#include <vector>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "bench/Engine/Frame/FrameBenchSystem.h"

namespace {

constexpr int DIALOGS = 200;
constexpr auto UI_BENCH_TREE = static_cast<FrameBenchTree>(0x5549);

void EmptyPage(const FrameMsgHeader* hdr, void* in, void* out) { FrameDefaultProc(hdr, in, out); }

uint32_t Start() {
    FrameBenchDevice();
    static uint32_t parent = 0;
    if (FrameBenchUseTree(UI_BENCH_TREE)) {
        parent = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
        FrameSetPosSize(parent, Coord2f{0, 0}, Coord2f{1024, 768});
        FrameUpdate(0, 0, 0);
    }
    return parent;
}

void DialogsOwn(benchmark::State& state) {
    const uint32_t parent = Start();
    std::vector<uint32_t> dialogs(DIALOGS);
    for (auto _ : state) {
        for (int i = 0; i < DIALOGS; ++i) {
            dialogs[i] = CtlDialogCreate(parent, 0, 10 + i, 0, EmptyPage, nullptr);
            FrameSetPosSize(dialogs[i], Coord2f{float(i), float(i)}, Coord2f{400, 300});
        }
        FrameUpdate(0, 0, 0);
        FrameUpdate(0.2f, 0, 0);
        FrameUpdate(0.2f, 0, 0);
        for (uint32_t d : dialogs)
            FrameClose(d);
        FrameUpdate(0.2f, 0, 0);
        FrameUpdate(0.2f, 0, 0);
        FrameUpdate(0, 0, 0);
        benchmark::DoNotOptimize(FrameGetChild(parent, 10));
    }
}

void FramesPlain(benchmark::State& state) {
    const uint32_t parent = Start();
    std::vector<uint32_t> frames(DIALOGS);
    for (auto _ : state) {
        for (int i = 0; i < DIALOGS; ++i) {
            frames[i] = FrameCreate(parent, 0, 10 + i, FrameDefaultProc, nullptr);
            FrameSetPosSize(frames[i], Coord2f{float(i), float(i)}, Coord2f{400, 300});
            FrameSetOpacity(frames[i], 0);
        }
        FrameUpdate(0, 0, 0);
        for (float opacity : {0.5f, 1.0f, 0.5f, 0.0f})
            for (uint32_t f : frames)
                FrameSetOpacity(f, opacity);
        FrameUpdate(0.2f, 0, 0);
        for (uint32_t f : frames)
            FrameDestroy(f);
        FrameUpdate(0, 0, 0);
        benchmark::DoNotOptimize(FrameGetChild(parent, 10));
    }
}

// A frame that draws five quads (the background and four border edges).
void ChromeFrame(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CONTENT) {
        const auto* record = static_cast<const FrameContentRecord*>(in);
        const Rect2f& r = record->rect;
        FrameAddContentSolid(hdr->frameId, r, 0xFFFFFFFF, 0);
        FrameAddContentSolid(hdr->frameId, Rect2f{r.x0, r.y1 - 8, r.x1, r.y1}, 0xFF000000, 2);
        FrameAddContentSolid(hdr->frameId, Rect2f{r.x0, r.y0, r.x1, r.y0 + 8}, 0xFF000000, 2);
        FrameAddContentSolid(hdr->frameId, Rect2f{r.x0, r.y0, r.x0 + 8, r.y1}, 0xFF000000, 2);
        FrameAddContentSolid(hdr->frameId, Rect2f{r.x1 - 8, r.y0, r.x1, r.y1}, 0xFF000000, 2);
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

void FramesChrome(benchmark::State& state) {
    const uint32_t parent = Start();
    std::vector<uint32_t> frames(DIALOGS), pages(DIALOGS);
    auto step = [&](float opacity) {
        for (int i = 0; i < DIALOGS; ++i) {
            FrameSetOpacity(pages[i], opacity);
            FrameInvalidate(frames[i]);
        }
        FrameUpdate(0.2f, 0, 0);
    };
    for (auto _ : state) {
        for (int i = 0; i < DIALOGS; ++i) {
            frames[i] = FrameCreate(parent, 0, 10 + i, ChromeFrame, nullptr);
            FrameSetPosSize(frames[i], Coord2f{float(i), float(i)}, Coord2f{400, 300});
            pages[i] = FrameCreate(frames[i], 0x30, 1, FrameDefaultProc, nullptr);
        }
        FrameUpdate(0, 0, 0);
        for (float opacity : {0.5f, 1.0f, 0.5f, 0.0f})
            step(opacity);
        for (uint32_t f : frames)
            FrameDestroy(f);
        FrameUpdate(0, 0, 0);
        benchmark::DoNotOptimize(FrameGetChild(parent, 10));
    }
}

}  // namespace

BENCHMARK(DialogsOwn)->Name("Ui/Dialogs200Life/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(FramesPlain)->Name("Ui/Dialogs200Life/Peer")->Unit(benchmark::kMicrosecond);
BENCHMARK(DialogsOwn)->Name("Ui/Dialogs200LifeDrawn/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(FramesChrome)->Name("Ui/Dialogs200LifeDrawn/Peer")->Unit(benchmark::kMicrosecond);
