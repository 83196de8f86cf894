// Conversions, predicates and texts of the portal vocabulary.
#include "Vara/Portal/PortalConst.h"

#include "Core/Basics/Assert.h"
#include "Engine/Text/TextApi.h"

// Translates portal enums between their network and client forms, masks flag words, classifies
// roles and statuses, supplies their texts and splits app-data text into fields. The functions
// keep no state between calls; PortalConstEnumAppData leaves its position with the caller.
// Statuses are mapped case by case, while types and roles are cast and so rely on equal numbering
// on both sides. This macro only reports a bad value: the statement after it decides what is
// returned, either a fallback or the value as it came. Role texts are compared with lengths that
// include the terminator.
#define PL_NO_VALID_CASE(enumName) \
    ErrorAssertFailed("No valid case for switch variable '" enumName "'", __FILE__, __LINE__)

// An unknown status is reported and treated as offline, so callers get one of three client
// statuses and never PORTAL_STATUS_LFG.
EPortalStatus PlUtilFromNet(ENetPortalStatus status) {
    switch (status) {
        case NET_PORTAL_STATUS_ONLINE: return PORTAL_STATUS_ONLINE;
        case NET_PORTAL_STATUS_OFFLINE: return PORTAL_STATUS_OFFLINE;
        case NET_PORTAL_STATUS_AWAY: return PORTAL_STATUS_AWAY;
        default: PL_NO_VALID_CASE("ENetPortalStatus"); return PORTAL_STATUS_OFFLINE;
    }
}

// The range check reports but does not replace the value, so a caller that indexes a table with
// the result needs its own bound. The same holds for the other casting conversions in both
// directions.
EPortalChannelType PlUtilFromNet(ENetPortalChannelType type) {
    if (type >= NET_PORTAL_CHANNEL_TYPES)
        PL_NO_VALID_CASE("ENetPortalChannelType");
    return static_cast<EPortalChannelType>(type);
}

EPortalChannelRole PlUtilFromNet(ENetPortalChannelRole role) {
    if (role >= NET_PORTAL_CHANNEL_ROLES)
        PL_NO_VALID_CASE("ENetPortalChannelRole");
    return static_cast<EPortalChannelRole>(role);
}

EPortalGroupType PlUtilFromNet(ENetPortalGroupType type) {
    if (type >= NET_PORTAL_GROUP_TYPES)
        PL_NO_VALID_CASE("ENetPortalGroupType");
    return static_cast<EPortalGroupType>(type);
}

EPortalLeaderType PlUtilFromNet(ENetPortalLeaderType type) {
    if (type >= NET_PORTAL_LEADER_TYPES)
        PL_NO_VALID_CASE("ENetPortalLeaderType");
    return static_cast<EPortalLeaderType>(type);
}

// Only 0 and 1 are expected; a larger value is reported and returned unchanged.
uint32_t PlUtilContactTypeFromNet(uint32_t type) {
    if (type > 1)
        PL_NO_VALID_CASE("type");
    return type;
}

// LFG has no network counterpart here and is sent as online, so a round trip through PlUtilFromNet
// turns it into PORTAL_STATUS_ONLINE.
ENetPortalStatus PlUtilToNet(EPortalStatus status) {
    switch (status) {
        case PORTAL_STATUS_OFFLINE: return NET_PORTAL_STATUS_OFFLINE;
        case PORTAL_STATUS_AWAY: return NET_PORTAL_STATUS_AWAY;
        case PORTAL_STATUS_ONLINE:
        case PORTAL_STATUS_LFG: return NET_PORTAL_STATUS_ONLINE;
        default: PL_NO_VALID_CASE("EPortalStatus"); return NET_PORTAL_STATUS_OFFLINE;
    }
}

ENetPortalChannelType PlUtilToNet(EPortalChannelType type) {
    if (type >= PORTAL_CHANNEL_TYPES)
        PL_NO_VALID_CASE("EPortalChannelType");
    return static_cast<ENetPortalChannelType>(type);
}

ENetPortalChannelRole PlUtilToNet(EPortalChannelRole role) {
    if (role >= PORTAL_CHANNEL_ROLES)
        PL_NO_VALID_CASE("EPortalChannelRole");
    return static_cast<ENetPortalChannelRole>(role);
}

ENetPortalGroupType PlUtilToNet(EPortalGroupType type) {
    if (type >= PORTAL_GROUP_TYPES)
        PL_NO_VALID_CASE("EPortalGroupType");
    return static_cast<ENetPortalGroupType>(type);
}

