// The guild client context.
#include "Vara/Guild/Cli/GldCliContext.h"

#include <cstring>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Char/CharAccountRules.h"
#include "Vara/Char/Cli/CharCliAccount.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/Guild/GldConst.h"
#include "Vara/Guild/GldFormat.h"
#include "Vara/Guild/GldRequests.h"
#include "Vara/Portal/PlRole.h"
#include "Vara/Portal/PortalConst.h"

namespace GuildClient {

namespace {

// The low bits of a decoder's param carry the rank and the rest the request number. Two bits hold
// ranks 0 to 3, so more than four default roles would need a wider field.
constexpr uint32_t RANK_PARAM_BITS = 2;

// A source bound with GldSetContent; while set it takes precedence over the database's records.
const IGuildContent* s_content = nullptr;
// The content database's records, once a context has read them.
const IGuildContent* s_databaseContent = nullptr;
// Goes up whenever the content source is set or withdrawn, so code that keeps definitions can
// compare it and fetch them again.
uint32_t s_contentGeneration = 0;
GuildRequestSender s_sender = nullptr;
uint32_t (*s_clientBuild)() = nullptr;

void DecodeWithText(uint32_t textId, void (*done)(void* param, const char16_t* text), void* param) {
    TextDecodeAsync(TextEncodeStr(textId), done, param);
}
RankNameDecoder s_rankNameDecoder = &DecodeWithText;

// The default source of the represented guild, read from the player's third id. It returns true
// even for a zero id; GetLocalCheckedGuild sorts that out.
bool ControlledPlayerGuild(Guid* groupId) {
    const CharClient::CContext* characters = CharClientContext();
    const CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    if (!player)
        return false;
    *groupId = *player->GetThirdId();
    return true;
}
bool (*s_representedGuild)(Guid*) = &ControlledPlayerGuild;


}  // namespace

// A null content goes back to the database's records. The generation rises even if the pointer is
// the same as before.
void GldSetContent(const IGuildContent* content) {
    s_content = content;
    ++s_contentGeneration;
}
uint32_t GldContentGeneration() { return s_contentGeneration; }
const IGuildContent* GldGetContent() { return s_content ? s_content : s_databaseContent; }
void GldSetRequestSender(GuildRequestSender sender) { s_sender = sender; }
// Without a sender the request is dropped and false is returned.
bool GldSendRequest(const GuildRequest& request) { return s_sender && s_sender(request); }
// Null restores the default decoder, because RequestCreateGuild calls the pointer without testing
// it.
void GldSetRankNameDecoder(RankNameDecoder decoder) { s_rankNameDecoder = decoder ? decoder : &DecodeWithText; }
// Null restores the controlled player's guild, for the same reason: GetLocalCheckedGuild calls the
// pointer unchecked.
void GldSetRepresentedGuildSource(bool (*source)(Guid*)) {
    s_representedGuild = source ? source : &ControlledPlayerGuild;
}
void GldSetClientBuild(uint32_t (*build)()) { s_clientBuild = build; }

// Two mission categories until the settings name their count.
CContext::CContext() {
    // SetMissionSlots checks categories against these counts, so they must be set even when no
    // settings record is found.
    m_missionSlots.SetCount(2);
    m_missionSlotState.SetCount(2);
}

// The database tables are a member of this context, so the global pointer to them has to be
// withdrawn before they go. The generation is raised to tell holders of their records.
CContext::~CContext() {
    Shutdown();
    if (s_databaseContent == &m_contentTables) {
        s_databaseContent = nullptr;
        ++s_contentGeneration;
    }
}

void CContext::AddNotify(GuildClient::IContextNotify* listener) {
    // A listener added twice would otherwise be told twice of the same event.
    if (!m_listeners.IsRegistered(listener))
        m_listeners.Add(listener);
}

void CContext::RemoveNotify(GuildClient::IContextNotify* listener) { m_listeners.Remove(listener); }

// ---- Start and end ----

void CContext::BuildPermissionTable() {
    // The content database's records serve unless a source is bound; they
    // are read when the game is first joined with content loaded.
    if (!s_content && !m_contentTables.IsLoaded() && m_contentTables.Load()) {
        // Points into this context; the destructor takes it back.
        s_databaseContent = &m_contentTables;
        ++s_contentGeneration;
        LogPrintf(LOG_DEBUG, u"guild content: %u permissions, %u upgrades", m_contentTables.PermissionCount(),
                  m_contentTables.UpgradeCount());
    }
    const IGuildContent* content = GldGetContent();
    // Without content m_tablesBuilt stays false, so a later Initialize tries again. Once built,
    // the tables are kept for the life of the context.
    if (m_tablesBuilt || !content)
        return;
    m_tablesBuilt = true;
    BuildUpgradeTables(content);
    for (unsigned i = 0; i < content->PermissionCount(); ++i) {
        const PermissionDef* def = content->PermissionAt(i);
        // Number 21 stands for "no permission" and is never filed.
        if (!def || def->number >= GUILD_PERMISSIONS || def->number == 21)
            continue;
        DATA_CHECK_VOID(!m_permissionTable[def->number], "guild permission %u listed twice", def->number);
        m_permissionTable[def->number] = def;
    }
}

// The upgrades by what they unlock (a guild hall's maps, the unlock ids of
// type 12, a tech item's item), the upgrades that need each upgrade (those
// that need none under 0) and the upgrades of each category (type 4).
void CContext::BuildUpgradeTables(const IGuildContent* content) {
    // Maps, unlock ids and item ids share this one table, so an id used by two different upgrades
    // is reported whichever kinds they are. The same upgrade naming an id twice is accepted.
    auto file = [this](uint32_t unlockId, const UpgradeDef* def) {
        // The first upgrade that names an unlock id keeps it.
        if (const UpgradeDef* const* known = m_upgradesByUnlock.Get(unlockId))
            (void)DATA_CHECK_OK(*known == def, "unlock %u is given by guild upgrades %u and %u", unlockId, (*known)->id,
                                def->id);
        else
            m_upgradesByUnlock.Add(unlockId, def);
    };
    for (unsigned i = 0; i < content->UpgradeCount(); ++i) {
        const UpgradeDef* def = content->UpgradeAt(i);
        if (!def)
            continue;
        // Set by known prerequisites alone. An upgrade whose single prerequisite is unknown is
        // therefore filed under 0, with those that need none, and can still be found.
        bool needsAny = false;
        for (uint32_t prerequisite : def->prerequisites) {
            if (!DATA_CHECK_OK(content->FindUpgrade(prerequisite), "guild upgrade %u needs upgrade %u, which is unknown",
                               def->id, prerequisite))
                continue;
            m_dependents[prerequisite].Add(def);
            needsAny = true;
        }
        if (!needsAny)
            m_dependents[0].Add(def);
        if (def->type == GUILD_UPGRADE_TYPE_GUILD_HALL || def->type == GUILD_UPGRADE_TYPE_UNLOCKS)
            for (uint32_t unlockId : def->unlockMaps)
                file(unlockId, def);
        else if (def->type == GUILD_UPGRADE_TYPE_TECH_ITEM && def->itemId)
            file(def->itemId, def);
        if (def->type == GUILD_UPGRADE_TYPE_CATEGORY &&
            DATA_CHECK_OK(def->category < GUILD_UPGRADE_CATEGORIES_MAX, "guild upgrade %u has category %u", def->id,
                          def->category)) {
            // Categories may arrive in any order, so the lists in between are created empty:
            // category 3 on an empty table makes four lists. The check above bounds this growth.
            while (m_categories.Count() <= def->category)
                m_categories.New();
            m_categories[def->category].Add(def);
        }
    }
}

// A null upgrade asks for the list under 0, the upgrades that need no other. The result is null
// when nothing was filed under the id.
const TArray<const UpgradeDef*>* CContext::GetDependentUpgrades(const UpgradeDef* upgrade) const {
    return m_dependents.Get(upgrade ? upgrade->id : 0);
}

bool CContext::HasDependentUpgrades(const UpgradeDef* upgrade) const {
    const TArray<const UpgradeDef*>* dependents = GetDependentUpgrades(upgrade);
    return dependents && dependents->Count() > 0;
}

// An index past the last category gives null, while a category skipped during the build gives an
// empty list.
const TArray<const UpgradeDef*>* CContext::GetUpgradeCategory(unsigned index) const {
    return index < m_categories.Count() ? &m_categories[index] : nullptr;
}

// Has to follow BuildPermissionTable, which may be what loads the content. A missing record or a
// count of 0 keeps the two categories of the constructor, and a count above the maximum is cut to
// it.
void CContext::ApplyGuildSettings() {
    const IGuildContent* content = GldGetContent();
    const GuildSettings* settings = content ? content->GetSettings() : nullptr;
    if (!DATA_CHECK_OK(settings, "the guild settings record is missing") || !settings->missionCategories)
        return;
    uint32_t count = settings->missionCategories;
    if (!DATA_CHECK_OK(count <= GUILD_MISSION_CATEGORIES_MAX, "the guild settings name %u mission categories", count))
        count = GUILD_MISSION_CATEGORIES_MAX;
    // Both arrays are indexed by category and must keep the same length.
    m_missionSlots.SetCount(count);
    m_missionSlotState.SetCount(count);
}

// Takes one batch of a category's slots; a list may come in several. Returns false, changing
// nothing, for a category out of range.
bool CContext::SetMissionSlots(TArray<MissionSlot>&& slots, uint32_t stampLow, uint32_t stampHigh, uint32_t category,
                               uint32_t state) {
    DATA_CHECK(category < m_missionSlots.Count() && category < m_missionSlotState.Count(), false,
               "guild mission slots of category %u, past the %u categories", category, m_missionSlots.Count());
    TArray<MissionSlot>& list = m_missionSlots[category];
    // State 0 starts a list over. A complete batch after an already complete list is a new list as
    // well, while one that follows an unfinished batch is appended: states 0 and then complete
    // leave the slots of both.
    if (state == 0 || (state == MISSION_SLOT_STATE_COMPLETE && m_missionSlotState[category] == MISSION_SLOT_STATE_COMPLETE))
        list.Clear();
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 2
    // give 0x100000002.
    m_missionSlotStamp = uint64_t{stampHigh} << 32 | stampLow;
    for (MissionSlot& slot : slots)
        list.Add(std::move(slot));
    // Stored after the test above, which needs the state of the previous batch.
    m_missionSlotState[category] = state;
    // Listeners are told when the last category completes, category 1 of two, and get the lists of
    // every category in one call.
    if (state == MISSION_SLOT_STATE_COMPLETE && category + 1 == m_missionSlots.Count())
        m_listeners.Notify(&GuildClient::IContextNotify::OnMissionSlotsComplete, m_missionSlots);
    return true;
}

// May be called again: the tables are built once, known guilds are found rather than made, and
// each context is registered with once. A later call picks up a context that was not there before.
void CContext::Initialize() {
    BuildPermissionTable();
    ApplyGuildSettings();
    PortalClient::CContext* portal = PortalClientContextGet();
    if (PortalClient::CUser* client = portal ? portal->GetClientUser() : nullptr) {
        // Groups the portal already has were created before this context listened, so their guilds
        // are made here rather than in OnGroupCreated.
        for (unsigned i = 0; i < client->GroupCount(); ++i) {
            PortalClient::CGroup* group = client->GroupAt(i).group;
            if (group && group->GetType() == PORTAL_GROUP_TYPE_GUILD)
                FindOrCreateGuild(group->GetGroupId());
        }
    }
    // The player is watched at once, because OnControlledPlayerChanged reports later changes and
    // not the player already in control.
    if (!m_charCli && (m_charCli = CharClientContext()) != nullptr) {
        m_charCli->AddNotify(this);
        WatchPlayer(m_charCli->GetControlledPlayer());
    }
    // Already registered, or no portal yet; a later call goes past this point once a portal
    // exists.
    if (m_portalCli || !portal)
        return;
    // Gadgets named after their owner's guild take its name and tag.
    GadgetClient::GadgetSetNameHost(this);
    m_portalCli = portal;
    m_portalCli->RegisterContextNotify(this);
    m_portalCli->RegisterGroupNotify(this);
}

// Undoes Initialize and is also run by the destructor. The pointers are cleared on the way, so a
// second run finds nothing left to release or unregister.
void CContext::Shutdown() {
    // The bank session goes first, while the guilds and the contexts it may ask through its host
    // are still in place.
    CloseBankSession();
    for (auto& entry : m_guilds)
        MemDelete(entry.value);
    m_guilds.Clear();
    LeaveCharacters();
    if (m_portalCli) {
        m_portalCli->UnregisterContextNotify(this);
        m_portalCli->UnregisterGroupNotify(this);
        m_portalCli = nullptr;
        GadgetClient::GadgetSetNameHost(nullptr);
    }
}

void CContext::LeaveCharacters() {
    // A character context that went first took its players with it.
    if (m_charCli && CharClientContext() == m_charCli) {
        WatchPlayer(nullptr);
        m_charCli->RemoveNotify(this);
    }
    m_charCli = nullptr;
    // If the context was gone, WatchPlayer was skipped and the pointer is dropped here without
    // touching the player.
    m_watchedPlayer = nullptr;
}

// Keeps this context registered with at most one player. Null stops watching.
void CContext::WatchPlayer(CharClient::CPlayer* player) {
    // Returning here keeps the same player from being registered with twice.
    if (player == m_watchedPlayer)
        return;
    if (m_watchedPlayer)
        m_watchedPlayer->RemoveNotify(this);
    m_watchedPlayer = player;
    if (m_watchedPlayer)
        m_watchedPlayer->AddNotify(this);
}

void CContext::OnControlledPlayerChanged(CharClient::CPlayer* previous) {
    (void)previous;
    // The earlier player is known from m_watchedPlayer, so the argument is not needed.
    WatchPlayer(m_charCli ? m_charCli->GetControlledPlayer() : nullptr);
}

// Unregisters while the player object can still be called; afterwards m_watchedPlayer would point
// at a removed player.
void CContext::OnPlayerRemoved(CharClient::CPlayer* player) {
    if (player == m_watchedPlayer)
        WatchPlayer(nullptr);
}

void CContext::OnPlayerDataReady() { ShowLocalMotd(false); }

void CContext::OnThirdIdChanged(CharClient::CPlayer* player, const Guid& oldId) {
    (void)oldId;
    // Other players change guilds too; the message of the day concerns the watched one.
    if (player == m_watchedPlayer)
        ShowLocalMotd(false);
}

void CContext::OnContextDestroying() {
    // The portal goes first: nothing of its groups stays.
    PortalClient::CContext* portal = m_portalCli;
    // Cleared before anything else, so a later Shutdown does not unregister from a portal that is
    // gone.
    m_portalCli = nullptr;
    if (portal) {
        portal->UnregisterContextNotify(this);
        portal->UnregisterGroupNotify(this);
    }
    for (auto& entry : m_guilds)
        MemDelete(entry.value);
    m_guilds.Clear();
}

bool CContext::SetTeamFallbackName(const Guid& groupId, uint32_t team, const char16_t* text) {
    CGuild* guild = FindGuild(groupId);
    if (!guild || team == 0)
        return false;
    const char16_t* kept = guild->GetTeams().SetFallbackName(team, text);
    if (!kept)
        return false;
    m_listeners.Notify(&GuildClient::IContextNotify::OnTeamNamed, guild, team, kept, guild->GetTeams().FindTeam(team));
    return true;
}

// ---- Teams ----

// Each team's values are the guild group's app data in the team's scope,
// "Team" and its number; the teams ignore every other scope and key.
void CContext::OnAppDataChanged(PortalClient::CGroup* group, const CRadEntry& entry) {
    // Looks the guild up without creating it, so data for a group that has no guild is ignored.
    if (CGuild* guild = GuildOfGroupEvent(group, false))
        guild->GetTeams().OnTeamDataSet(entry.scope.Str(), entry);
}

void CContext::OnAppDataRemoved(PortalClient::CGroup* group, const CRadEntry& entry) {
    if (CGuild* guild = GuildOfGroupEvent(group, false))
        guild->GetTeams().OnTeamDataRemoved(entry.scope.Str(), entry);
}

void CContext::OnMemberAppDataChanged(PortalClient::CGroup* group, PortalClient::CUser* user,
                                      const CRadEntry& entry) {
    // A null user is folded into a null guild, which skips the body.
    if (CGuild* guild = user ? GuildOfGroupEvent(group, false) : nullptr)
        guild->GetTeams().OnMemberDataSet(entry.scope.Str(), user->GetUserId(), entry);
}

void CContext::OnMemberAppDataRemoved(PortalClient::CGroup* group, PortalClient::CUser* user,
                                      const CRadEntry& entry) {
    if (CGuild* guild = user ? GuildOfGroupEvent(group, false) : nullptr)
        guild->GetTeams().OnMemberDataRemoved(entry.scope.Str(), user->GetUserId(), entry);
}

void CContext::OnMemberLeft(PortalClient::CGroup* group, PortalClient::CUser* user, const char16_t* oldRole) {
    (void)oldRole;
    CGuild* guild = group && user ? FindGuild(group->GetGroupId()) : nullptr;
    if (!guild)
        return;
    // The teams drop the user before the guild hears of the change, so whatever OnMembersChanged
    // sets off no longer finds the user in a team.
    guild->GetTeams().OnUserLeftGroup(user->GetUserId());
    guild->OnMembersChanged();
}

void CContext::OnMemberJoined(PortalClient::CGroup* group, PortalClient::CUser*, const char16_t*) {
    if (CGuild* guild = GuildOfGroupEvent(group, false))
        guild->OnMembersChanged();
}

void CContext::OnMemberRoleChanged(PortalClient::CGroup* group, PortalClient::CUser*, const char16_t*) {
    if (CGuild* guild = GuildOfGroupEvent(group, false))
        guild->OnMembersChanged();
}

void CContext::OnMemberReinvited(PortalClient::CGroup* group, PortalClient::CUser*, const char16_t*) {
    if (CGuild* guild = GuildOfGroupEvent(group, false))
        guild->OnMembersChanged();
}

// ---- Guilds ----

CGuild* CContext::FindGuild(const Guid& groupId) const {
    // The map hands back a pointer to the stored pointer, null when the id is missing.
    CGuild* const* guild = m_guilds.Get(groupId);
    return guild ? *guild : nullptr;
}

// Returns null for the zero id, so callers test the result even though a missing guild is made.
CGuild* CContext::FindOrCreateGuild(const Guid& groupId) {
    DATA_CHECK(!GuidIsZero(groupId), nullptr, "a guild of the zero group");
    if (CGuild* guild = FindGuild(groupId))
        return guild;
    CGuild* guild = MemNew<CGuild>(WldMemCategory(), static_cast<IGuildHost*>(this), groupId);
    // The guild is in the map before its stored data is delivered, so code run by the delivery can
    // find it. Listeners come last and see a guild that already has the data that arrived ahead of
    // it.
    m_guilds.Add(groupId, guild);
    m_store.DeliverAll(guild);
    m_listeners.Notify(&GuildClient::IContextNotify::OnGuildAdded, guild);
    return guild;
}

// Gives the caller a list of its own, so guilds may be added or removed while it is walked. The
// pointers are still the context's and end with RemoveGuild.
void CContext::CollectGuilds(TArray<CGuild*>* out) {
    out->Clear();
    for (auto& entry : m_guilds)
        out->Add(entry.value);
}

// Removes the guild together with its stored data and refresh mark. The id is read again after the
// delete, so groupId must not refer to memory inside the guild.
bool CContext::RemoveGuild(const Guid& groupId) {
    CGuild* guild = FindGuild(groupId);
    if (!guild)
        return false;
    // Taken out of the map before the delete, so a lookup made during destruction does not return
    // the dying guild.
    m_guilds.Remove(groupId);
    MemDelete(guild);
    m_store.RemoveGroup(groupId);
    m_refreshing.Remove(groupId);
    m_listeners.Notify(&GuildClient::IContextNotify::OnGuildsChanged);
    return true;
}

// The represented guild, provided the client knows both the guild and its portal group and the
// client's own user is a member. If one of these fails the result is null, which the permission
// checks and the bank take as no guild.
CGuild* CContext::GetLocalCheckedGuild() const {
    Guid groupId = {};
    if (!s_representedGuild(&groupId) || GuidIsZero(groupId))
        return nullptr;
    CGuild* guild = FindGuild(groupId);
    PortalClient::CContext* portal = PortalClientContextGet();
    PortalClient::CGroup* group = portal ? portal->FindGroup(groupId) : nullptr;
    if (!guild || !group || !guild->GetRoster().IsMember(portal->GetClientUser()))
        return nullptr;
    return guild;
}

// Uses the player's second id, while the represented guild comes from the third.
CGuild* CContext::GetPlayerGuild(const CharClient::CPlayer* player) const {
    if (!player || GuidIsZero(*player->GetSecondId()))
        return nullptr;
    return FindGuild(*player->GetSecondId());
}

// Walks the guilds of the client's user. Start with *cursor at 0 and pass it back unchanged; null
// means the end. Groups of other types and groups without a guild are stepped over.
CGuild* CContext::EnumLocalGuilds(unsigned* cursor) const {
    PortalClient::CContext* portal = PortalClientContextGet();
    PortalClient::CUser* client = portal ? portal->GetClientUser() : nullptr;
    if (!cursor || !client)
        return nullptr;
    while (*cursor < client->GroupCount()) {
        // The cursor moves on before the group is tested, so the next call resumes after the guild
        // returned here.
        PortalClient::CGroup* group = client->GroupAt((*cursor)++).group;
        if (CGuild* guild = group && group->GetType() == PORTAL_GROUP_TYPE_GUILD ? FindGuild(group->GetGroupId())
                                                                                : nullptr)
            return guild;
    }
    return nullptr;
}

const UpgradeDef* CContext::GetUpgradeForUnlock(uint32_t unlockId) const {
    const UpgradeDef* const* upgrade = m_upgradesByUnlock.Get(unlockId);
    return upgrade ? *upgrade : nullptr;
}

bool CContext::SameUpgradeForUnlocks(uint32_t a, uint32_t b) const {
    const UpgradeDef* upgrade = GetUpgradeForUnlock(a);
    // Two unknown ids would both give null and compare equal, so the first must name an upgrade.
    return upgrade && upgrade == GetUpgradeForUnlock(b);
}

bool CContext::IsGuildHallOfMine(uint32_t mapId) const {
    unsigned cursor = 0;
    while (const CGuild* guild = EnumLocalGuilds(&cursor))
        if (guild->IsGuildHallMap(mapId))
            return true;
    return false;
}

// Builds both texts through m_nameText and m_tagText, which later calls use again, so treat the
// results as good until the next call. On failure neither output is written.
bool CContext::GetGuildTexts(const Guid& guildId, TextCoded* first, TextCoded* second) {
    const CGuild* guild = GuidIsZero(guildId) ? nullptr : FindGuild(guildId);
    if (!guild || !first || !second)
        return false;
    *first = guild->GetNameText(&m_nameText);
    *second = guild->GetTagText(&m_tagText);
    return true;
}

// ---- The game server's guild messages ----

void CContext::SetGuildNameAndTag(const Guid& groupId, const char16_t* name, const char16_t* tag) {
    // The game server may name a guild before the portal reports its group, so this and the
    // setters below create it. The zero id gives null and the values are dropped.
    if (CGuild* guild = FindOrCreateGuild(groupId))
        guild->SetNameAndTag(name, tag);
}

void CContext::SetEmblem(const Guid& groupId, int32_t background, int32_t foreground, const int32_t colours[3],
                         uint32_t flags) {
    if (CGuild* guild = FindOrCreateGuild(groupId))
        guild->GetEmblem().Set(background, foreground, colours, flags);
}

void CContext::SetGuildFlag(const Guid& groupId, bool value) {
    if (CGuild* guild = FindOrCreateGuild(groupId))
        guild->SetFlag668(value);
}

void CContext::SetKeyedValues(const Guid& groupId, bool clear, const uint32_t* pairs, unsigned pairCount) {
    if (CGuild* guild = FindOrCreateGuild(groupId))
        guild->SetKeyedValues(clear, pairs, pairCount);
}

void CContext::RemoveKeyedValue(const Guid& groupId, uint32_t key) {
    // A guild that is not known has no value to remove, so none is created.
    if (CGuild* guild = FindGuild(groupId))
        guild->RemoveKeyedValue(key);
}

void CContext::SetUnlockBits(const Guid& groupId, const uint32_t* wordsA, unsigned countA, const uint32_t* wordsB,
                             unsigned countB) {
    if (CGuild* guild = FindOrCreateGuild(groupId))
        guild->SetUnlockBits(wordsA, countA, wordsB, countB);
}

// Returns false for an unknown guild, unlike the setters, which create one: a result belongs to
// something already under way.
bool CContext::ReportResult(const Guid& groupId, uint32_t code) {
    CGuild* guild = FindGuild(groupId);
    DATA_CHECK(guild, false, "guild result %u for a guild the client does not know", code);
    guild->ReportResult(code);
    return true;
}

// Opens a queue update and may create the guild. The items and the end that follow expect it to
// exist and return false otherwise, so the begin has to come first.
bool CContext::BeginUpgradeQueueUpdate(const Guid& groupId) {
    CGuild* guild = FindOrCreateGuild(groupId);
    if (guild)
        guild->GetUpgrades().BeginQueueUpdate();
    return guild != nullptr;
}

bool CContext::UpdateUpgradeQueueItem(const Guid& groupId, uint32_t uniqueId, uint32_t position, uint32_t upgradeId,
                                      uint32_t seconds) {
    CGuild* guild = FindGuild(groupId);
    DATA_CHECK(guild, false, "guild upgrade queue item for a guild the client does not know");
    // The current time goes along as the reference point for seconds, which is a duration.
    guild->GetUpgrades().UpdateQueueItem(uniqueId, position, upgradeId, seconds, TimeGetMs());
    return true;
}

bool CContext::EndUpgradeQueueUpdate(const Guid& groupId) {
    CGuild* guild = FindGuild(groupId);
    DATA_CHECK(guild, false, "guild upgrade queue end for a guild the client does not know");
    guild->GetUpgrades().EndQueueUpdate();
    return true;
}

// The null test matters: without a represented guild, null would equal null and be taken as a
// match.
bool CContext::IsLocalCheckedGuild(const CGuild* guild) const { return guild && GetLocalCheckedGuild() == guild; }

CRole* CContext::GetLocalMember() const {
    const CGuild* guild = GetLocalCheckedGuild();
    return guild ? guild->GetLocalMember() : nullptr;
}

bool CContext::LocalMemberHasPermission(uint32_t permission) const {
    const CRole* role = GetLocalMember();
    return role && role->HasPermission(permission);
}

// Also null for numbers in range that were not filed, such as 21, so callers test the result.
const PermissionDef* CContext::GetPermissionDef(uint32_t permission) const {
    return permission < GUILD_PERMISSIONS ? m_permissionTable[permission] : nullptr;
}

void CContext::OnGuildHallRefreshed() { m_listeners.Notify(&GuildClient::IContextNotify::OnGuildsChanged); }

// Without a source the largest 32-bit value is returned, so a test for a minimum build passes.
uint32_t CContext::GetClientBuild() const { return s_clientBuild ? s_clientBuild() : 0xFFFFFFFFu; }

bool CContext::IsInGame() const {
    const CharClient::CContext* characters = CharClientContext();
    return characters && characters->GetControlledPlayer();
}

void CContext::ShowLocalMotd(bool force) {
    if (CGuild* guild = GetLocalCheckedGuild())
        guild->ShowMotd(force);
}

// ---- Server values ----

void CContext::SetCooldown(const Guid& groupId, int64_t elapsed) {
    const uint32_t now = TimeGetSecondsSince2001Utc();
    uint32_t start = 0;
    // An elapsed of -1 keeps start at 0, so long ago that the wait counts as over. Other values of
    // 0 or less start the wait now, and one of at least now is held at 0 so the subtraction cannot
    // wrap.
    if (elapsed != -1)
        start = elapsed <= 0 ? now : elapsed >= int64_t{now} ? 0 : now - static_cast<uint32_t>(elapsed);
    // One entry per guild: a repeated message replaces the start instead of adding a second wait.
    for (Wait& wait : m_waits) {
        if (std::memcmp(&wait.guild, &groupId, sizeof groupId) == 0) {
            wait.start = start;
            return;
        }
    }
    m_waits.Add({groupId, start});
}

// Gives -1 when no wait was reported for the guild, 0 when it is over and otherwise the seconds
// left: of 72 hours (259200 seconds), 3600 elapsed leave 255600.
int64_t CContext::GetCooldownRemaining(const Guid& groupId) const {
    for (const Wait& wait : m_waits) {
        if (std::memcmp(&wait.guild, &groupId, sizeof groupId) != 0)
            continue;
        // Signed and 64 bits wide, so a clock set back behind the start gives a negative elapsed
        // time rather than a huge one that would end the wait.
        const int64_t elapsed = int64_t{TimeGetSecondsSince2001Utc()} - int64_t{wait.start};
        return elapsed >= NEW_MEMBER_WAIT_SECONDS ? 0 : NEW_MEMBER_WAIT_SECONDS - elapsed;
    }
    return -1;
}

void CContext::SetResetTime(uint32_t seconds) {
    m_resetTime = seconds;
    // A flag of its own, so a reset time of 0 can be told apart from none received.
    m_resetTimeSet = true;
    m_listeners.Notify(&GuildClient::IContextNotify::OnResetTimeSet, seconds);
}

void CContext::SetEventTime(uint32_t secondsAgo) {
    // The message counts backwards from now; it is kept as a fixed moment so that it does not age.
    // Signed arithmetic allows a result before the clock's epoch.
    m_eventTime = int64_t{TimeGetSecondsSince2001Utc()} - int64_t{secondsAgo};
    m_listeners.Notify(&GuildClient::IContextNotify::OnEventTimeSet, m_eventTime);
}

// Hands out the current number and then steps, so successive calls differ until the 32-bit counter
// wraps.
uint32_t CContext::NextRequestId() { return m_requestCounter++; }

// ---- The bank session ----

namespace {

// The configuration entry that names the wallet's coins.
constexpr uint32_t BANK_WALLET_COIN_CONFIG = CharClient::CURRENCY_CONFIG_COIN;

// The program's side: the controlled player's wallet and the controlled
// character's bags.
bool ProgramWalletCoins(uint64_t* outCoins) {
    CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    if (!player)
        return false;
    *outCoins = player->GetCurrencyMgr().GetConfiguredCurrencyAmount(BANK_WALLET_COIN_CONFIG);
    return true;
}

// Coins taken from the vault count toward the account's weekly limit of
// limited coins: the whole amount must fit under it. The reason word is what
// fits: 0 nothing, 1 a part.
bool ProgramAccountAccepts(uint64_t coins, uint32_t* reason) {
    CharClient::CContext* characters = CharClientContext();
    const CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    if (!player)
        return false;
    const CharClient::CAccountMgr& account = player->GetAccountMgr();
    // The account check takes 32 bits; a cast would turn 4294967301 coins into 5 and let them fit.
    // Such an amount is refused with the reason for a partial fit.
    if (coins > UINT32_MAX) {
        *reason = CHAR_COIN_FIT_SOME;
        return false;
    }
    CharCoinFit fit = CHAR_COIN_FIT_ALL;
    const bool fits = CharAccountFitsAll(account.GetCoinsThisWeek(), account.GetCommerceWeeklyLimitLive(),
                                         static_cast<uint32_t>(coins), &fit);
    *reason = fit;
    return fits;
}

// False means there is no item to judge, be it for lack of a character, a bag or an item in the
// slot. Whether an existing item may move is told through *outTransferable.
bool ProgramInventoryItem(uint32_t slot, bool* outTransferable) {
    CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* character = characters ? characters->GetControlledPlayerCharacter() : nullptr;
    CharClient::CInventory* inventory = character ? character->GetInventory() : nullptr;
    const CharClient::CInvItem* item = inventory ? inventory->GetItem(BANK_LOCATION_INVENTORY, slot) : nullptr;
    if (!item)
        return false;
    // The item module's items answer their own transfer check; a bare
    // inventory item moves unless it is bound.
    const auto* full = dynamic_cast<const ItemClient::CItem*>(item);
    *outTransferable = full ? full->IsItemTransferable(0) : item->GetBinding() == 0;
    return true;
}

// hasControlledPlayer is not filled in here; CContext::HasControlledPlayer then answers from the
// character context.
BankPlayerSide ProgramSide() {
    BankPlayerSide side;
    side.walletCoins = &ProgramWalletCoins;
    side.accountAccepts = &ProgramAccountAccepts;
    side.inventoryItem = &ProgramInventoryItem;
    return side;
}

BankPlayerSide s_bankSide = ProgramSide();

}  // namespace

// A side with no hooks at all restores the program's own. One with some hooks replaces the whole
// side, and the hooks it lacks are not filled from the program's.
void GldSetBankPlayerSide(const BankPlayerSide& side) {
    const bool none = !side.hasControlledPlayer && !side.walletCoins && !side.accountAccepts && !side.inventoryItem;
    s_bankSide = none ? ProgramSide() : side;
}

// Opens the one session the context can have; a second call returns null and leaves the first
// open. The context keeps ownership, and CloseBankSession deletes it.
CBankSession* CContext::OpenBankSession(bool whitelisted) {
    DATA_CHECK(!m_bankSession, nullptr, "a second bank session opened; the open one stays");
    // Stays zero when no guild is represented; the session is opened all the same.
    Guid guild = {};
    if (const CGuild* represented = GetLocalCheckedGuild())
        guild = represented->GetGroupId();
    // The new-member wait over (72 hours) counts as whitelisted too.
    const bool allowed = whitelisted || GetCooldownRemaining(guild) == 0;
    IBankHost* host = this;
    m_bankSession = MemNew<CBankSession>(WldMemCategory(), host, guild, allowed);
    return m_bankSession;
}

void CContext::RequestDialog(const GuildDialogRequest& request) {
    m_listeners.Notify(&GuildClient::IContextNotify::OnDialogRequested, request);
}

void CContext::FinalizeBankSession(uint32_t kind) {
    if (!m_bankSession)
        return;
    // Finalized before the notice, so listeners get a session that is ready to read.
    m_bankSession->Finalize(kind);
    m_listeners.Notify(&GuildClient::IContextNotify::OnBankSessionReady, m_bankSession);
}

void CContext::CloseBankSession() {
    if (!m_bankSession)
        return;
    CBankSession* session = m_bankSession;
    // Cleared before Destroy, so a call that comes back through the host during it finds no
    // session and does not close it twice.
    m_bankSession = nullptr;
    session->Destroy();
    MemDelete(session);
}

bool CContext::HasControlledPlayer() const {
    // A bound hook has the last word, even when it answers false.
    if (s_bankSide.hasControlledPlayer)
        return s_bankSide.hasControlledPlayer();
    return m_charCli && m_charCli->GetControlledPlayer();
}

bool CContext::GetWalletCoins(uint64_t* outCoins) const {
    return s_bankSide.walletCoins && s_bankSide.walletCoins(outCoins);
}

bool CContext::AccountAcceptsCoins(uint64_t coins, uint32_t* reason) const {
    // A missing hook means the coins are accepted, with *reason left unset; the wallet and
    // inventory checks beside it answer false in that case.
    return !s_bankSide.accountAccepts || s_bankSide.accountAccepts(coins, reason);
}

bool CContext::GetInventoryItem(uint32_t slot, bool* outTransferable) const {
    return s_bankSide.inventoryItem && s_bankSide.inventoryItem(slot, outTransferable);
}

// ---- Requests ----

uint32_t CContext::RequestCreateGuild(const char16_t* name, const char16_t* tag) {
    const uint32_t requestId = NextRequestId();
    // Filed before the decoding starts, because a decoder may call back at once. If that completes
    // the request, its entry is removed inside the loop, so request must not be used there.
    CreationRequest& request = m_creations.New();
    request.requestId = requestId;
    request.name = name ? name : u"";
    request.tag = tag ? tag : u"";
    for (uint32_t rank = 0; rank < ROLE_DEFAULTS; ++rank) {
        // Packs number and rank into the callback's pointer: request 5 and rank 2 give 5 * 4 + 2 =
        // 22. The number is widened first so the shift does not lose its top bits.
        void* param = reinterpret_cast<void*>(static_cast<uintptr_t>((uint64_t{requestId} << RANK_PARAM_BITS) | rank));
        s_rankNameDecoder(GetRoleDefaultName(rank), &CContext::OnRankNameDecoded, param);
    }
    return requestId;
}

void CContext::OnRankNameDecoded(void* param, const char16_t* text) {
    // The callback is static and may come late, so the context is looked up anew; if it has ended,
    // the text is dropped.
    CContext* context = GuildClientContext();
    if (!context)
        return;
    const auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(param));
    // The reverse of the packing: 22 >> 2 is request 5, and 22 & 3 is rank 2.
    const auto requestId = static_cast<uint32_t>(value >> RANK_PARAM_BITS);
    const auto rank = static_cast<uint32_t>(value & ((1u << RANK_PARAM_BITS) - 1));
    // Searched by number, not by a remembered index, since entries move when an earlier creation
    // is sent and removed. A number that is no longer listed is ignored.
    for (unsigned i = 0; i < context->m_creations.Count(); ++i) {
        CreationRequest& request = context->m_creations[i];
        if (request.requestId != requestId || rank >= ROLE_DEFAULTS)
            continue;
        request.rankNames[rank] = text ? text : u"";
        request.rankDecoded[rank] = true;
        context->CheckCreation(i);
        // CheckCreation may have removed the entry, so neither request nor the index may be used
        // after it.
        return;
    }
}

