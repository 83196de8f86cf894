// vl2-datagen and the content server: what the character-creation preview
// dresses and tints a new character in.
//
//   skin tones   "Vl2.Common.Color.Skin Tone N" (N 1-6): light to dark, small shifts of the
//                skin, in the dye set "Vl2.Common.Color.Dye Set Starter" (6 restricted)
//   starter set  "Vl2.Common.Configuration.Level 0 <Race> <Profession> Starter <Slot>": a chest,
//                legs and feet armour item (data ids 907 to 909) whose skins (skin records
//                "Vl2.Common.Starter.Skin.<Slot>", data ids 1907 to 1909) name the composite
//                parts "starterchest", "starterlegs", "starterfeet"
//   armour dyes  "Vl2.Common.Color.Dye Crimson", "... Moss", "... Cobalt", "... Ochre" (data ids
//                31 to 34): the colours an armour item's dye channels name, all four in the
//                dye set "Vl2.Common.Color.Dye Palette" (the creation's dye palette, by guid)
//   outfit       "Vl2.Common.Outfit.Wayfarer" (data id 1, type 36): three armour skins
//                ("Vl2.Common.Outfit.Skin.<Slot>", data ids 1910 to 1912) on the parts "chesta",
//                "starterlegs" and "starterfeet"
//   underlayers  "Vl2.Common.Color.Underlayer N" (N 1-4): the default underlayers' four
//                colours, by the item constants' guids

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Services/Token/Token.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharEquipRules.h"
#include "Vara/Composite/Data/CpsColor.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Item/ItemConst.h"
#include "tools/DataGen/DataGen.h"
#include "tools/DataGen/DataGenStarter.h"

