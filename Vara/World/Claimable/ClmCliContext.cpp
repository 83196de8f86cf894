// The claimable context, the client's claimable (its listeners, checks and
// requests) and the claimable messages of module 10.

#include <cstring>

#include "Vara/World/Claimable/ClmCliContext.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextApi.h"
#include "Services/Msg/MsgConn.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Net/NetCli.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace ClaimableClient {

namespace CS = ClaimableSchema;
using CharClient::ProgressContentCount;
using CharClient::ProgressContentU32;

namespace {

// Borrowed, not owned: nothing here deletes it. It stays null until ClmSetGuildAccess runs, so the
// checks test it before use.
IGuildAccess* Clms_guildAccess = nullptr;

constexpr uint32_t ClmCONFIG_FLAG_CLAIMS_OFF = 38;
// Ids handed to IGuildAccess::HasPermission: 5 is asked by GetClaimResult, 6 by CanManage, 7 by
// CanEditSlot and 8 by CanSlotUpgrade.
constexpr uint32_t ClmPERMISSION_CLAIM = 5;
constexpr uint32_t ClmPERMISSION_MANAGE = 6;
constexpr uint32_t ClmPERMISSION_EDIT_SLOT = 7;
constexpr uint32_t ClmPERMISSION_SLOT_UPGRADE = 8;

bool ClmIsZero(const Guid& guid) { return THashKey<Guid>::Equal(guid, Guid{}); }
bool ClmSame(const Guid& a, const Guid& b) { return THashKey<Guid>::Equal(a, b); }
bool ClmFeatureOff() { return AccountCliTestConfigFlag(ClmCONFIG_FLAG_CLAIMS_OFF); }

// A missing team record gives 0, the same value GetCharacterTeamId uses for a character with no
// team.
uint32_t ClmTeamId(const void* teamDef) { return teamDef ? ProgressContentU32(teamDef, ContentSchema::RECORD_UID) : 0; }

// Whether the guild upgrade may sit in the cell: no upgrade always may; an
// upgrade must be a claim upgrade.
bool ClmUpgradeAllowed(const void* upgradeDef, const void* row, const void* column) {
    // A null upgrade means emptying the cell, so there is no claim data to look up.
    if (!upgradeDef)
        return true;
    return row && column && ClaimableCommon::ClaimableGetClaimUpgrade(upgradeDef).isClaim;
}

// Without a connection the record is dropped silently and the caller is not told. The record must
// start with its message id and follow the matching s_cli table.
void ClmSend(uint32_t bytes, const void* record) {
    if (MsgConn* conn = NetVaraClientGetVaraConn())
        MsgConnSend(conn, bytes, record);
}

}  // namespace

void ClmSetGuildAccess(IGuildAccess* access) { Clms_guildAccess = access; }
IGuildAccess* ClmGetGuildAccess() { return Clms_guildAccess; }

CClaimableGuild::~CClaimableGuild() {
    // Runs in the destructor body, before the members and the base class go, so listeners can
    // still read the record while they unregister. One that stays registered trips the assert
    // below.
    m_notifier.Notify(&IClaimableGuildNotify::OnDestroyed, this);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
}

void CClaimableGuild::RegisterNotify(IClaimableGuildNotify* notify) { m_notifier.Add(notify); }
void CClaimableGuild::UnregisterNotify(IClaimableGuildNotify* notify) { m_notifier.Remove(notify); }

// Team 0 never matches: without the first test, a character with no team would match a claimable
// with no team, as both ids are 0. The caller must have tested guilds for null.
bool CClaimableGuild::TeamMatches(IGuildAccess* guilds) const {
    const uint32_t team = guilds->GetCharacterTeamId();
    return team && team == ClmTeamId(GetTeamDef());
}

// Asks for more than a nonzero owner: the guild context must also know that guild. Until it does,
// CanSlotUpgrade and CanEditSlot fail, while GetClaimResult, which looks at the Guid alone,
// already reports the claimable as owned.
bool CClaimableGuild::HasOwnerGuild() const {
    return !ClmIsZero(GetOwningGuild()) && Clms_guildAccess && Clms_guildAccess->IsGuildKnown(GetOwningGuild());
}

namespace {
ClaimableNameProc s_nameProc = nullptr;
}  // namespace

void ClmSetNameProc(ClaimableNameProc proc) { s_nameProc = proc; }