// Called after each decoded name and sends the request once the names are complete. A name still
// missing or decoded as empty holds it back.
void CContext::CheckCreation(unsigned index) {
    CreationRequest& request = m_creations[index];
    for (uint32_t rank = 0; rank < ROLE_DEFAULTS; ++rank)
        if (!request.rankDecoded[rank] || request.rankNames[rank].IsEmpty())
            return;
    // Equal names become unique: each later copy gets " 1", " 2", ...
    TString<char16_t> names[ROLE_DEFAULTS];
    for (uint32_t rank = 0; rank < ROLE_DEFAULTS; ++rank)
        names[rank] = request.rankNames[rank];
    // Three equal names "Member" become "Member", "Member 1" and "Member 2": the earliest keeps
    // its name, and the counter starts again at 1 for the next rank.
    for (uint32_t rank = 0; rank < ROLE_DEFAULTS; ++rank) {
        unsigned counter = 1;
        for (uint32_t later = rank + 1; later < ROLE_DEFAULTS; ++later) {
            if (!(names[later] == names[rank]))
                continue;
            char16_t suffixed[64];
            StrPrintf(suffixed, 64, u"%s %u", names[later].Str(), counter++);
            names[later] = suffixed;
        }
    }
    GuildRequest message;
    message.id = GUILD_REQUEST_CREATE;
    message.requestId = request.requestId;
    message.texts[0] = request.name.Str();
    message.texts[1] = request.tag.Str();
    for (uint32_t rank = 0; rank < ROLE_DEFAULTS; ++rank)
        message.texts[2 + rank] = names[rank].Str();
    // Sent before the entry is removed, because the texts come from its strings and from the local
    // names.
    GldSendRequest(message);
    m_creations.RemoveAt(index);
}

