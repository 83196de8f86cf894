// The group-finding reasons and the game server's group-finding messages.

#include "Vara/Lfg/Cli/LfgCliContext.h"

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Lfg/Cli/LfgCliAppData.h"
#include "Vara/Lfg/Cli/LfgCliGroupData.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/World/BigBattle/BigbCliContext.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Wvw/WvwConst.h"

namespace LfgClient {

namespace {

// Reads the content's reason, category and world records, receives the game server's group-finding
// messages, and binds group finding to the portal model. LfgCliStartup ties these together: it
// registers the context slot, installs the tables of function pointers through which the context
// reaches the portal, and registers the messages. An offer from the server then runs from Recv733
// through FindReasonForContent to OpenDialog, which calls the hook held here. The hook is one per
// process, not one per context. Records are opaque pointers into the content arena, and their
// fields are read through Word.
CContext::OpenDialogHook s_openDialog = nullptr;

// A world by its number, and the names of WvW teams 1 to 3.
constexpr uint32_t WORLD_TEXT_NUMBER = 49780;
constexpr uint32_t WVW_TEAM_1_TEXT = 48695;
constexpr uint32_t WVW_TEAM_2_TEXT = 46374;
constexpr uint32_t WVW_TEAM_3_TEXT = 48677;

// Turns the record pointer back into an arena offset so that the read is bounds-checked. A field
// outside the arena reads as 0, which callers treat like an absent value.
uint32_t Word(const void* record, uint32_t offset) {
    const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4);
    return field ? BytesLoadLe32(field) : 0;
}

bool IsEnabled(const void* reason) { return reason && Word(reason, LFG_REASON_ENABLED) != 0; }

// Whether the reason's content list holds a record of the data id.
bool Covers(const void* reason, uint32_t contentId) {
    // The list is an arena offset, not a pointer, and each of its 4-byte slots is again the offset
    // of a record.
    const uint32_t list = Word(reason, LFG_REASON_CONTENT);
    const uint32_t count = Word(reason, LFG_REASON_CONTENT_COUNT);
    // The count is checked before it is multiplied: at the limit of 4096 the list takes 16384
    // bytes, so the size cannot overflow. A reason without a list covers nothing and is not
    // reported as bad content.
    if (!list || !DATA_CHECK_OK(count <= LFG_REASON_CONTENT_MAX, "group-finding reason: %u content records", count))
        return false;
    const uint8_t* slots = ContentArenaRange(list, count * 4);
    if (!DATA_CHECK_OK(slots || !count, "group-finding reason: content list outside the content"))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = BytesLoadLe32(slots + i * 4);
        // An empty slot, or one whose id lies outside the arena, is skipped and the search goes
        // on.
        const uint8_t* id = record ? ContentArenaRange(record + ContentSchema::RECORD_DATA_ID, 4) : nullptr;
        if (id && BytesLoadLe32(id) == contentId)
            return true;
    }
    return false;
}

struct ReasonGroupRule {
    uint32_t channelType;
    uint32_t maxSize;
};
// Indexed by the reason's group type, as channel type and member limit: type 1 gives channel type
// 7 with 50 members. The bound of 3 in RuleOf must follow the number of rows.
constexpr ReasonGroupRule GROUP_TYPES[] = {{4, 5}, {7, 50}, {7, 10}};

const ReasonGroupRule& RuleOf(const void* reason) {
    // No reason counts as type 0, a party of 5, whereas an unknown type falls to the last row, a
    // squad of 10.
    const uint32_t type = reason ? Word(reason, LFG_REASON_GROUP_TYPE) : 0;
    if (!DATA_CHECK_OK(type < 3, "group-finding reason: group type %u", type))
        return GROUP_TYPES[2];
    return GROUP_TYPES[type];
}

#pragma pack(push, 1)
// Packed so that the fields follow the two-byte id without padding: 14 bytes here. With natural
// alignment the first field would move from offset 2 to 8, and the size registered in LFG_MESSAGES
// would change with it.
struct LfgMsgSrv732 {
    uint16_t msgId;
    uint64_t a;
    uint32_t b;
};
struct LfgMsgSrv733 {
    uint16_t msgId;
    uint32_t contentId;
};
struct LfgMsgSrv734 {
    uint16_t msgId;
    uint16_t value;
};
#pragma pack(pop)

