// World-versus-world constants: teams, maps, ranks, experience and worlds.

#include "Vara/World/Wvw/WvwConst.h"

#include <climits>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/World/Config/CfgTable.h"
#include "Engine/Text/TextApi.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Sector/SctCliContext.h"
#include "Vara/World/Wvw/WvwCliContext.h"

using CharClient::ProgressContentU32;
using CharClient::ProgressContentFindByGuid;
using CharClient::ProgressContentId;
using CharClient::ProgressContentCount;
using CharClient::ProgressContentElement;

namespace {

// Answers questions about WvW teams, maps, ranks, experience, worlds and objectives from small
// fixed tables and from content records. Records are found by GUID, configuration, id or a walk
// over a content type, and their fields are read at schema offsets; nothing found is cached here.
// A failed lookup mostly shows as null, 0, a default GUID or a fallback text. The rank lookups
// work on a table the caller keeps and must first fill with WvwConstBuildRankTable, since they
// rely on its order. The legacy world list holds allocated objects that DestroyLegacyBigbWorlds
// has to free.
constexpr Guid WvwGuidOfWords(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return Guid{a,
                static_cast<uint16_t>(b & 0xFFFF),
                static_cast<uint16_t>(b >> 16),
                {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
                 static_cast<uint8_t>(c >> 24), static_cast<uint8_t>(d), static_cast<uint8_t>(d >> 8),
                 static_cast<uint8_t>(d >> 16), static_cast<uint8_t>(d >> 24)}};
}

// Indexed by team - 1. WvwGuidOfWords treats a GUID as four little-endian words: a second word of
// 0x11223344 gives the 16-bit parts 0x3344 and 0x1122, and a third word of 0x55667788 gives the
// bytes 88 77 66 55.
constexpr Guid WvwTEAM_GUIDS[4] = {
    WvwGuidOfWords(0x3B51225D, 0x48EB9894, 0xEC944E94, 0x57D68D7A),
    WvwGuidOfWords(0x257C6FCF, 0x4C18CB4F, 0x3847CEBC, 0x8883DDEA),
    WvwGuidOfWords(0xEFEA8ABC, 0x438CDC73, 0xDFCE41B0, 0x20504DEA),
    WvwGuidOfWords(0x78FDCF87, 0x490DBA82, 0x3D740DAA, 0xA63FA8B6),
};
constexpr Guid WvwMAX_RANK_GUID = WvwGuidOfWords(0x6B47D333, 0x41C2FB13, 0x775EDFBA, 0x3F04E1AF);
constexpr Guid WvwRANK_TABLE_GUID = WvwGuidOfWords(0x2E95C6B6, 0x45F22D31, 0x168E398C, 0x1E4B10CC);

// By map index: the map type and the configuration of its map definition
// (index 4 has none).
struct WvwMapRow {
    uint32_t mapType;
    uint32_t config;
};
// A config of 0 marks an index without a map definition, and the lookups below test config for
// that reason. The position of a row is the map index itself, so rows must not be reordered.
constexpr WvwMapRow WvwMAP_ROWS[WVW_MAPS] = {{9, 637}, {12, 641}, {10, 636}, {11, 640}, {0, 0}, {14, 638}, {15, 639}};

// A row holds from its rank up to the rank of the next row, and toNext is the experience needed
// for each single step in that span. Rank 0 ends a table.
struct WvwExperienceRow {
    uint32_t rank;
    uint32_t toNext;
};
// The closing zero row is required, because the lookups read row[1] to learn whether a later row
// exists. The last real row applies to all higher ranks, so here each rank from 5 on costs 5000.
constexpr WvwExperienceRow WvwEXPERIENCE_TABLE_0[] = {{1, 1000}, {2, 999}, {3, 1001}, {4, 2000}, {5, 5000}, {0, 0}};
constexpr WvwExperienceRow WvwEXPERIENCE_TABLE_1[] = {{1, 1000}, {5, 5000}, {0, 0}};

// Every table number other than 0 selects the second table.
const WvwExperienceRow* WvwExperienceTable(uint32_t table) { return table == 0 ? WvwEXPERIENCE_TABLE_0 : WvwEXPERIENCE_TABLE_1; }

// The row that applies to the rank.
const WvwExperienceRow* WvwExperienceRowOf(uint32_t rank, uint32_t table) {
    const WvwExperienceRow* row = WvwExperienceTable(table);
    // Moves on while the next row already covers the rank. In table 1, rank 3 stays on the first
    // row (1000) because the next starts at 5. Rank 0 also gets the first row.
    while (row[1].rank && row[1].rank <= rank)
        ++row;
    return row;
}

struct WvwLegacyRange {
    uint32_t first, last;
};
// Both ends are inclusive. The ranges hold 24 + 14 + 5 + 7 + 1 + 15 + 9 = 75 ids, and
// WVW_LEGACY_WORLD_IDS must be at least that, since CreateLegacyBigbWorlds gives each id its own
// place.
constexpr WvwLegacyRange WvwLEGACY_RANGES[] = {{1001, 1024}, {2001, 2014}, {2101, 2105}, {2201, 2207},
                                         {2301, 2301}, {7001, 7015}, {9001, 9009}};

// Walks the world records until the first one with this id, so the cost grows with their number.
// Id 0 means no world and is never searched for.
const void* WvwFindWorldRecord(uint32_t worldId) {
    if (!worldId)
        return nullptr;
    const Content::CContext* content = ContentContext();
    uint32_t cursor = 0;
    while (const void* record = content ? content->GetNext(WVW_CONTENT_TYPE_WORLD, &cursor) : nullptr)
        if (ProgressContentU32(record, WvwSchema::WORLD_ID) == worldId)
            return record;
    return nullptr;
}

// Copies the 16 bytes out of the content arena. A null record or a range the arena does not supply
// leaves the GUID at its default.
Guid WvwRecordGuid(const void* record) {
    Guid guid{};
    const uint8_t* bytes = record ? ContentArenaRange(ContentArenaOffsetOf(record) + ContentSchema::RECORD_GUID, 16)
                                  : nullptr;
    if (bytes)
        std::memcpy(&guid, bytes, sizeof guid);
    return guid;
}

}  // namespace

