// One guild: its app data, history lists, keyed values, name, tag and the
// message of the day.
#include "Vara/Guild/GldGuild.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Guild/GldConst.h"
#include "Vara/Guild/GldContent.h"
#include "Vara/Guild/GldRequests.h"
#include "Vara/Portal/PlRole.h"
#include "Vara/World/Frame/WldContext.h"

namespace GuildClient {

namespace {

// The one wrapper text for a guild's name and for its tag: GetNameText and ShowMotd pass the name
// as its literal 7, GetTagText passes the tag.
constexpr uint32_t TEXT_GUILD_NAME = 49787;
constexpr uint32_t TEXT_GUILD_MOTD = 49804;
constexpr uint32_t TEXT_GUILD_MOTD_LINE = GUILD_TEXT_MOTD_LINE;
constexpr char16_t PARTNER_TAG[] = u"Halvex";
// The rank right that lets a member write the message of the day.
constexpr uint32_t PERMISSION_SET_MOTD = 3;

// Set through GldSetChat and shared by every CGuild. It may be null at any time, so each use tests
// it, and without a chat the lines are dropped.
IGuildChat* s_chat = nullptr;


// Handed to CHistoryEvent::IsValid as the test for upgrade ids. While there is no content it
// answers false for every id.
bool UpgradeKnown(uint32_t upgradeId) {
    const IGuildContent* content = GldGetContent();
    return content && content->FindUpgrade(upgradeId);
}

}  // namespace

void GldSetChat(IGuildChat* chat) { s_chat = chat; }

// The host must not be null and must outlive the guild, since the methods call it without a test.
// The group id must not be zero: GetGroup searches the portal by it and each request carries it.
CGuild::CGuild(IGuildHost* host, const Guid& groupId) : m_host(host), m_groupId(groupId) {
    ASSERTMSG(!GuidIsZero(groupId), "!groupId.IsZero()");
    m_roster.Initialize();
}

CGuild::~CGuild() {
    // Listeners hear of the end first, while the history events still exist. The guild owns those
    // events, as OnHistoryList allocates them one by one, so they are deleted here.
    Notify(&IGuildNotify::OnGuildDestroying);
    for (CHistoryEvent* event : m_history)
        MemDelete(event);
}

void CGuild::AddNotify(IGuildNotify* listener) {
    // A second registration of the same listener is ignored, so that it does not hear each event
    // twice.
    if (listener && !m_listeners.IsRegistered(listener))
        m_listeners.Add(listener);
}

void CGuild::RemoveNotify(IGuildNotify* listener) { m_listeners.Remove(listener); }

// Looked up afresh on each call instead of being kept, so a group that the portal drops leaves no
// stale pointer here. Callers must expect null, both without a portal context and for a group it
// does not know.
PortalClient::CGroup* CGuild::GetGroup() const {
    PortalClient::CContext* portal = PortalClientContextGet();
    return portal ? portal->FindGroup(m_groupId) : nullptr;
}

unsigned CGuild::GetPendingCount() const {
    const PortalClient::CGroup* group = GetGroup();
    return group ? group->PendingCount() : 0;
}

// The portal's name wins when it is there and not empty. Otherwise m_name serves, which
// SetNameAndTag fills from the game server.
const char16_t* CGuild::GetName() const {
    if (const PortalClient::CGroup* group = GetGroup(); group && group->GetName() && *group->GetName())
        return group->GetName();
    return m_name.Str();
}

TextCoded CGuild::GetNameText(TArray<char16_t>* buffer) const {
    const char16_t* name = GetName();
    // The name is prefixed with its length in characters: "Alpha" becomes "<quote=5>Alpha".
    char16_t quoted[160];
    StrPrintf(quoted, 160, u"<quote=%u>%s", StrLen(name), name);
    return TextSetBufferStrWithParams(buffer, TEXT_GUILD_NAME, {TextParam::Literal(7, TextLiteral(quoted))});
}

TextCoded CGuild::GetTagText(TArray<char16_t>* buffer) const {
    return TextSetBufferStrWithParams(buffer, TEXT_GUILD_NAME, {TextParam::Literal(7, TextLiteral(m_tag.Str()))});
}

// Decided by the tag alone. When the tag differs, *outFileId is left as it was, so read it only
// after true.
bool CGuild::GetPartnerBadge(uint32_t* outFileId) const {
    if (!(m_tag == PARTNER_TAG))
        return false;
    *outFileId = GUILD_PARTNER_BADGE_FILE;
    return true;
}

bool CGuild::MergeStateReached() const { return m_mergeState.state >= m_host->GetThresholdValue(); }

CRole* CGuild::GetLocalMember() const {
    PortalClient::CContext* portal = PortalClientContextGet();
    PortalClient::CGroup* group = GetGroup();
    PortalClient::CUser* client = portal ? portal->GetClientUser() : nullptr;
    if (!group || !client)
        return nullptr;
    // The portal gives the local user's role as a name only. It takes two steps to reach the
    // result: the name finds the portal's role in the group, and that role finds the roster's
    // CRole. A miss at either step gives null, which HasPermission treats as having no right.
    const char16_t* roleName = client->GetGroupRole(group);
    CPlRole* role = roleName ? group->FindRole(roleName) : nullptr;
    return role ? m_roster.FindRole(role) : nullptr;
}

bool CGuild::HasPermission(uint32_t permission) const {
    const CRole* local = GetLocalMember();
    return local && local->HasPermission(permission);
}

bool CGuild::CanSetMotd() const { return HasPermission(PERMISSION_SET_MOTD); }

uint32_t CGuild::GetCurrencyAmount(uint32_t now) const {
    return m_currency.GetAmount(now, m_host->GetServerTimeOffset());
}

// ---- App data ----

void CGuild::OnAppData(uint32_t key, const char* value) {
    // Values are text and must not be null, as the first character is read directly. An empty
    // string stands for a value that is not set.
    switch (key) {
        case Guild::KEY_BUILD_ID: {
            const uint32_t stamp = *value ? StrToUnsigned(value, nullptr, 0) : 0;
            const bool changed = stamp != m_buildStamp;
            m_buildStamp = stamp;
            // The flag is set whenever the stamp is above the client's build, but listeners hear
            // of it only when the stamp changed, so a repeated delivery of the same value stays
            // quiet.
            if (stamp > m_host->GetClientBuild()) {
                m_flags |= FLAG_OUT_OF_DATE;
                if (changed)
                    Notify(&IGuildNotify::OnClientOutOfDate);
            }
            break;
        }
        case Guild::KEY_MOTD:
            Guild::GldParseMotd(value, &m_motd);
            Notify(&IGuildNotify::OnMotdChanged);
            // Forced, because FLAG_MOTD_SHOWN may still be set from an earlier message and would
            // otherwise keep the new one from the chat.
            if (m_host->IsInGame())
                ShowMotd(true);
            break;
        case Guild::KEY_TAG:
            Guild::GldParseTag(value, &m_tag);
            Notify(&IGuildNotify::OnTagChanged);
            break;
        case Guild::KEY_MERGE_STATE:
            Guild::GldParseMergeState(value, &m_mergeState);
            break;
        case Guild::KEY_GUILD_HALL: {
            const uint32_t upgrade = Guild::GldParseUpgradeReference(value);
            const bool changed = upgrade != m_guildHall;
            m_guildHall = upgrade;
            // During the first delivery the hall id is only stored, since its hubs may still be on
            // their way. Afterwards a changed hall is announced at once if all its hubs are known;
            // if not, the pending flag leaves the announcement to SetHub. A change to 0, no hall,
            // counts as complete and is announced at once.
            if ((m_flags & FLAG_APP_DATA_COMPLETE) && changed) {
                if (GuildHallComplete())
                    CompleteGuildHall();
                else
                    m_flags |= FLAG_HALL_REFRESH_PENDING;
            }
            break;
        }
        case Guild::KEY_GUILD_HALL_EXP: {
            const uint32_t upgrade = Guild::GldParseUpgradeReference(value);
            const bool changed = upgrade != m_guildHallExp;
            m_guildHallExp = upgrade;
            if ((m_flags & FLAG_APP_DATA_COMPLETE) && changed)
                Notify(&IGuildNotify::OnGuildHallExpansionChanged);
            break;
        }
        default:
            break;
    }
    // Reached for every key, including those handled above: the three parts pick out the keys they
    // need themselves. A case that returned instead of breaking would cut them off.
    m_upgrades.OnAppData(key, value);
    m_emblem.OnAppData(key, value);
    m_progress.OnAppData(key, value);
}

void CGuild::OnIndexedAppData(uint32_t key, uint32_t index, const char* value) {
    switch (key) {
        case Guild::KEY_ACCUMULATING_CURRENCY:
            // Only index 0 is kept as the guild's currency; other indices still go on to the parts
            // below.
            if (index == 0) {
                m_currency.Parse(value);
                Notify(&IGuildNotify::OnCurrencyChanged, index);
            }
            break;
        case Guild::KEY_GHG:
            // Two keys fill the same hub table, and this one takes precedence. Once it has been
            // seen, values under KEY_GUILD_HUBS_GUID no longer reach SetHub, so they cannot
            // overwrite what came from here.
            m_flags |= FLAG_GHG_SEEN;
            SetHub(index, value);
            break;
        case Guild::KEY_GUILD_HUBS_GUID:
            if (!(m_flags & FLAG_GHG_SEEN))
                SetHub(index, value);
            break;
        default:
            break;
    }
    m_upgrades.OnIndexedAppData(key, index, value);
    m_missions.OnIndexedAppData(key, index, value);
    m_progress.OnIndexedAppData(key, index, value);
}

void CGuild::OnRangeAppData(uint32_t key, uint32_t first, uint32_t second, const char* value) {
    // Escrow contributions end here. Range values under other keys go to the collection, which
    // must not see the escrow ones.
    if (key == ESCROW_KEY_PARTIAL || key == ESCROW_KEY_FULL) {
        m_escrow.OnContribution(key, first, second, value);
        return;
    }
    m_collection.OnRangeAppData(key, first, second, value);
}

// On success *items points into the content's own record, so it must not be kept beyond that
// record's life. On false neither output is written.
bool CGuild::GetUpgradeCost(uint32_t upgradeId, uint64_t* coins, const TArray<EscrowItemCost>** items) const {
    const IGuildContent* content = GldGetContent();
    const UpgradeDef* def = content ? content->FindUpgrade(upgradeId) : nullptr;
    if (!def)
        return false;
    *coins = def->coinCost;
    *items = &def->itemCosts;
    return true;
}

// The upgrades queued for the guild that pay from the common pool, last
// queued first.
void CGuild::CollectCommonUpgrades(TArray<uint32_t>* out) const {
    const IGuildContent* content = GldGetContent();
    if (!content)
        return;
    // Counting down with the test before the decrement handles an empty queue too, where an
    // unsigned index starting at count minus 1 would wrap.
    for (unsigned i = m_upgrades.GetQueueCount(); i-- > 0;) {
        const uint32_t id = m_upgrades.QueueAt(i)->upgradeId;
        if (const UpgradeDef* def = content->FindUpgrade(id); def && def->commonPool)
            out->Add(id);
    }
}

// The costs follow the content's records and the guild's upgrade queue.
bool CGuild::GetCostStamp(uint64_t* stamp) const {
    *stamp = uint64_t{m_upgrades.QueueStamp()} << 32 | GldContentGeneration();
    // The queue's stamp fills the upper 32 bits and the content's generation the lower: 3 and 7
    // give 0x300000007. A caller can thus compare one number to learn whether either has moved.
    return true;
}

bool CGuild::GetManufactureHeld(uint32_t recordId, uint32_t* held) const {
    const IGuildContent* content = GldGetContent();
    return content && content->GetManufactureHeld(recordId, held);
}

// Entries with a Guid index are not stored or passed on; they leave a data-check line and nothing
// else.
void CGuild::OnGuidAppData(uint32_t key, const Guid& index, const char* value) {
    (void)index, (void)value;
    DataCheckFailed(__FILE__, __LINE__, "guild app data key %u with a Guid index ignored", key);
}

void CGuild::OnAppDataComplete() {
    // From here on OnAppData treats a changed guild hall or hall expansion as news. Before this
    // point it stores them without telling the listeners.
    m_flags |= FLAG_APP_DATA_COMPLETE;
    m_teams.Announce();
}

Guid CGuild::GetLocalUserId() const {
    PortalClient::CContext* portal = PortalClientContextGet();
    return portal ? portal->GetClientUserId() : Guid{};
}

void CGuild::GetPartyUserIds(TArray<Guid>* out) const {
    PortalClient::CContext* portal = PortalClientContextGet();
    const PortalClient::CChannel* party = portal ? portal->GetClientParty() : nullptr;
    if (!party)
        return;
    for (unsigned i = 0; i < party->MemberCount(); ++i) {
        // A party member may have no user, and such a member is left out of the list.
        if (const PortalClient::CUser* user = party->MemberAt(i).user)
            out->Add(user->GetUserId());
    }
}

void CGuild::AddTeamLine(TextCoded text) {
    if (s_chat)
        s_chat->AddTeamLine(text);
}

// Keeps m_hubs sorted by index with one entry per index. The scan stops at the first entry not
// below the new index: with 10 and 30 held, index 20 stops at position 1 and is inserted between
// them. An empty value removes the entry, if there is one.
void CGuild::SetHub(uint32_t index, const char* value) {
    unsigned at = 0;
    while (at < m_hubs.Count() && m_hubs[at].index < index)
        ++at;
    const bool present = at < m_hubs.Count() && m_hubs[at].index == index;
    if (!*value) {
        if (present)
            m_hubs.RemoveAt(at);
    } else {
        const Guid instance = Guild::GldParseGuidReference(value);
        if (present)
            m_hubs[at].instance = instance;
        else
            m_hubs.InsertAt(at) = {index, instance};
    }
    // Runs after the table has changed, because GuildHallComplete reads it. This is where a hall
    // that OnAppData left pending is announced, once its last missing hub arrives.
    if ((m_flags & FLAG_HALL_REFRESH_PENDING) && GuildHallComplete())
        CompleteGuildHall();
}

// The result points into m_hubs, where SetHub inserts and removes entries, so it must not be held
// across a call to SetHub.
const Guid* CGuild::FindHub(uint32_t index) const {
    for (const HubEntry& hub : m_hubs)
        if (hub.index == index)
            return &hub.instance;
    return nullptr;
}

// Looks only at the maps that the current hall's definition unlocks, whether or not a hub is known
// for them. False without a hall, without content or when the upgrade is of another type.
bool CGuild::IsGuildHallInstanceMap(uint32_t mapId) const {
    const IGuildContent* content = GldGetContent();
    const UpgradeDef* hall = content && m_guildHall ? content->FindUpgrade(m_guildHall) : nullptr;
    if (!hall || hall->type != GUILD_UPGRADE_TYPE_GUILD_HALL)
        return false;
    for (uint32_t map : hall->unlockMaps)
        if (map == mapId)
            return true;
    return false;
}

bool CGuild::IsGuildHallMap(uint32_t mapId) const {
    if (IsGuildHallInstanceMap(mapId))
        return true;
    // Beyond the hall's own maps, any map with a hub counts. An entry whose Guid is zero is
    // treated as no hub, as in GuildHallComplete.
    const Guid* hub = FindHub(mapId);
    return hub && !GuidIsZero(*hub);
}

// Complete means that every map the hall unlocks has a hub with a Guid that is not zero. For a
// hall unlocking maps 100 and 101, a hub for 100 alone gives false until the one for 101 comes. No
// hall at all is complete, as there is nothing to wait for.
bool CGuild::GuildHallComplete() const {
    if (!m_guildHall)
        return true;
    const IGuildContent* content = GldGetContent();
    const UpgradeDef* hall = content ? content->FindUpgrade(m_guildHall) : nullptr;
    // An id that the content does not know, or that is of another type, is reported and counts as
    // incomplete, so a refresh waiting on it stays pending.
    DATA_CHECK(hall && hall->type == GUILD_UPGRADE_TYPE_GUILD_HALL, false,
               "guild hall upgrade %u is no guild hall", m_guildHall);
    for (uint32_t map : hall->unlockMaps) {
        const Guid* hub = FindHub(map);
        if (!hub || GuidIsZero(*hub))
            return false;
    }
    return true;
}

// Clearing the pending flag ends the wait. If it stayed set, each later hub value would announce
// the same hall again through SetHub.
void CGuild::CompleteGuildHall() {
    Notify(&IGuildNotify::OnGuildHallComplete);
    m_host->OnGuildHallRefreshed();
    m_flags &= ~FLAG_HALL_REFRESH_PENDING;
}

// ---- History lists ----

const CHistoryEvent* CGuild::EnumHistoryLists(unsigned* cursor) const {
    // The caller starts the cursor at 0, and each call returns one event and moves the cursor past
    // it. A replacing OnHistoryList reorders and deletes events, so neither cursor nor event
    // pointers may be kept across one.
    ASSERTMSG(cursor, "index");
    if (!cursor || *cursor >= m_history.Count())
        return nullptr;
    return m_history[(*cursor)++];
}

// Continues from the cursor and leaves it just past the match, so calling again with the same
// cursor finds the next event of that list.
const CHistoryEvent* CGuild::FindHistoryList(unsigned* cursor, uint32_t listId) const {
    while (const CHistoryEvent* event = EnumHistoryLists(cursor))
        if (event->GetType() == listId)
            return event;
    return nullptr;
}

void CGuild::OnHistoryList(const Guild::HistoryList& list) {
    DATA_CHECK_VOID(list.listId < Guild::GUILD_HISTORY_LIST_TYPES, "guild history list %u", unsigned{list.listId});
    if (list.replace) {
        // Each removed event is overwritten by the last one and the array shortened, so the order
        // is not kept. Going from the end makes this work, as the event moved into the gap has
        // already been checked. With types 2, 4, 2 and list 2 replaced, the last goes, 4 stays,
        // and then 4 moves into the first place.
        for (unsigned i = m_history.Count(); i-- > 0;) {
            if (m_history[i]->GetType() != list.listId)
                continue;
            MemDelete(m_history[i]);
            m_history[i] = m_history[m_history.Count() - 1];
            m_history.SetCount(m_history.Count() - 1);
        }
        // Sent when the old events are gone and before the first new one is added, so listeners
        // can empty their view here and refill it from the OnHistoryEventAdded calls that follow.
        Notify(&IGuildNotify::OnHistoryListReplaced, uint32_t{list.listId});
    }
    for (const Guild::HistoryEventRecord& record : list.events) {
        auto* event = MemNew<CHistoryEvent>(WldMemCategory(), list.listId, record);
        // An invalid event is dropped alone; the rest of the list is still taken. It must be
        // deleted here, as it never enters m_history, whose events the destructor frees.
        if (!event->IsValid(&UpgradeKnown)) {
            MemDelete(event);
            continue;
        }
        m_history.Add(event);
        Notify(&IGuildNotify::OnHistoryEventAdded, static_cast<const CHistoryEvent*>(event));
    }
}

// ---- The game server's deliveries ----

void CGuild::SetNameAndTag(const char16_t* name, const char16_t* tag) {
    // A null name or tag means that it was not delivered and leaves the held one alone. Listeners
    // are told only of a real change, and after the new value is in place.
    if (tag && !(m_tag == tag)) {
        m_tag = tag;
        Notify(&IGuildNotify::OnTagChanged);
    }
    if (name && !(m_name == name)) {
        m_name = name;
        Notify(&IGuildNotify::OnNameChanged);
    }
}

void CGuild::ReportResult(uint32_t code) {
    // Codes above 1 go to the listeners as numbers. Codes 0 and 1 become a system line in the
    // chat, or nothing when they have no text.
    if (code > 1) {
        Notify(&IGuildNotify::OnResult, code);
        return;
    }
    bool needsNumber = false;
    const uint32_t text = ConstGuildResultText(code, &needsNumber);
    if (s_chat && text)
        s_chat->AddSystemLine(TextEncodeStr(text));
}

void CGuild::SetKeyedValues(bool clear, const uint32_t* pairs, unsigned pairCount) {
    if (clear) {
        // Announced while all the values are still held, so a listener can look up what it is
        // about to lose. The table is emptied only after the last of these calls.
        for (auto& entry : m_keyedValues)
            Notify(&IGuildNotify::OnKeyedValueRemoving, entry.key);
        m_keyedValues.Clear();
    }
    for (unsigned i = 0; i < pairCount; ++i) {
        // The pairs lie flat, key before value: 5, 100, 7, 200 sets key 5 to 100 and key 7 to 200.
        // The array must therefore hold twice pairCount numbers.
        const uint32_t key = pairs[2 * i];
        const uint32_t value = pairs[2 * i + 1];
        // An unchanged value passes without any notice. A changed one is announced as a removal,
        // with the old value still held, and then as a set; a new key gets only the set.
        if (const uint32_t* held = m_keyedValues.Get(key)) {
            if (*held == value)
                continue;
            Notify(&IGuildNotify::OnKeyedValueRemoving, key);
        }
        m_keyedValues.Add(key, value);
        Notify(&IGuildNotify::OnKeyedValueSet, key);
    }
}

void CGuild::RemoveKeyedValue(uint32_t key) {
    // A key that is not held is ignored, and no listener hears of it.
    if (m_keyedValues.Remove(key))
        Notify(&IGuildNotify::OnKeyedValueRemoving, key);
}

// The cursor counts the entries already given out. Each call walks from the start and skips that
// many, so adding or removing values between calls can make entries repeat or go missing. Either
// output may be null.
bool CGuild::EnumKeyedValues(unsigned* cursor, uint32_t* outKey, uint32_t* outValue) const {
    ASSERTMSG(cursor, "index");
    unsigned index = 0;
    for (const auto& entry : const_cast<TDictionary<uint32_t, uint32_t>&>(m_keyedValues)) {
        if (index++ < *cursor)
            continue;
        ++*cursor;
        if (outKey)
            *outKey = entry.key;
        if (outValue)
            *outValue = entry.value;
        return true;
    }
    return false;
}

void CGuild::SetUnlockBits(const uint32_t* wordsA, unsigned countA, const uint32_t* wordsB, unsigned countB) {
    // Both sets start again from empty, so a bit that is missing from the new words is cleared and
    // nothing is merged with the former state.
    m_unlockA = TBitArray{64};
    m_unlockB = TBitArray{64};
    // Bit n is bit n % 32 of word n / 32, lowest first: bit 37 is bit 5 of word 1. A count of 0
    // words leaves the set empty.
    for (unsigned bit = 0; bit < countA * 32; ++bit)
        if (wordsA[bit / 32] >> (bit % 32) & 1)
            m_unlockA.Set(bit);
    for (unsigned bit = 0; bit < countB * 32; ++bit)
        if (wordsB[bit / 32] >> (bit % 32) & 1)
            m_unlockB.Set(bit);
    Notify(&IGuildNotify::OnUnlockBitsChanged);
}

void CGuild::SetFlag668(bool value) {
    if (GetFlag668() == value)
        return;
    m_flags = value ? (m_flags | FLAG_668) : (m_flags & ~FLAG_668);
    Notify(&IGuildNotify::OnFlag668Changed, value);
}

void CGuild::OnRoleAppData(CPlRole* role, const uint8_t* bytes, uint32_t count) {
    // Data for a role that is not on the roster is dropped.
    CRole* clientRole = m_roster.FindRole(role);
    if (!clientRole)
        return;
    // The mask tells listeners what changed in the role; a mask of 0 means nothing did, and no
    // notice goes out.
    const uint32_t mask = clientRole->ApplyAppData(bytes, count);
    if (mask)
        Notify(&IGuildNotify::OnRoleDataChanged, static_cast<const CPlRole*>(role), mask);
}

// ---- Requests ----

bool CGuild::SetMotd(const char16_t* text) {
    // Checks the member's right before anything is sent. The held message is not touched here:
    // m_motd changes when the portal delivers KEY_MOTD to OnAppData. A null text is sent as an
    // empty one.
    if (!CanSetMotd())
        return false;
    GuildRequest request;
    request.id = GUILD_REQUEST_MOTD;
    request.groupId = m_groupId;
    request.requestId = m_host->NextRequestId();
    request.texts[0] = text ? text : u"";
    return GldSendRequest(request);
}

bool CGuild::SendRequest195() {
    GuildRequest request;
    request.id = GUILD_REQUEST_195;
    request.groupId = m_groupId;
    return GldSendRequest(request);
}

bool CGuild::SendRequest197(uint32_t value) {
    GuildRequest request;
    request.id = GUILD_REQUEST_197;
    request.groupId = m_groupId;
    request.value = value;
    return GldSendRequest(request);
}

bool CGuild::SendEmblem(uint32_t background, uint32_t foreground, const uint32_t colours[3], uint32_t flags) {
    DATA_CHECK(colours, false, "guild emblem not sent: no colours");
    GuildRequest request;
    request.id = GUILD_REQUEST_EMBLEM;
    request.groupId = m_groupId;
    // The order of these six numbers is the layout of the request's emblem field, into which they
    // are copied as 24 raw bytes. Changing the order or number here means changing the reader of
    // that field as well.
    const uint32_t parts[6] = {background, foreground, colours[0], colours[1], colours[2], flags};
    std::memcpy(request.emblem, parts, sizeof parts);
    return GldSendRequest(request);
}

namespace {

// The shared body of requests 205 and 206, which differ only in their id. Note the crossing of
// names: wordValue goes into value and byteValue into small.
bool SendDestination(uint16_t id, const Guid& groupId, uint32_t destinationId, uint32_t byteValue,
                     uint32_t wordValue) {
    GuildRequest request;
    request.id = id;
    request.groupId = groupId;
    request.destination = destinationId;
    request.value = wordValue;
    request.small = byteValue;
    return GldSendRequest(request);
}

}  // namespace

bool CGuild::SendRequest205(uint32_t destinationId, uint32_t byteValue, uint32_t wordValue) {
    return SendDestination(GUILD_REQUEST_205, m_groupId, destinationId, byteValue, wordValue);
}

bool CGuild::SendRequest206(uint32_t destinationId, uint32_t byteValue, uint32_t wordValue) {
    return SendDestination(GUILD_REQUEST_206, m_groupId, destinationId, byteValue, wordValue);
}

bool CGuild::SendUpgradeQueue(const GuildQueueEntry* entries, unsigned count, bool flag) {
    // The entries must cover the whole queue as it is held now, so a list made before the queue
    // grew or shrank is refused. Null entries pass only for an empty queue.
    DATA_CHECK(count == m_upgrades.GetQueueCount() && (entries || !count), false,
               "upgrade queue not sent: %u entries for a queue of %u", count, m_upgrades.GetQueueCount());
    GuildRequest request;
    request.id = GUILD_REQUEST_UPGRADE_QUEUE;
    request.groupId = m_groupId;
    request.requestId = m_host->NextRequestId();
    request.enable = flag ? 1 : 0;
    request.entries = entries;
    request.entryCount = count;
    return GldSendRequest(request);
}

bool CGuild::SendRequest218() {
    GuildRequest request;
    request.id = GUILD_REQUEST_218;
    request.groupId = m_groupId;
    return GldSendRequest(request);
}

// ---- The upgrade requests ----

// An upgrade request: the guild, its own request id and the one number.
bool CGuild::SendUpgradeRequest(uint32_t id, uint32_t value) {
    GuildRequest request;
    request.id = id;
    request.groupId = m_groupId;
    request.requestId = m_host->NextRequestId();
    request.value = value;
    return GldSendRequest(request);
}

namespace {

enum : uint32_t {
    PERMISSION_MANAGE_ALL = 16,
    PERMISSION_PLACE_DECORATION = 23,
    PERMISSION_BUY_UPGRADE = 25,
    PERMISSION_BOOST = 27,
    PERMISSION_USE_TECH = 30,
    PERMISSION_USE_TECH_ALL = 36,
    PERMISSION_MANAGE_UPGRADES = 37,
    PERMISSION_MANAGE_QUEUE = 38,
};
constexpr uint32_t UPGRADE_TYPE_BOOST = 2, UPGRADE_TYPE_CLAIM = 3, UPGRADE_TYPE_DECORATION = 10;
// Counted over queued upgrades of the same category in CanQueueUpgrade: with 11 queued, a twelfth
// is refused.
constexpr unsigned QUEUE_PER_CATEGORY_MAX = 11;

// Null both when there is no content and when the content lacks the id, so callers test only the
// result.
const UpgradeDef* FindUpgradeDef(uint32_t id) {
    const IGuildContent* content = GldGetContent();
    return content ? content->FindUpgrade(id) : nullptr;
}

}  // namespace

// The type decides first: the types refused outright cannot be activated whatever rights the
// member has. Decorations need their own right, and for everything else either of the two tech
// rights is enough. A null item fails the data check, which ActivateTechItem relies on before it
// reads the item's id.
bool CGuild::CanActivateTechItem(const UpgradeDef* techItem) const {
    DATA_CHECK(techItem, false, "guild: no tech item to activate");
    switch (techItem->type) {
    case UPGRADE_TYPE_BOOST:
    case UPGRADE_TYPE_CLAIM:
    case GUILD_UPGRADE_TYPE_GUILD_HALL:
    case GUILD_UPGRADE_TYPE_UNLOCKS:
        return false;
    case UPGRADE_TYPE_DECORATION:
        return HasPermission(PERMISSION_PLACE_DECORATION);
    default:
        return HasPermission(PERMISSION_USE_TECH_ALL) || HasPermission(PERMISSION_USE_TECH);
    }
}

bool CGuild::ActivateTechItem(const UpgradeDef* techItem) {
    if (!CanActivateTechItem(techItem))
        return false;
    return SendUpgradeRequest(GUILD_REQUEST_ACTIVATE_TECH_ITEM, techItem->id);
}

// Returns 0 for a null entry or an upgrade missing from the content, which looks the same as a
// boost that costs nothing. CanBoostUpgradeTime therefore rules out both cases before it compares
// the cost.
uint64_t CGuild::GetBoostCost(const QueuedUpgrade* queued, uint64_t nowMs) const {
    const UpgradeDef* def = queued ? FindUpgradeDef(queued->upgradeId) : nullptr;
    if (!def)
        return 0;
    // Widened before multiplying, because a build of 60 days, 5,184,000 seconds, comes to
    // 5,184,000,000 ms and does not fit 32 bits. A running timer whose end has passed has 0 left,
    // where a plain subtraction would wrap.
    const int64_t durationMs = int64_t{def->buildSeconds} * 1000;
    // A stopped timer still has its whole build ahead of it.
    const uint64_t leftMs = !queued->timerRunning ? uint64_t(durationMs)
                            : queued->endTimeMs > nowMs ? queued->endTimeMs - nowMs
                                                        : 0;
    const uint32_t factor = def->boostFlags & UPGRADE_BOOST_FLAG_SECOND_CURRENCY ? def->boostFactor : 0;
    // The full duration goes in as milliseconds but the time left as whole seconds, rounded down:
    // 90,500 ms left is priced as 90 seconds, and less than a second as 0.
    return ConstGuildBoostCost(durationMs, def->boostPrice, factor, leftMs / 1000);
}

bool CGuild::CanBoostUpgradeTime(const QueuedUpgrade* queued, uint64_t nowMs) const {
    DATA_CHECK(queued, false, "guild: no queued upgrade to boost");
    const UpgradeDef* def = FindUpgradeDef(queued->upgradeId);
    DATA_CHECK(def, false, "guild: queued upgrade %u is not in the content",
               queued->upgradeId);
    if (!HasPermission(PERMISSION_MANAGE_UPGRADES) && !HasPermission(PERMISSION_BOOST))
        return false;
    const uint64_t cost = GetBoostCost(queued, nowMs);
    // The flag that brings in the boost factor also picks the balance to pay from: fuel when it is
    // set, influence when it is not.
    const int64_t have = def->boostFlags & UPGRADE_BOOST_FLAG_SECOND_CURRENCY ? int64_t{m_upgrades.GetFuel()}
                                                                              : m_upgrades.GetInfluence();
    // A negative balance must be ruled out before the cast, which would turn it into a huge number
    // that covers any cost.
    return have >= 0 && uint64_t(have) >= cost;
}

bool CGuild::BoostUpgradeTime(const QueuedUpgrade* queued, uint64_t nowMs) {
    if (!CanBoostUpgradeTime(queued, nowMs))
        return false;
    // Names the queue entry by its unique id and not by its upgrade id, since the same upgrade can
    // be queued more than once.
    return SendUpgradeRequest(GUILD_REQUEST_BOOST_UPGRADE, queued->uniqueId);
}

// Writes the reason on success too, as 0. UINT32_MAX means no upgrade, 1 no right to manage the
// queue, 2 a full category and 3 that the upgrade's own limit is reached. The tests run in that
// order and the first that fails is reported. reason may be null.
bool CGuild::CanQueueUpgrade(const UpgradeDef* upgrade, uint32_t* reason) const {
    uint32_t why = 0;
    if (!upgrade) {
        why = UINT32_MAX;
    } else if (!CanManageUpgradeQueue()) {
        why = 1;
    } else {
        unsigned sameCategory = 0, same = 0;
        for (unsigned i = 0; i < m_upgrades.GetQueueCount(); ++i) {
            const QueuedUpgrade* queued = m_upgrades.QueueAt(i);
            const UpgradeDef* def = FindUpgradeDef(queued->upgradeId);
            sameCategory += def && def->category == upgrade->category;
            same += queued->upgradeId == upgrade->id;
        }
        // Owned and queued copies count together against maxCount: with a limit of 5, 3 owned and
        // 2 queued already give reason 3. The sum is made in 64 bits so that it cannot wrap, and a
        // maxCount of 0 means no limit.
        if (sameCategory >= QUEUE_PER_CATEGORY_MAX)
            why = 2;
        else if (upgrade->maxCount && uint64_t{m_upgrades.GetOwnedCount(upgrade->id)} + same >= upgrade->maxCount)
            why = 3;
    }
    if (reason)
        *reason = why;
    return why == 0;
}

bool CGuild::CanUpgrade(const UpgradeDef* upgrade) const {
    DATA_CHECK(upgrade, false, "guild: no upgrade to buy");
    if (!HasPermission(PERMISSION_MANAGE_QUEUE) && !HasPermission(PERMISSION_BUY_UPGRADE))
        return false;
    // One owned copy of each prerequisite is enough; being queued does not count. The limit below
    // likewise looks only at owned copies, unlike CanQueueUpgrade.
    for (uint32_t needed : upgrade->prerequisites)
        if (!m_upgrades.GetOwnedCount(needed))
            return false;
    if (upgrade->maxCount && m_upgrades.GetOwnedCount(upgrade->id) >= upgrade->maxCount)
        return false;
    // A guild hall cannot be bought this way, even with the rights and prerequisites in place.
    return upgrade->type != GUILD_UPGRADE_TYPE_GUILD_HALL;
}

// Sends the id of the recipe that makes the upgrade, not the upgrade's own id, so an upgrade with
// a schematicId of 0 is refused first. That check also covers null.
bool CGuild::CraftUpgrade(const UpgradeDef* output) {
    DATA_CHECK(output && output->schematicId, false, "guild: upgrade %u has no recipe",
               output ? output->id : 0);
    if (!CanQueueUpgrade(output, nullptr))
        return false;
    return SendUpgradeRequest(GUILD_REQUEST_CRAFT_UPGRADE, output->schematicId);
}

bool CGuild::BuyUpgrade(uint32_t upgradeId) {
    const UpgradeDef* upgrade = FindUpgradeDef(upgradeId);
    DATA_CHECK(upgrade, false, "guild: upgrade %u is not in the content", upgradeId);
    if (!CanUpgrade(upgrade))
        return false;
    return SendUpgradeRequest(GUILD_REQUEST_BUY_UPGRADE, upgradeId);
}

void CGuild::ShowMotd(bool force) {
    // Nothing is shown for an empty message or for a guild that the host does not report as the
    // local player's checked one.
    if (m_motd.text.IsEmpty() || !m_host->IsLocalCheckedGuild(this))
        return;
    // An unforced call shows the message only if it has not been shown yet; OnAppData forces it
    // when a new one arrives.
    if ((m_flags & FLAG_MOTD_SHOWN) && !force)
        return;
    TArray<char16_t> nameBuffer;
    const TextCoded name =
        TextSetBufferStrWithParams(&nameBuffer, TEXT_GUILD_NAME, {TextParam::Literal(7, TextLiteral(GetName()))});
    // The name goes in as a coded text, already wrapped by TEXT_GUILD_NAME, while the tag and the
    // message are plain literals. The numbers 13, 8 and 9 must match the parameters that the
    // line's text expects.
    const TextParam params[3] = {TextParam::Coded(13, name), TextParam::Literal(8, TextLiteral(m_tag.Str())),
                                 TextParam::Literal(9, TextLiteral(m_motd.text.Str()))};
    TArray<char16_t> lineBuffer;
    const TextCoded line = TextSetBufferStrWithParamArray(&lineBuffer, TEXT_GUILD_MOTD_LINE, params, 3);
    if (s_chat)
        s_chat->AddGuildLine(m_groupId, line);
    m_flags |= FLAG_MOTD_SHOWN;
}

}  // namespace GuildClient
