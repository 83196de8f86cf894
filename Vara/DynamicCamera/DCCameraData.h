#pragma once
// The dynamic camera's pose and parameter record, the interfaces its
// cameras call (subject, behaviours, conditions, state modifiers,
// finalisers) and the direction helpers the blend and the behaviours share.
//
// "Base" values are what behaviours write and what blending produces;
// "current" values are what the eye is computed from. Finalize takes the
// current values from the base ones unless a behaviour set them this update.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"

// Camera parameters: field of view (degrees), distance, pitch scale, eye
// offsets right and up, target offsets right and up, then the extended
// parameters of the behaviours.
enum : unsigned {
    CAMERA_PARAMETER_FOV = 0,
    CAMERA_PARAMETER_DISTANCE = 1,
    CAMERA_PARAMETER_PITCH_SCALE = 2,
    CAMERA_PARAMETER_EYE_RIGHT = 3,
    CAMERA_PARAMETER_EYE_UP = 4,
    CAMERA_PARAMETER_TARGET_RIGHT = 5,
    CAMERA_PARAMETER_TARGET_UP = 6,
    CAMERA_PARAMETER_EX = 7,
    CAMERA_PARAMETERS = 13,
};

constexpr float DC_DEGREES = 0.017453292f;

// The vector turned by the unit quaternion.
Coord3f DCRotate(const Coord3f& v, const Quaternion& q);
Quaternion DCNormalize(const Quaternion& q);
// The angle from a to b about the axis, both projected onto the plane
// perpendicular to it; 0 when either projection is degenerate.
float DCSignedAngle(const Coord3f& a, const Coord3f& b, const Coord3f& axis);
// The rotation whose forward is the direction, rolled to the up vector.
Quaternion DCLookRotation(const Coord3f& forward, const Coord3f& up);
// The look rotation of the direction turned from `from` toward `to` by the
// fraction lerp (0 to 1) of the angle between them.
Quaternion DCDirectionInterpolation(const Coord3f& from, const Coord3f& to, float lerp, const Coord3f& up);
// acos of the value clamped to [-1, 1].
float DCAcos(float value);

struct DCCameraContribution {
    float value, min, max, weight;
};

class DCCameraParameter {
public:
    static constexpr uint32_t FLAG_CONTRIBUTIONS = 1u << 0;
    static constexpr uint32_t FLAG_SET = 1u << 1;

    void InitRange(float min, float max, float value);
    void SetDefaultMin(float v) { m_default[0] = v; }
    void SetDefaultMax(float v) { m_default[1] = v; }
    void SetDefaultValue(float v);
    float GetValue() const { return m_current[2]; }
    void SetValue(float v, float velocity);
    void AddContribution(float value, float min, float max, float weight);
    void AddOffset(float x) { m_offsetAccumulator += x; }
    void ScaleMultiplier(float x) { m_multiplierAccumulator *= x; }
    float GetEffectiveValue() const;
    float GetBlendedValue() const;
    // This update's (min, max, value): the weighted means of the
    // contributions, else the default triple.
    void GetRange(float* min, float* max, float* value) const;
    // The next update starts from this one's blend (manager and camera reset).
    void Reset();
    // Current triple from the range unless set explicitly this update.
    void Finalize();

    float InitialMin() const { return m_initial[0]; }
    float InitialMax() const { return m_initial[1]; }
    float InitialValue() const { return m_initial[2]; }
    float DefaultMin() const { return m_default[0]; }
    float DefaultMax() const { return m_default[1]; }
    float DefaultValue() const { return m_default[2]; }
    float CurrentMin() const { return m_current[0]; }
    float CurrentMax() const { return m_current[1]; }
    float Multiplier() const { return m_multiplier; }
    float Offset() const { return m_offset; }
    float& Velocity() { return m_velocity; }
    uint32_t Flags() const { return m_flags; }
    const TArray<DCCameraContribution>& Contributions() const { return m_contributions; }

private:
    // (min, max, value) in each role.
    float m_initial[3] = {}, m_default[3] = {}, m_current[3] = {};
    TArray<DCCameraContribution> m_contributions{16};
    float m_multiplierAccumulator = 1.0f, m_multiplier = 1.0f;
    float m_offset = 0, m_offsetAccumulator = 0;
    float m_velocity = 0;
    uint32_t m_flags = 0;
};

struct DCPendingTransform {
    Coord3f pivot;
    Quaternion orientation;
    float distance;
    float pitchLimits[2];
    Coord3f up;
    float weight;
};

class DCCameraData {
public:
    static constexpr uint8_t FLAG_PENDING = 1u << 0;
    static constexpr uint8_t FLAG_ORIENTATION_SET = 1u << 2;
    static constexpr uint8_t FLAG_DISTANCE_SET = 1u << 3;

    void Init(const Coord3f& pivot, const Quaternion& orientation, const float pitchLimits[2], float distance,
              const Coord3f& worldUp, const Coord3f& worldForward, const Coord3f& worldRight,
              const TArray<DCCameraParameter>& parameters, uint32_t orientationMode);