TextCoded CClaimableGuild::GetName() const {
    // A missing name procedure and one that returns an empty text end the same way, in the fixed
    // fallback text.
    const TextCoded name = s_nameProc ? s_nameProc(GetClaimableDef(), GetMapDef()) : TextCoded{};
    return name.IsEmpty() ? TextEncodeStr(CLAIMABLE_TEXT_NO_NAME) : name;
}

// The first failing test decides the result, so the order matters to what the player is told: a
// character who lacks the permission and is also on another map gets 4, not 12. CLAIM_OWNED is 0
// and the other refusals are nonzero, so compare with CLAIM_ALLOWED and never test the result as a
// boolean.
uint32_t CClaimableGuild::GetClaimResult() const {
    if (ClmFeatureOff())
        return CLAIM_FEATURE_OFF;
    IGuildAccess* guilds = Clms_guildAccess;
    Guid guild{};
    if (!guilds || !guilds->HasControlledCharacter() || !guilds->GetCharacterGuild(&guild))
        return CLAIM_NO_GUILD;
    if (!guilds->HasPermission(ClmPERMISSION_CLAIM))
        return CLAIM_NO_PERMISSION;
    // Compares record addresses, not ids.
    if (GetMapDef() != MissionCliGetMapDef())
        return CLAIM_OTHER_MAP;
    if (!ClmIsZero(GetOwningGuild()))
        return CLAIM_OWNED;
    if (!TeamMatches(guilds))
        return CLAIM_OTHER_TEAM;
    // A zero Guid means no guild is scheduled. The scheduled guild itself passes; other guilds are
    // refused.
    const Guid scheduled = GetCurrentScheduledGuild();
    if (!ClmIsZero(scheduled) && !ClmSame(scheduled, guild))
        return CLAIM_SCHEDULED;
    // With no prerequisites the loop is skipped and the claim is allowed. Otherwise the guild must
    // hold every one, and the first it lacks ends the search.
    const uint32_t prereqs = ProgressContentCount(GetClaimableDef(), CS::PREREQ_COUNT);
    for (uint32_t i = 0; i < prereqs; ++i) {
        const void* slot = CharClient::ProgressContentElement(GetClaimableDef(), CS::PREREQS, i, 4);
        // The element holds a 4-byte offset into the content arena, not a pointer. Offset 0 leaves
        // prereq null, which the next test refuses.
        const uint32_t offset = slot ? ProgressContentU32(slot, 0) : 0;
        const void* prereq = offset ? ContentArenaRange(offset, ContentSchema::RECORD_HEADER_BYTES) : nullptr;
        // A prerequisite of a kind this client does not know is not met.
        if (!prereq || ProgressContentU32(prereq, ContentSchema::RECORD_TYPE) != CS::CONTENT_TYPE_GUILD_UPGRADE) {
            DATA_CHECK_OK(false, "No valid case for switch variable 'prereqEntry.prereq->contentType'");
            // Shares code 3 with a player who has no guild; only the data check above tells the
            // two cases apart.
            return CLAIM_NO_GUILD;
        }
        if (!guilds->GuildHasUpgrade(guild, ClaimableCommon::ClaimableUpgradeId(prereq)))
            return CLAIM_PREREQUISITE;
    }
    return CLAIM_ALLOWED;
}

// Only the owning guild's members pass. GetCharacterGuild must stay ahead of ClmSame in the chain,
// because it fills the Guid being compared.
bool CClaimableGuild::CanManage() const {
    IGuildAccess* guilds = Clms_guildAccess;
    Guid guild{};
    return !ClmFeatureOff() && guilds && guilds->HasControlledCharacter() && guilds->GetCharacterGuild(&guild) &&
           ClmSame(guild, GetOwningGuild()) && guilds->HasPermission(ClmPERMISSION_MANAGE);
}

