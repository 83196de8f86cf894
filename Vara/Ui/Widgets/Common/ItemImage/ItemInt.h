#pragma once
// What the item images share: the 64 x 64 slot look (its active area
// (5, 5)-(59, 59)), the count text's style and the tooltips they open on
// hover (as a child of the hovered frame under the given child code).
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextFormat.h"

namespace ItemClient {
class CItem;
}

namespace Ui {

class ItemDefImage;
class ItemImage;

constexpr Coord2f ITEM_INT_SLOT_ART_DIMS{64, 64};
constexpr Rect2f ITEM_INT_SLOT_CONTENT_RECT{5, 5, 59, 59};
constexpr uint32_t ITEM_INT_COUNT_TEXT_COLOR = 0xFFFAEBA5;
constexpr int32_t ITEM_INT_COUNT_TEXT_FONT = 3;
constexpr uint32_t ITEM_INT_COUNT_TEXT_DRAW_FLAGS = 16;
// Tooltip flags: the content frame alone (placed by the caller), and the
// compact form.
constexpr uint32_t ITEM_TOOLTIP_FLAG_CONTENT = 0x8000;
constexpr uint32_t ITEM_TOOLTIP_FLAG_COMPACT = 0x4000;

inline Coord2f ItemIntGetSlotArtDims() { return ITEM_INT_SLOT_ART_DIMS; }
inline Rect2f ItemIntGetSlotContentRect() { return ITEM_INT_SLOT_CONTENT_RECT; }
void ItemIntStyleCountText(uint32_t textFrameId);

// The display name of an item definition record (its name text, else its
// internal name in the unnamed-item text).
TextCoded ItemIntDefName(const void* itemDef, const void* skinDef, uint32_t count, uint32_t nameFlags = 0);
// The icon file name of a definition: the skin's when given, else the item
// definition's; null for none.
const char16_t* ItemIntDefIcon(const void* itemDef, const void* skinDef);

// The live item's tooltip; nothing without an item.
void ItemIntShowItemTooltip(uint32_t frameId, uint32_t childCode, const ItemImage* itemImage, uint32_t flags);
void ItemIntShowItemDefTooltip(uint32_t frameId, uint32_t childCode, const ItemDefImage* itemDefImage,
                               uint32_t flags, uint32_t textId);
void ItemIntShowItemDefTooltipFlags(uint32_t frameId, uint32_t childCode, const ItemDefImage* itemDefImage,
                                    uint32_t flags);
// Nothing without an item definition; textId names an extra line (0 none).
void ItemIntShowItemDefTooltipParams(uint32_t frameId, uint32_t childCode, const void* itemDef, const void* skinDef,
                                     uint32_t count, uint32_t flags, uint32_t textId);

}  // namespace Ui
