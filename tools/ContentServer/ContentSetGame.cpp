// The game content of a playable build: the 32 packs of the common set,
// the first holding the skills the play's character can use, the movement
// settings it runs under and the account's records (a leaderboard, a reward
// coordinator, a season); and the licence agreement's file.

#include "tools/ContentServer/ContentSet.h"

#include <bit>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <tuple>
#include <utility>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Services/File3/FileId.h"
#include "Services/Token/Token.h"
#include "Vara/Char/Cli/CharCliBuild.h"
#include "Vara/Char/CharSkillbar.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliLadder.h"
#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliQuest.h"
#include "Vara/Char/Cli/CharCliReward.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Emote/EmManager.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Main/MainWorldAgents.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlPartySquadPanel.h"
#include "Vara/World/Account/AcctEula.h"
#include "Vara/World/Combat/CmbtSchema.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Frame/WldCharHooks.h"
#include "Vara/World/Instance/InsConst.h"
#include "Vara/World/Poi/PoiSchema.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/MapLayer/MlyContent.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Pvp/PvpConst.h"
#include "tools/DataGen/DataGen.h"
#include "tools/DataGen/DataGenCinematics.h"
#include "tools/DataGen/DataGenComposite.h"
#include "tools/DataGen/DataGenEffects.h"
#include "tools/DataGen/DataGenMovement.h"
#include "tools/DataGen/DataGenRewards.h"
#include "tools/DataGen/DataGenStarter.h"
#include "tools/DataGen/DataGenWeb.h"
#include "tools/MapGen/MapGenAudioDefs.h"
#include "tools/MapGen/MapGenPropTags.h"
#include "Vara/World/Tag/TagCliContext.h"
#include "Vara/World/Wvw/WvwConst.h"
#include "tools/MapGen/MapGenCharArt.h"
#include "tools/MapGen/MapGenWorldMapFloors.h"

namespace {



void FillQuests(CContentPackBuilder* pack, uint32_t global);
void FillCredits(CContentPackBuilder* pack, uint32_t global);
void FillMailNotice(CContentPackBuilder* pack, uint32_t global);
void FillNotifications(CContentPackBuilder* pack, uint32_t global);
void FillBuild(CContentPackBuilder* pack, uint32_t global, uint32_t profession);
void FillHeroSpecialization(CContentPackBuilder* pack, uint32_t global);
void FillPvpRanks(CContentPackBuilder* pack, uint32_t pvp);
void FillWvwRanks(CContentPackBuilder* pack, uint32_t global);
void FillAnnouncements(CContentPackBuilder* pack, uint32_t global);
void FillSurveys(CContentPackBuilder* pack, uint32_t global);
void FillInstruments(CContentPackBuilder* pack, uint32_t global);
void FillMapLayers(CContentPackBuilder* pack, uint32_t global);
void FillAudioDefs(CContentPackBuilder* pack, uint32_t global);
void FillPlayMap(CContentPackBuilder* pack, uint32_t global);
void FillCreateConfigs(CContentPackBuilder* pack);

// The played map's layout map on the continent (FillContinent writes it),
// which lists the map's sectors.
uint32_t s_coastLayoutMap = 0;

// The played map's sector (content type 46): its name text id (the world
// map's label; the record's name is what the HUD shows) and the map it lies
// on; the played map's layout map lists it.
constexpr uint32_t CONTENT_TYPE_SECTOR = 46;
constexpr uint32_t SECTOR_NAME_TEXT = ContentSchema::RECORD_HEADER_BYTES;
constexpr uint32_t SECTOR_MAP_ID = ContentSchema::RECORD_HEADER_BYTES + 4;
constexpr uint32_t SECTOR_BYTES = SECTOR_MAP_ID + 4;
void FillSectors(CContentPackBuilder* pack, uint32_t global) {
    pack->SetStandardTypeInfo(CONTENT_TYPE_SECTOR);
    const uint32_t sector = pack->RecordOffset(pack->AddStandardRecord(
        CONTENT_TYPE_SECTOR, global, nullptr, 0, CONTENT_SET_SECTOR_QUAY, u"Coast Quay", nullptr, SECTOR_BYTES));
    pack->SetU32(sector + SECTOR_NAME_TEXT, CONTENT_SET_TEXT_SECTOR_QUAY);
    pack->SetU32(sector + SECTOR_MAP_ID, CONTENT_SET_PLAY_MAP_ID);
    if (!s_coastLayoutMap)
        return;
    const uint32_t entry = pack->AddBytes(CharMapLayoutSchema::SECTOR_BYTES);
    pack->SetLocalSlot(entry + CharMapLayoutSchema::SECTOR_RECORD, sector);
    const uint32_t slots = pack->AddBytes(4);
    pack->SetLocalSlot(slots, entry);
    pack->SetLocalSlot(s_coastLayoutMap + CharMapLayoutSchema::MAP_SECTORS, slots);
    pack->SetU32(s_coastLayoutMap + CharMapLayoutSchema::MAP_SECTOR_COUNT, 1);
}

void SetFloatsAt(CContentPackBuilder* pack, uint32_t offset, std::initializer_list<float> values);

// The played map's navigation graph, which a route to a waypoint follows:
// a grid of nodes 512 units apart over the map (its own units, centred on
// its origin), each linked both ways to its neighbours east and north.
void FillNavigation(CContentPackBuilder* pack, uint32_t global) {
    namespace MS = MapLayoutSchema;
    constexpr int SIDE = 13;
    constexpr float STEP = 512.0f, FIRST = -3072.0f;
    pack->SetStandardTypeInfo(MS::CONTENT_TYPE_NAV_NODE);
    pack->SetStandardTypeInfo(MS::CONTENT_TYPE_NAV_LINK);
    uint32_t nodes[SIDE][SIDE];
    for (int row = 0; row < SIDE; ++row)
        for (int column = 0; column < SIDE; ++column) {
            const uint32_t node =
                pack->RecordOffset(pack->AddRecord(MS::CONTENT_TYPE_NAV_NODE, MS::NODE_BYTES, global));
            pack->SetU32(node + MS::NODE_ID, static_cast<uint32_t>(1 + row * SIDE + column));
            SetFloatsAt(pack, node + MS::NODE_POSITION, {FIRST + STEP * column, FIRST + STEP * row, 0.0f});
            nodes[row][column] = node;
        }
    const auto link = [&](uint32_t a, uint32_t b) {
        const uint32_t record = pack->RecordOffset(pack->AddRecord(MS::CONTENT_TYPE_NAV_LINK, MS::LINK_BYTES, global));
        pack->SetLocalSlot(record + MS::LINK_NODE_1, a);
        pack->SetLocalSlot(record + MS::LINK_NODE_2, b);
    };
    for (int row = 0; row < SIDE; ++row)
        for (int column = 0; column < SIDE; ++column) {
            if (column + 1 < SIDE)
                link(nodes[row][column], nodes[row][column + 1]);
            if (row + 1 < SIDE)
                link(nodes[row][column], nodes[row + 1][column]);
        }
}
// The kennel's companions: the common header, an empty palette (the pets'
// skills are not generated), the species, the two portraits and the
// description. Each species is a record of its own with its name and its
// land and water flags.
void FillCompanions(CContentPackBuilder* pack, uint32_t global) {
    namespace KS = CharClient::CharKennelSchema;
    pack->SetStandardTypeInfo(CharClient::CHAR_KENNEL_SPECIES_CONTENT_TYPE);
    pack->SetStandardTypeInfo(CharClient::CHAR_KENNEL_COMPANION_CONTENT_TYPE);
    const struct {
        uint32_t id;
        const char16_t* name;
        const char16_t* speciesName;
        uint32_t speciesText, speciesFlags, portrait, description;
    } companions[] = {
        {CONTENT_SET_COMPANION_REX, u"Companions.Rex", u"Species.Wolf", CONTENT_SET_TEXT_SPECIES_WOLF,
         CharClient::CHAR_KENNEL_SPECIES_LAND, CONTENT_SET_PORTRAIT_REX, CONTENT_SET_TEXT_COMPANION_REX},
        {CONTENT_SET_COMPANION_FANG, u"Companions.Fang", u"Species.Drake", CONTENT_SET_TEXT_SPECIES_DRAKE,
         CharClient::CHAR_KENNEL_SPECIES_LAND | CharClient::CHAR_KENNEL_SPECIES_WATER, CONTENT_SET_PORTRAIT_FANG,
         CONTENT_SET_TEXT_COMPANION_FANG},
        {CONTENT_SET_COMPANION_MOSS, u"Companions.Moss", u"Species.Shark", CONTENT_SET_TEXT_SPECIES_SHARK,
         CharClient::CHAR_KENNEL_SPECIES_WATER, CONTENT_SET_PORTRAIT_MOSS, CONTENT_SET_TEXT_COMPANION_MOSS},
    };
    for (const auto& c : companions) {
        const uint32_t species = pack->RecordOffset(pack->AddStandardRecord(
            CharClient::CHAR_KENNEL_SPECIES_CONTENT_TYPE, global, nullptr, 0, c.id, c.speciesName, nullptr,
            KS::SPECIES_BYTES));
        pack->SetU32(species + KS::SPECIES_NAME, c.speciesText);
        pack->SetU32(species + KS::SPECIES_FLAGS, c.speciesFlags);
        const uint32_t companion = pack->RecordOffset(pack->AddStandardRecord(
            CharClient::CHAR_KENNEL_COMPANION_CONTENT_TYPE, global, nullptr, 0, c.id, c.name, nullptr, KS::COMPANION_BYTES));
        pack->SetLocalSlot(companion + KS::COMPANION_SPECIES, species);
        pack->SetU32(companion + KS::COMPANION_PORTRAIT, c.portrait);
        pack->SetU32(companion + KS::COMPANION_PORTRAIT + 4, c.portrait + 1);
        pack->SetU32(companion + KS::COMPANION_DESCRIPTION, c.description);
    }
}
void FillEmotes(CContentPackBuilder* pack, uint32_t global);
void FillMarkers(CContentPackBuilder* pack, uint32_t global);

// Whether the played map is the Delvane hub (ContentSetPlayMapAsDelvaneHub).
bool s_playMapHub = false;

// The instance entries the game peer offers (InsConst.h's layout).
void FillInstanceEntries(CContentPackBuilder* pack, uint32_t global) {
    using namespace InstanceClient;
    pack->SetStandardTypeInfo(CONTENT_TYPE_INSTANCE_ENTRY);
    const struct {
        uint32_t id;
        const char16_t* name;
        uint32_t kind, description;
    } entries[] = {
        {CONTENT_SET_ENTRY_MILL_CELLAR, u"Instances.Old Mill Cellar", INSTANCE_ENTRY_PLAIN, 0},
        {CONTENT_SET_ENTRY_FLOODED_CELLAR, u"Instances.Flooded Cellar", INSTANCE_ENTRY_PLAIN, 0},
        {CONTENT_SET_ENTRY_FEN_STORY, u"Instances.Drowned Vaults Story", INSTANCE_ENTRY_DUNGEON_STORY,
         CONTENT_SET_TEXT_FEN_DUNGEON},
        {CONTENT_SET_ENTRY_FEN_REPEATABLE, u"Instances.Drowned Vaults", INSTANCE_ENTRY_DUNGEON_REPEATABLE,
         CONTENT_SET_TEXT_FEN_DUNGEON},
        {CONTENT_SET_ENTRY_GUILD_HALL, u"Instances.Guild Hall", INSTANCE_ENTRY_GUILD_HALL, 0},
        {CONTENT_SET_ENTRY_FEN_COPY_1, u"Instances.Fens Copy 1", INSTANCE_ENTRY_PARALLEL_COPY, CONTENT_SET_TEXT_FEN_DUNGEON},
        {CONTENT_SET_ENTRY_FEN_COPY_2, u"Instances.Fens Copy 2", INSTANCE_ENTRY_PARALLEL_COPY, CONTENT_SET_TEXT_FEN_DUNGEON},
        {CONTENT_SET_ENTRY_DELVANE, u"Instances.Delvane", INSTANCE_ENTRY_DUNGEON_INFINITE, CONTENT_SET_TEXT_DELVANE}};
    for (const auto& entry : entries) {
        const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(
            CONTENT_TYPE_INSTANCE_ENTRY, global, nullptr, 0, entry.id, entry.name, nullptr, INSTANCE_ENTRY_BYTES));
        pack->SetU32(record + INSTANCE_ENTRY_KIND, entry.kind);
        // The Delvane's entrance leads to its hub: the played map when that
        // is the hub, the Fens otherwise.
        pack->SetU32(record + INSTANCE_ENTRY_TARGET_MAP,
                     entry.kind == INSTANCE_ENTRY_GUILD_HALL                         ? CONTENT_SET_HEIGHTS_MAP_ID
                     : entry.kind == INSTANCE_ENTRY_DUNGEON_INFINITE && s_playMapHub ? CONTENT_SET_PLAY_MAP_ID
                                                                                     : CONTENT_SET_FENS_MAP_ID);
        pack->SetU32(record + INSTANCE_ENTRY_DESCRIPTION, entry.description);
    }
}

