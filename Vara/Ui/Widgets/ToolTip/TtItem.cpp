// The item tooltip: its create parameters, its fixed sections, the name
// row with the icon, measuring and arranging.

#include "Vara/Ui/Widgets/ToolTip/TtItem.h"

#include <algorithm>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Const/ConstTime.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Services/Item/IsItemCharacter.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/Ui/Widgets/Common/WidgetArt.h"
#include "Vara/Ui/Widgets/ToolTip/TtItemInt.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Item/ItCliItem.h"

// ---- create parameters ----

void ItemToolTipCreateParams::Init(ItemClient::CItem* shownItem, const void* shownDef) {
    // Clears every field first, so a reused object carries nothing over from its last tooltip.
    // Callers must therefore set optional fields such as count or skinDef after Init, as
    // CItemLinkTip does.
    Release();
    item = shownItem;
    itemDef = shownDef;
}

// Describes an item by definition alone, with no live item behind it. The duration is kept as a
// pointer and read in CItemToolTipFrame::OnCreate, so the number it points to must live at least
// until the frame has been created.
void ItemToolTipCreateParams::InitWithDuration(const void* shownDef, const void* shownSkin,
                                               const uint64_t* shownDuration, uint32_t shownFlags) {
    Init(nullptr, shownDef);
    skinDef = shownSkin;
    duration = shownDuration;
    flags = shownFlags;
}

// Resets to the defaults of one unflagged item. The count goes back to 1 rather than 0, because
// the sell value is multiplied by it.
void ItemToolTipCreateParams::Release() {
    compareList.Clear();
    count = 1;
    flags = 0;
    item = nullptr;
    itemDef = skinDef = statDef = suffixUpgradePrimary = suffixUpgradeSecondary = nullptr;
    nameText.Clear();
    descriptionText.Clear();
    noteText.Clear();
    footerTextId = 0;
    duration = nullptr;
}

void ItemToolTipCreateParams::CopyFrom(const ItemToolTipCreateParams& other) {
    // Release below would empty the source as well if both were the same object, so self-copying
    // has to stop here.
    if (&other == this)
        return;
    Release();
    // The arrays are copied element by element, while item, the definitions and duration are
    // copied as bare pointers. Both objects then refer to the same item and the same duration
    // value.
    for (const void* def : other.compareList)
        compareList.Add(def);
    count = other.count;
    flags = other.flags;
    item = other.item;
    itemDef = other.itemDef;
    skinDef = other.skinDef;
    statDef = other.statDef;
    suffixUpgradePrimary = other.suffixUpgradePrimary;
    suffixUpgradeSecondary = other.suffixUpgradeSecondary;
    for (char16_t c : other.nameText)
        nameText.Add(c);
    for (char16_t c : other.descriptionText)
        descriptionText.Add(c);
    for (char16_t c : other.noteText)
        noteText.Add(c);
    footerTextId = other.footerTextId;
    duration = other.duration;
}

// ---- the game's character side ----

namespace {

// Returns null when no character is controlled, so callers need a single null test for both the
// character and its inventory.
CharClient::CInventory* ControlledInventory() {
    CharClient::CCharacter* character = CharClientControlled();
    return character ? character->GetInventory() : nullptr;
}

// The default source of character facts for the tooltip. It looks the controlled character up
// again on each call and stores no pointer to the character or inventory itself, so a change of
// character needs no call here.
class CGameEnv final : public ITtItemEnv {
public:
    // Returns null without a controlled player character, in which case Rebuild builds no body
    // lines. The result points at m_answers, which the next call overwrites, so callers should not
    // hold on to it across calls.
    const Ui::IIsItemCharacter* Character() override {
        CharClient::CCharacter* character = CharClientControlled();
        if (!character || !character->IsPlayer())
            return nullptr;
        m_answers = Ui::CIsItemCharacter(character);
        return &m_answers;
    }
    TextCoded CharacterName() override {
        CharClient::CCharacter* character = CharClientControlled();
        const char16_t* name = character ? character->GetName() : nullptr;
        // The name goes into the text as a literal, so it must pass TextValidateLiteral first. A
        // missing, empty or refused name gives empty text, and EquippedNote then falls back to its
        // general wording.
        if (!name || !name[0] || !TextValidateLiteral(name))
            return TextCoded();
        return TextEncodeStrWithParams(TT_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(name))});
    }
    ItemClient::CItem* EquippedItem(uint32_t slot) override {
        CharClient::CInventory* inventory = ControlledInventory();
        // The slot is checked before the lookup, and the dynamic_cast turns an entry of another
        // type into null. A caller sees null alike for a bad slot, an empty one or a missing
        // inventory.
        return inventory && slot < TT_EQUIP_SLOTS ? dynamic_cast<ItemClient::CItem*>(inventory->GetEquippedItem(slot))
                                                  : nullptr;
    }
    uint32_t EquipSlotOf(const ItemClient::CItem* item) override {
        CharClient::CInventory* inventory = ControlledInventory();
        if (!inventory || !item)
            return TT_EQUIP_SLOTS;
        const uint32_t slot = inventory->GetEquipSlotOf(item);
        // TT_EQUIP_SLOTS is one past the last slot and serves as the answer for "not equipped".
        // Folding larger results into it lets callers test with slot < TT_EQUIP_SLOTS.
        return slot < TT_EQUIP_SLOTS ? slot : TT_EQUIP_SLOTS;
    }
    bool Fits(const void* itemDef, uint32_t slot) override {
        CharClient::CInventory* inventory = ControlledInventory();
        ItemClient::CContext* items = ItemClient::ItemClientContext();
        if (!inventory || !items || !itemDef || slot >= TT_EQUIP_SLOTS)
            return false;
        // The equip rules work on the inventory's own definition type, so the content record is
        // first turned into its id and looked up in the item context.
        const CharClient::CInvItemDef* invDef = items->FindItemDef(Ui::UiChatLinkRecordId(itemDef));
        if (!invDef)
            return false;
        uint32_t refused = 0;
        // A slot refused only because something already occupies it still counts as fitting: the
        // question is whether the item could go there, not whether the slot is free. Other refusal
        // reasons give false.
        return inventory->CheckEquipRules(invDef, nullptr, slot, &refused) || refused == TT_EQUIP_REFUSED_TAKEN;
    }
    uint32_t SelectedMainSlot() override {
        CharClient::CInventory* inventory = ControlledInventory();
        // Argument 0 asks for the ordinary weapon set and 1, used in SelectedAquaticSlot, for the
        // aquatic one. Without an inventory the answer is TT_EQUIP_SLOTS, meaning no slot.
        return inventory ? inventory->GetSelectedMainHandSlot(0) : TT_EQUIP_SLOTS;
    }
    uint32_t SelectedOffSlot() override {
        CharClient::CInventory* inventory = ControlledInventory();
        return inventory ? inventory->GetSelectedOffHandSlot(0) : TT_EQUIP_SLOTS;
    }
    uint32_t SelectedAquaticSlot() override {
        CharClient::CInventory* inventory = ControlledInventory();
        return inventory ? inventory->GetSelectedMainHandSlot(1) : TT_EQUIP_SLOTS;
    }
    // With no name given here, BindingLine leaves the owner out and shows the plain soulbound
    // text.
    const char16_t* BindingOwnerName(const ItemClient::CItem*) override { return nullptr; }