namespace {

using namespace Content;

// Skins, found by data id (the content's skin definitions), and outfits.
constexpr uint32_t CONTENT_TYPE_SKIN = 49;
constexpr uint32_t CONTENT_TYPE_OUTFIT = 36;

constexpr const char16_t* STARTER_RACES[CHAR_RACES] = {u"Pellik", u"Grovak", u"Marren", u"Vessk", u"Thornel"};

// The armour every new character starts in: its type, equipment slot and
// the composite part its skin shows.
struct StarterPiece {
    uint32_t armorType;
    uint32_t equipSlot;
    const char* part;
    uint32_t dataId;
    uint32_t skinId;
};
constexpr StarterPiece STARTER_PIECES[] = {
    {0, DATAGEN_STARTER_CHEST_SLOT, "starterchest", DATAGEN_STARTER_CHEST_ITEM, DATAGEN_STARTER_CHEST_SKIN},
    {1, 6, "starterlegs", DATAGEN_STARTER_LEGS_ITEM, DATAGEN_STARTER_LEGS_SKIN},
    {5, 3, "starterfeet", DATAGEN_STARTER_FEET_ITEM, DATAGEN_STARTER_FEET_SKIN}};

// An armour skin found by its data id, asking for a preview, with its
// part's token; its record's offset.
uint32_t AddArmorSkin(CContentPackBuilder* pack, const char16_t* prefix, const StarterPiece& piece, uint32_t skinId,
                      const char* part) {
    using namespace ContentSchema;
    char16_t name[96];
    StrPrintf(name, 96, u"%s.%s", prefix, ConstCharEquipSlotName(piece.equipSlot));
    const uint32_t skin = pack->RecordOffset(
        pack->AddStandardRecord(CONTENT_TYPE_SKIN, 0, nullptr, 0, skinId, name, nullptr, SKIN_PREVIEW_RECORD_BYTES));
    const uint32_t skinData = pack->AddBytes(ARMOR_DATA_PREVIEW + 4);
    pack->SetU32(skinData + ARMOR_DATA_TYPE, piece.armorType);
    pack->SetU32(skinData + ARMOR_DATA_PREVIEW, 1);
    pack->SetU32(skin + SKIN_TYPE, 0);
    pack->SetLocalSlot(skin + SKIN_TYPE_DATA, skinData);
    const uint64_t token = Token64(part).Bits();
    pack->SetU32(skin + SKIN_COMPOSITE_TOKEN, static_cast<uint32_t>(token));
    pack->SetU32(skin + SKIN_COMPOSITE_TOKEN + 4, static_cast<uint32_t>(token >> 32));
    return skin;
}

void AddStarterSet(CContentPackBuilder* pack) {
    using namespace ContentSchema;
    for (const StarterPiece& piece : STARTER_PIECES) {
        const uint32_t skin = AddArmorSkin(pack, u"Vl2.Common.Starter.Skin", piece, piece.skinId, piece.part);
        char16_t name[96];

        StrPrintf(name, 96, u"Vl2.Common.Starter.%s", ConstCharEquipSlotName(piece.equipSlot));
        const uint32_t item = pack->RecordOffset(
            pack->AddStandardRecord(CONTENT_TYPE_ITEM, 0, nullptr, 0, piece.dataId, name, nullptr, ITEM_RECORD_BYTES));
        const uint32_t itemData = pack->AddBytes(ARMOR_DATA_PREVIEW + 4);
        pack->SetLocalSlot(itemData + ITEM_DATA_SKIN, skin);
        pack->SetU32(itemData + ARMOR_DATA_TYPE, piece.armorType);
        pack->SetU32(itemData + ARMOR_DATA_PREVIEW, 1);
        pack->SetU32(item + ITEM_TYPE, 0);
        pack->SetLocalSlot(item + ITEM_TYPE_DATA, itemData);

        for (uint32_t race = 0; race < CHAR_RACES; ++race) {
            for (uint32_t profession = 1; profession <= 9; ++profession) {
                StrPrintf(name, 96, u"Vl2.Common.Configuration.Level 0 %s %s Starter %s", STARTER_RACES[race],
                          ConstCharProfessionName(profession), ConstCharEquipSlotName(piece.equipSlot));
                const uint32_t config = pack->RecordOffset(pack->AddStandardRecord(
                    CONTENT_TYPE_CONFIGURATION, 0, nullptr, 0, 0, name, nullptr, CONFIG_RECORD_BYTES));
                pack->SetU32(config + CONFIG_RECORD_VALUE, CONTENT_TYPE_ITEM);
                pack->SetLocalSlot(config + CONFIG_RECORD_VALUE + VALUE_CELL_PAYLOAD, item);
            }
        }
    }
}

// The wardrobe's outfit: the starter set's pieces again (its chest on the
// plain chest armour), coloured by the outfit's dyes.
void AddOutfit(CContentPackBuilder* pack) {
    using namespace ContentSchema;
    constexpr uint32_t SKINS[] = {DATAGEN_OUTFIT_CHEST_SKIN, DATAGEN_OUTFIT_LEGS_SKIN, DATAGEN_OUTFIT_FEET_SKIN};
    constexpr const char* PARTS[] = {"chesta", "starterlegs", "starterfeet"};
    const uint32_t count = sizeof SKINS / sizeof SKINS[0];
    const uint32_t list = pack->AddBytes(count * 4);
    for (uint32_t i = 0; i < count; ++i)
        pack->SetLocalSlot(list + i * 4, AddArmorSkin(pack, u"Vl2.Common.Outfit.Skin", STARTER_PIECES[i], SKINS[i], PARTS[i]));
    const uint32_t outfit = pack->RecordOffset(pack->AddStandardRecord(
        CONTENT_TYPE_OUTFIT, 0, nullptr, 0, DATAGEN_OUTFIT_WAYFARER, u"Vl2.Common.Outfit.Wayfarer", nullptr,
        OUTFIT_SKIN_COUNT + 4));
    pack->SetLocalSlot(outfit + OUTFIT_SKINS, list);
    pack->SetU32(outfit + OUTFIT_SKIN_COUNT, count);
}

// The dyes armour is coloured in, found by their data ids: one material's
// shift each (brightness, contrast, hue in degrees, saturation and
// lightness as bytes; 128 keeps), and the colour a swatch shows.
void AddArmorDyes(CContentPackBuilder* pack) {
    struct Dye {
        const char16_t* name;
        uint32_t dataId;
        uint8_t shift[5];
        uint8_t shown[3];
    };
    constexpr Dye DYES[] = {{u"Vl2.Common.Color.Dye Crimson", DATAGEN_DYE_CRIMSON, {112, 136, 0, 230, 112}, {150, 30, 30}},
                            {u"Vl2.Common.Color.Dye Moss", DATAGEN_DYE_MOSS, {104, 128, 100, 170, 110}, {70, 110, 40}},
                            {u"Vl2.Common.Color.Dye Cobalt", DATAGEN_DYE_COBALT, {100, 136, 220, 220, 110}, {30, 60, 150}},
                            {u"Vl2.Common.Color.Dye Ochre", DATAGEN_DYE_OCHRE, {128, 128, 40, 200, 128}, {190, 140, 40}}};
    uint32_t offsets[4];
    unsigned count = 0;
    // Material 0: the same shift for whichever material a channel's mode
    // names, so that an outfit's dye shows on every dyeable channel.
    for (const Dye& dye : DYES)
        offsets[count++] = pack->RecordOffset(pack->AddDyeColor(0, nullptr, dye.name, dye.shown, dye.shift, 0, dye.dataId));
    // The underlayers' default colours, by guid: an unbleached linen on the
    // first channel, the others as they are.
    constexpr uint8_t UNDERLAYER_SHIFTS[4][5] = {
        {150, 120, 30, 60, 150}, {128, 128, 0, 128, 128}, {128, 128, 0, 128, 128}, {128, 128, 0, 128, 128}};
    constexpr uint8_t UNDERLAYER_SHOWN[4][3] = {{214, 204, 184}, {180, 170, 150}, {180, 170, 150}, {180, 170, 150}};
    for (uint32_t slot = 0; slot < ConstItem::COLOR_SLOTS; ++slot) {
        Guid underlayer;
        GuidFromStr(ConstItem::UNDERLAYER_COLOR_GUIDS[slot], &underlayer);
        char16_t name[64];
        StrPrintf(name, 64, u"Vl2.Common.Color.Underlayer %u", slot + 1);
        // Material 0: the same shift for every material a channel names.
        pack->AddDyeColor(0, &underlayer, name, UNDERLAYER_SHOWN[slot], UNDERLAYER_SHIFTS[slot], 0);
    }
    // The creation's dye palette offers them all.
    pack->SetStandardTypeInfo(CONTENT_TYPE_DYE_SET);
    Guid guid;
    GuidFromStr(DATAGEN_DYE_PALETTE_GUID, &guid);
    pack->AddDyeSet(0, u"Vl2.Common.Color.Dye Palette", pack->AddColorEntries(offsets, nullptr, count), count, &guid);
}

}  // namespace

