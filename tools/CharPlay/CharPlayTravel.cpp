// The travel steps and the world contexts' printers.

#include "tools/CharPlay/CharPlayTravel.h"

#include <stdlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "Core/Basics/Bytes.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Vara/World/Combat/CmbtSchema.h"
#include "Vara/World/Poi/PoiSchema.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Frame/WldStartup.h"
#include "Vara/World/Item/ItemConst.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Layout/MlConst.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliJoin.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Mission/MsCliRequest.h"
#include "Vara/World/Sector/SctCliContext.h"
#include "Vara/World/TimeOfDay/TimeOfDayCli.h"
#include "tools/CharPlay/CharPlayContent.h"

namespace {

namespace MS = MapLayoutSchema;

// Builds a small content pack for the travel scripts, runs the travel steps and prints what the
// mission, sector and layout contexts report. CharPlayTravelStartup creates the contexts,
// CharPlayTravelMessages hooks up the join and the network handler, and CharPlayTravelAttach
// registers the printers; CharPlayTravelDetach removes printers, handler and hooks again. In
// between, CharPlayTravelCall turns each script step into calls on those contexts. WriteContent
// works throughout with byte offsets into one pack, linking records, data blocks and slot tables
// by them.
constexpr uint32_t TRAVEL_FILE_ID = 7300;
constexpr uint32_t CONTENT_TYPE_SECTOR = 46;

// Declared apart from its definition because GCC does not accept an attribute after the parameter
// list of a function definition.
void Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::printf("  ");
    std::vprintf(format, args);
    std::printf("\n");
    va_end(args);
}

// Reduces the name to ASCII for the console: code units from 127 up become '?', so a pair of
// surrogates gives two. A null sector or a null name gives an empty string.
std::string SectorName(const void* sectorDef) {
    std::string out;
    for (const char16_t* text = sectorDef ? SectorClient::SctCliGetName(sectorDef) : nullptr; text && *text; ++text)
        out.push_back(*text < 127 ? static_cast<char>(*text) : '?');
    return out;
}

// Most lines print the callback's own arguments; the countdown and the queued map id are not
// passed along, so those two are read from the mission context at the time of the call.
class CMissionPrinter final : public MissionClient::IMissionClientNotify {
public:
    void OnActiveRedirectSet(uint32_t mapId, uint8_t a, uint8_t b) override {
        Line("mission: active redirect to map %u (%u, %u)", mapId, a, b);
    }
    void OnPendingRedirect(uint32_t mapId, uint32_t flags) override {
        Line("mission: pending redirect to map %u flags %#x", mapId, flags);
    }
    void OnQueueEntryUpdated(uint32_t mapId, bool existed) override {
        Line("mission: queue entry map %u %s", mapId, existed ? "updated" : "added");
    }
    void OnQueueEntryRemoved(uint32_t mapId) override { Line("mission: queue entry map %u removed", mapId); }
    void OnQueueStatus(uint32_t mapId, uint32_t status) override {
        Line("mission: queue map %u status %u", mapId, status);
    }
    void OnQueueEntryActive(uint32_t mapId) override {
        MissionClient::CContext* mission = MissionClientContext();
        Line("mission: queue map %u active, countdown %u ms", mapId, mission->QueueGetDuration());
    }
    void OnQueuedMapSet() override { Line("mission: queued map %u", MissionClientContext()->GetQueuedMapId()); }
    void OnRedirectAccepted(uint32_t mapId, uint32_t value) override {
        Line("mission: redirect to map %u accepted (%u)", mapId, value);
    }
};

class CSectorPrinter final : public SectorClient::ISectorNotify {
public:
    // A null sector means the character is in none, and prints as 0 with an empty name.
    void OnCurrentSectorChanged(const void* sectorDef) override {
        Line("sector: now in %u \"%s\"", sectorDef ? SectorClient::SctCliGetDataId(sectorDef) : 0,
             SectorName(sectorDef).c_str());
    }
    void OnRevealedChanged() override {
        TArray<uint32_t> bits;
        SectorClientContext()->GetRevealBits(&bits);
        // Counts the 32-bit words that hold the reveal bits, not the sectors revealed.
        Line("sector: reveal set of %u words", bits.Count());
    }
    void OnSectorRevealed(const void* sectorDef, bool revealed) override {
        Line("sector: %u \"%s\" %s", SectorClient::SctCliGetDataId(sectorDef), SectorName(sectorDef).c_str(),
             revealed ? "revealed" : "hidden");
    }
};

