#pragma once
// A small build of content as the content servers publish it: the latest
// build record, a root manifest that lists the build's manifests, the
// manifests ("Base", "English", "Launcher" and the optional "Extra", which
// share the files out in turn, and, when asked for, the language manifest
// "ChineseSimplified" with a counterpart of each English file), with random
// bytes that follow from each file id.

#include <cstdint>
#include <string>
#include <vector>

class CContentPackBuilder;
class CContentServerPeer;

struct ContentSetFile {
    uint32_t baseId;
    uint32_t fileId;
    std::string bytes;
};

// A delta patch from an older version of a file to the one the set lists.
struct ContentSetPatch {
    uint32_t srcFileId;
    uint32_t dstFileId;
    std::string bytes;
};

struct ContentSet {
    std::string latest;                  // the latest-build text
    std::vector<ContentSetFile> content; // the files the manifests list
    std::vector<ContentSetPatch> patches; // from the previous build's version of the first file
    std::vector<ContentSetFile> lists;   // the manifests, the checksum list, and last the root manifest
    // The file ids of the two language manifests' files.
    std::vector<uint32_t> english, chinese;
};

// The build's files: fileCount content files shared out over the manifests,
// then, withChinese, the Chinese counterparts of the English ones, the game's
// text data (ContentSetTextFiles) and the extra files (their base ids and
// bytes; the file ids are made) in "Base". An extra file with the base id of
// a text file stands in its place.
// False when a pack file could not be written.
bool ContentSetGenerate(uint32_t buildId, uint32_t fileCount, ContentSet* set, bool withChinese = false,
                        const std::vector<ContentSetFile>& extra = {});
