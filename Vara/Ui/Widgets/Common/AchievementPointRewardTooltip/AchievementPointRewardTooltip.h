#pragma once
// The tooltip content that lists what an achievement-point reward tier
// grants: its headline item, its title, up to three amounts (the currency
// of meter type 0, the amount of meter type 2 and coins), the account
// bonuses it grants and up to five unlockable items not yet claimed and not
// yet unlocked ("more" standing for two or more further ones), separated by
// thin divider images. It fills itself once, at creation, from its create
// param (AchievementPointRewardTooltipParam).
//
// An item of the item list the content lacks (a null entry) is left out,
// and logged once. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/Common/AccountBonusSummary/AccountBonusSummary.h"

namespace Ui {

// A reward tier, read-only, as its owner has it from the content.
struct AchievementPointReward {
    const void* headlineItem = nullptr;     // item definition
    const void* const* items = nullptr;     // item definitions; null: no list
    uint32_t itemCount = 0;
    const void* title = nullptr;            // title record, null for none
    const AccountBonusRecord* bonuses = nullptr;  // null: no list
    uint32_t bonusCount = 0;
    uint32_t meter0Amount = 0, meter2Amount = 0, coins = 0;  // 0: none
};
// A reward tier of the content (a reward list record, content type 3) read
// for the tooltip: the reward and the arrays it points into, so it stays
// where it was read. An item the content lacks stays a null entry (the
// tooltip leaves it out).
struct AchievementPointRewardTier {
    AchievementPointRewardTier() = default;
    AchievementPointRewardTier(const AchievementPointRewardTier&) = delete;
    AchievementPointRewardTier& operator=(const AchievementPointRewardTier&) = delete;
    AchievementPointReward reward;
    TArray<const void*> items;
    TArray<AccountBonusRecord> bonuses;
};
// False (nothing read) for a null record or one of another type.
bool AchievementPointRewardRead(const void* tier, AchievementPointRewardTier* out);
// The tier's items the controlled player's account was granted already
// (bit i: item i, whose progress record the account holds); 0 without a
// controlled player.
uint32_t AchievementPointRewardClaimedMask(const void* tier);

struct AchievementPointRewardTooltipParam {
    const AchievementPointReward* reward;
    // Bit i: item i of the list is granted already; items from 32 on are
    // always considered.
    uint32_t claimedMask;
};

enum AchievementPointRewardChild : uint32_t {
    AP_REWARD_CHILD_HEADLINE = 0,
    AP_REWARD_CHILD_DIVIDER_TOP = 1,
    AP_REWARD_CHILD_TITLE = 3,
    AP_REWARD_CHILD_DIVIDER_METER0 = 4,
    AP_REWARD_CHILD_METER0 = 5,
    AP_REWARD_CHILD_DIVIDER_METER2 = 6,
    AP_REWARD_CHILD_METER2 = 7,
    AP_REWARD_CHILD_DIVIDER_COINS = 8,
    AP_REWARD_CHILD_COINS = 9,
    AP_REWARD_CHILD_DIVIDER_AMOUNTS = 10,
    AP_REWARD_CHILD_BONUS_CAPTION = 11,
    AP_REWARD_CHILD_BONUSES = 12,
    AP_REWARD_CHILD_DIVIDER_BONUSES = 13,
    AP_REWARD_CHILD_ITEMS_CAPTION = 14,
    AP_REWARD_CHILD_ITEMS = 15,
};
constexpr uint32_t AP_REWARD_TEXT_BONUS_CAPTION = 260278, AP_REWARD_TEXT_ITEMS_CAPTION = 260314;
constexpr uint32_t AP_REWARD_TEXT_MORE = 49787;
constexpr uint32_t AP_REWARD_DIVIDER_H_FILE = 16975591, AP_REWARD_DIVIDER_V_FILE = 17102957;
constexpr uint32_t AP_REWARD_DIVIDER_COLOR = 0x88FFFFFF;
constexpr unsigned AP_REWARD_ITEMS_SHOWN = 5;
constexpr float AP_REWARD_COLUMN_WIDTH = 260;
// The code of the "more" entry in the item list (item codes are the
// definitions' data ids, which the content keeps below 2^22).
constexpr uint32_t AP_REWARD_MORE_CODE = 0xFFFFFFFE;

// Whether the player has the item's unlock already: -1 when the item has
// no unlock record (it is not considered), 0 locked, 1 unlocked. By
// default the controlled player's unlocks answer; tests replace it.
using AchievementRewardUnlockProc = int (*)(const void* itemDef);
void AchievementRewardSetUnlockProc(AchievementRewardUnlockProc proc);
// The item-list entries left out because the content lacks them, so far.
uint32_t AchievementRewardMissingItemCount();

void AchievementPointRewardTooltipProc(const FrameMsgHeader* hdr, void* in, void* out);
void AchievementRewardMoreProc(const FrameMsgHeader* hdr, void* in, void* out);

class AchievementPointRewardTooltip final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AchievementPointRewardTooltipProc;

    void Show(const AchievementPointReward* reward, uint32_t claimedMask);

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void BuildLayout(CtlWidgetLayout* layout) override;

private:
    void FillItems(const AchievementPointReward& reward, uint32_t claimedMask);

    // What Show found to lay out.
    bool m_shown = false, m_title = false, m_bonuses = false, m_items = false;
    bool m_amounts[3] = {};  // meter 0, meter 2, coins
    Coord2f m_limit{1024, 1024};
};

}  // namespace Ui
