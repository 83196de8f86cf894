/*
 * Holds on to a frustum taken from the transform stacks, so that later matrix, plane and depth
 * queries answer from that capture even after the stacks have changed. Ordinary captures and
 * shadow views both go through Capture, which swaps the held frustum, refreshes the occlusion
 * record if the camera has one, and decides the view cut against the previous apex and direction.
 * A capture has to come before the matrix, plane and depth getters, which assert that a frustum is
 * held. Scene and frustum may arrive in either order: whichever comes second places the occlusion
 * cell.
 */
#include "Engine/Gr/Scene/GrCamera.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Scene/GrScene.h"

namespace {

// A capture that moves the eye this far (squared: 120²) or turns the view
// to a cosine below 0.7071 (45°) cuts the view.
constexpr float VIEW_CUT_DISTANCE_SQ = 14400.0f;
constexpr float VIEW_CUT_COSINE = 0.7071f;
constexpr uint32_t PASS_FLAG_MASK = 0xFF;

void SetCell(GrCamera* camera, const Coord3f& apex) {
    if (camera->m_occlusion && camera->m_scene)
        camera->m_occlusion->cell = GrSceneGetCellAtPoint(camera->m_scene, &apex);
}

void Capture(GrCamera* camera, GrFrustum* frustum) {
    ASSERT(frustum);
    // The old apex and direction are copied out before the old frustum is released and the
    // direction overwritten. A first capture has no old apex and measures its move from the
    // origin.
    const Coord3f previousApex = camera->m_frustum ? GrFrustumGetCorners(camera->m_frustum)[0] : Coord3f{0, 0, 0};
    const Coord3f previousDir = camera->m_prevViewDir;
    // The new reference is taken before the old one is released, so capturing the frustum already
    // held cannot drop its last reference in between.
    frustum->AddRef();
    if (camera->m_frustum)
        GrTransReleaseFrustum(camera->m_frustum);
    camera->m_frustum = frustum;

    float left, right, top, bottom, nearDist, farDist;
    uint32_t perspective;
    GrMatrix cameraMatrix;
    GrFrustumGetProjectionInfo(frustum, &nearDist, &farDist, &left, &right, &top, &bottom, &perspective,
                               &cameraMatrix);
    GrMatrixInvertRigid(&cameraMatrix);
    const Coord3f apex = GrFrustumGetCorners(frustum)[0];
    if (GrOcclusionCamera* occlusion = camera->m_occlusion) {
        // The order must match the record's projection array. The perspective flag is inverted on
        // the way: the last element is 0 for a perspective view and 1 for an orthographic one.
        const float block[7] = {left, right, top, bottom, nearDist, farDist, perspective ? 0.0f : 1.0f};
        std::memcpy(occlusion->projection, block, sizeof(block));
        IGrMatrixTransposed44(cameraMatrix, occlusion->matrix);
        SetCell(camera, apex);
    }
    camera->m_viewCut = 0;
    // The view direction is the third column of the inverted matrix, so this has to follow
    // GrMatrixInvertRigid.
    const Coord3f dir = {cameraMatrix.m[0][2], cameraMatrix.m[1][2], cameraMatrix.m[2][2]};
    camera->m_prevViewDir = dir;
    const Coord3f moved = apex - previousApex;
    // Squared lengths avoid a root: a move of 119 units gives 14161 and is no cut, one of 120
    // gives 14400 and is.
    if (MathDot(moved, moved) >= VIEW_CUT_DISTANCE_SQ || MathDot(dir, previousDir) < VIEW_CUT_COSINE)
        camera->m_viewCut = 1;
}

GrFrustum* Captured(GrCamera* camera) {
    ASSERTMSG(camera->m_frustum, "frustum");
    return camera->m_frustum;
}

Coord3f Normalised(const Coord3f& v) {
    Coord3f out;
    MathNormalize(&out, v, 1e-6f);
    return out;
}

}  // namespace

GrCamera::GrCamera(bool occlusion)
    : m_lightFade(63, 252, 0.25f, 0.1f), m_shadowFade(3, 16, 5.0f, 0.1f), m_windFade(63, 252, 0.25f, 0.1f) {
    if (occlusion) {
        // The hook's reference is taken before the record is made and given back after the record
        // is deleted, so the record lives wholly inside it.
        GR_HOOK(GrDeviceGetRenderHooks(), umbraAddRef);
        m_occlusion = MemNew<GrOcclusionCamera>(MemCategoryGetGr());
        *m_occlusion = {};
    }
    GrTransAddRef();
}

GrCamera::~GrCamera() {
    if (m_scene)
        m_scene->Release();
    if (m_frustum)
        GrTransReleaseFrustum(m_frustum);
    if (m_occlusion) {
        MemDelete(m_occlusion);
        GR_HOOK(GrDeviceGetRenderHooks(), umbraRelease);
    }
    // Comes last because the held frustum is released through the same transform module.
    GrTransRelease();
}

GrCamera* GrCameraCreate() {
    GrCamera* camera = MemNew<GrCamera>(MemCategoryGetGr(), false);
    // This reference belongs to the caller, who must release it.
    camera->AddRef();
    return camera;
}

GrCamera* GrCameraCreateWithOcclusion() {
    GrCamera* camera = MemNew<GrCamera>(MemCategoryGetGr(), true);
    camera->AddRef();
    return camera;
}

void GrCameraCaptureFrustum(GrCamera* camera) { Capture(camera, GrTransGetFrustum()); }