ENetPortalLeaderType PlUtilToNet(EPortalLeaderType type) {
    if (type >= PORTAL_LEADER_TYPES)
        PL_NO_VALID_CASE("EPortalLeaderType");
    return static_cast<ENetPortalLeaderType>(type);
}

// ---- Flag sets ----

namespace {

// The mask lists the bits that may pass. towardsClient is false for a set that is only sent, and
// PlUtilFlagsFromNet asserts on it.
struct FlagSetDef {
    uint32_t mask;
    bool towardsClient;
};
// Rows are picked by index, so they must stand in the order of EPortalFlagSet.
constexpr FlagSetDef s_flagSets[PORTAL_FLAG_SETS] = {
    {PORTAL_CHANNEL_WATCH_MASK, true},
    {PORTAL_GROUP_WATCH_MASK, true},
    {PORTAL_LEADER_WATCH_MASK, false},
    {PORTAL_USER_WATCH_MASK, true},
    {PORTAL_ROLE_FLAGS_MASK, true},
};

}  // namespace

// Bits outside the mask are dropped without a report: with a mask of 0x0F, 0x13 becomes 0x03.
uint32_t PlUtilFlagsToNet(EPortalFlagSet set, uint32_t clientFlags) {
    ASSERT(set < PORTAL_FLAG_SETS);
    return clientFlags & s_flagSets[set].mask;
}

uint32_t PlUtilFlagsFromNet(EPortalFlagSet set, uint32_t serviceFlags) {
    ASSERT(set < PORTAL_FLAG_SETS);
    // The leader watch set fails here, as its row is the one marked as not coming back from the
    // service.
    ASSERT(s_flagSets[set].towardsClient);
    return serviceFlags & s_flagSets[set].mask;
}

// ---- Texts ----

const char16_t PORTAL_ROLE_TEXT_LEADER[] = u"leader";
const char16_t PORTAL_ROLE_TEXT_MEMBER[] = u"member";
const char16_t PORTAL_ROLE_TEXT_OFFICER[] = u"officer";
const char16_t PORTAL_ROLE_TEXT_NONE[] = u"none";

const char16_t* PortalConstGetChannelTypeDebugText(EPortalChannelType type) {
    static constexpr const char16_t* s_texts[PORTAL_CHANNEL_TYPES] = {
        u"All", u"Vara", u"Guild", u"Match", u"Party", u"Roster", u"Squad", u"Squad2", u"Team", u"WvW"};
    if (type >= PORTAL_CHANNEL_TYPES)
        PL_NO_VALID_CASE("EPortalChannelType");
    // Tested again after the report, so a bad type yields an empty text instead of a read past the
    // table.
    return type < PORTAL_CHANNEL_TYPES ? s_texts[type] : u"";
}

// Takes a raw number and reports nothing, so it can be used on unchecked values. Types 0 to 2
// share the text for unknown ones.
const char16_t* PortalConstGetChannelTypeLogText(uint32_t type) {
    static constexpr const char16_t* s_texts[PORTAL_CHANNEL_TYPES] = {
        u"<unknown>", u"<unknown>", u"<unknown>", u"match",  u"party",
        u"roster",    u"squad",     u"squad2",    u"team",   u"wvw team"};
    return type < PORTAL_CHANNEL_TYPES ? s_texts[type] : u"<unknown>";
}

// Indexed by role, so the order must match EPortalChannelRole. These are the same words that the
// text predicates further down compare against, and a change must be made in both places.
const char* PortalConstGetRoleText(EPortalChannelRole role) {
    static constexpr const char* s_texts[PORTAL_CHANNEL_ROLES] = {
        "none", "applied", "captain", "invited", "member", "admin", "selfinvited", "suggested?"};
    if (role >= PORTAL_CHANNEL_ROLES) {
        PL_NO_VALID_CASE("EPortalChannelRole");
        return "";
    }
    return s_texts[role];
}

// No role satisfies both this and PortalConstIsMember, and a role that neither lists, such as
// none, is false for both.
bool PortalConstIsInvited(EPortalChannelRole role) {
    return role == PORTAL_CHANNEL_ROLE_APPLIED || role == PORTAL_CHANNEL_ROLE_INVITED ||
           role == PORTAL_CHANNEL_ROLE_SUGGESTED;
}

// A self-invited role counts as a member here, unlike an invited one.
bool PortalConstIsMember(EPortalChannelRole role) {
    return role == PORTAL_CHANNEL_ROLE_CAPTAIN || role == PORTAL_CHANNEL_ROLE_MEMBER ||
           role == PORTAL_CHANNEL_ROLE_ADMIN || role == PORTAL_CHANNEL_ROLE_SELFINVITED;
}

