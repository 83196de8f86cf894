/*
 * Builds the search and bulk-find requests and translates the protocol's numeric codes to names
 * and back. TrnSrchStartup fills one shared set of token tables and must run before anything else
 * here, as even the request line takes its command name from them; the exit handler it registers
 * frees them. The request functions follow one path: TrnSrchMsgBegin sets command and protocol,
 * the body goes into a Request element, and EndHead closes the head. Four of them send the same
 * Search command and differ only in the elements they write.
 */
#include "Protocols/TrnSrch/TrnSrch.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/StrFormat.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Services/Guild/GuildTeam.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/RapidAppData/RapidAppData.h"
#include "Services/TokenTable/TokenTable.h"

#include <cstring>

namespace {

constexpr TokenTableEntry s_trnCommands[] = {{"BulkFind", 1}, {"Search", 2}};
// Each id is a single bit, because the owner request walks the mask by shifting one bit at a time
// and looks up each bit's name here.
constexpr TokenTableEntry s_trnParts[] = {{"Settings", 0x01}, {"Members", 0x02}, {"Guilds", 0x04},
                                          {"Banned", 0x08},   {"Admins", 0x10},  {"Events", 0x20},
                                          {"Metrics", 0x40}};
constexpr TokenTableEntry s_trnFlags[] = {{"Autobalance", 0x001},  {"LockGear", 0x002},    {"LockSkills", 0x004},
                                          {"DisableStats", 0x008}, {"Password", 0x010},    {"ReadyButton", 0x020},
                                          {"Spectators", 0x040},   {"TournCommands", 0x080}, {"ForceRespawn", 0x100}};
constexpr TokenTableEntry s_trnRespawns[] = {{"Individual", 0}, {"Wave", 1}};
constexpr TokenTableEntry s_trnConfigs[] = {{"StandardConfig", 0}, {"TournamentConfig", 1}, {"GloryEnabled", 2}};
constexpr TokenTableEntry s_trnStates[] = {{"Active", 0}, {"Inactive", 1}};

// Indexes s_trnTables and also the lists array in TrnSrchStartup, so the order must agree in both.
// TRN_TABLES stays last, as it is the count.
enum TrnTable : unsigned { TRN_COMMANDS, TRN_PARTS, TRN_FLAGS, TRN_RESPAWNS, TRN_CONFIGS, TRN_STATES, TRN_TABLES };
CTokenTable* s_trnTables[TRN_TABLES];

// Resetting each slot to null matters as well as freeing it: TrnSrchStartup takes a set first slot
// to mean that the tables exist.
void TrnSrchShutdown() {
    for (CTokenTable*& table : s_trnTables) {
        MemDelete(table);
        table = nullptr;
    }
}

const CTokenTable& TrnTableOf(TrnTable which) {
    ASSERT(s_trnTables[which]);
    return *s_trnTables[which];
}

const char* TrnName(TrnTable which, uint32_t value, const char* unknown) {
    const char* name = nullptr;
    return TrnTableOf(which).FindName(int32_t(value), &name) ? name : unknown;
}

// The largest value, 4294967295, has 10 digits, so 12 characters are enough with the terminator.
void TrnElementU32(CInetMsgOut* msg, const char* name, uint32_t value) {
    char text[12];
    StrFromUnsigned(value, text, sizeof text);
    msg->Element(name, text);
}

void TrnMaps(CInetMsgOut* msg, const Guid* maps, unsigned count, const char* desired) {
    for (unsigned i = 0; i < count; ++i) {
        msg->BeginElement("Map");
        msg->ElementGuid("MapId", maps[i]);
        msg->Element("Desired", desired);
        msg->EndElement();
    }
}

void TrnRange(CInetMsgOut* msg, const char* maxName, const char* minName, const TrnSrchRange& range) {
    TrnElementU32(msg, maxName, range.max);
    TrnElementU32(msg, minName, range.min);
}

}  // namespace

