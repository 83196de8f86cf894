// The game content's items (ContentSet.h): the trophy the game server
// gives the player and its recipe, the megaphone, and a chest that opens
// in a window with its key.

#include <cstring>
#include <utility>

#include "Services/File3/FileId.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "tools/ContentServer/ContentSet.h"

namespace {
// The items the Coast's reward track hands out, as this build placed them.
uint32_t s_peltRecord = 0, s_megaphoneRecord = 0, s_keyRecord = 0;
}  // namespace

uint32_t ContentSetPeltRecord() { return s_peltRecord; }

void ContentSetIconSlot(CContentPackBuilder* pack, uint32_t slot, uint32_t fileId) {
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(fileId, 0, name);
    pack->SetTextSlot(slot, name);
}

// The trophy the game server gives the player: a stackable item of its own
// (item type 16) with its name and vendor value, and a recipe of discipline 2 (from rating 25) that takes
// two of them, so the trophy is a crafting material; the megaphone, the
// name-change contract, the appearance kit and the random-appearance ticket.
void ContentSetFillItems(CContentPackBuilder* pack, uint32_t global) {
    using namespace ContentSchema;
    constexpr uint32_t ITEM_TYPE_TROPHY = 16;
    constexpr uint32_t CONTENT_TYPE_RECIPE = 11;
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_ITEM);
    const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_ITEM, global, nullptr, 0,
                                                                      CONTENT_SET_ITEM_PELT, u"Items.Wolf Pelt",
                                                                      nullptr, ITEM_RECORD_BYTES));
    s_peltRecord = record;
    pack->SetU32(record + ITEM_TYPE, ITEM_TYPE_TROPHY);
    pack->SetU32(record + ITEM_RARITY, 1);
    // Its name from the language pack (the record's own name is the
    // content's path), and its fixed vendor value.
    pack->SetU32(record + ITEM_NAME_TEXT, CONTENT_SET_TEXT_ITEM_PELT);
    pack->SetU32(record + ITEM_VALUE_SCALING, 0);
    pack->SetU32(record + ITEM_FIXED_VALUE, CONTENT_SET_PELT_VALUE);
    ContentSetIconSlot(pack, record + ITEM_ICON_FILE, CONTENT_SET_ICON_PELT);
    pack->SetStandardTypeInfo(CONTENT_TYPE_RECIPE);
    const uint32_t recipe = pack->RecordOffset(pack->AddStandardRecord(CONTENT_TYPE_RECIPE, global, nullptr, 0,
                                                                      CONTENT_SET_RECIPE_PELT, u"Recipes.Pelt",
                                                                      nullptr, RECIPE_RECORD_BYTES));
    pack->SetU32(recipe + RECIPE_DISCIPLINES, 1u << 2);
    pack->SetU32(recipe + RECIPE_RATING, 25);
    const uint32_t ingredient = pack->AddBytes(RECIPE_INGREDIENT_BYTES);
    pack->SetLocalSlot(ingredient + RECIPE_INGREDIENT_ITEM, record);
    pack->SetU32(ingredient + RECIPE_INGREDIENT_AMOUNT, 2);
    pack->SetLocalSlot(recipe + RECIPE_INGREDIENTS, ingredient);
    pack->SetU32(recipe + RECIPE_INGREDIENT_COUNT, 1);
    // The harvesting sickle: a gathering tool (item type 6).
    const uint32_t sickle = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_ITEM, global, nullptr, 0,
                                                                      CONTENT_SET_ITEM_SICKLE, u"Items.Sickle",
                                                                      nullptr, ITEM_RECORD_BYTES));
    pack->SetU32(sickle + ITEM_TYPE, 6);
    pack->SetU32(sickle + ITEM_RARITY, 1);
    // The sword and the spear: weapons (item type 18) of no skills of their own.
    for (const auto& [id, name] : {std::pair{CONTENT_SET_ITEM_SWORD, u"Items.Sword"},
                                   std::pair{CONTENT_SET_ITEM_SPEAR, u"Items.Spear"}}) {
        const uint32_t weapon = pack->RecordOffset(
            pack->AddStandardRecord(Content::CONTENT_TYPE_ITEM, global, nullptr, 0, id, name, nullptr, ITEM_RECORD_BYTES));
        pack->SetU32(weapon + ITEM_TYPE, 18);
        pack->SetU32(weapon + ITEM_RARITY, 1);
    }
    // The megaphone: a consumable (item type 3) of consumable type 7.
    const uint32_t megaphone = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_ITEM, global, nullptr, 0,
                                                                         CONTENT_SET_ITEM_MEGAPHONE, u"Items.Megaphone",
                                                                         nullptr, ITEM_RECORD_BYTES));
    s_megaphoneRecord = megaphone;
    pack->SetU32(megaphone + ITEM_TYPE, 3);
    pack->SetU32(megaphone + ITEM_RARITY, 1);
    pack->SetU32(megaphone + ITEM_NAME_TEXT, CONTENT_SET_TEXT_ITEM_MEGAPHONE);
    ContentSetIconSlot(pack, megaphone + ITEM_ICON_FILE, CONTENT_SET_ICON_FLARE);
    const uint32_t consumable = pack->AddBytes(CONSUMABLE_DATA_BYTES);
    pack->SetU32(consumable + CONSUMABLE_DATA_KIND, 7);
    pack->SetLocalSlot(megaphone + ITEM_TYPE_DATA, consumable);
    // The chest's key (a trophy) and the chest: a container of type 2 (it
    // opens in a window) holding the pelt and the megaphone.
    const uint32_t key = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_ITEM, global, nullptr, 0,
                                                                   CONTENT_SET_ITEM_CHEST_KEY, u"Items.Chest Key",
                                                                   nullptr, ITEM_RECORD_BYTES));
    s_keyRecord = key;
    pack->SetU32(key + ITEM_TYPE, ITEM_TYPE_TROPHY);
    pack->SetU32(key + ITEM_RARITY, 1);
    pack->SetU32(key + ITEM_NAME_TEXT, CONTENT_SET_TEXT_ITEM_CHEST_KEY);
    ContentSetIconSlot(pack, key + ITEM_ICON_FILE, CONTENT_SET_ICON_BOLT);
    const uint32_t chest = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_ITEM, global, nullptr, 0,
                                                                     CONTENT_SET_ITEM_CHEST, u"Items.Traveller's Chest",
                                                                     nullptr, ITEM_RECORD_BYTES));
    constexpr uint32_t ITEM_TYPE_CONTAINER = 4, CONTAINER_TYPE_WINDOW = 2;
    pack->SetU32(chest + ITEM_TYPE, ITEM_TYPE_CONTAINER);
    pack->SetU32(chest + ITEM_RARITY, 3);
    pack->SetU32(chest + ITEM_NAME_TEXT, CONTENT_SET_TEXT_ITEM_CHEST);
    ContentSetIconSlot(pack, chest + ITEM_ICON_FILE, CONTENT_SET_ICON_MEND);
    const uint32_t container = pack->AddBytes(CONTAINER_DATA_BYTES);
    const uint32_t contents = pack->AddBytes(8);
    pack->SetLocalSlot(contents, record);
    pack->SetLocalSlot(contents + 4, megaphone);
    pack->SetLocalSlot(container + CONTAINER_DATA_CONTENTS, contents);
    pack->SetU32(container + CONTAINER_DATA_COUNT, 2);
    pack->SetU32(container + CONTAINER_DATA_TYPE, CONTAINER_TYPE_WINDOW);
    const uint32_t window = pack->AddBytes(CONTAINER_UI_BYTES);
    pack->SetLocalSlot(window + CONTAINER_UI_KEY, key);
    pack->SetU32(window + CONTAINER_UI_KEY_COUNT, 1);
    pack->SetU32(window + CONTAINER_UI_BASE_IMAGE, CONTENT_SET_CHEST_BASE_IMAGE);
    pack->SetU32(window + CONTAINER_UI_LID_IMAGE, CONTENT_SET_CHEST_LID_IMAGE);
    pack->SetLocalSlot(container + CONTAINER_DATA_UI, window);
    pack->SetLocalSlot(chest + ITEM_TYPE_DATA, container);
    // The name-change contract: a consumable of kind 0 whose
    // appearance-change record names the name change.
    const uint32_t contract = pack->RecordOffset(pack->AddStandardRecord(
        Content::CONTENT_TYPE_ITEM, global, nullptr, 0, CONTENT_SET_ITEM_NAME_CHANGE, u"Items.Name-Change Contract",
        nullptr, ITEM_RECORD_BYTES));
    pack->SetU32(contract + ITEM_TYPE, 3);
    pack->SetU32(contract + ITEM_RARITY, 1);
    pack->SetU32(contract + ITEM_NAME_TEXT, CONTENT_SET_TEXT_ITEM_NAME_CHANGE);
    ContentSetIconSlot(pack, contract + ITEM_ICON_FILE, CONTENT_SET_ICON_FLARE);
    const uint32_t contractData = pack->AddBytes(CONSUMABLE_DATA_BYTES);
    const uint32_t change = pack->AddBytes(APPEARANCE_CHANGE_BYTES);
    pack->SetU32(change + APPEARANCE_CHANGE_MODE, CONTENT_SET_NAME_CHANGE_MODE);
    pack->SetLocalSlot(contractData + CONSUMABLE_DATA_APPEARANCE_CHANGE, change);
    pack->SetLocalSlot(contract + ITEM_TYPE_DATA, contractData);
    // The appearance kit and the random-appearance ticket: consumables
    // like the contract, of their own modes.
    const struct {
        uint32_t id, text, mode;
        const char16_t* name;
    } kits[] = {{CONTENT_SET_ITEM_APPEARANCE_KIT, CONTENT_SET_TEXT_ITEM_APPEARANCE_KIT, CONTENT_SET_APPEARANCE_KIT_MODE,
                 u"Items.Appearance Kit"},
                {CONTENT_SET_ITEM_RANDOM_APPEARANCE, CONTENT_SET_TEXT_ITEM_RANDOM_APPEARANCE,
                 CONTENT_SET_RANDOM_APPEARANCE_MODE, u"Items.Random Appearance Ticket"}};
    for (const auto& kit : kits) {
        const uint32_t item = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_ITEM, global, nullptr, 0,
                                                                         kit.id, kit.name, nullptr, ITEM_RECORD_BYTES));
        pack->SetU32(item + ITEM_TYPE, 3);
        pack->SetU32(item + ITEM_RARITY, 1);
        pack->SetU32(item + ITEM_NAME_TEXT, kit.text);
        ContentSetIconSlot(pack, item + ITEM_ICON_FILE, CONTENT_SET_ICON_FLARE);
        const uint32_t data = pack->AddBytes(CONSUMABLE_DATA_BYTES);
        const uint32_t record = pack->AddBytes(APPEARANCE_CHANGE_BYTES);
        pack->SetU32(record + APPEARANCE_CHANGE_MODE, kit.mode);
        pack->SetLocalSlot(data + CONSUMABLE_DATA_APPEARANCE_CHANGE, record);
        pack->SetLocalSlot(item + ITEM_TYPE_DATA, data);
    }
    // The mode's orbs: a trophy under the Guid the HUD's counter names.
    Guid orbGuid = {};
    std::memcpy(&orbGuid, CONTENT_SET_ORB_GUID_WORDS, sizeof orbGuid);
    const uint32_t orb = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_ITEM, global, &orbGuid, 0,
                                                                    CONTENT_SET_ITEM_ORB, u"Items.Orb", nullptr,
                                                                    ITEM_RECORD_BYTES));
    pack->SetU32(orb + ITEM_TYPE, ITEM_TYPE_TROPHY);
    pack->SetU32(orb + ITEM_RARITY, 1);
    pack->SetU32(orb + ITEM_NAME_TEXT, CONTENT_SET_TEXT_ITEM_ORB);
    ContentSetIconSlot(pack, orb + ITEM_ICON_FILE, CONTENT_SET_ICON_BOLT);
}

