// The achievement-point reward tooltip: headline, title and amounts,
// bonuses and the unlockable items in two columns.

#include "Vara/Ui/Widgets/Common/AchievementPointRewardTooltip/AchievementPointRewardTooltip.h"

#include <algorithm>
#include <atomic>
#include <bit>

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Common/ItemSummary/ItemDefSummary.h"
#include "Vara/Ui/Widgets/Common/Meter/Meter.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/RecordNameBadge.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/World/Item/ItemConst.h"

namespace Ui {

namespace {

// Reads an achievement reward from content and shows it as a tooltip. AchievementPointRewardRead
// turns a tier record into a plain reward; Show creates child frames for the parts it has, notes
// them in flags, and lets BuildLayout describe their placement from those flags. OnMeasure and
// OnArrange then just run the stored layout, which is empty until Show has run. FillItems chooses
// which items are listed, and ItemsMeasure and ItemsArrange set them in two columns. The unlock
// test and the count of missing items are shared by all tooltips.
constexpr uint32_t MORE_CHILD_TEXT = 0;
constexpr float MORE_WIDTH = 260, MORE_HEIGHT = 40;

// Answers in three ways: -1 when there is no readable definition or it unlocks nothing, 1 when the
// controlled player has the unlock, 0 when not. Without a controlled player the answer is also 0,
// so the item counts as locked and FillItems may list it.
int ControlledPlayerUnlock(const void* itemDef) {
    ItemConstDef def;
    if (!itemDef || !ItemConstReadDef(itemDef, &def) || !def.unlocked)
        return -1;
    CharClient::CContext* chars = CharClientContext();
    const CharClient::CPlayer* player = chars ? chars->GetControlledPlayer() : nullptr;
    return player && player->GetUnlockMgr().IsUnlocked(def.unlocked) ? 1 : 0;
}

// Never null: AchievementRewardSetUnlockProc puts the default back when given null, so FillItems
// calls it unchecked.
AchievementRewardUnlockProc s_unlockProc = ControlledPlayerUnlock;
// Relaxed order is enough, as the number stands alone and no other data is published through it.
std::atomic<uint32_t> s_missing{0};

// Reads the item's data id through a checked content range, giving 0 when the field does not lie
// within the content. FillItems uses the id as the list code, which is how it recognises an item
// already added.
uint32_t ItemCode(const void* itemDef) {
    const uint8_t* field =
        ContentArenaRange(ContentArenaOffsetOf(itemDef) + ContentSchema::RECORD_DATA_ID, 4);
    return field ? BytesLoadLe32(field) : 0;
}

void Divider(uint32_t parent, uint32_t code, bool horizontal) {
    auto* image = CtlInstanceCreateChild<SimpleImage>(parent, 0x30, code, nullptr);
    if (!image)
        return;
    if (horizontal)
        image->SetImage(CtlArtFileName(AP_REWARD_DIVIDER_H_FILE).chars, Coord2f{64, 16}, Rect2f{0, 5, 64, 11});
    else
        image->SetImage(CtlArtFileName(AP_REWARD_DIVIDER_V_FILE).chars, Coord2f{16, 16}, Rect2f{5, 1, 11, 16});
    image->SetColor(AP_REWARD_DIVIDER_COLOR);
    image->SetFlags(SIMPLE_IMAGE_FLAG_CLAMP_SIZE);
}

uint32_t Caption(uint32_t parent, uint32_t code, uint32_t textId) {
    const uint32_t text = FrameCreate(parent, 0x30, code, CtlTextProc, nullptr);
    CtlTextSetFont(text, 5);
    CtlTextSetCodedText(text, TextEncodeStr(textId).words);
    return text;
}

// The item list's two columns of AP_REWARD_COLUMN_WIDTH: the first holds
// the first half (rounded up), each stacked from the top.
unsigned FirstColumnCount(unsigned n) { return (n + 1) / 2; }

// The width is the sum of the two columns' widest entries and the height that of the taller
// column. Five items 20 high split into 3 and 2, so the columns are 60 and 40 high and the list
// asks for 60.
void ItemsMeasure(const TArray<uint32_t>& items, FrameMeasureRecord* record) {
    const unsigned n = items.Count(), first = FirstColumnCount(n);
    float width[2] = {}, height[2] = {};
    for (unsigned i = 0; i < n; ++i) {
        const Coord2f s = FrameGetNativeSizeOrZero(items[i]);
        const unsigned c = i < first ? 0 : 1;
        width[c] = std::max(width[c], s.x);
        height[c] += s.y;
    }
    *record->nativeSize = Coord2f{width[0] + width[1], std::max(height[0], height[1])};
}

// Must split the items as ItemsMeasure does. Both columns start at the top edge and the height is
// taken off before placing, because a position is an entry's lower edge: in a height of 60,
// entries 20 high land at y 40, 20 and 0.
void ItemsArrange(const TArray<uint32_t>& items, const FrameArrangeRecord& record) {
    const unsigned n = items.Count(), first = FirstColumnCount(n);
    float top[2] = {record.height, record.height};
    for (unsigned i = 0; i < n; ++i) {
        const Coord2f s = FrameGetNativeSizeOrZero(items[i]);
        const unsigned c = i < first ? 0 : 1;
        // y grows upwards: each entry below the one before it.
        top[c] -= s.y;
        FrameSetPosSize(items[i], Coord2f{c * AP_REWARD_COLUMN_WIDTH, top[c]},
                        Coord2f{std::min(s.x, AP_REWARD_COLUMN_WIDTH), s.y});
    }
}

// The list entry that stands for two or more items left out by FillItems. Its size is fixed, so
// the length of its text does not change the columns.
class AchievementRewardMore final : public CtlInstanceBase {
public:
    void OnCreate(void*) override {
        const uint32_t text = FrameCreate(m_frameId, 0x30, MORE_CHILD_TEXT, CtlTextProc, nullptr);
        CtlTextSetFont(text, 3);
        CtlTextSetCodedText(text, TextEncodeStrWithParams(AP_REWARD_TEXT_MORE,
                                                          {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST,
                                                                              TextLiteral{u"& "})})
                                      .words);
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{MORE_WIDTH, MORE_HEIGHT}; }
    void OnArrange(FrameArrangeRecord* record) override {
        Rect2f area = record->content;
        FrameMarginsParams params{};
        FrameSetMargins(FrameGetChild(m_frameId, MORE_CHILD_TEXT), FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER,
                        &area, &params);
    }
};

}  // namespace