uint32_t WvwConstGetTeamColor(uint32_t team) {
    switch (team) {
    case 1: return 0xFFAA1706;
    case 2: return 0xFF2182CA;
    case 3: return 0xFF428C23;
    default: return 0xFFFFFFFF;
    }
}

uint32_t WvwConstGetTeamRecordId(uint32_t team) {
    // Keeps team - 1 inside WvwTEAM_GUIDS; a larger WVW_TEAM_IDS would need more GUIDs there.
    if (team < 1 || team >= WVW_TEAM_IDS)
        return 0;
    const void* record = ProgressContentFindByGuid(WvwTEAM_GUIDS[team - 1], WVW_CONTENT_TYPE_TEAM);
    DATA_CHECK(record, 0u, "content: no record for WvW team %u", team);
    return ProgressContentU32(record, WvwSchema::TEAM_ID);
}

uint32_t WvwConstGetTeamIndex(uint32_t recordId) {
    // Reverses WvwConstGetTeamRecordId by trying each team. Record id 0 skips the loop, because 0
    // is also what that function returns for no team.
    for (uint32_t team = 1; recordId && team < WVW_TEAM_IDS; ++team)
        if (WvwConstGetTeamRecordId(team) == recordId)
            return team;
    return 0;
}

uint32_t WvwConstMapIndexOfType(uint32_t mapType) {
    // Without the config test, map type 0 would match the empty row at index 4. Type 10, for
    // example, gives index 2.
    for (uint32_t index = 0; index < WVW_MAPS; ++index)
        if (WvwMAP_ROWS[index].config && WvwMAP_ROWS[index].mapType == mapType)
            return index;
    return WVW_MAP_NONE;
}

const void* WvwConstGetMapDef(uint32_t index) {
    // The definition comes from the configuration table, so until that is built even a valid index
    // gives null.
    if (index >= WVW_MAPS || !WvwMAP_ROWS[index].config || !CfgTableIsBuilt())
        return nullptr;
    return CfgTableGetRecord(WvwMAP_ROWS[index].config, Content::CONTENT_TYPE_MAP);
}

