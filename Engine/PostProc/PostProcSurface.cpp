// The surface set: sizes from the render size, creation on the first frame
// after something changed, the binding pass that lets the device set every
// target up before it is drawn into, and the cached (colour, depth) pair.

#include "Engine/PostProc/PostProcSurface.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Compute/Compute.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/PostProc/PostProcInt.h"
#include "Engine/PostProc/PostProcPass.h"

namespace {

// One past the last surface index, so the range checks in PostProcBindTargets turn it into a null
// texture in the same way as a surface that does not exist.
constexpr uint32_t SURFACE_NONE = POST_SURFACES;
// The order of the binding pass; 17, 20 and 22 bind as depth.
constexpr uint8_t BIND_ORDER[] = {1, 17, 2, 3, 4, 20, 22, 24, 23, 16, 8, 9, 10, 11, 18, 19, 12, 13, 14, 15, 5, 6, 7};

// Everything the set remembers, allocated by PostProcCreateSurfaces and deleted by
// PostProcReleaseSurfaces. Changes to the mask or the scaling are only noted here; UpdateSurfaces
// compares them with what was last built and does the work at the next PostProcBeginFrame.
struct SurfaceState {
    GrTexture* targets[POST_SURFACES] = {};
    // The sizes handed to callers, which for the luminance pair differ from the sizes of the
    // textures.
    uint32_t reported[POST_SURFACES][2] = {};
    // Bit n asks for surface n. builtMask is the mask of the last build, and a difference between
    // the two causes a rebuild.
    uint32_t mask = 0;
    uint32_t builtMask = 0;
    // Zero means "not built for these settings": UpdateSurfaces turns a zero-sized device away
    // first, so a stored zero never matches and forces a rebuild.
    uint32_t deviceSize[2] = {0, 0};
    uint32_t renderSize[2] = {1, 1};
    uint32_t resetCount = 0;
    // Goes up by one with each rebuild in UpdateSurfaces, so comparing it with a remembered value
    // shows that the set was rebuilt. A newly created set counts from 0 again.
    uint32_t generation = 0;
    float scale = 1.0f;
    float aspect = 0.0f;
    // The lowest and highest render width that scaling may lead to; heights are not limited.
    float limits[2] = {0.0f, 1000000.0f};
    // Side lengths by slot: 0 for shadow A and the shadow depth, 1 for shadow B, 2 for the
    // backlight, 3 for the light lookup.
    uint32_t shadow[4] = {1024, 512, 1024, 1024};
    uint32_t boundColour = SURFACE_NONE;
    uint32_t boundDepth = SURFACE_NONE;
    // Whether boundColour and boundDepth describe a live binding. While it is false the next bind
    // always reaches the device, even for an equal pair.
    bool activeTarget = false;
    bool inFrame = false;
    IGrRender2d* render2d = nullptr;
};
SurfaceState* s_surfaces = nullptr;

SurfaceState& State() {
    ASSERTMSG(s_surfaces, "s_render2d");
    return *s_surfaces;
}

bool IsDepthFormat(uint32_t format) { return format == GR_FORMAT_D24 || format == GR_FORMAT_SHADOWMAP; }

// With atLeastOne a small size stops at 1 instead of vanishing: 1 >> 1 gives 1 with it and 0
// without.
uint32_t Shift(uint32_t v, uint32_t by, bool atLeastOne) {
    const uint32_t r = v >> by;
    return atLeastOne ? std::max(r, 1u) : r;
}

void ReleaseTarget(SurfaceState& s, uint32_t n) {
    if (s.targets[n])
        s.targets[n]->Release();
    // Cleared so that a later release or bind of this slot finds nothing.
    s.targets[n] = nullptr;
}

// Makes or re-makes surface n at its size.
void MakeSurface(SurfaceState& s, uint32_t n) {
    const PostProcSurfaceSizes sizes = PostProcCalcSurfaceSize(n, s.renderSize, s.shadow);
    s.reported[n][0] = sizes.reported[0];
    s.reported[n][1] = sizes.reported[1];
    const uint32_t format = PostProcSurfaceFormat(n);
    const Coord2u dims = {sizes.created[0], sizes.created[1]};
    const int category = MemCategoryGetGrPostproc();
    // A colour target is resized in place and keeps its pointer. A depth one is released and
    // created anew, so a pointer fetched earlier through PostProcGetTarget no longer names the
    // surface.
    if (s.targets[n] && !IsDepthFormat(format)) {
        GrTex2dResizeRenderTarget(s.targets[n], dims, format, category);
        return;
    }
    ReleaseTarget(s, n);
    s.targets[n] = IsDepthFormat(format) ? GrTex2dCreateDepth(format, dims, category)
                                         : GrTex2dCreateRenderTargetEx(dims, category, format, 0, false);
}

// Each existing target bound once, then none, so that the device has set
// every one up before the frame draws into it.
void BindPass(SurfaceState& s) {
    for (const uint8_t n : BIND_ORDER) {
        if (!s.targets[n])
            continue;
        const bool depth = n == POST_SURFACE_DEPTH || n == POST_SURFACE_SHADOW_A || n == POST_SURFACE_SHADOW_BACKLIGHT;
        if (depth)
            PostProcBindTargets(SURFACE_NONE, n);
        else
            PostProcBindTargets(n, SURFACE_NONE);
    }
    // Leaves the cache inactive, so that the first pass of the frame really binds its target and
    // the check at the next PostProcBeginFrame holds.
    PostProcUnbind();
}

// False when there is nothing to draw into (a device of size 0).
bool UpdateSurfaces(SurfaceState& s) {
    // Negative metrics become 0 before the cast; -1 would otherwise turn into 4294967295 and pass
    // the test below.
    const uint32_t w = static_cast<uint32_t>(std::max(GrDeviceGetMetricValue(GR_METRIC_WIDTH, false), 0));
    const uint32_t h = static_cast<uint32_t>(std::max(GrDeviceGetMetricValue(GR_METRIC_HEIGHT, false), 0));
    if (!w || !h)
        return false;
    const uint32_t resets = GrDeviceGetResetCount();
    const bool sizeChanged = w != s.deviceSize[0] || h != s.deviceSize[1];
    if (!sizeChanged && s.builtMask == s.mask) {
        // After a device reset with the same size and mask the textures are kept and only the
        // binding pass runs again.
        if (resets != s.resetCount) {
            s.resetCount = resets;
            BindPass(s);
        }
        return true;
    }
    PostProcReleasePassMaterials();
    s.deviceSize[0] = w;
    s.deviceSize[1] = h;
    // Has to come before the loop, because MakeSurface derives its sizes from renderSize.
    PostProcCalcRenderSize(w, h, s.scale, s.aspect, s.limits[0], s.limits[1], s.renderSize);
    // Slot 0 and the slots from POST_SURFACE_OBJECT_ID up get no texture, whatever the mask says;
    // their targets stay null.
    for (uint32_t n = 1; n < POST_SURFACE_OBJECT_ID; ++n) {
        if (s.mask & (1u << n))
            MakeSurface(s, n);
        else
            ReleaseTarget(s, n);
    }
    // The whole mask is stored, including bits the loop passes over, since those would otherwise
    // cause a rebuild on every frame.
    s.builtMask = s.mask;
    s.resetCount = resets;
    ++s.generation;
    BindPass(s);
    return true;
}

}  // namespace