// The files that make a map playable: the map file (its bytes) as the
// default map file, the map-metadata pack with the map's type and the map
// table naming the map's file, as extra files of a build.
constexpr uint32_t CONTENT_SET_PLAY_MAP_ID = 10;
// The played map's neighbours on its continent.
constexpr uint32_t CONTENT_SET_FENS_MAP_ID = 41, CONTENT_SET_HEIGHTS_MAP_ID = 42;
// The played map's name in the language pack ("Coast").
constexpr uint32_t CONTENT_SET_PLAY_MAP_NAME_TEXT = 61234;
// A public map (type 5): open to explore, no PvP game, no instance. The map
// table and the map's record (in the first game pack) agree on it.
constexpr uint8_t CONTENT_SET_PLAY_MAP_TYPE = 5;
bool ContentSetPlayFiles(const std::string& mapBytes, std::vector<ContentSetFile>* extra);
// The played map's definition as a Delvane's (flag 11 beside its own) in
// the builds generated from now on: the infinite dungeon's manager and HUD
// entry come up on it once the game server names the instance.
void ContentSetPlayMapAsDelvane(bool on);
// The Delvane's entrance leads to the played map in the builds generated
// from now on: the played map is the Delvane hub.
void ContentSetPlayMapAsDelvaneHub(bool on);
// Whether the played map lies in the marked region (the region record the
// client finds by its fixed Guid lists it), where the game shows the
// reduced HUD of its mode.
void ContentSetPlayMapInMarkedRegion(bool on);
// The game content a playable build holds (ContentSetPlayFiles adds it):
// the 32 packs of the common set, the first with three skills, each with a
// palette of its own so that a standard slot holding it shows it: Mend (no
// range), Bolt (range 600) and Flare (ground-targeted: an area of radius
// 120 anywhere within 1200), and one item, the Wolf Pelt (a trophy).
constexpr uint32_t CONTENT_SET_SKILL_MEND = 1, CONTENT_SET_SKILL_BOLT = 2, CONTENT_SET_SKILL_FLARE = 3;
// Ricochet follows Bolt in Bolt's palette (its predecessor), so that the
// tooltip of a slot holding Bolt shows both.
constexpr uint32_t CONTENT_SET_SKILL_RICOCHET = 20;
// The transformation the game server puts the hero in on "/transform": its
// bar's slots 0-2 take Brace, Flare and Bolt (slots 3 and 4 none), and
// downed its slot 5 takes Bolt.
constexpr uint32_t CONTENT_SET_TRANSFORMATION_STORM = 1;
// The level-up skill, the record of configuration entry 408 (under that
// entry's Guid), which the controlled character preloads.
constexpr uint32_t CONTENT_SET_SKILL_LEVEL_UP = 4, CONTENT_SET_CONFIG_LEVEL_UP_SKILL = 408;
constexpr float CONTENT_SET_FLARE_RADIUS = 120.0f;
// The Warrior's burst skill, and the palette of the Warrior's mechanic (the
// value of the configuration record of entry 421, under that entry's Guid)
// that puts it in profession slot 12.
constexpr uint32_t CONTENT_SET_SKILL_WARRIOR_BURST = 8, CONTENT_SET_CONFIG_WARRIOR_PALETTE = 421;
// The gathering the game server casts when the player works a resource
// node (no palette: no slot offers it), and the harvesting sickle, the
// gathering tool (item type 6) that lets the hero work a node of gather
// type 1.
constexpr uint32_t CONTENT_SET_SKILL_GATHER = 30, CONTENT_SET_ITEM_SICKLE = 910;
// The hero's two land weapon sets' weapons (item type 18): a sword in the
// first set, a spear in the second, so that the hero can swap between them.
// The sword has two infusion slots of kind 4.
constexpr uint32_t CONTENT_SET_ITEM_SWORD = 913, CONTENT_SET_ITEM_SPEAR = 914;
constexpr uint32_t CONTENT_SET_SWORD_INFUSION_KIND = 4;
constexpr uint32_t CONTENT_SET_TEXT_ITEM_SWORD = 641436, CONTENT_SET_TEXT_ITEM_SPEAR = 641437;
// An infusion of kind 4 (an upgrade component, item type 17) and a satchel
// (a bag of ten slots that binds to the character as it is put on), with
// their names.
constexpr uint32_t CONTENT_SET_ITEM_INFUSION = 915, CONTENT_SET_ITEM_SATCHEL = 916;
constexpr uint32_t CONTENT_SET_TEXT_ITEM_INFUSION = 641434, CONTENT_SET_TEXT_ITEM_SATCHEL = 641435;
constexpr uint32_t CONTENT_SET_ITEM_PELT = 900;
// The megaphone the game peer gives the hero (a consumable of consumable
// type 7), and its name.
constexpr uint32_t CONTENT_SET_ITEM_MEGAPHONE = 901, CONTENT_SET_TEXT_ITEM_MEGAPHONE = 640970;
// The chest the game peer can give the hero: a container that opens in a
// window, one Chest Key per opening, with its chest's two pictures, its
// two guaranteed items (the pelt and the megaphone), and the key.
constexpr uint32_t CONTENT_SET_ITEM_CHEST = 902, CONTENT_SET_ITEM_CHEST_KEY = 903;
constexpr uint32_t CONTENT_SET_TEXT_ITEM_CHEST = 640975, CONTENT_SET_TEXT_ITEM_CHEST_KEY = 640976;
constexpr uint32_t CONTENT_SET_CHEST_BASE_IMAGE = 291262, CONTENT_SET_CHEST_LID_IMAGE = 291263;
// The name-change contract the game peer gives the hero (a consumable whose
// appearance-change record names mode 4), and its name.
constexpr uint32_t CONTENT_SET_ITEM_NAME_CHANGE = 904, CONTENT_SET_TEXT_ITEM_NAME_CHANGE = 641430;
constexpr uint32_t CONTENT_SET_NAME_CHANGE_MODE = 4;
// The appearance kit (a full change, mode 0) and the random-appearance
// ticket (mode 2) the game peer gives the hero on the appearance road.
constexpr uint32_t CONTENT_SET_ITEM_APPEARANCE_KIT = 905, CONTENT_SET_ITEM_RANDOM_APPEARANCE = 906;
constexpr uint32_t CONTENT_SET_TEXT_ITEM_APPEARANCE_KIT = 641431, CONTENT_SET_TEXT_ITEM_RANDOM_APPEARANCE = 641432;
constexpr uint32_t CONTENT_SET_APPEARANCE_KIT_MODE = 0, CONTENT_SET_RANDOM_APPEARANCE_MODE = 2;
// The orbs of the marked region's mode, which its HUD counts: a trophy
// under the fixed Guid the counter looks for, and its name.
constexpr uint32_t CONTENT_SET_ITEM_ORB = 911, CONTENT_SET_TEXT_ITEM_ORB = 641433;
constexpr uint32_t CONTENT_SET_ORB_GUID_WORDS[4] = {0xD63B2B23, 0x4F1BEBA1, 0x95CEB48C, 0xD2C9F8C5};
// The updraft: a boon whose status key (19) offers the player the timed
// movement state through the HUD's key prompt; the game server applies it
// as the hero jumps.
constexpr uint32_t CONTENT_SET_SKILL_UPDRAFT = 18, CONTENT_SET_UPDRAFT_STATUS_KEY = 19;
// Fury: a boon whose status key (49) shows the Warrior's ornament about
// the HUD's orb; the game peer applies it to the hero made a Warrior.
constexpr uint32_t CONTENT_SET_SKILL_FURY = 19, CONTENT_SET_FURY_STATUS_KEY = 49;
// The hero's active quest and the story a guest may follow instead, with
// their titles.
constexpr uint32_t CONTENT_SET_QUEST_MILL = 950, CONTENT_SET_QUEST_FENS = 951;
constexpr uint32_t CONTENT_SET_TEXT_QUEST_MILL = 640971, CONTENT_SET_TEXT_QUEST_FENS = 640972;
// The wallet's currencies as the configuration names them (entries 101
// coin, 109 the portal's gems, 113 karma).
constexpr uint32_t CONTENT_SET_CURRENCY_COIN = 1, CONTENT_SET_CURRENCY_GEM = 4, CONTENT_SET_CURRENCY_KARMA = 2;
// The lute the game peer's bard plays (an instrument record, content type 90).
constexpr uint32_t CONTENT_SET_INSTRUMENT_LUTE = 1;
// The emote the game peer's hero plays (an emote record, content type 15):
// its animation's key, and the emote table (file 250385) that gives the
// key's timings on the characters' base model.
constexpr uint32_t CONTENT_SET_EMOTE_WAVE = 1;
constexpr const char* CONTENT_SET_EMOTE_WAVE_KEY = "wave";
constexpr float CONTENT_SET_EMOTE_WAVE_BLEND_IN = 0.4f, CONTENT_SET_EMOTE_WAVE_BLEND_OUT = 0.3f;
// Its chat texts, without and with a target (the run's game texts).
constexpr uint32_t CONTENT_SET_TEXT_EMOTE_WAVE = 612001, CONTENT_SET_TEXT_EMOTE_WAVE_AT = 612002;
// The icons the skills and the item name (64 x 64 textures vl2-mapgen
// writes with the interface's art): Mend, Bolt and Flare, then the pelt,
// the sword and the spear.
constexpr uint32_t CONTENT_SET_ICON_MEND = 291240, CONTENT_SET_ICON_BOLT = 291241, CONTENT_SET_ICON_FLARE = 291242;
constexpr uint32_t CONTENT_SET_ICON_PELT = 291243;
constexpr uint32_t CONTENT_SET_ICON_SWORD = 291264, CONTENT_SET_ICON_SPEAR = 291265;
// The played map's loading art, which its definition names.
constexpr uint32_t CONTENT_SET_LOADING_ART_COAST = 291250;
// The pelt's name in the language pack, and what a merchant pays for one.
constexpr uint32_t CONTENT_SET_TEXT_ITEM_PELT = 640910;
constexpr uint32_t CONTENT_SET_PELT_VALUE = 12;
// The buffs the game peer applies (skill records with a buff block): Might,
// a boon that stacks in intensity; Bleeding, a condition that stacks in
// intensity; Regeneration, a boon whose applications queue in duration.
constexpr uint32_t CONTENT_SET_SKILL_MIGHT = 5, CONTENT_SET_SKILL_BLEEDING = 6, CONTENT_SET_SKILL_REGENERATION = 7;
// The other conditions (never applied; their buff icon is Bleeding's).
constexpr uint32_t CONTENT_SET_SKILL_BURNING = 9, CONTENT_SET_SKILL_POISON = 10, CONTENT_SET_SKILL_CHILL = 11,
                   CONTENT_SET_SKILL_CRIPPLE = 12, CONTENT_SET_SKILL_WEAKNESS = 13,
                   CONTENT_SET_SKILL_VULNERABILITY = 14;
