#pragma once
// Small item questions of the item preview, the training and PvP panels
// and the item tooltip: whether a character may preview an item or a skin
// on itself, and whether an equipped armour piece's look is the one the
// character shows; and the framed well those panels draw behind models,
// pies and statistics. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace CharClient {
class CCharacter;
}
namespace ItemClient {
class CItem;
}

namespace Ui {

// Whether the character may try the item (an item record; armour, back
// items, trinkets and weapons) on itself, worn with the skin (a skin
// record, null: its own): nothing of the character keeps it from wearing
// them, and a weapon fits at least one of its hands. False for other kinds
// and for characters that are no player.
bool ItemCanPreviewOn(CharClient::CCharacter* character, const void* itemDef, const void* skinDef);
// The same for a skin alone (armour, back and weapon skins).
bool SkinCanPreviewOn(CharClient::CCharacter* character, const void* skinDef);

// What the character's current look shows.
class IItemAppearance {
public:
    // Whether the look holds the appearance (an armour piece's skin id).
    virtual bool HasAppearance(uint64_t appearanceId) const = 0;
    // Whether something else is shown in the equipment slot's place.
    virtual bool IsSlotOverridden(uint32_t equipSlot) const = 0;

protected:
    ~IItemAppearance() = default;
};

// The look of a character as its equipment gives it: the equipped armour
// pieces' skins. Nothing in this client overrides a single slot's look
// yet: no slot reads as overridden.
class CItemCharacterAppearance final : public IItemAppearance {
public:
    explicit CItemCharacterAppearance(CharClient::CCharacter* character) : m_character(character) {}
    bool HasAppearance(uint64_t appearanceId) const override;
    bool IsSlotOverridden(uint32_t equipSlot) const override;

private:
    CharClient::CCharacter* m_character;
};

// The appearance id of an armour item: its skin's id, 0 for none (or an
// item that is no armour).
uint64_t ItemArmorAppearanceId(const ItemClient::CItem* item);

// Whether the equipped armour item's look is shown on the character: its
// appearance is in the character's look, and the wardrobe's outfit is
// shown (and not hidden) or nothing overrides the item's slot. False for
// items that are not equipped or no armour.
bool ItemAppearanceShown(const ItemClient::CItem* item, CharClient::CCharacter* character,
                         const IItemAppearance& appearance);

// The framed well's art: a stone ground tiled across it, the bevelled
// frame laid as nine slices around it and inside it, and the square shade
// in its lower left.
constexpr uint32_t UI_WELL_TILE_FILE = 197270;
constexpr float UI_WELL_TILE_SIZE = 256;
constexpr uint32_t UI_WELL_FRAME_FILE = 197360;
constexpr uint32_t UI_WELL_INNER_FILE = 197361;
constexpr uint32_t UI_WELL_SHADE_FILE = 197362;
constexpr float UI_WELL_FRAME_SIZE = 16;
constexpr float UI_WELL_INSET = 5;

// Where the well's tiled ground starts, stable for a frame id; each axis in [0, 1).
void UiFramedWellOffset(uint32_t frameId, float* u, float* v);

// Five layers into the frame's content (call it in the content message):
// the ground tiled from the frame's own offset, tinted (highlight, press
// and the tint weight) and coloured from white toward the tint colour by
// the weight; the fill colour over it; the frame; the inner frame 5 units
// in (a line when the rect is too small); and twice the square shade of
// the inner rect's height or width, at its lower left.
void UiDrawFramedWell(uint32_t frameId, const Rect2f& rect, float highlight, float press, float tintWeight,
                      uint32_t fillColor, uint32_t tintColor);

}  // namespace Ui
