// A player character's answers to item tooltips.

#include "Vara/Ui/Services/Item/IsItemCharacter.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliCraft.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Services/MaterialIndex/ItemHelpers.h"
#include "Vara/World/Item/ItCliItem.h"

namespace Ui {

// Answers what a tooltip asks about the viewing character, then uses those answers to build the
// full tooltip of an item object. CIsItemCharacter reads the character afresh on each call and
// falls back when data is absent: level 1, profession 0, every weapon type allowed, no skin held.
// IsTextEncodeItemTooltipFor hands it to IsTextEncodeItemDescription for the body, then appends
// the appearance note and the crafting lines in that order.
uint32_t CIsItemCharacter::GetLevel() const {
    const CharClient::CCoreStats* stats = m_character ? m_character->GetCoreStats() : nullptr;
    return stats ? stats->GetLevel() : 1;
}

uint32_t CIsItemCharacter::GetProfession() const {
    const CharClient::CCoreStats* stats = m_character ? m_character->GetCoreStats() : nullptr;
    return stats ? stats->GetProfession() : 0;
}

// Collects one flag per failed test, so several can be set together. Without core stats the level
// reads as 1, so any requirement above 1 sets IS_USE_LEVEL, while the profession and race tests
// are skipped.
uint32_t CIsItemCharacter::GetUsability(const ItemConstDef& def, const ItemConstDef* skin) const {
    uint32_t flags = 0;
    if (def.requiredLevel && GetLevel() < def.requiredLevel)
        flags |= IS_USE_LEVEL;
    const uint32_t profession = GetProfession();
    if (profession && !ItemConstCanProfessionUse(def, profession))
        flags |= IS_USE_PROFESSION;
    const CharClient::CCoreStats* stats = m_character ? m_character->GetCoreStats() : nullptr;
    // The definition's own race bits win, and the skin's are consulted only when it has none. 0x7C
    // covers bits 2 to 6, the five bits IsTextEncodeRaceList walks.
    const uint32_t races = (def.restrictionMask & 0x7C) ? def.restrictionMask : skin ? skin->restrictionMask : 0;
    if (stats && (races & 0x7C) && !ItemConstCanRaceUse(races, stats->GetRace()))
        flags |= IS_USE_RACE;
    return flags;
}

uint32_t CIsItemCharacter::GetWeaponMask(unsigned hand) const {
    const CharClient::CInventory* inventory = m_character ? m_character->GetInventory() : nullptr;
    // With no inventory or owner to ask, all bits are set, so the tooltip does not claim that a
    // weapon cannot be held.
    if (!inventory || !inventory->GetOwner())
        return ~0u;
    uint32_t masks[2] = {~0u, ~0u};
    inventory->GetOwner()->GetWeaponMasks(&masks[0], &masks[1]);
    // Masking with 1 keeps the index inside the two entries: hand 0 is the first mask, hand 1 the
    // second.
    return masks[hand & 1];
}

bool CIsItemCharacter::HasSkin(const void* skinRecord) const {
    if (!m_character || !skinRecord)
        return false;
    return m_character->GetWardrobeMgr().IsSkinUnlocked(UiChatLinkRecordId(skinRecord));
}

}  // namespace Ui

