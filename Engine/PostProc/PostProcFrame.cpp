// The manager's frame: scene begin with the surfaces created on first
// need, the deferred-lighting stages driving the light accumulator, and
// the image chain over the pool of three screen surfaces.

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrLightBuffer.h"
#include "Engine/PostProc/PostProc.h"
#include "Engine/PostProc/PostProcMgrInt.h"
#include "Engine/PostProc/PostProcPass.h"
#include "Engine/PostProc/PostProcSurface.h"

namespace {

constexpr uint32_t FRAME_NONE = POST_SURFACES;
// Bit n stands for surface n: 0x800e0 asks for surfaces 5, 6, 7 and 19, and 0xd000 below for 12,
// 14 and 15.
constexpr uint32_t SSAO_SURFACES = 0x800e0;
constexpr uint32_t ADAPTATION_SURFACES = 0xd000;

// The device's debug mode stands for its state value: 4 shows the light
// buffer, anything above 1 draws no post-processing.
uint32_t DeviceState() { return GrDeviceIsAvailable() ? GrDeviceGetDebugMode() : 0; }

bool HasSurfaces(uint32_t mask) {
    for (uint32_t n = 0; n < POST_SURFACES; ++n)
        if ((mask & (1u << n)) && !PostProcGetTarget(n))
            return false;
    return true;
}

// The pool surface a pass writes: of the two scratch surfaces the one that
// does not hold the image.
struct Pool {
    uint32_t scratch[2];
    uint32_t image;
    // Starting from the scene this gives scratch[0], then scratch[1], then scratch[0] again. It
    // never gives the scene's own surface, so later passes can still sample the unprocessed scene.
    uint32_t Next() const { return image == scratch[0] ? scratch[1] : scratch[0]; }
};

// Picks scratch surfaces that differ from the scene's. A scene outside the three screen surfaces
// gets A and B, which leaves C free for DepthOfField.
Pool MakePool(uint32_t scene) {
    if (scene == POST_SURFACE_RT_SCREEN_A)
        return {{POST_SURFACE_RT_SCREEN_B, POST_SURFACE_RT_SCREEN_C}, scene};
    if (scene == POST_SURFACE_RT_SCREEN_B)
        return {{POST_SURFACE_RT_SCREEN_A, POST_SURFACE_RT_SCREEN_C}, scene};
    return {{POST_SURFACE_RT_SCREEN_A, POST_SURFACE_RT_SCREEN_B}, scene};
}

// Shrinks the scene to a luminance surface, moves the adapted luminance towards it and tone-maps
// the scene with the result. It must stay first in the chain: it samples the scene and not
// pool.image, so an earlier pass's output would be lost.
void LightAdjustment(PostProcManager& m, Pool& pool, uint32_t scene) {
    const float zero[4] = {0, 0, 0, 0};
    PostProcDownSample(scene, POST_SURFACE_QUARTER_A, zero, false);
    PostProcDownSample(POST_SURFACE_QUARTER_A, POST_SURFACE_LUMINANCE_A, zero, false);
    // The two adapted surfaces swap roles on each run. With adaptFlip 0 this reads A and writes B;
    // the next run reads B and writes A.
    const uint32_t previous = m.adaptFlip ? POST_SURFACE_ADAPTED_B : POST_SURFACE_ADAPTED_A;
    const uint32_t current = m.adaptFlip ? POST_SURFACE_ADAPTED_A : POST_SURFACE_ADAPTED_B;
    m.adaptFlip ^= 1;
    const int64_t now = TimeGetPerfCounter();
    // Seconds since the last run. lastAdaptation starts at -1, and the -1 passed on then makes
    // PostProcLuminosityAverage adapt at once. Subtracting in integers before the conversion keeps
    // large counter values exact.
    const float dt = m.lastAdaptation < 0
                         ? -1.0f
                         : static_cast<float>(static_cast<double>(now - m.lastAdaptation) /
                                              static_cast<double>(TimeGetPerfFrequency()));
    m.lastAdaptation = now;
    PostProcLuminosityAverage(POST_SURFACE_LUMINANCE_A, previous, current, m.adaptation, m.adaptationWeights, dt);
    const uint32_t dest = pool.scratch[0];
    PostProcToneMap(scene, current, dest, m.adaptation[2], m.adaptation[3]);
    pool.image = dest;
}

// Reads a and writes b. They may be the same surface, since the merge pass samples just the two
// temporaries. While the image is still the scene, b is a scratch surface, which keeps the scene
// intact.
void DepthOfField(PostProcManager& m, Pool& pool, uint32_t scene) {
    const uint32_t a = pool.image;
    const uint32_t b = a != scene ? a : pool.Next();
    uint32_t temps[2] = {FRAME_NONE, FRAME_NONE};
    uint32_t found = 0;
    // Takes the first two surfaces from screen A upwards that are neither a nor b. If the image is
    // still the scene, b is A and the temporaries are B and C.
    for (uint32_t n = POST_SURFACE_RT_SCREEN_A; found < 2 && n < POST_SURFACES; ++n)
        if (n != a && n != b)
            temps[found++] = n;
    ASSERTMSG(temps[0] <= POST_SURFACE_RT_SCREEN_C, "tempTarget1 <= POST_SURFACE_RT_SCREEN_C");
    ASSERTMSG(temps[1] <= POST_SURFACE_RT_SCREEN_C, "tempTarget2 <= POST_SURFACE_RT_SCREEN_C");
    // A depth scale of 0 leaves no finite distance: the pass skips itself.
    const float distances[2] = {m.dof[0] / m.depthScale, m.dof[1] / m.depthScale};
    if (PostProcDepthOfField(a, temps[0], temps[1], b, distances, m.dofBlurCount))
        pool.image = b;
}

void BloomAndCombine(PostProcManager& m, Pool& pool, uint32_t scene, uint32_t bits, float renderScale) {
    if (bits & (POST_FEATURE_BLOOM | POST_FEATURE_SELECTION)) {
        PostProcDownSample(scene, POST_SURFACE_QUARTER_A, m.brightPass, m.intensityDownsample);
        // Two blur rounds, the second at twice the radius. Each goes from A to B and back to A, so
        // the result ends where PostProcCombine is told to look.
        for (const float scale : {renderScale, renderScale * 2.0f}) {
            PostProcBlur(POST_SURFACE_QUARTER_A, POST_SURFACE_QUARTER_B, true, scale, m.blurWidth);
            PostProcBlur(POST_SURFACE_QUARTER_B, POST_SURFACE_QUARTER_A, false, scale, m.blurWidth);
        }
    }
    const PostProcFadeGroup& colour = m.groups[POST_GROUP_COLOUR];
    const bool adjust = (bits & POST_FEATURE_COLOR_ADJUST) != 0;
    PostProcCombineArgs args = {};
    // Bits 0x8 and 0x10 also need values that differ from neutral, which is 0 for out[6] and 1 for
    // out[8]. For a clear bit PostProcCombine sends a neutral constant instead.
    args.option = ((bits & POST_FEATURE_FADE) ? 0x1 : 0) | ((bits & POST_FEATURE_SELECTION) ? 0x2 : 0) |
                  (m.combineWithBloom ? 0x4 : 0) | (adjust && colour.out[6] != 0.0f ? 0x8 : 0) |
                  (adjust && colour.out[8] != 1.0f ? 0x10 : 0) |
                  ((bits & POST_FEATURE_OVERLAY) && m.overlay ? 0x20 : 0);
    args.renderScale = renderScale;
    std::copy(m.groups[POST_GROUP_BLOOM].out, m.groups[POST_GROUP_BLOOM].out + 4, args.bloomColour);
    args.contrast = colour.out[8];
    args.saturation = colour.out[6];
    args.third = std::clamp(colour.out[7], 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i) {
        args.colourLevel1[i] = colour.out[i];
        args.colourLevel2[i] = colour.out[3 + i];
    }
    args.colourLevel1[3] = colour.out[6];
    args.colourLevel2[3] = 1.0f;
    std::copy(&m.selection[0][0], &m.selection[0][0] + 16, &args.selection[0][0]);
    args.fade[0] = m.groups[POST_GROUP_FADE].out[0];
    args.fade[1] = m.fadeSecond;
    args.fadeVector[0] = m.fadeVector[0];
    args.fadeVector[1] = m.fadeVector[1];
    args.overlay = m.overlay;
    const uint32_t dest = pool.Next();
    PostProcCombine(pool.image, POST_SURFACE_QUARTER_A, dest, args);
    pool.image = dest;
}

void AntiAliasing(const PostProcManager& m, Pool& pool, uint32_t scene) {
    if (m.antiAliasing == POST_AA_FXAA) {
        const uint32_t dest = pool.Next();
        PostProcFxaa(pool.image, dest);
        pool.image = dest;
    } else if (m.antiAliasing == POST_AA_SMAA_LOW || m.antiAliasing == POST_AA_SMAA_HIGH) {
        const uint32_t dest = pool.Next();
        uint32_t third = FRAME_NONE;
        // SMAA needs a third surface besides the image and the output. The scene comes first in
        // the search, so once the image has moved on, the scene's surface is overwritten with
        // weights; nothing later in the chain reads it.
        for (const uint32_t n : {scene, pool.scratch[0], pool.scratch[1]}) {
            if (n != pool.image && n != dest) {
                third = n;
                break;
            }
        }
        PostProcSmaa(pool.image, dest, third, m.antiAliasing == POST_AA_SMAA_HIGH);
        pool.image = dest;
    }
}

// Passes hand the picture on through pool.image: one that writes a new surface moves it there, one
// that is off leaves it alone. Light rays, selection and bloom also sample the scene surface, so
// they must come before AntiAliasing.
void RunChain(PostProcManager& m, uint32_t bits, float renderScale) {
    const uint32_t scene = m.sceneSurface;
    Pool pool = MakePool(scene);
    if ((bits & POST_FEATURE_LIGHT_ADAPTATION) && m.adaptationPrepared && HasSurfaces(ADAPTATION_SURFACES))
        LightAdjustment(m, pool, scene);
    if ((bits & POST_FEATURE_DEPTH) && (bits & POST_FEATURE_DEPTH_BLUR)) {
        const uint32_t dest = pool.Next();
        PostProcDepthBlur(pool.image, dest, m.depthScale, m.depthBlur);
        pool.image = dest;
    }
    // While the image is still the scene, this pass needs four different surfaces: input, output
    // and two temporaries. A scene inside the three screen surfaces would leave one too few, so
    // the pass is left out.
    if ((bits & POST_FEATURE_DEPTH) && (bits & POST_FEATURE_DEPTH_OF_FIELD) &&
        (scene < POST_SURFACE_RT_SCREEN_A || scene > POST_SURFACE_RT_SCREEN_C))
        DepthOfField(m, pool, scene);
    if (bits & POST_FEATURE_LIGHT_RAYS) {
        // The prepared image goes to POST_SURFACE_QUARTER_A, where PostProcLightRays reads it at
        // once; bloom reuses that surface later.
        PostProcLightRaysPrepare(scene, POST_SURFACE_QUARTER_A);
        const uint32_t dest = pool.Next();
        PostProcLightRays(pool.image, dest, m.lightRaySource, m.lightRays);
        pool.image = dest;
    }
    if (bits & POST_FEATURE_SELECTION) {
        // If no earlier pass has written, the scene itself must be carried into a fresh surface.
        // Otherwise the selection is blended over the picture in place.
        if (pool.image == scene) {
            const uint32_t dest = pool.Next();
            PostProcSelection(scene, dest, true, m.selection[0]);
            pool.image = dest;
        } else {
            PostProcSelection(scene, pool.image, false, m.selection[0]);
        }
    }
    if (bits & (POST_FEATURE_BLOOM | POST_FEATURE_FADE | POST_FEATURE_SELECTION | POST_FEATURE_COLOR_ADJUST))
        BloomAndCombine(m, pool, scene, bits, renderScale);
    AntiAliasing(m, pool, scene);
    PostProcCopy(pool.image, POST_SURFACE_FINAL, renderScale);
    m.sceneSurface = POST_SURFACE_FINAL;
}

Matrix43 ProjectionRows(GrCamera* camera) {
    Matrix43 rows;
    rows.SetIdentity();
    if (camera && camera->m_frustum)
        rows = camera->m_frustum->m_projection;
    return rows;
}

// Lights are rendered into screen surface B from the depth and the normals in screen surface A,
// which must be drawn first.
void LightBufferStage(PostProcManager& m, GrCamera* camera, uint32_t active) {
    IGrLightAccum* light = m.lighting;
    PostProcBindTarget(POST_SURFACE_RT_SCREEN_B, true);
    if (!light)
        return;
    light->SetDepth(PostProcGetTarget(POST_SURFACE_DEPTH));
    light->SetTarget(PostProcGetTarget(POST_SURFACE_RT_SCREEN_B));
    light->SetNormalSpec(PostProcGetTarget(POST_SURFACE_RT_SCREEN_A));
    uint32_t lookup[2];
    PostProcGetSurfaceSize(POST_SURFACE_LIGHT_LOOKUP, lookup);
    light->SetCombinedShadow(PostProcGetTarget(POST_SURFACE_LIGHT_LOOKUP), static_cast<int32_t>(lookup[0]),
                             m.lightBufferParam);
    light->SetCombinedShadowSource(PostProcGetTarget(POST_SURFACE_SHADOW_DEPTH));
    uint32_t shadowB[2];
    PostProcGetSurfaceSize(POST_SURFACE_SHADOW_B, shadowB);
    // Shadows need the feature, the surface and a first dimension of at least 5. Otherwise the sun
    // options are all false.
    const bool shadows = (active & POST_FEATURE_SHADOW_MAPS) && PostProcGetTarget(POST_SURFACE_SHADOW_B) &&
                         shadowB[0] >= 5;
    light->SetSunOptions(shadows && (active & POST_FEATURE_SHADOW_FILTER),
                         shadows && (active & POST_FEATURE_SHADOW_OPTION), shadows);
    light->SetSpotShadowTarget(shadows ? PostProcGetTarget(POST_SURFACE_SHADOW_A) : nullptr);
    light->Render(camera);
    GrDeviceSetTexture(PostProcGetTarget(POST_SURFACE_RT_SCREEN_B), 2);
}

}  // namespace