private:
    // Storage for the object Character hands out, which lets it return a pointer without
    // allocating.
    Ui::CIsItemCharacter m_answers{nullptr};
};

CGameEnv s_gameEnv;
// A borrowed override that is never deleted here; it must stay alive for as long as it is set.
// Passing null to TtItemSetEnv brings s_gameEnv back.
ITtItemEnv* s_env = nullptr;

}  // namespace

void TtItemSetEnv(ITtItemEnv* env) { s_env = env; }
ITtItemEnv& TtItemEnv() { return s_env ? *s_env : s_gameEnv; }

// ---- small pieces ----

void TtItemTellSizeChanged(uint32_t frameId, Coord2f* last) {
    // Measured at the fixed maximum width instead of the width being arranged, so that two calls
    // differ only when the content's size has changed.
    const Coord2f now = FrameMeasure(frameId, Coord2f{CTL_TOOLTIP_MAX_WIDTH, SIZE_LIMIT});
    if (now.x == last->x && now.y == last->y)
        return;
    // A stored size of zero by zero means nothing has been recorded yet. The first arrange just
    // records the size, as the parent has no outdated one to correct; later changes ask the parent
    // for a new measure and arrange.
    const bool first = last->x == 0 && last->y == 0;
    *last = now;
    if (const uint32_t parent = FrameGetParent(frameId); parent && !first) {
        FrameInvalidateMeasure(parent);
        FrameInvalidateArrange(parent);
    }
}

// Writes hours, minutes and seconds, dropping the milliseconds. 3,725,000 ms is 3725 seconds,
// which gives " 1:02:05" with the hour padded to two places. Hours are not split into days until a
// full year is reached, so 100 hours reads "100:00:00".
void TtItemFormatDuration(uint64_t milliseconds, char16_t* out, unsigned chars) {
    ASSERTMSG(out && chars, "out");
    const uint64_t seconds = milliseconds / 1000;
    const uint64_t hours = seconds / 3600;
    const unsigned minutes = static_cast<unsigned>(seconds / 60 % 60), secs = static_cast<unsigned>(seconds % 60);
    char line[48];
    // A year or more (the server's to send): the days in front, never a fault.
    if (hours >= TT_DAYS_PER_YEAR * TT_HOURS_PER_DAY)
        std::snprintf(line, sizeof line, "%llud %2u:%02u:%02u", static_cast<unsigned long long>(hours / 24),
                      static_cast<unsigned>(hours % 24), minutes, secs);
    else
        std::snprintf(line, sizeof line, "%2u:%02u:%02u", static_cast<unsigned>(hours), minutes, secs);
    unsigned i = 0;
    // The line holds ASCII only, so widening each char is enough. Stopping at chars - 1 leaves
    // room for the terminator, and a short buffer cuts the text off instead of overrunning.
    for (; line[i] && i + 1 < chars; ++i)
        out[i] = static_cast<char16_t>(line[i]);
    out[i] = 0;
}

// ---- the controller ----

namespace {

// Gives 0 for no binding, 1 for flag 0x1 and 2 for flag 0x10000. The first flag wins when both are
// set, so 0x10001 gives 1.
uint32_t BindingKind(const ItemConstDef& def) {
    if (def.flags & 0x1)
        return 1;
    return (def.flags & 0x10000) ? 2 : 0;
}
// Every kind other than 1 maps to the second text, so callers must rule out 0 first. BindingLine
// does so for both of its uses.
uint32_t BindingText(uint32_t kind) { return kind == 1 ? 331420 : 46390; }

}  // namespace

CItemToolTipFrame::~CItemToolTipFrame() = default;