void GrCameraSetScene(GrCamera* camera, GrScene* scene) {
    // Adding before releasing keeps the scene alive when the same one is set again.
    if (scene)
        scene->AddRef();
    if (camera->m_scene)
        camera->m_scene->Release();
    camera->m_scene = scene;
    // Without a frustum there is no apex to look up; the next Capture fills in the cell.
    if (camera->m_frustum && scene)
        SetCell(camera, GrFrustumGetCorners(camera->m_frustum)[0]);
}

void GrCameraSetPassFlags(GrCamera* camera, uint32_t flags) {
    // All ones is the initial value and passes as a special case; otherwise a bit above the low 8,
    // as in 0x100, fails the assertion.
    ASSERTMSG(flags == 0xFFFFFFFF || !(flags & ~PASS_FLAG_MASK),
              "(flags == (unsigned)-1) || !(flags & ~GrSubmodelInfo::PASS_FLAG_MASK)");
    camera->m_passFlags = flags;
}

void GrCameraSetOcclusionFlags(GrCamera* camera, uint32_t flags) {
    if (camera->m_occlusion)
        camera->m_occlusion->flags = flags;
}

void GrCameraGetPlanesAndCorners(GrCamera* camera, const float (**planes)[4], const Coord3f** corners) {
    GrFrustumGetPlanesAndCorners(Captured(camera), planes, corners);
}

void GrCameraGetViewMatrix(GrCamera* camera, Matrix43* out) { GrFrustumGetView(Captured(camera), out); }
void GrCameraGetProjectionMatrix(GrCamera* camera, float out[16]) { GrFrustumGetProjection44(Captured(camera), out); }

void GrCameraGetViewProjectionMatrix(GrCamera* camera, float out[16]) {
    GrFrustumGetViewProjection44(Captured(camera), out);
}

void GrCameraGetDepthRange(float out[2], GrCamera* camera) {
    const float* range = GrFrustumGetDepthRange(Captured(camera));
    out[0] = range[0];
    out[1] = range[1];
}

CFadingKeySet* GrCameraGetLightFadeSet(GrCamera* camera) { return &camera->m_shadowFade; }
CFadingKeySet* GrCameraGetWindFadeSet(GrCamera* camera) { return &camera->m_windFade; }

void GrCameraCaptureShadowView(GrCamera* shadowCamera, const Coord3f* focus, const Coord3f* lightDir,
                               float texelSize, float depth, const float mapFraction[2], float outMatrix[16]) {
    ASSERTMSG(shadowCamera, "shadowCameraPtr");
    uint32_t target[2];
    GrDeviceGetTargetSize(target);
    // The map's size in texels is a fraction of the current render target, cut to whole texels:
    // 1000 × 0.3333 gives 333.
    const auto mapWidth = static_cast<uint32_t>(static_cast<float>(target[0]) * mapFraction[0]);
    const auto mapHeight = static_cast<uint32_t>(static_cast<float>(target[1]) * mapFraction[1]);
    ASSERTMSG(std::fabs(MathDot(*lightDir, *lightDir) - 1.0f) < .01f,
              "fabsf(MathMagnitudeSq(lightDir) - 1.0f) < .01f");
    const Coord3f d = Normalised(*lightDir);
    // The eye sits three quarters of the depth before the focus. With a depth of 400 it is 300
    // units back, which leaves 100 units of range beyond the focus.
    const Coord3f eye = *focus - d * (depth * 0.75f);
    // A light within about 18° of the vertical is nearly parallel to the y axis, and the cross
    // product below would shrink towards zero; the z axis stands in for it.
    const Coord3f h = std::fabs(d.y) < 0.95f ? Coord3f{0, 1, 0} : Coord3f{0, 0, -1};
    const Coord3f right = Normalised(MathCross(h, d));
    const Coord3f up = Normalised(MathCross(d, right));
    const float u = MathDot(up, eye), r = MathDot(right, eye);
    // The shift that brings the eye's coordinate to the nearest whole texel. With a texel of 0.5
    // and u = 10.3, the nearest multiple is 10.5 and the shift 0.2. Shifting the window by it
    // makes the map move in whole texels as the focus moves.
    const float su = std::floor(u / texelSize + 0.5f) * texelSize - u;
    const float sr = std::floor(r / texelSize + 0.5f) * texelSize - r;
    const float w = static_cast<float>(mapWidth) * 0.5f * texelSize;
    const float hh = static_cast<float>(mapHeight) * 0.5f * texelSize;
    GrTransPush(GR_TRANSFORM_VIEW);
    GrTransPush(GR_TRANSFORM_PROJECTION);
    GrTransLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransLookAt(GR_TRANSFORM_VIEW, &eye, focus, &up);
    GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
    const float rect[4] = {sr - w, su - hh, sr + w, su + hh};
    GrTransOrtho(GR_TRANSFORM_PROJECTION, rect, 0, depth);
    // The capture and the matrix read must both happen before the pops, while the light's view and
    // projection are on the stacks.
    Capture(shadowCamera, GrTransGetFrustum());
    Matrix44 view, projection, product;
    GrTransGetMatrices44(&view.m[0][0], &projection.m[0][0]);
    MathMatrixMultiply(&product, view, projection);
    std::memcpy(outMatrix, product.m, sizeof(product.m));
    GrTransPop(GR_TRANSFORM_VIEW, 1);
    GrTransPop(GR_TRANSFORM_PROJECTION, 1);
}
