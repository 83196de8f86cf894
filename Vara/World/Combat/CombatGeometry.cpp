// Line of sight, arcs, ground probes, world deltas and the regeneration ramp.

#include "Vara/World/Combat/CombatGeometry.h"

#include <cmath>
#include <limits>

#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Config/CfgTable.h"

namespace CombatClient {

namespace {

// Added to a squared distance, so the slack in units shrinks with range: for a target 10 away a
// hit may fall about 0.51 short, for one 100 away only about 0.05.
constexpr float SIGHT_TOLERANCE_SQ = 10.0f;
constexpr float ARC_HEIGHT = 200.0f;
constexpr float ARC_TARGET_RADIUS_SQ = 1.0f;
constexpr float GROUND_PROBE_LIFT = 48.0f;
constexpr uint32_t CONFIG_REGEN_DELAY = 274;
constexpr float REGEN_DELAY_DEFAULT = 4.0f;

// Not owned: the installer must keep the object alive until it installs another or null.
ICombatWorld* s_world = nullptr;

SectionPoint Raised(const SectionPoint& p, float height) {
    SectionPoint raised = p;
    raised.z = p.z - height;
    return raised;
}

// With no world installed this is a miss, which the sight tests read as a clear view.
bool Cast(const SectionPoint& from, const SectionPoint& to, CombatRayHit* hit) {
    return s_world && s_world->CastRay(from, to, COMBAT_SIGHT_MASK, hit);
}

float EyeHeight(const CAgent* agent) { return s_world && agent ? s_world->GetEyeHeight(agent) : 0.0f; }

}  // namespace

void CombatSetWorld(ICombatWorld* world) { s_world = world; }
ICombatWorld* CombatGetWorld() { return s_world; }

float CombatAgentVectorLength(const CAgent* agent) {
    if (!s_world || !agent)
        return 0.0f;
    float v[3] = {0.0f, 0.0f, 0.0f};
    s_world->GetAgentVector(agent, v);
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

SectionPoint SectionPointToWorld(const SectionPoint& point) {
    SectionPoint world = point;
    // Both top bits must be set: 0xC0000001 is converted, 0x80000001 is returned as it stands. On
    // failure the point is copied back, whatever ToWorld may have written.
    if ((point.section & SECTION_PLATFORM_BITS) == SECTION_PLATFORM_BITS && s_world && !s_world->ToWorld(point, &world))
        world = point;
    return world;
}

float* SectionPointWorldDelta(const SectionPoint& from, float out[3], const SectionPoint& to) {
    const SectionPoint a = SectionPointToWorld(from);
    const SectionPoint b = SectionPointToWorld(to);
    out[0] = b.x - a.x;
    out[1] = b.y - a.y;
    out[2] = b.z - a.z;
    return out;
}

float SectionPointDistanceSq(const SectionPoint& a, const SectionPoint& b) {
    float d[3];
    // Points of one section share a frame, so their difference needs no platform lookup.
    if (a.section == b.section) {
        d[0] = b.x - a.x;
        d[1] = b.y - a.y;
        d[2] = b.z - a.z;
    } else {
        SectionPointWorldDelta(a, d, b);
    }
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

bool CombatHasLineOfSight(const CAgent* agent, const SectionPoint& from, const SectionPoint& to, SectionPoint* out) {
    // Set before the first ray, so the early returns leave infinity behind.
    if (out) {
        const float inf = std::numeric_limits<float>::infinity();
        *out = {inf, inf, inf, 0};
    }
    const float h = EyeHeight(agent);
    const SectionPoint eye = Raised(from, h);
    CombatRayHit hit;
    if (!Cast(eye, to, &hit))
        return true;
    if (SectionPointDistanceSq(eye, hit.point) + SIGHT_TOLERANCE_SQ >= SectionPointDistanceSq(eye, to))
        return true;
    // Written before the second ray is tried, so out can hold a blocking point even when the
    // result is true. Callers must go by the return value.
    if (out)
        *out = hit.point;
    // The target's own eye may still be seen over the obstacle.
    const SectionPoint toEye = Raised(to, h);
    if (!Cast(eye, toEye, &hit))
        return true;
    return SectionPointDistanceSq(eye, hit.point) + SIGHT_TOLERANCE_SQ >= SectionPointDistanceSq(eye, toEye);
}

bool CombatHasLineOfSightSimple(const CAgent* agent, const SectionPoint& from, const SectionPoint& to) {
    return CombatHasLineOfSight(agent, from, to, nullptr);
}

bool CombatHasLineOfSightArc(const CAgent* agent, const SectionPoint& from, const SectionPoint& to) {
    if (CombatHasLineOfSightSimple(agent, from, to))
        return true;
    const SectionPoint eye = Raised(from, EyeHeight(agent));
    const SectionPoint top = Raised(eye, ARC_HEIGHT);
    float delta[3];
    SectionPointWorldDelta(eye, delta, to);
    SectionPoint flat = to;
    // This puts flat over the target at the eye's height, but in the target's own section: with
    // the eye at z -70 and the target at 30, delta is 100 and flat.z is -70.
    flat.z = to.z - delta[2];
    CombatRayHit hit;
    // Both routes start from the top, so a ceiling within 200 of the eye rules out the arc.
    if (Cast(eye, top, &hit))
        return false;
    // A hit less than one unit from the target counts as reaching it, since the ray may strike the
    // surface the target stands on.
    if (!Cast(top, to, &hit) || SectionPointDistanceSq(hit.point, to) < ARC_TARGET_RADIUS_SQ)
        return true;
    if (Cast(top, flat, &hit))
        return false;
    return !Cast(flat, to, &hit) || SectionPointDistanceSq(hit.point, to) < ARC_TARGET_RADIUS_SQ;
}

bool CombatFindGround(SectionPoint* out, float* outNormal, const SectionPoint& p, float depth) {
    auto none = [&](bool result) {
        *out = p;
        if (outNormal)
            outNormal[0] = outNormal[1] = outNormal[2] = 0.0f;
        return result;
    };
    // This succeeds with a zero normal, so a true result does not promise a usable normal.
    if (SectionPointToWorld(p).z > 0.0f)
        return none(true);
    const SectionPoint lifted = Raised(p, GROUND_PROBE_LIFT);
    SectionPoint deepest = p;
    // The two lifts cancel out, so the ray ends at p.z + depth: for p.z -100 and depth 200 it runs
    // from -148 down to 100.
    deepest.z = lifted.z + depth + GROUND_PROBE_LIFT;
    CombatRayHit hit;
    bool found = Cast(lifted, deepest, &hit);
    // The second ray looks for ground higher above p than the lift, from depth above it down to
    // where the first began. With a depth of 48 or less it would not start above that point.
    if (!found && depth > GROUND_PROBE_LIFT)
        found = Cast(Raised(p, depth), lifted, &hit);
    if (!found)
        return none(false);
    *out = hit.point;
    if (outNormal)
        for (int i = 0; i < 3; ++i)
            outNormal[i] = hit.normal[i];
    // Ground under water stands at the water's surface.
    const SectionPoint world = SectionPointToWorld(*out);
    // Only the position moves to the surface; outNormal keeps the normal of the ground that was
    // hit.
    if (world.z > 0.0f)
        *out = {world.x, world.y, 0.0f, 0};
    return true;
}

float CombatRegenRamp(float amount, float duration, float elapsed) {
    const ContentValueCell* cell = CfgTableGetValue(CONFIG_REGEN_DELAY, Content::CONTENT_TYPE_NUMBER);
    const float delay = cell && cell->type == Content::CONTENT_TYPE_NUMBER ? ContentValueGetNumber(*cell)
                                                                          : REGEN_DELAY_DEFAULT;
    if (elapsed <= delay)
        return 0.0f;
    // The full rate is set so that the ramp and the steady part together add up to amount. For 90
    // over 10 seconds the ramp lasts 2 and the full rate is 90 / 9 = 10: the ramp gives 10, the
    // other 8 seconds 80. One second after the delay the rate is 5.
    const float ramp = 0.2f * duration;
    const float full = amount / (duration - 0.5f * ramp);
    const float since = elapsed - delay;
    return ramp > since ? full * since / ramp : full;
}

}  // namespace CombatClient
