#pragma once
// What kind of map the current one is: the map definition the session is
// on and the tests the interface, the HUD and the rules ask of it. The
// tests answer false before the server has sent a map.
//
// Map definitions are content records of type 30; the fields read here
// follow the record's common header (the content writer lays them out so).

#include <cstdint>

namespace MissionMap {
constexpr uint32_t MAP_DEF_TYPE = 36;      // u32 map type (0 to 18)
constexpr uint32_t MAP_DEF_FLAGS = 40;     // u32
constexpr uint32_t MAP_DEF_PVP_TYPE = 44;  // u32 PvP game type (14: none)

constexpr uint32_t MAP_TYPE_INSTANCE = 4;
constexpr uint32_t MAP_TYPES = 19;
constexpr uint32_t PVP_TYPE_ACTIVITY = 0;
constexpr uint32_t PVP_TYPE_PVP = 8;
constexpr uint32_t PVP_TYPES = 14;
// The game type of a map type; VARA_TYPES for map types 6 and 13 and any
// type past the table.
constexpr uint32_t VARA_TYPE_CHARCREATE = 1;
constexpr uint32_t VARA_TYPES = 21;
}  // namespace MissionMap

// The map definition's fields (0, and PVP_TYPES for the PvP type, for none).
uint32_t MissionMapDefGetType(const void* mapDef);
uint32_t MissionMapDefGetFlags(const void* mapDef);
uint32_t MissionMapDefGetPvpType(const void* mapDef);
// The file id of the art the loading screen shows for the map; 0 when the
// definition names none (or names a file by something other than its id).
uint32_t MissionMapDefGetLoadingArt(const void* mapDef);
uint32_t MissionMapTypeToVaraType(uint32_t mapType);

bool MapTypeIsInstance(uint32_t mapType);
bool MapTypeIs5Or16(uint32_t mapType);
bool MapTypeIs7(uint32_t mapType);
bool MapTypeIsWvw(uint32_t mapType);
bool MapDefHasFlag24(const void* mapDef);
bool MapDefHasFlag28(const void* mapDef);
// Flag 24 behind the account's feature test, which no account passes yet.
bool MapDefIsFlag24Feature(const void* mapDef);
// A map id that stands for no playable map: the content has no definition
// for it, or its definition has flag bit 10.
bool MapIdIsPlaceholder(uint32_t mapId);

// The current map of the calling thread's session, or null.
const void* MissionCliGetMapDef();
// The last public map the session entered; 0 before one or without a context.
uint32_t MissionCliGetLastPublicMapId();
bool MissionIsCurrentMapActivity();
bool MissionIsCurrentMapNonDefaultMode();
bool MissionIsCurrentMapNonActivityMode();
bool MissionIsCurrentMapPvp();
bool MissionIsCurrentMapOtherMode();
bool MissionIsCurrentMapWvw();
bool MissionIsCurrentMapWvwHub();
bool MissionIsCurrentMapFlag24();
// Map type 7, and that with flag bit 26; false without a map.
bool MissionIsCurrentMapType7();
bool MissionIsCurrentMapType7WithFlag26();
// These need a current map: without one they log a data-check line and
// answer false.
bool MissionCurrentMapTypeIs5Or16();
bool MissionCurrentMapFlag0();
bool MissionCurrentMapFlag11();
bool MissionCurrentMapFlag21();
bool MissionCurrentMapFlag23();
bool MissionCurrentMapFlag25();
// Whether the current map lies in the special region (a layout region the
// content names by a fixed Guid); without a map or that region, a
// data-check line and false.
bool MissionIsCurrentMapInSpecialRegion();

// Whether an item may be used on the current map, from its type and flags
// and the map's kind.
struct ItemConstDef;
bool MissionIsItemUsableOnCurrentMap(const ItemConstDef* itemDef);
