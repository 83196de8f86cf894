// The container window and its parts: the chest, the requirement icons,
// the contents grid with its slots, and the coin line.

#include "Vara/Ui/Widgets/Dialog/DlgContainerUi.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Core/Basics/Bytes.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace DlgContainerUiFile {

using CharClient::CInvItemDef;
namespace Loc = CharClient::ConstItem;

constexpr uint32_t STYLES = 16;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x101;
constexpr uint32_t LOCATIONS_USED = 0x408;  // the inventory and the shared slots
constexpr uint32_t TITLE_ICON = 145, BACKGROUND_BASE = 10, CORNER_ICON = 11, LAYOUT_SLOT = 10;
// Item flags: offered in the store; bound (not tradable).
constexpr uint32_t FLAG_STORE = 0x100, FLAG_BOUND = 0x10001;
// The dialog's flags.
constexpr uint8_t OFFERED_IN_STORE = 0x01, SHOWN_ONCE = 0x02, CAN_OPEN = 0x04, KEY_IN_STORE = 0x08,
                  OPENING = 0x10, COINS_SHOWN = 0x20;

// The sizes depend on each other: the picture with its inset on both sides fills the square
// exactly, 8 + 48 + 8 = 64, so changing one of them means changing the others.
constexpr float ITEM_SIZE = 64, PICTURE_INSET = 8, PICTURE_SIZE = 48;
constexpr float CHEST_WIDTH = 256, CHEST_HEIGHT = 224, LID_CLOSED = 96, LID_OPEN = 150;
constexpr float GAP = 16, SIDE_SPACE = 48, BUTTON_WIDTH = 128, BUTTON_HEIGHT = 32, COIN_ROOM = 48;
// One step of the pause before a repeated opening. The old results stay for two steps and the
// closed chest for one more, so the new reveal starts after 0.5 + 0.25 = 0.75 seconds.
constexpr float SLIDE_SECONDS = 0.25f;
// This id must stay different from the DLG_CONTAINER_UI_TIMER_ ids, because OnTimer tests it
// before all others and closes the window on it.
constexpr uint32_t TIMER_CLOSE = 5;

// Colours of the parts drawn without art.
constexpr uint32_t FRAME_COLOR = 0xFF2E261E, OVERLAY_COLOR = 0x80000000, HIGHLIGHT_COLOR = 0x60FFE08A;
constexpr uint32_t UNKNOWN_COLOR = 0xFF4A4440, SHOWN_COLOR = 0xFFFFFFFF, DIM_COLOR = 0x80FFFFFF;
constexpr uint32_t BASE_COLOR = 0xFF6B4A2B, LID_COLOR = 0xFF8A6238, OPENED_COLOR = 0xFFE8C66A,
                   SPARKLE_COLOR = 0xC0FFF4C0, COUNT_COLOR = 0xFFFAEBA5;

// The container's name text, from its content record (0: none).
uint32_t NameText(const CInvItemDef* def) {
    // The field is read from the raw content record, four little-endian bytes at a fixed offset. A
    // definition without a record, or a range that comes back null, gives text 0, and the window
    // then sets no title.
    const uint8_t* field =
        def->record ? ContentArenaRange(ContentArenaOffsetOf(def->record) + ContentSchema::ITEM_NAME_TEXT, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}

using InventorySource = CharClient::CInventory* (*)();
// When set, this function replaces the controlled character as the origin of the inventory.
constinit InventorySource s_inventorySource = nullptr;

// A source that is set has the last word: if it returns null, there is no fallback to the
// controlled character. Null also comes back when there is no context or no controlled character,
// so callers must test the result.
CharClient::CInventory* Inventory() {
    if (s_inventorySource)
        return s_inventorySource();
    const CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
    return character ? character->GetInventory() : nullptr;
}

// An item's picture: without its art, a colour of its own.
uint32_t ItemColor(const CInvItemDef* def) {
    if (!def)
        return UNKNOWN_COLOR;
    // The multiplication wraps at 32 bits and spreads neighbouring ids over different colours. The
    // masks then hold each channel between 0x40 and 0x7F, so no picture is black or glaring. Id 1
    // gives h = 0x9E3779B1, shifted 0x9E3779, masked 0x1E3779, and finally 0xFF5E7779.
    const uint32_t h = def->id * 2654435761u;
    return 0xFF000000 | ((h >> 8) & 0x7F7F7F) | 0x404040;
}

// Makes a plain filled rectangle as a child under the given code. Mouse input is turned off so
// that the parent, not the decoration, deals with the pointer. Returns null if the child could not
// be made; callers that use the result test for it.
Ui::SimpleImage* Square(uint32_t owner, uint32_t code, uint32_t color, Coord2f size) {
    auto* image = CtlInstanceCreateChild<Ui::SimpleImage>(owner, STYLES, code, nullptr);
    if (!image)
        return nullptr;
    image->SetFill();
    image->SetColor(color);
    image->SetArtworkDims(size);
    image->SetArtworkContentRect(Rect2f{0, 0, size.x, size.y});
    FrameSetMouseInput(image->m_frameId, 0);
    return image;
}
// The cast is unchecked, so the frame must be one that Square made; a frame of 0 gives null.
Ui::SimpleImage* Image(uint32_t frame) {
    return frame ? static_cast<Ui::SimpleImage*>(FrameGetInstance(frame)) : nullptr;
}
// A child that does not exist is skipped. The arranging code relies on this for the key icon,
// which is created only when the container needs a key.
void Place(uint32_t owner, uint32_t code, float x, float y, float w, float h) {
    if (const uint32_t child = FrameGetChild(owner, code))
        FrameSetPosSize(child, Coord2f{x, y}, Coord2f{w, h});
}
void SetCodedText(uint32_t frame, uint32_t textId) {
    if (!frame)
        return;
    TArray<char16_t> coded;
    TextSetBufferStr(&coded, textId);
    CtlTextSetCodedText(frame, coded.Data());
}
// The number goes into the text as a parameter of the count string, so the wording around it stays
// with the text table.
void SetCountText(uint32_t frame, uint32_t count) {
    if (!frame)
        return;
    TArray<char16_t> coded;
    TextSetBufferStrWithParams(&coded, DLG_CONTAINER_UI_TEXT_COUNT, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, count)});
    CtlTextSetCodedText(frame, coded.Data());
}

