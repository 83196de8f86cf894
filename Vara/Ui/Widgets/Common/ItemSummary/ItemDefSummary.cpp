// The item definition summary: icon and name in one row.

#include "Vara/Ui/Widgets/Common/ItemSummary/ItemDefSummary.h"

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Widgets/ContextMenu/CmSmall.h"
#include "Vara/World/Item/ItemConst.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemInt.h"

namespace Ui {

namespace {

// Shows an item definition as a fixed-size row and handles presses on it. The icon child holds the
// current definition, so GetItemDef and OnPress read it back from there and the row keeps no copy.
// SetItemDef feeds the icon and, if present, the name text. A right press asks
// ItemDefSummaryOffersMenu, whose answer depends on the content record and then on the replaceable
// test kept here or the controlled character.
ItemDefSummaryUseTest s_summaryUseTest = nullptr;
// Set after the first missing unlock record, so that repeated presses do not fill the log.
// Installing a test clears it.
bool s_summaryLoggedNoUnlock = false;

// The first value of a record (after its header), 0 when unreadable.
uint32_t SummaryUnlockValue(const void* record) {
    // Goes from the pointer back to an arena offset, so that the four bytes after the header are
    // fetched through ContentArenaRange and a null range gives 0.
    const uint8_t* field =
        record ? ContentArenaRange(ContentArenaOffsetOf(record) + ContentSchema::RECORD_HEADER_BYTES, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}

}  // namespace

void ItemDefSummarySetUseTest(ItemDefSummaryUseTest test) {
    s_summaryUseTest = test;
    s_summaryLoggedNoUnlock = false;
}

// Unreadable definitions and transmutation items without an unlock value are refused first. What
// remains is decided by the installed test, or else by the controlled character and the item
// itself.
bool ItemDefSummaryOffersMenu(const void* itemDef) {
    ItemConstDef def;
    if (!itemDef || !ItemConstReadDef(itemDef, &def))
        return false;
    uint32_t unlockId = 0;
    if (def.itemType == ConstItem::ITEM_TYPE_CONSUMABLE && def.consumableType == ITEM_DEF_SUMMARY_CONSUMABLE_TRANSMUTATION) {
        // The record comes from the content: one it lacks offers nothing.
        if (!def.unlocked) {
            if (!s_summaryLoggedNoUnlock)
                LogPrintfA(LOG_ERROR, "item summary: a transmutation item without its unlock record: no menu");
            s_summaryLoggedNoUnlock = true;
            return false;
        }
        unlockId = SummaryUnlockValue(def.unlocked);
        // A record that is there but holds 0 is refused as well, without a log line.
        if (!unlockId)
            return false;
    }
    // An installed test replaces both checks below, the controlled character and the preview, but
    // not the unlock checks above.
    if (s_summaryUseTest)
        return s_summaryUseTest(itemDef, unlockId);
    CharClient::CContext* chars = CharClientContext();
    if (!chars || !chars->GetControlledCharacter())
        return false;
    // A transmutation item with unlock value 7 passes without a preview; other items have unlockId
    // 0 here and rest on ItemConstCanPreview.
    return unlockId != 0 || ItemConstCanPreview(def);
}

void ItemDefSummaryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ItemDefSummary>::Proc(hdr, in, out);
}

ItemDefImage* ItemDefSummary::Icon() const {
    const uint32_t icon = FrameGetChild(m_frameId, ITEM_DEF_SUMMARY_CHILD_ICON);
    return icon ? static_cast<ItemDefImage*>(FrameGetInstance(icon)) : nullptr;
}

void ItemDefSummary::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0x1F);
    // This class keeps the empty OnItemDefImageClicked, so OnPress runs just for presses that
    // reach this frame as its own messages.
    if (auto* icon = CtlInstanceCreateChild<ItemDefImage>(m_frameId, 0x30, ITEM_DEF_SUMMARY_CHILD_ICON,
                                                          static_cast<IItemDefImageNotify*>(this)))
        FrameSetDepth(icon->m_frameId, 0);
    // No name child is made for this style, which is why SetItemDef and OnArrange test for one.
    if (FrameTestStyles(m_frameId, ITEM_DEF_SUMMARY_STYLE_NO_NAME))
        return;
    const uint32_t name = FrameCreate(m_frameId, 0x30, ITEM_DEF_SUMMARY_CHILD_NAME, CtlTextProc, nullptr);
    CtlTextSetFont(name, 5);
    FrameSetDepth(name, 0);
}

