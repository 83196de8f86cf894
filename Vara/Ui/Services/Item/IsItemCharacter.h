#pragma once
// A player character's answers to item tooltips: its level and profession,
// what its level, profession and race keep it from using, the weapon types
// its hands may hold, and what its wardrobe holds.

#include "Vara/Ui/Services/Item/IsTextEncodeTooltip.h"

namespace CharClient {
class CCharacter;
}

namespace Ui {

class CIsItemCharacter final : public IIsItemCharacter {
public:
    // The character must stay while the answers are read.
    explicit CIsItemCharacter(CharClient::CCharacter* character) : m_character(character) {}

    uint32_t GetLevel() const override;
    uint32_t GetProfession() const override;
    uint32_t GetUsability(const ItemConstDef& def, const ItemConstDef* skin) const override;
    uint32_t GetWeaponMask(unsigned hand) const override;
    bool HasSkin(const void* skinRecord) const override;
    // No specialization names a weapon unlock yet, and no map holds the off
    // hand back.
    bool FindWeaponUnlock(uint32_t, TextCoded*, uint32_t*) const override { return false; }
    uint32_t GetOffHandLevelRestriction() const override { return 0; }

private:
    CharClient::CCharacter* m_character;
};

}  // namespace Ui

namespace ItemClient {
class CItem;
}

namespace Ui {

// The tooltip body of an item the character holds, compared with the piece
// the character has equipped in the slot the item would take (none: not
// compared).
TextCoded IsTextEncodeItemTooltipFor(const ItemClient::CItem* item, CharClient::CCharacter* character);

}  // namespace Ui
