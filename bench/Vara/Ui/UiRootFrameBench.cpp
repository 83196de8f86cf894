// One frame of the interface as the client draws it before gameplay: the
// UI root with the character-select scene up, updated and drawn, and the
// client's look for the scene's first frame (one lookup of the root's
// child 10 after the update, a comparison after the draw), against
// the same frame of a plain tree of the same shape (floor: the frame
// system's update and draw of a root frame and its scene is what any
// interface costs). The ratio is the root's own work each frame.
// Both loops move the pointer every few hundred frames, as a player
// choosing a character moves the mouse: without one the scene's idle count
// (15 s of frame time, about 940 frames here) fades its panels out over a
// second of real time and hides them, so the repetitions would time the
// fade first and an empty scene after it, not the frame a player sees.
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>

#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextDecode.h"
#include "Engine/Text/TextSource.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/UiRoot.h"
#include "bench/Engine/Frame/FrameBenchSystem.h"
#include "bench/Support/BenchPlatform.h"

namespace {

constexpr auto ROOT_BENCH_TREE = static_cast<FrameBenchTree>(0x5254);
constexpr auto PLAIN_BENCH_TREE = static_cast<FrameBenchTree>(0x5255);

uint32_t BenchView() { return View::VIEW_CHAR_SELECT; }

// Frames between pointer moves: well inside the scene's idle count.
constexpr unsigned POINTER_MOVE_FRAMES = 512;

// The pointer between two points a tenth of the window apart, through the
// frame system's input as the window's events reach it.
void MovePointerNowAndThen(unsigned* frames) {
    if (++*frames % POINTER_MOVE_FRAMES)
        return;
    const float x = (*frames / POINTER_MOVE_FRAMES) % 2 ? 0.4f : 0.5f;
    FrameMouseEvent move{0, 0, x, 0.5f, 0, 0};
    FrameDispatchInput(EVENT_MOUSE_MOVE, &move, sizeof move);
}

void RootFrame(benchmark::State& state) {
    FrameBenchDevice();
    // The scene's texts decode from a source, as the client's language
    // pack is one: an empty one here (no archive), whose texts come back
    // missing.
    BenchStartOnce<TextStartup>();
    static CTextMemorySource strings;
    TextSetSource(&strings);
    static uint32_t root = 0, drawn = 0;
    if (FrameBenchUseTree(ROOT_BENCH_TREE)) {
        // A fresh context each time the tree is built again. The one built
        // before went with its frame tree, without its interface stop: its
        // material cache, the one service the interface runs itself, stops
        // here, so the new context can start it again.
        if (MaterialCacheGet()->IsInitialized())
            MaterialCacheGet()->Shutdown();
        UiReset();
        Ui::UiHooks hooks = {};
        hooks.setDirty = [](EPrefLocation, unsigned) {};
        hooks.createMessageBoxArt = [] {};  // no archive for the art file
        hooks.viewRegister = [](View::IViewContextNotify*, bool) {};
        hooks.currentView = BenchView;
        Ui::UiSetHooks(hooks);
        UiContextGet()->VaraInitialize();
        View::ViewChangedMsg msg{View::VIEWS, View::VIEW_CHAR_SELECT};
        FrameBroadcastMsg(View::VARA_MSG_VIEW_CHANGED, &msg, nullptr);
        FrameUpdate(0, 0, 0);
        root = UiRootFrame();
        drawn = FrameGetChild(root, UI_ROOT_CHILD_SCENE);
    }
    static unsigned frames = 0;  // the tree outlives a run: so does its count
    for (auto _ : state) {
        MovePointerNowAndThen(&frames);
        FrameUpdate(0.016f, 0.016f, 0.016f);
        const uint32_t placed = FrameGetChild(root, UI_ROOT_CHILD_SCENE);
        FrameRender();
        benchmark::DoNotOptimize(placed != drawn);
    }
}

void PlainFrame(benchmark::State& state) {
    FrameBenchDevice();
    static uint32_t scene = 0;
    if (FrameBenchUseTree(PLAIN_BENCH_TREE)) {
        const uint32_t root = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
        const uint32_t persistent = FrameCreate(root, 8, UI_ROOT_CHILD_PERSISTENT_SCENE, FrameDefaultProc, nullptr);
        FrameSetDepth(persistent, 1);
        scene = FrameCreate(root, 8, UI_ROOT_CHILD_SCENE, FrameDefaultProc, nullptr);
        FrameUpdate(0, 0, 0);
    }
    static unsigned frames = 0;  // the tree outlives a run: so does its count
    for (auto _ : state) {
        MovePointerNowAndThen(&frames);
        FrameUpdate(0.016f, 0.016f, 0.016f);
        FrameRender();
        benchmark::DoNotOptimize(scene);
    }
}

}  // namespace

BENCHMARK(RootFrame)->Name("Ui/RootFrameCharSelect/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainFrame)->Name("Ui/RootFrameCharSelect/Peer")->Unit(benchmark::kMicrosecond);
