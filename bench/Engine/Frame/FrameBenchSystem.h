#pragma once
// The frame system of the frame benchmarks: one null device for the whole
// program and one tree at a time. A benchmark asks for its tree by a key;
// when another benchmark's tree stands, the frame system restarts empty and
// the caller builds its own (outside the timed loop).

#include <stdlib.h>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Services/Timer/Timer.h"
#include "bench/Support/BenchPlatform.h"
#include "bench/Support/BenchRunEnd.h"
#include "tools/SceneDemo/SceneDemoTexture.h"

enum FrameBenchTree : unsigned {
    FRAME_BENCH_NONE,
    FRAME_BENCH_DRAW_LIST,
    FRAME_BENCH_PICK,
    FRAME_BENCH_CONTROLS,
    FRAME_BENCH_LIST_SORT
};

inline CGrDevice* FrameBenchDevice() {
    static CGrDevice* device = [] {
        BenchPlatformStartup();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ExeWorkerProcStartup();
        ExeFileStartup();
        TimerStartup();
        ImgStartup();
        GrIdStartup();
        GrPerfStartup();
        Dx9ShaderStartup();
        GrMaterialStartup();
        GrSceneStartup();
        D3d9SelectBackEnd("null");
        uint32_t error = 0;
        const uint32_t size[2] = {1024, 768};
        CGrDevice* made = GrDeviceCreate(0, 0, GR_MODE_HIDDEN, &error, DDI_OPEN_NO_RENDER_THREAD, size);
        if (made) {
            GrSceneHooks hooks = GrDeviceGetSceneHooks();
            hooks.buildColorTexture = &SceneDemoBuildColorTexture;
            GrDeviceSetSceneHooks(hooks);
        }
        return made;
    }();
    return device;
}

// True when the caller must build its tree now: the frame system has just
// restarted empty on a 1024 x 768 UI.
// A tree goes under the property context that was current when it was built
// (its caller's, when there was one): its frames leave the contexts they
// listen to, not those of the benchmark that asks for the next tree.
// The frame system that is up when the benchmarks have run is shut down
// then, before main returns: its frames are gone before the frame store
// checks for leaks, and while the contexts they listen to (made by whichever
// benchmark ran first) still exist.
inline bool FrameBenchUseTree(FrameBenchTree tree) {
    static FrameBenchTree current = FRAME_BENCH_NONE;
    static PropContext* built = nullptr;
    if (current == tree)
        return false;
    if (current != FRAME_BENCH_NONE) {
        PropContext* caller = PropContextGet();
        if (built)
            PropContextSet(built);
        FrameShutdown();
        PropContextSet(caller);
    }
    FrameStartForClient(1024, 768);
    current = tree;
    built = PropContextGet();
    BenchAtRunEnd([] {
        if (current != FRAME_BENCH_NONE) {
            if (built)
                PropContextSet(built);
            FrameShutdown();
        }
        current = FRAME_BENCH_NONE;
    });
    return true;
}
