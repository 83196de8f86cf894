#pragma once
// The account manager of a player: the account-wide state the game server
// sends (storage tabs, shared slots, VIP points, progress, cooldowns and
// countdown, a restriction clock, the weekly coin limit, two achievement bit
// sets and server values). Its setters take values from the account
// messages; values out of range are refused (logged) and leave the state as
// it was. Changes are announced on the owning player's listeners and, for a
// few, on the manager's own.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/BitArray.h"
#include "Services/TagList/TagList.h"
#include "Engine/Agent/AgTimer.h"

namespace CharClient {

class CPlayer;
class CAccountMgr;

class IAccountMgrNotify {
public:
    virtual void OnServerValueBChanged(CAccountMgr*, uint32_t oldValue) { (void)oldValue; }
    virtual void OnSecondSetBitAdded(CAccountMgr*, uint32_t id) { (void)id; }
    virtual void OnAccountMgrReserved(CAccountMgr*) {}
    // The manager goes away: listeners unregister here.
    virtual void OnAccountMgrDestroyed(CAccountMgr*) {}

protected:
    ~IAccountMgrNotify() = default;
};

constexpr unsigned VIP_SKILLS = 6;
constexpr unsigned VIP_PROGRESS_COUNT = 5;
constexpr unsigned VIP_ACHIEVEMENT_MESSAGE_TYPES = 5;
// Account storage tabs of 30 slots; the storage panel adds them up to this.
constexpr uint32_t CHAR_ACCOUNT_STORAGE_TABS_MAX = 14;
// The shared inventory slots an account can have (the inventory's own limit
// of the same value).
constexpr uint32_t ACCOUNT_SHARED_SLOTS_MAX = 20;
// Achievement and unlock ids are 22-bit content ids: the bit sets hold no more.
constexpr uint32_t CHAR_ACCOUNT_BIT_ID_LIMIT = 1u << 22;

// Opens the dialog of VIP skill 1 or 4 (the interface's dialog manager
// installs it; none: nothing opens).
using VipSkillDialogOpener = void (*)(uint32_t skill, uint32_t argument);
void CharCliSetVipSkillDialogOpener(VipSkillDialogOpener open);

// The VIP skills' tables: records of this type holding a list of 32-bit
// values, one per VIP level.
constexpr uint32_t CONTENT_TYPE_VIP_TABLE = 312;

class CAccountMgr {
public:
    explicit CAccountMgr(CPlayer* player);
    ~CAccountMgr();
    CAccountMgr(const CAccountMgr&) = delete;
    CAccountMgr& operator=(const CAccountMgr&) = delete;

    void Advance(uint32_t elapsedMs);

    // ---- Setters of the account messages; false: refused ----
    bool SetStorageTabCount(uint32_t count);
    void SetServerValueA(uint32_t value, bool flag);
    void SetPlainByte(uint8_t value) { m_plainByte = value; }
    void SetPlainValue(uint32_t value) { m_plainValue = value; }
    void SetServerValueB(uint32_t value);
    void SetCollectionValue(uint32_t value);
    void SetAccountTimes(uint32_t time1, uint32_t value1, uint32_t time2, uint32_t value2);
    void SetAccountTriplet(uint16_t a, uint64_t b);
    void SetVipState(uint32_t points, uint32_t seconds);
    bool SetAccountSharedSlots(uint32_t count);
    void SetRestrictionStart(uint32_t minutes);
    void SetVipPoints(uint32_t points);
    bool OnVipSkillUsed(uint32_t skill);
    void SetVipCooldowns(const uint32_t (&seconds)[VIP_SKILLS]);
    void SetVipCountdown(uint32_t seconds);
    bool SetVipProgress(uint32_t type, uint32_t count);
    bool OnVipAchievementMessage(uint32_t type, uint32_t achievementId);
    void SetCoinsThisWeek(uint32_t coins);
    bool SetFirstSetBit(uint32_t id);
    // Ids at or beyond the limit are skipped; false when any was.
    bool SetFirstSetBits(const uint32_t* ids, unsigned count);
    void ClearFirstSet() { m_firstSet.ClearAll(); }
    void StartChatCooldownSeconds(uint32_t seconds);
    // The chat cooldown the content sets (its configuration record; 60
    // seconds without one), after the player spoke.
    void StartChatCooldown();
    bool SetSecondSetBit(uint32_t id);
    bool SetSecondSetBits(const uint32_t* ids, unsigned count);
    void SetCommerceWeeklyLimit(uint32_t limit);
    void UpdateHighWater(uint32_t value);

