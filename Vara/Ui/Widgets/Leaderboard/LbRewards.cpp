// The reward strip of a leaderboard and its tiles.

#include "Vara/Ui/Widgets/Leaderboard/LbRewards.h"

#include <bit>
#include <cmath>
#include <string>

#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharMiscRules.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliReward.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlStatusIcon.h"
#include "Vara/Ui/Services/AchievementManager/AchManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Common/HorizontalList/HorizontalList.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemDefImage.h"
#include "Vara/Ui/Widgets/Common/Meter/Meter.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Leaderboard/LbInt.h"
#include "Vara/World/Leaderboard/LbCliContext.h"

namespace Ui {

namespace CS = ContentSchema;
namespace RS = CharClient::CharRewardSchema;

namespace {

constexpr uint32_t STATUS_EARNED = 5;
// The slot is 2 larger than its content on each side, (54 - 50) / 2; OnArrange insets the item by
// that much.
constexpr float TILE_MIN_WIDTH = 150, SLOT_SIZE = 54, SLOT_INNER = 50, MARK_SIZE = 24;

std::u16string LbTierKept(TextCoded coded) { return coded.words ? std::u16string(coded.words) : std::u16string(); }

// Type 0 is a tier without a reward and is not looked up. Null also comes back when there is no
// content context.
const void* LbFindRecord(uint32_t type, uint32_t id) {
    Content::CContext* content = ContentContext();
    return content && type ? content->FindByDataId(type, id) : nullptr;
}

}  // namespace

// Finds the reward definition behind a tier. It is either the record the tier names or, for a
// holder, the definition that record refers to; any other reward type has none.
const void* LbTierRewardDef(const uint8_t* tier) {
    const uint32_t type = LbPartU32(tier, CS::LEADERBOARD_TIER_REWARD_TYPE);
    const void* reward = LbFindRecord(type, LbPartU32(tier, CS::LEADERBOARD_TIER_REWARD_ID));
    if (type == LB_REWARD_DEF)
        return reward;
    if (type == LB_REWARD_HOLDER)
        return reward ? CharClient::ProgressContentSlot(reward, LB_REWARD_HOLDER_REWARD, RS::REWARD_DEF_LISTED_BYTES)
                      : nullptr;
    return nullptr;
}

// Picks the item a tile shows: the tier's own item, or the first guaranteed item of its reward
// definition. Null leaves the tile's slot empty.
const void* LbTierItem(const uint8_t* tier) {
    const uint32_t type = LbPartU32(tier, CS::LEADERBOARD_TIER_REWARD_TYPE);
    if (type == LB_REWARD_ITEM)
        return LbFindRecord(type, LbPartU32(tier, CS::LEADERBOARD_TIER_REWARD_ID));
    // Other reward types leave here quietly; going on would report a missing definition as a data
    // error though they are not meant to have one.
    if (type != LB_REWARD_DEF && type != LB_REWARD_HOLDER)
        return nullptr;
    const void* def = LbTierRewardDef(tier);
    if (!DATA_CHECK_OK(def, "rewardDef != nullptr"))
        return nullptr;
    if (!DATA_CHECK_OK(CharClient::ProgressContentCount(def, RS::REWARD_DEF_ITEM_COUNT) > 0,
                       "rewardDef->GetGuaranteedItemCount() > 0"))
        return nullptr;
    // The list holds 4-byte slots that refer to the items, so the element is the slot and a second
    // step gives the item.
    const void* slot = CharClient::ProgressContentElement(def, RS::REWARD_DEF_ITEMS, 0, 4);
    const void* item = slot ? CharClient::ProgressContentSlot(slot, 0) : nullptr;
    // Only reports; a missing item is returned as null all the same.
    DATA_CHECK_OK(item, "itemDef != nullptr");
    return item;
}

uint32_t LbRewardCoins(const void* rewardDef, uint32_t level) {
    if (!rewardDef)
        return 0;
    // A level above the cap is reported and then counted as the cap, so the reward still shows an
    // amount.
    if (!DATA_CHECK_OK(level <= CHAR_MAX_LEVEL_PLAYER, "playerEarnedLevel <= CHAR_MAX_LEVEL_PLAYER"))
        level = CHAR_MAX_LEVEL_PLAYER;
    // The content stores a whole percent: 25 becomes a share of 0.25.
    const float share = static_cast<float>(CharClient::ProgressContentU32(rewardDef, RS::REWARD_DEF_COIN_PERCENT)) / 100;
    const float coins = ConstCharContentExperience(level, level, share);
    // Rounds to the nearest coin, halves upwards: 12.5 gives 13. Zero and negative amounts are
    // sorted out before the cast to unsigned. Setup makes no coin meter for 0.
    return coins > 0 ? static_cast<uint32_t>(std::lround(coins)) : 0;
}

// The first achievement among the records linked to the reward. Only a tier that names a reward
// definition directly has one; a holder is turned away, although LbTierRewardDef would resolve it.
const void* LbTierAchievement(const uint8_t* tier) {
    if (LbPartU32(tier, CS::LEADERBOARD_TIER_REWARD_TYPE) != LB_REWARD_DEF)
        return nullptr;
    const void* def = LbTierRewardDef(tier);
    // A missing definition gives a count of 0, so the loop does not run.
    for (unsigned i = 0, n = def ? CharClient::ProgressContentCount(def, RS::REWARD_DEF_LINKED_COUNT) : 0; i < n; ++i) {
        const void* slot = CharClient::ProgressContentElement(def, RS::REWARD_DEF_LINKED, i, 4);
        const void* linked = slot ? CharClient::ProgressContentSlot(slot, 0, CharAchieveSchema::RECORD_BYTES) : nullptr;
        // The links may lead to other kinds of record, so the type is checked before one is taken
        // as an achievement.
        if (linked && CharClient::ProgressContentU32(linked, CS::RECORD_TYPE) == Content::CONTENT_TYPE_ACHIEVEMENT)
            return linked;
    }
    return nullptr;
}

// Tells whether the local client has reached a tier. Without the ladder board, the client's entry,
// the tier or a value for this board on the ladder, the answer is no.
bool LbTierEarned(const LbClient::CLeaderboard* leaderboard, const uint8_t* board, const uint8_t* tier) {
    PortalClient::CContext* portal = PortalClientContextGet();
    const PortalClient::CLeaderboard* ladder = leaderboard ? leaderboard->GetLadderBoard() : nullptr;
    const PortalClient::CLeader* client = portal ? portal->GetClientLeader() : nullptr;
    if (!ladder || !client || !tier || !ladder->GetValue(LbBoardId(board)))
        return false;
    // Percentile and value tiers do not get the earned mark; only a threshold given as a rank is
    // compared.
    if (LbPartU32(tier, CS::LEADERBOARD_TIER_KIND) != LB_TIER_RANK)
        return false;
    const uint32_t rank = client->RankOn(ladder);
    const int32_t threshold = static_cast<int32_t>(LbPartU32(tier, CS::LEADERBOARD_TIER_THRESHOLD));
    // With a threshold of 10, rank 10 is earned and rank 11 is not. Rank 0 means unranked and
    // would otherwise pass as the best of all. A threshold that is zero or negative as a signed
    // number earns nothing, and the rank of an entry not on the board is above any positive one.
    return rank != 0 && threshold > 0 && rank <= static_cast<uint32_t>(threshold);
}

void LbRewards::BuildLayout(CtlWidgetLayout* layout) {
    layout->BeginRowPlaced(1, 0, true);
    layout->AddFramePlaced(LB_REWARDS_CHILD_LIST, 1, 0, true);
    layout->End();
}

// Throws away the whole list and builds it again, so it can be called for each board shown. A null
// leaderboard or board leaves an empty list.
void LbRewards::SetBoard(LbClient::CLeaderboard* leaderboard, const uint8_t* board) {
    FrameDestroyChildren(m_frameId);
    m_tiles = 0;
    CtlCreateParam param{nullptr, 0};
    const uint32_t listFrame = FrameCreate(m_frameId, 48 | FRAME_STYLE_INSTANCE_PRESET, LB_REWARDS_CHILD_LIST,
                                           HorizontalListProc, &param);
    auto* list = listFrame ? static_cast<HorizontalList*>(FrameGetInstance(listFrame)) : nullptr;
    if (list) {
        list->SetBackdrop(false);
        list->SetViewCount(LB_REWARDS_IN_VIEW);
        list->SetFlag2(false);
        list->SetSpacing(10);
        list->SetStep(1);
    }
    const void* def = leaderboard ? leaderboard->GetDef() : nullptr;
    // t walks the tiers and i the tiles, because a tier without a reward is skipped and the list's
    // items must stay numbered without gaps: if the first of three tiers has none, the other two
    // become items 0 and 1. Without a list the loop ends at once.
    for (unsigned t = 0, n = LbTierCount(board), i = 0; list && t < n; ++t) {
        const uint8_t* tier = LbTier(board, t);
        if (!LbPartU32(tier, CS::LEADERBOARD_TIER_REWARD_TYPE))
            continue;
        const bool earned = LbTierEarned(leaderboard, board, tier);
        const uint32_t tile = list->AddItem(i++, LbRewardTierProc);
        if (LbRewardTier* controller = LbRewardTierGet(tile)) {
            controller->Setup(def, tier, earned);
            // Counts tiles that were really set up, which can be fewer than the items added.
            ++m_tiles;
        }
    }
    FrameInvalidateMeasure(m_frameId);
}

// Makes the children each tile has whatever its tier. The item, the coins, the achievement button
// and the burst depend on the tier, and Setup makes them.
void LbRewardTier::OnCreate(void*) {
    const uint32_t text = FrameCreate(m_frameId, 0, LB_TIER_CHILD_TEXT, CtlTextProc, nullptr);
    if (text) {
        FrameSetMouseInput(text, 0);
        CtlTextSetFont(text, 0);
        CtlTextSetDrawFlags(text, 64);
    }
    if (auto* slot = CtlInstanceCreateChild<SimpleImage>(m_frameId, 0, LB_TIER_CHILD_SLOT, nullptr)) {
        // The part of the 64 by 64 art used runs from 5 to 59, which is 54 a side, the same as
        // SLOT_SIZE, so it is drawn unscaled.
        slot->SetImage(CtlArtFileName(LB_TIER_SLOT_ART).chars, Coord2f{64, 64}, Rect2f{5, 5, 59, 59});
        // Below the item, which Setup puts at depth 0, so that the slot's frame does not cover it.
        // The marks and the achievement button lie at 1.
        FrameSetDepth(slot->m_frameId, -1);
        FrameSetMouseInput(slot->m_frameId, 0);
    }
    if (auto* header = CtlInstanceCreateChild<SimpleImage>(m_frameId, 0, LB_TIER_CHILD_HEADER, nullptr)) {
        header->SetFill();
        header->SetColor(LB_TIER_PLAIN_COLOR);
        FrameSetDepth(header->m_frameId, -1);
    }
    if (const uint32_t mark = FrameCreate(m_frameId, 0, LB_TIER_CHILD_EARNED, CtlStatusIconProc, nullptr)) {
        if (auto* icon = static_cast<CtlStatusIcon*>(FrameGetInstance(mark)))
            icon->SetStatus(STATUS_EARNED);
        FrameSetDepth(mark, 1);
        // Hidden until Setup knows whether the tier is earned.
        FrameShow(mark, false);
    }
    if (auto* icon = CtlInstanceCreateChild<SimpleImage>(m_frameId, 0, LB_TIER_CHILD_ICON, nullptr)) {
        icon->SetArtworkDims(Coord2f{32, 32});
        FrameSetDepth(icon->m_frameId, 1);
    }
}

// A column of at least TILE_MIN_WIDTH: the header row, the slot and, if there is one, the coin
// meter. In the header row the fill spans all three cells each way, behind the icon, the text and
// the earned mark.
void LbRewardTier::BuildLayout(CtlWidgetLayout* layout) {
    layout->BeginColumnPlaced(1, 0, true)->SetDims(Coord2f{TILE_MIN_WIDTH, 0}, CTL_DIMS_MIN);
    layout->BeginRowPlaced(3, 0, true);
    layout->AddFramePlaced(LB_TIER_CHILD_HEADER, 3, 3, false);
    layout->AddSpacePlaced(2, 0, 1);
    layout->AddFramePlaced(LB_TIER_CHILD_ICON, 0, 1, true)->SetDims(Coord2f{MARK_SIZE, MARK_SIZE}, CTL_DIMS_FIXED);
    layout->AddFramePlaced(LB_TIER_CHILD_TEXT, 1, 1, true);
    layout->AddFramePlaced(LB_TIER_CHILD_EARNED, 2, 1, true)->SetDims(Coord2f{MARK_SIZE, MARK_SIZE}, CTL_DIMS_FIXED);
    layout->AddSpacePlaced(2, 2, 1);
    layout->End();
    layout->AddSpacePlaced(4, 1, 0);
    layout->AddFramePlaced(LB_TIER_CHILD_SLOT, 1, 0, true)->SetDims(Coord2f{SLOT_SIZE, SLOT_SIZE}, CTL_DIMS_FIXED);
    // The meter exists for some tiers only, so the layout depends on the children at hand; Setup
    // therefore builds it after it has made or removed the meter.
    if (FrameGetChild(m_frameId, LB_TIER_CHILD_COINS))
        layout->AddFramePlaced(LB_TIER_CHILD_COINS, 1, 0, true)->SetInsets(0, 0, 0, 4);
    layout->AddSpacePlaced(4, 1, 0);
    layout->End();
}

void LbRewardTier::OnArrange(FrameArrangeRecord* record) {
    // Comes first, because the item, the burst and the button are not part of the layout and are
    // placed from the rectangle the slot gets here.
    m_layout.Arrange(record->content);
    // The item stands in the slot's frame.
    const uint32_t slot = FrameGetChild(m_frameId, LB_TIER_CHILD_SLOT);
    if (const uint32_t item = FrameGetChild(m_frameId, LB_TIER_CHILD_ITEM); item && slot) {
        const Rect2f r = FrameGetRect(slot);
        // (54 - 50) / 2 is 2 on each side.
        const float inset = (SLOT_SIZE - SLOT_INNER) / 2;
        FrameSetRect(item, Rect2f{r.x0 + inset, r.y0 + inset, r.x1 - inset, r.y1 - inset});
        // The burst stands on the item's middle.
        AttentionAnimationSetPos(m_frameId, LB_TIER_CHILD_ATTENTION, Coord2f{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2});
    }
    // The achievement's button in the slot's top right corner (y points up).
    if (const uint32_t button = FrameGetChild(m_frameId, LB_TIER_CHILD_ACHIEVEMENT); button && slot) {
        const Rect2f r = FrameGetRect(slot);
        // Centred on the corner, so that half of the button's side reaches beyond the slot both
        // ways.
        FrameSetRect(button, Rect2f{r.x1 - LB_TIER_ACHIEVEMENT_SIDE / 2, r.y1 - LB_TIER_ACHIEVEMENT_SIDE / 2,
                                    r.x1 + LB_TIER_ACHIEVEMENT_SIDE / 2, r.y1 + LB_TIER_ACHIEVEMENT_SIDE / 2});
    }
}

void LbRewardTier::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    auto* record = static_cast<FrameNotifyRecord*>(in);
    // The child code is checked too, as other children can send notices here. Those are left
    // unhandled.
    if (record->childCode == LB_TIER_CHILD_ACHIEVEMENT && record->notifyId == CTL_BTN_NOTIFY_CLICKED) {
        record->handled = 1;
        OpenAchievement();
    }
}