uint32_t WvwConstGetMapIndexFromMapDef(const void* mapDef) {
    if (!mapDef)
        return WVW_MAP_NONE;
    const uint32_t index = WvwConstMapIndexOfType(MissionMapDefGetType(mapDef));
    if (index == WVW_MAP_NONE)
        return WVW_MAP_NONE;
    const void* own = WvwConstGetMapDef(index);
    // A matching type is not enough, since another map may have the same type. Only the map whose
    // content id equals that of the configured definition counts as the WvW map.
    return own && ProgressContentId(own) == ProgressContentId(mapDef) ? index : WVW_MAP_NONE;
}

int32_t WvwConstGetMaxRank() {
    const void* record = ProgressContentFindByGuid(WvwMAX_RANK_GUID, Content::CONTENT_TYPE_INTEGER);
    ASSERTMSG(record, "configDef && (configDef->GetType() == Content::CONTENT_TYPE_INTEGER)");
    // A missing record counts as 1, and smaller values are raised to 1, so the maximum never falls
    // below the lowest rank that WvwConstClampRank returns.
    const int32_t max = record ? static_cast<int32_t>(ProgressContentU32(record, ContentSchema::VALUE_RECORD_VALUE)) : 1;
    return max < 1 ? 1 : max;
}

int32_t WvwConstClampRank(int32_t rank) {
    // Ranks below 1 become 1, but only 0 is logged; negative ranks are raised silently.
    if (rank < 1) {
        if (rank == 0)
            LogPrintfA(LOG_ERROR, "The supplied wvw rank was below minimum.");
        return 1;
    }
    const int32_t max = WvwConstGetMaxRank();
    return rank < max ? rank : max;
}

Guid WvwConstRankTableGuid() { return WvwRANK_TABLE_GUID; }

// Fills the table in ascending rank order with one entry for each rank, which WvwConstGetRankDef
// and WvwConstGetNextRankThreshold depend on. It is cleared first, so a false result leaves it
// empty. True means the content record was found, not that any entry was usable.
bool WvwConstBuildRankTable(TArray<WvwRankEntry>* table) {
    table->Clear();
    const Content::CContext* content = ContentContext();
    const void* record = content ? content->FindByGuid(WvwRANK_TABLE_GUID) : nullptr;
    if (!record)
        return false;
    const uint32_t count = CharClient::ProgressContentCount(record, WvwSchema::RANK_TABLE_ENTRY_COUNT);
    for (uint32_t i = 0; i < count; ++i) {
        const void* entry =
            CharClient::ProgressContentElement(record, WvwSchema::RANK_TABLE_ENTRIES, i, WvwSchema::RANK_ENTRY_BYTES);
        // The entry stores its definition as an arena offset. A missing entry or a zero offset
        // makes def null, and the check below then skips the entry before its rank is read.
        const uint32_t defOffset = entry ? ProgressContentU32(entry, WvwSchema::RANK_ENTRY_DEF) : 0;
        const void* def = defOffset ? ContentArenaRange(defOffset, ContentSchema::RECORD_HEADER_BYTES) : nullptr;
        if (!DATA_CHECK_OK(def && ProgressContentU32(def, ContentSchema::RECORD_TYPE) == Content::CONTENT_TYPE_WVW_RANK_DEF,
                           "entry->data->GetContentType() == Content::CONTENT_TYPE_WVW_RANK_DEF"))
            continue;
        const uint32_t rank = ProgressContentU32(entry, WvwSchema::RANK_ENTRY_RANK);
        unsigned at = 0;
        // Finds the sorted position by linear search. Entries with ranks 10, 1, 10, 5 end up as 1,
        // 5, 10, and the first of the two tens is kept.
        while (at < table->Count() && (*table)[at].rank < rank)
            ++at;
        if (at < table->Count() && (*table)[at].rank == rank)
            continue;
        table->InsertAt(at) = WvwRankEntry{rank, def};
    }
    return true;
}

