#pragma once
// The game side of the dynamic camera: the one manager of the client, the
// agent subject through which cameras see the controlled agent and the
// world camera's input, and the cameras built from their content records
// (type 148) with their states, conditions, behaviours, modifiers and
// finalisers. The world camera is its only client (ICameraDynamic): it
// initialises the adapter with the controlled agent view, feeds it input
// and, while a dynamic camera is active, takes the adapter's pose instead
// of its own. Rule effects activate and remove cameras by content id.
//
// Camera records come from the archive: one that breaks the invariants of
// camera content (reversed pitch limits, parameters past the list, states
// of another camera, unordered stat ranges, unknown kinds) is refused with
// a log line, and no camera is made.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/DynamicCamera/DCCameraManager.h"
#include "Vara/WorldView/Camera/WvCameraManager.h"

// What the subject reaches beyond the agent view: the character's stats,
// its facing, and the view context's gameplay notice.
class IDCSubjectHost {
public:
    // False without a character.
    virtual bool GetStat(uint32_t stat, float* current, float* min, float* max) = 0;
    virtual void SetFacing(const Coord3f& direction) = 0;
    virtual void NotifyGameplay(uint32_t value) = 0;

protected:
    ~IDCSubjectHost() = default;
};

// The camera preferences the thirteen parameters start from.
struct DCPreferences {
    float fov = 45, fovMin = 25, fovMax = 70;
    float distance = 400, distanceMin = 100, distanceMax = 600;
    float rotationSpeed = 100, rotationSpeedMin = 50, rotationSpeedMax = 200;  // percent
    float shift = 0, shiftMin = 0, shiftMax = 0;
    float shiftVertical = 50;
};

class DCAgentSubject final : public IDCSubject {
public:
    void SetViewpoint(ICameraAgent* viewpoint) { m_viewpoint = viewpoint; }
    void SetHost(IDCSubjectHost* host) { m_host = host; }
    void AddInput(float yaw, float pitch) { m_accumulated.x += yaw, m_accumulated.y += pitch; }
    void AddZoom(int32_t steps) { m_zoomAccumulated += steps; }
    void SetButtons(uint32_t mask) { m_buttonA = mask & 1u, m_buttonB = (mask >> 2) & 1u; }

    void Refresh(uint32_t elapsedMs) override;
    void ClearInput() override;
    void Publish(const DCCameraData& result) override;
    void AddListener(IDCListener* listener) override { m_listeners.Add(listener); }
    void RemoveListener(IDCListener* listener) override;
    Coord3f GetPivot() const override { return m_pivot; }
    Coord3f GetFacing() const override { return m_facing; }
    Quaternion GetFacingRotation() const override { return m_facingRotation; }
    Coord3f GetModelPosition() const override { return m_modelPosition; }
    Quaternion GetModelOrientation() const override { return m_modelOrientation; }
    Coord2f GetInputDelta() const override { return m_delta; }
    int32_t GetZoomSteps() const override { return m_zoom; }
    uint32_t GetButtonA() const override { return m_buttonA; }
    uint32_t GetButtonB() const override { return m_buttonB; }
    void NotifyFreeLookBegin() override;
    void NotifyFreeLookEnd() override;
    void FaceDirection(const Coord3f& direction) override;
    bool GetStat(uint32_t stat, float* current, float* min, float* max) const override;

private:
    ICameraAgent* m_viewpoint = nullptr;
    IDCSubjectHost* m_host = nullptr;
    Coord3f m_pivot = {0, 0, 0};
    Coord3f m_facing = {1, 0, 0};
    Quaternion m_facingRotation = {0, 0, 0, 1};
    Coord3f m_modelPosition = {0, 0, 0};
    Quaternion m_modelOrientation = {0, 0, 0, 1};
    Coord2f m_delta = {0, 0}, m_accumulated = {0, 0};
    int32_t m_zoom = 0, m_zoomAccumulated = 0;
    uint32_t m_buttonA = 0, m_buttonB = 0;
    TArray<IDCListener*> m_listeners{64};
};

class DynamicCameraManagerAdapter final : public ICameraDynamic {
public:
    static constexpr uint32_t NO_HANDLE = 0xFFFFFFFF;

    DynamicCameraManagerAdapter() = default;
    ~DynamicCameraManagerAdapter();
    DynamicCameraManagerAdapter(const DynamicCameraManagerAdapter&) = delete;
    DynamicCameraManagerAdapter& operator=(const DynamicCameraManagerAdapter&) = delete;

    void Update(uint32_t elapsedMs) override;
    void GetOutput(Coord3f* eye, Coord3f* up, Coord3f* target, float* fov) override;
    void Initialize(ICameraAgent* viewpoint) override;
    void AddInputDelta(float dx, float dy) override { m_subject.AddInput(dx, dy); }
    void SetButtons(uint32_t mask) override { m_subject.SetButtons(mask); }
    // The world camera hands wheel clicks; whole steps reach the cameras.
    void AddZoomSteps(float clicks) override { AddZoomSteps(static_cast<int32_t>(clicks)); }
    void AddZoomSteps(int32_t steps) { m_subject.AddZoom(steps); }
    bool HasActiveCamera() override;
    // The handle, or NO_HANDLE when the id already runs at that priority or
    // its record is missing or refused.
    uint32_t ActivateCamera(uint32_t cameraId, uint32_t activationMs, int priority);
    void RemoveCamera(uint32_t cameraId);
    void RemoveCameraByHandle(uint32_t handle);
    void RemoveAllCameras();
    // The world view ends: its cameras go and the viewpoint is forgotten.
    void End() {
        RemoveAllCameras();
        m_subject.SetViewpoint(nullptr);
    }

    void SetHost(IDCSubjectHost* host) { m_subject.SetHost(host); }
    void SetPreferences(const DCPreferences& preferences) { m_preferences = preferences; }
    bool IsInitialized() const { return m_initialized; }
    DCCameraManager& Manager() { return m_manager; }
    DCAgentSubject& Subject() { return m_subject; }
    unsigned CameraCount() const { return m_activeCameras.Count(); }

private:
    DCCamera* BuildCamera(uint32_t cameraId);

    DCCameraManager m_manager;
    DCAgentSubject m_subject;
    DCPreferences m_preferences;
    bool m_initialized = false;
    TDictionary<uint32_t, uint32_t> m_activeCameras;        // handle -> camera id
    TDictionary<uint32_t, uint32_t> m_cameraReverseLookup;  // camera id -> handle
};

// The client's one adapter.
DynamicCameraManagerAdapter* DynamicCameraAdapter();
// Destroys a camera and everything it owns (behaviours, finalisers,
// modifiers, conditions); pending listeners are dropped first.
void DynamicCameraDestroy(DCCamera* camera);
