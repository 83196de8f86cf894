#pragma once
// The achievement manager of a player: what the game server says of the
// player's achievements (the tier reached per achievement, the three latest
// tier changes, a done bit per achievement, the reported words, the
// rotation keys with three reset timers and two level values), the numbers
// the achievement panels derive from it and from the player's progress
// records (tiers, counts and points done), and the claim of an
// achievement-point reward (request 26). Listeners: IAchievementMgrNotify.
//
// Achievement layout (content type 0): the common header, its kind (1: an
// item set), the tier record slot of the shared rules, then its progress
// definition, the counted tier array (12-byte tiers: progress threshold,
// count, points), the repeat definition, the maximum count and points (0:
// no cap), the prerequisite achievement, the flag word and the linked
// record (its id keys the achievement's detail lookup). A reward list
// (content type 3) holds its rewards as a list of record slots and the
// points that unlock them.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/BitArray.h"
#include "Services/TagList/TagList.h"
#include "Vara/Content/ContentSchema.h"

namespace CharAchieveSchema {
constexpr uint32_t KIND = ContentSchema::ACHIEVEMENT_KIND;                // u32
constexpr uint32_t PROGRESS = ContentSchema::ACHIEVEMENT_RECORD_BYTES;    // slot: progress definition
constexpr uint32_t TIERS = PROGRESS + 4;                                  // slot: tiers
constexpr uint32_t TIER_COUNT = TIERS + 4;                                // u32
constexpr uint32_t REPEAT = TIER_COUNT + 4;                               // slot: progress definition
constexpr uint32_t MAX_COUNT = REPEAT + 4;                                // u32, 0: no cap
constexpr uint32_t MAX_POINTS = MAX_COUNT + 4;                            // u32, 0: no cap
constexpr uint32_t PREREQ = MAX_POINTS + 4;                               // slot: achievement
constexpr uint32_t FLAGS = PREREQ + 4;                                    // u32
constexpr uint32_t LINKED = FLAGS + 4;                                    // slot: linked record
constexpr uint32_t ICON = LINKED + 4;                                     // slot: text, the icon's file (0: the category's)
constexpr uint32_t RECORD_BYTES = ICON + 4;
constexpr uint32_t FLAG_UNTOUCHED_CHECK = 0x2;  // bit 1
constexpr uint32_t FLAG_NEXT_CANDIDATE = 0x4;   // bit 2
constexpr uint32_t FLAG_MASTERY = 0x100;        // bit 8: a mastery achievement
constexpr uint32_t TIER_THRESHOLD = 0;
constexpr uint32_t TIER_COUNT_VALUE = 4;
constexpr uint32_t TIER_POINTS = 8;
constexpr uint32_t TIER_BYTES = 12;
constexpr uint32_t CONTENT_TYPE_REWARD_LIST = 3;
// The achievement points a reward list (a reward tier) asks for, after its
// counted slots; its rewards are progress definitions that the player holds
// once unlocked. What the tier grants follows: its headline item, its icon,
// the unlockable items (reward i is the progress record the account holds
// once item i is granted), its title, its account bonuses (8-byte entries:
// kind, then a float value) and three amounts (the currency of meter type
// 0, the amount of meter type 2, coins; 0 for none).
constexpr uint32_t REWARD_LIST_POINTS = ContentSchema::LIST_COUNT + 4;  // u32
constexpr uint32_t REWARD_LIST_ITEM = REWARD_LIST_POINTS + 4;           // slot: item definition
constexpr uint32_t REWARD_LIST_ICON = REWARD_LIST_ITEM + 4;             // slot: text, the icon's file (0: none)
constexpr uint32_t REWARD_LIST_ITEMS = REWARD_LIST_ICON + 4;            // slot: item definition slots
constexpr uint32_t REWARD_LIST_ITEM_COUNT = REWARD_LIST_ITEMS + 4;      // u32
constexpr uint32_t REWARD_LIST_TITLE = REWARD_LIST_ITEM_COUNT + 4;      // slot: title record
constexpr uint32_t REWARD_LIST_BONUSES = REWARD_LIST_TITLE + 4;         // slot: bonus entries
constexpr uint32_t REWARD_LIST_BONUS_COUNT = REWARD_LIST_BONUSES + 4;   // u32
constexpr uint32_t REWARD_LIST_METER0 = REWARD_LIST_BONUS_COUNT + 4;    // u32
constexpr uint32_t REWARD_LIST_METER2 = REWARD_LIST_METER0 + 4;         // u32
constexpr uint32_t REWARD_LIST_COINS = REWARD_LIST_METER2 + 4;          // u32
constexpr uint32_t REWARD_LIST_BYTES = REWARD_LIST_COINS + 4;
constexpr uint32_t REWARD_BONUS_KIND = 0;   // u32
constexpr uint32_t REWARD_BONUS_VALUE = 4;  // f32
constexpr uint32_t REWARD_BONUS_BYTES = 8;
// A rotation entry: the achievement's slot, then its level window and the
// kinds of play it is offered for (bit 0 the open world, 1 PvP, 2 WvW, 3
// the rotation's extra group; 0: every kind).
constexpr uint32_t ENTRY_ACHIEVEMENT = 0;
constexpr uint32_t ENTRY_LEVEL_MIN = 4;
constexpr uint32_t ENTRY_LEVEL_MAX = 8;
constexpr uint32_t ENTRY_ACCESS = 12;
constexpr uint32_t ENTRY_BYTES = 16;
// An achievement category (content type 1): its flag word (bit 1 asks
// whether its achievements were touched, bit 2 keeps it out of its group's
// list), its group (a record whose flag word follows the header: bit 0 keeps
// the group's categories out of the lists, bit 1 as the category's), its
// kind (0 plain: counted achievement slots; 1 rotating: the rotation
// definition of CAchievementRotation, whose sets and special-event sets hold
// the entries), the order key of the account summary, its category type and
// the slot of its permanent part (permanent categories), and for a
// rotating category the achievement that rewards its rotation.
constexpr uint32_t CONTENT_TYPE_CATEGORY = 1;
constexpr uint32_t CATEGORY_FLAGS = ContentSchema::RECORD_HEADER_BYTES;  // u32
constexpr uint32_t CATEGORY_GROUP = CATEGORY_FLAGS + 4;                  // slot: group
constexpr uint32_t CATEGORY_KIND = CATEGORY_GROUP + 4;                   // u32
constexpr uint32_t CATEGORY_ACHIEVEMENTS = CATEGORY_KIND + 4;            // slot: achievement slots
constexpr uint32_t CATEGORY_ACHIEVEMENT_COUNT = CATEGORY_ACHIEVEMENTS + 4;  // u32
constexpr uint32_t CATEGORY_ROTATION = CATEGORY_ACHIEVEMENT_COUNT + 4;   // slot: rotation definition
constexpr uint32_t CATEGORY_ORDER = CATEGORY_ROTATION + 4;               // u32
constexpr uint32_t CATEGORY_TYPE = CATEGORY_ORDER + 4;                   // u32
constexpr uint32_t CATEGORY_PERMANENT = CATEGORY_TYPE + 4;               // slot: permanent part
constexpr uint32_t CATEGORY_REWARD = CATEGORY_PERMANENT + 4;             // slot: a rotating category's reward achievement
constexpr uint32_t CATEGORY_ICON = CATEGORY_REWARD + 4;                  // slot: text, the icon's file (0: none)
constexpr uint32_t CATEGORY_BYTES = CATEGORY_ICON + 4;
// The daily achievement category: a rotating category whose days each name
// the meta achievement the day's achievements count towards.
constexpr char16_t DAILY_CATEGORY_GUID[] = u"20508E27-B20A-40FF-9FE0-422B49813595";
constexpr uint32_t CATEGORY_KIND_PLAIN = 0;
constexpr uint32_t CATEGORY_KIND_ROTATING = 1;
constexpr uint32_t CATEGORY_TYPE_PERMANENT = 1;
constexpr uint32_t CATEGORY_FLAG_UNTOUCHED_CHECK = 0x2;  // bit 1
constexpr uint32_t CATEGORY_FLAG_UNLISTED = 0x4;         // bit 2
constexpr uint32_t GROUP_FLAGS = ContentSchema::RECORD_HEADER_BYTES;     // u32
constexpr uint32_t GROUP_BYTES = GROUP_FLAGS + 4;
constexpr uint32_t GROUP_FLAG_UNLISTED = 0x1;            // bit 0
constexpr uint32_t GROUP_FLAG_UNTOUCHED_CHECK = 0x2;     // bit 1
}  // namespace CharAchieveSchema