const void* WvwConstGetRankDef(const TArray<WvwRankEntry>& table, int32_t rank, unsigned* index) {
    ASSERTMSG(rank != 0, "Below minimum WvW Rank used in table lookup!");
    // A negative rank becomes the largest unsigned value and so selects the last entry of the
    // table.
    const uint32_t wanted = rank < 0 ? UINT32_MAX : static_cast<uint32_t>(rank);
    const WvwRankEntry* found = nullptr;
    unsigned at = 0;
    // Keeps the last entry that is not above the wanted rank. With entries 1, 5 and 10, rank 7
    // gives the entry for 5 and index 1. The loop stops at the first higher rank, so it needs
    // ascending order.
    for (unsigned i = 0; i < table.Count() && table[i].rank <= wanted; ++i) {
        found = &table[i];
        at = i;
    }
    // Index 0 can mean the first entry or no entry at all; only the returned definition tells
    // which.
    if (index)
        *index = found ? at : 0;
    return found ? found->def : nullptr;
}

uint32_t WvwConstGetRankTitle(const void* rankDef) {
    return rankDef ? ProgressContentU32(rankDef, WvwSchema::RANK_DEF_TITLE) : 0;
}

int32_t WvwConstGetNextRankThreshold(const TArray<WvwRankEntry>& table, int32_t rank) {
    unsigned index = 0;
    // There is no next threshold when no entry applies or the last one does, and the result is
    // then -1. With entries 1, 5 and 10, rank 7 gives 10.
    if (!WvwConstGetRankDef(table, rank, &index) || index + 1 >= table.Count())
        return -1;
    return static_cast<int32_t>(table[index + 1].rank);
}

// Spends the experience rank by rank, starting from rank 1, and leaves what does not pay for
// another rank in remainder. In table 0, 3500 pays 1000, 999 and 1001, which gives rank 4 with 500
// left. An amount exactly equal to the cost still buys the rank.
uint32_t WvwConstGetRankFromExperience(uint32_t experience, uint32_t* remainder, uint32_t table) {
    const WvwExperienceRow* row = WvwExperienceTable(table);
    uint32_t rank = 1;
    uint32_t x = experience;
    while (x > 0) {
        const uint32_t need = row->toNext;
        if (x < need)
            break;
        // On the last row every step costs the same, so one division replaces the loop. In table
        // 1, 14500 reaches rank 5 with 10500 left, then 10500 / 5000 adds 2 ranks and leaves 500:
        // rank 7.
        if (!row[1].rank) {
            rank += x / need;
            x %= need;
            break;
        }
        ++rank;
        x -= need;
        // A row may span several ranks, so it advances only when the next row's first rank is
        // reached. The last row has already left the loop above, so this never steps onto the
        // closing row.
        if (rank >= row[1].rank)
            ++row;
    }
    if (remainder)
        *remainder = x;
    return rank;
}

uint32_t WvwConstGetExperienceToNextRank(uint32_t rank, uint32_t table) { return WvwExperienceRowOf(rank, table)->toNext; }

// Gives the total experience needed to reach a rank from rank 1, so ranks 0 and 1 give 0. In table
// 1, rank 7 is 4 * 1000 + 2 * 5000 = 14000.
uint64_t WvwConstGetExperienceForRank(uint32_t rank, uint32_t table) {
    uint64_t total = 0;
    for (uint32_t r = 1; r < rank; ++r) {
        const WvwExperienceRow* row = WvwExperienceRowOf(r, table);
        if (!row[1].rank) {
            // Adds all remaining steps at once. The cast comes before the multiplication because
            // the product can exceed 32 bits for high ranks.
            total += static_cast<uint64_t>(row->toNext) * (rank - r);
            break;
        }
        total += row->toNext;
    }
    return total;
}

Guid WvwConstGetWorldGuid(uint32_t worldId) { return WvwRecordGuid(WvwFindWorldRecord(worldId)); }

const void* WvwConstFindWorldRecord(uint32_t worldId) { return WvwFindWorldRecord(worldId); }

const char16_t* WvwConstWorldRecordName(const void* worldRecord) {
    // The name takes two steps: the record holds the offset of a slot, and the slot holds the
    // little-endian reference to the text. If either fails, the result is still a valid pointer,
    // never null.
    const uint32_t slot = worldRecord ? ProgressContentU32(worldRecord, ContentSchema::RECORD_NAME) : 0;
    const uint8_t* name = slot ? ContentArenaRange(slot, 4) : nullptr;
    const char16_t* text = name ? ContentArenaText(BytesLoadLe32(name)) : nullptr;
    return text ? text : u"";
}

Guid WvwConstMergePlaylistGuid() { return WvwGuidOfWords(0x7DC, 0x7DC, 0x7DC, 0x7DC); }

