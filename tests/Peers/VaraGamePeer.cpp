#include "tests/Peers/VaraGamePeer.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/StrGuid.h"
#include "Engine/Text/TextApi.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <utility>

#include "tests/Peers/VaraCharScript.h"
#include "tests/Peers/VaraGameHits.h"
#include "tests/Peers/VaraGameObjects.h"
#include "tests/Peers/VaraGamePlayAnswers.h"
#include "tests/Peers/VaraNetPeer.h"
#include "tests/Peers/VaraCompetitivePeer.h"
#include "tests/Peers/VaraSpecialEventPeer.h"
#include "tools/ContentServer/ContentSet.h"
#include "tools/DataGen/DataGenEffects.h"
#include "tools/DataGen/DataGenMovement.h"
#include "tools/DataGen/DataGenStarter.h"
#include "Vara/Main/MainCharArt.h"
#include "Vara/Main/MainWorldAgents.h"

namespace {

// Connections the peer serves (a client joins once per map).
constexpr unsigned GAME_PEER_SESSIONS = 16;
// The creation's connection ends when the client has said nothing for this
// long; the game's goes on for as long as the client stays.
constexpr int GAME_PEER_IDLE_MS = 600000;
// How often the world moves on between the client's messages.
constexpr int GAME_PEER_STEP_MS = 100;
// The other agent takes a walk this often, for this long, at this speed.
constexpr int64_t GAME_PEER_WANDER_MS = 2500;
// A missile's hit on the Wolf stuns it (kind 0: it keeps standing, dazed)
// for this long; its wander waits for the stun to pass.
constexpr uint16_t GAME_PEER_HIT_STUN_MS = 4000;
// The hero's wave: half a second after the map's cinematic, for two seconds.
constexpr int64_t GAME_PEER_EMOTE_AFTER_MS = 500;
constexpr uint32_t GAME_PEER_EMOTE_MS = 2000;
constexpr uint32_t GAME_PEER_WANDER_WALK_MS = 1000;
constexpr uint32_t GAME_PEER_WANDER_SPEED = 120;
// The server's id of the waypoint marker it places beside the hero.
constexpr uint32_t GAME_PEER_MARKER_ID = 41;
// The bard's account's VIP points.
constexpr uint32_t GAME_PEER_BARD_VIP_POINTS = 5000;
// The player's lives in the retro mode.
constexpr uint32_t GAME_PEER_LIVES = 3;
// The hero's first jump lifts it on an updraft (a boon of status key 19,
// the buff's id, how long it lasts untaken): it offers the timed movement
// state, which the client asks for (its command 4) and the server ends
// (agent state 61's end form) a while later.
constexpr uint32_t GAME_PEER_UPDRAFT_BUFF = 9010, GAME_PEER_UPDRAFT_MS = 6000, GAME_PEER_TIMED_STATE_MS = 1200;
// Fury's buff id on the hero and how long it lasts untaken (the tour takes
// it off well before).
constexpr uint32_t GAME_PEER_FURY_BUFF = 9011, GAME_PEER_FURY_MS = 120000;
// The guild's gathering boost on the hero (a guild effect): its buff id and
// an hour, longer than any tour.
constexpr uint32_t GAME_PEER_GUILD_BUFF = 9020, GAME_PEER_GUILD_BUFF_MS = 3600000;
// The client's commands of the timed movement state: enter (its byte: 2 =
// the client entered it, 1 = its sub-mode), leave.
constexpr uint8_t CMD_TIMED_STATE = 4, CMD_LEAVE_TIMED_STATE = 17;
// The orbs' item and its slot in the hero's first bag.
constexpr uint32_t GAME_PEER_ORBS_ITEM = 5070, GAME_PEER_ORBS_SLOT = 3;
// The timber the hero gives the guild's workshop (the guild's material 4100).
constexpr uint32_t GAME_PEER_TIMBER_ITEM = 5075, GAME_PEER_TIMBER_DEF = 4100, GAME_PEER_TIMBER_SLOT = 5;
// The server's id of the marker with a bang it hangs on the Wolf.
constexpr uint32_t GAME_PEER_BANG_MARKER_ID = 42;
// The server's id of the marker it places at the player's waypoint (119).
constexpr uint32_t GAME_PEER_PLAYER_WAYPOINT_MARKER_ID = 43;
// The server's id of the commander's tag it hangs on the bard.
constexpr uint32_t GAME_PEER_COMMANDER_MARKER_ID = 44;
// Where the bard stands (world units, east of the hero).
constexpr float GAME_PEER_BARD_AT[2] = {120.0f, 60.0f};
// The instance entry vote the tour's /entry-vote starts, and Rowan, the
// party member who asks for it.
constexpr uint32_t GAME_PEER_ENTRY_VOTE = 21, GAME_PEER_ROWAN = 9;
constexpr uint16_t CLI_SET_WAYPOINT = 119;
constexpr uint16_t CLI_INSTANCE_JOIN = 225;
// The Delvane hub's adjustment: the scale, a team option and reference.
constexpr uint16_t CLI_HUB_ADJUST = 224;
constexpr uint16_t CLI_ADVENTURE_JOIN = 27;
// The hero's missiles: their speed, slow enough to be seen on the way, and
// about how high above its feet they leave.
constexpr float GAME_PEER_MISSILE_SPEED = 100.0f;
constexpr float GAME_PEER_MISSILE_RISE = 40.0f;
// After the hero's first skill use the fight goes: the hero is downed at
// once, defeated once the client's going-down delay (2 s) has shown the
// downed state, and revived when the player rallies (the tour clicks the
// rally button), or this long after: long enough for a tour in a slow
// window to reach the button.
constexpr int64_t GAME_PEER_DEFEAT_MS = 2500, GAME_PEER_REVIVE_MS = 6000;
// The Wolf's bite on the hero, the health a revival gives back and the
// experience each of the hero's hits on the Wolf earns (reason 1, combat);
// the harbour achievement's tier earns more, for the achievement (reason 0,
// which the tier's card releases into the bar).
constexpr float GAME_PEER_BITE = 350.0f, GAME_PEER_REVIVE_HEAL = 200.0f;
// The battlefield's fight: the hits on the hero in their order (source
// agent, skill, 0 for none, and amount): the Wolf's Bleeding, its bite,
// the Warden's Flare, the Wolf's Bleeding again and the Warden's: one
// skill twice by one attacker, a skill of two attackers, a hit of none.
struct GamePeerFightHit {
    uint32_t source, skill, amount;
};
constexpr GamePeerFightHit GAME_PEER_FIGHT_HITS[] = {
    {CGamePlayPeer::OTHER_AGENT, CONTENT_SET_SKILL_BLEEDING, 40},
    {CGamePlayPeer::OTHER_AGENT, 0, 150},
    {GAME_PEER_BOSS_AGENT, CONTENT_SET_SKILL_FLARE, 200},
    {CGamePlayPeer::OTHER_AGENT, CONTENT_SET_SKILL_BLEEDING, 40},
    {GAME_PEER_BOSS_AGENT, CONTENT_SET_SKILL_BLEEDING, 30},
};
constexpr uint32_t GAME_PEER_HIT_EXPERIENCE = 150, GAME_PEER_ACHIEVEMENT_EXPERIENCE = 400;
// Of the achievement's experience, the bonus part (the combat text's labelled gain).
constexpr uint32_t GAME_PEER_ACHIEVEMENT_BONUS = 100;
// The two rewards the game server holds for the player with the alerts.
constexpr uint32_t GAME_PEER_HELD_REWARD_FIRST = 71;
constexpr uint8_t GAME_PEER_REASON_COMBAT = 1, GAME_PEER_REASON_ACHIEVEMENT = 0;
// The client behaviour's commands the server reads: the skill uses, from
// one on an agent (25) to one at a point with a vector (28).
constexpr uint8_t CMD_USE_SKILL = 25, CMD_USE_SKILL_AT_VECTOR = 28;
// The interact command, at an agent.
constexpr uint8_t CMD_INTERACT = 12;
// The sickle the hero wears (an item of its own, in the gathering slot of
// gather type 1), and how long a gathering lasts before the server ends it.
constexpr uint32_t GAME_PEER_SICKLE_ITEM = 5063;  // 5060 is the letter's attachment
constexpr uint8_t GAME_PEER_SICKLE_SLOT = 35;
constexpr int64_t GAME_PEER_GATHER_MS = 1800;
// How far to the hero's side the asked-for node stands.
constexpr float GAME_PEER_NEAR_NODE_SIDE = 70.0f;
// The slot of a use that no skill bar slot holds.
constexpr uint8_t GAME_PEER_NO_SLOT = 19;
// The weapon swap command (weapon-state code 2); the hero's first land
// weapon set (its second is the next), the main-hand slots of the two, the
// weapons in them and the swap's recharge.
constexpr uint8_t CMD_WEAPON_SWAP = 2;
constexpr uint8_t GAME_PEER_LAND_SET = 4, GAME_PEER_SWORD_SLOT = 29, GAME_PEER_SPEAR_SLOT = 31;
constexpr uint32_t GAME_PEER_SWORD_ITEM = 5061, GAME_PEER_SPEAR_ITEM = 5062;
// The second sword "/spoils" lays out for the hero to loot, and the
// lootable (on the container by the start) that offers it.
constexpr uint32_t GAME_PEER_SPOILS_SWORD_ITEM = 5064, GAME_PEER_SPOILS_LOOTABLE = 8;
// The infusion and the satchel "/infusion" gives the hero, and the bag
// slots (location 1) they lie in.
constexpr uint32_t GAME_PEER_INFUSION_ITEM = 5071, GAME_PEER_SATCHEL_ITEM = 5072;
constexpr uint32_t GAME_PEER_INFUSION_SLOT = 6, GAME_PEER_SATCHEL_SLOT = 7;
// The Traveller's Chest and its key "/chest" puts into the hero's bags, and
// their bag slots (location 1).
constexpr uint32_t GAME_PEER_CHEST_ITEM = 5073, GAME_PEER_CHEST_KEY_ITEM = 5074;
constexpr uint32_t GAME_PEER_CHEST_SLOT = 8, GAME_PEER_CHEST_KEY_SLOT = 9;
// "/fullbag": a satchel of ten slots as the hero's first bag (226), then
// ten items of the plain item definition in its slots: the bags are full.
constexpr uint32_t GAME_PEER_FULL_BAG_ITEM = 5076, GAME_PEER_FULL_BAG_FILL_FIRST = 5080,
                   GAME_PEER_FULL_BAG_SLOTS = 10;
// "/traitpoints": the hero's level, the first that earns a trait point.
constexpr uint8_t GAME_PEER_TRAIT_POINT_LEVEL = 30;
// The bag slots the overflow's two items go to when the client takes them:
// free slots of the satchel's ten once it is a bag (the kits, the orbs, the
// timber, the infusion, the chest and its key lie in the others).
constexpr uint32_t GAME_PEER_OVERFLOW_BAG_SLOTS[2] = {2, 4};
constexpr uint8_t GAME_PEER_LOCATION_BAGS = 3;
constexpr uint32_t GAME_PEER_SWAP_RECHARGE_MS = 5000;
// The session requests read by id: the map loader's answers (282: the map
// failed, 284: the map is in), languages (285), the language settings.
constexpr uint16_t CLI_MAP_LOADED = 282;
constexpr uint16_t CLI_MAP_LOADED_FLAG = 284;
constexpr uint16_t CLI_LANGUAGES = 285;
// A defeated character's release (its rally).
constexpr uint16_t CLI_RALLY = 135;
// The account's VIP skill used (its number).
constexpr uint16_t CLI_VIP_SKILL = 22;
// The cool-down the server gives a used VIP skill, and the hero's VIP time.
constexpr uint32_t GAME_PEER_VIP_SKILL_COOLDOWN_S = 300, GAME_PEER_HERO_VIP_S = 86400;
// Where the hero's quest goes on (map units, beside its start).
constexpr float GAME_PEER_QUEST_GOAL_X = 300.0f, GAME_PEER_QUEST_GOAL_Y = -200.0f;
// A created character: its name, appearance, profession, level, flags,
// biography answers and 24 colours.
constexpr uint16_t CLI_CREATE_CHARACTER = 280;
constexpr unsigned CREATE_COLOURS = 24;
// The colours' first field: slot 2's (the chest's) four channels come first.
constexpr unsigned GAME_PEER_CREATE_FIRST_COLOUR = 6;
// The controlled character's reports: its behaviour (18) and the move it
// applied (9).
constexpr uint16_t CLI_AGENT_BEHAVIOR = 18;
constexpr uint16_t CLI_AGENT_MOVE = 9;
// The movement link's reports: a point the hero moves to (101), the point
// left (102), the movement input's word (107).
constexpr uint16_t CLI_MOVE_POINT = 101, CLI_MOVE_POINT_LEFT = 102, CLI_MOVE_INPUT = 107;
// Chat: Local (34) and its display type (15); the speakers' portal ids.
constexpr uint8_t GAME_PEER_CHAT_LOCAL = 34, GAME_PEER_CHAT_DISPLAY_LOCAL = 15;
// Character arrays, not strings: a string object here would make this file
// define the string destructor, and programs that link no peer at all would
// take the whole game peer from the archive for it.
constexpr char GAME_PEER_CHAT_SPEAKER[] = "\x11\x11\x11\x11" "\x22\x22" "\x33\x33" "ILSE4821";
// The hero's is its player's portal user id (the 313 of the world's messages),
// by which the client knows the character that speaks.
constexpr char GAME_PEER_CHAT_HERO[] = "\xa1\xa1\xa1\xa1\xa1\xa1\xa1\xa1\xa1\xa1\xa1\xa1\xa1\xa1\xa1\xa1";
// A server-started map cinematic ended (its id).
constexpr uint16_t CLI_MAP_CINEMATIC_ENDED = 272;
// A cinematic the server started ended (skipped 1, else 0).
constexpr uint16_t CLI_CINEMATIC_ENDED = 174;

// The server's own lines always parse: one that does not is this peer's
// fault, never a world to send empty.
std::string ScriptBytes(const std::string& text) {
    std::vector<VaraCharStep> steps;
    std::string error, bytes;
    const bool parsed = VaraCharScriptParse(text, &steps, &error);
    if (!parsed)
        std::fprintf(stderr, "game peer: its own script does not parse: %s\n", error.c_str());
    ASSERTFMT(parsed, "game peer: its own script does not parse: %s", error.c_str());
    for (const VaraCharStep& step : steps)
        bytes += step.bytes;
    return bytes;
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// An agent's walk (46): a direction for a time at a speed.
std::string AgentWalk(uint16_t agent, uint32_t tick, float dx, float dy, uint32_t speed, uint32_t ms) {
    return MsgPeerWriter(46)
        .Word(agent)
        .Dword(tick)
        .Byte(0)
        .Dword(3)
        .Byte(0)
        .Byte(0)
        .Dword(std::bit_cast<uint32_t>(dx))
        .Dword(std::bit_cast<uint32_t>(dy))
        .Dword(0)
        .Word(0)
        .Word(0)
        .Byte(1)
        .Dword(speed)
        .Dword(ms)
        .Byte(0)
        .Bytes();
}

// Dynamic props (module 16) of vl2-mapgen's models, west of the road
// behind the camera: given before the map loads they wait for it, and the
// one taken back then never enters; one more once the map is there.
// vl2-mapgen's milestone and rock models (MAPGEN_ART_MILESTONE_MODEL_ID and
// MAPGEN_ART_ROCK_MODEL_ID, whose header brings the art writers).
constexpr uint32_t PEER_MILESTONE_MODEL = 291031;
constexpr uint32_t PEER_ROCK_MODEL = 291030;
std::string DynamicProp(uint32_t id, uint32_t model, float x, float y) {
    MsgPeerWriter w(573);
    w.Byte(1).Packed(id).Packed(model).Packed(0).Packed(0).Dword(std::bit_cast<uint32_t>(1.0f)).Qword(0).Qword(0);
    for (float v : {x, y, 0.0f, 0.0f, 0.0f, 0.0f})
        w.Dword(std::bit_cast<uint32_t>(v));
    return w;
}
std::string DynamicPropsBeforeMap() {
    return DynamicProp(101, PEER_MILESTONE_MODEL, -2800, -2800) +
           DynamicProp(102, PEER_ROCK_MODEL, -2700, -2800) + MsgPeerWriter(574).Word(1).Packed(102).Bytes();
}

// The map's effects and labels (modules 18 and 22) on what vl2-mapgen's
// map holds: its audio regions 1 and 2, its point light 0x6C01 and its
// sphere zone 0x501, with values that leave the world as it looks and
// sounds (a region enabled, a decal shown, the light found with no flag,
// the zone kept at weight 0); one named point with two id lists.
std::string MapEffectMessages() {
    return MsgPeerWriter(578).Packed(1).Qword(0).Dword(0).Bytes() + MsgPeerWriter(579).Packed(1).Byte(1).Bytes() +
           MsgPeerWriter(580).Packed(2).Qword(0).Packed(1500).Byte(1).Bytes() +
           MsgPeerWriter(581).Qword(1).Byte(1).Bytes() +
           MsgPeerWriter(582).Qword(0x6C01).Dword(0).Packed(0x00FFFFFF).Bytes() +
           MsgPeerWriter(583).Qword(0x501).Packed(0).Byte(0).Bytes() +
           MsgPeerWriter(199).Byte(1).Packed(12).String(u"Mill ford").Dword(std::bit_cast<uint32_t>(400.0f))
               .Dword(std::bit_cast<uint32_t>(-250.0f)).Byte(2).Packed(3).Packed(4).Byte(1).Packed(5).Bytes();
}

// The map layers (module 29) before the map loads: the content's layer 2
// (the gate stands, the wheel turns) with the time it has been running, an
// id the content has no layer for, and layer 2 again. Layer 2 waits once
// for the map, so the walk starts with the gate's trees standing; the
// gate's layer 1 comes later (--map-layers-later).
std::string MapLayersBeforeMap() {
    return MsgPeerWriter(766).Byte(2).Packed(2).Packed(1500).Packed(900).Packed(0).Bytes() +
           MsgPeerWriter(765).Packed(2).Bytes();
}

// The hero's starter chest as the game server describes it (713), in its
// four channels' dyes.
std::string StarterChest(const std::array<uint16_t, 4>& dyes) {
    return MsgPeerWriter(713).Packed(GAME_PEER_STARTER_CHEST_ITEM).Packed(DATAGEN_STARTER_CHEST_ITEM).Byte(0).Packed(0)
        .Word(dyes[0]).Word(dyes[1]).Word(dyes[2]).Word(dyes[3]).Packed(0).Packed(0).Packed(0)
        .Byte(0).Byte(0).Bytes();
}

std::string DyeList(const std::array<uint16_t, 4>& dyes) {
    std::string out;
    for (uint16_t dye : dyes)
        out += (out.empty() ? "" : " ") + std::to_string(dye);
    return out;
}

// A weapon's full state (724): no stats, skin, upgrades, infusions or Guid.
std::string HeroWeapon(uint32_t item, uint32_t def) {
    return MsgPeerWriter(724).Packed(item).Packed(def).Byte(0).Packed(0).Packed(0).Packed(0).Packed(0).Byte(0)
        .Packed(0).Byte(0).Byte(0).Bytes();
}

std::string Utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace

const MsgPeerSchema& GamePlayPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = VaraCharPeerSchema();
        const MsgPeerField byte(PEER_BYTE);
        s[277] = {};
        s[CLI_MAP_LOADED] = {};
        s[CLI_MAP_LOADED_FLAG] = {};
        s[CLI_LANGUAGES] = {byte, byte};
        s[288] = {byte};
        s[289] = {byte};
        s[292] = {};
        s[CLI_MAP_CINEMATIC_ENDED] = {MsgPeerField(PEER_PACKED)};
        const MsgPeerField packed(PEER_PACKED);
        MsgPeerFields create = {MsgPeerField(PEER_STRING, 20), MsgPeerField(PEER_BYTES, 48), byte, byte, packed,
                                MsgPeerField(PEER_ARRAY8, 32, {byte})};
        for (unsigned i = 0; i < CREATE_COLOURS; ++i)
            create.push_back(packed);
        s[CLI_CREATE_CHARACTER] = create;
        GamePlayPeerAddLootRequests(&s);
        GamePlayPeerAddChatRequests(&s);
        // The user menu's requests: a join at the user's map (293, 294),
        // the squad's (307, 309) and a member's squad flag (324).
        const MsgPeerField guid(PEER_BYTES, 16);
        s[293] = s[294] = s[307] = {guid};
        s[309] = {packed, guid, MsgPeerField(PEER_STRING, 72)};
        // The party popup's squad creation: a transaction, the commander
        // icon's value and a flag.
        s[308] = {packed, packed, byte};
        s[324] = {guid, byte};
        // The guild's requests: the bank session (186-193), upgrades,
        // emblem and queue, creation, represent, missions, roles, the
        // message of the day, teams and escrow (194-219).
        GamePlayPeerAddGuildRequests(&s);
        // The instance join: group, entry, two values, a byte, a guild, a
        // byte, a key and a value.
        s[CLI_INSTANCE_JOIN] = {byte, MsgPeerField(PEER_WORD), packed, packed, byte, guid, byte, guid, packed};
        s[CLI_HUB_ADJUST] = {packed, byte, guid, packed};
        // The inventory's item actions: a bag put into a bag slot (65).
        s[65] = {packed, packed};
        // An item used (78: the item, the alternative use).
        s[78] = {packed, byte};
        // The overflow's items taken into the bags (71).
        s[71] = {};
        // Leaving the map instance now (the redirect dialog's first button),
        // and the instance's exit to the last public map (227).
        s[305] = {};
        // The map queue's prompt answered; the offer of a map answered.
        s[297] = {byte};
        s[295] = {byte};
        s[227] = {};
        // A survey's answers: one per question (instance, question, rating,
        // line), then the survey's end (instance, two times, closing byte).
        s[154] = {packed, byte, byte, MsgPeerField(PEER_STRING, 255)};
        s[153] = {packed, packed, packed, byte};
        // The mail requests: a letter read or deleted, its actions, its
        // items taken, and a letter written (attachments, text, header).
        s[259] = s[261] = {packed};
        for (uint16_t id : {260, 262, 263, 264, 265})
            s[id] = {packed, packed};
        s[266] = {packed, packed, packed};
        s[269] = {packed, MsgPeerField(PEER_ARRAY8, 5, {packed, byte})};
        s[270] = {MsgPeerField(PEER_STRING, 513)};
        s[271] = {MsgPeerField(PEER_STRING, 73), MsgPeerField(PEER_STRING, 33), packed, MsgPeerField(PEER_WORD),
                  packed, byte};
        return s;
    }();
    return schema;
}