bool PostProcBeginScene(uint32_t surface) {
    PostProcManager& m = IPostProcManager();
    PostProcGetActive();
    if (!PostProcSurfacesCreated())
        return false;
    const uint32_t usable = m.enabled & m.supported;
    // The flag is set whether or not the surfaces could be made, so they aren't asked for each
    // frame; PostProcIsSsaoActive checks the real targets.
    if ((usable & POST_FEATURE_SSAO) && !m.ssaoPrepared) {
        if ((PostProcGetSurfaceMask() & SSAO_SURFACES) != SSAO_SURFACES)
            PostProcAddSurfaces(SSAO_SURFACES);
        m.ssaoPrepared = true;
    }
    if ((usable & POST_FEATURE_LIGHT_ADAPTATION) && !m.adaptationPrepared) {
        PostProcAddSurfaces(ADAPTATION_SURFACES);
        m.adaptationPrepared = true;
    }
    // FRAME_NONE keeps the current scene surface, which RunChain leaves at the final surface
    // unless it has been set since.
    if (surface != FRAME_NONE)
        m.sceneSurface = surface;
    if (!PostProcBeginFrame())
        return false;
    PostProcBindTargets(m.sceneSurface, POST_SURFACE_DEPTH);
    return true;
}

// Returns the last render's result bits, or -1 without POST_STAGE_SURFACE. The order is fixed
// because SSAO needs normals and depth, and the light render needs SSAO.
int32_t PostProcRenderScene(GrCamera* camera, GrCamera* reflectionCamera, uint32_t stages) {
    PostProcManager& m = IPostProcManager();
    const uint32_t active = PostProcGetActive();
    const uint32_t zero = 0;
    if (stages & POST_STAGE_OBJECT_IDS) {
        PostProcBindTargets(POST_SURFACE_OBJECT_ID, POST_SURFACE_DEPTH);
        GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &zero);
        GrDeviceRenderCamera(camera, 0x1000004);
    }
    const bool deferred = (m.enabled & active & POST_FEATURE_DEFERRED) != 0;
    // 0x200000 alone fails the 0xC00000 test below, so nothing is rendered. A reflection camera
    // adds 0x400000 and deferred lighting 0x800000; both together give 0xE00000.
    uint32_t prepass = 0x200000;
    if (reflectionCamera && (deferred || (stages & POST_STAGE_SURFACE)))
        prepass = 0x600000;
    if (deferred && (stages & POST_STAGE_LIGHTING))
        prepass |= 0x800000;
    if (prepass & 0xC00000)
        GrDeviceRenderCamera(camera, prepass);
    if (reflectionCamera) {
        PostProcBindTargets(POST_SURFACE_RT_SCREEN_C, POST_SURFACE_DEPTH);
        GrDeviceClear(GR_CLEAR_DEPTH, &zero);
        const float plane[1][4] = {{0, 0, -1, 4}};
        GrDeviceSetClipPlanes(1, plane);
        GrDeviceRenderCamera(reflectionCamera, 0);
        GrDeviceSetClipPlanes(0, nullptr);
        // The reflection shares the depth surface with the main view, so its depth would otherwise
        // hide parts of the surfaces drawn next.
        if (!deferred)
            GrDeviceClear(GR_CLEAR_DEPTH, &zero);
    }
    m.ssaoRan = false;
    if (deferred && (stages & POST_STAGE_LIGHTING)) {
        PostProcClearTarget(POST_SURFACE_RT_SCREEN_A, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, 0);
        GrDeviceRenderCamera(camera, 0x1144400);
        PostProcCopyDepth();
        if (PostProcIsSsaoActive()) {
            const Matrix43 rows = ProjectionRows(camera);
            PostProcSsao(false, rows.m, m.ssao);
            if (m.lighting)
                m.lighting->SetSunShadow(PostProcGetTarget(POST_SURFACE_SSAO), m.ssao[0], m.ssao[3], m.ssao[1]);
            m.ssaoRan = true;
        }
        LightBufferStage(m, camera, active);
        if (m.ssaoRan)
            PostProcResetLightingSsao();
    }
    if (!(stages & POST_STAGE_SURFACE))
        return -1;
    const float black[4] = {0, 0, 0, 0};
    PostProcFill(m.sceneSurface, black);
    GrDeviceSetTexture(PostProcGetTarget(POST_SURFACE_SHADOW_BACKLIGHT), 0);
    PostProcBindTargets(m.sceneSurface, (active & POST_FEATURE_DEPTH) ? POST_SURFACE_DEPTH : FRAME_NONE);
    GrDeviceRenderCamera(camera, deferred ? 0x1108403 : 0x1049403);
    if (!deferred)
        PostProcCopyDepth();
    GrDeviceSetTexture(PostProcGetTarget(POST_SURFACE_RT_SCREEN_A), 4);
    const uint32_t result = GrDeviceRenderCamera(camera, deferred ? 0x1110003 : 0x1011003);
    // A result with 0x40 or 0x80 set keeps selection active if it is enabled; a result of 0x3f
    // switches it off.
    if (!((m.enabled & POST_FEATURE_SELECTION) && (result & 0xc0)))
        m.active &= ~POST_FEATURE_SELECTION;
    // Screen surfaces A and B can become targets of the image chain next, so they must not stay
    // bound as textures.
    GrDeviceSetTexture(nullptr, 4);
    GrDeviceSetTexture(nullptr, 2);
    return static_cast<int32_t>(result);
}