// Season 2's ladder (the Delvane season's): two divisions, Bronze of tiers
// of 3, 4 and 5 points and the repeatable Silver of three tiers of 5.
void FillSeasonLadder(CContentPackBuilder* pack, uint32_t season) {
    using namespace ContentSchema::SeasonRecord;
    pack->SetU32(season + SEASON_NAME_TEXT, CONTENT_SET_TEXT_DELVANE_SEASON);
    const uint32_t ladder = pack->AddBytes(LADDER_BYTES);
    const uint32_t divisions = pack->AddBytes(2 * DIVISION_BYTES);
    const struct {
        uint32_t flags, color;
        std::vector<uint32_t> tiers;
    } shape[2] = {{0, 0xFFC07840, {3, 4, 5}}, {LADDER_DIVISION_REPEATABLE, 0xFFB8C8D8, {5, 5, 5}}};
    for (uint32_t d = 0; d < 2; ++d) {
        const uint32_t division = divisions + d * DIVISION_BYTES;
        Guid guid = {};
        reinterpret_cast<uint8_t*>(&guid)[0] = static_cast<uint8_t>(0xD0 + d);
        pack->SetGuid(division + DIVISION_GUID, guid);
        pack->SetU32(division + DIVISION_FLAGS, shape[d].flags);
        pack->SetU32(division + DIVISION_COLOR, shape[d].color);
        pack->SetU32(division + DIVISION_NAME_TEXT, CONTENT_SET_TEXT_DELVANE_DIVISION_FIRST + d);
        const uint32_t count = static_cast<uint32_t>(shape[d].tiers.size());
        const uint32_t tiers = pack->AddBytes(count * TIER_BYTES);
        for (uint32_t t = 0; t < count; ++t) {
            reinterpret_cast<uint8_t*>(&guid)[1] = static_cast<uint8_t>(t + 1);
            pack->SetGuid(tiers + t * TIER_BYTES + TIER_GUID, guid);
            pack->SetU32(tiers + t * TIER_BYTES + TIER_POINTS, shape[d].tiers[t]);
        }
        pack->SetLocalSlot(division + DIVISION_TIERS, tiers);
        pack->SetU32(division + DIVISION_TIER_COUNT, count);
    }
    pack->SetLocalSlot(ladder + LADDER_DIVISIONS, divisions);
    pack->SetU32(ladder + LADDER_DIVISION_COUNT, 2);
    pack->SetLocalSlot(season + SEASON_LADDER, ladder);
}

// The account's records the game server names: the guild ladder
// (leaderboard 1, a group board; its Guid ends in type 197 and id 1),
// reward coordinator 1 with tiers at 10, 30 and 60 points (named, of
// qualities 1 to 3), and seasons 1 and 2.
void FillAccount(CContentPackBuilder* pack, uint32_t global) {
    using namespace ContentSchema;
    for (uint32_t type : {CONTENT_TYPE_LEADERBOARD, CONTENT_TYPE_REWARD_COORDINATOR, CONTENT_TYPE_SEASON})
        pack->SetStandardTypeInfo(type);
    Guid ladder = {};
    reinterpret_cast<uint8_t*>(&ladder)[11] = static_cast<uint8_t>(CONTENT_TYPE_LEADERBOARD);
    reinterpret_cast<uint8_t*>(&ladder)[15] = 1;
    const uint32_t board = pack->RecordOffset(pack->AddStandardRecord(
        CONTENT_TYPE_LEADERBOARD, global, &ladder, 0, 1, u"Leaderboards.Guild Ladder", nullptr, LEADERBOARD_DEF_BYTES));
    pack->SetU32(board + LEADERBOARD_DEF_LADDER_TYPE, 1);
    const uint32_t coordinator = pack->RecordOffset(pack->AddStandardRecord(
        CONTENT_TYPE_REWARD_COORDINATOR, global, nullptr, 0, 1, u"Rewards.Season Track", nullptr, COORDINATOR_BYTES));
    const uint32_t entries = pack->AddBytes(3 * COORDINATOR_ENTRY_BYTES);
    for (uint32_t i = 0; i < 3; ++i) {
        pack->SetU32(entries + i * COORDINATOR_ENTRY_BYTES + COORDINATOR_ENTRY_POINTS, 10 * (i + 1));
        pack->SetU32(entries + i * COORDINATOR_ENTRY_BYTES + COORDINATOR_ENTRY_KIND, COORDINATOR_ENTRY_KIND_TIER);
        pack->SetU32(entries + i * COORDINATOR_ENTRY_BYTES + COORDINATOR_ENTRY_NAME_TEXT,
                     CONTENT_SET_TEXT_COORDINATOR_TIER_FIRST + i);
        pack->SetU32(entries + i * COORDINATOR_ENTRY_BYTES + COORDINATOR_ENTRY_QUALITY, i + 1);
    }
    pack->SetLocalSlot(coordinator + COORDINATOR_ENTRIES, entries);
    pack->SetU32(coordinator + COORDINATOR_ENTRY_COUNT, 3);
    pack->AddStandardRecord(CONTENT_TYPE_SEASON, global, nullptr, 0, 1, u"Seasons.First Season", nullptr);
    const uint32_t delvane = pack->RecordOffset(pack->AddStandardRecord(
        CONTENT_TYPE_SEASON, global, nullptr, 0, 2, u"Seasons.Second Season", nullptr, SeasonRecord::SEASON_RECORD_BYTES));
    FillSeasonLadder(pack, delvane);
    // The wallet's currencies: configuration entries holding their ids.
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_CONFIGURATION);
    const struct {
        uint32_t entry, currency;
    } wallet[] = {{101, CONTENT_SET_CURRENCY_COIN}, {109, CONTENT_SET_CURRENCY_GEM}, {113, CONTENT_SET_CURRENCY_KARMA}};
    for (const auto& w : wallet) {
        const Guid guid = CfgTableRowGuid(w.entry);
        const uint32_t config = pack->RecordOffset(pack->AddStandardRecord(
            Content::CONTENT_TYPE_CONFIGURATION, 0, &guid, 0, 0, nullptr, nullptr, CONFIG_RECORD_BYTES));
        pack->SetU32(config + CONFIG_RECORD_VALUE, Content::CONTENT_TYPE_INTEGER);
        pack->SetU32(config + CONFIG_RECORD_VALUE + VALUE_CELL_PAYLOAD, w.currency);
    }
    // The reward coordinator's second bar reaches 150 with its pending fill.
    const Guid second = CfgTableRowGuid(474);
    const uint32_t bar = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_CONFIGURATION, 0, &second, 0,
                                                                    0, nullptr, nullptr, CONFIG_RECORD_BYTES));
    pack->SetU32(bar + CONFIG_RECORD_VALUE, Content::CONTENT_TYPE_NUMBER);
    pack->SetU32(bar + CONFIG_RECORD_VALUE + VALUE_CELL_PAYLOAD, ContentSetFloatBits(150.0f));
}

// The licence agreement of territory 0 (the launcher shows it), in English.
bool AgreementFile(std::vector<ContentSetFile>* extra) {
    AccountClient::PackEulaLanguageV0 english = {
        0, const_cast<char16_t*>(u"VORLANE 2 USER AGREEMENT. By pressing Accept you agree to play fair, to keep your "
                                 u"account to yourself and to follow the rules of conduct of the game's worlds.")};
    AccountClient::PackEulaV0 root = {1, &english, 1};
    IPackFile* pack = PackFileCreateEmpty(AccountClient::EULA_FILE_TYPE);
    pack->WriteChunk(AccountClient::EULA_CHUNK, 0, AccountClient::PACK_EULA_V0, &root);
    TArray<uint8_t> bytes;
    const bool written = pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    char16_t name[3];
    AccountClient::EulaFileName(0, false, name);
    if (written)
        extra->push_back({FileConvertPathToId(name, nullptr), 0,
                          std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count())});
    return written;
}