namespace {

// The hero's pet, out beside it: Rex (agent 53), a beast of the Wolf's
// species whose master is the hero (434), and the hero's kennel (239: Rex's
// and Fang's companions unlocked, pet mode 0) with Rex and Fang in its paired land
// slots, each with its companion (so the pet can be swapped), Rex the
// active one (244).
std::string GamePlayPeerHeroPet() {
    const std::string pet = "f32:60 f32:-40 f32:" + std::to_string(MapGenGroundHeight(60, -40));
    return ScriptBytes("send 28 u16:53 u32:0 byte:0 u32:4 byte:0 byte:0 u32:536870967 byte:0 byte:0 " + pet +
                       " u32:0 u16:0 u16:0 f32:300 f32:3 f32:" + std::to_string(MAIN_CHAR_BEAST_HEIGHT) + " f32:16\n"
                       "send 37 u16:53 u32:0 byte:0 byte:12 byte:0 " + pet + " u32:0 u16:0 u16:0\n"
                       "send 273 var:53 wstr:\"Rex\" byte:1 opt:0 opt:0\n"
                       "send 136 var:53\n"
                       "send 434 guid:00000000000000000000000000000000 var:53 var:50 byte:0 byte:0\n"
                       "send 187 var:53 byte:0 f32:700 f32:800 f32:0 f32:0 f32:0 f32:0 f32:0\n"
                       "send 239 var:50 byte:3 byte:0 count:1 var:6\n"
                       "send 245 var:50 byte:0 wstr:\"Rex\" var:" + std::to_string(CONTENT_SET_COMPANION_REX) + " var:0\n"
                       "send 245 var:50 byte:1 wstr:\"Fang\" var:" + std::to_string(CONTENT_SET_COMPANION_FANG) + " var:0\n"
                       "send 244 var:50 byte:0 var:53\n");
}

// Two guards (agents 54 and 55, creatures of the guards' species 56) on the
// ground 150 units ahead of the point along the way (a unit vector), side
// by side, who enter the world at full health.
std::string GamePlayPeerGuards(float x, float y, const float way[2]) {
    std::string script;
    for (unsigned i = 0; i < 2; ++i) {
        const float side = i ? 45.0f : -45.0f;
        const float gx = x + way[0] * 150.0f - way[1] * side, gy = y + way[1] * 150.0f + way[0] * side;
        const std::string at = "f32:" + std::to_string(gx) + " f32:" + std::to_string(gy) + " f32:" +
                               std::to_string(MapGenGroundHeight(gx, gy));
        const std::string id = std::to_string(54 + i);
        script += "send 28 u16:" + id + " u32:0 byte:0 u32:" + std::to_string(5 + i) +
                  " byte:0 byte:0 u32:" + std::to_string(0x20000000u | MAIN_AGENTS_GUARD_SPECIES_ID) +
                  " byte:0 byte:0 " + at + " u32:0 u16:0 u16:0 f32:300 f32:3 f32:" + std::to_string(MAIN_CHAR_HEIGHT) +
                  " f32:16\n"
                  "send 37 u16:" + id + " u32:0 byte:0 byte:12 byte:0 " + at + " u32:0 u16:0 u16:0\n"
                  "send 273 var:" + id + " wstr:\"Guard\" byte:1 opt:0 opt:0\n"
                  "send 136 var:" + id + "\n"
                  "send 187 var:" + id + " byte:0 f32:800 f32:800 f32:0 f32:0 f32:0 f32:0 f32:0\n";
    }
    return ScriptBytes(script);
}

}  // namespace

std::string GamePlayPeerWorldMessages(const std::u16string& character, uint32_t created) {
    std::string name;
    for (char16_t c : character)
        name += c == '"' || c == '\\' || c < 32 || c > 126 ? '?' : static_cast<char>(c);
    // The player (1) and its character (agent 50, the key of player 1) at
    // the map's middle, the other agent (51, a monster of species 55) to
    // its west, each on the ground there, the Wolf hostile to the hero;
    // both enter the world, the player owns and controls agent 50 and its
    // data is complete; then the agent layer hands the client its character. The character runs under the
    // content's run settings.
    const std::string hero = "f32:0 f32:0 f32:" + std::to_string(MapGenGroundHeight(0, 0));
    // The hero's core stats: the look the login peer gave it, level 1.
    uint32_t profession = 1;
    const std::string look = LoginPeerDefaultAppearance(character, &profession);
    if (created)
        profession = created;
    static const char DIGITS[] = "0123456789abcdef";
    std::string appearance;
    for (size_t i = 0; i < 45 && i < look.size(); ++i) {
        const auto b = static_cast<uint8_t>(look[i]);
        appearance += DIGITS[b >> 4];
        appearance += DIGITS[b & 15];
    }
    const std::string other = "f32:-100 f32:0 f32:" + std::to_string(MapGenGroundHeight(-100, 0));
    const std::string bard = "f32:" + std::to_string(GAME_PEER_BARD_AT[0]) + " f32:" +
                             std::to_string(GAME_PEER_BARD_AT[1]) + " f32:" +
                             std::to_string(MapGenGroundHeight(GAME_PEER_BARD_AT[0], GAME_PEER_BARD_AT[1]));
    return ScriptBytes("send 313 var:1 wstr:\"" + name +
                       "\" guid:a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1 var:77\n"
                       "send 28 u16:50 u32:0 byte:0 u32:1 byte:0 byte:0 u32:805306369 byte:0 byte:0 " + hero +
                       " u32:0 u16:0 u16:0 f32:300 f32:3 f32:" + std::to_string(MAIN_CHAR_HEIGHT) + " f32:16\n"
                       "send 28 u16:51 u32:0 byte:0 u32:2 byte:0 byte:0 u32:536870967 byte:0 byte:0 " + other +
                       " u32:0 u16:0 u16:0 f32:250 f32:3 f32:" + std::to_string(MAIN_CHAR_BEAST_HEIGHT) + " f32:16\n"
                       "send 37 u16:50 u32:0 byte:0 byte:12 byte:0 " + hero + " u32:0 u16:0 u16:0\n"
                       "send 37 u16:51 u32:0 byte:0 byte:2 byte:0 " + other + " u32:0 u16:0 u16:0\n"
                       "send 273 var:51 wstr:\"Wolf\" byte:1 opt:0 opt:0\n"
                       "send 136 var:50\n"
                       "send 136 var:51\n"
                       "send 127 var:51 var:1\n"
                       // Both characters' health (alive; health, its
                       // maximum, no regeneration, no decaying meter): the
                       // hero whole, the Wolf with a fifth gone.
                       "send 187 var:50 byte:0 f32:1000 f32:1000 f32:0 f32:0 f32:0 f32:0 f32:0\n"
                       "send 187 var:51 byte:0 f32:640 f32:800 f32:0 f32:0 f32:0 f32:0 f32:0\n"
                       // The hero's endurance, full (points, maximum,
                       // effective maximum).
                       "send 173 var:50 var:100 var:100 var:100\n"
                       "send 319 var:1 var:50\n"
                       "send 320 var:1 var:50\n") +
           // The hero's wallet, once the player is the controlled one (the
           // inventory shows it).
           GamePlayPeerWallet() +
           // The player's lives (a count of lifetime 4): three.
           MsgPeerWriter(372).Packed(CONTENT_SET_PROGRESS_LIVES).Byte(1).Packed(GAME_PEER_LIVES).Bytes() +
           // The hero plays a Ranger (profession 4) in the world, whatever it
           // was made as: its pet stands beside it.
           ScriptBytes("send 147 var:50 hex:" + appearance + " byte:1 byte:0 byte:4\n"
                       "send 290 var:50 var:" + std::to_string(DATAGEN_RUN_SETTINGS) + "\n"
                       "send 316\n"
                       "send 68 u16:50\n"
                       // Another player on the map, a bard, who takes up the
                       // content's lute (instrument 1) and whose performance the
                       // server relays: a note at 1 s, its end half a second later.
                       "send 313 var:2 wstr:\"Bard\" guid:b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2 var:78\n"
                       "send 103 var:2 var:1 var:0\n"
                       "send 108 var:2 f32:1 byte:60 byte:90\n"
                       "send 109 var:2 f32:1.5 byte:60\n"
                       // The bard's character (agent 52) stands east of the
                       // hero, a little wounded, with the hero's look.
                       "send 28 u16:52 u32:0 byte:0 u32:3 byte:0 byte:0 u32:805306370 byte:0 byte:0 " + bard +
                       " u32:0 u16:0 u16:0 f32:300 f32:3 f32:" + std::to_string(MAIN_CHAR_HEIGHT) + " f32:16\n"
                       "send 37 u16:52 u32:0 byte:0 byte:12 byte:0 " + bard + " u32:0 u16:0 u16:0\n"
                       "send 136 var:52\n"
                       "send 187 var:52 byte:0 f32:850 f32:1000 f32:0 f32:0 f32:0 f32:0 f32:0\n"
                       "send 319 var:2 var:52\n"
                       "send 147 var:52 hex:" + appearance + " byte:1 byte:0 byte:" + std::to_string(profession) + "\n") +
           GamePlayPeerHeroPet();
}

namespace {

// The instance information the entry vote leads into: no flags or owner,
// and the instance's boundary, a hexagon 300 continent units about the
// played map's middle (the continent's 8960, 8960), each corner's x and y
// in whole continent units.
std::string GamePeerInstanceBoundary() {
    static constexpr uint32_t CORNERS[6][2] = {{8660, 8787}, {8960, 8614}, {9260, 8787},
                                               {9260, 9133}, {8960, 9306}, {8660, 9133}};
    MsgPeerWriter writer(701);
    writer.Byte(0).Byte(6);
    for (const auto& corner : CORNERS)
        writer.Dword(corner[0]).Dword(corner[1]);
    return writer.Raw(std::string(16, '\0')).Bytes();
}

// An instance offer at the map's middle, without key or level, and its
// entries.
struct GamePlayPeerOfferEntry {
    uint32_t entry;
    std::u16string name;
    std::string key = std::string(16, '\0');
    uint8_t state = 0;
};
std::string GamePlayPeerInstanceOffer(uint8_t group, const std::vector<GamePlayPeerOfferEntry>& entries) {
    const uint8_t GROUP = group;
    const std::string none(16, '\0');
    std::string offer = MsgPeerWriter(678)
                            .Byte(GROUP)
                            .Dword(0).Dword(0).Dword(0).Dword(0)
                            .Raw(none)
                            .Word(0)
                            .Byte(0)
                            .String(u"The Mill")
                            .String(u"")
                            .Bytes();
    for (const auto& entry : entries)
        offer += MsgPeerWriter(677)
                     .Byte(GROUP)
                     .Byte(0)
                     .Word(static_cast<uint16_t>(entry.entry))
                     .String(entry.name)
                     .Packed(0)
                     .Byte(entry.state)
                     .Raw(entry.key)
                     .Bytes();
    return offer + MsgPeerWriter(679).Byte(GROUP).Bytes();
}

std::string GamePlayPeerBardGuildAndTitle() {
    // The bard's player is in the hero's guild, and its character carries a
    // title: a coded text, the content's literal line (49787) with the title
    // as its first literal parameter.
    std::u16string title = {static_cast<char16_t>(0x8101), static_cast<char16_t>(0x447B),
                            static_cast<char16_t>(0x0107)};
    title += u"Miller's Friend";
    title += static_cast<char16_t>(0x0001);
    // The guild as the player's (318) and as the one it represents (322).
    Guid guild = {};
    GuidFromStr(GAME_PEER_GUILD_ID, &guild);
    const std::string id(reinterpret_cast<const char*>(&guild), sizeof guild);
    // Its account has VIP points (84), its player record the badge and
    // group flags (471 bits 0 and 1), and it stands on the ladders of both
    // running seasons (250).
    return MsgPeerWriter(318).Packed(2).Raw(id).Bytes() + GamePlayPeerPlayerGuild(2) +
           MsgPeerWriter(278).Packed(CGamePlayPeer::BARD_AGENT).String(title).Bytes() +
           MsgPeerWriter(84).Packed(2).Packed(GAME_PEER_BARD_VIP_POINTS).Packed(0).Bytes() +
           MsgPeerWriter(471).Packed(2).Byte(3).Bytes() + MsgPeerWriter(250).Packed(2).Packed(1).Packed(40).Packed(3).Bytes() +
           MsgPeerWriter(250).Packed(2).Packed(2).Packed(15).Packed(1).Bytes();
}

}  // namespace

std::string GamePlayPeerLifeEvent(uint16_t agent, uint32_t tick, uint8_t event, uint8_t kind) {
    // Agent event 69: the head (agent, tick, the sequence flag a controlled
    // character's events need), the behaviour's id and its bytes: 12 for
    // a down or a defeat, 2 for a revival (the event and its kind: 1 for a
    // rally, else 0).
    const uint8_t size = event == GAME_PEER_EVENT_ALIVE ? 2 : 12;
    MsgPeerWriter writer(69);
    writer.Word(agent).Dword(tick).Byte(0x10).Dword(0).Byte(size).Byte(event);
    if (event == GAME_PEER_EVENT_ALIVE)
        writer.Byte(kind);
    for (unsigned i = event == GAME_PEER_EVENT_ALIVE ? 2 : 1; i < size; ++i)
        writer.Byte(0);
    return writer.Bytes();
}

// Agent state 61 of the agent (agent event 61 of message 69, 22 bytes): its
// start (flag 1) with a value, or its end.
std::string GamePeerAgentState61(uint16_t agent, uint32_t tick, bool start, uint32_t value) {
    MsgPeerWriter writer(69);
    writer.Word(agent).Dword(tick).Byte(0x10).Dword(0).Byte(22).Byte(61).Byte(start ? 1 : 0).Dword(start ? value : 0);
    for (unsigned i = 0; i < 16; ++i)
        writer.Byte(0);
    return writer.Bytes();
}

std::string GamePlayPeerEmote(uint16_t agent, uint32_t tick, uint32_t emoteId, uint32_t targetAgent, uint32_t ms) {
    // An action on the agent's first layer (message 26, in sequence) whose
    // behaviour is the emote order's 14 bytes: its kind, its header flags
    // (none), the emote, the target and the time; it lasts that time.
    constexpr uint32_t EMOTE_SEQUENCE = 500;
    std::string bytes = {static_cast<char>(68), '\0'};
    for (uint32_t value : {emoteId, targetAgent, ms})
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(value >> (8 * i));
    return MsgPeerWriter(26)
        .Word(agent)
        .Dword(tick)
        .Byte(0x10)
        .Dword(EMOTE_SEQUENCE)
        .Buffer8(bytes)
        .Word(static_cast<uint16_t>(ms))
        .Bytes();
}