// Copies what the tooltip needs out of the parameters, then makes the sections that stay fixed,
// and leaves those that change to Rebuild. The flags, definitions, count and upgrades must be in
// place before the first section is made, because the sections read the members and not the
// parameters.
void CItemToolTipFrame::OnCreate(void* createParam) {
    ASSERTMSG(createParam, "msg.createParam != NULL");
    const auto* params = static_cast<const ItemToolTipCreateParams*>(createParam);
    ASSERTMSG(params->item || params->itemDef, "createParams->item != NULL || createParams->itemDef != NULL");
    // Subscribed before Rebuild, because RefreshTimeLeft runs inside it and drops the subscription
    // at once when there is no timer to follow.
    FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    m_subscribed = true;
    // 1. What is shown.
    for (const void* def : params->compareList)
        m_compareList.Add(def);
    m_item = params->item;
    // A live item's own definition wins over the one passed in, which serves when there is no item
    // or the item has none.
    m_itemDef = m_item && m_item->HasDef() ? m_item->GetDefRecord() : params->itemDef;
    m_skinDef = m_item ? m_item->GetSkinDef() : params->skinDef;
    if (!m_item && !m_skinDef)
        m_skinDef = params->skinDef;
    // m_def and m_skin hold meaningful data only while these two flags are true, so test the flag
    // before reading either one.
    m_hasDef = m_itemDef && ItemConstReadDef(m_itemDef, &m_def);
    m_hasSkin = m_skinDef && ItemConstReadDef(m_skinDef, &m_skin);
    CopyText(&m_nameText, params->nameText);
    CopyText(&m_descriptionText, params->descriptionText);
    CopyText(&m_noteText, params->noteText);
    m_footerTextId = params->footerTextId;
    m_flags = params->flags;
    m_count = params->count;
    // A stackable item's real quantity replaces the caller's count. For other items, and for bare
    // definitions, the caller's count stands.
    if (m_item && m_item->GetStackable())
        m_count = m_item->GetStackQuantity();
    // 2. Stat set and upgrades.
    if (m_item) {
        // For a live item the upgrades come from the item alone and the caller's suffix upgrades
        // are ignored. Only the stat set can be overridden by the parameters.
        const ItemClient::CUpgradeable* upgrades = m_item->GetUpgradeable();
        m_statDef = params->statDef ? params->statDef : upgrades ? upgrades->GetStats() : nullptr;
        m_upgradePrimary = upgrades ? upgrades->GetSuffixUpgrade(true) : nullptr;
        m_upgradeSecondary = upgrades ? upgrades->GetSuffixUpgrade(false) : nullptr;
        if (upgrades)
            for (const void* infusion : upgrades->GetInfusions())
                m_upgradeSlots.Add(infusion);
    } else if (m_hasDef) {
        // Without an item, each value the caller left null falls back to the definition's default.
        // An item link that names no upgrades therefore shows the default ones.
        m_statDef = params->statDef ? params->statDef : ItemConstGetDefaultStats(m_def);
        m_upgradePrimary = params->suffixUpgradePrimary ? params->suffixUpgradePrimary : ItemConstGetDefaultUpgrade(m_def, 0);
        m_upgradeSecondary =
            params->suffixUpgradeSecondary ? params->suffixUpgradeSecondary : ItemConstGetDefaultUpgrade(m_def, 1);
    }
    // When no infusions were listed, one null entry is added for each slot the definition has, so
    // that empty slots are represented too.
    if (m_hasDef && m_upgradeSlots.Count() == 0)
        for (uint32_t i = 0; i < ItemConstGetInfusionSlotCount(m_def); ++i)
            m_upgradeSlots.Add(nullptr);
    // 3. The equipped note.
    if (m_flags & ToolTip::ITEM_TOOL_TIP_FLAG_CURRENTLY_EQUIPPED)
        MakeText(TT_ITEM_CHILD_EQUIPPED, EquippedNote(), TT_FONT_NOTE, TT_COLOR_GREY);
    // 4. The sell value.
    const bool noValue = (m_flags & (ToolTip::ITEM_TOOL_TIP_FLAG_NO_VALUE | ToolTip::ITEM_TOOL_TIP_FLAG_PREVIEW)) != 0;
    if (!noValue && !FrameTestStyles(m_frameId, TT_ITEM_STYLE_NO_VALUE) && m_hasDef &&
        !(m_def.flags & ConstItem::ITEM_FLAG_NO_VENDOR_VALUE)) {
        // Multiplied in 64 bits, since a 32-bit product could wrap for large stacks. The meter
        // takes a 32-bit amount, so the total is capped below: 5,000,000,000 is sent as
        // 4,294,967,295. A total of zero makes no meter.
        const uint64_t value = uint64_t{ItemConstGetVendorValue(m_def)} * m_count;
        if (value) {
            const uint32_t meter = FrameCreate(m_frameId, TT_METER_STYLE, TT_ITEM_CHILD_VALUE, Ui::MoneyMeterProc, nullptr);
            FrameSendMsg(meter, Ui::MONEY_METER_MSG_SET_AMOUNT,
                         reinterpret_cast<void*>(uintptr_t{static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX))}),
                         nullptr);
        }
    }
    // 7, 8. The definition's note and the weapon note (content has no
    // weapon class yet, so the weapon note never shows).
    if (m_hasDef && !(m_flags & ToolTip::ITEM_TOOL_TIP_FLAG_NO_FLAG_NOTE) && (m_def.flags & TT_DEF_FLAG_NOTE))
        MakeText(TT_ITEM_CHILD_FLAG_NOTE, TextEncodeStr(216775), TT_FONT_TEXT, 0);
    // 9. The binding line.
    if (m_hasDef && !(m_flags & (ToolTip::ITEM_TOOL_TIP_FLAG_NO_BINDING | ToolTip::ITEM_TOOL_TIP_FLAG_PREVIEW)) &&
        !(m_def.itemType == ConstItem::ITEM_TYPE_CONSUMABLE && m_def.consumableType == TT_CONSUMABLE_NO_BINDING)) {
        const TextCoded binding = BindingLine();
        // BindingLine returns empty text for an item that binds in no way, and such an item gets
        // no line.
        if (!binding.IsEmpty())
            MakeText(TT_ITEM_CHILD_BINDING, binding, TT_FONT_TEXT, 0);
    }
    // 11. The duration line.
    if (params->duration) {
        // The duration is formatted once, here, and the pointer is not kept, so this line does not
        // count down. The item's own timer is shown by RefreshTimeLeft instead.
        char16_t time[TT_DURATION_CHARS];
        TtItemFormatDuration(*params->duration, time, TT_DURATION_CHARS);
        MakeText(TT_ITEM_CHILD_DURATION,
                 TextEncodeStrWithParams(640843, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(time))}),
                 TT_FONT_TEXT, 0);
    }
    // 14. The caller's extra section.
    if (!(m_noteText.Count() == 0))
        MakeText(TT_ITEM_CHILD_NOTE, TextCoded(m_noteText.Data()), TT_FONT_TEXT, 0);
    // 15. The footer.
    if (m_footerTextId) {
        TextCoded footer = TextEncodeStr(m_footerTextId);
        // The footer text is wrapped in string 634948 as its coded parameter, unless the flag asks
        // for the bare text.
        if (!(m_flags & ToolTip::ITEM_TOOL_TIP_FLAG_FOOTER_PLAIN))
            footer = TextEncodeStrWithParams(634948, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, footer)});
        MakeText(TT_ITEM_CHILD_FOOTER, footer, TT_FONT_NOTE, TT_COLOR_RED);
    }
    // 16, 17.
    Rebuild();
    // Registered last, when the frame is fully built, so a notification finds finished state. The
    // registration ends in OnDestroy or in OnItemDestroyed, whichever comes first.
    if (m_item)
        m_item->RegisterNotify(this);
    FrameSetMouseInput(m_frameId, 0);
}

