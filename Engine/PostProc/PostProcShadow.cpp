// The shadow-map renders of the post-processing: one set-up (target,
// viewport, a light view around the models' bounding sphere) shared by the
// main shadow map and the back-light shadows.

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/PostProc/PostProc.h"
#include "Engine/PostProc/PostProcSurface.h"

namespace {

// Draws a set of models as seen along a light direction into a shadow surface, and gives shaders
// four constant rows for looking that surface up. Both render entry points go through Setup, which
// fits an orthographic light view around the models' bounding sphere, draws them and returns the
// view-projection matrix. They then turn the matrix into texture-space rows, set on the device for
// the main map and on each drawn model for the back-light. The light camera is shared and lives
// from the first draw until the shutdown call.
constexpr float NORMALISE_GUARD = 1e-6f;

GrCamera* s_shadowCamera = nullptr;

Coord3f Normalised(const Coord3f& v, const Coord3f& fallback) {
    Coord3f out;
    return MathNormalize(&out, v, NORMALISE_GUARD) ? out : fallback;
}

// The box around every model's world bounds, as a sphere.
void ModelsSphere(uint32_t count, GrModel* const* models, Coord3f* centre, float* radius) {
    Coord3f lo = {0, 0, 0}, hi = {0, 0, 0};
    for (uint32_t i = 0; i < count; ++i) {
        Coord3f a, b;
        GrModelGetWorldBounds(models[i], &a, &b);
        // The first box replaces the zeros; merging with them would pull the world origin into the
        // bounds.
        if (i == 0) {
            lo = a, hi = b;
            continue;
        }
        lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
        hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
    }
    *centre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    // The radius is half the box diagonal: a 2 x 4 x 4 box has half sizes 1, 2, 2 and so radius 3.
    const Coord3f half = {(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2};
    *radius = std::sqrt(MathDot(half, half));
}

// Row-major, with positions as row vectors: a is applied first, then b. out must not alias a or b.
void Multiply44(const float a[16], const float b[16], float out[16]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = a[r * 4 + 0] * b[0 * 4 + c] + a[r * 4 + 1] * b[1 * 4 + c] + a[r * 4 + 2] * b[2 * 4 + c] +
                             a[r * 4 + 3] * b[3 * 4 + c];
}

// Light row i: what a receiver dots its position with for clip value i.
void LightRow(const float m[16], int i, float out[4]) {
    // With row vectors, clip value i comes from column i, so the column is copied out as a row.
    for (int k = 0; k < 4; ++k)
        out[k] = m[k * 4 + i];
}

// Loads the light's view and projection onto the transform stacks and
// gives their product.
void LoadLightView(const Coord3f& d, const Coord3f& centre, float radius, float scale, float lightMatrix[16]) {
    const PostProcShadowView view = PostProcCalcShadowView(d, centre, radius, scale);
    // Overwrites the top of both stacks, so callers push first and pop afterwards.
    GrTransLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransLookAt(GR_TRANSFORM_VIEW, &view.eye, &centre, &view.up);
    GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
    const float box[4] = {-view.radius, -view.radius, view.radius, view.radius};
    // The eye sits one radius before the centre, so depths 0 to 2 * radius span the whole sphere
    // when the scale is 1.
    GrTransOrtho(GR_TRANSFORM_PROJECTION, box, 0.0f, 2.0f * view.radius);
    float view44[16], projection44[16];
    GrTransGetMatrices44(view44, projection44);
    Multiply44(view44, projection44, lightMatrix);
}

// With no models it returns false before touching the target or lightMatrix. The transforms and
// the occlusion metric are put back at the end; the target and viewport are not.
bool Setup(const Coord3f& d, uint32_t surface, bool clear, const float rect[4], float scale, uint32_t count,
           GrModel* const* models, float lightMatrix[16]) {
    if (!count)
        return false;
    ASSERTMSG(models, "models");
    PostProcBindTargets(POST_SURFACES, surface);
    // Without the clear, depth drawn earlier stays, so several rects can share one surface.
    if (clear) {
        const uint32_t zero = 0;
        GrDeviceClear(GR_CLEAR_DEPTH, &zero);
    }
    // rect is left, top, right, bottom with y down, while the viewport counts y up: top 0 and
    // bottom 0.5 become 0.5 to 1.
    GrDeviceSetViewport(rect[0], 1.0f - rect[3], rect[2], 1.0f - rect[1]);
    Coord3f centre;
    float radius;
    ModelsSphere(count, models, &centre, &radius);
    GrTransPush(GR_TRANSFORM_VIEW);
    GrTransPush(GR_TRANSFORM_PROJECTION);
    LoadLightView(d, centre, radius, scale, lightMatrix);
    if (!s_shadowCamera)
        s_shadowCamera = GrCameraCreate();
    // Must run while the light's view and projection are still on the stacks.
    GrCameraCaptureFrustum(s_shadowCamera);
    // Occlusion queries off in the full-screen and windowed modes while the
    // casters draw.
    int32_t saved[2];
    const uint32_t modes[2] = {GR_MODE_FULLSCREEN, GR_MODE_WINDOWED};
    for (int i = 0; i < 2; ++i) {
        saved[i] = GrDeviceGetModeMetricValue(modes[i], GR_METRIC_OCCLUSION_QUERIES, false);
        GrDeviceSetMetric(modes[i], GR_METRIC_OCCLUSION_QUERIES, 0);
    }
    GrDeviceRenderCameraModels(s_shadowCamera, count, models, 0);
    for (int i = 0; i < 2; ++i)
        GrDeviceSetMetric(modes[i], GR_METRIC_OCCLUSION_QUERIES, saved[i]);
    GrTransPop(GR_TRANSFORM_PROJECTION, 1);
    GrTransPop(GR_TRANSFORM_VIEW, 1);
    return true;
}

}  // namespace

PostProcShadowView PostProcCalcShadowView(const Coord3f& d, const Coord3f& centre, float radius, float scale) {
    // A nearly vertical d would make the cross product with the y axis vanish, so -z takes over: d
    // = (0, -1, 0) gives right (1, 0, 0) and up (0, 0, -1).
    const Coord3f up = std::fabs(d.y) < 0.95f ? Coord3f{0, 1, 0} : Coord3f{0, 0, -1};
    const Coord3f right = Normalised(MathCross(d, up), Coord3f{1, 0, 0});
    PostProcShadowView view;
    view.up = Normalised(MathCross(right, d), up);
    // A scale above 1 narrows the view: radius 10 at scale 2 covers only 5 around the centre. Zero
    // or negative scales are ignored, and the 0.1 minimum keeps the projection from collapsing.
    view.radius = std::max(scale > 0.0f ? radius / scale : radius, 0.1f);
    // d must be of unit length, or the eye distance no longer matches the depth range.
    view.eye = centre - d * view.radius;
    return view;
}

// Gives the matrix for a known sphere without drawing, leaving the caller's transforms as they
// were.
void PostProcCalcLightMatrix(const Coord3f& d, const Coord3f& centre, float radius, float scale,
                             float lightMatrix[16]) {
    GrTransPush(GR_TRANSFORM_VIEW);
    GrTransPush(GR_TRANSFORM_PROJECTION);
    LoadLightView(d, centre, radius, scale, lightMatrix);
    GrTransPop(GR_TRANSFORM_PROJECTION, 1);
    GrTransPop(GR_TRANSFORM_VIEW, 1);
}

bool PostProcRenderShadows(const Coord3f& d, uint32_t count, float scale, GrModel* const* models,
                           float lightMatrix[16]) {
    const float whole[4] = {0, 0, 1, 1};
    if (!Setup(d, POST_SURFACE_SHADOW_A, true, whole, scale, count, models, lightMatrix))
        return false;
    uint32_t size[2];
    PostProcGetSurfaceSize(POST_SURFACE_SHADOW_A, size);
    float rows[4][4];
    LightRow(lightMatrix, 0, rows[0]);
    LightRow(lightMatrix, 1, rows[1]);
    LightRow(lightMatrix, 2, rows[2]);
    // Maps clip -1..1 to texture 0..1 with y flipped: clip y 1 gives 0, and -1 gives 1. Adding the
    // offset to the fourth element works because an orthographic w stays 1.
    for (int k = 0; k < 4; ++k) {
        rows[0][k] *= 0.5f;
        rows[1][k] *= -0.5f;
    }
    rows[0][3] += 0.5f;
    rows[1][3] += 0.5f;
    const float texel = size[0] ? 1.0f / static_cast<float>(size[0]) : 1.0f;
    const float texelY = size[1] ? 1.0f / static_cast<float>(size[1]) : 1.0f;
    rows[3][0] = 0, rows[3][1] = -1, rows[3][2] = texel, rows[3][3] = texelY;
    for (uint32_t i = 0; i < 4; ++i)
        GrDeviceSetShaderConstant(PostProcShadowToken(i), rows[i]);
    return true;
}

bool PostProcBacklightShadows(const Coord3f& d, uint32_t count, const float rect[4], bool clear,
                              GrModel* const* models, float lightMatrix[16]) {
    if (!Setup(d, POST_SURFACE_SHADOW_BACKLIGHT, clear, rect, 1.0f, count, models, lightMatrix))
        return false;
    uint32_t size[2];
    PostProcGetSurfaceSize(POST_SURFACE_SHADOW_BACKLIGHT, size);
    // Half the rect's size, as clip space is 2 wide. For left 0.5 and right 1, e is 0.25 and the
    // offset 0.75, so clip x -1..1 lands on 0.5..1.
    const float e = (rect[2] - rect[0]) / 2, c = (rect[3] - rect[1]) / 2;
    float rows[4][4];
    LightRow(lightMatrix, 0, rows[0]);
    LightRow(lightMatrix, 1, rows[1]);
    LightRow(lightMatrix, 2, rows[2]);
    for (int k = 0; k < 4; ++k) {
        rows[0][k] *= e;
        rows[1][k] *= -c;
    }
    rows[0][3] += rect[0] + e;
    rows[1][3] += rect[1] + c;
    // This row is laid out differently from the main map's: the texel sizes are in the second and
    // third elements, not the last two.
    rows[3][0] = 0.975f;
    rows[3][1] = size[0] ? 1.0f / static_cast<float>(size[0]) : 1.0f;
    rows[3][2] = size[1] ? 1.0f / static_cast<float>(size[1]) : 1.0f;
    rows[3][3] = 0;
    // Set per model, so models drawn into different rects of the surface each keep their own rows.
    for (uint32_t m = 0; m < count; ++m)
        for (uint32_t i = 0; i < 4; ++i)
            GrModelSetShaderConstant(models[m], PostProcShadowToken(i), rows[i]);
    return true;
}

void IPostProcShadowShutdown() {
    if (s_shadowCamera)
        s_shadowCamera->Release();
    // Cleared so that a second call does nothing and a later render creates a new camera.
    s_shadowCamera = nullptr;
}
