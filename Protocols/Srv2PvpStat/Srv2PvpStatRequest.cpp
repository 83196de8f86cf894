// The statistics queries: request line, target header and the "Request" body.

#include "Protocols/Srv2PvpStat/Srv2PvpStat.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/StrFormat.h"
#include "Services/Guild/GuildTeam.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/RapidAppData/RapidAppData.h"

namespace {

// Ties one bit of a parts mask to its element name. The name lookup and the request body both walk
// the table of these, so a new part needs just one new row.
struct PartName {
    uint32_t flag;
    const char* name;
};

// In the order the request body lists them.
constexpr PartName s_parts[] = {
    {SRV2PVPSTAT_PART_AGGREGATE, "Aggregate"},
    {SRV2PVPSTAT_PART_CHARACTER, "Character"},
    {SRV2PVPSTAT_PART_DISHONOR, "Dishonor"},
    {SRV2PVPSTAT_PART_DISHONOR_HISTORY, "DishonorHistory"},
    {SRV2PVPSTAT_PART_DISHONOR_CONFIG, "DishonorConfig"},
    {SRV2PVPSTAT_PART_VARA, "Vara"},
    {SRV2PVPSTAT_PART_LADDER, "Ladder"},
    {SRV2PVPSTAT_PART_PROFESSION, "Profession"},
    {SRV2PVPSTAT_PART_RATING, "Rating"},
    {SRV2PVPSTAT_PART_SEASON, "Season"},
    {SRV2PVPSTAT_PART_SEASON_CONFIG, "SeasonConfig"},
    {SRV2PVPSTAT_PART_TEAM_MEMBERS, "TeamMembers"},
    {SRV2PVPSTAT_PART_TEAM_NAME, "TeamName"},
};

// Indexed directly by command value, so the order must follow the command constants. Inserting a
// name in the middle shifts every later command onto the wrong name. Slot 0 is null, and any slot
// left without an initializer is null too; both come out as "Invalid".
constexpr const char* s_commands[SRV2PVPSTAT_COMMANDS] = {
    nullptr,
    "AddDishonor",
    "AddVaraResult",
    "Delete",
    "Migrate",
    "Query",
    "QueryRating",
    "Reset",
    "SetCharacter",
    "SetDishonor",
    "SetLadder",
    "SetRating",
    "Transfer",
    "TransferImport",
    "Unload",
    "TestTransfer",
    "TestVerifyCharacter",
    "TestVerifyEmpty",
    "TestVerifyDeleted",
    "TestVerifyDishonor",
    "TestVerifyDishonorHistory",
    "TestVerifyVara",
    "TestVerifyRating",
    "TestVerifyLadder",
    "TeamAddVaraResult",
    "TeamDecay",
    "TeamDelete",
    "TeamQuery",
    "TeamQueryRating",
    "TeamReset",
    "TeamSetLadder",
    "TeamSetRating",
    "TeamSetTeam",
    "TeamUnload",
    "TeamTestVerifyEmpty",
    "TeamTestVerifyDeleted",
    "TeamTestVerifyVara",
    "TeamTestVerifyRating",
    "PitchLadder",
    "SeasonDecay",
};

// Writes one empty element per set bit, in table order whatever the bit values are. Bits without a
// row are dropped silently, and a mask of 0 gives an empty Request. It also ends the head, so a
// target header has to be added before this call.
void StatWriteRequestBody(CInetMsgOut* msg, uint32_t parts) {
    msg->BeginElement("Request");
    for (const PartName& part : s_parts) {
        if (parts & part.flag)
            msg->EmptyElement(part.name);
    }
    msg->EndElement();
    msg->EndHead();
}

}  // namespace

// Compares for equality, not by mask, so a value with two bits set finds no row and gives
// "Invalid".
const char* Srv2PvpStatPartName(uint32_t flag) {
    for (const PartName& part : s_parts) {
        if (part.flag == flag)
            return part.name;
    }
    return "Invalid";
}

const char* Srv2PvpStatCommandName(uint32_t command) {
    // The range test must come first, because it guards the array index in the second test.
    return (command < SRV2PVPSTAT_COMMANDS && s_commands[command]) ? s_commands[command] : "Invalid";
}

void Srv2PvpStatMsgBegin(CInetMsgOut* msg, uint32_t command, uint32_t datacenter) {
    ASSERT(msg);
    ASSERT(datacenter >= DATACENTER_FIRST && datacenter <= DATACENTER_MAX);
    char protocol[64];
    // DATACENTER_MAX is accepted as a special value that selects the bare protocol name. Lower
    // values go at the end of the longer name, after the game code.
    if (datacenter == DATACENTER_MAX)
        StrPrintf(protocol, sizeof protocol, "PvpStat");
    else
        StrPrintf(protocol, sizeof protocol, "Vara.%s.PvpStat.%u", RAD_GAME_CODE, datacenter);
    msg->SetRequest(Srv2PvpStatCommandName(command), protocol);
}

void Srv2PvpStatWriteTargetHeader(CInetMsgOut* msg, const char* text) {
    ASSERT(msg && text);
    char value[128];
    StrPrintf(value, sizeof value, "$%s", text);
    msg->AddHeaderByLetter('t', value);
}

void Srv2PvpStatRequestQuery(CInetMsgOut* msg, uint32_t parts, uint32_t datacenter) {
    Srv2PvpStatMsgBegin(msg, SRV2PVPSTAT_COMMAND_QUERY, datacenter);
    StatWriteRequestBody(msg, parts);
}

// Same body as the plain query, but the team id travels in the target header, written between the
// request line and the body.
void Srv2PvpStatRequestTeamQuery(CInetMsgOut* msg, const GuildTeamId& team, uint32_t parts, uint32_t datacenter) {
    Srv2PvpStatMsgBegin(msg, SRV2PVPSTAT_COMMAND_TEAM_QUERY, datacenter);
    char text[GUILD_TEAM_ID_CHARS];
    GuildTeamIdToStr(team, text, sizeof text);
    Srv2PvpStatWriteTargetHeader(msg, text);
    StatWriteRequestBody(msg, parts);
}
