#pragma once
// The reward strip under a leaderboard's table: one tile per reward tier of
// the shown board, three in view at a time, each telling the threshold that
// earns the tier (a percentile, a rank or a value), the reward's item (an
// item, or a reward definition's first guaranteed item, with the coins it
// pays at the character's level), a button that opens the achievement the
// reward belongs to, and whether the local client has earned it (teal tint,
// a mark and an attention burst on the item; else a dark tint).
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace LbClient {
class CLeaderboard;
}

namespace Ui {

enum LbTierChild : uint32_t {
    LB_TIER_CHILD_ACHIEVEMENT = 0,
    LB_TIER_CHILD_ATTENTION = 1,
    LB_TIER_CHILD_EARNED = 2,
    LB_TIER_CHILD_SLOT = 3,
    LB_TIER_CHILD_ITEM = 4,
    LB_TIER_CHILD_ICON = 5,
    LB_TIER_CHILD_HEADER = 6,
    LB_TIER_CHILD_COINS = 7,
    LB_TIER_CHILD_TEXT = 8,
};
constexpr uint32_t LB_REWARDS_CHILD_LIST = 0;
constexpr uint32_t LB_REWARDS_IN_VIEW = 3;
constexpr uint32_t LB_TIER_EARNED_COLOR = 0x4B385A60, LB_TIER_PLAIN_COLOR = 0x4B000000;
constexpr uint32_t LB_TIER_SLOT_ART = 197013;
// The achievement button's art and its look under the pointer.
constexpr uint32_t LB_TIER_ACHIEVEMENT_ART = 197020, LB_TIER_ACHIEVEMENT_HOVER_ART = 197021;
constexpr float LB_TIER_ACHIEVEMENT_SIDE = 24;
constexpr uint32_t LB_TIER_ATTENTION_STYLE = 0x20400;
constexpr int LB_TIER_ATTENTION_DEPTH = -2;
// The coins' meter type (its label is LB_TEXT_COINS).
constexpr uint32_t LB_TIER_COINS_METER = 12;
// The achievement button opens the hero dialog at its achievements tab.
constexpr uint32_t LB_TIER_DIALOG_HERO = 30, LB_TIER_HERO_TAB_ACHIEVEMENTS = 7;
// The reward references a tile shows: an item, a reward definition, or a
// record whose reward slot names one.
constexpr uint32_t LB_REWARD_ITEM = 25, LB_REWARD_DEF = 277, LB_REWARD_HOLDER = 293;
constexpr uint32_t LB_REWARD_HOLDER_REWARD = 36;  // slot: the reward definition of a type-293 record

void LbRewardsProc(const FrameMsgHeader* hdr, void* in, void* out);
void LbRewardTierProc(const FrameMsgHeader* hdr, void* in, void* out);

// Whether the local client has earned the tier of the board: the ladder
// board arrived, the client stands on it, the board's key is set and, for
// a rank tier, the client's rank reaches the threshold.
bool LbTierEarned(const LbClient::CLeaderboard* leaderboard, const uint8_t* board, const uint8_t* tier);
// The reward definition a tier's reward names (types 277 and 293), or null.
const void* LbTierRewardDef(const uint8_t* tier);
// The item a tier's reward gives: the item, or the definition's first
// guaranteed item; null when none.
const void* LbTierItem(const uint8_t* tier);
// The coins a reward definition pays a character of the level: the
// level's reward value times the definition's share (percent); 0 without
// a definition.
uint32_t LbRewardCoins(const void* rewardDef, uint32_t level);
// The achievement a tier's reward belongs to: the first achievement among
// the linked records of a reward definition the tier names itself (not
// through a type-293 record); null when none.
const void* LbTierAchievement(const uint8_t* tier);

class LbRewards final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = LbRewardsProc;
    void SetBoard(LbClient::CLeaderboard* leaderboard, const uint8_t* board);
    // Tiles made by the last SetBoard.
    uint32_t TileCount() const { return m_tiles; }
    void BuildLayout(CtlWidgetLayout* layout) override;

private:
    uint32_t m_tiles = 0;
};

class LbRewardTier final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = LbRewardTierProc;
    void Setup(const void* def, const uint8_t* tier, bool earned);
    bool IsEarned() const { return m_earned; }
    void OnCreate(void* createParam) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void BuildLayout(CtlWidgetLayout* layout) override;

private:
    void OpenAchievement() const;

    const uint8_t* m_tier = nullptr;
    bool m_earned = false;
};

inline LbRewards* LbRewardsGet(uint32_t frameId) {
    return frameId ? static_cast<LbRewards*>(FrameGetInstance(frameId)) : nullptr;
}
inline LbRewardTier* LbRewardTierGet(uint32_t frameId) {
    return frameId ? static_cast<LbRewardTier*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
