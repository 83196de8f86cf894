#pragma once
// Character motion: keeps the drawn model of a character in step with its
// agent. Position and facing follow the agent smoothly with a speed limit,
// so that small server corrections glide and large ones snap; the component
// also keeps the movement direction and rotation, the glide lean, the
// vertical offset of the character's locale, the float offset and the
// movement mode that the animation state machine reads, and builds the model
// transform, never giving out one that is not valid.
//
// What it reads of the character, its agent and the view comes through
// IAvCharMotionHost, which the character view implements. Positions are
// section points; moving sections are the host's business (it hands world
// and section values that are already in one frame).

#include <cstdint>

#include "Core/Basics/MathTypes.h"

struct AvVec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
struct AvQuat {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};
struct AvSectionPoint {
    uint32_t section = 0;
    AvVec3 position;
};

// Movement modes of the agent (0-9); 1, 6 and 8 are the standing modes.
constexpr uint32_t AV_MOVEMENT_NONE = 10;
constexpr bool AvIsStandingMode(uint32_t mode) { return mode == 1 || mode == 6 || mode == 8; }

// The facing quaternion of a direction (yaw, and pitch for a vertical part)
// and the direction a quaternion faces (its turn of (1, 0, 0)).
AvQuat AvQuatFromDirection(const AvVec3& direction);
AvVec3 AvDirectionFromQuat(const AvQuat& rotation);
// The 2-D direction index of d relative to reference (0 forward, 1
// forward-left, 2 left, ... 4 backward, ... 6 right, 7 forward-right); -1
// for a zero d.
int AvQuantizeDirection2d(const AvVec3& d, const AvVec3& reference);

class IAvCharMotionHost {
public:
    // The character.
    virtual bool HasCharacter() const { return true; }
    virtual bool IsPlayer() const = 0;
    virtual uint32_t GetLocale() const = 0;  // 0 land, 1 under water, 2 (the third locale)
    virtual uint32_t GetProfileValue() const { return 0; }
    virtual uint32_t GetCharFlags() const { return 0; }  // 0x2000000 gliding, 0x40000000
    virtual bool HasFacingLock() const { return false; }
    // The float rate from the configuration; false when the record is missing.
    virtual bool GetFloatRate(float* rate) const = 0;
    virtual AvVec3 GetSpeciesModelOffset() const { return {}; }
    // The agent.
    virtual AvSectionPoint GetAgentPosition() const = 0;
    virtual AvVec3 GetAgentVelocity() const = 0;
    virtual AvVec3 GetAgentFacing() const = 0;
    virtual uint32_t GetAgentMedium() const = 0;  // 0 ground
    virtual uint32_t GetAgentMovementState() const = 0;
    virtual float GetAgentCurrentSpeed() const = 0;
    // The local player's wishes, for the controlled agent while the client
    // holds its layer 0; false for every other agent.
    virtual bool GetDesiredMovement(AvVec3* /*direction*/, AvVec3* /*facing*/) const { return false; }
    // The attached agent's position and facing, when attached.
    virtual bool GetAttachment(AvSectionPoint* /*position*/, AvVec3* /*facing*/) const { return false; }
    // The view's agent timer 3 (the delayed stop).
    virtual bool HasStopTimer() const = 0;
    virtual void AddStopTimer(uint32_t ms) = 0;
    virtual void RemoveStopTimer() = 0;
    // A sudden turn of the movement direction (index 2, 4 or 6).
    virtual void OnTurn(int index) = 0;
    // The client-error line of a transform that is not valid.
    virtual void ReportTransformError(const char16_t* line) { (void)line; }

protected:
    ~IAvCharMotionHost() = default;
};