// ---- the requirement icon and the contents slot ----

class CItemSquare final : public CCtlController {
public:
    // The parameter is the item definition itself, passed through a const_cast by the creator and
    // taken back as const here. It is null for a contents slot, which gets its item later from
    // SetItem. The count and the overlay start hidden.
    void OnCreate(void* param) override {
        m_def = static_cast<const CInvItemDef*>(param);
        Square(m_frameId, DLG_CONTAINER_UI_ITEM_FRAME, FRAME_COLOR, Coord2f{ITEM_SIZE, ITEM_SIZE});
        Square(m_frameId, DLG_CONTAINER_UI_ITEM_PICTURE, ItemColor(m_def), Coord2f{PICTURE_SIZE, PICTURE_SIZE});
        if (const uint32_t count = FrameCreate(m_frameId, STYLES, DLG_CONTAINER_UI_ITEM_COUNT, CtlDialogTextProc, nullptr)) {
            FrameSetMouseInput(count, 0);
            FrameShow(count, false);
        }
        if (auto* overlay = Square(m_frameId, DLG_CONTAINER_UI_ITEM_OVERLAY, OVERLAY_COLOR, Coord2f{ITEM_SIZE, ITEM_SIZE}))
            FrameShow(overlay->m_frameId, false);
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{ITEM_SIZE, ITEM_SIZE}; }
    void OnArrange(FrameArrangeRecord*) override {
        Place(m_frameId, DLG_CONTAINER_UI_ITEM_FRAME, 0, 0, ITEM_SIZE, ITEM_SIZE);
        Place(m_frameId, DLG_CONTAINER_UI_ITEM_OVERLAY, 0, 0, ITEM_SIZE, ITEM_SIZE);
        Place(m_frameId, DLG_CONTAINER_UI_ITEM_PICTURE, PICTURE_INSET, PICTURE_INSET, PICTURE_SIZE, PICTURE_SIZE);
        // The count is set against the picture's right edge, at x = 8 + 48 = 56. A text 20 wide
        // therefore starts at 36, and a longer number grows to the left instead of leaving the
        // picture.
        if (const uint32_t count = Child(DLG_CONTAINER_UI_ITEM_COUNT)) {
            const Coord2f size = FrameMeasure(count, Coord2f{PICTURE_SIZE, PICTURE_SIZE});
            const float corner = PICTURE_INSET + PICTURE_SIZE;
            FrameSetPosSize(count, Coord2f{corner - size.x, PICTURE_INSET}, size);
        }
    }

    // A requirement: have of need; the overlay marks a missing item.
    void SetCounts(uint32_t have, uint32_t need) {
        m_have = have;
        m_need = need;
        if (Ui::SimpleImage* picture = Image(Child(DLG_CONTAINER_UI_ITEM_PICTURE)))
            picture->SetColor(Tint(ItemColor(m_def), have >= need));
        if (const uint32_t overlay = Child(DLG_CONTAINER_UI_ITEM_OVERLAY))
            FrameShow(overlay, have < need);
        ShowCount(have);
    }
    // A contents slot.
    void SetItem(const CInvItemDef* def, uint32_t count) {
        m_def = def;
        m_count = count;
    }
    // Draws the slot from its stored item. A slot that is known but has no definition still looks
    // unknown and shows no count. A known item that is not highlighted is drawn at half alpha,
    // which sets the promised items apart from the ones received.
    void SetKnown(bool known) {
        m_known = known;
        const bool shown = known && m_def;
        if (Ui::SimpleImage* picture = Image(Child(DLG_CONTAINER_UI_ITEM_PICTURE)))
            picture->SetColor(shown ? Tint(ItemColor(m_def), m_highlight) : UNKNOWN_COLOR);
        if (shown)
            ShowCount(m_count);
        else if (const uint32_t count = Child(DLG_CONTAINER_UI_ITEM_COUNT))
            FrameShow(count, false);
    }
    // Uses the same overlay child as SetCounts and leaves it in the highlight colour, so one
    // square must not serve both as a requirement icon and as a contents slot. The closing
    // SetKnown repaints the picture, whose tint depends on the highlight.
    void SetHighlight(bool on) {
        m_highlight = on;
        if (Ui::SimpleImage* overlay = Image(Child(DLG_CONTAINER_UI_ITEM_OVERLAY))) {
            overlay->SetColor(HIGHLIGHT_COLOR);
            FrameShow(overlay->m_frameId, on);
        }
        SetKnown(m_known);
    }
    // Drops the count, the highlight and their children but leaves the picture and the definition
    // alone. CContents::Reset follows it with SetKnown(false) where the picture has to go blank
    // too.
    void Clear() {
        m_count = 0;
        m_highlight = false;
        if (const uint32_t overlay = Child(DLG_CONTAINER_UI_ITEM_OVERLAY))
            FrameShow(overlay, false);
        if (const uint32_t count = Child(DLG_CONTAINER_UI_ITEM_COUNT))
            FrameShow(count, false);
    }

    const CInvItemDef* m_def = nullptr;
    uint32_t m_have = 0, m_need = 0, m_count = 0;
    bool m_known = false, m_highlight = true;

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // Not full means the alpha byte is replaced by 0x80 and the colour kept: 0xFF5E7779 becomes
    // 0x805E7779.
    static uint32_t Tint(uint32_t color, bool full) { return full ? color : (color & 0x00FFFFFF) | 0x80000000; }
    // A single item needs no number, so the text appears from 2 upwards. The square is arranged
    // again because a new number can have another width and the text is aligned by its right edge.
    void ShowCount(uint32_t n) {
        const uint32_t count = Child(DLG_CONTAINER_UI_ITEM_COUNT);
        if (!count)
            return;
        SetCountText(count, n);
        FrameShow(count, n > 1);
        FrameInvalidateArrange(m_frameId);
    }
};

void ItemSquareProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CItemSquare>::Proc(hdr, in, out); }
// The cast is unchecked: the frame must have been created with ItemSquareProc. A frame of 0 gives
// null, so the result of a failed child lookup can be passed straight in.
CItemSquare* ItemSquare(uint32_t frame) {
    return frame ? static_cast<CItemSquare*>(FrameGetInstance(frame)) : nullptr;
}

// ---- the chest ----

class CChest final : public CCtlController {
public:
    void OnCreate(void*) override {
        Square(m_frameId, DLG_CONTAINER_UI_CHEST_BASE, BASE_COLOR, Coord2f{CHEST_WIDTH, 128});
        Square(m_frameId, DLG_CONTAINER_UI_CHEST_LID, LID_COLOR, Coord2f{CHEST_WIDTH, 64});
        Square(m_frameId, DLG_CONTAINER_UI_CHEST_OPENED, OPENED_COLOR, Coord2f{CHEST_WIDTH, 64});
        Square(m_frameId, DLG_CONTAINER_UI_CHEST_SPARKLE, SPARKLE_COLOR, Coord2f{64, 64});
        Square(m_frameId, DLG_CONTAINER_UI_CHEST_PULSE, SPARKLE_COLOR, Coord2f{64, 64});
        // Must come after the squares exist, since it hides them by looking up their codes; it
        // puts the new chest in the closed pose without sparkles.
        ShowReady(false);
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{CHEST_WIDTH, CHEST_HEIGHT}; }
    void OnArrange(FrameArrangeRecord*) override {
        // Heights count upwards from the bottom edge. The base ends at 128 and the closed lid
        // spans 96 to 160, covering the seam. The opened part spans 86 to 150, so a lid lifted to
        // 150 rests exactly on its upper edge and ends at 214, inside the chest's 224.
        Place(m_frameId, DLG_CONTAINER_UI_CHEST_BASE, 0, 0, CHEST_WIDTH, 128);
        Place(m_frameId, DLG_CONTAINER_UI_CHEST_OPENED, 0, 86, CHEST_WIDTH, 64);
        Place(m_frameId, DLG_CONTAINER_UI_CHEST_LID, 0, m_lid, CHEST_WIDTH, 64);
        Place(m_frameId, DLG_CONTAINER_UI_CHEST_SPARKLE, 96, 50, 64, 64);
        Place(m_frameId, DLG_CONTAINER_UI_CHEST_PULSE, 96, 48, 64, 64);
    }
    // Ready: the sparkles show on a closed chest.
    void ShowReady(bool on) {
        for (uint32_t code : {DLG_CONTAINER_UI_CHEST_SPARKLE, DLG_CONTAINER_UI_CHEST_PULSE})
            Show(code, on);
        Show(DLG_CONTAINER_UI_CHEST_OPENED, false);
        m_lid = LID_CLOSED;
        FrameInvalidateArrange(m_frameId);
    }
    // The lid lifts off the opened chest.
    void Open() {
        for (uint32_t code : {DLG_CONTAINER_UI_CHEST_SPARKLE, DLG_CONTAINER_UI_CHEST_PULSE})
            Show(code, false);
        Show(DLG_CONTAINER_UI_CHEST_OPENED, true);
        m_lid = LID_OPEN;
        FrameInvalidateArrange(m_frameId);
    }

private:
    void Show(uint32_t code, bool on) {
        if (const uint32_t child = FrameGetChild(m_frameId, code))
            FrameShow(child, on);
    }
    float m_lid = LID_CLOSED;
};

void ChestProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CChest>::Proc(hdr, in, out); }

// ---- the contents grid ----

class CContents final : public CCtlController {
public:
    void OnCreate(void*) override {
        // A slot's child code is its index, which OnArrange, Slot and Relayout all rely on. All
        // slots are made once, so a later result of another size only shows or hides squares.
        for (uint32_t i = 0; i < DLG_CONTAINER_UI_MAX_ITEMS; ++i)
            if (const uint32_t slot = FrameCreate(m_frameId, STYLES, i, ItemSquareProc, nullptr))
                FrameSetMouseInput(slot, 0x100);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        // Seven slots make rows of 4 and 3: the width is 4 * 64 + 3 * 16 = 304 and the height 2 *
        // 64 + 16 = 144. The tests for zero matter because first and rows are unsigned, and
        // subtracting 1 from 0 would wrap to a huge size.
        const uint32_t first = DlgContainerUiFirstRow(m_total);
        const uint32_t rows = m_total == 0 ? 0 : first == m_total ? 1 : 2;
        const float width = first ? first * ITEM_SIZE + (first - 1) * GAP : 0;
        *record->nativeSize = Coord2f{width, rows ? rows * ITEM_SIZE + (rows - 1) * GAP : 0};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const uint32_t first = DlgContainerUiFirstRow(m_total);
        // Rows are laid from the top edge down, with positions counted from the bottom. Each row
        // is centred by itself: with seven slots in a width of 304, the second row is 3 * 64 + 2 *
        // 16 = 224 wide and starts at x = 40.
        float top = record->height;
        for (uint32_t row = 0, slot = 0; slot < m_total; ++row) {
            const uint32_t k = row == 0 ? first : m_total - first;
            const float width = k * ITEM_SIZE + (k - 1) * GAP;
            float x = (record->width - width) / 2;
            for (uint32_t i = 0; i < k; ++i, ++slot, x += ITEM_SIZE + GAP)
                Place(m_frameId, slot, x, top - ITEM_SIZE, ITEM_SIZE, ITEM_SIZE);
            top -= ITEM_SIZE + GAP;
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_TIMER)
            return;
        (void)in;
        // Guards the index in case the grid holds fewer items than when the timer was set.
        if (m_reveal >= m_total)
            return;
        if (CItemSquare* slot = Slot(m_reveal)) {
            slot->SetHighlight(true);
            slot->SetKnown(true);
        }
        // The timer is set again for each further slot, so the reveal ends by itself after the
        // last one.
        if (++m_reveal < m_total)
            FrameSetTimer(m_frameId, 0, DLG_CONTAINER_UI_REVEAL_STEP_SECONDS);
    }