void PostProcEndScene(bool full) {
    PostProcManager& m = IPostProcManager();
    ASSERTMSG(m.sceneSurface != POST_SURFACE_BACK_BUFFER, "s_renderTarget != POST_SURFACE_BACK_BUFFER");
    const uint32_t bits = m.enabled & PostProcGetActive();
    if (!PostProcSurfacesCreated() || !PostProcInFrame())
        return;
    const float renderScale = PostProcGetRenderScale();
    const uint32_t state = DeviceState();
    if ((bits & POST_FEATURE_DEFERRED) && state == 4)
        PostProcCopy(m.sceneSurface, POST_SURFACE_RT_SCREEN_B, 1.0f);
    else if (state <= 1 && bits && full)
        RunChain(m, bits, renderScale);
    // Also reached when no pass ran, so the frame opened by PostProcBeginScene is still closed.
    PostProcEndFrame();
}

void PostProcCopyTo(uint32_t surface) {
    PostProcManager& m = IPostProcManager();
    PostProcCopy(m.sceneSurface, surface, 1.0f);
    m.sceneSurface = surface;
}

void PostProcPresent() {
    PostProcManager& m = IPostProcManager();
    if (!PostProcBeginFrame())
        return;
    PostProcCopy(m.sceneSurface, POST_SURFACE_BACK_BUFFER, PostProcGetRenderScale());
    PostProcEndFrame();
}

