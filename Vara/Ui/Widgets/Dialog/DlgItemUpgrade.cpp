// The item upgrade confirmation and its upgrade place options.

#include "Vara/Ui/Widgets/Dialog/DlgItemUpgrade.h"

#include <algorithm>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/World/Item/ItCliItem.h"

namespace DlgItemUpgradeFile {

using CharClient::CInvItem;
using CharClient::CInvItemDef;

constexpr uint32_t STYLES = 0x30, APPLY_STYLES = 0x430;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x11F, OPTION_MOUSE_INPUT = 0x101;
constexpr uint32_t CODED_FIRST = TEXT_PARAM_CODED_FIRST, LITERAL_FIRST = TEXT_PARAM_LITERAL_FIRST;
// TEXT_LEFT equals ICON_SIZE, so an option's text begins where the icon's 64-wide square ends. The
// icon itself is inset by 5 on each side and covers 5 to 59.
constexpr float GAP = 5, ICON_SIZE = 64, ICON_INSET = 5, TEXT_LEFT = 64;
// Bounds the options AddOption creates, and with them the child codes counted up from
// DLG_ITEM_UPGRADE_CHILD_OPTION_FIRST.
constexpr uint32_t MAX_OPTIONS = ConstItem::INFUSION_SLOTS_MAX;
// The colour of upgrade names (the item colours' entry 2).
constexpr const char16_t* UPGRADE_NAME_COLOR = u"#8ab4ff";
// Pictures drawn without art: the backdrop, the slot kinds' and the
// upgrades' icons.
constexpr uint32_t BACKDROP_COLOR = 0xFF2A2520, EMPTY_ICON_COLOR = 0xFF4A4440;

// When set, it answers for every non-null item and the item's own definition is not consulted.
DlgItemUpgradeDefReader s_defReader = nullptr;
// When set, it also lets the dialog open without a controlled character.
CharClient::CInventory* (*s_inventorySource)() = nullptr;

// OnCreate ignores the result and works with whatever *def holds, so it is reset before the first
// way out.
bool ReadDef(const CInvItem* item, ItemConstDef* def) {
    *def = {};
    if (!item)
        return false;
    if (s_defReader)
        return s_defReader(item, def);
    // A world item whose definition has not arrived falls through to the content record below.
    if (const auto* world = dynamic_cast<const ItemClient::CItem*>(item); world && world->HasDef()) {
        *def = world->GetDef();
        return true;
    }
    return item->GetDef() && item->GetDef()->record && ItemConstReadDef(item->GetDef()->record, def);
}

CharClient::CCharacter* ControlledCharacter() {
    const CharClient::CContext* characters = CharClientContext();
    return characters ? characters->GetControlledCharacter() : nullptr;
}

CharClient::CInventory* Inventory(CharClient::CCharacter* character) {
    // The source wins even when there is a character, and its null is passed on; Apply checks for
    // it.
    if (s_inventorySource)
        return s_inventorySource();
    return character ? character->GetInventory() : nullptr;
}

// The name of a slot kind (its flags), 0 for flags of no known kind.
uint32_t SlotKindName(uint32_t flags) {
    // The whole value is matched, not its single bits: 15, all four bits together, has its own
    // name, while a mix such as 3 gives 0 and SetData shows the general empty-slot text.
    switch (flags) {
    case 1: return 278876;
    case 2: return 216685;
    case 4: return 216671;
    case 8: return 216668;
    case 15: return 216686;
    default: return 0;
    }
}

// A slot kind's icon colour for an empty slot.
uint32_t SlotKindColor(uint32_t flags) {
    switch (flags) {
    case 1: return 0xFF6FA8DC;
    case 2: return 0xFF93C47D;
    case 4: return 0xFFE06666;
    case 8: return 0xFFF6B26B;
    case 15: return 0xFFB4A7D6;
    default: return EMPTY_ICON_COLOR;
    }
}

// Derives a stable colour from the id, so the same upgrade looks the same in each option. The
// product is cut to 32 bits, and the masks hold each channel between 0x40 and 0x7F. For id 1, h is
// 0x9E3779B1, the shift and mask leave 0x1E3779, and the result is 0xFF5E7779.
uint32_t UpgradeColor(const CInvItemDef* def) {
    const uint32_t h = def->id * 2654435761u;
    return 0xFF000000 | ((h >> 8) & 0x7F7F7F) | 0x404040;
}

// An item's display name as a coded string (empty literal without one).
void ItemName(const CInvItem* item, TArray<char16_t>* out) {
    out->Clear();
    if (const auto* world = dynamic_cast<const ItemClient::CItem*>(item); world && world->HasDef()) {
        const TextCoded coded = world->GetName();
        // Words that fail validation are treated like a missing name, so callers get a coded
        // string they can put into another text.
        if (coded.words && TextValidateCoded(coded.words))
            out->Append(coded.words, StrLen(coded.words) + 1);
    }
    if (!out->Count())
        TextSetBufferStrWithParams(out, UI_TEXT_LITERAL_LINE, {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{u""})});
}

