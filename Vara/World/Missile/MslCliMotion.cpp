// A missile's flight: the launches, the steps on the agent world's clock and
// the closed-form position and velocity between them.

#include "Vara/World/Missile/MslCliMotion.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Common/Random.h"
#include "Engine/Agent/AgIAgent.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/World/Missile/MslCliGeometry.h"

namespace MissileClient {

namespace {

// Flies one missile as a chain of timed steps. A launch checks its input, fixes the start, target,
// speed and radius, then computes the first step and arms the step timer. Each step makes the old
// next point the current one, works out a velocity and a new next point, arms the timer again and
// tells the owner. Between steps, position and velocity come from the current point, the local
// velocity and the time since the last step, so these must change together. STEP_LONG and
// STEP_SHORT are the step intervals in seconds and must agree with the millisecond constants in
// the header.
constexpr float STEP_LONG = 0.48f;
constexpr float STEP_SHORT = 0.12f;
constexpr float TWO_PI = 6.2831853f;
// Ten and 45 degrees in radians, the turns between which StepInterval balances an orbit's step.
constexpr float ARC_10 = 0.17453292f;
constexpr float ARC_45 = 0.7853982f;
// A straight missile starting at its target flies this way.
constexpr Coord3f DEFAULT_DIRECTION{1.0f, 0.0f, 0.0f};

SectionPoint Offset(const SectionPoint& p, const Coord3f& v, float t) {
    return {p.x + v.x * t, p.y + v.y * t, p.z + v.z * t, p.section};
}

// Written as a negated comparison so that a vector with a NaN component also counts as zero.
bool IsZero(const Coord3f& v) { return !(v.x * v.x + v.y * v.y + v.z * v.z > MISSILE_EPSILON_SQ); }

// The direction and length of d: (1, 0, 0) and 0 when too short.
Coord3f Direction(const Coord3f& d, float* length) {
    const float lengthSq = d.x * d.x + d.y * d.y + d.z * d.z;
    // The negated test also sends a NaN length here, so the divisions below only see a length that
    // is large enough.
    if (!(lengthSq >= MISSILE_EPSILON_SQ)) {
        *length = 0.0f;
        return DEFAULT_DIRECTION;
    }
    *length = std::sqrt(lengthSq);
    return {d.x / *length, d.y / *length, d.z / *length};
}

// Relies on the kinds being numbered 0 to 4 without a gap, with MISSILE_MOTION_NONE just above
// them.
bool IsKind(uint32_t kind) { return kind <= MISSILE_MOTION_ORBIT; }

}  // namespace

uint32_t MissileDelayMs(float seconds) {
    const float ms = seconds * 1000.0f;
    // NaN fails this comparison as negative numbers do, so the two are told apart inside: NaN
    // waits the longest delay, a negative time none.
    if (!(ms >= 0.0f))
        return std::isnan(ms) ? MISSILE_MAX_DELAY_MS : 0u;
    // Bounds the value before the cast below, since converting a float that does not fit the
    // integer type is undefined.
    if (!(ms < static_cast<float>(MISSILE_MAX_DELAY_MS)))
        return MISSILE_MAX_DELAY_MS;
    // Adding a half before truncating rounds to the nearest: 58.18 becomes 58.68 and gives 58,
    // 78.54 becomes 79.04 and gives 79.
    return static_cast<uint32_t>(ms + 0.5f);
}

// All three points start at the creation point and the motion stays MISSILE_MOTION_NONE, so until
// a launch PositionAt answers that point for any time.
CMissileMotion::CMissileMotion(const SectionPoint& creation, uint32_t motionByte, uint32_t ownerAgentId)
    : m_currPoint(creation),
      m_center(creation),
      m_nextPoint(creation),
      m_motionByte(motionByte),
      m_ownerAgentId(ownerAgentId) {}

CMissileMotion::~CMissileMotion() { Clear(); }

IAgent* CMissileMotion::GetTargetAgent() const { return m_targetAgentId ? AgentGetOuter(m_targetAgentId) : nullptr; }

bool CMissileMotion::FollowsTarget() const { return (m_flags & MISSILE_FLAG_TRACK) && GetTargetAgent(); }

// Both points move because the next step begins from m_nextPoint; setting only the current one
// would be undone by that step.
void CMissileMotion::SetPoint(const SectionPoint& point) { m_currPoint = m_nextPoint = point; }

void CMissileMotion::AddTimer(uint32_t key, uint32_t delayMs) {
    // Timers run on the agent world's clock; without a world the motion
    // answers its closed form and never steps.
    if (AgentWorldGet())
        Add(key, delayMs, nullptr);
}

// Speed along the circle divided by its radius: 300 over 100 gives 3 rad/s. A radius of 0 answers
// 0 instead of dividing by it.
float CMissileMotion::OrbitOmega() const { return m_radius > 0.0f ? m_speed / m_radius : 0.0f; }

uint32_t CMissileMotion::StepInterval() const {
    switch (m_motion) {
        case MISSILE_MOTION_ARC:
        case MISSILE_MOTION_DIRECT:
            return MISSILE_STEP_LONG_MS;
        case MISSILE_MOTION_LINE:
        case MISSILE_MOTION_LINE_LOW:
            return MISSILE_STEP_SHORT_MS;
        // Aims at 120 ms, but lets a fast orbit turn no more than about 45 degrees a step and a
        // slow one no less than about 10. At 3 rad/s the bounds are 58 and 262 ms, giving 120; at
        // 10 rad/s they are 17 and 79, giving 79; at 1 rad/s they are 175 and 785, giving 175.
        case MISSILE_MOTION_ORBIT: {
            const float omega = OrbitOmega();
            const uint32_t t10 = MissileDelayMs(ARC_10 / omega);
            const uint32_t t45 = MissileDelayMs(ARC_45 / omega);
            // A step of 0 ms would step again in the same millisecond.
            return std::max(1u, std::max(t10, std::min(t45, MISSILE_STEP_SHORT_MS)));
        }
        default:
            ASSERTMSG(false, "No valid case for switch variable 'motion'");
            return MISSILE_STEP_LONG_MS;
    }
}

SectionPoint CMissileMotion::OrbitCenter() const {
    return m_motion == MISSILE_MOTION_ORBIT && (m_flags & MISSILE_FLAG_TRACK) ? TrackedOrbitCenter() : m_center;
}

SectionPoint CMissileMotion::TrackedOrbitPosition(float t) const {
    const float theta = m_orbitOmega * (m_orbitPhase + t);
    const SectionPoint c = TrackedOrbitCenter();
    return {c.x + m_radius * std::cos(theta), c.y + m_radius * std::sin(theta), c.z + m_localVelocity.z * t,
            c.section};
}

SectionPoint CMissileMotion::TrackedOrbitCenter() const {
    if (const IAgent* agent = GetTargetAgent()) {
        SectionPoint at;
        agent->GetSectionPoint(&at);
        // The agent's point is brought into the missile's section before use, and its height is
        // replaced by the missile's, so the circle follows the agent sideways only.
        at = MissileRelativeTo(at, m_currPoint.section);
        at.z = m_currPoint.z;
        return at;
    }
    // With the agent gone the orbit goes on around the centre that the last StepOrbit stored.
    return m_center;
}

// Must run after any change to the speed, the radius, the start time or the last step's time, as
// the closed form reads only the two cached values. A start at 1000 and a step at 1120 give a
// phase of 0.12 s.
void CMissileMotion::SettleOrbit() {
    m_orbitOmega = OrbitOmega();
    m_orbitPhase = static_cast<float>(m_lastStepTime - m_startTime) / 1000.0f;
}

Coord3f CMissileMotion::ClosedVelocity(float t) const {
    const Coord3f& v = m_localVelocity;
    switch (m_motion) {
        case MISSILE_MOTION_ARC:
            return {v.x, v.y, v.z + MISSILE_GRAVITY * t};
        case MISSILE_MOTION_LINE:
        case MISSILE_MOTION_DIRECT:
        case MISSILE_MOTION_LINE_LOW:
            return v;
        case MISSILE_MOTION_ORBIT: {
            float length;
            // An orbit's velocity is the direction from the last step's point to the point at t,
            // scaled to the full speed, rather than a derivative of the circle.
            const Coord3f d = Direction(MissileDelta(m_currPoint, PositionAt(t)), &length);
            if (length == 0.0f)
                return {0.0f, 0.0f, 0.0f};
            return {d.x * m_speed, d.y * m_speed, d.z * m_speed};
        }
        default:
            // Not launched: standing still.
            return {0.0f, 0.0f, 0.0f};
    }
}

// One component that is not finite discards the whole vector, so callers never get a partly usable
// velocity.
Coord3f CMissileMotion::VelocityAt(float t) const {
    const Coord3f v = ClosedVelocity(t);
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
        return v;
    return {0.0f, 0.0f, 0.0f};
}

// Does every check before it changes the motion, so a refusal leaves the flight running. It keeps
// the old m_motion, by which the launch functions then tell a relaunch from a first launch.
bool CMissileMotion::Prepare(uint32_t kind, float speed, float* radius) {
    // The speed tests are negated so that NaN is refused too.
    if (!IsKind(kind) || !(speed > 0.0f) || !(speed <= MISSILE_WORLD_LIMIT))
        return false;
    if (!std::isfinite(*radius))
        *radius = 0.0f;
    *radius = std::clamp(*radius, -MISSILE_WORLD_LIMIT, MISSILE_WORLD_LIMIT);
    const uint32_t now = AgentWorldGetTime();
    if (m_motion != MISSILE_MOTION_NONE) {
        Clear();
        // A relaunch starts from where the missile is now, not from its last step: 200 ms after
        // that step the closed form is asked for t = 0.2.
        m_currPoint = PositionAt(static_cast<float>(now - m_lastStepTime) / 1000.0f);
        if (!MissileIsValidPoint(m_currPoint))
            m_currPoint = m_nextPoint;
    }
    return true;
}

// Expects m_targetPoint and m_targetAgentId to be set and Prepare to have passed. The radius,
// speed and times are filled in before SettleOrbit, and everything before Start, which computes
// the first step from them.
void CMissileMotion::Begin(uint32_t kind, float speed, uint32_t flags, uint32_t offsetMs, float radius) {
    const uint32_t now = AgentWorldGetTime();
    m_motion = kind;
    m_localVelocity = {0.0f, 0.0f, 0.0f};
    m_speed = speed;
    m_flags = flags;
    m_lastStepTime = now;
    if (radius != 0.0f) {
        m_radius = std::fabs(radius);
    } else {
        const Coord3f d = MissileDelta(m_center, m_targetPoint);
        m_radius = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    // The negated test also replaces a NaN radius, so the angular speed of an orbit has a usable
    // divisor.
    if (kind == MISSILE_MOTION_ORBIT && !(m_radius >= MISSILE_ORBIT_MIN_RADIUS))
        m_radius = MISSILE_ORBIT_MIN_RADIUS;
    // Backdates the start, stopping at 0 instead of wrapping around: at time 500 an offset of 800
    // gives 0. Only the orbit's angle is computed from it; the other kinds start at the current
    // point whatever the offset.
    m_startTime = offsetMs > now ? 0u : now - offsetMs;
    SettleOrbit();
    // The current point is moved into the target's section, so that the flight's points are all
    // held in one section.
    m_currPoint = MissileRelativeTo(m_currPoint, m_targetPoint.section);
    m_nextPoint = m_currPoint;
    // A target on top of the start gets a small random offset, so that the
    // flight has a heading.
    const Coord3f d = MissileDelta(m_currPoint, m_targetPoint);
    if (d.x * d.x + d.y * d.y <= 1.0f) {
        const RandomPoint r = RandomPointInUnitDisc();
        m_targetPoint.x += 2.0f * r.x;
        m_targetPoint.y += 2.0f * r.y;
    }
    Start();
}

bool CMissileMotion::LaunchAtPoint(uint32_t kind, const SectionPoint& point, float speed, uint32_t flags,
                                   uint32_t offsetMs, float radius) {
    // The point is tested first because a successful Prepare has already ended the old flight.
    if (!MissileIsWorldPoint(point) || !Prepare(kind, speed, &radius))
        return false;
    // A missile already launched cannot enter an orbit; it flies directly at the target instead.
    if (m_motion != MISSILE_MOTION_NONE && kind == MISSILE_MOTION_ORBIT)
        kind = MISSILE_MOTION_DIRECT;
    m_targetPoint = point;
    // Only a tracking orbit gets an agent here, its owner. Other kinds get 0 and so arm the
    // arrival timer.
    m_targetAgentId = kind == MISSILE_MOTION_ORBIT && (flags & MISSILE_FLAG_TRACK) ? m_ownerAgentId : 0u;
    Begin(kind, speed, flags, offsetMs, radius);
    return true;
}

bool CMissileMotion::LaunchAtAgent(uint32_t kind, uint32_t agentId, float speed, uint32_t flags, uint32_t offsetMs,
                                   float radius) {
    const IAgent* agent = agentId ? AgentGetOuter(agentId) : nullptr;
    if (!agent)
        return false;
    const SectionPoint aim = MissileTargetPoint(agent);
    if (!MissileIsWorldPoint(aim) || !Prepare(kind, speed, &radius))
        return false;
    if (m_motion != MISSILE_MOTION_NONE && kind == MISSILE_MOTION_ORBIT)
        kind = MISSILE_MOTION_DIRECT;
    // A missile that does not track flies at where the agent will be.
    m_targetPoint = (flags & MISSILE_FLAG_TRACK) ? aim : MissileIntercept(agent, aim, m_currPoint, speed);
    // Set even without the track flag, which means that an arc, a line or a direct flight at an
    // agent arms no arrival timer.
    m_targetAgentId = agentId;
    Begin(kind, speed, flags, offsetMs, radius);
    return true;
}

void CMissileMotion::Start() {
    switch (m_motion) {
        case MISSILE_MOTION_ARC:
            StartArc();
            break;
        case MISSILE_MOTION_LINE:
        case MISSILE_MOTION_LINE_LOW:
            StartLine();
            break;
        case MISSILE_MOTION_DIRECT:
            StartDirect();
            break;
        case MISSILE_MOTION_ORBIT:
            StartOrbit();
            break;
        default:
            ASSERTMSG(false, "No valid case for switch variable 'm_motion'");
            return;
    }
    AddTimer(TIMER_STEP, StepInterval());
}

void CMissileMotion::StartArc() {
    float t;
    Coord3f v = MissileBallisticVelocity(m_currPoint, m_targetPoint, m_speed, &t);
    // Without a ballistic solution the missile flies along x at full speed and gives up tracking,
    // with one step as its flight time.
    if (IsZero(v)) {
        v = {m_speed, 0.0f, 0.0f};
        t = STEP_LONG;
        m_flags &= ~MISSILE_FLAG_TRACK;
    } else if (t <= STEP_LONG) {
        m_flags &= ~MISSILE_FLAG_TRACK;
    }
    m_localVelocity = v;
    m_nextPoint = Offset(m_currPoint, v, STEP_LONG);
    // Adds the fall within the step to the straight part: with v.z at -100, z changes by -48 +
    // 44.44 = -3.56.
    m_nextPoint.z += MISSILE_STEP_DROP;
    KeepFinite();
    if (!m_targetAgentId)
        AddTimer(TIMER_ARRIVAL, MissileDelayMs(t));
}

void CMissileMotion::StartLine() {
    // Stores the unscaled way to the target as the heading before the motion is passed to
    // MissileGroundVelocity, whose result replaces it.
    if (!FollowsTarget())
        m_localVelocity = MissileDelta(m_currPoint, m_targetPoint);
    float t;
    m_localVelocity = MissileGroundVelocity(*this, &t);
    if (t <= STEP_SHORT)
        m_flags &= ~MISSILE_FLAG_TRACK;
    m_nextPoint = Offset(m_currPoint, m_localVelocity, STEP_SHORT);
    KeepFinite();
    if (!m_targetAgentId) {
        const Coord3f d = MissileDelta(m_currPoint, m_targetPoint);
        // Counts the horizontal distance only: 600 at a speed of 300 arrives after 2000 ms.
        AddTimer(TIMER_ARRIVAL, MissileDelayMs(std::sqrt(d.x * d.x + d.y * d.y) / m_speed));
    }
}

void CMissileMotion::StartDirect() {
    Coord3f d = MissileDelta(m_currPoint, m_targetPoint);
    if (m_flags & MISSILE_FLAG_LEVEL)
        d.z = 0.0f;
    float length;
    const Coord3f direction = Direction(d, &length);
    m_localVelocity = {direction.x * m_speed, direction.y * m_speed, direction.z * m_speed};
    // Tracking ends once one step covers the rest: at a speed of 1000, within 480 of the target.
    if ((m_flags & MISSILE_FLAG_TRACK) && length / m_speed <= STEP_LONG)
        m_flags &= ~MISSILE_FLAG_TRACK;
    m_nextPoint = Offset(m_currPoint, m_localVelocity, STEP_LONG);
    KeepFinite();
    if (!m_targetAgentId)
        AddTimer(TIMER_ARRIVAL, MissileDelayMs(std::sqrt(d.x * d.x + d.y * d.y) / m_speed));
}

void CMissileMotion::StartOrbit() {
    const SectionPoint c = OrbitCenter();
    // Begins at angle 0, on the centre's +x side. Both points are set because StepOrbit first
    // copies the next point into the current one.
    m_currPoint = m_nextPoint = {c.x + m_radius, c.y, c.z - MISSILE_ORBIT_RISE, c.section};
    StepOrbit();
    // Arrival comes after one full circle, with or without a target agent: radius 100 at speed 300
    // takes 2094 ms.
    AddTimer(TIMER_ARRIVAL, MissileDelayMs(m_radius * TWO_PI / m_speed));
}

void CMissileMotion::KeepFinite() {
    if (MissileIsValidPoint(m_nextPoint))
        return;
    // The server's numbers took the flight past what floats hold (a speed
    // of a few atoms a second over a long way): the missile stays where it
    // is rather than flying to infinity.
    (void)DataCheckFailed(__FILE__, __LINE__, "missile flight past the float range: it stops");
    m_nextPoint = m_currPoint;
    m_localVelocity = {0.0f, 0.0f, 0.0f};
}

// Keeps the previous target point when the agent is gone or its aim point is not valid.
void CMissileMotion::RefreshTarget() {
    if (const IAgent* agent = GetTargetAgent()) {
        const SectionPoint aim = MissileTargetPoint(agent);
        if (MissileIsValidPoint(aim))
            m_targetPoint = aim;
    }
}

void CMissileMotion::OnTimer(uint32_t key, ICallback*) {
    if (key == TIMER_STEP) {
        // The time is taken first, since both SettleOrbit and StepOrbit measure the angle from it.
        m_lastStepTime = AgentWorldGetTime();
        SettleOrbit();
        Step();
    } else if (key == TIMER_ARRIVAL && m_owner) {
        m_owner->OnMotionArrival();
    }
}

void CMissileMotion::Step() {
    switch (m_motion) {
        case MISSILE_MOTION_ARC:
            StepArc();
            break;
        case MISSILE_MOTION_LINE:
        case MISSILE_MOTION_LINE_LOW:
            StepLine();
            break;
        case MISSILE_MOTION_DIRECT:
            StepDirect();
            break;
        case MISSILE_MOTION_ORBIT:
            StepOrbit();
            break;
        default:
            ASSERTMSG(false, "No valid case for switch variable 'm_motion'");
            return;
    }
    AddTimer(TIMER_STEP, StepInterval());
    // The owner is told last, when the points are computed and the next step is armed, so it sees
    // a finished step.
    if (m_owner)
        m_owner->OnMotionStep();
}

void CMissileMotion::StepArc() {
    m_currPoint = m_nextPoint;
    if (FollowsTarget()) {
        RefreshTarget();
        float t;
        const Coord3f v = MissileBallisticVelocity(m_currPoint, m_targetPoint, m_speed, &t);
        // If no arc reaches the moved target, the missile keeps its course and only gains a step
        // of gravity.
        if (IsZero(v))
            m_localVelocity.z += MISSILE_STEP_GAIN;
        else
            m_localVelocity = v;
        if (t <= STEP_LONG)
            m_flags &= ~MISSILE_FLAG_TRACK;
    } else {
        m_localVelocity.z += MISSILE_STEP_GAIN;
    }
    m_nextPoint = Offset(m_currPoint, m_localVelocity, STEP_LONG);
    m_nextPoint.z += MISSILE_STEP_DROP;
    KeepFinite();
}

void CMissileMotion::StepLine() {
    m_currPoint = m_nextPoint;
    if (FollowsTarget())
        RefreshTarget();
    float t;
    // Recomputed on every step, tracking or not, because the height follows the ground.
    m_localVelocity = MissileGroundVelocity(*this, &t);
    if (t <= STEP_SHORT)
        m_flags &= ~MISSILE_FLAG_TRACK;
    m_nextPoint = Offset(m_currPoint, m_localVelocity, STEP_SHORT);
    KeepFinite();
}

void CMissileMotion::StepDirect() {
    m_currPoint = m_nextPoint;
    if (FollowsTarget()) {
        RefreshTarget();
        float length;
        // Re-aiming uses the full 3D difference; MISSILE_FLAG_LEVEL counts only at the start.
        const Coord3f direction = Direction(MissileDelta(m_currPoint, m_targetPoint), &length);
        m_localVelocity = {direction.x * m_speed, direction.y * m_speed, direction.z * m_speed};
        if (length / m_speed <= STEP_LONG)
            m_flags &= ~MISSILE_FLAG_TRACK;
    }
    m_nextPoint = Offset(m_currPoint, m_localVelocity, STEP_LONG);
    KeepFinite();
}

void CMissileMotion::StepOrbit() {
    m_currPoint = m_nextPoint;
    // Storing the tracked centre gives the fallback for when the agent disappears; for an orbit
    // that does not track this reads back m_center itself.
    m_center = OrbitCenter();
    m_center = MissileRelativeTo(m_center, m_currPoint.section);
    m_center.z = m_currPoint.z;
    const float dt = static_cast<float>(StepInterval());
    // The angle at the end of the coming step, not at its start: 3 rad/s, nothing elapsed and 120
    // ms give 0.36 rad, which at radius 100 is about (93.6, 35.2) from the centre.
    const float theta = OrbitOmega() * (static_cast<float>(m_lastStepTime - m_startTime) + dt) / 1000.0f;
    const SectionPoint c = OrbitCenter();
    m_nextPoint = {c.x + m_radius * std::cos(theta), c.y + m_radius * std::sin(theta), c.z, c.section};
    float t;
    m_localVelocity = MissileGroundVelocity(*this, &t);
    // The ground velocity's vertical part is added for the whole step, after the circle has set x
    // and y.
    m_nextPoint.z += dt / 1000.0f * m_localVelocity.z;
    KeepFinite();
}

}  // namespace MissileClient
