// The PvP enumerations as token tables, built at start-up.

#include "Services/Pvp/PvpUtil.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Services/Guild/GuildTeam.h"
#include "Services/TokenTable/TokenTable.h"

namespace {

// Indexes both s_lists and s_tables, so a new enumeration goes before ENUMS and its list goes at
// the same position in s_lists.
enum PvpEnum : unsigned {
    ENUM_MODE,
    ENUM_RESULT,
    ENUM_STATE,
    ENUM_MATCH_STATE,
    ENUM_MATCH_TYPE,
    ENUM_RATING,
    ENUM_RESPAWN,
    ENUM_ROTATION,
    ENUM_COLOR,
    ENUM_LADDER,
    ENUM_PROFESSION,
    ENUM_DISHONOR,
    ENUMS
};

// The numbers must agree with the PVP_VARA_MODE constants. As in the other lists, ids start at 1,
// which leaves 0 free for callers to pass as the default that means no known token.
constexpr TokenTableEntry s_modes[] = {
    {"Lobby", 1}, {"Activity", 2}, {"Conquest", 3}, {"Stronghold", 4}, {"Other", 5}};
constexpr TokenTableEntry s_results[] = {
    {"Victory", 1}, {"Defeat", 2}, {"Buy", 3}, {"Forfeit", 4}, {"Desertion", 5}};
constexpr TokenTableEntry s_varaStates[] = {{"Pending", 1}, {"Ready", 2},  {"Preparing", 3},
                                        {"Playing", 4}, {"Done", 5},   {"Canceled", 6}};
// These ids differ from those of s_varaStates for the same words: "Pending" is 2 here and 1 there.
// A value must therefore be read with the function of its own enumeration. The numbers follow the
// PVP_MATCH_STATE constants.
constexpr TokenTableEntry s_matchStates[] = {{"Creating", 1}, {"Pending", 2}, {"Voting", 3}, {"Ready", 4},
                                             {"Playing", 5},  {"Done", 6},    {"Canceled", 7}};
constexpr TokenTableEntry s_matchTypes[] = {{"Arena", 1}, {"Tournament", 2}, {"Sandbox", 3}, {"Activity", 4}};
constexpr TokenTableEntry s_ratings[] = {
    {"Unranked", 1}, {"Ranked", 2}, {"TeamArenaRated", 3}, {"SoloArenaRated", 4}};
constexpr TokenTableEntry s_respawns[] = {{"Individual", 1}, {"Wave", 2}};
constexpr TokenTableEntry s_rotations[] = {{"Linear", 1}, {"Random", 2}, {"Vote", 3}, {"VoteRandom", 4}};
// The ids match PVP_TEAM_COLOR_RED and PVP_TEAM_COLOR_BLUE.
constexpr TokenTableEntry s_colors[] = {{"red", 1}, {"blue", 2}};
constexpr TokenTableEntry s_ladders[] = {{"Competitive", 1}};
// "Memser" is an older name the service still sends; 7 writes as "Illusionist".
constexpr TokenTableEntry s_professions[] = {{"Guardian", 1},   {"Warrior", 2},     {"Engineer", 3},
                                             {"Ranger", 4},     {"Thief", 5},       {"Stormcaller", 6},
                                             {"Illusionist", 7}, {"Necromancer", 8}, {"Reckoner", 9},
                                             {"Memser", 7}};
constexpr TokenTableEntry s_dishonors[] = {{"Abandon", 1},           {"Banned", 2}, {"QueueDodge", 3},
                                           {"VerbalAbuse", 4},       {"MatchManipulation", 5},
                                           {"AFK", 6},               {"BadBehavior", 7}};

// Gives lists of different lengths one type, so that PvpStartup can build the tables in a single
// loop.
struct PvpEnumList {
    const TokenTableEntry* entries;
    unsigned count;
};

// Takes the length from the array type, so adding a token to a list needs no separate count to be
// changed.
template <unsigned N>
constexpr PvpEnumList PvpList(const TokenTableEntry (&entries)[N]) {
    return {entries, N};
}

// Must keep the order of PvpEnum. The array size does not reveal two swapped lists; they would
// merely make lookups use the wrong tokens.
constexpr PvpEnumList s_lists[ENUMS] = {PvpList(s_modes),     PvpList(s_results),  PvpList(s_varaStates),   PvpList(s_matchStates),
                                     PvpList(s_matchTypes), PvpList(s_ratings), PvpList(s_respawns), PvpList(s_rotations),
                                     PvpList(s_colors),    PvpList(s_ladders),  PvpList(s_professions), PvpList(s_dishonors)};

// Null until PvpStartup has run and again after PvpShutdown. The first slot doubles as the mark
// that the tables are built.
CTokenTable* s_tables[ENUMS];

void PvpShutdown() {
    // Iterates by reference so that the null is stored in the array itself. That lets a later
    // PvpStartup build the tables afresh instead of seeing deleted ones.
    for (CTokenTable*& table : s_tables) {
        MemDelete(table);
        table = nullptr;
    }
}

// The one access path to the tables for the lookups below; PvpStartup has to come before any of
// them.
const CTokenTable& PvpTable(PvpEnum which) {
    ASSERT(s_tables[which]);
    return *s_tables[which];
}

// The table works with signed ids. The casts there and back keep the bits, so a default of
// 0xFFFFFFFF passes through as -1 and returns unchanged.
uint32_t PvpFromStr(PvpEnum which, const char* text, uint32_t defaultValue) {
    return uint32_t(TokenFindIdOr(text, PvpTable(which), int32_t(defaultValue)));
}

// Returns the fallback itself when the id has no name. That may be null, as it is for modes and
// match types, so those callers must test the result.
const char* PvpToStr(PvpEnum which, uint32_t value, const char* unknown) {
    const char* name = nullptr;
    return PvpTable(which).FindName(int32_t(value), &name) ? name : unknown;
}

}  // namespace

