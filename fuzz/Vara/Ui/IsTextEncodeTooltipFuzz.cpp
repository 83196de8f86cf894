// Item tooltip bodies, crafting lines and the wardrobe's groups over
// definitions and character answers made from arbitrary bytes (the fields
// content and the server fill): every body is a valid coded string that
// is never empty, every line builder gives a valid string or none, and the
// skin pool's groups stay within their tables.
//
// Input: records of 32 bytes: type, rarity, definition flags (two bytes),
// armour slot, weight class, weapon type, trinket kind, consumable kind,
// unlock kind, required level, restriction mask (two bytes), fixed
// defence (two bytes), the character's level, usability flags (two
// bytes), the two weapon masks (a byte each, shifted), set counts
// (equipped, members), choice bits (compare, unlock state, skin, player,
// description, known), the damage kind, three discipline ratings, a
// mini pet's stacks and seconds (two bytes), the skin's flags. The high
// bits of bytes 24-27 choose a bonus effect, a trait text and the trait's
// known and relearn states; bytes 24-30 also make the three recipes a
// recipe sheet teaches.

#include <cstddef>
#include <cstdint>

#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Services/Item/IsTextEncodeTooltip.h"
#include "Vara/Ui/Services/SkinDefPool/SkinDefPool.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

constexpr size_t RECORD = 32;

void CheckBody(TextCoded coded) {
    if (coded.IsEmpty() || !TextValidateCoded(coded.words))
        __builtin_trap();
}
void CheckLine(TextCoded coded) {
    if (!coded.IsEmpty() && !TextValidateCoded(coded.words))
        __builtin_trap();
}

struct CCharacter final : Ui::IIsItemCharacter {
    uint32_t level = 1, usability = 0, masks[2] = {}, offHand = 0;
    bool skin = false, unlock = false;
    uint32_t GetLevel() const override { return level; }
    uint32_t GetProfession() const override { return level % 10; }
    uint32_t GetUsability(const ItemConstDef&, const ItemConstDef*) const override { return usability; }
    uint32_t GetWeaponMask(unsigned hand) const override { return masks[hand & 1]; }
    bool HasSkin(const void*) const override { return skin; }
    bool FindWeaponUnlock(uint32_t, TextCoded* name, uint32_t* value) const override {
        if (!unlock)
            return false;
        *name = TextEncodeStr(7100);
        *value = level;
        return true;
    }
    uint32_t GetOffHandLevelRestriction() const override { return offHand; }
};

