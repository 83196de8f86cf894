#pragma once
// The two world renderers: the cinema renderer of the login and character
// screens, whose camera and passes are the cinema context's, and the game
// renderer of play, which draws through the world camera (or a playing
// cinematic), keeps the view-projection matrix for picking and projection,
// checks the camera's frustum and offsets the eyes of a stereoscopic pair.
// Both run on the client context thread.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Vara/WorldView/WvCameraLink.h"

class GrScene;
struct GrCamera;

// Eye choice: the ordinary camera, or the first or second eye of a pair.
enum EWvEye : uint32_t { WV_EYE_CENTER = 0, WV_EYE_FIRST = 1, WV_EYE_SECOND = 2 };

class IWvRenderer {
public:
    virtual ~IWvRenderer() = default;
    virtual void Advance(float seconds, float unscaledSeconds) = 0;
    virtual void GetDepthRange(float* zNear, float* zFar) = 0;
    virtual float GetZNear() = 0;
    virtual bool GetCamera(uint32_t eye, WvCameraPose* pose) = 0;
    virtual bool IsCameraAvailable() = 0;
    virtual void Render(float time, uint32_t eye, bool worldDisabled, GrScene* scene) = 0;
    virtual void SetViewport(const float rect[4]) = 0;
    virtual void GetWorldRay(const Coord2f& screen, Coord3f* origin, Coord3f* direction) = 0;
    virtual void GetScreenPoint(const Coord3f& world, Coord2f* screen, float* distance) = 0;
};

class CWvCinemaRenderer final : public IWvRenderer {
public:
    static constexpr float FAR_DISTANCE = 60000.0f;
    void Advance(float, float) override {}
    void GetDepthRange(float* zNear, float* zFar) override;
    float GetZNear() override;
    bool GetCamera(uint32_t eye, WvCameraPose* pose) override;
    bool IsCameraAvailable() override { return false; }
    void Render(float time, uint32_t eye, bool worldDisabled, GrScene* scene) override;
    void SetViewport(const float[4]) override {}
    void GetWorldRay(const Coord2f& screen, Coord3f* origin, Coord3f* direction) override;
    void GetScreenPoint(const Coord3f& world, Coord2f* screen, float* distance) override;
};

class CWvVaraRenderer final : public IWvRenderer {
public:
    CWvVaraRenderer();
    ~CWvVaraRenderer() override;
    CWvVaraRenderer(const CWvVaraRenderer&) = delete;
    CWvVaraRenderer& operator=(const CWvVaraRenderer&) = delete;

    void Advance(float seconds, float unscaledSeconds) override;
    void GetDepthRange(float* zNear, float* zFar) override;
    float GetZNear() override { return m_zNear; }
    bool GetCamera(uint32_t eye, WvCameraPose* pose) override;
    bool IsCameraAvailable() override { return true; }
    void Render(float time, uint32_t eye, bool worldDisabled, GrScene* scene) override;
    void SetViewport(const float rect[4]) override;
    void GetWorldRay(const Coord2f& screen, Coord3f* origin, Coord3f* direction) override;
    void GetScreenPoint(const Coord3f& world, Coord2f* screen, float* distance) override;

    void PrepareArrival(const Coord3f& point, float heading, bool modelFlag, bool keepStream);
    // The camera of an eye; true when a cinematic camera answered.
    bool GetEyeCamera(uint32_t eye, WvCameraPose* pose);
    // The view and projection of an eye, at the aspect of the bound render
    // target (Render's), or at the one given.
    void SetupViewTransforms(uint32_t eye, float aspect = 0);
    void UpdateMatrices();

private:
    float m_inverseViewProjection[16];
    bool m_dirty = true;
    float m_viewProjection[16];
    float m_viewport[4] = {-1, -1, 1, 1};
    // What the matrices were made for.
    WvCameraPose m_matrixPose{};
    float m_matrixViewport[4] = {};
    int32_t m_matrixDeviceSize[2] = {};
    GrCamera* m_camera;
    float m_zNear = 1.0f;
};
