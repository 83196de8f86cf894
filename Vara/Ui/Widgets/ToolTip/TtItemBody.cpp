// The item tooltip's body: the equipment and the generic body, the
// attribute lines compared with what is equipped, the upgrade lines with
// their slot widget, and the search for the equipped items compared with.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"
#include "Vara/Ui/Services/Item/IsTextEncodeTooltip.h"
#include "Vara/Ui/Widgets/ToolTip/TtItemInt.h"

namespace {

// A null record reads as 0, which the callers here take as no text or no name record, so they need
// no null check of their own.
uint32_t Word(const void* record, uint32_t offset) {
    return record ? BytesLoadLe32(static_cast<const uint8_t*>(record) + offset) : 0;
}

// False for a null record as well as for one ItemConstReadDef refuses. Callers skip the entry then
// and must not use def.
bool ReadDef(const void* record, ItemConstDef* def) { return record && ItemConstReadDef(record, def); }

// The attributes a definition's stat set and upgrades add at the level.
void AddAttributes(const ItemConstDef& def, uint32_t level, const void* statDef, const void* primary,
                   const void* secondary, const TArray<const void*>* slots, int32_t* values) {
    // The parsed definitions live in this array and ups only points into it. An upgrade that is
    // null or cannot be read goes on as a null pointer, meaning no upgrade.
    ItemConstDef up[2];
    const ItemConstDef* ups[2] = {ReadDef(primary, &up[0]) ? &up[0] : nullptr,
                                  ReadDef(secondary, &up[1]) ? &up[1] : nullptr};
    // Storage for the parsed slots, which must last until the ItemConstGetItemAttributes call at
    // the end because slotList points into it.
    ItemConstDef slotDefs[ConstItem::INFUSION_SLOTS_MAX];
    const ItemConstDef* slotList[ConstItem::INFUSION_SLOTS_MAX];
    unsigned slotCount = 0;
    if (slots)
        for (const void* slot : *slots)
            if (slotCount < ConstItem::INFUSION_SLOTS_MAX && ReadDef(slot, &slotDefs[slotCount])) {
                // Readable slots are packed to the front: for slots {null, A, B} the list becomes
                // {A, B} with slotCount 2. A failed read does not advance the count, so its
                // storage is used again.
                slotList[slotCount] = &slotDefs[slotCount];
                ++slotCount;
            }
    // Both uses in AddAttributeLines pass an array they set to zero first.
    ItemConstGetItemAttributes(def, level, statDef, ups[0], ups[1], slotList, slotCount, values, TT_ITEM_ATTRIBUTES);
}

}  // namespace

TextCoded TtItemDefPlainName(const void* itemDef) {
    using namespace ContentSchema;
    // A text id in the record wins. Only an id of 0 falls through to the literal name of the name
    // record.
    if (const uint32_t text = Word(itemDef, ITEM_NAME_TEXT))
        return TextEncodeStr(text);
    return TtRecordPlainName(itemDef);
}

TextCoded TtRecordPlainName(const void* record) {
    using namespace ContentSchema;
    // The record holds a reference to its name record, resolved through the content arena. A
    // reference of 0 is never resolved and goes on as null.
    const uint32_t nameRecord = Word(record, RECORD_NAME);
    const char16_t* name =
        ItemConstRecordText(nameRecord ? ContentArenaRange(nameRecord, NAME_RECORD_BYTES) : nullptr, NAME_TEXT);
    // The literal is checked before it is put into coded text. A missing name and one that fails
    // the check both show the unnamed text, so the caller gets something to print either way.
    if (!name || !TextValidateLiteral(name))
        return TextEncodeStr(Ui::IS_TEXT_UNNAMED);
    // The name is raw characters, not a text id, so it travels as the literal parameter of a
    // carrier text.
    return TextEncodeStrWithParams(TT_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(name))});
}

