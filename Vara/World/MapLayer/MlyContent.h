#pragma once
// The map layer records of the content (type 220), read into the layers
// the map layer context applies. A record lists its prop effects {type,
// tag, data: the animation token, or for a continuous blend the slot of its
// blend definition} and its audio effects {tag, type}; a blend definition
// lists {animation token, normal and blend evaluator blueprints}. Records
// are read on first use and kept until the content is cleared.
//
//   MapLayerSetFinder(&MapLayerContentFind);
//
// Everything runs on the client context thread.

#include <cstdint>

#include "Vara/Content/ContentSchema.h"
#include "Vara/World/MapLayer/MlyContext.h"

namespace MapLayerSchema {
constexpr uint32_t CONTENT_TYPE_MAP_LAYER = 220;
constexpr uint32_t LAYER_PROP_EFFECTS = ContentSchema::RECORD_HEADER_BYTES;  // slot
constexpr uint32_t LAYER_PROP_EFFECT_COUNT = LAYER_PROP_EFFECTS + 4;         // u32
constexpr uint32_t LAYER_AUDIO_EFFECTS = LAYER_PROP_EFFECT_COUNT + 4;        // slot
constexpr uint32_t LAYER_AUDIO_EFFECT_COUNT = LAYER_AUDIO_EFFECTS + 4;       // u32
constexpr uint32_t LAYER_BYTES = LAYER_AUDIO_EFFECT_COUNT + 4;
// A prop effect: type, tag (u32), data (u64).
constexpr uint32_t PROP_EFFECT_BYTES = 16;
// An audio effect: tag, type (u32).
constexpr uint32_t AUDIO_EFFECT_BYTES = 8;
// A blend definition: entries (slot), count (u32); an entry: token (u64),
// normal and blend blueprints (slots).
constexpr uint32_t BLEND_BYTES = 8;
constexpr uint32_t BLEND_ENTRY_BYTES = 16;
// A blueprint: type, then two slots (add, subtract), an i32 (integer) or
// a float (number).
constexpr uint32_t BLUEPRINT_BYTES = 12;
// More is content damage: refused (logged).
constexpr uint32_t EFFECTS_MAX = 256;
// The blueprints one record may read in all (a slot named twice is read
// twice, so blueprints that share their parts would multiply level by
// level); the ones past it are refused (logged) and count as 0.
constexpr uint32_t BLUEPRINTS_MAX = 1024;
}  // namespace MapLayerSchema

// The layer of the record with this data id; null when the content has none
// (or it is damaged beyond reading).
const MapLayerClient::Layer* MapLayerContentFind(uint32_t layerId);
// Forgets every layer read (the content is about to change).
void MapLayerContentClear();
