// The game content's items (ContentSet.h): the trophy the game server
// gives the player and its recipe, the megaphone, and a chest that opens
// in a window with its key; the gull race's leaderboard and its rewards;
// the daily achievement category.

#include <bit>
#include <cstring>
#include <utility>

#include "Core/Basics/StrGuid.h"
#include "Services/File3/FileId.h"
#include "Vara/Char/CharAchievement.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliReward.h"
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

uint32_t ContentSetFloatBits(float value) { return std::bit_cast<uint32_t>(value); }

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
    // The sword and the spear: weapons (item type 18) of no skills of their
    // own, each with its icon (no default skin names one); the sword takes
    // two infusions of one kind.
    const struct {
        uint32_t id, text, icon;
        const char16_t* name;
    } weapons[] = {{CONTENT_SET_ITEM_SWORD, CONTENT_SET_TEXT_ITEM_SWORD, CONTENT_SET_ICON_SWORD, u"Items.Sword"},
                   {CONTENT_SET_ITEM_SPEAR, CONTENT_SET_TEXT_ITEM_SPEAR, CONTENT_SET_ICON_SPEAR, u"Items.Spear"}};
    for (const auto& [id, text, icon, name] : weapons) {
        const uint32_t weapon = pack->RecordOffset(
            pack->AddStandardRecord(Content::CONTENT_TYPE_ITEM, global, nullptr, 0, id, name, nullptr, ITEM_RECORD_BYTES));
        pack->SetU32(weapon + ITEM_TYPE, 18);
        pack->SetU32(weapon + ITEM_RARITY, 1);
        pack->SetU32(weapon + ITEM_NAME_TEXT, text);
        ContentSetIconSlot(pack, weapon + ITEM_ICON_FILE, icon);
        if (id != CONTENT_SET_ITEM_SWORD)
            continue;
        const uint32_t data = pack->AddBytes(WEAPON_DATA_EQUIPMENT + EQUIPMENT_BYTES);
        pack->SetU32(data + WEAPON_DATA_EQUIPMENT + EQUIPMENT_INFUSION_COUNT, 2);
        for (uint32_t slot = 0; slot < 2; ++slot)
            pack->SetU32(data + WEAPON_DATA_EQUIPMENT + EQUIPMENT_INFUSION_FLAGS + 4 * slot,
                         CONTENT_SET_SWORD_INFUSION_KIND);
        pack->SetLocalSlot(weapon + ITEM_TYPE_DATA, data);
    }
    // The infusion that fits the sword's slots (item type 17), and the
    // satchel: a bag (item type 2) that binds to the character on use.
    constexpr uint32_t ITEM_TYPE_BAG = 2, ITEM_TYPE_UPGRADE = 17, SOUL_BOUND_ON_USE = 0x20000;
    const uint32_t infusion = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_ITEM, global, nullptr, 0,
                                                                        CONTENT_SET_ITEM_INFUSION, u"Items.Vigour Infusion",
                                                                        nullptr, ITEM_RECORD_BYTES));
    pack->SetU32(infusion + ITEM_TYPE, ITEM_TYPE_UPGRADE);
    pack->SetU32(infusion + ITEM_RARITY, 2);
    pack->SetU32(infusion + ITEM_NAME_TEXT, CONTENT_SET_TEXT_ITEM_INFUSION);
    ContentSetIconSlot(pack, infusion + ITEM_ICON_FILE, CONTENT_SET_ICON_BOLT);
    const uint32_t upgrade = pack->AddBytes(UPGRADE_DATA_BYTES);
    pack->SetU32(upgrade + UPGRADE_DATA_INFUSION_MASK, CONTENT_SET_SWORD_INFUSION_KIND);
    pack->SetLocalSlot(infusion + ITEM_TYPE_DATA, upgrade);
    // The guild schematic the HUD page shows: the hall's workshop makes the
    // infusion in two and a half hours.
    const uint32_t schematic = pack->RecordOffset(pack->AddStandardRecord(CONTENT_TYPE_RECIPE, global, nullptr, 0,
                                                                         CONTENT_SET_RECIPE_SCHEMATIC,
                                                                         u"Recipes.Vigour Infusion Schematic", nullptr,
                                                                         RECIPE_RECORD_BYTES));
    pack->SetLocalSlot(schematic + RECIPE_OUTPUT, infusion);
    pack->SetU64(schematic + RECIPE_DURATION, CONTENT_SET_SCHEMATIC_DURATION_MS);
    const uint32_t satchel = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_ITEM, global, nullptr, 0,
                                                                       CONTENT_SET_ITEM_SATCHEL, u"Items.Satchel",
                                                                       nullptr, ITEM_RECORD_BYTES));
    pack->SetU32(satchel + ITEM_TYPE, ITEM_TYPE_BAG);
    pack->SetU32(satchel + ITEM_RARITY, 1);
    pack->SetU32(satchel + ITEM_FLAGS, SOUL_BOUND_ON_USE);
    pack->SetU32(satchel + ITEM_NAME_TEXT, CONTENT_SET_TEXT_ITEM_SATCHEL);
    ContentSetIconSlot(pack, satchel + ITEM_ICON_FILE, CONTENT_SET_ICON_MEND);
    const uint32_t bag = pack->AddBytes(BAG_DATA_BYTES);
    pack->SetU32(bag + BAG_DATA_SLOTS, 10);
    pack->SetLocalSlot(satchel + ITEM_TYPE_DATA, bag);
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