// A null guild leaves the request's group id at its default value, which is how Represent passes
// on a null.
bool CContext::SendRepresent(const CGuild* guild) {
    GuildRequest request;
    request.id = GUILD_REQUEST_REPRESENT;
    if (guild)
        request.groupId = guild->GetGroupId();
    return GldSendRequest(request);
}

bool CContext::SendRequest210() {
    GuildRequest request;
    request.id = GUILD_REQUEST_210;
    return GldSendRequest(request);
}

// Asks the server to represent a guild, after checking that the client's user holds a real role in
// it. Null skips these checks.
bool CContext::Represent(const CGuild* guild) {
    if (!guild)
        return SendRepresent(nullptr);
    PortalClient::CGroup* group = guild->GetGroup();
    PortalClient::CContext* portal = PortalClientContextGet();
    const PortalClient::CUser* client = portal ? portal->GetClientUser() : nullptr;
    // A negative index means the user is not in the group at all; the role tests below sort out
    // those who are listed without being full members.
    if (!group || !client || client->GroupMemberIndex(group) < 0)
        return false;
    const char16_t* role = client->GetGroupRole(group);
    if (StrCmp(role, u"invited") == 0) {
        LogPrintf(LOG_DEBUG, u"guild: the invitation of the guild is not taken up (no portal request accepts one)");
        return false;
    }
    // The role "none" is refused without a message, and the result is otherwise whether the
    // request was sent.
    return StrCmp(role, u"none") != 0 && SendRepresent(guild);
}