// An upgrade definition's name: its content record's name text, else an
// empty line.
void DefName(const CInvItemDef* def, TArray<char16_t>* out) {
    out->Clear();
    // The record pointer is turned into an arena offset so that the name field's 4 bytes can be
    // fetched through ContentArenaRange; a null result counts as no name.
    const uint8_t* field = def && def->record ? ContentArenaRange(ContentArenaOffsetOf(def->record) +
                                                                      ContentSchema::ITEM_NAME_TEXT, 4)
                                              : nullptr;
    const uint32_t textId = field ? BytesLoadLe32(field) : 0;
    // Id 0 stands for no name, and ids from TEXT_MAX_TEXT_STRS up are not looked up; both give the
    // empty line.
    if (textId && textId < TEXT_MAX_TEXT_STRS)
        TextSetBufferStr(out, textId);
    else
        TextSetBufferStrWithParams(out, UI_TEXT_LITERAL_LINE, {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{u""})});
}

// Returns null when the frame cannot be created, so callers that go on to use the square test it
// first.
Ui::SimpleImage* Square(uint32_t owner, uint32_t code, uint32_t color) {
    auto* image = CtlInstanceCreateChild<Ui::SimpleImage>(owner, 16, code, nullptr);
    if (!image)
        return nullptr;
    image->SetFill();
    image->SetColor(color);
    image->SetArtworkDims(Coord2f{ICON_SIZE, ICON_SIZE});
    image->SetArtworkContentRect(Rect2f{0, 0, ICON_SIZE, ICON_SIZE});
    // The option frame itself handles the press and the hover, so its pictures take no mouse
    // input.
    FrameSetMouseInput(image->m_frameId, 0);
    return image;
}

// What the owner answers its options.
class ISlotOptionNotify {
public:
    // Both calls take the option's child code, not the item slot it stands for; the owner
    // converts.
    virtual void SelectSlot(uint32_t childCode) = 0;
    virtual bool IsSlotSelected(uint32_t childCode) const = 0;

protected:
    // Protected and not virtual, so an option cannot delete its owner through this interface.
    ~ISlotOptionNotify() = default;
};

// Lives on AddOption's stack for the length of the frame's creation, so the option copies the
// fields and keeps no pointer to it.
struct OptionParams {
    ISlotOptionNotify* owner;
    const CInvItemDef* current;
    uint32_t slotFlags;
    uint32_t ownedCount;
    // The slot on the target item, which can differ from the option's place in the list.
    uint32_t index;
};

// ---- an upgrade place the player may choose ----

