// The post-processing frame cost on the null device (reported alone: no
// library a user would pick does this chain): a 1280 x 720 scene surface
// through every supported effect of quality 2 and each anti-aliasing mode,
// from the scene's begin to the copy into the final surface, with the
// device's end of frame. The "passes" counter is the number of draws the
// chain made, so the cost per pass can be read off.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/PostProc/PostProc.h"
#include "Engine/PostProc/PostProcPass.h"
#include "Engine/PostProc/PostProcSurface.h"
#include "tests/Support/TestNullDevice.h"
#include "tools/SceneDemo/SceneDemoTexture.h"

namespace {

struct World {
    GrScene* scene = nullptr;
    GrCamera* camera = nullptr;
};

World& GetWorld() {
    static World world = [] {
        World w;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!TestNullDeviceStart(1280, 720))
            std::abort();
        Dx9BufferStartup();
        Dx9DrawStartup();
        Dx9GeometryStartup();
        GrSceneHooks hooks = GrDeviceGetSceneHooks();
        hooks.buildColorTexture = &SceneDemoBuildColorTexture;
        GrDeviceSetSceneHooks(hooks);
        w.scene = GrSceneCreate();
        w.camera = GrCameraCreate();
        GrCameraSetScene(w.camera, w.scene);
        GrTransPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 1, 1000, GR_PERSPECTIVE_VERTICAL);
        GrCameraCaptureFrustum(w.camera);
        PostProcInit(false);
        PostProcSetQuality(2, true);
        PostProcSetFlags(PostProcGetSupported());
        const float bloom[4] = {0.4f, 0.35f, 0.3f, 1.0f};
        const float threshold[4] = {0.6f, 0.6f, 0.6f, 0.0f};
        PostProcSetBloom(bloom, threshold, 2.0f, true, true);
        PostProcSetColorNeutral(0xFFF0E0, 0xE0F0FF, 0.2f, 0.5f, 1.1f);
        PostProcSetLightRaySource(0.5f, 0.3f);
        return w;
    }();
    return world;
}

void BM_PostProcFrame(benchmark::State& state) {
    World& world = GetWorld();
    PostProcSetAntiAliasing(static_cast<uint32_t>(state.range(0)));
    PostProcTraceEnable(true);
    uint32_t passes = 0;
    for (auto _ : state) {
        PostProcTraceClear();
        PostProcSetSceneSurface(POST_SURFACE_RT_SCREEN_A);
        if (!PostProcBeginScene(POST_SURFACE_RT_SCREEN_A)) {
            state.SkipWithError("the scene did not begin");
            break;
        }
        PostProcRenderScene(world.camera, nullptr, POST_STAGE_LIGHTING | POST_STAGE_SURFACE);
        PostProcEndScene(true);
        GrDeviceEndFrame();
        passes = PostProcTraceCount();
    }
    PostProcTraceEnable(false);
    state.counters["passes"] = passes;
}
BENCHMARK(BM_PostProcFrame)->Name("BM_PostProcFrameReported")->Arg(POST_AA_NONE)->Arg(POST_AA_FXAA)
    ->Arg(POST_AA_SMAA_HIGH)->Unit(benchmark::kMicrosecond);

}  // namespace