// Bleeding's one modifier: its damage a tick (a flat statistic that ticks
// each second), and that statistic's name and line in the language pack.
constexpr float CONTENT_SET_BLEEDING_TICK_DAMAGE = 22.0f;
constexpr uint32_t CONTENT_SET_BLEEDING_EVAL_TYPE = 53, CONTENT_SET_TEXT_BLEEDING_DAMAGE = 171560;
// The guild's effect on its members (buff category 5: the guild button's
// tooltip lists it and its applying flashes the button) and a
// world-versus-world effect (category 14, the WvW button's tooltip), each
// with a description text; the game peer puts the guild's on the hero.
constexpr uint32_t CONTENT_SET_SKILL_GUILD_GATHERING = 21, CONTENT_SET_SKILL_WVW_PRESENCE = 22;
constexpr uint32_t CONTENT_SET_TEXT_GUILD_GATHERING = 640913, CONTENT_SET_TEXT_WVW_PRESENCE = 640914;
// The guardian's three smite buffs, found by their Guids (their records
// carry no buff block: the game peer never applies them).
constexpr uint32_t CONTENT_SET_SKILL_SMITE_FIRST = 15;
constexpr const char* CONTENT_SET_SMITE_GUIDS[3] = {"C293CFA7-0497-469F-A855-CE85E2DBE018",
                                                    "5910F7D1-AB1D-418E-9A02-5D2D73B074FC",
                                                    "254C5C29-B390-4035-A24B-10E1A323A3BF"};
// The configuration entries that name the boons and conditions whose
// combat text has an icon of its own: Might (79) and Regeneration (16);
// Bleeding (76), and the others in the order above (75, 77, 78, 81, 82, 84).
constexpr uint32_t CONTENT_SET_CONFIG_BOON_MIGHT = 79, CONTENT_SET_CONFIG_BOON_REGENERATION = 16;
constexpr uint32_t CONTENT_SET_CONFIG_CONDITION_BLEEDING = 76;
// The skills' names and descriptions, and the range fact's label.
constexpr uint32_t CONTENT_SET_TEXT_SKILL_RANGE = 640900, CONTENT_SET_TEXT_SKILL_MEND = 640901,
                   CONTENT_SET_TEXT_SKILL_MEND_TEXT = 640902, CONTENT_SET_TEXT_SKILL_BOLT = 640903,
                   CONTENT_SET_TEXT_SKILL_BOLT_TEXT = 640904, CONTENT_SET_TEXT_SKILL_FLARE = 640905,
                   CONTENT_SET_TEXT_SKILL_FLARE_TEXT = 640906, CONTENT_SET_TEXT_SKILL_BLEEDING = 640907,
                   CONTENT_SET_TEXT_SKILL_RICOCHET = 640908, CONTENT_SET_TEXT_SKILL_RICOCHET_TEXT = 640909;