void PostProcSetSceneSurface(uint32_t surface) { IPostProcManager().sceneSurface = surface; }
uint32_t PostProcGetSceneSurface() { return IPostProcManager().sceneSurface; }

bool PostProcIsSsaoActive() {
    PostProcManager& m = IPostProcManager();
    constexpr uint32_t NEEDED = POST_FEATURE_DEFERRED | POST_FEATURE_DEPTH | POST_FEATURE_SSAO;
    // A feature can be enabled yet inactive, so both masks must hold all three bits.
    return (m.enabled & NEEDED) == NEEDED && (PostProcGetActive() & NEEDED) == NEEDED && m.ssaoPrepared &&
           HasSurfaces(SSAO_SURFACES);
}

void PostProcResetLightingSsao() {
    PostProcManager& m = IPostProcManager();
    if (m.lighting)
        m.lighting->SetSunShadow(PostProcGetTarget(POST_SURFACE_SSAO), 0, 0, 0);
}

void PostProcClearScene(bool colour, uint32_t value) {
    PostProcManager& m = IPostProcManager();
    PostProcBindTargets(m.sceneSurface, POST_SURFACE_DEPTH);
    // The clear works on the targets bound just above. Depth is cleared in either case, colour
    // only on request.
    GrDeviceClear(GR_CLEAR_DEPTH | (colour ? GR_CLEAR_COLOR : 0), &value);
}
