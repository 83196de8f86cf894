#pragma once
// A missile's flight between the game server's messages. The server says
// where a missile starts, what it flies at, how fast and in which of five
// ways; the motion turns that into points computed at fixed steps on the
// agent world's clock (its timers), and answers position and velocity for
// any moment in between, so that the missile's view can follow it every
// frame at the cost of one closed-form evaluation.
//
// Times are seconds as floats, or agent-world milliseconds. z points down:
// gravity increases z.

#include <bit>
#include <cmath>
#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Agent/AgPath.h"
#include "Engine/Agent/AgTimer.h"
#include "Vara/World/Missile/MslCliGeometry.h"

class IAgent;

namespace MissileClient {

enum : uint32_t {
    MISSILE_MOTION_ARC = 0,       // a ballistic arc under gravity
    MISSILE_MOTION_LINE = 1,      // straight on, 39 above the ground
    MISSILE_MOTION_DIRECT = 2,    // straight at the target in 3D
    MISSILE_MOTION_LINE_LOW = 3,  // straight on, 24 above the ground
    MISSILE_MOTION_ORBIT = 4,     // a circle 45 above the ground
    MISSILE_MOTION_NONE = 5,      // not launched
};

// Launch flags: re-aim at the target agent while more than a step of flight
// remains (an orbit at a point circles its owner); a direct missile ignores
// the height difference when it starts.
constexpr uint32_t MISSILE_FLAG_TRACK = 0x2;
constexpr uint32_t MISSILE_FLAG_LEVEL = 0x40;

// Gravity's gain in a 0.48 s step, and its drop in one.
constexpr float MISSILE_STEP_GAIN = 185.18399f;
constexpr float MISSILE_STEP_DROP = 44.444157f;
constexpr uint32_t MISSILE_STEP_LONG_MS = 480;
constexpr uint32_t MISSILE_STEP_SHORT_MS = 120;
// An orbit starts this far above its centre; radii below the minimum are
// flown at it.
constexpr float MISSILE_ORBIT_RISE = 45.0f;
constexpr float MISSILE_ORBIT_MIN_RADIUS = 1.0f;
// The longest timer delay a motion sets.
constexpr uint32_t MISSILE_MAX_DELAY_MS = 0x7FFFFFFFu;

// What the motion tells the missile that owns it.
class IMissileMotionOwner {
public:
    virtual void OnMotionStep() = 0;
    virtual void OnMotionArrival() = 0;

protected:
    ~IMissileMotionOwner() = default;
};

class CMissileMotion final : public CAgentTimerSet {
public:
    enum : uint32_t { TIMER_STEP = 0, TIMER_ARRIVAL = 1 };

    CMissileMotion(const SectionPoint& creation, uint32_t motionByte, uint32_t ownerAgentId);
    ~CMissileMotion() override;
    CMissileMotion(const CMissileMotion&) = delete;
    CMissileMotion& operator=(const CMissileMotion&) = delete;

    void SetOwner(IMissileMotionOwner* owner) { m_owner = owner; }

    // Both refuse (false, the motion as it was) a kind outside 0..4, a
    // speed that is not above 0 and within MISSILE_WORLD_LIMIT and a target
    // point past it; a radius that is not finite is taken as 0 (the
    // distance to the target), one past the limit as the limit. An agent that is not there
    // flies at the point where it stood, which the caller passes.
    bool LaunchAtPoint(uint32_t kind, const SectionPoint& point, float speed, uint32_t flags, uint32_t offsetMs,
                       float radius);
    bool LaunchAtAgent(uint32_t kind, uint32_t agentId, float speed, uint32_t flags, uint32_t offsetMs, float radius);
    void SetPoint(const SectionPoint& point);

    // t seconds after the last step; never past what floats hold (the
    // last step's point then, and no velocity).
    SectionPoint PositionAt(float t) const;
    Coord3f VelocityAt(float t) const;
    // The step timer's interval in ms.
    uint32_t StepInterval() const;
    // The orbit's angular speed, rad/s.
    float OrbitOmega() const;
    SectionPoint OrbitCenter() const;
    // While the track flag is set and the target agent is there.
    bool FollowsTarget() const;