void TrnSrchStartup() {
    // The first slot stands for the whole set. A repeated call returns here, so the tables are not
    // built twice and the exit handler is not registered twice.
    if (s_trnTables[0])
        return;
    // The rows follow the order of TrnTable and the counts are typed by hand. When an entry is
    // added to a table above, raise its count here, or the new entry is never seen.
    const struct {
        const TokenTableEntry* entries;
        unsigned count;
    } lists[TRN_TABLES] = {{s_trnCommands, 2}, {s_trnParts, 7}, {s_trnFlags, 9},
                           {s_trnRespawns, 2}, {s_trnConfigs, 3}, {s_trnStates, 2}};
    for (unsigned i = 0; i < TRN_TABLES; ++i)
        s_trnTables[i] = MemNew<CTokenTable>(MemCategoryGetServices(), lists[i].count, lists[i].entries);
    StartupRegisterExit(TrnSrchShutdown);
}

// Unknown text gives TRNSRCH_STATES and not 0, because 0 is a real state, "Active".
uint32_t TrnSrchStateFromStr(const char* text) {
    return uint32_t(TokenFindIdOr(text, TrnTableOf(TRN_STATES), TRNSRCH_STATES));
}

const char* TrnSrchFlagToStr(uint32_t flag) { return TrnName(TRN_FLAGS, flag, "Invalid"); }

// Here 0 can mean unknown, since each flag is a nonzero bit.
uint32_t TrnSrchFlagFromStr(const char* text) { return uint32_t(TokenFindIdOr(text, TrnTableOf(TRN_FLAGS), 0)); }

// The caller picks the fallback, as 0 already means "Individual".
uint32_t TrnSrchRespawnTypeFromStr(const char* text, uint32_t defaultValue) {
    return uint32_t(TokenFindIdOr(text, TrnTableOf(TRN_RESPAWNS), int32_t(defaultValue)));
}

const char* TrnSrchCommandName(uint32_t command) { return TrnName(TRN_COMMANDS, command, "Invalid"); }

void TrnSrchMsgBegin(CInetMsgOut* msg, uint32_t command, uint32_t datacenter) {
    ASSERT(msg);
    char protocol[64];
    StrPrintf(protocol, sizeof protocol, "Vara.%s.%s.%u", RAD_GAME_CODE, "TrnSrch", datacenter);
    msg->SetRequest(TrnSrchCommandName(command), protocol);
}

void TrnSrchRequestByOwner(CInetMsgOut* msg, uint32_t datacenter, const Guid& ownerId, uint32_t parts) {
    static constexpr Guid zero{};
    TrnSrchMsgBegin(msg, TRNSRCH_COMMAND_SEARCH, datacenter);
    msg->BeginElement("Request");
    msg->ElementGuid("OwnerId", ownerId);
    // The owner id is always written, but expiring entries are asked for only when it is not all
    // zero.
    if (std::memcmp(&ownerId, &zero, sizeof zero) != 0)
        msg->EmptyElement("IncludeExpiring");
    // With no parts asked for, the Parts element is left out entirely. Otherwise each set bit adds
    // one name: 0x05 gives Settings and Guilds.
    if (parts) {
        msg->BeginElement("Parts");
        for (uint32_t part = TRNSRCH_PART_SETTINGS; part <= TRNSRCH_PART_METRICS; part <<= 1) {
            if (parts & part)
                msg->EmptyElement(TrnName(TRN_PARTS, part, "Invalid"));
        }
        msg->EndElement();
    }
    msg->EndElement();
    msg->EndHead();
}