// The GUID is read once here, while the name, number and id are read from the record on each call.
// The record is not owned and must outlive this object.
CWvwLegacyWorld::CWvwLegacyWorld(const void* worldRecord) : m_guid(WvwRecordGuid(worldRecord)), m_record(worldRecord) {}

const char16_t* CWvwLegacyWorld::GetWorldName() const { return WvwConstWorldRecordName(m_record); }

uint32_t CWvwLegacyWorld::GetRegion() const {
    // The region is the thousands part of the id, so 2301 gives 2. Ids below 1000 or from 10000 up
    // give 0.
    const uint32_t region = GetWorldId() / 1000;
    return region >= 1 && region <= 9 ? region : 0;
}

uint32_t CWvwLegacyWorld::GetNumber() const { return ProgressContentU32(m_record, WvwSchema::WORLD_NUMBER); }

uint32_t CWvwLegacyWorld::GetWorldId() const { return ProgressContentU32(m_record, WvwSchema::WORLD_ID); }

void CreateLegacyBigbWorlds(TArray<CWvwLegacyWorld*>* worldsOut) {
    ASSERTMSG(worldsOut, "CreateLegacyBigbWorlds() given null out-param worldsOut.");
    if (!worldsOut)
        return;
    // Frees the worlds of an earlier call, so the same array can be filled again without leaking
    // them.
    DestroyLegacyBigbWorlds(worldsOut);
    worldsOut->SetAlloc(WVW_LEGACY_WORLD_IDS);
    // Each legacy id has its place in range order; one walk over the world
    // records fills the places, the filled ones are kept in that order.
    const void* places[WVW_LEGACY_WORLD_IDS] = {};
    const Content::CContext* content = ContentContext();
    uint32_t cursor = 0;
    while (const void* record = content ? content->GetNext(WVW_CONTENT_TYPE_WORLD, &cursor) : nullptr) {
        const uint32_t id = ProgressContentU32(record, WvwSchema::WORLD_ID);
        unsigned place = 0;
        // Adds up the sizes of the ranges passed over to find the place. Id 2003 skips the 24
        // places of the first range and lands on 24 + 2 = 26. Ids outside the ranges are ignored.
        for (const WvwLegacyRange& range : WvwLEGACY_RANGES) {
            if (id >= range.first && id <= range.last) {
                // If two records have the same id, the first one met keeps the place.
                if (!places[place + (id - range.first)])
                    places[place + (id - range.first)] = record;
                break;
            }
            place += range.last - range.first + 1;
        }
    }
    for (const void* record : places)
        if (record)
            worldsOut->Add(MemNew<CWvwLegacyWorld>(MemCategoryGetVara(), record));
}

// Deletes the objects before clearing, since the array holds plain pointers. The pointer to the
// array must not be null.
void DestroyLegacyBigbWorlds(TArray<CWvwLegacyWorld*>* worlds) {
    for (unsigned i = 0; i < worlds->Count(); ++i)
        MemDelete((*worlds)[i]);
    worlds->Clear();
}

// ---- Texts ----

TextCoded WvwConstWorldNameText(const char16_t* name, uint32_t fallbackTextId) {
    // A name that is null, empty or refused by TextValidateLiteral is replaced with the fallback
    // text, so such a name never becomes a text parameter.
    if (!name || !*name || !TextValidateLiteral(name))
        return TextEncodeStr(fallbackTextId);
    return TextEncodeStrWithParams(WLD_TEXT_LITERAL, {TextParam::Literal(7, TextLiteral(name))});
}

TextCoded WvwConstGetTeamName(uint32_t team, bool onHub) {
    if (team < WVW_TEAM_FIRST || team >= WVW_TEAM_IDS)
        return TextEncodeStr(WVW_TEXT_NONE);
    // On the hub the team number alone picks the text; elsewhere the team's world gives its name.
    if (onHub)
        return TextEncodeStr(WVW_TEXT_HUB_TEAM[team - 1]);
    const WvwClient::CContext* wvw = WvwClientContext();
    const BigBattle::CContext* worlds = BigBattleContextGet();
    const Guid world = wvw ? wvw->GetTeamWorld(team) : Guid{};
    // A default GUID is not searched for; it is also what stands in when there is no WvW context.
    // Without a known world the team's own text is used.
    const BigBattle::IWorld* known = worlds && !THashKey<Guid>::Equal(world, Guid{}) ? worlds->FindWorld(world) : nullptr;
    return WvwConstWorldNameText(known ? known->GetWorldName() : nullptr, WVW_TEXT_TEAM[team - 1]);
}