void CItemToolTipFrame::OnDestroy() {
    CtlArtForget(m_frameId);
    // If the item went away earlier, OnItemDestroyed has already unregistered and cleared m_item,
    // so this does not happen twice.
    if (m_item)
        m_item->UnregisterNotify(this);
    m_item = nullptr;
}

// Leaves the target either empty or ending in a zero. A source that starts with a zero counts as
// empty, so a Count of 0 is the one test needed for "no text".
void CItemToolTipFrame::CopyText(TArray<char16_t>* to, const TArray<char16_t>& from) {
    to->Clear();
    if (from.Count() == 0 || from[0] == 0)
        return;
    for (char16_t c : from)
        to->Add(c);
    // The terminator is added only when the source lacks one, so an array that was copied before
    // does not gain a second.
    if (to->Data()[to->Count() - 1] != 0)
        to->Add(0);
}

// Creates, updates or removes the section with this code, so callers can repeat it on each
// refresh. Empty text destroys the child and returns 0; measuring and arranging then skip it,
// because they look children up by code. A color of 0 sets none, so a reused child keeps the color
// it had.
uint32_t CItemToolTipFrame::MakeText(uint32_t code, TextCoded text, int32_t font, uint32_t color) {
    uint32_t frame = FrameGetChild(m_frameId, code);
    // A section without text has no line.
    if (text.IsEmpty() || !text.words[0]) {
        FrameDestroyIfValid(frame);
        return 0;
    }
    frame = TtTextChild(m_frameId, code, font);
    if (color)
        CtlTextSetColor(frame, color);
    CtlTextSetCodedText(frame, text.words);
    return frame;
}

TextCoded CItemToolTipFrame::EquippedNote() const {
    // Only a weapon on a live item names the hand and the character. Other items, other slots and
    // a character without a usable name get the general text 46944.
    if (m_item && m_hasDef && m_def.itemType == ConstItem::ITEM_TYPE_WEAPON) {
        const uint32_t slot = TtItemEnv().EquipSlotOf(m_item);
        // The caller sets the equipped flag, and for a weapon that flag is a promise that the item
        // really is in an equipment slot.
        ASSERTMSG(slot < TT_EQUIP_SLOTS, "m_item->GetLocationType() == ConstItem::LOCATION_EQUIPMENT");
        const uint32_t hand = slot == TT_SLOT_MAIN_A || slot == TT_SLOT_MAIN_B  ? 47793
                              : slot == TT_SLOT_OFF_A || slot == TT_SLOT_OFF_B ? 49052
                                                                               : 0;
        const TextCoded name = TtItemEnv().CharacterName();
        if (hand && !name.IsEmpty()) {
            TArray<char16_t> copy;
            // The name is copied into a local array so that its words stay put while the other
            // strings of this statement are encoded.
            TextAppendCodedToBuffer(&copy, name);
            return TextEncodeStrWithParams(47583, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded(copy.Data())),
                                                   TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, TextEncodeStr(hand))});
        }
    }
    return TextEncodeStr(46944);
}

// Works out one or two lines. An item already soulbound reports just that; otherwise the first
// part tells how it is bound now or will be, and the second how it binds on use. The result is
// empty when neither applies.
TextCoded CItemToolTipFrame::BindingLine() const {
    const uint32_t kind = BindingKind(m_def);
    const uint32_t use = ItemConstGetUseBinding(m_def);
    const uint32_t serverFlags = m_item ? m_item->GetServerFlags() : 0;
    // The server's flags describe this particular item, so they go before the definition's rules.
    // A tooltip without an item has flags of 0 and falls through to the definition.
    if (serverFlags & ItemClient::Const::SERVER_FLAG_SOULBOUND) {
        if (serverFlags & ItemClient::Const::SERVER_FLAG_0)
            return TextEncodeStr(46390);
        TextCoded line = TextEncodeStr(47362);
        if (const char16_t* owner = TtItemEnv().BindingOwnerName(m_item); owner && owner[0] && TextValidateLiteral(owner)) {
            char16_t named[TT_OWNER_CHARS];
            const char16_t prefix[] = u"<c=#FF0000>: ";
            unsigned n = 0;
            for (const char16_t* p = prefix; *p && n + 1 < TT_OWNER_CHARS; ++p)
                named[n++] = *p;
            // Four characters are held back for the closing tag, so a long owner name is cut but
            // the color tag is still closed. With a buffer of 64, the name stops at index 59, the
            // tag fills 59 to 62 and the terminator takes 63.
            for (const char16_t* p = owner; *p && n + 1 < TT_OWNER_CHARS - 4; ++p)
                named[n++] = *p;
            for (const char16_t* p = u"</c>"; *p && n + 1 < TT_OWNER_CHARS; ++p)
                named[n++] = *p;
            named[n] = 0;
            line = TextAppendStrWithParams(line, TT_TEXT_LITERAL,
                                           {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(named))});
        }
        return line;
    }
    const bool accountFlag = (serverFlags & ItemClient::Const::SERVER_FLAG_ACCOUNT_BOUND) != 0;
    TextCoded head;
    // An item already bound to the account shows that state, and the definition's kind is then not
    // mentioned in the first part.
    if (accountFlag)
        head = TextEncodeStr(331420);
    else if (kind)
        head = TextEncodeStrWithParams(300345, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextEncodeStr(BindingText(kind)))});
    // The use line is left out where it would add nothing: the definition has kind 2, there is no
    // use binding, or use binding 1 meets an item already of that kind. For example, kind 1 with
    // use 1 gives one line, while kind 1 with use 2 gives two.
    if (kind == 2 || use == 0 || (use == 1 && (accountFlag || kind == 1)))
        return head;
    const TextParam useText = TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextEncodeStr(BindingText(use)));
    if (head.IsEmpty())
        return TextEncodeStrWithParams(300341, {useText});
    return TextAppendStrWithParams(TextAppendStr(head, TT_TEXT_LINE_BREAK), 300341, {useText});
}

// Body lines have consecutive codes from TT_ITEM_CHILD_BODY_FIRST, so the count alone is enough to
// find them. It may be reset only after the loop; otherwise the old frames would stay and their
// codes would be handed out again.
void CItemToolTipFrame::DestroyBody() {
    for (uint32_t i = 0; i < m_childTextFramesCount; ++i)
        FrameDestroyIfValid(FrameGetChild(m_frameId, TT_ITEM_CHILD_BODY_FIRST + i));
    m_childTextFramesCount = 0;
}