    void SetGuaranteed(const CInvItemDef* const* items, uint32_t count, uint32_t total) {
        // The total is limited first and the guaranteed count then limited to it, which keeps
        // m_guaranteed <= m_total. Entries of the items array are read only below m_guaranteed, so
        // a null array is fine with a count of 0.
        m_total = std::min(total, DLG_CONTAINER_UI_MAX_ITEMS);
        m_guaranteed = std::min(count, m_total);
        // Goes over all the slots, not just the visible ones, so that hidden squares hold no item.
        // The guaranteed ones are known but not highlighted and appear dimmed; the rest appear
        // unknown.
        for (uint32_t i = 0; i < DLG_CONTAINER_UI_MAX_ITEMS; ++i)
            if (CItemSquare* slot = Slot(i)) {
                slot->SetItem(i < m_guaranteed ? items[i] : nullptr, 1);
                slot->SetHighlight(false);
                slot->SetKnown(i < m_guaranteed);
            }
        Relayout();
    }
    // The results fill the slots from the last one: the guaranteed items,
    // sent last, take the first slots.
    void SetResults(const CharClient::InvItemListEntry* results, uint32_t count, uint32_t guaranteed) {
        m_total = std::min(count, DLG_CONTAINER_UI_MAX_ITEMS);
        m_guaranteed = std::min(guaranteed, m_total);
        // With 5 results of which 2 are guaranteed, results[0] goes to slot 4, results[3] to slot
        // 1 and results[4] to slot 0. Nothing is repainted here; each slot shows its new item when
        // the reveal reaches it.
        for (uint32_t i = 0; i < m_total; ++i)
            if (CItemSquare* slot = Slot(m_total - 1 - i))
                slot->SetItem(results[i].itemDef, results[i].count);
        Relayout();
    }
    // Has to run before SetResults: Clear sets the counts to zero, which would wipe the new ones,
    // and the loop below needs the m_guaranteed of the contents still on display. Guaranteed slots
    // keep their pictures while the others turn unknown.
    void Reset() {
        // A reveal still running stops: the new results reveal from the start.
        FrameKillTimer(m_frameId, 0);
        for (uint32_t i = 0; i < DLG_CONTAINER_UI_MAX_ITEMS; ++i)
            if (CItemSquare* slot = Slot(i)) {
                slot->Clear();
                if (i >= m_guaranteed)
                    slot->SetKnown(false);
            }
    }
    // The first slot is uncovered one step later, not at once. Slot i therefore appears after i +
    // 1 steps, which CContainerUi::StartReveal counts on for its own timers. An empty grid starts
    // no timer.
    void StartReveal() {
        m_reveal = 0;
        if (m_total)
            FrameSetTimer(m_frameId, 0, DLG_CONTAINER_UI_REVEAL_STEP_SECONDS);
    }
    uint32_t Total() const { return m_total; }

private:
    CItemSquare* Slot(uint32_t i) const { return ItemSquare(FrameGetChild(m_frameId, i)); }
    // The size depends on m_total, so both the measure and the arrangement are stale after a
    // change of the number of slots.
    void Relayout() {
        for (uint32_t i = 0; i < DLG_CONTAINER_UI_MAX_ITEMS; ++i)
            if (const uint32_t slot = FrameGetChild(m_frameId, i))
                FrameShow(slot, i < m_total);
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }
    // m_reveal is the index of the next slot to uncover; once it reaches m_total the reveal is
    // over.
    uint32_t m_total = 0, m_guaranteed = 0, m_reveal = 0;
};

void ContentsProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CContents>::Proc(hdr, in, out); }

// ---- the window ----

class CContainerUi final : public CCtlController, private CharClient::IInventoryNotify {
public:
    ~CContainerUi() override { Forget(); }