// The reward's item and bonus pointers lead into the arrays of the same out object, so the reward
// is usable only while those arrays live and stay unchanged. A null tier or a record of another
// type returns false.
bool AchievementPointRewardRead(const void* tier, AchievementPointRewardTier* out) {
    namespace AS = CharAchieveSchema;
    using CharClient::ProgressContentElement;
    using CharClient::ProgressContentSlot;
    using CharClient::ProgressContentU32;
    // Emptied before any check, so a failed read leaves an empty reward and no pointers into the
    // arrays cleared next.
    out->reward = AchievementPointReward{};
    out->items.Clear();
    out->bonuses.Clear();
    if (!tier || ProgressContentU32(tier, ContentSchema::RECORD_TYPE) != AS::CONTENT_TYPE_REWARD_LIST)
        return false;
    AchievementPointReward& r = out->reward;
    r.headlineItem = ProgressContentSlot(tier, AS::REWARD_LIST_ITEM);
    r.title = ProgressContentSlot(tier, AS::REWARD_LIST_TITLE);
    r.meter0Amount = ProgressContentU32(tier, AS::REWARD_LIST_METER0);
    r.meter2Amount = ProgressContentU32(tier, AS::REWARD_LIST_METER2);
    r.coins = ProgressContentU32(tier, AS::REWARD_LIST_COINS);
    // The lists end where the content does: a count past it reads what lies
    // within; a count past 0x10000 reads none.
    const uint32_t itemCount = CharClient::ProgressContentCount(tier, AS::REWARD_LIST_ITEM_COUNT);
    for (uint32_t i = 0; i < itemCount; ++i) {
        const void* slot = ProgressContentElement(tier, AS::REWARD_LIST_ITEMS, i, 4);
        if (!slot)
            break;
        // Added even when the slot resolves to null: the index must stay the item's place in the
        // content list, because the claimed mask's bits go by it. FillItems skips the nulls later.
        out->items.Add(ProgressContentSlot(slot, 0));
    }
    const uint32_t bonusCount = CharClient::ProgressContentCount(tier, AS::REWARD_LIST_BONUS_COUNT);
    for (uint32_t i = 0; i < bonusCount; ++i) {
        const void* entry = ProgressContentElement(tier, AS::REWARD_LIST_BONUSES, i, AS::REWARD_BONUS_BYTES);
        if (!entry)
            break;
        // The content holds the value as the bits of a float, so they are reinterpreted; a plain
        // conversion would turn the bit pattern into a huge number.
        out->bonuses.Add(AccountBonusRecord{ProgressContentU32(entry, AS::REWARD_BONUS_KIND),
                                            std::bit_cast<float>(ProgressContentU32(entry, AS::REWARD_BONUS_VALUE))});
    }
    // The pointers are taken after the last Add, since growing an array can move its storage. An
    // empty list leaves the pointer null, which Show reads as having no such section.
    if (out->items.Count()) {
        r.items = out->items.Data();
        r.itemCount = out->items.Count();
    }
    if (out->bonuses.Count()) {
        r.bonuses = out->bonuses.Data();
        r.bonusCount = out->bonuses.Count();
    }
    return true;
}