// The fields stand in the order of the packed records above; a change to one side needs the same
// change to the other.
constinit MsgFieldDef s_def732[] = {MsgId(732), MsgField(MP_QWORD), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def733[] = {MsgId(733), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def734[] = {MsgId(734), MsgField(MP_WORD), MsgEnd()};

void Recv732(const void*) {}

void Recv733(const void* record) {
    CContext* lfg = LfgClientContext();
    lfg->OpenDialog(lfg->FindReasonForContent(static_cast<const LfgMsgSrv733*>(record)->contentId));
}

void Recv734(const void* record) { LfgClientContext()->SetServerAvailability(static_cast<const LfgMsgSrv734*>(record)->value); }

constexpr WldMsgEntry LFG_MESSAGES[] = {
    {732, s_def732, sizeof(LfgMsgSrv732), &Recv732},
    {733, s_def733, sizeof(LfgMsgSrv733), &Recv733},
    {734, s_def734, sizeof(LfgMsgSrv734), &Recv734},
};

}  // namespace

const LfgReasonRecord* LfgConstGetReasonByIndex(unsigned index) {
    Content::CContext* content = ContentContext();
    if (!content || index >= content->Count(CONTENT_TYPE_LFG_REASON))
        return nullptr;
    // The table is only reachable through a cursor, so index 2 takes three steps from the start.
    // Disabled records are counted as well.
    uint32_t cursor = 0;
    const void* record = nullptr;
    for (unsigned i = 0; i <= index; ++i)
        record = content->GetNext(CONTENT_TYPE_LFG_REASON, &cursor);
    return record;
}

int LfgConstGetReasonIndex(const LfgReasonRecord* reason) {
    Content::CContext* content = ContentContext();
    if (!content || !reason)
        return -1;
    uint32_t cursor = 0;
    int index = 0;
    // The index advances over disabled records too, which keeps it in step with
    // LfgConstGetReasonByIndex: an enabled record behind one disabled record has index 1. A
    // disabled record itself is never matched and ends in -1.
    for (const void* record; (record = content->GetNext(CONTENT_TYPE_LFG_REASON, &cursor)) != nullptr; ++index)
        if (record == reason && IsEnabled(record))
            return index;
    return -1;
}

const void* LfgConstNextCategory(uint32_t* cursor) {
    Content::CContext* content = ContentContext();
    return content ? content->GetNext(ContentSchema::LfgCategoryRecord::CONTENT_TYPE_LFG_CATEGORY, cursor) : nullptr;
}

const void* LfgConstGetCategory(uint32_t categoryId) {
    uint32_t cursor = 0;
    // Searches from the start of the table on each call; of two categories with the same id the
    // first is returned.
    for (const void* record; (record = LfgConstNextCategory(&cursor)) != nullptr;)
        if (Word(record, ContentSchema::LfgCategoryRecord::CATEGORY_ID) == categoryId)
            return record;
    return nullptr;
}

// A short category record must read zeros past its end, not the next record.
static_assert(ContentSchema::ContentFixedRecordBytes(ContentSchema::LfgCategoryRecord::CONTENT_TYPE_LFG_CATEGORY) ==
              ContentSchema::LfgCategoryRecord::CATEGORY_BYTES);

uint32_t LfgConstGetCategoryId(const void* category) {
    return category ? Word(category, ContentSchema::LfgCategoryRecord::CATEGORY_ID) : 0;
}
uint32_t LfgConstGetCategoryIcon(const void* category) {
    return category ? Word(category, ContentSchema::LfgCategoryRecord::CATEGORY_ICON) : 0;
}
uint32_t LfgConstGetCategoryNameText(const void* category) {
    return category ? Word(category, ContentSchema::LfgCategoryRecord::CATEGORY_NAME_TEXT) : 0;
}
uint32_t LfgConstGetCategoryTooltipText(const void* category) {
    return category ? Word(category, ContentSchema::LfgCategoryRecord::CATEGORY_TOOLTIP_TEXT) : 0;
}

uint32_t LfgConstGetGroupType(const LfgReasonRecord* reason) { return reason ? Word(reason, LFG_REASON_GROUP_TYPE) : 0; }
uint32_t LfgConstGetReasonValue(const LfgReasonRecord* reason) { return reason ? Word(reason, LFG_REASON_VALUE) : 0; }
uint32_t LfgConstGetReasonKind(const LfgReasonRecord* reason) { return reason ? Word(reason, LFG_REASON_KIND) : 0; }

uint32_t LfgQueryWorld(const LfgReasonRecord* reason, uint32_t homeWorld) {
    const BigBattle::CContext* battles = BigBattleContextGet();
    // A null reason has kind 0, so it also takes this way out and keeps the home world.
    if (LfgConstGetReasonKind(reason) != LFG_REASON_KIND_WVW || !battles)
        return homeWorld;
    // The number is turned into a GUID, the GUID into the merged world's GUID, and that into a
    // content record whose number is the answer. A step that finds nothing falls back to the home
    // world, so a search still has a world to query.
    const Guid home = WvwConstGetWorldGuid(homeWorld);
    if (GuidIsZero(home))
        return homeWorld;
    Guid merged{};
    battles->ResolveWorld(&merged, WvwConstMergePlaylistGuid(), home);
    const void* record = GuidIsZero(merged) ? nullptr
                                              : CharClient::ProgressContentFindByGuid(merged, WVW_CONTENT_TYPE_WORLD);
    const uint32_t world = record ? CharClient::ProgressContentU32(record, WvwSchema::WORLD_ID) : 0;
    return world ? world : homeWorld;
}
uint32_t LfgConstGetChannelType(const LfgReasonRecord* reason) { return RuleOf(reason).channelType; }
uint32_t LfgConstGetGroupMaxSize(const LfgReasonRecord* reason) { return RuleOf(reason).maxSize; }

const LfgReasonRecord* LfgConstFindScaledDungeonReason(uint32_t level) {
    // Level 80 gives 75. Levels 0 to 5 give 0; without the test, level 3 would wrap round to a
    // huge threshold and accept each minimum level.
    const uint32_t threshold = level > 4 ? level - 5 : 0;
    Content::CContext* content = ContentContext();
    const unsigned count = content ? content->Count(CONTENT_TYPE_LFG_REASON) : 0;
    // Runs from the last index down to 0, so the first match is the one latest in the table; with
    // a count of 0 the body never runs. Each step walks the table again from its start, so the
    // cost grows with the square of the table's size.
    for (unsigned i = count; i-- > 0;) {
        const void* reason = LfgConstGetReasonByIndex(i);
        if (IsEnabled(reason) && Word(reason, LFG_REASON_KIND) == LFG_REASON_KIND_SCALED_DUNGEON &&
            Word(reason, LFG_REASON_MIN_LEVEL) <= threshold)
            return reason;
    }
    return nullptr;
}

// What the listings ask of the portal model: contacts, the local user, the
// player's party and squad, and the world the player is on.

// Whether the user holds a membership role in the player's checked guild's
// group (for a contact also: its own guild is that group).
static bool IsGuildMate(const PortalClient::CUser* user, bool checkOwnGuild) {
    GuildClient::CContext* guilds = GuildClientContext();
    const GuildClient::CGuild* guild = guilds ? guilds->GetLocalCheckedGuild() : nullptr;
    const PortalClient::CGroup* group = guild ? guild->GetGroup() : nullptr;
    if (!group || !user)
        return false;
    const char16_t* role = user->GetGroupRole(group);
    // The length passed on includes the terminator.
    if (!role || !PortalConstIsMemberRoleText(role, StrLen(role) + 1))
        return false;
    return !checkOwnGuild || GuidEqual(user->GetGameData().guild, group->GetGroupId());
}

// A contact's state decides before the guild does: state 6 or more gives 4, and 0 or 1 gives 0,
// even for a guild mate. States 2 to 5 give 2 for a guild mate and the empty relation otherwise. A
// member who is not a contact is looked up among the portal's users, and an unknown one ends as
// empty because IsGuildMate takes a null user.
int PortalRelation(const Guid& member) {
    PortalClient::CContext* portal = PortalClientContextGet();
    if (!portal)
        return LFG_RELATION_EMPTY;
    if (const PortalClient::CContact* contact = portal->FindContact(member)) {
        const uint32_t kind = contact->GetState();
        if (kind >= 6)
            return 4;
        if (kind <= 1)
            return 0;
        return IsGuildMate(contact->GetTarget(), true) ? 2 : LFG_RELATION_EMPTY;
    }
    return IsGuildMate(portal->FindUser(member), false) ? 2 : LFG_RELATION_EMPTY;
}

const Guid* PortalLocalUser() {
    // The result points at this one static, which the next call overwrites; a caller that needs
    // the id for longer must copy it.
    static Guid s_user;
    PortalClient::CContext* portal = PortalClientContextGet();
    if (!portal)
        return nullptr;
    s_user = portal->GetClientUserId();
    return &s_user;
}

bool PortalOwnGroupName(uint32_t kind, const char16_t** name) {
    PortalClient::CContext* portal = PortalClientContextGet();
    // A kind other than party is looked up as a squad. Without a channel the name is set to null,
    // so it never keeps an old value.
    const PortalClient::CChannel* channel =
        portal ? portal->GetClientChannel(kind == LFG_GROUP_KIND_PARTY ? PORTAL_CHANNEL_TYPE_PARTY
                                                                        : PORTAL_CHANNEL_TYPE_SQUAD2)
               : nullptr;
    *name = channel ? channel->GetName() : nullptr;
    return channel != nullptr;
}

uint32_t NetCurrentWorld() { return NetVaraClientAccountGetCurrentWorldId(); }

// The portal model's requests for group finding.
namespace {

PortalClient::CContext* Portal() { return PortalClientContextGet(); }

uint32_t ModelStartQuery(uint32_t reasonIndex, uint32_t world, uint32_t value) {
    PortalClient::CContext* portal = Portal();
    // The final 1 starts the watch; ModelStopQuery passes 0 in its place.
    return portal ? portal->ListChannels(reasonIndex, world, value, 1) : 0;
}

// The query's name is its reason index in decimal; the listing ends with a
// watch of nothing.
uint32_t ModelStopQuery(const char16_t* queryName) {
    PortalClient::CContext* portal = Portal();
    uint32_t index = 0;
    for (const char16_t* c = queryName; c && *c; ++c) {
        // The size test comes before the multiplication, so index stays at or below 1000009 and
        // cannot overflow. "12" gives 1, then 12; a name with a character that is not a digit
        // sends nothing.
        if (*c < u'0' || *c > u'9' || index > 100000)
            return 0;
        index = index * 10 + static_cast<uint32_t>(*c - u'0');
    }
    // A null or empty name also leaves index at 0, so it is refused here; otherwise it would end
    // the query of reason 0.
    return portal && queryName && *queryName ? portal->ListChannels(index, 0, 0, 0) : 0;
}

bool ModelOwnChannel(uint32_t channelType, LfgOwnChannel* out) {
    PortalClient::CContext* portal = Portal();
    PortalClient::CChannel* channel =
        portal ? portal->GetClientChannel(static_cast<EPortalChannelType>(channelType)) : nullptr;
    // Without a channel of that type the caller's struct is left untouched.
    if (!channel)
        return false;
    // Having the channel is not enough to be a member of it: the role is tested separately, and
    // without a client user the answer is false.
    const PortalClient::CUser* client = portal->GetClientUser();
    out->name = channel->GetName();
    out->memberCount = channel->MemberCount();
    out->memberLimit = 0;
    out->member = client && PortalConstIsMember(client->GetChannelRole(channel));
    return true;
}

uint32_t ModelCreateChannel(uint32_t channelType) {
    PortalClient::CContext* portal = Portal();
    if (!portal)
        return 0;
    if (channelType == PORTAL_CHANNEL_TYPE_PARTY)
        return portal->CreateParty();
    // Squads are formed by the game server; the client cannot open one.
    LogPrintf(LOG_DEBUG, u"group finding: no squad to advertise");
    return 0;
}

// The game server takes the join by the channel's name (313 for a party,
// 314 for a squad).
uint32_t ModelJoinByName(uint32_t channelType, const char16_t* channelName) {
    PortalClient::CContext* portal = Portal();
    if (!portal)
        return 0;
    // A null name is sent as an empty text.
    char narrow[PortalClient::PL_SQUAD_TEXT_BYTES];
    (void)StrConvertWideToUtf8(narrow, channelName ? channelName : u"", sizeof narrow);
    if (channelType == PORTAL_CHANNEL_TYPE_PARTY)
        portal->SendPartyMessage313(narrow);
    else
        portal->SendSquadMessage314(narrow);
    return 0;
}

uint32_t ModelRequestWithUser(uint32_t channelType, const Guid& user) {
    PortalClient::CContext* portal = Portal();
    if (!portal)
        return 0;
    return channelType == PORTAL_CHANNEL_TYPE_PARTY ? portal->JoinPartyOfUserById(user)
                                                    : portal->JoinSquadOfUserById(user);
}

uint32_t ModelLeave(uint32_t channelType) {
    PortalClient::CContext* portal = Portal();
    if (!portal)
        return 0;
    if (channelType != PORTAL_CHANNEL_TYPE_PARTY)
        return portal->LeaveSquad();
    // Leaving a party is done by removing oneself from it, which needs the own user id. While that
    // is zero, nothing is sent and the result is 0.
    const Guid self = portal->GetClientUserId();
    return GuidIsZero(self) ? 0 : portal->RemoveFromParty(self);
}

uint32_t ModelHomeWorld() { return NetVaraClientAccountGetHomeShardId(); }

}  // namespace

const LfgPortal& LfgPortalModel() {
    // The order must follow the members of LfgPortal. ModelCreateChannel and ModelLeave have the
    // same signature, so the compiler would not notice if they were swapped.
    static const LfgPortal s_model{&ModelStartQuery,      &ModelStopQuery, &ModelOwnChannel, &ModelCreateChannel,
                                   &ModelJoinByName,      &ModelRequestWithUser, &ModelLeave, &ModelHomeWorld};
    return s_model;
}

const LfgServices& LfgPortalServices() {
    static const LfgServices s_services{&PortalRelation, &PortalLocalUser, &PortalOwnGroupName, &NetCurrentWorld};
    return s_services;
}

MsgFieldDef* const* LfgRequestDefs(unsigned* count);  // LfgCliSearch.cpp

void RegisterMessages() {
    unsigned requests = 0;
    // Called in a statement of its own because it fills in requests; inside the argument list
    // below, the count could be read before it was set.
    MsgFieldDef* const* defs = LfgRequestDefs(&requests);
    WldMsgRegister(LFG_MSG_MODULE, LFG_MESSAGES, sizeof LFG_MESSAGES / sizeof *LFG_MESSAGES, defs, requests);
}

// Replaces the hook for all contexts; null brings back the log line in OpenDialog.
void CContext::SetOpenDialogHook(OpenDialogHook hook) { s_openDialog = hook; }

TextCoded LfgWorldNameText(uint32_t worldId) {
    if (worldId & 0xF0000000u) {
        // The bits are tested in the order 30, 31, 29, and what remains is bit 28. So 0xC0000000,
        // with bits 31 and 30 both set, gives text 28412, and 0x10000000 gives 49800.
        const uint32_t text = worldId & (1u << 30) ? 28412 : worldId & (1u << 31) ? 344953 : worldId & (1u << 29) ? 46890 : 49800;
        return TextEncodeStr(text);
    }
    Content::CContext* content = ContentContext();
    // World 0 is not looked up. Like a world without a record or without a name text, it gets the
    // numbered text below.
    const void* world = content && worldId ? content->FindByDataId(CONTENT_TYPE_WORLD_RECORD, worldId) : nullptr;
    if (const uint32_t name = world ? Word(world, WORLD_RECORD_NAME_TEXT) : 0)
        return TextEncodeStr(name);
    return TextEncodeStrWithParams(WORLD_TEXT_NUMBER, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, worldId)});
}

