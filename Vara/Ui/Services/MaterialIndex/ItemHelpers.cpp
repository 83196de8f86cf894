// Item preview and appearance questions.

#include "Vara/Ui/Services/MaterialIndex/ItemHelpers.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Hash.h"
#include "Core/Common/Random.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"
#include "Vara/Char/CharEquipRules.h"
#include "Vara/Char/CharEquipment.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/World/Item/ItemConst.h"

namespace Ui {

namespace {

// Decides whether a player character may wear an item or skin in a preview, whether an equipped
// armour piece's look is on show, and draws the layered well. Both preview questions get the
// inventory's owner first, then hand its level, profession, restrictions or weapon masks to rule
// functions that report refusal through a nonzero fail word. The look questions compare skin
// record ids, with 0 standing for no look. The drawing keeps no state between calls: the frame id
// alone fixes where the ground starts, and the layers go in from 0 upwards.
constexpr uint32_t PREVIEW_MAIN_HAND_SLOT = 29;
constexpr uint32_t PREVIEW_OFF_HAND_SLOT = 30;

// The inventory's owner answers for the character's level, profession,
// restrictions and hands; null for a character that cannot preview.
const CharClient::IComponentOwner* PreviewOwner(CharClient::CCharacter* character) {
    ASSERTMSG(character, "character");
    ASSERTMSG(!character || character->IsPlayer(), "character->IsPlayer()");
    // The asserted conditions are tested again, so running on past a failed assert ends in null
    // and not in a null dereference.
    if (!character || !character->IsPlayer())
        return nullptr;
    const CharClient::CInventory* inventory = character->GetInventory();
    return inventory ? inventory->GetOwner() : nullptr;
}

// A weapon (item or skin) fits the character when either hand may hold it.
bool FitsAHand(const CharClient::IComponentOwner& owner, const void* weapon, bool skin) {
    uint32_t mainHand = 0, offHand = 0;
    // One pair of masks serves both checks below; only the slot differs between them.
    owner.GetWeaponMasks(&mainHand, &offHand);
    uint32_t mainFail = 0, offFail = 0;
    ConstCharWeaponProficiency(weapon, skin, mainHand, offHand, PREVIEW_MAIN_HAND_SLOT, &mainFail);
    ConstCharWeaponProficiency(weapon, skin, mainHand, offHand, PREVIEW_OFF_HAND_SLOT, &offFail);
    // Rejected only when both hands fail: mainFail 3 with offFail 0 still fits, through the off
    // hand.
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
    // The owner is tested first, and def may be read only after ItemConstReadDef has succeeded.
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
    // Starts at 0 because any nonzero value after the call counts as a refusal.
    uint32_t fail = 0;
    ConstCharItemUsable(itemDef, skinDef, owner->GetLevel(), owner->GetProfession(), Restrictions(*owner), &fail);
    if (fail)
        return false;
    // With a skin given, the hands are checked against the skin's record and the item's own is not
    // consulted.
    return def.itemType != ConstItem::ITEM_TYPE_WEAPON ||
           (skinDef ? FitsAHand(*owner, skinDef, true) : FitsAHand(*owner, itemDef, false));
}

bool SkinCanPreviewOn(CharClient::CCharacter* character, const void* skinDef) {
    const CharClient::IComponentOwner* owner = PreviewOwner(character);
    ASSERTMSG(skinDef, "skinDef");
    // Must come before the content words below, which are read straight from the record.
    if (!owner || !skinDef)
        return false;
    const uint32_t type = CharClient::CharCliContentWord(skinDef, ContentSchema::SKIN_TYPE);
    if (CharClient::CharCliContentWord(skinDef, ContentSchema::RECORD_TYPE) != 49 ||
        (type != ConstItem::ITEM_TYPE_ARMOR && type != ConstItem::ITEM_TYPE_BACK &&
         type != ConstItem::ITEM_TYPE_WEAPON))
        return false;
    uint32_t fail = 0;
    // Unlike the item check, no level is passed here: only the profession and the restrictions can
    // refuse a skin.
    ConstCharSkinUsable(skinDef, owner->GetProfession(), Restrictions(*owner), &fail);
    if (fail)
        return false;
    return type != ConstItem::ITEM_TYPE_WEAPON || FitsAHand(*owner, skinDef, true);
}

// 0 covers a null item, an item that is no armour and armour without a skin, so callers must not
// treat 0 as an id that can match.
uint64_t ItemArmorAppearanceId(const ItemClient::CItem* item) {
    if (!item || item->GetDef().itemType != ConstItem::ITEM_TYPE_ARMOR)
        return 0;
    const void* skin = item->GetSkinDef();
    return skin ? UiChatLinkRecordId(skin) : 0;
}

bool CItemCharacterAppearance::HasAppearance(uint64_t appearanceId) const {
    const CharClient::CInventory* inventory = m_character ? m_character->GetInventory() : nullptr;
    // The zero test matters: an equipped trinket has appearance id 0 and would otherwise match a
    // question about id 0.
    if (!inventory || !appearanceId)
        return false;
    // The equipment is scanned afresh on each call, so a change of gear shows at once. The cast
    // yields null for an empty slot or a piece that is no CItem, and the slot is passed over.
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
    // Also fills in slot, which the override question at the end needs.
    const CharClient::CInventory* inventory = item->GetLocationInventory(&slot);
    ASSERTMSG(inventory, "location.inventory");
    ASSERTMSG(character, "character");
    if (!inventory || !character)
        return false;
    const uint64_t id = ItemArmorAppearanceId(item);
    if (!id || !appearance.HasAppearance(id))
        return false;
    // Asked before the slot, so a shown outfit gives true even if the look reports the slot as
    // overridden.
    if (character->GetWardrobeMgr().IsOutfitShown())
        return true;
    return !appearance.IsSlotOverridden(slot);
}

void UiFramedWellOffset(uint32_t frameId, float* u, float* v) {
    RandomMwc generator;
    // Both seeds come from the frame id, so each redraw of a frame gets the same offset and its
    // ground does not jump. The order of the two draws below is part of that result.
    RandomMwcInit(&generator, HashDword(frameId), HashDword(frameId + 1));
    // 24 bits each: exact in a float, below 1.
    *u = static_cast<float>(RandomMwcNext(&generator) >> 8) / 16777216.0f;
    *v = static_cast<float>(RandomMwcNext(&generator) >> 8) / 16777216.0f;
}

void UiDrawFramedWell(uint32_t frameId, const Rect2f& rect, float highlight, float press, float tintWeight,
                      uint32_t fillColor, uint32_t tintColor) {
    // A reversed rect counts as empty: x0 10 and x1 4 give width 0, not -6.
    const float width = std::max(0.0f, rect.x1 - rect.x0), height = std::max(0.0f, rect.y1 - rect.y0);
    // 1: the ground, repeated by the rect's size over the art's.
    {
        float u = 0, v = 0;
        UiFramedWellOffset(frameId, &u, &v);
        uint32_t color = 0xFFFFFFFF;
        UiColorLerp(&color, 0xFFFFFFFF, tintColor, tintWeight);
        FrameContentParams params;
        params.SetLayer(0);
        params.SetModelRect(rect);
        params.SetColor(color);
        params.materialDims = Coord2f{UI_WELL_TILE_SIZE, UI_WELL_TILE_SIZE};
        // One tile covers 256 units, so a rect 384 wide spans 1.5 tiles starting at u.
        params.SetTextureRect(0, Rect2f{u, v, u + width / UI_WELL_TILE_SIZE, v + height / UI_WELL_TILE_SIZE});
        // The inner rect carries no rectangle here: its four floats hold the tint parameters.
        params.SetInnerRect(CMaterialCache::MakeTintParams(highlight, press, tintWeight, 1.0f).AsRect());
        const uint32_t file = UI_WELL_TILE_FILE;
        CtlArtAddQuad(frameId, &params, 3, &file, 1);
    }
    // 2: the fill colour.
    {
        FrameContentParams params;
        params.SetLayer(1);
        params.SetModelRect(rect);
        // Null until the material cache is initialised; the quad is then added without a material.
        // Otherwise the reference obtained here is given back, after the quad call has used it.
        GrMaterial* solid =
            MaterialCacheGet()->IsInitialized() ? MaterialCacheGet()->GetSolidMaterial(fillColor, 44) : nullptr;
        CtlArtAddMaterialQuad(frameId, &params, 44, 0, solid);
        if (solid)
            solid->Release();
    }
    // 3 and 4: the frame, and the inner frame 5 units in (collapsed to a
    // line across the middle when the rect is too small for it).
    const float insetX = std::min(UI_WELL_INSET, width * 0.5f), insetY = std::min(UI_WELL_INSET, height * 0.5f);
    // A rect from 0 to 20 gives an inner one from 5 to 15. From 0 to 6 the inset shrinks to 3 and
    // both edges meet at 3. The max keeps a reversed rect from giving a reversed inner one.
    const Rect2f inner{rect.x0 + insetX, rect.y0 + insetY, std::max(rect.x0 + insetX, rect.x1 - insetX),
                       std::max(rect.y0 + insetY, rect.y1 - insetY)};
    // Both frames share the art size and the slicing; only layer, rect, shader and file differ.
    const auto frame = [&](uint32_t layer, const Rect2f& at, uint32_t shader, uint32_t file) {
        FrameContentParams params;
        params.SetLayer(layer);
        params.SetModelRect(at);
        params.materialDims = Coord2f{UI_WELL_FRAME_SIZE, UI_WELL_FRAME_SIZE};
        UiCommonAddNineSlice(frameId, params, UiCommonArt{shader, {file}, 1}, 3, 3);
    };
    frame(2, rect, 46, UI_WELL_FRAME_FILE);
    frame(3, inner, 44, UI_WELL_INNER_FILE);
    // 5: the square shade from the inner rect's left edge, ending at its
    // top, drawn twice.
    const float side = std::min(inner.x1 - inner.x0, inner.y1 - inner.y0);
    // For an inner rect 100 by 40 the side is 40: the quad runs from x0 to x0 + 40 and from y1 -
    // 40 to y1. A collapsed inner rect gives side 0.
    for (int i = 0; i < 2; ++i)
        CtlArtAddFiles(frameId, 4, Rect2f{inner.x0, inner.y1 - side, inner.x0 + side, inner.y1}, 0xFFFFFFFF, 44,
                       {UI_WELL_SHADE_FILE}, Coord2f{UI_WELL_TILE_SIZE, UI_WELL_TILE_SIZE});
}

}  // namespace Ui