void CItemToolTipFrame::AddTextLine(TextCoded codedText, int32_t font) {
    ASSERTMSG(!codedText.IsEmpty(), "codedText != NULL");
    // The count is both the next free code and the number of lines that OnMeasure and OnArrange
    // walk. Lines therefore appear in the order in which they are added.
    const uint32_t code = TT_ITEM_CHILD_BODY_FIRST + m_childTextFramesCount++;
    const uint32_t frame = FrameCreate(m_frameId, TT_TEXT_STYLE, code, CtlTextProc, nullptr);
    CtlTextSetDrawFlags(frame, TT_TEXT_DRAW_FLAGS);
    CtlTextSetFont(frame, font);
    FrameSetMouseInput(frame, 0);
    CtlTextSetCodedText(frame, codedText.words);
}

// Takes its code from the same counter as AddTextLine, so text lines and upgrade slots can be
// mixed freely in the body. The params live on the stack and are gone when this returns.
void CItemToolTipFrame::AddUpgradeSlotLine(const void* upgradeDef, uint32_t slotKind) {
    const uint32_t code = TT_ITEM_CHILD_BODY_FIRST + m_childTextFramesCount++;
    TtItemUpgradeSlotParams params{upgradeDef, slotKind};
    FrameCreate(m_frameId, TT_TEXT_STYLE, code, TtItemUpgradeSlotProc, &params);
}

// Throws the body away and builds it anew, then refreshes the sections that depend on the item's
// state. It runs once at creation and again after item changes or a new compare item, so each step
// has to cope with children that already exist.
void CItemToolTipFrame::Rebuild() {
    DestroyBody();
    const Ui::IIsItemCharacter* character = TtItemEnv().Character();
    // Without a player character or a readable definition there is no body, but the name, state
    // and time sections below are still refreshed.
    if (character && m_hasDef) {
        switch (m_def.itemType) {
            case ConstItem::ITEM_TYPE_ARMOR:
            case ConstItem::ITEM_TYPE_BACK:
            case ConstItem::ITEM_TYPE_TOOL:
            case ConstItem::ITEM_TYPE_TRAIT_GUIDE:
            case ConstItem::ITEM_TYPE_TRINKET:
            case ConstItem::ITEM_TYPE_WEAPON:
                BuildEquipmentBody(*character);
                break;
            default:
                BuildGenericBody(*character);
                break;
        }
    }
    RefreshTimeLeft();
    RefreshState();
    // The consumable hint.
    if (m_hasDef && m_def.itemType == ConstItem::ITEM_TYPE_CONSUMABLE && !(m_flags & ToolTip::ITEM_TOOL_TIP_FLAG_COMPACT))
        MakeText(TT_ITEM_CHILD_CONSUMABLE_HINT,
                 TextEncodeStr(m_def.consumableType == TT_CONSUMABLE_NO_BINDING ? 40280 : 114821), TT_FONT_TEXT, 0);
    RefreshName();
    // Lines may have come, gone or changed length, so both the size and the placement must be
    // worked out again.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// Builds the name row and, when a skin is shown and the flag asks for it, a second row with the
// name the item has without the skin.
void CItemToolTipFrame::RefreshName() {
    if (m_flags & ToolTip::ITEM_TOOL_TIP_FLAG_NO_NAME)
        return;
    const ItemConstDef* skin = m_hasSkin ? &m_skin : nullptr;
    TextCoded name;
    if (m_item && m_item->HasDef())
        name = m_item->GetName();
    else
        name = TtItemDefPlainName(m_itemDef);
    // The name is copied into an array that lives for the whole method, because it is used for the
    // base name and again for the shown name.
    TArray<char16_t> plain;
    TextAppendCodedToBuffer(&plain, name);
    const TextCoded override = (m_nameText.Count() == 0) ? TextCoded() : TextCoded(m_nameText.Data());
    if ((m_flags & ToolTip::ITEM_TOOL_TIP_FLAG_SHOW_BASE_NAME) && skin) {
        // A null skin is passed here to get the unskinned name. Its result is copied as well
        // before it becomes a parameter of the surrounding string.
        const TextCoded base = Ui::IsTextEncodeItemName(m_def, nullptr, TextCoded(plain.Data()), m_count, override, 0);
        TArray<char16_t> baseCopy;
        TextAppendCodedToBuffer(&baseCopy, base);
        MakeText(TT_ITEM_CHILD_BASE_NAME,
                 TextEncodeStrWithParams(303040, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded(baseCopy.Data())),
                                                  TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(u"#30E6F1"))}),
                 TT_FONT_NAME, 0);
    }
    // Without a readable definition m_def must not be used, so a fixed placeholder name is shown.
    const TextCoded shown = m_hasDef ? Ui::IsTextEncodeItemName(m_def, skin, TextCoded(plain.Data()), m_count, override, 0)
                                     : TextEncodeStr(Ui::IS_TEXT_UNNAMED);
    MakeText(TT_ITEM_CHILD_NAME, shown, TT_FONT_NAME, 0);
}

void CItemToolTipFrame::RefreshState() {
    const uint32_t bits = m_item ? m_item->GetStateBits() : 0;
    // Bit 0x4 decides whether there is a state at all, and bit 0x2 then picks the stronger one.
    // Bits 0x6 give 2 (red), 0x4 gives 1 (orange), and 0x2 alone gives 0, which removes the line.
    const uint32_t state = !(bits & 0x4) ? 0 : (bits & 0x2) ? 2 : 1;
    if (!state || (m_flags & ToolTip::ITEM_TOOL_TIP_FLAG_COMPACT)) {
        FrameDestroyIfValid(FrameGetChild(m_frameId, TT_ITEM_CHILD_STATE));
        return;
    }
    MakeText(TT_ITEM_CHILD_STATE, TextEncodeStr(state == 2 ? 49665 : 49666), TT_FONT_TEXT,
             state == 2 ? TT_COLOR_RED : TT_COLOR_ORANGE);
}