    uint32_t GetMotion() const { return m_motion; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetMotionByte() const { return m_motionByte; }
    float GetRadius() const { return m_radius; }
    float GetSpeed() const { return m_speed; }
    const SectionPoint& GetCurrPoint() const { return m_currPoint; }
    const SectionPoint& GetNextPoint() const { return m_nextPoint; }
    const SectionPoint& GetTargetPoint() const { return m_targetPoint; }
    const SectionPoint& GetCenter() const { return m_center; }
    const Coord3f& GetLocalVelocity() const { return m_localVelocity; }
    uint32_t GetLastStepTime() const { return m_lastStepTime; }
    uint32_t GetStartTime() const { return m_startTime; }
    uint32_t GetOwnerAgentId() const { return m_ownerAgentId; }
    uint32_t GetTargetAgentId() const { return m_targetAgentId; }
    IAgent* GetTargetAgent() const;

protected:
    void OnTimer(uint32_t key, ICallback* callback) override;

private:
    SectionPoint ClosedPosition(float t) const;
    SectionPoint TrackedOrbitCenter() const;
    // The orbit's point around a tracked owner, out of line: its agent
    // lookup is a call either way, and kept apart from the plain orbit's
    // sine and cosine it no longer sends the plain orbit's centre through
    // the stack in the views' loop over every missile.
    SectionPoint TrackedOrbitPosition(float t) const;
    // The orbit's angular speed and the seconds flown up to the last step,
    // set when they change so that the views' every-frame question is a
    // few multiplications.
    void SettleOrbit();
    Coord3f ClosedVelocity(float t) const;
    bool Prepare(uint32_t kind, float speed, float* radius);
    void Begin(uint32_t kind, float speed, uint32_t flags, uint32_t offsetMs, float radius);
    void Start();
    void Step();
    void StepArc();
    void StepLine();
    void StepDirect();
    void StepOrbit();
    void StartArc();
    void StartLine();
    void StartDirect();
    void StartOrbit();
    void RefreshTarget();
    // After each step's computation: a next point that is not finite
    // becomes the current one, and the missile stands.
    void KeepFinite();
    void AddTimer(uint32_t key, uint32_t delayMs);

    // What the closed form reads first, together.
    uint32_t m_motion = MISSILE_MOTION_NONE;
    uint32_t m_flags = 0;
    SectionPoint m_currPoint;
    Coord3f m_localVelocity{0.0f, 0.0f, 0.0f};
    SectionPoint m_center;
    float m_radius = 0.0f;
    float m_orbitOmega = 0.0f;
    float m_orbitPhase = 0.0f;
    IMissileMotionOwner* m_owner = nullptr;
    SectionPoint m_nextPoint;
    uint32_t m_motionByte;
    uint32_t m_ownerAgentId;
    float m_speed = 0.0f;
    uint32_t m_targetAgentId = 0;
    SectionPoint m_targetPoint{0.0f, 0.0f, 0.0f, 0};
    uint32_t m_lastStepTime = 0;
    uint32_t m_startTime = 0;
};

inline SectionPoint CMissileMotion::ClosedPosition(float t) const {
    const Coord3f& v = m_localVelocity;
    const SectionPoint& p = m_currPoint;
    // The arc and the three straight kinds (0 to 3) share the line; only the
    // arc falls.
    if (m_motion <= MISSILE_MOTION_LINE_LOW) {
        const float fall = m_motion == MISSILE_MOTION_ARC ? MISSILE_HALF_GRAVITY * t * t : 0.0f;
        return {p.x + v.x * t, p.y + v.y * t, p.z + v.z * t + fall, p.section};
    }
    if (m_motion == MISSILE_MOTION_ORBIT) {
        if (m_flags & MISSILE_FLAG_TRACK)
            return TrackedOrbitPosition(t);
        const float theta = m_orbitOmega * (m_orbitPhase + t);
        const SectionPoint& c = m_center;
        return {c.x + m_radius * std::cos(theta), c.y + m_radius * std::sin(theta), c.z + v.z * t, c.section};
    }
    return p;
}

inline SectionPoint CMissileMotion::PositionAt(float t) const {
    // Never past what floats hold: a flight that would be is where it is.
    // A float is not finite when its exponent bits are all set: one test of
    // the three, in the integer unit beside the arithmetic.
    const SectionPoint p = ClosedPosition(t);
    constexpr uint32_t EXPONENT = 0x7f800000u;
    const uint32_t x = std::bit_cast<uint32_t>(p.x) & EXPONENT, y = std::bit_cast<uint32_t>(p.y) & EXPONENT,
                   z = std::bit_cast<uint32_t>(p.z) & EXPONENT;
    return ((x != EXPONENT) & (y != EXPONENT) & (z != EXPONENT)) ? p : m_currPoint;
}

// Milliseconds for a time in seconds, rounded; times that are not finite
// or past MISSILE_MAX_DELAY_MS give that, negative ones 0.
uint32_t MissileDelayMs(float seconds);

}  // namespace MissileClient