constexpr uint32_t CONTENT_SET_ICON_MIGHT = 291244, CONTENT_SET_ICON_BLEEDING = 291245;
constexpr uint32_t CONTENT_SET_ICON_REGENERATION = 291246;
// The icons of the skills' damage and reach facts (32 x 32).
constexpr uint32_t CONTENT_SET_ICON_FACT_DAMAGE = 291256, CONTENT_SET_ICON_FACT_RANGE = 291257;
// The recipe that takes two pelts (discipline 2, from rating 25).
constexpr uint32_t CONTENT_SET_RECIPE_PELT = 910;
// The guild schematic that makes the infusion, and how long it takes.
constexpr uint32_t CONTENT_SET_RECIPE_SCHEMATIC = 911;
constexpr uint64_t CONTENT_SET_SCHEMATIC_DURATION_MS = 9000000;
// The instance entry definitions of the game peer's first offer: two plain
// instances of the Fens map (kind 2), the Old Mill Cellar and the Flooded
// Cellar.
constexpr uint32_t CONTENT_SET_ENTRY_MILL_CELLAR = 301, CONTENT_SET_ENTRY_FLOODED_CELLAR = 302;
// The dungeon the game peer offers next, in the Fens: its story mode and its
// repeatable mode, with their flavour text.
constexpr uint32_t CONTENT_SET_ENTRY_FEN_STORY = 303, CONTENT_SET_ENTRY_FEN_REPEATABLE = 304;
constexpr uint32_t CONTENT_SET_TEXT_FEN_DUNGEON = 640960;
// The guild halls the game peer offers last, on the Heights map.
constexpr uint32_t CONTENT_SET_ENTRY_GUILD_HALL = 305;
// The configuration entry of the default map, which names the Heights.
constexpr uint32_t CONTENT_SET_CONFIG_DEFAULT_MAP = 469;
// Two parallel copies of the Fens map (kind 6), offered after the halls.
constexpr uint32_t CONTENT_SET_ENTRY_FEN_COPY_1 = 306, CONTENT_SET_ENTRY_FEN_COPY_2 = 307;
// A Delvane's entrance (kind 4), offered when the client asks with the
// command "/delvane", with its description.
constexpr uint32_t CONTENT_SET_ENTRY_DELVANE = 308;
constexpr uint32_t CONTENT_SET_TEXT_DELVANE = 640961;
// The sector of the played map the game peer's hero walks into ("Coast Quay").
constexpr uint32_t CONTENT_SET_SECTOR_QUAY = 1;
// The companion definitions of the hero's pets in its kennel's two land
// slots, Rex and Fang (content type 9, by data id), and Moss, which the game
// peer unlocks once the hero has renamed a pet.
constexpr uint32_t CONTENT_SET_COMPANION_REX = 1, CONTENT_SET_COMPANION_FANG = 2, CONTENT_SET_COMPANION_MOSS = 3;
// Their species' names (a wolf that walks, a drake at home on land and in
// water, a shark that swims) and the companions' descriptions.
constexpr uint32_t CONTENT_SET_TEXT_SPECIES_WOLF = 641200, CONTENT_SET_TEXT_SPECIES_DRAKE = 641201,
                   CONTENT_SET_TEXT_SPECIES_SHARK = 641202;
constexpr uint32_t CONTENT_SET_TEXT_COMPANION_REX = 641210, CONTENT_SET_TEXT_COMPANION_FANG = 641211,
                   CONTENT_SET_TEXT_COMPANION_MOSS = 641212;
// The ranger's (profession 4) two trait lines: Skirmishing (type 65) with
// Quick Draw (tier 1) and Keen Edge (tier 2), Beastmastery (type 42) with
// Pack Bond (tier 3); each trait a buff skill's look (Might, Fury,
// Regeneration) for its tooltip (the profession: CONTENT_SET_PROFESSION_RANGER below).
constexpr uint32_t CONTENT_SET_TRAIT_QUICK_DRAW = 1, CONTENT_SET_TRAIT_KEEN_EDGE = 2, CONTENT_SET_TRAIT_PACK_BOND = 3;
constexpr uint32_t CONTENT_SET_TRAIT_LINE_SKIRMISHING = 65, CONTENT_SET_TRAIT_LINE_BEASTMASTERY = 42;
constexpr uint32_t CONTENT_SET_TEXT_TRAIT_QUICK_DRAW = 641220, CONTENT_SET_TEXT_TRAIT_QUICK_DRAW_TEXT = 641221,
                   CONTENT_SET_TEXT_TRAIT_KEEN_EDGE = 641222, CONTENT_SET_TEXT_TRAIT_KEEN_EDGE_TEXT = 641223,
                   CONTENT_SET_TEXT_TRAIT_PACK_BOND = 641224, CONTENT_SET_TEXT_TRAIT_PACK_BOND_TEXT = 641225;