class CLayoutPrinter final : public MapLayoutClient::IContextNotify {
public:
    void OnFloorChanged(int32_t oldFloor, uint64_t, uint32_t) override {
        const int32_t floor = MapLayoutClientContext()->GetFloor();
        // Only the old floor can be the "none" marker here and is shown as -1; the new floor is
        // read from the context and printed as it is.
        Line("layout: floor %d -> %d", oldFloor == MapLayoutClient::FLOOR_NONE ? -1 : oldFloor, floor);
    }
};

CMissionPrinter s_mission;
CSectorPrinter s_sectors;
CLayoutPrinter s_layout;
bool s_contentWritten = false;
// Keeps attach and detach paired, so repeating either one does nothing.
bool s_attached = false;

void OnJoinResult(uint32_t error) { Line("mission: connect result %u", error); }
void OnConnectStart(uint32_t kind, uint32_t mapId) { Line("mission: connecting (kind %u) to map %u", kind, mapId); }
void OnGameLeft(uint32_t reason) { Line("mission: game left (%u)", reason); }
// Stands in for a real map load: it prints the destination and reports back at once, so the join
// does not wait for anything. The map id is read straight from the record's bytes as
// little-endian, and a null record prints as map 0.
void LoadMap(const char16_t*, const void* mapDef, const float (&position)[3], float, uint32_t, uint32_t) {
    Line("mission: loading map %u at %.0f %.0f %.0f", mapDef ? BytesLoadLe32(static_cast<const uint8_t*>(mapDef) +
                                                                           ContentSchema::RECORD_DATA_ID)
                                                          : 0,
         static_cast<double>(position[0]), static_cast<double>(position[1]), static_cast<double>(position[2]));
    MissionCliMapLoaded(false);
}
// Filled by position, so each function must stay in its slot: join result first, connect start
// second, game left fourth, map load seventh. The null entries are events the tool does not
// handle.
constexpr MsJoinHooks TRAVEL_HOOKS = {OnJoinResult, OnConnectStart, nullptr, OnGameLeft, nullptr,
                                      nullptr,      LoadMap,        nullptr, nullptr,    nullptr};

void SetFloats(CContentPackBuilder* pack, uint32_t offset, const float* values, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], 4);
        pack->SetU32(offset + 4 * i, bits);
    }
}