std::string GamePlayPeerCinematic(uint32_t starAgent, uint32_t definitionId) {
    return MsgPeerWriter(521).Dword(starAgent).Dword(definitionId).Bytes();
}

std::string GamePlayPeerCinematicStop(uint32_t definitionId) {
    return MsgPeerWriter(522).Dword(definitionId).Bytes();
}

std::string GamePlayPeerDialogueScene(uint32_t starAgent, uint32_t definitionId, uint8_t startLine) {
    return MsgPeerWriter(523).Dword(starAgent).Dword(definitionId).Byte(startLine).Bytes();
}

std::string GamePlayPeerMapCinematic(uint32_t cinematicId) {
    // {id, speaker (none), groups: {name, two content key ids and keys,
    // objects: {two words, name, continent x and y}}, sectors, value}.
    return MsgPeerWriter(767)
        .Packed(cinematicId)
        .Packed(0)
        .Byte(1)
        .String(u"Coast")
        .Packed(0)
        .Packed(0)
        .Qword(0)
        .Qword(0)
        .Byte(1)
        .Packed(0)
        .Packed(0)
        .String(u"Beacon")
        .Dword(std::bit_cast<uint32_t>(250.0f))
        .Dword(std::bit_cast<uint32_t>(-40.0f))
        .Byte(0)
        .Word(0)
        .Bytes();
}

MsgPeerHandler GamePlayPeerCreateHandler(std::function<void(const GamePeerCreated& character)> created,
                                         std::function<void(const std::string& line)> say) {
    return [created, say](CMsgPeerSession&, const MsgPeerMessage& m) {
        const std::u16string name = m.Text(0);
        if (name.empty()) {
            if (say)
                say("a character without a name was not created");
            return;
        }
        GamePeerCreated character{name, m.Bytes(1), m.U(2)};
        for (unsigned c = 0; c < 4; ++c)
            character.chestDyes[c] = static_cast<uint16_t>(m.U(GAME_PEER_CREATE_FIRST_COLOUR + c));
        if (created)
            created(character);
        if (say)
            say("character " + Utf8(name) + " created, profession " + std::to_string(m.U(2)));
    };
}

CGamePlayPeer::CGamePlayPeer(const GamePlayPeerOptions& options, Sink sink)
    : m_options(options),
      m_sink(std::move(sink)),
      m_character(options.character),
      m_peer(GamePlayPeerSchema(), GAME_PEER_JOIN_BYTES) {
    for (unsigned i = 0; i < GAME_PEER_SESSIONS; ++i) {
        CMsgPeerScript script;
        if (m_options.refuseError)
            script.RefuseWithError(m_options.refuseError, 0, 0, 0);
        else
            script.Do([this](CMsgPeerSession& session) { Serve(session); });
        m_peer.AddScript(std::move(script));
    }
}

void CGamePlayPeer::SayWire(const MsgPeerMessage& m) const {
    Say("the game server got " + std::to_string(m.id) + " (" + std::to_string(m.wire.size()) + " bytes): " +
        VaraCharHex(m.wire));
}

void CGamePlayPeer::TakeCreate(CMsgPeerSession& session, const MsgPeerMessage& m) {
    // The request as it came, byte for byte, for whoever watches the run.
    Say("the game server got 280 (" + std::to_string(m.wire.size()) + " bytes): " + VaraCharHex(m.wire));
    GamePlayPeerCreateHandler(
        [this](const GamePeerCreated& character) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_createdProfessions[character.name] = character.profession;
            }
            if (m_options.created)
                m_options.created(character);
        },
        m_sink)(session, m);
}

