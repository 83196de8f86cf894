// The game renderer: the world drawn through the world camera (or a playing
// cinematic), with the view-projection matrix kept for picking and
// projection and a frustum check that keeps a broken camera from reaching
// the device.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Vara/WorldView/WvContext.h"
#include "Vara/WorldView/WvFrameLink.h"
#include "Vara/WorldView/WvRenderer.h"

namespace {

constexpr float FRUSTUM_LIMIT = 1e6f;
constexpr float OLD_FOV_ASPECT = 1.3333334f;

void Identity44(float m[16]) {
    for (unsigned i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Row vector times a row-major 4 × 4.
void RowTimes(const float v[4], const float m[16], float out[4]) {
    for (unsigned c = 0; c < 4; ++c)
        out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + v[3] * m[12 + c];
}

Coord3f Cross(const Coord3f& a, const Coord3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The kind of field of view the frame uses: the old diagonal one when asked
// for on the command line or when a cinematic supplies its own.
EGrPerspectiveType FovKind(bool cinematic) {
    return (WvFrameLinkGet()->UseOldFov() || cinematic) ? GR_PERSPECTIVE_DIAGONAL : GR_PERSPECTIVE_VERTICAL;
}

float FovOfKind(float fov, bool cinematic, EGrPerspectiveType kind) {
    return cinematic ? fov : GrTransConvertFov(GR_PERSPECTIVE_VERTICAL, kind, fov, OLD_FOV_ASPECT);
}

}  // namespace

CWvVaraRenderer::CWvVaraRenderer() : m_camera(GrCameraCreate()) {
    Identity44(m_inverseViewProjection);
    Identity44(m_viewProjection);
    WvCameraLinkGet()->CameraReset();
}

CWvVaraRenderer::~CWvVaraRenderer() {
    WvCameraLinkGet()->CameraReset();
    m_camera->Release();
}

void CWvVaraRenderer::Advance(float seconds, float unscaledSeconds) {
    WvCameraLinkGet()->CameraUpdate(seconds, unscaledSeconds);
    m_dirty = true;
}

void CWvVaraRenderer::GetDepthRange(float* zNear, float* zFar) {
    WvCameraPose pose;
    WvCameraLinkGet()->CameraGet(true, &pose);
    WvFrameLinkGet()->CinemaGetCamera(&pose);
    GetVaraDepthRange(zNear, zFar, pose.fov);
}

bool CWvVaraRenderer::GetCamera(uint32_t eye, WvCameraPose* pose) {
    WvCameraLinkGet()->CameraGet(eye != 0, pose);
    return true;
}

void CWvVaraRenderer::SetViewport(const float rect[4]) { std::memcpy(m_viewport, rect, sizeof(m_viewport)); }

bool CWvVaraRenderer::GetEyeCamera(uint32_t eye, WvCameraPose* pose) {
    WvCameraLinkGet()->CameraGet(true, pose);
    const bool cinematic = WvFrameLinkGet()->CinemaGetCamera(pose);
    if (eye == WV_EYE_CENTER)
        return cinematic;
    Coord3f d = {pose->lookAt.x - pose->eye.x, pose->lookAt.y - pose->eye.y, pose->lookAt.z - pose->eye.z};
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    MathNormalizeInPlace(&d);
    const float separation = WvFrameLinkGet()->StereoEyeSeparation();
    const float convergence = WvFrameLinkGet()->StereoConvergence();
    const float pull = convergence * distance;
    pose->lookAt = {pose->lookAt.x - d.x * pull, pose->lookAt.y - d.y * pull, pose->lookAt.z - d.z * pull};
    const Coord3f side = Cross(pose->up, d);
    const float t = eye == WV_EYE_FIRST ? -separation : separation;
    pose->eye = {pose->eye.x + side.x * t, pose->eye.y + side.y * t, pose->eye.z + side.z * t};
    return cinematic;
}

void CWvVaraRenderer::SetupViewTransforms(uint32_t eye, float aspect) {
    WvCameraPose pose;
    const bool cinematic = GetEyeCamera(eye, &pose);
    GrTransLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransLookAt(GR_TRANSFORM_VIEW, &pose.eye, &pose.lookAt, &pose.up);
    GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
    if (GrDeviceGetMetricValue(GR_METRIC_WIDTH, true) && GrDeviceGetMetricValue(GR_METRIC_HEIGHT, true)) {
        float zNear, zFar;
        GetDepthRange(&zNear, &zFar);
        m_zNear = zNear;
        const EGrPerspectiveType kind = FovKind(cinematic);
        GrTransPerspectiveRectAt(GR_TRANSFORM_PROJECTION, m_viewport, FovOfKind(pose.fov, cinematic, kind), zNear,
                                 zFar, kind, aspect > 0 ? aspect : GrDeviceGetAspect());
    }
    // The eight corners of the view volume: on at least one axis they must
    // all be finite and within range, else the camera is broken this frame.
    Coord3f corners[8];
    const float xy[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (unsigned i = 0; i < 8; ++i)
        GrTransUnproject(&corners[i], i >= 4, xy[i % 4][0], xy[i % 4][1]);
    bool axisOk[3] = {true, true, true};
    for (const Coord3f& corner : corners) {
        const float values[3] = {corner.x, corner.y, corner.z};
        for (unsigned a = 0; a < 3; ++a)
            if (!(values[a] > -FRUSTUM_LIMIT && values[a] < FRUSTUM_LIMIT))
                axisOk[a] = false;
    }
    if (axisOk[0] || axisOk[1] || axisOk[2])
        return;
    LogPrintfA(LOG_ERROR, "Invalid frustum:");
    LogPrintfA(LOG_ERROR, "CameraEye = %f, %f, %f", pose.eye.x, pose.eye.y, pose.eye.z);
    LogPrintfA(LOG_ERROR, "CameraCenter = %f, %f, %f", pose.lookAt.x, pose.lookAt.y, pose.lookAt.z);
    LogPrintfA(LOG_ERROR, "CameraFov = %f", pose.fov);
    for (unsigned i = 0; i < 8; ++i)
        LogPrintfA(LOG_ERROR, "Point %u: %f, %f, %f", i, corners[i].x, corners[i].y, corners[i].z);
    GrTransLoadIdentity(GR_TRANSFORM_VIEW);
}

void CWvVaraRenderer::Render(float time, uint32_t eye, bool worldDisabled, GrScene* scene) {
    IWvFrameLink* link = WvFrameLinkGet();
    const bool worldVisible = !worldDisabled && !link->CinemaIsModeActive();
    WvCameraPose pose;
    const bool cinematic = GetEyeCamera(eye, &pose);
    SetupViewTransforms(eye);
    const bool sceneFlag = link->PostHasFlag(WV_POST_FLAG_SCENE);
    if (worldVisible) {
        link->MapUpdateView(pose, time, scene);
    } else {
        if (sceneFlag)
            link->PostClearFlags(WV_POST_FLAG_SCENE);
        link->PostUpdate(time);
    }
    GrDeviceSetViewport(0, 0, 1, 1);
    float zNear, zFar;
    if (worldVisible) {
        GetDepthRange(&zNear, &zFar);
        const EGrPerspectiveType kind = FovKind(cinematic);
        link->MapRender(kind, FovOfKind(pose.fov, cinematic, kind), zFar);
    } else {
        link->PostBeginScene(1);
        link->PostBindTargets(1, 0);
    }
    GetDepthRange(&zNear, &zFar);
    link->CinemaSetupCamera(zNear, zFar);
    link->CinemaRender(0);
    if (worldVisible) {
        link->MapEndRender();
    } else {
        link->PostResolve(1);
        if (sceneFlag)
            link->PostSetFlags(WV_POST_FLAG_SCENE);
    }
    GrPerfBeginTask("VaraRenderPreUi");
    link->PostBeginScene(WV_POST_KEEP_MODE);
    link->CinemaRender(1);
    link->PostResolve(0);
    GrPerfEndTask();
    link->PostFinish();
    link->EffectsRender();
    link->ModelDebugRender();
}

void CWvVaraRenderer::PrepareArrival(const Coord3f& point, float heading, bool modelFlag, bool keepStream) {
    IWvFrameLink* link = WvFrameLinkGet();
    WvCameraLinkGet()->CameraPlaceAround(point, heading);
    WvCameraPose pose;
    WvCameraLinkGet()->CameraGet(true, &pose);
    link->CinemaGetCamera(&pose);
    SetupViewTransforms(WV_EYE_CENTER);
    link->ModelSetLoadFlags(modelFlag ? 8 : 0);
    link->MapPrepareView(pose, keepStream);
    link->ModelFilesPrepare(modelFlag);
    link->MapPrepareArrival(pose.fov, link->MapFarDistance());
    link->ModelSetLoadFlags(0);
}

void CWvVaraRenderer::UpdateMatrices() {
    // The camera moves between frames on its own (the play camera steps it,
    // not this renderer's Advance): the matrices follow the centre eye's
    // pose and the viewport they were made for.
    WvCameraPose pose;
    GetEyeCamera(WV_EYE_CENTER, &pose);
    const int32_t size[2] = {GrDeviceGetMetricValue(GR_METRIC_WIDTH, true),
                             GrDeviceGetMetricValue(GR_METRIC_HEIGHT, true)};
    if (!m_dirty && std::memcmp(&pose, &m_matrixPose, sizeof(pose)) == 0 &&
        std::memcmp(m_viewport, m_matrixViewport, sizeof(m_viewport)) == 0 &&
        std::memcmp(size, m_matrixDeviceSize, sizeof(size)) == 0)
        return;
    m_matrixPose = pose;
    std::memcpy(m_matrixViewport, m_viewport, sizeof(m_viewport));
    std::memcpy(m_matrixDeviceSize, size, sizeof(size));
    // At the device's size, which the frames the world draws next take: the
    // target bound between frames may be another (an off-screen one, or the
    // back buffer of the size before a display mode's change), and nothing
    // makes these matrices again while the camera and the size hold still.
    SetupViewTransforms(WV_EYE_CENTER, size[1] ? static_cast<float>(size[0]) / static_cast<float>(size[1]) : 0);
    GrCameraCaptureFrustum(m_camera);
    GrCameraGetViewProjectionMatrix(m_camera, m_viewProjection);
    Matrix44 source, inverse;
    std::memcpy(source.m, m_viewProjection, sizeof(source.m));
    MathMatrixInvert(&inverse, source);
    std::memcpy(m_inverseViewProjection, inverse.m, sizeof(inverse.m));
    m_dirty = false;
}

void CWvVaraRenderer::GetWorldRay(const Coord2f& screen, Coord3f* origin, Coord3f* direction) {
    ASSERTMSG(origin, "worldRayOrigin");
    ASSERTMSG(direction, "worldRayDirection");
    UpdateMatrices();
    const float nearPoint[4] = {screen.x, screen.y, 0, 1}, farPoint[4] = {screen.x, screen.y, 1, 1};
    float n[4], f[4];
    RowTimes(nearPoint, m_inverseViewProjection, n);
    RowTimes(farPoint, m_inverseViewProjection, f);
    *origin = {n[0] / n[3], n[1] / n[3], n[2] / n[3]};
    *direction = {f[0] / f[3] - origin->x, f[1] / f[3] - origin->y, f[2] / f[3] - origin->z};
    MathNormalizeInPlace(direction);
}

void CWvVaraRenderer::GetScreenPoint(const Coord3f& world, Coord2f* screen, float* distance) {
    ASSERTMSG(screen, "screenPoint");
    ASSERTMSG(distance, "distanceFromViewPlane");
    UpdateMatrices();
    const float point[4] = {world.x, world.y, world.z, 1};
    float c[4];
    RowTimes(point, m_viewProjection, c);
    // w kept away from zero with its sign; a point behind the camera keeps
    // the side of the screen it lies on.
    float w = c[3];
    if (w > 0 && w < 1e-6f)
        w = 1e-6f;
    else if (w >= -1e-6f && w <= 0)
        w = -1e-6f;
    screen->x = c[0] / w;
    screen->y = c[1] / w;
    if (w < 0) {
        screen->x = -screen->x;
        screen->y = -screen->y;
    }
    *distance = c[2];
}