// Yields the mask that Show expects. Without a controlled player it is 0, so nothing counts as
// claimed.
uint32_t AchievementPointRewardClaimedMask(const void* tier) {
    CharClient::CContext* chars = CharClientContext();
    const CharClient::CPlayer* player = chars ? chars->GetControlledPlayer() : nullptr;
    return player ? CharClient::AchievementRewardHeldBits(player->GetProgressMgr(), tier) : 0;
}

void AchievementRewardSetUnlockProc(AchievementRewardUnlockProc proc) {
    s_unlockProc = proc ? proc : ControlledPlayerUnlock;
}

uint32_t AchievementRewardMissingItemCount() { return s_missing.load(std::memory_order_relaxed); }

void AchievementPointRewardTooltipProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AchievementPointRewardTooltip>::Proc(hdr, in, out);
}

void AchievementRewardMoreProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AchievementRewardMore>::Proc(hdr, in, out);
}

// The parameter is optional: without it, or without a reward in it, the tooltip stays empty with
// size 0 until Show is called.
void AchievementPointRewardTooltip::OnCreate(void* createParam) {
    if (const auto* param = static_cast<const AchievementPointRewardTooltipParam*>(createParam); param && param->reward)
        Show(param->reward, param->claimedMask);
}

// The order matters: children first, then the flags, then BuildLayout, which reads the flags and
// looks up divider frames, and last the measuring, which needs the children filled. A null reward
// changes nothing.
void AchievementPointRewardTooltip::Show(const AchievementPointReward* reward, uint32_t claimedMask) {
    if (!reward)
        return;
    const uint32_t id = m_frameId;
    if (auto* headline = CtlInstanceCreateChild<ItemDefSummary>(id, 0x30, AP_REWARD_CHILD_HEADLINE, nullptr))
        headline->SetItemDefSingle(reward->headlineItem);
    Divider(id, AP_REWARD_CHILD_DIVIDER_TOP, true);
    // Tells whether something already stands to the left in the row. With no title, meter 0 at 0,
    // meter 2 at 5 and coins at 10, meter 2 gets no divider and the coins get one.
    bool before = false;
    if (reward->title) {
        if (auto* badge = CtlInstanceCreateChild<RecordNameBadge>(id, 0x30, AP_REWARD_CHILD_TITLE, nullptr))
            badge->SetRecord(reward->title);
        before = true;
    }
    // The amounts from the left: each after a divider when something stands
    // before it; meter types 0 and 2 at size 1, then the coins.
    const struct {
        uint32_t amount, code, divider;
        uint32_t meterType;  // METER_TYPES: the money meter
    } amounts[3] = {{reward->meter0Amount, AP_REWARD_CHILD_METER0, AP_REWARD_CHILD_DIVIDER_METER0, 0},
                    {reward->meter2Amount, AP_REWARD_CHILD_METER2, AP_REWARD_CHILD_DIVIDER_METER2, 2},
                    {reward->coins, AP_REWARD_CHILD_COINS, AP_REWARD_CHILD_DIVIDER_COINS, METER_TYPES}};
    for (const auto& a : amounts) {
        if (!a.amount)
            continue;
        if (before)
            Divider(id, a.divider, false);
        if (a.meterType < METER_TYPES) {
            if (Meter* meter = CtlInstanceCreateChild<Meter>(id, 0x30, a.code, nullptr))
                meter->SetMeter(a.meterType, 1, a.amount, 0, nullptr);
        } else {
            const uint32_t meter = FrameCreate(id, 0x2230, a.code, MoneyMeterProc, nullptr);
            // The amount itself travels in the pointer argument, not the address of a variable, so
            // the receiver must read it as a number and not dereference it.
            FrameSendMsg(meter, MONEY_METER_MSG_SET_AMOUNT, reinterpret_cast<void*>(uintptr_t{a.amount}), nullptr);
        }
        before = true;
    }
    Divider(id, AP_REWARD_CHILD_DIVIDER_AMOUNTS, true);
    if (reward->bonuses) {
        Caption(id, AP_REWARD_CHILD_BONUS_CAPTION, AP_REWARD_TEXT_BONUS_CAPTION);
        if (auto* bonuses = CtlInstanceCreateChild<AccountBonusSummary>(id, 0x330, AP_REWARD_CHILD_BONUSES, nullptr))
            bonuses->SetBonusList(reward->bonuses, reward->bonusCount);
    }
    if (reward->items) {
        Divider(id, AP_REWARD_CHILD_DIVIDER_BONUSES, true);
        Caption(id, AP_REWARD_CHILD_ITEMS_CAPTION, AP_REWARD_TEXT_ITEMS_CAPTION);
        // The list frame has to exist before FillItems, which finds it by its child code.
        FrameCreate(id, 0x30, AP_REWARD_CHILD_ITEMS, CtlFrameListProc, nullptr);
        FillItems(*reward, claimedMask);
    }
    // Later layout work relies on these flags and not on the reward pointer. m_amounts goes by
    // meter 0, meter 2, coins, and BuildLayout indexes it in that order.
    m_shown = true;
    m_title = reward->title != nullptr;
    m_amounts[0] = reward->meter0Amount != 0;
    m_amounts[1] = reward->meter2Amount != 0;
    m_amounts[2] = reward->coins != 0;
    m_bonuses = reward->bonuses != nullptr;
    m_items = reward->items != nullptr;
    BuildLayout(&m_layout);
    // The first measurement finds the width the content wants within 1024. That width then becomes
    // the limit for OnMeasure, while the height may still reach 1024.
    const Coord2f natural = m_layout.Measure(Coord2f{1024, 1024});
    m_limit = Coord2f{natural.x, 1024};
    FrameInvalidateMeasure(id);
}