class CUpgradeSlot final : public CCtlController {
public:
    void OnCreate(void* param) override {
        const auto* p = static_cast<const OptionParams*>(param);
        ASSERTMSG(p && p->owner, "notify");
        if (!p)
            return;
        m_owner = p->owner;
        FrameSetMouseInput(m_frameId, OPTION_MOUSE_INPUT);
        Square(m_frameId, DLG_ITEM_UPGRADE_OPTION_BACKDROP, BACKDROP_COLOR);
        Square(m_frameId, DLG_ITEM_UPGRADE_OPTION_ICON, EMPTY_ICON_COLOR);
        // The two highlights start hidden; Refresh, reached through SetData below, decides whether
        // they show.
        if (auto* selected = Square(m_frameId, DLG_ITEM_UPGRADE_OPTION_SELECTED, DLG_ITEM_UPGRADE_SELECTED_COLOR))
            FrameShow(selected->m_frameId, false);
        if (auto* hover = Square(m_frameId, DLG_ITEM_UPGRADE_OPTION_HOVER, DLG_ITEM_UPGRADE_HOVER_COLOR))
            FrameShow(hover->m_frameId, false);
        if (const uint32_t text = FrameCreate(m_frameId, STYLES, DLG_ITEM_UPGRADE_OPTION_TEXT, CtlTextProc, nullptr))
            FrameSetMouseInput(text, 0);
        // Comes last because SetData finds the text and the pictures by child code, so they must
        // exist by then.
        SetData(p->current, p->slotFlags, p->ownedCount, p->index);
    }
    // Fills the option for one place on the target. A null current means the place is empty: the
    // line then names the slot's kind and the icon takes the kind's colour. Otherwise both come
    // from the upgrade in the place.
    void SetData(const CInvItemDef* current, uint32_t slotFlags, uint32_t ownedCount, uint32_t index) {
        m_current = current;
        m_slotFlags = slotFlags;
        m_ownedCount = ownedCount;
        m_index = index;
        TArray<char16_t> line;
        if (!current) {
            // The two plain upgrade positions pass flags 0, which have no kind name, and so get
            // the general text.
            if (const uint32_t kind = SlotKindName(slotFlags)) {
                TArray<char16_t> name;
                TextSetBufferStr(&name, kind);
                TextSetBufferStrWithParams(&line, DLG_ITEM_UPGRADE_TEXT_EMPTY_SLOT,
                                           {TextParam::Coded(CODED_FIRST, TextCoded{name.Data()})});
            } else {
                TextSetBufferStr(&line, DLG_ITEM_UPGRADE_TEXT_EMPTY_OTHER);
            }
        } else {
            TArray<char16_t> name;
            DefName(current, &name);
            // The colour fills the span's first string, the name its second.
            TextSetBufferStrWithParams(&line, DLG_ITEM_UPGRADE_TEXT_COLORED,
                                       {TextParam::Literal(LITERAL_FIRST, TextLiteral{UPGRADE_NAME_COLOR}),
                                        TextParam::Coded(CODED_FIRST + 1, TextCoded{name.Data()})});
        }
        if (const uint32_t text = FrameGetChild(m_frameId, DLG_ITEM_UPGRADE_OPTION_TEXT))
            CtlTextSetCodedText(text, line.Data());
        if (auto* icon = Image(DLG_ITEM_UPGRADE_OPTION_ICON))
            icon->SetColor(current ? UpgradeColor(current) : SlotKindColor(slotFlags));
        Refresh();
    }
    uint32_t GetSlotIndex() const { return m_index; }
    // The highlights follow the owner's choice and the mouse.
    void Refresh() {
        // The owner identifies options by child code, so the option asks about its own code and
        // stores no selected state that could go stale.
        const uint32_t code = FrameGetChildCode(m_frameId);
        if (const uint32_t selected = FrameGetChild(m_frameId, DLG_ITEM_UPGRADE_OPTION_SELECTED))
            FrameShow(selected, m_owner && m_owner->IsSlotSelected(code));
        if (const uint32_t hover = FrameGetChild(m_frameId, DLG_ITEM_UPGRADE_OPTION_HOVER))
            FrameShow(hover, FrameHasMouseFocus(m_frameId));
        FrameInvalidate(m_frameId);
    }

    void OnMeasure(FrameMeasureRecord* record) override {
        const uint32_t text = FrameGetChild(m_frameId, DLG_ITEM_UPGRADE_OPTION_TEXT);
        // The text gets what is left beside the icon: a width of 300 leaves 236. The option claims
        // the full width and is at least 64 high, so a text 20 high gives 64 and one 80 high gives
        // 85.
        const Coord2f size = text ? FrameMeasure(text, Coord2f{std::max(record->maxWidth - TEXT_LEFT, 0.0f),
                                                               record->maxHeight})
                                  : Coord2f{0, 0};
        *record->nativeSize = Coord2f{record->maxWidth, std::max(ICON_INSET + size.y, ICON_SIZE)};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const float w = record->width, h = record->height;
        for (const uint32_t code :
             {DLG_ITEM_UPGRADE_OPTION_BACKDROP, DLG_ITEM_UPGRADE_OPTION_SELECTED, DLG_ITEM_UPGRADE_OPTION_HOVER})
            if (const uint32_t child = FrameGetChild(m_frameId, code))
                FrameSetPosSize(child, Coord2f{0, 0}, Coord2f{w, h});
        // Heights count from the bottom, so this pins the icon 5 below the top edge: in an option
        // 100 high it spans 41 to 95.
        if (const uint32_t icon = FrameGetChild(m_frameId, DLG_ITEM_UPGRADE_OPTION_ICON))
            FrameSetPosSize(icon, Coord2f{ICON_INSET, h - ICON_SIZE + ICON_INSET},
                            Coord2f{ICON_SIZE - 2 * ICON_INSET, ICON_SIZE - 2 * ICON_INSET});
        if (const uint32_t text = FrameGetChild(m_frameId, DLG_ITEM_UPGRADE_OPTION_TEXT)) {
            const float room = std::max(w - TEXT_LEFT, 0.0f), top = std::max(h - ICON_INSET, 0.0f);
            // An upgrade's name fills the area beside the icon, while the text of an empty slot is
            // centred in it. In an option of 300 by 64 the area is 236 by 59, so a text of 100 by
            // 20 lands at 132, 19.5.
            if (m_current) {
                FrameSetPosSize(text, Coord2f{TEXT_LEFT, 0}, Coord2f{room, top});
            } else {
                const Coord2f size = FrameMeasure(text, Coord2f{room, top});
                FrameSetPosSize(text, Coord2f{TEXT_LEFT + (room - size.x) / 2, (top - size.y) / 2}, size);
            }
        }
    }
    void OnFrameMsg(uint32_t msgId, void*, void*) override {
        // The option does not change its own highlight here; the owner records the choice and then
        // calls Refresh on its options.
        if (msgId == FRAME_MSG_MOUSE_DOWN && m_owner)
            m_owner->SelectSlot(FrameGetChildCode(m_frameId));
        else if (msgId == FRAME_MSG_MOUSE_OVER || msgId == FRAME_MSG_MOUSE_FOCUS_MOVED)
            Refresh();
    }

private:
    // The cast is unchecked, so only codes of children made by Square may be passed.
    Ui::SimpleImage* Image(uint32_t code) const {
        const uint32_t frame = FrameGetChild(m_frameId, code);
        return frame ? static_cast<Ui::SimpleImage*>(FrameGetInstance(frame)) : nullptr;
    }