// The companions' portraits: each its own and its lit form for the pet
// that is out (art written by the map generator's interface art).
constexpr uint32_t CONTENT_SET_PORTRAIT_REX = 0x71C10, CONTENT_SET_PORTRAIT_FANG = 0x71C12,
                   CONTENT_SET_PORTRAIT_MOSS = 0x71C14;
// The item-set achievement whose tier the game peer completes ("Harbour
// Collection", one tier).
constexpr uint32_t CONTENT_SET_ACHIEVEMENT_HARBOUR = 1;
// The daily achievement category and its two days of achievements (data
// ids from the first, eight apart; their progress records alike), the
// days' meta achievements made by CONTENT_SET_DAILY_META_NEED of them.
constexpr uint32_t CONTENT_SET_CATEGORY_DAILY = 1;
constexpr uint32_t CONTENT_SET_ACHIEVEMENT_DAILY_FIRST = 20, CONTENT_SET_ACHIEVEMENT_DAILY_META = 40;
constexpr uint32_t CONTENT_SET_PROGRESS_DAILY_FIRST = 9420, CONTENT_SET_PROGRESS_DAILY_META = 9440;
constexpr uint32_t CONTENT_SET_DAILY_ENTRIES = 5, CONTENT_SET_DAILY_META_NEED = 3;
void ContentSetFillDailyAchievements(CContentPackBuilder* pack, uint32_t global);
// The gull race's leaderboard (definition 2, a personal board): two boards
// ("Fastest" with a mastery reward and an item tier, "This Week" with an
// item tier), two columns (time and laps), the reward definition whose
// guaranteed item is a pelt and which links the mastery achievement.
constexpr uint32_t CONTENT_SET_LEADERBOARD_GULL_RACE = 2;
// The gull race mastery reward's share of the level's coin reward (percent).
constexpr uint32_t CONTENT_SET_GULL_MASTERY_COIN_PERCENT = 10;
constexpr uint32_t CONTENT_SET_REWARD_GULL_MASTERY = 40;
constexpr uint32_t CONTENT_SET_ACHIEVEMENT_GULL_MASTER = 2;
constexpr uint32_t CONTENT_SET_TEXT_GULL_DESCRIPTION = 641500, CONTENT_SET_TEXT_GULL_FASTEST = 641501,
                   CONTENT_SET_TEXT_GULL_WEEK = 641502, CONTENT_SET_TEXT_GULL_TIME = 641503,
                   CONTENT_SET_TEXT_GULL_LAPS = 641504, CONTENT_SET_TEXT_GULL_TIER = 641505;
// What the game peer unlocks for the hero: the "Harbour Coat" skin (type
// 5) and the "Sky Blue" dye (type 8).
constexpr uint32_t CONTENT_SET_SKIN_HARBOUR_COAT = 1, CONTENT_SET_DYE_SKY_BLUE = 1;
// The world event the game peer completes, by its name's text.
constexpr uint32_t CONTENT_SET_TEXT_EVENT_SMUGGLERS = 641506;
// The player's lives in the retro mode: a counter (progress definition,
// content type 38) of lifetime 4 under the fixed GUID the mode HUD's
// counter reads; the game peer gives the hero three.
constexpr uint32_t CONTENT_SET_PROGRESS_LIVES = 9401;
// The marker definition (content type 241, by uid) of the waypoint marker
// the game peer places beside the hero: the Mend icon, 32 x 32, on the
// world map's filter 0, pinned to the map's edge within 2000 units.
constexpr uint32_t CONTENT_SET_MARKER_WAYPOINT = 7701;
constexpr float CONTENT_SET_MARKER_WAYPOINT_RADIUS = 2000.0f;
// The waypoint marker's name, which its tooltip shows.
constexpr uint32_t CONTENT_SET_TEXT_MARKER_WAYPOINT = 640911;
// The bang marker's name: the title over its agent's name.
constexpr uint32_t CONTENT_SET_TEXT_MARKER_BANG = 640912;
// The names the world map writes over the continent's three maps (the
// played map, the Fens, the Heights), and the played map's two landmarks
// (points of interest of kind 0, by data id) with their names.
constexpr uint32_t CONTENT_SET_TEXT_LABEL_COAST = 640950;
constexpr uint32_t CONTENT_SET_TEXT_LABEL_FENS = 640951;
constexpr uint32_t CONTENT_SET_TEXT_LABEL_HEIGHTS = 640952;
constexpr uint32_t CONTENT_SET_POI_LIGHTHOUSE = 9101;
constexpr uint32_t CONTENT_SET_POI_QUARRY = 9102;
constexpr uint32_t CONTENT_SET_TEXT_POI_LIGHTHOUSE = 640953;
constexpr uint32_t CONTENT_SET_TEXT_POI_QUARRY = 640954;
// The played map's shrine, a waypoint (a point of interest of kind 1) that
// the game peer registers on "/shrine", its name, and the base cost of
// travel the content's travel values give it (its coins: the base times
// the level-1 waypoint factor, 4).
constexpr uint32_t CONTENT_SET_POI_SHRINE = 9103;
constexpr uint32_t CONTENT_SET_TEXT_POI_SHRINE = 641470;
constexpr float CONTENT_SET_TRAVEL_BASE_COST = 20.0f;
// The name the world map writes over the played map's sector once it is
// discovered.
constexpr uint32_t CONTENT_SET_TEXT_SECTOR_QUAY = 640955;
// The game's credits (type 138, by data id), which the game peer names on
// the player's "/credits": a title, two headings and their name lists.
constexpr uint32_t CONTENT_SET_CREDITS = 9201;
constexpr uint32_t CONTENT_SET_TEXT_CREDITS_TITLE = 640990, CONTENT_SET_TEXT_CREDITS_MAKERS = 640991,
                   CONTENT_SET_TEXT_CREDITS_THANKS = 640992;
