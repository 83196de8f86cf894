// The WvW context: the match, its teams and worlds, scores and countdowns,
// the objective manager's relays, the requests and the messages of module 56.

#include "Vara/World/Wvw/WvwCliContext.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Text/TextApi.h"
#include "Services/Msg/MsgConn.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/Net/NetCli.h"
#include "Vara/World/BigBattle/BigbCliContext.h"
#include "Vara/World/Claimable/ClmCliContext.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Objective/ObjCliMsg.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Sector/SctCliContext.h"

namespace WvwClient {

namespace WS = WvwSchema;
using CharClient::ProgressContentCount;
using CharClient::ProgressContentElement;
using CharClient::ProgressContentU32;

namespace {

constexpr uint32_t WvwTEXT_TEAM_VALUE_ON = 271095;
constexpr uint32_t WvwCHAT_KIND_NOTICE = 8;
// This type also stands in when no map definition is at hand, so the one condition in
// SetTeamValues turns down both cases.
constexpr uint32_t WvwMAP_TYPE_NO_NOTICE = 14;
// The position is the server's index less one: index 1 shows 78002, index 5 shows 176950, index 8
// shows 80077. The ids are not in rising order, and sorting them would change which line an index
// shows.
constexpr uint32_t WvwINDEX_TEXTS[] = {78002, 78074, 78380, 79310, 176950, 79418, 79548, 80077};

const void* WvwDef() { return ContentContext() ? ContentContext()->GetWvwDef() : nullptr; }

// Slot 0 means no record and gives null. Only the header's bytes are asked for, which is enough to
// read the id or compare addresses; a caller that reads further fields must ask for a longer
// range.
const void* WvwSlotRecord(const void* element, uint32_t offset) {
    const uint32_t slot = ProgressContentU32(element, offset);
    return slot ? ContentArenaRange(slot, ContentSchema::RECORD_HEADER_BYTES) : nullptr;
}

// The low word lies first. The high word is widened before the shift, since shifting a 32-bit
// value by 32 is undefined. Words 5 and 1 give 4294967301.
uint64_t WvwU64(const void* element, uint32_t offset) {
    return ProgressContentU32(element, offset) | static_cast<uint64_t>(ProgressContentU32(element, offset + 4)) << 32;
}

// The team entries of one of the definition's lists, sorted by record id.
void WvwBuildTeams(TArray<TeamEntry>* list, const void* def, uint32_t slot, uint32_t countOffset) {
    list->Clear();
    const uint32_t count = ProgressContentCount(def, countOffset);
    for (uint32_t i = 0; i < count; ++i) {
        const void* entry = ProgressContentElement(def, slot, i, WS::TEAM_ENTRY_BYTES);
        const void* record = entry ? WvwSlotRecord(entry, WS::TEAM_ENTRY_RECORD) : nullptr;
        if (!DATA_CHECK_OK(record, "wvwDef: team entry %u without its record", i))
            continue;
        const TeamEntry team = {CharClient::ProgressContentId(record), ProgressContentU32(entry, WS::TEAM_ENTRY_TEAM),
                                record};
        // An insertion sort that keeps ids rising and unique, which FindTeam's binary search
        // relies on. Of two entries with the same id the first one stays: ids 30, 10, 30, 20 end
        // as 10, 20, 30, and the third entry is dropped.
        unsigned at = 0;
        while (at < list->Count() && (*list)[at].id < team.id)
            ++at;
        if (at < list->Count() && (*list)[at].id == team.id)
            continue;
        list->InsertAt(at) = team;
    }
}

// Without a connection the record is dropped: nothing is queued and the caller is not told.
void WvwSendRecord(uint32_t bytes, const void* record) {
    if (MsgConn* conn = NetVaraClientGetVaraConn())
        MsgConnSend(conn, bytes, record);
}

void WvwChatLine(const char16_t* text) { WldChatAddLiteral(WLD_CHAT_CHANNEL_SYSTEM, 0, text); }

}  // namespace

// The table is emptied first, so a type that the content gives no record for reads as null and not
// as a record of an earlier load. If two records carry the same type, the later one wins.
void CContentObjectives::Initialize() {
    Reset();
    const void* def = WvwDef();
    const uint32_t count = ProgressContentCount(def, WS::DEF_TYPE_COUNT);
    for (uint32_t i = 0; i < count; ++i) {
        const void* record = ProgressContentElement(def, WS::DEF_TYPES, i, WS::TYPE_RECORD_BYTES);
        // A missing record takes the first value past the table, so the range check below rejects
        // it together with types that are too large.
        const uint32_t type = record ? ProgressContentU32(record, WS::TYPE_RECORD_TYPE) : WS::OBJECTIVE_TYPES;
        if (DATA_CHECK_OK(type < WS::OBJECTIVE_TYPES, "wvwDef: objective type %u", type))
            m_types[type] = record;
    }
}

void CContentObjectives::Reset() {
    for (const void*& type : m_types)
        type = nullptr;
}

// Succeeds only when both the definition and a type record are found; on false, out is left
// untouched.
bool CContentObjectives::FindObjective(uint32_t objectiveId, ObjectiveInfo* out) const {
    const void* def = WvwConstFindObjectiveDef(objectiveId);
    if (!def)
        return false;
    const void* record = GetTypeInfo(def);
    if (!record)
        return false;
    *out = {ProgressContentU32(def, WS::OBJECTIVE_TYPE), ProgressContentU32(record, WS::TYPE_RECORD_POINTS_PER_TICK)};
    return true;
}

const void* CContentObjectives::GetTypeInfo(const void* objectiveDef) const {
    if (!objectiveDef)
        return nullptr;
    // A record named by the objective itself goes before the shared one of its type. The fallback
    // goes through GetTypeRecord, which turns a type of 11 or more into null.
    const uint32_t own = ProgressContentU32(objectiveDef, WS::OBJECTIVE_TYPE_RECORD);
    return own ? ContentArenaRange(own, WS::TYPE_RECORD_BYTES)
               : GetTypeRecord(ProgressContentU32(objectiveDef, WS::OBJECTIVE_TYPE));
}

// Counts placements, not objectives: one worth 5 points that is placed on two battle maps and one
// other map adds 10. The whole content is walked on each call, and nothing is kept between calls.
uint32_t CContentObjectives::GetTotalPoints() const {
    const Content::CContext* content = ContentContext();
    uint32_t total = 0;
    uint32_t cursor = 0;
    while (const void* def = content ? content->GetNext(WvwSchema::CONTENT_TYPE_OBJECTIVE, &cursor) : nullptr) {
        ObjectiveInfo info{};
        if (!FindObjective(CharClient::ProgressContentId(def), &info))
            continue;
        const uint32_t placements = ProgressContentCount(def, WS::OBJECTIVE_PLACEMENT_COUNT);
        for (uint32_t i = 0; i < placements; ++i) {
            const void* placement = ProgressContentElement(def, WS::OBJECTIVE_PLACEMENTS, i, WS::PLACEMENT_BYTES);
            const void* map = placement ? WvwSlotRecord(placement, WS::PLACEMENT_MAP) : nullptr;
            if (map && WvwConstIsBattleMap(WvwConstGetMapIndexFromMapDef(map)))
                total += info.pointsPerTick;
        }
    }
    return total;
}

// The manager is given the address of this context and of its member m_objectives, so the context
// has to stay where it was built. m_objectives is declared before the manager and is therefore
// destroyed after it; keep that order.
CContext::CContext() {
    m_objectiveMgr.SetNotify(this);
    m_objectiveMgr.SetLookup(&m_objectives);
    ResetFields();
}

CContext::~CContext() {
    // The battle context was handed these world pointers in Initialize, so they are taken out
    // before the worlds are destroyed below. The removal reads each world's guid and needs the
    // world alive.
    if (BigBattle::CContext* battles = BigBattleContextGet())
        for (unsigned i = 0; i < m_legacyWorlds.Count(); ++i)
            battles->RemoveWorld(m_legacyWorlds[i]->GetWorldGuid());
    if (m_charNotify)
        if (CharClient::CContext* characters = CharClientContext())
            characters->RemoveNotify(this);
    DestroyLegacyBigbWorlds(&m_legacyWorlds);
}

// Clears the client's team and the per-team and per-map values. The four countdowns, the two hub
// values, the rank table and the match table are not touched, so they outlive a Reset.
void CContext::ResetFields() {
    m_clientTeam = 0;
    for (uint32_t t = 0; t < WVW_TEAM_IDS; ++t) {
        m_teamValues[t] = 0;
        m_teamWorlds[t] = Guid{};
    }
    for (uint32_t& value : m_mapValues)
        value = 0;
}

void CContext::OnCharacterDied(CharClient::CCharacter* character) {
    const CharClient::CContext* characters = CharClientContext();
    // Another character's death changes nothing. The controlled one's starts countdown C at 299000
    // ms, which is 4 minutes 59 seconds, and a further death starts it again from the full value.
    if (character && characters && character == characters->GetControlledCharacter())
        m_countdownC = COUNTDOWN_C_MS;
}

void CContext::Advance(uint32_t elapsedMs) {
    // The countdowns stop at 0. With 100 left and 250 elapsed, a plain unsigned subtraction would
    // wrap to a huge value.
    for (uint32_t* countdown : {&m_countdownA, &m_countdownB, &m_countdownC, &m_countdownD})
        *countdown = *countdown > elapsedMs ? *countdown - elapsedMs : 0;
    m_objectiveMgr.Update();
}

void CContext::Initialize() {
    // The flag keeps a repeated Initialize from registering twice. If the character context is not
    // there yet, the flag stays false and the next Initialize tries again.
    if (!m_charNotify)
        if (CharClient::CContext* characters = CharClientContext()) {
            characters->AddNotify(this);
            m_charNotify = true;
        }
    m_objectives.Initialize();
    m_objectiveMgr.Initialize();
    for (uint32_t t = WVW_TEAM_FIRST; t <= WVW_TEAM_LAST; ++t)
        m_teamWorlds[t] = Guid{};
    const void* def = WvwDef();
    WvwBuildTeams(&m_poiTeams, def, WS::DEF_POI_TEAMS, WS::DEF_POI_TEAM_COUNT);
    WvwBuildTeams(&m_sectorTeams, def, WS::DEF_SECTOR_TEAMS, WS::DEF_SECTOR_TEAM_COUNT);
    WvwBuildTeams(&m_mapTeams, def, WS::DEF_MAP_TEAMS, WS::DEF_MAP_TEAM_COUNT);
    // On a repeated call the list still holds the worlds of the last one. They leave the battle
    // context before the list is passed on to be built anew, and the new worlds are added only
    // afterwards.
    BigBattle::CContext* battles = BigBattleContextGet();
    if (battles)
        for (unsigned i = 0; i < m_legacyWorlds.Count(); ++i)
            battles->RemoveWorld(m_legacyWorlds[i]->GetWorldGuid());
    CreateLegacyBigbWorlds(&m_legacyWorlds);
    if (battles)
        for (unsigned i = 0; i < m_legacyWorlds.Count(); ++i)
            battles->AddWorld(m_legacyWorlds[i]);
    m_initialized = 1;
}

void CContext::Reset() {
    m_objectiveMgr.Reset();
    // First out of the battle context, then destroyed: the guid that finds a world there is read
    // from the world itself.
    if (BigBattle::CContext* battles = BigBattleContextGet())
        for (unsigned i = 0; i < m_legacyWorlds.Count(); ++i)
            battles->RemoveWorld(m_legacyWorlds[i]->GetWorldGuid());
    DestroyLegacyBigbWorlds(&m_legacyWorlds);
    ResetFields();
    // From here until the next Initialize GetDisplayName answers with the unknown-world text,
    // whatever the map.
    m_initialized = 0;
    // The character context hears from the context only while a map is on.
    if (m_charNotify)
        if (CharClient::CContext* characters = CharClientContext())
            characters->RemoveNotify(this);
    m_charNotify = false;
}

void CContext::RequestWithValue(uint32_t value) {
    const MissionClient::CContext* mission = MissionClientContext();
    // With this player flag set the request is silently not sent. Without a mission context there
    // is no flag to read, and it is sent.
    if (mission && (mission->GetPlayerFlags() & MissionClient::CContext::PLAYER_FLAG_5))
        return;
#pragma pack(push, 1)
    // Packed, the record is 6 bytes with the value at offset 2. Default alignment would put two
    // bytes of padding after the id and send 8.
    const struct {
        uint16_t id;
        uint32_t value;
    } record = {WVW_MSG_CLI_VALUE, value};
#pragma pack(pop)
    WvwSendRecord(sizeof record, &record);
}

void CContext::DeclineChoice() {
    // The choice is cleared here at once, without waiting for the server. The request goes out
    // only when the manager reports that it cleared one, so a second decline sends nothing.
    if (!m_objectiveMgr.ClearChoice())
        return;
    const uint16_t record = WVW_MSG_CLI_DECLINE;
    WvwSendRecord(sizeof record, &record);
}

void CContext::AnswerChoice(uint32_t value) {
    // An answer needs a pending choice but, unlike DeclineChoice, does not clear it:
    // GetPendingChoice goes on returning it until the choice is cleared or replaced elsewhere.
    if (!m_objectiveMgr.GetChoice())
        return;
    // A value past 16 bits would be cut on the way: it is not sent.
    ASSERTMSG(value <= 0xFFFF, "value == TTo(0) || (value > TTo(0) && value <= TTo(~TTo(0)))");
    if (value > 0xFFFF)
        return;
#pragma pack(push, 1)
    const struct {
        uint16_t id;
        uint16_t value;
    } record = {WVW_MSG_CLI_ANSWER, static_cast<uint16_t>(value)};
#pragma pack(pop)
    WvwSendRecord(sizeof record, &record);
}

bool CContext::HandleChatCommand(const char16_t* text) {
    // Only the first five characters are compared, and the word for names may stand anywhere after
    // them.
    if (!text || StrCmpI(text, u"teams", 5) != 0)
        return false;
    const bool names = StrStrI(text + 5, u"names") != nullptr;
    char16_t line[160];
    StrPrintf(line, 160, u"Client Team (0:inv, red, blue, green, 4:neut): %u", m_clientTeam);
    WvwChatLine(line);
    const BigBattle::CContext* battles = BigBattleContextGet();
    for (uint32_t t = WVW_TEAM_FIRST; t <= WVW_TEAM_LAST; ++t) {
        // Worlds are looked up only when names were asked for. A world that is not found falls
        // back to its guid as text, so each team gets a line either way.
        const BigBattle::IWorld* world = names && battles ? battles->FindWorld(m_teamWorlds[t]) : nullptr;
        char16_t id[40];
        GuidToStr(m_teamWorlds[t], id, 40);
        StrPrintf(line, 160, u"Team (1:red, blue, 3:green):%u %s", t, world ? world->GetWorldName() : id);
        WvwChatLine(line);
    }
    return true;
}

void CContext::SetTwoValues(uint32_t outsideHub, uint32_t onHub) {
    if (outsideHub == m_valueOutsideHub && onHub == m_valueOnHub)
        return;
    // Listeners receive the old pair and can read the new one from the context, so the fields are
    // set before the notification. An unchanged pair has already returned above and notifies
    // nobody.
    const uint32_t oldOutside = m_valueOutsideHub, oldOn = m_valueOnHub;
    m_valueOutsideHub = outsideHub;
    m_valueOnHub = onHub;
    m_notifier.Notify(&IWvwContextNotify::OnTwoValuesChanged, oldOutside, oldOn);
}

void CContext::ClearChoice() { m_objectiveMgr.ClearChoice(); }

void CContext::ObjectiveEvent(const void* objectiveDef, uint32_t map) {
    m_notifier.Notify(&IWvwContextNotify::OnObjectiveEvent, objectiveDef, map);
}

void CContext::SetObjectivePosition(uint32_t objectiveId, uint32_t map, float x, float y) {
    m_objectiveMgr.SetObjectivePosition(objectiveId, map, x, y);
}

bool CContext::SetOwner(uint32_t team, uint32_t map, uint32_t objectiveId, uint32_t ageSeconds) {
    // The manager's result decides: on false no listener hears of it, and the caller gets the same
    // false.
    if (!m_objectiveMgr.SetOwner(team, map, objectiveId, ageSeconds, TimeGetSecondsSince2001Utc()))
        return false;
    m_notifier.Notify(&IWvwContextNotify::OnOwnershipChanged);
    return true;
}

void CContext::SetTeamValues(const uint32_t values[3]) {
    // Read before the loop overwrites it, because the chat line depends on the step from 0 to
    // another value. 0 to 5 shows it, 5 to 7 and 5 to 0 do not. While the client has no team, both
    // readings are 0 and no line appears.
    const uint32_t old = GetTeamValue(m_clientTeam);
    for (uint32_t t = 0; t < 3; ++t)
        m_teamValues[WVW_TEAM_FIRST + t] = values[t];
    const uint32_t now = GetTeamValue(m_clientTeam);
    if (old == 0 && now != 0) {
        // Without a current map there is no map type to judge: no line.
        const void* mapDef = MissionCliGetMapDef();
        const uint32_t mapType = mapDef ? MissionMapDefGetType(mapDef) : WvwMAP_TYPE_NO_NOTICE;
        if (DATA_CHECK_OK(mapDef, "mapDef") && MapTypeIsWvw(mapType) && mapType != WvwMAP_TYPE_NO_NOTICE)
            WldChatAddCoded(WLD_CHAT_CHANNEL_SYSTEM, WvwCHAT_KIND_NOTICE, TextEncodeStr(WvwTEXT_TEAM_VALUE_ON));
    }
    m_notifier.Notify(&IWvwContextNotify::OnTeamValuesChanged);
}

void CContext::SetTeamValue(uint32_t team, uint32_t value) {
    // This value goes to the objective manager and not into m_teamValues, so GetTeamValue does not
    // show it. The two kinds of value have separate notifications as well.
    m_objectiveMgr.SetTeamValue(team, value);
    m_notifier.Notify(&IWvwContextNotify::OnTeamValueUpdated);
}

void CContext::SetMapValues(const uint32_t values[WVW_MAPS]) {
    for (uint32_t map = 0; map < WVW_MAPS; ++map)
        m_mapValues[map] = values[map];
    m_notifier.Notify(&IWvwContextNotify::OnMapValuesChanged);
}

void CContext::SetScore(uint32_t team, uint32_t score) {
    m_objectiveMgr.SetScore(team, score);
    m_notifier.Notify(&IWvwContextNotify::OnScoresChanged);
}

void CContext::SetScores(uint32_t red, uint32_t blue, uint32_t green) {
    // All three scores are stored before the single notification, so listeners never see a
    // half-updated set, as they would after three calls of the context's own SetScore.
    m_objectiveMgr.SetScore(1, red);
    m_objectiveMgr.SetScore(2, blue);
    m_objectiveMgr.SetScore(3, green);
    m_notifier.Notify(&IWvwContextNotify::OnScoresChanged);
}

void CContext::ShowChatLine(uint32_t index) {
    // Index 0 and indices past the table show nothing. The check must come before the subtraction,
    // which would wrap for 0.
    if (index >= 1 && index <= sizeof WvwINDEX_TEXTS / sizeof *WvwINDEX_TEXTS)
        WldChatAddCoded(WLD_CHAT_CHANNEL_SYSTEM, WvwCHAT_KIND_NOTICE, TextEncodeStr(WvwINDEX_TEXTS[index - 1]));
}

void CContext::OfferChoice(uint32_t id, uint32_t secondValue, unsigned optionCount, const uint16_t* options,
                           unsigned valueCount, const uint8_t* values) {
    // No notification is sent from here; listeners hear of an offer when the manager calls
    // OnMgrChoiceOffered.
    m_objectiveMgr.SetChoice(id, secondValue, optionCount, options, valueCount, values);
}

void CContext::AssignTeams(uint32_t matchKey, uint32_t world1, uint32_t world2, uint32_t world3) {
    // The match is recorded even when the home world has no part in it, because GetMatchWorld and
    // IsEnemyWorld also ask about other matches.
    m_matches.Add(matchKey, world1, world2, world3);
    const uint32_t worlds[3] = {world1, world2, world3};
    const uint32_t home = NetVaraClientAccountGetHomeShardId();
    const Guid homeGuid = WvwConstGetWorldGuid(home);
    Guid link{};
    // The link is the world that the battle context resolves the home world to. Without that
    // context the home world's own guid serves, so the comparison below still works.
    if (const BigBattle::CContext* battles = BigBattleContextGet())
        battles->ResolveWorld(&link, WvwConstMergePlaylistGuid(), homeGuid);
    else
        link = homeGuid;
    // An empty link must not count, since it would equal the guid of any world whose guid is empty
    // too. A home id of 0 is ruled out below for the same reason.
    const bool linkSet = !THashKey<Guid>::Equal(link, Guid{});
    Guid guids[3];
    for (uint32_t i = 0; i < 3; ++i)
        guids[i] = WvwConstGetWorldGuid(worlds[i]);
    uint32_t team = 0;
    // The first world that fits decides, by shard id or by link. With home 2002 and worlds 1001,
    // 2002, 1003 the second fits and the team is 2.
    for (uint32_t i = 0; !team && i < 3; ++i)
        if ((home && home == worlds[i]) || (linkSet && THashKey<Guid>::Equal(link, guids[i])))
            team = WVW_TEAM_FIRST + i;
    // Not the player's match: the team and worlds set by an earlier call stay, and nobody is
    // notified.
    if (!team)
        return;
    for (uint32_t i = 0; i < 3; ++i)
        m_teamWorlds[WVW_TEAM_FIRST + i] = guids[i];
    m_clientTeam = team;
    m_notifier.Notify(&IWvwContextNotify::OnTeamsAssigned);
}

void CContext::RegisterNotify(IWvwContextNotify* notify) {
    // A listener is kept at most once, so registering it twice does not double its events, and one
    // UnregisterNotify is enough to remove it.
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

void CContext::UnregisterNotify(IWvwContextNotify* notify) {
    if (notify && m_notifier.IsRegistered(notify))
        m_notifier.Remove(notify);
}

const void* CContext::GetRankDef(int32_t rank) {
    // The table is built at the first question about ranks. If that fails, the flag stays false
    // and the next call tries again, which is why this getter and GetNextRankThreshold are not
    // const.
    if (!m_rankTableBuilt)
        m_rankTableBuilt = WvwConstBuildRankTable(&m_rankTable);
    return m_rankTableBuilt ? WvwConstGetRankDef(m_rankTable, WvwConstClampRank(rank)) : nullptr;
}

int32_t CContext::GetNextRankThreshold(int32_t rank) {
    if (!m_rankTableBuilt)
        m_rankTableBuilt = WvwConstBuildRankTable(&m_rankTable);
    // The rank is clamped before the lookup, so out-of-range ranks are allowed. Without a table
    // the answer is -1.
    return m_rankTableBuilt ? WvwConstGetNextRankThreshold(m_rankTable, WvwConstClampRank(rank)) : -1;
}

const void* CContext::GetScoreTier(uint32_t team, uint32_t* start, uint32_t* end) const {
    *start = *end = 0;
    const void* def = WvwDef();
    const int64_t pulseSeconds = ContentDurationGetSeconds(ProgressContentU32(def, WS::DEF_PULSE_MS));
    // A pulse of 0 s would divide by zero: no tier.
    if (!DATA_CHECK_OK(def, "wvwDef") || !DATA_CHECK_OK(pulseSeconds > 0, "pulseSeconds > 0"))
        return nullptr;
    const float score = static_cast<float>(GetScore(team));
    // Points per second if the three teams shared all points evenly. With 600 points in total and
    // a pulse of 300 s this is 600 / 900, about 0.667. Tiers of 3600 s and 7200 s then span 0 to
    // 2400 and 2400 to 7200.
    const float rate = static_cast<float>(GetTotalPoints()) / static_cast<float>(pulseSeconds * 3);
    float from = 0;
    const uint32_t count = ProgressContentCount(def, WS::DEF_TIER_COUNT);
    for (uint32_t i = 0; i < count; ++i) {
        const void* tier = ProgressContentElement(def, WS::DEF_TIERS, i, WS::TIER_BYTES);
        if (!tier)
            break;
        const float to =
            from + rate * static_cast<float>(ContentDurationGetSeconds(static_cast<int64_t>(WvwU64(tier, WS::TIER_DURATION_MS))));
        // The start belongs to the tier and the end to the next one. In that example 3000 returns
        // the second tier with 2400 and 7200, exactly 2400 also falls in the second, and 7200 or
        // more lies past the last tier and gives null. Rounding touches only the bounds handed
        // out, not the comparison.
        if (from <= score && score < to) {
            *start = static_cast<uint32_t>(std::lround(from));
            *end = static_cast<uint32_t>(std::lround(to));
            return tier;
        }
        from = to;
    }
    return nullptr;
}

const void* CContext::GetLastCompletedTier() const {
    const void* def = WvwDef();
    const int64_t pulseSeconds = ContentDurationGetSeconds(ProgressContentU32(def, WS::DEF_PULSE_MS));
    // Unlike GetScoreTier, a missing definition or pulse is answered with null without a data
    // check message.
    if (!def || pulseSeconds <= 0)
        return nullptr;
    const float score = static_cast<float>(GetScore(m_clientTeam));
    const float rate = static_cast<float>(GetTotalPoints()) / static_cast<float>(pulseSeconds * 3);
    float from = 0;
    const void* last = nullptr;
    const uint32_t count = ProgressContentCount(def, WS::DEF_TIER_COUNT);
    for (uint32_t i = 0; i < count; ++i) {
        const void* tier = ProgressContentElement(def, WS::DEF_TIERS, i, WS::TIER_BYTES);
        if (!tier)
            break;
        const float to =
            from + rate * static_cast<float>(ContentDurationGetSeconds(static_cast<int64_t>(WvwU64(tier, WS::TIER_DURATION_MS))));
        // A tier is completed once the score reaches its end. With tiers ending at 2400 and 7200,
        // a score of 2399 gives null, 2400 the first tier and 9000 the second, where GetScoreTier
        // has none. The rate and the bounds must be computed as they are there, or the two would
        // disagree.
        if (score < to)
            break;
        last = tier;
        from = to;
    }
    return last;
}

uint32_t CContext::GetMatchWorld(uint32_t team, uint32_t world) const {
    // The world only picks the match; the answer is the world that plays for the team in it. The
    // records are indexed by team id, so the team is checked before the read. 0 means no such
    // match or not a player team.
    const WvwMatchRecord* record = m_matches.FindWorld(world);
    return record && ConstWvwTeamIsPlayerTeam(team) ? record->worlds[team] : 0;
}

bool CContext::IsEnemyWorld(uint32_t world) const {
    const uint32_t home = NetVaraClientAccountGetHomeShardId();
    if (world == home)
        return false;
    unsigned homeTeam = 0, worldTeam = 0;
    const WvwMatchRecord* homeMatch = m_matches.FindWorld(home, &homeTeam);
    const WvwMatchRecord* worldMatch = m_matches.FindWorld(world, &worldTeam);
    // Worlds on the same team are not enemies, even when they belong to different matches. A world
    // found in no match is not an enemy either.
    if (!homeMatch || !worldMatch || homeTeam == worldTeam)
        return false;
    // Away from the hub only opponents from the same match count. If home is team 1 of one match
    // and the other world team 2 of another, they are enemies on the hub map and nowhere else.
    return homeMatch->matchId == worldMatch->matchId || MissionIsCurrentMapWvwHub();
}

uint32_t CContext::GetCurrentTwoValue() const { return GetTwoValue(MissionIsCurrentMapWvwHub()); }

bool CContext::IsOnWvwMap() const { return MissionCliGetMapDef() && MissionIsCurrentMapWvw(); }

const void* CContext::GetObjectiveClaim(const void* objectiveDef, uint32_t map) const {
    ASSERTMSG(objectiveDef, "objectiveDef");
    ASSERTMSG(map < WVW_MAPS, "wvwMap < WVW_MAPS");
    // The conditions of both asserts are tested again, so a null objective or a map index out of
    // range is not used even if execution goes on after the assert.
    const void* mapDef = objectiveDef && map < WVW_MAPS ? WvwConstGetMapDef(map) : nullptr;
    const uint32_t slot = mapDef ? ProgressContentU32(objectiveDef, WS::OBJECTIVE_CLAIMABLE) : 0;
    const void* claimableDef = slot ? ContentArenaRange(slot, ContentSchema::RECORD_HEADER_BYTES) : nullptr;
    const ClaimableClient::CContext* claimables = ClaimableClientContext();
    // A claim is found by the claimable together with the map, so an objective placed on several
    // maps can have a different one on each.
    return claimables ? claimables->Find(claimableDef, mapDef) : nullptr;
}

uint32_t CContext::GetSecondsSinceCapture(uint32_t objectiveId, uint32_t map) const {
    // The clock must be the one that SetOwner passes to the manager, or the ages would be off.
    return m_objectiveMgr.GetSecondsSinceCapture(objectiveId, map, TimeGetSecondsSince2001Utc());
}

TextCoded CContext::GetTeamName(uint32_t team) const { return WvwConstGetTeamName(team, MissionIsCurrentMapWvwHub()); }

TextCoded CContext::GetDisplayName(const void* mapDef) const {
    if (!m_initialized || !mapDef)
        return TextEncodeStr(WVW_TEXT_UNKNOWN_WORLD);
    const uint32_t nameText = ProgressContentU32(mapDef, MapLayoutSchema::MAP_DEF_NAME_TEXT);
    const TeamEntry* entry = FindMapTeam(CharClient::ProgressContentId(mapDef));
    // A map that no team entry lists gets its plain name, with no world filled in.
    if (!entry)
        return ContentTextEncode(&nameText);
    const Guid world = GetTeamWorld(entry->team);
    const BigBattle::CContext* worlds = BigBattleContextGet();
    // An empty guid means that no world is assigned to the team yet. It is not looked up, and the
    // name falls back to the unknown-world text.
    const BigBattle::IWorld* known = worlds && !THashKey<Guid>::Equal(world, Guid{}) ? worlds->FindWorld(world) : nullptr;
    const TextCoded worldName = WvwConstWorldNameText(known ? known->GetWorldName() : nullptr, WVW_TEXT_UNKNOWN_WORLD);
    return TextEncodeStrWithParams(nameText, {TextParam::Coded(13, worldName), TextParam::Coded(14, worldName),
                                              TextParam::Coded(15, worldName)});
}

const TeamEntry* CContext::FindTeam(const TArray<TeamEntry>& list, uint32_t id) {
    // Finds the first id that is not below the wanted one, then tests it for equality. For 20 in
    // 10, 20, 30 the range shrinks from 0-3 to 0-1 and ends at index 1. An empty list gives null.
    // The returned pointer leads into the list and holds only until Initialize rebuilds it.
    unsigned lo = 0, hi = list.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (list[mid].id < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < list.Count() && list[lo].id == id ? &list[lo] : nullptr;
}

// The manager knows only its owner; these three pass its events on to the context's own listeners.
void CContext::OnMgrStandingsChanged() { m_notifier.Notify(&IWvwContextNotify::OnStandingsChanged); }
void CContext::OnMgrChoiceWithdrawn() { m_notifier.Notify(&IWvwContextNotify::OnChoiceWithdrawn); }
void CContext::OnMgrChoiceOffered() { m_notifier.Notify(&IWvwContextNotify::OnChoiceOffered); }

}  // namespace WvwClient

namespace {

// A claimable is named after the sector of the first objective that names
// it and is placed in a sector on the claimable's map.
TextCoded WvwClaimableName(const void* claimableDef, const void* mapDef) {
    const Content::CContext* content = ContentContext();
    const SectorClient::CContext* sectors = SectorClientContext();
    if (!content || !sectors || !claimableDef || !mapDef)
        return TextCoded{};
    uint32_t cursor = 0;
    while (const void* def = content->GetNext(WvwSchema::CONTENT_TYPE_OBJECTIVE, &cursor)) {
        const uint32_t slot = CharClient::ProgressContentU32(def, WvwSchema::OBJECTIVE_CLAIMABLE);
        // Claimables are compared by record address, not by id, so the slot is resolved before the
        // comparison.
        if (!slot || ContentArenaRange(slot, ContentSchema::RECORD_HEADER_BYTES) != claimableDef)
            continue;
        // An objective without a sector on this map does not end the search, since a later one may
        // name the same claimable and have one.
        if (const void* sector = WvwConstGetObjectiveSector(def, mapDef))
            return sectors->GetSectorName(sector);
    }
    return TextCoded{};
}

// A sector or point of interest of a team is named with the team's name.
using WvwFindTeam = const WvwClient::TeamEntry* (WvwClient::CContext::*)(uint32_t) const;
TextCoded WvwPlaceTeamName(WvwFindTeam find, uint32_t dataId) {
    const WvwClient::CContext* wvw = WvwClientContext();
    // The member pointer chooses the list, sectors or points of interest, so both name procs share
    // this lookup. A place that no team entry lists gives an empty text.
    const WvwClient::TeamEntry* entry = wvw ? (wvw->*find)(dataId) : nullptr;
    return entry ? wvw->GetTeamName(entry->team) : TextCoded{};
}
TextCoded WvwSectorTeamName(uint32_t sectorDataId) {
    return WvwPlaceTeamName(&WvwClient::CContext::FindSectorTeam, sectorDataId);
}
TextCoded WvwPoiTeamName(uint32_t poiDataId) { return WvwPlaceTeamName(&WvwClient::CContext::FindPoiTeam, poiDataId); }

// The objectives' WvW kinds find their records where the WvW context does.
class CWvwObjectiveRecords final : public ObjectiveClient::IObjectiveWvwRecords {
public:
    const void* FindWvwObjectiveDef(uint32_t id) override { return WvwConstFindObjectiveDef(id); }
    const void* FindUpgradeLineDef(uint32_t id) override { return WvwConstFindUpgradeLine(id); }
};
// Its address is handed over at startup, so it has static storage and outlives the call.
CWvwObjectiveRecords s_objectiveRecords;

}  // namespace

// The map layout names WvW maps, the sector and point-of-interest contexts
// their teams' places, and the claimables their sectors, through the
// context.
void WvwCliContextStartup() {
    // The procs registered here fetch the context anew at each call and keep no pointer to it, so
    // they can be set before a context exists and go on working when it is replaced.
    ClaimableClient::ClmSetNameProc(WvwClaimableName);
    SectorClient::SectorClientSetWvwObjectiveNameProc(WvwSectorTeamName);
    PointOfInterestClient::PoiClientSetWvwObjectiveNameProc(WvwPoiTeamName);
    ObjectiveClient::ObjSetWvwRecords(&s_objectiveRecords);
    CWvwContextSlot::Register();
    MapLayoutClient::MapLayoutCliSetWvwNameProc([](const void* mapDef) {
        const WvwClient::CContext* wvw = WvwClientContext();
        // Without a context the map still gets a text, the same one that GetDisplayName gives
        // before Initialize.
        return wvw ? wvw->GetDisplayName(mapDef) : TextEncodeStr(WvwClient::WVW_TEXT_UNKNOWN_WORLD);
    });
}