// Runs from Rebuild and on each update message while subscribed. It ends in one of three ways: no
// line and no more updates, a running countdown, or the expired text and no more updates.
void CItemToolTipFrame::RefreshTimeLeft() {
    // The item's timer is its expiry; content gives definitions none.
    const bool expiring = m_item && m_item->IsTimerRunning();
    // m_expired keeps the expired line in place once it has been shown, even after the item's
    // timer stops or the item itself is gone.
    if ((m_flags & ToolTip::ITEM_TOOL_TIP_FLAG_COMPACT) || (!expiring && !m_expired)) {
        FrameDestroyIfValid(FrameGetChild(m_frameId, TT_ITEM_CHILD_TIME_LEFT));
        Unsubscribe();
        return;
    }
    // Rounded down to whole seconds, so the last 999 ms of a running timer already count as 0 and
    // show the expired text.
    const uint32_t seconds = expiring ? m_item->GetTimeRemaining() / 1000 : 0;
    if (seconds > 0) {
        MakeText(TT_ITEM_CHILD_TIME_LEFT,
                 TextEncodeStrWithParams(46938, {TextParam::Coded(TEXT_PARAM_CODED_FIRST,
                                                                  ConstTimeFormatDuration(seconds, 3, false))}),
                 TT_FONT_TEXT, 0);
        return;
    }
    m_expired = true;
    MakeText(TT_ITEM_CHILD_TIME_LEFT, TextEncodeStr(46992), TT_FONT_TEXT, TT_COLOR_RED);
    Unsubscribe();
}

// Can be called repeatedly, as RefreshTimeLeft does on each rebuild of an item without a timer;
// the flag ensures that the frame is unsubscribed just once.
void CItemToolTipFrame::Unsubscribe() {
    if (!m_subscribed)
        return;
    FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    m_subscribed = false;
}

// ---- item notifications ----

void CItemToolTipFrame::Changed(ItemClient::CItem* item) {
    ASSERTMSG(item == m_item, "item == m_item");
    Rebuild();
}
void CItemToolTipFrame::OnItemQuantityChanged(ItemClient::CItem* item, uint32_t) {
    ASSERTMSG(item == m_item, "item == m_item");
    // The count is read from the item and not from the message, and must be updated before Rebuild
    // because the name is encoded with it.
    m_count = item->GetStackQuantity();
    Rebuild();
}
void CItemToolTipFrame::OnItemDestroyed(ItemClient::CItem* item) {
    ASSERTMSG(item == m_item, "item == m_item");
    item->UnregisterNotify(this);
    // The tooltip stays up without its item. The definition was read into m_def at creation, and
    // the other methods test m_item before using it, so a later Rebuild works from the definition
    // alone.
    m_item = nullptr;
}

// ---- measuring and arranging ----

namespace {

Coord2f Measure(uint32_t frame, float width) {
    // Frame 0 stands for a missing child and measures as nothing, so callers can pass
    // FrameGetChild's result straight in.
    return frame ? FrameMeasure(frame, Coord2f{width, SIZE_LIMIT}) : Coord2f{0, 0};
}

}  // namespace

bool CItemToolTipFrame::HasIcon() const {
    // The icon is centred on the name's rectangle, so a tooltip without a name row has no icon
    // either.
    return !(m_flags & (ToolTip::ITEM_TOOL_TIP_FLAG_NO_ICON | ToolTip::ITEM_TOOL_TIP_FLAG_NO_NAME));
}

// Adds up the heights of the children that exist and takes the widest as the width. The gaps must
// match those OnArrange insets; a section added to one method needs its counterpart in the other,
// or the rows will not fit the height.
void CItemToolTipFrame::OnMeasure(FrameMeasureRecord* record) {
    const float max = record->maxWidth;
    float width = 0, height = 0;
    // A missing child adds neither height nor gap. The size returned leaves the gap out, which is
    // what the body loop needs for m_widestLine.
    const auto add = [&](uint32_t code, float gap) {
        const uint32_t frame = FrameGetChild(m_frameId, code);
        if (!frame)
            return Coord2f{0, 0};
        const Coord2f size = Measure(frame, max);
        width = std::max(width, size.x);
        height += size.y + gap;
        return size;
    };
    // The name row.
    if (const uint32_t name = FrameGetChild(m_frameId, TT_ITEM_CHILD_NAME)) {
        // The icon takes its width from the name's line, so the name wraps in what is left. The
        // row is as tall as the taller of the two, which keeps a one-line name from cutting off
        // the icon.
        const float iconWidth = HasIcon() ? TT_ITEM_ICON_SIZE + TT_ITEM_ICON_GAP : 0;
        const Coord2f size = Measure(name, std::max(0.0f, max - iconWidth));
        width = std::max(width, size.x + iconWidth);
        height += std::max(size.y, HasIcon() ? TT_ITEM_ICON_SIZE : 0.0f);
    }
    add(TT_ITEM_CHILD_BASE_NAME, TT_GAP_BASE_NAME);
    add(TT_ITEM_CHILD_CONSUMABLE_FACT, TT_GAP_FACT);
    add(TT_ITEM_CHILD_MATERIAL_COUNTER, TT_GAP_COUNTER);
    add(TT_ITEM_CHILD_UNLOCK_COUNTER, TT_GAP_COUNTER);
    // Counted twice because OnArrange leaves one section gap above the note and one below it; the
    // footer is treated the same way.
    add(TT_ITEM_CHILD_NOTE, 2 * TT_GAP_SECTION);
    add(TT_ITEM_CHILD_FOOTER, 2 * TT_GAP_SECTION);
    for (uint32_t code : {TT_ITEM_CHILD_VALUE, TT_ITEM_CHILD_APPEARANCE_HIDDEN, TT_ITEM_CHILD_CALLER_SECTION,
                          TT_ITEM_CHILD_STATE, TT_ITEM_CHILD_EQUIPPED, TT_ITEM_CHILD_TIME_LEFT, TT_ITEM_CHILD_STAT_CHOICE,
                          TT_ITEM_CHILD_BINDING, TT_ITEM_CHILD_CONSUMABLE_HINT, TT_ITEM_CHILD_FLAG_NOTE,
                          TT_ITEM_CHILD_WEAPON_NOTE, TT_ITEM_CHILD_DURATION})
        add(code, 0);
    // Salvage text and cost side by side.
    const Coord2f salvageText = Measure(FrameGetChild(m_frameId, TT_ITEM_CHILD_SALVAGE_TEXT), max);
    const Coord2f salvageCost = Measure(FrameGetChild(m_frameId, TT_ITEM_CHILD_SALVAGE_COST), max);
    width = std::max(width, salvageText.x + salvageCost.x);
    height += std::max(salvageText.y, salvageCost.y);
    // Worked out anew on each measure and from body lines only, not from the name or the fixed
    // sections.
    m_widestLine = 0;
    for (uint32_t i = 0; i < m_childTextFramesCount; ++i) {
        const Coord2f size = add(TT_ITEM_CHILD_BODY_FIRST + i, 0);
        m_widestLine = std::max(m_widestLine, size.x);
    }
    *record->nativeSize = Coord2f{std::min(width, max), height};
}