    TArray<DCCameraParameter>& GetParameters() { return m_parameters; }
    const TArray<DCCameraParameter>& GetParameters() const { return m_parameters; }
    float GetDistance() const { return m_distance; }
    float GetBaseDistance() const { return m_baseDistance; }
    const float* GetPitchLimits() const { return m_pitchLimits; }
    const float* GetBasePitchLimits() const { return m_basePitchLimits; }
    const Quaternion& GetOrientation() const { return m_orientation; }
    const Quaternion& GetBaseOrientation() const { return m_baseOrientation; }
    const Coord3f& GetPivot() const { return m_pivot; }
    const Coord3f& GetBasePivot() const { return m_basePivot; }
    const Coord3f& GetUp() const { return m_up; }
    const Coord3f& WorldUp() const { return m_worldUp; }
    const Coord3f& WorldForward() const { return m_worldForward; }
    const Coord3f& WorldRight() const { return m_worldRight; }
    float& YawVelocity() { return m_yawVelocity; }
    float& PitchVelocity() { return m_pitchVelocity; }
    float& DistanceVelocity() { return m_distanceVelocity; }
    uint8_t Flags() const { return m_flags; }
    uint32_t GetOrientationMode() const { return m_orientationMode; }
    void SetOrientationMode(uint32_t mode) { m_orientationMode = mode; }

    void SetDistance(float distance, float velocity);
    void SetOrientation(const Quaternion& q, float yawVelocity, float pitchVelocity);
    void SetBaseDistance(float d) { m_baseDistance = d; }
    void SetBaseOrientation(const Quaternion& q) { m_baseOrientation = q; }
    void SetBasePivot(const Coord3f& p) { m_basePivot = p; }
    void SetBasePitchLimits(float first, float second) { m_basePitchLimits[0] = first, m_basePitchLimits[1] = second; }
    void SetCurrentPose(const Coord3f& pivot, const Quaternion& orientation) {
        m_pivot = pivot;
        m_orientation = orientation;
    }

    // Every parameter starts the update from the previous blend.
    void Reset();
    // Blending: the transforms that cameras pushed this update.
    void PushTransform(const DCCameraData& camera, float weight);
    void ApplyPendingTransforms();
    unsigned PendingTransforms() const { return m_numPendingTransforms; }
    void Finalize();

private:
    Coord3f m_worldUp = {0, 0, -1}, m_worldForward = {1, 0, 0}, m_worldRight = {0, 1, 0};
    Coord3f m_up = {0, 0, -1};
    Coord3f m_pivot = {}, m_basePivot = {};
    Quaternion m_orientation = {0, 0, 0, 1}, m_baseOrientation = {0, 0, 0, 1};
    float m_pitchLimits[2] = {}, m_basePitchLimits[2] = {};
    float m_yawVelocity = 0, m_pitchVelocity = 0;
    float m_distance = 0, m_baseDistance = 0;
    float m_distanceVelocity = 0;
    TArray<DCCameraParameter> m_parameters;
    DCPendingTransform m_pendingTransforms[2] = {};
    unsigned m_numPendingTransforms = 0;
    uint8_t m_flags = 0;
    uint32_t m_orientationMode = 0;
};

// What cameras see of the agent they follow and of the world camera's input.
class IDCListener;
class IDCSubject {
public:
    virtual void Refresh(uint32_t elapsedMs) = 0;
    virtual void ClearInput() = 0;
    virtual void Publish(const DCCameraData& result) = 0;
    // One-shot: listeners are dropped at the next Publish.
    virtual void AddListener(IDCListener* listener) = 0;
    virtual Coord3f GetPivot() const = 0;
    virtual Coord3f GetFacing() const = 0;
    virtual Quaternion GetFacingRotation() const = 0;
    virtual Coord3f GetModelPosition() const = 0;
    virtual Quaternion GetModelOrientation() const = 0;
    virtual Coord2f GetInputDelta() const = 0;
    virtual int32_t GetZoomSteps() const = 0;
    virtual uint32_t GetButtonA() const = 0;
    virtual uint32_t GetButtonB() const = 0;
    virtual void NotifyFreeLookBegin() = 0;
    virtual void NotifyFreeLookEnd() = 0;
    virtual void FaceDirection(const Coord3f& direction) = 0;
    // A stat of the followed character: false without a character.
    virtual bool GetStat(uint32_t stat, float* current, float* min, float* max) const = 0;
    // A listener goes away before the next Publish.
    virtual void RemoveListener(IDCListener* listener) = 0;

protected:
    ~IDCSubject() = default;
};

class IDCListener {
public:
    virtual void Notify(const DCCameraData& result, IDCSubject* subject) = 0;

protected:
    ~IDCListener() = default;
};

class IDCBehavior {
public:
    virtual ~IDCBehavior() = default;
    virtual void OnActivate(DCCameraData* data, IDCSubject* subject) { (void)data, (void)subject; }
    virtual void OnDeactivate(DCCameraData* data, IDCSubject* subject) { (void)data, (void)subject; }
    virtual void Update(uint32_t elapsedMs, IDCSubject* subject, DCCameraData* data) = 0;
};

class IDCCondition {
public:
    virtual ~IDCCondition() = default;
    virtual bool Evaluate(uint32_t elapsedMs, IDCSubject* subject, DCCameraData* data) = 0;
};

class IDCStateModifier {
public:
    virtual ~IDCStateModifier() = default;
    virtual bool AppliesToState(int index) const = 0;
    virtual bool AppliesToAllStates() const = 0;
    virtual void Skip() = 0;
    virtual void Apply(uint32_t elapsedMs, DCCameraData* data) = 0;
};

class IDCFinalizer {
public:
    virtual ~IDCFinalizer() = default;
    virtual void Apply(DCCameraData* result) = 0;
};
