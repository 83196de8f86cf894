// The item images' shared look and tooltips.

#include "Vara/Ui/Widgets/Common/ItemImage/ItemInt.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Item/IsItemCharacter.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemDefImage.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemImage.h"
#include "Vara/World/Item/ItemConst.h"

namespace Ui {

namespace {

constexpr uint32_t ITEM_INT_TEXT_UNNAMED = 49787;
constexpr uint32_t ITEM_INT_TEXT_LINE_BREAK = 49801;

uint32_t Word(const void* record, uint32_t offset) {
    return record ? BytesLoadLe32(static_cast<const uint8_t*>(record) + offset) : 0;
}

TextCoded RecordName(const void* record) {
    using namespace ContentSchema;
    if (const uint32_t text = Word(record, ITEM_NAME_TEXT))
        return TextEncodeStr(text);
    const uint32_t nameRecord = Word(record, RECORD_NAME);
    const char16_t* name =
        ItemConstRecordText(nameRecord ? ContentArenaRange(nameRecord, NAME_RECORD_BYTES) : nullptr, NAME_TEXT);
    if (!name || !TextValidateLiteral(name))
        return TextEncodeStr(ITEM_INT_TEXT_UNNAMED);
    return TextEncodeStrWithParams(ITEM_INT_TEXT_UNNAMED, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(name))});
}

// Opens the titled tooltip: the content frame alone with the content flag,
// else the whole tooltip dialog.
void OpenTooltip(uint32_t frameId, uint32_t childCode, TextCoded title, TextCoded body, uint32_t flags) {
    const char16_t* texts[2] = {title.words, body.IsEmpty() ? nullptr : body.words};
    const CtlTooltipContent content{0, CtlTooltipTitledProc, texts};
    if (flags & ITEM_TOOLTIP_FLAG_CONTENT)
        CtlTooltipCreateContent(frameId, childCode, content);
    else
        CtlTooltipCreate(frameId, childCode, content);
}

CharClient::CCharacter* ControlledCharacter() {
    CharClient::CContext* characters = CharClientContext();
    return characters ? characters->GetControlledCharacter() : nullptr;
}

}  // namespace

void ItemIntStyleCountText(uint32_t textFrameId) {
    ASSERTMSG(textFrameId, "text");
    CtlTextSetColor(textFrameId, ITEM_INT_COUNT_TEXT_COLOR);
    CtlTextSetFont(textFrameId, ITEM_INT_COUNT_TEXT_FONT);
    CtlTextSetDrawFlags(textFrameId, ITEM_INT_COUNT_TEXT_DRAW_FLAGS);
}

TextCoded ItemIntDefName(const void* itemDef, const void* skinDef, uint32_t count) {
    ItemConstDef def, skin;
    if (!itemDef || !ItemConstReadDef(itemDef, &def))
        return TextEncodeStr(ITEM_INT_TEXT_UNNAMED);
    const bool hasSkin = skinDef && ItemConstReadDef(skinDef, &skin);
    return IsTextEncodeItemName(def, hasSkin ? &skin : nullptr, RecordName(itemDef), count, TextCoded(), 0);
}

const char16_t* ItemIntDefIcon(const void* itemDef, const void* skinDef) {
    if (skinDef)
        return ItemConstRecordText(skinDef, ContentSchema::ITEM_ICON_FILE);
    ItemConstDef def;
    if (!itemDef || !ItemConstReadDef(itemDef, &def))
        return nullptr;
    return ItemConstGetIconFile(def);
}

void ItemIntShowItemTooltip(uint32_t frameId, uint32_t childCode, const ItemImage* itemImage, uint32_t flags) {
    ASSERTMSG(itemImage, "itemImage");
    const ItemClient::CItem* item = itemImage->GetItem();
    if (!item)
        return;
    // Copied: the two texts share the scratch buffers of the text engine.
    TArray<char16_t> title;
    TextAppendCodedToBuffer(&title, IsTextEncodeItemObjectNameDefault(item));
    const TextCoded body = IsTextEncodeItemTooltipFor(item, ControlledCharacter());
    OpenTooltip(frameId, childCode, TextCoded(title.Data()), body, flags);
}

void ItemIntShowItemDefTooltip(uint32_t frameId, uint32_t childCode, const ItemDefImage* itemDefImage,
                               uint32_t flags, uint32_t textId) {
    ASSERTMSG(itemDefImage, "itemDefImage");
    ItemIntShowItemDefTooltipParams(frameId, childCode, itemDefImage->GetItemDef(), itemDefImage->GetSkinDef(),
                                    itemDefImage->GetCount(), flags, textId);
}

void ItemIntShowItemDefTooltipFlags(uint32_t frameId, uint32_t childCode, const ItemDefImage* itemDefImage,
                                    uint32_t flags) {
    ItemIntShowItemDefTooltip(frameId, childCode, itemDefImage, flags, 0);
}

void ItemIntShowItemDefTooltipParams(uint32_t frameId, uint32_t childCode, const void* itemDef, const void* skinDef,
                                     uint32_t count, uint32_t flags, uint32_t textId) {
    ItemConstDef def, skin;
    if (!itemDef || !ItemConstReadDef(itemDef, &def))
        return;
    const bool hasSkin = skinDef && ItemConstReadDef(skinDef, &skin);
    TArray<char16_t> title;
    TextAppendCodedToBuffer(&title, ItemIntDefName(itemDef, skinDef, count));
    CIsItemCharacter answers(ControlledCharacter());
    IsTooltipInputs in;
    CharClient::CCharacter* character = ControlledCharacter();
    in.character = character && character->IsPlayer() ? &answers : nullptr;
    TextCoded body = IsTextEncodeItemDefDescription(def, hasSkin ? &skin : nullptr, skinDef, in);
    if (textId)
        body = body.IsEmpty() ? TextEncodeStr(textId)
                              : TextAppendStr(TextAppendStr(TextAppendStr(body, ITEM_INT_TEXT_LINE_BREAK), ITEM_INT_TEXT_LINE_BREAK),
                                              textId);
    OpenTooltip(frameId, childCode, TextCoded(title.Data()), body, flags);
}

}  // namespace Ui