uint32_t WvwConstGetBorderlandText(const void* mapDef, uint32_t team) {
    const uint32_t index = WvwConstGetMapIndexFromMapDef(mapDef);
    if (index == WVW_MAP_NONE || !ConstWvwTeamIsPlayerTeam(team))
        return WVW_TEXT_NONE;
    // The map index is compared directly with the team number, so row order in WvwMAP_ROWS matters
    // here. Team 2 at index 2 gets the own text, at index 1 the other one.
    return index == team ? WVW_TEXT_OWN_BORDERLAND : WVW_TEXT_OTHER_BORDERLAND;
}

// An objective can be placed on several maps, and each placement pairs a map with a sector. The
// first placement whose map has the wanted content id and whose sector resolves is taken; null
// means there is none.
const void* WvwConstGetObjectiveSector(const void* objectiveDef, const void* mapDef) {
    ASSERTMSG(objectiveDef, "objectiveDef");
    ASSERTMSG(mapDef, "mapDef");
    if (!objectiveDef || !mapDef)
        return nullptr;
    const uint32_t mapId = ProgressContentId(mapDef);
    const uint32_t placements = ProgressContentCount(objectiveDef, WvwSchema::OBJECTIVE_PLACEMENT_COUNT);
    for (uint32_t i = 0; i < placements; ++i) {
        const void* placement =
            ProgressContentElement(objectiveDef, WvwSchema::OBJECTIVE_PLACEMENTS, i, WvwSchema::PLACEMENT_BYTES);
        if (!placement)
            break;
        const uint32_t mapSlot = ProgressContentU32(placement, WvwSchema::PLACEMENT_MAP);
        const uint32_t sectorSlot = ProgressContentU32(placement, WvwSchema::PLACEMENT_SECTOR);
        const void* map = mapSlot ? ContentArenaRange(mapSlot, ContentSchema::RECORD_HEADER_BYTES) : nullptr;
        const void* sector =
            sectorSlot ? ContentArenaRange(sectorSlot, SectorClient::SECTOR_DEF_BYTES) : nullptr;
        // Maps are compared by content id, not by pointer. A placement with an unresolved map or
        // sector is passed over and the search goes on.
        if (sector && map && ProgressContentId(map) == mapId)
            return sector;
    }
    return nullptr;
}

TextCoded WvwConstGetObjectiveSectorName(const void* objectiveDef, const void* mapDef) {
    const void* sector = WvwConstGetObjectiveSector(objectiveDef, mapDef);
    const SectorClient::CContext* sectors = SectorClientContext();
    // An objective without a sector on this map gets the same text as a missing sector context.
    return sector && sectors ? sectors->GetSectorName(sector) : TextEncodeStr(WVW_TEXT_NONE);
}

const void* WvwConstFindObjectiveDef(uint32_t id) {
    const Content::CContext* content = ContentContext();
    // Id 0 stands for no objective and is turned away before the lookup.
    return content && id ? content->FindByDataId(WvwSchema::CONTENT_TYPE_OBJECTIVE, id) : nullptr;
}

const void* WvwConstFindUpgradeLine(uint32_t id) {
    Content::CContext* content = ContentContext();
    return content && id ? content->GetDef67(id) : nullptr;
}

const void* WvwConstGetUpgradeTier(const void* lineDef, uint32_t tier) {
    ASSERTMSG(lineDef, "lineDef");
    // Tiers count from 1 while the stored elements count from 0, hence tier - 1 below. With three
    // tiers, tier 3 reads element 2, and tiers 0 and 4 give null.
    if (!lineDef || tier == 0 || tier > ProgressContentCount(lineDef, WvwSchema::UPGRADE_LINE_TIER_COUNT))
        return nullptr;
    return ProgressContentElement(lineDef, WvwSchema::UPGRADE_LINE_TIERS, tier - 1, WvwSchema::UPGRADE_TIER_BYTES);
}