class CAchievementRotation;

namespace CharClient {

class CPlayer;
class CProgressMgr;

// The rewards of a reward list (a reward tier) the account holds: bit i for
// reward i (i < 32) whose progress record has the account's lifetime set.
uint32_t AchievementRewardHeldBits(const CProgressMgr& progress, const void* list);

constexpr unsigned ACHIEVEMENT_RECENT_MAX = 3;
constexpr unsigned ACHIEVEMENT_RESETS = 3;

class IAchievementMgrNotify {
public:
    virtual void OnAchievementEvent(uint32_t id) { (void)id; }
    virtual void OnDoneBitSet(uint32_t id) { (void)id; }
    virtual void OnTierChanged(uint32_t id, uint32_t extra) { (void)id, (void)extra; }
    virtual void OnReportedWordsChanged(uint32_t a, uint32_t b, uint32_t c) { (void)a, (void)b, (void)c; }
    virtual void OnCurrentRecordChanged(uint32_t id) { (void)id; }
    virtual void OnRotationChanged() {}
    virtual void OnServerWordChanged() {}
    // A reward tier of achievement points was claimed: the points it asks for.
    virtual void OnPointsRewardClaimed(uint32_t key) { (void)key; }

protected:
    ~IAchievementMgrNotify() = default;
};

// What GetCategoryProgress reports of a category.
struct AchievementCategoryProgress {
    uint32_t tierTotal;
    uint32_t tiersDone;
    uint32_t countDone;
    uint32_t achievementsDone;
    const void* next;
};

struct AchievementStats {
    uint32_t m_tierTotal;
    uint32_t tiersDone;
    uint32_t countDone;
    uint32_t pointsDone;
    uint32_t nonVipPointsDone;
    uint32_t done;
    uint32_t currentProgress;
    uint32_t countTotal;
    uint32_t pointsTotal;
    uint32_t repeatCount;
};

class CAchievementMgr {
public:
    explicit CAchievementMgr(CPlayer* player) : m_player(player) {}
    ~CAchievementMgr();
    CAchievementMgr(const CAchievementMgr&) = delete;
    CAchievementMgr& operator=(const CAchievementMgr&) = delete;