void TrnSrchRequestSearch(CInetMsgOut* msg, uint32_t datacenter, const TrnSrchSearch& search) {
    TrnSrchMsgBegin(msg, TRNSRCH_COMMAND_SEARCH, datacenter);
    msg->BeginElement("Request");
    TrnElementU32(msg, "StartIndex", search.startIndex);
    TrnElementU32(msg, "Limit", search.limit);
    TrnElementU32(msg, "RandomSeed", search.randomSeed);
    // Both map lists share one element and are told apart by Desired: "0" for excluded maps, "1"
    // for wanted ones.
    msg->BeginElement("Maps");
    TrnMaps(msg, search.excludedMaps, search.excludedCount, "0");
    TrnMaps(msg, search.desiredMaps, search.desiredCount, "1");
    msg->EndElement();
    // Each flag has three states: required on, required off, or left out when it doesn't matter.
    // If a flag is in both masks, on wins: flagsOn 0x001 with flagsOff 0x003 writes Autobalance 1
    // and LockGear 0.
    for (uint32_t flag = TRNSRCH_FLAG_AUTOBALANCE; flag <= TRNSRCH_FLAG_FORCE_RESPAWN; flag <<= 1) {
        if (search.flagsOn & flag)
            msg->Element(TrnSrchFlagToStr(flag), "1");
        else if (search.flagsOff & flag)
            msg->Element(TrnSrchFlagToStr(flag), "0");
    }
    msg->BeginElement("RespawnTypes");
    // Choice 0 is individual, 1 is wave and 2 lists both. Any other value leaves RespawnTypes
    // empty.
    if (search.respawnChoice == 0 || search.respawnChoice == 2)
        msg->Element("RespawnType", "Individual");
    if (search.respawnChoice == 1 || search.respawnChoice == 2)
        msg->Element("RespawnType", "Wave");
    msg->EndElement();
    TrnRange(msg, "ReservedSlotsMax", "ReservedSlotsMin", search.reservedSlots);
    TrnRange(msg, "RespawnTimeMax", "RespawnTimeMin", search.respawnTime);
    TrnRange(msg, "ScoreLimitMax", "ScoreLimitMin", search.scoreLimit);
    TrnRange(msg, "TeamSizeMax", "TeamSizeMin", search.teamSize);
    TrnRange(msg, "TimeLimitMax", "TimeLimitMin", search.timeLimit);
    msg->EndElement();
    msg->EndHead();
}

// A count of 0 still produces a valid body with an empty Tournaments element, and tournamentIds is
// then not read.
void TrnSrchRequestBulkFind(CInetMsgOut* msg, uint32_t datacenter, const Guid* tournamentIds, unsigned count) {
    TrnSrchMsgBegin(msg, TRNSRCH_COMMAND_BULK_FIND, datacenter);
    msg->BeginElement("Request");
    msg->BeginElement("Tournaments");
    for (unsigned i = 0; i < count; ++i)
        msg->ElementGuid("Tournament", tournamentIds[i]);
    msg->EndElement();
    msg->EndElement();
    msg->EndHead();
}

void TrnSrchRequestByName(CInetMsgOut* msg, uint32_t datacenter, const char16_t* name, uint32_t startIndex,
                          uint32_t count) {
    TrnSrchMsgBegin(msg, TRNSRCH_COMMAND_SEARCH, datacenter);
    msg->BeginElement("Request");
    // A null name is sent as an empty Name element, so the element is always present.
    msg->ElementWide("Name", name ? name : u"");
    TrnElementU32(msg, "StartIndex", startIndex);
    TrnElementU32(msg, "NumResults", count);
    msg->EndElement();
    msg->EndHead();
}

void TrnSrchRequestByConfig(CInetMsgOut* msg, uint32_t datacenter, const TrnSrchConfigQuery& query) {
    TrnSrchMsgBegin(msg, TRNSRCH_COMMAND_SEARCH, datacenter);
    msg->BeginElement("Request");
    // A kind outside the known range adds no configuration element, so the request then carries
    // only the paging values.
    if (query.kind < TRNSRCH_CONFIGS)
        msg->EmptyElement(TrnName(TRN_CONFIGS, query.kind, "Invalid"));
    TrnElementU32(msg, "StartIndex", query.startIndex);
    TrnElementU32(msg, "Limit", query.limit);
    msg->EndElement();
    msg->EndHead();
}