// Fills out from the front and returns how many lines it wrote, so out[n] need not be attribute n;
// the attribute field tells which it is. An attribute only the compared items have gets no line.
unsigned TtItemAttributeLines(const int32_t values[TT_ITEM_ATTRIBUTES], const int32_t* const* compared,
                              unsigned comparedCount, bool canEquip, TtItemAttributeLine out[TT_ITEM_ATTRIBUTES]) {
    ASSERTMSG(comparedCount <= TT_ITEM_COMPARE_MAX,
              "compareList.Count() <= (arrsize(compareToStatValues) / CHAR_ATTRIBUTES)");
    unsigned n = 0;
    for (uint32_t i = 0; i < TT_ITEM_ATTRIBUTES; ++i) {
        // Zero and negative values count as nothing: an attribute of -5 gives no line. The clamp
        // also keeps the cast to unsigned from turning it into a huge number.
        const uint32_t v = values[i] > 0 ? static_cast<uint32_t>(values[i]) : 0;
        if (!v)
            continue;
        // The compared items are summed, not taken one by one. With a value of 50 here and 20 and
        // 15 on two compared items, the line is encoded from 50 against 35. Negative compared
        // values add 0.
        uint32_t c = 0;
        for (unsigned k = 0; k < comparedCount; ++k)
            c += compared[k][i] > 0 ? static_cast<uint32_t>(compared[k][i]) : 0;
        out[n++] = TtItemAttributeLine{i, Ui::IsTextEncodeStatLine(i, v, canEquip, c)};
    }
    return n;
}

// ---- the body ----

void CItemToolTipFrame::AddSeparator() { AddTextLine(TextEncodeStr(TT_TEXT_SEPARATOR), TT_FONT_TEXT); }

// Sums the attributes of the shown item and of each compared definition at the same level, so the
// differences come from the items and not from the level.
void CItemToolTipFrame::AddAttributeLines(uint32_t level, bool canEquip) {
    int32_t values[TT_ITEM_ATTRIBUTES] = {};
    const bool ignore = (m_flags & ToolTip::ITEM_TOOL_TIP_FLAG_IGNORE_UPGRADES) != 0;
    const bool statSetOnly = (m_def.flags & ConstItem::ITEM_FLAG_NO_UPGRADE_WITHOUT_MASK) != 0;
    // Either flag replaces the primary and secondary upgrades with null, which AddAttributes takes
    // as no upgrade.
    AddAttributes(m_def, level, m_statDef, ignore || statSetOnly ? nullptr : m_upgradePrimary,
                  ignore || statSetOnly ? nullptr : m_upgradeSecondary, &m_upgradeSlots, values);
    // The compared definitions with their default upgrades, at most two.
    int32_t compareValues[TT_ITEM_COMPARE_MAX][TT_ITEM_ATTRIBUTES] = {};
    // One pointer per row of compareValues. Only the first comparedCount rows are filled and read.
    const int32_t* compared[TT_ITEM_COMPARE_MAX] = {compareValues[0], compareValues[1]};
    ASSERTMSG(m_compareList.Count() <= TT_ITEM_COMPARE_MAX,
              "compareList.Count() <= (arrsize(compareToStatValues) / CHAR_ATTRIBUTES)");
    unsigned comparedCount = 0;
    // A record that cannot be read is passed over without using up a row, so the filled rows stay
    // contiguous.
    for (const void* record : m_compareList) {
        ItemConstDef other;
        if (comparedCount >= TT_ITEM_COMPARE_MAX || !ReadDef(record, &other))
            continue;
        // Compared entries are definitions, not items, so their stat set and upgrades are the
        // defaults and no slot list is given. The row index moves on only here, after a successful
        // read.
        AddAttributes(other, level, ItemConstGetDefaultStats(other), ItemConstGetDefaultUpgrade(other, 0),
                      ItemConstGetDefaultUpgrade(other, 1), nullptr, compareValues[comparedCount++]);
    }
    TtItemAttributeLine lines[TT_ITEM_ATTRIBUTES];
    const unsigned n = TtItemAttributeLines(values, compared, comparedCount, canEquip, lines);
    for (unsigned i = 0; i < n; ++i) {
        // The words are copied into a buffer that lives for this iteration, so they stay valid
        // while the line is added, whatever the encoder does with its own storage.
        TArray<char16_t> copy;
        TextAppendCodedToBuffer(&copy, lines[i].text);
        AddTextLine(TextCoded(copy.Data()), TT_FONT_TEXT);
    }
}

