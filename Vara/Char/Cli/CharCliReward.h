#pragma once
// A player's rewards as the server reports them: one CReward per reward
// earned and not yet withdrawn (message 410 adds it, 416 withdraws it), of
// one of the reward kinds 0-24, with what the claim grants, its title and
// chest art; and the smaller pieces the reward panels show beside them:
// the dungeon-reward offer and the reward meter that is held, then decays.
//
//   CRewardMgr& rewards = player->GetRewardMgr();
//   if (CReward* reward = rewards.FindReward(id)) rewards.ClaimReward(id);
//
// A claim leaves the reward in place: only the server's 416 removes it.
// Messages that name what is missing (a held id again, a record a kind
// needs, an absent sub-record) are dropped and change nothing.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliOrrowin.h"
#include "Vara/Content/ContentSchema.h"

struct CharMsgSrv410;

namespace CharClient {

class CPlayer;
class CRewardMgr;

// The reward kinds: the server's reward type.
enum CharRewardType : uint32_t {
    CHAR_REWARD_DAILY_ACHIEVEMENTS = 0,
    CHAR_REWARD_MAP_COMPLETION = 1,
    CHAR_REWARD_MONTHLY_ACHIEVEMENTS = 2,
    CHAR_REWARD_TOURNAMENT = 3,
    CHAR_REWARD_RANK_UP = 4,
    CHAR_REWARD_WORLD_COMPLETE = 5,
    CHAR_REWARD_INFINITE_DUNGEON = 6,
    CHAR_REWARD_GUILD_MISSION = 7,
    CHAR_REWARD_GENERIC = 8,
    CHAR_REWARD_ACHIEVEMENT = 9,
    CHAR_REWARD_WVW_RANK_UP = 10,
    CHAR_REWARD_ACHIEVEMENT_POINTS = 11,
    CHAR_REWARD_LEVEL_UP = 12,
    CHAR_REWARD_DEFAULT = 13,
    CHAR_REWARD_TASK_SUB_REGION = 14,
    CHAR_REWARD_TRAIT = 15,
    CHAR_REWARD_PVP_TRACK_TIER = 16,
    CHAR_REWARD_STORY_UNLOCK = 17,
    CHAR_REWARD_LEADERBOARD = 18,
    CHAR_REWARD_PVP_TRACK_TIER_SECOND = 19,
    CHAR_REWARD_GUILD_MISSION_OP = 20,
    CHAR_REWARD_TRAINING_POINT = 21,
    CHAR_REWARD_TRAINING_PACKAGE = 22,
    CHAR_REWARD_REWARD_COORDINATOR = 23,
    CHAR_REWARD_LADDER = 24,
    CHAR_REWARD_TYPES = 25,
};

struct RewardCurrency {
    const void* currencyDef;
    uint32_t amount;
};
struct RewardItem {
    uint32_t count;
    const void* itemDef;
    uint32_t itemId;
};

// A title: the text, a number it shows (when hasNumber), and a record whose
// name it shows or is (named). textId 0 with no record: no title.
struct RewardTitle {
    uint32_t textId;
    uint32_t number;
    bool hasNumber;
    const void* named;
};

// The entry of a reward coordinator (content type 278) a reward points at;
// an entry missing or past the table's end is absent: kind 2, value 11.
struct RewardCoordinatorEntry {
    bool present;
    uint32_t kind;
    int32_t value;
    uint32_t textId;
};

class CReward {
public:
    CReward(uint32_t id, uint32_t type, uint32_t amount) : m_id(id), m_type(type), m_amount(amount) {}