    // The parameter record and its item array are read only during this call; what stays behind
    // are pointers to the definitions, which must outlive the window.
    void OnCreate(void* param) override {
        const auto* params = static_cast<const DlgContainerUiParams*>(param);
        m_inventory = Inventory();
        if (!params || !params->container || !params->container->containerUi || !m_inventory) {
            // Nothing to show: the window goes once it is made.
            LogPrintfA(LOG_ERROR, "container window: no container or no inventory");
            // With no inventory held, Forget has nothing to unregister and the other methods that
            // need one return early. The close timer still works, because OnTimer handles it
            // before its own inventory test.
            m_inventory = nullptr;
            FrameSetTimer(m_frameId, TIMER_CLOSE, 0);
            return;
        }
        m_container = params->container;
        m_ui = m_container->containerUi;
        m_key = m_ui->keyItemDef;
        m_inventory->RegisterNotify(this, u"DlgContainerUi");
        if (const uint32_t dialog = FrameGetParent(m_frameId)) {
            if (const uint32_t name = NameText(m_container))
                CtlDialogSetTitle(dialog, TextEncodeStr(name), TITLE_ICON);
            CtlDialogSetBackgroundBase(dialog, BACKGROUND_BASE);
            CtlDialogSetCornerIcon(dialog, CORNER_ICON);
        }
        FrameCreate(m_frameId, STYLES, DLG_CONTAINER_UI_CHILD_CHEST, ChestProc, nullptr);
        FrameCreate(m_frameId, STYLES, DLG_CONTAINER_UI_CHILD_CONTAINER, ItemSquareProc, const_cast<CInvItemDef*>(m_container));
        MakeGetButton(DLG_CONTAINER_UI_CHILD_GET_CONTAINER);
        // A container without a key gets neither the key icon nor its button. Later code does not
        // ask again: it looks up the children and skips the ones that are not there.
        if (m_key) {
            FrameCreate(m_frameId, STYLES, DLG_CONTAINER_UI_CHILD_KEY, ItemSquareProc, const_cast<CInvItemDef*>(m_key));
            MakeGetButton(DLG_CONTAINER_UI_CHILD_GET_KEY);
        }
        TArray<char16_t> label;
        TextSetBufferStr(&label, DLG_CONTAINER_UI_TEXT_OPEN);
        if (const uint32_t open = FrameCreate(m_frameId, STYLES, DLG_CONTAINER_UI_CHILD_OPEN, CtlBtnNormalProc, label.Data()))
            FrameSetMouseInput(open, BUTTON_MOUSE_INPUT);
        if (const uint32_t coins = FrameCreate(m_frameId, 0x30, DLG_CONTAINER_UI_CHILD_COINS, Ui::MoneyMeterProc, nullptr))
            FrameShow(coins, false);
        FrameCreate(m_frameId, 0x30, DLG_CONTAINER_UI_CHILD_CONTENTS, ContentsProc, nullptr);
        if (CContents* contents = Contents())
            contents->SetGuaranteed(params->guaranteed, params->guaranteed ? params->guaranteedCount : 0,
                                    params->totalSlots);
        if (const uint32_t status = FrameCreate(m_frameId, STYLES, DLG_CONTAINER_UI_CHILD_STATUS, CtlDialogTextProc, nullptr)) {
            SetCodedText(status, DLG_CONTAINER_UI_TEXT_STATUS);
            FrameSetMouseInput(status, 0);
            FrameShow(status, false);
        }
        // Comes after all children are made, since it fills in the icons' counts, enables or
        // disables Open and shows the get-more buttons by looking them up.
        RefreshCounts();
        if (const uint32_t dialog = FrameGetParent(m_frameId))
            CtlDialogSetLayoutSlot(dialog, LAYOUT_SLOT);
    }
    void OnDestroy() override { Forget(); }

    void OnMeasure(FrameMeasureRecord* record) override {
        const Coord2f grid = Size(DLG_CONTAINER_UI_CHILD_CONTENTS, record);
        const Coord2f status = Size(DLG_CONTAINER_UI_CHILD_STATUS, record);
        // The chest with an icon and a gap on each side takes 256 + 2 * 80 = 416, so with the
        // outer gaps the window is at least 448 wide; only a wider grid makes it grow.
        const float width = std::max(CHEST_WIDTH + 2 * (ITEM_SIZE + GAP), grid.x) + 2 * GAP;
        // The coin line's room is kept: the window keeps its size while the
        // line comes and goes.
        const float height = CHEST_HEIGHT + GAP + grid.y + GAP + COIN_ROOM + status.y + GAP + BUTTON_HEIGHT;
        *record->nativeSize = Coord2f{width, height};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const float w = record->width;
        float top = record->height;
        // In a window 448 wide the chest starts at 96, the container icon at 16 and the key icon
        // at 368, ending at 432, which leaves the same 16 on both sides.
        const float chestLeft = (w - CHEST_WIDTH) / 2;
        Place(m_frameId, DLG_CONTAINER_UI_CHILD_CHEST, chestLeft, top - CHEST_HEIGHT, CHEST_WIDTH, CHEST_HEIGHT);
        // The container beside the chest on the left, the key on the right,
        // each under its get-more button.
        const float leftX = chestLeft - ITEM_SIZE - GAP, rightX = chestLeft + CHEST_WIDTH + GAP;
        const float iconY = top - CHEST_HEIGHT + GAP, buttonY = iconY + ITEM_SIZE + GAP;
        Place(m_frameId, DLG_CONTAINER_UI_CHILD_CONTAINER, leftX, iconY, ITEM_SIZE, ITEM_SIZE);
        Place(m_frameId, DLG_CONTAINER_UI_CHILD_KEY, rightX, iconY, ITEM_SIZE, ITEM_SIZE);
        PlaceButton(DLG_CONTAINER_UI_CHILD_GET_CONTAINER, leftX + ITEM_SIZE / 2, buttonY);
        PlaceButton(DLG_CONTAINER_UI_CHILD_GET_KEY, rightX + ITEM_SIZE / 2, buttonY);
        top -= CHEST_HEIGHT + GAP;
        if (const uint32_t grid = FrameGetChild(m_frameId, DLG_CONTAINER_UI_CHILD_CONTENTS)) {
            const Coord2f size = FrameMeasure(grid, Coord2f{w, top});
            FrameSetPosSize(grid, Coord2f{(w - size.x) / 2, top - size.y}, size);
            top -= size.y;
        }
        top -= GAP;
        if (const uint32_t coins = FrameGetChild(m_frameId, DLG_CONTAINER_UI_CHILD_COINS)) {
            const Coord2f size = FrameMeasure(coins, Coord2f{w, COIN_ROOM});
            FrameSetPosSize(coins, Coord2f{(w - size.x) / 2, top - (COIN_ROOM + size.y) / 2}, size);
        }
        // Either 0 or COIN_ROOM. OnMeasure always counts the full room, so the shift stays inside
        // the window.
        top -= m_coinRoom;
        // The status line and the Open button move down by the coin room.
        if (const uint32_t status = FrameGetChild(m_frameId, DLG_CONTAINER_UI_CHILD_STATUS)) {
            const Coord2f size = FrameMeasure(status, Coord2f{w, std::max(top, 0.0f)});
            FrameSetPosSize(status, Coord2f{(w - size.x) / 2, top - size.y}, size);
            top -= size.y;
        }
        top -= GAP;
        Place(m_frameId, DLG_CONTAINER_UI_CHILD_OPEN, (w - BUTTON_WIDTH) / 2, top - BUTTON_HEIGHT, BUTTON_WIDTH,
              BUTTON_HEIGHT);
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_TIMER) {
            OnTimer(static_cast<const FrameTimerRecord*>(in)->id);
            return;
        }
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        switch (record->childCode) {
        case DLG_CONTAINER_UI_CHILD_OPEN: RequestOpen(); break;
        case DLG_CONTAINER_UI_CHILD_GET_CONTAINER:
        case DLG_CONTAINER_UI_CHILD_GET_KEY:
            // The store and the trading post are the commerce dialog's.
            (void)Ui::DialogManagerGet()->QueueRequest(Ui::DIALOG_REQUEST_COMMERCE, false);
            break;
        default: break;
        }
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    CContents* Contents() const {
        const uint32_t grid = Child(DLG_CONTAINER_UI_CHILD_CONTENTS);
        return grid ? static_cast<CContents*>(FrameGetInstance(grid)) : nullptr;
    }
    CChest* Chest() const {
        const uint32_t chest = Child(DLG_CONTAINER_UI_CHILD_CHEST);
        return chest ? static_cast<CChest*>(FrameGetInstance(chest)) : nullptr;
    }
    // A child that is missing counts as 0 by 0, so the sums in OnMeasure need no special case.
    Coord2f Size(uint32_t code, const FrameMeasureRecord* record) const {
        const uint32_t child = Child(code);
        return child ? FrameMeasure(child, Coord2f{record->maxWidth, record->maxHeight}) : Coord2f{0, 0};
    }
    // The button starts hidden; GetMore decides whether it shows.
    void MakeGetButton(uint32_t code) {
        const TArray<char16_t> label = UiLiteral(u"+");
        if (const uint32_t button = FrameCreate(m_frameId, STYLES, code, CtlBtnNormalProc, const_cast<char16_t*>(label.Data()))) {
            FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
            FrameShow(button, false);
        }
    }
    void PlaceButton(uint32_t code, float centreX, float y) {
        if (const uint32_t button = Child(code)) {
            const Coord2f size = FrameMeasure(button, Coord2f{ITEM_SIZE, BUTTON_HEIGHT});
            FrameSetPosSize(button, Coord2f{centreX - size.x / 2, y}, size);
        }
    }
    void Relayout() {
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }

