/*
 * Mirrors the app data of a PvP roster channel in plain fields. Each entry goes to OnSet or
 * OnClear, which pick the field by key id; a key normally replaces its value, but the mode key
 * collects bits and the party and vote keys share one text. State and type names are translated
 * through two tables that PvpRosterStartup builds, so it has to run before such an entry is set.
 * The exit handler it registers frees both tables.
 */
#include "Services/Pvp/PvpRoster.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Services/Pvp/PvpUtil.h"
#include "Services/StsInetError/StsInetError.h"
#include "Services/TokenTable/TokenTable.h"

#include <cstring>

const RadKeyDef g_pvpRosterChannelKeys[PVP_ROSTER_KEYS] = {
    {PVP_ROSTER_KEY_ARENA, "Arena"}, {PVP_ROSTER_KEY_BUILD, "Build"}, {PVP_ROSTER_KEY_CREATOR, "Creator"},
    {PVP_ROSTER_KEY_ID, "Id"},       {PVP_ROSTER_KEY_MODE, "Mode"},   {PVP_ROSTER_KEY_PARTY, "Party"},
    {PVP_ROSTER_KEY_VOTE, "Vote"},   {PVP_ROSTER_KEY_STATE, "State"}, {PVP_ROSTER_KEY_TEAM, "Team"},
    {PVP_ROSTER_KEY_TYPE, "Type"}};

namespace {

// Ids start at 1, so 0 is left for a state that is unset, cleared or not in the list.
constexpr TokenTableEntry s_rosterStates[] = {{"Creating", PVP_ROSTER_STATE_CREATING},
                                        {"Pending", PVP_ROSTER_STATE_PENDING},
                                        {"Ready", PVP_ROSTER_STATE_READY},
                                        {"Submitted", PVP_ROSTER_STATE_SUBMITTED}};
constexpr TokenTableEntry s_rosterTypes[] = {{"Party", PVP_ROSTER_TYPE_PARTY}, {"Solo", PVP_ROSTER_TYPE_SOLO}};

CTokenTable* s_rosterStateTable;
CTokenTable* s_rosterTypeTable;

void PvpRosterShutdown() {
    MemDelete(s_rosterStateTable);
    MemDelete(s_rosterTypeTable);
    // Nulling the pointers lets a later startup build the tables again and makes the assertions in
    // OnSet catch a use after shutdown.
    s_rosterStateTable = s_rosterTypeTable = nullptr;
}

void RosterSetGuid(Guid* field, const CRadEntry& entry, uint32_t line, const char* message) {
    if (!GuidFromStr(entry.value.Str(), field))
        StsErrorLog(LOG_ERROR, StsError(4, PVP_MODULE_RECORDS, line, message), nullptr);
}

}  // namespace

void PvpRosterStartup() {
    PvpStartup();
    // The state table stands for both tables. PvpStartup comes before this test and so runs on
    // every call.
    if (s_rosterStateTable)
        return;
    // The counts 4 and 2 are written out by hand and have to change together with the lists above.
    s_rosterStateTable = MemNew<CTokenTable>(MemCategoryGetServices(), 4u, s_rosterStates);
    s_rosterTypeTable = MemNew<CTokenTable>(MemCategoryGetServices(), 2u, s_rosterTypes);
    StartupRegisterExit(PvpRosterShutdown);
}

PvpRosterChannelData::PvpRosterChannelData()
    : arena{}, build(0), creator{}, modes(0), id{}, state(0), team{}, type(0) {}

PvpRosterChannelData::~PvpRosterChannelData() = default;

void PvpRosterChannelData::OnSet(const CRadEntry& entry) {
    const char* value = entry.value.Str();
    switch (entry.keyId) {
    case PVP_ROSTER_KEY_ARENA:
        RosterSetGuid(&arena, entry, 1, "PvpRoster: invalid arena id");
        break;
    case PVP_ROSTER_KEY_BUILD:
        build = StrToUnsigned(value, nullptr, 0);
        break;
    case PVP_ROSTER_KEY_CREATOR:
        RosterSetGuid(&creator, entry, 2, "PvpRoster: invalid creator id");
        break;
    case PVP_ROSTER_KEY_ID:
        RosterSetGuid(&id, entry, 3, "PvpRoster: invalid id");
        break;
    case PVP_ROSTER_KEY_MODE:
        // Modes arrive as separate entries, so each one adds its bits instead of replacing those
        // already there.
        modes |= PvpVaraModeToMask(PvpVaraModeFromStr(value, 0));
        break;
    case PVP_ROSTER_KEY_PARTY:
    case PVP_ROSTER_KEY_VOTE:
        // Whichever of the two keys is set last decides the text, and clearing either one empties
        // it.
        text.Assign(value);
        break;
    case PVP_ROSTER_KEY_STATE:
        ASSERT(s_rosterStateTable);
        state = uint32_t(TokenFindIdOr(value, *s_rosterStateTable, 0));
        break;
    case PVP_ROSTER_KEY_TEAM:
        GuildTeamIdFromStr(&team, value);
        break;
    case PVP_ROSTER_KEY_TYPE:
        ASSERT(s_rosterTypeTable);
        type = uint32_t(TokenFindIdOr(value, *s_rosterTypeTable, 0));
        break;
    default:
        ASSERT_NO_VALID_CASE(entry.keyId);
    }
}

void PvpRosterChannelData::OnClear(const CRadEntry& entry) {
    switch (entry.keyId) {
    case PVP_ROSTER_KEY_ARENA:
        arena = {};
        break;
    case PVP_ROSTER_KEY_BUILD:
        build = 0;
        break;
    case PVP_ROSTER_KEY_CREATOR:
        creator = {};
        break;
    case PVP_ROSTER_KEY_ID:
        id = {};
        break;
    case PVP_ROSTER_KEY_MODE:
        // The entry's value is needed to know which mode goes. If modes with the masks 1 and 4 are
        // set, the field is 5, and clearing the one with mask 4 leaves 1.
        modes &= ~PvpVaraModeToMask(PvpVaraModeFromStr(entry.value.Str(), 0));
        break;
    case PVP_ROSTER_KEY_PARTY:
    case PVP_ROSTER_KEY_VOTE:
        text.Clear();
        break;
    case PVP_ROSTER_KEY_STATE:
        state = 0;
        break;
    case PVP_ROSTER_KEY_TEAM:
        team = {};
        break;
    case PVP_ROSTER_KEY_TYPE:
        type = 0;
        break;
    default:
        ASSERT_NO_VALID_CASE(entry.keyId);
    }
}