    uint32_t GetReportedTotal() const { return m_reported[0] + m_reported[1] + m_reported[2]; }
    uint32_t GetReportedWord2() const { return m_reported[1]; }
    uint32_t GetReportedWord3() const { return m_reported[2]; }
    uint32_t GetServerWord() const { return m_serverWord; }
    // The key (required points) of the achievement-point reward tier the
    // player claimed last; 0 before any claim.
    uint32_t GetClaimedPointsKey() const { return m_claimedPointsKey; }
    void RecordClaimedPointsKey(uint32_t key);
    uint32_t GetProgressTotal(const void* achievement) const;
    void GetStats(const void* achievement, AchievementStats* out) const;
    uint32_t GetCurrentProgress(const void* achievement) const;
    // Ms until each reset; 0 once passed.
    uint64_t GetFirstResetRemaining() const { return ResetRemaining(0); }
    uint64_t GetSecondResetRemaining() const { return ResetRemaining(1); }
    uint64_t GetThirdResetRemaining() const { return ResetRemaining(2); }
    const void* GetRecentAchievement(unsigned index) const;
    unsigned GetRecentCount() const { return m_recentCount; }
    uint32_t GetRecentTier(unsigned index) const;
    const void* GetCurrentRecord() const { return m_currentRecord; }
    bool IsDone(const void* achievement) const;
    bool IsLocked(const void* achievement) const;
    bool IsComplete(const void* achievement) const;
    // The stored tier + 1; false when the server reported none.
    bool GetTier(const void* achievement, uint32_t* tier) const;
    bool GetTierById(uint32_t id, uint32_t* tier) const;
    bool HasTier(const void* achievement) const;
    uint32_t GetFirstRotationKey() const { return m_rotationKeys[0]; }
    uint32_t GetSecondRotationKey() const { return m_rotationKeys[1]; }
    // The level value of a rotation kind (0: the first, 1: the second, else 0).
    uint32_t GetLevelValue(uint32_t kind) const { return kind < 2 ? m_levels[kind] : 0; }
    // The level value of the kind lies outside the entry's window.
    bool IsOutsideLevelWindow(const void* entry, uint32_t rotationKind) const;
    // Kinds 0 and 1: the rotation object picks the sets with the first or
    // second rotation key and answers the standard set's index; kind k from
    // 2: k - 1 without asking.
    uint32_t GetRotationIndex(const void* rotation, CAchievementRotation* rotationObject) const;
    // The rotation's current entries of a rotating category; false when it
    // has none.
    bool RotationOf(const void* category, CAchievementRotation* rotation) const;

