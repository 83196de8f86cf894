#pragma once
// The geometry of missile flight: the ballistic start velocity that lands on
// a point, the velocity of a missile that skims the ground, the lead on a
// moving agent, the point of an agent that missiles aim at and the ray cast
// that the ground following uses.
//
// Points carry a section word; a word with both top bits set is relative to
// a moving platform and is taken to world space before points of different
// sections are compared. The z axis points down: a point h above p has
// z = p.z - h.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Agent/AgPath.h"

class IAgent;

namespace MissileClient {

class CMissileMotion;

// Squared lengths at or below this count as zero.
constexpr float MISSILE_EPSILON_SQ = 1e-12f;
// Gravity along +z, and half of it.
constexpr float MISSILE_GRAVITY = 385.8f;
constexpr float MISSILE_HALF_GRAVITY = 192.9f;
// The longest lead on a moving agent, in seconds.
constexpr float MISSILE_LEAD_MAX_SECONDS = 10.0f;
// The layers a missile's ground probe hits.
constexpr uint32_t MISSILE_RAY_MASK = 0x7830;

// The world-space difference to - from.
Coord3f MissileDelta(const SectionPoint& from, const SectionPoint& to);
// The point in world space (section 0) when it is platform-relative, else
// as it stands.
SectionPoint MissileToWorld(const SectionPoint& point);
// The point re-expressed relative to the reference of the section word ref:
// the same platform's points stay as they are, others go to world space
// (and into the platform when ref names one and the map has it).
SectionPoint MissileRelativeTo(const SectionPoint& point, uint32_t ref);
// All three coordinates finite.
bool MissileIsValidPoint(const SectionPoint& point);
// The server's points and speeds lie well within this many units: past it
// the flight's arithmetic would overflow to infinities, so such a point or
// speed is refused where it arrives.
constexpr float MISSILE_WORLD_LIMIT = 1e9f;
bool MissileIsWorldPoint(const SectionPoint& point);

// The start velocity from `from` that reaches `to` at horizontal speed s
// under gravity; *t the flight time. A target straight below or above (or
// nearer than s microseconds), or one so far for the speed that the start
// velocity overflows, gives (0, 0, 0) and t = 0.
Coord3f MissileBallisticVelocity(const SectionPoint& from, const SectionPoint& to, float speed, float* t);

// The velocity that carries the motion one step on at its clearance above
// the ground; *t the time left to the target (+infinity when not known).
// Reads and never writes the motion.
Coord3f MissileGroundVelocity(const CMissileMotion& motion, float* t);

// The point where a missile at point m flying at horizontal speed s meets a
// target at t that keeps its velocity v (z velocity counted unless
// ignoreZ). Returns t itself when they are within a unit, the target stands
// still, there is no solution or the lead would not be finite; the lead is
// at most MISSILE_LEAD_MAX_SECONDS.
SectionPoint MissileInterceptPoint(const SectionPoint& t, const SectionPoint& m, float speed, const Coord3f& v,
                                   bool ignoreZ);
// The same against an agent's own velocity; t unchanged without an agent.
SectionPoint MissileIntercept(const IAgent* agent, const SectionPoint& t, const SectionPoint& m, float speed);

// The point of the agent that missiles aim at: a character's aim height
// (configuration 399, or 400 for a character with flag 0x40, as a fraction
// of its height from the feet), else its centre.
SectionPoint MissileTargetPoint(const IAgent* agent);

// The first hit of the ray through the map's collision (the combat world's
// ray cast); the hit point and normal in out.
struct MissileRayHit {
    SectionPoint point{};
    Coord3f normal{};
};
bool MissileRayCast(const SectionPoint& from, const SectionPoint& to, MissileRayHit* hit);

}  // namespace MissileClient
