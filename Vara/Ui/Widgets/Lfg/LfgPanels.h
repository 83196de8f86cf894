#pragma once
// The looking-for-group tab of the contacts dialog: the reasons a group can
// be found for, grouped by category on the left (LfgFilterList), and the
// groups that advertise the chosen reason on the right (LfgPlayerList), one
// row each (LfgPlayerListEntry), where the player also advertises the own
// party or squad (LfgPostDialog), withdraws it, or asks to join a listing.
// The tab (LookingForGroup) hands the player's choice of reason to the
// group-finding context and to the list, and rate-limits the clicks: every
// state of the search lives in the group-finding context.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Lfg/Cli/LfgCliGroupData.h"

namespace Ui {

using LfgReason = LfgClient::LfgReasonRecord;

enum LfgTabChild : uint32_t {
    LFG_TAB_CHILD_FILTERS = 0,
    LFG_TAB_CHILD_LISTINGS = 1,
};
enum LfgTabTimer : uint32_t {
    LFG_TAB_TIMER_SELECT = 0,
    LFG_TAB_TIMER_ADVERTISE = 1,
};
enum LfgFilterListChild : uint32_t {
    LFG_FILTER_CHILD_VIEW = 3,  // a scroll view whose page lists one section per category
};
// A section's band (the collapsible's header content): the category's
// icon and name, and its tooltip while the pointer is over it.
enum LfgFilterHeaderChild : uint32_t {
    LFG_FILTER_HEADER_CHILD_ICON = 0,
    LFG_FILTER_HEADER_CHILD_NAME = 1,
    LFG_FILTER_HEADER_CHILD_TOOLTIP = 2,
};
enum LfgFilterEntryChild : uint32_t {
    LFG_FILTER_ENTRY_CHILD_NAME = 0,
    LFG_FILTER_ENTRY_CHILD_TOOLTIP = 3,
    LFG_FILTER_ENTRY_CHILD_GROUP_ICON = 5,
};
// The reason row's tooltip: the description, the members below the
// reason's level, the members' ranks against the reason's.
enum LfgFilterTipChild : uint32_t {
    LFG_FILTER_TIP_CHILD_TEXT = 0,
    LFG_FILTER_TIP_CHILD_LEVEL = 2,
    LFG_FILTER_TIP_CHILD_NAMES = 3,
    LFG_FILTER_TIP_CHILD_RANKS = 4,        // the scaled-dungeon category's ranks
    LFG_FILTER_TIP_CHILD_SECOND_RANKS = 5, // the second ranked category's ranks
};
enum LfgPlayerListChild : uint32_t {
    LFG_LIST_CHILD_VIEW = 0,  // a scroll view whose page lists the rows
    LFG_LIST_CHILD_REFRESH = 1,
    LFG_LIST_CHILD_HEADING = 2,
    LFG_LIST_CHILD_NONE_FOUND = 3,
    LFG_LIST_CHILD_CHOOSE = 4,
    LFG_LIST_CHILD_ADVERTISE = 5,
    LFG_LIST_CHILD_WITHDRAW = 6,
    LFG_LIST_CHILD_EDIT = 7,
    LFG_LIST_CHILD_POST = 8,  // the advertisement dialog while open
    LFG_LIST_CHILD_SEARCH = 10,
};
enum LfgPlayerListTimer : uint32_t {
    LFG_LIST_TIMER_COOLDOWN = 0,
    LFG_LIST_TIMER_REVEAL = 1,
};
enum LfgEntryChild : uint32_t {
    LFG_ENTRY_CHILD_TEXT = 0,
    LFG_ENTRY_CHILD_JOIN = 1,
    LFG_ENTRY_CHILD_INVITE = 2,
    LFG_ENTRY_CHILD_OWN = 3,
    LFG_ENTRY_CHILD_MENU = 4,
    LFG_ENTRY_CHILD_COUNT = 5,
    LFG_ENTRY_CHILD_TOOLTIP = 6,
};
// A listing row's member tooltip: the advertisement, a name per member
// slot (1 to 5) with its profession icon (7 to 11), the language.
enum LfgMemberTipChild : uint32_t {
    LFG_MEMBER_TIP_CHILD_TEXT = 0,
    LFG_MEMBER_TIP_CHILD_NAME = 1,
    LFG_MEMBER_TIP_CHILD_ICON = 7,
    LFG_MEMBER_TIP_CHILD_LANGUAGE = 13,
};
enum LfgPostChild : uint32_t {
    LFG_POST_CHILD_CONFIRM = 0,
    LFG_POST_CHILD_REASON = 2,
    LFG_POST_CHILD_TEXT = 3,
    LFG_POST_CHILD_REFUSAL = 7,
};

// Each counted click adds its cost to a penalty that falls by one a second
// and is kept within 0 and 20 before the cost is added; above 10 the click
// waits (the penalty less 10) seconds.
constexpr float LFG_LIMIT_MAX = 20, LFG_LIMIT_THRESHOLD = 10;
constexpr float LFG_SELECT_COST = 2.5f, LFG_ADVERTISE_COST = 5.0f;
struct LfgLimiter {
    float penalty = 0;
    uint32_t lastMs = 0;
    // The penalty after a click of the cost at the time (milliseconds).
    float Add(float cost, uint32_t nowMs);
};

constexpr uint32_t LFG_SEARCH_CHARS = 25;
constexpr uint32_t LFG_POST_CHARS = 93;
// The group level of a player without a portal user.
constexpr uint32_t LFG_GROUP_LEVEL_NO_USER = 80;
// A new position of the list is revealed this often.
constexpr float LFG_REVEAL_SECONDS = 0.1f;
// The row's menu entry that reports the listing.
constexpr uint32_t LFG_ENTRY_MENU_REPORT = 0;

// What a row lets the player do with a listing.
enum LfgJoinStatus : uint32_t {
    LFG_JOIN_MAY = 0,          // ask to join
    LFG_JOIN_INVITE = 1,       // invite the listed party into the own squad
    LFG_JOIN_TOO_LARGE = 2,    // the own group does not fit the free places
    LFG_JOIN_UNUSABLE = 3,     // disabled, or no reason, closed or full: fades out and goes
    LFG_JOIN_ON_INSTANCE = 4,  // a member of the own group is on an instance map
    LFG_JOIN_COOLDOWN = 5,     // the context's join back-off runs
    LFG_JOIN_OWN = 6,          // the player's own group
};
struct LfgJoinFacts {
    bool disabled = false;
    bool valid = false;  // a reason, open, and room left
    bool own = false;
    uint32_t cooldownMs = 0;
    bool hasGroup = false;  // the player's group of the listing's kind
    uint32_t groupMembers = 0;
    bool memberOnInstance = false;
    uint32_t capacity = 0;  // the listing's, else its reason's group size
    uint32_t listingMembers = 0;
    bool invites = false;  // a party listing the player may invite into the own squad
};
uint32_t LfgJoinStatusOf(const LfgJoinFacts& facts);

// Whether the player's group state fits the reason the advertisement is
// posted for.
struct LfgPostFacts {
    bool partyReason = true;
    bool inParty = false, partyFull = false;
    bool inSquad = false, squadFull = false, squadLedByOther = false;
    uint32_t reasonGroupSize = 0, squadCapacity = 0;
};
// Why the group may not advertise for the reason: the text of the refusal.
constexpr uint32_t LFG_TEXT_PARTY_FULL = 694872, LFG_TEXT_LEAVE_SQUAD = 694711, LFG_TEXT_SQUAD_FULL = 696003,
                   LFG_TEXT_NOT_SQUAD_LEADER = 693482, LFG_TEXT_SQUAD_TOO_SMALL = 694358,
                   LFG_TEXT_LEAVE_PARTY = 695875;
// The text id of the line that refuses the advertisement, or 0 when it may go.
uint32_t LfgPostRefusal(const LfgPostFacts& facts);

// The categories whose reasons ask for a rank, and the account
// configuration flags that lift or close them.
constexpr uint32_t LFG_CATEGORY_FIRST_RANK = 1, LFG_CATEGORY_SECOND_RANK = 6;
constexpr uint32_t LFG_FLAG_NO_FIRST_RANK = 53, LFG_FLAG_NO_SECOND_RANK_CATEGORY = 54;
// The rank lines of the reason's tooltip.
constexpr uint32_t LFG_TEXT_RANK_HEADING = 613183, LFG_TEXT_RANK_SHORT = 619467, LFG_TEXT_RANK_MET = 613504;
constexpr unsigned LFG_PROGRESS_MEMBERS_MAX = 50;

// A member of the player's group with the two progress values the portal
// reports for it.
struct LfgMemberProgress {
    const char16_t* name = nullptr;
    int32_t first = 1, second = 0;
};
// Whether the group meets the reason's rank (categories without a rank
// always do).
bool LfgRankRequirementMet(uint32_t category, uint32_t requiredRank, const LfgMemberProgress* members,
                           unsigned count, bool noFirstRank, bool noSecondRankCategory);

// What the panels ask of the game besides the group-finding context; each
// member left null takes the portal model's answer (none without it).
struct LfgPanelServices {
    // The group level (the own level, lowered to the lowest level of the
    // party's members); 0 for a player without a portal user.
    uint32_t (*groupLevel)() = nullptr;
    // A member of the player's group of that channel type is on an
    // instance map.
    bool (*memberOnInstance)(uint32_t channelType) = nullptr;
    // The player is in a squad that another player leads.
    bool (*squadLedByOther)() = nullptr;
    // The player leads the squad, or the squad role may invite.
    bool (*mayInviteToSquad)() = nullptr;
    // The player's character's name (the member a reason's tooltip names
    // when the group's level is too low), or null.
    const char16_t* (*playerName)() = nullptr;
    // The members of the player's party with their progress values; writes
    // at most max, answers the count (0 without a party).
    unsigned (*partyProgress)(LfgMemberProgress* out, unsigned max) = nullptr;
    // The player's own character name and progress values (the group
    // without a party).
    LfgMemberProgress (*ownProgress)() = nullptr;
    // An account configuration flag is set.
    bool (*accountFlag)(uint32_t flag) = nullptr;
};
void LfgPanelSetServices(const LfgPanelServices& services);

// The member kinds of a listing's row (by the member's relation).
enum LfgMemberKind : uint32_t {
    LFG_MEMBER_PLAIN = 0,
    LFG_MEMBER_GUILD = 2,
    LFG_MEMBER_SELF = 3,
    LFG_MEMBER_FRIEND = 4,
};
uint32_t LfgMemberKindColor(uint32_t kind);

// The art of the panels: a reason's group-type icon (16 x 16), a member's
// profession icon (32 x 32, drawn from texels 4 to 28), a listing's
// language icon (16 x 16; 0: none) and the language's name text, and the
// mark of the advertised reason.
uint32_t LfgGroupTypeIcon(uint32_t groupType);
uint32_t LfgProfessionIcon(uint32_t profession);
uint32_t LfgLanguageIcon(int32_t language);
uint32_t LfgLanguageText(int32_t language);
constexpr uint32_t LFG_ART_NO_PROFESSION = 0x55388;
constexpr uint32_t LFG_ART_ADVERTISED = 0x30333;
constexpr uint32_t LFG_ART_TOOLTIP_BORDER = 0x3022F;

void LookingForGroupProc(const FrameMsgHeader* hdr, void* in, void* out);
void LfgFilterListProc(const FrameMsgHeader* hdr, void* in, void* out);
void LfgFilterListEntryProc(const FrameMsgHeader* hdr, void* in, void* out);
void LfgFilterListHeaderProc(const FrameMsgHeader* hdr, void* in, void* out);
void LfgPlayerListProc(const FrameMsgHeader* hdr, void* in, void* out);
void LfgPlayerListEntryProc(const FrameMsgHeader* hdr, void* in, void* out);
void LfgPostDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
// Tooltip contents: the reason's (create param: the reason record) and a
// listing's members (create param: const CLfgGroupData*).
void LfgFilterListEntryTooltipProc(const FrameMsgHeader* hdr, void* in, void* out);
void LfgPlayerListEntryTooltipProc(const FrameMsgHeader* hdr, void* in, void* out);

// The host's way in: the reason is chosen at once when the group level
// reaches its minimum level (the contacts dialog hands the value of its
// second operation: the reason record).
void LookingForGroupSelectReasonIfAllowed(uint32_t tab, const LfgReason* reason);
void LookingForGroupValue(uint32_t tab, uint64_t value);

// The tab's state (tests and tools).
const LfgReason* LookingForGroupPendingReason(uint32_t tab);
float LookingForGroupSelectPenalty(uint32_t tab);
// The reason rows of the filter list: the frame of the reason's row, and
// its marks.
uint32_t LfgFilterListFindRow(uint32_t filterList, const LfgReason* reason);
bool LfgFilterEntryIsSelected(uint32_t row);
bool LfgFilterEntryIsPending(uint32_t row);
bool LfgFilterEntryIsAllowed(uint32_t row);
// A section's band (the header content of the category's section): whether
// the section holds the chosen reason, and whether it is open.
uint32_t LfgFilterListSectionHeader(uint32_t filterList, uint32_t category);
bool LfgFilterHeaderHoldsSelection(uint32_t header);
bool LfgFilterHeaderIsOpen(uint32_t header);
// The rows of the player list: the row at a position, the shown rows, a
// row's status and listing name.
uint32_t LfgPlayerListRow(uint32_t playerList, uint32_t position);
uint32_t LfgPlayerListShownRows(uint32_t playerList);
bool LfgPlayerListIsLocked(uint32_t playerList);
uint32_t LfgPlayerListEntryStatus(uint32_t row);
TString<char16_t> LfgPlayerListEntryName(uint32_t row);
float LfgPlayerListEntryOpacityTarget(uint32_t row);
// The icons a listing row drew at its last content build, left to right
// (profession icons, then the language's).
uint32_t LfgPlayerListEntryIcons(uint32_t row, uint32_t* files, uint32_t max);

}  // namespace Ui