// Null while no set exists. No reference is added here, and PostProcReleaseSurfaces asserts that
// only its own is left, so whoever adds one must drop it before then.
IGrRender2d* IPostProcRenderer() { return s_surfaces ? s_surfaces->render2d : nullptr; }

// The centred part of the device, in 0 to 1 coordinates, that has the requested aspect. A device
// of 2000 x 1000 with aspect 1.5 uses 1.5 / 2 = 0.75 of the width, from 0.125 to 0.875; one of
// 1000 x 1000 with aspect 2 uses half of the height, from 0.25 to 0.75. Without an aspect, or
// before the sizes are known, it is the whole device.
GrRender2dRect IPostProcLetterbox() {
    const SurfaceState& s = State();
    if (s.aspect <= 0.0f || !s.deviceSize[0] || !s.deviceSize[1])
        return {0, 0, 1, 1};
    const float w = static_cast<float>(s.deviceSize[0]), h = static_cast<float>(s.deviceSize[1]);
    const float deviceAspect = w / h;
    if (deviceAspect > s.aspect) {
        const float used = s.aspect / deviceAspect;
        return {(1 - used) / 2, 0, (1 + used) / 2, 1};
    }
    const float used = deviceAspect / s.aspect;
    return {0, (1 - used) / 2, 1, (1 + used) / 2};
}

