// The item comparison tooltip: the item's own tooltip with, beside it, one
// tooltip per equipped item it would replace, on the side away from the
// pointer.

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/ToolTip/TtItemInt.h"

// For a frame of 400 by 300, a pointer at (300, 100) is right and in the lower half, giving 0 + 1
// = 1. The exact centre counts as right and upper, giving 3.
uint32_t TtItemComparisonLayout(Coord2f pointer, Coord2f frameSize) {
    const bool right = pointer.x >= frameSize.x / 2;
    // y grows upward: the lower half stacks from the bottom.
    const bool lower = pointer.y < frameSize.y / 2;
    return (lower ? 0 : 2) + (right ? 1 : 0);
}

namespace {

constexpr float COMPARE_WIDTH_MAX = CTL_TOOLTIP_MAX_WIDTH;
constexpr float COMPARE_GAP = 20;
// The same bit as TT_ITEM_STYLE_NO_PREVIEW_NOTE (1024), so the pages of the equipped items leave
// out the preview note.
constexpr uint32_t COMPARE_STYLE = 0x400;
constexpr uint32_t TT_COMPARE_DIALOG_STYLE = 48;
constexpr uint32_t TT_COMPARE_PAGE_STYLE = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
// Registering and unregistering with the inventory both pass this name, so they must go on sharing
// it.
constexpr const char16_t* LISTENER_NAME = u"CItemComparisonToolTipFrame";

// Child 0 is the shown item's tooltip and children 1 to m_compareCount are the column beside it.
// The frame listens to the character's inventory and to the item, and makes all the children again
// when the equipment changes.
class CItemComparisonToolTipFrame final : public CCtlController,
                                          private ItemClient::IItemNotify,
                                          private CharClient::IInventoryNotify {
public:
    void OnCreate(void* createParam) override {
        ASSERTMSG(createParam, "msg.createParam");
        // A full copy, because the caller releases its own parameters after the create call while
        // Rebuild needs them for as long as the frame lives.
        m_params.CopyFrom(*static_cast<const ItemToolTipCreateParams*>(createParam));
        CharClient::CContext* characters = CharClientContext();
        m_character = characters ? characters->GetControlledCharacter() : nullptr;
        // The inventory is remembered only after registering, so a set m_inventory means there is
        // a registration to take back.
        if (CharClient::CInventory* inventory = m_character ? m_character->GetInventory() : nullptr) {
            inventory->RegisterNotify(this, LISTENER_NAME);
            m_inventory = inventory;
        }
        if (m_params.item)
            m_params.item->RegisterNotify(this);
        FrameSetMouseInput(m_frameId, 0);
        Rebuild();
    }
    // The listeners go first: m_params.item is still needed to unregister and is no longer to be
    // used after Release.
    void OnDestroy() override {
        if (m_inventory)
            m_inventory->UnregisterNotify(this, LISTENER_NAME);
        m_inventory = nullptr;
        if (m_params.item)
            m_params.item->UnregisterNotify(this);
        m_params.Release();
    }
    // The tips beside the item are stacked: heights of 120 and 100 with one gap of 20 make 240. If
    // the main tip is 150 and the tallest equipped note 15, the main side needs 165 and the frame
    // becomes 240 high. The widths are the widest column tip, a gap and the main tip.
    void OnMeasure(FrameMeasureRecord* record) override {
        float compWidth = 0, compHeight = 0, equipped = 0;
        for (uint32_t i = 1; i <= m_compareCount; ++i) {
            const uint32_t tip = FrameGetChild(m_frameId, i);
            const Coord2f size = FrameMeasureOrZero(tip, Coord2f{COMPARE_WIDTH_MAX, SIZE_LIMIT});
            compWidth = std::max(compWidth, size.x);
            compHeight += size.y + (i > 1 ? COMPARE_GAP : 0);
            equipped = std::max(equipped, EquippedHeight(i));
        }
        if (m_compareCount)
            compWidth += COMPARE_GAP;
        const Coord2f main = FrameMeasureOrZero(FrameGetChild(m_frameId, 0), Coord2f{COMPARE_WIDTH_MAX, SIZE_LIMIT});
        *record->nativeSize = Coord2f{std::max(0.0f, main.x + compWidth), std::max(compHeight, main.y + equipped)};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        TtItemTellSizeChanged(m_frameId, &m_placedSize);
        const Rect2f content = record->content;
        const Coord2f size{content.x1 - content.x0, content.y1 - content.y0};
        // The pointer is brought into the frame's coordinates and then made relative to the
        // content area, as the layout function expects.
        const Coord2f pointer = FrameScreenToLocal(m_frameId, FrameGetPointerPos());
        m_placement = TtItemComparisonLayout(Coord2f{pointer.x - content.x0, pointer.y - content.y0}, size);
        ASSERTMSG(m_placement != TT_COMPARE_LAYOUTS, "m_layout != LAYOUTS");
        // Bit 0 of the layout is the right side, and the values 2 and 3 are the upper half.
        const bool right = (m_placement & 1) != 0, top = m_placement >= 2;
        // Only the first equipped tip stands next to the main one, so its note height (e1) and its
        // full height (c1) are what the main tip is lined up with.
        const float e1 = m_compareCount ? EquippedHeight(1) : 0;
        float compWidth = 0;
        for (uint32_t i = 1; i <= m_compareCount; ++i)
            compWidth = std::max(compWidth, FrameMeasureOrZero(FrameGetChild(m_frameId, i),
                                                               Coord2f{COMPARE_WIDTH_MAX, SIZE_LIMIT}).x);
        const uint32_t mainTip = FrameGetChild(m_frameId, 0);
        const Coord2f main = FrameMeasureOrZero(mainTip, Coord2f{COMPARE_WIDTH_MAX, SIZE_LIMIT});
        const float c1 =
            m_compareCount ? FrameMeasureOrZero(FrameGetChild(m_frameId, 1), Coord2f{COMPARE_WIDTH_MAX, SIZE_LIMIT}).y : 0;
        // The column of equipped items on the side away from the pointer.
        Rect2f column = content;
        // With the pointer on the right the main tip takes the right edge and the column the left.
        // For a content width of 400, a main tip of 200 and a column of 180, the column ends at
        // 180 and the main tip starts at 200, which leaves the measured gap of 20.
        if (right)
            column.x1 = std::min(content.x1, content.x0 + compWidth);
        else
            column.x0 = std::max(content.x0, content.x1 - compWidth);
        // When stacking from the bottom, a main side higher than the first equipped tip lifts the
        // column so that their tops meet. With 165 against 120 the column starts 45 up. The main
        // tip's own position below handles the opposite case.
        if (!top && main.y + e1 > c1)
            column.y0 = std::min(column.y1, content.y0 + main.y + e1 - c1);
        const uint32_t horizontal = right ? FRAME_MARGINS_PLACE_LEFT : FRAME_MARGINS_PLACE_RIGHT;
        const uint32_t vertical = top ? FRAME_MARGINS_PLACE_TOP : FRAME_MARGINS_PLACE_BOTTOM;
        // Each placement takes the tip's height off the column and the inset takes the gap, so the
        // next tip lands beyond it. The loop ends once no height is left.
        for (uint32_t i = 1; i <= m_compareCount && column.y1 > column.y0; ++i) {
            const uint32_t tip = FrameGetChild(m_frameId, i);
            if (!tip)
                continue;
            FrameMarginsParams params{};
            // The same width limit as in OnMeasure; another value could wrap the texts differently
            // from the size measured.
            params.inputMask = FrameMarginsParams::INPUT_WIDTH_MAX;
            params.width = COMPARE_WIDTH_MAX;
            FrameSetMargins(tip, horizontal | vertical | FRAME_MARGINS_CONSUME_VERTICAL, &column, &params);
            FrameMarginsInset(vertical, &column, COMPARE_GAP);
        }
        if (mainTip) {
            const float x = right ? content.x1 - main.x : content.x0;
            // From the bottom the main tip is lifted when the first equipped tip is higher: 200
            // against 165 puts it 35 up, tops level again. From the top it hangs from the upper
            // edge.
            const float y = top ? content.y1 - (main.y + e1) : content.y0 + std::max(0.0f, c1 - (main.y + e1));
            FrameSetPosSize(mainTip, Coord2f{x, y}, Coord2f{main.x, main.y + e1});
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override {
        (void)in, (void)out;
        // The layout depends on where the pointer stands relative to the frame, so a move can
        // change the side of the column without any change in size.
        if (msgId == FRAME_MSG_MOVED) {
            FrameInvalidateArrange(m_frameId);
        }
    }

private:
    // The note belongs to the item tooltip, which is the page inside the dialog, so the question
    // goes to the page. The height stays 0 without a tip or a page.
    float EquippedHeight(uint32_t code) const {
        float height = 0;
        if (const uint32_t tip = FrameGetChild(m_frameId, code))
            if (const uint32_t content = CtlDialogGetPageFrame(tip))
                FrameSendMsg(content, TT_ITEM_MSG_GET_EQUIPPED_HEIGHT, nullptr, &height);
        return height;
    }
    // A dialog in the tooltip look whose page is an item tooltip.
    uint32_t AddTooltip(uint32_t code, uint32_t styles, const ItemToolTipCreateParams& params) {
        // The page tells its dialog when its texts change its size.
        const uint32_t dialog = CtlDialogCreate(m_frameId, TT_COMPARE_DIALOG_STYLE, code, styles | TT_COMPARE_PAGE_STYLE,
                                                TtItemProc, const_cast<ItemToolTipCreateParams*>(&params));
        if (FrameIsValid(dialog))
            CtlTooltipApplyDialogStyle(dialog);
        return dialog;
    }
    // Destroys the tips and makes them again from m_params and the current equipment. Once the
    // item has been destroyed it does nothing, and the tips stay as they were last built.
    void Rebuild() {
        if (m_itemGone)
            return;
        // The sections' styles go on to every tooltip (the buy side's no value).
        uint32_t contentStyles = 0;
        for (uint32_t style : {TT_ITEM_STYLE_NO_VALUE, TT_ITEM_STYLE_NO_PREVIEW_NOTE})
            if (FrameTestStyles(m_frameId, style))
                contentStyles |= style;
        // The old count must still stand here, as it tells which children exist. On the first call
        // it is 0 and child 0 does not exist yet.
        for (uint32_t i = 0; i <= m_compareCount; ++i)
            FrameDestroyIfValid(FrameGetChild(m_frameId, i));
        m_compareCount = 0;
        // This flag marks the tips beside the item and is added to them below; the shown item must
        // not bring it along.
        ASSERTMSG(!(m_params.flags & ToolTip::ITEM_TOOL_TIP_FLAG_CURRENTLY_EQUIPPED),
                  "!IS_TRUE(m_createParams.flags & ToolTip::ITEM_TOOL_TIP_FLAG_CURRENTLY_EQUIPPED)");
        TArray<ItemClient::CItem*> equipped;
        if (m_params.item)
            TtItemGetComparableEquippedItems(m_params.item, &equipped);
        else if (m_params.itemDef)
            TtItemGetComparableEquippedItemsForDef(m_params.itemDef, &equipped);
        // The item's own definition is preferred; the definition from the parameters serves when
        // there is no item or it has none.
        const void* mainDef = m_params.item && m_params.item->HasDef() ? m_params.item->GetDefRecord() : m_params.itemDef;
        ItemConstDef def;
        const bool hasDef = mainDef && ItemConstReadDef(mainDef, &def);
        ITtItemEnv& env = TtItemEnv();
        // Without a selected weapon set the hands name no slot: the weapon
        // is then compared as one that fits a single hand.
        const uint32_t mainSlot = env.SelectedMainSlot(), offSlot = env.SelectedOffSlot();
        const bool bothHands = hasDef && def.itemType == ConstItem::ITEM_TYPE_WEAPON && mainSlot < TT_EQUIP_SLOTS &&
                               offSlot < TT_EQUIP_SLOTS && env.Fits(mainDef, mainSlot) && env.Fits(mainDef, offSlot);
        // With several equipped items the new one can take the place of a single one: a weapon
        // either hand holds, or a trinket whose type is not 1. Each equipped tip is then compared
        // with the new item, instead of the new item with their sum.
        const bool split = (bothHands || (hasDef && def.itemType == ConstItem::ITEM_TYPE_TRINKET && def.trinketType != 1)) &&
                           equipped.Count() > 1;
        ItemToolTipCreateParams main;
        main.CopyFrom(m_params);
        const auto compare = [&](ItemClient::CItem* item, const void* itemDef) {
            ItemToolTipCreateParams params;
            params.Init(item, item ? nullptr : itemDef);
            params.flags = m_params.flags | ToolTip::ITEM_TOOL_TIP_FLAG_CURRENTLY_EQUIPPED;
            params.count = 1;
            const void* equippedDef = item ? item->GetDefRecord() : itemDef;
            // A weapon for either hand against two equipped ones puts mainDef in both side tips. A
            // two-handed weapon against the same two puts both of their definitions in the main
            // list, where the attribute lines add them up. The limit keeps that list within what
            // the body accepts.
            if (split && mainDef)
                params.compareList.Add(mainDef);
            else if (equippedDef && main.compareList.Count() < TT_ITEM_COMPARE_MAX)
                main.compareList.Add(equippedDef);
            // The count goes up before the call, so the codes start at 1 and leave 0 for the main
            // tip.
            AddTooltip(++m_compareCount, contentStyles | COMPARE_STYLE, params);
            params.Release();
        };
        for (ItemClient::CItem* item : equipped)
            compare(item, nullptr);
        for (const void* itemDef : m_params.compareList)
            compare(nullptr, itemDef);
        // The main tip is made last because the calls above were still filling its comparison
        // list. Its code of 0 keeps it the main one all the same.
        AddTooltip(0, contentStyles, main);
        main.Release();
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }

    // What the character has equipped changes: everything again.
    void OnInventoryChanged(CharClient::CCharacter* character) {
        // The frame registers with the controlled character's inventory alone, so no other
        // character is expected here.
        ASSERTMSG(character == m_character, "character == m_character");
        Rebuild();
    }
    void OnItemEquipped(CharClient::CCharacter* character, uint32_t) override { OnInventoryChanged(character); }
    void OnItemUnequipped(CharClient::CCharacter* character, CharClient::CInvItem*, uint32_t) override {
        OnInventoryChanged(character);
    }
    void OnSelectedWeaponSetChanged(CharClient::CCharacter* character, uint32_t, uint32_t) override {
        OnInventoryChanged(character);
    }
    // Takes the registration back while the inventory can still be reached and clears the pointer,
    // so OnDestroy does not touch it later. The tips stay as they are.
    void OnInventoryDestroyed(CharClient::CCharacter* character) override {
        ASSERTMSG(character == m_character, "character == m_character");
        if (m_inventory)
            m_inventory->UnregisterNotify(this, LISTENER_NAME);
        m_inventory = nullptr;
        m_character = nullptr;
    }
    // Clearing the pointer keeps OnDestroy from unregistering from an item that is gone, and the
    // flag stops later inventory changes from rebuilding without it.
    void OnItemDestroyed(ItemClient::CItem* item) override {
        ASSERTMSG(m_params.item == item, "m_createParams.item == item");
        item->UnregisterNotify(this);
        m_params.item = nullptr;
        m_itemGone = true;
    }

    // The frame's own copy, released in OnDestroy. Its item pointer is cleared if the item is
    // destroyed first.
    ItemToolTipCreateParams m_params;
    CharClient::CCharacter* m_character = nullptr;
    CharClient::CInventory* m_inventory = nullptr;
    bool m_itemGone = false;
    // Starts at 4 (TT_COMPARE_LAYOUTS), which is no layout, until the first arrange picks one.
    uint32_t m_placement = TT_COMPARE_LAYOUTS;
    // Also the highest child code in the column, as those codes run from 1 without gaps.
    uint32_t m_compareCount = 0;
    Coord2f m_placedSize{0, 0};
};

}  // namespace

void TtItemComparisonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CItemComparisonToolTipFrame>::Proc(hdr, in, out);
}
