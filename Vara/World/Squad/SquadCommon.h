#pragma once
// What the squad's parts share: the marker slots, the subgroup numbers and
// the squad's size, the marker state, and the names of the markers.

#include <cstdint>

#include "Vara/World/Squad/SquadSend.h"

namespace SquadCommon {

constexpr uint32_t MARKER_COUNT = 8;
// Subgroups 0 to 14; 15 stands for every subgroup where a lock is asked.
constexpr uint32_t MAX_SUBGROUPS = 15;
constexpr int32_t SUBGROUP_NONE = -1;
constexpr uint32_t SQUAD_SIZE_MAX = 50;

}  // namespace SquadCommon

// The eight agent markers and eight location markers. An agent marker is
// empty at agent 0, a location marker with every coordinate +infinity and
// section 0.
struct SquadMarkerState {
    uint32_t leading = 0;
    uint32_t agentIds[SquadCommon::MARKER_COUNT] = {};
    SquadVec4 locations[SquadCommon::MARKER_COUNT];

    SquadMarkerState();
    static SquadVec4 EmptyLocation();
    static bool IsEmptyLocation(const SquadVec4& location);
};

// The text id of a marker's name; 0 for a slot above 7.
uint32_t SquadMarkerGetNameTextId(uint32_t slot);