// Maps 20 (default floor 1), 21 (default floor 2), 23 and 24 on one continent,
// sectors 3 and 5, and waypoints 7 and 8 on map 20.
bool WriteContent() {
    s_contentWritten = true;
    CContentPackBuilder pack(0);
    // Each record type is declared before its first record is added; the types used further down
    // are declared in the blocks that need them.
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_MAP);
    pack.SetStandardTypeInfo(CONTENT_TYPE_SECTOR);
    pack.SetStandardTypeInfo(MS::CONTENT_TYPE_CONTINENT);
    const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.AddBytes(8);
    // What the vendor script holds, sells and meets: coin currency 5, a
    // consumable (item definition 400, worth 12), a bag, a buff and an
    // instance map.
    pack.SetStandardTypeInfo(12);
    pack.SetStandardTypeInfo(25);
    (void)pack.AddStandardRecord(12, ns, nullptr, 0, 5, u"Play.Coin", nullptr, ContentSchema::RECORD_HEADER_BYTES);
    // Adding a record returns an entry, and RecordOffset turns it into the byte offset that SetU32
    // and SetLocalSlot take. The offsets stay usable while the pack grows, which the later links
    // to earlier records depend on.
    const uint32_t ware = pack.RecordOffset(
        pack.AddStandardRecord(25, ns, nullptr, 0, 400, u"Play.Ware", nullptr, ContentSchema::ITEM_RECORD_BYTES));
    pack.SetU32(ware + ContentSchema::ITEM_TYPE, 3);
    pack.SetU32(ware + ContentSchema::ITEM_FIXED_VALUE, 12);
    // An item's kind-specific fields live in a block of their own that the item points to through
    // a slot. This consumable sets none of them, unlike the recipe sheet below.
    pack.SetLocalSlot(ware + ContentSchema::ITEM_TYPE_DATA, pack.AddBytes(ContentSchema::CONSUMABLE_DATA_BYTES));
    // A bag of 20 slots, item definition 401.
    const uint32_t bag = pack.RecordOffset(
        pack.AddStandardRecord(25, ns, nullptr, 0, 401, u"Play.Bag", nullptr, ContentSchema::ITEM_RECORD_BYTES));
    pack.SetU32(bag + ContentSchema::ITEM_TYPE, 2);
    const uint32_t bagData = pack.AddBytes(ContentSchema::BAG_DATA_BYTES);
    pack.SetU32(bagData + ContentSchema::BAG_DATA_SLOTS, 20);
    pack.SetLocalSlot(bag + ContentSchema::ITEM_TYPE_DATA, bagData);
    // Two helms of the heaviest weight (item definitions 402, a rarity-4
    // one of defence 120 for level 80 that two races wear, and 403, the
    // rarity-2 one of defence 60 the hero wears) and a weapon of the
    // newest kind (404, type 24) for level 10.
    const struct {
        // The values follow this field order. The races are a bit mask, 0x04 | 0x10 = 0x14, so two
        // bits for helm 402 and none for 403.
        uint32_t id, rarity, defense, level, races, name;
    } helms[] = {{402, 4, 120, 80, 0x04 | 0x10, 9402}, {403, 2, 60, 0, 0, 9403}};
    // Kept beyond the loop, because the skin and attribute set written further down are linked
    // into these armor blocks.
    uint32_t newHelmData = 0, wornHelmData = 0;
    for (const auto& helm : helms) {
        const uint32_t item = pack.RecordOffset(pack.AddStandardRecord(25, ns, nullptr, 0, helm.id, u"Play.Helm",
                                                                       nullptr, ContentSchema::ITEM_RECORD_BYTES));
        pack.SetU32(item + ContentSchema::ITEM_TYPE, 0);
        pack.SetU32(item + ContentSchema::ITEM_RARITY, helm.rarity);
        pack.SetU32(item + ContentSchema::ITEM_NAME_TEXT, helm.name);
        pack.SetU32(item + ContentSchema::ITEM_REQUIRED_LEVEL, helm.level);
        pack.SetU32(item + ContentSchema::ITEM_RESTRICTION_MASK, helm.races);
        // Must have room for more than the four fields set here: the skin slot, and for the new
        // helm the default stats slot, are written into this same block later.
        const uint32_t data = pack.AddBytes(64);
        pack.SetU32(data + ContentSchema::ARMOR_DATA_TYPE, 0);
        pack.SetU32(data + ContentSchema::ARMOR_DATA_WEIGHT, 3);
        pack.SetU32(data + ContentSchema::ARMOR_DATA_NORMAL, 1);
        pack.SetU32(data + ContentSchema::ARMOR_DATA_FIXED_DEFENSE, helm.defense);
        pack.SetLocalSlot(item + ContentSchema::ITEM_TYPE_DATA, data);
        (helm.id == 402 ? newHelmData : wornHelmData) = data;
    }
    {
        const uint32_t item = pack.RecordOffset(pack.AddStandardRecord(25, ns, nullptr, 0, 404, u"Play.Harpoon",
                                                                       nullptr, ContentSchema::ITEM_RECORD_BYTES));
        pack.SetU32(item + ContentSchema::ITEM_TYPE, 18);
        pack.SetU32(item + ContentSchema::ITEM_RARITY, 1);
        pack.SetU32(item + ContentSchema::ITEM_NAME_TEXT, 9404);
        pack.SetU32(item + ContentSchema::ITEM_REQUIRED_LEVEL, 10);
        const uint32_t data = pack.AddBytes(64);
        // The item's type 18 says it is a weapon; the kind of weapon, 24, goes into the data block
        // instead.
        pack.SetU32(data + ContentSchema::ITEM_DATA_WEAPON_TYPE, 24);
        pack.SetLocalSlot(item + ContentSchema::ITEM_TYPE_DATA, data);
    }
    // Two skins: a heavy helm's (450, shown) and a weapon's of type 5 (451,
    // listed once unlocked).
    pack.SetStandardTypeInfo(49);
    // One loop serves armor and weapon skins because each row names the offset its value goes to:
    // skin 450 writes 0 as its armor type, skin 451 writes 5 as its weapon type.
    const struct {
        uint32_t id, type, flags, field, value;
    } skins[] = {{450, 0, 0x01, ContentSchema::ARMOR_DATA_TYPE, 0}, {451, 18, 0x03, ContentSchema::ITEM_DATA_WEAPON_TYPE, 5}};
    for (const auto& skin : skins) {
        const uint32_t record = pack.RecordOffset(
            pack.AddStandardRecord(49, ns, nullptr, 0, skin.id, u"Play.Skin", nullptr, ContentSchema::SKIN_RECORD_BYTES));
        pack.SetU32(record + ContentSchema::SKIN_TYPE, skin.type);
        pack.SetU32(record + ContentSchema::ITEM_FLAGS, skin.flags);
        const uint32_t data = pack.AddBytes(32);
        pack.SetU32(data + skin.field, skin.value);
        // Only the helm skin has a weight, the same 3 that both helms carry.
        if (skin.type == 0)
            pack.SetU32(data + ContentSchema::ARMOR_DATA_WEIGHT, 3);
        pack.SetLocalSlot(record + ContentSchema::SKIN_TYPE_DATA, data);
        // Both helms wear the heavy helm skin.
        if (skin.id == 450)
            for (uint32_t helmData : {newHelmData, wornHelmData})
                pack.SetLocalSlot(helmData + ContentSchema::ITEM_DATA_SKIN, record);
    }
    // The new helm's attribute set: no attributes, one bonus effect (its
    // description text 9405).
    {
        pack.SetStandardTypeInfo(29);
        const uint32_t stat = pack.RecordOffset(
            pack.AddStandardRecord(29, ns, nullptr, 0, 460, u"Play.Stats", nullptr, ConstItem::STAT_RECORD_BYTES));
        // The bonus list has a single 4-byte element, the description text id, so its count is 1.
        // More bonuses would need a larger block and a higher count.
        const uint32_t bonus = pack.AddBytes(4);
        pack.SetU32(bonus, 9405);
        pack.SetLocalSlot(stat + ConstItem::STAT_BONUSES, bonus);
        pack.SetU32(stat + ConstItem::STAT_BONUS_COUNT, 1);
        // The offsets are added because the equipment part sits inside the armor block. Only helm
        // 402 is linked, so the worn helm 403 has no attribute set to show.
        pack.SetLocalSlot(newHelmData + ContentSchema::ARMOR_DATA_EQUIPMENT + ContentSchema::EQUIPMENT_DEFAULT_STATS,
                          stat);
    }
    // A recipe sheet (item definition 405) that teaches recipe 470
    // (discipline 3, from rating 50).
    {
        pack.SetStandardTypeInfo(11);
        const uint32_t recipe = pack.RecordOffset(pack.AddStandardRecord(11, ns, nullptr, 0, 470, u"Play.Recipe",
                                                                         nullptr, ContentSchema::RECIPE_RECORD_BYTES));
        // Disciplines are a bit mask, so discipline 3 is stored as 1 << 3 = 8 and not as 3.
        pack.SetU32(recipe + ContentSchema::RECIPE_DISCIPLINES, 1u << 3);
        pack.SetU32(recipe + ContentSchema::RECIPE_RATING, 50);
        const uint32_t sheet = pack.RecordOffset(
            pack.AddStandardRecord(25, ns, nullptr, 0, 405, u"Play.Sheet", nullptr, ContentSchema::ITEM_RECORD_BYTES));
        pack.SetU32(sheet + ContentSchema::ITEM_TYPE, 3);
        pack.SetU32(sheet + ContentSchema::ITEM_RARITY, 1);
        const uint32_t data = pack.AddBytes(ContentSchema::CONSUMABLE_DATA_BYTES);
        // The sheet has the same item type as the ware, 3; this kind and the unlock type are what
        // make it teach something, and the slot below points at the recipe record itself.
        pack.SetU32(data + ContentSchema::CONSUMABLE_DATA_KIND, 10);
        pack.SetU32(data + ContentSchema::CONSUMABLE_DATA_UNLOCK_TYPE, 2);
        pack.SetLocalSlot(data + ContentSchema::CONSUMABLE_DATA_UNLOCKED, recipe);
        pack.SetLocalSlot(sheet + ContentSchema::ITEM_TYPE_DATA, data);
    }
    // Skill 90, a buff holding status key 20.
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_SKILL);
    // The record has no name, so scripts refer to the skill by its id, 90. The status key sits in
    // the buff block, not in the skill record.
    const uint32_t skill = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_SKILL, ns, nullptr, 0, 90,
                                                                    nullptr, nullptr, ContentSchema::SKILL_RECORD_BYTES));
    const uint32_t buff = pack.AddBytes(CombatSchema::BUFF_BYTES);
    pack.SetU32(buff + CombatSchema::BUFF_STATUS_KEY, 20);
    pack.SetLocalSlot(skill + CombatSchema::SKILL_BUFF, buff);
    // Map 22, an instance outside the layout.
    uint32_t crypt = 0;
    {
        Guid guid = {};
        guid.data1 = 22;
        const uint32_t def = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_MAP, ns, &guid, 0, 22,
                                                                      u"Maps.Crypt", nullptr, MS::MAP_DEF_BYTES));
        pack.SetU32(def + MissionMap::MAP_DEF_TYPE, MissionMap::MAP_TYPE_INSTANCE);
        pack.SetU32(def + MissionMap::MAP_DEF_FLAGS, 1u << 25);
        // Kept for the group-finding reason at the end, which lists this map. It is left out of
        // the table below, so the layout lookup in Where finds nothing for it.
        crypt = def;
    }
    // Besides: map 23, a kind the world map never shows (type 3), and map
    // 24, an auto-redirect map (type 0) the layout should not hold. Each
    // map and its layout map are named (text 1000 + its id).
    constexpr unsigned MAPS = 4;
    // The columns are map id, default floor and map type. Row order matters: later blocks use row
    // 0 as map 20 and row 1 as map 21.
    const uint32_t maps[MAPS][3] = {{20, 1, 5}, {21, 2, 5}, {23, 1, 3}, {24, 1, 0}};
    uint32_t layoutMaps[MAPS];
    // Holds entries, while layoutMaps holds byte offsets; an entry has to go through RecordOffset
    // before anything is written to it or linked.
    uint32_t mapEntries[MAPS];
    for (unsigned m = 0; m < MAPS; ++m) {
        Guid guid = {};
        // The id fills the first four bytes of an otherwise zero guid, which gives each map its
        // own.
        std::memcpy(&guid, &maps[m][0], 4);
        mapEntries[m] = pack.AddStandardRecord(Content::CONTENT_TYPE_MAP, ns, &guid, 0, maps[m][0], u"Maps.Map", nullptr,
                                               MS::MAP_DEF_BYTES);
        const uint32_t def = pack.RecordOffset(mapEntries[m]);
        pack.SetU32(def + MissionMap::MAP_DEF_TYPE, maps[m][2]);
        pack.SetU32(def + MissionMap::MAP_DEF_PVP_TYPE, MissionMap::PVP_TYPES);
        pack.SetU32(def + MS::MAP_DEF_DEFAULT_FLOOR, maps[m][1]);
        pack.SetU32(def + MS::MAP_DEF_NAME_TEXT, 1000 + maps[m][0]);
        layoutMaps[m] = pack.AddBytes(MS::LAYOUT_MAP_BYTES);
        pack.SetLocalSlot(layoutMaps[m] + MS::MAP_DEF, def);
        pack.SetU32(layoutMaps[m] + MS::MAP_NAME_TEXT, 1000 + maps[m][0]);
        // Two rectangles of four floats each: the map's own area, 2000 units wide, and its place
        // on the continent, 500 wide. The second moves 500 east per row, so the maps lie side by
        // side: map 20 spans x 4000 to 4500 with its middle at (4250, 3250), and map 21 spans 4500
        // to 5000.
        const float rects[8] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f, 4000.0f + 500.0f * m, 3000.0f,
                                4500.0f + 500.0f * m, 3500.0f};
        SetFloats(&pack, layoutMaps[m] + MS::MAP_RECT, rects, 8);
    }
    // The continent reaches its maps through tables of 4-byte slots: continent to floors, floor to
    // regions, region to layout maps. Each table's count is set separately and has to match the
    // slots filled.
    const uint32_t mapSlots = pack.AddBytes(4 * MAPS);
    for (unsigned m = 0; m < MAPS; ++m)
        pack.SetLocalSlot(mapSlots + 4 * m, layoutMaps[m]);
    const uint32_t region = pack.AddBytes(MS::REGION_BYTES);
    pack.SetLocalSlot(region + MS::REGION_MAPS, mapSlots);
    pack.SetU32(region + MS::REGION_MAP_COUNT, MAPS);
    const uint32_t regionSlots = pack.AddBytes(4);
    pack.SetLocalSlot(regionSlots, region);
    uint32_t floorSlots = pack.AddBytes(8);
    for (uint32_t f = 0; f < 2; ++f) {
        const uint32_t floor = pack.AddBytes(MS::FLOOR_BYTES);
        pack.SetU32(floor + MS::FLOOR_ID, f + 1);
        // Both floors point at the same region table, so all four maps are present on floor 1 and
        // on floor 2, and either default floor from the table above exists.
        pack.SetLocalSlot(floor + MS::FLOOR_REGIONS, regionSlots);
        pack.SetU32(floor + MS::FLOOR_REGION_COUNT, 1);
        pack.SetLocalSlot(floorSlots + 4 * f, floor);
    }
    const uint32_t continent =
        pack.RecordOffset(pack.AddRecord(MS::CONTENT_TYPE_CONTINENT, MS::CONTINENT_BYTES, ns));
    pack.SetLocalSlot(continent + MS::CONTINENT_FLOORS, floorSlots);
    pack.SetU32(continent + MS::CONTINENT_FLOOR_COUNT, 2);
    // The sectors lie on map 20, named by texts 1100 + their ids; its
    // layout map lists them in that order.
    const std::pair<uint32_t, const char16_t*> sectors[] = {{3, u"Harbour"}, {5, u"Old Town"}};
    const uint32_t sectorSlots = pack.AddBytes(4 * 2);
    for (unsigned s = 0; s < 2; ++s) {
        const auto& [id, name] = sectors[s];
        Guid guid = {};
        std::memcpy(&guid, &id, 4);
        // Marks the last guid byte, so a sector's guid differs from that of a map or point of
        // interest with the same number.
        reinterpret_cast<uint8_t*>(&guid)[15] = 0x46;
        const uint32_t sector = pack.RecordOffset(
            pack.AddStandardRecord(CONTENT_TYPE_SECTOR, ns, &guid, 0, id, name, nullptr, SectorClient::SECTOR_DEF_BYTES));
        pack.SetU32(sector + SectorClient::SECTOR_DEF_NAME_TEXT, 1100 + id);
        pack.SetU32(sector + SectorClient::SECTOR_DEF_MAP_ID, 20);
        // A sector takes two pieces: the record with name and map id, and this small entry,
        // through which the layout map lists it. Both are needed for map 20 to know its sectors.
        const uint32_t entry = pack.AddBytes(CharMapLayoutSchema::SECTOR_BYTES);
        pack.SetLocalSlot(entry + CharMapLayoutSchema::SECTOR_RECORD, sector);
        pack.SetLocalSlot(sectorSlots + 4 * s, entry);
    }
    pack.SetLocalSlot(layoutMaps[0] + CharMapLayoutSchema::MAP_SECTORS, sectorSlots);
    pack.SetU32(layoutMaps[0] + CharMapLayoutSchema::MAP_SECTOR_COUNT, 2);
    // Map 20's navigation graph: nodes 1 to 4 along y = 0, 400 apart from
    // the origin east, node 5 400 north of node 2 and node 6 400 north of
    // node 3; the links 1-2, 2-3, 3-4, 2-5 and 3-6 go both ways.
    pack.SetStandardTypeInfo(MS::CONTENT_TYPE_NAV_NODE);
    pack.SetStandardTypeInfo(MS::CONTENT_TYPE_NAV_LINK);
    const float nodeAt[6][2] = {{0, 0}, {400, 0}, {800, 0}, {1200, 0}, {400, 400}, {800, 400}};
    uint32_t nodes[6];
    for (uint32_t i = 0; i < 6; ++i) {
        nodes[i] = pack.RecordOffset(pack.AddRecord(MS::CONTENT_TYPE_NAV_NODE, MS::NODE_BYTES, ns));
        // Node ids start at 1 while the array starts at 0, so nodes[i] has id i + 1.
        pack.SetU32(nodes[i] + MS::NODE_ID, i + 1);
        const float position[3] = {nodeAt[i][0], nodeAt[i][1], 0.0f};
        SetFloats(&pack, nodes[i] + MS::NODE_POSITION, position, 3);
    }
    // The pairs are array positions, not node ids: {1, 4} joins nodes 2 and 5. One link record
    // serves each pair.
    for (const auto& [a, b] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 3}, std::pair{1, 4}, std::pair{2, 5}}) {
        const uint32_t link = pack.RecordOffset(pack.AddRecord(MS::CONTENT_TYPE_NAV_LINK, MS::LINK_BYTES, ns));
        pack.SetLocalSlot(link + MS::LINK_NODE_1, nodes[a]);
        pack.SetLocalSlot(link + MS::LINK_NODE_2, nodes[b]);
    }
    // Waypoints (resurrection shrines) 7 and 8 on map 20, which counts
    // them towards its completion: its layout map lists them.
    pack.SetStandardTypeInfo(PoiSchema::CONTENT_TYPE_POI);
    // Both entries share one block, the second starting MS::POI_BYTES after the first. This is the
    // size of a layout entry; the point's own record below uses PoiSchema::POI_BYTES.
    const uint32_t mapPois = pack.AddBytes(2 * MS::POI_BYTES);
    pack.SetU32(mapPois + MS::POI_ID, 7);
    pack.SetU32(mapPois + MS::POI_BYTES + MS::POI_ID, 8);
    pack.SetLocalSlot(layoutMaps[0] + MS::MAP_POIS, mapPois);
    pack.SetU32(layoutMaps[0] + MS::MAP_POI_COUNT, 2);
    // Replaces the whole flags field, which nothing above has set for map 20. Map 21 does not get
    // this flag, so its landmark stays uncounted.
    pack.SetU32(pack.RecordOffset(mapEntries[0]) + MissionMap::MAP_DEF_FLAGS, PoiSchema::MAP_FLAG_COMPLETION);
    for (uint32_t id : {7u, 8u}) {
        Guid guid = {};
        std::memcpy(&guid, &id, 4);
        reinterpret_cast<uint8_t*>(&guid)[15] = 0x37;
        const uint32_t poi = pack.RecordOffset(pack.AddStandardRecord(PoiSchema::CONTENT_TYPE_POI, ns, &guid, 0, id,
                                                                      nullptr, nullptr, PoiSchema::POI_BYTES));
        pack.SetU32(poi + PoiSchema::POI_TYPE, PoiSchema::TYPE_RES_SHRINE);
        pack.SetLocalSlot(poi + PoiSchema::POI_MAP, pack.RecordOffset(mapEntries[0]));
    }
    // A landmark, point of interest 9 (named by text 1109), in the middle of
    // map 21, which does not count its points: the world map names it once
    // the character knows it.
    {
        const uint32_t landmark = pack.AddBytes(MS::POI_BYTES);
        pack.SetU32(landmark + MS::POI_ID, 9);
        pack.SetLocalSlot(layoutMaps[1] + MS::MAP_POIS, landmark);
        pack.SetU32(layoutMaps[1] + MS::MAP_POI_COUNT, 1);
        Guid guid = {};
        guid.data1 = 9;
        // The same last byte that the waypoints set through a byte pointer, so the three points of
        // interest share one guid pattern and differ by id.
        guid.data4[7] = 0x37;
        const uint32_t poi = pack.RecordOffset(pack.AddStandardRecord(PoiSchema::CONTENT_TYPE_POI, ns, &guid, 0, 9,
                                                                      nullptr, nullptr, PoiSchema::POI_BYTES));
        pack.SetU32(poi + PoiSchema::POI_TYPE, 0);
        pack.SetU32(poi + PoiSchema::POI_NAME_TEXT, 1109);
        pack.SetLocalSlot(poi + PoiSchema::POI_MAP, pack.RecordOffset(mapEntries[1]));
    }
    // Two group-finding reasons for parties, value 11: the first covers the
    // crypt (map 22).
    pack.SetStandardTypeInfo(LfgClient::CONTENT_TYPE_LFG_REASON);
    // Both reasons have data id 0 and no guid, so only their names tell them apart. The second
    // gets no content list.
    for (uint32_t r = 0; r < 2; ++r) {
        const uint32_t reason = pack.RecordOffset(pack.AddStandardRecord(
            LfgClient::CONTENT_TYPE_LFG_REASON, ns, nullptr, 0, 0, r ? u"Lfg.Wilds" : u"Lfg.Crypt", nullptr,
            LfgClient::LFG_REASON_RECORD_BYTES));
        pack.SetU32(reason + LfgClient::LFG_REASON_ENABLED, 1);
        pack.SetU32(reason + LfgClient::LFG_REASON_VALUE, 11);
        if (r == 0) {
            const uint32_t covered = pack.AddBytes(4);
            pack.SetLocalSlot(covered, crypt);
            pack.SetLocalSlot(reason + LfgClient::LFG_REASON_CONTENT, covered);
            pack.SetU32(reason + LfgClient::LFG_REASON_CONTENT_COUNT, 1);
        }
    }
    // The pack only takes effect once handed over here; the result becomes the outcome of the
    // travel-content step.
    return CharPlayContentAdd(TRAVEL_FILE_ID, pack);
}

