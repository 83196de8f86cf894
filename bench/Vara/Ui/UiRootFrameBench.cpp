// One frame of the interface as the client draws it before gameplay: the
// UI root with the character-select scene up, updated and drawn, and the
// client's look for the scene's first frame (one lookup of the root's
// child 10 after the update, a comparison after the draw), against the
// same tree as plain frames (floor: a copy of the scene's frames, taken
// from one frame of it, of the same places and nesting, shown or hidden as
// there, with as many quads each, and the frames the scene redraws each
// frame redrawn each frame; the frame system's update and draw of that tree
// is what any interface of this shape and content costs). The ratio is the
// scene's own work each frame: its panels' updates and content.
// Both loops move the pointer every few hundred frames, as a player
// choosing a character moves the mouse: without one the scene's idle count
// (15 s of frame time, about 940 frames here) fades its panels out over a
// second of real time and hides them, so the repetitions would time the
// fade first and an empty scene after it, not the frame a player sees. The
// copy is taken from a frame with the panels shown.
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>

#include <vector>

#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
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

// The character-select tree, built when another benchmark's tree stood;
// the root and the scene child it drew.
struct RootTree {
    uint32_t root = 0, drawn = 0;
};

const RootTree& UseRootTree() {
    FrameBenchDevice();
    // The scene's texts decode from a source, as the client's language
    // pack is one: an empty one here (no archive), whose texts come back
    // missing.
    BenchStartOnce<TextStartup>();
    static CTextMemorySource strings;
    TextSetSource(&strings);
    static RootTree tree;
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
        tree.root = UiRootFrame();
        tree.drawn = FrameGetChild(tree.root, UI_ROOT_CHILD_SCENE);
    }
    return tree;
}

void RootFrame(benchmark::State& state) {
    const RootTree& tree = UseRootTree();
    static unsigned frames = 0;  // the tree outlives a run: so does its count
    for (auto _ : state) {
        MovePointerNowAndThen(&frames);
        FrameUpdate(0.016f, 0.016f, 0.016f);
        const uint32_t placed = FrameGetChild(tree.root, UI_ROOT_CHILD_SCENE);
        FrameRender();
        benchmark::DoNotOptimize(placed != tree.drawn);
    }
}

// The scene's tree as the floor copies it: each frame's parent (an index
// before it, -1 for the UI root's own child), place, whether it is shown,
// its content quads and whether the scene redraws it every frame.
struct ShapeFrame {
    int parent;
    Rect2f rect;
    bool shown;
    uint32_t quads;
    bool redrawn;
};
std::vector<ShapeFrame> s_shape;
std::vector<uint32_t> s_shapeIds;  // the scene's frame of each entry, while it is read

void ReadShape(uint32_t frameId, int parent) {
    const Frame* frame = FrameFromId(frameId);
    uint32_t quads = 0;
    for (const TArray<FrameContentEntry>& layer : frame->layers)
        quads += layer.Count();
    s_shape.push_back({parent, FrameGetRect(frameId), FrameIsShown(frameId), quads, false});
    s_shapeIds.push_back(frameId);
    const int self = static_cast<int>(s_shape.size() - 1);
    for (const Frame* child = frame->childList.Head(); child; child = frame->childList.Next(child))
        ReadShape(child->frameId, self);
}

// Told of the update after the scene's frames: the ones queued for a
// rebuild then are the ones the scene redraws each frame.
void ProbeProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_UPDATE)
        for (size_t i = 0; i < s_shapeIds.size(); ++i)
            s_shape[i].redrawn = s_shape[i].redrawn || FrameFromId(s_shapeIds[i])->dirtyLink.IsLinked();
    FrameDefaultProc(hdr, in, out);
}

// The shape of the character-select tree, read from one frame of it with
// its panels shown.
const std::vector<ShapeFrame>& SceneShape() {
    static const bool read = [] {
        const RootTree& tree = UseRootTree();
        // The pointer moved just now: the panels are up.
        FrameMouseEvent move{0, 0, 0.45f, 0.5f, 0, 0};
        FrameDispatchInput(EVENT_MOUSE_MOVE, &move, sizeof move);
        FrameUpdate(0.016f, 0.016f, 0.016f);
        ReadShape(tree.root, -1);
        const uint32_t probe = FrameCreate(FrameGetRootId(), 0, 0xFFFF, ProbeProc, nullptr);
        FrameSubscribeMsg(probe, FRAME_MSG_UPDATE);
        for (int i = 0; i < 2; ++i)
            FrameUpdate(0.016f, 0.016f, 0.016f);
        FrameDestroy(probe);
        FrameUpdate(0.016f, 0.016f, 0.016f);
        s_shapeIds.clear();
        return true;
    }();
    (void)read;
    return s_shape;
}

// A plain frame of the copy: its quads, solid, over its rectangle; a frame
// the scene redraws asks for its content again at each update.
void PlainProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CREATE && hdr->param && in)
        *hdr->param = *static_cast<void**>(in);
    const auto* copied = hdr->param ? static_cast<const ShapeFrame*>(*hdr->param) : nullptr;
    if (copied && hdr->msgId == FRAME_MSG_CONTENT) {
        const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
        for (uint32_t q = 0; q < copied->quads; ++q)
            FrameAddContentSolid(hdr->frameId, r, 0xFF808080u + q, 0);
    } else if (copied && hdr->msgId == FRAME_MSG_UPDATE && copied->redrawn) {
        FrameInvalidate(hdr->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

// The floor: the scene's tree as plain frames of the same places and
// nesting, each shown or hidden as in the scene, with as many quads, and
// the frames the scene redraws each frame redrawn each frame; updated and
// drawn as the scene is.
void PlainCopy(benchmark::State& state) {
    const std::vector<ShapeFrame>& shape = SceneShape();
    if (FrameBenchUseTree(PLAIN_BENCH_TREE)) {
        std::vector<uint32_t> made(shape.size(), 0);
        for (size_t i = 0; i < shape.size(); ++i) {
            const ShapeFrame& frame = shape[i];
            const uint32_t parent = frame.parent < 0 ? FrameGetRootId() : made[frame.parent];
            made[i] = FrameCreate(parent, 0, static_cast<uint32_t>(i + 1), PlainProc, const_cast<ShapeFrame*>(&frame));
            FrameSetPosSize(made[i], Coord2f{frame.rect.x0, frame.rect.y0},
                            Coord2f{frame.rect.x1 - frame.rect.x0, frame.rect.y1 - frame.rect.y0});
            if (frame.redrawn)
                FrameSubscribeMsg(made[i], FRAME_MSG_UPDATE);
            if (!frame.shown)
                FrameShow(made[i], false);
            FrameInvalidate(made[i]);
        }
        FrameUpdate(0, 0, 0);
    }
    static unsigned frames = 0;
    for (auto _ : state) {
        MovePointerNowAndThen(&frames);
        FrameUpdate(0.016f, 0.016f, 0.016f);
        FrameRender();
    }
    size_t quads = 0, redrawn = 0;
    for (const ShapeFrame& frame : shape) {
        quads += frame.quads;
        redrawn += frame.redrawn;
    }
    state.counters["frames"] = static_cast<double>(shape.size());
    state.counters["quads"] = static_cast<double>(quads);
    state.counters["redrawn"] = static_cast<double>(redrawn);
}

}  // namespace

BENCHMARK(RootFrame)->Name("Ui/RootFrameCharSelect/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainCopy)->Name("Ui/RootFrameCharSelect/Peer")->Unit(benchmark::kMicrosecond);