// ---- The portal's group events ----

CGuild* CContext::GuildOfGroupEvent(PortalClient::CGroup* group, bool create) {
    if (!group || group->GetType() != PORTAL_GROUP_TYPE_GUILD)
        return nullptr;
    return create ? FindOrCreateGuild(group->GetGroupId()) : FindGuild(group->GetGroupId());
}

void CContext::OnAppDataKeyData(PortalClient::CGroup* group, const uint8_t* bytes, uint32_t count) {
    if (!group || group->GetType() != PORTAL_GROUP_TYPE_GUILD)
        return;
    DATA_CHECK_VOID(bytes && count, "guild app data without bytes dropped");
    // Goes to the store by group id and needs no guild; FindOrCreateGuild delivers what was kept
    // when the guild is made.
    m_store.StoreEntry(group->GetGroupId(), bytes, count);
}

void CContext::OnEventList(PortalClient::CGroup* group, const uint8_t* bytes, uint32_t count) {
    if (!group || group->GetType() != PORTAL_GROUP_TYPE_GUILD)
        return;
    Guild::HistoryList list;
    // Unpacks with the help of m_listBuffer, which the next list uses again, so the list is handed
    // on within this call.
    if (!Guild::GldUnpackEventList(bytes, count, &m_listBuffer, &list))
        return;
    CGuild* guild = FindGuild(group->GetGroupId());
    DATA_CHECK_VOID(guild, "guild history list for a group without a guild dropped");
    guild->OnHistoryList(list);
}

