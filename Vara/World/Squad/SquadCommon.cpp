// The squad's shared constants and markers.

#include "Vara/World/Squad/SquadCommon.h"

#include <limits>

// Marks empty location slots with infinite x, y and z and w 0, so a marker at the origin still
// counts as placed.
SquadMarkerState::SquadMarkerState() {
    for (SquadVec4& location : locations)
        location = EmptyLocation();
}

SquadVec4 SquadMarkerState::EmptyLocation() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    return {inf, inf, inf, 0};
}

bool SquadMarkerState::IsEmptyLocation(const SquadVec4& location) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Positive infinity equals itself, so exact comparison works; a single finite coordinate makes
    // the location non-empty.
    return location.x == inf && location.y == inf && location.z == inf && location.w == 0;
}

uint32_t SquadMarkerGetNameTextId(uint32_t slot) {
    static constexpr uint32_t NAMES[SquadCommon::MARKER_COUNT] = {691534, 691315, 691972, 691790,
                                                                  691864, 689937, 690045, 691127};
    // Slot 8 or above yields 0 instead of reading past the table.
    return slot < SquadCommon::MARKER_COUNT ? NAMES[slot] : 0;
}