void PvpStartup() {
    // Makes repeated calls harmless: without it the tables would be allocated again over the old
    // pointers and the exit function registered twice.
    if (s_tables[0])
        return;
    GuildTeamStartup();
    for (unsigned i = 0; i < ENUMS; ++i)
        s_tables[i] = MemNew<CTokenTable>(MemCategoryGetServices(), s_lists[i].count, s_lists[i].entries);
    // Registered once the tables exist; PvpShutdown releases with MemDelete what MemNew made
    // above.
    StartupRegisterExit(PvpShutdown);
}

const CTokenTable& PvpMatchStateTokens() { return PvpTable(ENUM_MATCH_STATE); }
const CTokenTable& PvpMatchTypeTokens() { return PvpTable(ENUM_MATCH_TYPE); }

// This and the functions after it only bind an enumeration to the shared lookup; d comes back for
// an unknown token.
uint32_t PvpVaraModeFromStr(const char* text, uint32_t d) { return PvpFromStr(ENUM_MODE, text, d); }
uint32_t PvpVaraResultFromStr(const char* text, uint32_t d) { return PvpFromStr(ENUM_RESULT, text, d); }
uint32_t PvpVaraStateFromStr(const char* text, uint32_t d) { return PvpFromStr(ENUM_STATE, text, d); }
uint32_t PvpMatchStateFromStr(const char* text, uint32_t d) { return PvpFromStr(ENUM_MATCH_STATE, text, d); }
uint32_t PvpMatchTypeFromStr(const char* text, uint32_t d) { return PvpFromStr(ENUM_MATCH_TYPE, text, d); }
uint32_t PvpRatingTypeFromStr(const char* text, uint32_t d) { return PvpFromStr(ENUM_RATING, text, d); }
uint32_t PvpRespawnTypeFromStr(const char* text, uint32_t d) { return PvpFromStr(ENUM_RESPAWN, text, d); }
uint32_t PvpRotationTypeFromStr(const char* text, uint32_t d) { return PvpFromStr(ENUM_ROTATION, text, d); }
uint32_t PvpTeamColorFromStr(const char* text, uint32_t d) { return PvpFromStr(ENUM_COLOR, text, d); }
uint32_t PvpLadderTypeFromStr(const char* text, uint32_t d) { return PvpFromStr(ENUM_LADDER, text, d); }
uint32_t PvpProfessionFromStr(const char* text, uint32_t d) { return PvpFromStr(ENUM_PROFESSION, text, d); }
uint32_t PvpDishonorReasonFromStr(const char* text, uint32_t d) { return PvpFromStr(ENUM_DISHONOR, text, d); }

const char* PvpRatingTypeToStr(uint32_t value) { return PvpToStr(ENUM_RATING, value, "None"); }
const char* PvpLadderTypeToStr(uint32_t value) { return PvpToStr(ENUM_LADDER, value, "None"); }
const char* PvpProfessionToStr(uint32_t value) { return PvpToStr(ENUM_PROFESSION, value, "Invalid"); }
const char* PvpDishonorReasonToStr(uint32_t value) { return PvpToStr(ENUM_DISHONOR, value, "None"); }
const char* PvpVaraModeToStr(uint32_t value) { return PvpToStr(ENUM_MODE, value, nullptr); }
const char* PvpMatchTypeToStr(uint32_t value) { return PvpToStr(ENUM_MATCH_TYPE, value, nullptr); }

// Mode 3 gives 1 << 2, which is 4. The range test keeps mode 0 from wrapping in the subtraction
// and large values from shifting too far.
uint32_t PvpVaraModeToMask(uint32_t mode) { return (mode >= 1 && mode <= PVP_VARA_MODES) ? 1u << (mode - 1) : 0; }

// The caller's index is the whole state of the walk, so separate walks do not disturb each other.
// Starting at 0, the first call yields Activity and leaves the index at 1; at 5 the call returns
// false and mode keeps its last value.
bool PvpVaraModeEnum(unsigned* index, uint32_t* mode) {
    // The order differs from the numeric one, so a position here is not a mode value. It must hold
    // PVP_VARA_MODES entries, since a shorter list would be filled up with zeros.
    static constexpr uint32_t s_order[PVP_VARA_MODES] = {PVP_VARA_MODE_ACTIVITY, PVP_VARA_MODE_CONQUEST,
                                                          PVP_VARA_MODE_LOBBY, PVP_VARA_MODE_STRONGHOLD,
                                                          PVP_VARA_MODE_OTHER};
    ASSERT(index && mode);
    if (*index >= PVP_VARA_MODES)
        return false;
    *mode = s_order[(*index)++];
    return true;
}