// Shows whether the current map can be found through the written content. A map outside the
// layout, such as 22, prints "none" for both the continent and the layout map.
void Where() {
    MissionClient::CContext* mission = MissionClientContext();
    MapLayoutClient::CContext* layout = MapLayoutClientContext();
    const uint32_t mapId = mission->GetMapId();
    const void* continent = nullptr;
    const void* layoutMap = layout->FindMap(mapId, &continent);
    Coord2f onContinent = {};
    // Converts only when the layout map was found. If there is none, or the conversion fails, the
    // line shows 0 0, which therefore does not have to be a real position.
    const bool converted = layoutMap && MapLayoutMapToContinent(&onContinent, {0.0f, 0.0f}, mapId);
    Line("on map %u: continent %s, layout map %s, default floor %d, map centre at %.0f %.0f on the continent", mapId,
         continent ? "found" : "none", layoutMap ? "found" : "none", MapLayoutGetDefaultFloor(mapId),
         converted ? static_cast<double>(onContinent.x) : 0.0, converted ? static_cast<double>(onContinent.y) : 0.0);
}

}  // namespace

// The contexts the travel steps use, and the clock whose messages share the
// module list; the configuration table stays out, so the character scripts'
// rules keep their compiled values.
void CharPlayTravelStartup() {
    // These contexts have to exist before CharPlayTravelAttach, which registers the printers on
    // three of them.
    MsCliContextStartup();
    SctCliContextStartup();
    MlCliContextStartup();
    TimeOfDayCliStartup();
}