// The item-set achievement (kind 1) of one tier whose completion the game
// peer announces; its experience waits for the tier's card (flag 0x20). Its
// icon is the card's (tools/MapGen/MapGenUiArt.h).
constexpr uint32_t HARBOUR_ACHIEVEMENT_ICON = 197010;
void FillAchievements(CContentPackBuilder* pack, uint32_t global) {
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_ACHIEVEMENT);
    const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(
        Content::CONTENT_TYPE_ACHIEVEMENT, global, nullptr, 0, CONTENT_SET_ACHIEVEMENT_HARBOUR, u"Harbour Collection",
        nullptr, CharAchieveSchema::RECORD_BYTES));
    pack->SetU32(record + CharAchieveSchema::KIND, 1);
    pack->SetU32(record + CharAchieveSchema::TIER_COUNT, 1);
    pack->SetU32(record + CharAchieveSchema::FLAGS, 0x20);
    ContentSetIconSlot(pack, record + CharAchieveSchema::ICON, HARBOUR_ACHIEVEMENT_ICON);
}

// The skin and the dye the game peer unlocks: the skin with its icon (the
// skin card's art) and rarity, the dye with the swatch flag bit 2.
constexpr uint32_t HARBOUR_COAT_ICON = 197010;
void FillUnlocks(CContentPackBuilder* pack, uint32_t global) {
    using namespace ContentSchema;
    pack->SetStandardTypeInfo(CharClient::CONTENT_TYPE_SKIN_DEF);
    pack->SetStandardTypeInfo(CharClient::CONTENT_TYPE_DYE_DEF);
    const uint32_t skin = pack->RecordOffset(pack->AddStandardRecord(CharClient::CONTENT_TYPE_SKIN_DEF, global,
                                                                     nullptr, 0, CONTENT_SET_SKIN_HARBOUR_COAT,
                                                                     u"Harbour Coat", nullptr, UNLOCK_RECORD_BYTES));
    ContentSetIconSlot(pack, skin + UNLOCK_ICON_FILE, HARBOUR_COAT_ICON);
    pack->SetU32(skin + UNLOCK_RARITY, 3);
    const uint32_t dye = pack->RecordOffset(pack->AddStandardRecord(
        CharClient::CONTENT_TYPE_DYE_DEF, global, nullptr, 0, CONTENT_SET_DYE_SKY_BLUE, u"Sky Blue", nullptr,
        DYE_RECORD_BYTES));
    pack->SetU32(dye + DYE_FLAGS, 0x4);
}

// The retro mode's lives: a counter of lifetime 4, at most 99.
void FillLives(CContentPackBuilder* pack, uint32_t global) {
    namespace PS = CharProgressSchema;
    constexpr uint32_t WORDS[4] = {0x999EC6A3, 0x4EE136B5, 0xEA73C19D, 0x7E1391FE};
    Guid guid = {};
    std::memcpy(&guid, WORDS, sizeof guid);
    pack->SetStandardTypeInfo(PS::CONTENT_TYPE_PROGRESS);
    const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(
        PS::CONTENT_TYPE_PROGRESS, global, &guid, 0, CONTENT_SET_PROGRESS_LIVES, nullptr, nullptr, PS::RECORD_BYTES));
    pack->SetU32(record + PS::DATA_TYPE, Content::PROGRESS_DATA_TYPE_COUNTER);
    pack->SetU32(record + PS::LIFETIMES, 1u << 4);
    const uint32_t target = pack->AddBytes(PS::TARGET_BYTES);
    pack->SetU32(target + PS::TARGET_VALUE, 99);
    pack->SetLocalSlot(record + PS::TARGET, target);
}

void FillSkills(CContentPackBuilder* pack) {
    using namespace ContentSchema;
    const uint32_t global = pack->AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    uint32_t records[24] = {};
    ContentSetFillSkills(pack, global, records);
    const uint32_t ranger = ContentSetFillTraitLines(pack, global, records);
    const Guid levelUp = CfgTableRowGuid(CONTENT_SET_CONFIG_LEVEL_UP_SKILL);
    pack->AddStandardRecord(Content::CONTENT_TYPE_SKILL, global, &levelUp, 0, CONTENT_SET_SKILL_LEVEL_UP,
                            u"Skills.Level Up", nullptr, SKILL_RECORD_BYTES);
    ContentSetFillItems(pack, global);
    FillQuests(pack, global);
    FillCredits(pack, global);
    FillMailNotice(pack, global);
    FillNotifications(pack, global);
    ContentSetFillHints(pack, global);
    FillBuild(pack, global, ranger);
    FillHeroSpecialization(pack, global);
    FillWvwRanks(pack, global);
    FillAnnouncements(pack, global);
    FillSurveys(pack, global);
    FillInstruments(pack, global);
    FillAudioDefs(pack, global);
    FillPlayMap(pack, global);
    // The battlefield, a world-versus-world map beside it.
    ContentSetFillWvw(pack, global);
    FillEmotes(pack, global);
    FillAccount(pack, global);
    FillSectors(pack, global);
    FillMapLayers(pack, global);
    FillCompanions(pack, global);
    FillAchievements(pack, global);
    ContentSetFillDailyAchievements(pack, global);
    ContentSetFillAdventureLeaderboard(pack, global);
    FillUnlocks(pack, global);
    FillLives(pack, global);
    // The achievement-point reward tiers and what they grant.
    DataGenFillRewardTiers(pack, global);
    FillMarkers(pack, global);
    FillInstanceEntries(pack, global);
    // The run the game peer gives the player's character.
    DataGenFillMovement(pack, global);
    // The effects the game peer starts.
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_EFFECT);
    DataGenFillEffects(pack, global);
    // The guild permissions and upgrades the guild context reads.
    DataGenFillGuild(pack);
    // The cinematic and the dialogue scene the game peer starts.
    DataGenFillCinematics(pack, global);
    // What the creation preview dresses and tints the new character in.
    DataGenFillSkinTones(pack);
    DataGenFillStarterSet(pack);
    // The creation configurations the appearance editor shows, each named
    // by the configuration row of its race and sex.
    FillCreateConfigs(pack);
}

// The creation configurations of every race and sex with their hair and
// eye colour grids, the palettes those colours are checked against (the
// composite data's race tables name them), and the configuration records
// (rows 40 to 49: the female then the male of each race) that name them.
void FillCreateConfigs(CContentPackBuilder* pack) {
    using namespace ContentSchema;
    uint32_t records[5][2] = {};
    uint32_t swatches[DATAGEN_SWATCHES];
    DataGenFillCreateConfigs(pack, true, swatches, records);
    DataGenFillPalettes(pack, swatches, {u"Hair", u"Eye"});
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_CONFIGURATION);
    for (uint32_t race = 0; race < 5; ++race) {
        for (uint32_t sex = 0; sex < 2; ++sex) {
            const Guid guid = CfgTableRowGuid(40 + race * 2 + (1 - sex));
            const uint32_t config = pack->RecordOffset(pack->AddStandardRecord(
                Content::CONTENT_TYPE_CONFIGURATION, 0, &guid, 0, 0, nullptr, nullptr, CONFIG_RECORD_BYTES));
            pack->SetU32(config + CONFIG_RECORD_VALUE, Content::CONTENT_TYPE_CHAR_CREATE_CONFIG);
            pack->SetLocalSlot(config + CONFIG_RECORD_VALUE + VALUE_CELL_PAYLOAD, records[race][sex]);
        }
    }
}


// The quests the game peer names: the hero's active one and the one a
// guest may follow instead, each with its title.
// The game's credits: the title, the makers beside their heading, and the
// thanks in a grid of three columns.
void FillCredits(CContentPackBuilder* pack, uint32_t global) {
    namespace CR = ContentSchema::CreditsRecord;
    pack->SetStandardTypeInfo(CR::CONTENT_TYPE_CREDITS);
    const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(CR::CONTENT_TYPE_CREDITS, global, nullptr, 0,
                                                                      CONTENT_SET_CREDITS, u"Credits.Game", nullptr,
                                                                      CR::CREDITS_RECORD_BYTES));
    const auto heading = [&](uint32_t text, uint32_t style) {
        const uint32_t at = pack->AddBytes(CR::HEADING_BYTES);
        pack->SetU32(at + CR::HEADING_TEXT, text);
        pack->SetU32(at + CR::HEADING_STYLE, style);
        return at;
    };
    const auto names = [&](uint32_t title, uint32_t columns, std::initializer_list<const char16_t*> list) {
        const uint32_t at = pack->AddBytes(CR::NAMES_BYTES);
        const uint32_t entries = pack->AddBytes(static_cast<uint32_t>(list.size()) * CR::NAME_BYTES);
        uint32_t n = 0;
        for (const char16_t* name : list)
            pack->SetTextSlot(entries + CR::NAME_BYTES * n++ + CR::NAME_TEXT, name);
        pack->SetU32(at + CR::NAMES_TITLE, title);
        pack->SetU32(at + CR::NAMES_COLUMNS, columns);
        pack->SetLocalSlot(at + CR::NAMES_LIST, entries);
        pack->SetU32(at + CR::NAMES_COUNT, n);
        return at;
    };
    const std::pair<uint32_t, uint32_t> entries[] = {
        {CR::ENTRY_TYPE_HEADING, heading(CONTENT_SET_TEXT_CREDITS_TITLE, 1)},
        {CR::ENTRY_TYPE_NAME_LIST, names(CONTENT_SET_TEXT_CREDITS_MAKERS, 1, {u"Ada Marsh", u"Bram Tidewell", u"Cora Vane"})},
        {CR::ENTRY_TYPE_HEADING, heading(CONTENT_SET_TEXT_CREDITS_THANKS, 0)},
        {CR::ENTRY_TYPE_NAME_LIST, names(0, 3, {u"Dov", u"Eli", u"Fen", u"Gus", u"Hal"})},
    };
    const uint32_t list = pack->AddBytes(CR::ENTRY_BYTES * 4);
    for (uint32_t i = 0; i < 4; ++i) {
        pack->SetU32(list + CR::ENTRY_BYTES * i + CR::ENTRY_TYPE, entries[i].first);
        pack->SetLocalSlot(list + CR::ENTRY_BYTES * i + CR::ENTRY_DATA, entries[i].second);
    }
    pack->SetLocalSlot(record + CR::CREDITS_ENTRIES, list);
    pack->SetU32(record + CR::CREDITS_ENTRY_COUNT, 4);
}

