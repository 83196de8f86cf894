#pragma once
// The point of view of a sequence: its camera manager turns the camera
// contents into one pose a frame (position, orientation, field of view),
// and the camera kinds (camera, camera cut, camera target).

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/List.h"
#include "Engine/Cinema/CinSceneContent.h"

namespace Cinema {

// Axes of (yaw, pitch, roll) in radians: forward (1, 0, 0), right (0, 1, 0)
// and up (0, 0, -1) turned by yaw about up, then by -pitch about the new
// right, then by -roll about the new forward. Any out may be null.
void AnglesToAxes(float yaw, float pitch, float roll, Coord3f* forward, Coord3f* up, Coord3f* right);
// Yaw and pitch of the direction from one point to another.
void DirectionToAngles(const Coord3f& from, const Coord3f& to, float* yaw, float* pitch);

class CCameraMgr {
public:
    CCameraMgr();
    ~CCameraMgr();
    CCameraMgr(const CCameraMgr&) = delete;
    CCameraMgr& operator=(const CCameraMgr&) = delete;

    // Recomputes the pose; false without a camera.
    bool Update();
    // False without a camera; any out may be null.
    bool GetLookAt(Coord3f* position, Coord3f* target, Coord3f* up, float* fov);
    bool GetAngles(Coord3f* position, float* yaw, float* pitch, float* roll, float* fov);
    void SelectCamera(uint64_t name);
    void AddCamera(CContent* content);
    void RemoveCamera(CContent* content);
    void RemoveTarget(CContent* content);

    CContent* GetCurrent() const { return m_current; }
    bool HasCamera() const { return !m_cameras.IsEmpty(); }

private:
    CContent* m_current = nullptr;
    TList<CContent> m_cameras;
    uint32_t m_targetCount = 0;
    Coord3f m_position = {0, 0, 0};
    Coord3f m_target = {0, 0, 0};
    Coord3f m_up = {0, 0, -1};
    float m_yaw = 0, m_pitch = 0, m_roll = 0;
    float m_fov = 1.3f;
    bool m_valid = false;
};

// The default factories of kinds 2, 3 and 4.
CContent* CameraCreate(CSequence* sequence, const CinTrackGroupData* data);
CContent* CameraCutCreate(CSequence* sequence, const CinTrackGroupData* data);
CContent* CameraTargetCreate(CSequence* sequence, const CinTrackGroupData* data);

}  // namespace Cinema