namespace Ui {

namespace {

// Whether the equipped piece is what the item would replace: armour of its
// slot, a weapon, a back item, a trinket of its kind.
bool SamePiece(const ItemConstDef& worn, const ItemConstDef& item) {
    if (worn.itemType != item.itemType)
        return false;
    switch (item.itemType) {
        case ConstItem::ITEM_TYPE_ARMOR:
            return worn.armorType == item.armorType;
        case ConstItem::ITEM_TYPE_TRINKET:
            return worn.trinketType == item.trinketType;
        case ConstItem::ITEM_TYPE_BACK:
        // Weapons match whatever their weaponType, so a weapon of one type can be compared with an
        // equipped one of another.
        case ConstItem::ITEM_TYPE_WEAPON:
            return true;
        default:
            return false;
    }
}

}  // namespace

TextCoded IsTextEncodeItemTooltipFor(const ItemClient::CItem* item, CharClient::CCharacter* character) {
    CIsItemCharacter answers(character);
    IsTooltipInputs in;
    const bool player = character && character->IsPlayer();
    // Anything but a player leaves the character null, which drops the lines that depend on the
    // viewer.
    in.character = player ? &answers : nullptr;
    const CharClient::CInventory* inventory = character ? character->GetInventory() : nullptr;
    const ItemClient::CItem* worn = nullptr;
    // Only an item that lies in this inventory and is not itself equipped is compared. The slots
    // are walked in order and the first matching piece wins, so with two matching trinkets the
    // lower slot is used.
    if (player && item && inventory && inventory->ContainsItem(item) &&
        item->GetLocationType() != CharClient::ConstItem::LOCATION_EQUIPMENT)
        for (uint32_t slot = 0; slot < CHAR_EQUIP_SLOTS && !worn; ++slot)
            if (const auto* piece = dynamic_cast<const ItemClient::CItem*>(inventory->GetEquippedItem(slot)))
                if (SamePiece(piece->GetDef(), item->GetDef()))
                    worn = piece;
    if (worn && worn != item) {
        in.performStatComparison = true;
        in.compareTo = &worn->GetDef();
    }
    TextCoded body = IsTextEncodeItemDescription(item, in);
    // The code below dereferences the item, so a null one must leave here with the body it got.
    if (!item)
        return body;
    // An equipped armour piece whose look the character shows says so.
    if (player && ItemAppearanceShown(item, character, CItemCharacterAppearance(character)))
        body = TextAppendStr(TextAppendStr(TextAppendStr(body, 49801), 49801), IS_TEXT_APPEARANCE_SHOWN);
    // The character's crafting ratings: -1 for a discipline it has not.
    int32_t ratings[MAT_DISCIPLINES];
    // -1 has to be the starting value because DisciplineEntry reads any other number, 0 included,
    // as a discipline the character has.
    std::fill(std::begin(ratings), std::end(ratings), -1);
    if (const CharClient::CPlayer* owner = player ? character->GetPlayer() : nullptr) {
        // Ratings are capped at INT32_MAX so that a large unsigned value cannot turn negative and
        // be taken for the -1 marker.
        const CharClient::CCraftingMgr& crafting = owner->GetCraftingMgr();
        for (uint32_t d = 0; d < MAT_DISCIPLINES; ++d)
            if (crafting.IsDisciplineActive(d))
                ratings[d] = static_cast<int32_t>(std::min<uint32_t>(crafting.GetDisciplineRating(d), INT32_MAX));
    }
    // A crafting material says which disciplines use it.
    const TextCoded disciplines = IsTextEncodeMaterialDisciplines(UiChatLinkRecordId(item->GetDefRecord()), ratings);
    if (!disciplines.IsEmpty())
        body = TextAppendCoded(TextAppendStr(TextAppendStr(body, 49801), 49801), disciplines);
    // A recipe sheet says which disciplines its recipe is for, from which rating.
    const ItemConstDef& def = item->GetDef();
    if (def.itemType == ConstItem::ITEM_TYPE_CONSUMABLE && def.consumableType == IS_CONSUMABLE_UNLOCK &&
        def.unlockType == IS_UNLOCK_RECIPE) {
        std::vector<MaterialRecipe> recipes;
        std::vector<MaterialIngredient> ingredients;
        std::vector<const MaterialRecipe*> taught;
        if (MaterialRecipesTaughtBy(item->GetDefRecord(), &recipes, &ingredients)) {
            // The pointers refer to elements of recipes, so they are taken only once that vector
            // is filled. Growing it afterwards would leave them dangling.
            for (const MaterialRecipe& recipe : recipes)
                taught.push_back(&recipe);
            const TextCoded unlocks =
                IsTextEncodeUnlockDisciplines(taught.data(), static_cast<unsigned>(taught.size()), ratings);
            if (!unlocks.IsEmpty())
                body = TextAppendCoded(TextAppendStr(TextAppendStr(body, 49801), 49801), unlocks);
        }
    }
    return body;
}

}  // namespace Ui
