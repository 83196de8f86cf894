#pragma once
// The combat geometry helpers: line of sight from an agent's eye (ground
// targeting, skill bars, agent selection, instances, the camera), line of
// sight over an arc, the ground probe of ground-targeted skills, the
// world-space vector between two section points, and the regeneration ramp
// of the health of characters and gadgets.
//
// Heights grow towards -z: a point h above p has z = p.z - h. A section word
// with both top bits set marks a point relative to a moving platform, which
// the world turns into world space (unchanged when it cannot).
//
// Rays go through the collision scene, and agents' eye heights and vectors
// come from the agent layer, both through one installed ICombatWorld; tests
// install a table of rays.

#include <cstdint>

class CAgent;

namespace CombatClient {

struct SectionPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t section = 0;
};

constexpr uint32_t SECTION_PLATFORM_BITS = 0xC0000000;
// The layers that block line of sight.
constexpr uint32_t COMBAT_SIGHT_MASK = 0x7830;

struct CombatRayHit {
    SectionPoint point;
    float normal[3] = {0.0f, 0.0f, 0.0f};
};

class ICombatWorld {
public:
    // The first hit of the ray on the mask's layers; false without one.
    virtual bool CastRay(const SectionPoint& from, const SectionPoint& to, uint32_t mask, CombatRayHit* hit) = 0;
    // A platform-relative point in world space (section 0); false (the
    // point unchanged) without a platform service or platform.
    virtual bool ToWorld(const SectionPoint& point, SectionPoint* world) {
        (void)point, (void)world;
        return false;
    }
    virtual float GetEyeHeight(const CAgent* agent) = 0;
    // The agent's vector that buff formulas measure.
    virtual void GetAgentVector(const CAgent* agent, float vector[3]) = 0;

protected:
    ~ICombatWorld() = default;
};

// Null removes it: rays then hit nothing, eyes are at the feet and vectors
// are zero.
void CombatSetWorld(ICombatWorld* world);
ICombatWorld* CombatGetWorld();

// The length of the agent's vector (0 without an agent).
float CombatAgentVectorLength(const CAgent* agent);

// The point in world space (as it is unless platform-relative).
SectionPoint SectionPointToWorld(const SectionPoint& point);
// out = world(to) - world(from); returns out.
float* SectionPointWorldDelta(const SectionPoint& from, float out[3], const SectionPoint& to);
// The squared distance, in world space when the sections differ.
float SectionPointDistanceSq(const SectionPoint& a, const SectionPoint& b);

// Whether the agent standing at from sees to: a ray from its eye, and when
// that is blocked short of the target, a second one to the target's eye
// height. Out (optional) receives the first blocking point, else +infinity
// in x, y and z and section 0.
bool CombatHasLineOfSight(const CAgent* agent, const SectionPoint& from, const SectionPoint& to, SectionPoint* out);
bool CombatHasLineOfSightSimple(const CAgent* agent, const SectionPoint& from, const SectionPoint& to);
// Line of sight, or else an arc over the obstacle: up 200 from the eye,
// then down to the target, or across at the eye's height and down.
bool CombatHasLineOfSightArc(const CAgent* agent, const SectionPoint& from, const SectionPoint& to);

// The ground under p, down to depth below it: the hit point and normal
// (out normal optional). A point below the zero plane (z > 0 in world
// space) is its own ground; ground below the zero plane is lifted to it
// (section 0). False, with p and a zero normal, when nothing is hit.
bool CombatFindGround(SectionPoint* out, float* outNormal, const SectionPoint& p, float depth);

// The rate of a regeneration of amount over duration seconds, elapsed
// seconds after it began: 0 during the configured delay (configuration
// 274, 4 s by default), then rising linearly over the first fifth of the
// duration to the full rate.
float CombatRegenRamp(float amount, float duration, float elapsed);

}  // namespace CombatClient
