// The world view context: its renderer states, the viewport, the world's
// render counter, the listeners and the forwards to the renderer in force.

#include "Vara/WorldView/WvContext.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Vara/WorldView/WvCameraLink.h"
#include "Vara/WorldView/WvFrameLink.h"

namespace WorldViewInt {
// Set by WorldViewCreate and cleared by WorldViewDestroy only after the delete, so WorldView()
// still answers while the destructor runs.
CWvContext* s_context = nullptr;
}

namespace {

int WvMemCategory() { return MemCategoryGetVara(); }

}  // namespace

CWvContext::CWvContext() = default;

// The scene reference and both renderers are the context's to give up; the listeners are not owned
// and must have unregistered by now, or the leak is logged.
CWvContext::~CWvContext() {
    SetScene(nullptr);
    ASSERTMSG(m_notifier.Count() == 0, "m_notifier.IsEmpty()");
    ReleaseRenderer();
    if (m_notifier.Count())
        LogPrintfA(LOG_ERROR, "TagList Leak: %s", "TTagList<struct IWorldViewNotify>::~TTagList");
}

void CWvContext::Advance(float seconds, float unscaledSeconds) {
    if (m_renderer)
        m_renderer->Advance(seconds, unscaledSeconds);
    // Update returns true only on the step that takes the level from above zero to zero, so each
    // fade is announced once. A tint at rest falls through to the level check and leaves the
    // post-processing untouched.
    if (m_tint.Update(seconds)) {
        for (IWorldViewNotify* listener : m_notifier)
            listener->OnScreenTintEnded();
        return;
    }
    if (m_tint.Level() == 0)
        return;
    // The tint drives the post-processing override while it shows.
    IWvFrameLink* link = WvFrameLinkGet();
    link->PostOverrideOn(0);
    // A level of 5 gives u = 0.5, so paramB is 0.25 throughout and the first parameter 0.005. From
    // level 10 upwards u stays at 1, and as the intensity may reach 50, a strong tint can hold at
    // full strength before it visibly fades.
    float u = m_tint.Level() * 0.1f;
    u = u < 0 ? 0 : u > 1 ? 1 : u;
    const float paramB[4] = {u * 0.5f, u * 0.5f, u * 0.5f, u * 0.5f};
    link->PostSetTint(u * 0.01f, paramB, CWvScreenTint::COLOUR, u, 1.0f, 0.9f);
}

// Calls pair with DisableWorldRender and may nest: after two disables the world returns on the
// second enable. At zero the counter stays put, since wrapping below it would hide the world.
void CWvContext::EnableWorldRender() {
    ASSERTMSG(m_disableWorldRender, "m_disableWorldRender");
    if (m_disableWorldRender)
        --m_disableWorldRender;
}

bool CWvContext::GetRenderCamera(uint32_t eye, WvCameraPose* pose) {
    if (!m_renderer)
        return false;
    m_renderer->GetCamera(eye, pose);
    return true;
}

void CWvContext::GetDepthRange(float* zNear, float* zFar) {
    ASSERTMSG(zNear, "depthZNear");
    ASSERTMSG(zFar, "depthZFar");
    if (m_renderer) {
        m_renderer->GetDepthRange(zNear, zFar);
        return;
    }
    *zNear = 1.0f;
    *zFar = 2.0f;
}

// The renderer in force decides alone; the prepared one is asked only when there is none. While
// the cinema renderer is in force the answer is therefore false, even with a game renderer
// waiting.
bool CWvContext::IsCameraAvailable() const {
    if (m_renderer)
        return m_renderer->IsCameraAvailable();
    return m_prepared && m_prepared->IsCameraAvailable();
}

void CWvContext::ShakeCamera(uint32_t method, float p1, float p2, float p3, float p4) {
    if (IsCameraAvailable())
        WvCameraLinkGet()->CameraShake(method, p1, p2, p3, p4);
}