// Adds the bonus text of one upgrade under a separator. The checks come before the separator, so
// an upgrade that is not a component or has no bonus text leaves no stray line behind.
void CItemToolTipFrame::AddBonusTextLines(const void* upgradeDef, bool withSlotLine, uint32_t slotKind) {
    ASSERTMSG(upgradeDef, "upgradeDef");
    ItemConstDef upgrade;
    if (!ReadDef(upgradeDef, &upgrade) || upgrade.itemType != ConstItem::ITEM_TYPE_UPGRADE_COMPONENT)
        return;
    const uint32_t bonus = ItemConstGetStatBonusText(upgrade.statDef);
    if (!bonus)
        return;
    AddSeparator();
    // The line naming the upgrade appears only when the caller replaced neither the name nor the
    // description of the tooltip; the bonus text itself is added in either case.
    if (withSlotLine && (m_nameText.Count() == 0) && (m_descriptionText.Count() == 0))
        AddUpgradeSlotLine(upgradeDef, slotKind);
    // The colour goes in as the first parameter and the bonus text as the second, hence the coded
    // index of FIRST + 1.
    AddTextLine(TextEncodeStrWithParams(TT_TEXT_COLOR_SPAN, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(TtBonusColor())),
                                                              TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, TextEncodeStr(bonus))}),
                TT_FONT_TEXT);
}

// Adds lines for the empty slots only. BuildEquipmentBody has added the filled ones through
// AddBonusTextLines just before, so the empty slots end up below them.
void CItemToolTipFrame::AddUpgradeSlots(bool withSlotLine) {
    (void)withSlotLine;
    if (m_flags & ToolTip::ITEM_TOOL_TIP_FLAG_IGNORE_UPGRADES)
        return;
    const uint32_t type = m_def.itemType;
    // Armor counts as having a slot only when its previewWord is not zero; back items, trinkets
    // and weapons count without that test.
    const bool hasSlot = type == ConstItem::ITEM_TYPE_BACK || type == ConstItem::ITEM_TYPE_TRINKET ||
                         type == ConstItem::ITEM_TYPE_WEAPON || (type == ConstItem::ITEM_TYPE_ARMOR && m_def.previewWord);
    const bool showEmpty = hasSlot && !(m_def.flags & ConstItem::ITEM_FLAG_NO_UPGRADE_WITHOUT_MASK);
    // Content has no upgrade sets yet: a filled slot adds no set lines.
    if (!m_upgradePrimary && showEmpty) {
        AddSeparator();
        AddUpgradeSlotLine(nullptr, 0);
    }
    // The two slots are tested apart. An item with two slots and only the primary filled gets one
    // separator and one empty line; with both empty it gets two of each.
    if (!m_upgradeSecondary && showEmpty && ItemConstGetUpgradeSlotCount(m_def) > 1) {
        AddSeparator();
        AddUpgradeSlotLine(nullptr, 0);
    }
    // A null entry stands for an empty slot. It has to keep its place in the list, because the
    // index j also selects the slot's kind in the definition.
    for (uint32_t j = 0; j < m_upgradeSlots.Count(); ++j)
        if (!m_upgradeSlots[j]) {
            AddSeparator();
            AddUpgradeSlotLine(nullptr, ItemConstGetInfusionSlotFlags(m_def, j));
        }
}