void PostProcCalcRenderSize(uint32_t w, uint32_t h, float scale, float aspect, float limitLow, float limitHigh,
                            uint32_t out[2]) {
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    float f = 1.0f;
    // The limit stops the scaling but never reverses it. A width of 2000 with scale 0.5 and a low
    // limit of 1500 gives max(0.75, 0.5) = 0.75, thus 1500. A width already beyond the limit keeps
    // the factor 1, and the test for a positive width prevents a division by zero.
    if (scale < 1.0f && fw >= limitLow && fw > 0)
        f = std::max(limitLow / fw, scale);
    else if (scale > 1.0f && fw <= limitHigh && fw > 0)
        f = std::min(limitHigh / fw, scale);
    float width, height;
    // Without an aspect both sides take the factor. Otherwise one side leads and the other follows
    // from it: the width for aspects above 1, the height for the rest. 1000 x 1000 becomes 1000 x
    // 500 at aspect 2 and 500 x 1000 at 0.5.
    if (aspect == 0.0f) {
        width = std::floor(fw * f);
        height = std::floor(fh * f);
    } else if (aspect > 1.0f) {
        width = std::floor(fw * f);
        height = std::floor(width / aspect);
    } else {
        height = std::floor(fh * f);
        width = std::floor(height * aspect);
    }
    // Neither side falls below 4, which also catches zero and negative values before the unsigned
    // cast.
    out[0] = width < 5.0f ? 4u : static_cast<uint32_t>(width);
    out[1] = height < 5.0f ? 4u : static_cast<uint32_t>(height);
}

// Depends on its arguments alone, so PostProcGetSurfaceSize can also ask for surfaces that have
// not been made. Indices without a case get the full render size.
PostProcSurfaceSizes PostProcCalcSurfaceSize(uint32_t n, const uint32_t render[2], const uint32_t shadow[4]) {
    const uint32_t w = render[0], h = render[1];
    PostProcSurfaceSizes s = {{w, h}, {w, h}};
    const auto both = [&s](uint32_t x, uint32_t y) {
        s.created[0] = s.reported[0] = x;
        s.created[1] = s.reported[1] = y;
    };
    switch (n) {
        case POST_SURFACE_SSAO_A:
        case POST_SURFACE_SSAO_B:
            // No minimum of 1 here: at the initial render size of 1 x 1 this gives 0, where the
            // half surfaces below give 1.
            both(Shift(w, 1, false), Shift(h, 1, false));
            break;
        case POST_SURFACE_HALF_A:
        case POST_SURFACE_HALF_B:
        case POST_SURFACE_HALF_DEPTH:
            both(Shift(w, 1, true), Shift(h, 1, true));
            break;
        case POST_SURFACE_QUARTER_A:
        case POST_SURFACE_QUARTER_B:
        case POST_SURFACE_QUARTER_DEPTH:
            both(Shift(w, 2, true), Shift(h, 2, true));
            break;
        case POST_SURFACE_LUMINANCE_A:
        case POST_SURFACE_LUMINANCE_B: {
            // The texture is a square with the side taken from the width, while callers are told
            // the true sixteenth of each side: 1920 x 1080 creates 120 x 120 and reports 120 x 67.
            const uint32_t side = Shift(w, 4, true);
            s.created[0] = s.created[1] = side;
            s.reported[0] = w >> 4;
            s.reported[1] = h >> 4;
            break;
        }
        case POST_SURFACE_ADAPTED_A:
        case POST_SURFACE_ADAPTED_B:
            both(1, 1);
            break;
        case POST_SURFACE_SHADOW_A:
        case POST_SURFACE_LIGHT_LOOKUP:
            both(n == POST_SURFACE_SHADOW_A ? shadow[0] : shadow[3], n == POST_SURFACE_SHADOW_A ? shadow[0] : shadow[3]);
            break;
        case POST_SURFACE_SHADOW_B:
            both(shadow[1], shadow[1]);
            break;
        case POST_SURFACE_SHADOW_BACKLIGHT:
            both(shadow[2], shadow[2]);
            break;
        case POST_SURFACE_SHADOW_DEPTH: {
            // Follows shadow slot 0 but not below 512: a shadow size of 256 gives 512, and 2048
            // stays 2048.
            const uint32_t side = std::max(shadow[0], 512u);
            s.created[0] = s.created[1] = side;
            s.reported[0] = s.reported[1] = side;
            break;
        }
        default:
            break;
    }
    return s;
}