    uint32_t GetId() const { return m_id; }
    uint32_t GetType() const { return m_type; }
    uint32_t GetAmount() const { return m_amount; }
    const TArray<RewardCurrency>& GetCurrencies() const { return m_currencies; }
    const TArray<RewardItem>& GetItems() const { return m_items; }
    const TArray<RewardItem>& GetSelectableItems() const { return m_selectable; }
    // The default kind's own item list.
    const TArray<RewardItem>& GetKindItems() const { return m_kindItems; }
    // The kind's record (map, achievement, definition, trait, storyline,
    // track, training record...) and its second one (the ladder record).
    const void* GetRecord() const { return m_record; }
    const void* GetSecondRecord() const { return m_second; }
    // The kind's small values in message order (map id, month, placing,
    // rank, level, tier, coordinator index, ladder value...).
    uint32_t GetValue(unsigned index) const { return index < 4 ? m_values[index] : 0; }
    bool IsPriority() const;
    RewardTitle GetTitle() const;
    // The reward coordinator kind (23): its entry, the number its tier label
    // shows (1 + the kind-1 entries before it; 0: an entry not of kind 1
    // has no label), the server's value and the entry's index.
    RewardCoordinatorEntry GetCoordinatorEntry() const;
    uint32_t GetCoordinatorTierNumber() const;
    float GetCoordinatorValue() const { return m_float; }
    uint32_t GetCoordinatorIndex() const { return m_values[0]; }
    // The archive file ids of the chest art; 0 for none.
    void GetChestArt(uint32_t* primary, uint32_t* secondary) const;
    // The ladder kind (24): the season's tier that holds the value (the top
    // tier holds every value past it); null without a season or tiers.
    const void* GetLadderTier() const;

private:
    friend class CRewardMgr;