// Builds the body of equipment from top to bottom: each added line takes the next place, so the
// order of the calls is the order on screen. It must start on an empty body with the definition
// already read.
void CItemToolTipFrame::BuildEquipmentBody(const Ui::IIsItemCharacter& character) {
    ASSERTMSG(m_childTextFramesCount == 0, "m_childTextFramesCount == 0");
    ASSERTMSG(m_hasDef, "m_itemDef != NULL");
    const uint32_t level = character.GetLevel();
    const ItemConstDef* skin = m_hasSkin ? &m_skin : nullptr;
    // One blocking bit in the usability is enough. The result switches the comparisons of strength
    // and defense, is passed on to the attribute lines and dims the type line.
    const bool canEquip = !(character.GetUsability(m_def, skin) & Ui::IS_USE_BLOCKING);
    if (m_flags & ToolTip::ITEM_TOOL_TIP_FLAG_NAME_ONLY)
        return;
    // The encoders take pointers to parsed definitions, so the parsed copies stay here for the
    // whole method. Unreadable records are skipped and at most two are kept.
    ItemConstDef compareDefs[TT_ITEM_COMPARE_MAX];
    const ItemConstDef* compareList[TT_ITEM_COMPARE_MAX];
    unsigned compareCount = 0;
    for (const void* record : m_compareList)
        if (compareCount < TT_ITEM_COMPARE_MAX && ReadDef(record, &compareDefs[compareCount])) {
            compareList[compareCount] = &compareDefs[compareCount];
            ++compareCount;
        }
    const bool weapon = m_def.itemType == ConstItem::ITEM_TYPE_WEAPON;
    // A preview replaces the whole block of strength, defense, attributes and upgrades with one
    // note, or with nothing if the frame style asks for that. The type line and the requirements
    // still follow below.
    if (m_flags & ToolTip::ITEM_TOOL_TIP_FLAG_PREVIEW) {
        if (!FrameTestStyles(m_frameId, TT_ITEM_STYLE_NO_PREVIEW_NOTE)) {
            AddSeparator();
            AddTextLine(TextEncodeStr(300365), TT_FONT_NOTE);
            // The note is the line added last, so its child code is the first body code plus the
            // count minus one. With the separator and the note as the first two lines, that is 8 +
            // 2 - 1 = 9.
            CtlTextSetColor(FrameGetChild(m_frameId, TT_ITEM_CHILD_BODY_FIRST + m_childTextFramesCount - 1), TT_COLOR_GREY);
        }
    } else {
        // Weapon strength, compared with the lowest minimum and the highest
        // maximum of the compared weapons.
        if (weapon) {
            // Only a weapon the character can use is compared. Otherwise the plain line is made,
            // with an empty range of 0 to 0 in place of compared values.
            const TextCoded line =
                compareCount && canEquip
                    ? Ui::IsTextEncodeWeaponStrengthList(m_def, level, compareList, compareCount, 5)
                    : Ui::IsTextEncodeWeaponStrengthLine(m_def, level, false, ItemConstRange{0, 0}, 5);
            if (!line.IsEmpty())
                AddTextLine(line, TT_FONT_TEXT);
        }
        if (weapon || m_def.itemType == ConstItem::ITEM_TYPE_ARMOR) {
            // Defense is compared with the first readable entry only. The test of compareCount
            // also guards compareList[0], which holds no value when nothing was read.
            const TextCoded line =
                Ui::IsTextEncodeDefenseLine(m_def, level, canEquip && compareCount, compareCount ? compareList[0] : nullptr);
            if (!line.IsEmpty())
                AddTextLine(line, TT_FONT_TEXT);
        }
        // The comparison list is read again inside this call, so it needs only the level and the
        // usability from here.
        AddAttributeLines(level, canEquip);
        // The stat set's own bonus, then the upgrades'.
        if (const uint32_t bonus = (m_def.flags & ConstItem::ITEM_FLAG_NO_UPGRADE_WITHOUT_MASK) ? 0 : ItemConstGetStatBonusText(m_statDef))
            AddTextLine(TextEncodeStr(bonus), TT_FONT_TEXT);
        // Filled slots first, empty ones afterwards in AddUpgradeSlots. The two sides test the
        // same pointers in opposite ways, so no slot is listed by both.
        if (!(m_flags & ToolTip::ITEM_TOOL_TIP_FLAG_IGNORE_UPGRADES)) {
            if (m_upgradePrimary)
                AddBonusTextLines(m_upgradePrimary, true, 0);
            if (m_upgradeSecondary)
                AddBonusTextLines(m_upgradeSecondary, true, 0);
            for (uint32_t j = 0; j < m_upgradeSlots.Count(); ++j)
                if (m_upgradeSlots[j])
                    AddBonusTextLines(m_upgradeSlots[j], true, ItemConstGetInfusionSlotFlags(m_def, j));
        }
        AddUpgradeSlots(true);
    }
    // The inputs are shared by the description and the requirements. The override points into
    // m_descriptionText and is set only when the caller gave a text.
    Ui::IsTooltipInputs in;
    in.character = &character;
    if (!(m_descriptionText.Count() == 0))
        in.descriptionOverride = TextCoded(m_descriptionText.Data());
    // A trait guide shows its description up here, before the skin and type lines. The override
    // already carries the caller's text, which is why the last step of this method leaves trait
    // guides out.
    if (m_def.itemType == ConstItem::ITEM_TYPE_TRAIT_GUIDE) {
        const TextCoded text = Ui::IsTextEncodeItemDefDescription(m_def, skin, m_skinDef, in);
        if (!text.IsEmpty())
            AddTextLine(text, TT_FONT_TEXT);
    }
    // The skin line of a wardrobe skin.
    const void* skinRecord = m_skinDef ? m_skinDef : ItemConstGetDefaultSkin(&m_def);
    // Without an applied skin the item's default skin is used. If that cannot be read either,
    // there is no skin line.
    ItemConstDef skinDef;
    if (!(m_flags & ToolTip::ITEM_TOOL_TIP_FLAG_PREVIEW) && ReadDef(skinRecord, &skinDef)) {
        // The item's name is copied out first because the call below encodes a second name with
        // the same function; the copy keeps the two apart.
        TArray<char16_t> plain;
        TextAppendCodedToBuffer(&plain, TtItemDefPlainName(m_itemDef));
        const TextCoded line = Ui::IsTextEncodeSkinLine(skinRecord, &skinDef, m_skinDef != nullptr && m_item &&
                                                                                  m_item->GetTransmutedSkinDef(),
                                                        TextCoded(plain.Data()), TtItemDefPlainName(skinRecord), &character,
                                                        false);
        if (!line.IsEmpty()) {
            // The finished line is copied before AddSeparator, which encodes a text of its own in
            // between.
            TArray<char16_t> copy;
            TextAppendCodedToBuffer(&copy, line);
            AddSeparator();
            AddTextLine(TextCoded(copy.Data()), TT_FONT_TEXT);
        }
    }
    // The type line, dimmed when the character cannot use it.
    AddSeparator();
    // Encoded after the separator has been added, so no other text is encoded between making the
    // type and using it, apart from the dimming wrapper.
    TextCoded type = Ui::IsTextEncodeItemHeader(m_def, false, &character);
    if (!canEquip)
        type = TextEncodeStrWithParams(47297, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, type)});
    if (!type.IsEmpty())
        AddTextLine(type, TT_FONT_TEXT);
    // Requirements are encoded from the same definition, skin and inputs as the description, and
    // are left out when nothing comes back.
    const TextCoded requirements = Ui::IsTextEncodeRequirements(m_def, skin, in);
    if (!requirements.IsEmpty())
        AddTextLine(requirements, TT_FONT_TEXT);
    // For equipment other than trait guides only a description given by the caller is shown, as
    // the last line of the body. The definition's own description is not fetched for them here.
    if (m_def.itemType != ConstItem::ITEM_TYPE_TRAIT_GUIDE && !(m_descriptionText.Count() == 0))
        AddTextLine(TextCoded(m_descriptionText.Data()), TT_FONT_TEXT);
}