uint32_t PostProcSurfaceFormat(uint32_t n) {
    switch (n) {
        case POST_SURFACE_SSAO_A:
        case POST_SURFACE_SSAO_B:
            return GR_FORMAT_RG_1616;
        case POST_SURFACE_SSAO:
            return GR_FORMAT_R_16F;
        case POST_SURFACE_ADAPTED_A:
        case POST_SURFACE_ADAPTED_B:
            return GR_FORMAT_ARGB_16161616F;
        case POST_SURFACE_LINEAR_DEPTH:
        case POST_SURFACE_QUARTER_DEPTH:
        case POST_SURFACE_HALF_DEPTH:
        case POST_SURFACE_SHADOW_DEPTH:
            return GR_FORMAT_R_32F;
        case POST_SURFACE_DEPTH:
            return GR_FORMAT_D24;
        case POST_SURFACE_SHADOW_A:
        case POST_SURFACE_SHADOW_B:
        case POST_SURFACE_SHADOW_BACKLIGHT:
            return GR_FORMAT_SHADOWMAP;
        case POST_SURFACE_LIGHT_LOOKUP:
            return GR_FORMAT_RG_3232F;
        case POST_SURFACE_BACK_BUFFER:
        case POST_SURFACE_OBJECT_ID:
        case POST_SURFACES:
            return GR_FORMATS;
        default:
            return GR_FORMAT_ARGB_8888;
    }
}

// Makes only the state and the 2D renderer. The textures wait for the first PostProcBeginFrame,
// when the device size is read. A second call needs PostProcReleaseSurfaces in between.
bool PostProcCreateSurfaces(uint32_t mask, bool compute) {
    ASSERTMSG(!s_surfaces, "!s_render2d");
    s_surfaces = MemNew<SurfaceState>(MemCategoryGetGrPostproc());
    s_surfaces->render2d = GrRender2dCreate();
    ASSERTMSG(s_surfaces->render2d, "s_render2d");
    s_surfaces->mask = mask;
    s_surfaces->builtMask = ~0u;  // the first frame builds the set
    if (compute && ComputeStartup(true)) {
        // The MLAA kernels' module text is not part of this program: as when
        // its copy fails, the layer is shut down again and MLAA stays
        // unloaded. (Where the driver has no interop with the graphics
        // device, start-up already fails.)
        ComputeShutdown();
    }
    return true;
}

// Only adds bits. A new bit makes the next frame go through the whole set again, existing surfaces
// included; bits already present cost nothing.
void PostProcAddSurfaces(uint32_t mask) { State().mask |= mask; }