// The mail notice (a mail template, type 28, by data id, under the fixed
// Guid the client looks for): the game peer raises it with a new letter.
constexpr uint32_t CONTENT_SET_MAIL_NOTICE = 9202;
constexpr uint32_t CONTENT_SET_TEXT_MAIL_NOTICE_SENDER = 641440, CONTENT_SET_TEXT_MAIL_NOTICE_SUBJECT = 641441,
                   CONTENT_SET_TEXT_MAIL_NOTICE_BODY = 641442;
// The group-finding category of the coast's reason: its name, its tooltip
// and its icon; the reason's description and name.
constexpr uint32_t CONTENT_SET_TEXT_LFG_OPEN_WORLD = 641450, CONTENT_SET_TEXT_LFG_OPEN_WORLD_TIP = 641451,
                   CONTENT_SET_TEXT_LFG_COAST_DESCRIPTION = 641452, CONTENT_SET_TEXT_LFG_COAST_NAME = 641453;
constexpr uint32_t CONTENT_SET_ICON_LFG_OPEN_WORLD = 0x2FEE7;
// The delves category and its quarry reason, which asks a rank of the
// party: the category's name, tooltip and icon, the reason's description,
// name and rank.
constexpr uint32_t CONTENT_SET_TEXT_LFG_DELVES = 641454, CONTENT_SET_TEXT_LFG_DELVES_TIP = 641455,
                   CONTENT_SET_TEXT_LFG_QUARRY_DESCRIPTION = 641456, CONTENT_SET_TEXT_LFG_QUARRY_NAME = 641457;
constexpr uint32_t CONTENT_SET_ICON_LFG_DELVES = 0x2FEE9;
constexpr uint32_t CONTENT_SET_LFG_QUARRY_RANK = 2;
// The coast reason's picture (256 x 128), atop its tooltip.
constexpr uint32_t CONTENT_SET_PICTURE_LFG_COAST = 0x2FEE8;
// The harbour's recurring notification (type 44, by data id): version 0
// until the game peer raises it through the value "Notification-" and its
// Guid; its icon and hover art and its tooltip.
constexpr uint32_t CONTENT_SET_NOTIFICATION = 3;
constexpr char CONTENT_SET_NOTIFICATION_VALUE[] = "Notification-0000A771-0044-0003-0102-030405060708";
constexpr uint32_t CONTENT_SET_NOTIFICATION_ICON = 0x2FEE5, CONTENT_SET_NOTIFICATION_HOVER = 0x2FEE6;
constexpr uint32_t CONTENT_SET_TEXT_NOTIFICATION = 640993;
// The hero button's hint for an open specialization slot (type 22, by its
// Guid): a titled, optional hint in the skills category that points at the
// hero button's anchor; its text names the key of the hero panel's action
// (an input action definition, type 23). The movement hint (configuration
// 277): essential and floating; its text names the keys of moving
// forward, turning left, moving backward and turning right, in that order,
// and its picture (untitled, so the overlay of those keys meets it) shows
// the four keys.
constexpr uint32_t CONTENT_SET_HINT_SPECIALIZATION = 1, CONTENT_SET_HINT_MOVEMENT = 2;
constexpr uint32_t CONTENT_SET_TEXT_HINT_SPECIALIZATION_TITLE = 641507,
                   CONTENT_SET_TEXT_HINT_SPECIALIZATION = 641508, CONTENT_SET_TEXT_HINT_MOVEMENT_TITLE = 641509,
                   CONTENT_SET_TEXT_HINT_MOVEMENT = 641510;
constexpr uint32_t CONTENT_SET_ACTION_HERO = 52;  // UiHero
// The hints' picture of a key (128 x 128), which carries the key of a
// hint's first action, and the movement hint's of the four movement keys.
constexpr uint32_t CONTENT_SET_PICTURE_HINT_KEY = 0x2FEEA, CONTENT_SET_PICTURE_HINT_MOVEMENT = 0x2FEEB;
constexpr uint32_t CONTENT_SET_MOVEMENT_ACTIONS[] = {0, 4, 1, 5};
// The hero's profession (type 255, its number 4: the Ranger) and its one
// specialization (type 307).
constexpr uint32_t CONTENT_SET_PROFESSION_RANGER = 4, CONTENT_SET_SPECIALIZATION = 1;
// The PvP rank ranges (the PvP definition, type 258) and the WvW rank table
// (by the Guid WvwConstRankTableGuid names, its rank definitions type 68),
// each rank's name text; the account awards title each with the rank's name.
constexpr uint32_t CONTENT_SET_TYPE_WVW_RANK_TABLE = 70;
constexpr uint32_t CONTENT_SET_PVP_RANKS = 3;
constexpr uint32_t CONTENT_SET_PVP_RANK_RANGES[CONTENT_SET_PVP_RANKS][4] = {
    // points per rank, first rank, last rank, name text
    {100, 1, 9, 641610}, {250, 10, 39, 641611}, {500, 40, 80, 641612}};
