// The inventory overflow's notice and items dialog.

#include "Vara/Ui/Widgets/Dialog/DlgOverflow.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/World/Item/ItCliItem.h"

namespace DlgOverflowFile {

namespace Loc = CharClient::ConstItem;

// Shows the items in a character's inventory overflow through two pages: a notice whose button
// closes its dialog, and an items page with a square for each item and a button that asks for them
// all. The items page builds its children from the inventory, then follows the inventory's
// notifications by rebuilding itself or removing one square. Measuring and arranging both work
// from the list of square codes and take their columns from DlgOverflowColumns, so they agree on
// the rows. The page is registered with the inventory from its creation until Forget, which has to
// run before the object goes.
constexpr uint32_t STYLES = 0x30;
constexpr uint32_t SLOT_MOUSE_INPUT = 0x19F;
constexpr int32_t NOTICE_FONT = 3, TEXT_FONT = 14;
constexpr float NOTICE_INSET = 5, NOTICE_GAP = 10, NOTICE_MAX_TEXT = 400;
constexpr float TOP_INSET = 20, TEXT_GAP = 5, BUTTON_GAP = 25;
constexpr uint32_t CORNER_ICON = 19;
constexpr uint32_t CLOSE_TIMER = 1;
constexpr uint32_t SLOT_COLOR = 0xFF5A5046;
// Given both when registering and when unregistering, so the two calls name the same listener.
const char16_t* const LISTENER_NAME = u"OvahfloDlg";

using InventorySource = CharClient::CInventory* (*)();
// When set, it replaces the controlled character's inventory. It is asked only when an items page
// is created, so a change does not reach a page already open.
constinit InventorySource s_inventorySource = nullptr;

// Null when the context, the controlled character or its inventory is missing; COverflow::OnCreate
// handles that by closing the dialog.
CharClient::CInventory* Inventory() {
    if (s_inventorySource)
        return s_inventorySource();
    const CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
    return character ? character->GetInventory() : nullptr;
}

// A child that could not be made counts as 0 by 0, so the measuring code needs no checks of its
// own.
Coord2f Size(uint32_t frame, Coord2f limits) { return frame ? FrameMeasure(frame, limits) : Coord2f{0, 0}; }

// A coded text child in a font, or a normal button, with a text id.
uint32_t MakeText(uint32_t owner, uint32_t code, uint32_t textId, int32_t font) {
    const uint32_t text = FrameCreate(owner, STYLES, code, CtlDialogTextProc, nullptr);
    if (!text)
        return 0;
    TArray<char16_t> coded;
    TextSetBufferStr(&coded, textId);
    CtlTextSetCodedText(text, coded.Data());
    CtlTextSetFont(text, font);
    FrameSetMouseInput(text, 0);
    return text;
}
uint32_t MakeButton(uint32_t owner, uint32_t code, uint32_t textId) {
    TArray<char16_t> label;
    TextSetBufferStr(&label, textId);
    return FrameCreate(owner, STYLES, code, CtlBtnNormalProc, label.Data());
}

class COverflowNotice final : public CCtlController {
public:
    void OnCreate(void*) override {
        MakeText(m_frameId, DLG_OVERFLOW_NOTICE_CHILD_TEXT, DLG_OVERFLOW_NOTICE_TEXT, NOTICE_FONT);
        MakeButton(m_frameId, DLG_OVERFLOW_NOTICE_CHILD_BUTTON, DLG_OVERFLOW_NOTICE_TEXT_BUTTON);
    }
    // The width offered is capped at 400 and loses 5 on each side, so the text is measured within
    // at most 390. A 300 by 40 text over a 100 by 24 button gives 310 by 84. The last gap of 10
    // stands for the upper and lower insets of 5 that OnArrange takes off: 84 - 10 = 74 = 40 + 10
    // + 24.
    void OnMeasure(FrameMeasureRecord* record) override {
        const float textWidth = std::min(record->maxWidth, NOTICE_MAX_TEXT) - 2 * NOTICE_INSET;
        const Coord2f text = Size(Child(DLG_OVERFLOW_NOTICE_CHILD_TEXT), Coord2f{textWidth, record->maxHeight});
        const Coord2f button = Size(Child(DLG_OVERFLOW_NOTICE_CHILD_BUTTON), Coord2f{textWidth, record->maxHeight});
        *record->nativeSize = Coord2f{std::max(text.x, button.x) + 2 * NOTICE_INSET,
                                      text.y + NOTICE_GAP + button.y + NOTICE_GAP};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const Rect2f r{record->content.x0 + NOTICE_INSET, record->content.y0 + NOTICE_INSET,
                       record->content.x1 - NOTICE_INSET, record->content.y1 - NOTICE_INSET};
        const float width = r.x1 - r.x0;
        // y1 is the upper edge: the text hangs from it, and the button stands on y0, each centred
        // across the width.
        float top = r.y1;
        if (const uint32_t text = Child(DLG_OVERFLOW_NOTICE_CHILD_TEXT)) {
            const Coord2f size = FrameMeasure(text, Coord2f{width, r.y1 - r.y0});
            FrameSetPosSize(text, Coord2f{r.x0 + (width - size.x) / 2, top - size.y}, size);
            top -= size.y + NOTICE_GAP;
        }
        if (const uint32_t button = Child(DLG_OVERFLOW_NOTICE_CHILD_BUTTON)) {
            const Coord2f size = FrameMeasure(button, Coord2f{width, top - r.y0});
            FrameSetPosSize(button, Coord2f{r.x0 + (width - size.x) / 2, r.y0}, size);
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->childCode == DLG_OVERFLOW_NOTICE_CHILD_BUTTON && record->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Ui::DialogManagerGet()->CloseDialog(DLG_OVERFLOW_NOTICE_DIALOG);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
};

// The items page. m_inventory is set only while this object is registered with it, so a null there
// means there is nothing to listen to or to unregister.
class COverflow final : public CCtlController, private CharClient::IInventoryNotify {
public:
    // Usually finds nothing left to do after OnDestroy or Close, since Forget clears the pointer.
    ~COverflow() override { Forget(); }

    void OnCreate(void*) override {
        m_inventory = Inventory();
        if (!m_inventory) {
            // Nothing to show: the dialog goes once it is made.
            LogPrintfA(LOG_ERROR, "overflow dialog: no inventory");
            FrameSetTimer(m_frameId, CLOSE_TIMER, 0);
            return;
        }
        m_inventory->RegisterNotify(this, LISTENER_NAME);
        if (const uint32_t dialog = FrameGetParent(m_frameId))
            CtlDialogSetCornerIcon(dialog, CORNER_ICON);
        Rebuild();
    }
    void OnDestroy() override { Forget(); }

    void OnMeasure(FrameMeasureRecord* record) override {
        // The children are measured against the grid's width and not the width offered, so the
        // page asks for the same columns wherever it is placed.
        const Coord2f limits{DLG_OVERFLOW_GRID_WIDTH, record->maxHeight};
        const Coord2f text = Size(Child(DLG_OVERFLOW_CHILD_TEXT), limits);
        const Coord2f button = Size(Child(DLG_OVERFLOW_CHILD_TAKE), limits);
        float width = std::max(text.x, button.x);
        // BUTTON_GAP of 25 equals the TOP_INSET of 20 and the TEXT_GAP of 5 that OnArrange takes
        // off around the text. Changing one of them without the others makes the measured height
        // wrong for the arranged rows.
        float height = text.y + BUTTON_GAP + button.y;
        const uint32_t slots = m_slots.Count();
        if (slots) {
            // One square stands for all, as MakeSlot gives them the same size.
            const Coord2f slot = Size(Child(m_slots[slots - 1]), limits);
            const uint32_t columns = DlgOverflowColumns(slot.x, slots);
            // Rounds up so that a part-filled row counts: 7 squares in 3 columns give (7 + 2) / 3
            // = 3 rows, with 2 gaps between them.
            const uint32_t rows = (slots + columns - 1) / columns;
            ASSERTMSG(rows, "rows");
            width = std::max(width, columns * slot.x + (columns - 1) * DLG_OVERFLOW_SLOT_GAP);
            height += rows * slot.y + (rows - 1) * DLG_OVERFLOW_SLOT_GAP;
        }
        *record->nativeSize = Coord2f{width, height};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const Rect2f r = record->content;
        const float width = r.x1 - r.x0;
        float top = r.y1 - TOP_INSET;
        if (const uint32_t text = Child(DLG_OVERFLOW_CHILD_TEXT)) {
            const Coord2f size = FrameMeasure(text, Coord2f{width, top - r.y0});
            FrameSetPosSize(text, Coord2f{r.x0 + (width - size.x) / 2, top - size.y}, size);
            top -= size.y;
        }
        top -= TEXT_GAP;
        const uint32_t slots = m_slots.Count();
        if (slots) {
            const Coord2f slot = Size(Child(m_slots[slots - 1]), Coord2f{width, top - r.y0});
            const uint32_t columns = DlgOverflowColumns(slot.x, slots);
            // Rows go from the top down, each centred by its own width. With 7 squares in 3
            // columns the rows start at 0, 3 and 6 and hold 3, 3 and 1, so the last square stands
            // alone in the middle.
            for (uint32_t first = 0; first < slots; first += columns) {
                const uint32_t k = std::min(columns, slots - first);
                const float rowWidth = k * slot.x + (k - 1) * DLG_OVERFLOW_SLOT_GAP;
                float x = r.x0 + (width - rowWidth) / 2;
                for (uint32_t i = first; i < first + k; ++i) {
                    if (const uint32_t child = Child(m_slots[i]))
                        FrameSetPosSize(child, Coord2f{x, top - slot.y}, slot);
                    // Moves on even when the child was not found, which leaves its place empty and
                    // the others where they belong.
                    x += slot.x + DLG_OVERFLOW_SLOT_GAP;
                }
                top -= slot.y + DLG_OVERFLOW_SLOT_GAP;
            }
        }
        if (const uint32_t button = Child(DLG_OVERFLOW_CHILD_TAKE)) {
            const Coord2f size = FrameMeasure(button, Coord2f{width, record->height});
            FrameSetPosSize(button, Coord2f{r.x0 + (width - size.x) / 2, r.y0}, size);
        }
    }

    // Writing 1 to the result refuses the close request. The inventory is tested before
    // OverflowItems, which uses it unchecked; once Forget has run, the request goes through.
    void OnMsgEx(const FrameMsgHeader* hdr, void*, void* out) override {
        // Items left in the overflow keep the dialog open.
        if (hdr->msgId == CTL_DIALOG_PAGE_CLOSE_REQUEST && m_inventory && OverflowItems() && out)
            *static_cast<uint32_t*>(out) = 1;
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_TIMER && static_cast<const FrameTimerRecord*>(in)->id == CLOSE_TIMER) {
            // Close destroys the frame and may take this object with it, so nothing here may touch
            // a member afterwards.
            Close();
            return;
        }
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->childCode == DLG_OVERFLOW_CHILD_TAKE && record->notifyId == CTL_BTN_NOTIFY_CLICKED)
            TakeAll();
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // Counts the filled slots, as empty ones can lie between them. The caller must have checked
    // m_inventory.
    uint32_t OverflowItems() const {
        uint32_t count = 0;
        for (uint32_t i = 0; i < m_inventory->GetOverflowSlotCount(); ++i)
            count += m_inventory->GetOverflowItem(i) ? 1 : 0;
        return count;
    }

    void Rebuild() {
        // This takes the text and the button too, so both are made again below. The list is
        // emptied along with the children, or it would name squares that no longer exist.
        FrameDestroyChildren(m_frameId);
        m_slots.Clear();
        MakeText(m_frameId, DLG_OVERFLOW_CHILD_TEXT, DLG_OVERFLOW_TEXT, TEXT_FONT);
        MakeButton(m_frameId, DLG_OVERFLOW_CHILD_TAKE, DLG_OVERFLOW_TEXT_TAKE);
        for (uint32_t i = 0; m_inventory && i < m_inventory->GetOverflowSlotCount(); ++i)
            if (CharClient::CInvItem* item = m_inventory->GetOverflowItem(i))
                MakeSlot(i, item);
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }
    // The item's icon, or a plain square when it has none.
    void MakeSlot(uint32_t index, CharClient::CInvItem* item) {
        // The code follows the overflow slot and not the position on the page. With items in slots
        // 0 and 2 the codes are the first plus 0 and plus 2, while m_slots has two entries and the
        // squares stand side by side.
        const uint32_t code = DLG_OVERFLOW_CHILD_SLOT_FIRST + index;
        auto* image = CtlInstanceCreateChild<Ui::SimpleImage>(m_frameId, STYLES, code, nullptr);
        if (!image)
            return;
        // An inventory item that is not an ItemClient::CItem gives null here and ends up as the
        // plain square, as does one without a definition or with an empty icon name.
        const auto* world = dynamic_cast<const ItemClient::CItem*>(item);
        const char16_t* icon = world && world->HasDef() ? world->GetIconFileName() : nullptr;
        const Coord2f size{DLG_OVERFLOW_SLOT_SIZE, DLG_OVERFLOW_SLOT_SIZE};
        if (icon && *icon) {
            image->SetImageWhole(icon, size);
        } else {
            image->SetFill();
            image->SetColor(SLOT_COLOR);
            image->SetArtworkDims(size);
            image->SetArtworkContentRect(Rect2f{0, 0, size.x, size.y});
        }
        FrameSetMouseInput(image->m_frameId, SLOT_MOUSE_INPUT);
        // Added only once the image exists, so the layout does not reserve room for a square that
        // failed.
        m_slots.Add(code);
    }
    // The index is the overflow slot, so the list has to be searched for its code: with slots 0
    // and 2 filled, removing slot 2 takes out the entry at position 1. A slot without a square
    // leaves the list as it is.
    void RemoveSlot(uint32_t index) {
        const uint32_t code = DLG_OVERFLOW_CHILD_SLOT_FIRST + index;
        FrameDestroyIfValid(Child(code));
        for (uint32_t i = 0; i < m_slots.Count(); ++i)
            if (m_slots[i] == code) {
                m_slots.RemoveAt(i);
                break;
            }
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }

    void TakeAll() {
        ASSERTMSG(m_inventory, "m_inventory");
        if (!m_inventory)
            return;
        // With 3 free slots and 5 items the request goes out and the no-room message shows as
        // well; with none free only the message shows, and with 5 free only the request goes. The
        // squares are not touched here: they go as the inventory reports its changes.
        const uint32_t free = m_inventory->GetFreeInventorySlotCount();
        if (free > 0)
            m_inventory->RequestSimple71();  // the request that takes the overflow
        if (free < OverflowItems())
            if (ChatClient::CContext* chat = ChatClientContext())
                chat->AddMessage(CHAT_CHANNEL_FEEDBACK, CHAT_DISPLAY_TYPE_ERROR, TextEncodeStr(DLG_OVERFLOW_TEXT_NO_ROOM),
                                 nullptr, Guid{}, -1, 0);
    }

    // Another character's inventory tells nothing to this dialog.
    bool Mine(CharClient::CCharacter* character) const {
        // Also false once Forget has run, so a late notification changes nothing.
        if (m_inventory && character == m_inventory->GetOwnerCharacter())
            return true;
        LogPrintfA(LOG_DEBUG, "overflow dialog: a notification of another character's inventory is ignored");
        return false;
    }
    void OnItemAdded(CharClient::CCharacter* character, CharClient::CInvItem*, uint32_t locationType, uint32_t,
                     uint32_t) override {
        // A rebuild walks the slots in order and so puts the new square in its place; adding it to
        // the list would put it at the end.
        if (Mine(character) && locationType == Loc::LOCATION_INVENTORY_OVERFLOW)
            Rebuild();
    }
    void OnItemRemoved(CharClient::CCharacter* character, CharClient::CInvItem*, uint32_t locationType,
                       uint32_t slot) override {
        if (Mine(character) && locationType == Loc::LOCATION_INVENTORY_OVERFLOW)
            RemoveSlot(slot);
    }
    void OnItemMoved(CharClient::CCharacter* character, uint32_t sourceType, uint32_t sourceSlot, uint32_t destType,
                     uint32_t) override {
        if (!Mine(character))
            return;
        // The destination is tested first because a move within the overflow matches both tests.
        // Taking the source first would remove the item's square without making the one for its
        // new slot.
        if (destType == Loc::LOCATION_INVENTORY_OVERFLOW)
            Rebuild();
        else if (sourceType == Loc::LOCATION_INVENTORY_OVERFLOW)
            RemoveSlot(sourceSlot);
    }
    void OnItemsSwapped(CharClient::CCharacter* character, uint32_t sourceType, uint32_t, uint32_t destType,
                        uint32_t) override {
        // Either side in the overflow means that one of its slots now holds another item, so the
        // icons are made again.
        if (Mine(character) &&
            (sourceType == Loc::LOCATION_INVENTORY_OVERFLOW || destType == Loc::LOCATION_INVENTORY_OVERFLOW))
            Rebuild();
    }
    // The overflow emptied: nothing is left to take.
    void OnOverflowChanged(CharClient::CCharacter* character, bool hasOverflow) override {
        if (Mine(character) && !hasOverflow)
            Close();
    }
    void OnInventoryDestroyed(CharClient::CCharacter* character) override {
        // Mine still needs the inventory to compare the owner; Close then drops the pointer so
        // that no later step uses it.
        if (Mine(character))
            Close();
    }
    // Unregisters first, so that no notification reaches the page while its frames are being
    // destroyed. The parent dialog goes with the page; without a parent only the page's own frame
    // does. Callers must not use the object after this.
    void Close() {
        Forget();
        const uint32_t dialog = FrameGetParent(m_frameId);
        FrameDestroyIfValid(dialog ? dialog : m_frameId);
    }
    // Reached from Close, OnDestroy and the destructor; whichever comes first unregisters, and the
    // rest find a null pointer.
    void Forget() {
        if (m_inventory)
            m_inventory->UnregisterNotify(this, LISTENER_NAME);
        m_inventory = nullptr;
    }

    CharClient::CInventory* m_inventory = nullptr;
    // The child codes of the squares that were made, in the order they are laid out, without gaps
    // for empty overflow slots.
    TArray<uint32_t> m_slots{64};
};

}  // namespace DlgOverflowFile

void DlgOverflowNoticeProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgOverflowFile::COverflowNotice>::Proc(hdr, in, out);
}

void DlgOverflowProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgOverflowFile::COverflow>::Proc(hdr, in, out);
}

// Null goes back to the controlled character's inventory.
void DlgOverflowSetInventorySource(CharClient::CInventory* (*source)()) {
    DlgOverflowFile::s_inventorySource = source;
}

uint32_t DlgOverflowColumns(float slotWidth, uint32_t slots) {
    const float step = slotWidth + DLG_OVERFLOW_SLOT_GAP;
    // Each column is counted with its gap: a grid 300 wide with squares of 50 and gaps of 10 gives
    // 300 / 60 = 5. The test keeps a step of 0 out of the division.
    uint32_t columns = step > 0 ? static_cast<uint32_t>(DLG_OVERFLOW_GRID_WIDTH / step) : 1;
    // At least one column even when a square is wider than the grid: OnMeasure divides by the
    // result, and OnArrange steps its row loop by it, which would not end with 0.
    columns = std::max(columns, 1u);
    // Fewer squares than columns narrow the grid to their number, so 3 squares where 5 would fit
    // give 3. With no squares the cap is left out, as it would return 0.
    return slots ? std::min(columns, slots) : columns;
}