    // ---- counts ----
    void RefreshCounts() {
        if (!m_inventory)
            return;
        const uint32_t have = m_inventory->CountItemDef(m_container);
        const uint32_t keys = m_key ? m_inventory->CountItemDef(m_key) : 0;
        const uint32_t need = m_key ? m_ui->keyCount : 0;
        // Only a container where the use looks for it can be opened (one in
        // the overflow or a quick slot counts, but is not used from there).
        if (have > 0 && keys >= need && m_inventory->FindItemByDef(LOCATIONS_USED, m_container)) {
            // The chest changes only when CAN_OPEN changes, so this must be tested before the flag
            // is set below. Once results have been shown, or while an opening runs, the chest's
            // pose belongs to the reveal and is left alone.
            if (!(m_flags & (SHOWN_ONCE | CAN_OPEN | OPENING)))
                if (CChest* chest = Chest())
                    chest->ShowReady(true);
            m_flags |= CAN_OPEN;
        } else {
            if ((m_flags & CAN_OPEN) && !(m_flags & (SHOWN_ONCE | OPENING)))
                if (CChest* chest = Chest())
                    chest->ShowReady(false);
            m_flags &= ~CAN_OPEN;
        }
        if (CItemSquare* container = ItemSquare(Child(DLG_CONTAINER_UI_CHILD_CONTAINER)))
            container->SetCounts(have, 1);
        if (CItemSquare* key = ItemSquare(Child(DLG_CONTAINER_UI_CHILD_KEY)))
            key->SetCounts(keys, need);
        // CAN_OPEN alone is not enough: with more containers in stock it stays set during an
        // opening, and OPENING keeps the button off until the reveal is over.
        if (const uint32_t open = Child(DLG_CONTAINER_UI_CHILD_OPEN))
            FrameEnable(open, (m_flags & CAN_OPEN) && !(m_flags & OPENING));
        GetMore(DLG_CONTAINER_UI_CHILD_GET_CONTAINER, m_container, have == 0, OFFERED_IN_STORE);
        GetMore(DLG_CONTAINER_UI_CHILD_GET_KEY, m_key, m_key && keys < need, KEY_IN_STORE);
        Relayout();
    }
    // A get-more button shows while the item is missing, with the store's
    // tooltip for a store item and the trading post's for a tradable one;
    // a bound item that the store does not offer has none.
    void GetMore(uint32_t code, const CInvItemDef* def, bool missing, uint8_t storeBit) {
        const uint32_t button = Child(code);
        if (!button)
            return;
        bool shown = false;
        if (missing && def) {
            // The store comes first, even for an item that is also bound. FLAG_BOUND holds two
            // bits, and either one is enough to rule out trading.
            if (def->itemFlags & FLAG_STORE) {
                m_flags |= storeBit;
                shown = true;
                SetTooltip(button, DLG_CONTAINER_UI_TEXT_GET_STORE);
            } else if (!(def->itemFlags & FLAG_BOUND)) {
                m_flags &= ~storeBit;
                shown = true;
                SetTooltip(button, DLG_CONTAINER_UI_TEXT_GET_TRADING);
            }
        }
        FrameShow(button, shown);
    }
    static void SetTooltip(uint32_t frame, uint32_t textId) {
        TArray<char16_t> coded;
        TextSetBufferStr(&coded, textId);
        CtlBtnNormalSetToolTipText(frame, coded.Data());
    }

