#pragma once
// Small item questions of the item preview, the training and PvP panels
// and the item tooltip: whether a character may preview an item or a skin
// on itself, and whether an equipped armour piece's look is the one the
// character shows. Client context thread only.

#include <cstdint>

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

}  // namespace Ui
