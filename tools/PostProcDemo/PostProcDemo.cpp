// postproc-demo: one lit frame per anti-aliasing mode on the null device.
// A scene with a sun and a point light is drawn through the deferred
// lighting stages and the image chain with every supported effect on;
// after each frame the passes it ran are printed, one line per mode:
//
//   mode 1 (FXAA): PostProcDownSample 2->10, ..., FXAA 3->4, PostProcCopy 4->1
//
// The null device opens a hidden window: run it with SDL_VIDEODRIVER=offscreen
// where there is no display.

#include <cstdio>

#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrLight.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/PostProc/PostProc.h"
#include "Engine/PostProc/PostProcPass.h"
#include "Engine/PostProc/PostProcSurface.h"
#include "tests/Support/TestNullDevice.h"
#include "tools/SceneDemo/SceneDemoTexture.h"

namespace {

constexpr const char* MODE_NAMES[4] = {"none", "FXAA", "SMAA low", "SMAA high"};

void PrintPasses(uint32_t mode) {
    std::printf("mode %u (%s):", mode, MODE_NAMES[mode]);
    for (uint32_t i = 0; i < PostProcTraceCount(); ++i) {
        const PostProcTraceEntry& e = PostProcTraceGet(i);
        if (e.source == POST_SURFACES)
            std::printf("%s %s ->%u", i ? "," : "", e.name, e.dest);
        else
            std::printf("%s %s %u->%u", i ? "," : "", e.name, e.source, e.dest);
    }
    std::printf("\n");
}

void SetEnvironment() {
    const float bloom[4] = {0.4f, 0.35f, 0.3f, 1.0f};
    const float threshold[4] = {0.6f, 0.6f, 0.6f, 0.0f};
    PostProcSetBloom(bloom, threshold, 2.0f, true, true);
    PostProcSetColorNeutral(0xFFF0E0, 0xE0F0FF, 0.2f, 0.5f, 1.1f);
    PostProcSetLightRaySource(0.5f, 0.3f);
    PostProcSetDepthScale(1.0f);
}

}  // namespace

int main() {
    CGrDevice* device = TestNullDeviceStart(320, 180);
    if (!device) {
        std::fprintf(stderr, "postproc-demo: the null device did not open (no display? set SDL_VIDEODRIVER=offscreen)\n");
        return 1;
    }
    // The draw path of the back end, so that the passes reach the device.
    Dx9BufferStartup();
    Dx9DrawStartup();
    Dx9GeometryStartup();
    GrSceneHooks hooks = GrDeviceGetSceneHooks();
    hooks.buildColorTexture = &SceneDemoBuildColorTexture;
    GrDeviceSetSceneHooks(hooks);

    GrScene* scene = GrSceneCreate();
    GrCamera* camera = GrCameraCreate();
    GrCameraSetScene(camera, scene);
    GrShLight* sun = GrLightCreate();
    sun->AddDirectional({0.3f, -0.8f, 0.5f}, {1.0f, 0.95f, 0.8f}, 1.0f);
    sun->SetScene(scene);
    GrPointLight* lamp = GrLightCreatePoint();
    lamp->SetPosition({0, 0, 10});
    lamp->SetRange(1, 40);
    lamp->SetColor({1.0f, 0.6f, 0.3f}, 2.0f);
    lamp->SetScene(scene);

    const Coord3f eye = {0, -60, 30}, target = {0, 0, 0}, up = {0, 0, 1};
    GrTransLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 1, 1000, GR_PERSPECTIVE_VERTICAL);
    GrCameraCaptureFrustum(camera);

    PostProcInit(false);
    PostProcSetQuality(2, true);
    PostProcSetFlags(PostProcGetSupported());
    SetEnvironment();
    PostProcTraceEnable(true);
    int failures = 0;
    for (uint32_t mode = POST_AA_NONE; mode <= POST_AA_SMAA_HIGH; ++mode) {
        PostProcSetAntiAliasing(mode);
        PostProcTraceClear();
        if (!PostProcBeginScene(POST_SURFACE_RT_SCREEN_A)) {
            std::fprintf(stderr, "postproc-demo: mode %u: the scene did not begin\n", mode);
            ++failures;
            continue;
        }
        PostProcRenderScene(camera, nullptr, POST_STAGE_LIGHTING | POST_STAGE_SURFACE);
        PostProcEndScene(true);
        PostProcPresent();
        GrDeviceEndFrame();
        PrintPasses(mode);
        PostProcSetSceneSurface(POST_SURFACE_RT_SCREEN_A);
    }
    PostProcShutdown();

    lamp->Release();
    sun->Release();
    camera->Release();
    scene->Release();
    GrDeviceRelease(device);
    return failures ? 1 : 0;
}