// The body without stats: the bonus of an upgrade component, then the description. NAME_ONLY drops
// the bonus and COMPACT the description, each tested on its own. Like the equipment body it must
// start with no lines.
void CItemToolTipFrame::BuildGenericBody(const Ui::IIsItemCharacter& character) {
    ASSERTMSG(m_childTextFramesCount == 0, "m_childTextFramesCount == 0");
    ASSERTMSG(m_hasDef, "m_itemDef != NULL");
    if (m_def.itemType == ConstItem::ITEM_TYPE_UPGRADE_COMPONENT && !(m_flags & ToolTip::ITEM_TOOL_TIP_FLAG_NAME_ONLY))
        AddBonusTextLines(m_itemDef, false, 0);
    if (m_flags & ToolTip::ITEM_TOOL_TIP_FLAG_COMPACT)
        return;
    Ui::IsTooltipInputs in;
    in.character = &character;
    // A caller's description goes in as an override, so the encoder still makes the final text
    // together with the skin and the character.
    if (!(m_descriptionText.Count() == 0))
        in.descriptionOverride = TextCoded(m_descriptionText.Data());
    const ItemConstDef* skin = m_hasSkin ? &m_skin : nullptr;
    const TextCoded text = Ui::IsTextEncodeItemDefDescription(m_def, skin, m_skinDef, in);
    if (!text.IsEmpty())
        AddTextLine(text, TT_FONT_TEXT);
}

// ---- the upgrade slot line ----

