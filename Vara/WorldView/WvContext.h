#pragma once
// The world view context: the one object through which the client looks at
// the 3D world. It owns the renderer in force (the cinema renderer, the game
// renderer, or none) and a game renderer prepared by the map loader, the
// render scene the renderers draw, the viewport, a counter that hides the
// world while the interface covers it, its listeners, and the full-screen
// tint. One instance per process, on the client context thread.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Vara/WorldView/WvRenderer.h"

class IWorldViewNotify {
public:
    virtual void OnCameraModeChanged(uint32_t mode, uint32_t value) = 0;
    virtual void OnScreenTintEnded() = 0;

protected:
    ~IWorldViewNotify() = default;
};

// The tint the gameplay scene adds in flashes: its intensity decays over
// 20 s and the tint follows it over 3 s, both as critically damped springs.
class CWvScreenTint {
public:
    static constexpr float FOLLOW_TIME = 3.0f;
    static constexpr float DECAY_TIME = 20.0f;
    static constexpr float INTENSITY_MAX = 50.0f;
    static constexpr uint32_t COLOUR = 0xFFFFEA43;  // (255, 234, 67)

    void Add(uint32_t amount);
    // true when the tint has just ended.
    bool Update(float seconds);
    void OnViewChanged(uint32_t view);
    float Level() const { return m_level; }
    float Intensity() const { return m_intensity; }

private:
    float m_followTime = FOLLOW_TIME;
    float m_level = 0;
    float m_lastIntensity = 0;
    float m_levelSpeed = 0;
    float m_decayTime = DECAY_TIME;
    float m_intensity = 0;
    float m_intensityTarget = 0;
    float m_intensitySpeed = 0;
};

// One step of a critically damped spring of value x and speed v toward goal
// over smoothing time T, for t seconds.
void WvSpringStep(float* x, float* v, float goal, float smoothTime, float t);

class CWvContext {
public:
    enum RendererType : uint32_t { RENDERER_CINEMA = 0, RENDERER_VARA = 1, RENDERER_NONE = 2 };

    CWvContext();
    ~CWvContext();
    CWvContext(const CWvContext&) = delete;
    CWvContext& operator=(const CWvContext&) = delete;

    void AddScreenTint(uint32_t amount) { m_tint.Add(amount); }
    void Advance(float seconds, float unscaledSeconds);
    void DisableWorldRender() { ++m_disableWorldRender; }
    void EnableWorldRender();
    bool GetRenderCamera(uint32_t eye, WvCameraPose* pose);
    void GetDepthRange(float* zNear, float* zFar);
    GrScene* GetScene() const { return m_scene; }
    bool HasRenderer() const { return m_renderer != nullptr; }
    bool IsCameraAvailable() const;
    // The camera's shake and spring operations (IWvCameraLink), for the
    // client's effects; nothing while no camera is available.
    void ShakeCamera(uint32_t method, float p1, float p2, float p3, float p4);
    void SpringCamera(float magnitude, const float direction[2], float stiffness, float damping);
    static bool IsScreenPointVisible(const Coord2f& point, float distance);
    bool IsWorldPointVisible(const Coord3f& point);
    void RegisterNotify(IWorldViewNotify* listener);
    void UnregisterNotify(IWorldViewNotify* listener);
    const TArray<IWorldViewNotify*>& GetNotifier() const { return m_notifier; }
    void PrepareVaraRenderer(const Coord3f& point, float heading, bool modelFlag, bool keepStream);
    void Render(float time, uint32_t eye);
    void SetViewport(const float rect[4]);
    void SetScene(GrScene* scene);
    void SelectCinemaRenderer();
    void InstallVaraRenderer();
    void ReleaseRenderer();
    void GetWorldRay(const Coord2f& screen, Coord3f* origin, Coord3f* direction);
    void GetScreenPoint(const Coord3f& world, Coord2f* screen, float* distance);

    // The view context's notice of a view change, for the tint.
    void OnViewChanged(uint32_t view);
    RendererType GetRendererType() const { return m_rendererType; }
    bool HasPreparedRenderer() const { return m_prepared != nullptr; }
    const CWvScreenTint& GetScreenTint() const { return m_tint; }
    bool IsWorldRenderDisabled() const { return m_disableWorldRender != 0; }

private:
    void DestroyPrepared();
    void DestroyRenderer();

    RendererType m_rendererType = RENDERER_NONE;
    GrScene* m_scene = nullptr;
    uint32_t m_disableWorldRender = 0;
    CWvVaraRenderer* m_prepared = nullptr;
    IWvRenderer* m_renderer = nullptr;
    float m_viewport[4] = {-1, -1, 1, 1};
    TArray<IWorldViewNotify*> m_notifier;
    CWvScreenTint m_tint;
};

void WorldViewCreate();
void WorldViewDestroy();
// The context; asserts that it exists.
CWvContext* WorldView();
inline CWvContext* WorldViewContextGet() { return WorldView(); }
bool WorldViewExists();
// The context or null, without the assertion.
CWvContext* WorldViewPeek();

// The game's depth range at a field of view (radians): far is the map's far
// distance, near a fixed fraction of it that shrinks as the view widens,
// kept within 0..25.
void GetVaraDepthRange(float* zNear, float* zFar, float fov);