namespace {

// The text (length with terminator) equals the literal.
template <class C>
bool TextIs(const C* text, unsigned length, const char* literal) {
    if (!length || !text)
        return false;
    // The given length counts the terminator, so "admin" must come with 6; a length of 5 does not
    // match.
    const unsigned literalLength = StrLen(literal) + 1;
    if (length != literalLength)
        return false;
    // Runs over the terminator too, so a text of the right length that is not terminated there is
    // refused.
    for (unsigned i = 0; i < length; ++i) {
        // Widening both sides lets one template serve char and char16_t. The literal goes through
        // unsigned char so that it is not sign-extended.
        if (static_cast<char16_t>(text[i]) != static_cast<unsigned char>(literal[i]))
            return false;
    }
    return true;
}

// A null pointer, a zero length, a lone terminator and the word "none" all mean that there is no
// role.
template <class C>
bool TextIsNone(const C* text, unsigned length) {
    if (!length || !text)
        return true;
    if (length == 1 && text[0] == 0)
        return true;
    return TextIs(text, length, "none");
}

template <class C>
bool TextIsPending(const C* text, unsigned length) {
    return TextIs(text, length, "invited") || TextIs(text, length, "applied");
}

// Defined by exclusion, so role names that this code does not list, such as a group's own, count
// as member roles. A missing text does not, because TextIsNone catches it.
template <class C>
bool TextIsMemberRole(const C* text, unsigned length) {
    return !TextIsPending(text, length) && !TextIsNone(text, length);
}

}  // namespace

// The templates are local to this file, so each character type that callers use needs its own
// function here. In all of these the length includes the terminator.
bool PortalConstIsAdmin(const char* text, unsigned length) { return TextIs(text, length, "admin"); }
bool PortalConstIsApplied(const char* text, unsigned length) { return TextIs(text, length, "applied"); }
bool PortalConstIsCaptain(const char* text, unsigned length) { return TextIs(text, length, "captain"); }
bool PortalConstIsInvitedText(const char* text, unsigned length) { return TextIs(text, length, "invited"); }
bool PortalConstIsInvitedText(const char16_t* text, unsigned length) { return TextIs(text, length, "invited"); }
bool PortalConstIsMemberText(const char* text, unsigned length) { return TextIs(text, length, "member"); }
bool PortalConstIsSelfInvited(const char* text, unsigned length) { return TextIs(text, length, "selfinvited"); }
bool PortalConstIsSuggested(const char* text, unsigned length) { return TextIs(text, length, "suggested?"); }
bool PortalConstIsNone(const char* text, unsigned length) { return TextIsNone(text, length); }
bool PortalConstIsPending(const char* text, unsigned length) { return TextIsPending(text, length); }
bool PortalConstIsPending(const char16_t* text, unsigned length) { return TextIsPending(text, length); }
bool PortalConstIsMemberRoleText(const char* text, unsigned length) { return TextIsMemberRole(text, length); }
bool PortalConstIsMemberRoleText(const char16_t* text, unsigned length) { return TextIsMemberRole(text, length); }

// Names the statuses one by one instead of testing for not offline, so a value out of range is not
// taken for online.
bool PortalConstIsOnline(EPortalStatus status) {
    return status == PORTAL_STATUS_AWAY || status == PORTAL_STATUS_ONLINE || status == PORTAL_STATUS_LFG;
}

const char* PortalConstGetStatusName(EPortalStatus status, bool isLocalUser) {
    switch (status) {
        // Being offline in the portal is shown to the local user as being invisible;
        // PortalConstGetStatusTextId makes the same distinction.
        case PORTAL_STATUS_OFFLINE: return isLocalUser ? "invisible" : "offline";
        case PORTAL_STATUS_AWAY: return "away";
        case PORTAL_STATUS_ONLINE: return "online";
        case PORTAL_STATUS_LFG: return "lfg";
        default: PL_NO_VALID_CASE("EPortalStatus"); return "";
    }
}

uint32_t PortalConstGetStatusTextId(EPortalStatus status, bool isLocalUser) {
    switch (status) {
        case PORTAL_STATUS_OFFLINE: return isLocalUser ? 181313 : 18138;
        case PORTAL_STATUS_AWAY: return 18141;
        case PORTAL_STATUS_ONLINE: return 18139;
        case PORTAL_STATUS_LFG: return 102469;
        default: PL_NO_VALID_CASE("EPortalStatus"); return 0;
    }
}

