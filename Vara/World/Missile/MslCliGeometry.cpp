// The geometry of missile flight.

#include "Vara/World/Missile/MslCliGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Agent/AgIAgent.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/CharCommon.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Combat/CombatGeometry.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Missile/MslCliMotion.h"

namespace MissileClient {

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr uint32_t PLATFORM_BITS = 0xC0000000u;
// The aim height of characters, as a fraction of their height from the
// feet: most characters, and those with the character flag 0x40.
constexpr uint32_t CONFIG_AIM_HEIGHT = 399;
constexpr uint32_t CONFIG_AIM_HEIGHT_FLAGGED = 400;
constexpr float AIM_HEIGHT_DEFAULT = 0.8f;
constexpr float AIM_HEIGHT_FLAGGED_DEFAULT = 0.825f;
constexpr uint32_t CHARACTER_FLAG_AIM_HIGH = 0x40;
// The clearance above the ground by kind, and the reach of the probe above
// and below the step's point (in steps, or in chords of an orbit).
constexpr float CLEARANCE_LINE = 39.0f;
constexpr float CLEARANCE_LOW = 24.0f;
constexpr float CLEARANCE_ORBIT = 45.0f;
constexpr float PROBE_UP = 0.7f;
constexpr float PROBE_DOWN = 1.42f;
constexpr float ORBIT_PROBE_UP = 0.35f;
constexpr float ORBIT_PROBE_DOWN = 0.71f;

bool IsPlatform(uint32_t section) { return (section & PLATFORM_BITS) == PLATFORM_BITS; }

CombatClient::SectionPoint ToCombat(const SectionPoint& p) { return {p.x, p.y, p.z, p.section}; }
SectionPoint FromCombat(const CombatClient::SectionPoint& p) { return {p.x, p.y, p.z, p.section}; }

// The horizontal unit vector of d and its length; (0, 0) and 0 when it is
// too short.
float Horizontal(const Coord3f& d, float* dx, float* dy) {
    const float lengthSq = d.x * d.x + d.y * d.y;
    if (!(lengthSq >= MISSILE_EPSILON_SQ)) {
        *dx = *dy = 0.0f;
        return 0.0f;
    }
    const float length = std::sqrt(lengthSq);
    *dx = d.x / length;
    *dy = d.y / length;
    return length;
}

float ConfigNumber(uint32_t config, float fallback) {
    if (!CfgTableIsBuilt())
        return fallback;
    return ContentValueGetNumber(*CfgTableGetValue(config, Content::CONTENT_TYPE_NUMBER));
}

}  // namespace

SectionPoint MissileToWorld(const SectionPoint& point) {
    return IsPlatform(point.section) ? FromCombat(CombatClient::SectionPointToWorld(ToCombat(point))) : point;
}

Coord3f MissileDelta(const SectionPoint& from, const SectionPoint& to) {
    if (from.section == to.section)
        return {to.x - from.x, to.y - from.y, to.z - from.z};
    const SectionPoint a = MissileToWorld(from);
    const SectionPoint b = MissileToWorld(to);
    return {b.x - a.x, b.y - a.y, b.z - a.z};
}

SectionPoint MissileRelativeTo(const SectionPoint& point, uint32_t ref) {
    if (point.section == ref || !IsPlatform(point.section))
        return point;
    // A point of another platform goes to world space; the world has no
    // way into a platform's own frame, so a point stays in world space
    // even where ref names a platform.
    return MissileToWorld(point);
}

