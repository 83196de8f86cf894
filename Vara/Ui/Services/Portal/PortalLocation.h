#pragma once
// The location text of a portal user (a contact, a guild or party member):
// the map they are on, their home world, or "map, world".

#include <cstdint>

#include "Core/Collections/Array.h"

namespace Ui {

// What the portal reports of a user's place.
struct PortalUserLocation {
    uint32_t map = 0;           // the current map's content id, 0: none
    uint32_t homeWorld = 0;     // the home world word
    uint32_t currentWorld = 0;  // the world the user plays on now
};

// The location's parts.
constexpr uint32_t PORTAL_LOCATION_MAP = 0x1;
constexpr uint32_t PORTAL_LOCATION_WORLD = 0x2;

// The home world word's bits.
constexpr uint32_t PORTAL_WORLD_CURRENT = 0x80000000u;  // the current world stands for it
constexpr uint32_t PORTAL_WORLD_HIDDEN = 0x40000000u;
constexpr uint32_t PORTAL_WORLD_NONE = 0x10000000u;
constexpr uint32_t PORTAL_WORLD_ID_MASK = 0x0FFFFFFFu;

// The content and the world-versus-world context as the text reads them;
// each unset (or a null name) reads as unknown.
struct PortalLocationSources {
    // The map's content record: whether it is a world-versus-world map and
    // its coded name (null: none; false: no such record).
    bool (*map)(uint32_t map, bool* wvw, const char16_t** name) = nullptr;
    // The world-versus-world context: whether the world is its own, and its
    // coded name of the map for that world (null: none).
    bool (*wvwOwnWorld)(uint32_t world) = nullptr;
    const char16_t* (*wvwMapName)(uint32_t map, uint32_t world) = nullptr;
    // The coded name of a world's content record (null: none).
    const char16_t* (*worldName)(uint32_t world) = nullptr;
};
void PortalSetLocationSources(const PortalLocationSources& sources);

// The coded text of the user's location (user null: the unknown text).
// parts 0 asks for nothing: the empty text.
const char16_t* PortalUserLocationText(const PortalUserLocation* user, uint32_t parts, TArray<char16_t>* buffer);

}  // namespace Ui
