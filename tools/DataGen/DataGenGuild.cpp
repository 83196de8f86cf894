// The guild records of the content's first pack: the guild permissions
// (type 19), the guild upgrades (type 21) and the guild's collection (type 7).
//   permissions 0 to 40 but 21 (the number that stands for none), each on
//     the bit of its number; 45 stands for 3 and 4 together
//   upgrade 500   the guild hall, unlocking maps 1200 and 1201
//   upgrades 60 to 62  tech items worth 10 each, 61 needing 60, 62 needing 61
//     (61 crafted by recipe 7001)
//   upgrade 90    the workshop, of category 1, needing the hall: 5,000 coins,
//     20 timber and 10 stone from the common pool, an hour, one per guild
//   upgrades 70, 71    boosts, 71 paid in the second currency
//   the guild settings: 3 mission categories, 6 mission slots
//   mission operations 1 and 2, mission targets 10 and 11
//   progress 1    the day's raids, target 10
//   collection 300     the guild's materials: Timber (item 4100), Stone (4101)
//   the emblem's parts: shield background 1, star foreground 1, palette
//     colours 1 to 3

#include <cstring>

#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Guild/GldConst.h"
#include "Vara/Emblem/EmContext.h"
#include "Vara/Guild/GldContent.h"
#include "Services/File3/FileId.h"
#include "tools/DataGen/DataGenComposite.h"
#include "tools/DataGen/DataGen.h"

namespace {

using namespace ContentSchema;

Guid GuildGuid(uint32_t type, uint32_t id) {
    Guid guid = {};
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&guid);
    std::memcpy(bytes, &id, sizeof id);
    bytes[10] = static_cast<uint8_t>(type);
    bytes[15] = 0x6D;
    return guid;
}

// A list of u32 in the content, its slot and count set on the record.
void AddList(CContentPackBuilder* pack, uint32_t record, uint32_t slot, uint32_t countField, const uint32_t* values,
             uint32_t count) {
    const uint32_t list = pack->AddBytes(count * 4);
    for (uint32_t i = 0; i < count; ++i)
        pack->SetU32(list + i * 4, values[i]);
    pack->SetLocalSlot(record + slot, list);
    pack->SetU32(record + countField, count);
}

void AddPermission(CContentPackBuilder* pack, uint32_t number, const uint32_t* members, uint32_t memberCount) {
    const Guid guid = GuildGuid(Content::CONTENT_TYPE_GUILD_PERMISSION, number);
    char16_t name[48];
    StrPrintf(name, 48, u"Guild.Permissions.%u", number);
    const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(
        Content::CONTENT_TYPE_GUILD_PERMISSION, 0, &guid, number + 1, 0, name, nullptr, GUILD_PERMISSION_BYTES));
    pack->SetU32(record + GUILD_PERMISSION_NUMBER, number);
    pack->SetU32(record + GUILD_PERMISSION_BIT, number);
    if (memberCount)
        AddList(pack, record, GUILD_PERMISSION_MEMBERS, GUILD_PERMISSION_MEMBER_COUNT, members, memberCount);
}

uint32_t AddUpgrade(CContentPackBuilder* pack, uint32_t id, uint32_t type, const char16_t* label) {
    const Guid guid = GuildGuid(Content::CONTENT_TYPE_GUILD_UPGRADE, id);
    char16_t name[64];
    StrPrintf(name, 64, u"Guild.Upgrades.%s", label);
    const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(
        Content::CONTENT_TYPE_GUILD_UPGRADE, 0, &guid, id, id, name, nullptr, GUILD_UPGRADE_BYTES));
    pack->SetU32(record + GUILD_UPGRADE_TYPE, type);
    return record;
}

Guid WordsGuid(const uint32_t (&words)[4]) {
    Guid guid;
    std::memcpy(&guid, words, sizeof guid);
    return guid;
}