// The gull race's leaderboard: its definition (type 197, data id 2, its
// Guid ending in type 197 and id 2) with a description, two columns and two
// boards; the first board's first tier (rank 1) is the mastery reward (type
// 277: a pelt and a tenth of the level's coin reward, linking the mastery
// achievement "Gull Race Master"), its
// second (rank 10) and the second board's tier (top 50 %) a pelt itself.
void ContentSetFillAdventureLeaderboard(CContentPackBuilder* pack, uint32_t global) {
    using namespace ContentSchema;
    namespace RS = CharClient::CharRewardSchema;
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_ACHIEVEMENT);
    pack->SetStandardTypeInfo(CONTENT_TYPE_LEADERBOARD);
    const uint32_t master = pack->RecordOffset(pack->AddStandardRecord(
        Content::CONTENT_TYPE_ACHIEVEMENT, global, nullptr, 0, CONTENT_SET_ACHIEVEMENT_GULL_MASTER,
        u"Gull Race Master", nullptr, CharAchieveSchema::RECORD_BYTES));
    pack->SetU32(master + CharAchieveSchema::FLAGS, CharAchieveSchema::FLAG_MASTERY);
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_REWARD);
    const uint32_t reward = pack->RecordOffset(pack->AddStandardRecord(
        Content::CONTENT_TYPE_REWARD, global, nullptr, 0, CONTENT_SET_REWARD_GULL_MASTERY, u"Rewards.Gull Race Master",
        nullptr, RS::REWARD_DEF_LISTED_BYTES));
    const uint32_t items = pack->AddBytes(4), linked = pack->AddBytes(4);
    pack->SetLocalSlot(items, ContentSetPeltRecord());
    pack->SetLocalSlot(reward + RS::REWARD_DEF_ITEMS, items);
    pack->SetU32(reward + RS::REWARD_DEF_ITEM_COUNT, 1);
    pack->SetU32(reward + RS::REWARD_DEF_COIN_PERCENT, CONTENT_SET_GULL_MASTERY_COIN_PERCENT);
    pack->SetLocalSlot(linked, master);
    pack->SetLocalSlot(reward + RS::REWARD_DEF_LINKED, linked);
    pack->SetU32(reward + RS::REWARD_DEF_LINKED_COUNT, 1);

    Guid guid = {};
    reinterpret_cast<uint8_t*>(&guid)[11] = static_cast<uint8_t>(CONTENT_TYPE_LEADERBOARD);
    reinterpret_cast<uint8_t*>(&guid)[15] = static_cast<uint8_t>(CONTENT_SET_LEADERBOARD_GULL_RACE);
    const uint32_t def = pack->RecordOffset(pack->AddStandardRecord(CONTENT_TYPE_LEADERBOARD, global, &guid, 0,
                                                                    CONTENT_SET_LEADERBOARD_GULL_RACE,
                                                                    u"The Gull Race", nullptr, LEADERBOARD_DEF_BYTES));
    pack->SetU32(def + LEADERBOARD_DEF_DESCRIPTION, CONTENT_SET_TEXT_GULL_DESCRIPTION);
    const uint32_t components = pack->AddBytes(2 * LEADERBOARD_COMPONENT_BYTES);
    pack->SetU32(components + LEADERBOARD_COMPONENT_NAME, CONTENT_SET_TEXT_GULL_TIME);
    pack->SetU32(components + LEADERBOARD_COMPONENT_TYPE, 3);
    pack->SetU32(components + LEADERBOARD_COMPONENT_BYTES + LEADERBOARD_COMPONENT_NAME, CONTENT_SET_TEXT_GULL_LAPS);
    pack->SetLocalSlot(def + LEADERBOARD_DEF_COMPONENTS, components);
    pack->SetU32(def + LEADERBOARD_DEF_COMPONENT_COUNT, 2);
    const uint32_t boards = pack->AddBytes(2 * LEADERBOARD_ENTRY_BYTES);
    const uint32_t tiers = pack->AddBytes(3 * LEADERBOARD_TIER_BYTES);
    struct Tier {
        uint32_t board, kind, threshold, type, id;
    } const tierRows[] = {
        {0, 1, 1, Content::CONTENT_TYPE_REWARD, CONTENT_SET_REWARD_GULL_MASTERY},
        {0, 1, 10, 25, CONTENT_SET_ITEM_PELT},
        {1, 0, 0x42480000 /* 50.0f */, 25, CONTENT_SET_ITEM_PELT},
    };
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t tier = tiers + i * LEADERBOARD_TIER_BYTES;
        Guid tierId = guid;
        reinterpret_cast<uint8_t*>(&tierId)[0] = static_cast<uint8_t>(0x70 + i);
        pack->SetGuid(tier, tierId);
        pack->SetU32(tier + LEADERBOARD_TIER_KIND, tierRows[i].kind);
        pack->SetU32(tier + LEADERBOARD_TIER_THRESHOLD, tierRows[i].threshold);
        pack->SetU32(tier + LEADERBOARD_TIER_TOOLTIP, CONTENT_SET_TEXT_GULL_TIER);
        pack->SetU32(tier + LEADERBOARD_TIER_REWARD_TYPE, tierRows[i].type);
        pack->SetU32(tier + LEADERBOARD_TIER_REWARD_ID, tierRows[i].id);
    }
    for (uint32_t b = 0; b < 2; ++b) {
        const uint32_t board = boards + b * LEADERBOARD_ENTRY_BYTES;
        Guid boardId = guid;
        if (b)
            reinterpret_cast<uint8_t*>(&boardId)[0] = 0x60;
        pack->SetGuid(board, boardId);
        pack->SetU32(board + LEADERBOARD_ENTRY_NAME, b ? CONTENT_SET_TEXT_GULL_WEEK : CONTENT_SET_TEXT_GULL_FASTEST);
        pack->SetU32(board + LEADERBOARD_ENTRY_RANKING, b);
        pack->SetLocalSlot(board + LEADERBOARD_ENTRY_TIERS, tiers + (b ? 2 : 0) * LEADERBOARD_TIER_BYTES);
        pack->SetU32(board + LEADERBOARD_ENTRY_TIER_COUNT, b ? 1 : 2);
    }
    pack->SetLocalSlot(def + LEADERBOARD_DEF_ENTRIES, boards);
    pack->SetU32(def + LEADERBOARD_DEF_ENTRY_COUNT, 2);
}