// Answers for one given upgrade, where null asks about emptying the slot. The tests need no server
// reply; RequestSlotUpgrade does not repeat them, so call this first.
bool CClaimableGuild::CanSlotUpgrade(const void* upgradeDef, UpgradeSlotId slot) const {
    IGuildAccess* guilds = Clms_guildAccess;
    if (ClmFeatureOff() || !slot.IsValid() || !guilds)
        return false;
    Guid guild{};
    if (!HasOwnerGuild() || !guilds->GetCharacterGuild(&guild) || !guilds->HasPermission(ClmPERMISSION_SLOT_UPGRADE))
        return false;
    // Refuses a change that would change nothing. Null equals null here, so emptying an already
    // empty slot fails too.
    if (!TeamMatches(guilds) || GetSlotUpgrade(slot) == upgradeDef)
        return false;
    // Another guild of the same team may fill an empty slot, but may not replace or remove what
    // the owner has put there.
    if (!ClmSame(guild, GetOwningGuild()) && GetSlotUpgrade(slot))
        return false;
    // While the client value is nonzero, the character's own guild must hold the upgrade, even
    // when another guild owns the claimable. Emptying a slot skips this test.
    if (MissionCliGetClientValue("GuildClaimableUpgradeRequireCost", 1) && upgradeDef &&
        !guilds->GuildHasUpgrade(guild, ClaimableCommon::ClaimableUpgradeId(upgradeDef)))
        return false;
    // A slot is locked both while its upgrade is active and while it recharges.
    if (IsSlotRecharging(slot) || GetSlotActiveSeconds(slot))
        return false;
    // A valid index is not enough: the claimable's own definition must give a row and a column for
    // it. The row must be known to be non-null before its unlock time is asked for.
    const void* row = slot.GetRow(GetClaimableDef());
    const void* column = slot.GetColumn(GetClaimableDef());
    if (!row || !column || !ClmUpgradeAllowed(upgradeDef, row, column))
        return false;
    return GetSecondsUntilRowUnlocked(row) == 0;
}

// Like CanSlotUpgrade but asked before an upgrade is chosen: it uses its own permission and leaves
// out the tests that need an upgrade, such as whether the guild holds it.
bool CClaimableGuild::CanEditSlot(UpgradeSlotId slot) const {
    IGuildAccess* guilds = Clms_guildAccess;
    if (ClmFeatureOff() || !slot.IsValid() || !guilds || !guilds->HasControlledCharacter() || !TeamMatches(guilds) ||
        !HasOwnerGuild() || !guilds->HasPermission(ClmPERMISSION_EDIT_SLOT))
        return false;
    const void* row = slot.GetRow(GetClaimableDef());
    if (!row || GetSecondsUntilRowUnlocked(row) || IsSlotRecharging(slot) || GetSlotActiveSeconds(slot))
        return false;
    // The owning guild may edit a filled slot; for others it must be empty. A failed guild lookup
    // also falls through to the empty-slot test.
    Guid guild{};
    return (guilds->GetCharacterGuild(&guild) && ClmSame(guild, GetOwningGuild())) || !GetSlotUpgrade(slot);
}

// Takes the longer timer, not the sum: 30 active and 120 recharge seconds give 120. Zero means
// neither is running.
uint32_t CClaimableGuild::GetSlotBusySeconds(UpgradeSlotId slot) const {
    const uint32_t active = GetSlotActiveSeconds(slot), recharge = GetSlotRechargeSeconds(slot);
    return active > recharge ? active : recharge;
}

// The full length of the phase whose remaining time GetSlotBusySeconds returns. It is 0 when no
// timer runs or the slot holds no claim upgrade, so test it before dividing by it.
uint32_t CClaimableGuild::GetSlotPhaseDuration(UpgradeSlotId slot) const {
    const uint32_t active = GetSlotActiveSeconds(slot), recharge = GetSlotRechargeSeconds(slot);
    if (!active && !recharge)
        return 0;
    const ClaimableCommon::ClaimUpgrade claim = ClaimableCommon::ClaimableGetClaimUpgrade(GetSlotUpgrade(slot));
    if (!claim.isClaim)
        return 0;
    // Picks the same timer as GetSlotBusySeconds: 30 active against 120 recharge gives the
    // recharge length, 120 against 30 the active length. On a tie the active length is used.
    return active < recharge ? claim.rechargeSeconds : claim.activeSeconds;
}

#pragma pack(push, 1)
// The client records are packed and must keep the field order and widths of s_cli167, s_cli168 and
// s_cli169, which describe them to the connection.
struct ClmMsgCli167 {
    uint16_t msgId;
    ClaimableId id;
};
struct ClmMsgCli168 {
    uint16_t msgId;
    ClaimableId id;
    // RequestOptionFlag sends 1 here whether the flag is being set or cleared; only the next byte
    // differs.
    uint32_t one;
    uint8_t wanted;
};
struct ClmMsgCli169 {
    uint16_t msgId;
    ClaimableId id;
    uint32_t requestNumber;
    uint32_t upgradeId;
    uint8_t slot;
};
#pragma pack(pop)