    // ---- opening ----
    void RequestOpen() {
        if ((m_flags & OPENING) || !(m_flags & CAN_OPEN) || !m_inventory)
            return;
        // The item is looked up at the moment of use instead of being kept, because the stack may
        // have moved or gone since the last count. If the use is refused, the counts are refreshed
        // and no flag is set, so the player can try again.
        CharClient::CInvItem* item = m_inventory->FindItemByDef(LOCATIONS_USED, m_container);
        if (!item || !m_inventory->RequestUseItem(item)) {
            LogPrintfA(LOG_ERROR, "container window: the container could not be used; nothing is opening");
            RefreshCounts();
            return;
        }
        // From here on OnContainerResults accepts a list as the result of this opening.
        m_flags |= OPENING;
        for (uint32_t code : {DLG_CONTAINER_UI_CHILD_STATUS, DLG_CONTAINER_UI_CHILD_OPEN})
            if (const uint32_t child = Child(code))
                FrameShow(child, false);
        if (const uint32_t open = Child(DLG_CONTAINER_UI_CHILD_OPEN)) {
            TArray<char16_t> label;
            CtlBtnSetText(open, TextSetBufferStr(&label, DLG_CONTAINER_UI_TEXT_OPENING));
        }
        // The way out if no results come: OnTimer then clears OPENING and offers the button again.
        // OnContainerResults stops this timer.
        FrameSetTimer(m_frameId, DLG_CONTAINER_UI_TIMER_ANSWER, DLG_CONTAINER_UI_ANSWER_SECONDS);
        Relayout();
    }
    void OnContainerResults(CharClient::CCharacter* character, const CharClient::InvItemListEntry* results,
                            uint32_t count, uint32_t guaranteedCount, uint32_t coins) override {
        if (!Mine(character))
            return;
        // Item lists come for other reasons too: only an opening's are its results.
        if (!(m_flags & OPENING))
            return;
        if (count > DLG_CONTAINER_UI_MAX_ITEMS)
            LogPrintfA(LOG_ERROR, "container window: %u results, the window shows %u", count,
                       DLG_CONTAINER_UI_MAX_ITEMS);
        FrameKillTimer(m_frameId, DLG_CONTAINER_UI_TIMER_ANSWER);
        CContents* contents = Contents();
        if (!contents)
            return;
        // Clears the old contents before the new ones go in; the other way round the new counts
        // would be lost.
        contents->Reset();
        contents->SetResults(results, count, guaranteedCount);
        m_coins = coins;
        // The first time the chest is still closed and the reveal starts at once. Later it stands
        // open with the previous results, so the slide timer first closes it. The flag must be
        // tested before it is set below, or the first opening would wait as well.
        if (m_flags & SHOWN_ONCE)
            FrameSetTimer(m_frameId, DLG_CONTAINER_UI_TIMER_SLIDE, 2 * SLIDE_SECONDS);
        else
            StartReveal();
        m_flags |= SHOWN_ONCE;
        RefreshCounts();
    }
    void StartReveal() {
        if (CChest* chest = Chest())
            chest->Open();
        CContents* contents = Contents();
        if (contents)
            contents->StartReveal();
        // The grid needs one step per item, and coins add a step after the last one. Three items
        // with coins give four steps, after which the coin line appears and Open returns; without
        // coins Open returns after three.
        float duration = (contents ? contents->Total() : 0) * DLG_CONTAINER_UI_REVEAL_STEP_SECONDS;
        if (m_coins) {
            // The room is made at the start of the reveal, so the lines below have already moved
            // when the coins appear.
            m_coinRoom = COIN_ROOM;
            duration += DLG_CONTAINER_UI_REVEAL_STEP_SECONDS;
            FrameSetTimer(m_frameId, DLG_CONTAINER_UI_TIMER_COINS, duration);
        }
        FrameSetTimer(m_frameId, DLG_CONTAINER_UI_TIMER_REVEALED, duration);
        Relayout();
    }
    // Ids not handled here are ignored. After Close the window may be gone, so that branch returns
    // without touching a member.
    void OnTimer(uint32_t id) {
        if (id == TIMER_CLOSE) {
            Close();
            return;
        }
        if (!m_inventory)
            return;
        switch (id) {
        case DLG_CONTAINER_UI_TIMER_REVEALED:
        case DLG_CONTAINER_UI_TIMER_ANSWER: {
            // Both timers end an opening and share the steps below. If OPENING is already clear,
            // the answer timer came too late to matter and is dropped.
            if (id == DLG_CONTAINER_UI_TIMER_ANSWER) {
                if (!(m_flags & OPENING))
                    return;
                LogPrintfA(LOG_ERROR, "container window: no results %g s after the opening; Open is offered again",
                           double{DLG_CONTAINER_UI_ANSWER_SECONDS});
            }
            // Must be cleared before RefreshCounts, which keeps the button disabled as long as the
            // flag is set.
            m_flags &= ~OPENING;
            if (const uint32_t open = Child(DLG_CONTAINER_UI_CHILD_OPEN)) {
                TArray<char16_t> label;
                CtlBtnSetText(open, TextSetBufferStr(&label, DLG_CONTAINER_UI_TEXT_OPEN));
                FrameShow(open, true);
            }
            // The status line shows only once results have been seen, so a first opening that gets
            // no answer does not bring it up.
            if (const uint32_t status = Child(DLG_CONTAINER_UI_CHILD_STATUS))
                FrameShow(status, (m_flags & SHOWN_ONCE) != 0);
            RefreshCounts();
            break;
        }
        case DLG_CONTAINER_UI_TIMER_COINS:
            if (const uint32_t coins = Child(DLG_CONTAINER_UI_CHILD_COINS)) {
                // The amount itself travels in the pointer argument; it is not an address and must
                // not be dereferenced.
                FrameSendMsg(coins, Ui::MONEY_METER_MSG_SET_AMOUNT, reinterpret_cast<void*>(uintptr_t{m_coins}), nullptr);
                FrameShow(coins, m_coins != 0);
            }
            if (m_coins)
                m_flags |= COINS_SHOWN;
            else
                m_flags &= ~COINS_SHOWN;
            Relayout();
            break;
        case DLG_CONTAINER_UI_TIMER_REVEAL: StartReveal(); break;
        // Brings the window back to its state before a reveal: chest closed, coins hidden and
        // their room given up. The reveal follows one slide step later, so the closed chest can be
        // seen.
        case DLG_CONTAINER_UI_TIMER_SLIDE:
            if (CChest* chest = Chest())
                chest->ShowReady(true);
            m_coinRoom = 0;
            if (const uint32_t coins = Child(DLG_CONTAINER_UI_CHILD_COINS))
                FrameShow(coins, false);
            m_flags &= ~COINS_SHOWN;
            FrameSetTimer(m_frameId, DLG_CONTAINER_UI_TIMER_REVEAL, SLIDE_SECONDS);
            Relayout();
            break;
        default: break;
        }
    }

