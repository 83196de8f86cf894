// Item names and type names over definitions made from arbitrary bytes (the
// fields content and the server fill: type, rarity, flags, slot, weight,
// weapon and trinket kinds, counts): every result is a valid coded string
// and none is empty.
//
// Input: records of 16 bytes: type, rarity, definition flags (two bytes),
// armour slot, weight class, weapon type, trinket kind, consumable kind,
// name flags, count (two bytes), the skin's rarity and flags, profession,
// and a byte choosing an override.

#include <cstddef>
#include <cstdint>

#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

constexpr size_t RECORD = 16;

void Check(TextCoded coded) {
    if (coded.IsEmpty() || !TextValidateCoded(coded.words))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzBytes{0, 4, 0x10, 0, 2, 1, 0, 0, 0, 0, 25, 0, 6, 0x80, 3, 0,    //
                            18, 1, 0x12, 0, 0, 0, 25, 0, 0, 2, 250, 0, 0, 0, 9, 1,   //
                            15, 7, 0, 0, 0, 0, 0, 2, 6, 4, 2, 0, 0, 0, 0, 0});
        seeds.Add(FuzzBytes{99, 200, 0xFF, 0xFF, 9, 7, 30, 5, 10, 15, 0xFF, 0xFF, 9, 0xFF, 10, 2});
    });
    UiFuzzStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
        def.consumableType = r[8];
        ItemConstDef skin = def;
        skin.rarity = r[12];
        skin.flags = r[13];
        const uint32_t flags = r[9] & 0xF;
        const uint32_t count = r[10] | r[11] << 8;
        const TextCoded name = (r[15] & 1) ? TextEncodeStr(5000) : TextCoded();
        const TextCoded over = (r[15] & 2) ? TextEncodeStr(6000) : TextCoded();
        Check(Ui::IsTextEncodeItemName(def, (r[15] & 4) ? &skin : nullptr, name, count, over, flags));
        Check(Ui::IsTextEncodeItemTypeName(def));
        Check(Ui::IsTextEncodeRarityName(def.rarity));
        Check(Ui::IsTextEncodeWeaponTypeName(def.weaponType));
        Check(Ui::IsTextEncodeArmorWeightName(def.weightClass));
        Check(Ui::IsTextEncodeArmorSlotName(def.weightClass, def.armorType));
        const uint32_t bit = Ui::IsTextEncodeProfessionFlag(r[14]);
        if ((r[14] >= 1 && r[14] <= 9) != (bit != 0))
            __builtin_trap();
        TextFrameEnd();
    }
    return 0;
}