// The emblem's parts and palette: background 1, the shield; foreground 1,
// the star with its face and rim colour masks and its cut (the files of
// DataGenCompositeFiles); the palette's colours 1 to 3 turn the parts' red
// to a deep blue, gold and red.
void FillEmblems(CContentPackBuilder* pack) {
    using Content::CONTENT_TYPE_DYE_COLOR;
    using Content::CONTENT_TYPE_DYE_SET;
    for (uint32_t type : {EMBLEM_PARTS_CONTENT_TYPE, CONTENT_TYPE_DYE_SET, CONTENT_TYPE_DYE_COLOR})
        pack->SetStandardTypeInfo(type);
    char16_t paths[DATAGEN_EMBLEM_TEXTURES][FILE_ID_PATH_CHARS] = {};
    for (uint32_t i = 0; i < DATAGEN_EMBLEM_TEXTURES; ++i)
        FileConvertIdToPath(DATAGEN_EMBLEM_TEXTURE_FIRST_ID + i, 0, paths[i]);
    const char16_t* shield[1] = {paths[0]};
    const CContentPackBuilder::EmblemPartImage backgrounds[1] = {{1, shield, 1}};
    pack->AddEmblemParts(0, WordsGuid(EMBLEM_BACKGROUND_DEF_GUID), backgrounds, 1);
    const char16_t* star[4] = {paths[1], paths[2], paths[3], paths[4]};
    const CContentPackBuilder::EmblemPartImage foregrounds[1] = {{1, star, 4}};
    pack->AddEmblemParts(0, WordsGuid(EMBLEM_FOREGROUND_DEF_GUID), foregrounds, 1);
    // Brightness, contrast, hue (degrees), saturation, lightness; 128 keeps.
    const uint8_t shifts[3][5] = {{96, 128, 225, 140, 110}, {150, 128, 45, 160, 140}, {128, 128, 0, 128, 128}};
    const uint8_t rgb[3][3] = {{30, 50, 140}, {220, 180, 40}, {200, 50, 50}};
    uint32_t colours[3];
    for (uint32_t i = 0; i < 3; ++i)
        colours[i] = pack->RecordOffset(pack->AddDyeColor(0, nullptr, nullptr, rgb[i], shifts[i], 1, i + 1));
    const Guid palette = WordsGuid(EMBLEM_PALETTE_DEF_GUID);
    const uint32_t set = pack->RecordOffset(
        pack->AddStandardRecord(CONTENT_TYPE_DYE_SET, 0, &palette, 0, 0, nullptr, nullptr, DYE_SET_RECORD_BYTES));
    pack->SetLocalSlot(set + DYE_SET_COLORS, pack->AddColorEntries(colours, nullptr, 3));
    pack->SetU32(set + DYE_SET_COLOR_COUNT, 3);
}

}  // namespace