    // ---- the inventory ----
    bool Mine(CharClient::CCharacter* character) const {
        if (m_inventory && character == m_inventory->GetOwnerCharacter())
            return true;
        LogPrintfA(LOG_DEBUG, "container window: a notification of another character's inventory is ignored");
        return false;
    }
    // This and the next three callbacks ignore the details they are given: a full recount cannot
    // drift away from the inventory the way adding and subtracting would.
    void OnItemAdded(CharClient::CCharacter* character, CharClient::CInvItem*, uint32_t, uint32_t, uint32_t) override {
        if (Mine(character))
            RefreshCounts();
    }
    void OnItemRemoved(CharClient::CCharacter* character, CharClient::CInvItem*, uint32_t, uint32_t) override {
        if (Mine(character))
            RefreshCounts();
    }
    void OnItemReceived(CharClient::CCharacter* character, CharClient::CInvItem*, uint32_t) override {
        if (Mine(character))
            RefreshCounts();
    }
    void OnItemStateChanged(CharClient::CCharacter* character, uint32_t) override {
        if (Mine(character))
            RefreshCounts();
    }
    // The window has nothing left to count, so it closes. Mine asks the inventory for its owner,
    // so this callback must arrive while the inventory can still be read.
    void OnInventoryDestroyed(CharClient::CCharacter* character) override {
        if (Mine(character))
            Close();
    }
    // Unregisters first, then destroys the dialog around the window, or the window alone if it has
    // no parent. Callers must not use the object afterwards.
    void Close() {
        Forget();
        const uint32_t dialog = FrameGetParent(m_frameId);
        FrameDestroyIfValid(dialog ? dialog : m_frameId);
    }
    // Can be called repeatedly: Close, OnDestroy and the destructor all come here, and the null
    // pointer makes every call after the first do nothing. Without it the inventory would go on
    // notifying a destroyed window. The name must match the one used to register.
    void Forget() {
        if (m_inventory)
            m_inventory->UnregisterNotify(this, u"DlgContainerUi");
        m_inventory = nullptr;
    }

    // Not owned. Non-null also means that the window is registered for notifications, so it must
    // be set and cleared together with the registration.
    CharClient::CInventory* m_inventory = nullptr;
    const CInvItemDef* m_container = nullptr;
    const CharClient::ContainerUiDef* m_ui = nullptr;
    const CInvItemDef* m_key = nullptr;
    uint8_t m_flags = 0;
    float m_coinRoom = 0;
    uint32_t m_coins = 0;
};

}  // namespace DlgContainerUiFile

void DlgContainerUiProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgContainerUiFile::CContainerUi>::Proc(hdr, in, out);
}

// Takes effect for windows created afterwards; an open window keeps the inventory it found in
// OnCreate. Null goes back to the controlled character.
void DlgContainerUiSetInventorySource(CharClient::CInventory* (*source)()) {
    DlgContainerUiFile::s_inventorySource = source;
}

// Up to five slots stay in one row; more are split in two, with the odd one on top: 5 gives 5, 6
// gives 3 and 7 gives 4. The first row is thus never shorter than the second, so its width is the
// grid's width.
uint32_t DlgContainerUiFirstRow(uint32_t totalSlots) {
    totalSlots = std::min(totalSlots, DLG_CONTAINER_UI_MAX_ITEMS);
    return totalSlots <= 5 ? totalSlots : (totalSlots + 1) / 2;
}

void DlgContainerUiOpen(const CharClient::CInvItemDef* container, const CharClient::CInvItemDef* const* itemDefs,
                        uint32_t count, uint32_t totalSlots) {
    if (!container || container->itemType != CharClient::ItemType::CONTAINER ||
        container->containerType != CharClient::ItemContainerType::OPEN_UI || !container->containerUi) {
        LogPrintfA(LOG_ERROR, "container window: definition %u does not open in a window", container ? container->id : 0u);
        return;
    }
    if (count > DLG_CONTAINER_UI_MAX_ITEMS || totalSlots > DLG_CONTAINER_UI_MAX_ITEMS) {
        LogPrintfA(LOG_ERROR, "container window: %u guaranteed items of %u slots, the window shows %u", count,
                   totalSlots, DLG_CONTAINER_UI_MAX_ITEMS);
        count = std::min(count, DLG_CONTAINER_UI_MAX_ITEMS);
        totalSlots = std::min(totalSlots, DLG_CONTAINER_UI_MAX_ITEMS);
    }
    // More guaranteed items than slots are cut to the slots: 4 of 3 becomes 3. The record lives on
    // this stack frame, so the window must take what it needs before Open returns.
    DlgContainerUiParams params{container, itemDefs, std::min(count, totalSlots), totalSlots};
    (void)Ui::DialogManagerGet()->Open(DLG_CONTAINER_UI_SLOT, ScnDialogArgs{.record = &params});
}