constexpr uint32_t CONTENT_SET_WVW_RANKS = 3;
constexpr uint32_t CONTENT_SET_WVW_RANK_ROWS[CONTENT_SET_WVW_RANKS][2] = {
    // the rank from which the definition holds, its title text
    {1, 641613}, {20, 641614}, {150, 641615}};
// The harbour fair's announcement (type 160, by data id), which the game
// peer names in a server text list whose texts fill its lines' first
// parameter: two lines, the first background row and the first visual,
// held 3 s; its banner alert stays until it closes.
constexpr uint32_t CONTENT_SET_ANNOUNCEMENT = 5;
constexpr uint32_t CONTENT_SET_TEXT_ANNOUNCEMENT_FIRST = 640998, CONTENT_SET_TEXT_ANNOUNCEMENT_SECOND = 640999;
// The survey the game peer offers on the player's "/survey" (type 183, by
// data id): its title and three questions, a rating, a line of text and a
// rating.
constexpr uint32_t CONTENT_SET_SURVEY = 9301;
constexpr uint32_t CONTENT_SET_TEXT_SURVEY_TITLE = 640994, CONTENT_SET_TEXT_SURVEY_FIGHT = 640995,
                   CONTENT_SET_TEXT_SURVEY_WISH = 640996, CONTENT_SET_TEXT_SURVEY_AGAIN = 640997;
