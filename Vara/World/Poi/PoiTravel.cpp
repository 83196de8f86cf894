// The travel-cost rule and the reading of its values from content.

#include "Vara/World/Poi/PoiTravel.h"

#include <cmath>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/World/Poi/PoiSchema.h"

namespace {

// Reads seven tuning values from content and works out a travel cost from them.
// PoiTravelReadConfig fills the config, leaving 0 where a value is missing or of the wrong kind.
// PoiTravelCost first settles the free cases, then computes (distance part + base) * level table
// entry + level part, adds the revive part if asked, and rounds to a whole number. It takes the
// config as given, so a failed read shows only in the reader's result.
constexpr float FLOAT_MAX = 3.4028235e38f;

// The value record's word, when the record exists and is of the kind.
bool ReadValue(PoiSchema::TravelValue value, uint32_t kind, const char* name, uint32_t* out) {
    const void* record = ContentContext()->FindByGuid(PoiSchema::TravelValueGuid(value));
    const uint8_t* bytes = record ? ContentArenaRange(ContentArenaOffsetOf(record), ContentSchema::VALUE_RECORD_BYTES)
                                  : nullptr;
    // On failure the output is left untouched, which is why both callers start from a zero word.
    if (!DATA_CHECK_OK(bytes && BytesLoadLe32(bytes + ContentSchema::RECORD_TYPE) == kind, "travel cost: %s", name))
        return false;
    *out = BytesLoadLe32(bytes + ContentSchema::VALUE_RECORD_VALUE);
    return true;
}

bool ReadNumber(PoiSchema::TravelValue value, const char* name, float* out) {
    uint32_t bits = 0;
    const bool found = ReadValue(value, Content::CONTENT_TYPE_NUMBER, name, &bits);
    std::memcpy(out, &bits, sizeof *out);
    // A value that is not a number would spread into every cost.
    if (!std::isfinite(*out))
        *out = 0;
    // A value that is not finite reads as 0 but still counts as found.
    return found;
}

bool ReadInteger(PoiSchema::TravelValue value, const char* name, int32_t* out) {
    uint32_t word = 0;
    const bool found = ReadValue(value, Content::CONTENT_TYPE_INTEGER, name, &word);
    *out = static_cast<int32_t>(word);
    return found;
}

bool IsFreeKind(uint32_t mapType) { return mapType == 2 || mapType == 4 || mapType == 7; }
bool IsWvwKind(uint32_t mapType) { return (mapType >= 9 && mapType <= 12) || mapType == 14 || mapType == 15; }

}  // namespace

bool PoiTravelReadConfig(PoiTravelConfig* out) {
    using namespace PoiSchema;
    *out = {};
    bool all = ReadNumber(TRAVEL_BASE_MAP, "baseMap", &out->baseMap);
    // The &= form does not short-circuit, so every value is read and each missing one is logged.
    all &= ReadNumber(TRAVEL_DISTANCE, "distanceConfig", &out->distance);
    all &= ReadNumber(TRAVEL_DISTANCE_MULTIPLIER, "distanceMultiplier", &out->distanceMultiplier);
    all &= ReadNumber(TRAVEL_PER_LEVEL, "perLevelConfig", &out->perLevel);
    all &= ReadNumber(TRAVEL_REVIVE_MULTIPLIER, "reviveMuliplierConfig", &out->reviveMultiplier);
    all &= ReadInteger(TRAVEL_START_LEVEL, "startLevelConfig", &out->startLevel);
    all &= ReadInteger(TRAVEL_PLAYER_LEVEL_DISCOUNT, "playerLevelDiscount", &out->playerLevelDiscount);
    return all;
}

uint32_t PoiTravelCost(const PoiTravelConfig& config, const PoiTravelQuery& query) {
    if (IsWvwKind(query.currentMapType) && IsWvwKind(query.destinationMapType))
        return 0;
    const bool guildMap = (query.destinationMapFlags & PoiSchema::MAP_FLAG_GUILD) != 0;
    // A guild map of the player's own guild is treated like the current map, but either is free
    // only if a condition below also holds.
    if (query.sameMap || (guildMap && query.sameGuild)) {
        if (IsFreeKind(query.destinationMapType) || query.currentMapPvp ||
            (query.destinationMapFlags & PoiSchema::MAP_FLAG_FREE_INSIDE))
            return 0;
    }
    // The level table ends at the highest level; a level past it (the
    // server's) costs what the highest does.
    const unsigned level = query.level < CONST_TABLE_LEVELS ? query.level : CONST_TABLE_LEVELS - 1;
    float levelCost = 0;
    // Widened to 64 bits so a negative startLevel compares as signed; against an unsigned level,
    // -1 would become the largest value.
    if (static_cast<int64_t>(level) >= config.startLevel) {
        const float raw = static_cast<float>(static_cast<int64_t>(level) - config.startLevel) * config.perLevel;
        // Rounds half up: level 10, start 4 and 1.25 per level give 7.5, so 8.
        levelCost = raw > 0 ? std::floor(raw + 0.5f) : 0;
    }
    const float lut = static_cast<float>(ConstGetWaypointCost(level));
    float distance = query.distance;
    // Written as a negation so that NaN becomes 0 along with negative distances.
    if (!(distance > 0))
        distance = 0;
    // Infinity is capped because infinity times a zero multiplier would be NaN.
    if (distance > FLOAT_MAX)
        distance = FLOAT_MAX;
    // Only distance beyond the threshold costs: 3000 against 1000 at 0.01 gives 20.
    float past = (distance - config.distance) * config.distanceMultiplier;
    if (!(past > 0))
        past = 0;
    // With past 20, base 10, table entry 2 and level part 8 this is 68. Double keeps large
    // products from overflowing a float.
    double cost = (static_cast<double>(past) + config.baseMap) * lut + levelCost;
    if (query.revive) {
        const double revive = (static_cast<double>(level) - config.playerLevelDiscount) * config.reviveMultiplier;
        // A level at or below the discount, with a positive multiplier, adds nothing; the cost is
        // never lowered.
        if (revive > 0)
            cost += revive;
    }
    if (!(cost > 0))
        return 0;
    cost += 0.5;
    // Adding 0.5 and truncating rounds to nearest. The cap comes first because converting a double
    // beyond the 32-bit range is undefined.
    return cost >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(cost);
}