// The mail notice: a plain template under the notice's Guid.
void FillMailNotice(CContentPackBuilder* pack, uint32_t global) {
    using namespace MailClient;
    pack->SetStandardTypeInfo(CONTENT_TYPE_MAIL_TEMPLATE);
    Guid guid = {};
    std::memcpy(&guid, MAIL_NOTICE_GUID_WORDS, sizeof guid);
    const uint32_t record =
        pack->RecordOffset(pack->AddStandardRecord(CONTENT_TYPE_MAIL_TEMPLATE, global, &guid, 0, CONTENT_SET_MAIL_NOTICE,
                                                   u"Mail.Notice", nullptr, MAIL_TEMPLATE_BYTES));
    pack->SetU32(record + MAIL_TEMPLATE_FLAGS, TEMPLATE_FLAG_PLAIN);
    pack->SetU32(record + MAIL_TEMPLATE_SENDER_TEXT, CONTENT_SET_TEXT_MAIL_NOTICE_SENDER);
    pack->SetU32(record + MAIL_TEMPLATE_SUBJECT_TEXT, CONTENT_SET_TEXT_MAIL_NOTICE_SUBJECT);
    pack->SetU32(record + MAIL_TEMPLATE_TEXT, CONTENT_SET_TEXT_MAIL_NOTICE_BODY);
}

// The harbour's recurring notification, at version 0: not due until the
// server raises it.
void FillNotifications(CContentPackBuilder* pack, uint32_t global) {
    namespace NR = ContentSchema::NotificationRecord;
    pack->SetStandardTypeInfo(NR::CONTENT_TYPE_NOTIFICATION);
    Guid guid = {};
    GuidFromStr(CONTENT_SET_NOTIFICATION_VALUE + sizeof "Notification-" - 1, &guid);
    const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(NR::CONTENT_TYPE_NOTIFICATION, global, &guid, 0,
                                                                      CONTENT_SET_NOTIFICATION, u"Notifications.Fair",
                                                                      nullptr, NR::DEF_BYTES));
    pack->SetU32(record + NR::DEF_ICON, CONTENT_SET_NOTIFICATION_ICON);
    pack->SetU32(record + NR::DEF_HOVER_ICON, CONTENT_SET_NOTIFICATION_HOVER);
    pack->SetU32(record + NR::DEF_TOOLTIP, CONTENT_SET_TEXT_NOTIFICATION);
}

// The hero's profession record (the Ranger's, with its trait lines) gets
// one core specialization, open from level 1 in every slot, and one training
// track, open from level 30. The game server sends no build, so each slot
// starts empty and the hero button hints at the choice.
void FillBuild(CContentPackBuilder* pack, uint32_t global, uint32_t profession) {
    namespace BS = CharBuildSchema;
    namespace RTS = CharRewardTrackSchema;
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_REWARD_TRACK);
    const uint32_t training = pack->RecordOffset(pack->AddStandardRecord(
        Content::CONTENT_TYPE_REWARD_TRACK, global, nullptr, 0, CONTENT_SET_REWARD_TRACK_RANGER_TRAINING,
        u"RewardTracks.Ranger Training", nullptr, RTS::RECORD_BYTES));
    pack->SetU32(training + RTS::MIN_LEVEL, CONTENT_SET_RANGER_TRAINING_LEVEL);
    const uint32_t tracks = pack->AddBytes(4);
    pack->SetLocalSlot(tracks, training);
    pack->SetLocalSlot(profession + BS::PROF_TRACKS, tracks);
    pack->SetU32(profession + BS::PROF_TRACK_COUNT, 1);
    pack->SetStandardTypeInfo(BS::CONTENT_TYPE_SPECIALIZATION);
    const uint32_t specialization = pack->RecordOffset(
        pack->AddStandardRecord(BS::CONTENT_TYPE_SPECIALIZATION, global, nullptr, 0, CONTENT_SET_SPECIALIZATION,
                                u"Specializations.Wilds", nullptr, BS::SPECIALIZATION_BYTES));
    pack->SetU32(specialization + BS::SPECIALIZATION_MIN_LEVEL, 1);
    const uint32_t list = pack->AddBytes(4);
    pack->SetLocalSlot(list, specialization);
    pack->SetLocalSlot(profession + BS::PROF_SPECIALIZATIONS, list);
    pack->SetU32(profession + BS::PROF_SPECIALIZATION_COUNT, 1);
    for (uint32_t slot = 0; slot < CharClient::CHAR_SPECIALIZATION_SLOTS; ++slot)
        pack->SetU32(profession + BS::PROF_SLOT_LEVELS + 4 * slot, 1);
    pack->SetU32(profession + BS::PROF_ELITE_LEVEL, 80);
}

// The elite specialization Hero's summary names, with its own icons (the
// character list shows them in place of the profession's). No profession
// lists it: the played build stays as the game server sends it.
void FillHeroSpecialization(CContentPackBuilder* pack, uint32_t global) {
    namespace BS = CharBuildSchema;
    pack->SetStandardTypeInfo(BS::CONTENT_TYPE_SPECIALIZATION);
    const uint32_t record = pack->RecordOffset(
        pack->AddStandardRecord(BS::CONTENT_TYPE_SPECIALIZATION, global, nullptr, 0, DATAGEN_HERO_SPECIALIZATION,
                                u"Specializations.Warden", nullptr, BS::SPECIALIZATION_BYTES));
    pack->SetU32(record + BS::SPECIALIZATION_FLAGS, BS::SPECIALIZATION_FLAG_ELITE);
    pack->SetU32(record + BS::SPECIALIZATION_MIN_LEVEL, 80);
    for (uint32_t set = 0; set < 2; ++set)
        pack->SetU32(record + BS::SPECIALIZATION_ICONS + 4 * set, DATAGEN_HERO_SPECIALIZATION_ICONS[set]);
}

// The PvP definition's rank ranges, which the account awards name the
// account's PvP rank by.
void FillPvpRanks(CContentPackBuilder* pack, uint32_t pvp) {
    namespace CS = ContentSchema;
    const uint32_t ranges = pack->AddBytes(CONTENT_SET_PVP_RANKS * CS::RANK_BYTES);
    for (uint32_t r = 0; r < CONTENT_SET_PVP_RANKS; ++r) {
        const uint32_t range = ranges + r * CS::RANK_BYTES;
        pack->SetU32(range + CS::RANK_POINTS, CONTENT_SET_PVP_RANK_RANGES[r][0]);
        pack->SetU32(range + CS::RANK_FIRST, CONTENT_SET_PVP_RANK_RANGES[r][1]);
        pack->SetU32(range + CS::RANK_LAST, CONTENT_SET_PVP_RANK_RANGES[r][2]);
        pack->SetU32(range + CS::RANK_NAME_TEXT, CONTENT_SET_PVP_RANK_RANGES[r][3]);
    }
    pack->SetLocalSlot(pvp + CS::PVP_RANKS, ranges);
    pack->SetU32(pvp + CS::PVP_RANK_COUNT, CONTENT_SET_PVP_RANKS);
}

// The WvW rank table with its rank definitions, which the account awards
// name the account's WvW rank by.
void FillWvwRanks(CContentPackBuilder* pack, uint32_t global) {
    // The table is found by its Guid: its type's records index theirs.
    pack->SetStandardTypeInfo(CONTENT_SET_TYPE_WVW_RANK_TABLE);
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_WVW_RANK_DEF);
    const Guid guid = WvwConstRankTableGuid();
    const uint32_t table = pack->RecordOffset(pack->AddStandardRecord(
        CONTENT_SET_TYPE_WVW_RANK_TABLE, global, &guid, 0, 1, nullptr, nullptr, WvwSchema::RANK_TABLE_BYTES));
    const uint32_t entries = pack->AddBytes(CONTENT_SET_WVW_RANKS * WvwSchema::RANK_ENTRY_BYTES);
    for (uint32_t r = 0; r < CONTENT_SET_WVW_RANKS; ++r) {
        const uint32_t def = pack->RecordOffset(pack->AddStandardRecord(
            Content::CONTENT_TYPE_WVW_RANK_DEF, global, nullptr, 0, r + 1, nullptr, nullptr, WvwSchema::RANK_DEF_BYTES));
        pack->SetU32(def + WvwSchema::RANK_DEF_TITLE, CONTENT_SET_WVW_RANK_ROWS[r][1]);
        const uint32_t entry = entries + r * WvwSchema::RANK_ENTRY_BYTES;
        pack->SetLocalSlot(entry + WvwSchema::RANK_ENTRY_DEF, def);
        pack->SetU32(entry + WvwSchema::RANK_ENTRY_RANK, CONTENT_SET_WVW_RANK_ROWS[r][0]);
    }
    pack->SetLocalSlot(table + WvwSchema::RANK_TABLE_ENTRIES, entries);
    pack->SetU32(table + WvwSchema::RANK_TABLE_ENTRY_COUNT, CONTENT_SET_WVW_RANKS);
}

