// The PvP game client context, its client teams and players.

#include "Vara/World/Pvp/PvpCliTeam.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Hash.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Char/Cli/CharCliAgents.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Mission/MsCliRequest.h"
#include "Vara/World/Pvp/PvpCliMsg.h"
#include "Vara/World/Pvp/PvpConst.h"

namespace PvpVaraClient {

namespace {

// Holds the client's picture of the running PvP game: its teams and players, the configuration,
// and what the viewer is watching. Message handlers store what the server sends, and changes go
// out to listeners through the context's notifier, which teams and players reach through
// PvpClientOf. Requests to join or switch teams are tested against this local state and then sent;
// the team itself changes when the server's message arrives. Attach and EnterMap link the context
// to the key bindings and the controlled character, and Detach undoes both.
ISpectatorView* s_spectatorView = nullptr;

// Left squared, so callers compare it with SPECTATE_RANGE * SPECTATE_RANGE and need no square
// root.
float DistanceSq(const float (&a)[3], const float (&b)[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// The character flag that keeps a character where it is.
constexpr uint32_t CHARACTER_FLAG_HELD = 0x20;
// The spectator actions of the key bindings.
constexpr uint32_t ACTION_NEAREST_CAMERA = 71;
constexpr uint32_t ACTION_PLAYER_IN_VIEW = 72;
// Five actions for each team lie back to back: 73 to 77 pick players 0 to 4 of team 1, and 78 to
// 82 those of team 2. OnActionActivate relies on this when it tells the teams apart with one
// comparison.
constexpr uint32_t ACTION_TEAM_1_PLAYER_0 = 73;
constexpr uint32_t ACTION_TEAM_2_PLAYER_0 = 78;
constexpr uint32_t ACTION_TEAM_PLAYERS = 5;
constexpr uint32_t ACTION_REQUEST_257 = 83;
// The highest state that RecvState accepts.
constexpr uint32_t STATE_CLEARS_CUSTOM_VALUES = 7;
constexpr uint32_t MAP_GAME_MODE_DEFAULT = 3;
// An upper bound for the map's value: 0 to 13 are used as they are, 14 and above become
// MAP_GAME_MODE_DEFAULT.
constexpr uint32_t MAP_PVP_TYPE_NONE = 14;
// The XML heap of one configuration.
constexpr unsigned CONFIG_HEAP_BYTES = 50000;
// The display name of a player's account: at most this many characters.
constexpr unsigned ACCOUNT_NAME_CHARS = 72;

CContext* PvpClientOf() { return PvpVaraClientContext(); }

}  // namespace

// Hashes the two words as eight bytes, least significant first, so the seed does not depend on the
// machine's byte order. A configuration word of 0x01020304 enters as 04 03 02 01, followed by the
// team id's bytes.
uint32_t PvpTeamSeed(uint32_t configWord, uint32_t teamDefId) {
    uint8_t bytes[8];
    for (unsigned i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(configWord >> (8 * i));
        bytes[4 + i] = static_cast<uint8_t>(teamDefId >> (8 * i));
    }
    return HashBytes(bytes, sizeof bytes);
}

// Collects the looks not in taken, in content order, and lets the seeded generator pick one. With
// five looks and two taken, the index is the drawn number modulo 3. The same seed gives the same
// look only while the content and taken are the same; null when there is no content or every look
// is taken.
const void* PvpChooseAppearance(uint32_t seed, const TArray<const void*>& taken) {
    const Content::CContext* content = ContentContext();
    if (!content)
        return nullptr;
    TArray<const void*> free;
    uint32_t cursor = 0;
    while (const void* def = content->GetNext(PVP_CONTENT_TYPE_APPEARANCE, &cursor)) {
        bool held = false;
        for (const void* other : taken)
            held = held || other == def;
        if (!held)
            free.Add(def);
    }
    if (!free.Count())
        return nullptr;
    RandomMwc random;
    RandomMwcInit(&random, seed, seed);
    return free[RandomMwcNext(&random) % free.Count()];
}

// ---- teams ----

CPlayer* CTeam::GetPlayer(unsigned index) const {
    // The stored pointer is untyped; the cast holds because AddNewPlayer creates the context's
    // players as the client's CPlayer. The loops in this class count on null for an index past the
    // last player.
    return static_cast<CPlayer*>(const_cast<void*>(GetPlayerAt(index)));
}

// The record is tested for null first; otherwise a team without a record would count as neutral
// whenever there is no neutral record either.
bool CTeam::IsNeutralTeam() const { return GetTeamDef().record && GetTeamDef().record == PvpGetNeutralTeamDef(); }

void CTeam::OnValueChanged(uint32_t key, uint32_t value) {
    // The id is the team record's own, whatever message caused the change.
    if (CContext* context = PvpClientOf())
        context->NotifyTeamValue(GetTeamDef().teamId, key, value);
}

void CTeam::OnTeamInfoSet(uint32_t, const void* record) {
    // The value stays in the team, where listeners read it.
    CTeam* const self = this;
    if (CContext* context = PvpClientOf())
        context->Listeners().Notify(&PvpVaraClient::IContextNotify::OnTeamInfoChanged, self, record);
}

// Answers for the first player who has a guild team. When it returns false neither output has been
// written, so callers must test the answer before reading them.
bool CTeam::GetGuildTeam(Guid* guild, uint32_t* number) const {
    for (unsigned i = 0; const CPlayer* player = GetPlayer(i); ++i) {
        if (!player->HasGuildTeam())
            continue;
        std::memcpy(guild, player->guild, sizeof *guild);
        *number = player->guildTeam;
        return true;
    }
    return false;
}

const GuildClient::CGuild* CTeam::GetTeamGuild() const {
    Guid guild;
    uint32_t number = 0;
    const GuildClient::CContext* guilds = GuildClientContext();
    // The order of the tests matters: guid is filled only when GetGuildTeam answers true, and
    // FindGuild is reached only then.
    return guilds && GetGuildTeam(&guild, &number) ? guilds->FindGuild(guild) : nullptr;
}

TextCoded CTeam::GetGuildText(TArray<char16_t>* buffer) const {
    if (const GuildClient::CGuild* guild = GetTeamGuild())
        return guild->GetNameText(buffer);
    // A lone terminator makes an empty text, so callers get a valid string when the team has no
    // known guild.
    buffer->Clear();
    buffer->Add(0);
    return TextCoded(buffer->Data());
}

TextCoded CTeam::GetNameText(TArray<char16_t>* buffer) const {
    // The guild that more than half of the players play for, counted in
    // the players' order; the first to reach the mark names the team.
    const GuildClient::CContext* guilds = GuildClientContext();
    // More than half, in whole numbers: 5 players need 3 of one guild, and 4 players also need 3.
    // Players without a guild still count in the total, so they make the mark harder to reach.
    const unsigned needed = GetPlayerCount() / 2 + 1;
    TArray<Guid> seen;
    TArray<unsigned> counts;
    for (unsigned i = 0; guilds && GetPlayer(i); ++i) {
        const CPlayer* player = GetPlayer(i);
        Guid guild;
        std::memcpy(&guild, player->guild, sizeof guild);
        if (GuidIsZero(guild))
            continue;
        unsigned at = 0;
        // seen and counts run in parallel: counts[at] belongs to the guild in seen[at], and a
        // guild met for the first time is added to both.
        while (at < seen.Count() && std::memcmp(&seen[at], &guild, sizeof guild) != 0)
            ++at;
        if (at == seen.Count()) {
            seen.Add(guild);
            counts.Add(0);
        }
        // A guild at the mark that is not known, or has no name yet, does not end the search. The
        // loop goes on, and a further player of the same guild tries the lookup again.
        if (++counts[at] < needed)
            continue;
        if (const GuildClient::CGuild* known = guilds->FindGuild(guild); known && *known->GetName())
            return known->GetNameText(buffer);
    }
    // Without a usable majority guild the team takes its first player's name; a team with no
    // players gets an empty text.
    if (const CPlayer* first = GetPlayer(0))
        return first->GetNameText(buffer);
    buffer->Clear();
    buffer->Add(0);
    return TextCoded(buffer->Data());
}

namespace {

// The emblem backgrounds: a part list (type 14) of counted slots, each a
// background part record.
constexpr Guid EMBLEM_BACKGROUNDS = {0xC0433B1D, 0x3E4F, 0x4750, {0x99, 0x9A, 0xA8, 0xC9, 0xD7, 0x25, 0xDE, 0x6F}};
constexpr uint32_t CONTENT_TYPE_EMBLEM_PARTS = 14;
constexpr uint32_t EMBLEM_PARTS = ContentSchema::LIST_SLOT;
constexpr uint32_t EMBLEM_PART_COUNT = ContentSchema::LIST_COUNT;

// The id of entry index of a counted list of slots.
uint32_t SlotEntryId(const void* record, uint32_t slotOffset, uint32_t index, uint32_t entryBytes) {
    // Answers 0 when the list has no such entry, so a missing slot reads as no id.
    const void* entry = CharClient::ProgressContentElement(record, slotOffset, index, entryBytes);
    return entry ? CharClient::ProgressContentId(CharClient::ProgressContentSlot(entry, 0)) : 0;
}

}  // namespace

// A guild's emblem is copied as it is. Otherwise the emblem is built from the team's look, with
// the other parts drawn from a generator seeded by the configuration word and the team id, so
// repeated calls give the same result for the same content. False leaves the cleared emblem in
// out.
bool CTeam::GetAppearance(PvpTeamEmblem* out) const {
    *out = PvpTeamEmblem{};
    if (const GuildClient::CGuild* guild = GetTeamGuild(); guild && guild->GetEmblem().HasEmblem()) {
        const GuildClient::CEmblem& emblem = guild->GetEmblem();
        out->background = static_cast<uint32_t>(emblem.GetBackground());
        out->emblem = static_cast<uint32_t>(emblem.GetForeground());
        for (unsigned i = 0; i < 3; ++i)
            out->colours[i] = static_cast<uint32_t>(emblem.GetColour(i));
        out->flipFlags = emblem.GetFlags();
        return true;
    }
    // A team without a look has no emblem to draw (the map gave it none).
    if (!m_appearanceDef)
        return false;
    const CContext* context = PvpClientOf();
    const uint32_t seed = PvpTeamSeed(context ? context->GetConfigWord() : 0, GetTeamDef().teamId);
    RandomMwc random;
    // The draws follow a fixed order: background, up to three colours, the slot of the fixed
    // colour, the flip flags. Adding, removing or moving a draw changes every part drawn after it.
    RandomMwcInit(&random, seed, seed);
    const void* backgrounds = CharClient::ProgressContentFindByGuid(EMBLEM_BACKGROUNDS, CONTENT_TYPE_EMBLEM_PARTS);
    // An empty or missing list skips the draw as well as the modulo by zero, and the background
    // stays 0.
    if (const uint32_t count = CharClient::ProgressContentCount(backgrounds, EMBLEM_PART_COUNT))
        out->background = SlotEntryId(backgrounds, EMBLEM_PARTS, RandomMwcNext(&random) % count, 4);
    out->emblem = CharClient::ProgressContentU32(m_appearanceDef, PVP_APPEARANCE_EMBLEM);
    const void* colours = PvpGetTeamColourSet(GetTeamDef().number);
    const uint32_t count = CharClient::ProgressContentCount(colours, ContentSchema::DYE_SET_COLOR_COUNT);
    for (uint32_t& colour : out->colours)
        if (count)
            colour = SlotEntryId(colours, ContentSchema::DYE_SET_COLORS, RandomMwcNext(&random) % count,
                                 ContentSchema::COLOR_ENTRY_BYTES);
    const uint32_t fixed = CharClient::ProgressContentId(PvpGetEmblemColour());
    // One of the last two colours, picked by the lowest bit of the draw, gives way to the fixed
    // colour: 1 for an odd number, 2 for an even one. colours[0] keeps its drawn value.
    out->colours[(RandomMwcNext(&random) & 1) ? 1 : 2] = fixed;
    // The three lowest bits, so a value from 0 to 7.
    out->flipFlags = RandomMwcNext(&random) & 7;
    return true;
}

// ---- players ----

void CPlayer::SetName(const char16_t* name, uint8_t nameFlag) {
    m_name.Assign(name ? name : u"");
    m_nameFlag = nameFlag;
}

// The name sent by the server comes first, then the one held by the character context. The answer
// is never null, which lets GetNameText test its first character directly.
const char16_t* CPlayer::GetName() const {
    if (!m_name.IsEmpty())
        return m_name.Str();
    const CharClient::CPlayer* player = GetCharPlayer();
    return player && player->GetName() ? player->GetName() : u"";
}

TextCoded CPlayer::GetNameText(TArray<char16_t>* buffer) const {
    // Wraps a plain name as a literal parameter of a coded text, the form in which both the
    // player's name and the account's name are returned.
    const auto literal = [buffer](const char16_t* name) {
        return TextSetBufferStrWithParams(buffer, WLD_TEXT_LITERAL,
                                          {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(name))});
    };
    // Three steps: the player's own name, the display form of the account's name, and last the
    // fixed text for a nameless player. An account name whose display form is empty also falls
    // through to the last.
    if (*GetName())
        return literal(GetName());
    // The player's account's name, as the portal shows it.
    const CharClient::CPlayer* player = GetCharPlayer();
    const PortalClient::CContext* portal = PortalClientContextGet();
    const PortalClient::CUser* user = player && portal ? portal->FindUser(*player->GetPortalUserId()) : nullptr;
    if (user && user->GetName() && *user->GetName()) {
        char16_t shown[ACCOUNT_NAME_CHARS];
        PlUtilGetUserDisplayName(user->GetName(), shown, ACCOUNT_NAME_CHARS, false);
        if (*shown)
            return literal(shown);
    }
    return TextSetBufferStr(buffer, PVP_TEXT_PLAYER_NAMELESS);
}

CharClient::CPlayer* CPlayer::GetCharPlayer() const {
    const CharClient::CContext* characters = CharClientContext();
    // A player id of 0 means that none has been received or that it was cleared, so it is not
    // looked up.
    return characters && GetPlayerId() ? characters->PlayerFind(GetPlayerId()) : nullptr;
}

CharClient::CCharacter* CPlayer::GetCharacter() const {
    const CharClient::CContext* characters = CharClientContext();
    if (!characters)
        return nullptr;
    // The agent id is tried first. When it is 0, or no character has that agent, the character
    // owned by the player is used instead.
    if (GetAgentId())
        if (CharClient::CCharacter* character = characters->CharacterGet(GetAgentId()))
            return character;
    const CharClient::CPlayer* player = GetCharPlayer();
    return player ? player->GetCharOwned() : nullptr;
}

// This and the hooks for bit 3, the respawn start, the values and the stats use the context
// without a null test, so they must run while one exists on the calling thread. The hooks for the
// respawn end and the team change do without a context.
void CPlayer::OnFlagBit2(bool) {
    CPlayer* self = this;
    PvpClientOf()->Listeners().Notify(&PvpVaraClient::IContextNotify::OnPlayerFlagBit2Changed, self);
}

void CPlayer::OnFlagBit3(bool) {
    CPlayer* self = this;
    PvpClientOf()->Listeners().Notify(&PvpVaraClient::IContextNotify::OnPlayerFlagBit3Changed, self);
}

void CPlayer::OnRespawnCountdownStarted(uint32_t) {
    CPlayer* self = this;
    PvpClientOf()->Listeners().Notify(&PvpVaraClient::IContextNotify::OnRespawnCountdownStarted, self);
}

void CPlayer::OnRespawnCountdownEnded() {
    CPlayer* self = this;
    if (CContext* context = PvpClientOf())
        context->Listeners().Notify(&PvpVaraClient::IContextNotify::OnRespawnCountdownEnded, self);
}

void CPlayer::OnValuesChanged() {
    CPlayer* self = this;
    PvpClientOf()->Listeners().Notify(&PvpVaraClient::IContextNotify::OnPlayerValuesChanged, self);
}

void CPlayer::OnStatChanged(const void* statDef) {
    CPlayer* self = this;
    PvpClientOf()->Listeners().Notify(&PvpVaraClient::IContextNotify::OnPlayerStatChanged, self, statDef);
}

void CPlayer::OnTeamChanged(CPvpTeam* team) {
    CPlayer* self = this;
    // The downcast relies on CreateTeam, which builds the context's teams as CTeam; null stays
    // null.
    CTeam* clientTeam = static_cast<CTeam*>(team);
    if (CContext* context = PvpClientOf())
        context->Listeners().Notify(&PvpVaraClient::IContextNotify::OnPlayerTeamChanged, self, clientTeam);
}

// ---- the context ----

CContext::~CContext() {
    // Comes first so that listeners can still read the context and remove themselves. The assert
    // at the end expects the list to be empty by then.
    m_notifier.Notify(&PvpVaraClient::IContextNotify::OnContextDestroying);
    UnlinkCharacter();
    m_customValues.Clear();
    if (m_attached)
        if (InputBinding::CContext* bindings = InputBinding::InputBindingContext())
            bindings->RemoveNotify(this);
    ASSERTMSG(m_notifier.IsEmpty(), "TagList Leak: TTagList<struct PvpVaraClient::IContextNotify>::~TTagList");
}

void CContext::Attach() {
    // A second call does nothing, so the key bindings hold this listener once and a single removal
    // in Detach or the destructor is enough.
    if (m_attached)
        return;
    if (InputBinding::CContext* bindings = InputBinding::InputBindingContext())
        bindings->AddNotify(this);
    m_attached = true;
}

void CContext::EnterMap() {
    BuildStatTables();
    // Drops the watch on the previous map's character before the new one is looked up; otherwise
    // the old character would keep a listener that Detach no longer removes.
    UnlinkCharacter();
    const CharClient::CContext* characters = CharClientContext();
    m_controlledCharacter = characters ? characters->GetControlledCharacter() : nullptr;
    // A map entered before its character comes follows none; the game still works.
    if (m_controlledCharacter)
        m_controlledCharacter->AddNotify(&m_characterWatch);
    m_notifier.Notify(&PvpVaraClient::IContextNotify::OnRefresh);
}

void CContext::UnlinkCharacter() {
    if (m_controlledCharacter)
        m_controlledCharacter->RemoveNotify(&m_characterWatch);
    m_controlledCharacter = nullptr;
}

void CContext::CCharacterWatch::Refresh() {
    m_owner->m_notifier.Notify(&PvpVaraClient::IContextNotify::OnRefresh);
}

void CContext::CCharacterWatch::OnCharacterDestroyed(CharClient::CCharacter* character) {
    // Only the followed character matters. It is unlinked before the refresh, so that listeners
    // reacting to it find no pointer to the character being destroyed.
    if (character != m_owner->m_controlledCharacter)
        return;
    m_owner->UnlinkCharacter();
    Refresh();
}

// Undoes Attach and EnterMap. The view flags, game record, display value and camera are cleared
// before the listeners are told, while Reset, which drops the common game state, comes after that
// notification.
void CContext::Detach() {
    UnlinkCharacter();
    m_clientFlags = 0;
    m_gameDef = nullptr;
    m_displayValue = 0;
    m_displayKind = 0;
    m_observedCamera = nullptr;
    SetMatchView(false);
    m_notifier.Notify(&PvpVaraClient::IContextNotify::OnConfigChanged);
    Reset();
    if (m_attached)
        if (InputBinding::CContext* bindings = InputBinding::InputBindingContext())
            bindings->RemoveNotify(this);
    m_attached = false;
}

// Clears the game but keeps the links to the key bindings and the followed character, so the
// context can take the next game without another Attach.
void CContext::ResetVara() {
    m_clientFlags = 0;
    m_gameDef = nullptr;
    m_configWord = 0;
    m_displayValue = 0;
    m_displayKind = 0;
    m_customValues.Clear();
    Reset();
    // Also tells listeners, but only when there was an area to remove.
    SetPlayArea(nullptr);
}

CPvpTeam* CContext::CreateTeam(const void* teamDef) {
    const void* entry = PvpTeamListEntry(teamDef);
    // A team missing from the list is still created, with no entry and a stat count of 0.
    const unsigned stats = entry ? CharClient::ProgressContentU32(entry, PVP_TEAM_ENTRY_STATS) : 0;
    const PvpTeamDef def = {teamDef, PvpContentUid(teamDef), PvpTeamNumberOf(teamDef)};
    CTeam* team = MemNew<CTeam>(WldMemCategory(), def, entry, stats);
    // Where the map lets teams look their own way, a look the other teams lack.
    if (MissionIsCurrentMapOtherMode()) {
        TArray<const void*> taken;
        // The new team is not in the context yet, so this sees the looks of the earlier teams
        // only. The order in which teams are created can therefore change the looks they get.
        for (unsigned i = 0; i < GetTeamCount(); ++i)
            if (const void* look = GetTeam(i)->GetAppearanceDef())
                taken.Add(look);
        team->SetAppearanceDef(PvpChooseAppearance(PvpTeamSeed(m_configWord, def.teamId), taken));
    }
    return team;
}

// Keeps one team for a record: an existing one is returned, and a new one is created and added.
// Null for a null record, so callers check the record first.
CTeam* CContext::FindOrAddTeam(const void* teamDef) {
    if (!teamDef)
        return nullptr;
    if (CTeam* team = GetTeamByDef(teamDef))
        return team;
    CPvpTeam* team = CreateTeam(teamDef);
    AddTeam(team);
    return static_cast<CTeam*>(team);
}

// Does not look for a player with the same unique id; the caller must, as RecvPlayerAdd does. The
// player starts without a team, and a later message assigns one.
CPlayer* CContext::AddNewPlayer(const PvpVaraCommon::PlayerIdentity& identity) {
    auto* player = MemNew<CPlayer>(WldMemCategory(), this, identity);
    AddPlayer(player, nullptr);
    return player;
}

void CContext::OnPlayerAdded(PvpVaraCommon::CPlayer* player) {
    CPlayer* client = static_cast<CPlayer*>(player);
    m_notifier.Notify(&PvpVaraClient::IContextNotify::OnPlayerAdded, client);
}

void CContext::OnPlayerRemoved(PvpVaraCommon::CPlayer* player) {
    CPlayer* client = static_cast<CPlayer*>(player);
    m_notifier.Notify(&PvpVaraClient::IContextNotify::OnPlayerRemoved, client);
}

void CContext::OnCountdownEnded(bool expired) { m_notifier.Notify(&PvpVaraClient::IContextNotify::OnCountdownEnded, expired); }

void CContext::OnCountdownStarted() { m_notifier.Notify(&PvpVaraClient::IContextNotify::OnCountdownStarted); }

void CContext::OnVaraStateChanged(uint32_t state) {
    // Cleared before the notifications, so a listener that asks for a custom value on this change
    // no longer finds an old one.
    if (state == STATE_CLEARS_CUSTOM_VALUES)
        m_customValues.Clear();
    m_notifier.Notify(&PvpVaraClient::IContextNotify::OnRefresh);
    m_notifier.Notify(&PvpVaraClient::IContextNotify::OnVaraStateChanged, state);
    // Worked out after the state has changed and sent with every change, even when the lock itself
    // stays as it was.
    const uint32_t locked = AreBuildsLocked() ? 1 : 0;
    m_notifier.Notify(&PvpVaraClient::IContextNotify::OnBuildsLockChanged, locked);
}

void CContext::OnVictor(CPvpTeam* team) {
    CTeam* client = static_cast<CTeam*>(team);
    m_notifier.Notify(&PvpVaraClient::IContextNotify::OnVictorSet, client);
}

// Parses the server's text and puts the new configuration in place as a whole or not at all. The
// game record, configuration word and flag are taken over only after a successful parse, so a
// false answer leaves them and the old configuration untouched.
bool CContext::ReceiveConfig(const char* text, unsigned length, const void* gameDef, bool flag, uint32_t configWord) {
    // The text in a buffer of its own, zero-terminated: the reader parses in place.
    TArray<char> buffer;
    // At most 4096 bytes are copied and anything beyond is cut off; the buffer has one more byte
    // for the terminator that the search and the parser need.
    const unsigned bytes = length < PVP_CONFIG_BYTES ? length : PVP_CONFIG_BYTES;
    buffer.SetCount(bytes + 1);
    if (bytes)
        std::memcpy(buffer.Data(), text, bytes);
    buffer[bytes] = 0;
    // The reader changes the text: which reader it is, first.
    const bool tournament = std::strstr(buffer.Data(), "<Vara") != nullptr;
    // A text that does not parse keeps the configuration held.
    XParser parser(CONFIG_HEAP_BYTES);
    const IXmlNode* root = parser.Parse(buffer.Data());
    if (!DATA_CHECK_OK(root, "PvP: configuration does not parse: %s", parser.ErrorText()))
        return false;
    bool parsed = false;
    // A copy to return to, since both readers write into the live configuration and may fail
    // halfway.
    PvpVara held = GetConfig();
    if (tournament) {
        // This reader works on top of the configuration held, while the other one starts from a
        // cleared configuration.
        parsed = ParseTournamentConfig(root);
    } else {
        Config().Clear();
        parsed = ParseVaraConfig(root);
    }
    if (!parsed) {
        Config() = held;
        return false;
    }
    // Follows the parse, so the neutral team is made under the new configuration and exists before
    // the listeners hear of it.
    MakeNeutralTeam();
    m_gameDef = gameDef;
    m_configWord = configWord;
    // Sets or clears this one bit and leaves the other client flags as they are.
    m_clientFlags = flag ? m_clientFlags | CLIENT_FLAG_1 : m_clientFlags & ~CLIENT_FLAG_1;
    m_notifier.Notify(&PvpVaraClient::IContextNotify::OnConfigChanged);
    return true;
}

void CContext::ReceiveDisplayValue(uint16_t kind, uint32_t value) {
    m_displayKind = kind;
    m_displayValue = value;
    m_notifier.Notify(&PvpVaraClient::IContextNotify::OnDisplayValueChanged);
}

void CContext::ReceiveCustomValue(const void* teamDef, uint16_t a, uint16_t b, uint32_t value) {
    // A second value for the same team, a and b replaces the first. The value is stored before the
    // notification, so listeners can read it back.
    m_customValues[PvpCustomValueKey(PvpContentUid(teamDef), a, b)] = value;
    m_notifier.Notify(&PvpVaraClient::IContextNotify::OnCustomValueStored, teamDef, a, b, value);
}

const uint32_t* CContext::GetCustomValue(const void* teamDef, uint16_t a, uint16_t b) const {
    // Points into the stored values. Read it at once: state 7 and ResetVara empty the map behind
    // it.
    return m_customValues.Get(PvpCustomValueKey(PvpContentUid(teamDef), a, b));
}

uint32_t CContext::GetTeamStat(const CTeam* team, const void* statRecord) const {
    // Team values are keyed by the stat record's content id; a null team or record reads as 0.
    return team && statRecord ? team->GetValue(PvpContentUid(statRecord)) : 0;
}

// The first team in the context's order that is not the given one. With null it answers the first
// team, which is how RequestSwitchTeam finds a team for a player who has none.
CTeam* CContext::GetOtherTeam(const CTeam* team) const {
    for (unsigned i = 0; i < GetTeamCount(); ++i)
        if (GetTeam(i) != team)
            return GetTeam(i);
    return nullptr;
}

CPlayer* CContext::GetLocalPlayer() const {
    const CharClient::CContext* characters = CharClientContext();
    const CharClient::CPlayer* own = characters ? characters->GetControlledPlayer() : nullptr;
    // Matched by the portal user id, not by the player id, so the player is found even before
    // RecvPlayerInfo has delivered an id. Null while the server has not announced the local
    // player.
    return own ? static_cast<CPlayer*>(FindPlayer(*own->GetPortalUserId())) : nullptr;
}

uint32_t CContext::GetMapGameMode() const {
    if (!MissionIsCurrentMapOtherMode() && !MissionIsCurrentMapActivity())
        return MAP_GAME_MODE_DEFAULT;
    const void* mapDef = MissionCliGetMapDef();
    // A map without a record reads as 14 and so ends at the default mode 3, just like a value that
    // is out of range.
    const uint32_t mode = mapDef ? CharClient::ProgressContentU32(mapDef, MissionMap::MAP_DEF_PVP_TYPE) : MAP_PVP_TYPE_NONE;
    return mode < MAP_PVP_TYPE_NONE ? mode : MAP_GAME_MODE_DEFAULT;
}

bool CContext::IsPvpMap() const { return MissionIsCurrentMapPvp(); }

// ---- requests ----

bool CContext::SendPlayerId(uint16_t msgId, const CharClient::CPlayer* player) {
    ASSERTMSG(player, "player");
    // Asserts on null and still tests it, so a build without asserts sends nothing and answers
    // false.
    return player && PvpSendId(msgId, player->GetPlayerId());
}

bool CContext::SendPlayerRequest248(const CharClient::CPlayer* player) { return SendPlayerId(248, player); }
bool CContext::SendPlayerRequest249(const CharClient::CPlayer* player) { return SendPlayerId(249, player); }
bool CContext::SendPlayerRequest250(const CharClient::CPlayer* player) { return SendPlayerId(250, player); }
bool CContext::SendRequest251() { return PvpSendEmpty(251); }
bool CContext::RequestLeave301() { return CanLeave() && MissionCliSend301(); }
bool CContext::Request290() { return IsPvpMap() && MissionCliSend290(); }
bool CContext::Request291() { return CanRequest291() && MissionCliSend291(); }
bool CContext::SendByte252(uint8_t value) { return PvpSendByte(252, value); }
bool CContext::SendByte253(uint8_t value) { return PvpSendByte(253, value); }

// The test spares a request the local state already rules out. Sending does not move the player;
// RecvPlayerTeam does that when the server's message arrives.
bool CContext::RequestJoinTeam(const CTeam* team) {
    ASSERTMSG(team, "team");
    return team && CanJoinTeam(team) && PvpSendId(255, team->GetTeamDef().teamId);
}

// Uses the same request 255 as joining, with the other team's id. CanSwitchTeam already applies
// the join rules to that team.
bool CContext::RequestSwitchTeam() {
    if (!CanSwitchTeam())
        return false;
    const CPlayer* local = GetLocalPlayer();
    const CTeam* other = GetOtherTeam(local ? local->GetClientTeam() : nullptr);
    return other && PvpSendId(255, other->GetTeamDef().teamId);
}

bool CContext::SendRequest254() {
    const CPlayer* local = GetLocalPlayer();
    return local && local->IsRespawnIdle() && PvpSendEmpty(254);
}

bool CContext::SelectCamera(const void* cameraDef) {
    ASSERTMSG(cameraDef, "cameraDef");
    // Sent first: the observed camera changes only when the request went out, so a closed
    // connection leaves the old one in place.
    if (!cameraDef || !PvpSendId(256, PvpContentUid(cameraDef)))
        return false;
    m_observedCamera = cameraDef;
    return true;
}

bool CContext::SpectatePlayer(const CharClient::CPlayer* player) {
    if (!SendPlayerId(258, player))
        return false;
    // Watching a player ends the camera view, but only once the request has been sent.
    m_observedCamera = nullptr;
    return true;
}

void CContext::SetMatchView(bool on) {
    // Setting the same value again is silent, which lets Detach switch the view off without a
    // needless notification.
    if (on == m_matchView)
        return;
    m_matchView = on;
    m_notifier.Notify(&PvpVaraClient::IContextNotify::OnMatchViewChanged, on);
}

bool CContext::SpectateRandomPlayer() {
    TArray<const CharClient::CPlayer*> candidates;
    for (unsigned i = 0; i < GetPlayerCount(); ++i) {
        const CPlayer& player = GetPlayerAt(i);
        const CTeam* team = player.GetClientTeam();
        // Neutral players are left out, while a player without a team stays a candidate. Those not
        // known to the character context are skipped too, as the request needs their player id.
        if (team && team->IsNeutralTeam())
            continue;
        if (const CharClient::CPlayer* own = player.GetCharPlayer())
            candidates.Add(own);
    }
    if (!candidates.Count())
        return false;
    return SpectatePlayer(candidates[RandomUnsigned() % candidates.Count()]);
}

// Applies the rules from the general to the particular, and the first that refuses decides. The
// team size and balance rules come after the neutral case, so they do not limit who may join the
// neutral team.
bool CContext::CanJoinTeam(const CTeam* team) const {
    const CPlayer* local = GetLocalPlayer();
    if (!local || !team)
        return false;
    const CharClient::CPlayer* own = local->GetCharPlayer();
    const CharClient::CCharacter* character = own ? own->GetCharOwned() : nullptr;
    if (character && (character->GetFlags() & CHARACTER_FLAG_HELD))
        return false;
    const CTeam* current = local->GetClientTeam();
    // Blocks a change only: a player who has no team yet can still make a first choice.
    if (current && (GetConfig().Flags & PvpVaraCommon::CONFIG_NO_TEAM_CHANGE))
        return false;
    if (current == team)
        return false;
    if (const PvpVaraPlayer* listed = GetConfig().FindPlayer(local->GetIdentity())) {
        // A colour of 0 means no assignment. Any other must equal the team's number, so a player
        // assigned 1 is refused team 2, and also the neutral team unless its number is 1.
        const uint32_t assigned = listed->TeamColor;
        if (assigned && team->GetTeamDef().number != assigned)
            return false;
    }
    // Joining the neutral team needs something to watch: another player besides the local one, or
    // at least one camera.
    if (team->IsNeutralTeam())
        return HasSpectators() && (GetPlayerCount() > 1 || GetCameraCount() > 0);
    // A size of 0 or less sets no limit. With a size of 5, a team of 4 still takes a player and a
    // team of 5 does not.
    if (GetConfig().TeamSize > 0 && team->GetPlayerCount() >= static_cast<unsigned>(GetConfig().TeamSize))
        return false;
    if (!IsAutoBalance())
        return true;
    // A player on a playing team may move only to a smaller one: from 5 players to 4 is allowed,
    // from 4 to 4 is not.
    if (current && !current->IsNeutralTeam())
        return team->GetPlayerCount() < current->GetPlayerCount();
    // A player coming from no team or the neutral one may join only a team that no other
    // undercuts. With 3 and 4 players the team of 3 is open; with equal teams both are.
    for (unsigned i = 0; i < GetTeamCount(); ++i) {
        const CTeam* other = GetTeam(i);
        if (other != team && other->GetPlayerCount() < team->GetPlayerCount())
            return false;
    }
    return true;
}

// On a PvP map the answer is no at once. Elsewhere neutral players may leave, and players listed
// in the configuration must wait for the game to finish. For the rest the map's mode decides, or
// else a controlled character that is not held in place.
bool CContext::CanLeave() const {
    if (IsPvpMap())
        return false;
    if (const CPlayer* local = GetLocalPlayer()) {
        const CTeam* team = local->GetClientTeam();
        if (team && team->IsNeutralTeam())
            return true;
        if (IsListedPlayer(local->GetIdentity()) && !IsFinished())
            return false;
    }
    if (MissionIsCurrentMapNonDefaultMode())
        return true;
    const CharClient::CContext* characters = CharClientContext();
    const CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
    return character && !(character->GetFlags() & CHARACTER_FLAG_HELD);
}

bool CContext::CanRequest291() const {
    if (!PvpRulesApply())
        return false;
    const CPlayer* local = GetLocalPlayer();
    // With no local player there is no listing to hold anyone back, so the answer is yes wherever
    // the PvP rules apply.
    return !local || !IsListedPlayer(local->GetIdentity()) || IsFinished();
}

bool CContext::CanSwitchTeam() const {
    const CPlayer* local = GetLocalPlayer();
    if (!local)
        return false;
    const CTeam* team = local->GetClientTeam();
    // Neutral players have to pick a team with RequestJoinTeam instead of switching.
    if (team && team->IsNeutralTeam())
        return false;
    const CTeam* other = GetOtherTeam(team);
    return other && CanJoinTeam(other);
}

void PvpSetSpectatorView(ISpectatorView* view) { s_spectatorView = view; }

const void* CContext::FindNearestCamera() const {
    float view[3];
    const Content::CContext* content = ContentContext();
    if (!s_spectatorView || !content || !s_spectatorView->GetViewPosition(view))
        return nullptr;
    const float (&from)[3] = view;
    const void* nearest = nullptr;
    // Starts at the full range, so a camera exactly at the limit is accepted as the first one;
    // later ones must be strictly nearer than the best so far.
    float nearestSq = SPECTATE_RANGE * SPECTATE_RANGE;
    uint32_t cursor = 0;
    while (const void* camera = content->GetNext(PVP_CONTENT_TYPE_CAMERA, &cursor)) {
        float at[3];
        // A camera without a usable point cannot be measured and is passed over.
        if (!PvpCameraGetPoint(camera, at))
            continue;
        const float distanceSq = DistanceSq(at, from);
        // The first of equals in content order.
        if (distanceSq <= nearestSq && (!nearest || distanceSq < nearestSq) && s_spectatorView->HasLineOfSight(view, at)) {
            nearest = camera;
            nearestSq = distanceSq;
        }
    }
    return nearest;
}

const CharClient::CPlayer* CContext::FindPlayerInView() const {
    float view[3];
    // The view may be unset or have no position; the search then finds nobody, and the key action
    // does nothing.
    if (!s_spectatorView || !s_spectatorView->GetViewPosition(view))
        return nullptr;
    const CharClient::CPlayer* best = nullptr;
    float bestScore = 0;
    for (unsigned i = 0; i < GetPlayerCount(); ++i) {
        const CPlayer& player = GetPlayerAt(i);
        const CTeam* team = player.GetClientTeam();
        if (team && team->IsNeutralTeam())
            continue;
        const CharClient::CPlayer* own = player.GetCharPlayer();
        const CharClient::CCharacter* character = own ? own->GetCharOwned() : nullptr;
        const CAgent* agent = character ? character->GetAgent() : nullptr;
        if (!agent)
            continue;
        float at[3], screen[2];
        CharAgentGetPosition(agent, at);
        // The tests run from cheap to costly: range, then the screen point, which must lie from -1
        // up to but not including 1 on both axes, and the line of sight last.
        if (DistanceSq(at, view) > SPECTATE_RANGE * SPECTATE_RANGE || !s_spectatorView->GetScreenPoint(at, screen) ||
            screen[0] < -1 || screen[0] >= 1 || screen[1] < -1 || screen[1] >= 1 ||
            !s_spectatorView->HasLineOfSight(view, at))
            continue;
        const float score = (screen[0] - 0.5f) * (screen[0] - 0.5f) + (screen[1] - 0.5f) * (screen[1] - 0.5f);
        if (!best || score < bestScore) {
            best = own;
            bestScore = score;
        }
    }
    return best;
}

void CContext::OnActionActivate(uint32_t action) {
    if (action == ACTION_NEAREST_CAMERA) {
        if (const void* camera = FindNearestCamera()) {
            SelectCamera(camera);
            float at[3];
            for (unsigned i = 0; i < 3; ++i) {
                // The coordinates are floats stored as 32-bit words four bytes apart. They are
                // read as raw bits and copied, because a numeric conversion would change the
                // values.
                const uint32_t bits = CharClient::ProgressContentU32(camera, PVP_CAMERA_POSITION + 4 * i);
                std::memcpy(&at[i], &bits, sizeof bits);
            }
            // The view pointer needs no test here, since FindNearestCamera finds no camera without
            // it.
            s_spectatorView->MoveViewTo(at);
        }
        return;
    }
    if (action == ACTION_PLAYER_IN_VIEW) {
        if (const CharClient::CPlayer* player = FindPlayerInView())
            SpectatePlayer(player);
        return;
    }
    if (action == ACTION_REQUEST_257) {
        PvpSendEmpty(257);
        return;
    }
    // Leaves 73 to 82 for the code below; every other action not handled above is ignored.
    if (action < ACTION_TEAM_1_PLAYER_0 || action >= ACTION_TEAM_2_PLAYER_0 + ACTION_TEAM_PLAYERS)
        return;
    const uint32_t number = action < ACTION_TEAM_2_PLAYER_0 ? 1 : 2;
    // Action 80 gives team 2 and index 80 - 78 = 2, its third player. A missing team, or an index
    // past its last player, ends without a request.
    const uint32_t index = action - (number == 1 ? ACTION_TEAM_1_PLAYER_0 : ACTION_TEAM_2_PLAYER_0);
    const CTeam* team = GetTeamByNumber(number);
    const CPlayer* player = team ? team->GetPlayer(index) : nullptr;
    if (const CharClient::CPlayer* own = player ? player->GetCharPlayer() : nullptr)
        SpectatePlayer(own);
}

void CContext::SetPlayArea(const PvpPlayArea* area) {
    // Remembered before the reset, so that taking an area away is also reported. With no area
    // before and none now, listeners hear nothing.
    const bool had = m_hasPlayArea;
    m_hasPlayArea = false;
    // The old bytes go before the new ones are copied, so the area passed in must not be the
    // stored one or point into its entries.
    m_playAreaBytes.Clear();
    m_playArea = {};
    if (area && (area->locationType == PvpPlayArea::LOCATION_ENTRY_POINTS ||
                 area->locationType == PvpPlayArea::LOCATION_POINTS)) {
        // Three entries take 48 bytes as entry points and 24 as points. The entries are copied, so
        // the caller's buffer may go away afterwards.
        const uint32_t entryBytes = area->locationType == PvpPlayArea::LOCATION_ENTRY_POINTS ? 16 : 8;
        const uint8_t* from = static_cast<const uint8_t*>(area->entries);
        m_playAreaBytes.Assign(from, from ? area->count * entryBytes : 0);
        // Built after the copy, so that it points to the context's own bytes. An area with null
        // entries is kept with a count of 0 and still counts as present.
        m_playArea = {area->locationType, m_playAreaBytes.Data(), from ? area->count : 0};
        m_hasPlayArea = true;
    } else if (area) {
        // Other location types are kept by type alone; their entries are not read, as their size
        // is not known here.
        m_playArea = {area->locationType, nullptr, 0};
        m_hasPlayArea = true;
    }
    if (had || m_hasPlayArea)
        m_notifier.Notify(&PvpVaraClient::IContextNotify::OnVaraChanged);
}

}  // namespace PvpVaraClient

void PvpCliContextStartup() { CPvpVaraClientSlot::Register(); }
