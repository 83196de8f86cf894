#include "Vara/Main/MainPostProc.h"

#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/PostProc/PostProc.h"
#include "Engine/PostProc/PostProcSurface.h"

namespace {

constinit bool s_started = false;  // this module started the manager
constinit bool s_inWorld = false;  // the world draws into the scene surface

// A manager another renderer started keeps its settings and weight; the
// colour adjustment is all the world needs of it.
void Start() {
    if (PostProcIsInitialized()) {
        if (!PostProcIsEnabled(POST_FEATURE_COLOR_ADJUST))
            PostProcSetFlags(POST_FEATURE_COLOR_ADJUST);
        return;
    }
    if (!GrDeviceIsAvailable())
        return;
    PostProcInit(false);
    s_started = true;
    PostProcClearFlags(POST_FEATURE_ALL);
    PostProcSetFlags(POST_FEATURE_COLOR_ADJUST);
    PostProcFadeIn(0);
}

}  // namespace

void MainPostProcStart() { Start(); }

void MainPostProcAdvance(float seconds) {
    Start();
    if (PostProcIsInitialized())
        PostProcUpdateParams(seconds);
}

bool MainPostProcBeginWorld() {
    s_inWorld = false;
    // Only the colour adjustment is drawn for the world: a manager another
    // renderer started may have more enabled, which the world does not feed.
    if (!PostProcIsInitialized() || !PostProcSurfacesCreated() ||
        !(PostProcGetEnabled() & PostProcGetActive() & POST_FEATURE_COLOR_ADJUST))
        return false;
    s_inWorld = PostProcBeginScene(POST_SURFACE_RT_SCREEN_A);
    return s_inWorld;
}

void MainPostProcEndWorld() {
    if (!s_inWorld)
        return;
    s_inWorld = false;
    PostProcEndScene(true);
    PostProcPresent();
}

void MainPostProcStop() {
    s_inWorld = false;
    if (!s_started)
        return;
    s_started = false;
    PostProcShutdown();
}

bool MainPostProcIsStarted() { return s_started; }

void MainPostProcTintStart(uint32_t colour, float p0, float p1, float p2, float fadeIn) {
    PostProcTintSet(colour, colour, p0, p1, p2);
    PostProcTintStart(fadeIn);
}

void MainPostProcTintStop(float fadeOut) { PostProcTintStop(fadeOut); }