// The harbour fair's announcement: two plain lines (the first voiceless,
// with the list's text as its parameter), background row 0, visual row 0,
// 3 s, holding its alert.
void FillAnnouncements(CContentPackBuilder* pack, uint32_t global) {
    namespace AR = ContentSchema::AnnouncementRecord;
    pack->SetStandardTypeInfo(AR::CONTENT_TYPE_ANNOUNCEMENT);
    const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(AR::CONTENT_TYPE_ANNOUNCEMENT, global, nullptr, 0,
                                                                      CONTENT_SET_ANNOUNCEMENT, u"Announcements.Fair",
                                                                      nullptr, AR::DEF_BYTES));
    const auto message = [&](uint32_t slot, uint32_t textId) {
        const uint32_t text = pack->AddBytes(AR::TEXT_BYTES);
        pack->SetU32(text + AR::TEXT_ID, textId);
        const uint32_t line = pack->AddBytes(AR::MESSAGE_BYTES);
        pack->SetU32(line + AR::MESSAGE_TYPE, AR::MESSAGE_TYPE_TEXT);
        pack->SetLocalSlot(line + AR::MESSAGE_DATA, text);
        pack->SetLocalSlot(record + slot, line);
    };
    message(AR::DEF_MESSAGE_FIRST, CONTENT_SET_TEXT_ANNOUNCEMENT_FIRST);
    message(AR::DEF_MESSAGE_SECOND, CONTENT_SET_TEXT_ANNOUNCEMENT_SECOND);
    const uint32_t background = pack->AddBytes(AR::BACKGROUND_BYTES);
    pack->SetLocalSlot(record + AR::DEF_BACKGROUND, background);
    const uint32_t visual = pack->AddBytes(AR::VISUAL_BYTES);
    pack->SetLocalSlot(record + AR::DEF_VISUAL, visual);
    pack->SetU32(record + AR::DEF_SECONDS, ContentSetFloatBits(3.0f));
    pack->SetU32(record + AR::DEF_FLAGS, AR::DEF_FLAG_HOLDS_ALERT);
}

// The survey the game peer offers: a rating, a line of text, a rating, two
// minutes to answer.
void FillSurveys(CContentPackBuilder* pack, uint32_t global) {
    namespace SR = ContentSchema::SurveyRecord;
    pack->SetStandardTypeInfo(SR::CONTENT_TYPE_SURVEY);
    const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(SR::CONTENT_TYPE_SURVEY, global, nullptr, 0,
                                                                      CONTENT_SET_SURVEY, u"Surveys.Meadow", nullptr,
                                                                      SR::SURVEY_RECORD_BYTES));
    const std::pair<uint32_t, uint32_t> questions[] = {{0, CONTENT_SET_TEXT_SURVEY_FIGHT},
                                                       {1, CONTENT_SET_TEXT_SURVEY_WISH},
                                                       {0, CONTENT_SET_TEXT_SURVEY_AGAIN}};
    const uint32_t list = pack->AddBytes(SR::QUESTION_BYTES * 3);
    for (uint32_t i = 0; i < 3; ++i) {
        pack->SetU32(list + SR::QUESTION_BYTES * i + SR::QUESTION_KIND, questions[i].first);
        pack->SetU32(list + SR::QUESTION_BYTES * i + SR::QUESTION_TEXT, questions[i].second);
    }
    pack->SetU32(record + SR::SURVEY_TITLE_TEXT, CONTENT_SET_TEXT_SURVEY_TITLE);
    pack->SetLocalSlot(record + SR::SURVEY_QUESTIONS, list);
    pack->SetU32(record + SR::SURVEY_QUESTION_COUNT, 3);
    pack->SetU32(record + SR::SURVEY_TIME_LIMIT_MS, 120000);
}

void FillQuests(CContentPackBuilder* pack, uint32_t global) {
    pack->SetStandardTypeInfo(CharQuestSchema::CONTENT_TYPE_QUEST);
    for (const auto& [id, name, title] : {std::tuple{CONTENT_SET_QUEST_MILL, u"Quests.The Mill", CONTENT_SET_TEXT_QUEST_MILL},
                                          std::tuple{CONTENT_SET_QUEST_FENS, u"Quests.The Fens", CONTENT_SET_TEXT_QUEST_FENS}}) {
        const uint32_t quest = pack->RecordOffset(pack->AddStandardRecord(CharQuestSchema::CONTENT_TYPE_QUEST, global,
                                                                         nullptr, 0, id, name, nullptr,
                                                                         CharQuestSchema::QUEST_BYTES));
        pack->SetU32(quest + CharQuestSchema::QUEST_TITLE, title);
    }
}

// The instruments players of the world take up: the bard's lute.
// The map layers the game peer activates (data ids 1 and 2): the first
// hides the props of tag 1; the second shows them again and turns the
// props of tag 2 with the mill's animation.
void FillMapLayers(CContentPackBuilder* pack, uint32_t global) {
    namespace MS = MapLayerSchema;
    constexpr uint32_t TAG_GATE = MAPGEN_TAG_GATE, TAG_WHEEL = MAPGEN_TAG_WHEEL;
    constexpr uint64_t TURN_ANIMATION = 0x4D696C6C;
    // The tag records the map's prop keys name.
    pack->SetStandardTypeInfo(TagSchema::CONTENT_TYPE_TAG);
    for (const auto& [guid, value] : {std::pair{MAPGEN_TAG_GATE_GUID, TAG_GATE}, std::pair{MAPGEN_TAG_WHEEL_GUID, TAG_WHEEL}}) {
        const uint32_t tag = pack->RecordOffset(pack->AddStandardRecord(TagSchema::CONTENT_TYPE_TAG, global, &guid, 0, 0,
                                                                        nullptr, nullptr, TagSchema::TAG_BYTES));
        pack->SetU32(tag + TagSchema::TAG_VALUE, value);
    }
    // The stream's sound location (type 86): the map's audio region 3 where
    // it lies, with the stream's tag.
    pack->SetStandardTypeInfo(TagSchema::CONTENT_TYPE_TAGGED_A);
    const uint32_t stream = pack->RecordOffset(pack->AddStandardRecord(TagSchema::CONTENT_TYPE_TAGGED_A, global,
                                                                       nullptr, 0, MAPGEN_STREAM_REGION, nullptr,
                                                                       nullptr, TagSchema::TAGGED_A_BYTES));
    const uint32_t streamTags = pack->AddBytes(4);
    pack->SetU32(streamTags, MAPGEN_TAG_STREAM);
    pack->SetLocalSlot(stream + TagSchema::TAGGED_A_TAGS, streamTags);
    pack->SetU32(stream + TagSchema::TAGGED_A_TAG_COUNT, 1);
    pack->SetU32(stream + TagSchema::TAGGED_A_LOCATION_KIND, TagSchema::TAGGED_A_LOCATION_POINT);
    const float streamAt[3] = {MAPGEN_STREAM_AT[0], MAPGEN_STREAM_AT[1], MAPGEN_STREAM_AT[2]};
    for (uint32_t i = 0; i < 3; ++i)
        pack->SetU32(stream + TagSchema::TAGGED_A_LOCATION + 4 * i, std::bit_cast<uint32_t>(streamAt[i]));
    pack->SetStandardTypeInfo(MS::CONTENT_TYPE_MAP_LAYER);
    // Layer 1 hides the gate and silences the stream; layer 2 shows the
    // gate, turns the wheel and lets the stream sound again.
    const struct {
        uint32_t id;
        std::initializer_list<std::tuple<uint32_t, uint32_t, uint64_t>> effects;
        uint32_t streamSound;
    } layers[] = {{1, {{MapLayerClient::MAP_LAYER_EFFECT_HIDE, TAG_GATE, 0}}, MapLayerClient::MAP_LAYER_AUDIO_EFFECT_DISABLE},
                  {2,
                   {{MapLayerClient::MAP_LAYER_EFFECT_SHOW, TAG_GATE, 0},
                    {MapLayerClient::MAP_LAYER_EFFECT_ANIMATE, TAG_WHEEL, TURN_ANIMATION}},
                   MapLayerClient::MAP_LAYER_AUDIO_EFFECT_ENABLE}};
    for (const auto& layer : layers) {
        const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(
            MS::CONTENT_TYPE_MAP_LAYER, global, nullptr, 0, layer.id, nullptr, nullptr, MS::LAYER_BYTES));
        const uint32_t count = static_cast<uint32_t>(layer.effects.size());
        const uint32_t effects = pack->AddBytes(count * MS::PROP_EFFECT_BYTES);
        uint32_t at = effects;
        for (const auto& [type, tag, data] : layer.effects) {
            pack->SetU32(at, type);
            pack->SetU32(at + 4, tag);
            pack->SetU64(at + 8, data);
            at += MS::PROP_EFFECT_BYTES;
        }
        pack->SetLocalSlot(record + MS::LAYER_PROP_EFFECTS, effects);
        pack->SetU32(record + MS::LAYER_PROP_EFFECT_COUNT, count);
        const uint32_t audio = pack->AddBytes(MS::AUDIO_EFFECT_BYTES);
        pack->SetU32(audio, MAPGEN_TAG_STREAM);
        pack->SetU32(audio + 4, layer.streamSound);
        pack->SetLocalSlot(record + MS::LAYER_AUDIO_EFFECTS, audio);
        pack->SetU32(record + MS::LAYER_AUDIO_EFFECT_COUNT, 1);
    }
}

void FillInstruments(CContentPackBuilder* pack, uint32_t global) {
    constexpr uint32_t CONTENT_TYPE_INSTRUMENT = 90;
    pack->SetStandardTypeInfo(CONTENT_TYPE_INSTRUMENT);
    pack->AddStandardRecord(CONTENT_TYPE_INSTRUMENT, global, nullptr, 0, CONTENT_SET_INSTRUMENT_LUTE,
                            u"Instruments.Lute", nullptr);
}

// The world's global audio and the story scenes' audio: each names the
// script vl2-mapgen writes for it and the handle it plays under.
void FillAudioDefs(CContentPackBuilder* pack, uint32_t global) {
    using namespace ContentSchema;
    const struct {
        uint32_t type;
        Guid guid;
        const char16_t* name;
        const char* handle;
        uint32_t scriptFile;
    } defs[] = {{Content::CONTENT_TYPE_AUDIO_DEF, AUDIO_DEF_GLOBAL_GUID, u"Audio.World", MAPGEN_WORLD_AUDIO_HANDLE,
                 MAPGEN_WORLD_AUDIO_SCRIPT_ID},
                {Content::CONTENT_TYPE_STORY_AUDIO, AUDIO_DEF_STORY_GUID, u"Audio.Story", MAPGEN_STORY_AUDIO_HANDLE,
                 MAPGEN_STORY_AUDIO_SCRIPT_ID}};
    for (const auto& def : defs) {
        pack->SetStandardTypeInfo(def.type);
        const uint32_t record = pack->RecordOffset(
            pack->AddStandardRecord(def.type, global, &def.guid, 0, 0, def.name, nullptr, AUDIO_DEF_BYTES));
        pack->SetU64(record + AUDIO_DEF_SCRIPT, Token64(def.handle).Bits());
        ContentSetIconSlot(pack, record + AUDIO_DEF_FILE, def.scriptFile);
    }
}