// The marker of a character with something for the player (the game peer
// hangs it on the Wolf): its bang over the head, art 128 x 128.
constexpr uint32_t CONTENT_SET_MARKER_BANG = 7702;
// A squad commander's tag (the game peer hangs it on the bard on the
// player's "/commander"): the flare's icon, the commander flag (bit 24),
// shown on every floor (bit 19).
constexpr uint32_t CONTENT_SET_MARKER_COMMANDER = 7710;
constexpr uint32_t CONTENT_SET_MARKER_COMMANDER_FLAGS = (1u << 24) | (1u << 19);
// The commander icons (content type 121, by uid) a new squad is made
// under: first the record of the default icon's Guid, naming the
// commander's tag, then three more (7721-7723) naming group waypoints.
constexpr uint32_t CONTENT_SET_SQUAD_ICON = 7720;
// The squad's four group waypoints that a captain chooses from on the world
// map: marker definitions under configuration rows 361, 355, 356 and 357,
// with their names.
constexpr uint32_t CONTENT_SET_MARKER_GROUP_FIRST = 7703;
constexpr uint32_t CONTENT_SET_CONFIG_GROUP_WAYPOINTS[4] = {361, 355, 356, 357};
constexpr uint32_t CONTENT_SET_TEXT_GROUP_WAYPOINT_FIRST = 640920;
// The marker definitions of the world map filter's legends: configuration
// rows 314 and 316 (the first category) and 331 (the points of interest).
constexpr uint32_t CONTENT_SET_MARKER_LEGEND_FIRST = 7711;
constexpr uint32_t CONTENT_SET_CONFIG_LEGEND_MARKERS[3] = {314, 316, 331};
constexpr uint32_t CONTENT_SET_LEGEND_ICONS[3] = {CONTENT_SET_ICON_MEND, CONTENT_SET_ICON_BOLT, CONTENT_SET_ICON_FLARE};
constexpr uint32_t CONTENT_SET_BANG_FILE = 291260;
// The names of reward coordinator 1's three tiers.
constexpr uint32_t CONTENT_SET_TEXT_COORDINATOR_TIER_FIRST = 640980;
// The Delvane season's (season 2's) title and its ladder's two divisions:
// Bronze (tiers of 3, 4 and 5 points) and the repeatable Silver (three of
// 5), with their names.
constexpr uint32_t CONTENT_SET_TEXT_DELVANE_SEASON = 641480;
constexpr uint32_t CONTENT_SET_TEXT_DELVANE_DIVISION_FIRST = 641481;
bool ContentSetGameFiles(std::vector<ContentSetFile>* extra);
// Of those, the composited characters' files: the composite data of the
// playable models, the source textures their components paint from and
// the meshes of the components (ContentSetComposite.cpp, which needs no
// more than the character art's generators).
bool ContentSetCompositeFiles(std::vector<ContentSetFile>* extra);
// Parts of the first pack that other content holds too: the Wolf Pelt (item
// CONTENT_SET_ITEM_PELT, the trophy the game server gives the player) with
// its recipe, and a file id's name as the archive knows it for a record's
// icon slot.
void ContentSetFillItems(CContentPackBuilder* pack, uint32_t global);
// The hero button's specialization hint (under the Guid the button looks
// up, its text naming the hero panel's key, which its picture carries) and
// the movement hint (configuration 277, floating, its text naming the four
// movement keys), with the input action definitions they name
// (ContentSetHints.cpp).
void ContentSetFillHints(CContentPackBuilder* pack, uint32_t global);
// The pelt's record offset once the items are filled (0 before).
uint32_t ContentSetPeltRecord();
// The gull race's leaderboard, its reward and mastery achievement (after
// the items).
void ContentSetFillAdventureLeaderboard(CContentPackBuilder* pack, uint32_t global);
void ContentSetIconSlot(CContentPackBuilder* pack, uint32_t slot, uint32_t fileId);
// A float as a record's 32-bit word.
uint32_t ContentSetFloatBits(float value);
// An area whose models face along x (orientation 1).
constexpr uint32_t CONTENT_SET_GROUND_ORIENTATION_X = 1;
// The skills the play's character uses (Mend, Bolt, Flare, Ricochet, Brace,
// the gathering) with their palettes and descriptions, the Warrior's burst
// palette, the storm form and the buff skills (below); `records` (indexed
// by skill id, 24 of them) takes each skill's record offset.
void ContentSetFillSkills(CContentPackBuilder* pack, uint32_t global, uint32_t* records);
// The English texts of the skill bar and the skill tooltip over those
// skills (the language pack holds them with the rest of the game's).
struct ContentSetText {
    uint32_t id;
    const char16_t* text;
};
const ContentSetText* ContentSetSkillTexts(unsigned* count);
// The buff skills (Might to Fury, the smiting skills) and the configuration
// entries that name them; `records` (indexed by skill id, 24 of them) takes
// each buff skill's record offset.
void ContentSetFillBuffSkills(CContentPackBuilder* pack, uint32_t ns, uint32_t* records);
// The ranger's profession record with its two trait lines and three traits,
// each trait's fact naming a buff skill of `records`; the record's offset.
uint32_t ContentSetFillTraitLines(CContentPackBuilder* pack, uint32_t global, const uint32_t* records);
// Both, for content that shows traits without the rest of the game's skills.
void ContentSetFillTraits(CContentPackBuilder* pack, uint32_t global);
// The played map's reward track (CONTENT_SET_REWARD_TRACK_COAST): four
// tiers handing out the pelt, the megaphone, the pelt and the chest key
// (after ContentSetFillItems); its record's offset.
constexpr uint32_t CONTENT_SET_REWARD_TRACK_COAST = 1;
uint32_t ContentSetFillRewardTrack(CContentPackBuilder* pack, uint32_t global);
// The battlefield: a world-versus-world map (type 9, in the map table on
// the played map's file), the WvW definition with the participation tiers
// the map info frame's bar climbs (100, 250 and 400 of 500) and the reward
// track of the WvW slot (tiers at 10, 30 and 60 points); their offsets.
constexpr uint32_t CONTENT_SET_WVW_MAP_ID = 43;
constexpr uint8_t CONTENT_SET_WVW_MAP_TYPE = 9;
constexpr uint32_t CONTENT_SET_WVW_DEF_TYPE = 62;
constexpr uint32_t CONTENT_SET_TEXT_WVW_MAP = 641460;
constexpr uint32_t CONTENT_SET_REWARD_TRACK_WVW = 2;
// The Ranger's training track, open from the level of the first trait point.
constexpr uint32_t CONTENT_SET_REWARD_TRACK_RANGER_TRAINING = 3;
constexpr uint32_t CONTENT_SET_RANGER_TRAINING_LEVEL = 30;
constexpr uint32_t CONTENT_SET_WVW_PARTICIPATION_TIERS = 3;
constexpr float CONTENT_SET_WVW_PARTICIPATION[CONTENT_SET_WVW_PARTICIPATION_TIERS] = {100, 250, 400};
constexpr float CONTENT_SET_WVW_PARTICIPATION_MAX = 500;
struct ContentSetWvwRecords {
    uint32_t map = 0, def = 0, track = 0;
};
ContentSetWvwRecords ContentSetFillWvw(CContentPackBuilder* pack, uint32_t global);
// The files of folder/content that the map plays (vl2-mapgen's sound
// content) and the screens before play show (vl2-cinegen's), each named by its file id in decimal, as extra files of a
// build; a folder without them adds none. False when a name is not a file id
// or a file cannot be read.
bool ContentSetPlayFolderFiles(const std::string& folder, std::vector<ContentSetFile>* extra);
// The game's text data as a build holds it: the English string files with
// the texts the client's screens show (their labels, and the line a
// literal such as a character's name stands on) and the three text pack
// files (manifest, voices, variants) at their archive ids. False when a
// text cannot be written.
constexpr uint32_t CONTENT_SET_TEXT_FIRST_FILE_ID = 150000;
bool ContentSetTextFiles(std::vector<ContentSetFile>* files);
// Lists a content file at another size in the manifest that holds it; its
// bytes stay. The manifest keeps its length, so the root manifest still
// describes it. False when no manifest lists the file.
bool ContentSetListSize(ContentSet* set, uint32_t fileId, uint32_t size);
// Serves every file of the set (plain and compressed) and its latest record.
void ContentSetPublish(const ContentSet& set, CContentServerPeer* peer);
