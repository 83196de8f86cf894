/*
 * Translates between the names of the portal protocols and numeric ids, with one lookup table per
 * name list. The constant entry lists are gathered in s_phLists, from which PhTablesStartup builds
 * the heap tables in s_phTables; both arrays are indexed by PhTableId. The two find functions
 * reach a table through PhTable and replace a miss with the caller's own fallback. Startup has to
 * run before a lookup, and the exit handler it registers frees the tables again.
 */
#include "Services/PortalHelpers/PhTables.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Services/TokenTable/TokenTable.h"

namespace {

constexpr TokenTableEntry s_groupCommands[] = {{"GetGroupInfo", 1}, {"Invite", 2},      {"Join", 3},
                                               {"SetRole", 4},      {"SetRoleData", 5}, {"SetWatch", 6}};
// Id 0 is a real type here, so a caller of PhTableFindId needs a fallback other than 0 to tell a
// miss from the first entry.
constexpr TokenTableEntry s_groupTypes[] = {{"vl2:Claimable", 0}, {"vl2:Guild", 1}, {"vl2:WvwMatch", 2}};
constexpr TokenTableEntry s_auth2fCommands[] = {{"Invalid", 0},
                                                {"Check", 1},
                                                {"PhoneRegisterStart", 2},
                                                {"PhoneRegisterFinish", 3},
                                                {"WaitForAuthz", 4},
                                                {"Upgrade", 5},
                                                {"Unregister", 6}};
constexpr TokenTableEntry s_authTypes[] = {{"None", 0},  {"SMS", 1},       {"Smartphone", 2}, {"Vasco", 3},
                                           {"Email", 4}, {"EmailCode", 5}, {"Totp", 6},       {"MultiInput", 7}};
constexpr TokenTableEntry s_contactTypes[] = {{"ContactCall", 0}, {"ContactSms", 1}};
constexpr TokenTableEntry s_channelCommands[] = {
    {"GetChannelInfo", 1}, {"Invite", 2},      {"Join", 3},           {"JoinExisting", 4},
    {"SetChannelData", 5}, {"SetMemberData", 6}, {"SetRole", 7},      {"SetRoleData", 8},
    {"SetRosterSize", 9},  {"SetWatch", 10},   {"Talk", 11}};
constexpr TokenTableEntry s_channelTypes[] = {
    {"vl2:All", 0},        {"vl2:Vara", 1},     {"grp:Member", 2},     {"vl2:Match?", 3}, {"vl2:Party.Ui?", 4},
    {"vl2:Roster?", 5},    {"vl2:Squad?", 6},   {"vl2:Squad2.Ui?", 7}, {"vl2:Team?", 8},  {"vl2:Wvw?", 9}};
// "applied" comes first: the name number 1 writes.
constexpr TokenTableEntry s_channelRoles[] = {{"none", 0},   {"applied", 1}, {"requested", 1},   {"captain", 2},
                                              {"invited", 3}, {"member", 4}, {"admin", 5},       {"selfinvited", 6},
                                              {"suggested?", 7}};
constexpr TokenTableEntry s_presenceCommands[] = {{"GetUserInfo", 1}, {"SetContactData", 2}, {"SetContactRelation", 3},
                                                  {"SetStatus", 4},   {"SetUserData", 5},    {"SetWatch", 6},
                                                  {"Whisper", 7}};
constexpr TokenTableEntry s_presenceStatuses[] = {{"online", 0}, {"offline", 1}, {"away", 2}};
constexpr TokenTableEntry s_ladderCommands[] = {{"PostRatings", 1}, {"GetBoardInfo", 2}, {"GetVirtualBoardInfo", 3},
                                                {"SetWatch", 4},    {"ClearBoard", 5}};
constexpr TokenTableEntry s_ladderBoardParts[] = {{"Definition", 0}, {"EntryAppData", 1}, {"LeaderAppData", 2},
                                                  {"Name", 3},       {"Rank", 4},         {"RankGlobal", 5},
                                                  {"Ratings", 6}};
constexpr TokenTableEntry s_ladderKinds[] = {{"User", 0}, {"Group", 1}};
constexpr TokenTableEntry s_itemSearchCommands[] = {{"DodOreroSearch", 1}};
// These ids have to agree with the constants in PhStore.h: PH_DODORERO_GET_LIMITS is 2, which is
// "GetLimits" here.
constexpr TokenTableEntry s_dodOreroCommands[] = {{"Purchase", 1}, {"GetLimits", 2}};
constexpr TokenTableEntry s_walletCommands[] = {{"SetWatch", 1}};
constexpr TokenTableEntry s_indexCommands[] = {{"SetWatch", 1}};
constexpr TokenTableEntry s_mailCommands[] = {{"SetOptIn", 1}};

struct PhTableList {
    const TokenTableEntry* entries;
    unsigned count;
};

// N is deduced from the array, so a list can grow without a count being edited.
template <unsigned N>
constexpr PhTableList PhList(const TokenTableEntry (&entries)[N]) {
    return {entries, N};
}

// The position is the table id, so this order has to follow PhTableId exactly. Swapping two lists
// would still compile but give wrong names, and leaving one out would end the array with a null
// entry pointer and count 0.
constexpr PhTableList s_phLists[PH_TABLES] = {
    PhList(s_groupCommands),    PhList(s_groupTypes),         PhList(s_auth2fCommands),  PhList(s_authTypes),
    PhList(s_contactTypes),     PhList(s_channelCommands),    PhList(s_channelTypes),    PhList(s_channelRoles),
    PhList(s_presenceCommands), PhList(s_presenceStatuses),   PhList(s_ladderCommands),  PhList(s_ladderBoardParts),
    PhList(s_ladderKinds),      PhList(s_itemSearchCommands), PhList(s_dodOreroCommands), PhList(s_walletCommands),
    PhList(s_indexCommands),    PhList(s_mailCommands),
};

CTokenTable* s_phTables[PH_TABLES];

void PhTablesShutdown() {
    for (CTokenTable*& table : s_phTables) {
        MemDelete(table);
        // Null again, so that PhTablesStartup sees the tables as unbuilt and the assertion in
        // PhTable catches a late lookup.
        table = nullptr;
    }
}

}  // namespace

void PhTablesStartup() {
    // The first slot stands for all of them, since the tables are built and freed together. A
    // repeated call thus neither leaks tables nor registers the exit handler twice.
    if (s_phTables[0])
        return;
    for (unsigned i = 0; i < PH_TABLES; ++i)
        s_phTables[i] = MemNew<CTokenTable>(MemCategoryGetServices(), s_phLists[i].count, s_phLists[i].entries);
    StartupRegisterExit(PhTablesShutdown);
}

const CTokenTable& PhTable(PhTableId id) {
    ASSERT(id < PH_TABLES && s_phTables[id]);
    return *s_phTables[id];
}

// A null name gives the fallback before PhTable is reached. An id means something only together
// with its table: "SetWatch" is 6 among the group commands but 10 among the channel commands.
uint32_t PhTableFindId(PhTableId table, const char* name, uint32_t unknown) {
    int32_t id;
    return (name && PhTable(table).FindId(name, &id)) ? uint32_t(id) : unknown;
}

const char* PhTableFindName(PhTableId table, uint32_t id, const char* unknown) {
    const char* name = nullptr;
    return PhTable(table).FindName(int32_t(id), &name) ? name : unknown;
}
