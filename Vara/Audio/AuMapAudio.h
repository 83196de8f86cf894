#pragma once
// The map's ambient regions as the content describes them, made into the
// map audio module's regions at the end of a map load. A record the module
// cannot play (a gain above 0 dB, no shape, an unknown override mode) is
// left out and named once in the log, and the rest of the map still sounds.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Map/Audio/MapAudioRegion.h"

class MapAudioManager;

namespace Au {

enum EAuRegionShape : uint32_t {
    AU_REGION_SHAPE_NONE = 0,
    AU_REGION_SHAPE_POINT = 1,
    AU_REGION_SHAPE_POLYGON = 2,
    AU_REGION_SHAPE_VOLUME = 3,
    AU_REGION_SHAPE_BOX = 4,
};
// A stored orientation of this value means a random one.
constexpr float AU_REGION_RANDOM_ORIENTATION = 1e30f;

struct AuAmbientRegionRecord {
    uint32_t id = 0;
    uint32_t shape = AU_REGION_SHAPE_NONE;
    // A region with a sound of its own plays it at the shape (a source).
    bool storedSound = false;
    float volumeDb = 0.0f;
    const char16_t* sound = nullptr;
    int32_t priority = 0;
    // 0 or 1: whether the override sounds add to the ambience or replace it.
    uint32_t overrideMode = 0;
    const MapAudioLayer* overrides = nullptr;
    uint32_t overrideCount = 0;
    Coord3f position = {0, 0, 0};
    float orientation = 0.0f;
    const Coord3f* points = nullptr;
    uint32_t pointCount = 0;
    float radius = 0.0f;
};

// The region of a record; false with what is wrong when there is none.
bool AuRegionFromRecord(const AuAmbientRegionRecord& record, MapAudioRegionDesc* out, const char** fault);
// Adds the records' regions to the map's audio; returns how many it added.
unsigned AuApplyMapRegions(MapAudioManager* manager, const AuAmbientRegionRecord* records, unsigned count);

}  // namespace Au
