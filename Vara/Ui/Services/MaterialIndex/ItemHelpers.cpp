// Item preview and appearance questions.

#include "Vara/Ui/Services/MaterialIndex/ItemHelpers.h"

#include "Core/Basics/Assert.h"
#include "Vara/Char/CharEquipRules.h"
#include "Vara/Char/CharEquipment.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/World/Item/ItemConst.h"

namespace Ui {

namespace {

constexpr uint32_t PREVIEW_MAIN_HAND_SLOT = 29;
constexpr uint32_t PREVIEW_OFF_HAND_SLOT = 30;

// The inventory's owner answers for the character's level, profession,
// restrictions and hands; null for a character that cannot preview.
const CharClient::IComponentOwner* PreviewOwner(CharClient::CCharacter* character) {
    ASSERTMSG(character, "character");
    ASSERTMSG(!character || character->IsPlayer(), "character->IsPlayer()");
    if (!character || !character->IsPlayer())
        return nullptr;
    const CharClient::CInventory* inventory = character->GetInventory();
    return inventory ? inventory->GetOwner() : nullptr;
}

// A weapon (item or skin) fits the character when either hand may hold it.
bool FitsAHand(const CharClient::IComponentOwner& owner, const void* weapon, bool skin) {
    uint32_t mainHand = 0, offHand = 0;
    owner.GetWeaponMasks(&mainHand, &offHand);
    uint32_t mainFail = 0, offFail = 0;
    ConstCharWeaponProficiency(weapon, skin, mainHand, offHand, PREVIEW_MAIN_HAND_SLOT, &mainFail);
    ConstCharWeaponProficiency(weapon, skin, mainHand, offHand, PREVIEW_OFF_HAND_SLOT, &offFail);
    return !(mainFail && offFail);
}

CharUseRestrictions Restrictions(const CharClient::IComponentOwner& owner) {
    CharUseRestrictions restrictions = {};
    owner.GetUseRestrictions(&restrictions.value1, &restrictions.value2);
    return restrictions;
}

}  // namespace

bool ItemCanPreviewOn(CharClient::CCharacter* character, const void* itemDef, const void* skinDef) {
    const CharClient::IComponentOwner* owner = PreviewOwner(character);
    ASSERTMSG(itemDef, "itemDef");
    ItemConstDef def;
    if (!owner || !ItemConstReadDef(itemDef, &def))
        return false;
    switch (def.itemType) {
        case ConstItem::ITEM_TYPE_ARMOR:
        case ConstItem::ITEM_TYPE_BACK:
        case ConstItem::ITEM_TYPE_TRINKET:
        case ConstItem::ITEM_TYPE_WEAPON:
            break;
        default:
            return false;
    }
    uint32_t fail = 0;
    ConstCharItemUsable(itemDef, skinDef, owner->GetLevel(), owner->GetProfession(), Restrictions(*owner), &fail);
    if (fail)
        return false;
    return def.itemType != ConstItem::ITEM_TYPE_WEAPON ||
           (skinDef ? FitsAHand(*owner, skinDef, true) : FitsAHand(*owner, itemDef, false));
}

bool SkinCanPreviewOn(CharClient::CCharacter* character, const void* skinDef) {
    const CharClient::IComponentOwner* owner = PreviewOwner(character);
    ASSERTMSG(skinDef, "skinDef");
    if (!owner || !skinDef)
        return false;
    const uint32_t type = CharClient::CharCliContentWord(skinDef, ContentSchema::SKIN_TYPE);
    if (CharClient::CharCliContentWord(skinDef, ContentSchema::RECORD_TYPE) != 49 ||
        (type != ConstItem::ITEM_TYPE_ARMOR && type != ConstItem::ITEM_TYPE_BACK &&
         type != ConstItem::ITEM_TYPE_WEAPON))
        return false;
    uint32_t fail = 0;
    ConstCharSkinUsable(skinDef, owner->GetProfession(), Restrictions(*owner), &fail);
    if (fail)
        return false;
    return type != ConstItem::ITEM_TYPE_WEAPON || FitsAHand(*owner, skinDef, true);
}

uint64_t ItemArmorAppearanceId(const ItemClient::CItem* item) {
    if (!item || item->GetDef().itemType != ConstItem::ITEM_TYPE_ARMOR)
        return 0;
    const void* skin = item->GetSkinDef();
    return skin ? UiChatLinkRecordId(skin) : 0;
}

bool CItemCharacterAppearance::HasAppearance(uint64_t appearanceId) const {
    const CharClient::CInventory* inventory = m_character ? m_character->GetInventory() : nullptr;
    if (!inventory || !appearanceId)
        return false;
    for (uint32_t slot = 0; slot < CHAR_EQUIP_SLOTS; ++slot)
        if (const auto* piece = dynamic_cast<const ItemClient::CItem*>(inventory->GetEquippedItem(slot)))
            if (ItemArmorAppearanceId(piece) == appearanceId)
                return true;
    return false;
}

bool CItemCharacterAppearance::IsSlotOverridden(uint32_t) const { return false; }

bool ItemAppearanceShown(const ItemClient::CItem* item, CharClient::CCharacter* character,
                         const IItemAppearance& appearance) {
    if (!item || item->GetLocationType() != CharClient::ConstItem::LOCATION_EQUIPMENT)
        return false;
    uint32_t slot = 0;
    const CharClient::CInventory* inventory = item->GetLocationInventory(&slot);
    ASSERTMSG(inventory, "location.inventory");
    ASSERTMSG(character, "character");
    if (!inventory || !character)
        return false;
    const uint64_t id = ItemArmorAppearanceId(item);
    if (!id || !appearance.HasAppearance(id))
        return false;
    if (character->GetWardrobeMgr().IsOutfitShown())
        return true;
    return !appearance.IsSlotOverridden(slot);
}

}  // namespace Ui