uint32_t ContentSetFillRewardTrack(CContentPackBuilder* pack, uint32_t global) {
    namespace RTS = CharRewardTrackSchema;
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_REWARD_TRACK);
    const uint32_t track = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_REWARD_TRACK, global, nullptr,
                                                                     0, CONTENT_SET_REWARD_TRACK_COAST,
                                                                     u"RewardTracks.Coast", nullptr, RTS::RECORD_BYTES));
    // Four tiers of 10 points: the pelt, the megaphone, the pelt again and
    // the chest key.
    const uint32_t items[] = {s_peltRecord, s_megaphoneRecord, s_peltRecord, s_keyRecord};
    constexpr uint32_t TIERS = sizeof items / sizeof items[0];
    const uint32_t tiers = pack->AddBytes(TIERS * RTS::TIER_BYTES);
    for (uint32_t i = 0; i < TIERS; ++i) {
        pack->SetU32(tiers + i * RTS::TIER_BYTES + RTS::TIER_THRESHOLD, 10 * (i + 1));
        if (items[i])
            pack->SetLocalSlot(tiers + i * RTS::TIER_BYTES + RTS::TIER_ITEM, items[i]);
    }
    pack->SetLocalSlot(track + RTS::TIERS, tiers);
    pack->SetU32(track + RTS::TIER_COUNT, TIERS);
    return track;
}