void CGamePlayPeer::Serve(CMsgPeerSession& session) {
    ++m_joins;
    // A join without a map (the word at 24 of the join record) is the
    // character creation's: no map to send, only the creation to take.
    const std::string& join = session.ConnectData();
    const bool creation = join.size() >= 28 && join.compare(24, 4, std::string(4, '\0')) == 0;
    if (creation) {
        Say("the game server took the character creation's join");
        MsgPeerMessage m;
        while (session.Next(&m, GAME_PEER_IDLE_MS))
            if (m.id == CLI_CREATE_CHARACTER)
                TakeCreate(session, m);
        Say("the character creation's connection ended");
        return;
    }
    Say("the game server took the join");
    const unsigned gameJoin = ++m_gameJoins;
    bool populated = false;
    // The conversation's line on show (GAME_PEER_CONVERSATION_LINES: none).
    bool conversed = false;
    unsigned conversationLine = GAME_PEER_CONVERSATION_LINES;
    uint32_t tick = 10;
    // What the connection received, by message id, and the cast whose end
    // is due with the hero's next report.
    std::map<uint16_t, unsigned> received;
    uint32_t castDue = 0;
    uint32_t nextCast = 1000;
    // The account as the server tells it at every join: its configuration
    // words (squads and squad marks allowed, flags 32 and 33) and one
    // account feature (3: set to 1).
    Say("account flags and features sent");
    // One content key (id 7, stored in clear) and the server's counts come first.
    session.Send(MsgPeerWriter(955).Byte(1).Packed(7).Dword(0).Dword(0));
    session.Send(MsgPeerWriter(6).Word(2).Word(1));
    session.Send(MsgPeerWriter(11).Word(5).Packed(0).Packed(0xC).Packed(0).Packed(0).Packed(0));
    session.Send(MsgPeerWriter(13).Byte(3).Packed(1).Packed(0));
    // The generated content's guild ladder (leaderboard 1) gets a value and
    // one member's value, so the client asks the portal for the board
    // twice; reward coordinator 1 stands at 25 points, then completes, and a new
    // run of it starts; season 1 runs from a
    // day ago for ten days more, its last day its final period.
    Say("leaderboard, reward and season sent");
    std::string ladder(16, '\0');
    ladder[11] = static_cast<char>(197);
    ladder[15] = 1;
    std::string member(16, '\0');
    member[15] = 0x42;
    session.Send(MsgPeerWriter(730).Raw(ladder).Byte(3));
    session.Send(MsgPeerWriter(731).Raw(ladder).Byte(1).Raw(member).Dword(0).Byte(7).Byte(2));
    session.Send(MsgPeerWriter(940).Dword(0).Dword(1).Dword(std::bit_cast<uint32_t>(25.0f)).Dword(0));
    session.Send(MsgPeerWriter(939).Dword(0).Dword(1).Dword(std::bit_cast<uint32_t>(1.0f)));
    // A new run of it stands at 15 points, its second value at 40: the map
    // info anchor and frame have a coordinator to show.
    session.Send(MsgPeerWriter(940).Dword(0).Dword(1).Dword(std::bit_cast<uint32_t>(15.0f))
                     .Dword(std::bit_cast<uint32_t>(40.0f)));
    constexpr uint64_t SEASON_DAY = uint64_t{86400} * 10000000;
    session.Send(MsgPeerWriter(943).Byte(0).Byte(0).Packed(1).Qword(~SEASON_DAY + 1).Qword(10 * SEASON_DAY)
                     .Qword(SEASON_DAY));
    // Season 2 is the running one of the second type.
    session.Send(MsgPeerWriter(943).Byte(1).Byte(0).Packed(2).Qword(~SEASON_DAY + 1).Qword(10 * SEASON_DAY)
                     .Qword(SEASON_DAY));
    // The map the player is on (player 1, world 2004, instance 0), then the
    // spawn the loader takes.
    Say("map " + std::to_string(m_options.mapId) + " sent");
    session.Send(MsgPeerWriter(810).Packed(1).Packed(m_options.mapId).Packed(2004).Packed(0).Byte(0).Byte(0));
    session.Send(MsgPeerWriter(807)
                     .Dword(std::bit_cast<uint32_t>(m_options.spawn[0]))
                     .Dword(std::bit_cast<uint32_t>(m_options.spawn[1]))
                     .Dword(std::bit_cast<uint32_t>(m_options.spawn[2]))
                     .Dword(0)
                     .Dword(0)
                     .Dword(0)
                     .Dword(0)
                     .Word(0)
                     .Byte(0)
                     .Dword(0)
                     .Dword(0));
    // The map's effects and labels before the client has the map: taken
    // and left (the labels kept), as again once it has it.
    Say("map effects and labels sent before the map loads");
    session.Send(MapEffectMessages());
    Say("dynamic props 101 and 102 sent before the map loads, 102 taken back");
    session.Send(DynamicPropsBeforeMap());
    Say("map layers 2, 900 and 2 again sent before the map loads");
    session.Send(MapLayersBeforeMap());
    MsgPeerMessage m;
    // The world between the client's messages: the other agent wanders
    // around where it stands (east, north, west, south, a walk each), and
    // the fight the hero's first skill use starts goes its way.
    static constexpr float WANDER[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    unsigned wanderLeg = 0;
    int64_t nextWander = NowMs() + GAME_PEER_WANDER_MS;
    // Where the Wolf is: the start of its walk, its way and when it set out;
    // and where the hero last said it was.
    float wolfFrom[2] = {-100.0f, 0.0f};
    const float* wolfWay = nullptr;
    int64_t wolfSetOut = 0;
    const auto wolfAt = [&](float at[2]) {
        const float walked = wolfWay ? GAME_PEER_WANDER_SPEED *
                                           static_cast<float>(std::min<int64_t>(NowMs() - wolfSetOut,
                                                                                GAME_PEER_WANDER_WALK_MS)) / 1000.0f
                                     : 0.0f;
        for (int i = 0; i < 2; ++i)
            at[i] = wolfFrom[i] + (wolfWay ? wolfWay[i] * walked : 0.0f);
    };
    float heroAt[2] = {0.0f, 0.0f};
    float heroWay[2] = {1.0f, 0.0f};
    uint32_t heroExperience = 0;
    bool fought = false;
    bool emblemChanged = false;
    int64_t defeatAt = 0, reviveAt = 0, emoteAt = 0;
    int64_t layerShowAt = 0, layerHideAt = 0;  // the later map layers' times
    bool rallied = false;
    bool emoted = false;
    bool alertsSent = false;
    uint64_t vaultCoins = 2500;  // the guild vault's bag 1 while /guildvault holds it open
    const auto life = [&](uint8_t event, const char* what, uint8_t kind = 0) {
        tick += 4;
        Say(std::string("the hero is ") + what);
        session.Send(GamePlayPeerLifeEvent(HERO_AGENT, tick, event, kind));
    };
    // A cast ends with the hero's next report, or once its time is over.
    int64_t castEndsAt = 0;
    // A skill cast at an agent flies as a missile at the ground where the
    // agent stands; it hits, and goes, when its flight is over.
    uint32_t nextMissile = 1, missileDue = 0, missileTarget = 0;
    int64_t missileHitsAt = 0;
    float missileAt[3] = {};
    const auto missileHits = [&] {
        if (!missileDue || NowMs() < missileHitsAt)
            return;
        Say("missile " + std::to_string(missileDue) + " hits");
        session.Send(GamePlayPeerMissileEnd(missileDue));
        // The hit earns the hero experience: the HUD's bar fills.
        heroExperience += GAME_PEER_HIT_EXPERIENCE;
        Say("the hero gains " + std::to_string(GAME_PEER_HIT_EXPERIENCE) + " experience (155), " +
            std::to_string(heroExperience) + " in all");
        session.Send(MsgPeerWriter(155)
                         .Packed(HERO_AGENT)
                         .Packed(heroExperience)
                         .Packed(0)
                         .Byte(GAME_PEER_REASON_COMBAT)
                         .Bytes());
        missileDue = 0;
        if (missileTarget == OTHER_AGENT) {
            // The Wolf stands dazed; its walk, on the stun's track, ends it.
            Say("the hit stuns the Wolf (kind 0) for " + std::to_string(GAME_PEER_HIT_STUN_MS) + " ms");
            session.Send(GamePlayPeerStun(OTHER_AGENT, HERO_AGENT, GAME_PEER_HIT_STUN_MS, 0));
            nextWander = std::max(nextWander, NowMs() + GAME_PEER_HIT_STUN_MS);
        }
        // A big impact: the camera shakes, and is pushed, near it.
        Say("the impact shakes the camera (effect " + std::to_string(DATAGEN_EFFECT_IMPACT) + ")");
        session.Send(GamePlayPeerEffectStart(DATAGEN_EFFECT_IMPACT, HERO_AGENT, 0, 0, 0.0f, missileAt));
    };
    const auto finishCast = [&](bool reported) {
        if (!castDue || (!reported && NowMs() < castEndsAt))
            return;
        Say("the cast " + std::to_string(castDue) + " is finished");
        session.Send(GamePlayPeerSkillFinished(HERO_AGENT, tick + 2, castDue));
        castDue = 0;
    };
    const auto stepWorld = [&] {
        const int64_t now = NowMs();
        if (populated && !m_options.worldStill && now >= nextWander) {
            nextWander = now + GAME_PEER_WANDER_MS;
            const float* way = WANDER[wanderLeg++ % 4];
            wolfAt(wolfFrom);
            wolfWay = way;
            wolfSetOut = now;
            tick += 4;
            if (wanderLeg == 1)
                Say("Wolf wanders");
            session.Send(AgentWalk(OTHER_AGENT, tick, way[0], way[1], GAME_PEER_WANDER_SPEED, GAME_PEER_WANDER_WALK_MS));
        }
        if (layerHideAt && now >= layerHideAt) {
            layerHideAt = 0;
            layerShowAt = now + m_options.mapLayersLaterMs;
            Say("map layer 1 sent on the loaded map: the gate hides");
            session.Send(MsgPeerWriter(765).Packed(1).Bytes());
        }
        if (layerShowAt && now >= layerShowAt) {
            layerShowAt = 0;
            Say("map layer 2 sent on the loaded map: the gate shows");
            session.Send(MsgPeerWriter(765).Packed(2).Bytes());
        }
        if (emoteAt && now >= emoteAt) {
            // The hero waves once the player sees the world.
            emoteAt = 0;
            tick += 4;
            Say("the hero waves");
            session.Send(GamePlayPeerEmote(HERO_AGENT, tick, CONTENT_SET_EMOTE_WAVE, 0, GAME_PEER_EMOTE_MS));
        }
        if (defeatAt && now >= defeatAt) {
            defeatAt = 0;
            life(GAME_PEER_EVENT_DEAD, "defeated");
            // The defeated hero may rally (135): the client shows its button.
            session.Send(MsgPeerWriter(135).Packed(HERO_AGENT).Byte(1).Bytes());
        }
        if (reviveAt && now >= reviveAt) {
            reviveAt = 0;
            // A rally's revival is of kind 1: the client shows its notice.
            life(GAME_PEER_EVENT_ALIVE, "revived", rallied ? 1 : 0);
            rallied = false;
            // Revived with part of the health back, endurance refilled, and
            // the defeat's death penalty (level 1).
            Say("the hero heals " + std::to_string(static_cast<int>(GAME_PEER_REVIVE_HEAL)) +
                " (186), its endurance refills (175), death penalty level 1 (168)");
            session.Send(GamePlayPeerHealthChange(HERO_AGENT, GAME_PEER_REVIVE_HEAL, HERO_AGENT) +
                         MsgPeerWriter(175).Packed(HERO_AGENT).Packed(100).Bytes() +
                         MsgPeerWriter(168).Packed(HERO_AGENT).Byte(1).Bytes());
        }
        finishCast(false);
        missileHits();
    };
    // The game's connection lasts until the client ends it or the player
    // leaves the game.
    const unsigned leaves = m_leaves.load();
    // The hero's first jump brings the updraft, taken off when it runs out
    // or the client takes its offer; the timed state the client enters then
    // ends a moment later.
    int64_t updraftEndsAt = 0, busyEndsAt = 0;
    bool dropAsked = false;
    // The hero's inventory (208, 209) went: the overflow's or the chest's.
    bool heroInventorySent = false;
    // Two items in the hero's overflow (at the start with the option, or on
    // "/overflow"), until the client takes them.
    bool overflowHeld = false;
    const auto sendOverflow = [&] {
        Say("the hero's inventory with two items in its overflow sent (208, 209, 721, 204)");
        std::string overflow;
        if (!std::exchange(heroInventorySent, true))
            overflow = MsgPeerWriter(208).Packed(HERO_AGENT).Bytes() + MsgPeerWriter(209).Packed(HERO_AGENT).Bytes();
        for (uint8_t slot = 0; slot < 2; ++slot)
            overflow += MsgPeerWriter(721).Packed(GAME_PEER_OVERFLOW_ITEM + slot)
                            .Packed(GAME_PEER_ITEM_DEF).Byte(0).Packed(1).Byte(0).Bytes() +
                        MsgPeerWriter(204).Packed(HERO_AGENT).Packed(GAME_PEER_OVERFLOW_ITEM + slot)
                            .Byte(0).Byte(slot).Bytes();
        session.Send(overflow);
        overflowHeld = true;
    };
    // The hero's active weapon set once its weapons came (0 before).
    uint8_t heroWeaponSet = 0;
    // "/spoils" laid out its sword, "/shrine" registered the shrine (once each).
    bool spoilsSent = false, shrineSent = false;
    // The starter chest is on the hero (sent and not taken off).
    bool chestWorn = false;
    uint32_t letterTransaction = 0;
    // "/ornament" takes the hero's profession mechanic through the states
    // that give the HUD an ornament, and back to its first; "/fury" makes
    // the hero a Warrior under Fury (status key 49), "/calm" a Ranger again.
    size_t ornamentStep = 0;
    bool fury = false;
    bool transformed = false;
    for (;;) {
        if (updraftEndsAt && NowMs() >= updraftEndsAt) {
            updraftEndsAt = 0;
            Say("the updraft runs out (539)");
            session.Send(GamePlayPeerBuffRemoved(HERO_AGENT, GAME_PEER_UPDRAFT_BUFF));
        }
        if (busyEndsAt && NowMs() >= busyEndsAt) {
            busyEndsAt = 0;
            tick += 4;
            Say("the hero's timed movement state ends (agent state 61)");
            session.Send(GamePeerAgentState61(HERO_AGENT, tick, false, 0));
        }
        if (m_leaves.load() != leaves) {
            Say("the player left the game: the game server ends the connection");
            session.Drop();
            break;
        }
        // "/drop": the connection breaks under the player, who may come
        // back in through the login server as after any lost game.
        if (dropAsked) {
            Say("the game server drops the connection under the player");
            session.Drop();
            break;
        }
        if (!session.Next(&m, GAME_PEER_STEP_MS)) {
            if (session.Closed())
                break;
            stepWorld();
            continue;
        }
        stepWorld();
        if (!received[m.id]++)
            Say("received " + GamePlayPeerMessageName(m.id));
        if (m.id == 8 && received[8] == 1) {
            Say("the hero jumps into an updraft (536): its status key " +
                std::to_string(CONTENT_SET_UPDRAFT_STATUS_KEY) + " offers the timed movement state");
            session.Send(GamePlayPeerBuff(HERO_AGENT, HERO_AGENT, CONTENT_SET_SKILL_UPDRAFT, GAME_PEER_UPDRAFT_BUFF,
                                          GAME_PEER_UPDRAFT_MS));
            updraftEndsAt = NowMs() + GAME_PEER_UPDRAFT_MS;
        }
        // The client's commands of the timed movement state (18): entering
        // takes the updraft's offer, which the server takes off.
        if (m.id == 18 && m.fields.size() >= 5 && m.U(0) == HERO_AGENT && !m.Bytes(4).empty()) {
            const std::string& data = m.Bytes(4);
            const auto command = static_cast<uint8_t>(data[0]);
            if (command == CMD_TIMED_STATE) {
                const unsigned byte = data.size() > 1 ? static_cast<uint8_t>(data[1]) : 0u;
                Say("the client asks for the timed movement state (cmd 4, byte " + std::to_string(byte) +
                    (byte == 2 ? ": entered" : ": not as expected") + ")");
                if (updraftEndsAt) {
                    updraftEndsAt = 0;
                    Say("the updraft is taken (539)");
                    session.Send(GamePlayPeerBuffRemoved(HERO_AGENT, GAME_PEER_UPDRAFT_BUFF));
                }
                busyEndsAt = NowMs() + GAME_PEER_TIMED_STATE_MS;
            } else if (command == CMD_LEAVE_TIMED_STATE) {
                Say("the client leaves the timed movement state (cmd 17)");
                busyEndsAt = 0;
            }
        }
        // The player's pings and strokes on the world map: each point as read.
        if (m.id == 91 || m.id == 92) {
            const size_t list = m.id == 91 ? 0 : 1;
            std::string points;
            for (const std::vector<MsgPeerValue>& item : m.fields.at(list).items) {
                const std::string& xy = item.at(0).bytes;
                if (xy.size() != 8)
                    continue;
                float p[2];
                std::memcpy(p, xy.data(), sizeof p);
                char text[48];
                std::snprintf(text, sizeof text, "%s(%.0f, %.0f)", points.empty() ? "" : " ", double(p[0]),
                              double(p[1]));
                points += text;
            }
            const size_t count = m.fields.at(list).items.size();
            if (m.id == 91)
                Say("the player pings " + std::to_string(count) + " point(s) " + points + " on floor " +
                    std::to_string(m.U(1)) + " (91)");
            else
                Say("the player's stroke " + std::to_string(m.U(0)) + " adds " + std::to_string(count) +
                    " point(s) " + points + " on floor " + std::to_string(m.U(2)) + " (92)");
        }
        // The group-finding requests of the player's own group.
        if (m.id == 231) {
            Say("the player's group is advertised for group finding under reason " + std::to_string(m.U(1)) +
                " (231)");
            if (m_options.advertised)
                m_options.advertised(m.U(1));
        } else if (m.id == 229) {
            Say("the player's group advertisement reads \"" + Utf8(m.Text(2)) + "\" (229)");
        } else if (m.id == 232)
            Say("the player's group advertisement under reason " + std::to_string(m.U(1)) + " is withdrawn (232)");
        // The requests of the hero's pet commands, each said as read.
        else if (m.id == 80)
            Say("a pet swap (forced " + std::to_string(m.U(0)) + ")");
        else if (m.id == 81)
            Say("the pet command " + std::to_string(m.U(0)) + " at agent " + std::to_string(m.U(1)));
        else if (m.id == 82)
            Say("the pet's stow");
        else if (m.id == 84 || m.id == 85) {
            // The kennel's slot requests, said with their bytes as sent; the
            // server takes them and the slot follows (245).
            std::string hex;
            for (unsigned char c : m.wire) {
                char two[4];
                std::snprintf(two, sizeof two, "%02x", c);
                hex += two;
            }
            const uint32_t slot = m.U(0);
            if (slot < 4 && m.id == 84)
                m_petCompanions[slot] = m.U(1);
            if (slot < 4 && m.id == 85)
                m_petNames[slot] = m.Text(1);
            Say(m.id == 84 ? "the companion " + std::to_string(m.U(1)) + " for pet slot " + std::to_string(slot) +
                                 " (bytes " + hex + ")"
                           : "the rename of pet slot " + std::to_string(slot) + " to \"" + Utf8(m.Text(1)) +
                                 "\" (bytes " + hex + ")");
            if (slot < 4)
                session.Send(MsgPeerWriter(245)
                                 .Packed(HERO_AGENT)
                                 .Byte(static_cast<uint8_t>(slot))
                                 .String(m_petNames[slot])
                                 .Packed(m_petCompanions[slot])
                                 .Packed(0)
                                 .Bytes());
            // The first rename earns the hero a new companion, Moss (249).
            if (slot < 4 && m.id == 85 && !m_companionUnlocked) {
                m_companionUnlocked = true;
                session.Send(MsgPeerWriter(249).Packed(HERO_AGENT).Word(CONTENT_SET_COMPANION_MOSS).Bytes());
                Say("the companion " + std::to_string(CONTENT_SET_COMPANION_MOSS) + " (Moss) unlocked for the hero");
            }
        } else if (m.id == 83) {
            // The mode asked for is the kennel's from now on (246).
            Say("the pet mode " + std::to_string(m.U(0)));
            session.Send(MsgPeerWriter(246).Packed(HERO_AGENT).Packed(0).Byte(static_cast<uint8_t>(m.U(0))).Bytes());
        }
        // The hero works the resource node (the interact command, 12, at
        // it): the server casts the gathering at the node, which ends after
        // its harvest.
        GamePlayPeerCommand command;
        // The weapon swap (weapon-state code 2): the other land set becomes
        // the active one, and the swap recharges.
        if (GamePlayPeerReadCommand(m, &command) && m.U(0) == HERO_AGENT && command.command == CMD_WEAPON_SWAP &&
            heroWeaponSet) {
            heroWeaponSet = heroWeaponSet == GAME_PEER_LAND_SET ? GAME_PEER_LAND_SET + 1 : GAME_PEER_LAND_SET;
            Say("the hero swaps weapons (code 2): weapon set " + std::to_string(heroWeaponSet) +
                " is active (225), and the swap recharges for " + std::to_string(GAME_PEER_SWAP_RECHARGE_MS) +
                " ms (462)");
            session.Send(MsgPeerWriter(225).Packed(HERO_AGENT).Byte(heroWeaponSet).Bytes() +
                         MsgPeerWriter(462).Packed(HERO_AGENT).Packed(GAME_PEER_SWAP_RECHARGE_MS).Bytes());
            continue;
        }
        if (GamePlayPeerReadCommand(m, &command) && m.U(0) == HERO_AGENT && command.command == CMD_INTERACT &&
            (command.target == GAME_PEER_RESOURCE_NODE_AGENT || command.target == GAME_PEER_NEAR_NODE_AGENT)) {
            tick += 4;
            Say("the hero works the resource node (command 12): the gathering, skill " +
                std::to_string(CONTENT_SET_SKILL_GATHER) + ", is cast at it");
            session.Send(GamePlayPeerSkillCast(HERO_AGENT, tick, nextCast, CONTENT_SET_SKILL_GATHER, GAME_PEER_NO_SLOT,
                                               command.target, false));
            castDue = nextCast++;
            castEndsAt = NowMs() + GAME_PEER_GATHER_MS;
            continue;
        }
        // A client behaviour (18) that uses a skill: the server casts it.
        if (GamePlayPeerReadCommand(m, &command) && m.U(0) == HERO_AGENT && command.command >= CMD_USE_SKILL &&
            command.command <= CMD_USE_SKILL_AT_VECTOR) {
            ++m_skillUses;
            tick += 4;
            // The slot casts what the client last equipped in it.
            const auto equipped = m_slotSkills.find(command.slot);
            const uint32_t skill = equipped != m_slotSkills.end()             ? equipped->second
                                   : command.slot == GAME_PEER_FLARE_SLOT ? GAME_PEER_SKILL_FLARE
                                                                            : GAME_PEER_SKILL_BOLT;
            char where[96];
            if (command.command == CMD_USE_SKILL)
                std::snprintf(where, sizeof where, "at agent %u", command.target);
            else
                std::snprintf(where, sizeof where, "at (%.0f, %.0f, %.0f)", static_cast<double>(command.point[0]),
                              static_cast<double>(command.point[1]), static_cast<double>(command.point[2]));
            Say("the hero uses the skill in slot " + std::to_string(command.slot) + " " + where + " (command " +
                std::to_string(command.command) + "): skill " + std::to_string(skill) + " is cast");
            session.Send(GamePlayPeerSkillCast(HERO_AGENT, tick, nextCast, skill, command.slot, command.target));
            castDue = nextCast++;
            // Only Bolt flies; a charged or channelled skill used on a target
            // (Brace, Flare) hits nothing of its own.
            if (command.command == CMD_USE_SKILL && command.target && !missileDue && skill == GAME_PEER_SKILL_BOLT) {
                const float from[3] = {heroAt[0], heroAt[1], MapGenGroundHeight(heroAt[0], heroAt[1])};
                float at[3] = {heroAt[0], heroAt[1], 0.0f};
                if (command.target == OTHER_AGENT)
                    wolfAt(at);
                at[2] = MapGenGroundHeight(at[0], at[1]);
                missileDue = nextMissile++;
                missileTarget = command.target;
                std::copy(at, at + 3, missileAt);
                // From about half the hero's height to the ground.
                const float d[3] = {at[0] - from[0], at[1] - from[1], at[2] - from[2] + GAME_PEER_MISSILE_RISE};
                missileHitsAt = NowMs() + static_cast<int64_t>(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) /
                                                               GAME_PEER_MISSILE_SPEED * 1000.0f);
                Say("skill " + std::to_string(skill) + " flies at agent " + std::to_string(command.target) +
                    " as missile " + std::to_string(missileDue));
                session.Send(GamePlayPeerMissileLaunch(missileDue, HERO_AGENT, skill, from, 0, at,
                                                       GAME_PEER_MISSILE_SPEED));
                // The target flushes red where it is struck; the hero's
                // portrait goes into the effects' atlas; a tether reaches
                // from the target to the hero.
                session.Send(GamePlayPeerAgentsEffect(DATAGEN_EFFECT_FLUSH, HERO_AGENT, command.target));
                session.Send(GamePlayPeerAgentsEffect(DATAGEN_EFFECT_PORTRAIT, command.target, HERO_AGENT));
                session.Send(GamePlayPeerAgentsEffect(DATAGEN_EFFECT_TETHER, HERO_AGENT, command.target));
                // The casting arm leaves a streak.
                session.Send(GamePlayPeerAgentsEffect(DATAGEN_EFFECT_STREAK, HERO_AGENT, HERO_AGENT));
            }
            if (command.command != CMD_USE_SKILL) {
                // A skill aimed at a place shows its effect there, tracked
                // by the server for the cast's length.
                Say("skill " + std::to_string(skill) + " shows effect " + std::to_string(DATAGEN_EFFECT_GROUND) +
                    " at the point, tracked as " + std::to_string(GAME_PEER_GROUND_EFFECT_TRACK));
                // The client aims at a place on the map's plane (an aimed
                // skill sends no height): the effect stands on the ground there.
                const float at[3] = {command.point[0], command.point[1],
                                     MapGenGroundHeight(command.point[0], command.point[1])};
                session.Send(GamePlayPeerEffectStart(DATAGEN_EFFECT_GROUND, HERO_AGENT, GAME_PEER_GROUND_EFFECT_MS,
                                                     GAME_PEER_GROUND_EFFECT_TRACK, 0.0f, at));
                // Its fire leaves a scorch on the ground.
                session.Send(GamePlayPeerEffectStart(DATAGEN_EFFECT_SCORCH, HERO_AGENT, 0, 0, 0.0f, at));
            }
            castEndsAt = NowMs() + GAME_PEER_CAST_MS;
            // The Wolf fights back: the hero goes down, is defeated and
            // revived, once, as a fight would send it.
            if (!fought) {
                fought = true;
                // The Wolf's bite: the hero's health orb drops, and the
                // dodge it tried spent half its endurance.
                Say("the Wolf bites the hero for " + std::to_string(static_cast<int>(GAME_PEER_BITE)) +
                    " (186) and half its endurance is spent (175)");
                session.Send(GamePlayPeerHealthChange(HERO_AGENT, -GAME_PEER_BITE, OTHER_AGENT) +
                             MsgPeerWriter(175).Packed(HERO_AGENT).Packed(50).Bytes());
                // Away from the Coast the fight is the battlefield's: the
                // Wolf and the Warden land their hits (agent event 36), which
                // the client's death breakdown lists once the hero falls.
                if (m_options.mapId != CONTENT_SET_PLAY_MAP_ID) {
                    std::string hits;
                    for (const GamePeerFightHit& hit : GAME_PEER_FIGHT_HITS)
                        hits += GamePlayPeerHit(HERO_AGENT, tick, hit.source, hit.skill, hit.amount);
                    Say("the Wolf and the Warden land " + std::to_string(std::size(GAME_PEER_FIGHT_HITS)) +
                        " hits on the hero (69, event 36)");
                    session.Send(hits);
                }
                // The strike breaks the Wolf's bar.
                Say("the Wolf's break bar is broken");
                session.Send(GamePlayPeerBreakBar(OTHER_AGENT, 0.0f, 2));
                life(GAME_PEER_EVENT_DOWNED, "down");
                // The hit reds the player's screen.
                const float heroPoint[3] = {heroAt[0], heroAt[1], MapGenGroundHeight(heroAt[0], heroAt[1])};
                session.Send(GamePlayPeerEffectStart(DATAGEN_EFFECT_HIT_TINT, HERO_AGENT, 0, 0, 0.0f, heroPoint));
                defeatAt = NowMs() + GAME_PEER_DEFEAT_MS;
                reviveAt = NowMs() + GAME_PEER_REVIVE_MS;
            }
            continue;
        }
        switch (m.id) {
            case 237:
                if (m.U(0) == GAME_PEER_LOOTABLE) {
                    Say("the client opens lootable " + std::to_string(m.U(0)) + " (flags " + std::to_string(m.U(1)) +
                        "): its item, currency and coins sent");
                    session.Send(GamePlayPeerLootOpened(GAME_PEER_LOOTABLE, 1));
                }
                break;
            case CLI_MAP_LOADED:
                Say("the client could not load the map");
                break;
            case CLI_VIP_SKILL: {
                // The skill's cool-down starts (89: the six skills' seconds).
                const uint32_t skill = m.U(0);
                Say("the client uses VIP skill " + std::to_string(skill) + " (22); its cool-down starts (89)");
                MsgPeerWriter cooldowns(89);
                for (uint32_t i = 0; i < 6; ++i)
                    cooldowns.Packed(i == skill ? GAME_PEER_VIP_SKILL_COOLDOWN_S : 0);
                session.Send(cooldowns.Bytes());
                break;
            }
            case CLI_RALLY:
                // The defeated hero's way out: revived now.
                Say("the client rallies the defeated hero (135)");
                if (reviveAt && !defeatAt) {
                    reviveAt = NowMs();
                    rallied = true;
                }
                break;
            case CLI_MAP_LOADED_FLAG:
                if (populated)
                    break;
                populated = true;
                nextWander = NowMs() + GAME_PEER_WANDER_MS;
                if (m_options.mapLayersLaterMs)
                    layerHideAt = NowMs() + m_options.mapLayersLaterMs;
                {
                    std::u16string character;
                    uint32_t profession = 0;
                    {
                        std::lock_guard<std::mutex> lock(m_lock);
                        character = m_character;
                        const auto created = m_createdProfessions.find(character);
                        profession = created == m_createdProfessions.end() ? 0 : created->second;
                    }
                    // The player enters the world once its character stands in it.
                    Say("the client has the map: " + Utf8(character) + " and Wolf sent, the player let in");
                    Say("the hero's pet Rex sent out beside it (agent 53), Fang in its kennel");
                    m_petNames[0] = u"Rex";
                    m_petNames[1] = u"Fang";
                    m_petCompanions[0] = CONTENT_SET_COMPANION_REX;
                    m_petCompanions[1] = CONTENT_SET_COMPANION_FANG;
                    session.Send(GamePlayPeerWorldMessages(character, profession) + MsgPeerWriter(784).Bytes());
                    // The player's experience earns the first kind of bonus (326).
                    Say("the player's experience bonus 1 sent");
                    session.Send(MsgPeerWriter(326).Packed(1).Packed(1).Bytes());
                    // The player's reward tracks (419: none in its four slots)
                    // and, on the Coast, the map's own track, its first (420):
                    // the map label's tooltip lists the rewards it has left.
                    if (m_options.mapId == CONTENT_SET_PLAY_MAP_ID) {
                        Say("the player's reward tracks (419) and the map's track 0 (420) sent");
                        session.Send(MsgPeerWriter(419).Packed(1).Packed(0).Packed(0).Packed(0).Packed(0).Bytes() +
                                     MsgPeerWriter(420).Packed(1).Packed(m_options.mapId).Byte(0).Bytes());
                    }
                    if (m_options.cinematic && gameJoin == 1) {
                        Say("cinematic " + std::to_string(m_options.cinematic) + " started (521)");
                        session.Send(GamePlayPeerCinematic(HERO_AGENT, m_options.cinematic));
                    }
                    // The Wolf carries a marker with a bang (770): the
                    // bang floats over its head.
                    Say("a marker with a bang on the Wolf sent");
                    session.Send(MsgPeerWriter(770)
                                     .Packed(0)
                                     .Packed(GAME_PEER_BANG_MARKER_ID)
                                     .Packed(CONTENT_SET_MARKER_BANG)
                                     .Byte(28)
                                     .Byte(0)
                                     .Packed(0)
                                     .Packed(0xFFFFFFFFu)
                                     .String(u"")
                                     .Dword(0)
                                     .Dword(0)
                                     .Dword(0)
                                     .Dword(0)
                                     .Dword(OTHER_AGENT)
                                     .Packed(0)
                                     .Bytes());
                    Say("a container, a turret and its attack target sent");
                    session.Send(GamePlayPeerObjectMessages());
                    Say("a boss and its attack target sent");
                    session.Send(GamePlayPeerBossMessages());
                    Say("a pelt on the ground sent");
                    session.Send(GamePlayPeerGroundItemMessages());
                    // The pelt is the hero's guild's from the start.
                    Say("the pelt's owner guild sent (709)");
                    session.Send(GamePlayPeerObjectOwner(709, GAME_PEER_GROUND_ITEM_AGENT));
                    Say("Wolf stunned by the hero");
                    session.Send(GamePlayPeerStun(OTHER_AGENT, HERO_AGENT, 60000, 2));
                    // The Wolf's break bar, whole; three stacks of Bleeding
                    // and one of Might on it (the hero's own come with the
                    // fight: a buff on the player's character puts its
                    // interface in combat).
                    Say("the Wolf's break bar and buffs on the Wolf sent");
                    {
                        std::string buffs = GamePlayPeerBreakBar(OTHER_AGENT, 1.0f, 0);
                        for (uint32_t id = 9001; id <= 9003; ++id)
                            buffs += GamePlayPeerBuff(OTHER_AGENT, HERO_AGENT, CONTENT_SET_SKILL_BLEEDING, id, 20000);
                        buffs += GamePlayPeerBuff(OTHER_AGENT, OTHER_AGENT, CONTENT_SET_SKILL_MIGHT, 9004, 30000);
                        session.Send(buffs);
                    }
                    Say("the seven special-event messages sent");
                    session.Send(GamePlayPeerSpecialEventMessages());
                    Say("a counter objective and the WvW match sent");
                    session.Send(GamePlayPeerObjectiveMessages() + GamePlayPeerWvwMessages());
                    const uint8_t pvp = gameJoin == 1 ? GAME_PEER_PVP_STATE_FIRST : GAME_PEER_PVP_STATE_LATER;
                    Say("the hero's skill bar, an item, the container's lootable and PvP game state " + std::to_string(pvp) +
                        " sent");
                    // The hero's profession mechanic: a counter of five, three of it
                    // full (the Warrior's bars over the skill bar). It comes before the
                    // skill bar, whose profession slot 12 then holds the burst skill
                    // that the mechanic's palette (the content's) names.
                    Say("the hero's profession mechanic (338) sent");
                    session.Send(MsgPeerWriter(338).Packed(HERO_AGENT).Packed(5).Packed(3).Bytes());
                    session.Send(GamePlayPeerSkillBar(HERO_AGENT, 1) + GamePlayPeerItem() +
                                 GamePlayPeerLootable(GAME_PEER_CONTAINER_AGENT) + GamePlayPeerPvpState(pvp));
                    // The hero wears the starter set's chest (its composite piece),
                    // dyed cobalt and ochre, in the session's first inventory.
                    if (!std::exchange(heroInventorySent, true)) {
                        const std::array<uint16_t, 4> dyes = ChestDyes();
                        Say("the hero's inventory and its starter chest, " +
                            (dyes == GAME_PEER_DEFAULT_CHEST_DYES ? std::string("dyed cobalt and ochre")
                                                                  : "in its creation's dyes " + DyeList(dyes)) +
                            ", equipped in slot " + std::to_string(DATAGEN_STARTER_CHEST_SLOT) +
                            " sent (208, 209, 713, 214)");
                        chestWorn = true;
                        session.Send(MsgPeerWriter(208).Packed(HERO_AGENT).Bytes() +
                                     MsgPeerWriter(209).Packed(HERO_AGENT).Bytes() +
                                     StarterChest(dyes) +
                                     MsgPeerWriter(214).Packed(HERO_AGENT).Packed(GAME_PEER_STARTER_CHEST_ITEM)
                                         .Byte(static_cast<uint8_t>(DATAGEN_STARTER_CHEST_SLOT)).Bytes());
                        // The mode's orbs, a stack in the hero's first bag.
                        if (m_options.orbs) {
                            Say("the hero's " + std::to_string(m_options.orbs) + " orbs sent to its bags (721, 202)");
                            session.Send(MsgPeerWriter(721).Packed(GAME_PEER_ORBS_ITEM).Packed(CONTENT_SET_ITEM_ORB)
                                             .Byte(0).Packed(m_options.orbs).Byte(0).Bytes() +
                                         MsgPeerWriter(202).Packed(HERO_AGENT).Packed(GAME_PEER_ORBS_ITEM).Byte(1)
                                             .Packed(GAME_PEER_ORBS_SLOT).Bytes());
                        }
                        // The sickle in the gathering slot of gather type 1, so
                        // that the hero can work the resource node.
                        Say("the hero's sickle equipped in gathering slot " +
                            std::to_string(GAME_PEER_SICKLE_SLOT) + " (716, 214)");
                        session.Send(MsgPeerWriter(716).Packed(GAME_PEER_SICKLE_ITEM).Packed(CONTENT_SET_ITEM_SICKLE)
                                         .Byte(0).Byte(0).Byte(0).Byte(0).Bytes() +
                                     MsgPeerWriter(214).Packed(HERO_AGENT).Packed(GAME_PEER_SICKLE_ITEM)
                                         .Byte(GAME_PEER_SICKLE_SLOT).Bytes());
                    }
                    Say("the hero's guild sent");
                    session.Send(GamePlayPeerPlayerGuild(1));
                    Say("the guild's gathering boost on the hero (536)");
                    session.Send(GamePlayPeerBuff(HERO_AGENT, HERO_AGENT, CONTENT_SET_SKILL_GUILD_GATHERING,
                                                  GAME_PEER_GUILD_BUFF, GAME_PEER_GUILD_BUFF_MS));
                    // The account's bonuses, which the inventory shows, and
                    // its achievement points, granted and unlocked rewards.
                    Say("the hero's account bonuses sent");
                    session.Send(GamePlayPeerAccountBonuses());
                    Say("the account's achievement points and rewards sent");
                    session.Send(GamePlayPeerAchievementRewards());
                    Say("today's daily achievements sent");
                    session.Send(GamePlayPeerDailyAchievements());
                    if (m_options.playerFlag) {
                        Say("the player's flag 0 sent");
                        session.Send(MsgPeerWriter(325).Byte(1).Bytes());
                    }
                    if (m_options.overflow)
                        sendOverflow();
                    if (m_options.mail) {
                        Say("a letter from Ilsa with two Wolf Pelts and 50 coins sent (746, 747, 749)");
                        std::string letter;
                        if (!std::exchange(heroInventorySent, true))
                            letter = MsgPeerWriter(208).Packed(HERO_AGENT).Bytes() +
                                     MsgPeerWriter(209).Packed(HERO_AGENT).Bytes();
                        letter += MsgPeerWriter(746).Packed(GAME_PEER_LETTER).Packed(GAME_PEER_LETTER_ITEM)
                                      .Packed(GAME_PEER_ITEM_DEF).Packed(3).Word(2).Bytes() +
                                  MsgPeerWriter(747).Packed(GAME_PEER_LETTER)
                                      .String(u"Two pelts from the wolf by the mill, and coin for the road.").Bytes() +
                                  MsgPeerWriter(749).Packed(GAME_PEER_LETTER).Packed(50).Packed(0)
                                      .Packed(GAME_PEER_LETTER_SENT).String(u"Ilsa").String(u"Wolf pelts").Bytes();
                        session.Send(letter);
                    }
                    if (m_options.wvwPendingMap) {
                        Say("the WvW battlefield (map " + std::to_string(CONTENT_SET_WVW_MAP_ID) +
                            ") waits for the player (821)");
                        session.Send(MsgPeerWriter(821).Word(CONTENT_SET_WVW_MAP_ID).Byte(0).Bytes());
                    }
                    if (m_options.nameChange) {
                        Say("a name-change contract sent (721)");
                        session.Send(MsgPeerWriter(721).Packed(GAME_PEER_NAME_CHANGE_ITEM)
                                         .Packed(CONTENT_SET_ITEM_NAME_CHANGE).Byte(0).Packed(1).Byte(0).Bytes());
                    }
                    if (m_options.appearanceKits) {
                        Say("an appearance kit and a random-appearance ticket sent to the hero's bags (721, 202)");
                        std::string kits;
                        if (!std::exchange(heroInventorySent, true))
                            kits = MsgPeerWriter(208).Packed(HERO_AGENT).Bytes() +
                                   MsgPeerWriter(209).Packed(HERO_AGENT).Bytes();
                        const uint32_t items[2][2] = {{GAME_PEER_APPEARANCE_KIT_ITEM, CONTENT_SET_ITEM_APPEARANCE_KIT},
                                                      {GAME_PEER_RANDOM_APPEARANCE_ITEM,
                                                       CONTENT_SET_ITEM_RANDOM_APPEARANCE}};
                        for (uint32_t slot = 0; slot < 2; ++slot)
                            kits += MsgPeerWriter(721).Packed(items[slot][0]).Packed(items[slot][1]).Byte(0).Packed(1)
                                        .Byte(0).Bytes() +
                                    MsgPeerWriter(202).Packed(HERO_AGENT).Packed(items[slot][0]).Byte(1)
                                        .Packed(slot).Bytes();
                        session.Send(kits);
                    }
                    if (m_options.outfit) {
                        Say("the outfit Wayfarer unlocked, dyed and shown on the hero (299, 294, 296)");
                        session.Send(MsgPeerWriter(299).Word(DATAGEN_OUTFIT_WAYFARER).Bytes() +
                                     MsgPeerWriter(294).Packed(HERO_AGENT).Word(DATAGEN_DYE_CRIMSON)
                                         .Word(DATAGEN_DYE_COBALT).Word(0).Word(0).Bytes() +
                                     MsgPeerWriter(296).Packed(HERO_AGENT).Word(DATAGEN_OUTFIT_WAYFARER).Bytes());
                    }
                    if (m_options.questAndMegaphone) {
                        Say("three megaphones and the active quest with guest completion sent (721, 386, 390)");
                        // The hero's account has VIP time (84), for the
                        // downed HUD's VIP skill badge.
                        Say("the hero's account has a day of VIP time (84)");
                        session.Send(MsgPeerWriter(84).Packed(1).Packed(0).Packed(GAME_PEER_HERO_VIP_S).Bytes());
                        session.Send(GamePlayPeerMegaphones() +
                                     MsgPeerWriter(386).Packed(1).Packed(CONTENT_SET_QUEST_MILL).Byte(0).Bytes() +
                                     MsgPeerWriter(390).Packed(1).Byte(1).Packed(CONTENT_SET_QUEST_FENS).Bytes());
                        // Where the quest goes on: its goal's point up the
                        // coast from the hero, no second point.
                        Say("the quest's goal point sent (388)");
                        constexpr float FAR = 3.4028235e38f;
                        session.Send(MsgPeerWriter(388)
                                         .Packed(1)
                                         .Dword(std::bit_cast<uint32_t>(GAME_PEER_QUEST_GOAL_X))
                                         .Dword(std::bit_cast<uint32_t>(GAME_PEER_QUEST_GOAL_Y))
                                         .Dword(std::bit_cast<uint32_t>(0.0f))
                                         .Packed(0)
                                         .Dword(std::bit_cast<uint32_t>(FAR))
                                         .Dword(std::bit_cast<uint32_t>(FAR))
                                         .Dword(std::bit_cast<uint32_t>(FAR))
                                         .Packed(0)
                                         .Bytes());
                    }
                    if (m_options.instanceOffer) {
                        Say("an instance offer of group 3 with two entries sent (678, 677, 677, 679)");
                        session.Send(GamePlayPeerInstanceOffer(
                            3, {{CONTENT_SET_ENTRY_MILL_CELLAR, u"Old Mill Cellar"},
                                {CONTENT_SET_ENTRY_FLOODED_CELLAR, u"Flooded Cellar"}}));
                    }
                    Say("the guild's name, keyed values, a result and a vault session sent");
                    session.Send(GamePlayPeerGuildMessages());
                    Say("the hero's emblem guild sent");
                    session.Send(GamePlayPeerPlayerEmblemGuild(1));
                    // The container is the hero's guild's: it wears its emblem.
                    Say("the container's owner guild sent (617)");
                    session.Send(GamePlayPeerObjectOwner(617, GAME_PEER_CONTAINER_AGENT));
                    Say("the bard's guild and title sent");
                    session.Send(GamePlayPeerBardGuildAndTitle());
                    Say("an evaluation trace of one condition block sent");
                    session.Send(GamePlayPeerEvalTrace());
                    Say("a Local line from Ranger Ilse sent");
                    session.Send(GamePlayPeerChatLine(GAME_PEER_CHAT_LOCAL, GAME_PEER_CHAT_DISPLAY_LOCAL, u"Ilse.4821",
                                                      GAME_PEER_CHAT_SPEAKER, 0xFFFFFFFF, u"Wolves by the mill today."));
                    Say("a letter from Ilsa with a pelt and 25 coins sent");
                    session.Send(GamePlayPeerLetter());
                    Say("map effects and labels sent on the loaded map");
                    session.Send(MapEffectMessages());
                    Say("dynamic prop 103 sent on the loaded map");
                    session.Send(DynamicProp(103, PEER_ROCK_MODEL, -2800, -2700));
                    // Layer 2 again as the player arrives: waiting once for
                    // the map, or on the loaded map a show of standing
                    // props that changes nothing.
                    Say("map layer 2 sent as the player arrives");
                    session.Send(MsgPeerWriter(765).Packed(2).Bytes());
                    if (m_options.arrived)
                        m_options.arrived();
                    Say("the world clock at " + std::to_string(m_options.worldClockMs) + " ms sent");
                    session.Send(GamePlayPeerWorldClock(m_options.worldClockMs, 1.0f, m_options.worldStill));
                    if (m_options.mapCinematic) {
                        Say("map cinematic " + std::to_string(m_options.mapCinematic) + " started");
                        session.Send(GamePlayPeerMapCinematic(m_options.mapCinematic));
                    }
                }
                break;
            case 172: {
                // The server says a line back on its channel as it says it
                // to everyone there, the speaker's own client too.
                std::u16string character;
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    character = m_character;
                }
                // A line that is only a link (a buff the player linked) is
                // heard and kept out of the chat, and is no greeting.
                if (m.Text(0).rfind(u"[&", 0) == 0) {
                    Say("the client links " + Utf8(m.Text(0)) + " on channel " + std::to_string(m.U(1)) + " (172)");
                    break;
                }
                Say("the client says on channel " + std::to_string(m.U(1)) + ": " + Utf8(m.Text(0)) +
                    " (172); said back");
                session.Send(GamePlayPeerChatLine(static_cast<uint8_t>(m.U(1)), 22, character, GAME_PEER_CHAT_HERO,
                                                  0xFFFFFFFF, m.Text(0)));
                // The guild changes its emblem once its player has spoken: a
                // gold shield under the star, its face red and its rim blue.
                if (!emblemChanged) {
                    emblemChanged = true;
                    Say("the guild's emblem changed to a gold shield (652)");
                    session.Send(GamePlayPeerGuildEmblem(2, 3, 1));
                }
                // The miller hears the first greeting and talks with the player.
                if (!conversed) {
                    conversed = true;
                    conversationLine = 0;
                    Say("Bram the Miller opens conversation " + std::to_string(GAME_PEER_CONVERSATION) +
                        ": its first line, timed, with two answers");
                    session.Send(GamePlayPeerConversationStart());
                }
                break;
            }
            case 177: {
                Say("the game server got 177 (" + std::to_string(m.wire.size()) + " bytes): " + VaraCharHex(m.wire) +
                    ": answer " + std::to_string(m.U(1)) + " in conversation " + std::to_string(m.U(0)));
                if (m.U(0) != GAME_PEER_CONVERSATION || conversationLine >= GAME_PEER_CONVERSATION_LINES)
                    break;
                const unsigned line = conversationLine++;
                Say(line + 1 < GAME_PEER_CONVERSATION_LINES
                        ? "the answer is given and line " + std::to_string(line + 2) + " of the conversation sent"
                        : "the party's vote is counted and the conversation ended (554)");
                session.Send(GamePlayPeerConversationReply(line, m.U(1), HERO_AGENT));
                break;
            }
            case 178:
                Say("the game server got 178 (" + std::to_string(m.wire.size()) + " bytes): " + VaraCharHex(m.wire) +
                    ": conversation " + std::to_string(m.U(0)) + " ended");
                break;
            case 173: {
                // The server takes a whisper to a user it knows and tells
                // the sender (520, result 0) with the text it passed on.
                const std::string& user = m.Bytes(1);
                Say("the client whispers " + Utf8(m.Text(0)) + " (173, transaction " + std::to_string(m.U(2)) +
                    "); taken");
                session.Send(MsgPeerWriter(520)
                                 .Dword(m.U(2))
                                 .Qword(0)
                                 .Raw(user)
                                 .Dword(0)
                                 .String(u"")
                                 .String(m.Text(0))
                                 .String(u"")
                                 .String(u"")
                                 .Bytes());
                break;
            }
            case 176:
                Say("the client sends the command " + Utf8(m.Text(0)) + " (176)");
                // The instance's countdown out of it (799): 65 s, the
                // Regeneration buff for 30 s meanwhile.
                if (m.Text(0) == u"/transform") {
                    // The storm form on the hero (slot 0), and off again
                    // at the next.
                    transformed = !transformed;
                    const uint32_t form = transformed ? CONTENT_SET_TRANSFORMATION_STORM : 0;
                    Say("the hero's transformation " + std::to_string(form) + " (504)");
                    session.Send(MsgPeerWriter(504).Packed(HERO_AGENT).Packed(form).Byte(0).Bytes());
                } else if (m.Text(0) == u"/redirect") {
                    Say("the instance redirects the player in 65 s (799)");
                    session.Send(MsgPeerWriter(799).Byte(1).Packed(65).Packed(CONTENT_SET_SKILL_REGENERATION).Packed(30));
                } else if (m.Text(0) == u"/entry-vote") {
                    // Rowan (player 9) asks the party into the Drowned
                    // Vaults at level 3: an entry vote (type 5) of Rowan and
                    // the hero, and the instance's request for it.
                    Say("Rowan asks the hero into the Drowned Vaults: vote " + std::to_string(GAME_PEER_ENTRY_VOTE) +
                        " (313, 1002, 703)");
                    session.Send(MsgPeerWriter(313)
                                     .Packed(GAME_PEER_ROWAN)
                                     .String(u"Rowan")
                                     .Raw(std::string(16, '\x52'))
                                     .Packed(GAME_PEER_ROWAN)
                                     .Bytes() +
                                 MsgPeerWriter(1002)
                                     .Packed(GAME_PEER_ENTRY_VOTE)
                                     .Packed(5)
                                     .Packed(GAME_PEER_ROWAN)
                                     .Byte(2)
                                     .Packed(GAME_PEER_ROWAN)
                                     .Packed(1)
                                     .Bytes() +
                                 MsgPeerWriter(703).Packed(GAME_PEER_ENTRY_VOTE).Packed(CONTENT_SET_ENTRY_FEN_STORY).Packed(3).Bytes());
                } else if (m.Text(0) == u"/gullrace") {
                    // The gull race: its leaderboard named (19) and its
                    // offer (22, value 0: the prompt with Join).
                    Say("the gull race offered with its leaderboard " +
                        std::to_string(CONTENT_SET_LEADERBOARD_GULL_RACE) + " (19, 22)");
                    session.Send(MsgPeerWriter(19).Packed(CONTENT_SET_LEADERBOARD_GULL_RACE).Bytes() +
                                 MsgPeerWriter(22).Byte(0).Bytes());
                } else if (m.Text(0) == u"/unlocks") {
                    // A skin (463) and a dye (172) unlocked for the hero,
                    // and a world event (591, key 7) completed at gold
                    // participation (byte A 3), won (byte B 1), with 250
                    // coins and nothing else (587).
                    Say("the Harbour Coat skin and the Sky Blue dye unlocked (463, 172); the smugglers' event "
                        "completed with 250 coins (591, 587)");
                    session.Send(MsgPeerWriter(463).Word(CONTENT_SET_SKIN_HARBOUR_COAT).Bytes() +
                                 MsgPeerWriter(172).Word(CONTENT_SET_DYE_SKY_BLUE).Bytes() +
                                 MsgPeerWriter(591)
                                     .Packed(7)
                                     .String(TextEncodeStr(CONTENT_SET_TEXT_EVENT_SMUGGLERS).words)
                                     .String(u"")
                                     .Byte(0)
                                     .Word(0)
                                     .Packed(0)
                                     .Bytes() +
                                 MsgPeerWriter(587).Packed(7).Packed(250).Byte(0).Byte(0).Byte(3).Byte(1).Bytes());
                } else if (m.Text(0) == u"/delvane") {
                    // A Delvane's entrance: an offer of group 7 with its one
                    // entry, without key or level (the launcher's).
                    Say("a Delvane's offer of group 7 sent (678, 677, 679)");
                    session.Send(GamePlayPeerInstanceOffer(7, {{CONTENT_SET_ENTRY_DELVANE, u"Delvane"}}));
                } else if (m.Text(0) == u"/guildvault") {
                    // The player stands at the guild's vault: its session
                    // opens and stays open until the client ends it (188).
                    Say("the guild vault's session opened (641-647)");
                    vaultCoins = 2500;
                    session.Send(GamePlayPeerGuildVault());
                } else if (m.Text(0) == u"/guildprompt" || m.Text(0) == u"/guilddonate" ||
                           m.Text(0) == u"/guildupgrade") {
                    // The guild server's dialogs: the economy restriction
                    // prompt (651), the guild's donation dialog (672) and
                    // the hall's upgrade dialog of the workshop (673).
                    Guid guild = {};
                    GuidFromStr(GAME_PEER_GUILD_ID, &guild);
                    const std::string id(reinterpret_cast<const char*>(&guild), sizeof guild);
                    if (m.Text(0) == u"/guildprompt") {
                        Say("the guild's economy restriction prompt asked for (651)");
                        session.Send(MsgPeerWriter(651).Bytes());
                    } else if (m.Text(0) == u"/guilddonate") {
                        // The workshop (90) is queued and pays from the
                        // common pool; the hero carries 30 of its timber.
                        Say("the hero's 30 timber sent to its bags (721, 202); the workshop queued (655, 658, 657); "
                            "the guild's donation dialog asked for (672)");
                        session.Send(MsgPeerWriter(721).Packed(GAME_PEER_TIMBER_ITEM).Packed(GAME_PEER_TIMBER_DEF)
                                         .Byte(0).Packed(30).Byte(0).Bytes() +
                                     MsgPeerWriter(202).Packed(HERO_AGENT).Packed(GAME_PEER_TIMBER_ITEM).Byte(1)
                                         .Packed(GAME_PEER_TIMBER_SLOT).Bytes() +
                                     MsgPeerWriter(655).Raw(id).Bytes() +
                                     MsgPeerWriter(658).Raw(id).Byte(1).Byte(0).Word(90).Packed(3600).Bytes() +
                                     MsgPeerWriter(657).Raw(id).Bytes());
                        session.Send(MsgPeerWriter(672).Raw(id).Bytes());
                    } else {
                        Say("the guild hall's upgrade dialog of upgrade 90 asked for (673)");
                        session.Send(MsgPeerWriter(673).Raw(id).Packed(90).Byte(1).Bytes());
                    }
                } else if (m.Text(0) == u"/delvanerun") {
                    // The instance named (no points, no owner): on a Delvane's
                    // map its manager comes up; the run stands at scale 3
                    // with 1250 points.
                    Say("a Delvane run at scale 3 with 1250 points sent (701, 695, 697)");
                    session.Send(MsgPeerWriter(701).Byte(0).Byte(0).Raw(std::string(16, '\0')).Bytes() +
                                 MsgPeerWriter(695).Byte(3).Bytes() + MsgPeerWriter(697).Packed(1250).Bytes());
                } else if (m.Text(0) == u"/delvanehub") {
                    // In the hub: the instance named (no run), then its
                    // adjuster opened as the hub's window (type 6).
                    Say("the Delvane hub named and its adjuster opened (701, 424)");
                    session.Send(MsgPeerWriter(701).Byte(0).Byte(0).Raw(std::string(16, '\0')).Bytes() +
                                 MsgPeerWriter(424).Packed(0).Byte(6).Bytes());
                } else if (m.Text(0) == u"/delvaneend") {
                    // The run's score breakdown: two events (a kill worth 3 x
                    // 250, a find worth 500) and the five totals; then the
                    // hero's standing on the Delvane season's ladder (season
                    // 2: best 15, now 9 points).
                    Say("the Delvane run's score breakdown sent (698)");
                    session.Send(MsgPeerWriter(698)
                                     .Byte(2)
                                     .Packed(1).Packed(250).Byte(1).Packed(3)
                                     .Packed(2).Packed(500).Byte(1).Packed(1)
                                     .Packed(1250).Packed(750).Packed(500).Packed(0).Packed(1250)
                                     .Bytes());
                    Say("the hero's Delvane season progress sent: best 15, 9 points (250)");
                    session.Send(MsgPeerWriter(250).Packed(1).Packed(2).Packed(15).Packed(9).Bytes());
                } else if (m.Text(0) == u"/removal") {
                    Say("the instance's removal notice sent (676)");
                    session.Send(MsgPeerWriter(676).Bytes());
                } else if (m.Text(0) == u"/survey") {
                    Say("survey " + std::to_string(GAME_PEER_SURVEY) + " of definition " +
                        std::to_string(CONTENT_SET_SURVEY) + " offered (472)");
                    session.Send(MsgPeerWriter(472).Packed(GAME_PEER_SURVEY).Packed(CONTENT_SET_SURVEY).String(u"").Bytes());
                } else if (m.Text(0) == u"/commander") {
                    // The bard commands an open squad: the commander's tag
                    // on the bard's agent where he stands (770, map
                    // coordinates, floor 1).
                    Say("the bard commands a squad: the commander's tag on agent " + std::to_string(BARD_AGENT) +
                        " sent (770)");
                    const auto bits = [](float value) { return std::bit_cast<uint32_t>(value); };
                    session.Send(MsgPeerWriter(770)
                                     .Packed(0)
                                     .Packed(GAME_PEER_COMMANDER_MARKER_ID)
                                     .Packed(CONTENT_SET_MARKER_COMMANDER)
                                     .Byte(28)
                                     .Byte(0)
                                     .Packed(1)
                                     .Packed(0xFFFFFFFFu)
                                     .String(u"")
                                     .Dword(bits(GAME_PEER_BARD_AT[0]))
                                     .Dword(bits(GAME_PEER_BARD_AT[1]))
                                     .Dword(bits(0))
                                     .Dword(0)
                                     .Dword(BARD_AGENT)
                                     .Packed(0)
                                     .Bytes());
                } else if (m.Text(0) == u"/drop") {
                    dropAsked = true;
                } else if (m.Text(0) == u"/overflow" && !overflowHeld) {
                    sendOverflow();
                } else if (m.Text(0) == u"/fullbag") {
                    Say("a satchel as the hero's first bag (715, 226), then ten items in its ten slots (721, 202)");
                    std::string bag = MsgPeerWriter(715).Packed(GAME_PEER_FULL_BAG_ITEM).Packed(CONTENT_SET_ITEM_SATCHEL)
                                          .Byte(0).Byte(0).Bytes() +
                                      MsgPeerWriter(226).Packed(HERO_AGENT).Packed(0).Packed(GAME_PEER_FULL_BAG_ITEM)
                                          .Bytes();
                    session.Send(bag);
                    std::string fill;
                    for (uint32_t slot = 0; slot < GAME_PEER_FULL_BAG_SLOTS; ++slot)
                        fill += MsgPeerWriter(721).Packed(GAME_PEER_FULL_BAG_FILL_FIRST + slot)
                                    .Packed(GAME_PEER_ITEM_DEF).Byte(0).Packed(1).Byte(0).Bytes() +
                                MsgPeerWriter(202).Packed(HERO_AGENT).Packed(GAME_PEER_FULL_BAG_FILL_FIRST + slot)
                                    .Byte(1).Packed(slot).Bytes();
                    session.Send(fill);
                } else if (m.Text(0) == u"/traitpoints") {
                    Say("the hero reaches level " + std::to_string(GAME_PEER_TRAIT_POINT_LEVEL) +
                        ", which earns a trait point (152)");
                    session.Send(MsgPeerWriter(152).Packed(HERO_AGENT).Byte(GAME_PEER_TRAIT_POINT_LEVEL).Bytes());
                } else if (m.Text(0) == u"/chest") {
                    // The player opened the Traveller's Chest: the server
                    // asks for its window (212: four slots, the pelt and the
                    // megaphone guaranteed), the hero's inventory first.
                    Say("the Traveller's Chest and its key sent to the hero's bags (721, 202); its window asked for "
                        "(212)");
                    std::string chest;
                    if (!std::exchange(heroInventorySent, true))
                        chest = MsgPeerWriter(208).Packed(HERO_AGENT).Bytes() + MsgPeerWriter(209).Packed(HERO_AGENT).Bytes();
                    const uint32_t held[2][3] = {{GAME_PEER_CHEST_ITEM, CONTENT_SET_ITEM_CHEST, GAME_PEER_CHEST_SLOT},
                                                 {GAME_PEER_CHEST_KEY_ITEM, CONTENT_SET_ITEM_CHEST_KEY,
                                                  GAME_PEER_CHEST_KEY_SLOT}};
                    for (const auto& [item, def, slot] : held)
                        chest += MsgPeerWriter(721).Packed(item).Packed(def).Byte(0).Packed(1).Byte(0).Bytes() +
                                 MsgPeerWriter(202).Packed(HERO_AGENT).Packed(item).Byte(1).Packed(slot).Bytes();
                    chest += MsgPeerWriter(212).Packed(CONTENT_SET_ITEM_CHEST).Byte(4).Byte(2)
                                 .Packed(CONTENT_SET_ITEM_PELT).Packed(CONTENT_SET_ITEM_MEGAPHONE).Bytes();
                    session.Send(chest);
                } else if (m.Text(0) == u"/undress" && chestWorn) {
                    // The armour changes mid-game: the chest comes off (236),
                    // goes on again (214), and is dyed anew (707).
                    Say("the hero's starter chest taken off (236)");
                    chestWorn = false;
                    session.Send(MsgPeerWriter(236).Packed(HERO_AGENT).Packed(GAME_PEER_STARTER_CHEST_ITEM).Bytes());
                } else if (m.Text(0) == u"/dress" && heroInventorySent && !chestWorn) {
                    // The chest taken off left the client: it comes again.
                    Say("the hero's starter chest sent again and equipped in slot " +
                        std::to_string(DATAGEN_STARTER_CHEST_SLOT) + " (713, 214)");
                    chestWorn = true;
                    session.Send(StarterChest(ChestDyes()) + MsgPeerWriter(214).Packed(HERO_AGENT).Packed(GAME_PEER_STARTER_CHEST_ITEM)
                                     .Byte(static_cast<uint8_t>(DATAGEN_STARTER_CHEST_SLOT)).Bytes());
                } else if (m.Text(0) == u"/weapons" && heroInventorySent && !heroWeaponSet) {
                    // Two land weapon sets, each with its weapon: the sword's
                    // (set 4) is the active one, the spear's (set 5) the one
                    // to swap to.
                    Say("the hero's sword and spear equipped in slots " + std::to_string(GAME_PEER_SWORD_SLOT) +
                        " and " + std::to_string(GAME_PEER_SPEAR_SLOT) + ", weapon set " +
                        std::to_string(GAME_PEER_LAND_SET) + " active (724, 214, 225)");
                    heroWeaponSet = GAME_PEER_LAND_SET;
                    session.Send(HeroWeapon(GAME_PEER_SWORD_ITEM, CONTENT_SET_ITEM_SWORD) +
                                 HeroWeapon(GAME_PEER_SPEAR_ITEM, CONTENT_SET_ITEM_SPEAR) +
                                 MsgPeerWriter(214).Packed(HERO_AGENT).Packed(GAME_PEER_SWORD_ITEM)
                                     .Byte(GAME_PEER_SWORD_SLOT).Bytes() +
                                 MsgPeerWriter(214).Packed(HERO_AGENT).Packed(GAME_PEER_SPEAR_ITEM)
                                     .Byte(GAME_PEER_SPEAR_SLOT).Bytes() +
                                 MsgPeerWriter(225).Packed(HERO_AGENT).Byte(heroWeaponSet).Bytes());
                } else if (m.Text(0) == u"/spoils" && heroWeaponSet && !spoilsSent) {
                    // A sword to loot beside the weapons the hero holds (the
                    // active land set the selected one, 229): a lootable of
                    // its own, opened for the hero at once.
                    Say("a sword to loot sent beside weapon set " + std::to_string(heroWeaponSet) +
                        ", its loot window opened (229, 724, 735, 738, 740)");
                    spoilsSent = true;
                    session.Send(MsgPeerWriter(229).Packed(HERO_AGENT).Byte(0).Byte(heroWeaponSet).Bytes() +
                                 HeroWeapon(GAME_PEER_SPOILS_SWORD_ITEM, CONTENT_SET_ITEM_SWORD) +
                                 MsgPeerWriter(735).Packed(GAME_PEER_SPOILS_LOOTABLE)
                                     .Packed(GAME_PEER_CONTAINER_AGENT).Byte(1).Bytes() +
                                 MsgPeerWriter(738).Packed(GAME_PEER_SPOILS_LOOTABLE)
                                     .Packed(GAME_PEER_SPOILS_SWORD_ITEM).Packed(1).Bytes() +
                                 MsgPeerWriter(740).Packed(GAME_PEER_SPOILS_LOOTABLE).Packed(0).Bytes());
                } else if (m.Text(0) == u"/shrine" && !shrineSent) {
                    // The map's shrine registered where the hero stands,
                    // active and usable (880): a waypoint on the compass.
                    Say("the shrine " + std::to_string(CONTENT_SET_POI_SHRINE) + " registered by the hero (880)");
                    shrineSent = true;
                    session.Send(MsgPeerWriter(880).Packed(CONTENT_SET_POI_SHRINE)
                                     .Dword(std::bit_cast<uint32_t>(heroAt[0]))
                                     .Dword(std::bit_cast<uint32_t>(heroAt[1]))
                                     .Dword(std::bit_cast<uint32_t>(MapGenGroundHeight(heroAt[0], heroAt[1])))
                                     .Dword(0).Packed(0).Byte(3).Bytes());
                } else if (m.Text(0) == u"/shrine") {
                    // Asked again: the shrine goes out of use (882), off the
                    // compass.
                    Say("the shrine " + std::to_string(CONTENT_SET_POI_SHRINE) + " out of use (882)");
                    session.Send(MsgPeerWriter(882).Packed(CONTENT_SET_POI_SHRINE).Byte(0).Bytes());
                } else if (m.Text(0) == u"/infusion" && heroWeaponSet) {
                    // The sword's first infusion slot holds a Vigour
                    // Infusion (727), and the hero gets a second one and a
                    // satchel in its bags (721, 715, 202).
                    Say("the hero's sword infused in its first slot (727); a Vigour Infusion and a satchel sent to "
                        "its bags (721, 715, 202)");
                    session.Send(MsgPeerWriter(727).Packed(GAME_PEER_SWORD_ITEM).Packed(0).Packed(0).Packed(0)
                                     .Byte(2).Packed(CONTENT_SET_ITEM_INFUSION).Packed(0).Bytes() +
                                 MsgPeerWriter(721).Packed(GAME_PEER_INFUSION_ITEM).Packed(CONTENT_SET_ITEM_INFUSION)
                                     .Byte(0).Packed(1).Byte(0).Bytes() +
                                 MsgPeerWriter(202).Packed(HERO_AGENT).Packed(GAME_PEER_INFUSION_ITEM).Byte(1)
                                     .Packed(GAME_PEER_INFUSION_SLOT).Bytes() +
                                 MsgPeerWriter(715).Packed(GAME_PEER_SATCHEL_ITEM).Packed(CONTENT_SET_ITEM_SATCHEL)
                                     .Byte(0).Byte(0).Bytes() +
                                 MsgPeerWriter(202).Packed(HERO_AGENT).Packed(GAME_PEER_SATCHEL_ITEM).Byte(1)
                                     .Packed(GAME_PEER_SATCHEL_SLOT).Bytes());
                } else if (m.Text(0) == u"/node") {
                    // A resource node comes up at the hero's side, and the
                    // hero (with its sickle) sets to work on it: the server
                    // casts the gathering at the node.
                    Say("a resource node sent beside the hero (agent " + std::to_string(GAME_PEER_NEAR_NODE_AGENT) +
                        "); the gathering, skill " + std::to_string(CONTENT_SET_SKILL_GATHER) + ", is cast at it");
                    tick += 4;
                    session.Send(GamePlayPeerResourceNodeAt(GAME_PEER_NEAR_NODE_AGENT,
                                                            heroAt[0] - GAME_PEER_NEAR_NODE_SIDE * heroWay[1],
                                                            heroAt[1] + GAME_PEER_NEAR_NODE_SIDE * heroWay[0]) +
                                 GamePlayPeerSkillCast(HERO_AGENT, tick, nextCast, CONTENT_SET_SKILL_GATHER,
                                                       GAME_PEER_NO_SLOT, GAME_PEER_NEAR_NODE_AGENT, false));
                    castDue = nextCast++;
                    castEndsAt = NowMs() + GAME_PEER_GATHER_MS;
                } else if (m.Text(0) == u"/ornament") {
                    static constexpr uint32_t STATES[] = {10, 11, 12, 13, 14, 16, 5, 0};
                    const uint32_t state = STATES[ornamentStep++ % std::size(STATES)];
                    Say("the hero's profession mechanic enters state " + std::to_string(state) + " (360)");
                    session.Send(MsgPeerWriter(360).Packed(HERO_AGENT).Packed(state).Bytes());
                } else if (m.Text(0) == u"/fury" && !fury) {
                    Say("the hero fights on as a Warrior (157, profession 2) under Fury (536): its status key " +
                        std::to_string(CONTENT_SET_FURY_STATUS_KEY));
                    fury = true;
                    session.Send(MsgPeerWriter(157).Packed(HERO_AGENT).Byte(2).Bytes() +
                                 GamePlayPeerBuff(HERO_AGENT, HERO_AGENT, CONTENT_SET_SKILL_FURY, GAME_PEER_FURY_BUFF,
                                                  GAME_PEER_FURY_MS));
                } else if (m.Text(0) == u"/calm" && fury) {
                    Say("Fury taken off the hero (539), a Ranger again (157, profession 4)");
                    fury = false;
                    session.Send(GamePlayPeerBuffRemoved(HERO_AGENT, GAME_PEER_FURY_BUFF) +
                                 MsgPeerWriter(157).Packed(HERO_AGENT).Byte(4).Bytes());
                } else if (m.Text(0) == u"/guards") {
                    // Two guards of one look come up ahead of the hero.
                    Say("two guards of the guards' species (56) sent ahead of the hero (28, 37)");
                    session.Send(GamePlayPeerGuards(heroAt[0], heroAt[1], heroWay));
                } else if (m.Text(0) == u"/dye" && chestWorn) {
                    Say("the hero's starter chest dyed crimson and moss (707)");
                    session.Send(MsgPeerWriter(707).Packed(GAME_PEER_STARTER_CHEST_ITEM)
                                     .Word(DATAGEN_DYE_MOSS).Word(DATAGEN_DYE_MOSS).Word(0).Word(0).Bytes());
                } else if (m.Text(0) == u"/letter" && m_options.mail) {
                    // A new letter from the harbourmaster, and the letter
                    // notice that tells the player of it.
                    Say("a new letter from Harbourmaster Oren sent (747, 749), and the letter notice (510)");
                    session.Send(MsgPeerWriter(747).Packed(GAME_PEER_LETTER + 1)
                                     .String(u"The caravan has docked. Come to the quay.").Bytes() +
                                 MsgPeerWriter(749).Packed(GAME_PEER_LETTER + 1).Packed(0).Packed(0)
                                     .Packed(GAME_PEER_LETTER_SENT + 60).String(u"Harbourmaster Oren")
                                     .String(u"The caravan").Bytes() +
                                 MsgPeerWriter(510).Bytes());
                } else if (m.Text(0) == u"/parcel" && m_options.mail) {
                    // A parcel from the quartermaster (letter flag 0x80): its
                    // arrival plays the courier's delivery.
                    Say("a parcel from Quartermaster Brann sent (747, 749, flags 0x80)");
                    session.Send(MsgPeerWriter(747).Packed(GAME_PEER_LETTER + 2)
                                     .String(u"Your new boots, as ordered. Mind the mud.").Bytes() +
                                 MsgPeerWriter(749).Packed(GAME_PEER_LETTER + 2).Packed(0).Packed(0x80)
                                     .Packed(GAME_PEER_LETTER_SENT + 120).String(u"Quartermaster Brann")
                                     .String(u"Your parcel").Bytes());
                } else if (m.Text(0) == u"/rowan" && m_options.partyInvitation) {
                    // Rowan's party invites the player: the portal's part.
                    Say("Rowan's party invites the player (the portal)");
                    m_options.partyInvitation();
                } else if (m.Text(0) == u"/lanternwatch" && m_options.guildInvitation) {
                    Say("the guild Lanternwatch invites the player (the portal)");
                    m_options.guildInvitation();
                } else if (m.Text(0) == u"/gamemaster") {
                    // The player's flags (783): bit 1 makes the player a
                    // game master, whose developer keys the client opens.
                    Say("the player is made a game master (783, flags 2)");
                    session.Send(MsgPeerWriter(783).Byte(2).Bytes());
                } else if (m.Text(0) == u"/credits") {
                    Say("the game's credits named (423)");
                    session.Send(MsgPeerWriter(423).Packed(CONTENT_SET_CREDITS).Bytes());
                }
                // The party's vote whether to change maps: the bard started
                // it (counting as yes), the hero is the second voter.
                if (m.Text(0) == u"/vote") {
                    Say("vote " + std::to_string(GAME_PEER_VOTE) + " of type 3 started by the bard, the hero voting too (1002)");
                    session.Send(MsgPeerWriter(1002).Packed(GAME_PEER_VOTE).Packed(3).Packed(2).Byte(2).Packed(2).Packed(1).Bytes());
                }
                // A map offered for the player to decide (818, flags 8 and
                // 2): a map the content has no record of, so nothing is
                // prepared and the client's prompts ask at once.
                if (m.Text(0) == u"/offer") {
                    Say("the server offers map " + std::to_string(GAME_PEER_OFFERED_MAP) +
                        " for the player to decide (818)");
                    session.Send(MsgPeerWriter(818).Word(GAME_PEER_OFFERED_MAP).Packed(10).Packed(0).Byte(0).Bytes());
                }
                if (m.Text(0) == u"/battlefield-closed" && m_options.wvwPendingMap) {
                    Say("the WvW battlefield no longer waits for the player (822)");
                    session.Send(MsgPeerWriter(822).Word(CONTENT_SET_WVW_MAP_ID).Bytes());
                }
                // The Fens' queue prompts the player (820).
                if (m.Text(0) == u"/queue") {
                    Say("the queue for map " + std::to_string(CONTENT_SET_FENS_MAP_ID) + " prompts the player (820)");
                    session.Send(MsgPeerWriter(820).Word(CONTENT_SET_FENS_MAP_ID).Byte(1).Bytes());
                }
                break;
            case 144:
                // The equip request: the skill goes into the slot (447).
                Say("the client equips skill " + std::to_string(m.U(0)) + " in slot " + std::to_string(m.U(1)) +
                    ", locale " + std::to_string(m.U(2)) + " (144); the slot follows (447)");
                if (m.U(2) == 0)
                    m_slotSkills[m.U(1)] = m.U(0);
                session.Send(MsgPeerWriter(447)
                                 .Packed(m.U(0))
                                 .Byte(static_cast<uint8_t>(m.U(1)))
                                 .Byte(static_cast<uint8_t>(m.U(2)))
                                 .Packed(1)
                                 .Bytes());
                break;
            case 145:
                Say("the client makes slot " + std::to_string(static_cast<int32_t>(m.U(0))) + " its auto slot (145)");
                break;
            case 78:
                // The chest used (the container window's Open): what it held
                // comes back (207: the pelt and the megaphone, both
                // guaranteed, and 25 coins).
                Say("the client uses item " + std::to_string(m.U(0)) + " (78)");
                if (m.U(0) == GAME_PEER_CHEST_ITEM) {
                    Say("the Traveller's Chest opens: a Wolf Pelt, a megaphone and 25 coins (207)");
                    session.Send(MsgPeerWriter(207).Byte(2).Packed(CONTENT_SET_ITEM_PELT).Byte(1)
                                     .Packed(CONTENT_SET_ITEM_MEGAPHONE).Byte(1).Byte(2).Packed(25).Bytes());
                }
                break;
            case 77:
                Say("the client applies upgrade " + std::to_string(m.U(1)) + " to item " + std::to_string(m.U(0)) +
                    " in its slot " + std::to_string(m.U(2)) + " (77)");
                break;
            case 317: {
                // A bug report's piece: the subject (0), the description
                // (1), the account line (3), the screenshot's name (4)
                // and the world state (5, its last piece final).
                static const char* const kinds[] = {"subject", "description", "text", "account line",
                                                    "screenshot", "world state"};
                const uint32_t kind = m.U(0);
                const std::string text = Utf8(m.Text(1));
                Say(std::string("the client's bug report: its ") + (kind < 6 ? kinds[kind] : "unknown piece") +
                    (kind == 4 || kind == 3 ? " \"" + text + "\"" : ", " + std::to_string(m.Text(1).size()) + " characters") +
                    (m.U(2) ? ", the last piece" : "") + " (317)");
                break;
            }
            case 71:
                // The overflow's items go into the bags' free slots.
                Say("the client takes the overflow's items (71)");
                if (std::exchange(overflowHeld, false)) {
                    // Each item moves (215) from the overflow into a bag slot
                    // (location 3); an add (202) is refused for an item the
                    // client holds already.
                    Say("the overflow's two items moved into the hero's bags (215)");
                    std::string taken;
                    for (uint32_t slot = 0; slot < 2; ++slot)
                        taken += MsgPeerWriter(215).Packed(HERO_AGENT).Packed(GAME_PEER_OVERFLOW_ITEM + slot)
                                     .Byte(GAME_PEER_LOCATION_BAGS).Packed(GAME_PEER_OVERFLOW_BAG_SLOTS[slot]).Bytes();
                    session.Send(taken);
                }
                break;
            case 65:
                Say("the client puts bag " + std::to_string(m.U(0)) + " into bag slot " + std::to_string(m.U(1)) +
                    " (65)");
                // The satchel goes into that bag slot: its ten slots are
                // the hero's room for what the overflow holds.
                if (m.U(0) == GAME_PEER_SATCHEL_ITEM) {
                    Say("the satchel is the hero's bag " + std::to_string(m.U(1)) + " (226)");
                    session.Send(MsgPeerWriter(226).Packed(HERO_AGENT).Packed(m.U(1)).Packed(GAME_PEER_SATCHEL_ITEM)
                                     .Bytes());
                }
                break;
            case 103:
                SayWire(m);
                Say("the client renames the hero with item " + std::to_string(m.U(0)) + " to " + Utf8(m.Text(1)) +
                    " (103)");
                break;
            case 44: {
                SayWire(m);
                Say("the client uses appearance kit " + std::to_string(m.U(0)) + " with the look " +
                    VaraCharHex(m.Bytes(1)) + " (44)");
                break;
            }
            case 45:
                // The server rolls the look, shows it on the hero and uses
                // the ticket up.
                SayWire(m);
                Say("the client uses random-appearance item " + std::to_string(m.U(0)) +
                    " (45); the hero's rolled look (149) and the item used up (221)");
                session.Send(MsgPeerWriter(149).Packed(HERO_AGENT).Raw(GamePeerRolledLook()).Bytes() +
                             MsgPeerWriter(221).Packed(HERO_AGENT).Packed(m.U(0)).Bytes());
                break;
            case 171:
                Say("the client's megaphone line with item " + std::to_string(m.U(0)) + ": " + Utf8(m.Text(1)) + " (171)");
                break;
            case 132:
                Say("the client answers guest completion with " + std::to_string(m.U(0)) + " (132); the offer ends (390)");
                session.Send(MsgPeerWriter(390).Packed(1).Byte(0).Packed(0).Bytes());
                break;
            case 297:
                Say("the client answers the queue prompt with " + std::to_string(m.U(0)) + " (297)");
                // Joined: queued, and a place is ready at once for 20 s.
                if (m.U(0) == 1) {
                    Say("the player is queued for map " + std::to_string(CONTENT_SET_FENS_MAP_ID) +
                        " and a place is ready for 20 s (821, 823)");
                    session.Send(MsgPeerWriter(821).Word(CONTENT_SET_FENS_MAP_ID).Byte(0).Bytes() +
                                 MsgPeerWriter(823).Word(CONTENT_SET_FENS_MAP_ID).Packed(20000).Byte(4).Bytes());
                }
                break;
            case 154:
                Say("survey " + std::to_string(m.U(0)) + " question " + std::to_string(m.U(1)) + ": rating " +
                    std::to_string(m.U(2)) + ", text \"" + Utf8(m.Text(3)) + "\" (154)");
                break;
            case 153:
                Say("survey " + std::to_string(m.U(0)) + " submitted" + (m.U(1) > 0 ? ", answered after a while" : "") +
                    ", closing " + std::to_string(m.U(3)) + " (153)");
                break;
            case 295:
                Say("the client answers the offered map with " + std::to_string(m.U(0)) + " (295)");
                break;
            case 298:
                Say("the client answers the ready place with " + std::to_string(m.U(0)) + " (298); the entry goes (822)");
                session.Send(MsgPeerWriter(822).Word(CONTENT_SET_FENS_MAP_ID).Bytes());
                break;
            case 305:
                Say("the player leaves the instance now (305); the countdown ends (799)");
                session.Send(MsgPeerWriter(799).Byte(0).Packed(0).Packed(0).Packed(0));
                break;
            case 308:
                SayWire(m);
                Say("the client creates a squad under commander icon " + std::to_string(m.U(1)) + " (308)");
                if (m_options.squadCreated)
                    m_options.squadCreated(m.U(1));
                break;
            case 293:
            case 294:
            case 307:
            case 309:
            case 324:
                // The user menu's requests, byte for byte, and whom they name.
                Say("the game server got the user request " + std::to_string(m.id) + " (" +
                    std::to_string(m.wire.size()) + " bytes): " + VaraCharHex(m.wire) + " for user " +
                    VaraCharHex(m.Bytes(m.id == 309 ? 1 : 0)));
                if (m.id == 309 && !alertsSent) {
                    alertsSent = true;
                    // What the alert trays show, once the squad invitation is
                    // made (its chat lines come after the line the player
                    // clicked): a banner, a red feedback line and two update
                    // lines through the chat, the hero's level 2 (152), the
                    // harbour achievement's tier (95) and its experience
                    // (155), which the tier's card flies into the bar, and
                    // the lighthouse revealed (883), a second card.
                    heroExperience += GAME_PEER_ACHIEVEMENT_EXPERIENCE;
                    Say("a chat banner, a feedback line, two update lines, level 2, an achievement's tier and its " +
                        std::to_string(GAME_PEER_ACHIEVEMENT_EXPERIENCE) + " experience sent (" +
                        std::to_string(GAME_PEER_ACHIEVEMENT_BONUS) + " of it a bonus), the lighthouse revealed");
                    session.Send(
                        GamePlayPeerChatLine(37, 19, u"", "", 0xFFFFFFFF, u"The harbour fair opens") +
                        GamePlayPeerChatLine(GAME_PEER_CHAT_LOCAL, 8, u"", "", 0xFFFFFFFF, u"The gate is locked") +
                        GamePlayPeerChatLine(15, 10, u"", "", 0xFFFFFFFF, u"Fishmarket") +
                        GamePlayPeerChatLine(15, 10, u"", "", 0xFFFFFFFF, u"Lighthouse Steps") +
                        MsgPeerWriter(152).Packed(HERO_AGENT).Byte(2).Bytes() +
                        MsgPeerWriter(95).Packed(1).Byte(1).Byte(0).Bytes() +
                        MsgPeerWriter(155)
                            .Packed(HERO_AGENT)
                            .Packed(heroExperience)
                            .Packed(GAME_PEER_ACHIEVEMENT_BONUS)
                            .Byte(GAME_PEER_REASON_ACHIEVEMENT)
                            .Bytes() +
                        MsgPeerWriter(883).Byte(0).Packed(CONTENT_SET_POI_LIGHTHOUSE).Bytes());
                    // Two rewards held for the player to open (410), the
                    // harbour's recurring notification raised to version 1
                    // (792), and the gull race's timed choice (22, value 1)
                    // withdrawn at once by its end (18, value 1), which
                    // closes the prompt before the player's next clicks.
                    Say("two held rewards sent, the harbour's notification raised to 1, the adventure's choice offered and withdrawn");
                    std::string held;
                    for (uint32_t reward : {GAME_PEER_HELD_REWARD_FIRST, GAME_PEER_HELD_REWARD_FIRST + 1}) {
                        MsgPeerWriter writer(410);
                        writer.Packed(reward).Byte(8).Packed(5).Byte(0).Byte(0).Byte(0);  // generic, nothing inside
                        for (int group = 0; group < 19; ++group)
                            writer.Byte(0);
                        held += writer.Bytes();
                    }
                    session.Send(held + MsgPeerWriter(792)
                                            .Raw(std::string(CONTENT_SET_NOTIFICATION_VALUE) + '\0')
                                            .Packed(1)
                                            .Bytes() +
                                 MsgPeerWriter(22).Byte(1).Bytes() + MsgPeerWriter(18).Byte(1).Bytes());
                    // The harbour fair's announcement, named by a server
                    // text list (305) whose text fills its first line.
                    Say("the harbour fair's announcement sent, its line naming the quay (305)");
                    session.Send(MsgPeerWriter(305).Packed(CONTENT_SET_ANNOUNCEMENT).Byte(1).String(u"the quay").Bytes());
                }
                break;
            case CLI_ADVENTURE_JOIN:
                // The player joins the offered race: it is run to its end
                // at once (18, value 2).
                Say("the client joins the adventure (27): the gull race run to its end (18, value 2)");
                session.Send(MsgPeerWriter(18).Byte(2).Bytes());
                break;
            case CLI_HUB_ADJUST:
                Say("the client has the Delvane hub lead to scale " + std::to_string(m.U(0)) + " with team " +
                    std::to_string(m.U(1)) + ": " + VaraCharHex(m.wire) + " (224)");
                break;
            case CLI_INSTANCE_JOIN:
                Say("the client joins group " + std::to_string(m.U(0)) + " by entry " + std::to_string(m.U(1)) +
                    " (value " + std::to_string(m.U(3)) + ", byte " + std::to_string(m.U(4)) + ") (225)");
                // The Delvane's entrance: the join with its scale, byte for byte.
                if (m.U(0) == 7)
                    Say("the client enters the Delvane at scale " + std::to_string(m.U(2)) + " with team " +
                        std::to_string(m.U(6)) + ": " + VaraCharHex(m.wire) + " (225)");
                // The first offer answered, the dungeon of the Fens is offered.
                if (m_options.instanceOffer && m.U(0) == 3) {
                    Say("a dungeon offer of group 4 with its story and repeatable modes sent");
                    session.Send(GamePlayPeerInstanceOffer(
                        4, {{CONTENT_SET_ENTRY_FEN_STORY, u"Drowned Vaults"},
                            {CONTENT_SET_ENTRY_FEN_REPEATABLE, u"Drowned Vaults"}}));
                } else if (m_options.instanceOffer && m.U(0) == 4) {
                    // The hero's guild's hall, and another guild's that is
                    // closed.
                    Guid guild = {};
                    GuidFromStr(GAME_PEER_GUILD_ID, &guild);
                    std::string other(16, '\0');
                    other[15] = 0x51;
                    Say("a guild hall offer of group 5 with two halls sent, the other guild's closed");
                    session.Send(GamePlayPeerInstanceOffer(
                        5, {{CONTENT_SET_ENTRY_GUILD_HALL, u"The Night Watch hall",
                             std::string(reinterpret_cast<const char*>(&guild), sizeof guild)},
                            {CONTENT_SET_ENTRY_GUILD_HALL, u"The Riverfolk's hall is being rebuilt", other, 1}}));
                } else if (m.U(0) == 5) {
                    Say("the client's join names guild " + VaraCharHex(m.Bytes(5)));
                    // The halls answered, two parallel copies of the Fens.
                    if (m_options.instanceOffer) {
                        Say("an offer of group 6 with two parallel copies of the Fens sent");
                        session.Send(GamePlayPeerInstanceOffer(6, {{CONTENT_SET_ENTRY_FEN_COPY_1, u"Fens, copy 1"},
                                                                   {CONTENT_SET_ENTRY_FEN_COPY_2, u"Fens, copy 2"}}));
                    }
                }
                break;
            case 363:
                Say("the client answers vote " + std::to_string(m.U(0)) + " with " + std::to_string(m.U(1)) + " (363)");
                // Rowan accepts too and the vote passes; the hero stands at
                // the instance's boundary.
                if (m.U(0) == GAME_PEER_ENTRY_VOTE) {
                    Say("Rowan accepts, the vote passes (1003, 1004); the instance's boundary is named (701) and the "
                        "hero reaches it (675)");
                    session.Send(MsgPeerWriter(1003).Packed(GAME_PEER_ENTRY_VOTE).Packed(GAME_PEER_ROWAN).Packed(0).Bytes() +
                                 MsgPeerWriter(1004).Packed(GAME_PEER_ENTRY_VOTE).Packed(1).Bytes() +
                                 GamePeerInstanceBoundary() + MsgPeerWriter(675).Bytes());
                } else if (m.U(0) == GAME_PEER_VOTE) {
                    // The party's vote ends with the hero's answer.
                    Say("the party's vote ends (1004)");
                    session.Send(MsgPeerWriter(1004).Packed(GAME_PEER_VOTE).Packed(m.U(1)).Bytes());
                }
                break;
            case 364:
                Say("the client cancels vote " + std::to_string(m.U(0)) + " (364)");
                break;
            case 261:
                Say("the client reads letter " + std::to_string(m.U(0)) + " (261)");
                break;
            // The guild vault's coins: a deposit (186: currency, coins, bag)
            // or a withdrawal (192: bag, coins, currency) of bag 1 changes
            // its coins (644); the session's end (188) is answered (648).
            case 186:
            case 192: {
                const bool deposit = m.id == 186;
                const uint64_t bag = m.U(deposit ? 2 : 0), coins = m.U(1);
                if (bag == 1 && (deposit || coins <= vaultCoins))
                    vaultCoins = deposit ? vaultCoins + coins : vaultCoins - coins;
                Say("the client " + std::string(deposit ? "deposits " : "withdraws ") + std::to_string(coins) +
                    " coins " + (deposit ? "into" : "from") + " vault bag " + std::to_string(bag) + " (" +
                    std::to_string(m.id) + "): the bag holds " + std::to_string(vaultCoins) + " (644)");
                session.Send(MsgPeerWriter(644).Packed(1).Qword(vaultCoins).Bytes());
                break;
            }
            case 214:
                Say("the client asks for a " + std::string(m.U(2) ? "delve" : "arena") + " team named \"" +
                    Utf8(m.Text(1)) + "\" (214)");
                break;
            case 215:
                Say("the client asks to delete team " + std::to_string(m.U(1)) + " (215)");
                break;
            case 194:
            case 196:
            case 208:
            case 209: {
                const char* what = m.id == 194 ? "activates tech item" : m.id == 196 ? "boosts queue item"
                                   : m.id == 208                        ? "crafts by recipe"
                                                                        : "buys upgrade";
                Say("the client " + std::string(what) + " " + std::to_string(m.U(2)) + " (" + std::to_string(m.id) +
                    ")");
                break;
            }
            case 202:
            case 203:
            case 204: {
                const char* what = m.id == 202 ? "starts a mission in" : m.id == 203 ? "stops the mission in" : "selects";
                Say("the client " + std::string(what) + " guild mission slot " + std::to_string(m.U(1)) + " (" +
                    std::to_string(m.id) + ")");
                break;
            }
            case 199:
                Say("the client asks for a new guild named \"" + Utf8(m.Text(1)) + "\" [" + Utf8(m.Text(2)) + "] (199)");
                break;
            case 216:
                Say("the client makes a member of team " + std::to_string(m.U(3)) + " its " +
                    (m.U(1) == 0 ? "captain" : "member") + " (216)");
                break;
            case 219:
                Say("the client donates " + std::to_string(m.U(3)) + " of the item in slot " + std::to_string(m.U(2)) +
                    " to the guild (219)");
                break;
            case 188:
                Say("the client ends the vault session (188): ended (648)");
                session.Send(MsgPeerWriter(648).Bytes());
                break;
            case 266:
                Say("the client takes item " + std::to_string(m.U(1)) + " of letter " + std::to_string(m.U(0)) +
                    " (266, transaction " + std::to_string(m.U(2)) + "): taken (753)");
                session.Send(MsgPeerWriter(753).Packed(m.U(0)).Packed(m.U(1)).Bytes());
                break;
            case 260:
                Say("the client takes the coins of letter " + std::to_string(m.U(0)) + " (260, transaction " +
                    std::to_string(m.U(1)) + "): taken (752)");
                session.Send(MsgPeerWriter(752).Packed(m.U(0)).Packed(50).Bytes());
                break;
            case 262:
            case 263:
                Say("the client " + std::string(m.id == 262 ? "returns" : "deletes") + " letter " +
                    std::to_string(m.U(0)) + " (" + std::to_string(m.id) + "): removed (750)");
                session.Send(MsgPeerWriter(750).Packed(m.U(0)).Bytes());
                break;
            case 269:
                letterTransaction = m.U(0);
                Say("the client writes a letter (269, transaction " + std::to_string(m.U(0)) + ", " +
                    std::to_string(m.fields.size() > 1 ? m.fields[1].items.size() : 0) + " attachments)");
                break;
            case 270:
                Say("its text (270): " + Utf8(m.Text(0)));
                break;
            case 271:
                Say("its header (271): to " + Utf8(m.Text(0)) + ", \"" + Utf8(m.Text(1)) +
                    "\", " + std::to_string(m.U(2)) + " coins, reply to letter " + std::to_string(m.U(4)) +
                    ": sent (755)");
                session.Send(MsgPeerWriter(755).Packed(letterTransaction).Byte(0).Packed(0).Bytes());
                break;
            case 365:
                Say("the client asks to join the squad of agent " + std::to_string(m.U(0)) + " (365)");
                if (m_options.squadJoined)
                    m_options.squadJoined(m.U(0));
                break;
            case 226:
                Say("the client leaves the instance (226)");
                break;
            case 227:
                // Out of the instance: its removal taken back, its boundary
                // left, and the instance closes behind the hero.
                Say("the client returns to its last public map (227); the removal and the boundary end (680, 674), "
                    "the instance closes (682)");
                session.Send(MsgPeerWriter(680).Bytes() + MsgPeerWriter(674).Bytes() + MsgPeerWriter(682).Bytes());
                break;
            case CLI_CREATE_CHARACTER:
                TakeCreate(session, m);
                break;
            case CLI_MAP_CINEMATIC_ENDED:
                Say("the client's map cinematic " + std::to_string(m.U(0)) + " ended (272)");
                if (!emoted)
                    emoteAt = NowMs() + GAME_PEER_EMOTE_AFTER_MS;
                if (!emoted && m_options.dialogueScene) {
                    Say("dialogue scene " + std::to_string(m_options.dialogueScene) + " started (523)");
                    session.Send(GamePlayPeerDialogueScene(HERO_AGENT, m_options.dialogueScene, 0));
                }
                emoted = true;
                break;
            case CLI_CINEMATIC_ENDED:
                Say("174 skipped " + std::to_string(m.U(0)));
                break;
            case CLI_SET_WAYPOINT: {
                // The player's waypoint (continent units): the server marks
                // it with the waypoint marker (771, continent coordinates).
                float at[2] = {};
                if (m.fields.empty() || m.Bytes(0).size() != sizeof at)
                    break;
                std::memcpy(at, m.Bytes(0).data(), sizeof at);
                char where[64];
                std::snprintf(where, sizeof where, "%.0f, %.0f", static_cast<double>(at[0]), static_cast<double>(at[1]));
                Say(std::string("the player's waypoint at ") + where + " (119): the waypoint marker placed there");
                session.Send(MsgPeerWriter(771)
                                 .Packed(0)
                                 .Packed(GAME_PEER_PLAYER_WAYPOINT_MARKER_ID)
                                 .Packed(CONTENT_SET_MARKER_WAYPOINT)
                                 .Byte(28)
                                 .Byte(0)
                                 .Packed(1)
                                 .Packed(0xFFFFFFFFu)
                                 .String(u"")
                                 .Dword(std::bit_cast<uint32_t>(at[0]))
                                 .Dword(std::bit_cast<uint32_t>(at[1]))
                                 .Dword(0)
                                 .Dword(0)
                                 .Byte(0)
                                 .Dword(0)
                                 .Packed(0)
                                 .Packed(0));
                break;
            }
            case CLI_MOVE_POINT:
                ++m_moveLinkReports;
                Say("the hero moves to a point (101)");
                break;
            case CLI_MOVE_POINT_LEFT:
                ++m_moveLinkReports;
                Say("the hero's point is left (102)");
                break;
            case CLI_MOVE_INPUT:
                ++m_moveLinkReports;
                Say("the hero's movement input is " + std::to_string(m.U(0)) + " (107)");
                break;
            case CLI_AGENT_BEHAVIOR:
            case CLI_AGENT_MOVE: {
                if (m.U(0) != HERO_AGENT)
                    break;
                const unsigned moves = ++m_moves;
                // Where the client saw the hero (the collider's place, a
                // 32nd of the game's units).
                if (m.id == CLI_AGENT_MOVE && m.fields.size() > 5 && !m.fields[5].items.empty() &&
                    m.fields[5].items[0].size() >= 2)
                {
                    const float was[2] = {heroAt[0], heroAt[1]};
                    for (int i = 0; i < 2; ++i)
                        heroAt[i] = std::bit_cast<float>(static_cast<uint32_t>(m.fields[5].items[0][i].number)) * 32.0f;
                    // The way the hero last walked.
                    const float dx = heroAt[0] - was[0], dy = heroAt[1] - was[1], length = std::sqrt(dx * dx + dy * dy);
                    if (length > 1.0f) {
                        heroWay[0] = dx / length;
                        heroWay[1] = dy / length;
                    }
                }
                finishCast(true);
                if (gameJoin == 1 && m_options.dropAtMove && moves == m_options.dropAtMove) {
                    Say("the game server drops the connection at the hero's move " + std::to_string(moves));
                    session.Drop();
                    break;
                }
                if (moves == 1 || moves % 10 == 0)
                    Say("the hero's move " + std::to_string(moves) + " answered");
                // The first steps take the hero into sector 1 (the content
                // server's "Coast Quay").
                if (moves == 1) {
                    Say("the hero enters sector 1");
                    session.Send(MsgPeerWriter(952).Packed(1).Bytes());
                    // Its first visit discovers it: the world map writes its name.
                    Say("the hero discovers sector 1");
                    session.Send(MsgPeerWriter(954).Byte(1).Packed(1).Bytes());
                    // The quay's notice, as a server record (304, no key).
                    Say("the game server posts the quay's notice");
                    session.Send(MsgPeerWriter(304).Packed(1).Packed(0).String(u"The tide is in").Packed(0).Qword(0).Bytes());
                    {
                        // The world map: Wolf shown for 5 s (257), another
                        // player's ping beside the hero (260) and a stroke
                        // of three points by player 7 (259).
                        const float x = heroAt[0], y = heroAt[1];
                        const auto bits = [](float value) { return std::bit_cast<uint32_t>(value); };
                        Say("Wolf shown on the world map for 5 s, a ping and a stroke of three points sent");
                        session.Send(MsgPeerWriter(257).Packed(OTHER_AGENT).Packed(5000).Bytes() +
                                     MsgPeerWriter(260).Dword(bits(x + 300)).Dword(bits(y)).Packed(0).Bytes() +
                                     MsgPeerWriter(259)
                                         .Packed(7)
                                         .Byte(1)
                                         .Byte(3)
                                         .Dword(bits(x))
                                         .Dword(bits(y))
                                         .Dword(bits(x + 100))
                                         .Dword(bits(y + 50))
                                         .Dword(bits(x + 200))
                                         .Dword(bits(y))
                                         .Packed(0)
                                         .Bytes());
                    }
                }
                if (m_options.groupFindingAtMove && moves == m_options.groupFindingAtMove) {
                    Say("group finding offered for map " + std::to_string(m_options.mapId) + " at the hero's move " +
                        std::to_string(moves));
                    session.Send(GamePlayPeerGroupFindingOffer(m_options.mapId));
                }
                // Early in the walk the hero's strike hits the Wolf behind it.
                if (moves == 2) {
                    Say("the Wolf is hit by the hero");
                    session.Send(GamePlayPeerHit(OTHER_AGENT, tick, HERO_AGENT, 0, 120) +
                                 GamePlayPeerHealthChange(OTHER_AGENT, -120.0f, HERO_AGENT));
                    // Its Bleeding ticks, and its Might lends the strike a
                    // little more: the combat text's condition and boon.
                    Say("the hero's Bleeding ticks on the Wolf and its Might strikes");
                    session.Send(GamePlayPeerHit(OTHER_AGENT, tick, HERO_AGENT, CONTENT_SET_SKILL_BLEEDING, 18) +
                                 GamePlayPeerHit(OTHER_AGENT, tick, HERO_AGENT, CONTENT_SET_SKILL_MIGHT, 25));
                    // A fourth Bleeding lands and its Might goes; it bites
                    // back (the hero's screen edges flash).
                    Say("Bleeding added and Might removed on the Wolf; the Wolf bites the hero");
                    // Unless the hero's skill broke it already.
                    if (!fought) {
                        Say("the Wolf's break bar drops to 0.45");
                        session.Send(GamePlayPeerBreakBar(OTHER_AGENT, 0.45f, 0));
                    }
                    // The hero takes two queued Regenerations and six stacks of Might.
                    std::string heroBuffs;
                    for (uint32_t id = 9011; id <= 9012; ++id)
                        heroBuffs += GamePlayPeerBuff(HERO_AGENT, HERO_AGENT, CONTENT_SET_SKILL_REGENERATION, id, 8000);
                    for (uint32_t id = 9013; id <= 9018; ++id)
                        heroBuffs += GamePlayPeerBuff(HERO_AGENT, HERO_AGENT, CONTENT_SET_SKILL_MIGHT, id, 25000);
                    session.Send(heroBuffs +
                                 GamePlayPeerBuff(OTHER_AGENT, HERO_AGENT, CONTENT_SET_SKILL_BLEEDING, 9005, 20000) +
                                 GamePlayPeerBuffRemoved(OTHER_AGENT, 9004) +
                                 GamePlayPeerHit(HERO_AGENT, tick, OTHER_AGENT, 0, 150));
                    // The waypoint marker beside the hero (771, map
                    // coordinates, floor 1) moves to floor 2 (773).
                    const auto bits = [](float value) { return std::bit_cast<uint32_t>(value); };
                    Say("a waypoint marker placed beside the hero and moved to floor 2");
                    session.Send(MsgPeerWriter(771)
                                     .Packed(0)
                                     .Packed(GAME_PEER_MARKER_ID)
                                     .Packed(CONTENT_SET_MARKER_WAYPOINT)
                                     .Byte(28)
                                     .Byte(0)
                                     .Packed(1)
                                     .Packed(0xFFFFFFFFu)
                                     .String(u"")
                                     .Dword(bits(heroAt[0] + 400))
                                     .Dword(bits(heroAt[1]))
                                     .Dword(bits(0))
                                     .Dword(0)
                                     .Byte(1)
                                     .Dword(0)
                                     .Packed(0)
                                     .Packed(0)
                                     .Bytes() +
                                 MsgPeerWriter(773).Packed(GAME_PEER_MARKER_ID).Packed(2).Bytes());
                }
                // A resource node comes into view beside the walk.
                if (moves == 3) {
                    Say("a resource node placed beside the walk");
                    session.Send(GamePlayPeerResourceNodeMessages());
                }
                // Later the waypoint is reached and goes (772).
                if (moves == 4) {
                    Say("the hero's first Regeneration is spent");
                    session.Send(GamePlayPeerBuffRemoved(HERO_AGENT, 9011));
                    Say("the waypoint marker removed");
                    session.Send(MsgPeerWriter(772).Packed(0).Packed(GAME_PEER_MARKER_ID).Bytes());
                }
                break;
            }
            default:
                break;
        }
    }
    std::string counts;
    for (const auto& [id, count] : received)
        counts += (counts.empty() ? "" : ", ") + std::to_string(id) + " x" + std::to_string(count);
    Say("the game connection ended; it received " + (counts.empty() ? std::string("nothing") : counts));
}

std::vector<std::string> CGamePlayPeer::Failures() {
    std::vector<std::string> failures;
    const size_t accepted = m_peer.Accepted();
    if (!m_peer.WaitFinished(accepted, 0))
        return failures;
    for (size_t i = 0; i < accepted; ++i)
        for (const std::string& failure : m_peer.Result(i).failures)
            failures.push_back(failure);
    return failures;
}