// Lists the items that are present in the content, not claimed and still locked, in the order of
// the reward. With N standing for AP_REWARD_ITEMS_SHOWN, up to N + 1 such items are all added;
// from N + 2 on, the first N are followed by the "more" entry.
void AchievementPointRewardTooltip::FillItems(const AchievementPointReward& reward, uint32_t claimedMask) {
    const uint32_t list = FrameGetChild(m_frameId, AP_REWARD_CHILD_ITEMS);
    const auto add = [list](const void* itemDef) {
        const uint32_t code = ItemCode(itemDef);
        if (CtlFrameListGetItemFrameId(list, code))
            return;  // the same item twice in the list
        const uint32_t frame = CtlFrameListAddItem(list, 0x30, code, ItemDefSummaryProc, nullptr);
        if (auto* summary = frame ? static_cast<ItemDefSummary*>(FrameGetInstance(frame)) : nullptr)
            summary->SetItemDefSingle(itemDef);
    };
    unsigned shown = 0, extra = 0;
    const void* firstExtra = nullptr;
    bool more = false;
    // The second item beyond the shown ones settles that "more" is needed, so the loop ends there
    // and the rest of the list is not looked at, nor are its missing items counted.
    for (uint32_t i = 0; i < reward.itemCount && !more; ++i) {
        const void* itemDef = reward.items[i];
        // fetch_add returns the count before the addition, so the message is logged for the first
        // missing item of the whole process and later ones are merely counted.
        if (!itemDef) {
            // A definition the content lacks: left out.
            if (s_missing.fetch_add(1, std::memory_order_relaxed) == 0)
                LogPrintfA(LOG_ERROR, "achievement reward: item %u of the reward's list is not in the content: left out",
                           i);
            continue;
        }
        // The mask has bits for the first 32 items, and shifting a 32-bit value by 32 or more is
        // undefined, so the index is tested first. Items past that count as not claimed. A mask of
        // 0x5 leaves out items 0 and 2.
        if (i < 32 && (claimedMask >> i) & 1)
            continue;
        const int unlocked = s_unlockProc(itemDef);
        if (unlocked != 0)
            continue;  // no unlock record, or unlocked already
        if (shown < AP_REWARD_ITEMS_SHOWN) {
            add(itemDef);
            // Counted here because the item has taken one of the regular places; the next branch
            // holds the first surplus item back until it is known whether another follows.
            ++shown;
        } else if (++extra == 1) {
            firstExtra = itemDef;
        } else {
            more = true;
        }
    }
    // "More" never stands for a single item.
    if (more)
        CtlFrameListAddItem(list, 0x30, AP_REWARD_MORE_CODE, AchievementRewardMoreProc, nullptr);
    else if (firstExtra)
        add(firstExtra);
    CtlFrameListSetArrangeHandler(list, ItemsArrange);
    CtlFrameListSetMeasureHandler(list, ItemsMeasure);
}

