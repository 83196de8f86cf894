// The map-kind tests over the current map definition.

#include "Vara/World/Mission/MsCliMap.h"

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Item/ItemConst.h"
#include "Vara/World/Layout/MlCache.h"
#include "Vara/World/Mission/MsCliContext.h"

using namespace MissionMap;

namespace {

// Answers questions about map definitions, mostly the one the calling thread's session is on, by
// reading little-endian words from the definition's content record and comparing them with fixed
// type, flag and PvP values. The current-map tests fetch the definition from the mission context
// on each call and keep nothing, so an answer holds only until the map changes. Every word read
// goes through this helper, which returns the caller's fallback when there is no definition or the
// arena yields no four bytes at that offset. The item test at the end combines these answers in a
// fixed order of precedence.
uint32_t MapWord(const void* mapDef, uint32_t offset, uint32_t fallback) {
    const uint8_t* field = mapDef ? ContentArenaRange(ContentArenaOffsetOf(mapDef) + offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : fallback;
}

// The current map's PvP type, PVP_TYPES without a map.
uint32_t CurrentPvpType() { return MissionMapDefGetPvpType(MissionCliGetMapDef()); }
// The current map's type, MAP_TYPES without a map.
uint32_t CurrentType() {
    // The null test is needed because the type reader falls back to 0, which is a real map type;
    // MAP_TYPES (19) matches none of the type tests.
    const void* mapDef = MissionCliGetMapDef();
    return mapDef ? MissionMapDefGetType(mapDef) : MissionMap::MAP_TYPES;
}

constexpr uint32_t MAP_FLAG_PLACEHOLDER = 1u << 10;

// A flag of the current map, which the caller needs to exist.
bool CurrentMapFlag(unsigned bit, const char* what) {
    // The name in what appears in the data-check line, so each caller passes its own. The shift
    // runs before the mask: for bit 11, flags of 0x800 become 1.
    const void* mapDef = MissionCliGetMapDef();
    DATA_CHECK(mapDef, false, "%s: mapDef", what);
    return (MissionMapDefGetFlags(mapDef) >> bit & 1) != 0;
}

// The region of the layout whose maps count as the special region.
constexpr Guid SpecialRegionGuid() {
    constexpr uint32_t WORDS[4] = {0xfc0c11d4, 0x451b61a2, 0x717e79b0, 0x85560ad4};
    Guid guid = {};
    guid.data1 = WORDS[0];
    guid.data2 = static_cast<uint16_t>(WORDS[1]);
    // The second word holds two 16-bit fields, the low half in data2 and the high half here. The
    // last two words fill data4 lowest byte first, so i = 5 takes WORDS[3] shifted right by 8.
    guid.data3 = static_cast<uint16_t>(WORDS[1] >> 16);
    for (unsigned i = 0; i < 8; ++i)
        guid.data4[i] = static_cast<uint8_t>(WORDS[2 + i / 4] >> (8 * (i % 4)));
    return guid;
}

// The region's record carries a layout region after its common header.
bool InSpecialRegion(const void* mapDef) {
    namespace MS = MapLayoutSchema;
    using namespace MapLayoutClient;
    const uint8_t* record = static_cast<const uint8_t*>(ContentContext()->FindByGuid(SpecialRegionGuid()));
    DATA_CHECK(record, false, "MissionIsCurrentMapInSpecialRegion: regionDef");
    // The region's field offsets count from the end of the record header, so the header must be
    // skipped before any of them is used.
    const void* region = record + ContentSchema::RECORD_HEADER_BYTES;
    // A linear search that matches by record address, not by map id. Layout entries that yield no
    // record are passed over, and both callers rule out a null map first.
    const unsigned maps = MapLayoutListCount(region, MS::REGION_MAP_COUNT);
    for (unsigned m = 0; m < maps; ++m) {
        const void* layoutMap = MapLayoutListRecord(region, MS::REGION_MAPS, m, MS::LAYOUT_MAP_BYTES);
        if (layoutMap && MapLayoutMapGetMapDef(layoutMap) == mapDef)
            return true;
    }
    return false;
}

// Indexed by map type, with VARA_TYPES in slots 6 and 13. Types 0 and 4 both give 4, so the
// mapping can't be reversed. If MAP_TYPES grows, add the new entries here, because slots left out
// would become 0 rather than VARA_TYPES.
constexpr uint8_t VARA_TYPE_BY_MAP_TYPE[MissionMap::MAP_TYPES] = {4,  1,  11, 6,  4,  3,  VARA_TYPES, 9,  5, 7,
                                                      14, 13, 12, VARA_TYPES, 16, 17, 18, 19, 20};

}  // namespace

// Type 0 for a null definition looks like a real type 0, so a caller that must tell them apart
// tests the pointer first.
uint32_t MissionMapDefGetType(const void* mapDef) { return MapWord(mapDef, MAP_DEF_TYPE, 0); }
uint32_t MissionMapDefGetFlags(const void* mapDef) { return MapWord(mapDef, MAP_DEF_FLAGS, 0); }
uint32_t MissionMapDefGetPvpType(const void* mapDef) { return MapWord(mapDef, MAP_DEF_PVP_TYPE, PVP_TYPES); }
uint32_t MissionMapDefGetLoadingArt(const void* mapDef) {
    const char16_t* name = mapDef ? ItemConstRecordText(mapDef, ContentSchema::MAP_LOADING_ART) : nullptr;
    return name && name[0] ? FileConvertPathToId(name, nullptr) : 0;
}

uint32_t MissionMapTypeToVaraType(uint32_t mapType) {
    return mapType < MissionMap::MAP_TYPES ? VARA_TYPE_BY_MAP_TYPE[mapType] : VARA_TYPES;
}

bool MapTypeIsInstance(uint32_t mapType) { return mapType == MAP_TYPE_INSTANCE; }
bool MapTypeIs5Or16(uint32_t mapType) { return mapType == 5 || mapType == 16; }
bool MapTypeIs7(uint32_t mapType) { return mapType == 7; }
// Type 13 is left out of the range on purpose of the comparison: 12 and 14 pass, 13 and 16 don't.
bool MapTypeIsWvw(uint32_t mapType) { return (mapType >= 9 && mapType <= 12) || mapType == 14 || mapType == 15; }
bool MapDefHasFlag24(const void* mapDef) { return (MissionMapDefGetFlags(mapDef) >> 24 & 1) != 0; }
bool MapDefHasFlag28(const void* mapDef) { return (MissionMapDefGetFlags(mapDef) >> 28 & 1) != 0; }

const void* MissionCliGetMapDef() {
    const MissionClient::CContext* context = MissionClientContext();
    return context ? context->GetMapDef() : nullptr;
}

uint32_t MissionCliGetLastPublicMapId() {
    const MissionClient::CContext* context = MissionClientContext();
    return context ? context->GetLastPublicMapId() : 0;
}

bool MissionIsCurrentMapActivity() { return CurrentPvpType() == PVP_TYPE_ACTIVITY; }
bool MissionIsCurrentMapNonDefaultMode() { return CurrentPvpType() != PVP_TYPES; }
// The PvP type tests overlap: type 5 is non-default, non-activity and other mode, while type 8 is
// non-default, non-activity and PvP. Without a map the type is PVP_TYPES and all of them are
// false.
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
    // Type 7 can only come from an existing definition, so the flags are read only once a map is
    // known.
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

bool MissionIsCurrentMapInSpecialRegion() {
    const void* mapDef = MissionCliGetMapDef();
    DATA_CHECK(mapDef, false, "MissionIsCurrentMapInSpecialRegion: mapDef");
    return InSpecialRegion(mapDef);
}

bool MissionIsItemUsableOnCurrentMap(const ItemConstDef* itemDef) {
    ASSERTMSG(itemDef, "itemDef");
    if (!itemDef)
        return false;
    constexpr uint32_t USABLE_IN_SPECIAL_REGION = 0x200000;
    constexpr uint32_t NOT_ON_FLAG24_MAPS = 0x800000;
    constexpr uint32_t ON_FLAG25_MAPS = 0x40;
    constexpr uint32_t ON_PVP = 0x20, ON_ACTIVITY = 0x2, ON_FLAGGED_MAPS = 0x4, ON_OTHER_MODES = 0x10;
    constexpr uint32_t ON_WVW = 0x80, ON_ORDINARY_MAPS = 0x8;
    const uint32_t flags = itemDef->flags;
    const uint32_t type = itemDef->itemType;
    const void* mapDef = MissionCliGetMapDef();
    // The special region overrides every later rule, equipment included: there a single item flag
    // decides.
    if (mapDef && InSpecialRegion(mapDef))
        return (flags & USABLE_IN_SPECIAL_REGION) != 0;
    // For equipment the two mode flags work the other way round: either one (mask 0x30) makes the
    // item unusable, whatever the current map is.
    if (type == ConstItem::ITEM_TYPE_ARMOR || type == ConstItem::ITEM_TYPE_BACK ||
        type == ConstItem::ITEM_TYPE_TRINKET || type == ConstItem::ITEM_TYPE_WEAPON)
        return (flags & (ON_OTHER_MODES | ON_PVP)) == 0;
    if ((flags & NOT_ON_FLAG24_MAPS) && MapDefIsFlag24Feature(mapDef))
        return false;
    const uint32_t mapFlags = MissionMapDefGetFlags(mapDef);
    // This step can only refuse. An item that passes it still has to match one of the map kinds
    // below.
    if ((mapFlags >> 25 & 1) && type != ConstItem::ITEM_TYPE_CONTAINER && !(flags & ON_FLAG25_MAPS))
        return false;
    const bool pvp = MissionIsCurrentMapPvp();
    const bool activity = MissionIsCurrentMapActivity();
    const bool flagged = (mapFlags & (1u << 0 | 1u << 11 | 1u << 21)) != 0;
    const bool otherMode = MissionIsCurrentMapOtherMode();
    const bool wvw = MissionIsCurrentMapWvw();
    // One matching pair is enough. On an activity map with flag 0 set, an item with only 0x4 is
    // usable although it lacks 0x2.
    if (((flags & ON_PVP) && pvp) || ((flags & ON_ACTIVITY) && activity) || ((flags & ON_FLAGGED_MAPS) && flagged) ||
        ((flags & ON_OTHER_MODES) && otherMode) || ((flags & ON_WVW) && wvw))
        return true;
    // An ordinary map is one that fits none of the five kinds, which is also the result without a
    // map. An item with only 0x8 is refused on a PvP map, while 0x28 is allowed there by the test
    // above.
    return (flags & ON_ORDINARY_MAPS) && !pvp && !activity && !flagged && !otherMode && !wvw;
}
