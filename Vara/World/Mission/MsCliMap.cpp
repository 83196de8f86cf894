// The map-kind tests over the current map definition.

#include "Vara/World/Mission/MsCliMap.h"

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/World/Mission/MsCliContext.h"

using namespace MissionMap;

namespace {

uint32_t MapWord(const void* mapDef, uint32_t offset, uint32_t fallback) {
    const uint8_t* field = mapDef ? ContentArenaRange(ContentArenaOffsetOf(mapDef) + offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : fallback;
}

// The current map's PvP type, PVP_TYPES without a map.
uint32_t CurrentPvpType() { return MissionMapDefGetPvpType(MissionCliGetMapDef()); }
// The current map's type, MAP_TYPES without a map.
uint32_t CurrentType() {
    const void* mapDef = MissionCliGetMapDef();
    return mapDef ? MissionMapDefGetType(mapDef) : MAP_TYPES;
}

constexpr uint32_t MAP_FLAG_PLACEHOLDER = 1u << 10;

// A flag of the current map, which the caller needs to exist.
bool CurrentMapFlag(unsigned bit, const char* what) {
    const void* mapDef = MissionCliGetMapDef();
    DATA_CHECK(mapDef, false, "%s: mapDef", what);
    return (MissionMapDefGetFlags(mapDef) >> bit & 1) != 0;
}

constexpr uint8_t VARA_TYPE_BY_MAP_TYPE[MAP_TYPES] = {4,  1,  11, 6,  4,  3,  VARA_TYPES, 9,  5, 7,
                                                      14, 13, 12, VARA_TYPES, 16, 17, 18, 19, 20};

}  // namespace

uint32_t MissionMapDefGetType(const void* mapDef) { return MapWord(mapDef, MAP_DEF_TYPE, 0); }
uint32_t MissionMapDefGetFlags(const void* mapDef) { return MapWord(mapDef, MAP_DEF_FLAGS, 0); }
uint32_t MissionMapDefGetPvpType(const void* mapDef) { return MapWord(mapDef, MAP_DEF_PVP_TYPE, PVP_TYPES); }

uint32_t MissionMapTypeToVaraType(uint32_t mapType) {
    return mapType < MAP_TYPES ? VARA_TYPE_BY_MAP_TYPE[mapType] : VARA_TYPES;
}

bool MapTypeIsInstance(uint32_t mapType) { return mapType == MAP_TYPE_INSTANCE; }
bool MapTypeIs5Or16(uint32_t mapType) { return mapType == 5 || mapType == 16; }
bool MapTypeIs7(uint32_t mapType) { return mapType == 7; }
bool MapTypeIsWvw(uint32_t mapType) { return (mapType >= 9 && mapType <= 12) || mapType == 14 || mapType == 15; }
bool MapDefHasFlag24(const void* mapDef) { return (MissionMapDefGetFlags(mapDef) >> 24 & 1) != 0; }
bool MapDefHasFlag28(const void* mapDef) { return (MissionMapDefGetFlags(mapDef) >> 28 & 1) != 0; }

const void* MissionCliGetMapDef() {
    const MissionClient::CContext* context = MissionClientContext();
    return context ? context->GetMapDef() : nullptr;
}

bool MissionIsCurrentMapActivity() { return CurrentPvpType() == PVP_TYPE_ACTIVITY; }
bool MissionIsCurrentMapNonDefaultMode() { return CurrentPvpType() != PVP_TYPES; }
bool MissionIsCurrentMapNonActivityMode() {
    const uint32_t type = CurrentPvpType();
    return type != PVP_TYPES && type != PVP_TYPE_ACTIVITY;
}
bool MissionIsCurrentMapPvp() { return CurrentPvpType() == PVP_TYPE_PVP; }
bool MissionIsCurrentMapOtherMode() {
    const uint32_t type = CurrentPvpType();
    return type != PVP_TYPES && type != PVP_TYPE_ACTIVITY && type != PVP_TYPE_PVP;
}
bool MissionIsCurrentMapWvw() { return MapTypeIsWvw(CurrentType()); }
bool MissionIsCurrentMapWvwHub() { return CurrentType() == 15; }
bool MissionIsCurrentMapFlag24() { return MapDefHasFlag24(MissionCliGetMapDef()); }

bool MapDefIsFlag24Feature(const void* mapDef) {
    // The account feature the flag asks for is granted to no account.
    constexpr bool ACCOUNT_HAS_FEATURE = false;
    return ACCOUNT_HAS_FEATURE && MapDefHasFlag24(mapDef);
}

bool MapIdIsPlaceholder(uint32_t mapId) {
    const void* mapDef = ContentContext()->GetMapDef(mapId);
    return !mapDef || (MissionMapDefGetFlags(mapDef) & MAP_FLAG_PLACEHOLDER);
}

bool MissionIsCurrentMapType7() { return CurrentType() == 7; }
bool MissionIsCurrentMapType7WithFlag26() {
    return MissionIsCurrentMapType7() && (MissionMapDefGetFlags(MissionCliGetMapDef()) >> 26 & 1);
}

bool MissionCurrentMapTypeIs5Or16() {
    const void* mapDef = MissionCliGetMapDef();
    DATA_CHECK(mapDef, false, "MissionCurrentMapTypeIs5Or16: mapDef");
    return MapTypeIs5Or16(MissionMapDefGetType(mapDef));
}
bool MissionCurrentMapFlag0() { return CurrentMapFlag(0, "MissionCurrentMapFlag0"); }
bool MissionCurrentMapFlag11() { return CurrentMapFlag(11, "MissionCurrentMapFlag11"); }
bool MissionCurrentMapFlag21() { return CurrentMapFlag(21, "MissionCurrentMapFlag21"); }
bool MissionCurrentMapFlag23() { return CurrentMapFlag(23, "MissionCurrentMapFlag23"); }
bool MissionCurrentMapFlag25() { return CurrentMapFlag(25, "MissionCurrentMapFlag25"); }