// Describes one column from the top down: headline, amounts row, bonuses, items, with dividers
// between. Frames are named by child code, so the codes must match those Show used, and each Begin
// needs its End for the nesting to hold. Clearing first lets the layout be built again from
// scratch.
void AchievementPointRewardTooltip::BuildLayout(CtlWidgetLayout* layout) {
    CtlWidgetLayout& l = *layout;
    l.Clear();
    if (!m_shown)
        return;
    l.BeginColumn(0);
    l.AddFrame(AP_REWARD_CHILD_HEADLINE, 0x114);
    l.AddFrame(AP_REWARD_CHILD_DIVIDER_TOP, 0x130);
    l.BeginRow(0x114);
    // From the right: coins, meter 2, meter 0.
    const struct {
        bool present;
        uint32_t code, divider;
    } amounts[3] = {{m_amounts[2], AP_REWARD_CHILD_COINS, AP_REWARD_CHILD_DIVIDER_COINS},
                    {m_amounts[1], AP_REWARD_CHILD_METER2, AP_REWARD_CHILD_DIVIDER_METER2},
                    {m_amounts[0], AP_REWARD_CHILD_METER0, AP_REWARD_CHILD_DIVIDER_METER0}};
    // Walks the amounts in the reverse of Show's order because this row is filled from its right
    // end. An amount that is 0 has no child and takes no room.
    for (const auto& a : amounts) {
        if (!a.present)
            continue;
        l.BeginColumn(0x8A);
        l.AddSpace(10, 0x10);
        l.AddFrame(a.code, 0x118);
        l.AddSpace(6, 0x1);
        l.End();
        // Show made a divider only where something stands to the left, so asking for the frame
        // follows that rule without repeating it. With a title and coins the row is coins, the
        // coins' divider, title; with coins alone there is no divider and no gap for one.
        if (FrameGetChild(m_frameId, a.divider)) {
            l.AddSpace(8, 0x8);
            l.AddFrame(a.divider, 0xC8);
            l.AddSpace(8, 0x8);
        }
    }
    // Added last, which makes it the leftmost part of the row.
    if (m_title)
        l.AddFrame(AP_REWARD_CHILD_TITLE, 0x94);
    l.End();
    l.AddFrame(AP_REWARD_CHILD_DIVIDER_AMOUNTS, 0x130);
    if (m_bonuses) {
        l.AddSpace(6, 0x10);
        l.BeginRow(0x130);
        l.AddFrame(AP_REWARD_CHILD_BONUS_CAPTION, 0x86);
        l.AddSpace(12, 0x4);
        l.AddFrame(AP_REWARD_CHILD_BONUSES, 0xA2);
        l.End();
        l.AddSpace(6, 0x10);
    }
    // Tests the flag set when the list was created, not whether the list has entries: if FillItems
    // chose none, the divider and caption still take their place.
    if (m_items) {
        l.AddFrame(AP_REWARD_CHILD_DIVIDER_BONUSES, 0x130);
        l.AddSpace(6, 0x10);
        l.AddFrame(AP_REWARD_CHILD_ITEMS_CAPTION, 0x114);
        l.AddSpace(4, 0x10);
        l.AddFrame(AP_REWARD_CHILD_ITEMS, 0x114);
        l.AddSpace(6, 0x10);
    }
    l.AddSpace(6, 0x10);
    l.AddSpace(4, 0x10);
    l.End();
}

// No nodes means Show has not built the layout yet, and m_limit is then not set by it either, so
// the size is given as zero.
void AchievementPointRewardTooltip::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = m_layout.NodeCount() ? m_layout.Measure(m_limit) : Coord2f{0, 0};
}

// Places the children in the content rectangle by the nodes BuildLayout stored; before Show there
// is nothing to place.
void AchievementPointRewardTooltip::OnArrange(FrameArrangeRecord* record) {
    if (m_layout.NodeCount())
        m_layout.Arrange(record->content);
}

}  // namespace Ui