bool MissileIsValidPoint(const SectionPoint& point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

bool MissileIsWorldPoint(const SectionPoint& point) {
    return std::fabs(point.x) <= MISSILE_WORLD_LIMIT && std::fabs(point.y) <= MISSILE_WORLD_LIMIT &&
           std::fabs(point.z) <= MISSILE_WORLD_LIMIT;
}

Coord3f MissileBallisticVelocity(const SectionPoint& from, const SectionPoint& to, float speed, float* t) {
    const Coord3f d = MissileDelta(from, to);
    float dx, dy;
    const float length = Horizontal(d, &dx, &dy);
    *t = speed > 0.0f ? length / speed : 0.0f;
    if (!(*t > 1e-6f) || !std::isfinite(*t)) {
        *t = 0.0f;
        return {0.0f, 0.0f, 0.0f};
    }
    const Coord3f v{speed * dx, speed * dy, d.z / *t - MISSILE_HALF_GRAVITY * *t};
    // A crawl over a long way takes longer than gravity's arithmetic
    // reaches: no solution either.
    if (!std::isfinite(v.z)) {
        *t = 0.0f;
        return {0.0f, 0.0f, 0.0f};
    }
    return v;
}

Coord3f MissileGroundVelocity(const CMissileMotion& motion, float* t) {
    const float dt = static_cast<float>(motion.StepInterval()) / 1000.0f;
    const SectionPoint& curr = motion.GetCurrPoint();
    const float speed = motion.GetSpeed();
    const uint32_t kind = motion.GetMotion();
    float dx, dy, up, down;
    SectionPoint base;
    if (kind == MISSILE_MOTION_ORBIT) {
        const float chord = Horizontal(MissileDelta(curr, motion.GetNextPoint()), &dx, &dy);
        base = motion.GetNextPoint();
        up = ORBIT_PROBE_UP * chord;
        down = ORBIT_PROBE_DOWN * chord;
        *t = INF;
    } else {
        if (motion.FollowsTarget()) {
            *t = Horizontal(MissileDelta(curr, motion.GetTargetPoint()), &dx, &dy) / speed;
        } else {
            Horizontal(motion.GetLocalVelocity(), &dx, &dy);
            *t = INF;
        }
        const float step = speed * dt;
        base = {curr.x + dx * step, curr.y + dy * step, curr.z, curr.section};
        up = PROBE_UP * step;
        down = PROBE_DOWN * step;
    }
    const float clearance =
        kind == MISSILE_MOTION_LINE_LOW ? CLEARANCE_LOW : kind == MISSILE_MOTION_ORBIT ? CLEARANCE_ORBIT : CLEARANCE_LINE;
    const float top = base.z - up;
    const float bottom = base.z + down;
    float zc = base.z;
    const SectionPoint topPoint{base.x, base.y, top, base.section};
    if (MissileToWorld(topPoint).z <= -clearance) {
        MissileRayHit hit;
        if (MissileRayCast(topPoint, {base.x, base.y, bottom + clearance, base.section}, &hit)) {
            const SectionPoint ground = MissileRelativeTo(hit.point, curr.section);
            zc = std::max(top, ground.z - clearance);
        } else {
            zc = bottom;
        }
    }
    // Never below the level of the clearance over the zero plane.
    const SectionPoint probe{base.x, base.y, zc, base.section};
    const float worldZ = MissileToWorld(probe).z;
    if (worldZ > -clearance)
        zc -= worldZ + clearance;
    MissileRayHit wall;
    if (MissileRayCast(curr, {base.x, base.y, zc, base.section}, &wall)) {
        const float n = std::sqrt(wall.normal.x * wall.normal.x + wall.normal.y * wall.normal.y);
        zc = std::max(curr.z - speed * n * dt, top);
    }
    const Coord3f v{speed * dx, speed * dy, (zc - curr.z) / dt};
    if (!(v.x * v.x + v.y * v.y + v.z * v.z > MISSILE_EPSILON_SQ))
        return {speed, 0.0f, 0.0f};
    return v;
}

SectionPoint MissileInterceptPoint(const SectionPoint& t, const SectionPoint& m, float speed, const Coord3f& v,
                                   bool ignoreZ) {
    const SectionPoint tw = MissileToWorld(t);
    const SectionPoint mw = MissileToWorld(m);
    const double tx = tw.x, ty = tw.y, mx = mw.x, my = mw.y;
    const double ex = tx - mx, ey = ty - my;
    if (ex * ex + ey * ey < 1.0)
        return t;
    const double l = static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y;
    if (l == 0.0)
        return t;
    const double s2 = static_cast<double>(speed) * speed;
    const double a = s2 > l ? s2 - l : 1.0;
    const double b = 2.0 * (-ex * v.x - ey * v.y);
    const double dot = tx * mx + ty * my;
    const double d = b * b - (2.0 * dot - (tx * tx + ty * ty + mx * mx + my * my)) * 4.0 * a;
    if (d < 0.0)
        return t;
    double tau = (std::sqrt(d) - b) / (2.0 * a);
    // A lead that is not finite (a velocity or a point out of range) is no
    // lead at all.
    if (!std::isfinite(tau) || tau < 0.0)
        return t;
    tau = std::min(tau, static_cast<double>(MISSILE_LEAD_MAX_SECONDS));
    const float lead = static_cast<float>(tau);
    const float vz = ignoreZ ? 0.0f : v.z;
    const SectionPoint out{t.x + v.x * lead, t.y + v.y * lead, t.z + vz * lead, t.section};
    return MissileIsValidPoint(out) ? out : t;
}

SectionPoint MissileIntercept(const IAgent* agent, const SectionPoint& t, const SectionPoint& m, float speed) {
    if (!agent)
        return t;
    float v[3] = {0.0f, 0.0f, 0.0f};
    agent->GetVelocity(v);
    // An agent in the air keeps its height for the lead.
    return MissileInterceptPoint(t, m, speed, {v[0], v[1], v[2]}, agent->GetMedium() == 1);
}

SectionPoint MissileTargetPoint(const IAgent* agent) {
    if (!agent)
        return {0.0f, 0.0f, 0.0f, 0};
    SectionPoint at;
    agent->GetSectionPoint(&at);
    float centre[3];
    agent->GetCentre(centre);
    at = {centre[0], centre[1], centre[2], at.section};
    if (agent->GetType() != AGENT_TYPE_CHAR)
        return at;
    // A character's centre lies at half its height; the aim is at the
    // configured fraction of the height from the feet.
    const CharClient::CContext* characters = CharClientContext();
    const CharClient::CCharacter* character = characters ? characters->CharacterFromAgent(agent->GetCore()) : nullptr;
    if (!character)
        return at;
    const bool high = character->GetFlags() & CHARACTER_FLAG_AIM_HIGH;
    const float f = high ? ConfigNumber(CONFIG_AIM_HEIGHT_FLAGGED, AIM_HEIGHT_FLAGGED_DEFAULT)
                         : ConfigNumber(CONFIG_AIM_HEIGHT, AIM_HEIGHT_DEFAULT);
    at.z -= agent->GetHeight() * (f - 0.5f);
    return at;
}

bool MissileRayCast(const SectionPoint& from, const SectionPoint& to, MissileRayHit* hit) {
    CombatClient::ICombatWorld* world = CombatClient::CombatGetWorld();
    CombatClient::CombatRayHit found;
    if (!world || !world->CastRay(ToCombat(from), ToCombat(to), MISSILE_RAY_MASK, &found))
        return false;
    if (hit) {
        hit->point = FromCombat(found.point);
        hit->normal = {found.normal[0], found.normal[1], found.normal[2]};
    }
    return true;
}

}  // namespace MissileClient