    // The dialog that is this option's parent frame; not owned.
    ISlotOptionNotify* m_owner = nullptr;
    const CInvItemDef* m_current = nullptr;
    uint32_t m_slotFlags = 0;
    uint32_t m_ownedCount = 0;
    uint32_t m_index = 0;
};

void UpgradeSlotProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CUpgradeSlot>::Proc(hdr, in, out); }

// The index is the order of creation, not the item slot. Gives null when no such child exists.
CUpgradeSlot* Option(uint32_t owner, uint32_t index) {
    const uint32_t frame = FrameGetChild(owner, DLG_ITEM_UPGRADE_CHILD_OPTION_FIRST + index);
    return frame ? static_cast<CUpgradeSlot*>(FrameGetInstance(frame)) : nullptr;
}

// ---- the dialog ----

class CItemUpgrade final : public CCtlController,
                           private ISlotOptionNotify,
                           private CharClient::ICharacterNotify,
                           private ItemClient::IItemNotify {
public:
    ~CItemUpgrade() override { Forget(); }

    void OnCreate(void* createParam) override {
        ASSERTMSG(createParam, "msg.createParam");
        const auto* params = static_cast<const DlgItemUpgradeParams*>(createParam);
        m_target = params ? params->target : nullptr;
        m_upgrade = params ? params->upgrade : nullptr;
        ASSERTMSG(m_target, "m_targetItem");
        ASSERTMSG(m_upgrade, "m_upgradeItem");
        ASSERTMSG(m_target != m_upgrade, "m_targetItem != m_upgradeItem");
        // An inventory source stands for the controlled character.
        m_character = ControlledCharacter();
        ASSERTMSG(m_character || s_inventorySource, "m_character");
        // Leaves before anything is registered or created. An upgrade cannot be applied to itself,
        // and without a character there must be an inventory source.
        if (!m_target || !m_upgrade || m_target == m_upgrade || !(m_character || s_inventorySource)) {
            LogPrintfA(LOG_ERROR, "item upgrade: no item, component or character");
            FrameClose(m_frameId);
            return;
        }
        for (CInvItem* item : {m_target, m_upgrade})
            if (auto* world = dynamic_cast<ItemClient::CItem*>(item)) {
                // Each registration is paired with a kept pointer, so Forget knows exactly which
                // items to unregister from. Items of other kinds leave their pointer null.
                world->RegisterNotify(this);
                (item == m_target ? m_worldTarget : m_worldUpgrade) = world;
            }
        // Stays false when there is no character or AddNotify refuses, and Forget then skips
        // RemoveNotify.
        m_listening = m_character && m_character->AddNotify(this);
        (void)ReadDef(m_target, &m_targetDef);
        (void)ReadDef(m_upgrade, &m_upgradeDef);
        // This mask steers the rest of the dialog: non-zero means the component goes into an
        // infusion slot that shares a bit with it, zero means one of the plain upgrade positions.
        m_mask = m_upgradeDef.infusionSlotMask;
        m_positions = ItemConstGetUpgradeSlotCount(m_targetDef);

        Button(DLG_ITEM_UPGRADE_CHILD_APPLY, APPLY_STYLES, DLG_ITEM_UPGRADE_TEXT_APPLY);
        Button(DLG_ITEM_UPGRADE_CHILD_CANCEL, STYLES, DLG_ITEM_UPGRADE_TEXT_CANCEL);
        // The options must exist before the summary is written, since its wording depends on the
        // selected slot and SelectedSlot reads that from the option frames.
        BuildOptions();
        if (const uint32_t summary = FrameCreate(m_frameId, STYLES, DLG_ITEM_UPGRADE_CHILD_SUMMARY, CtlDialogTextProc, nullptr))
            FrameSetMouseInput(summary, 0);
        RebuildSummary();
    }
    void OnDestroy() override { Forget(); }

    uint32_t SelectedSlot() const {
        // Translates the chosen option into the item's slot. If slots 1 and 3 were offered and the
        // second option is chosen, m_selected is 1 and the answer is 3.
        if (const CUpgradeSlot* option = m_optionCount ? Option(m_frameId, m_selected) : nullptr)
            return option->GetSlotIndex();
        // Without options there was no choice to make, so the first slot that fits the mask is
        // taken; if none fits, the answer is 0.
        const uint32_t slots = ItemConstGetInfusionSlotCount(m_targetDef);
        for (uint32_t i = 0; i < slots; ++i)
            if (ItemConstGetInfusionSlotFlags(m_targetDef, i) & m_mask)
                return i;
        return 0;
    }

    // The sum must match the steps of OnArrange. A summary 40 high and buttons 24 high need 40 + 5
    // + 24 = 69; a label 20 high with two options of 64 adds 25 + 128, making 222.
    void OnMeasure(FrameMeasureRecord* record) override {
        const Coord2f limits{record->maxWidth, record->maxHeight};
        const Coord2f summary = Size(DLG_ITEM_UPGRADE_CHILD_SUMMARY, limits);
        const Coord2f apply = Size(DLG_ITEM_UPGRADE_CHILD_APPLY, limits), cancel = Size(DLG_ITEM_UPGRADE_CHILD_CANCEL, limits);
        const float width = std::max(summary.x, apply.x + GAP + cancel.x);
        float height = summary.y + GAP + std::max(apply.y, cancel.y);
        if (m_optionCount > 1) {
            height += Size(DLG_ITEM_UPGRADE_CHILD_LABEL, limits).y + GAP;
            // An option reports the full width it is offered, so it is measured at the width
            // already settled and only its height is used.
            for (uint32_t i = 0; i < m_optionCount; ++i)
                height += Size(DLG_ITEM_UPGRADE_CHILD_OPTION_FIRST + i, Coord2f{width, limits.y}).y;
        }
        *record->nativeSize = Coord2f{width, height};
    }
    // Frames are placed from the bottom: top is the next free line's top.
    void OnArrange(FrameArrangeRecord* record) override {
        const float w = record->width;
        // With the 222 worked out in OnMeasure, the summary takes 182 to 222, the label 157 to 177
        // and the two options 93 to 157 and 29 to 93. After the last gap top is 24, just the
        // height of the button row.
        float top = record->height;
        if (const uint32_t summary = FrameGetChild(m_frameId, DLG_ITEM_UPGRADE_CHILD_SUMMARY)) {
            const Coord2f size = FrameMeasure(summary, Coord2f{w, top});
            FrameSetPosSize(summary, Coord2f{(w - size.x) / 2, top - size.y}, size);
            top -= size.y;
        }
        if (m_optionCount > 1) {
            top -= GAP;
            if (const uint32_t label = FrameGetChild(m_frameId, DLG_ITEM_UPGRADE_CHILD_LABEL)) {
                const Coord2f size = FrameMeasure(label, Coord2f{w, top});
                FrameSetPosSize(label, Coord2f{0, top - size.y}, size);
                top -= size.y;
            }
            for (uint32_t i = 0; i < m_optionCount; ++i)
                if (const uint32_t option = FrameGetChild(m_frameId, DLG_ITEM_UPGRADE_CHILD_OPTION_FIRST + i)) {
                    // Measured at the final width, and each option goes below the one before, so
                    // the first stands highest.
                    const Coord2f size = FrameMeasure(option, Coord2f{w, top});
                    FrameSetPosSize(option, Coord2f{0, top - size.y}, Coord2f{w, size.y});
                    top -= size.y;
                }
        }
        top -= GAP;
        // The two buttons, Apply then Cancel, centred as a pair.
        const Coord2f apply = Size(DLG_ITEM_UPGRADE_CHILD_APPLY, Coord2f{w, top});
        const Coord2f cancel = Size(DLG_ITEM_UPGRADE_CHILD_CANCEL, Coord2f{w, top});
        // In a width of 300, two buttons 80 wide make a pair of 165 starting at 67.5. When the
        // pair is wider than the frame it starts at 0 and runs over on the right only.
        const float pair = apply.x + GAP + cancel.x, left = std::max((w - pair) / 2, 0.0f);
        // If too little height is left, the row stays on the bottom edge instead of sliding below
        // it.
        const float row = std::max(apply.y, cancel.y), rowTop = std::max(top, row);
        if (const uint32_t b = FrameGetChild(m_frameId, DLG_ITEM_UPGRADE_CHILD_APPLY))
            FrameSetPosSize(b, Coord2f{left, rowTop - row + (row - apply.y) / 2}, apply);
        if (const uint32_t b = FrameGetChild(m_frameId, DLG_ITEM_UPGRADE_CHILD_CANCEL))
            FrameSetPosSize(b, Coord2f{left + apply.x + GAP, rowTop - row}, cancel);
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        if (record->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        if (record->childCode == DLG_ITEM_UPGRADE_CHILD_APPLY) {
            record->handled = 1;
            // The request goes out before the frame is closed, because closing ends in Forget. The
            // dialog closes even when the request fails; Apply just logs that.
            Apply();
            FrameClose(m_frameId);
        } else if (record->childCode == DLG_ITEM_UPGRADE_CHILD_CANCEL) {
            record->handled = 1;
            FrameClose(m_frameId);
        }
    }

private:
    void SelectSlot(uint32_t childCode) override {
        // The code must belong to an option that was created; with no options the range is empty
        // and every code is turned down.
        if (childCode < DLG_ITEM_UPGRADE_CHILD_OPTION_FIRST || childCode >= DLG_ITEM_UPGRADE_CHILD_OPTION_FIRST + m_optionCount)
            return;
        m_selected = childCode - DLG_ITEM_UPGRADE_CHILD_OPTION_FIRST;
        // All options are refreshed, not just the new choice, so that the old one drops its
        // highlight.
        if (m_optionCount > 1)
            for (uint32_t i = 0; i < m_optionCount; ++i)
                if (CUpgradeSlot* option = Option(m_frameId, i))
                    option->Refresh();
        // The chosen place may be filled or empty, which switches the summary between replacing
        // and adding.
        RebuildSummary();
    }
    bool IsSlotSelected(uint32_t childCode) const override {
        return childCode == m_selected + DLG_ITEM_UPGRADE_CHILD_OPTION_FIRST;
    }

    void Button(uint32_t code, uint32_t styles, uint32_t textId) {
        TArray<char16_t> label;
        TextSetBufferStr(&label, textId);
        if (const uint32_t button = FrameCreate(m_frameId, styles, code, CtlBtnNormalProc, label.Data()))
            FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
    }
    void Label() {
        TArray<char16_t> text;
        TextSetBufferStr(&text, DLG_ITEM_UPGRADE_TEXT_LABEL);
        if (const uint32_t label = FrameCreate(m_frameId, STYLES, DLG_ITEM_UPGRADE_CHILD_LABEL, CtlDialogTextProc, nullptr)) {
            FrameSetMouseInput(label, 0);
            CtlTextSetCodedText(label, text.Data());
        }
    }
    void AddOption(const CInvItemDef* current, uint32_t slotFlags, uint32_t owned, uint32_t index) {
        if (m_optionCount >= MAX_OPTIONS)
            return;
        OptionParams params{this, current, slotFlags, owned, index};
        // The count grows only when the frame exists, so option codes run without gaps and loops
        // up to m_optionCount reach each option.
        if (FrameCreate(m_frameId, STYLES, DLG_ITEM_UPGRADE_CHILD_OPTION_FIRST + m_optionCount, UpgradeSlotProc, &params))
            ++m_optionCount;
    }
    void BuildOptions() {
        const uint32_t compatible = ItemConstCountInfusionSlots(m_targetDef, m_mask);
        // With fewer than two fitting infusion slots there is nothing to choose among them.
        // Options are then shown only for an item with exactly two plain upgrade positions, and
        // the first one starts selected.
        if (compatible < 2) {
            if (m_positions == 2) {
                Label();
                AddOption(m_target->GetUpgrade(0), 0, 0, 0);
                AddOption(m_target->GetUpgrade(1), 0, 0, 1);
            }
            return;
        }
        Label();
        // The list may be shorter than the number of slots; slots past its end count as empty.
        const TArray<const CInvItemDef*>& infusions = m_target->GetUpgradeList();
        const uint32_t slots = ItemConstGetInfusionSlotCount(m_targetDef);
        bool chosen = false;
        for (uint32_t i = 0; i < slots; ++i) {
            const uint32_t flags = ItemConstGetInfusionSlotFlags(m_targetDef, i);
            if (!(flags & m_mask))
                continue;
            const CInvItemDef* current = i < infusions.Count() ? infusions[i] : nullptr;
            // Preselects the first empty slot that fits, so that accepting straight away replaces
            // nothing. With slot 0 filled and slots 1 and 2 empty, the second option is chosen;
            // when all are filled, the first stays selected.
            if (!current && !chosen) {
                m_selected = m_optionCount;
                chosen = true;
            }
            // Passes the item's slot number, which keeps the gaps: if only slots 0 and 2 fit, the
            // options are numbered 0 and 1 but carry 0 and 2.
            AddOption(current, flags, 0, i);
        }
        // Options draw their highlight while being created, when m_selected may still be 0. If the
        // first slot is filled and the second empty, the first option came up highlighted and must
        // be redrawn now that the choice is settled.
        for (uint32_t i = 0; i < m_optionCount; ++i)
            if (CUpgradeSlot* option = Option(m_frameId, i))
                option->Refresh();
    }
    // What the component takes the place of, null for an empty place.
    const CInvItemDef* Replaced() const {
        if (m_mask) {
            const TArray<const CInvItemDef*>& infusions = m_target->GetUpgradeList();
            // A slot past the end of the infusion list holds nothing, hence null.
            const uint32_t slot = SelectedSlot();
            return slot < infusions.Count() ? infusions[slot] : nullptr;
        }
        // Position 1 is meant only when two positions were offered and the second is chosen; every
        // other case looks at position 0.
        const bool second = m_positions == 2 && m_optionCount && m_selected == 1;
        return m_target->GetUpgrade(second ? 1 : 0);
    }
    // Tells which binding the summary warns of. The target's bind-on-use rule comes first; a
    // target with no such rule that is not yet bound gives an account binding, and an already
    // bound one gives none, which leaves the warning out.
    uint32_t Binding() const {
        uint32_t bind = ::ConstItem::BINDING_NONE;
        if (const auto* world = dynamic_cast<const ItemClient::CItem*>(m_target)) {
            bind = world->GetBindingRequired(ItemClient::Const::BINDING_TRIGGER_ON_USE);
            if (!bind && !world->IsItemBound())
                bind = ::ConstItem::BINDING_ACCOUNT;
        } else if (m_target->IsBindingRequiredOnUse()) {
            // A plain inventory item has only a flag for binding on use, and that flag stands for
            // a soul binding.
            bind = ::ConstItem::BINDING_SOUL;
        } else if (m_target->GetBinding() == ::ConstItem::BINDING_NONE) {
            bind = ::ConstItem::BINDING_ACCOUNT;
        }
        return bind;
    }
    void RebuildSummary() {
        const uint32_t summary = FrameGetChild(m_frameId, DLG_ITEM_UPGRADE_CHILD_SUMMARY);
        // The summary frame may have failed to be created; there is then nothing to write to.
        if (!summary)
            return;
        ASSERTMSG(m_upgradeDef.itemType == ConstItem::ITEM_TYPE_UPGRADE_COMPONENT,
                  "upgradeItemDef->GetItemType() == Content::ITEM_TYPE_UPGRADE_COMPONENT");
        TArray<char16_t> upgradeName, targetName, main, text;
        ItemName(m_upgrade, &upgradeName);
        ItemName(m_target, &targetName);
        // Whether the place is filled picks the sentence; both sentences take the component's name
        // first and the target's second.
        TextSetBufferStrWithParams(&main, Replaced() ? DLG_ITEM_UPGRADE_TEXT_REPLACES : DLG_ITEM_UPGRADE_TEXT_ADDS,
                                   {TextParam::Coded(CODED_FIRST, TextCoded{upgradeName.Data()}),
                                    TextParam::Coded(CODED_FIRST + 1, TextCoded{targetName.Data()})});
        // A binding warning goes in front of the main sentence, with the separator between them.
        // BINDING_NONE is zero and skips it.
        if (const uint32_t bind = Binding()) {
            TArray<char16_t> name;
            TextSetBufferStr(&name, bind == ::ConstItem::BINDING_ACCOUNT ? DLG_ITEM_UPGRADE_TEXT_BINDING_ACCOUNT
                                                                          : DLG_ITEM_UPGRADE_TEXT_BINDING_SOUL);
            TextSetBufferStrWithParams(&text, DLG_ITEM_UPGRADE_TEXT_BINDS,
                                       {TextParam::Coded(CODED_FIRST, TextCoded{name.Data()})});
            TextAppendCodedToBuffer(&text, TextEncodeStr(DLG_ITEM_UPGRADE_TEXT_SEPARATOR));
            TextAppendCodedToBuffer(&text, TextCoded{main.Data()});
        } else {
            text = main;
        }
        CtlTextSetCodedText(summary, text.Data());
        // The new text may need another height, and the whole layout hangs from the summary at the
        // top, so the dialog is measured again.
        FrameInvalidateMeasure(m_frameId);
    }
    void Apply() {
        if (m_sent)
            return;
        // Set before the request, so a second click or a nested call while the request runs cannot
        // send it twice. It is not reset on failure, since the dialog closes anyway.
        m_sent = true;
        // Slot 0 is sent when the component has no infusion mask and the target has at most one
        // upgrade position.
        const bool withSlot = m_mask != 0 || m_positions > 1;
        const uint32_t slot = withSlot ? SelectedSlot() : 0;
        CharClient::CInventory* inventory = Inventory(m_character);
        // Either item may have left the inventory while the dialog was open, so both are looked up
        // again first. The tests stop at the first failure, and each failure ends in the same log
        // line.
        if (!inventory || !inventory->ContainsItem(m_target) || !inventory->ContainsItem(m_upgrade) ||
            !inventory->RequestApplyUpgrade(m_target, m_upgrade, slot))
            LogPrintfA(LOG_ERROR, "item upgrade: item %u does not take component %u in slot %u", m_target->GetId(),
                       m_upgrade->GetId(), slot);
    }
    // A missing child measures as zero, so layout goes on without it.
    Coord2f Size(uint32_t code, Coord2f limits) const {
        const uint32_t child = FrameGetChild(m_frameId, code);
        return child ? FrameMeasure(child, limits) : Coord2f{0, 0};
    }

    void OnCharacterDestroyed(CharClient::CCharacter* character) override {
        ASSERTMSG(m_character == character, "m_character == character");
        // Cleared before Forget, which would otherwise call RemoveNotify on a character that is
        // being destroyed.
        m_listening = false;
        m_character = nullptr;
        Forget();
        FrameClose(m_frameId);
    }
    void OnItemDestroyed(ItemClient::CItem* item) override {
        ASSERTMSG(item == m_worldTarget || item == m_worldUpgrade, "item == m_targetItem || item == m_upgradeItem");
        // The item going away is unregistered and its pointer cleared here, so Forget is left with
        // the other item and the character.
        item->UnregisterNotify(this);
        (item == m_worldTarget ? m_worldTarget : m_worldUpgrade) = nullptr;
        Forget();
        FrameClose(m_frameId);
    }
    // Safe to repeat: each pointer is emptied before its item is called, and m_listening is
    // cleared at the end, so the later calls from OnDestroy and the destructor find nothing to do.
    void Forget() {
        for (ItemClient::CItem** world : {&m_worldTarget, &m_worldUpgrade})
            if (*world)
                std::exchange(*world, nullptr)->UnregisterNotify(this);
        if (m_listening && m_character)
            m_character->RemoveNotify(this);
        m_listening = false;
    }

    // Null when an inventory source stands in, and again once the character is destroyed.
    CharClient::CCharacter* m_character = nullptr;
    bool m_listening = false;
    bool m_sent = false;
    uint32_t m_optionCount = 0;
    // The position among the options, counted from 0; SelectedSlot turns it into the item's slot.
    uint32_t m_selected = 0;
    CInvItem* m_target = nullptr;
    CInvItem* m_upgrade = nullptr;
    // These two point to the same objects as m_target and m_upgrade, and are set only while this
    // dialog is registered with them.
    ItemClient::CItem* m_worldTarget = nullptr;
    ItemClient::CItem* m_worldUpgrade = nullptr;
    ItemConstDef m_targetDef;
    ItemConstDef m_upgradeDef;
    uint32_t m_mask = 0;
    // Number of plain upgrade positions on the target; 2 is the count for which BuildOptions
    // offers a choice between them.
    uint32_t m_positions = 0;
};

}  // namespace DlgItemUpgradeFile

void DlgItemUpgradeProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgItemUpgradeFile::CItemUpgrade>::Proc(hdr, in, out);
}

// Passing null brings back the items' own definitions. A dialog reads its definitions once, in
// OnCreate, so one already open keeps what it has.
void DlgItemUpgradeSetDefReader(DlgItemUpgradeDefReader reader) { DlgItemUpgradeFile::s_defReader = reader; }

// Takes effect for open dialogs as well, since Apply fetches the inventory only when it sends the
// request.
void DlgItemUpgradeSetInventorySource(CharClient::CInventory* (*source)()) {
    DlgItemUpgradeFile::s_inventorySource = source;
}

// The frame must be one that runs DlgItemUpgradeProc, because the cast is not checked. UINT32_MAX
// means there is no dialog, which keeps it apart from a real slot 0.
uint32_t DlgItemUpgradeSelectedSlot(uint32_t contentFrame) {
    const auto* dialog = contentFrame ? static_cast<const DlgItemUpgradeFile::CItemUpgrade*>(FrameGetInstance(contentFrame))
                                      : nullptr;
    return dialog ? dialog->SelectedSlot() : UINT32_MAX;
}
