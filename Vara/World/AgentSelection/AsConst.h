#pragma once
// The agent selection's vocabulary: agent types, target categories, the
// targeting actions of the binding table, the ranges of its rules and the
// placement of HUD markers over agents on the world view's screen.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

namespace AgentSelection {

// Agent types the selection knows (the agent world's type word).
constexpr uint32_t AGENT_TYPE_CHARACTER = 0;
constexpr uint32_t AGENT_TYPE_GADGET = 10;
constexpr uint32_t AGENT_TYPE_ATTACK_TARGET = 11;
constexpr uint32_t AGENT_TYPE_ITEM = 15;
constexpr uint32_t AGENT_TYPES = 19;

// Target categories (the character context's relation of an agent): 7 and 8
// the enemies, 5 and 6 the allies; 9 counts with the enemies for the reticle.
constexpr uint32_t CATEGORY_ALLY_0 = 5;
constexpr uint32_t CATEGORY_ALLY_3 = 6;
constexpr uint32_t CATEGORY_ENEMY_1 = 7;
constexpr uint32_t CATEGORY_ENEMY_2 = 8;
constexpr uint32_t CATEGORY_ENEMY_VALUE = 9;

// Gadget types and flags the rules read.
constexpr uint32_t GADGET_TYPE_LEVEL_RESTRICTED = 4;
constexpr uint32_t GADGET_TYPE_MULTI_PART = 12;
constexpr uint32_t GADGET_TYPE_INTERACT = 15;
constexpr uint32_t GADGET_FLAG_ATTACKABLE = 0x20;
constexpr uint32_t GADGET_FLAG_INTERACT = 0x80;
constexpr uint32_t GADGET_FLAG_UNSELECTABLE = 0x2000;
constexpr uint32_t GADGET_FLAG_PICK_THROUGH = 0x10000000;

// Character flag words.
constexpr uint32_t CHAR_FLAG_NPC_DEFEATED_HIDDEN = 0x8000000;
constexpr uint32_t CHAR_FLAG_PLAYER_LIKE = 0x2000000;
constexpr uint32_t CHAR_FLAG_NO_INTERACTION = 0x1000000;
constexpr uint32_t CHAR_FLAG_PRIORITY = 0x802;

// Targeting actions of the binding table.
constexpr uint32_t ACTION_TARGET_CALL = 36;
constexpr uint32_t ACTION_TARGET_TAKE = 37;
constexpr uint32_t ACTION_TARGET_ENEMY_NEAREST = 38;
constexpr uint32_t ACTION_TARGET_ENEMY_NEXT = 39;
constexpr uint32_t ACTION_TARGET_ENEMY_PREV = 40;
constexpr uint32_t ACTION_TARGET_ALLY_NEAREST = 41;
constexpr uint32_t ACTION_TARGET_ALLY_NEXT = 42;
constexpr uint32_t ACTION_TARGET_ALLY_PREV = 43;
constexpr uint32_t ACTION_TARGET_LOCK = 44;
constexpr uint32_t ACTION_TARGET_AUTO_TARGETING_DISABLE = 47;
constexpr uint32_t ACTION_TARGET_AUTO_TARGETING_TOGGLE = 48;

// Kinds of target cycling.
constexpr uint32_t KIND_ENEMY = 0;
constexpr uint32_t KIND_ALLY = 1;

// Ranges (world units).
constexpr float SELECTION_RANGE = 4000.0f;
constexpr float SELECTION_RANGE_LONG = 6000.0f;
constexpr float AUTO_TARGET_RANGE = 1800.0f;
constexpr float CLOSE_BONUS_DISTANCE = 168.0f;
constexpr float AUTO_TARGET_CONE = 1.0471976f;
// Below this cosine an angle is past the cone for certain (acos(0.499) is
// about 1.04835).
constexpr float AUTO_TARGET_CONE_COSINE_BELOW = 0.499f;
constexpr float AUTO_THRESHOLD = 0.3f;
constexpr float STICKINESS = 1.1f;
constexpr float RETARGET_RADIUS = 500.0f;
constexpr float CYCLE_RADIUS = 3000.0f;
constexpr float NEAREST_LIMIT = 10000.0f;
constexpr float PICK_RAY_LENGTH = 10000.0f;
constexpr uint32_t PICK_MASK = 14384;
constexpr float AIM_RANGE_MIN = 600.0f;

// The interaction ranges are configuration entries (numbers), measured from
// the camera: items, non-player characters, player characters, and the
// extended reach of a controlled character with the reach ability. The
// defaults reach a little past the character at the camera's middle zoom.
constexpr uint32_t CONFIG_INTERACTION_RANGE_ITEM = 287;
constexpr uint32_t CONFIG_INTERACTION_RANGE_NPC = 288;
constexpr uint32_t CONFIG_INTERACTION_RANGE_PLAYER = 289;
constexpr uint32_t CONFIG_INTERACTION_RANGE_EXTENDED = 290;
constexpr float INTERACTION_RANGE_ITEM_DEFAULT = 650.0f;
constexpr float INTERACTION_RANGE_NPC_DEFAULT = 700.0f;
constexpr float INTERACTION_RANGE_PLAYER_DEFAULT = 700.0f;
constexpr float INTERACTION_RANGE_EXTENDED_DEFAULT = 900.0f;
constexpr uint32_t ABILITY_EXTENDED_REACH = 55;

// Agents the server hears of as the player's target: characters, gadgets
// and gadget attack targets.
bool AsConstIsTargetType(uint32_t agentType);

// Marker placement: a world point projected by the world view (x and y in
// [-1, 1] across the view, depth positive in front) becomes a point of the
// screen rectangle. Behind the camera or far off screen the marker sits on
// a ring of radius 5 around the centre. With a size the marker is drawn at
// 0.375 of its width and height.
struct AsScreenRect {
    float left, top, right, bottom;
};
constexpr float MARKER_CLAMP_RADIUS = 5.0f;
constexpr float MARKER_SCALE = 0.375f;
constexpr float MARKER_DROP = 32.0f;
Coord2f AsConstPlaceMarker(const Coord3f& projected, const AsScreenRect& rect, float width, float height,
                           Coord2f* size);

}  // namespace AgentSelection
