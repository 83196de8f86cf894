#pragma once
// What the world contexts answer the modules below them through their
// hooks, installed by the world contexts' start-up and taken back at the
// client's shutdown:
//  - the character's quests ask the quest context for the story instance's
//    goal (its current quest and step), the storyline configuration names
//    and the quest context's operation of message 395 (SetCurrent);
//  - the markers and the floor changers find their marker definitions in
//    the content (content type 241, by content id, and through the
//    configuration ids of a floor changer's kind).
//
// The marker definitions are read once per record and kept until the
// shutdown (markers hold them).

#include <cstdint>

#include "Vara/World/Marker/MkrCliMarker.h"

// A marker definition record (content type 241), after its common header:
// its effect (a slot, 0 none), its bang and icon file names (text slots),
// its flag word, its filter record (a slot whose first word the filter test
// compares), its name text and its notify flag (non-zero: markers of it
// raise the "flagged" notifications too), then what the world map draws:
// the icon and alternate icon file ids, the icon's width and height and
// the visibility radius (float bits), the lowest level and the filter type.
namespace MarkerDefSchema {
constexpr uint32_t EFFECT = 0;   // relative to the end of the header
constexpr uint32_t BANG = 4;     // slot: file name
constexpr uint32_t ICON = 8;     // slot: file name
constexpr uint32_t FLAGS = 12;   // u32
constexpr uint32_t FILTER = 16;  // slot: filter record, its word first
constexpr uint32_t NAME_TEXT = 20;
constexpr uint32_t NOTIFY = 24;
constexpr uint32_t ICON_FILE_ID = 28;
constexpr uint32_t ALT_ICON_FILE_ID = 32;
constexpr uint32_t ICON_WIDTH = 36;   // float bits
constexpr uint32_t ICON_HEIGHT = 40;  // float bits
constexpr uint32_t MIN_LEVEL = 44;
constexpr uint32_t FILTER_TYPE = 48;
constexpr uint32_t RADIUS = 52;       // float bits
constexpr uint32_t BYTES = 56;
}  // namespace MarkerDefSchema

// The marker definition of a content id; null when the content has none.
const MarkerClient::MarkerDef* WldMarkerDefOfContent(uint32_t defId);
// The marker definition that a configuration id names (a configuration
// record stands for the definition it configures); null without one.
const MarkerClient::MarkerDef* WldMarkerDefOfConfig(uint32_t configId);

void WldCharHooksStartup();
void WldCharHooksShutdown();
