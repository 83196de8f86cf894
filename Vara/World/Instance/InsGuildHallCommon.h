#pragma once
// The shape tests of guild-hall placement: whether an object (a vertical
// cylinder of radius r and height h standing around p, its half height
// above and below) touches a map location, and whether the location holds
// it whole. Touching excludes a placement; being held admits it.

#include "Vara/World/Instance/InsCliWorld.h"

namespace InstanceClient {

struct PlacedObject {
    InsPosition at;
    float radius = 0;
    float height = 0;
};

enum class LocationFit { Neither, Touches, Contains };

// Contains implies touches. A location of an unknown type, or a prism of
// fewer than three points, fits nothing (a content fault, logged).
bool InsLocationTouches(const MapLocation& location, const PlacedObject& object);
bool InsLocationContains(const MapLocation& location, const PlacedObject& object);
// The location's extent on the ground; false for a shape it cannot bound.
bool InsLocationBounds(const MapLocation& location, float* x0, float* y0, float* x1, float* y1);

}  // namespace InstanceClient
