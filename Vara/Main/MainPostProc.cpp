#include "Vara/Main/MainPostProc.h"

#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/PostProc/PostProc.h"
#include "Engine/PostProc/PostProcSurface.h"
#include "Vara/Main/MainLayers.h"

namespace {

// What the world's frame runs of the chain. The world's frame gives it its
// colour image alone: the features that read what only the deferred scene
// render makes (the scene's depth and its linear copy, the normal and light
// buffers and the light buffer's shadow maps, the renderer's selected
// objects) are left out of its frames: depth blur, depth of field, scene
// depth, deferred lighting, selection, the shadow maps with their two
// options, ambient occlusion, and the feature of graphics flag 6. So are
// those whose parameters the world does not set (its environment has no
// bloom, fade, light-ray source or overlay of its own yet): what the manager
// holds for them comes from the cinematics. The colour adjustment carries
// the screen tint, the light adaptation is the graphics settings' own
// switch.
constexpr uint32_t WORLD_FEATURES = POST_FEATURE_OPTION_40 | POST_FEATURE_LIGHT_ADAPTATION | POST_FEATURE_COLOR_ADJUST;
constexpr uint32_t WORLD_UNFED = POST_FEATURE_ALL & ~WORLD_FEATURES;
// The chain runs only for an active feature, and anti-aliasing is not one:
// a frame that is only anti-aliased carries the option bit no pass reads.
constexpr uint32_t CHAIN_CARRIER = POST_FEATURE_OPTION_40;

constinit bool s_started = false;   // this module started the manager
constinit bool s_inWorld = false;   // the world draws into the scene surface
constinit uint32_t s_suppressed = 0;  // bits this frame suppressed
constinit uint32_t s_carried = 0;     // the carrier this frame enabled

// A manager another renderer started keeps its settings and weight; the
// world adds the colour adjustment the screen tint needs. What the graphics
// settings enabled stays enabled.
void Start() {
    if (PostProcIsInitialized()) {
        if (!PostProcIsEnabled(POST_FEATURE_COLOR_ADJUST))
            PostProcSetFlags(POST_FEATURE_COLOR_ADJUST);
        return;
    }
    if (!GrDeviceIsAvailable())
        return;
    PostProcInit(false);
    MainGraphicsSettingsPushPostProcFlags();  // the start read the device's defaults
    s_started = true;
    PostProcSetFlags(POST_FEATURE_COLOR_ADJUST);
    PostProcFadeIn(0);
}

// The manager as it was before the world's frame.
void EndFrameBits() {
    if (s_carried)
        PostProcClearFlags(s_carried);
    if (s_suppressed)
        PostProcSuppress(s_suppressed, false);
    s_carried = s_suppressed = 0;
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
    if (!PostProcIsInitialized() || !PostProcSurfacesCreated())
        return false;
    const uint32_t fed = PostProcGetEnabled() & PostProcGetActive() & WORLD_FEATURES;
    const bool antiAliased = PostProcGetAntiAliasing() != POST_AA_NONE;
    if (!fed && !antiAliased && !PostProcIsRenderScaled())
        return false;
    s_suppressed = WORLD_UNFED & ~PostProcGetSuppressed();
    PostProcSuppress(s_suppressed, true);
    if (antiAliased && !fed && !PostProcIsEnabled(CHAIN_CARRIER)) {
        s_carried = CHAIN_CARRIER;
        PostProcSetFlags(s_carried);
    }
    s_inWorld = PostProcBeginScene(POST_SURFACE_RT_SCREEN_A);
    if (!s_inWorld) {
        EndFrameBits();
        return false;
    }
    // The whole scene surface, at the render size.
    GrDeviceSetViewport(0, 0, 1, 1);
    return true;
}

void MainPostProcEndWorld() {
    if (!s_inWorld)
        return;
    s_inWorld = false;
    PostProcEndScene(true);
    PostProcPresent();
    EndFrameBits();
}

void MainPostProcStop() {
    s_inWorld = false;
    EndFrameBits();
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