void PostProcReleaseSurfaces() {
    // Stands before the null test, so the passes are freed even when no set exists.
    IPostProcPassesFree();
    if (!s_surfaces)
        return;
    for (uint32_t n = 0; n < POST_SURFACES; ++n)
        ReleaseTarget(*s_surfaces, n);
    ASSERTMSG(s_surfaces->render2d->GetRefCount() == 1, "s_render2d->GetRefCount() == 1");
    s_surfaces->render2d->Release();
    MemDelete(s_surfaces);
    s_surfaces = nullptr;
}

bool PostProcSurfacesCreated() { return s_surfaces != nullptr; }
uint32_t PostProcGetSurfaceMask() { return s_surfaces ? s_surfaces->mask : 0; }
uint32_t PostProcGetSurfaceGeneration() { return s_surfaces ? s_surfaces->generation : 0; }

GrTexture* PostProcGetTarget(uint32_t n) { return s_surfaces && n < POST_SURFACES ? s_surfaces->targets[n] : nullptr; }

void PostProcGetSurfaceSize(uint32_t n, uint32_t size[2]) {
    const SurfaceState& s = State();
    if (n == POST_SURFACE_BACK_BUFFER) {
        size[0] = s.deviceSize[0];
        size[1] = s.deviceSize[1];
        return;
    }
    // The range test must come first, as it keeps n from indexing past the arrays. A surface
    // without a texture gets the size it would have at the current settings.
    if (n >= POST_SURFACE_OBJECT_ID || !s.targets[n]) {
        const PostProcSurfaceSizes sizes = PostProcCalcSurfaceSize(n, s.renderSize, s.shadow);
        size[0] = sizes.reported[0];
        size[1] = sizes.reported[1];
        return;
    }
    size[0] = s.reported[n][0];
    size[1] = s.reported[n][1];
}

void PostProcGetRenderSize(uint32_t size[2]) {
    size[0] = State().renderSize[0];
    size[1] = State().renderSize[1];
}

void PostProcBindTargets(uint32_t colour, uint32_t depth) {
    SurfaceState& s = State();
    // Indices are compared, not textures, and only binds made through this function are known to
    // the cache.
    if (s.activeTarget && colour == s.boundColour && depth == s.boundDepth)
        return;
    GrTexture* c = colour < POST_SURFACES ? s.targets[colour] : nullptr;
    GrTexture* d = depth < POST_SURFACES ? s.targets[depth] : nullptr;
    if (!c && !d)
        GrDeviceSetRenderTarget(nullptr, true);
    else if (!c)
        GrDeviceSetRenderTargetsDepth(1, &d, d);  // depth only: the device names it as its own colour
    else if (!d)
        GrDeviceSetRenderTargets(1, &c);  // no depth test, so any size
    else
        GrDeviceSetRenderTargetsDepth(1, &c, d);
    s.boundColour = colour;
    s.boundDepth = depth;
    s.activeTarget = true;
}

void PostProcBindTarget(uint32_t n, bool depth) {
    PostProcBindTargets(n, depth ? POST_SURFACE_DEPTH : SURFACE_NONE);
}

// Depth is attached only when it is to be cleared too. The target stays bound afterwards, so a
// pass can draw into it directly.
void PostProcClearTarget(uint32_t n, uint32_t flags, uint32_t value) {
    PostProcBindTarget(n, (flags & GR_CLEAR_DEPTH) != 0);
    GrDeviceClear(flags, &value);
}

void PostProcUnbind() {
    SurfaceState& s = State();
    if (!s.activeTarget)
        return;
    GrDeviceSetRenderTarget(nullptr, true);
    s.boundColour = s.boundDepth = SURFACE_NONE;
    s.activeTarget = false;
}

