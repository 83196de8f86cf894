// The account manager: account-wide values, VIP state, timers and bit sets.

#include "Vara/Char/Cli/CharCliAccount.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Msg/MsgDef.h"
#include "Vara/Char/CharVip.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"

namespace CharClient {

namespace {

// Keeps one player's account-wide state on the client: message setters check or clamp the incoming
// values, store them and, for most, notify listeners of the owning player or of the manager
// itself. Time runs on two paths. Advance moves the millisecond clocks without telling anyone,
// while agent timers call OnTimer, which announces that the VIP countdown or the restriction has
// ended. The VIP level is not stored but computed from the points on each call, so a setter must
// read the old level before it writes new points. Skill use goes through the CanUse checks, then
// to a dialog or a server request.
constexpr uint32_t VIP_COUNT_MAX = 255;
// The longest restriction length whose milliseconds fit 32 bits: 71582 * 60000 = 4294920000, while
// 71583 minutes would exceed 4294967295.
constexpr uint64_t RESTRICTION_MINUTES_MAX = 71582;
// One day in milliseconds. A longer restriction is waited out in several timer runs, see OnTimer.
constexpr uint32_t RESTRICTION_TIMER_MAX_MS = 86400000;

// A constant of zero or less gives a cap of 0, and the setters then clamp any points to 0. The
// sign test also keeps a negative value from turning into a huge unsigned cap.
uint32_t VipPointsCap() {
    const int32_t cap = ConstGetExperienceForVipLevel(VIP_MAX_LEVEL);
    return cap > 0 ? static_cast<uint32_t>(cap) : 0;
}

// The comparison comes first because the unsigned subtraction would wrap: 500 less 800 gives 0,
// 800 less 500 gives 300.
uint64_t SubtractFloor(uint64_t value, uint32_t amount) { return value > amount ? value - amount : 0; }

// The chat cooldown's configuration record (an integer of seconds).
constexpr uint32_t CHAT_COOLDOWN_GUID[4] = {0xC526C513, 0x456B6586, 0x3B20B4A9, 0x4C6226BC};
constexpr uint32_t CHAT_COOLDOWN_DEFAULT_S = 60;

// Shared by all account managers. While it is null, UseVipSkill skips the call for skills 1 and 4.
VipSkillDialogOpener s_vipSkillDialogs = nullptr;

// The table of each VIP skill.
constexpr uint32_t VIP_TABLE_GUIDS[VIP_SKILLS][4] = {
    {0x82E26AC0, 0x4981DB74, 0xC57F0F95, 0xF24FC7D3}, {0xF9C63400, 0x43BDD80F, 0x3FFF01BC, 0xF5104FD5},
    {0xF33BBD70, 0x4702D848, 0x0DFDDDBA, 0x4C21BC10}, {0x09753E18, 0x41370650, 0x3B84F1B4, 0x4B0DE936},
    {0xB4595F3C, 0x4818487D, 0x18B84D94, 0xEF6047A6}, {0x4E75F035, 0x43103E8D, 0x2BC32583, 0x4CAA43B7},
};

// The content's chat cooldown in seconds: a negative value reads as 0; a
// record that is missing or holds no integer gives the default.
uint32_t ChatCooldownSeconds() {
    const Content::CContext* content = ContentContext();
    if (!content)
        return CHAT_COOLDOWN_DEFAULT_S;
    Guid guid;
    std::memcpy(&guid, CHAT_COOLDOWN_GUID, sizeof guid);
    const void* record = content->FindByGuid(guid);
    // The type is tested before the value is read, because CONFIG_RECORD_VALUE is an offset into
    // configuration records only.
    if (!record || CharCliContentWord(record, ContentSchema::RECORD_TYPE) != Content::CONTENT_TYPE_CONFIGURATION)
        return CHAT_COOLDOWN_DEFAULT_S;
    const uint8_t* bytes =
        ContentArenaRange(ContentArenaOffsetOf(record) + ContentSchema::CONFIG_RECORD_VALUE, sizeof(ContentValueCell));
    if (!bytes)
        return CHAT_COOLDOWN_DEFAULT_S;
    ContentValueCell cell;
    // The cell is copied out of the arena bytes, so the read does not depend on their alignment.
    std::memcpy(&cell, bytes, sizeof cell);
    if (cell.type != Content::CONTENT_TYPE_INTEGER)
        return CHAT_COOLDOWN_DEFAULT_S;
    const int32_t seconds = ContentValueGetInteger(cell);
    return seconds > 0 ? static_cast<uint32_t>(seconds) : 0;
}

}  // namespace

void CharCliSetVipSkillDialogOpener(VipSkillDialogOpener open) { s_vipSkillDialogs = open; }

// Levels count from 1 and list entries from 0, so level 3 reads entry 2, which is 8 bytes into the
// list. The cooldown and the countdown play no part here.
uint32_t CAccountMgr::GetVipSkillValue(uint32_t skill) const {
    ASSERTMSG(skill < VIP_SKILLS, "skill < VIP_SKILLS");
    const uint32_t level = GetVipLevel();
    const Content::CContext* content = ContentContext();
    // Level 0 must leave here: level - 1 would wrap to the largest unsigned value.
    if (level == 0 || !content)
        return 0;
    Guid guid;
    std::memcpy(&guid, VIP_TABLE_GUIDS[skill], sizeof guid);
    const void* table = content->FindByGuid(guid);
    if (!table || CharCliContentWord(table, ContentSchema::RECORD_TYPE) != CONTENT_TYPE_VIP_TABLE)
        return 0;
    const uint32_t count = CharCliContentWord(table, ContentSchema::LIST_COUNT);
    const uint32_t index = level - 1;
    // The index is checked against the list's own count, so a table with fewer entries than there
    // are levels gives a logged 0 instead of reading past its list.
    DATA_CHECK(index < count, 0, "VIP skill %u: index < m_count (%u of %u)", skill, index, count);
    const uint8_t* entry =
        ContentArenaRange(CharCliContentWord(table, ContentSchema::LIST_SLOT) + index * 4, sizeof(uint32_t));
    DATA_CHECK(entry, 0, "VIP skill %u: table list not in the content", skill);
    uint32_t value;
    std::memcpy(&value, entry, sizeof value);
    return value;
}

CAccountMgr::CAccountMgr(CPlayer* player) : m_player(player) {}

// Listeners must call RemoveNotify from within OnAccountMgrDestroyed. One that stays registered
// trips the assertion, as it would be left with a pointer to a dead manager.
CAccountMgr::~CAccountMgr() {
    m_notifyList.Notify(&IAccountMgrNotify::OnAccountMgrDestroyed, this);
    ASSERTMSG(m_notifyList.IsEmpty(), "m_notifyList.IsEmpty()");
}

// The restriction clock counts up from its start, while the countdown and the skill cooldowns
// count down and stop at 0. Nothing is announced here, even when a value reaches 0.
void CAccountMgr::Advance(uint32_t elapsedMs) {
    if (m_restrictionMs != RESTRICTION_NOT_RUNNING) {
        const uint64_t sum = m_restrictionMs + elapsedMs;
        // The clock stops one below RESTRICTION_NOT_RUNNING, since reaching that value would make
        // a running clock look stopped. The second test catches a sum that wrapped past 64 bits.
        m_restrictionMs = sum >= RESTRICTION_NOT_RUNNING || sum < m_restrictionMs ? RESTRICTION_NOT_RUNNING - 1 : sum;
    }
    m_vipCountdownMs = SubtractFloor(m_vipCountdownMs, elapsedMs);
    for (uint32_t& cooldown : m_vipCooldownMs)
        cooldown = static_cast<uint32_t>(SubtractFloor(cooldown, elapsedMs));
}

bool CAccountMgr::SetStorageTabCount(uint32_t count) {
    DATA_CHECK(count <= CHAR_ACCOUNT_STORAGE_TABS_MAX, false, "account: %u storage tabs", count);
    m_storageTabs = count;
    m_player->Notify(&IPlayerNotify::OnStorageTabCountChanged);
    return true;
}

void CAccountMgr::SetServerValueA(uint32_t value, bool flag) {
    m_serverValueA = value;
    // Only bit 0 changes; the other bits of the byte are kept.
    m_flagByte = static_cast<uint8_t>(flag ? m_flagByte | 1 : m_flagByte & ~1);
}

void CAccountMgr::SetServerValueB(uint32_t value) {
    const uint32_t old = m_serverValueB;
    m_serverValueB = value;
    m_notifyList.Notify(&IAccountMgrNotify::OnServerValueBChanged, this, old);
}

// The value is not kept; the message only serves to make listeners look at the collection again.
void CAccountMgr::SetCollectionValue(uint32_t) { m_player->Notify(&IPlayerNotify::OnCollectionChanged); }

void CAccountMgr::SetAccountTimes(uint32_t time1, uint32_t value1, uint32_t time2, uint32_t value2) {
    // A time of 0 stays 0 instead of being converted to the start of 2001, so getters can still
    // tell that no time was given.
    m_times[0] = time1 ? TimeSecondsSince2001ToFileTime(time1) : 0;
    m_times[1] = time2 ? TimeSecondsSince2001ToFileTime(time2) : 0;
    m_timeValues[0] = value1;
    m_timeValues[1] = value2;
    m_player->Notify(&IPlayerNotify::OnAccountTimesChanged);
}

// The 64-bit value is stored as two words, low one first: 0x100000002 becomes 2 and 1.
// GetTripletPair joins them in the same order, so both must change together. Listeners get the
// three old words.
void CAccountMgr::SetAccountTriplet(uint16_t a, uint64_t b) {
    const uint32_t old[3] = {m_triplet[0], m_triplet[1], m_triplet[2]};
    m_triplet[0] = a;
    m_triplet[1] = static_cast<uint32_t>(b);
    m_triplet[2] = static_cast<uint32_t>(b >> 32);
    m_player->Notify(&IPlayerNotify::OnAccountTripletChanged, old[0], old[1], old[2]);
}

uint32_t CAccountMgr::GetVipLevel() const { return VipLevelFromPoints(m_vipPoints, 0); }

// Expects m_vipPoints to hold the new points already and levelBefore to be the level from before
// that write. The points event is sent even for equal points, the level event only when the level
// differs, up or down.
void CAccountMgr::NotifyVipPoints(uint32_t levelBefore) {
    m_player->Notify(&IPlayerNotify::OnVipPointsChanged);
    if (GetVipLevel() != levelBefore)
        m_player->Notify(&IPlayerNotify::OnVipLevelChanged);
}

void CAccountMgr::StartCountdown(uint32_t seconds) {
    // Read before the overwrite below, so that the started event marks a change from 0 to running
    // and not a mere refresh.
    const bool wasZero = m_vipCountdownMs == 0;
    m_vipCountdownMs = uint64_t{seconds} * 1000;
    // Below the limit the product is at most 86399000 and fits 32 bits. A countdown of a day or
    // more starts no timer here and is only counted down by Advance.
    if (seconds < VIP_COUNTDOWN_TIMER_LIMIT_S)
        m_countdownTimer.Start(seconds * 1000);
    if (wasZero && seconds)
        m_player->Notify(&IPlayerNotify::OnAccountCountdownStarted);
    m_player->Notify(&IPlayerNotify::OnAccountCountdownChanged);
}

void CAccountMgr::SetVipState(uint32_t points, uint32_t seconds) {
    const uint32_t levelBefore = GetVipLevel();
    const uint32_t cap = VipPointsCap();
    // Points above the cap are cut down to it, not refused as an out-of-range tab or slot count
    // is.
    m_vipPoints = points < cap ? points : cap;
    NotifyVipPoints(levelBefore);
    StartCountdown(seconds);
}

bool CAccountMgr::SetAccountSharedSlots(uint32_t count) {
    DATA_CHECK(count <= ACCOUNT_SHARED_SLOTS_MAX, false, "account: %u shared slots", count);
    m_sharedSlots = count;
    m_player->Notify(&IPlayerNotify::OnAccountSharedSlotsChanged);
    return true;
}

// Takes the elapsed clock from the configured length: 60 minutes with 45 elapsed leaves 900000 ms.
// The result is 0 when the clock is not running, when the length has passed, and when the length
// is 0 or above the maximum.
uint64_t CAccountMgr::GetRestrictionRemainingMs() const {
    const uint64_t minutes = m_restrictionLengthMinutes <= RESTRICTION_MINUTES_MAX ? m_restrictionLengthMinutes : 0;
    const uint64_t length = minutes * 60000;
    if (m_restrictionMs == RESTRICTION_NOT_RUNNING || m_restrictionMs >= length)
        return 0;
    return length - m_restrictionMs;
}

// The argument is how many minutes of the restriction have already elapsed, not how many are left.
// The remainder is measured before and after the write to see whether the restriction has just
// ended.
void CAccountMgr::SetRestrictionStart(uint32_t minutes) {
    const uint64_t before = GetRestrictionRemainingMs();
    m_restrictionMs = uint64_t{minutes} * 60000;
    uint64_t after = GetRestrictionRemainingMs();
    // When the new clock ends a running restriction, the remainder goes from nonzero to 0 and the
    // timer is set to 1 ms. OnTimer then finds nothing left and announces the end, so that event
    // has a single source. If nothing was left before or after, no timer starts.
    if ((before == 0) != (after == 0) && after < 2)
        after = 1;
    else if (after == 0)
        return;
    m_restrictionTimer.Start(static_cast<uint32_t>(after < RESTRICTION_TIMER_MAX_MS ? after : RESTRICTION_TIMER_MAX_MS));
}

void CAccountMgr::SetVipPoints(uint32_t points) {
    const uint32_t levelBefore = GetVipLevel();
    const uint32_t cap = VipPointsCap();
    m_vipPoints = points < cap ? points : cap;
    NotifyVipPoints(levelBefore);
}

bool CAccountMgr::OnVipSkillUsed(uint32_t skill) {
    DATA_CHECK(skill < VIP_SKILLS, false, "account: VIP skill %u", skill);
    m_player->Notify(&IPlayerNotify::OnVipSkillUsed, skill);
    return true;
}

void CAccountMgr::SetVipCooldowns(const uint32_t (&seconds)[VIP_SKILLS]) {
    // Values from 4294967 seconds up become UINT32_MAX, because multiplying larger ones by 1000
    // would overflow 32 bits: 4294966 gives 4294966000, but 5000000 would wrap to a far shorter
    // cooldown.
    for (unsigned i = 0; i < VIP_SKILLS; ++i)
        m_vipCooldownMs[i] = seconds[i] < UINT32_MAX / 1000 ? seconds[i] * 1000 : UINT32_MAX;
    m_player->Notify(&IPlayerNotify::OnVipCooldownsChanged);
}

void CAccountMgr::SetVipCountdown(uint32_t seconds) { StartCountdown(seconds); }

bool CAccountMgr::SetVipProgress(uint32_t type, uint32_t count) {
    DATA_CHECK(type < VIP_PROGRESS_COUNT, false, "account: VIP progress type %u", type);
    DATA_CHECK(count <= VIP_COUNT_MAX, false, "account: VIP progress count %u", count);
    m_vipProgress[type] = count;
    m_player->Notify(&IPlayerNotify::OnVipProgressChanged);
    return true;
}

// Applies one step to the counters and the achievement list. From all zeros, two messages of type
// 0 give 0,0,2,2,2; one of type 4 then gives 1,1,2,2,2; one of type 1 then leaves 0,1,0,2,0 and an
// empty list. Types 0 to 3 change the list, type 4 does not.
bool CAccountMgr::OnVipAchievementMessage(uint32_t type, uint32_t achievementId) {
    DATA_CHECK(type < VIP_ACHIEVEMENT_MESSAGE_TYPES, false, "account: VIP achievement message type %u", type);
    // Counters stop at 255, the same limit that SetVipProgress enforces.
    auto raise = [this](unsigned i) {
        if (m_vipProgress[i] < VIP_COUNT_MAX)
            ++m_vipProgress[i];
    };
    switch (type) {
        case 0:
            raise(4), raise(3), raise(2);
            m_vipAchievements.Add(achievementId);
            break;
        case 1:
            m_vipProgress[4] = m_vipProgress[2] = m_vipProgress[0] = 0;
            m_vipAchievements.Clear();
            break;
        case 2:
            m_vipProgress[4] = m_vipProgress[3] = m_vipProgress[1] = 0;
            m_vipAchievements.Clear();
            break;
        case 3:
            m_vipProgress[4] = 0;
            m_vipAchievements.Clear();
            break;
        // Reached by type 4 alone, as the check above refuses anything higher.
        default:
            raise(1), raise(0);
            break;
    }
    m_player->Notify(&IPlayerNotify::OnVipProgressChanged);
    return true;
}

void CAccountMgr::SetCoinsThisWeek(uint32_t coins) {
    // An unchanged value ends here without an event, so listeners can rely on the old value they
    // get being different.
    if (coins == m_coinsThisWeek)
        return;
    const uint32_t old = m_coinsThisWeek;
    m_coinsThisWeek = coins;
    m_player->Notify(&IPlayerNotify::OnAccountValueChanged, old);
}

bool CAccountMgr::SetFirstSetBit(uint32_t id) {
    DATA_CHECK(id < CHAR_ACCOUNT_BIT_ID_LIMIT, false, "account: first-set id %u", id);
    m_firstSet.Set(id);
    return true;
}

bool CAccountMgr::SetFirstSetBits(const uint32_t* ids, unsigned count) {
    bool all = true;
    // The setter stands before the && so that it runs for every id; the other way round, the first
    // refused id would stop all later ones from being set.
    for (unsigned i = 0; i < count; ++i)
        all = SetFirstSetBit(ids[i]) && all;
    return all;
}

// The running timer is itself the cooldown state: GetChatCooldownMs reads it, and OnTimer does
// nothing for its key 0. Long values saturate as in SetVipCooldowns.
void CAccountMgr::StartChatCooldownSeconds(uint32_t seconds) {
    m_chatTimer.Start(seconds < UINT32_MAX / 1000 ? seconds * 1000 : UINT32_MAX);
}

void CAccountMgr::StartChatCooldown() {
    // The chat context, which sends the megaphone line, tells its listeners.
    StartChatCooldownSeconds(ChatCooldownSeconds());
}

bool CAccountMgr::CanUseVipSkillType(uint32_t skill) const {
    ASSERTMSG(skill < VIP_SKILLS, "vipSkillType < VIP_SKILLS");
    return m_vipCooldownMs[skill] == 0 && IsVipCountdownRunning();
}

bool CAccountMgr::CanUseVipSkill(uint32_t skill) const {
    // The map flag that forbids VIP skills belongs to the map context, which
    // is not built: it reads as off.
    if (!CanUseVipSkillType(skill))
        return false;
    // Without an owned character the skill is refused, since neither the downed nor the dead state
    // can be shown.
    if (skill == 5) {
        const CCharacter* character = m_player->GetCharOwned();
        if (!character || !(character->IsDowned() || character->IsDead()))
            return false;
    }
    if (skill == 1 || skill == 4 || skill == 5) {
        const ICharWorldQuery& world = CharWorld();
        if (world.IsCurrentMapNonDefaultMode() || world.IsCurrentMapWvw())
            return false;
    }
    return true;
}

// True means that the use was passed on, not that the server accepted it. The cooldown is not
// touched here; it changes when SetVipCooldowns brings new values.
bool CAccountMgr::UseVipSkill(uint32_t skill) {
    ASSERTMSG(skill < VIP_SKILLS, "skill < VIP_SKILLS");
    if (!CanUseVipSkill(skill))
        return false;
    if (skill == 1 || skill == 4) {
        if (s_vipSkillDialogs)
            s_vipSkillDialogs(skill, 0);
        return true;
    }
    CharRequestUseVipSkill(skill);
    return true;
}

uint32_t CAccountMgr::GetChatCooldownMs() const {
    // The fire time is only used while the timer is queued; an idle timer means no cooldown.
    if (!m_chatTimer.IsQueued())
        return 0;
    const uint32_t left = m_chatTimer.GetFireTime() - AgentWorldGetTime();
    return left;
}

bool CAccountMgr::SetSecondSetBit(uint32_t id) {
    DATA_CHECK(id < CHAR_ACCOUNT_BIT_ID_LIMIT, false, "account: second-set id %u", id);
    m_secondSet.Set(id);
    m_notifyList.Notify(&IAccountMgrNotify::OnSecondSetBitAdded, this, id);
    return true;
}

// Unlike SetSecondSetBit, this sends no OnSecondSetBitAdded for the ids it sets. A refused id is
// logged and skipped, and the loop goes on.
bool CAccountMgr::SetSecondSetBits(const uint32_t* ids, unsigned count) {
    bool all = true;
    for (unsigned i = 0; i < count; ++i) {
        const bool ok = DATA_CHECK_OK(ids[i] < CHAR_ACCOUNT_BIT_ID_LIMIT, "account: second-set id %u", ids[i]);
        if (ok)
            m_secondSet.Set(ids[i]);
        all = all && ok;
    }
    return all;
}

void CAccountMgr::SetCommerceWeeklyLimit(uint32_t limit) {
    if (limit == m_commerceLimit)
        return;
    const uint32_t old = m_commerceLimit;
    m_commerceLimit = limit;
    m_player->Notify(&IPlayerNotify::OnCommerceWeeklyLimitChanged, old);
}

// The value only ever rises: after 5 and then 3 it is still 5.
void CAccountMgr::UpdateHighWater(uint32_t value) {
    if (value > m_highWater)
        m_highWater = value;
}

// Rounds down, so 1500 ms reads as 1 and 999 ms as 0, although CanUseVipSkillType refuses the
// skill until the milliseconds are 0. Don't use this to decide whether a skill is ready.
uint32_t CAccountMgr::GetVipCooldownSeconds(uint32_t skill) const {
    ASSERTMSG(skill < VIP_SKILLS, "skill < VIP_SKILLS");
    return m_vipCooldownMs[skill] / 1000;
}

// The keys are those given to the timers in the class: 1 is the countdown, 2 the restriction.
void CAccountMgr::OnTimer(unsigned key) {
    if (key == 1) {
        // Advance and the timer run separately, so some milliseconds may be left when the timer
        // fires. Clearing them first lets listeners see the countdown as stopped.
        m_vipCountdownMs = 0;
        m_player->Notify(&IPlayerNotify::OnAccountCountdownElapsed);
    } else if (key == 2) {
        const uint64_t remaining = GetRestrictionRemainingMs();
        // Time can remain because one run covers at most a day. With three days left, the timer
        // runs a day at a time, and the end is announced only once the clock has passed the
        // length.
        if (remaining)
            m_restrictionTimer.Start(
                static_cast<uint32_t>(remaining < RESTRICTION_TIMER_MAX_MS ? remaining : RESTRICTION_TIMER_MAX_MS));
        else
            m_player->Notify(&IPlayerNotify::OnRestrictionEnded);
    }
}

void CAccountMgr::SendRequest53(uint32_t value, uint32_t flag) {
    // The flag travels as one byte, so a larger value is dropped without a message; the cast would
    // otherwise cut 256 to 0.
    if (flag > VIP_COUNT_MAX)
        return;
    CharRequestSend(CharMsgCli53{53, value, static_cast<uint8_t>(flag)});
}

void CAccountMgr::SendRequest54() { CharRequestSend(CharMsgCli54{54}); }

void CAccountMgr::SendRequest24(uint32_t value) {
    // The message holds 16 bits, so a value that does not fit is not sent at all.
    if (value > MAX_WORD)
        return;
    CharRequestSend(CharMsgCli24{24, static_cast<uint16_t>(value)});
}

bool CAccountMgr::SendRequest25(const Guid& value) {
    if (!IsVipCountdownRunning())
        return false;
    CharRequestSend(CharMsgCli25{25, CharMsgGuid::From(value)});
    return true;
}

void CAccountMgr::AddNotify(IAccountMgrNotify* notify) {
    ASSERTMSG(notify && !m_notifyList.IsRegistered(notify), "added");
    m_notifyList.Add(notify);
}

void CAccountMgr::RemoveNotify(IAccountMgrNotify* notify) { ASSERTMSG(m_notifyList.Remove(notify), "removed"); }

// Asks for the server's named value on each call and leaves m_commerceLimit, which
// SetCommerceWeeklyLimit stores, as it is. The two can differ.
uint32_t CAccountMgr::GetCommerceWeeklyLimitLive() const {
    return CharCliNamedValue("CommerceMaxLimitedCoinsPerWeek", 0);
}

uint32_t CAccountMgr::GetVipAchievementAt(unsigned index) const {
    ASSERTMSG(index < m_vipAchievements.Count(), "index < count");
    return index < m_vipAchievements.Count() ? m_vipAchievements[index] : 0;
}

// A null definition gives false before its id is read.
bool CAccountMgr::IsAchievementInFirstSet(const void* achievementDef) const {
    return achievementDef && IsIdInFirstSet(ProgressContentId(achievementDef));
}

}  // namespace CharClient
