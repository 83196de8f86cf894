#pragma once
// The coin cost of travelling to a point of interest: a pure function of
// the content's seven travel values, the character's level, the kinds and
// flags of the two maps and the distance between the character and the
// point on their continent. The point-of-interest context gathers these
// (PoiCliContext.h); the world map's tooltips and tests call it directly.
//
//   PoiTravelConfig config;
//   PoiTravelReadConfig(&config);     // logs each value the content lacks
//   const uint32_t coins = PoiTravelCost(config, query);

#include <cstdint>

struct PoiTravelConfig {
    float baseMap = 0;
    float distance = 0;            // free distance, continent units
    float distanceMultiplier = 0;  // per unit past it
    float perLevel = 0;            // per level from startLevel on
    float reviveMultiplier = 0;    // per level past playerLevelDiscount, when reviving
    int32_t startLevel = 0;
    int32_t playerLevelDiscount = 0;
};

struct PoiTravelQuery {
    uint32_t currentMapType = 0;
    uint32_t destinationMapType = 0;
    uint32_t destinationMapFlags = 0;
    // The destination is the current map.
    bool sameMap = false;
    // Both maps belong to the same guild (asked only for guild maps).
    bool sameGuild = false;
    bool currentMapPvp = false;
    uint32_t level = 0;
    // In continent units; a negative or not-a-number distance is 0.
    float distance = 0;
    bool revive = false;
};

// Reads the seven values from content. Each one that is missing or of the
// wrong kind is logged and reads as 0; false when any was.
bool PoiTravelReadConfig(PoiTravelConfig* out);

uint32_t PoiTravelCost(const PoiTravelConfig& config, const PoiTravelQuery& query);
