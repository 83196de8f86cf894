#pragma once
// The content records the map layout reads: the continents (type 228) with
// their floors, regions and layout maps, the map definition's layout
// fields, and the navigation nodes (type 249) and links (type 248) of a
// map. Every offset is a byte offset inside its record; a slot names
// another record or an array in the content arena (ContentArena.h).
//
// The continent, floor, region and the first fields of a layout map are the
// ones the character module reads for map completion (CharMapLayoutSchema);
// the layout adds the name, the two rectangles and the points of interest
// after them.

#include <cstdint>

#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Content/ContentSchema.h"

namespace MapLayoutSchema {
namespace Shared = CharMapLayoutSchema;

constexpr uint32_t CONTENT_TYPE_CONTINENT = Shared::CONTENT_TYPE_CONTINENT;
constexpr uint32_t CONTENT_TYPE_NAV_LINK = 248;
constexpr uint32_t CONTENT_TYPE_NAV_NODE = 249;

// A continent: its floors (an array of floor slots).
constexpr uint32_t CONTINENT_FLOORS = Shared::FLOORS;
constexpr uint32_t CONTINENT_FLOOR_COUNT = Shared::FLOOR_COUNT;
constexpr uint32_t CONTINENT_BYTES = Shared::CONTINENT_BYTES;
// A floor: its id, its regions (an array of region slots), and its size,
// view and map images as the world map draws it.
constexpr uint32_t FLOOR_ID = Shared::FLOOR_ID;
constexpr uint32_t FLOOR_REGIONS = Shared::FLOOR_REGIONS;
constexpr uint32_t FLOOR_REGION_COUNT = Shared::FLOOR_REGION_COUNT;
constexpr uint32_t FLOOR_WIDTH = Shared::FLOOR_WIDTH;
constexpr uint32_t FLOOR_HEIGHT = Shared::FLOOR_HEIGHT;
constexpr uint32_t FLOOR_VIEW = Shared::FLOOR_VIEW;
constexpr uint32_t FLOOR_IMAGES = Shared::FLOOR_IMAGES;
constexpr uint32_t FLOOR_IMAGE_COUNT = Shared::FLOOR_IMAGE_COUNT;
constexpr uint32_t FLOOR_BYTES = Shared::FLOOR_BYTES;
// A region: its layout maps (an array of layout-map slots).
constexpr uint32_t REGION_MAPS = Shared::REGION_MAPS;
constexpr uint32_t REGION_MAP_COUNT = Shared::REGION_MAP_COUNT;
constexpr uint32_t REGION_BYTES = Shared::REGION_BYTES;
// A layout map.
constexpr uint32_t MAP_DEF = Shared::MAP_DEF;                       // slot: map definition
constexpr uint32_t MAP_NAME_TEXT = Shared::LAYOUT_MAP_BYTES;        // u32 text id
constexpr uint32_t MAP_RECT = MAP_NAME_TEXT + 4;                    // four floats x0, y0, x1, y1
constexpr uint32_t MAP_CONTINENT_RECT = MAP_RECT + 16;              // four floats cx0, cy0, cx1, cy1 (>= 0)
constexpr uint32_t MAP_POIS = MAP_CONTINENT_RECT + 16;              // slot: point entries
constexpr uint32_t MAP_POI_COUNT = MAP_POIS + 4;                    // u32
constexpr uint32_t MAP_TASKS = MAP_POI_COUNT + 4;                    // slot: task entries
constexpr uint32_t MAP_TASK_COUNT = MAP_TASKS + 4;                   // u32
constexpr uint32_t MAP_TRAININGS = MAP_TASK_COUNT + 4;               // slot: training-point entries
constexpr uint32_t MAP_TRAINING_COUNT = MAP_TRAININGS + 4;           // u32
// The skill-challenge entries are the layout map's list the character
// module counts.
constexpr uint32_t MAP_CHALLENGES = Shared::MAP_CHALLENGES;         // slot: skill-challenge entries
constexpr uint32_t MAP_CHALLENGE_COUNT = Shared::MAP_CHALLENGE_COUNT;  // u32
constexpr uint32_t MAP_TYPE26S = MAP_TRAINING_COUNT + 4;             // slot: type-26 entries
constexpr uint32_t MAP_TYPE26_COUNT = MAP_TYPE26S + 4;               // u32
constexpr uint32_t MAP_GOD_SHRINES = MAP_TYPE26_COUNT + 4;           // slot: god-shrine entries
constexpr uint32_t MAP_GOD_SHRINE_COUNT = MAP_GOD_SHRINES + 4;       // u32
constexpr uint32_t LAYOUT_MAP_BYTES = MAP_GOD_SHRINE_COUNT + 4;

// A task entry: its task definition (data id: the task id; its name text
// after the common header) and its position in map coordinates.
constexpr uint32_t TASK_DEF = 0;       // slot: task definition
constexpr uint32_t TASK_POSITION = 4;  // two floats
constexpr uint32_t TASK_BYTES = 12;
constexpr uint32_t TASK_DEF_NAME_TEXT = ContentSchema::RECORD_HEADER_BYTES;  // u32 text id
constexpr uint32_t TASK_DEF_BYTES = TASK_DEF_NAME_TEXT + 4;
// A training-point entry: its sector (none: a null slot), its definition
// (content type 59; data id: the point's id) and its position.
constexpr uint32_t CONTENT_TYPE_TRAINING_POINT = 59;
constexpr uint32_t TRAINING_SECTOR = 0;    // slot: sector definition
constexpr uint32_t TRAINING_DEF = 4;       // slot: training-point definition
constexpr uint32_t TRAINING_POSITION = 8;  // two floats
constexpr uint32_t TRAINING_BYTES = 16;
// A skill-challenge entry: the id its Guid is expected to have, its
// sector, the challenge's Guid and its position. Challenges are content
// records of type 238 (data id: the challenge's id).
constexpr uint32_t CONTENT_TYPE_SKILL_CHALLENGE = 238;
constexpr uint32_t CHALLENGE_ID = Shared::CHALLENGE_ID;              // u32
constexpr uint32_t CHALLENGE_SECTOR = Shared::CHALLENGE_SECTOR;      // slot: sector definition
constexpr uint32_t CHALLENGE_GUID = Shared::CHALLENGE_GUID;          // Guid, 16 bytes
constexpr uint32_t CHALLENGE_POSITION = Shared::CHALLENGE_POSITION;  // two floats
constexpr uint32_t CHALLENGE_BYTES = Shared::CHALLENGE_BYTES;
// A god-shrine entry: its position (x, y in map coordinates, then z), its
// shrine's point of interest and the marker texts while usable and while not.
constexpr uint32_t GOD_SHRINE_POSITION = 0;  // three floats
constexpr uint32_t GOD_SHRINE_POI = 12;      // slot: point-of-interest definition
constexpr uint32_t GOD_SHRINE_TEXT_1 = 16;   // u32 text id: the marker's text in state 1
constexpr uint32_t GOD_SHRINE_TEXT_0 = 20;   // u32 text id: in state 0
constexpr uint32_t GOD_SHRINE_BYTES = 24;
// A type-26 entry: a position.
constexpr uint32_t TYPE26_POSITION = 0;  // two floats
constexpr uint32_t TYPE26_BYTES = 8;
// A point of interest of a layout map.
constexpr uint32_t POI_ID = 0;         // u32
constexpr uint32_t POI_POSITION = 4;   // two floats, map coordinates
constexpr uint32_t POI_MAP_DEF = 12;   // slot: map definition
constexpr uint32_t POI_BYTES = 16;

// The map definition's layout fields, after the character module's.
constexpr uint32_t MAP_DEF_DEFAULT_FLOOR = Shared::MAP_DEF_BYTES;    // i32
constexpr uint32_t MAP_DEF_NAME_TEXT = MAP_DEF_DEFAULT_FLOOR + 4;    // u32 text id
// The name of the manifest that holds the map's content (prepared as
// "Map<name>" before a redirect there); 0 when the map has none.
constexpr uint32_t MAP_DEF_MANIFEST_NAME = MAP_DEF_NAME_TEXT + 4;  // slot: text
constexpr uint32_t MAP_DEF_BYTES = MAP_DEF_MANIFEST_NAME + 4;

// A navigation node.
constexpr uint32_t NODE_ID = ContentSchema::RECORD_HEADER_BYTES;  // u32
constexpr uint32_t NODE_POSITION = NODE_ID + 4;                   // three floats
constexpr uint32_t NODE_TYPE = NODE_POSITION + 12;                // u32: 0, 1 or 2
constexpr uint32_t NODE_BYTES = NODE_TYPE + 4;
// A navigation link: its two node records, its intermediate points (a slot
// to a {points slot, count} record, 0 for none) and its direction.
constexpr uint32_t LINK_NODE_1 = ContentSchema::RECORD_HEADER_BYTES;  // slot: node record
constexpr uint32_t LINK_NODE_2 = LINK_NODE_1 + 4;                     // slot: node record
constexpr uint32_t LINK_POINTS = LINK_NODE_2 + 4;                     // slot: points record
constexpr uint32_t LINK_DIRECTION = LINK_POINTS + 4;                  // u32: 0 both, 1 from node 1, 2 from node 2
constexpr uint32_t LINK_BYTES = LINK_DIRECTION + 4;
constexpr uint32_t POINTS_ENTRIES = 0;  // slot: three floats each
constexpr uint32_t POINTS_COUNT = 4;    // u32
constexpr uint32_t POINTS_BYTES = 8;
constexpr uint32_t POINT_BYTES = 12;

// Lists longer than this are content faults (logged, not walked).
constexpr uint32_t LIST_MAX = Shared::LIST_MAX;
}  // namespace MapLayoutSchema
