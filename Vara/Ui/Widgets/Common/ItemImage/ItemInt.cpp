// The item images' shared look and tooltips.

#include "Vara/Ui/Widgets/Common/ItemImage/ItemInt.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemDefImage.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemImage.h"
#include "Vara/Ui/Widgets/ToolTip/TtItem.h"
#include "Vara/World/Item/ItemConst.h"

namespace Ui {

namespace {

// Turns item definition records into names, icon file names and tooltips for the item image
// widgets. Names and icons are read from the content records, with a fixed text for an item that
// has no usable name. Both tooltip paths fill an ItemToolTipCreateParams and pass it to
// OpenItemTooltip, which picks the frame form. The live item path uses the comparison procedure,
// the definition path the plain one. Nothing is kept between calls.
constexpr uint32_t ITEM_INT_TEXT_UNNAMED = 49787;

// A null record reads as 0, so callers treat a missing record and an unset field alike.
uint32_t Word(const void* record, uint32_t offset) {
    return record ? BytesLoadLe32(static_cast<const uint8_t*>(record) + offset) : 0;
}

// Tries the record's name text first, then the literal in its name record, which is set as a
// parameter into the unnamed-item text. With neither, that text stands without a parameter.
TextCoded RecordName(const void* record) {
    using namespace ContentSchema;
    if (const uint32_t text = Word(record, ITEM_NAME_TEXT))
        return TextEncodeStr(text);
    const uint32_t nameRecord = Word(record, RECORD_NAME);
    const char16_t* name =
        ItemConstRecordText(nameRecord ? ContentArenaRange(nameRecord, NAME_RECORD_BYTES) : nullptr, NAME_TEXT);
    // The literal is validated before it is built into coded text; one that fails counts as no
    // name.
    if (!name || !TextValidateLiteral(name))
        return TextEncodeStr(ITEM_INT_TEXT_UNNAMED);
    return TextEncodeStrWithParams(ITEM_INT_TEXT_UNNAMED, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(name))});
}

// The item tooltip (or the comparison tooltip) over the parameters: the
// content frame alone with the content flag, else the whole tooltip dialog.
void OpenItemTooltip(uint32_t frameId, uint32_t childCode, FrameProc proc, ItemToolTipCreateParams* params,
                     uint32_t flags) {
    const CtlTooltipContent content{0, proc, params};
    // The flags are bits: 0xC000 (content and compact) still takes this branch. The compact bit
    // has been moved into params by the caller.
    if (flags & ITEM_TOOLTIP_FLAG_CONTENT)
        CtlTooltipCreateContent(frameId, childCode, content);
    else
        CtlTooltipCreate(frameId, childCode, content);
}

}  // namespace

void ItemIntStyleCountText(uint32_t textFrameId) {
    ASSERTMSG(textFrameId, "text");
    CtlTextSetColor(textFrameId, ITEM_INT_COUNT_TEXT_COLOR);
    CtlTextSetFont(textFrameId, ITEM_INT_COUNT_TEXT_FONT);
    CtlTextSetDrawFlags(textFrameId, ITEM_INT_COUNT_TEXT_DRAW_FLAGS);
}

// The base name comes from the item's record even with a skin; the skin is passed beside it to the
// name encoder.
TextCoded ItemIntDefName(const void* itemDef, const void* skinDef, uint32_t count, uint32_t nameFlags) {
    ItemConstDef def, skin;
    if (!itemDef || !ItemConstReadDef(itemDef, &def))
        return TextEncodeStr(ITEM_INT_TEXT_UNNAMED);
    // An unreadable skin is dropped and the item is named without it. The skin struct is filled
    // just when this is true, so it must not be used otherwise.
    const bool hasSkin = skinDef && ItemConstReadDef(skinDef, &skin);
    return IsTextEncodeItemName(def, hasSkin ? &skin : nullptr, RecordName(itemDef), count, TextCoded(), nameFlags);
}

const char16_t* ItemIntDefIcon(const void* itemDef, const void* skinDef) {
    // A given skin decides alone: if it has no icon the result is null, with no fallback to the
    // item's own icon.
    if (skinDef)
        return ItemConstRecordText(skinDef, ContentSchema::ITEM_ICON_FILE);
    ItemConstDef def;
    if (!itemDef || !ItemConstReadDef(itemDef, &def))
        return nullptr;
    return ItemConstGetIconFile(def);
}

void ItemIntShowItemTooltip(uint32_t frameId, uint32_t childCode, const ItemImage* itemImage, uint32_t flags) {
    ASSERTMSG(itemImage, "itemImage");
    ItemClient::CItem* item = itemImage->GetItem();
    if (!item)
        return;
    // The item's tooltip with the equipped items it would replace beside it.
    ItemToolTipCreateParams params;
    params.Init(item, nullptr);
    // The caller's compact bit is translated into the tooltip's own flag; the two sets of flags
    // are separate.
    if (flags & ITEM_TOOLTIP_FLAG_COMPACT)
        params.flags |= ToolTip::ITEM_TOOL_TIP_FLAG_COMPACT;
    OpenItemTooltip(frameId, childCode, TtItemComparisonProc, &params, flags);
    // Pairs with Init above and comes after the tooltip is opened, as params is handed over by
    // pointer.
    params.Release();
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
    ItemConstDef def;
    // Leaves before Init, so there is nothing to release on this path.
    if (!itemDef || !ItemConstReadDef(itemDef, &def))
        return;
    ItemToolTipCreateParams params;
    params.Init(nullptr, itemDef);
    params.skinDef = skinDef;
    // A count of 0, which an ItemDefImage starts with, is shown as one item; 5 stays 5.
    params.count = count ? count : 1;
    if (flags & ITEM_TOOLTIP_FLAG_COMPACT)
        params.flags |= ToolTip::ITEM_TOOL_TIP_FLAG_COMPACT;
    // The extra line stands in the tooltip's own section for it.
    if (textId)
        TextAppendCodedToBuffer(&params.noteText, TextEncodeStr(textId));
    OpenItemTooltip(frameId, childCode, TtItemProc, &params, flags);
    params.Release();
}

}  // namespace Ui