namespace {

enum : uint32_t { SLOT_CHILD_IMAGE = 0, SLOT_CHILD_TEXT = 1 };
// The text starts 16 + 5 = 21 to the right of the line's left edge; measuring and arranging both
// rely on this sum.
constexpr float SLOT_ICON = 16, SLOT_GAP = 5;

// One line made of an icon column and a text child. A filled slot shows the upgrade's name in the
// bonus colour, an empty one the text for its kind of slot.
class CItemUpgradeSlotFrame final : public CCtlController {
public:
    void OnCreate(void* createParam) override {
        ASSERTMSG(createParam, "msg.createParam");
        // The parameters are read only during creation and both fields are copied, so the caller
        // may keep them in a local variable.
        const auto* params = static_cast<const TtItemUpgradeSlotParams*>(createParam);
        m_slotKind = params->slotKind;
        m_upgradeDef = params->upgradeDef;
        ItemConstDef upgrade;
        // Null is a legal value and means an empty slot. Anything else has to be a readable
        // upgrade component.
        ASSERTMSG(!m_upgradeDef || (ReadDef(m_upgradeDef, &upgrade) &&
                                    upgrade.itemType == ConstItem::ITEM_TYPE_UPGRADE_COMPONENT),
                  "!m_itemDef || m_itemDef->GetItemType() == Content::ITEM_TYPE_UPGRADE_COMPONENT");
        const uint32_t text = FrameCreate(m_frameId, TT_TEXT_STYLE, SLOT_CHILD_TEXT, CtlTextProc, nullptr);
        CtlTextSetDrawFlags(text, TT_TEXT_DRAW_FLAGS);
        CtlTextSetFont(text, TT_FONT_TEXT);
        // Neither the text nor the line itself takes mouse input, as this is only a display inside
        // a tooltip.
        FrameSetMouseInput(text, 0);
        FrameSetMouseInput(m_frameId, 0);
        if (m_upgradeDef) {
            CtlTextSetCodedText(
                text, TextEncodeStrWithParams(TT_TEXT_COLOR_SPAN,
                                              {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(TtBonusColor())),
                                               TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, TtItemDefPlainName(m_upgradeDef))})
                          .words);
        } else {
            // The kind matters only for an empty slot: it selects the text here and the icon in
            // the content message.
            CtlTextSetCodedText(text, ItemConstGetInfusionSlotText(m_slotKind).words);
        }
    }
    // Drops the art kept under this frame id, which the content message adds.
    void OnDestroy() override { CtlArtForget(m_frameId); }
    void OnMeasure(FrameMeasureRecord* record) override {
        // The text is measured in the width left beside the icon: a limit of 200 leaves 179. The
        // clamp keeps a limit below 21 from becoming negative, and a short text still gets the
        // icon's height.
        const Coord2f text = FrameMeasureOrZero(FrameGetChild(m_frameId, SLOT_CHILD_TEXT),
                                                Coord2f{std::max(0.0f, record->maxWidth - SLOT_ICON - SLOT_GAP), SIZE_LIMIT});
        *record->nativeSize = Coord2f{SLOT_ICON + SLOT_GAP + text.x, std::max(text.y, SLOT_ICON)};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        Rect2f area = record->content;
        // The icon column is cut off the left edge first; the text then fills the full height of
        // what remains.
        area.x0 += SLOT_ICON + SLOT_GAP;
        if (const uint32_t text = FrameGetChild(m_frameId, SLOT_CHILD_TEXT)) {
            FrameMarginsParams params{};
            FrameSetMargins(text, FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_FILL_VERTICAL, &area, &params);
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override {
        (void)out;
        if (msgId != FRAME_MSG_CONTENT)
            return;
        const Rect2f rect = static_cast<const FrameContentRecord*>(in)->rect;
        CtlArtBeginContent(m_frameId);
        // The icon is centred on the line's height: in a line from 0 to 30 the middle is 15 and
        // the icon runs from 7 to 23.
        const float middle = (rect.y0 + rect.y1) / 2;
        const Rect2f icon{rect.x0, middle - SLOT_ICON / 2, rect.x0 + SLOT_ICON, middle + SLOT_ICON / 2};
        // File 0 means no picture, which is the case for each filled slot. The text keeps its
        // indent anyway, because measuring and arranging do not ask whether an icon is drawn.
        const uint32_t file = m_upgradeDef ? 0 : ItemConstGetInfusionSlotIconFileId(m_slotKind, false);
        if (file)
            CtlArtAddFiles(m_frameId, 0, icon, 0xFFFFFFFF, 2, {file}, Coord2f{32, 32});
    }

private:
    uint32_t m_slotKind = 0;
    // After creation this is only tested for null, to tell a filled slot from an empty one.
    const void* m_upgradeDef = nullptr;
};

}  // namespace

void TtItemUpgradeSlotProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CItemUpgradeSlotFrame>::Proc(hdr, in, out);
}

// ---- the equipped items compared with ----