void SetFloatsAt(CContentPackBuilder* pack, uint32_t offset, std::initializer_list<float> values) {
    uint32_t at = offset;
    for (float value : values) {
        pack->SetU32(at, ContentSetFloatBits(value));
        at += 4;
    }
}

// The played map's landmarks: two points of interest of kind 0 (neither
// shrines nor unlock points) north-east and south-west of the hero's start,
// and a shrine (kind 1) at its middle, listed in the layout map at their map
// positions.
void AddLandmarks(CContentPackBuilder* pack, uint32_t global, uint32_t layoutMap, uint32_t mapDef) {
    namespace MS = MapLayoutSchema;
    struct Landmark {
        uint32_t id, text;
        float x, y;
    } const landmarks[2] = {{CONTENT_SET_POI_LIGHTHOUSE, CONTENT_SET_TEXT_POI_LIGHTHOUSE, 700, 450},
                            {CONTENT_SET_POI_QUARRY, CONTENT_SET_TEXT_POI_QUARRY, -900, -550}};
    pack->SetStandardTypeInfo(PoiSchema::CONTENT_TYPE_POI);
    const uint32_t entries = pack->AddBytes(MS::POI_BYTES * 3);
    for (unsigned i = 0; i < 2; ++i) {
        const uint32_t def = pack->RecordOffset(pack->AddStandardRecord(
            PoiSchema::CONTENT_TYPE_POI, global, nullptr, 0, landmarks[i].id, nullptr, nullptr, PoiSchema::POI_BYTES));
        pack->SetLocalSlot(def + PoiSchema::POI_MAP, mapDef);
        pack->SetU32(def + PoiSchema::POI_NAME_TEXT, landmarks[i].text);
        pack->SetU32(def + PoiSchema::POI_TYPE, 0);
        const uint32_t entry = entries + i * MS::POI_BYTES;
        pack->SetU32(entry + MS::POI_ID, landmarks[i].id);
        SetFloatsAt(pack, entry + MS::POI_POSITION, {landmarks[i].x, landmarks[i].y});
        pack->SetLocalSlot(entry + MS::POI_MAP_DEF, mapDef);
    }
    // The shrine by the start, known to the client once the server
    // registers it; its layout entry is where travel costs are measured from.
    const uint32_t shrine = pack->RecordOffset(pack->AddStandardRecord(
        PoiSchema::CONTENT_TYPE_POI, global, nullptr, 0, CONTENT_SET_POI_SHRINE, nullptr, nullptr, PoiSchema::POI_BYTES));
    pack->SetLocalSlot(shrine + PoiSchema::POI_MAP, mapDef);
    pack->SetU32(shrine + PoiSchema::POI_NAME_TEXT, CONTENT_SET_TEXT_POI_SHRINE);
    pack->SetU32(shrine + PoiSchema::POI_TYPE, PoiSchema::TYPE_RES_SHRINE);
    const uint32_t entry = entries + 2 * MS::POI_BYTES;
    pack->SetU32(entry + MS::POI_ID, CONTENT_SET_POI_SHRINE);
    SetFloatsAt(pack, entry + MS::POI_POSITION, {0, 0});
    pack->SetLocalSlot(entry + MS::POI_MAP_DEF, mapDef);
    pack->SetLocalSlot(layoutMap + MS::MAP_POIS, entries);
    pack->SetU32(layoutMap + MS::MAP_POI_COUNT, 3);
    // The travel values the waypoints' costs are worked out from: a base
    // cost, no distance or level part.
    const struct {
        PoiSchema::TravelValue value;
        uint32_t type;
        uint32_t word;
    } travel[] = {{PoiSchema::TRAVEL_BASE_MAP, Content::CONTENT_TYPE_NUMBER, ContentSetFloatBits(CONTENT_SET_TRAVEL_BASE_COST)},
                  {PoiSchema::TRAVEL_DISTANCE, Content::CONTENT_TYPE_NUMBER, ContentSetFloatBits(100000.0f)},
                  {PoiSchema::TRAVEL_DISTANCE_MULTIPLIER, Content::CONTENT_TYPE_NUMBER, ContentSetFloatBits(0.0f)},
                  {PoiSchema::TRAVEL_PER_LEVEL, Content::CONTENT_TYPE_NUMBER, ContentSetFloatBits(0.0f)},
                  {PoiSchema::TRAVEL_REVIVE_MULTIPLIER, Content::CONTENT_TYPE_NUMBER, ContentSetFloatBits(0.0f)},
                  {PoiSchema::TRAVEL_START_LEVEL, Content::CONTENT_TYPE_INTEGER, 0},
                  {PoiSchema::TRAVEL_PLAYER_LEVEL_DISCOUNT, Content::CONTENT_TYPE_INTEGER, 0}};
    for (const auto& t : travel) {
        pack->SetStandardTypeInfo(t.type);
        const Guid guid = PoiSchema::TravelValueGuid(t.value);
        const uint32_t value = pack->RecordOffset(
            pack->AddStandardRecord(t.type, 0, &guid, 0, 0, nullptr, nullptr, ContentSchema::VALUE_RECORD_BYTES));
        pack->SetU32(value + ContentSchema::VALUE_RECORD_VALUE, t.word);
    }
    // The continent's bytes that follow go on as after the points.
    pack->SetStandardTypeInfo(PoiSchema::CONTENT_TYPE_POI);
}

// The continent the played map lies on, as the world map draws it (each
// map named at its centre): two
// floors (ids 1 and 2) of one region holding the played map (its 6144 units square
// on the continent's 1536) between two neighbours of its own, the Fens to
// the west and the Heights to the north-east.
void FillContinent(CContentPackBuilder* pack, uint32_t global, uint32_t playMap) {
    namespace MS = MapLayoutSchema;
    pack->SetStandardTypeInfo(MS::CONTENT_TYPE_CONTINENT);
    struct LayoutMap {
        uint32_t def;
        float continent[4];
        uint32_t nameText;
    };
    // The rectangles the floors' map images show (tools/MapGen/MapGenWorldMapFloors.h).
    const auto& r = MAPGEN_WORLD_MAP_RECTS;
    LayoutMap maps[3] = {{playMap, {r[0][0], r[0][1], r[0][2], r[0][3]}, CONTENT_SET_TEXT_LABEL_COAST},
                         {0, {r[1][0], r[1][1], r[1][2], r[1][3]}, CONTENT_SET_TEXT_LABEL_FENS},
                         {0, {r[2][0], r[2][1], r[2][2], r[2][3]}, CONTENT_SET_TEXT_LABEL_HEIGHTS}};
    const std::pair<uint32_t, const char16_t*> neighbours[2] = {{CONTENT_SET_FENS_MAP_ID, u"Maps.Fens"},
                                                                {CONTENT_SET_HEIGHTS_MAP_ID, u"Maps.Heights"}};
    for (unsigned n = 0; n < 2; ++n) {
        const uint32_t def = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_MAP, global, nullptr, 0,
                                                                       neighbours[n].first, neighbours[n].second,
                                                                       nullptr, ContentSchema::MAP_DEF_FULL_BYTES));
        pack->SetU32(def + MissionMap::MAP_DEF_TYPE, CONTENT_SET_PLAY_MAP_TYPE);
        // Its name, as the dungeon join dialog's title shows it.
        pack->SetU32(def + MapLayoutSchema::MAP_DEF_NAME_TEXT, maps[n + 1].nameText);
        maps[n + 1].def = def;
    }
    // The configured default map (entry 469): the Heights, where the
    // instance dialogs send a player who has no last public map.
    using ContentSchema::CONFIG_RECORD_BYTES, ContentSchema::CONFIG_RECORD_VALUE, ContentSchema::VALUE_CELL_PAYLOAD;
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_CONFIGURATION);
    const Guid defaultMap = CfgTableRowGuid(CONTENT_SET_CONFIG_DEFAULT_MAP);
    const uint32_t config = pack->RecordOffset(pack->AddStandardRecord(
        Content::CONTENT_TYPE_CONFIGURATION, 0, &defaultMap, 0, 0, nullptr, nullptr, CONFIG_RECORD_BYTES));
    pack->SetU32(config + CONFIG_RECORD_VALUE, Content::CONTENT_TYPE_MAP);
    pack->SetLocalSlot(config + CONFIG_RECORD_VALUE + VALUE_CELL_PAYLOAD, maps[2].def);
    pack->SetStandardTypeInfo(MS::CONTENT_TYPE_CONTINENT);
    const uint32_t slots = pack->AddBytes(4 * 3);
    for (unsigned m = 0; m < 3; ++m) {
        const uint32_t layoutMap = pack->AddBytes(MS::LAYOUT_MAP_BYTES);
        pack->SetLocalSlot(layoutMap + MS::MAP_DEF, maps[m].def);
        // The map's own units: the played map is centred on its origin.
        const float w = (maps[m].continent[2] - maps[m].continent[0]) * 2.0f;
        const float h = (maps[m].continent[3] - maps[m].continent[1]) * 2.0f;
        SetFloatsAt(pack, layoutMap + MS::MAP_RECT, {-w, -h, w, h});
        SetFloatsAt(pack, layoutMap + MS::MAP_CONTINENT_RECT,
                    {maps[m].continent[0], maps[m].continent[1], maps[m].continent[2], maps[m].continent[3]});
        pack->SetU32(layoutMap + MS::MAP_NAME_TEXT, maps[m].nameText);
        if (m == 0) {
            AddLandmarks(pack, global, layoutMap, maps[m].def);
            s_coastLayoutMap = layoutMap;
        }
        pack->SetLocalSlot(slots + 4 * m, layoutMap);
    }
    const uint32_t region = pack->AddBytes(MS::REGION_BYTES);
    pack->SetLocalSlot(region + MS::REGION_MAPS, slots);
    pack->SetU32(region + MS::REGION_MAP_COUNT, 3);
    const uint32_t regionSlots = pack->AddBytes(4);
    pack->SetLocalSlot(regionSlots, region);
    // Floors 1 (the ground) and 2 (the upper storeys) of the same region.
    const uint32_t floorSlots = pack->AddBytes(4 * 2);
    for (uint32_t f = 0; f < 2; ++f) {
        const uint32_t floor = pack->AddBytes(MS::FLOOR_BYTES);
        pack->SetU32(floor + MS::FLOOR_ID, f + 1);
        pack->SetLocalSlot(floor + MS::FLOOR_REGIONS, regionSlots);
        pack->SetU32(floor + MS::FLOOR_REGION_COUNT, 1);
        // Its map images at the four zoom levels, as vl2-mapgen writes them;
        // the whole floor may be viewed (view all zero).
        pack->SetU32(floor + MS::FLOOR_WIDTH, MAPGEN_WORLD_MAP_FLOOR_SIDE);
        pack->SetU32(floor + MS::FLOOR_HEIGHT, MAPGEN_WORLD_MAP_FLOOR_SIDE);
        for (uint32_t level = 0; level < MAPGEN_WORLD_MAP_LEVELS; ++level)
            pack->SetU32(floor + MS::FLOOR_IMAGES + 4 * level, MapGenWorldMapImageId(f + 1, level));
        pack->SetLocalSlot(floorSlots + 4 * f, floor);
    }
    const uint32_t continent = pack->RecordOffset(pack->AddRecord(MS::CONTENT_TYPE_CONTINENT, MS::CONTINENT_BYTES, global));
    pack->SetLocalSlot(continent + MS::CONTINENT_FLOORS, floorSlots);
    pack->SetU32(continent + MS::CONTINENT_FLOOR_COUNT, 2);
}

