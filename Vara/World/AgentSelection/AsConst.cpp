// The agent selection's vocabulary and the HUD markers' placement.

#include "Vara/World/AgentSelection/AsConst.h"

#include <cmath>

namespace AgentSelection {

// Two stateless helpers: a test of agent types, which decides whether a new lock is passed on
// through SendTarget, and the arithmetic that turns a projected point into a marker's place.
bool AsConstIsTargetType(uint32_t agentType) {
    return agentType == AGENT_TYPE_CHARACTER || agentType == AGENT_TYPE_GADGET ||
           agentType == AGENT_TYPE_ATTACK_TARGET;
}

Coord2f AsConstPlaceMarker(const Coord3f& projected, const AsScreenRect& rect, float width, float height,
                           Coord2f* size) {
    float sx = projected.x, sy = projected.y;
    if (!std::isfinite(sx) || !std::isfinite(sy))
        sx = sy = 0;
    const float length2 = sx * sx + sy * sy;
    // A depth that is NaN also counts as behind. Behind the camera, (0.3, 0.4) has length 0.5 and
    // is scaled by 10 to (3, 4); a zero length stays at the centre.
    if (!(projected.z >= 0) || length2 > MARKER_CLAMP_RADIUS * MARKER_CLAMP_RADIUS) {
        const float length = std::sqrt(length2);
        if (length > 0) {
            sx *= MARKER_CLAMP_RADIUS / length;
            sy *= MARKER_CLAMP_RADIUS / length;
        }
    }
    Coord2f at{rect.left + (rect.right - rect.left) * (sx + 1) / 2, rect.top + (rect.bottom - rect.top) * (sy + 1) / 2};
    if (size) {
        *size = Coord2f{MARKER_SCALE * width, MARKER_SCALE * height};
        at.x -= MARKER_SCALE * width / 2;
        at.y += MARKER_SCALE * MARKER_DROP;
    }
    else {
        at.x -= width / 2;
        at.y += MARKER_DROP;
    }
    return at;
}

}  // namespace AgentSelection