void CItemToolTipFrame::OnArrange(FrameArrangeRecord* record) {
    // The size can change without the parent knowing, for instance when the countdown text gets
    // longer, so each arrange checks it against the last one recorded.
    TtItemTellSizeChanged(m_frameId, &m_placedSize);
    Rect2f area = record->content;
    // Each placed child consumes its height from the shared area, so the order of the calls is the
    // order on screen: from the bottom edge upward with up, and from the top edge downward with
    // down. Moving a call moves the row.
    const auto place = [&](uint32_t code, uint32_t flags) {
        if (const uint32_t frame = FrameGetChild(m_frameId, code)) {
            FrameMarginsParams params{};
            FrameSetMargins(frame, flags, &area, &params);
        }
    };
    const auto gap = [&](uint32_t edge, float distance) { FrameMarginsInset(edge, &area, distance); };
    const uint32_t up = FRAME_MARGINS_PLACE_BOTTOM | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_CONSUME_VERTICAL;
    const uint32_t down = FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_CONSUME_VERTICAL;
    // From the bottom up.
    if (FrameGetChild(m_frameId, TT_ITEM_CHILD_FOOTER)) {
        gap(FRAME_MARGINS_PLACE_BOTTOM, TT_GAP_SECTION);
        place(TT_ITEM_CHILD_FOOTER, up);
        gap(FRAME_MARGINS_PLACE_BOTTOM, TT_GAP_SECTION);
    }
    place(TT_ITEM_CHILD_CALLER_SECTION, up);
    place(TT_ITEM_CHILD_VALUE, up);
    if (const uint32_t text = FrameGetChild(m_frameId, TT_ITEM_CHILD_SALVAGE_TEXT)) {
        Rect2f row = area;
        FrameMarginsParams params{};
        FrameSetMargins(text, FRAME_MARGINS_PLACE_BOTTOM | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_CONSUME_HORIZONTAL,
                        &row, &params);
        place(TT_ITEM_CHILD_SALVAGE_COST, up);
    }
    place(TT_ITEM_CHILD_APPEARANCE_HIDDEN, up);
    place(TT_ITEM_CHILD_DURATION, up);
    if (FrameGetChild(m_frameId, TT_ITEM_CHILD_MATERIAL_COUNTER)) {
        place(TT_ITEM_CHILD_MATERIAL_COUNTER, up);
        gap(FRAME_MARGINS_PLACE_BOTTOM, TT_GAP_COUNTER);
    }
    if (FrameGetChild(m_frameId, TT_ITEM_CHILD_UNLOCK_COUNTER)) {
        place(TT_ITEM_CHILD_UNLOCK_COUNTER, up);
        gap(FRAME_MARGINS_PLACE_BOTTOM, TT_GAP_COUNTER);
    }
    for (uint32_t code : {TT_ITEM_CHILD_TIME_LEFT, TT_ITEM_CHILD_STATE, TT_ITEM_CHILD_BINDING, TT_ITEM_CHILD_FLAG_NOTE,
                          TT_ITEM_CHILD_WEAPON_NOTE, TT_ITEM_CHILD_STAT_CHOICE})
        place(code, up);
    for (uint32_t i = m_childTextFramesCount; i-- > 0;)
        place(TT_ITEM_CHILD_BODY_FIRST + i, up);
    if (FrameGetChild(m_frameId, TT_ITEM_CHILD_CONSUMABLE_FACT)) {
        gap(FRAME_MARGINS_PLACE_BOTTOM, TT_GAP_FACT);
        place(TT_ITEM_CHILD_CONSUMABLE_FACT, up);
    }
    place(TT_ITEM_CHILD_CONSUMABLE_HINT, up);
    // From the top down: base name, the name row beside the icon.
    if (FrameGetChild(m_frameId, TT_ITEM_CHILD_BASE_NAME)) {
        place(TT_ITEM_CHILD_BASE_NAME, down);
        gap(FRAME_MARGINS_PLACE_TOP, TT_GAP_BASE_NAME);
    }
    if (const uint32_t name = FrameGetChild(m_frameId, TT_ITEM_CHILD_NAME)) {
        const float iconWidth = HasIcon() ? TT_ITEM_ICON_SIZE + TT_ITEM_ICON_GAP : 0;
        // Measured again at the width really available, as the name may wrap differently here than
        // it did in OnMeasure.
        const Coord2f size = Measure(name, std::max(0.0f, area.x1 - area.x0 - iconWidth));
        const float rowHeight = std::max(size.y, HasIcon() ? TT_ITEM_ICON_SIZE : 0.0f);
        // The y axis points up, so y1 is the top edge. With a top of 200, a row 40 high and a name
        // 20 high, the middle is 180, the name covers 170 to 190, and the area left over ends at
        // 160.
        const float top = area.y1;
        const float middle = top - rowHeight / 2;
        FrameSetPosSize(name, Coord2f{area.x0 + iconWidth, middle - size.y / 2},
                        Coord2f{std::max(1.0f, area.x1 - area.x0 - iconWidth), size.y});
        // Never drops below the bottom edge, so the remaining area cannot turn negative when the
        // tooltip is given too little height.
        area.y1 = std::max(area.y0, top - rowHeight);
    }
    // The middle: the extra section, then the equipped note.
    if (FrameGetChild(m_frameId, TT_ITEM_CHILD_NOTE)) {
        gap(FRAME_MARGINS_PLACE_TOP, TT_GAP_SECTION);
        place(TT_ITEM_CHILD_NOTE, down);
        gap(FRAME_MARGINS_PLACE_TOP, TT_GAP_SECTION);
    }
    // Comes last and takes the space just below the name row and the note. Its presence is also
    // what TT_ITEM_MSG_GET_EQUIPPED_HEIGHT reports on.
    place(TT_ITEM_CHILD_EQUIPPED, down);
}