// The played map's definition: its type as the map table has it, the flag
// that counts its completion,
// no PvP game, the art of its loading screen, and its audio script (MapGenAudioDefs.h), which the game
// plays under the map's handle from map entry on. It lists no PvP stats,
// and the PvP definition lists none. A party's group-finding reason (the
// reason table's first) covers the map, so the game server's offer of group
// finding there names it.
bool s_playMapDelvane = false;
bool s_playMapMarked = false;

// The marked region: a record of type 229 under its fixed Guid whose body,
// after the common header, is a layout region listing the played map.
void AddMarkedRegion(CContentPackBuilder* pack, uint32_t global, uint32_t playMap) {
    namespace MS = MapLayoutSchema;
    constexpr uint32_t REGION_RECORD_TYPE = 229;
    constexpr uint32_t WORDS[4] = {0xfc0c11d4, 0x451b61a2, 0x717e79b0, 0x85560ad4};
    Guid guid = {};
    std::memcpy(&guid, WORDS, sizeof guid);
    pack->SetStandardTypeInfo(REGION_RECORD_TYPE);
    const uint32_t region =
        pack->RecordOffset(pack->AddStandardRecord(REGION_RECORD_TYPE, global, &guid, 0, 1, nullptr, nullptr,
                                                   ContentSchema::RECORD_HEADER_BYTES + MS::REGION_BYTES)) +
        ContentSchema::RECORD_HEADER_BYTES;
    const uint32_t layoutMap = pack->AddBytes(MS::LAYOUT_MAP_BYTES);
    pack->SetLocalSlot(layoutMap + MS::MAP_DEF, playMap);
    const uint32_t slots = pack->AddBytes(4);
    pack->SetLocalSlot(slots, layoutMap);
    pack->SetLocalSlot(region + MS::REGION_MAPS, slots);
    pack->SetU32(region + MS::REGION_MAP_COUNT, 1);
}

void FillPlayMap(CContentPackBuilder* pack, uint32_t global) {
    using namespace ContentSchema;
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_MAP);
    const uint32_t map = pack->RecordOffset(pack->AddStandardRecord(
        Content::CONTENT_TYPE_MAP, global, nullptr, 0, CONTENT_SET_PLAY_MAP_ID, u"Maps.Coast", nullptr, MAP_DEF_FULL_BYTES));
    pack->SetU32(map + MissionMap::MAP_DEF_TYPE, CONTENT_SET_PLAY_MAP_TYPE);
    // Its name, as the layout names it on the continent.
    pack->SetU32(map + MapLayoutSchema::MAP_DEF_NAME_TEXT, CONTENT_SET_TEXT_LABEL_COAST);
    // It counts completion (its landmarks), for its meters and progress.
    constexpr uint32_t MAP_FLAG_DELVANE = 1u << 11;
    pack->SetU32(map + MissionMap::MAP_DEF_FLAGS,
                 PoiSchema::MAP_FLAG_COMPLETION | (s_playMapDelvane ? MAP_FLAG_DELVANE : 0));
    pack->SetU32(map + CharMapLayoutSchema::MAP_FLAGS, CharMapLayoutSchema::MAP_FLAG_COUNTS_PROGRESS);
    pack->SetU32(map + MissionMap::MAP_DEF_PVP_TYPE, MissionMap::PVP_TYPES);
    ContentSetIconSlot(pack, map + MAP_LOADING_ART, CONTENT_SET_LOADING_ART_COAST);
    const uint32_t script = pack->AddBytes(MAP_AUDIO_SCRIPT_BYTES);
    pack->SetU64(script + MAP_AUDIO_SCRIPT_HANDLE, Token64(MAPGEN_MAP_AUDIO_HANDLE).Bits());
    ContentSetIconSlot(pack, script + MAP_AUDIO_SCRIPT_FILE, MAPGEN_MAP_AUDIO_SCRIPT_ID);
    pack->SetLocalSlot(map + MAP_AUDIO_SCRIPTS, script);
    pack->SetU32(map + MAP_AUDIO_SCRIPT_COUNT, 1);
    // Its reward track, the one the game server names for it (420).
    const uint32_t tracks = pack->AddBytes(4);
    pack->SetLocalSlot(tracks, ContentSetFillRewardTrack(pack, global));
    pack->SetLocalSlot(map + CharRewardTrackSchema::MAP_TRACKS, tracks);
    pack->SetU32(map + CharRewardTrackSchema::MAP_TRACK_COUNT, 1);
    pack->SetStandardTypeInfo(PVP_CONTENT_TYPE_DEF);
    FillPvpRanks(pack, pack->RecordOffset(pack->AddStandardRecord(PVP_CONTENT_TYPE_DEF, global, nullptr, 0, 0,
                                                                  nullptr, nullptr, PVP_DEF_BYTES)));
    // The group finder's reasons over the map: the coast's patrol, of the
    // open world, and the quarry's delve, which asks a rank of the party.
    pack->SetStandardTypeInfo(LfgClient::CONTENT_TYPE_LFG_REASON);
    const uint32_t covered = pack->AddBytes(4);
    pack->SetLocalSlot(covered, map);
    struct Reason {
        const char16_t* name;
        uint32_t kind, nameText, descriptionText, picture, rank;
    };
    for (const Reason& r : {Reason{u"Lfg.Coast", 0, CONTENT_SET_TEXT_LFG_COAST_NAME,
                                   CONTENT_SET_TEXT_LFG_COAST_DESCRIPTION, CONTENT_SET_PICTURE_LFG_COAST, 0},
                            Reason{u"Lfg.Quarry", LfgClient::LFG_REASON_KIND_SCALED_DUNGEON,
                                   CONTENT_SET_TEXT_LFG_QUARRY_NAME, CONTENT_SET_TEXT_LFG_QUARRY_DESCRIPTION, 0,
                                   CONTENT_SET_LFG_QUARRY_RANK}}) {
        const uint32_t reason = pack->RecordOffset(pack->AddStandardRecord(
            LfgClient::CONTENT_TYPE_LFG_REASON, global, nullptr, 0, 0, r.name, nullptr, LfgClient::LFG_REASON_RECORD_BYTES));
        pack->SetU32(reason + LfgClient::LFG_REASON_ENABLED, 1);
        pack->SetU32(reason + LfgClient::LFG_REASON_KIND, r.kind);
        pack->SetLocalSlot(reason + LfgClient::LFG_REASON_CONTENT, covered);
        pack->SetU32(reason + LfgClient::LFG_REASON_CONTENT_COUNT, 1);
        pack->SetU32(reason + LfgClient::LFG_REASON_NAME_TEXT, r.nameText);
        pack->SetU32(reason + LfgClient::LFG_REASON_DESCRIPTION_TEXT, r.descriptionText);
        pack->SetU32(reason + LfgClient::LFG_REASON_REQUIRED_RANK, r.rank);
        if (r.picture)
            ContentSetIconSlot(pack, reason + LfgClient::LFG_REASON_PICTURE, r.picture);
    }
    // Their categories (0 and the delves' 1), in the order the tab shows them.
    namespace LC = ContentSchema::LfgCategoryRecord;
    pack->SetStandardTypeInfo(LC::CONTENT_TYPE_LFG_CATEGORY);
    struct Category {
        const char16_t* name;
        uint32_t id, icon, nameText, tooltipText;
    };
    for (const Category& c :
         {Category{u"Lfg.OpenWorld", 0, CONTENT_SET_ICON_LFG_OPEN_WORLD, CONTENT_SET_TEXT_LFG_OPEN_WORLD,
                   CONTENT_SET_TEXT_LFG_OPEN_WORLD_TIP},
          Category{u"Lfg.Delves", LfgClient::LFG_REASON_KIND_SCALED_DUNGEON, CONTENT_SET_ICON_LFG_DELVES,
                   CONTENT_SET_TEXT_LFG_DELVES, CONTENT_SET_TEXT_LFG_DELVES_TIP}}) {
        const uint32_t category = pack->RecordOffset(pack->AddStandardRecord(
            LC::CONTENT_TYPE_LFG_CATEGORY, global, nullptr, 0, 0, c.name, nullptr, LC::CATEGORY_BYTES));
        pack->SetU32(category + LC::CATEGORY_ID, c.id);
        pack->SetU32(category + LC::CATEGORY_ICON, c.icon);
        pack->SetU32(category + LC::CATEGORY_NAME_TEXT, c.nameText);
        pack->SetU32(category + LC::CATEGORY_TOOLTIP_TEXT, c.tooltipText);
    }
    FillContinent(pack, global, map);
    FillNavigation(pack, global);
    if (s_playMapMarked)
        AddMarkedRegion(pack, global, map);
}