void CWvContext::SpringCamera(float magnitude, const float direction[2], float stiffness, float damping) {
    if (IsCameraAvailable())
        WvCameraLinkGet()->CameraSpring(magnitude, direction, stiffness, damping);
}

// The bounds are half-open: x = -1 is visible, x = 1 is not. The distance test drops points behind
// the camera, and also every point when no renderer is in force, as GetScreenPoint then reports
// distance 0.
bool CWvContext::IsScreenPointVisible(const Coord2f& point, float distance) {
    return distance > 0 && point.x >= -1 && point.x < 1 && point.y >= -1 && point.y < 1;
}

bool CWvContext::IsWorldPointVisible(const Coord3f& point) {
    Coord2f screen;
    float distance;
    GetScreenPoint(point, &screen, &distance);
    return IsScreenPointVisible(screen, distance);
}

// A listener is held once however often it registers, so a single UnregisterNotify removes it.
void CWvContext::RegisterNotify(IWorldViewNotify* listener) {
    for (IWorldViewNotify* known : m_notifier)
        if (known == listener)
            return;
    m_notifier.Add(listener);
}

void CWvContext::UnregisterNotify(IWorldViewNotify* listener) {
    for (unsigned i = 0; i < m_notifier.Count(); ++i) {
        if (m_notifier[i] == listener) {
            m_notifier.RemoveAt(i);
            return;
        }
    }
}

void CWvContext::DestroyPrepared() {
    if (m_prepared)
        MemDelete(m_prepared);
    m_prepared = nullptr;
}

void CWvContext::DestroyRenderer() {
    if (m_renderer)
        MemDelete(m_renderer);
    m_renderer = nullptr;
}

// The renderer in force stays in place while this one waits for InstallVaraRenderer; an earlier
// prepared one is replaced.
void CWvContext::PrepareVaraRenderer(const Coord3f& point, float heading, bool modelFlag, bool keepStream) {
    DestroyPrepared();
    m_prepared = MemNew<CWvVaraRenderer>(WvMemCategory());
    m_prepared->SetViewport(m_viewport);
    // This must follow construction, because the game renderer's constructor resets the shared
    // world camera and would undo the arrival placement. The viewport is set before it, as the
    // arrival's projection is built from it.
    m_prepared->PrepareArrival(point, heading, modelFlag, keepStream);
}

void CWvContext::Render(float time, uint32_t eye) {
    if (!m_renderer) {
        const uint32_t black = 0xff000000;
        GrDeviceClear(1, &black);
        return;
    }
    // A disabled world does not skip the call: the game renderer still runs the cinematic passes
    // and post-processing without the map, while the cinema renderer ignores the flag.
    m_renderer->Render(time, eye, m_disableWorldRender != 0, WorldView()->GetScene());
}

void CWvContext::SetViewport(const float rect[4]) {
    if (rect[0] == m_viewport[0] && rect[1] == m_viewport[1] && rect[2] == m_viewport[2] && rect[3] == m_viewport[3])
        return;
    for (unsigned i = 0; i < 4; ++i)
        m_viewport[i] = rect[i];
    if (m_renderer)
        m_renderer->SetViewport(m_viewport);
    if (m_prepared)
        m_prepared->SetViewport(m_viewport);
}

void CWvContext::SetScene(GrScene* scene) {
    // Taking the new reference before dropping the old keeps the scene alive when the same one is
    // set again.
    if (scene)
        scene->AddRef();
    if (m_scene)
        m_scene->Release();
    m_scene = scene;
}

void CWvContext::SelectCinemaRenderer() {
    // The view releases the game renderer before it selects this one.
    if (m_rendererType == RENDERER_VARA)
        return;
    // The prepared renderer goes even when the cinema renderer is already in force and nothing
    // else changes.
    DestroyPrepared();
    if (m_rendererType == RENDERER_NONE) {
        DestroyRenderer();
        ASSERTMSG(!m_renderer, "!m_renderer");
        m_renderer = MemNew<CWvCinemaRenderer>(MemCategoryGetUI());
        m_renderer->SetViewport(m_viewport);
        m_rendererType = RENDERER_CINEMA;
    }
}

