#pragma once
// The dynamic camera manager: cameras registered under priorities (the
// lowest number is the highest priority), at most one activated camera and
// at most one blending out, and the blend of the two into one pose and one
// set of parameters, from which the eye, target, up and field of view come.
//
// The manager does not own the cameras: RemoveCamera hands them back.
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/DynamicCamera/DCCamera.h"
#include "Vara/DynamicCamera/DCCameraData.h"

class DCCameraManager {
public:
    static constexpr uint32_t FLAGS_INITIALIZED = 1u << 0;

    DCCameraManager() = default;
    ~DCCameraManager();
    DCCameraManager(const DCCameraManager&) = delete;
    DCCameraManager& operator=(const DCCameraManager&) = delete;

    void Init(const Coord3f& worldForward, const Coord3f& worldUp, const Coord3f& pivot,
              const Quaternion& orientation, const float pitchLimits[2], float distance,
              const TArray<DCCameraParameter>& parameters, uint32_t orientationMode);
    bool IsInitialized() const { return (m_flags & FLAGS_INITIALIZED) != 0; }
    void Update(uint32_t elapsedMs);
    uint32_t AddCamera(DCCamera* camera, uint32_t activationTime, int priority);
    // The camera (in any activation state) or null for an unknown handle.
    DCCamera* RemoveCamera(uint32_t handle);
    // -1 for an unknown handle.
    int GetPriority(uint32_t handle) const;
    bool HasActiveCamera() const;
    void GetOutput(Coord3f* eye, Coord3f* up, Coord3f* target, float* fov) const;
    void SetCurrentPose(const Coord3f& pivot, const Quaternion& orientation);

    DCCameraData& Data() { return m_data; }
    const DCCameraData& Data() const { return m_data; }
    unsigned CameraCount() const { return m_handles.Count(); }

private:
    struct Entry {
        uint32_t handle;
        DCCamera* camera;
        uint32_t activationTime;
    };
    TArray<Entry>* Node(int priority);

    DCCameraData m_data;
    TDictionary<uint32_t, int> m_handles;
    TDictionary<int, TArray<Entry>> m_nodes;
    TArray<int> m_priorities;
    Coord3f m_worldUp = {0, 0, -1}, m_worldForward = {1, 0, 0}, m_worldRight = {0, 1, 0};
    uint32_t m_flags = 0;
    uint32_t m_nextHandle = 0;
};