    // ---- Getters ----
    uint32_t GetStorageTabCount() const { return m_storageTabs; }
    bool CanAddStorageTab() const { return m_storageTabs < CHAR_ACCOUNT_STORAGE_TABS_MAX; }
    uint32_t GetAccountSharedSlots() const { return m_sharedSlots; }
    uint32_t GetServerValueA() const { return m_serverValueA; }
    bool GetServerFlagA() const { return (m_flagByte & 1) != 0; }
    uint32_t GetServerValueB() const { return m_serverValueB; }
    uint32_t GetHighWater() const { return m_highWater; }
    uint32_t GetTripletFirst() const { return m_triplet[0]; }
    uint64_t GetTripletPair() const { return m_triplet[1] | uint64_t{m_triplet[2]} << 32; }
    uint64_t GetTime1() const { return m_times[0]; }
    uint64_t GetTime2() const { return m_times[1]; }
    uint32_t GetTime1Value() const { return m_timeValues[0]; }
    uint32_t GetTime2Value() const { return m_timeValues[1]; }
    uint32_t GetVipPoints() const { return m_vipPoints; }
    bool HasVipPoints() const { return m_vipPoints != 0; }
    uint32_t GetVipLevel() const;
    uint32_t GetVipProgress(uint32_t type) const { return type < VIP_PROGRESS_COUNT ? m_vipProgress[type] : 0; }
    uint32_t GetVipCooldownSeconds(uint32_t skill) const;
    uint64_t GetVipCountdownMs() const { return m_vipCountdownMs; }
    uint32_t GetVipCountdownSeconds() const { return static_cast<uint32_t>(m_vipCountdownMs / 1000); }
    bool IsVipCountdownRunning() const { return m_vipCountdownMs != 0; }
    unsigned GetVipAchievementCount() const { return m_vipAchievements.Count(); }
    bool IsVipAchievementListed(uint32_t achievementId) const {
        for (uint32_t id : m_vipAchievements) {
            if (id == achievementId)
                return true;
        }
        return false;
    }
    uint32_t GetCoinsThisWeek() const { return m_coinsThisWeek; }
    uint32_t GetCommerceWeeklyLimit() const { return m_commerceLimit; }
    // The weekly limit as the server names it now.
    uint32_t GetCommerceWeeklyLimitLive() const;
    // The VIP-listed achievement id at an index (0 past the list).
    uint32_t GetVipAchievementAt(unsigned index) const;
    // The achievement's id in the first set (false beyond it).
    bool IsAchievementInFirstSet(const void* achievementDef) const;
    // A value no message of this model sets: 0.
    uint32_t GetFurtherValue() const { return m_furtherValue; }
    bool IsIdInFirstSet(uint32_t id) const { return m_firstSet.Test(id); }
    bool IsIdInSecondSet(uint32_t id) const { return m_secondSet.Test(id); }
    bool IsVipAccountSlot(uint32_t slotIndex) const { return slotIndex >= 30 && slotIndex < 70; }
    // extended, or the story-template state's bit: up to 20 shared slots, else 19.
    bool CanAddAccountSharedSlot(bool extended) const {
        return m_sharedSlots < (extended ? ACCOUNT_SHARED_SLOTS_MAX : ACCOUNT_SHARED_SLOTS_MAX - 1);
    }
    // VIP skills: usable while the countdown runs and the skill's cooldown
    // is over; skill 5 only while the player's character is downed or dead,
    // skills 1 and 4 (which open a dialog of the interface instead of asking
    // the server) not on maps of another mode or world-versus-world maps.
    bool CanUseVipSkill(uint32_t skill) const;
    // The skill's value at the VIP level: the level's entry of the skill's
    // table; 0 at level 0, without the table or for a level past its list.
    uint32_t GetVipSkillValue(uint32_t skill) const;
    bool CanUseVipSkillType(uint32_t skill) const;
    // False (nothing happens) when the skill may not be used now.
    bool UseVipSkill(uint32_t skill);
    // Requests of the account panels.
    void SendRequest53(uint32_t value, uint32_t flag);
    void SendRequest54();
    void SendRequest24(uint32_t value);
    // Only while the VIP countdown runs; false otherwise.
    bool SendRequest25(const Guid& value);
    // The restriction length (configuration value, minutes) not yet elapsed.
    uint64_t GetRestrictionRemainingMs() const;
    uint64_t GetRestrictionClockMs() const { return m_restrictionMs; }
    uint32_t GetChatCooldownMs() const;
    // The restriction length in minutes; the configuration table sets it.
    void SetRestrictionLengthMinutes(uint32_t minutes) { m_restrictionLengthMinutes = minutes; }

    void AddNotify(IAccountMgrNotify* notify);
    void RemoveNotify(IAccountMgrNotify* notify);

    static constexpr uint64_t RESTRICTION_NOT_RUNNING = ~uint64_t{0};
    static constexpr uint32_t VIP_COUNTDOWN_TIMER_LIMIT_S = 86400;

private:
    class CTimer final : public CAgentTimer {
    public:
        CTimer(CAccountMgr* owner, unsigned key) : m_owner(owner), m_key(key) {}
        ~CTimer() override = default;

    private:
        void Fire() override { m_owner->OnTimer(m_key); }
        CAccountMgr* m_owner;
        unsigned m_key;
    };
    void OnTimer(unsigned key);
    void NotifyVipPoints(uint32_t levelBefore);
    void StartCountdown(uint32_t seconds);

    CPlayer* m_player;
    CTimer m_chatTimer{this, 0};
    CTimer m_countdownTimer{this, 1};
    CTimer m_restrictionTimer{this, 2};
    uint32_t m_storageTabs = 1;
    uint32_t m_serverValueA = 0;
    uint8_t m_flagByte = 0;
    uint8_t m_plainByte = 0;
    uint32_t m_plainValue = 0;
    uint64_t m_restrictionMs = RESTRICTION_NOT_RUNNING;
    uint32_t m_restrictionLengthMinutes = 0;
    uint32_t m_highWater = 0;
    uint32_t m_serverValueB = 0;
    uint32_t m_triplet[3] = {};
    uint32_t m_sharedSlots = 0;
    TArray<uint32_t> m_vipAchievements{64};
    uint32_t m_furtherValue = 0;
    uint32_t m_vipCooldownMs[VIP_SKILLS] = {};
    uint32_t m_vipPoints = 0;
    uint64_t m_vipCountdownMs = 0;
    uint32_t m_vipProgress[VIP_PROGRESS_COUNT] = {};
    uint32_t m_commerceLimit = 0;
    uint32_t m_coinsThisWeek = 0;
    uint64_t m_times[2] = {};
    uint32_t m_timeValues[2] = {};
    TBitArray m_firstSet{64};
    TBitArray m_secondSet{64};
    TTagList<IAccountMgrNotify> m_notifyList;
};

}  // namespace CharClient