// When this returns false, inFrame stays unset and PostProcEndFrame leaves out the renderer's End.
bool PostProcBeginFrame() {
    SurfaceState& s = State();
    ASSERTMSG(!s.activeTarget, "!s_activeRenderTarget");
    if (!UpdateSurfaces(s))
        return false;
    // Both transforms are saved, replaced just for the renderer's Begin and popped right after it,
    // so the caller's own are back in place when this returns.
    GrTransPush(0);
    GrTransPush(1);
    // The look-at multiplies onto the view: without the identity first the
    // passes' quads would stand in the view of whatever camera drew last.
    const Coord3f eye = {0, 0, -1}, at = {0, 0, 0}, up = {0, 1, 0};
    GrTransLoadIdentity(1);
    GrTransLookAt(1, &eye, &at, &up);
    GrTransLoadIdentity(0);
    const float unit[4] = {0, 0, 1, 1};
    // The eye at z = -1 sees the plane z = 0 at distance 1, which lies within this depth range.
    GrTransOrtho(0, unit, 0.09765625f, 100.0f);
    s.render2d->Begin();
    GrTransPop(1, 1);
    GrTransPop(0, 1);
    s.inFrame = true;
    return true;
}

void PostProcEndFrame() {
    SurfaceState& s = State();
    PostProcUnbind();
    if (s.inFrame)
        s.render2d->End();
    s.inFrame = false;
}

bool PostProcInFrame() { return s_surfaces && s_surfaces->inFrame; }

void PostProcSetScaling(float scale, float aspect, const float limits[2]) {
    SurfaceState& s = State();
    const float low = limits ? limits[0] : 0.0f;
    const float high = limits ? limits[1] : 1000000.0f;
    // Repeating the same settings, even on every frame, must not throw the surfaces away.
    if (scale == s.scale && aspect == s.aspect && low == s.limits[0] && high == s.limits[1])
        return;
    s.scale = scale;
    s.aspect = aspect;
    s.limits[0] = low;
    s.limits[1] = high;
    // Forgetting the sizes makes the next frame re-create every surface.
    s.deviceSize[0] = s.deviceSize[1] = 0;
    s.renderSize[0] = s.renderSize[1] = 1;
    s.resetCount = 0;
}

float PostProcGetRenderScale() {
    const SurfaceState& s = State();
    return s.deviceSize[0] ? static_cast<float>(s.renderSize[0]) / static_cast<float>(s.deviceSize[0]) : 1.0f;
}

bool PostProcIsRenderScaled() {
    if (!s_surfaces)
        return false;
    const SurfaceState& s = *s_surfaces;
    const int32_t w = GrDeviceGetMetricValue(GR_METRIC_WIDTH, false);
    const int32_t h = GrDeviceGetMetricValue(GR_METRIC_HEIGHT, false);
    if (w <= 0 || h <= 0)
        return false;
    uint32_t size[2];
    // Worked out from the current device size and settings instead of the stored renderSize, so
    // the answer is right straight after PostProcSetScaling, before the next frame rebuilds.
    PostProcCalcRenderSize(static_cast<uint32_t>(w), static_cast<uint32_t>(h), s.scale, s.aspect, s.limits[0],
                           s.limits[1], size);
    return size[0] != static_cast<uint32_t>(w) || size[1] != static_cast<uint32_t>(h);
}

namespace {

void SetShadowSize(uint32_t slot, uint32_t size, std::initializer_list<uint32_t> surfaces) {
    SurfaceState& s = State();
    if (s.shadow[slot] == size)
        return;
    // Stored before the loop because MakeSurface reads it. Surfaces not yet made take the new size
    // when they are built.
    s.shadow[slot] = size;
    for (const uint32_t n : surfaces)
        if (s.targets[n])
            MakeSurface(s, n);
}

}  // namespace

void PostProcSetShadowSize(uint32_t size) {
    // Slot 3 goes first and names no surfaces: the light lookup is re-made by the next call and
    // must find its new size by then. Both slots start at 1024 and change only here, so they stay
    // equal.
    SetShadowSize(3, size, {});
    SetShadowSize(0, size, {POST_SURFACE_SHADOW_A, POST_SURFACE_LIGHT_LOOKUP, POST_SURFACE_SHADOW_DEPTH});
}
void PostProcSetShadowSizeB(uint32_t size) { SetShadowSize(1, size, {POST_SURFACE_SHADOW_B}); }
void PostProcSetBacklightShadowSize(uint32_t size) { SetShadowSize(2, size, {POST_SURFACE_SHADOW_BACKLIGHT}); }