void ItemDefSummary::SetItemDef(const void* itemDef, uint32_t count) {
    if (ItemDefImage* icon = Icon()) {
        icon->SetDef(itemDef, nullptr);
        icon->SetCount(count);
    }
    const uint32_t name = FrameGetChild(m_frameId, ITEM_DEF_SUMMARY_CHILD_NAME);
    if (!name)
        return;
    // The count goes to the icon; the name is always encoded for 1. A null definition clears the
    // text.
    CtlTextSetCodedText(name, itemDef ? ItemIntDefName(itemDef, nullptr, 1, IS_NAME_SECOND_COLORS).words : u"");
    FrameInvalidateMeasure(m_frameId);
}

const void* ItemDefSummary::GetItemDef() const {
    const ItemDefImage* icon = Icon();
    return icon ? icon->GetItemDef() : nullptr;
}

void ItemDefSummary::GetIconRect(Rect2f* out) const {
    const uint32_t icon = FrameGetChild(m_frameId, ITEM_DEF_SUMMARY_CHILD_ICON);
    if (!icon) {
        *out = Rect2f{};
        return;
    }
    // The icon's rectangle is relative to this frame, hence the conversion with m_frameId and not
    // the icon's id.
    const Rect2f local = FrameGetRect(icon);
    *out = FrameLocalToScreenRect(m_frameId, local);
}

void ItemDefSummary::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{ITEM_DEF_SUMMARY_WIDTH, ITEM_DEF_SUMMARY_HEIGHT};
}

void ItemDefSummary::OnArrange(FrameArrangeRecord* record) {
    // The area shrinks from the left as the row is filled: 4 of margin, 36 for the icon, 8 of gap.
    // The name thus starts 48 from the content's left edge, and the order of these calls sets the
    // layout.
    Rect2f area = record->content;
    FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &area, 4);
    FrameMarginsParams icon{FrameMarginsParams::INPUT_WIDTH_FIXED | FrameMarginsParams::INPUT_HEIGHT_FIXED,
                            ITEM_DEF_SUMMARY_ICON_SIDE, ITEM_DEF_SUMMARY_ICON_SIDE};
    FrameSetMargins(FrameGetChild(m_frameId, ITEM_DEF_SUMMARY_CHILD_ICON),
                    FRAME_MARGINS_CONSUME_HORIZONTAL | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER, &area,
                    &icon);
    FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &area, 8);
    if (const uint32_t name = FrameGetChild(m_frameId, ITEM_DEF_SUMMARY_CHILD_NAME)) {
        FrameMarginsParams text{};
        FrameSetMargins(name, FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER, &area, &text);
    }
}

void ItemDefSummary::OnPress(const FrameMouseRecord& record) {
    const void* itemDef = GetItemDef();
    // An empty row ignores presses altogether, and its owner is not told.
    if (!itemDef)
        return;
    if (record.button == 0) {
        // The whole modifier word is compared, so Ctrl with Shift (2 + 4 = 6) neither links nor
        // sends.
        if (record.extra == ITEM_IMAGE_CLICK_LINK)
            UiChatLinkInsertItem(1, itemDef, nullptr, nullptr, nullptr);
        else if (record.extra == ITEM_IMAGE_CLICK_SEND)
            UiChatLinkSendItem(1, itemDef, nullptr, nullptr, nullptr);
        // A left press also closes a menu left open by an earlier right press.
        if (const uint32_t menu = FrameGetChild(m_frameId, ITEM_DEF_SUMMARY_CHILD_MENU))
            FrameDestroy(menu);
    } else if (record.button == 2 && ItemDefSummaryOffersMenu(itemDef)) {
        // The menu becomes a child of this row under the code that the left press looks up to
        // close it.
        CmItemDefOpen(m_frameId, ITEM_DEF_SUMMARY_CHILD_MENU, Coord2f{record.x, record.y},
                      itemDef, CM_ITEM_DEF_TYPE_ITEM);
    }
    // Reached for every button, also when no menu was offered. It stands last, and no member is
    // used after the owner has been told.
    FrameNotify(m_frameId, ITEM_DEF_SUMMARY_NOTIFY_CLICKED, 0, nullptr);
}

void ItemDefSummary::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_MOUSE_DOWN)
        OnPress(*static_cast<const FrameMouseRecord*>(in));
}

}  // namespace Ui
