// Guild missions.
#include "Vara/Guild/GldMissions.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Guild/GldContent.h"
#include "Vara/Guild/GldFormat.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Guild/GldRequests.h"
#include "Vara/World/Frame/WldContext.h"

namespace GuildClient {

namespace {

// Keeps the guild's missions, one record per mission type, together with slot cooldowns, reward
// stamps, target progress and weekly counts. Stored values arrive as text through
// OnIndexedAppData, are parsed by the readers at the top, put in place and then announced to the
// guild's listeners, so a listener that reads back sees the new state. SetMissionTargets,
// SetTypeTime and SetWeeklyRecord take values that are already decoded. The request methods test
// what they can locally and send a slot number; they change no mission state themselves.
constexpr unsigned FIELDS_MAX = 16 + GUILD_MISSION_TARGETS_MAX;
// The right to stop missions and pick a slot.
constexpr uint32_t PERMISSION_MISSIONS = 20;

// The comma-separated fields of a text (at most max), each cut in place.
unsigned SplitFields(char* text, char** fields, unsigned max) {
    // An empty text gives one empty field, and "a,,b" gives three with the middle one empty. Text
    // past the last allowed field is dropped.
    unsigned count = 0;
    for (char* at = text; count < max;) {
        fields[count++] = at;
        char* comma = std::strchr(at, ',');
        if (!comma)
            break;
        *comma = '\0';
        at = comma + 1;
    }
    return count;
}

uint32_t ReadU32(const char* text) { return StrToUnsigned(text, nullptr, 0); }

}  // namespace

// The three results differ for the caller: empty means there is no mission, while invalid means a
// text was there but could not be used. In both cases out holds a default record.
EMissionParse GldParseMission(const char* text, MissionRecord* out) {
    *out = MissionRecord{};
    if (!text || !*text)
        return MISSION_PARSE_EMPTY;
    if (text[0] != 'v')
        return MISSION_PARSE_INVALID;
    // SplitFields writes terminators into the text, so it works on a copy. The field pointers lead
    // into that copy and it must outlive them.
    TString<char> copy;
    copy = text + 1;
    char* fields[FIELDS_MAX];
    const unsigned count = SplitFields(copy.Data(), fields, FIELDS_MAX);
    const uint32_t version = ReadU32(fields[0]);
    if (version < 4 || version > GUILD_MISSION_VERSION)
        return MISSION_PARSE_INVALID;
    // The fields after the version: type, start, end, key, slot, [extra],
    // [operation], second, target count, targets.
    const bool hasExtra = version >= 6, hasOp = version >= 5;
    // Version 4 gives 7 and version 6 gives 9. With the version itself in front, 8 or 10 fields
    // must be present, which makes the fixed reads below stay within the fields that were split.
    const unsigned head = 6 + (hasExtra ? 1 : 0) + (hasOp ? 1 : 0) + 1;  // through the target count
    if (count < head + 1)
        return MISSION_PARSE_INVALID;
    MissionRecord read;
    unsigned at = 1;
    const uint32_t code = ReadU32(fields[at++]);
    if (!DATA_CHECK_OK(code < GUILD_MISSION_TYPES, "guild mission of type %u", code))
        return MISSION_PARSE_INVALID;
    read.type = code;
    read.start = ReadU32(fields[at++]);
    read.end = ReadU32(fields[at++]);
    read.generationKey = StrToUnsigned64(fields[at++], nullptr, 0);
    read.slot = ReadU32(fields[at++]);
    if (hasExtra)
        read.extra = ReadU32(fields[at++]);
    // An empty id is allowed and leaves the default; a text that is not an id rejects the whole
    // mission.
    if (hasOp && *fields[at] && !GuidFromStr(fields[at], &read.missionOp))
        return MISSION_PARSE_INVALID;
    // The field is passed over even when it was empty, or the next reads would be one field off.
    if (hasOp)
        ++at;
    if (*fields[at] && !GuidFromStr(fields[at], &read.secondId))
        return MISSION_PARSE_INVALID;
    ++at;
    const uint32_t written = ReadU32(fields[at++]);
    // The targets present, however many the record says it has.
    const uint32_t present = count - at;
    // A target count that is too high is reported but does not reject the mission. The loop takes
    // the smaller number: 4 named with 3 given reads 3.
    DATA_CHECK_OK(written <= present, "guild mission of type %u names %u targets, %u given", code, written, present);
    for (uint32_t i = 0; i < written && i < present; ++i)
        read.targets.Add(ReadU32(fields[at + i]));
    *out = static_cast<MissionRecord&&>(read);
    return MISSION_PARSE_OK;
}

// Writes the extra and operation fields every time, in the order GldParseMission reads them from
// version 6 on. A change to the order or the fields must be made in both.
void GldWriteMission(const MissionRecord& record, TString<char>* out) {
    char op[40] = "", second[40] = "";
    GuidToStr(record.missionOp, op, sizeof op);
    GuidToStr(record.secondId, second, sizeof second);
    char text[256];
    StrPrintf(text, sizeof text, "v%u,%u,%u,%u,%llu,%u,%u,%s,%s,%u", GUILD_MISSION_VERSION, record.type, record.start,
              record.end, static_cast<unsigned long long>(record.generationKey), record.slot, record.extra, op, second,
              record.targets.Count());
    *out = text;
    // Targets are appended one at a time, so the fixed buffer has to hold the leading fields
    // alone, however many targets there are.
    for (uint32_t target : record.targets) {
        StrPrintf(text, sizeof text, ",%u", target);
        out->Append(text);
    }
}

// True means the text was a reward record, even if it had no stamp; a missing text, an unknown
// version or a missing comma gives false. out is 0 unless a "v1," stamp was read.
bool GldParseMissionReward(const char* text, uint64_t* out) {
    *out = 0;
    if (!text || !*text)
        return false;
    if (text[0] != 'v')
        return true;  // the older form "first,second": no stamp
    const char* end = nullptr;
    const uint32_t version = StrToUnsigned(text + 1, &end, 0);
    if (version != 1 || !end || *end != ',')
        return false;
    *out = StrToUnsigned64(end + 1, nullptr, 0);
    return true;
}

void GldWriteMissionReward(uint64_t value, TString<char>* out) {
    char text[40];
    StrPrintf(text, sizeof text, "v%u,%llu", 1u, static_cast<unsigned long long>(value));
    *out = text;
}

bool GldParseMissionCooldown(const char* text, uint32_t* out) {
    *out = 0;
    // Unlike the reward reader, this one has no older form: a text without the leading 'v' fails.
    if (!text || text[0] != 'v')
        return false;
    const char* end = nullptr;
    const uint32_t version = StrToUnsigned(text + 1, &end, 0);
    if (version != 1 || !end || *end != ',')
        return false;
    *out = StrToUnsigned(end + 1, nullptr, 0);
    return true;
}

void GldWriteMissionCooldown(uint32_t value, TString<char>* out) {
    char text[32];
    StrPrintf(text, sizeof text, "v%u,%u", 1u, value);
    *out = text;
}

// ---- The manager ----

CMissionMgr::CMissionMgr(CGuild* guild) : m_guild(guild) {
    // -1 stands for no end time, since 0 is a valid second on this clock.
    for (int64_t& end : m_endTimes)
        end = -1;
}

CMissionMgr::~CMissionMgr() {
    // The manager owns its records. The loop goes by reference so that the array's own pointers
    // are cleared.
    for (MissionRecord*& mission : m_missions)
        MemDelete(mission), mission = nullptr;
}

bool CMissionMgr::SlotInRange(uint32_t slot, const char* what) const {
    const IGuildContent* content = GldGetContent();
    const GuildSettings* settings = content ? content->GetSettings() : nullptr;
    // Without content or settings there are 0 slots, so each slot is refused until the settings
    // can be read.
    const uint32_t slots = settings ? settings->missionSlots : 0;
    return DATA_CHECK_OK(slot < slots, "guild %s of slot %u, past the %u mission slots", what, slot, slots);
}

void CMissionMgr::OnIndexedAppData(uint32_t key, uint32_t index, const char* value) {
    switch (key) {
        case Guild::KEY_MISSION:
            if (DATA_CHECK_OK(index < GUILD_MISSION_TYPES, "guild app data mission_%u past the mission types", index))
                OnMission(index, value);
            break;
        case Guild::KEY_MISSION_SLOT_COOLDOWN: {
            if (!SlotInRange(index, "cooldown"))
                break;
            // A value that does not parse leaves 0, so an empty or unreadable text clears the
            // cooldown and is still announced.
            uint32_t cooldown = 0;
            (void)GldParseMissionCooldown(value, &cooldown);
            // The array grows on demand up to the slot, with zeros for the slots passed over. The
            // range test above bounds that growth.
            while (m_cooldowns.Count() <= index)
                m_cooldowns.Add(0);
            m_cooldowns[index] = cooldown;
            m_guild->Notify(&IGuildNotify::OnMissionCooldownSet, index, cooldown);
            break;
        }
        case Guild::KEY_MISSION_REWARD: {
            if (!SlotInRange(index, "reward stamp"))
                break;
            uint64_t stamp = 0;
            (void)GldParseMissionReward(value, &stamp);
            while (m_rewards.Count() <= index)
                m_rewards.Add(0);
            m_rewards[index] = stamp;
            // Listeners get the raw text here and not the parsed stamp, with a null turned into an
            // empty text.
            m_guild->Notify(&IGuildNotify::OnMissionRewardSet, index, value ? value : "");
            break;
        }
        case Guild::KEY_MISSION_PROG: {
            // Type and target share one number: 203 is target 3 of type 2. The dictionary keeps
            // the combined number as its key.
            const uint32_t type = index / 100, target = index % 100;
            if (!DATA_CHECK_OK(type < GUILD_MISSION_TYPES, "guild mission_prog_%u past the mission types", index))
                break;
            // An empty value removes the entry, while a written number stores whether it is
            // nonzero.
            if (value && *value)
                m_progress[index] = StrToUnsigned(value, nullptr, 0) != 0;
            else
                m_progress.Remove(index);
            m_guild->Notify(&IGuildNotify::OnMissionProgressChanged, type, target);
            break;
        }
        default:
            break;
    }
}

void CMissionMgr::OnMission(uint32_t type, const char* value) {
    // Parsing into a local first lets the old record stay untouched until the outcome is known.
    MissionRecord read;
    const EMissionParse parsed = GldParseMission(value, &read);
    if (parsed != MISSION_PARSE_OK) {
        if (parsed == MISSION_PARSE_INVALID)
            LogPrintf(LOG_DEBUG,
                      u"CMissionMgr::OnMissionUpdated - Received deprecated mission version. Mission has been discarded");
        // Both an empty and an invalid text end the mission held for this type. If there was none,
        // nobody is notified.
        if (MissionRecord* old = m_missions[type]) {
            // The slot is copied before the record is deleted, because listeners are told which
            // slot became free.
            const uint32_t slot = old->slot;
            MemDelete(old);
            m_missions[type] = nullptr;
            m_endTimes[type] = -1;
            m_guild->Notify(&IGuildNotify::OnMissionRemoved, type, slot);
        }
        return;
    }
    // A mismatch is logged and the mission still goes in under the index it came with, so a
    // record's own type may differ from its place in the array.
    if (read.type != type)
        LogPrintf(LOG_DEBUG, u"CMissionMgr::OnMissionUpdated - Received mission whose type did not match its element index");
    // An existing record is overwritten in place, so its address stays the same until the mission
    // is removed.
    if (!m_missions[type])
        m_missions[type] = MemNew<MissionRecord>(WldMemCategory());
    *m_missions[type] = static_cast<MissionRecord&&>(read);
    m_endTimes[type] = m_missions[type]->end;
    m_guild->Notify(&IGuildNotify::OnMissionSet, type);
}

void CMissionMgr::SetMissionTargets(const uint8_t* access, unsigned accessCount, uint32_t category, uint32_t second,
                                    uint32_t keyLow, uint32_t keyHigh) {
    m_slotAccess.Assign(access, accessCount);
    m_category = category;
    m_second = second;
    // The high half is widened before the shift, or its bits would be lost: high 1 and low 5 give
    // 4294967301.
    m_generationKey = uint64_t{keyHigh} << 32 | keyLow;
    // The item collection gets the same key before the listeners hear of the change, so both agree
    // by then.
    m_guild->GetItemCollection().SetGenerationKey(keyLow, keyHigh);
    m_guild->Notify(&IGuildNotify::OnMissionTargetsSet, category, second);
}

bool CMissionMgr::SetTypeTime(uint32_t type, uint32_t seconds) {
    DATA_CHECK(type < GUILD_MISSION_TYPES, false, "guild mission time of type %u", type);
    // The seconds count from now and are turned into an absolute time. This replaces the end taken
    // from the mission record until the next record or time arrives.
    m_endTimes[type] = int64_t{TimeGetSecondsSince2001Utc()} + seconds;
    m_guild->Notify(&IGuildNotify::OnMissionTypeTimeSet, type, m_endTimes[type]);
    return true;
}

bool CMissionMgr::SetWeeklyRecord(uint32_t type, uint32_t time, uint32_t count) {
    DATA_CHECK(type < GUILD_MISSION_TYPES, false, "guild mission weekly record of type %u", type);
    m_weekly[type] = {time, count};
    return true;
}

bool CMissionMgr::InSameWeek(uint32_t a, uint32_t b) {
    // 2001-01-01 was a Monday: day d since then is weekday (d + 1) % 7,
    // Sunday being 0, so its week began on day d - (d + 1) % 7.
    const auto weekStart = [](uint32_t seconds) {
        const int64_t day = seconds / 86400;
        // Day 0, a Monday, gives -1, and so does Saturday, day 5; Sunday, day 6, gives 6 and opens
        // a new week. The days are signed because of that -1.
        return day - (day + 1) % 7;
    };
    return weekStart(a) == weekStart(b);
}

uint32_t CMissionMgr::GetWeeklyCount(uint32_t type) const { return GetWeeklyCount(type, TimeGetSecondsSince2001Utc()); }

uint32_t CMissionMgr::GetWeeklyCount(uint32_t type, uint32_t now) const {
    // The type is tested first because it indexes the array. A record from another week counts as
    // 0, so nothing has to reset it when the week turns.
    if (type >= GUILD_MISSION_TYPES || !InSameWeek(m_weekly[type].time, now))
        return 0;
    // A record in the current week counts as one more than its number: a stored 0 gives 1.
    return m_weekly[type].count + 1;
}

const MissionRecord* CMissionMgr::MissionInSlot(uint32_t slot) const {
    // Records are kept by type, so finding a slot means a search. If two missions named the same
    // slot, the lower type would be returned.
    for (const MissionRecord* mission : m_missions)
        if (mission && mission->slot == slot)
            return mission;
    return nullptr;
}

bool CMissionMgr::Send(uint16_t id, uint32_t slot) const {
    GuildRequest request;
    request.id = id;
    request.groupId = m_guild->GetGroupId();
    request.slot = slot;
    return GldSendRequest(request);
}

bool CMissionMgr::StartMission(uint32_t slot) {
    const IGuildContent* content = GldGetContent();
    const GuildSettings* settings = content ? content->GetSettings() : nullptr;
    // Starting asks for no permission here, unlike stopping and selecting. The tests run left to
    // right, so a request leaves only after the slot has passed.
    return settings && slot < settings->missionSlots && Send(GUILD_REQUEST_MISSION_START, slot);
}

bool CMissionMgr::StopMission(uint32_t slot) {
    // The slot is bounded by the access bytes from SetMissionTargets and not by the settings, and
    // it must hold a mission.
    return m_guild->HasPermission(PERMISSION_MISSIONS) && slot < m_slotAccess.Count() && MissionInSlot(slot) &&
           Send(GUILD_REQUEST_MISSION_STOP, slot);
}

bool CMissionMgr::SelectSlot(uint32_t slot) {
    // The range test has to come before the access byte is read. Either bit of 0x6 blocks the
    // slot: a byte of 1 passes, while 2, 4 and 6 are refused.
    return m_guild->HasPermission(PERMISSION_MISSIONS) && slot < m_slotAccess.Count() && !(m_slotAccess[slot] & 0x6) &&
           Send(GUILD_REQUEST_MISSION_SELECT, slot);
}

bool CMissionMgr::IsTarget(uint32_t type, uint32_t value) const {
    if (const MissionRecord* mission = GetMission(type))
        for (uint32_t target : mission->targets)
            if (target == value)
                return true;
    return false;
}

unsigned CMissionMgr::CountActiveMissions() const {
    unsigned count = 0;
    for (const MissionRecord* mission : m_missions)
        count += mission != nullptr;
    return count;
}

int32_t CMissionMgr::GetMissionSlot(uint32_t type) const {
    const MissionRecord* mission = GetMission(type);
    // -1 tells a missing mission apart from one in slot 0.
    return mission ? static_cast<int32_t>(mission->slot) : -1;
}

// Returns the kept end time, which SetTypeTime may have moved away from the end in the mission's
// record.
int64_t CMissionMgr::GetMissionEndTime(uint32_t type) const { return IsMissionActive(type) ? m_endTimes[type] : -1; }

uint32_t CMissionMgr::GetTargetCount(uint32_t type) const {
    const MissionRecord* mission = GetMission(type);
    return mission ? mission->targets.Count() : 0;
}

uint32_t CMissionMgr::GetTargetValue(uint32_t type, uint32_t index) const {
    const MissionRecord* mission = GetMission(type);
    // 0 is also the answer for a missing mission or an index past the end, so callers that must
    // tell these apart need GetTargetCount first.
    return mission && index < mission->targets.Count() ? mission->targets[index] : 0;
}

bool CMissionMgr::HasProgressFlag(uint32_t type, uint32_t target) const {
    // Builds the same key as the progress data. A target of 100 or more would land on the next
    // type: type 1 with target 100 is type 2 with target 0.
    const bool* flag = m_progress.Get(type * 100 + target);
    return flag && *flag;
}

uint32_t CMissionMgr::GetProgressBits(uint32_t type) const {
    uint32_t bits = 0;
    // Bit i belongs to target i. The stop at 32 keeps the shift within the width of the result, so
    // later targets are left out.
    for (uint32_t i = 0; i < GetTargetCount(type) && i < 32; ++i)
        if (m_progress.Get(type * 100 + i))
            bits |= 1u << i;
    return bits;
}

}  // namespace GuildClient
