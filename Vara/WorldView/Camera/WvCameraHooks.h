#pragma once
// What the world camera reads from the rest of the client, as the least
// interfaces it needs: the agent views it follows, the collision scene it
// probes, and the host (interface options, input, display and map) that the
// world view context answers for. Every host operation has a neutral
// default, so that a camera runs before the parts behind it exist.
//
// World coordinates: z points down (up is -z); angles are radians.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"

class ICameraAgent;

// Hears that an agent view goes away.
class ICameraAgentListener {
public:
    virtual void OnCameraAgentDestroyed(ICameraAgent* agent) = 0;

protected:
    ~ICameraAgentListener() = default;
};

// An agent view as the camera sees it.
class ICameraAgent {
public:
    virtual Coord3f GetPosition() const = 0;
    virtual float GetHeight() const = 0;
    virtual float GetRadius() const = 0;
    // The unit facing in the horizontal plane.
    virtual Coord3f GetFacing() const = 0;
    // The position with its section relative to a moving platform.
    virtual bool IsOnMovingSection() const { return false; }
    // Characters: race and sex indices and the size factor.
    virtual bool IsCharacter() const { return false; }
    virtual uint32_t GetRace() const { return 0; }
    virtual uint32_t GetSex() const { return 0; }
    virtual float GetSizeFactor() const { return 1.0f; }
    // An active transformation: its scale and whether it names a model (and
    // that model's height, 0 without one).
    virtual bool GetTransformation(float* scale, bool* namesModel, float* modelHeight) const {
        (void)scale, (void)namesModel, (void)modelHeight;
        return false;
    }
    // Movement: the mode, the surface point of mode 1, the launch time
    // (ms) with the vertical speed, the velocity and the movement facing.
    virtual uint32_t GetMovementMode() const { return 0; }
    virtual bool GetSurfacePoint(Coord3f* out) const {
        (void)out;
        return false;
    }
    virtual bool GetLaunch(uint32_t* timeMs, float* verticalSpeed) const {
        (void)timeMs, (void)verticalSpeed;
        return false;
    }
    virtual Coord3f GetVelocity() const { return {0, 0, 0}; }
    virtual Coord3f GetMovementFacing() const { return GetFacing(); }
    // The model: present, its opacity, its named points.
    virtual bool HasModel() const { return false; }
    virtual void SetModelAlpha(float alpha) { (void)alpha; }
    virtual bool GetModelPoint(uint64_t token, Coord3f* out) const {
        (void)token, (void)out;
        return false;
    }
    virtual bool GetModelPosition(Coord3f* out) const {
        (void)out;
        return false;
    }
    // The turret the character owns, and a turret's camera point.
    virtual ICameraAgent* GetOwnedTurret() const { return nullptr; }
    virtual bool GetTurretCameraPoint(Coord3f* out) const {
        (void)out;
        return false;
    }
    virtual void AddCameraListener(ICameraAgentListener* listener) { (void)listener; }
    virtual void RemoveCameraListener(ICameraAgentListener* listener) { (void)listener; }

protected:
    ~ICameraAgent() = default;
};

// One hit of a shape cast, in game units, in cast order.
struct CameraHit {
    uint32_t layer;
    float fraction;
    Coord3f position;
    Coord3f normal;
    // A gadget that lets the camera pass through it.
    bool cameraPasses;
};

// The static world of the camera's probes.
constexpr uint32_t CAMERA_COLLISION_MASK = 0x7830;
constexpr uint32_t CAMERA_MOVE_RAY_MASK = 0x3830;

class ICameraCollision {
public:
    // A sphere shape of the collision scene; released with ReleaseSphere.
    virtual void* CreateSphere(float radius) = 0;
    virtual void ReleaseSphere(void* shape) = 0;
    // Every hit of the sphere swept between the points, appended in order
    // of distance.
    virtual void CastSphere(void* shape, const Coord3f& from, const Coord3f& to, TArray<CameraHit>* hits) = 0;
    // The first hit of a ray on the mask's layers.
    virtual bool CastRay(const Coord3f& from, const Coord3f& to, uint32_t mask, Coord3f* hit) = 0;

protected:
    ~ICameraCollision() = default;
};

// Interface options of the camera (the interface context's values).
enum CameraOption : unsigned {
    CAMERA_OPTION_COLLISION,          // 0 off, else the probe fan's vote
    CAMERA_OPTION_ZOOM_FIRST_PERSON,  // wheel zoom enters first person
    CAMERA_OPTION_ZOOM_SPEED,         // 0..6
    CAMERA_OPTION_FOV_DEGREES,
    CAMERA_OPTION_MOUSE_SENSITIVITY,  // percent
    CAMERA_OPTION_CHARACTER_SIZE,     // look-at height follows the character's size
    CAMERA_OPTION_HEIGHT,
    CAMERA_OPTION_ZOOM_LIFT,
    CAMERA_OPTION_SHOULDER,
    CAMERA_OPTIONS,
};

// Interface flags the camera reads.
constexpr unsigned CAMERA_UI_FLAG_SHAKE = 4;
constexpr unsigned CAMERA_UI_FLAG_INVERT_MOUSE = 15;
// The command-line flag that holds the debug field-of-view zoom on and
// keeps content overrides away.
constexpr unsigned CAMERA_COMMAND_LINE_FOV = 49;
// The account's server configuration flag that forbids first person.
constexpr unsigned CAMERA_SERVER_NO_FIRST_PERSON = 31;

class ICameraHost {
public:
    virtual bool GetCommandLineFlag(unsigned flag) {
        (void)flag;
        return false;
    }
    virtual bool GetServerFlag(unsigned flag) {
        (void)flag;
        return false;
    }
    virtual bool GetUiFlag(unsigned flag) { return flag == CAMERA_UI_FLAG_SHAKE; }
    virtual float GetOption(CameraOption option);
    virtual float GetSavedZoomDistance() { return m_savedZoom; }
    virtual void SaveZoomDistance(float distance) { m_savedZoom = distance; }
    virtual bool GetDevFlag(unsigned flag) {
        (void)flag;
        return false;
    }
    // The right stick (x, y), each -1..1.
    virtual Coord2f GetRightStick() { return {0, 0}; }
    virtual float GetDisplayAspect() { return 16.0f / 9.0f; }
    // The world renderer's near distance (1 without a renderer).
    virtual float GetNearDistance() { return 1.0f; }
    virtual bool IsDetachedView() { return false; }
    virtual void ToggleDetachedView() {}
    virtual void ToggleInterfaceShown() {}
    virtual ICameraAgent* GetControlledAgent() { return nullptr; }
    virtual ICameraAgent* GetLocalCharacter() { return GetControlledAgent(); }
    virtual float GetTerrainHeight(float x, float y) {
        (void)x, (void)y;
        return 1e30f;
    }
    virtual void SetFreeCamera(bool on) { (void)on; }
    virtual void SetViewport(float left, float top, float right, float bottom) {
        (void)left, (void)top, (void)right, (void)bottom;
    }
    virtual void OnCameraModeChanged(unsigned mode, const void* value) { (void)mode, (void)value; }
    virtual ICameraCollision* GetCollision() { return nullptr; }
    virtual uint32_t GetTimeMs() { return 0; }
    // Uniform in [0, 1).
    virtual float Random();

protected:
    ~ICameraHost() = default;

private:
    float m_savedZoom = 0;
    uint32_t m_random = 0x2545F491u;
};

// The host in force (a neutral one until the world view context sets its own).
ICameraHost* CameraHost();
void CameraSetHost(ICameraHost* host);