    uint32_t m_id;
    uint32_t m_type;
    uint32_t m_amount;
    TArray<RewardCurrency> m_currencies{32};
    TArray<RewardItem> m_items{9};
    TArray<RewardItem> m_selectable{9};
    TArray<RewardItem> m_kindItems{9};
    const void* m_record = nullptr;
    const void* m_second = nullptr;
    uint32_t m_values[4] = {};
    Guid m_guid = {};
    uint64_t m_wide = 0;
    float m_float = 0.0f;
};

class IRewardMgrNotify {
public:
    virtual void OnOrrowinEntryChanged(const COrrowinEntry* entry) { (void)entry; }
    virtual void OnItemNotice(const void* itemDef, uint8_t count) { (void)itemDef, (void)count; }
    virtual void OnRewardAdded(CReward*) {}
    virtual void OnDungeonRewardsChanged(CRewardMgr*) {}
    virtual void OnPriorityRewardAdded(CReward*) {}
    virtual void OnRewardRaised(CReward*) {}
    virtual void OnRewardClosed(CReward*) {}
    virtual void OnRewardRemoved(CReward*) {}
    virtual void OnRewardMeterChanged(float previous) { (void)previous; }
    // Every listener unregisters here.
    virtual void OnRewardMgrDestroyed(CRewardMgr*) {}

protected:
    ~IRewardMgrNotify() = default;
};

// The content record (type 62) of the meter's decay: the amount it loses
// per period, in milliseconds.
namespace CharRewardSchema {
constexpr uint32_t CONTENT_TYPE_METER = 62;
constexpr uint32_t CONTENT_TYPE_DUNGEON_REWARDS = 13;
constexpr uint32_t CONTENT_TYPE_LEADERBOARD = 197;
constexpr uint32_t CONTENT_TYPE_GUILD_MISSION_OP = 176;
constexpr uint32_t CONTENT_TYPE_COORDINATOR = 278;
constexpr uint32_t CONTENT_TYPE_LADDER = 292;
constexpr uint32_t CONTENT_TYPE_CURRENCY = 12;
constexpr uint32_t CONTENT_TYPE_ACHIEVEMENT_POINTS = 3;
constexpr uint32_t CONTENT_TYPE_MAP = 30;
// A reward coordinator (type 278): its entry table {kind, value, text}.
constexpr uint32_t COORDINATOR_ENTRIES = ContentSchema::RECORD_HEADER_BYTES;  // slot
constexpr uint32_t COORDINATOR_ENTRY_COUNT = COORDINATOR_ENTRIES + 4;           // u32
constexpr uint32_t COORDINATOR_ENTRY_KIND = 0;                                  // u32
constexpr uint32_t COORDINATOR_ENTRY_VALUE = 4;                                 // i32
constexpr uint32_t COORDINATOR_ENTRY_TEXT = 8;                                  // u32 text id
constexpr uint32_t COORDINATOR_ENTRY_BYTES = 12;
constexpr uint32_t COORDINATOR_ENTRY_KIND_TIER = 1;
constexpr uint32_t COORDINATOR_ABSENT_KIND = 2;
constexpr int32_t COORDINATOR_ABSENT_VALUE = 11;
constexpr uint32_t COORDINATOR_TEXT_TIER = 635856;
constexpr uint32_t COORDINATOR_ART_FIRST = 781339, COORDINATOR_ART_SECOND = 781350;
// A reward definition (type 277): its sub-object type and the sub-object of
// that type. The sub-objects of a training point (type 4) and of type 5
// start with the file ids of their chest art, primary then secondary.
constexpr uint32_t REWARD_DEF_SUB_TYPE = 36;    // u32
constexpr uint32_t REWARD_DEF_SUB_OBJECT = 40;  // slot: sub-object
constexpr uint32_t REWARD_DEF_BYTES = 44;
// What a leaderboard's reward tile reads past them: the share of the
// level's coin reward (percent), the guaranteed items (item definition
// slots) and the linked records (achievements among them).
constexpr uint32_t REWARD_DEF_COIN_PERCENT = 44;   // u32
constexpr uint32_t REWARD_DEF_ITEMS = 48;          // slot: item definition slots
constexpr uint32_t REWARD_DEF_ITEM_COUNT = 52;     // u32
constexpr uint32_t REWARD_DEF_LINKED = 56;         // slot: record slots
constexpr uint32_t REWARD_DEF_LINKED_COUNT = 60;   // u32
constexpr uint32_t REWARD_DEF_LISTED_BYTES = 64;
constexpr uint32_t REWARD_ART_PRIMARY = 0;      // u32 file id
constexpr uint32_t REWARD_ART_SECONDARY = 4;    // u32 file id
constexpr uint32_t REWARD_ART_BYTES = 8;
constexpr uint32_t REWARD_DEF_SUB_TYPE_TRAINING_POINT = 4;
// Sub-object type 1 is a bonus list: entries of {record, value}, the record
// an item definition that names the bonus, the value a float (a WvW score
// tier's reward reads the first entry).
constexpr uint32_t REWARD_DEF_SUB_TYPE_BONUS_LIST = 1;
constexpr uint32_t BONUS_LIST_ENTRIES = 0;  // slot: entries
constexpr uint32_t BONUS_LIST_COUNT = 4;    // u32
constexpr uint32_t BONUS_LIST_BYTES = 8;
constexpr uint32_t BONUS_ENTRY_RECORD = 0;  // slot: item definition
constexpr uint32_t BONUS_ENTRY_VALUE = 4;   // f32
constexpr uint32_t BONUS_ENTRY_BYTES = 8;
constexpr uint32_t REWARD_DEF_SUB_TYPE_ART = 5;
// The chest of every kind without art of its own.
constexpr uint32_t CHEST_ART_DEFAULT_PRIMARY = 198385, CHEST_ART_DEFAULT_SECONDARY = 198386;
// The default kind's override byte: 0 none, 1 to 4 a fixed pair.
constexpr uint32_t CHEST_OVERRIDE_MAX = 4;
// A ladder season (type 292): its tiers in order, each spanning a number
// of points, with its name and chest art.
constexpr uint32_t LADDER_TIERS = ContentSchema::RECORD_HEADER_BYTES;  // slot: tier entries
constexpr uint32_t LADDER_TIER_COUNT = LADDER_TIERS + 4;               // u32
constexpr uint32_t LADDER_BYTES = LADDER_TIER_COUNT + 4;
constexpr uint32_t LADDER_TIER_POINTS = 0;     // u32 points the tier spans
constexpr uint32_t LADDER_TIER_NAME = 4;       // u32 text id
constexpr uint32_t LADDER_TIER_ART = 8;        // two u32 file ids, as a reward definition's art
constexpr uint32_t LADDER_TIER_BYTES = 16;
// Started with either parameter flag, the client leaves out level-up
// rewards and default rewards of this sub-object type.
constexpr uint32_t PARAM_FLAGS_WITHOUT_LEVEL_REWARDS[2] = {10, 12};
constexpr uint32_t REWARD_DEF_SUB_TYPE_LEVEL = 3;
// The chat line a claimed trait reward adds when the trait is known already.
constexpr uint32_t TEXT_TRAIT_KNOWN = 300450;
constexpr uint32_t CHAT_CHANNEL_TRAIT_KNOWN = 14;
constexpr uint32_t CHAT_DISPLAY_TRAIT_KNOWN = 8;
}  // namespace CharRewardSchema

class CRewardMgr {
public:
    explicit CRewardMgr(CPlayer* player) : m_player(player) {}
    ~CRewardMgr();
    CRewardMgr(const CRewardMgr&) = delete;
    CRewardMgr& operator=(const CRewardMgr&) = delete;

