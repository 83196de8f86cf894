#pragma once
// The world-map model's vocabulary: the fourteen item kinds (one table of
// the context each), the item flags and the two coordinate modes a
// position is given in.

#include <cstdint>

enum WmmModelType : int32_t {
    WORLD_MAP_MODEL_TYPE_AGENT,
    WORLD_MAP_MODEL_TYPE_CAMERA,
    WORLD_MAP_MODEL_TYPE_HIGHLIGHT,
    WORLD_MAP_MODEL_TYPE_INSTANCE_BOUNDARY,
    WORLD_MAP_MODEL_TYPE_LABEL,
    WORLD_MAP_MODEL_TYPE_MARKER,
    WORLD_MAP_MODEL_TYPE_NAVIGATION,
    WORLD_MAP_MODEL_TYPE_TRAIL,
    WORLD_MAP_MODEL_TYPE_PING,
    WORLD_MAP_MODEL_TYPE_RES_SHRINE,
    WORLD_MAP_MODEL_TYPE_RESOURCE_NODE,
    WORLD_MAP_MODEL_TYPE_STROKE,
    WORLD_MAP_MODEL_TYPE_TRACKED_PLAYER,
    WORLD_MAP_MODEL_TYPE_WVW_OBJECTIVE,
    WORLD_MAP_MODEL_TYPES,
};

enum : uint32_t {
    // The kind keeps the item on the view's edge when it lies outside the view.
    WMM_FLAG_EDGE_PINNED_KIND = 0x1,
    // Shown at full strength on every floor.
    WMM_FLAG_ALL_FLOORS = 0x2,
    // Set and cleared by SetEdgePinned.
    WMM_FLAG_EDGE_PINNED = 0x4,
};

enum WmmCoordMode : uint32_t {
    WORLD_MAP_COORD_CONTINENT,  // continent coordinates
    WORLD_MAP_COORD_MAP,        // the current map's coordinates
    WORLD_MAP_COORD_COUNT,
};

// The kind's name in lines that tools and logs print ("agent", "ping", ...).
const char* WmmModelTypeName(int32_t type);