void DataGenFillSkinTones(CContentPackBuilder* pack) {
    pack->SetStandardTypeInfo(CONTENT_TYPE_DYE_SET);
    pack->SetStandardTypeInfo(CONTENT_TYPE_DYE_COLOR);
    // The models' own dye set colours their skin: tones of it, where the
    // swatches' turns of hue would make it green or blue.
    constexpr unsigned TONES = 6;
    // Brightness, contrast, hue (degrees), saturation and lightness, as the
    // swatches' bytes.
    constexpr uint8_t TONE_SHIFTS[TONES][5] = {{128, 128, 0, 128, 128}, {118, 128, 3, 136, 128},
                                               {104, 128, 5, 146, 128}, {92, 128, 6, 150, 120},
                                               {136, 128, 0, 112, 128}, {84, 128, 8, 156, 112}};
    constexpr uint8_t SKIN[3] = {0xE2, 0xB2, 0x92};  // the composite sources' skin (DataGenComposite.cpp)
    uint32_t tones[TONES];
    for (unsigned i = 0; i < TONES; ++i) {
        const uint8_t* b = TONE_SHIFTS[i];
        const CompositeColor shift = {(b[0] - 128.0f) / 128.0f, b[1] / 128.0f, b[2] * 3.1415927f / 180.0f,
                                      b[3] / 128.0f, b[4] / 128.0f};
        uint8_t shown[3];
        CompositeColorTransform(shown, SKIN, shift);
        char16_t name[48];
        StrPrintf(name, 48, u"Vl2.Common.Color.Skin Tone %u", i + 1);
        tones[i] = pack->RecordOffset(pack->AddDyeColor(0, nullptr, name, shown, TONE_SHIFTS[i], 1));
    }
    const uint32_t restricted[6] = {0, 0, 0, 0, 0, 1};
    pack->AddDyeSet(0, u"Vl2.Common.Color.Dye Set Starter", pack->AddColorEntries(tones, restricted, TONES), TONES);
}

void DataGenFillStarterSet(CContentPackBuilder* pack) {
    pack->SetStandardTypeInfo(CONTENT_TYPE_ITEM);
    pack->SetStandardTypeInfo(CONTENT_TYPE_SKIN);
    pack->SetStandardTypeInfo(CONTENT_TYPE_CONFIGURATION);
    pack->SetStandardTypeInfo(CONTENT_TYPE_DYE_COLOR);
    pack->SetStandardTypeInfo(CONTENT_TYPE_OUTFIT);
    AddStarterSet(pack);
    AddOutfit(pack);
    AddArmorDyes(pack);
}