// The waypoint marker's definition: its icon, size, filter and radius;
// the bang marker's: its bang's file and its name.
void FillMarkers(CContentPackBuilder* pack, uint32_t global) {
    namespace MD = MarkerDefSchema;
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_MARKER);
    const uint32_t record = pack->RecordOffset(
        pack->AddStandardRecord(Content::CONTENT_TYPE_MARKER, global, nullptr, CONTENT_SET_MARKER_WAYPOINT, 0,
                                u"Markers.Waypoint", nullptr, ContentSchema::RECORD_HEADER_BYTES + MD::BYTES));
    const uint32_t fields = record + ContentSchema::RECORD_HEADER_BYTES;
    pack->SetU32(fields + MD::ICON_FILE_ID, CONTENT_SET_ICON_MEND);
    pack->SetU32(fields + MD::ICON_WIDTH, ContentSetFloatBits(32.0f));
    pack->SetU32(fields + MD::ICON_HEIGHT, ContentSetFloatBits(32.0f));
    pack->SetU32(fields + MD::FILTER_TYPE, 0);
    pack->SetU32(fields + MD::RADIUS, ContentSetFloatBits(CONTENT_SET_MARKER_WAYPOINT_RADIUS));
    pack->SetU32(fields + MD::NAME_TEXT, CONTENT_SET_TEXT_MARKER_WAYPOINT);
    const uint32_t bang = pack->RecordOffset(
        pack->AddStandardRecord(Content::CONTENT_TYPE_MARKER, global, nullptr, CONTENT_SET_MARKER_BANG, 0,
                                u"Markers.Bang", nullptr, ContentSchema::RECORD_HEADER_BYTES + MD::BYTES));
    ContentSetIconSlot(pack, bang + ContentSchema::RECORD_HEADER_BYTES + MD::BANG, CONTENT_SET_BANG_FILE);
    pack->SetU32(bang + ContentSchema::RECORD_HEADER_BYTES + MD::FILTER_TYPE, 0);
    pack->SetU32(bang + ContentSchema::RECORD_HEADER_BYTES + MD::NAME_TEXT, CONTENT_SET_TEXT_MARKER_BANG);
    // The commander's tag.
    const uint32_t commander = pack->RecordOffset(
        pack->AddStandardRecord(Content::CONTENT_TYPE_MARKER, global, nullptr, CONTENT_SET_MARKER_COMMANDER, 0,
                                u"Markers.Commander", nullptr, ContentSchema::RECORD_HEADER_BYTES + MD::BYTES));
    const uint32_t tag = commander + ContentSchema::RECORD_HEADER_BYTES;
    pack->SetU32(tag + MD::FLAGS, CONTENT_SET_MARKER_COMMANDER_FLAGS);
    pack->SetU32(tag + MD::ICON_FILE_ID, CONTENT_SET_ICON_FLARE);
    pack->SetU32(tag + MD::ICON_WIDTH, ContentSetFloatBits(32.0f));
    pack->SetU32(tag + MD::ICON_HEIGHT, ContentSetFloatBits(32.0f));
    pack->SetU32(tag + MD::FILTER_TYPE, 0);
    Guid icon = {};
    GuidFromStr(Ui::QL_SQUAD_DEFAULT_ICON, &icon);
    pack->SetStandardTypeInfo(Ui::QL_SQUAD_CONTENT_TYPE_ICON);
    // The commander icon the squad section starts from (the default icon's
    // Guid, the commander's tag), then the others it offers, each naming a
    // marker with art.
    const struct {
        const Guid* guid;
        uint32_t uid, marker;
        const char16_t* name;
    } icons[] = {
        {&icon, CONTENT_SET_SQUAD_ICON, CONTENT_SET_MARKER_COMMANDER, u"Squads.Icons.Commander"},
        {nullptr, CONTENT_SET_SQUAD_ICON + 1, CONTENT_SET_MARKER_GROUP_FIRST, u"Squads.Icons.Mend"},
        {nullptr, CONTENT_SET_SQUAD_ICON + 2, CONTENT_SET_MARKER_GROUP_FIRST + 1, u"Squads.Icons.Bolt"},
        {nullptr, CONTENT_SET_SQUAD_ICON + 3, CONTENT_SET_MARKER_GROUP_FIRST + 3, u"Squads.Icons.Pelt"},
    };
    for (const auto& i : icons) {
        const uint32_t at = pack->RecordOffset(
            pack->AddStandardRecord(Ui::QL_SQUAD_CONTENT_TYPE_ICON, global, i.guid, i.uid, 0, i.name, nullptr,
                                    ContentSchema::RECORD_HEADER_BYTES + Ui::QL_SQUAD_ICON_BYTES));
        pack->SetU32(at + ContentSchema::RECORD_HEADER_BYTES + Ui::QL_SQUAD_ICON_MARKER, i.marker);
    }
    // The group waypoints, each under its configuration row.
    constexpr uint32_t ICONS[4] = {CONTENT_SET_ICON_MEND, CONTENT_SET_ICON_BOLT, CONTENT_SET_ICON_FLARE,
                                   CONTENT_SET_ICON_PELT};
    for (uint32_t i = 0; i < 4; ++i) {
        const Guid guid = CfgTableRowGuid(CONTENT_SET_CONFIG_GROUP_WAYPOINTS[i]);
        const uint32_t group = pack->RecordOffset(pack->AddStandardRecord(
            Content::CONTENT_TYPE_MARKER, global, &guid, CONTENT_SET_MARKER_GROUP_FIRST + i, 0, nullptr, nullptr,
            ContentSchema::RECORD_HEADER_BYTES + MD::BYTES));
        const uint32_t at = group + ContentSchema::RECORD_HEADER_BYTES;
        pack->SetU32(at + MD::ICON_FILE_ID, ICONS[i]);
        pack->SetU32(at + MD::ICON_WIDTH, ContentSetFloatBits(32.0f));
        pack->SetU32(at + MD::ICON_HEIGHT, ContentSetFloatBits(32.0f));
        pack->SetU32(at + MD::FILTER_TYPE, 0);
        pack->SetU32(at + MD::NAME_TEXT, CONTENT_SET_TEXT_GROUP_WAYPOINT_FIRST + i);
    }
    // The marker filter legend's markers, each under its configuration row:
    // the first category's two and a vista of the points of interest.
    for (uint32_t i = 0; i < 3; ++i) {
        const Guid guid = CfgTableRowGuid(CONTENT_SET_CONFIG_LEGEND_MARKERS[i]);
        const uint32_t legend = pack->RecordOffset(pack->AddStandardRecord(
            Content::CONTENT_TYPE_MARKER, global, &guid, CONTENT_SET_MARKER_LEGEND_FIRST + i, 0, nullptr, nullptr,
            ContentSchema::RECORD_HEADER_BYTES + MD::BYTES));
        const uint32_t at = legend + ContentSchema::RECORD_HEADER_BYTES;
        pack->SetU32(at + MD::ICON_FILE_ID, CONTENT_SET_LEGEND_ICONS[i]);
        pack->SetU32(at + MD::ICON_WIDTH, ContentSetFloatBits(32.0f));
        pack->SetU32(at + MD::ICON_HEIGHT, ContentSetFloatBits(32.0f));
        pack->SetU32(at + MD::FILTER_TYPE, i < 2 ? 0 : 6);
    }
}

// The wave: its animation's key and its two chat texts; it hides no
// equipment.
void FillEmotes(CContentPackBuilder* pack, uint32_t global) {
    using namespace ContentSchema;
    constexpr uint32_t CONTENT_TYPE_EMOTE = 15;
    pack->SetStandardTypeInfo(CONTENT_TYPE_EMOTE);
    const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(
        CONTENT_TYPE_EMOTE, global, nullptr, 0, CONTENT_SET_EMOTE_WAVE, u"Emotes.Wave", nullptr, EMOTE_RECORD_BYTES));
    pack->SetU64(record + EMOTE_KEY, Token64(CONTENT_SET_EMOTE_WAVE_KEY).Bits());
    pack->SetU32(record + EMOTE_TEXT, CONTENT_SET_TEXT_EMOTE_WAVE);
    pack->SetU32(record + EMOTE_TEXT_TARGET, CONTENT_SET_TEXT_EMOTE_WAVE_AT);
}

// The emote table: the wave's timings on the characters' base model.
bool EmoteTableFile(std::vector<ContentSetFile>* extra) {
    char16_t model[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(MAIN_AGENTS_BASE_MODEL_FILE_ID, 0, model);
    PackEmoteTimingV2 timing = {model, CONTENT_SET_EMOTE_WAVE_BLEND_IN, CONTENT_SET_EMOTE_WAVE_BLEND_OUT, 300, 1200, 300};
    PackEmoteAnimationV2 wave = {Token64(CONTENT_SET_EMOTE_WAVE_KEY).Bits(), 1, &timing};
    PackEmoteAnimationsV2 root = {1, &wave};
    IPackFile* pack = PackFileCreateEmpty(PackFourCC("emot"));
    pack->WriteChunk(EMOTE_ANIM_CHUNK, EMOTE_ANIM_CHUNK_VERSION, PACK_EMOTE_ANIMATIONS_V2, &root);
    TArray<uint8_t> bytes;
    const bool written = pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    if (written)
        extra->push_back({EMOTE_TABLE_FILE_ID, 0, std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count())});
    return written;
}

}  // namespace

bool ContentSetGameFiles(std::vector<ContentSetFile>* extra) {
    for (unsigned file = 0; file < CONTENT_COMMON_FILES; ++file) {
        CContentPackBuilder pack(0);
        if (file == 0) {
            FillSkills(&pack);
        } else {
            // The other packs hold no records; each has a namespace of its
            // own, so that no two files of the build are the same bytes.
            char16_t name[32];
            StrPrintf(name, 32, u"Common.%u", file);
            pack.AddNamespace(name, 0, CONTENT_NO_OFFSET);
        }
        TArray<uint8_t> bytes;
        if (!pack.Write(&bytes, 0, nullptr))
            return false;
        extra->push_back({ContentCommonFileId(file), 0,
                          std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count())});
    }
    // The web views' page support files (the prologue).
    for (const DataGenWebFile& file : DataGenWebFiles())
        extra->push_back({file.id, 0, std::string(file.bytes.begin(), file.bytes.end())});
    return AgreementFile(extra) && EmoteTableFile(extra) && ContentSetCompositeFiles(extra);
}

void ContentSetPlayMapAsDelvane(bool on) { s_playMapDelvane = on; }
void ContentSetPlayMapAsDelvaneHub(bool on) { s_playMapHub = on; }
void ContentSetPlayMapInMarkedRegion(bool on) { s_playMapMarked = on; }