// An unknown status is reported by the lookup and goes on to the encoder as id 0.
TextCoded PortalConstGetStatusText(EPortalStatus status, bool isLocalUser) {
    return TextEncodeStr(PortalConstGetStatusTextId(status, isLocalUser));
}

// A strict ordering, as sorting needs: equal values give false both ways. PORTAL_STATUSES, the
// count, stands for no status and comes after every other value whatever its number.
bool PortalConstCompareStatusOrder(uint32_t a, uint32_t b) {
    if (a == b || a == PORTAL_STATUSES)
        return false;
    if (b == PORTAL_STATUSES)
        return true;
    return a < b;
}

const char* PortalConstGetLeaderTypeName(EPortalLeaderType type) {
    switch (type) {
        case PORTAL_LEADER_TYPE_USER: return "Leader";
        case PORTAL_LEADER_TYPE_GROUP: return "Group";
        default: PL_NO_VALID_CASE("EPortalLeaderType"); return "";
    }
}

// Expects a single bit. A combination of bits matches no case and gives an empty text without a
// report.
const char* PortalConstGetUserWatchName(uint32_t bit) {
    switch (bit) {
        case PORTAL_USER_WATCH_STATUS: return "Status";
        case PORTAL_USER_WATCH_ALIASES: return "Aliases";
        case PORTAL_USER_WATCH_APPDATA: return "Appdata";
        case PORTAL_USER_WATCH_CONTACTS: return "Contacts";
        case PORTAL_USER_WATCH_CHANNELS: return "Channels";
        case PORTAL_USER_WATCH_GROUPS: return "Groups";
        case PORTAL_USER_WATCH_LOGINS: return "Logins";
        case PORTAL_USER_WATCH_TALK: return "Talk";
        case PORTAL_USER_WATCH_WHISPER: return "Whisper";
        default: return "";
    }
}

// The result is the position in the table, 0 to 2; 3 stands for a null or unmatched text, so a new
// kind would shift that value.
uint32_t PortalConstGetMessageKind(const char16_t* text) {
    static constexpr const char16_t* s_kinds[] = {u"Megaphone", u"Message", u"Command"};
    for (uint32_t kind = 0; kind < 3; ++kind) {
        if (text && StrCmp(text, s_kinds[kind]) == 0)
            return kind;
    }
    return 3;
}

// The first match wins, so the order of the tests is the priority: 0x2C gives 0 because of 0x4,
// although it also contains 0x28. Flags with none of the tested bits give 2.
uint32_t PlUtilContactStateFromFlags(uint32_t flags) {
    if (flags & 0x4)
        return 0;
    if (flags & 0x2)
        return 1;
    // Must come before the single tests, otherwise 0x28 would already be caught as 0x8 and give 5
    // instead of 6.
    if ((flags & 0x28) == 0x28)
        return 6;
    if (flags & 0x8)
        return 5;
    if (flags & 0x20)
        return 4;
    return (flags & 0x1) ? 3 : 2;
}

// Yields one field between semicolons per call. The caller starts *index at 0, passes it back
// unchanged and stops at false, which leaves the outputs untouched. For ";;a;b" the first call
// gives "a" with 2 skipped and index 4, the second gives "b" with index 6, and the third returns
// false.
bool PortalConstEnumAppData(const TString<char>& text, unsigned* index, TString<char>* outField,
                            unsigned* outNumSkipped) {
    ASSERTMSG(index, "enumIndex");
    ASSERTMSG(outField, "outAppData");
    ASSERTMSG(outNumSkipped, "outNumSkipped");
    const unsigned length = text.Length();
    // Compares with >= because the index ends one past the length when the last field has no
    // semicolon after it.
    if (*index >= length)
        return false;
    const char* chars = text.Str();
    unsigned at = *index;
    unsigned skipped = 0;
    // Leading semicolons are empty fields; counting them lets the caller keep track of field
    // positions.
    while (at < length && chars[at] == ';') {
        ++skipped;
        ++at;
    }
    *outNumSkipped = skipped;
    outField->Clear();
    if (at >= length) {
        *index = length;
        // Only separators were left. The call still succeeds, with an empty field, so that the
        // skipped count reaches the caller: after "a", the text "a;;" gives one more result with 1
        // skipped.
        return true;
    }
    unsigned end = at;
    while (end < length && chars[end] != ';')
        ++end;
    // The range ends before the semicolon, and the index then moves beyond it, so a single closing
    // semicolon does not produce another field.
    outField->Assign(chars, at, end - at);
    *index = end + 1;
    return true;
}