// The WvW teams' names are the constants' own while no WvW context names
// their worlds.
TextCoded CContext::FormatReasonParams(TextCoded coded) const {
    // The parameters are matched by position, and team 3 comes before team 2. Sorting them by team
    // number would swap those two names in the reason texts.
    return TextEncodeCodedWithParams(coded, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, LfgWorldNameText(LfgCurrentWorld())),
                                             TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, TextEncodeStr(WVW_TEAM_1_TEXT)),
                                             TextParam::Coded(TEXT_PARAM_CODED_FIRST + 2, TextEncodeStr(WVW_TEAM_3_TEXT)),
                                             TextParam::Coded(TEXT_PARAM_CODED_FIRST + 3, TextEncodeStr(WVW_TEAM_2_TEXT))});
}

TextCoded CContext::GetReasonText(const LfgReasonRecord* reason) const {
    // A reason whose name text is 0 is treated like no reason and gives the empty text.
    const uint32_t name = reason ? Word(reason, LFG_REASON_NAME_TEXT) : 0;
    return name ? FormatReasonParams(TextEncodeStr(name)) : TextCoded{};
}

const LfgReasonRecord* CContext::FindReasonForContent(uint32_t contentId) const {
    Content::CContext* content = ContentContext();
    if (!content)
        return nullptr;
    uint32_t cursor = 0;
    // The enabled test comes first, so the content list of a disabled reason is neither read nor
    // checked.
    for (const void* record; (record = content->GetNext(CONTENT_TYPE_LFG_REASON, &cursor)) != nullptr;)
        if (IsEnabled(record) && Covers(record, contentId))
            return record;
    return nullptr;
}

void CContext::OpenDialog(const LfgReasonRecord* reason) {
    if (s_openDialog)
        s_openDialog(reason);
    else
        LogPrintf(LOG_DEBUG, u"group finding: no interface to open the dialog for reason %d",
                  LfgConstGetReasonIndex(reason));
}

}  // namespace LfgClient

void LfgCliStartup() {
    // The slot comes before the messages because Recv733 and Recv734 fetch the context through it
    // and use it at once.
    CLfgContextSlot::Register();
    LfgClient::LfgSetServices(LfgClient::LfgPortalServices());
    LfgClient::LfgSetPortal(LfgClient::LfgPortalModel());
    // The portal model reads the listed channels' counts and leaders
    // through the group-finding app data.
    PlSetLfgChannelReader(LfgClient::LfgAppDataReadListing);
    LfgClient::RegisterMessages();
}
