#pragma once
// The world camera of a play: the world camera manager with its settings
// and tweaker over a host that names the controlled character as the
// camera's viewpoint, advanced once a frame, so that the camera follows the
// character the player walks. The world view's game renderer draws with it
// through the camera link. It goes before the map does: its probes' shapes
// are the map's collision scene's.

class CMainPlayCamera {
public:
    CMainPlayCamera();
    ~CMainPlayCamera();
    CMainPlayCamera(const CMainPlayCamera&) = delete;
    CMainPlayCamera& operator=(const CMainPlayCamera&) = delete;

    // One frame of the camera (game and real seconds alike).
    void Step(float seconds);
    // Where the camera is turning to (its yaw target, radians).
    float Yaw() const;

private:
    class CHost;
    class CViewpoint;
    CHost* m_host;
    CViewpoint* m_viewpoint;
};