    // ---- Over the character context's achievement lookups ----
    // The category that lists the achievement; with fallback, the first
    // category of the content when none does.
    const void* FindCategoryOf(const void* achievement, bool fallback) const;
    const void* FindAchievementForProgress(const void* progressDef) const;
    const void* FindAchievementForLinkedRecord(const void* record) const;
    // The group of the category with the id; null for 0, for ids from
    // 0xFFFFFFFD and for a category without one.
    const void* GetCategoryGroup(uint32_t categoryId) const;
    void GetCategoryProgress(const void* category, AchievementCategoryProgress* out) const;
    bool IsCategoryComplete(const void* category) const;
    uint32_t GetCategoryTierValue(const void* achievement, uint32_t* count) const;
    const void* GetCategoryTierRecord(const void* achievement) const;
    // True unless the achievement or its category asks whether it was
    // touched and a tier of it is done (category null: its own).
    bool IsUntouched(const void* achievement, const void* category) const;
    bool IsReachable(uint32_t id) const;
    // The controlled player's unlock manager has a permanent unlock for the
    // achievement that is not unlocked.
    bool IsBlocked(const void* achievement) const;
    // In a rotating category of rotation kind 0 (its tiers give the
    // content's global points).
    bool UsesGlobalPoints(const void* achievement) const;
    // Item-set achievements of an item (by its content type and the record
    // a bit names): filter bit pairs 0/1 complete or not, 2/3 blocked or
    // not, 4/5 the item collected or not; the cursor moves past rejected
    // ones and stays on the one returned.
    const void* FindNextItemSetAchievement(uint32_t contentType, const void* value, uint32_t filter,
                                           unsigned* cursor) const;
    bool IsItemInItemSet(const void* achievement, const void* value) const;
    bool HasItemSetAchievement(const void* record, uint32_t filter) const;

    // False (nothing stored) for an id at or beyond 2^22.
    bool SetDoneBit(uint32_t id);
    void ClearTiers() { m_tiers.Entries().Clear(); }
    void SetCurrentRecord(const void* record);
    // Sends the claim of the reward (request 26) from the first reward list
    // that holds it; false when none does or its place does not fit a byte.
    bool ClaimAccountReward(const void* reward);
    void AddNotify(IAchievementMgrNotify* notify);
    void RemoveNotify(IAchievementMgrNotify* notify);

    // ---- Server updates ----
    void SetTier(uint32_t id, uint32_t tier, uint32_t extra);
    void SetRecent(const uint32_t (&ids)[ACHIEVEMENT_RECENT_MAX], const uint8_t (&tiers)[ACHIEVEMENT_RECENT_MAX],
                   const uint32_t* doneWords, uint32_t wordCount);
    void SetReportedWords(uint32_t a, uint32_t b, uint32_t c);
    void NotifyAchievement(uint32_t id);
    void SetRotation(uint32_t firstKey, uint32_t secondKey, const uint32_t (&seconds)[ACHIEVEMENT_RESETS],
                     uint32_t level1, uint32_t level2);
    void SetServerWord(uint32_t value);

private:
    struct Recent {
        uint32_t id;
        uint8_t tier;
    };

    uint64_t ResetRemaining(unsigned index) const;
    // The points of the global points record; false without one (or with a
    // negative value, logged): the tiers' own points count then.
    bool GlobalPoints(uint32_t* points) const;
    bool IsVipListed(const void* achievement) const;
    void BuildItemSetIndex() const;
    struct ItemSetKey {
        uint32_t contentType;
        uint32_t value;  // content offset of the record the bit names
        const void* achievement;
    };
    mutable bool m_itemSetsBuilt = false;
    mutable TArray<ItemSetKey> m_itemSets{64};
    const void* FindAchievement(uint32_t id) const;

    CPlayer* m_player;
    uint32_t m_reported[3] = {};
    TSortedArray<uint8_t> m_tiers;
    Recent m_recent[ACHIEVEMENT_RECENT_MAX] = {};
    unsigned m_recentCount = 0;
    uint32_t m_rotationKeys[2] = {};
    uint32_t m_timerStart = 0;
    uint64_t m_resetMs[ACHIEVEMENT_RESETS] = {};
    uint32_t m_levels[2] = {};
    uint32_t m_serverWord = 0;
    uint32_t m_claimedPointsKey = 0;
    const void* m_currentRecord = nullptr;
    TBitArray m_doneBits;
    TTagList<IAchievementMgrNotify> m_notify;
};

}  // namespace CharClient