    CPlayer* GetPlayer() const { return m_player; }
    CReward* FindReward(uint32_t rewardId);
    unsigned GetRewardCount() const { return m_rewards.Count(); }
    CReward* FindPriorityReward();
    // Every held reward, in the manager's order.
    template <class F>
    void ForEachReward(F&& visit) {
        for (auto& entry : m_rewards)
            visit(entry.value);
    }
    const void* GetDungeonRewards() const { return m_dungeonRewards; }
    float GetDungeonRewardsValue() const { return m_dungeonValue; }
    float GetRewardMeterValue() const;
    uint32_t GetRewardMeterHoldTime() const;

    // Requests; false (nothing sent) for a reward that is not held. A claim
    // first tells the reward (a trait the player knows says so in chat).
    bool ClaimReward(uint32_t rewardId);
    bool ClaimRewardChoice(uint32_t rewardId, uint32_t choice);
    bool CloseReward(uint32_t rewardId);
    bool RaiseReward(uint32_t rewardId);
    // Clears the offer's record (its value stays) and tells the server.
    bool ChooseDungeonReward(uint32_t choice);

    void RegisterNotify(IRewardMgrNotify* notify);
    void UnregisterNotify(IRewardMgrNotify* notify) { m_notifier.Remove(notify); }
    template <class M, class... A>
    void Notify(M method, A... args) {
        m_notifier.Notify(method, args...);
    }

    // The forge's disclosed recipes and requests (messages 412, 413).
    COrrowinState& GetForge() { return m_forge; }

    // ---- The server's messages: the failed check, null when applied ----
    const char* AddReward(const CharMsgSrv410& message);  // 410
    void SetDungeonRewards(const void* record, float value);  // 411
    void NoticeItem(const void* itemDef, uint8_t count) { Notify(&IRewardMgrNotify::OnItemNotice, itemDef, count); }  // 414
    const char* RemoveReward(uint32_t rewardId);         // 416
    void SetRewardMeter(float value, uint32_t holdMs);   // 417

private:
    static void OnClaim(const CReward& reward, uint32_t choice);
    static bool LeftOut(const CReward& reward);

    CPlayer* m_player;
    TTagList<IRewardMgrNotify> m_notifier;
    TDictionary<uint32_t, CReward*> m_rewards{8};
    const void* m_dungeonRewards = nullptr;
    float m_dungeonValue = 0.0f;
    float m_meterValue = 0.0f;
    uint32_t m_meterHoldUntil = 0;
    COrrowinState m_forge;
};

}  // namespace CharClient