struct CWardrobe final : Ui::ISkinPoolWardrobe {
    uint32_t bits = 0;
    bool IsSkinUnlocked(uint32_t id) const override { return (bits >> (id & 31)) & 1; }
    bool IsOutfitUnlocked(uint32_t id) const override { return (bits >> (id & 31)) & 1; }
    bool HasMiniatureCollection() const override { return bits & 1; }
    bool OwnsMiniature(uint32_t id) const override { return (bits >> (id & 31)) & 1; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // A helm against a worn one, a weapon of the newest kind, a recipe unlock.
        seeds.Add(FuzzBytes{0, 4, 0, 0, 0, 3, 0, 0, 0, 0, 80, 0x14, 0, 120, 0, 20, 0x10, 0x02,
                            0xFF, 0xFF, 3, 6, 0x3F, 0, 75, 0xFF, 0, 1, 60, 0, 0x01, 0});
        seeds.Add(FuzzBytes{18, 1, 0, 0, 0, 0, 24, 0, 0, 0, 10, 0, 0, 0, 0, 5, 0, 0,
                            0, 0, 7, 6, 0x08, 2, 0xFF, 0, 0xFF, 3, 61, 0, 0x03, 0,   //
                            3, 1, 0, 0, 0, 0, 0, 0, 10, 2, 5, 0, 0, 0, 0, 9, 0, 0,
                            0, 0, 0, 0, 0x3A, 5, 0, 0, 0, 1, 0, 0, 0, 0});
    });
    UiFuzzStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int record = 0;
    CWardrobe wardrobe;
    Ui::CSkinDefPool pool(&wardrobe);
    for (size_t at = 0; at + RECORD <= size; at += RECORD) {
        const uint8_t* r = data + at;
        ItemConstDef def;
        def.itemType = r[0];
        def.rarity = r[1];
        def.flags = r[2] | r[3] << 8;
        def.armorType = r[4];
        def.weightClass = r[5];
        def.weaponType = r[6];
        def.trinketType = r[7];
        def.kindSubType = r[7];
        def.consumableType = r[8];
        def.unlockType = r[9];
        def.unlocked = (r[22] & 0x10) ? &record : nullptr;
        def.requiredLevel = r[10];
        def.restrictionMask = r[11] | r[12] << 8;
        def.fixedDefense = r[13] | r[14] << 8;
        ItemConstDef compared = def;
        compared.fixedDefense = r[14];
        compared.rarity = r[1] ^ 1;
        CCharacter hero;
        hero.level = r[15] ? r[15] : 1;
        hero.usability = r[16] | r[17] << 8;
        hero.masks[0] = uint32_t{r[18]} << (r[20] & 7);
        hero.masks[1] = uint32_t{r[19]} << (r[21] & 7);
        hero.skin = r[22] & 0x20;
        hero.unlock = r[22] & 0x40;
        hero.offHand = r[22] & 0x80 ? r[15] : 0;
        ItemConstDef skin = def;
        skin.flags = r[30];

        TextCoded members[4] = {TextEncodeStr(801), TextEncodeStr(802), TextEncodeStr(803), TextEncodeStr(804)};
        const bool held[4] = {(r[20] & 1) != 0, (r[20] & 2) != 0, (r[20] & 4) != 0, (r[20] & 8) != 0};
        const Ui::IsItemSet set{TextEncodeStr(800), r[20], static_cast<uint32_t>(r[21] % 5), members, held};

        Ui::IsTooltipInputs in;
        in.character = (r[22] & 0x08) ? &hero : nullptr;
        in.performStatComparison = r[22] & 0x01;
        in.compareTo = (r[22] & 0x01) ? &compared : nullptr;
        in.showUnlockState = r[22] & 0x02;
        in.unlockKnown = r[22] & 0x04;
        in.unlockPresent = !(r[23] & 0x80);
        in.unlockCounts[0] = r[23] & 3;
        in.unlockCounts[1] = r[23] >> 2 & 3;
        in.sets = &set;
        in.setCount = r[23] & 0x40 ? 1 : 0;
        in.damageKind = r[23] & 7;
        if (r[23] & 0x20)
            in.description = TextEncodeStr(900);
        if (r[24] & 0x80)
            in.bonusDescription = TextEncodeStr(904);
        if (r[25] & 0x80)
            in.traitText = TextEncodeStr(7200);
        in.traitKnown = r[26] & 0x80;
        in.traitRelearnRefused = r[27] & 0x80;
        CheckBody(Ui::IsTextEncodeItemDefDescription(def, (r[22] & 0x20) ? &skin : nullptr,
                                                     (r[22] & 0x20) ? &record : nullptr, in));
        CheckLine(Ui::IsTextEncodeItemHeader(def, r[22] & 0x80, in.character));
        CheckLine(Ui::IsTextEncodeRequirements(def, &skin, in));
        CheckLine(Ui::IsTextEncodeWeaponProficiency(def, &hero));
        CheckLine(Ui::IsTextEncodeStatLine(r[24], r[25], r[22] & 1, r[26]));
        CheckLine(Ui::IsTextEncodePercentStat(r[24], static_cast<float>(r[25]) / 3.0f));
        CheckLine(Ui::IsTextEncodeRangeCompare({r[24], r[25]}, {r[26], r[27]}));
        CheckLine(Ui::IsTextEncodeUpgradeSetProgress(set));
        CheckLine(Ui::IsTextEncodeMinipetEffect(r[27], TextEncodeStr(700), r[28] | r[29] << 8, r[1]));
        int32_t ratings[9], own[9];
        for (int d = 0; d < 9; ++d) {
            ratings[d] = (r[24 + d % 3] >> (d / 3)) & 1 ? r[24 + d % 3] : -1;
            own[d] = (r[26] >> d) & 1 ? r[25] : -1;
        }
        CheckLine(Ui::IsTextEncodeDisciplineList(ratings, own));
        // Three recipes a sheet teaches, of the bytes' disciplines and ratings.
        Ui::MaterialRecipe taught[3];
        const Ui::MaterialRecipe* list[3];
        for (int i = 0; i < 3; ++i) {
            taught[i].disciplines = (r[24 + i] | r[27 + i] << 8) & 0x5FF;
            taught[i].requiredRating = (r[28 + i] & 0x80) ? 0xFFFFFFFFu - r[25 + i] : r[25 + i];
            list[i] = (r[29] >> i) & 1 ? nullptr : &taught[i];
        }
        CheckLine(Ui::IsTextEncodeUnlockDisciplines(list, r[30] % 4, own));

        // The same definition as a skin and an outfit of the wardrobe.
        wardrobe.bits = r[31] | r[30] << 8;
        Ui::SkinPoolSkin poolSkin;
        poolSkin.id = static_cast<uint32_t>(at / RECORD);
        poolSkin.def = def;
        poolSkin.def.flags = r[30];
        pool.SetFilterLocked(r[31] & 0x40);
        pool.SetFilterUnlocked(!(r[31] & 0x40) && (r[31] & 0x80));
        pool.AddSkin(poolSkin);
        pool.AddOutfit(Ui::SkinPoolOutfit{poolSkin.id, r[30], nullptr});
        TextFrameEnd();
    }
    std::vector<const Ui::SkinGroup*> groups;
    pool.GetArmorGroups(&groups);
    if (groups.size() != Ui::SKIN_POOL_ARMOR_GROUPS + 1)
        __builtin_trap();
    for (const Ui::SkinGroup* group : groups)
        if (group && (group->unlocked > group->skins.size() || (!group->skins.empty() && group->name.IsEmpty())))
            __builtin_trap();
    const Ui::SkinPoolMiniature miniatures[] = {{1, 0x01, 5, u"b"}, {2, 0x03, 5, u"a"}, {3, 0x01, 9, u"c"}};
    pool.BuildMiniatures(miniatures, 3);
    return 0;
}