// Sends without checking and changes nothing in the record; ask IsClaimAllowed first. A new owner
// reaches the record through message 525 and ClmRecvOwner.
void CClaimableGuild::RequestClaim() const {
    const ClmMsgCli167 record = {CLAIMABLE_MSG_CLAIM, GetId()};
    ClmSend(sizeof record, &record);
}

void CClaimableGuild::RequestOptionFlag(bool wanted) const {
    const ClmMsgCli168 record = {CLAIMABLE_MSG_SET_FLAG, GetId(), 1, static_cast<uint8_t>(wanted ? 1 : 0)};
    ClmSend(sizeof record, &record);
}

void CClaimableGuild::RequestSlotUpgrade(UpgradeSlotId slot, const void* upgradeDef) const {
    // Guild access is needed for the request number, so without it nothing is sent. Testing the
    // slot first keeps an invalid one from using up a number.
    if (!slot.IsValid() || !Clms_guildAccess)
        return;
    // A valid index is at most 74, so the cast to one byte loses nothing.
    const ClmMsgCli169 record = {CLAIMABLE_MSG_SLOT_UPGRADE, GetId(), Clms_guildAccess->NextRequestNumber(),
                              ClaimableCommon::ClaimableUpgradeId(upgradeDef), static_cast<uint8_t>(slot.GetIndex())};
    ClmSend(sizeof record, &record);
}

// These overrides turn the common record's change hooks into listener calls, passing this record
// so that a listener can serve several claimables.
void CClaimableGuild::OnProgressChanged() { m_notifier.Notify(&IClaimableGuildNotify::OnProgressChanged, this); }
void CClaimableGuild::OnClaimTimeChanged() { m_notifier.Notify(&IClaimableGuildNotify::OnClaimTimeChanged, this); }
void CClaimableGuild::OnFlagsChanged() { m_notifier.Notify(&IClaimableGuildNotify::OnFlagsChanged, this); }
void CClaimableGuild::OnScheduleChanged() { m_notifier.Notify(&IClaimableGuildNotify::OnScheduleChanged, this); }
// Must run after the new owner is stored, since only the previous one is passed and the current
// one is read back. An unchanged owner is not reported.
void CClaimableGuild::OnOwnerChanged(const Guid& previous) {
    if (ClmSame(previous, GetOwningGuild()))
        return;
    const Guid current = GetOwningGuild();
    m_notifier.Notify(&IClaimableGuildNotify::OnOwnerChanged, this, previous, current);
}
void CClaimableGuild::OnSlotRechargeChanged(UpgradeSlotId slot) {
    m_notifier.Notify(&IClaimableGuildNotify::OnSlotRechargeChanged, this, slot);
}
// The slot must already hold the new upgrade, which is read back here. Unlike OnOwnerChanged, this
// does not compare old and new, so a listener that cares must do so.
void CClaimableGuild::OnSlotUpgradeChanged(UpgradeSlotId slot, const void* previous) {
    const void* current = GetSlotUpgrade(slot);
    m_notifier.Notify(&IClaimableGuildNotify::OnSlotUpgradeChanged, this, previous, current, slot);
}

// Keeps one record per pair of definition and map: the id is built from both and looked up before
// anything is allocated, so a repeated message 528 finds the existing record.
CClaimableGuild* CContext::FindOrCreate(const void* claimableDef, const void* mapDef) {
    if (!claimableDef || !mapDef) {
        ASSERTMSG(claimableDef, "claimableDef");
        ASSERTMSG(mapDef, "mapDef");
        return nullptr;
    }
    const ClaimableId id = ClaimableId::Make(claimableDef, mapDef);
    if (CClaimableGuild* found = FindById(id))
        return found;
    // The context owns the record from here until ClearAll deletes it; callers only borrow the
    // pointer.
    CClaimableGuild* claimable = MemNew<CClaimableGuild>(WldMemCategory(), id, claimableDef, mapDef);
    m_claimables.Add(id, claimable);
    return claimable;
}