void CWvContext::InstallVaraRenderer() {
    if (m_rendererType == RENDERER_VARA)
        return;
    // Only a cinema renderer, or none, can be in force here. Its destructor leaves the world
    // camera alone, so the placement made by PrepareVaraRenderer survives the switch.
    DestroyRenderer();
    ASSERTMSG(m_prepared, "m_preparedVaraRenderer");
    if (!m_prepared) {
        m_rendererType = RENDERER_NONE;
        return;
    }
    m_renderer = m_prepared;
    // Ownership has moved to m_renderer; clearing this keeps a later DestroyPrepared from deleting
    // the renderer in use.
    m_prepared = nullptr;
    m_renderer->SetViewport(m_viewport);
    m_rendererType = RENDERER_VARA;
}

void CWvContext::ReleaseRenderer() {
    DestroyPrepared();
    if (m_rendererType == RENDERER_NONE)
        return;
    DestroyRenderer();
    m_rendererType = RENDERER_NONE;
}

void CWvContext::GetWorldRay(const Coord2f& screen, Coord3f* origin, Coord3f* direction) {
    ASSERTMSG(origin, "worldRayOrigin");
    ASSERTMSG(direction, "worldRayDirection");
    if (m_renderer) {
        m_renderer->GetWorldRay(screen, origin, direction);
        return;
    }
    *origin = {0, 0, 0};
    *direction = {0, 0, 0};
}

void CWvContext::GetScreenPoint(const Coord3f& world, Coord2f* screen, float* distance) {
    Coord2f screenScratch;
    float distanceScratch;
    // Callers may pass null for either result they don't need; the renderers themselves expect
    // both pointers.
    screen = screen ? screen : &screenScratch;
    distance = distance ? distance : &distanceScratch;
    if (m_renderer) {
        m_renderer->GetScreenPoint(world, screen, distance);
        return;
    }
    *screen = {0, 0};
    *distance = 0;
}

// The tint clears itself for views 0 to 5 and 17 and carries on through the others, so its
// intensity can still be above zero when view 16 arrives.
void CWvContext::OnViewChanged(uint32_t view) {
    m_tint.OnViewChanged(view);
    // Back in play with a tint still fading: the override comes back at once.
    if (view == 16 && m_tint.Intensity() != 0)
        WvFrameLinkGet()->PostOverrideOn(0);
}

void WorldViewCreate() {
    ASSERTMSG(!WorldViewInt::s_context, "!WorldViewInt::s_context");
    WorldViewInt::s_context = MemNew<CWvContext>(WvMemCategory());
}

void WorldViewDestroy() {
    ASSERTMSG(WorldViewInt::s_context, "WorldViewInt::s_context");
    if (WorldViewInt::s_context)
        MemDelete(WorldViewInt::s_context);
    WorldViewInt::s_context = nullptr;
}

CWvContext* WorldView() {
    ASSERTMSG(WorldViewInt::s_context, "WorldViewInt::s_context");
    return WorldViewInt::s_context;
}

bool WorldViewExists() { return WorldViewInt::s_context != nullptr; }

CWvContext* WorldViewPeek() { return WorldViewInt::s_context; }

void GetVaraDepthRange(float* zNear, float* zFar, float fov) {
    ASSERTMSG(zNear, "zNear");
    ASSERTMSG(zFar, "zFar");
    *zFar = WvFrameLinkGet()->MapFarDistance();
    // With a far distance of 20000 and a field of view of 0.87266463 the near plane is about
    // 11.92; doubling the field of view halves it to 5.96. At 60000 the first case would give
    // 35.76 and is held at 25. The field of view divides, so it must not be zero.
    float value = *zFar * 2.4414063f * (1.0f / 4096.0f) * (0.87266463f / fov);
    *zNear = value < 0 ? 0 : value > 25.0f ? 25.0f : value;
}