// The daily achievement category (rotating, its GUID the one the dailies
// button and the daily achievements look for): one daily rotation of two
// sets, each a day of five achievements offered for every kind of play (0),
// the open world (1), PvP (2) or WvW (4), one of them featured, and a meta
// achievement made by three of them (the game peer reports one done).
// Their icon is the harbour card's art (tools/MapGen/MapGenUiArt.h).
constexpr uint32_t CONTENT_SET_DAILY_ICON = 197010;
void ContentSetFillDailyAchievements(CContentPackBuilder* pack, uint32_t global) {
    using namespace ContentSchema;
    namespace AS = CharAchieveSchema;
    namespace RS = CharAchievementSchema;
    namespace PS = CharProgressSchema;
    pack->SetStandardTypeInfo(AS::CONTENT_TYPE_CATEGORY);
    const auto progress = [&](uint32_t id, uint32_t target) {
        const uint32_t record = pack->RecordOffset(
            pack->AddStandardRecord(PS::CONTENT_TYPE_PROGRESS, global, nullptr, 0, id, nullptr, nullptr, PS::RECORD_BYTES));
        pack->SetU32(record + PS::DATA_TYPE, Content::PROGRESS_DATA_TYPE_COUNTER);
        pack->SetU32(record + PS::LIFETIMES, 1u << 8);
        const uint32_t bytes = pack->AddBytes(PS::TARGET_BYTES);
        pack->SetU32(bytes + PS::TARGET_VALUE, target);
        pack->SetLocalSlot(record + PS::TARGET, bytes);
        return record;
    };
    const auto achievement = [&](uint32_t id, const char16_t* name, uint32_t target, uint32_t points) {
        const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(
            Content::CONTENT_TYPE_ACHIEVEMENT, global, nullptr, 0, id, name, nullptr, AS::RECORD_BYTES));
        const uint32_t tiers = pack->AddBytes(AS::TIER_BYTES);
        pack->SetU32(tiers + AS::TIER_THRESHOLD, target);
        pack->SetU32(tiers + AS::TIER_COUNT_VALUE, 1);
        pack->SetU32(tiers + AS::TIER_POINTS, points);
        pack->SetLocalSlot(record + AS::TIERS, tiers);
        pack->SetU32(record + AS::TIER_COUNT, 1);
        pack->SetLocalSlot(record + AS::PROGRESS, progress(CONTENT_SET_PROGRESS_DAILY_FIRST + id - CONTENT_SET_ACHIEVEMENT_DAILY_FIRST, target));
        ContentSetIconSlot(pack, record + AS::ICON, CONTENT_SET_DAILY_ICON);
        return record;
    };
    struct Daily {
        const char16_t* name;
        uint32_t target, points, access;
    };
    constexpr Daily DAYS[2][CONTENT_SET_DAILY_ENTRIES] = {
        {{u"Daily Gatherer", 10, 10, 0},
         {u"Daily Wolf Hunter", 5, 10, 1},
         {u"Daily Arena Victor", 2, 10, 2},
         {u"Daily Keep Defender", 3, 10, 4},
         {u"Daily Explorer", 1, 10, 1}},
        {{u"Daily Fisher", 8, 10, 0},
         {u"Daily Harbour Runner", 4, 10, 1},
         {u"Daily Duelist", 3, 10, 2},
         {u"Daily Siege Breaker", 2, 10, 4},
         {u"Daily Cartographer", 1, 10, 1}},
    };
    const uint32_t setSlots = pack->AddBytes(2 * 4);
    for (uint32_t day = 0; day < 2; ++day) {
        const uint32_t entrySlots = pack->AddBytes(CONTENT_SET_DAILY_ENTRIES * 4);
        uint32_t entries[CONTENT_SET_DAILY_ENTRIES] = {};
        for (uint32_t i = 0; i < CONTENT_SET_DAILY_ENTRIES; ++i) {
            const Daily& daily = DAYS[day][i];
            entries[i] = pack->AddBytes(AS::ENTRY_BYTES);
            pack->SetLocalSlot(entries[i] + AS::ENTRY_ACHIEVEMENT,
                               achievement(CONTENT_SET_ACHIEVEMENT_DAILY_FIRST + day * 8 + i, daily.name, daily.target,
                                           daily.points));
            pack->SetU32(entries[i] + AS::ENTRY_LEVEL_MAX, 80);
            pack->SetU32(entries[i] + AS::ENTRY_ACCESS, daily.access);
            pack->SetLocalSlot(entrySlots + 4 * i, entries[i]);
        }
        const uint32_t set = pack->AddBytes(RS::SET_BYTES);
        pack->SetLocalSlot(set + LIST_SLOT, entrySlots);
        pack->SetU32(set + LIST_COUNT, CONTENT_SET_DAILY_ENTRIES);
        pack->SetU32(set + RS::SET_INDEX, day);
        pack->SetLocalSlot(set + RS::SET_META,
                           achievement(CONTENT_SET_ACHIEVEMENT_DAILY_META + day, day ? u"Daily Completionist II" : u"Daily Completionist",
                                       CONTENT_SET_DAILY_META_NEED, 10));
        // The first day's last entry is featured: shown apart, never listed.
        pack->SetLocalSlot(set + RS::SET_FEATURED, entries[CONTENT_SET_DAILY_ENTRIES - 1]);
        pack->SetLocalSlot(setSlots + 4 * day, set);
    }
    const uint32_t rotation = pack->AddBytes(RS::ROTATION_KIND + 4);
    pack->SetLocalSlot(rotation + LIST_SLOT, setSlots);
    pack->SetU32(rotation + LIST_COUNT, 2);
    pack->SetU32(rotation + RS::ROTATION_KIND, 0);
    Guid guid{};
    GuidFromStr(AS::DAILY_CATEGORY_GUID, &guid);
    const uint32_t category = pack->RecordOffset(pack->AddStandardRecord(
        AS::CONTENT_TYPE_CATEGORY, global, &guid, 0, CONTENT_SET_CATEGORY_DAILY, u"Daily", nullptr, AS::CATEGORY_BYTES));
    pack->SetU32(category + AS::CATEGORY_KIND, AS::CATEGORY_KIND_ROTATING);
    pack->SetLocalSlot(category + AS::CATEGORY_ROTATION, rotation);
    // Its group lists it with the achievement pages' categories.
    pack->SetLocalSlot(category + AS::CATEGORY_GROUP, pack->AddBytes(AS::GROUP_BYTES));
}