// With no current map this takes the assert path of FindOrCreate, whereas FindOnCurrentMap just
// returns null.
CClaimableGuild* CContext::FindOrCreateOnCurrentMap(const void* claimableDef) {
    return FindOrCreate(claimableDef, MissionCliGetMapDef());
}

CClaimableGuild* CContext::Find(const void* claimableDef, const void* mapDef) const {
    return claimableDef && mapDef ? FindById(ClaimableId::Make(claimableDef, mapDef)) : nullptr;
}

CClaimableGuild* CContext::FindOnCurrentMap(const void* claimableDef) const {
    return Find(claimableDef, MissionCliGetMapDef());
}

CClaimableGuild* CContext::FindById(const ClaimableId& id) const {
    // The dictionary stores pointers, so Get yields the address of the stored pointer, or null
    // when the id is absent.
    CClaimableGuild* const* found = m_claimables.Get(id);
    return found ? *found : nullptr;
}

// Walks the records and returns the first match, so a guild with several claimables on the map
// gets just one of them. Pass a nonzero Guid: a zero one matches an unowned record.
CClaimableGuild* CContext::FindOwnedOnCurrentMap(const Guid& guild) const {
    const void* map = MissionCliGetMapDef();
    for (const auto& entry : const_cast<CContext*>(this)->m_claimables)
        if (ClmSame(entry.value->GetOwningGuild(), guild) && entry.value->GetMapDef() == map)
            return entry.value;
    return nullptr;
}

// Deleting a record sends OnDestroyed from its destructor. The dictionary is emptied only after
// the loop, so it does not change while it is being walked.
void CContext::ClearAll() {
    for (auto& entry : m_claimables)
        MemDelete(entry.value);
    m_claimables.Clear();
}

}  // namespace ClaimableClient

void ClmCliContextStartup() { CClaimableContextSlot::Register(); }

// ---- The messages of module 10 ----

