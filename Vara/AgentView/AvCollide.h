#pragma once
// The ground and obstacle rays the views cast into the current map's
// collision scene: items lie on the ground, capture bands follow it,
// effects are placed on what they hit. The map installs its scene at
// start-up; until then every ray misses.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

namespace AgentView {

// Collision masks of the views' rays.
constexpr uint32_t AV_COLLIDE_MASK_EFFECTS = 0x7830;
constexpr uint32_t AV_COLLIDE_MASK_GROUND = 0x7800;
constexpr uint32_t AV_COLLIDE_MASK_GROUND_FLAGGED = 0x3000;

struct AvRayHit {
    Coord3f point;
    Coord3f normal;
};

class IAvCollide {
public:
    // The first hit between the two absolute points; false without one.
    virtual bool RayCast(const Coord3f& from, const Coord3f& to, uint32_t mask, AvRayHit* out) {
        (void)from, (void)to, (void)mask, (void)out;
        return false;
    }

protected:
    ~IAvCollide() = default;
};

// Installs the collision scene (null: every ray misses again).
void AvSetCollide(IAvCollide* collide);
IAvCollide* AvCollide();

}  // namespace AgentView