void CharPlayTravelMessages() {
    WldMsgsStartup();
    // The mission context follows the join from its first result.
    MissionCliSetJoinHooks(&TRAVEL_HOOKS);
    // Comes after the hooks are set, so that no message is handled while the join has nowhere to
    // report to.
    MissionCliRegisterNetHandler();
}

// Calling it again does nothing, so a printer is not registered twice and no event prints double.
void CharPlayTravelAttach() {
    if (s_attached)
        return;
    s_attached = true;
    MissionClientContext()->AddNotify(&s_mission);
    SectorClientContext()->AddListener(&s_sectors);
    MapLayoutClientContext()->AddNotify(&s_layout);
}

void CharPlayTravelDetach() {
    if (!s_attached)
        return;
    s_attached = false;
    // Leaves the map while the layout printer is still registered, so a floor change this causes
    // is still printed. The printers then go in the reverse order of attaching, and the network
    // handler goes before the hooks it reports through.
    MapLayoutClientContext()->OnMapLeave();
    MapLayoutClientContext()->RemoveNotify(&s_layout);
    SectorClientContext()->RemoveListener(&s_sectors);
    MissionClientContext()->RemoveNotify(&s_mission);
    MissionCliUnregisterNetHandler();
    MissionCliSetJoinHooks(nullptr);
}