constexpr uint32_t AV_STOP_DELAY_MS = 40;
constexpr uint32_t AV_STOP_DELAY_PROFILE_MS = 120;
constexpr uint32_t AV_PROFILE_SLOW_STOP = 0x40;
constexpr uint32_t AV_CHAR_FLAG_GLIDING = 0x2000000;
constexpr uint32_t AV_CHAR_FLAG_PLACED = 0x40000000;
constexpr float AV_FOLLOW_SPEED_FACTOR = 1.025f;
constexpr float AV_SNAP_SPEED = 2000.0f;
constexpr float AV_CATCH_UP_SECONDS = 0.5f;
// cos of 0.03 degrees: closer orientations snap.
constexpr float AV_FACING_SNAP_COS = 0.99999988f;

class CAvCharMotion {
public:
    explicit CAvCharMotion(IAvCharMotionHost* host) : m_host(host) {}

    void Init();
    void Reset();
    void Advance(float dt);
    // The model transform; the last valid one when this frame's is not valid.
    void GetTransform(Matrix43* out, const AvVec3& scale);

    void SetGliding(bool on);
    void StartFloating();
    void StopFloating();
    void StartCatchUp() { m_catchUpLeft = AV_CATCH_UP_SECONDS; }
    void SnapFacing();
    // Timer 3 fired: the delayed stop reaches the animations.
    void OnStopTimer() { m_movementMode = m_host->GetAgentMovementState(); }

    AvVec3 GetMovementDirection() const;
    AvVec3 GetFacingDirection() const;
    AvVec3 GetVelocity() const;

    uint32_t GetMovementMode() const { return m_movementMode; }
    const AvSectionPoint& GetModelPosition() const { return m_modelPosition; }
    const AvSectionPoint& GetMotionPosition() const { return m_groundPosition; }
    const AvVec3& GetFacing() const { return m_facing; }
    const AvQuat& GetFacingRotation() const { return m_facingRotation; }
    const AvVec3& GetMoveDirection() const { return m_moveDirection; }
    float GetLeanAngle() const { return m_leanAngle; }
    float GetVerticalOffset() const { return m_verticalOffset; }
    float GetFloatOffset() const { return m_floatOffset; }
    bool TransformErrorReported() const { return m_transformErrorReported; }

private:
    AvVec3 Flatten(AvVec3 d) const;
    float LocaleOffset();
    void UpdateMovementMode();
    void SmoothFacing(float dt);
    void UpdateMoveRotation(float dt, const AvVec3& d);
    void UpdatePosition(float dt);

    // The facing rotation of a direction, remembered for the last direction
    // asked: most characters keep their facing for many frames.
    AvQuat FacingTarget(const AvVec3& direction);

    IAvCharMotionHost* m_host;
    Matrix43 m_lastValid = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    // What the last valid transform was built from: the same inputs give it
    // again without the rotation's rebuild.
    struct TransformKey {
        AvVec3 facing;
        AvVec3 scale;
        AvVec3 position;
        float lean = 0.0f;
        bool leanEnabled = false;
        bool valid = false;
    } m_transformKey;
    AvVec3 m_targetDirection{2.0f, 0.0f, 0.0f};  // no unit direction: nothing remembered
    AvQuat m_targetRotation;
    AvQuat m_facingRotation;
    AvQuat m_moveRotation;
    AvVec3 m_facing{1.0f, 0.0f, 0.0f};
    AvVec3 m_moveDirection;
    float m_leanAngle = 0.0f;
    bool m_leanEnabled = false;
    AvVec3 m_lastMoveDirection;
    AvSectionPoint m_groundPosition;
    AvSectionPoint m_modelPosition;
    float m_catchUpLeft = 0.0f;
    uint32_t m_movementMode = AV_MOVEMENT_NONE;
    float m_offsetSmoothTime = 1.0f;
    float m_verticalOffset = 0.0f;
    float m_targetVerticalOffset = 0.0f;
    float m_verticalVelocity = 0.0f;
    float m_floatOffset = 0.0f;
    float m_floatRate = 0.0f;
    bool m_transformErrorReported = false;
    bool m_localeReported = false;
    bool m_floatReported = false;
};