void CContext::OnGroupCreated(PortalClient::CGroup* group) { GuildOfGroupEvent(group, true); }

// The portal's session ends: its groups go next, their members first. The
// player left no team, so the teams go before them, without notices.
void CContext::OnReset() {
    // Clears the teams but keeps the guilds themselves; those go with OnGroupDeleted or with the
    // context.
    for (auto& entry : m_guilds)
        entry.value->GetTeams().Clear();
}

void CContext::OnGroupDeleted(PortalClient::CGroup* group) {
    if (group && group->GetType() == PORTAL_GROUP_TYPE_GUILD)
        RemoveGuild(group->GetGroupId());
}

void CContext::OnGroupReset(PortalClient::CGroup* group, uint32_t mask) {
    // Other parts of a group can be reset without touching its app data, so the mask is tested.
    if (!group || group->GetType() != PORTAL_GROUP_TYPE_GUILD || !(mask & PL_GROUP_PART_APPDATA))
        return;
    // Remembers that a refresh was begun, so OnGroupUpdateEnd ends one for this group and not for
    // groups whose update had none.
    m_refreshing.Add(group->GetGroupId(), true);
    m_store.BeginRefresh(group->GetGroupId());
}

// Closes a batch of group changes in a fixed order: teams are announced, then a running refresh of
// the store is ended, then names that waited for their team are told.
void CContext::OnGroupUpdateEnd(PortalClient::CGroup* group) {
    // What the update brought to the teams is told once the guild's own
    // data is complete.
    CGuild* guild = GuildOfGroupEvent(group, false);
    if (guild && guild->IsAppDataComplete())
        guild->GetTeams().Announce();
    // Remove reports whether the mark was there and clears it in the same step, so a refresh is
    // ended once.
    if (group && group->GetType() == PORTAL_GROUP_TYPE_GUILD && m_refreshing.Remove(group->GetGroupId()))
        m_store.EndRefresh(group->GetGroupId());
    // A stand-in name that waited for its team is told with the team, once
    // the team is announced.
    guild = GuildOfGroupEvent(group, false);
    if (guild && guild->IsAppDataComplete()) {
        TArray<CTeam*> named;
        // Moves the waiting teams into a local list, so the listeners can act on the guild while
        // it is walked.
        guild->GetTeams().TakeNewlyNamed(&named);
        for (CTeam* team : named)
            m_listeners.Notify(&GuildClient::IContextNotify::OnTeamNamed, guild, team->GetNumber(),
                               team->GetFallbackName(), team);
    }
}