void DataGenFillGuild(CContentPackBuilder* pack) {
    FillEmblems(pack);
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_GUILD_PERMISSION);
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_GUILD_UPGRADE);
    for (uint32_t number = 0; number <= 40; ++number)
        if (number != 21)
            AddPermission(pack, number, nullptr, 0);
    constexpr uint32_t GROUP_MEMBERS[] = {3, 4};
    AddPermission(pack, 45, GROUP_MEMBERS, 2);

    constexpr uint32_t HALL_MAPS[] = {1200, 1201};
    const uint32_t hall = AddUpgrade(pack, 500, 11, u"Hall");
    AddList(pack, hall, GUILD_UPGRADE_MAPS, GUILD_UPGRADE_MAP_COUNT, HALL_MAPS, 2);
    for (uint32_t id = 60; id <= 62; ++id) {
        char16_t label[32];
        StrPrintf(label, 32, u"Tech %u", id);
        const uint32_t tech = AddUpgrade(pack, id, 9, label);
        // 61 is also crafted, by recipe 7001.
        if (id == 61)
            pack->SetU32(tech + GUILD_UPGRADE_SCHEMATIC, 7001);
        pack->SetU32(tech + GUILD_UPGRADE_WORTH, 10);
        // 61 needs 60 (its list), 62 needs 61 (its own field).
        constexpr uint32_t NEEDS_60[] = {60};
        if (id == 61)
            AddList(pack, tech, GUILD_UPGRADE_PREREQS, GUILD_UPGRADE_PREREQ_COUNT, NEEDS_60, 1);
        if (id == 62)
            pack->SetU32(tech + GUILD_UPGRADE_PREREQ, 61);
    }
    // The workshop: category 1, built once the hall stands.
    const uint32_t workshop = AddUpgrade(pack, 90, 4, u"Workshop");
    pack->SetU32(workshop + GUILD_UPGRADE_CATEGORY, 1);
    pack->SetU32(workshop + GUILD_UPGRADE_PREREQ, 500);
    // It costs 5,000 coins, 20 timber and 10 stone from the common pool,
    // takes an hour to build (a boost of the whole hour costs 300) and a
    // guild builds one.
    pack->SetU32(workshop + GUILD_UPGRADE_COIN_COST, 5000);
    constexpr uint32_t WORKSHOP_COSTS[] = {4100, 20, 4101, 10};  // {item, count} pairs
    AddList(pack, workshop, GUILD_UPGRADE_COSTS, GUILD_UPGRADE_COST_COUNT, WORKSHOP_COSTS, 4);
    pack->SetU32(workshop + GUILD_UPGRADE_COST_COUNT, 2);  // two pairs
    pack->SetU32(workshop + GUILD_UPGRADE_FLAGS, GUILD_UPGRADE_FLAG_COMMON_POOL);
    pack->SetU32(workshop + GUILD_UPGRADE_BUILD_SECONDS, 3600);
    pack->SetU32(workshop + GUILD_UPGRADE_BOOST_PRICE, 300);
    pack->SetU32(workshop + GUILD_UPGRADE_MAX_COUNT, 1);
    AddUpgrade(pack, 70, 2, u"Boost");
    pack->SetU32(AddUpgrade(pack, 71, 2, u"Second Boost") + GUILD_UPGRADE_BOOST_FLAGS, 1);
    // The vault's bag: 10,000,000 coins at most; depositing items takes
    // permission 12, the other rules ask for nothing.
    const uint32_t bag = AddUpgrade(pack, 80, 3, u"Vault Bag");
    pack->SetU32(bag + GUILD_UPGRADE_BANK_FLAGS, GUILD_UPGRADE_BANK_BAG);
    pack->SetU32(bag + GUILD_UPGRADE_BANK_MAX_COINS, 10000000);
    for (uint32_t i = 0; i < 4; ++i)
        pack->SetU32(bag + GUILD_UPGRADE_BANK_PERMISSIONS + 4 * i, i == 0 ? 12 : UINT32_MAX);

    // The guild settings: three mission categories, six slots. Two mission
    // operations (1, 2) and their targets (10, 11).
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_GUILD_SETTINGS);
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_GUILD_MISSION_OP);
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_GUILD_MISSION_TARGET);
    const Guid settingsGuid = GuildClient::ConstGuildSettingsGuid();
    const uint32_t settings = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_GUILD_SETTINGS, 0,
                                                                        &settingsGuid, 0, 1, u"Guild.Settings", nullptr,
                                                                        GUILD_SETTINGS_BYTES));
    pack->SetU32(settings + GUILD_SETTINGS_MISSION_CATEGORIES, 3);
    pack->SetU32(settings + GUILD_SETTINGS_MISSION_SLOTS, 6);
    for (uint32_t id = 1; id <= 2; ++id) {
        const Guid guid = GuildGuid(Content::CONTENT_TYPE_GUILD_MISSION_OP, id);
        char16_t name[48];
        StrPrintf(name, 48, u"Guild.Missions.Operation %u", id);
        pack->AddStandardRecord(Content::CONTENT_TYPE_GUILD_MISSION_OP, 0, &guid, 0, id, name, nullptr);
    }
    for (uint32_t id = 10; id <= 11; ++id) {
        const Guid guid = GuildGuid(Content::CONTENT_TYPE_GUILD_MISSION_TARGET, id);
        char16_t name[48];
        StrPrintf(name, 48, u"Guild.Missions.Target %u", id);
        pack->AddStandardRecord(Content::CONTENT_TYPE_GUILD_MISSION_TARGET, 0, &guid, 0, id, name, nullptr);
    }

    // Guild progress 1: the day's raids, target 10.
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_GUILD_PROGRESS);
    const Guid progressGuid = GuildGuid(Content::CONTENT_TYPE_GUILD_PROGRESS, 1);
    const uint32_t progress = pack->RecordOffset(pack->AddStandardRecord(
        Content::CONTENT_TYPE_GUILD_PROGRESS, 0, &progressGuid, 0, 1, u"Guild.Progress.Raids", nullptr,
        GUILD_PROGRESS_BYTES));
    pack->SetU32(progress + GUILD_PROGRESS_LIFETIME, 0);
    pack->SetU32(progress + GUILD_PROGRESS_TARGET, 10);

    // The guild's collection of materials, one slot per item record.
    namespace CS = CharCollectionSchema;
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_ITEM);
    pack->SetStandardTypeInfo(CS::CONTENT_TYPE_COLLECTION);
    uint32_t items[2];
    const char16_t* const itemNames[2] = {u"Items.Guild.Timber", u"Items.Guild.Stone"};
    for (uint32_t i = 0; i < 2; ++i) {
        const Guid guid = GuildGuid(Content::CONTENT_TYPE_ITEM, 4100 + i);
        // Whole item records: a hero may carry the materials (trophies) and
        // give them to the guild's upgrades.
        items[i] = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_ITEM, 0, &guid, 0, 4100 + i,
                                                              itemNames[i], nullptr, ITEM_RECORD_BYTES));
        pack->SetU32(items[i] + ITEM_TYPE, 16);  // a trophy
        pack->SetU32(items[i] + ITEM_RARITY, 1);
    }
    const Guid guid = GuildGuid(CS::CONTENT_TYPE_COLLECTION, 300);
    const uint32_t collection = pack->RecordOffset(pack->AddStandardRecord(
        CS::CONTENT_TYPE_COLLECTION, 0, &guid, 0, 300, u"Collections.Guild Materials", nullptr, CS::RECORD_BYTES));
    pack->SetU32(collection + CS::OWNER_KIND, GuildClient::GUILD_COLLECTION_OWNER_KIND);
    const uint32_t list = pack->AddBytes(8);
    for (uint32_t i = 0; i < 2; ++i)
        pack->SetLocalSlot(list + i * 4, items[i]);
    pack->SetLocalSlot(collection + CS::ITEMS, list);
    pack->SetU32(collection + CS::ITEM_COUNT, 2);
}