namespace {

using ClaimableClient::CClaimableGuild;
using ClaimableClient::ClaimableId;
using ClaimableClient::UpgradeSlotId;

#pragma pack(push, 1)
// The server records must match their s_def tables field by field. Packing puts each field
// straight after the one before, and the handlers cast the raw record to these types without
// further checks.
struct ClmMsgProgress {  // 524
    uint16_t msgId;
    ClaimableId id;
    uint32_t points;
    uint32_t seconds;
};
// The guild comes before the claimable id, unlike in the other records. Both are MP_BYTE16 in
// s_def525, so swapping them would change neither the size nor the table.
struct ClmMsgOwner {  // 525
    uint16_t msgId;
    Guid guild;
    ClaimableId id;
    uint32_t seconds;
};
struct ClmMsgOnly {  // 526, 527, 533
    uint16_t msgId;
    ClaimableId id;
};
// Names definitions instead of a ClaimableId, because this is the message that creates the record
// the others look up.
struct ClmMsgClaimed {  // 528
    uint16_t msgId;
    uint32_t claimableDefId;
    uint32_t mapDefId;
};
struct ClmMsgFlags {  // 529
    uint16_t msgId;
    ClaimableId id;
    uint32_t flags;
};
struct ClmMsgSlotUpgrade {  // 530
    uint16_t msgId;
    ClaimableId id;
    uint32_t upgradeId;
    uint32_t seconds;
    uint8_t slot;
};
struct ClmMsgSchedule {  // 531
    uint16_t msgId;
    ClaimableId id;
    uint32_t seconds;
    // Points to the array outside the record, so sizeof does not include the three Guids.
    const Guid* guilds;
};
struct ClmMsgSlotRecharge {  // 532
    uint16_t msgId;
    ClaimableId id;
    uint32_t seconds;
    uint8_t slot;
};
struct ClmMsgTeam {  // 534
    uint16_t msgId;
    ClaimableId id;
    uint32_t teamId;
};
#pragma pack(pop)

constinit MsgFieldDef s_def524[] = {MsgId(524), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def525[] = {MsgId(525), MsgField(MP_BYTE16), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED),
                                    MsgEnd()};
constinit MsgFieldDef s_def526[] = {MsgId(526), MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_def527[] = {MsgId(527), MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_def528[] = {MsgId(528), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def529[] = {MsgId(529), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def530[] = {MsgId(530), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// The count of 3 must equal the size of the local array in RecvSchedule, which copies that many
// Guids whatever the message holds.
constinit MsgFieldDef s_def531[] = {MsgId(531), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_ARRAY_FIXED, 3, g_msgElemByte16), MsgEnd()};
constinit MsgFieldDef s_def532[] = {MsgId(532), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE),
                                    MsgEnd()};
constinit MsgFieldDef s_def533[] = {MsgId(533), MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_def534[] = {MsgId(534), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_cli167[] = {MsgId(CLAIMABLE_MSG_CLAIM), MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_cli168[] = {MsgId(CLAIMABLE_MSG_SET_FLAG), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_cli169[] = {MsgId(CLAIMABLE_MSG_SLOT_UPGRADE), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};

// The record the message names; a message before its 528 is logged and dropped.
CClaimableGuild* ClmRecord(uint16_t msgId, ClaimableId id) {  // by value: records are packed
    ClaimableClient::CContext* context = ClaimableClientContext();
    // A missing context is dropped and logged exactly like an unknown id, so callers have only
    // null to test.
    CClaimableGuild* claimable = context ? context->FindById(id) : nullptr;
    if (!claimable)
        WldMsgDropAt(__FILE__, __LINE__, msgId, "Claimable message recieved before MsgSrvClaimableClaimed.");
    return claimable;
}

// The slot of a message's byte; past 74 the message is dropped.
bool ClmSlot(uint16_t msgId, uint8_t index, UpgradeSlotId* slot) {
    // On failure *slot is left as it was, so callers must not use it unless this returns true.
    if (!WLD_MSG_CHECK(index < ClaimableCommon::UPGRADE_SLOTS, msgId, "IsValid()"))
        return false;
    *slot = UpgradeSlotId(index);
    return true;
}

void RecvProgress(const void* record) {
    const auto* msg = static_cast<const ClmMsgProgress*>(record);
    if (CClaimableGuild* claimable = ClmRecord(msg->msgId, msg->id))
        claimable->SetProgress(msg->points, msg->seconds);
}

void ClmRecvOwner(const void* record) {
    const auto* msg = static_cast<const ClmMsgOwner*>(record);
    const Guid guild = msg->guild;  // copied out of the packed record
    if (CClaimableGuild* claimable = ClmRecord(msg->msgId, msg->id))
        claimable->SetOwner(guild, msg->seconds);
}

void RecvRechargesClear(const void* record) {
    const auto* msg = static_cast<const ClmMsgOnly*>(record);
    if (CClaimableGuild* claimable = ClmRecord(msg->msgId, msg->id))
        claimable->ClearSlotRecharges();
}

void RecvUpgradesClear(const void* record) {
    const auto* msg = static_cast<const ClmMsgOnly*>(record);
    if (CClaimableGuild* claimable = ClmRecord(msg->msgId, msg->id))
        claimable->ClearSlotUpgrades();
}

void RecvClaimed(const void* record) {
    const auto* msg = static_cast<const ClmMsgClaimed*>(record);
    const Content::CContext* content = ContentContext();
    ClaimableClient::CContext* context = ClaimableClientContext();
    // Without a content context both definitions stay null and fail the checks below, just as an
    // unresolved id does.
    const void* claimableDef =
        content ? content->FindByDataId(ClaimableSchema::CONTENT_TYPE_CLAIMABLE, msg->claimableDefId) : nullptr;
    const void* mapDef = content ? content->GetMapDef(msg->mapDefId) : nullptr;
    // The context is tested first, so without one the message is dropped with no log entry. The
    // checks keep null definitions away from the asserts in FindOrCreate, whose result is not
    // needed here.
    if (context && WLD_MSG_CHECK(claimableDef, msg->msgId, "claimableDef") &&
        WLD_MSG_CHECK(mapDef, msg->msgId, "mapDef"))
        context->FindOrCreate(claimableDef, mapDef);
}

void ClmRecvFlags(const void* record) {
    const auto* msg = static_cast<const ClmMsgFlags*>(record);
    if (CClaimableGuild* claimable = ClmRecord(msg->msgId, msg->id))
        claimable->SetFlags(msg->flags);
}

void RecvSlotUpgrade(const void* record) {
    const auto* msg = static_cast<const ClmMsgSlotUpgrade*>(record);
    UpgradeSlotId slot;
    CClaimableGuild* claimable = ClmRecord(msg->msgId, msg->id);
    if (!claimable || !ClmSlot(msg->msgId, msg->slot, &slot))
        return;
    const Content::CContext* content = ContentContext();
    // Id 0 gives null, which stands for an empty slot; a missing content context leads to the
    // same.
    const void* upgrade = msg->upgradeId && content ? content->GetGuildUpgradeDef(msg->upgradeId) : nullptr;
    claimable->SetSlotUpgrade(slot, upgrade, msg->seconds);
}

void RecvSchedule(const void* record) {
    const auto* msg = static_cast<const ClmMsgSchedule*>(record);
    CClaimableGuild* claimable = ClmRecord(msg->msgId, msg->id);
    // The pointer is checked before the copy, which reads three Guids, 48 bytes in all.
    if (claimable && WLD_MSG_CHECK(msg->guilds, msg->msgId, "guilds")) {
        Guid guilds[3];  // the list may lie unaligned in the record's buffer
        std::memcpy(guilds, msg->guilds, sizeof guilds);
        claimable->SetSchedule(guilds, msg->seconds);
    }
}

void RecvSlotRecharge(const void* record) {
    const auto* msg = static_cast<const ClmMsgSlotRecharge*>(record);
    UpgradeSlotId slot;
    CClaimableGuild* claimable = ClmRecord(msg->msgId, msg->id);
    if (claimable && ClmSlot(msg->msgId, msg->slot, &slot))
        claimable->SetSlotRecharge(slot, msg->seconds);
}

// Changes no field of the record. It tells the context's listeners (IContextNotify), not those
// registered on the claimable itself.
void RecvUpdated(const void* record) {
    const auto* msg = static_cast<const ClmMsgOnly*>(record);
    // A non-null record proves that the context exists, so it is used below without another test.
    if (CClaimableGuild* claimable = ClmRecord(msg->msgId, msg->id))
        ClaimableClientContext()->NotifyUpdated(claimable);
}

void ClmRecvTeam(const void* record) {
    const auto* msg = static_cast<const ClmMsgTeam*>(record);
    CClaimableGuild* claimable = ClmRecord(msg->msgId, msg->id);
    const Content::CContext* content = ContentContext();
    // Without a content context the team becomes null, which reads as team 0, so TeamMatches fails
    // and an otherwise open claim gives CLAIM_OTHER_TEAM.
    if (claimable)
        claimable->SetTeamDef(content ? content->GetDef320(msg->teamId) : nullptr);
}

// A row ties a message id to its field table, record size and handler. The four must change
// together, since the handler trusts that the record has the type named in its row.
constexpr WldMsgEntry CLAIMABLE_MESSAGES[] = {
    {524, s_def524, sizeof(ClmMsgProgress), &RecvProgress},
    {525, s_def525, sizeof(ClmMsgOwner), &ClmRecvOwner},
    {526, s_def526, sizeof(ClmMsgOnly), &RecvRechargesClear},
    {527, s_def527, sizeof(ClmMsgOnly), &RecvUpgradesClear},
    {528, s_def528, sizeof(ClmMsgClaimed), &RecvClaimed},
    {529, s_def529, sizeof(ClmMsgFlags), &ClmRecvFlags},
    {530, s_def530, sizeof(ClmMsgSlotUpgrade), &RecvSlotUpgrade},
    {531, s_def531, sizeof(ClmMsgSchedule), &RecvSchedule},
    {532, s_def532, sizeof(ClmMsgSlotRecharge), &RecvSlotRecharge},
    {533, s_def533, sizeof(ClmMsgOnly), &RecvUpdated},
    {534, s_def534, sizeof(ClmMsgTeam), &ClmRecvTeam},
};
// The client messages need only their field tables here; their records are built in the Request
// methods.
MsgFieldDef* const CLAIMABLE_SENDS[] = {s_cli167, s_cli168, s_cli169};

}  // namespace

// Both counts come from the arrays, so a new message needs only its row. Until this has run, the
// module's handlers are not registered.
void ClmCliMsgStartup() {
    WldMsgRegister(CLAIMABLE_MSG_MODULE, CLAIMABLE_MESSAGES, sizeof CLAIMABLE_MESSAGES / sizeof *CLAIMABLE_MESSAGES,
                   CLAIMABLE_SENDS, sizeof CLAIMABLE_SENDS / sizeof *CLAIMABLE_SENDS);
}