void CContext::OnMemberInvited(PortalClient::CGroup* group, PortalClient::CUser* user) {
    if (CGuild* guild = GuildOfGroupEvent(group, false))
        guild->OnMembersChanged();
    // Only the invitations of the player's own account are told.
    PortalClient::CContext* portal = PortalClientContextGet();
    if (!user || !portal || user != portal->GetClientUser())
        return;
    // Created if need be, unlike above: an invitation may be the first the client hears of the
    // guild, and listeners are handed the object.
    if (CGuild* guild = GuildOfGroupEvent(group, true))
        m_listeners.Notify(&GuildClient::IContextNotify::OnGuildInvited, guild);
}

void CContext::OnRoleAdded(PortalClient::CGroup* group, CPlRole* role) {
    // A guild made for this event has met the role in its group already.
    CGuild* guild = GuildOfGroupEvent(group, true);
    if (guild && !guild->GetRoster().FindRole(role))
        guild->GetRoster().AddRole(role);
}

void CContext::OnRoleRemoved(PortalClient::CGroup* group, CPlRole* role) {
    if (CGuild* guild = GuildOfGroupEvent(group, false))
        guild->GetRoster().RemoveRole(role);
}

void CContext::OnRoleAppData(CPlRole* role, const uint8_t* keyData, uint32_t bytes) {
    if (!role)
        return;
    // The role carries its owning group and not a guild, so the guilds are searched for the one
    // with that group. Data for a role without a guild here is dropped.
    for (auto& entry : m_guilds) {
        if (entry.value->GetGroup() == role->GetOwnerKey()) {
            entry.value->OnRoleAppData(role, keyData, bytes);
            return;
        }
    }
}

void CContext::OnClientPlayerGuild(uint32_t guildValue) {
    (void)guildValue;
    // The value is not used: ShowLocalMotd works out the represented guild afresh. It is not
    // forced, so the guild decides whether to show the message.
    ShowLocalMotd(false);
}

}  // namespace GuildClient

GuildClient::CContext* GuildClientContext() { return GuildClient::CGuildContextSlot::Get(); }

bool GuildClient::ConstGuildSameUpgradeForUnlocks(uint32_t a, uint32_t b) {
    // For callers without a context at hand; while there is none, two ids do not count as the same
    // upgrade.
    const GuildClient::CContext* guilds = GuildClientContext();
    return guilds && guilds->SameUpgradeForUnlocks(a, b);
}

// Registers the context's slot and the modules that depend on it. No context has to exist yet,
// since the claimable access looks it up on each call.
void GldCliContextStartup() {
    GuildClient::CGuildContextSlot::Register();
    Guild::GldFormatStartup();
    GuildTeamStartup();
    GldClaimableAccessStartup();
}