// Sets *ok to true first, even for a name it then rejects, so a step only writes it when it can
// fail. A name with the wrong count of numbers is not recognized. The two answer steps keep only
// the low byte of their number: 256 would count as 0.
bool CharPlayTravelCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    if (name == "travel-content" && n.empty()) {
        *ok = WriteContent();
    } else if (name == "where" && n.empty()) {
        Where();
    } else if (name == "enter-world" && n.empty()) {
        // The view when the game world starts: the layout follows the
        // controlled character; a script without one has a stand-in, which
        // a character controlled later would not replace.
        MapLayoutClientContext()->OnMapEnter();
        // Only its address is used, as a non-null pointer that stays valid after the call; static
        // storage provides that.
        static int s_character = 0;
        CharClient::CContext* characters = CharClientContext();
        CharClient::CCharacter* controlled = characters ? characters->GetControlledCharacter() : nullptr;
        MapLayoutClientContext()->OnControlledCharacterChanged(nullptr, controlled ? static_cast<const void*>(controlled)
                                                                                   : &s_character);
    } else if (name == "answer-redirect" && n.size() == 1) {
        *ok = MissionCliAnswerRedirect(static_cast<uint8_t>(n[0]));
    } else if (name == "queue-answer" && n.size() == 1) {
        *ok = MissionCliQueueAnswer298(static_cast<uint8_t>(n[0]));
    } else if (name == "countdown" && n.empty()) {
        MissionClient::CContext* mission = MissionClientContext();
        Line("queue: active map %u, %s", mission->QueueGetActiveMapId(),
             mission->QueueGetCountdown() ? "counting down" : "no countdown");
    } else if (name == "sector-revealed" && n.size() == 1) {
        Line("sector %u %s", n[0], SectorClientContext()->IsRevealed(n[0]) ? "is revealed" : "is not revealed");
    } else {
        return false;
    }
    return true;
}

// Touches neither the contexts nor the printers; those are handled in CharPlayTravelDetach.
void CharPlayTravelStop() {
    // The shared content archive is released by the tool's stop.
    s_contentWritten = false;
}