void CItemToolTipFrame::DrawIcon(const Rect2f& content) {
    // Called before the icon test, so that a tooltip without an icon begins its content in the
    // same way.
    CtlArtBeginContent(m_frameId);
    if (!HasIcon())
        return;
    const uint32_t name = FrameGetChild(m_frameId, TT_ITEM_CHILD_NAME);
    ASSERTMSG(name, "nameFrameId");
    // Vertically centred on the name, at the content's left edge.
    const Rect2f nameRect = FrameGetRect(name);
    const float middle = (nameRect.y0 + nameRect.y1) / 2;
    const Rect2f iconRect{content.x0, middle - TT_ITEM_ICON_SIZE / 2, content.x0 + TT_ITEM_ICON_SIZE,
                          middle + TT_ITEM_ICON_SIZE / 2};
    // The skin's icon comes first. If there is no skin, or its record names no file, the item's
    // own icon is used.
    const char16_t* icon = m_hasSkin ? ItemConstRecordText(m_skinDef, ContentSchema::ITEM_ICON_FILE) : nullptr;
    if ((!icon || !icon[0]) && m_hasDef)
        icon = ItemConstGetIconFile(m_def);
    // The frame's inner window (39, 39)-(90, 90) of 128 x 128 covers the icon.
    TtDrawFramedIcon(m_frameId, iconRect, TT_ICON_FRAME_FILE, Rect2f{39, 39, 90, 90}, icon);
}

void CItemToolTipFrame::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT)
        DrawIcon(static_cast<const FrameContentRecord*>(in)->rect);
    else if (msgId == FRAME_MSG_UPDATE && m_subscribed)
        RefreshTimeLeft();
}

void CItemToolTipFrame::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    // Answers with the height of one line in the note font, or 0 when there is no equipped note.
    if (hdr->msgId == TT_ITEM_MSG_GET_EQUIPPED_HEIGHT && out) {
        *static_cast<float*>(out) = FrameGetChild(m_frameId, TT_ITEM_CHILD_EQUIPPED) ? FrameGetFontHeight(TT_FONT_NOTE) : 0;
    } else if (hdr->msgId == TT_ITEM_MSG_SET_COMPARE_ITEM) {
        ASSERTMSG(in, "compareItem");
        const auto* compare = static_cast<const ItemClient::CItem*>(in);
        // The new item replaces the whole list instead of joining it. Just its definition record
        // is stored, not the item, and Rebuild then makes the body again.
        m_compareList.Clear();
        m_compareList.Add(compare->GetDefRecord());
        Rebuild();
    }
}

void TtItemProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CItemToolTipFrame>::Proc(hdr, in, out); }

namespace {

// An item link's tooltip content: the item tooltip of the linked item, with
// its skin, upgrades and count, as its only child.
class CItemLinkTip final : public CTtOneChildContent {
public:
    void OnCreate(void* createParam) override {
        FrameSetMouseInput(m_frameId, 0);
        const auto* link = static_cast<const CtlDataLinkObject*>(createParam);
        CtlDataLinkItem linked;
        // A link that is missing, is not an item or has no definition leaves this frame without a
        // child, and nothing is shown.
        if (!link || !link->GetItem(&linked) || !linked.itemDef)
            return;
        ItemToolTipCreateParams params;
        // Init resets the other fields, so the link's count, skin and upgrades must be filled in
        // after it. The flags stay 0, which gives the full tooltip.
        params.Init(nullptr, linked.itemDef);
        params.count = linked.count;
        params.skinDef = linked.skinDef;
        params.suffixUpgradePrimary = linked.upgradeDefs[0];
        params.suffixUpgradeSecondary = linked.upgradeDefs[1];
        FrameCreate(m_frameId, 0, 0, TtItemProc, &params);
        // The tooltip copied what it keeps while it was being created, so the parameters can be
        // cleared as soon as FrameCreate returns.
        params.Release();
    }
};

}  // namespace

void TtItemLinkProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CItemLinkTip>::Proc(hdr, in, out); }

// Draws the border so that its inner window lies on the box, with the icon filling the box. A
// window 51 units wide in a frame of 128 makes the border about 2.5 times as wide as the box, so
// it reaches well outside it.
void TtDrawFramedIcon(uint32_t frameId, const Rect2f& box, uint32_t frameFile, const Rect2f& frameInner,
                      const char16_t* icon) {
    Rect2f border;
    Ui::UiMathRectMapSize(&border, box, Coord2f{128, 128}, frameInner);
    CtlArtAddFiles(frameId, 1, border, 0xFFFFFFFF, 2, {frameFile}, Coord2f{128, 128});
    // An item without an icon file still gets its border, since that has already been added.
    if (!icon || !icon[0])
        return;
    FrameContentParams params;
    // The icon goes on layer 0 and the border above on layer 1, so they are kept apart by layer
    // and not by the order of these calls.
    params.SetLayer(0);
    params.SetModelRect(box);
    params.materialDims = Coord2f{box.x1 - box.x0, box.y1 - box.y0};
    params.SetColor(0xFFFFFFFF);
    params.SetInnerRect(Rect2f{1, 0, 0, 0});
    Ui::WidgetArtAddQuad(frameId, &params, TT_ICON_SHADER, &icon, 1);
}

// Finds or creates a text child. Draw flags and mouse input are set once at creation, but the font
// is set on each call, so an existing child can change its font.
uint32_t TtTextChild(uint32_t parent, uint32_t code, int32_t font) {
    uint32_t frame = FrameGetChild(parent, code);
    if (!frame) {
        frame = FrameCreate(parent, TT_TEXT_STYLE, code, CtlTextProc, nullptr);
        CtlTextSetDrawFlags(frame, TT_TEXT_DRAW_FLAGS);
        FrameSetMouseInput(frame, 0);
    }
    CtlTextSetFont(frame, font);
    return frame;
}

// The content is exactly as large as its child with code 0, which the derived class has to create
// under that code.
void CTtOneChildContent::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = FrameMeasureOrZero(FrameGetChild(m_frameId, 0), Coord2f{record->maxWidth, record->maxHeight});
}

// The child fills the whole frame, whatever size it measured. Without a child, as after a link
// that could not be read, there is nothing to place.
void CTtOneChildContent::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t child = FrameGetChild(m_frameId, 0))
        FrameSetPosSize(child, Coord2f{0, 0}, Coord2f{record->width, record->height});
}