void TtItemGetComparableEquippedItems(const ItemClient::CItem* item, TArray<ItemClient::CItem*>* outItems) {
    // Entries are appended and outItems is not cleared, so pass an empty list to get only this
    // item's results.
    ASSERTMSG(item, "item");
    ASSERTMSG(outItems, "outItems");
    ITtItemEnv& env = TtItemEnv();
    // An equipped item is compared with what its own slot holds. EquipSlotOf answers 60
    // (TT_EQUIP_SLOTS) for an item that is not equipped, which goes on to the search by
    // definition.
    if (const uint32_t slot = env.EquipSlotOf(item); slot < TT_EQUIP_SLOTS) {
        if (ItemClient::CItem* equipped = env.EquippedItem(slot))
            outItems->Add(equipped);
        // Returns even when the slot gave nothing, so an equipped item never reaches the search by
        // definition.
        return;
    }
    TtItemGetComparableEquippedItemsForDef(item->GetDefRecord(), outItems);
}

// Finds the equipped items a definition would replace. Without a controlled character, or with a
// record that cannot be read, the list stays as it was.
void TtItemGetComparableEquippedItemsForDef(const void* itemDef, TArray<ItemClient::CItem*>* outItems) {
    ASSERTMSG(itemDef, "itemDef != NULL");
    ASSERTMSG(outItems, "outItems");
    ITtItemEnv& env = TtItemEnv();
    ItemConstDef def;
    if (!env.Character() || !ReadDef(itemDef, &def))
        return;
    // Anything but a weapon is tried against all 60 slots in order. A trinket that fits two slots
    // can therefore bring in two items, in slot order.
    if (def.itemType != ConstItem::ITEM_TYPE_WEAPON) {
        for (uint32_t slot = 0; slot < TT_EQUIP_SLOTS; ++slot)
            if (env.Fits(itemDef, slot))
                if (ItemClient::CItem* equipped = env.EquippedItem(slot))
                    outItems->Add(equipped);
        return;
    }
    // The equip rules are asked about the first land set's slots, while the items compared with
    // come from whichever set is selected.
    const bool fitsMain = env.Fits(itemDef, TT_SLOT_MAIN_A), fitsOff = env.Fits(itemDef, TT_SLOT_OFF_A),
               fitsAquatic = env.Fits(itemDef, TT_SLOT_AQUATIC_MAIN);
    ItemClient::CItem* main = env.EquippedItem(env.SelectedMainSlot());
    ItemClient::CItem* off = env.EquippedItem(env.SelectedOffSlot());
    // A two-handed main-hand weapon answers for the off hand too.
    if (!off && main && main->HasDef() && ItemConstIsTwoHandedWeapon(main->GetDef().weaponType))
        off = main;
    ItemClient::CItem* alt = env.EquippedItem(env.SelectedAquaticSlot());
    const bool twoHanded = ItemConstIsTwoHandedWeapon(def.weaponType);
    // A one-handed weapon for the main hand replaces the main hand, a two-handed one both hands.
    // When one two-handed weapon is held, off equals main and the test keeps it from being listed
    // twice.
    if (fitsMain) {
        if (main)
            outItems->Add(main);
        if (twoHanded && off && off != main)
            outItems->Add(off);
    }
    // A two-handed weapon the rules let into the off hand is content's
    // mistake: it compares with the main hand only.
    if (fitsOff && !twoHanded) {
        // A weapon that fits either hand is compared with the off hand only when the main hand is
        // filled too. With an empty main hand and X in the off hand it lists nothing, while a
        // weapon for the off hand alone lists X.
        if (off && off != main && (!fitsMain || main))
            outItems->Add(off);
    }
    if (fitsAquatic && alt)
        outItems->Add(alt);
    // Runs from the end because RemoveAt moves the later entries down. It covers the whole list,
    // so entries the caller had put there are checked and may be removed as well.
    for (uint32_t i = outItems->Count(); i-- > 0;) {
        const ItemClient::CItem* entry = (*outItems)[i];
        ASSERTMSG(!entry->HasDef() || entry->GetDef().itemType == ConstItem::ITEM_TYPE_WEAPON,
                  "comparableItemDef->GetItemType() == Content::ITEM_TYPE_WEAPON");
        if (entry->HasDef() && ItemConstIsWeaponType17Or18(entry->GetDef()))
            outItems->RemoveAt(i);
    }
}