// The hero dialog at its achievements tab, on the reward's achievement; a
// dialog already open only changes its selection.
void LbRewardTier::OpenAchievement() const {
    // There is no tier before Setup has run. The click looks the achievement up again from the
    // tier, so m_tier has to stay valid as long as the tile can be clicked.
    const void* achievement = m_tier ? LbTierAchievement(m_tier) : nullptr;
    if (!achievement)
        return;
    // The selection and the tab are set before the dialog is opened, so that it comes up on the
    // right achievement.
    AchievementUiManager()->SelectAchievementById(CharClient::ProgressContentU32(achievement, CS::RECORD_DATA_ID));
    if (CDialogManager* dialogs = DialogManagerGet()) {
        dialogs->SetDialogValue(DIALOG_VALUE_HERO_TAB, LB_TIER_HERO_TAB_ACHIEVEMENTS);
        // Toggling a dialog that is open would close it, hence the test.
        if (!dialogs->IsDialogOpen(LB_TIER_DIALOG_HERO))
            dialogs->Toggle(LB_TIER_DIALOG_HERO);
    }
}

// Fills the tile for one tier and may run again on the same tile: children that belong to the
// former tier are destroyed before new ones are made. def is needed only for a value threshold,
// whose format comes from the definition.
void LbRewardTier::Setup(const void* def, const uint8_t* tier, bool earned) {
    m_tier = tier;
    m_earned = earned;
    if (const uint32_t art = LbPartU32(tier, CS::LEADERBOARD_TIER_ICON))
        if (auto* icon = SimpleImageGet(FrameGetChild(m_frameId, LB_TIER_CHILD_ICON))) {
            icon->SetImageWhole(CtlArtFileName(art).chars, Coord2f{32, 32});
            if (const uint32_t tip = LbPartU32(tier, CS::LEADERBOARD_TIER_TOOLTIP))
                icon->SetTooltip(LbTierKept(TextEncodeStr(tip)).c_str());
        }
    // The threshold and what it counts.
    std::u16string text, label;
    // The raw word; the tier's kind decides below whether it is read as a float, a signed or an
    // unsigned number.
    const uint32_t threshold = LbPartU32(tier, CS::LEADERBOARD_TIER_THRESHOLD);
    switch (LbPartU32(tier, CS::LEADERBOARD_TIER_KIND)) {
        case LB_TIER_PERCENTILE:
            // A percentile is stored as the bits of a float, so they are reinterpreted and not
            // converted: 0x41200000 is 10.0, where a conversion would give over a billion.
            text = LbIntFormatValue(LB_VALUE_PERCENT, 0, std::bit_cast<float>(threshold), false);
            label = LbTierKept(TextEncodeStr(LB_TEXT_RANK));
            break;
        case LB_TIER_RANK:
            text = LbIntFormatValue(LB_VALUE_INTEGER, static_cast<int32_t>(threshold), 0, false);
            label = LbTierKept(TextEncodeStr(LB_TEXT_RANK));
            break;
        case LB_TIER_VALUE: {
            // A value threshold is shown in the format of the definition's first column. If there
            // is no column, the type reads as 0 and the integer format is used.
            const uint8_t* component = LbComponent(def, 0);
            // The threshold is passed both as integer and as real, as the column's type decides
            // which of the two is read: 500 shows as 500 or as 500.0.
            text = LbIntFormatValue(LbPartU32(component, CS::LEADERBOARD_COMPONENT_TYPE), threshold, threshold, false);
            label = LbTierKept(TextEncodeStr(LbPartU32(component, CS::LEADERBOARD_COMPONENT_NAME)));
            break;
        }
        // An unknown kind leaves the threshold text and the header's tooltip empty.
        default:
            break;
    }
    if (const uint32_t line = FrameGetChild(m_frameId, LB_TIER_CHILD_TEXT))
        CtlTextSetCodedText(line, text.c_str());
    // The reward's item.
    FrameDestroyIfValid(FrameGetChild(m_frameId, LB_TIER_CHILD_ITEM));
    // Depth 0 puts the new image between the slot's art and the marks. It gets its place in
    // OnArrange, not from the layout.
    if (const void* item = LbTierItem(tier))
        if (const uint32_t image = FrameCreate(m_frameId, 0, LB_TIER_CHILD_ITEM, ItemDefImageProc, nullptr))
            if (auto* controller = static_cast<ItemDefImage*>(FrameGetInstance(image))) {
                controller->SetDef(item, nullptr);
                FrameSetDepth(image, 0);
            }
    // What a reward definition adds: its coins at the character's level and
    // the achievement it belongs to.
    for (uint32_t code : {LB_TIER_CHILD_COINS, LB_TIER_CHILD_ACHIEVEMENT, LB_TIER_CHILD_ATTENTION})
        FrameDestroyIfValid(FrameGetChild(m_frameId, code));
    if (const void* rewardDef = LbTierRewardDef(tier)) {
        const CharClient::CCharacter* character = CharClientControlled();
        const CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
        // The amount depends on the level of the controlled character, so without its stats there
        // is no meter. The missing character is reported, and the rest of the tile is still built.
        if (DATA_CHECK_OK(stats, "character != nullptr"))
            if (const uint32_t coins = LbRewardCoins(rewardDef, stats->GetLevel()))
                if (auto* meter = CtlInstanceCreateChild<Meter>(m_frameId, 0, LB_TIER_CHILD_COINS, nullptr)) {
                    meter->SetMeter(LB_TIER_COINS_METER, 0, coins, 0, nullptr);
                    meter->SetTooltip(LbTierKept(TextEncodeStr(LB_TEXT_COINS)).c_str());
                }
    }
    if (const void* achievement = LbTierAchievement(tier)) {
        // The names are kept in locals because the icon set below holds pointers to their
        // characters, which must last through FrameCreate.
        const CtlArtName normal = CtlArtFileName(LB_TIER_ACHIEVEMENT_ART),
                         hover = CtlArtFileName(LB_TIER_ACHIEVEMENT_HOVER_ART);
        CtlBtnIconSet icons{64, 64, 0, 0, 64, 64, normal.chars, hover.chars, nullptr, nullptr};
        if (const uint32_t button = FrameCreate(m_frameId, 0, LB_TIER_CHILD_ACHIEVEMENT, CtlBtnIconProc, &icons)) {
            FrameSetDepth(button, 1);
            const char16_t* name = LbRecordName(achievement);
            // An achievement without a name gets a single space, so that the literal is not made
            // from null or from an empty text.
            CtlBtnIconSetToolTipText(button, UiLiteral(name && name[0] ? name : u" ").Data());
        }
    }
    // The burst was removed above, so a tile set up again for a tier not earned has none.
    // OnArrange moves it to the middle of the slot when there is an item.
    if (earned)
        AttentionAnimationCreate(m_frameId, LB_TIER_CHILD_ATTENTION, LB_TIER_ATTENTION_STYLE, LB_TIER_ATTENTION_DEPTH);
    if (auto* header = SimpleImageGet(FrameGetChild(m_frameId, LB_TIER_CHILD_HEADER))) {
        header->SetColor(earned ? LB_TIER_EARNED_COLOR : LB_TIER_PLAIN_COLOR);
        // The header carries the label as its tooltip: the rank text, or the name of the value
        // that the threshold counts.
        header->SetTooltip(label.c_str());
    }
    if (const uint32_t mark = FrameGetChild(m_frameId, LB_TIER_CHILD_EARNED))
        FrameShow(mark, earned);
    // The former tier's layout may name a coin meter that is gone or lack one just made, so it is
    // built from nothing. Measuring again then lets the tile's size follow.
    m_layout.Clear();
    BuildLayout(&m_layout);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidate(m_frameId);
}

void LbRewardsProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<LbRewards>::Proc(hdr, in, out); }
void LbRewardTierProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<LbRewardTier>::Proc(hdr, in, out);
}

}  // namespace Ui
