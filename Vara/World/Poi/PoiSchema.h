#pragma once
// The content records the point-of-interest context reads: the point of
// interest (content type 37, found by data id) and its unlock record, and
// the seven travel-cost values. Every offset is a byte offset inside its
// record; a slot names another record in the content arena.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Vara/Content/ContentSchema.h"

namespace PoiSchema {
constexpr uint32_t CONTENT_TYPE_POI = 37;
constexpr uint32_t CONTENT_TYPE_TEAM = 320;

// The kinds of point of interest (below TYPES).
constexpr uint32_t TYPES = 4;
constexpr uint32_t TYPE_RES_SHRINE = 1;
constexpr uint32_t TYPE_UNLOCK = 2;
// Points the world map marks once unlocked (vistas and the like).
constexpr uint32_t TYPE_MARKED = 3;

// Flag bit 1: the shrine is available whatever the server says.
constexpr uint32_t FLAG_ALWAYS_AVAILABLE = 2;

// A point of interest; the data id is its key and its bit in the unlock set.
constexpr uint32_t POI_DATA_ID = ContentSchema::RECORD_DATA_ID;
constexpr uint32_t POI_FLAGS = ContentSchema::RECORD_HEADER_BYTES;  // u32
constexpr uint32_t POI_MAP = POI_FLAGS + 4;                         // slot: map definition
constexpr uint32_t POI_NAME_TEXT = POI_MAP + 4;                     // u32 text id
constexpr uint32_t POI_TYPE = POI_NAME_TEXT + 4;                    // u32, below TYPES
constexpr uint32_t POI_UNLOCK = POI_TYPE + 4;                       // slot: unlock record (type 2 only)
constexpr uint32_t POI_FLOOR = POI_UNLOCK + 4;                      // u32: the floor its marker stands on
constexpr uint32_t POI_BYTES = POI_FLOOR + 4;
// The unlock record: a marker definition per observer state and the shrine
// that governs the unlock point (0 for none).
constexpr uint32_t UNLOCK_MARKER_0 = 0;  // slot: marker definition
constexpr uint32_t UNLOCK_MARKER_1 = 4;  // slot: marker definition
constexpr uint32_t UNLOCK_SHRINE = 8;    // slot: point of interest
constexpr uint32_t UNLOCK_BYTES = 12;

// The map definition's flags read by the travel rule.
constexpr uint32_t MAP_FLAG_FREE_INSIDE = 0x8;
constexpr uint32_t MAP_FLAG_GUILD = 0xa00000;
constexpr uint32_t MAP_FLAG_COMPLETION = 0x200;

// The travel-cost values, each a value record (a number or an integer at
// ContentSchema::VALUE_RECORD_VALUE) under a fixed Guid of the content.
enum TravelValue : uint32_t {
    TRAVEL_BASE_MAP,
    TRAVEL_DISTANCE,
    TRAVEL_DISTANCE_MULTIPLIER,
    TRAVEL_PER_LEVEL,
    TRAVEL_REVIVE_MULTIPLIER,
    TRAVEL_START_LEVEL,
    TRAVEL_PLAYER_LEVEL_DISCOUNT,
    TRAVEL_VALUES
};
// The Guid of a travel value.
inline Guid TravelValueGuid(TravelValue value) {
    Guid guid = {};
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&guid);
    bytes[0] = static_cast<uint8_t>(value + 1);
    bytes[13] = 0x37;
    bytes[14] = 0x50;
    bytes[15] = 0x4F;
    return guid;
}
}  // namespace PoiSchema
